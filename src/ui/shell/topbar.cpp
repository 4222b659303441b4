// The top bar as a whole: the docked panel, its band background, and the two
// groups of read-outs (left to right, then right to left from the far end).
#include "ui/shell/topbar.hpp"

#include <vector>

#include "engine/state.hpp"
#include "ui/kit/hud.hpp"
#include "ui/kit/theme.hpp"
#include "ui/tk/panels.hpp"
#include "ui/shell/topbar_private.hpp"

namespace ui::topbar {

using tk::Color32;
using tk::Rect;

namespace {
constexpr Color32 BAND_TOP = Color32::from_rgba_premultiplied(12, 29, 61, 242);
constexpr Color32 BAND_BOTTOM = Color32::from_rgba_premultiplied(7, 17, 39, 237);
constexpr Color32 TOP_LINE_LEFT = Color32::from_additive_luminance(20);  // the light along the band's top edge
constexpr Color32 TOP_LINE_RIGHT = Color32::from_additive_luminance(5);

// The band's own look, painted before anything else of the bar.
void paint_band(tk::Ui& ui, const Rect& b) {
  const float x0 = b.min.x, y0 = b.min.y, x1 = b.max.x, y1 = b.max.y;
  tk::Painter p = ui.painter;
  p.add(hud::gradient_poly({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, BAND_TOP,
                           BAND_BOTTOM, false));
  p.add(hud::gradient_hline(x0, x1, y0 + 0.5f, 1.0f,
                            {{0.0f, TOP_LINE_LEFT}, {1.0f, TOP_LINE_RIGHT}}));
  p.add(hud::gradient_hline(x0, x1, y1 - 0.75f, 1.5f,
                            {{0.0f, hud::tint(theme::ACCENT_ORANGE, 0.95f)},
                             {0.14f, hud::tint(theme::ACCENT_ORANGE, 0.55f)},
                             {0.42f, hud::tint(theme::ACCENT_BLUE, 0.55f)},
                             {1.0f, hud::tint(theme::ACCENT_BLUE, 0.18f)}}));

  // The soft band hangs below the bar, outside the panel's own rectangle, so
  // its clip is widened downward for this one shape.
  constexpr float SOFT_BAND_REACH = 8.0f;
  if (p.list != nullptr) {
    p.list->PushClipRect({x0, y0}, {x1, y1 + SOFT_BAND_REACH}, false);
    p.clip = Rect::everything();
  }
  p.add(hud::gradient_hline(x0, x1, y1 + 3.25f, 8.0f,
                            {{0.0f, hud::additive(theme::ACCENT_ORANGE, 0.16f)},
                             {0.3f, hud::additive(theme::ACCENT_BLUE, 0.07f)},
                             {1.0f, tk::TRANSPARENT}}));
  if (p.list != nullptr) p.list->PopClipRect();
}

}  // namespace

BarRects contents(tk::Ui& panel, const GameState& game, UiState& ui, const Breakpoints& bp) {
  BarRects out;
  const Rect content = panel.max_rect;
  const Rect band = Rect::from_xyxy(content.min.x - BAR_MARGIN, content.min.y, content.max.x + BAR_MARGIN, content.max.y);
  out.band = band;
  paint_band(panel, band);
  // Filled once the level's position is known; lies beneath identity and level.
  const tk::ShapeSlot plate = panel.reserve_shape_slot();

  const Fit fit = fit_row(content.width(), piece_widths(panel.painter, game, bp), bp);
  out.fit = fit;
  out.identity = out.level = out.reputation = out.cash = out.clock = out.skip = Rect::nothing();

  panel.allocate_ui_with_layout(content.size(), tk::Layout::left_to_right(tk::Align::Center), [&](tk::Ui& row) {
    row.spacing.item_spacing.x = 10.0f;
    bool any = false;
    if (fit.crest) {
      const float limit = fit.name_short ? SHORTEST_NAME_LIMIT : bp.narrow ? NARROW_NAME_LIMIT : NAME_LIMIT;
      out.identity = identity(row, game, bp.narrow, limit, fit.name);
      any = true;
    }
    if (fit.level) {
      out.level = level(row, game, bp.short_texts);
      any = true;
    }
    if (fit.crest) {
      out.plate_x = row.cursor.min.x + 6.0f;
      const std::vector<tk::Shape> shapes = plate_shapes(band, airline_colour(game), out.plate_x);
      row.fill_shape_slot(plate, shapes);
    }
    if (any) gap(row, 20.0f);
    // A divider goes between read-outs, never before the first.
    auto lead = [&] {
      if (any) divider(row);
      any = true;
    };
    if (fit.reputation) {
      lead();
      out.reputation = reputation(row, game, bp.short_texts);
    }
    if (fit.cash) {
      lead();
      out.cash = cash(row, game);
    }
    if (fit.clock) {
      lead();
      out.clock = clock(row, game, bp.narrow);
    }
    if (fit.fuel) {
      lead();
      out.fuel = fuel(row, game);
    }

    const float g = bp.narrow ? 4.0f : 8.0f;
    row.with_layout(tk::Layout::right_to_left(tk::Align::Center), [&](tk::Ui& right) {
      right.spacing.item_spacing.x = 6.0f;
      out.bell = bell(right, game, ui);
      gap(right, g);
      if (fit.skip != SkipShown::None) {
        out.skip = advance_buttons(right, game, ui, bp.narrow, fit.skip == SkipShown::One);
        gap(right, g);
      }
      out.speed = speed_controls(right, game, ui, bp.narrow);
    });
  });
  return out;
}

Breakpoints breakpoints(float width) {
  return {width < FULL_WIDTH, width < NARROW_WIDTH, width < NARROWEST_WIDTH};
}

void show(tk::Context& ctx, const GameState& game, UiState& ui) {
  const Breakpoints bp = breakpoints(ctx.screen_rect.width());
  tk::panels::PanelSpec spec;
  spec.id = tk::Id::make("top_bar");
  spec.side = tk::panels::Side::Top;
  spec.size = BAR_HEIGHT;
  spec.frame.inner_margin = tk::Margin::symmetric(BAR_MARGIN, 0.0f);
  tk::panels::docked(ctx, spec, [&](tk::Ui& panel) { contents(panel, game, ui, bp); });
}

}  // namespace ui::topbar

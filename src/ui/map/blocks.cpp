/*
 * Builds each piece in immediate mode: a call reserves space at the cursor of its `tk::Ui`, then
 * paints into the rectangle it was given, so the order of calls is the order on screen. Glows use
 * additive colours that lay light over what is already painted, which is why they go under the
 * text they belong to. The demand functions work on one set of three cabin values: `demand_figure`
 * makes the numbers to read, `demand_scale` the common length of the bars. The stat tile passes
 * ids built from its key to the kit, so the tile itself holds nothing between frames.
 */
#include "ui/map/blocks.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <tuple>

#include "engine/format.hpp"
#include "engine/num.hpp"
#include "ui/kit/hud.hpp"
#include "ui/kit/hud_caption.hpp"
#include "ui/kit/kit_button.hpp"
#include "ui/kit/kit_figures.hpp"
#include "ui/kit/kit_frames.hpp"
#include "ui/kit/theme.hpp"
#include "ui/map/render_markers.hpp"
#include "ui/tk/fonts.hpp"
#include "ui/tk/painter.hpp"
#include "ui/tk/shape.hpp"
#include "ui/tk/text.hpp"

namespace ui::map::panels {

using tk::Color32;
using tk::Rect;

namespace {

// The colour with each channel scaled, added as light (alpha 0).
Color32 glow_of(Color32 c, float f) { return hud::additive(c, f); }

}  // namespace

void section(tk::Ui& ui, icons::Icon icon, std::string_view text, Color32 accent) {
  ui.add_space(10.0f);
  ui.horizontal([&](tk::Ui& row) {
    row.spacing.item_spacing.x = 6.0f;
    hud::icon(row, icon, 13.0f, accent);
    row.label(hud::caps(text, theme::TYPE_CAPTION).with_color(theme::TEXT_MUTED));
  });
  // The rule is painted without being allocated, one point below the header row. The space added
  // after it is what keeps the next widget from covering it.
  const Rect rest = ui.available_rect_before_wrap();
  ui.painter.add(hud::gradient_hline(rest.min.x, rest.max.x, rest.min.y + 1.0f, 1.0f,
                                     {{0.0f, hud::tint(accent, 0.6f)},
                                      {0.4f, hud::tint(theme::PANEL_BORDER, 0.5f)},
                                      {1.0f, tk::TRANSPARENT}}));
  ui.add_space(6.0f);
}

void hint(tk::Ui& ui, icons::Icon icon, Color32 colour, std::string_view text) {
  // Top alignment keeps the icon beside the first line when the note wraps onto several.
  ui.horizontal_top([&](tk::Ui& row) {
    row.spacing.item_spacing.x = 5.0f;
    hud::icon(row, icon, 13.0f, colour);
    // The text wraps beside the icon, within what is left of the row, so a
    // long message of the game never runs past the panel's edge.
    const float w = std::max(row.available_width(), 1.0f);
    row.allocate_ui_with_layout({w, 0.0f}, tk::Layout::top_down(tk::Align::Min), [&](tk::Ui& col) {
      col.label(tk::RichText(std::string(text))
                    .with_size(theme::TYPE_NOTE)
                    .with_family(tk::FontFamily::proportional())
                    .with_color(hud::lighten(colour, 0.25f)));
    });
  });
}

void big_code(tk::Ui& ui, std::string_view text, float size, Color32 colour) {
  const tk::LayoutJob job = hud::spaced_job(text, size, theme::bold(), theme::TEXT_PRIMARY, 0.06f * size);
  // The text is laid out once. The same galley gives the size to reserve, the four glow copies and
  // the final text, so they always match glyph for glyph.
  const auto galley = ui.painter.layout_job(job);
  const auto [r, resp] = ui.allocate_exact_size(galley->size(), tk::Sense::hover());
  (void)resp;
  // Space is already reserved when this returns, so the layout does not jump when the code scrolls
  // out of view. The tested rectangle is grown by one text size because the glow reaches past the
  // text.
  if (text.empty() || !ui.is_rect_visible(r.expand(size))) return;
  const Color32 light = glow_of(colour, 0.3f);
  const float inset = 0.15f * size;
  const Rect core = Rect::from_xyxy(r.min.x + inset, r.min.y + inset, r.max.x - inset, r.max.y - inset);
  ui.painter.add(tk::RectShape{core, tk::CornerRadius::same(0.21f * size), light, {}, 0.6f * size});
  // Four copies shifted by 1.5 points left, right, up and down form a halo. The plain text is
  // painted after them so that it stays crisp on top.
  for (const ImVec2 d : {ImVec2(-1.5f, 0.0f), ImVec2(1.5f, 0.0f), ImVec2(0.0f, -1.5f), ImVec2(0.0f, 1.5f)}) {
    ui.painter.add(tk::TextShape{r.min + d, galley, light});
  }
  ui.painter.galley(r.min, galley);
}

void pips(tk::Ui& ui, uint8_t size_class, Color32 colour) {
  const auto [cell, resp] = ui.allocate_exact_size({70.0f, 11.0f}, tk::Sense::hover());
  (void)resp;
  render::paint_size_pips(ui.painter, cell, size_class, colour);
}

// Negative values keep their sign here, so a figure can read below zero while its bar in
// `demand_row` stays empty.
int64_t demand_figure(double value) { return engine::num::round_i64(std::isnan(value) ? 0.0 : value); }

double demand_scale(const std::array<double, 3>& demand) {
  // Starting at 1 lets `demand_row` divide without a zero check and keeps tiny demand small: {0,
  // 0.4, 0} fills 40% of one bar, not all of it. NaN fails the comparison and is passed over.
  double m = 1.0;
  for (double v : demand)
    if (v > m) m = v;
  return m;
}

std::string demand_hover_text(std::string_view code, const std::array<double, 3>& demand) {
  return fmt::format("Market demand from {} today: {} economy, {} business, {} first passengers per day", code,
                     engine::fmt_int(demand_figure(demand[0])), engine::fmt_int(demand_figure(demand[1])),
                     engine::fmt_int(demand_figure(demand[2])));
}

void demand_row(tk::Ui& ui, std::string_view code, const std::array<double, 3>& demand, Color32 colour) {
  const auto [row, resp] = ui.allocate_exact_size({ui.available_width(), 22.0f}, tk::Sense::hover());
  tk::Response hover = resp;
  if (ui.is_rect_visible(row)) {
    const tk::Painter& p = ui.painter;
    const float x0 = row.min.x, x1 = row.max.x, cy = row.center().y;
    hud::paint_caps(p, x0, cy, tk::Align2::left_center(), code, theme::TYPE_LABEL, theme::bold(),
                    hud::lighten(colour, 0.3f));
    // One scale serves all three cabins, so bars compare within a row but not between rows: {200,
    // 50, 10} gives shares of 1, 0.25 and 0.05.
    const double scale = demand_scale(demand);
    // The first 46 points hold the code and the rest is split in three. A row 346 wide gives cells
    // of 100: 12 for the letter, 82 of bar and a gap of 6.
    const float xs = x0 + 46.0f;
    const float w = (x1 - xs) / 3.0f;
    static constexpr std::array<std::string_view, 3> LETTERS = {"Y", "J", "F"};
    const std::array<Color32, 3> colours = {theme::ACCENT_BLUE, theme::GOLD, theme::ACCENT_ORANGE};
    for (std::size_t i = 0; i < 3; ++i) {
      const float cx = xs + float(i) * w;
      p.text({cx, cy}, tk::Align2::left_center(), LETTERS[i], tk::FontId{theme::TYPE_CAPTION, theme::bold()},
             theme::TEXT_MUTED);
      const float bx0 = cx + 12.0f;
      // Below a row width of 100 the bar would get a negative length; it is held at zero instead.
      const float bx1 = bx0 + std::max(w - 18.0f, 0.0f);
      p.rect_filled(Rect::from_xyxy(bx0, cy + 3.0f, bx1, cy + 7.0f), tk::CornerRadius::same(1.0f),
                    hud::tint(theme::PANEL_BORDER, 0.7f));
      // NaN needs its own test, because `std::max(NaN, 0.0)` returns its first argument and the
      // clamp would pass it on.
      const double v = std::isnan(demand[i]) ? 0.0 : std::max(demand[i], 0.0);
      const float share = float(std::clamp(v / scale, 0.0, 1.0));
      const Rect fill = Rect::from_xyxy(bx0, cy + 3.0f, bx0 + share * (bx1 - bx0), cy + 7.0f);
      // A zero share skips the glow as well, which would otherwise shine around an empty bar.
      if (fill.width() > 0.0f) {
        p.rect_filled(fill, tk::CornerRadius::same(1.0f), colours[i]);
        p.add(tk::RectShape{fill, tk::CornerRadius::same(2.1f), glow_of(colours[i], 0.18f), {}, 6.0f});
      }
      p.text({bx0, cy - 1.0f}, tk::Align2{tk::Align::Min, tk::Align::Max}, engine::fmt_int(demand_figure(demand[i])),
             tk::FontId{theme::TYPE_SMALL, theme::semibold()}, theme::TEXT_PRIMARY);
    }
  }
  hover.on_hover_text(demand_hover_text(code, demand));
}

tk::Id stat_card_id(const StatKey& k) {
  return tk::Id::from(std::tuple<std::string_view, std::string_view, uint64_t, uint64_t>("map_stat", k.key, k.a, k.b));
}

void stat_tile_ex(tk::Ui& ui, const StatKey& key, icons::Icon icon, std::string_view label, double value,
                  Color32 accent, Color32 value_colour, StatFormatter formatter) {
  const hud::HudCard card{.margin = {10.0f, 6.0f}, .id = stat_card_id(key), .accent = accent, .clickable = false};
  card.show(ui, [&](tk::Ui& inner) {
    inner.spacing.item_spacing.y = 1.0f;
    inner.horizontal([&](tk::Ui& row) {
      row.spacing.item_spacing.x = 5.0f;
      hud::icon(row, icon, 12.0f, accent);
      row.label(hud::caps(label, theme::TYPE_TAG).with_color(theme::TEXT_MUTED));
    });
    // The tag differs from the card's "map_stat", so figure and card keep separate memory. Both
    // airports are part of the source, so a tile for another airport does not ease from the
    // previous one's number.
    const std::tuple<std::string_view, std::string_view, uint64_t, uint64_t> source("map_stat_n", key.key, key.a,
                                                                                   key.b);
    hud::animated_number_ex(inner, source, value, formatter,
                            hud::NumberStyle{theme::bold(), 19.0f, value_colour, false});
  });
}

}  // namespace ui::map::panels

/*
 * Paints the parts of a screen's title band and the wash behind a table row, for the header's
 * templates to call. The band is laid out first, badge then text, and its final rectangle is
 * handed on to place the underline. A row works in two halves around its content: the first
 * reserves a shape slot, the second fills it once the row's rectangle is known, so the wash lies
 * beneath cells drawn earlier. Hidden parts still take their space, so the layout does not depend
 * on what is visible.
 */
#include "ui/kit/kit_header.hpp"

#include "ui/kit/hud_caption.hpp"
#include "ui/kit/theme.hpp"
#include "ui/tk/anim.hpp"
#include "ui/tk/memory.hpp"

namespace ui::hud {

namespace {
// The title badge's hexagon, and the band's underline from orange to blue.
constexpr Color32 BADGE_TOP = Color32::from_rgba_premultiplied(71, 39, 9, 71);
constexpr Color32 BADGE_BOTTOM = Color32::from_rgba_premultiplied(45, 24, 6, 89);
constexpr Color32 UNDERLINE_ORANGE = Color32::from_rgba_premultiplied(230, 124, 28, 230);
constexpr Color32 UNDERLINE_FADE = Color32::from_rgba_premultiplied(102, 55, 12, 102);
constexpr Color32 UNDERLINE_BLUE = Color32::from_rgba_premultiplied(21, 50, 81, 89);
constexpr Color32 UNDERLINE_GLOW = theme::ORANGE_GLOW;  // added light
}  // namespace

// A missing flag counts as false, so a screen drawn elsewhere needs no setup.
bool header_detail::in_side_panel(tk::Context& ctx) {
  return tk::temp_get<bool>(ctx, tk::Id::make(IN_SIDE_PANEL_KEY)).value_or(false);
}

void header_detail::paint_badge_and_title(tk::Ui& band, Icon icon, std::string_view title, std::string_view sub) {
  const tk::Painter& p = band.painter;
  const Rect badge = band.allocate_exact_size({46.0f, 46.0f}, tk::Sense::hover()).first;
  if (band.is_rect_visible(badge)) {
    const ImVec2 c = badge.center();
    p.add(glow(Rect::from_center_size(c, {30.0f, 30.0f}), theme::ACCENT_ORANGE, 0.35f, 18.0f));
    const std::vector<ImVec2> hex = hexagon(c.x, c.y, 22.0f);
    p.add(gradient_poly(hex, BADGE_TOP,
                        BADGE_BOTTOM, false));
    p.add(tk::closed_line(hex, {1.5f, theme::ACCENT_ORANGE}));
    icons::paint_icon(p, Rect::from_center_size(c, {22.0f, 22.0f}), icon, tk::WHITE);
  }
  band.add_space(6.0f);

  // Measured at the sizes and weights painted below, so the two must change together; the title's
  // size is also used in header_slot_fits.
  const float tw = caps_width(p, title, 26.0f, theme::bold());
  const float sw = sub.empty() ? 0.0f : caps_width(p, sub, 11.5f, theme::semibold());
  const Rect block = band.allocate_exact_size({std::max(tw, sw) + 8.0f, SCREEN_HEADER_HEIGHT}, tk::Sense::hover()).first;
  if (band.is_rect_visible(block)) {
    const float x = block.min.x, cy = block.center().y;
    // With a subtitle the pair straddles the middle: in a band from y 0 to 56 the title centres on
    // 21 and the subtitle on 43.
    paint_caps(p, x, sub.empty() ? cy : cy - 7.0f, tk::Align2::left_center(), title, 26.0f, theme::bold(),
               theme::TEXT_PRIMARY);
    if (!sub.empty()) {
      paint_caps(p, x + 1.0f, cy + 15.0f, tk::Align2::left_center(), sub, 11.5f, theme::semibold(), theme::TEXT_MUTED);
    }
  }
}

// With a title 200 points wide the fixed parts make 284; a 150-point slot then needs a width of
// 434, or 472 in the side panel.
bool header_slot_fits(const tk::Painter& painter, float width, std::string_view title, float slot_width,
                      bool in_side_panel) {
  // The badge (46) and its gap (6), the title and its 8 points of air, and
  // the band's spacing after the badge, the gap and the title (8 each).
  const float band = 46.0f + 6.0f + caps_width(painter, title, 26.0f, theme::bold()) + 8.0f + 3.0f * 8.0f;
  const float close = in_side_panel ? header_detail::SIDE_PANEL_CLOSE_ROOM : 0.0f;
  return band + slot_width + close <= width;
}

void header_detail::finish(tk::Ui& ui, const Rect& band) {
  const float x0 = band.min.x, x1 = band.max.x, y = band.max.y + 2.0f;
  if (ui.is_visible()) {
    ui.painter.add(gradient_hline(x0, x1, y, 1.5f,
                                  std::vector<ColorStop>{{0.0f, UNDERLINE_ORANGE},
                                                         {0.18f, UNDERLINE_FADE},
                                                         {0.45f, UNDERLINE_BLUE},
                                                         {1.0f, tk::TRANSPARENT}}));
    // The added light fades out at 40% of the band, 400 points into one that is 1000 wide.
    ui.painter.add(gradient_hline(x0, x0 + 0.4f * (x1 - x0), y, 6.0f,
                                  std::vector<ColorStop>{{0.0f, UNDERLINE_GLOW},
                                                         {1.0f, tk::TRANSPARENT}}));
  }
  ui.add_space(12.0f);
}

header_detail::RowOpen header_detail::row_begin(tk::Ui& ui, tk::Id id) {
  // The slot has to be taken before the cells are drawn, or the wash would cover them.
  return {id, ui.reserve_shape_slot(), tk::probe::mark(*ui.ctx)};
}

void header_detail::row_end(tk::Ui& ui, RowOpen& open, bool highlighted, const Rect& r) {
  const float t = tk::animate_bool(*ui.ctx, open.id.with("h"), ui.rect_contains_pointer(r), 0.12f);
  // A highlighted row holds full strength whatever the pointer does; another row follows the hover
  // fade.
  const float v = std::max(t, highlighted ? 1.0f : 0.0f);
  std::vector<tk::Shape> shapes;
  if (v > 0.0f) {
    const Color32 base = highlighted ? theme::ACCENT_ORANGE : theme::ACCENT_BLUE;
    shapes.push_back(gradient_poly({r.left_top(), r.right_top(), r.right_bottom(), r.left_bottom()},
                                   hud::tint(base, 0.22f * v), hud::tint(base, 0.02f * v), true));
    const Rect bar = Rect::from_xyxy(r.min.x, r.min.y, r.min.x + 3.0f, r.max.y);
    shapes.push_back(tk::rect_filled(bar, {}, hud::tint(base, v)));
    shapes.emplace_back(glow(bar, base, 0.3f * v, 8.0f));
  }
  // Filled on every call, with an empty list when there is no wash.
  ui.fill_shape_slot(open.slot, shapes);
}

}  // namespace ui::hud

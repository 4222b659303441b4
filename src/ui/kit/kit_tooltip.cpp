/*
 * Turns a tooltip's caption and rows into a painted card in three steps. lay_out shapes the text
 * and sums the card's size, a placement function turns that size into a rectangle on the screen,
 * and paint_tooltip draws the same shaped text there. The show functions differ in how they find
 * the place: from the pointer, from a given point or from an anchor. Nothing is kept between
 * calls, so the text is laid out again on each show.
 */
#include "ui/kit/kit_tooltip.hpp"

#include <algorithm>
#include <cmath>

#include "engine/text.hpp"
#include "ui/kit/hud.hpp"
#include "ui/kit/hud_caption.hpp"
#include "ui/tk/painter.hpp"
#include "ui/tk/pointer.hpp"
#include "ui/tk/text.hpp"

namespace ui::hud {
namespace {

using tk::Color32;
using tk::Rect;

constexpr float PAD_X = 12.0f;
constexpr float PAD_Y = 9.0f;
constexpr float BAR = 2.0f;
constexpr float ROW_GAP = 3.0f;
constexpr float CAPTION_GAP = 5.0f;
constexpr float OFFSET_X = 14.0f, OFFSET_Y = 18.0f;
constexpr float FLIP_GAP = 8.0f;
constexpr float EDGE = 4.0f;
constexpr Color32 BODY = Color32::from_rgba_premultiplied(8, 19, 41, 245);

struct Laid {
  std::shared_ptr<const tk::Galley> caption;
  std::vector<std::shared_ptr<const tk::Galley>> rows;
  ImVec2 size{0, 0};
};

Laid lay_out(tk::Context& ctx, const Tooltip& tip) {
  Laid l;
  // The floor of 40 keeps a usable column when max_width is under 64, where the two paddings would
  // leave less or even a negative width.
  const float wrap = std::max(tip.max_width - 2.0f * PAD_X, 40.0f);
  float w = 0.0f, h = 0.0f;
  if (!tip.caption.empty()) {
    l.caption = tk::layout(ctx, tk::LayoutJob::simple(tip.caption, {tip.caption_size, theme::bold()}, tip.caption_color, wrap));
    w = l.caption->size().x;
    h = l.caption->size().y;
  }
  for (const TooltipRow& row : tip.rows) {
    tk::LayoutJob job =
        row.caps ? spaced_job(engine::text::to_upper(row.text), row.size, theme::semibold(), row.color, CAPS_SPACING * row.size)
                 : tk::LayoutJob::simple(row.text, {row.size, tk::FontFamily::proportional()}, row.color, wrap);
    auto g = tk::layout(ctx, std::move(job));
    // The gap goes above a row, and not above the first thing on the card. A caption 16 high with
    // two rows of 15 gives 16 + 5 + 15 + 3 + 15 = 54, or 72 with the padding.
    h += (h > 0.0f ? (l.rows.empty() && l.caption ? CAPTION_GAP : ROW_GAP) : 0.0f) + g->size().y;
    w = std::max(w, g->size().x);
    l.rows.push_back(std::move(g));
  }
  l.size = ImVec2(std::ceil(w) + 2.0f * PAD_X, std::ceil(h) + 2.0f * PAD_Y);
  return l;
}

}  // namespace

Rect tooltip_placement(ImVec2 at, ImVec2 size, const Rect& screen) {
  float x = at.x + OFFSET_X, y = at.y + OFFSET_Y;
  // Flips to the pointer's other side on overflow: on a screen 1920 wide, a card 200 wide at x
  // 1900 would end at 2114, past 1916, so it starts at 1900 - 8 - 200 = 1692.
  if (x + size.x > screen.max.x - EDGE) x = at.x - FLIP_GAP - size.x;
  if (y + size.y > screen.max.y - EDGE) y = at.y - FLIP_GAP - size.y;
  // The left and top limits are applied last, so a card too big for the screen keeps its top left
  // corner in view.
  x = std::max(screen.min.x + EDGE, std::min(x, screen.max.x - EDGE - size.x));
  y = std::max(screen.min.y + EDGE, std::min(y, screen.max.y - EDGE - size.y));
  return Rect::from_min_size({x, y}, size);
}

ImVec2 tooltip_size(tk::Context& ctx, const Tooltip& tip) { return lay_out(ctx, tip).size; }

Rect tooltip_above_placement(const Rect& anchor, ImVec2 size, const Rect& screen) {
  float x = anchor.center().x - size.x / 2.0f;
  x = std::max(screen.min.x + EDGE, std::min(x, screen.max.x - EDGE - size.x));
  // There is no flip below the anchor: near the top of the screen the card is held at the margin
  // and may cover the anchor.
  const float y = std::max(screen.min.y + EDGE, anchor.min.y - FLIP_GAP - size.y);
  return Rect::from_min_size({x, y}, size);
}

namespace {

// The card in its place, on ImGui's foreground list: drawn over every
// window, never hit by the pointer.
Rect paint_tooltip(tk::Context& ctx, const Laid& l, const Rect& r, const Tooltip& tip) {
  const tk::Painter p = tk::layer_painter(ctx, tk::Layer::Foreground);
  const std::vector<ImVec2> body = chamfer(r, 5.0f);
  p.add(drop_shadow(r, 4.0f, 14.0f, 0.55f));
  p.add(tk::convex_polygon(body, BODY, {1.0f, theme::mix(theme::PANEL_BORDER, tip.accent, 0.45f)}));
  // Inset by 1 to leave the outline visible, and by 6 at both ends to clear the 5 point cut
  // corners.
  p.rect_filled(Rect::from_xyxy(r.min.x + 1.0f, r.min.y + 6.0f, r.min.x + 1.0f + BAR, r.max.y - 6.0f), {}, tip.accent);
  float y = r.min.y + PAD_Y;
  if (l.caption) {
    p.galley({r.min.x + PAD_X, y}, l.caption);
    // These steps must match the gaps lay_out summed, or the text drifts out of the card.
    y += l.caption->size().y + CAPTION_GAP;
  }
  for (std::size_t i = 0; i < l.rows.size(); ++i) {
    p.galley({r.min.x + PAD_X, y}, l.rows[i]);
    y += l.rows[i]->size().y + ROW_GAP;
  }
  return r;
}

}  // namespace

Rect show_tooltip_at(tk::Context& ctx, ImVec2 at, const Tooltip& tip) {
  // ImGui gives a hugely negative position when there is no mouse, so such points draw nothing, as
  // do NaN and infinity, which the placement arithmetic can't handle.
  if (!std::isfinite(at.x) || !std::isfinite(at.y) || at.x <= -256000.0f) return Rect::nothing();
  const Laid l = lay_out(ctx, tip);
  return paint_tooltip(ctx, l, tooltip_placement(at, l.size, ctx.screen_rect), tip);
}

Rect show_tooltip_above(tk::Context& ctx, const Rect& anchor, const Tooltip& tip) {
  const Laid l = lay_out(ctx, tip);
  return paint_tooltip(ctx, l, tooltip_above_placement(anchor, l.size, ctx.screen_rect), tip);
}

Rect show_tooltip(tk::Context& ctx, const Tooltip& tip) {
  const std::optional<ImVec2> at = tk::pointer_pos(ctx);
  if (!at) return Rect::nothing();
  return show_tooltip_at(ctx, *at, tip);
}

}  // namespace ui::hud

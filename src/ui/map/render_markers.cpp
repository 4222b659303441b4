/*
 * Draws airport markers and the signs around them: labels, pings, size pips, reticles, lock
 * brackets, the targeting overlay and tooltips. Nothing here keeps animation state; movement is
 * worked out from the time passed in, so the same arguments give the same picture. A marker has
 * two parts: pulsing rings that depend on time, and still shapes that do not and are handed back
 * as a list. Shapes are added from back to front, soft glows of added light first as a rule, since
 * later ones cover earlier ones.
 */
#include "ui/map/render_markers.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/num.hpp"
#include "ui/kit/hud.hpp"
#include "ui/kit/theme.hpp"

namespace ui::map::render {

namespace {

using tk::Color32;

constexpr double TAU = 2.0 * std::numbers::pi;
constexpr Color32 ORANGE = theme::ACCENT_ORANGE;
constexpr Color32 SERVED_RING = Color32::from_rgb(157, 199, 244);
constexpr Color32 SERVED_CORE = Color32::from_rgb(206, 227, 249);
constexpr Color32 BASE_EDGE = Color32::from_rgb(255, 202, 154);
constexpr Color32 LABEL_SHADOW = Color32::from_black_alpha(179);
constexpr Color32 CARD_GLOW = Color32{13, 7, 2, 0};  // added light
constexpr Color32 CARD_RULE = Color32{46, 25, 6, 0};  // added light
constexpr Color32 CARD_SHADOW = theme::SHADOW_50;
constexpr Color32 PIP_UNLIT = Color32::from_rgba_premultiplied(20, 38, 65, 217);  // a size pip the airport does not reach
constexpr Color32 CARD_TOP = Color32::from_rgb(16, 35, 72);
constexpr Color32 CARD_BOTTOM = Color32::from_rgb(7, 18, 42);

using engine::num::clamp01;
// Taking the floor, not the truncated part, keeps cycles running the same way for negative values:
// -0.25 gives 0.75.
double frac(double v) { return v - std::floor(v); }

// The colour at opacity a and as added light times k.
Color32 at(Color32 c, float a) { return tk::tint(c, clamp01(a)); }
Color32 add(Color32 c, float k) { return hud::additive(c, clamp01(k)); }
// Channels times k with a fixed alpha.
Color32 scaled(Color32 c, float k, uint8_t alpha) {
  return {tk::channel(c.r * double(k)), tk::channel(c.g * double(k)), tk::channel(c.b * double(k)), alpha};
}

void disc(const tk::Painter& p, float x, float y, float r, Color32 c) { p.add(tk::circle_filled({x, y}, r, c)); }
void ring(const tk::Painter& p, float x, float y, float r, float w, Color32 c) {
  p.add(tk::circle_stroke({x, y}, r, {w, c}));
}

}  // namespace

// Grows with the logarithm of zoom, so each doubling adds the same 0.16. Zoom 1 and below gives
// 0.85, zoom 4 gives 1.17, and the cap of 1.5 is met at about 16.7.
float marker_zoom_factor(float zoom) {
  return std::clamp(0.16f * std::log2(std::max(zoom, 1.0f)) + 0.85f, 0.85f, 1.5f);
}

float marker_radius(Kind kind, uint8_t size, float zoom) {
  static constexpr float A[4] = {0.4f, 0.5f, 0.45f, 0.45f};
  static constexpr float B[4] = {1.2f, 1.4f, 3.2f, 5.0f};
  // The kind's number picks the column, so both tables must follow the enum's order; larger
  // numbers use the last column. For column 3, size 5 at zoom 1 gives (5 * 0.45 + 5) * 0.85, about
  // 6.16.
  const std::size_t k = std::min<std::size_t>(std::size_t(kind), 3);
  return (float(size) * A[k] + B[k]) * marker_zoom_factor(zoom);
}

tk::Color32 selection_colour(Kind kind) {
  switch (kind) {
    case Kind::Locked: return theme::SLATE;
    case Kind::Airport: return theme::MIST;
    case Kind::Served: return theme::ACCENT_BLUE;
    case Kind::Base: return ORANGE;
  }
  // Reached only by a value outside the enum's named kinds.
  return ORANGE;
}

void paint_marker_rings(const tk::Painter& p, float x, float y, float r, Kind kind, float e, float s, double t,
                        double phase) {
  if (kind != Kind::Base) return;
  e = clamp01(e);
  const float R = r * (1.0f + 0.3f * clamp01(s));
  // Two rings half a cycle apart, so one is always on its way out as the other starts. Each grows
  // from 1.2R to 2.2R + 16 while fading to nothing, which hides its jump back to the start. The
  // phase keeps markers with different phases from beating together.
  for (double off : {0.0, 0.5}) {
    const float q = float(frac(0.55 * t + off + phase));
    ring(p, x, y, q * (16.0f + R) + 1.2f * R, 1.6f, at(ORANGE, (1.0f - q) * 0.65f * e));
  }
}

// Appends to `out` without clearing it, so one list can gather many markers. Both e, the opacity,
// and s, the strength of selection, are clamped to 0..1; a fully selected marker is 30% larger.
void marker_still_shapes(float x, float y, float r, Kind kind, float e, float s, std::vector<tk::Shape>& out) {
  e = clamp01(e);
  s = clamp01(s);
  const float R = r * (1.0f + 0.3f * s);
  auto add_disc = [&](float rr, Color32 c) { out.push_back(tk::circle_filled({x, y}, rr, c)); };
  auto add_ring = [&](float rr, float w, Color32 c) { out.push_back(tk::circle_stroke({x, y}, rr, {w, c})); };
  switch (kind) {
    case Kind::Locked: {
      const Color32 c = theme::SLATE;
      add_disc(R, at(c, 0.55f * e));
      add_ring(R + 1.0f, 0.8f, at(c, 0.35f * e));
      break;
    }
    case Kind::Airport: {
      const Color32 c = theme::MIST;
      add_disc(2.2f * R, add(c, 0.05f * e));
      add_disc(R, at(c, 0.78f * e));
      break;
    }
    case Kind::Served: {
      const Color32 c = theme::ACCENT_BLUE;
      // Two wide discs of faint added light make the glow; the solid disc, its rim and its bright
      // core then go on top.
      add_disc(2.6f * R, add(c, 0.1f * e));
      add_disc(1.5f * R, add(c, 0.16f * e));
      add_disc(R, at(c, e));
      add_ring(R, 1.0f, at(SERVED_RING, e));
      add_disc(0.42f * R, at(SERVED_CORE, e));
      break;
    }
    case Kind::Base: {
      add_disc(3.0f * R, add(ORANGE, 0.1f * e));
      add_disc(1.7f * R, add(ORANGE, 0.18f * e));
      // Fill and outline share one set of corners, so the edge follows the gradient exactly.
      const std::vector<ImVec2> hex = hud::hexagon(x, y, 1.15f * R);
      out.push_back(hud::gradient_poly(hex, at(theme::ORANGE_LIGHT, e), at(theme::ORANGE_DEEP, e), false));
      out.push_back(tk::closed_line(hex, {1.2f, at(BASE_EDGE, e)}));
      add_disc(0.36f * R, at(tk::WHITE, e));
      break;
    }
  }
  // The selection fades with s alone, not with e, and adds no shapes at all at 0.
  if (s > 0.0f) {
    add_ring(R + 5.0f, 1.3f, at(tk::WHITE, 0.75f * s));
    add_disc(R + 9.0f, add(selection_colour(kind), 0.08f * s));
  }
}

void paint_marker(const tk::Painter& p, float x, float y, float r, Kind kind, float e, float s, double t, double phase) {
  paint_marker_rings(p, x, y, r, kind, e, s, t, phase);
  // Kept between calls so that drawing many markers does not allocate a list each time. It must be
  // cleared, as marker_still_shapes only appends.
  thread_local std::vector<tk::Shape> shapes;
  shapes.clear();
  marker_still_shapes(x, y, r, kind, e, s, shapes);
  for (const tk::Shape& shape : shapes) p.add(shape);
}

void paint_label(const tk::Painter& p, const tk::Rect& T, std::string_view text, float size, tk::Color32 colour) {
  const auto g = p.layout_no_wrap(std::string(text), {size, theme::semibold()}, colour);
  // The text starts at the rectangle's left edge and is centred on its height; it is neither
  // clipped nor shortened to the width.
  const ImVec2 at_(T.min.x, (T.min.y + T.max.y) * 0.5f - g->size().y * 0.5f);
  const Color32 shadow = LABEL_SHADOW;
  // Three copies, to the lower right, the lower left and above, give a dark edge against bright
  // land. They go down before the text itself.
  for (ImVec2 off : {ImVec2(1, 1), ImVec2(-1, 1), ImVec2(0, -1)}) p.galley(at_ + off, g, shadow);
  p.galley(at_, g);
}

void paint_ping(const tk::Painter& p, float x, float y, tk::Color32 c, double t) {
  for (int k = 0; k < 3; ++k) {
    // Three rings a third of a cycle apart. Halfway through, q = 0.5 gives a radius of 70 and an
    // opacity of 0.25 * 0.45, about 0.11; at the end the ring has faded out before it starts
    // again.
    const float q = float(frac(0.4 * t + k / 3.0));
    const float o = std::min((1.0f - q) * (1.0f - q) * 0.45f, 1.0f);
    ring(p, x, y, 120.0f * q + 10.0f, 1.5f, at(c, o));
  }
}

void paint_size_pips(const tk::Painter& p, const tk::Rect& P, uint8_t n, tk::Color32 A) {
  const float f = std::min(0.45f * P.height(), 5.0f);
  // Five pips, four gaps of 3 and one slant f fill the width exactly. At 100 by 10, f is 4.5 and w
  // is 16.7; the last pip starts at 78.8 and its top right corner lands on 100.
  const float w = (P.width() - f - 12.0f) / 5.0f;
  for (int i = 0; i < 5; ++i) {
    const float N = P.min.x + float(i) * (w + 3.0f);
    const std::vector<ImVec2> pip = {{N + f, P.min.y}, {N + f + w, P.min.y}, {N + w, P.max.y}, {N, P.max.y}};
    // A size above 5 simply lights all five pips.
    if (i < int(n)) {
      tk::RectShape glow{tk::Rect::from_xyxy(N, P.min.y, N + f + w, P.max.y), tk::CornerRadius::same(2.1f),
                         add(A, 0.12f), {}, 6.0f};
      p.add(glow);
      p.add(hud::gradient_poly(pip, tk::lighten(A, 0.25f), scaled(A, 0.9f, 255), false));
    } else {
      p.add(tk::PathShape{pip, true, PIP_UNLIT, {1.0f, theme::PANEL_BORDER_60}});
    }
  }
}

void paint_reticle(const tk::Painter& p, const tk::Rect& M, float x, float y, tk::Color32 C, double t, bool locked) {
  // The alpha matches the scaling (0.16 * 255 is about 41), which makes a premultiplied colour at
  // that opacity. The 89 and 230 below pair with 0.35 and 0.9 in the same way.
  const tk::Stroke hair{1.0f, scaled(C, 0.16f, 41)};
  p.line_segment({M.min.x, y}, {x - 26.0f, y}, hair);
  p.line_segment({x + 26.0f, y}, {M.max.x, y}, hair);
  p.line_segment({x, M.min.y}, {x, y - 26.0f}, hair);
  p.line_segment({x, y + 26.0f}, {x, M.max.y}, hair);
  // Locked, the circle holds still at 15; otherwise it breathes between 19 and 21.
  const float radius = locked ? 15.0f : float((std::sin(TAU * 1.4 * t) * 0.5 + 0.5) * 2.0 + 19.0);
  const double speed = locked ? 1.6 : 0.7;
  // 57.3 turns radians into degrees, which arc_points is given. The three arcs span 70° each and
  // start 120° apart, leaving gaps of 50°.
  const float w = float(t * speed) * 57.3f;
  for (int k = 0; k < 3; ++k) {
    const float start = w + 120.0f * float(k);
    p.add(tk::line(hud::arc_points(x, y, radius, start, start + 70.0f, 10), {1.8f, C}));
  }
  ring(p, x, y, radius + 6.0f, 1.0f, scaled(C, 0.35f, 89));
  const tk::Stroke tick{1.4f, scaled(C, 0.9f, 230)};
  const ImVec2 dirs[4] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
  for (ImVec2 d : dirs)
    p.line_segment(ImVec2(x, y) + d * (radius - 6.0f), ImVec2(x, y) + d * (radius + 10.0f), tick);
  disc(p, x, y, 2.0f, C);
  if (locked) disc(p, x, y, radius + 10.0f, add(C, 0.1f));
}

void paint_lock_brackets(const tk::Painter& p, float x, float y, float r, tk::Color32 C, double t, float g) {
  g = clamp01(g);
  // As g goes from 0 to 1 the brackets close in from r + 23 to r + 9, brightening on the way: for
  // r = 8, from 31 to 17.
  const float L = (1.0f - g) * 14.0f + r + 9.0f;
  disc(p, x, y, L + 6.0f, add(C, 0.06f * g));
  const double rho = 0.6 * t;
  const Color32 light = at(tk::lighten(C, 0.2f), g);
  for (int k = 0; k < 4; ++k) {
    // The middle of each arc in degrees, a quarter turn apart. With 22° to either side, an arc
    // covers 44° and leaves 46° open.
    const float mid = float((rho + k * std::numbers::pi / 2.0) * 180.0 / std::numbers::pi);
    const std::vector<ImVec2> arc = hud::arc_points(x, y, L, mid - 22.0f, mid + 22.0f, 8);
    p.add(tk::line(arc, {4.0f, add(C, 0.25f * g)}));
    p.add(tk::line(arc, {1.8f, light}));
  }
  const tk::Stroke tick{1.4f, at(C, 0.9f * g)};
  // These directions are fixed: the ticks close in with the arcs but do not turn with them.
  const ImVec2 dirs[4] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
  for (ImVec2 d : dirs) p.line_segment(ImVec2(x, y) + d * (L + 3.0f), ImVec2(x, y) + d * (L + 9.0f), tick);
}

void paint_targeting_overlay(const tk::Painter& p, const tk::Rect& M, double t) {
  // The pulse stays between 0.075 and 0.1, so the glow never goes out.
  const float c = float(((std::sin(TAU * 0.8 * t) * 0.5 + 0.5) * 0.25 + 0.75) * 0.1);
  const Color32 glow = add(ORANGE, c);
  using Stops = std::vector<std::pair<float, Color32>>;
  // Two gradients serve four edges: the bright end must be the outer one, so top and left start
  // with the glow while bottom and right end with it. In the corners two bands overlap and their
  // light adds up.
  const Stops fade_in{{0.0f, glow}, {1.0f, tk::TRANSPARENT}};
  const Stops fade_out{{0.0f, tk::TRANSPARENT}, {1.0f, glow}};
  p.add(tk::gradient_rect(tk::Rect::from_xyxy(M.min.x, M.min.y, M.max.x, M.min.y + 90.0f), fade_in, false));
  p.add(tk::gradient_rect(tk::Rect::from_xyxy(M.min.x, M.max.y - 90.0f, M.max.x, M.max.y), fade_out, false));
  p.add(tk::gradient_rect(tk::Rect::from_xyxy(M.min.x, M.min.y, M.min.x + 90.0f, M.max.y), fade_in, true));
  p.add(tk::gradient_rect(tk::Rect::from_xyxy(M.max.x - 90.0f, M.min.y, M.max.x, M.max.y), fade_out, true));
  const float u = float(frac(0.18 * t));
  // The line travels from 60 above the map to 60 below it. The band trailing 50 behind is then
  // also past the edge, so the jump back to the top happens outside M.
  const float y = (M.height() + 120.0f) * u + M.min.y - 60.0f;
  p.add(tk::gradient_rect(tk::Rect::from_xyxy(M.min.x, y - 50.0f, M.max.x, y),
                          {{0.0f, tk::TRANSPARENT}, {1.0f, CARD_GLOW}}, false));
  p.line_segment({M.min.x, y}, {M.max.x, y}, {1.0f, CARD_RULE});
}

tk::Rect tooltip_rect(float px, float py, const tk::Rect& B, ImVec2 size) {
  float left = px + 18.0f, top = py + 14.0f;
  // Flips to the other side of the pointer when the box would pass the right edge. With the edge
  // at 800, a box 200 wide and px 700, 718 + 200 exceeds 794, so left becomes 482.
  if (left + size.x > B.max.x - 6.0f) left = px - 18.0f - size.x;
  if (top + size.y > B.max.y - 6.0f) top = py - 14.0f - size.y;
  // Applied last, so a box too large for either side keeps its left and top edges inside and runs
  // over at the far ones.
  left = std::max(left, B.min.x + 4.0f);
  top = std::max(top, B.min.y + 4.0f);
  return tk::Rect::from_min_size({left, top}, size);
}

void paint_tooltip(const tk::Painter& p, float px, float py, const tk::Rect& B, tk::Color32 A, std::string_view title,
                   const std::vector<TooltipLine>& lines) {
  const auto head = p.layout_no_wrap(std::string(title), {theme::TYPE_BODY, theme::bold()}, theme::TEXT_PRIMARY);
  std::vector<std::shared_ptr<const tk::Galley>> rows;
  // The 18 is 8 above the title, 2 below it and 8 at the foot. Each row adds its height and 2,
  // matching the steps of y further down; change them together or the text will not fit the card.
  float widest = head->size().x, height = head->size().y + 18.0f;
  for (const TooltipLine& l : lines) {
    rows.push_back(p.layout_no_wrap(l.first, {theme::TYPE_SMALL, theme::semibold()}, l.second));
    widest = std::max(widest, rows.back()->size().x);
    height += rows.back()->size().y + 2.0f;
  }
  const tk::Rect box = tooltip_rect(px, py, B, {widest + 30.0f, height});
  const std::vector<ImVec2> cut = hud::chamfer(box, 8.0f);
  // The shadow, set 6 lower, and the accent's glow must come before the card, which hides their
  // middles and leaves only the soft edges.
  p.add(tk::RectShape{box.translate({0, 6.0f}), tk::CornerRadius::same(4.0f), CARD_SHADOW, {}, 16.0f});
  p.add(tk::RectShape{box.shrink(3.0f), tk::CornerRadius::same(5.6f), add(A, 0.12f), {}, 16.0f});
  p.add(hud::gradient_poly(cut, CARD_TOP, CARD_BOTTOM, false));
  const Color32 pb = theme::PANEL_BORDER;
  auto half = [](uint8_t a, uint8_t b) { return tk::channel(double(a) + (double(b) - double(a)) * 0.5); };
  p.add(tk::closed_line(cut, {1.0f, tk::scale(Color32::from_rgb(half(pb.r, A.r), half(pb.g, A.g), half(pb.b, A.b)), 0.95f)}));
  // Inset by 8 at both ends, the size of the cut corners, so the bar stays on the straight part of
  // the left edge.
  const tk::Rect bar = tk::Rect::from_xyxy(box.min.x, box.min.y + 8.0f, box.min.x + 3.0f, box.max.y - 8.0f);
  p.rect_filled(bar, {}, A);
  p.add(tk::RectShape{bar, tk::CornerRadius::same(2.8f), add(A, 0.4f), {}, 8.0f});
  if (!title.empty()) p.galley({box.min.x + 14.0f, box.min.y + 8.0f}, head);
  float y = box.min.y + 8.0f + head->size().y + 2.0f;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // A line with empty text draws nothing but still moves y on, so it serves as a gap between
    // rows.
    if (!lines[i].first.empty()) p.galley({box.min.x + 14.0f, y}, rows[i]);
    y += rows[i]->size().y + 2.0f;
  }
}

}  // namespace ui::map::render

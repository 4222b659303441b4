/*
 * Builds the shapes of four gauges and lays out a key-value row. Each gauge widget allocates its
 * rectangle first, returns early when that is not visible, then eases its fraction and hands the
 * eased value to a pure shape function, whose vector order is the painting order. The two bars go
 * through a cache of kept shapes once they stop moving, while the dial and the ring rebuild their
 * shapes on each visible call and add text on top. The dial's arc, knob and value text all derive
 * from one geometry, so a change to its proportions also moves the room left for the text.
 */
#include "ui/kit/kit_gauges.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

#include <fmt/format.h>

#include "engine/format.hpp"
#include "engine/num.hpp"
#include "ui/kit/hud.hpp"
#include "ui/kit/hud_caption.hpp"
#include "ui/kit/theme.hpp"
#include "ui/tk/anim.hpp"
#include "ui/tk/context.hpp"
#include "ui/tk/tessellation.hpp"

namespace ui::hud {
namespace {

using tk::Color32;
using tk::Rect;

// Premultiplied colours: the channels are already scaled by the alpha, the last number, so
// changing an alpha means rescaling the other three with it.
constexpr Color32 BAR_TRACK = Color32::from_rgba_premultiplied(18, 34, 59, 230);
constexpr Color32 BAR_TRACK_LINE = theme::PANEL_BORDER_70;
constexpr Color32 SEG_TRACK = Color32::from_rgba_premultiplied(19, 36, 62, 204);
constexpr Color32 SEG_TRACK_LINE = theme::PANEL_BORDER_50;
constexpr Color32 TICK = theme::TEXT_MUTED_35;
constexpr Color32 DIAL_TRACK = Color32::from_rgba_premultiplied(21, 40, 68, 242);
constexpr Color32 ARC_HIGHLIGHT = theme::SHEEN_35;
constexpr Color32 RING_DISC = Color32::from_rgba_premultiplied(6, 16, 35, 230);
constexpr Color32 RING_TRACK = Color32::from_rgba_premultiplied(26, 48, 84, 242);
constexpr Color32 RING_ARC = Color32::from_rgb(252, 154, 44);

// Horizontal distance between neighbouring segments, in points; n segments spend n - 1 of these
// gaps.
constexpr float SEG_GAP = 3.0f;

// The eased fraction of a visible gauge: its animated value under the
// allocation's id combined with the gauge's own text.
float eased(tk::Ui& ui, const tk::Response& r, std::string_view key, float fraction, float duration) {
  // The target is clamped before easing, so the animation never heads for NaN or a value outside
  // 0..1. The callers return before this for a hidden gauge, so its animation is not asked for
  // while out of view.
  return tk::animate_value(*ui.ctx, r.id.with(key), gauge_fraction(fraction), duration);
}

// The callers round with ceil or floor first, so the truncation here only changes the type.
uint32_t segments_for(double v) { return engine::num::trunc_to<uint32_t>(v); }

// Paints a bar's shapes, made by `make` for a rectangle at the origin. A bar
// at rest keeps its triangles between frames by its look and size, moved to
// where it stands; one still easing toward its value is made afresh.
template <class Make>
void paint_bar(const tk::Painter& p, const Rect& rect, uint64_t look, bool at_rest, Make&& make) {
  // While easing, v differs from frame to frame, and each value would make a cache entry of its
  // own that is hardly used again; those frames are painted directly at the final place. A painter
  // without a context has no cache to use.
  if (!at_rest || p.ctx == nullptr) {
    for (const tk::Shape& s : make(rect)) p.add(s);
    return;
  }
  // Building at the origin keeps the position out of the key, so bars of equal look and size share
  // one entry wherever they stand. The size joins the key here; everything else that `make`
  // depends on must already be in `look`, or a stale shape would be shown.
  const Rect local = Rect::from_min_size({0.0f, 0.0f}, rect.size());
  const uint64_t key = tk::key_with_float(tk::key_with_float(look, rect.width()), rect.height());
  tk::add_kept_shapes(p, tk::kept_shapes(*p.ctx, p, key, [&] { return make(local); }), rect.min);
}

}  // namespace

// NaN needs its own test because std::clamp compares with it, finds both comparisons false and
// hands it back. Infinities need none: they clamp to 0 or 1.
float gauge_fraction(float f) { return std::isnan(f) ? 0.0f : std::clamp(f, 0.0f, 1.0f); }

// ---------------------------------------------------------------------------
// Shapes
// ---------------------------------------------------------------------------

// The progress bar's head light: a circle of this share of the bar's height,
// centred this far inside the fill's end.
constexpr float HEAD_RADIUS = 0.9f;
constexpr float HEAD_INSET = 1.0f;

// Expects v already within 0..1, as the fill's width follows it unchecked. In a 200 x 10 bar, v =
// 0.5 gives a fill 100 wide, while v = 0.01 would give 2 and is raised to 10. At 0 only the track
// is painted, without stub or head light.
std::vector<tk::Shape> progress_bar_shapes(const Rect& rect, float v, Color32 colour) {
  std::vector<tk::Shape> out;
  out.push_back(tk::convex_polygon(chamfer(rect, 5.0f), BAR_TRACK, {1.0f, BAR_TRACK_LINE}));
  if (v > 0.0f) {
    const float w = rect.width(), h = rect.height();
    // At least twice the corner cut, so a tiny value still shows a whole stub.
    const float fw = std::max(w * v, std::min(h, 10.0f));
    const Rect f = Rect::from_xyxy(rect.min.x, rect.min.y, rect.min.x + fw, rect.max.y);
    out.push_back(glow(f, colour, 0.2f, 10.0f));
    out.push_back(gradient_poly(chamfer(f, 5.0f), hud::lighten(colour, 0.3f), hud::darken(colour, 0.15f), false));
    out.push_back(tk::circle_filled({rect.min.x + fw - HEAD_INSET, (rect.min.y + rect.max.y) * 0.5f}, HEAD_RADIUS * h,
                                    hud::additive(hud::lighten(colour, 0.4f), 0.25f)));
  }
  return out;
}

// Follows from the head light's circle: for a bar 10 high the radius is 9 and the centre lies 1
// inside the end, so the light reaches 8 past it. Very low bars would give a negative reach, hence
// the floor at 0.
float progress_head_reach(float height) { return std::max(HEAD_RADIUS * height - HEAD_INSET, 0.0f); }

std::vector<tk::Shape> segmented_bar_shapes(const Rect& rect, float v, uint32_t count, Color32 colour) {
  std::vector<tk::Shape> out;
  // A count of 0 is drawn as one segment, which also keeps the division below valid.
  const uint32_t n = std::max(count, 1u);
  const float x0 = rect.min.x, y0 = rect.min.y, y1 = rect.max.y;
  // The slant: how far each segment's top edge is shifted right of its bottom edge, capped at 6
  // for tall bars.
  const float s = std::min(0.45f * rect.height(), 6.0f);
  // The slant is taken off the width once, since only the last segment's top sticks out beyond its
  // bottom. With 200 x 14 and 10 segments: s = 6, q = (200 - 6 - 27) / 10 = 16.7, and the last top
  // edge ends at 177.3 + 6 + 16.7 = 200.
  const float q = (rect.width() - s - float(n - 1) * SEG_GAP) / float(n);
  const float filled = v * float(n);
  const Color32 top = hud::lighten(colour, 0.25f), bottom = hud::darken(colour, 0.15f);
  float e = x0;
  for (uint32_t i = 0; i < n; ++i) {
    const float b = x0 + float(i) * (q + SEG_GAP);  // left x at the bottom edge
    const float t = b + s;                           // left x at the top edge
    out.push_back(tk::convex_polygon({{t, y0}, {t + q, y0}, {b + q, y1}, {b, y1}}, SEG_TRACK, {1.0f, SEG_TRACK_LINE}));
    // The share of this segment that is filled. With v = 0.35 and 10 segments, filled is 3.5:
    // segments 0 to 2 get 1, segment 3 gets 0.5 and the rest get 0.
    const float k = std::clamp(filled - float(i), 0.0f, 1.0f);
    if (k > 0.0f) {
      out.push_back(gradient_poly({{t, y0}, {t + k * q, y0}, {b + k * q, y1}, {b, y1}}, top, bottom, false));
      // Ends up at the top right corner of the last filled part, which is where the glow stops.
      e = t + k * q;
    }
  }
  if (filled > 0.0f) out.push_back(glow(Rect::from_xyxy(x0, y0, e, y1), colour, 0.18f, 10.0f));
  return out;
}

// The centre is measured from the top by `size`, not by the rectangle's height, so a label's extra
// height stays below the dial. A size of 100 gives a unit of 8.5 and a radius of 50 - 7.65 =
// 42.35; below a size of about 35 the unit stays at 3.
RadialGeometry radial_geometry(const Rect& rect, float size) {
  RadialGeometry g;
  g.centre = {(rect.min.x + rect.max.x) * 0.5f, rect.min.y + size * 0.5f};
  g.unit = std::max(0.085f * size, 3.0f);
  g.radius = size * 0.5f - 0.9f * g.unit;
  return g;
}

std::vector<tk::Shape> radial_gauge_shapes(const Rect& rect, float size, float v, Color32 colour) {
  std::vector<tk::Shape> out;
  const RadialGeometry g = radial_geometry(rect, size);
  const ImVec2 c = g.centre;
  const float t = g.unit, R = g.radius;
  // Ticks outside the arc; the ends and the middle are longer.
  for (int i = 0; i <= 10; ++i) {
    // Angles grow clockwise as y points down: 135 is the lower left, 270 the top (i = 5) and 405
    // the lower right. Eleven ticks 27 degrees apart span the 270 of the arc.
    const double a = double(135 + 27 * i) * std::numbers::pi / 180.0;
    const float len = (i == 0 || i == 5 || i == 10) ? 0.7f * t : 0.4f * t;
    const ImVec2 dir(float(std::cos(a)), float(std::sin(a)));
    const float r0 = R + 0.75f * t;
    out.push_back(tk::line_segment(c + dir * r0, c + dir * (r0 + len), {1.0f, TICK}));
  }
  out.push_back(tk::line(arc_points(c.x, c.y, R, 135.0f, 405.0f, 54), {t, DIAL_TRACK}));
  // Next to zero neither arc nor knob is painted, only ticks and track.
  if (v > 0.002f) {
    const float end = 135.0f + 270.0f * v;
    // The point count grows with the arc's length, so short arcs stay cheap and long ones smooth;
    // the 2 extra keep a tiny arc drawable. At v = 0.5 the arc ends at 270 degrees, straight up,
    // with a count of 27 + 2.
    const std::vector<ImVec2> pts = arc_points(c.x, c.y, R, 135.0f, end, segments_for(std::ceil(54.0 * v)) + 2);
    // Three strokes over the same points, widest first: a soft glow, the arc itself and a thin
    // highlight along its middle. Another order would bury the narrower ones.
    out.push_back(tk::line(pts, {2.6f * t, hud::additive(colour, 0.16f)}));
    out.push_back(tk::line(pts, {t, colour}));
    out.push_back(tk::line(pts, {std::max(0.3f * t, 1.0f), ARC_HIGHLIGHT}));
    const double ea = double(end) * std::numbers::pi / 180.0;
    const ImVec2 dot = c + ImVec2(float(std::cos(ea)), float(std::sin(ea))) * R;
    out.push_back(tk::circle_filled(dot, radial_knob_reach(g), hud::additive(colour, 0.35f)));
    out.push_back(tk::circle_filled(dot, 0.62f * t, tk::WHITE));
  }
  return out;
}

float radial_knob_reach(const RadialGeometry& g) { return 1.5f * g.unit; }

namespace {
constexpr float VALUE_SHARE = 0.27f;     // of the dial
constexpr float VALUE_MIN = 11.0f;
constexpr float VALUE_DROP = 0.02f;      // of the dial: the text sits this far below the centre
constexpr float VALUE_BOX_HALF = 0.5f;   // of the text size: half the line box; the whole box keeps clear of the knob
constexpr float KNOB_CLEARANCE = 0.5f;  // of the dial's unit: a visible gap between the value and the knob's glow
}  // namespace

// Fits the text box's half diagonal into the circle the knob's glow never enters, less the gap and
// the text's drop below the centre. For a size of 100 and a text 40 wide at the nominal 27: room =
// 42.35 - 12.75 - 4.25 - 2 = 23.35, half_w = 0.741, and the fit is about 26.1, so the text shrinks
// slightly. A dial too small to leave room falls back to the nominal size.
float radial_value_size(const RadialGeometry& g, float size, float width_at_size) {
  const float nominal = std::max(VALUE_SHARE * size, VALUE_MIN);
  const float room = g.radius - radial_knob_reach(g) - KNOB_CLEARANCE * g.unit - VALUE_DROP * size;
  const float half_w = std::max(width_at_size, 0.0f) / (2.0f * nominal);  // per point of text size
  const float fit = room / std::sqrt(half_w * half_w + VALUE_BOX_HALF * VALUE_BOX_HALF);
  return std::isfinite(fit) && fit > 0.0f ? std::min(nominal, fit) : nominal;
}

// Uses the same drop and line box as the fitting above and the painting in radial_gauge_text; the
// three have to change together.
tk::Rect radial_value_rect(const RadialGeometry& g, float size, float text_size, float text_width) {
  const ImVec2 c{g.centre.x, g.centre.y + VALUE_DROP * size};
  return tk::Rect::from_center_size(c, {text_width, 2.0f * VALUE_BOX_HALF * text_size});
}

std::string gauge_percent_text(float fraction) {
  return engine::fmt_share(double(gauge_fraction(fraction)));
}

std::vector<tk::Shape> level_ring_shapes(const Rect& rect, float size, float v) {
  std::vector<tk::Shape> out;
  const ImVec2 c = rect.center();
  const float r = size * 0.5f - 3.0f;
  const float t = std::max(0.09f * size, 2.5f);
  out.push_back(tk::circle_filled(c, r, RING_DISC));
  out.push_back(tk::circle_stroke(c, r, {t, RING_TRACK}));
  if (v > 0.001f) {
    const std::vector<ImVec2> pts =
        arc_points(c.x, c.y, r, -90.0f, -90.0f + 360.0f * std::min(v, 1.0f), segments_for(std::floor(64.0 * v)) + 3);
    out.push_back(tk::line(pts, {2.6f * t, hud::additive(theme::ACCENT_ORANGE, 0.2f)}));
    out.push_back(tk::line(pts, {t, RING_ARC}));
  }
  // A hairline just inside the track: half the track's width plus 2 in from its centre line.
  out.push_back(tk::circle_stroke(c, r - 0.5f * t - 2.0f, {1.0f, hud::tint(theme::ACCENT_ORANGE, 0.35f)}));
  return out;
}

// ---------------------------------------------------------------------------
// Widgets
// ---------------------------------------------------------------------------

tk::Response progress_bar(tk::Ui& ui, float fraction, Color32 colour, float width, float height) {
  auto [rect, resp] = ui.allocate_exact_size({width, height}, tk::Sense::hover());
  // Space is taken before this test, so a gauge scrolled out of view still holds its place and the
  // layout does not jump.
  if (!ui.is_rect_visible(rect)) return resp;
  const float v = eased(ui, resp, "progress", fraction, PROGRESS_EASE);
  const uint64_t look = tk::key_with(tk::key_with_float(tk::Id::make("hud::progress_bar").value, v), colour.to_im());
  // The comparison is exact on purpose: the slightest difference from the target counts as still
  // easing. The same v is in the key, so a bar resting at another value gets another entry.
  paint_bar(ui.painter, rect, look, v == gauge_fraction(fraction),
            [&](const Rect& at) { return progress_bar_shapes(at, v, colour); });
  return resp;
}

tk::Response segmented_bar_sized(tk::Ui& ui, float fraction, uint32_t count, Color32 colour, float width,
                                 float height) {
  auto [rect, resp] = ui.allocate_exact_size({width, height}, tk::Sense::hover());
  if (!ui.is_rect_visible(rect)) return resp;
  const float v = eased(ui, resp, "segbar", fraction, SEGBAR_EASE);
  uint64_t look = tk::key_with_float(tk::Id::make("hud::segmented_bar").value, v);
  // The count belongs in the key because it changes the shapes without changing the bar's size.
  look = tk::key_with(tk::key_with(look, count), colour.to_im());
  paint_bar(ui.painter, rect, look, v == gauge_fraction(fraction),
            [&](const Rect& at) { return segmented_bar_shapes(at, v, count, colour); });
  return resp;
}

tk::Response segmented_bar(tk::Ui& ui, float fraction, uint32_t count, Color32 colour) {
  // The available width is read before anything is allocated, so the bar takes what is left of its
  // row.
  return segmented_bar_sized(ui, fraction, count, colour, ui.available_size().x, 14.0f);
}

namespace {

// The largest bold size the theme bakes that is at most `at_most`, or none.
std::optional<float> baked_bold_at_most(float at_most) {
  std::optional<float> baked;
  for (const tk::FontId& f : theme::preloaded_fonts())
    if (f.family == theme::bold() && f.size <= at_most) baked = std::max(baked.value_or(0.0f), f.size);
  return baked;
}

}  // namespace

float radial_value_text_size(const tk::Painter& p, float size, std::string_view value_text) {
  const RadialGeometry g = radial_geometry(Rect::from_min_size({0.0f, 0.0f}, {size, size}), size);
  const float nominal = std::max(VALUE_SHARE * size, VALUE_MIN);
  // Measured at a size the theme bakes, as measuring asks for the font too:
  // a gauge the window shrank has a nominal size of its own.
  const bool nominal_baked = theme::is_preloaded({nominal, theme::bold()});
  // The width is scaled back to the nominal size on the next lines, taking text width as
  // proportional to its size: measured at 24 for a nominal 27, it is multiplied by 27 / 24. With
  // no baked size small enough, the nominal itself is measured.
  const float measured_at = nominal_baked ? nominal : baked_bold_at_most(nominal).value_or(nominal);
  const float width =
      p.layout_no_wrap(std::string(value_text), {measured_at, theme::bold()}, theme::TEXT_PRIMARY)->size().x *
      (nominal / measured_at);
  float text_size = radial_value_size(g, size, width);
  // A text of a size the theme does not bake (a smaller one, or the nominal
  // of a shrunk gauge) takes the largest baked size that fits, so it never
  // waits a frame for its font.
  if (!theme::is_preloaded({text_size, theme::bold()})) text_size = baked_bold_at_most(text_size).value_or(text_size);
  return text_size;
}

tk::Response radial_gauge_text(tk::Ui& ui, float fraction, std::string_view value_text, std::string_view label,
                               Color32 colour, float size, float value_size) {
  const float height = label.empty() ? size : size + 16.0f;
  auto [rect, resp] = ui.allocate_exact_size({size, height}, tk::Sense::hover());
  if (!ui.is_rect_visible(rect)) return resp;
  const float v = eased(ui, resp, "gauge", fraction, GAUGE_EASE);
  const tk::Painter& p = ui.painter;
  for (const tk::Shape& s : radial_gauge_shapes(rect, size, v, colour)) p.add(s);
  const RadialGeometry g = radial_geometry(rect, size);
  // A size given by the caller is used as it is, without the fitting, so it must already suit this
  // dial and text.
  const float text_size = value_size > 0.0f ? value_size : radial_value_text_size(p, size, value_text);
  p.text({g.centre.x, g.centre.y + VALUE_DROP * size}, tk::Align2::center_center(), value_text,
         {text_size, theme::bold()}, theme::TEXT_PRIMARY);
  if (!label.empty())
    paint_caps(p, g.centre.x, rect.max.y, {tk::Align::Center, tk::Align::Max}, label, theme::TYPE_CAPTION_SMALL,
               theme::semibold(), theme::TEXT_MUTED);
  return resp;
}

tk::Response radial_gauge(tk::Ui& ui, float fraction, std::string_view label, Color32 colour, float size) {
  // The text comes from the target fraction, not the eased one, so the number shows its final
  // value at once while the arc is still moving.
  return radial_gauge_text(ui, fraction, gauge_percent_text(fraction), label, colour, size);
}

tk::Response level_ring(tk::Ui& ui, uint32_t level, float progress, float size) {
  auto [rect, resp] = ui.allocate_exact_size({size, size}, tk::Sense::hover());
  if (!ui.is_rect_visible(rect)) return resp;
  // Only the progress is eased; the level number changes at once.
  const float v = eased(ui, resp, "xp", progress, XP_EASE);
  const tk::Painter& p = ui.painter;
  for (const tk::Shape& s : level_ring_shapes(rect, size, v)) p.add(s);
  const ImVec2 c = rect.center();
  p.text({c.x, c.y - 0.16f * size}, tk::Align2::center_center(), "LV", {0.17f * size, theme::bold()},
         theme::ACCENT_ORANGE);
  p.text({c.x, c.y + 0.08f * size}, tk::Align2::center_center(), fmt::format("{}", level),
         {0.36f * size, theme::bold()}, theme::TEXT_PRIMARY);
  return resp;
}

}  // namespace ui::hud

namespace ui::widgets {

void kv_row(tk::Ui& ui, std::string_view key, std::string_view value) {
  const std::string k(key), v(value);
  ui.horizontal([&](tk::Ui& row) {
    row.label(tk::RichText(k).with_style(tk::TextStyle::Body).with_color(theme::TEXT_MUTED));
    // Laid out from the right within what the key left of the row, which puts the value flush
    // against the right edge; the key must therefore be added first.
    row.with_layout(tk::Layout::right_to_left(tk::Align::Center), [&](tk::Ui& right) {
      right.label(
          tk::RichText(v).with_size(theme::TYPE_BODY).with_family(theme::semibold()).with_color(theme::TEXT_PRIMARY));
    });
  });
}

}  // namespace ui::widgets

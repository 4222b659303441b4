// The finance chart kit: the pure geometry first, then the five painters,
// then the four charts built from them.
#include "ui/screens/finance_charts.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include <fmt/format.h>

#include "engine/format.hpp"
#include "ui/kit/hud.hpp"
#include "ui/kit/kit_text.hpp"
#include "ui/kit/theme.hpp"
#include "ui/tk/color.hpp"
#include "ui/tk/painter.hpp"
#include "ui/tk/pointer.hpp"
#include "ui/tk/probe.hpp"
#include "ui/tk/ui.hpp"

namespace ui::finance_charts {

namespace {

// The plot's ink and the read-out box's.
constexpr Color32 PLOT_FILL = Color32::from_rgba_premultiplied(3, 9, 24, 217);
// Premultiplied colours carry their opacity in every channel; at alpha 245 of 255 the box is
// almost opaque, so the lines and bars under a read-out barely show through its text.
constexpr Color32 READOUT_FILL = Color32::from_rgba_premultiplied(10, 21, 46, 245);
constexpr Color32 HBAR_TRACK = theme::SHADOW_35;  // under a horizontal bar

constexpr float AXIS_LABEL_SIZE = theme::TYPE_CAPTION;
constexpr float READOUT_TEXT_SIZE = theme::TYPE_NOTE;
constexpr float EMPTY_TEXT_SIZE = theme::TYPE_BODY_SMALL;
constexpr float HBAR_LABEL_SIZE = 13.5f;
constexpr float HBAR_VALUE_SIZE = theme::TYPE_BODY_SMALL;
constexpr float LINE_FILL_OPACITY = 0.26f;
constexpr float SPARK_FILL_OPACITY = 0.30f;

tk::FontId regular(float size) { return {size, tk::FontFamily::proportional()}; }

}  // namespace

// ---- scales ----

float Scale::y(double v, float bottom, float height) const {
  // Maps lo to the bottom edge and hi to bottom - height, because screen y grows downwards. With
  // lo 0, hi 200, bottom 300 and height 100, the value 50 lands at 275. The division needs hi
  // above lo, which is why both scale builders widen a span of less than 1. The sum runs in double
  // and is narrowed last, so large money amounts keep their precision.
  return static_cast<float>(static_cast<double>(bottom) - (v - lo) / (hi - lo) * static_cast<double>(height));
}

namespace {

// The smallest and largest usable value; none without one. Values that are
// no finite number are left out (a chart has no place to put them).
struct Extent {
  // The range starts inside out, so the first finite value replaces both ends without a special
  // case. Until then lo and hi are infinite and must not be used; `any` tells the callers so.
  double lo = std::numeric_limits<double>::infinity();
  double hi = -std::numeric_limits<double>::infinity();
  bool any = false;

  void add(double v) {
    if (!std::isfinite(v)) return;
    lo = std::min(lo, v);
    hi = std::max(hi, v);
    any = true;
  }
};

// Zero is forced into the range, so bars have a baseline and a line's height can be read against
// nothing. Values from 20 to 120 give 0 to 120 plus padding above; values from -50 to -10 give -50
// to 0 with padding at both ends.
Scale framed_from(const Extent& e) {
  if (!e.any) return {0.0, 1.0};
  double lo = std::min(e.lo, 0.0);
  double hi = std::max(e.hi, 0.0);
  // A chart of zeros would otherwise have a span of 0 and Scale::y would divide by it; here it
  // becomes 0 to 1 before padding.
  if (hi - lo < 1.0) hi = lo + 1.0;
  const double pad = (hi - lo) * SCALE_PAD;
  // A chart of values that never go below zero starts at the zero line.
  return {lo == 0.0 ? 0.0 : lo - pad, hi + pad};
}

}  // namespace

Scale framed_scale(std::span<const double> values) {
  Extent e;
  for (double v : values) e.add(v);
  return framed_from(e);
}

// All series share one range, so lines drawn in the same plot can be compared with each other and
// with a single set of axis labels.
Scale framed_scale(std::span<const Series> series) {
  Extent e;
  for (const Series& s : series)
    for (double v : s.values) e.add(v);
  return framed_from(e);
}

// Unlike the framed charts, zero is not pulled into the range, so a small change on a large amount
// still shows as a slope. Values from 1000 to 1100 use the full height, and a flat run at 500 is
// scaled over 500 to 501 plus padding, which puts it near the bottom.
Scale spark_scale(std::span<const double> values) {
  Extent e;
  for (double v : values) e.add(v);
  if (!e.any) return {0.0, 1.0};
  double lo = e.lo;
  double hi = e.hi;
  if (std::abs(hi - lo) < 1.0) hi = lo + 1.0;
  const double pad = (hi - lo) * SCALE_PAD;
  return {lo - pad, hi + pad};
}

// ---- positions ----

Rect plot_rect(const Rect& area) {
  // The insets leave room for the amounts on the left and the labels below. A small area can leave
  // too little plot, so the charts ask plot_drawable before they draw or divide by its size.
  return Rect::from_xyxy(area.min.x + PLOT_INSET_LEFT, area.min.y + PLOT_INSET_TOP, area.max.x - PLOT_INSET_RIGHT,
                         area.max.y - PLOT_INSET_BOTTOM);
}

bool plot_drawable(const Rect& plot) { return plot.width() >= MIN_PLOT_WIDTH && plot.height() >= MIN_PLOT_HEIGHT; }

// Spreads n points from edge to edge: with a width of 400 and n = 5, point 1 lies 100 right of the
// left edge. A single point is centred, which also keeps n - 1 from being 0 in the division.
float point_x(const Rect& plot, std::size_t i, std::size_t n) {
  if (n <= 1) return 0.5f * (plot.min.x + plot.max.x);
  return plot.min.x + plot.width() * static_cast<float>(i) / static_cast<float>(n - 1);
}

float spark_x(const Rect& box, std::size_t i, std::size_t n) {
  // A lone value sits at the right edge, the place the last value takes in a longer run.
  if (n <= 1) return box.max.x;
  return box.min.x + box.width() * static_cast<float>(i) / static_cast<float>(n - 1);
}

std::vector<std::size_t> label_positions(std::size_t n) {
  std::vector<std::size_t> out;
  if (n == 0) return out;
  // First, middle and last: n = 7 gives 0, 3, 6. The positions never decrease, so comparing with
  // the last one kept is enough to drop duplicates: n = 2 yields 0, 1, 1 and keeps 0, 1. x_labels
  // relies on there being at most three.
  for (std::size_t p : {std::size_t{0}, n / 2, n - 1})
    if (out.empty() || out.back() != p) out.push_back(p);
  return out;
}

// The outer labels grow inwards from their points, so they do not stick out past the first and
// last point; the others are centred.
tk::Align label_anchor(std::size_t i, std::size_t n) {
  if (n <= 1) return tk::Align::Center;
  if (i == 0) return tk::Align::Min;
  if (i == n - 1) return tk::Align::Max;
  return tk::Align::Center;
}

// Turns an anchor into the horizontal room the text takes. For x = 100 and a width of 40, Min
// gives 100 to 140, Max gives 60 to 100 and Center gives 80 to 120.
LabelSpan label_span(std::size_t position, float x, float width, tk::Align anchor) {
  switch (anchor) {
    case tk::Align::Min: return {position, x, x + width};
    case tk::Align::Max: return {position, x - width, x};
    case tk::Align::Center: break;
  }
  return {position, x - 0.5f * width, x + 0.5f * width};
}

// Expects the spans from left to right. The last label has priority: if it collides with the
// first, it alone is kept. Inner labels must clear both ends but are not compared with one
// another, which suffices for the single middle label that label_positions can supply.
std::vector<std::size_t> fitting_labels(std::span<const LabelSpan> spans) {
  const auto apart = [](const LabelSpan& a, const LabelSpan& b) { return a.right + LABEL_GAP <= b.left; };
  std::vector<std::size_t> out;
  if (spans.empty()) return out;
  if (spans.size() == 1) return {spans.front().position};
  const LabelSpan& first = spans.front();
  const LabelSpan& last = spans.back();
  if (!apart(first, last)) return {last.position};
  out.push_back(first.position);
  for (std::size_t i = 1; i + 1 < spans.size(); ++i)
    if (apart(first, spans[i]) && apart(spans[i], last)) out.push_back(spans[i].position);
  out.push_back(last.position);
  return out;
}

std::optional<std::size_t> line_hover_index(ImVec2 pointer, const Rect& plot, std::size_t n) {
  if (n == 0) return std::nullopt;
  // The margin applies sideways only, so the end points, which lie right on the plot's edges, can
  // also be hit from just outside.
  const bool inside = pointer.y >= plot.min.y && pointer.y <= plot.max.y && pointer.x >= plot.min.x - HOVER_MARGIN &&
                      pointer.x <= plot.max.x + HOVER_MARGIN;
  if (!inside) return std::nullopt;
  if (n == 1) return std::size_t{0};
  // Clamping sends a pointer in the margin to the first or last point. Inside, the nearest point
  // wins: 130 into a width of 400 with n = 5 gives 0.325 * 4 = 1.3, so index 1.
  const double t = std::clamp(static_cast<double>(pointer.x - plot.min.x) / static_cast<double>(plot.width()), 0.0, 1.0);
  return static_cast<std::size_t>(std::round(t * static_cast<double>(n - 1)));
}

// Each bar owns an equal slot, and the whole slot height reacts, not just the painted bar. With
// three bars on a width of 300, x = 150 falls in slot 1. At the right edge the quotient reaches n,
// so the result is held to n - 1.
std::optional<std::size_t> bar_hover_index(ImVec2 pointer, const Rect& plot, std::size_t n) {
  if (n == 0 || !plot.contains(pointer) || !(plot.width() > 0.0f)) return std::nullopt;
  const double slot = static_cast<double>(plot.width()) / static_cast<double>(n);
  const double k = std::floor(static_cast<double>(pointer.x - plot.min.x) / slot);
  return std::min(static_cast<std::size_t>(std::max(k, 0.0)), n - 1);
}

// y is the value's height on screen and y0 the zero line; a smaller y is higher up. A positive
// value spans from y down to y0, any other from y0 down to y. The minimum height is added at the
// bottom in both cases, so that a tiny or zero value still leaves a visible mark.
BarSpan bar_span(float y, float y0) {
  if (y < y0) return {y, std::max(y0, y + MIN_BAR_HEIGHT)};
  return {y0, std::max(y, y0 + MIN_BAR_HEIGHT)};
}

// A bar takes 62% of its slot, within limits: a slot of 20 gives 12.4, a slot of 100 is held to 34
// and a slot of 4 is raised to 3.
float bar_width(float slot) { return std::clamp(0.62f * slot, 3.0f, 34.0f); }

Rect readout_rect(const Rect& plot, float x, std::size_t rows) {
  float left = x + READOUT_GAP;
  // The box flips to the left of the point when it would cross the plot's right edge. The clamp
  // after it comes last, so in a plot too narrow for either side the left edge wins.
  if (left + READOUT_WIDTH > plot.max.x) left = x - READOUT_GAP - READOUT_WIDTH;
  left = std::max(left, plot.min.x);
  const float top = plot.min.y + 4.0f;
  return Rect::from_min_size({left, top}, {READOUT_WIDTH, READOUT_PITCH * static_cast<float>(rows) + READOUT_PADDING});
}

// Builds a strip with two vertices per point, a coloured one on the line and a transparent one at
// the floor; blending between them makes the fade. Three points give 6 vertices and 4 triangles.
// Fewer than two points enclose no area and return an empty mesh.
tk::MeshShape fill_under_mesh(std::span<const ImVec2> points, float floor_y, Color32 colour, float opacity) {
  tk::MeshShape mesh;
  if (points.size() < 2) return mesh;
  const double e = std::min(static_cast<double>(opacity), 1.0);
  // The colour is premultiplied, so red, green and blue are scaled along with the alpha. The alpha
  // comes from the opacity alone; the one in `colour` is not used.
  const Color32 top{tk::channel(colour.r * e), tk::channel(colour.g * e), tk::channel(colour.b * e),
                    tk::channel(255.0 * e)};
  mesh.vertices.reserve(points.size() * 2);
  mesh.indices.reserve((points.size() - 1) * 6);
  for (const ImVec2& p : points) {
    mesh.add_vertex(p, top);
    // A point already below the floor gets its lower vertex at its own height, so the strip
    // collapses there instead of folding upwards.
    mesh.add_vertex({p.x, std::max(p.y, floor_y)}, tk::TRANSPARENT);
  }
  for (uint32_t i = 0; i + 1 < points.size(); ++i) {
    // Even indices are on the line and odd ones at the floor. For i = 0 the quad 0, 1, 2, 3 is
    // split into the triangles 0-1-2 and 1-3-2, and the next quad reuses 2 and 3.
    mesh.add_triangle(2 * i, 2 * i + 1, 2 * i + 2);
    mesh.add_triangle(2 * i + 1, 2 * i + 3, 2 * i + 2);
  }
  return mesh;
}

double hbars_top(std::span<const HBar> items) {
  // Starting at 1 keeps hbars_length from dividing by zero when the values are all zero or
  // negative.
  double top = 1.0;
  for (const HBar& it : items)
    if (!std::isnan(it.value)) top = std::max(top, it.value);
  return top;
}

float hbars_label_width(float width) { return std::clamp(0.34f * width, 100.0f, 150.0f); }

// Keeps 92 free at the row's right end for the amount, unless that would leave a track shorter
// than 20.
float hbars_track_end(float x0, float row_right) { return std::max(x0 + 20.0f, row_right - 92.0f); }

float hbars_length(float x0, float x1, double value, double top) {
  // The length is proportional to the largest value: half of `top` on a track of 200 gives 100.
  // Zero, negative and undefined results get a stub of 4, so each row shows a bar.
  const double len = static_cast<double>(x1 - x0) * value / top;
  return std::isnan(len) ? 4.0f : static_cast<float>(std::max(4.0, len));
}

// ---- painters ----

void frame(const tk::Painter& painter, const Rect& rect) {
  const std::vector<ImVec2> outline = hud::chamfer(rect, FRAME_CUT);
  painter.add(tk::convex_polygon(outline, PLOT_FILL, {1.0f, hud::tint(theme::PANEL_BORDER, 0.8f)}));
}

void axis_grid(const tk::Painter& painter, const Rect& plot, double lo, double hi) {
  for (int k = 0; k < GRID_LINES; ++k) {
    // Steps evenly from the bottom line (t = 0, value lo) to the top one (t = 1, value hi). This
    // is the same linear mapping as Scale::y, so the amounts beside the lines agree with the
    // plotted points. The stronger line at k = 0 marks lo, which need not be zero.
    const double t = static_cast<double>(k) / static_cast<double>(GRID_LINES - 1);
    const float y = plot.max.y - static_cast<float>(t) * plot.height();
    const Color32 line = hud::tint(theme::PANEL_BORDER, k == 0 ? 0.9f : 0.35f);
    painter.line_segment({plot.min.x, y}, {plot.max.x, y}, {1.0f, line});
    painter.text({plot.min.x - 8.0f, y}, tk::Align2::right_center(), engine::fmt_money_rounded(lo + t * (hi - lo)),
                 regular(AXIS_LABEL_SIZE), theme::TEXT_MUTED);
  }
}

void fill_under(const tk::Painter& painter, std::span<const ImVec2> points, float floor_y, Color32 colour,
                float opacity) {
  tk::MeshShape mesh = fill_under_mesh(points, floor_y, colour, opacity);
  // With fewer than two points the mesh is empty and nothing is handed to the painter.
  if (!mesh.is_empty()) painter.add(std::move(mesh));
}

void glow_line(const tk::Painter& painter, std::vector<ImVec2> points, Color32 colour) {
  if (points.empty()) return;
  // One point makes no line, so it is shown as a dot.
  if (points.size() == 1) {
    painter.circle_filled(points.front(), 3.0f, colour);
    return;
  }
  // The wide, faint strokes go first and the solid core last, on top of its own glow. The first
  // two calls copy the points; the last moves them out, so it has to stay last.
  painter.add(tk::line(points, {10.0f, hud::additive(colour, 0.07f)}));
  painter.add(tk::line(points, {5.2f, hud::additive(colour, 0.16f)}));
  painter.add(tk::line(std::move(points), {2.0f, colour}));
}

void tooltip(const tk::Painter& painter, const Rect& plot, float x, std::span<const ReadoutRow> rows) {
  const Rect box = readout_rect(plot, x, rows.size());
  painter.add(tk::convex_polygon(hud::chamfer(box, 5.0f), READOUT_FILL, {1.0f, theme::PANEL_BORDER}));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const ImVec2 at(box.min.x + 9.0f, box.min.y + 13.0f + READOUT_PITCH * static_cast<float>(i));
    painter.text(at, tk::Align2::left_center(), rows[i].text, regular(READOUT_TEXT_SIZE), rows[i].colour);
  }
}

// ---- charts ----

namespace {

// The chart's rectangle with its frame drawn; none when it is out of view.
struct Framed {
  Rect rect;
  Rect plot;
  tk::Painter painter;
  std::optional<ImVec2> pointer;  // while the chart is hovered
};

std::optional<Framed> begin_chart(tk::Ui& ui, float width, float height, std::string_view kind) {
  // The space is claimed before the visibility test, so a chart scrolled out of view still takes
  // its place and the layout does not jump. The probe entry is made before the test too.
  auto [rect, response] = ui.allocate_exact_size({std::max(width, 0.0f), std::max(height, 0.0f)}, tk::Sense::hover());
  tk::probe::widget(ui, tk::probe::Kind::Other, kind, response);
  if (!ui.is_rect_visible(rect)) return std::nullopt;
  // Everything a chart paints through this painter is clipped to the chart's rectangle, including
  // a read-out wider than the plot.
  Framed f{rect, plot_rect(rect), ui.painter.with_clip_rect(rect), std::nullopt};
  frame(f.painter, rect);
  if (response.hovered) f.pointer = tk::pointer_pos(*ui.ctx);
  return f;
}

void no_data(const Framed& f) {
  f.painter.text(f.rect.center(), tk::Align2::center_center(), "No data yet", regular(EMPTY_TEXT_SIZE),
                 theme::TEXT_MUTED);
}

// The x labels at their positions; a label that would touch another is left
// out (a narrow chart of long dates).
void x_labels(const Framed& f, std::size_t n, std::span<const std::string> labels, const auto& x_of) {
  const tk::FontId font = regular(AXIS_LABEL_SIZE);
  std::vector<LabelSpan> spans;
  // Three slots match the most that label_positions returns; if it ever returns more, this size
  // must grow with it.
  std::vector<std::shared_ptr<const tk::Galley>> galleys(n > 0 ? 3 : 0);
  for (std::size_t i : label_positions(n)) {
    // There may be fewer labels than points; a position without one is skipped.
    if (i >= labels.size()) continue;
    const auto g = f.painter.layout_no_wrap(labels[i], font, theme::TEXT_MUTED);
    spans.push_back(label_span(i, x_of(i), g->size().x, label_anchor(i, n)));
    // Indexed by the span just added rather than by i, so spans and galleys stay paired when a
    // position was skipped.
    galleys[spans.size() - 1] = g;
  }
  const std::vector<std::size_t> keep = fitting_labels(spans);
  for (std::size_t k = 0; k < spans.size(); ++k) {
    // fitting_labels returns point positions, not indices into spans, hence the search.
    if (std::find(keep.begin(), keep.end(), spans[k].position) == keep.end()) continue;
    f.painter.galley({spans[k].left, f.plot.max.y + X_LABEL_GAP}, galleys[k]);
  }
}

std::string label_at(std::span<const std::string> labels, std::size_t i) {
  return i < labels.size() ? labels[i] : std::string();
}

}  // namespace

void line_chart(tk::Ui& ui, float width, float height, std::span<const Series> series,
                std::span<const std::string> labels) {
  const std::optional<Framed> f = begin_chart(ui, width, height, "line chart");
  if (!f) return;
  std::size_t n = 0;
  // The longest series sets the spacing. A shorter one uses the same x positions and simply ends
  // before the right edge.
  for (const Series& s : series) n = std::max(n, s.values.size());
  if (n == 0 || !plot_drawable(f->plot)) {
    no_data(*f);
    return;
  }
  const Scale scale = framed_scale(series);
  axis_grid(f->painter, f->plot, scale.lo, scale.hi);

  std::vector<std::vector<ImVec2>> points(series.size());
  for (std::size_t k = 0; k < series.size(); ++k) {
    points[k].reserve(series[k].values.size());
    for (std::size_t i = 0; i < series[k].values.size(); ++i) {
      const double v = series[k].values[i];
      // A value that is no number has no place on the chart; the line joins its neighbours.
      if (!std::isfinite(v)) continue;
      // x comes from the original index i, so leaving out a value does not shift the ones after
      // it.
      points[k].push_back({point_x(f->plot, i, n), scale.y(v, f->plot.max.y, f->plot.height())});
    }
  }
  // All fills are painted before any line, so that no series' fill covers another's line. They
  // reach down to the plot's bottom, not to the zero line.
  for (std::size_t k = 0; k < series.size(); ++k)
    if (series[k].fill) fill_under(f->painter, points[k], f->plot.max.y, series[k].colour, LINE_FILL_OPACITY);
  for (std::size_t k = 0; k < series.size(); ++k) glow_line(f->painter, points[k], series[k].colour);
  x_labels(*f, n, labels, [&](std::size_t i) { return point_x(f->plot, i, n); });

  if (!f->pointer) return;
  const std::optional<std::size_t> hit = line_hover_index(*f->pointer, f->plot, n);
  if (!hit) return;
  const float x = point_x(f->plot, *hit, n);
  f->painter.line_segment({x, f->plot.min.y}, {x, f->plot.max.y}, {1.0f, hud::tint(theme::TEXT_PRIMARY, 0.35f)});
  // The point's label is the first row, kept even when empty, and each series with a value there
  // adds one below. Three series of which one has already ended give three rows, and the box
  // height follows from that count.
  std::vector<ReadoutRow> rows = {{label_at(labels, *hit), theme::TEXT_MUTED}};
  for (const Series& s : series) {
    if (*hit >= s.values.size() || !std::isfinite(s.values[*hit])) continue;
    const ImVec2 at(x, scale.y(s.values[*hit], f->plot.max.y, f->plot.height()));
    f->painter.circle_filled(at, 4.5f, s.colour);
    f->painter.circle_stroke(at, 7.0f, {1.0f, hud::tint(s.colour, 0.5f)});
    rows.push_back({fmt::format("{}  {}", s.name, engine::fmt_money_rounded(s.values[*hit])), s.colour});
  }
  // Drawn last so that the box covers the lines and markers.
  tooltip(f->painter, f->plot, x, rows);
}

void bar_chart(tk::Ui& ui, float width, float height, std::span<const double> values,
               std::span<const std::string> labels) {
  const std::optional<Framed> f = begin_chart(ui, width, height, "bar chart");
  if (!f) return;
  const std::size_t n = values.size();
  if (n == 0 || !plot_drawable(f->plot)) {
    no_data(*f);
    return;
  }
  const Scale scale = framed_scale(values);
  axis_grid(f->painter, f->plot, scale.lo, scale.hi);
  // framed_scale includes zero in its range, so this baseline falls inside the plot. The bars grow
  // from it in both directions.
  const float y0 = scale.y(0.0, f->plot.max.y, f->plot.height());
  f->painter.line_segment({f->plot.min.x, y0}, {f->plot.max.x, y0}, {1.2f, hud::tint(theme::TEXT_MUTED, 0.6f)});

  const float slot = f->plot.width() / static_cast<float>(n);
  // The hovered bar, or n for none.
  const std::size_t hit = f->pointer ? bar_hover_index(*f->pointer, f->plot, n).value_or(n) : n;
  // Bars sit in the middle of their slots, unlike line points, which start on the edge. The labels
  // and the read-out take the same centre so that they line up with the bars.
  const auto centre = [&](std::size_t i) { return f->plot.min.x + (static_cast<float>(i) + 0.5f) * slot; };
  const float half = 0.5f * bar_width(slot);
  for (std::size_t i = 0; i < n; ++i) {
    if (!std::isfinite(values[i])) continue;
    const Color32 colour = values[i] >= 0.0 ? theme::POSITIVE_GREEN : theme::NEGATIVE_RED;
    const BarSpan span = bar_span(scale.y(values[i], f->plot.max.y, f->plot.height()), y0);
    const Rect bar = Rect::from_xyxy(centre(i) - half, span.top, centre(i) + half, span.bottom);
    const bool lit = hit == i;
    // The blurred glow goes under the solid bar; hovering strengthens the one and lightens the
    // other.
    f->painter.add(tk::RectShape{bar, tk::CornerRadius::same(4.2f), hud::additive(colour, lit ? 0.45f : 0.22f), {}, 12.0f});
    f->painter.rect_filled(bar, tk::CornerRadius::same(2.0f), lit ? hud::lighten(colour, 0.25f) : colour);
  }
  x_labels(*f, n, labels, centre);

  // hit equals n when no bar is hovered, so this test also guards the access to values[hit]. A
  // slot whose value was not drawn shows no read-out.
  if (hit >= n || !std::isfinite(values[hit])) return;
  const Color32 colour = values[hit] >= 0.0 ? theme::POSITIVE_GREEN : theme::NEGATIVE_RED;
  const std::vector<ReadoutRow> rows = {{label_at(labels, hit), theme::TEXT_MUTED},
                                        {engine::fmt_money_rounded(values[hit]), colour}};
  tooltip(f->painter, f->plot, centre(hit), rows);
}

void hbars(tk::Ui& ui, std::span<const HBar> items) {
  if (items.empty()) return;
  // The scale is taken over all items, including rows out of view, so bar lengths do not change
  // while scrolling.
  const double top = hbars_top(items);
  const float w = ui.available_width();
  const float lw = hbars_label_width(w);
  for (const HBar& item : items) {
    auto [row, response] = ui.allocate_exact_size({w, HBAR_ROW_HEIGHT}, tk::Sense::hover());
    // The row has already been allocated, so skipping the painting leaves the list's height
    // unchanged.
    if (!ui.is_rect_visible(row)) continue;
    const tk::Painter& p = ui.painter;
    const float cy = row.center().y;
    if (response.hovered) p.rect_filled(row, tk::CornerRadius::same(3.0f), hud::tint(item.colour, 0.08f));
    // A long label is cut before the track rather than run into it.
    const auto label = hud::fit_galley(p, item.label, regular(HBAR_LABEL_SIZE), theme::TEXT_PRIMARY, lw - 12.0f);
    p.galley({row.min.x + 6.0f, cy - 0.5f * label->size().y}, label);
    const float x0 = row.min.x + lw;
    // The amount is right-aligned in the space kept free after the track, so bars and figures stay
    // in separate columns.
    const float x1 = hbars_track_end(x0, row.max.x);
    p.add(tk::convex_polygon(hud::chamfer(Rect::from_xyxy(x0, cy - 5.0f, x1, cy + 5.0f), 3.0f),
                             HBAR_TRACK, tk::NO_STROKE));
    const float b = hbars_length(x0, x1, item.value, top);
    const Rect bar = Rect::from_xyxy(x0, cy - 5.0f, x0 + b, cy + 5.0f);
    p.add(tk::RectShape{bar, tk::CornerRadius::same(3.15f), hud::additive(item.colour, 0.25f), {}, 9.0f});
    p.add(hud::gradient_poly(hud::chamfer(bar, 3.0f), hud::tint(item.colour, 0.55f), item.colour, true));
    p.text({row.max.x - 4.0f, cy}, tk::Align2::right_center(), engine::fmt_money_rounded(item.value),
           {HBAR_VALUE_SIZE, theme::semibold()}, theme::TEXT_PRIMARY);
  }
}

void sparkline(const tk::Painter& painter, const Rect& rect, std::span<const double> values, Color32 colour) {
  if (values.empty()) return;
  const Scale scale = spark_scale(values);
  std::vector<ImVec2> points;
  points.reserve(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (!std::isfinite(values[i])) continue;
    points.push_back({spark_x(rect, i, values.size()), scale.y(values[i], rect.max.y, rect.height())});
  }
  // Happens when values were given but none was finite.
  if (points.empty()) return;
  fill_under(painter, points, rect.max.y, colour, SPARK_FILL_OPACITY);
  // The end point is copied before the vector is moved into glow_line; reading it afterwards would
  // touch a moved-from vector. Its dot marks the last finite value, which lies short of the right
  // edge if later values were left out.
  const ImVec2 last = points.back();
  glow_line(painter, std::move(points), colour);
  painter.circle_filled(last, 6.0f, hud::additive(colour, 0.25f));
  painter.circle_filled(last, 3.2f, hud::lighten(colour, 0.3f));
}

}  // namespace ui::finance_charts

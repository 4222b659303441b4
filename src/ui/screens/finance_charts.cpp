// The finance chart kit: the pure geometry first, then the five painters,
// then the four charts built from them.
#include "ui/screens/finance_charts.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "ui/tk/color.hpp"

namespace ui::finance_charts {

// ---- scales ----

float Scale::y(double v, float bottom, float height) const {
  return static_cast<float>(static_cast<double>(bottom) - (v - lo) / (hi - lo) * static_cast<double>(height));
}

namespace {

// The smallest and largest usable value; none without one. Values that are
// no finite number are left out (a chart has no place to put them).
struct Extent {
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

Scale framed_from(const Extent& e) {
  if (!e.any) return {0.0, 1.0};
  double lo = std::min(e.lo, 0.0);
  double hi = std::max(e.hi, 0.0);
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

Scale framed_scale(std::span<const Series> series) {
  Extent e;
  for (const Series& s : series)
    for (double v : s.values) e.add(v);
  return framed_from(e);
}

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
  return Rect::from_xyxy(area.min.x + PLOT_INSET_LEFT, area.min.y + PLOT_INSET_TOP, area.max.x - PLOT_INSET_RIGHT,
                         area.max.y - PLOT_INSET_BOTTOM);
}

bool plot_drawable(const Rect& plot) { return plot.width() >= MIN_PLOT_WIDTH && plot.height() >= MIN_PLOT_HEIGHT; }

float point_x(const Rect& plot, std::size_t i, std::size_t n) {
  if (n <= 1) return 0.5f * (plot.min.x + plot.max.x);
  return plot.min.x + plot.width() * static_cast<float>(i) / static_cast<float>(n - 1);
}

float spark_x(const Rect& box, std::size_t i, std::size_t n) {
  if (n <= 1) return box.max.x;
  return box.min.x + box.width() * static_cast<float>(i) / static_cast<float>(n - 1);
}

std::vector<std::size_t> label_positions(std::size_t n) {
  std::vector<std::size_t> out;
  if (n == 0) return out;
  for (std::size_t p : {std::size_t{0}, n / 2, n - 1})
    if (out.empty() || out.back() != p) out.push_back(p);
  return out;
}

tk::Align label_anchor(std::size_t i, std::size_t n) {
  if (n <= 1) return tk::Align::Center;
  if (i == 0) return tk::Align::Min;
  if (i == n - 1) return tk::Align::Max;
  return tk::Align::Center;
}

std::optional<std::size_t> line_hover_index(ImVec2 pointer, const Rect& plot, std::size_t n) {
  if (n == 0) return std::nullopt;
  const bool inside = pointer.y >= plot.min.y && pointer.y <= plot.max.y && pointer.x >= plot.min.x - HOVER_MARGIN &&
                      pointer.x <= plot.max.x + HOVER_MARGIN;
  if (!inside) return std::nullopt;
  if (n == 1) return std::size_t{0};
  const double t = std::clamp(static_cast<double>(pointer.x - plot.min.x) / static_cast<double>(plot.width()), 0.0, 1.0);
  return static_cast<std::size_t>(std::round(t * static_cast<double>(n - 1)));
}

std::optional<std::size_t> bar_hover_index(ImVec2 pointer, const Rect& plot, std::size_t n) {
  if (n == 0 || !plot.contains(pointer) || !(plot.width() > 0.0f)) return std::nullopt;
  const double slot = static_cast<double>(plot.width()) / static_cast<double>(n);
  const double k = std::floor(static_cast<double>(pointer.x - plot.min.x) / slot);
  return std::min(static_cast<std::size_t>(std::max(k, 0.0)), n - 1);
}

BarSpan bar_span(float y, float y0) {
  if (y < y0) return {y, std::max(y0, y + MIN_BAR_HEIGHT)};
  return {y0, std::max(y, y0 + MIN_BAR_HEIGHT)};
}

float bar_width(float slot) { return std::clamp(0.62f * slot, 3.0f, 34.0f); }

Rect readout_rect(const Rect& plot, float x, std::size_t rows) {
  float left = x + READOUT_GAP;
  if (left + READOUT_WIDTH > plot.max.x) left = x - READOUT_GAP - READOUT_WIDTH;
  left = std::max(left, plot.min.x);
  const float top = plot.min.y + 4.0f;
  return Rect::from_min_size({left, top}, {READOUT_WIDTH, READOUT_PITCH * static_cast<float>(rows) + READOUT_PADDING});
}

tk::MeshShape fill_under_mesh(std::span<const ImVec2> points, float floor_y, Color32 colour, float opacity) {
  tk::MeshShape mesh;
  if (points.size() < 2) return mesh;
  const double e = std::min(static_cast<double>(opacity), 1.0);
  const Color32 top{tk::channel(colour.r * e), tk::channel(colour.g * e), tk::channel(colour.b * e),
                    tk::channel(255.0 * e)};
  mesh.vertices.reserve(points.size() * 2);
  mesh.indices.reserve((points.size() - 1) * 6);
  for (const ImVec2& p : points) {
    mesh.add_vertex(p, top);
    mesh.add_vertex({p.x, std::max(p.y, floor_y)}, tk::TRANSPARENT);
  }
  for (uint32_t i = 0; i + 1 < points.size(); ++i) {
    mesh.add_triangle(2 * i, 2 * i + 1, 2 * i + 2);
    mesh.add_triangle(2 * i + 1, 2 * i + 3, 2 * i + 2);
  }
  return mesh;
}

double hbars_top(std::span<const HBar> items) {
  double top = 1.0;
  for (const HBar& it : items)
    if (!std::isnan(it.value)) top = std::max(top, it.value);
  return top;
}

float hbars_label_width(float width) { return std::clamp(0.34f * width, 100.0f, 150.0f); }

float hbars_track_end(float x0, float row_right) { return std::max(x0 + 20.0f, row_right - 92.0f); }

float hbars_length(float x0, float x1, double value, double top) {
  const double len = static_cast<double>(x1 - x0) * value / top;
  return std::isnan(len) ? 4.0f : static_cast<float>(std::max(4.0, len));
}

}  // namespace ui::finance_charts

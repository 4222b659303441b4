// The headquarters' financial charts: axes, point mappings, hover and texts,
// then the painters and the two charts.
#include "ui/screens/hq_charts.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/format.hpp"
#include "engine/num.hpp"

namespace ui::hq_charts {

namespace {

constexpr float PLOT_SIDE = 4.0f;       // plot inset at the sides and the bottom
constexpr float PLOT_TOP = 22.0f;       // room for the legend
constexpr float HOVER_SIDE = 4.0f;      // the line chart's hover reaches past the plot's sides
constexpr float HOVER_ABOVE_BELOW = 40.0f;
constexpr double LINE_HEADROOM = 1.12;
constexpr double PROFIT_HEADROOM = 1.15;
constexpr double LOSS_HEADROOM = 1.1;
constexpr float PRICE_INSET = 6.0f;     // the price line keeps off the plot's top and bottom

std::string money_of(double v) { return engine::fmt_money(engine::num::trunc_to<int64_t>(v)); }

// Smallest and largest finite-or-infinite value, NaN skipped; none when all are NaN.
std::optional<std::pair<double, double>> min_max(std::span<const double> values) {
  std::optional<std::pair<double, double>> out;
  for (const double v : values) {
    if (std::isnan(v)) continue;
    if (!out) out = std::pair{v, v};
    else out = std::pair{std::min(out->first, v), std::max(out->second, v)};
  }
  return out;
}

}  // namespace

Plot plot_area(const tk::Rect& chart) {
  return {chart.min.x + PLOT_SIDE, chart.min.y + PLOT_TOP, chart.max.x - PLOT_SIDE, chart.max.y - PLOT_SIDE};
}

std::string grid_label(double low, double span, float f) { return money_of(low + double(f) * span); }

float grid_y(const Plot& p, float f) { return p.bottom - f * p.height(); }

// ---- the two-line chart ----

double line_axis_top(std::span<const Line> lines) {
  double m = 1.0;
  for (const Line& l : lines)
    for (const double v : l.values)
      if (v > m) m = v;  // NaN never compares greater
  return LINE_HEADROOM * m;
}

float line_x(const Plot& p, std::size_t i, std::size_t n) {
  if (n < 2) return p.left;
  return p.left + p.width() * float(double(i) / double(n - 1));
}

ImVec2 line_point(const Plot& p, std::size_t i, std::size_t n, double value, double top) {
  return {line_x(p, i, n), p.bottom - p.height() * float(value / top)};
}

std::optional<std::size_t> line_hover_index(const Plot& p, ImVec2 pointer, std::size_t n) {
  if (n == 0) return std::nullopt;
  if (!(pointer.x >= p.left - HOVER_SIDE && pointer.x <= p.right + HOVER_SIDE &&
        pointer.y >= p.top - HOVER_ABOVE_BELOW && pointer.y <= p.bottom + HOVER_ABOVE_BELOW))
    return std::nullopt;
  const double f = engine::num::clamp01(double(pointer.x - p.left) / double(p.width()));
  return std::size_t(engine::num::round_u64(f * double(n - 1)));
}

std::vector<LegendItem> legend_items(std::span<const Line> lines) {
  std::vector<LegendItem> out;
  out.reserve(lines.size());
  for (const Line& l : lines) out.push_back({l.name, l.colour});
  return out;
}

std::string line_tooltip(std::string_view heading, std::span<const Line> lines, std::size_t i) {
  std::string out(heading);
  for (const Line& l : lines) {
    const double v = i < l.values.size() ? l.values[i] : 0.0;
    out += fmt::format("\n{}: {}", l.name, money_of(v));
  }
  return out;
}

// ---- the price and profit chart ----

Axis profit_axis(std::span<const double> profits) {
  double hi = 1.0;
  double lo = 0.0;
  if (const auto mm = min_max(profits)) {
    hi = std::max(hi, mm->second);
    lo = std::min(lo, mm->first);
  }
  hi *= PROFIT_HEADROOM;
  lo *= LOSS_HEADROOM;
  return {lo, hi - lo};
}

Axis price_axis(std::span<const double> prices) {
  const auto mm = min_max(prices);
  const double pmin = mm ? mm->first : 0.0;
  const double pmax = mm ? mm->second : 0.0;
  const double pad = 0.25 * std::max(0.01, std::max(pmax - pmin, 0.02 * std::abs(pmax)));
  return {pmin - pad, pmax - pmin + 2.0 * pad};
}

float slot_width(const Plot& p, std::size_t n) { return n == 0 ? p.width() : p.width() / float(n); }

float bar_width(float slot) { return std::clamp(0.56f * slot, 2.0f, 26.0f); }

float profit_y(const Plot& p, const Axis& a, double value) {
  return p.bottom - float((value - a.low) / a.span) * p.height();
}

tk::Rect bar_rect(const Plot& p, const Axis& a, std::size_t j, std::size_t n, double profit) {
  const float s = slot_width(p, n);
  const float w = bar_width(s);
  const float cx = p.left + (float(j) + 0.5f) * s;
  const float y0 = profit_y(p, a, 0.0);
  const float yv = profit_y(p, a, profit);
  return tk::Rect::from_xyxy(cx - w * 0.5f, std::min(yv, y0), cx + w * 0.5f, std::max(yv, y0 + 0.5f));
}

ImVec2 slot_point(const Plot& p, std::size_t k, std::size_t n, double price, const Axis& a) {
  const float s = slot_width(p, n);
  return {p.left + (float(k) + 0.5f) * s,
          p.top + PRICE_INSET + (1.0f - float((price - a.low) / a.span)) * (p.height() - 2.0f * PRICE_INSET)};
}

std::optional<std::size_t> bar_hover_index(const Plot& p, ImVec2 pointer, std::size_t n) {
  if (n == 0) return std::nullopt;
  if (!(pointer.y >= p.top - HOVER_ABOVE_BELOW && pointer.y <= p.bottom + HOVER_ABOVE_BELOW &&
        pointer.x >= p.left && pointer.x <= p.right))
    return std::nullopt;
  const double slot = double(slot_width(p, n));
  const double k = std::floor(std::max(0.0, double(pointer.x - p.left) / slot));
  return std::min<std::size_t>(n - 1, std::size_t(engine::num::saturate<uint64_t>(k)));
}

std::string price_tooltip(std::string_view heading, double price, double profit) {
  return fmt::format("{}\nShare price: R {:.2f}\nProfit: {}", heading, engine::num::finite_or(price, 0.0),
                     money_of(profit));
}

// ---- painters ----

tk::MeshShape area_mesh(std::span<const ImVec2> points, float baseline_y, Color32 colour) {
  tk::MeshShape m;
  if (points.size() < 2) return m;
  const Color32 top = Color32::from_rgba_premultiplied(tk::channel(colour.r * 0.22), tk::channel(colour.g * 0.22),
                                                       tk::channel(colour.b * 0.22), 56);
  m.vertices.reserve((points.size() - 1) * 4);
  m.indices.reserve((points.size() - 1) * 6);
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    const ImVec2 a = points[i];
    const ImVec2 b = points[i + 1];
    const uint32_t ia = m.add_vertex(a, top);
    const uint32_t ib = m.add_vertex(b, top);
    const uint32_t ibb = m.add_vertex({b.x, baseline_y}, tk::TRANSPARENT);
    const uint32_t iab = m.add_vertex({a.x, baseline_y}, tk::TRANSPARENT);
    m.add_triangle(ia, ib, ibb);
    m.add_triangle(ia, ibb, iab);
  }
  return m;
}

}  // namespace ui::hq_charts

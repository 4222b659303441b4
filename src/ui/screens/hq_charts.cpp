// The headquarters' financial charts: axes, point mappings, hover and texts,
// then the painters and the two charts.
#include "ui/screens/hq_charts.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <array>
#include <limits>
#include <numbers>

#include "engine/format.hpp"
#include "engine/num.hpp"
#include "ui/kit/hud.hpp"
#include "ui/kit/hud_caption.hpp"
#include "ui/kit/theme.hpp"
#include "ui/tk/context.hpp"
#include "ui/tk/pointer.hpp"
#include "ui/tk/probe.hpp"
#include "ui/tk/ui.hpp"

namespace ui::hq_charts {

namespace {

// The side and top insets shape the Plot that both the painters and the hover rules read, so
// changing one moves the picture and the picked day together. A chart rectangle from (0, 0) to
// (400, 160) gives a plot from (4, 22) to (396, 156), 392 wide and 134 high; the examples below
// use it.
constexpr float PLOT_SIDE = 4.0f;       // plot inset at the sides and the bottom
constexpr float PLOT_TOP = 22.0f;       // room for the legend
constexpr float HOVER_SIDE = 4.0f;      // the line chart's hover reaches past the plot's sides
constexpr float HOVER_ABOVE_BELOW = 40.0f;
// The largest value then sits at 1 / 1.12 of the plot's height, about 89 %, clear of the top edge.
constexpr double LINE_HEADROOM = 1.12;
constexpr double PROFIT_HEADROOM = 1.15;
constexpr double LOSS_HEADROOM = 1.1;
constexpr float PRICE_INSET = 6.0f;     // the price line keeps off the plot's top and bottom
constexpr float GRID_LABEL_GAP = 8.0f;  // kept between two grid labels, plates included
// The painting. A colour of alpha 0 adds light.
constexpr Color32 CHART_SHARE_PRICE = theme::ORANGE_BRIGHT;
const Color32 CHART_LABEL_INK = hud::tint(theme::TEXT_MUTED, 0.8f);
const Color32 CHART_BASE_GRID_INK = hud::tint(theme::PANEL_BORDER, 0.7f);
const Color32 CHART_GRID_INK = hud::tint(theme::PANEL_BORDER, 0.35f);
const Color32 CHART_HOVER_INK = hud::tint(theme::TEXT_MUTED, 0.6f);
// The last point of the two-line chart lies 4 points inside the chart's right edge and its pulse
// grows to a radius of 10, so the glow reaches 6 points past the edge. A smaller clip would cut
// it.
constexpr float CHART_CLIP_GROW = 6.0f;
const Color32 CHART_LABEL_PLATE = tk::scale(theme::PANEL_INK, 0.78f);
const ImVec2 CHART_LABEL_PLATE_PAD{3.0f, 1.0f};
constexpr float CHART_GRID_LABEL_SIZE = 10.0f;
constexpr float CHART_LEGEND_SIZE = 10.0f;
constexpr float CHART_COLLECTING_SIZE = theme::TYPE_LABEL;
constexpr float CHART_PULSE_HZ = 0.9f;
constexpr tk::DashPattern CHART_LAST_DAY_DASH{.dash = 4.0f, .gap = 3.0f};

// The fraction is dropped, not rounded, so 1234.9 gives the text of 1234 and a loss under one unit
// gives the text of 0.
std::string money_of(double v) { return engine::fmt_money(engine::num::trunc_to<int64_t>(v)); }

// Smallest and largest finite-or-infinite value, NaN skipped; none when all are NaN.
std::optional<std::pair<double, double>> min_max(std::span<const double> values) {
  std::optional<std::pair<double, double>> out;
  for (const double v : values) {
    // The skip has to come before the first value is stored. A NaN stored first would stay,
    // because std::min and std::max keep their first argument when a comparison with NaN is false.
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

// The fraction is widened to double before the multiplication, so large amounts are not rounded to
// float precision. With low 0 and span 1120 the line at one third is labelled with the text of
// 373.
std::string grid_label(double low, double span, float f) { return money_of(low + double(f) * span); }

// Screen y grows downwards, so the fraction is taken off the bottom: 0 gives 156 and 1 gives 22 in
// the example plot.
float grid_y(const Plot& p, float f) { return p.bottom - f * p.height(); }

std::vector<float> labelled_fractions(float plot_height, float label_height) {
  // Four lines leave three gaps, hence the size minus one: a plot 134 high has steps of about
  // 44.7. With labels 12 high all four are kept down to a plot height of 60.
  const float step = plot_height / float(GRID_FRACTIONS.size() - 1);
  if (step >= label_height + GRID_LABEL_GAP) return {GRID_FRACTIONS.begin(), GRID_FRACTIONS.end()};
  return {GRID_FRACTIONS.front(), GRID_FRACTIONS.back()};
}

// ---- the two-line chart ----

double line_axis_top(std::span<const Line> lines) {
  // Starting at 1 keeps the result positive for empty or all-zero series, so line_point can divide
  // by it. Negative values do not extend the scale.
  double m = 1.0;
  for (const Line& l : lines)
    for (const double v : l.values)
      if (v > m) m = v;  // NaN never compares greater
  return LINE_HEADROOM * m;
}

float line_x(const Plot& p, std::size_t i, std::size_t n) {
  // One day has no spacing to spread over the width, and n - 1 would be a zero divisor.
  if (n < 2) return p.left;
  // The first day lies on the left edge and the last on the right edge: day 2 of 5 in the example
  // plot is at 4 + 392 * 0.5 = 200.
  return p.left + p.width() * float(double(i) / double(n - 1));
}

ImVec2 line_point(const Plot& p, std::size_t i, std::size_t n, double value, double top) {
  // The value is not clamped, so a negative one lands below the plot's bottom. With a top of 1120,
  // a value of 560 gives 156 - 67 = 89.
  return {line_x(p, i, n), p.bottom - p.height() * float(value / top)};
}

std::optional<std::size_t> line_hover_index(const Plot& p, ImVec2 pointer, std::size_t n) {
  if (n == 0) return std::nullopt;
  // The test is written as a negated "inside", so a NaN coordinate, which fails every comparison,
  // also picks no day.
  if (!(pointer.x >= p.left - HOVER_SIDE && pointer.x <= p.right + HOVER_SIDE &&
        pointer.y >= p.top - HOVER_ABOVE_BELOW && pointer.y <= p.bottom + HOVER_ABOVE_BELOW))
    return std::nullopt;
  // Clamping folds the side margins onto the ends; without it a pointer just left of the plot
  // would give a negative index.
  const double f = engine::num::clamp01(double(pointer.x - p.left) / double(p.width()));
  // This is line_x reversed, rounded to the nearest day. With 5 days the points are 98 apart, so x
  // = 150 gives 1.49 and picks day 1, while x = 152 gives 1.51 and picks day 2.
  return std::size_t(engine::num::round_u64(f * double(n - 1)));
}

std::vector<LegendItem> legend_items(std::span<const Line> lines) {
  std::vector<LegendItem> out;
  out.reserve(lines.size());
  // The item borrows its name as a view, so the text behind the line's name must live until the
  // legend is painted.
  for (const Line& l : lines) out.push_back({l.name, l.colour});
  return out;
}

std::string line_tooltip(std::string_view heading, std::span<const Line> lines, std::size_t i) {
  std::string out(heading);
  for (const Line& l : lines) {
    // A series shorter than the chart reads 0 here, the same rule as chart_value, so the text
    // agrees with the dot painted on the line.
    const double v = i < l.values.size() ? l.values[i] : 0.0;
    out += fmt::format("\n{}: {}", l.name, money_of(v));
  }
  return out;
}

// ---- the price and profit chart ----

Axis profit_axis(std::span<const double> profits) {
  // The starting values 1 and 0 keep zero inside the axis, which the bars need as their base, and
  // keep the span at 1.15 or more, so profit_y never divides by zero.
  double hi = 1.0;
  double lo = 0.0;
  if (const auto mm = min_max(profits)) {
    hi = std::max(hi, mm->second);
    lo = std::min(lo, mm->first);
  }
  // Both ends move away from zero, since lo is never positive. Profits of 200 and -100 give 230
  // and -110, so the axis starts at -110 and spans 340.
  hi *= PROFIT_HEADROOM;
  lo *= LOSS_HEADROOM;
  return {lo, hi - lo};
}

Axis price_axis(std::span<const double> prices) {
  const auto mm = min_max(prices);
  // With no price, or only NaN, the range collapses to zero and the padding alone makes the axis.
  const double pmin = mm ? mm->first : 0.0;
  const double pmax = mm ? mm->second : 0.0;
  // The floor of 0.01 keeps the span above zero, which slot_point divides by. Prices from 10 to 12
  // give a pad of 0.5 and an axis from 9.5 to 12.5; a flat price of 10 falls back to 2 % of
  // itself, giving a pad of 0.05 and a span of 0.1.
  const double pad = 0.25 * std::max(0.01, std::max(pmax - pmin, 0.02 * std::abs(pmax)));
  return {pmin - pad, pmax - pmin + 2.0 * pad};
}

// Seven days in the example plot get 56 points each; zero days take the whole width instead of
// dividing by zero.
float slot_width(const Plot& p, std::size_t n) { return n == 0 ? p.width() : p.width() / float(n); }

// A slot of 20 gives a bar of 11.2, a slot of 56 is held at 26 and a slot of 3 is raised to 2. In
// slots narrower than 2 points neighbouring bars overlap.
float bar_width(float slot) { return std::clamp(0.56f * slot, 2.0f, 26.0f); }

float profit_y(const Plot& p, const Axis& a, double value) {
  // On the axis from -110 over 340, zero lies at 156 - 110 / 340 * 134, about 112.6, and a profit
  // of 200 at about 33.8.
  return p.bottom - float((value - a.low) / a.span) * p.height();
}

tk::Rect bar_rect(const Plot& p, const Axis& a, std::size_t j, std::size_t n, double profit) {
  const float s = slot_width(p, n);
  const float w = bar_width(s);
  // The half puts the bar in the middle of its slot. slot_point and the hover line of
  // price_profit_chart use the same centre, so the three have to change together.
  const float cx = p.left + (float(j) + 0.5f) * s;
  const float y0 = profit_y(p, a, 0.0);
  const float yv = profit_y(p, a, profit);
  // Taking the smaller and larger y keeps the corners in order for gains and losses alike: a gain
  // stands on the zero line and a loss hangs from it.
  return tk::Rect::from_xyxy(cx - w * 0.5f, std::min(yv, y0), cx + w * 0.5f, std::max(yv, y0 + 0.5f));
}

ImVec2 slot_point(const Plot& p, std::size_t k, std::size_t n, double price, const Axis& a) {
  const float s = slot_width(p, n);
  // The axis maps onto the plot's height less 6 points at each end. On the price axis from 9.5
  // over 3, a price of 11 is halfway and lands at 28 + 0.5 * 122 = 89.
  return {p.left + (float(k) + 0.5f) * s,
          p.top + PRICE_INSET + (1.0f - float((price - a.low) / a.span)) * (p.height() - 2.0f * PRICE_INSET)};
}

std::optional<std::size_t> bar_hover_index(const Plot& p, ImVec2 pointer, std::size_t n) {
  if (n == 0) return std::nullopt;
  if (!(pointer.y >= p.top - HOVER_ABOVE_BELOW && pointer.y <= p.bottom + HOVER_ABOVE_BELOW &&
        pointer.x >= p.left && pointer.x <= p.right))
    return std::nullopt;
  const double slot = double(slot_width(p, n));
  // Floor fits here because a day owns its whole slot, where the line chart looks for the nearest
  // point.
  const double k = std::floor(std::max(0.0, double(pointer.x - p.left) / slot));
  // A pointer exactly on the right edge divides to n, one past the end: with 7 days, 392 / 56 = 7
  // becomes day 6. The value is made an integer by saturation before the limit is applied.
  return std::min<std::size_t>(n - 1, std::size_t(engine::num::saturate<uint64_t>(k)));
}

std::string price_tooltip(std::string_view heading, double price, double profit) {
  return fmt::format("{}\nShare price: {}\nProfit: {}", heading, engine::fmt_share_price(price), money_of(profit));
}

// ---- painters ----

tk::MeshShape area_mesh(std::span<const ImVec2> points, float baseline_y, Color32 colour) {
  tk::MeshShape m;
  // A single point spans no segment; the empty mesh tells area to paint nothing.
  if (points.size() < 2) return m;
  // The colour is premultiplied, so its channels are scaled by the same share as its alpha: 56 of
  // 255 is about 0.22. Changing one without the other would make the fill too bright or too dark.
  const Color32 top = Color32::from_rgba_premultiplied(tk::channel(colour.r * 0.22), tk::channel(colour.g * 0.22),
                                                       tk::channel(colour.b * 0.22), 56);
  // Each segment has its own four vertices and two triangles, none shared: 5 points make 16
  // vertices and 24 indices.
  m.vertices.reserve((points.size() - 1) * 4);
  m.indices.reserve((points.size() - 1) * 6);
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    const ImVec2 a = points[i];
    const ImVec2 b = points[i + 1];
    const uint32_t ia = m.add_vertex(a, top);
    const uint32_t ib = m.add_vertex(b, top);
    // The two baseline vertices are transparent, so interpolation across the triangles makes the
    // fade.
    const uint32_t ibb = m.add_vertex({b.x, baseline_y}, tk::TRANSPARENT);
    const uint32_t iab = m.add_vertex({a.x, baseline_y}, tk::TRANSPARENT);
    m.add_triangle(ia, ib, ibb);
    m.add_triangle(ia, ibb, iab);
  }
  return m;
}

namespace {

// 0..1, breathing at the pulse's rate.
float chart_pulse(double t) { return float(0.5 + 0.5 * std::sin(2.0 * std::numbers::pi * CHART_PULSE_HZ * t)); }

// The grid lines of an axis.
void chart_grid(const tk::Painter& painter, const Plot& p) {
  for (const float f : GRID_FRACTIONS) {
    const float y = grid_y(p, f);
    // The exact comparison with zero works because the first grid fraction is the literal 0.0f;
    // that line gets the stronger ink.
    painter.line_segment({p.left, y}, {p.right, y}, {1.0f, f == 0.0f ? CHART_BASE_GRID_INK : CHART_GRID_INK});
  }
}

// The grid's money labels, painted over the lines and bars on a dark plate
// so that no value runs across them.
void chart_grid_labels(const tk::Painter& painter, const Plot& p, double low, double span) {
  const tk::FontId font{CHART_GRID_LABEL_SIZE, tk::FontFamily::proportional()};
  // A sample text gives the label height first, because that height decides which labels are laid
  // out at all.
  const float label_h = painter.layout_no_wrap("R0", font, CHART_LABEL_INK)->size().y;
  for (const float f : labelled_fractions(p.height(), label_h)) {
    const auto g = painter.layout_no_wrap(grid_label(low, span, f), font, CHART_LABEL_INK);
    const float y = grid_y(p, f);
    // The text stands just above its line, so the top label reaches into the room kept for the
    // legend.
    const tk::Rect text = tk::Rect::from_min_size({p.left + 2.0f, y - 2.0f - g->size().y}, g->size());
    painter.rect_filled(text.expand2(CHART_LABEL_PLATE_PAD), tk::CornerRadius::same(2.0f), CHART_LABEL_PLATE);
    painter.galley(text.min, g, CHART_LABEL_INK);
  }
}

// The hovered day's vertical line.
void chart_hover_line(const tk::Painter& painter, const Plot& p, float x) {
  painter.line_segment({x, p.top}, {x, p.bottom}, {1.0f, CHART_HOVER_INK});
}

// The chart's rectangle, its clipped painter and its response.
struct ChartFrame {
  tk::Response response;
  tk::Painter painter;
  Plot plot;
};

// The day under the pointer while the chart is hovered, by the chart's own
// rule of which day a position picks.
std::optional<std::size_t> hovered_day(tk::Ui& ui, const ChartFrame& f,
                                       std::optional<std::size_t> (*pick)(const Plot&, ImVec2, std::size_t),
                                       std::size_t n) {
  // The picking rules accept positions up to 40 points above or below the plot, but this test
  // comes first, so they count only while the chart's own response is hovered.
  if (!f.response.hovered) return std::nullopt;
  const std::optional<ImVec2> pointer = tk::pointer_pos(*ui.ctx);
  return pointer ? pick(f.plot, *pointer, n) : std::nullopt;
}

// One day's value of a series; a missing day reads 0.
double chart_value(std::span<const double> values, std::size_t i) { return i < values.size() ? values[i] : 0.0; }

// Tells tests which day the pointer picked (the value) and whether the
// last point pulses (selected); attaches the read-out to the chart.
// An empty tooltip: no day is read out.
void chart_report(tk::Ui& ui, const ChartFrame& f, std::string_view name, std::size_t day, bool pulse,
                  const std::string& tooltip) {
  // Callers pass day 0 when nothing is hovered, so the empty tooltip, not the number, is what
  // tells "no day" from a hovered first day.
  const std::string value = tooltip.empty() ? std::string() : fmt::format("{}", day);
  tk::probe::widget(ui, tk::probe::Kind::Other, name, f.response, {.selected = pulse, .value = value});
  if (!tooltip.empty()) {
    tk::Response r = f.response;
    r.on_hover_text(tooltip);
  }
}

void chart_collecting(const tk::Painter& painter, const tk::Rect& rect) {
  painter.text(rect.center(), tk::Align2::center_center(), COLLECTING,
               {CHART_COLLECTING_SIZE, tk::FontFamily::proportional()}, theme::TEXT_MUTED);
}

// The chart's frame with its legend and grid, ready for the series of `days`
// days; none when the frame is off screen, or when fewer than two days are
// known (the frame then says so and reports no day).
std::optional<ChartFrame> chart_begin(tk::Ui& ui, float height, std::span<const LegendItem> items,
                                      std::string_view name, std::size_t days) {
  // The space is taken before the visibility test, so the layout below stays put when the chart is
  // scrolled out of view.
  const auto [rect, response] = ui.allocate_exact_size({ui.available_width(), height}, tk::Sense::hover());
  if (!ui.is_rect_visible(rect)) return std::nullopt;
  ChartFrame f{response, ui.painter.with_clip_rect(rect.expand(CHART_CLIP_GROW)), plot_area(rect)};
  legend(f.painter, rect.min.y, rect.max.x, items);
  if (days < 2) {
    chart_collecting(f.painter, f.response.rect);
    chart_report(ui, f, name, 0, false, {});
    return std::nullopt;
  }
  // The grid goes down before the series; its labels are painted by each chart after the series,
  // so this order must stay split.
  chart_grid(f.painter, f.plot);
  return f;
}

}  // namespace

void area(const tk::Painter& painter, std::span<const ImVec2> points, float baseline_y, Color32 colour) {
  tk::MeshShape m = area_mesh(points, baseline_y, colour);
  if (!m.is_empty()) painter.add(std::move(m));
}

void legend(const tk::Painter& painter, float top, float right, std::span<const LegendItem> items) {
  float x = right - 6.0f;
  const float y = top + 9.0f;
  // Placement runs from the right edge leftwards, so the items are walked backwards to read in
  // their given order.
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    const tk::Rect caption =
        hud::paint_caps(painter, x, y, tk::Align2::right_center(), it->name, CHART_LEGEND_SIZE, theme::semibold(),
                        theme::TEXT_MUTED);
    const ImVec2 dot{caption.min.x - 8.0f, y};
    painter.circle_filled(dot, 3.5f, it->colour);
    painter.circle_filled(dot, 7.0f, hud::additive(it->colour, 0.12f));
    // The dot's halo ends 15 points left of the caption, 8 to its centre and 7 for its radius,
    // which leaves 9 before the next caption.
    x = caption.min.x - 24.0f;
  }
}

void glow_line(const tk::Painter& painter, std::vector<ImVec2> points, Color32 colour, bool dashed_last) {
  if (points.size() < 2) return;
  // The passes go from widest and faintest to the narrow core on top, and they run along the whole
  // line, a dashed last segment included.
  painter.add(tk::line(points, {9.0f, hud::additive(colour, 0.06f)}));
  painter.add(tk::line(points, {5.0f, hud::additive(colour, 0.1f)}));
  // With two points, taking the last one away would leave a single point and no solid part.
  const bool dashed = dashed_last && points.size() >= 3;
  if (!dashed) {
    painter.add(tk::line(std::move(points), {2.0f, hud::lighten(colour, 0.1f)}));
    return;
  }
  // The last segment is saved before the point is dropped. Of five points the solid line joins the
  // first four and the dashes join the fourth to the fifth.
  const std::array<ImVec2, 2> last = {points[points.size() - 2], points.back()};
  points.pop_back();
  painter.add(tk::line(std::move(points), {2.0f, hud::lighten(colour, 0.1f)}));
  painter.dashed_line(last, {2.0f, hud::tint(colour, 0.8f)}, CHART_LAST_DAY_DASH);
}

void two_line_chart(tk::Ui& ui, float height, std::span<const uint32_t> days, std::span<const Line> lines,
                    bool dashed_today) {
  constexpr std::string_view name = TWO_LINE_CHART;
  const std::vector<LegendItem> items = legend_items(lines);
  const std::optional<ChartFrame> f = chart_begin(ui, height, items, name, days.size());
  if (!f) return;
  const std::size_t n = days.size();
  const Plot& p = f->plot;
  // One scale serves all lines, so their heights can be compared with each other.
  const double top = line_axis_top(lines);
  std::vector<ImVec2> first_points;
  for (std::size_t l = 0; l < lines.size(); ++l) {
    std::vector<ImVec2> pts;
    pts.reserve(n);
    for (std::size_t i = 0; i < n; ++i) pts.push_back(line_point(p, i, n, chart_value(lines[l].values, i), top));
    // Only the first line is filled. Its points are copied because glow_line takes over the vector
    // and the pulse needs the last point later.
    if (l == 0) {
      area(f->painter, pts, p.bottom, lines[l].colour);
      first_points = pts;
    }
    glow_line(f->painter, std::move(pts), lines[l].colour, dashed_today);
  }
  chart_grid_labels(f->painter, p, 0.0, top);
  const std::optional<std::size_t> day = hovered_day(ui, *f, line_hover_index, n);
  const bool hovered = day.has_value();
  const std::size_t i = day.value_or(0);
  std::string tooltip;
  if (hovered) {
    chart_hover_line(f->painter, p, line_x(p, i, n));
    for (const Line& l : lines) {
      const ImVec2 at = line_point(p, i, n, chart_value(l.values, i), top);
      f->painter.circle_filled(at, 9.0f, hud::additive(l.colour, 0.2f));
      f->painter.circle_filled(at, 3.5f, l.colour);
    }
    // The day is widened to 64 bits before it is turned into minutes; in 32 bits the product would
    // wrap after 2,982,616 days.
    tooltip = line_tooltip(engine::time::date_string(uint64_t{days[i]} * 1440), lines, i);
  }
  // The last point breathes, but not while a day is read out.
  const bool pulse = !hovered && dashed_today && !first_points.empty();
  if (pulse) {
    // The radius moves between 6 and 10. lines[0] exists here, because first_points is filled only
    // from the first line.
    const float radius = 6.0f + 4.0f * chart_pulse(tk::input_time(*ui.ctx));
    f->painter.circle_filled(first_points.back(), radius, hud::additive(lines[0].colour, 0.18f));
  }
  chart_report(ui, *f, name, i, pulse, tooltip);
}

void price_profit_chart(tk::Ui& ui, float height, std::span<const uint32_t> days, std::span<const double> profits,
                        std::span<const double> prices) {
  constexpr std::string_view name = PRICE_PROFIT_CHART;
  const std::array<LegendItem, 2> items = {
      {{"Share price", CHART_SHARE_PRICE}, {"Daily profit", theme::POSITIVE_GREEN}}};
  const std::optional<ChartFrame> f = chart_begin(ui, height, items, name, days.size());
  if (!f) return;
  const std::size_t n = days.size();
  const Plot& p = f->plot;
  // Profit and price have separate axes. The grid labels belong to the profit axis, and the price
  // is read from the tooltip.
  const Axis profit = profit_axis(profits);
  for (std::size_t j = 0; j < profits.size() && j < n; ++j) {
    const Color32 c = profits[j] >= 0.0 ? theme::POSITIVE_GREEN : theme::NEGATIVE_RED;
    const tk::Rect bar = bar_rect(p, profit, j, n, profits[j]);
    f->painter.add(tk::RectShape{bar, tk::CornerRadius::same(2.8f), hud::additive(c, 0.1f), {}, 8.0f});
    f->painter.rect_filled(bar, tk::CornerRadius::same(1.5f), hud::tint(c, 0.55f));
    // The bright strip follows the rectangle's upper edge, which for a loss is the zero line and
    // not the end of the bar.
    f->painter.rect_filled(tk::Rect::from_xyxy(bar.min.x, bar.min.y, bar.max.x, bar.min.y + 2.0f),
                           tk::CornerRadius::same(1.0f), hud::lighten(c, 0.25f));
  }
  const Axis price = price_axis(prices);
  std::vector<ImVec2> pts;
  pts.reserve(n);
  // Missing prices shorten the line instead of reading 0 as in the two-line chart, since a false
  // zero would stretch it to the bottom.
  for (std::size_t k = 0; k < prices.size() && k < n; ++k) pts.push_back(slot_point(p, k, n, prices[k], price));
  area(f->painter, pts, p.bottom, CHART_SHARE_PRICE);
  if (!pts.empty()) {
    // The last point is kept before the vector is moved away. With a single price glow_line draws
    // nothing and the dot stands alone.
    const ImVec2 last = pts.back();
    glow_line(f->painter, std::move(pts), CHART_SHARE_PRICE, false);
    // The strength swings between 0.2 and 0.35 while the radius stays fixed.
    const float q = std::clamp(0.2f + 0.15f * chart_pulse(tk::input_time(*ui.ctx)), 0.0f, 1.0f);
    f->painter.circle_filled(last, 8.0f, hud::additive(CHART_SHARE_PRICE, q));
    f->painter.circle_filled(last, 3.2f, tk::WHITE);
  }
  chart_grid_labels(f->painter, p, profit.low, profit.span);
  const std::optional<std::size_t> day = hovered_day(ui, *f, bar_hover_index, n);
  const bool hovered = day.has_value();
  const std::size_t i = day.value_or(0);
  std::string tooltip;
  if (hovered) {
    chart_hover_line(f->painter, p, p.left + (float(i) + 0.5f) * slot_width(p, n));
    // A day without a price gets no dot, though its tooltip still reads 0 through chart_value.
    if (i < prices.size()) f->painter.circle_filled(slot_point(p, i, n, prices[i], price), 4.0f, CHART_SHARE_PRICE);
    tooltip = price_tooltip(engine::time::date_string(uint64_t{days[i]} * 1440), chart_value(prices, i),
                            chart_value(profits, i));
  }
  // The price's last point pulses whether or not a day is hovered, so the flag depends on the
  // prices alone.
  chart_report(ui, *f, name, i, !prices.empty(), tooltip);
}

}  // namespace ui::hq_charts

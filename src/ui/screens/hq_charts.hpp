// The headquarters' financial charts: revenue against operating expenses as
// two glowing lines, and the share price as a line over the daily profit's
// bars. The pure pieces (axes, point mappings, hover, texts) come first; the
// painters after them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/tk/color.hpp"
#include "ui/tk/geom.hpp"
#include "ui/tk/painter.hpp"

namespace ui::tk {
struct Ui;
}

namespace ui::hq_charts {

using tk::Color32;

// One line of the two-line chart: one value per day of the chart.
struct Line {
  std::string_view name;
  Color32 colour;
  std::span<const double> values;
};

struct LegendItem {
  std::string_view name;
  Color32 colour;
  bool operator==(const LegendItem&) const = default;
};

// The plot inside a chart's rectangle: 4 points in at the sides and the
// bottom, 22 at the top for the legend.
struct Plot {
  float left = 0.0f;
  float top = 0.0f;
  float right = 0.0f;
  float bottom = 0.0f;
  float width() const { return right - left; }
  float height() const { return bottom - top; }
};
Plot plot_area(const tk::Rect& chart);

// The grid's fractions of the axis, bottom first (single precision, as
// painted and labelled).
inline constexpr std::array<float, 4> GRID_FRACTIONS = {0.0f, 1.0f / 3.0f, 2.0f / 3.0f, 1.0f};
// The label of the grid line at fraction f of an axis from `low` over `span`:
// the money text of the value truncated to a whole amount.
std::string grid_label(double low, double span, float f);
// The grid line's y.
float grid_y(const Plot& p, float f);
// The grid fractions whose lines carry their label on a plot this high: all
// four while a label and a gap fit between two lines, else only the axis's
// ends (the base and the top), so that the labels never crowd one another.
std::vector<float> labelled_fractions(float plot_height, float label_height);

// ---- the two-line chart ----

// The scale's top: 1.12 x the largest value of any line, at least 1.12;
// not-a-number values ignored.
double line_axis_top(std::span<const Line> lines);
// Zero-based line point: day i of n at the value over the scale's top.
ImVec2 line_point(const Plot& p, std::size_t i, std::size_t n, double value, double top);
// The day under the pointer: the plot grown by 4 at the sides and 40 above
// and below; the side margins pick the first or last day.
std::optional<std::size_t> line_hover_index(const Plot& p, ImVec2 pointer, std::size_t n);
// The hovered day's x.
float line_x(const Plot& p, std::size_t i, std::size_t n);
std::vector<LegendItem> legend_items(std::span<const Line> lines);
// The hover read-out: the heading, then "{name}: {money}" per line.
std::string line_tooltip(std::string_view heading, std::span<const Line> lines, std::size_t i);

// ---- the price and profit chart ----

struct Axis {
  double low = 0.0;
  double span = 1.0;
  bool operator==(const Axis&) const = default;
};
// hi = 1.15 x max(1, profits), lo = 1.1 x min(0, profits); NaN ignored.
Axis profit_axis(std::span<const double> profits);
// The prices' range padded by a quarter of max(0.01, range, 2 % of the top).
Axis price_axis(std::span<const double> prices);
// One day's slot and the bar's width in it.
float slot_width(const Plot& p, std::size_t n);
float bar_width(float slot);
// The y of a value on the profit axis.
float profit_y(const Plot& p, const Axis& a, double value);
// A profit's bar from the zero line; a zero profit still 0.5 high.
tk::Rect bar_rect(const Plot& p, const Axis& a, std::size_t j, std::size_t n, double profit);
// Bar-slot point: the day's slot centre at the price, 6 points in from the
// plot's top and bottom.
ImVec2 slot_point(const Plot& p, std::size_t k, std::size_t n, double price, const Axis& a);
// The day under the pointer: within the plot's width and 40 above or below
// it; nothing in the side margins.
std::optional<std::size_t> bar_hover_index(const Plot& p, ImVec2 pointer, std::size_t n);
std::string price_tooltip(std::string_view heading, double price, double profit);

inline constexpr std::string_view COLLECTING = "Collecting flight data...";

// The names the charts report themselves under to tests, with the hovered
// day's index as their value and selected while their last point pulses.
inline constexpr std::string_view TWO_LINE_CHART = "Revenue vs expenses chart";
inline constexpr std::string_view PRICE_PROFIT_CHART = "Share price and daily profit chart";

// ---- painters ----

// Gradient fill under a polyline down to the baseline.
tk::MeshShape area_mesh(std::span<const ImVec2> points, float baseline_y, Color32 colour);
void area(const tk::Painter& painter, std::span<const ImVec2> points, float baseline_y, Color32 colour);
// The legend from the top-right corner leftwards, items reading in order.
void legend(const tk::Painter& painter, float top, float right, std::span<const LegendItem> items);
// A polyline with two additive glow passes under it; with `dashed_last` and
// at least 3 points its last segment is dashed.
void glow_line(const tk::Painter& painter, std::vector<ImVec2> points, Color32 colour, bool dashed_last);

void two_line_chart(tk::Ui& ui, float height, std::span<const uint32_t> days, std::span<const Line> lines,
                    bool dashed_today);
void price_profit_chart(tk::Ui& ui, float height, std::span<const uint32_t> days, std::span<const double> profits,
                        std::span<const double> prices);

}  // namespace ui::hq_charts

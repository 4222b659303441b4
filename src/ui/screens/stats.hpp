// The Airline Statistics screen: six lifetime figures, glowing charts of the
// recent day reports, the service record (punctuality and passengers by
// class), and the route and aircraft leaderboards. It only reads the game.
//
// Files: stats.cpp (the screen, its tiles, the history and service panels,
// the chart) and stats_board.cpp (the leaderboard rows and table).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/records.hpp"
#include "ui/kit/icons.hpp"
#include "ui/screens/stats_ui.hpp"
#include "ui/shell/ui_state_fwd.hpp"
#include "ui/tk/color.hpp"
#include "ui/tk/geom.hpp"

namespace ui::stats {

// ---- the frame's measures ---------------------------------------------------

// Below this measured height the screen is compact: short panels, one row
// of charts and the class split as one bar.
inline constexpr float COMPACT_BELOW = 640.0f;
bool is_compact(float height);
// The height the screen measures below its header: what the area offers,
// but never past the window's bottom less a margin.
float measured_height(float available, float window_bottom, float cursor_top);
// The history and service panels' height: 176 when compact, else 0.38 of
// the measured height held to 222..300.
float panel_height(float height);
// Key-figure tiles in a row: 6 only above 1,800 points, else 3.
std::size_t tiles_per_row(float width);

// The chart grid of the history panel for its inner width.
struct Grid {
  std::size_t columns = 1;
  std::size_t rows = 1;
  friend bool operator==(const Grid&, const Grid&) = default;
};
Grid chart_grid(float inner_width, bool compact);
// One chart's height in a panel `panel` high: never below 60.
float chart_height(float panel, std::size_t rows);

// ---- texts -----------------------------------------------------------------

// Formats a chart's or a tile's value.
using Formatter = std::string (*)(double);
// Whole number with separators, cut toward zero (NaN 0).
std::string whole_text(double v);
// Short money, cut toward zero (NaN 0).
std::string money_text(double v);
std::string best_day_text(double v);  // "—" until a day made a profit
// A percentage rounded to a whole number.
std::string percent_text(double v);
// One decimal.
std::string tenths_text(double v);

// "JNB - CPT" of two airport rows.
std::string route_name(uint64_t origin, uint64_t dest);

// ---- the six lifetime figures -----------------------------------------------

struct Kpi {
  std::string_view label;
  double value = 0.0;
  Icon icon = Icon::Stats;
  tk::Color32 colour;
  Formatter formatter = nullptr;
};
std::array<Kpi, 6> kpis(const engine::state::Stats& stats);

// ---- performance history ----------------------------------------------------

// The day reports of the range (0: the last 14, 1: the last 30, any other
// value: all), oldest first.
inline constexpr std::array<std::size_t, 2> RANGE_DAYS = {14, 30};
std::vector<const engine::state::DayReport*> range_reports(const std::deque<engine::state::DayReport>& reports,
                                                           uint8_t range);

// One metric over the range: one value per day report.
struct Series {
  std::string_view label;
  std::vector<double> values;
  tk::Color32 colour;
  Formatter formatter = nullptr;
};
// Passengers, flights, load factor, reputation, share price, cargo, in that
// order.
std::vector<Series> history_series(std::span<const engine::state::DayReport* const> reports);

// A chart's value range: non-numbers ignored, a flat range widened by 1 each
// way, then both ends moved out by 12 %. None with fewer than 2 values.
struct ChartRange {
  double lo = 0.0;
  double hi = 1.0;
  friend bool operator==(const ChartRange&, const ChartRange&) = default;
};
std::optional<ChartRange> chart_range(std::span<const double> values);
// The points of the line in the plot: the first value on the left edge, the
// last on the right. A value that is no number sits on the bottom edge.
std::vector<ImVec2> glow_points(std::span<const double> values, const ChartRange& range, const tk::Rect& plot);
// The value the pointer at x reads in a chart of n values over [left, right].
std::size_t hover_index(std::size_t n, float x, float left, float right);
// Centre of the hover value box for a point: kept 40 points inside the
// chart's edges (centred in a chart under 80 wide) and above the point.
ImVec2 value_box_centre(const tk::Rect& chart, const tk::Rect& plot, ImVec2 point);

// ---- service record ----------------------------------------------------------

// The three gauges. On time leaves cancellations out, Late and Cancel count
// them, so the three need not add up.
struct Punctuality {
  float on_time = 0.0f;
  float late = 0.0f;
  float cancel = 0.0f;
  friend bool operator==(const Punctuality&, const Punctuality&) = default;
};
Punctuality punctuality(const engine::state::Stats& stats);

struct ClassShare {
  std::string_view name;
  uint64_t count = 0;
  float fraction = 0.0f;  // of all passengers; 0 with none
  tk::Color32 colour;
  friend bool operator==(const ClassShare&, const ClassShare&) = default;
};
std::array<ClassShare, 3> class_split(const engine::state::Stats& stats);
// "Economy: 1,234" and so on, one class a line.
std::string class_hover_lines(const engine::state::Stats& stats);
// "Eco 1,234 · Bus 56 · First 7".
std::string class_line(const engine::state::Stats& stats);

// ---- leaderboards (stats_board.cpp) --------------------------------------------

// One leaderboard line.
struct Row {
  std::string title;
  std::string sub;
  std::string profit_text;
  std::string revenue_text;
  std::string volume_text;
  uint64_t id = 0;
  int64_t profit = 0;
  std::array<double, 3> values{};  // profit, revenue, volume: the sort keys
};
Row route_board_row(const engine::state::Route& route);
Row aircraft_board_row(const engine::state::Aircraft& aircraft);
std::vector<Row> route_rows(const engine::state::GameState& game);
std::vector<Row> aircraft_rows(const engine::state::GameState& game);

inline constexpr uint8_t TAB_ROUTES = 0;
inline constexpr uint8_t TAB_AIRCRAFT = 1;
// "Profit", "Revenue", then "Hours" for aircraft or "Pax" for routes.
std::array<std::string_view, 3> board_headings(uint8_t tab);
// The sort key as an index into a row's values (an unknown key sorts by profit).
std::size_t sort_index(uint8_t key);
// Row indices, largest value first; equal values keep their order and a
// value that is no number never counts as larger (it goes last).
std::vector<std::size_t> board_order(std::span<const Row> rows, uint8_t key);
// What a full bar stands for: the largest magnitude, never below 1.
double bar_scale(std::span<const Row> rows, uint8_t key);
// Gold, silver, bronze, then muted; position 0 is rank 1.
tk::Color32 rank_colour(std::size_t position);
// Width of each of the three value columns.
float value_column_width(float available);
// The table's height: to the screen's bottom less a margin, never below 60.
float board_area_height(float screen_bottom, float cursor_top);

// ---- drawing --------------------------------------------------------------------

// One frame of the screen.
void show(tk::Ui& ui, engine::state::GameState& game, UiState& state);
// A titled line chart across the available width, `height` high.
void glow_chart(tk::Ui& ui, std::string_view id, std::string_view title, std::span<const double> values,
                tk::Color32 colour, Formatter formatter, float height);
// The ranked table of the rows.
void board(tk::Ui& ui, std::span<const Row> rows, const std::array<std::string_view, 3>& headings, StatsUi& selection);

}  // namespace ui::stats

// The statistics leaderboards: one row per route or aircraft with its rank
// badge, name and summary line, a bar against the leader and three figures.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <string>
#include <vector>

#include "data/aircraft.hpp"
#include "engine/format.hpp"
#include "engine/num.hpp"
#include "engine/queries.hpp"
#include "engine/state.hpp"
#include "ui/kit/hud.hpp"
#include "ui/kit/hud_caption.hpp"
#include "ui/kit/kit_gauges.hpp"
#include "ui/kit/kit_header.hpp"
#include "ui/kit/kit_text.hpp"
#include "ui/kit/theme.hpp"
#include "ui/screens/stats.hpp"
#include "ui/tk/scroll.hpp"
#include "ui/tk/ui.hpp"

namespace ui::stats {

namespace {

using engine::state::Aircraft;
using engine::state::GameState;
using engine::state::Route;

// The value columns: what the fixed cells take before them, and their bounds.
constexpr float FIXED_CELLS = 480.0f;
// With 480 taken by the fixed cells, the three figures share what remains: 780 available gives 100
// each, 690 or less gives this floor, 870 or more the ceiling below.
constexpr float VALUE_COLUMN_MIN = 70.0f;
constexpr float VALUE_COLUMN_MAX = 130.0f;
constexpr float BOARD_BOTTOM_MARGIN = 30.0f;
constexpr float BOARD_MIN_HEIGHT = 60.0f;

// One row's cells.
constexpr float RANK_CELL = 28.0f;
constexpr float RANK_RADIUS = 13.0f;
constexpr float RANK_OUTLINE = 1.3f;
constexpr float RANK_TEXT_SIZE = theme::TYPE_NOTE;
constexpr float PODIUM_FILL = 0.3f;  // ranks 1 to 3
constexpr float FIELD_FILL = 0.1f;   // the rest
const ImVec2 NAME_CELL{250.0f, 34.0f};
// Where the row is too narrow for every cell (the side panel once the
// table's scroll bar shows), the name cell gives way down to this, so that
// no figure is cut off at the right; its texts are cut to fit instead.
constexpr float NAME_MIN_WIDTH = 150.0f;
constexpr float TITLE_SIZE = theme::TYPE_BODY;
constexpr float SUB_SIZE = 11.5f;
// Used twice in board_line: reserved when the name cell is sized, and then the floor of the bar's
// own width.
constexpr float BAR_MIN_WIDTH = 40.0f;
constexpr float BAR_ROOM = 24.0f;  // left after the bar for the spacing of the value cells
constexpr float BAR_HEIGHT = 8.0f;
constexpr float VALUE_CELL_HEIGHT = 34.0f;
constexpr float VALUE_SIZE = theme::TYPE_BODY_SMALL;
constexpr float HEADING_SIZE = theme::TYPE_TAG;
const tk::Color32 HEADING_COLOUR = theme::TEXT_MUTED_80;

constexpr float EMPTY_SPACE = 30.0f;
constexpr float EMPTY_SIZE = theme::TYPE_LABEL;
constexpr std::string_view NOTHING_FLOWN = "Nothing flown yet";

constexpr std::string_view NO_ON_TIME = "–";
constexpr std::string_view NO_LOAD = "no load data";

// Both heading sets follow the order of Row::values and of the sort keys: profit, revenue, volume.
// Reordering one means reordering the others.
constexpr std::array<std::string_view, 3> ROUTE_HEADINGS = {"Profit", "Revenue", "Pax"};
constexpr std::array<std::string_view, 3> AIRCRAFT_HEADINGS = {"Profit", "Revenue", "Hours"};

// A value that is no number sorts below every number.
double sort_value(double v) { return std::isnan(v) ? -std::numeric_limits<double>::infinity() : v; }

}  // namespace

// ---- rows -------------------------------------------------------------------------

Row route_board_row(const Route& route) {
  const engine::state::RouteStats& s = route.stats;
  const uint64_t pax = engine::queries::passengers(s.pax);
  // Profit is revenue less costs, through the saturating helper because signed overflow in a plain
  // subtraction would be undefined behaviour.
  const int64_t profit = engine::num::sub_sat_i64(s.revenue, s.costs);
  const double load = s.seats_flown > 0 ? double(pax) / double(s.seats_flown) * 100.0 : 0.0;
  // Only flights counted as on time or delayed enter the share, so 3 on time and 1 delayed read as
  // 75 percent whatever the flight count says. With neither, the dash stands in and nothing is
  // divided by zero.
  const uint64_t decided = uint64_t{s.on_time} + s.delayed;
  const std::string on_time =
      decided > 0 ? engine::fmt_percent(double(s.on_time) / double(decided) * 100.0) : std::string(NO_ON_TIME);
  Row r;
  r.title = route_name(route.origin, route.dest);
  r.sub = fmt::format("{} · {} fl · {} load · {} on time", engine::fmt_km_truncated(route.distance_km), s.flights,
                      engine::fmt_percent(load), on_time);
  r.profit_text = engine::fmt_money(profit);
  r.revenue_text = engine::fmt_money(s.revenue);
  r.volume_text = engine::fmt_int(engine::num::saturate<int64_t>(double(pax)));
  r.id = route.id;
  r.profit = profit;
  // These doubles serve only the order and the bar; the texts above are formatted from the figures
  // themselves. The positions are what the sort key indexes.
  r.values = {double(profit), double(s.revenue), double(pax)};
  return r;
}

Row aircraft_board_row(const Aircraft& aircraft) {
  const data::aircraft::AircraftType& type = GameState::ac_type(aircraft);
  // An aircraft without flown seats says so in words, where a route in the same state shows a load
  // of 0.
  const std::string load =
      aircraft.seats_flown > 0
          ? fmt::format("{} load", engine::fmt_percent(double(aircraft.pax_carried) / double(aircraft.seats_flown) * 100.0))
          : std::string(NO_LOAD);
  Row r;
  r.title = aircraft.registration;
  r.sub = fmt::format("{} · {} · {}", type.name, engine::fmt_hours(aircraft.flight_hours), load);
  r.profit_text = engine::fmt_money(aircraft.total_profit);
  r.revenue_text = engine::fmt_money(aircraft.total_revenue);
  r.volume_text = engine::fmt_hours(aircraft.flight_hours);
  r.id = aircraft.id;
  r.profit = aircraft.total_profit;
  r.values = {double(aircraft.total_profit), double(aircraft.total_revenue), aircraft.flight_hours};
  return r;
}

// Rows come out in the game's own order. Ranking happens later in board_order, which leaves them
// where they are.
std::vector<Row> route_rows(const GameState& game) {
  std::vector<Row> out;
  out.reserve(game.routes.size());
  for (const Route& r : game.routes) out.push_back(route_board_row(r));
  return out;
}

std::vector<Row> aircraft_rows(const GameState& game) {
  std::vector<Row> out;
  out.reserve(game.aircraft.size());
  for (const Aircraft& a : game.aircraft) out.push_back(aircraft_board_row(a));
  return out;
}

// ---- order and scale ---------------------------------------------------------------

std::array<std::string_view, 3> board_headings(uint8_t tab) {
  // Any tab value other than the aircraft one gets the route headings.
  return tab == TAB_AIRCRAFT ? AIRCRAFT_HEADINGS : ROUTE_HEADINGS;
}

// A key outside 0 to 2 falls back to profit, which keeps every lookup in Row::values within
// bounds. The order, the scale and the drawn bar all pass through here, so they agree on the
// column.
std::size_t sort_index(uint8_t key) { return key < 3 ? key : 0; }

// Returns indexes into rows, largest value first, so the caller must keep using the same span.
// Values 5, 9, 5 give 1, 0, 2: the stable sort leaves ties in their incoming order.
std::vector<std::size_t> board_order(std::span<const Row> rows, uint8_t key) {
  const std::size_t k = sort_index(key);
  std::vector<std::size_t> order(rows.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    // Comparing raw NaN values would break the strict weak ordering that std::stable_sort
    // requires, hence the mapping through sort_value.
    return sort_value(rows[a].values[k]) > sort_value(rows[b].values[k]);
  });
  return order;
}

double bar_scale(std::span<const Row> rows, uint8_t key) {
  const std::size_t k = sort_index(key);
  // Starting from 1 keeps the division in board_line valid for a board of zeros. It also means
  // that a leader below 1, say 0.5 hours, gets half a bar and not a full one.
  double m = 1.0;
  for (const Row& r : rows) {
    // Size counts without its sign: profits of 200 and -400 give a scale of 400, so the loss fills
    // its bar and the gain fills half.
    const double v = std::abs(r.values[k]);
    if (!std::isnan(v)) m = std::max(m, v);
  }
  return m;
}

tk::Color32 rank_colour(std::size_t position) {
  // The position is the zero-based place in the sorted order, not the row's index in the span.
  switch (position) {
    case 0: return theme::GOLD;
    case 1: return theme::SILVER;
    case 2: return theme::BRONZE;
    default: return theme::TEXT_MUTED;
  }
}

float value_column_width(float available) {
  return std::clamp((available - FIXED_CELLS) / 3.0f, VALUE_COLUMN_MIN, VALUE_COLUMN_MAX);
}

float board_area_height(float screen_bottom, float cursor_top) {
  // From a cursor at 700 on a screen ending at 800 this gives 70; from 750 only 20 would be left,
  // so the minimum of 60 applies.
  return std::max(screen_bottom - cursor_top - BOARD_BOTTOM_MARGIN, BOARD_MIN_HEIGHT);
}

// ---- the table ------------------------------------------------------------------------

namespace {

void rank_badge(tk::Ui& ui, std::size_t position) {
  // Space is claimed before the visibility test, so a row scrolled out of view still takes up its
  // badge's width and the layout stays the same.
  const auto [rect, response] = ui.allocate_exact_size({RANK_CELL, RANK_CELL}, tk::Sense::hover());
  (void)response;
  if (!ui.is_rect_visible(rect)) return;
  const tk::Color32 c = rank_colour(position);
  const ImVec2 centre = rect.center();
  ui.painter.add(tk::convex_polygon(hud::hexagon(centre.x, centre.y, RANK_RADIUS),
                                    tk::scale(c, position < 3 ? PODIUM_FILL : FIELD_FILL), {RANK_OUTLINE, c}));
  ui.painter.text(centre, tk::Align2::center_center(), fmt::format("{}", position + 1),
                  tk::FontId{RANK_TEXT_SIZE, theme::bold()}, c);
}

void name_block(tk::Ui& ui, const Row& row, float width) {
  const ImVec2 size{width, NAME_CELL.y};
  ui.allocate_ui_with_layout(size, tk::Layout::top_down(tk::Align::Min), [&](tk::Ui& cell) {
    // The minimum size holds the cell at full width when its texts are short; otherwise the bar
    // and figures would start at a different place in each row.
    cell.set_min_size(size);
    cell.spacing.item_spacing.y = 0.0f;
    hud::fit_text(cell, row.title, tk::FontId{TITLE_SIZE, theme::bold()}, theme::TEXT_PRIMARY);
    hud::fit_text(cell, row.sub, tk::FontId{SUB_SIZE, tk::FontFamily::proportional()}, theme::TEXT_MUTED);
  });
}

void value_cell(tk::Ui& ui, float width, const std::string& value, tk::Color32 colour, std::string_view heading) {
  // Align::Max sets the figure and its heading against the right edge, so the figures line up down
  // the board.
  ui.allocate_ui_with_layout({width, VALUE_CELL_HEIGHT}, tk::Layout::top_down(tk::Align::Max), [&](tk::Ui& cell) {
    cell.set_min_size({width, VALUE_CELL_HEIGHT});
    cell.spacing.item_spacing.y = 0.0f;
    cell.label(hud::semibold_text(value, VALUE_SIZE, colour));
    cell.label(hud::caps(heading, HEADING_SIZE).with_color(HEADING_COLOUR));
  });
}

// Expects a key already passed through sort_index, and a scale from bar_scale over the same rows
// and key.
void board_line(tk::Ui& ui, const Row& row, std::size_t position, std::size_t key, double scale, float column,
                const std::array<std::string_view, 3>& headings) {
  // The row is identified by its route or aircraft id and not by its rank, so it keeps its
  // identity when the order changes.
  hud::board_row(ui, std::pair<std::string_view, uint64_t>("stats_row", row.id), false, [&](tk::Ui& cells) {
    cells.horizontal([&](tk::Ui& line) {
      rank_badge(line, position);
      // What the narrowest bar and the three figures take after the name.
      const float gap = line.spacing.item_spacing.x;
      // With a gap of 8 and columns of 70 this is 8 + 40 + 3 * 78 = 282. If 480 is left after the
      // badge, the name gets 480 - 8 - 282 = 190; at 600 it stops at 250, at 400 it holds at 150.
      const float after = gap + BAR_MIN_WIDTH + 3.0f * (gap + column);
      name_block(line, row, std::clamp(line.available_width() - gap - after, NAME_MIN_WIDTH, NAME_CELL.x));
      const double v = row.values[key];
      // Measured again now that the name is placed: 400 left with columns of 70 gives a bar of 400
      // - 210 - 24 = 166.
      const float bar = std::max(BAR_MIN_WIDTH, line.available_width() - 3.0f * column - BAR_ROOM);
      hud::progress_bar(line, float(std::abs(v) / scale), v < 0.0 ? theme::NEGATIVE_RED : theme::ACCENT_BLUE, bar,
                        BAR_HEIGHT);
      value_cell(line, column, row.profit_text, theme::profit_colour(double(row.profit)), headings[0]);
      value_cell(line, column, row.revenue_text, theme::TEXT_PRIMARY, headings[1]);
      value_cell(line, column, row.volume_text, theme::TEXT_PRIMARY, headings[2]);
    });
  });
}

}  // namespace

void board(tk::Ui& ui, std::span<const Row> rows, const std::array<std::string_view, 3>& headings,
           StatsUi& selection) {
  if (rows.empty()) {
    ui.add_space(EMPTY_SPACE);
    ui.with_layout(tk::Layout::top_down(tk::Align::Center), [&](tk::Ui& centre) {
      centre.label(hud::caps(NOTHING_FLOWN, EMPTY_SIZE).with_color(theme::TEXT_MUTED));
    });
    return;
  }
  // Taken once, outside the scroll area, so all rows share one column width. Space lost inside the
  // list comes out of the name cell and the bar instead.
  const float column = value_column_width(ui.available_width());
  const std::size_t key = sort_index(selection.board_sort);
  const std::vector<std::size_t> order = board_order(rows, selection.board_sort);
  // Scaled over all rows, not just those in view, so bars keep their length while scrolling.
  const double scale = bar_scale(rows, selection.board_sort);
  const tk::ScrollOptions opts{.vertical = true, .auto_shrink_width = false, .auto_shrink_height = false};
  tk::scroll_area(ui, ui.id.with("stats_board"), opts, [&](tk::Ui& list) {
    for (std::size_t pos = 0; pos < order.size(); ++pos) {
      // The place in the order becomes the rank, while order[pos] finds the row it belongs to.
      board_line(list, rows[order[pos]], pos, key, scale, column, headings);
    }
  });
}

}  // namespace ui::stats

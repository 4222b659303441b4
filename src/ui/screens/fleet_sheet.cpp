// The aircraft detail's read-only views: the stat sheet's four panels, the
// assigned schedules under them, and the History section's log and last
// flights. Everything here only reads the game.
#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <vector>

#include "data/airports.hpp"
#include "engine/format.hpp"
#include "engine/num.hpp"
#include "engine/queries.hpp"
#include "engine/schedule.hpp"
#include "engine/state.hpp"
#include "engine/text.hpp"
#include "ui/kit/hud_caption.hpp"
#include "ui/kit/kit_frames.hpp"
#include "ui/kit/kit_pair.hpp"
#include "ui/kit/kit_gauges.hpp"
#include "ui/kit/kit_header.hpp"
#include "ui/kit/kit_text.hpp"
#include "ui/kit/theme.hpp"
#include "ui/screens/fleet.hpp"
#include "ui/tk/ui.hpp"

namespace ui::fleet {

namespace {

using data::aircraft::AircraftType;
using engine::state::Aircraft;
using engine::state::GameState;

// Full-scale values of the Performance bars: the largest figure of the
// catalogue, so the biggest aircraft fills its bar.
constexpr double FULL_RANGE_KM = 16'100.0;
constexpr double FULL_CRUISE_KMH = 914.0;
constexpr double FULL_FUEL_BURN = 13.5;
constexpr double FULL_FUEL_TANK_L = 320'000.0;
constexpr double FULL_CARGO_KG = 137'700.0;
constexpr double FULL_SEATS = 853.0;

// Layout of the stat sheet.
constexpr float SHEET_COLUMN_GAP = 12.0f;
constexpr float SHEET_PANEL_GAP = 10.0f;
constexpr float COLUMN_MIN_HEIGHT = 10.0f;  // a column grows with its panels
constexpr float PERFORMANCE_ROW_GAP = 7.0f;
constexpr float CONDITION_GAP = 14.0f;
constexpr float CONDITION_GAUGE = 84.0f;
constexpr float CONDITION_TILE_GAP = 7.0f;
// Both grids use it: the four cost items fill two rows and the six service items three.
constexpr std::size_t GRID_COLUMNS = 2;

// A bar row: the caption cell, the bar's segments and height, and the room
// kept for the value after the bar.
constexpr float BAR_ROW_GAP = 8.0f;
const ImVec2 BAR_CAPTION_CELL{104.0f, 18.0f};
constexpr uint32_t BAR_SEGMENTS = 18;
constexpr float BAR_HEIGHT = 10.0f;
// The bar gets what this room leaves, so a longer value text needs more room here or it runs past
// the panel's edge.
constexpr float BAR_VALUE_ROOM = 112.0f;
constexpr float BAR_MIN_WIDTH = 30.0f;
constexpr float BAR_VALUE_SIZE = theme::TYPE_BODY_SMALL;

// A grid cell, and the air left between a tile and the next.
constexpr float GRID_CELL_HEIGHT = 40.0f;
// Taken off each tile's width and not added between the cells, so that the columns stay equal.
constexpr float GRID_CELL_GAP = 6.0f;
constexpr float GRID_ROW_GAP = 4.0f;

// The History's two columns and their rows.
constexpr float HISTORY_GAP = 12.0f;
constexpr float LOG_ROW_GAP = 4.0f;
constexpr float LOG_DATE_SIZE = 11.5f;
constexpr float LOG_TEXT_SIZE = theme::TYPE_LABEL;
constexpr float LOG_ENTRY_GAP = 2.0f;
constexpr float FLIGHT_NUMBER_SIZE = theme::TYPE_SMALL;
constexpr float FLIGHT_DATE_GAP = 1.0f;  // between a flight's line and its date
constexpr float ROUTE_CAPTION_SIZE = theme::TYPE_LABEL;

// The letter at index d belongs to `entry.days[d]`, so the order here must follow that of the
// engine's days.
constexpr std::array<std::string_view, 7> DAY_LETTERS = {"M", "T", "W", "T", "F", "S", "S"};
constexpr std::string_view NO_FLIGHT_DAY = "·";
constexpr std::string_view ONE_OFF = "One-off";

// Not limited to 1: a figure above the full scale gives a larger share, and bar_stat clamps it
// when drawing.
float share(double figure, double full) { return float(figure / full); }

}  // namespace

// ---- the stat sheet's figures ------------------------------------------------------

std::vector<BarRow> performance_rows(const AircraftType& type, const engine::state::Cabin& cabin) {
  // Each row carries the printed value and its share of the full scale. A range of 8,050 km gives
  // 8050 / 16100 = 0.5, half a bar. A type added to the catalogue with a higher figure than a
  // constant above needs that constant raised, or its bar looks the same as a smaller one's.
  std::vector<BarRow> rows = {
      {"Range", engine::fmt_km(type.range_km), share(type.range_km, FULL_RANGE_KM),
       theme::ACCENT_BLUE},
      {"Cruise", fmt::format("{} km/h", type.cruise_kmh), share(type.cruise_kmh, FULL_CRUISE_KMH), theme::ACCENT_BLUE},
      {"Fuel burn", fmt::format("{:.1f} kg/km", type.fuel_burn), share(type.fuel_burn, FULL_FUEL_BURN),
       theme::ACCENT_ORANGE},
      {"Fuel tank", fmt::format("{} L", engine::fmt_int(type.fuel_capacity_l)),
       share(type.fuel_capacity_l, FULL_FUEL_TANK_L), theme::ACCENT_ORANGE},
      {"Cargo", fmt::format("{} kg", engine::fmt_int(type.cargo_kg)), share(type.cargo_kg, FULL_CARGO_KG),
       theme::POSITIVE_GREEN},
  };
  if (!type.is_freighter()) {
    // The seats come from this aircraft's cabin and not from the type's maximum, so two aircraft
    // of one type can have bars of different lengths. A freighter leaves the row out.
    const uint64_t seats = uint64_t{cabin.y} + cabin.j + cabin.f;
    rows.push_back({"Capacity", fmt::format("{} pax", seats), share(double(seats), FULL_SEATS), theme::POSITIVE_GREEN});
  }
  return rows;
}

// The figure stands first in each item and its caption second, the reverse of the order in which
// hud::stat takes them; stat_grid swaps them back. The hourly costs are rounded to whole units
// before formatting, and the resale value is asked from the game by the aircraft's id.
std::vector<GridItem> cost_items(const GameState& game, const AircraftType& type, const Aircraft& aircraft) {
  return {
      {engine::fmt_money_full(engine::num::round_i64(type.op_per_hour)), "Operating / hour", theme::TEXT_PRIMARY},
      {engine::fmt_money_full(engine::num::round_i64(type.maint_per_hour)), "Maintenance / hour", theme::TEXT_PRIMARY},
      {engine::fmt_money(aircraft.purchase_price), "Purchase price", theme::TEXT_PRIMARY},
      {engine::fmt_money(game.resale_value(aircraft.id)), "Resale value", theme::POSITIVE_GREEN},
  };
}

// The items fill the grid row by row, two at a time, so their order here decides which figures
// stand side by side: hours with cycles, revenue with profit, location with base.
std::vector<GridItem> service_items(const Aircraft& aircraft) {
  return {
      {fmt::format("{} h", engine::num::round_i64(aircraft.flight_hours)), "Flight hours", theme::TEXT_PRIMARY},
      {engine::fmt_int(aircraft.cycles), "Cycles", theme::TEXT_PRIMARY},
      {engine::fmt_money(aircraft.total_revenue), "Lifetime revenue", theme::TEXT_PRIMARY},
      {engine::fmt_money(aircraft.total_profit), "Lifetime profit", theme::profit_colour(double(aircraft.total_profit))},
      {std::string(data::airports::iata_of(aircraft.location)), "Location", theme::TEXT_PRIMARY},
      {std::string(data::airports::iata_of(aircraft.base)), "Base", theme::TEXT_PRIMARY},
  };
}

std::string ownership_line(const Aircraft& aircraft) {
  // lease_of gives null for an aircraft that is not leased, so the test has to come before the
  // lease's terms are read.
  const engine::state::Leased* lease = engine::state::lease_of(aircraft.ownership);
  if (lease == nullptr) return "Owned";
  return fmt::format("Leased {}/day, deposit {}, since {}", engine::fmt_money(lease->per_day),
                     engine::fmt_money(lease->deposit), engine::time::date_string(lease->since));
}

// Gathers the figures in one place. The colour comes from the same condition the gauge shows, so
// the gauge and the panel's accent cannot disagree.
ConditionFigures condition_figures(const GameState& game, const Aircraft& aircraft) {
  return {
      .condition = aircraft.condition,
      .age_years = game.age_years(aircraft.id),
      .best = game.max_condition(aircraft.id),
      .threshold = aircraft.auto_maint_threshold,
      .colour = condition_colour(aircraft.condition),
  };
}

// ---- schedules and history -------------------------------------------------------------

std::string day_marks(const engine::state::ScheduleEntry& entry) {
  // A one-off entry is decided by its date, so its day flags are not looked at.
  if (entry.once_at) return std::string(ONE_OFF);
  std::string out;
  // Every day gets a mark, so the position tells the two T's and the two S's apart. Flights on the
  // first, third and fifth day give "M · W · F · ·".
  for (std::size_t d = 0; d < DAY_LETTERS.size(); ++d) {
    if (d > 0) out += ' ';
    out += entry.days[d] ? DAY_LETTERS[d] : NO_FLIGHT_DAY;
  }
  return out;
}

uint32_t weekly_flying_minutes(std::span<const GameState::WeekBlock> blocks) {
  uint64_t minutes = 0;
  for (const GameState::WeekBlock& b : blocks) {
    // Only blocks of kind 0 and 1 count as flying, and the others are passed over. A block from 60
    // to 180 of kind 0 and one from 200 to 320 of kind 1 add up to 240 minutes. The saturating
    // subtraction makes a block that ends before it starts count as 0.
    if (b.kind == 0 || b.kind == 1) minutes += engine::num::sub_sat(b.end, b.start);
  }
  // The sum is kept in 64 bits and capped before the cast, so a huge total stays at the maximum
  // and does not wrap to a small one.
  return uint32_t(std::min<uint64_t>(minutes, UINT32_MAX));
}

// Rounds to whole hours after dividing: 100 minutes show as 2 h and 80 minutes as 1 h.
int64_t weekly_flying_hours(uint32_t minutes) {
  return engine::num::round_i64(double(float(minutes) / 60.0f));
}

// Collects what schedules_summary draws. The row data is copied out, apart from the drawing, so
// the view needs no further lookups in the game.
ScheduleSummary schedule_summary(const GameState& game, uint32_t aircraft_id) {
  ScheduleSummary out;
  std::vector<const engine::state::ScheduleEntry*> entries = game.schedules_for(aircraft_id);
  // Counted before the loop below drops any entry, so the count can be higher than the number of
  // rows.
  out.entries = entries.size();
  if (entries.empty()) return out;
  const std::vector<GameState::WeekBlock> blocks = game.week_blocks(aircraft_id);
  out.weekly_minutes = weekly_flying_minutes(blocks);
  // Orders only this function's list of pointers; the game's own schedules stay as they are. It
  // has to run before the loop, which adds the rows in this order.
  engine::schedule::timetable_order(entries);
  for (const engine::state::ScheduleEntry* e : entries) {
    const engine::state::Route* route = game.route_by_id(e->route_id);
    // An entry whose route cannot be found gets no row, since it has no origin or destination to
    // show. It still counts in `entries`.
    if (route == nullptr) continue;
    // Reduces the departure to a minute of the day: 1500 becomes 60, which is one hour after
    // midnight.
    out.rows.push_back({route->origin, route->dest, uint32_t(e->dep_minute % engine::time::MINUTES_PER_DAY),
                        day_marks(*e), e->once_at});
  }
  return out;
}

// Walks the log from its back, where the newest entries stand, and stops at the cap. The pointers
// lead into the aircraft's own log, so they may be used only until that log changes.
std::vector<const engine::state::LogEntry*> newest_log(const Aircraft& aircraft, std::size_t cap) {
  std::vector<const engine::state::LogEntry*> out;
  // Reserves no more than the log holds, so a very large cap costs no memory.
  out.reserve(std::min(cap, aircraft.log.size()));
  for (auto it = aircraft.log.rbegin(); it != aircraft.log.rend() && out.size() < cap; ++it) out.push_back(&*it);
  return out;
}

// The cap takes the first matches in the log's own order, and the sort afterwards only arranges
// those. Which flights appear therefore depends on how flight_log is ordered. As with newest_log,
// the pointers are good only while the log is unchanged.
std::vector<const engine::state::Flight*> last_flights(const GameState& game, uint32_t aircraft_id, std::size_t cap) {
  std::vector<const engine::state::Flight*> out;
  for (const engine::state::Flight& f : game.flight_log) {
    if (out.size() >= cap) break;
    if (f.aircraft_id == aircraft_id) out.push_back(&f);
  }
  // Latest scheduled departure first. Flights with the same departure keep the order of the log,
  // so their rows do not swap between frames.
  std::stable_sort(out.begin(), out.end(), [](const engine::state::Flight* a, const engine::state::Flight* b) {
    return a->sched_dep > b->sched_dep;
  });
  return out;
}

// ---- tiles ---------------------------------------------------------------------------

void bar_stat(tk::Ui& ui, std::string_view label, std::string_view value, float fraction, tk::Color32 colour) {
  ui.horizontal([&](tk::Ui& row) {
    row.spacing.item_spacing.x = BAR_ROW_GAP;
    row.allocate_ui_with_layout(BAR_CAPTION_CELL, tk::Layout::left_to_right(tk::Align::Center), [&](tk::Ui& cell) {
      // Holds the cell at its full size even for a short caption, so that all the bars in a panel
      // start at the same x.
      cell.set_min_size(BAR_CAPTION_CELL);
      // A caption too long for the cell is fitted to its width first, since the cell's size would
      // otherwise grow with it and shift the bar.
      hud::caption(cell, hud::fit_caps(cell.painter, label, theme::TYPE_CAPTION_SMALL, theme::semibold(),
                                       BAR_CAPTION_CELL.x),
                   theme::TYPE_CAPTION_SMALL);
    });
    // The bar takes the rest of the row after the value's room and one gap. With 288 left after
    // the caption it gets 288 - 112 - 8 = 168. With 100 left the result would be negative, so it
    // stays at the minimum of 30.
    const float bar = std::max(row.available_width() - BAR_VALUE_ROOM - BAR_ROW_GAP, BAR_MIN_WIDTH);
    hud::segmented_bar_sized(row, engine::num::clamp01(fraction), BAR_SEGMENTS, colour, bar, BAR_HEIGHT);
    row.label(hud::semibold_text(std::string(value), BAR_VALUE_SIZE, theme::TEXT_PRIMARY));
  });
}

void stat_grid(tk::Ui& ui, std::size_t columns, std::vector<GridItem> items) {
  // Zero columns are treated as one. Otherwise the division below would have no finite result and
  // the loop would never advance.
  columns = std::max<std::size_t>(columns, 1);
  const float cell_w = ui.available_width() / float(columns);
  // One pass for each row. Five items in two columns make three rows, the last with a single cell
  // as wide as those above it.
  for (std::size_t first = 0; first < items.size(); first += columns) {
    ui.allocate_ui_with_layout(ImVec2(ui.available_width(), GRID_CELL_HEIGHT), tk::Layout::left_to_right(tk::Align::Min),
                               [&](tk::Ui& row) {
      // The cells already divide the whole width between them, so spacing added between them would
      // push the last one out of the row.
      row.spacing.item_spacing.x = 0.0f;
      for (std::size_t i = first; i < std::min(first + columns, items.size()); ++i) {
        const GridItem& it = items[i];
        row.allocate_ui_with_layout(ImVec2(cell_w, GRID_CELL_HEIGHT), tk::Layout::top_down(tk::Align::Min),
                                    [&](tk::Ui& cell) {
          // The cell keeps its size whatever the tile holds, so the next one starts at its
          // column's x.
          cell.set_min_size({cell_w, GRID_CELL_HEIGHT});
          cell.allocate_ui_with_layout(ImVec2(std::max(cell_w - GRID_CELL_GAP, 1.0f), GRID_CELL_HEIGHT),
                                       tk::Layout::top_down(tk::Align::Min),
                                       [&](tk::Ui& tile) { hud::stat(tile, it.label, it.value, it.colour); });
        });
      }
    });
    ui.add_space(GRID_ROW_GAP);
  }
}

// ---- the stat sheet ------------------------------------------------------------------------

namespace {

// A top-down column exactly `width` wide that grows with its panels.
template <typename F>
void sheet_column(tk::Ui& ui, float width, F&& panels) {
  ui.allocate_ui_with_layout(ImVec2(width, COLUMN_MIN_HEIGHT), tk::Layout::top_down(tk::Align::Min), [&](tk::Ui& col) {
    // Keeps the column at its width even when its panels are narrower, so the second column does
    // not slide to the left.
    col.set_min_width(width);
    col.spacing.item_spacing.y = SHEET_PANEL_GAP;
    panels(col);
  });
}

void performance_panel(tk::Ui& ui, const AircraftType& type, const Aircraft& a) {
  hud::panel("Performance", theme::ACCENT_BLUE, Icon::Gauge).show(ui, [&](tk::Ui& in) {
    in.spacing.item_spacing.y = PERFORMANCE_ROW_GAP;
    for (const BarRow& r : performance_rows(type, a.cabin)) bar_stat(in, r.label, r.value, r.fraction, r.colour);
  });
}

void costs_panel(tk::Ui& ui, const GameState& game, const AircraftType& type, const Aircraft& a) {
  hud::panel("Costs", theme::ACCENT_ORANGE, Icon::Finance).show(ui, [&](tk::Ui& in) {
    stat_grid(in, GRID_COLUMNS, cost_items(game, type, a));
  });
}

void condition_panel(tk::Ui& ui, const GameState& game, const Aircraft& a) {
  // Read before the panel is made because the panel's accent is already one of these figures.
  const ConditionFigures f = condition_figures(game, a);
  hud::panel("Condition", f.colour, Icon::Wrench).show(ui, [&](tk::Ui& in) {
    in.with_layout(tk::Layout::left_to_right(tk::Align::Min), [&](tk::Ui& row) {
      row.spacing.item_spacing.x = CONDITION_GAP;
      // The condition runs from 0 to 100 and the gauge takes a fraction: 85 becomes 0.85.
      hud::radial_gauge(row, float(f.condition / 100.0), "Condition", f.colour, CONDITION_GAUGE);
      row.with_layout(tk::Layout::top_down(tk::Align::Min), [&](tk::Ui& tiles) {
        tiles.spacing.item_spacing.y = CONDITION_TILE_GAP;
        hud::stat(tiles, "Age", fmt::format("{:.1f} years", f.age_years));
        hud::stat(tiles, "Best achievable", engine::fmt_percent(f.best));
        hud::stat(tiles, "Auto-service below", engine::fmt_percent(f.threshold));
      });
    });
  });
}

void service_panel(tk::Ui& ui, const Aircraft& a) {
  hud::panel("Service record", theme::POSITIVE_GREEN, Icon::Clock).show(ui, [&](tk::Ui& in) {
    stat_grid(in, GRID_COLUMNS, service_items(a));
    in.label(tk::RichText(ownership_line(a)).with_size(theme::TYPE_NOTE).with_color(theme::TEXT_MUTED));
  });
}

}  // namespace

// Places two columns one after the other in the caller's layout, so they stand side by side only
// if that layout runs from left to right. The width given is that of one column: together they
// need twice as much plus the gap of 12.
void specs(tk::Ui& ui, float column_width, const AircraftType& type, const Aircraft& aircraft, const GameState& game,
           uint32_t aircraft_id) {
  (void)aircraft_id;  // the aircraft record is the one of this id
  // Set on the caller's own ui and not put back, so the spacing also holds for what the caller
  // adds to it afterwards.
  ui.spacing.item_spacing.x = SHEET_COLUMN_GAP;
  ui.spacing.item_spacing.y = SHEET_PANEL_GAP;
  sheet_column(ui, column_width, [&](tk::Ui& col) {
    performance_panel(col, type, aircraft);
    costs_panel(col, game, type, aircraft);
  });
  sheet_column(ui, column_width, [&](tk::Ui& col) {
    condition_panel(col, game, aircraft);
    service_panel(col, aircraft);
  });
}

// ---- schedules -------------------------------------------------------------------------

void schedules_summary(tk::Ui& ui, const GameState& game, uint32_t aircraft_id) {
  const ScheduleSummary s = schedule_summary(game, aircraft_id);
  // Tests the count and not the rows: an aircraft whose routes could not be found has no rows but
  // is still scheduled, and the message would be wrong for it.
  if (s.entries == 0) {
    ui.label(tk::RichText("No schedules. Assign this aircraft to a route from the Operations screen.")
                 .with_color(theme::TEXT_MUTED));
    return;
  }
  ui.horizontal([&](tk::Ui& row) {
    hud::chip(row, engine::fmt_count(s.entries, "schedule", "schedules"), theme::ACCENT_BLUE, false);
    hud::chip(row, fmt::format("{} h flying / week", weekly_flying_hours(s.weekly_minutes)), theme::POSITIVE_GREEN,
              false);
  });
  for (const ScheduleRow& r : s.rows) {
    ui.horizontal([&](tk::Ui& row) {
      // The rows come in the order schedule_summary put them in, with times already reduced to a
      // minute of the day.
      row.label(hud::caps_bold(engine::route_label_hyphen(r.origin, r.dest), ROUTE_CAPTION_SIZE)
                    .with_color(theme::TEXT_PRIMARY));
      row.label(tk::RichText(engine::time::time_string(r.dep_minute)).with_color(theme::TEXT_MUTED));
      row.label(tk::RichText(r.days).with_color(theme::ACCENT_ORANGE));
      // A one-off flies on one day only: the row says which.
      if (r.once_at) row.label(tk::RichText(engine::time::date_string(*r.once_at)).with_color(theme::TEXT_MUTED));
    });
  }
}

// ---- history ---------------------------------------------------------------------------

namespace {

void log_body(tk::Ui& in, const Aircraft& a) {
  in.spacing.item_spacing.y = LOG_ROW_GAP;
  // No cap is passed, so the default of newest_log limits how many entries are drawn.
  for (const engine::state::LogEntry* e : newest_log(a)) {
    in.horizontal([&](tk::Ui& row) {
      row.label(tk::RichText(engine::time::date_string(e->time)).with_size(LOG_DATE_SIZE).with_color(theme::TEXT_MUTED));
    });
    in.label(tk::RichText(e->text).with_size(LOG_TEXT_SIZE).with_color(theme::TEXT_PRIMARY));
    in.add_space(LOG_ENTRY_GAP);
  }
}

void flights_body(tk::Ui& in, const GameState& game, uint32_t aircraft_id) {
  // Fetched once and used for both loops below, so the width is measured over exactly the flights
  // that are drawn.
  const std::vector<const engine::state::Flight*> flights = last_flights(game, aircraft_id);
  if (flights.empty()) {
    in.label(tk::RichText("No completed flights yet.").with_color(theme::TEXT_MUTED));
    return;
  }
  // The flight numbers take the widest one's room, so every route starts at
  // the same x whatever its flight's number.
  float number_w = 0.0f;
  for (const engine::state::Flight* f : flights) {
    // Has to match what caps_bold draws further down in letter case, size, font and spacing. A
    // change to one without the other would make the column too narrow or too wide.
    const tk::LayoutJob job = hud::spaced_job(engine::text::to_upper(f->number), FLIGHT_NUMBER_SIZE, theme::bold(),
                                              theme::TEXT_PRIMARY, hud::CAPS_BOLD_SPACING * FLIGHT_NUMBER_SIZE);
    number_w = std::max(number_w, in.painter.layout_job(job)->size().x);
  }
  for (const engine::state::Flight* f : flights) {
    // The row's id comes from the flight's own id and not from its place, so it stays the same row
    // when a newer flight moves it down.
    hud::board_row(in, std::pair<std::string_view, uint32_t>("fl", f->id), false, [&](tk::Ui& cells) {
      cells.spacing.item_spacing.y = FLIGHT_DATE_GAP;
      cells.horizontal([&](tk::Ui& row) {
        row.allocate_ui_with_layout({number_w, 0.0f}, tk::Layout::left_to_right(tk::Align::Center), [&](tk::Ui& cell) {
          // Gives a short number the width of the widest, which is what lines up the routes after
          // it.
          cell.set_min_width(number_w);
          cell.label(hud::caps_bold(f->number, FLIGHT_NUMBER_SIZE).with_color(theme::TEXT_PRIMARY));
        });
        row.label(tk::RichText(engine::route_label_hyphen(f->origin, f->dest)).with_color(theme::TEXT_MUTED));
        row.right_to_left([&](tk::Ui& right) {
          // The profit is shown only once the flight has its financials. Until then its status
          // takes the same place at the right end, so the optional is not read while empty.
          if (f->financials) {
            const int64_t profit = f->financials->profit;
            right.label(tk::RichText(engine::fmt_money(profit)).with_color(theme::profit_colour(double(profit))));
          } else {
            right.label(tk::RichText(std::string(engine::queries::flight_status_label(f->status)))
                            .with_color(theme::TEXT_MUTED));
          }
        });
      });
      // Under the number, as the log's lines carry theirs: the day it left (or was to).
      cells.label(tk::RichText(engine::time::date_string(f->sched_dep)).with_size(LOG_DATE_SIZE).with_color(theme::TEXT_MUTED));
    });
  }
}

}  // namespace

void history(tk::Ui& ui, const GameState& game, const Aircraft& aircraft, uint32_t aircraft_id) {
  // Two equal halves with the gap between them: 812 gives (812 - 12) / 2 = 400 each. The floor of
  // 1 keeps the width positive when there is less room than the gap.
  const float w = std::max((ui.available_width() - HISTORY_GAP) / 2.0f, 1.0f);
  // The two bodies are passed as callbacks and run inside their panels. The log needs only the
  // aircraft, while the flights are looked up in the game by id, so `aircraft` and `aircraft_id`
  // must mean the same one.
  hud::panel_pair(ui, hud::panel("Aircraft log", theme::ACCENT_BLUE, Icon::Clock), w,
                  hud::panel("Last flights", theme::POSITIVE_GREEN, Icon::Fleet), w, HISTORY_GAP, COLUMN_MIN_HEIGHT,
                  [&](tk::Ui& in) { log_body(in, aircraft); },
                  [&](tk::Ui& in) { flights_body(in, game, aircraft_id); });
}

}  // namespace ui::fleet

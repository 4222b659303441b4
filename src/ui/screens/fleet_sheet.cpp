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
#include "engine/state.hpp"
#include "ui/kit/theme.hpp"
#include "ui/screens/fleet.hpp"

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

constexpr std::array<std::string_view, 7> DAY_LETTERS = {"M", "T", "W", "T", "F", "S", "S"};
constexpr std::string_view NO_FLIGHT_DAY = "·";
constexpr std::string_view ONE_OFF = "One-off";

float share(double figure, double full) { return float(figure / full); }

}  // namespace

// ---- the stat sheet's figures ------------------------------------------------------

std::vector<BarRow> performance_rows(const AircraftType& type, const engine::state::Cabin& cabin) {
  std::vector<BarRow> rows = {
      {"Range", fmt::format("{} km", engine::fmt_int(type.range_km)), share(type.range_km, FULL_RANGE_KM),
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
    const uint64_t seats = uint64_t{cabin.y} + cabin.j + cabin.f;
    rows.push_back({"Capacity", fmt::format("{} pax", seats), share(double(seats), FULL_SEATS), theme::POSITIVE_GREEN});
  }
  return rows;
}

std::vector<GridItem> cost_items(const GameState& game, const AircraftType& type, const Aircraft& aircraft) {
  return {
      {engine::fmt_money_full(engine::num::round_i64(type.op_per_hour)), "Operating / hour", theme::TEXT_PRIMARY},
      {engine::fmt_money_full(engine::num::round_i64(type.maint_per_hour)), "Maintenance / hour", theme::TEXT_PRIMARY},
      {engine::fmt_money(aircraft.purchase_price), "Purchase price", theme::TEXT_PRIMARY},
      {engine::fmt_money(game.resale_value(aircraft.id)), "Resale value", theme::POSITIVE_GREEN},
  };
}

std::vector<GridItem> service_items(const Aircraft& aircraft) {
  return {
      {fmt::format("{} h", engine::num::round_i64(aircraft.flight_hours)), "Flight hours", theme::TEXT_PRIMARY},
      {engine::fmt_int(aircraft.cycles), "Cycles", theme::TEXT_PRIMARY},
      {engine::fmt_money(aircraft.total_revenue), "Lifetime revenue", theme::TEXT_PRIMARY},
      {engine::fmt_money(aircraft.total_profit), "Lifetime profit",
       aircraft.total_profit < 0 ? theme::NEGATIVE_RED : theme::POSITIVE_GREEN},
      {std::string(data::airports::iata_of(aircraft.location)), "Location", theme::TEXT_PRIMARY},
      {std::string(data::airports::iata_of(aircraft.base)), "Base", theme::TEXT_PRIMARY},
  };
}

std::string ownership_line(const Aircraft& aircraft) {
  const engine::state::Leased* lease = engine::state::lease_of(aircraft.ownership);
  if (lease == nullptr) return "Owned";
  return fmt::format("Leased {}/day, deposit {}, since {}", engine::fmt_money(lease->per_day),
                     engine::fmt_money(lease->deposit), engine::time::date_string(lease->since));
}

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
  if (entry.once_at) return std::string(ONE_OFF);
  std::string out;
  for (std::size_t d = 0; d < DAY_LETTERS.size(); ++d) {
    if (d > 0) out += ' ';
    out += entry.days[d] ? DAY_LETTERS[d] : NO_FLIGHT_DAY;
  }
  return out;
}

uint32_t weekly_flying_minutes(std::span<const GameState::WeekBlock> blocks) {
  uint64_t minutes = 0;
  for (const GameState::WeekBlock& b : blocks) {
    if (b.kind == 0 || b.kind == 1) minutes += engine::num::sub_sat(b.end, b.start);
  }
  return uint32_t(std::min<uint64_t>(minutes, UINT32_MAX));
}

int64_t weekly_flying_hours(uint32_t minutes) {
  return engine::num::round_i64(double(float(minutes) / 60.0f));
}

ScheduleSummary schedule_summary(const GameState& game, uint32_t aircraft_id) {
  ScheduleSummary out;
  const std::vector<const engine::state::ScheduleEntry*> entries = game.schedules_for(aircraft_id);
  out.entries = entries.size();
  if (entries.empty()) return out;
  const std::vector<GameState::WeekBlock> blocks = game.week_blocks(aircraft_id);
  out.weekly_minutes = weekly_flying_minutes(blocks);
  for (const engine::state::ScheduleEntry* e : entries) {
    const engine::state::Route* route = game.route_by_id(e->route_id);
    if (route == nullptr) continue;
    out.rows.push_back({route->origin, route->dest, uint32_t(e->dep_minute % engine::time::MINUTES_PER_DAY), day_marks(*e)});
  }
  return out;
}

std::vector<const engine::state::LogEntry*> newest_log(const Aircraft& aircraft, std::size_t cap) {
  std::vector<const engine::state::LogEntry*> out;
  out.reserve(std::min(cap, aircraft.log.size()));
  for (auto it = aircraft.log.rbegin(); it != aircraft.log.rend() && out.size() < cap; ++it) out.push_back(&*it);
  return out;
}

std::vector<const engine::state::Flight*> last_flights(const GameState& game, uint32_t aircraft_id, std::size_t cap) {
  std::vector<const engine::state::Flight*> out;
  for (const engine::state::Flight& f : game.flight_log) {
    if (out.size() >= cap) break;
    if (f.aircraft_id == aircraft_id) out.push_back(&f);
  }
  return out;
}

}  // namespace ui::fleet

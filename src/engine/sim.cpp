// The headless balance simulation: plays a seeded game under a strategy and
// reports the outcome against the balance targets.
#include "engine/sim.hpp"

#include <algorithm>
#include <iterator>
#include <stdexcept>

#include <fmt/format.h>

#include "data/aircraft.hpp"
#include "data/airports.hpp"
#include "engine/demo.hpp"
#include "engine/format.hpp"
#include "engine/num.hpp"
#include "engine/setup.hpp"
#include "engine/text.hpp"
#include "engine/research.hpp"

namespace engine::sim {

namespace {

using data::airports::iata_of;

using state::Aircraft;
using state::Flight;
using state::GameState;
using state::Route;

using time::MINUTES_PER_HOUR;
constexpr uint64_t HOURS_PER_DAY = 24;
// Compared with Run::day, which counts from 1, so the reading is taken at the end of the 30th
// simulated day.
constexpr uint64_t REPUTATION_DAY = 30;

// Starter: the daily rotation's departure is tried from 06:00 every half hour
// up to 11:30.
constexpr uint32_t STARTER_FIRST_DEP = 360;
constexpr uint32_t STARTER_LAST_DEP = 690;
// Both ends are tried: (690 - 360) / 30 + 1 = 12 departures at most.
constexpr uint32_t STARTER_DEP_STEP = 30;

GameState starter_game() {
  // Looked up by code, so the simulation does not depend on the order of the airport table. The
  // form below goes straight to new_game without validate_config.
  const auto jnb = data::airports::airport_index("JNB");
  if (!jnb) throw std::logic_error("JNB exists");
  setup::NewGameConfig config;
  config.name = "Starter Sim";
  config.code = "SSM";
  config.home_airport = *jnb;
  config.difficulty = state::Difficulty::Normal;
  config.color = {255, 138, 31};
  return GameState::new_game(config);
}

bool has_weekly_entry(const GameState& g, uint32_t aircraft_id) {
  // One-offs carry a once_at and do not count: an aircraft with nothing but one-offs still gets
  // its daily rotation.
  for (const state::ScheduleEntry& e : g.schedules)
    if (e.aircraft_id == aircraft_id && !e.once_at) return true;
  return false;
}

// Starter: each aircraft without a weekly entry gets a daily rotation on the
// first route it can fly, in the first morning half hour that fits.
void starter_rotations(GameState& g) {
  constexpr std::array<bool, 7> EVERY_DAY = {true, true, true, true, true, true, true};
  // The ids are copied first because add_entry changes the game inside the loop. Each aircraft is
  // then looked up again by id, and one that is gone is skipped.
  std::vector<uint32_t> ids;
  for (const Aircraft& a : g.aircraft) ids.push_back(a.id);
  for (const uint32_t id : ids) {
    if (!g.aircraft_by_id(id) || has_weekly_entry(g, id)) continue;
    std::optional<uint32_t> route;
    // Routes are tried in list order, not by profit or demand, so aircraft that can fly the same
    // routes all get the same one.
    for (const Route& r : g.routes) {
      if (g.check_aircraft_for_route(id, r.id)) {
        route = r.id;
        break;
      }
    }
    if (!route) continue;
    // Stops at the first departure add_entry accepts. If 06:00 is refused, 06:30 is tried next; if
    // all are refused, the aircraft stays without a weekly entry and starter_hour tries again an
    // hour later.
    for (uint32_t t = STARTER_FIRST_DEP; t <= STARTER_LAST_DEP; t += STARTER_DEP_STEP)
      if (g.add_entry(id, *route, t, EVERY_DAY, 0, std::nullopt)) break;
  }
}

void starter_hour(GameState& g, DispatchCursors& cursors) {
  constexpr auto OPS = state::ResearchArea::Operations;
  // The result can be dropped: while the level is still 0, the next hour tries again. Once it is
  // above 0, no further research is started here.
  if (research::level_of(g.research, OPS) == 0 && g.can_research(OPS)) (void)g.start_research(OPS);
  if (g.is_unlocked(design::Feature::WeeklySchedules)) starter_rotations(g);
  hand_dispatch(g, cursors, false);
}

std::string_view pass(bool ok) { return ok ? "PASS" : "FAIL"; }

}  // namespace

std::optional<Strategy> strategy_from_key(std::string_view key) {
  // Lowercased first, so "GROW" and "grow" are the same key. "none" is a second name for Demo, and
  // an unknown key gives no strategy.
  const std::string k = text::ascii_lower(key);
  if (k == "demo" || k == "none") return Strategy::Demo;
  if (k == "grow") return Strategy::Grow;
  if (k == "starter") return Strategy::Starter;
  return std::nullopt;
}

std::string_view strategy_name(Strategy s) {
  switch (s) {
    case Strategy::Demo: return "Demo";
    case Strategy::Grow: return "Grow";
    case Strategy::Starter: return "Starter";
  }
  return "Demo";
}

// ---------------------------------------------------------------------------
// Load watch
// ---------------------------------------------------------------------------

void LoadWatch::scan(const GameState& g) {
  // The new mark is collected apart from last_seen_id, which must not move during the walk:
  // raising it early would skip a flight whose id is lower than one already passed.
  uint32_t highest = last_seen_id;
  // The log is newest first; walk it oldest first.
  for (auto it = g.flight_log.rbegin(); it != g.flight_log.rend(); ++it) {
    const Flight& f = *it;
    if (f.id <= last_seen_id) continue;
    // Raised before the filters below, so ferry, cancelled and other unsampled flights count as
    // seen too.
    highest = std::max(highest, f.id);
    if (f.ferry || f.status != state::FlightStatus::Landed || !f.route_id) continue;
    const Route* r = g.route_by_id(*f.route_id);
    const Aircraft* a = g.aircraft_by_id(f.aircraft_id);
    // A flight whose route or aircraft no longer exists is left out of the sample.
    if (!r || !a) continue;
    const uint64_t seats = cabin_seats(a->cabin);
    // A cabin without seats has no load to measure. The age test adds to opened_at instead of
    // subtracting from sched_dep, which could wrap below zero; a departure exactly ESTABLISHED_MIN
    // after the opening counts.
    if (seats == 0 || r->opened_at + ESTABLISHED_MIN > f.sched_dep) continue;
    sampled += 1;
    const uint64_t carried = uint64_t{f.carried[0]} + f.carried[1] + f.carried[2];
    // Strictly below: a flight exactly at LOW_LOAD is sampled but not counted as low.
    if (static_cast<double>(carried) < LOW_LOAD * static_cast<double>(seats)) low_load += 1;
  }
  last_seen_id = highest;
}

double LoadWatch::low_share() const {
  return sampled == 0 ? 0.0 : 100.0 * static_cast<double>(low_load) / static_cast<double>(sampled);
}

// ---------------------------------------------------------------------------
// The run
// ---------------------------------------------------------------------------

Run Run::start(Strategy strategy) {
  Run run;
  run.strategy = strategy;
  // Must be seeded before the game is built, since the demo game draws from it. The minute steps
  // then go on drawing from the same generator.
  run.rng = rng::Rng::seeded(SIM_SEED);
  run.game = strategy == Strategy::Starter ? starter_game() : setup::demo_game_with(run.rng);

  const GameState& g = run.game;
  run.start_cash = g.cash;
  run.lowest_cash = g.cash;
  // Flights the new game already has in its log are marked as seen, so only those of the run
  // itself are sampled.
  for (const Flight& f : g.flight_log) run.watch.last_seen_id = std::max(run.watch.last_seen_id, f.id);
  // This price is the bar for "second aircraft affordable" in play_day.
  if (!g.aircraft.empty()) run.first_type_price = GameState::ac_type(g.aircraft.front()).price;
  return run;
}

void Run::play_hour() {
  // Dispatching happens once, before the hour's 60 minute steps. Demo and Grow are alike here;
  // they differ in grow_day, which play_day calls.
  switch (strategy) {
    case Strategy::Demo:
    case Strategy::Grow: hand_dispatch(game, dispatch_cursors, true); break;
    case Strategy::Starter: starter_hour(game, dispatch_cursors); break;
  }
  for (uint64_t i = 0; i < MINUTES_PER_HOUR; ++i) {
    game.step_minute_with(rng);
    // The callback is optional. It runs after the step that reaches a multiple of a day, so it
    // sees the game at the first minute of the new day.
    if (on_midnight && game.minute % state::MINUTES_PER_DAY == 0) on_midnight(game);
  }
}

void Run::play_day() {
  // Counted up before the day is played, so the first day is 1 and the checks below compare with
  // finished days.
  day += 1;
  if (strategy == Strategy::Grow) grow_day(game);
  for (uint64_t h = 0; h < HOURS_PER_DAY; ++h) play_hour();

  watch.scan(game);
  // Cash is read once per played day, so this is the lowest of the starting and day-end balances.
  lowest_cash = std::min(lowest_cash, game.cash);
  // Nothing is bought here; the first day on which cash and credit together cover the price is
  // recorded once and then kept. With a price of 50, cash of 30 and credit of 20 is enough.
  if (!second_aircraft && game.cash + game.credit_limit() >= first_type_price) {
    second_aircraft = true;
    second_aircraft_day = day;
  }
  if (day == REPUTATION_DAY) reputation_day30 = game.airline.reputation;
}

// ---------------------------------------------------------------------------
// The report
// ---------------------------------------------------------------------------

std::array<int64_t, state::TX_CATEGORY_COUNT> summary(const GameState& g) {
  std::array<int64_t, state::TX_CATEGORY_COUNT> sums{};
  for (const state::DayReport& r : g.reports) {
    // A report may hold fewer or more categories than the current table; only the part both have
    // is added.
    const std::size_t n = std::min(r.cats.size(), sums.size());
    for (std::size_t i = 0; i < n; ++i) sums[i] = num::add_sat_i64(sums[i], r.cats[i]);
  }
  return sums;
}

double network_load_factor(const GameState& g) {
  // Totals are divided, not the routes' loads averaged, so busy routes weigh more: 90 of 100 seats
  // and 10 of 300 give 100 / 400 = 25%.
  uint64_t pax = 0;
  uint64_t seats = 0;
  for (const Route& r : g.routes) {
    pax += r.stats.pax[0] + r.stats.pax[1] + r.stats.pax[2];
    seats += r.stats.seats_flown;
  }
  return seats == 0 ? 0.0 : 100.0 * static_cast<double>(pax) / static_cast<double>(seats);
}

std::string report(const Run& run, uint64_t days) {
  const GameState& g = run.game;
  const state::Stats& s = g.stats;
  auto out = fmt::memory_buffer();
  auto app = std::back_inserter(out);
  fmt::format_to(app, "{} ({}) after {} simulated days ({} strategy)\n", g.airline.name, g.airline.code, days,
                 strategy_name(run.strategy));
  // This is the day on the game clock, which need not equal the number of simulated days in the
  // heading.
  fmt::format_to(app, "Day: {} ({} {})\n", g.minute / state::MINUTES_PER_DAY, time::date_string(g.minute),
                 time::time_string(g.minute));
  fmt::format_to(app, "Cash: {}\n", fmt_money_full(g.cash));
  fmt::format_to(app, "Valuation: {}\n", fmt_money_full(g.valuation()));
  fmt::format_to(app, "Fleet: {} aircraft\n", g.aircraft.size());
  fmt::format_to(app, "Routes: {}\n", g.routes.size());
  fmt::format_to(app, "Flights completed: {} ({} on time, {} delayed, {} cancelled)\n", s.flights, s.on_time,
                 s.delayed, s.cancelled);
  const double load = network_load_factor(g);
  const uint64_t pax = s.pax[0] + s.pax[1] + s.pax[2];
  // The count is capped at INT64_MAX before the cast, which would otherwise turn a huge total
  // negative. Cargo is cut to whole tonnes: 1,999 kg prints as 1 t.
  fmt::format_to(app, "Passengers: {} (load factor {}), cargo {} t\n",
                 fmt_int(static_cast<int64_t>(std::min<uint64_t>(pax, INT64_MAX))), fmt_percent(load), s.cargo_kg / 1000);
  fmt::format_to(app, "Revenue: {}\n", fmt_money_full(s.revenue));
  fmt::format_to(app, "Reputation: {:.1f}\n", g.airline.reputation);
  fmt::format_to(app, "Level: {} ({} XP)\n", g.airline_level(), g.airline.xp);
  fmt::format_to(app, "Achievements: {}\n", g.achievements.size());
  fmt::format_to(app, "Fuel index: {:.3f}\n", g.fuel_index);

  fmt::format_to(app, "Per route:\n");
  for (const Route& r : g.routes) {
    const uint64_t rp = r.stats.pax[0] + r.stats.pax[1] + r.stats.pax[2];
    // At least 1, so a route that has not flown shows a load of 0 instead of dividing by zero.
    // fmt_share is given a fraction here, while network_load_factor returns a percentage.
    const uint64_t seats = std::max<uint64_t>(r.stats.seats_flown, 1);
    fmt::format_to(app, "  {}: {} flights, load {}, revenue {}, costs {}\n", route_code(r.origin, r.dest),
                   r.stats.flights, fmt_share(static_cast<double>(rp) / static_cast<double>(seats)),
                   fmt_money(r.stats.revenue), fmt_money(r.stats.costs));
  }

  fmt::format_to(app, "Totals by category:\n");
  const auto sums = summary(g);
  for (std::size_t i = 0; i < sums.size(); ++i)
    if (sums[i] != 0) fmt::format_to(app, "  {}: {}\n", state::TX_CATEGORY_NAMES[i], fmt_money(sums[i]));

  fmt::format_to(app, "Balance targets:\n");
  // Each strategy has targets of its own; (c) to (f) after the switch are printed for all of them.
  switch (run.strategy) {
    case Strategy::Demo: {
      const bool ok = g.cash > run.start_cash && run.lowest_cash > 0;
      fmt::format_to(app, "  (a) cash-positive: {} (start {}, end {}, lowest {})\n", pass(ok),
                     fmt_money(run.start_cash), fmt_money(g.cash), fmt_money(run.lowest_cash));
      break;
    }
    case Strategy::Grow: {
      const std::size_t fleet = g.aircraft.size();
      const uint32_t level = g.airline_level();
      // All four bounds are inclusive. The test looks at the game as it stands when the report is
      // made, whatever the day, which is why the line also prints the days played.
      const bool ok = fleet >= 8 && fleet <= 15 && level >= 4 && level <= 6;
      fmt::format_to(app, "  (b) 8-15 aircraft and level 4-6 at day 60: {} ({} aircraft, level {}, day {})\n",
                     pass(ok), fleet, level, days);
      break;
    }
    case Strategy::Starter: {
      const bool g_ok = run.second_aircraft && run.second_aircraft_day <= 25;
      const std::string g_detail = run.second_aircraft ? fmt::format("day {}", run.second_aircraft_day) : "never";
      fmt::format_to(app, "  (g) second aircraft affordable by day 25: {} ({})\n", pass(g_ok), g_detail);
      const auto& rep = run.reputation_day30;
      // A run shorter than 30 days has no reading: the target then fails with "not reached".
      const bool h_ok = rep && *rep >= 30.0 && *rep <= 50.0;
      const std::string h_detail = rep ? fmt::format("{:.1f}", *rep) : "not reached";
      fmt::format_to(app, "  (h) reputation 30-50 at day 30: {} ({})\n", pass(h_ok), h_detail);
      break;
    }
  }
  // Shares are taken of completed and cancelled flights together, with 1 standing in for none. 190
  // completed and 10 cancelled give 5.0%, which still passes.
  const uint64_t denom = s.flights + s.cancelled == 0 ? 1 : s.flights + s.cancelled;
  const double technical = 100.0 * static_cast<double>(s.technical) / static_cast<double>(denom);
  const double cancelled = 100.0 * static_cast<double>(s.cancelled) / static_cast<double>(denom);
  fmt::format_to(app, "  (c) load factor 55-95%: {} ({})\n", pass(load >= 55.0 && load <= 95.0), fmt_percent(load, 1));
  fmt::format_to(app, "  (d) technical failures <= 3% of flights: {} ({})\n", pass(technical <= 3.0),
                 fmt_percent(technical, 2));
  fmt::format_to(app, "  (e) cancellations <= 5%: {} ({})\n", pass(cancelled <= 5.0), fmt_percent(cancelled, 2));
  // Printed for information, without PASS or FAIL.
  fmt::format_to(app, "  (f) flights below 20% load on established routes: {} ({} of {} sampled)\n",
                 fmt_percent(run.watch.low_share(), 1), run.watch.low_load, run.watch.sampled);
  return fmt::to_string(out);
}

std::string run_simulation(uint64_t days, Strategy strategy) {
  Run run = Run::start(strategy);
  // With 0 days the loop is skipped and the report shows the starting state; Demo then fails (a),
  // as cash has not risen above its start.
  for (uint64_t d = 0; d < days; ++d) run.play_day();
  return report(run, days);
}

}  // namespace engine::sim

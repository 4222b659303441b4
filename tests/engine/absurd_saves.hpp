// Saves whose numbers are finite but absurd: each case changes one kind of
// value of a real game to an end of what a save may hold. Such a save loads
// (the load rules only ask for finite numbers and a matching ledger), so play
// must stay defined whatever the values are. Shared by the play tests and the
// play fuzzer's seed corpus.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/state.hpp"

namespace absurd_saves {

using engine::state::GameState;

// The play tests apply each case to its own copy of a grown game, so `apply` edits that game in
// place. The name is more than a trace label: the test for totals at the top finds its case by the
// exact string "totals at the top" and fails when no case has it.
struct Case {
  std::string name;
  std::function<void(GameState&)> apply;
};

// Finite, so it passes a finite-number check, yet close to the largest double (about 1.8e308):
// merely doubling it gives infinity.
constexpr double HUGE_REAL = 1e308;
constexpr int64_t I64_MAX = std::numeric_limits<int64_t>::max();
constexpr int64_t I64_MIN = std::numeric_limits<int64_t>::min();
constexpr uint64_t U64_MAX = std::numeric_limits<uint64_t>::max();
constexpr uint32_t U32_MAX = std::numeric_limits<uint32_t>::max();

// Moves the cash to `target` through the ledger, so cash still equals it.
inline void set_cash(GameState& g, int64_t target) {
  // Widened before subtracting because the step can exceed 64 bits: from a cash of 10 down to
  // I64_MIN, delta is -2^63 - 10, which no int64_t holds.
  const __int128 delta = static_cast<__int128>(target) - g.cash;
  // Two postings when the step does not fit one amount.
  const __int128 half = delta / 2;
  g.post(engine::state::TxCategory::OtherIncome, static_cast<int64_t>(half), "Windfall");
  // Posts whatever the halving left over, so the two amounts add up to delta exactly. With delta 7
  // the postings are 3 and 4.
  g.post(engine::state::TxCategory::OtherIncome, static_cast<int64_t>(delta - half), "Windfall");
}

// A real value and its negative, set by `set`.
inline void add_real(std::vector<Case>& out, const std::string& name, std::function<void(GameState&, double)> set) {
  // `set` is captured by value because the stored case outlives this call; a reference to the
  // parameter would dangle by the time the case is applied.
  out.push_back({name + " 1e308", [set](GameState& g) { set(g, HUGE_REAL); }});
  out.push_back({name + " -1e308", [set](GameState& g) { set(g, -HUGE_REAL); }});
}

// Builds a fresh list on every call. Cases don't build on one another: each one expects an
// ordinary game and changes a single kind of value, so a failure points at that value.
inline std::vector<Case> cases() {
  std::vector<Case> out;
  add_real(out, "fuel index", [](GameState& g, double v) { g.fuel_index = v; });
  add_real(out, "aircraft condition", [](GameState& g, double v) {
    for (auto& a : g.aircraft) a.condition = v;
  });
  add_real(out, "fares", [](GameState& g, double v) {
    for (auto& r : g.routes) {
      for (double& p : r.prices.pax) p = v;
      r.prices.cargo = v;
    }
    // Flights may carry their own locked copy of the fares, so changing the routes alone would
    // leave those flights at ordinary prices. The copy is optional and is skipped where absent.
    for (auto& f : g.flights)
      if (f.locked_prices) {
        for (double& p : f.locked_prices->pax) p = v;
        f.locked_prices->cargo = v;
      }
  });
  add_real(out, "staff experience", [](GameState& g, double v) {
    for (auto& s : g.staff.groups) s.experience = v;
  });
  add_real(out, "route popularity", [](GameState& g, double v) {
    for (auto& r : g.routes) r.popularity = v;
  });
  add_real(out, "route distance", [](GameState& g, double v) {
    for (auto& r : g.routes) r.distance_km = v;
    // Each flight holds its own distance, so it is changed along with the route's.
    for (auto& f : g.flights) f.distance_km = v;
  });
  add_real(out, "demand pools", [](GameState& g, double v) {
    for (auto& r : g.routes)
      for (auto& p : r.pools) {
        for (double& x : p.remaining) x = v;
        p.cargo_remaining = v;
      }
  });
  add_real(out, "aircraft age and hours", [](GameState& g, double v) {
    for (auto& a : g.aircraft) {
      a.age_at_acquisition = v;
      a.flight_hours = v;
      a.auto_maint_threshold = v;
    }
  });
  add_real(out, "reputation", [](GameState& g, double v) { g.airline.reputation = v; });
  add_real(out, "loan rate", [](GameState& g, double v) {
    // The id comes from the game's counter, so it can't clash with an existing record. The members
    // are filled by position, and only the fourth, the rate, is extreme.
    g.loans.push_back(engine::state::Loan{g.next_id++, 1'000'000, 1'000'000, v, 365, 5'000, 0, 0});
  });
  add_real(out, "event demand", [](GameState& g, double v) {
    engine::state::ActiveEvent e;
    e.id = g.next_id++;
    e.kind = engine::state::EventKind::DemandSurge;
    e.title = "Surge";
    e.start = g.minute;
    // Starts now and lasts 40 days, longer than the 30 days the play test runs, so the multiplier
    // stays in force for the whole run.
    e.end = g.minute + 40 * engine::state::MINUTES_PER_DAY;
    e.continent = 0;
    e.demand_mult = v;
    g.events.push_back(e);
  });

  out.push_back({"ledger totals at the ends", [](GameState& g) {
                   // Same sum, so cash still matches: one category at an end, another holding the rest.
                   auto& a = g.ledger.archived;
                   const __int128 total = static_cast<__int128>(a[0]) + a[4];
                   // Picks the end that leaves a remainder fitting in int64_t. With a total of -1,
                   // a[0] takes I64_MAX and a[4] becomes exactly I64_MIN; with -2 that would fall
                   // one short, so a[4] takes I64_MIN and a[0] becomes I64_MAX - 1.
                   const bool top = total >= -1;
                   a[0] = top ? I64_MAX : static_cast<int64_t>(total - I64_MIN);
                   a[4] = top ? static_cast<int64_t>(total - I64_MAX) : I64_MIN;
                 }});
  out.push_back({"ids near the top", [](GameState& g) {
                   // The counter holds the next id to hand out, so just one id remains before it
                   // reaches the maximum. The ledger counts its own ids in 64 bits and gets the
                   // same treatment.
                   g.next_id = U32_MAX - 1;
                   g.ledger.next_id = U64_MAX - 1;
                 }});
  out.push_back({"cash at the top", [](GameState& g) { set_cash(g, I64_MAX); }});
  out.push_back({"cash at the bottom", [](GameState& g) { set_cash(g, I64_MIN); }});
  out.push_back({"lease rates at the ends", [](GameState& g) {
                   bool top = true;
                   for (auto& a : g.aircraft) {
                     // Replaces whatever ownership the aircraft had, so the whole fleet becomes
                     // leased. The ends alternate, the first aircraft at the top and the second at
                     // the bottom; a fleet of one would only meet the top.
                     a.ownership = engine::state::Leased{top ? I64_MAX : I64_MIN, top ? I64_MAX : I64_MIN, 0};
                     top = !top;
                   }
                 }});
  // Every counter set to its maximum here would wrap to 0 on a plain increment, and adding to a
  // signed total at I64_MAX would be undefined behaviour.
  out.push_back({"totals at the top", [](GameState& g) {
                   g.airline.xp = U64_MAX;
                   g.stats.flights = U64_MAX;
                   g.stats.pax = {U64_MAX, U64_MAX, U64_MAX};
                   g.stats.cargo_kg = U64_MAX;
                   g.stats.revenue = I64_MAX;
                   g.stats.on_time = g.stats.delayed = g.stats.cancelled = g.stats.technical = U64_MAX;
                   g.stats.best_day_profit = I64_MAX;
                   for (auto& r : g.routes) {
                     r.stats.flights = r.stats.on_time = r.stats.delayed = r.stats.cancelled = U32_MAX;
                     r.stats.pax = {U64_MAX, U64_MAX, U64_MAX};
                     r.stats.cargo_kg = r.stats.seats_flown = U64_MAX;
                     r.stats.revenue = I64_MAX;
                     r.stats.costs = I64_MAX;
                     // The entries are pairs keyed by day. Only the amount changes, so the day
                     // windows still find them.
                     for (auto& d : r.daily_profit) d.second = I64_MAX;
                     for (auto& d : r.daily_flights) d.second = U32_MAX;
                   }
                   for (auto& a : g.aircraft) {
                     a.cycles = U32_MAX;
                     a.total_revenue = a.total_profit = I64_MAX;
                     a.pax_carried = a.seats_flown = U64_MAX;
                   }
                   for (auto& h : g.holdings) h.handled_pax = U32_MAX;
                   for (auto& r : g.reports) {
                     r.flights = r.on_time = r.delayed = r.cancelled = U32_MAX;
                     r.pax = r.cargo_kg = r.seats = U64_MAX;
                     for (auto& c : r.cats) c = I64_MAX;
                   }
                   // One below the maximum, so a step of one still fits and a step of two would
                   // pass the end.
                   for (auto& t : g.daily.tasks) t.progress = U64_MAX - 1;
                   g.daily.streak = g.daily.on_time_run = g.daily.game_day_cancels = U32_MAX;
                 }});
  // Only signed totals appear here, since the lowest value of an unsigned counter is an ordinary
  // 0. I64_MIN has no positive counterpart in int64_t, so code that negates one of these must
  // allow for that.
  out.push_back({"totals at the bottom", [](GameState& g) {
                   g.stats.revenue = I64_MIN;
                   g.stats.best_day_profit = I64_MIN;
                   for (auto& r : g.routes) {
                     r.stats.revenue = I64_MIN;
                     r.stats.costs = I64_MIN;
                     for (auto& d : r.daily_profit) d.second = I64_MIN;
                   }
                   for (auto& a : g.aircraft) a.total_revenue = a.total_profit = I64_MIN;
                   for (auto& r : g.reports)
                     for (auto& c : r.cats) c = I64_MIN;
                 }});
  return out;
}

}  // namespace absurd_saves

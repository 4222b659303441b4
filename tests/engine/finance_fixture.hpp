// A bare airline for the finance, loan, campaign and query tests: no staff,
// no fleet, one base, cash booked through the ledger, and helpers to read
// what a step booked and announced.
#pragma once

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "data/aircraft.hpp"
#include "data/airports.hpp"
#include "engine/design.hpp"
#include "engine/state.hpp"
#include "game_fixture.hpp"

namespace finance_fixture {

using engine::state::Aircraft;
using engine::state::GameState;
using engine::state::TxCategory;

inline constexpr uint64_t DAY = 1440;

using game_fixture::row;

// Normal difficulty, reputation 50, the clock at 06:00 of `day`.
inline GameState airline(int64_t cash = 1'000'000, uint32_t day = 0) {
  GameState g = game_fixture::bare_airline();
  g.airline.reputation = 50.0;
  g.minute = day * DAY + 360;
  auto& base = g.holding_mut_or_insert(row("JNB"));
  base.is_base = true;
  base.gates_owned = 2;
  if (cash != 0) g.post(TxCategory::InitialCapital, cash, "Initial capital");
  return g;
}

// Moves the cash to exactly `left`, through the ledger.
inline void leave_cash(GameState& g, int64_t left) { g.post(TxCategory::OtherIncome, left - g.cash, "adjust"); }

inline uint32_t add_owned(GameState& g, std::string_view type, std::string registration = "ZS-AAA") {
  Aircraft a;
  a.id = g.next_id++;
  a.type_id = std::string(type);
  a.registration = std::move(registration);
  a.base = a.location = row("JNB");
  a.cabin = data::aircraft::aircraft_type(type).default_cabin;
  a.purchase_price = data::aircraft::aircraft_type(type).price;
  a.acquired_at = g.minute;
  g.aircraft.push_back(a);
  return a.id;
}

inline uint32_t add_leased(GameState& g, std::string_view type, int64_t per_day, int64_t deposit,
                           std::string registration = "ZS-LLL") {
  uint32_t id = add_owned(g, type, std::move(registration));
  g.aircraft.back().ownership = engine::state::Leased{per_day, deposit, g.minute};
  return id;
}

// One ledger line as the tests compare it.
struct Line {
  TxCategory category;
  int64_t amount;
  std::string description;
  friend bool operator==(const Line&, const Line&) = default;
};

inline void PrintTo(const Line& l, std::ostream* os) {
  *os << "{" << engine::state::enum_name(l.category) << ", " << l.amount << ", \"" << l.description << "\"}";
}

inline std::vector<Line> lines_since(const GameState& g, std::size_t from) {
  std::vector<Line> out;
  for (std::size_t i = from; i < g.ledger.entries.size(); ++i) {
    const auto& t = g.ledger.entries[i];
    out.push_back({t.category, t.amount, t.description});
  }
  return out;
}

// Notification texts, oldest first, from the `n` newest.
inline std::vector<std::string> newest_texts(const GameState& g, std::size_t n) {
  std::vector<std::string> out;
  for (std::size_t i = std::min(n, g.notifications.size()); i > 0; --i) out.push_back(g.notifications[i - 1].text);
  return out;
}

// The whole state, for "a refusal changes nothing".
using game_fixture::same_state;
using game_fixture::state_fields;

inline engine::state::DayReport* report_of(GameState& g, uint32_t day) {
  for (auto& r : g.reports)
    if (r.day == day) return &r;
  return nullptr;
}

}  // namespace finance_fixture

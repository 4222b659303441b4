// Saves with finite but absurd numbers load and then play: no undefined
// behaviour (the sanitizer build runs these), no wrapped totals, cash equal
// to the ledger, and the played game still saves and loads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "absurd_saves.hpp"
#include "engine/rng.hpp"
#include "engine/save_codec.hpp"
#include "engine/save_slots.hpp"
#include "engine/sim.hpp"
#include "game_fixture.hpp"

namespace {

using engine::state::GameState;
using engine::state::MINUTES_PER_DAY;

constexpr uint64_t PLAY_DAYS = 30;

// A game with routes, rotations, leases and a few weeks of history.
const GameState& grown_game() { return game_fixture::grown_game(20); }

__int128 ledger_sum(const GameState& g) {
  __int128 sum = 0;
  for (int64_t v : g.ledger.archived) sum += v;
  for (const auto& t : g.ledger.entries) sum += t.amount;
  return sum;
}

// Plays a loaded game the way the clock does and checks what must hold after.
void play_and_check(GameState& g, uint64_t days) {
  auto rng = engine::rng::Rng::seeded(35);
  g.advance_with(days * MINUTES_PER_DAY, rng);
  EXPECT_TRUE(ledger_sum(g) == static_cast<__int128>(g.cash)) << "cash no longer matches the ledger";
  const std::string played = engine::save::encode_game(g);
  auto again = engine::save::load_text(played, "played");
  EXPECT_TRUE(again.has_value()) << (again ? "" : again.error());
}

}  // namespace

TEST(AbsurdSaves, EachLoadsAndPlaysAMonth) {
  const GameState& base = grown_game();
  ASSERT_FALSE(base.routes.empty());
  ASSERT_FALSE(base.flights.empty());
  for (const absurd_saves::Case& c : absurd_saves::cases()) {
    SCOPED_TRACE(c.name);
    GameState g = base;
    c.apply(g);
    auto loaded = engine::save::load_text(engine::save::encode_game(g), "absurd");
    ASSERT_TRUE(loaded.has_value()) << loaded.error();
    play_and_check(*loaded, PLAY_DAYS);
  }
}

// Counters already at the top of their range stay there instead of wrapping.
TEST(AbsurdSaves, TotalsAtTheTopStayThere) {
  constexpr uint64_t U64_MAX = std::numeric_limits<uint64_t>::max();
  constexpr uint32_t U32_MAX = std::numeric_limits<uint32_t>::max();
  constexpr int64_t I64_MAX = std::numeric_limits<int64_t>::max();
  for (const absurd_saves::Case& c : absurd_saves::cases()) {
    if (c.name != "totals at the top") continue;
    GameState g = grown_game();
    c.apply(g);
    auto loaded = engine::save::load_text(engine::save::encode_game(g), "absurd");
    ASSERT_TRUE(loaded.has_value()) << loaded.error();
    play_and_check(*loaded, 3);
    const GameState& p = *loaded;
    EXPECT_EQ(p.airline.xp, U64_MAX);
    EXPECT_EQ(p.stats.flights, U64_MAX);
    EXPECT_EQ(p.stats.pax[0], U64_MAX);
    EXPECT_EQ(p.stats.revenue, I64_MAX);
    EXPECT_EQ(p.stats.on_time, U64_MAX);
    EXPECT_EQ(p.stats.delayed, U64_MAX);
    for (const auto& r : p.routes) {
      EXPECT_EQ(r.stats.flights, U32_MAX);
      EXPECT_EQ(r.stats.pax[0], U64_MAX);
      EXPECT_EQ(r.stats.seats_flown, U64_MAX);
      EXPECT_EQ(r.stats.revenue, I64_MAX);
    }
    for (const auto& a : p.aircraft) {
      EXPECT_EQ(a.cycles, U32_MAX);
      EXPECT_EQ(a.pax_carried, U64_MAX);
    }
    return;
  }
  FAIL() << "no such case";
}

// A save whose id counters stand just below the top: new records keep
// getting ids that are unique and below the top, which the loaded-game check
// keeps free, so the played game still loads.
TEST(AbsurdSaves, IdsNearTheTopStayUniqueAndBelowIt) {
  GameState g = grown_game();
  g.next_id = std::numeric_limits<uint32_t>::max() - 1;
  g.ledger.next_id = std::numeric_limits<uint64_t>::max() - 1;
  auto loaded = engine::save::load_text(engine::save::encode_game(g), "ids");
  ASSERT_TRUE(loaded.has_value()) << loaded.error();
  play_and_check(*loaded, 3);
  const GameState& p = *loaded;

  std::vector<uint32_t> ids;
  for (const auto& f : p.flights) ids.push_back(f.id);
  for (const auto& f : p.flight_log) ids.push_back(f.id);
  for (const auto& n : p.notifications) ids.push_back(n.id);
  for (const auto& e : p.events) ids.push_back(e.id);
  for (const auto& a : p.aircraft) ids.push_back(a.id);
  for (const auto& r : p.routes) ids.push_back(r.id);
  for (const auto& s : p.schedules) ids.push_back(s.id);
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end()) << "an id was given twice";
  EXPECT_LT(ids.back(), std::numeric_limits<uint32_t>::max());
  EXPECT_EQ(p.next_id, std::numeric_limits<uint32_t>::max());

  std::vector<uint64_t> tx;
  for (const auto& t : p.ledger.entries) tx.push_back(t.id);
  std::sort(tx.begin(), tx.end());
  EXPECT_EQ(std::adjacent_find(tx.begin(), tx.end()), tx.end());
  EXPECT_LT(tx.back(), std::numeric_limits<uint64_t>::max());
}

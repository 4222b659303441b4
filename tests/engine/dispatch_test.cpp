// The autopilot's hourly dispatch keeps each route's rotations today and
// demand between aircraft until it adds a flight. Here it is held, hour by
// hour on grown games, against the plain walk that asks for every figure
// afresh for every aircraft: the games must come out the same to the byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/autopilot.hpp"
#include "engine/rng.hpp"
#include "engine/save_codec.hpp"
#include "engine/sim.hpp"
#include "engine/state.hpp"
#include "game_fixture.hpp"

namespace {

using engine::sim::DispatchCursors;
using engine::sim::Strategy;
using engine::state::Aircraft;
using engine::state::GameState;
using engine::state::Route;

// The dispatch as first written: the same steps, every figure looked up when
// it is used.
void plain_dispatch(GameState& g, DispatchCursors& cursors, bool prefer_last_route) {
  using namespace engine::sim;
  std::vector<uint32_t> ids;
  for (const Aircraft& a : g.aircraft) ids.push_back(a.id);
  std::vector<uint32_t> candidates;
  for (const uint32_t id : ids) {
    const std::optional<uint32_t> route_id = dispatch_route(g, id, cursors, prefer_last_route, candidates);
    if (!route_id) continue;
    const Route* r = g.route_by_id(*route_id);
    (void)dispatch_flight(g, id, *route_id, rotations_today(g, *route_id, g.minute / engine::time::MINUTES_PER_DAY),
                          pair_demand(g, r->origin, r->dest));
  }
}

}  // namespace

TEST(HandDispatch, MatchesThePlainWalkHourByHour) {
  for (const Strategy strategy : {Strategy::Grow, Strategy::Demo}) {
    engine::sim::Run run = engine::sim::Run::start(strategy);
    for (int d = 0; d < 12; ++d) run.play_day();
    std::size_t added = 0;
    for (int h = 0; h < 72; ++h) {
      SCOPED_TRACE(testing::Message() << engine::sim::strategy_name(strategy) << " hour " << h);
      GameState plain = run.game;
      DispatchCursors plain_cursors = run.dispatch_cursors;
      GameState kept = run.game;
      DispatchCursors kept_cursors = run.dispatch_cursors;
      plain_dispatch(plain, plain_cursors, true);
      engine::sim::hand_dispatch(kept, kept_cursors, true);
      ASSERT_EQ(engine::save::encode_game(kept), engine::save::encode_game(plain));
      ASSERT_EQ(kept_cursors, plain_cursors);
      added += kept.schedules.size() > run.game.schedules.size() ? 1 : 0;
      if (strategy == Strategy::Grow && h % 24 == 0) engine::sim::grow_day(run.game);
      run.play_hour();
    }
    if (strategy == Strategy::Grow) {
      EXPECT_GT(added, 0u);  // the walk did add flights
    }
  }
}

// Two idle aircraft want the same route, where one flight covers the day's
// demand: the second must see the flight the first was just given.
TEST(HandDispatch, TheNextAircraftCountsTheFlightJustAdded) {
  GameState g = game_fixture::jnb_game();
  Aircraft twin = g.aircraft.front();
  twin.id = g.take_id();
  twin.registration = "ZS-TWN";
  g.aircraft.push_back(twin);
  engine::sim::staff_up(g);
  for (Route& r : g.routes) r.popularity = 0.02;  // a handful of passengers a day
  for (auto& h : g.holdings) h.slots += 20;
  g.minute = 3 * engine::time::MINUTES_PER_DAY + 8 * 60;

  GameState plain = g;
  DispatchCursors plain_cursors;
  plain_dispatch(plain, plain_cursors, false);
  DispatchCursors kept_cursors;
  engine::sim::hand_dispatch(g, kept_cursors, false);
  auto one_offs = [](const GameState& game) {
    return std::count_if(game.schedules.begin(), game.schedules.end(), [](const auto& e) { return e.once_at.has_value(); });
  };
  EXPECT_EQ(one_offs(plain), 1);
  EXPECT_EQ(one_offs(g), 1);
  EXPECT_EQ(engine::save::encode_game(g), engine::save::encode_game(plain));
  EXPECT_EQ(kept_cursors, plain_cursors);
}

// A pass asks the game aircraft by aircraft at first and makes tables of
// every aircraft once it has asked a few times: a fleet of many idle
// aircraft at several bases, each hour against the plain walk, shows the
// tables (and the aircraft a flight was just added for) give the same game.
TEST(HandDispatch, ABigIdleFleetMatchesThePlainWalk) {
  GameState g = game_fixture::jnb_game();
  const Aircraft first = g.aircraft.front();
  for (int k = 0; k < 40; ++k) {
    Aircraft twin = first;
    twin.id = g.take_id();
    twin.registration = "ZS-T" + std::to_string(10 + k);
    g.aircraft.push_back(twin);
  }
  engine::sim::staff_up(g);
  for (auto& h : g.holdings) h.slots += 400;
  // Flights in the log and on the board, so that last routes and next
  // departures come from flights as well as from entries.
  g.minute = 3 * engine::time::MINUTES_PER_DAY + 6 * 60;
  DispatchCursors cursors;
  std::size_t added = 0;
  for (int h = 0; h < 30; ++h) {
    SCOPED_TRACE(testing::Message() << "hour " << h);
    GameState plain = g;
    DispatchCursors plain_cursors = cursors;
    plain_dispatch(plain, plain_cursors, h % 2 == 0);
    const std::size_t entries = g.schedules.size();
    engine::sim::hand_dispatch(g, cursors, h % 2 == 0);
    ASSERT_EQ(engine::save::encode_game(g), engine::save::encode_game(plain));
    ASSERT_EQ(cursors, plain_cursors);
    added += g.schedules.size() > entries ? g.schedules.size() - entries : 0;
    auto rng = engine::rng::Rng::seeded(static_cast<uint64_t>(h));
    g.advance_with(60, rng);
  }
  EXPECT_GT(added, 8u) << "flights were added while the tables were in use";
}

// The tables a busy pass makes of every aircraft answer as the questions
// asked aircraft by aircraft: on a grown airline hour by hour, and with a
// route closed behind its flights, a flight of an aircraft sold, an aircraft
// whose only history is in the log and an id given twice (the first counts).
TEST(HandDispatch, TablesOfTheFleetAnswerAsTheQuestionsOneByOne) {
  auto expect_tables = [](const GameState& g) {
    const auto next = g.next_departures();
    const auto last = g.last_routes();
    ASSERT_EQ(next.size(), g.aircraft.size());
    ASSERT_EQ(last.size(), g.aircraft.size());
    for (std::size_t k = 0; k < g.aircraft.size(); ++k) {
      const uint32_t id = g.aircraft[k].id;
      if (g.aircraft_by_id(id) != &g.aircraft[k]) continue;  // a later copy of an id
      SCOPED_TRACE(testing::Message() << "aircraft " << id);
      EXPECT_EQ(next[k], g.next_departure(id));
      EXPECT_EQ(last[k], g.last_route_of(id));
    }
  };
  engine::sim::Run run = engine::sim::Run::start(Strategy::Grow);
  for (int d = 0; d < 15; ++d) run.play_day();
  std::size_t known = 0;  // answers that are not empty
  for (int h = 0; h < 30; ++h) {
    SCOPED_TRACE(testing::Message() << "hour " << h);
    expect_tables(run.game);
    for (const auto& e : run.game.schedules) known += run.game.next_departure(e.aircraft_id) ? 1 : 0;
    run.play_hour();
  }
  EXPECT_GT(known, 0u);

  GameState g = run.game;
  ASSERT_GE(g.aircraft.size(), 3u);
  ASSERT_FALSE(g.flight_log.empty());
  Aircraft copy = g.aircraft.back();
  copy.base = g.aircraft.front().base;
  g.aircraft.push_back(copy);                              // an id given twice
  g.aircraft.erase(g.aircraft.begin());                    // its flights stay behind
  engine::state::Flight logged = g.flight_log.front();
  logged.aircraft_id = g.aircraft.front().id;
  logged.sched_dep = g.minute + 10'000;                    // the latest of its flights
  g.flight_log.push_back(logged);
  g.routes.erase(g.routes.begin());                        // flights and entries of a closed route
  expect_tables(g);
}

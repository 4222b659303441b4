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

// Games the screen benchmarks draw, each built once per process: the demo
// game and the demo strategy's airline grown for 60 days.
#pragma once

#include "engine/demo.hpp"
#include "engine/rng.hpp"
#include "engine/sim.hpp"
#include "engine/state.hpp"

namespace bench_games {

inline const engine::state::GameState& demo() {
  static const engine::state::GameState g = [] {
    engine::rng::Rng rng = engine::rng::Rng::seeded(2027);
    return engine::setup::demo_game_with(rng);
  }();
  return g;
}

inline const engine::state::GameState& grown() {
  static const engine::state::GameState g = [] {
    engine::sim::Run r = engine::sim::Run::start(engine::sim::Strategy::Grow);
    for (int d = 0; d < 60; ++d) r.play_day();
    return r.game;
  }();
  return g;
}

}  // namespace bench_games

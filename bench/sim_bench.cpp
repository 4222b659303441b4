// The balance simulation and the autopilot's dispatch. On a shared machine
// compare instruction counts: a year of the growth strategy as the command
// line runs it (a small airline of 2 to 17 aircraft),
//   valgrind --tool=callgrind --toggle-collect='engine::sim::run_simulation*'
//     build/tw_bench --benchmark_filter=BM_SimulateYearGrow
// and one simulated day of a big airline (26 to 160 aircraft),
//   valgrind --tool=callgrind --toggle-collect='*measured_sim_day*'
//     build/tw_bench --benchmark_filter='BM_SimDayFleet/160$' --benchmark_min_time=0.001
// (one command each; the second counts the one iteration callgrind runs).
#include <benchmark/benchmark.h>

#include <map>
#include <string>

#include "bench_games.hpp"
#include "engine/rng.hpp"
#include "engine/sim.hpp"
#include "engine/state.hpp"

using engine::sim::Run;
using engine::sim::Strategy;
using engine::state::GameState;

namespace {

// The demo game grown by the autopilot for 60 days: a dozen aircraft on daily
// rotations, the game a player has after a couple of months.
const Run& grown_run() {
  static const Run run = [] {
    Run r = Run::start(Strategy::Grow);
    for (int d = 0; d < 60; ++d) r.play_day();
    return r;
  }();
  return run;
}

}  // namespace

// A year of the growth strategy from the command line's entry point, report included.
static void BM_SimulateYearGrow(benchmark::State& state) {
  for (auto _ : state) {
    std::string report = engine::sim::run_simulation(365, Strategy::Grow);
    benchmark::DoNotOptimize(report.data());
  }
}
BENCHMARK(BM_SimulateYearGrow)->Unit(benchmark::kMillisecond)->Iterations(3);

// The "+1d" time skip: 1,440 minute steps on a grown game.
static void BM_SkipOneDay(benchmark::State& state) {
  const Run& base = grown_run();
  for (auto _ : state) {
    state.PauseTiming();
    GameState g = base.game;
    engine::rng::Rng rng = base.rng;
    state.ResumeTiming();
    g.advance_with(1440, rng);
    benchmark::DoNotOptimize(g.cash);
  }
  state.counters["aircraft"] = static_cast<double>(base.game.aircraft.size());
}
BENCHMARK(BM_SkipOneDay)->Unit(benchmark::kMillisecond);

// The autopilot's hourly dispatch on a grown game, over each hour of one day:
// the route checks, the departure searches and the one-off flights it adds.
static void BM_HandDispatchGrownDay(benchmark::State& state) {
  const Run& base = grown_run();
  for (auto _ : state) {
    state.PauseTiming();
    GameState g = base.game;
    engine::rng::Rng rng = base.rng;
    engine::sim::DispatchCursors cursors = base.dispatch_cursors;
    state.ResumeTiming();
    for (int h = 0; h < 24; ++h) {
      engine::sim::hand_dispatch(g, cursors, true);
      state.PauseTiming();
      g.advance_with(60, rng);  // the hour's minute steps are timed by BM_SkipOneDay
      state.ResumeTiming();
    }
    benchmark::DoNotOptimize(g.schedules.size());
  }
}
BENCHMARK(BM_HandDispatchGrownDay)->Unit(benchmark::kMillisecond);

namespace {

// The airlines of bench_games::fleet_of, one per size, built once.
const GameState& fleet(std::size_t aircraft) {
  static std::map<std::size_t, GameState> games;
  auto it = games.find(aircraft);
  if (it == games.end()) it = games.emplace(aircraft, bench_games::fleet_of(aircraft)).first;
  return it->second;
}

// A grow run on the airline, its generator and cursors as the 60-day run left them.
Run run_on(const GameState& g) {
  Run r = bench_games::grown_run();
  r.game = g;
  return r;
}

}  // namespace

namespace {
// The measured day on its own, for callgrind to count (the runs that build
// the airlines play days too).
[[gnu::noinline]] void measured_sim_day(Run& r) { r.play_day(); }
}  // namespace

// A simulated day of the growth strategy (the autopilot's day plan, then 24
// hours of its dispatch and 60 minute steps each) on airlines of 26, 50, 100
// and 160 aircraft: the autopilot's work should grow with the airline as the
// game's own day (BM_GameDayFleet) does.
static void BM_SimDayFleet(benchmark::State& state) {
  const Run base = run_on(fleet(std::size_t(state.range(0))));
  for (auto _ : state) {
    state.PauseTiming();
    Run r = base;
    state.ResumeTiming();
    measured_sim_day(r);
    benchmark::DoNotOptimize(r.game.cash);
  }
  state.counters["aircraft"] = double(base.game.aircraft.size());
  state.counters["routes"] = double(base.game.routes.size());
  state.counters["entries"] = double(base.game.schedules.size());
  state.counters["live"] = double(base.game.flights.size());
  state.counters["bases"] = double(base.game.bases().size());
}
BENCHMARK(BM_SimDayFleet)->Arg(26)->Arg(50)->Arg(100)->Arg(160)->Unit(benchmark::kMillisecond);

// The game's own day on the same airlines: 1,440 minute steps.
static void BM_GameDayFleet(benchmark::State& state) {
  const Run base = run_on(fleet(std::size_t(state.range(0))));
  for (auto _ : state) {
    state.PauseTiming();
    GameState g = base.game;
    engine::rng::Rng rng = base.rng;
    state.ResumeTiming();
    g.advance_with(1440, rng);
    benchmark::DoNotOptimize(g.cash);
  }
  state.counters["aircraft"] = double(base.game.aircraft.size());
}
BENCHMARK(BM_GameDayFleet)->Arg(26)->Arg(50)->Arg(100)->Arg(160)->Unit(benchmark::kMillisecond);

// The route planner headless (goal: its frame under 1 ms of CPU): the Routes
// screen with the planner open, in the side panel's width and in the compact
// window's, on the demo and on the demo grown for 60 days with a destination
// chosen, with a search typed, and on a game where no destination passes, so
// the default-destination search runs in every frame.
#include <benchmark/benchmark.h>

#include <string>

#include "bench_frame.hpp"
#include "bench_games.hpp"
#include "data/airports.hpp"
#include "engine/state.hpp"
#include "ui/screens/routes.hpp"
#include "ui/shell/panel.hpp"
#include "ui/shell/ui_state.hpp"

namespace {

namespace tk = ui::tk;
using engine::state::GameState;

constexpr float SIDE_W = ui::panel::PANEL_WIDTH - 2.0f * ui::panel::MARGIN;
constexpr float COMPACT_W = 1099.0f - 24.0f;
constexpr float CONTENT_H = 820.0f;

// The demo with a route to every airport that would pass: nothing is left
// to default to.
GameState saturated_game() {
  GameState g = bench_games::demo();
  const uint64_t home = g.bases().front();
  for (uint64_t r = 0; r < data::airports::AIRPORT_COUNT; ++r) {
    if (g.validate_route(home, r)) g.create_route(home, r, false);
  }
  return g;
}

void run(benchmark::State& st, GameState game, std::string search = {}) {
  bench_games::ScreenFrames frames;
  ui::UiState state;
  state.routes.routes_started = true;
  state.routes.route_planner_open = true;
  state.routes.route_plan_search = std::move(search);
  const float width = st.range(0) == 0 ? SIDE_W : COMPACT_W;
  const tk::Rect area = tk::Rect::from_min_size({400, 70}, {width, CONTENT_H});
  bench_games::time_frames(st, [&] {
    return frames.frame(area, [&](tk::Ui& ui) {
      ui.set_min_width(width);
      ui::routes::show(ui, game, state);
    });
  });
  st.counters["has_dest"] = state.routes.route_plan_dest ? 1.0 : 0.0;
}

void BM_RoutesPlannerDemo(benchmark::State& st) { run(st, bench_games::demo()); }
BENCHMARK(BM_RoutesPlannerDemo)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_RoutesPlannerGrown60d(benchmark::State& st) { run(st, bench_games::grown()); }
BENCHMARK(BM_RoutesPlannerGrown60d)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_RoutesPlannerBig160(benchmark::State& st) { run(st, bench_games::big()); }
BENCHMARK(BM_RoutesPlannerBig160)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A typed search: every airport's texts are lower-cased in every frame.
void BM_RoutesPlannerGrown60dSearch(benchmark::State& st) { run(st, bench_games::grown(), "  InTernational "); }
BENCHMARK(BM_RoutesPlannerGrown60dSearch)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_RoutesPlannerNoDestination(benchmark::State& st) { run(st, saturated_game()); }
BENCHMARK(BM_RoutesPlannerNoDestination)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

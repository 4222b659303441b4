// The route planner headless (goal: its frame under 1 ms of CPU): the Routes
// screen with the planner open, in the side panel's width and in the compact
// window's, on the demo and on the demo grown for 60 days with a destination
// chosen, with a search typed, and on a game where no destination passes, so
// the default-destination search runs in every frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench_games.hpp"

#include "data/airports.hpp"
#include "engine/demo.hpp"
#include "engine/sim.hpp"
#include "engine/state.hpp"
#include "ui/kit/theme.hpp"
#include "ui/screens/routes.hpp"
#include "ui/screens/routes_plan.hpp"
#include "ui/shell/panel.hpp"
#include "ui/shell/ui_state.hpp"
#include "ui/tk/context.hpp"
#include "ui/tk/ui.hpp"

namespace {

namespace tk = ui::tk;
using engine::state::GameState;

constexpr float SIDE_W = ui::panel::PANEL_WIDTH - 2.0f * ui::panel::MARGIN;
constexpr float COMPACT_W = 1099.0f - 24.0f;
constexpr float CONTENT_H = 820.0f;

const GameState& grown_game() {
  static const GameState game = [] {
    engine::sim::Run r = engine::sim::Run::start(engine::sim::Strategy::Grow);
    for (int d = 0; d < 60; ++d) r.play_day();
    return r.game;
  }();
  return game;
}

// The demo with a route to every airport that would pass: nothing is left
// to default to.
GameState saturated_game() {
  GameState g = engine::setup::demo_game();
  const uint64_t home = g.bases().front();
  for (uint64_t r = 0; r < data::airports::AIRPORT_COUNT; ++r) {
    if (g.validate_route(home, r)) g.create_route(home, r, false);
  }
  return g;
}

struct Screen {
  std::unique_ptr<tk::Context> ctx = tk::create_context();
  GameState game;
  ui::UiState state;
  float width;
  double time = 0.0;

  Screen(GameState g, float w) : game(std::move(g)), width(w) {
    ui::theme::install(*ctx);
    state.routes.routes_started = true;
    state.routes.route_planner_open = true;
  }
  tk::FrameOutput frame() {
    tk::FrameInput in;
    in.screen_rect = tk::Rect::from_xyxy(0, 0, 1600, 960);
    in.time = time;
    time += 1.0 / 60.0;
    return tk::run_frame(*ctx, in, [&](tk::Context& c) {
      const tk::Rect area = tk::Rect::from_min_size({400, 70}, {width, CONTENT_H});
      tk::Ui ui = tk::root_ui(c, tk::Id::make("plan_bench"), area, tk::layer_painter(c, tk::Layer::Foreground));
      ui.set_min_width(width);
      ui::routes::show(ui, game, state);
    });
  }
};

void run(benchmark::State& st, Screen& s) {
  for (int i = 0; i < 30; ++i) s.frame();  // fonts baked, animations settled
  std::size_t vertices = 0;
  for (auto _ : st) {
    const tk::FrameOutput out = s.frame();
    vertices = out.draw_data != nullptr ? std::size_t(out.draw_data->TotalVtxCount) : 0;
    benchmark::DoNotOptimize(out.draw_data);
  }
  st.counters["vertices"] = double(vertices);
  st.counters["has_dest"] = s.state.routes.route_plan_dest ? 1.0 : 0.0;
}

float width_of(const benchmark::State& st) { return st.range(0) == 0 ? SIDE_W : COMPACT_W; }

void BM_RoutesPlannerDemo(benchmark::State& st) {
  Screen s(engine::setup::demo_game(), width_of(st));
  run(st, s);
}
BENCHMARK(BM_RoutesPlannerDemo)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_RoutesPlannerGrown60d(benchmark::State& st) {
  Screen s(grown_game(), width_of(st));
  run(st, s);
}
BENCHMARK(BM_RoutesPlannerGrown60d)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_RoutesPlannerBig160(benchmark::State& st) {
  Screen s(bench_games::big(), width_of(st));
  run(st, s);
}
BENCHMARK(BM_RoutesPlannerBig160)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A typed search: every airport's texts are lower-cased in every frame.
void BM_RoutesPlannerGrown60dSearch(benchmark::State& st) {
  Screen s(grown_game(), width_of(st));
  s.state.routes.route_plan_search = "  InTernational ";
  run(st, s);
}
BENCHMARK(BM_RoutesPlannerGrown60dSearch)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_RoutesPlannerNoDestination(benchmark::State& st) {
  Screen s(saturated_game(), width_of(st));
  run(st, s);
}
BENCHMARK(BM_RoutesPlannerNoDestination)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

// The route detail headless (goal: under 1 ms of CPU a frame): the detail's
// own function in a column as wide as the side panel leaves it and as wide
// as the compact window gives it, on the demo's best route and on the route
// with the most aircraft of the demo grown for 60 days by the autopilot.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench_games.hpp"
#include "engine/demo.hpp"
#include "engine/sim.hpp"
#include "engine/state.hpp"
#include "ui/kit/theme.hpp"
#include "ui/screens/routes.hpp"
#include "ui/shell/ui_state.hpp"
#include "ui/tk/context.hpp"
#include "ui/tk/ui.hpp"

namespace {

namespace tk = ui::tk;
using engine::state::GameState;

constexpr float NARROW_W = 290.0f;  // the side panel's right column
constexpr float WIDE_W = 700.0f;    // the compact window's
constexpr float HEIGHT = 2400.0f;   // the whole detail, nothing culled

const GameState& grown_game() {
  static const GameState game = [] {
    engine::sim::Run r = engine::sim::Run::start(engine::sim::Strategy::Grow);
    for (int d = 0; d < 60; ++d) r.play_day();
    return r.game;
  }();
  return game;
}

uint32_t busiest_route(const GameState& g) {
  uint32_t best = g.routes.front().id;
  std::size_t most = 0;
  for (const engine::state::Route& r : g.routes) {
    const std::size_t n = ui::routes::assigned_aircraft(g.schedules, r.id).size();
    if (n > most) {
      most = n;
      best = r.id;
    }
  }
  return best;
}

struct Detail {
  std::unique_ptr<tk::Context> ctx = tk::create_context();
  GameState game;
  ui::UiState state;
  float width;
  double time = 0.0;

  Detail(GameState g, float w, uint32_t route_id) : game(std::move(g)), width(w) {
    ui::theme::install(*ctx);
    state.routes.selected_route = route_id;
  }
  tk::FrameOutput frame() {
    tk::FrameInput in;
    in.screen_rect = tk::Rect::from_xyxy(0, 0, 1600, HEIGHT + 100.0f);
    in.time = time;
    time += 1.0 / 60.0;
    return tk::run_frame(*ctx, in, [&](tk::Context& c) {
      const tk::Rect area = tk::Rect::from_min_size({100, 50}, {width, HEIGHT});
      tk::Ui ui = tk::root_ui(c, tk::Id::make("detail_bench"), area, tk::layer_painter(c, tk::Layer::Foreground));
      ui::routes::detail(ui, game, state);
    });
  }
};

void run(benchmark::State& st, Detail& s) {
  for (int i = 0; i < 60; ++i) s.frame();  // fonts baked, figures settled
  std::size_t vertices = 0;
  for (auto _ : st) {
    const tk::FrameOutput out = s.frame();
    vertices = out.draw_data != nullptr ? std::size_t(out.draw_data->TotalVtxCount) : 0;
    benchmark::DoNotOptimize(out.draw_data);
  }
  st.counters["aircraft"] = double(ui::routes::assigned_aircraft(s.game.schedules, *s.state.routes.selected_route).size());
  st.counters["vertices"] = double(vertices);
}

void BM_RouteDetailDemo(benchmark::State& st) {
  GameState g = engine::setup::demo_game();
  const uint32_t id = ui::routes::best_route(g)->id;
  Detail s(std::move(g), float(st.range(0)), id);
  run(st, s);
}
BENCHMARK(BM_RouteDetailDemo)->Arg(int(NARROW_W))->Arg(int(WIDE_W))->Unit(benchmark::kMicrosecond);

void BM_RouteDetailGrown60dBusiest(benchmark::State& st) {
  const GameState& g = grown_game();
  Detail s(g, float(st.range(0)), busiest_route(g));
  run(st, s);
}
BENCHMARK(BM_RouteDetailGrown60dBusiest)->Arg(int(NARROW_W))->Arg(int(WIDE_W))->Unit(benchmark::kMicrosecond);

void BM_RouteDetailBig160Busiest(benchmark::State& st) {
  const GameState& g = bench_games::big();
  Detail s(g, float(st.range(0)), busiest_route(g));
  run(st, s);
}
BENCHMARK(BM_RouteDetailBig160Busiest)->Arg(int(NARROW_W))->Arg(int(WIDE_W))->Unit(benchmark::kMicrosecond);

}  // namespace

// The route detail headless (goal: under 1 ms of CPU a frame): the detail's
// own function in a column as wide as the side panel leaves it and as wide
// as the compact window gives it, on the demo's best route and on the route
// with the most aircraft of the demo grown for 60 days by the autopilot.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench_frame.hpp"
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
  bench_games::ScreenFrames frames;
  GameState game;
  ui::UiState state;
  float width;

  Detail(const GameState& g, float w, uint32_t route_id) : game(g), width(w) {
    frames.screen = tk::Rect::from_xyxy(0, 0, 1600, HEIGHT + 100.0f);
    state.routes.selected_route = route_id;
  }
  tk::FrameOutput frame() {
    return frames.frame(tk::Rect::from_min_size({100, 50}, {width, HEIGHT}),
                        [&](tk::Ui& ui) { ui::routes::detail(ui, game, state); });
  }
};

void run(benchmark::State& st, Detail& s) {
  bench_games::time_frames(st, [&] { return s.frame(); });
  st.counters["aircraft"] = double(ui::routes::assigned_aircraft(s.game.schedules, *s.state.routes.selected_route).size());
}

void BM_RouteDetailDemo(benchmark::State& st) {
  const GameState& g = bench_games::demo();
  Detail s(g, float(st.range(0)), ui::routes::best_route(g)->id);
  run(st, s);
}
BENCHMARK(BM_RouteDetailDemo)->Arg(int(NARROW_W))->Arg(int(WIDE_W))->Unit(benchmark::kMicrosecond);

void BM_RouteDetailGrown60dBusiest(benchmark::State& st) {
  const GameState& g = bench_games::grown();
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

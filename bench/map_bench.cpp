// One headless frame of the world map (goal: under 2 ms of CPU) at 1600 x 960
// with the side panel closed: on the demo game, on the demo grown for 60 days
// by the grow strategy and on the
// 160-aircraft airline of bench_games, with the camera over the whole world
// (zoom 1) and close over Johannesburg (zoom 40). The map's still layers are
// cached as the window keeps them (their passes taken as drawn), so a still
// camera paints only what moves; a panning camera (moved every frame, as in a
// drag) paints them every frame from the land cache, which keeps the land
// and coasts scaled to the zoom; the zooming runs change the zoom every
// frame, so every frame builds the land cache again. Also the one-time build
// of the land geometry.
#include <benchmark/benchmark.h>

#include <cfloat>
#include <cmath>
#include <memory>

#include "bench_frame.hpp"
#include "bench_games.hpp"
#include "data/airports.hpp"
#include "engine/demo.hpp"
#include "engine/rng.hpp"
#include "engine/sim.hpp"
#include "engine/state.hpp"
#include "ui/air3d/cache.hpp"
#include "ui/kit/theme.hpp"
#include "ui/map/land.hpp"
#include "ui/map/map.hpp"
#include "ui/map/overlays.hpp"
#include "ui/map/view.hpp"
#include "ui/tk/popup.hpp"
#include "ui/offscreen/picture_store.hpp"
#include "ui/shell/ui_state.hpp"
#include "ui/tk/context.hpp"
#include "ui/tk/layer_cache.hpp"
#include "ui/tk/ui.hpp"

namespace {

namespace tk = ui::tk;
using engine::state::GameState;

using bench_games::big;
using bench_games::demo;
using bench_games::grown;

struct Camera {
  double x, y;
  float zoom;
};
const Camera WORLD{0.5, 0.5, 1.0f};
const Camera CLOSE = [] {
  const auto& jnb = data::airports::AIRPORTS[data::airports::airport_index("JNB").value()];
  const ui::map::PointD p = ui::map::project(jnb.lat, jnb.lon);
  return Camera{p.x, p.y, 40.0f};
}();

struct MapBench : bench_games::PictureFrames {
  GameState game;
  ui::UiState st;

  MapBench(const GameState& g, const Camera& cam) : PictureFrames(1600, 960), game(g) {
    in.pointer = ImVec2(-FLT_MAX, -FLT_MAX);
    st.map.view_set = true;
    st.map.centre = {cam.x, cam.y};
    st.map.zoom = cam.zoom;
    tk::enable_offscreen_layers(*ctx, true);
    settle([&] { frame(); });
  }
  tk::FrameOutput frame() {
    const tk::FrameOutput out = run([&](tk::Context& c) {
      // The central area between the top bar and the dock.
      tk::Ui root = tk::root_ui(c, tk::Id::make("bench_map"), tk::Rect::from_xyxy(0, 74, 1600, 886),
                                tk::layer_painter(c, tk::Layer::Background));
      ui::map::show(root, game, st);
    });
    tk::passes_drawn(*ctx, out);
    return out;
  }
};

// What the frame shows besides the map: the plain strips, the planner with
// an airport under the pointer, or the country list open.
enum class Extra { None, PlannerHover, CountryOpen };

// How the camera moves between frames.
enum class Move { Still, Pan, Zoom };

void run(benchmark::State& state, const GameState& g, const Camera& cam, Extra extra = Extra::None,
         Move move = Move::Still) {
  MapBench f(g, cam);
  if (extra == Extra::PlannerHover) {
    f.st.map.enter_planner(f.game.bases(), f.game.airline.home_airport, std::nullopt);
    const auto& cpt = data::airports::AIRPORTS[data::airports::airport_index("CPT").value()];
    const tk::Rect vr = ui::map::view_rect(f.st.map.map_rect, f.st.map.panel_width);
    const ui::map::View v{vr, f.st.map.centre, double(vr.width()) * double(f.st.map.zoom)};
    const ui::map::PointD w = ui::map::project(cpt.lat, cpt.lon);
    f.in.pointer = v.to_screen(w, std::round(v.centre.x - w.x));
    for (int i = 0; i < 5; ++i) f.frame();
  } else if (extra == Extra::CountryOpen) {
    tk::open_popup(*f.ctx, ui::map::filter_popup_id("map_country"));
    for (int i = 0; i < 5; ++i) f.frame();
    if (!tk::any_popup_open(*f.ctx)) state.SkipWithError("the country list did not open");
  }
  double step = 1e-4 / double(cam.zoom);
  float zoom_step = 1.01f;
  uint32_t builds0 = 0;
  int calls = 0;
  bench_games::time_frames(state, [&] {
    if (++calls == bench_games::WARMUP_FRAMES + 1) builds0 = f.st.map.land_cache.builds;  // the timed frames' only
    if (move == Move::Pan) {
      // Back and forth, so the camera stays over the same place.
      if (std::abs(f.st.map.centre.x - cam.x) > 50.0 * std::abs(step)) step = -step;
      f.st.map.centre.x += step;
    } else if (move == Move::Zoom) {
      // In and out by 1 % a frame, as the wheel's easing does.
      if (std::abs(f.st.map.zoom / cam.zoom - 1.0f) > 0.2f) zoom_step = 1.0f / zoom_step;
      f.st.map.zoom *= zoom_step;
    }
    return f.frame();
  });
  state.counters["land_builds"] = benchmark::Counter(double(f.st.map.land_cache.builds - builds0), benchmark::Counter::kAvgIterations);
  state.counters["routes"] = double(f.game.routes.size());
  state.counters["aircraft"] = double(f.game.aircraft.size());
}

void BM_MapDemoWorld(benchmark::State& s) { run(s, demo(), WORLD); }
void BM_MapDemoClose(benchmark::State& s) { run(s, demo(), CLOSE); }
void BM_MapGrown60World(benchmark::State& s) { run(s, grown(), WORLD); }
void BM_MapGrown60Close(benchmark::State& s) { run(s, grown(), CLOSE); }
void BM_MapGrown60WorldPanning(benchmark::State& s) { run(s, grown(), WORLD, Extra::None, Move::Pan); }
void BM_MapGrown60ClosePanning(benchmark::State& s) { run(s, grown(), CLOSE, Extra::None, Move::Pan); }
void BM_MapGrown60WorldZooming(benchmark::State& s) { run(s, grown(), {0.5, 0.5, 1.3f}, Extra::None, Move::Zoom); }
void BM_MapGrown60CloseZooming(benchmark::State& s) { run(s, grown(), {CLOSE.x, CLOSE.y, 30.0f}, Extra::None, Move::Zoom); }
BENCHMARK(BM_MapDemoWorld)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MapDemoClose)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MapGrown60World)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MapGrown60Close)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MapGrown60WorldPanning)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MapGrown60ClosePanning)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MapGrown60WorldZooming)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MapGrown60CloseZooming)->Unit(benchmark::kMicrosecond);
void BM_MapBig160World(benchmark::State& s) { run(s, big(), WORLD); }
void BM_MapBig160Close(benchmark::State& s) { run(s, big(), CLOSE); }
void BM_MapBig160WorldPanning(benchmark::State& s) { run(s, big(), WORLD, Extra::None, Move::Pan); }
void BM_MapBig160PlannerHover(benchmark::State& s) { run(s, big(), WORLD, Extra::PlannerHover); }
BENCHMARK(BM_MapBig160World)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MapBig160Close)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MapBig160WorldPanning)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MapBig160PlannerHover)->Unit(benchmark::kMicrosecond);

void BM_MapDemoPlannerHover(benchmark::State& s) { run(s, demo(), WORLD, Extra::PlannerHover); }
void BM_MapGrown60PlannerHover(benchmark::State& s) { run(s, grown(), WORLD, Extra::PlannerHover); }
void BM_MapDemoCountryListOpen(benchmark::State& s) { run(s, demo(), WORLD, Extra::CountryOpen); }
void BM_MapGrown60CountryListOpen(benchmark::State& s) { run(s, grown(), WORLD, Extra::CountryOpen); }
BENCHMARK(BM_MapDemoPlannerHover)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MapGrown60PlannerHover)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MapDemoCountryListOpen)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MapGrown60CountryListOpen)->Unit(benchmark::kMicrosecond);

void BM_MapBuildGeo(benchmark::State& s) {
  for (auto _ : s) benchmark::DoNotOptimize(ui::map::build_geo());
}
BENCHMARK(BM_MapBuildGeo)->Unit(benchmark::kMillisecond);

}  // namespace

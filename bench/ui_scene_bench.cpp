// The scene background behind every screen, painted every frame: one whole
// frame of it (land dot mesh, markers, arcs, gradients, tessellation) at a
// common laptop size and at 1440p, and the one-time land dot build.
#include <benchmark/benchmark.h>

#include <memory>

#include "data/world.hpp"
#include "ui/kit/backdrop.hpp"
#include "ui/kit/theme.hpp"
#include "ui/tk/context.hpp"

namespace {

namespace tk = ui::tk;

void BM_SceneFrame(benchmark::State& state) {
  const auto w = float(state.range(0)), h = float(state.range(1));
  auto ctx = tk::create_context();
  ui::theme::install(*ctx);
  tk::FrameInput in;
  in.screen_rect = tk::Rect::from_xyxy(0, 0, w, h);
  double t = 3.0;
  auto frame = [&] {
    in.time = t;
    t += 1.0 / 60.0;
    return tk::run_frame(*ctx, in, [&](tk::Context& c) {
      ui::hud::scene_background(tk::layer_painter(c, tk::Layer::Background), in.screen_rect, *in.time);
    });
  };
  ui::hud::land_dots();  // built once per process, outside the timing
  frame();
  std::size_t vertices = 0;
  for (auto _ : state) {
    const tk::FrameOutput out = frame();
    vertices = std::size_t(out.draw_data->TotalVtxCount);
    benchmark::DoNotOptimize(out.draw_data);
  }
  state.counters["vertices"] = double(vertices);
  state.counters["dots"] = double(ui::hud::land_dots().size());
}
BENCHMARK(BM_SceneFrame)->Args({1600, 960})->Args({2560, 1440})->Unit(benchmark::kMicrosecond);

void BM_LandDotBuild(benchmark::State& state) {
  const data::world::World& world = data::world::world();
  for (auto _ : state) benchmark::DoNotOptimize(ui::hud::build_land_dots(world.triangles).size());
  state.counters["triangles"] = double(world.triangles.size() / 3);
}
BENCHMARK(BM_LandDotBuild)->Unit(benchmark::kMillisecond);

}  // namespace

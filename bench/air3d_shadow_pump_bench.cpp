// Shadow maps built in budgeted pieces: the longest single piece (the most a
// pump can pass its deadline by while building a map), and the pump frames of
// a cold cache whose first picture needs a fresh 2048 map, set against the
// whole map made in one go as the pump used to.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "ui/air3d/cache.hpp"
#include "ui/offscreen/sheet.hpp"

namespace {

namespace air3d = ui::air3d;
namespace cache = ui::air3d::cache;
using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

ui::tk::Context& fonts() {
  static const std::unique_ptr<ui::tk::Context> ctx = air3d::font_context();
  return *ctx;
}

// Pieces with a deadline already past: one piece a call.
void BM_ShadowBuildPieces(benchmark::State& state) {
  const auto size = std::size_t(state.range(0));
  const air3d::mesh::Mesh mesh = air3d::mesh::build(*air3d::spec::spec("A388"));
  double worst = 0.0, total = 0.0;
  uint64_t pieces = 0, maps = 0;
  for (auto _ : state) {
    air3d::raster::ShadowBuild build(mesh, air3d::raster::LIGHT_DIR, size);
    for (;;) {
      const Clock::time_point t0 = Clock::now();
      const bool done = build.step(mesh, Clock::time_point{});
      const double ms = ms_since(t0);
      worst = std::max(worst, ms);
      total += ms;
      pieces++;
      if (done) break;
    }
    benchmark::DoNotOptimize(std::move(build).finish().depth.data());
    maps++;
  }
  state.counters["pieces_per_map"] = double(pieces) / double(std::max<uint64_t>(maps, 1));
  state.counters["piece_ms_worst"] = worst;
  state.counters["map_ms_mean"] = total / double(std::max<uint64_t>(maps, 1));
}
BENCHMARK(BM_ShadowBuildPieces)->Arg(1024)->Arg(2048)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The whole map in one call, on fresh memory each time: what one frame cost
// when the pump built a map outright.
void BM_ShadowMapOneGo(benchmark::State& state) {
  const air3d::mesh::Mesh mesh = air3d::mesh::build(*air3d::spec::spec("A388"));
  for (auto _ : state)
    benchmark::DoNotOptimize(air3d::raster::ShadowMap(mesh, air3d::raster::LIGHT_DIR, 2048).depth.data());
}
BENCHMARK(BM_ShadowMapOneGo)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// A cold cache asked for one picture whose map is 2048 (a preview 1100 x 600:
// the preview job itself is small). Frames are told apart: the first (it
// makes the job), those that built map pieces, and the rest.
void BM_CachePumpFreshShadowMap(benchmark::State& state) {
  const bool hq = state.range(0) != 0;
  benchmark::DoNotOptimize(air3d::demo_brand().livery(fonts()).name.data.data());
  double first = 0.0, worst_map = 0.0, worst_rest = 0.0;
  uint64_t frames = 0, map_frames = 0, runs = 0;
  for (auto _ : state) {
    cache::Cache c;
    c.store.load = [](const std::string&, uint32_t, uint32_t, std::vector<uint8_t>) { return cache::next_texture_id(); };
    c.store.release = [](ImTextureID) {};
    cache::Req r;
    r.brand = air3d::demo_brand();
    r.code = "A388";
    r.size = hq ? cache::Size2{1024, 560} : cache::Size2{1100, 600};
    r.view = air3d::PictureView{30.0f, 9.0f, true};
    r.hq = hq;
    // Mesh and livery are ready, as after the first picture of the type.
    c.meshes.emplace("A388", air3d::mesh::build(*air3d::spec::spec("A388")));
    for (uint64_t f = 0; !c.image(r) && f < 10'000; ++f) {
      const bool map_before = c.pending_shadow.has_value() || !c.shadows.contains({"A388", 2048});
      const Clock::time_point t0 = Clock::now();
      c.pump(fonts());
      const double ms = ms_since(t0);
      if (f == 0) {
        first = std::max(first, ms);
      } else if (map_before) {
        worst_map = std::max(worst_map, ms);
        map_frames++;
      } else {
        worst_rest = std::max(worst_rest, ms);
      }
      frames++;
    }
    runs++;
  }
  state.counters["frames_per_picture"] = double(frames) / double(std::max<uint64_t>(runs, 1));
  state.counters["map_frames_after_first"] = double(map_frames) / double(std::max<uint64_t>(runs, 1));
  state.counters["first_pump_ms_worst"] = first;
  state.counters["map_pump_ms_worst"] = worst_map;
  state.counters["other_pump_ms_worst"] = worst_rest;
  state.counters["budget_ms"] = cache::BUDGET_MS;
}
BENCHMARK(BM_CachePumpFreshShadowMap)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

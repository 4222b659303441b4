// Cost of aircraft pictures: one full-quality 500 x 270 picture, a half-size
// preview, the phases of a job apart, the pieces a picture cache pays per
// frame, and the whole review sheet.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "ui/air3d/livery.hpp"
#include "ui/air3d/mesh.hpp"
#include "ui/air3d/render.hpp"
#include "ui/air3d/shadow.hpp"
#include "ui/air3d/workers.hpp"
#include "ui/offscreen/sheet.hpp"

namespace {

namespace air3d = ui::air3d;

// Everything a picture borrows, built once: the pictures alone are timed.
struct Fixture {
  const air3d::spec::Spec* spec = air3d::spec::spec("A320");
  air3d::mesh::Mesh mesh = air3d::mesh::build(*spec);
  air3d::raster::ShadowMap shadow{mesh, air3d::raster::LIGHT_DIR, 1024};
  air3d::OwnedLivery livery = [] {
    const auto ctx = air3d::font_context();
    return air3d::demo_brand().livery(*ctx);
  }();
};

const Fixture& fixture() {
  static const Fixture f;
  return f;
}

void render(benchmark::State& state, std::size_t w, std::size_t h, bool hq, std::size_t workers = 0) {
  const Fixture& f = fixture();
  const air3d::LiveryView view = f.livery.view();
  for (auto _ : state) {
    air3d::Job job(f.mesh.positions, f.spec->length, air3d::SHEET_VIEW, w, h, hq);
    job.workers = workers;
    while (!job.step(*f.spec, f.mesh, f.shadow, view, std::nullopt)) {
    }
    const std::vector<uint8_t> px = std::move(job).finish();
    benchmark::DoNotOptimize(px.data());
  }
  state.counters["threads"] = double(workers == 0 ? air3d::available_workers() : workers);
  state.counters["triangles"] = double(f.mesh.triangles.size());
}

void BM_Air3dFullQuality500x270(benchmark::State& state) { render(state, 500, 270, true); }
BENCHMARK(BM_Air3dFullQuality500x270)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same on one shading thread: the whole work of a picture.
void BM_Air3dFullQuality500x270OneThread(benchmark::State& state) { render(state, 500, 270, true, 1); }
BENCHMARK(BM_Air3dFullQuality500x270OneThread)->Unit(benchmark::kMillisecond)->UseRealTime();

// Side by side with the one-thread run: the ratio is what more cores buy.
void BM_Air3dFullQuality500x270EightWorkers(benchmark::State& state) { render(state, 500, 270, true, 8); }
BENCHMARK(BM_Air3dFullQuality500x270EightWorkers)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Air3dFullQuality500x270TwoWorkers(benchmark::State& state) { render(state, 500, 270, true, 2); }
BENCHMARK(BM_Air3dFullQuality500x270TwoWorkers)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Air3dPreview500x270EightWorkers(benchmark::State& state) { render(state, 500, 270, false, 8); }
BENCHMARK(BM_Air3dPreview500x270EightWorkers)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Air3dPreview500x270(benchmark::State& state) { render(state, 500, 270, false); }
BENCHMARK(BM_Air3dPreview500x270)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Air3dPreview500x270OneThread(benchmark::State& state) { render(state, 500, 270, false, 1); }
BENCHMARK(BM_Air3dPreview500x270OneThread)->Unit(benchmark::kMillisecond)->UseRealTime();

// The rasterisation phase alone, chunk by chunk as the picture cache steps
// it, on one thread, on eight and on all the machine has.
void raster_phase(benchmark::State& state, std::size_t workers) {
  const Fixture& f = fixture();
  const air3d::LiveryView view = f.livery.view();
  for (auto _ : state) {
    air3d::Job job(f.mesh.positions, f.spec->length, air3d::SHEET_VIEW, 500, 270, true);
    job.workers = workers;
    // A deadline in the past: each call rasterises one chunk.
    while (job.next_tri < f.mesh.triangles.size())
      job.step(*f.spec, f.mesh, f.shadow, view, air3d::Clock::time_point{});
    benchmark::DoNotOptimize(job.depth.data());
  }
  state.counters["threads"] = double(workers == 0 ? air3d::available_workers() : workers);
}
void BM_Air3dRasterPhase500x270(benchmark::State& state) { raster_phase(state, 0); }
BENCHMARK(BM_Air3dRasterPhase500x270)->Unit(benchmark::kMillisecond)->UseRealTime();
void BM_Air3dRasterPhase500x270OneThread(benchmark::State& state) { raster_phase(state, 1); }
BENCHMARK(BM_Air3dRasterPhase500x270OneThread)->Unit(benchmark::kMillisecond)->UseRealTime();
void BM_Air3dRasterPhase500x270EightWorkers(benchmark::State& state) { raster_phase(state, 8); }
BENCHMARK(BM_Air3dRasterPhase500x270EightWorkers)->Unit(benchmark::kMillisecond)->UseRealTime();

// One job as the picture cache steps it (a deadline already past: one chunk
// or band a call), taken apart: making the job, its first step, its longest
// step and finishing it. The pump pays each of these within one frame.
void BM_Air3dJobPieces(benchmark::State& state) {
  const Fixture& f = fixture();
  const air3d::LiveryView view = f.livery.view();
  const auto w = std::size_t(state.range(0)), h = std::size_t(state.range(1));
  const bool hq = state.range(2) != 0;
  using Ms = std::chrono::duration<double, std::milli>;
  double make = 0.0, make_worst = 0.0, first = 0.0, first_worst = 0.0, worst = 0.0, finish = 0.0;
  uint64_t jobs = 0, steps = 0;
  for (auto _ : state) {
    auto t0 = air3d::Clock::now();
    air3d::Job job(f.mesh.positions, f.spec->length, air3d::SHEET_VIEW, w, h, hq);
    const double m = Ms(air3d::Clock::now() - t0).count();
    make += m;
    make_worst = std::max(make_worst, m);
    for (bool done = false; !done;) {
      t0 = air3d::Clock::now();
      done = job.step(*f.spec, f.mesh, f.shadow, view, air3d::Clock::time_point{});
      const double ms = Ms(air3d::Clock::now() - t0).count();
      if (job.next_tri == std::min(air3d::RASTER_CHUNK, f.mesh.triangles.size()) && job.next_row == 0) {
        first += ms;
        first_worst = std::max(first_worst, ms);
      }
      worst = std::max(worst, ms);
      steps++;
    }
    t0 = air3d::Clock::now();
    const std::vector<uint8_t> px = std::move(job).finish();
    finish += Ms(air3d::Clock::now() - t0).count();
    benchmark::DoNotOptimize(px.data());
    jobs++;
  }
  const double n = double(std::max<uint64_t>(jobs, 1));
  state.counters["make_ms"] = make / n;
  state.counters["make_ms_worst"] = make_worst;
  state.counters["first_step_ms"] = first / n;
  state.counters["first_step_ms_worst"] = first_worst;
  state.counters["step_ms_worst"] = worst;
  state.counters["steps"] = double(steps) / n;
  state.counters["finish_ms"] = finish / n;
}
BENCHMARK(BM_Air3dJobPieces)
    ->Args({215, 140, 1})
    ->Args({500, 270, 1})
    ->Args({1024, 560, 1})
    ->Args({500, 270, 0})
    ->Args({1100, 600, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

void BM_Air3dShadowMap1024(benchmark::State& state) {
  const Fixture& f = fixture();
  for (auto _ : state) {
    const air3d::raster::ShadowMap map(f.mesh, air3d::raster::LIGHT_DIR, 1024);
    benchmark::DoNotOptimize(map.depth.data());
  }
}
BENCHMARK(BM_Air3dShadowMap1024)->Unit(benchmark::kMillisecond)->UseRealTime();

// What a band pays to use the workers: waking eight sleeping ones, against
// starting and joining eight threads.
void BM_Air3dWakeEightWorkers(benchmark::State& state) {
  for (auto _ : state) air3d::workers::run(8, [](std::size_t i) { benchmark::DoNotOptimize(i); });
}
BENCHMARK(BM_Air3dWakeEightWorkers)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_Air3dStartEightThreads(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < 8; ++i) threads.emplace_back([i] { benchmark::DoNotOptimize(i); });
    for (auto& t : threads) t.join();
  }
}
BENCHMARK(BM_Air3dStartEightThreads)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_Air3dWholeSheetOneWorker(benchmark::State& state) {
  for (auto _ : state) {
    const air3d::SheetImage sheet = air3d::sample_sheet("all", 1);
    benchmark::DoNotOptimize(sheet.rgba.data());
  }
  state.counters["threads"] = 1;
}
BENCHMARK(BM_Air3dWholeSheetOneWorker)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_Air3dWholeSheet(benchmark::State& state) {
  for (auto _ : state) {
    const air3d::SheetImage sheet = air3d::sample_sheet("all");
    benchmark::DoNotOptimize(sheet.rgba.data());
  }
  state.counters["threads"] = double(air3d::available_workers());
}
BENCHMARK(BM_Air3dWholeSheet)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

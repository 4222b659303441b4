// What more shading workers buy, as ratios measured side by side: the same
// picture (or the whole review sheet) made in turn with one worker and with
// more, round after round, each figure the median of its rounds. Taking the
// turns within one process and one minute keeps a busy, shared machine from
// favouring one side; the ratios are what to compare between machines.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "ui/air3d/livery.hpp"
#include "ui/air3d/mesh.hpp"
#include "ui/air3d/render.hpp"
#include "ui/air3d/shadow.hpp"
#include "ui/offscreen/sheet.hpp"

namespace {

namespace air3d = ui::air3d;
using Ms = std::chrono::duration<double, std::milli>;

struct Scene {
  const air3d::spec::Spec* spec = air3d::spec::spec("A320");
  air3d::mesh::Mesh mesh = air3d::mesh::build(*spec);
  air3d::raster::ShadowMap shadow{mesh, air3d::raster::LIGHT_DIR, air3d::SHEET_SHADOW_SIZE};
  air3d::OwnedLivery livery = [] {
    const auto ctx = air3d::font_context();
    return air3d::demo_brand().livery(*ctx);
  }();
};

const Scene& scene() {
  static const Scene s;
  return s;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n == 0 ? 0.0 : n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

double time_ms(const std::function<void()>& f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return Ms(std::chrono::steady_clock::now() - t0).count();
}

// One A320 picture at 500 x 270 run to completion with `workers`.
void picture(bool hq, std::size_t workers) {
  const Scene& s = scene();
  air3d::Job job(s.mesh.positions, s.spec->length, air3d::SHEET_VIEW, 500, 270, hq);
  job.workers = workers;
  while (!job.step(*s.spec, s.mesh, s.shadow, s.livery.view(), std::nullopt)) {
  }
  const std::vector<uint8_t> px = std::move(job).finish();
  benchmark::DoNotOptimize(px.data());
}

// Rounds of the picture with 1, 2, 8 and all workers in turn. Counters:
// the one-worker median in ms, and each other count's median over it.
void worker_ratios(benchmark::State& state, bool hq) {
  const std::size_t all = air3d::available_workers();
  const std::size_t counts[] = {1, 2, 8, all};
  std::vector<double> times[4];
  picture(hq, all);  // the pool's threads and the sample memory, made before timing
  for (auto _ : state) {
    for (std::size_t i = 0; i < 4; ++i) {
      // Each count once untimed first: the buffers a picture reuses were
      // last written by other cores, which would burden one worker alone.
      picture(hq, counts[i]);
      times[i].push_back(time_ms([&] { picture(hq, counts[i]); }));
    }
  }
  const double one = median(times[0]);
  state.counters["ms_1_worker"] = one;
  state.counters["ratio_2_to_1"] = median(times[1]) / one;
  state.counters["ratio_8_to_1"] = median(times[2]) / one;
  state.counters["ratio_all_to_1"] = median(times[3]) / one;
  state.counters["all_workers"] = double(all);
}

void BM_Air3dWorkerRatiosFullQuality500x270(benchmark::State& state) { worker_ratios(state, true); }
BENCHMARK(BM_Air3dWorkerRatiosFullQuality500x270)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(15);

void BM_Air3dWorkerRatiosPreview500x270(benchmark::State& state) { worker_ratios(state, false); }
BENCHMARK(BM_Air3dWorkerRatiosPreview500x270)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(31);

// The phases of the full-quality picture with 1, 8 and all workers in turn:
// making the job, rasterising, shading, finishing. Counters: each phase's
// one-worker median in ms and the eight-worker median over it, and the share
// of the one-worker picture each phase takes.
void BM_Air3dPhaseRatiosFullQuality500x270(benchmark::State& state) {
  const Scene& s = scene();
  const std::size_t all = air3d::available_workers();
  const std::size_t counts[] = {1, 8, all};
  constexpr std::size_t PHASES = 4;
  std::vector<double> times[3][PHASES];
  picture(true, all);
  for (auto _ : state) {
    for (std::size_t i = 0; i < 3; ++i) {
      picture(true, counts[i]);
      auto t0 = std::chrono::steady_clock::now();
      air3d::Job job(s.mesh.positions, s.spec->length, air3d::SHEET_VIEW, 500, 270, true);
      job.workers = counts[i];
      auto t1 = std::chrono::steady_clock::now();
      job.raster_bands(0, s.mesh.triangles.size(), s.mesh, job.split_raster());
      job.next_tri = s.mesh.triangles.size();
      auto t2 = std::chrono::steady_clock::now();
      job.step(*s.spec, s.mesh, s.shadow, s.livery.view(), std::nullopt);
      auto t3 = std::chrono::steady_clock::now();
      const std::vector<uint8_t> px = std::move(job).finish();
      auto t4 = std::chrono::steady_clock::now();
      benchmark::DoNotOptimize(px.data());
      times[i][0].push_back(Ms(t1 - t0).count());
      times[i][1].push_back(Ms(t2 - t1).count());
      times[i][2].push_back(Ms(t3 - t2).count());
      times[i][3].push_back(Ms(t4 - t3).count());
    }
  }
  const char* names[PHASES] = {"make", "raster", "shade", "finish"};
  double whole = 0.0;
  for (std::size_t p = 0; p < PHASES; ++p) whole += median(times[0][p]);
  for (std::size_t p = 0; p < PHASES; ++p) {
    const double one = median(times[0][p]);
    state.counters[std::string(names[p]) + "_ms_1_worker"] = one;
    state.counters[std::string(names[p]) + "_ratio_8_to_1"] = median(times[1][p]) / one;
    state.counters[std::string(names[p]) + "_ratio_all_to_1"] = median(times[2][p]) / one;
    state.counters[std::string(names[p]) + "_share_1_worker"] = one / whole;
  }
  state.counters["all_workers"] = double(all);
}
BENCHMARK(BM_Air3dPhaseRatiosFullQuality500x270)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(15);

// The whole review sheet with one worker and with all, in turns.
void BM_Air3dSheetRatio(benchmark::State& state) {
  const std::size_t all = air3d::available_workers();
  std::vector<double> one, many;
  for (auto _ : state) {
    one.push_back(time_ms([] { benchmark::DoNotOptimize(air3d::sample_sheet("all", 1).rgba.data()); }));
    many.push_back(time_ms([&] { benchmark::DoNotOptimize(air3d::sample_sheet("all", all).rgba.data()); }));
  }
  state.counters["ms_1_worker"] = median(one);
  state.counters["ms_all_workers"] = median(many);
  state.counters["ratio_all_to_1"] = median(many) / median(one);
  state.counters["all_workers"] = double(all);
}
BENCHMARK(BM_Air3dSheetRatio)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

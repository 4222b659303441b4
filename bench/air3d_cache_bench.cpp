// The picture cache's pump as the shell runs it: how long one frame's pump
// takes while pictures render (its budget is 8 ms and it may pass it by one
// step), how many frames a screenful of pictures needs, the longest single
// step of a job (the most a pump can overrun), what the work done before a
// step costs the first time a type or brand is seen, and what a widget's
// ask costs when the picture is ready.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "ui/air3d/cache.hpp"
#include "ui/offscreen/sheet.hpp"
#include "ui/kit/theme.hpp"

namespace {

namespace air3d = ui::air3d;
namespace cache = ui::air3d::cache;
using Clock = std::chrono::steady_clock;

ui::tk::Context& fonts() {
  static const std::unique_ptr<ui::tk::Context> ctx = air3d::font_context();
  return *ctx;
}

// Textures that go nowhere: the upload is the window's business.
cache::TextureStore null_store() {
  cache::TextureStore s;
  s.load = [](const std::string&, uint32_t, uint32_t, std::vector<uint8_t>) { return cache::next_texture_id(); };
  s.release = [](ImTextureID) {};
  return s;
}

cache::Req ask(const char* code, uint32_t w, uint32_t h, float yaw, bool hq) {
  cache::Req r;
  r.brand = air3d::demo_brand();
  r.code = code;
  r.size = {w, h};
  r.view = air3d::PictureView{yaw, 9.0f, true};
  r.hq = hq;
  return r;
}

double ms_since(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

// The times of a benchmark's pumps or steps: their mean and the worst.
struct Tally {
  double worst = 0.0, total = 0.0;
  uint64_t count = 0;
  void add(double ms) {
    worst = std::max(worst, ms);
    total += ms;
    count++;
  }
  double mean() const { return total / double(std::max<uint64_t>(count, 1)); }
};

// Three full-quality cards of 215 x 140 pixels, as a fleet screen asks for
// them, pumped frame by frame until all are finished. `warm` keeps meshes,
// shadow maps and the livery from earlier runs and renders new angles.
void pump_cards(benchmark::State& state, bool warm) {
  const char* codes[] = {"A320", "B77W", "AT76"};
  // The registry and the livery's font size are made once per run, not per cache.
  benchmark::DoNotOptimize(air3d::spec::entries().data());
  benchmark::DoNotOptimize(air3d::demo_brand().livery(fonts()).name.data.data());
  cache::Cache c;
  c.store = null_store();
  Tally pumps;
  uint64_t runs = 0;
  float yaw = 30.0f;
  for (auto _ : state) {
    if (!warm) {
      state.PauseTiming();
      c = cache::Cache{};
      c.store = null_store();
      state.ResumeTiming();
    }
    yaw += 4.0f;
    for (;;) {
      bool all = true;
      for (const char* code : codes) all = c.image(ask(code, 215, 140, yaw, true)) != nullptr && all;
      if (all) break;
      const Clock::time_point t0 = Clock::now();
      c.pump(fonts());
      pumps.add(ms_since(t0));
    }
    runs++;
  }
  state.counters["frames_per_screen"] = double(pumps.count) / double(std::max<uint64_t>(runs, 1));
  state.counters["pump_ms_mean"] = pumps.mean();
  state.counters["pump_ms_worst"] = pumps.worst;
  state.counters["budget_ms"] = cache::BUDGET_MS;
}

void BM_CachePumpThreeCardsCold(benchmark::State& state) { pump_cards(state, false); }
BENCHMARK(BM_CachePumpThreeCardsCold)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_CachePumpThreeCardsWarm(benchmark::State& state) { pump_cards(state, true); }
BENCHMARK(BM_CachePumpThreeCardsWarm)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// A livery change on the start screen: the hero's 856 x 328 picture and
// the difficulty cards' three of 144 x 48 rendered again in a new colour,
// meshes and shadow maps already made. The pump runs once a frame (a frame
// every 33 ms, the start screen's pace) until all four are in; `background`
// renders them off the frame, as the window does. What a frame waits for is
// the pump's time; the wall time until all four are in is the player's wait.
void pump_livery_change(benchmark::State& state, bool background) {
  struct Pic {
    const char* code;
    uint32_t w, h;
    float yaw;
  };
  const Pic pics[] = {{"A359", 856, 328, 38.0f}, {"DH8D", 144, 48, 12.0f}, {"AT76", 144, 48, 12.0f},
                      {"AT46", 144, 48, 12.0f}};
  benchmark::DoNotOptimize(air3d::spec::entries().data());
  cache::Cache c;
  c.store = null_store();
  c.background = background;
  Tally pumps;
  double settle = 0.0;
  uint64_t runs = 0;
  uint8_t shade = 0;
  const auto all_in = [&](const air3d::Brand& brand) {
    bool all = true;
    for (const Pic& p : pics) {
      cache::Req r = ask(p.code, p.w, p.h, p.yaw, true);
      r.brand = brand;
      all = c.image(std::move(r)) != nullptr && all;
    }
    return all;
  };
  // Meshes, shadow maps and the livery's font come with the first picture: made before the runs.
  while (!all_in(air3d::demo_brand())) {
    c.pump(fonts());
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  for (auto _ : state) {
    air3d::Brand brand = air3d::demo_brand();
    brand.colour = {uint8_t(40 + shade), 90, 200};
    shade = uint8_t(shade + 7);
    const Clock::time_point start = Clock::now();
    while (!all_in(brand)) {
      const Clock::time_point t0 = Clock::now();
      c.pump(fonts());
      pumps.add(ms_since(t0));
      std::this_thread::sleep_until(t0 + std::chrono::milliseconds(33));
    }
    settle += ms_since(start);
    runs++;
  }
  state.counters["frames_per_change"] = double(pumps.count) / double(std::max<uint64_t>(runs, 1));
  state.counters["pump_ms_mean"] = pumps.mean();
  state.counters["pump_ms_worst"] = pumps.worst;
  state.counters["ms_until_all_in"] = settle / double(std::max<uint64_t>(runs, 1));
}

void BM_CacheLiveryChangeInFrame(benchmark::State& state) { pump_livery_change(state, false); }
BENCHMARK(BM_CacheLiveryChangeInFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(6);

void BM_CacheLiveryChangeOffFrame(benchmark::State& state) { pump_livery_change(state, true); }
BENCHMARK(BM_CacheLiveryChangeOffFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(6);

// The longest single step of a job (a raster chunk or a shading band): the
// most a pump can run past its deadline.
void BM_CacheLongestStep(benchmark::State& state) {
  const auto w = std::size_t(state.range(0)), h = std::size_t(state.range(1));
  const bool hq = state.range(2) != 0;
  cache::Renderer r;
  const air3d::spec::Spec& spec = *r.spec("B77W");
  const air3d::mesh::Mesh mesh = r.mesh(spec);
  cache::Key key;
  key.size = {uint32_t(w), uint32_t(h)};
  key.hq = hq;
  const air3d::raster::ShadowMap shadow = r.shadow(mesh, air3d::raster::LIGHT_DIR, cache::shadow_size(key));
  const air3d::OwnedLivery livery = air3d::demo_brand().livery(fonts());
  Tally steps;
  uint64_t jobs = 0;
  for (auto _ : state) {
    air3d::Job job = r.job(mesh, spec, air3d::SHEET_VIEW, w, h, hq);
    for (;;) {
      const Clock::time_point t0 = Clock::now();
      // A deadline already past: one chunk or band a call.
      const bool done = r.step(job, spec, mesh, shadow, livery, Clock::time_point{});
      steps.add(ms_since(t0));
      if (done) break;
    }
    benchmark::DoNotOptimize(r.finish(std::move(job)).data());
    jobs++;
  }
  state.counters["steps_per_picture"] = double(steps.count) / double(std::max<uint64_t>(jobs, 1));
  state.counters["step_ms_mean"] = steps.mean();
  state.counters["step_ms_worst"] = steps.worst;
}
BENCHMARK(BM_CacheLongestStep)
    ->Args({215, 140, 1})
    ->Args({500, 270, 1})
    ->Args({1200, 600, 1})
    ->Args({500, 270, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// What a pump does before the first step for a new type, size or brand.
void BM_CacheMeshBuildB77W(benchmark::State& state) {
  cache::Renderer r;
  const air3d::spec::Spec& spec = *r.spec("B77W");
  for (auto _ : state) benchmark::DoNotOptimize(r.mesh(spec).positions.data());
}
BENCHMARK(BM_CacheMeshBuildB77W)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CacheShadowMap(benchmark::State& state) {
  cache::Renderer r;
  const air3d::mesh::Mesh mesh = r.mesh(*r.spec("B77W"));
  for (auto _ : state)
    benchmark::DoNotOptimize(r.shadow(mesh, air3d::raster::LIGHT_DIR, std::size_t(state.range(0))).depth.data());
}
BENCHMARK(BM_CacheShadowMap)->Arg(256)->Arg(512)->Arg(1024)->Arg(2048)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CacheLivery(benchmark::State& state) {
  cache::Renderer r;
  for (auto _ : state) benchmark::DoNotOptimize(r.livery(air3d::demo_brand(), fonts())->name.data.data());
}
BENCHMARK(BM_CacheLivery)->Unit(benchmark::kMillisecond)->UseRealTime();

// A widget's ask once the picture is ready, and while it waits.
void BM_CacheAskReady(benchmark::State& state) {
  cache::Cache c;
  c.store = null_store();
  c.budget_ms = 10'000.0;
  c.image(ask("A320", 64, 40, 30.0f, false));
  c.pump(fonts());
  for (auto _ : state) benchmark::DoNotOptimize(c.image_or_last(ask("A320", 64, 40, 30.0f, false)).get());
}
BENCHMARK(BM_CacheAskReady)->Unit(benchmark::kNanosecond);

void BM_CacheAskWaiting(benchmark::State& state) {
  cache::Cache c;
  for (const char* code : {"A320", "B738", "E190", "B77W", "AT76", "DH8D"}) c.image(ask(code, 215, 140, 30.0f, true));
  for (auto _ : state) benchmark::DoNotOptimize(c.image_or_last(ask("DH8D", 215, 140, 30.0f, true)).get());
}
BENCHMARK(BM_CacheAskWaiting)->Unit(benchmark::kNanosecond);

}  // namespace

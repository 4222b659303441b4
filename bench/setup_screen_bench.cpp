// One headless frame of the start screen at 1600 x 960 (goal: under 2 ms of
// CPU with its painted scene): with three continue cards and the default
// country, and with the country that has the most airports chosen (every
// frame checks each of its airports for a starter twice: for the cards and
// for the home correction); the painted scene alone, and its shapes built
// without painting.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "bench_frame.hpp"
#include "data/airports.hpp"
#include "ui/air3d/cache.hpp"
#include "ui/kit/theme.hpp"
#include "ui/offscreen/picture_store.hpp"
#include "ui/screens/setup.hpp"
#include "ui/screens/setup_hero.hpp"
#include "ui/shell/ui_state.hpp"
#include "ui/tk/context.hpp"
#include "ui/tk/ui.hpp"

namespace {

namespace tk = ui::tk;

std::string_view busiest_country() {
  std::map<std::string_view, int> count;
  for (const auto& a : data::airports::AIRPORTS) ++count[a.country];
  std::string_view best;
  int most = 0;
  for (const auto& [c, n] : count)
    if (n > most) {
      best = c;
      most = n;
    }
  return best;
}

struct StartFrame : bench_games::PictureFrames {
  ui::UiState st;

  explicit StartFrame(std::string_view country) : PictureFrames(1600, 960) {
    // Three saves, already listed (the screen reads the folder once on arrival).
    for (int i = 1; i <= 3; ++i)
      st.setup.saves.push_back({fmt::format("slot{}", i), fmt::format("Bench Air {}", i), "12 Mar 2026",
                                int64_t(i) * 123'456'789, {}});
    st.setup.saves_listed = true;
    st.setup.set_country(country);
    settle([&] { frame(); });
  }
  tk::FrameOutput frame() {
    return run([&](tk::Context& c) {
      tk::Ui root = tk::root_ui(c, tk::Id::make("bench_start"), in.screen_rect,
                                tk::layer_painter(c, tk::Layer::Background));
      benchmark::DoNotOptimize(ui::setup::show(root, st));
    });
  }
};

void run(benchmark::State& state, std::string_view country) {
  StartFrame f(country);
  std::size_t vertices = 0;
  for (auto _ : state) {
    const tk::FrameOutput out = f.frame();
    vertices = out.draw_data != nullptr ? std::size_t(out.draw_data->TotalVtxCount) : 0;
    benchmark::DoNotOptimize(out.draw_data);
  }
  state.counters["airports"] = double(ui::setup::country_airports(f.st.setup.country).size());
  state.counters["vertices"] = double(vertices);
}

void BM_StartScreenThreeSaves(benchmark::State& s) { run(s, "South Africa"); }
void BM_StartScreenBusiestCountry(benchmark::State& s) { run(s, busiest_country()); }
BENCHMARK(BM_StartScreenThreeSaves)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StartScreenBusiestCountry)->Unit(benchmark::kMicrosecond);

// The painted scene alone, as the start screen paints it under its form.
void BM_StartHeroAlone(benchmark::State& state) {
  bench_games::PictureFrames f(1600, 960);
  const ui::air3d::Brand brand{"Bench Air", "BNC", {255, 138, 31}};
  const tk::Rect area = tk::Rect::from_xyxy(0, 0, 1600, 960);
  const float art_right = ui::setup::start_layout(area).art_right;
  auto frame = [&] {
    return f.run([&](tk::Context& c) {
      ui::setup::paint_hero(tk::layer_painter(c, tk::Layer::Background), area, f.time, brand, art_right);
    });
  };
  f.settle(frame);
  std::size_t vertices = 0;
  for (auto _ : state) {
    const tk::FrameOutput out = frame();
    vertices = out.draw_data != nullptr ? std::size_t(out.draw_data->TotalVtxCount) : 0;
    benchmark::DoNotOptimize(out.draw_data);
  }
  state.counters["vertices"] = double(vertices);
}
BENCHMARK(BM_StartHeroAlone)->Unit(benchmark::kMicrosecond);

// Building the scene's shapes, without painting them.
void BM_StartHeroShapes(benchmark::State& state) {
  const tk::Rect area = tk::Rect::from_xyxy(0, 0, 1600, 960);
  double t = 0.0;
  std::size_t shapes = 0;
  for (auto _ : state) {
    const ui::setup::HeroFrame h = ui::setup::hero_frame(area, t, {255, 138, 31}, 1000.0f);
    shapes = h.shapes.size();
    benchmark::DoNotOptimize(h.shapes.data());
    t += 1.0 / 60.0;
  }
  state.counters["shapes"] = double(shapes);
}
BENCHMARK(BM_StartHeroShapes)->Unit(benchmark::kMicrosecond);

}  // namespace

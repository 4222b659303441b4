// One headless frame of the Settings screen (goal: under 1 ms of CPU), its
// pictures already rendered: the General tab with all six slots saved, in
// the 640-wide side panel at 1600 x 960 and in the compact window at
// 1099 x 900, on the demo game and on the demo grown for 60 days; the Gallery
// tab's 44 cards in both. The save folder lies in a temporary configuration
// folder; a steady frame lists nothing (the counter "header_reads" is the
// save headers opened while timing).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <fmt/format.h>

#include "bench_frame.hpp"
#include "bench_games.hpp"
#include "engine/file_bytes.hpp"
#include "engine/save_list.hpp"
#include "engine/save_slots.hpp"
#include "engine/state.hpp"
#include "ui/screens/settings.hpp"
#include "ui/shell/ui_state.hpp"
#include "ui/tk/context.hpp"
#include "ui/tk/scroll.hpp"
#include "ui/tk/ui.hpp"

namespace {

namespace tk = ui::tk;
using engine::state::GameState;

struct Layout {
  float width, height;
  tk::Rect body;  // where the side panel (or compact window) puts a screen's body
};
const Layout PANEL{1600, 960, tk::Rect::from_xyxy(968, 80, 1592, 900)};
const Layout COMPACT{1099, 900, tk::Rect::from_xyxy(16, 120, 1083, 825)};

// A configuration folder of its own with the six slots written.
void six_saves(const GameState& game) {
  static const std::filesystem::path home = [] {
    const auto p = std::filesystem::temp_directory_path() / "tarnwick_settings_bench";
    std::filesystem::remove_all(p);
    std::filesystem::create_directories(p);
    return p;
  }();
  ::setenv("XDG_CONFIG_HOME", home.c_str(), 1);
  for (std::string_view slot : ui::settings::SLOT_NAMES) (void)engine::save::save_game(game, slot);
}

struct SettingsFrame : bench_games::PictureFrames {
  GameState game;
  ui::UiState st;
  Layout layout;

  SettingsFrame(const GameState& g, const Layout& l, ui::settings::Tab tab)
      : PictureFrames(l.width, l.height), game(g), layout(l) {
    six_saves(game);
    st.settings.tab = tab;
    settle([&] { frame(); });
    // The slots are listed on a thread of their own: the steady frame shows them.
    ui::settings::await_saves(st.settings);
    settle([&] { frame(); });
  }
  tk::FrameOutput frame() {
    return run([&](tk::Context& c) {
      tk::Ui root = tk::root_ui(c, tk::Id::make("bench_panel"), layout.body, tk::layer_painter(c, tk::Layer::Foreground));
      ui::settings::show(root, game, st);
    });
  }
};

void run(benchmark::State& state, const GameState& g, const Layout& l, ui::settings::Tab tab) {
  SettingsFrame f(g, l, tab);
  std::size_t vertices = 0;
  const uint64_t reads = engine::save::header_file_reads();
  for (auto _ : state) {
    const tk::FrameOutput out = f.frame();
    vertices = out.draw_data != nullptr ? std::size_t(out.draw_data->TotalVtxCount) : 0;
    benchmark::DoNotOptimize(out.draw_data);
  }
  state.counters["vertices"] = double(vertices);
  state.counters["header_reads"] = double(engine::save::header_file_reads() - reads);
  state.counters["pictures_ready"] = f.pictures_ready() ? 1.0 : 0.0;
}

// ---- the opening frame with four big saves ------------------------------------------

// A configuration folder of its own with four slots holding a save of about
// 40 MB each (the demo game with its first flight copied over and over),
// such as a long-running airline leaves.
void four_big_saves() {
  static const std::filesystem::path home = [] {
    const auto p = std::filesystem::temp_directory_path() / "tarnwick_settings_bench_big";
    std::filesystem::remove_all(p);
    std::filesystem::create_directories(p);
    ::setenv("XDG_CONFIG_HOME", p.c_str(), 1);
    GameState g = bench_games::demo();
    const engine::state::Flight one = g.flights.front();
    while (g.flights.size() < 80'000) g.flights.push_back(one);
    for (std::string_view slot : {"autosave", "slot1", "slot2", "slot3"}) (void)engine::save::save_game(g, slot);
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(std::filesystem::temp_directory_path() / "tarnwick_settings_bench_big", ec);
    });
    return p;
  }();
  ::setenv("XDG_CONFIG_HOME", home.c_str(), 1);
}

// The first frame of the screen, as when the player opens it: a new screen
// state, and the four files changed since they were last listed (their
// times moved on), so that their headers must be read again. The state
// goes (its listing let finish) outside the timing.
void BM_SettingsOpeningFrameFourBigSaves(benchmark::State& state) {
  four_big_saves();
  GameState game = bench_games::demo();
  bench_games::PictureFrames frames(PANEL.width, PANEL.height);
  auto open = [&](ui::UiState& st) {
    return frames.run([&](tk::Context& c) {
      tk::Ui root =
          tk::root_ui(c, tk::Id::make("bench_panel"), PANEL.body, tk::layer_painter(c, tk::Layer::Foreground));
      ui::settings::show(root, game, st);
    });
  };
  {
    auto st = std::make_unique<ui::UiState>();
    frames.settle([&] { open(*st); });
  }
  const auto saves = engine::save::save_dir();
  int64_t step = 0;
  // The files' times are moved on below, which is a change of each file:
  // they are read at once, not held back as files being written.
  engine::platform::set_settle_time(std::chrono::milliseconds(0));
  for (auto _ : state) {
    state.PauseTiming();
    for (std::string_view slot : {"autosave", "slot1", "slot2", "slot3"}) {
      const auto file = saves / fmt::format("{}.json", slot);
      std::filesystem::last_write_time(file, std::filesystem::last_write_time(file) + std::chrono::seconds(++step));
    }
    auto st = std::make_unique<ui::UiState>();
    state.ResumeTiming();
    benchmark::DoNotOptimize(open(*st).draw_data);
    state.PauseTiming();
    st.reset();
    state.ResumeTiming();
  }
  engine::platform::set_settle_time(engine::platform::SETTLE_TIME);
}
BENCHMARK(BM_SettingsOpeningFrameFourBigSaves)->Unit(benchmark::kMillisecond)->Iterations(20);

using bench_games::demo;
using bench_games::grown;
using ui::settings::Tab;

void BM_SettingsGeneralPanelDemo(benchmark::State& s) { run(s, demo(), PANEL, Tab::General); }
void BM_SettingsGeneralPanelGrown60(benchmark::State& s) { run(s, grown(), PANEL, Tab::General); }
void BM_SettingsGeneralCompactDemo(benchmark::State& s) { run(s, demo(), COMPACT, Tab::General); }
void BM_SettingsGeneralCompactGrown60(benchmark::State& s) { run(s, grown(), COMPACT, Tab::General); }
void BM_SettingsGalleryPanelDemo(benchmark::State& s) { run(s, demo(), PANEL, Tab::Gallery); }
void BM_SettingsGalleryCompactGrown60(benchmark::State& s) { run(s, grown(), COMPACT, Tab::Gallery); }
BENCHMARK(BM_SettingsGeneralPanelDemo)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SettingsGeneralPanelGrown60)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SettingsGeneralCompactDemo)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SettingsGeneralCompactGrown60)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SettingsGalleryPanelDemo)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SettingsGalleryCompactGrown60)->Unit(benchmark::kMicrosecond);

}  // namespace

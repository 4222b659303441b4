// The Airports screen headless (goal: its frame under 1 ms of CPU): the
// screen's own show in a region of the side panel's content width, with "All
// airports", no search and the home base selected, on the demo game and on
// the demo grown for 60 days by the autopilot; the same with a search typed;
// and an empty headless frame as the floor those figures stand on.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench_games.hpp"
#include "engine/state.hpp"
#include "ui/kit/theme.hpp"
#include "ui/screens/airports.hpp"
#include "ui/shell/panel.hpp"
#include "ui/shell/ui_state.hpp"
#include "ui/tk/context.hpp"
#include "ui/tk/ui.hpp"

namespace {

namespace tk = ui::tk;
using engine::state::GameState;

// The side panel's content: its width less the margins, the window's height
// less the top bar and dock.
constexpr float CONTENT_W = ui::panel::PANEL_WIDTH - 2.0f * ui::panel::MARGIN;
constexpr float CONTENT_H = 820.0f;

struct Screen {
  std::unique_ptr<tk::Context> ctx = tk::create_context();
  GameState game;
  ui::UiState state;
  double time = 0.0;
  bool draw = true;

  Screen(const GameState& g, std::string search) : game(g) {
    ui::theme::install(*ctx);
    state.airports.airports_scope = ui::airports::Scope::All;
    state.airports.airports_search = std::move(search);
    state.airports.airports_selected = game.airline.home_airport;
  }
  tk::FrameOutput frame() {
    tk::FrameInput in;
    in.screen_rect = tk::Rect::from_xyxy(0, 0, 1600, 960);
    in.time = time;
    time += 1.0 / 60.0;
    return tk::run_frame(*ctx, in, [&](tk::Context& c) {
      if (!draw) return;
      const tk::Rect area = tk::Rect::from_min_size({960, 70}, {CONTENT_W, CONTENT_H});
      tk::Ui ui = tk::root_ui(c, tk::Id::make("airports_bench"), area, tk::layer_painter(c, tk::Layer::Foreground));
      ui::airports::show(ui, game, state);
    });
  }
};

void run(benchmark::State& st, Screen& s) {
  for (int i = 0; i < 30; ++i) s.frame();  // fonts baked, animations settled
  std::size_t vertices = 0;
  for (auto _ : st) {
    const tk::FrameOutput out = s.frame();
    vertices = out.draw_data != nullptr ? std::size_t(out.draw_data->TotalVtxCount) : 0;
    benchmark::DoNotOptimize(out.draw_data);
  }
  st.counters["vertices"] = double(vertices);
}

void BM_AirportsEmptyFrame(benchmark::State& st) {
  Screen s(bench_games::demo(), "");
  s.draw = false;
  run(st, s);
}
BENCHMARK(BM_AirportsEmptyFrame)->Unit(benchmark::kMicrosecond);

void BM_AirportsScreenDemo(benchmark::State& st) {
  Screen s(bench_games::demo(), "");
  run(st, s);
}
BENCHMARK(BM_AirportsScreenDemo)->Unit(benchmark::kMicrosecond);

void BM_AirportsScreenGrown60d(benchmark::State& st) {
  Screen s(bench_games::grown(), "");
  run(st, s);
}
BENCHMARK(BM_AirportsScreenGrown60d)->Unit(benchmark::kMicrosecond);

// A search matches on every frame: the lower-cased fields of every airport.
void BM_AirportsScreenGrown60dSearch(benchmark::State& st) {
  Screen s(bench_games::grown(), "  an ");
  run(st, s);
}
BENCHMARK(BM_AirportsScreenGrown60dSearch)->Unit(benchmark::kMicrosecond);

}  // namespace

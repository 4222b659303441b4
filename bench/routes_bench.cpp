// The Routes screen headless (goal: its frame under 1 ms of CPU): the
// screen's own show in a region of the side panel's content width, on the
// demo game, on the demo grown for 60 days by the autopilot and on the
// 160-aircraft airline of bench_games; an empty
// headless frame as the floor those figures stand on; and the whole shell
// frame with the Routes screen open in the side panel.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench_games.hpp"
#include "engine/demo.hpp"
#include "engine/sim.hpp"
#include "engine/state.hpp"
#include "ui/kit/theme.hpp"
#include "ui/screens/routes.hpp"
#include "ui/shell/app.hpp"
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

const GameState& grown_game() {
  static const GameState game = [] {
    engine::sim::Run r = engine::sim::Run::start(engine::sim::Strategy::Grow);
    for (int d = 0; d < 60; ++d) r.play_day();
    return r.game;
  }();
  return game;
}

struct Screen {
  std::unique_ptr<tk::Context> ctx = tk::create_context();
  GameState game;
  ui::UiState state;
  double time = 0.0;
  bool draw = true;

  explicit Screen(GameState g) : game(std::move(g)) { ui::theme::install(*ctx); }
  tk::FrameOutput frame() {
    tk::FrameInput in;
    in.screen_rect = tk::Rect::from_xyxy(0, 0, 1600, 960);
    in.time = time;
    time += 1.0 / 60.0;
    return tk::run_frame(*ctx, in, [&](tk::Context& c) {
      if (!draw) return;
      const tk::Rect area = tk::Rect::from_min_size({960, 70}, {CONTENT_W, CONTENT_H});
      tk::Ui ui = tk::root_ui(c, tk::Id::make("routes_bench"), area, tk::layer_painter(c, tk::Layer::Foreground));
      ui::routes::show(ui, game, state);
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
  st.counters["routes"] = double(s.game.routes.size());
  st.counters["vertices"] = double(vertices);
}

void BM_RoutesEmptyFrame(benchmark::State& st) {
  Screen s(engine::setup::demo_game());
  s.draw = false;
  run(st, s);
}
BENCHMARK(BM_RoutesEmptyFrame)->Unit(benchmark::kMicrosecond);

void BM_RoutesScreenDemo(benchmark::State& st) {
  Screen s(engine::setup::demo_game());
  run(st, s);
}
BENCHMARK(BM_RoutesScreenDemo)->Unit(benchmark::kMicrosecond);

void BM_RoutesScreenGrown60d(benchmark::State& st) {
  Screen s(grown_game());
  run(st, s);
}
BENCHMARK(BM_RoutesScreenGrown60d)->Unit(benchmark::kMicrosecond);

void BM_RoutesScreenBig160(benchmark::State& st) {
  Screen s(bench_games::big());
  run(st, s);
}
BENCHMARK(BM_RoutesScreenBig160)->Unit(benchmark::kMicrosecond);

// The whole game window headless with the Routes screen in the side panel.
void shell_frame(benchmark::State& st, GameState game) {
  std::unique_ptr<tk::Context> ctx = tk::create_context();
  ui::theme::install(*ctx);
  ui::App app;
  app.game = std::move(game);
  app.ui.reset_for_game(*app.game);
  app.game->settings.autosave = false;  // the bench must not write the player's saves
  app.game->paused = true;  // the screen, not the minute step, is measured
  app.ui.panel.current = ui::PanelKind::screen(ui::Screen::Routes);
  tk::FrameInput in;
  in.screen_rect = tk::Rect::from_xyxy(0, 0, 1600, 960);
  double time = 0.0;
  auto frame = [&] {
    in.time = time;
    time += 1.0 / 60.0;
    tk::Viewport vp;
    vp.inner_size = ImVec2(1600, 960);
    return tk::run_frame(*ctx, in, [&](tk::Context& c) { app.update(c, vp); });
  };
  for (int i = 0; i < 60; ++i) frame();
  for (auto _ : st) benchmark::DoNotOptimize(frame().draw_data);
}

void BM_RoutesShellFrameDemo(benchmark::State& st) { shell_frame(st, engine::setup::demo_game()); }
BENCHMARK(BM_RoutesShellFrameDemo)->Unit(benchmark::kMicrosecond);

void BM_RoutesShellFrameGrown60d(benchmark::State& st) { shell_frame(st, grown_game()); }
BENCHMARK(BM_RoutesShellFrameGrown60d)->Unit(benchmark::kMicrosecond);

void BM_RoutesShellFrameBig160(benchmark::State& st) { shell_frame(st, bench_games::big()); }
BENCHMARK(BM_RoutesShellFrameBig160)->Unit(benchmark::kMicrosecond);

}  // namespace

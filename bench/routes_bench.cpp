// The Routes screen headless (goal: its frame under 1 ms of CPU): the
// screen's own show in a region of the side panel's content width, on the
// demo game and on the demo grown for 60 days by the autopilot; an empty
// headless frame as the floor those figures stand on; and the whole shell
// frame with the Routes screen open in the side panel.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench_frame.hpp"
#include "bench_games.hpp"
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

const tk::Rect AREA = tk::Rect::from_min_size({960, 70}, {CONTENT_W, CONTENT_H});

void run(benchmark::State& st, const GameState& g, bool draw = true) {
  bench_games::ScreenFrames frames;
  GameState game = g;
  ui::UiState state;
  bench_games::time_frames(st, [&] {
    return frames.frame(AREA, [&](tk::Ui& ui) {
      if (draw) ui::routes::show(ui, game, state);
    });
  });
  st.counters["routes"] = double(game.routes.size());
}

void BM_RoutesEmptyFrame(benchmark::State& st) { run(st, bench_games::demo(), false); }
BENCHMARK(BM_RoutesEmptyFrame)->Unit(benchmark::kMicrosecond);

void BM_RoutesScreenDemo(benchmark::State& st) { run(st, bench_games::demo()); }
BENCHMARK(BM_RoutesScreenDemo)->Unit(benchmark::kMicrosecond);

void BM_RoutesScreenGrown60d(benchmark::State& st) { run(st, bench_games::grown()); }
BENCHMARK(BM_RoutesScreenGrown60d)->Unit(benchmark::kMicrosecond);

void BM_RoutesScreenBig160(benchmark::State& st) { run(st, bench_games::big()); }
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

void BM_RoutesShellFrameDemo(benchmark::State& st) { shell_frame(st, bench_games::demo()); }
BENCHMARK(BM_RoutesShellFrameDemo)->Unit(benchmark::kMicrosecond);

void BM_RoutesShellFrameGrown60d(benchmark::State& st) { shell_frame(st, bench_games::grown()); }
BENCHMARK(BM_RoutesShellFrameGrown60d)->Unit(benchmark::kMicrosecond);

void BM_RoutesShellFrameBig160(benchmark::State& st) { shell_frame(st, bench_games::big()); }
BENCHMARK(BM_RoutesShellFrameBig160)->Unit(benchmark::kMicrosecond);

}  // namespace

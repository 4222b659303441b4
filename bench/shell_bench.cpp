// One frame of the game window's shell, headless, with the demo game's clock
// running at 8x (goal: under 1 ms of CPU), and the frame that carries out a
// "+1d" skip (a whole day stepped in one frame).
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/demo.hpp"
#include "ui/shell/app.hpp"
#include "ui/kit/theme.hpp"
#include "ui/tk/context.hpp"
#include "ui/tk/probe.hpp"

namespace {

namespace tk = ui::tk;

struct Bench {
  std::unique_ptr<tk::Context> ctx = tk::create_context();
  ui::App app;
  tk::FrameInput in;
  double time = 0.0;

  Bench() {
    ui::theme::install(*ctx);
    app.game = engine::setup::demo_game();
    app.ui.reset_for_game(*app.game);
    app.game->paused = false;
    app.game->speed = 8;
    app.game->settings.autosave = false;  // the bench must not write the player's saves
    in.screen_rect = tk::Rect::from_xyxy(0, 0, 1600, 960);
    in.dt = 1.0f / 60.0f;
  }
  tk::FrameOutput frame() {
    in.time = time;
    time += in.dt;
    tk::Viewport vp;
    vp.inner_size = ImVec2(1600, 960);
    return tk::run_frame(*ctx, in, [&](tk::Context& c) { app.update(c, vp); });
  }
};

void BM_ShellFrame8x(benchmark::State& state) {
  Bench b;
  for (int i = 0; i < 60; ++i) b.frame();  // fonts baked, animations settled
  std::size_t vertices = 0;
  for (auto _ : state) {
    const tk::FrameOutput out = b.frame();
    vertices = out.draw_data != nullptr ? std::size_t(out.draw_data->TotalVtxCount) : 0;
    benchmark::DoNotOptimize(out.draw_data);
  }
  state.counters["vertices"] = double(vertices);
}
BENCHMARK(BM_ShellFrame8x)->Unit(benchmark::kMicrosecond);

// The paused frame the tests' driver runs, with the probe off (0) and on (1):
// what reporting every widget and text costs when a test asks for it.
void BM_ShellFramePausedProbe(benchmark::State& state) {
  Bench b;
  b.app.game->paused = true;
  tk::probe::enable(*b.ctx, state.range(0) != 0);
  for (int i = 0; i < 60; ++i) b.frame();
  for (auto _ : state) benchmark::DoNotOptimize(b.frame().draw_data);
  if (const tk::probe::Log* log = tk::probe::log(*b.ctx)) {
    state.counters["widgets"] = double(log->widgets.size());
    state.counters["texts"] = double(log->texts.size());
  }
}
BENCHMARK(BM_ShellFramePausedProbe)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The skip button's day is stepped at the end of the frame that asked for
// it; measured here as the step plus a frame that draws the new day.
void BM_ShellSkipDayFrame(benchmark::State& state) {
  Bench b;
  b.app.game->paused = true;
  for (int i = 0; i < 60; ++i) b.frame();
  for (auto _ : state) {
    b.app.game->advance(1440);
    benchmark::DoNotOptimize(b.frame().draw_data);
  }
}
BENCHMARK(BM_ShellSkipDayFrame)->Unit(benchmark::kMillisecond);

}  // namespace

// Start-up work on the way to the first frame that a benchmark can time
// headless (window, GL context and shaders need a display: run the game with
// TARNWICK_TIMING=1 for those). The font atlas as the window bakes it: every
// size the screens use up front, against only the sizes the first frame of
// the demo's map draws; the atlas's size in texels; the first frame itself;
// the bake of every size on one thread against several; the atlas with its
// RGBA copy against the coverage bytes alone, as the window keeps it.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/demo.hpp"
#include "ui/kit/theme.hpp"
#include "ui/shell/app.hpp"
#include "ui/tk/context.hpp"

namespace {

namespace tk = ui::tk;

// A fresh context themed one way, then the demo's first frame at 1600 x 960
// and the rebuild of the atlas with whatever that frame asked for.
struct FirstFrame {
  std::unique_ptr<tk::Context> ctx;
  ui::App app;

  FirstFrame(ui::theme::Fonts fonts, tk::ContextOptions options) : ctx(tk::create_context(options)) {
    ui::theme::install(*ctx, fonts);
  }
  void frame() {
    app.game = engine::setup::demo_game();
    app.ui.reset_for_game(*app.game);
    app.game->settings.autosave = false;
    tk::FrameInput in;
    in.screen_rect = tk::Rect::from_xyxy(0, 0, 1600, 960);
    in.dt = 1.0f / 60.0f;
    in.time = 0.0;
    tk::Viewport vp;
    vp.inner_size = ImVec2(1600, 960);
    tk::run_frame(*ctx, in, [&](tk::Context& c) { app.update(c, vp); });
    tk::flush_fonts(*ctx);
  }
};

void run(benchmark::State& state, ui::theme::Fonts fonts, tk::ContextOptions options = {}) {
  std::size_t texels = 0, baked = 0;
  for (auto _ : state) {
    FirstFrame f(fonts, options);
    f.frame();
    const tk::TextureImage atlas = tk::atlas_image(*f.ctx);
    texels = std::size_t(atlas.width) * std::size_t(atlas.height);
    baked = f.ctx->fonts.baked.size();
  }
  state.counters["atlas_texels"] = double(texels);
  state.counters["sizes"] = double(baked);
}

void BM_StartupFontsPreloaded(benchmark::State& s) { run(s, ui::theme::Fonts::Preload); }
void BM_StartupFontsAsDrawn(benchmark::State& s) { run(s, ui::theme::Fonts::AsDrawn); }
BENCHMARK(BM_StartupFontsPreloaded)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_StartupFontsAsDrawn)->Unit(benchmark::kMillisecond)->Iterations(5);
void BM_StartupFontsAsDrawnCoverageOnly(benchmark::State& s) {
  run(s, ui::theme::Fonts::AsDrawn, {.rgba_atlas = false});
}
BENCHMARK(BM_StartupFontsAsDrawnCoverageOnly)->Unit(benchmark::kMillisecond)->Iterations(5);

// The theme alone, one way and the other.
void BM_StartupThemeInstallPreloaded(benchmark::State& s) {
  for (auto _ : s) {
    auto ctx = tk::create_context();
    ui::theme::install(*ctx, ui::theme::Fonts::Preload);
  }
}
void BM_StartupThemeInstallAsDrawn(benchmark::State& s) {
  for (auto _ : s) {
    auto ctx = tk::create_context();
    ui::theme::install(*ctx, ui::theme::Fonts::AsDrawn);
  }
}
BENCHMARK(BM_StartupThemeInstallPreloaded)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_StartupThemeInstallAsDrawn)->Unit(benchmark::kMillisecond)->Iterations(5);

// Every size the screens use, rasterised by 1, 2 or 4 threads (the window
// uses up to 4).
void BM_StartupFontBakeWorkers(benchmark::State& s) {
  for (auto _ : s) {
    auto ctx = tk::create_context();
    ctx->fonts.bake_workers = unsigned(s.range(0));
    ui::theme::install(*ctx, ui::theme::Fonts::Preload);
  }
}
BENCHMARK(BM_StartupFontBakeWorkers)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

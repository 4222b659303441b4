// The headless frame loops of the screen benchmarks: ScreenFrames runs a
// screen in a rectangle of a themed context; PictureFrames adds the texture
// store, the picture pump after each frame as the window runs it, and the
// wait until every picture is rendered.
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <memory>

#include "engine/state.hpp"
#include "ui/air3d/cache.hpp"
#include "ui/kit/theme.hpp"
#include "ui/offscreen/picture_store.hpp"
#include "ui/offscreen/raster.hpp"
#include "ui/shell/app.hpp"
#include "ui/tk/context.hpp"
#include "ui/tk/layer_cache.hpp"
#include "ui/tk/ui.hpp"

namespace bench_games {

// A themed context and the frame clock (1/60 s a frame) on a 1600 x 960
// screen (or another window's).
struct ScreenFrames {
  std::unique_ptr<ui::tk::Context> ctx = ui::tk::create_context();
  double time = 0.0;
  ui::tk::Rect screen = ui::tk::Rect::from_xyxy(0, 0, 1600, 960);

  ScreenFrames() { ui::theme::install(*ctx); }
  ScreenFrames(const ScreenFrames&) = delete;
  ScreenFrames& operator=(const ScreenFrames&) = delete;

  // One frame: `draw(ui)` in a top-down region over `area` of the foreground layer.
  template <class Draw>
  ui::tk::FrameOutput frame(const ui::tk::Rect& area, Draw&& draw) {
    ui::tk::FrameInput in;
    in.screen_rect = screen;
    in.time = time;
    time += 1.0 / 60.0;
    return ui::tk::run_frame(*ctx, in, [&](ui::tk::Context& c) {
      ui::tk::Ui ui = ui::tk::root_ui(c, ui::tk::Id::make("screen_bench"), area,
                                      ui::tk::layer_painter(c, ui::tk::Layer::Foreground));
      draw(ui);
    });
  }
};

// Untimed frames before timing: fonts baked, animations settled.
inline constexpr int WARMUP_FRAMES = 30;

// The one frame loop of the screen benchmarks: times `frame()` after the
// warm-up frames and reports the last frame's vertex count.
template <class Frame>
void time_frames(benchmark::State& st, Frame&& frame) {
  for (int i = 0; i < WARMUP_FRAMES; ++i) frame();
  std::size_t vertices = 0;
  for (auto _ : st) {
    const ui::tk::FrameOutput out = frame();
    vertices = out.draw_data != nullptr ? std::size_t(out.draw_data->TotalVtxCount) : 0;
    benchmark::DoNotOptimize(out.draw_data);
  }
  st.counters["vertices"] = double(vertices);
}

struct PictureFrames {
  ui::app_icon::TextureMap textures;  // outlives the context's cache, which releases into it
  std::unique_ptr<ui::tk::Context> ctx = ui::tk::create_context();
  ui::tk::FrameInput in;
  double time = 0.0;

  PictureFrames(float width, float height) {
    ui::theme::install(*ctx);
    ui::air3d::cache::set_texture_store(*ctx, ui::air3d::cache::texture_map_store(textures));
    in.screen_rect = ui::tk::Rect::from_xyxy(0, 0, width, height);
  }
  PictureFrames(const PictureFrames&) = delete;
  PictureFrames& operator=(const PictureFrames&) = delete;

  bool pictures_ready() {
    bool ready = false;
    ui::air3d::cache::with_cache(*ui::air3d::cache::shared(*ctx), [&](auto& cache) {
      ready = cache.queue.empty() && !cache.current && !cache.pending_shadow && cache.idle_pumps > 2;
    });
    return ready;
  }

  // One frame of `draw`, then the picture pump.
  template <class Draw>
  ui::tk::FrameOutput run(Draw&& draw) {
    in.time = time;
    time += in.dt;
    return ui::tk::run_frame(*ctx, in, [&](ui::tk::Context& c) {
      draw(c);
      ui::pump_air3d(c);
    });
  }

  // Fonts baked, animations settled, every picture rendered.
  template <class Frame>
  void settle(Frame&& frame) {
    for (int i = 0; i < 30 || (!pictures_ready() && i < 6000); ++i) frame();
  }
};

// The whole application's frame on a copy of a game, headless, as the window
// runs it: the clock running at 1x, autosave off (a bench must not write the
// player's saves), the map's cached layers on (their passes taken as drawn).
// `open` sets up what the bench draws (a panel, a tab) before the untimed
// frames settle it.
struct AppFrames : PictureFrames {
  ui::App app;
  ImVec2 size;

  template <class Open>
  AppFrames(const engine::state::GameState& g, ImVec2 window, Open&& open)
      : PictureFrames(window.x, window.y), size(window) {
    app.game = g;
    app.ui.reset_for_game(*app.game);
    app.game->paused = false;
    app.game->speed = 1;
    app.game->settings.autosave = false;
    open(app.ui);
    ui::tk::enable_offscreen_layers(*ctx, true);
    settle([&] { frame(); });
  }
  ui::tk::FrameOutput frame() {
    in.time = time;
    time += in.dt;
    ui::tk::Viewport vp;
    vp.inner_size = size;
    const ui::tk::FrameOutput out = ui::tk::run_frame(*ctx, in, [&](ui::tk::Context& c) { app.update(c, vp); });
    ui::tk::passes_drawn(*ctx, out);
    return out;
  }
};

}  // namespace bench_games

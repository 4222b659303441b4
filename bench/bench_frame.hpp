// The headless frame loop of the screen benchmarks that draw aircraft
// pictures: a themed context with its texture store, the frame clock, the
// picture pump after each frame as the window runs it, and the wait until
// every picture is rendered.
#pragma once

#include <memory>

#include "ui/air3d/cache.hpp"
#include "ui/kit/theme.hpp"
#include "ui/offscreen/picture_store.hpp"
#include "ui/offscreen/raster.hpp"
#include "ui/tk/context.hpp"

namespace bench_games {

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

}  // namespace bench_games

// The window's renderer keeps the last frame and draws only its damage again
// (tk/damage.hpp): the game's screens, with their globes, pulses and tweens
// moving and the clock running, come out the same pixel for pixel as frames
// drawn whole. Each run plays the same frames (fixed times, a seeded game) in
// a real window under a virtual X server; skips where there is no display.
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "engine/demo.hpp"
#include "engine/rng.hpp"
#include "ui/kit/theme.hpp"
#include "ui/offscreen/png.hpp"
#include "ui/shell/app.hpp"
#include "ui/shell/panel_kind.hpp"
#include "ui/tk/gl_renderer.hpp"
#include "ui/tk/window.hpp"

namespace {

bool have_display() {
  const char* d = std::getenv("DISPLAY");
  return d != nullptr && *d != '\0';
}

// The picture of frame `shot_at` and how many frames before it were drawn
// from the kept picture.
struct Shot {
  std::optional<ui::ColorImage> picture;
  uint64_t damage_only = 0;
};

Shot play(ui::Screen screen, int width, int height, bool keep_last_frame, bool keep_still_lists, uint64_t shot_at,
          bool flush_as_drawn = true) {
  Shot out;
  ui::App app;
  engine::rng::SeededThreadScope seeded(73);
  app.game = engine::setup::demo_game();
  app.ui.reset_for_game(*app.game);
  if (screen != ui::Screen::Map) app.ui.panel.current = ui::PanelKind::screen(screen);
  ui::tk::WindowOptions opts;
  opts.inner_size = {float(width), float(height)};
  opts.resizable = false;
  opts.vsync = false;
  // The picture of the game, not of where the virtual pointer rests.
  opts.pointer_only_once_moved = true;
  const auto result = ui::tk::run_native("Halcyra Vantor", opts, [&](ui::tk::Context& ctx) {
    ui::theme::install(ctx);
    ui::tk::App w = ui::window_app(app);
    w.auto_save_interval = -1.0;
    w.raw_input_hook = ui::tk::fixed_frame_times();
    w.update = [&, w_update = w.update](ui::tk::Context& c, ui::tk::Viewport& vp) {
      vp.renderer->keep_last_frame = keep_last_frame && vp.renderer->keep_last_frame;
      vp.renderer->keep_still_lists = keep_still_lists;
      vp.renderer->software = flush_as_drawn && vp.renderer->software;
      if (!vp.screenshots.empty()) {
        out.picture = vp.screenshots.front();
        vp.send(ui::tk::ViewportCommand::Close);
      }
      w_update(c, vp);
      ui::tk::request_repaint(c);
      if (vp.frame_nr == shot_at) {
        out.damage_only = vp.renderer->kept.damage_only_frames;
        vp.send(ui::tk::ViewportCommand::Screenshot);
      }
    };
    return w;
  });
  EXPECT_TRUE(result.has_value()) << (result ? "" : result.error());
  return out;
}

TEST(WindowRunner, FramesDrawnFromTheirDamageMatchWholeFrames) {
  if (!have_display()) GTEST_SKIP() << "no DISPLAY (the xvfb-run CTest entry runs this)";
  struct Case {
    ui::Screen screen;
    int width, height;
  };
  const std::vector<Case> cases = {
      {ui::Screen::Hq, 1099, 900},       {ui::Screen::Research, 1600, 960}, {ui::Screen::Stats, 1099, 900},
      {ui::Screen::Achievements, 1600, 960}, {ui::Screen::Routes, 1600, 960},
  };
  constexpr uint64_t SHOT_AT = 40;
  for (const Case& c : cases) {
    const std::string what = std::string(ui::screen_info(c.screen).key) + " at " + std::to_string(c.width);
    const Shot whole = play(c.screen, c.width, c.height, false, false, SHOT_AT);
    const Shot damage = play(c.screen, c.width, c.height, true, true, SHOT_AT);
    ASSERT_TRUE(whole.picture && damage.picture) << what;
    EXPECT_EQ(whole.damage_only, 0u) << what;
    EXPECT_GT(damage.damage_only, 0u) << what << ": the frames before the picture were drawn from their damage";
    const std::vector<uint8_t> a = whole.picture->to_bytes(), b = damage.picture->to_bytes();
    ASSERT_EQ(a.size(), b.size()) << what;
    std::size_t differ = 0, first = a.size();
    for (std::size_t i = 0; i < a.size(); ++i)
      if (a[i] != b[i]) {
        ++differ;
        first = std::min(first, i);
      }
    if (differ != 0) {
      // Both pictures, to look at.
      const auto dir = std::filesystem::temp_directory_path() / "tw_damage_test";
      std::filesystem::create_directories(dir);
      const std::string name(ui::screen_info(c.screen).key);
      (void)ui::png::save_png(dir / (name + "_whole.png"), *whole.picture);
      (void)ui::png::save_png(dir / (name + "_damage.png"), *damage.picture);
    }
    EXPECT_EQ(differ, 0u) << what << ": first at pixel " << first / 4 % std::size_t(c.width) << ", "
                          << first / 4 / std::size_t(c.width);
  }
}

// Under a software driver a frame is flushed every few thousand triangles,
// its first part rasterized while the rest is set up, and the textures that
// passes paint are sampled from copies; the picture is the one a frame
// handed over in one go makes, to the byte.
TEST(WindowRunner, FramesFlushedAsTheyAreDrawnMatchFramesHandedOverInOneGo) {
  if (!have_display()) GTEST_SKIP() << "no DISPLAY (the xvfb-run CTest entry runs this)";
  struct Case {
    ui::Screen screen;
    int width, height;
  };
  const std::vector<Case> cases = {{ui::Screen::Hq, 1099, 900}, {ui::Screen::Routes, 1600, 960},
                                   {ui::Screen::Map, 1099, 900}};
  for (const Case& c : cases) {
    const std::string what = std::string(ui::screen_info(c.screen).key) + " at " + std::to_string(c.width);
    const Shot flushed = play(c.screen, c.width, c.height, true, true, 30, true);
    const Shot in_one_go = play(c.screen, c.width, c.height, true, true, 30, false);
    ASSERT_TRUE(flushed.picture && in_one_go.picture) << what;
    EXPECT_EQ(flushed.picture->to_bytes(), in_one_go.picture->to_bytes()) << what;
  }
}

// Mesa's software GLX sizes its back buffer anew only at a swap; a frame of
// a new size copied out of the old buffer was an X error that ended the
// game. The window is resized twice while it keeps its frames, and still
// shows the last size whole.
TEST(WindowRunner, AWindowThatKeepsItsFramesSurvivesResizing) {
  if (!have_display()) GTEST_SKIP() << "no DISPLAY (the xvfb-run CTest entry runs this)";
  ui::App app;
  engine::rng::SeededThreadScope seeded(73);
  app.game = engine::setup::demo_game();
  app.ui.reset_for_game(*app.game);
  app.ui.panel.current = ui::PanelKind::screen(ui::Screen::Hq);
  ui::tk::WindowOptions opts;
  opts.inner_size = {1600.0f, 960.0f};
  opts.resizable = true;
  opts.vsync = false;
  opts.pointer_only_once_moved = true;
  std::optional<ui::ColorImage> picture;
  bool kept = false;
  uint64_t damage_only_after = 0;
  const auto result = ui::tk::run_native("Halcyra Vantor", opts, [&](ui::tk::Context& ctx) {
    ui::theme::install(ctx);
    ui::tk::App w = ui::window_app(app);
    w.auto_save_interval = -1.0;
    w.update = [&, w_update = w.update](ui::tk::Context& c, ui::tk::Viewport& vp) {
      kept = kept || vp.renderer->keep_last_frame;
      if (!vp.screenshots.empty()) {
        picture = vp.screenshots.front();
        vp.send(ui::tk::ViewportCommand::Close);
      }
      w_update(c, vp);
      ui::tk::request_repaint(c);
      if (vp.frame_nr == 20) glfwSetWindowSize(glfwGetCurrentContext(), 1099, 699);
      if (vp.frame_nr == 45) glfwSetWindowSize(glfwGetCurrentContext(), 1657, 565);
      if (vp.frame_nr == 70) damage_only_after = vp.renderer->kept.damage_only_frames;
      if (vp.frame_nr == 90) {
        EXPECT_GT(vp.renderer->kept.damage_only_frames, damage_only_after) << "frames drawn from their damage again";
        vp.send(ui::tk::ViewportCommand::Screenshot);
      }
    };
    return w;
  });
  ASSERT_TRUE(result.has_value()) << result.error();
  if (!kept) GTEST_SKIP() << "this display's GL keeps no frames";
  ASSERT_TRUE(picture.has_value());
  EXPECT_EQ(picture->width, 1657u);
  EXPECT_EQ(picture->height, 565u);
}

}  // namespace

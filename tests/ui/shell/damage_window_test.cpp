// The window's renderer keeps the last frame and draws only its damage again
// (tk/damage.hpp): the game's screens, with their globes, pulses and tweens
// moving and the clock running, come out the same pixel for pixel as frames
// drawn whole. Each run plays the same frames (fixed times, a seeded game) in
// a real window under a virtual X server; skips where there is no display.
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "engine/demo.hpp"
#include "engine/rng.hpp"
#include "ui/air3d/cache.hpp"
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
  uint64_t frame = 0;  // the frame shot
  uint64_t damage_only = 0;
  uint64_t layers_copied = 0;
  uint64_t changed_vertices = 0;  // commands damaged only over the triangles they changed
};

// The picture cache has had nothing to render for a couple of frames.
bool pictures_done(ui::tk::Context& ctx) {
  bool idle = false;
  ui::air3d::cache::with_cache(*ui::air3d::cache::shared(ctx),
                               [&](ui::air3d::cache::Cache& c) { idle = c.idle_pumps >= 2; });
  return idle;
}

// The start screen (ui::Screen::Setup) is shot once its aircraft picture is
// rendered too, at frame `shot_at` or after. `each_frame` runs after every
// frame's update (the window may be resized from it).
Shot play(ui::Screen screen, int width, int height, bool keep_last_frame, bool keep_still_lists, uint64_t shot_at,
          bool flush_as_drawn = true, bool copy_layers = true,
          const std::function<void(ui::tk::Viewport&)>& each_frame = {}) {
  Shot out;
  ui::App app;
  engine::rng::SeededThreadScope seeded(73);
  if (screen != ui::Screen::Setup) {
    app.game = engine::setup::demo_game();
    app.ui.reset_for_game(*app.game);
  }
  if (screen != ui::Screen::Map && screen != ui::Screen::Setup) app.ui.panel.current = ui::PanelKind::screen(screen);
  bool shot = false;
  ui::tk::WindowOptions opts;
  opts.inner_size = {float(width), float(height)};
  opts.resizable = bool(each_frame);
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
      vp.renderer->copy_layers = copy_layers && vp.renderer->copy_layers;
      if (!vp.screenshots.empty()) {
        out.picture = vp.screenshots.front();
        vp.send(ui::tk::ViewportCommand::Close);
      }
      w_update(c, vp);
      ui::tk::request_repaint(c);
      if (each_frame) each_frame(vp);
      if (!shot && vp.frame_nr >= shot_at && (screen != ui::Screen::Setup || pictures_done(c))) {
        shot = true;
        out.frame = vp.frame_nr;
        out.damage_only = vp.renderer->kept.damage_only_frames;
        out.changed_vertices = vp.renderer->kept.changed_vertices;
        out.layers_copied = vp.renderer->layers_copied;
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
    bool changed_vertices = false;  // the map's dots twinkle in the strips around the panel
  };
  const std::vector<Case> cases = {
      {ui::Screen::Hq, 1099, 900, true},    {ui::Screen::Research, 1600, 960}, {ui::Screen::Stats, 1099, 900, true},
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
    if (c.changed_vertices) {
      EXPECT_GT(damage.changed_vertices, 0u) << what << ": some damage was of changed triangles";
    }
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

// The start screen shot with its layers copied and drawn, at one frame: the
// first at or after `shot_at` at which both runs have the aircraft picture
// (rendered on other threads, so a busy machine has it some frames later).
// Its form is drawn as it is, not kept in a texture: a kept run rounds some
// pixels a level apart with the frame it is painted in, which the pictures'
// arrival moves.
std::pair<Shot, Shot> start_screen_both_ways(int width, int height, uint64_t shot_at,
                                             const std::function<void(ui::tk::Viewport&)>& each_frame = {}) {
  Shot copied, drawn;
  for (int tries = 0; tries < 4; ++tries) {
    copied = play(ui::Screen::Setup, width, height, true, false, shot_at, true, true, each_frame);
    drawn = play(ui::Screen::Setup, width, height, true, false, copied.frame, true, false, each_frame);
    if (drawn.frame == copied.frame) break;
    shot_at = drawn.frame;
  }
  return {std::move(copied), std::move(drawn)};
}

// The start screen's frames begin with its sky, an opaque layer over the
// whole window: its texels are copied onto the window in place of the clear
// and the layer's quad, and the picture is the one the quad draws, to the byte.
TEST(WindowRunner, ALayerCopiedOntoTheWindowShowsWhatItsQuadDraws) {
  if (!have_display()) GTEST_SKIP() << "no DISPLAY (the xvfb-run CTest entry runs this)";
  for (const auto& [width, height] : {std::pair{1600, 960}, std::pair{1099, 900}}) {
    const std::string what = "start screen at " + std::to_string(width);
    const auto [copied, drawn] = start_screen_both_ways(width, height, 30);
    ASSERT_TRUE(copied.picture && drawn.picture) << what;
    ASSERT_EQ(copied.frame, drawn.frame) << what;
    EXPECT_EQ(drawn.layers_copied, 0u) << what;
    if (copied.layers_copied == 0) GTEST_SKIP() << "this display's GL copies no layers (no GL_MESA_framebuffer_flip_y)";
    EXPECT_EQ(copied.picture->to_bytes(), drawn.picture->to_bytes()) << what;
  }
}

// Resized, the start screen paints its sky anew at each size and goes on
// copying it (the copy with the rows from the top is made afresh), and shows
// what drawing its quad shows.
TEST(WindowRunner, AResizedStartScreenGoesOnCopyingItsSky) {
  if (!have_display()) GTEST_SKIP() << "no DISPLAY (the xvfb-run CTest entry runs this)";
  uint64_t copied_before_last_size = 0;
  const auto resize = [&](ui::tk::Viewport& vp) {
    if (vp.frame_nr == 20) glfwSetWindowSize(glfwGetCurrentContext(), 1099, 699);
    if (vp.frame_nr == 45) {
      glfwSetWindowSize(glfwGetCurrentContext(), 1257, 765);
      if (vp.renderer->copy_layers) copied_before_last_size = vp.renderer->layers_copied;
    }
  };
  const auto [copied, drawn] = start_screen_both_ways(1600, 960, 90, resize);
  ASSERT_TRUE(copied.picture && drawn.picture);
  ASSERT_EQ(copied.frame, drawn.frame);
  EXPECT_EQ(copied.picture->width, 1257u);
  EXPECT_EQ(drawn.layers_copied, 0u);
  if (copied.layers_copied == 0) GTEST_SKIP() << "this display's GL copies no layers (no GL_MESA_framebuffer_flip_y)";
  EXPECT_GT(copied.layers_copied, copied_before_last_size) << "the sky copied at the last size too";
  EXPECT_EQ(copied.picture->to_bytes(), drawn.picture->to_bytes());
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

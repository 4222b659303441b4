// Input through the real window under a virtual X server: a key tapped and a
// button clicked within one wait of the window loop (both events handled
// before the next frame) still reach the game, once each. Runs in the
// window.xvfb test; skips where there is no display.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "engine/demo.hpp"
#include "ui/kit/kit_inputs.hpp"
#include "ui/kit/theme.hpp"
#include "ui/shell/app.hpp"
#include "ui/tk/painter.hpp"
#include "ui/tk/ui.hpp"
#include "ui/tk/window.hpp"

#if TW_HAVE_X11
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include "x11_events.hpp"
// GLFW's native-access functions; its header would also want the XRandR
// headers, which the window tests need nothing of.
extern "C" {
Display* glfwGetX11Display(void);
Window glfwGetX11Window(GLFWwindow* window);
}
#endif

namespace {

#if TW_HAVE_X11

using x11_test::have_display;

// On GLFW's own connection.
void send_key(GLFWwindow* w, KeySym sym, bool press) {
  x11_test::send_key(glfwGetX11Display(), glfwGetX11Window(w), sym, press);
}

void send_button(GLFWwindow* w, int x, int y, bool press) {
  x11_test::send_button(glfwGetX11Display(), glfwGetX11Window(w), x, y, press);
}

// The demo game, paused, in a window of its own; `act` runs after each frame
// with the window and the frame's number and returns true when the test has
// seen what it waited for.
template <typename Act>
ui::App run_paused_demo(Act act) {
  ui::App app;
  app.game = engine::setup::demo_game();
  app.ui.reset_for_game(*app.game);
  app.game->paused = true;
  ui::tk::WindowOptions opts;
  opts.inner_size = {1280, 800};
  opts.resizable = false;
  opts.vsync = false;
  const auto result = ui::tk::run_native("Halcyra Vantor", opts, [&](ui::tk::Context& ctx) {
    ui::theme::install(ctx);
    ui::tk::App w = ui::window_app(app);
    w.auto_save_interval = -1.0;
    w.update = [&app, act, w_update = w.update](ui::tk::Context& c, ui::tk::Viewport& vp) mutable {
      w_update(c, vp);
      const bool done = act(glfwGetCurrentContext(), vp.frame_nr, app);
      if (done || vp.frame_nr > 600) vp.send(ui::tk::ViewportCommand::Close);
    };
    return w;
  });
  EXPECT_TRUE(result.has_value()) << (result ? "" : result.error());
  return app;
}

TEST(WindowRunner, ASpaceTapWithinOneWaitResumesAPausedGame) {
  if (!have_display()) GTEST_SKIP() << "no display";
  uint64_t tapped_at = 0, resumed_at = 0;
  run_paused_demo([&](GLFWwindow* w, uint64_t frame, ui::App& app) {
    if (tapped_at == 0 && frame == 5) {
      // Pressed and let go 10 ms apart while this frame is being drawn: the
      // loop handles both events in its next wait.
      send_key(w, XK_space, true);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      send_key(w, XK_space, false);
      tapped_at = frame;
    }
    if (resumed_at == 0 && !app.game->paused) resumed_at = frame;
    return resumed_at != 0 && frame >= resumed_at + 3;
  });
  ASSERT_NE(tapped_at, 0u);
  EXPECT_EQ(resumed_at, tapped_at + 1) << "the tap must resume the game in the next frame, and once";
}

TEST(WindowRunner, AQuickClickOnTheDockOpensItsScreen) {
  if (!have_display()) GTEST_SKIP() << "no display";
  uint64_t clicked_at = 0, opened_at = 0;
  // The dock's buttons fill the bottom bar: its middle is one of them.
  const ui::App app = run_paused_demo([&](GLFWwindow* w, uint64_t frame, ui::App& a) {
    if (clicked_at == 0 && frame == 5) {
      send_button(w, 1280 / 2, 800 - 29, true);
      send_button(w, 1280 / 2, 800 - 29, false);
      clicked_at = frame;
    }
    if (opened_at == 0 && a.ui.panel.current) opened_at = frame;
    return opened_at != 0;
  });
  ASSERT_NE(clicked_at, 0u);
  EXPECT_NE(opened_at, 0u) << "the click was lost";
  ASSERT_TRUE(app.ui.panel.current.has_value());
}

// Forty characters typed within one wait of the window loop (a slow
// software-GL frame) all reach the next frame, in order.
TEST(WindowRunner, EverythingTypedBetweenTwoFramesArrivesInTheNextFrame) {
  if (!have_display()) GTEST_SKIP() << "no display";
  const std::string typed = "the quick brown fox jumps over lazy dogs";
  ASSERT_EQ(typed.size(), 40u);
  std::string text;
  uint64_t clicked_at = 0, sent_at = 0, complete_at = 0;
  ui::tk::WindowOptions opts;
  opts.inner_size = {640, 240};
  opts.resizable = false;
  opts.vsync = false;
  constexpr float FIELD_X = 40.0f, FIELD_Y = 60.0f;
  const auto result = ui::tk::run_native("Halcyra Vantor", opts, [&](ui::tk::Context& ctx) {
    ui::theme::install(ctx);
    ui::tk::App w;
    w.auto_save_interval = -1.0;
    w.update = [&](ui::tk::Context& c, ui::tk::Viewport& vp) {
      ui::tk::Ui root = ui::tk::root_ui(c, ui::tk::Id::make("typing_root"), c.screen_rect,
                                        ui::tk::layer_painter(c, ui::tk::Layer::Foreground));
      ui::tk::Ui at = root.child(ui::tk::Rect::from_xyxy(FIELD_X, FIELD_Y, 600, 120),
                                 ui::tk::Layout::left_to_right(ui::tk::Align::Min));
      ui::hud::text_field(at, text, "Type here", 560.0f, 17.0f, 100);
      ui::tk::request_repaint(c);  // frames keep coming without input
      GLFWwindow* win = glfwGetCurrentContext();
      const uint64_t frame = vp.frame_nr;
      if (clicked_at == 0 && frame == 5) {
        send_button(win, int(FIELD_X) + 100, int(FIELD_Y) + 20, true);
        send_button(win, int(FIELD_X) + 100, int(FIELD_Y) + 20, false);
        clicked_at = frame;
      }
      if (sent_at == 0 && clicked_at != 0 && frame == clicked_at + 10) {
        // Pressed and let go one after the other, all while this frame is drawn.
        for (const char ch : typed) {
          const KeySym sym = ch == ' ' ? XK_space : KeySym(XK_a + (ch - 'a'));
          send_key(win, sym, true);
          send_key(win, sym, false);
        }
        sent_at = frame;
      }
      if (sent_at != 0 && complete_at == 0 && text == typed) complete_at = frame;
      if (complete_at != 0 || frame > 600) vp.send(ui::tk::ViewportCommand::Close);
    };
    return w;
  });
  ASSERT_TRUE(result.has_value()) << result.error();
  ASSERT_NE(sent_at, 0u);
  EXPECT_EQ(text, typed);
  EXPECT_EQ(complete_at, sent_at + 1) << "the typing reached the field over " << (complete_at - sent_at) << " frames";
}

#endif  // TW_HAVE_X11

}  // namespace

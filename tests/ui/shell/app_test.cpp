// The application frame driven headless: the real-time clock, the keyboard
// shortcuts, installing games, autosave, navigation, screenshot bookkeeping
// and start-up from the command line.
#include "ui/shell/app.hpp"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "data/airports.hpp"
#include "engine/demo.hpp"
#include "engine/save_slots.hpp"
#include "engine/setup.hpp"
#include "../tk/headless.hpp"
#include "ui/shell/backdrop.hpp"
#include "ui/shell/dialog.hpp"
#include "ui/shell/dock.hpp"
#include "ui/shell/panel.hpp"
#include "ui/tk/floating.hpp"
#include "ui/kit/kit_button.hpp"
#include "ui/kit/kit_figures.hpp"
#include "ui/shell/topbar.hpp"
#include "ui/tk/panels.hpp"
#include "ui/tk/popup.hpp"

namespace {

namespace fs = std::filesystem;
namespace tk = ui::tk;
using engine::state::GameState;
using engine::state::NoteLevel;
using ui::App;
using ui::PanelKind;
using ui::Screen;

// A new airline with the faster speeds still locked, unlike the demo game, for tests that need the
// gates closed. The code "JNB" must be in the airport table, or value() throws.
GameState fresh_game() {
  engine::setup::NewGameConfig c;
  c.name = "Shell Test Air";
  c.code = "STA";
  c.home_airport = data::airports::airport_index("JNB").value();
  return GameState::new_game(c);
}

// Points XDG_CONFIG_HOME at a fresh folder for one test and back afterwards.
struct TempConfigHome {
  // Named after the random seed and the running test, so tests of one run do not share a folder.
  // It is emptied first in case an earlier run left files behind.
  fs::path dir;
  // Empty when the variable was not set at all, which is different from set to an empty text: the
  // destructor then unsets it.
  std::optional<std::string> old;
  TempConfigHome() {
    dir = fs::temp_directory_path() /
          ("tw_app_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Copied into a string before setenv runs, because the pointer from getenv may not survive a
    // change to the variable.
    if (const char* v = std::getenv("XDG_CONFIG_HOME")) old = v;
    ::setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
  }
  // The variable is put back before the folder goes. Tests declare this object ahead of their
  // Shell, so the Shell is destroyed first, while the temporary folder still stands.
  ~TempConfigHome() {
    if (old) ::setenv("XDG_CONFIG_HOME", old->c_str(), 1);
    else ::unsetenv("XDG_CONFIG_HOME");
    fs::remove_all(dir);
  }
  bool autosave_exists() const {
    // Asks for the save folder on each call, so the path follows the variable set by the
    // constructor.
    return fs::exists(engine::save::save_dir() / (std::string(engine::save::AUTOSAVE_SLOT) + ".json"));
  }
};

// The frame function under a headless toolkit, one call per frame.
struct Shell {
  // Declared before the app, so it outlives it. Tests that replace the app keep this context, and
  // with it the toolkit's state from earlier frames.
  std::unique_ptr<tk::Context> ctx = tk::headless::themed_context();
  App app;
  double time = 0.0;
  float width = 1600.0f;
  float height = 960.0f;

  // Empty means no pointer over the window. click() leaves it where it clicked, so later frames
  // still hover there.
  std::optional<ImVec2> pointer;
  bool down = false;

  // Runs one update of the app and returns the viewport, whose commands are the app's requests to
  // the window. `shots` plays the part of screenshots the window delivers. The clock moves on
  // after the frame, so the first one runs at time 0.
  tk::Viewport frame(float dt = 1.0f / 60.0f, std::vector<ui::ColorImage> shots = {}) {
    tk::FrameInput in;
    in.pointer = pointer;
    in.primary_down = down;
    in.screen_rect = tk::Rect::from_xyxy(0, 0, width, height);
    in.dt = dt;
    in.time = time;
    tk::Viewport vp;
    vp.inner_size = ImVec2(width, height);
    vp.screenshots = std::move(shots);
    tk::run_frame(*ctx, in, [&](tk::Context& c) { app.update(c, vp); });
    time += dt;
    return vp;
  }

  // The io of this shell's own context. Values written here last until changed, so each key set
  // down must be let go again.
  ImGuiIO& io() { return ctx->imgui->IO; }
  void click(ImVec2 at) {
    // Three frames: the pointer arrives with the button up, then the button goes down, then up.
    // The first frame makes the press a change of state at a place already hovered.
    pointer = at;
    down = false;
    frame();
    down = true;
    frame();
    down = false;
    frame();
  }
  // One frame with the key held down, then one with it let go.
  void tap(int key, bool ctrl = false) {
    io().KeysDown[key] = true;
    io().KeyCtrl = ctrl;
    frame();
    io().KeysDown[key] = false;
    io().KeyCtrl = false;
    frame();
  }
};

ui::ColorImage solid(uint32_t w, uint32_t h) {
  // Opaque white, four bytes a pixel. The cast comes first so that the product is worked out in
  // size_t and not in 32 bits.
  std::vector<uint8_t> px(std::size_t(w) * h * 4, 255);
  return ui::ColorImage::from_rgba(w, h, px);
}

// These index KeysDown directly; the digits lie in a row, 48 for 0 up to 57 for 9.
constexpr int KEY_SPACE = 32;
constexpr int KEY_ESCAPE = 256;
constexpr int key_digit(int d) { return 48 + d; }

// ---- the real-time clock --------------------------------------------

TEST(AppClock, RatesBySpeed) {
  // Rates are game minutes per real second. Speeds 1, 2, 4 and 8 give 5, 10, 20 and 40; the values
  // in between and beyond run at the rate of speed 1.
  const std::vector<std::pair<uint8_t, double>> cases = {{0, 5}, {1, 5}, {2, 10}, {3, 5}, {4, 20},
                                                         {5, 5}, {6, 5}, {7, 5},  {8, 40}, {9, 5}};
  for (const auto& [speed, rate] : cases) EXPECT_EQ(ui::clock_rate(speed), rate) << int(speed);
}

// A step counts for at most a tenth of a second: 3 s at speed 8 would be 120 minutes but gives 40
// x 0.1 = 4. A negative step gives nothing.
TEST(AppClock, CarriesSinglePrecisionFrameSteps) {
  struct Case {
    uint8_t speed;
    int frames;
    float dt;
    uint64_t minutes;
  };
  // Frame steps come in as floats: 1/60 s is not exact, and the carry must
  // still add up to the whole minutes.
  const std::vector<Case> cases = {
      {1, 60, 1.0f / 60.0f, 5}, {2, 60, 1.0f / 60.0f, 10}, {4, 60, 1.0f / 60.0f, 20},
      {8, 60, 1.0f / 60.0f, 40}, {8, 1, 3.0f, 4},          {8, 1, -1.0f, 0},
      {8, 600, 1.0f / 60.0f, 400},
  };
  for (const Case& c : cases) {
    // Lives across the frames of a case: each call adds its share, returns the whole minutes and
    // leaves the fraction here for the next.
    double carry = 0.0;
    uint64_t total = 0;
    for (int i = 0; i < c.frames; ++i) total += ui::clock_minutes_due(carry, c.speed, c.dt);
    // 40 minutes of 1/60 s steps at speed 8 land within a float's error of a whole count.
    EXPECT_NEAR(double(total) + carry, double(c.minutes), 1e-3) << int(c.speed) << " x" << c.frames;
    // Rounding can leave the carry just under 1 at the end, with the last minute not yet handed
    // out, so a total one short is accepted.
    EXPECT_GE(total + 1, c.minutes) << int(c.speed);
  }
}

// Speed 2 runs 10 minutes a second, so 0.05 s adds 0.5: 0.9 + 0.5 = 1.4 gives one minute and keeps
// 0.4.
TEST(AppClock, CarryKeepsTheFraction) {
  double carry = 0.9;
  EXPECT_EQ(ui::clock_minutes_due(carry, 2, 0.05f), 1u);
  EXPECT_NEAR(carry, 0.4, 1e-6);
}

TEST(AppClock, RunningGameStepsWithTheFrames) {
  Shell s;
  s.app.game = engine::setup::demo_game();
  s.app.game->paused = false;
  s.app.game->speed = 8;
  const uint64_t start = s.app.game->minute;
  // Sixty frames make one second, 40 minutes at speed 8. The tolerance of 1 covers a minute still
  // waiting in the carry.
  for (int i = 0; i < 60; ++i) s.frame();
  EXPECT_NEAR(double(s.app.game->minute - start), 40.0, 1.0);
}

TEST(AppClock, PausingClearsTheCarry) {
  Shell s;
  s.app.game = engine::setup::demo_game();
  s.app.game->paused = false;
  // A fraction left from running time. It has to be dropped while paused, or the game would start
  // 0.7 of a minute ahead when it resumes.
  s.app.ui.clock_carry = 0.7;
  s.app.game->paused = true;
  const uint64_t start = s.app.game->minute;
  s.frame();
  EXPECT_EQ(s.app.ui.clock_carry, 0.0);
  EXPECT_EQ(s.app.game->minute, start);
}

TEST(AppClock, ScreenshotModeNeverRunsTheClock) {
  Shell s;
  s.app.game = engine::setup::demo_game();
  s.app.game->paused = false;
  // Setting a path is what turns screenshot mode on. Ten frames stop well before the request at
  // frame 30, so no file is written.
  s.app.screenshot = (fs::temp_directory_path() / "tw_never_written.png").string();
  const uint64_t start = s.app.game->minute;
  for (int i = 0; i < 10; ++i) s.frame();
  EXPECT_EQ(s.app.game->minute, start);
}

// ---- keyboard shortcuts ---------------------------------------------

TEST(AppHotkeys, SpeedKeysAndLocks) {
  Shell s;
  s.app.game = fresh_game();  // a new airline has the faster speeds locked
  // Refers to the game held inside the app, so it is valid as long as no other game is put in its
  // place.
  GameState& g = *s.app.game;
  // Checks the starting point: should a new airline ever begin with this gate open, the locked
  // half of the test would prove nothing.
  ASSERT_FALSE(g.require(engine::design::Feature::Speed4x));
  g.paused = true;

  s.tap(key_digit(2));
  EXPECT_EQ(g.speed, 2);
  EXPECT_FALSE(g.paused);

  // Paused again so the locked key can be seen to change neither the speed nor the pause; an
  // allowed speed key does both.
  g.paused = true;
  s.tap(key_digit(3));
  EXPECT_EQ(g.speed, 2) << "a locked speed stays as it was";
  EXPECT_TRUE(g.paused);
  ASSERT_FALSE(s.app.ui.toasts.empty());
  const ui::Toast& t = s.app.ui.toasts.back();
  EXPECT_EQ(t.level, NoteLevel::Warning);
  EXPECT_EQ(t.title, "");
  // The toast repeats the gate's own message, so the wording is kept in one place.
  EXPECT_EQ(t.text, g.require(engine::design::Feature::Speed4x).error());

  s.tap(key_digit(1));
  EXPECT_EQ(g.speed, 1);
  EXPECT_FALSE(g.paused);
}

TEST(AppHotkeys, ModifiersStopSpeedKeysButNotSpace) {
  Shell s;
  s.app.game = fresh_game();
  GameState& g = *s.app.game;
  g.speed = 2;
  s.tap(key_digit(1), /*ctrl=*/true);
  EXPECT_EQ(g.speed, 2) << "Ctrl+1 does nothing";
  // Remembered rather than assumed, so the test holds whichever way a new game starts; two toggles
  // must lead back to it.
  const bool paused = g.paused;
  s.tap(KEY_SPACE, /*ctrl=*/true);
  EXPECT_EQ(g.paused, !paused) << "Ctrl+Space toggles pause";
  s.tap(KEY_SPACE);
  EXPECT_EQ(g.paused, paused);
}

TEST(AppHotkeys, EscapeClosesTheSidePanelUnlessADialogIsOpen) {
  Shell s;
  s.app.game = engine::setup::demo_game();
  s.app.ui.panel.current = PanelKind::screen(Screen::Fleet);
  s.tap(KEY_ESCAPE);
  EXPECT_FALSE(s.app.ui.panel.current);

  // A confirmation on screen keeps Escape for itself.
  s.app.ui.panel.current = PanelKind::screen(Screen::Fleet);
  // The dialog is drawn in a frame of its own, without the app. The shell has to notice it from
  // the context in the next frame.
  tk::FrameInput in;
  in.screen_rect = tk::Rect::from_xyxy(0, 0, 1600, 960);
  tk::run_frame(*s.ctx, in, [&](tk::Context& c) {
    (void)ui::dialogs::confirm(c, "test_question", "Sure?", "Really.", "Yes", false);
  });
  // Pressed by hand for exactly one frame, the one straight after the dialog was drawn, and not
  // with tap(), which adds a second frame.
  s.io().KeysDown[KEY_ESCAPE] = true;
  s.frame();
  s.io().KeysDown[KEY_ESCAPE] = false;
  EXPECT_TRUE(s.app.ui.panel.current);
}

TEST(AppHotkeys, EscapeWithAPopUpOpenClosesOnlyThePopUp) {
  Shell s;
  s.app.game = engine::setup::demo_game();
  s.app.ui.panel.current = PanelKind::screen(Screen::Fleet);
  // A list opened and drawn in the frame before the press.
  const tk::Id list = tk::Id::make("test_list");
  tk::FrameInput in;
  in.screen_rect = tk::Rect::from_xyxy(0, 0, 1600, 960);
  tk::run_frame(*s.ctx, in, [&](tk::Context& c) {
    // Opening alone is not enough: a pop-up stays open only while its owner goes on drawing it,
    // which the end of this test relies on.
    tk::open_popup(c, list);
    tk::popup_below(c, list, tk::Rect::from_xyxy(100, 100, 250, 130), {}, [](tk::Ui& u) { u.label("Row"); });
  });
  EXPECT_TRUE(tk::any_popup_open(*s.ctx));
  s.io().KeysDown[KEY_ESCAPE] = true;
  // The app does not draw this list, but it was drawn in the previous frame and still counts as
  // open, so Escape goes to it and the panel stays.
  s.frame();
  s.io().KeysDown[KEY_ESCAPE] = false;
  EXPECT_TRUE(s.app.ui.panel.current);
  // Its owner no longer draws it: the next Escape is the shell's again.
  s.frame();
  EXPECT_FALSE(tk::any_popup_open(*s.ctx));
  s.tap(KEY_ESCAPE);
  EXPECT_FALSE(s.app.ui.panel.current);
}

// ---- installing a game ----------------------------------------------

TEST(AppInstall, SpeedHalvedUntilTheGatesAllowIt) {
  App app;
  GameState g = fresh_game();  // speed4x and speed8x locked
  g.speed = 8;
  app.install_game(std::move(g));
  ASSERT_TRUE(app.game);
  EXPECT_EQ(app.game->speed, 2);
  EXPECT_TRUE(app.autosave_allowed);
}

// Panels, toasts and quick routes hold ids and texts of the old game; the same ids could name
// something else in the new one. None of this needs a toolkit context, so a bare App is enough.
TEST(AppInstall, ClearsWhatNamedTheOldGame) {
  App app;
  app.ui.panel.current = PanelKind::route(3);
  app.ui.notifications_open = true;
  app.ui.toasts.push_back({"", "old", 0.0f, NoteLevel::Info});
  app.ui.quick_routes[4] = 3;
  // Set before the install, because install_game works out autosave_allowed from it.
  app.screenshot = "/tmp/x.png";
  app.install_game(fresh_game());
  EXPECT_FALSE(app.ui.panel.current);
  EXPECT_FALSE(app.ui.notifications_open);
  EXPECT_TRUE(app.ui.toasts.empty());
  EXPECT_TRUE(app.ui.quick_routes.empty());
  EXPECT_FALSE(app.autosave_allowed) << "screenshot mode never autosaves";
}

// ---- autosave -------------------------------------------------------

TEST(AppAutosave, MidnightRequestSavesAnInstalledGame) {
  TempConfigHome home;
  Shell s;
  s.app.install_game(fresh_game());
  // Paused, so the clock cannot reach a midnight by itself and the flag set below is the one
  // possible cause of a save.
  s.app.game->paused = true;
  s.frame();
  EXPECT_FALSE(home.autosave_exists());
  // What the simulation raises at midnight. The frame takes it: it clears the flag and writes the
  // file.
  s.app.game->autosave_due = true;
  s.frame();
  EXPECT_FALSE(s.app.game->autosave_due);
  EXPECT_TRUE(home.autosave_exists());
}

TEST(AppAutosave, ActualMidnightOfARunningGame) {
  TempConfigHome home;
  Shell s;
  s.app.install_game(fresh_game());
  GameState& g = *s.app.game;
  g.paused = false;
  g.speed = 1;
  // Rounds up to the next day and steps back one: minute 500 gives (0 + 1) x 1440 - 1 = 1439.
  g.minute = (g.minute / 1440 + 1) * 1440 - 1;  // one minute to midnight
  // At speed 1 a frame of 0.1 s adds half a minute, so midnight comes after about two frames. The
  // limit of 30 ends the loop if no save ever appears.
  for (int i = 0; i < 30 && !home.autosave_exists(); ++i) s.frame(0.1f);
  EXPECT_TRUE(home.autosave_exists());
}

// The request must be cleared even though nothing is saved, or it would still be waiting when the
// player turns the setting on again. Leaving the program respects the setting too.
TEST(AppAutosave, SettingOffClearsTheRequestWithoutSaving) {
  TempConfigHome home;
  Shell s;
  s.app.install_game(fresh_game());
  s.app.game->settings.autosave = false;
  s.app.game->autosave_due = true;
  s.frame();
  EXPECT_FALSE(s.app.game->autosave_due);
  EXPECT_FALSE(home.autosave_exists());
  s.app.on_exit();
  EXPECT_FALSE(home.autosave_exists());
}

TEST(AppAutosave, CommandLineDemoAndScreenshotNeverSave) {
  TempConfigHome home;
  ui::cli::Cli demo;
  demo.launch.demo = true;
  ui::cli::Cli shot;
  shot.launch.demo = true;
  shot.launch.screenshot = (home.dir / "s.png").string();
  // Each case gets a new Shell, so nothing carries over from the first. Both ways of saving are
  // tried: the midnight request and the exit.
  for (const ui::cli::Cli* cli : {&demo, &shot}) {
    Shell s;
    s.app = ui::make_app(*cli);
    ASSERT_TRUE(s.app.game);
    EXPECT_FALSE(s.app.autosave_allowed);
    s.app.game->autosave_due = true;
    s.frame();
    s.app.on_exit();
    EXPECT_FALSE(home.autosave_exists());
  }
}

TEST(AppAutosave, LoadedInPlaceAllowsAutosaveAgain) {
  TempConfigHome home;
  Shell s;
  ui::cli::Cli demo;
  demo.launch.demo = true;
  s.app = ui::make_app(demo);
  // Set by hand in place of a real load. The next frame takes it as word that the demo has given
  // way to a saved game, which may be saved again.
  s.app.ui.just_loaded = true;
  s.frame();
  EXPECT_TRUE(s.app.autosave_allowed);
  EXPECT_FALSE(s.app.ui.just_loaded);
  s.app.on_exit();
  EXPECT_TRUE(home.autosave_exists());
}

TEST(AppAutosave, FailureBecomesAWarningToast) {
  TempConfigHome home;
  // A file where the save folder should be makes every save fail.
  fs::create_directories(engine::save::save_dir().parent_path());
  { std::ofstream(engine::save::save_dir()) << "in the way"; }
  Shell s;
  s.app.install_game(fresh_game());
  s.app.game->paused = true;
  s.app.game->autosave_due = true;
  s.frame();
  ASSERT_FALSE(s.app.ui.toasts.empty());
  EXPECT_EQ(s.app.ui.toasts.back().level, NoteLevel::Warning);
  // rfind from position 0 tests for a prefix; what follows is the reason, which may differ between
  // systems.
  EXPECT_EQ(s.app.ui.toasts.back().text.rfind("Autosave failed: ", 0), 0u) << s.app.ui.toasts.back().text;
}

// ---- layout and navigation -------------------------------------------

TEST(AppShell, CompactBelow1100By700) {
  // Both bounds belong to the full layout: exactly 1100 by 700 is not compact. Falling short in
  // one direction is enough, as 1099 x 900 and 1600 x 699 show.
  struct Case {
    float w, h;
    bool compact;
  };
  for (const Case c : {Case{1600, 960, false}, Case{1100, 700, false}, Case{1099, 900, true}, Case{1600, 699, true}}) {
    Shell s;
    s.width = c.w;
    s.height = c.h;
    s.app.game = engine::setup::demo_game();
    s.frame();
    EXPECT_EQ(s.app.ui.compact, c.compact) << c.w << "x" << c.h;
  }
}

TEST(AppShell, BackdropPiecesCoverTheWindowLessWhatIsOpaque) {
  using tk::Rect;
  const Rect window = Rect::from_xyxy(0, 0, 400, 300);
  // The map and the bar share the edge at y 242, so together they leave just the strip above y 40.
  const Rect map = Rect::from_xyxy(0, 40, 400, 242), bar = Rect::from_xyxy(0, 242, 400, 300);
  struct Case {
    const char* what;
    std::vector<Rect> opaque;
  };
  const Case cases[] = {
      {"nothing opaque", {}},
      {"the map alone", {map}},
      {"the map and the bar below it", {map, bar}},
      {"a panel cutting the map", {Rect::from_xyxy(0, 40, 260, 242), bar}},
      {"overlapping holes", {Rect::from_xyxy(50, 50, 200, 200), Rect::from_xyxy(150, 150, 300, 250)}},
      {"a hole out of the window", {Rect::from_xyxy(500, 0, 600, 100), map}},
  };
  for (const Case& c : cases) {
    const std::vector<Rect> pieces = ui::backdrop_pieces(window, c.opaque);
    // Every point of the window lies in exactly one piece, unless under a hole.
    for (float y = 0.5f; y < 300.0f; y += 3.0f) {
      // The samples lie on half points and the rectangles on whole ones, so none falls on an edge,
      // where two neighbours might both claim it or neither.
      for (float x = 0.5f; x < 400.0f; x += 3.0f) {
        const ImVec2 at(x, y);
        bool hidden = false;
        for (const Rect& h : c.opaque) hidden = hidden || h.contains(at);
        // A count and not a flag: 0 is a gap in the backdrop, 2 is a spot painted twice.
        int in = 0;
        for (const Rect& r : pieces) in += r.contains(at) ? 1 : 0;
        ASSERT_EQ(in, hidden ? 0 : 1) << c.what << " at " << x << ", " << y;
      }
    }
    for (const Rect& r : pieces) EXPECT_TRUE(window.contains_rect(r)) << c.what;
  }
}

// The clip rectangles the backdrop drew into in the last of `frames` frames,
// `dt` seconds apart.
std::vector<tk::Rect> backdrop_clips(Shell& s, int frames, float dt) {
  // Emptied at the start of each frame, so what is returned belongs to the last one, after panels
  // have had time to settle.
  std::vector<tk::Rect> clips;
  for (int i = 0; i < frames; ++i) {
    tk::FrameInput in;
    in.screen_rect = tk::Rect::from_xyxy(0, 0, s.width, s.height);
    in.dt = dt;
    in.time = 1.0 + i * double(dt);
    tk::Viewport vp;
    vp.inner_size = ImVec2(s.width, s.height);
    clips.clear();
    tk::run_frame(*s.ctx, in, [&](tk::Context& c) {
      s.app.update(c, vp);
      // Read inside the frame, straight after the update, while the background layer's list holds
      // this frame's commands. Commands without elements and user callbacks paint nothing
      // themselves and are left out.
      for (const ImDrawCmd& cmd : tk::layer_painter(c, tk::Layer::Background).list->CmdBuffer)
        if (cmd.ElemCount > 0 && cmd.UserCallback == nullptr)
          clips.push_back(tk::Rect::from_xyxy(cmd.ClipRect.x, cmd.ClipRect.y, cmd.ClipRect.z, cmd.ClipRect.w));
    });
  }
  return clips;
}

// In the normal layout the dock bar is opaque: the backdrop is not built
// under it, as it is not under the map.
TEST(AppShell, NoBackdropUnderTheDockBar) {
  Shell s;
  s.app.game = engine::setup::demo_game();
  s.app.game->paused = true;
  const std::vector<tk::Rect> clips = backdrop_clips(s, 3, 1.0f);
  // The bar takes the full width at the bottom of the window. A clip that merely touches its top
  // edge shares no area with it and passes.
  const tk::Rect bar = tk::Rect::from_xyxy(0.0f, s.height - ui::dock::BAR_HEIGHT, s.width, s.height);
  ASSERT_FALSE(clips.empty()) << "the backdrop shows around the map and the bar";
  for (const tk::Rect& c : clips) EXPECT_FALSE(c.intersect(bar).is_positive()) << "drawn under the bar";
}

// Nor under an open side panel, whose frame is opaque too; the pieces left
// beside it are still painted.
TEST(AppShell, NoBackdropUnderTheSidePanel) {
  for (const Screen screen : {Screen::Fleet, Screen::Finance, Screen::Routes}) {
    Shell s;
    s.app.game = engine::setup::demo_game();
    s.app.game->paused = true;
    s.app.ui.panel.current = PanelKind::screen(screen);
    // Long enough for the panel to slide fully open.
    const std::vector<tk::Rect> clips = backdrop_clips(s, 40, 1.0f / 30.0f);
    // Taken from the app after the last frame, so the area tested is the one the panel really
    // took, not a width repeated here.
    const float panel = s.app.ui.map.panel_width;
    ASSERT_GT(panel, 100.0f) << int(screen) << ": the side panel is open";
    // The panel stands beside the map, between the top bar and the dock bar.
    const tk::Rect map = s.app.ui.map.painted_rect;
    // Drawn in by a point on three sides, so that a piece ending at the panel's edge is not
    // counted as lying under it.
    const tk::Rect side = tk::Rect::from_xyxy(s.width - panel + 1.0f, map.min.y + 1.0f, s.width, map.max.y - 1.0f);
    ASSERT_FALSE(clips.empty()) << int(screen) << ": the backdrop still shows above the map";
    for (const tk::Rect& c : clips)
      EXPECT_FALSE(c.intersect(side).is_positive()) << int(screen) << ": drawn under the side panel";
  }
}

// In the compact layout a screen's panel lies opaque over the map: what the
// lists under it would draw inside it is cut away (tk::cover), and the map
// is still drawn around it.
TEST(AppShell, NothingDrawnUnderTheCompactPanel) {
  for (const Screen screen : {Screen::Fleet, Screen::Research}) {
    Shell s;
    // One point below the bound of the compact layout.
    s.width = 1099.0f;
    s.height = 900.0f;
    s.app.game = engine::setup::demo_game();
    s.app.game->paused = true;
    s.app.ui.panel.current = PanelKind::screen(screen);
    // Lets the layout settle before the frame that is measured. That one is run by hand, since
    // Shell::frame does not return the draw data.
    for (int i = 0; i < 3; ++i) s.frame();
    tk::FrameInput in;
    in.screen_rect = tk::Rect::from_xyxy(0, 0, s.width, s.height);
    in.time = s.time;
    tk::Viewport vp;
    vp.inner_size = ImVec2(s.width, s.height);
    const tk::FrameOutput out = tk::run_frame(*s.ctx, in, [&](tk::Context& c) { s.app.update(c, vp); });
    ASSERT_TRUE(s.app.ui.compact);
    ASSERT_NE(out.draw_data, nullptr);
    const tk::Rect panel = ui::panel::compact_rect(s.app.ui.map.painted_rect);
    const auto clip_of = [](const ImDrawCmd& cmd) {
      return tk::Rect::from_xyxy(cmd.ClipRect.x, cmd.ClipRect.y, cmd.ClipRect.z, cmd.ClipRect.w);
    };
    // The panel's list: the first clipped to the panel's rectangle.
    int first = -1;
    // Lists are painted in order, so those before this index lie under the panel. The outer loop
    // ends once one is found.
    for (int n = 0; n < out.draw_data->CmdListsCount && first < 0; ++n)
      for (const ImDrawCmd& cmd : out.draw_data->CmdLists[n]->CmdBuffer)
        if (cmd.ElemCount > 0 && clip_of(cmd) == panel) first = n;
    // Fails for -1, when no list has the panel's clip, and also for 0, when nothing lies beneath
    // it and the loop below would check nothing.
    ASSERT_GT(first, 0) << int(screen) << ": the compact panel is drawn over other lists";
    // Only the panel's inner part is tested, so drawing that reaches a little way under its border
    // is allowed.
    const tk::Rect inside = panel.shrink(8.0f);
    std::size_t around = 0;
    for (int n = 0; n < first; ++n)
      for (const ImDrawCmd& cmd : out.draw_data->CmdLists[n]->CmdBuffer) {
        if (cmd.ElemCount == 0 || cmd.UserCallback != nullptr) continue;
        EXPECT_FALSE(clip_of(cmd).intersect(inside).is_positive()) << int(screen) << ": drawn under the panel";
        // Counts what is still painted below the panel. Without it the test would also pass if the
        // whole map had been cut away.
        ++around;
      }
    EXPECT_GT(around, 0u) << int(screen) << ": the map is drawn around the panel";
  }
}

// A request is taken once and cleared in the same frame. Asking for the map opens no panel: it
// closes the one that is open.
TEST(AppShell, NavigationRequests) {
  Shell s;
  s.app.game = engine::setup::demo_game();
  s.app.ui.nav_request = Screen::Finance;
  s.frame();
  EXPECT_EQ(s.app.ui.panel.current, PanelKind::screen(Screen::Finance));
  EXPECT_FALSE(s.app.ui.nav_request);
  s.app.ui.nav_request = Screen::Map;
  s.frame();
  EXPECT_FALSE(s.app.ui.panel.current);
}

TEST(AppShell, LeavingForSetupDropsTheGameWithoutSavingACommandLineDemo) {
  TempConfigHome home;
  Shell s;
  ui::cli::Cli demo;
  demo.launch.demo = true;
  s.app = ui::make_app(demo);
  s.app.ui.panel.current = PanelKind::aircraft(1);
  s.app.ui.notifications_open = true;
  s.app.ui.setup.saves_listed = true;
  // Setup is handled apart from the other screens: it drops the game, and with it the panels that
  // named its aircraft and routes.
  s.app.ui.nav_request = Screen::Setup;
  s.frame();
  EXPECT_FALSE(s.app.game);
  EXPECT_FALSE(s.app.ui.panel.current);
  EXPECT_FALSE(s.app.ui.notifications_open);
  EXPECT_FALSE(s.app.ui.setup.saves_listed);
  EXPECT_FALSE(home.autosave_exists());
  s.frame();  // the start screen draws without a game
  EXPECT_FALSE(s.app.game);
}

TEST(AppShell, ANewGameStartsWithoutPanelsSlidingShut) {
  // Panels left open when the player leaves a game must not slide shut over
  // the next one (with the old content) in its first frames.
  struct Case {
    const char* name;
    bool side_panel;
    bool notifications;
  };
  for (const Case c : {Case{"side panel", true, false}, Case{"notifications", false, true}, Case{"both", true, true}}) {
    Shell s;
    s.width = 2000.0f;  // room for both panels
    // One frame; returns the width the panels left free in it.
    auto free_after_frame = [&] {
      float free = 0.0f;
      tk::FrameInput in;
      in.screen_rect = tk::Rect::from_xyxy(0, 0, s.width, s.height);
      in.time = s.time;
      tk::run_frame(*s.ctx, in, [&](tk::Context& ctx) {
        tk::Viewport vp;
        s.app.update(ctx, vp);
        free = tk::panels::available(ctx).width();
      });
      s.time += 1.0 / 60.0;
      return free;
    };
    s.app.game = engine::setup::demo_game();
    s.app.game->paused = true;
    if (c.side_panel) s.app.ui.panel.current = PanelKind::screen(Screen::Fleet);
    s.app.ui.notifications_open = c.notifications;
    // A third of a second, longer than the slide, so the panels are fully open. The check below
    // makes sure they do take room, or the final one would pass for nothing.
    for (int i = 0; i < 20; ++i) s.frame();
    ASSERT_LT(free_after_frame(), s.width) << c.name;
    s.app.ui.nav_request = Screen::Setup;
    s.frame();
    ASSERT_FALSE(s.app.game) << c.name;
    // One frame of the start screen, which is too short for a slide to run out by itself: a
    // leftover width would still show in the next game.
    s.frame();
    GameState next = fresh_game();
    next.paused = true;
    s.app.install_game(std::move(next));
    EXPECT_FLOAT_EQ(free_after_frame(), s.width) << c.name;
    EXPECT_FLOAT_EQ(s.app.ui.map.panel_width, 0.0f) << c.name;
    EXPECT_FALSE(s.app.ui.panel.shown) << c.name;
  }
}

TEST(AppShell, AnotherGameShowsItsOwnCashAtOnce) {
  // The cash figure counts toward a new balance; a game put in place of
  // another must not count (and flash) from the old game's balance.
  struct Case {
    const char* name;
    bool via_setup;  // else loaded in place by the settings screen
  };
  for (const Case c : {Case{"left for the start screen", true}, Case{"loaded in place", false}}) {
    TempConfigHome home;
    Shell s;
    s.app.game = engine::setup::demo_game();
    // Both games are paused, so that the simulation cannot change either balance between the
    // frames.
    s.app.game->paused = true;
    for (int i = 0; i < 3; ++i) s.frame();
    const int64_t old_cash = s.app.game->cash;
    GameState next = fresh_game();
    next.paused = true;
    // Booked, so that the save of it loads: the loader checks cash against the ledger.
    next.post(engine::state::TxCategory::LoanProceeds, old_cash / 3 + 12345 - next.cash, "test cash");
    // The posting above adds the difference to the target, so the cash is now old_cash / 3 +
    // 12345; an old balance of 300,000 would give 112,345. Kept here because next is moved away in
    // one branch.
    const int64_t cash = next.cash;
    if (c.via_setup) {
      s.app.ui.nav_request = Screen::Setup;
      s.frame();
      s.frame();
      s.app.install_game(std::move(next));
    } else {
      // Written below the temporary config folder, then loaded by name through the request, as the
      // settings screen would do.
      ASSERT_TRUE(engine::save::save_game(next, "slot1"));
      s.app.ui.load_request = "slot1";
      s.frame();
      // Proves that the load took place: after a failed one the demo would still be there, showing
      // its own cash correctly.
      ASSERT_EQ(s.app.game->airline.name, next.airline.name) << c.name;
      ASSERT_EQ(s.app.game->cash, cash) << c.name;
    }
    ASSERT_NE(cash, old_cash) << c.name;
    s.frame();
    // Asks the counter under the top bar's own id and with the same target, so it answers with the
    // state that bar uses. Had it kept the old game's balance, the figure would lie between the
    // two and the flash be above 0.
    const auto [shown, flash] = ui::hud::tween_number(*s.ctx, ui::topbar::cash_id(), double(cash));
    EXPECT_DOUBLE_EQ(shown, double(cash)) << c.name;
    EXPECT_FLOAT_EQ(flash, 0.0f) << c.name;
  }
}

TEST(AppShell, LockedTapsOfTheStartScreenDoNotReachTheNextGame) {
  Shell s;
  const tk::Rect at = tk::Rect::from_min_size({300.0f, 300.0f}, {120.0f, 40.0f});
  // A frame of the start screen with a locked button drawn over it.
  auto frame_with_locked_button = [&](bool down) {
    tk::FrameInput in;
    in.screen_rect = tk::Rect::from_xyxy(0, 0, s.width, s.height);
    in.time = s.time;
    in.pointer = at.center();
    in.primary_down = down;
    tk::run_frame(*s.ctx, in, [&](tk::Context& ctx) {
      // The button is drawn before the app's update, in the same frame, so the app runs with the
      // tap already made.
      ui::tk::floating::layer(ctx, {.id = tk::Id::make("locked_here"), .rect = at}, [&](tk::Ui& l) {
        ui::hud::GameButton b;
        b.label = "Locked";
        b.locked = std::string("Reach level 9 first.");
        b.show(l);
      });
      tk::Viewport vp;
      s.app.update(ctx, vp);
    });
    s.time += 1.0 / 60.0;
  };
  // Hover, press and release over the button make one complete tap while no game is installed.
  frame_with_locked_button(false);
  frame_with_locked_button(true);
  frame_with_locked_button(false);
  ASSERT_FALSE(s.app.game);
  GameState g = fresh_game();
  g.paused = true;
  s.app.install_game(std::move(g));
  s.pointer.reset();
  s.frame();
  // Other toasts are allowed, as the new game may bring its own; just the reason of the locked
  // button must be gone.
  for (const ui::Toast& t : s.app.ui.toasts) EXPECT_NE(t.text, "Reach level 9 first.");
}

TEST(AppShell, DockOpensTheSidePanelBesideTheMap) {
  Shell s;
  s.app.game = engine::setup::demo_game();
  s.app.game->paused = true;
  s.frame();
  // The bar's inner width is the window less its 8-point margins; Fleet is the second button.
  const float inner = s.width - 16.0f;
  const float w = ui::dock::button_width(inner);
  // One and a half button widths past the lead is the middle of the second button. Both measures
  // come from the dock itself, so the click follows a change of its layout.
  const ImVec2 fleet(8.0f + ui::dock::bar_lead(inner) + 1.5f * w, s.height - 29.0f);
  s.click(fleet);
  EXPECT_EQ(s.app.ui.panel.current, PanelKind::screen(Screen::Fleet));
  for (int i = 0; i < 20; ++i) s.frame();  // the slide takes 0.2 s
  EXPECT_NEAR(s.app.ui.map.panel_width, 640.0f, 0.5f);
  s.click(fleet);
  EXPECT_FALSE(s.app.ui.panel.current) << "a second click closes it";
}

// ---- screenshot bookkeeping -------------------------------------------

TEST(AppScreenshot, AsksAtFrame30AndWritesWhatArrives) {
  const fs::path path = fs::temp_directory_path() / "tw_app_shot.png";
  fs::remove(path);
  Shell s;
  s.app.screenshot = path.string();
  // The app counts its own frames, so the request comes after a fixed number of updates whatever
  // the time step. Until then it must ask the window for nothing.
  for (uint32_t i = 1; i < ui::SCREENSHOT_FRAME; ++i) EXPECT_TRUE(s.frame().commands.empty()) << i;
  const tk::Viewport asked = s.frame();
  ASSERT_EQ(asked.commands.size(), 1u);
  EXPECT_EQ(asked.commands[0], tk::ViewportCommand::Screenshot);

  // Capturing starts just before the image arrives, so the text compared is that of the delivery
  // alone.
  testing::internal::CaptureStdout();
  const tk::Viewport done = s.frame(1.0f / 60.0f, {solid(4, 3)});
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "screenshot saved: " + path.string() + " (4x3)\n");
  ASSERT_EQ(done.commands.size(), 1u);
  EXPECT_EQ(done.commands[0], tk::ViewportCommand::Close);
  EXPECT_TRUE(s.app.screenshot_written);
  EXPECT_TRUE(fs::exists(path));
  fs::remove(path);
}

TEST(AppScreenshot, UnwritablePathClosesWithoutSuccess) {
  Shell s;
  // /dev/null is a device and not a folder, so nothing can be created below it, whatever rights
  // the test runs with. The image is handed over in the first frame, and the app takes it without
  // having asked.
  s.app.screenshot = "/dev/null/tw/shot.png";
  testing::internal::CaptureStderr();
  const tk::Viewport done = s.frame(1.0f / 60.0f, {solid(2, 2)});
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.rfind("could not write screenshot /dev/null/tw/shot.png: ", 0), 0u) << err;
  ASSERT_EQ(done.commands.size(), 1u);
  EXPECT_EQ(done.commands[0], tk::ViewportCommand::Close);
  EXPECT_FALSE(s.app.screenshot_written);
}

TEST(AppScreenshot, GivesUpAfterFrame400) {
  Shell s;
  s.app.screenshot = "/tmp/tw_never.png";
  // Puts the counter at the last frame that may still wait, so a single update passes the limit.
  // With the request marked as made, the app gives up rather than asking again.
  s.app.frames = ui::SCREENSHOT_LAST_FRAME;
  s.app.shot_requested = true;
  testing::internal::CaptureStderr();
  const tk::Viewport vp = s.frame();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "screenshot was not delivered by the window system\n");
  ASSERT_EQ(vp.commands.size(), 1u);
  EXPECT_EQ(vp.commands[0], tk::ViewportCommand::Close);
}

// ---- start-up ---------------------------------------------------------

TEST(AppStartup, ChoosesTheStartingGame) {
  // Naming a screen brings the demo game even without the demo option, except for setup, which
  // starts without a game even when both are given. Autosave is off for a demo and for a
  // screenshot, so neither can overwrite the player's own file.
  struct Case {
    const char* name;
    bool demo;
    std::optional<Screen> screen;
    std::optional<std::string> shot;
    bool has_game;
    std::optional<PanelKind> panel;
    bool autosave;
  };
  const std::vector<Case> cases = {
      {"no arguments", false, std::nullopt, std::nullopt, false, std::nullopt, true},
      {"demo", true, std::nullopt, std::nullopt, true, std::nullopt, false},
      {"screen map", false, Screen::Map, std::nullopt, true, std::nullopt, false},
      {"screen fleet", false, Screen::Fleet, std::nullopt, true, PanelKind::screen(Screen::Fleet), false},
      {"screen hq + demo", true, Screen::Hq, std::nullopt, true, PanelKind::screen(Screen::Hq), false},
      {"setup + demo", true, Screen::Setup, std::nullopt, false, std::nullopt, true},
      {"screenshot alone", false, std::nullopt, "/tmp/s.png", false, std::nullopt, false},
  };
  for (const Case& c : cases) {
    ui::cli::Cli cli;
    cli.launch.demo = c.demo;
    cli.launch.screen = c.screen;
    cli.launch.screenshot = c.shot;
    // Passed on unchanged in every case, even where no screen is open to use it yet.
    cli.launch.tab = "market";
    const App app = ui::make_app(cli);
    EXPECT_EQ(app.game.has_value(), c.has_game) << c.name;
    EXPECT_EQ(app.ui.panel.current, c.panel) << c.name;
    EXPECT_EQ(app.autosave_allowed, c.autosave) << c.name;
    EXPECT_EQ(app.ui.tab_request, std::optional<std::string>("market")) << c.name;
    EXPECT_EQ(app.frames, 0u);
    EXPECT_FALSE(app.shot_requested);
  }
}

TEST(AppStartup, WindowOptions) {
  ui::cli::Cli plain;
  const tk::WindowOptions a = ui::window_options(plain);
  EXPECT_EQ(a.title, "Halcyra Vantor");
  EXPECT_EQ(a.app_id, "halcyra-vantor");
  EXPECT_EQ(a.inner_size.x, 1600.0f);
  EXPECT_EQ(a.inner_size.y, 960.0f);
  EXPECT_TRUE(a.resizable);
  EXPECT_FALSE(a.pointer_only_once_moved);
  ASSERT_TRUE(a.min_inner_size);
  // The smallest size the player can drag to is also the smallest that keeps the full layout, see
  // CompactBelow1100By700.
  EXPECT_EQ(a.min_inner_size->x, 1100.0f);
  EXPECT_EQ(a.min_inner_size->y, 700.0f);

  ui::cli::Cli sized;
  // A size given on the command line is exact: the window cannot be resized, and there is no
  // minimum that could stretch it.
  sized.window = std::pair(1280.5f, 720.0f);
  const tk::WindowOptions b = ui::window_options(sized);
  EXPECT_EQ(b.inner_size.x, 1280.5f);
  EXPECT_FALSE(b.resizable);
  EXPECT_FALSE(b.min_inner_size);

  ui::cli::Cli shot;
  shot.launch.screenshot = "/tmp/s.png";
  const tk::WindowOptions c = ui::window_options(shot);
  EXPECT_EQ(c.inner_size.x, 1600.0f);
  EXPECT_FALSE(c.resizable);
  EXPECT_FALSE(c.min_inner_size);
  // A screenshot shows no hover from wherever the pointer rests.
  EXPECT_TRUE(c.pointer_only_once_moved);
}

TEST(AppStartup, ClearColourIsTheAppBackground) {
  // Colour parts run from 0 to 1, here 8, 20 and 43 out of 255, with full opacity.
  const auto c = App::clear_color();
  EXPECT_FLOAT_EQ(c[0], 8.0f / 255.0f);
  EXPECT_FLOAT_EQ(c[1], 20.0f / 255.0f);
  EXPECT_FLOAT_EQ(c[2], 43.0f / 255.0f);
  EXPECT_FLOAT_EQ(c[3], 1.0f);
}

}  // namespace

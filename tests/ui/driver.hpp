// The whole application driven headless, the way a player drives it. Every
// interaction test of a screen goes through this: find a widget by the label
// the player reads, click it, type, press keys, then read the interface and
// the game.
//
//   #include "ui/driver.hpp"   // from a test under tests/ui/…: "../driver.hpp"
//
//   TEST(FleetScreen, OpensFromTheDockAndClosesWithEscape) {
//     ui::test::Driver d = ui::test::Driver::demo();   // 1600×960, the game paused
//     d.click("Fleet");                                // the dock's button (case does not matter)
//     EXPECT_EQ(d.open_screen(), ui::Screen::Fleet);
//     d.press(ui::tk::Key::Escape);
//     EXPECT_EQ(d.open_screen(), std::nullopt);
//     d.click("+1d");                                  // a locked time-skip button
//     EXPECT_EQ(d.toasts().back(), d.game().can_skip_time().error());
//     d.png("after_skip");                             // written when TW_DRIVER_PNG_DIR is set
//   }
//
// Finding. A label matches when it equals the widget's label ignoring case
// and surrounding spaces (buttons show theirs upper-cased: "Fleet" finds
// FLEET). Where no widget has that label, hover texts are tried, then icon
// names ("Bell"), so icon-only buttons are found by what their tooltip says
// ("Notifications"). An empty label matches any widget. Only widgets a player
// can see count (not scrolled away, not in an invisible region) unless
// Find::hidden_ok. Finding none, or more than one, fails the test with the
// list of what the frame showed; narrow it with Find's kind, caption (the text
// just before a toggle, slider or stepper), within (a region) or index. An
// action on a label that names one widget taking clicks and others that do not
// (a chip captioned "Fleet" beside the dock's button) takes the one that does.
// A screen's name that also labels a control elsewhere (the map's "Routes"
// toggle, which has a hover text) finds the dock's button unless Find narrows it.
//
// Actions. Each action queues its input the way the window does (a press in
// one frame, its release in the next), runs the frames, then lets the layout
// come to rest (panels slide, lists settle: at most Options::settle_frames
// frames). A click is a press frame and a release frame at the centre of the
// widget's visible part. Frames have a fixed step (Options::dt); the game's
// clock runs only when the test unpauses the game, so `advance_minutes` is the
// way to move game time.
//
// Saves. The driver points XDG_CONFIG_HOME at a fresh folder of its own while
// it lives, so nothing a test does touches the player's saves.
//
// Pictures. png("name") writes the last frame through the offscreen rasterizer
// as <TW_DRIVER_PNG_DIR>/<Suite>.<Test>.<name>.png when that variable is set;
// write_png(path) always writes; picture() returns it.
//
// Speed (headless, one core): a driven frame of the demo game at 1600×960
// takes about 0.6 ms; a click that opens the side panel runs 15 frames in
// about 10 ms; making the first driver of a process takes 0.4–0.8 s, nearly
// all of it baking the theme's fonts (later ones share that atlas and start
// in tens of milliseconds); a picture of the frame about 0.5 s.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <source_location>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/rng.hpp"
#include "engine/setup.hpp"
#include "engine/state.hpp"
#include "ui/offscreen/raster.hpp"
#include "ui/shell/app.hpp"
#include "ui/shell/screen.hpp"
#include "ui/shell/ui_state.hpp"
#include "ui/tk/context.hpp"
#include "ui/tk/input_queue.hpp"
#include "ui/tk/keys.hpp"
#include "ui/tk/probe.hpp"

namespace ui::test {

using Kind = tk::probe::Kind;
using Widget = tk::probe::Widget;

// One toast as the player reads it: its level, title and text. An action's
// test compares the whole list a frame leaves with the toasts it expects.
struct ToastLine {
  engine::state::NoteLevel level = engine::state::NoteLevel::Info;
  std::string title;
  std::string text;
  friend bool operator==(const ToastLine&, const ToastLine&) = default;
};
void PrintTo(const ToastLine& t, std::ostream* os);
// The toast a game notice becomes, unchanged.
ToastLine toast_of(const engine::state::Notification& note);
// A screen's own toast (no title).
ToastLine own_toast(engine::state::NoteLevel level, std::string text);
// The interface's toasts, oldest first.
std::vector<ToastLine> toast_lines(const UiState& ui);

struct Options {
  float width = 1600.0f;  // window size in points; below 1100×700 the compact layout
  float height = 960.0f;
  float dt = 1.0f / 60.0f;  // seconds per frame
  bool paused = true;       // the game starts paused (its clock stands still)
  int settle_frames = 60;   // frames at most after an action for the layout to come to rest
  bool pictures = false;    // render aircraft pictures (slower; for PNGs that show them)
};

// What narrows a search besides the label.
struct Find {
  std::optional<Kind> kind = std::nullopt;
  std::string caption = {};                      // the text drawn just before a toggle, slider or stepper
  std::optional<tk::Rect> within = std::nullopt;     // only widgets whose centre lies inside
  std::optional<std::size_t> index = std::nullopt;   // the n-th of several matches, in drawing order
  bool hidden_ok = false;             // count widgets scrolled out of view or clipped away
  bool disabled_ok = false;           // let actions click a disabled widget
};

// Thrown by a driver call that cannot do what the test asked; the test fails
// with its message (which names the test's own line).
struct DriverError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class Driver {
 public:
  using Here = std::source_location;

  // ---- making one ----
  static Driver start_screen(Options o = {});  // no game: the start screen
  static Driver demo(Options o = {});
  static Driver new_game(const engine::setup::NewGameConfig& config, Options o = {});
  static Driver with_game(engine::state::GameState game, Options o = {});
  // A save file as the player's load would read it; a file that does not load fails the test.
  static Driver load(const std::filesystem::path& file, Options o = {}, Here here = Here::current());
  // The program started again on the saves `before` wrote (a new context and
  // application object, the start screen up); `before` keeps the folder and
  // must outlive this one.
  static Driver restart(const Driver& before, Options o = {});

  Driver(std::optional<engine::state::GameState> game, Options o);
  // Over the save folder of another driver, which keeps it.
  Driver(std::optional<engine::state::GameState> game, Options o, const std::filesystem::path& shared_config_home);
  ~Driver();
  Driver(const Driver&) = delete;
  Driver& operator=(const Driver&) = delete;

  // ---- frames ----
  void frame();                    // one frame with whatever input is queued
  void frames(int n);
  void settle();                   // frames until the widgets stay put (at most settle_frames)
  void resize(float width, float height);  // then settles
  // Seconds per frame from here on. The game's clock takes at most a tenth
  // of a second of a frame, so 0.1 runs game time fastest per frame.
  void set_dt(float dt) { opt_.dt = dt; }

  // ---- finding ----
  // The one widget matching; fails the test otherwise (see the top of the file).
  Widget find(std::string_view label, const Find& f = {}, Here here = Here::current()) const;
  std::vector<Widget> find_all(std::string_view label, const Find& f = {}) const;
  bool has(std::string_view label, const Find& f = {}) const { return !find_all(label, f).empty(); }
  // Whether a visible text of the last frame contains this (case ignored).
  bool sees_text(std::string_view text) const;
  // The visible texts of the last frame, in drawing order.
  std::vector<std::string> texts() const;
  const tk::probe::Log& probe() const;

  // ---- pointer ----
  void click(std::string_view label, const Find& f = {}, Here here = Here::current());
  void right_click(std::string_view label, const Find& f = {}, Here here = Here::current());
  void double_click(std::string_view label, const Find& f = {}, Here here = Here::current());
  void hover(std::string_view label, const Find& f = {}, Here here = Here::current());
  // The centre of a visible text containing this (for what is not a widget).
  void click_text(std::string_view text, Here here = Here::current());
  void click_at(ImVec2 at, int button = 0);
  void move_to(ImVec2 at);  // one frame with the pointer there
  // Presses at `from`, moves to `to` over `steps` frames and lets go there.
  void drag(ImVec2 from, ImVec2 to, int steps = 8);
  void drag(std::string_view label, ImVec2 by, const Find& f = {}, Here here = Here::current());
  // Turns the wheel over the point (positive: away from the player, up the list).
  void wheel(ImVec2 at, float notches);
  // Turns the wheel over the widget's scroll area until it is in full view.
  void scroll_to(std::string_view label, const Find& f = {}, Here here = Here::current());
  ImVec2 pointer() const { return pointer_; }

  // ---- keyboard ----
  void press(tk::Key key, tk::Mods mods = {});
  // Types into whatever has the keyboard: letters, digits and spaces as key
  // presses with their characters (Shift for capitals), anything else as
  // characters; so the shell's shortcuts see typing where a player's would.
  void type(std::string_view utf8);
  // Holds the modifiers for the actions that follow until hold({}).
  void hold(tk::Mods mods);

  // ---- game ----
  // Runs the game's minutes (a seeded generator, so runs repeat), then a frame.
  void advance_minutes(uint64_t minutes);

  // ---- reading ----
  App& app() { return app_; }
  UiState& ui() { return app_.ui; }
  engine::state::GameState& game(Here here = Here::current());
  bool has_game() const { return app_.game.has_value(); }
  tk::Context& ctx() { return *ctx_; }
  // The screen the side panel shows (none when closed or showing an airport, route or aircraft).
  std::optional<Screen> open_screen() const;
  std::vector<std::string> toasts() const;  // the toasts' texts, oldest first
  std::vector<ToastLine> toast_lines() const { return test::toast_lines(app_.ui); }
  bool notifications_open() const { return app_.ui.notifications_open; }
  uint64_t frame_count() const { return frames_run_; }
  // The last frame's draw data (valid until the next frame).
  const ImDrawData* draw_data() const { return last_draw_; }

  // ---- pictures ----
  ColorImage picture();
  void write_png(const std::filesystem::path& file, Here here = Here::current());
  // Writes <TW_DRIVER_PNG_DIR>/<Suite>.<Test>.<name>.png when the variable is
  // set; returns the path written, else an empty path.
  std::filesystem::path png(std::string_view name, Here here = Here::current());

 private:
  struct Saved;  // the environment put back at the end

  Options opt_;
  std::unique_ptr<Saved> saved_;
  std::filesystem::path config_home_;
  bool owns_config_home_ = true;
  // Declared before the context: the context's picture cache releases its
  // textures into this map when it goes.
  std::unique_ptr<app_icon::TextureMap> textures_;
  std::unique_ptr<tk::Context> ctx_;
  App app_;
  tk::InputQueue input_;
  ImVec2 pointer_;
  float wheel_ = 0.0f;
  tk::Mods held_{};
  engine::rng::Rng rng_;
  double time_ = 0.0;
  uint64_t frames_run_ = 0;
  bool fonts_pending_ = false;
  ImDrawData* last_draw_ = nullptr;

  void run_queued();  // frames until the queue is empty
  void act(const Widget& w, int button, int clicks);
  Widget actionable(std::string_view label, const Find& f, Here here) const;
  [[noreturn]] void fail(Here here, const std::string& message) const;
};

}  // namespace ui::test

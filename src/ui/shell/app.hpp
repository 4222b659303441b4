// The application object the window runner drives: one call of update per
// frame draws the whole interface, runs the game clock, applies the keyboard
// shortcuts, autosaves when the game asks and carries out navigation.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/state.hpp"
#include "ui/shell/cli.hpp"
#include "ui/tk/color.hpp"
#include "ui/tk/context.hpp"
#include "ui/tk/window.hpp"
#include "ui/shell/ui_state.hpp"

namespace ui {

// Screenshot mode asks for the picture at this frame and gives up after the last.
inline constexpr uint32_t SCREENSHOT_FRAME = 30;
inline constexpr uint32_t SCREENSHOT_LAST_FRAME = 400;
// Screenshot frames start at least this far apart on the wall clock, so the
// timed animations (panel slides, toasts) have settled by the picture.
inline constexpr double SCREENSHOT_FRAME_GAP = 1.0 / 60.0;

// A window narrower or lower than this uses the compact layout.
inline constexpr float COMPACT_WIDTH = 1100.0f;
inline constexpr float COMPACT_HEIGHT = 700.0f;

// Game minutes per real second at a speed: 2 → 10, 4 → 20, 8 → 40, else 5.
double clock_rate(uint8_t speed);
// The real-time clock's arithmetic for one running frame: adds rate × the
// clamped step to `carry` and returns the whole minutes due (at most 240),
// leaving the fraction (capped at 1) in `carry`.
uint64_t clock_minutes_due(double& carry, uint8_t speed, float dt);

struct App {
  UiState ui;
  std::optional<engine::state::GameState> game;
  std::optional<std::string> screenshot;  // "--screenshot" target
  uint32_t frames = 0;                    // frames drawn while a screenshot target is set
  bool shot_requested = false;
  bool autosave_allowed = false;
  // How screenshot mode ended: true once the picture was written. main ends
  // with status 1 when the mode ran and this stayed false.
  bool screenshot_written = false;

  // One frame.
  void update(tk::Context& ctx, tk::Viewport& vp);
  // The runner's persistence hook: nothing to do, the game saves itself.
  void save() {}
  void on_exit() { autosave_now(); }
  // Writes the game to the autosave slot when a game runs, its autosave
  // setting is on and autosave is allowed; a failure goes to standard error.
  void autosave_now();
  static std::array<float, 4> clear_color();

  // The frame's steps, public for the tests.
  void handle_screenshot(tk::Context& ctx, tk::Viewport& vp);
  // Installs a game the player created or loaded: the one way a game takes
  // the place of another (speed checked, interface state reset, panels and
  // the notifications drawer closed, autosave allowed outside screenshot
  // mode, the top bar's figures started afresh next frame).
  void install_game(engine::state::GameState game);
  // Loads the save slot the settings screen asked for and installs it, after
  // the frame's drawing; a save that cannot be loaded is a Danger toast and
  // the running game stays.
  void apply_load_request();
  void hotkeys(tk::Context& ctx);
  void run_clock(tk::Context& ctx);
  void show_shell(tk::Context& ctx);
  void autosave_step();
  void apply_navigation(tk::Context& ctx);
};

// Start-up: the application as the command line asks for it (starting game,
// side panel, tab request, autosave permission).
App make_app(const cli::Cli& cli);
// The window options of the windowed game.
tk::WindowOptions window_options(const cli::Cli& cli);
// Wires the runner's slots to the application (which must outlive the run).
tk::App window_app(App& app);

// Runs the windowed game; returns the process's exit status.
int run_windowed(const cli::Cli& cli);

}  // namespace ui

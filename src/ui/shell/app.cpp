#include "ui/shell/app.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <future>
#include <thread>
#include <utility>

#include <fmt/format.h>

#include "engine/daily.hpp"
#include "engine/demo.hpp"
#include "engine/num.hpp"
#include "engine/save_slots.hpp"
#include "ui/air3d/cache.hpp"
#include "ui/map/overlays.hpp"
#include "ui/shell/dock.hpp"
#include "ui/shell/game_clock.hpp"
#include "ui/screens/hq_cards.hpp"
#include "ui/screens/hq_globe.hpp"
#include "ui/kit/kit_button.hpp"
#include "ui/kit/kit_figures.hpp"
#include "ui/map/land.hpp"
#include "ui/map/map.hpp"
#include "ui/shell/notifications_panel.hpp"
#include "ui/shell/panel.hpp"
#include "ui/offscreen/png.hpp"
#include "ui/kit/backdrop.hpp"
#include "ui/shell/backdrop.hpp"
#include "ui/screens/settings.hpp"
#include "ui/screens/setup.hpp"
#include "ui/kit/theme.hpp"
#include "ui/shell/toasts.hpp"
#include "ui/tk/anim.hpp"
#include "ui/tk/cover.hpp"
#include "ui/tk/keys.hpp"
#include "ui/tk/memory.hpp"
#include "ui/tk/panels.hpp"
#include "ui/tk/popup.hpp"
#include "ui/tk/quit_signals.hpp"
#include "ui/tk/startup.hpp"
#include "ui/shell/topbar.hpp"

namespace ui {

using engine::state::GameState;
using engine::state::NoteLevel;

namespace {

constexpr float MAX_CLOCK_STEP = 0.1f;    // seconds; a stall costs a few minutes, never a burst
constexpr uint64_t MAX_FRAME_MINUTES = 240;
constexpr double PAUSED_REPAINT = 0.25;  // seconds between frames of a paused game

// The cash figure counts from the value it showed last: a game put in place
// of another starts from its own cash, not counting from the old game's.
void forget_cash_figure(tk::Context& ctx) { tk::temp_remove<hud::Tween>(ctx, topbar::cash_id()); }

// The dock bar's rectangle this frame, while the normal layout shows it.
tk::Id bar_rect_id() { return tk::Id::make("shell_dock_bar_rect"); }
// The side panel's rectangle this frame, while one is open (or sliding).
tk::Id side_panel_rect_id() { return tk::Id::make("shell_side_panel_rect"); }

}  // namespace

std::vector<tk::Rect> backdrop_pieces(const tk::Rect& window, std::span<const tk::Rect> opaque) {
  std::vector<tk::Rect> pieces = {window}, next;
  for (const tk::Rect& hole : opaque) {
    next.clear();
    for (const tk::Rect& piece : pieces) {
      const std::vector<tk::Rect> around = tk::rects_around(piece, hole);
      next.insert(next.end(), around.begin(), around.end());
    }
    pieces.swap(next);
  }
  return pieces;
}

double clock_rate(uint8_t speed) {
  // Indexed by speed - 2; speeds without an entry run at 5.
  static constexpr double RATES[] = {10.0, 5.0, 20.0, 5.0, 5.0, 5.0, 40.0};
  if (speed < 2 || speed > 8) return 5.0;
  return RATES[speed - 2];
}

uint64_t clock_minutes_due(double& carry, uint8_t speed, float dt) {
  // NaN and negative steps count as no time at all.
  const float step = std::isnan(dt) ? 0.0f : std::clamp(dt, 0.0f, MAX_CLOCK_STEP);
  carry += clock_rate(speed) * double(step);
  if (!std::isfinite(carry) || carry < 0.0) carry = 0.0;
  const double whole = std::floor(carry);
  if (whole <= 0.0) return 0;
  const uint64_t due = std::min<uint64_t>(engine::num::trunc_to<uint64_t>(whole), MAX_FRAME_MINUTES);
  carry = std::min(carry - double(due), 1.0);
  return due;
}

std::array<float, 4> App::clear_color() {
  constexpr tk::Color32 k = theme::APP_BACKGROUND;
  return {k.r / 255.0f, k.g / 255.0f, k.b / 255.0f, 1.0f};
}

void App::autosave_now() {
  if (!game || !game->settings.autosave || !autosave_allowed) return;
  if (auto saved = engine::save::save_game(*game, engine::save::AUTOSAVE_SLOT); !saved)
    fmt::print(stderr, "autosave failed: {}\n", saved.error());
}

void App::handle_screenshot(tk::Context& ctx, tk::Viewport& vp) {
  if (!screenshot) return;
  ++frames;
  tk::request_repaint(ctx);
  // The start screen's cards are in the picture, however long the list took.
  if (frames + 1 == SCREENSHOT_FRAME) {
    setup::await_saves(ui.setup);
    settings::await_saves(ui.settings);
  }
  if (frames == SCREENSHOT_FRAME && !shot_requested) {
    shot_requested = true;
    vp.send(tk::ViewportCommand::Screenshot);
  }
  if (!vp.screenshots.empty()) {
    const ColorImage& image = vp.screenshots.front();
    if (auto saved = png::save_png(*screenshot, image)) {
      screenshot_written = true;
      fmt::print("screenshot saved: {} ({}x{})\n", cli::shown(*screenshot), image.width, image.height);
      std::fflush(stdout);
    } else {
      fmt::print(stderr, "could not write screenshot {}: {}\n", cli::shown(*screenshot), saved.error());
    }
    vp.send(tk::ViewportCommand::Close);
  } else if (frames > SCREENSHOT_LAST_FRAME) {
    fmt::print(stderr, "screenshot was not delivered by the window system\n");
    vp.send(tk::ViewportCommand::Close);
  }
}

void App::install_game(GameState g) {
  // A save from a session with more unlocked may ask for a speed the gates
  // now refuse.
  g.clamp_speed();
  ui.reset_for_game(g);
  ui.panel.current.reset();
  ui.notifications_open = false;
  ui.just_loaded = true;
  autosave_allowed = !screenshot.has_value();
  game = std::move(g);
}

void App::apply_load_request() {
  const std::optional<std::string> slot = std::exchange(ui.load_request, std::nullopt);
  if (!slot) return;
  auto loaded = engine::save::load_game(*slot);
  if (!loaded) {
    toasts::push_toast(ui, NoteLevel::Danger, "", std::move(loaded.error()));
    return;
  }
  install_game(std::move(*loaded));
  // After the install, which empties the toasts.
  toasts::push_toast(ui, NoteLevel::Success, "", fmt::format("Loaded {}.", engine::save::slot_title(*slot)));
}

void App::hotkeys(tk::Context& ctx) {
  if (ctx.imgui == nullptr || !game) return;
  if (tk::keyboard_taken(ctx)) return;

  // Escape closes one layer per press, the topmost first: a pop-up or dialog
  // (which answers the key itself), the notifications drawer, the side panel.
  if (!tk::any_popup_open(ctx) && tk::key_pressed(ctx, tk::Key::Escape)) {
    if (ui.notifications_open) {
      ui.notifications_open = false;
      tk::consume_key(ctx, tk::Key::Escape);
    } else if (ui.panel.current) {
      ui.panel.current.reset();
      tk::consume_key(ctx, tk::Key::Escape);
    }
  }
  // The clock's keys ask as the top bar's controls do, applied after the drawing.
  std::vector<game_clock::Act>& acts = ui.clock_acts;
  if (tk::key_pressed(ctx, tk::Key::Space)) acts.push_back(game_clock::Pause{!game->paused});

  if (!tk::key_mods(ctx).none()) return;
  constexpr std::array<std::pair<tk::Key, uint8_t>, 4> SPEED_KEYS = {
      {{tk::Key::D1, 1}, {tk::Key::D2, 2}, {tk::Key::D3, 4}, {tk::Key::D4, 8}}};
  for (const auto& [key, speed] : SPEED_KEYS)
    if (tk::key_pressed(ctx, key)) acts.push_back(game_clock::Speed{speed});
}

void App::run_clock(tk::Context& ctx) {
  if (!game) return;
  if (game->paused) {
    ui.clock_carry = 0.0;
    return;
  }
  game->advance(clock_minutes_due(ui.clock_carry, game->speed, ctx.dt));
  tk::request_repaint(ctx);
}

void App::show_shell(tk::Context& ctx) {
  GameState& g = *game;
  const tk::Rect screen = ctx.screen_rect;
  ui.compact = screen.width() < COMPACT_WIDTH || screen.height() < COMPACT_HEIGHT;

  topbar::show(ctx, g, ui);
  (void)tk::temp_remove<tk::Rect>(ctx, bar_rect_id());
  if (!ui.compact) {
    // The bar fills what it takes from the bottom of the free space.
    const tk::Rect free = tk::panels::available(ctx);
    dock::show_bar(ctx, ui);
    const tk::Rect rest = tk::panels::available(ctx);
    if (rest.max.y < free.max.y)
      tk::temp_insert(ctx, bar_rect_id(), tk::Rect::from_xyxy(free.min.x, rest.max.y, free.max.x, free.max.y));
    panel::settle_notifications(tk::panels::available(ctx).width(), ui.panel, ui.notifications_open);
  }
  notifications::panel(ctx, g, ui);

  const tk::Rect before = tk::panels::available(ctx);
  panel::show(ctx, g, ui);
  const tk::Rect after = tk::panels::available(ctx);
  ui.map.panel_width = std::max(0.0f, before.width() - after.width());
  // The side panel's frame is opaque: the backdrop need not be built under it.
  (void)tk::temp_remove<tk::Rect>(ctx, side_panel_rect_id());
  if (after.max.x < before.max.x)
    tk::temp_insert(ctx, side_panel_rect_id(), tk::Rect::from_xyxy(after.max.x, before.min.y, before.max.x, before.max.y));

  tk::Rect central = tk::panels::available(ctx);
  tk::panels::central(ctx, tk::Id::make("tw_central"), {}, [&](tk::Ui& u) {
    central = u.max_rect;
    ui.map.floating_dock = ui.compact ? std::optional<tk::Rect>(dock::floating_rect(central)) : std::nullopt;
    ui.map.shell_covers.clear();
    if (map::wide_map(central.width(), ui.compact)) {
      const auto cards = hq_cards::card_rects(hq_cards::area_origin(central), hq_cards::stacked(central, ui.compact),
                                              ui.compact);
      ui.map.shell_covers.assign(cards.begin(), cards.end());
    }
    // The compact window lies opaque over the map: what the map would paint
    // wholly under it is not built.
    if (const std::optional<tk::Rect> under = panel::compact_cover(g, ui, central)) tk::cover_ahead(u.painter, *under);
    map::show(u, g, ui);
  });
  if (map::wide_map(central.width(), ui.compact)) hq_cards::show(ctx, g, central, ui.compact);
  panel::show_compact(ctx, g, ui, central);

  update_dock_badges(g, ui);
  if (ui.compact) dock::show(ctx, ui, central);
}

void App::autosave_step() {
  if (!game) return;
  const bool due = std::exchange(game->autosave_due, false);
  if (!due || !game->settings.autosave || !autosave_allowed) return;
  if (auto saved = engine::save::save_game(*game, engine::save::AUTOSAVE_SLOT); !saved)
    toasts::push_toast(ui, NoteLevel::Warning, "", fmt::format("Autosave failed: {}", saved.error()));
}

void App::apply_navigation(tk::Context& ctx) {
  const std::optional<Screen> nav = std::exchange(ui.nav_request, std::nullopt);
  if (!nav) return;
  if (*nav == Screen::Map) {
    ui.panel.current.reset();
  } else if (*nav == Screen::Setup) {
    autosave_now();
    game.reset();
    ui.toasts.clear();
    ui.notifications_open = false;
    ui.panel.current.reset();
    ui.forget_game_ids();
    ui.setup.saves_listed = false;
    // Both panels shut at once: the next game must not open with them
    // sliding closed over it, still showing what this one had open.
    ui.panel.previous.reset();
    ui.panel.shown.reset();
    ui.panel.shown_width = 0.0f;
    tk::forget_animation(ctx, panel::width_anim_id());
    tk::forget_animation(ctx, notifications::panel_id());
    forget_cash_figure(ctx);
  } else {
    ui.panel.current = PanelKind::screen(*nav);
  }
  tk::request_repaint(ctx);
}

void App::update(tk::Context& ctx, tk::Viewport& vp) {
  // Aircraft pictures go into the window's textures (a headless frame has none).
  // Off the frame in play; a screenshot keeps the frame's own pace, so its pictures come out as always.
  if (vp.renderer != nullptr) air3d::cache::use_gl_renderer(ctx, *vp.renderer, !screenshot);
  handle_screenshot(ctx, vp);

  if (!game) {
    std::optional<GameState> started;
    // No fill: the start screen's sky is opaque over the whole area, and a
    // software GL driver would fill the window once more for nothing.
    tk::panels::central(ctx, tk::Id::make("tw_start"), {}, [&](tk::Ui& u) { started = setup::show(u, ui); });
    pump_air3d(ctx);
    toasts::show_toasts(ctx, ui);
    // A lock reason recorded here is not for a game: left in place it would
    // come up as a toast in the first frame of the next one.
    (void)hud::take_locked_tap(ctx);
    if (started) {
      install_game(std::move(*started));
      tk::request_repaint(ctx);
    }
    ui.nav_request.reset();
    return;
  }

  if (game->paused) tk::request_repaint_after(ctx, PAUSED_REPAINT);
  if (std::exchange(ui.just_loaded, false)) {
    autosave_allowed = !screenshot.has_value();
    forget_cash_figure(ctx);
  }
  hotkeys(ctx);
  if (!screenshot) run_clock(ctx);
  game->refresh_daily_tasks(engine::daily::local_day_number());
  // The headquarters globe is made on another thread while the map and the
  // bars are laid out, when it was painted the frame before.
  hq_globe::prepare(ctx, *game);

  show_shell(ctx);
  // The frame is drawn: the clock's requests change the game now, before its
  // notices become toasts.
  game_clock::apply_acts(*game, ui, std::exchange(ui.clock_acts, {}));
  // The backdrop lies under everything (the background layer is drawn
  // first), so it is painted once the map has its rectangle: the map, the
  // dock bar and the side panel are opaque, and the backdrop built under them
  // would cost the frame and a software GL driver's fill for nothing. Each
  // piece around them is painted on its own, so it builds only what it shows.
  const tk::Painter backdrop = tk::layer_painter(ctx, tk::Layer::Background);
  std::vector<tk::Rect> opaque = {ui.map.painted_rect};
  if (const tk::Rect* bar = tk::temp_get_mut<tk::Rect>(ctx, bar_rect_id())) opaque.push_back(*bar);
  if (const tk::Rect* side = tk::temp_get_mut<tk::Rect>(ctx, side_panel_rect_id())) opaque.push_back(*side);
  for (const tk::Rect& piece : backdrop_pieces(backdrop.clip, opaque))
    hud::scene_background(backdrop.with_clip_rect(piece), ctx.screen_rect, tk::input_time(ctx));

  if (auto reason = hud::take_locked_tap(ctx))
    toasts::push_toast(ui, NoteLevel::Warning, "", std::move(*reason));
  pump_air3d(ctx);
  toasts::sync_toasts(*game, ui);
  toasts::show_toasts(ctx, ui, toasts::toast_area(ctx.screen_rect, true, ui.compact));
  toasts::show_celebrations(ctx, ui);
  autosave_step();
  apply_load_request();
  apply_navigation(ctx);
}

// ---- start-up ---------------------------------------------------------

App make_app(const cli::Cli& cli) {
  const cli::LaunchOptions& launch = cli.launch;
  App app;
  app.ui = UiState::with_tab_request(launch.tab);
  app.screenshot = launch.screenshot;

  const bool setup_asked = launch.screen == Screen::Setup;
  if (!setup_asked && (launch.demo || launch.screen)) {
    app.game = engine::setup::demo_game();
    app.ui.reset_for_game(*app.game);
    if (launch.screen && *launch.screen != Screen::Map) app.ui.panel.current = PanelKind::screen(*launch.screen);
  }
  // A demo started from the command line is never autosaved over the
  // player's own game; neither is anything in screenshot mode.
  app.autosave_allowed = !app.game && !app.screenshot;
  return app;
}

tk::WindowOptions window_options(const cli::Cli& cli) {
  tk::WindowOptions o;
  o.title = "Halcyra Vantor";
  o.app_id = "halcyra-vantor";
  if (cli.window) o.inner_size = ImVec2(cli.window->first, cli.window->second);
  const bool fixed = cli.window.has_value() || cli.launch.screenshot.has_value();
  o.resizable = !fixed;
  // A picture of the game, not of where the pointer happened to rest.
  o.pointer_only_once_moved = cli.launch.screenshot.has_value();
  if (!fixed) o.min_inner_size = ImVec2(COMPACT_WIDTH, COMPACT_HEIGHT);
  return o;
}

tk::App window_app(App& app) {
  tk::App w;
  w.update = [&app](tk::Context& ctx, tk::Viewport& vp) { app.update(ctx, vp); };
  w.save = [&app] { app.save(); };
  w.auto_save_interval = 30.0;
  w.on_exit = [&app] { app.on_exit(); };
  w.clear_color = App::clear_color();
  if (app.screenshot) {
    // Pace screenshot frames on the wall clock: frames requested "at once"
    // would otherwise outrun the timed animations before the picture.
    w.raw_input_hook = [last = std::chrono::steady_clock::time_point{}](tk::FrameInput& input) mutable {
      using clock = std::chrono::steady_clock;
      const auto gap = std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(SCREENSHOT_FRAME_GAP));
      const auto now = clock::now();
      if (last != clock::time_point{} && now < last + gap) {
        std::this_thread::sleep_until(last + gap);
        const double slept = std::chrono::duration<double>(clock::now() - now).count();
        if (input.time) *input.time += slept;
        input.dt += float(slept);
      }
      last = clock::now();
    };
  }
  return w;
}

int run_windowed(const cli::Cli& cli) {
  // Before any thread starts: a logout, a closed terminal or Ctrl+C closes
  // the window as its close button does, saving the game, instead of ending
  // the process on the spot.
  tk::quit_signals::watch();
  struct StopWatch {
    ~StopWatch() { tk::quit_signals::stop(); }
  } stop_watch;
  App app;
  tk::WindowOptions options = window_options(cli);
  // The game, theme, fonts and first layout are made on a worker while the
  // window opens; `app` is only touched again once the runner has joined it.
  options.prepare_while_opening = true;
  // The world's shapes, built beside the theme and the first layout when a
  // game (and so the map) is shown; the map's first call waits for them.
  std::future<void> world_shapes;
  auto result = tk::run_native("Halcyra Vantor", options, [&app, &cli, &world_shapes](tk::Context& ctx) {
    app = make_app(cli);
    if (app.game) world_shapes = std::async(std::launch::async, [] {
      tk::startup::mark("started");
      (void)map::geo();
    });
    tk::startup::mark("game and interface state");
    theme::install(ctx, theme::Fonts::AsDrawn);
    tk::startup::mark("theme and font atlas");
    return window_app(app);
  });
  if (!result) {
    fmt::print(stderr, "Error: {}\n", result.error());
    return 1;
  }
  // A screenshot that was asked for but not written is a failure.
  if (app.screenshot && !app.screenshot_written) return 1;
  return 0;
}

}  // namespace ui

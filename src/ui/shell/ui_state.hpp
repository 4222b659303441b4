// The interface state: everything the interface keeps from one frame to the
// next. One lives in the application object for the whole run; it is never
// saved, and installing another game clears the part tied to the old one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/design.hpp"
#include "engine/records.hpp"
#include "ui/kit/celebration.hpp"
#include "ui/shell/game_clock.hpp"
#include "ui/shell/panel_kind.hpp"
#include "ui/shell/screen.hpp"
#include "ui/map/map.hpp"
#include "ui/screens/achievements_ui.hpp"
#include "ui/screens/airports_ui.hpp"
#include "ui/screens/finance_ui.hpp"
#include "ui/screens/fleet_ui.hpp"
#include "ui/screens/hq_ui.hpp"
#include "ui/screens/market_ui.hpp"
#include "ui/screens/ops_ui.hpp"
#include "ui/screens/routes_ui.hpp"
#include "ui/screens/settings_ui.hpp"
#include "ui/screens/setup_ui.hpp"
#include "ui/screens/stats_ui.hpp"

namespace engine::state {
struct GameState;
}

namespace ui {

// One toast card (drawn and aged by ui::toasts).
struct Toast {
  std::string title;  // heading line; empty for most toasts
  std::string text;   // body, wrapped
  float age = 0.0f;   // seconds since added; cut back when repeated
  engine::state::NoteLevel level = engine::state::NoteLevel::Info;

  bool operator==(const Toast&) const = default;
};

// The notifications panel's filter.
enum class NotifFilter : uint8_t { All, Unread, Alerts };

struct PanelState {
  std::optional<PanelKind> current;   // the content asked for
  std::optional<PanelKind> previous;  // current as of the end of the previous layout
  std::optional<PanelKind> shown;     // last laid out at a nonzero width; drawn while sliding shut
  float shown_width = 0.0f;           // target width at which `shown` was laid out

  // Opens the kind, or closes the panel when exactly that kind is open.
  void toggle(PanelKind kind);
};

// ---- state of the screens ----------------------------------------------
// Each screen keeps what it needs between frames in a record of its own,
// declared in the screen's header (see ui/shell/screens.hpp). Each record's
// forget_game() drops whatever names the game being left (selections of its
// ids, pending confirmations, open dialogs, unsaved edits), so nothing of one
// game acts on another.

struct UiState {
  // ---- the shell's own ----
  PanelState panel;
  std::vector<Toast> toasts;               // oldest first; at most MAX_TOASTS
  std::deque<Celebration> celebrations;    // front is on screen; at most MAX_CELEBRATIONS
  bool notifications_open = false;
  NotifFilter notif_filter = NotifFilter::All;
  uint32_t last_seen_note = 0;             // largest notification id already handed to toasts
  std::set<std::string> dock_badges;       // dock screen keys showing a badge, in key order
  std::map<std::string, std::string> badge_texts;
  std::optional<std::vector<engine::design::Feature>> prev_locked;  // locked features a frame ago
  double clock_carry = 0.0;                // fraction of a game minute carried by the real-time clock
  bool compact = false;                    // the window is below 1100 x 700 this frame
  bool just_loaded = false;                // a game was installed in place of the running one
  std::optional<Screen> nav_request;       // applied at the end of the frame
  std::optional<std::string> load_request; // a save slot to load in place of the running game, at the end of the frame
  std::vector<game_clock::Act> clock_acts; // the bar's and the keys' requests, applied after the frame's drawing
  std::optional<std::string> tab_request;  // the launch "--tab" text, taken by the first screen drawn
  std::map<uint32_t, uint32_t> quick_routes;  // aircraft id -> route last chosen for its quick departure

  // ---- the screens' own ----
  MapUi map;
  FleetUi fleet;
  RoutesUi routes;
  AirportsUi airports;
  OpsUi ops;
  FinanceUi finance;
  SettingsUi settings;
  SetupUi setup;
  HqUi hq;
  StatsUi stats;
  MarketUi market;
  AchievementsUi achievements;
  std::optional<uint8_t> research_area;  // the research screen's selected area

  // A fresh state as start-up builds it, holding the launch tab request.
  static UiState with_tab_request(std::optional<std::string> tab);

  // Clears what belongs to the game being left, before `game` is shown:
  // toasts, celebrations, badges, the clock's carry and requests, the
  // locked-feature memory; marks every notification of `game` as seen; and drops whatever
  // still names an id of the old game (a route or aircraft in the side panel,
  // the quick departure choices, the screens' selections, pending
  // confirmations and unsaved edits). Screens, airports, requests, filters
  // and badge texts stay.
  void reset_for_game(const engine::state::GameState& game);
  // The part of reset_for_game that drops what names ids of the game being
  // left; also run when the player leaves a game for the start screen.
  void forget_game_ids();
};

// The largest notification id of the game, 0 without any.
uint32_t newest_note_id(const engine::state::GameState& game);

}  // namespace ui

// The side panel: where the dock, the map and the screens open content (a
// screen's dashboard, or an airport, a route or an aircraft under a title row
// with a close button). On a normal window it slides in from the right beside
// the map; on a compact window the same content sits in a fixed window over
// the map. This module also decides which of the side panel and the
// notifications panel gives way when both do not fit.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ui/kit/theme.hpp"
#include "ui/tk/color.hpp"
#include "ui/tk/context.hpp"
#include "ui/tk/geom.hpp"
#include "ui/tk/id.hpp"
#include "ui/tk/ui.hpp"
#include "ui/shell/ui_state.hpp"

namespace engine::state {
struct GameState;
}

namespace ui::panel {

inline constexpr float MIN_AVAILABLE = 940.0f;       // below this much room the panel closes
inline constexpr float PANEL_WIDTH = 640.0f;         // screens, airports, routes, aircraft
inline constexpr float WIDE_MAX_WIDTH = 1040.0f;     // flight operations and finance grow up to this
inline constexpr float WIDE_LEFT_FOR_MAP = 300.0f;   // ... leaving the map this much
inline constexpr float NOTIFICATIONS_RESERVE = 372.0f;
inline constexpr float SLIDE_SECONDS = 0.2f;
inline constexpr float MARGIN = 12.0f;               // the side panel's inner margin, every side
inline constexpr float TITLE_ROW_HEIGHT = 26.0f;
inline constexpr float CLOSE_SIZE = 30.0f;           // the close button over a screen's header
inline constexpr float CLOSE_TOP = 13.0f;            // ... this far below the content's top

inline constexpr tk::Color32 FRAME_FILL = tk::Color32::from_rgb(11, 24, 51);
inline constexpr tk::Color32 FRAME_STROKE = theme::FRAME_BLUE;
inline constexpr tk::Color32 COMPACT_STROKE = tk::Color32::from_rgb(43, 92, 153);

// Fixed toolkit ids: the side panel, its animated width, its close button's
// layer, and the flag that tells a screen it is drawn inside the side panel.
tk::Id side_panel_id();
tk::Id width_anim_id();
tk::Id close_layer_id();
tk::Id in_side_panel_id();

// True while the side panel draws a screen (the screen header reads it to
// leave room for the panel's close button); false when the flag is absent.
bool in_side_panel(tk::Context& ctx);

// The panel's target width for the kind in `available` points, or none when
// there is no room (below 940).
std::optional<float> panel_width(PanelKind kind, float available);

// Whether the content still exists: a route or aircraft of the game, an
// airport row of the table, a screen of the screen table.
bool kind_exists(PanelKind kind, const engine::state::GameState& game);

// Chooses between the side panel and the notifications panel when both do
// not fit in `available` (after the top bar and the dock bar): the newcomer
// stays. Afterwards `previous` is `current`.
void settle_notifications(float available, PanelState& panel, bool& notifications_open);

// The title of the kind: a screen's title, "JNB · Johannesburg", "JNB – CPT",
// a registration; "Route" / "Aircraft" / "Airport" when the id is unknown.
std::string title(PanelKind kind, const engine::state::GameState& game);

// The title row: the title in muted bold capitals with a close button at the
// right end, then a border line and 4 points of space. True when the close
// button was clicked this frame.
bool title_row(tk::Ui& ui, std::string_view title);

// The id of the body's scroll area for the kind: each kind scrolls on its own.
tk::Id body_scroll_id(PanelKind kind);

// Where a screen's close button lies: over the right end of the screen's
// header, which starts at the content's top and moves up and left with the
// body's scroll offset `scrolled`.
tk::Rect close_button_rect(const tk::Rect& content, ImVec2 scrolled);

// The scrolling body (both axes, filling the space, one scroll position per
// kind) with the kind's content.
void body(tk::Ui& ui, engine::state::GameState& game, UiState& state, PanelKind kind);

// The side panel for this frame (after the notifications panel): drops
// content that no longer exists, slides toward the kind's width and draws
// `shown` in it.
void show(tk::Context& ctx, engine::state::GameState& game, UiState& state);

// Where the compact window lies in the central area.
tk::Rect compact_rect(const tk::Rect& central);

// What the compact window will fill opaque over the map this frame, if it
// is shown (show_compact covers the same).
std::optional<tk::Rect> compact_cover(const engine::state::GameState& game, const UiState& state,
                                      const tk::Rect& central);

// The compact layout's fixed window over the map with `current` under a
// title row (screens included); nothing outside the compact layout.
void show_compact(tk::Context& ctx, engine::state::GameState& game, UiState& state, const tk::Rect& central);

}  // namespace ui::panel

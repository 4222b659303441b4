// The dock: one button per dock screen that opens or closes that screen in
// the side panel, marks the screen the panel shows, and carries a badge when a
// feature of the screen has just unlocked or daily tasks wait to be claimed.
// The normal layout has the dock bar across the bottom of the window; the
// compact layout has the floating dock over the bottom of the central area.
#pragma once

#include <cstdint>
#include <cstddef>
#include <optional>
#include <string_view>

#include "engine/design.hpp"
#include "ui/kit/theme.hpp"
#include "ui/shell/screen.hpp"
#include "ui/tk/context.hpp"
#include "ui/tk/geom.hpp"
#include "ui/tk/ui.hpp"
#include "ui/shell/ui_state.hpp"

namespace engine::state {
struct GameState;
}

namespace ui::dock {

// The bar: a fixed strip across the bottom, content inset 8 left and right
// and 4 top and bottom.
inline constexpr float BAR_HEIGHT = 58.0f;
inline constexpr float BAR_MARGIN_X = 8.0f;
inline constexpr float BAR_MARGIN_Y = 4.0f;
inline constexpr float BAR_CELL_HEIGHT = 50.0f;
inline constexpr float MAX_BUTTON_WIDTH = 110.0f;
// Label sizes tried in turn; the fallback when even the smallest is too wide.
inline constexpr float LABEL_SIZES[] = {12.0f, 11.5f, 11.0f, 10.5f, 10.0f};
inline constexpr float LABEL_SIZE_FALLBACK = theme::TYPE_TAG;

// The floating dock: square buttons in a rounded strip 66 points above the
// central area's bottom.
inline constexpr float FLOAT_BUTTON = 46.0f;
inline constexpr float FLOAT_GAP = 6.0f;
inline constexpr float FLOAT_MARGIN_X = 8.0f;
inline constexpr float FLOAT_MARGIN_Y = 6.0f;
inline constexpr float FLOAT_RISE = 66.0f;

inline constexpr float BADGE_RADIUS = 8.0f;

// The short label under a screen's dock icon ("Operations", "Daily tasks").
std::string_view dock_label(Screen s);

// Width of every bar button for the width inside the bar: min(W / 13, 110),
// never below 0.
float button_width(float inner_width);
// Space before the first bar button, which centres the row.
float bar_lead(float inner_width);
// Width of the screen's dock label on one line in Barlow-SemiBold at `size`.
float label_size(tk::Context& ctx, Screen screen, float size);
// The bar's label size for buttons `width` wide: the first tried size at which
// the widest dock label is narrower than width - 4.
float choose_label_size(tk::Context& ctx, float width);

// The bar's highlighted screen: the screen shown, or the screen an airport,
// route or aircraft belongs to.
std::optional<Screen> active_screen(const PanelState& panel);
// The floating dock's highlighted screen: only a screen itself counts.
std::optional<Screen> floating_active_screen(const PanelState& panel);

// Where the floating dock lies over the central rectangle: left edge at
// max(left + 4, centre - (52 n + 20) / 2), top 66 above the bottom; its size
// is that of its frame around the 13 buttons.
tk::Rect floating_rect(const tk::Rect& central);
// The floating dock's buttons in rows: all 13 in one row where the central
// area is wide enough, else as many rows as it takes, evenly filled, but no
// more rows than the area is high enough for.
struct FloatingGrid {
  std::size_t columns = 0, rows = 0;
};
FloatingGrid floating_grid(float central_width, float central_height);

// The bar's row of buttons drawn into a region of the bar's inner size
// (show_bar hands it the docked panel's content region).
void bar_contents(tk::Ui& ui, UiState& state);
// The floating dock's frame and buttons drawn into a region at floating_rect.
void floating_contents(tk::Ui& ui, UiState& state);

// The dock bar as a panel docked at the bottom; normal layout only.
void show_bar(tk::Context& ctx, UiState& state);
// The floating dock over the central rectangle; compact layout only.
void show(tk::Context& ctx, UiState& state, const tk::Rect& central);

}  // namespace ui::dock

namespace ui {

// The dock screen that shows a feature; none for the speed and time-skip gates.
std::optional<Screen> feature_screen(engine::design::Feature feature);

// The badge step, once per frame with a game installed: newly unlocked
// features badge their screen until it is opened; the day's finished and
// unclaimed tasks put their count on the daily-tasks button.
void update_dock_badges(const engine::state::GameState& game, UiState& state);

}  // namespace ui

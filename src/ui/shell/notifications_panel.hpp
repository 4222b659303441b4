// The notifications panel at the right edge of the window: the game's
// notifications newest first, with a filter, unread highlighting, a
// mark-all-as-read button and a close button. A click on a notification marks
// it read and asks for the screen it concerns.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/records.hpp"
#include "ui/kit/icons.hpp"
#include "ui/shell/screen.hpp"
#include "ui/tk/context.hpp"
#include "ui/tk/id.hpp"
#include "ui/shell/ui_state.hpp"

namespace engine::state {
struct GameState;
}

namespace ui::notifications {

inline constexpr float PANEL_WIDTH = 372.0f;
inline constexpr float PANEL_SLIDE_SECONDS = 1.0f / 12.0f;
inline constexpr std::size_t MAX_ROWS = 80;  // newest rows listed

// The category table: chip caption, badge icon, screen opened on a click.
struct CategoryInfo {
  std::string_view caption;
  Icon icon;
  std::optional<Screen> screen;
};
const CategoryInfo& category_info(engine::state::NoteCategory category);

// Whether the notification passes the filter.
bool passes(NotifFilter filter, const engine::state::Notification& note);
// Positions in the list (newest first) of the notifications that pass.
std::vector<std::size_t> filtered(const engine::state::GameState& game, NotifFilter filter);
std::size_t unread_count(const engine::state::GameState& game);

// What the list shows: the positions of the newest rows (at most 80) of the
// filtered list, its length, and the line under the rows when some are left out.
struct ListView {
  std::vector<std::size_t> rows;
  std::size_t total = 0;
  std::optional<std::string> footer;  // "Newest 80 of 300"
};
ListView list_view(const engine::state::GameState& game, NotifFilter filter);

// The header chip's caption, "{} new"; none when everything is read.
std::optional<std::string> unread_chip(std::size_t unread);

// Marks the notification at `index` read and asks for its category's screen.
void open_note(engine::state::GameState& game, UiState& state, std::size_t index);

// What a click in the panel asks for, applied after the panel is drawn:
// "Mark all as read", or a notification opened by its position in the list.
struct MarkAllRead {};
struct OpenNote {
  std::size_t index = 0;
};
using Act = std::variant<MarkAllRead, OpenNote>;
void apply(engine::state::GameState& game, UiState& state, const Act& act);

// The fixed ids of the panel and its scroll area.
tk::Id panel_id();
tk::Id scroll_id();

// The panel for this frame (slides with notifications_open).
void panel(tk::Context& ctx, engine::state::GameState& game, UiState& state);

}  // namespace ui::notifications

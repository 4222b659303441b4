// Toasts and celebrations: short feedback cards at the bottom right that fade
// out after a few seconds, and the full-window banners for a level up or an
// achievement. Screens report outcomes through toast / toast_result; the
// shell turns the game's new notifications into toasts once per frame.
#pragma once

#include <concepts>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/records.hpp"
#include "ui/kit/icons.hpp"
#include "ui/tk/color.hpp"
#include "ui/tk/context.hpp"
#include "ui/tk/geom.hpp"
#include "ui/shell/ui_state.hpp"

namespace engine::state {
struct GameState;
}

namespace ui::toasts {

using engine::state::NoteLevel;

inline constexpr std::size_t MAX_TOASTS = 5;
inline constexpr std::size_t MAX_CELEBRATIONS = 3;
inline constexpr std::size_t MAX_NOTES_PER_FRAME = 10;  // newer notifications handled in one frame
inline constexpr float TOAST_REPULSE_AGE = 0.4f;        // a repeated toast's age is cut back to this
inline constexpr float TOAST_WIDTH = 350.0f;
inline constexpr float TOAST_MIN_HEIGHT = 56.0f;
inline constexpr float TOAST_EDGE = 20.0f;              // from the window's right and bottom edges
inline constexpr float TOAST_GAP = 10.0f;
inline constexpr float NOTIFICATIONS_PANEL_SHIFT = 372.0f;

// The level table: lifetime in seconds, colour and icon.
float toast_lifetime(NoteLevel level);
tk::Color32 toast_colour(NoteLevel level);
Icon toast_icon(NoteLevel level);

// Adds a toast; an identical one (level, title and text) already listed is
// re-pulsed instead: its age drops to at most 0.4 s. Keeps the newest five.
void push_toast(UiState& ui, NoteLevel level, std::string title, std::string text);

// Turns the game's notifications newer than last_seen_note into toasts and
// celebrations (at most the newest ten; Info ones never toast; an
// achievement and a level reached are celebrated) and marks every one of
// them seen.
void sync_toasts(const engine::state::GameState& game, UiState& ui);

// How far a toast has come in and gone out, 0..1 each, and its opacity.
struct ToastMotion {
  float appear = 0.0f;
  float leave = 0.0f;
  float opacity = 0.0f;
};
ToastMotion toast_motion(const Toast& t);

// Height of a toast's card: wrapped body, title row, margins; at least 56.
float toast_height(tk::Context& ctx, const Toast& t);

// Where each toast lies this frame, in list order (oldest first): a column at
// the bottom right of `area`, newest at the bottom, moved 372 px left while
// the notifications panel is open.
std::vector<tk::Rect> toast_rects(tk::Context& ctx, const UiState& ui, const tk::Rect& area);

// The part of the window the toasts may cover: while a game runs, not the top
// bar nor the dock (the bar across the bottom, or in the compact layout the
// floating dock's strip), whose controls must take the first click; the whole
// window on the start screen.
tk::Rect toast_area(const tk::Rect& screen, bool game_running, bool compact);

// Draws the toasts over everything but modal questions, ages them, drops the
// expired ones and the one clicked; asks for repaints while any is listed.
// A toast that would reach above the area waits, unseen, until there is room.
void show_toasts(tk::Context& ctx, UiState& ui, const tk::Rect& area);
// The same over the whole window.
void show_toasts(tk::Context& ctx, UiState& ui);

// Draws the front celebration and ages it; drops it after 3.4 s.
void show_celebrations(tk::Context& ctx, UiState& ui);

// The frame's time step as both show functions use it: clamped to 0..0.1 s.
float frame_step(const tk::Context& ctx);

}  // namespace ui::toasts

namespace ui {

// A toast with an empty title; the text owned or borrowed (then copied).
template <typename S>
  requires std::constructible_from<std::string, S>
void toast(UiState& ui, engine::state::NoteLevel level, S&& text) {
  toasts::push_toast(ui, level, std::string(), std::string(std::forward<S>(text)));
}

// Reports an operation's outcome: success shows `success` as a Success toast
// and returns true; failure shows the operation's message unchanged as a
// Warning toast and returns false. The success payload is ignored.
template <typename T, typename S>
  requires std::constructible_from<std::string, S>
bool toast_result(UiState& ui, std::expected<T, std::string> result, S&& success) {
  if (result) {
    toasts::push_toast(ui, engine::state::NoteLevel::Success, std::string(),
                       std::string(std::forward<S>(success)));
    return true;
  }
  toasts::push_toast(ui, engine::state::NoteLevel::Warning, std::string(), std::move(result.error()));
  return false;
}

// The same for operations that answer with a bare refusal (none on success).
template <typename S>
  requires std::constructible_from<std::string, S>
bool toast_result(UiState& ui, std::optional<std::string> refusal, S&& success) {
  if (!refusal) return toast_result(ui, std::expected<void, std::string>(), std::forward<S>(success));
  return toast_result(ui, std::expected<void, std::string>(std::unexpect, std::move(*refusal)),
                      std::forward<S>(success));
}

// The same for an operation whose success the game announces itself (its
// notification becomes a toast): a refusal is shown unchanged, a success adds
// nothing. Returns whether it succeeded.
template <typename T>
bool toast_result(UiState& ui, std::expected<T, std::string> result) {
  if (result) return true;
  toasts::push_toast(ui, engine::state::NoteLevel::Warning, std::string(), std::move(result.error()));
  return false;
}

// Queues a banner (kind CELEBRATION_LEVEL_UP or CELEBRATION_ACHIEVEMENT);
// a fourth waiting one drops the oldest.
void celebrate(UiState& ui, uint8_t kind, std::string_view title, std::string text);

}  // namespace ui

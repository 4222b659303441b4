// The Daily Tasks screen: the day's tasks as cards with their progress and
// reward, a Claim button on each finished one, the countdown to the next set
// on the local wall clock, and the Bonuses panel (all done, streak).
//
// The one screen of the records group that changes the game: a claim is
// gathered while drawing and made after it, at most one a frame. The screen
// keeps nothing between frames.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/daily.hpp"
#include "engine/records.hpp"
#include "ui/shell/ui_state_fwd.hpp"
#include "ui/tk/color.hpp"

namespace ui::daily {

// ---- the countdown ------------------------------------------------------------

// Whole minutes from this clock face to 00:00 of the next local date, by
// the face alone (so on a night the clocks change it can be an hour off the
// time that really passes); never below 0.
uint32_t minutes_to_reset(const engine::daily::LocalClock& now);
// "New tasks in {}h {:02}m" for that clock face.
std::string time_to_reset(const engine::daily::LocalClock& now);
// The same for the local wall clock now.
std::string time_to_reset();

// ---- texts --------------------------------------------------------------------

// "R 1.50M · 250 XP".
std::string reward_text(int64_t cash, uint64_t xp);
// "{} of {}": money for a day's profit, whole tonnes for cargo (the progress
// counts kilograms, cut down), plain counts for the rest.
std::string progress_text(const engine::daily::DailyTask& task);

// ---- a card's look ----------------------------------------------------------------

enum class CardState : uint8_t { Open, Ready, Claimed };
CardState card_state(const engine::daily::DailyTask& task);

struct CardLook {
  tk::Color32 accent;
  tk::Color32 bar;
  std::string_view button;  // "Claim" or "Claimed"
  bool enabled = false;     // the button claims
  friend bool operator==(const CardLook&, const CardLook&) = default;
};
CardLook card_look(const engine::daily::DailyTask& task);

// The bar's share, 0..1, against the effective target. A task with nothing
// to reach is finished, yet its bar is empty: there is no share to show.
float progress_fraction(const engine::daily::DailyTask& task);

// ---- drawing ------------------------------------------------------------------------

// One frame of the screen; a claim asked for is made after drawing.
void show(tk::Ui& ui, engine::state::GameState& game, UiState& state);
// Makes the claim a card asked for this frame, if any: a refusal becomes a
// Warning toast with the game's own text; on success the game's notices
// reach the player through the shell.
void apply_claim(engine::state::GameState& game, UiState& state, std::optional<std::size_t> index);

}  // namespace ui::daily

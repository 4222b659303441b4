// Founding an airline: the new-game form's check and the starter aircraft
// and destinations a home airport gives. GameState::new_game and
// GameState::new_registration live in setup.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/records.hpp"
#include "engine/state.hpp"

namespace engine::setup {

using NewGameConfig = state::GameState::NewGameConfig;

// What the difficulty changes.
struct DifficultyFigures {
  double reputation;        // starting reputation
  std::string_view starter; // starter aircraft type code
  double demand_factor;     // passenger demand
  double fee_factor;        // landing and airport fees
  double loan_rate;         // base annual loan rate
};

const DifficultyFigures& difficulty_figures(state::Difficulty difficulty);

// The type tried when the difficulty's own starter cannot serve three domestic
// destinations from home.
inline constexpr std::string_view FALLBACK_STARTER = "E170";

// Destinations nearer than this are not worth a starter route.
inline constexpr double MIN_STARTER_DISTANCE_KM = 150.0;
inline constexpr std::size_t MIN_STARTER_DESTINATIONS = 3;

// The money a new airline starts with.
inline constexpr int64_t INITIAL_CAPITAL = 300'000'000;

// The longest airline name and code (characters) the form
// makes; a loaded save holding longer ones is refused.
inline constexpr std::size_t NAME_MAX_CHARS = 30;
inline constexpr std::size_t CODE_MAX_CHARS = 3;

// Checks the form, first problem only.
std::expected<void, std::string> validate_config(const NewGameConfig& config);

// (starter type code, every domestic airport the type can serve from home,
// best first); none when the home airport cannot host a new airline.
std::optional<std::pair<std::string, std::vector<uint64_t>>> starter_options(uint64_t home,
                                                                             state::Difficulty difficulty);

// How many domestic destinations a new airline at `home` could reach with
// its first aircraft: the most of the difficulty's starter type and the
// fallback type (starter_options wants MIN_STARTER_DESTINATIONS).
std::size_t starter_reach(uint64_t home, state::Difficulty difficulty);
// Why `home` cannot host a new airline, worded for the player before a launch
// is tried ("too isolated: ..."); none when it can.
std::optional<std::string> isolation_reason(uint64_t home, state::Difficulty difficulty);

// The registration prefix of a home country: "ZS-", "N", ... or "XQ-".
std::string_view registration_prefix(std::string_view country);

}  // namespace engine::setup

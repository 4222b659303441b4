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

// The longest of the game's other texts (characters) a loaded save may hold:
// every text the game writes stays well inside them, and a longer one came
// from a damaged or hand-made file whose megabytes would be laid out and
// drawn on every frame.
// A drawn registration has 6 characters ("ZS-QPA", "N482KD").
inline constexpr std::size_t REGISTRATION_MAX_CHARS = 12;
// The type table's codes have at most 6 ("B1900D").
inline constexpr std::size_t TYPE_CODE_MAX_CHARS = 12;
// A country as the airport table spells it (at most 20 there).
inline constexpr std::size_t COUNTRY_MAX_CHARS = 60;
// The airline code and up to ten digits, or the code and "FERRY".
inline constexpr std::size_t FLIGHT_NUMBER_MAX_CHARS = 16;
// Titles of notifications and events.
inline constexpr std::size_t TITLE_MAX_CHARS = 120;
// One line of text: an aircraft log entry, a flight's note, a ledger entry.
// Room for a real written out in full (up to 309 digits): a fuel line of a
// game whose numbers came absurd from its save is still a line the game wrote.
inline constexpr std::size_t LINE_MAX_CHARS = 400;
// The body of a notification or an event (the same holds).
inline constexpr std::size_t MESSAGE_MAX_CHARS = 600;
// The achievement table's ids have at most 16.
inline constexpr std::size_t ACHIEVEMENT_ID_MAX_CHARS = 40;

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

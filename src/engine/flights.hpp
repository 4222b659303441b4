// The flight life cycle: live flights in GameState::flights, archived ones
// in GameState::flight_log (newest first).
#pragma once

#include <functional>

#include "engine/state.hpp"

namespace engine::flights {

// Moves the live flights that satisfy the predicate to the front of the
// flight log, the one that landed last first, and cuts the log to its cap.
// The others stay live in their order.
void archive_flights(state::GameState& game, const std::function<bool(const state::Flight&)>& pred);

}  // namespace engine::flights

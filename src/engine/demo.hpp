// The demo game: a ready-made Johannesburg airline at level 3 with its starter
// aircraft and a leased E190 on daily rotations, run forward three days.
#pragma once

#include "engine/rng.hpp"
#include "engine/state.hpp"
#include "engine/clock.hpp"

namespace engine::setup {

// The demo airline's identity.
inline constexpr const char* DEMO_NAME = "Vantor Demo";
inline constexpr const char* DEMO_CODE = "VND";
// Experience of exactly level 3.
inline constexpr uint64_t DEMO_XP = 2828;
// Three game days are played before the game is handed over.
inline constexpr uint64_t DEMO_RUN_MINUTES = 3 * time::MINUTES_PER_DAY;

// A daily rotation of the aircraft on the route, tried from `first` (minute of
// the day) every half hour for eight hours; a slot refusal buys two slots at
// the destination and tries the same time again. False when nothing fitted.
bool demo_rotation(state::GameState& g, uint32_t aircraft_id, uint32_t route_id, uint32_t first);

// The seed the demo is always made with.
inline constexpr uint64_t DEMO_SEED = 2027;

// The same game on every call and every launch: the calling thread's
// generator plays from DEMO_SEED while the demo is made (registrations and
// the three days alike), then goes on as before, so two launches show the
// same pictures and the game after it is as unpredictable as ever.
state::GameState demo_game();

// Draws the days with the given generator; two generators seeded alike play
// the same three days (registrations come from the thread's generator).
state::GameState demo_game_with(rng::Rng& rng);

}  // namespace engine::setup

// One cost and revenue model prices every flight: the completed flight with
// its real load, and the nominal flight of a route estimate before the player
// commits. The model itself is GameState::flight_economics (economics.cpp),
// because research levels, staff experience, difficulty and the fuel index
// all enter it.
#pragma once

#include <array>
#include <cstdint>

#include "engine/cabin.hpp"
#include "engine/records.hpp"
#include "engine/state.hpp"

namespace engine::economics {

using state::Cabin;
using state::FlightFinancials;
using state::Prices;

// The records live in GameState so that it can name them.
using FlightParams = state::GameState::FlightParams;
using FlightEconomics = state::GameState::FlightEconomics;
using RouteEstimate = state::GameState::RouteEstimate;

// Tables by airport size 1 to 5 (index 0 stands for an unknown airport: no fees).
inline constexpr std::array<double, 6> LANDING_FEE_PER_TONNE = {0, 45, 65, 90, 115, 145};
inline constexpr std::array<double, 6> AIRPORT_BASE_FEE = {0, 900, 1600, 2600, 3800, 5200};
inline constexpr std::array<double, 6> AIRPORT_FEE_PER_PAX = {0, 22, 32, 45, 58, 72};
// Landing and airport fees by difficulty: Easy, Normal, Hard.
inline constexpr std::array<double, 3> FEE_FACTORS = {0.90, 1.00, 1.12};

// Ticket revenue of a full cabin.
double revenue_potential(const Cabin& cabin, const Prices& prices);

}  // namespace engine::economics

// The passenger and cargo market: how many people want to fly between two
// airports, what the fares of a pair should be, and what one flight books.
//
// The free functions here depend only on the airport table and their
// arguments. Everything that needs the game (date, events, campaigns,
// research, reputation, holdings, routes, flights) is a GameState method
// (demand.cpp).
//
// Classes are always Y, J, F. Passengers are per day (f64) until a flight
// books them (u32); cargo is in kilograms.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/state.hpp"

namespace engine::demand {

inline constexpr std::size_t CLASSES = 3;

// The records live in GameState so that it can name them.
using PriceGuide = state::GameState::PriceGuide;
using BookingCtx = state::GameState::BookingCtx;
using PoolContents = state::GameState::PoolContents;
using Bookings = state::GameState::Bookings;

// ---------------------------------------------------------------------------
// Tables
// ---------------------------------------------------------------------------

inline constexpr std::array<double, 7> WEEKDAY_FACTORS = {1.05, 0.90, 0.90, 1.00, 1.15, 0.85, 1.10};  // Mon..Sun
inline constexpr std::array<double, 12> SEASON_FACTORS = {1.05, 0.92, 0.98, 1.05, 0.97, 1.02,
                                                          1.12, 1.10, 0.97, 1.00, 0.93, 1.20};  // Jan..Dec
inline constexpr std::array<double, 3> DIFFICULTY_FACTORS = {1.15, 1.0, 0.88};  // Easy, Normal, Hard
inline constexpr std::array<double, CLASSES> ELASTICITY = {2.4, 1.9, 1.5};
inline constexpr double CARGO_ELASTICITY = 2.0;

// The weekday factor of a game day (day 0 is a Friday).
double weekday_factor(uint32_t day);
// The season factor of the calendar month of a game day.
double season_factor_of_day(uint32_t day);
// Weight of a departure by its time of day (minute of the day, taken mod 1,440):
// night flights sell worse than morning and evening ones.
double time_of_day_weight(uint64_t minute_of_day);

// ---------------------------------------------------------------------------
// Pair functions. Airports are rows of the airport table; a row outside the
// table counts as an airport with no passengers and size 0.
// ---------------------------------------------------------------------------

// Daily passengers between a and b before any factor.
double base_daily(uint64_t a, uint64_t b);
// Daily cargo kilograms before any factor.
double cargo_base(uint64_t a, uint64_t b, double distance_km);
// Rival airlines on the pair, 0 to 7.
uint32_t competitors(uint64_t a, uint64_t b, int32_t competitor_delta);
PriceGuide price_guide(uint64_t a, uint64_t b, double distance_km, uint32_t competitors);
// Shares of Y, J, F, summing to 1.
std::array<double, CLASSES> class_shares(uint64_t a, uint64_t b, double distance_km);
// Demand multiplier of a fare against its reference; class indices above 2
// count as F. A reference of 0 or less is neutral.
double price_factor(std::size_t cls, double price, double reference, uint8_t revenue_mgmt_level);
// The cargo counterpart of price_factor.
double cargo_price_factor(double price, double reference, uint8_t revenue_mgmt_level);
// A continent number is its own index.
constexpr uint8_t continent_index(uint8_t continent) { return continent; }

}  // namespace engine::demand

// Routes: opening, closing, pricing and the checks that decide whether a
// route may be opened and which aircraft can fly it. The operations are
// GameState methods (network.cpp).
#pragma once

#include <cstdint>

namespace engine::network {

// The fee for opening a route to a destination of a size class: 225,000 to 825,000.
constexpr int64_t route_fee_for_size(uint8_t size) { return 75'000 + 150'000 * static_cast<int64_t>(size); }

// The fee for opening a route to a catalogue row (0 for an unknown row).
int64_t route_fee(uint64_t dest);

inline constexpr uint64_t ROUTE_XP = 60;

// A new route takes at most this many of the destination's free slots, and
// closing it gives back as many.
inline constexpr uint32_t ROUTE_SLOTS = 2;

// Fares may be set between these multiples of the price guide.
inline constexpr double MIN_PRICE_FACTOR = 0.3;
inline constexpr double MAX_PRICE_FACTOR = 3.0;

}  // namespace engine::network

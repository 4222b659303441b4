// Positions and distances on the sphere, the block time of a leg, and the
// fixed hash of an airport pair. Angles are degrees (north and east
// positive), distances kilometres. Pure functions, no state.
#pragma once

#include <cstdint>
#include <utility>

namespace engine::geo {

inline constexpr double EARTH_DIAMETER_KM = 12742.0;

// Great-circle distance between two points (haversine).
double distance_km(double lat1, double lon1, double lat2, double lon2);

// Great-circle distance between two rows of the airport table. Callers
// validate rows first; a row outside the table gives 0 rather than reading
// past the end.
double airport_distance_km(uint64_t a, uint64_t b);

// Block time of a leg: flying time at cruise speed plus 30 minutes, rounded
// up to a multiple of 5. A speed of 0 counts as 1 km/h.
uint32_t block_minutes(double distance_km, uint32_t cruise_kmh);

// The point at fraction t (0 = start, 1 = end) along the great circle, as
// (latitude, longitude). Identical points give the start for any t.
std::pair<double, double> great_circle_point(double lat1, double lon1, double lat2, double lon2,
                                             double t);

// Initial course from the first point to the second, in [0, 360): north 0,
// east 90, south 180, west 270.
double initial_bearing_deg(double lat1, double lon1, double lat2, double lon2);

}  // namespace engine::geo

namespace engine {

// Hash of an unordered pair (FNV-1a 64 of "lo-hi"): the demand model derives
// fixed per-route values from it, so it must never change.
uint64_t hash_pair(uint64_t a, uint64_t b);

}  // namespace engine

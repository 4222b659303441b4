#include "engine/geo.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <mutex>
#include <numbers>

#include <fmt/format.h>

#include "data/airports.hpp"
#include "engine/hash.hpp"
#include "engine/num.hpp"

namespace engine::geo {

namespace {

constexpr double DEG = std::numbers::pi / 180.0;

// Haversine term, clamped so rounding never pushes asin past its domain.
double haversine_h(double lat1, double lon1, double lat2, double lon2) {
  const double p1 = lat1 * DEG, p2 = lat2 * DEG;
  const double s_lat = std::sin((p2 - p1) / 2.0);
  const double s_lon = std::sin((lon2 - lon1) * DEG / 2.0);
  const double h = std::sqrt(s_lat * s_lat + std::cos(p1) * std::cos(p2) * s_lon * s_lon);
  return std::min(h, 1.0);
}

}  // namespace

double distance_km(double lat1, double lon1, double lat2, double lon2) {
  return EARTH_DIAMETER_KM * std::asin(haversine_h(lat1, lon1, lat2, lon2));
}

namespace {

// The airport table never changes, so each row's distances are worked out
// once, on first use: the autopilot and the route checks ask for the same
// pairs every hour. A row is filled by the very same function as before, so
// the figures are the same to the last bit.
class DistanceRows {
 public:
  const std::array<double, data::airports::AIRPORT_COUNT>& row(std::size_t a) {
    std::call_once(filled_[a], [&] {
      const auto& table = data::airports::AIRPORTS;
      const auto& p = table[a];
      for (std::size_t b = 0; b < table.size(); ++b) {
        const auto& q = table[b];
        rows_[a][b] = a == b ? 0.0 : distance_km(p.lat, p.lon, q.lat, q.lon);
      }
    });
    return rows_[a];
  }

 private:
  std::array<std::once_flag, data::airports::AIRPORT_COUNT> filled_;
  std::array<std::array<double, data::airports::AIRPORT_COUNT>, data::airports::AIRPORT_COUNT> rows_{};
};

}  // namespace

double airport_distance_km(uint64_t a, uint64_t b) {
  const auto& table = data::airports::AIRPORTS;
  if (a >= table.size() || b >= table.size()) return 0.0;
  if (a == b) return 0.0;
  static DistanceRows rows;
  return rows.row(static_cast<std::size_t>(a))[static_cast<std::size_t>(b)];
}

namespace {

uint32_t block_minutes_worked_out(double distance_km, uint32_t cruise_kmh) {
  const double speed = cruise_kmh == 0 ? 1.0 : static_cast<double>(cruise_kmh);
  const double raw = distance_km / speed * 60.0 + 30.0;
  // The small nudge keeps an exact multiple of 5 from being bumped up by
  // rounding noise in the division.
  const double steps = std::ceil(raw / 5.0 - 1e-9);
  return num::saturate<uint32_t>(steps * 5.0);
}

}  // namespace

uint32_t block_minutes(double distance_km, uint32_t cruise_kmh) {
  // Every rotation check asks again for the same few legs; the divisions are
  // kept per thread in a small table keyed by the exact inputs.
  struct Kept {
    uint64_t distance_bits = 0;
    uint32_t cruise_kmh = 0;
    uint32_t minutes = 0;
    bool used = false;
  };
  thread_local std::array<Kept, 64> kept{};
  const uint64_t bits = std::bit_cast<uint64_t>(distance_km);
  Kept& k = kept[(bits ^ (bits >> 31) ^ (uint64_t{cruise_kmh} * 0x9E3779B1u)) % kept.size()];
  if (k.used && k.distance_bits == bits && k.cruise_kmh == cruise_kmh) return k.minutes;
  k = Kept{bits, cruise_kmh, block_minutes_worked_out(distance_km, cruise_kmh), true};
  return k.minutes;
}

std::pair<double, double> great_circle_point(double lat1, double lon1, double lat2, double lon2,
                                             double t) {
  const double d = 2.0 * std::asin(haversine_h(lat1, lon1, lat2, lon2));
  if (d < 1e-12) return {lat1, lon1};
  const double p1 = lat1 * DEG, l1 = lon1 * DEG, p2 = lat2 * DEG, l2 = lon2 * DEG;
  const double sd = std::sin(d);
  const double a = std::sin((1.0 - t) * d) / sd;
  const double b = std::sin(t * d) / sd;
  const double x = a * std::cos(p1) * std::cos(l1) + b * std::cos(p2) * std::cos(l2);
  const double y = a * std::cos(p1) * std::sin(l1) + b * std::cos(p2) * std::sin(l2);
  const double z = a * std::sin(p1) + b * std::sin(p2);
  return {std::atan2(z, std::sqrt(x * x + y * y)) / DEG, std::atan2(y, x) / DEG};
}

double initial_bearing_deg(double lat1, double lon1, double lat2, double lon2) {
  const double p1 = lat1 * DEG, p2 = lat2 * DEG;
  const double dlon = (lon2 - lon1) * DEG;
  const double course =
      std::atan2(std::sin(dlon) * std::cos(p2),
                 std::cos(p1) * std::sin(p2) - std::sin(p1) * std::cos(p2) * std::cos(dlon)) /
      DEG;
  return std::fmod(course + 360.0, 360.0);
}

}  // namespace engine::geo

namespace engine {

uint64_t hash_pair(uint64_t a, uint64_t b) {
  const uint64_t lo = std::min(a, b), hi = std::max(a, b);
  // "lo-hi" in decimal, written without the formatter: every demand figure
  // of every booking hashes its pair.
  constexpr std::size_t DIGITS = std::numeric_limits<uint64_t>::digits10 + 1;
  std::array<char, 2 * DIGITS + 1> text{};
  char* const dash = std::to_chars(text.data(), text.data() + DIGITS, lo).ptr;
  *dash = '-';
  char* const end = std::to_chars(dash + 1, dash + 1 + DIGITS, hi).ptr;
  return hash::fnv1a64(std::string_view(text.data(), static_cast<std::size_t>(end - text.data())));
}

}  // namespace engine

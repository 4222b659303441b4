/*
 * Checks distances, block times, great-circle points, bearings and the pair hash, partly against
 * fixed figures and partly against each other. Points are latitude then longitude in degrees, and
 * the expected arcs come from a sphere 12742 km across. The airport tests go by row number and
 * compare the kept pair distances with the plain formula, also from several threads at once. Tests
 * share constants and the airport table, but no changing state of their own.
 */
#include "engine/geo.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>
#include <limits>
#include <numbers>
#include <string>

#include "data/airports.hpp"
#include "engine/hash.hpp"

namespace {

namespace geo = engine::geo;

struct Point { double lat, lon; };
constexpr Point JNB{-26.14, 28.25};
constexpr Point CPT{-33.97, 18.6};
constexpr Point LHR{51.47, -0.45};

TEST(GeoDistance, KnownPairs) {
  struct Case { Point a, b; double km; };
  const Case cases[] = {
      {JNB, CPT, 1271.78},
      {CPT, JNB, 1271.78},
      {JNB, LHR, 9074.92},
      {JNB, JNB, 0.0},
      {{0, 0}, {0, 180}, 12742.0 * std::numbers::pi / 2.0},  // half the circumference
      {{90, 0}, {-90, 0}, 12742.0 * std::numbers::pi / 2.0},
      {{0, 179.5}, {0, -179.5}, 12742.0 * std::numbers::pi / 360.0},  // across the date line
  };
  for (const auto& c : cases)
    EXPECT_NEAR(geo::distance_km(c.a.lat, c.a.lon, c.b.lat, c.b.lon), c.km, 0.01)
        << c.a.lat << "," << c.a.lon << " -> " << c.b.lat << "," << c.b.lon;
}

TEST(GeoDistance, AntipodesStayFinite) {
  // Rounding can push the haversine term just past 1; it is clamped so asin
  // never sees a value outside its domain.
  for (double lat = -89.5; lat < 90; lat += 7.25)
    for (double lon = -180; lon < 180; lon += 11.5) {
      // Turns the point into its antipode: latitude changes sign and longitude moves by 180 in
      // whichever direction keeps it between -180 and 180, so 4 becomes -176 and -180 becomes 0.
      const double d = geo::distance_km(lat, lon, -lat, lon < 0 ? lon + 180 : lon - 180);
      ASSERT_TRUE(std::isfinite(d)) << lat << "," << lon;
      // Near 1 asin is very steep: an argument too small by 1e-16 already shortens the arc by
      // about 0.2 m, so the tolerance is a whole metre.
      EXPECT_NEAR(d, 12742.0 * std::numbers::pi / 2.0, 1e-3) << lat << "," << lon;
    }
}

// These read the airport table (JNB row 0, CPT row 1, DUR row 2).
TEST(GeoAirportDistance, TableRows) {
  const auto& t = data::airports::AIRPORTS;
  ASSERT_EQ(t[0].iata, "JNB");
  ASSERT_EQ(t[1].iata, "CPT");
  EXPECT_NEAR(geo::airport_distance_km(0, 1), 1271.78, 0.5);
  EXPECT_DOUBLE_EQ(geo::airport_distance_km(0, 1), geo::airport_distance_km(1, 0));
  EXPECT_DOUBLE_EQ(geo::airport_distance_km(0, 1), geo::distance_km(t[0].lat, t[0].lon, t[1].lat, t[1].lon));
  EXPECT_GT(geo::airport_distance_km(0, 2), 400.0);
  EXPECT_LT(geo::airport_distance_km(0, 2), 600.0);
}

// The pair distances are kept after first use; every pair, asked in any
// order and from several threads at once, is the formula's figure to the bit.
TEST(GeoAirportDistance, KeptFiguresMatchTheFormulaBitForBit) {
  const auto& t = data::airports::AIRPORTS;
  const std::size_t n = t.size();
  std::vector<std::thread> workers;
  std::atomic<std::size_t> mismatches{0};
  for (std::size_t w = 0; w < 4; ++w)
    workers.emplace_back([&, w] {
      for (std::size_t k = 0; k < n; ++k) {
        // Step 7 reaches every row as long as n is not a multiple of 7; with 10 rows thread 0
        // would go 0, 7, 4, 1, 8, 5, 2, 9, 6, 3. The term w * 31 shifts each thread's start.
        const std::size_t a = (k * 7 + w * 31) % n;  // rows in a different order per thread
        for (std::size_t b = 0; b < n; ++b) {
          const double want = a == b ? 0.0 : geo::distance_km(t[a].lat, t[a].lon, t[b].lat, t[b].lon);
          const double got = geo::airport_distance_km(a, b);
          if (std::bit_cast<uint64_t>(got) != std::bit_cast<uint64_t>(want)) mismatches += 1;
        }
      }
    });
  // The lambdas hold references to t, n and mismatches, so the threads must end before the count
  // is read and these go out of scope.
  for (auto& w : workers) w.join();
  EXPECT_EQ(mismatches.load(), 0u);
}

TEST(GeoAirportDistance, SameRowAndRowsOutsideTheTable) {
  const uint64_t n = data::airports::AIRPORTS.size();
  EXPECT_EQ(geo::airport_distance_km(0, 0), 0.0);
  EXPECT_EQ(geo::airport_distance_km(n - 1, n - 1), 0.0);
  // n is the first row past the end. The maximum value checks that no sum wraps a bad row back
  // into range, as max + 1 would to 0.
  EXPECT_EQ(geo::airport_distance_km(0, n), 0.0);
  EXPECT_EQ(geo::airport_distance_km(n, 0), 0.0);
  EXPECT_EQ(geo::airport_distance_km(std::numeric_limits<uint64_t>::max(), 1), 0.0);
}

TEST(GeoBlockMinutes, Table) {
  const double jnb_cpt = geo::distance_km(JNB.lat, JNB.lon, CPT.lat, CPT.lon);
  struct Case { double km; uint32_t speed; uint32_t want; };
  // The rule behind the figures is km / speed x 60 + 30, rounded up to a multiple of 5: 105 km at
  // 510 km/h is 12.35 + 30 = 42.35, so 45. Results too large for 32 bits stop at UINT32_MAX, and
  // NaN gives 0.
  const Case cases[] = {
      {0, 828, 30},
      {0, 0, 30},
      {105, 510, 45},
      {1, 0, 90},           // speed 0 counts as 1 km/h
      {jnb_cpt, 828, 125},
      {jnb_cpt, 510, 180},
      {828, 828, 90},       // exact multiple of 5 is not bumped up
      {414, 828, 60},
      {829, 828, 95},
      {-50, 500, 25},       // 24 minutes, rounded up
      {-1e9, 500, 0},       // never below zero
      {1e15, 1, UINT32_MAX},
      {std::numeric_limits<double>::infinity(), 500, UINT32_MAX},
      {std::numeric_limits<double>::quiet_NaN(), 500, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(geo::block_minutes(c.km, c.speed), c.want) << c.km << " km @ " << c.speed;
}

TEST(GeoBlockMinutes, AlwaysMultipleOfFiveInRange) {
  for (double km = 0; km < 20000; km += 37.3)
    for (uint32_t speed : {1u, 510u, 828u, 905u}) {
      const uint32_t m = geo::block_minutes(km, speed);
      EXPECT_EQ(m % 5, 0u);
      EXPECT_GE(m, 30u);
      EXPECT_GE(static_cast<double>(m) + 1e-6, km / speed * 60.0 + 30.0);
    }
}

// Answers are kept per thread in a small table: asked again, in another
// order and with many legs sharing slots, every answer stays the first one.
TEST(GeoBlockMinutes, KeptAnswersNeverMixUpLegs) {
  std::vector<std::pair<double, uint32_t>> legs;
  for (double km = 0; km < 20000; km += 91.7)
    for (uint32_t speed : {0u, 1u, 510u, 828u}) legs.emplace_back(km, speed);
  // Awkward keys for a lookup: -0.0 equals 0.0 though its bits differ, and NaN does not equal even
  // itself.
  legs.emplace_back(-0.0, 828u);
  legs.emplace_back(std::numeric_limits<double>::quiet_NaN(), 828u);
  legs.emplace_back(std::numeric_limits<double>::infinity(), 828u);
  std::vector<uint32_t> first;
  for (const auto& [km, speed] : legs) first.push_back(geo::block_minutes(km, speed));
  for (int round = 0; round < 3; ++round)
    for (std::size_t i = legs.size(); i-- > 0;) {
      // There are 219 x 4 + 3 = 879 legs, which share no factor with 7919, so each round asks
      // every leg exactly once; adding round moves the order along by one.
      const std::size_t j = (i * 7919 + round) % legs.size();
      EXPECT_EQ(geo::block_minutes(legs[j].first, legs[j].second), first[j]) << legs[j].first << " " << legs[j].second;
    }
  EXPECT_EQ(geo::block_minutes(-0.0, 828u), geo::block_minutes(0.0, 828u));
}

TEST(GeoGreatCircle, EndsAndMiddle) {
  struct Case { Point a, b; };
  // The third pair crosses the date line, so at 1.0 the longitude has to come back as -170 and not
  // as 190.
  const Case cases[] = {{JNB, CPT}, {JNB, LHR}, {{0, 170}, {10, -170}}, {{-45, 0}, {45, 90}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.a.lat) + "," + std::to_string(c.a.lon));
    auto [lat0, lon0] = geo::great_circle_point(c.a.lat, c.a.lon, c.b.lat, c.b.lon, 0.0);
    EXPECT_NEAR(lat0, c.a.lat, 1e-9);
    EXPECT_NEAR(lon0, c.a.lon, 1e-9);
    auto [lat1, lon1] = geo::great_circle_point(c.a.lat, c.a.lon, c.b.lat, c.b.lon, 1.0);
    EXPECT_NEAR(lat1, c.b.lat, 1e-9);
    EXPECT_NEAR(lon1, c.b.lon, 1e-9);
    // The midpoint halves the distance.
    auto [lm, om] = geo::great_circle_point(c.a.lat, c.a.lon, c.b.lat, c.b.lon, 0.5);
    const double whole = geo::distance_km(c.a.lat, c.a.lon, c.b.lat, c.b.lon);
    EXPECT_NEAR(geo::distance_km(c.a.lat, c.a.lon, lm, om), whole / 2, 1e-6);
    EXPECT_NEAR(geo::distance_km(lm, om, c.b.lat, c.b.lon), whole / 2, 1e-6);
  }
}

TEST(GeoGreatCircle, AlongTheEquatorAndMeridian) {
  auto [lat, lon] = geo::great_circle_point(0, 0, 0, 90, 1.0 / 3.0);
  EXPECT_NEAR(lat, 0, 1e-9);
  EXPECT_NEAR(lon, 30, 1e-9);
  auto [lat2, lon2] = geo::great_circle_point(0, 10, 60, 10, 0.25);
  EXPECT_NEAR(lat2, 15, 1e-9);
  EXPECT_NEAR(lon2, 10, 1e-9);
}

// The usual interpolation divides by the sine of the angle between the points, which is 0 here.
// The start must come back exactly, even for t outside 0 to 1.
TEST(GeoGreatCircle, IdenticalPointsGiveTheStart) {
  for (double t : {0.0, 0.3, 1.0, 7.0, -2.0}) {
    auto [lat, lon] = geo::great_circle_point(JNB.lat, JNB.lon, JNB.lat, JNB.lon, t);
    EXPECT_EQ(lat, JNB.lat);
    EXPECT_EQ(lon, JNB.lon);
  }
}

TEST(GeoBearing, Table) {
  struct Case { Point a, b; double deg; double tol; };
  const Case cases[] = {
      {{0, 0}, {0, 10}, 90, 1e-9},
      {{0, 0}, {10, 0}, 0, 1e-9},
      {{0, 0}, {0, -10}, 270, 1e-9},
      {{0, 0}, {-10, 0}, 180, 1e-9},
      {JNB, CPT, 224.5, 0.05},
      {{0, 179}, {0, -179}, 90, 1e-9},  // east across the date line
      {JNB, JNB, 0, 0},
  };
  for (const auto& c : cases) {
    const double b = geo::initial_bearing_deg(c.a.lat, c.a.lon, c.b.lat, c.b.lon);
    EXPECT_NEAR(b, c.deg, c.tol) << c.a.lat << "," << c.a.lon << " -> " << c.b.lat << "," << c.b.lon;
    EXPECT_GE(b, 0.0);
    EXPECT_LT(b, 360.0);
  }
}

TEST(GeoBearing, TinyWestwardCourseStaysBelow360) {
  // The raw angle is about -5.7e-14 degrees, roughly the gap between neighbouring doubles near
  // 360, so adding 360 lands at the very edge of the allowed range.
  const double b = geo::initial_bearing_deg(0, 0, 1, -1e-15);
  EXPECT_GE(b, 0.0);
  EXPECT_LT(b, 360.0);
}

TEST(HashPair, OrderFreeFnvOfText) {
  // A fixed figure, because the table below compares with fnv1a64 itself and would not notice if
  // that changed.
  EXPECT_EQ(engine::hash_pair(0, 1), 0x4e1c65181d0d3d55ull);
  EXPECT_EQ(engine::hash_pair(1, 0), 0x4e1c65181d0d3d55ull);
  struct Case { uint64_t a, b; const char* text; };
  const Case cases[] = {
      {3, 5, "3-5"}, {5, 3, "3-5"}, {7, 7, "7-7"}, {197, 12, "12-197"},
      {UINT64_MAX, 0, "0-18446744073709551615"},
      {UINT64_MAX, UINT64_MAX, "18446744073709551615-18446744073709551615"},  // the longest text
      {10, 1'000'000'000, "10-1000000000"},
  };
  for (const auto& c : cases) EXPECT_EQ(engine::hash_pair(c.a, c.b), engine::hash::fnv1a64(c.text)) << c.text;
  // Without the dash both pairs would be the text 123.
  EXPECT_NE(engine::hash_pair(1, 23), engine::hash_pair(12, 3));
}

}  // namespace

/*
 * Checks the passenger and cargo demand model by working out the expected figures by hand and
 * comparing them with what the engine returns. The tests climb in layers: pure functions of two
 * airport rows and a distance, then market and captured demand that add the game state, then the
 * booking context, and last the pools that flights draw from. Later tests take results of the
 * lower functions as given, so a break in a pair function also shows up further down. The booking
 * tests share a fixture that holds one route and one aircraft; there, order matters, because
 * taking bookings changes the pool that the next flight sees.
 */
#include "engine/demand.hpp"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
#include <numeric>

#include "data/airports.hpp"
#include "engine/geo.hpp"
#include "engine/progression.hpp"
#include "market_fixture.hpp"

using namespace engine::state;
using namespace market_fixture;
namespace demand = engine::demand;

namespace {

double sum3(const std::array<double, 3>& v) { return v[0] + v[1] + v[2]; }

double pax_m(std::string_view iata) { return data::airports::AIRPORTS[row(iata)].pax_m; }

// Divides class by class, so factors common to both sides cancel and the one under test is left.
// The baseline must be non-zero in all three classes; a zero would give infinity or NaN, and the
// comparison would fail.
std::array<double, 3> ratio(const std::array<double, 3>& a, const std::array<double, 3>& b) {
  return {a[0] / b[0], a[1] / b[1], a[2] / b[2]};
}

// Mostly scaled by the expected value, which makes it a relative tolerance; a few checks use it
// directly as an absolute one.
constexpr double EPS = 1e-9;

}  // namespace

// ---------------------------------------------------------------------------
// Pair functions
// ---------------------------------------------------------------------------

TEST(BaseDaily, CountryAndContinentFactors) {
  struct Case { const char* a; const char* b; double factor; };
  const Case cases[] = {
      {"JNB", "CPT", 1.25},  // same country
      {"JNB", "NBO", 1.0},   // same continent, other country
      {"JNB", "LHR", 0.75},  // other continents
      {"LHR", "CDG", 1.0},
      {"SYD", "MEL", 1.25},
  };
  for (const Case& c : cases) {
    const double d = engine::geo::airport_distance_km(row(c.a), row(c.b));
    // The distance factor climbs in a straight line and is held between 0.15 and 1. At 300 km it
    // is (300 - 100) / 400 = 0.5; the floor ends at 160 km and the ceiling starts at 500 km.
    const double f = std::min(1.0, std::max(0.15, (d - 100.0) / 400.0));
    // Demand grows with the geometric mean of the two airports' pax_m and falls with distance; at
    // 3,000 km the divisor is 2, which halves it.
    const double raw = 22.0 * std::sqrt(pax_m(c.a) * pax_m(c.b)) * f / (1.0 + std::pow(d / 3000.0, 1.3));
    EXPECT_NEAR(demand::base_daily(row(c.a), row(c.b)), raw * c.factor, raw * EPS) << c.a << "-" << c.b;
    // Swapping origin and destination must give the same demand, so the function may not depend on
    // argument order.
    EXPECT_DOUBLE_EQ(demand::base_daily(row(c.a), row(c.b)), demand::base_daily(row(c.b), row(c.a)));
  }
}

TEST(BaseDaily, ShortHopsUseTheDistanceFloor) {
  // Heathrow to Gatwick is about 40 km: the distance factor bottoms out at 0.15.
  const double d = engine::geo::airport_distance_km(row("LHR"), row("LGW"));
  // The next line writes the floor in as a plain 0.15, which holds only for short distances, so
  // the test stops here if the airport data says otherwise.
  ASSERT_LT(d, 100.0);
  // LHR and LGW share a country, hence the 1.25 applied below. The JNB check that follows uses the
  // same pieces: sqrt(21 x 21) = 21, and a distance of 0 leaves a divisor of 1.
  const double raw = 22.0 * std::sqrt(pax_m("LHR") * pax_m("LGW")) * 0.15 / (1.0 + std::pow(d / 3000.0, 1.3));
  EXPECT_NEAR(demand::base_daily(row("LHR"), row("LGW")), raw * 1.25, raw * EPS);
  // An airport with itself: distance 0, still the floor.
  EXPECT_NEAR(demand::base_daily(row("JNB"), row("JNB")), 22.0 * 21.0 * 0.15 * 1.25, EPS);
}

TEST(BaseDaily, RowsOutsideTheTableHaveNoDemand) {
  // An index past the end of the airport table must give exactly zero rather than a read out of
  // range. The two calls put the bad row in the second and then in the first position.
  EXPECT_EQ(demand::base_daily(row("JNB"), 5000), 0.0);
  EXPECT_EQ(demand::cargo_base(9999, row("JNB"), 800.0), 0.0);
}

TEST(CargoBase, DistanceFactor) {
  struct Case { double d; double f; };
  // The distance is passed in, so the ramp can be probed at its corners whatever the real distance
  // of the pair: 160 km is where (160 - 100) / 400 reaches the 0.15 floor, and 500 km is where it
  // reaches 1.
  const Case cases[] = {{0.0, 0.15}, {100.0, 0.15}, {160.0, 0.15}, {300.0, 0.5}, {500.0, 1.0}, {4000.0, 1.0}};
  const double root = std::sqrt(pax_m("JNB") * pax_m("CPT"));
  for (const Case& c : cases) {
    // Cargo fades more slowly than passengers: the divisor reaches 2 at 6,000 km instead of 3,000
    // km.
    const double want = 900.0 * root * c.f / (1.0 + std::pow(c.d / 6000.0, 1.1));
    EXPECT_NEAR(demand::cargo_base(row("JNB"), row("CPT"), c.d), want, want * EPS) << c.d;
  }
}

TEST(Competitors, FormulaAndClamp) {
  const uint64_t jnb = row("JNB"), lhr = row("LHR"), grj = row("GRJ"), plz = row("PLZ");
  // JNB-LHR: sqrt(21 x 80) / 6 is above 5, so the size part is 5.
  const int64_t big = 5 + static_cast<int64_t>(engine::hash_pair(jnb, lhr) & 1);
  // GRJ-PLZ: sqrt(0.8 x 2) / 6 is below 1, so the size part is 0.
  const int64_t small = static_cast<int64_t>(engine::hash_pair(grj, plz) & 1);
  // The raw sum is held in 64 bits, before clamping. For the two extreme deltas it is simply a
  // value well outside the range, 99 or -99, because just the clamped result matters.
  struct Case { uint64_t a, b; int32_t delta; int64_t raw; };
  const Case cases[] = {
      {jnb, lhr, 0, big},        {lhr, jnb, 0, big},       {jnb, lhr, 1, big + 1},
      {jnb, lhr, 5, big + 5},    {jnb, lhr, INT32_MAX, 99}, {jnb, lhr, -3, big - 3},
      {grj, plz, 0, small},      {grj, plz, -1, small - 1}, {grj, plz, INT32_MIN, -99},
      {grj, plz, 7, small + 7},
  };
  for (const Case& c : cases) {
    const uint32_t k = demand::competitors(c.a, c.b, c.delta);
    // The size part, the hash bit and the route's delta are added and then clamped to 0..7. For
    // JNB-LHR with delta 5 the sum is 10 or 11, which gives 7; for GRJ-PLZ with delta -1 it is -1
    // or 0, which gives 0. The INT32_MAX row also shows that the addition must not wrap round to a
    // negative number.
    EXPECT_EQ(k, static_cast<uint32_t>(std::clamp<int64_t>(c.raw, 0, 7))) << c.a << "-" << c.b << " " << c.delta;
    EXPECT_LE(k, 7u);
  }
}

TEST(PriceGuide, FaresFromDistanceAndRivals) {
  struct Case { double d; uint32_t k; double premium; };
  // 1,499 and 1,500 km sit on either side of the step where the middle class's multiple of the
  // base fare goes from 2.4 to 3.2. The rival count is an input here and need not match what
  // competitors() would give for the pair.
  const Case cases[] = {{1000.0, 2, 2.4}, {1499.0, 0, 2.4}, {1500.0, 0, 3.2}, {9000.0, 7, 3.2}};
  const uint64_t a = row("JNB"), b = row("LHR");
  const uint64_t h = engine::hash_pair(a, b);
  // Each pair has its own fixed market level taken from its hash. The remainder runs from 0 to 99,
  // so q runs from 0.94 to 0.94 + 99 x 0.0012 = 1.0588, which is what the two asserts below check.
  const double q = 0.94 + static_cast<double>((h >> 8) % 100) * 0.12 / 100.0;
  ASSERT_GE(q, 0.94);
  ASSERT_LE(q, 1.0588 + EPS);
  for (const Case& c : cases) {
    const demand::PriceGuide g = demand::price_guide(a, b, c.d, c.k);
    // Every rival takes 3% off the base fare, so seven rivals leave 0.79 of it.
    const double y = (250.0 + 9.0 * std::pow(c.d, 0.75)) * (1.0 - 0.03 * c.k);
    const std::array<double, 3> base = {y, y * c.premium, y * 5.5};
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_NEAR(g.base[i], base[i], 1e-6) << c.d;
      EXPECT_NEAR(g.market[i], base[i] * q, 1e-6);
      // The low mark is 82% of the market fare and so moves with q, while the high mark is 1.3
      // times the base fare and ignores q.
      EXPECT_NEAR(g.low[i], base[i] * q * 0.82, 1e-6);
      EXPECT_NEAR(g.high[i], base[i] * 1.3, 1e-6);
    }
    // The cargo guide depends on distance alone; neither rivals nor q enter. At 1,000 km it is 6.0
    // + 5.5 = 11.5.
    EXPECT_NEAR(g.cargo, 6.0 + 0.0055 * c.d, 1e-12);
  }
  // 1,000 km with two rivals: (250 + 9 x 1000^0.75) x 0.94.
  EXPECT_NEAR(demand::price_guide(a, b, 1000.0, 2).base[0], 1739.4244, 1e-3);
}

TEST(ClassShares, ShortAndLongHaul) {
  // The first share is what remains after the other two, so the three add up to 1. At 1,000 km
  // JNB-LHR gives 1 - 0.10 - 0.004 = 0.896. Between 1,500 and 6,000 km the premium shares grow:
  // 3,750 km is halfway, and its 0.019 lies halfway between 0.008 and 0.030. Beyond 6,000 km they
  // stay put, as the 12,000 km row shows.
  struct Case { const char* a; const char* b; double d; std::array<double, 3> want; };
  // JNB (5) + LHR (5): s = 1. GRJ (1) + PLZ (2): s = 0.3.
  const Case cases[] = {
      {"JNB", "LHR", 1000.0, {1.0 - 0.10 - 0.004, 0.10, 0.004}},
      {"GRJ", "PLZ", 300.0, {1.0 - 0.072 - 0.004, 0.072, 0.004}},
      {"JNB", "LHR", 1500.0, {1.0 - 0.10 - 1.5 * 0.008, 0.10, 1.5 * 0.008}},
      {"JNB", "LHR", 6000.0, {1.0 - 0.18 - 1.5 * 0.030, 0.18, 1.5 * 0.030}},
      {"JNB", "LHR", 12000.0, {1.0 - 0.18 - 1.5 * 0.030, 0.18, 1.5 * 0.030}},
      {"GRJ", "PLZ", 3750.0, {1.0 - 0.112 - 0.8 * 0.019, 0.112, 0.8 * 0.019}},
  };
  for (const Case& c : cases) {
    const auto s = demand::class_shares(row(c.a), row(c.b), c.d);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(s[i], c.want[i], 1e-12) << c.a << "-" << c.b << " " << c.d;
    EXPECT_NEAR(sum3(s), 1.0, 1e-12);
  }
}

TEST(PriceFactor, ResponseToFares) {
  // Below the reference fare the factor is 1 + 0.9 x (1 - price / ref), capped at 1.6: half price
  // gives 1.45, a third of the price gives exactly 1.6, and a tenth would give 1.81 but is cut.
  // Above it the factor decays as exp(-k x (price / ref - 1)), with k at 2.4, 1.9 or 1.5 by class.
  // Each level of rm softens k by 8%, so level 3 leaves 0.76 of it.
  struct Case { std::size_t cls; double price; double ref; uint8_t rm; double want; };
  const Case cases[] = {
      {0, 100.0, 100.0, 0, 1.0},
      {0, 50.0, 100.0, 0, 1.45},
      {0, 100.0 / 3.0, 100.0, 0, 1.6},
      {0, 10.0, 100.0, 0, 1.6},
      {0, 0.0, 100.0, 0, 1.6},
      {0, 200.0, 100.0, 0, std::exp(-2.4)},
      {1, 200.0, 100.0, 0, std::exp(-1.9)},
      {2, 200.0, 100.0, 0, std::exp(-1.5)},
      {7, 200.0, 100.0, 0, std::exp(-1.5)},  // beyond F counts as F
      {0, 200.0, 100.0, 3, std::exp(-2.4 * 0.76)},
      {0, 150.0, 100.0, 1, std::exp(-0.5 * 2.4 * 0.92)},
      {0, 500.0, 0.0, 0, 1.0},  // no reference: neutral
      {2, 500.0, -4.0, 0, 1.0},
  };
  // rm is a uint8_t, which a stream would print as a character, so the failure message converts it
  // to int.
  for (const Case& c : cases)
    EXPECT_NEAR(demand::price_factor(c.cls, c.price, c.ref, c.rm), c.want, 1e-12)
        << c.cls << " " << c.price << "/" << c.ref << " rm " << int(c.rm);
}

TEST(DemandTables, WeekdaySeasonAndTimeOfDay) {
  struct DayCase { uint32_t day; double weekday; double season; };
  const DayCase days[] = {
      {0, 1.15, 1.05},    // Fri 1 Jan 2027
      {3, 1.05, 1.05},    // Mon 4 Jan
      {31, 1.05, 0.92},   // Mon 1 Feb
      {181, 1.00, 1.12},  // Thu 1 Jul
      {364, 1.15, 1.20},  // Fri 31 Dec 2027
      {365, 0.85, 1.05},  // Sat 1 Jan 2028
  };
  for (const DayCase& c : days) {
    // The weekday table starts on Monday. Day 0 is a Friday and maps to index 4, and day 3 maps to
    // (3 + 4) % 7 = 0, a Monday.
    const uint32_t wd = (c.day + 4) % 7;
    // Checked both against the table and against a written-out figure, so a wrong index and a
    // changed table entry each cause a failure.
    EXPECT_DOUBLE_EQ(demand::weekday_factor(c.day), demand::WEEKDAY_FACTORS[wd]) << c.day;
    EXPECT_DOUBLE_EQ(demand::weekday_factor(c.day), c.weekday) << c.day;
    EXPECT_DOUBLE_EQ(demand::season_factor_of_day(c.day), c.season) << c.day;
  }
  struct TimeCase { uint64_t minute; double w; };
  // Each band is probed at its first and last minute to pin which side an edge belongs to: minute
  // 299 still weighs 0.45 and 300 already 0.70. Minutes past midnight wrap, so 1440 counts as 0
  // and 1440 + 480 as 08:00.
  const TimeCase times[] = {{0, 0.45},    {299, 0.45},  {300, 0.70}, {359, 0.70},  {360, 1.0},  {599, 1.0},
                            {600, 0.85},  {959, 0.85},  {960, 1.0},  {1259, 1.0},  {1260, 0.80}, {1319, 0.80},
                            {1320, 0.60}, {1439, 0.60}, {1440, 0.45}, {1440 + 480, 1.0}};
  for (const TimeCase& t : times) EXPECT_DOUBLE_EQ(demand::time_of_day_weight(t.minute), t.w) << t.minute;
}

// ---------------------------------------------------------------------------
// Market and captured demand
// ---------------------------------------------------------------------------

TEST(MarketDemand, DateAndDifficultyFactors) {
  // The factor is weekday times season times difficulty, where Easy adds 15% and Hard takes away
  // 12%. Day 0 on Hard gives 1.15 x 1.05 x 0.88, about 1.063.
  struct Case { uint32_t day; Difficulty difficulty; double factor; };
  const Case cases[] = {
      {0, Difficulty::Normal, 1.15 * 1.05}, {3, Difficulty::Normal, 1.05 * 1.05},
      {31, Difficulty::Normal, 1.05 * 0.92}, {364, Difficulty::Normal, 1.15 * 1.20},
      {0, Difficulty::Easy, 1.15 * 1.05 * 1.15}, {0, Difficulty::Hard, 1.15 * 1.05 * 0.88},
  };
  GameState g = game();
  const uint64_t a = row("JNB"), b = row("LHR");
  const double base = demand::base_daily(a, b);
  const auto shares = demand::class_shares(a, b, engine::geo::airport_distance_km(a, b));
  for (const Case& c : cases) {
    g.airline.difficulty = c.difficulty;
    const auto m = g.market_demand(a, b, c.day);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(m[i], base * c.factor * shares[i], 1e-9) << c.day;
  }
}

TEST(MarketDemand, EventsRunningNow) {
  // A tourism boom is matched by country and a demand surge by continent. Setting just the other
  // field, or no place at all, leaves demand unchanged, as does an event of another kind.
  struct Case {
    const char* name;
    EventKind kind;
    std::optional<std::string> country;
    std::optional<uint8_t> continent;
    uint64_t start, end;
    double factor;
  };
  // An event runs from its start minute up to but not including its end minute, so one that ends
  // now is over and one that starts now counts.
  const uint64_t now = 5000;
  const Case cases[] = {
      {"boom at origin", EventKind::TourismBoom, "South Africa", std::nullopt, 0, 9000, 1.3},
      {"boom elsewhere", EventKind::TourismBoom, "France", std::nullopt, 0, 9000, 1.0},
      {"surge at dest continent", EventKind::DemandSurge, std::nullopt, 1, 0, 9000, 1.3},
      {"surge elsewhere", EventKind::DemandSurge, std::nullopt, 3, 0, 9000, 1.0},
      {"surge without place", EventKind::DemandSurge, std::nullopt, std::nullopt, 0, 9000, 1.0},
      {"boom with continent only", EventKind::TourismBoom, std::nullopt, 0, 0, 9000, 1.0},
      {"other kind", EventKind::CompetitorEntry, "South Africa", 0, 0, 9000, 1.0},
      {"ended", EventKind::TourismBoom, "South Africa", std::nullopt, 0, now, 1.0},
      {"starts now", EventKind::TourismBoom, "South Africa", std::nullopt, now, now + 1, 1.3},
      {"not yet", EventKind::TourismBoom, "South Africa", std::nullopt, now + 1, 9000, 1.0},
  };
  const uint64_t a = row("JNB"), b = row("LHR");
  GameState plain = game();
  plain.minute = now;
  // Day 0 lies in the past: an event that has ended does not count for it either.
  const auto base = plain.market_demand(a, b, 0);
  for (const Case& c : cases) {
    // Each case starts from a fresh copy, so that events do not pile up and multiply across cases.
    GameState g = plain;
    ActiveEvent e;
    e.kind = c.kind;
    e.country = c.country;
    e.continent = c.continent;
    e.start = c.start;
    e.end = c.end;
    e.demand_mult = 1.3;
    g.events.push_back(e);
    // Dividing by the demand without events cancels size, distance, date and shares, so what is
    // left is the event's own multiplier, the same for all three classes.
    const auto r = ratio(g.market_demand(a, b, 0), base);
    for (double x : r) EXPECT_NEAR(x, c.factor, 1e-12) << c.name;
  }
  // Two that apply multiply.
  GameState g = plain;
  // The boom matches the destination's country and the surge the origin's continent, so an event
  // at either end of the pair counts: 1.2 x 1.5 = 1.8. Neither start is set here; the defaults
  // must not lie after minute 5000 for both to be running.
  ActiveEvent boom;
  boom.kind = EventKind::TourismBoom;
  boom.end = 9000;
  boom.country = "United Kingdom";
  boom.demand_mult = 1.2;
  ActiveEvent surge;
  surge.kind = EventKind::DemandSurge;
  surge.end = 9000;
  surge.continent = 0;  // Africa
  surge.demand_mult = 1.5;
  g.events = {boom, surge};
  EXPECT_NEAR(sum3(g.market_demand(a, b, 0)) / sum3(base), 1.8, 1e-12);
}

TEST(CampaignBonus, RunningCampaignsScaledByMarketing) {
  GameState g = game();
  g.minute = 10'000;
  EXPECT_EQ(g.campaign_demand_bonus(), 0.0);
  g.campaigns = {{CampaignKind::Regional, 9'000, 20'000},
                 {CampaignKind::Global, 10'000, 10'001},
                 {CampaignKind::National, 0, 10'000},      // ended
                 {CampaignKind::National, 10'001, 20'000}};  // not started
  // The Regional and Global bonuses add up to 0.18. The Global one starts in this very minute and
  // counts, while the National one that ends in it does not.
  EXPECT_NEAR(g.campaign_demand_bonus(), 0.18, 1e-12);
  // Marketing level 2 scales the sum by 1.5, to 0.27.
  g.research.levels[static_cast<std::size_t>(ResearchArea::Marketing)] = 2;
  EXPECT_NEAR(g.campaign_demand_bonus(), 1.5 * 0.18, 1e-12);
}

TEST(CapturedDemand, WorkedFormula) {
  GameState g = game();
  const uint64_t a = row("JNB"), b = row("CPT");
  const double d = engine::geo::airport_distance_km(a, b);
  // The delta of 1 must match the one passed to the capture call below. With another rival count
  // the guide's base fare would shift, and the fares set from it would no longer be neutral.
  const uint32_t k = demand::competitors(a, b, 1);
  const demand::PriceGuide guide = demand::price_guide(a, b, d, k);
  Prices p;
  p.pax = guide.base;
  const auto m = g.market_demand(a, b, 0);
  // The first part is the airline's share against k rivals: with k = 2 it is 1 / 1.6 = 0.625. The
  // second is the reputation term, where the 0.5 stands for a reputation of 50 out of 100; it then
  // comes to 0.55 + 0.45 = 1 and changes nothing.
  const double appeal = 1.0 / (1.0 + 0.3 * k) * (0.55 + 0.9 * 0.5);
  const auto got = g.captured_demand_between(a, b, 0, 1, p, 1.0);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(got[i], m[i] * appeal, 1e-9);
}

TEST(CapturedDemand, FactorsOfTheAirline) {
  const uint64_t a = row("JNB"), b = row("CPT");
  const double d = engine::geo::airport_distance_km(a, b);
  // Fares at the guide's base make the price factor 1, so the baseline carries no price effect and
  // price_scale is the one thing that brings it in.
  const demand::PriceGuide guide = demand::price_guide(a, b, d, demand::competitors(a, b, 0));
  Prices at_guide;
  at_guide.pax = guide.base;

  // Each expected triple is a multiple of the neutral baseline, not a passenger count. The setup
  // is a plain function pointer, which is why the lambdas below capture nothing.
  struct Case {
    const char* name;
    void (*setup)(GameState&);
    double popularity;
    double price_scale;
    std::array<double, 3> want;
  };
  const Case cases[] = {
      {"popularity", [](GameState&) {}, 2.0, 1.0, {2.0, 2.0, 2.0}},
      {"reputation 100", [](GameState& g) { g.airline.reputation = 100.0; }, 1.0, 1.0, {1.45, 1.45, 1.45}},
      {"comfort 2",
       [](GameState& g) { g.research.levels[static_cast<std::size_t>(ResearchArea::Comfort)] = 2; }, 1.0, 1.0,
       {1.08, 1.08, 1.08}},
      {"lounge 2 at origin",
       [](GameState& g) { g.holding_mut_or_insert(row("JNB")).lounge = 2; }, 1.0, 1.0, {1.0, 1.12, 1.12}},
      {"lounge at destination only",
       [](GameState& g) { g.holding_mut_or_insert(row("CPT")).lounge = 3; }, 1.0, 1.0, {1.0, 1.0, 1.0}},
      {"comfort 1 and lounge 1",
       [](GameState& g) {
         // Comfort lifts all three classes by 4% a level, while the lounge lifts just the upper
         // two by 6% a level, and only at the origin. Together they multiply: 1.04 x 1.06 =
         // 1.1024.
         g.research.levels[static_cast<std::size_t>(ResearchArea::Comfort)] = 1;
         g.holding_mut_or_insert(row("JNB")).lounge = 1;
       },
       1.0, 1.0, {1.04, 1.04 * 1.06, 1.04 * 1.06}},
      {"marketing 1",
       [](GameState& g) { g.research.levels[static_cast<std::size_t>(ResearchArea::Marketing)] = 1; }, 1.0, 1.0,
       {1.03, 1.03, 1.03}},
      {"national campaign with marketing 1",
       [](GameState& g) {
         // The result of 1.13 is 0.10 above the plain Marketing 1 case of 1.03, so the campaign
         // adds to the airline's bonus.
         g.research.levels[static_cast<std::size_t>(ResearchArea::Marketing)] = 1;
         g.campaigns.push_back({CampaignKind::National, 0, 100'000});
       },
       1.0, 1.0, {1.13, 1.13, 1.13}},
      {"half fares", [](GameState&) {}, 1.0, 0.5, {1.45, 1.45, 1.45}},
      {"double fares", [](GameState&) {}, 1.0, 2.0, {std::exp(-2.4), std::exp(-1.9), std::exp(-1.5)}},
      {"double fares, revenue management 2",
       [](GameState& g) { g.research.levels[static_cast<std::size_t>(ResearchArea::RevenueMgmt)] = 2; }, 1.0, 2.0,
       {std::exp(-2.4 * 0.84), std::exp(-1.9 * 0.84), std::exp(-1.5 * 0.84)}},
  };
  const GameState plain = game();
  const auto base = plain.captured_demand_between(a, b, 0, 0, at_guide, 1.0);
  for (const Case& c : cases) {
    // A new game for each case keeps research, holdings and campaigns of one case out of the next.
    GameState g = game();
    c.setup(g);
    Prices p = at_guide;
    for (double& x : p.pax) x *= c.price_scale;
    const auto r = ratio(g.captured_demand_between(a, b, 0, 0, p, c.popularity), base);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(r[i], c.want[i], 1e-9) << c.name << " class " << i;
  }
}

TEST(CapturedCargo, WorkedFormulaAndFactors) {
  const uint64_t a = row("JNB"), b = row("CPT");
  const double d = engine::geo::airport_distance_km(a, b);
  const uint32_t k = demand::competitors(a, b, 0);
  const double guide = demand::price_guide(a, b, d, k).cargo;
  GameState g = game();
  // Cargo on day 0 carries the January season factor of 1.05 but not the Friday factor. The last
  // bracket is again the reputation term at 50, which comes to 1, and the guide price keeps the
  // price factor at 1.
  const double want = demand::cargo_base(a, b, d) / (1.0 + 0.3 * k) * 1.05 * (0.55 + 0.9 * 0.5);
  EXPECT_NEAR(g.captured_cargo_between(a, b, 0, 0, guide), want, want * 1e-12);

  // Factors are relative to the day 0 result above. Going to February therefore expects 0.92 /
  // 1.05, since the January factor is already in the baseline, and day 3 expects exactly 1
  // although passengers would see Monday's weekday factor there.
  struct Case { const char* name; void (*setup)(GameState&); uint32_t day; double price_scale; double factor; };
  const Case cases[] = {
      {"terminal 2 at origin", [](GameState& g) { g.holding_mut_or_insert(row("JNB")).cargo_terminal = 2; }, 0, 1.0, 1.3},
      {"terminal at destination", [](GameState& g) { g.holding_mut_or_insert(row("CPT")).cargo_terminal = 2; }, 0, 1.0, 1.0},
      {"cargo handling 1",
       [](GameState& g) { g.research.levels[static_cast<std::size_t>(ResearchArea::Cargo)] = 1; }, 0, 1.0, 1.1},
      {"no weekday factor", [](GameState&) {}, 3, 1.0, 1.0},
      {"season of February", [](GameState&) {}, 31, 1.0, 0.92 / 1.05},
      {"no difficulty factor", [](GameState& g) { g.airline.difficulty = Difficulty::Hard; }, 0, 1.0, 1.0},
      {"no campaign factor", [](GameState& g) { g.campaigns.push_back({CampaignKind::Global, 0, 100'000}); }, 0, 1.0, 1.0},
      {"half price", [](GameState&) {}, 0, 0.5, 1.45},
      {"double price", [](GameState&) {}, 0, 2.0, std::exp(-2.0)},
      {"double price, revenue management 1",
       [](GameState& g) { g.research.levels[static_cast<std::size_t>(ResearchArea::RevenueMgmt)] = 1; }, 0, 2.0,
       std::exp(-2.0 * 0.92)},
  };
  for (const Case& c : cases) {
    GameState h = game();
    c.setup(h);
    EXPECT_NEAR(h.captured_cargo_between(a, b, c.day, 0, guide * c.price_scale) / want, c.factor, 1e-9) << c.name;
  }
}

TEST(RouteLookups, UnknownRouteGivesZeros) {
  GameState g = game();
  const uint32_t id = add_route(g, "JNB", "LHR");
  // Set before the lookups, so they must read the delta stored on the route; the price guide in
  // turn must use the rival count that follows from it.
  g.routes[0].competitor_delta = -2;
  const Route& r = g.routes[0];
  EXPECT_EQ(g.route_competitors(id), demand::competitors(r.origin, r.dest, -2));
  EXPECT_EQ(g.route_price_guide(id), demand::price_guide(r.origin, r.dest, r.distance_km, g.route_competitors(id)));
  // An id without a route gives zero rivals and an empty price guide instead of stopping the
  // program, unlike pool_contents(), which dies on a missing route.
  EXPECT_EQ(g.route_competitors(id + 100), 0u);
  EXPECT_EQ(g.route_price_guide(id + 100), demand::PriceGuide{});
}

// ---------------------------------------------------------------------------
// Booking context
// ---------------------------------------------------------------------------

class BookingTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture and runs this before each test, so bookings taken in one test
  // do not reach another.
  void SetUp() override {
    g = game();
    route = add_route(g, "JNB", "CPT");
    plane = add_aircraft(g, "A320");
    // A cabin far larger than the day's demand, so the demand decides.
    g.aircraft_by_id(plane)->cabin = {5000, 5000, 5000};
  }
  // The whole day's captured demand in one direction, from the route's current prices, delta and
  // popularity. It does not read the pools, so it still gives the full figure after flights have
  // booked.
  std::array<double, 3> day_capture(uint32_t day, uint8_t dir = 0) const {
    const Route& r = *g.route_by_id(route);
    return dir == 0 ? g.captured_demand_between(r.origin, r.dest, day, r.competitor_delta, r.prices, r.popularity)
                    : g.captured_demand_between(r.dest, r.origin, day, r.competitor_delta, r.prices, r.popularity);
  }
  // Worked out anew on each call from the flights then in the game, so adding a flight changes the
  // share of earlier ones. A missing context makes value() throw, which fails the test.
  double cum_share(uint32_t flight) const { return g.booking_ctx(*g.flight_by_id(flight)).value().cum_share; }

  GameState g;
  // Ids rather than pointers, so they name the same route and aircraft in a copy of the game as
  // well.
  uint32_t route = 0;
  uint32_t plane = 0;
};

TEST_F(BookingTest, ShareOfTheDayByDepartureTime) {
  const uint32_t morning = add_flight(g, route, plane, 0, 480);   // 08:00
  const uint32_t evening = add_flight(g, route, plane, 0, 1080);  // 18:00
  // The share is cumulative: the flight's own time-of-day weight plus those of earlier departures,
  // over the weight of the whole day. Both flights weigh 1.0, so the first reaches 1/2 and the
  // last 2/2.
  EXPECT_DOUBLE_EQ(cum_share(morning), 0.5);
  EXPECT_DOUBLE_EQ(cum_share(evening), 1.0);

  // A night departure weighs 0.45 against the day's 1.0 + 1.0.
  const uint32_t night = add_flight(g, route, plane, 0, 120);  // 02:00
  EXPECT_NEAR(cum_share(night), 0.45 / 2.45, 1e-12);
  EXPECT_NEAR(cum_share(morning), 1.45 / 2.45, 1e-12);
  EXPECT_DOUBLE_EQ(cum_share(evening), 1.0);
}

TEST_F(BookingTest, SameMinuteLowerIdFirst) {
  const uint32_t first = add_flight(g, route, plane, 0, 600);
  // With equal departure times the lower id goes first. Without a tie-break both flights would
  // claim the same part of the day.
  const uint32_t second = add_flight(g, route, plane, 0, 600);
  EXPECT_DOUBLE_EQ(cum_share(first), 0.5);
  EXPECT_DOUBLE_EQ(cum_share(second), 1.0);
}

TEST_F(BookingTest, WhichFlightsShareTheDay) {
  // Ours leaves at 10:00 on day 1 (weight 0.85) with a companion at 18:00
  // (weight 1.0); a third flight either counts before ours, after it, or not.
  constexpr uint64_t DAY1 = 1440;
  const uint32_t own = add_flight(g, route, plane, 0, DAY1 + 600);
  add_flight(g, route, plane, 0, DAY1 + 1080);
  // Before adds the third flight's weight to both the sum up to ours and the day's total, After
  // adds it to the total alone, and No to neither.
  enum class Counts { No, Before, After };
  struct Case {
    const char* name;
    bool other_route;
    uint8_t dir;
    // What counts is the scheduled minute plus the delay, for order, day and weight alike. A 05:00
    // flight delayed by 400 minutes leaves at 11:40, behind ours and with weight 0.85 instead of
    // 0.70; one from yesterday at 20:00 delayed by 300 minutes leaves today at 01:00 with weight
    // 0.45.
    uint64_t sched;
    uint32_t delay;
    FlightStatus status;
    bool ferry;
    bool archived;
    Counts counts;
    double w;
  };
  const auto S = FlightStatus::Scheduled;
  const Case cases[] = {
      {"earlier", false, 0, DAY1 + 480, 0, S, false, false, Counts::Before, 1.0},
      {"later", false, 0, DAY1 + 900, 0, S, false, false, Counts::After, 0.85},
      {"same minute, higher id", false, 0, DAY1 + 600, 0, S, false, false, Counts::After, 0.85},
      {"delayed past ours", false, 0, DAY1 + 300, 400, S, false, false, Counts::After, 0.85},
      {"delayed status counts", false, 0, DAY1 + 900, 30, FlightStatus::Delayed, false, false, Counts::After, 0.85},
      {"delayed into tomorrow", false, 0, DAY1 + 1200, 300, S, false, false, Counts::No, 0.0},
      {"yesterday", false, 0, 1200, 0, S, false, false, Counts::No, 0.0},
      {"yesterday, delayed into today", false, 0, 1200, 300, S, false, false, Counts::Before, 0.45},
      {"other direction", false, 1, DAY1 + 900, 0, S, false, false, Counts::No, 0.0},
      {"cancelled", false, 0, DAY1 + 900, 0, FlightStatus::Cancelled, false, false, Counts::No, 0.0},
      {"ferry", false, 0, DAY1 + 900, 0, S, true, false, Counts::No, 0.0},
      {"other route", true, 0, DAY1 + 900, 0, S, false, false, Counts::No, 0.0},
      {"archived", false, 0, DAY1 + 900, 0, FlightStatus::Landed, false, true, Counts::After, 0.85},
  };
  for (const Case& c : cases) {
    GameState h = g;
    const uint32_t r = c.other_route ? add_route(h, "JNB", "DUR") : route;
    add_flight(h, r, plane, c.dir, c.sched, c.delay);
    h.flights.back().status = c.status;
    h.flights.back().ferry = c.ferry;
    if (c.archived) {
      // A flight moved to the log still counts toward its day. It has to be copied before the pop,
      // which destroys the original.
      h.flight_log.push_front(h.flights.back());
      h.flights.pop_back();
    }
    // With no third flight the share is 0.85 / 1.85, about 0.46. An earlier one of weight 1.0
    // raises it to 1.85 / 2.85, about 0.65, and a later one of weight 0.85 lowers it to 0.85 /
    // 2.70, about 0.31.
    const double want = c.counts == Counts::No       ? 0.85 / 1.85
                        : c.counts == Counts::Before ? (0.85 + c.w) / (1.85 + c.w)
                                                     : 0.85 / (1.85 + c.w);
    EXPECT_NEAR(h.booking_ctx(*h.flight_by_id(own)).value().cum_share, want, 1e-12) << c.name;
  }
}

TEST_F(BookingTest, ContextOfTheAircraftAndDay) {
  // 1440 x 3 + 1400 + 100 = 5820, which is day 4 at minute 60: the context's day follows the
  // delayed departure, not the schedule.
  const uint32_t f = add_flight(g, route, plane, 1, 1440 * 3 + 1400, 100);  // leaves on day 4 at 01:00
  auto ctx = g.booking_ctx(*g.flight_by_id(f)).value();
  EXPECT_EQ(ctx.dir, 1);
  EXPECT_EQ(ctx.route_id, route);
  EXPECT_EQ(ctx.day, 4u);
  EXPECT_EQ(ctx.seats, (std::array<uint32_t, 3>{5000, 5000, 5000}));
  // The context reports the hold of a passenger aircraft even while cargo on such aircraft is
  // still locked; in that state the booking itself comes out as zero cargo.
  EXPECT_EQ(ctx.cargo_capacity, 3400u);
  EXPECT_FALSE(ctx.freighter);
  EXPECT_EQ(ctx.appeal, (std::array<double, 3>{1.0, 1.0, 1.0}));

  struct Case { bool wifi, premium; std::array<double, 3> appeal; };
  // Wifi adds 0.04 to each class and premium seats add 0.08 to the upper two. The gains add rather
  // than multiply: both together give 1.12, not 1.04 x 1.08 = 1.1232.
  for (Case c : {Case{true, false, {1.04, 1.04, 1.04}}, Case{false, true, {1.0, 1.08, 1.08}},
                 Case{true, true, {1.04, 1.12, 1.12}}}) {
    g.aircraft_by_id(plane)->upgrades.wifi = c.wifi;
    g.aircraft_by_id(plane)->upgrades.premium_seats = c.premium;
    ctx = g.booking_ctx(*g.flight_by_id(f)).value();
    for (std::size_t i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(ctx.appeal[i], c.appeal[i]);
  }

  const uint32_t freighter = add_aircraft(g, "B38F");
  const uint32_t ff = add_flight(g, route, freighter, 0, 600);
  ctx = g.booking_ctx(*g.flight_by_id(ff)).value();
  EXPECT_TRUE(ctx.freighter);
  EXPECT_EQ(ctx.seats, (std::array<uint32_t, 3>{}));
  EXPECT_EQ(ctx.cargo_capacity, 23'900u);
}

TEST_F(BookingTest, NoContext) {
  // Each case breaks one thing booking_ctx() depends on, and each must yield no context at all
  // rather than a partly filled one.
  struct Case { const char* name; void (*spoil)(Flight&); };
  const Case cases[] = {
      {"ferry", [](Flight& f) { f.ferry = true; }},
      {"no route id", [](Flight& f) { f.route_id.reset(); }},
      {"route closed", [](Flight& f) { f.route_id = 999; }},
      {"aircraft gone", [](Flight& f) { f.aircraft_id = 999; }},
      {"direction out of range", [](Flight& f) { f.dir = 2; }},
  };
  const uint32_t id = add_flight(g, route, plane, 0, 600);
  for (const Case& c : cases) {
    GameState h = g;
    c.spoil(*h.flight_by_id(id));
    EXPECT_FALSE(h.booking_ctx(*h.flight_by_id(id)).has_value()) << c.name;
    // A copy taken before the calls, to show that a flight without a context books nothing and
    // leaves the route's pools as they were.
    const auto pools = h.route_by_id(route)->pools;
    EXPECT_EQ(h.take_bookings(id), demand::Bookings{}) << c.name;
    EXPECT_EQ(h.estimate_bookings(id), demand::Bookings{}) << c.name;
    EXPECT_EQ(h.route_by_id(route)->pools, pools) << c.name;
  }
  EXPECT_EQ(g.take_bookings(12345), demand::Bookings{});
}

// ---------------------------------------------------------------------------
// Pools and bookings
// ---------------------------------------------------------------------------

TEST_F(BookingTest, TwoFlightsShareOutTheDay) {
  const uint32_t morning = add_flight(g, route, plane, 0, 480);
  const uint32_t evening = add_flight(g, route, plane, 0, 1080);
  // Taken from the day's demand itself rather than from the pool, so it serves as the full amount
  // for both flights below.
  const auto cap = day_capture(0);

  // An estimate must return what a real booking would, yet leave the pool unset, so it can be
  // asked for repeatedly.
  const demand::Bookings est = g.estimate_bookings(morning);
  const auto untouched = g.route_by_id(route)->pools;
  EXPECT_EQ(untouched[0].day, POOL_UNSET_DAY);

  const demand::Bookings first = g.take_bookings(morning);
  EXPECT_EQ(first, est);
  // The morning flight has a cumulative share of 0.5 and is offered half the day, rounded down to
  // whole passengers.
  for (std::size_t c = 0; c < 3; ++c) EXPECT_EQ(first.pax[c], static_cast<uint32_t>(std::floor(0.5 * cap[c])));
  const DemandPool& pool = g.route_by_id(route)->pools[0];
  EXPECT_EQ(pool.day, 0u);
  for (std::size_t c = 0; c < 3; ++c) EXPECT_NEAR(pool.remaining[c], cap[c] - first.pax[c], 1e-9);
  EXPECT_FALSE(pool.prev.has_value());
  EXPECT_EQ(g.route_by_id(route)->pools[1], DemandPool{});  // the return direction is untouched

  const demand::Bookings second = g.take_bookings(evening);
  for (std::size_t c = 0; c < 3; ++c) {
    // The last flight has share 1 and takes the whole passengers left; the fraction stays behind.
    // With 10.6 passengers in the day the first books 5 and leaves 5.6, the second books 5 and
    // leaves 0.6, and a third boarding rounds that down to 0.
    EXPECT_EQ(second.pax[c], static_cast<uint32_t>(std::floor(cap[c] - first.pax[c])));
    EXPECT_LT(g.route_by_id(route)->pools[0].remaining[c], 1.0);
    EXPECT_GE(g.route_by_id(route)->pools[0].remaining[c], 0.0);
  }
  // A third boarding of the same day finds nothing left.
  EXPECT_EQ(g.take_bookings(evening).pax, (std::array<uint32_t, 3>{}));
}

TEST_F(BookingTest, SeatsCapTheBookings) {
  g.aircraft_by_id(plane)->cabin = {3, 1, 0};
  const uint32_t f = add_flight(g, route, plane, 0, 600);
  const demand::Bookings b = g.take_bookings(f);
  EXPECT_EQ(b.pax, (std::array<uint32_t, 3>{3, 1, 0}));
  const auto cap = day_capture(0);
  // What the seats could not take stays in the pool for later flights.
  for (std::size_t c = 0; c < 3; ++c)
    EXPECT_NEAR(g.route_by_id(route)->pools[0].remaining[c], cap[c] - b.pax[c], 1e-9);
}

TEST_F(BookingTest, AppealBooksMoreOfTheReleasedDemand) {
  g.aircraft_by_id(plane)->upgrades = {false, true, true};
  const uint32_t morning = add_flight(g, route, plane, 0, 480);
  // The second flight is there to hold the morning's share at one half. That leaves unreleased
  // demand in the pool for the appeal bonus to draw on: with 100 passengers in a day and appeal
  // 1.04 the morning books 52 instead of 50.
  add_flight(g, route, plane, 0, 1080);
  const auto cap = day_capture(0);
  const demand::Bookings b = g.take_bookings(morning);
  EXPECT_EQ(b.pax[0], static_cast<uint32_t>(std::floor(1.04 * 0.5 * cap[0])));
  EXPECT_EQ(b.pax[1], static_cast<uint32_t>(std::floor(1.12 * 0.5 * cap[1])));
}

TEST_F(BookingTest, MidnightMovesTheDayToPrev) {
  const uint32_t today = add_flight(g, route, plane, 0, 1080);
  const uint32_t tomorrow = add_flight(g, route, plane, 0, 1440 + 480);
  const uint32_t late = add_flight(g, route, plane, 0, 1380, 50);  // leaves 23:50 on day 0
  // The late flight weighs 0.60 against this one's 1.0, so this one reaches 1 / 1.6 = 0.625 of day
  // 0 and part of the day is left for the late one.
  g.take_bookings(today);
  // Copied by value, because the next booking replaces the pool's current day.
  const DemandPool day0 = g.route_by_id(route)->pools[0];

  g.take_bookings(tomorrow);
  const DemandPool& pool = g.route_by_id(route)->pools[0];
  EXPECT_EQ(pool.day, 1u);
  ASSERT_TRUE(pool.prev.has_value());
  // The kept day is a tuple of day number, passengers left by class and cargo left. It must hold
  // exactly what day 0 had left over when day 1 began.
  EXPECT_EQ(*pool.prev, (PoolDay{0, day0.remaining, day0.cargo_remaining}));

  // The late flight of day 0 books from the kept day, and the kept day shrinks.
  const demand::PoolContents left = g.pool_contents(g.booking_ctx(*g.flight_by_id(late)).value());
  EXPECT_EQ(left.pax, day0.remaining);
  const demand::Bookings b = g.take_bookings(late);
  EXPECT_GT(b.pax[0], 0u);
  EXPECT_EQ(std::get<0>(*g.route_by_id(route)->pools[0].prev), 0u);
  EXPECT_NEAR(std::get<1>(*g.route_by_id(route)->pools[0].prev)[0], day0.remaining[0] - b.pax[0], 1e-9);
  // Booking from the kept day must not switch the pool back to day 0.
  EXPECT_EQ(g.route_by_id(route)->pools[0].day, 1u);
}

TEST_F(BookingTest, PoolUpdateRules) {
  // A marker that fresh market demand is not expected to match, so the test can tell stored
  // contents from computed ones.
  const std::array<double, 3> stale_rem = {7.0, 7.0, 7.0};
  // The pool remembers its current day and at most one earlier day. A later flight day takes over
  // as the current one, but the old day is kept only if it directly precedes it: from 5 to 6 keeps
  // 5, while from 5 to 7 leaves the kept 4. An earlier day is used if it is the kept one and
  // stored if nothing is kept; otherwise its demand is computed and not stored.
  struct Case {
    const char* name;
    uint32_t pool_day;
    std::optional<uint32_t> prev_day;
    uint32_t flight_day;
    uint32_t want_day;
    std::optional<uint32_t> want_prev_day;
    bool pool_takes_left;  // the current day's values become what is left
    bool prev_takes_left;
    bool from_market;      // the contents were computed afresh
  };
  const Case cases[] = {
      {"new pool", POOL_UNSET_DAY, std::nullopt, 5, 5, std::nullopt, true, false, true},
      {"same day", 5, std::nullopt, 5, 5, std::nullopt, true, false, false},
      {"next day", 5, std::nullopt, 6, 6, 5, true, false, true},
      {"two days on", 5, 4, 7, 7, 4, true, false, true},
      {"the kept day", 5, 4, 4, 5, 4, false, true, false},
      {"earlier, nothing kept", 5, std::nullopt, 3, 5, 3, false, true, true},
      {"earlier than the kept day", 5, 4, 2, 5, 4, false, false, true},
  };
  for (const Case& c : cases) {
    GameState h = g;
    DemandPool& pool = h.route_by_id(route)->pools[0];
    pool.day = c.pool_day;
    pool.remaining = stale_rem;
    pool.cargo_remaining = 70.0;
    if (c.prev_day) pool.prev = PoolDay{*c.prev_day, stale_rem, 70.0};
    const uint32_t f = add_flight(h, route, plane, 0, uint64_t{c.flight_day} * 1440 + 600);
    // Read before take_bookings(), which changes the pool; these are the contents that the booking
    // below starts from.
    const demand::PoolContents contents = h.pool_contents(h.booking_ctx(*h.flight_by_id(f)).value());
    EXPECT_EQ(contents.pax != stale_rem, c.from_market) << c.name;
    const demand::Bookings b = h.take_bookings(f);
    const DemandPool& after = h.route_by_id(route)->pools[0];
    EXPECT_EQ(after.day, c.want_day) << c.name;
    EXPECT_EQ(after.prev.has_value(), c.want_prev_day.has_value()) << c.name;
    if (after.prev && c.want_prev_day) {
      EXPECT_EQ(std::get<0>(*after.prev), *c.want_prev_day) << c.name;
    }
    const double left_y = std::max(contents.pax[0] - b.pax[0], 0.0);
    if (c.pool_takes_left) {
      EXPECT_NEAR(after.remaining[0], left_y, 1e-9) << c.name;
    } else {
      // A flight of an earlier day must leave the current day's remainder untouched.
      EXPECT_EQ(after.remaining, stale_rem) << c.name;
    }
    if (c.prev_takes_left) {
      ASSERT_TRUE(after.prev.has_value()) << c.name;
      EXPECT_NEAR(std::get<1>(*after.prev)[0], left_y, 1e-9) << c.name;
    }
  }
}

TEST_F(BookingTest, CargoNeedsAFreighterOrTheFeature) {
  const uint32_t freighter = add_aircraft(g, "B38F");
  const uint32_t pf = add_flight(g, route, plane, 0, 600);
  // Flown in the other direction, so the two flights use separate pools and do not split the same
  // day between them.
  const uint32_t ff = add_flight(g, route, freighter, 1, 600);

  const demand::Bookings locked = g.estimate_bookings(pf);
  EXPECT_EQ(locked.cargo_kg, 0u);
  EXPECT_GT(locked.pax[0], 0u);

  const demand::Bookings freight = g.estimate_bookings(ff);
  EXPECT_EQ(freight.pax, (std::array<uint32_t, 3>{}));
  EXPECT_GT(freight.cargo_kg, 0u);

  // Level 4 with Cargo Handling 1 opens cargo on passenger aircraft.
  g.airline.xp = engine::progression::level_threshold(4);
  g.research.levels[static_cast<std::size_t>(ResearchArea::Cargo)] = 1;
  // Without this the cargo checks below would fail for the wrong reason if the level or research
  // needed for the feature changed.
  ASSERT_TRUE(g.is_unlocked(engine::design::Feature::Cargo));
  const demand::Bookings open = g.take_bookings(pf);
  EXPECT_GT(open.cargo_kg, 0u);
  EXPECT_LE(open.cargo_kg, 3400u);
  const DemandPool& pool = g.route_by_id(route)->pools[0];
  // The 0 and 8.0 stand for the route's own rival delta and cargo price; the remainder below
  // matches only while the route carries those values.
  const double cap = g.captured_cargo_between(row("JNB"), row("CPT"), 0, 0, 8.0);
  EXPECT_NEAR(pool.cargo_remaining, cap - open.cargo_kg, 1e-6);
}

TEST_F(BookingTest, CargoCappedByTheHold) {
  const uint32_t freighter = add_aircraft(g, "AT7F");
  g.routes[0].prices.cargo = 0.5;  // cheap freight: far more than one hold
  const uint32_t ff = add_flight(g, route, freighter, 0, 600);
  // Makes sure demand exceeds the hold; otherwise the booking would be limited by demand and the
  // next line would not test the cap.
  ASSERT_GT(g.captured_cargo_between(row("JNB"), row("CPT"), 0, 0, 0.5), 8'500.0);
  EXPECT_EQ(g.take_bookings(ff).cargo_kg, 8'500u);
}

TEST_F(BookingTest, FlightLogFlightsBookToo) {
  const uint32_t f = add_flight(g, route, plane, 0, 600);
  // The flight now exists only in the log, so take_bookings() has to search there as well as in
  // the active list.
  g.flight_log.push_front(g.flights.back());
  g.flights.pop_back();
  EXPECT_GT(g.take_bookings(f).pax[0], 0u);
  EXPECT_EQ(g.route_by_id(route)->pools[0].day, 0u);
}

TEST_F(BookingTest, MissingRouteStopsTheProgram) {
  demand::BookingCtx ctx;
  // booking_ctx() gives no context for a closed route, so this one is filled in by hand.
  // pool_contents() treats a missing route as a broken precondition and ends the program.
  // EXPECT_DEATH runs the call in a child process and matches the message it prints, so the test
  // run itself goes on.
  ctx.route_id = 4242;
  EXPECT_DEATH(g.pool_contents(ctx), "route checked in booking_ctx");
}

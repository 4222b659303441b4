/*
 * Checks the aircraft table for row order, prices, value ranges and category counts, compares a
 * sample of rows in full, then tests the lookups by code and the label functions. The tests only
 * read the shared table and keep nothing between them, so they can run in any order. Several rely
 * on fixed row numbers: 2 is the fallback row, 37 the last passenger type and 38 the first
 * freighter. Moving, adding or removing a row therefore means changing more than one test. EXPECT
 * lets a loop go on and name each bad row, while ASSERT stops where later lines depend on the
 * check.
 */
#include "data/aircraft.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "engine/num.hpp"

namespace {

using data::aircraft::AIRCRAFT_TYPES;
using data::aircraft::AircraftType;
using data::aircraft::Category;
using data::aircraft::Manufacturer;

// Row order matters to the market and pictures, so pin it.
TEST(AircraftTable, CodesInRowOrder) {
  // The position in this list is the row number: "AT76" stands at 2, "A320" at 14 and "B48F" at
  // 43, the same numbers the lookup test expects.
  const char* const want[] = {
      "B1900D", "AT46", "AT76", "DH8D", "CRJ9", "E170", "E175", "E190", "E195", "E290", "E295",
      "BCS1",   "BCS3", "A319", "A320", "A321", "A21X", "B737", "B738", "B739", "B38M", "B39M",
      "B752",   "B763", "A332", "A333", "A339", "B788", "B789", "B78X", "A359", "A35K", "B772",
      "B77W",   "B779", "B744", "B748", "A388", "AT7F", "B38F", "B75F", "A33F", "B77F", "B48F"};
  // The loop below runs over the table, so a table longer than this list would read past the end
  // of it. ASSERT leaves the test before that can happen.
  ASSERT_EQ(std::size(want), AIRCRAFT_TYPES.size());
  for (std::size_t i = 0; i < AIRCRAFT_TYPES.size(); ++i) EXPECT_EQ(AIRCRAFT_TYPES[i].code, want[i]) << i;
}

TEST(AircraftTable, CodesUniqueAndFourCharsExceptBeech) {
  std::set<std::string_view> seen;
  for (const auto& t : AIRCRAFT_TYPES) {
    // insert() reports false in .second when the code is already in the set, so the failure names
    // the later of two equal codes.
    EXPECT_TRUE(seen.insert(t.code).second) << t.code;
    EXPECT_EQ(t.code.size(), t.code == "B1900D" ? 6u : 4u) << t.code;
    EXPECT_FALSE(t.name.empty()) << t.code;
  }
}

TEST(AircraftTable, PriceIsListPriceTimes18Million) {
  for (const auto& t : AIRCRAFT_TYPES) {
    const double exact = t.list_price_musd * 18'000'000.0;
    // A decimal such as 445.6 has no exact double, so the product is rounded before it is compared
    // with the integer price.
    EXPECT_EQ(t.price, engine::num::round_i64(exact)) << t.code;
    // A list price that gives a fractional product would pass the rounded comparison above and
    // fail here.
    EXPECT_NEAR(static_cast<double>(t.price), exact, 1e-3) << t.code;
    // List prices carry one decimal, so prices are whole multiples of 1.8M.
    EXPECT_EQ(t.price % 1'800'000, 0) << t.code;
  }
  // The loop takes both sides from the same row, so these two results are written out: 4.5 *
  // 18,000,000 = 81,000,000 and 445.6 * 18,000,000 = 8,020,800,000. The second does not fit in 32
  // bits.
  EXPECT_EQ(AIRCRAFT_TYPES[0].price, 81'000'000);
  EXPECT_EQ(AIRCRAFT_TYPES[37].price, 8'020'800'000);
}

TEST(AircraftTable, FreightersCarryNoPassengers) {
  for (std::size_t i = 0; i < AIRCRAFT_TYPES.size(); ++i) {
    const auto& t = AIRCRAFT_TYPES[i];
    const bool freighter = t.category == Category::Freighter;
    // Freighters must form one unbroken block at the end, rows 38 to 43. A passenger type inserted
    // before them moves the 38.
    EXPECT_EQ(freighter, i >= 38) << t.code;
    EXPECT_EQ(freighter, t.is_freighter()) << t.code;
    if (freighter) {
      EXPECT_EQ(t.max_seats, 0u) << t.code;
      EXPECT_EQ(t.default_cabin, (engine::state::Cabin{0, 0, 0})) << t.code;
    } else {
      // Only y has to be filled. Both j and f may be zero, as in the {19, 0, 0} of B1900D.
      EXPECT_GT(t.default_cabin.y, 0u) << t.code;
    }
  }
}

TEST(AircraftTable, DefaultCabinFitsSpace) {
  for (const auto& t : AIRCRAFT_TYPES) {
    const auto& c = t.default_cabin;
    // The three counts weigh 1, 2 and 3 against max_seats. CRJ9 with {64, 12, 0} takes 64 + 24 =
    // 88 of 90, and A388 with {399, 76, 14} takes 399 + 152 + 42 = 593 of 853. Freighters pass as
    // 0 <= 0.
    EXPECT_LE(c.y + 2 * c.j + 3 * c.f, t.max_seats) << t.code;
  }
}

TEST(AircraftTable, ColumnsWithinTheirRanges) {
  for (const auto& t : AIRCRAFT_TYPES) {
    SCOPED_TRACE(std::string(t.code));
    EXPECT_TRUE(t.pilots == 2 || t.pilots == 3);
    EXPECT_TRUE(t.engines == 2 || t.engines == 4);
    EXPECT_GE(t.level, 1u);
    EXPECT_LE(t.level, 8u);
    // There is no lower check because 0 is a valid size class, used by B1900D, whereas levels
    // start at 1.
    EXPECT_LE(t.size_class, 8u);
    EXPECT_GT(t.fuel_burn, 0.0);
    EXPECT_GT(t.mtow_t, 0.0);
    EXPECT_GT(t.maint_per_hour, 0.0);
    EXPECT_GT(t.op_per_hour, 0.0);
    EXPECT_GT(t.cargo_kg, 0u);
    EXPECT_GT(t.range_km, 0u);
    EXPECT_GT(t.cruise_kmh, 0u);
    EXPECT_GT(t.fuel_capacity_l, 0u);
    EXPECT_GT(t.runway_m, 0u);
    // Only the jumbo-sized bodies have four engines.
    EXPECT_EQ(t.engines == 4, t.size_class >= 7);
  }
}

TEST(AircraftTable, CategoryCounts) {
  // Indexed by the category's number, which relies on the enumerators running from 0 to 5 in the
  // order the label test checks.
  std::size_t count[6] = {};
  for (const auto& t : AIRCRAFT_TYPES) ++count[static_cast<std::size_t>(t.category)];
  // The six counts add up to 44, the length of the table, so moving one row to another category
  // changes two of them.
  EXPECT_EQ(count[0], 4u);   // turboprops
  EXPECT_EQ(count[1], 9u);   // regional jets
  EXPECT_EQ(count[2], 10u);  // narrow-bodies
  EXPECT_EQ(count[3], 12u);  // wide-bodies
  EXPECT_EQ(count[4], 3u);   // jumbos
  EXPECT_EQ(count[5], 6u);   // freighters
}

// A few rows in full, one per category and the extremes of the table.
TEST(AircraftTable, SampleRowsEveryColumn) {
  using C = Category;
  using M = Manufacturer;
  // The values are matched to members by position alone, so two swapped numbers still compile. In
  // the A320 row the run 2, 2, 2, 4 is pilots, level, engines and size class.
  const AircraftType want[] = {
      {"B1900D", "Beechcraft 1900D", 0.65, 81'000'000, 4.5, 7.7, 550, 400, 19, 300, 1'200, 518, 2'580,
       {19, 0, 0}, 1'100, 2, 1, 2, 0, M::Beechcraft, C::Turboprop},
      {"AT76", "ATR 72-600", 1.7, 477'000'000, 26.5, 23.0, 1'100, 750, 78, 1'200, 1'500, 510, 6'400,
       {70, 0, 0}, 1'300, 2, 1, 2, 1, M::Atr, C::Turboprop},
      {"DH8D", "Dash 8-400", 2.1, 579'600'000, 32.2, 29.6, 1'300, 850, 90, 1'400, 2'000, 667, 6'500,
       {76, 0, 0}, 1'400, 2, 1, 2, 1, M::DeHavillandCanada, C::Turboprop},
      {"CRJ9", "CRJ900", 2.6, 864'000'000, 48.0, 38.3, 1'700, 1'100, 90, 1'600, 2'900, 830, 11'000,
       {64, 12, 0}, 1'800, 2, 1, 2, 2, M::Bombardier, C::RegionalJet},
      {"A320", "A320", 3.2, 1'818'000'000, 101.0, 78.0, 2'500, 1'600, 180, 3'400, 6'100, 828, 24'200,
       {150, 12, 0}, 2'000, 2, 2, 2, 4, M::Airbus, C::NarrowBody},
      {"B77W", "777-300ER", 8.5, 6'759'000'000, 375.5, 351.5, 7'200, 4'500, 550, 23'000, 13'600, 905,
       181'300, {300, 50, 8}, 3'100, 3, 6, 2, 6, M::Boeing, C::WideBody},
      {"A388", "A380-800", 13.5, 8'020'800'000, 445.6, 575.0, 11'500, 7'000, 853, 18'000, 15'000, 903,
       320'000, {399, 76, 14}, 3'000, 3, 8, 4, 8, M::Airbus, C::Jumbo},
      {"B48F", "747-8F", 12.2, 7'545'600'000, 419.2, 447.7, 9'800, 6'000, 0, 137'700, 8'130, 908,
       229'900, {0, 0, 0}, 3'200, 3, 7, 4, 7, M::Boeing, C::Freighter},
  };
  for (const auto& w : want) {
    SCOPED_TRACE(std::string(w.code));
    // aircraft_type() would answer an unknown code with the AT76 row, and a lost row would then
    // look like many wrong columns. The null from this lookup shows the real cause and ends the
    // test.
    const auto* got = data::aircraft::try_aircraft_type(w.code);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->name, w.name);
    EXPECT_DOUBLE_EQ(got->fuel_burn, w.fuel_burn);
    EXPECT_EQ(got->price, w.price);
    EXPECT_DOUBLE_EQ(got->list_price_musd, w.list_price_musd);
    EXPECT_DOUBLE_EQ(got->mtow_t, w.mtow_t);
    EXPECT_DOUBLE_EQ(got->maint_per_hour, w.maint_per_hour);
    EXPECT_DOUBLE_EQ(got->op_per_hour, w.op_per_hour);
    EXPECT_EQ(got->max_seats, w.max_seats);
    EXPECT_EQ(got->cargo_kg, w.cargo_kg);
    EXPECT_EQ(got->range_km, w.range_km);
    EXPECT_EQ(got->cruise_kmh, w.cruise_kmh);
    EXPECT_EQ(got->fuel_capacity_l, w.fuel_capacity_l);
    EXPECT_EQ(got->default_cabin, w.default_cabin);
    EXPECT_EQ(got->runway_m, w.runway_m);
    EXPECT_EQ(got->pilots, w.pilots);
    EXPECT_EQ(got->level, w.level);
    EXPECT_EQ(got->engines, w.engines);
    EXPECT_EQ(got->size_class, w.size_class);
    EXPECT_EQ(got->manufacturer, w.manufacturer);
    EXPECT_EQ(got->category, w.category);
  }
}

TEST(AircraftTable, CheapUsedAirframesStayCheap) {
  // These four list far below their neighbours on purpose.
  struct Case { const char* code; double musd; };
  // A code missing from the table fails here too, because the AT76 row returned in its place lists
  // at 26.5, which matches none of these four prices.
  for (auto c : {Case{"B737", 15.0}, Case{"B752", 12.0}, Case{"B763", 30.0}, Case{"B744", 18.0}})
    EXPECT_DOUBLE_EQ(data::aircraft::aircraft_type(c.code).list_price_musd, c.musd) << c.code;
}

TEST(AircraftLookup, KnownAndUnknownCodes) {
  // The code is a std::string so that it can hold zero bytes, which a C string would end at. For
  // an unknown code, row is the fallback row 2.
  struct Case { std::string code; std::ptrdiff_t row; bool known; };
  const Case cases[] = {
      {"A320", 14, true},  {"B1900D", 0, true}, {"B48F", 43, true}, {"AT76", 2, true},
      {"a320", 2, false},  {"", 2, false},      {"XXXX", 2, false}, {"A320 ", 2, false},
      {"B1900", 2, false}, {std::string("A32\0", 4), 2, false},
      // The same bytes as a known code plus a zero byte, and codes past eight bytes.
      {std::string("AT76\0", 5), 2, false}, {std::string("B1900D\0\0", 8), 2, false},
      {"B1900D-ER", 2, false}, {"A320A320A320", 2, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    const AircraftType& t = data::aircraft::aircraft_type(c.code);
    // Subtracting the table's start gives the row number, which works only because the result
    // refers to the table itself and not to a copy.
    EXPECT_EQ(&t - AIRCRAFT_TYPES.data(), c.row);
    const AircraftType* p = data::aircraft::try_aircraft_type(c.code);
    if (c.known) {
      // Both lookups must return the same object, not merely equal values.
      EXPECT_EQ(p, &t);
    } else {
      EXPECT_EQ(p, nullptr);
      EXPECT_EQ(t.code, "AT76");
      EXPECT_EQ(t.name, "ATR 72-600");
    }
  }
}

TEST(AircraftLookup, EveryRowIsFoundByItsCode) {
  for (const AircraftType& t : AIRCRAFT_TYPES) {
    SCOPED_TRACE(std::string(t.code));
    EXPECT_EQ(data::aircraft::try_aircraft_type(t.code), &t);
    EXPECT_EQ(data::aircraft::try_aircraft_type(std::string(t.code)), &t);  // not by the pointer
  }
}

TEST(AircraftLabels, ManufacturerAndCategory) {
  const std::pair<Manufacturer, std::string_view> makers[] = {
      {Manufacturer::Airbus, "Airbus"},
      {Manufacturer::Boeing, "Boeing"},
      {Manufacturer::Embraer, "Embraer"},
      {Manufacturer::Atr, "ATR"},
      {Manufacturer::DeHavillandCanada, "De Havilland Canada"},
      {Manufacturer::Bombardier, "Bombardier"},
      {Manufacturer::Beechcraft, "Beechcraft"},
  };
  ASSERT_EQ(std::size(makers), data::aircraft::MANUFACTURERS.size());
  for (std::size_t i = 0; i < std::size(makers); ++i) {
    // Pins each enumerator to its place in the list, so reordering the enum fails here even if the
    // labels still match.
    EXPECT_EQ(static_cast<std::size_t>(makers[i].first), i);
    EXPECT_EQ(data::aircraft::MANUFACTURERS[i], makers[i].first);
    EXPECT_EQ(data::aircraft::manufacturer_label(makers[i].first), makers[i].second);
  }
  const std::pair<Category, std::string_view> cats[] = {
      {Category::Turboprop, "Turboprop"}, {Category::RegionalJet, "Regional Jet"},
      {Category::NarrowBody, "Narrow-body"}, {Category::WideBody, "Wide-body"},
      {Category::Jumbo, "Jumbo"}, {Category::Freighter, "Freighter"},
  };
  ASSERT_EQ(std::size(cats), data::aircraft::CATEGORIES.size());
  for (std::size_t i = 0; i < std::size(cats); ++i) {
    // The category counts above use these numbers as array indices.
    EXPECT_EQ(static_cast<std::size_t>(cats[i].first), i);
    EXPECT_EQ(data::aircraft::CATEGORIES[i], cats[i].first);
    EXPECT_EQ(data::aircraft::category_label(cats[i].first), cats[i].second);
  }
}

}  // namespace

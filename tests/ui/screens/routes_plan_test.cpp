// The route planner's list logic and figures as tables: the choosers, the
// destination search, the default destination, the problems, the open cost
// and the eight figures of one flight.
#include "ui/screens/routes_plan.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "../test_helpers.hpp"
#include "data/aircraft.hpp"
#include "data/airports.hpp"
#include "engine/format.hpp"
#include "engine/geo.hpp"
#include "engine/queries.hpp"
#include "engine/state.hpp"
#include "engine/text.hpp"
#include "ui/kit/theme.hpp"

namespace plan = ui::routes::plan;
namespace theme = ui::theme;
using data::airports::AIRPORT_COUNT;
using data::airports::AIRPORTS;
using engine::state::GameState;

namespace {

using ui::test::row;

// Every game here differs only in its home airport. The name and code are fixed, so a test can
// build a second game from another home and compare the two on equal terms.
GameState new_game(const char* home) {
  GameState::NewGameConfig c;
  c.name = "Planner Test Air";
  c.code = "PTA";
  c.home_airport = row(home);
  return GameState::new_game(c);
}

// A new airline at JNB flying to every other airport of its country: at its
// first level nothing abroad opens, so no destination is left.
GameState saturated_game() {
  // The routes are written straight into the game by create_route, one per domestic airport, and
  // the find_route check keeps a pair that already has a route from being added twice. The result
  // of create_route is not looked at here, so a test that relies on the saturation has to assert
  // it first, as the one for the missing default does.
  GameState g = new_game("JNB");
  const uint64_t jnb = row("JNB");
  for (uint64_t r = 0; r < AIRPORT_COUNT; ++r) {
    if (r != jnb && AIRPORTS[r].country == AIRPORTS[jnb].country && !g.find_route(jnb, r)) g.create_route(jnb, r, false);
  }
  return g;
}

// Keeps the order of the rows, nearest first as the list gives them. The views point into the
// airport table and not into the candidates, so they stay valid after the list is gone.
std::vector<std::string_view> codes(const plan::Candidates& c) {
  std::vector<std::string_view> out;
  for (const plan::Candidate& x : c.rows) out.push_back(AIRPORTS[x.row].iata);
  return out;
}

// Compares the whole code, not a part of it, so a search for a city still has to bring up that
// exact airport.
bool lists(const plan::Candidates& c, const char* iata) {
  const std::vector<std::string_view> all = codes(c);
  return std::find(all.begin(), all.end(), std::string_view(iata)) != all.end();
}

}  // namespace

// ---- choosers ----

TEST(RoutesPlanChoosers, TypeOptionsNameEachCodeAndAnUnknownOneAsTheFallback) {
  // ZZZZ stands for a code the aircraft table does not know: its option keeps the code as given,
  // and only the shown name falls back. The expected list also pins the order, which is that of
  // the owned types.
  const std::vector<std::string_view> owned = {"A320", "B738", "DH8D", "ZZZZ"};
  const auto options = plan::type_options(owned);
  const std::vector<std::pair<std::string_view, std::string_view>> expected = {
      {"A320", "A320"}, {"B738", "737-800"}, {"DH8D", "Dash 8-400"}, {"ZZZZ", "ATR 72-600"}};
  EXPECT_EQ(options, expected);
  EXPECT_TRUE(plan::type_options({}).empty());
}

// ---- the search ----

TEST(RoutesPlanSearch, QueryIsTrimmedOfUnicodeBlanksAndLowerCasedInFull) {
  // The no-break space and the ideographic space take several bytes in UTF-8, and so do Ü and Ô.
  // Trimming or lower-casing byte by byte for ASCII alone would leave them as they are and fail
  // these rows.
  struct Case {
    const char* search;
    const char* query;
  };
  const std::vector<Case> cases = {
      {"", ""},
      {"   \t ", ""},
      {"  JNB ", "jnb"},
      {"\u00a0Düsseldorf\u3000", "düsseldorf"},
      {"CÔTE D'IVOIRE", "côte d'ivoire"},
      {"Mid Word", "mid word"},  // inner blanks stay
  };
  for (const Case& c : cases) EXPECT_EQ(engine::text::search_query(c.search), c.query) << c.search;
}

// A row with two values leaves misses null, so only the country search also checks that an airport
// elsewhere stays out.
TEST(RoutesPlanSearch, MatchesCodeCityNameOrCountryButNeverTheIcaoCode) {
  struct Case {
    const char* search;
    const char* finds;  // nullptr: the search finds nothing
    const char* misses = nullptr;
  };
  // Searching from CPT makes its own code a usable case: the one airport that code would match is
  // the origin, so the total is 0 and not 1.
  const uint64_t origin = row("CPT");
  const std::vector<Case> cases = {
      {"jnb", "JNB"},                   // the code, in lower case
      {"  JnB  ", "JNB"},               // blanks and mixed case
      {"DÜSSELDORF", "DUS"},            // an accented city in capitals
      {"düsseldorf", "DUS"},
      {"reykjavík", "KEF"},             // accented city
      {"gökçen", "SAW"},                // accented name
      {"côte", "ABJ"},                  // accented country ...
      {"CÔTE", "NCE"},                  // ... and the same word in another airport's name
      {"south africa", "JNB", "LHR"},   // a country
      {"FAOR", nullptr},                // JNB's ICAO code alone finds nothing
      {"EDDL", nullptr},                // nor Düsseldorf's
      {"CPT", nullptr},                 // the origin is never listed
      {"\xff\xfe", nullptr},            // bytes that are no text fail nothing
  };
  for (const Case& c : cases) {
    const plan::Candidates list = plan::candidates(origin, c.search);
    // Both the total and the rows must be empty, because the total counts matches before the cap
    // and could disagree with the rows.
    if (c.finds == nullptr) {
      EXPECT_EQ(list.total, 0u) << c.search;
      EXPECT_TRUE(list.rows.empty()) << c.search;
      continue;
    }
    // Only membership is asked, since one word may match several airports: "côte" has to bring up
    // both ABJ by its country and NCE by its name.
    EXPECT_TRUE(lists(list, c.finds)) << c.search;
    if (c.misses != nullptr) {
      EXPECT_FALSE(lists(list, c.misses)) << c.search;
    }
  }
}

// The closing line ties this test to the size of the table: 80 shown and 117 more make 197
// destinations, so with the origin the table holds 198 airports. Adding or removing an airport
// changes that text.
TEST(RoutesPlanSearch, BlankSearchListsTheNearestEightyAndCountsTheRest) {
  const uint64_t jnb = row("JNB");
  for (const char* blank : {"", "    ", "\t\u2003"}) {
    const plan::Candidates list = plan::candidates(jnb, blank);
    EXPECT_EQ(list.total, AIRPORT_COUNT - 1) << "every airport but the origin";
    ASSERT_EQ(list.rows.size(), plan::LIST_CAP);
    EXPECT_FALSE(lists(list, "JNB"));
    EXPECT_EQ(plan::more_line(list.total), "117 more. Refine the search.");
    for (std::size_t i = 1; i < list.rows.size(); ++i) {
      EXPECT_LE(list.rows[i - 1].distance_km, list.rows[i].distance_km) << i;
    }
    // The eighty are the nearest: nothing left out is nearer than the last one kept.
    const double last = list.rows.back().distance_km;
    // Walks the whole table rather than the list, so an airport wrongly dropped by the cap is
    // found. Equal distance is allowed, as a tie at the cut may leave one of the two out.
    for (uint64_t r = 0; r < AIRPORT_COUNT; ++r) {
      const bool kept = std::any_of(list.rows.begin(), list.rows.end(), [&](const auto& c) { return c.row == r; });
      if (!kept && r != jnb) {
        EXPECT_GE(engine::geo::airport_distance_km(jnb, r), last) << AIRPORTS[r].iata;
      }
    }
    EXPECT_DOUBLE_EQ(list.rows.front().distance_km, engine::geo::airport_distance_km(jnb, list.rows.front().row));
  }
}

// With 197 destinations, a cap of 197 leaves nothing over, 196 leaves one, and 202 is more than
// there are. In the last case all 197 rows are shown and the line must stay empty; on unsigned
// counts a plain total minus cap would wrap to a huge number there.
TEST(RoutesPlanSearch, CapMetExactlyHasNoClosingLinePassedByOneSaysOneMore) {
  const uint64_t jnb = row("JNB");
  struct Case {
    std::size_t cap;
    std::size_t shown;
    const char* more;
  };
  const std::size_t all = AIRPORT_COUNT - 1;
  const std::vector<Case> cases = {
      {all, all, ""},
      {all - 1, all - 1, "1 more. Refine the search."},
      {all + 5, all, ""},
  };
  for (const Case& c : cases) {
    const plan::Candidates list = plan::candidates(jnb, "", c.cap);
    EXPECT_EQ(list.total, all);
    EXPECT_EQ(list.rows.size(), c.shown) << c.cap;
    EXPECT_EQ(plan::more_line(list.total, c.cap), c.more) << c.cap;
  }
  // Without a second argument the cap is eighty, so 80 matches need no closing line and 81 leave
  // one over.
  EXPECT_EQ(plan::more_line(80), "");
  EXPECT_EQ(plan::more_line(81), "1 more. Refine the search.");
}

// The origin is one past the last row, so no row is left out as the origin and the total is the
// full table. With every distance at 0 only the tie rule orders the list, which must then be rows
// 0 to 79.
TEST(RoutesPlanSearch, EqualDistancesKeepAscendingRowOrder) {
  // Seen from a row outside the table every airport is 0 km away.
  const plan::Candidates list = plan::candidates(AIRPORT_COUNT, "");
  ASSERT_EQ(list.total, AIRPORT_COUNT);
  ASSERT_EQ(list.rows.size(), plan::LIST_CAP);
  for (std::size_t i = 0; i < list.rows.size(); ++i) {
    EXPECT_EQ(list.rows[i].row, i);
    EXPECT_EQ(list.rows[i].distance_km, 0.0);
  }
}

// ---- the default destination ----

TEST(RoutesPlanDefault, TheValidDestinationWithMostDemandTodayAndTheLaterOnEqualTotals) {
  for (const char* home : {"JNB", "NBO"}) {
    const GameState g = new_game(home);
    const uint64_t origin = row(home);
    const std::optional<uint64_t> pick = plan::default_destination(g, origin);
    ASSERT_TRUE(pick.has_value()) << home;
    EXPECT_TRUE(g.validate_route(origin, *pick).has_value());
    // The game clock counts minutes and the demand is asked per day, so whole days are taken:
    // minute 1500 falls on day 1. The picker has to use the same day, or the totals compared below
    // would not be the ones it chose by.
    const uint32_t day = static_cast<uint32_t>(g.minute / 1440);
    const auto total = [&](uint64_t r) {
      const auto d = g.market_demand(origin, r, day);
      return d[0] + d[1] + d[2];
    };
    for (uint64_t r = 0; r < AIRPORT_COUNT; ++r) {
      // Airports that cannot be opened are passed over, since one of them may well have more
      // demand than the pick.
      if (!g.validate_route(origin, r)) continue;
      EXPECT_LE(total(r), total(*pick)) << AIRPORTS[r].iata;
      // Rows after the pick must be strictly lower, rows before it may be equal. If rows 5 and 9
      // shared the highest total, the pick would have to be 9.
      if (r > *pick) {
        EXPECT_LT(total(r), total(*pick)) << "a later equal one would win: " << AIRPORTS[r].iata;
      }
    }
  }
}

TEST(RoutesPlanDefault, NoneWhenNoDestinationIsValid) {
  const GameState g = saturated_game();
  const uint64_t jnb = row("JNB");
  // Asserts the premise for each row before the real check, so a missing pick cannot come from
  // anything but the lack of a valid destination.
  for (uint64_t r = 0; r < AIRPORT_COUNT; ++r) ASSERT_FALSE(g.validate_route(jnb, r).has_value()) << AIRPORTS[r].iata;
  EXPECT_EQ(plan::default_destination(g, jnb), std::nullopt);
  // Not an origin of the airline at all: nothing is valid either.
  EXPECT_EQ(plan::default_destination(new_game("JNB"), row("LHR")), std::nullopt);
}

// ---- the brief ----

TEST(RoutesPlanProblems, RouteFirstThenTypeAndAnIdenticalTextOnce) {
  const GameState g = new_game("JNB");
  const uint64_t jnb = row("JNB");
  // A destination abroad within the E190's range: both checks give the same
  // gate message, listed once.
  std::optional<uint64_t> abroad;
  std::optional<uint64_t> far_home;
  for (uint64_t r = 0; r < AIRPORT_COUNT; ++r) {
    const bool valid = g.validate_route(jnb, r).has_value();
    const auto fits = g.check_type_for_pair("E190", jnb, r);
    // The order of the conditions matters: error() may be read only on a failed result, and both
    // !valid and !fits are tested before the two messages are compared. The test on abroad keeps
    // the first match for the rest of the test.
    if (!abroad && !valid && r != jnb && AIRPORTS[r].country != AIRPORTS[jnb].country && !fits &&
        fits.error() == g.validate_route(jnb, r).error())
      abroad = r;
  }
  ASSERT_TRUE(abroad.has_value());

  const std::string gate = g.validate_route(jnb, *abroad).error();
  EXPECT_EQ(plan::problems(g, jnb, *abroad, "E190"), std::vector<std::string>{gate});
  // With no type picked there is only the route's own check, yet the list is the same as above.
  // That shows the single entry there is two equal messages merged.
  EXPECT_EQ(plan::problems(g, jnb, *abroad, std::nullopt), std::vector<std::string>{gate});
  // Out of range only: the type's message alone. Australia is wide enough.
  {
    const GameState wide = new_game("SYD");
    const uint64_t syd = row("SYD");
    std::optional<uint64_t> far_home;
    for (uint64_t r = 0; r < AIRPORT_COUNT && !far_home; ++r) {
      // Needs a pair the airline may open but the B1900D may not fly, so the route check adds
      // nothing and the type's message stands alone.
      if (wide.validate_route(syd, r) && !wide.check_type_for_pair("B1900D", syd, r)) far_home = r;
    }
    ASSERT_TRUE(far_home.has_value());
    EXPECT_EQ(plan::problems(wide, syd, *far_home, "B1900D"),
              std::vector<std::string>{wide.check_type_for_pair("B1900D", syd, *far_home).error()});
    EXPECT_TRUE(plan::problems(wide, syd, *far_home, std::nullopt).empty());
  }
  // Two different texts: the route's first.
  const auto far_abroad = row("LHR");
  const auto both = plan::problems(g, jnb, far_abroad, "B1900D");
  // Asserted and not just expected, because the next lines index both entries.
  ASSERT_EQ(both.size(), 2u);
  EXPECT_EQ(both[0], g.validate_route(jnb, far_abroad).error());
  EXPECT_EQ(both[1], g.check_type_for_pair("B1900D", jnb, far_abroad).error());
}

TEST(RoutesPlanOpenCost, BySizeClassAsTheEngineCharges) {
  for (uint8_t size = 1; size <= 5; ++size) {
    // The first airport of each size stands for its class. The assert guards the row number and
    // the code read from the iterator, and it means the table must hold at least one airport of
    // every size from 1 to 5.
    const auto it = std::find_if(AIRPORTS.begin(), AIRPORTS.end(), [&](const auto& a) { return a.size == size; });
    ASSERT_NE(it, AIRPORTS.end()) << int(size);
    const uint64_t r = uint64_t(it - AIRPORTS.begin());
    EXPECT_EQ(plan::open_cost(r), 75'000 + 150'000 * int64_t{size}) << it->iata;
  }
  const auto small = std::find_if(AIRPORTS.begin(), AIRPORTS.end(), [](const auto& a) { return a.size == 1; });
  const auto big = std::find_if(AIRPORTS.begin(), AIRPORTS.end(), [](const auto& a) { return a.size == 5; });
  // The same rule in plain figures: size 1 costs 75,000 + 150,000 = 225,000 and size 5 costs
  // 75,000 + 750,000 = 825,000. A row outside the table costs 0.
  EXPECT_EQ(plan::open_cost(uint64_t(small - AIRPORTS.begin())), 225'000);
  EXPECT_EQ(plan::open_cost(uint64_t(big - AIRPORTS.begin())), 825'000);
  EXPECT_EQ(plan::open_label(225'000), "Open route  " + engine::fmt_money_full(225'000));
  EXPECT_EQ(plan::open_cost(AIRPORT_COUNT), 0);

  // Opening charges exactly the figure the button shows.
  GameState g = new_game("JNB");
  // The default destination has passed the route check, so opening it should succeed and the fall
  // in cash is the opening charge alone.
  const auto dest = plan::default_destination(g, row("JNB"));
  ASSERT_TRUE(dest.has_value());
  const int64_t before = g.cash;
  ASSERT_TRUE(g.open_route(row("JNB"), *dest).has_value());
  EXPECT_EQ(before - g.cash, plan::open_cost(*dest));
}

TEST(RoutesPlanEstimate, UsesTheLargestCabinOfTheType) {
  GameState g = new_game("JNB");
  ASSERT_FALSE(g.aircraft.empty());
  // Two aircraft of one type, the smaller cabin first in the fleet: an estimate that took the
  // first match would use 60 seats and not the 150 and 12 expected below.
  engine::state::Aircraft small = g.aircraft.front();
  small.type_id = "A320";
  small.cabin = {60, 0, 0};
  engine::state::Aircraft large = small;
  large.cabin = {150, 12, 0};
  g.aircraft = {small, large};
  const uint64_t jnb = row("JNB"), dur = row("DUR");
  const auto est = plan::estimate(g, jnb, dur, "A320");
  const auto expected = g.route_estimate(jnb, dur, "A320", {150, 12, 0}, engine::queries::guide_fares(jnb, dur));
  EXPECT_EQ(est.econ, expected.econ);
  EXPECT_EQ(est.pax, expected.pax);
}

TEST(RoutesPlanFigures, EightRowsRoundedWithProfitSignAndColour) {
  struct Case {
    const char* name;
    double revenue;
    double costs;
    const char* profit_prefix;  // "" no sign, "+" or "-"
    ui::tk::Color32 colour;
  };
  const std::vector<Case> cases = {
      {"break even", 1000.0, 1000.0, "", theme::POSITIVE_GREEN},
      {"gain", 1500.4, 1000.0, "+", theme::POSITIVE_GREEN},
      {"loss", 1000.0, 1500.0, "-", theme::NEGATIVE_RED},
      // Rounds to 0 but is below it: the colour follows the unrounded figure.
      {"tiny loss", 1000.0, 1000.2, "", theme::NEGATIVE_RED},
  };
  for (const Case& c : cases) {
    GameState::RouteEstimate est;
    // All revenue sits in one ticket entry and all cost in fuel, so profit is simply the first
    // number less the second. This relies on the other cost fields defaulting to zero; otherwise
    // break even would not come out at 0.
    est.econ.ticket = {c.revenue, 0.0, 0.0};
    est.econ.fuel = c.costs;
    est.econ.landing = 0.0;
    est.competitors = 3;
    est.cargo_kg = 12'345;
    const std::vector<plan::Figure> f = plan::figures(est, 225'000);
    // The rows are read by position from here on, so their number is asserted first and their keys
    // are checked before their values.
    ASSERT_EQ(f.size(), 8u);
    const std::vector<std::string_view> keys = {"Competitors", "Landing fee", "Airport fees", "Operating cost / flight",
                                                "Est. revenue / flight", "Est. profit / flight", "Est. cargo",
                                                "Route fee"};
    for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(f[i].key, keys[i]);
    EXPECT_EQ(f[0].value, "3");
    EXPECT_EQ(f[6].value, engine::fmt_int(12'345) + " kg");
    EXPECT_EQ(f[7].value, engine::fmt_money_full(225'000));
    EXPECT_EQ(f[7].colour, theme::ACCENT_ORANGE);
    EXPECT_EQ(f[4].colour, theme::POSITIVE_GREEN);
    const std::string& profit = f[5].value;
    EXPECT_EQ(f[5].colour, c.colour) << c.name;
    // An empty prefix means the rounded profit is 0 and must read exactly like a plain zero, with
    // no sign. The tiny loss of 0.2 lands here too, while its colour is still red. For the others
    // only the first character is compared.
    if (std::string_view(c.profit_prefix).empty()) {
      EXPECT_EQ(profit, engine::fmt_money(0)) << c.name;
    } else {
      EXPECT_EQ(profit.substr(0, 1), c.profit_prefix) << c.name << ": " << profit;
    }
  }
}

// Both 1e300 figures lie far beyond a 64-bit integer, which ends near 9.2e18, and converting such
// a double or a NaN directly is undefined in C++. The figures must therefore be clamped to the
// integer limits, and NaN turned into 0, before they are formatted.
TEST(RoutesPlanFigures, MoneySaturatesAndANonNumberReadsAsZero) {
  GameState::RouteEstimate est;
  est.econ.ticket = {1e300, 0.0, 0.0};
  est.econ.landing = std::numeric_limits<double>::quiet_NaN();
  est.econ.airport = -1e300;
  const std::vector<plan::Figure> f = plan::figures(est, 0);
  EXPECT_EQ(f[1].value, engine::fmt_money(0));
  EXPECT_EQ(f[2].value, engine::fmt_money(std::numeric_limits<int64_t>::min()));
  EXPECT_EQ(f[4].value, engine::fmt_money(std::numeric_limits<int64_t>::max()));
}

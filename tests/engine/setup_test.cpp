/*
 * Exercises the start of a new airline game, from checking the player's form to the finished
 * opening state, by comparing results with fixed values and with rules recomputed here. The tests
 * follow the setup path: the form check on name, code and home airport, then the choice of starter
 * aircraft and its domestic destinations, then the game built from both, and last the drawing of
 * registrations. Airports are passed as row numbers in the catalogue, which row() finds from an
 * airport code. The tests share no mutable state, so they can run in any order, and random draws
 * use fixed seeds so that a failure repeats.
 */
#include "engine/setup.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "data/aircraft.hpp"
#include "data/airports.hpp"
#include "engine/demand.hpp"
#include "engine/design.hpp"
#include "engine/geo.hpp"
#include "engine/rng.hpp"
#include "network_fixture.hpp"

using namespace engine::state;
using engine::setup::NewGameConfig;
using network_fixture::row;

namespace {

// Strings are taken by value and moved into the config. The colour is fixed at 10, 20, 30, and the
// field-by-field test expects exactly those values in the finished game, so change both together.
NewGameConfig config(std::string name, std::string code, uint64_t home, Difficulty d = Difficulty::Normal) {
  NewGameConfig c;
  c.name = std::move(name);
  c.code = std::move(code);
  c.home_airport = home;
  c.difficulty = d;
  c.color = {10, 20, 30};
  return c;
}

// Appends whole byte sequences, so a two-byte "é" repeated 30 times gives 60 bytes but 30
// characters. The name limit cases depend on that difference. A count of zero or less gives an
// empty string.
std::string repeat(std::string_view s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// The fares a new route between a and b starts with.
Prices opening_prices(uint64_t a, uint64_t b) {
  const double d = engine::geo::airport_distance_km(a, b);
  const auto g = engine::demand::price_guide(a, b, d, engine::demand::competitors(a, b, 0));
  // Cabin fares are rounded to whole units, while cargo keeps two decimals: 1.237 becomes 123.7,
  // rounds to 124 and ends as 1.24. The route test compares prices exactly, so this rounding has
  // to match what the game does.
  return Prices{{std::round(g.base[0]), std::round(g.base[1]), std::round(g.base[2])},
                std::round(g.cargo * 100.0) / 100.0};
}

// Plain range tests accept only ASCII and ignore the locale, so no byte of an accented letter can
// pass as a letter of a registration.
bool is_upper_letter(char c) { return c >= 'A' && c <= 'Z'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The messages are compared word for word, so a change of wording in the form check has to be
// repeated here.
const std::string NAME_MSG = "Airline name must be between 3 and 30 characters.";
const std::string CODE_MSG = "Airline code must be 2 or 3 uppercase letters or digits.";
const std::string HOME_MSG = "Please choose a home airport.";

}  // namespace

// ---------------------------------------------------------------------------
// validate_config
// ---------------------------------------------------------------------------

TEST(SetupValidate, NameCodeAndHomeRules) {
  struct Case {
    std::string name;
    std::string code;
    uint64_t home;
    std::string expected;  // empty: passes
  };
  // Looked up once and used as the valid home, so that a case about names or codes cannot fail
  // because of its airport.
  const uint64_t JNB = row("JNB");
  std::vector<Case> cases = {
      // Names: trimmed, counted in characters.
      {"Skyway", "SW", JNB, ""},
      {"ABC", "SW", JNB, ""},
      {"  Skyway  ", "SW", JNB, ""},
      {"\tSkyway\n", "SW", JNB, ""},
      {"AB", "SW", JNB, NAME_MSG},
      {"  AB  ", "SW", JNB, NAME_MSG},
      {"", "SW", JNB, NAME_MSG},
      {"     ", "SW", JNB, NAME_MSG},
      {repeat("a", 30), "SW", JNB, ""},
      {repeat("a", 31), "SW", JNB, NAME_MSG},
      {repeat("é", 30), "SW", JNB, ""},  // 60 bytes, 30 characters
      {repeat("é", 31), "SW", JNB, NAME_MSG},
      {"Ñandú", "SW", JNB, ""},
      // Codes: as typed, 2 or 3 of A-Z and 0-9.
      {"Skyway", "AB", JNB, ""},
      {"Skyway", "A1", JNB, ""},
      {"Skyway", "XYZ", JNB, ""},
      {"Skyway", "12", JNB, ""},
      {"Skyway", "Ab", JNB, CODE_MSG},
      {"Skyway", "A-B", JNB, CODE_MSG},
      {"Skyway", " AB", JNB, CODE_MSG},
      {"Skyway", "AB ", JNB, CODE_MSG},
      {"Skyway", "A", JNB, CODE_MSG},
      {"Skyway", "ABCD", JNB, CODE_MSG},
      {"Skyway", "", JNB, CODE_MSG},
      {"Skyway", "ÄB", JNB, CODE_MSG},
      // Home airport.
      {"Skyway", "SW", 197,  // the last row: Port Moresby, alone in its country
       "Port Moresby cannot be a home airport: a new airline there needs at least 3 domestic destinations its first "
       "aircraft can reach."},
      {"Skyway", "SW", 198, HOME_MSG},
      {"Skyway", "SW", UINT64_MAX, HOME_MSG},
      {"Skyway", "SW", row("PER"), ""},  // only through the E170
      {"Skyway", "SW", row("WDH"),
       "Windhoek cannot be a home airport: a new airline there needs at least 3 domestic destinations its first "
       "aircraft can reach."},
      // The first failure is the one reported.
      {"X", "x", 198, NAME_MSG},
      {"Skyway", "x", 198, CODE_MSG},
  };
  for (const Case& c : cases) {
    auto result = engine::setup::validate_config(config(c.name, c.code, c.home));
    // An empty expected text means the config must be accepted. The inner conditional reads
    // error() only when the result holds one, because a successful result has no error to print.
    if (c.expected.empty()) {
      EXPECT_TRUE(result.has_value()) << "'" << c.name << "' '" << c.code << "' " << c.home << ": "
                                      << (result ? "" : result.error());
    } else {
      // Asserts rather than expects, since the next line reads error(), which is only meaningful
      // on a failed result.
      ASSERT_FALSE(result.has_value()) << "'" << c.name << "' '" << c.code << "' " << c.home;
      EXPECT_EQ(result.error(), c.expected) << "'" << c.name << "' '" << c.code << "' " << c.home;
    }
  }
}

// ---------------------------------------------------------------------------
// starter_options
// ---------------------------------------------------------------------------

TEST(SetupStarter, JohannesburgByDifficulty) {
  struct Case {
    Difficulty d;
    std::string code;
  };
  // The same home is asked for at each difficulty, so a different aircraft code can only come from
  // the difficulty.
  for (Case c : {Case{Difficulty::Easy, "DH8D"}, Case{Difficulty::Normal, "AT76"}, Case{Difficulty::Hard, "AT46"}}) {
    auto options = engine::setup::starter_options(row("JNB"), c.d);
    ASSERT_TRUE(options);
    EXPECT_EQ(options->first, c.code);
    // The size is asserted before the list is indexed. A short list would otherwise be read past
    // its end.
    ASSERT_GE(options->second.size(), 3u);
    // Position matters here, not just presence: a new game opens its routes to the first two
    // destinations of this list, in this order.
    EXPECT_EQ(options->second[0], row("CPT"));
    EXPECT_EQ(options->second[1], row("DUR"));
    // Lanseria is in the same city: far too close for a route.
    EXPECT_EQ(std::count(options->second.begin(), options->second.end(), row("HLA")), 0);
  }
}

TEST(SetupStarter, FallsBackToTheE170OrGivesNone) {
  // On Normal the usual starter is the AT76, so getting an E170 for Perth shows the fallback at
  // work. Windhoek fails with both types, and row 198, one past the last, gives an empty result
  // instead of an exception.
  auto perth = engine::setup::starter_options(row("PER"), Difficulty::Normal);
  ASSERT_TRUE(perth);
  EXPECT_EQ(perth->first, "E170");
  EXPECT_GE(perth->second.size(), 3u);
  EXPECT_FALSE(engine::setup::starter_options(row("WDH"), Difficulty::Easy));
  EXPECT_FALSE(engine::setup::starter_options(198, Difficulty::Normal));
}

// The countries a new player found every airport of veiled: the rule is as
// written and the table is the catalogue's; they have fewer than three other
// airports far enough away and in reach. The reason names which.
TEST(SetupStarter, CountriesWithoutThreeDomesticDestinationsAreIsolatedAndSayWhy) {
  using data::airports::AIRPORTS;
  struct Case {
    const char* country;
    std::size_t reach;  // the most domestic destinations either starter type reaches
    const char* why;
  };
  const Case cases[] = {
      {"Sweden", 0, "Sweden has no other airport in the game"},
      {"Sri Lanka", 0, "Sri Lanka has no other airport in the game"},
      {"Taiwan", 0, "Taiwan has no other airport in the game"},
      {"Switzerland", 1, "only one airport of Switzerland is within reach"},
  };
  for (const Case& c : cases) {
    for (uint64_t home = 0; home < AIRPORTS.size(); ++home) {
      if (AIRPORTS[home].country != c.country) continue;
      // Reach is expected to be the same at all three difficulties, so for these countries the
      // choice of starter makes no difference.
      for (Difficulty d : {Difficulty::Easy, Difficulty::Normal, Difficulty::Hard}) {
        EXPECT_FALSE(engine::setup::starter_options(home, d)) << AIRPORTS[home].iata;
        EXPECT_EQ(engine::setup::starter_reach(home, d), c.reach) << AIRPORTS[home].iata;
        const auto why = engine::setup::isolation_reason(home, d);
        // The reason is dereferenced below, so its absence has to stop the test here.
        ASSERT_TRUE(why) << AIRPORTS[home].iata;
        // Only the last clause varies by country. For Switzerland the sentence ends "can reach,
        // and only one airport of Switzerland is within reach."
        EXPECT_EQ(*why, fmt::format("Too isolated: a new airline needs 3 domestic destinations its first aircraft can "
                                    "reach, and {}.",
                                    c.why));
      }
    }
  }
  // South Korea and Tanzania have three airports: two destinations at most.
  for (const char* country : {"South Korea", "Tanzania"})
    for (uint64_t home = 0; home < AIRPORTS.size(); ++home)
      if (AIRPORTS[home].country == country) {
        EXPECT_FALSE(engine::setup::starter_options(home, Difficulty::Normal)) << AIRPORTS[home].iata;
        // An upper bound rather than an exact figure: with three airports, each home has two
        // others, and distance, range or runway length may rule some of those out.
        EXPECT_LE(engine::setup::starter_reach(home, Difficulty::Normal), 2u) << AIRPORTS[home].iata;
        EXPECT_TRUE(engine::setup::isolation_reason(home, Difficulty::Normal)) << AIRPORTS[home].iata;
      }
  // Everywhere: a reason exactly where there is no starter, and a starter
  // exactly where three destinations are in reach.
  for (Difficulty d : {Difficulty::Easy, Difficulty::Normal, Difficulty::Hard})
    for (uint64_t home = 0; home < AIRPORTS.size(); ++home) {
      // Three functions have to agree on every row. With two destinations in reach there is no
      // starter and there is a reason; with three there is a starter and no reason.
      const bool starts = engine::setup::starter_options(home, d).has_value();
      EXPECT_EQ(starts, !engine::setup::isolation_reason(home, d).has_value()) << AIRPORTS[home].iata;
      EXPECT_EQ(starts, engine::setup::starter_reach(home, d) >= engine::setup::MIN_STARTER_DESTINATIONS)
          << AIRPORTS[home].iata;
    }
  EXPECT_FALSE(engine::setup::isolation_reason(row("JNB"), Difficulty::Normal));
  // The pairing above holds only for rows in the catalogue. Row 198 has neither a starter nor a
  // reason, so a missing reason alone does not prove that a home is usable.
  EXPECT_FALSE(engine::setup::isolation_reason(198, Difficulty::Normal)) << "not a row: nothing to say";
}

// Every answer, checked against a plain search of the catalogue.
TEST(SetupStarter, EveryHomeAirportListsExactlyTheReachableDomesticAirportsBestFirst) {
  using data::airports::AIRPORTS;
  // Recomputes the rule independently of the setup code: same country, not the home itself, at
  // least 150 km away, within the aircraft's range, and a long enough runway at both ends. Both
  // distance limits are inclusive, so exactly 150 km counts. Rows come out in ascending order,
  // which the comparison further down relies on.
  auto reachable = [](uint64_t home, const data::aircraft::AircraftType& t) {
    std::vector<uint64_t> out;
    for (uint64_t i = 0; i < AIRPORTS.size(); ++i) {
      const double d = engine::geo::airport_distance_km(home, i);
      if (i != home && AIRPORTS[i].country == AIRPORTS[home].country && d >= 150.0 && d <= t.range_km &&
          t.runway_m <= AIRPORTS[i].runway_m && t.runway_m <= AIRPORTS[home].runway_m)
        out.push_back(i);
    }
    return out;
  };
  // Count how often the two rarer outcomes occur, so that the checks at the end can tell whether
  // those branches ran at all.
  int fallbacks = 0, refused = 0;
  for (Difficulty diff : {Difficulty::Easy, Difficulty::Normal, Difficulty::Hard}) {
    const auto& own = data::aircraft::aircraft_type(engine::setup::difficulty_figures(diff).starter);
    for (uint64_t home = 0; home < AIRPORTS.size(); ++home) {
      auto options = engine::setup::starter_options(home, diff);
      const auto own_rows = reachable(home, own);
      const auto e170_rows = reachable(home, data::aircraft::aircraft_type("E170"));
      // The difficulty's own type wins as soon as it reaches three airports, even if the E170
      // would reach more. The E170 is considered only when the own type falls short.
      if (own_rows.size() >= 3) {
        ASSERT_TRUE(options) << home;
        EXPECT_EQ(options->first, own.code) << home;
      } else if (e170_rows.size() >= 3) {
        ASSERT_TRUE(options) << home;
        EXPECT_EQ(options->first, "E170") << home;
        ++fallbacks;
      } else {
        EXPECT_FALSE(options) << home;
        ++refused;
        // There is no destination list to inspect for a refused home, and reading the empty
        // optional below would be invalid.
        continue;
      }
      std::vector<uint64_t> listed = options->second;
      std::vector<uint64_t> expected = options->first == "E170" ? e170_rows : own_rows;
      // Neighbouring pairs are enough to prove the whole order: demand falls from one entry to the
      // next, and equal demand is settled by the lower row number. Strict comparison also rejects
      // a row listed twice in succession. This has to run before the sort below, which destroys
      // the original order.
      for (std::size_t k = 1; k < listed.size(); ++k) {
        const double a = engine::demand::base_daily(home, listed[k - 1]);
        const double b = engine::demand::base_daily(home, listed[k]);
        EXPECT_TRUE(a > b || (a == b && listed[k - 1] < listed[k])) << home << " at " << k;
      }
      // Sorting by row lines the list up with the search result, so the equality fails on a
      // missing, an extra or a repeated airport.
      std::sort(listed.begin(), listed.end());
      EXPECT_EQ(listed, expected) << home;
    }
  }
  // Without these two checks the test could pass after a catalogue change that left no home using
  // the fallback or being refused.
  EXPECT_GT(fallbacks, 0);
  EXPECT_GT(refused, 0);
}

// ---------------------------------------------------------------------------
// new_game
// ---------------------------------------------------------------------------

TEST(SetupNewGame, JohannesburgOnNormalFieldByField) {
  const uint64_t JNB = row("JNB"), CPT = row("CPT"), DUR = row("DUR");
  // The name goes in with spaces around it and is expected without them, so trimming has to reach
  // the stored name and not only the form check.
  const GameState g = GameState::new_game(config("  Halcyon Air ", "HA", JNB, Difficulty::Normal));

  EXPECT_EQ(g.save_version, 2u);
  // Minute 360 is six hours into day 0. The same value is expected below as the time of the
  // delivery, the route openings, the first transaction and the welcome notice.
  EXPECT_EQ(g.minute, 360u);
  EXPECT_FALSE(g.paused);
  EXPECT_EQ(g.speed, 1);
  EXPECT_EQ(g.fuel_index, 1.0);

  // Airline.
  EXPECT_EQ(g.airline.name, "Halcyon Air");
  EXPECT_EQ(g.airline.code, "HA");
  EXPECT_EQ(g.airline.color, (std::array<uint8_t, 3>{10, 20, 30}));
  EXPECT_EQ(g.airline.home_country, "South Africa");
  EXPECT_EQ(g.airline.home_airport, JNB);
  EXPECT_EQ(g.airline.difficulty, Difficulty::Normal);
  EXPECT_EQ(g.airline.xp, 0u);
  EXPECT_EQ(g.airline.reputation, 15.0);

  // Holdings: the home base, then the slots that came with the two routes.
  ASSERT_EQ(g.holdings.size(), 3u);
  // Only the fields that matter are set. The whole struct is compared, so every other field must
  // still have its default.
  AirportHolding base;
  base.airport = JNB;
  base.is_base = true;
  base.gates_owned = 2;
  base.slots = 20;
  EXPECT_EQ(g.holdings[0], base);
  for (std::size_t i : {1u, 2u}) {
    // Gates and the base flag are left at their defaults on purpose: a destination gets two slots
    // and nothing else.
    AirportHolding slots;
    slots.airport = i == 1 ? CPT : DUR;
    slots.slots = 2;
    EXPECT_EQ(g.holdings[i], slots) << i;
  }
  EXPECT_EQ(g.bases(), std::vector<uint64_t>{JNB});

  // The starter aircraft.
  ASSERT_EQ(g.aircraft.size(), 1u);
  const Aircraft& a = g.aircraft[0];
  const auto& atr = data::aircraft::aircraft_type("AT76");
  EXPECT_EQ(a.id, 1u);
  EXPECT_EQ(a.type_id, "AT76");
  // Three characters of prefix plus three letters. The length is asserted first because the
  // following lines slice from the third character on.
  ASSERT_EQ(a.registration.size(), 6u);
  EXPECT_EQ(a.registration.substr(0, 3), "ZS-");
  EXPECT_TRUE(std::all_of(a.registration.begin() + 3, a.registration.end(), is_upper_letter)) << a.registration;
  EXPECT_EQ(a.ownership, Ownership{Owned{}});
  // The aircraft carries its full catalogue price although nothing was paid for it: cash below is
  // still the whole opening capital.
  EXPECT_EQ(a.purchase_price, atr.price);
  EXPECT_EQ(a.acquired_at, 360u);
  EXPECT_EQ(a.age_at_acquisition, 6.0);
  EXPECT_EQ(a.condition, 92.0);
  EXPECT_EQ(a.base, JNB);
  EXPECT_EQ(a.location, JNB);
  EXPECT_EQ(a.cabin, (Cabin{atr.max_seats, 0, 0}));
  // Pins the catalogue's seat count as a number, since the line above would follow any change to
  // the catalogue.
  EXPECT_EQ(a.cabin.y, 78u);
  EXPECT_FALSE(a.maintenance.has_value());
  EXPECT_FALSE(a.current_flight.has_value());
  EXPECT_FALSE(a.grounded);
  EXPECT_EQ(a.busy_until, 0u);
  EXPECT_EQ(a.auto_maint_threshold, 40.0);
  EXPECT_EQ(a.upgrades, Upgrades{});
  EXPECT_EQ(a.flight_hours, 0.0);
  EXPECT_EQ(a.cycles, 0u);
  EXPECT_EQ(a.total_revenue, 0);
  EXPECT_EQ(a.total_profit, 0);
  EXPECT_EQ(a.pax_carried, 0u);
  EXPECT_EQ(a.seats_flown, 0u);
  EXPECT_EQ(a.last_maint_warning_day, 0u);
  EXPECT_EQ(a.log, (std::vector<LogEntry>{{360, "Delivered to the fleet"}}));

  // Routes to Cape Town and Durban at the guide's fares, no fee.
  ASSERT_EQ(g.routes.size(), 2u);
  const uint64_t dests[] = {CPT, DUR};
  for (std::size_t i = 0; i < 2; ++i) {
    const Route& r = g.routes[i];
    // Route ids continue from the aircraft's id 1, because aircraft, routes and notices draw from
    // one counter.
    EXPECT_EQ(r.id, 2u + i);
    EXPECT_EQ(r.origin, JNB);
    EXPECT_EQ(r.dest, dests[i]);
    EXPECT_DOUBLE_EQ(r.distance_km, engine::geo::airport_distance_km(JNB, dests[i]));
    EXPECT_EQ(r.opened_at, 360u);
    EXPECT_EQ(r.prices, opening_prices(JNB, dests[i])) << i;
    EXPECT_EQ(r.popularity, 1.0);
    EXPECT_EQ(r.competitor_delta, 0);
    EXPECT_EQ(r.pools[0].day, POOL_UNSET_DAY);
    EXPECT_EQ(r.pools[1].day, POOL_UNSET_DAY);
  }

  // Money: one ledger entry.
  EXPECT_EQ(g.cash, 300'000'000);
  // A single entry shows that neither the aircraft nor the two routes were charged.
  ASSERT_EQ(g.ledger.entries.size(), 1u);
  EXPECT_EQ(g.ledger.entries[0],
            (Transaction{1, 360, TxCategory::InitialCapital, 300'000'000, "Initial capital", std::nullopt, std::nullopt}));
  EXPECT_EQ(g.ledger.archived, std::vector<int64_t>(engine::state::TX_CATEGORY_COUNT, 0));
  EXPECT_EQ(g.ledger.archived_count, 0u);
  // Transactions are numbered separately from the game's other objects, which is why this is 2
  // while the game's own next id is 5.
  EXPECT_EQ(g.ledger.next_id, 2u);
  // The rule that has to survive any change to setup: cash equals the balance of the ledger, so
  // money must not be added without a matching entry.
  EXPECT_EQ(g.ledger_balance(), g.cash);
  ASSERT_EQ(g.reports.size(), 1u);  // the capital went into day 0's report
  EXPECT_EQ(g.reports[0].day, 0u);
  EXPECT_EQ(g.reports[0].cats[tx_index(TxCategory::InitialCapital)], 300'000'000);

  // Staff.
  const std::array<uint32_t, 5> counts = {6, 6, 4, 10, 2};
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(g.staff.groups[i].count, counts[i]) << i;
    EXPECT_EQ(g.staff.groups[i].experience, 30.0) << i;
    EXPECT_FALSE(g.staff.groups[i].training_until.has_value()) << i;
  }
  EXPECT_TRUE(g.staff.duties.empty());
  EXPECT_EQ(g.staff.last_shortage_day, 0u);

  // The welcome notice, and the ids: aircraft 1, routes 2 and 3, notice 4.
  ASSERT_EQ(g.notifications.size(), 1u);
  EXPECT_EQ(g.notifications.front(),
            (Notification{4, 360, NoteLevel::Info, NoteCategory::System, "Welcome to Halcyon Air",
                          "Your ATR 72-600 is ready at Johannesburg. Schedule flights on your starter routes to start "
                          "earning.",
                          false}));
  // One aircraft, two routes and one notice used ids 1 to 4, so 5 is the next free one.
  EXPECT_EQ(g.next_id, 5u);
  EXPECT_EQ(g.schedule_seq, 0u);

  // Everything else empty.
  EXPECT_TRUE(g.schedules.empty());
  EXPECT_TRUE(g.flights.empty());
  EXPECT_TRUE(g.flight_log.empty());
  EXPECT_TRUE(g.loans.empty());
  EXPECT_TRUE(g.campaigns.empty());
  EXPECT_TRUE(g.events.empty());
  EXPECT_TRUE(g.achievements.empty());
  EXPECT_EQ(g.research, ResearchState{});
  EXPECT_EQ(g.stats, Stats{});
  EXPECT_EQ(g.settings, (Settings{true, false}));
  EXPECT_EQ(g.daily, engine::daily::DailyState{});
  EXPECT_EQ(g.design, engine::design::DesignConfig::embedded());
  EXPECT_FALSE(g.autosave_due);
}

TEST(SetupNewGame, DifficultySetsReputationAndStarter) {
  struct Case {
    Difficulty d;
    double reputation;
    std::string code;
  };
  for (Case c : {Case{Difficulty::Easy, 25.0, "DH8D"}, Case{Difficulty::Normal, 15.0, "AT76"},
                 Case{Difficulty::Hard, 10.0, "AT46"}}) {
    // Home, name and code stay the same, so differences in the result come from the difficulty
    // alone. Capital and destinations are expected not to change with it.
    const GameState g = GameState::new_game(config("Skyway", "SW", row("JNB"), c.d));
    EXPECT_EQ(g.airline.reputation, c.reputation) << c.code;
    ASSERT_EQ(g.aircraft.size(), 1u);
    EXPECT_EQ(g.aircraft[0].type_id, c.code);
    EXPECT_EQ(g.aircraft[0].cabin, (Cabin{data::aircraft::aircraft_type(c.code).max_seats, 0, 0})) << c.code;
    EXPECT_EQ(g.cash, 300'000'000) << c.code;
    EXPECT_EQ(g.ledger.entries.size(), 1u) << c.code;  // no route fee
    ASSERT_EQ(g.routes.size(), 2u);
    EXPECT_EQ(g.routes[0].dest, row("CPT"));
    EXPECT_EQ(g.routes[1].dest, row("DUR"));
  }
}

TEST(SetupNewGame, ElsewhereInTheWorld) {
  struct Case {
    std::string_view home;
    std::string code;
    std::string prefix;
    std::size_t routes;
    // Shows how many ids were handed out: one aircraft, two routes and one notice leave 5, while
    // without routes the aircraft and notice leave 3.
    uint32_t next_id;
  };
  // Windhoek cannot pass the form's check; the game is still built, with no routes.
  for (Case c : {Case{"PER", "E170", "VH-", 2, 5}, Case{"WDH", "AT76", "V5-", 0, 3}}) {
    // Setup here goes straight to the game without the form check. For Windhoek, where no starter
    // qualifies, the aircraft is Normal's own AT76 and not the E170.
    const GameState g = GameState::new_game(config("Skyway", "SW", row(c.home)));
    ASSERT_EQ(g.aircraft.size(), 1u) << c.home;
    EXPECT_EQ(g.aircraft[0].type_id, c.code) << c.home;
    EXPECT_EQ(g.aircraft[0].registration.substr(0, c.prefix.size()), c.prefix) << c.home;
    EXPECT_EQ(g.routes.size(), c.routes) << c.home;
    EXPECT_EQ(g.next_id, c.next_id) << c.home;
    // The text uses the aircraft's full name and the city, not the type code or the airport code.
    EXPECT_EQ(g.notifications.front().text,
              fmt::format("Your {} is ready at {}. Schedule flights on your starter routes to start earning.",
                          data::aircraft::aircraft_type(c.code).name, data::airports::AIRPORTS[row(c.home)].city));
  }
}

TEST(SetupNewGame, HomeOutsideTheCatalogueIsACallerError) {
  // The form check returns a message for this same row, but building the game throws, so callers
  // have to validate first.
  EXPECT_THROW(GameState::new_game(config("Skyway", "SW", 198)), std::invalid_argument);
}

// ---------------------------------------------------------------------------
// Registrations
// ---------------------------------------------------------------------------

TEST(SetupRegistration, PrefixByHomeCountry) {
  struct Case {
    std::string country;
    std::string prefix;
  };
  // Countries are matched by exact spelling and case. One without an entry, an empty name and the
  // lower-case "south africa" all fall back to "XQ-".
  std::vector<Case> cases = {
      {"South Africa", "ZS-"}, {"Kenya", "5Y-"},  {"Namibia", "V5-"},        {"Botswana", "A2-"},
      {"France", "F-"},        {"Germany", "D-"}, {"United Kingdom", "G-"}, {"Australia", "VH-"},
      {"Brazil", "XQ-"},       {"", "XQ-"},       {"south africa", "XQ-"},
  };
  // One generator runs on through all the countries, so reordering the cases or changing the
  // number of draws alters the registrations each country sees.
  auto rng = engine::rng::Rng::seeded(11);
  for (const Case& c : cases) {
    EXPECT_EQ(engine::setup::registration_prefix(c.country), c.prefix) << c.country;
    // A fresh state has no aircraft, and the drawn registrations are not added to it, so no draw
    // here is repeated because of a clash.
    GameState g;
    g.airline.home_country = c.country;
    for (int i = 0; i < 50; ++i) {
      const std::string reg = g.new_registration(rng);
      // Prefix lengths differ, so the expected size is computed: "F-" gives 5 and "ZS-" gives 6.
      // It is asserted before the string is sliced by prefix length.
      ASSERT_EQ(reg.size(), c.prefix.size() + 3) << reg;
      EXPECT_EQ(reg.substr(0, c.prefix.size()), c.prefix) << reg;
      EXPECT_TRUE(std::all_of(reg.begin() + static_cast<std::ptrdiff_t>(c.prefix.size()), reg.end(), is_upper_letter))
          << reg;
    }
  }
}

TEST(SetupRegistration, UnitedStatesForm) {
  GameState g;
  g.airline.home_country = "United States";
  EXPECT_EQ(engine::setup::registration_prefix("United States"), "N");
  auto rng = engine::rng::Rng::seeded(3);
  // The loop's range checks would also pass for a generator that never reached the limits. These
  // flags show that the first digit can be 9 and that a later digit can be 0.
  bool saw_nine = false, saw_zero_later = false;
  for (int i = 0; i < 300; ++i) {
    const std::string reg = g.new_registration(rng);
    // The form is N, a digit from 1 to 9, two digits from 0 to 9 and two letters, with no hyphen,
    // as in N905AB. The length check protects the indexing below.
    ASSERT_EQ(reg.size(), 6u) << reg;
    EXPECT_EQ(reg[0], 'N') << reg;
    EXPECT_TRUE(reg[1] >= '1' && reg[1] <= '9') << reg;
    EXPECT_TRUE(is_digit(reg[2]) && is_digit(reg[3])) << reg;
    EXPECT_TRUE(is_upper_letter(reg[4]) && is_upper_letter(reg[5])) << reg;
    saw_nine |= reg[1] == '9';
    saw_zero_later |= reg[2] == '0' || reg[3] == '0';
  }
  EXPECT_TRUE(saw_nine);
  EXPECT_TRUE(saw_zero_later);
}

TEST(SetupRegistration, DrawsAgainUntilTheFleetDoesNotCarryIt) {
  GameState empty;
  empty.airline.home_country = "Kenya";
  // Records the first two registrations that seed 99 produces when nothing is taken. They must
  // differ, or the final check could not tell a second draw from the first.
  auto draws = engine::rng::Rng::seeded(99);
  const std::string first = empty.new_registration(draws);
  std::string second = empty.new_registration(draws);
  ASSERT_NE(first, second);

  GameState g = empty;
  Aircraft a;
  a.id = 1;
  // Only the registration matters for the clash. The aircraft now holds exactly what the seed will
  // produce first.
  a.registration = first;
  g.aircraft.push_back(a);
  // The same seed replays the same sequence: the first draw clashes with the fleet and is dropped,
  // and the next one is returned. This also shows that a rejected draw uses up no more random
  // numbers than an accepted one.
  auto rng = engine::rng::Rng::seeded(99);
  EXPECT_EQ(g.new_registration(rng), second);
}

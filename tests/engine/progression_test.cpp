/*
 * Checks how experience turns into airline levels, how levels and achievements open aircraft types
 * and features, and which notices and payments result. The tests build a small airline with the
 * fixture, set its statistics or experience directly, call add_xp or check_achievements, and
 * compare the state afterwards. Setting a field raises no notice by itself, so the notices
 * compared come from the call under test. Expected aircraft names are mostly worked out from the
 * same design settings the engine reads, while amounts and feature labels are written out.
 */
#include "engine/progression.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <set>

#include <fmt/format.h>

#include "data/aircraft.hpp"
#include "engine/num.hpp"
#include "engine/state.hpp"
#include "progression_fixture.hpp"

using engine::progression::ACHIEVEMENTS;
using engine::progression::level_threshold;
using engine::state::GameState;
using engine::state::NoteCategory;
using engine::state::NoteLevel;
using engine::state::TxCategory;
using namespace progression_fixture;

namespace {

// Names of the types whose design level is exactly `level`, catalogue order.
std::string names_at(const GameState& g, uint32_t level) {
  // Walks the catalogue and joins matching names with a comma and a blank, the form the level
  // notices use. Returns an empty string when no type has that level.
  std::string out;
  for (const auto& t : data::aircraft::AIRCRAFT_TYPES) {
    auto it = g.design.aircraft_levels.find(std::string(t.code));
    // A level in the design settings wins over the catalogue's own; the catalogue value applies
    // only to types the settings don't mention.
    uint32_t l = it != g.design.aircraft_levels.end() ? it->second : t.level;
    if (l != level) continue;
    if (!out.empty()) out += ", ";
    out += t.name;
  }
  return out;
}

}  // namespace

// Level n starts at 500 * (n - 1)^2.5, rounded: level 3 is 500 * 5.657 = 2828.4, so 2,828, and
// level 5 is exactly 500 * 32 = 16,000.
TEST(ProgressionLevels, ThresholdsFollowTheCurve) {
  EXPECT_EQ(engine::progression::LEVEL_THRESHOLDS[0], 0u);
  for (uint32_t n = 2; n <= engine::progression::MAX_LEVEL; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(level_threshold(n), engine::num::round_u64(500.0 * std::pow(static_cast<double>(n - 1), 2.5)));
  }
  // Levels outside the table are clamped instead of read out of bounds: 0 acts like level 1, and
  // 25 gives the threshold of level 20.
  EXPECT_EQ(level_threshold(0), 0u);
  EXPECT_EQ(level_threshold(25), 786'781u);
}

TEST(ProgressionLevels, AirlineLevelOfExperience) {
  struct Case {
    uint64_t xp;
    uint32_t level;
  };
  // Pairs on both sides of a threshold show that reaching it exactly is enough: 2,827 is still
  // level 2 and 2,828 is level 3. Beyond the last threshold the level stays at 20.
  const std::vector<Case> cases = {{0, 1},         {499, 1},       {500, 2},       {2'827, 2},
                                   {2'828, 3},     {16'000, 5},    {786'780, 19},  {786'781, 20},
                                   {5'000'000, 20}, {std::numeric_limits<uint64_t>::max(), 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xp);
    GameState g;
    g.airline.xp = c.xp;
    EXPECT_EQ(g.airline_level(), c.level);
  }
}

TEST(ProgressionXp, ZeroAddsNothing) {
  GameState g = airline_at_level(1);
  g.add_xp(0);
  // One point short of level 2, so the total moves but no notice may appear.
  g.add_xp(499);
  EXPECT_EQ(g.airline.xp, 499u);
  EXPECT_TRUE(g.notifications.empty());
}

TEST(ProgressionXp, SeveralLevelsAtOnceGiveOneNoticeEach) {
  GameState g = airline_at_level(1);
  // From zero, 2,828 points pass the thresholds 500 and 2,828 in one call. Each level passed must
  // get its own notice, lowest first, instead of a single one for the final level.
  g.add_xp(2'828);
  const std::vector<std::string> expected = {
      "Level 2 reached | Aircraft unlocked: " + names_at(g, 2) + ". Features unlocked: Speed 4x.",
      "Level 3 reached | Aircraft unlocked: " + names_at(g, 3) + ". Features unlocked: Leasing, Buy extra slots.",
  };
  EXPECT_EQ(notices(g), expected);
  for (const auto& n : g.notifications) {
    EXPECT_EQ(n.level, NoteLevel::Success);
    EXPECT_EQ(n.category, NoteCategory::System);
    EXPECT_EQ(n.kind, engine::state::NoteKind::LevelUp) << "the interface celebrates it by its kind";
  }
  // Weekly schedules reached its level without its research: not announced.
  EXPECT_EQ(notices(g)[0].find("Weekly"), std::string::npos);
}

TEST(ProgressionXp, NoticeTextsPerLevel) {
  struct Case {
    uint32_t level;
    std::string text;
  };
  // Serves only to read the design levels for the expected names; the airline under test is built
  // afresh for each case.
  GameState probe = airline_at_level(1);
  // Covers the shapes of the text: types with features, types alone, and the fallback sentence for
  // levels that open neither, including the top level.
  const std::vector<Case> cases = {
      {4, "Aircraft unlocked: " + names_at(probe, 4) + ". Features unlocked: International flights, Speed 8x."},
      {5, "Aircraft unlocked: " + names_at(probe, 5) + ". Features unlocked: Foreign airports, size 4."},
      {7, "Aircraft unlocked: " + names_at(probe, 7) + "."},  // types only: no trailing blank
      {8, "Aircraft unlocked: A380-800."},
      {9, "Keep growing your airline."},
      {20, "Keep growing your airline."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    GameState g = airline_at_level(c.level - 1);
    // Starting on one threshold and adding exactly the gap to the next crosses a single level. For
    // level 5 that is 16,000 - 7,794 = 8,206 points.
    g.add_xp(level_threshold(c.level) - level_threshold(c.level - 1));
    ASSERT_EQ(g.notifications.size(), 1u);
    EXPECT_EQ(g.notifications[0].title, fmt::format("Level {} reached", c.level));
    EXPECT_EQ(g.notifications[0].text, c.text);
  }
}

TEST(ProgressionXp, FeatureWhoseResearchIsDoneOpensWithTheLevel) {
  GameState g = airline_at_level(1);
  // The research must be in place before the experience is added. Then level 2 is the last
  // condition missing for weekly schedules, and its notice lists them ahead of Speed 4x.
  g.research.levels[static_cast<std::size_t>(engine::state::ResearchArea::Operations)] = 1;
  g.add_xp(500);
  ASSERT_EQ(g.notifications.size(), 1u);
  EXPECT_EQ(g.notifications[0].text,
            "Aircraft unlocked: " + names_at(g, 2) + ". Features unlocked: Weekly schedules, Speed 4x.");
}

TEST(ProgressionXp, TotalSaturates) {
  GameState g = airline_at_level(20);
  // A plain unsigned sum would wrap around to 786,780 and drop the airline to level 19. The total
  // must stop at the largest value instead, and no notice follows because level 20 was already
  // held.
  g.add_xp(std::numeric_limits<uint64_t>::max());
  EXPECT_EQ(g.airline.xp, std::numeric_limits<uint64_t>::max());
  EXPECT_EQ(g.airline_level(), 20u);
  EXPECT_TRUE(g.notifications.empty());
}

TEST(ProgressionTypes, UnlockedTypesAtLevel) {
  GameState g = airline_at_level(1);
  EXPECT_EQ(g.unlocked_types_at(8), (std::vector<std::string_view>{"A380-800"}));
  EXPECT_TRUE(g.unlocked_types_at(9).empty());
  EXPECT_TRUE(g.unlocked_types_at(0).empty());
  std::size_t total = 0;
  // Adding up all levels must give the catalogue size, so a type whose level fell outside 1 to 20,
  // and could therefore never unlock, would leave the sum short.
  for (uint32_t l = 1; l <= 20; ++l) total += g.unlocked_types_at(l).size();
  EXPECT_EQ(total, data::aircraft::AIRCRAFT_TYPE_COUNT);
  // Changing the setting moves the type to level 12 at once, so the lists are derived from the
  // current settings. The key is the type code, while the result holds display names.
  g.design.aircraft_levels["A388"] = 12;
  EXPECT_EQ(g.unlocked_types_at(12), (std::vector<std::string_view>{"A380-800"}));
}

TEST(ProgressionAchievements, TableIsComplete) {
  // A set drops duplicates, so two entries sharing an id would make the count fall below 31.
  std::set<std::string_view> ids;
  for (const auto& a : ACHIEVEMENTS) ids.insert(a.id);
  EXPECT_EQ(ids.size(), 31u);
  EXPECT_EQ(ACHIEVEMENTS.front().id, "first_flight");
  EXPECT_EQ(ACHIEVEMENTS.back().id, "research_all");
  EXPECT_EQ(engine::progression::find_achievement("flights_100")->title, "Century");
  EXPECT_EQ(engine::progression::find_achievement("nope"), nullptr);
}

TEST(ProgressionAchievements, ConditionsAtAndBelowTheirBounds) {
  using Setup = std::function<void(GameState&)>;
  struct Case {
    const char* id;
    Setup below;
    Setup at;
  };
  // The helpers return closures that run later, after the helper's own parameters are gone, so
  // they capture by value.
  auto flights = [](uint64_t n) { return [n](GameState& g) { g.stats.flights = n; }; };
  // Spreads the total over the three passenger counts without losing the remainder: 999 becomes
  // 251, 499 and 249. The condition is met only if all three are added up.
  auto pax = [](uint64_t n) { return [n](GameState& g) { g.stats.pax = {n - n / 2 - n / 4, n / 2, n / 4}; }; };
  auto fleet = [](std::size_t n, std::string type) {
    return [n, type](GameState& g) {
      for (std::size_t i = 0; i < n; ++i) add_aircraft(g, type);
    };
  };
  // The same pair is repeated on purpose: the condition counts routes, not distinct destinations.
  auto routes = [](std::size_t n) {
    return [n](GameState& g) {
      for (std::size_t i = 0; i < n; ++i) add_route(g, "JNB", "CPT");
    };
  };
  auto cash = [](int64_t c) { return [c](GameState& g) { g.cash = c; }; };
  auto rep = [](double r) { return [r](GameState& g) { g.airline.reputation = r; }; };
  auto level = [](uint32_t l) { return [l](GameState& g) { g.airline.xp = level_threshold(l); }; };
  // Takes at most 4, the length of the code list. With two bases the extra holding makes three
  // holdings in all, so counting holdings instead of bases would wrongly meet bases_3.
  auto bases = [](std::size_t n) {
    return [n](GameState& g) {
      const char* codes[] = {"JNB", "CPT", "DUR", "PLZ"};
      for (std::size_t i = 0; i < n; ++i) g.holding_mut_or_insert(row(codes[i])).is_base = true;
      g.holding_mut_or_insert(row("ELS")).gates_owned = 1;  // a holding that is no base
    };
  };
  // The share is taken over landings, on time plus delayed. 189 of 200 is 94.5 percent and fails,
  // 190 of 200 is exactly 95 and passes. A hundred flights with no landings must fail too.
  auto on_time = [](uint64_t flights, uint64_t ok, uint64_t late) {
    return [=](GameState& g) {
      g.stats.flights = flights;
      g.stats.on_time = ok;
      g.stats.delayed = late;
    };
  };
  auto research = [](std::array<uint8_t, 8> levels) { return [levels](GameState& g) { g.research.levels = levels; }; };

  // Each row holds the nearest state that must fail and one that must pass. Some ids have several
  // rows because they depend on more than one thing: three A320s don't replace one widebody, and a
  // perfect record over 99 flights is still one flight short.
  const std::vector<Case> cases = {
      {"first_flight", flights(0), flights(1)},
      {"pax_1k", pax(999), pax(1'000)},
      {"pax_10k", pax(9'999), pax(10'000)},
      {"pax_100k", pax(99'999), pax(100'000)},
      {"pax_1m", pax(999'999), pax(1'000'000)},
      {"flights_100", flights(99), flights(100)},
      {"flights_1000", flights(999), flights(1'000)},
      {"flights_10000", flights(9'999), flights(10'000)},
      {"fleet_5", fleet(4, "AT76"), fleet(5, "AT76")},
      {"fleet_10", fleet(9, "AT76"), fleet(10, "AT76")},
      {"fleet_25", fleet(24, "AT76"), fleet(25, "AT76")},
      {"fleet_50", fleet(49, "AT76"), fleet(50, "AT76")},
      {"routes_5", routes(4), routes(5)},
      {"routes_10", routes(9), routes(10)},
      {"routes_25", routes(24), routes(25)},
      {"profit_day", [](GameState& g) { g.stats.best_day_profit = 0; },
       [](GameState& g) { g.stats.best_day_profit = 1; }},
      {"cash_1b", cash(999'999'999), cash(1'000'000'000)},
      {"cash_10b", cash(9'999'999'999), cash(10'000'000'000)},
      {"widebody", fleet(3, "A320"), fleet(1, "B77W")},
      {"widebody", fleet(1, "NOPE"), fleet(1, "B744")},  // jumbo counts; unknown codes are the ATR
      {"freighter", fleet(1, "B77W"), fleet(1, "B77F")},
      {"superjumbo", fleet(1, "B744"), fleet(1, "A388")},
      {"rep_50", rep(49.99), rep(50.0)},
      {"rep_75", rep(74.99), rep(75.0)},
      {"rep_90", rep(89.99), rep(90.0)},
      {"level_5", level(4), level(5)},
      {"level_10", level(9), level(10)},
      {"bases_3", bases(2), bases(3)},
      {"intercontinental", [](GameState& g) { add_route(g, "JNB", "WDH"); },
       [](GameState& g) { add_route(g, "JNB", "LHR"); }},
      {"ontime_95", on_time(99, 99, 0), on_time(100, 95, 5)},
      {"ontime_95", on_time(200, 189, 11), on_time(200, 190, 10)},
      {"ontime_95", on_time(100, 0, 0), on_time(100, 100, 0)},
      {"research_first", research({}), research({0, 0, 0, 0, 0, 0, 0, 1})},
      {"research_all", research({3, 3, 3, 3, 3, 3, 3, 2}), research({3, 3, 3, 3, 3, 3, 3, 3})},
  };
  std::set<std::string_view> covered;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    covered.insert(c.id);
    // Each side starts from its own new airline, so nothing set up for the failing state can help
    // the passing one.
    GameState below = airline_at_level(1);
    c.below(below);
    EXPECT_FALSE(below.achievement_met(c.id));
    GameState at = airline_at_level(1);
    c.at(at);
    EXPECT_TRUE(at.achievement_met(c.id));
  }
  // An unknown id would already fail the check for the met state, so equal counts mean every
  // achievement in the table has a row.
  EXPECT_EQ(covered.size(), ACHIEVEMENTS.size());
  EXPECT_FALSE(airline_at_level(20).achievement_met("no_such_id"));
}

TEST(ProgressionAchievements, GrantedInTableOrderWithUnlockNoticeFirst) {
  GameState g = airline_at_level(1);
  // A hundred flights meet both first_flight and flights_100, so a single check has to grant two
  // achievements.
  g.stats.flights = 100;
  g.check_achievements();

  ASSERT_EQ(g.achievements.size(), 2u);
  EXPECT_EQ(g.achievements[0], (std::pair<std::string, uint64_t>{"first_flight", 360}));
  EXPECT_EQ(g.achievements[1].first, "flights_100");
  const std::vector<std::string> expected = {
      "Achievement: First Departure | Complete your first flight. +50 XP.",
      "Feature unlocked | Now available: Skip buttons.",
      "Achievement: Century | Complete 100 flights. +150 XP, +R 500.0K.",
  };
  // The skip buttons notice belongs to Century and comes just before it, after First Departure. A
  // maintainer who moves the unlock step behind the grant's own notice would break this order.
  EXPECT_EQ(notices(g), expected);
  // The stored list is newest first, the reverse of what notices returns, so index 0 is Century
  // and index 1 the feature notice.
  EXPECT_EQ(g.notifications[0].category, NoteCategory::Achievement);
  EXPECT_EQ(g.notifications[1].category, NoteCategory::System);
  // 50 + 150 = 200, short of the 500 for level 2, which is why no level notice shows up above.
  EXPECT_EQ(g.airline.xp, 200u);
  EXPECT_EQ(g.cash, 500'000);
  ASSERT_EQ(g.ledger.entries.size(), 1u);  // first_flight pays no cash
  EXPECT_EQ(g.ledger.entries[0].category, TxCategory::Rewards);  // no flight earned it
  EXPECT_EQ(g.ledger.entries[0].amount, 500'000);
  EXPECT_EQ(g.ledger.entries[0].description, "Achievement: Century");
  EXPECT_EQ(g.ledger.entries[0].aircraft, std::nullopt);
  EXPECT_EQ(g.ledger.entries[0].route, std::nullopt);

  // Never granted or paid twice.
  g.check_achievements();
  // The check before this one ran on unchanged statistics; this one runs with the count well past
  // the bound. Neither may add a grant, notice, ledger entry or experience.
  g.stats.flights = 150;
  g.check_achievements();
  EXPECT_EQ(g.achievements.size(), 2u);
  EXPECT_EQ(g.ledger.entries.size(), 1u);
  EXPECT_EQ(g.notifications.size(), 3u);
  EXPECT_EQ(g.airline.xp, 200u);
}

TEST(ProgressionAchievements, RewardTexts) {
  struct Case {
    const char* name;
    std::function<void(GameState&)> setup;
    std::string notice;
  };
  // The reward text names only the parts that are paid, with no zero amount for the other. Cash is
  // shortened: 250,000 reads 250.0K and two million reads 2.00M.
  const std::vector<Case> cases = {
      {"xp and cash", [](GameState& g) { g.stats.pax = {1'000, 0, 0}; },
       "Achievement: Thousand Travellers | Carry 1,000 passengers. +100 XP, +R 250.0K."},
      {"cash only", [](GameState& g) { g.airline.xp = level_threshold(5); },
       "Achievement: Rising Carrier | Reach airline level 5. +R 2.00M."},
      {"xp only", [](GameState& g) { g.stats.best_day_profit = 5; },
       "Achievement: In The Black | Make an operating profit in a day. +100 XP."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameState g = airline_at_level(1);
    c.setup(g);
    g.check_achievements();
    ASSERT_FALSE(g.notifications.empty());
    // Only the oldest notice is compared, so others raised by the same check don't matter.
    EXPECT_EQ(notices(g)[0], c.notice);
  }
}

TEST(ProgressionAchievements, ExperienceOfOneGrantCanEarnTheNext) {
  GameState g = airline_at_level(1);
  // 15,950 points is level 4. The 50 from the first flight bring it to exactly 16,000, so level_5,
  // later in the table, must see the new total within the same check.
  g.airline.xp = level_threshold(5) - 50;
  g.stats.flights = 1;
  g.check_achievements();
  const std::vector<std::string> expected = {
      "Achievement: First Departure | Complete your first flight. +50 XP.",
      "Level 5 reached | Aircraft unlocked: " + names_at(g, 5) + ". Features unlocked: Foreign airports, size 4.",
      "Achievement: Rising Carrier | Reach airline level 5. +R 2.00M.",
  };
  EXPECT_EQ(notices(g), expected);
  EXPECT_TRUE(g.has_achievement("level_5"));
  EXPECT_FALSE(g.has_achievement("level_10"));
}

TEST(ProgressionAchievements, Progress) {
  struct Case {
    const char* name;
    const char* id;
    std::function<void(GameState&)> setup;
    std::optional<std::pair<double, double>> progress;
  };
  // Progress is a pair of current value and target. The current value is held between zero and the
  // target: 150 flights show as 100 of 100, and negative cash as 0. Yes-or-no conditions count 0
  // or 1 of 1, and research adds up the areas: 3 + 3 + 1 + 2 = 9 of 24.
  const std::vector<Case> cases = {
      {"unknown id", "nope", [](GameState&) {}, std::nullopt},
      {"passengers", "pax_1k", [](GameState& g) { g.stats.pax = {300, 80, 20}; }, std::pair{400.0, 1'000.0}},
      {"capped", "flights_100", [](GameState& g) { g.stats.flights = 150; }, std::pair{100.0, 100.0}},
      {"earned, fleet shrank", "fleet_5",
       [](GameState& g) {
         add_aircraft(g, "AT76");
         add_aircraft(g, "AT76");
         add_aircraft(g, "AT76");
         // Three aircraft alone would show 3 of 5. An achievement already granted reports its full
         // target, whatever the fleet is now.
         g.achievements.emplace_back("fleet_5", 100);
       },
       std::pair{5.0, 5.0}},
      {"negative cash", "cash_1b", [](GameState& g) { g.cash = -5; }, std::pair{0.0, 1e9}},
      {"reputation", "rep_75", [](GameState& g) { g.airline.reputation = 60.5; }, std::pair{60.5, 75.0}},
      {"level", "level_10", [](GameState& g) { g.airline.xp = level_threshold(7); }, std::pair{7.0, 10.0}},
      {"bases", "bases_3", [](GameState& g) { g.holding_mut_or_insert(0).is_base = true; }, std::pair{1.0, 3.0}},
      {"99 flights all on time", "ontime_95",
       [](GameState& g) {
         // The value is capped at 95, so the bar is full although the hundredth flight is missing
         // and the achievement can't be granted yet.
         g.stats.flights = 99;
         g.stats.on_time = 99;
       },
       std::pair{95.0, 95.0}},
      {"half the flights", "ontime_95",
       [](GameState& g) {
         // 40 of 50 on time is 80 percent; with half of the hundred flights done, the expected
         // progress is half of that, 40.
         g.stats.flights = 50;
         g.stats.on_time = 40;
         g.stats.delayed = 10;
       },
       std::pair{40.0, 95.0}},
      {"no landings", "ontime_95", [](GameState& g) { g.stats.flights = 100; }, std::pair{0.0, 95.0}},
      {"research sum", "research_all", [](GameState& g) { g.research.levels = {3, 3, 1, 0, 0, 0, 0, 2}; },
       std::pair{9.0, 24.0}},
      {"flag unmet", "widebody", [](GameState& g) { add_aircraft(g, "A320"); }, std::pair{0.0, 1.0}},
      {"flag met", "intercontinental", [](GameState& g) { add_route(g, "CPT", "LHR"); }, std::pair{1.0, 1.0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameState g = airline_at_level(1);
    c.setup(g);
    EXPECT_EQ(g.achievement_progress(c.id), c.progress);
  }
}

TEST(ProgressionAchievements, PunctualOnlyWithTheHundredthFlight) {
  GameState g = airline_at_level(1);
  // A perfect record is held back by the flight count alone. Failing this check must leave nothing
  // behind that stops the later one from granting it.
  g.stats.flights = 99;
  g.stats.on_time = 99;
  g.check_achievements();
  EXPECT_FALSE(g.has_achievement("ontime_95"));
  g.stats.flights = 100;
  g.stats.on_time = 100;
  g.check_achievements();
  EXPECT_TRUE(g.has_achievement("ontime_95"));
}

TEST(ProgressionTypes, UnlockedFeatureLabelsByLevel) {
  // The airline stays at level 1 throughout: the labels depend on the level asked for, not on the
  // airline's own.
  GameState g = airline_at_level(1);
  using Labels = std::vector<std::string_view>;
  struct Case {
    uint32_t level;
    Labels labels;
  };
  const Case cases[] = {
      {0, {}},
      {1, {}},  // rules at level 1 exist, but what is open from the start is not listed
      {2, {"Weekly schedules", "Speed 4x"}},
      {3, {"Leasing", "Custom cabin layout", "Buy extra slots"}},
      {4, {"International flights", "Cargo", "Speed 8x"}},
      {6, {"Foreign airports, size 5", "Wi-Fi", "Skip buttons"}},
      {7, {}},
      {20, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(g.unlocked_feature_labels(c.level), c.labels) << "level " << c.level;

  // The rule's level alone decides: its research and achievement play no part.
  g.design.unlocks[engine::design::Feature::Leasing] = {9, std::nullopt, std::string("flights_100")};
  EXPECT_EQ(g.unlocked_feature_labels(9), Labels{"Leasing"});
  // Leasing now belongs to level 9 and must be gone from its former level, so it isn't listed
  // twice.
  EXPECT_EQ(g.unlocked_feature_labels(3), (Labels{"Custom cabin layout", "Buy extra slots"}));
  // A feature the settings give no rule opens at level 1 and is listed nowhere.
  g.design.unlocks.erase(engine::design::Feature::Speed4x);
  EXPECT_EQ(g.unlocked_feature_labels(2), Labels{"Weekly schedules"});
}

TEST(ProgressionLevels, ProgressWithinTheLevel) {
  struct Case {
    uint64_t xp;
    float progress;
  };
  // Progress is the share of the gap between two thresholds, not of the total: 7,793 is (7,793 -
  // 2,828) / (7,794 - 2,828). At level 20 there is no next threshold, so the result is fixed at 1.
  const Case cases[] = {
      {0, 0.0f},
      {250, 0.5f},                      // halfway to level 2
      {2828, 0.0f},                     // exactly at level 3
      {7793, float(4965) / float(4966)},  // one point below level 4
      {786'780, float(786'780 - 687'308) / float(786'781 - 687'308)},
      {786'781, 1.0f},  // the top level is full
      {std::numeric_limits<uint64_t>::max(), 1.0f},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(engine::progression::level_progress(c.xp), c.progress) << c.xp;
  // States the rule on its own: a full bar is kept for the top level, and one missing point must
  // not round up to it.
  EXPECT_LT(engine::progression::level_progress(7793), 1.0f);
}

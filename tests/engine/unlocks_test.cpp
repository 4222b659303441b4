/*
 * Tests how a game state decides which features, foreign airports and aircraft types are open, and
 * how it words a refusal. The tests build an airline at a given level with the fixture, then
 * change its research, achievements, experience or design rules directly and ask again. Answers
 * follow the state at the time of the call, so no refresh step is needed between a change and the
 * next query. Lists of locked features are the exception: they are taken before a change and
 * passed back in afterwards to find what opened.
 */
#include "engine/unlocks.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "engine/state.hpp"
#include "progression_fixture.hpp"

using engine::design::Feature;
using engine::design::ResearchReq;
using engine::design::UnlockRule;
using engine::state::GameState;
using engine::state::NoteCategory;
using engine::state::NoteLevel;
using engine::state::ResearchArea;
using namespace progression_fixture;

namespace {

// Writes the level straight into the slot given by the enum's value, so a test can reach a
// research level without playing through the research.
void set_research(GameState& g, ResearchArea a, uint8_t level) { g.research.levels[static_cast<std::size_t>(a)] = level; }

}  // namespace

// Foreign airport sizes 1 to 3 have no lock of their own at level 1, although International is
// locked until level 4. The airport tests further down show how the two gates combine.
TEST(UnlocksRequire, RefusalTextsOfEveryFeatureAtLevelOne) {
  struct Case {
    Feature feature;
    std::string expected;  // empty: open
  };
  const std::vector<Case> cases = {
      {Feature::International, "International flights is locked. Unlocks at airline level 4."},
      {Feature::ForeignAirportSize1, ""},
      {Feature::ForeignAirportSize2, ""},
      {Feature::ForeignAirportSize3, ""},
      {Feature::ForeignAirportSize4, "Foreign airports, size 4 is locked. Unlocks at airline level 5."},
      {Feature::ForeignAirportSize5, "Foreign airports, size 5 is locked. Unlocks at airline level 6."},
      {Feature::WeeklySchedules,
       "Weekly schedules is locked. Unlocks at airline level 2 with Operations research level 1."},
      {Feature::MultiRotations,
       "Several rotations a day is locked. Unlocks at airline level 5 with Operations research level 2."},
      {Feature::Leasing, "Leasing is locked. Unlocks at airline level 3."},
      {Feature::CustomCabin,
       "Custom cabin layout is locked. Unlocks at airline level 3 with Passenger Comfort research level 1."},
      {Feature::Wifi, "Wi-Fi is locked. Unlocks at airline level 6 with Passenger Comfort research level 2."},
      {Feature::Cargo, "Cargo is locked. Unlocks at airline level 4 with Cargo Handling research level 1."},
      {Feature::BuySlots, "Buy extra slots is locked. Unlocks at airline level 3."},
      {Feature::Speed4x, "Speed 4x is locked. Unlocks at airline level 2."},
      {Feature::Speed8x, "Speed 8x is locked. Unlocks at airline level 4."},
      {Feature::TimeSkip, "Skip buttons is locked. Unlocks at airline level 6. Or earn the Century achievement."},
  };
  // A feature added to the design without a row here fails at this count, before the loop runs.
  ASSERT_EQ(cases.size(), engine::design::FEATURE_COUNT);
  const GameState g = airline_at_level(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(engine::design::feature_name(c.feature));
    auto r = g.require(c.feature);
    // An empty expected text doubles as the flag for an open feature, so the yes/no query and the
    // refusal are checked against the same row.
    EXPECT_EQ(g.is_unlocked(c.feature), c.expected.empty());
    if (c.expected.empty()) {
      EXPECT_TRUE(r.has_value());
    } else {
      // Must stop the test if the feature is open, because the lines below read the error, which
      // exists only on a refusal.
      ASSERT_FALSE(r.has_value());
      EXPECT_EQ(r.error(), c.expected);
      // The refusal is exactly "label is locked. unlock_text".
      EXPECT_EQ(r.error(), fmt::format("{} is locked. {}", engine::unlocks::feature_label(c.feature),
                                       g.unlock_text(c.feature)));
    }
  }
}

// A feature opens when both its level and its research are reached, or when its achievement is
// earned, whatever the level. Several rotations a day needs level 5 and Operations 2, so (5, 1)
// stays locked and (5, 2) opens. The skip buttons need level 6, yet the achievement opens them at
// level 2.
TEST(UnlocksGate, LevelResearchAndAchievementCombine) {
  struct Case {
    const char* name;
    uint32_t level;
    uint8_t operations;
    bool has_flights_100;
    Feature feature;
    bool open;
  };
  const std::vector<Case> cases = {
      {"level reached, research missing", 5, 0, false, Feature::WeeklySchedules, false},
      {"level and research reached", 2, 1, false, Feature::WeeklySchedules, true},
      {"research reached, level missing", 1, 3, false, Feature::WeeklySchedules, false},
      {"second research level", 5, 1, false, Feature::MultiRotations, false},
      {"second research level reached", 5, 2, false, Feature::MultiRotations, true},
      {"level alone", 3, 0, false, Feature::Leasing, true},
      {"one level short", 2, 0, false, Feature::Leasing, false},
      {"skip by achievement at level 2", 2, 0, true, Feature::TimeSkip, true},
      {"skip locked at level 5", 5, 0, false, Feature::TimeSkip, false},
      {"skip by level", 6, 0, false, Feature::TimeSkip, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameState g = airline_at_level(c.level);
    set_research(g, ResearchArea::Operations, c.operations);
    // This id is the one the skip buttons' rule names; players see it as the Century achievement
    // in the refusal text.
    if (c.has_flights_100) g.achievements.emplace_back("flights_100", 360);
    EXPECT_EQ(g.is_unlocked(c.feature), c.open);
    EXPECT_EQ(g.require(c.feature).has_value(), c.open);
  }
}

TEST(UnlocksGate, WeeklySchedulesOpenWhenResearchCompletes) {
  // Level 5 is already past the required level 2, so the missing research is the sole reason for
  // the lock.
  GameState g = airline_at_level(5);
  EXPECT_FALSE(g.is_unlocked(Feature::WeeklySchedules));
  set_research(g, ResearchArea::Operations, 1);
  EXPECT_TRUE(g.is_unlocked(Feature::WeeklySchedules));
}

TEST(UnlocksText, MissingRuleAndUnknownAchievement) {
  GameState g = airline_at_level(1);
  // A feature with no rule counts as open, and its text and tag fall back to level 1 instead of
  // failing.
  g.design.unlocks.erase(Feature::Leasing);
  EXPECT_TRUE(g.is_unlocked(Feature::Leasing));
  EXPECT_EQ(g.unlock_text(Feature::Leasing), "Unlocks at airline level 1.");
  EXPECT_EQ(g.unlock_tag(Feature::Leasing), "LV 1");

  // The fields are level, research and achievement, in that order. An achievement id with no known
  // title is shown as the raw id, and the short tag gives just the level, leaving out the research
  // and the achievement.
  g.design.unlocks[Feature::Wifi] = UnlockRule{7, ResearchReq{ResearchArea::RevenueMgmt, 3}, "mystery"};
  EXPECT_EQ(g.unlock_text(Feature::Wifi),
            "Unlocks at airline level 7 with Revenue Management research level 3. Or earn the mystery achievement.");
  EXPECT_EQ(g.unlock_tag(Feature::Wifi), "LV 7");
  // An id no table row has is still matched against the earned list.
  g.achievements.emplace_back("mystery", 0);
  // The airline is still at level 1 without the research, so the achievement alone opens the
  // feature.
  EXPECT_TRUE(g.is_unlocked(Feature::Wifi));
  // Ids compare exactly.
  g.achievements.back().first = "Mystery";
  EXPECT_FALSE(g.is_unlocked(Feature::Wifi));
}

TEST(UnlocksLists, LockedAndNewlyUnlockedKeepOrder) {
  GameState g = airline_at_level(1);
  const std::vector<Feature> locked = g.locked_features();
  // Thirteen of the sixteen features, in the same order as the refusal table above; the three
  // missing are foreign airport sizes 1 to 3, open from the start.
  const std::vector<Feature> expected = {
      Feature::International, Feature::ForeignAirportSize4, Feature::ForeignAirportSize5, Feature::WeeklySchedules,
      Feature::MultiRotations, Feature::Leasing, Feature::CustomCabin, Feature::Wifi, Feature::Cargo,
      Feature::BuySlots, Feature::Speed4x, Feature::Speed8x, Feature::TimeSkip};
  EXPECT_EQ(locked, expected);

  // The level follows from the experience points, so raising them to the threshold is enough to
  // reach level 3. The locked list was taken before this and must not be taken again, or nothing
  // would count as new.
  g.airline.xp = engine::progression::level_threshold(3);
  // Speed 4x needs level 2 and the other two need level 3. Weekly schedules and the custom cabin
  // have their levels too, but stay out because their research is still at 0.
  EXPECT_EQ(g.newly_unlocked(locked), (std::vector<Feature>{Feature::Leasing, Feature::BuySlots, Feature::Speed4x}));
  // The given order is kept, whatever it is.
  EXPECT_EQ(g.newly_unlocked({Feature::Speed4x, Feature::Wifi, Feature::Leasing}),
            (std::vector<Feature>{Feature::Speed4x, Feature::Leasing}));
}

TEST(UnlocksAnnounce, TitlesAndTexts) {
  struct Case {
    const char* name;
    // The features that were locked before the change; the state is built at the level reached
    // afterwards, and the notice names those of them that are now open.
    std::vector<Feature> before;
    uint32_t level_after;
    std::string expected;  // "title | text", empty for no notice
  };
  const std::vector<Case> cases = {
      {"nothing opened", {Feature::Leasing, Feature::Wifi}, 2, ""},
      {"empty list", {}, 6, ""},
      {"one", {Feature::Leasing, Feature::Wifi}, 3, "Feature unlocked | Now available: Leasing."},
      {"two, in the order given",
       {Feature::BuySlots, Feature::Wifi, Feature::Leasing},
       3,
       "Features unlocked | Now available: Buy extra slots, Leasing."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameState g = airline_at_level(c.level_after);
    // Several features opened at once share one notice with a plural title, and nothing is posted
    // when none opened. With Leasing and Wi-Fi at level 3, Leasing (3) is named and Wi-Fi (6) is
    // left out.
    g.announce_unlocks(c.before);
    if (c.expected.empty()) {
      EXPECT_TRUE(g.notifications.empty());
      continue;
    }
    ASSERT_EQ(g.notifications.size(), 1u);
    EXPECT_EQ(notices(g)[0], c.expected);
    EXPECT_EQ(g.notifications[0].level, NoteLevel::Success);
    EXPECT_EQ(g.notifications[0].category, NoteCategory::System);
  }
}

TEST(UnlocksUpcoming, LowestLevelFirstThenFeatureOrder) {
  GameState g = airline_at_level(1);
  // Features without a rule are open, so after this just the three set below can be upcoming.
  g.design.unlocks.clear();
  g.design.unlocks[Feature::Leasing] = UnlockRule{6, std::nullopt, std::nullopt};
  g.design.unlocks[Feature::Wifi] = UnlockRule{4, std::nullopt, std::nullopt};
  // Set last, yet expected first: it ties with Wi-Fi at level 4 and the feature order breaks the
  // tie, not the order in which the rules were added.
  g.design.unlocks[Feature::International] = UnlockRule{4, std::nullopt, std::nullopt};

  auto three = g.upcoming_unlocks(3);
  ASSERT_EQ(three.size(), 3u);
  EXPECT_EQ(three[0].first, Feature::International);
  EXPECT_EQ(three[1].first, Feature::Wifi);
  EXPECT_EQ(three[2].first, Feature::Leasing);
  EXPECT_EQ(three[2].second, "Unlocks at airline level 6.");

  // The argument is an upper limit: asking for more than there are gives what there is, and zero
  // gives an empty list.
  EXPECT_EQ(g.upcoming_unlocks(2).size(), 2u);
  EXPECT_EQ(g.upcoming_unlocks(100).size(), 3u);
  EXPECT_TRUE(g.upcoming_unlocks(0).empty());
}

TEST(UnlocksAirports, OpenAndLockLevel) {
  const uint64_t jnb = row("JNB");
  const uint64_t dur = row("DUR");
  const uint64_t small_abroad = foreign_of_size(2);
  const uint64_t big_abroad = foreign_of_size(5);
  const uint64_t mid_abroad = foreign_of_size(4);
  // These rows index the airport table below, so a lookup that found no airport has to stop the
  // test here.
  ASSERT_LT(small_abroad, data::airports::AIRPORT_COUNT);
  ASSERT_LT(big_abroad, data::airports::AIRPORT_COUNT);
  ASSERT_LT(mid_abroad, data::airports::AIRPORT_COUNT);
  auto iata = [](uint64_t r) { return std::string(data::airports::AIRPORTS[r].iata); };

  struct Case {
    const char* name;
    uint32_t level;
    uint64_t airport;
    std::string refusal;  // empty: open
    // The level that lifts the first gate still closed, or none when the airport is open.
    std::optional<uint32_t> lock_level;
  };
  // Abroad, the International rule is checked before the size rule. A size 5 airport at level 3
  // therefore reports level 4, not its own 6; once level 4 is reached, the refusal moves on to the
  // size and names level 6.
  const std::vector<Case> cases = {
      {"home", 1, jnb, "", std::nullopt},
      {"domestic", 1, dur, "", std::nullopt},
      {"abroad before international", 1, small_abroad, iata(small_abroad) + " is abroad. Unlocks at airline level 4.", 4},
      {"big abroad before international", 3, big_abroad, iata(big_abroad) + " is abroad. Unlocks at airline level 4.",
       4},
      {"small abroad at 4", 4, small_abroad, "", std::nullopt},
      {"size 4 at 4", 4, mid_abroad, iata(mid_abroad) + " is a size 4 airport abroad. Unlocks at airline level 5.", 5},
      {"size 5 at 5", 5, big_abroad, iata(big_abroad) + " is a size 5 airport abroad. Unlocks at airline level 6.", 6},
      {"size 5 at 6", 6, big_abroad, "", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameState g = airline_at_level(c.level);
    auto r = g.airport_open(c.airport);
    if (c.refusal.empty()) {
      EXPECT_TRUE(r.has_value());
    } else {
      ASSERT_FALSE(r.has_value());
      EXPECT_EQ(r.error(), c.refusal);
    }
    EXPECT_EQ(g.airport_lock_level(c.airport), c.lock_level);
  }

  // Level 20 is above the levels used by the airport rules, so the refusals below come from the
  // row number and not from a lock.
  GameState g = airline_at_level(20);
  ASSERT_FALSE(g.airport_open(198).has_value());
  EXPECT_EQ(g.airport_open(198).error(), "Unknown airport.");
  EXPECT_EQ(g.airport_open(UINT64_MAX).error(), "Unknown airport.");
  // An unknown row gives no lock level, just as an open airport does, so this result alone does
  // not show that an airport is open.
  EXPECT_EQ(g.airport_lock_level(198), std::nullopt);
}

TEST(UnlocksAirports, LockLevelShowsOnlyTheLevelOfAResearchRule) {
  GameState g = airline_at_level(4);
  const uint64_t big_abroad = foreign_of_size(5);
  // Level 4 gets past the International gate, and the rule's own level 2 is already reached; what
  // is missing is the research.
  g.design.unlocks[Feature::ForeignAirportSize5] = UnlockRule{2, ResearchReq{ResearchArea::Facilities, 2}, std::nullopt};
  // The lock level can thus be at or below the airline's current level. The refusal text is what
  // tells the player about the research.
  EXPECT_EQ(g.airport_lock_level(big_abroad), 2u);
  EXPECT_EQ(g.airport_open(big_abroad).error(),
            fmt::format("{} is a size 5 airport abroad. Unlocks at airline level 2 with Airport Facilities research "
                        "level 2.",
                        data::airports::AIRPORTS[big_abroad].iata));
}

TEST(UnlocksTypes, RequiredLevelResolution) {
  GameState g = airline_at_level(1);
  g.design.aircraft_levels["A320"] = 9;     // the document overrides the table
  g.design.aircraft_levels.erase("B744");   // falls back to the table's level
  struct Case {
    const char* code;
    uint32_t level;
  };
  // Codes are matched exactly, so a388 misses the entry that gives A388 level 8. Codes found
  // nowhere, including the empty one, get level 1 and are not refused.
  const std::vector<Case> cases = {{"A388", 8}, {"AT76", 1}, {"E190", 2}, {"A320", 9},
                                   {"B744", 7}, {"ZZZZ", 1}, {"", 1},     {"a388", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(g.type_required_level(c.code), c.level);
  }
}

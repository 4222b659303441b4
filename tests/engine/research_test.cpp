/*
 * Takes airline research through its whole cycle: asking whether a project may start, paying for
 * it, waiting, and raising the area's level when it ends. Only one project can run at a time, and
 * the new level counts only once process_research finds that the clock has reached the project's
 * end. The tests therefore set g.minute by hand and then call process_research. Levels, cash and
 * the running project are often written straight into the state to reach a situation without
 * playing up to it, and many expectations compare the exact text shown to the player.
 */
#include "engine/research.hpp"

#include <gtest/gtest.h>

#include <functional>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "engine/state.hpp"
#include "progression_fixture.hpp"

using engine::progression::level_threshold;
using engine::state::GameState;
using engine::state::NoteCategory;
using engine::state::NoteLevel;
using engine::state::ResearchArea;
using engine::state::TxCategory;
using namespace progression_fixture;

namespace {

// Gives a writable reference so tests can set a level directly. It has no range check, unlike
// engine::research::level_of, so pass only areas inside the table.
uint8_t& level_of(GameState& g, ResearchArea a) { return g.research.levels[static_cast<std::size_t>(a)]; }

// The money comes in as a ledger posting, which leaves an exact base of 100,000,000 for the cash
// checks to subtract costs from.
GameState rich_airline(uint32_t level) {
  GameState g = airline_at_level(level);
  g.post(TxCategory::InitialCapital, 100'000'000, "Initial capital");
  return g;
}

// The level is the one being worked towards, not the one already held: an area at level 1 runs a
// project for level 2.
engine::state::ActiveResearch running(ResearchArea area, uint8_t level, uint64_t start, uint64_t end) {
  return engine::state::ActiveResearch{area, level, start, end};
}

}  // namespace

// The checks run in a fixed order and the first that fails supplies the message: a running
// project, the maximum level, the airline's level, then cash. Several cases break two rules at
// once to pin this down, such as "level before cash", which has no cash either.
TEST(ResearchCan, RefusalsInOrder) {
  struct Case {
    const char* name;
    uint32_t level;
    int64_t cash;
    std::function<void(GameState&)> setup;
    ResearchArea area;
    std::string refusal;  // empty: allowed
  };
  // Area 8 is the first value past the table. It is refused as if it were at the maximum, and
  // since it has no label the message starts with a space.
  const std::vector<Case> cases = {
      {"another project runs", 5, 50'000'000,
       [](GameState& g) { g.research.active = running(ResearchArea::Operations, 1, 0, 5760); }, ResearchArea::Fuel,
       "Operations research is already in progress. Only one project at a time."},
      {"in progress before maximum", 5, 50'000'000,
       [](GameState& g) {
         level_of(g, ResearchArea::Fuel) = 3;
         g.research.active = running(ResearchArea::Comfort, 2, 0, 5760);
       },
       ResearchArea::Fuel, "Passenger Comfort research is already in progress. Only one project at a time."},
      {"maximum", 5, 50'000'000, [](GameState& g) { level_of(g, ResearchArea::Fuel) = 3; }, ResearchArea::Fuel,
       "Fuel Efficiency research is already at the maximum level."},
      {"level 3 needs airline level 4", 3, 50'000'000, [](GameState& g) { level_of(g, ResearchArea::Fuel) = 2; },
       ResearchArea::Fuel, "Level 3 Fuel Efficiency research needs airline level 4."},
      {"level 2 needs airline level 2", 1, 50'000'000, [](GameState& g) { level_of(g, ResearchArea::Cargo) = 1; },
       ResearchArea::Cargo, "Level 2 Cargo Handling research needs airline level 2."},
      {"level before cash", 1, 0, [](GameState& g) { level_of(g, ResearchArea::Marketing) = 1; },
       ResearchArea::Marketing, "Level 2 Marketing research needs airline level 2."},
      {"cash", 1, 1'000'000, [](GameState&) {}, ResearchArea::RevenueMgmt,
       "Not enough cash: this needs R 1,500,000 but you have R 1,000,000."},
      {"cash for level 3", 4, 9'999'999, [](GameState& g) { level_of(g, ResearchArea::Facilities) = 2; },
       ResearchArea::Facilities, "Not enough cash: this needs R 10,000,000 but you have R 9,999,999."},
      {"exactly enough", 1, 1'500'000, [](GameState&) {}, ResearchArea::Maintenance, ""},
      {"an area outside the table", 5, 50'000'000, [](GameState&) {}, static_cast<ResearchArea>(8),
       " research is already at the maximum level."},
      {"level 3 at level 4", 4, 10'000'000, [](GameState& g) { level_of(g, ResearchArea::Fuel) = 2; },
       ResearchArea::Fuel, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameState g = airline_at_level(c.level);
    // With zero cash nothing is posted, so the airline starts without a capital entry in its
    // ledger.
    if (c.cash) g.post(TxCategory::InitialCapital, c.cash, "Initial capital");
    c.setup(g);
    // Copied after the setup, so the comparisons below show only what the refused start did.
    const GameState before = g;
    // The check has to come before the start: a successful start sets the running project, and
    // asking afterwards would be refused because of it.
    auto check = g.can_research(c.area);
    auto start = g.start_research(c.area);
    if (c.refusal.empty()) {
      EXPECT_TRUE(check.has_value());
      EXPECT_TRUE(start.has_value());
      continue;
    }
    // Reading error() is only valid when there is no value, so the test stops here if the call
    // succeeded.
    ASSERT_FALSE(check.has_value());
    EXPECT_EQ(check.error(), c.refusal);
    ASSERT_FALSE(start.has_value());
    EXPECT_EQ(start.error(), c.refusal);
    // A refused start changes nothing.
    EXPECT_EQ(g.cash, before.cash);
    EXPECT_EQ(g.ledger, before.ledger);
    EXPECT_EQ(g.research, before.research);
    EXPECT_EQ(g.notifications, before.notifications);
  }
}

TEST(ResearchLevel, ReadsEachAreaAndNothingPastTheTable) {
  engine::state::ResearchState r;
  // The levels run 0, 1, 2, 3 and repeat, so neighbouring areas differ and a lookup that is off by
  // one shows up.
  for (std::size_t i = 0; i < r.levels.size(); ++i) r.levels[i] = static_cast<uint8_t>(i % 4);
  for (std::size_t i = 0; i < r.levels.size(); ++i)
    EXPECT_EQ(engine::research::level_of(r, static_cast<ResearchArea>(i)), i % 4) << "area " << i;
  // Values past the last area, up to the top of a byte, must read as level 0 and not reach beyond
  // the array.
  for (unsigned bad : {8u, 9u, 200u, 255u}) {
    EXPECT_FALSE(engine::research::known_area(static_cast<ResearchArea>(bad)));
    EXPECT_EQ(engine::research::level_of(r, static_cast<ResearchArea>(bad)), 0) << "area " << bad;
  }
}

TEST(ResearchStart, PaysAndStartsEachLevel) {
  struct Case {
    uint8_t from;
    int64_t cost;
    uint64_t minutes;
    const char* text;
  };
  // Cost and duration depend on the level being started. The text counts whole days of 1,440
  // minutes: 5,760 is 4 days, 21,600 is 15.
  const std::vector<Case> cases = {
      {0, 1'500'000, 5'760, "Operations level 1 will be ready in 4 days."},
      {1, 4'000'000, 11'520, "Operations level 2 will be ready in 8 days."},
      {2, 10'000'000, 21'600, "Operations level 3 will be ready in 15 days."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.from));
    // Airline level 4 is what research level 3 asks for, so all three cases pass the level check.
    GameState g = rich_airline(4);
    g.minute = 1'000;
    level_of(g, ResearchArea::Operations) = c.from;
    ASSERT_TRUE(g.start_research(ResearchArea::Operations).has_value());

    EXPECT_EQ(g.cash, 100'000'000 - c.cost);
    const auto& tx = g.ledger.entries.back();
    EXPECT_EQ(tx.category, TxCategory::Research);
    EXPECT_EQ(tx.amount, -c.cost);
    EXPECT_EQ(tx.description, fmt::format("Research: Operations level {}", c.from + 1));
    EXPECT_EQ(tx.aircraft, std::nullopt);
    EXPECT_EQ(tx.route, std::nullopt);
    // The project records the next level, and its end is fixed at the start: begun at minute
    // 1,000, the first level ends at 6,760.
    EXPECT_EQ(g.research.active, running(ResearchArea::Operations, static_cast<uint8_t>(c.from + 1), 1'000,
                                         1'000 + c.minutes));
    EXPECT_EQ(level_of(g, ResearchArea::Operations), c.from);  // not before completion
    ASSERT_EQ(g.notifications.size(), 1u);
    EXPECT_EQ(g.notifications[0].title, "Research started");
    EXPECT_EQ(g.notifications[0].text, c.text);
    EXPECT_EQ(g.notifications[0].level, NoteLevel::Info);
    EXPECT_EQ(g.notifications[0].category, NoteCategory::Research);
  }
}

// Starting a project is what fulfils the task; the clock never moves here, so completion plays no
// part.
TEST(ResearchStart, CompletesTheInvestTask) {
  GameState g = rich_airline(2);
  engine::daily::DailyTask invest;
  invest.kind = engine::design::TaskKind::Invest;
  invest.target = 1;
  g.daily.tasks.push_back(invest);
  ASSERT_TRUE(g.start_research(ResearchArea::Fuel).has_value());
  EXPECT_TRUE(g.daily.tasks[0].finished());
}

TEST(ResearchProcess, CompletesAtItsEnd) {
  GameState g = rich_airline(1);
  g.minute = 1'000;
  ASSERT_TRUE(g.start_research(ResearchArea::Fuel).has_value());
  ASSERT_EQ(g.research.active->end, 6'760u);
  const std::size_t notes = g.notifications.size();

  // One minute before the end nothing may happen: the project stays and no notice is added.
  g.minute = 6'759;
  g.process_research();
  EXPECT_TRUE(g.research.active.has_value());
  EXPECT_EQ(g.notifications.size(), notes);

  // The end minute itself already completes the project, clears it and raises the level.
  g.minute = 6'760;
  g.process_research();
  EXPECT_FALSE(g.research.active.has_value());
  EXPECT_EQ(level_of(g, ResearchArea::Fuel), 1);
  EXPECT_EQ(g.airline.xp, 150u + 100u);  // completion, then "Innovator"
  EXPECT_TRUE(g.has_achievement("research_first"));

  // Once done, later minutes do nothing more.
  const std::size_t after = g.notifications.size();
  g.minute = 10'000;
  g.process_research();
  EXPECT_EQ(g.notifications.size(), after);
  EXPECT_EQ(level_of(g, ResearchArea::Fuel), 1);
}

// The clock may jump far past the end in one step, so completion has to test for "at or after" the
// end. Here the project ends at 100 and is first processed at 50,000.
TEST(ResearchProcess, LateStepStillCompletes) {
  GameState g = rich_airline(1);
  g.research.active = running(ResearchArea::Cargo, 1, 0, 100);
  g.minute = 50'000;
  g.process_research();
  EXPECT_EQ(level_of(g, ResearchArea::Cargo), 1);
}

TEST(ResearchProcess, NoticeOrder) {
  GameState g = rich_airline(2);
  // Completing a project gives 150 XP, so the airline lands exactly on the threshold of level 3.
  // That puts the level notice between the research notices and the achievement, whose own 100 XP
  // comes last.
  g.airline.xp = level_threshold(3) - 150;
  g.research.active = running(ResearchArea::Operations, 1, 360, 6'120);
  g.minute = 6'120;
  g.process_research();
  const std::vector<std::string> expected = {
      "Research complete | Operations level 1 is now in effect. Cuts turnaround times by 10% and airport fees by 5% "
      "per level.",
      "Feature unlocked | Now available: Weekly schedules.",
      fmt::format("Level 3 reached | Aircraft unlocked: {}. Features unlocked: Leasing, Buy extra slots.",
                  fmt::join(g.unlocked_types_at(3), ", ")),
      "Achievement: Innovator | Complete your first research. +100 XP.",
  };
  EXPECT_EQ(notices(g), expected);
  EXPECT_EQ(g.notifications.back().level, NoteLevel::Success);
  EXPECT_EQ(g.notifications.back().category, NoteCategory::Research);
}

// Seven of the eight areas are covered here; the text for Operations is checked in NoticeOrder.
TEST(ResearchProcess, EffectTextsPerArea) {
  struct Case {
    ResearchArea area;
    const char* text;
  };
  const std::vector<Case> cases = {
      {ResearchArea::Fuel, "Fuel Efficiency level 2 is now in effect. Reduces fuel burn by 3% per level."},
      {ResearchArea::Comfort,
       "Passenger Comfort level 2 is now in effect. Raises passenger demand by 4% and reputation by 0.005 per "
       "flight, per level."},
      {ResearchArea::Maintenance,
       "Maintenance level 2 is now in effect. Reduces aircraft wear and maintenance reserve costs by 10% per level."},
      {ResearchArea::Marketing,
       "Marketing level 2 is now in effect. Raises demand by 3% and marketing campaign effect by 25% per level."},
      {ResearchArea::Cargo, "Cargo Handling level 2 is now in effect. Increases cargo capture by 10% per level."},
      {ResearchArea::Facilities,
       "Airport Facilities level 2 is now in effect. Cuts facility costs by 15% and raises airport handling "
       "capacity by 20% per level."},
      {ResearchArea::RevenueMgmt,
       "Revenue Management level 2 is now in effect. Makes passengers 8% less sensitive to price per level."},
  };
  for (const Case& c : cases) {
    GameState g = airline_at_level(20);
    // With the first-research achievement already held, completing the project does not award it
    // again.
    g.achievements.emplace_back("research_first", 0);
    level_of(g, c.area) = 1;
    // The project is set directly and ends at minute 10. Processing goes by the stored end, so the
    // usual duration does not matter.
    g.research.active = running(c.area, 2, 0, 10);
    g.minute = 10;
    g.process_research();
    ASSERT_FALSE(g.notifications.empty());
    EXPECT_EQ(notices(g)[0], std::string("Research complete | ") + c.text);
  }
}

TEST(ResearchProcess, AllAreasToTheTop) {
  GameState g = rich_airline(4);
  // All 24 projects cost 8 x 15,500,000 = 124,000,000, more than the first 100,000,000 would
  // cover.
  g.post(TxCategory::InitialCapital, 200'000'000, "More capital");
  for (std::size_t a = 0; a < 8; ++a) {
    for (int l = 0; l < 3; ++l) {
      auto area = static_cast<ResearchArea>(a);
      // Each further start also proves that the previous project was cleared and its level raised;
      // otherwise it would be refused or would run the wrong level.
      ASSERT_TRUE(g.start_research(area).has_value());
      // Jumps straight to the end the project recorded, whatever the duration of its level.
      g.minute = g.research.active->end;
      g.process_research();
    }
    EXPECT_EQ(g.can_research(static_cast<ResearchArea>(a)).error(),
              fmt::format("{} research is already at the maximum level.",
                          engine::state::research_area_label(static_cast<ResearchArea>(a))));
  }
  EXPECT_TRUE(g.has_achievement("research_all"));
  // Every project paid once, and the final achievement's cash.
  EXPECT_EQ(g.cash, 300'000'000 - 8 * (1'500'000 + 4'000'000 + 10'000'000) + 20'000'000);
}

TEST(ResearchProgress, ShareOfTimePassed) {
  struct Case {
    std::optional<engine::state::ActiveResearch> active;
    uint64_t minute;
    std::optional<double> share;
  };
  // The share is the time passed over the length: at 3,880 it is 2,880 / 5,760 = 0.5, and it stays
  // between 0 and 1. The start is tested first: a project with no length is at 0.0 in its start
  // minute, which also avoids dividing by zero. One whose end lies before its start is at 1.0 as
  // soon as the start has passed.
  const std::vector<Case> cases = {
      {std::nullopt, 500, std::nullopt},
      {running(ResearchArea::Fuel, 1, 1'000, 6'760), 1'000, 0.0},
      {running(ResearchArea::Fuel, 1, 1'000, 6'760), 3'880, 0.5},
      {running(ResearchArea::Fuel, 1, 1'000, 6'760), 6'760, 1.0},
      {running(ResearchArea::Fuel, 1, 1'000, 6'760), 9'000, 1.0},
      {running(ResearchArea::Fuel, 1, 1'000, 6'760), 10, 0.0},      // before the start
      {running(ResearchArea::Fuel, 1, 1'000, 1'000), 1'000, 0.0},   // no length at all
      {running(ResearchArea::Fuel, 1, 1'000, 500), 1'001, 1.0},     // end before start
  };
  for (const Case& c : cases) {
    GameState g;
    g.research.active = c.active;
    g.minute = c.minute;
    // Both sides are optionals, so "no project" has to come back empty and would not match a share
    // of 0.0.
    EXPECT_EQ(g.research_progress(), c.share);
  }
}

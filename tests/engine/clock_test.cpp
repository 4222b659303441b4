// The minute step, the midnight block, the game speed and the season table.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "data/airports.hpp"
#include "engine/clock.hpp"
#include "engine/demand.hpp"
#include "engine/finance.hpp"
#include "engine/format.hpp"
#include "engine/progression.hpp"
#include "engine/rng.hpp"
#include "engine/setup.hpp"
#include "engine/state.hpp"
#include "game_fixture.hpp"

namespace {

using engine::rng::Rng;
using engine::state::ActiveEvent;
using engine::state::GameState;
using engine::state::MaintJob;
using engine::state::MaintKind;
using engine::state::NoteCategory;
using engine::state::NoteLevel;
using engine::state::ResearchArea;
using engine::state::TxCategory;

// The airline name matters further down: a new game carries a notice titled "Welcome to Clockwork
// Air", and MonthStartNotice has to skip exactly that title when it looks for month notices.
GameState jnb_game() { return game_fixture::jnb_game("Clockwork Air", "CLK"); }

// Sets the experience total straight to the threshold of the wanted level and touches nothing
// else, so the gates see that level while the clock, fleet and cash stay those of a new game.
GameState at_level(uint32_t level) {
  GameState g = jnb_game();
  g.airline.xp = engine::progression::level_threshold(level);
  return g;
}

// Returns the first match in list order, or null when no title matches. The pointer refers into
// the notification list of g, so use it before the game is stepped again.
const engine::state::Notification* find_note(const GameState& g, std::string_view title) {
  for (const auto& n : g.notifications)
    if (n.title == title) return &n;
  return nullptr;
}

// ---------------------------------------------------------------------------
// Season table
// ---------------------------------------------------------------------------

TEST(Season, FactorsAndLabelsByMonth) {
  struct Case {
    uint32_t month;
    double factor;
    const char* label;
  };
  // Months count from 1 for January to 12 for December. Numbers outside that range take the
  // nearest end: 0 reads like January (1.05) and 13 or 1000 like December (1.20). In these rows
  // 1.05 and above is busy, 0.93 and below is quiet, and 0.97 to 1.02 is normal.
  const std::vector<Case> cases = {
      {0, 1.05, "a busy season"},    {1, 1.05, "a busy season"},    {2, 0.92, "a quiet season"},
      {3, 0.98, "a normal season"},  {4, 1.05, "a busy season"},    {5, 0.97, "a normal season"},
      {6, 1.02, "a normal season"},  {7, 1.12, "a busy season"},    {8, 1.10, "a busy season"},
      {9, 0.97, "a normal season"},  {10, 1.00, "a normal season"}, {11, 0.93, "a quiet season"},
      {12, 1.20, "a busy season"},   {13, 1.20, "a busy season"},   {1000, 1.20, "a busy season"},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(engine::time::season_factor(c.month), c.factor) << c.month;
    EXPECT_EQ(engine::time::season_label(c.month), c.label) << c.month;
  }
}

TEST(Season, TheDemandModelReadsTheSameTable) {
  // A step of 7 days is shorter than any month, so no month is jumped over, and 800 days cover two
  // whole years, one of them a leap year.
  for (uint32_t day = 0; day < 800; day += 7) {
    const uint32_t month = engine::time::civil_from_day(day).month;
    // Compared exactly, without a tolerance: both functions must hand back the same double, which
    // a second, slightly different table would break.
    EXPECT_EQ(engine::demand::season_factor_of_day(day), engine::time::season_factor(month)) << day;
  }
}

// ---------------------------------------------------------------------------
// Speed
// ---------------------------------------------------------------------------

// One weekday rule for every reader: day 0 is a Friday, Monday counts 0.
TEST(Weekday, DayZeroIsAFridayAndTheCalendarAgrees) {
  // With Monday as 0, the three expected values follow (day + 4) % 7: day 0 gives 4, day 3 gives 0
  // and day 9 gives 6.
  EXPECT_EQ(engine::time::weekday_of_day(0), 4u) << "day 0 is a Friday";
  EXPECT_EQ(engine::time::weekday_of_day(3), 0u) << "day 3 is the first Monday";
  EXPECT_EQ(engine::time::weekday_of_day(9), 6u) << "day 9 is the second Sunday";
  // Besides the first thirty days, the list takes the turn of the first year, the 146'097 days of
  // a full Gregorian 400-year cycle and a day far beyond it, where a slip in the leap year rule
  // would shift the weekday.
  std::vector<uint64_t> days = {365, 366, 146'097, 1'000'003};
  for (uint64_t day = 0; day < 30; ++day) days.push_back(day);
  for (uint64_t day : days) {
    EXPECT_EQ(engine::time::weekday_of_day(day), engine::time::civil_from_day(day).weekday) << day;
    // date_string takes minutes, hence the multiplication. Its first three characters must be the
    // same short weekday name that weekday_name gives.
    EXPECT_EQ(engine::time::weekday_name(engine::time::weekday_of_day(day)),
              engine::time::date_string(day * engine::time::MINUTES_PER_DAY).substr(0, 3))
        << day;
  }
}

TEST(Speed, SetSpeedChecksTheValueAndTheGates) {
  struct Case {
    uint32_t level;
    uint8_t speed;
    bool ok;
    engine::design::Feature gate;  // what a refusal quotes; ignored for "Unknown speed."
    bool unknown;
  };
  using engine::design::Feature;
  // Speeds 1 and 2 are open from level 1, 4 is open at level 2, and 8 is still shut at level 2 but
  // open at level 4. The unknown values are tried at level 4, where both gates are open, so they
  // can fail for the value alone.
  const std::vector<Case> cases = {
      {1, 1, true, Feature::Speed4x, false},  {1, 2, true, Feature::Speed4x, false},
      {1, 4, false, Feature::Speed4x, false}, {1, 8, false, Feature::Speed8x, false},
      {2, 4, true, Feature::Speed4x, false},  {2, 8, false, Feature::Speed8x, false},
      {4, 8, true, Feature::Speed8x, false},  {4, 0, false, Feature::Speed4x, true},
      {4, 3, false, Feature::Speed4x, true},  {4, 16, false, Feature::Speed4x, true},
      {4, 255, false, Feature::Speed4x, true},
  };
  for (const Case& c : cases) {
    GameState g = at_level(c.level);
    // No refused row asks for 2, so a refusal that still wrote the speed would show up below.
    g.speed = 2;
    const auto r = g.set_speed(c.speed);
    EXPECT_EQ(r.has_value(), c.ok) << int(c.speed) << " at level " << c.level;
    if (c.ok) {
      EXPECT_EQ(g.speed, c.speed);
    } else {
      EXPECT_EQ(g.speed, 2) << "a refusal changes nothing";
      // The conditional evaluates just one side. That matters for the unknown values: at level 4
      // the gate is open, so require() holds no error that could be read.
      EXPECT_EQ(r.error(), c.unknown ? std::string("Unknown speed.") : g.require(c.gate).error());
    }
  }
}

TEST(Speed, ClampHalvesWhatTheGatesRefuse) {
  struct Case {
    uint32_t level;
    uint8_t speed;
    uint8_t expected;
  };
  // The speed is halved until a gate lets it through. At level 1, 8 becomes 4, which is locked
  // too, and then 2; at level 2 the halving stops at 4.
  const std::vector<Case> cases = {
      {2, 8, 4},  // 8x locked, 4x open
      {1, 8, 2},  // both locked
      {1, 4, 2}, {1, 2, 2}, {1, 1, 1}, {4, 8, 8}, {4, 4, 4},
  };
  for (const Case& c : cases) {
    GameState g = at_level(c.level);
    // Written directly, because set_speed would refuse the locked speeds that clamp_speed has to
    // repair.
    g.speed = c.speed;
    g.clamp_speed();
    EXPECT_EQ(g.speed, c.expected) << int(c.speed) << " at level " << c.level;
  }
}

TEST(Speed, TimeSkipFollowsItsGate) {
  GameState g = jnb_game();
  const auto locked = g.can_skip_time();
  ASSERT_FALSE(locked);
  EXPECT_EQ(locked.error(), g.require(engine::design::Feature::TimeSkip).error());
  // The same game is asked again after its experience rises, so the answer has to come from the
  // current total and not from one kept since the first call.
  g.airline.xp = engine::progression::level_threshold(6);
  EXPECT_TRUE(g.can_skip_time());
}

// ---------------------------------------------------------------------------
// The minute step
// ---------------------------------------------------------------------------

TEST(MinuteStep, AdvancesOneMinuteAtATime) {
  GameState g = jnb_game();
  Rng rng = Rng::seeded(1);
  g.step_minute_with(rng);
  // A new game starts at minute 360, 06:00 of day 0. One step gives 361, 99 more give 460 and 40
  // more give 500; advancing by 0 leaves the clock where it is.
  EXPECT_EQ(g.minute, 361u);
  g.advance_with(99, rng);
  EXPECT_EQ(g.minute, 460u);
  g.advance(40);
  EXPECT_EQ(g.minute, 500u);
  g.advance_with(0, rng);
  EXPECT_EQ(g.minute, 500u);
}

TEST(MinuteStep, ASeedReplaysTheSameGame) {
  GameState a = at_level(3);
  a.research.levels[static_cast<std::size_t>(ResearchArea::Operations)] = 1;
  ASSERT_TRUE(a.add_entry(a.aircraft.front().id, a.routes[0].id, 480, {true, true, true, true, true, true, true}, 0,
                          std::nullopt));
  // Copied once the schedule entry is in place, so both games start equal. Each then gets its own
  // generator with the same seed; a shared one would give b the draws that come after those of a.
  GameState b = a;
  Rng ra = Rng::seeded(99);
  Rng rb = Rng::seeded(99);
  a.advance_with(5 * 1440, ra);
  b.advance_with(5 * 1440, rb);
  EXPECT_TRUE(game_fixture::same_state(a, b));
  // Guards against an empty proof: two games in which nothing flew would also be equal.
  EXPECT_GT(a.stats.flights, 0u);
}

TEST(MinuteStep, WorkDueThisMinuteIsDone) {
  GameState g = jnb_game();
  // The step moves the clock on before it settles due work, so an end time of minute + 1 must be
  // honoured by a single call, not by the one after it.
  const uint64_t next = g.minute + 1;
  // A maintenance job, a research project, a staff course, an event and a
  // campaign that all end in the coming minute.
  auto& a = g.aircraft.front();
  // The inspection is expected to add 3 points, from 50 to 53; starting at 50 keeps the result
  // well away from the upper end of the scale.
  a.condition = 50.0;
  a.maintenance = MaintJob{MaintKind::Inspection, g.minute - 100, next, 0, std::nullopt, std::nullopt};
  g.research.active = engine::state::ActiveResearch{ResearchArea::Fuel, 1, g.minute - 100, next};
  g.staff.groups[2].training_until = next;
  ActiveEvent e;
  e.start = g.minute - 10;
  e.end = next;
  g.events.push_back(e);
  g.campaigns.push_back(engine::state::Campaign{engine::state::CampaignKind::Regional, g.minute - 10, next});

  Rng rng = Rng::seeded(3);
  g.step_minute_with(rng);
  EXPECT_FALSE(g.aircraft.front().maintenance);
  EXPECT_DOUBLE_EQ(g.aircraft.front().condition, 53.0);
  EXPECT_FALSE(g.research.active);
  EXPECT_EQ(g.research.levels[static_cast<std::size_t>(ResearchArea::Fuel)], 1);
  EXPECT_FALSE(g.staff.groups[2].training_until);
  EXPECT_TRUE(g.events.empty());
  EXPECT_TRUE(g.campaigns.empty());
  // Expiry is the last work of the step: its notice is the newest.
  EXPECT_EQ(g.notifications.front().title, "Campaign ended");
}

// ---------------------------------------------------------------------------
// Midnight
// ---------------------------------------------------------------------------

TEST(Midnight, DailyFinanceIsBookedOnTheEndedDay) {
  GameState g = jnb_game();
  Rng rng = Rng::seeded(5);
  // From the start at minute 360 this runs 1079 steps and stops at 23:59 of day 0, so that the
  // next step is the midnight one.
  g.advance_with(1439 - g.minute, rng);
  ASSERT_EQ(g.minute, 1439u);
  // Entries from this index on were posted by the midnight step, which keeps earlier bookings of
  // the day out of the search.
  const std::size_t entries = g.ledger.entries.size();
  g.step_minute_with(rng);
  EXPECT_EQ(g.minute, 1440u);

  bool salaries = false;
  for (std::size_t i = entries; i < g.ledger.entries.size(); ++i) {
    const auto& t = g.ledger.entries[i];
    if (t.category == TxCategory::Salaries) {
      salaries = true;
      // The clock already shows 1440, yet the salaries carry the last minute of day 0. Stamped
      // with the new time, they would count towards day 1.
      EXPECT_EQ(t.time, 1439u) << t.description;
    }
  }
  EXPECT_TRUE(salaries);
  ASSERT_FALSE(g.reports.empty());
  const auto& day0 = g.reports.front();
  EXPECT_EQ(day0.day, 0u);
  EXPECT_LT(day0.cats[engine::state::tx_index(TxCategory::Salaries)], 0);
  EXPECT_EQ(day0.cash_end, g.cash) << "the snapshot follows the daily finance";
  // A report for day 1 may or may not exist yet; if it does, it must hold no salaries.
  for (const auto& r : g.reports) {
    if (r.day == 1) {
      EXPECT_EQ(r.cats[engine::state::tx_index(TxCategory::Salaries)], 0);
    }
  }
}

TEST(Midnight, ProfitDayGivesExperienceAndBestDay) {
  struct Case {
    int64_t income;
    bool xp;
  };
  // Without the windfall the daily costs leave day 0 with a loss, which must give neither
  // experience nor a new best day.
  for (const Case c : {Case{5'000'000, true}, Case{0, false}}) {
    GameState g = jnb_game();
    // Granted already, so the check adds no experience of its own.
    g.achievements.emplace_back("profit_day", 0);
    g.stats.best_day_profit = 0;
    if (c.income > 0) g.post(TxCategory::OtherIncome, c.income, "Windfall");
    Rng rng = Rng::seeded(8);
    g.advance_with(1439 - g.minute, rng);
    // Read one minute before midnight, so experience earned earlier in the day does not blur the
    // 40 points for a profitable day.
    const uint64_t xp = g.airline.xp;
    g.step_minute_with(rng);
    ASSERT_EQ(g.reports.front().day, 0u);
    // Worked out from the closed report, after the daily costs. The best day must equal this
    // figure and not the bare 5'000'000 of income.
    const int64_t profit = engine::finance::operating_profit(g.reports.front());
    EXPECT_EQ(g.airline.xp - xp, c.xp ? 40u : 0u) << c.income;
    if (c.xp) {
      EXPECT_EQ(g.stats.best_day_profit, profit);
    } else {
      EXPECT_EQ(g.stats.best_day_profit, 0) << "a loss leaves the best day alone";
    }
  }
}

TEST(Midnight, MonthStartNotice) {
  struct Case {
    uint64_t day;  // the new day
    const char* title;
    const char* text;
  };
  // The day numbers add up the month lengths from day 0, 1 January: 31 is 1 February, 31 + 28 = 59
  // is 1 March and 365 is the next 1 January. The percentage is the season factor times 100, so
  // 0.92 reads 92%.
  const std::vector<Case> cases = {
      {31, "Welcome to February", "Expect a quiet season: travel demand is at 92% of the yearly average."},
      {59, "Welcome to March", "Expect a normal season: travel demand is at 98% of the yearly average."},
      {181, "Welcome to July", "Expect a busy season: travel demand is at 112% of the yearly average."},
      {334, "Welcome to December", "Expect a busy season: travel demand is at 120% of the yearly average."},
      {365, "Welcome to January", "Expect a busy season: travel demand is at 105% of the yearly average."},
      {1, nullptr, nullptr},   // 2 January: no notice; 1 January 2027 never gets one
      {32, nullptr, nullptr},  // 2 February
  };
  for (const Case& c : cases) {
    GameState g = jnb_game();
    // Jumps to the last minute of the day before instead of playing up to it: for day 31 that is
    // 31 * 1440 - 1 = 44'639.
    g.minute = c.day * 1440 - 1;
    Rng rng = Rng::seeded(c.day);
    g.step_minute_with(rng);
    bool found = false;
    for (const auto& n : g.notifications) {
      // rfind with position 0 can match at the very start alone, so this is a test for the prefix.
      if (n.title.rfind("Welcome to ", 0) != 0 || n.title == "Welcome to Clockwork Air") continue;
      found = true;
      ASSERT_NE(c.title, nullptr) << "unexpected " << n.title;
      EXPECT_EQ(n.title, c.title);
      EXPECT_EQ(n.text, c.text);
      EXPECT_EQ(n.level, NoteLevel::Info);
      EXPECT_EQ(n.category, NoteCategory::Event);
      // Unlike the salaries, the notice belongs to the new day and carries its first minute.
      EXPECT_EQ(n.time, c.day * 1440);
    }
    EXPECT_EQ(found, c.title != nullptr) << c.day;
  }
}

TEST(Midnight, TheFirstFebruaryNoticeComesAtItsMinute) {
  GameState g = jnb_game();
  g.settings.autosave = false;
  Rng rng = Rng::seeded(2027);
  // Plays through January minute by minute, where MonthStartNotice jumps, and stops at the same
  // 44'639, one step before the notice is due.
  g.advance_with(44'639 - g.minute, rng);
  EXPECT_EQ(find_note(g, "Welcome to February"), nullptr);
  g.step_minute_with(rng);
  EXPECT_NE(find_note(g, "Welcome to February"), nullptr);
}

TEST(Midnight, AutosaveIsRequestedOnlyAtMidnightAndOnlyWhenOn) {
  for (const bool on : {true, false}) {
    GameState g = jnb_game();
    g.settings.autosave = on;
    Rng rng = Rng::seeded(11);
    g.advance_with(1439 - g.minute, rng);
    EXPECT_FALSE(g.autosave_due);
    g.step_minute_with(rng);
    EXPECT_EQ(g.autosave_due, on);
    // Cleared by hand, as whoever takes up the request would do, so that a new request can be told
    // from the old one. The 1439 minutes that follow end at 2879, just short of the next midnight.
    g.autosave_due = false;
    g.advance_with(1439, rng);
    EXPECT_FALSE(g.autosave_due) << "no request between midnights";
  }
}

TEST(Midnight, TheDayEndsWithDriftsAndTheFuelWalk) {
  GameState g = jnb_game();
  g.routes[0].popularity = 1.2;
  g.minute = 2 * 1440 - 1;
  Rng rng = Rng::seeded(21);
  g.step_minute_with(rng);
  // Popularity moves towards 1.0 by 0.002, which is 1% of the 0.2 it lies above it. The small
  // tolerance allows for rounding.
  EXPECT_NEAR(g.routes[0].popularity, 1.198, 1e-12);
  EXPECT_NE(g.fuel_index, 1.0);
}

}  // namespace

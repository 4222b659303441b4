/*
 * Checks the daily tasks from end to end: numbering calendar days, seeding and drawing tasks from
 * the design's pool, scaling targets and rewards with the level, advancing progress on events, and
 * paying claims, bonuses and the streak. The tests mostly build a fresh GameState, set the fields
 * that matter by hand, make one or more calls and compare exact results, so the rows of a table
 * cannot affect one another. Small builders make tasks and events with neutral defaults. The
 * expected numbers rest on the built-in pool and the level thresholds, so changing either shows up
 * here.
 */
#include "engine/daily.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <stdexcept>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "engine/hash.hpp"
#include "engine/state.hpp"
#include "progression_fixture.hpp"

using engine::daily::DailyTask;
using engine::daily::TaskEvent;
using engine::design::Reward;
using engine::design::TaskDef;
using engine::design::TaskKind;
using engine::progression::level_threshold;
using engine::state::GameState;
using engine::state::NoteCategory;
using engine::state::NoteLevel;
using engine::state::ResearchArea;
using engine::state::TxCategory;
using namespace progression_fixture;

namespace {

constexpr int32_t DAY = 739'982;  // 1 January 2027

// Leaves progress and claimed at their defaults, which gives an unfinished task that events can
// still advance.
DailyTask task(TaskKind kind, uint64_t target, double threshold = 0.0, Reward reward = {150'000, 40}) {
  DailyTask t;
  t.kind = kind;
  t.target = target;
  t.threshold = threshold;
  t.reward = reward;
  return t;
}

DailyTask done(TaskKind kind, uint64_t target, Reward reward = {150'000, 40}) {
  DailyTask t = task(kind, target, 0.0, reward);
  // Uses effective_target because progress may be kept in a finer unit than target: a cargo target
  // of 25 tonnes is finished at 25,000 kilograms.
  t.progress = t.effective_target();
  return t;
}

// Returns the first entry of the kind, as a reference into the pool of g. The reference lasts only
// as long as that pool is neither replaced nor resized, so tests that rebuild the pool take copies
// first.
const TaskDef& entry(const GameState& g, TaskKind kind) {
  for (const TaskDef& e : g.design.daily.pool)
    if (e.kind == kind) return e;
  throw std::runtime_error("no pool entry");
}

// The passenger and seat counts come first here, while the event itself starts with on_time. The
// defaults describe an on-time flight without cargo that is too short, at 500 km, for the 2,000 km
// long-haul threshold.
TaskEvent landed(uint32_t pax, uint32_t seats, bool on_time = true, uint32_t cargo = 0, uint64_t dest = 0,
                 double km = 500.0) {
  return TaskEvent{TaskEvent::FlightLanded{on_time, pax, seats, cargo, dest, km}};
}
TaskEvent profit(int64_t p) { return TaskEvent{TaskEvent::ProfitDay{p}}; }
TaskEvent cancelled() { return TaskEvent{TaskEvent::FlightCancelled{}}; }

// A level-20 airline for which every kind but the disabled one may be drawn.
GameState everything_open() {
  GameState g = airline_at_level(20);
  // Cargo tasks need their research as well as the level, so every area is raised.
  g.research.levels.fill(3);
  // Featured-destination tasks pick from the destinations of the routes, so at least one route
  // must exist. These three give CPT, DUR and JNB.
  add_route(g, "JNB", "CPT");
  add_route(g, "JNB", "DUR");
  add_route(g, "CPT", "JNB");
  return g;
}

// Counts how many tasks of each kind come up from DAY onwards. Each day is drawn directly from the
// constant state, without a refresh, so no claim or level change from one day can influence the
// next.
std::map<TaskKind, int> kinds_over_days(const GameState& g, int days) {
  std::map<TaskKind, int> seen;
  for (int32_t d = DAY; d < DAY + days; ++d)
    for (const DailyTask& t : g.draw_daily_tasks(d)) seen[t.kind] += 1;
  return seen;
}

}  // namespace

// ---------------------------------------------------------------------------
// Calendar and seed
// ---------------------------------------------------------------------------

TEST(DailyCalendar, DayNumbers) {
  // Day 1 is 1 January of year 1, and the count runs on below it. Year 0 is a leap year in this
  // calendar, so its 366 days span -365 to 0.
  struct Case {
    int32_t y;
    uint32_t m, d;
    int32_t n;
  };
  const std::vector<Case> cases = {
      {1, 1, 1, 1},           {1, 1, 2, 2},           {1, 12, 31, 365},       {2, 1, 1, 366},
      {1600, 2, 29, 584'082}, {1970, 1, 1, 719'163},  {2000, 3, 1, 730'180},  {2024, 2, 29, 738'945},
      {2027, 1, 1, 739'982},  {0, 12, 31, 0},         {0, 1, 1, -365},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(fmt::format("{}-{}-{}", c.y, c.m, c.d));
    EXPECT_EQ(engine::daily::day_number(c.y, c.m, c.d), c.n);
  }
}

// Covers the places where a leap rule or a month length could slip: 2024 has a 29 February, while
// 2023 and 2100 go straight from the 28th to 1 March, 2100 being a century not divisible by 400.
TEST(DailyCalendar, ConsecutiveDatesDifferByOne) {
  struct Pair {
    int32_t y1;
    uint32_t m1, d1;
    int32_t y2;
    uint32_t m2, d2;
  };
  const std::vector<Pair> pairs = {
      {2024, 2, 28, 2024, 2, 29}, {2024, 2, 29, 2024, 3, 1}, {2023, 2, 28, 2023, 3, 1},
      {1999, 12, 31, 2000, 1, 1}, {2100, 2, 28, 2100, 3, 1}, {2026, 4, 30, 2026, 5, 1},
  };
  for (const Pair& p : pairs) {
    EXPECT_EQ(engine::daily::day_number(p.y2, p.m2, p.d2) - engine::daily::day_number(p.y1, p.m1, p.d1), 1);
  }
  // The result depends on the clock of the machine, so this is only a loose bound about ten years
  // before DAY.
  EXPECT_GT(engine::daily::local_day_number(), DAY - 3650);
}

TEST(DailyCalendar, SeedIsCodeHashXorDay) {
  const uint64_t h = engine::hash::fnv1a64("TA");
  EXPECT_EQ(engine::daily::draw_seed("TA", 5), h ^ 5u);
  // Widening -1 to 64 bits sets every bit, and XOR with all ones flips the whole hash. Widening
  // through an unsigned 32-bit type would flip only the lower half.
  EXPECT_EQ(engine::daily::draw_seed("TA", -1), ~h);  // sign-extended
  EXPECT_EQ(engine::daily::draw_seed("", 0), engine::hash::FNV_OFFSET);
}

// ---------------------------------------------------------------------------
// Level factors
// ---------------------------------------------------------------------------

TEST(DailyLevels, Targets) {
  // Targets grow in a straight line with the level. Flights go from 10 at level 1 to 18 at level
  // 3, which is 4 more per level, and the profit target is a million per level.
  struct Case {
    uint32_t level;
    TaskKind kind;
    uint64_t target;
  };
  const std::vector<Case> cases = {
      {1, TaskKind::FlyFlights, 10},     {1, TaskKind::CarryPax, 1'100},     {1, TaskKind::FullPlanes, 6},
      {1, TaskKind::OnTimeStreak, 10},   {1, TaskKind::FeaturedDest, 4},     {1, TaskKind::NewRoute, 1},
      {1, TaskKind::HealthyFleet, 1},    {1, TaskKind::ProfitDay, 1'000'000}, {2, TaskKind::ProfitDay, 2'000'000},
      {3, TaskKind::FlyFlights, 18},     {5, TaskKind::CargoTonnes, 45},     {20, TaskKind::CarryPax, 6'800},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(fmt::format("level {} kind {}", c.level, engine::design::task_kind_name(c.kind)));
    GameState g = airline_at_level(c.level);
    EXPECT_EQ(g.task_target(entry(g, c.kind)), c.target);
  }
  // Never below one, and rounded half away from zero.
  GameState g = airline_at_level(1);
  // A default entry has nothing to scale and works out at 0, which is raised to 1 so that a task
  // cannot be finished before it starts.
  TaskDef zero;
  EXPECT_EQ(g.task_target(zero), 1u);
  TaskDef negative;
  negative.target_base = -50;
  EXPECT_EQ(g.task_target(negative), 1u);
  // At level 1 this gives 2.0 + 0.5 × 1 = 2.5, which rounds to 3. Rounding half to even would give
  // 2.
  TaskDef half;
  half.target_base = 2.0;
  half.target_per_level = 0.5;
  EXPECT_EQ(g.task_target(half), 3u);
}

TEST(DailyLevels, Rewards) {
  GameState one = airline_at_level(1);
  // At level 1 the factor is 1, so each entry pays exactly the amounts written in the pool.
  for (const TaskDef& e : one.design.daily.pool) EXPECT_EQ(one.task_reward(e), (Reward{e.cash, e.xp}));

  GameState three = airline_at_level(3);
  // Rewards grow by 0.15 for each level above the first, so level 3 has the factor 1.3: 150,000
  // becomes 195,000 and 40 becomes 52.
  EXPECT_EQ(three.task_reward(entry(three, TaskKind::FlyFlights)), (Reward{195'000, 52}));
  EXPECT_EQ(three.task_reward(entry(three, TaskKind::ProfitDay)), (Reward{390'000, 78}));
  // The first reward of the pair is for finishing all tasks of the day, the second for the
  // seven-day streak. Both grow by the same factor as the single tasks.
  EXPECT_EQ(three.daily_bonus_preview(), (std::pair{Reward{650'000, 130}, Reward{3'900'000, 650}}));
  EXPECT_EQ(one.daily_bonus_preview(), (std::pair{Reward{500'000, 100}, Reward{3'000'000, 500}}));
}

// The factor is 1 + growth × (level - 1), with the level worked out from the experience. 500
// points make level 2, so a growth of 0.5 gives 1.5 and one of -3.0 gives -2. Results too large
// for their type stop at its maximum instead of wrapping.
TEST(DailyLevels, ScaledRoundsHalfAwayAndClamps) {
  struct Case {
    uint64_t experience;
    double growth;
    int64_t cash;
    uint64_t xp;
    Reward out;
  };
  const std::vector<Case> cases = {
      {0, 0.5, 5, 1, {5, 1}},                          // level 1: factor 1
      {500, 0.5, 5, 1, {8, 2}},                        // 7.5 and 1.5 round up
      {500, 0.5, -5, 3, {-8, 5}},                      // -7.5 rounds away from zero
      {500, -3.0, 100, 10, {-200, 0}},                 // a negative xp becomes 0
      {level_threshold(20), 1e30, 1, 1, {INT64_MAX, UINT64_MAX}},
  };
  for (const Case& c : cases) EXPECT_EQ(GameState::scaled(c.experience, c.growth, c.cash, c.xp), c.out);
}

// ---------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------

TEST(DailyDraw, SameInputsSameTasks) {
  const GameState g = everything_open();
  for (int32_t d = DAY; d < DAY + 20; ++d) {
    // The same state and day must give equal tasks on each call, because the draw is seeded from
    // the airline code and the day and keeps no generator state between calls.
    const auto first = g.draw_daily_tasks(d);
    EXPECT_EQ(first, g.draw_daily_tasks(d));
    GameState copy = g;
    copy.cash = 12345;  // not an input of the draw
    copy.notifications.clear();
    EXPECT_EQ(first, copy.draw_daily_tasks(d));
    // The refresh must store exactly what the direct draw returned, so a caller can use either to
    // learn the tasks of a day.
    copy.refresh_daily_tasks(d);
    EXPECT_EQ(copy.daily.tasks, first);
  }
}

TEST(DailyDraw, DifferentDayOrCodeDrawsAnew) {
  const GameState g = everything_open();
  GameState other = g;
  other.airline.code = "XB";
  // Holds the distinct lists of kinds. Draw order is fixed within a day, so two days with the same
  // kinds count as one entry.
  std::set<std::vector<TaskKind>> sets;
  bool code_matters = false;
  for (int32_t d = DAY; d < DAY + 30; ++d) {
    std::vector<TaskKind> kinds;
    for (const DailyTask& t : g.draw_daily_tasks(d)) kinds.push_back(t.kind);
    sets.insert(kinds);
    // One differing day is enough, since two different seeds may still happen to draw the same
    // tasks on some days.
    if (g.draw_daily_tasks(d) != other.draw_daily_tasks(d)) code_matters = true;
  }
  EXPECT_GT(sets.size(), 5u);
  EXPECT_TRUE(code_matters);

  // Nothing was finished on the first day, so the second refresh pays no experience, the level
  // stays put, and the tasks must match a draw made directly from g.
  GameState s = g;
  s.refresh_daily_tasks(DAY);
  s.refresh_daily_tasks(DAY + 1);
  EXPECT_EQ(s.daily.day, DAY + 1);
  EXPECT_EQ(s.daily.tasks, g.draw_daily_tasks(DAY + 1));
}

TEST(DailyDraw, TasksFollowTheirPoolEntries) {
  const GameState g = everything_open();
  std::set<uint64_t> dests;
  // Collects the valid choices for a featured airport, whatever the order of the routes.
  for (const auto& r : g.routes) dests.insert(r.dest);
  for (int32_t d = DAY - 50; d < DAY + 50; ++d) {
    const auto tasks = g.draw_daily_tasks(d);
    ASSERT_EQ(tasks.size(), 3u);
    for (std::size_t i = 0; i < tasks.size(); ++i) {
      const DailyTask& t = tasks[i];
      const TaskDef& e = entry(g, t.kind);
      // The comparison is strict, so it also rules out two tasks of the same kind on one day.
      if (i > 0) {
        EXPECT_LT(tasks[i - 1].kind, t.kind);  // pool order = kind order in the built-in pool
      }
      EXPECT_EQ(t.target, g.task_target(e));
      EXPECT_EQ(t.reward, g.task_reward(e));
      EXPECT_EQ(t.progress, 0u);
      EXPECT_FALSE(t.claimed);
      // A threshold set in the pool entry wins, and the default for the kind fills in only when
      // the entry has none.
      EXPECT_EQ(t.threshold, e.threshold.value_or(engine::daily::default_threshold(t.kind)));
      if (t.kind == TaskKind::FeaturedDest) {
        // An assertion, because the next line reads the value and must not run when it is absent.
        ASSERT_TRUE(t.featured.has_value());
        EXPECT_TRUE(dests.count(*t.featured));
      } else {
        EXPECT_FALSE(t.featured.has_value());
      }
    }
  }
}

TEST(DailyDraw, DefaultThresholds) {
  EXPECT_EQ(engine::daily::default_threshold(TaskKind::FullPlanes), 0.85);
  EXPECT_EQ(engine::daily::default_threshold(TaskKind::LongHaul), 2000.0);
  EXPECT_EQ(engine::daily::default_threshold(TaskKind::HealthyFleet), 70.0);
  EXPECT_EQ(engine::daily::default_threshold(TaskKind::FlyFlights), 0.0);

  GameState g = airline_at_level(1);
  // The braces copy both entries before the assignment replaces the pool that they refer into.
  g.design.daily.pool = {entry(g, TaskKind::FullPlanes), entry(g, TaskKind::HealthyFleet)};
  // One entry loses its threshold and the other gets an unusual one, which shows the default and
  // the override side by side.
  g.design.daily.pool[0].threshold.reset();
  g.design.daily.pool[1].threshold = 55.0;
  const auto tasks = g.draw_daily_tasks(DAY);
  ASSERT_EQ(tasks.size(), 2u);  // fewer candidates than slots: all of them
  EXPECT_EQ(tasks[0].threshold, 0.85);
  EXPECT_EQ(tasks[1].threshold, 55.0);
}

// Each row changes one condition of an airline that is otherwise fully open, then looks at many
// days. Rows come in pairs where possible, so a kind that is missing can be put down to the
// changed condition and not to chance. The pool has fly_flights first and train_staff last, which
// the front() and back() calls depend on.
TEST(DailyDraw, LockedOrDisabledKindsAreNeverDrawn) {
  struct Case {
    const char* name;
    std::function<void(GameState&)> setup;
    TaskKind kind;
    bool drawn;
  };
  const std::vector<Case> cases = {
      {"featured with routes", [](GameState&) {}, TaskKind::FeaturedDest, true},
      {"featured without routes", [](GameState& g) { g.routes.clear(); }, TaskKind::FeaturedDest, false},
      {"long haul with international", [](GameState& g) { g.airline.xp = level_threshold(4); }, TaskKind::LongHaul,
       true},
      {"long haul without international",
       [](GameState& g) {
         g.airline.xp = level_threshold(4);
         g.design.unlocks[engine::design::Feature::International].level = 5;
       },
       TaskKind::LongHaul, false},
      {"cargo with its feature", [](GameState& g) { g.airline.xp = level_threshold(4); }, TaskKind::CargoTonnes,
       true},
      {"cargo without its research",
       [](GameState& g) {
         g.airline.xp = level_threshold(4);
         g.research.levels[static_cast<std::size_t>(ResearchArea::Cargo)] = 0;
       },
       TaskKind::CargoTonnes, false},
      {"cargo below its level", [](GameState& g) { g.airline.xp = level_threshold(3); }, TaskKind::CargoTonnes,
       false},
      {"disabled train_staff", [](GameState&) {}, TaskKind::TrainStaff, false},
      {"enabled train_staff", [](GameState& g) { g.design.daily.pool.back().enabled = true; }, TaskKind::TrainStaff,
       true},
      {"disabled fly_flights", [](GameState& g) { g.design.daily.pool.front().enabled = false; },
       TaskKind::FlyFlights, false},
      {"invest below min level", [](GameState& g) { g.airline.xp = level_threshold(1); }, TaskKind::Invest, false},
      {"invest at min level", [](GameState& g) { g.airline.xp = level_threshold(2); }, TaskKind::Invest, true},
      {"no_cancel_day below min level", [](GameState& g) { g.airline.xp = 0; }, TaskKind::NoCancelDay, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameState g = everything_open();
    c.setup(g);
    // A permitted kind only has to turn up once in 300 days, while a locked one must be absent
    // from all of them.
    auto seen = kinds_over_days(g, 300);
    // The lookup adds a zero count for a kind that was not drawn, which is why the map is not
    // const.
    EXPECT_EQ(seen[c.kind] > 0, c.drawn) << seen[c.kind];
  }
}

// A kind takes its place from its first entry in the pool, even a disabled one, but its values
// from its first enabled entry. Here the disabled passenger entry still puts that kind ahead of
// flights, while the target of 77 comes from the enabled entry further down.
TEST(DailyDraw, OneTaskPerKindOrderedByFirstPoolEntry) {
  GameState g = airline_at_level(1);
  TaskDef carry_off = entry(g, TaskKind::CarryPax);
  carry_off.enabled = false;
  TaskDef fly = entry(g, TaskKind::FlyFlights);
  TaskDef carry_on = entry(g, TaskKind::CarryPax);
  carry_on.target_base = 77;
  carry_on.target_per_level = 0;
  TaskDef fly_again = fly;
  fly_again.target_base = 999;
  g.design.daily.pool = {carry_off, fly, carry_on, fly_again};
  for (int32_t d = DAY; d < DAY + 10; ++d) {
    const auto tasks = g.draw_daily_tasks(d);
    ASSERT_EQ(tasks.size(), 2u);
    EXPECT_EQ(tasks[0].kind, TaskKind::CarryPax);  // its kind appears first in the pool
    EXPECT_EQ(tasks[0].target, 77u);
    EXPECT_EQ(tasks[1].kind, TaskKind::FlyFlights);
    EXPECT_EQ(tasks[1].target, 10u);  // the first entry of the kind, not the second
  }
}

TEST(DailyDraw, FeaturedAirportIsStableAndNamesItsCity) {
  GameState g = airline_at_level(1);
  add_route(g, "JNB", "CPT");
  // With a single entry and a single route there is just one possible task, so the result does not
  // depend on the seed.
  g.design.daily.pool = {entry(g, TaskKind::FeaturedDest)};
  const auto tasks = g.draw_daily_tasks(DAY);
  ASSERT_EQ(tasks.size(), 1u);
  EXPECT_EQ(tasks[0].featured, row("CPT"));
  EXPECT_EQ(engine::daily::task_text(tasks[0]), "Fly into Cape Town 4 times");
}

// ---------------------------------------------------------------------------
// Refresh
// ---------------------------------------------------------------------------

TEST(DailyRefresh, SameDayLeavesTheTasksAlone) {
  GameState g = everything_open();
  g.refresh_daily_tasks(DAY);
  // These values differ from those of a new draw, so a refresh that redrew or reset anything would
  // be noticed.
  g.daily.tasks[0].progress = 1;
  g.daily.on_time_run = 4;
  const auto kept = g.daily;
  g.refresh_daily_tasks(DAY);
  EXPECT_EQ(g.daily, kept);
}

// With no day drawn before, there is no old set to judge, so the streak stands and nothing is
// paid. The cancellation count survives because it belongs to the game day, not the calendar day,
// while the on-time run and the bonus flag start again with the new set.
TEST(DailyRefresh, FirstDrawClaimsNothingAndKeepsTheStreak) {
  GameState g = everything_open();
  g.daily.streak = 5;
  g.daily.game_day_cancels = 2;
  g.daily.on_time_run = 3;
  g.daily.bonus_paid = true;
  g.refresh_daily_tasks(DAY);
  EXPECT_EQ(g.daily.day, DAY);
  EXPECT_EQ(g.daily.streak, 5u);
  EXPECT_EQ(g.daily.game_day_cancels, 2u);
  EXPECT_EQ(g.daily.on_time_run, 0u);
  EXPECT_FALSE(g.daily.bonus_paid);
  EXPECT_TRUE(g.notifications.empty());
}

// Changing the day first claims whatever is finished, then judges the streak. It lives on only if
// every old task was done and the new day is the very next one. A move to an earlier date keeps
// the streak but still draws new tasks, and an empty set counts as not complete.
TEST(DailyRefresh, StreakAcrossDays) {
  struct Case {
    const char* name;
    std::vector<DailyTask> old_tasks;
    bool bonus_paid;
    uint32_t streak_before;
    int32_t next_day;
    uint32_t streak_after;
    int64_t cash_paid;
  };
  // Already paid, so the change of day must not pay it a second time.
  DailyTask claimed = done(TaskKind::FlyFlights, 1);
  claimed.claimed = true;
  const std::vector<Case> cases = {
      {"complete and claimed", {claimed, claimed}, true, 2, DAY + 1, 2, 0},
      {"finished, claimed at the change", {claimed, done(TaskKind::NewRoute, 1)}, false, 2, DAY + 1, 3,
       150'000 + 500'000},
      {"seventh day at the change", {claimed, done(TaskKind::NewRoute, 1)}, false, 6, DAY + 1, 0,
       150'000 + 500'000 + 3'000'000},
      {"one unfinished", {done(TaskKind::NewRoute, 1), task(TaskKind::FlyFlights, 5)}, false, 4, DAY + 1, 0,
       150'000},
      {"a day skipped", {claimed, claimed}, true, 4, DAY + 2, 0, 0},
      {"no tasks", {}, false, 4, DAY + 1, 0, 0},
      {"clock set back", {claimed, claimed}, true, 4, DAY - 3, 4, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameState g = airline_at_level(1);
    g.daily.day = DAY;
    g.daily.tasks = c.old_tasks;
    g.daily.bonus_paid = c.bonus_paid;
    g.daily.streak = c.streak_before;
    g.refresh_daily_tasks(c.next_day);
    EXPECT_EQ(g.daily.streak, c.streak_after);
    // The airline starts with no cash, so the balance is exactly what the change of day paid out.
    EXPECT_EQ(g.cash, c.cash_paid);
    EXPECT_EQ(g.daily.day, c.next_day);
    // Drawn from g after the refresh, so the level reached through the claims applies. The
    // seventh-day row earns 40 + 100 + 500 = 640 experience, which is past the 500 needed for
    // level 2.
    EXPECT_EQ(g.daily.tasks, g.draw_daily_tasks(c.next_day));
    EXPECT_FALSE(g.daily.bonus_paid);
  }
}

TEST(DailyRefresh, DrawUsesTheLevelAfterTheAutomaticClaims) {
  GameState g = airline_at_level(1);
  // The finished task adds 40 and brings this to 500, the start of level 2. The bonus is marked as
  // paid so that no other experience comes in.
  g.airline.xp = 460;
  g.daily.day = DAY;
  g.daily.tasks = {done(TaskKind::FlyFlights, 1, {0, 40})};
  g.daily.bonus_paid = true;
  g.refresh_daily_tasks(DAY + 1);
  EXPECT_EQ(g.airline_level(), 2u);
  GameState level2 = airline_at_level(2);
  level2.airline.xp = g.airline.xp;
  EXPECT_EQ(g.daily.tasks, level2.draw_daily_tasks(DAY + 1));
}

// ---------------------------------------------------------------------------
// Events
// ---------------------------------------------------------------------------

TEST(DailyEvents, EachKindAdvancesOnItsEvent) {
  // The progress is that of the single task after all events of the row have been sent in order.
  struct Case {
    const char* name;
    DailyTask task;
    std::function<void(GameState&)> setup;
    std::vector<TaskEvent> events;
    uint64_t progress;
  };
  DailyTask featured = task(TaskKind::FeaturedDest, 4);
  // An arbitrary destination number, matched by one of the two landings in its row and missed by
  // the other.
  featured.featured = 7;
  DailyTask claimed = task(TaskKind::FlyFlights, 5);
  claimed.claimed = true;
  auto none = [](GameState&) {};
  // Returns a setup step that adds one aircraft per condition. The list is captured by value
  // because the step runs later, when the parameter no longer exists.
  auto fleet = [](std::vector<double> conditions) {
    return [conditions](GameState& g) {
      for (double c : conditions) add_aircraft(g, "AT76", c);
    };
  };
  // Progress stops at the target and keeps the best value reached: a run of three followed by a
  // late landing and one more stays at 3, and profits of 700,000 and 300,000 leave 700,000, not
  // their sum. A profit event closes the game day, so a day without cancellations counts even at a
  // loss. Limits differ: exactly 85% full or exactly 2,000 km counts, but an aircraft at exactly
  // 70% condition does not. Flights without seats and empty fleets do not count.
  const std::vector<Case> cases = {
      {"fly: landing", task(TaskKind::FlyFlights, 5), none, {landed(10, 70), landed(0, 70, false)}, 2},
      {"fly: other events", task(TaskKind::FlyFlights, 5), none, {cancelled(), profit(5), TaskEvent{TaskEvent::RouteOpened{}}}, 0},
      {"fly: capped", task(TaskKind::FlyFlights, 1), none, {landed(1, 1), landed(1, 1)}, 1},
      {"fly: claimed tasks stay", claimed, none, {landed(1, 1)}, 0},
      {"pax", task(TaskKind::CarryPax, 1'000), none, {landed(150, 180), landed(60, 70)}, 210},
      {"pax: capped", task(TaskKind::CarryPax, 100), none, {landed(150, 180)}, 100},
      {"full planes", task(TaskKind::FullPlanes, 6, 0.85), none,
       {landed(85, 100), landed(84, 100), landed(0, 0), landed(100, 100)}, 2},
      {"on time run", task(TaskKind::OnTimeStreak, 10), none,
       {landed(1, 1), landed(1, 1), landed(1, 1), landed(1, 1, false), landed(1, 1)}, 3},
      {"on time run: cancellation breaks it", task(TaskKind::OnTimeStreak, 10), none,
       {landed(1, 1), cancelled(), landed(1, 1), landed(1, 1)}, 2},
      {"on time run: capped at target", task(TaskKind::OnTimeStreak, 2), none,
       {landed(1, 1), landed(1, 1), landed(1, 1)}, 2},
      {"no cancel day", task(TaskKind::NoCancelDay, 1), none, {profit(-5)}, 1},
      {"no cancel day: cancelled", task(TaskKind::NoCancelDay, 1), none, {cancelled(), profit(10)}, 0},
      {"no cancel day: next day clean", task(TaskKind::NoCancelDay, 1), none, {cancelled(), profit(10), profit(10)}, 1},
      {"profit: loss keeps progress", task(TaskKind::ProfitDay, 1'000'000), none, {profit(-300'000)}, 0},
      {"profit: best day", task(TaskKind::ProfitDay, 1'000'000), none,
       {profit(700'000), profit(300'000), profit(-1)}, 700'000},
      {"profit: capped", task(TaskKind::ProfitDay, 1'000'000), none, {profit(5'000'000)}, 1'000'000},
      {"featured", featured, none, {landed(1, 1, true, 0, 7), landed(1, 1, true, 0, 8)}, 1},
      {"featured: none set", task(TaskKind::FeaturedDest, 4), none, {landed(1, 1, true, 0, 0)}, 0},
      {"long haul", task(TaskKind::LongHaul, 2, 2000.0), none,
       {landed(1, 1, true, 0, 0, 2000.0), landed(1, 1, true, 0, 0, 1999.9)}, 1},
      {"new route", task(TaskKind::NewRoute, 2), none, {TaskEvent{TaskEvent::RouteOpened{}}, landed(1, 1)}, 1},
      {"cargo in kilograms", task(TaskKind::CargoTonnes, 25), none,
       {landed(0, 0, true, 20'000), landed(0, 0, true, 4'000)}, 24'000},
      {"cargo: finished at the target", task(TaskKind::CargoTonnes, 25), none,
       {landed(0, 0, true, 20'000), landed(0, 0, true, 5'000), landed(0, 0, true, 9'000)}, 25'000},
      {"healthy: empty fleet", task(TaskKind::HealthyFleet, 1, 70.0), none, {landed(1, 1), profit(1)}, 0},
      {"healthy: one at the threshold", task(TaskKind::HealthyFleet, 1, 70.0), fleet({90.0, 70.0}), {landed(1, 1)}, 0},
      {"healthy: all above", task(TaskKind::HealthyFleet, 1, 70.0), fleet({90.0, 70.01}), {profit(0)}, 1},
      {"healthy: wrong event", task(TaskKind::HealthyFleet, 1, 70.0), fleet({90.0}), {cancelled()}, 0},
      {"invest", task(TaskKind::Invest, 1), none, {landed(1, 1), TaskEvent{TaskEvent::Investment{}}}, 1},
      {"train staff", task(TaskKind::TrainStaff, 5), none,
       {TaskEvent{TaskEvent::StaffTrained{3}}, TaskEvent{TaskEvent::StaffTrained{1}}}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameState g = airline_at_level(1);
    c.setup(g);
    g.daily.tasks = {c.task};
    for (const TaskEvent& e : c.events) g.task_event(e);
    EXPECT_EQ(g.daily.tasks[0].progress, c.progress);
  }
}

// No tasks are set, so this shows that the counters run regardless. A cancellation or a late
// landing ends the on-time run, and the cancellation count goes back to zero when the profit event
// closes the day.
TEST(DailyEvents, Counters) {
  GameState g = airline_at_level(1);
  g.task_event(landed(1, 1));
  g.task_event(landed(1, 1));
  EXPECT_EQ(g.daily.on_time_run, 2u);
  g.task_event(cancelled());
  g.task_event(cancelled());
  EXPECT_EQ(g.daily.on_time_run, 0u);
  EXPECT_EQ(g.daily.game_day_cancels, 2u);
  g.task_event(landed(1, 1));
  g.task_event(landed(1, 1, false));
  EXPECT_EQ(g.daily.on_time_run, 0u);
  g.task_event(profit(0));
  EXPECT_EQ(g.daily.game_day_cancels, 0u);
}

// ---------------------------------------------------------------------------
// Claims and rewards
// ---------------------------------------------------------------------------

TEST(DailyClaim, Refusals) {
  // Covers each reason for refusal, with an index just past the end and the largest possible one,
  // which would wrap to 0 if one were added to it.
  struct Case {
    uint64_t index;
    std::string message;
  };
  DailyTask claimed = done(TaskKind::FlyFlights, 1);
  claimed.claimed = true;
  const std::vector<Case> cases = {
      {0, "Already claimed."}, {1, "That task is not finished yet."}, {2, "No such task."},
      {UINT64_MAX, "No such task."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    GameState g = airline_at_level(1);
    g.daily.tasks = {claimed, task(TaskKind::CarryPax, 100)};
    g.daily.tasks[1].progress = 99;
    // Taken so that a refused claim can be shown to change nothing: tasks, ledger, notices and
    // experience all stay as they were.
    const auto before = g.daily;
    auto r = g.claim_task(c.index);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), c.message);
    EXPECT_EQ(g.daily, before);
    EXPECT_TRUE(g.ledger.entries.empty());
    EXPECT_TRUE(g.notifications.empty());
    EXPECT_EQ(g.airline.xp, 0u);
  }
}

TEST(DailyClaim, TaskThenAllDoneThenStreak) {
  GameState g = airline_at_level(1);
  DailyTask first = done(TaskKind::NewRoute, 1);
  first.claimed = true;
  g.daily.tasks = {first, done(TaskKind::FlyFlights, 1)};
  // One short of the seven days, so this single claim pays the task, the daily bonus and the
  // streak reward, in that order.
  g.daily.streak = 6;

  ASSERT_TRUE(g.claim_task(1).has_value());
  // The level notice comes last because the experience goes from 40 to 140 to 640, and only the
  // streak reward takes it past 500.
  const std::vector<std::string> expected = {
      "Daily task complete | Complete 1 flight. +R 150.0K, +40 XP.",
      "Daily tasks: all done | Every task for today is finished. +R 500.0K, +100 XP.",
      "Daily task streak | All tasks finished 7 days in a row. +R 3.00M, +500 XP.",
      fmt::format("Level 2 reached | Aircraft unlocked: {}. Features unlocked: Speed 4x.",
                  fmt::join(g.unlocked_types_at(2), ", ")),
  };
  EXPECT_EQ(notices(g), expected);
  for (const auto& n : g.notifications) {
    EXPECT_EQ(n.level, NoteLevel::Success);
    EXPECT_EQ(n.category, NoteCategory::System);
  }
  ASSERT_EQ(g.ledger.entries.size(), 3u);
  EXPECT_EQ(g.ledger.entries[0].description, "Daily task complete: Complete 1 flight");
  EXPECT_EQ(g.ledger.entries[1].description, "Daily tasks: all done: Every task for today is finished.");
  EXPECT_EQ(g.ledger.entries[2].description, "Daily task streak: All tasks finished 7 days in a row.");
  for (const auto& tx : g.ledger.entries) EXPECT_EQ(tx.category, TxCategory::Rewards);  // no flight earned them
  // 150,000 + 500,000 + 3,000,000, all at the level 1 factor because level 2 is reached only with
  // the last payment.
  EXPECT_EQ(g.cash, 3'650'000);
  EXPECT_EQ(g.airline.xp, 640u);
  // The seventh day pays and sets the count back, so the next streak starts from zero.
  EXPECT_EQ(g.daily.streak, 0u);
  EXPECT_TRUE(g.daily.bonus_paid);
  EXPECT_TRUE(g.daily.tasks[1].claimed);
  EXPECT_EQ(g.daily_ready_to_claim(), 0u);
}

TEST(DailyClaim, AllDoneGrowsWithTheTasksOwnExperience) {
  GameState g = airline_at_level(1);
  // The task's 40 points make 500 and level 2 before the bonus is worked out. The bonus then has
  // the factor 1.15, which turns 500,000 into 575,000 and 100 into 115, and the level notice comes
  // before the bonus notice.
  g.airline.xp = 460;
  g.daily.tasks = {done(TaskKind::FlyFlights, 1)};
  ASSERT_TRUE(g.claim_task(0).has_value());
  auto n = notices(g);
  ASSERT_EQ(n.size(), 3u);
  EXPECT_TRUE(n[1].starts_with("Level 2 reached | "));
  EXPECT_EQ(n[2], "Daily tasks: all done | Every task for today is finished. +R 575.0K, +115 XP.");
  EXPECT_EQ(g.daily.streak, 1u);
}

TEST(DailyClaim, BonusAtMostOncePerSet) {
  GameState g = airline_at_level(1);
  g.daily.tasks = {done(TaskKind::FlyFlights, 1), done(TaskKind::NewRoute, 1)};
  // Counts tasks that are finished but not yet claimed, so it goes down by one with each claim.
  EXPECT_EQ(g.daily_ready_to_claim(), 2u);
  ASSERT_TRUE(g.claim_task(0).has_value());
  EXPECT_FALSE(g.daily.bonus_paid);
  EXPECT_EQ(g.daily_ready_to_claim(), 1u);
  ASSERT_TRUE(g.claim_task(1).has_value());
  EXPECT_TRUE(g.daily.bonus_paid);
  // Remembered to show that repeating the last claim pays neither the task nor the bonus again.
  const int64_t cash = g.cash;
  EXPECT_FALSE(g.claim_task(1).has_value());
  EXPECT_EQ(g.cash, cash);
  EXPECT_EQ(g.daily.streak, 1u);
}

TEST(DailyPay, NoticeTextsAndPosting) {
  // The notice ends the text with a full stop unless it already has one, then lists only the
  // amounts that are not zero. The ledger gets an entry only when cash is paid, and its
  // description keeps the text as given.
  struct Case {
    int64_t cash;
    uint64_t xp;
    const char* text;
    std::string notice;
    bool posted;
  };
  const std::vector<Case> cases = {
      {0, 50, "Complete 1 flight", "Complete 1 flight. +50 XP.", false},
      {1'000, 0, "Done.", "Done. +R 1,000.", true},
      {0, 0, "Done.", "Done.", false},
      {0, 0, "Done", "Done.", false},
      {2'500'000, 10, "Carry 1,100 passengers", "Carry 1,100 passengers. +R 2.50M, +10 XP.", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    GameState g = airline_at_level(1);
    g.pay_reward(c.cash, c.xp, "Title", c.text);
    ASSERT_EQ(g.notifications.size(), 1u);
    EXPECT_EQ(g.notifications[0].title, "Title");
    EXPECT_EQ(g.notifications[0].text, c.notice);
    EXPECT_FALSE(g.notifications[0].read);
    EXPECT_EQ(g.ledger.entries.size(), c.posted ? 1u : 0u);
    if (c.posted) {
      EXPECT_EQ(g.ledger.entries[0].description, fmt::format("Title: {}", c.text));
    }
    EXPECT_EQ(g.airline.xp, c.xp);
  }
}

TEST(DailyText, EveryKind) {
  // Covers singular and plural forms, digit grouping and the fallback wording when no featured
  // airport is set. Distances are rounded to whole kilometres, so 2,499.5 reads as 2,500, and
  // cargo is worded in tonnes although its progress is counted in kilograms.
  struct Case {
    DailyTask task;
    const char* text;
  };
  DailyTask cpt = task(TaskKind::FeaturedDest, 4);
  // The text takes the city name from the airport row, so the row is looked up by code and not
  // written as a number.
  cpt.featured = row("CPT");
  const std::vector<Case> cases = {
      {task(TaskKind::FlyFlights, 1), "Complete 1 flight"},
      {task(TaskKind::FlyFlights, 10), "Complete 10 flights"},
      {task(TaskKind::CarryPax, 1), "Carry 1 passenger"},
      {task(TaskKind::CarryPax, 1'100), "Carry 1,100 passengers"},
      {task(TaskKind::FullPlanes, 6, 0.85), "Land 6 flights with 85% or more of seats sold"},
      {task(TaskKind::OnTimeStreak, 1), "Land 1 flight on time in a row"},
      {task(TaskKind::OnTimeStreak, 10), "Land 10 flights on time in a row"},
      {task(TaskKind::NoCancelDay, 1), "Go a full game day without a cancellation"},
      {task(TaskKind::ProfitDay, 2'000'000), "Make R 2.00M operating profit in one game day"},
      {task(TaskKind::ProfitDay, 5'000), "Make R 5,000 operating profit in one game day"},
      {cpt, "Fly into Cape Town 4 times"},
      {task(TaskKind::FeaturedDest, 1), "Fly into your featured airport 1 time"},
      {task(TaskKind::LongHaul, 2, 2000.0), "Land 2 flights on routes longer than 2,000 km"},
      {task(TaskKind::LongHaul, 1, 2499.5), "Land 1 flight on routes longer than 2,500 km"},
      {task(TaskKind::NewRoute, 1), "Open 1 new route"},
      {task(TaskKind::NewRoute, 3), "Open 3 new routes"},
      {task(TaskKind::CargoTonnes, 1), "Carry 1 tonne of cargo"},
      {task(TaskKind::CargoTonnes, 25), "Carry 25 tonnes of cargo"},
      {task(TaskKind::HealthyFleet, 1, 70.0), "Have every aircraft above 70% condition"},
      {task(TaskKind::Invest, 1), "Start a research project or a marketing campaign"},
      {task(TaskKind::TrainStaff, 5), "Train 5 staff"},
      // Counts from a thousand up in digit groups, as the card's "{} of {}" shows them.
      {task(TaskKind::FlyFlights, 1'200), "Complete 1,200 flights"},
      {task(TaskKind::FullPlanes, 2'000, 0.9), "Land 2,000 flights with 90% or more of seats sold"},
      {task(TaskKind::OnTimeStreak, 1'000), "Land 1,000 flights on time in a row"},
      {task(TaskKind::FeaturedDest, 12'345), "Fly into your featured airport 12,345 times"},
      {task(TaskKind::LongHaul, 1'001, 3000.0), "Land 1,001 flights on routes longer than 3,000 km"},
      {task(TaskKind::NewRoute, 1'000), "Open 1,000 new routes"},
      {task(TaskKind::CargoTonnes, 20'000), "Carry 20,000 tonnes of cargo"},
      {task(TaskKind::CargoTonnes, 999), "Carry 999 tonnes of cargo"},
      {task(TaskKind::TrainStaff, 1'500), "Train 1,500 staff"},
  };
  for (const Case& c : cases) EXPECT_EQ(engine::daily::task_text(c.task), c.text) << c.text;
}

// The aircraft stat sheet, schedules and history as data: the Performance
// rows, costs, condition figures and service record; day marks and weekly
// hours; the schedule lines; the caps of the log and the last flights.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "data/airports.hpp"
#include "engine/demo.hpp"
#include "engine/state.hpp"
#include "ui/kit/theme.hpp"
#include "ui/screens/fleet.hpp"
#include "fleet_fixtures.hpp"

namespace {

using engine::state::Aircraft;
using engine::state::GameState;
using WeekBlock = engine::state::GameState::WeekBlock;
using namespace ui::fleet;
namespace theme = ui::theme;

// This is a 365-day year of game minutes: 365 x 24 x 60 = 525,600. The age cases use it to place
// an acquisition whole years before or after the game clock.
constexpr uint64_t YEAR = 525'600;  // minutes

using fleet_fixtures::add_idle;
using fleet_fixtures::airport;

// The game is built anew and returned by value, so a test may change its clock, aircraft,
// schedules or flight log without affecting another test.
GameState demo() { return fleet_fixtures::demo_game(7); }

// The result keeps the order of the rows, which lets a caller check names and order in one
// comparison. The views own no text, so the rows should outlive them, as the named vectors in the
// callers do.
std::vector<std::string_view> labels(const std::vector<BarRow>& rows) {
  std::vector<std::string_view> out;
  for (const BarRow& r : rows) out.push_back(r.label);
  return out;
}

// The first item with the label wins, and the reference points into the vector passed in. A caller
// that passes a temporary, such as the result of cost_items, must read the field in the same
// expression, before that vector is destroyed.
const GridItem& item(const std::vector<GridItem>& items, std::string_view label) {
  for (const GridItem& i : items)
    if (i.label == label) return i;
  ADD_FAILURE() << "no item " << label;
  // A miss is recorded as a failure but does not stop the test, so something valid must still be
  // returned. The object is static because a reference to a plain local would dangle.
  static const GridItem none;
  return none;
}

// ---- the stat sheet -----------------------------------------------------------------

TEST(FleetSheet, PerformanceRowsOfAPassengerTypeAndAFreighter) {
  const auto& a320 = data::aircraft::aircraft_type("A320");
  // The cabin is given apart from the type: 150 + 12 + 0 seats make the 162 that the Capacity row
  // must show.
  const std::vector<BarRow> rows = performance_rows(a320, engine::state::Cabin{150, 12, 0});
  EXPECT_THAT(labels(rows), testing::ElementsAre("Range", "Cruise", "Fuel burn", "Fuel tank", "Cargo", "Capacity"));
  EXPECT_EQ(rows[0].value, "6,100 km");
  EXPECT_EQ(rows[1].value, "828 km/h");
  EXPECT_EQ(rows[2].value, "3.2 kg/km");
  EXPECT_EQ(rows[3].value, "24,200 L");
  EXPECT_EQ(rows[4].value, "3,400 kg");
  EXPECT_EQ(rows[5].value, "162 pax") << "the installed cabin, not the type's space";
  EXPECT_EQ(rows[0].colour, theme::ACCENT_BLUE);
  EXPECT_EQ(rows[2].colour, theme::ACCENT_ORANGE);
  EXPECT_EQ(rows[5].colour, theme::POSITIVE_GREEN);

  // A freighter's list ends at Cargo. The Capacity row is left out altogether, not shown with a
  // zero, so the list has five rows where the passenger type has six.
  const std::vector<BarRow> freighter = performance_rows(data::aircraft::aircraft_type("B48F"), {});
  EXPECT_THAT(labels(freighter), testing::ElementsAre("Range", "Cruise", "Fuel burn", "Fuel tank", "Cargo"));
  EXPECT_FLOAT_EQ(freighter[4].fraction, 1.0f) << "the largest freighter fills the cargo bar";
}

TEST(FleetSheet, PerformanceFractionsAreTheFigureOverItsFullScale) {
  struct Case {
    std::string_view code;
    engine::state::Cabin cabin;
    std::vector<float> fractions;  // range, cruise, burn, tank, cargo, capacity
  };
  // The divisors are the full scales: 16,100 km, 914 km/h, 13.5 kg/km, 320,000 L, 137,700 kg and
  // 853 seats. The A388's 399 + 76 + 14 = 489 seats give 489 / 853, and its burn and tank stand at
  // full scale, hence 1.0. The absurd cabin gives 2,000 / 853, about 2.34, so performance_rows
  // itself must not clamp.
  const std::vector<Case> table = {
      {"A388", {399, 76, 14}, {15'000.0f / 16'100, 903.0f / 914, 1.0f, 1.0f, 18'000.0f / 137'700, 489.0f / 853}},
      {"B748", {300, 70, 8}, {14'300.0f / 16'100, 1.0f, 11.5f / 13.5f, 243'100.0f / 320'000, 22'000.0f / 137'700,
                              378.0f / 853}},
      {"B1900D", {19, 0, 0}, {1'200.0f / 16'100, 518.0f / 914, 0.65f / 13.5f, 2'580.0f / 320'000, 300.0f / 137'700,
                              19.0f / 853}},
      // An absurd saved cabin reads past the full scale; the bar clamps it.
      {"AT76", {2'000, 0, 0}, {1'500.0f / 16'100, 510.0f / 914, 1.7f / 13.5f, 6'400.0f / 320'000, 1'200.0f / 137'700,
                               2'000.0f / 853}},
  };
  for (const Case& c : table) {
    const std::vector<BarRow> rows = performance_rows(data::aircraft::aircraft_type(c.code), c.cabin);
    // The sizes must agree before the loop below, which uses one index for both vectors.
    ASSERT_EQ(rows.size(), c.fractions.size()) << c.code;
    for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_NEAR(rows[i].fraction, c.fractions[i], 1e-5) << c.code << i;
  }
}

TEST(FleetSheet, ResaleAgeAndBestConditionComeFromTheEngine) {
  GameState g = demo();
  const uint32_t id = add_idle(g);
  Aircraft& a = *g.aircraft_by_id(id);
  // With a price of 100 million, no age and full condition, the resale value is the plain 85
  // percent, R 85.00M. Any age or wear left on the aircraft would lower it.
  a.purchase_price = 100'000'000;
  a.acquired_at = g.minute;
  a.age_at_acquisition = 0.0;
  a.condition = 100.0;
  const auto& type = GameState::ac_type(a);
  EXPECT_EQ(item(cost_items(g, type, a), "Resale value").value, "R 85.00M");
  EXPECT_EQ(item(cost_items(g, type, a), "Resale value").colour, theme::POSITIVE_GREEN);
  EXPECT_EQ(item(cost_items(g, type, a), "Purchase price").value, "R 100.00M");
  EXPECT_EQ(item(cost_items(g, type, a), "Operating / hour").value, "R 750");
  EXPECT_EQ(item(cost_items(g, type, a), "Maintenance / hour").value, "R 1,100");

  // The clock moves ten years on so that an acquisition up to two years back can be subtracted
  // from it. The minutes are unsigned, and a clock near zero would wrap.
  g.minute = 10 * YEAR;
  struct Case {
    double recorded_age;
    uint64_t held;       // minutes since acquisition
    double age, best;
  };
  // Age is the recorded age plus the years held, and the best condition is 100 minus half a point
  // per year, but not under 70. So 3.5 + 1 = 4.5 years gives 97.75. At 60 years the formula
  // reaches exactly 70, and at 77 it would give 61.5 but stays at 70.
  for (const Case c : {Case{0.0, 0, 0.0, 100.0}, Case{3.5, 0, 3.5, 98.25}, Case{3.5, YEAR, 4.5, 97.75},
                       Case{60.0, 0, 60.0, 70.0}, Case{75.0, 2 * YEAR, 77.0, 70.0}}) {
    a.age_at_acquisition = c.recorded_age;
    a.acquired_at = g.minute - c.held;
    const ConditionFigures f = condition_figures(g, a);
    EXPECT_NEAR(f.age_years, c.age, 1e-9) << c.recorded_age << " + " << c.held;
    EXPECT_NEAR(f.best, c.best, 1e-9) << c.recorded_age << " + " << c.held;
  }

  // Acquired "after" now (a save edited by hand): the age does not wrap.
  a.age_at_acquisition = 2.0;
  // Now minus this later minute would wrap to a huge unsigned number and an age of millions of
  // years. The expected 2.0 means that the time held counts as zero and the recorded age stands
  // alone.
  a.acquired_at = g.minute + 10 * YEAR;
  EXPECT_NEAR(condition_figures(g, a).age_years, 2.0, 1e-9);

  // The purchase price is still 100 million here, so the zero must come from the ownership: a
  // leased aircraft has nothing to sell.
  a.ownership = engine::state::Leased{500, 45'000, g.minute};
  EXPECT_EQ(item(cost_items(g, type, a), "Resale value").value, "R 0");
}

TEST(FleetSheet, ConditionFiguresCarryTheThresholdAndTheColour) {
  GameState g = demo();
  const uint32_t id = add_idle(g);
  Aircraft& a = *g.aircraft_by_id(id);
  a.auto_maint_threshold = 35.0;
  // The values sit on both sides of the bound at 70, which itself is already green, and just under
  // the one at 20. The threshold of 35 is the same in each case and must not influence the colour.
  for (const auto& [condition, colour] : std::vector<std::pair<double, ui::tk::Color32>>{
           {69.9, theme::GOLD}, {70.0, theme::POSITIVE_GREEN}, {19.9, theme::NEGATIVE_RED}}) {
    a.condition = condition;
    const ConditionFigures f = condition_figures(g, a);
    EXPECT_EQ(f.colour, colour) << condition;
    // Exact equality is meant here: the figure is handed on unrounded, so 69.9 does not turn into
    // 70 beside a gold colour.
    EXPECT_EQ(f.condition, condition);
    EXPECT_EQ(f.threshold, 35.0);
  }
}

TEST(FleetSheet, ServiceRecordAndOwnershipLine) {
  GameState g = demo();
  const uint32_t id = add_idle(g);
  Aircraft& a = *g.aircraft_by_id(id);
  // 1,234.5 has an exact binary form, so it is a true tie. Rounding halves to even, as printf does
  // by default, would give 1234 and not the expected 1235.
  a.flight_hours = 1'234.5;
  a.cycles = 12'345;
  a.total_revenue = 2'500'000;
  // A loss puts the minus sign ahead of the currency letter, giving -R 12.0K, and turns the figure
  // red.
  a.total_profit = -12'000;
  a.location = airport("CPT");
  std::vector<GridItem> items = service_items(a);
  ASSERT_EQ(items.size(), 6u);
  EXPECT_EQ(item(items, "Flight hours").value, "1235 h") << "halves away from zero, no grouping";
  EXPECT_EQ(item(items, "Cycles").value, "12,345");
  EXPECT_EQ(item(items, "Lifetime revenue").value, "R 2.50M");
  EXPECT_EQ(item(items, "Lifetime profit").value, "-R 12.0K");
  EXPECT_EQ(item(items, "Lifetime profit").colour, theme::NEGATIVE_RED);
  EXPECT_EQ(item(items, "Location").value, "CPT");
  EXPECT_EQ(item(items, "Base").value, "JNB");
  a.total_profit = 0;
  EXPECT_EQ(item(service_items(a), "Lifetime profit").colour, theme::POSITIVE_GREEN) << "exactly 0 is green";

  EXPECT_EQ(ownership_line(a), "Owned");
  // The three values are the daily rate, the deposit and the minute the lease began. Minute 0 of
  // the game clock is Friday 1 January 2027, and 12,879,000 is shortened to 12.88M.
  a.ownership = engine::state::Leased{143'100, 12'879'000, 0};
  EXPECT_EQ(ownership_line(a), "Leased R 143.1K/day, deposit R 12.88M, since Fri 01 Jan 2027");
}

// ---- schedules ---------------------------------------------------------------------------

TEST(FleetSchedules, DayMarks) {
  struct Case {
    // Index 0 is Monday and index 6 is Sunday. A day without a flight shows a dot, so the position
    // tells the two T's and the two S's apart.
    std::array<bool, 7> days;
    std::optional<uint64_t> once_at;
    std::string marks;
  };
  constexpr bool Y = true, N = false;
  for (const Case& c : std::vector<Case>{
           {{Y, Y, Y, Y, Y, Y, Y}, std::nullopt, "M T W T F S S"},
           {{Y, Y, Y, Y, Y, N, N}, std::nullopt, "M T W T F · ·"},
           {{Y, N, Y, N, Y, N, N}, std::nullopt, "M · W · F · ·"},
           {{N, N, N, N, N, N, Y}, std::nullopt, "· · · · · · S"},
           {{N, N, N, N, N, N, N}, 5'000, "One-off"},
           {{Y, Y, N, N, N, N, N}, 5'000, "One-off"},  // whatever its flags
       }) {
    engine::state::ScheduleEntry e;
    e.days = c.days;
    // A set date decides the text before the day flags are looked at, which is why the last case
    // reads One-off although Monday and Tuesday are set.
    e.once_at = c.once_at;
    EXPECT_EQ(day_marks(e), c.marks);
  }
}

TEST(FleetSchedules, WeeklyHoursCountFlightsButNotTurnarounds) {
  struct Case {
    std::vector<WeekBlock> blocks;
    uint32_t minutes;
    int64_t hours;
  };
  // In each block the first two numbers are its start and end in minutes of the week, and the last
  // is its kind: 0 and 1 are flights, 2 is a turnaround. The second row adds 120 + 120 = 240 and
  // leaves out the 45 on the ground. The block split at 10,080, the end of the week, adds 80 + 40
  // = 120.
  const std::vector<Case> table = {
      {{}, 0, 0},
      {{{0, 120, 1, 1, 0}, {120, 165, 1, 1, 2}, {165, 285, 1, 1, 1}}, 240, 4},
      {{{0, 360, 1, 1, 0}, {360, 720, 1, 1, 1}}, 720, 12},
      {{{0, 390, 1, 1, 0}, {390, 780, 1, 1, 1}}, 780, 13},
      {{{0, 45, 1, 1, 0}, {45, 75, 1, 1, 0}}, 75, 1},    // 1.25 h
      {{{0, 90, 1, 1, 0}}, 90, 2},                        // 1.5 h: halves up
      {{{0, 10'080, 1, 1, 2}}, 0, 0},                     // a week on the ground
      {{{10'000, 10'080, 1, 1, 0}, {0, 40, 1, 1, 0}}, 120, 2},  // split over the week's end
      {{{500, 400, 1, 1, 0}}, 0, 0},                      // a block ending before it starts adds nothing
  };
  for (const Case& c : table) {
    EXPECT_EQ(weekly_flying_minutes(c.blocks), c.minutes) << c.minutes;
    // The hours are worked out from the table's minutes and not from the result above, so a fault
    // in one function does not show up as a failure of the other.
    EXPECT_EQ(weekly_flying_hours(c.minutes), c.hours) << c.minutes;
  }
}

TEST(FleetSchedules, SummaryCountsEveryEntryAndListsThoseWithARoute) {
  GameState g = demo();
  const Aircraft& first = g.aircraft.front();
  const ScheduleSummary s = schedule_summary(g, first.id);
  // This has to stop the test when there is no entry, because front() on an empty list below would
  // be undefined.
  ASSERT_GE(s.entries, 1u);
  ASSERT_EQ(s.rows.size(), s.entries);
  const engine::state::ScheduleEntry& e = *g.schedules_for(first.id).front();
  const engine::state::Route& r = *g.route_by_id(e.route_id);
  // The first stored entry is compared with the first sorted row, so the demo game's first entry
  // must also be the one that leaves first. The empty last field marks a weekly entry.
  EXPECT_EQ(s.rows[0], (ScheduleRow{r.origin, r.dest, e.dep_minute, day_marks(e), std::nullopt}));
  EXPECT_EQ(s.weekly_minutes, weekly_flying_minutes(g.week_blocks(first.id)));
  EXPECT_GT(s.weekly_minutes, 0u);

  // An entry whose route is gone is counted but has no line.
  engine::state::ScheduleEntry orphan = e;
  orphan.id = g.next_id++;
  orphan.route_id = 424242;
  // Adding to the list may move its storage, so e, which may refer into it, is not read after
  // this. The orphan is a copy with its own id.
  g.schedules.push_back(orphan);
  const ScheduleSummary with_orphan = schedule_summary(g, first.id);
  EXPECT_EQ(with_orphan.entries, s.entries + 1);
  EXPECT_EQ(with_orphan.rows, s.rows);

  // The reference first is not used from here on, since adding an aircraft may move the others in
  // memory.
  const uint32_t idle = add_idle(g);
  const ScheduleSummary none = schedule_summary(g, idle);
  EXPECT_EQ(none.entries, 0u);
  EXPECT_EQ(none.weekly_minutes, 0u);
  EXPECT_TRUE(none.rows.empty());
}

TEST(FleetSchedules, OneOffsMoreThanAWeekAheadFlyNoHoursThisWeek) {
  GameState g = demo();
  const uint32_t id = add_idle(g);
  engine::state::ScheduleEntry e;
  e.id = g.next_id++;
  e.aircraft_id = id;
  e.route_id = g.routes.front().id;
  e.dep_minute = 600;
  // Ten days are 14,400 minutes, past the 10,080 of a week. The entry must still be counted and
  // listed, but it adds no flying time.
  e.once_at = g.minute + 10 * engine::time::MINUTES_PER_DAY;
  g.schedules.push_back(e);
  const ScheduleSummary s = schedule_summary(g, id);
  EXPECT_EQ(s.entries, 1u);
  EXPECT_EQ(s.weekly_minutes, 0u);
  ASSERT_EQ(s.rows.size(), 1u);
  EXPECT_EQ(s.rows[0].days, "One-off");
}

// Rows stand in date order: the weekly entries by the time they leave (then
// their first flying day), the one-offs after them by their date, each with
// its departure.
TEST(FleetSchedules, RowsStandInDateOrderAndOneOffsCarryTheirDate) {
  GameState g = demo();
  const uint32_t id = add_idle(g);
  const uint32_t route = g.routes.front().id;
  const uint64_t day = engine::time::MINUTES_PER_DAY;
  // Taking off the minutes since midnight gives the start of the day: minute 2,000 becomes 2,000 -
  // 560 = 1,440. Whole days and a time of day can then be added to give an exact departure.
  const uint64_t today = g.minute - g.minute % day;
  struct Entry {
    uint32_t dep;
    std::array<bool, 7> days;
    std::optional<uint64_t> once_at;
  };
  const std::array<bool, 7> every{true, true, true, true, true, true, true};
  const std::array<bool, 7> mwf{true, false, true, false, true, false, false};
  const std::array<bool, 7> tue{false, true, false, false, false, false, false};
  // In the order the player made them.
  const std::vector<Entry> made = {
      {840, mwf, std::nullopt},
      {480, {}, today + 10 * day + 480},
      {360, tue, std::nullopt},
      {1200, {}, today + 3 * day + 1200},
      {360, every, std::nullopt},
  };
  for (const Entry& m : made) {
    engine::state::ScheduleEntry e;
    e.id = g.next_id++;
    e.aircraft_id = id;
    e.route_id = route;
    // For the one-offs this is the same time of day that once_at contains, so the two must be
    // changed together.
    e.dep_minute = m.dep;
    e.days = m.days;
    e.once_at = m.once_at;
    g.schedules.push_back(e);
  }
  const ScheduleSummary s = schedule_summary(g, id);
  ASSERT_EQ(s.rows.size(), made.size());
  // The two weekly 360s were made Tuesday first, but the daily one leads because its first flying
  // day is Monday. Among the one-offs 1200 stands before 480, since day 3 comes before day 10
  // whatever the time of day.
  const struct {
    uint32_t dep;
    const char* days;
    std::optional<uint64_t> once_at;
  } want[] = {
      {360, "M T W T F S S", std::nullopt},
      {360, "· T · · · · ·", std::nullopt},
      {840, "M · W · F · ·", std::nullopt},
      {1200, "One-off", today + 3 * day + 1200},
      {480, "One-off", today + 10 * day + 480},
  };
  for (std::size_t i = 0; i < s.rows.size(); ++i) {
    EXPECT_EQ(s.rows[i].dep_minute, want[i].dep) << i;
    EXPECT_EQ(s.rows[i].days, want[i].days) << i;
    EXPECT_EQ(s.rows[i].once_at, want[i].once_at) << i;
  }
}

// ---- history -----------------------------------------------------------------------------

TEST(FleetHistory, TheNewest25LogLinesNewestFirst) {
  Aircraft a;
  // The counts cover an empty log, a single line, exactly the cap, just over it and far over it.
  for (const std::size_t count : {0u, 1u, 25u, 30u, 100u}) {
    a.log.clear();
    for (std::size_t i = 0; i < count; ++i) a.log.push_back({i * 60, "line " + std::to_string(i)});
    // The pointers refer to entries inside a.log, so the log must not change while they are in
    // use. The next clear comes after this vector is gone.
    const std::vector<const engine::state::LogEntry*> shown = newest_log(a);
    ASSERT_EQ(shown.size(), std::min<std::size_t>(count, 25)) << count;
    for (std::size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i]->text, "line " + std::to_string(count - 1 - i));
  }
}

TEST(FleetHistory, LastFlightsAreTheAircraftsNewest20AndTheScanStopsThere) {
  GameState g = demo();
  g.flight_log.clear();
  const uint32_t mine = 900, other = 901;
  // Newest first: 50 of ours among others'.
  for (uint32_t i = 0; i < 80; ++i) {
    engine::state::Flight f;
    f.id = 10'000 + i;
    // The first five of each eight flights are ours, which makes 50 for mine and 30 for other,
    // both above the cap of 20. The departures are all left at their default, so the archive's
    // order decides.
    f.aircraft_id = i % 8 < 5 ? mine : other;
    g.flight_log.push_back(f);
  }
  const std::vector<const engine::state::Flight*> shown = last_flights(g, mine);
  ASSERT_EQ(shown.size(), 20u);
  uint32_t previous = 0;
  for (const engine::state::Flight* f : shown) {
    EXPECT_EQ(f->aircraft_id, mine);
    // Ids were given out from the front of the archive, so in this test a higher id means an older
    // flight.
    EXPECT_GT(f->id, previous) << "in archive order, newest first";
    previous = f->id;
  }
  // Comparing addresses shows that the list points at the archive's own flights and not at copies.
  EXPECT_EQ(shown.front(), &g.flight_log.front());
  // Ours are 5 of every 8: the 20th is the 29th flight of the archive.
  EXPECT_EQ(shown.back()->id, 10'000u + 28u);

  EXPECT_EQ(last_flights(g, 777).size(), 0u);
  EXPECT_EQ(last_flights(g, other).size(), 20u);
  // The optional third argument replaces the usual cap of 20.
  EXPECT_EQ(last_flights(g, mine, 3).size(), 3u);
}

// The archive keeps landing order in batches: a flight cancelled before it
// flew goes in at once, ahead of flights that left before it and landed
// since. The list stands by departure, newest first, whatever the archive.
TEST(FleetHistory, LastFlightsStandNewestDepartureFirst) {
  GameState g = demo();
  g.flight_log.clear();
  const uint32_t mine = 900;
  // Archive order (front first) against departure minutes.
  const uint64_t deps[] = {5'000, 9'000, 7'000, 7'000, 1'000, 8'000};
  for (std::size_t i = 0; i < std::size(deps); ++i) {
    engine::state::Flight f;
    // The id records the place in the archive, so the two flights that share departure 7,000 can
    // be told apart as 20,002 and 20,003.
    f.id = uint32_t(20'000 + i);
    f.aircraft_id = mine;
    f.sched_dep = deps[i];
    g.flight_log.push_back(f);
  }
  const std::vector<const engine::state::Flight*> shown = last_flights(g, mine);
  std::vector<uint64_t> got;
  std::vector<uint32_t> ids;
  for (const engine::state::Flight* f : shown) got.push_back(f->sched_dep), ids.push_back(f->id);
  EXPECT_EQ(got, (std::vector<uint64_t>{9'000, 8'000, 7'000, 7'000, 5'000, 1'000}));
  EXPECT_EQ(ids[2], 20'002u) << "a tie keeps the archive's order";
  EXPECT_EQ(ids[3], 20'003u);
}

}  // namespace

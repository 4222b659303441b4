/*
 * Pins down the rules for an aircraft's weekly and one-off rotations: how they map onto a week of
 * 10,080 minutes, when a request is refused, which flights an entry produces and when it is
 * dropped. Tests start from a fixture game, change it by hand or through push_entry, then call the
 * game's methods and compare the outcome. Several are tables of cases that rebuild the game for
 * each row, so those rows share no state. Absolute times count minutes from day 0 of the game,
 * while week minutes count from Monday 00:00, and the two must not be mixed.
 */
#include "engine/schedule.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <tuple>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "engine/geo.hpp"
#include "flights_fixture.hpp"

using namespace engine::state;
using namespace flights_fixture;
using engine::design::Feature;
using engine::schedule::Interval;
using engine::schedule::Reject;
using engine::schedule::RotationPlan;
using engine::schedule::WeekBlock;

namespace {

// Weekday masks run Monday first: index 0 is Monday and index 6 is Sunday. SUN_MON sets both ends
// of the array, which makes two consecutive days across the end of the week. NONE is also what a
// one-off entry stores as its days.
constexpr std::array<bool, 7> NONE{};
constexpr std::array<bool, 7> MON{true, false, false, false, false, false, false};
constexpr std::array<bool, 7> MON_TUE{true, true, false, false, false, false, false};
constexpr std::array<bool, 7> WED{false, false, true, false, false, false, false};
constexpr std::array<bool, 7> SUN{false, false, false, false, false, false, true};
constexpr std::array<bool, 7> SUN_MON{true, false, false, false, false, false, true};
constexpr std::array<bool, 7> EVERY{true, true, true, true, true, true, true};

// Minutes in a day. Absolute times are built as whole days plus a minute of the day, so MONDAY +
// 600 is 4,920, a Monday at 10:00.
constexpr uint64_t DAY = 1440;
// Day 3 of the game is a Monday.
constexpr uint64_t MONDAY = 3 * DAY;

// Asks the game itself for the plan of a 10:00 departure, so expected values follow the fixture's
// distances and aircraft instead of fixed numbers. value() throws when there is no plan, so the
// rotation asked for has to be a possible one.
RotationPlan plan(const GameState& g, uint32_t route = CPT_ROUTE, uint32_t extra = 0, uint32_t aircraft = ATR) {
  return g.plan_rotation(aircraft, route, 600, extra).value();
}

// A schedule entry pushed as is, without validation or generation.
uint32_t push_entry(GameState& g, uint32_t aircraft, uint32_t route, uint32_t dep, std::array<bool, 7> days,
                    std::optional<uint64_t> once_at = std::nullopt, uint32_t extra = 0) {
  ScheduleEntry e;
  // Id and sequence come from the game's own counters. The sequence decides the flight numbers, so
  // the order of push_entry calls fixes names such as HA900 and HA902 in the expected messages.
  // generated_until stays unset, as for an entry that has produced no flights yet.
  e.id = g.next_id++;
  e.seq = g.schedule_seq++;
  e.aircraft_id = aircraft;
  e.route_id = route;
  // A one-off takes its time of day from its date and ignores dep: once_at 5,045 gives minute 725.
  // Its weekday mask is cleared too, the same form that add_one_off stores.
  e.dep_minute = once_at ? static_cast<uint32_t>(*once_at % DAY) : dep;
  e.days = once_at ? NONE : days;
  e.extra_ground_min = extra;
  e.once_at = once_at;
  e.created_at = g.minute;
  g.schedules.push_back(e);
  return e.id;
}

// A route record with a hand-set distance, from JNB.
uint32_t push_route(GameState& g, std::string_view to, double distance_km) {
  Route r;
  r.id = g.next_id++;
  r.origin = row("JNB");
  r.dest = row(to);
  r.distance_km = distance_km;
  g.routes.push_back(r);
  return r.id;
}

// Null means that the entry is no longer in the list, which is how the retirement test sees a
// removal. The pointer leads into g.schedules, so it must not be kept across calls that add or
// erase entries.
const ScheduleEntry* entry(const GameState& g, uint32_t id) {
  for (const ScheduleEntry& e : g.schedules)
    if (e.id == id) return &e;
  return nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// Week intervals
// ---------------------------------------------------------------------------

TEST(ScheduleWeek, SplitWeekWrapsPastSundayMidnight) {
  struct Case {
    uint32_t start, length;
    std::vector<Interval> expected;
  };
  // Intervals are half-open: start 10,000 with length 80 ends at 10,080 and stays whole, while
  // length 81 leaves one minute over as {0, 1}. In the last row 5,000 + 30,000 passes the end of
  // the week by 24,920 minutes, which is cut to one full week.
  const std::vector<Case> cases = {
      {0, 100, {{0, 100}}},
      {10000, 80, {{10000, 10080}}},
      {10000, 81, {{10000, 10080}, {0, 1}}},
      {10079, 10080, {{10079, 10080}, {0, 10079}}},
      // Longer than a week: the wrapped part stays inside the week.
      {5000, 30000, {{5000, 10080}, {0, 10080}}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(engine::schedule::split_week(c.start, c.length), c.expected) << c.start << "+" << c.length;
}

TEST(ScheduleWeek, RecurringIntervalsRunMondayFirst) {
  // Monday's interval runs from 1,380 to 1,500. Sunday's starts at 6 x 1,440 + 1,380 = 10,020 and
  // would end at 10,140, so its last 60 minutes come back as {0, 60}. The result is not sorted by
  // start: the wrapped piece stays behind its own first half.
  EXPECT_EQ(engine::schedule::recurring_intervals(1380, SUN_MON, 120),
            (std::vector<Interval>{{1380, 1500}, {10020, 10080}, {0, 60}}));
  EXPECT_TRUE(engine::schedule::recurring_intervals(600, NONE, 120).empty());
}

TEST(ScheduleWeek, OverlapRules) {
  using engine::schedule::intervals_overlap;
  using engine::schedule::overlaps_itself;
  using engine::schedule::recurring_intervals;
  // Touching intervals share no minute.
  EXPECT_FALSE(overlaps_itself({{0, 100}, {100, 200}}));
  // The end is exclusive, so {0, 101} still contains minute 100, where the second interval starts.
  EXPECT_TRUE(overlaps_itself({{0, 101}, {100, 200}}));
  EXPECT_FALSE(intervals_overlap({{0, 100}}, {{100, 200}, {300, 400}}));
  // The second list is not in time order, so the check may not stop at the first interval that
  // starts too late. {99, 100} shares minute 99 with {0, 100}.
  EXPECT_TRUE(intervals_overlap({{0, 100}}, {{300, 400}, {99, 100}}));
  // A rotation of more than a day overlaps itself on consecutive days, also
  // across the end of the week.
  EXPECT_FALSE(overlaps_itself(recurring_intervals(600, MON_TUE, 1440)));
  // Monday's run covers 600 to 2,041 and Tuesday's starts at 2,040, so they share one minute. With
  // a length of 1,440 the first ends exactly where the second begins.
  EXPECT_TRUE(overlaps_itself(recurring_intervals(600, MON_TUE, 1441)));
  // Sunday's run starts at 9,240 and ends at 10,681, which wraps to minute 601, one past Monday's
  // start at 600.
  EXPECT_TRUE(overlaps_itself(recurring_intervals(600, SUN_MON, 1441)));
  EXPECT_FALSE(overlaps_itself(recurring_intervals(600, SUN_MON, 1440)));
}

TEST(ScheduleWeek, WeekMinutesAndFlightNumbers) {
  using engine::schedule::week_minute;
  EXPECT_EQ(week_minute(0), 4u * 1440);          // day 0 is a Friday
  EXPECT_EQ(week_minute(MONDAY + 5), 5u);         // Monday 00:05
  EXPECT_EQ(week_minute(MONDAY - 1), 10079u);     // Sunday 23:59
  EXPECT_EQ(week_minute(MONDAY + 7 * DAY + 61), 61u);
  ScheduleEntry e;
  // Recurring entries are numbered from 100 and one-offs from 900, two numbers per sequence step
  // because a rotation has two legs. Sequence 3 as a one-off gives 900 + 2 x 3 = 906 for the
  // outbound leg, which leaves 907 for the return.
  EXPECT_EQ(engine::schedule::flight_number_base(e), 100u);
  e.seq = 3;
  e.once_at = 5000;
  EXPECT_EQ(engine::schedule::flight_number_base(e), 906u);
}

// ---------------------------------------------------------------------------
// Validation
// ---------------------------------------------------------------------------

namespace {

// The defaults describe a rotation that weekly_game accepts, so a case sets just the fields it is
// about. When once_at is set, the departure comes from it, and dep and days may keep their
// defaults.
struct Request {
  uint32_t aircraft = ATR;
  uint32_t route = CPT_ROUTE;
  uint32_t dep = 600;
  std::array<bool, 7> days = MON;
  uint32_t extra = 0;
  std::optional<uint64_t> once_at;
};

// Yields the plan on success, or a Reject that carries both the message and the slot_shortage
// flag. validate_schedule gives the same message as plain text, without the flag.
std::expected<RotationPlan, Reject> validate(const GameState& g, const Request& r) {
  return g.validate_inner(r.aircraft, r.route, r.dep, r.days, r.extra, r.once_at);
}

// A long-haul route record whose rotation with `extra` ground minutes lasts
// exactly `length` minutes (block time 4,500 minutes a leg).
uint32_t route_with_rotation(GameState& g, uint32_t length, uint32_t& extra) {
  const double cruise = data::aircraft::aircraft_type("AT76").cruise_kmh;
  // A distance of 74.5 hours at cruise speed is 4,470 minutes of flying, so the block time stated
  // above holds 30 minutes more than that.
  const uint32_t id = push_route(g, "CPT", 74.5 * cruise);
  const auto base = g.rotation_offsets(ATR, id, 0).value().second;
  // The subtraction is unsigned, so length must not be below the rotation's length without extra
  // ground time. Two legs take 9,000 minutes, which leaves 1,080 of a 10,080 target for the
  // turnaround and the extra.
  extra = length - base;
  return id;
}

}  // namespace

// Each case starts from a fresh weekly_game, lets setup change the game or the request, and
// expects the same refusal from validate_inner, validate_schedule and add_entry. The messages are
// functions because they read the registration, a route id or a rotation length from the game
// after setup has run.
TEST(ScheduleValidate, RefusalsInRuleOrder) {
  struct Case {
    std::string name;
    std::function<void(GameState&, Request&)> setup;
    std::function<std::string(const GameState&)> message;
    bool slot_shortage = false;
  };
  auto reg = [](const GameState& g) { return g.aircraft_by_id(ATR)->registration; };
  const std::vector<Case> cases = {
      {"weekly schedules locked",
       [](GameState& g, Request&) {
         g.airline.xp = 0;
         set_research(g, ResearchArea::Operations, 0);
       },
       [](const GameState& g) { return g.require(Feature::WeeklySchedules).error(); }},
      {"unknown aircraft", [](GameState&, Request& r) { r.aircraft = 999; },
       [](const GameState&) { return std::string("Aircraft not found."); }},
      {"unknown route", [](GameState&, Request& r) { r.route = 999; },
       [](const GameState&) { return std::string("Route not found."); }},
      {"a second rotation on a weekday without several rotations a day",
       [](GameState& g, Request& r) {
         // Monday is free, so the message has to name Tuesday, the one requested day that already
         // has an entry. The feature for several rotations a day stays closed here, and the shared
         // weekday is enough for a refusal.
         push_entry(g, ATR, DUR_ROUTE, 1200, {false, true, false, false, false, false, false});
         r.days = MON_TUE;
       },
       [reg](const GameState& g) {
         return fmt::format("{} already has a rotation on Tuesday. Several rotations a day: {}", reg(g),
                            g.unlock_text(Feature::MultiRotations));
       }},
      {"a one-off less than an hour ahead", [](GameState& g, Request& r) { r.once_at = g.minute + 59; },
       [](const GameState&) { return std::string("A one-off flight must start at least an hour in the future."); }},
      {"no weekday", [](GameState&, Request& r) { r.days = NONE; },
       [](const GameState&) { return std::string("Choose at least one day of the week."); }},
      {"in maintenance", [](GameState& g, Request&) { ac(g, ATR).maintenance = MaintJob{}; },
       [reg](const GameState& g) { return reg(g) + " is in maintenance and cannot be scheduled."; }},
      {"grounded", [](GameState& g, Request&) { ac(g, ATR).grounded = true; },
       [reg](const GameState& g) { return reg(g) + " is grounded and cannot be scheduled."; }},
      {"waiting for a ferry",
       [](GameState& g, Request&) {
         // A ferry flight has no route, hence the empty optional. add_flight makes an ordinary
         // flight, and the flag is then set on the live record.
         const uint32_t id = add_flight(g, ATR, std::nullopt, row("JNB"), row("CPT"), 400);
         live(g, id).ferry = true;
       },
       [reg](const GameState& g) {
         return reg(g) + " is waiting for or flying a ferry flight and cannot be scheduled until it lands.";
       }},
      {"route not from the aircraft's base",
       [](GameState& g, Request& r) {
         // The new route leaves from CPT instead of JNB. The expected text is asked of
         // check_aircraft_for_route, so validation has to pass that refusal on word for word.
         Route cd;
         cd.id = g.next_id++;
         cd.origin = row("CPT");
         cd.dest = row("DUR");
         cd.distance_km = 1300;
         g.routes.push_back(cd);
         r.route = cd.id;
       },
       [](const GameState& g) { return g.check_aircraft_for_route(ATR, g.routes.back().id).error(); }},
      {"a week-long rotation",
       [](GameState& g, Request& r) {
         // The extra ground time brings the rotation to exactly 10,080 minutes, the shortest
         // refused length: 10,079 is accepted in the next test. The departure at minute + 60 just
         // meets the rule on the hour's lead.
         r.route = route_with_rotation(g, 10080, r.extra);
         r.once_at = g.minute + 60;
       },
       [](const GameState&) { return std::string("A rotation of a week or longer cannot be scheduled."); }},
      {"a rotation that overlaps itself",
       [](GameState&, Request& r) {
         // With 1,440 extra ground minutes the rotation lasts longer than a day, so Monday's would
         // still be running when Tuesday's departs.
         r.days = MON_TUE;
         r.extra = 1440;
       },
       [](const GameState& g) {
         const uint32_t l = plan(g, CPT_ROUTE, 1440).rotation_min;
         return fmt::format("The rotation takes {}h {:02}m, so it would overlap itself on the selected days.", l / 60,
                            l % 60);
       }},
      {"overlapping another recurring rotation",
       [](GameState& g, Request& r) {
         // While the feature is closed, a shared Monday is a refusal of its own, so it is opened
         // here to reach the overlap rule. The pushed entry has sequence 0, hence HA100 in the
         // message.
         open_multi(g);
         push_entry(g, ATR, DUR_ROUTE, 500, MON);
         r.dep = 600;
       },
       [reg](const GameState& g) { return reg(g) + " overlaps HA100 (JNB - DUR)."; }},
      {"overlapping another one-off",
       [](GameState& g, Request& r) {
         // Both one-offs fall on the same week minute, seven days apart. A one-off request is
         // matched by date, so the answer must name the entry of the second week, 900 + 2 x 1 =
         // HA902, and not HA900.
         push_entry(g, ATR, DUR_ROUTE, 0, NONE, MONDAY + 600);
         push_entry(g, ATR, DUR_ROUTE, 0, NONE, MONDAY + 7 * DAY + 600);
         r.once_at = MONDAY + 7 * DAY + 700;
       },
       [reg](const GameState& g) { return reg(g) + " overlaps HA902 (JNB - DUR)."; }},
      {"a recurring rotation over a one-off's week minute",
       [](GameState& g, Request& r) {
         // A recurring rotation has no end date, so a one-off two weeks ahead still counts. The
         // two meet by week minute: the Monday rotation from 600 is still under way at 650.
         push_entry(g, ATR, DUR_ROUTE, 0, NONE, MONDAY + 14 * DAY + 650);
         r.dep = 600;
       },
       [reg](const GameState& g) { return reg(g) + " overlaps HA900 (JNB - DUR)."; }},
      {"too few pilots",
       [](GameState& g, Request&) { g.staff.groups[0].count = 1; },
       [](const GameState&) { return std::string("The ATR 72-600 needs 2 pilots on the payroll; you employ 1."); }},
      {"too few cabin crew",
       [](GameState& g, Request&) { g.staff.groups[1].count = 1; },
       [](const GameState&) { return std::string("This cabin needs 2 cabin crew on the payroll; you employ 1."); }},
      {"no slots at the origin",
       [](GameState& g, Request&) { g.holding(row("JNB"))->slots = 0; },
       [](const GameState&) {
         return std::string(
             "Airport slot unavailable at JNB: 1 departures would be needed on Monday but you hold 0 slots. Buy more "
             "slots first.");
       },
       true},
      {"no slots at the destination on the return weekday",
       [](GameState& g, Request& r) {
         // JNB keeps its slots, so the refusal must come from the return leg, which needs a slot
         // at CPT on the weekday it departs. A start on Wednesday at 23:00 puts that departure
         // past midnight, on Thursday.
         g.holding(row("CPT"))->slots = 0;
         r.days = WED;
         r.dep = 1380;  // back on Thursday
       },
       [](const GameState&) {
         return std::string(
             "Airport slot unavailable at CPT: 1 departures would be needed on Thursday but you hold 0 slots. Buy "
             "more slots first.");
       },
       true},
      {"slots already used by other aircraft",
       [](GameState& g, Request&) {
         // Slots are counted across the fleet. Two other aircraft each leave CPT on a Monday, and
         // the request would be the third departure against two slots held.
         push_entry(g, add_aircraft(g, "AT76", "ZS-BBB"), CPT_ROUTE, 300, MON);
         push_entry(g, add_aircraft(g, "AT76", "ZS-CCC"), CPT_ROUTE, 900, MON);
       },
       [](const GameState&) {
         return std::string(
             "Airport slot unavailable at CPT: 3 departures would be needed on Monday but you hold 2 slots. Buy more "
             "slots first.");
       },
       true},
      {"a one-off against the day's other one-offs",
       [](GameState& g, Request& r) {
         // One-offs on the same date add up too: the two pushed here take both CPT slots, and the
         // request needs a third. They belong to other aircraft, so the overlap rule, which looks
         // at one aircraft, does not come into it.
         push_entry(g, add_aircraft(g, "AT76", "ZS-BBB"), CPT_ROUTE, 0, NONE, MONDAY + 300);
         push_entry(g, add_aircraft(g, "AT76", "ZS-CCC"), CPT_ROUTE, 0, NONE, MONDAY + 400);
         r.once_at = MONDAY + 900;
       },
       [](const GameState&) {
         return std::string(
             "Airport slot unavailable at CPT: 3 departures would be needed on Monday but you hold 2 slots. Buy more "
             "slots first.");
       },
       true},
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameState g = weekly_game();
    Request r;
    // Setup may change both the game and the request, so it has to run before the request is
    // validated and before c.message reads the game.
    c.setup(g, r);
    const auto result = validate(g, r);
    // The assertion stops the test here on an accepted request, because error() may not be read
    // from a result that holds a value.
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().message, c.message(g));
    EXPECT_EQ(result.error().slot_shortage, c.slot_shortage);
    EXPECT_EQ(g.validate_schedule(r.aircraft, r.route, r.dep, r.days, r.extra, r.once_at).error(), c.message(g));

    // add_entry changes nothing but for the slot notice.
    const GameState before = g;
    const auto added = g.add_entry(r.aircraft, r.route, r.dep, r.days, r.extra, r.once_at);
    ASSERT_FALSE(added.has_value());
    EXPECT_EQ(added.error(), c.message(before));
    if (c.slot_shortage) {
      // A slot refusal posts exactly one warning, at the front of the list, with the same text as
      // the returned error.
      ASSERT_EQ(g.notifications.size(), before.notifications.size() + 1);
      const Notification& n = g.notifications.front();
      EXPECT_EQ(n.title, "Airport slot unavailable");
      EXPECT_EQ(n.text, c.message(before));
      EXPECT_EQ(n.level, NoteLevel::Warning);
      EXPECT_EQ(n.category, NoteCategory::Airport);
      // Takes back the notice and the id counter, so that the comparison below covers the rest of
      // the state. For other refusals nothing is taken back, so a change to either one would fail
      // the test.
      g.notifications = before.notifications;
      g.next_id = before.next_id;
    }
    EXPECT_TRUE(same_state(g, before));
  }
}

// Requests that must pass although they come close to a refusal, some by a single minute. Success
// alone is not enough: the plan returned must equal the one that plan_rotation gives for the same
// rotation.
TEST(ScheduleValidate, AcceptedEdgeCases) {
  struct Case {
    std::string name;
    std::function<void(GameState&, Request&)> setup;
  };
  const std::vector<Case> cases = {
      {"a one-off exactly an hour ahead, without weekly schedules",
       [](GameState& g, Request& r) {
         // With XP and Operations research at zero, weekly schedules are locked, yet a one-off
         // passes. Minute + 60 is the earliest accepted start, since + 59 is refused above.
         g.airline.xp = 0;
         set_research(g, ResearchArea::Operations, 0);
         r.once_at = g.minute + 60;
       }},
      {"a rotation one minute short of a week",
       [](GameState& g, Request& r) {
         r.route = route_with_rotation(g, 10079, r.extra);
         r.once_at = g.minute + 60;
       }},
      {"a rotation that starts as another ends",
       [](GameState& g, Request& r) {
         open_multi(g);
         push_entry(g, ATR, DUR_ROUTE, 100, MON);
         // The second offset is the rotation's full length, so this departure falls on the very
         // minute at which the DUR rotation ends. Intervals are half-open, so touching is no
         // overlap.
         r.dep = 100 + g.rotation_offsets(ATR, DUR_ROUTE, 0)->second;
       }},
      {"a rotation that ends as another starts",
       [](GameState& g, Request& r) {
         open_multi(g);
         r.dep = 100;
         push_entry(g, ATR, DUR_ROUTE, 100 + g.rotation_offsets(ATR, CPT_ROUTE, 0)->second, MON);
       }},
      {"a one-off beside a recurring rotation on its weekday",
       [](GameState& g, Request& r) {
         // Several rotations a day are not opened here, so acceptance shows that a one-off does
         // not count as a second rotation on its weekday. The times still have to be clear of each
         // other, as minute 900 is of the rotation that starts at 100.
         push_entry(g, ATR, DUR_ROUTE, 100, MON);
         r.once_at = MONDAY + 7 * DAY + 900;
       }},
      {"a recurring rotation over a one-off that is over",
       [](GameState& g, Request& r) {
         // The clock stands after the one-off's return, so its Monday minutes no longer block a
         // weekly rotation at the same time. The entry is still in the list: its being over is
         // what frees the time.
         g.minute = MONDAY + 1200;
         push_entry(g, ATR, DUR_ROUTE, 0, NONE, MONDAY + 600);  // back home well before 20:00
         r.dep = 600;
       }},
      {"a freighter without cabin crew",
       [](GameState& g, Request& r) {
         // No cabin crew are employed at all, so the request can pass only if a freighter needs
         // none.
         g.staff.groups[1].count = 0;
         r.aircraft = add_aircraft(g, "AT7F", "ZS-FFF");
       }},
      {"several rotations a day when open",
       [](GameState& g, Request& r) {
         open_multi(g);
         push_entry(g, ATR, DUR_ROUTE, 1000, MON_TUE);
         r.dep = 300;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameState g = weekly_game();
    Request r;
    c.setup(g, r);
    const auto result = validate(g, r);
    ASSERT_TRUE(result.has_value()) << result.error().message;
    // The expected plan must use the time of day of once_at, not r.dep. For a one-off an hour
    // after minute 360 that is 420, while r.dep still holds 600.
    const uint32_t dep = r.once_at ? static_cast<uint32_t>(*r.once_at % DAY) : r.dep;
    EXPECT_EQ(*result, g.plan_rotation(r.aircraft, r.route, dep, r.extra).value());
  }
}

TEST(ScheduleValidate, PassengerAircraftNeedsCabinCrewEvenWithOneSeat) {
  GameState g = weekly_game();
  // One seat still needs a whole cabin crew member. The count rounds up, as it does between 50 and
  // 51 seats in NumbersAndCrews.
  ac(g, ATR).cabin = {1, 0, 0};
  g.staff.groups[1].count = 0;
  EXPECT_EQ(g.validate_schedule(ATR, CPT_ROUTE, 600, MON, 0, std::nullopt).error(),
            "This cabin needs 1 cabin crew on the payroll; you employ 0.");
}

// ---------------------------------------------------------------------------
// Adding entries
// ---------------------------------------------------------------------------

TEST(ScheduleAdd, RecurringEntryTakesCountersAndGeneratesAtOnce) {
  GameState g = weekly_game();
  // A counter that does not start at zero shows that the entry takes the current sequence and then
  // advances it. Sequence 4 gives the numbers 100 + 2 x 4 = 108 and 109.
  g.schedule_seq = 4;
  const uint32_t id0 = g.next_id;
  const auto id = g.add_schedule(ATR, CPT_ROUTE, 600, EVERY, 30);
  ASSERT_TRUE(id.has_value()) << id.error();
  EXPECT_EQ(*id, id0);
  EXPECT_EQ(g.schedule_seq, 5u);

  ScheduleEntry want;
  want.id = id0;
  want.seq = 4;
  want.aircraft_id = ATR;
  want.route_id = CPT_ROUTE;
  want.dep_minute = 600;
  want.days = EVERY;
  want.extra_ground_min = 30;
  want.created_at = 360;
  // The clock stands at 360, so the window closes at 3,240 and Sunday's departure at 3,480 stays
  // out. The field holds the last departure that was turned into flights, not the end of the
  // window.
  want.generated_until = DAY + 600;  // Friday 10:00 and Saturday 10:00 are within 48 hours
  ASSERT_EQ(g.schedules.size(), 1u);
  EXPECT_EQ(g.schedules[0], want);
  ASSERT_EQ(g.flights.size(), 4u);
  EXPECT_EQ(g.flights[0].number, "HA108");
  EXPECT_EQ(g.flights[1].number, "HA109");
  // Entries and flights draw on the same id counter: one id for the entry and four for its
  // flights.
  EXPECT_EQ(g.next_id, id0 + 5);
}

TEST(ScheduleAdd, OneOffEntryKeepsNoDays) {
  GameState g = jnb_game();  // one-offs need no feature
  // The departure at 3 x 1,440 + 725 = 5,045 lies past the window, which ends at 360 + 2,880 =
  // 3,240. The entry is stored, but its flights have to wait for a later generate_flights call.
  const auto id = g.add_one_off(ATR, CPT_ROUTE, 3 * DAY + 725, 0);
  ASSERT_TRUE(id.has_value()) << id.error();
  const ScheduleEntry& e = g.schedules.back();
  EXPECT_EQ(e.once_at, 3 * DAY + 725);
  EXPECT_EQ(e.dep_minute, 725u);
  EXPECT_EQ(e.days, NONE);
  EXPECT_EQ(e.generated_until, std::nullopt);  // beyond the 48 hours
  EXPECT_TRUE(g.flights.empty());
}

TEST(ScheduleAdd, EarliestDeparture) {
  {
    GameState g = jnb_game();
    EXPECT_EQ(g.earliest_departure(ATR, CPT_ROUTE).value(), 420u);  // now + 60
    g.minute = 362;
    EXPECT_EQ(g.earliest_departure(ATR, CPT_ROUTE).value(), 425u);  // rounded up to five minutes
    // A busy aircraft moves the start when it is free later than the hour's lead allows. No
    // further hour is added: 1,003 is just rounded up to 1,005.
    ac(g, ATR).busy_until = 1003;
    EXPECT_EQ(g.earliest_departure(ATR, CPT_ROUTE).value(), 1005u);
    EXPECT_EQ(g.earliest_departure(999, CPT_ROUTE).error(), "Aircraft not found.");
  }
  {
    // Skips the candidates that clash with another one-off.
    GameState g = jnb_game();
    push_entry(g, ATR, DUR_ROUTE, 0, NONE, 400);
    const uint32_t len = g.rotation_offsets(ATR, DUR_ROUTE, 0)->second;
    // The first candidate, 420, lies inside the rotation that left at 400, so the answer is that
    // rotation's end, rounded up. Adding 4 before the integer division does the rounding: 601
    // becomes 605, while 600 stays 600.
    EXPECT_EQ(g.earliest_departure(ATR, CPT_ROUTE).value(), (400 + len + 4) / 5 * 5);
  }
  {
    // When every candidate fails, the last refusal is the answer.
    GameState g = jnb_game();
    g.holding(row("CPT"))->slots = 0;
    // The search covers one day in steps of five minutes, 288 marks from 420 to 420 + 1,435.
    // Without slots at CPT none of them passes, and the text expected is the one for the last
    // mark, whose weekday may differ from the first one's.
    const std::string last = g.validate_schedule(ATR, CPT_ROUTE, 0, NONE, 0, 420 + 1435).error();
    EXPECT_EQ(g.earliest_departure(ATR, CPT_ROUTE).error(), last);
    EXPECT_NE(last.find("Airport slot unavailable at CPT"), std::string::npos);
    EXPECT_TRUE(g.notifications.size() == 1);  // the welcome only: a query raises no notice
  }
}

// A search asked to start at a time looks on from there, for the rotation
// with the extra ground time asked; what it finds the rules accept as asked.
TEST(ScheduleAdd, EarliestDepartureFromAGivenTimeAndGroundTime) {
  GameState g = jnb_game();  // now 360
  struct Case {
    const char* name;
    uint64_t not_before;
    uint32_t extra;
  };
  // A one-off on the route at day 2 09:00: later marks run into it.
  const uint64_t taken = 2 * DAY + 540;
  push_entry(g, ATR, CPT_ROUTE, 0, NONE, taken);
  // The length without extra ground time. Added to a departure it gives the first minute at which
  // the aircraft is free again.
  const uint32_t len = g.rotation_offsets(ATR, CPT_ROUTE, 0)->second;
  const Case cases[] = {
      {"before the hour's lead: the lead wins", 0, 0},
      {"a free time: itself", DAY + 600, 0},
      {"between marks: the next mark", DAY + 601, 0},
      {"at the taken rotation: after it", taken, 0},
      {"at the taken rotation, with ground time: after it", taken, 90},
      {"just before the taken rotation, with ground time that would run into it", taken - len, 60},
  };
  for (const Case& c : cases) {
    const auto t = g.earliest_departure(ATR, CPT_ROUTE, {.not_before = c.not_before, .extra_ground_min = c.extra});
    ASSERT_TRUE(t.has_value()) << c.name << ": " << t.error();
    EXPECT_GE(*t, std::max<uint64_t>(c.not_before, g.minute + 60)) << c.name;
    EXPECT_EQ(*t % 5, 0u) << c.name;
    // Asks the rules about the found time with the same ground time as the search. A time that
    // suits just the shorter rotation would be refused here. The days are NONE because once_at
    // fixes the date.
    EXPECT_TRUE(g.validate_inner(ATR, CPT_ROUTE, uint32_t(*t % DAY), NONE, c.extra, *t)) << c.name;
    // No earlier mark from there is accepted.
    for (uint64_t m = (std::max<uint64_t>(c.not_before, g.minute + 60) + 4) / 5 * 5; m < *t; m += 5)
      ASSERT_FALSE(g.validate_inner(ATR, CPT_ROUTE, uint32_t(m % DAY), NONE, c.extra, m)) << c.name << " at " << m;
  }
  EXPECT_EQ(g.earliest_departure(ATR, CPT_ROUTE, {.not_before = DAY + 601}).value(), DAY + 605);
  // The search starts on the taken departure itself, so the first free mark is that rotation's
  // end, rounded up to five minutes.
  EXPECT_EQ(g.earliest_departure(ATR, CPT_ROUTE, {.not_before = taken}).value(), (taken + len + 4) / 5 * 5);
  // Ground time at the far end makes the rotation longer: it may not start
  // where the shorter one could, just before the taken one.
  const uint64_t before = taken - len;
  // This rests on len being a multiple of five: taken is one, and results fall on five-minute
  // marks. With 60 more ground minutes the rotation would end an hour after the taken one starts,
  // so the next check expects a later time.
  EXPECT_EQ(g.earliest_departure(ATR, CPT_ROUTE, {.not_before = before}).value(), before);
  EXPECT_GT(g.earliest_departure(ATR, CPT_ROUTE, {.not_before = before, .extra_ground_min = 60}).value(), before);
}

// An aircraft's timetable reads the weekly entries by their time of day
// (then their first day), then the one-offs by date, whatever the order
// they were added in.
TEST(ScheduleQueries, TimetableOrderPutsWeeklyByTimeThenOneOffsByDate) {
  GameState g = jnb_game();
  // The one-offs leave at 540, between the weekly times 420 and 1,200, so sorting by time of day
  // alone would mix the two groups. Tuesday's is pushed before Monday's, so the order of adding
  // cannot pass for the order of dates.
  const uint32_t tue = push_entry(g, ATR, CPT_ROUTE, 0, NONE, MONDAY + DAY + 540);
  const uint32_t late = push_entry(g, ATR, DUR_ROUTE, 1200, MON);
  const uint32_t mon = push_entry(g, ATR, CPT_ROUTE, 0, NONE, MONDAY + 540);
  const uint32_t early_wed = push_entry(g, ATR, DUR_ROUTE, 420, WED);
  const uint32_t early_mon = push_entry(g, ATR, CPT_ROUTE, 420, MON);
  const uint32_t wed = push_entry(g, ATR, CPT_ROUTE, 0, NONE, MONDAY + 2 * DAY + 540);
  std::vector<const ScheduleEntry*> list = g.schedules_for(ATR);
  // Sorts the pointers in place. The entries stay where they are in g.schedules, which must not
  // change while the list is in use.
  engine::schedule::timetable_order(list);
  std::vector<uint32_t> ids;
  for (const ScheduleEntry* e : list) ids.push_back(e->id);
  EXPECT_EQ(ids, (std::vector<uint32_t>{early_mon, early_wed, late, mon, tue, wed}));
}

TEST(ScheduleAdd, DepartNowAddsTheEarliestOneOff) {
  GameState g = jnb_game();
  // Searches for the earliest departure and adds it as a one-off: the clock at 360 plus the hour's
  // lead gives 420. That is inside the 48 hours, so both legs exist as soon as the call returns.
  const auto id = g.depart_now(ATR, CPT_ROUTE);
  ASSERT_TRUE(id.has_value()) << id.error();
  const ScheduleEntry& e = *entry(g, *id);
  EXPECT_EQ(e.once_at, 420u);
  EXPECT_EQ(e.dep_minute, 420u);
  ASSERT_EQ(g.flights.size(), 2u);
  EXPECT_EQ(g.flights[0].number, "HA900");
  EXPECT_EQ(g.flights[1].number, "HA901");
  EXPECT_EQ(g.flights[0].sched_dep, 420u);

  GameState h = jnb_game();
  ac(h, ATR).grounded = true;
  // A refused departure must leave no entry, flight, notice or used id behind, so the whole state
  // is compared and not just the error.
  const GameState before = h;
  EXPECT_EQ(h.depart_now(ATR, CPT_ROUTE).error(), ac(h, ATR).registration + " is grounded and cannot be scheduled.");
  EXPECT_TRUE(same_state(h, before));
}

// ---------------------------------------------------------------------------
// Removing entries
// ---------------------------------------------------------------------------

TEST(ScheduleRemove, UnknownEntryChangesNothing) {
  GameState g = weekly_game();
  ASSERT_TRUE(g.add_schedule(ATR, CPT_ROUTE, 600, EVERY, 0).has_value());
  const GameState before = g;
  EXPECT_EQ(g.remove_schedule(999).error(), "Schedule not found.");
  EXPECT_TRUE(same_state(g, before));
}

// Removing an entry drops the flights that are still waiting. The return leg of the first rotation
// depends on its outbound leg: from Boarding on it stays, although it is itself still Scheduled,
// while a Scheduled, Delayed or Cancelled outbound leg takes it along.
TEST(ScheduleRemove, KeepsTheReturnLegOfARotationUnderWay) {
  struct Case {
    FlightStatus first_outbound;
    bool return_kept;
  };
  const std::vector<Case> cases = {
      {FlightStatus::Scheduled, false}, {FlightStatus::Delayed, false},  {FlightStatus::Cancelled, false},
      {FlightStatus::Boarding, true},   {FlightStatus::Departed, true},  {FlightStatus::InFlight, true},
      {FlightStatus::Landed, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(engine::state::enum_name(c.first_outbound));
    GameState g = weekly_game();
    const uint32_t id = g.add_schedule(ATR, CPT_ROUTE, 600, EVERY, 0).value();
    ASSERT_EQ(g.flights.size(), 4u);  // two rotations
    // The ids are noted before anything changes, in the order outbound, return, outbound, return.
    // The second rotation stays Scheduled, so neither of its legs belongs in the expected list.
    const std::vector<uint32_t> legs = ids(g.flights);
    g.flights[0].status = c.first_outbound;
    const FlightStatus outbound_status = c.first_outbound;
    // A cancelled outbound leg is neither Scheduled nor Delayed, so its record stays in the list
    // even though its return leg goes.
    const bool outbound_stays = outbound_status != FlightStatus::Scheduled && outbound_status != FlightStatus::Delayed;
    // A landed outbound leg may already be in the log.
    if (outbound_status == FlightStatus::Landed) {
      // The copy has to come before the erase, which moves the return leg to index 0. With the
      // outbound leg gone from g.flights, remove_schedule can tell that the rotation has begun
      // only by looking in the log.
      g.flight_log.push_front(g.flights[0]);
      g.flights.erase(g.flights.begin());
    }

    ASSERT_TRUE(g.remove_schedule(id).has_value());
    EXPECT_TRUE(g.schedules.empty());
    std::vector<uint32_t> want;
    if (outbound_stays && outbound_status != FlightStatus::Landed) want.push_back(legs[0]);
    if (c.return_kept) want.push_back(legs[1]);
    EXPECT_EQ(ids(g.flights), want);
    // Kept legs still carry the id of the removed entry, so a flight's schedule_id may match
    // nothing in g.schedules.
    for (const Flight& f : g.flights) EXPECT_EQ(f.schedule_id, id);
  }
}

// ---------------------------------------------------------------------------
// Queries
// ---------------------------------------------------------------------------

TEST(ScheduleQueries, WeekBlocksOfARecurringRotation) {
  GameState g = weekly_game();
  const RotationPlan p = plan(g);
  const uint32_t id = push_entry(g, ATR, CPT_ROUTE, 600, MON);
  // These are minutes counted from the departure: b is the length of one leg, r the start of the
  // return leg and l the end of the rotation. Kinds 0 and 1 are the outbound and return legs, and
  // 2 is the ground time after each, so the four blocks run without a gap from 600 to 600 + l.
  const uint32_t b = p.block_min, r = p.return_depart, l = p.rotation_min;
  const std::vector<WeekBlock> want = {
      {600, 600 + b, id, CPT_ROUTE, 0},
      {600 + b, 600 + r, id, CPT_ROUTE, 2},
      {600 + r, 600 + r + b, id, CPT_ROUTE, 1},
      {600 + r + b, 600 + l, id, CPT_ROUTE, 2},
  };
  EXPECT_EQ(g.week_blocks(ATR), want);
  EXPECT_TRUE(g.week_blocks(999).empty());
}

TEST(ScheduleQueries, WeekBlocksWrapAndSort) {
  GameState g = weekly_game();
  // The plan is made for a 10:00 departure but applied to one at minute 1,400, so the test depends
  // on these offsets being the same at both times.
  const RotationPlan p = plan(g);
  const uint32_t id = push_entry(g, ATR, CPT_ROUTE, 1400, SUN);
  const uint32_t s = 6 * 1440 + 1400;  // 10,040: the outbound leg runs past the end of the week
  // Only 40 minutes of the week are left at 10,040, so the outbound leg is split into {10,040,
  // 10,080} and {0, b - 40}. The later blocks fall wholly into the start of the week and have
  // 10,080 taken off.
  const uint32_t b = p.block_min, r = p.return_depart, l = p.rotation_min;
  std::vector<WeekBlock> want = {
      {s, 10080, id, CPT_ROUTE, 0},
      {0, s + b - 10080, id, CPT_ROUTE, 0},
      {s + b - 10080, s + r - 10080, id, CPT_ROUTE, 2},
      {s + r - 10080, s + r + b - 10080, id, CPT_ROUTE, 1},
      {s + r + b - 10080, s + l - 10080, id, CPT_ROUTE, 2},
  };
  // The expected blocks are written in flying order, while week_blocks sorts by start and then by
  // end. The piece at 10,040 therefore moves from the front to the back.
  std::stable_sort(want.begin(), want.end(),
                   [](const WeekBlock& x, const WeekBlock& y) { return std::tie(x.start, x.end) < std::tie(y.start, y.end); });
  EXPECT_EQ(g.week_blocks(ATR), want);
}

TEST(ScheduleQueries, WeekBlocksShowOneOffsOfTheComingWeek) {
  struct Case {
    uint64_t once_at;
    bool shown;
  };
  // The rows sit on both edges of the view. A departure exactly seven days ahead is already out,
  // since it would land on the same week minute as now. At the other end, a rotation that left len
  // minutes ago ends this very minute and is over.
  const uint64_t now = MONDAY + 600;
  const uint32_t len = jnb_game().rotation_offsets(ATR, CPT_ROUTE, 0)->second;
  const std::vector<Case> cases = {
      {now + 7 * DAY - 1, true},
      {now + 7 * DAY, false},  // a week or more ahead
      {now - len + 1, true},   // still under way
      {now - len, false},      // over
  };
  for (const Case& c : cases) {
    GameState g = jnb_game();
    g.minute = now;
    push_entry(g, ATR, CPT_ROUTE, 0, NONE, c.once_at);
    const auto blocks = g.week_blocks(ATR);
    EXPECT_EQ(!blocks.empty(), c.shown) << c.once_at;
    if (c.shown) {
      // The outbound block keeps the true departure as its start, even for a rotation that left
      // before now: it is not cut to the current time.
      EXPECT_TRUE(std::any_of(blocks.begin(), blocks.end(), [&](const WeekBlock& b) {
        return b.kind == 0 && b.start == engine::schedule::week_minute(c.once_at);
      }));
    }
  }
}

TEST(ScheduleQueries, NextDeparture) {
  GameState g = weekly_game();  // Friday 06:00
  EXPECT_EQ(g.next_departure(ATR), std::nullopt);

  // Friday only, at 05:00: today's has passed, so next Friday.
  push_entry(g, ATR, CPT_ROUTE, 300, {false, false, false, false, true, false, false});
  // Day 0 is a Friday and the clock stands at 360, past 300, so the search moves on to day 7: 300
  // + 10,080 = 10,380.
  EXPECT_EQ(g.next_departure(ATR), 300 + 7 * DAY);
  // A one-off sooner wins; one in the past gives nothing.
  push_entry(g, ATR, DUR_ROUTE, 0, NONE, 2 * DAY);
  push_entry(g, ATR, DUR_ROUTE, 0, NONE, 100);
  EXPECT_EQ(g.next_departure(ATR), 2 * DAY);

  // Waiting flights come first, with their delay.
  const uint32_t f1 = add_flight(g, ATR, CPT_ROUTE, row("JNB"), row("CPT"), 20 * DAY);
  add_flight(g, ATR, CPT_ROUTE, row("JNB"), row("CPT"), 21 * DAY);
  live(g, f1).delay_min = 45;
  EXPECT_EQ(g.next_departure(ATR), 20 * DAY + 45);
  // A flight in the air is no longer waiting, so the answer passes to the next flight, on day 21.
  live(g, f1).status = FlightStatus::InFlight;
  EXPECT_EQ(g.next_departure(ATR), 21 * DAY);
}

TEST(ScheduleQueries, LastRouteOf) {
  GameState g = jnb_game();
  EXPECT_EQ(g.last_route_of(ATR), std::nullopt);
  push_entry(g, 999, DUR_ROUTE, 0, NONE, 5000);
  push_entry(g, ATR, 998, 0, NONE, 5000);      // route gone
  push_entry(g, ATR, DUR_ROUTE, 0, NONE, 6000);
  EXPECT_EQ(g.last_route_of(ATR), DUR_ROUTE);  // first entry whose route exists

  // Flights, live or logged, take over from the entries, and the latest sched_dep wins: 900 for
  // CPT against 800 for DUR in the log.
  add_flight(g, ATR, CPT_ROUTE, row("JNB"), row("CPT"), 900);
  Flight old;
  old.aircraft_id = ATR;
  old.route_id = DUR_ROUTE;
  old.sched_dep = 800;
  g.flight_log.push_front(old);
  EXPECT_EQ(g.last_route_of(ATR), CPT_ROUTE);
  // The log breaks a tie, being later in the scan; a route that is gone never counts.
  g.flight_log.front().sched_dep = 900;
  EXPECT_EQ(g.last_route_of(ATR), DUR_ROUTE);
  // This flight departs later than the others, but route 997 does not exist in the game, so it is
  // passed over.
  add_flight(g, ATR, 997, row("JNB"), row("CPT"), 5000);
  EXPECT_EQ(g.last_route_of(ATR), DUR_ROUTE);
}

TEST(ScheduleQueries, SchedulesForKeepScheduleOrder) {
  GameState g = jnb_game();
  const uint32_t a = push_entry(g, ATR, CPT_ROUTE, 0, NONE, 5000);
  push_entry(g, 999, CPT_ROUTE, 0, NONE, 5000);
  const uint32_t b = push_entry(g, ATR, DUR_ROUTE, 0, NONE, 9000);
  const auto list = g.schedules_for(ATR);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]->id, a);
  EXPECT_EQ(list[1]->id, b);
}

// ---------------------------------------------------------------------------
// Flight generation
// ---------------------------------------------------------------------------

TEST(ScheduleGenerate, CreatesBothLegsWithinTheHorizon) {
  GameState g = weekly_game();
  // The clock is set to the departure minute itself. The window includes now and excludes now +
  // 2,880, so Monday and Tuesday at 10:00 are in and Wednesday at 10:00 is not.
  g.minute = MONDAY + 600;
  const uint32_t id = push_entry(g, ATR, CPT_ROUTE, 600, EVERY);
  const uint32_t first = g.next_id;
  g.generate_flights();

  // Now and tomorrow; the day after falls exactly on the horizon.
  const Route& route = *g.route_by_id(CPT_ROUTE);
  const auto [r, l] = *g.rotation_offsets(ATR, CPT_ROUTE, 0);
  const uint32_t block = engine::geo::block_minutes(route.distance_km, 510);
  ASSERT_EQ(g.flights.size(), 4u);
  // Flights come in pairs, so i / 2 is the rotation and i % 2 the leg. For i = 3 that is the
  // return leg of Tuesday's rotation, due at MONDAY + 600 + 1,440 + r. The ids rise in the same
  // order.
  for (std::size_t i = 0; i < 4; ++i) {
    const Flight& f = g.flights[i];
    const bool back = i % 2 == 1;
    const uint64_t m = MONDAY + 600 + (i / 2) * DAY;
    SCOPED_TRACE(i);
    EXPECT_EQ(f.id, first + i);
    EXPECT_EQ(f.number, back ? "HA101" : "HA100");
    EXPECT_EQ(f.schedule_id, id);
    EXPECT_EQ(f.route_id, CPT_ROUTE);
    EXPECT_EQ(f.aircraft_id, ATR);
    EXPECT_EQ(f.dir, back ? 1 : 0);
    EXPECT_EQ(f.origin, back ? route.dest : route.origin);
    EXPECT_EQ(f.dest, back ? route.origin : route.dest);
    EXPECT_EQ(f.distance_km, route.distance_km);
    EXPECT_EQ(f.block_min, block);
    EXPECT_EQ(f.sched_dep, back ? m + r : m);
    EXPECT_EQ(f.delay_min, 0u);
    EXPECT_EQ(f.status, FlightStatus::Scheduled);
    EXPECT_EQ(f.pilots, 2u);
    EXPECT_EQ(f.cabin_crew, 2u);  // 78 seats
    EXPECT_FALSE(f.checks_rolled || f.bookings_final || f.ferry);
    EXPECT_TRUE(f.note.empty());
    EXPECT_FALSE(f.landed_at || f.financials || f.locked_prices);
  }
  EXPECT_EQ(g.next_id, first + 4);
  // The mark is the outbound departure of the last rotation made, not the time of its return leg.
  EXPECT_EQ(entry(g, id)->generated_until, MONDAY + 600 + DAY);
  (void)l;

  // An hour later the next departure has entered the window; nothing repeats.
  g.minute += 60;
  g.generate_flights();
  ASSERT_EQ(g.flights.size(), 6u);
  EXPECT_EQ(g.flights[4].sched_dep, MONDAY + 600 + 2 * DAY);
  EXPECT_EQ(entry(g, id)->generated_until, MONDAY + 600 + 2 * DAY);
  // With the clock unchanged a second call adds nothing, because generated_until already covers
  // the departures in the window. generate_flights can therefore be run again at will.
  g.generate_flights();
  EXPECT_EQ(g.flights.size(), 6u);
}

TEST(ScheduleGenerate, GeneratedUntilIsNeverRepeated) {
  GameState g = weekly_game();
  g.minute = MONDAY;
  const uint32_t id = push_entry(g, ATR, CPT_ROUTE, 600, EVERY);
  // Marks Monday's rotation as done although it has no flights, so a flight on Monday would show a
  // repeat. The window ends on Wednesday at 00:00, which leaves Tuesday's rotation as the one to
  // create.
  g.schedules.back().generated_until = MONDAY + 600;
  g.generate_flights();
  ASSERT_EQ(g.flights.size(), 2u);
  EXPECT_EQ(g.flights[0].sched_dep, MONDAY + DAY + 600);
  EXPECT_EQ(entry(g, id)->generated_until, MONDAY + DAY + 600);
}

TEST(ScheduleGenerate, NumbersAndCrews) {
  GameState g = weekly_game();
  g.airline.code = "AB";
  g.minute = MONDAY;
  g.schedule_seq = 3;
  const uint32_t freighter = add_aircraft(g, "AT7F", "ZS-FFF");
  const uint32_t small = add_aircraft(g, "AT76", "ZS-SSS");
  ac(g, small).cabin = {50, 0, 0};
  const uint32_t mid = add_aircraft(g, "AT76", "ZS-MMM");
  ac(g, mid).cabin = {51, 0, 0};
  // Setting the counter by hand gives the four entries the sequences 0, 3, 4 and 5. The first
  // one-off is then numbered 900 + 2 x 3 = 906 with the airline's code in front.
  g.schedule_seq = 0;
  push_entry(g, ATR, CPT_ROUTE, 100, MON);
  g.schedule_seq = 3;
  push_entry(g, freighter, CPT_ROUTE, 0, NONE, MONDAY + 200);
  push_entry(g, small, CPT_ROUTE, 0, NONE, MONDAY + 300);
  push_entry(g, mid, CPT_ROUTE, 0, NONE, MONDAY + 400);
  g.generate_flights();
  // Flights are added entry by entry, two for each, so indexes 2, 4 and 6 are the outbound legs of
  // the freighter, the 50-seat and the 51-seat aircraft.
  ASSERT_EQ(g.flights.size(), 8u);
  EXPECT_EQ(g.flights[0].number, "AB100");
  EXPECT_EQ(g.flights[1].number, "AB101");
  EXPECT_EQ(g.flights[2].number, "AB906");
  EXPECT_EQ(g.flights[3].number, "AB907");
  EXPECT_EQ(g.flights[2].cabin_crew, 0u);  // freighter
  EXPECT_EQ(g.flights[4].cabin_crew, 1u);  // 50 seats
  EXPECT_EQ(g.flights[6].cabin_crew, 2u);  // 51 seats
}

TEST(ScheduleGenerate, OneOffFarAheadWaitsForItsWindow) {
  GameState g = jnb_game();
  // This is minute 3,340. The window ends at 3,240 when the entry is added, at 3,300 when the
  // clock shows 420 and at 3,360 when it shows 480, so the last call is the first to reach it.
  const uint64_t at = 360 + 2880 + 100;
  const uint32_t id = g.add_one_off(ATR, CPT_ROUTE, at, 0).value();
  EXPECT_TRUE(g.flights.empty());
  g.minute = 420;
  g.generate_flights();
  EXPECT_TRUE(g.flights.empty());
  g.minute = 480;  // at - 2880 = 460 has passed
  g.generate_flights();
  ASSERT_EQ(g.flights.size(), 2u);
  // The return leg lies beyond the window and is created all the same.
  EXPECT_GT(g.flights[1].sched_dep, g.minute + 2880);
  EXPECT_EQ(entry(g, id)->generated_until, at);
}

// generate_flights also drops one-offs that are spent: the rotation is over, the departure passed
// without flights, or the aircraft is gone. In the rows with a finished rotation or a missing
// aircraft, a leg still waiting or flying holds the entry back, while a landed one does not.
TEST(ScheduleGenerate, RetiresOneOffs) {
  struct Case {
    std::string name;
    uint64_t now_after;  // minutes after once_at
    bool generated;
    bool aircraft_gone;
    std::optional<FlightStatus> live_leg;  // a live flight of the entry
    bool retired;
  };
  // The rotation's length marks the limit: at len minutes after departure the one-off is over, and
  // at len - 1 it is still under way and must stay.
  const uint32_t len = weekly_game().rotation_offsets(ATR, CPT_ROUTE, 0)->second;
  const std::vector<Case> cases = {
      {"rotation over", len, true, false, std::nullopt, true},
      {"rotation over, a leg still flying", len, true, false, FlightStatus::InFlight, false},
      {"rotation over, legs finished", len, true, false, FlightStatus::Landed, true},
      {"under way", len - 1, true, false, std::nullopt, false},
      {"its minute passed without flights", 1, false, false, std::nullopt, true},
      {"aircraft gone", 0, true, true, std::nullopt, true},
      {"aircraft gone, a leg still waiting", 0, true, true, FlightStatus::Delayed, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameState g = weekly_game();
    const uint64_t at = MONDAY + 600;
    const uint32_t recurring = push_entry(g, ATR, DUR_ROUTE, 100, SUN);
    const uint32_t id = push_entry(g, ATR, CPT_ROUTE, 0, NONE, at);
    // Stands for flights made earlier, while the list holds none, so the one live leg is the one a
    // case adds. Without the mark, an entry one minute past its departure has no flights to come
    // and is dropped at once, long before its rotation would have ended.
    if (c.generated) g.schedules.back().generated_until = at;
    if (c.live_leg) {
      const uint32_t f = add_flight(g, ATR, CPT_ROUTE, row("JNB"), row("CPT"), at, *c.live_leg);
      // The flight has to carry the entry's id to hold it back. add_flight is given the aircraft
      // and the route but not the entry.
      live(g, f).schedule_id = id;
    }
    // This takes the aircraft from the recurring entry as well, which must stay in the list all
    // the same.
    if (c.aircraft_gone) g.aircraft.clear();
    g.minute = at + c.now_after;
    g.generate_flights();
    EXPECT_EQ(entry(g, id) == nullptr, c.retired);
    EXPECT_NE(entry(g, recurring), nullptr);  // recurring entries never expire
  }
}

TEST(ScheduleGenerate, EntriesWithoutAircraftOrRouteProduceNothing) {
  GameState g = weekly_game();
  push_entry(g, 999, CPT_ROUTE, 600, EVERY);
  push_entry(g, ATR, 999, 600, EVERY);
  const std::vector<ScheduleEntry> before = g.schedules;
  g.generate_flights();
  EXPECT_TRUE(g.flights.empty());
  // The comparison includes generated_until, so an entry that is skipped for lack of an aircraft
  // or route must not be marked as generated either.
  EXPECT_EQ(g.schedules, before);
}

// Staff: hiring, letting go, training, needs, crews on duty and the payroll.
#include "engine/staff.hpp"

#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/state.hpp"
#include "fleet_fixture.hpp"

namespace {

using namespace fleet_fixture;
using engine::staff::Group;
using engine::staff::group_index;
using engine::state::CrewDuty;
using engine::state::NoteCategory;
using engine::state::NoteLevel;
using engine::state::TxCategory;

// Each operation under test takes a plain uint8_t, so the enum is converted once here. The values
// run from 0 for pilots to 4 for management, which lets later tests loop over groups by number and
// use 5 as the first unknown group.
constexpr uint8_t PILOTS = group_index(Group::Pilots);
constexpr uint8_t CABIN = group_index(Group::CabinCrew);
constexpr uint8_t ENGINEERS = group_index(Group::Engineers);
constexpr uint8_t GROUND = group_index(Group::GroundStaff);
constexpr uint8_t MANAGEMENT = group_index(Group::Management);

// One case of a staff operation: set the state up, run, and expect either
// the message or success.
struct OpCase {
  std::string name;
  // Runs before the state is copied for comparison, so whatever it changes is part of the starting
  // point and never counts as a side effect of the operation.
  std::function<void(GameState&)> setup;
  std::function<std::expected<void, std::string>(GameState&)> run;
  std::optional<std::string> message;  // none: success
};

// Each case gets its own airline, so money or staff left by one case can't reach the next. A case
// that should be refused but succeeds stops the whole table, because ASSERT_FALSE returns from
// this function; the other mismatches are reported and the loop goes on.
void run_cases(const std::vector<OpCase>& cases) {
  for (const OpCase& c : cases) {
    SCOPED_TRACE(c.name);
    GameState g = airline();
    c.setup(g);
    // Copied after setup and before the run. Taken earlier, the copy would differ from the game by
    // the setup itself and each refusal with a real setup would look like a change.
    const GameState before = g;
    auto result = c.run(g);
    if (c.message) {
      ASSERT_FALSE(result.has_value());
      EXPECT_EQ(result.error(), *c.message);
      EXPECT_TRUE(same_state(before, g)) << "a refusal changed the game";
    } else {
      EXPECT_TRUE(result.has_value()) << result.error();
    }
  }
}

// Writes the headcount directly, with no fee, ledger entry or check, so a test can pick its
// numbers without touching cash. The group is used as an index as it stands and must be one of the
// five known ones.
void set_count(GameState& g, uint8_t group, uint32_t n) { g.staff.groups[group].count = n; }

// The operation, once its "may I" answer, asked first, has been checked to
// say the same: the same refusal, or yes when it goes through.
std::expected<void, std::string> agreed(const std::expected<void, std::string>& asked,
                                        std::expected<void, std::string> done) {
  // A mismatch is reported without stopping, and the operation's own result is handed back, so the
  // caller still compares the message with the one its case expects. The errors are compared only
  // when both sides refused, since error() may not be read from a result that holds success.
  EXPECT_EQ(asked.has_value(), done.has_value());
  if (!asked && !done) {
    EXPECT_EQ(asked.error(), done.error());
  }
  return done;
}
std::expected<void, std::string> hire(GameState& g, uint8_t group, uint32_t count) {
  // The question is kept in its own variable so that it is answered before the game changes.
  // Written as two arguments of one call, the compiler could run the hire first and the question
  // would then see the reduced cash.
  const auto asked = g.can_hire(group, count);
  return agreed(asked, g.hire(group, count));
}
// Asks both questions before training. can_train must match the outcome exactly, while may_train
// ignores cash: if it refuses, training must fail with that same message, and if it allows, the
// only refusal left is the one about cash.
std::expected<void, std::string> train(GameState& g, uint8_t group) {
  const auto asked = g.can_train(group);
  const auto cash_aside = g.may_train(group);
  const auto done = agreed(asked, g.train(group));
  // With the purse left aside the answer differs only by the cash refusal.
  if (!cash_aside) {
    EXPECT_FALSE(done.has_value());
    if (!done) {
      EXPECT_EQ(cash_aside.error(), done.error());
    }
  } else if (!done) {
    EXPECT_TRUE(done.error().starts_with("Not enough cash")) << done.error();
  }
  return done;
}

// ---------------------------------------------------------------------------
// Refusals: every message, the first failed check winning
// ---------------------------------------------------------------------------

TEST(StaffRefusals, Hire) {
  // Ten pilots cost 10 x 33,000 = 330,000, so 329,999 is refused and 330,000 goes through:
  // spending the last of the cash is allowed. Asking for nobody is refused before cash is looked
  // at.
  run_cases({
      {"nobody", [](GameState&) {}, [](GameState& g) { return hire(g, PILOTS, 0); }, "Choose how many people to hire."},
      {"nobody beats no cash", [](GameState& g) { leave_cash(g, 0); }, [](GameState& g) { return hire(g, PILOTS, 0); },
       "Choose how many people to hire."},
      {"cash short by one", [](GameState& g) { leave_cash(g, 329'999); },
       [](GameState& g) { return hire(g, PILOTS, 10); }, "Not enough cash: hiring 10 costs R 330,000."},
      {"cash exactly enough", [](GameState& g) { leave_cash(g, 330'000); },
       [](GameState& g) { return hire(g, PILOTS, 10); }, std::nullopt},
      {"unknown group", [](GameState&) {}, [](GameState& g) { return hire(g, 5, 1); }, "Unknown staff group."},
  });
}

TEST(StaffRefusals, Fire) {
  // A duty holds its end minute, then pilots, then cabin crew. The first two are still running,
  // giving 4 + 2 = 6 busy pilots. Letting 3 of 8 go would leave 5, fewer than are busy; letting 2
  // go leaves exactly 6 and is allowed.
  auto eight_pilots_six_busy = [](GameState& g) {
    set_count(g, PILOTS, 8);
    g.staff.duties = {CrewDuty{g.minute + 100, 4, 0}, CrewDuty{g.minute + 1, 2, 3}, CrewDuty{g.minute, 5, 5}};
  };
  run_cases({
      {"nobody", [](GameState& g) { set_count(g, PILOTS, 8); }, [](GameState& g) { return g.fire(PILOTS, 0); },
       "Choose how many people to let go."},
      {"more than employed", [](GameState& g) { set_count(g, PILOTS, 8); },
       [](GameState& g) { return g.fire(PILOTS, 9); }, "You only employ 8 pilots."},
      {"group name in lower case", [](GameState& g) { set_count(g, GROUND, 2); },
       [](GameState& g) { return g.fire(GROUND, 3); }, "You only employ 2 ground staff."},
      // The duty ending at the current minute is over: 6 busy, not 11.
      {"on duty", eight_pilots_six_busy, [](GameState& g) { return g.fire(PILOTS, 3); },
       "6 pilots are on duty right now and cannot be let go."},
      {"leaving exactly the crew on duty", eight_pilots_six_busy, [](GameState& g) { return g.fire(PILOTS, 2); },
       std::nullopt},
      {"cabin crew on duty",
       [](GameState& g) {
         // Letting 2 of 4 go would leave 2 while 3 are busy. The message gives the 3 cabin crew of
         // the duty, not its 2 pilots, so the two columns must not be swapped.
         set_count(g, CABIN, 4);
         g.staff.duties = {CrewDuty{g.minute + 5, 2, 3}};
       },
       [](GameState& g) { return g.fire(CABIN, 2); }, "3 cabin crew are on duty right now and cannot be let go."},
      {"engineers are never on duty",
       [](GameState& g) {
         // A duty has columns only for pilots and cabin crew. Its 3 and 3 therefore hold back no
         // engineers, and the whole group may leave.
         set_count(g, ENGINEERS, 3);
         g.staff.duties = {CrewDuty{g.minute + 5, 3, 3}};
       },
       [](GameState& g) { return g.fire(ENGINEERS, 3); }, std::nullopt},
      {"severance short",
       [](GameState& g) {
         // Severance is 99,000 for each pilot, 30 times the daily 3,300 used in the payroll test,
         // so three cost 297,000. The cash is one short of that.
         set_count(g, PILOTS, 8);
         leave_cash(g, 296'999);
       },
       [](GameState& g) { return g.fire(PILOTS, 3); }, "Not enough cash for severance of R 297,000."},
      {"count before cash",
       [](GameState& g) {
         // Both checks would fail here, with 3 asked of 2 employed and no cash at all. The
         // headcount message must win.
         set_count(g, PILOTS, 2);
         leave_cash(g, 0);
       },
       [](GameState& g) { return g.fire(PILOTS, 3); }, "You only employ 2 pilots."},
      {"unknown group", [](GameState&) {}, [](GameState& g) { return g.fire(9, 1); }, "Unknown staff group."},
  });
}

TEST(StaffRefusals, Train) {
  run_cases({
      {"already training",
       [](GameState& g) {
         // With nobody employed and a course running, two refusals apply. The running course is
         // reported first, so swapping those two checks would fail this case.
         set_count(g, PILOTS, 0);
         g.staff.groups[PILOTS].training_until = g.minute + 5;
       },
       [](GameState& g) { return train(g, PILOTS); }, "Pilots are already in training."},
      {"nobody to train", [](GameState& g) { set_count(g, CABIN, 0); }, [](GameState& g) { return train(g, CABIN); },
       "You have no cabin crew to train."},
      {"at maximum",
       [](GameState& g) {
         // Experience of 100 is the ceiling, and a group already there is refused before any fee
         // is taken.
         set_count(g, ENGINEERS, 4);
         g.staff.groups[ENGINEERS].experience = 100.0;
       },
       [](GameState& g) { return train(g, ENGINEERS); }, "Engineers are already at maximum experience."},
      {"cash short",
       [](GameState& g) {
         // The course is paid per head: 40 x 4,750 = 190,000. One less is refused, the exact sum
         // is accepted.
         set_count(g, CABIN, 40);
         leave_cash(g, 189'999);
       },
       [](GameState& g) { return train(g, CABIN); }, "Not enough cash: training costs R 190,000."},
      {"cash exactly enough",
       [](GameState& g) {
         set_count(g, CABIN, 40);
         leave_cash(g, 190'000);
       },
       [](GameState& g) { return train(g, CABIN); }, std::nullopt},
      {"unknown group", [](GameState&) {}, [](GameState& g) { return train(g, 5); }, "Unknown staff group."},
  });
}

// ---------------------------------------------------------------------------
// What the operations do
// ---------------------------------------------------------------------------

TEST(StaffMoney, HiringAndCourseCostsAreCountTimesTheFee) {
  EXPECT_EQ(engine::staff::hiring_cost(PILOTS, 10), 330'000);
  EXPECT_EQ(engine::staff::hiring_cost(GROUND, 5), 32'500);
  EXPECT_EQ(engine::staff::course_cost(PILOTS, 10), 165'000);
  EXPECT_EQ(engine::staff::course_cost(CABIN, 0), 0);
  // A 64-bit product: the most people a group can hold never wraps.
  EXPECT_EQ(engine::staff::course_cost(PILOTS, std::numeric_limits<uint32_t>::max()),
            int64_t{std::numeric_limits<uint32_t>::max()} * 16'500);
  EXPECT_EQ(engine::staff::hiring_cost(MANAGEMENT, std::numeric_limits<uint32_t>::max()),
            int64_t{std::numeric_limits<uint32_t>::max()} * 28'000);
  // An unknown group costs 0 here instead of giving an error, so a zero cost doesn't prove that a
  // group exists. The refusal comes from the operations.
  EXPECT_EQ(engine::staff::hiring_cost(5, 10), 0) << "an unknown group";
  EXPECT_EQ(engine::staff::course_cost(5, 10), 0) << "an unknown group";
}

// Runs each operation on the same small staff and checks that the cash and the newest ledger entry
// move by one signed amount, negative for spending. It calls the game directly, without the
// question-first helpers, as only the effects matter here.
TEST(StaffMoney, HireFireTrainPostTheirCosts) {
  struct Case {
    std::string name;
    std::function<std::expected<void, std::string>(GameState&)> run;
    int64_t amount;
    std::string text;
    // Pilots start at 8, so hiring 10 gives 18 and letting 3 go gives 5. Training leaves the 40
    // cabin crew as they were.
    uint32_t count_after;  // of the group below
    uint8_t group;
  };
  const std::vector<Case> cases = {
      {"hire 10 pilots", [](GameState& g) { return g.hire(PILOTS, 10); }, -330'000, "Hiring fee: 10 x Pilots", 18,
       PILOTS},
      {"let 3 pilots go", [](GameState& g) { return g.fire(PILOTS, 3); }, -297'000, "Severance: 3 x Pilots", 5,
       PILOTS},
      {"hire 5 ground staff", [](GameState& g) { return g.hire(GROUND, 5); }, -32'500, "Hiring fee: 5 x Ground staff",
       13, GROUND},
      {"train 40 cabin crew", [](GameState& g) { return g.train(CABIN); }, -190'000, "Training: Cabin crew", 40, CABIN},
      {"let management go", [](GameState& g) { return g.fire(MANAGEMENT, 1); }, -84'000, "Severance: 1 x Management",
       0, MANAGEMENT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameState g = airline();
    set_count(g, PILOTS, 8);
    set_count(g, CABIN, 40);
    set_count(g, GROUND, 8);
    set_count(g, MANAGEMENT, 1);
    // Taken after the counts are set and before the run, so the difference is exactly what the
    // operation posted.
    const int64_t cash = g.cash;
    const auto notes = g.notifications.size();
    ASSERT_TRUE(c.run(g).has_value());
    EXPECT_EQ(g.cash, cash + c.amount);
    // The ledger grows at the back, so the last entry belongs to the operation just run.
    // Notifications grow the other way, with the newest at the front.
    const auto& t = g.ledger.entries.back();
    EXPECT_EQ(t.category, TxCategory::StaffCosts);
    EXPECT_EQ(t.amount, c.amount);
    EXPECT_EQ(t.description, c.text);
    EXPECT_FALSE(t.aircraft.has_value());
    EXPECT_FALSE(t.route.has_value());
    EXPECT_EQ(g.staff.groups[c.group].count, c.count_after);
    EXPECT_EQ(g.notifications.size(), notes) << "staff changes are not announced";
  }
}

// Follows one course from payment to its end. Starting only sets the end minute and counts the
// people for the daily task; the gain of 12 is added by process_staff_training once that minute is
// reached, giving 95 + 12 = 107, held at 100.
TEST(StaffTraining, CourseRunsAWeekAndRaisesExperience) {
  GameState g = airline();
  set_count(g, PILOTS, 10);
  g.staff.groups[PILOTS].experience = 95.0;
  engine::daily::DailyTask task;
  task.kind = engine::design::TaskKind::TrainStaff;
  // Set above the 10 people trained, so the task's own limit can't hide a wrong count.
  task.target = 50;
  g.daily.tasks = {task};
  const uint64_t start = g.minute;

  ASSERT_TRUE(g.train(PILOTS).has_value());
  // A week is 7 x 1,440 = 10,080 minutes.
  EXPECT_EQ(g.staff.groups[PILOTS].training_until, start + 10'080);
  EXPECT_EQ(g.daily.tasks[0].progress, 10u) << "the daily task counts the people trained";
  EXPECT_EQ(g.staff.groups[PILOTS].experience, 95.0) << "experience comes at the end";

  // Hiring during the course is allowed; the new people share the result.
  ASSERT_TRUE(g.hire(PILOTS, 2).has_value());

  // One minute before the end the course must still be running. Together with the next step this
  // fixes the end as the first minute at which it finishes.
  g.minute = start + 10'079;
  g.process_staff_training();
  EXPECT_TRUE(g.staff.groups[PILOTS].training_until.has_value());

  g.minute = start + 10'080;
  const auto notes = g.notifications.size();
  g.process_staff_training();
  EXPECT_FALSE(g.staff.groups[PILOTS].training_until.has_value());
  EXPECT_EQ(g.staff.groups[PILOTS].experience, 100.0) << "capped at 100, not 107";
  ASSERT_EQ(g.notifications.size(), notes + 1);
  const auto& n = g.notifications.front();
  EXPECT_EQ(n.level, NoteLevel::Success);
  EXPECT_EQ(n.category, NoteCategory::Staff);
  EXPECT_EQ(n.title, "Training complete");
  EXPECT_EQ(n.text, "Pilots finished training; experience is now 100.");

  // Finishing clears the end minute, so a second pass finds nothing due. Without that, each later
  // pass would add experience and announce the course again.
  g.process_staff_training();
  EXPECT_EQ(g.notifications.size(), notes + 1) << "a course finishes once";
  EXPECT_EQ(g.train(PILOTS).error(), "Pilots are already at maximum experience.");
}

// Management was due first and is set first, yet the engineers finish first because groups are
// gone through by index. The newest note sits at the front, so the engineers' note has moved to
// position 1.
TEST(StaffTraining, DueCoursesFinishInGroupOrder) {
  GameState g = airline();
  g.staff.groups[MANAGEMENT].training_until = g.minute - 5;
  // An end minute equal to the current one already counts as due, while the cabin crew's, one
  // minute later, doesn't. The engineers go from 30 to 30 + 12 = 42.
  g.staff.groups[ENGINEERS].training_until = g.minute;
  g.staff.groups[ENGINEERS].experience = 30.0;
  g.staff.groups[CABIN].training_until = g.minute + 1;
  g.process_staff_training();
  ASSERT_EQ(g.notifications.size(), 2u);
  EXPECT_EQ(g.notifications[1].text, "Engineers finished training; experience is now 42.");
  EXPECT_EQ(g.notifications[0].text, "Management finished training; experience is now 12.");
  EXPECT_TRUE(g.staff.groups[CABIN].training_until.has_value());
}

// ---------------------------------------------------------------------------
// Needs and coverage
// ---------------------------------------------------------------------------

TEST(StaffNeeds, FleetSetsFlyingAndEngineeringNeeds) {
  // The expected numbers fit 2.5 people for each cockpit seat and each cabin unit, rounded up: an
  // A320 needs 2 x 2.5 = 5 pilots and 4 x 2.5 = 10 cabin crew, a jumbo 3 x 2.5 = 7.5, so 8 pilots.
  // Freighters need no cabin crew, and engineers depend on the kind of aircraft.
  struct Case {
    std::string name;
    std::vector<std::string> types;
    uint32_t pilots, cabin, engineers;
  };
  const std::vector<Case> cases = {
      {"empty fleet", {}, 0, 0, 0},
      // 2 pilots, 162 seats = 4 cabin units, narrow-body above 100 seats.
      {"one A320", {"A320"}, 5, 10, 3},
      {"A320 and a freighter", {"A320", "B38F"}, 10, 10, 6},
      {"small freighter", {"AT7F"}, 5, 0, 2},
      {"heavy freighter", {"A33F"}, 5, 0, 4},
      {"wide-body", {"A332"}, 5, 15, 4},
      {"jumbo with three pilots", {"B744"}, 8, 23, 4},
      {"turboprop", {"AT76"}, 5, 5, 2},
      {"regional jet above 100 seats", {"E190"}, 5, 5, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameState g = airline();
    for (const std::string& t : c.types) add_aircraft(g, t, "JNB");
    EXPECT_EQ(g.required_staff(PILOTS), c.pilots);
    EXPECT_EQ(g.required_staff(CABIN), c.cabin);
    EXPECT_EQ(g.required_staff(ENGINEERS), c.engineers);
  }
}

TEST(StaffNeeds, CabinCrewFollowsEachAircraftsOwnCabin) {
  GameState g = airline();
  const uint32_t a = add_aircraft(g, "A320", "JNB");
  // The need follows the cabin fitted to this aircraft, not the type's standard layout. A unit
  // covers up to 50 seats: 100 seats make 2 units and 5 people, while 101 make 3 units and 7.5,
  // rounded up to 8.
  ac(g, a).cabin = {0, 0, 0};
  EXPECT_EQ(g.required_staff(CABIN), 3u) << "at least one unit: ceil(2.5)";
  ac(g, a).cabin = {100, 0, 0};
  EXPECT_EQ(g.required_staff(CABIN), 5u);
  ac(g, a).cabin = {101, 0, 0};
  EXPECT_EQ(g.required_staff(CABIN), 8u);
}

// The results fit 6 people for each base plus one for each started block of 28 weekly legs. Each
// weekday of an entry counts as two legs, out and back, so a daily entry has 14 and adding a
// Monday entry to two daily ones gives 30, which starts a second block.
TEST(StaffNeeds, GroundStaffCountsWeeklyLegsAndBases) {
  struct Case {
    std::string name;
    std::vector<std::array<bool, 7>> weekly;
    bool one_off;
    // Works as a switch: a value above 0 adds one base, at CPT.
    uint32_t extra_bases;
    uint32_t ground;
  };
  const std::array<bool, 7> every_day{true, true, true, true, true, true, true};
  const std::array<bool, 7> monday{true, false, false, false, false, false, false};
  const std::vector<Case> cases = {
      {"no schedules", {}, false, 0, 6},
      {"two bases", {}, false, 1, 12},
      {"daily entry: 14 legs", {every_day}, false, 0, 7},
      {"two daily entries: 28 legs", {every_day, every_day}, false, 0, 7},
      {"30 legs", {every_day, every_day, monday}, false, 0, 8},
      {"one-off entries are not counted", {}, true, 0, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameState g = airline();
    const uint32_t a = add_aircraft(g, "A320", "JNB");
    for (const auto& days : c.weekly) add_schedule(g, a, days);
    if (c.one_off) {
      // A one-off entry has no weekdays set and carries its departure minute in once_at, so it
      // adds no weekly legs.
      add_schedule(g, a, {});
      g.schedules.back().once_at = g.minute + 60;
    }
    if (c.extra_bases > 0) add_base(g, "CPT", 1);
    EXPECT_EQ(g.required_staff(GROUND), c.ground);
  }
}

// One manager for each started 25 of the other staff, and at least one: 120 people need 4.8, so 5,
// and going from 25 to 26 raises the need from 1 to 2.
TEST(StaffNeeds, ManagementFollowsHeadcount) {
  struct Case {
    std::array<uint32_t, 4> counts;
    uint32_t management;
  };
  const std::vector<Case> cases = {
      {{30, 60, 10, 20}, 5},
      {{0, 0, 0, 0}, 1},
      {{25, 0, 0, 0}, 1},
      {{25, 1, 0, 0}, 2},
  };
  for (const Case& c : cases) {
    GameState g = airline();
    // Stops before index 4, which is management and is set separately below.
    for (uint8_t i = 0; i < 4; ++i) set_count(g, i, c.counts[i]);
    set_count(g, MANAGEMENT, 99);  // management does not manage itself
    EXPECT_EQ(g.required_staff(MANAGEMENT), c.management);
  }
  EXPECT_EQ(airline().required_staff(5), 0u);
}

// Coverage is headcount divided by need, so 10 pilots for 5 places give 2.0. Callers must not take
// it for a share between 0 and 1.
TEST(StaffNeeds, CoverageIsUncappedRatio) {
  GameState g = airline();
  add_aircraft(g, "A320", "JNB");  // needs 5 pilots, 3 engineers
  set_count(g, PILOTS, 10);
  set_count(g, ENGINEERS, 0);
  set_count(g, CABIN, 5);
  EXPECT_DOUBLE_EQ(g.coverage(PILOTS), 2.0);
  EXPECT_DOUBLE_EQ(g.coverage(ENGINEERS), 0.0);
  EXPECT_DOUBLE_EQ(g.coverage(CABIN), 0.5);

  // With no aircraft the need for pilots is 0. The answer is 1.0, fully covered, instead of a
  // division by zero; an unknown group gets the same answer.
  GameState empty = airline();
  set_count(empty, PILOTS, 3);
  EXPECT_DOUBLE_EQ(empty.coverage(PILOTS), 1.0) << "nothing required";
  EXPECT_DOUBLE_EQ(empty.coverage(200), 1.0);
}

// ---------------------------------------------------------------------------
// Crews on duty and payroll
// ---------------------------------------------------------------------------

TEST(StaffCrew, DutiesEndingNowAreFree) {
  GameState g = airline();
  set_count(g, PILOTS, 8);
  set_count(g, CABIN, 6);
  // The first duty ends now and is over. The others hold 3 + 4 = 7 pilots and 4 + 4 = 8 cabin
  // crew, which leaves 8 - 7 = 1 pilot free. For cabin crew 6 - 8 must stop at 0, since the
  // unsigned result would otherwise wrap to a huge number.
  g.staff.duties = {CrewDuty{g.minute, 2, 2}, CrewDuty{g.minute + 1, 3, 4}, CrewDuty{g.minute + 90, 4, 4}};
  EXPECT_EQ(g.available_crew(), std::make_pair(1u, 0u)) << "never below zero";
  EXPECT_EQ(g.crew_on_duty(PILOTS), 7u);
  EXPECT_EQ(g.crew_on_duty(CABIN), 8u) << "more on duty than employed is still counted";
  for (const uint8_t ground : {ENGINEERS, GROUND, MANAGEMENT, uint8_t{9}}) EXPECT_EQ(g.crew_on_duty(ground), 0u);

  // One minute later the second duty is over too, with no clean-up call in between: duties are
  // judged by the clock when asked, not by whether they have been removed.
  g.minute += 1;
  EXPECT_EQ(g.available_crew(), std::make_pair(4u, 2u));
  EXPECT_EQ(g.crew_on_duty(PILOTS), 4u);
}

TEST(StaffNames, CountedNameIsSingularForOne) {
  struct Case {
    uint8_t group;
    uint64_t count;
    std::string_view want;
  };
  // Only pilots and engineers change form, and zero takes the plural. The other names stay the
  // same for any count, and an unknown group gives empty text.
  for (const Case& c : {Case{PILOTS, 1, "pilot"}, Case{PILOTS, 0, "pilots"}, Case{PILOTS, 5, "pilots"},
                        Case{ENGINEERS, 1, "engineer"}, Case{ENGINEERS, 10, "engineers"}, Case{CABIN, 1, "cabin crew"},
                        Case{GROUND, 1, "ground staff"}, Case{MANAGEMENT, 1, "management"}, Case{7, 1, ""}})
    EXPECT_EQ(engine::staff::counted_name(c.group, c.count), c.want) << int(c.group) << " x" << c.count;
}

TEST(StaffCrew, AssignDropsExpiredDutiesAndAppends) {
  GameState g = airline();
  // Expired and running duties are mixed, so the test shows that both old ones go, including the
  // one ending at this very minute, and that the rest keep their order, not sorted by end time.
  g.staff.duties = {CrewDuty{g.minute - 10, 2, 2}, CrewDuty{g.minute + 50, 2, 3}, CrewDuty{g.minute, 1, 1},
                    CrewDuty{g.minute + 20, 3, 4}};
  // The end minute comes last in this call but first in CrewDuty, and all three are plain numbers,
  // so a mix-up would compile.
  g.assign_crew(2, 5, g.minute + 200);
  const std::vector<CrewDuty> want = {CrewDuty{g.minute + 50, 2, 3}, CrewDuty{g.minute + 20, 3, 4},
                                      CrewDuty{g.minute + 200, 2, 5}};
  EXPECT_EQ(g.staff.duties, want);
}

TEST(StaffPayroll, SumsEveryGroupAtItsRate) {
  GameState g = airline();
  // The fixture's airline starts without staff, which is why the tests set their own counts.
  EXPECT_EQ(g.daily_salary_total(), 0);
  // In group index order, matching the rates below: 19,800 + 5,700 + 6,400 + 6,500 + 5,600 =
  // 44,000 a day.
  const std::array<uint32_t, 5> counts = {6, 6, 4, 10, 2};
  for (uint8_t i = 0; i < 5; ++i) set_count(g, i, counts[i]);
  EXPECT_EQ(g.daily_salary_total(), 6 * 3'300 + 6 * 950 + 4 * 1'600 + 10 * 650 + 2 * 2'800);
}

}  // namespace

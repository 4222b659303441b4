// The Staff screen's view functions: coverage and shortages, the card's
// widths, the duty strip, the buttons' rules and their texts.
#include "ui/screens/staff.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "engine/demo.hpp"
#include "engine/rng.hpp"
#include "engine/staff.hpp"
#include "engine/state.hpp"
#include "ui/kit/theme.hpp"

namespace {

using engine::state::GameState;
using ui::staff::ButtonStates;
using ui::staff::DutyDots;
using ui::staff::GroupView;
using ui::staff::StaffAction;

// These numbers index both GameState::staff.groups and the engine's GROUPS table, so a change to
// the group order there must be made here too.
constexpr uint8_t PILOTS = 0, CABIN = 1, ENGINEERS = 2, GROUND = 3, MANAGEMENT = 4;

// The generator is local and seeded afresh, so each call starts from the same state and a test may
// alter its game freely.
GameState demo() {
  engine::rng::Rng rng = engine::rng::Rng::seeded(3);
  return engine::setup::demo_game_with(rng);
}

TEST(StaffCoverage, RatioUncappedAndOneWhenNothingIsNeeded) {
  struct Case {
    uint32_t count, required;
    double coverage;
  };
  // A requirement of zero gives 1.0 whatever the count, which avoids a division by zero. Otherwise
  // it is count over required, left uncapped: 12 of 6 gives 2.0.
  for (const Case& c : {Case{0, 0, 1.0}, Case{7, 0, 1.0}, Case{5, 10, 0.5}, Case{12, 6, 2.0}, Case{0, 3, 0.0}})
    EXPECT_DOUBLE_EQ(ui::staff::coverage_of(c.count, c.required), c.coverage) << c.count << "/" << c.required;
}

TEST(StaffCoverage, UnderstaffedGroupsAreCountedAndNamed) {
  GameState g = demo();
  g.aircraft.clear();  // no fleet: pilots, cabin crew and engineers need nobody
  // With every count at zero the requirement alone decides: 0 of 0 is coverage 1.0 and green,
  // while 0 of management's one is short and red.
  for (auto& grp : g.staff.groups) grp.count = 0;
  auto views = ui::staff::group_views(g);
  for (uint8_t i : {PILOTS, CABIN, ENGINEERS}) {
    EXPECT_EQ(views[i].required, 0u);
    EXPECT_DOUBLE_EQ(views[i].coverage, 1.0);
    EXPECT_EQ(views[i].status, ui::theme::POSITIVE_GREEN);
  }
  EXPECT_TRUE(ui::staff::understaffed(views[MANAGEMENT])) << "management always needs one";
  EXPECT_EQ(views[MANAGEMENT].status, ui::theme::NEGATIVE_RED);

  // A second game that keeps its fleet, so one pilot and one cabin crew are too few. The count of
  // exactly two below also relies on the demo staffing the other three groups fully.
  GameState d = demo();
  d.staff.groups[PILOTS].count = 1;
  d.staff.groups[CABIN].count = 1;
  views = ui::staff::group_views(d);
  ASSERT_EQ(ui::staff::understaffed_count(views), 2u);
  EXPECT_EQ(ui::staff::header_chip_text(2), "2 understaffed");
  EXPECT_EQ(ui::staff::header_chip_text(0), "Fully staffed");
  EXPECT_EQ(ui::staff::effect_chip_text(PILOTS), "Pilots: Short crews cannot board flights");
  EXPECT_EQ(ui::staff::effect_chip_text(CABIN), "Cabin crew: Short crews cannot board flights");
  EXPECT_EQ(ui::staff::effect_chip_text(MANAGEMENT), "Management: Reputation drains daily");
}

TEST(StaffCard, CompactBelow1100InsideTheCard) {
  // The limit itself belongs to the wide layout, and the width is compared unrounded: 1099.9 is
  // still compact.
  EXPECT_TRUE(ui::staff::is_compact(1099.9f));
  EXPECT_FALSE(ui::staff::is_compact(1100.0f));
  const ui::staff::CellWidths wide = ui::staff::cell_widths(false);
  const ui::staff::CellWidths compact = ui::staff::cell_widths(true);
  // Only the order of the widths is fixed here, so the cells can be resized as long as compact
  // stays narrower in both sum and spacing.
  EXPECT_LT(compact.sum(), wide.sum());
  EXPECT_LT(compact.spacing, wide.spacing);
  for (const auto* w : {&wide, &compact}) {
    EXPECT_GT(w->identity, 0.0f);
    EXPECT_GT(w->training, 0.0f);
  }
}

TEST(StaffCard, DutyDotsAtMost24LitInProportion) {
  struct Case {
    uint32_t count, on_duty;
    float width;
    DutyDots want;
  };
  // Shown is the count up to 24, lit is that share of the crew on duty rounded up, and pitch is
  // the strip's width over the dots shown, at most 9. Rounding up keeps one person in 25 visible.
  // The last row would overflow 32-bit arithmetic, since 24 times the largest count does not fit.
  const Case cases[] = {
      {0, 0, 140.0f, {0, 0, 9.0f}},        // nobody: no dots
      {10, 0, 140.0f, {10, 0, 9.0f}},      // pitch held to 9
      {10, 4, 140.0f, {10, 4, 9.0f}},
      {24, 24, 120.0f, {24, 24, 5.0f}},    // narrow strip: 120 / 24
      {30, 10, 140.0f, {24, 8, 140.0f / 24.0f}},  // ceil(24 x 10 / 30) = 8
      {25, 1, 240.0f, {24, 1, 9.0f}},      // ceil(24 / 25) = 1
      {100, 0, 240.0f, {24, 0, 9.0f}},
      {5, 9, 140.0f, {5, 5, 9.0f}},        // more on duty than employed: all lit, no more
      {std::numeric_limits<uint32_t>::max(), std::numeric_limits<uint32_t>::max(), 240.0f, {24, 24, 9.0f}},
  };
  for (const Case& c : cases) {
    const DutyDots got = ui::staff::duty_dots(c.count, c.on_duty, c.width);
    EXPECT_EQ(got.shown, c.want.shown) << c.count << " " << c.on_duty;
    EXPECT_EQ(got.lit, c.want.lit) << c.count << " " << c.on_duty;
    EXPECT_FLOAT_EQ(got.pitch, c.want.pitch) << c.count << " " << c.on_duty;
  }
}

// The duty line groups its counts as the staff figure above it does.
TEST(StaffCard, DutyLineGroupsItsCounts) {
  // The second argument is the number free, not the number employed, so the caller subtracts
  // first.
  EXPECT_EQ(ui::staff::duty_line(0, 10), "0 on duty · 10 free");
  EXPECT_EQ(ui::staff::duty_line(446, 1'222), "446 on duty · 1,222 free");
  EXPECT_EQ(ui::staff::duty_line(12'345, 1'000'000), "12,345 on duty · 1,000,000 free");
}

TEST(StaffCard, TrainingFractionDone) {
  struct Case {
    uint64_t left;
    float fraction;
  };
  // The full course is 7 x 24 x 60 = 10,080 minutes, and the result is 1 - left / 10,080: 1,512
  // left gives 1 - 0.15 = 0.85. More time left than a whole course, as with 20,000, is held at 0
  // rather than going negative.
  for (const Case& c : {Case{10'080, 0.0f}, Case{0, 1.0f}, Case{1'512, 0.85f}, Case{59, 1.0f - 59.0f / 10'080.0f},
                        Case{5'040, 0.5f}, Case{20'000, 0.0f}}) {
    EXPECT_FLOAT_EQ(ui::staff::training_fraction(c.left), c.fraction) << c.left;
  }
  // Experience is compared unrounded, so 99.99 is not yet full, in line with the Train button's
  // rule at 99.6.
  EXPECT_EQ(ui::staff::training_idle_text(99.99), "Idle");
  EXPECT_EQ(ui::staff::training_idle_text(100.0), "Maxed out");
}

// The buttons ask the engine: hiring as the engine would carry it out, a course with the purse left aside.
TEST(StaffActions, ButtonRules) {
  struct Case {
    const char* what;
    uint32_t count;
    double experience;
    bool training;
    int64_t cash;
    // In order: the hire buttons for 1, 5 and 10, then fire, then train.
    ButtonStates want;
  };
  const int64_t fee = engine::staff::GROUPS[PILOTS].hiring_fee;
  // The price for the ten pilots most rows employ. The two course rows hold only while it equals
  // five hiring fees: 5 x 33,000 = 165,000 pays for five hires, and one unit less pays for one but
  // not five.
  const int64_t course = 10 * engine::staff::GROUPS[PILOTS].training;
  const Case cases[] = {
      {"rich", 10, 30.0, false, 1'000'000, {{true, true, true}, true, true}},
      {"one fee exactly", 10, 30.0, false, fee, {{true, false, false}, true, true}},
      {"a unit short of one fee", 10, 30.0, false, fee - 1, {{false, false, false}, true, true}},
      {"ten fees exactly", 10, 30.0, false, 10 * fee, {{true, true, true}, true, true}},
      {"nobody employed", 0, 30.0, false, 1'000'000, {{true, true, true}, false, false}},
      {"in training", 10, 30.0, true, 1'000'000, {{true, true, true}, true, false}},
      {"full experience", 10, 100.0, false, 1'000'000, {{true, true, true}, true, false}},
      {"99.6 shows 100 but trains", 10, 99.6, false, 1'000'000, {{true, true, true}, true, true}},
      {"the course exactly", 10, 30.0, false, course, {{true, true, false}, true, true}},
      {"a unit short of the course", 10, 30.0, false, course - 1, {{true, false, false}, true, true}},
  };
  for (const Case& c : cases) {
    GameState g = demo();
    engine::state::StaffGroup& group = g.staff.groups[PILOTS];
    group.count = c.count;
    group.experience = c.experience;
    // Clears whatever course the demo may have set, so the row's training flag alone decides.
    group.training_until.reset();
    if (c.training) group.training_until = g.minute + 500;
    g.cash = c.cash;
    // The view is built after the edits above, because it and the button states must describe the
    // same game.
    const GroupView v = ui::staff::group_view(g, PILOTS);
    const ButtonStates got = ui::staff::button_states(g, v);
    EXPECT_EQ(got, c.want) << c.what;
    // Each answer is the engine's own.
    for (std::size_t i = 0; i < ui::staff::HIRE_COUNTS.size(); ++i)
      EXPECT_EQ(got.hire[i], g.can_hire(PILOTS, ui::staff::HIRE_COUNTS[i]).has_value()) << c.what;
    EXPECT_EQ(got.train, g.may_train(PILOTS).has_value()) << c.what;
    // Reached by the rows whose cash is 33,000, 32,999 or 164,999, all under the 165,000 course.
    // The button stays enabled there because may_train ignores cash, while can_train counts it.
    if (got.train && c.cash < course) {
      EXPECT_FALSE(g.can_train(PILOTS)) << c.what << ": the click is refused";
    }
  }
}

TEST(StaffActions, CourseCostAndTooltips) {
  struct Case {
    std::string got, want;
  };
  // Hiring and course prices scale with the head count: 5 x 6,500 = 32,500 for ground staff and 12
  // x 4,750 = 57,000 for cabin crew. Severance is for one person, as Fire takes no count. The
  // amounts are literals, so a price change in the engine has to be repeated here.
  for (const Case& c : {
           Case{ui::staff::hire_tooltip(PILOTS, 1), "Hiring fee R 33,000"},
           Case{ui::staff::hire_tooltip(PILOTS, 10), "Hiring fee R 330,000"},
           Case{ui::staff::hire_tooltip(GROUND, 5), "Hiring fee R 32,500"},
           Case{ui::staff::fire_tooltip(ENGINEERS), "Severance R 48,000"},
           Case{ui::staff::train_tooltip(CABIN, 12), "Course for all cabin crew: R 57,000 · 7 days · +12 experience"},
           Case{ui::staff::train_tooltip(MANAGEMENT, 0), "Course for all management: R 0 · 7 days · +12 experience"},
       })
    EXPECT_EQ(c.got, c.want);
}

TEST(StaffActions, SuccessTexts) {
  using K = StaffAction::Kind;
  struct Case {
    StaffAction action;
    std::string_view want;
  };
  // Only a hire puts the action's count in its text, with a singular for pilots and engineers but
  // not for cabin crew. Fire speaks of one person and Train of the whole group, so their count of
  // 1 does not show.
  for (const Case& c : {
           Case{{K::Hire, PILOTS, 5}, "Hired 5 pilots."},
           Case{{K::Hire, PILOTS, 1}, "Hired 1 pilot."},
           Case{{K::Hire, ENGINEERS, 1}, "Hired 1 engineer."},
           Case{{K::Hire, CABIN, 1}, "Hired 1 cabin crew."},
           Case{{K::Hire, GROUND, 10}, "Hired 10 ground staff."},
           Case{{K::Fire, MANAGEMENT, 1}, "Let one of the management go."},
           Case{{K::Fire, PILOTS, 1}, "Let one of the pilots go."},
           Case{{K::Train, CABIN, 1}, "Cabin crew are in training for 7 days."},
       })
    EXPECT_EQ(ui::staff::success_text(c.action), c.want);
}

}  // namespace

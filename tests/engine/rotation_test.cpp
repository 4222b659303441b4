/*
 * Checks how long a rotation takes: outbound flight, turnaround, return flight, turnaround again.
 * The first tests pin the turnaround minutes by aircraft type, terminal level and operations
 * research. The rest build a small game with one route and one based aircraft and test the times
 * derived from them. Expected times are sums of the block time and literal turnaround minutes, so
 * a wrong turnaround shows in both groups.
 */
#include "engine/rotation.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "data/aircraft.hpp"
#include "engine/geo.hpp"
#include "market_fixture.hpp"

using namespace engine::state;
using namespace market_fixture;
namespace schedule = engine::schedule;

namespace {

// The result of the lookup is dereferenced straight away, so the code passed in must exist in the
// aircraft table.
const data::aircraft::AircraftType& type(std::string_view code) { return *data::aircraft::try_aircraft_type(code); }

}  // namespace

TEST(Turnaround, CategoryBase) {
  struct Case { const char* code; uint32_t base; };
  const Case cases[] = {{"AT76", 25}, {"E190", 30}, {"A320", 40}, {"B77W", 80},
                        {"A388", 110}, {"B38F", 50}, {"A33F", 100}, {"B77F", 100}};
  for (const Case& c : cases) EXPECT_EQ(schedule::category_base_minutes(type(c.code)), c.base) << c.code;

  // Heavy freighters are those above 60 tonnes of freight.
  data::aircraft::AircraftType freighter = type("A33F");
  // The type is a copy, so changing its freight leaves the shared table alone. The limit is
  // exclusive: 60,000 kg still gives 50 minutes, 60,001 kg gives 100.
  freighter.cargo_kg = 60'000;
  EXPECT_EQ(schedule::category_base_minutes(freighter), 50u);
  freighter.cargo_kg = 60'001;
  EXPECT_EQ(schedule::category_base_minutes(freighter), 100u);
}

TEST(Turnaround, ResearchTerminalAndRounding) {
  struct Case { const char* code; uint8_t terminal; uint8_t operations; uint32_t want; };
  // A terminal level takes 8% off the base and an operations level 10%; the two factors multiply,
  // and the result goes to the nearest 5 minutes, with 15 as the floor. E190 at operations 3: 30 x
  // 0.7 = 21, 21 / 5 = 4.2, so 20.
  const Case cases[] = {
      {"AT76", 0, 0, 25},
      {"AT76", 0, 1, 25},   // 22.5 / 5 = 4.5 rounds away from zero: 25, not 20
      {"AT76", 0, 3, 20},   // 17.5 / 5 = 3.5 -> 4
      {"AT76", 1, 1, 20},   // 20.7 / 5 = 4.14 -> 4
      {"AT76", 3, 3, 15},   // 13.3 -> 15, also the floor
      {"E190", 0, 1, 25},   // 27 / 5 = 5.4 -> 5
      {"E190", 0, 3, 20},
      {"A320", 0, 1, 35},   // 36 / 5 = 7.2 -> 7
      {"A320", 2, 0, 35},   // 33.6 / 5 = 6.72 -> 7
      {"B77W", 1, 0, 75},   // 73.6 / 5 = 14.72 -> 15
      {"A388", 3, 3, 60},   // 0.76 x 77 = 58.52 -> 60
      {"A388", 0, 1, 100},  // 99 / 5 = 19.8 -> 20
      {"B38F", 0, 0, 50},
      {"A33F", 3, 3, 55},   // 0.76 x 70 = 53.2 / 5 = 10.64 -> 11
      {"AT76", 255, 0, 15},  // a level far beyond the table cannot go below the floor
  };
  for (const Case& c : cases)
    EXPECT_EQ(schedule::turnaround_minutes(type(c.code), c.terminal, c.operations), c.want)
        << c.code << " terminal " << int(c.terminal) << " operations " << int(c.operations);
}

class RotationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g = game();
    route = add_route(g, "JNB", "CPT");
    plane = add_aircraft(g, "A320", "JNB");
    // Computed from the stored distance, so the tests need no literal flight times.
    block = engine::geo::block_minutes(g.route_by_id(route)->distance_km, 828);
  }
  GameState g;
  uint32_t route = 0;
  uint32_t plane = 0;
  uint32_t block = 0;
};

TEST_F(RotationTest, OffsetsFromBlockTurnaroundAndGroundTime) {
  struct Case { const char* name; void (*setup)(GameState&); uint32_t extra; uint32_t turn; uint32_t extra_used; };
  const Case cases[] = {
      {"plain", [](GameState&) {}, 0, 40, 0},
      {"extra ground time", [](GameState&) {}, 90, 40, 90},
      {"a whole day", [](GameState&) {}, 1440, 40, 1440},
      {"more than a day counts as a day", [](GameState&) {}, 1441, 40, 1440},
      {"far more", [](GameState&) {}, UINT32_MAX, 40, 1440},
      {"terminal at the base", [](GameState& h) { h.holding_mut_or_insert(row("JNB")).terminal = 2; }, 0, 35, 0},
      {"terminal elsewhere", [](GameState& h) { h.holding_mut_or_insert(row("CPT")).terminal = 3; }, 0, 40, 0},
      {"operations 1",
       [](GameState& h) { h.research.levels[static_cast<std::size_t>(ResearchArea::Operations)] = 1; }, 0, 35, 0},
  };
  for (const Case& c : cases) {
    // A fresh copy per case keeps one case's terminal or research level out of the next.
    GameState h = g;
    c.setup(h);
    const auto offsets = h.rotation_offsets(plane, route, c.extra);
    ASSERT_TRUE(offsets.has_value()) << c.name;
    // The extra ground time counts once, before the return leg, while the turnaround counts at
    // both ends. With 90 extra minutes the return leaves at block + 130 and the rotation ends at 2
    // x block + 170.
    const uint32_t ret = block + c.turn + c.extra_used;
    EXPECT_EQ(offsets->first, ret) << c.name;
    EXPECT_EQ(offsets->second, ret + block + c.turn) << c.name;
  }
}

TEST_F(RotationTest, BaseOfTheAircraftDecides) {
  // The same aircraft type based at Cape Town uses Cape Town's terminal.
  g.holding_mut_or_insert(row("CPT")).terminal = 2;
  const uint32_t cpt_plane = add_aircraft(g, "A320", "CPT");
  EXPECT_EQ(g.rotation_offsets(cpt_plane, route, 0)->first, block + 35);
  EXPECT_EQ(g.rotation_offsets(plane, route, 0)->first, block + 40);
}

TEST_F(RotationTest, NothingForMissingAircraftOrRoute) {
  EXPECT_FALSE(g.rotation_offsets(999, route, 0).has_value());
  EXPECT_FALSE(g.rotation_offsets(plane, 999, 0).has_value());
  EXPECT_FALSE(g.rotation_offsets(route, plane, 0).has_value());  // ids of the wrong kind
}

TEST_F(RotationTest, PlanOfOneRotation) {
  const auto plan = g.plan_rotation(plane, route, 480, 30);
  ASSERT_TRUE(plan.has_value()) << plan.error();
  const uint32_t ret = block + 40 + 30;
  // Times count from the outbound departure: it leaves at 0, lands after the block, returns at
  // block + 70, and the rotation closes after the second turnaround. The departure time of 480
  // appears nowhere in the plan.
  EXPECT_EQ(*plan, (schedule::RotationPlan{block, 40, 0, block, ret, ret + block, ret + block + 40}));
  // The time of day only has to be valid.
  EXPECT_EQ(*g.plan_rotation(plane, route, 0, 30), *plan);
  EXPECT_EQ(*g.plan_rotation(plane, route, 1439, 30), *plan);
}

TEST_F(RotationTest, PlanChecksInOrder) {
  const std::string bad_time = "The departure time must be within the day (00:00 to 23:59).";
  const std::string bad_extra = "Extra ground time can be at most 24 hours.";
  struct Case { uint32_t aircraft, route, dep, extra; std::optional<std::string> error; };
  const uint32_t none = 999;
  // The rows with several bad arguments fix the order of the checks: departure time, extra time,
  // aircraft, route.
  const Case cases[] = {
      {plane, route, 1439, 1440, std::nullopt},
      {plane, route, 0, 0, std::nullopt},
      {plane, route, 1440, 0, bad_time},
      {plane, route, UINT32_MAX, 0, bad_time},
      {plane, route, 0, 1441, bad_extra},
      {none, none, 1440, 1441, bad_time},
      {none, none, 0, 1441, bad_extra},
      {none, none, 0, 0, "Aircraft not found."},
      {none, route, 0, 0, "Aircraft not found."},
      {plane, none, 0, 0, "Route not found."},
  };
  for (const Case& c : cases) {
    // Planning must be a pure question: whether it succeeds or fails, aircraft and routes stay as
    // they were.
    const GameState before = g;
    const auto plan = g.plan_rotation(c.aircraft, c.route, c.dep, c.extra);
    if (c.error) {
      ASSERT_FALSE(plan.has_value()) << *c.error;
      EXPECT_EQ(plan.error(), *c.error);
    } else {
      EXPECT_TRUE(plan.has_value()) << c.dep << " " << c.extra;
    }
    EXPECT_EQ(g.aircraft, before.aircraft);
    EXPECT_EQ(g.routes, before.routes);
  }
}

TEST_F(RotationTest, LongHaulWideBody) {
  const uint32_t long_route = add_route(g, "JNB", "LHR");
  const uint32_t heavy = add_aircraft(g, "B77W", "JNB");
  g.holding_mut_or_insert(row("JNB")).terminal = 1;
  const uint32_t b = engine::geo::block_minutes(g.route_by_id(long_route)->distance_km, 905);
  const auto plan = g.plan_rotation(heavy, long_route, 1200, 0);
  ASSERT_TRUE(plan.has_value());
  EXPECT_EQ(plan->block_min, b);
  // 80 x 0.92 = 73.6 minutes rounds to 75, and the rotation holds that twice, hence 150.
  EXPECT_EQ(plan->turnaround_min, 75u);
  EXPECT_EQ(plan->rotation_min, 2 * b + 150);
}

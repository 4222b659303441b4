// The cabin configurator's and the seat map's rules as tables: class maxima,
// capacity colours, seats abreast, the row unit, seat positions, the fuselage
// outline, the revenue basis, the "Change" figure and the refit cost.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "data/aircraft.hpp"
#include "data/airports.hpp"
#include "engine/demo.hpp"
#include "engine/fleet.hpp"
#include "ui/kit/theme.hpp"
#include "ui/screens/fleet_cabin.hpp"

namespace {

namespace cab = ui::fleet::cabin;
namespace theme = ui::theme;
using engine::state::Cabin;
using engine::state::GameState;

GameState demo() {
  engine::rng::Rng rng = engine::rng::Rng::seeded(7);
  return engine::setup::demo_game_with(rng);
}

uint64_t airport(std::string_view iata) { return data::airports::airport_index(iata).value(); }

TEST(CabinClasses, MaximaPerClass) {
  struct Case {
    uint32_t space, y, j, f;
  };
  for (const Case& c : {Case{19, 19, 9, 6}, Case{180, 180, 90, 60}, Case{0, 0, 0, 0}, Case{2, 2, 1, 0}}) {
    EXPECT_EQ(cab::class_max(c.space, 0), c.y) << c.space;
    EXPECT_EQ(cab::class_max(c.space, 1), c.j) << c.space;
    EXPECT_EQ(cab::class_max(c.space, 2), c.f) << c.space;
  }
}

TEST(CabinCapacity, ColourAtTheNinetyPercentBoundAndOver) {
  struct Case {
    Cabin cabin;
    uint64_t used;
    bool over;
    ui::tk::Color32 colour;
  };
  for (const Case& c : {Case{{161, 0, 0}, 161, false, theme::POSITIVE_GREEN},
                        Case{{162, 0, 0}, 162, false, theme::ACCENT_ORANGE},
                        Case{{180, 0, 0}, 180, false, theme::ACCENT_ORANGE},
                        Case{{181, 0, 0}, 181, true, theme::NEGATIVE_RED},
                        Case{{150, 12, 0}, 174, false, theme::ACCENT_ORANGE},
                        Case{{0, 0, 61}, 183, true, theme::NEGATIVE_RED},
                        Case{{0, 0, 0}, 0, false, theme::POSITIVE_GREEN}}) {
    const cab::Capacity cap = cab::capacity_status(180, c.cabin);
    EXPECT_EQ(cap.used, c.used);
    EXPECT_EQ(cap.over, c.over) << c.used;
    EXPECT_EQ(cap.colour, c.colour) << c.used;
  }
  EXPECT_FLOAT_EQ(cab::capacity_fraction(cab::capacity_status(180, {90, 0, 0})), 0.5f);
  EXPECT_FLOAT_EQ(cab::capacity_fraction(cab::capacity_status(180, {400, 0, 0})), 1.0f);
  // No seat space: no division by zero, any seat is over.
  const cab::Capacity none = cab::capacity_status(0, {1, 0, 0});
  EXPECT_TRUE(none.over);
  EXPECT_FLOAT_EQ(cab::capacity_fraction(none), 1.0f);
  // Counts at the top of their range do not wrap.
  const uint32_t big = std::numeric_limits<uint32_t>::max();
  EXPECT_EQ(cab::capacity_status(180, {big, big, big}).used, 6ull * big);
}

TEST(SeatMap, SeatsAbreastAtEachBound) {
  struct Case {
    uint32_t space, n;
  };
  for (const Case& c : {Case{0, 2}, Case{20, 2}, Case{21, 4}, Case{90, 4}, Case{91, 6}, Case{230, 6}, Case{231, 8},
                        Case{420, 8}, Case{421, 10}, Case{853, 10}}) {
    EXPECT_EQ(cab::seats_abreast(c.space), c.n) << c.space;
  }
}

TEST(SeatMap, RowUnitWithAndWithoutCompression) {
  // 150 economy (25 rows) and 12 business (2 rows, twice as long) of 180
  // seats of space six abreast: 29 of 30 row units, so the share of the space.
  EXPECT_DOUBLE_EQ(cab::row_units({150, 12, 0}, 6), 6.0 * 29.0);
  EXPECT_FLOAT_EQ(cab::row_unit(360.0f, {150, 12, 0}, 180), 360.0f / 180.0f * 6.0f);
  // Over capacity: the rows are compressed to fill the cabin.
  EXPECT_DOUBLE_EQ(cab::row_units({240, 0, 0}, 6), 240.0);
  EXPECT_FLOAT_EQ(cab::row_unit(360.0f, {240, 0, 0}, 180), 360.0f / 240.0f * 6.0f);
  // Partly filled rows count whole: 7 first-class seats take 2 rows.
  EXPECT_DOUBLE_EQ(cab::row_units({0, 0, 7}, 6), 6.0 * 3.0 * 2.0);
  // An empty layout and no seat space stay finite.
  EXPECT_FLOAT_EQ(cab::row_unit(100.0f, {0, 0, 0}, 0), 100.0f / 1.0f * 2.0f);
}

TEST(SeatMap, SeatsFromTheTailEachRowFilledAcrossFirst) {
  // Six abreast over a cabin 0..300 long and 60 wide around y = 0.
  const cab::SeatPlan plan = cab::seat_plan(0.0f, 300.0f, 0.0f, 60.0f, 180, {0, 0, 7});
  const float ru = 300.0f / 180.0f * 6.0f, rl = 3.0f * ru, sp = 10.0f;
  ASSERT_EQ(plan.seats.size(), 7u);
  for (std::size_t s = 0; s < 7; ++s) {
    EXPECT_EQ(plan.seats[s].cls, 2u);
    const float row = float(s / 6), lane = float(s % 6);
    EXPECT_FLOAT_EQ(plan.seats[s].rect.min.x, row * rl + 0.12f * rl) << s;
    EXPECT_FLOAT_EQ(plan.seats[s].rect.min.y, -30.0f + lane * sp + 0.12f * sp) << s;
    EXPECT_FLOAT_EQ(plan.seats[s].rect.width(), 0.76f * rl);
    EXPECT_FLOAT_EQ(plan.seats[s].rect.height(), 0.76f * sp);
  }
  // The seventh seat starts the second row in the top lane.
  EXPECT_FLOAT_EQ(plan.seats[6].rect.min.y, plan.seats[0].rect.min.y);
  ASSERT_EQ(plan.underlines.size(), 1u);
  EXPECT_FLOAT_EQ(plan.underlines[0].from.x, 1.0f);
  EXPECT_FLOAT_EQ(plan.underlines[0].to.x, 2.0f * rl - 1.0f);
  EXPECT_FLOAT_EQ(plan.underlines[0].from.y, 36.0f);
  ASSERT_TRUE(plan.free_space.has_value());
  EXPECT_FLOAT_EQ(plan.free_space->min.x, 2.0f * rl + 1.0f);
  EXPECT_FLOAT_EQ(plan.free_space->max.x, 300.0f);
}

TEST(SeatMap, ClassesFollowEachOtherEconomyBusinessFirst) {
  const cab::SeatPlan plan = cab::seat_plan(10.0f, 370.0f, 50.0f, 60.0f, 180, {150, 12, 0});
  const float ru = 360.0f / 180.0f * 6.0f;
  ASSERT_EQ(plan.seats.size(), 162u);
  EXPECT_EQ(plan.seats.front().cls, 0u);
  EXPECT_EQ(plan.seats.back().cls, 1u);
  ASSERT_EQ(plan.underlines.size(), 2u);
  EXPECT_FLOAT_EQ(plan.underlines[0].to.x, 10.0f + 25.0f * ru - 1.0f);
  EXPECT_FLOAT_EQ(plan.underlines[1].from.x, 10.0f + 25.0f * ru + 1.0f);
  EXPECT_FLOAT_EQ(plan.underlines[1].to.x, 10.0f + 29.0f * ru - 1.0f);
  // The free space covers the last row unit.
  ASSERT_TRUE(plan.free_space.has_value());
  EXPECT_FLOAT_EQ(plan.free_space->min.x, 10.0f + 29.0f * ru + 1.0f);
}

TEST(SeatMap, EmptyCabinIsAllFreeSpaceAndOverCapacityHasNone) {
  const cab::SeatPlan empty = cab::seat_plan(0.0f, 200.0f, 0.0f, 30.0f, 180, {0, 0, 0});
  EXPECT_TRUE(empty.seats.empty());
  EXPECT_TRUE(empty.underlines.empty());
  ASSERT_TRUE(empty.free_space.has_value());
  EXPECT_FLOAT_EQ(empty.free_space->min.x, 1.0f);
  EXPECT_FLOAT_EQ(empty.free_space->max.x, 200.0f);

  const cab::SeatPlan over = cab::seat_plan(0.0f, 200.0f, 0.0f, 30.0f, 180, {200, 0, 0});
  EXPECT_FALSE(over.free_space.has_value());
  EXPECT_NEAR(over.underlines.back().to.x, 199.0f, 1e-3f);
}

TEST(SeatMap, AbsurdCountsFromASaveDoNotDrawBillionsOfSeats) {
  const uint32_t big = std::numeric_limits<uint32_t>::max();
  const cab::SeatPlan plan = cab::seat_plan(0.0f, 200.0f, 0.0f, 30.0f, 180, {big, big, 0});
  EXPECT_LE(plan.seats.size(), 10'000u);
  EXPECT_EQ(plan.underlines.size(), 2u);
}

TEST(SeatMap, FuselageOutlineHas57PointsFromTheTailToTheNoseAndBack) {
  const cab::Frame f = cab::frame_of(ui::tk::Rect::from_xyxy(0.0f, 0.0f, 428.0f, 100.0f));
  EXPECT_FLOAT_EQ(f.cy, 50.0f);
  EXPECT_FLOAT_EQ(f.len, 400.0f);
  EXPECT_FLOAT_EQ(f.h, 26.0f);
  EXPECT_FLOAT_EQ(f.g, 44.0f);  // min(78, 44)
  const std::vector<ImVec2> pts = cab::fuselage_outline(f);
  ASSERT_EQ(pts.size(), 57u);
  EXPECT_FLOAT_EQ(pts[0].x, 14.0f);
  EXPECT_FLOAT_EQ(pts[0].y, 50.0f - 0.22f * 26.0f);  // the tail end is 0.44h wide
  EXPECT_FLOAT_EQ(pts[14].y, 50.0f - 26.0f);          // full width at the end of the tail cone
  EXPECT_NEAR(pts[28].x, 414.0f, 1e-3f);              // the nose tip
  EXPECT_NEAR(pts[28].y, 50.0f, 1e-3f);
  EXPECT_FLOAT_EQ(pts[29].x, pts[27].x);               // then the underside, mirrored
  EXPECT_FLOAT_EQ(pts[29].y, 100.0f - pts[27].y);
  EXPECT_FLOAT_EQ(pts[56].y, 100.0f - pts[0].y);
  // A short, tall frame takes its nose from the height.
  EXPECT_FLOAT_EQ(cab::frame_of(ui::tk::Rect::from_xyxy(0, 0, 1028, 10)).g, 3.0f * 2.6f);
}

TEST(CabinRevenue, TheBasisIsTheFirstEntrysRouteOrTheDefaultFares) {
  GameState g = demo();
  const auto& type = data::aircraft::aircraft_type("A320");
  const uint32_t id = g.add_new_aircraft(type, airport("JNB"), type.default_cabin, engine::state::Owned{});
  EXPECT_EQ(cab::revenue_basis(g, id), cab::RevenueBasis{});
  EXPECT_EQ(cab::revenue_basis(g, id).text, "recommended fares, 1,000 km");

  ASSERT_FALSE(g.routes.empty());
  const engine::state::Route& route = g.routes.front();
  engine::state::ScheduleEntry e;
  e.id = g.take_id();
  e.aircraft_id = id;
  e.route_id = route.id;
  g.schedules.push_back(e);
  const cab::RevenueBasis basis = cab::revenue_basis(g, id);
  EXPECT_EQ(basis.fares, route.prices.pax);
  EXPECT_EQ(basis.text, fmt::format("{} - {} fares", data::airports::AIRPORTS[route.origin].iata,
                                    data::airports::AIRPORTS[route.dest].iata));

  // The route is gone: the default fares again.
  g.schedules.back().route_id = 999'999;
  EXPECT_EQ(cab::revenue_basis(g, id), cab::RevenueBasis{});
}

TEST(CabinRevenue, PotentialIsAFullCabinAtTheFares) {
  const cab::RevenueBasis basis;
  EXPECT_DOUBLE_EQ(cab::potential({10, 2, 1}, basis), 10 * 1'850.0 + 2 * 4'441.0 + 10'177.0);
}

TEST(CabinRevenue, ChangeTextAndColourFollowTheRoundedFigure) {
  struct Case {
    double now, before;
    std::string text;
    ui::tk::Color32 colour;
  };
  for (const Case& c : {Case{100.0, 100.0, "+0", theme::POSITIVE_GREEN},
                        Case{100.4, 100.45, "+0", theme::POSITIVE_GREEN},  // unrounded lower, but shown +0: green
                        Case{1'000.0, 250.0, "+750", theme::POSITIVE_GREEN},
                        Case{250.0, 1'000.0, "-750", theme::NEGATIVE_RED},
                        Case{2'000'000.0, 0.0, "+2000000", theme::POSITIVE_GREEN},
                        Case{std::nan(""), 5.0, "-5", theme::NEGATIVE_RED}}) {
    const cab::Change ch = cab::change_figure(c.now, c.before);
    EXPECT_EQ(ch.text, c.text) << c.now << " vs " << c.before;
    EXPECT_EQ(ch.colour, c.colour) << c.now << " vs " << c.before;
  }
  EXPECT_EQ(cab::downtime_text(), "6h 00m");
}

TEST(CabinRefit, CostIsPerSeatMovedAndZeroForAnUnknownAircraft) {
  GameState g = demo();
  const auto& type = data::aircraft::aircraft_type("A320");
  const uint32_t id = g.add_new_aircraft(type, airport("JNB"), type.default_cabin, engine::state::Owned{});
  const Cabin c = type.default_cabin;
  EXPECT_EQ(g.reconfigure_cost(id, c), 0);
  EXPECT_EQ(g.reconfigure_cost(id, Cabin{c.y - 5, c.j + 1, c.f}), 150'000);
  EXPECT_EQ(g.reconfigure_cost(999'999, Cabin{1, 0, 0}), 0);
}

}  // namespace

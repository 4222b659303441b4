// The cabin configurator's and the seat map's rules as tables: class maxima,
// capacity colours, seats abreast, the row unit, seat positions, the fuselage
// outline, the revenue basis, the "Change" figure and the refit cost.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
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

// Seats lie inside the cabin they were planned for, each a real rectangle,
// and no two overlap, whatever the layout (within the seat space or over it,
// which compresses the rows).
TEST(SeatMap, SeatsStayInsideTheCabinAndNeverOverlap) {
  struct Case {
    uint32_t space;
    Cabin cabin;
  };
  for (const Case& c : {Case{180, {0, 0, 7}}, Case{180, {150, 12, 0}}, Case{180, {240, 0, 0}}, Case{50, {20, 10, 5}},
                        Case{19, {19, 0, 0}}, Case{500, {300, 40, 20}}}) {
    const float cs = 10.0f, ce = 370.0f, cy = 50.0f, cw = 60.0f;
    const ui::tk::Rect cabin = ui::tk::Rect::from_xyxy(cs, cy - cw / 2.0f, ce, cy + cw / 2.0f);
    const cab::SeatPlan plan = cab::seat_plan(cs, ce, cy, cw, c.space, c.cabin);
    ASSERT_EQ(plan.seats.size(), std::size_t{c.cabin.y} + c.cabin.j + c.cabin.f) << c.space;
    for (std::size_t i = 0; i < plan.seats.size(); ++i) {
      const ui::tk::Rect& r = plan.seats[i].rect;
      EXPECT_GT(r.width(), 0.0f) << c.space << " seat " << i;
      EXPECT_GT(r.height(), 0.0f) << c.space << " seat " << i;
      EXPECT_TRUE(cabin.expand(1e-3f).contains_rect(r)) << c.space << " seat " << i;
      for (std::size_t k = i + 1; k < plan.seats.size(); ++k)
        ASSERT_FALSE(r.intersects(plan.seats[k].rect)) << c.space << " seats " << i << " and " << k;
    }
    // The class lines run under the cabin; the free space lies inside it.
    for (const cab::Underline& u : plan.underlines) EXPECT_GT(u.from.y, cabin.max.y) << c.space;
    if (plan.free_space) {
      EXPECT_TRUE(cabin.expand(1e-3f).contains_rect(*plan.free_space)) << c.space;
    }
  }
}

TEST(SeatMap, SeatsFromTheTailEachRowFilledAcrossFirst) {
  // Six abreast over a cabin 0..300 long and 60 wide around y = 0.
  const cab::SeatPlan plan = cab::seat_plan(0.0f, 300.0f, 0.0f, 60.0f, 180, {0, 0, 7});
  ASSERT_EQ(plan.seats.size(), 7u);
  for (const cab::Seat& seat : plan.seats) EXPECT_EQ(seat.cls, 2u);
  // The first row, across from the top lane down, then the next row toward
  // the nose, again from the top lane.
  for (std::size_t s = 1; s < 6; ++s) {
    EXPECT_FLOAT_EQ(plan.seats[s].rect.min.x, plan.seats[0].rect.min.x) << s;
    EXPECT_GE(plan.seats[s].rect.min.y, plan.seats[s - 1].rect.max.y) << s;
  }
  EXPECT_GE(plan.seats[6].rect.min.x, plan.seats[0].rect.max.x);
  EXPECT_FLOAT_EQ(plan.seats[6].rect.min.y, plan.seats[0].rect.min.y);
  // The class's line spans its rows; the free space runs from behind them
  // to the cabin's end.
  ASSERT_EQ(plan.underlines.size(), 1u);
  EXPECT_LE(plan.underlines[0].from.x, plan.seats[0].rect.min.x);
  EXPECT_GE(plan.underlines[0].to.x, plan.seats[6].rect.max.x);
  ASSERT_TRUE(plan.free_space.has_value());
  EXPECT_GE(plan.free_space->min.x, plan.underlines[0].to.x);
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

// The outline is filled as one convex polygon, so it must be convex; it is
// drawn in its rectangle, mirrored about the fuselage's axis, and closed from
// the nose back to the tail end it started at.
TEST(SeatMap, FuselageOutlineIsConvexSymmetricAndInsideItsRectangle) {
  using ui::tk::Rect;
  for (const Rect& rect : {Rect::from_xyxy(0, 0, 428, 100), Rect::from_xyxy(0, 0, 1028, 10),
                           Rect::from_xyxy(20, 40, 620, 170), Rect::from_xyxy(0, 0, 240, 130)}) {
    const cab::Airframe f = cab::airframe_of(rect);
    const std::vector<ImVec2> pts = cab::fuselage_outline(f);
    ASSERT_GE(pts.size(), 8u);
    const std::size_t n = pts.size();
    float widest = 0.0f;
    for (std::size_t i = 0; i < n; ++i) {
      EXPECT_TRUE(rect.expand(1e-3f).contains(pts[i])) << rect.width() << " point " << i;
      // The underside mirrors the top.
      EXPECT_NEAR(pts[i].x, pts[n - 1 - i].x, 1e-3f) << i;
      EXPECT_NEAR(pts[i].y + pts[n - 1 - i].y, 2.0f * f.axis_y, 1e-3f) << i;
      widest = std::max(widest, std::abs(pts[i].y - f.axis_y));
      // Every turn goes the same way round: the outline is convex.
      const ImVec2 a = pts[i], b = pts[(i + 1) % n], c = pts[(i + 2) % n];
      const float cross = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
      EXPECT_GE(cross, -0.01f) << rect.width() << " turn at " << (i + 1) % n;
    }
    // The nose tip on the axis at the front; the tail end narrower than the body.
    const auto tip = std::max_element(pts.begin(), pts.end(), [](ImVec2 a, ImVec2 b) { return a.x < b.x; });
    EXPECT_NEAR(tip->x, f.nose_x, 1e-3f);
    EXPECT_NEAR(tip->y, f.axis_y, 1e-3f);
    EXPECT_LT(std::abs(pts.front().y - f.axis_y), widest);
    EXPECT_FLOAT_EQ(pts.front().x, pts.back().x);
  }
  // A thin airframe gets a short nose rather than a long spike.
  const Rect thin = Rect::from_xyxy(0, 0, 1028, 10), thick = Rect::from_xyxy(0, 0, 1028, 100);
  EXPECT_LT(cab::airframe_of(thin).nose_length, cab::airframe_of(thick).nose_length);
  EXPECT_LE(cab::airframe_of(thick).nose_length, cab::airframe_of(thick).length / 4.0f);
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

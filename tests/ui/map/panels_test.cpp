// The map views' pure pieces, by tables: the preview's arc and plane, the
// aircraft it picks, free capacity, the base limit, colours, demand figures,
// the route sheet's texts and the map panel's geometry.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "../test_helpers.hpp"
#include "data/airports.hpp"
#include "engine/demo.hpp"
#include "engine/format.hpp"
#include "engine/holdings.hpp"
#include "engine/queries.hpp"
#include "engine/rng.hpp"
#include "engine/state.hpp"
#include "ui/kit/theme.hpp"
#include "ui/map/blocks.hpp"
#include "ui/map/panels.hpp"

namespace panels = ui::map::panels;
using engine::state::Aircraft;
using engine::state::GameState;

namespace {

using ui::test::row;

GameState demo() {
  engine::rng::Rng rng = engine::rng::Rng::seeded(2027);
  return engine::setup::demo_game_with(rng);
}

Aircraft plane(uint32_t id, const char* type, const char* base) {
  Aircraft a;
  a.id = id;
  a.type_id = type;
  a.registration = "ZS-" + std::to_string(id);
  a.base = row(base);
  a.location = a.base;
  return a;
}

}  // namespace

TEST(MapPanelsArc, MiniArcRunsFromStartThroughTheCurveToEnd) {
  const auto pts = panels::mini_arc({0, 100}, {50, 0}, {100, 100});
  EXPECT_FLOAT_EQ(pts[0].x, 0.0f);
  EXPECT_FLOAT_EQ(pts[0].y, 100.0f);
  EXPECT_FLOAT_EQ(pts[32].x, 100.0f);
  EXPECT_FLOAT_EQ(pts[32].y, 100.0f);
  // t = 1/2: a quarter of each end and half the control point.
  EXPECT_FLOAT_EQ(pts[16].x, 50.0f);
  EXPECT_FLOAT_EQ(pts[16].y, 50.0f);
}

TEST(MapPanelsArc, ThePlaneGoesRoundOnceEveryFourSeconds) {
  const struct {
    double t;
    std::size_t segment;
  } cases[] = {{0.0, 0}, {0.125, 1}, {2.0, 16}, {3.9, 31}, {3.99, 31}, {4.0, 0}, {4.125, 1}, {-0.125, 31}};
  for (const auto& c : cases) EXPECT_EQ(panels::plane_segment(c.t), c.segment) << c.t;
}

TEST(MapPanelsArc, HeadingIsZeroUpAndGrowsClockwise) {
  std::array<ImVec2, 33> pts{};
  for (std::size_t i = 0; i < 33; ++i) pts[i] = ImVec2(0, 0);
  const struct {
    ImVec2 to;
    float heading;
  } cases[] = {{{0, -1}, 0.0f}, {{1, 0}, 90.0f}, {{0, 1}, 180.0f}, {{-1, 0}, -90.0f}, {{1, -1}, 45.0f}};
  for (const auto& c : cases) {
    pts[4] = ImVec2(10, 10);
    pts[5] = ImVec2(10, 10) + c.to;
    EXPECT_NEAR(panels::segment_heading(pts, 4), c.heading, 1e-4) << c.to.x << "," << c.to.y;
  }
  // On the curve the plane climbs to the right first, then comes down.
  const auto arc = panels::mini_arc({0, 100}, {50, 0}, {100, 100});
  EXPECT_GT(panels::segment_heading(arc, 0), 0.0f);
  EXPECT_LT(panels::segment_heading(arc, 0), 90.0f);
  EXPECT_GT(panels::segment_heading(arc, 31), 90.0f);
}

TEST(MapPanelsChoice, CheapestCapableOrder) {
  const struct {
    const char* name;
    std::vector<Aircraft> fleet;
    std::optional<uint32_t> chosen;
  } cases[] = {
      {"based at the origin beats a cheaper type elsewhere",
       {plane(11, "AT46", "DUR"), plane(10, "CRJ9", "JNB")}, 10},
      {"the cheaper type among the based",
       {plane(10, "CRJ9", "JNB"), plane(12, "AT46", "JNB")}, 12},
      {"same type and base: the lower id, whatever the fleet order",
       {plane(20, "AT76", "JNB"), plane(5, "AT76", "JNB")}, 5},
      {"only elsewhere: still chosen", {plane(3, "AT76", "DUR")}, 3},
      {"too short a range: none", {plane(4, "B1900D", "JNB")}, std::nullopt},
      {"no fleet", {}, std::nullopt},
  };
  for (const auto& c : cases) {
    GameState g = demo();
    g.aircraft = c.fleet;
    const Aircraft* a = panels::cheapest_capable(g, row("JNB"), row("CPT"));
    if (c.chosen) {
      ASSERT_NE(a, nullptr) << c.name;
      EXPECT_EQ(a->id, *c.chosen) << c.name;
    } else {
      EXPECT_EQ(a, nullptr) << c.name;
    }
  }
}

TEST(MapPanelsFigures, FreeCapacityNeverBelowZero) {
  const struct {
    double occupancy;
    uint32_t capacity;
    uint64_t held;
    int64_t free;
  } cases[] = {
      {0.5, 320, 0, 160}, {0.5, 320, 10, 150}, {0.33, 60, 0, 40},  // floor(40.2)
      {0.5, 60, 500, 0},  {1.0, 60, 0, 0},     {0.0, 0, 0, 0},
      {0.2, 1200, std::numeric_limits<uint64_t>::max(), 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(panels::free_capacity(c.occupancy, c.capacity, c.held), c.free) << c.occupancy << " " << c.held;
}

TEST(MapPanelsFigures, SizeClassTables) {
  const struct {
    uint8_t size;
    uint32_t slots, gates;
    double fee;
    int64_t base;
    std::string_view label;
  } cases[] = {
      {0, 0, 0, 0.0, 0, "Mega Hub"},
      {1, 60, 6, 45.0, 3'000'000, "Regional Airport"},
      {2, 140, 14, 65.0, 6'000'000, "Domestic Airport"},
      {3, 320, 40, 90.0, 12'000'000, "Major Airport"},
      {4, 650, 90, 115.0, 25'000'000, "International Hub"},
      {5, 1200, 160, 145.0, 45'000'000, "Mega Hub"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(panels::slot_capacity(c.size), c.slots);
    EXPECT_EQ(panels::gate_capacity(c.size), c.gates);
    EXPECT_EQ(panels::landing_fee(c.size), c.fee);
    EXPECT_EQ(panels::base_price(c.size), c.base);
    EXPECT_EQ(engine::queries::airport_size_name(c.size), c.label);
  }
}

TEST(MapPanelsFigures, BaseLimitByLevel) {
  // Levels 3, 6, 9, 12, 15 and 18 begin at these experience totals.
  const struct {
    uint64_t xp;
    uint32_t limit;
  } cases[] = {{0, 1},       {2'827, 1},   {2'828, 2},   {27'950, 2},  {27'951, 3},  {90'510, 4},
               {200'656, 5}, {366'682, 6}, {595'788, 6}, {595'789, 7}, {9'000'000, 7}};
  for (const auto& c : cases) {
    GameState g = demo();
    g.airline.xp = c.xp;
    EXPECT_EQ(g.max_bases(), c.limit) << c.xp;
    EXPECT_EQ(panels::bases_caption(1, g.max_bases()), "bases 1/" + std::to_string(c.limit));
  }
}

TEST(MapPanelsFigures, OriginFollowsTheRememberedBase) {
  const uint64_t jnb = row("JNB"), cpt = row("CPT"), dur = row("DUR"), home = row("PLZ");
  const struct {
    const char* name;
    std::vector<uint64_t> bases;
    std::optional<uint64_t> remembered;
    uint64_t origin;
    std::optional<uint64_t> after;
  } cases[] = {
      {"still a base", {jnb, cpt}, cpt, cpt, cpt},
      {"none remembered: the first", {jnb, cpt}, std::nullopt, jnb, jnb},
      {"no longer a base: the first", {jnb, cpt}, dur, jnb, jnb},
      {"no base: the home airport, nothing kept", {}, jnb, home, std::nullopt},
  };
  for (const auto& c : cases) {
    std::optional<uint64_t> from = c.remembered;
    EXPECT_EQ(panels::resolve_origin(c.bases, from, home), c.origin) << c.name;
    EXPECT_EQ(from, c.after) << c.name;
  }
}

TEST(MapPanelsColours, AirportAccentOrder) {
  GameState g = demo();
  const uint64_t jnb = row("JNB"), cpt = row("CPT"), plz = row("PLZ"), lhr = row("LHR");
  ASSERT_EQ(g.airline.home_airport, jnb);
  EXPECT_EQ(panels::airport_accent(g, jnb), ui::theme::ACCENT_ORANGE);  // home and base: the base wins
  EXPECT_EQ(panels::airport_accent(g, cpt), ui::theme::ACCENT_BLUE);    // served
  EXPECT_EQ(panels::airport_accent(g, plz), ui::tk::Color32::from_rgb(108, 171, 238));  // open
  EXPECT_EQ(panels::airport_accent(g, lhr), ui::theme::NEGATIVE_RED);   // abroad, locked
  // A base no route serves is still orange; the home airport without a base is light blue.
  g.holding_mut_or_insert(plz).is_base = true;
  EXPECT_EQ(panels::airport_accent(g, plz), ui::theme::ACCENT_ORANGE);
  g.holding(jnb)->is_base = false;
  g.routes.clear();
  EXPECT_EQ(panels::airport_accent(g, jnb), ui::tk::Color32::from_rgb(108, 171, 238));
}

TEST(MapPanelsDemand, ScaleAndRounding) {
  const struct {
    std::array<double, 3> demand;
    double scale;
    std::array<int64_t, 3> shown;
  } cases[] = {
      {{0, 0, 0}, 1.0, {0, 0, 0}},
      {{10, 5, 0}, 10.0, {10, 5, 0}},
      {{2.5, 0.4, -2.5}, 2.5, {3, 0, -3}},
      {{0.4, 0.2, 0.1}, 1.0, {0, 0, 0}},
      {{std::nan(""), 3.0, 1e300}, 1e300, {0, 3, std::numeric_limits<int64_t>::max()}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(panels::demand_scale(c.demand), c.scale);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(panels::demand_figure(c.demand[i]), c.shown[i]) << c.demand[i];
  }
  EXPECT_EQ(panels::demand_hover_text("JNB", {1234.5, 2.5, 0.4}),
            "Market demand from JNB today: 1,235 economy, 3 business, 0 first passengers per day");
}

TEST(MapPanelsSheets, LoadFactorText) {
  const struct {
    std::optional<double> load;
    const char* text;
  } cases[] = {{std::nullopt, "No flights yet"}, {0.75, "75%"}, {5.0 / 6.0, "83%"}, {1.0, "100%"}, {0.0, "0%"}};
  for (const auto& c : cases) EXPECT_EQ(panels::load_factor_text(c.load), c.text);
}

TEST(MapPanelsSheets, ScheduledRegistrationsSortedUniqueMissingSkipped) {
  GameState g = demo();
  g.aircraft = {plane(1, "AT76", "JNB"), plane(2, "AT76", "JNB"), plane(3, "AT76", "JNB")};
  g.aircraft[0].registration = "ZS-TWO";
  g.aircraft[1].registration = "ZS-ONE";
  g.aircraft[2].registration = "ZS-ELSE";
  auto entry = [](uint32_t aircraft, uint32_t route) {
    engine::state::ScheduleEntry e;
    e.aircraft_id = aircraft;
    e.route_id = route;
    return e;
  };
  g.schedules = {entry(1, 7), entry(2, 7), entry(1, 7), entry(99, 7), entry(3, 8)};
  EXPECT_EQ(panels::scheduled_registrations(g, 7), "ZS-ONE, ZS-TWO");
  EXPECT_EQ(panels::scheduled_registrations(g, 8), "ZS-ELSE");
  EXPECT_EQ(panels::scheduled_registrations(g, 9), "None");
}

// The sheet's and the preview's texts are engine/format's: the cases the
// map's own copies were tested with, now held against the one home.
TEST(MapPanelsSheets, NextDepartureAndBlockTimeTexts) {
  const struct {
    uint64_t minute;
    const char* text;
  } clocks[] = {{0, "00:00"}, {2905, "00:25"}, {1439, "23:59"}, {1440 * 9 + 605, "10:05"}};
  for (const auto& c : clocks) EXPECT_EQ(engine::time::time_string(c.minute), c.text);
  const struct {
    double minutes;
    const char* text;
  } blocks[] = {{0, "0h 00m"}, {65, "1h 05m"}, {179.5, "3h 00m"}, {-5, "0h 00m"}, {std::nan(""), "0h 00m"}};
  for (const auto& c : blocks) EXPECT_EQ(engine::fmt_duration_rounded(c.minutes), c.text);
}

TEST(MapPanelsGeometry, PanelWidthAndScrollHeight) {
  // A wider map never gets a narrower panel, and the panel leaves most of
  // the map to the map.
  float last = 0.0f;
  for (float w = 700.0f; w <= 2600.0f; w += 10.0f) {
    const float pw = panels::side_panel_width(w);
    EXPECT_GE(pw, last) << w;
    EXPECT_LT(pw, 0.5f * w) << w;
    last = pw;
    // The panel rests inside the map, at its right, as wide as its width says.
    const ui::tk::Rect m = ui::tk::Rect::from_xyxy(0, 74, w, 886);
    const ui::tk::Rect r = panels::side_panel_rect(m);
    EXPECT_TRUE(m.contains_rect(r)) << w;
    EXPECT_FLOAT_EQ(r.width(), pw) << w;
    EXPECT_GT(r.min.x, m.center().x) << w;
  }
  // What the camera keeps clear when it frames airports is exactly what the
  // resting panel covers, margin included, on either side of the width where
  // the panel grows.
  for (const float w : {700.0f, 1149.0f, 1150.0f, 1600.0f}) {
    const ui::tk::Rect m = ui::tk::Rect::from_xyxy(100, 74, 100 + w, 886);
    EXPECT_FLOAT_EQ(panels::side_panel_inset(w), m.max.x - panels::side_panel_rect(m).min.x) << w;
  }
  // The scroll area takes what the panel's title, padding and footer leave:
  // each point more of panel is a point more of list; a tiny panel has none.
  EXPECT_LT(panels::side_scroll_height(700.0f), 700.0f - panels::SIDE_FOOTER_HEIGHT);
  EXPECT_FLOAT_EQ(panels::side_scroll_height(701.0f) - panels::side_scroll_height(700.0f), 1.0f);
  EXPECT_LE(panels::side_scroll_height(150.0f), 0.0f);
}

// The map's strips, controls, filter bar and hover cards as pure tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <variant>
#include <vector>

#include "../test_helpers.hpp"
#include "data/airports.hpp"
#include <fmt/format.h>

#include "engine/format.hpp"
#include "engine/geo.hpp"
#include "engine/queries.hpp"
#include "engine/text.hpp"
#include "ui/kit/hud.hpp"
#include "engine/rng.hpp"
#include "engine/demo.hpp"
#include "engine/setup.hpp"
#include "engine/state.hpp"
#include "ui/kit/theme.hpp"
#include "ui/map/filter_bar.hpp"
#include "ui/map/hover_cards.hpp"
#include "ui/map/overlays.hpp"
#include "ui/map/paint.hpp"
#include "ui/map/scene.hpp"

namespace map = ui::map;
namespace tk = ui::tk;
using std::nullopt;

namespace {

using ui::test::row;

// The fixed seed makes every call build the same game, so expectations tied to the demo's bases
// and routes hold from run to run.
engine::state::GameState demo() {
  engine::rng::Rng rng = engine::rng::Rng::seeded(2027);
  return engine::setup::demo_game_with(rng);
}

}  // namespace

// A strip: a shadow below it, a closed outline on its rectangle's edges with
// the top-left and bottom-right corners cut (never deeper than half the
// strip), and the accent's bracket along the top-left.
TEST(MapOverlays, StripShapesCutTwoCornersAndBracketTheTopLeft) {
  // The slack of a thousandth absorbs float rounding. Being level with a side is not enough: a
  // point on the line of an edge but beyond its end must fail, hence the containment check first.
  auto on_edge = [](const tk::Rect& r, ImVec2 p) {
    const bool inside = r.expand(1e-3f).contains(p);
    return inside && (std::abs(p.x - r.min.x) < 1e-3f || std::abs(p.x - r.max.x) < 1e-3f ||
                      std::abs(p.y - r.min.y) < 1e-3f || std::abs(p.y - r.max.y) < 1e-3f);
  };
  // The sizes press on different limits: in the 100 by 6 strip the height caps the cut at 3, in
  // the 100 by 340 one the width caps it at 50, and the other two are long strips of ordinary
  // height.
  for (const tk::Rect& r : {tk::Rect::from_xyxy(10, 20, 210, 64), tk::Rect::from_xyxy(0, 0, 100, 6),
                            tk::Rect::from_xyxy(-40, 300, 60, 640), tk::Rect::from_xyxy(5, 5, 905, 37)}) {
    // The checks go by position in the list: shadow at 0, outline at 2, bracket at 3. std::get
    // throws if a shape of another kind stands there, so reordering the shapes breaks this test.
    const auto shapes = map::strip_shapes(r, ui::theme::ACCENT_BLUE);
    ASSERT_EQ(shapes.size(), 4u);
    const auto& shadow = std::get<tk::RectShape>(shapes[0]);
    EXPECT_GT(shadow.rect.min.y, r.min.y);
    EXPECT_FLOAT_EQ(shadow.rect.width(), r.width());
    EXPECT_GT(shadow.fill.a, 0);
    const auto& outline = std::get<tk::PathShape>(shapes[2]);
    EXPECT_TRUE(outline.closed);
    // Two whole corners give one point each and two cut corners give two each, so 2 + 2 * 2 = 6.
    ASSERT_EQ(outline.points.size(), 6u);
    const float deepest = std::min(r.width(), r.height()) / 2.0f;
    for (const ImVec2 p : outline.points) {
      EXPECT_TRUE(on_edge(r, p)) << p.x << "," << p.y;
      EXPECT_NE(p, r.min) << "the top-left corner is cut";
      EXPECT_NE(p, r.max) << "the bottom-right corner is cut";
      // A cut's points lie no further than its depth from their corner.
      if (p.y == r.min.y && p.x < r.center().x) {
        // The guard compares y exactly and takes the left half of the top edge, so the whole
        // top-right corner is not mistaken for an end of the cut.
        EXPECT_LE(p.x - r.min.x, deepest + 1e-3f);
      }
      if (p.x == r.min.x && p.y < r.center().y) {
        EXPECT_LE(p.y - r.min.y, deepest + 1e-3f);
      }
    }
    // Corners are compared exactly, without slack: the two uncut ones must be the rectangle's own
    // coordinates.
    const auto has = [&](ImVec2 corner) {
      return std::find(outline.points.begin(), outline.points.end(), corner) != outline.points.end();
    };
    EXPECT_TRUE(has({r.max.x, r.min.y}));
    EXPECT_TRUE(has({r.min.x, r.max.y}));
    const auto& bracket = std::get<tk::PathShape>(shapes[3]);
    EXPECT_FALSE(bracket.closed);
    EXPECT_EQ(bracket.stroke.color, ui::theme::ACCENT_BLUE);
    // Along the left and top edges and the cut between them; on a strip as
    // tall as any the map draws, within the strip.
    for (const ImVec2 p : bracket.points) {
      EXPECT_LT(p.x, r.center().x);
      // The strips 44, 340 and 32 high are held to this; the one 6 high is exempt, and there the
      // bracket need only keep to the left half.
      if (r.height() >= 30.0f) {
        EXPECT_TRUE(r.expand(1e-3f).contains(p)) << p.x << "," << p.y;
      }
    }
  }
}

TEST(MapOverlays, StatusChipsAreDroppedWhenSpaceRunsOut) {
  // A chip needs room for its text and padding, grows with its text, and a
  // live one (with its dot) needs more than a still one.
  EXPECT_GT(map::status_chip_need(50.0f, false), 50.0f);
  EXPECT_GT(map::status_chip_need(50.0f, true), map::status_chip_need(50.0f, false));
  // The need is the text's width plus a constant: 30 more points of text cost exactly 30 more
  // points of chip.
  EXPECT_FLOAT_EQ(map::status_chip_need(80.0f, false) - map::status_chip_need(50.0f, false), 30.0f);
  const std::vector<float> needs = {85.0f, 70.0f};
  struct Case {
    float available;
    std::size_t shown;
  };
  // The needs add up with nothing between them: 85 + 70 = 155 shows both chips, 154 drops the
  // second, and 84 is too little even for the first.
  for (const Case& c : {Case{200, 2}, Case{155, 2}, Case{154, 1}, Case{85, 1}, Case{84, 0}, Case{0, 0}})
    EXPECT_EQ(map::status_chips_fit(c.available, needs), c.shown) << c.available;
  // The second chip is left out even when a later, smaller one would fit.
  const std::vector<float> mixed = {30.0f, 100.0f, 10.0f};
  // Chips are counted from the front and counting stops at the first that fails: 60 - 30 leaves
  // 30, too little for 100, so the 10 is never considered.
  EXPECT_EQ(map::status_chips_fit(60.0f, mixed), 1u);
}

TEST(MapOverlays, ZoomMeterBars) {
  struct Case {
    float zoom;
    int lit;
  };
  // The meter's ten bars divide the zoom range 1 to 40 evenly on a logarithmic scale, so one bar
  // is a factor of 40^0.1, about 1.45.
  const float tenth = std::pow(40.0f, 0.1f);
  // The count is rounded to the nearest bar: zoom 1.2 is 0.49 of a bar and lights none, 1.3 is
  // 0.71 and lights one, and 40^0.55 is 5.5 bars and lights six.
  for (const Case& c : {Case{1.0f, 0}, Case{tenth * 1.0001f, 1}, Case{1.2f, 0}, Case{1.3f, 1}, Case{std::pow(40.0f, 0.55f), 6},
                        Case{40.0f, 10}})
    EXPECT_EQ(map::zoom_meter_lit(c.zoom), c.lit) << c.zoom;
}

TEST(MapOverlays, ZoomButtonsCompoundOnTheGoalAndWholeWorldKeepsX) {
  ui::MapUi m;
  m.centre = {0.3, 0.6};
  m.zoom = 2.0f;
  // The zoom itself stays at 2 throughout, so each press has to build on the goal the last one
  // left in fly_to. Three presses reach 2 * 1.6^3 = 8.192; working from the current zoom would
  // stick at 3.2.
  for (int i = 0; i < 3; ++i) m.fly_to = map::zoom_goal(m, 1.6f);
  EXPECT_NEAR(m.fly_to->zoom, 2.0f * 1.6f * 1.6f * 1.6f, 1e-4);
  // Five more presses would give about 85.9, so the goal stops at the upper limit of 40.
  for (int i = 0; i < 5; ++i) m.fly_to = map::zoom_goal(m, 1.6f);
  EXPECT_EQ(m.fly_to->zoom, 40.0f);
  // With no goal pending the current zoom is the starting point again, and 1 / 1.6 = 0.625 is
  // raised to the lower limit of 1.
  m.fly_to.reset();
  m.zoom = 1.0f;
  EXPECT_EQ(map::zoom_goal(m, 1.0f / 1.6f).zoom, 1.0f);
  // Only x is taken from the present centre; y goes from 0.6 to the fixed 0.42 and the zoom to 1.
  const map::Camera w = map::world_goal(m);
  EXPECT_EQ(w.x, 0.3);
  EXPECT_EQ(w.y, 0.42);
  EXPECT_EQ(w.zoom, 1.0f);
}

TEST(MapOverlays, NetworkButtonFitsTheVisibleMapWithAndWithoutAPanel) {
  const engine::state::GameState g = demo();
  const tk::Rect mr = tk::Rect::from_xyxy(0, 60, 960, 900);
  const auto served = g.served_airports();
  for (float panel : {0.0f, 640.0f}) {
    const tk::Rect vr = map::view_rect(mr, panel);
    // The goal is optional because a game may serve no airports; value() throws then, which the
    // demo game does not meet.
    const auto goal = map::network_goal(g, mr, vr).value();
    // Under the camera's own scale (zoom x view width) the served airports
    // take the share of the map rectangle the fit leaves them.
    const map::View v{vr, {goal.x, goal.y}, double(vr.width()) * double(goal.zoom)};
    float x0 = 1e9f, x1 = -1e9f;
    for (uint64_t a : served) {
      const auto& ap = data::airports::AIRPORTS[a];
      // Offset 0 asks for the marker on the unshifted copy of the world, the one the goal is
      // expressed in.
      const ImVec2 p = v.to_screen(map::project(ap.lat, ap.lon), 0);
      x0 = std::min(x0, p.x);
      x1 = std::max(x1, p.x);
      EXPECT_TRUE(mr.contains(p)) << panel;
    }
    const auto plain = map::network_view(g, mr).value();
    // Zoom is relative to the view's width, so the two fits are compared as zoom times width, the
    // world's size in points. A view half as wide again needs two thirds of the zoom for the same
    // picture.
    EXPECT_NEAR(double(goal.zoom) * vr.width(), double(plain.zoom) * mr.width(), 1e-3) << panel;
    EXPECT_EQ(goal.x, plain.x);
  }
}

TEST(MapOverlays, CoordinatesText) {
  EXPECT_EQ(map::coordinates_text(nullopt), "–");
  const auto jnb = data::airports::AIRPORTS[row("JNB")];
  // Johannesburg lies south and east, so the sign moves into the letters and the numbers are
  // printed as absolute values.
  EXPECT_EQ(map::coordinates_text(map::project(jnb.lat, jnb.lon)),
            fmt::format("{:.2f}°S  {:.2f}°E", std::abs(jnb.lat), std::abs(jnb.lon)));
  // World x runs from 0 to 1 over 360 degrees with Greenwich at 0.5, so 0.25 is (0.25 - 0.5) * 360
  // = -90, or 90 west. y 0.5 is the equator, and a zero takes N and E.
  EXPECT_EQ(map::coordinates_text(map::PointD{0.25, 0.5}), "0.00°N  90.00°W");
  EXPECT_EQ(map::coordinates_text(map::PointD{-0.75, 0.5}), "0.00°N  90.00°W");  // wrapped into [0, 1)
  EXPECT_EQ(map::coordinates_text(map::PointD{1.5, 0.5}), "0.00°N  0.00°E");
}

TEST(MapFilterBar, CountryOptionsAreInByteOrderOnceEach) {
  const auto all = map::country_options(nullopt);
  // This count follows the airport table: adding the first airport of another country there
  // changes it.
  EXPECT_EQ(all.size(), 100u);
  EXPECT_TRUE(std::is_sorted(all.begin(), all.end()));
  // Looking at neighbours is enough to find duplicates because the list was just shown to be
  // sorted.
  EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
  const auto czech = std::find(all.begin(), all.end(), "Czech Republic");
  const auto ivory = std::find(all.begin(), all.end(), "Côte d'Ivoire");
  ASSERT_NE(czech, all.end());
  ASSERT_NE(ivory, all.end());
  // In UTF-8 the "ô" begins with byte 0xC3, which sorts after the "z" of "Czech". An alphabetical
  // order that ignores accents would put these two the other way round.
  EXPECT_LT(czech, ivory);
  for (std::string_view c : map::country_options(uint8_t(0))) {
    const bool african = std::any_of(data::airports::AIRPORTS.begin(), data::airports::AIRPORTS.end(),
                                     [&](const auto& a) { return a.country == c && a.continent == 0; });
    EXPECT_TRUE(african) << c;
  }
  EXPECT_EQ(map::continent_name(nullopt), "All continents");
  EXPECT_EQ(map::continent_name(uint8_t(6)), "Oceania");
}

TEST(MapFilterBar, FilterTargetTable) {
  const engine::state::GameState g = demo();
  const tk::Rect mr = tk::Rect::from_xyxy(0, 60, 1200, 900);
  ui::MapUi m;
  m.panel_width = 0.0f;
  // No filter: the network.
  EXPECT_EQ(map::filter_target(m, g, mr), map::network_view(g, map::view_rect(mr, 0.0f)));
  // Nothing served: the whole world.
  engine::state::GameState empty = g;
  // Routes and holdings are both emptied so that no airport counts as served and the network has
  // nothing to fit.
  empty.routes.clear();
  empty.holdings.clear();
  EXPECT_EQ(map::filter_target(m, empty, mr), (map::Camera{0.5, 0.42, 1.0f}));
  // A country: zoom at most 9, shifted back by the inset.
  m.panel_width = 400.0f;
  m.country_filter = "France";
  const auto fr = map::filter_target(m, g, mr).value();
  EXPECT_LE(fr.zoom, 9.0f);
  std::vector<uint64_t> french;
  for (std::size_t i = 0; i < data::airports::AIRPORTS.size(); ++i)
    if (data::airports::AIRPORTS[i].country == "France") french.push_back(i);
  const tk::Rect R = map::view_rect(mr, 400.0f);
  const auto fit = map::fit_view(french, R, 400.0f, 9.0f).value();
  // The shift is half the panel's width turned into world units by dividing by the world's width
  // in points. For a view 1200 points wide at zoom 9 it would be 200 / 10800, about 0.0185.
  EXPECT_NEAR(fr.x, fit.x - 0.5 * 400.0 / (double(fit.zoom) * R.width()), 1e-12);
  // The country is cleared so that the continent alone decides the target, which has a lower zoom
  // limit of 8.
  m.country_filter.reset();
  m.continent_filter = uint8_t(6);
  EXPECT_LE(map::filter_target(m, g, mr)->zoom, 8.0f);
}

TEST(MapHoverCards, CardTexts) {
  engine::state::GameState g = demo();
  const map::SceneFacts facts = map::scene_facts(g);
  const uint64_t jnb = row("JNB"), cpt = row("CPT"), lhr = row("LHR");

  const auto origin_base = map::origin_card(g, facts, jnb).value();
  EXPECT_EQ(origin_base.lines.at(0).first, "Click to set as origin");
  EXPECT_EQ(map::origin_card(g, facts, lhr)->lines.at(0).first, "Not a base");

  const auto target = map::target_card(g, jnb, lhr).value();
  EXPECT_EQ(target.title, "LHR");
  const double km = engine::geo::airport_distance_km(jnb, lhr);
  EXPECT_EQ(target.lines.at(1).first, fmt::format("{} km from JNB", engine::fmt_int(std::llround(km))));
  const auto refusal = g.validate_route(jnb, cpt);
  // A false result means the route is refused, and only then may error() be read; the card must
  // repeat that reason word for word.
  ASSERT_FALSE(refusal);
  EXPECT_EQ(map::target_card(g, jnb, cpt)->lines.at(2).first, refusal.error());

  const auto base_card = map::airport_card(g, facts, jnb).value();
  EXPECT_EQ(base_card.lines.back().first, "Your base");
  EXPECT_EQ(map::airport_card(g, facts, cpt)->lines.back().first, "Served by your airline");
  EXPECT_EQ(engine::queries::airport_size_name(5), "Mega Hub");
  EXPECT_EQ(engine::queries::airport_size_name(1), "Regional Airport");
}

TEST(MapHoverCards, ProgressAndEta) {
  engine::state::Flight f;
  f.sched_dep = 1000;
  f.delay_min = 0;
  f.block_min = 120;
  f.status = engine::state::FlightStatus::InFlight;
  // 30 of 120 minutes flown is 25 percent; times after arrival or before departure are held at 100
  // and 0.
  EXPECT_DOUBLE_EQ(map::card_progress(f, 1030), 25.0);
  EXPECT_DOUBLE_EQ(map::card_progress(f, 5000), 100.0);
  EXPECT_DOUBLE_EQ(map::card_progress(f, 900), 0.0);
  f.status = engine::state::FlightStatus::Boarding;
  // The clock is past departure, but a flight still boarding shows no progress.
  EXPECT_DOUBLE_EQ(map::card_progress(f, 1030), 0.0);
  f.sched_dep = 1440 + 1380;  // 23:00 of day 1
  f.block_min = 120;
  // Departure at 2820 plus 120 is 2940, and 2940 - 2 * 1440 = 60 minutes into the day, so the time
  // wraps past midnight.
  EXPECT_EQ(map::card_eta(f), "01:00");
  f.block_min = 0;
  f.status = engine::state::FlightStatus::InFlight;
  // The flight is in the air and past departure, yet a block time of zero must give 0 rather than
  // a division by zero.
  EXPECT_DOUBLE_EQ(map::card_progress(f, 3000), 0.0);
}

TEST(MapHoverCards, RouteCardNewAndLoss) {
  engine::state::GameState g = demo();
  map::MapFrame f;
  map::RouteVis rv;
  rv.origin = row("JNB");
  rv.dest = row("CPT");
  rv.id = g.routes.at(0).id;
  rv.colour = map::route_colour(nullopt);
  // push_back stores a copy, so the profit set on rv afterwards leaves this first entry without
  // results.
  f.routes.push_back(rv);
  rv.profit_7d = -12345;
  rv.colour = map::route_colour(rv.profit_7d);
  f.routes.push_back(rv);
  // The index picks an entry of the frame's routes, not of the game's; the entry's id leads to the
  // game's route, whose distance the card shows.
  const auto fresh = map::route_card(g, f, 0).value();
  EXPECT_EQ(fresh.title, "JNB – CPT");
  EXPECT_EQ(fresh.lines.at(1).first, "New route · no results yet");
  EXPECT_EQ(fresh.lines.at(0).first, fmt::format("{} km", engine::fmt_int(std::llround(g.routes[0].distance_km))));
  const auto loss = map::route_card(g, f, 1).value();
  EXPECT_EQ(loss.lines.at(1).first, "7-day profit " + engine::fmt_money(-12345));
  EXPECT_EQ(loss.lines.at(1).second, ui::hud::lighten(ui::theme::NEGATIVE_RED, 0.25f));
}

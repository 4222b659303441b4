// The map's scene: which airports get markers and how strong, their order,
// route classes, aircraft in flight, hit testing, labels and parked aircraft.
#include "ui/map/scene.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

#include "../test_helpers.hpp"
#include "data/airports.hpp"
#include "engine/state.hpp"
#include "ui/map/paint.hpp"
#include "ui/map/render_base.hpp"

namespace map = ui::map;
namespace tk = ui::tk;
using engine::state::Flight;
using engine::state::GameState;
using engine::state::Route;
using map::Kind;
using map::Marker;
using ui::MapUi;

namespace {

using ui::test::row;

GameState game_at(const char* home) {
  GameState::NewGameConfig c;
  c.name = "Scene Air";
  c.code = "SCA";
  c.home_airport = row(home);
  return GameState::new_game(c);
}

// The new airline's first route, its history wiped.
Route& first_route(GameState& g) {
  Route& r = g.routes.front();
  r.daily_profit.clear();
  return r;
}

map::View world_view() {
  map::View v;
  v.rect = tk::Rect::from_xyxy(0, 0, 1000, 700);
  v.centre = {0.5, 0.5};
  v.scale = 1000.0;
  return v;
}

}  // namespace

TEST(MapScene, MarkerKindsTable) {
  GameState g = game_at("JNB");
  g.routes.clear();
  g.create_route(row("JNB"), row("CPT"), false);
  const map::SceneFacts f = map::scene_facts(g);
  EXPECT_EQ(map::marker_kind(g, f, row("JNB")), Kind::Base);
  EXPECT_EQ(map::marker_kind(g, f, row("CPT")), Kind::Served);
  EXPECT_EQ(map::marker_kind(g, f, row("DUR")), Kind::Airport);  // at home, open
  EXPECT_EQ(map::marker_kind(g, f, row("LHR")), Kind::Locked);   // abroad, not yet
}

TEST(MapScene, MarkerAlphaTable) {
  const map::SceneFacts f{{row("JNB")}, {row("CPT"), row("JNB")}, row("JNB")};
  struct Case {
    std::optional<uint8_t> continent;
    std::optional<std::string> country;
    std::optional<uint64_t> selected;
    bool planner;
    const char* airport;
    Kind kind;
    std::optional<float> want;
  };
  const uint8_t africa = data::airports::AIRPORTS[row("JNB")].continent;
  const uint8_t europe = data::airports::AIRPORTS[row("LHR")].continent;
  const Case cases[] = {
      {std::nullopt, std::nullopt, std::nullopt, false, "LHR", Kind::Locked, 1.0f},
      {africa, std::nullopt, std::nullopt, false, "LHR", Kind::Locked, std::nullopt},
      {africa, std::nullopt, row("LHR"), false, "LHR", Kind::Locked, 0.35f},  // selected stays
      {europe, std::nullopt, std::nullopt, false, "JNB", Kind::Base, 0.35f},  // retained
      {std::nullopt, "France", std::nullopt, false, "JNB", Kind::Base, 0.35f},
      {std::nullopt, "France", std::nullopt, false, "DUR", Kind::Airport, std::nullopt},
      {std::nullopt, "South Africa", std::nullopt, false, "DUR", Kind::Airport, 1.0f},
      // Picking an origin: everything stays, all but the bases dimmed.
      {europe, std::nullopt, std::nullopt, true, "DUR", Kind::Airport, 0.35f * 0.4f},
      {std::nullopt, std::nullopt, std::nullopt, true, "LHR", Kind::Locked, 0.4f},
      {std::nullopt, std::nullopt, std::nullopt, true, "JNB", Kind::Base, 1.0f},
  };
  for (const Case& c : cases) {
    MapUi m;
    m.continent_filter = c.continent;
    m.country_filter = c.country;
    m.selected = c.selected;
    const auto a = map::marker_alpha(m, f, c.kind, row(c.airport), c.planner);
    ASSERT_EQ(a.has_value(), c.want.has_value()) << c.airport;
    if (a) {
      EXPECT_FLOAT_EQ(*a, *c.want) << c.airport;
    }
  }
}

TEST(MapScene, MarkersOnBothSidesOfTheDateLine) {
  GameState g = game_at("JNB");
  MapUi m;
  const map::SceneFacts f = map::scene_facts(g);
  const auto markers = map::build_markers(g, m, f, world_view(), 1.0f, false);
  // Every airport once at least; those within 40 points of an edge twice.
  std::vector<int> count(data::airports::AIRPORT_COUNT, 0);
  for (const Marker& mk : markers) ++count[mk.airport];
  for (std::size_t i = 0; i < count.size(); ++i) {
    const auto& a = data::airports::AIRPORTS[i];
    const double x = (a.lon + 180.0) / 360.0 * 1000.0;
    EXPECT_EQ(count[i], (x <= 40.0 || x >= 960.0) ? 2 : 1) << a.iata;
  }
  // Marker order: kind, then size class, both rising.
  for (std::size_t i = 1; i < markers.size(); ++i) {
    const auto& a = markers[i - 1];
    const auto& b = markers[i];
    EXPECT_TRUE(a.kind < b.kind || (a.kind == b.kind && data::airports::AIRPORTS[a.airport].size <=
                                                            data::airports::AIRPORTS[b.airport].size));
  }
  EXPECT_EQ(markers.back().kind, Kind::Base);
}

TEST(MapScene, RouteClassFromSevenDayProfit) {
  GameState g = game_at("JNB");
  Route& r = first_route(g);
  g.minute = 10 * 1440;
  EXPECT_FALSE(map::profit_7d(g, r));
  EXPECT_EQ(map::route_colour(std::nullopt), tk::Color32::from_rgb(59, 143, 232));
  r.daily_profit = {{1, 500}, {2, -900}};
  g.minute = 20 * 1440;
  EXPECT_EQ(map::profit_7d(g, r), 0);  // all older than seven days: Profit, not New
  EXPECT_EQ(map::route_colour(int64_t{0}), tk::Color32::from_rgb(60, 203, 127));
  r.daily_profit = {{3, 5000}, {4, -900}, {10, -200}};
  g.minute = 10 * 1440 + 5;
  EXPECT_EQ(map::profit_7d(g, r), -1100);  // days 4 to 10
  EXPECT_EQ(map::route_colour(int64_t{-1}), tk::Color32::from_rgb(240, 84, 79));
}

// A hand-made save's days at the ends of the range: the route keeps its
// class and the figure stays at the end instead of wrapping to the other sign.
TEST(MapScene, SevenDayProfitHeldAtTheEnds) {
  constexpr int64_t TOP = std::numeric_limits<int64_t>::max();
  constexpr int64_t BOTTOM = std::numeric_limits<int64_t>::min();
  GameState g = game_at("JNB");
  const uint32_t id = first_route(g).id;
  g.minute = 3 * 1440;
  for (const int64_t end : {TOP, BOTTOM}) {
    g.route_by_id(id)->daily_profit = {{1, end}, {2, end}};
    MapUi m;
    const std::vector<map::RouteVis> routes = map::build_routes(g, m, world_view());
    const auto it = std::find_if(routes.begin(), routes.end(), [&](const map::RouteVis& v) { return v.id == id; });
    ASSERT_NE(it, routes.end());
    EXPECT_EQ(it->profit_7d, end);
    EXPECT_EQ(it->colour, map::route_colour(end));
  }
}

TEST(MapScene, FlightProgressTable) {
  Flight f;
  f.sched_dep = 1000;
  f.delay_min = 20;
  f.block_min = 100;
  struct Case {
    uint64_t minute;
    double carry, want;
  };
  const Case cases[] = {{900, 0.0, 0.0}, {1020, 0.0, 0.0}, {1070, 0.0, 0.5}, {1070, 0.5, 0.505}, {1200, 0.9, 1.0}, {1119, 0.99, 0.9999}};
  for (const Case& c : cases) EXPECT_NEAR(map::flight_progress(f, c.minute, c.carry), c.want, 1e-12) << c.minute;
}

TEST(MapScene, HeadingNearTheEndUsesTheLastStretch) {
  Flight f;
  f.origin = row("JNB");
  f.dest = row("CPT");
  const float end = map::flight_heading(f, 1.0);
  EXPECT_FLOAT_EQ(end, map::flight_heading(f, 0.99));
  EXPECT_GT(end, 180.0f);  // south-west
  EXPECT_LT(end, 270.0f);
  EXPECT_GE(map::flight_heading(f, 0.0), 0.0f);
}

TEST(MapScene, TrailFractionTable) {
  EXPECT_DOUBLE_EQ(map::trail_fraction(0.01, 1000.0), 0.6);  // a short hop: most of it
  EXPECT_DOUBLE_EQ(map::trail_fraction(0.1, 1600.0), 0.5);
  EXPECT_DOUBLE_EQ(map::trail_fraction(0.5, 16000.0), 0.08);
  EXPECT_DOUBLE_EQ(map::trail_fraction(0.0, 1000.0), 0.6);
}

TEST(MapScene, HitTestTiesAndSlack) {
  std::vector<Marker> markers = {
      {1, {100, 100}, 3, 1.0f, Kind::Airport},
      {2, {110, 100}, 3, 1.0f, Kind::Served},
      {3, {300, 300}, 3, 0.4f, Kind::Locked},
  };
  std::vector<map::RouteVis> routes(2);
  routes[0].paths = {{{0, 200}, {400, 200}}};
  routes[1].paths = {{{0, 206}, {400, 206}}};
  std::vector<map::PlaneVis> planes(2);
  planes[0].pos = {200, 50};
  planes[0].flight = 7;
  planes[1].pos = {210, 50};
  planes[1].flight = 8;
  // Equal distance: the earlier marker wins.
  EXPECT_EQ(map::hit_test({105, 100}, markers, planes, routes, false).marker, 0u);
  EXPECT_EQ(map::hit_test({108, 100}, markers, planes, routes, false).marker, 1u);
  // Radius 3 + slack 7 = 10; the planner's slack is 16.
  EXPECT_FALSE(map::hit_test({100, 111}, markers, planes, routes, false).marker);
  EXPECT_EQ(map::hit_test({100, 111}, markers, planes, routes, true).marker, 0u);
  // A dimmed locked marker is no target for the planner.
  EXPECT_EQ(map::hit_test({300, 300}, markers, planes, routes, false).marker, 2u);
  EXPECT_FALSE(map::hit_test({300, 300}, markers, planes, routes, true).marker);
  // Aircraft: within 12 points, ties to the earlier.
  EXPECT_EQ(map::hit_test({205, 50}, markers, planes, routes, false).flight, 7u);
  EXPECT_FALSE(map::hit_test({200, 63}, markers, planes, routes, false).flight);
  // Routes: 6 points is near enough, ties to the earlier.
  EXPECT_EQ(map::hit_test({50, 203}, markers, planes, routes, false).route, 0u);
  EXPECT_EQ(map::hit_test({50, 212}, markers, planes, routes, false).route, 1u);
  EXPECT_FALSE(map::hit_test({50, 212.01f}, markers, planes, routes, false).route);
  // No aircraft or route while the planner is active.
  EXPECT_FALSE(map::hit_test({50, 203}, markers, planes, routes, true).route);
  // A marker over a route wins.
  markers.push_back({4, {50, 200}, 3, 1.0f, Kind::Base});
  const map::Hover h = map::hit_test({50, 201}, markers, planes, routes, false);
  EXPECT_EQ(h.marker, 3u);
  EXPECT_FALSE(h.route);
}

// Two neighbouring airports at world zoom, the first placed first (the
// bigger one): the second's label goes only where it reads on its own.
TEST(MapScene, CrowdedLabelsAreLeftOutNotOverlapped) {
  const tk::Rect area = tk::Rect::from_xyxy(0, 0, 600, 400);
  // A code's text beside its marker, as the map lays it out.
  auto text_of = [](const Marker& m) {
    return tk::Rect::from_min_size({m.pos.x + m.radius + 5.0f, m.pos.y - 7.0f}, {24.0f, 14.0f});
  };
  struct Case {
    const char* what;
    ImVec2 second;  // where the second airport lies; the first is at (100, 100)
    bool both;
    float first_radius = 3.0f;
  };
  const Case cases[] = {
      {"far apart", {300, 100}, true},
      {"one above the other, clear", {100, 130}, true},
      {"the second's marker under the first's text", {128, 101}, false},
      {"the texts one over the other", {104, 106}, false},
      {"the second's text runs into the first's marker", {72, 100}, false},
      {"side by side, a hair apart", {135, 100}, false},
      {"side by side, clear", {150, 100}, true},
      {"markers touching, texts clear (a base's wide marker)", {115, 120}, true, 20.0f},
  };
  for (const Case& c : cases) {
    const std::vector<Marker> markers = {{row("BLR"), {100, 100}, c.first_radius, 1.0f, Kind::Airport},
                                         {row("MAA"), c.second, 3.0f, 1.0f, Kind::Airport}};
    const std::vector<map::LabelCandidate> cands = {{0, text_of(markers[0])}, {1, text_of(markers[1])}};
    const std::vector<std::size_t> kept = map::place_labels(markers, cands, area, {});
    const std::vector<std::size_t> want = c.both ? std::vector<std::size_t>{0, 1} : std::vector<std::size_t>{0};
    EXPECT_EQ(kept, want) << c.what;
    // Whatever goes, no two texts come within 2 points of each other, and
    // no text lies over the other's marker.
    if (kept.size() == 2) {
      const tk::Rect a = cands[0].text, b = cands[1].text;
      EXPECT_FALSE(a.expand(2.0f).intersects(b)) << c.what;
      EXPECT_FALSE(a.expand(map::LABEL_SHADOW_REACH).intersects(map::label_dot(markers[1]))) << c.what;
      EXPECT_FALSE(b.expand(map::LABEL_SHADOW_REACH).intersects(map::label_dot(markers[0]))) << c.what;
    }
  }
  // A label under a strip over the map is left out; one out of the map too,
  // and the next still goes.
  const std::vector<Marker> three = {{row("ATH"), {100, 100}, 3.0f, 1.0f, Kind::Served},
                                     {row("AYT"), {590, 100}, 3.0f, 1.0f, Kind::Airport},
                                     {row("IST"), {300, 300}, 3.0f, 1.0f, Kind::Airport}};
  const std::vector<map::LabelCandidate> cands = {{0, text_of(three[0])}, {1, text_of(three[1])}, {2, text_of(three[2])}};
  EXPECT_EQ(map::place_labels(three, cands, area, {tk::Rect::from_xyxy(90, 90, 200, 110)}),
            (std::vector<std::size_t>{2}));
  EXPECT_EQ(map::place_labels(three, cands, area, {}), (std::vector<std::size_t>{0, 2}));
  // A code whose text reaches into the map while its dot lies outside it (a
  // corner of the view beside a wide panel) is left out, on every side.
  const struct {
    const char* what;
    ImVec2 dot;
  } outside[] = {{"left", {-4, 100}}, {"above", {40, -3}}, {"above left", {-4, 5}}, {"below", {200, 403}}};
  for (const auto& o : outside) {
    const std::vector<Marker> two = {{row("LOS"), o.dot, 3.0f, 1.0f, Kind::Airport},
                                     {row("ABV"), {300, 200}, 3.0f, 1.0f, Kind::Airport}};
    tk::Rect text = text_of(two[0]);
    // The text itself lies whole inside the map, as it did beside the panel.
    text = tk::Rect::from_min_size({std::max(text.min.x, 1.0f), std::clamp(text.min.y, 1.0f, 385.0f)}, text.size());
    const std::vector<map::LabelCandidate> c2 = {{0, text}, {1, text_of(two[1])}};
    EXPECT_EQ(map::place_labels(two, c2, area, {}), (std::vector<std::size_t>{1})) << o.what;
  }
}

TEST(MapScene, ParkedAnglesAroundTheAirport) {
  const float want[] = {200, 240, 160, 280, 120, 320, 80};
  for (uint32_t n = 0; n < 7; ++n) EXPECT_FLOAT_EQ(map::parked_angle(n), want[n]) << n;
  EXPECT_NEAR(map::parked_distance(5, 1.0f), 7.25f * 0.85f + 13.0f, 1e-5);
}

TEST(MapScene, LabelOrderAndCollision) {
  std::vector<Marker> markers = {
      {row("PLZ"), {100, 100}, 2, 1.0f, Kind::Airport},
      {row("DUR"), {200, 100}, 3, 1.0f, Kind::Served},
      {row("JNB"), {300, 100}, 5, 1.0f, Kind::Base},
      {row("CPT"), {400, 100}, 3, 1.0f, Kind::Served},
  };
  MapUi m;
  map::MapFrame f;
  f.zoom = 3.0f;
  // Emphasised first (selected, hovered), then kind and size falling.
  m.selected = row("PLZ");
  const auto order = map::label_order(markers, m, f, std::nullopt);
  ASSERT_EQ(order.size(), 4u);
  EXPECT_EQ(order[0], 0u);
  EXPECT_EQ(order[1], 2u);
  EXPECT_EQ(data::airports::AIRPORTS[markers[order[2]].airport].size >=
                data::airports::AIRPORTS[markers[order[3]].airport].size,
            true);
  // With labels off only the selected, hovered and origin airports remain.
  m.show_labels = false;
  m.planner_origin = row("CPT");
  EXPECT_EQ(map::label_order(markers, m, f, row("DUR")), (std::vector<std::size_t>{1, 0, 3}));

  const tk::Rect area = tk::Rect::from_xyxy(0, 0, 500, 500);
  std::vector<tk::Rect> placed = {tk::Rect::from_xyxy(100, 100, 140, 112)};
  EXPECT_FALSE(map::label_fits(tk::Rect::from_xyxy(141, 100, 170, 112), area, placed));  // within 2 points
  EXPECT_TRUE(map::label_fits(tk::Rect::from_xyxy(142.5f, 100, 170, 112), area, placed));
  EXPECT_FALSE(map::label_fits(tk::Rect::from_xyxy(480, 100, 510, 112), area, placed));  // crosses the edge
  EXPECT_EQ(map::label_colour(Kind::Base, 1.0f), tk::Color32::from_rgb(255, 173, 98));
  EXPECT_EQ(map::label_colour(Kind::Locked, 0.2f), tk::scale(tk::Color32::from_rgb(86, 98, 118), 0.5f));
}

// The routes' screen paths and strokes are kept for one camera: each key
// they depend on (the camera, the route, its colour, its emphasis, the
// painter's opacity) makes them afresh, and what is kept is always what a
// fresh build gives.
TEST(MapScene, RouteCacheFollowsEveryKey) {
  MapUi ui;
  map::RouteScreenCache cache;
  const map::View a = world_view();
  map::View moved = a;
  moved.centre.x += 0.01;
  map::View zoomed = a;
  zoomed.scale *= 2.0;
  map::View resized = a;
  resized.rect.max.x -= 99.0f;
  const uint64_t jnb = row("JNB"), cpt = row("CPT"), lhr = row("LHR");
  auto fresh_paths = [&](uint64_t o, uint64_t d, const map::View& v) {
    return map::screen_paths(map::route_track(ui, o, d), v, 20.0f);
  };
  for (const map::View& v : {a, moved, zoomed, resized, a}) {
    EXPECT_EQ(map::route_screen_paths(cache, ui, jnb, cpt, v), fresh_paths(jnb, cpt, v));
    EXPECT_EQ(map::route_screen_paths(cache, ui, jnb, lhr, v), fresh_paths(jnb, lhr, v));
  }
  // The routes built through the cache are those built without it.
  GameState g = game_at("JNB");
  g.routes.clear();
  g.create_route(jnb, cpt, false);
  g.create_route(jnb, lhr, false);
  for (const map::View& v : {a, zoomed}) {
    const std::vector<map::RouteVis> with = map::build_routes(g, ui, v, &cache), without = map::build_routes(g, ui, v);
    ASSERT_EQ(with.size(), without.size());
    for (std::size_t i = 0; i < with.size(); ++i) EXPECT_EQ(with[i].paths, without[i].paths);
  }

  ImDrawListSharedData shared;
  shared.TexUvWhitePixel = ImVec2(0.5f, 0.5f);
  shared.ClipRectFullscreen = ImVec4(-8192, -8192, 8192, 8192);
  ImDrawList list(&shared);
  list._ResetForNewFrame();
  list.PushClipRectFullScreen();
  auto colours = [](const map::RouteStrokes& s) {
    std::vector<ImU32> out;
    for (const auto& path : s.paths)
      for (const tk::Tessellation& t : path)
        for (const ImDrawVert& v : t.vertices) out.push_back(v.col);
    return out;
  };
  auto positions = [](const map::RouteStrokes& s) {
    std::vector<ImVec2> out;
    for (const auto& path : s.paths)
      for (const tk::Tessellation& t : path)
        for (const ImDrawVert& v : t.vertices) out.push_back(v.pos);
    return out;
  };
  // What a fresh cache makes for the same inputs: the strokes made unshaded,
  // then shaded by the vignette of `shade` as anything painted is.
  auto expected = [&](const tk::Painter& p, const map::View& v, const map::RouteVis& r, float g,
                      const std::optional<tk::Rect>& shade) {
    map::RouteScreenCache other;
    map::RouteVis copy = r;
    copy.paths = map::route_screen_paths(other, ui, r.origin, r.dest, v);
    map::RouteStrokes out = map::route_strokes(p, other, v, 0, copy, g);
    if (shade)
      for (auto& path : out.paths)
        for (tk::Tessellation& t : path) map::render::shade_by_vignette(t.vertices, *shade);
    return out;
  };
  struct Step {
    const char* name;
    map::View view;
    tk::Color32 colour;
    float emphasis;
    float opacity;
    uint64_t dest;
    std::optional<tk::Rect> shade = std::nullopt;
  };
  // A map just round the route, so its ends lie in the vignette's shade.
  tk::Rect map_rect = tk::Rect::nothing();
  for (const auto& path : map::route_screen_paths(cache, ui, jnb, lhr, a))
    for (const ImVec2 q : path) map_rect = map_rect.union_with(tk::Rect::from_min_size(q, {0.0f, 0.0f}));
  map_rect = map_rect.expand(4.0f);
  const tk::Rect lower = map_rect.translate({0.0f, 40.0f});
  const std::vector<Step> steps = {
      {"first", a, map::route_colour(std::nullopt), 0.7f, 1.0f, cpt},
      {"same again", a, map::route_colour(std::nullopt), 0.7f, 1.0f, cpt},
      {"camera moved", moved, map::route_colour(std::nullopt), 0.7f, 1.0f, cpt},
      {"zoomed", zoomed, map::route_colour(std::nullopt), 0.7f, 1.0f, cpt},
      {"profit turned", zoomed, map::route_colour(int64_t{-5}), 0.7f, 1.0f, cpt},
      {"focused", zoomed, map::route_colour(int64_t{-5}), 1.0f, 1.0f, cpt},
      {"faded", zoomed, map::route_colour(int64_t{-5}), 1.0f, 0.5f, cpt},
      {"another route in its place", zoomed, map::route_colour(int64_t{-5}), 1.0f, 0.5f, lhr},
      {"window resized", resized, map::route_colour(int64_t{-5}), 1.0f, 0.5f, lhr},
      {"shaded by the map's vignette", a, map::route_colour(int64_t{-5}), 1.0f, 0.5f, lhr, map_rect},
      {"shaded same again", a, map::route_colour(int64_t{-5}), 1.0f, 0.5f, lhr, map_rect},
      {"shaded, camera moved", moved, map::route_colour(int64_t{-5}), 1.0f, 0.5f, lhr, map_rect},
      {"shaded, route focused", moved, map::route_colour(int64_t{-5}), 0.3f, 0.5f, lhr, map_rect},
      {"vignette moved with the map", moved, map::route_colour(int64_t{-5}), 0.3f, 0.5f, lhr, lower},
      {"vignette gone", moved, map::route_colour(int64_t{-5}), 0.3f, 0.5f, lhr},
  };
  const ImDrawVert* kept = nullptr;
  for (const Step& s : steps) {
    const tk::Painter p{nullptr, &list, tk::Rect::everything(), s.opacity};
    map::RouteVis r;
    r.id = uint32_t(s.dest);
    r.origin = jnb;
    r.dest = s.dest;
    r.colour = s.colour;
    r.paths = map::route_screen_paths(cache, ui, r.origin, r.dest, s.view);
    const map::RouteStrokes& got = map::route_strokes(p, cache, s.view, 0, r, s.emphasis, s.shade);
    const map::RouteStrokes want = expected(p, s.view, r, s.emphasis, s.shade);
    EXPECT_EQ(colours(got), colours(want)) << s.name;
    EXPECT_EQ(positions(got), positions(want)) << s.name;
    if (s.shade) {
      EXPECT_NE(colours(got), colours(expected(p, s.view, r, s.emphasis, std::nullopt))) << s.name << ": shaded";
    }
    ASSERT_FALSE(got.paths.empty()) << s.name;
    // Kept, not made again, while nothing it depends on changed.
    const ImDrawVert* at = got.paths[0][0].vertices.data();
    if (std::string_view(s.name) == "same again" || std::string_view(s.name) == "shaded same again") {
      EXPECT_EQ(at, kept) << s.name;
    }
    kept = at;
  }
}

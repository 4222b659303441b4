// The start screen's painted scene: the same area and time give the same
// draw data, time moves only the timed terms, the generator's draws follow
// their order, and the glow mesh, edge polylines and arcs have their shapes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <variant>

#include "../driver.hpp"
#include "ui/screens/setup.hpp"
#include "ui/screens/setup_hero.hpp"
#include "ui/shell/ui_state.hpp"
#include "ui/tk/shape.hpp"

namespace {

namespace su = ui::setup;
using ui::tk::Color32;
using ui::tk::Rect;

const Rect FULL = Rect::from_xyxy(0, 0, 1600, 960);
constexpr std::array<uint8_t, 3> ORANGE = {255, 122, 42};

// A hash of every number of the draw data: positions, colours, widths, indices.
struct Hasher {
  uint64_t h = 1469598103934665603ULL;
  void bytes(const void* p, std::size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (std::size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ULL;
  }
  void f(float v) { bytes(&v, sizeof v); }
  void c(Color32 v) { bytes(&v, sizeof v); }
  void pt(ImVec2 p) { f(p.x); f(p.y); }
  void shape(const ui::tk::Shape& s) {
    const std::size_t kind = s.index();
    bytes(&kind, sizeof kind);
    if (const auto* p = std::get_if<ui::tk::PathShape>(&s)) {
      for (ImVec2 q : p->points) pt(q);
      c(p->fill); f(p->stroke.width); c(p->stroke.color);
    } else if (const auto* ci = std::get_if<ui::tk::CircleShape>(&s)) {
      pt(ci->center); f(ci->radius); c(ci->fill);
    } else if (const auto* m = std::get_if<ui::tk::MeshShape>(&s)) {
      for (const auto& v : m->vertices) { pt(v.pos); c(v.color); }
      bytes(m->indices.data(), m->indices.size() * sizeof(uint32_t));
    }
  }
};

uint64_t hash_of(const su::HeroFrame& f) {
  Hasher h;
  for (const auto& s : f.shapes) h.shape(s);
  h.pt(f.aircraft.min);
  h.pt(f.aircraft.max);
  return h.h;
}

TEST(HeroScene, TheSameAreaAndTimeGiveTheSameDrawData) {
  const su::HeroFrame a = su::hero_frame(FULL, 12.5, ORANGE, 1000.0f);
  const su::HeroFrame b = su::hero_frame(FULL, 12.5, ORANGE, 1000.0f);
  EXPECT_EQ(hash_of(a), hash_of(b));
  EXPECT_EQ(a.draws, b.draws);
  EXPECT_NE(hash_of(a), hash_of(su::hero_frame(FULL, 12.5, {40, 140, 255}, 1000.0f))) << "the livery colours the glow";
}

// Where the window keeps the still picture in a texture, the stars are
// painted over the finished picture rather than straight after the sky. That
// gives the same pixels only if, past the opaque sky, each still shape adds
// light or lies clear of every star; a shape that covered a star would hide
// it in one order and not the other.
bool added_light(const ui::tk::Shape& s) {
  if (const auto* p = std::get_if<ui::tk::PathShape>(&s)) return p->fill.a == 0 && p->stroke.color.a == 0;
  if (const auto* c = std::get_if<ui::tk::CircleShape>(&s)) return c->fill.a == 0 && c->stroke.color.a == 0;
  if (const auto* m = std::get_if<ui::tk::MeshShape>(&s))
    return std::all_of(m->vertices.begin(), m->vertices.end(), [](const auto& v) { return v.color.a == 0; });
  return false;
}

TEST(HeroScene, StarsPaintedOverTheStillPictureGiveTheSamePicture) {
  for (const Rect area : {FULL, Rect::from_xyxy(0, 0, 1099, 900), Rect::from_xyxy(0, 0, 300, 200),
                          Rect::from_xyxy(40, 30, 1640, 990)}) {
    const std::vector<ui::tk::Shape> still = su::hero_still(area);
    ASSERT_GT(still.size(), 2u);
    // The sky first, opaque over the whole area: nothing below it shows.
    const auto& sky = std::get<ui::tk::MeshShape>(still[0]);
    for (const auto& v : sky.vertices) EXPECT_EQ(v.color.a, 255);
    EXPECT_EQ(ui::tk::visual_bounds(still[0]), area);
    su::HeroDraws d = su::HeroDraws::start();
    std::vector<ui::tk::Shape> stars;
    su::stars(stars, d, area, 2.5);
    ASSERT_FALSE(stars.empty());
    for (const auto& star : stars) ASSERT_TRUE(added_light(star));
    std::size_t covering = 0;
    for (std::size_t i = 1; i < still.size(); ++i) {
      if (added_light(still[i])) continue;
      ++covering;
      const Rect under = ui::tk::visual_bounds(still[i]);
      for (const auto& star : stars)
        EXPECT_FALSE(ui::tk::visual_bounds(star).intersects(under)) << "shape " << i << " covers a star";
    }
    EXPECT_EQ(covering, 1u) << "the planet's body";
  }
}

// The arcs' strokes are painted once with the still picture and their dots
// every frame: the dots must travel on the strokes, at any time and size.
TEST(HeroScene, TheStillPictureHoldsTheStrokesTheArcDotsTravelOn) {
  for (const Rect area : {FULL, Rect::from_xyxy(0, 0, 1099, 900), Rect::from_xyxy(40, 30, 1640, 990)}) {
    const std::vector<ui::tk::Shape> still = su::hero_still(area);
    std::vector<std::vector<ImVec2>> strokes;
    for (const auto& s : still)
      if (const auto* p = std::get_if<ui::tk::PathShape>(&s); p && p->points.size() == 49) strokes.push_back(p->points);
    for (const double t : {0.0, 3.7, 41.0}) {
      const su::HeroFrame f = su::hero_frame(area, t, ORANGE, area.min.x + 0.6f * area.width());
      ASSERT_FALSE(f.arcs.empty());
      ASSERT_EQ(strokes.size(), 3 * f.arcs.size()) << "three strokes an arc";
      for (std::size_t i = 0; i < f.arcs.size(); ++i)
        for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(strokes[3 * i + k], f.arcs[i].points) << "arc " << i;
      for (const auto& s : f.shapes)
        EXPECT_FALSE(std::holds_alternative<ui::tk::PathShape>(s)) << "no stroke is painted again each frame";
    }
  }
}

TEST(HeroScene, ALaterTimeMovesOnlyTheTimedTerms) {
  const su::HeroFrame a = su::hero_frame(FULL, 1.0, ORANGE, 1000.0f);
  const su::HeroFrame b = su::hero_frame(FULL, 7.0, ORANGE, 1000.0f);
  ASSERT_EQ(a.shapes.size(), b.shapes.size()) << "the same shapes, only their light and places move";
  EXPECT_EQ(a.draws, b.draws);
  EXPECT_EQ(a.lights.cluster_x, b.lights.cluster_x);
  ASSERT_EQ(a.arcs.size(), b.arcs.size());
  for (std::size_t i = 0; i < a.arcs.size(); ++i) EXPECT_EQ(a.arcs[i].points[0].x, b.arcs[i].points[0].x);
  // The arcs stand still; stars and lights twinkle.
  std::size_t moved_circles = 0;
  for (std::size_t i = 0; i < a.shapes.size(); ++i) {
    Hasher ha, hb;
    ha.shape(a.shapes[i]);
    hb.shape(b.shapes[i]);
    const bool same = ha.h == hb.h;
    if (std::holds_alternative<ui::tk::PathShape>(a.shapes[i])) {
      EXPECT_TRUE(same) << "polylines stand still: " << i;
    }
    if (std::holds_alternative<ui::tk::CircleShape>(a.shapes[i]) && !same) ++moved_circles;
  }
  EXPECT_GT(moved_circles, 0u) << "stars and lights flicker";
  // The stars and city lights lead and keep their places and sizes (they are
  // shown as stamps of a texture painted once).
  ASSERT_EQ(a.fixed_dots, b.fixed_dots);
  EXPECT_GE(a.fixed_dots, 170u + a.lights.kept);
  for (std::size_t i = 0; i < a.fixed_dots; ++i) {
    const auto* ca = std::get_if<ui::tk::CircleShape>(&a.shapes[i]);
    const auto* cb = std::get_if<ui::tk::CircleShape>(&b.shapes[i]);
    ASSERT_TRUE(ca != nullptr && cb != nullptr) << i;
    EXPECT_TRUE(ca->center.x == cb->center.x && ca->center.y == cb->center.y && ca->radius == cb->radius) << i;
  }
  EXPECT_NE(a.aircraft.center().y, b.aircraft.center().y) << "the aircraft bobs";
  EXPECT_EQ(a.aircraft.center().x, b.aircraft.center().x);
}

TEST(HeroScene, TheSkyIsOneMeshOfEightVertices) {
  std::vector<ui::tk::Shape> out;
  su::sky(out, FULL);
  ASSERT_EQ(out.size(), 1u);
  const auto& m = std::get<ui::tk::MeshShape>(out[0]);
  EXPECT_EQ(m.vertices.size(), 8u);
  EXPECT_EQ(m.indices, (std::vector<uint32_t>{0, 1, 2, 1, 3, 2, 2, 3, 4, 3, 5, 4, 4, 5, 6, 5, 7, 6}));
  for (const auto& v : m.vertices) EXPECT_EQ(v.color.a, 255);
  EXPECT_EQ(m.vertices[7].pos.y, 960.0f);
  EXPECT_EQ(m.vertices[2].pos.y, 384.0f);
}

TEST(HeroScene, StarsTakeSixDrawsEach) {
  su::HeroDraws d = su::HeroDraws::start();
  std::vector<ui::tk::Shape> out;
  su::stars(out, d, FULL, 3.0);
  EXPECT_EQ(out.size(), 170u);
  EXPECT_EQ(d.count, 170u * 6u);
  for (const auto& s : out) {
    const auto& c = std::get<ui::tk::CircleShape>(s);
    EXPECT_EQ(c.fill.a, 0) << "added light";
    EXPECT_LT(c.center.y, 0.62f * 960.0f);
  }
}

TEST(HeroScene, ASkippedLightTakesOnlyItsSixPositionDraws) {
  // Below 250 high the clusters sit 14 to 40 under the rim: some lights fall above it.
  const su::HeroGeometry g = su::hero_geometry(Rect::from_xyxy(0, 0, 1600, 200));
  su::HeroDraws d = su::HeroDraws::start();
  std::vector<ui::tk::Shape> out;
  const su::CityLights lights = su::city_lights(out, d, g, 2.0);
  ASSERT_GT(lights.skipped, 0u) << "some lights fall above the rim";
  ASSERT_GT(lights.kept, 0u);
  // Per cluster 4 draws, per light 6, and 3 more (size, colour, strength) per light kept.
  EXPECT_EQ(d.count, 16u * 4u + 6u * (lights.kept + lights.skipped) + 3u * lights.kept);
  for (const auto& s : out) EXPECT_EQ(std::get<ui::tk::CircleShape>(s).fill.a, 0);
}

TEST(HeroScene, RadialGlowIsACentreAndRingsOf72) {
  const std::vector<su::GlowStop> stops = {{0.0f, 1.2f}, {0.5f, 0.5f}, {1.0f, 0.0f}};
  const auto m = su::radial_glow_mesh(100, 50, 40, 20, Color32::from_rgb(200, 100, 50), stops);
  ASSERT_EQ(m.vertices.size(), 1u + 2u * 72u);
  EXPECT_EQ(m.indices.size(), 3u * (72u + 2u * 72u));
  EXPECT_EQ(m.vertices[0].pos.x, 100.0f);
  EXPECT_EQ(m.vertices[0].color, Color32::from_rgba_premultiplied(200, 100, 50, 0)) << "strength held to 1";
  EXPECT_EQ(m.vertices[1].color, Color32::from_rgba_premultiplied(100, 50, 25, 0));
  EXPECT_NEAR(m.vertices[1].pos.x, 120.0f, 1e-3f) << "the first ring at 0.5 of the radius, angle 0";
  EXPECT_NEAR(m.vertices[73].pos.x, 140.0f, 1e-3f);
  EXPECT_NEAR(m.vertices[73 + 18].pos.y, 70.0f, 1e-3f) << "a quarter turn down";
  // The fan closes on the ring's first vertex.
  EXPECT_EQ((std::vector<uint32_t>(m.indices.begin() + 3 * 71, m.indices.begin() + 3 * 72)),
            (std::vector<uint32_t>{0, 72, 1}));
  for (uint32_t i : m.indices) EXPECT_LT(i, m.vertices.size());
  EXPECT_TRUE(su::radial_glow_mesh(0, 0, 1, 1, Color32::from_rgb(1, 1, 1), std::vector<su::GlowStop>{{0, 1}}).is_empty());
}

TEST(HeroScene, TheEdgePolylineSpansTheAreaInStepsOfSix) {
  const su::HeroGeometry g = su::hero_geometry(FULL);
  const auto pts = su::edge_polyline(g, g.radius);
  ASSERT_FALSE(pts.empty());
  EXPECT_EQ(pts.front().x, -30.0f);
  EXPECT_LE(pts.back().x, 1630.0f);
  EXPECT_GT(pts.back().x, 1630.0f - 6.0f);
  EXPECT_EQ(pts.size(), std::size_t((1600 + 60) / 6) + 1);
  for (std::size_t i = 1; i < pts.size(); ++i) EXPECT_FLOAT_EQ(pts[i].x - pts[i - 1].x, 6.0f);
  EXPECT_NEAR(g.rim_y(g.centre.x), g.horizon, 1e-3f) << "the planet touches the horizon";
  // A radius that reaches only part of the area gives only points inside the circle.
  const auto small = su::edge_polyline(g, 300.0f);
  for (ImVec2 p : small) EXPECT_LT(std::abs(p.x - g.centre.x), 300.0f);
  EXPECT_TRUE(su::edge_polyline(g, 0.0f).empty());
}

TEST(HeroScene, ArcsJoinClustersOfTheRightDistanceAndResumeTheSearch) {
  const su::HeroGeometry g = su::hero_geometry(FULL);
  std::array<float, 16> x{};
  for (std::size_t i = 0; i < 16; ++i) x[i] = 100.0f + 90.0f * float(i);
  const auto arcs = su::flight_arcs(g, x, 0.0);
  ASSERT_LE(arcs.size(), 4u);
  std::size_t last = 0;
  for (std::size_t m = 0; m < arcs.size(); ++m) {
    const auto& a = arcs[m];
    EXPECT_EQ(a.to, (5 * a.from + 3) % 16);
    const float d = std::abs(x[a.to] - x[a.from]);
    EXPECT_GE(d, 160.0f);
    EXPECT_LT(d, 560.0f);
    if (m > 0) {
      EXPECT_GT(a.from, last);
    }
    last = a.from;
    EXPECT_EQ(a.points.size(), 49u);
    EXPECT_EQ(a.points.front().x, x[a.from]);
    EXPECT_EQ(a.points.back().x, x[a.to]);
    // The dot at floor(frac(0.27 m + 0.07 T) x 48) at T = 0.
    EXPECT_EQ(a.dot, std::size_t(std::floor(std::fmod(0.27 * double(m), 1.0) * 48.0)));
  }
  // No pair in the window: no arcs.
  std::array<float, 16> close{};
  close.fill(500.0f);
  EXPECT_TRUE(su::flight_arcs(g, close, 0.0).empty());
}

TEST(HeroScene, ANarrowAreaDrawsNoArcsAndTheRestUnchanged) {
  const Rect narrow = Rect::from_xyxy(0, 0, 150, 600);
  const su::HeroFrame f = su::hero_frame(narrow, 4.0, ORANGE, 100.0f);
  EXPECT_TRUE(f.arcs.empty());
  EXPECT_GT(f.lights.kept + f.lights.skipped, 0u);
}

TEST(HeroScene, TheAircraftBobsAndTakesItsSizeFromTheArtColumn) {
  const Rect a0 = su::hero_aircraft_rect(FULL, 0.0, 1000.0f);
  EXPECT_NEAR(a0.width(), 840.0f, 1e-3f);
  EXPECT_NEAR(a0.height(), 840.0f / 2.6f, 1e-3f);
  EXPECT_NEAR(a0.center().y, 0.46f * 960.0f, 1e-3f);
  EXPECT_NEAR(su::hero_aircraft_rect(Rect::from_xyxy(0, 0, 3000, 960), 0.0, 2500.0f).width(), 940.0f, 1e-3f);
  const double quarter = (std::numbers::pi / 2.0) / 0.7;
  EXPECT_NEAR(su::hero_aircraft_rect(FULL, quarter, 1000.0f).center().y, 0.46f * 960.0f + 5.0f, 1e-3f);
  EXPECT_EQ(su::hero_type().code, "A359");
}

}  // namespace

namespace {

TEST(HeroScene, APickedSwatchColoursTheAircraftAndItsGlowTheNextFrame) {
  ui::test::Driver d = ui::test::Driver::start_screen();
  d.settle();
  d.png("hero_orange");
  d.click("#2D6CDF");
  ASSERT_EQ(d.ui().setup.brand().colour, (std::array<uint8_t, 3>{45, 108, 223}));
  d.frame();
  d.png("hero_blue");
  EXPECT_TRUE(d.sees_text("Build an airline. Own the skies."));
  // The glow the scene paints is the livery's.
  const auto f = su::hero_frame(ui::tk::Rect::from_xyxy(0, 0, 1600, 960), 0.0, d.ui().setup.brand().colour, 1000.0f);
  bool blue_glow = false;
  for (const auto& s : f.shapes)
    if (const auto* m = std::get_if<ui::tk::MeshShape>(&s); m && m->vertices.size() == 1 + 3 * 72)
      blue_glow = m->vertices[0].color == Color32::from_rgba_premultiplied(9, 22, 45, 0);
  EXPECT_TRUE(blue_glow);
}

}  // namespace

// The start screen's painted scene (setup_hero.cpp): sky, stars, the
// horizon's glow, the planet's rim with city lights and flight arcs, the
// aircraft's glow and contrails. Each layer is built as shapes by a pure
// function; `paint_hero` (setup.hpp) paints the still picture (kept in a
// texture where the window can), the moving shapes over it, then the
// aircraft's picture, the logo and the title.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "data/aircraft.hpp"
#include "engine/rng.hpp"
#include "ui/tk/color.hpp"
#include "ui/tk/geom.hpp"
#include "ui/tk/painter.hpp"
#include "ui/tk/shape.hpp"

namespace ui::setup {

// A ring strength of a radial glow: p a fraction of the radii, s the strength.
struct GlowStop {
  float pos = 0.0f;
  float strength = 0.0f;
};
// Vertices on each ring of a radial glow after its centre.
inline constexpr uint32_t GLOW_RING_VERTICES = 72;
// The glow as one mesh of added light: the centre in colour x the first
// strength, then a ring per further stop, a fan to the first ring and two
// triangles per neighbouring pair between rings. The colour's alpha is not used.
tk::MeshShape radial_glow_mesh(float cx, float cy, float rx, float ry, tk::Color32 colour,
                               std::span<const GlowStop> stops);
void radial_glow(const tk::Painter& painter, float cx, float cy, float rx, float ry, tk::Color32 colour,
                 std::span<const GlowStop> stops);

// The planet under the scene: the horizon line, its radius and centre.
struct HeroGeometry {
  tk::Rect area;
  float horizon = 0.0f;
  float radius = 0.0f;
  ImVec2 centre{0, 0};
  // The rim's height at x (the centre's height where the circle does not reach).
  float rim_y(float x) const;
};
HeroGeometry hero_geometry(const tk::Rect& area);
// The points of the circle of radius rho about the centre, x stepped by 6
// from 30 left of the area to 30 right of it, where the circle reaches.
std::vector<ImVec2> edge_polyline(const HeroGeometry& g, float rho);

// The scene's generator, counting its draws.
struct HeroDraws {
  engine::rng::Rng rng;
  uint64_t count = 0;
  static HeroDraws start();  // seeded with the scene's fixed seed
  double u(double lo, double hi);
  uint64_t whole(uint64_t lo, uint64_t hi);
};

struct CityLights {
  std::array<float, 16> cluster_x{};
  uint64_t kept = 0;
  uint64_t skipped = 0;
};
struct HeroArc {
  std::size_t from = 0, to = 0;  // cluster indices
  std::vector<ImVec2> points;    // the 49 points of the curve
  std::size_t dot = 0;           // the travelling dot's point
  tk::Color32 colour;
};
// The scene's moving part, in painting order: what changes with time or
// the livery.
struct HeroFrame {
  std::vector<tk::Shape> shapes;
  // The first shapes, the stars and city lights: circles whose places and
  // sizes never change, only their light.
  std::size_t fixed_dots = 0;
  CityLights lights;
  std::vector<HeroArc> arcs;
  tk::Rect aircraft;             // where the picture goes
  uint64_t draws = 0;
};

// The layers, appended to `out` in painting order.
void sky(std::vector<tk::Shape>& out, const tk::Rect& area);
void stars(std::vector<tk::Shape>& out, HeroDraws& draws, const tk::Rect& area, double time);
void horizon_glow(std::vector<tk::Shape>& out, const HeroGeometry& g);
void planet(std::vector<tk::Shape>& out, const HeroGeometry& g);
CityLights city_lights(std::vector<tk::Shape>& out, HeroDraws& draws, const HeroGeometry& g, double time);
// Up to four arcs between clusters 160 to 560 apart, each search resuming
// after the cluster last taken.
std::vector<HeroArc> flight_arcs(const HeroGeometry& g, const std::array<float, 16>& cluster_x, double time);
// The arcs' three strokes of added light, which stand still, and their
// travelling dots.
void arc_lines(std::vector<tk::Shape>& out, const std::vector<HeroArc>& arcs);
void arc_dots(std::vector<tk::Shape>& out, const std::vector<HeroArc>& arcs);
// The arcs of an area, their dots where they stand at time 0.
std::vector<HeroArc> still_arcs(const HeroGeometry& g);
// The aircraft's rectangle: sized by the art column, bobbing with time.
tk::Rect hero_aircraft_rect(const tk::Rect& area, double time, float art_right);
void aircraft_light(std::vector<tk::Shape>& out, const tk::Rect& area, const tk::Rect& plane,
                    std::array<uint8_t, 3> livery);

// The still picture under everything that moves: the sky, the horizon's
// glow, the planet and the arcs' strokes, which depend on the area alone.
// The sky is opaque and covers the area; every other shape is added light or
// lies where no moving shape reaches (the planet's body is below the stars'
// band), so painting the moving shapes over the finished picture gives what
// painting the stars straight after the sky gives. Added light sums the same
// in any order, so the arcs' strokes may lie under the lights they used to
// cross.
std::vector<tk::Shape> hero_still(const tk::Rect& area);
// The moving shapes over it: stars, city lights, the arcs' dots and the
// aircraft's glow and contrails.
HeroFrame hero_frame(const tk::Rect& area, double time, std::array<uint8_t, 3> livery, float art_right);
// The aircraft the scene shows ("A359", the catalogue's fallback row if missing).
const data::aircraft::AircraftType& hero_type();

}  // namespace ui::setup

// The turning globe of the wide headquarters band: an orthographic Earth
// with its home longitude facing the viewer, swinging slowly east and west,
// with glowing coasts, the routes as lifted arcs with running lights, the
// network's airports and every flight in the air.
//
// Everything but the coast set is worked out from the game and the input
// time every frame; the coast set is converted to unit vectors once per
// process, at half the world's resolution.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "data/world.hpp"
#include "engine/state.hpp"
#include "ui/air3d/v3.hpp"
#include "ui/tk/color.hpp"
#include "ui/tk/geom.hpp"
#include "ui/tk/painter.hpp"

namespace ui::hq_globe {

// A point on (or, lifted, above) the unit sphere: x right, y up, z toward
// the viewer before rotation.
using Vec3 = air3d::V3;
using Ring = std::vector<Vec3>;

// The projection of one frame.
struct GlobeView {
  float cx = 0.0f;     // centre, points
  float cy = 0.0f;
  float yaw = 0.0f;    // radians
  float pitch = 0.0f;  // radians
  float radius = 0.0f;
};

struct Projected {
  ImVec2 pos{0, 0};
  float depth = 0.0f;  // toward the viewer; visible above VISIBLE_DEPTH
};

inline constexpr float VISIBLE_DEPTH = 0.02f;
inline constexpr float PITCH = 0.42f;

// The unit vector of a latitude and longitude in radians.
Vec3 unit_vector(double lat, double lon);
// The view of the band at input time t (seconds) for the home longitude (degrees).
GlobeView view(const tk::Rect& band, double home_lon_deg, double t);
// Rotates and projects a point (single precision).
Projected project(const GlobeView& v, Vec3 p);
inline bool visible(const Projected& p) { return p.depth > VISIBLE_DEPTH; }

// The point at fraction s of the great circle from (lat_a, lon_a) to
// (lat_b, lon_b) (radians), lifted by 1 + 0.16 sin(pi s); a zero-length arc
// gives the first point.
Vec3 arc_vector(double lat_a, double lon_a, double lat_b, double lon_b, double s);
// The same for two airport rows, projected.
Projected arc_point(const GlobeView& v, uint64_t airport_a, uint64_t airport_b, double s);

// The runs of visible points of a sequence, each as the screen points of an
// open polyline; runs of a single point are dropped.
void visible_runs(const GlobeView& v, std::span<const Vec3> points, std::vector<std::vector<ImVec2>>& out);
std::vector<std::vector<ImVec2>> visible_runs(const GlobeView& v, std::span<const Vec3> points);

// One world coast ring (Web-Mercator unit points) as a globe ring: every
// second point, closed again; empty for a ring of 6 points or fewer.
Ring coast_ring(std::span<const data::world::PointF> ring);
// The globe's coast set, built once on first use (safe from any thread).
const std::vector<Ring>& coasts();

// Both ends of every route in route order, duplicates kept.
std::vector<uint64_t> route_airports(const engine::state::GameState& game);
// The airports that get a marker: the route ends and the home airport,
// ascending, each once.
std::vector<uint64_t> marker_airports(const engine::state::GameState& game);

// Paints the visible runs of the sequence as open polylines.
void draw_run(const tk::Painter& painter, const GlobeView& v, std::span<const Vec3> points, float width,
              tk::Color32 colour);
// Paints the whole globe into the band (the painter clipped to it) and asks
// for the next frame 33 ms later.
void paint(const tk::Painter& painter, const tk::Rect& band, const engine::state::GameState& game, double t);

}  // namespace ui::hq_globe

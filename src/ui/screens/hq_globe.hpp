// The turning globe of the wide headquarters band: an orthographic Earth
// with its home longitude facing the viewer, swinging slowly east and west,
// with glowing coasts, the routes as lifted arcs with running lights, the
// network's airports and every flight in the air.
//
// Everything but the coast set is worked out from the game and the input
// time every frame; the coast set is converted to unit vectors once per
// process, at half the world's resolution, and thinned once per scale to what
// a globe of that size can show.
#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "data/world.hpp"
#include "engine/state.hpp"
#include "ui/air3d/v3.hpp"
#include "ui/tk/color.hpp"
#include "ui/tk/geom.hpp"
#include "ui/tk/painter.hpp"
#include "ui/tk/shape.hpp"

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
// The home's pulse ring: its first radius, how much it widens and its
// width; at its widest it reaches HOME_REACH from the home (points).
inline constexpr float HOME_RING_FIRST = 3.0f;
inline constexpr float HOME_RING_GROWTH = 22.0f;
inline constexpr float HOME_RING_WIDTH = 1.5f;
inline constexpr float HOME_REACH = HOME_RING_FIRST + HOME_RING_GROWTH + 0.5f * HOME_RING_WIDTH;

// The globe's tilt (radians) for a home at this latitude (degrees): PITCH,
// the north toward the viewer, when the home and its widest pulse ring stay
// inside the band wherever the swing takes them; otherwise the nearest tilt
// that keeps them there (a southern home turns the south toward the viewer).
float home_pitch(const tk::Rect& band, double home_lat_deg);
// The view of the band at input time t (seconds) for the home at this
// latitude and longitude (degrees).
GlobeView view(const tk::Rect& band, double home_lat_deg, double home_lon_deg, double t);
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

// A closed ring keeping only the points needed for every point left out to
// lie within `tolerance` (on the unit sphere) of the line between the kept
// points around it; the first point stays, so the ring stays closed. Empty
// when the whole ring fits in a box whose diagonal is below `min_size`.
Ring simplify_ring(std::span<const Vec3> ring, float tolerance, float min_size);

// How finely the globe draws its coasts, in points on screen: a coast may
// move by at most COAST_TOLERANCE, and rings smaller than COAST_MIN_SIZE are
// left out.
inline constexpr float COAST_TOLERANCE = 0.35f;
inline constexpr float COAST_MIN_SIZE = 0.5f;
// The radii the thinned sets are built for: COAST_SCALE_FIRST, then each
// sqrt(2) larger.
inline constexpr float COAST_SCALE_FIRST = 64.0f;
inline constexpr int COAST_SCALES = 11;
// The radius of the thinned set a globe of this radius draws: the smallest
// scale at least as large; 0 past the largest (the full set).
float coast_scale(float radius);
// The coast set thinned for a globe of this radius (points), built once per
// scale on first use (safe from any thread); the full set past the largest.
const std::vector<Ring>& coasts_for_radius(float radius);

// Both ends of every route in route order, duplicates kept.
std::vector<uint64_t> route_airports(const engine::state::GameState& game);
// The airports that get a marker: the route ends and the home airport,
// ascending, each once.
std::vector<uint64_t> marker_airports(const engine::state::GameState& game);

// What a frame's globe is painted from: the band, the input time, and the
// network as the game holds it then.
struct GlobeFlight {
  uint64_t origin = 0;
  uint64_t dest = 0;
  double progress = 0.0;  // of its great circle, 0 to 1
  bool operator==(const GlobeFlight&) const = default;
};
struct GlobeInputs {
  tk::Rect band;
  double t = 0.0;
  uint64_t home = 0;
  std::vector<std::pair<uint64_t, uint64_t>> routes;  // origin and destination, in route order
  std::vector<GlobeFlight> flights;                   // in the air, in the game's order
  // The still pieces (the halo, the disc and its sheens under the turning
  // ones, the limb and rim over them) are painted apart, in cached layers,
  // and left out of the shapes and parts.
  bool still_apart = false;
  bool operator==(const GlobeInputs&) const = default;
};
GlobeInputs globe_inputs(const tk::Rect& band, const engine::state::GameState& game, double t);
// The whole globe for the band, in painting order: a halo, the disc with
// its sheens, the grid, the coasts, the routes, the markers, the flights, the
// limb and rim, and the fade under the texts (with `still_apart`, from the
// grid to the flights).
std::vector<tk::Shape> globe_shapes(const GlobeInputs& in);
// The still pieces, which follow the band alone: under the turning ones the
// halo, the disc and its sheens; over them the limb and the rim.
std::vector<tk::Shape> globe_under(const tk::Rect& band);
std::vector<tk::Shape> globe_over(const tk::Rect& band);
// The same in parts of about equal work, made on threads of their own and
// painted one after the other: the halo, disc and grid before the first
// part's coasts, the routes, markers, flights, limb, rim and fade after the
// last's, and the coasts shared among them by their points in view.
inline constexpr int GLOBE_PARTS = 2;
std::vector<tk::Shape> globe_part(const GlobeInputs& in, int part);

// Early in a frame, before anything is laid out: when the last frame
// painted a globe, starts making this frame's on other threads, for the
// same band and fade, from the game as it stands now. paint() takes it where
// it asks for the same, and paints its own otherwise; what is drawn is the
// same either way (tk::add_made_shapes).
void prepare(tk::Context& ctx, const engine::state::GameState& game);
// Whether this context's frames make their globe ahead (on unless switched
// off); off, every globe is painted in place.
void set_made_ahead(tk::Context& ctx, bool on);
// This context's globes drawn from shapes and triangles made ahead, all told.
uint64_t globes_made_ahead(tk::Context& ctx);
// Paints the whole globe into the band (the painter clipped to it) and asks
// for the next frame 33 ms later. Where the context has offscreen layers,
// the still pieces are painted once into layers of their own and shown as
// textured quads: a few thousand triangles fewer every frame for a software
// driver, the same picture but for a level of rounding.
void paint(const tk::Painter& painter, const tk::Rect& band, const engine::state::GameState& game, double t);

}  // namespace ui::hq_globe

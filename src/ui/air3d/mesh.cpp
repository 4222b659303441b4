// Mesh container, shared primitives and the airframe (fuselage, belly gear
// fairings and the order in which every piece is emitted).
#include "ui/air3d/mesh.hpp"

#include <algorithm>
#include <cmath>

#include "engine/num.hpp"

namespace ui::air3d::mesh {

using spec::mono;

namespace {

constexpr float PI = 3.1415927f;
constexpr V3 UP{0.0f, 0.0f, 1.0f};

// Shared by the closed grid and the open strip. Normals come from the
// grid's own neighbours only; seams between pieces are not smoothed.
template <typename BandPart>
void add_grid(Mesh& m, std::span<const V3> p, std::size_t rows, std::size_t cols, bool closed,
              BandPart band_part) {
  // A zero size or too few points adds nothing at all. The early return also protects the unsigned
  // `rows - 1` and `cols - 1` below, which would wrap round at zero.
  if (rows == 0 || cols == 0 || p.size() < rows * cols) return;
  // Taken before anything is pushed, so this piece's indices start after the vertices of the
  // pieces already in the mesh.
  const std::size_t base = m.positions.size();
  const auto at = [&](std::size_t i, std::size_t j) { return p[i * cols + j]; };
  for (std::size_t i = 0; i < rows; ++i) {
    // Rows clamp at both ends, so the first and last rings take their slope from one side only.
    const std::size_t ip = std::min(i + 1, rows - 1);
    const std::size_t im = i == 0 ? 0 : i - 1;
    for (std::size_t j = 0; j < cols; ++j) {
      // A closed ring wraps: with 48 columns, column 47 has 0 as its next neighbour and column 0
      // has 47 as its previous one. An open strip clamps instead.
      const std::size_t jp = closed ? (j + 1) % cols : std::min(j + 1, cols - 1);
      const std::size_t jm = closed ? (j + cols - 1) % cols : (j == 0 ? 0 : j - 1);
      V3 n = cross(at(ip, j) - at(im, j), at(i, jp) - at(i, jm));
      if (length(n) < 1e-9f) {
        // A collapsed ring (or repeated points): borrow the face just beyond.
        const std::size_t i1 = std::min(i + 1, rows - 1);
        const std::size_t i2 = std::min(i + 2, rows - 1);
        const std::size_t jn = (j + 1) % cols;
        n = cross(at(i1, jn) - at(i1, j), at(i2, j) - at(i1, j));
      }
      m.positions.push_back(at(i, j));
      m.normals.push_back(normalize_or(n, UP));
    }
  }
  const std::size_t quads = closed ? cols : cols - 1;
  // The remainder joins the closing quad of a ring to its start: with 48 columns, j = 47 asks for
  // column 48 and gets 0. In an open strip j + 1 stays below cols, so it changes nothing.
  const auto k = [&](std::size_t i, std::size_t j) { return static_cast<uint32_t>(base + i * cols + j % cols); };
  for (std::size_t i = 0; i + 1 < rows; ++i) {
    const Part part = band_part(i);
    for (std::size_t j = 0; j < quads; ++j) {
      // Both triangles of a quad wind in the same sense as the row-by-column cross product used
      // for the normals. Changing the corner order would set the two against each other.
      m.triangles.push_back({k(i, j), k(i + 1, j), k(i + 1, j + 1)});
      m.triangles.push_back({k(i, j), k(i + 1, j + 1), k(i, j + 1)});
      // One tag per triangle, so `parts` stays index for index with `triangles`.
      m.parts.push_back(part);
      m.parts.push_back(part);
    }
  }
}

}  // namespace

// ---- primitives --------------------------------------------------------------------

void Mesh::grid(std::span<const V3> points, std::size_t rows, std::size_t cols, std::span<const Part> bands) {
  // A band lies between two rings. When the list is too short its last part repeats: three bands
  // for six rings give 0, 1, 2, 2, 2.
  add_grid(*this, points, rows, cols, true,
           [&](std::size_t i) { return i < bands.size() ? bands[i] : (bands.empty() ? Part::Fuselage : bands.back()); });
}

void Mesh::grid(std::span<const V3> points, std::size_t rows, std::size_t cols, Part part) {
  add_grid(*this, points, rows, cols, true, [&](std::size_t) { return part; });
}

void Mesh::open_grid(std::span<const V3> points, std::size_t rows, std::size_t cols, Part part) {
  add_grid(*this, points, rows, cols, false, [&](std::size_t) { return part; });
}

// Sweeps a profile of rings round the axis from a to b. A ring's t is a fraction of the axis
// length and its r a radius, which the optional shaping scales point by point.
void Mesh::lathe(V3 a, V3 b, std::span<const LatheRing> rings, std::size_t segments, const Shaping& shaping) {
  if (rings.empty() || segments == 0) return;
  const V3 ab = b - a;
  const float len = length(ab);
  const V3 d = len > 1e-9f ? V3{ab.x / len, ab.y / len, ab.z / len} : UP;
  // The helper direction must not run nearly parallel to the axis, or the cross product below
  // would shrink towards zero; steep axes therefore switch to x.
  const V3 h = std::fabs(d.z) < 0.9f ? UP : V3{1.0f, 0.0f, 0.0f};
  const V3 u = normalize_or(cross(d, h), UP);
  // With v = u x d, d x v gives u back, so the grid's normals point away from the axis where the
  // rings advance from a to b.
  const V3 v = normalize_or(cross(u, d), UP);

  std::vector<V3> pts;
  pts.reserve(rings.size() * segments);
  for (std::size_t k = 0; k < rings.size(); ++k) {
    const LatheRing& ring = rings[k];
    for (std::size_t j = 0; j < segments; ++j) {
      const float angle = (static_cast<float>(j) / static_cast<float>(segments)) * TWO_PI;
      const float rho = shaping ? ring.r * shaping(k, j, angle) : ring.r;
      pts.push_back(a + d * (ring.t * len) + u * (rho * std::cos(angle)) + v * (rho * std::sin(angle)));
    }
  }
  // A ring's part colours the band that ends at it, so the first ring's part is never read.
  add_grid(*this, pts, rings.size(), segments, true, [&](std::size_t i) { return rings[i + 1].part; });
}

// Closes a ring with a fan round its centroid. The points are copied rather than shared with the
// neighbouring grid, which keeps the cap flat-shaded with a hard edge.
void Mesh::cap(std::span<const V3> points, Part part) {
  const std::size_t n = points.size();
  if (n == 0) return;
  V3 sum{};
  for (const V3& p : points) sum += p;
  const V3 c = sum * (1.0f / static_cast<float>(n));
  // Points 0 and n / 4 lie a quarter turn apart on an even ring, far enough for a stable normal.
  // The order of the points decides which way it faces.
  const V3 normal = normalize_or(cross(points[0] - c, points[n / 4] - c), UP);
  const auto base = static_cast<uint32_t>(positions.size());
  positions.push_back(c);
  normals.push_back(normal);
  for (const V3& p : points) {
    positions.push_back(p);
    normals.push_back(normal);
  }
  const auto count = static_cast<uint32_t>(n);
  for (uint32_t k = 0; k + 1 < count; ++k) {
    triangles.push_back({base, base + 1 + k, base + 2 + k});
    parts.push_back(part);
  }
  // The loop above stops one short; this triangle joins the last point to the first.
  triangles.push_back({base, base + count, base + 1});
  parts.push_back(part);
}

void Mesh::cylinder(V3 a, V3 b, float radius) {
  // The rings of radius 0 close both ends with disks. Each rim is one ring shared by disk and
  // side, so its normals blend the two directions.
  const LatheRing rings[] = {{0.0f, 0.0f, Part::GearStrut},
                             {0.0f, radius, Part::GearStrut},
                             {1.0f, radius, Part::GearStrut},
                             {1.0f, 0.0f, Part::GearStrut}};
  lathe(a, b, rings, 12);
}

// Runs from u = 1 towards 0 on the side marked 1, then from 0 back towards 1 on the side marked
// -1, with cosine spacing that crowds points at both ends. For n = 8, u is 1, 0.854, 0.5, 0.146,
// then 0, 0.146, 0.5, 0.854, so neither end is doubled. An odd n loses one point.
std::vector<LoopPoint> airfoil_loop(std::size_t n) {
  const std::size_t h = n / 2;
  std::vector<LoopPoint> out;
  out.reserve(2 * h);
  for (std::size_t i = 0; i < h; ++i)
    out.push_back({(std::cos(PI * static_cast<float>(i) / static_cast<float>(h)) + 1.0f) * 0.5f, 1.0f});
  for (std::size_t j = 0; j < h; ++j)
    out.push_back({(1.0f - std::cos(PI * static_cast<float>(j) / static_cast<float>(h))) * 0.5f, -1.0f});
  return out;
}

// The NACA four-digit thickness polynomial, unscaled: about 0.100 near u = 0.3. The coefficients
// sum to 0 at u = 1, so the two sides meet in a closed trailing edge.
float airfoil_thickness(float u) {
  const float root = std::sqrt(std::fmax(u, 0.0f));
  return 0.2969f * root - 0.1260f * u - 0.3516f * (u * u) + 0.2843f * (u * u * u) - 0.1036f * (u * u * u * u);
}

// ---- fuselage ----------------------------------------------------------------------

namespace {

constexpr float NOSE_STATIONS[] = {0.0f, 0.004f, 0.015f, 0.035f, 0.065f, 0.11f,
                                   0.17f, 0.25f, 0.35f, 0.48f, 0.64f, 0.84f};
// Must stay beyond the last nose station, 0.84, so that the stations keep ascending.
constexpr float EVEN_START = 1.1f;
constexpr float EVEN_PER_METRE = 4.0f;
// A multiple of four puts points exactly on the crown (0), the sides (12 and 36) and the keel
// (24).
constexpr std::size_t RING_POINTS = 48;
constexpr float MIN_HALF_WIDTH = 0.002f;

}  // namespace

// Lofts one ring per station from the crown, keel and half-width curves. Each ring starts at the
// crown and goes down the +y side and up the -y side.
void fuselage(Mesh& mesh, const Spec& spec) {
  std::vector<float> stations(std::begin(NOSE_STATIONS), std::end(NOSE_STATIONS));
  const float run = spec.length - EVEN_START;
  // Truncating makes the steps slightly longer than 0.25 m so that the last ring lands on the
  // body's end: a length of 30 gives a run of 28.9 and 115 steps of about 0.251 m.
  const uint32_t n = engine::num::trunc_to<uint32_t>(static_cast<double>(run * EVEN_PER_METRE));
  for (uint32_t i = 0; i <= n; ++i) {
    // A body too short for one step gets a single ring at its end.
    const float f = n == 0 ? 1.0f : static_cast<float>(i) / static_cast<float>(n);
    stations.push_back(EVEN_START + run * f);
  }

  std::vector<V3> pts;
  pts.reserve(stations.size() * RING_POINTS);
  for (const float x : stations) {
    const float a = mono(spec.crown, x);
    const float b = mono(spec.keel, x);
    const float w = std::fmax(mono(spec.half_width, x), MIN_HALF_WIDTH);
    float lobe = w;
    // The clamp needs its lower bound no greater than w, which the floor on w above guarantees.
    // The lobe can narrow the section but never widen it.
    if (spec.upper_lobe) lobe = std::clamp(std::fmax(mono(*spec.upper_lobe, x), MIN_HALF_WIDTH), MIN_HALF_WIDTH, w);
    const float zc = (a + b) * 0.5f;
    for (std::size_t k = 0; k < RING_POINTS; ++k) {
      const float angle = (static_cast<float>(k) / static_cast<float>(RING_POINTS)) * TWO_PI;
      const float c = std::cos(angle);
      float hw = w;
      float z = 0.0f;
      if (c >= 0.0f) {
        // At the sides c is 0 and hw equals w, so the halves join without a step. With w = 3 and a
        // lobe of 2.6, c = 0.5 gives 2.8.
        hw = w + (lobe - w) * c;  // an upper deck narrows the top of the section
        z = zc + (a - zc) * c;
      } else {
        z = zc + (zc - b) * c;
      }
      pts.push_back({x, hw * std::sin(angle), z});
    }
  }
  const std::size_t rows = stations.size();
  mesh.grid(pts, rows, RING_POINTS, Part::Fuselage);
  mesh.cap(std::span<const V3>(pts).subspan((rows - 1) * RING_POINTS, RING_POINTS), Part::Exhaust);
}

// ---- whole aircraft ---------------------------------------------------------------

namespace {

// Main-gear pod under the belly of a high-wing type, flattened below.
void gear_fairing(Mesh& mesh, const Spec& spec, float side) {
  // Needs at least one main leg; has_gear_fairing checks that before build calls this.
  const float x0 = spec.main_gear.front().x;
  const float y = side * 0.78f * mono(spec.half_width, x0);
  const float z = mono(spec.keel, x0) + 0.62f;
  static constexpr LatheRing RINGS[] = {{0.0f, 0.0f, Part::GearFairing},   {0.08f, 0.38f, Part::GearFairing},
                                        {0.3f, 0.62f, Part::GearFairing},  {0.65f, 0.62f, Part::GearFairing},
                                        {0.9f, 0.4f, Part::GearFairing},   {1.0f, 0.0f, Part::GearFairing}};
  // The axis runs along +x, so a positive sine is the upper half. Below it the 0.62 radius shrinks
  // to 0.527.
  mesh.lathe({x0 - 2.6f, y, z}, {x0 + 2.4f, y, z}, RINGS, 24,
             [](std::size_t, std::size_t, float angle) { return std::sin(angle) > 0.0f ? 1.0f : 0.85f; });
}

bool has_gear_fairing(const Spec& spec) {
  // The emptiness test must come before front(). With a body half-width of 1.4, the first leg has
  // to stand less than 2.6 from the centreline.
  return spec.high_wing && !spec.main_gear.empty() && spec.body_half_width + 1.2f > spec.main_gear.front().y;
}

// An upper bound of the vertex count, so the lists grow once instead of
// doubling their way up through tens of thousands of entries.
std::size_t vertex_budget(const Spec& spec) {
  // Repeats the step count in fuselage() and has to follow it. The 13 below is the 12 nose
  // stations plus the extra ring of an inclusive loop. Too low a total costs only reallocations.
  const uint32_t even = engine::num::trunc_to<uint32_t>(static_cast<double>((spec.length - EVEN_START) * EVEN_PER_METRE));
  std::size_t n = (13 + static_cast<std::size_t>(even)) * RING_POINTS + RING_POINTS + 1;  // fuselage
  n += 21 * 28 + 29;                                                                        // fin
  n += 2 * (23 * 28 + 2 * 505 + 11 * 28 + 29);                                              // wings, blades, stabs
  for (const spec::EngineMount& e : spec.engines)
    n += 2 * (e.prop == spec::TURBOPROP ? 256 + 96 + 101 * std::size_t{e.blades} + 32 : 1152 + 96 + 64);
  const auto leg = [](const spec::Leg& l) { return 4 * 48 + std::size_t{l.axles} * (48 + 336 * std::size_t{l.wheels}); };
  for (const spec::Leg& l : spec.main_gear) n += 2 * leg(l);
  // Two fairings of 6 rings by 24 segments, counted whether or not the type has them.
  n += leg(spec.nose_gear) + 2 * 144;
  return n;
}

}  // namespace

// Emits the centreline pieces once and the rest once per side, all appended to one mesh.
Mesh build(const Spec& spec) {
  Mesh mesh;
  const std::size_t budget = vertex_budget(spec);
  mesh.positions.reserve(budget);
  mesh.normals.reserve(budget);
  // A grid makes at most two triangles per vertex and a cap fewer than one, so twice the vertex
  // budget is enough.
  mesh.triangles.reserve(2 * budget);
  mesh.parts.reserve(2 * budget);
  fuselage(mesh, spec);
  fin(mesh, spec);
  for (const float side : {-1.0f, 1.0f}) {
    wing(mesh, spec, side);
    stab(mesh, spec, side);
    for (const spec::EngineMount& e : spec.engines) engine(mesh, spec, e, side);
    // Legs on the centreline are left to the loop after this one; here they would be built twice
    // in the same place.
    for (const spec::Leg& leg : spec.main_gear)
      if (leg.y != 0.0f) gear_leg(mesh, spec, leg, side);
    if (has_gear_fairing(spec)) gear_fairing(mesh, spec, side);
  }
  for (const spec::Leg& leg : spec.main_gear)
    if (leg.y == 0.0f) gear_leg(mesh, spec, leg, 1.0f);
  gear_leg(mesh, spec, spec.nose_gear, 1.0f);
  return mesh;
}

}  // namespace ui::air3d::mesh

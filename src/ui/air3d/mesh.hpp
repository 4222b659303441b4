// Triangle mesh of one aircraft type: positions with smooth normals, index
// triangles and one part tag per triangle, plus the primitives every builder
// shares and the builders themselves (airframe, lifting surfaces, engines,
// gear legs, tip blades).
//
// Triangle order matters: the rasteriser resolves equal depths in favour of
// the lower triangle index, so every builder emits in a fixed order.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "ui/air3d/spec.hpp"
#include "ui/air3d/v3.hpp"

namespace ui::air3d::mesh {

inline constexpr float TWO_PI = 6.2831855f;

using spec::Spec;

enum class Part : uint8_t {
  Fuselage = 0,
  Wing = 1,
  TipBlade = 2,
  Stab = 3,
  Fin = 4,
  Cowl = 5,
  InletLip = 6,
  InletDuct = 7,
  Fan = 8,
  Spinner = 9,
  NozzleDark = 10,
  CoreCowl = 11,
  ExhaustPlug = 12,
  Pylon = 13,
  GearStrut = 14,
  Tyre = 15,
  Hub = 16,
  Exhaust = 17,
  PropBlade = 18,
  GearFairing = 19,
};

inline constexpr std::size_t PART_COUNT = 20;

// One ring of a lathe profile: fraction along the axis, radius, and the part
// of the band that ends at this ring.
struct LatheRing {
  float t = 0.0f;
  float r = 0.0f;
  Part part = Part::Fuselage;
};

// Radius factor of a lathe point from its ring index, point index and angle.
using Shaping = std::function<float(std::size_t ring, std::size_t point, float angle)>;

using Triangle = std::array<uint32_t, 3>;

struct Mesh {
  std::vector<V3> positions;
  std::vector<V3> normals;  // unit, or exactly (0, 0, 1) where no direction could be formed
  std::vector<Triangle> triangles;
  std::vector<Part> parts;  // one per triangle

  // Closed grid of rows x cols points given row by row, each row a closed
  // loop. `bands` holds the part of each band (rows - 1 entries).
  void grid(std::span<const V3> points, std::size_t rows, std::size_t cols, std::span<const Part> bands);
  void grid(std::span<const V3> points, std::size_t rows, std::size_t cols, Part part);
  // The same with open rows (a strip): no wrap-around in the normal rule and
  // no quad closing each band.
  void open_grid(std::span<const V3> points, std::size_t rows, std::size_t cols, Part part);
  // Surface of rotation around the axis a -> b.
  void lathe(V3 a, V3 b, std::span<const LatheRing> rings, std::size_t segments, const Shaping& shaping = {});
  // Flat triangle fan around the centroid of a ring of at least one point.
  void cap(std::span<const V3> points, Part part);
  // Closed twelve-sided cylinder, tagged GearStrut.
  void cylinder(V3 a, V3 b, float radius);
};

// (chord fraction u, side s) around an airfoil section: n cosine-spaced
// points, upper side from the trailing edge forward, then the other side
// from the leading edge aft. n even, at least 2.
struct LoopPoint {
  float u = 0.0f;
  float s = 0.0f;
};
std::vector<LoopPoint> airfoil_loop(std::size_t n);

// NACA four-digit thickness polynomial (closed trailing edge). Half-thickness
// of a section of ratio tau and chord c is 5 tau c airfoil_thickness(u).
float airfoil_thickness(float u);

// ---- builders ------------------------------------------------------------------

// The whole aircraft, in the fixed order of emission.
Mesh build(const Spec& spec);
// Fuselage skin and the dark cap on its last ring.
void fuselage(Mesh& mesh, const Spec& spec);
// Vertical fin with its dorsal fillet, on the centre line.
void fin(Mesh& mesh, const Spec& spec);
// One wing (side -1 or +1) with its tip device.
void wing(Mesh& mesh, const Spec& spec, float side);
// One horizontal stabiliser with its tip cap.
void stab(Mesh& mesh, const Spec& spec, float side);
// One winglet blade grown out of the wing's tip section.
void tip_blade(Mesh& mesh, const Spec& spec, float side, std::span<const LoopPoint> points, float height,
               float bend_radius, float sweep_back, float cant, float taper, float root_frac);
// One engine with its spinner, propeller blades and pylon.
void engine(Mesh& mesh, const Spec& spec, const spec::EngineMount& mount, float side);
// Wing pylon of a wing-mounted turbofan.
void pylon(Mesh& mesh, const Spec& spec, const spec::EngineMount& mount, float side);
// One landing-gear leg standing on the ground.
void gear_leg(Mesh& mesh, const Spec& spec, const spec::Leg& leg, float side);

}  // namespace ui::air3d::mesh

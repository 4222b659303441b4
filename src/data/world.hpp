// The Earth's land, coasts and national borders in Web-Mercator unit
// coordinates, built once from the shape text compiled into the program, and
// the Web-Mercator projection that the map and the globe share.
//
// Map coordinates: x = 0 at 180° W, 0.5 at Greenwich, 1 at 180° E; y grows
// southwards, 0.5 at the equator, and stays within 0.0766 .. 0.9234 because
// latitudes are held to ±82°.
//
// Shape text: one shape per line, "<command> <lon,lat> <lon,lat> ...".
// "L" is a land ring written closed, "B" a border polyline; other commands,
// unreadable points and too-short shapes are skipped without a message.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace data::world {

struct PointD {
  double x = 0.0;
  double y = 0.0;
};

struct PointF {
  float x = 0.0f;
  float y = 0.0f;
};

struct LatLon {
  double lat = 0.0;
  double lon = 0.0;
};

struct World {
  std::vector<PointF> triangles;            // land, three points per triangle
  std::vector<std::vector<PointF>> coasts;  // every land ring, closing point included
  std::vector<std::vector<PointF>> borders; // border polylines
};

// The built-in world. The first call (from any thread) builds it; every call
// returns the same object, which is never changed or freed.
const World& world();
// Whether world() is built, so a call would not wait for another thread.
bool world_ready();

// A world from a shape text. Never fails: bad lines and points add nothing.
World parse(std::string_view text);

// The points of one line after its command: whitespace-separated "lon,lat"
// tokens, projected. Tokens that do not read as two numbers are skipped.
std::vector<PointD> parse_points(std::string_view tokens);

std::vector<PointF> to_f32(std::span<const PointD> points);

// Triangulates one land ring as written (closed) and appends the triangles'
// points to `triangles`: repeated neighbours and the closing point are dropped
// first, and a ring with fewer than 3 points left adds nothing.
void triangulate_ring(std::span<const PointD> ring, std::vector<PointF>& triangles);

// Ear clipping of a polygon without holes given as x0, y0, x1, y1, ...
// (either winding). Returns three vertex indices per triangle. Copes with
// collinear and repeated points and with rings that touch themselves (a hole
// joined to the outside by a corridor walked there and back).
std::vector<uint32_t> ear_clip(std::span<const double> xy);

// Latitude and longitude in degrees to map coordinates; the latitude is held
// to -82 .. 82 first.
PointD mercator(double lat, double lon);

// Map coordinates to latitude and longitude in degrees, without holding:
// y = 0 gives about 85.05° N.
LatLon inverse_mercator(double x, double y);

}  // namespace data::world

// Dashed lines: the dash pattern walks along the whole path, so a dash that
// reaches a corner bends round it and the next segment goes on with the
// pattern where the last one left off. Each dash is an open stroke of the
// tessellator (anti-aliased fringes fading to transparent, colours
// premultiplied like every other shape).
//
//   painter.dashed_line(points, {1.8f, colour}, {.dash = 7, .gap = 4});
//   // Dashes that move along the path at 42 points a second:
//   painter.dashed_line(arc, {2.0f, colour}, {.dash = 14, .gap = 9, .offset = float(std::fmod(t * 42.0, 23.0))});
//   // A rectangle whose four edges each start with a dash:
//   painter.dashed_rect(r, {1.0f, colour}, {.dash = 5, .gap = 4, .per_segment = true});
#pragma once

#include <span>
#include <vector>

#include "ui/tk/shape.hpp"

namespace ui::tk {

struct DashPattern {
  float dash = 6.0f;    // length of a dash, points
  float gap = 4.0f;     // length of a gap between dashes
  // Where a dash starts, as a distance along the path (the pattern repeats
  // both ways from there): a growing offset moves the dashes forwards.
  float offset = 0.0f;
  // Each segment of the path starts the pattern again (from its own start),
  // instead of the walk going on across the corners.
  bool per_segment = false;
};

// The most dashes one path gives; a longer walk stops there.
inline constexpr std::size_t MAX_DASHES = 20000;

// The dashes of a polyline (closed: the last point joins the first), each as
// the points it passes through along the path. A dash of 0 or less, or a
// pattern that is not finite, gives nothing; a gap of 0 or less gives the
// whole path as one piece (per segment: one piece a segment).
std::vector<std::vector<ImVec2>> dash_polyline(std::span<const ImVec2> points, bool closed, const DashPattern& pattern);

// The same as shapes, each an open stroke.
std::vector<Shape> dashed_shapes(std::span<const ImVec2> points, bool closed, Stroke stroke, const DashPattern& pattern);

}  // namespace ui::tk

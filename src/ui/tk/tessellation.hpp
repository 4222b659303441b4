// A shape's triangles, made once and drawn again in later frames while what
// they show stands still: drawing it gives the same draw data as adding the
// shape to the painter. Untextured shapes only (paths, circles, rectangles,
// plain meshes); the atlas's white pixel is looked up when it is drawn, so a
// rebuilt atlas does not stale it.
#pragma once

#include <cstdint>
#include <vector>

#include "ui/tk/painter.hpp"

namespace ui::tk {

struct Tessellation {
  struct Piece {
    uint32_t vertices = 0;
    uint32_t indices = 0;  // relative to the piece's first vertex
  };
  Rect bounds = Rect::nothing();  // the shape's visual bounds
  float opacity = 1.0f;           // of the painter it was made for
  std::vector<ImDrawVert> vertices;
  std::vector<ImDrawIdx> indices;
  std::vector<Piece> pieces;  // one per reservation, in order
};

// The triangles `painter` would add for `shape` (none for text and textured meshes).
Tessellation tessellate_for(const Painter& painter, const Shape& shape);
// Adds them as Painter::add adds a shape: culled and clipped by the painter's
// clip (made for a painter of the same opacity).
void add_tessellation(const Painter& painter, const Tessellation& shape);
// Adds a shape of one colour made once and drawn many times: moved by
// `offset`, every coloured vertex in `colour` (the fringe's clear ones stay
// clear). The same triangles as the shape made there, but for the float
// rounding of the move.
void add_tessellation_at(const Painter& painter, const Tessellation& shape, ImVec2 offset, Color32 colour);
// The same moved by `offset`, colours kept: a shape made once at one place
// and drawn at others. The triangles of the shape made there, but for the
// float rounding of the move.
void add_tessellation_moved(const Painter& painter, const Tessellation& shape, ImVec2 offset);

}  // namespace ui::tk

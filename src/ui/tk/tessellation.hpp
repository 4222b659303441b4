// A shape's triangles, made once and drawn again in later frames while what
// they show stands still: drawing it gives the same draw data as adding the
// shape to the painter. Untextured shapes only (paths, circles, rectangles,
// plain meshes); the atlas's white pixel is looked up when it is drawn, so a
// rebuilt atlas does not stale it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "ui/tk/id.hpp"
#include "ui/tk/painter.hpp"
#include "ui/tk/ui.hpp"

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
// The same, written through `scratch` (emptied first, its flags kept), for
// the opacity given: no painter needed.
Tessellation tessellate_in(ImDrawList& scratch, const Shape& shape, float opacity);
// The same, but only where the triangles surely fit the buffers `scratch`
// holds already (nothing for a shape that might not, text, a textured mesh
// or a rectangle): written without growing them, so without ImGui's
// allocator, which counts into the context and so may not be called off the
// frame's thread. The list and its shared data must be the caller's own.
std::optional<Tessellation> tessellate_reserved(ImDrawList& scratch, const Shape& shape, float opacity);
// Leaves out the triangles that lie wholly beyond an edge of `keep` widened
// by a point, and the vertices only they use: drawn under a clip rectangle
// within `keep`, they would fill no pixel. The rest keep their order; the
// bounds stay the shape's. Nothing changes for a `keep` not finite.
void drop_outside(Tessellation& made, const Rect& keep);
// Adds `shape` from `made`, its triangles made ahead (tessellate_in with the
// painter's opacity): the draw data Painter::add gives. Where the list is
// near a new command for its 64K vertices, or `made` is of another opacity
// or holds no triangles or several pieces, the shape is added anew.
void add_made(const Painter& painter, const Tessellation& made, const Shape& shape);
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

// A list of shapes made once at the origin and drawn many times wherever it
// stands (a panel's or card's frame). Untextured shapes are kept as their
// triangles; texts and textured meshes as the shapes themselves.
struct KeptShapes {
  struct Item {
    Tessellation triangles;
    Shape textured;  // EmptyShape unless the shape samples a texture
  };
  std::vector<Item> items;
  uint64_t font_generation = 0;  // of the context the texts were laid out for
};

// The shapes, kept for drawing by `painter` (its opacity and list).
KeptShapes keep_shapes(const Painter& painter, std::span<const Shape> shapes);
// Adds them moved by `offset`, each as Painter::add adds the shape moved
// there: culled and clipped by the painter's clip. The same draw data but for
// the float rounding of the move.
void add_kept_shapes(const Painter& painter, const KeptShapes& kept, ImVec2 offset);

// The context keeps these lists by a key naming everything that shapes them
// (the caller's sizes, colours and texts; the painter's opacity is added
// here). A list unused for a whole frame is dropped, so the store holds no
// more than two frames' worth.
const KeptShapes& kept_shapes(Context& ctx, const Painter& painter, uint64_t key,
                              const std::function<std::vector<Shape>()>& make_at_origin);
// Number of lists the context keeps now (tests check it stays bounded).
std::size_t kept_shapes_count(Context& ctx);

// Fills a slot (see Ui::fill_shape_slot) with the kept shapes of `key` moved
// to `origin`; `make_at_origin` makes them when they are not kept. Returns
// what it drew (null when the region is hidden or the slot closed), valid
// until another list is made.
const KeptShapes* fill_shape_slot_kept(const Ui& ui, ShapeSlot slot, uint64_t key, ImVec2 origin,
                                       const std::function<std::vector<Shape>()>& make_at_origin);
// Parts of such a key.
inline uint64_t key_with(uint64_t key, uint64_t v) { return id_detail::mix64(key, v); }
uint64_t key_with_float(uint64_t key, float v);

}  // namespace ui::tk

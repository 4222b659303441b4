// Opaque covers. A painter that has just filled a rectangle opaque (the
// compact window's panel over the map) says so; when the frame ends, what
// the lists drawn before its list would draw inside that rectangle is left
// out: a command whose clip rectangle lies within it is dropped, and one that
// reaches into it is drawn over the pieces of its clip rectangle around it,
// each piece with only the triangles that can reach it.
// No pixel changes, since nothing under an opaque fill shows; a software GL
// driver no longer fills pixels nobody sees.
#pragma once

#include <imgui.h>

#include <vector>

#include "ui/tk/geom.hpp"

namespace ui::tk {

struct Context;
struct Painter;

// `rect` (within the painter's clip) is filled opaque by what the painter
// has drawn so far in its list. Ignored for a faded painter.
void cover(const Painter& painter, const Rect& rect);

// Said before the painter's list is painted: a cover over `rect` (cover())
// follows this frame, in a list drawn after it. Shapes the painter's list
// would draw wholly within it, three pixels in, are then not built at all.
// Should the cover not come, the frame is drawn again without.
void cover_ahead(const Painter& painter, const Rect& rect);

// Whether a shape within `bounds`, painted by `painter`, lies under a cover
// said ahead (the painter leaves it out).
bool under_cover_ahead(const Painter& painter, const Rect& bounds);

// The pieces of a clip rectangle outside `hole`: none when it lies within
// the hole, the clip itself when apart from it, else up to four (above,
// below, left and right of it) that do not overlap.
std::vector<ImVec4> clip_around(const ImVec4& clip, const Rect& hole);

// The largest rectangle of whole framebuffer pixels inside `r`.
Rect whole_pixels_inside(const Rect& r, ImVec2 scale);

// Cuts the frame's covered commands (end_frame calls it).
void apply_covers(Context& ctx, ImDrawData& data);

}  // namespace ui::tk

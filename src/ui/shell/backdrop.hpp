// Where the shell's animated backdrop is painted: only where it shows, since
// a software GL driver pays for every pixel of every layer under what is
// opaque.
#pragma once

#include <span>
#include <vector>

#include "ui/tk/geom.hpp"

namespace ui {

// `window` less the opaque rectangles over it (the map, the dock bar), as
// pieces that do not overlap.
std::vector<tk::Rect> backdrop_pieces(const tk::Rect& window, std::span<const tk::Rect> opaque);

}  // namespace ui

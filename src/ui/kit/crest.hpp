// The airline crest: a glowing hexagon in the airline's colour standing on a
// point, an inner hexagon, up to three letters of the airline's code and a
// small swoosh, all derived from one colour and one size.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ui/tk/color.hpp"
#include "ui/tk/painter.hpp"
#include "ui/tk/shape.hpp"
#include "ui/tk/ui.hpp"

namespace ui::hud {

// The crest letters of an airline name (saves show a name, not a code): the
// first letters of its first three words, or the first three characters of a
// one-word name (spaces included), upper-cased.
std::string initials(std::string_view name);
// The letters a crest shows: the code trimmed, cut to its first three
// characters, then upper-cased (which may lengthen it: "ß" becomes "SS").
std::string crest_label(std::string_view code);
// Letter size for a label: 0.27 s with three or more characters, else 0.33 s.
float crest_letter_size(std::string_view label, float size);
// White letters on a colour of brightness 0.62 or less, dark navy above.
tk::Color32 crest_letter_color(tk::Color32 colour);

// The crest's shapes in drawing order (halo, hexagons, edges, letter shadow,
// letters, swoosh). The painter lays out the letters; it may have no draw list.
std::vector<tk::Shape> crest_shapes(const tk::Painter& painter, float cx, float cy, float size,
                                    std::string_view code, tk::Color32 colour);
// Paints the crest centred on (cx, cy): size s tall (the hexagon's points
// touch the top and bottom) and 0.866 s wide, plus its soft halo.
void paint_crest(const tk::Painter& painter, float cx, float cy, float size, std::string_view code,
                 tk::Color32 colour);

// Takes a 0.9 s x s cell (hover only) and paints the crest in it when visible.
tk::Response crest(tk::Ui& ui, std::string_view code, tk::Color32 colour, float size);

}  // namespace ui::hud

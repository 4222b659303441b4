// Layout helpers shared by the top bar's files (not for other callers).
#pragma once

#include <string_view>

#include "ui/tk/fonts.hpp"
#include "ui/tk/painter.hpp"
#include "ui/tk/ui.hpp"

namespace ui::topbar {

// Space along the row's main axis (negative pulls the next item back).
void gap(tk::Ui& row, float amount);
// A read-out block of the given width, 58 high, centred in the row; hover only.
tk::Response block(tk::Ui& row, float width);
// Width of one line of text laid out in the font.
float text_width(const tk::Painter& p, std::string_view text, const tk::FontId& font);

}  // namespace ui::topbar

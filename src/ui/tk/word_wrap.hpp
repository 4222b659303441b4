#pragma once
// Rows of a plain text broken at spaces only.

#include <functional>
#include <string>
#include <string_view>

namespace ui::tk {

// Breaks `text` into rows no wider than `width` (as `measure` gives a piece's
// width), at spaces only: ImGui's own wrap also breaks after a full stop or a
// comma, which splits a figure such as "16.0%" over two rows. A word wider
// than the width stands on a row of its own; the text's newlines are kept.
std::string wrap_at_spaces(std::string_view text, float width, const std::function<float(std::string_view)>& measure);

}  // namespace ui::tk

// A single-line text editor over a rectangle: ImGui's own editor with no
// frame or background, its text vertically centred, a caret of the caller's
// look laid over ImGui's, and at most a number of characters after any edit.
// The kit's fields draw round it; reading the keyboard and the pointer for
// it stays here, with the rest of ImGui.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "ui/tk/color.hpp"
#include "ui/tk/fonts.hpp"
#include "ui/tk/geom.hpp"
#include "ui/tk/id.hpp"
#include "ui/tk/ui.hpp"

namespace ui::tk {

// What a field lets through of each typed or pasted character: the character
// to insert in its place, or 0 to drop it.
using CharFilter = char32_t (*)(char32_t typed);

struct LineEditLook {
  FontId font;
  Color32 text;
  Color32 hint;         // the hint shown while the text is empty
  Color32 caret;
  float caret_width = 1.0f;
};

struct LineEditOptions {
  uint32_t limit = 0;           // code points kept after an edit
  CharFilter filter = nullptr;  // none: every character goes in
  bool take_focus = false;      // ask for the keyboard (ImGui gives it on the next frame)
  bool select_all = false;      // the whole text is selected when it gets the keyboard
};

struct LineEditResult {
  Response response;
  bool focused = false;
  bool deactivated = false;  // it had the keyboard last frame and let it go now
  // Whether the pointer is over the editor's own window, which covers the
  // field (a layer's field gets a window of its own).
  bool pointer_over_host = false;
};

LineEditResult line_edit(Ui& ui, const Rect& rect, Id id, std::string& text, std::string_view hint,
                         const LineEditLook& look, const LineEditOptions& options);

// Keeps at most `limit` code points after an edit: the excess is taken from
// just before `cursor` (byte offset), where the newest input ends. Returns
// the bytes removed; the cursor is moved back over them.
std::size_t trim_to_limit(std::string& text, std::size_t& cursor, uint32_t limit);

}  // namespace ui::tk

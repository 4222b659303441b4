// Input controls in the kit's look: a slider with a diamond knob, an ON/OFF
// toggle, an integer stepper, a previous/next carousel and a single-line
// text field. The caller owns every value and passes it in mutably; each
// control returns the toolkit's interaction result, marked changed when it
// changed the caller's value.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "ui/kit/theme.hpp"
#include "ui/tk/line_edit.hpp"
#include "ui/tk/id.hpp"
#include "ui/tk/ui.hpp"

namespace ui::hud {

// A number between lo and hi, set by clicking or dragging along the rail.
tk::Response hud_slider(tk::Ui& ui, double& value, double lo, double hi, float width);

// An ON/OFF switch, 58 by 26.
tk::Response hud_toggle(tk::Ui& ui, bool& on);

// An integer changed by minus and plus buttons, held to lo..hi (lo <= hi).
// At least 96 wide. A click on the number opens an editor on it: Enter, Tab
// or a click elsewhere keeps what was typed (see stepper_value), Escape
// drops it; while it is open the keys typed are the field's, not shortcuts.
tk::Response stepper(tk::Ui& ui, int64_t& value, std::pair<int64_t, int64_t> range, int64_t step, float width);
// What typed text gives a stepper: the number held to the range and moved to
// the nearest value lo + k·step (halves upward; never past hi); none for text
// that is no finite number.
std::optional<int64_t> stepper_value(std::string_view typed, std::pair<int64_t, int64_t> range, int64_t step);

// A previous/next chooser showing one caption; the caller moves through its
// own list with the step (-1 previous, +1 next, 0 none). The response is the
// caption area's, so a caller may treat a click on it as an action of its own.
struct CarouselResult {
  int32_t step = 0;
  tk::Response response;
};

// The caption's size unless the caller sets one (a carousel among smaller
// controls takes theirs).
inline constexpr float CAROUSEL_CAPTION_SIZE = theme::TYPE_BODY;
CarouselResult carousel_id(tk::Ui& ui, tk::Id id, std::string_view caption, float width,
                           float caption_size = CAROUSEL_CAPTION_SIZE);
// The carousel's id is the layout area's persistent id combined with the source.
template <typename Src>
CarouselResult carousel(tk::Ui& ui, const Src& id_source, std::string_view caption, float width,
                        float caption_size = CAROUSEL_CAPTION_SIZE) {
  return carousel_id(ui, ui.id.with(id_source), caption, width, caption_size);
}

// What a text field lets through of each typed or pasted character: the
// character to insert in its place, or 0 to drop it.
using tk::CharFilter;

// A single-line text field, (22 + font size) high, holding at most `limit`
// characters (code points) after any edit. Returns the editor's result
// (changed when the text was edited; lost_focus when the editor let the
// keyboard go this frame, by Enter, Escape, Tab or a click elsewhere).
// A filter acts on input as it arrives, so what the field shows while it
// is being edited is what the caller's text holds.
tk::Response text_field(tk::Ui& ui, std::string& text, std::string_view hint, float width, float font_size,
                        uint32_t limit, CharFilter filter = nullptr);
// The same, asking for the keyboard when `take_focus` (the field has it from
// the next frame on): a search box that opens ready for typing.
tk::Response text_field(tk::Ui& ui, std::string& text, std::string_view hint, float width, float font_size,
                        uint32_t limit, CharFilter filter, bool take_focus);

// A number edited by dragging sideways or by typing.
//
//   hud::drag_number(ui, "fare", fare, {.speed = 4.0, .min = lo, .max = hi, .prefix = "R ", .decimals = 0});
//
// - Dragging changes the value by `speed` per point of horizontal movement.
// - A click (without a drag) opens a text editor on the number; Enter or a
//   click elsewhere keeps what was typed, Escape drops it. Text that is no
//   finite number ("abc", "1e999", "nan") leaves the value as it was; the
//   prefix and suffix may be typed or left out.
// - The value is held to min..max (either order) and rounded to `decimals`
//   every frame the field is drawn, the value passed in included; a value
//   that is no number becomes min (or 0). The response is marked changed
//   whenever the value differs from the one passed in.
// - Hovered or dragged, the cursor is the horizontal resize arrow.
struct DragNumber {
  double speed = 1.0;
  double min = -std::numeric_limits<double>::infinity();
  double max = std::numeric_limits<double>::infinity();
  std::string_view prefix = "";  // shown before the number ("R ")
  std::string_view suffix = "";  // shown after it (" %")
  int decimals = 0;              // shown and kept; below 0: no rounding, shown as 0 decimals
  float width = 100.0f;          // the field is 30 high
};

tk::Response drag_number_id(tk::Ui& ui, tk::Id id, double& value, const DragNumber& opts);
// The field's id is the region's id combined with the source.
template <typename Src>
tk::Response drag_number(tk::Ui& ui, const Src& id_source, double& value, const DragNumber& opts) {
  return drag_number_id(ui, ui.id.with(id_source), value, opts);
}

// The pieces of the field, for screens that show or read numbers the same way.
double clamp_number(double v, const DragNumber& opts);    // range, then decimals
std::string number_text(double v, const DragNumber& opts);  // without prefix and suffix; never "-0"
std::optional<double> parse_number(std::string_view typed, const DragNumber& opts);  // none unless finite

// Keeps at most `limit` code points after an edit (the toolkit's editor
// does it after every edit).
using tk::trim_to_limit;

}  // namespace ui::hud

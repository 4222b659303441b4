// The small text pieces every screen is made of, so that none writes its own:
//
//   need                                           call
//   a muted upper-case caption over a field        caption
//   a caption over a figure, as one cell           stat
//   a caption left and its value right, one row    key_value (the value moves under it when both do not fit)
//   a muted key and a plain value (map panels)     widgets::kv_row (kit_gauges.hpp)
//   text in the bold / semibold / regular face     bold_text, semibold_text, regular_text
//   one row of text cut to its room with "…"       fit_text (allocates), fit_galley (paints where told)
//   a caption's text cut to a width with "…"       fit_caps (measured as painted), fit_to (any measure)
//   a titled panel with the common padding         panel (kit_frames.hpp)
//
// Texts of money, percentages, clocks and routes come from engine/format.hpp,
// colours and sizes from kit/theme.hpp.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "ui/kit/theme.hpp"
#include "ui/tk/color.hpp"
#include "ui/tk/fonts.hpp"
#include "ui/tk/geom.hpp"
#include "ui/tk/painter.hpp"
#include "ui/tk/text.hpp"
#include "ui/tk/ui.hpp"

namespace ui::hud {

// Rich text in "Barlow-Bold" / "Barlow-SemiBold" at a size and colour.
tk::RichText bold_text(std::string text, float size, tk::Color32 colour);
tk::RichText semibold_text(std::string text, float size, tk::Color32 colour);
// The same in the regular face (the proportional family).
tk::RichText regular_text(std::string text, float size, tk::Color32 colour);

// An upper-cased, letter-spaced caption (hud::caps) in its colour, as a label.
tk::Response caption(tk::Ui& ui, std::string_view text, float size = theme::TYPE_CAPTION,
                     tk::Color32 colour = theme::TEXT_MUTED);

struct StatStyle {
  float caption_size = theme::TYPE_CAPTION_SMALL;
  float value_size = theme::TYPE_VALUE;
  tk::FontFamily value_family = theme::semibold();
  float gap = 1.0f;  // between the caption and the value
};

// A caption over its value, taken as one cell as wide as the wider of the
// two, so a wrapping row moves the pair as a whole. Returns the cell.
tk::Rect stat(tk::Ui& ui, std::string_view caption_text, std::string_view value,
              tk::Color32 colour = theme::TEXT_PRIMARY, const StatStyle& style = {});

struct KeyValueStyle {
  float key_size = theme::TYPE_CAPTION;
  float value_size = theme::TYPE_BODY;
  tk::FontFamily value_family = theme::bold();
};

// The caption on the left and the value flush right on one row; when the
// two do not fit side by side, the value takes a row of its own under the
// caption, still flush right, so they never overlap.
void key_value(tk::Ui& ui, std::string_view key, std::string_view value, tk::Color32 colour = theme::TEXT_PRIMARY,
               const KeyValueStyle& style = {});

// One row of text no wider than max_width (at least 1): a longer text is cut
// anywhere (not only between words) and ends with "…". Line breaks in the
// text do not start a row.
std::shared_ptr<const tk::Galley> fit_galley(const tk::Painter& painter, std::string_view text, const tk::FontId& font,
                                             tk::Color32 colour, float max_width, float letter_spacing = 0.0f);
// The same, as wide as the region has room for: allocates the row and paints it.
tk::Response fit_text(tk::Ui& ui, std::string_view text, const tk::FontId& font, tk::Color32 colour,
                      float letter_spacing = 0.0f);

// The text cut so that measure(result) <= room: the longest start of it, its
// trailing white space dropped, followed by "…". A text of at most `keep`
// code points is never cut, and when even `keep` of them with "…" do not fit
// the first `keep` alone are the answer. Whole code points only.
std::string fit_to(std::string_view text, float room, const std::function<float(std::string_view)>& measure,
                   std::size_t keep = 3);
// A caption's text upper-cased and cut to room as caps_width measures it in
// this face and size.
std::string fit_caps(const tk::Painter& painter, std::string_view text, float size, const tk::FontFamily& family,
                     float room);

}  // namespace ui::hud

// Choosing one entry of a list: the combo box (a face showing the choice and
// a pop-up list below it) and the selectable row the list is made of, which
// other pop-ups and lists use too.
//
//   // Entries are texts; `maker` is the index of the current choice.
//   static const std::vector<std::string> MAKERS = {"All makers", "Airbus", "Boeing", ...};
//   if (hud::combo_box(ui, "mk_man", 150, MAKERS[maker], MAKERS, maker).changed) refilter();
//
// The face may show another text than the entry ("{} · {}" of the choice).
// The list opens below the face (tk::popup_below: one pop-up open at a time,
// closed by a pick, a press outside it, a second click on the face or
// Escape), at least as wide as the face, scrolling past the style's combo
// height; it opens scrolled to the current choice. An index outside the
// entries marks no row.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "ui/tk/ui.hpp"

namespace ui::hud {

inline constexpr float COMBO_HEIGHT = 30.0f;
inline constexpr float ROW_HEIGHT = 28.0f;

// Returns the face's response, marked changed when a pick changed `selected`
// (clicked when the face was clicked).
tk::Response combo_box_id(tk::Ui& ui, tk::Id id, float width, std::string_view face_text,
                          std::span<const std::string_view> entries, std::size_t& selected);
tk::Response combo_box_id(tk::Ui& ui, tk::Id id, float width, std::string_view face_text,
                          std::span<const std::string> entries, std::size_t& selected);
// The combo box's id is the region's id combined with the source (a text,
// or a pair such as ("fleet_transfer", aircraft id)).
template <typename Src, typename Entries>
tk::Response combo_box(tk::Ui& ui, const Src& id_source, float width, std::string_view face_text,
                       const Entries& entries, std::size_t& selected) {
  return combo_box_id(ui, ui.id.with(id_source), width, face_text, std::span(entries), selected);
}

// The id of a combo box's pop-up (to open it from code: tk::open_popup).
tk::Id combo_popup_id(tk::Id combo_id);

// A row as wide as the space left, ROW_HEIGHT high, with its label on the
// left: hovered rows light up, the selected one is filled with the
// selection colour. Returns its response (clicks); closing a pop-up on a
// pick is the caller's (tk::close_popup).
tk::Response selectable_row(tk::Ui& ui, std::string_view label, bool selected);
// The same with the label at `font_size` (14 above).
tk::Response selectable_row(tk::Ui& ui, std::string_view label, bool selected, float font_size);

}  // namespace ui::hud

// Scroll areas: a region of the parent whose content may be larger than it,
// with scroll bars and wheel scrolling. The offset is kept by id between frames.
//
//   tk::scroll_area(ui, Id::make("notes"), {.vertical = true}, [&](tk::Ui& inner) { ... });
//
// The area takes the parent's space left (its height capped at max_height)
// or, on a shrinking axis, what its content needs. The content region is the
// visible part at the scroll offset: the content tries to keep within it
// (text wraps at its width) and what it lays out past it is scrolled to on
// the scrolling axes and clipped on the others.
//
// Underneath the area is an ImGui child window of the window the parent draws
// into (a window of its own when the parent paints on a screen layer), so
// ImGui scrolls it with the wheel and draws the scroll bars, and the pointer
// over it belongs to the widgets inside. The content's size is measured each
// frame; ImGui scrolls by the last frame's, and the window follows a size
// change a frame later (the parent's layout takes the new size at once; a
// repaint is asked for). Outside a frame the area only lays out its content.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <utility>

#include "ui/tk/ui.hpp"

namespace ui::tk {

struct ScrollOptions {
  bool horizontal = false;
  bool vertical = true;
  // Shrink to the content on each axis (true) or fill the parent's space.
  bool auto_shrink_width = true;
  bool auto_shrink_height = true;
  float max_height = INF;  // the area's height never exceeds this
};
// (All fields have initialisers: designated initialisers may leave any out.)

struct ScrollOpen {
  Ui inner;             // the content region (its painter clips to the visible part)
  Rect outer;           // where the area lies in the parent (final once scroll_end ran)
  ImVec2 offset{0, 0};  // scroll offset this frame
  bool window = false;  // an ImGui window was begun and must be ended

  // Kept for scroll_end.
  Id id;
  ImVec2 origin{0, 0};         // where the content's top-left lies (moved by the offset)
  ImVec2 visible{0, 0};        // size of the part shown, inside the scroll bars
  ImVec2 assumed{-1.0f, -1.0f};  // content size the area was sized for (negative: unknown)
  ImGuiWindow* parent_window = nullptr;  // the window the area is a child of (null: a window of its own)
  ImVec2 parent_cursor{0, 0};
  ImVec2 parent_cursor_max{0, 0};
  ImVec2 parent_ideal_max{0, 0};
  bool horizontal = false;
  bool vertical = true;
  bool auto_shrink_width = true;
  bool auto_shrink_height = true;
  ImVec2 max_size{0, 0};  // the most the area may take in the parent
};
ScrollOpen scroll_begin(Ui& parent, Id id, const ScrollOptions& opts);
// Ends the area, records the content size for the next frame and allocates
// the area in the parent.
void scroll_end(Ui& parent, ScrollOpen& open);

template <typename F>
decltype(auto) scroll_area(Ui& parent, Id id, const ScrollOptions& opts, F&& add_contents) {
  ScrollOpen open = scroll_begin(parent, id, opts);
  struct Ender {
    Ui& p;
    ScrollOpen& o;
    ~Ender() { scroll_end(p, o); }
  } ender{parent, open};
  return std::forward<F>(add_contents)(open.inner);
}

namespace scroll_detail {
// Name prefixes of the windows of areas drawn straight on a screen layer (a
// region whose painter is not an ImGui window's): those in front of the
// windows stay above the docked panels.
inline constexpr std::string_view FRONT_PREFIX = "##tw_scroll_front_";
inline constexpr std::string_view BACK_PREFIX = "##tw_scroll_back_";
}  // namespace scroll_detail

// The scroll offset last recorded for an area (zero if never shown; an
// offset asked for and not yet applied reads back as asked).
ImVec2 scroll_offset(Context& ctx, Id id);
// Sets the offset the area shows the next time it is begun (later in this
// frame or in the next), clamped then to what its content allows. An area
// whose window is new takes it a frame later, once its content is known.
void set_scroll_offset(Context& ctx, Id id, ImVec2 offset);

// How far short of the width it was offered the area's content region ended
// when it was last shown: its vertical bar's width, or what a shrinking area
// gave back (0 before the area was first shown).
float scroll_right_gap(Context& ctx, Id id);

// Lays out a fixed part (a panel over a scrolled list, say) exactly as wide
// as the content of the area `area` beside it, so both keep one right edge
// whether or not the area shows its vertical bar. The area's id is the one
// it is shown with this frame or the last. The part's height must not follow
// its width, or the bar and the part's height could change by turns.
template <typename F>
decltype(auto) aligned_with_scroll_area(Ui& ui, Id area, F&& add_contents) {
  const float width = std::max(ui.available_width() - scroll_right_gap(*ui.ctx, area), 0.0f);
  return ui.allocate_ui_with_layout(ImVec2(width, 0.0f), Layout::top_down(Align::Min), [&](Ui& part) {
    part.set_min_width(width);
    return std::forward<F>(add_contents)(part);
  });
}

}  // namespace ui::tk

// Pop-ups: a list or small panel that opens below a button, one at a time.
//
//   const tk::Id pop = ui.id.with("maker_list");
//   const tk::Response face = ...;                // the button that opens it
//   if (face.clicked) tk::toggle_popup(ctx, pop);
//   tk::popup_below(ctx, pop, face.rect, {.min_width = 210}, [&](tk::Ui& list) {
//     for (...) if (row(list, name).clicked) { pick = i; tk::close_popup(ctx); }
//   });
//
// Which pop-up is open is the toolkit's memory: opening one closes any other.
// An open pop-up closes
// - on a press of either mouse button outside it (the button that opened it
//   included, so a second click on the button closes it and does not reopen);
//   that press does nothing else;
// - on Escape (the press is consumed);
// - when its owner stops drawing it for a frame (its screen was left);
// - when the caller closes it (a row picked: close_popup).
// While it is open it covers the whole window for the pointer: nothing under
// it is hovered or clicked, hover-only areas (the map) included.
//
// any_popup_open() is the one question the shell's Escape and the map's hover
// ask: a pop-up of ours, an ImGui pop-up or a modal dialog is open.
#pragma once

#include <optional>
#include <type_traits>
#include <utility>

#include "ui/tk/context.hpp"
#include "ui/tk/ui.hpp"

namespace ui::tk {

void open_popup(Context& ctx, Id id);
// Closes whichever pop-up is open.
void close_popup(Context& ctx);
// Opens the pop-up, or closes it when it is the open one.
void toggle_popup(Context& ctx, Id id);
bool is_popup_open(Context& ctx, Id id);

// A modal dialog marks itself each frame it is drawn (see dialogs::modal).
void mark_modal(Context& ctx);
// A modal dialog was drawn in this frame or the one before.
bool modal_open(Context& ctx);

// A pop-up (ours or ImGui's) or a modal dialog is open: Escape and the
// pointer belong to it.
bool any_popup_open(Context& ctx);

struct PopupOptions {
  float min_width = 0.0f;  // the pop-up is at least as wide as this and as its button
  float max_height = INF;  // the content region is never higher than this (or the room on screen)
  // Paints the toolkit's pop-up frame (shadow, window fill, outline, menu
  // rounding) around the content, inset by the style's menu margin. Without
  // it the caller paints its own background; the margin is then `margin`.
  bool framed = true;
  std::optional<Margin> margin = std::nullopt;  // unset: the style's menu margin when framed, none otherwise
};

// The gap between the button and the pop-up, and the least distance kept from the window's edges.
inline constexpr float POPUP_GAP = 4.0f;

struct PopupOpen {
  bool shown = false;
  Ui ui;         // the content region (top-down)
  Rect outer;    // the pop-up's rectangle (frame included)
  Id id;
  ShapeSlot frame_slot;
  bool framed = true;
  Margin margin;
  float min_width = 0.0f;
  bool window = false;
};
PopupOpen popup_begin(Context& ctx, Id id, const Rect& anchor, const PopupOptions& opts);
// Paints the frame, measures the pop-up and closes it on a press outside it.
void popup_end(Context& ctx, PopupOpen& open);

// Shows the pop-up below `anchor` (left edges aligned; above it when there is
// more room there and it does not fit below; moved left to stay on screen)
// while it is the open one. Returns what add_contents(Ui&) returned, none
// when not shown; for void content, whether it was shown.
template <typename F>
auto popup_below(Context& ctx, Id id, const Rect& anchor, const PopupOptions& opts, F&& add_contents) {
  using R = std::invoke_result_t<F, Ui&>;
  PopupOpen open = popup_begin(ctx, id, anchor, opts);
  struct Ender {
    Context& c;
    PopupOpen& o;
    ~Ender() { popup_end(c, o); }
  } ender{ctx, open};
  if constexpr (std::is_void_v<R>) {
    if (!open.shown) return false;
    std::forward<F>(add_contents)(open.ui);
    return true;
  } else {
    if (!open.shown) return std::optional<R>();
    return std::optional<R>(std::forward<F>(add_contents)(open.ui));
  }
}

// Where the open pop-up lay last frame (frame included), if it is shown.
std::optional<Rect> popup_rect(Context& ctx, Id id);

}  // namespace ui::tk

// Docked panels: the shell carves each frame's screen into strips along its
// edges (top bar, dock bar, side panels) and a central area with what is left.
// Each panel is a borderless ImGui window underneath, so a panel keeps what
// lies beneath it from taking its clicks, and floating layers (toasts,
// dialogs) begun later in the frame stack above every panel.
//
//   tk::panels::docked(ctx, {.id = Id::make("top_bar"), .side = Side::Top, .size = 74,
//                            .frame = {.inner_margin = Margin::symmetric(16, 0)}},
//                      [&](tk::Ui& ui) { ... });
//   tk::panels::central(ctx, Id::make("central"), [&](tk::Ui& ui) { ... });
//
// The space still free starts each frame (and again between frames) as the
// screen rectangle. Docked panels are brought to the front in call order;
// the central area is put behind them all; ImGui tooltips and popups and the
// floating layers of the frame stay above every panel whatever the order of
// calls. Outside a frame (or for a panel squeezed to nothing) the panels only
// lay out their content, nothing is drawn.
#pragma once

#include <cstdint>
#include <type_traits>
#include <utility>

#include "ui/tk/anim.hpp"
#include "ui/tk/context.hpp"
#include "ui/tk/ui.hpp"

namespace ui::tk::panels {

enum class Side : uint8_t { Top, Bottom, Left, Right };

// What a panel paints behind its content and how far the content is inset.
struct PanelFrame {
  Color32 fill = TRANSPARENT;
  Stroke stroke{};             // drawn inside the panel's rectangle
  CornerRadius rounding{};
  Margin inner_margin{};
};

// Every field has an initialiser, so designated initialisers may leave any out.
struct PanelSpec {
  Id id{};
  Side side = Side::Top;
  float size = 0.0f;  // height of a top/bottom panel, width of a side panel, points
  PanelFrame frame{};
};

// The space not yet taken by this frame's panels.
Rect available(const Context& ctx);
// Takes a strip of `size` (clamped to what is free) from the given side and
// returns its rectangle; the panel functions below call it.
Rect take(Context& ctx, Side side, float size);

struct PanelOpen {
  Ui ui;               // content region: the panel's rectangle less the inner margin
  Rect rect;           // the whole panel
  bool window = false; // an ImGui window was begun and must be ended
};
PanelOpen panel_begin(Context& ctx, Id id, const Rect& rect, const PanelFrame& frame, bool behind);
// As panel_begin, with the frame and content laid out over `layout_rect` and
// everything clipped to `rect` (a panel showing part of itself).
PanelOpen panel_begin_clipped(Context& ctx, Id id, const Rect& rect, const Rect& layout_rect, const PanelFrame& frame,
                              bool behind);
// Where a panel of full size `full` lies when only `strip` of it shows at its
// side: the part beyond the strip's inner edge is hidden toward the screen edge.
Rect content_rect(Side side, const Rect& strip, float full);
void panel_end(Context& ctx, PanelOpen& open);

// Ends the panel as it goes out of scope: after the contents have made the
// result the panel functions below hand back.
struct PanelEnder {
  Context& ctx;
  PanelOpen& open;
  ~PanelEnder() { panel_end(ctx, open); }
};

// A panel docked at one side; runs add_contents(Ui&) and returns its result.
// A panel of size 0 or less takes nothing and draws nothing (add_contents is
// not called; the result is value-initialised).
template <typename F>
decltype(auto) docked(Context& ctx, const PanelSpec& spec, F&& add_contents) {
  using R = decltype(std::forward<F>(add_contents)(std::declval<Ui&>()));
  if (!(spec.size > 0.0f)) {
    if constexpr (std::is_void_v<R>) return;
    else return R{};
  }
  const Rect r = take(ctx, spec.side, spec.size);
  PanelOpen open = panel_begin(ctx, spec.id, r, spec.frame, false);
  const PanelEnder ender{ctx, open};
  return std::forward<F>(add_contents)(open.ui);
}

// A side panel whose width slides between 0 and spec.size as `open` changes,
// over `duration` seconds; nothing is taken or drawn while below one point.
// The content is laid out at the full width and clipped by the sliding panel.
template <typename F>
void animated(Context& ctx, const PanelSpec& spec, bool open, float duration, F&& add_contents) {
  const float full = spec.size > 0.0f ? spec.size : 0.0f;
  const float shown = full * animate_bool(ctx, spec.id, open, duration);
  if (!(shown >= 1.0f)) return;
  const Rect r = take(ctx, spec.side, shown);
  PanelOpen o = panel_begin_clipped(ctx, spec.id, r, content_rect(spec.side, r, full), spec.frame, false);
  const PanelEnder ender{ctx, o};
  std::forward<F>(add_contents)(o.ui);
}

// The central area: everything still free, drawn behind every panel.
template <typename F>
decltype(auto) central(Context& ctx, Id id, const PanelFrame& frame, F&& add_contents) {
  const Rect r = available(ctx);
  PanelOpen open = panel_begin(ctx, id, r, frame, true);
  const PanelEnder ender{ctx, open};
  return std::forward<F>(add_contents)(open.ui);
}

// The central area without a frame of its own.
template <typename F>
  requires std::is_invocable_v<F, Ui&>
decltype(auto) central(Context& ctx, Id id, F&& add_contents) {
  return central(ctx, id, PanelFrame{}, std::forward<F>(add_contents));
}

}  // namespace ui::tk::panels

// Two titled panels side by side that end on one line: both contents are
// laid out first, then each frame takes the taller one's height.
#pragma once

#include <algorithm>
#include <utility>

#include "ui/kit/kit_frames.hpp"
#include "ui/tk/ui.hpp"

namespace ui::hud {

// The pair at the next place in `ui`: `left` `left_w` wide, a `gap`, then
// `right` `right_w` wide; `height` is where their columns start measuring
// (a panel's own least height still holds).
template <typename L, typename R>
void panel_pair(tk::Ui& ui, const HudPanel& left, float left_w, const HudPanel& right, float right_w, float gap,
                float height, L&& left_body, R&& right_body) {
  const ImVec2 at = ui.available_rect_before_wrap().min;
  const tk::Layout down = tk::Layout::top_down(tk::Align::Min);
  tk::Ui l = ui.child(tk::Rect::from_min_size(at, {left_w, height}), down);
  tk::Ui r = ui.child(tk::Rect::from_min_size({at.x + left_w + gap, at.y}, {right_w, height}), down);
  l.set_min_width(left_w);
  r.set_min_width(right_w);
  frames_detail::PanelOpen lo = left.panel_begin(l);
  std::forward<L>(left_body)(lo.child);
  frames_detail::PanelOpen ro = right.panel_begin(r);
  std::forward<R>(right_body)(ro.child);
  const float bottom = std::max(lo.child.min_rect.max.y, ro.child.min_rect.max.y);
  lo.child.set_min_height(bottom - lo.child.max_rect.min.y);
  ro.child.set_min_height(bottom - ro.child.max_rect.min.y);
  // The later frame's background slot first: it lies inside the earlier one's.
  right.panel_end(r, ro);
  left.panel_end(l, lo);
  ui.allocate_rect_space(l.min_rect.union_with(r.min_rect));
}

}  // namespace ui::hud

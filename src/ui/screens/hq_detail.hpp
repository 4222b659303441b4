// What the headquarters' files share and nobody else uses: the panel frame
// of a fixed height and the scroll area of bounded height around a panel's
// list.
#pragma once

#include <algorithm>
#include <string_view>
#include <utility>

#include "ui/kit/kit_frames.hpp"
#include "ui/screens/hq.hpp"
#include "ui/tk/scroll.hpp"
#include "ui/tk/ui.hpp"

namespace ui::hq {

// The padding of every headquarters panel, and the body height it leaves
// under the title band: height - 34 - 2 x 10.
inline constexpr float HQ_PANEL_PADDING = 10.0f;
inline constexpr float HQ_PANEL_CHROME = 34.0f + 2.0f * HQ_PANEL_PADDING;
// What the capped scroll area takes from the height it is offered.
inline constexpr float CAPPED_SCROLL_LOSS = 2.0f;

// A titled panel of the headquarters with its padding and no chamfer, at
// least `height` high, over the width left.
inline hud::HudPanel hq_panel(std::string_view title, Color32 accent, Icon icon, float height) {
  hud::HudPanel p = hud::panel(title, accent, icon);
  p.padding = HQ_PANEL_PADDING;
  p.min_height = height;
  return p;
}

// Draws the panel around the body in a column of the given height.
template <typename F>
void fixed_panel(tk::Ui& ui, const hud::HudPanel& panel, float height, F&& body) {
  ui.allocate_ui_with_layout(ImVec2(ui.available_width(), height), tk::Layout::top_down(tk::Align::Min),
                             [&](tk::Ui& column) { panel.show(column, std::forward<F>(body)); });
}

// A vertical scroll area over the width left that takes the height its
// content needs, at most max(maximum - 2, 20); longer content scrolls.
template <typename F>
void capped_scroll(tk::Ui& ui, std::string_view id, float max_height, F&& content) {
  const float cap = capped_scroll_cap(max_height);
  ui.allocate_ui_with_layout(ImVec2(ui.available_width(), cap), tk::Layout::top_down(tk::Align::Min), [&](tk::Ui& r) {
    const tk::ScrollOptions opts{.horizontal = false,
                                 .vertical = true,
                                 .auto_shrink_width = false,
                                 .auto_shrink_height = true,
                                 .max_height = cap};
    tk::scroll_area(r, tk::Id::make(id), opts, std::forward<F>(content));
  });
}

}  // namespace ui::hq

// Segmented selectors: a row of equal segments in a dark chamfered track with
// a coloured pill that slides under the chosen one. The caller keeps the
// current value and passes it in mutably; a click writes it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/kit/hud.hpp"
#include "ui/kit/icons.hpp"
#include "ui/kit/theme.hpp"
#include "ui/tk/ui.hpp"

namespace ui::hud {

template <typename T>
struct SegItem {
  T value = {};
  icons::OptionalIcon icon = {};
  std::string_view label = {};
};

// What the painting and sensing of a selector needs of one item.
struct SegView {
  icons::OptionalIcon icon = {};
  std::string_view label = {};
};

// Sizes of a selector of height h: icon and label size, track cut.
struct SegMetrics {
  float icon_size = 0.0f;
  float label_size = 0.0f;
  float cut = 0.0f;
};
SegMetrics segmented_metrics(float height);
// Natural width of one item: its caption width plus the icon and gap.
float segment_natural_width(const tk::Painter& painter, const SegView& item, float height);
// 26 + the widest natural width (26 for no items).
float segment_auto_width(const tk::Painter& painter, std::span<const SegView> items, float height);

namespace seg_detail {
struct Outcome {
  tk::Response response;
  std::optional<std::size_t> clicked;  // the segment clicked this frame
};
// Lays out, senses and paints a selector whose selected index is `selected`
// (none chosen, and no pill, when it is past the last item).
Outcome run(tk::Ui& ui, tk::Id id, std::size_t selected, std::span<const SegView> items, float segment_width,
            float height, Color32 accent);
}  // namespace seg_detail

namespace seg_detail {
// Runs a selector bound to `current`; a value that is none of the items
// shows the first item as chosen, or nothing when `unmatched_shows_none`.
template <typename T>
tk::Response bound(tk::Ui& ui, tk::Id id, T& current, std::span<const SegItem<T>> items, float segment_width,
                   float height, Color32 accent, bool unmatched_shows_none) {
  std::vector<SegView> views;
  views.reserve(items.size());
  std::size_t selected = items.size();
  for (std::size_t j = 0; j < items.size(); ++j) {
    views.push_back({items[j].icon, items[j].label});
    if (selected == items.size() && items[j].value == current) selected = j;
  }
  if (selected == items.size() && !unmatched_shows_none) selected = 0;
  Outcome out = run(ui, id, selected, views, segment_width, height, accent);
  if (out.clicked && !(items[*out.clicked].value == current)) {
    current = items[*out.clicked].value;
    out.response.mark_changed();
  }
  return out.response;
}
}  // namespace seg_detail

// Picks one value of the items. A segment width of 0 or less is automatic.
// The result senses hover only and is marked changed when a click changed the
// value in this call; the pill slides toward the new value from the next frame.
template <typename T, typename Src>
tk::Response segmented_ex(tk::Ui& ui, const Src& id_source, T& current, std::span<const SegItem<T>> items,
                          float segment_width, float height, Color32 accent) {
  return seg_detail::bound(ui, ui.id.with(id_source), current, items, segment_width, height, accent, false);
}

// One row of a choice laid out over several selectors bound to the same
// value: while the value is none of this row's items, no segment is chosen
// and no pill is drawn. Otherwise as segmented_ex.
template <typename T, typename Src>
tk::Response segmented_part(tk::Ui& ui, const Src& id_source, T& current, std::span<const SegItem<T>> items,
                            float segment_width, float height, Color32 accent) {
  return seg_detail::bound(ui, ui.id.with(id_source), current, items, segment_width, height, accent, true);
}

template <typename T, typename Src>
tk::Response segmented_ex(tk::Ui& ui, const Src& id_source, T& current, std::initializer_list<SegItem<T>> items,
                          float segment_width, float height, Color32 accent) {
  return segmented_ex(ui, id_source, current, std::span<const SegItem<T>>(items.begin(), items.size()), segment_width,
                      height, accent);
}

// Plain (value, label) pairs at this height, automatic width, accent blue.
inline constexpr float SEGMENTED_HEIGHT = 32.0f;
template <typename T, typename Src>
tk::Response segmented(tk::Ui& ui, const Src& id_source, T& current, std::span<const std::pair<T, std::string_view>> pairs) {
  std::vector<SegItem<T>> items;
  items.reserve(pairs.size());
  for (const auto& [value, label] : pairs) items.push_back({value, {}, label});
  return segmented_ex(ui, id_source, current, std::span<const SegItem<T>>(items), 0.0f, SEGMENTED_HEIGHT,
                      theme::ACCENT_BLUE);
}

// The width `segmented` takes for these pairs (a screen asks before it puts
// the selector in its title band).
template <typename T>
float segmented_width(const tk::Painter& painter, std::span<const std::pair<T, std::string_view>> pairs) {
  std::vector<SegView> views;
  views.reserve(pairs.size());
  for (const auto& pair : pairs) views.push_back({{}, pair.second});
  return float(views.size()) * segment_auto_width(painter, views, SEGMENTED_HEIGHT);
}

template <typename T, typename Src>
tk::Response segmented(tk::Ui& ui, const Src& id_source, T& current,
                       std::initializer_list<std::pair<T, std::string_view>> pairs) {
  return segmented(ui, id_source, current, std::span<const std::pair<T, std::string_view>>(pairs.begin(), pairs.size()));
}

}  // namespace ui::hud

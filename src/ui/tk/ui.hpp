// Layout regions, ids and interaction results.
//
// A Ui is a region with a maximum rectangle and a layout direction that hands
// each widget the rectangle it asks for, one after another, and keeps the
// rectangle used so far. Interaction is sensed geometrically from ImGui's
// pointer input: hover-only sensing never claims ImGui's hovered id.
#pragma once

#include <cstdint>
#include <string_view>
#include <utility>

#include "ui/tk/painter.hpp"
#include "ui/tk/style.hpp"

namespace ui::tk {

struct Context;

// A widget id: a 64-bit hash of a parent id and a source.
struct Id {
  uint64_t value = 0;

  static Id make(std::string_view source);
  Id with(std::string_view source) const;
  Id with(uint64_t source) const;
  bool operator==(const Id&) const = default;
};

struct Sense {
  bool click = false;
  bool drag = false;

  static constexpr Sense hover() { return {}; }
  static constexpr Sense clicks() { return {true, false}; }
  static constexpr Sense drags() { return {false, true}; }
  static constexpr Sense click_and_drag() { return {true, true}; }
  bool operator==(const Sense&) const = default;
};

struct Response {
  Rect rect;
  Id id;
  Sense sense;
  bool enabled = true;
  bool hovered = false;            // the pointer is over the rectangle (and its clip)
  bool clicked = false;            // primary button released here after a press here
  bool secondary_clicked = false;
  bool double_clicked = false;
  bool is_pointer_button_down_on = false;
  bool dragged = false;
  bool drag_started = false;
  bool drag_stopped = false;
  bool changed = false;            // set by widgets that edit a value
  ImVec2 drag_delta{0, 0};

  // Sets the pointing-hand cursor while hovered and enabled; returns itself.
  Response& on_hover_cursor_hand();
};

enum class Direction : uint8_t { LeftToRight, RightToLeft, TopDown, BottomUp };

struct Layout {
  Direction main_dir = Direction::TopDown;
  bool main_wrap = false;
  Align cross_align = Align::Min;
  bool cross_justify = false;

  static constexpr Layout left_to_right(Align valign) { return {Direction::LeftToRight, false, valign, false}; }
  static constexpr Layout right_to_left(Align valign) { return {Direction::RightToLeft, false, valign, false}; }
  static constexpr Layout top_down(Align halign) { return {Direction::TopDown, false, halign, false}; }
  static constexpr Layout bottom_up(Align halign) { return {Direction::BottomUp, false, halign, false}; }
  Layout with_main_wrap(bool w) const { Layout l = *this; l.main_wrap = w; return l; }
  Layout with_cross_justify(bool j) const { Layout l = *this; l.cross_justify = j; return l; }

  bool is_horizontal() const { return main_dir == Direction::LeftToRight || main_dir == Direction::RightToLeft; }
  bool prefer_right_to_left() const {
    return main_dir == Direction::RightToLeft || (!is_horizontal() && cross_align == Align::Max);
  }
  bool operator==(const Layout&) const = default;
};

struct Ui {
  Context* ctx = nullptr;
  Id id;
  Painter painter;
  Layout layout;
  Rect max_rect;
  Rect min_rect = Rect::nothing();  // used so far
  Rect cursor;                      // where the next item goes (region left along the main axis)
  float row_extent = 0.0f;          // wrapping layouts: far edge of the current row on the cross axis
  Spacing spacing;                  // a copy: changing it affects this region only
  uint64_t next_auto_id = 0;
  bool enabled = true;

  // Space still free along the main axis before wrapping, full cross extent.
  Rect available_rect_before_wrap() const;
  ImVec2 available_size() const { return available_rect_before_wrap().size(); }
  bool is_rect_visible(const Rect& r) const { return painter.is_visible(r); }
  Id next_id() { return id.with(next_auto_id++); }

  // Takes exactly `size` at the next position (aligned on the cross axis).
  std::pair<Rect, Response> allocate_exact_size(ImVec2 size, Sense sense);
  // Takes `rect` as if a widget had been placed there.
  void allocate_rect_space(const Rect& rect);
  void add_space(float amount);

  Response interact(const Rect& rect, Id id, Sense sense) const;

  // A region inside this one over max_rect, sharing the painter and spacing.
  Ui child(const Rect& max_rect, Layout layout);

  // Runs add_contents in a child region with `layout` over the space left
  // (at least `initial_size`), then takes the space it used.
  template <typename F>
  Response with_layout_sized(ImVec2 initial_size, Layout layout, F&& add_contents);
  template <typename F>
  Response with_layout(Layout l, F&& add_contents) {
    return with_layout_sized(ImVec2(0, 0), l, std::forward<F>(add_contents));
  }
  // A row as wide as the space left and as high as an interactive widget,
  // items centred (horizontal) or aligned at the top (horizontal_top).
  template <typename F>
  Response horizontal(F&& add_contents);
  template <typename F>
  Response horizontal_top(F&& add_contents);
  template <typename F>
  Response vertical(F&& add_contents) {
    return with_layout(Layout::top_down(Align::Min), std::forward<F>(add_contents));
  }
  // The same layout in a sub-region: spacing changes inside stay inside.
  template <typename F>
  Response scope(F&& add_contents) {
    return with_layout(layout, std::forward<F>(add_contents));
  }

  // A text label in the style's text colour and body font unless the rich
  // text says otherwise; wraps at the space left in vertical layouts.
  Response label(const RichText& text);
};

// A root region over `rect` drawing with `painter`.
Ui root_ui(Context& ctx, Id id, const Rect& rect, const Painter& painter, Layout layout = Layout::top_down(Align::Min));

template <typename F>
Response Ui::with_layout_sized(ImVec2 initial_size, Layout l, F&& add_contents) {
  Rect avail = available_rect_before_wrap();
  if (initial_size.x > 0.0f || initial_size.y > 0.0f) {
    const ImVec2 size(initial_size.x > 0.0f ? initial_size.x : avail.width(),
                      initial_size.y > 0.0f ? initial_size.y : avail.height());
    // The sized child starts where the next item would go.
    auto origin = [&]() -> ImVec2 {
      switch (layout.main_dir) {
        case Direction::LeftToRight: return {avail.min.x, avail.min.y};
        case Direction::RightToLeft: return {avail.max.x - size.x, avail.min.y};
        case Direction::TopDown: return {avail.min.x, avail.min.y};
        case Direction::BottomUp: return {avail.min.x, avail.max.y - size.y};
      }
      return avail.min;
    }();
    avail = Rect::from_min_size(origin, size);
  }
  Ui c = child(avail, l);
  add_contents(c);
  const Rect used = c.min_rect;
  allocate_rect_space(used);
  return interact(used, c.id, Sense::hover());
}

template <typename F>
Response Ui::horizontal(F&& add_contents) {
  const Layout l = layout.prefer_right_to_left() ? Layout::right_to_left(Align::Center) : Layout::left_to_right(Align::Center);
  return with_layout_sized(ImVec2(available_size().x, spacing.interact_size.y), l, std::forward<F>(add_contents));
}

template <typename F>
Response Ui::horizontal_top(F&& add_contents) {
  const Layout l = layout.prefer_right_to_left() ? Layout::right_to_left(Align::Min) : Layout::left_to_right(Align::Min);
  return with_layout_sized(ImVec2(available_size().x, spacing.interact_size.y), l, std::forward<F>(add_contents));
}

}  // namespace ui::tk

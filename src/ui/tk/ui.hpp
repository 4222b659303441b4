// Layout regions, ids and interaction results.
//
// A Ui is a region with a maximum rectangle and a layout direction that hands
// each widget the rectangle it asks for, one after another, and keeps the
// rectangle used so far. Children, scopes and frames are regions inside it.
//
// Interaction works with ImGui's own bookkeeping so our widgets and ImGui's
// (text fields, scroll bars, popups) never both take one press:
// - a widget that senses clicks or drags claims ImGui's hovered id when the
//   pointer is over it and nothing submitted earlier in the frame claimed it
//   (so content drawn before its container's interaction wins over the
//   container); a press makes it ImGui's active id until the button is let go;
// - hover-only sensing is purely geometric and never claims anything, so a
//   hover-only area never takes a click from a widget under or over it;
// - the pointer counts as over a rectangle only inside the painter's clip and
//   when no ImGui window other than the one drawn into covers it.
//
// Background slots: a container reserves a slot in the draw list before its
// content and fills it afterwards, so its background lies beneath the content
// although it is painted later (ImDrawListSplitter underneath; slots nest).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "ui/tk/cursor.hpp"
#include "ui/tk/id.hpp"
#include "ui/tk/painter.hpp"
#include "ui/tk/style.hpp"

namespace ui::tk {

struct Context;

struct Sense {
  bool click = false;
  bool drag = false;

  static constexpr Sense hover() { return {}; }
  static constexpr Sense clicks() { return {true, false}; }
  static constexpr Sense drags() { return {false, true}; }
  static constexpr Sense click_and_drag() { return {true, true}; }
  bool interactive() const { return click || drag; }
  bool operator==(const Sense&) const = default;
};

struct Response {
  Rect rect;
  Id id;
  Sense sense;
  bool enabled = true;
  bool hovered = false;            // the pointer is over the widget and (if it senses clicks) the widget has it
  bool contains_pointer = false;   // the pointer is over the rectangle, whoever has it
  bool clicked = false;            // primary button released over the widget after a press on it
  bool secondary_clicked = false;
  bool double_clicked = false;
  bool is_pointer_button_down_on = false;  // pressed on this widget and still held
  bool dragged = false;
  bool drag_started = false;
  bool drag_stopped = false;
  bool changed = false;            // set by widgets that edit a value
  bool lost_focus = false;         // a text editor let the keyboard go this frame
  ImVec2 drag_delta{0, 0};

  void mark_changed() { changed = true; }
  // Sets the pointing-hand cursor while hovered and enabled; returns itself.
  Response& on_hover_cursor_hand();
  // Sets the cursor while hovered (enabled or not).
  Response& on_hover_cursor(CursorIcon icon);
  // Shows a tooltip with the text while hovered.
  Response& on_hover_text(std::string_view text);
  // Both widgets as one: rectangles joined, flags of either.
  Response union_with(const Response& other) const;
};

// A container's interaction result together with what its content returned.
template <typename R>
struct InnerResponse {
  R inner;
  Response response;
};
template <>
struct InnerResponse<void> {
  Response response;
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

// A reserved place in a draw list (see Ui::reserve_shape_slot).
struct ShapeSlot {
  ImDrawList* list = nullptr;
  uint64_t serial = 0;  // 0: nothing reserved (no list to draw into)
};

struct Ui {
  Context* ctx = nullptr;
  Id id;                            // persistent id: children and widgets derive theirs from it
  Painter painter;
  Layout layout;
  Rect max_rect;
  Rect min_rect = Rect::nothing();  // used so far
  Rect cursor;                      // where the next item goes (region left along the main axis)
  float row_extent = 0.0f;          // wrapping layouts: far edge of the current row on the cross axis
  Spacing spacing;                  // a copy: changing it affects this region only
  uint64_t next_auto_id = 0;
  bool enabled = true;
  bool visible = true;

  // ---- space ----
  // Space still free along the main axis before wrapping, full cross extent
  // (in a wrapping row: the extent of the row being filled).
  Rect available_rect_before_wrap() const;
  ImVec2 available_size() const { return available_rect_before_wrap().size(); }
  float available_width() const { return available_size().x; }
  Rect used_rect() const { return min_rect; }
  bool is_rect_visible(const Rect& r) const { return visible && painter.is_visible(r); }
  bool is_visible() const { return visible; }
  // Nothing drawn in this region (or its children) shows; layout and input go on.
  void set_invisible();
  // Widgets of this region (and children made afterwards) sense hover only.
  void set_enabled(bool e) { enabled = enabled && e; }
  bool is_enabled() const { return enabled; }

  // Grow the used rectangle to at least this size, measured from the start of
  // the region along the main axis and placed by the alignment across it.
  void set_min_width(float width);
  void set_min_height(float height);
  void set_min_size(ImVec2 size) { set_min_width(size.x); set_min_height(size.y); }

  // Takes exactly `size` at the next position (aligned on the cross axis);
  // the widget's id is the next automatic id.
  std::pair<Rect, Response> allocate_exact_size(ImVec2 size, Sense sense);
  // Takes `rect` as space and senses it under the next automatic id.
  Response allocate_rect(const Rect& rect, Sense sense);
  // Takes `rect` as if a widget had been placed there.
  void allocate_rect_space(const Rect& rect);
  void add_space(float amount);

  // ---- ids and interaction ----
  Id next_id() { return id.with(next_auto_id++); }
  Response interact(const Rect& rect, Id id, Sense sense) const;
  // The pointer is over r (inside this region's clip, not under another window).
  bool rect_contains_pointer(const Rect& r) const;

  // ---- background slots ----
  // Reserves a place in this region's draw list for shapes given later; they
  // will lie beneath everything drawn into the list after this call. Every
  // slot must be filled, innermost first; one left open is closed empty when
  // an enclosing slot is filled or the frame ends.
  ShapeSlot reserve_shape_slot() const;
  // Fills a slot with shapes (in painting order) through this region's
  // painter; an invisible region only closes it.
  void fill_shape_slot(ShapeSlot slot, std::span<const Shape> shapes) const;

  // ---- child regions ----
  // A region inside this one over max_rect, sharing the painter and spacing,
  // with the next automatic id (or the given one).
  Ui child(const Rect& max_rect, Layout layout);
  Ui child_with_id(const Rect& max_rect, Layout layout, Id child_id);

  // Runs add_contents in a child region with `layout` over a rectangle of
  // `size` at the next position (a zero component: all the space left), then
  // takes the space the child used. The response senses hover.
  template <typename F>
  auto allocate_ui_with_layout(ImVec2 size, Layout layout, F&& add_contents)
      -> InnerResponse<std::invoke_result_t<F, Ui&>>;
  template <typename F>
  Response with_layout_sized(ImVec2 initial_size, Layout l, F&& add_contents) {
    return allocate_ui_with_layout(initial_size, l, std::forward<F>(add_contents)).response;
  }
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
  // Cells placed from the right edge leftwards: in a row, over the space the
  // row has left (so a row may hold cells on the left and on the right); in a
  // vertical layout, a row as wide as the space left and as high as an
  // interactive widget. Items are centred vertically.
  //   ui.horizontal([&](tk::Ui& row) {
  //     row.label("Fuel");
  //     row.right_to_left([&](tk::Ui& cells) { cells.label("R 1.2M"); cells.label("per day"); });
  //   });
  template <typename F>
  Response right_to_left(F&& add_contents);
  // `n` columns of equal width side by side over the space left (the item
  // spacing between them), each a top-down region with an automatic id;
  // add_contents(std::span<Ui>) fills them. The row takes the space left in
  // width and the tallest column's height. Returns what add_contents returned.
  //   ui.columns(3, [&](std::span<tk::Ui> c) { c[0].label("Cash"); c[1].label("Debt"); c[2].label("Value"); });
  template <typename F>
  decltype(auto) columns(std::size_t n, F&& add_contents);
  // The rectangles of n equal columns over `area` with `gap` between them.
  static std::vector<Rect> column_rects(const Rect& area, std::size_t n, float gap);

  // The same layout in a sub-region: spacing changes inside stay inside.
  template <typename F>
  Response scope(F&& add_contents) {
    return with_layout(layout, std::forward<F>(add_contents));
  }
  // A sub-region with the same layout whose id is `scope_id` and whose used
  // rectangle is sensed with `sense` after the content ran (so widgets of the
  // content get the pointer first).
  template <typename F>
  auto scope_sensed(Id scope_id, Sense sense, F&& add_contents) -> InnerResponse<std::invoke_result_t<F, Ui&>>;
  // A sub-region whose ids derive from this region's id and `source`
  // (stable where automatic ids are not, e.g. in lists that change).
  template <typename T, typename F>
  auto push_id(const T& source, F&& add_contents) -> InnerResponse<std::invoke_result_t<F, Ui&>> {
    return scope_sensed(id.with(source), Sense::hover(), std::forward<F>(add_contents));
  }
  // A frame with inner margins and no look of its own: the content runs inset
  // by the margin; the frame takes the content's used rectangle grown by it.
  template <typename F>
  auto frame(Margin margin, F&& add_contents) -> InnerResponse<std::invoke_result_t<F, Ui&>>;

  // A text label in the style's text colour and body font unless the rich
  // text says otherwise; wraps at the space left in vertical layouts and at
  // the full row width in wrapping rows (moving to a new row if need be).
  Response label(const RichText& text);

 private:
  // Where a widget of `size` would go next, ignoring wrapping.
  Rect next_space(ImVec2 size) const;
};

// A root region over `rect` drawing with `painter`.
Ui root_ui(Context& ctx, Id id, const Rect& rect, const Painter& painter, Layout layout = Layout::top_down(Align::Min));

// Fills a slot through any painter on the slot's list (see Ui::fill_shape_slot).
ShapeSlot reserve_shape_slot(Context& ctx, const Painter& painter);
void fill_shape_slot(Context& ctx, const Painter& painter, ShapeSlot slot, std::span<const Shape> shapes);

namespace ui_detail {

// Runs f(child) and pairs its result (if any) with finish()'s response.
template <typename F, typename Finish>
auto run_inner(F&& f, Ui& child, Finish&& finish) -> InnerResponse<std::invoke_result_t<F, Ui&>> {
  using R = std::invoke_result_t<F, Ui&>;
  if constexpr (std::is_void_v<R>) {
    std::forward<F>(f)(child);
    return {finish()};
  } else {
    R r = std::forward<F>(f)(child);
    return {std::move(r), finish()};
  }
}

}  // namespace ui_detail

template <typename F>
auto Ui::allocate_ui_with_layout(ImVec2 size, Layout l, F&& add_contents)
    -> InnerResponse<std::invoke_result_t<F, Ui&>> {
  Rect avail = available_rect_before_wrap();
  if (size.x > 0.0f || size.y > 0.0f) {
    const ImVec2 sz(size.x > 0.0f ? size.x : avail.width(), size.y > 0.0f ? size.y : avail.height());
    // The sized child starts where the next item would go.
    ImVec2 origin = avail.min;
    if (layout.main_dir == Direction::RightToLeft) origin = {avail.max.x - sz.x, avail.min.y};
    if (layout.main_dir == Direction::BottomUp) origin = {avail.min.x, avail.max.y - sz.y};
    avail = Rect::from_min_size(origin, sz);
  }
  Ui c = child(avail, l);
  return ui_detail::run_inner(std::forward<F>(add_contents), c, [&] {
    const Rect used = c.min_rect;
    allocate_rect_space(used);
    return interact(used, c.id, Sense::hover());
  });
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

template <typename F>
Response Ui::right_to_left(F&& add_contents) {
  const Layout l = Layout::right_to_left(Align::Center);
  if (layout.is_horizontal()) return with_layout(l, std::forward<F>(add_contents));
  return with_layout_sized(ImVec2(available_size().x, spacing.interact_size.y), l, std::forward<F>(add_contents));
}

template <typename F>
decltype(auto) Ui::columns(std::size_t n, F&& add_contents) {
  const Rect avail = available_rect_before_wrap();
  std::vector<Ui> cols;
  cols.reserve(n);
  for (const Rect& r : column_rects(avail, n, spacing.item_spacing.x)) cols.push_back(child(r, Layout::top_down(Align::Min)));
  struct Finish {
    Ui& self;
    const Rect& avail;
    std::vector<Ui>& cols;
    ~Finish() {
      float bottom = avail.min.y;
      for (const Ui& c : cols)
        if (c.min_rect.is_finite()) bottom = std::max(bottom, c.min_rect.max.y);
      self.allocate_rect_space(Rect::from_xyxy(avail.min.x, avail.min.y, std::isfinite(avail.max.x) ? avail.max.x : avail.min.x, bottom));
    }
  } finish{*this, avail, cols};
  return std::forward<F>(add_contents)(std::span<Ui>(cols));
}

template <typename F>
auto Ui::scope_sensed(Id scope_id, Sense sense, F&& add_contents) -> InnerResponse<std::invoke_result_t<F, Ui&>> {
  Ui c = child_with_id(available_rect_before_wrap(), layout, scope_id);
  return ui_detail::run_inner(std::forward<F>(add_contents), c, [&] {
    const Rect used = c.min_rect;
    allocate_rect_space(used);
    return interact(used, scope_id, sense);
  });
}

template <typename F>
auto Ui::frame(Margin margin, F&& add_contents) -> InnerResponse<std::invoke_result_t<F, Ui&>> {
  const Rect avail = available_rect_before_wrap();
  const Rect inner = Rect::from_xyxy(avail.min.x + margin.left, avail.min.y + margin.top, avail.max.x - margin.right,
                                     avail.max.y - margin.bottom);
  Ui c = child(inner, layout);
  return ui_detail::run_inner(std::forward<F>(add_contents), c, [&] {
    const Rect outer = Rect::from_xyxy(c.min_rect.min.x - margin.left, c.min_rect.min.y - margin.top,
                                       c.min_rect.max.x + margin.right, c.min_rect.max.y + margin.bottom);
    allocate_rect_space(outer);
    return interact(outer, c.id, Sense::hover());
  });
}

}  // namespace ui::tk

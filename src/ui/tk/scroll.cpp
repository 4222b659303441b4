#include "ui/tk/scroll.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "ui/tk/context.hpp"
#include "ui/tk/memory.hpp"

namespace ui::tk {
namespace {

// What an area keeps between frames.
struct ScrollMemory {
  ImVec2 offset{0, 0};
  std::optional<ImVec2> content;       // content size recorded at the end of the last showing
  std::optional<ImVec2> request;       // offset asked for by set_scroll_offset
  // ImGui keeps its windows as long as its context, which this memory shares.
  ImGuiWindow* window = nullptr;       // the ImGui window scrolled last time
  ImGuiWindow* parent = nullptr;       // the window it was a child of (null: a window of its own)
  float right_gap = 0.0f;              // how far short of the width offered the content ended last time
};

ScrollMemory& memory(Context& ctx, Id id) {
  return temp_get_or_insert_with<ScrollMemory>(ctx, id, [] { return ScrollMemory{}; });
}

// Which ImGui windows are areas that scroll vertically: content drawn into
// one has no bottom edge, since that area scrolls on to whatever runs past it.
Id scrolls_down_key(const ImGuiWindow* window) {
  return Id::from(std::pair<std::string_view, uint64_t>("tk_scrolls_down", uint64_t(uintptr_t(window))));
}

bool scrolls_down(Context& ctx, const ImGuiWindow* window) {
  if (window == nullptr) return false;
  const bool* v = temp_get_mut<bool>(ctx, scrolls_down_key(window));
  return v != nullptr && *v;
}

// Whether the parent draws into such an area's window.
bool parent_scrolls_down(const Ui& parent) {
  const Context& c = *parent.ctx;
  if (c.imgui == nullptr || !c.in_frame || parent.painter.list == nullptr) return false;
  const ImGuiWindow* const cur = c.imgui->CurrentWindow;
  if (cur == nullptr || cur->DrawList != parent.painter.list) return false;
  return scrolls_down(*parent.ctx, cur);
}

constexpr ImGuiWindowFlags AREA_FLAGS = ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoSavedSettings |
                                        ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoMove |
                                        ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoFocusOnAppearing;

float finite_or(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

// Keeps a child window right after its parent (and the parent's earlier
// children) in ImGui's display order: hovering walks that order, and a parent
// brought to the front must not end up over its own children.
void place_after_parent(ImGuiContext& g, ImGuiWindow* child) {
  ImGuiWindow* const parent = child->ParentWindow;
  if (parent == nullptr) return;
  ImVector<ImGuiWindow*>& ws = g.Windows;
  int ci = -1;
  for (int i = 0; i < ws.Size; ++i)
    if (ws[i] == child) ci = i;
  if (ci < 0) return;
  ws.erase(ws.Data + ci);
  int pi = -1;
  for (int i = 0; i < ws.Size; ++i)
    if (ws[i] == parent) pi = i;
  if (pi < 0) {
    ws.push_back(child);
    return;
  }
  // After the parent's descendants begun before this child in the frame.
  int at = pi + 1;
  auto descends = [&](const ImGuiWindow* w) {
    for (const ImGuiWindow* p = w->ParentWindow; p != nullptr; p = p->ParentWindow)
      if (p == parent) return true;
    return false;
  };
  while (at < ws.Size && descends(ws[at]) && ws[at]->LastFrameActive == g.FrameCount) ++at;
  ws.insert(ws.Data + at, child);
}

}  // namespace

// ---- scroll_begin's steps ----

namespace {

// The most an area may take: the width left in the parent, and a height of
// its own cap or what shows of the parent. Inside an area that scrolls
// vertically the parent's bottom is only where its first screenful ends.
// Capped there, an area near it would be squeezed for good (what it lays out
// below is cut, its bar drawn over the rest), so there an area keeps to its
// own cap: one that does not scroll vertically and shrinks to its content
// shows all of it and the parent scrolls to it; one with a cap of its own
// takes up to that cap. Without a cap, an area that fills the space, or a
// vertical one, still ends where the parent's screenful does (its content
// sizes itself to what shows).
ImVec2 area_max_size(const Ui& parent, const Rect& avail, const ScrollOptions& opts) {
  const float own_cap = opts.max_height > 0.0f ? opts.max_height : 0.0f;
  const bool open_below = parent_scrolls_down(parent);
  float max_h = std::min(avail.height(), own_cap);
  if (open_below && !opts.vertical) max_h = own_cap;
  if (open_below && opts.vertical && std::isfinite(own_cap)) max_h = own_cap;
  return ImVec2(avail.width(), max_h);
}

// The area's size: on a shrinking axis it fits last frame's content (it asks
// for another frame when the content changed size); `page` is what shows of
// the parent, the height of an uncapped area until its content is known.
ImVec2 area_size(const ScrollOptions& opts, ImVec2 max, float page, const std::optional<ImVec2>& last, float bar) {
  const bool known = last.has_value();
  const ImVec2 content = known ? *last : ImVec2(0, 0);
  float w = max.x;
  float h = max.y;
  for (int pass = 0; pass < 2; ++pass) {
    // A bar on one axis takes room from the other; two passes settle it.
    const bool bar_y = opts.vertical && known && content.y > h + 0.5f;
    const bool bar_x = opts.horizontal && known && content.x > w - (bar_y ? bar : 0.0f) + 0.5f;
    w = opts.auto_shrink_width && known ? std::min(max.x, content.x + (bar_y ? bar : 0.0f)) : max.x;
    const float needs = content.y + (bar_x ? bar : 0.0f);
    const float fill = std::isfinite(max.y) ? max.y : std::min(page, max.y);
    h = opts.auto_shrink_height && known ? std::min(max.y, needs) : fill;
  }
  w = std::max(finite_or(w, known ? content.x : 0.0f), 0.0f);
  h = std::max(finite_or(h, known ? content.y : 0.0f), 0.0f);
  return ImVec2(w, h);
}

// At the next place in the parent; right-to-left and bottom-up layouts fill
// from their far edge.
Rect area_rect(const Ui& parent, const Rect& avail, ImVec2 size) {
  Rect outer = Rect::from_min_size(avail.min, size);
  if (parent.layout.main_dir == Direction::RightToLeft && std::isfinite(avail.max.x))
    outer = outer.translate(ImVec2(avail.width() - size.x, 0));
  if (parent.layout.main_dir == Direction::BottomUp && std::isfinite(avail.max.y))
    outer = outer.translate(ImVec2(0, avail.height() - size.y));
  return outer;
}

// What the content draws through: the part shown and its painter.
struct AreaView {
  ImVec2 visible;
  Painter painter;
};

// The wheel over an area that only scrolls sideways moves it sideways.
void wheel_sideways(const ImGuiContext& g, ScrollMemory& mem, const ScrollOpen& open, const ScrollOptions& opts) {
  if (mem.window != nullptr && mem.parent == open.parent_window && opts.horizontal && !opts.vertical &&
      g.HoveredWindow == mem.window && g.IO.MouseWheel != 0.0f && !g.IO.KeyShift && !g.IO.KeyCtrl) {
    const float step = std::floor(std::min(5.0f * g.FontSize, mem.window->InnerRect.GetWidth() * 0.67f));
    mem.request = ImVec2(mem.window->Scroll.x - g.IO.MouseWheel * step, mem.window->Scroll.y);
  }
}

// Begins the area's ImGui window: a child of the window the parent draws
// into, or a window of its own on a screen layer (behind the windows for the
// background layer, in front for the foreground), kept in display order.
ImGuiWindow* begin_area_window(ImGuiContext& g, ScrollOpen& open, const ScrollOptions& opts, const Painter& painter,
                               ImVec2 size) {
  ImGuiWindow* const cur = g.CurrentWindow;
  const bool child = open.parent_window != nullptr;
  ImGuiWindowFlags flags = AREA_FLAGS;
  if (opts.horizontal) flags |= ImGuiWindowFlags_HorizontalScrollbar;
  if (!opts.vertical && !opts.horizontal) flags |= ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse;
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowMinSize, ImVec2(1, 1));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_ChildBorderSize, 0.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_ChildRounding, 0.0f);
  // The scroll bars fade with the region.
  ImGui::PushStyleVar(ImGuiStyleVar_Alpha, g.Style.Alpha * std::clamp(painter.opacity, 0.0f, 1.0f));
  bool back = false;
  if (child) {
    // The child starts at the area's corner; the parent's own cursor is put
    // back afterwards so the area does not count as content of the parent.
    open.parent_cursor = cur->DC.CursorPos;
    open.parent_cursor_max = cur->DC.CursorMaxPos;
    open.parent_ideal_max = cur->DC.IdealMaxPos;
    ImGui::SetCursorScreenPos(open.outer.min);
    ImGui::BeginChild(ImGuiID(open.id.imgui_id()), size, false, flags);
  } else {
    const auto* vp = static_cast<const ImGuiViewportP*>(g.Viewports[0]);
    back = painter.list == vp->DrawLists[0];
    ImGui::SetNextWindowPos(open.outer.min);
    ImGui::SetNextWindowSize(size);
    const std::string name =
        fmt::format("{}{:016x}", back ? scroll_detail::BACK_PREFIX : scroll_detail::FRONT_PREFIX, open.id.value);
    ImGui::Begin(name.c_str(), nullptr, flags | (ImGuiWindowFlags_NoDecoration & ~ImGuiWindowFlags_NoScrollbar));
  }
  ImGui::PopStyleVar(7);
  ImGuiWindow* const win = g.CurrentWindow;
  if (child) {
    place_after_parent(g, win);
  } else if (back) {
    ImGui::BringWindowToDisplayBack(win);
  } else {
    ImGui::BringWindowToDisplayFront(win);
  }
  return win;
}

// The area as an ImGui window, which scrolls, clips and draws the bars.
AreaView open_window(Context& ctx, ScrollMemory& mem, ScrollOpen& open, const ScrollOptions& opts, Painter painter,
                     ImVec2 size) {
  ImGuiContext* const prev = make_current(ctx);
  ImGuiContext& g = *ctx.imgui;
  ImGuiWindow* const cur = g.CurrentWindow;
  const bool child = cur != nullptr && painter.list != nullptr && cur->DrawList == painter.list;
  open.parent_window = child ? cur : nullptr;

  wheel_sideways(g, mem, open, opts);
  // A requested offset goes to the window before it begins, so it shows this frame.
  const bool same_window = mem.window != nullptr && mem.parent == open.parent_window;
  if (mem.request && same_window) {
    ImGui::SetScrollX(mem.window, std::max(mem.request->x, 0.0f));
    ImGui::SetScrollY(mem.window, std::max(mem.request->y, 0.0f));
  }
  ImGuiWindow* const win = begin_area_window(g, open, opts, painter, size);
  if (mem.request && !same_window) {
    // A window new to this frame scrolls from the next one on.
    ImGui::SetScrollX(win, std::max(mem.request->x, 0.0f));
    ImGui::SetScrollY(win, std::max(mem.request->y, 0.0f));
  } else {
    mem.request.reset();
  }
  mem.window = win;
  mem.parent = open.parent_window;
  temp_insert(ctx, scrolls_down_key(win), opts.vertical);
  mem.offset = win->Scroll;
  open.window = true;

  const Rect inner_rect = Rect::from_min_max(win->InnerRect.Min, win->InnerRect.Max);
  const Rect clip = Rect::from_min_max(win->InnerClipRect.Min, win->InnerClipRect.Max);
  painter.list = win->DrawList;
  painter = painter.with_clip_rect(clip.intersect(inner_rect));
  open.origin = inner_rect.min - win->Scroll;
  if (prev != nullptr && prev != ctx.imgui) ImGui::SetCurrentContext(prev);
  return {inner_rect.size(), painter};
}

// With nothing to draw into, or no room, the area only lays out its content:
// at the remembered offset, inside where the bars would be.
AreaView measure_only(ScrollMemory& mem, ScrollOpen& open, const ScrollOptions& opts, const Painter& painter,
                      ImVec2 size, float bar) {
  const bool known = mem.content.has_value();
  const ImVec2 content = known ? *mem.content : ImVec2(0, 0);
  const bool bar_y = opts.vertical && known && content.y > size.y + 0.5f;
  const bool bar_x = opts.horizontal && known && content.x > size.x + 0.5f;
  const ImVec2 visible(std::max(size.x - (bar_y ? bar : 0.0f), 0.0f), std::max(size.y - (bar_x ? bar : 0.0f), 0.0f));
  ImVec2 off = mem.offset;
  if (known) {
    off.x = std::clamp(off.x, 0.0f, std::max(content.x - visible.x, 0.0f));
    off.y = std::clamp(off.y, 0.0f, std::max(content.y - visible.y, 0.0f));
  }
  if (!opts.horizontal) off.x = 0.0f;
  if (!opts.vertical) off.y = 0.0f;
  mem.offset = off;  // a request stays for the window to take up
  open.origin = open.outer.min - off;
  return {visible, painter.with_clip_rect(Rect::from_min_size(open.outer.min, visible))};
}

// The content's region is the visible part: the content tries to keep within
// it (text wraps at its width, fill-the-space widgets fill what shows) and
// what grows past it is scrolled to. It lays out as the parent does, but from
// the origin on a scrolled axis (what overflows past the origin could not be
// reached).
Ui content_ui(const Ui& parent, const ScrollOpen& open, const ScrollOptions& opts, const Painter& painter) {
  const Rect content_rect = Rect::from_min_size(open.origin, open.visible);
  Layout layout = parent.layout;
  if (opts.horizontal && layout.main_dir == Direction::RightToLeft) layout.main_dir = Direction::LeftToRight;
  if (opts.vertical && layout.main_dir == Direction::BottomUp) layout.main_dir = Direction::TopDown;
  Ui inner = root_ui(*parent.ctx, open.id.with(std::string_view("content")), content_rect, painter, layout);
  inner.painter = painter;
  inner.spacing = parent.spacing;
  inner.enabled = parent.enabled;
  inner.visible = parent.visible;
  if (!parent.visible) inner.painter = inner.painter.with_opacity(0.0f);
  return inner;
}

}  // namespace

ScrollOpen scroll_begin(Ui& parent, Id id, const ScrollOptions& opts) {
  Context& ctx = *parent.ctx;
  ScrollMemory& mem = memory(ctx, id);
  ScrollOpen open;
  open.id = id;
  open.horizontal = opts.horizontal;
  open.vertical = opts.vertical;
  open.auto_shrink_width = opts.auto_shrink_width;
  open.auto_shrink_height = opts.auto_shrink_height;

  const Rect avail = parent.available_rect_before_wrap();
  const float bar = style(ctx).spacing.scroll_bar_width;
  open.max_size = area_max_size(parent, avail, opts);
  if (mem.content) open.assumed = *mem.content;
  const ImVec2 size = area_size(opts, open.max_size, avail.height(), mem.content, bar);
  open.outer = area_rect(parent, avail, size);

  if (mem.request) mem.offset = ImVec2(std::max(mem.request->x, 0.0f), std::max(mem.request->y, 0.0f));
  const bool drawn = ctx.imgui != nullptr && ctx.in_frame && parent.painter.list != nullptr && size.x >= 1.0f &&
                     size.y >= 1.0f;
  const AreaView view = drawn ? open_window(ctx, mem, open, opts, parent.painter, size)
                              : measure_only(mem, open, opts, parent.painter, size, bar);
  open.visible = view.visible;
  open.offset = mem.offset;
  open.inner = content_ui(parent, open, opts, view.painter);
  return open;
}

void scroll_end(Ui& parent, ScrollOpen& open) {
  Context& ctx = *parent.ctx;
  // The content's extent from its origin; an axis that does not scroll
  // never reports more than is shown, so ImGui offers no scrolling on it.
  const Rect used = open.inner.min_rect;
  ImVec2 size(0, 0);
  if (used.max.x >= used.min.x && used.max.y >= used.min.y) {
    size = ImVec2(std::max(used.max.x - open.origin.x, 0.0f), std::max(used.max.y - open.origin.y, 0.0f));
  }
  if (!std::isfinite(size.x)) size.x = 0.0f;
  if (!std::isfinite(size.y)) size.y = 0.0f;
  ImVec2 extent = size;
  if (!open.horizontal) extent.x = std::min(extent.x, open.visible.x);
  if (!open.vertical) extent.y = std::min(extent.y, open.visible.y);

  ScrollMemory& mem = memory(ctx, open.id);
  mem.content = size;
  // An area sized for other content settles in the next frame.
  if (std::abs(open.assumed.x - size.x) > 0.5f || std::abs(open.assumed.y - size.y) > 0.5f) request_repaint(ctx);

  if (open.window) {
    ImGuiContext* const prev = make_current(ctx);
    ImGuiContext& g = *ctx.imgui;
    ImGuiWindow* const win = g.CurrentWindow;
    // Tell ImGui the content's extent: its scroll range comes from how far
    // the layout cursor went.
    win->DC.CursorMaxPos = win->DC.CursorStartPos;
    win->DC.IdealMaxPos = win->DC.CursorStartPos;
    ImGui::SetCursorPos(ImVec2(0, 0));
    ImGui::Dummy(extent);
    if (open.parent_window != nullptr) {
      ImGui::EndChild();
      ImGuiWindow* const p = g.CurrentWindow;
      if (p == open.parent_window) {
        p->DC.CursorPos = open.parent_cursor;
        p->DC.CursorMaxPos = open.parent_cursor_max;
        p->DC.IdealMaxPos = open.parent_ideal_max;
      }
    } else {
      ImGui::End();
    }
    open.window = false;
    if (prev != nullptr && prev != ctx.imgui) ImGui::SetCurrentContext(prev);
  }
  // A shrinking area takes what its content needs in the parent at once,
  // also when the content changed size since the last frame (its window
  // follows in the next frame).
  const ImVec2 bars = open.outer.size() - open.visible;
  // Its bar, or what a shrinking area gave back: a part aligned with the
  // content ends there.
  const float offered = open.max_size.x;
  mem.right_gap = std::isfinite(offered) ? std::max(offered - open.visible.x, 0.0f) : 0.0f;
  if (open.auto_shrink_width) {
    const float w = std::max(std::min(open.max_size.x, size.x + bars.x), 0.0f);
    if (parent.layout.main_dir == Direction::RightToLeft) open.outer.min.x = open.outer.max.x - w;
    else open.outer.max.x = open.outer.min.x + w;
  }
  if (open.auto_shrink_height) {
    const float h = std::max(std::min(open.max_size.y, size.y + bars.y), 0.0f);
    if (parent.layout.main_dir == Direction::BottomUp) open.outer.min.y = open.outer.max.y - h;
    else open.outer.max.y = open.outer.min.y + h;
  }
  parent.allocate_rect_space(open.outer);
}

ImVec2 scroll_offset(Context& ctx, Id id) {
  const ScrollMemory* m = temp_get_mut<ScrollMemory>(ctx, id);
  if (m == nullptr) return ImVec2(0, 0);
  return m->request ? *m->request : m->offset;
}

float scroll_right_gap(Context& ctx, Id id) {
  const ScrollMemory* m = temp_get_mut<ScrollMemory>(ctx, id);
  return m == nullptr ? 0.0f : m->right_gap;
}

void set_scroll_offset(Context& ctx, Id id, ImVec2 offset) {
  ScrollMemory& m = memory(ctx, id);
  const ImVec2 o(std::isfinite(offset.x) ? std::max(offset.x, 0.0f) : 0.0f,
                 std::isfinite(offset.y) ? std::max(offset.y, 0.0f) : 0.0f);
  m.request = o;
  m.offset = o;
}

}  // namespace ui::tk

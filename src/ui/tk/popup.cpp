#include "ui/tk/popup.hpp"

#include <algorithm>
#include <cmath>

#include "ui/tk/keys.hpp"
#include "ui/tk/memory.hpp"

namespace ui::tk {
namespace {

struct PopupState {
  uint64_t open = 0;   // id value of the open pop-up; 0: none
  uint64_t seen = 0;   // last frame it was opened or drawn in
  uint64_t rect_of = 0;  // whose rectangle `rect` is
  Rect rect;
  uint64_t modal_frame = 0;  // last frame a modal dialog was drawn in
};

const Id STATE_ID = Id::make("tw_popup_state");

PopupState& popup_state(Context& ctx) {
  return temp_get_or_insert_with<PopupState>(ctx, STATE_ID, [] { return PopupState{}; });
}

// The pop-up is one window over the whole screen: it takes the pointer from
// everything under it, so a press outside the list only closes the list.
constexpr ImGuiWindowFlags POPUP_FLAGS = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground |
                                         ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                                         ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav |
                                         ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoScrollbar |
                                         ImGuiWindowFlags_Tooltip;
constexpr const char* POPUP_WINDOW = "##tw_popup";

bool finite_rect(const Rect& r) { return r.is_finite() && r.min.x <= r.max.x && r.min.y <= r.max.y; }

}  // namespace

void open_popup(Context& ctx, Id id) {
  PopupState& st = popup_state(ctx);
  st.open = id.value;
  st.seen = ctx.frame_nr;
}

void close_popup(Context& ctx) { popup_state(ctx).open = 0; }

void toggle_popup(Context& ctx, Id id) {
  if (is_popup_open(ctx, id)) close_popup(ctx);
  else open_popup(ctx, id);
}

bool is_popup_open(Context& ctx, Id id) {
  const PopupState& st = popup_state(ctx);
  return st.open != 0 && st.open == id.value && st.seen + 1 >= ctx.frame_nr;
}

void mark_modal(Context& ctx) { popup_state(ctx).modal_frame = ctx.frame_nr; }

bool modal_open(Context& ctx) {
  const PopupState& st = popup_state(ctx);
  return st.modal_frame != 0 && st.modal_frame + 1 >= ctx.frame_nr;
}

bool any_popup_open(Context& ctx) {
  const PopupState& st = popup_state(ctx);
  if (st.open != 0 && st.seen + 1 >= ctx.frame_nr) return true;
  if (modal_open(ctx)) return true;
  if (ctx.imgui == nullptr) return false;
  ImGuiContext* const prev = make_current(ctx);
  const bool imgui_open = ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel);
  ImGui::SetCurrentContext(prev);
  return imgui_open;
}

std::optional<Rect> popup_rect(Context& ctx, Id id) {
  const PopupState& st = popup_state(ctx);
  if (!is_popup_open(ctx, id) || st.rect_of != id.value) return std::nullopt;
  return st.rect;
}

PopupOpen popup_begin(Context& ctx, Id id, const Rect& anchor, const PopupOptions& opts) {
  PopupOpen o;
  o.id = id;
  if (ctx.imgui == nullptr || !ctx.in_frame) return o;
  PopupState& st = popup_state(ctx);
  if (st.open == 0 || st.open != id.value) return o;
  // Its owner skipped a frame (the screen was left): it is closed for good.
  if (st.seen + 1 < ctx.frame_nr) {
    st.open = 0;
    return o;
  }
  if (key_pressed(ctx, Key::Escape)) {
    consume_key(ctx, Key::Escape);
    st.open = 0;
    return o;
  }
  st.seen = ctx.frame_nr;

  const Style& style_now = style(ctx);
  o.framed = opts.framed;
  o.margin = opts.margin.value_or(opts.framed ? style_now.spacing.menu_margin : Margin{});
  const Rect screen = ctx.screen_rect;
  const Rect a = finite_rect(anchor) ? anchor : Rect::from_min_size(screen.min, {0, 0});
  const float width = std::max({opts.min_width, a.width(), o.margin.left + o.margin.right});
  o.min_width = width;

  // Left edges aligned unless that leaves the window on the right.
  float x0 = a.min.x;
  if (x0 + width > screen.max.x - POPUP_GAP) x0 = std::max(screen.min.x + POPUP_GAP, screen.max.x - POPUP_GAP - width);
  const float room_below = screen.max.y - POPUP_GAP - (a.max.y + POPUP_GAP);
  const float room_above = a.min.y - POPUP_GAP - (screen.min.y + POPUP_GAP);
  // The height is known from the last frame only: a list too long for the
  // room below opens upwards when there is more room there.
  const float last_h = st.rect_of == id.value ? st.rect.height() : 0.0f;
  const bool above = last_h > room_below && room_above > room_below;
  const float room = std::max(above ? room_above : room_below, 0.0f);
  const float top = above ? a.min.y - POPUP_GAP - std::min(last_h, room_above) : a.max.y + POPUP_GAP;
  const float content_h = std::max(std::min(opts.max_height, room - o.margin.top - o.margin.bottom), 0.0f);
  const Rect content = Rect::from_xyxy(x0 + o.margin.left, top + o.margin.top, x0 + width - o.margin.right,
                                       top + o.margin.top + content_h);

  ImGuiContext* const prev = make_current(ctx);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowMinSize, ImVec2(1, 1));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  ImGui::SetNextWindowPos(screen.min);
  ImGui::SetNextWindowSize(ImVec2(std::max(screen.width(), 1.0f), std::max(screen.height(), 1.0f)));
  ImGui::Begin(POPUP_WINDOW, nullptr, POPUP_FLAGS);
  ImGui::PopStyleVar(3);
  ImGuiWindow* const win = ctx.imgui->CurrentWindow;
  // ImGui hides a tooltip-order window for the frame it reappears in (to
  // measure it); ours has its size already and must cover the screen at once.
  win->HiddenFramesCannotSkipItems = 0;
  win->HiddenFramesCanSkipItems = 0;
  win->Hidden = false;
  ImGui::BringWindowToDisplayFront(win);
  o.window = true;

  Painter p = layer_painter(ctx, Layer::Foreground);
  p.list = win->DrawList;
  o.ui = root_ui(ctx, id, content, p, Layout::top_down(Align::Min));
  o.ui.painter.clip = screen;
  o.frame_slot = o.ui.reserve_shape_slot();
  o.outer = Rect::from_xyxy(x0, top, x0 + width, content.max.y + o.margin.bottom);
  o.shown = true;
  if (prev != nullptr && prev != ctx.imgui) ImGui::SetCurrentContext(prev);
  return o;
}

void popup_end(Context& ctx, PopupOpen& o) {
  if (!o.window) return;
  ImGuiContext* const prev = make_current(ctx);
  PopupState& st = popup_state(ctx);

  // The pop-up is as high as its content and at least as wide as asked.
  const Rect used = o.ui.min_rect;
  const Rect content = o.ui.max_rect;
  const float bottom = finite_rect(used) ? used.max.y : content.min.y;
  const float right = finite_rect(used) ? std::max(used.max.x, content.max.x) : content.max.x;
  const Rect outer = Rect::from_xyxy(o.outer.min.x, o.outer.min.y, right + o.margin.right, bottom + o.margin.bottom);

  if (o.framed) {
    const Visuals& v = style(ctx).visuals;
    const Shadow& sh = v.popup_shadow;
    const Shape shapes[] = {
        RectShape{outer.translate(sh.offset).expand(sh.spread), v.menu_rounding, sh.color, {}, sh.blur},
        RectShape{outer, v.menu_rounding, v.window_fill, v.window_stroke, 0.0f},
    };
    o.ui.fill_shape_slot(o.frame_slot, shapes);
  } else {
    o.ui.fill_shape_slot(o.frame_slot, {});
  }

  if (st.rect_of != o.id.value || std::fabs(st.rect.height() - outer.height()) > 0.01f) request_repaint(ctx);
  st.rect = outer;
  st.rect_of = o.id.value;

  // A press outside closes it (and only closes it: the window covers the rest).
  const ImGuiIO& io = ctx.imgui->IO;
  for (int b = 0; b < 2; ++b)
    if (io.MouseClicked[b] && !outer.contains(io.MouseClickedPos[b]) && st.open == o.id.value) st.open = 0;

  ImGui::End();
  o.window = false;
  if (prev != nullptr && prev != ctx.imgui) ImGui::SetCurrentContext(prev);
}

}  // namespace ui::tk

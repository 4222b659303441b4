#include "ui/tk/memory.hpp"

#include <atomic>

#include "ui/tk/context.hpp"

namespace ui::tk::detail {
namespace {

std::atomic<std::size_t> g_live_states{0};

void on_shutdown(ImGuiContext*, ImGuiContextHook* hook) {
  auto* st = static_cast<ContextState*>(hook->UserData);
  hook->UserData = nullptr;
  if (st == nullptr) return;
  delete st;
  g_live_states.fetch_sub(1);
}

// Shape slots left open by a widget that returned early must not leave the
// draw list split when ImGui finishes the frame.
void on_end_frame(ImGuiContext*, ImGuiContextHook* hook) {
  if (auto* st = static_cast<ContextState*>(hook->UserData)) close_open_slots(*st);
}

}  // namespace

ContextState& state(Context& ctx) {
  ImGuiContext* g = ctx.imgui;
  for (ImGuiContextHook& h : g->Hooks) {
    if (h.Callback == &on_shutdown && h.UserData != nullptr) return *static_cast<ContextState*>(h.UserData);
  }
  auto* st = new ContextState();
  g_live_states.fetch_add(1);
  ImGuiContextHook end;
  end.Type = ImGuiContextHookType_EndFramePre;
  end.Callback = &on_end_frame;
  end.UserData = st;
  ImGui::AddContextHook(g, &end);
  // The shutdown hook owns the state; ImGui calls it when the context dies.
  ImGuiContextHook shutdown;
  shutdown.Type = ImGuiContextHookType_Shutdown;
  shutdown.Callback = &on_shutdown;
  shutdown.UserData = st;
  ImGui::AddContextHook(g, &shutdown);
  return *st;
}

std::size_t live_states() { return g_live_states.load(); }

}  // namespace ui::tk::detail

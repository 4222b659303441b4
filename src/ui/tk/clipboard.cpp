/*
 * Reads and writes clipboard text with the given context's ImGui context made current for the
 * call, then restores the one before.
 */
#include "ui/tk/clipboard.hpp"

// The context first: it sets up ImGui's vector operators.
#include "ui/tk/context.hpp"

#include <imgui.h>

namespace ui::tk {

void set_clipboard_text(Context& ctx, std::string_view text) {
  if (ctx.imgui == nullptr) return;
  ImGuiContext* before = make_current(ctx);
  // The copy supplies the terminating zero that a string_view does not promise.
  ImGui::SetClipboardText(std::string(text).c_str());
  ImGui::SetCurrentContext(before);
}

std::optional<std::string> clipboard_text(Context& ctx) {
  if (ctx.imgui == nullptr) return std::nullopt;
  ImGuiContext* before = make_current(ctx);
  const char* text = ImGui::GetClipboardText();
  std::optional<std::string> out;
  if (text != nullptr) out = std::string(text);
  ImGui::SetCurrentContext(before);
  return out;
}

}  // namespace ui::tk

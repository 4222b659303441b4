#include "ui/tk/pointer.hpp"

// The context first: it sets up ImGui's vector operators.
#include "ui/tk/context.hpp"

#include <imgui_internal.h>

#include <cmath>

namespace ui::tk {
namespace {

// ImGui marks "no pointer" with -FLT_MAX; anything this far out is none.
constexpr float NOWHERE = -256000.0f;

}  // namespace

std::optional<ImVec2> pointer_pos(const Context& ctx) {
  if (ctx.imgui == nullptr || !ctx.in_frame) return std::nullopt;
  const ImVec2 p = ctx.imgui->IO.MousePos;
  if (!std::isfinite(p.x) || !std::isfinite(p.y) || p.x <= NOWHERE || p.y <= NOWHERE) return std::nullopt;
  return p;
}

ImVec2 wheel(const Context& ctx) {
  if (ctx.imgui == nullptr || !ctx.in_frame) return {0.0f, 0.0f};
  const ImGuiIO& io = ctx.imgui->IO;
  const float x = std::isfinite(io.MouseWheelH) ? io.MouseWheelH : 0.0f;
  const float y = std::isfinite(io.MouseWheel) ? io.MouseWheel : 0.0f;
  return {x, y};
}

}  // namespace ui::tk

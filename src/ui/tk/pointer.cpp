#include "ui/tk/pointer.hpp"

// The context first: it sets up ImGui's vector operators.
#include "ui/tk/context.hpp"

#include <imgui_internal.h>

#include <cfloat>
#include <cmath>

namespace ui::tk {
namespace {

// ImGui marks "no pointer" with -FLT_MAX; anything this far out is none.
constexpr float NOWHERE = -256000.0f;

bool somewhere(ImVec2 p) { return std::isfinite(p.x) && std::isfinite(p.y) && p.x > NOWHERE && p.y > NOWHERE; }

}  // namespace

std::optional<ImVec2> pointer_pos(const Context& ctx) {
  if (ctx.imgui == nullptr || !ctx.in_frame) return std::nullopt;
  const ImVec2 p = ctx.imgui->IO.MousePos;
  if (!somewhere(p)) return std::nullopt;
  return p;
}

ImVec2 unless_resting(RestingPointer& r, ImVec2 platform, bool button_down) {
  if (r.live || !somewhere(platform)) return platform;
  if (!r.first) r.first = platform;
  if (button_down || platform.x != r.first->x || platform.y != r.first->y) {
    r.live = true;
    return platform;
  }
  return ImVec2(-FLT_MAX, -FLT_MAX);
}

ImVec2 wheel(const Context& ctx) {
  if (ctx.imgui == nullptr || !ctx.in_frame) return {0.0f, 0.0f};
  const ImGuiIO& io = ctx.imgui->IO;
  const float x = std::isfinite(io.MouseWheelH) ? io.MouseWheelH : 0.0f;
  const float y = std::isfinite(io.MouseWheel) ? io.MouseWheel : 0.0f;
  return {x, y};
}

}  // namespace ui::tk

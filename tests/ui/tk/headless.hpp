// Headless toolkit contexts for UI tests.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ui/kit/theme.hpp"
#include "ui/tk/context.hpp"
#include "ui/tk/damage.hpp"

namespace ui::tk::headless {

// Its atlases come from the process-wide store: the first themed context
// bakes them, the others share them.
inline std::unique_ptr<Context> themed_context() {
  auto ctx = create_context({.share_fonts = true});
  theme::install(*ctx);
  return ctx;
}

// One themed context shared by the tests of a binary that only read from it
// (installing the theme bakes a dozen fonts, which takes a while).
inline Context& shared_context() {
  static std::unique_ptr<Context> ctx = themed_context();
  return *ctx;
}

inline FrameInput screen(float w = 800, float h = 600) {
  FrameInput in;
  in.screen_rect = Rect::from_xyxy(0, 0, w, h);
  return in;
}

// A frame whose foreground layer the body paints into; returns the output.
template <typename F>
FrameOutput paint_frame(Context& ctx, F&& body, FrameInput in = screen()) {
  return run_frame(ctx, in, [&](Context& c) { body(layer_painter(c, Layer::Foreground)); });
}

// Each drawing command of a list, as the window's renderer tells a changed
// one from one that stood still: its hash (tk/damage.hpp) and its texture.
struct CommandKey {
  uint64_t hash = 0;
  ImTextureID texture = nullptr;
};
inline std::vector<CommandKey> command_keys(const ImDrawList& list) {
  std::vector<CommandKey> out;
  for (const ImDrawCmd& c : list.CmdBuffer)
    if (c.ElemCount > 0 && c.UserCallback == nullptr) out.push_back({command_hash(list, c, 0, true), c.GetTexID()});
  return out;
}

// The vertices and indices the foreground layer received in the last frame.
inline const ImDrawList& foreground(const FrameOutput& out) {
  // ImGui puts the foreground list last.
  return *out.draw_data->CmdLists[out.draw_data->CmdListsCount - 1];
}

}  // namespace ui::tk::headless

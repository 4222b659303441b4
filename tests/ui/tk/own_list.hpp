// A draw list of its own for tests of what renderers make of lists: clipped
// to a 400 x 300 screen, untextured (ImGui's shared data gives the white
// pixel's uv).
#pragma once

#include <imgui.h>

namespace tk_test {

struct OwnList {
  ImDrawListSharedData shared;
  ImDrawList list{&shared};
  OwnList() { reset(); }
  // Empty again, as at the start of a frame.
  void reset() {
    list._ResetForNewFrame();
    list.PushClipRect({0, 0}, {400, 300});
    list.PushTextureID(ImTextureID(nullptr));
  }
  void rect(ImVec2 a, ImVec2 b, ImU32 col) { list.AddRectFilled(a, b, col); }
};

}  // namespace tk_test

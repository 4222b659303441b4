// Headless frames with an injected pointer for interaction tests of the kit.
#pragma once

#include <cfloat>
#include <memory>
#include <optional>

#include "tk/headless.hpp"
#include "ui/tk/context.hpp"
#include "ui/tk/ui.hpp"

namespace kit_test {

namespace tk = ui::tk;

inline const ImVec2 AWAY(-FLT_MAX, -FLT_MAX);

// A themed context whose frames advance a clock by a fixed step; each frame
// hands the body a root region over the screen on the chosen layer.
struct Harness {
  std::unique_ptr<tk::Context> ctx = tk::headless::themed_context();
  double time = 0.0;
  float dt = 1.0f / 60.0f;
  tk::Rect screen = tk::Rect::from_xyxy(0, 0, 1280, 720);
  tk::Layer layer = tk::Layer::Foreground;
  ImVec2 pointer = AWAY;
  bool down = false;
  tk::FrameOutput last;
  const ImDrawList* list = nullptr;  // the list the last frame's root region drew into

  template <typename F>
  tk::FrameOutput frame(F&& body) {
    tk::FrameInput in;
    in.screen_rect = screen;
    in.dt = dt;
    in.time = time;
    in.pointer = pointer;
    in.primary_down = down;
    last = tk::run_frame(*ctx, in, [&](tk::Context& c) {
      tk::Ui ui = tk::root_ui(c, tk::Id::make("kit"), screen, tk::layer_painter(c, layer));
      list = ui.painter.list;
      body(ui);
    });
    time += dt;
    return last;
  }
  template <typename F>
  tk::FrameOutput at(ImVec2 p, bool d, F&& body) {
    pointer = p;
    down = d;
    return frame(std::forward<F>(body));
  }
  // A press and release at p over two frames; returns the second frame's output.
  template <typename F>
  tk::FrameOutput click(ImVec2 p, F&& body) {
    at(p, true, body);
    return at(p, false, body);
  }
};

}  // namespace kit_test

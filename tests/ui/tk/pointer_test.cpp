// The pointer and the wheel as the interface reads them: a position only
// while the window has a pointer, a wheel turn only in its frame.
#include "ui/tk/pointer.hpp"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

#include "headless.hpp"

namespace ui::tk {
namespace {

TEST(Pointer, PositionOnlyWhileThereIsOne) {
  const float NaN = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    ImVec2 at;
    bool known;
  };
  const Case cases[] = {
      {{120.0f, 80.0f}, true},   {{0.0f, 0.0f}, true},          {{-5.0f, 10.0f}, true},  // just left of the window
      {{-FLT_MAX, -FLT_MAX}, false}, {{NaN, 10.0f}, false},     {{10.0f, -FLT_MAX}, false},
  };
  auto ctx = create_context();
  for (const Case& c : cases) {
    FrameInput in = headless::screen();
    in.pointer = c.at;
    std::optional<ImVec2> seen;
    run_frame(*ctx, in, [&](Context& cx) { seen = pointer_pos(cx); });
    ASSERT_EQ(seen.has_value(), c.known) << c.at.x << "," << c.at.y;
    if (c.known) {
      EXPECT_EQ(seen->x, c.at.x);
      EXPECT_EQ(seen->y, c.at.y);
    }
  }
  // Between frames nothing is known.
  EXPECT_FALSE(pointer_pos(*ctx).has_value());
}

TEST(Pointer, WheelTurnsInItsFrameOnly) {
  auto ctx = create_context();
  ImVec2 turned{9.0f, 9.0f};
  ctx->imgui->IO.MouseWheel = 2.0f;
  ctx->imgui->IO.MouseWheelH = -1.0f;
  run_frame(*ctx, headless::screen(), [&](Context& cx) { turned = wheel(cx); });
  EXPECT_EQ(turned.x, -1.0f);
  EXPECT_EQ(turned.y, 2.0f);
  // ImGui clears the wheel at the end of the frame it was read in.
  run_frame(*ctx, headless::screen(), [&](Context& cx) { turned = wheel(cx); });
  EXPECT_EQ(turned.x, 0.0f);
  EXPECT_EQ(turned.y, 0.0f);
  ctx->imgui->IO.MouseWheel = std::numeric_limits<float>::infinity();
  run_frame(*ctx, headless::screen(), [&](Context& cx) { turned = wheel(cx); });
  EXPECT_EQ(turned.y, 0.0f);
  EXPECT_EQ(wheel(*ctx).y, 0.0f);
}

}  // namespace
}  // namespace ui::tk

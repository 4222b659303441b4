// The pointer and the wheel as the interface reads them: a position only
// while the window has a pointer, a wheel turn only in its frame.
#include "ui/tk/pointer.hpp"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <vector>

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

// A pointer resting where the window opened is no pointer until it moves or
// a button goes down; from then on it is the pointer, even back at its start.
TEST(Pointer, RestingPointerIsAbsentUntilItMoves) {
  struct Step {
    ImVec2 platform;
    bool button;
    bool seen;  // the frame gets the platform's position (else none)
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  const ImVec2 mid{640.0f, 480.0f}, near{641.0f, 480.0f}, none{-FLT_MAX, -FLT_MAX};
  const Case cases[] = {
      {"resting all the run", {{mid, false, false}, {mid, false, false}, {mid, false, false}}},
      {"moved, then back", {{mid, false, false}, {near, false, true}, {mid, false, true}}},
      {"clicked where it rests", {{mid, false, false}, {mid, true, true}, {mid, false, true}}},
      {"off the window first", {{none, false, false}, {mid, false, false}, {near, false, true}}},
  };
  auto ctx = create_context();
  for (const Case& c : cases) {
    RestingPointer r;
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      const Step& s = c.steps[i];
      const ImVec2 got = unless_resting(r, s.platform, s.button);
      FrameInput in = headless::screen();
      in.pointer = got;
      std::optional<ImVec2> seen;
      run_frame(*ctx, in, [&](Context& cx) { seen = pointer_pos(cx); });
      const bool platform_known = s.platform.x > -1e6f;
      EXPECT_EQ(seen.has_value(), s.seen && platform_known) << c.name << ", step " << i;
      if (s.seen && platform_known) {
        EXPECT_EQ(got.x, s.platform.x) << c.name << ", step " << i;
      }
    }
  }
}

}  // namespace
}  // namespace ui::tk

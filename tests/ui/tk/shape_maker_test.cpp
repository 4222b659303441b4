// Shapes made on another thread: a set started within a frame is taken whole
// and adds what painting the shapes adds; one set at a time; a set that fails
// or was never started gives nothing to take.
#include "ui/tk/shape_maker.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>
#include <vector>

#include "drawn.hpp"
#include "headless.hpp"

namespace {

namespace tk = ui::tk;
using tk::Color32;
using tk::Rect;

constexpr Color32 BLUE{40, 90, 200, 255};

std::vector<tk::Shape> some_shapes() {
  std::vector<ImVec2> wave;
  for (int i = 0; i < 400; ++i) wave.push_back({float(i), 100.0f + 20.0f * float(i % 9)});
  return {tk::circle_filled({200, 150}, 120.0f, BLUE), tk::line(wave, {2.4f, BLUE}),
          tk::circle_stroke({200, 150}, 60.0f, {1.0f, BLUE}), tk::EmptyShape{}};
}

}  // namespace

TEST(ShapeMaker, MakesWithinAFrameWhatPaintingTheShapesDraws) {
  auto ctx = tk::create_context({});
  tk::ShapeMaker maker;
  tk::FrameOutput ahead, in_place;
  ahead = tk::run_frame(*ctx, tk::headless::screen(), [&](tk::Context& c) {
    // The set is held until the second start, which must come while it is being made.
    std::promise<void> go;
    std::shared_future<void> gate = go.get_future().share();
    ASSERT_TRUE(maker.start(
        [gate] {
          gate.wait();
          return some_shapes();
        },
        0.9f));
    EXPECT_FALSE(maker.start(some_shapes, 0.9f));  // one set at a time
    go.set_value();
    std::optional<tk::MadeShapes> made = maker.take();
    ASSERT_TRUE(made.has_value());
    ASSERT_EQ(made->shapes.size(), 4u);
    EXPECT_TRUE(made->triangles[0] && made->triangles[1] && made->triangles[2]);
    tk::add_made_shapes(tk::layer_painter(c, tk::Layer::Foreground).with_opacity(0.9f), *made);
    maker.give_back(std::move(*made));
    EXPECT_FALSE(maker.take().has_value());  // taken already
  });
  const tk_test::Drawn made_drawn = tk_test::drawn(tk::headless::foreground(ahead));
  auto ctx2 = tk::create_context({});
  in_place = tk::run_frame(*ctx2, tk::headless::screen(), [&](tk::Context& c) {
    for (const tk::Shape& s : some_shapes()) tk::layer_painter(c, tk::Layer::Foreground).with_opacity(0.9f).add(s);
  });
  EXPECT_FALSE(made_drawn.vertices.empty());
  EXPECT_TRUE(made_drawn == tk_test::drawn(tk::headless::foreground(in_place)));
}

// Made for a painter clipped to part of them, the shapes lose the triangles
// wholly outside, on the maker's thread as on the frame's: both add the same.
TEST(ShapeMaker, LeavesOutWhatLiesOutsideTheClipAsTheFramesThreadDoes) {
  const Rect keep = Rect::from_xyxy(20, 40, 150, 130);
  const auto painter = [&](tk::Context& c) {
    return tk::layer_painter(c, tk::Layer::Foreground).with_clip_rect(keep).with_opacity(0.9f);
  };
  tk::ShapeMaker maker;
  auto ctx = tk::create_context({});
  const tk::FrameOutput ahead = tk::run_frame(*ctx, tk::headless::screen(), [&](tk::Context& c) {
    ASSERT_TRUE(maker.start(some_shapes, 0.9f, keep));
    std::optional<tk::MadeShapes> made = maker.take();
    ASSERT_TRUE(made.has_value());
    tk::add_made_shapes(painter(c), *made);
  });
  auto ctx2 = tk::create_context({});
  const tk::FrameOutput here = tk::run_frame(*ctx2, tk::headless::screen(), [&](tk::Context& c) {
    tk::add_made_shapes(painter(c), tk::make_shapes(painter(c), some_shapes(), keep));
  });
  auto ctx3 = tk::create_context({});
  const tk::FrameOutput whole = tk::run_frame(*ctx3, tk::headless::screen(), [&](tk::Context& c) {
    for (const tk::Shape& s : some_shapes()) painter(c).add(s);
  });
  const ImDrawList& list = tk::headless::foreground(ahead);
  EXPECT_TRUE(tk_test::drawn(list) == tk_test::drawn(tk::headless::foreground(here)));
  EXPECT_LT(list.IdxBuffer.Size, tk::headless::foreground(whole).IdxBuffer.Size);
  EXPECT_LT(list.VtxBuffer.Size, tk::headless::foreground(whole).VtxBuffer.Size);
  int reaching = 0;
  for (const ImDrawCmd& cmd : list.CmdBuffer)
    for (unsigned k = 0; k + 2 < cmd.ElemCount; k += 3) {
      float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
      for (unsigned j = 0; j < 3; ++j) {
        const ImVec2 p = list.VtxBuffer[int(cmd.VtxOffset + list.IdxBuffer[int(cmd.IdxOffset + k + j)])].pos;
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
      }
      EXPECT_TRUE(x1 >= keep.min.x - 1 && x0 <= keep.max.x + 1 && y1 >= keep.min.y - 1 && y0 <= keep.max.y + 1);
      ++reaching;
    }
  EXPECT_GT(reaching, 100);
}

TEST(ShapeMaker, NothingToTakeWhereNothingWasMade) {
  tk::ShapeMaker maker;
  EXPECT_FALSE(maker.take().has_value());  // never started
  auto ctx = tk::create_context({});
  tk::run_frame(*ctx, tk::headless::screen(), [&](tk::Context&) {
    ASSERT_TRUE(maker.start([]() -> std::vector<tk::Shape> { throw std::runtime_error("out of memory"); }, 1.0f));
    EXPECT_FALSE(maker.take().has_value());  // failed: the frame paints the shapes itself
    EXPECT_TRUE(maker.start(some_shapes, 1.0f));  // and the maker goes on
    EXPECT_TRUE(maker.take().has_value());
  });
}

TEST(ShapeMaker, LetGoWhileMakingWaitsForTheSet) {
  std::atomic<bool> began{false}, finished{false};
  auto ctx = tk::create_context({});
  tk::run_frame(*ctx, tk::headless::screen(), [&](tk::Context&) {
    auto maker = std::make_unique<tk::ShapeMaker>();
    ASSERT_TRUE(maker->start(
        [&] {
          began = true;
          std::this_thread::sleep_for(std::chrono::milliseconds(30));
          finished = true;
          return some_shapes();
        },
        1.0f));
    for (int i = 0; i < 2000 && !began; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(began);
    maker.reset();  // never taken: its thread ends with the set
    EXPECT_TRUE(finished);
  });
}

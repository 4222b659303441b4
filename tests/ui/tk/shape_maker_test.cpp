// Shapes made on another thread: a set started within a frame is taken whole
// and adds what painting the shapes adds; one set at a time; a set that fails
// or was never started gives nothing to take.
#include "ui/tk/shape_maker.hpp"

#include <gtest/gtest.h>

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

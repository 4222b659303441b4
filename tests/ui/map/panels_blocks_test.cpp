// The map views' building blocks in headless frames: the stat tile's figure
// eases only while its identity stays, the big code's reserved size, and
// the demand row's figures.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../kit_harness.hpp"
#include "ui/kit/theme.hpp"
#include "ui/map/blocks.hpp"
#include "ui/tk/probe.hpp"

namespace panels = ui::map::panels;
namespace tk = ui::tk;

namespace {

// Draws a body in a column 400 wide inside a headless frame and returns the texts the probe
// logged. One instance keeps one harness context, so state such as a figure still easing carries
// over from one frame() call to the next, while a new instance starts afresh.
struct Blocks {
  kit_test::Harness h;
  Blocks() { tk::probe::enable(*h.ctx, true); }
  template <typename F>
  std::vector<std::string> frame(F&& body) {
    h.frame([&](tk::Ui& ui) {
      tk::Ui col = ui.child(tk::Rect::from_xyxy(10, 10, 410, 700), tk::Layout::top_down(tk::Align::Min));
      body(col);
    });
    std::vector<std::string> out;
    for (const tk::probe::Text& t : tk::probe::log(*h.ctx)->texts) out.push_back(t.text);
    return out;
  }
};

std::string whole(double n) { return fmt::format("{:.0f}", n); }

// Compares whole texts, not parts of them: "20" is not found in "200".
bool has(const std::vector<std::string>& texts, std::string_view t) {
  return std::find(texts.begin(), texts.end(), t) != texts.end();
}

}  // namespace

TEST(MapPanelsBlocks, AStatFigureEasesWhileItsKeyStaysAndJumpsForANewOne) {
  Blocks b;
  auto tile = [&](panels::StatKey key, double value) {
    return b.frame([&](tk::Ui& ui) {
      panels::stat_tile_ex(ui, key, ui::icons::Icon::Routes, "Distance", value, ui::theme::ACCENT_ORANGE,
                           ui::theme::TEXT_PRIMARY, whole);
    });
  };
  EXPECT_TRUE(has(tile({"dist", 1, 2}, 100.0), "100"));  // first sight: at once
  std::vector<std::string> easing;
  // Only the last frame's texts are kept. Ten frames after the target moves from 100 to 200 the
  // figure must show neither end, so both a jump and a standstill fail.
  for (int i = 0; i < 10; ++i) easing = tile({"dist", 1, 2}, 200.0);
  EXPECT_FALSE(has(easing, "200"));
  EXPECT_FALSE(has(easing, "100"));
  for (int i = 0; i < 60; ++i) easing = tile({"dist", 1, 2}, 200.0);
  EXPECT_TRUE(has(easing, "200"));
  // Another origin: a fresh figure showing its value at once.
  EXPECT_TRUE(has(tile({"dist", 1, 3}, 500.0), "500"));
}

TEST(MapPanelsBlocks, BigCodeReservesExactlyTheText) {
  Blocks b;
  tk::Rect empty, code;
  b.frame([&](tk::Ui& ui) {
    panels::big_code(ui, "", 46.0f, ui::theme::ACCENT_ORANGE);
    // Read inside the body, because ui is only there while the frame runs.
    empty = ui.min_rect;
  });
  // At most zero rather than exactly zero, so a rectangle nothing has grown yet may also be
  // inverted.
  EXPECT_LE(empty.width(), 0.0f);
  b.frame([&](tk::Ui& ui) {
    panels::big_code(ui, "JNB", 46.0f, ui::theme::ACCENT_ORANGE);
    code = ui.min_rect;
  });
  EXPECT_GT(code.width(), 46.0f);
  EXPECT_GT(code.height(), 30.0f);
}

TEST(MapPanelsBlocks, DemandRowShowsRoundedFigures) {
  Blocks b;
  const auto zeros = b.frame([&](tk::Ui& ui) { panels::demand_row(ui, "JNB", {0, 0, 0}, ui::theme::ACCENT_ORANGE); });
  EXPECT_EQ(std::count(zeros.begin(), zeros.end(), "0"), 3);
  // 2.5 must come out as 3 and 1234.6 as a grouped 1,235; a plain "{:.0f}" would print 2 and 1235.
  const auto row = b.frame([&](tk::Ui& ui) { panels::demand_row(ui, "JNB", {2.5, 0.4, 1234.6}, ui::theme::ACCENT_BLUE); });
  EXPECT_TRUE(has(row, "3"));
  EXPECT_TRUE(has(row, "0"));
  EXPECT_TRUE(has(row, "1,235"));
  for (const char* letter : {"Y", "J", "F"}) EXPECT_TRUE(has(row, letter));
}

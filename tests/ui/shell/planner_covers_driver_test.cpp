// The map's route preview and the shell's headquarters cards over the map:
// where the cards sit side by side (a short window, or the compact one) on a
// map only a little wider than the cards need, the preview moves down clear
// of them instead of lying over them.
#include "../driver.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/airports.hpp"
#include "ui/map/map.hpp"
#include "ui/map/panels.hpp"

namespace {

using ui::test::Driver;
using ui::test::Options;
using ui::tk::Rect;

}  // namespace

// Opens the planner from JNB to NBO in a fresh driver for each window size, then compares the
// rectangles the shell reports as its cards with those the map reports as its overlay. No pair may
// overlap.
TEST(MapPlannerDriver, TheRoutePreviewKeepsClearOfTheHqCards) {
  struct Case {
    float width, height;
    bool notifications;
  };
  // 1099 and 1100 lie on either side of the change to the compact window. Open notifications make
  // the map narrower still.
  const std::vector<Case> cases = {
      {1600, 960, false}, {1099, 900, false}, {1099, 900, true}, {1033, 900, true}, {1070, 760, true},
      {1100, 760, true},  {1200, 760, true},  {1301, 900, true}, {1330, 900, false}, {1301, 760, true},
  };
  const uint64_t jnb = data::airports::airport_index("JNB").value();
  const uint64_t nbo = data::airports::airport_index("NBO").value();
  for (const Case& c : cases) {
    Driver d = Driver::demo(Options{.width = c.width, .height = c.height});
    d.ui().notifications_open = c.notifications;
    d.ui().map.planner_on = true;
    d.ui().map.planner_origin = jnb;
    d.ui().map.planner_target = nbo;
    d.frames(30);  // the preview's slide-in
    d.settle();
    const std::string where = std::to_string(int(c.width)) + "x" + std::to_string(int(c.height)) +
                              (c.notifications ? " with notifications" : "");
    const ui::MapUi& m = d.ui().map;
    ASSERT_TRUE(d.sees_text("Route preview")) << where;
    // Without any cards the loops below would pass without checking anything, so the cards have to
    // be there first.
    EXPECT_FALSE(m.shell_covers.empty()) << where << ": the cards show";
    for (const Rect& cover : m.shell_covers)
      for (const Rect& block : m.overlay_blocks)
        EXPECT_FALSE(cover.intersects(block)) << where << ": a card under the map's overlay at " << block.min.x << ","
                                              << block.min.y;
  }
}

// Feeds the placing function directly with a gap of 10. Cards on the side count only if they reach
// into the panel's 400 to 710. The side-by-side cards end at 184, which gives a top of 194. Under
// the stacked ones, 194 would lie on the second card (190 to 230), so the search goes on to 240.
// Below a card ending at 600, just 20 points would be left above 630, so the panel stays at 140.
TEST(MapSidePanel, TheRestingPlaceMovesBelowTheCardsItWouldLieOn) {
  const Rect rest = Rect::from_xyxy(400, 140, 710, 630);
  const std::vector<Rect> side_by_side = {Rect::from_xyxy(288, 144, 420, 184), Rect::from_xyxy(426, 144, 558, 184)};
  const std::vector<Rect> stacked_left = {Rect::from_xyxy(12, 144, 188, 194), Rect::from_xyxy(12, 200, 188, 250)};
  const std::vector<Rect> stacked_under = {Rect::from_xyxy(300, 144, 500, 184), Rect::from_xyxy(300, 190, 500, 230)};
  struct Case {
    const char* name;
    std::vector<Rect> covers;
    float top;
  };
  const std::vector<Case> cases = {
      {"nothing over the map", {}, 140},
      {"cards beside it", stacked_left, 140},
      {"cards side by side under its top", side_by_side, 194},
      {"moved onto a lower card, then below it", stacked_under, 240},
      {"no room below them", {Rect::from_xyxy(300, 100, 500, 600)}, 140},
  };
  for (const Case& c : cases) {
    const Rect r = ui::map::panels::side_panel_clear_of(rest, c.covers, 10.0f);
    EXPECT_FLOAT_EQ(r.min.y, c.top) << c.name;
    EXPECT_FLOAT_EQ(r.max.x, rest.max.x) << c.name;
    // The bottom edge stays where it was, so moving down makes the panel shorter: from 490 to 436
    // points with a top of 194.
    EXPECT_FLOAT_EQ(r.max.y, rest.max.y) << c.name;
    EXPECT_FLOAT_EQ(r.min.x, rest.min.x) << c.name;
  }
}

// The picture stage under the pointer, headless: the hands, turning, letting
// go, the double click's reset on its release, and what the stage paints.
#include <gtest/gtest.h>

#include <algorithm>

#include "../kit_harness.hpp"
#include "ui/screens/fleet.hpp"
#include "ui/screens/fleet_stage.hpp"
#include "ui/tk/cursor.hpp"
#include "ui/tk/probe.hpp"

namespace {

using kit_test::Harness;
using ui::fleet::StageView;
namespace stage = ui::fleet::stage;
namespace tk = ui::tk;

const tk::Rect STAGE = tk::Rect::from_min_size({100, 100}, {600, 190});
const ImVec2 MID = STAGE.center();

struct Spin {
  Harness h;
  StageView view;
  tk::Response last;

  void at(ImVec2 p, bool down) {
    h.at(p, down, [&](tk::Ui& ui) { last = stage::spin_input(ui, STAGE, view); });
  }
  tk::CursorIcon cursor() const { return tk::cursor_icon(*h.ctx); }
};

TEST(FleetStageInput, OpenHandOverItClosedWhileTurning) {
  Spin s;
  s.at({10, 10}, false);
  EXPECT_EQ(s.cursor(), tk::CursorIcon::Default);
  s.at(MID, false);
  EXPECT_EQ(s.cursor(), tk::CursorIcon::Grab);
  s.at(MID, true);
  s.at(MID + ImVec2(50, 0), true);
  EXPECT_EQ(s.cursor(), tk::CursorIcon::Grabbing);
  EXPECT_TRUE(s.view.dragging) << "reduced quality while turning";
  EXPECT_NEAR(s.view.yaw, 58.0f, 1e-3f);
  // Held still: nothing moves, and it is still a drag.
  s.at(MID + ImVec2(50, 0), true);
  EXPECT_TRUE(s.view.dragging);
  EXPECT_NEAR(s.view.yaw, 58.0f, 1e-3f);
  // Out past the stage's edge the drag goes on.
  s.at(MID + ImVec2(400, 0), true);
  EXPECT_EQ(s.cursor(), tk::CursorIcon::Grabbing);
  EXPECT_NEAR(s.view.yaw, -162.0f, 1e-3f) << "58 + 140 wraps";
  s.at(MID + ImVec2(400, 0), false);
  EXPECT_FALSE(s.view.dragging) << "full quality from the first frame without a drag";
  EXPECT_TRUE(s.view.touched);
}

TEST(FleetStageInput, DoubleClickResetsOnItsReleaseAndKeepsTouched) {
  Spin s;
  s.view = {100.0f, 30.0f, false, true};
  s.at(MID, true);
  s.at(MID, false);
  EXPECT_EQ(s.view, (StageView{100.0f, 30.0f, false, true})) << "one click changes nothing";
  s.at(MID, true);
  EXPECT_EQ(s.view.yaw, 100.0f) << "not on the second press";
  s.at(MID, false);
  EXPECT_EQ(s.view, (StageView{38.0f, 9.0f, false, true}));
}

TEST(FleetStageInput, GrabbingAgainRightAfterATurnDoesNotSnapBack) {
  Spin s;
  s.at(MID, true);
  s.at(MID + ImVec2(100, 0), true);
  s.at(MID + ImVec2(100, 0), false);
  EXPECT_NEAR(s.view.yaw, 78.0f, 1e-3f);
  // Pressed again at once where the last press was: ImGui calls it a double
  // click, but it turns into a drag, so nothing resets.
  s.at(MID, true);
  s.at(MID + ImVec2(100, 0), true);
  s.at(MID + ImVec2(100, 0), false);
  EXPECT_NEAR(s.view.yaw, 118.0f, 1e-3f);
}

// The texts the stage painted, through the probe.
std::vector<std::string> painted_texts(bool hint) {
  Harness h;
  tk::probe::enable(*h.ctx, true);
  ui::air3d::Brand brand{"Test Air", "TST", {200, 40, 40}};
  h.frame([&](tk::Ui& ui) {
    stage::paint_stage(ui.painter.with_clip_rect(STAGE), STAGE, data::aircraft::aircraft_type("A320"), brand, 1.0f,
                       {38.0f, 9.0f, true}, true, hint, 66.0f);
  });
  std::vector<std::string> out;
  for (const tk::probe::Text& t : tk::probe::log(*h.ctx)->texts) out.push_back(t.text);
  return out;
}

TEST(FleetStagePaint, TheHintShowsOnlyWhenAsked) {
  const auto with = painted_texts(true);
  EXPECT_NE(std::find(with.begin(), with.end(), "Drag to turn"), with.end());
  const auto without = painted_texts(false);
  EXPECT_EQ(std::find(without.begin(), without.end(), "Drag to turn"), without.end());
}

}  // namespace

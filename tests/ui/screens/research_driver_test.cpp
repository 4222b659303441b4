// The Research screen driven as a player drives it: choosing an area on the
// tree, starting a project, following it to the end, and both layouts.
#include "../driver.hpp"
#include "text_overlap.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/demo.hpp"
#include "engine/rng.hpp"
#include "engine/state.hpp"
#include "ui/screens/research.hpp"

namespace {

using engine::state::ActiveResearch;
using engine::state::GameState;
using engine::state::ResearchArea;
using ui::test::Driver;
using ui::test::Kind;

// One point under the 1100 at which the screenshot names below switch from "compact" to
// "side_panel". Tests that cover both layouts pair it with a default-constructed Options.
constexpr ui::test::Options COMPACT{.width = 1099, .height = 900};
// Indexes into research.levels that refusal() also casts to ResearchArea, so they have to keep
// step with that enum's order.
constexpr uint8_t FUEL = 0, OPERATIONS = 2, CARGO = 5, REVENUE = 7;

// The fixed seed gives each call the same random sequence, so tests can build separate games and
// still compare against known text.
GameState demo() {
  engine::rng::Rng rng = engine::rng::Rng::seeded(13);
  return engine::setup::demo_game_with(rng);
}

// A failed ASSERT returns from this helper only, and the calling test carries on. Tests that want
// a particular area selected store it in research_area before calling this.
void open_research(Driver& d) {
  d.click("Research", {.kind = Kind::Button});
  ASSERT_EQ(d.open_screen(), ui::Screen::Research);
}

// The demo while Revenue Management's first tier runs.
GameState revenue_running() {
  GameState g = demo();
  // Written straight into the state, so no cash is paid and can_research is not asked. The run
  // lasts 5,760 minutes, which at 1,440 a day is the "4 days" looked for on the first tier's card.
  g.research.active = ActiveResearch{ResearchArea::RevenueMgmt, 1, g.minute, g.minute + 5'760};
  return g;
}

// Takes the error without checking that there is one, so call it only when research is sure to be
// refused, as while another project runs.
std::string refusal(GameState& g, uint8_t area) {
  return g.can_research(static_cast<ResearchArea>(area)).error();
}

TEST(ResearchScreen, NoSelectionShowsTheFirstAreaAndStoresIt) {
  Driver d = Driver::with_game(demo(), COMPACT);
  // 255 names no area and reads as area 0. The check after opening wants that 0 written back to
  // the stored selection, not merely drawn.
  d.ui().research_area = uint8_t{255};
  open_research(d);
  EXPECT_EQ(d.ui().research_area, uint8_t{0});
  EXPECT_TRUE(d.find("Fuel Efficiency", {.kind = Kind::Other}).selected);
  EXPECT_TRUE(d.sees_text("Reduces fuel burn by 3% per level."));
  EXPECT_TRUE(d.sees_text("Lab idle"));
  EXPECT_TRUE(d.sees_text("No project running"));
}

TEST(ResearchScreen, ANodeOrAnyTierNodeSelectsItsArea) {
  Driver d = Driver::with_game(demo(), COMPACT);
  open_research(d);
  struct Case {
    std::string label;
    uint8_t area;
  };
  // Each case after the first picks a different area from the one before it, so a click that
  // changed nothing would fail.
  for (const Case& c : {Case{"Operations", OPERATIONS}, Case{"Cargo Handling tier 3", CARGO},
                        Case{"Revenue Management tier 1", REVENUE}, Case{"Fuel Efficiency tier 2", FUEL}}) {
    d.click(c.label, {.kind = Kind::Other});
    EXPECT_EQ(d.ui().research_area, c.area) << c.label;
    EXPECT_TRUE(d.sees_text(ui::research::area_effect(c.area))) << c.label;
  }
  // The choice outlives the screen.
  d.click("Staff", {.kind = Kind::Button});
  open_research(d);
  EXPECT_TRUE(d.find("Fuel Efficiency", {.kind = Kind::Other}).selected);
}

TEST(ResearchScreen, StartingAProjectLocksEveryAreaUntilItEnds) {
  Driver d = Driver::with_game(demo(), COMPACT);
  d.ui().research_area = OPERATIONS;
  open_research(d);
  // Level and cash are read before the click, because starting a project changes the game they are
  // compared with.
  const uint8_t before = d.game().research.levels[OPERATIONS];
  const int64_t cash = d.game().cash;
  d.click("Start research", {.kind = Kind::Button});
  ASSERT_FALSE(d.toasts().empty());
  EXPECT_EQ(d.toasts().back(), "Operations level " + std::to_string(before + 1) + " research started");
  ASSERT_TRUE(d.game().research.active.has_value());
  EXPECT_LT(d.game().cash, cash);
  // Built after the click, since the time left exists only once a project is active.
  const std::string chip = "Operations · " + ui::research::remaining_text(d.game());
  EXPECT_TRUE(d.has(chip, {.kind = Kind::Chip})) << chip;
  EXPECT_FALSE(d.sees_text("Lab idle"));
  EXPECT_TRUE(d.sees_text("In progress")) << "the running tier's card";

  // Asked once, for Fuel, yet expected under all three areas, the running one included: the reason
  // must not vary with the area.
  const std::string busy = refusal(d.game(), FUEL);
  for (const std::string area : {"Fuel Efficiency", "Operations", "Revenue Management"}) {
    d.click(area, {.kind = Kind::Other});
    EXPECT_FALSE(d.find("Start research", {.kind = Kind::Button}).enabled) << area;
    EXPECT_TRUE(d.sees_text(busy)) << area;
  }

  // Half way: the ring and the bar follow the project.
  const ActiveResearch run = *d.game().research.active;
  // Half the run's length, for example 2,880 of 5,760 minutes, which is what the 50% below stands
  // for. The run was copied beforehand because the active project is gone once it ends.
  d.advance_minutes((run.end - run.start) / 2);
  d.frames(40);
  EXPECT_TRUE(d.sees_text("50%"));
  d.png("running");

  // Measured from the current minute rather than as a second half, so the clock lands exactly on
  // the end even if halving an odd length rounded down.
  d.advance_minutes(run.end - d.game().minute);
  d.frames(2);
  EXPECT_FALSE(d.game().research.active.has_value());
  EXPECT_EQ(d.game().research.levels[OPERATIONS], before + 1);
  EXPECT_TRUE(d.sees_text("Lab idle"));
  d.click("Operations", {.kind = Kind::Other});
  EXPECT_EQ(ui::research::tier_state(d.game().research, OPERATIONS, before + 1), ui::research::TierState::Unlocked);
  EXPECT_TRUE(d.sees_text("In effect"));
}

TEST(ResearchScreen, AnAreaAtTheTopLevelCannotStartAgain) {
  GameState g = demo();
  g.research.levels[FUEL] = 3;
  g.research.levels[1] = 2;
  g.research.active = ActiveResearch{ResearchArea::Cargo, 1, g.minute, g.minute + 5'760};
  // Passed without a move, because the second driver below starts from the same state and takes it
  // over.
  Driver d = Driver::with_game(g, COMPACT);
  d.ui().research_area = FUEL;
  open_research(d);
  d.frames(40);
  EXPECT_FALSE(d.find("Start research", {.kind = Kind::Button}).enabled);
  d.png("level3_compact");
  Driver side = Driver::with_game(std::move(g));
  side.ui().research_area = FUEL;
  open_research(side);
  side.frames(40);
  side.png("level3_side_panel");
}

// Nothing overlaps in either layout.
TEST(ResearchScreen, TextsNeverOverlapInEitherLayout) {
  for (const ui::test::Options o : {ui::test::Options{}, COMPACT}) {
    Driver d = Driver::with_game(revenue_running(), o);
    d.ui().research_area = REVENUE;
    open_research(d);
    // A screen that drew nothing would have no overlaps either, so a minimum amount of visible
    // text is required first.
    EXPECT_GT(ui::test::visible_text_count(d), 20u);
    EXPECT_EQ(ui::test::overlapping_texts(d, "Research & Development", 1.5f), std::vector<std::string>{}) << o.width;
    // The start button keeps to its column, left of the first tier card's texts.
    const ui::test::Widget start = d.find("Start research", {.kind = Kind::Button});
    // Records that the "4 days" text was met. Without it the loop could match nothing and the
    // column check would pass unproved.
    bool card = false;
    for (const ui::tk::probe::Text& t : d.probe().texts) {
      if (t.text != "4 days") continue;
      EXPECT_LT(start.rect.max.x, t.rect.min.x - 10.0f) << o.width;
      card = true;
    }
    EXPECT_TRUE(card) << o.width;
    d.png(o.width < 1100 ? "compact" : "side_panel");
  }
}

// Every area and tier of the tree, the tier cards and the running project
// stand inside the panel's width in either layout: nothing is cut at its
// right edge or reached only by scrolling sideways.
TEST(ResearchScreen, TheTreeAndTheProjectFitThePanelInEitherLayout) {
  for (const ui::test::Options o : {ui::test::Options{}, COMPACT}) {
    Driver d = Driver::with_game(revenue_running(), o);
    d.ui().research_area = REVENUE;
    open_research(d);
    // The clip of one tree node stands for the panel's visible area, and the widths below are
    // measured against it with half a point allowed for rounding.
    const ui::tk::Rect clip = d.find("Fuel Efficiency", {.kind = Kind::Other}).clip;
    const auto inside = [&](const ui::tk::Rect& r) { return r.min.x >= clip.min.x - 0.5f && r.max.x <= clip.max.x + 0.5f; };
    for (uint8_t a = 0; a < ui::research::AREA_COUNT; ++a) {
      const std::string name(ui::research::area_name(a));
      for (const std::string& label : {name, name + " tier 1", name + " tier 3"}) {
        // hidden_ok lets a node that is out of view be returned, so the visible-width check below
        // can report it with its label and width.
        const ui::test::Widget w = d.find(label, {.kind = Kind::Other, .hidden_ok = true});
        EXPECT_TRUE(inside(w.rect)) << label << " at " << o.width << ": x " << w.rect.min.x << ".." << w.rect.max.x
                                    << " in " << clip.min.x << ".." << clip.max.x;
        EXPECT_GT(w.visible.width(), 0.0f) << label << " at " << o.width << ": out of sight";
      }
    }
    // Scrolled to the end, the tier cards and the project's panel show whole.
    d.wheel(clip.center(), -30.0f);
    d.frames(30);
    std::vector<std::string> seen;
    for (const ui::tk::probe::Text& t : d.probe().texts) {
      if (t.text != "15 days" && t.text != "Revenue Management" && t.text != ui::research::remaining_text(d.game()))
        continue;
      // Texts scrolled out of view are still in the probe's list but have no visible area. They
      // are passed over, not counted as cut.
      if (!t.visible.is_positive()) continue;
      seen.push_back(t.text);
      EXPECT_TRUE(inside(t.rect)) << t.text << " at " << o.width;
      // A text cut at the panel's edge has a visible part narrower than its full rectangle.
      EXPECT_GE(t.visible.width(), t.rect.width() - 0.5f) << t.text << " at " << o.width << ": cut";
    }
    // Since hidden texts are skipped above, the tier duration and the time left must each have
    // been seen at least once for the loop to prove anything.
    EXPECT_NE(std::find(seen.begin(), seen.end(), "15 days"), seen.end()) << o.width;
    EXPECT_NE(std::find(seen.begin(), seen.end(), ui::research::remaining_text(d.game())), seen.end())
        << o.width << ": the running project's time left";
    d.png(o.width < 1100 ? "fit_compact" : "fit_side_panel");
  }
}

TEST(ResearchScreen, TheLaunchTabRequestIsTaken) {
  Driver d = Driver::demo();
  d.ui().tab_request = "fuel";
  open_research(d);
  // Opening the screen has to empty the request, or it would still be pending at the next visit.
  EXPECT_FALSE(d.ui().tab_request.has_value());
}

// The header carries its subtitle only from 980 points of width on.
TEST(ResearchScreen, TheSubtitleShowsFrom980PointsOfWidth) {
  struct Case {
    ui::test::Options options;
    bool subtitle;
  };
  // These widths are the window's, not the header's: at 990 the window is wider than 980, yet the
  // subtitle stays away. The default options, with the side panel, leave it out too.
  for (const Case& c : {Case{{.width = 1099, .height = 900}, true}, Case{{.width = 990, .height = 800}, false},
                        Case{{}, false}}) {
    Driver d = Driver::with_game(demo(), c.options);
    open_research(d);
    EXPECT_EQ(d.sees_text("Eight technologies · three tiers · one project at a time"), c.subtitle) << c.options.width;
  }
}

}  // namespace

// The Research screen's view functions: time left, tier and node states,
// the tree's links and geometry, the ring, the selection and the measures.
#include "ui/screens/research.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "../kit_harness.hpp"
#include "engine/records.hpp"
#include "engine/state.hpp"
#include "ui/kit/theme.hpp"
#include "ui/tk/geom.hpp"

namespace {

using engine::state::ActiveResearch;
using engine::state::ResearchArea;
using engine::state::ResearchState;
using ui::research::TierState;

constexpr uint8_t FUEL = 0, COMFORT = 1, OPERATIONS = 2, MAINTENANCE = 3, MARKETING = 4, CARGO = 5;

ResearchState levels(std::array<uint8_t, 8> l) {
  ResearchState r;
  r.levels = l;
  return r;
}

TEST(ResearchTexts, RemainingTimeOfTheRunningProject) {
  engine::state::GameState g;
  EXPECT_EQ(ui::research::remaining_text(g), "");
  g.minute = 500;
  g.research.active = engine::state::ActiveResearch{};
  g.research.active->end = 100;  // overdue: nothing left, never a wrapped count
  EXPECT_EQ(ui::research::remaining_text(g), "0h 00m left");
  g.research.active->end = 500 + 1'440 + 60;
  EXPECT_EQ(ui::research::remaining_text(g), "1d 1h left");
}

TEST(ResearchSelection, NoneOrOutOfRangeReadsAsTheFirstArea) {
  struct Case {
    std::optional<uint8_t> stored;
    uint8_t want;
  };
  for (const Case& c : {Case{std::nullopt, 0}, Case{uint8_t{255}, 0}, Case{uint8_t{8}, 0}, Case{uint8_t{7}, 7},
                        Case{uint8_t{3}, 3}})
    EXPECT_EQ(ui::research::selected_area(c.stored), c.want);
  EXPECT_EQ(ui::research::area_name(7), "Revenue Management");
  EXPECT_EQ(ui::research::area_effect(5), "Increases cargo capture by 10% per level.");
  EXPECT_EQ(ui::research::area_icon(0), ui::Icon::Fuel);
  EXPECT_EQ(ui::research::area_icon(6), ui::Icon::Airports);
}

// One classification for the tier cards and the tree's nodes.
TEST(ResearchTiers, StatesInOrder) {
  ResearchState r = levels({1, 3, 0, 0, 0, 0, 0, 0});
  r.active = ActiveResearch{ResearchArea::Fuel, 2, 0, 100};
  struct Case {
    uint8_t area, tier;
    TierState want;
  };
  for (const Case& c : {Case{FUEL, 1, TierState::Unlocked}, Case{FUEL, 2, TierState::Researching},
                        Case{FUEL, 3, TierState::Locked}, Case{COMFORT, 1, TierState::Unlocked},
                        Case{COMFORT, 3, TierState::Unlocked}, Case{OPERATIONS, 1, TierState::Next},
                        Case{OPERATIONS, 2, TierState::Locked}, Case{OPERATIONS, 3, TierState::Locked}})
    EXPECT_EQ(ui::research::tier_state(r, c.area, c.tier), c.want) << int(c.area) << " " << int(c.tier);

  const auto& researching = ui::research::tier_look(TierState::Researching);
  EXPECT_EQ(researching.chip, "Researching");
  EXPECT_TRUE(researching.live);
  EXPECT_TRUE(researching.emphasis);
  EXPECT_EQ(ui::research::tier_look(TierState::Unlocked).colour, ui::theme::POSITIVE_GREEN);
  EXPECT_EQ(ui::research::tier_look(TierState::Next).status, "Ready to start");
  EXPECT_FALSE(ui::research::tier_look(TierState::Locked).emphasis);
}

TEST(ResearchTree, LinkLighting) {
  const ui::research::TreeGeometry g = ui::research::tree_geometry(ui::tk::Rect::from_xyxy(0, 0, 800, 400));
  ASSERT_EQ(g.columns, 4);
  struct Case {
    std::array<uint8_t, 8> levels;
    uint8_t area;
    bool lit;
  };
  for (const Case& c : {
           Case{{0, 0, 0, 0, 0, 0, 0, 0}, FUEL, true},         // column 0 always
           Case{{0, 0, 0, 0, 0, 0, 0, 0}, MARKETING, true},
           Case{{0, 0, 0, 0, 0, 0, 0, 0}, COMFORT, false},
           Case{{1, 0, 0, 0, 0, 0, 0, 0}, COMFORT, false},     // only the neighbour
           Case{{0, 1, 0, 0, 0, 0, 0, 0}, COMFORT, false},     // only the area
           Case{{1, 1, 0, 0, 0, 0, 0, 0}, COMFORT, true},
           Case{{0, 0, 3, 2, 0, 0, 0, 0}, MAINTENANCE, true},
           Case{{0, 0, 0, 1, 1, 0, 0, 0}, MARKETING, true},    // the rows do not chain
           Case{{0, 0, 0, 0, 1, 0, 0, 0}, CARGO, false},
       })
    EXPECT_EQ(ui::research::incoming_link(g, levels(c.levels), c.area).lit, c.lit) << int(c.area);

  for (uint8_t level = 0; level <= 3; ++level)
    for (uint8_t j = 1; j <= 3; ++j) EXPECT_EQ(ui::research::tier_link_lit(level, j), level >= j);

  // Folded into four rows of two: each row's first area hangs off the trunk,
  // the second off its left neighbour.
  const ui::research::TreeGeometry f = ui::research::tree_geometry(ui::tk::Rect::from_xyxy(0, 0, 584, 400));
  ASSERT_EQ(f.columns, 2);
  for (const Case& c : {
           Case{{0, 0, 0, 0, 0, 0, 0, 0}, OPERATIONS, true},
           Case{{0, 0, 0, 0, 0, 0, 0, 0}, MAINTENANCE, false},
           Case{{0, 0, 1, 1, 0, 0, 0, 0}, MAINTENANCE, true},
           Case{{0, 1, 1, 0, 0, 0, 0, 0}, OPERATIONS, true},
           Case{{0, 0, 0, 0, 1, 1, 0, 0}, CARGO, true},
       })
    EXPECT_EQ(ui::research::incoming_link(f, levels(c.levels), c.area).lit, c.lit) << int(c.area);
}

TEST(ResearchTree, NodePositions) {
  const ui::tk::Rect rect = ui::tk::Rect::from_xyxy(10, 20, 810, 420);  // 800 x 400
  const ui::research::TreeGeometry g = ui::research::tree_geometry(rect);
  EXPECT_FLOAT_EQ(g.pitch, 181.5f);
  EXPECT_FLOAT_EQ(g.core.x, 44.0f);
  EXPECT_FLOAT_EQ(g.core.y, 220.0f);
  struct Case {
    uint8_t area;
    ImVec2 node, tier3;
  };
  for (const Case& c : {Case{FUEL, {88.0f, 108.0f}, {220.0f, 108.0f}}, Case{MAINTENANCE, {632.5f, 108.0f}, {764.5f, 108.0f}},
                        Case{MARKETING, {88.0f, 276.0f}, {220.0f, 276.0f}}, Case{CARGO, {269.5f, 276.0f}, {401.5f, 276.0f}}}) {
    EXPECT_FLOAT_EQ(ui::research::node_pos(g, c.area).x, c.node.x) << int(c.area);
    EXPECT_FLOAT_EQ(ui::research::node_pos(g, c.area).y, c.node.y) << int(c.area);
    EXPECT_FLOAT_EQ(ui::research::tier_pos(g, c.area, 3).x, c.tier3.x) << int(c.area);
    EXPECT_FLOAT_EQ(ui::research::tier_pos(g, c.area, 1).x - ui::research::node_pos(g, c.area).x, 48.0f);
  }
}

// At any width the tree is drawn at, every area (node, three tiers, name
// and level) lies inside the tree, and in each row an area's span and the
// link into the next one fit their column: nothing overlaps or runs back.
TEST(ResearchTree, AreasFitTheirColumnsAtEveryWidth) {
  const ResearchState r = levels({3, 3, 3, 3, 3, 3, 3, 3});
  for (const float w : {500.0f, 584.0f, 612.0f, 700.0f, 793.0f, 794.0f, 852.0f, 1040.0f, 1500.0f}) {
    const uint8_t columns = ui::research::tree_columns(w);
    for (const float avail : {300.0f, 700.0f}) {
      const float h = ui::research::tree_height(avail, columns);
      const ui::research::TreeGeometry g = ui::research::tree_geometry(ui::tk::Rect::from_xyxy(0, 0, w, h));
      EXPECT_EQ(g.columns, columns);
      EXPECT_GE(g.pitch, ui::research::MIN_COLUMN_PITCH - 0.01f) << w;
      for (uint8_t i = 0; i < 8; ++i) {
        const ImVec2 n = ui::research::node_pos(g, i);
        EXPECT_GE(n.y - 25.0f, 0.0f) << "area " << int(i) << " at " << w << "x" << h;
        EXPECT_LE(n.y + 62.0f, h) << "area " << int(i) << " at " << w << "x" << h << ": its level caption";
        EXPECT_GE(ui::research::column_x(g, i) - 18.0f, 0.0f) << int(i);
        if (i % columns == columns - 1) {
          EXPECT_LE(ui::research::tier_pos(g, i, 3).x + 17.0f, w) << "the last column stays inside at " << w;
          continue;
        }
        EXPECT_FLOAT_EQ(ui::research::node_pos(g, uint8_t(i + 1)).y, n.y) << "a row's areas share its line";
        const ui::research::Link next = ui::research::incoming_link(g, r, uint8_t(i + 1));
        EXPECT_LT(next.from.x, next.to.x) << "the link runs forward into area " << i + 1 << " at " << w;
        // The third tier at its hovered radius clears the next hexagon at its own.
        EXPECT_LT(ui::research::tier_pos(g, i, 3).x + 14.5f, ui::research::node_pos(g, uint8_t(i + 1)).x - 25.0f)
            << int(i) << " at " << w;
      }
      // The rows stand apart far enough for a node over the previous row's captions.
      for (uint8_t k = 1; k < g.row_count(); ++k) EXPECT_GE(g.rows[k] - g.rows[k - 1], 88.0f) << w;
    }
  }
  EXPECT_EQ(ui::research::tree_columns(612.0f - 28.0f), 2) << "the 640 side panel folds the tree";
  EXPECT_EQ(ui::research::tree_columns(1040.0f), 4);
}

// The wide tree stands where it belongs at every height it is drawn at (220
// to 400): the rows at 22 % and 64 % of its height, the core midway, and the
// trunk running unbroken from the core to both rows' branches.
TEST(ResearchTree, TheWideTreeKeepsItsRowsCoreAndTrunkAtEveryHeight) {
  EXPECT_FLOAT_EQ(ui::research::tree_height(0.0f), 220.0f) << "the lowest tree";
  EXPECT_FLOAT_EQ(ui::research::tree_height(560.0f), 260.0f);
  EXPECT_FLOAT_EQ(ui::research::tree_height(2000.0f), 400.0f);
  for (const float w : {852.0f, 1040.0f, 1500.0f}) {
    for (const float avail : {0.0f, 420.0f, 560.0f, 2000.0f}) {
      const float h = ui::research::tree_height(avail);
      const ui::tk::Rect rect = ui::tk::Rect::from_xyxy(10.0f, 30.0f, 10.0f + w, 30.0f + h);
      const ui::research::TreeGeometry g = ui::research::tree_geometry(rect);
      const std::string at = fmt::format("{}x{}", w, h);
      ASSERT_EQ(g.columns, 4) << at;
      const float a = 30.0f + 0.22f * h, b = 30.0f + 0.64f * h, mid = 30.0f + h / 2.0f;
      EXPECT_NEAR(g.rows[0], a, 0.01f) << at;
      EXPECT_NEAR(g.rows[1], b, 0.01f) << at;
      EXPECT_NEAR(g.core.x, 44.0f, 0.01f) << at;
      EXPECT_NEAR(g.core.y, mid, 0.01f) << at;
      const std::vector<ui::research::Link> trunk = ui::research::trunk_links(g);
      ASSERT_EQ(trunk.size(), 4u) << at;
      const std::array<std::pair<ImVec2, ImVec2>, 4> want = {{{{44.0f, mid}, {44.0f, a}},
                                                              {{44.0f, a}, {84.0f, a}},
                                                              {{44.0f, mid}, {44.0f, b}},
                                                              {{44.0f, b}, {84.0f, b}}}};
      for (std::size_t k = 0; k < want.size(); ++k) {
        EXPECT_TRUE(trunk[k].lit) << at;
        EXPECT_NEAR(trunk[k].from.x, want[k].first.x, 0.01f) << at << " link " << k;
        EXPECT_NEAR(trunk[k].from.y, want[k].first.y, 0.01f) << at << " link " << k << ": from the core, no gap";
        EXPECT_NEAR(trunk[k].to.x, want[k].second.x, 0.01f) << at << " link " << k;
        EXPECT_NEAR(trunk[k].to.y, want[k].second.y, 0.01f) << at << " link " << k;
      }
      // The core's hexagon stays clear of every area's hexagon (both at their largest).
      for (uint8_t i = 0; i < 8; ++i) {
        const ImVec2 n = ui::research::node_pos(g, i);
        EXPECT_GT(std::hypot(n.x - g.core.x, n.y - g.core.y), 25.0f + 25.0f) << "area " << int(i) << " at " << at;
      }
    }
  }
}

// The folded tree (the side panel) stands its core between its second and
// third rows, clear of every area and its captions; its trunk runs unbroken
// from the core up and down to each row.
TEST(ResearchTree, TheFoldedTreeKeepsItsCoreClearAndItsTrunkWhole) {
  constexpr float CORE = 25.0f, NODE_HOVERED = 25.0f, LINK_HALF = 4.5f;
  for (const float w : {500.0f, 584.0f, 700.0f}) {
    for (const float avail : {0.0f, 300.0f, 700.0f, 2000.0f}) {
      const float h = ui::research::tree_height(avail, 2);
      const ui::research::TreeGeometry g = ui::research::tree_geometry(ui::tk::Rect::from_xyxy(0, 0, w, h));
      const std::string at = fmt::format("{}x{}", w, h);
      ASSERT_EQ(g.columns, 2) << at;
      for (uint8_t i = 0; i < 8; ++i) {
        const ImVec2 n = ui::research::node_pos(g, i);
        EXPECT_GT(std::hypot(n.x - g.core.x, n.y - g.core.y), CORE + NODE_HOVERED) << "area " << int(i) << " at " << at;
        // Where a caption band (name at +32, level line ending at +63 below
        // the node) meets the core's height, it starts clear of its hexagon.
        const float top = n.y + 32.0f, bottom = n.y + 49.0f + 14.0f;
        if (bottom <= g.core.y - CORE || top >= g.core.y + CORE) continue;
        EXPECT_GE(ui::research::caption_x(g, i) - (g.core.x + CORE), 8.0f) << "area " << int(i) << " at " << at;
      }
      for (uint8_t k = 0; k < g.row_count(); ++k) {
        if (g.rows[k] <= g.core.y) continue;
        EXPECT_LT(ui::research::core_caption_bottom(g) + LINK_HALF, g.rows[k]) << "the caption over row " << int(k);
        break;
      }
      // Every vertical link starts at the core or where the one before it ended.
      float up = g.core.y, down = g.core.y;
      std::size_t branches = 0;
      for (const ui::research::Link& l : ui::research::trunk_links(g)) {
        if (l.from.x != l.to.x) {
          ++branches;
          continue;
        }
        float& end = l.to.y < g.core.y ? up : down;
        EXPECT_FLOAT_EQ(l.from.y, end) << at;
        end = l.to.y;
      }
      EXPECT_EQ(branches, 4u) << at;
    }
  }
}

}  // namespace

// Two frames of the tree a moment apart, one tier under research and others
// next: every draw command that changed between them is an untextured
// shape's, apart from the text's, so that the window draws again only around
// the pulses and the ring, never the whole tree.
TEST(ResearchTree, OnlyItsPulsesChangeFromFrameToFrame) {
  engine::state::GameState g;
  g.research = levels({1, 0, 0, 0, 0, 0, 0, 0});
  g.research.active = ActiveResearch{ResearchArea::Fuel, 2, 0, 1000};
  ASSERT_EQ(ui::research::tier_state(g.research, FUEL, 2), TierState::Researching);
  ASSERT_EQ(ui::research::tier_state(g.research, COMFORT, 1), TierState::Next);
  kit_test::Harness h;
  uint8_t selection = FUEL;
  std::vector<ui::tk::headless::CommandKey> frames[2];
  for (int f = 0; f < 2; ++f) {
    g.minute = 300 + 60 * uint64_t(f);  // the ring's arc grows too
    h.time = 10.0 + 0.3 * f;
    h.frame([&](ui::tk::Ui& ui) { ui::research::paint_tree(ui, g, selection, 1000.0f, 320.0f); });
    frames[f] = ui::tk::headless::command_keys(*h.list);
  }
  ASSERT_EQ(frames[0].size(), frames[1].size());
  std::size_t moved = 0;
  for (std::size_t i = 0; i < frames[0].size(); ++i) {
    if (frames[0][i].hash == frames[1][i].hash) continue;
    ++moved;
    EXPECT_EQ(frames[1][i].texture, ui::tk::UNTEXTURED) << "command " << i;
  }
  EXPECT_GT(moved, 0u) << "the tree pulses";
}

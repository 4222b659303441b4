// The Research screen's view functions: time left, tier and node states,
// the tree's links and geometry, the ring, the selection and the measures.
#include "ui/screens/research.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "engine/records.hpp"
#include "ui/kit/theme.hpp"
#include "ui/tk/geom.hpp"

namespace {

using engine::state::ActiveResearch;
using engine::state::ResearchArea;
using engine::state::ResearchState;
using ui::research::NodeState;
using ui::research::TierState;

constexpr uint8_t FUEL = 0, COMFORT = 1, OPERATIONS = 2, MAINTENANCE = 3, MARKETING = 4, CARGO = 5;

ResearchState levels(std::array<uint8_t, 8> l) {
  ResearchState r;
  r.levels = l;
  return r;
}

TEST(ResearchTexts, RemainingTimeInDaysOrHours) {
  struct Case {
    uint64_t now, end;
    std::string want;
  };
  for (const Case& c : {Case{0, 1'440, "1d 0h left"}, Case{0, 1'439, "23h 59m left"}, Case{100, 100, "0h 00m left"},
                        Case{500, 100, "0h 00m left"}, Case{0, 5'760, "4d 0h left"}, Case{10, 1'510, "1d 1h left"},
                        Case{0, 61, "1h 01m left"}, Case{0, 21'599, "14d 23h left"}})
    EXPECT_EQ(ui::research::remaining_text(c.now, c.end), c.want) << c.now << " " << c.end;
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

TEST(ResearchTiers, CardStatesInOrder) {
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

TEST(ResearchTree, TierNodeStatesInOrder) {
  ResearchState r = levels({1, 3, 0, 0, 0, 0, 0, 0});
  r.active = ActiveResearch{ResearchArea::Fuel, 2, 0, 100};
  struct Case {
    uint8_t area, tier;
    NodeState want;
  };
  for (const Case& c : {Case{FUEL, 1, NodeState::Done}, Case{FUEL, 2, NodeState::Researching},
                        Case{FUEL, 3, NodeState::Locked}, Case{COMFORT, 3, NodeState::Done},
                        Case{OPERATIONS, 1, NodeState::Next}, Case{OPERATIONS, 2, NodeState::Locked}})
    EXPECT_EQ(ui::research::node_state(r, c.area, c.tier), c.want) << int(c.area) << " " << int(c.tier);
}

TEST(ResearchTree, LinkLighting) {
  const ui::research::TreeGeometry g = ui::research::tree_geometry(ui::tk::Rect::from_xyxy(0, 0, 772, 400));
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

// At the narrowest layout an area's span (node to its third tier and the
// next area's incoming link) fits its column: nothing overlaps or runs back.
TEST(ResearchTree, AreasFitTheirColumnsAtTheNarrowestLayout) {
  const float inner = ui::research::layout_width(640.0f) - 2.0f * ui::theme::PANEL_PADDING;
  const ui::research::TreeGeometry g = ui::research::tree_geometry(ui::tk::Rect::from_xyxy(0, 0, inner, 300));
  const ResearchState r = levels({3, 3, 3, 3, 3, 3, 3, 3});
  for (uint8_t i = 0; i < 8; ++i) {
    if (i % 4 == 3) {
      EXPECT_LE(ui::research::tier_pos(g, i, 3).x + 17.0f, inner) << "the last column stays inside";
      continue;
    }
    const ui::research::Link next = ui::research::incoming_link(g, r, uint8_t(i + 1));
    EXPECT_LT(next.from.x, next.to.x) << "the link runs forward into area " << i + 1;
    // The third tier at its hovered radius clears the next hexagon at its own.
    EXPECT_LT(ui::research::tier_pos(g, i, 3).x + 14.5f, ui::research::node_pos(g, uint8_t(i + 1)).x - 25.0f) << int(i);
  }
}

TEST(ResearchRing, PointsAndEndAngle) {
  EXPECT_TRUE(ui::research::ring_points(0, 0, 10, 0.0f).empty());
  EXPECT_TRUE(ui::research::ring_points(0, 0, 10, 0.001f).empty());
  EXPECT_TRUE(ui::research::ring_points(0, 0, 10, std::nanf("")).empty());
  EXPECT_FLOAT_EQ(ui::research::ring_end_angle(0.0f), -90.0f);
  EXPECT_FLOAT_EQ(ui::research::ring_end_angle(0.5f), 90.0f);
  EXPECT_NEAR(ui::research::ring_end_angle(1.0f), 269.964f, 1e-3f);
  EXPECT_NEAR(ui::research::ring_end_angle(3.0f), 269.964f, 1e-3f);

  const auto full = ui::research::ring_points(100, 50, 10, 1.0f);
  ASSERT_EQ(full.size(), ui::research::RING_POINTS);
  EXPECT_NEAR(full.front().x, 100.0f, 1e-4f);
  EXPECT_NEAR(full.front().y, 40.0f, 1e-4f) << "starts at twelve o'clock";
  EXPECT_LT(full.back().x, 100.0f) << "ends just short of a full turn";
  EXPECT_NEAR(full.back().y, 40.0f, 0.01f);
  const auto half = ui::research::ring_points(100, 50, 10, 0.5f);
  EXPECT_NEAR(half.back().x, 100.0f, 1e-4f);
  EXPECT_NEAR(half.back().y, 60.0f, 1e-4f) << "half way is six o'clock";
  EXPECT_NEAR(half[36].x, 110.0f, 1e-4f) << "clockwise through three o'clock";
}

TEST(ResearchLayout, Measures) {
  EXPECT_FLOAT_EQ(ui::research::layout_width(612.0f), ui::research::MIN_LAYOUT_WIDTH);
  EXPECT_GE(ui::research::MIN_LAYOUT_WIDTH, 800.0f);
  EXPECT_FLOAT_EQ(ui::research::layout_width(1040.0f), 1040.0f);
  EXPECT_FLOAT_EQ(ui::research::tree_height(400.0f), 220.0f);
  EXPECT_FLOAT_EQ(ui::research::tree_height(600.0f), 300.0f);
  EXPECT_FLOAT_EQ(ui::research::tree_height(900.0f), 400.0f);
  struct Case {
    float width, left, right;
  };
  for (const Case& c : {Case{800, 488, 300}, Case{1000, 628, 360}, Case{1600, 1108, 480}}) {
    const ui::research::LowerRow r = ui::research::lower_row(c.width);
    EXPECT_FLOAT_EQ(r.left, c.left) << c.width;
    EXPECT_FLOAT_EQ(r.right, c.right) << c.width;
  }
  EXPECT_FLOAT_EQ(ui::research::effect_column_width(400.0f), 170.0f);
  EXPECT_FLOAT_EQ(ui::research::effect_column_width(1000.0f), 280.0f);
  EXPECT_FLOAT_EQ(ui::research::tier_card_width(200.0f), 80.0f) << "never below 80";
  // At the narrowest layout the effect column and three cards fit the area panel.
  const float inner = ui::research::lower_row(ui::research::MIN_LAYOUT_WIDTH).left - 2.0f * ui::theme::PANEL_PADDING;
  EXPECT_LE(ui::research::effect_column_width(inner) + 3.0f * ui::research::tier_card_width(inner) + 30.0f, inner + 0.01f);
  EXPECT_FALSE(ui::research::tier_chip_fits(80.0f + 60.0f, 60.0f));
  EXPECT_TRUE(ui::research::tier_chip_fits(80.5f + 60.0f, 60.0f));
}

}  // namespace

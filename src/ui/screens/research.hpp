// The Research & Development screen: the painted technology tree (the R&D
// core, eight areas of three tiers), the selected area with its effect, its
// start button and three tier cards, and the running project's ring.
//
// Files: research.cpp (the frame, the area panel, the tier cards, the active
// project) and research_tree.cpp (the tree, the ring and their geometry).
// The selection lives in UiState::research_area; the screen keeps nothing
// else between frames but the toolkit's animations.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/records.hpp"
#include "ui/kit/icons.hpp"
#include "ui/shell/ui_state_fwd.hpp"
#include "ui/tk/color.hpp"
#include "ui/tk/geom.hpp"

namespace ui::research {

inline constexpr uint8_t AREA_COUNT = uint8_t(engine::state::RESEARCH_AREA_COUNT);
inline constexpr uint8_t TIER_COUNT = 3;

// ---- the areas -----------------------------------------------------------------

Icon area_icon(uint8_t area);
std::string_view area_name(uint8_t area);    // "Fuel Efficiency" …
std::string_view area_effect(uint8_t area);  // what each level does
// The stored selection as the screen reads it: none (255) or anything past
// the last area reads as 0.
uint8_t selected_area(std::optional<uint8_t> stored);

// ---- the running project -----------------------------------------------------------

// Fraction done of the running project, 0 when none runs.
double fraction_done(const engine::state::GameState& game);
// The running project's time left (engine::fmt_time_left); empty when none
// runs.
std::string remaining_text(const engine::state::GameState& game);
// The header chip: "Operations · 2d 4h left", or empty when the lab is idle.
std::string header_chip_text(const engine::state::GameState& game);

// ---- tier cards ----------------------------------------------------------------------

// Where a tier stands, decided in this order; the tier cards and the tree's
// nodes both show it.
enum class TierState : uint8_t { Researching, Unlocked, Next, Locked };
TierState tier_state(const engine::state::ResearchState& r, uint8_t area, uint8_t tier);

struct TierLook {
  std::string_view chip;
  tk::Color32 colour;
  bool live = false;
  std::string_view status;
  bool emphasis = false;
};
const TierLook& tier_look(TierState s);

// ---- the frame's measures --------------------------------------------------------------

// From this width the area panel and "Active project" stand side by side;
// below it, where the third tier's cost would no longer fit its card, they
// stand one over the other, each as wide as the screen.
inline constexpr float SIDE_BY_SIDE_WIDTH = 880.0f;
// The tree's height for the height left under the header: 220 to 400; a
// tree of two columns (four rows) at least 380.
float tree_height(float available_height, uint8_t columns = 4);

struct LowerRow {
  float left = 0.0f;   // the area panel
  float right = 0.0f;  // "Active project"
  bool stacked = false;  // one over the other, each the whole width
};
LowerRow lower_row(float width);
// Inside the area panel (content width w): the effect column and each tier card.
float effect_column_width(float inner_width);
float tier_card_width(float inner_width);
// Whether a tier card this wide shows a chip of this width.
bool tier_chip_fits(float card_width, float chip_width);

// ---- the tree's geometry --------------------------------------------------------------

// The areas stand in two rows of four columns, the rows at 22 % and 64 % of
// the tree's height and the core midway. A tree too narrow for four columns
// of a whole area each (node, three tiers, name) folds into four rows of
// two, each row still read left to right in the areas' order: four columns
// there would run each area's third tier into the next area's node.
inline constexpr float MIN_COLUMN_PITCH = 180.0f;
uint8_t tree_columns(float width);

struct TreeGeometry {
  tk::Rect rect;
  ImVec2 core{0, 0};
  float row_a = 0.0f;  // upper row's y
  float row_b = 0.0f;  // lower row's y
  float pitch = 0.0f;  // between columns
  uint8_t columns = 4;
  std::array<float, 4> rows{};  // each row's y, top first (two used when four columns)
  uint8_t row_count() const { return uint8_t(AREA_COUNT / columns); }
};
TreeGeometry tree_geometry(const tk::Rect& rect);
// The bottom of the caption under the core.
float core_caption_bottom(const TreeGeometry& g);
// Left edge of the area's column.
float column_x(const TreeGeometry& g, uint8_t area);
// Left edge of the area's name and level captions (left of its node).
float caption_x(const TreeGeometry& g, uint8_t area);
ImVec2 node_pos(const TreeGeometry& g, uint8_t area);
// Tier 1 to 3.
ImVec2 tier_pos(const TreeGeometry& g, uint8_t area, uint8_t tier);

struct Link {
  ImVec2 from{0, 0};
  ImVec2 to{0, 0};
  bool lit = false;
};
// The link that runs into an area from the trunk (column 0) or from its left
// neighbour in its row: lit in column 0, further on only when both have a tier.
Link incoming_link(const TreeGeometry& g, const engine::state::ResearchState& r, uint8_t area);
// The trunk, all lit: from the core up and down to each row, each row's
// branch running into column 0.
std::vector<Link> trunk_links(const TreeGeometry& g);
// The links node → tier 1, tier 1 → 2, tier 2 → 3 (j = 1..3): lit once tier j is done.
bool tier_link_lit(uint8_t level, uint8_t j);


// ---- the ring --------------------------------------------------------------------------

inline constexpr std::size_t RING_POINTS = 73;
// The arc's end angle in degrees (clockwise from three o'clock), just short
// of a full turn at 1.
float ring_end_angle(float fraction);
// The arc's points from twelve o'clock; none at 0.001 or less.
std::vector<ImVec2> ring_points(float cx, float cy, float radius, float fraction);

// The pulses' shape: 0.5 + 0.5 sin(2 pi hz t), 0..1.
float wave(double hz, double t);

// ---- drawing ------------------------------------------------------------------------------

void paint_tree(tk::Ui& ui, const engine::state::GameState& game, uint8_t& selection, float width, float height);
void ring(const tk::Painter& painter, float cx, float cy, float radius, float width, float fraction, double time);
void ring_hero(tk::Ui& ui, const engine::state::GameState& game, float size);
void tier_card(tk::Ui& ui, const engine::state::GameState& game, uint8_t area, uint8_t tier, float width);

void show(tk::Ui& ui, engine::state::GameState& game, UiState& state);

}  // namespace ui::research

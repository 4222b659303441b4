// The Achievements screen: the Progress panel (medals unlocked, level ring,
// experience, rewards earned), the features coming up, the medal wall of the
// achievement table with its filter, and the roadmap of the 20 levels with
// what each one opens. It only reads the game; the filter is its one kept
// choice.
//
// Files: achievements.cpp (the screen, its panels and the roadmap) and
// achievements_medals.cpp (the medal wall, the medals and their views).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/progression.hpp"
#include "ui/kit/icons.hpp"
#include "ui/screens/achievements_ui.hpp"
#include "ui/shell/ui_state_fwd.hpp"
#include "ui/tk/color.hpp"
#include "ui/tk/geom.hpp"
#include "ui/tk/shape.hpp"

namespace ui::achievements {

using engine::progression::Achievement;

// ---- progress ------------------------------------------------------------------

// What the Progress panel shows, from the earned rows of the table only: an
// id in the game's list that no row has counts for nothing.
struct Totals {
  uint64_t earned = 0;
  uint64_t total = engine::progression::ACHIEVEMENT_COUNT;
  uint64_t xp = 0;   // experience of the earned rows
  int64_t cash = 0;  // cash of the earned rows
  friend bool operator==(const Totals&, const Totals&) = default;
};
Totals totals(const engine::state::GameState& game);

// ---- texts ------------------------------------------------------------------------

// The text unchanged when it has at most `max_chars` characters (code points,
// not bytes), else its first max_chars - 3 and "...".
std::string truncate(std::string_view text, std::size_t max_chars);
// An earned medal's reward line: "+{} XP · {}", "+{} XP" without cash, the
// money alone without experience (the experience in plain digits).
std::string reward_line(uint64_t xp, int64_t cash);
// The tooltip's "Reward: {} XP, {}".
std::string tooltip_reward(uint64_t xp, int64_t cash);
// A measured medal's "{} / {}", both rounded to whole numbers.
std::string measure_text(double current, double target);
// The share of a measured medal's bar: 0 when the target is not above 0.
float measure_fraction(double current, double target);

// ---- medals ------------------------------------------------------------------------

// The icon of an achievement by its id.
Icon badge_icon(std::string_view id);

enum class Tier : uint8_t { Bronze, Silver, Gold };
// By the reward: experience + cash / 10,000 (whole division); silver from
// 400, gold from 1,500.
Tier tier(uint64_t xp, int64_t cash);
struct TierColours {
  tk::Color32 light;
  tk::Color32 dark;
  friend bool operator==(const TierColours&, const TierColours&) = default;
};
TierColours tier_colours(Tier t);

// The rows the filter keeps, in table order.
std::vector<const Achievement*> filtered_medals(Filter filter, const engine::state::GameState& game);
// The game minute the achievement was earned (the first entry of its id).
std::optional<uint64_t> earned_minute(const engine::state::GameState& game, std::string_view id);

// The wall's columns in a width: one per 176 points, at least one.
std::size_t medal_columns(float width);

// The medal's shapes in painting order, centred on (x, y) with radius r,
// hover 0..1 and the time in seconds. A locked medal takes no tier colour.
std::vector<tk::Shape> badge_shapes(const tk::Painter& painter, float x, float y, float r, Icon icon, bool earned,
                                    TierColours colours, float hover, double time);
void paint_badge(const tk::Painter& painter, float x, float y, float r, Icon icon, bool earned,
                 TierColours colours, float hover, double time);

// ---- layout -------------------------------------------------------------------------

// The height left for the wall and the roadmap: what the area offers (never
// past the bottom the player sees less 20) less what the panels above took, less
// the gap under them.
float remaining_height(float available, float window_bottom, float top, float cursor_top);
// The roadmap panel's height: 0.38 of the remaining height held to 190..262.
float roadmap_height(float remaining);
// The wall panel's height: the rest after the roadmap, at least a whole row
// of medal tiles in its box; further rows scroll in the box.
float wall_height(float remaining, float roadmap);
// The height the roadmap's strip gets in its panel: the panel's less its band
// and padding, at least 100.
float roadmap_strip_height(float roadmap);
// The roadmap panel's height that holds a strip `strip` high whole with its
// scroll bar under it.
float roadmap_whole_height(float strip, float scroll_bar);

// A medal tile's height, and what the wall's and the roadmap's panels take
// around their boxes.
inline constexpr float MEDAL_TILE_HEIGHT = 168.0f;
inline constexpr float WALL_CHROME = 34.0f + 24.0f;

// ---- the roadmap ----------------------------------------------------------------------

inline constexpr uint32_t LEVELS = engine::progression::MAX_LEVEL;

// One line of a level's card.
enum class LineKind : uint8_t { Aircraft, Feature, More, Prestige };
struct RoadmapLine {
  LineKind kind = LineKind::Aircraft;
  std::string text;
  std::size_t stands_for = 1;  // what a "+N more" line counts, else one
  friend bool operator==(const RoadmapLine& a, const RoadmapLine& b) { return a.kind == b.kind && a.text == b.text; }
};
// A level's lines: up to four aircraft and "+{} more", then up to three
// features and "+{} more"; "Prestige" alone when the level opens nothing.
std::vector<RoadmapLine> roadmap_lines(const engine::state::GameState& game, uint32_t level);
// A card's lines cut to `room` whole lines: where they do not all fit, the
// last one left is "+{} more", counting everything it hides (a count just
// before it is folded in, so two never stand in a row; at least one line).
std::vector<RoadmapLine> fit_roadmap_lines(const std::vector<RoadmapLine>& lines, std::size_t room);
// How many whole lines a card shows in a strip whose view is `view` high.
std::size_t roadmap_line_room(float view);
// The strip's width and the x of a level's node centre from its left edge.
float roadmap_width();
float node_x(uint32_t level);
// Where a strip `view` wide first opens for the airline's level: the level
// about the middle, the view's left edge on a card's left edge (or the
// strip's), so no card stands cut in half at the left.
float roadmap_start_offset(uint32_t level, float view);

// ---- drawing -----------------------------------------------------------------------------

// One frame of the screen.
void show(tk::Ui& ui, engine::state::GameState& game, UiState& state);
// The level strip in a region `height` high, scrolled sideways.
void roadmap(tk::Ui& ui, const engine::state::GameState& game, float height);
// The wall's grid of the filter's medals, scrolled in a box `height` high.
void medal_wall(tk::Ui& ui, const engine::state::GameState& game, Filter filter, float height);

}  // namespace ui::achievements

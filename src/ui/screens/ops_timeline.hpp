// The weekly timeline's geometry and texts: where the week lies, how tall a
// lane is, where a block or a maintenance bar falls, the route legend and
// the block under the pointer. Pure functions, so the painter in
// ops_timeline.cpp stays thin and the tests read numbers, not pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/state.hpp"
#include "ui/tk/color.hpp"
#include "ui/tk/geom.hpp"

namespace ui::ops::timeline_view {

using engine::state::GameState;
using WeekBlock = GameState::WeekBlock;

inline constexpr float LABEL_WIDTH = 128.0f;    // registration and type, left of the week
inline constexpr float MIN_WEEK_WIDTH = 300.0f;  // narrower panels scroll the lanes off the right
inline constexpr float HEADER_HEIGHT = 34.0f;    // day names and hour marks
inline constexpr float MIN_ROW = 52.0f;
inline constexpr float MAX_ROW = 96.0f;
inline constexpr uint32_t WEEK_MINUTES = 10080;

// The week's width for a content width: what is left beside the labels, at
// least 300.
float week_width(float content_width);

// Where the current game minute lies in its Monday-to-Sunday week.
struct WeekClock {
  int64_t week_start = 0;    // game minute of this week's Monday 00:00; negative in the game's first days
  uint32_t weekday = 0;      // 0 Monday … 6 Sunday
  uint32_t minute_of_day = 0;
  double now_fraction = 0.0;  // 0 at Monday 00:00, towards 1 at Sunday 24:00
};
WeekClock week_clock(uint64_t game_minute);

// The lanes' height budget: the height left under the header band, at least 120.
float lanes_budget(float available_height);
// One aircraft's row: (budget − 70) shared out, held to 52..96.
float row_height(float budget, std::size_t aircraft_count);
// The NOW line's bottom: under the last row, or the scroll area's bottom.
float now_line_bottom(float y0, float budget, std::size_t aircraft_count, float row);
// The NOW glow's strength at a time: a 0.8 Hz pulse between 0.25 and 0.45.
float now_glow_strength(double time);

// A week minute's x.
float week_x(float week_left, float week_width, double week_minute);
// A block's left and right edge: at least 2 points wide.
struct Span {
  float left = 0.0f;
  float right = 0.0f;
  bool operator==(const Span&) const = default;
};
Span block_span(float week_left, float week_width, uint32_t start, uint32_t end);
// The part of a maintenance job inside the current week (at least 3 points
// wide); none when the job lies wholly outside it.
std::optional<Span> maintenance_span(float week_left, float week_width, int64_t week_start, uint64_t job_start,
                                     uint64_t job_end);

// ---- the legend ----

struct LegendEntry {
  uint32_t route_id = 0;
  std::string label;  // "JNB–CPT"
  bool operator==(const LegendEntry&) const = default;
};
// Adds the route when it exists and is not listed yet.
void note_route(std::vector<LegendEntry>& legend, const GameState& game, uint32_t route_id);
// The whole legend (before "Maintenance"): routes in order of first
// appearance, aircraft by aircraft, blocks in week order.
std::vector<LegendEntry> legend(const GameState& game);

// ---- the week's blocks, kept between frames ----

// Every aircraft's blocks of the week and the legend, with what they were
// worked out from: a big fleet's week_blocks walk the whole schedule for
// each aircraft, so they are kept while the week, the fleet, the routes, the
// schedules and what times a rotation (the bases' terminals, Operations
// research) stand still, and until the next minute at which a one-off
// rotation comes into the week or leaves it.
struct WeekLanes {
  uint64_t inputs = 0;                     // week_inputs when worked out
  uint64_t built_at = 0;                   // the game minute then
  uint64_t valid_until = 0;                // the first minute a one-off enters or leaves
  bool built = false;
  std::vector<uint32_t> aircraft;          // ids, in fleet order
  std::vector<std::vector<WeekBlock>> blocks;  // per aircraft
  std::vector<LegendEntry> legend;
  uint32_t builds = 0;                     // times worked out, for tests
};
// A fingerprint of everything week_blocks reads apart from the minute.
uint64_t week_inputs(const GameState& game);
// The first minute after `minute` at which a one-off entry's rotation comes
// into or leaves the week's blocks (UINT64_MAX when none will).
uint64_t next_one_off_change(const GameState& game, uint64_t minute);
// Brings the lanes up to date with the game; true when worked out anew.
bool refresh_week_lanes(WeekLanes& lanes, const GameState& game);

// What one lane's kept ground and blocks were made for: the week's blocks
// (their fingerprint, the minute they were worked out and which working-out
// it was), the aircraft, where the week starts in the row and how wide it
// is, the row's size and the painter's opacity. Any change makes them anew.
uint64_t lane_key(const WeekLanes& lanes, uint32_t aircraft_id, float week_offset, float week_width, float row_width,
                  float row_height, float opacity);

// ---- the tooltip ----

struct HoverBox {
  tk::Rect rect;
  std::size_t block = 0;  // index into the lane's blocks
};
// The first box whose rectangle, grown by 1 point sideways and 4 up and
// down, holds the pointer.
std::optional<std::size_t> hit_block(const std::vector<HoverBox>& boxes, ImVec2 pointer);

struct BlockTip {
  std::string title;  // "JNB – CPT", "?" for a route that is gone
  std::string kind;   // "Outbound flight", "Return flight", "Turnaround"
  std::string when;   // "Mon 09:00 until Mon 11:30 (2h 30m)"
  bool operator==(const BlockTip&) const = default;
};
BlockTip block_tip(const GameState& game, const WeekBlock& block);

// ---- colours ----

// A flight block's gradient: the route colour lightened at the top (more for
// a return), darkened to 0.55 at the bottom.
tk::Color32 block_top_colour(tk::Color32 route, uint8_t kind);
tk::Color32 block_bottom_colour(tk::Color32 route);

}  // namespace ui::ops::timeline_view

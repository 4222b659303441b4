// The rotation builder, the flight operations screen's Planner tab: an
// aircraft, a route, a departure time, ground time and weekdays (or one day)
// make a weekly rotation or a one-off flight. The tab shows the rotation to
// scale on a time bar, its economics and the schedule validation's verdict,
// and the aircraft's entries with a delete on each.
//
// The form lives in OpsUi for the whole run (not saved, not reset by a game
// change); every frame re-resolves its ids against the game.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/state.hpp"
#include "ui/screens/ops_ui.hpp"
#include "ui/shell/ui_state_fwd.hpp"
#include "ui/tk/color.hpp"
#include "ui/tk/geom.hpp"

namespace ui::ops::planner {

using engine::state::GameState;
using RotationPlan = GameState::RotationPlan;

// The form's ranges and steps.
inline constexpr uint64_t MINUTES_PER_HOUR = 60;
inline constexpr int64_t LAST_HOUR = 23;
inline constexpr int64_t MINUTE_STEP = 5;
inline constexpr int64_t LAST_MINUTE = int64_t{MINUTES_PER_HOUR} - MINUTE_STEP;
inline constexpr int64_t MAX_EXTRA_GROUND = 1440, GROUND_STEP = 15;  // minutes
inline constexpr int64_t MAX_DAYS_AHEAD = 14;

// What the player asked for in one frame, carried out after drawing.
struct PlannerAction {
  enum class Kind : uint8_t { AddWeekly, AddOneOff, Remove, Depart };
  Kind kind = Kind::AddWeekly;
  uint32_t entry_id = 0;  // Remove only
  uint32_t route_id = 0;  // Depart only: the departure row's route

  bool operator==(const PlannerAction&) const = default;
};

// The schedule validation as the form stands: the plan, or the rejection text.
using Validation = std::expected<RotationPlan, std::string>;

// ---- the form's derived values ----

// hour x 60 + minute.
uint32_t departure_minute(const PlannerForm& form);
// The chosen day's midnight plus the departure time: (max(days_ahead, 0) +
// today) x 1440 + departure minute.
uint64_t one_off_start(const PlannerForm& form, uint64_t game_minute);
// Sets the form's day (0..14 from today), hour and minute (down to its step
// of 5) to a one-off start minute.
// The routes the aircraft may fly, in the game's route order.
std::vector<uint32_t> valid_routes(const GameState& game, uint32_t aircraft_id);
// The same kept between frames: worked out again only when something the
// engine's check reads changes (the aircraft's type, base, grounding and
// seats, the routes and their airports, the airline's level).
struct KeptRoutes {
  bool made = false;
  uint64_t key = 0;
  std::vector<uint32_t> ids;
  uint32_t works = 0;  // times worked out, for tests
};
uint64_t valid_routes_key(const GameState& game, uint32_t aircraft_id);
const std::vector<uint32_t>& kept_valid_routes(KeptRoutes& kept, const GameState& game, uint32_t aircraft_id);

// Everything a frame derives from the form before drawing it.
struct Prepared {
  std::vector<uint32_t> routes;  // valid for the resolved aircraft
  uint32_t dep_minute = 0;
  std::optional<uint64_t> once_at;  // one-off mode only
  std::optional<RotationPlan> plan;
  Validation validation = std::unexpected(std::string());
  // A refused one-off: the earliest departure the rules allow, when there is
  // one and it is not the form's own.
  std::optional<uint64_t> earliest;
};
// Resolves the form against the game (the first aircraft when none or gone;
// the route kept while valid, else the first valid one, else none; written
// back), then plans and validates. The departure time is never changed here.
// The fleet must not be empty.
// With `kept`, the valid routes come from it.
Prepared prepare(PlannerForm& form, const GameState& game, KeptRoutes* kept = nullptr);

// ---- the preview bar ----

inline constexpr float BAR_HEIGHT = 104.0f;          // with every marker label in the first row
inline constexpr float BAR_HEIGHT_TWO_ROWS = 126.0f; // with a second row of labels
inline constexpr float BAR_BAND_HEIGHT = BAR_HEIGHT_TWO_ROWS;  // what the bar takes, whatever its rows
inline constexpr float MARKER_ROW1 = 66.0f;          // tick ends, from the bar's top
inline constexpr float MARKER_ROW2 = 96.0f;          // below the first row's labels, so the two never cross
inline constexpr float BAR_TEXT_ABOVE = 54.0f;   // a segment wider than this shows its text
inline constexpr float MARKER_ROW_GAP = 78.0f;   // labels closer than this try the second row
inline constexpr float MARKER_CLOCK_BELOW = 1.0f;   // a marker's clock, below its tick's end
inline constexpr float MARKER_LABEL_BELOW = 15.0f;  // its label, below the tick's end
inline constexpr float MARKER_LABEL_LINE = 14.0f;   // a label's line (10.5-point text)
inline constexpr double LIGHT_PASSES_PER_SECOND = 0.18;

struct BarSegment {
  std::string_view name;
  uint32_t from = 0;
  uint32_t to = 0;
  bool solid = true;  // a flight; false: ground time, hatched
  tk::Color32 colour;
};
// OUT, TURN, RETURN, TURN, in this order (empty ones included).
std::array<BarSegment, 4> bar_segments(const RotationPlan& plan, tk::Color32 route_colour);
// "OUT 2h 05m" of a flight, "50m" of ground time.
std::string segment_text(const BarSegment& s);

struct BarMarker {
  std::string label;
  uint32_t offset = 0;
};
// DEP origin, ARR destination, DEP destination, ARR origin, READY.
std::array<BarMarker, 5> bar_markers(const RotationPlan& plan, std::string_view origin, std::string_view dest);
// The x of an offset on a track from xa to xb; a length of 0 counts as 1.
float bar_x(uint32_t offset, uint32_t length, float xa, float xb);
// The label row (1 or 2) of each marker at these x, left to right in order.
std::vector<uint8_t> marker_rows(std::span<const float> xs);
// The bar's height for these label rows.
float bar_height(std::span<const uint8_t> rows);
// The band a marker's clock and label take in label row 1 or 2, from the
// bar's top.
struct LabelBand {
  float top = 0.0f, bottom = 0.0f;
};
LabelBand marker_label_band(uint8_t row);
// "HH:MM" of departure + offset, with " +Nd" once past midnight.
std::string marker_clock(uint32_t dep_minute, uint32_t offset);
// The light's place along the track, 0..1, at input time t.
float light_fraction(double t);

// ---- economics and the schedule list ----

// The profit of one rotation, both legs, rounded to a whole number.
double rotation_profit(const GameState::RouteEstimate& out, const GameState::RouteEstimate& back);
// "DEPARTS 07:30" or "ONE-OFF · Sat 02 Jan 2027 07:30", with " · +30m ground".
std::string schedule_subtitle(const engine::state::ScheduleEntry& entry);
// A weekday pill's width in a row this wide: seven pills and their six gaps
// fill the row, each held to DAY_PILL_MIN..DAY_PILL_MAX.
inline constexpr float DAY_PILL_GAP = 6.0f;
inline constexpr float DAY_PILL_MIN = 40.0f;
inline constexpr float DAY_PILL_MAX = 62.0f;
float day_pill_width(float available);
// "HH:MM" of a form.
std::string form_clock(const PlannerForm& form);

// ---- drawing ----

// What the preview bar shows: the plan (none: a prompt instead), its route's
// colour and ends, and the aircraft.
struct BarFacts {
  const RotationPlan* plan = nullptr;
  uint32_t dep_minute = 0;
  tk::Color32 colour;
  std::string_view origin, dest, registration;
};
void rotation_bar(tk::Ui& ui, const BarFacts& facts);
void economics(tk::Ui& ui, const GameState& game, const PlannerForm& form, const Prepared& prep);
void day_dots(tk::Ui& ui, const std::array<bool, 7>& days, tk::Color32 colour);
std::optional<PlannerAction> schedule_list(tk::Ui& ui, const GameState& game, uint32_t aircraft_id);
// Where a list's rows end, from the top of its content, as laid out.
struct FormRows {
  float top = 0.0f;  // the content's top, in the frame's points
  std::vector<float> bottoms;
};
// A row ends this far above the bottom of a scroll area that shows it whole
// (half an outline's stroke).
inline constexpr float ROW_END_ROOM = 0.5f;
// The height of a scroll area of at most `room` points, scrolled by `offset`,
// that ends just under the last row it shows whole: the room where all of
// the rows fit or none does.
float whole_rows_height(std::span<const float> bottoms, float offset, float room);
// The most each of the form's two lists, the aircraft and the routes, may
// take of `room`, given how high their contents are: all they need where
// both fit; else a list needing half or less keeps what it needs and the
// other has the rest; else half each.
struct ListRooms {
  float aircraft = 0.0f, routes = 0.0f;
};
ListRooms list_rooms(float room, float aircraft, float routes);
// The form's fields, top to bottom as on a scrolled page: aircraft, route,
// mode, time, ground time, days.
void configure(tk::Ui& ui, const GameState& game, PlannerForm& form, std::span<const uint32_t> routes);
// The add button under the form, enabled while the form validates; kept in
// view below the form's scroll area. A one-off's day stands beside it (its
// caption in the gap above).
inline constexpr float ACTION_GAP = 12.0f;
inline constexpr float ACTION_ROW_HEIGHT = ACTION_GAP + 40.0f + 6.0f;  // gap, button, spacing
std::optional<PlannerAction> action_row(tk::Ui& ui, const GameState& game, PlannerForm& form, const Prepared& prep);
// The economics panel's refusal: the game's reason, then " Earliest: {date}
// {time}." when a refused one-off could go then; empty while the form
// validates.
std::string refusal_note(const Prepared& prep);
// The tab's panels; returns the frame's request.
// `columns_height` fixes the two columns' height (a scrolled page); without
// it they fill the room left under the preview, at least 260 points.
std::optional<PlannerAction> body(tk::Ui& ui, const GameState& game, UiState& state, PlannerForm& form,
                                  std::optional<float> columns_height = std::nullopt);

// Carries out a request with one game operation and reports it as a toast.
void apply(GameState& game, UiState& state, const PlannerForm& form, const PlannerAction& action);

// One frame of the tab.
void show(tk::Ui& ui, GameState& game, UiState& state);

}  // namespace ui::ops::planner

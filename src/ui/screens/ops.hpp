// The flight operations screen: departures board, rotation builder, weekly
// timeline and flight log.
//
// Files: ops.cpp (the screen, its tabs and the departures board), ops_log.cpp
// (the flight log and a flight's money breakdown), ops_common.{hpp,cpp} (the
// screen's drawing pieces) and depart.{hpp,cpp} (the quick departure row,
// shared with the fleet screen and the map).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/records.hpp"
#include "ui/kit/theme.hpp"
#include "ui/screens/ops_planner.hpp"
#include "ui/screens/ops_ui.hpp"
#include "ui/shell/ui_state_fwd.hpp"
#include "ui/tk/color.hpp"

namespace ui::ops {

using engine::state::Flight;
using engine::state::FlightStatus;
using engine::state::GameState;

// The colour of the board's times, flight numbers, status pills and captions.
inline constexpr tk::Color32 BOARD_AMBER = theme::AMBER;

// The eight route colours of the operations screens; a route takes entry
// (id x 5) mod 8, on the 32-bit id, so neighbouring ids differ.
inline constexpr std::array<tk::Color32, 8> ROUTE_PALETTE = {
    theme::ACCENT_BLUE,  theme::POSITIVE_GREEN, tk::Color32::from_rgb(163, 123, 255),
    theme::CYAN,  tk::Color32::from_rgb(255, 111, 174), theme::GOLD,
    tk::Color32::from_rgb(182, 227, 74),  tk::Color32::from_rgb(255, 154, 92),
};
inline constexpr tk::Color32 route_colour(uint32_t route_id) { return ROUTE_PALETTE[(route_id * 5u) % 8u]; }

inline constexpr float NARROW_BELOW = 980.0f;   // screen width under which the tabs are narrow
inline constexpr float BOARD_WIDE_ABOVE = 900.0f;  // board width above which the Block column shows
inline constexpr float LINE_HEIGHT = 46.0f;     // one board line
inline constexpr double FLASH_SECONDS = 0.7;    // a status change's flash and fold
inline constexpr std::size_t LOG_ROWS = 120;    // newest completed flights listed

// ---- the tabs ----

// The tab a launch word opens (ASCII letters compared without case).
Tab tab_for_word(std::string_view word);
// Takes the launch text out of the request (empty afterwards whatever it
// held) and sets the tab from it; nothing held keeps the tab.
void take_launch_tab(OpsUi& ops, std::optional<std::string>& request);

// ---- status presentation ----

struct StatusLook {
  tk::Color32 colour;
  bool live = false;
  std::string_view label;
};
StatusLook status_look(FlightStatus status);

// ---- the status memory ----

// Brings the memory up to the live list: a new flight counts as changed long
// ago, a changed status stores `now`; flights that left the list are dropped
// (they never come back).
void refresh_seen(OpsUi& ops, const GameState& game, double now);
// The flap progress of a flight's line: 0 at a change, 1 from 0.7 s later or
// without a memory.
float flap_progress(const SeenMap& seen, uint32_t flight_id, double now);

// ---- the board's selection ----

bool passes_status(StatusFilter status_filter, FlightStatus status);
// A filter naming no aircraft of the fleet falls back to all aircraft.
std::optional<uint32_t> valid_aircraft_filter(const GameState& game, std::optional<uint32_t> filter);
// The live flights passing both filters, by expected departure, then id.
std::vector<const Flight*> board_flights(const GameState& game, StatusFilter status_filter,
                                         std::optional<uint32_t> aircraft_filter);

// ---- the board's filter row ----

// One item of a row that wraps onto further lines: its width, and the gap
// before it when it follows another item on its line.
struct FlowItem {
  float width = 0.0f;
  float gap = 0.0f;
};
// The line (from 0) each item lands on, lines `avail` wide; an item wider
// than a line has a line of its own.
std::vector<int> flow_lines(std::span<const FlowItem> items, float avail);
// Lays the items out on those lines, `line_gap` apart, each after its gap:
// draw(row, i) draws item i into its line (top-aligned).
void flow_rows(tk::Ui& ui, std::span<const FlowItem> items, float avail, float line_gap,
               const std::function<void(tk::Ui&, std::size_t)>& draw);

// The filter row holds at most FILTER_LINES lines of pills, so a big fleet
// leaves the board most of the panel: the aircraft pills past what fits fold
// behind a "+N more" pill. The selected aircraft's pill always stays in the
// row (in the last place shown when it would fold).
inline constexpr int FILTER_LINES = 2;
struct PillFold {
  std::vector<std::size_t> shown;  // fleet indices of the aircraft pills in the row, in order
  std::size_t hidden = 0;          // how many fold behind "+N more"

  bool operator==(const PillFold&) const = default;
};
// `lead`: the pills before the aircraft (status pills, "All aircraft");
// `aircraft`: each aircraft pill's width, `gap` before it; `more_width(n)`:
// the "+n more" pill's width.
PillFold fold_pills(std::span<const FlowItem> lead, std::span<const float> aircraft, float gap,
                    const std::function<float(std::size_t)>& more_width, float avail, int max_lines,
                    std::optional<std::size_t> selected);
// "+{} more".
std::string more_label(std::size_t hidden);

// ---- the board's texts and geometry ----

struct Caption {
  std::string_view text;
  float offset = 0.0f;  // from the line's left edge
};
// The board's optional columns. A narrow board drops whole columns, least
// wanted first (Block, then ETA, then Sched), so its status chips stay in view.
struct BoardColumns {
  bool block = false;
  bool eta = true;
  bool sched = true;

  bool operator==(const BoardColumns&) const = default;
};
// Every column above BOARD_WIDE_ABOVE points where the wide board's chips fit
// too; otherwise the most columns whose board fits `avail` (every one but
// Block from 900 points down to where the chips need more), the fewest where
// none fits (the board then scrolls).
BoardColumns board_columns(float avail);
// The column captions, left to right.
std::vector<Caption> header_captions(const BoardColumns& cols);
std::vector<Caption> header_captions(bool wide);  // every column but Block unless wide
// Where the bookings column starts; the chip sits 156 points further.
float bookings_offset(const BoardColumns& cols);
float bookings_offset(bool wide);
// The least width a board is laid out at: its widest status chip ends at the
// line's right edge.
float board_min_width(const BoardColumns& cols);
float board_min_width(bool wide);
// Whether every tab's caption fits beside its icon in a segment this wide.
bool tab_icons_fit(const tk::Painter& painter, float segment_width);

// The day column's two lines: "Fri 01", then "TODAY" or "JAN".
struct DayTexts {
  std::string top;
  std::string bottom;
  bool today = false;
};
DayTexts day_texts(uint64_t sched_dep, uint64_t game_minute);
// The bookings column's two lines.
struct BookingTexts {
  std::string top;
  std::string bottom;
  bool final = false;
};
BookingTexts booking_texts(const GameState& game, const Flight& flight);
// The status chip's caption.
std::string chip_label(const Flight& flight);
// The chip's width from its caption's width.
float chip_width(float caption_width, bool live);
// Where a line's status chip goes: its caption, and its left edge and width
// as offsets from the line's left edge. Inside a line `line_width` wide (or
// the board's least width, if more) whatever the delay.
struct ChipPlace {
  std::string caption;
  float left = 0.0f;
  float width = 0.0f;
};
// `column`: the status column's width, at least the chip's own (0: the
// chip's own width).
ChipPlace chip_place(const tk::Painter& painter, const Flight& flight, const BoardColumns& cols, float line_width,
                     float column = 0.0f);
// One width for every chip of a board, so the column's edges line up: the
// widest of every status's caption and of the delays among `flights`.
float status_column_width(const tk::Painter& painter, std::span<const Flight* const> flights,
                          const BoardColumns& cols, float line_width);
// "Mon 00:00" of a minute of the week.
std::string week_min_to_text(uint32_t week_minute);

// ---- the log's texts ----

struct MoneyLine {
  std::string label;
  int64_t amount = 0;

  bool operator==(const MoneyLine&) const = default;
};
std::vector<MoneyLine> revenue_lines(const engine::state::FlightFinancials& f);
std::vector<MoneyLine> cost_lines(const engine::state::FlightFinancials& f);
// The registration of the flight's aircraft, "?" once it has left the fleet.
std::string_view registration_of(const GameState& game, uint32_t aircraft_id);
// "{} / {} / {}" of the flight's carried passengers.
std::string carried_text(const Flight& flight);

// ---- drawing ----

void header_row(tk::Ui& ui, const BoardColumns& cols);
// `chip_column`: the status column's width (status_column_width; 0: each
// chip as wide as its caption needs).
void board_line(tk::Ui& ui, const GameState& game, const Flight& flight, float progress, const BoardColumns& cols,
                double time, float chip_column = 0.0f);
void departures(tk::Ui& ui, StatusFilter& status_filter, std::optional<uint32_t>& aircraft_filter, const SeenMap& seen,
                const GameState& game, double time);
void log(tk::Ui& ui, const GameState& game, std::optional<uint32_t>& selection);
void breakdown(tk::Ui& ui, const Flight& flight);
// Every aircraft's week on the Timeline tab (ops_timeline.cpp).
void timeline(tk::Ui& ui, const GameState& game);

// One frame of the screen in the region.
void show(tk::Ui& ui, engine::state::GameState& game, UiState& state);

}  // namespace ui::ops

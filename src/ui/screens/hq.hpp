// The headquarters dashboard: the hero band (crest, name, chips, date, level
// and reputation), the key-figure tiles, the operations strip of today, and
// the flight activity, financial overview, events and notifications panels.
//
// Two layouts by the width the screen gets: the wide one (900 points and
// more: the compact window) turns a globe of the network in its band and
// shows every tile and the three panels side by side; the narrow one (the
// 640-wide side panel) shows four tiles with a button for the rest and one
// panel under three tabs.
//
// Files: hq.cpp (the screen's layout, the hero bands and `show`),
// hq_figures.cpp (the key figures and the operations strip), hq_panels.cpp
// (events, notifications, the flight activity board and their scroll area),
// hq_globe.{hpp,cpp} (the band's globe), hq_charts.{hpp,cpp} (the financial
// overview's charts) and hq_cards.{hpp,cpp} (the read-out cards over the map).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/records.hpp"
#include "ui/kit/icons.hpp"
#include "ui/screens/hq_ui.hpp"
#include "ui/shell/screen.hpp"
#include "ui/shell/ui_state_fwd.hpp"
#include "ui/tk/color.hpp"
#include "ui/tk/geom.hpp"

namespace ui::tk {
struct Context;
}  // namespace ui::tk

namespace ui::hq {

using engine::state::Flight;
using engine::state::GameState;
using icons::Icon;
using tk::Color32;

// The narrow layout's panel tabs (HqUi::tab).
inline constexpr uint8_t TAB_FLIGHTS = 0;
inline constexpr uint8_t TAB_MONEY = 1;
inline constexpr uint8_t TAB_NOTIFICATIONS = 2;

// The chart ranges (HqUi::range) and the days each looks back.
inline constexpr uint8_t RANGE_7D = 0;
inline constexpr uint8_t RANGE_14D = 1;
inline constexpr uint8_t RANGE_30D = 2;
inline constexpr std::array<uint32_t, 3> RANGE_DAYS = {7, 14, 30};
// Days back for a range byte; an unknown byte reads as the longest range.
uint32_t range_days(uint8_t range);

// ---- layout ----

// The wide layout from this width on; the narrow one below it.
inline constexpr float WIDE_MIN_WIDTH = 900.0f;
bool is_wide(float available_width);

// Heights of the wide layout's bands for the height it may fill.
struct WideMetrics {
  float height = 0.0f;  // H: the height the bands share
  float hero = 0.0f;    // Y
  float tile = 0.0f;    // T
  float strip = 0.0f;   // S
  float panels = 0.0f;  // P
  bool operator==(const WideMetrics&) const = default;
};
// H is the smaller of the available height and the room between the
// cursor's top and the window's bottom less 56; the available height when
// that room is not a number.
WideMetrics wide_metrics(float available_height, float window_bottom, float cursor_top);

// The wide right column: the events panel over the notifications panel.
struct SideColumn {
  float events = 0.0f;
  float notes = 0.0f;
  bool compact = false;  // descriptions and texts hidden
  bool operator==(const SideColumn&) const = default;
};
// The events panel: 78 with nothing running, else 88 in a short column and
// 0.4 of it (at least 110) in a taller one, and never lower than
// `least_events` while events run (the height that holds one whole card);
// its list scrolls where its cards need more. The notifications take the rest.
SideColumn side_column_heights(float height, bool events_running, float least_events = 0.0f);
// The narrow layout's events panel, shown while events run.
inline constexpr float NARROW_EVENTS_HEIGHT = 150.0f;
// The events panel's height that holds a card `card` high whole in its list.
float events_height_for_card(float card);

// Width of each tile of a row of `per_row` over the width (8 between tiles).
float tile_width(float available_width, std::size_t per_row);

// ---- hero ----

struct LevelProgress {
  uint32_t level = 1;
  float progress = 0.0f;  // within the level, 0..1; 1 at the top level
  uint64_t next = 0;      // experience the next level needs (the top's own at the top)
  bool operator==(const LevelProgress&) const = default;
};
LevelProgress level_progress(uint64_t xp);
// "{xp} / {next} XP", or the top level's text ("MAX LEVEL" wide, "Max level" narrow).
std::string xp_text(uint64_t xp, const LevelProgress& lp, std::string_view at_top);
inline constexpr std::string_view MAX_LEVEL_WIDE = "MAX LEVEL";
inline constexpr std::string_view MAX_LEVEL_NARROW = "Max level";

// The gauge's colour from the unrounded reputation; its centre text the
// reputation rounded to a whole number; its tooltip with one decimal.
Color32 reputation_colour(double reputation);
std::string reputation_text(double reputation);
std::string reputation_tooltip(double reputation);

// ---- key figures ----

// How a tile writes its (animated) figure.
using Format = std::string (*)(double);
std::string money_figure(double v);   // short money of the figure rounded; NaN as 0
std::string share_figure(double v);   // "R 1.23"
std::string count_figure(double v);   // grouped whole number, truncated; NaN as 0

// The change of a figure since the day before.
struct Trend {
  std::string text;           // how much
  bool up = false;            // the figure rose
  bool good_when_up = true;   // a rise is good news (false only for expenses)
  bool flat = false;          // no change at the shown precision ("0.0%"): neither good nor bad news
  bool operator==(const Trend&) const = default;
};
// Green for good news, red for bad, muted for a flat change.
Color32 trend_colour(const Trend& t);
Icon trend_icon(const Trend& t);

struct Kpi {
  std::string_view key;
  std::string_view label;
  double value = 0.0;
  Format format = nullptr;
  std::string sub;
  std::optional<Trend> trend;
  Color32 accent;
  Icon icon = Icon::Headquarters;
  Screen screen = Screen::Hq;
};

// The ten figures in display order: cash, valuation, share, revenue, opex,
// profit, aircraft, routes, pax, flights.
std::vector<Kpi> kpis(const GameState& game);

// The narrow layout's split: the four primary figures (cash, profit,
// aircraft, routes) and the rest, each in list order.
struct NarrowSplit {
  std::vector<Kpi> primary;
  std::vector<Kpi> rest;
};
NarrowSplit narrow(std::vector<Kpi> list);
// "All figures (N)" with N the number of all figures, or "Fewer figures".
std::string figures_button_label(bool all_figures, std::size_t rest_count);

// Tile texts show from these widths on.
inline constexpr float TREND_TEXT_MIN_WIDTH = 200.0f;  // the trend's amount beside its arrow
inline constexpr float BIG_FIGURE_MIN_WIDTH = 190.0f;  // the 25-point figure (else 21)
float figure_size(float tile_width);

// ---- operations strip ----

struct StripItem {
  std::string value;
  std::string_view label;
  std::optional<float> bar;  // fraction, only when the value is known
  Color32 bar_colour;
  bool operator==(const StripItem&) const = default;
};
// Flights, passengers, load factor, on time, delayed, cancelled: today's.
std::array<StripItem, 6> strip_items(const GameState& game);
// A value of exactly "0" is muted.
Color32 strip_value_colour(std::string_view value);

// Where the strip puts its pieces in its rectangle.
struct StripGeometry {
  float top = 0.0f;      // t
  float bottom = 0.0f;   // b
  float middle = 0.0f;   // m
  float x0 = 0.0f;       // the clock block's left
  float clock = 0.0f;    // L: the clock block's width
  float pitch = 0.0f;    // K: one column's width
  float bar = 0.0f;      // a rate bar's length
  float column(std::size_t i) const { return x0 + clock + float(i) * pitch; }
};
StripGeometry strip_geometry(const tk::Rect& strip);

// ---- events and notifications ----

// The age of a game minute: "{}d", "{}h" or "{}m"; a future time is 0 old.
std::string ago(const GameState& game, uint64_t time);
std::string ago_text(uint64_t now, uint64_t time);

struct EventTiming {
  uint64_t remaining = 0;  // minutes; 0 once the end has passed
  float fraction = 0.0f;   // remaining over the duration (at least 1 minute); not clamped
  bool operator==(const EventTiming&) const = default;
};
EventTiming event_timing(const engine::state::ActiveEvent& e, uint64_t now);

Color32 event_colour(engine::state::EventKind kind);
Color32 note_colour(engine::state::NoteLevel level);
Icon note_icon(engine::state::NoteLevel level);
// The unread dot: red for danger, orange otherwise.
Color32 unread_dot_colour(engine::state::NoteLevel level);
// Every unread notification, not only those shown.
std::size_t unread_count(const GameState& game);
// The notifications the panel shows: the newest eight.
inline constexpr std::size_t NOTES_SHOWN = 8;

// The height cap of a panel's scroll area: max(maximum - 2, 20).
float capped_scroll_cap(float max_height);

// ---- flight activity ----

inline constexpr std::size_t TICKER_ROWS = 12;

struct TickerRows {
  std::vector<const Flight*> rows;  // at most TICKER_ROWS: live first, then finished
  std::size_t live = 0;             // every live flight, shown or not
};
// Live flights (boarding, departed, in flight, delayed) by departure, earliest
// first; then the finished ones (landed or cancelled, then the log) latest
// first; both sorts stable.
TickerRows ticker_rows(const GameState& game);

struct StatusLook {
  Color32 colour;
  bool live = false;
};
StatusLook ticker_status_look(engine::state::FlightStatus status);

// The clock time of the effective departure and of the arrival, wrapped at midnight.
std::string departure_clock(const Flight& f);
std::string arrival_clock(const Flight& f);
// A landed flight's lines: "{} pax" and "+{}m" or "on time".
std::string pax_text(const Flight& f);
std::string delay_text(const Flight& f);
// Share of the block flown, 0 unless the flight is departed or in the air
// with a block time.
float ticker_progress(const GameState& game, const Flight& f);

// ---- financial overview ----

// The charts' days, oldest first: revenue, operating expenses (positive),
// operating profit and share price of each.
struct Series {
  std::vector<uint32_t> days;
  std::vector<double> revenue;
  std::vector<double> opex;
  std::vector<double> profit;
  std::vector<double> price;
  std::size_t size() const { return days.size(); }
};
// The last `days_back` days and today. Days before the game's first are
// skipped, and so are idle days before the first active one and an idle
// today; a past day's price is its report's, else the previous day's, and
// today's the live valuation's.
Series build_series(const GameState& game, uint32_t days_back);

// ---- drawing (hq.cpp, hq_figures.cpp, hq_panels.cpp) ----

void kpi_rows(tk::Ui& ui, UiState& state, std::vector<Kpi> list, std::size_t per_row, float height);
void kpi_tile(tk::Ui& ui, float width, float height, Kpi kpi, UiState& state);
void ops_strip(tk::Ui& ui, const GameState& game, float height);
void events_panel(tk::Ui& ui, const GameState& game, float height, bool compact);
// The tallest event card the events panel drew last (0 before it drew one).
float drawn_event_card(tk::Context& ctx);
void notifications_panel(tk::Ui& ui, const GameState& game, UiState& state, float height, bool compact);
void ticker(tk::Ui& ui, const GameState& game, UiState& state, float height);
void charts_panel(tk::Ui& ui, const GameState& game, UiState& state, float height);
void side_column(tk::Ui& ui, const GameState& game, UiState& state, float height);

void show(tk::Ui& ui, engine::state::GameState& game, UiState& state);

}  // namespace ui::hq

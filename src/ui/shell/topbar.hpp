// The top bar: the 74-point band across the top of the window while a game
// runs. Left to right: the airline's identity plate, its level, reputation,
// cash, the game clock and the fuel price index; at the right end the speed
// control, the time-skip buttons and the notifications bell.
//
// The bar keeps no state of its own and never changes the game. It writes
// only `notifications_open` (through the bell) and the time controls'
// requests (`clock_acts`: pause, speed, time skip), which the shell applies
// after the frame's drawing. Each read-out below draws into the bar's row and
// returns the rectangle it took; the *_view / *_text helpers are what they show.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/clock.hpp"
#include "engine/design.hpp"
#include "ui/kit/icons.hpp"
#include "ui/kit/kit_segmented.hpp"
#include "ui/tk/color.hpp"
#include "ui/tk/context.hpp"
#include "ui/tk/geom.hpp"
#include "ui/tk/shape.hpp"
#include "ui/tk/ui.hpp"
#include "ui/shell/ui_state.hpp"

namespace engine::state {
struct GameState;
}

namespace ui::topbar {

using engine::state::GameState;

inline constexpr float BAR_HEIGHT = 74.0f;
inline constexpr float BAR_MARGIN = 16.0f;   // inner margin left and right
inline constexpr float BLOCK_HEIGHT = 58.0f;  // every read-out block
inline constexpr float FULL_WIDTH = 1600.0f;  // below: text blocks and fuel left out
inline constexpr float NARROW_WIDTH = 1310.0f;
inline constexpr float NARROWEST_WIDTH = 1170.0f;

// The three breakpoints, from the width of the window's screen rectangle.
struct Breakpoints {
  bool short_texts = false;  // W < 1600
  bool narrow = false;       // W < 1310
  bool narrowest = false;    // W < 1170
};
Breakpoints breakpoints(float width);

// Draws the whole bar as a docked top panel; call once per frame before the
// dock and the side panels.
void show(tk::Context& ctx, const GameState& game, UiState& ui);

// ---- fitting the row (topbar_fit.cpp) -----------------------------------
// In a window too narrow for the whole bar, pieces give way whole, the least
// needed first: the fuel index, the level, the airline's name (first cut to
// its shortest), the reputation, the time skip (a locked one first folds
// into its single "Skip" button), the crest, the clock and last the cash.
// The speed control and the bell always stay.

// The room each piece takes in the row, item spacing included.
struct PieceWidths {
  float crest = 0.0f;
  float name = 0.0f;        // the name block at the breakpoint's limit
  float name_short = 0.0f;  // ... and at the shortest limit
  float level = 0.0f, reputation = 0.0f, cash = 0.0f, clock = 0.0f, fuel = 0.0f;
  float speed = 0.0f, bell = 0.0f;
  float skip = 0.0f;      // the three time-skip buttons
  float skip_one = 0.0f;  // the single locked "Skip" button; 0 while time skip is open
};

enum class SkipShown : uint8_t { Three, One, None };

// What the row shows.
struct Fit {
  bool crest = true;
  bool name = true;
  bool name_short = false;  // the name at its shortest limit
  bool level = true, reputation = true, cash = true, clock = true;
  bool fuel = true;
  SkipShown skip = SkipShown::Three;
};

inline constexpr float NAME_LIMIT = 210.0f;
inline constexpr float NARROW_NAME_LIMIT = 150.0f;
inline constexpr float SHORTEST_NAME_LIMIT = 80.0f;
// Clear room kept between the left group and the right one.
inline constexpr float GROUP_GAP = 8.0f;

PieceWidths piece_widths(const tk::Painter& p, const GameState& game, const Breakpoints& bp);
// Width the left and the right group take with these pieces.
float left_width(const Fit& fit, const PieceWidths& w);
float right_width(const Fit& fit, const PieceWidths& w, const Breakpoints& bp);
// The most the breakpoints allow, less whole pieces until both groups fit
// into `content_width` with GROUP_GAP between them.
Fit fit_row(float content_width, const PieceWidths& w, const Breakpoints& bp);

// Where the bar's parts went in a frame; a piece left out has an empty
// (non-finite) rectangle.
struct BarRects {
  tk::Rect band;  // the panel's content widened by the margins
  tk::Rect identity, level, reputation, cash, clock;
  std::optional<tk::Rect> fuel;
  tk::Rect speed, skip, bell;
  float plate_x = 0.0f;  // x_p of the identity plate
  Fit fit;
};
// The bar's content inside the panel's region (what show draws).
BarRects contents(tk::Ui& panel, const GameState& game, UiState& ui, const Breakpoints& bp);

// ---- read-outs (topbar_readouts.cpp) ------------------------------------

// Airport IATA code, name and city of a table row; empty texts for a row
// outside the table (a damaged save).
struct HomeAirport {
  std::string_view iata, name, city;
};
HomeAirport home_airport(const GameState& game);
std::string identity_hover(const GameState& game);
tk::Color32 airline_colour(const GameState& game);
float crest_size(bool narrow);
float name_block_width(const tk::Painter& p, const GameState& game, float name_limit);
// Without the name the crest stands alone and carries the hover text.
tk::Rect identity(tk::Ui& row, const GameState& game, bool narrow, float name_limit, bool with_name = true);

struct LevelView {
  uint32_t level = 1;
  float progress = 0.0f;  // 0..1 toward the next level; 1 at the top level
  std::string text;       // "2,828 / 7,794 XP", or "786,781 XP" at the top
};
LevelView level_view(const GameState& game);
tk::Rect level(tk::Ui& row, const GameState& game, bool short_texts);

// The identity plate behind identity and level: a leaning quadrilateral and
// two lines, from the band's left edge to x_p (+22 at the top).
std::vector<tk::Shape> plate_shapes(const tk::Rect& band, tk::Color32 colour, float x_p);

// A slash between read-outs, 12 x 40.
tk::Rect divider(tk::Ui& row);

// Reputation read-out: a reputation that is no number reads as 0.
double reputation_value(const GameState& game);
tk::Color32 reputation_colour(double r);
std::string_view reputation_word(double r);
std::string reputation_hover(double r);
tk::Rect reputation(tk::Ui& row, const GameState& game, bool short_texts);

// The cash figure's animation id (kept between frames).
tk::Id cash_id();
// "Cash balance R 1,234", a debt in the money format: "Cash balance -R 1,234".
std::string cash_hover(int64_t cash);
// Text colour of the figure: red below zero, pulled toward the flash colour.
tk::Color32 cash_colour(int64_t cash, float flash);
float cash_width(const tk::Painter& p, const GameState& game);
tk::Rect cash(tk::Ui& row, const GameState& game);

tk::Color32 fuel_colour(double v);
icons::OptionalIcon fuel_icon(double v);
tk::Rect fuel(tk::Ui& row, const GameState& game);

// Unread notifications and the bell's badge.
uint64_t unread_count(const GameState& game);
std::string badge_text(uint64_t unread);  // "" for none
float badge_half_width(const std::string& text);
tk::Rect badge_rect(const tk::Rect& button, uint64_t unread);
// The badge's halo brightness at time t (seconds).
float badge_pulse(double t);
tk::Rect bell(tk::Ui& row, const GameState& game, UiState& ui);

// ---- time controls (topbar_time.cpp) ------------------------------------

// "HH:MM" split at the colon.
struct ClockText {
  std::string date;     // date_string of the minute
  std::string hours;    // "23"
  std::string minutes;  // "05"
};
ClockText clock_text(uint64_t minute);
// Opacity factor of the clock's colon: 0.9 while paused, else a pulse once a second.
float colon_factor(bool paused, double t);
std::string_view clock_hover(bool paused);
float clock_width(const tk::Painter& p, const GameState& game, bool narrow);
tk::Rect clock(tk::Ui& row, const GameState& game, bool narrow);

// The value of the speed control.
enum class SpeedSel : uint8_t { Paused = 0, X1 = 1, X2 = 2, X4 = 3, X8 = 4 };
inline constexpr std::array<uint8_t, 5> SPEED_OF_SEL = {0, 1, 2, 4, 8};
SpeedSel speed_selection(const GameState& game);
// The five segments: pause icon, then "1x" to "8x"; a locked speed shows the lock icon.
std::array<hud::SegItem<SpeedSel>, 5> speed_items(const GameState& game);
tk::Color32 speed_accent(const GameState& game);
std::string speed_hover(const GameState& game);
// The level of the feature's unlock rule (1 without a rule).
uint32_t rule_level(const GameState& game, engine::design::Feature feature);
tk::Rect speed_controls(tk::Ui& row, const GameState& game, UiState& ui, bool narrow);

struct TimeSkip {
  std::string_view caption;
  uint64_t minutes;
  std::string_view hover;
};
inline constexpr std::array<TimeSkip, 3> TIME_SKIPS = {{
    {"+1d", engine::time::MINUTES_PER_DAY, "Advance one day"},
    {"+6h", 360, "Advance six hours"},
    {"+1h", 60, "Advance one hour"},
}};
tk::Rect advance_buttons(tk::Ui& row, const GameState& game, UiState& ui, bool narrow, bool narrowest);
// Whether the buttons fold into the single locked "Skip" (narrowest and locked).
bool skip_folds(const GameState& game, bool narrowest);
// Width of the buttons with `spacing` between them; `folded` asks for the
// single "Skip" button (only while time skip is locked).
float advance_buttons_width(const tk::Painter& p, const GameState& game, bool narrow, bool folded, float spacing);

}  // namespace ui::topbar

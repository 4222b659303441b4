// The start screen: the backdrop with the game's title, "Continue" cards for
// the newest saves and the new-game form with its launch footer. Shown while
// no game runs; it hands the shell a game once the player starts one.
//
// The form's pieces are in setup_form.cpp; this file holds the state record,
// the frame, the continue cards and the title.
#pragma once

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/records.hpp"
#include "engine/save_list.hpp"
#include "engine/save_slots.hpp"
#include "engine/setup.hpp"
#include "engine/state.hpp"
#include "ui/air3d/livery.hpp"
#include "ui/kit/crest.hpp"
#include "ui/screens/setup_ui.hpp"
#include "ui/shell/ui_state_fwd.hpp"
#include "ui/tk/color.hpp"
#include "ui/tk/fonts.hpp"
#include "ui/tk/geom.hpp"
#include "ui/tk/shape.hpp"

namespace ui::setup {

using ui::SetupUi;

// ---- the frame's geometry ---------------------------------------------------

struct StartLayout {
  float form_x = 0.0f;     // left edge of the form column
  float art_right = 0.0f;  // right edge of the picture column
  float art_width = 0.0f;
  tk::Rect cards;          // the "Continue" row
  tk::Rect form;           // the form's scroll area
  tk::Rect footer;         // the launch footer
};
StartLayout start_layout(const tk::Rect& area);
// Width of each of the first min(saves, 3) continue cards (never below 0).
float card_width(float art_width, std::size_t saves);

// ---- the save list -------------------------------------------------------------

// How long the frame that asks for the list waits for it: a folder of real
// saves is listed well within it, so the cards are there on the first frame.
inline constexpr std::chrono::milliseconds LIST_WAIT{12};

// Starts a listing when the list was not asked for since the arrival, then
// takes the list if it has arrived (waiting at most LIST_WAIT on the frame
// that started it).
void update_saves(SetupUi& s);
// Whether a listing is under way whose list the cards still wait for.
bool listing_saves(const SetupUi& s);
// Headless runs: waits until the list the cards wait for has arrived and
// takes it, so that the next frame shows the cards.
void await_saves(SetupUi& s);

// ---- texts ------------------------------------------------------------------

// The crest letters of an airline name and the title of a save slot, shared
// with the settings screen from their homes in the kit and the engine.
using hud::initials;
using engine::save::slot_title;

// ---- the form's rules -------------------------------------------------------

// The ten livery presets, in the order the form shows them.
inline constexpr std::array<std::array<uint8_t, 3>, 10> LIVERY_PRESETS = {{
    {255, 138, 31},
    {224, 47, 60},
    {214, 60, 147},
    {123, 75, 216},
    {45, 108, 223},
    {18, 156, 176},
    {30, 158, 90},
    {154, 201, 46},
    {245, 192, 74},
    {232, 238, 248},
}};

inline constexpr uint32_t NAME_LIMIT = engine::setup::NAME_MAX_CHARS;
inline constexpr uint32_t CODE_LIMIT = engine::setup::CODE_MAX_CHARS;
// The name field's count against its limit, "11/30", gold once it is full.
std::string name_counter(std::string_view name);
tk::Color32 name_counter_colour(std::string_view name);

// The stored code: the first three ASCII letters or digits, upper-cased.
std::string code_rule(std::string_view typed);
// What the code field lets through of one typed character (0: nothing).
char32_t code_char(char32_t typed);
// Rows of the country's airports, largest first, then by IATA code.
std::vector<uint64_t> country_airports(std::string_view country);
// Whether a new airline could not start at the row with the difficulty.
bool isolated(uint64_t row, uint8_t difficulty);
// Home kept when it is one of `rows` and not isolated; else the first row
// that is not isolated; else the first row; `rows` empty: home unchanged.
// isolated_rows[i] belongs to rows[i].
uint64_t corrected_home(uint64_t home, std::span<const uint64_t> rows, const std::vector<bool>& isolated_rows);
// The configuration the footer checks and founds: the name trimmed.
engine::state::GameState::NewGameConfig configuration(const SetupUi& s);
// The footer's chips: capital, home base, first aircraft.
std::array<std::string, 3> footer_chips(const SetupUi& s);
// The type code of the first aircraft: the home's starter, or the
// difficulty's own when the home has none.
std::string first_aircraft(uint64_t home, uint8_t difficulty);

// ---- the form's looks -------------------------------------------------------

struct SwatchColours {
  tk::Color32 top;     // 20 % toward white
  tk::Color32 bottom;  // darkened to 75 %
  tk::Color32 glow;    // 60 %, added light
  bool operator==(const SwatchColours&) const = default;
};
SwatchColours swatch_colours(std::array<uint8_t, 3> rgb);

struct SizeLook {
  std::string_view label;
  tk::Color32 colour;
};
// The look of an airport size class (1 to 5; others read as the nearest).
SizeLook size_look(uint8_t size);

struct DifficultyLook {
  std::string_view name;
  std::string_view description;
  tk::Color32 accent;
};
// The look of a difficulty (0 to 2; others read as Hard).
const DifficultyLook& difficulty_look(uint8_t difficulty);
engine::state::Difficulty to_difficulty(uint8_t difficulty);
// The difficulty card's four figures: reputation, demand, fees (landing and
// airport fees are all the difficulty scales of the costs), loan rate.
// The loan rate is what the bank offers a new airline at that difficulty
// ("8.5%"); it moves with reputation, as the card's note under it says.
std::array<std::string, 4> difficulty_values(uint8_t difficulty);
inline constexpr std::string_view LOAN_RATE_NOTE = "moves with reputation";
std::string starting_loan_rate(uint8_t difficulty);
std::string difficulty_hover(uint8_t difficulty);

// "{city}  ·  {runway} m runway" and the card's hover text; an isolated
// airport's hover text has the reason under it.
std::string airport_line(uint64_t row);
std::string airport_hover(uint64_t row, std::string_view isolation_reason = {});

// The five pips of a size class, right edge x, centred on y: lit pips in
// the colour, the rest dark.
std::vector<tk::Shape> size_pip_shapes(float right_x, float centre_y, uint8_t size, tk::Color32 colour);
void size_pips(const tk::Painter& painter, float right_x, float centre_y, uint8_t size, tk::Color32 colour);

// ---- drawing ----------------------------------------------------------------

// A form caption: muted caps at 10.5.
void field_label(tk::Ui& ui, std::string_view text);
// Each character laid out alone and placed `spacing` after the previous one.
void spaced_text(const tk::Painter& painter, float x, float y, std::string_view text, const tk::FontId& font,
                 tk::Color32 colour, float spacing);
// The backdrop with the logo, title and tagline; `art_right` is where the form column begins.
void paint_hero(const tk::Painter& painter, const tk::Rect& area, double time, const air3d::Brand& brand,
                float art_right);

tk::Response swatch(tk::Ui& ui, std::array<uint8_t, 3> rgb, bool selected, float size);
// An isolated card's hover text says why under the airport's own line.
tk::Response airport_card(tk::Ui& ui, uint64_t row, bool selected, bool isolated_row,
                          std::string_view isolation_reason = {});
tk::Response difficulty_card(tk::Ui& ui, uint8_t difficulty, bool selected, const air3d::Brand& brand);

// The three form panels; edits only state.setup.
// The airport list shows this many cards before it scrolls.
inline constexpr uint8_t AIRPORT_ROWS = 4;
inline constexpr float AIRPORT_ROW_STEP = 60.0f;  // a card and its gap
// The airport list's most height for a country with this many airports.
float airport_list_height(std::size_t airports);
// The countries whose name holds the search text, any case, in list order;
// all of them for an empty search.
std::vector<std::string_view> matching_countries(std::span<const std::string_view> countries,
                                                 std::string_view filter);
void form(tk::Ui& ui, UiState& state);
// The launch button and its chips or message; the new game on a valid launch.
std::optional<engine::state::GameState> footer(tk::Ui& ui, UiState& state);
// The "Continue" row; the loaded game when a card was clicked and its save loaded.
std::optional<engine::state::GameState> continue_cards(tk::Ui& ui, UiState& state, float card_w);

// Draws the start screen into the region; returns a game when the player
// starts a new one or continues a saved one, else nothing.
std::optional<engine::state::GameState> show(tk::Ui& ui, UiState& state);

}  // namespace ui::setup

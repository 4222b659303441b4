// The game's look: palette, the Barlow faces and families, text styles,
// spacing and widget visuals, installed into a toolkit context.
//
// Every colour, size and panel spacing a screen needs comes from here; a
// screen never spells a colour again, and no colour is spelt in two files
// (a test scans for literals):
//
//   need                                        name
//   the ten palette colours                     TEXT_PRIMARY … APP_BACKGROUND
//   lighter / deeper tints of them              the secondary palette (ORANGE_LIGHT, RED_LIGHT, CYAN …)
//   a seat class's letter, name and colour      SEAT_CLASSES (economy, business, first)
//   green for a profit, red for a loss          profit_colour (NaN counts as a loss)
//   a translucent tint several files share      PANEL_BORDER_90 … TEXT_MUTED_35, SHADOW_50 …
//   any other translucent or mixed colour       with_alpha, mix (and hud::tint, lighten, darken)
//   a text size                                 the type scale (TYPE_CAPTION, TYPE_BODY …)
//   a panel's padding, the gap between panels   PANEL_PADDING, PANEL_GAP, COLUMN_GAP
//   an outline's width, a hover's fade          HAIRLINE, HOVER_SECONDS
//   the Barlow families                         bold(), semibold()
//   a size baked up front for exact pictures    preloaded_fonts (add a new size to its table)
#pragma once

#include "ui/tk/color.hpp"
#include "ui/tk/context.hpp"
#include "ui/tk/fonts.hpp"

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace ui::theme {

using tk::Color32;

// The palette; all opaque. Translucent variants are made where they are used.
inline constexpr Color32 TEXT_PRIMARY = Color32::from_rgb(232, 238, 248);
inline constexpr Color32 TEXT_MUTED = Color32::from_rgb(143, 163, 196);
inline constexpr Color32 ACCENT_ORANGE = Color32::from_rgb(255, 138, 31);
inline constexpr Color32 ACCENT_BLUE = Color32::from_rgb(59, 143, 232);
inline constexpr Color32 POSITIVE_GREEN = Color32::from_rgb(60, 203, 127);
inline constexpr Color32 NEGATIVE_RED = Color32::from_rgb(240, 84, 79);
inline constexpr Color32 GOLD = Color32::from_rgb(245, 192, 74);
inline constexpr Color32 PANEL_INK = Color32::from_rgb(7, 17, 37);
inline constexpr Color32 PANEL_BORDER = Color32::from_rgb(34, 64, 110);
inline constexpr Color32 APP_BACKGROUND = Color32::from_rgb(8, 20, 43);

// The secondary palette: the tints the painters and screens share, named
// once. All opaque.
inline constexpr Color32 ORANGE_LIGHT = Color32::from_rgb(255, 173, 98);   // bases, hover-card titles, selection
inline constexpr Color32 ORANGE_PALE = Color32::from_rgb(255, 185, 121);   // a lit day pill's outline, "today"
inline constexpr Color32 ORANGE_SOFT = Color32::from_rgb(255, 161, 76);    // the top of orange gradients
inline constexpr Color32 ORANGE_DEEP = Color32::from_rgb(191, 104, 23);    // the bottom of orange gradients
inline constexpr Color32 ORANGE_CREAM = Color32::from_rgb(255, 191, 132);  // the light end of knobs
inline constexpr Color32 AMBER = Color32::from_rgb(255, 184, 48);          // the departures board's figures
inline constexpr Color32 GREEN_LIGHT = Color32::from_rgb(99, 213, 153);    // gains on dark cards
inline constexpr Color32 RED_LIGHT = Color32::from_rgb(245, 135, 132);     // notices and refusals to read, not alarms
inline constexpr Color32 BLUE_LIGHT = Color32::from_rgb(137, 188, 241);    // coordinates, light blue card lines
inline constexpr Color32 BLUE_SKY = Color32::from_rgb(98, 165, 237);       // code chips, fixed markers
inline constexpr Color32 BLUE_SOFT = Color32::from_rgb(108, 171, 238);     // served airports, secondary outlines
inline constexpr Color32 BLUE_ICON = Color32::from_rgb(118, 177, 239);     // chevrons and small control icons
inline constexpr Color32 FRAME_BLUE = Color32::from_rgb(47, 104, 171);     // the side panel's frame, the dock's tab
inline constexpr Color32 CYAN = Color32::from_rgb(53, 200, 224);           // departed flights, results
inline constexpr Color32 PURPLE = Color32::from_rgb(181, 128, 255);        // first class
inline constexpr Color32 PURPLE_LIGHT = Color32::from_rgb(185, 140, 255);  // first class on demand charts, the Global campaign
inline constexpr Color32 SLATE = Color32::from_rgb(99, 108, 121);          // locked, out of reach
inline constexpr Color32 MIST = Color32::from_rgb(180, 196, 220);          // plain airports, quiet lines
inline constexpr Color32 NIGHT = Color32::from_rgb(2, 7, 20);              // the map's deepest sea
inline constexpr Color32 LAVENDER = Color32::from_rgb(167, 139, 250);      // chart series, expense bars
inline constexpr Color32 SKY = Color32::from_rgb(79, 195, 247);            // registrations in tables, expense bars
inline constexpr Color32 PINK = Color32::from_rgb(244, 114, 182);          // chart series, expense bars
inline constexpr Color32 TEAL = Color32::from_rgb(60, 173, 180);           // domestic airports (size class 2)
inline constexpr Color32 SILVER = Color32::from_rgb(198, 210, 224);        // second place (gold is first)
inline constexpr Color32 BRONZE = Color32::from_rgb(208, 138, 78);         // third place
inline constexpr Color32 MAUVE = Color32::from_rgb(140, 116, 163);         // management on the staff screen
inline constexpr Color32 BLUE_PALE = Color32::from_rgb(127, 196, 255);     // the backdrop's highlights, the start screen's arcs
inline constexpr Color32 ORANGE_BRIGHT = Color32::from_rgb(255, 150, 53);  // share price, airport codes on cards
inline constexpr Color32 NAVY_RAISED = Color32::from_rgb(20, 40, 73);      // a hovered dock tab, the lower face of a key
inline constexpr Color32 NIGHT_SKY = Color32::from_rgb(3, 8, 22);          // the top of the night sky, the ledger's ground

// The translucent tints several files share, premultiplied and named once:
// a palette colour at an opacity (PANEL_BORDER_90 is PANEL_BORDER at 90%,
// as with_alpha makes it; a test holds each to that).
inline constexpr Color32 PANEL_BORDER_90 = Color32::from_rgba_premultiplied(31, 58, 99, 230);  // outlines, dividers
inline constexpr Color32 PANEL_BORDER_80 = Color32::from_rgba_premultiplied(27, 51, 88, 204);  // separators, ring tracks
inline constexpr Color32 PANEL_BORDER_70 = Color32::from_rgba_premultiplied(24, 45, 77, 179);  // bar tracks, unlit badges
inline constexpr Color32 PANEL_BORDER_60 = Color32::from_rgba_premultiplied(20, 38, 66, 153);  // sheens, unlit pips
inline constexpr Color32 PANEL_BORDER_50 = Color32::from_rgba_premultiplied(17, 32, 55, 128);  // faint tracks, unlit dots
inline constexpr Color32 PANEL_BORDER_35 = Color32::from_rgba_premultiplied(12, 22, 39, 89);   // grid and floor lines
inline constexpr Color32 TEXT_MUTED_80 = Color32::from_rgba_premultiplied(114, 130, 157, 204); // placeholders, quiet headings
inline constexpr Color32 TEXT_MUTED_70 = Color32::from_rgba_premultiplied(100, 114, 137, 179); // disabled content
inline constexpr Color32 TEXT_MUTED_60 = Color32::from_rgba_premultiplied(86, 98, 118, 153);   // hints, locked icons
inline constexpr Color32 TEXT_MUTED_35 = Color32::from_rgba_premultiplied(50, 57, 69, 89);     // ticks, locked medals
inline constexpr Color32 APP_BACKGROUND_90 = Color32::from_rgba_premultiplied(7, 18, 39, 230); // locked faces
inline constexpr Color32 SHADOW_50 = Color32::from_black_alpha(128);                          // under cards and titles
inline constexpr Color32 SHADOW_35 = Color32::from_black_alpha(89);                           // under buttons, lines, tracks
inline constexpr Color32 SHADOW_30 = Color32::from_black_alpha(77);                           // under icons, sunken tracks
inline constexpr Color32 ORANGE_GLOW = Color32::from_rgba_premultiplied(64, 35, 8, 0);        // ACCENT_ORANGE at 25%, added light
inline constexpr Color32 SHEEN_40 = Color32::from_additive_luminance(102);                    // white at 40%, added: knob and pill highlights
inline constexpr Color32 SHEEN_35 = Color32::from_additive_luminance(89);                     // white at 35%, added: inner edges, arc highlights
// Two grounds that are no palette colour at an opacity.
inline constexpr Color32 TRACK_SUNKEN = Color32::from_rgba_premultiplied(5, 14, 29, 217);  // a sunken track (segments, steppers)
inline constexpr Color32 FIELD_FILL = Color32::from_rgba_premultiplied(4, 10, 26, 235);  // the top of a field's body

// The seat classes in cabin order (economy, business, first): the letter and
// name every screen shows and the one colour each class has everywhere.
struct SeatClassLook {
  std::string_view letter;
  std::string_view name;
  Color32 colour;
};
inline constexpr std::array<SeatClassLook, 3> SEAT_CLASSES = {{
    {"Y", "Economy", ACCENT_BLUE},
    {"J", "Business", ACCENT_ORANGE},
    {"F", "First", PURPLE},
}};

// Green for a profit (zero included), red for a loss. A value that is no
// number counts as a loss: an unknown result must not look like a gain.
constexpr Color32 profit_colour(double profit) { return profit >= 0.0 ? POSITIVE_GREEN : NEGATIVE_RED; }

// An airport's size class (1 to 5) as a colour: 5 orange, 4 gold, 3 blue,
// 2 teal, 1 and any other class green.
constexpr Color32 airport_size_colour(uint8_t size) {
  switch (size) {
    case 5: return ACCENT_ORANGE;
    case 4: return GOLD;
    case 3: return ACCENT_BLUE;
    case 2: return TEAL;
    default: return POSITIVE_GREEN;
  }
}

// The type scale: the sizes text is set in, in points. A screen whose layout
// names another size keeps it, and adds it to the preload table.
inline constexpr float TYPE_TAG = 9.5f;            // small caps tags on cards ("TOO ISOLATED")
inline constexpr float TYPE_CAPTION_SMALL = 10.5f; // captions over a figure (hud::stat)
inline constexpr float TYPE_CAPTION = 11.0f;       // captions of fields and rows (hud::caption)
inline constexpr float TYPE_SMALL = 12.0f;         // the small text style
inline constexpr float TYPE_NOTE = 12.5f;          // muted second lines, tooltips
inline constexpr float TYPE_LABEL = 13.0f;         // compact rows
inline constexpr float TYPE_BODY_SMALL = 14.0f;    // fields and lists
inline constexpr float TYPE_BODY = 15.0f;          // the body style; values of key-value rows in bold
inline constexpr float TYPE_VALUE = 16.0f;         // values under a caption (hud::stat)
inline constexpr float TYPE_HEADING = 22.0f;       // the heading style
inline constexpr float TYPE_FIGURE = 28.0f;        // animated figures

// Panel spacing: a HudPanel's padding, the space between panels stacked in
// a column, and between columns side by side.
inline constexpr float PANEL_PADDING = 14.0f;
inline constexpr float PANEL_GAP = 10.0f;
inline constexpr float COLUMN_GAP = 14.0f;

// Strokes and easing the painters share: an outline one point wide, and the
// time a control takes to light up under the pointer (or go dark again).
inline constexpr float HAIRLINE = 1.0f;
inline constexpr float HOVER_SECONDS = 0.12f;
// Face keys, which are also the names of the two named families.
inline constexpr std::string_view FACE_REGULAR = "Barlow-Regular";
inline constexpr std::string_view FACE_SEMIBOLD = "Barlow-SemiBold";
inline constexpr std::string_view FACE_BOLD = "Barlow-Bold";

// Which font sizes install bakes. Headless pictures bake every size the
// screens use up front, so each frame is exact; the window bakes only the
// sizes it draws, as it first draws them (a dozen sizes less to bake and
// upload before the first frame, which waits for its own sizes).
enum class Fonts : uint8_t { Preload, AsDrawn };

// Installs fonts, text styles, spacing and visuals; once per context, before
// its first frame. Installing again changes nothing.
void install(tk::Context& ctx, Fonts fonts = Fonts::Preload);

tk::FontFamily bold();
tk::FontFamily semibold();

// The colour's red, green and blue at opacity alpha (clamped to 0..1), made by
// the toolkit's premultiplication; the colour's own alpha is ignored.
Color32 with_alpha(Color32 c, float alpha);
// The opaque colour t of the way from a to b (t not clamped; channels saturate).
Color32 mix(Color32 a, Color32 b, float t);

// The font definitions install hands to the context.
tk::FontDefinitions font_definitions();
// The style install gives the dark theme.
tk::Style style();
// Sizes baked up front so the screens' text is exact from the first frame:
// every size the shell, the map, the screens and the kit draw (a test lays
// them all out and names any size missing here).
std::span<const tk::FontId> preloaded_fonts();
// Whether a size is in that list (sizes compare by their baked key).
bool is_preloaded(const tk::FontId& font);

}  // namespace ui::theme

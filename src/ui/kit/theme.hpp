// The game's look: palette, the Barlow faces and families, text styles,
// spacing and widget visuals, installed into a toolkit context.
#pragma once

#include "ui/tk/color.hpp"
#include "ui/tk/context.hpp"
#include "ui/tk/fonts.hpp"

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
// Sizes baked up front so the screens' text is exact from the first frame.
std::span<const tk::FontId> preloaded_fonts();

}  // namespace ui::theme

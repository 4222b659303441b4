// Colours in premultiplied RGBA, 8 bits a channel.
//
// Everything the interface paints is blended with (ONE, ONE_MINUS_SRC_ALPHA),
// so a colour's red, green and blue are already multiplied by its alpha. A
// colour with alpha 0 and some red, green or blue is additive: it brightens
// what lies beneath and never darkens it (every glow relies on this).
//
// All float arithmetic rounds halves away from zero and clamps to 0..255.
#pragma once

#include <cstdint>

#include <imgui.h>

namespace ui::tk {

struct Color32 {
  uint8_t r = 0, g = 0, b = 0, a = 0;

  static constexpr Color32 from_rgb(uint8_t r, uint8_t g, uint8_t b) { return {r, g, b, 255}; }
  static constexpr Color32 from_rgba_premultiplied(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    return {r, g, b, a};
  }
  // Straight alpha in, premultiplied out: each channel becomes round(c * a / 255).
  static Color32 from_rgba_unmultiplied(uint8_t r, uint8_t g, uint8_t b, uint8_t a);
  static constexpr Color32 from_gray(uint8_t l) { return {l, l, l, 255}; }
  static constexpr Color32 from_black_alpha(uint8_t a) { return {0, 0, 0, a}; }
  static constexpr Color32 from_additive_luminance(uint8_t l) { return {l, l, l, 0}; }

  constexpr bool is_additive() const { return a == 0; }
  // Draws nothing at all: no coverage and no added light.
  constexpr bool is_transparent() const { return r == 0 && g == 0 && b == 0 && a == 0; }
  constexpr bool is_opaque() const { return a == 255; }

  // ImGui's packing (IM_COL32): red in the lowest byte.
  constexpr ImU32 to_im() const {
    return ImU32(r) | (ImU32(g) << 8) | (ImU32(b) << 16) | (ImU32(a) << 24);
  }
  static constexpr Color32 from_im(ImU32 c) {
    return {uint8_t(c & 0xFF), uint8_t((c >> 8) & 0xFF), uint8_t((c >> 16) & 0xFF), uint8_t(c >> 24)};
  }
  // Channels as 0..1 floats, still premultiplied (for ImGui style colours).
  ImVec4 to_vec4() const { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }

  constexpr bool operator==(const Color32&) const = default;
};

inline constexpr Color32 TRANSPARENT{0, 0, 0, 0};
inline constexpr Color32 BLACK{0, 0, 0, 255};
inline constexpr Color32 WHITE{255, 255, 255, 255};

// A float channel value rounded half away from zero and held in 0..255 (NaN gives 0).
uint8_t channel(double v);

// Every channel, alpha included, times f (f below 0 counts as 0): the colour
// at opacity f. Additive colours stay additive.
Color32 scale(Color32 c, float f);
// Red, green and blue kept, alpha 0: the colour as added light.
constexpr Color32 to_additive(Color32 c) { return {c.r, c.g, c.b, 0}; }
// All four channels t of the way from a to b; t is not clamped.
Color32 lerp(Color32 a, Color32 b, float t);
// Red, green and blue t of the way from a to b, alpha 255; t is not clamped.
Color32 mix_opaque(Color32 a, Color32 b, float t);
// Opaque colour: each channel moved t of the way toward white / black (t not clamped).
Color32 lighten(Color32 c, float t);
Color32 darken(Color32 c, float t);
// Opaque colour at opacity t by plain multiplication: channels c * t, alpha 255 * t
// (t clamped to 0..1; the input alpha is ignored).
Color32 tint(Color32 c, float t);
// Additive colour: channels c * t, alpha 0 (t clamped to 0..1).
Color32 additive(Color32 c, float t);
// The colour's red, green and blue at the given opacity (clamped to 0..1), made
// from straight alpha; alpha 0 gives TRANSPARENT, alpha 255 the colour itself.
Color32 with_alpha(Color32 c, float alpha);

}  // namespace ui::tk

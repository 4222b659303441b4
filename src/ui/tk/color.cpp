/*
 * Does the colour arithmetic in double and brings results back to bytes through channel(), which
 * rounds and clamps. Blends such as lerp and lighten can therefore take t outside 0..1 without
 * wrapping a byte, while tint, additive and with_alpha clamp their factor first.
 */
#include "ui/tk/color.hpp"

#include <algorithm>

#include "engine/num.hpp"

namespace ui::tk {

// The same as engine::num::round_u8 (half away from zero, held to 0..255,
// NaN 0) without its call into libm: every colour blend of every frame comes
// through here. Taking the whole part off a value below 255 is exact.
uint8_t channel(double v) {
  if (!(v > 0.0)) return 0;
  if (v >= 255.0) return 255;
  const int whole = static_cast<int>(v);
  // For v = 2.5 whole is 2 and the remainder of 0.5 rounds up to 3; 254.7 gives 255, the most this
  // sum can reach.
  return static_cast<uint8_t>(whole + (v - static_cast<double>(whole) >= 0.5 ? 1 : 0));
}

Color32 Color32::from_rgba_unmultiplied(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  if (a == 255) return {r, g, b, 255};
  if (a == 0) return TRANSPARENT;
  const double f = a / 255.0;
  // Red 200 at alpha 128 becomes 200 * 128 / 255 = 100.39, stored as 100.
  return {channel(r * f), channel(g * f), channel(b * f), a};
}

Color32 scale(Color32 c, float f) {
  // Written as a negation so that a NaN factor also gives TRANSPARENT.
  if (!(f > 0.0f)) return TRANSPARENT;
  if (f == 1.0f) return c;
  const double d = f;
  return {channel(c.r * d), channel(c.g * d), channel(c.b * d), channel(c.a * d)};
}

Color32 lerp(Color32 a, Color32 b, float t) {
  const double d = t;
  // The bytes promote to int before subtracting, so a falling channel works: 200 to 100 at t =
  // 0.25 gives 175.
  return {channel(a.r + (b.r - a.r) * d), channel(a.g + (b.g - a.g) * d), channel(a.b + (b.b - a.b) * d),
          channel(a.a + (b.a - a.a) * d)};
}

Color32 mix_opaque(Color32 a, Color32 b, float t) {
  const double d = t;
  return {channel(a.r + (b.r - a.r) * d), channel(a.g + (b.g - a.g) * d), channel(a.b + (b.b - a.b) * d), 255};
}

Color32 lighten(Color32 c, float t) {
  const double d = t;
  return {channel(c.r + (255 - c.r) * d), channel(c.g + (255 - c.g) * d), channel(c.b + (255 - c.b) * d), 255};
}

Color32 darken(Color32 c, float t) {
  const double d = t;
  return {channel(c.r - c.r * d), channel(c.g - c.g * d), channel(c.b - c.b * d), 255};
}

using engine::num::clamp01;

Color32 tint(Color32 c, float t) {
  const double d = clamp01(t);
  return {channel(c.r * d), channel(c.g * d), channel(c.b * d), channel(255.0 * d)};
}

Color32 additive(Color32 c, float t) {
  const double d = clamp01(t);
  return {channel(c.r * d), channel(c.g * d), channel(c.b * d), 0};
}

Color32 with_alpha(Color32 c, float alpha) {
  const uint8_t a = channel(clamp01(alpha) * 255.0);
  return Color32::from_rgba_unmultiplied(c.r, c.g, c.b, a);
}

}  // namespace ui::tk

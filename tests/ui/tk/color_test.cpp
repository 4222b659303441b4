/*
 * Pins the byte arithmetic of premultiplied colours: packing, rounding, blending and
 * interpolation. Results are compared exactly, so a change in rounding of a single step fails a
 * row. The blend functions share one signature and run from one table, and the last test holds
 * channel() to the engine's own rounding over a dense sweep of values.
 */
#include "ui/tk/color.hpp"

#include <gtest/gtest.h>

#include "engine/num.hpp"

#include <cmath>
#include <limits>
#include <vector>

using ui::tk::Color32;

namespace {

struct BlendCase {
  const char* name;
  // A plain function pointer, so a blend fits the table only if it takes one colour and one float.
  Color32 (*blend)(Color32, float);
  Color32 in;
  float t;
  Color32 want;
};

Color32 c(uint8_t r, uint8_t g, uint8_t b, uint8_t a) { return {r, g, b, a}; }

}  // namespace

TEST(Color32, PacksLikeImGui) {
  // Four different values, so two swapped channels cannot cancel out.
  const Color32 col = c(1, 2, 3, 4);
  EXPECT_EQ(col.to_im(), IM_COL32(1, 2, 3, 4));
  EXPECT_EQ(Color32::from_im(IM_COL32(9, 8, 7, 6)), c(9, 8, 7, 6));
  EXPECT_TRUE(Color32::from_additive_luminance(5).is_additive());
  // An additive colour has alpha 0 yet still adds light, so a zero alpha alone must not count as
  // transparent.
  EXPECT_FALSE(Color32::from_additive_luminance(5).is_transparent());
  EXPECT_TRUE(ui::tk::TRANSPARENT.is_transparent());
}

TEST(Color32, ChannelsRoundHalfAwayAndClamp) {
  EXPECT_EQ(ui::tk::channel(127.5), 128);
  EXPECT_EQ(ui::tk::channel(127.49), 127);
  EXPECT_EQ(ui::tk::channel(-3.0), 0);
  EXPECT_EQ(ui::tk::channel(300.0), 255);
  // Converting NaN to an integer is undefined in C++, so it has to be caught before the cast; the
  // rule here is that it becomes 0.
  EXPECT_EQ(ui::tk::channel(std::numeric_limits<double>::quiet_NaN()), 0);
}

TEST(Color32, BlendTable) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<BlendCase> cases = {
      // scale: every channel, alpha included; additive colours stay additive
      {"scale half", ui::tk::scale, c(200, 101, 0, 255), 0.5f, c(100, 51, 0, 128)},
      {"scale additive", ui::tk::scale, c(200, 100, 50, 0), 0.5f, c(100, 50, 25, 0)},
      {"scale zero", ui::tk::scale, c(200, 100, 50, 255), 0.0f, ui::tk::TRANSPARENT},
      {"scale negative", ui::tk::scale, c(200, 100, 50, 255), -1.0f, ui::tk::TRANSPARENT},
      {"scale nan", ui::tk::scale, c(200, 100, 50, 255), nan, ui::tk::TRANSPARENT},
      {"scale above one clamps", ui::tk::scale, c(200, 100, 50, 200), 2.0f, c(255, 200, 100, 255)},
      // tint: c * t, alpha 255 * t, t clamped, input alpha ignored
      {"tint half", ui::tk::tint, c(232, 238, 248, 255), 0.5f, c(116, 119, 124, 128)},
      {"tint ignores alpha", ui::tk::tint, c(100, 100, 100, 10), 1.0f, c(100, 100, 100, 255)},
      {"tint clamps high", ui::tk::tint, c(100, 100, 100, 255), 3.0f, c(100, 100, 100, 255)},
      {"tint clamps low", ui::tk::tint, c(100, 100, 100, 255), -1.0f, ui::tk::TRANSPARENT},
      // additive: c * t, alpha 0
      {"additive", ui::tk::additive, c(255, 138, 31, 255), 0.5f, c(128, 69, 16, 0)},
      {"additive zero", ui::tk::additive, c(255, 138, 31, 255), 0.0f, ui::tk::TRANSPARENT},
      // lighten / darken: opaque, t not clamped, channels clamped
      {"lighten one", ui::tk::lighten, c(10, 20, 30, 40), 1.0f, c(255, 255, 255, 255)},
      {"lighten two", ui::tk::lighten, c(10, 20, 30, 40), 2.0f, c(255, 255, 255, 255)},
      {"lighten 0.3", ui::tk::lighten, c(60, 203, 127, 255), 0.3f, c(119, 219, 165, 255)},
      {"darken one", ui::tk::darken, c(10, 20, 30, 40), 1.0f, c(0, 0, 0, 255)},
      {"darken half", ui::tk::darken, c(11, 20, 255, 255), 0.5f, c(6, 10, 128, 255)},
      // with_alpha: straight alpha premultiplied, colour's own alpha ignored
      {"with_alpha half", ui::tk::with_alpha, c(232, 238, 248, 255), 0.5f, c(116, 119, 124, 128)},
      {"with_alpha zero", ui::tk::with_alpha, c(232, 238, 248, 255), 0.0f, ui::tk::TRANSPARENT},
      {"with_alpha below zero", ui::tk::with_alpha, c(232, 238, 248, 255), -0.2f, ui::tk::TRANSPARENT},
      {"with_alpha one", ui::tk::with_alpha, c(232, 238, 248, 7), 1.0f, c(232, 238, 248, 255)},
      {"with_alpha above one", ui::tk::with_alpha, c(1, 2, 3, 7), 1.5f, c(1, 2, 3, 255)},
      {"with_alpha small", ui::tk::with_alpha, c(255, 0, 100, 255), 0.1f, c(26, 0, 10, 26)},
  };
  // Halves round up to the next byte: scaling 101 by 0.5 gives 50.5, so 51. Lighten moves each
  // channel towards 255: 60 at 0.3 is 60 + 195 * 0.3 = 118.5, so 119. With_alpha at 0.1 turns 255
  // into 25.5, so 26, for colour and alpha alike.
  for (const BlendCase& k : cases) EXPECT_EQ(k.blend(k.in, k.t), k.want) << k.name;
}

TEST(Color32, Interpolation) {
  struct Case {
    Color32 a, b;
    float t;
    Color32 lerp, mix;
  };
  const std::vector<Case> cases = {
      {c(0, 0, 0, 0), c(255, 255, 255, 255), 0.5f, c(128, 128, 128, 128), c(128, 128, 128, 255)},
      {c(10, 20, 30, 40), c(50, 60, 70, 80), 0.0f, c(10, 20, 30, 40), c(10, 20, 30, 255)},
      {c(0, 0, 0, 255), c(200, 0, 0, 255), 2.0f, c(255, 0, 0, 255), c(255, 0, 0, 255)},
      {c(100, 100, 100, 255), c(0, 0, 0, 255), -1.0f, c(200, 200, 200, 255), c(200, 200, 200, 255)},
  };
  for (const Case& k : cases) {
    // Both extrapolate outside 0 to 1 and clamp only the result: 0 to 200 at t = 2 is 400, so 255,
    // and 100 to 0 at t = -1 is 200. They differ in alpha, which lerp blends and mix_opaque sets
    // to 255.
    EXPECT_EQ(ui::tk::lerp(k.a, k.b, k.t), k.lerp);
    EXPECT_EQ(ui::tk::mix_opaque(k.a, k.b, k.t), k.mix);
  }
}

TEST(Color32, FromUnmultiplied) {
  // Each colour channel is multiplied by alpha / 255: 128 * 128 / 255 is 64.25, so 64. Alpha 0
  // therefore drops the colour altogether and does not leave an additive one.
  EXPECT_EQ(Color32::from_rgba_unmultiplied(255, 128, 0, 128), c(128, 64, 0, 128));
  EXPECT_EQ(Color32::from_rgba_unmultiplied(255, 128, 0, 0), ui::tk::TRANSPARENT);
  EXPECT_EQ(Color32::from_rgba_unmultiplied(255, 128, 0, 255), c(255, 128, 0, 255));
}

// A channel is the engine's rounding to a byte, on every kind of value.
TEST(Color32, ChannelIsTheEnginesByteRounding) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  // 0.49999999999999994 is the largest double below 0.5; adding 0.5 to it rounds up to 1.0, so
  // rounding by floor(v + 0.5) would give 1 instead of 0.
  std::vector<double> values = {0.0, -0.0, 0.5, -0.5, 0.49999999999999994, 254.5, 254.49999999999997, 255.0,
                                255.49, 255.5, 256.0, 1e300, -1e300, inf, -inf,
                                std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::denorm_min(),
                                std::nextafter(1.5, 0.0), 1.5, std::nextafter(1.5, 2.0), 127.5, -127.5};
  // Steps of 1/1024 from -4 to 270, past both ends of the byte range; dividing by a power of two
  // keeps each value exact.
  for (int i = -4096; i <= 4 * 270 * 256; ++i) values.push_back(double(i) / 1024.0);
  for (int i = 0; i < 256; ++i) {
    // The nearest doubles on both sides of each half, where the result flips: just under 127.5
    // gives 127, just over it 128.
    values.push_back(std::nextafter(double(i) + 0.5, 0.0));
    values.push_back(std::nextafter(double(i) + 0.5, 1000.0));
    values.push_back(double(i) * (255.0 / 254.0) + 1e-9);
  }
  // Cast to int so that a failure prints numbers and not characters.
  for (double v : values) EXPECT_EQ(int(ui::tk::channel(v)), int(engine::num::round_u8(v))) << v;
}

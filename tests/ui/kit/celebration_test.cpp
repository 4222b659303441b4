// The celebration banner: its timing numbers, its layout on a screen, and
// what one frame paints for a given age.
#include "ui/kit/celebration.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "../tk/headless.hpp"
#include "ui/kit/hud.hpp"
#include "ui/kit/theme.hpp"

namespace hud = ui::hud;
namespace tk = ui::tk;
namespace theme = ui::theme;
using tk::Color32;
using tk::Rect;

namespace {

tk::Context& ctx() { return tk::headless::shared_context(); }

// Must stay the size of the headless screen used in banner(), because tests compare layouts
// computed from this rectangle with vertices painted there.
const Rect SCREEN = Rect::from_xyxy(0, 0, 1600, 960);

// Holds copies of what a frame produced, so tests can look at it after the frame's own output is
// gone.
struct Frame {
  std::vector<ImDrawVert> vtx;
  // Seconds until the next frame is wanted; INF means the banner asked for none.
  double repaint_after = tk::INF;

  // Counts vertices, not shapes, and only exact colour matches. Tests therefore ask whether a
  // colour occurs at all and do not rely on a particular number.
  int count(Color32 c) const {
    int n = 0;
    for (const ImDrawVert& v : vtx) n += Color32::from_im(v.col) == c;
    return n;
  }
};

// One frame of the banner on a 1600 x 960 screen (twice, so text sizes are baked).
Frame banner(const ui::Celebration& c) {
  tk::FrameInput in = tk::headless::screen(1600, 960);
  Frame f;
  for (int i = 0; i < 2; ++i) {
    const tk::FrameOutput out = tk::run_frame(ctx(), in, [&](tk::Context& cx) { hud::celebration_banner(cx, c); });
    // Only the second pass is kept; without clearing, a banner that drew nothing the second time
    // would leave the first pass's vertices behind.
    f.vtx.clear();
    // An empty layer is left out of the frame's lists altogether.
    if (out.draw_data->CmdListsCount > 0) {
      const ImDrawList& l = tk::headless::foreground(out);
      f.vtx.assign(l.VtxBuffer.begin(), l.VtxBuffer.end());
    }
    f.repaint_after = out.repaint_after;
  }
  return f;
}

ui::Celebration make(float age, uint8_t kind = ui::CELEBRATION_LEVEL_UP, std::string text = "Regional carrier") {
  return ui::Celebration{"Level 4", std::move(text), age, kind};
}

}  // namespace

// Opacity rises from 0 to 1 over the first 0.18 s, holds until 2.8 s and falls to 0 at 3.4 s.
// Halfway points are 0.09 / 0.18 and (3.4 - 3.1) / 0.6, both 0.5. An age before the start counts
// as invisible.
TEST(CelebrationTiming, OpacityByAge) {
  struct Case {
    float age;
    float opacity;
  };
  const std::vector<Case> cases = {{0, 0},   {0.09f, 0.5f}, {0.18f, 1},  {1, 1},    {2.8f, 1},
                                   {3.1f, 0.5f}, {3.4f, 0}, {5, 0},     {-1, 0}};
  for (const Case& k : cases) EXPECT_NEAR(hud::celebration_opacity(k.age), k.opacity, 1e-5) << k.age;
}

TEST(CelebrationTiming, EntranceScaleOvershootsThenRests) {
  struct Case {
    float age;
    float scale;
  };
  // The entrance takes 0.5 s. With v = age / 0.5 - 1 the scale is 1 + 2.70158 v^3 + 1.70158 v^2.
  // At 0.25 s v is -0.5, which gives 1 - 0.3377 + 0.4254 = 1.0877.
  const std::vector<Case> cases = {
      {0, 0}, {0.25f, 1 - 2.70158f / 8 + 1.70158f / 4}, {0.5f, 1}, {1, 1}, {3, 1}};
  for (const Case& k : cases) EXPECT_NEAR(hud::celebration_scale(k.age), k.scale, 1e-5) << k.age;
  EXPECT_NEAR(hud::celebration_scale(0.25f), 1.088f, 1e-3);
  float peak = 0;
  // Sweeps the entrance in steps of 1 ms; the curve tops out at about 1.10 near 0.29 s.
  for (int i = 0; i <= 500; ++i) peak = std::max(peak, hud::celebration_scale(i / 1000.0f));
  EXPECT_NEAR(peak, 1.10f, 0.005f);
}

TEST(CelebrationTiming, RaysAndConfetti) {
  struct Case {
    float age;
    float turn, spread, fade;
  };
  // The rays turn 18 degrees a second without a stop. Confetti spreads as 1 - (1 - age / 1.6)^3,
  // so 0.8 s gives 1 - 0.125 = 0.875, and fades as 0.8 x (1 - age / 2), so 0.8 s gives 0.48.
  // Spread is held at 1 and fade at 0 once they get there.
  const std::vector<Case> cases = {
      {0, 0, 0, 0.8f}, {0.8f, 14.4f, 0.875f, 0.48f}, {1.6f, 28.8f, 1, 0.16f}, {2, 36, 1, 0}, {3.2f, 57.6f, 1, 0}};
  for (const Case& k : cases) {
    EXPECT_NEAR(hud::celebration_ray_turn_deg(k.age), k.turn, 1e-4) << k.age;
    EXPECT_NEAR(hud::celebration_confetti_spread(k.age), k.spread, 1e-5) << k.age;
    EXPECT_NEAR(hud::celebration_confetti_fade(k.age), k.fade, 1e-5) << k.age;
  }
}

// The centre is at 0.42 of the height (403.2 of 960), and the accent lines lie 0.31 of the band
// height from it (83.7 of 270).
TEST(CelebrationLayout, AtRestOn1600By960) {
  const hud::BannerLayout l = hud::celebration_layout(SCREEN, 1);
  EXPECT_FLOAT_EQ(l.centre_x, 800);
  EXPECT_NEAR(l.centre_y, 403.2f, 1e-4);
  EXPECT_FLOAT_EQ(l.band_height, 270);
  EXPECT_NEAR(l.accent_offset, 83.7f, 1e-4);
  EXPECT_NEAR(l.emblem.y, 403.2f - 40, 1e-4);
  EXPECT_FLOAT_EQ(l.emblem_radius, 44);
  EXPECT_FLOAT_EQ(l.title_size, 40);
  EXPECT_NEAR(l.title_y, 403.2f + 30, 1e-4);
  EXPECT_NEAR(l.text_y, 403.2f + 64, 1e-4);
  // During the entrance the band and title grow with the scale, held to 1.15 and 0.3..1.2.
  const hud::BannerLayout e = hud::celebration_layout(SCREEN, hud::celebration_scale(0.25f));
  // 270 x 1.0877 = 293.68, still below the cap of 1.15.
  EXPECT_NEAR(e.band_height, 293.68f, 0.01f);
  EXPECT_GT(e.title_size, 40);
  // Scales beyond the limits are cut: 2 becomes 1.15 for the band, and 0.1 becomes 0.3 for the
  // title, 0.3 x 40 = 12.
  EXPECT_FLOAT_EQ(hud::celebration_layout(SCREEN, 2).band_height, 1.15f * 270);
  EXPECT_FLOAT_EQ(hud::celebration_layout(SCREEN, 0.1f).title_size, 12);
}

TEST(CelebrationBanner, DrawsNothingOutsideItsLife) {
  // 0 and 3.4 are the very ends of the opacity curve, where it is exactly 0.
  for (const float age : {0.0f, 3.4f, 4.0f}) {
    const Frame f = banner(make(age));
    EXPECT_TRUE(f.vtx.empty()) << age;
    EXPECT_EQ(f.repaint_after, tk::INF) << age << ": no repaint either";
  }
  const Frame f = banner(make(1));
  EXPECT_FALSE(f.vtx.empty());
  // While visible the banner asks for the next frame at once, which keeps the animation moving; at
  // the end of its life it stops asking, so an idle screen is not redrawn for it.
  EXPECT_EQ(f.repaint_after, 0.0);
}

TEST(CelebrationBanner, KindSetsColourAndIcon) {
  struct Case {
    uint8_t kind;
    Color32 colour;
    ui::Icon icon;
  };
  // Kind 7 stands for any unknown value: it falls back to the gold trophy instead of failing.
  const std::vector<Case> cases = {{ui::CELEBRATION_LEVEL_UP, theme::ACCENT_ORANGE, ui::Icon::ArrowUp},
                                   {ui::CELEBRATION_ACHIEVEMENT, theme::GOLD, ui::Icon::Trophy},
                                   {7, theme::GOLD, ui::Icon::Trophy}};
  for (const Case& k : cases) {
    EXPECT_EQ(hud::celebration_colour(k.kind), k.colour);
    EXPECT_EQ(hud::celebration_icon(k.kind), k.icon);
    // The emblem's outline is the kind colour lightened by 0.5.
    const Frame f = banner(make(1, k.kind));
    EXPECT_GT(f.count(hud::lighten(k.colour, 0.5f)), 0) << int(k.kind);
  }
}

TEST(CelebrationBanner, HalfOpacityFadesEveryShape) {
  // At 0.09 s (entrance scale below 1) and 3.1 s the painter's opacity is 0.5:
  // the band's centre colour (4, 8, 18, 240) arrives at half.
  const Color32 band = Color32::from_rgba_premultiplied(4, 8, 18, 240);
  // Each channel of the band colour is even, so halving gives exact values and the match does not
  // depend on rounding.
  const Color32 half = Color32::from_rgba_premultiplied(2, 4, 9, 120);
  const Frame rest = banner(make(1.5f));
  EXPECT_GT(rest.count(band), 0);
  // At 3.1 s the entrance is long over, so opacity is the only thing that differs from the frame
  // at 1.5 s.
  const Frame out = banner(make(3.1f));
  EXPECT_EQ(out.count(band), 0);
  EXPECT_GT(out.count(half), 0);
}

TEST(CelebrationBanner, SecondLineOnlyWhenThereIsText) {
  // The second line is recognised by its colour, the kind's colour lightened by 0.35. The zero
  // count without text also shows that no other part of the banner uses that exact colour.
  const Color32 line = hud::lighten(theme::ACCENT_ORANGE, 0.35f);
  EXPECT_GT(banner(make(1)).count(line), 0);
  EXPECT_EQ(banner(make(1, ui::CELEBRATION_LEVEL_UP, "")).count(line), 0);
}

// Lower-case glyphs have other shapes and widths, so equal vertex positions throughout mean both
// titles were laid out from the same capitals. The second line is left empty to keep the
// comparison to the title.
TEST(CelebrationBanner, TitleIsUpperCased) {
  const Frame lower = banner(ui::Celebration{"level up", "", 1, 0});
  const Frame upper = banner(ui::Celebration{"LEVEL UP", "", 1, 0});
  ASSERT_EQ(lower.vtx.size(), upper.vtx.size());
  for (std::size_t i = 0; i < lower.vtx.size(); ++i) EXPECT_EQ(lower.vtx[i].pos, upper.vtx[i].pos) << i;
}

TEST(CelebrationBanner, RaysKeepTurningDuringTheFadeOut) {
  // The first ray's far corner at angle 18 x age degrees, 230 points out.
  auto first_ray_tip = [](float age) {
    // Scale 1 is right for both ages, since the entrance ends at 0.5 s. At age 1 the angle is 18
    // degrees and the tip lies about 218.7 right of and 71.1 below the emblem's centre.
    const hud::BannerLayout l = hud::celebration_layout(SCREEN, 1);
    const double a = 18.0 * age * std::numbers::pi / 180.0;
    return ImVec2(float(l.emblem.x + 230 * std::cos(a)), float(l.emblem.y + 230 * std::sin(a)));
  };
  // Age 1 falls in the steady part and age 3 in the fade-out, which starts at 2.8 s.
  for (const float age : {1.0f, 3.0f}) {
    const ImVec2 tip = first_ray_tip(age);
    const Frame f = banner(make(age));
    bool found = false;
    for (const ImDrawVert& v : f.vtx) found = found || (std::fabs(v.pos.x - tip.x) < 1.5f && std::fabs(v.pos.y - tip.y) < 1.5f);
    EXPECT_TRUE(found) << age;
  }
}

TEST(CelebrationBanner, EntranceScalesTheTitleWithoutNewFontSizes) {
  // Black at alpha 128 picks out the title's shadow. Ages 0.25 and 1 both have full opacity;
  // during a fade the colour would be scaled and the exact match would find nothing.
  const Color32 shadow = Color32::from_black_alpha(128);
  auto title_box = [&](const Frame& f) {
    // Starts from the empty rectangle so that the first matching vertex sets the box by itself.
    Rect r = Rect::nothing();
    for (const ImDrawVert& v : f.vtx)
      if (Color32::from_im(v.col) == shadow) r = r.union_with({v.pos, v.pos});
    return r;
  };
  const Rect rest = title_box(banner(make(1)));
  // One frame straight into the entrance: the title is drawn scaled at once.
  tk::FrameOutput out;
  Frame grown;
  // banner() is avoided on purpose here: its second pass would give a newly requested font size
  // time to be baked, and the check on fonts_pending would prove nothing.
  out = tk::run_frame(ctx(), tk::headless::screen(1600, 960), [&](tk::Context& c) {
    hud::celebration_banner(c, make(0.25f));
  });
  const ImDrawList& l = tk::headless::foreground(out);
  grown.vtx.assign(l.VtxBuffer.begin(), l.VtxBuffer.end());
  EXPECT_FALSE(out.fonts_pending);
  const Rect big = title_box(grown);
  // The painted width must grow by the entrance scale, about 1.0877, which shows that the glyphs
  // already baked for the rest size are stretched.
  EXPECT_NEAR(big.width() / rest.width(), hud::celebration_scale(0.25f), 0.01f);
  EXPECT_NEAR(big.center().x, 800, 1.0f);
  const hud::BannerLayout l25 = hud::celebration_layout(SCREEN, hud::celebration_scale(0.25f));
  // The ink sits where it sits at rest, relative to the anchor, times the scale
  // (within the pixel snapping of the text layout).
  const float rest_offset = rest.center().y - (hud::celebration_layout(SCREEN, 1).title_y + 2);
  EXPECT_NEAR(big.center().y - (l25.title_y + 2), rest_offset * hud::celebration_scale(0.25f), 0.75f);
}

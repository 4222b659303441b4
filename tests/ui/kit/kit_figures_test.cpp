// Animated figures: the tween's numbers over time, and the figure widget and
// KPI tile in headless frames.
#include "ui/kit/kit_figures.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "../kit_harness.hpp"
#include "ui/kit/theme.hpp"

namespace hud = ui::hud;
namespace tk = ui::tk;
namespace theme = ui::theme;
using kit_test::AWAY;
using kit_test::Harness;
using tk::Color32;

namespace {

std::string whole(double v) { return fmt::format("{:.0f}", v); }

// Copies the vertices of all draw lists, because ImGui reuses its buffers in the next frame; a
// snapshot can then be compared with a later one.
std::vector<ImDrawVert> vertices(const tk::FrameOutput& out) {
  std::vector<ImDrawVert> v;
  for (int i = 0; i < out.draw_data->CmdListsCount; ++i) {
    const ImDrawList& l = *out.draw_data->CmdLists[i];
    v.insert(v.end(), l.VtxBuffer.begin(), l.VtxBuffer.end());
  }
  return v;
}

// Counts vertices, not glyphs, and only exact colour matches, so a text in a half-faded flash
// colour counts for neither the hue nor the plain colour.
int count_colour(const tk::FrameOutput& out, Color32 c) {
  int n = 0;
  for (const ImDrawVert& v : vertices(out)) n += Color32::from_im(v.col) == c;
  return n;
}

}  // namespace

// ---------------------------------------------------------------------------
// Tween numbers
// ---------------------------------------------------------------------------

TEST(Tween, ValuesAndFlashOverTime) {
  struct Sample {
    double t;
    double value;
    float flash;
  };
  struct Case {
    const char* name;
    std::vector<std::pair<double, double>> targets;  // (time, target), in order
    std::vector<Sample> samples;                     // after the last target
  };
  const double NaN = std::numeric_limits<double>::quiet_NaN();
  const double Inf = std::numeric_limits<double>::infinity();
  // The value eases out with a cube over 0.7 s: at 0.35 s half the time is left, so 1 - 0.5^3 =
  // 0.875 of the way is done and 100 to 200 reads 187.5. The flash fades as (1 - t / 1.3)^3 and
  // carries the sign of the change: at 0.65 s a fall gives -0.125.
  const std::vector<Case> cases = {
      {"first sight shows the target, no flash", {{5.0, 1000}}, {{5.0, 1000, 0.0f}, {6.0, 1000, 0.0f}}},
      {"rise 100 to 200",
       {{0.0, 100}, {0.0, 200}},
       {{0.0, 100, 1.0f}, {0.35, 187.5, 0.390248f}, {0.7, 200, 0.0983159f}, {1.0, 200, 0.0122895f}, {1.3, 200, 0.0f}}},
      {"fall 200 to 100", {{0.0, 200}, {0.0, 100}}, {{0.35, 112.5, -0.390248f}, {0.65, 100.0364, -0.125f}}},
      {"a change mid-way starts from where the figure stands",
       {{0.0, 100}, {0.0, 200}, {0.35, 300}},
       {{0.35, 187.5, 1.0f}, {0.7, 187.5 + 112.5 * 0.875, 0.390248f}, {1.05, 300, 0.0983159f}}},
      {"the same target again restarts nothing",
       {{0.0, 100}, {0.0, 200}, {0.35, 200}},
       {{0.35, 187.5, 0.390248f}, {0.7, 200, 0.0983159f}}},
      {"not a number animates toward 0", {{0.0, 100}, {0.0, NaN}}, {{0.35, 12.5, -0.390248f}, {0.7, 0, -0.0983159f}}},
      {"infinity animates toward 0", {{0.0, -50}, {0.0, Inf}}, {{0.7, 0, 0.0983159f}}},
      {"first sight of infinity is 0", {{0.0, -Inf}}, {{0.0, 0, 0.0f}}},
  };
  for (const Case& k : cases) {
    std::optional<hud::Tween> tw;
    // The first target gets a null previous tween, which means first sight; each later one builds
    // on the tween before it, as a caller does from frame to frame.
    for (const auto& [t, target] : k.targets) tw = hud::tween_update(tw ? &*tw : nullptr, target, t);
    for (const Sample& s : k.samples) {
      const hud::TweenSample got = hud::tween_sample(*tw, s.t);
      EXPECT_NEAR(got.value, s.value, 1e-3) << k.name << " at " << s.t;
      EXPECT_NEAR(got.flash, s.flash, 1e-5) << k.name << " at " << s.t;
    }
  }
}

TEST(Tween, ExactTargetFromSevenTenthsOfASecond) {
  hud::Tween tw = hud::tween_update(nullptr, 100, 0);
  tw = hud::tween_update(&tw, 200, 0);
  // Compared exactly, since callers need the target itself once the movement ends and not a value
  // a rounding error away.
  EXPECT_EQ(hud::tween_sample(tw, 0.7).value, 200.0);
  EXPECT_EQ(hud::tween_sample(tw, 12.0).value, 200.0);
  EXPECT_EQ(tw.flash_sign, 1.0f);
  // The red flash of a fall is drawn (above 0.01) only for about 1.02 s.
  hud::Tween fall = hud::tween_update(&tw, 100, 20);
  EXPECT_EQ(fall.flash_sign, -1.0f);
  // One second into the fall the flash is (0.3 / 1.3)^3 = 0.0123; at 1.03 s it is (0.27 / 1.3)^3 =
  // 0.0090, on the other side of the drawing threshold.
  EXPECT_GT(std::fabs(hud::tween_sample(fall, 21.0).flash), 0.01f);
  EXPECT_LT(std::fabs(hud::tween_sample(fall, 21.03).flash), 0.01f);
}

TEST(Tween, MovingUntilTheFlashEnds) {
  hud::Tween tw = hud::tween_update(nullptr, 1, 0);
  EXPECT_FALSE(hud::tween_sample(tw, 0).moving) << "first sight is settled";
  tw = hud::tween_update(&tw, 2, 0);
  // The value arrives at 0.7 s but moving stays true until the flash ends at 1.3 s, or repaints
  // would stop with the colour half faded. The samples at 1.29 and 1.31 avoid testing the boundary
  // itself.
  for (const auto& [t, moving] : std::vector<std::pair<double, bool>>{{0.1, true}, {0.69, true}, {1.0, true},
                                                                      {1.29, true}, {1.31, false}, {5, false}})
    EXPECT_EQ(hud::tween_sample(tw, t).moving, moving) << t;
}

TEST(Tween, StoredInTheContextAndRepaintsWhileMoving) {
  Harness h;
  const tk::Id id = hud::number_id("cash");
  std::pair<double, float> got;
  auto at = [&](double t, double target) {
    // The clock is set by hand before the frame, so each call samples the tween at an exact time.
    h.time = t;
    return h.frame([&](tk::Ui& ui) { got = hud::tween_number(*ui.ctx, id, target); });
  };
  // INF means no repaint is requested, as first sight has nothing to animate; 0 asks for the next
  // frame at once.
  EXPECT_EQ(at(1.0, 100).repaint_after, tk::INF);
  EXPECT_EQ(got.first, 100);
  EXPECT_EQ(at(2.0, 200).repaint_after, 0.0);
  at(2.35, 200);
  EXPECT_NEAR(got.first, 187.5, 1e-9);
  EXPECT_GT(got.second, 0.0f);
  // 1.31 s after the change at 2.0, so both the movement and the flash are over.
  EXPECT_EQ(at(3.31, 200).repaint_after, tk::INF);
  EXPECT_EQ(got.first, 200);
  // A figure left undrawn for a while restarts from where it had got to.
  at(4.0, 300);
  at(4.35, 300);  // 287.5
  // The tween follows the clock even when no frame draws it: by 10.0 the move to 300 has long
  // finished, so the new one starts at 300 and not at the 287.5 last shown.
  at(10.0, 400);
  EXPECT_NEAR(got.first, 300, 1e-9);
}

TEST(Tween, EqualIdSourcesShareOneAnimation) {
  EXPECT_EQ(hud::number_id("cash"), hud::number_id(std::string("cash")));
  EXPECT_NE(hud::number_id("cash"), hud::number_id("pax"));
  EXPECT_NE(hud::number_id("cash"), hud::kpi_id("cash"));
  // String types and integer widths must not affect the id, so call sites may name the same figure
  // with different types.
  EXPECT_EQ(hud::number_id(std::pair<std::string_view, int>("route", 3)),
            hud::number_id(std::pair<std::string, uint64_t>("route", 3)));
  Harness h;
  double shown = 0;
  for (int i = 0; i < 3; ++i)
    h.frame([&](tk::Ui& ui) {
      hud::animated_number(ui, "shared", 10, whole);
      hud::animated_number(ui, "shared", 20, whole);  // restarts the shared tween
      // This repeats the target set just before, so it reads the shared tween without restarting
      // it.
      shown = hud::tween_number(*ui.ctx, hud::number_id("shared"), 20).first;
    });
  EXPECT_LT(shown, 20) << "restarted twice per frame, it never arrives";
}

// ---------------------------------------------------------------------------
// The figure widget
// ---------------------------------------------------------------------------

TEST(AnimatedNumber, ReservesTheWidthOfTheFinalText) {
  Harness h;
  double value = 9;
  tk::Response r;
  auto body = [&](tk::Ui& ui) { r = hud::animated_number(ui, "count", value, whole); };
  h.frame(body);
  h.frame(body);
  const float one_digit = r.rect.width();
  // Going from 9 to 10 adds a digit, while the animated value still reads as one digit at first.
  // Reserving the final width at once keeps neighbours from shifting in mid-animation.
  value = 10;
  h.frame(body);
  const float during = r.rect.width();
  float two_digits = 0;
  h.frame([&](tk::Ui& ui) {
    // Size 28 in bold has to match the default number style, or the widths cannot agree.
    two_digits = ui.painter.layout_no_wrap("10", {28, theme::bold()}, theme::TEXT_PRIMARY)->size().x;
  });
  EXPECT_LT(one_digit, two_digits);
  EXPECT_FLOAT_EQ(during, two_digits) << "from the first frame of the change";
}

TEST(AnimatedNumber, FlashColoursTheTextAndItsGlow) {
  struct Case {
    const char* name;
    double to;
    bool flash_on;
    Color32 hue;
  };
  const std::vector<Case> cases = {
      {"rise flashes green", 200, true, theme::POSITIVE_GREEN},
      {"fall flashes red", 50, true, theme::NEGATIVE_RED},
      {"flash off keeps the colour", 200, false, theme::POSITIVE_GREEN},
  };
  for (const Case& k : cases) {
    // A fresh harness per case, so no tween stored under the same id carries over from the case
    // before.
    Harness h;
    double value = 100;
    hud::NumberStyle style = hud::NumberStyle::defaults();
    style.flash = k.flash_on;
    auto body = [&](tk::Ui& ui) { hud::animated_number_ex(ui, "figure", value, whole, style); };
    for (int i = 0; i < 3; ++i) h.frame(body);
    value = k.to;
    // Only the frame of the change has a flash of exactly 1; a frame later the colour is already
    // blended and the exact counts would find nothing.
    const tk::FrameOutput out = h.frame(body);
    // In the frame of the change the flash is full: text in F, glow in F at 0.22.
    const int in_hue = count_colour(out, k.hue);
    const int glow = count_colour(out, hud::additive(k.hue, 0.22f));
    const int plain = count_colour(out, theme::TEXT_PRIMARY);
    if (k.flash_on) {
      EXPECT_GT(in_hue, 0) << k.name;
      EXPECT_EQ(glow, 4 * in_hue) << k.name << ": four glow copies";
      EXPECT_EQ(plain, 0) << k.name;
    } else {
      // The rise would have flashed green, so finding neither green text nor green glow shows that
      // the flag suppresses both.
      EXPECT_EQ(in_hue + glow, 0) << k.name;
      EXPECT_GT(plain, 0) << k.name;
    }
  }
}

// A value creeping by less than its text shows (an aircraft losing value by
// the minute, drawn in millions) keeps the figure still and plain; it
// flashes once, when the creep reaches the text.
TEST(AnimatedNumber, ACreepTheTextDoesNotShowNeitherMovesNorFlashes) {
  Harness h;
  double value = 247'712'000;
  const auto millions = [](double v) { return fmt::format("R {:.2f}M", v / 1e6); };
  auto body = [&](tk::Ui& ui) { hud::animated_number(ui, "assets", value, millions); };
  for (int i = 0; i < 3; ++i) h.frame(body);
  for (int minute = 0; minute < 6; ++minute) {
    // Six steps take off 2,400 in total, ending at 247,709,600, which still rounds to 247.71 in
    // millions.
    value -= 400;  // 247.712M down to 247.7096M: still "R 247.71M"
    h.time += 0.1;
    const tk::FrameOutput out = h.frame(body);
    EXPECT_EQ(count_colour(out, theme::NEGATIVE_RED), 0) << minute;
    EXPECT_GT(count_colour(out, theme::TEXT_PRIMARY), 0) << minute;
    // Without a repaint request a slowly drifting value does not keep the interface drawing all
    // the time.
    EXPECT_EQ(out.repaint_after, tk::INF) << minute << ": nothing moves";
  }
  // 247.704 rounds to 247.70, the first change the text can show, and being a drop it flashes red.
  value = 247'704'000;  // "R 247.70M"
  h.time += 0.1;
  const tk::FrameOutput out = h.frame(body);
  EXPECT_GT(count_colour(out, theme::NEGATIVE_RED), 0) << "the text moved: it flashes";
}

TEST(AnimatedNumber, DefaultStyle) {
  const hud::NumberStyle s = hud::NumberStyle::defaults();
  EXPECT_EQ(s.family, theme::bold());
  EXPECT_EQ(s.size, 28);
  EXPECT_EQ(s.colour, theme::TEXT_PRIMARY);
  EXPECT_TRUE(s.flash);
}

// ---------------------------------------------------------------------------
// KPI tile
// ---------------------------------------------------------------------------

TEST(KpiTile, DoesNotLightUpUnderThePointer) {
  Harness h;
  tk::Response r;
  auto body = [&](tk::Ui& ui) {
    r = hud::kpi_tile(ui, "cash", "Cash", ui::Icon::Finance, 1250000, whole, theme::ACCENT_ORANGE);
  };
  // The value stays constant and a few frames pass first, so no tween or layout change can be
  // mistaken for a hover effect.
  for (int i = 0; i < 3; ++i) h.at(AWAY, false, body);
  const std::vector<ImDrawVert> away = vertices(h.last);
  const ImVec2 inside = r.rect.center();
  // Twenty frames give a gradual hover effect time to build up to something the comparison would
  // catch.
  for (int i = 0; i < 20; ++i) h.at(inside, false, body);
  const std::vector<ImDrawVert> over = vertices(h.last);
  // Has to stop the test on a mismatch, because the loop below indexes both snapshots by the size
  // of the first.
  ASSERT_EQ(away.size(), over.size());
  for (std::size_t i = 0; i < away.size(); ++i) {
    EXPECT_EQ(away[i].col, over[i].col) << i;
    // Positions are compared as well as colours, so a tile that lifts or grows under the pointer
    // fails too.
    EXPECT_EQ(away[i].pos, over[i].pos) << i;
  }
  EXPECT_NE(tk::cursor_icon(*h.ctx), tk::CursorIcon::PointingHand);
  EXPECT_EQ(r.rect.width(), 1280) << "stretched to the full width";
}

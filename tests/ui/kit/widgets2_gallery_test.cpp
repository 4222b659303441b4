// A headless gallery of the input controls, animated figures, gauges and the
// celebration banner, for people to look at: it writes gallery/widgets2.png
// (relative to the working directory, the build folder under ctest). The
// widgets run for a second of frames with a scripted pointer, so hover,
// focus, flashes and eases show mid-way as they would on screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "engine/format.hpp"
#include "engine/num.hpp"
#include "../tk/headless.hpp"
#include "ui/offscreen/app_icon.hpp"
#include "ui/kit/celebration.hpp"
#include "ui/kit/hud_caption.hpp"
#include "ui/tk/image.hpp"
#include "ui/kit/kit_figures.hpp"
#include "ui/kit/kit_gauges.hpp"
#include "ui/kit/kit_inputs.hpp"
#include "ui/offscreen/png.hpp"
#include "ui/kit/theme.hpp"

namespace hud = ui::hud;
namespace tk = ui::tk;
namespace theme = ui::theme;
using tk::Rect;

namespace {

// The size serves both as the screen in points and as the picture in pixels, so one point is one
// pixel. BANNER_AREA repeats 1600 and 1560 as plain numbers and has to follow any change here.
constexpr uint32_t W = 1600;
constexpr uint32_t H = 1560;
constexpr int FRAMES = 60;
// Frame 59 is the last, so the new figures have 19 steps, about 0.32 s, to ease before the picture
// is taken.
constexpr int CHANGE_AT = 40;  // figures change here and are mid-way at the end
const Rect BANNER_AREA = Rect::from_xyxy(0, 960, 1600, 1560);

// Where the scripted pointer goes.
const ImVec2 FOCUS_FIELD{700, 240};  // the third text field: clicked early on
// Inside the third slider, which spans x 400 to 570, and at the middle of its row, y 50 to 80.
// Moving that row means moving this point too.
const ImVec2 HOVER_SLIDER{540, 65};  // the full slider, hovered afterwards

// Figures reach the formatters as doubles, which may be fractions while they ease, so they are
// rounded before the whole-number formatting.
std::string money(double v) { return engine::fmt_money(engine::num::round_i64(v)); }
std::string count(double v) { return engine::fmt_int(engine::num::round_i64(v)); }
// Takes a value already in percent: 72.5 gives "72.5%", while 0.725 would give "0.7%".
std::string percent(double v) { return fmt::format("{:.1f}%", v); }

// Outlives the frames, because the input controls take these values by reference. The starting
// values cover both ends and the middle of the slider range, a stepper inside its range and one at
// its top, and an empty field beside filled ones.
struct State {
  double slider[3] = {0, 0.5, 1};
  bool toggles[2] = {true, false};
  int64_t steps[2] = {4, 12};
  std::string fields[3] = {"", "Halcyra Vantor", "Oslo"};
  double rising = 1200, falling = 900;
};

void heading(const tk::Painter& p, float x, float y, std::string_view text) {
  hud::paint_caps(p, x, y, tk::Align2::left_top(), text, 12, theme::bold(), theme::TEXT_MUTED);
}

// Makes a child region from a corner and a size, not from two corners. The 18 points between items
// are part of what places the controls under the scripted pointer.
tk::Ui cell(tk::Ui& ui, float x, float y, float w, float h, tk::Layout l = tk::Layout::left_to_right(tk::Align::Center)) {
  tk::Ui c = ui.child(Rect::from_xyxy(x, y, x + w, y + h), l);
  c.spacing.item_spacing = {18, 10};
  return c;
}

// Runs once per frame and lays everything out at fixed places. The background goes first because
// later shapes paint over it; the string keys stay the same from frame to frame.
void gallery(tk::Ui& ui, State& s, float age) {
  const tk::Painter& p = ui.painter;
  p.rect_filled(Rect::from_xyxy(0, 0, float(W), float(H)), {}, theme::APP_BACKGROUND);

  heading(p, 24, 20, "Sliders, toggles and steppers");
  {
    tk::Ui row = cell(ui, 24, 50, 1550, 30);
    for (double& v : s.slider) hud::hud_slider(row, v, 0, 1, 170);
    for (bool& t : s.toggles) hud::hud_toggle(row, t);
    hud::stepper(row, s.steps[0], {0, 10}, 1, 120);
    hud::stepper(row, s.steps[1], {0, 12}, 5, 80);  // at its maximum: plus dimmed; widened to 96
  }
  // The sliders sit at x 24, 212 and 400 (170 wide, 18 apart).

  heading(p, 24, 110, "Carousels and text fields");
  {
    tk::Ui row = cell(ui, 24, 140, 1550, 44);
    hud::carousel(row, "country", "Germany", 260);
    hud::carousel(row, "sort", "Passengers", 220);
  }
  {
    // Fields 260 wide and 18 apart put the third at x 580 to 840, so the click at (700, 240) lands
    // in it.
    tk::Ui row = cell(ui, 24, 220, 1550, 40);
    hud::text_field(row, s.fields[0], "Airline name", 260, 15, 24);
    hud::text_field(row, s.fields[1], "Airline name", 260, 15, 24);
    hud::text_field(row, s.fields[2], "Search airports", 260, 15, 24);  // focused
  }

  heading(p, 24, 290, "Animated figures and KPI tiles");
  {
    tk::Ui row = cell(ui, 24, 320, 1550, 40);
    // Its value stays the same in every frame, so it shows a figure at rest beside the two that
    // change.
    hud::animated_number(row, "settled", 48250, count);
    hud::animated_number(row, "rising", s.rising, count);   // flashing green
    hud::animated_number(row, "falling", s.falling, count); // flashing red
    hud::NumberStyle quiet = hud::NumberStyle::defaults();
    quiet.flash = false;
    quiet.size = 20;
    quiet.colour = theme::TEXT_MUTED;
    // Follows the same value as "rising" under a key of its own, to compare the two styles during
    // one change.
    hud::animated_number_ex(row, "quiet", s.rising, count, quiet);
  }
  {
    const char* labels[3] = {"Cash", "Passengers today", "Reputation"};
    const ui::Icon icons[3] = {ui::Icon::Finance, ui::Icon::Staff, ui::Icon::Medal};
    const tk::Color32 colours[3] = {theme::ACCENT_ORANGE, theme::ACCENT_BLUE, theme::POSITIVE_GREEN};
    // At the change cash goes from 1,200,000 to 2,500,000 and passengers from 9,000 to 4,000,
    // while reputation stays put.
    const double values[3] = {s.rising * 1000, s.falling * 10, 72.5};
    for (int i = 0; i < 3; ++i) {
      tk::Ui c = cell(ui, 24 + 400.0f * float(i), 380, 380, 100, tk::Layout::top_down(tk::Align::Min));
      if (i == 0) hud::kpi_tile(c, "cash", labels[i], icons[i], values[i], money, colours[i]);
      if (i == 1) hud::kpi_tile(c, "pax", labels[i], icons[i], values[i], count, colours[i]);
      if (i == 2) hud::kpi_tile(c, "rep", labels[i], icons[i], values[i], percent, colours[i]);
    }
  }

  heading(p, 24, 500, "Bars, gauges and level rings");
  {
    tk::Ui col = cell(ui, 24, 530, 300, 200, tk::Layout::top_down(tk::Align::Min));
    // Both ends, the middle and a sliver: 0.001 of 260 points is about a quarter of a point, where
    // rounding shows most.
    for (const float f : {0.0f, 0.001f, 0.5f, 1.0f}) hud::progress_bar(col, f, theme::ACCENT_ORANGE, 260, 8);
    hud::progress_bar(col, 0.35f, theme::POSITIVE_GREEN, 260, 30);
  }
  {
    tk::Ui col = cell(ui, 340, 530, 280, 200, tk::Layout::top_down(tk::Align::Min));
    // Half of 5 segments is 2.5, so the fill ends inside a segment; three quarters of 20 is
    // exactly 15. The third bar tries a count of zero.
    hud::segmented_bar_sized(col, 0.5f, 5, theme::ACCENT_BLUE, 260, 14);
    hud::segmented_bar_sized(col, 0.75f, 20, theme::GOLD, 260, 14);
    hud::segmented_bar_sized(col, 0.2f, 0, theme::NEGATIVE_RED, 260, 22);
  }
  {
    tk::Ui row = cell(ui, 640, 530, 940, 130, tk::Layout::left_to_right(tk::Align::Min));
    hud::radial_gauge(row, 0.001f, "Empty", theme::ACCENT_BLUE, 100);
    hud::radial_gauge(row, 0.5f, "Load", theme::ACCENT_ORANGE, 100);
    hud::radial_gauge_text(row, 1.0f, "A+", "", theme::POSITIVE_GREEN, 100);
    hud::radial_gauge(row, 0.82f, "On time", theme::GOLD, 70);
    hud::level_ring(row, 1, 0, 90);
    hud::level_ring(row, 4, 0.4f, 90);
    hud::level_ring(row, 12, 1, 60);
  }
  {
    tk::Ui col = cell(ui, 640, 680, 420, 200, tk::Layout::top_down(tk::Align::Min));
    ui::widgets::kv_row(col, "Home airport", "Oslo Gardermoen (OSL)");
    ui::widgets::kv_row(col, "Fleet", "14");
    ui::widgets::kv_row(col, "Daily flights", "126");
  }

  heading(p, 24, 930, "Celebration banner at 1 s");
  // Painted straight onto the region's painter and after everything else, with its age handed in
  // by the caller.
  hud::paint_celebration(p, BANNER_AREA, ui::Celebration{"Level 4", "Regional carrier unlocked", age, 0});
}

}  // namespace

TEST(Widgets2Gallery, WritesWidgets2Png) {
  // One context serves all 60 frames, since focus and half-finished eases have to carry over from
  // one frame to the next.
  auto ctx = tk::headless::themed_context();
  State s;
  ui::app_icon::TextureMap textures;
  tk::FrameOutput out;
  for (int f = 0; f < FRAMES; ++f) {
    if (f == CHANGE_AT) {
      s.rising = 2500;
      s.falling = 400;
    }
    tk::FrameInput in;
    in.screen_rect = Rect::from_xyxy(0, 0, float(W), float(H));
    in.time = f / 60.0;
    in.dt = 1.0f / 60.0f;
    // The pointer is off the screen for frames 0 and 1, over the field for 2 and 3, then over the
    // slider. The button is down in frame 2 alone, so the release in frame 3 completes a click and
    // the slider is hovered, not dragged.
    in.pointer = f < 2 ? ImVec2(-1e6f, -1e6f) : (f < 4 ? FOCUS_FIELD : HOVER_SLIDER);
    in.primary_down = f == 2;
    // The banner reaches age 1 s in the last frame.
    const float age = 1.0f - float(FRAMES - 1 - f) / 60.0f;
    out = tk::run_frame(*ctx, in, [&](tk::Context& c) {
      tk::Ui ui = tk::root_ui(c, tk::Id::make("gallery2"), in.screen_rect, tk::layer_painter(c, tk::Layer::Background));
      gallery(ui, s, age);
    });
    // Taken in after every frame, so the map used for the final picture also holds textures that
    // were made early on.
    ui::app_icon::apply_updates(textures, ui::app_icon::frame_texture_updates(out));
  }
  EXPECT_FALSE(out.fonts_pending) << "every text size was baked before the last frame";
  EXPECT_EQ(s.fields[2], "Oslo");
  // Still at its starting value: hovering the slider did not drag it.
  EXPECT_EQ(s.slider[2], 1.0);

  const auto rgba = ui::app_icon::rasterize_frame(W, H, *out.draw_data, textures);
  const auto saved = ui::png::save_png("gallery/widgets2.png", ui::ColorImage::from_rgba(W, H, rgba));
  // The error text is read only when the check fails, as a successful result holds none.
  ASSERT_TRUE(saved.has_value()) << saved.error();
  EXPECT_TRUE(std::filesystem::exists("gallery/widgets2.png"));
}

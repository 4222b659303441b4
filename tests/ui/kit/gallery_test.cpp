// A headless gallery of the kit for people to look at: it writes
// gallery/kit.png (relative to the working directory, the build folder under
// ctest) with the palette, every icon at three sizes, captions and chips,
// glows, shadows, gradients, crests and text in every face. The checks here
// only guard what a glance would catch: the file is there and whole, the
// glow brightens, the shadow darkens.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "ui/offscreen/app_icon.hpp"
#include "ui/kit/crest.hpp"
#include "ui/kit/hud.hpp"
#include "ui/kit/hud_caption.hpp"
#include "ui/kit/icons.hpp"
#include "ui/tk/image.hpp"
#include "ui/offscreen/png.hpp"
#include "ui/kit/theme.hpp"

namespace fs = std::filesystem;
namespace tk = ui::tk;
namespace hud = ui::hud;
namespace theme = ui::theme;
namespace icons = ui::icons;
using tk::Color32;
using tk::Rect;

namespace {

// W is also the row stride used by at(), so the picture has to be rasterized at exactly this size.
constexpr uint32_t W = 1500;
constexpr uint32_t H = 1110;

// Where the sections start.
constexpr float CAPTIONS_Y = 422;
// These starts are fixed numbers and nothing flows down the page. A section that grows must push
// the later ones, and H, down by hand: effects end at 562 + 200 = 762, just above the crest
// heading at 780.
constexpr float EFFECTS_Y = 562;
constexpr float CRESTS_Y = 792;
constexpr float TEXT_Y = 944;

// Sample points the checks read, placed by the painting below.
const ImVec2 GLOW_CENTRE{180, EFFECTS_Y + 55};
// Lies in the same dark panel, 32 points below the blue glow and well to the right of the orange
// one, so the difference from the glow's centre is the added light.
const ImVec2 GLOW_CONTROL{180, EFFECTS_Y + 112};
// Six points under the card's bottom edge at EFFECTS_Y + 110 and in line with its middle, (400 +
// 640) / 2 = 520, where the shadow shows beside the card.
const ImVec2 SHADOW_BELOW{520, EFFECTS_Y + 116};
// The same ground, 60 points below the card and so far less shaded.
const ImVec2 SHADOW_CONTROL{520, EFFECTS_Y + 170};

void heading(const tk::Painter& p, float y, std::string_view text) {
  hud::paint_caps(p, 24, y, tk::Align2::left_top(), text, 12, theme::bold(), theme::TEXT_MUTED);
}

// Ten swatches 140 apart reach 24 + 9 x 140 + 128 = 1412, which fits the width of 1500; an
// eleventh would not.
void palette(const tk::Painter& p, float y) {
  struct Swatch {
    const char* name;
    Color32 colour;
  };
  const std::array<Swatch, 10> swatches = {{
      {"TEXT_PRIMARY", theme::TEXT_PRIMARY},
      {"TEXT_MUTED", theme::TEXT_MUTED},
      {"ACCENT_ORANGE", theme::ACCENT_ORANGE},
      {"ACCENT_BLUE", theme::ACCENT_BLUE},
      {"POSITIVE_GREEN", theme::POSITIVE_GREEN},
      {"NEGATIVE_RED", theme::NEGATIVE_RED},
      {"GOLD", theme::GOLD},
      {"PANEL_INK", theme::PANEL_INK},
      {"PANEL_BORDER", theme::PANEL_BORDER},
      {"APP_BACKGROUND", theme::APP_BACKGROUND},
  }};
  for (size_t i = 0; i < swatches.size(); ++i) {
    const float x = 24 + float(i) * 140;
    const Rect r = Rect::from_xyxy(x, y, x + 128, y + 40);
    p.rect_filled(r, tk::CornerRadius::same(4), swatches[i].colour);
    p.rect_stroke(r, tk::CornerRadius::same(4), {1, theme::PANEL_BORDER});
    p.text({x, y + 46}, tk::Align2::left_top(), swatches[i].name, {11, tk::FontFamily::proportional()},
           theme::TEXT_MUTED);
  }
}

// All 43 icons in two rows of 22 at one size.
float icon_rows(const tk::Painter& p, float y, float side, float pitch, Color32 colour, bool cells) {
  // The place in the grid comes from the icon's enum value, not from its position in the list, so
  // the number printed under a cell is the value itself.
  for (icons::Icon icon : icons::all_icons()) {
    const size_t i = static_cast<size_t>(icon);
    const float x = 24 + float(i % 22) * pitch;
    // With cells, each row is 12 points taller to leave space for the number under the icon.
    const float top = y + float(i / 22) * (pitch + (cells ? 12 : 0));
    const Rect r = Rect::from_xyxy(x, top, x + side, top + side);
    if (cells) {
      p.rect_filled(r, {}, theme::PANEL_INK);
      p.text({x + side * 0.5f, top + side + 2}, {tk::Align::Center, tk::Align::Min}, fmt::format("{}", i),
             {9, tk::FontFamily::proportional()}, theme::TEXT_MUTED);
    }
    icons::paint_icon(p, r, icon, colour);
  }
  // Always reserves two rows of 22. An icon with value 44 or more would start a third row and run
  // into whatever is painted below.
  return y + 2 * (pitch + (cells ? 12 : 0));
}

void captions_and_chips(const tk::Painter& p, float y) {
  float x = 24;
  for (float size : {9.0f, 11.0f, 14.0f, 18.0f}) {
    const Rect r = hud::paint_caps(p, x, y, tk::Align2::left_top(), "São Paulo · Straße", size, theme::semibold(),
                                   theme::TEXT_PRIMARY);
    // The next caption starts 24 points after the painted width of this one, so the sizes can
    // change without overlap.
    x = r.max.x + 24;
  }
  x = 24;
  for (float size : {10.0f, 14.0f, 20.0f}) {
    const Rect r = hud::paint_caps(p, x, y + 34, tk::Align2::left_top(), "Fleet overview", size, theme::bold(),
                                   theme::ACCENT_ORANGE);
    x = r.max.x + 24;
  }
  struct Chip {
    const char* text;
    Color32 colour;
    bool live;
    double time;
  };
  // The live chips are frozen at set times, so the picture shows several moments of the pulse and
  // does not change from run to run.
  const std::array<Chip, 6> chips = {{
      {"Live", theme::POSITIVE_GREEN, true, 0.0},
      {"São Paulo · Straße", theme::ACCENT_BLUE, false, 0.0},
      {"Delayed", theme::NEGATIVE_RED, true, 0.45},
      {"Gold tier", theme::GOLD, false, 0.0},
      {"Boarding", theme::ACCENT_ORANGE, true, 0.2},
      {"Muted", theme::TEXT_MUTED, false, 0.0},
  }};
  x = 24;
  for (const Chip& c : chips) {
    ImVec2 size = hud::chip_size(p, c.text);
    // chip_size is given the text alone, so the extra width of a live chip is added here, before
    // the rectangle is made.
    if (c.live) size.x += 9;
    const Rect r = Rect::from_min_size({x, y + 70}, size);
    hud::paint_chip(p, r, c.text, c.colour, c.live, c.time);
    x = r.max.x + 12;
  }
  // A tall chip and a flat one: the corner cut follows the height.
  hud::paint_chip(p, Rect::from_xyxy(x, y + 64, x + 120, y + 96), "Tall", theme::ACCENT_BLUE, false, 0);
  // Only 6 points high and without text, the extreme case for a corner cut that depends on the
  // height.
  hud::paint_chip(p, Rect::from_xyxy(x + 132, y + 76, x + 220, y + 82), "", theme::GOLD, false, 0);
  hud::paint_lock_tag(p, Rect::from_xyxy(x + 240, y + 64, x + 320, y + 96), "Level 4");
}

// Sets out three groups from left to right. The first two hold the points that the checks sample,
// so moving a panel or the card means moving the sample constants too.
void effects(const tk::Painter& p, float y) {
  // Glow: added light over a dark panel; the same panel below stays dark.
  const Rect panel = Rect::from_xyxy(24, y, 336, y + 200);
  p.rect_filled(panel, tk::CornerRadius::same(6), theme::PANEL_INK);
  // A glow adds to what is already painted, so the panel must come first. Its rectangle is centred
  // on (180, y + 55), the same spot as GLOW_CENTRE.
  p.add(hud::glow(Rect::from_xyxy(110, y + 30, 250, y + 80), theme::ACCENT_BLUE, 0.9f, 28));
  p.add(hud::glow(Rect::from_xyxy(60, y + 140, 90, y + 150), theme::ACCENT_ORANGE, 0.6f, 12));

  // Soft drop shadow under a card on a lighter ground.
  const Rect ground = Rect::from_xyxy(360, y, 680, y + 200);
  p.rect_filled(ground, tk::CornerRadius::same(6), Color32::from_rgb(20, 40, 73));
  const Rect card = Rect::from_xyxy(400, y + 24, 640, y + 110);
  // Painted before the card, which then covers the middle of the shadow and leaves just the soft
  // rim visible.
  p.add(hud::drop_shadow(card, 8, 24, 0.7f));
  p.rect_filled(card, tk::CornerRadius::same(4), Color32::from_rgb(13, 28, 56));
  p.rect_stroke(card, tk::CornerRadius::same(4), {1, Color32::from_rgb(45, 100, 165)});
  hud::paint_caps(p, 416, y + 36, tk::Align2::left_top(), "Card", 12, theme::semibold(), theme::TEXT_PRIMARY);

  // Gradient and chamfer shapes.
  const Rect cham = Rect::from_xyxy(704, y, 964, y + 90);
  // Fill and outline use the same points, so the border follows the cut corners exactly.
  const auto pts = hud::chamfer(cham, 14);
  p.add(hud::gradient_poly(pts, hud::tint(theme::ACCENT_BLUE, 0.45f), hud::tint(theme::ACCENT_BLUE, 0.05f), false));
  p.add(tk::closed_line(pts, {1, hud::tint(theme::ACCENT_BLUE, 0.8f)}));
  const Rect cham2 = Rect::from_xyxy(704, y + 110, 964, y + 200);
  const auto pts2 = hud::chamfer(cham2, 22);
  p.add(hud::gradient_poly(pts2, theme::ACCENT_ORANGE, theme::NEGATIVE_RED, true));
  p.add(tk::closed_line(pts2, {1.5f, hud::lighten(theme::ACCENT_ORANGE, 0.45f)}));
  // Stops run from 0 to 1 between the two x positions, so the bright one at 0.5 falls on x = 1114,
  // directly above the centre of the radial gradient below.
  p.add(hud::gradient_hline(988, 1240, y + 20, 6,
                            {{0, hud::tint(theme::ACCENT_ORANGE, 0)},
                             {0.5f, theme::ACCENT_ORANGE},
                             {1, hud::tint(theme::ACCENT_ORANGE, 0)}}));
  p.add(hud::gradient_hline(988, 1240, y + 44, 2,
                            {{0, theme::ACCENT_BLUE}, {1, hud::additive(theme::ACCENT_BLUE, 0.2f)}}));
  p.add(hud::radial_gradient(1114, y + 130, 110, 60,
                             hud::smooth_rings(hud::additive(theme::GOLD, 0.8f), tk::TRANSPARENT, 0, 1, 24)));
  const auto hex = hud::hexagon(1330, y + 100, 70);
  p.add(hud::gradient_poly(hex, hud::lighten(theme::POSITIVE_GREEN, 0.25f), hud::darken(theme::POSITIVE_GREEN, 0.45f),
                           false));
  p.add(tk::closed_line(hex, {1, hud::lighten(theme::POSITIVE_GREEN, 0.45f)}));
  // The arc shares the hexagon's centre with a radius of 84, 14 points outside its corners. It
  // ends at 380 and not 20 degrees so that the sweep of 220 degrees runs on past 360 without a
  // break.
  const auto arc = hud::arc_points(1330, y + 100, 84, 160, 380, 32);
  p.add(tk::line(arc, {3, theme::GOLD}));
}

void crests(const tk::Painter& p, float y) {
  struct Crest {
    float size;
    const char* code;
    Color32 colour;
  };
  // Besides the range of sizes, the list covers lower case, surrounding spaces, a sharp s that
  // grows into two letters, a colour bright enough for dark letters and an empty code.
  const std::array<Crest, 7> list = {{
      {20, "HLV", theme::ACCENT_ORANGE},
      {40, "hlv", theme::ACCENT_ORANGE},
      {80, "  ab ", theme::ACCENT_BLUE},
      {115.2f, "HLV", theme::ACCENT_ORANGE},
      {80, "ßab", theme::POSITIVE_GREEN},
      {80, "zen", tk::WHITE},
      {80, "", theme::GOLD},
  }};
  float x = 40;
  for (const Crest& c : list) {
    // paint_crest takes a centre, and a crest is 0.9 of its size wide, hence half of that from the
    // left edge. The largest, 115.2, reaches from 794.4 to 909.6 and clears the text heading at
    // 920.
    hud::paint_crest(p, x + c.size * 0.45f, y + 60, c.size, c.code, c.colour);
    x += c.size * 0.9f + 36;
  }
}

void text_faces(const tk::Painter& p, float y) {
  const std::array<std::pair<const char*, tk::FontFamily>, 3> faces = {{
      {"Regular", tk::FontFamily::proportional()},
      {"SemiBold", theme::semibold()},
      {"Bold", theme::bold()},
  }};
  for (float size : {8.5f, 12.0f, 15.0f, 22.0f, 40.0f}) {
    float x = 24;
    float row = 0;
    for (const auto& [name, family] : faces) {
      // From size 22 up a short sample is used; three long ones side by side would run off the
      // right edge.
      const std::string text = size >= 22 ? fmt::format("{} {} Vantor", name, size)
                                          : fmt::format("{} {} Halcyra Vantor R 1,234 – São Paulo → Straße · 2× ≥ −5…", name, size);
      const Rect r = p.text({x, y}, tk::Align2::left_top(), text, {size, family}, theme::TEXT_PRIMARY);
      x = r.max.x + 24;
      // The tallest of the three faces sets the row height, so the next size starts below all of
      // them.
      row = std::max(row, r.height());
    }
    y += row + 6;
  }
}

void paint_gallery(const tk::Painter& p, const Rect& rect) {
  // An opaque fill over the full picture has to come first: everything later blends onto it, and
  // the test expects alpha 255 in every pixel.
  p.rect_filled(rect, {}, theme::APP_BACKGROUND);
  heading(p, 14, "Palette");
  palette(p, 36);
  heading(p, 118, "Icons at 14, 22 and 40 points");
  // Each block of icons starts 6 points below the one before: the first ends at 140 + 2 x 24 =
  // 188, the second at 194 + 2 x 32 = 258.
  float y = icon_rows(p, 140, 14, 24, theme::TEXT_PRIMARY, false);
  y = icon_rows(p, y + 6, 22, 32, theme::ACCENT_ORANGE, false);
  // Starts at 264 and ends at 264 + 2 x (52 + 12) = 392, just above the caption heading at 398.
  icon_rows(p, y + 6, 40, 52, theme::TEXT_PRIMARY, true);
  heading(p, CAPTIONS_Y - 24, "Captions and chips");
  captions_and_chips(p, CAPTIONS_Y);
  heading(p, EFFECTS_Y - 22, "Glow, drop shadow, gradients and chamfers");
  effects(p, EFFECTS_Y);
  heading(p, CRESTS_Y - 12, "Crests");
  crests(p, CRESTS_Y);
  heading(p, TEXT_Y - 24, "Text");
  text_faces(p, TEXT_Y);
}

// Fractions are cut off to pick the pixel. The point must lie inside W x H, as the index is not
// checked.
std::array<uint8_t, 4> at(const std::vector<uint8_t>& rgba, ImVec2 p) {
  const size_t i = (size_t(p.y) * W + size_t(p.x)) * 4;
  return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}
int sum3(const std::array<uint8_t, 4>& p) { return p[0] + p[1] + p[2]; }

}  // namespace

TEST(KitGallery, WritesKitPng) {
  const std::vector<uint8_t> rgba = ui::app_icon::rasterize(W, H, paint_gallery);
  ASSERT_EQ(rgba.size(), size_t(W) * H * 4);
  // Alpha is the fourth byte of a pixel, so starting at 3 and stepping by 4 visits every alpha
  // value.
  for (size_t i = 3; i < rgba.size(); i += 4) ASSERT_EQ(rgba[i], 255) << "the background covers everything";
  // The sums go up to 765, so a margin of 60 asks for a glow that is plainly visible and not for a
  // rounding difference; the shadow check needs only 20 because its ground is already dark.
  EXPECT_GT(sum3(at(rgba, GLOW_CENTRE)), sum3(at(rgba, GLOW_CONTROL)) + 60) << "the glow adds light";
  EXPECT_LT(sum3(at(rgba, SHADOW_BELOW)), sum3(at(rgba, SHADOW_CONTROL)) - 20) << "the shadow darkens";

  const fs::path out = fs::path("gallery") / "kit.png";
  const auto saved = ui::png::save_png(out, ui::ColorImage::from_rgba(W, H, rgba));
  ASSERT_TRUE(saved.has_value()) << saved.error();
  // A picture this full cannot shrink to a few bytes, so the limit catches an empty or cut-off
  // file without fixing an exact size.
  EXPECT_GT(fs::file_size(out), 10000u);
  // The program's own icons beside it, to look at together.
  const auto web = ui::app_icon::make_web_icons("gallery");
  ASSERT_TRUE(web.has_value()) << web.error();
}

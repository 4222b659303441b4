/*
 * Checks the look that every screen shares: the palette and its blending helpers, the embedded
 * fonts, the style written into a toolkit context, and the rule for profit colours. The colour
 * tests work on plain values and need no context. The style tests read one shared, already themed
 * context and leave it as it was, while the test that installs the theme again makes a context of
 * its own. Exact numbers are pinned on purpose, so a deliberate change of the look has to be made
 * here as well.
 */
#include "ui/kit/theme.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "../tk/headless.hpp"

namespace tk = ui::tk;
namespace theme = ui::theme;
using tk::Color32;

// The named colours are solid (so blending them never adds light), each one
// is its own colour, and text reads on the panels: primary text is brighter
// than muted text, which is brighter than any panel or background fill.
TEST(Theme, PaletteIsSolidDistinctAndReadable) {
  const std::vector<std::pair<const char*, Color32>> named = {
      {"TEXT_PRIMARY", theme::TEXT_PRIMARY},     {"TEXT_MUTED", theme::TEXT_MUTED},
      {"ACCENT_ORANGE", theme::ACCENT_ORANGE},   {"ACCENT_BLUE", theme::ACCENT_BLUE},
      {"POSITIVE_GREEN", theme::POSITIVE_GREEN}, {"NEGATIVE_RED", theme::NEGATIVE_RED},
      {"GOLD", theme::GOLD},                     {"PANEL_INK", theme::PANEL_INK},
      {"PANEL_BORDER", theme::PANEL_BORDER},     {"APP_BACKGROUND", theme::APP_BACKGROUND},
  };
  // Starting the inner loop at i + 1 compares each pair once and never a colour with itself: ten
  // colours make 45 pairs.
  for (std::size_t i = 0; i < named.size(); ++i) {
    EXPECT_EQ(named[i].second.a, 255) << named[i].first;
    for (std::size_t j = i + 1; j < named.size(); ++j)
      EXPECT_NE(named[i].second, named[j].second) << named[i].first << " and " << named[j].first;
  }
  // Brightness as the eye weighs it, with green counting most. It is summed over the stored
  // channel values as they are, so the factor of 2 below is a ratio of these sums and not a
  // contrast ratio from a standard.
  const auto light = [](Color32 c) { return 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b; };
  EXPECT_GT(light(theme::TEXT_PRIMARY), light(theme::TEXT_MUTED));
  for (Color32 fill : {theme::PANEL_INK, theme::PANEL_BORDER, theme::APP_BACKGROUND})
    EXPECT_GT(light(theme::TEXT_MUTED), 2.0 * light(fill));
}

// Opacity is held to the range 0 to 1: -1 acts as 0 and 7 as 1. Half of 255 is 127.5, which rounds
// up to 128. At 0 the colour channels go as well, so the result equals TRANSPARENT and is not
// merely a colour with alpha 0.
TEST(Theme, WithAlphaAndMix) {
  EXPECT_EQ(theme::with_alpha(theme::TEXT_PRIMARY, 0.5f).a, 128);
  EXPECT_EQ(theme::with_alpha(theme::TEXT_PRIMARY, 0.0f), tk::TRANSPARENT);
  EXPECT_EQ(theme::with_alpha(theme::TEXT_PRIMARY, -1.0f), tk::TRANSPARENT);
  EXPECT_EQ(theme::with_alpha(theme::TEXT_PRIMARY, 1.0f), theme::TEXT_PRIMARY);
  EXPECT_EQ(theme::with_alpha(theme::TEXT_PRIMARY, 7.0f), theme::TEXT_PRIMARY);
  // The mix takes the colour channels and gives a solid result: alpha 100 goes in, and at weight 0
  // the same red, green and blue come out opaque.
  const Color32 translucent{20, 30, 40, 100};
  EXPECT_EQ(theme::mix(translucent, theme::GOLD, 0.0f), Color32::from_rgb(20, 30, 40));
  // The weight is not held to 1, but each channel is held to its range. At 2.0 red would be 0 + 2
  // x 200 = 400 and stops at 255; a clamped weight would give 200.
  EXPECT_EQ(theme::mix(tk::BLACK, Color32::from_rgb(200, 0, 0), 2.0f), Color32::from_rgb(255, 0, 0));
  EXPECT_EQ(theme::mix(tk::BLACK, tk::WHITE, 0.5f), Color32::from_rgb(128, 128, 128));
}

TEST(Theme, EmbedsTheThreeBarlowFaces) {
  const tk::FontDefinitions defs = theme::font_definitions();
  for (std::string_view key : {theme::FACE_REGULAR, theme::FACE_SEMIBOLD, theme::FACE_BOLD}) {
    const auto it = defs.font_data.find(key);
    ASSERT_NE(it, defs.font_data.end()) << key;
    // This has to stop the test, because the next line reads the first four bytes.
    ASSERT_GT(it->second.size, 50000u) << key;
    // Compared as raw bytes of a fixed length, since the mark begins with a zero byte and a string
    // comparison would end there.
    EXPECT_EQ(std::memcmp(it->second.bytes, "\x00\x01\x00\x00", 4), 0) << key;  // TrueType
    EXPECT_EQ(it->second.index, 0);
  }
  using Faces = std::vector<std::string>;
  // Order matters in a family: the Barlow face comes first and the default face is asked only for
  // what it lacks. Monospace has no Barlow face, so the default stands alone.
  const std::string fallback(tk::DEFAULT_FACE);
  EXPECT_EQ(*defs.family(tk::FontFamily::proportional()), (Faces{"Barlow-Regular", fallback}));
  EXPECT_EQ(*defs.family(theme::semibold()), (Faces{"Barlow-SemiBold", fallback}));
  EXPECT_EQ(*defs.family(theme::bold()), (Faces{"Barlow-Bold", fallback}));
  EXPECT_EQ(*defs.family(tk::FontFamily::monospace()), (Faces{fallback}));
  EXPECT_EQ(theme::bold(), tk::FontFamily::named("Barlow-Bold"));
  EXPECT_EQ(theme::semibold(), tk::FontFamily::named("Barlow-SemiBold"));
}

TEST(Theme, InstallsTextStylesSpacingAndVisuals) {
  // Nothing is installed here: the shared context comes with the theme in place, and the test only
  // reads it.
  tk::Context& ctx = tk::headless::shared_context();
  const tk::Style& s = tk::style(ctx);
  struct Row {
    tk::TextStyle style;
    float size;
    tk::FontFamily family;
  };
  const std::vector<Row> rows = {
      {tk::TextStyle::Heading, 22, theme::bold()},
      {tk::TextStyle::Body, 15, tk::FontFamily::proportional()},
      {tk::TextStyle::Button, 15, theme::semibold()},
      {tk::TextStyle::Small, 12, tk::FontFamily::proportional()},
      {tk::TextStyle::Monospace, 14, tk::FontFamily::monospace()},
  };
  // Checked before the rows so that an extra text style, which no row would look at, is noticed
  // too.
  EXPECT_EQ(s.text_styles.size(), rows.size());
  for (const Row& r : rows) EXPECT_EQ(s.font(r.style), (tk::FontId{r.size, r.family}));

  EXPECT_EQ(s.spacing.item_spacing.x, 8);
  EXPECT_EQ(s.spacing.item_spacing.y, 6);
  EXPECT_EQ(s.spacing.button_padding.x, 12);
  EXPECT_EQ(s.spacing.button_padding.y, 5);
  EXPECT_EQ(s.spacing.window_margin, tk::Margin::same(14));
  EXPECT_EQ(s.spacing.menu_margin, tk::Margin::same(8));
  EXPECT_EQ(s.spacing.interact_size.y, 28);
  // Only the height is set by the theme; the width must still be the toolkit's own default,
  // whatever that is.
  EXPECT_EQ(s.spacing.interact_size.x, tk::Spacing{}.interact_size.x);
  EXPECT_EQ(s.spacing.slider_rail_height, 6);
  EXPECT_EQ(s.spacing.combo_height, 320);
  EXPECT_EQ(s.spacing.scroll_bar_width, 8);
  EXPECT_TRUE(s.spacing.scroll_floating);

  const tk::Visuals& v = s.visuals;
  EXPECT_TRUE(v.dark_mode);
  // An override would replace the text colour of every widget state. Without one, text_color()
  // still has to come out as TEXT_PRIMARY, which the end of this test checks.
  EXPECT_FALSE(v.override_text_color.has_value());
  EXPECT_EQ(v.text_cursor.stroke, (tk::Stroke{2, theme::ACCENT_ORANGE}));
  EXPECT_EQ(v.selection.bg_fill, Color32::from_rgb(126, 84, 54));
  EXPECT_EQ(v.hyperlink_color, theme::ACCENT_ORANGE);
  EXPECT_EQ(v.extreme_bg_color, Color32::from_rgb(5, 13, 32));
  EXPECT_EQ(v.warn_fg_color, theme::GOLD);
  EXPECT_EQ(v.error_fg_color, theme::NEGATIVE_RED);
  EXPECT_EQ(v.window_shadow.color, Color32::from_black_alpha(150));
  EXPECT_EQ(v.window_fill, Color32::from_rgb(13, 28, 56));
  EXPECT_EQ(v.panel_fill, theme::APP_BACKGROUND);
  EXPECT_EQ(v.handle_shape, tk::HandleShape::Rect);
  EXPECT_FLOAT_EQ(v.handle_aspect_ratio, 0.6f);
  EXPECT_TRUE(v.slider_trailing_fill);

  // The widget state is held by reference into the context's style, so a row is good only while
  // that style lives. The other members are the values wanted.
  struct State {
    const tk::WidgetVisuals& w;
    Color32 bg, weak, outline;
    float fg_width;
    float expansion;
  };
  // The two fills differ only for the inactive state; the other states give the same colour twice.
  // A state also shows by its size: hovered grows by 1.5 and active by 0.5, so a pressed widget
  // draws back a little.
  const std::vector<State> states = {
      {v.widgets.noninteractive, Color32::from_rgb(15, 31, 61), Color32::from_rgb(15, 31, 61), theme::PANEL_BORDER, 1, 0},
      {v.widgets.inactive, Color32::from_rgb(27, 59, 102), Color32::from_rgb(29, 63, 108),
       Color32::from_rgb(45, 100, 165), 1, 0},
      {v.widgets.hovered, Color32::from_rgb(40, 92, 153), Color32::from_rgb(40, 92, 153),
       Color32::from_rgb(128, 182, 240), 1.5f, 1.5f},
      {v.widgets.active, Color32::from_rgb(173, 104, 46), Color32::from_rgb(173, 104, 46),
       Color32::from_rgb(255, 173, 98), 2, 0.5f},
      {v.widgets.open, Color32::from_rgb(32, 71, 121), Color32::from_rgb(32, 71, 121), theme::ACCENT_BLUE, 1, 0},
  };
  // What all five states share is checked here and not in the table: an outline one wide and
  // corners rounded by 3.
  for (const State& st : states) {
    EXPECT_EQ(st.w.bg_fill, st.bg);
    EXPECT_EQ(st.w.weak_bg_fill, st.weak);
    EXPECT_EQ(st.w.bg_stroke, (tk::Stroke{1, st.outline}));
    EXPECT_EQ(st.w.fg_stroke.width, st.fg_width);
    EXPECT_EQ(st.w.expansion, st.expansion);
    EXPECT_EQ(st.w.rounding, tk::CornerRadius::same(3));
  }
  EXPECT_EQ(v.widgets.noninteractive.fg_stroke.color, theme::TEXT_PRIMARY);
  EXPECT_EQ(v.text_color(), theme::TEXT_PRIMARY);
}

TEST(Theme, StylesResolveToTheirFaces) {
  tk::Context& ctx = tk::headless::shared_context();
  // Follows a style all the way to the ImGui font that draws it. The exact flag rules out a font
  // baked at another size, and the font's name carries the face and the size, as in "Barlow-Bold
  // 22.0". For a merged font the name read is that of its first source, the Barlow face.
  auto face_of = [&](tk::TextStyle s) {
    const tk::ResolvedFont f = tk::resolve_font(ctx, tk::style(ctx).font(s));
    EXPECT_TRUE(f.exact);
    return std::string(f.font->ConfigData->Name);
  };
  EXPECT_EQ(face_of(tk::TextStyle::Heading), "Barlow-Bold 22.0");
  EXPECT_EQ(face_of(tk::TextStyle::Button), "Barlow-SemiBold 15.0");
  EXPECT_EQ(face_of(tk::TextStyle::Body), "Barlow-Regular 15.0");
  // ImGui's own widgets default to the body style.
  EXPECT_EQ(std::string(ctx.imgui->IO.FontDefault->ConfigData->Name), "Barlow-Regular 15.0");
  // Every Barlow font carries the default face behind it for missing glyphs.
  for (const tk::FontFamily& fam : {tk::FontFamily::proportional(), theme::semibold(), theme::bold()})
    EXPECT_EQ(tk::resolve_font(ctx, {15, fam}).font->ConfigDataCount, 2) << fam.name;
}

TEST(Theme, InstallingTwiceChangesNothing) {
  auto ctx = tk::headless::themed_context();
  // A copy, because a reference would show the second install's changes on both sides of the
  // comparison.
  const tk::Style once = tk::style(*ctx);
  // Equal looks are not enough: a second install must also leave the font atlas alone, with no
  // further rebuild and no further baked font.
  const uint64_t rebuilds = ctx->atlas_rebuilds;
  const std::size_t baked = ctx->fonts.baked.size();
  theme::install(*ctx);
  EXPECT_EQ(tk::style(*ctx), once);
  EXPECT_EQ(ctx->atlas_rebuilds, rebuilds);
  EXPECT_EQ(ctx->fonts.baked.size(), baked);
  EXPECT_TRUE(ctx->dark);
}

// The one profit colour of every screen: green from zero up, red below, and
// a value that is no number reads as a loss (an unknown result must not look
// like a gain).
TEST(Theme, ProfitColourAtZeroAndNaN) {
  // A test of the form v >= 0 gives every row: it holds for -0.0 and fails for NaN, which
  // therefore turns red. Asking v < 0 for red instead would paint NaN green.
  const double NaN = std::numeric_limits<double>::quiet_NaN();
  const std::pair<double, Color32> cases[] = {
      {0.0, theme::POSITIVE_GREEN},   {-0.0, theme::POSITIVE_GREEN},  {12.5, theme::POSITIVE_GREEN},
      {0.01, theme::POSITIVE_GREEN},  {-0.01, theme::NEGATIVE_RED},   {-1e9, theme::NEGATIVE_RED},
      {NaN, theme::NEGATIVE_RED},     {std::numeric_limits<double>::infinity(), theme::POSITIVE_GREEN},
  };
  for (auto [v, want] : cases) EXPECT_EQ(theme::profit_colour(v), want) << v;
}

// The secondary palette and the seat classes: opaque, and no tint repeats a
// colour under a second name.
TEST(Theme, SecondaryPaletteAndSeatClassesAreDistinct) {
  // A failure prints positions in this list and not names, so count from TEXT_PRIMARY as 0.
  const std::vector<Color32> all = {
      theme::TEXT_PRIMARY, theme::TEXT_MUTED,  theme::ACCENT_ORANGE, theme::ACCENT_BLUE,  theme::POSITIVE_GREEN,
      theme::NEGATIVE_RED, theme::GOLD,        theme::PANEL_INK,     theme::PANEL_BORDER, theme::APP_BACKGROUND,
      theme::ORANGE_LIGHT, theme::ORANGE_PALE, theme::ORANGE_SOFT,   theme::ORANGE_DEEP,  theme::ORANGE_CREAM,
      theme::AMBER,        theme::GREEN_LIGHT, theme::RED_LIGHT,     theme::BLUE_LIGHT,   theme::BLUE_SKY,
      theme::BLUE_SOFT,    theme::BLUE_ICON,   theme::FRAME_BLUE,    theme::CYAN,         theme::PURPLE,
      theme::SLATE,        theme::MIST,        theme::NIGHT,       theme::BLUE_PALE,     theme::ORANGE_BRIGHT,
      theme::NAVY_RAISED,  theme::NIGHT_SKY,
  };
  for (std::size_t i = 0; i < all.size(); ++i) {
    EXPECT_EQ(all[i].a, 255) << i;
    for (std::size_t j = i + 1; j < all.size(); ++j) EXPECT_NE(all[i], all[j]) << i << " and " << j;
  }
  // Must stop the test when it fails, as the lines below index three entries. The order economy,
  // business, first is given by the letters Y, J, F.
  ASSERT_EQ(theme::SEAT_CLASSES.size(), 3u);
  EXPECT_EQ(theme::SEAT_CLASSES[0].letter, "Y");
  EXPECT_EQ(theme::SEAT_CLASSES[1].letter, "J");
  EXPECT_EQ(theme::SEAT_CLASSES[2].letter, "F");
  EXPECT_NE(theme::SEAT_CLASSES[0].colour, theme::SEAT_CLASSES[1].colour);
  EXPECT_NE(theme::SEAT_CLASSES[1].colour, theme::SEAT_CLASSES[2].colour);
}

// Each shared tint is its palette colour at its opacity, as with_alpha makes
// it (to a unit of rounding in each channel): a name never drifts from what it says.
TEST(Theme, SharedTintsAreTheirColourAtTheirOpacity) {
  // The number in each name is the opacity in percent. SHADOW_35, for example, is black at 0.35:
  // 0.35 x 255 = 89.25, so an alpha of 88 to 90 passes for a computed 89.
  struct Case {
    const char* name;
    Color32 tint;
    Color32 base;
    float alpha;
  };
  const Case cases[] = {
      {"PANEL_BORDER_90", theme::PANEL_BORDER_90, theme::PANEL_BORDER, 0.9f},
      {"PANEL_BORDER_80", theme::PANEL_BORDER_80, theme::PANEL_BORDER, 0.8f},
      {"PANEL_BORDER_70", theme::PANEL_BORDER_70, theme::PANEL_BORDER, 0.7f},
      {"PANEL_BORDER_60", theme::PANEL_BORDER_60, theme::PANEL_BORDER, 0.6f},
      {"PANEL_BORDER_50", theme::PANEL_BORDER_50, theme::PANEL_BORDER, 0.5f},
      {"PANEL_BORDER_35", theme::PANEL_BORDER_35, theme::PANEL_BORDER, 0.35f},
      {"TEXT_MUTED_80", theme::TEXT_MUTED_80, theme::TEXT_MUTED, 0.8f},
      {"TEXT_MUTED_70", theme::TEXT_MUTED_70, theme::TEXT_MUTED, 0.7f},
      {"TEXT_MUTED_60", theme::TEXT_MUTED_60, theme::TEXT_MUTED, 0.6f},
      {"TEXT_MUTED_35", theme::TEXT_MUTED_35, theme::TEXT_MUTED, 0.35f},
      {"APP_BACKGROUND_90", theme::APP_BACKGROUND_90, theme::APP_BACKGROUND, 0.9f},
      {"SHADOW_50", theme::SHADOW_50, tk::BLACK, 0.5f},
      {"SHADOW_35", theme::SHADOW_35, tk::BLACK, 0.35f},
      {"SHADOW_30", theme::SHADOW_30, tk::BLACK, 0.3f},
  };
  // The channels are widened to int so that the difference can go below zero before its size is
  // taken.
  const auto near = [](uint8_t a, uint8_t b) { return std::abs(int(a) - int(b)) <= 1; };
  for (const Case& c : cases) {
    const Color32 want = theme::with_alpha(c.base, c.alpha);
    EXPECT_TRUE(near(c.tint.r, want.r) && near(c.tint.g, want.g) && near(c.tint.b, want.b) && near(c.tint.a, want.a))
        << c.name;
  }
  // The glow is added light: the orange at a quarter, alpha 0.
  EXPECT_EQ(theme::ORANGE_GLOW, tk::to_additive(theme::with_alpha(theme::ACCENT_ORANGE, 0.25f)));
}

// A size is preloaded by its baked key, in its family only.
TEST(Theme, PreloadedSizesCompareByTheirKey) {
  // The family counts as much as the size: 14 is asked for in monospace, 15 in bold. A size a
  // little off still passes when it rounds to the same baked key, as 15.1 does.
  EXPECT_TRUE(theme::is_preloaded({15.0f, theme::bold()}));
  EXPECT_TRUE(theme::is_preloaded({15.1f, theme::bold()}));  // baked as 15
  EXPECT_TRUE(theme::is_preloaded({14.0f, tk::FontFamily::monospace()}));
  EXPECT_FALSE(theme::is_preloaded({33.0f, theme::bold()}));
  EXPECT_FALSE(theme::is_preloaded({64.0f, tk::FontFamily::proportional()}));
  // No size twice.
  const auto all = theme::preloaded_fonts();
  // A repeated entry would be found as well as a single one by the lookups above, so only this
  // loop over all pairs can catch it.
  for (std::size_t i = 0; i < all.size(); ++i)
    for (std::size_t j = i + 1; j < all.size(); ++j) EXPECT_FALSE(all[i] == all[j]) << all[i].size;
}

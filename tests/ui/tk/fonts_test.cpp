#include "ui/tk/fonts.hpp"

#include <gtest/gtest.h>

#include "headless.hpp"
#include "ui/kit/theme.hpp"

namespace tk = ui::tk;

namespace {

tk::FrameOutput empty_frame(tk::Context& ctx) {
  return tk::run_frame(ctx, tk::headless::screen(), [](tk::Context&) {});
}

bool has_glyph(const tk::ResolvedFont& f, char32_t c) {
  return f.font != nullptr && f.font->FindGlyphNoFallback(ImWchar(c)) != nullptr;
}

}  // namespace

TEST(FontCache, SizeKeysAreHalfPoints) {
  EXPECT_EQ(tk::font_size_key(10.5f), 10.5f);
  EXPECT_EQ(tk::font_size_key(10.3f), 10.5f);
  EXPECT_EQ(tk::font_size_key(10.2f), 10.0f);
  EXPECT_EQ(tk::font_size_key(0.0f), 4.0f);
  EXPECT_EQ(tk::font_size_key(1e9f), 256.0f);
  EXPECT_EQ(tk::font_size_key(NAN), 4.0f);
}

TEST(FontCache, NewSizeIsBakedByTheNextFrame) {
  auto ctx = tk::headless::themed_context();
  const tk::FontId odd{19.0f, ui::theme::bold()};
  tk::FrameOutput out = tk::run_frame(*ctx, tk::headless::screen(), [&](tk::Context& c) {
    const tk::ResolvedFont f = tk::resolve_font(c, odd);
    // Not baked yet: the nearest Bold size (18 or 20) stands in, scaled to 19.
    EXPECT_FALSE(f.exact);
    ASSERT_NE(f.font, nullptr);
    EXPECT_NEAR(f.row_height, 19.0f * 1.2f, 0.01f);
    EXPECT_NE(f.scale, 1.0f);
  });
  EXPECT_TRUE(out.fonts_pending);
  EXPECT_EQ(out.repaint_after, 0.0);  // the caller comes back for the real size
  const uint64_t rebuilds = ctx->atlas_rebuilds;

  out = tk::run_frame(*ctx, tk::headless::screen(), [&](tk::Context& c) {
    const tk::ResolvedFont f = tk::resolve_font(c, odd);
    EXPECT_TRUE(f.exact);
    EXPECT_EQ(f.scale, 1.0f);
  });
  EXPECT_EQ(ctx->atlas_rebuilds, rebuilds + 1);
  EXPECT_TRUE(out.atlas_changed);
  EXPECT_FALSE(out.fonts_pending);
}

TEST(FontCache, SteadyStateNeverRebuilds) {
  auto ctx = tk::headless::themed_context();
  auto body = [](tk::Context& c) {
    for (float s : {9.0f, 11.0f, 15.0f, 27.0f}) tk::resolve_font(c, {s, ui::theme::semibold()});
  };
  tk::run_frame(*ctx, tk::headless::screen(), body);
  tk::run_frame(*ctx, tk::headless::screen(), body);
  const uint64_t rebuilds = ctx->atlas_rebuilds;
  for (int i = 0; i < 5; ++i) {
    const tk::FrameOutput out = tk::run_frame(*ctx, tk::headless::screen(), body);
    EXPECT_FALSE(out.atlas_changed);
    EXPECT_FALSE(out.fonts_pending);
    EXPECT_EQ(out.repaint_after, ui::tk::INF);
  }
  EXPECT_EQ(ctx->atlas_rebuilds, rebuilds);
}

TEST(FontCache, PreloadedSizesAreExactFromTheFirstFrame) {
  auto ctx = tk::headless::themed_context();
  const uint64_t rebuilds = ctx->atlas_rebuilds;
  tk::run_frame(*ctx, tk::headless::screen(), [](tk::Context& c) {
    for (const tk::FontId& f : ui::theme::preloaded_fonts()) EXPECT_TRUE(tk::resolve_font(c, f).exact) << f.size;
  });
  EXPECT_EQ(ctx->atlas_rebuilds, rebuilds);
}

TEST(FontCache, UnknownFamilyDrawsProportional) {
  auto& ctx = tk::headless::shared_context();
  const tk::ResolvedFont unknown = tk::resolve_font(ctx, {15.0f, tk::FontFamily::named("Nope")});
  const tk::ResolvedFont prop = tk::resolve_font(ctx, {15.0f, tk::FontFamily::proportional()});
  EXPECT_EQ(unknown.font, prop.font);
}

TEST(FontCache, BarlowFamiliesCoverTheGameSymbols) {
  auto& ctx = tk::headless::shared_context();
  for (const tk::FontFamily& fam : {tk::FontFamily::proportional(), ui::theme::semibold(), ui::theme::bold()}) {
    const tk::ResolvedFont f = tk::resolve_font(ctx, {15.0f, fam});
    for (char32_t c : {U'\u2013', U'\u2014', U'\u00B7', U'\u2026', U'\u2212', U'\u00D7', U'\u2265', U'\u2192',
                       U'\u00DF', U'\u0151', U'\u00E9'})
      EXPECT_TRUE(has_glyph(f, c)) << fam.name << " lacks U+" << std::hex << uint32_t(c);
  }
}

TEST(FontCache, LaterFacesFillGlyphsTheFirstLacks) {
  // ProggyClean first (Latin-1 only), Barlow behind it: Latin Extended-A comes from Barlow.
  auto ctx = tk::create_context();
  tk::FontDefinitions defs = ui::theme::font_definitions();
  defs.families.push_back({tk::FontFamily::named("mixed"), {std::string(tk::DEFAULT_FACE), "Barlow-Regular"}});
  tk::set_fonts(*ctx, defs);
  tk::preload_font(*ctx, {13.0f, tk::FontFamily::named("mixed")});
  tk::flush_fonts(*ctx);
  const tk::ResolvedFont mixed = tk::resolve_font(*ctx, {13.0f, tk::FontFamily::named("mixed")});
  ASSERT_TRUE(mixed.exact);
  EXPECT_TRUE(has_glyph(mixed, U'A'));
  EXPECT_TRUE(has_glyph(mixed, U'\u0151'));  // ő: only Barlow has it
  EXPECT_TRUE(has_glyph(mixed, U'\u2192'));  // → drawn for the family
}

TEST(FontCache, RedefiningFontsKeepsTheSizesAskedFor) {
  auto ctx = tk::headless::themed_context();
  tk::run_frame(*ctx, tk::headless::screen(), [](tk::Context& c) { tk::resolve_font(c, {31.0f, ui::theme::bold()}); });
  empty_frame(*ctx);
  tk::set_fonts(*ctx, ui::theme::font_definitions());  // identical: nothing to do
  EXPECT_FALSE(tk::fonts_pending(*ctx));
  tk::FontDefinitions other = ui::theme::font_definitions();
  other.families.push_back({tk::FontFamily::named("extra"), {"Barlow-Bold"}});
  tk::set_fonts(*ctx, other);
  EXPECT_TRUE(tk::fonts_pending(*ctx));
  empty_frame(*ctx);
  EXPECT_TRUE(tk::resolve_font(*ctx, {31.0f, ui::theme::bold()}).exact);
}

TEST(FontAtlas, IsPremultipliedWhite) {
  auto& ctx = tk::headless::shared_context();
  const tk::TextureImage img = tk::atlas_image(ctx);
  ASSERT_GT(img.width, 0);
  ASSERT_EQ(img.bytes().size(), std::size_t(img.width) * std::size_t(img.height) * 4);
  std::size_t covered = 0;
  for (std::size_t i = 0; i < img.bytes().size(); i += 4) {
    const uint8_t* p = img.pixels + i;
    ASSERT_TRUE(p[0] == p[3] && p[1] == p[3] && p[2] == p[3]) << "texel " << i / 4;
    covered += p[3] > 0;
  }
  EXPECT_GT(covered, 1000u);
  // The white texel solid shapes sample.
  const ImVec2 uv = ctx.imgui->IO.Fonts->TexUvWhitePixel;
  const std::size_t x = std::size_t(uv.x * float(img.width)), y = std::size_t(uv.y * float(img.height));
  EXPECT_EQ(img.pixels[(y * std::size_t(img.width) + x) * 4 + 3], 255);
  EXPECT_EQ(img.id, tk::DEFAULT_ATLAS_ID);
}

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
  const tk::FontId odd{33.0f, ui::theme::bold()};  // a size no screen draws
  tk::FrameOutput out = tk::run_frame(*ctx, tk::headless::screen(), [&](tk::Context& c) {
    const tk::ResolvedFont f = tk::resolve_font(c, odd);
    // Not baked yet: the nearest baked Bold size stands in, scaled to 33.
    EXPECT_FALSE(f.exact);
    ASSERT_NE(f.font, nullptr);
    EXPECT_NEAR(f.row_height, 33.0f * 1.2f, 0.01f);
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

namespace {

// A context with every size the screens use, baked by `workers` threads.
std::unique_ptr<tk::Context> preloaded(unsigned workers) {
  auto ctx = tk::create_context();
  ctx->fonts.bake_workers = workers;
  tk::FontDefinitions defs = ui::theme::font_definitions();
  defs.families.push_back({tk::FontFamily::named("mixed"), {std::string(tk::DEFAULT_FACE), "Barlow-Regular"}});
  tk::set_fonts(*ctx, defs);
  for (const tk::FontId& f : ui::theme::preloaded_fonts()) tk::preload_font(*ctx, f);
  for (float s : {9.0f, 13.0f, 24.0f}) tk::preload_font(*ctx, {s, tk::FontFamily::named("mixed")});
  tk::flush_fonts(*ctx);
  return ctx;
}

uint8_t coverage_at(const tk::Context& ctx, float u, float v, int dx, int dy) {
  const tk::TextureImage img = tk::atlas_image(ctx);
  const int x = int(std::lround(u * float(img.width))) + dx, y = int(std::lround(v * float(img.height))) + dy;
  if (x < 0 || y < 0 || x >= img.width || y >= img.height) return 0;  // outside the texture
  return img.pixels[(std::size_t(y) * std::size_t(img.width) + std::size_t(x)) * 4 + 3];
}

// Every font of `one` and `other` (baked for the same sizes) has the same
// glyphs: same metrics, same fallbacks, same coverage.
void expect_same_glyphs(const tk::Context& one_ctx, const tk::Context& other_ctx) {
  const tk::FontCache& one = one_ctx.fonts;
  const tk::FontCache& other = other_ctx.fonts;
  ASSERT_EQ(one.baked.size(), other.baked.size());
  std::vector<ImWchar> codes{'\t'};
  for (const ImWchar* r = tk::glyph_ranges(); r[0] != 0; r += 2)
    for (uint32_t c = r[0]; c <= r[1]; ++c) codes.push_back(ImWchar(c));
  const tk::TextureImage ia = tk::atlas_image(one_ctx), ib = tk::atlas_image(other_ctx);
  for (std::size_t i = 0; i < one.baked.size(); ++i) {
    const ImFont& a = *one.baked[i].font;
    const ImFont& b = *other.baked[i].font;
    SCOPED_TRACE(testing::Message() << "family " << one.baked[i].family << " size " << one.baked[i].size);
    ASSERT_EQ(one.baked[i].family, other.baked[i].family);
    ASSERT_EQ(one.baked[i].size, other.baked[i].size);
    EXPECT_EQ(a.FontSize, b.FontSize);
    EXPECT_EQ(a.Ascent, b.Ascent);
    EXPECT_EQ(a.Descent, b.Descent);
    EXPECT_EQ(a.FallbackChar, b.FallbackChar);
    EXPECT_EQ(a.EllipsisChar, b.EllipsisChar);
    EXPECT_EQ(a.DotChar, b.DotChar);
    EXPECT_EQ(a.FallbackAdvanceX, b.FallbackAdvanceX);
    for (ImWchar c : codes) {
      const ImFontGlyph* ga = a.FindGlyphNoFallback(c);
      const ImFontGlyph* gb = b.FindGlyphNoFallback(c);
      ASSERT_EQ(ga == nullptr, gb == nullptr) << "U+" << std::hex << uint32_t(c);
      if (ga == nullptr) continue;
      ASSERT_EQ(ga->Visible, gb->Visible) << "U+" << std::hex << uint32_t(c);
      ASSERT_EQ(ga->AdvanceX, gb->AdvanceX) << "U+" << std::hex << uint32_t(c);
      ASSERT_EQ(ga->X0, gb->X0) << "U+" << std::hex << uint32_t(c);
      ASSERT_EQ(ga->Y0, gb->Y0) << "U+" << std::hex << uint32_t(c);
      ASSERT_EQ(ga->X1, gb->X1) << "U+" << std::hex << uint32_t(c);
      ASSERT_EQ(ga->Y1, gb->Y1) << "U+" << std::hex << uint32_t(c);
      if (!ga->Visible) continue;
      const int w = int(std::lround((ga->U1 - ga->U0) * float(ia.width)));
      const int h = int(std::lround((ga->V1 - ga->V0) * float(ia.height)));
      ASSERT_EQ(w, int(std::lround((gb->U1 - gb->U0) * float(ib.width)))) << "U+" << std::hex << uint32_t(c);
      ASSERT_EQ(h, int(std::lround((gb->V1 - gb->V0) * float(ib.height)))) << "U+" << std::hex << uint32_t(c);
      // The texel ring around the glyph too: bilinear sampling reads it.
      for (int y = -1; y <= h; ++y)
        for (int x = -1; x <= w; ++x)
          ASSERT_EQ(coverage_at(one_ctx, ga->U0, ga->V0, x, y), coverage_at(other_ctx, gb->U0, gb->V0, x, y))
              << "U+" << std::hex << uint32_t(c) << std::dec << " at " << x << "," << y;
    }
  }
}

}  // namespace

// Glyphs rasterised on several threads and gathered into one atlas are the
// glyphs one build makes: same metrics, same fallbacks, same coverage.
TEST(FontBake, ThreadsGiveEveryGlyphItsOneBuildShape) {
  const auto one = preloaded(1);
  const auto four = preloaded(4);
  ASSERT_GE(one->fonts.baked.size(), 8u);
  expect_same_glyphs(*one, *four);
}

// A size first asked for mid-session (a text that scales with an unusual
// window size) rasterises that size alone, and the rebuilt atlas draws every
// glyph as an atlas baked with all its sizes at once does.
TEST(FontBake, ASizeAddedLaterRasterisesAloneAndDrawsTheSame) {
  const std::vector<tk::FontId> later = {{33.5f, ui::theme::bold()}, {7.0f, ui::theme::semibold()}};
  auto grown = preloaded(4);
  const uint64_t rasterised = grown->fonts.parts_rasterised;
  // Each size once, after the bare context's own before the faces came.
  const uint64_t bare = tk::create_context()->fonts.parts_rasterised;
  EXPECT_EQ(rasterised, bare + grown->fonts.baked.size());
  for (const tk::FontId& f : later) {
    tk::preload_font(*grown, f);
    ASSERT_TRUE(tk::flush_fonts(*grown));
  }
  EXPECT_EQ(grown->fonts.parts_rasterised, rasterised + later.size());

  auto at_once = tk::create_context();
  at_once->fonts.bake_workers = 4;
  tk::set_fonts(*at_once, grown->fonts.definitions);
  for (const tk::FontId& f : ui::theme::preloaded_fonts()) tk::preload_font(*at_once, f);
  for (float s : {9.0f, 13.0f, 24.0f}) tk::preload_font(*at_once, {s, tk::FontFamily::named("mixed")});
  for (const tk::FontId& f : later) tk::preload_font(*at_once, f);
  tk::flush_fonts(*at_once);
  expect_same_glyphs(*grown, *at_once);

  // New definitions rasterise every size again, from the new faces.
  tk::FontDefinitions defs = grown->fonts.definitions;
  defs.families.push_back({tk::FontFamily::named("other"), {"Barlow-Bold"}});
  tk::set_fonts(*grown, defs);
  const uint64_t before = grown->fonts.parts_rasterised;
  ASSERT_TRUE(tk::flush_fonts(*grown));
  EXPECT_EQ(grown->fonts.parts_rasterised, before + grown->fonts.baked.size());
}

// A context that takes its atlas from the store shared by the tests' contexts
// and then meets a size the atlas lacks (a screen at an unusual window size)
// rasterises that size alone: the sizes the stored atlas was rasterised for
// come with it. Its glyphs are those of an atlas baked with every size at once.
TEST(FontBake, ASharedAtlasMeetingANewSizeRasterisesThatSizeAlone) {
  // Sizes are rasterised one by one on threads (one alone bakes differently).
  constexpr unsigned WORKERS = 4;
  auto first = tk::create_context({.share_fonts = true});
  first->fonts.bake_workers = WORKERS;
  ui::theme::install(*first);
  auto ctx = tk::create_context({.share_fonts = true});
  ctx->fonts.bake_workers = WORKERS;
  ui::theme::install(*ctx);
  ASSERT_EQ(ctx->fonts.shared, first->fonts.shared);  // taken from the store

  // A size no screen draws, so that no stored atlas has it yet.
  const tk::FontId later{61.5f, ui::theme::semibold()};
  const uint64_t rasterised = ctx->fonts.parts_rasterised;
  EXPECT_FALSE(tk::resolve_font(*ctx, later).exact);
  ASSERT_TRUE(tk::flush_fonts(*ctx));
  EXPECT_TRUE(tk::resolve_font(*ctx, later).exact);
  EXPECT_EQ(ctx->fonts.parts_rasterised, rasterised + 1);

  auto at_once = tk::create_context();
  at_once->fonts.bake_workers = WORKERS;
  tk::set_fonts(*at_once, ctx->fonts.definitions);
  for (const tk::FontId& f : ui::theme::preloaded_fonts()) tk::preload_font(*at_once, f);
  tk::preload_font(*at_once, later);
  tk::flush_fonts(*at_once);
  expect_same_glyphs(*ctx, *at_once);
}

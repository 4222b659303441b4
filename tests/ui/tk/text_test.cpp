/*
 * Builds layout jobs, lays them out in a headless context and checks the galley that comes back:
 * its size, rows, glyph positions and elision flag. Small helpers make a format, run the uncached
 * layout and measure a text, so expected widths are mostly derived from other measured widths
 * instead of fixed numbers. The last test goes through the cached layout and needs a context of
 * its own, because it counts cache entries over several frames.
 */
#include "ui/tk/text.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "headless.hpp"
#include "ui/kit/theme.hpp"

namespace tk = ui::tk;

namespace {

tk::TextFormat format(float size, float spacing = 0.0f, tk::FontFamily family = tk::FontFamily::proportional()) {
  tk::TextFormat f;
  f.font = {size, std::move(family)};
  f.extra_letter_spacing = spacing;
  f.color = ui::theme::TEXT_PRIMARY;
  return f;
}

// Lays the job out anew on each call. The job is taken by value, so a test can keep its own copy,
// change one field and lay it out again.
tk::Galley lay(tk::LayoutJob job) { return tk::layout_uncached(tk::headless::shared_context(), std::move(job)); }

float width(std::string text, float size, float spacing = 0.0f) {
  return lay(tk::LayoutJob::single_section(std::move(text), format(size, spacing))).size().x;
}

}  // namespace

TEST(TextLayout, LetterSpacingFollowsEveryCharacter) {
  struct Case {
    std::string text;
    std::size_t chars;
  };
  for (const Case& k : std::vector<Case>{{"A", 1}, {"ABC", 3}, {"S\u00e3o", 3}, {"x y", 3}}) {
    const float plain = width(k.text, 15);
    EXPECT_NEAR(width(k.text, 15, 3.0f), plain + 3.0f * float(k.chars), 1e-3f) << k.text;
  }
  EXPECT_EQ(width("", 15, 3.0f), 0.0f);
}

// Glyphs at their baked size are drawn on whole pixels; a fractional spacing
// used to gather into one wide gap inside a word ("AIRBORN E").
TEST(TextLayout, LetterSpacedCapsHaveEvenGapsWhereGlyphsLandOnWholePixels) {
  for (const float spacing : {1.08f, 1.38f, 1.56f, 0.5f}) {
    // Start positions on and off the pixel grid, since rounding depends on where the text begins.
    for (const float x0 : {0.0f, 10.37f, 99.5f}) {
      const tk::Galley g = lay(tk::LayoutJob::single_section("AIRBORNE CAPITAL", format(15, spacing)));
      ASSERT_EQ(g.rows.size(), 1u);
      const std::vector<tk::PlacedGlyph>& gl = g.rows[0].glyphs;
      ASSERT_EQ(gl.front().scale, 1.0f) << "15 points is drawn at its baked size";
      std::vector<float> gaps;
      for (std::size_t i = 0; i + 1 < gl.size(); ++i) {
        // Rounds after adding the start position, as the glyph would land on screen. Rounding
        // pos.x alone would miss gaps that become uneven only at a fractional origin such as
        // 10.37.
        const float left = std::round(x0 + gl[i].pos.x);
        const float right = std::round(x0 + gl[i + 1].pos.x);
        gaps.push_back(right - left - gl[i].advance);
      }
      for (const float gap : gaps) EXPECT_NEAR(gap, gaps.front(), 1e-3f) << spacing << " at " << x0;
      // Close to the spacing asked for and never wider: a text keeps within the
      // room it was given.
      EXPECT_LE(gaps.front(), spacing + 1e-3f) << spacing;
      // Together with the upper bound this pins the gap to within one point: for a spacing of 1.38
      // it must be above 0.38 and at most 1.381.
      EXPECT_GT(gaps.front(), spacing - 1.0f) << spacing;
    }
  }
}

TEST(TextLayout, WidthGrowsWithSize) {
  const float w15 = width("Halcyra Vantor", 15);
  const float w30 = width("Halcyra Vantor", 30);
  EXPECT_GT(w15, 50.0f);
  // The tolerance allows advances that do not scale exactly with the size.
  EXPECT_NEAR(w30 / w15, 2.0f, 0.1f);
}

TEST(TextLayout, RowsAreEmTimesLineBox) {
  // Barlow's line box is 1.2 em.
  const tk::Galley g = lay(tk::LayoutJob::single_section("Hg", format(15)));
  ASSERT_EQ(g.rows.size(), 1u);
  EXPECT_NEAR(g.size().y, 18.0f, 0.01f);
  const tk::Galley three = lay(tk::LayoutJob::single_section("a\nb\n", format(10)));
  ASSERT_EQ(three.rows.size(), 3u);  // a trailing newline opens an empty row
  EXPECT_TRUE(three.rows[0].ends_with_newline);
  // Three rows of 10 * 1.2 = 12 points, the empty last one included.
  EXPECT_NEAR(three.size().y, 36.0f, 0.01f);
}

TEST(TextLayout, WrapsAtSpacesAndInsideLongWords) {
  // One and a half words of room: one word fits and two do not, so three words need three rows.
  const float word = width("runway", 15);
  tk::LayoutJob job = tk::LayoutJob::simple("runway runway runway", {15, tk::FontFamily::proportional()},
                                            ui::theme::TEXT_PRIMARY, word * 1.5f);
  const tk::Galley g = lay(job);
  ASSERT_EQ(g.rows.size(), 3u);
  for (const tk::Row& r : g.rows) EXPECT_LE(r.rect.width(), word * 1.5f + 1e-3f);
  EXPECT_NEAR(g.rows[0].rect.width(), word, 1e-3f);  // the space before the break does not count
  EXPECT_EQ(g.rows[1].glyphs.front().chr, U'r');
  // The space at the break is not carried over to the next row, which starts with its word at
  // zero.
  EXPECT_EQ(g.rows[1].glyphs.front().pos.x, 0.0f);

  // A word longer than the width breaks where it must; every row keeps a glyph.
  const tk::Galley narrow = lay(tk::LayoutJob::simple("runway", {15, tk::FontFamily::proportional()},
                                                      ui::theme::TEXT_PRIMARY, 1.0f));
  // No letter fits in one point, so each of the six gets a row to itself.
  EXPECT_EQ(narrow.rows.size(), 6u);
}

TEST(TextLayout, RowLimitEndsWithEllipsis) {
  tk::LayoutJob job = tk::LayoutJob::simple("one two three four five six", {15, tk::FontFamily::proportional()},
                                            ui::theme::TEXT_PRIMARY, width("one two", 15) + 1.0f);
  job.wrap.max_rows = 2;
  const tk::Galley g = lay(job);
  ASSERT_EQ(g.rows.size(), 2u);
  EXPECT_TRUE(g.elided);
  EXPECT_EQ(g.rows.back().glyphs.back().chr, U'\u2026');
  // The ellipsis has to fit in the wrap width as well, so it cannot simply be added to a full row.
  EXPECT_LE(g.rows.back().rect.width(), job.wrap.max_width + 1e-3f);
}

TEST(TextLayout, SectionsShareABaseline) {
  tk::LayoutJob job;
  job.append("Big", 0.0f, format(30));
  job.append("small", 4.0f, format(10, 0.0f, ui::theme::bold()));
  const tk::Galley g = lay(job);
  ASSERT_EQ(g.rows.size(), 1u);
  const auto& glyphs = g.rows[0].glyphs;
  const tk::PlacedGlyph& big = glyphs.front();
  const tk::PlacedGlyph& small = glyphs.back();
  // Ascent is in the font's baked units, so it needs the glyph's scale before it can be added to
  // pos.y.
  const float big_baseline = big.pos.y + big.font->Ascent * big.scale;
  const float small_baseline = small.pos.y + small.font->Ascent * small.scale;
  EXPECT_NEAR(big_baseline, small_baseline, 0.01f);
  // The larger section sets the row height, 30 * 1.2 = 36; the small one adds nothing to it.
  EXPECT_NEAR(g.size().y, 36.0f, 0.5f);
  // The second section starts after its leading space.
  EXPECT_NEAR(glyphs[3].pos.x, width("Big", 30) + 4.0f, 1e-3f);
}

TEST(TextLayout, HorizontalAlignmentWithinTheWidestRow) {
  tk::LayoutJob job = tk::LayoutJob::single_section("wide row\nx", format(15));
  job.halign = tk::Align::Center;
  const tk::Galley g = lay(job);
  ASSERT_EQ(g.rows.size(), 2u);
  // The job sets no wrap width, so the short row is centred against the widest row, which also
  // gives the galley its width.
  EXPECT_NEAR(g.rows[1].rect.center().x, g.size().x * 0.5f, 1e-3f);
  job.halign = tk::Align::Max;
  const tk::Galley r = lay(job);
  EXPECT_NEAR(r.rows[1].rect.max.x, r.size().x, 1e-3f);
}

TEST(TextLayout, CacheSharesIdenticalJobs) {
  auto ctx = tk::headless::themed_context();
  tk::run_frame(*ctx, tk::headless::screen(), [](tk::Context& c) {
    const tk::LayoutJob job = tk::LayoutJob::single_section("Fleet", format(15));
    const auto a = tk::layout(c, job);
    const auto b = tk::layout(c, job);
    EXPECT_EQ(a.get(), b.get());
    tk::LayoutJob other = job;
    // Only the colour differs, and that is enough for a separate entry.
    other.sections[0].format.color = ui::theme::GOLD;
    EXPECT_NE(tk::layout(c, other).get(), a.get());
  });
  // One entry for the job that was asked for twice and one for its gold copy.
  EXPECT_EQ(ctx->layouts.entries.size(), 2u);
  // Unused for a whole frame: forgotten.
  tk::run_frame(*ctx, tk::headless::screen(), [](tk::Context&) {});
  tk::run_frame(*ctx, tk::headless::screen(), [](tk::Context&) {});
  EXPECT_TRUE(ctx->layouts.entries.empty());
}

/*
 * Checks the path from a brand to the paint on an aircraft: text becomes cropped coverage masks, a
 * brand becomes a livery of three masks and a colour, and the material function turns a livery and
 * a point on the A320 into surface colours. The mask tests come first because the livery tests use
 * the same helper to make their expected masks. The material tests use blank masks instead, so
 * that no lettering disturbs the sampled points. The last test checks which type codes each named
 * set holds.
 */
#include <gtest/gtest.h>

#include <string>
#include <unordered_set>
#include <vector>

#include "ui/air3d/livery.hpp"
#include "ui/air3d/material.hpp"
#include "ui/kit/theme.hpp"
#include "ui/offscreen/sheet.hpp"
#include "ui/tk/context.hpp"

namespace air3d = ui::air3d;
using air3d::paint::Mask;

namespace {

// The context is built on the first call and kept for the rest of the run, so masks made in
// different tests come from the same fonts and can be compared exactly.
ui::tk::Context& fonts() {
  static const auto ctx = air3d::font_context();
  return *ctx;
}

Mask mask(const std::string& text) { return air3d::text::mask(fonts(), text, air3d::LIVERY_TEXT_SIZE); }

// Mask data is stored row by row, so a column is read in steps of the width. The result is the
// strongest coverage in that column, and 0 means no ink.
float column_max(const Mask& m, std::size_t c) {
  float v = 0.0f;
  for (std::size_t r = 0; r < m.h; ++r) v = std::max(v, m.data[r * m.w + c]);
  return v;
}

float row_max(const Mask& m, std::size_t r) {
  float v = 0.0f;
  for (std::size_t c = 0; c < m.w; ++c) v = std::max(v, m.data[r * m.w + c]);
  return v;
}

}  // namespace

TEST(Air3dTextMask, AContextWithoutTheRgbaAtlasGivesTheSameMasks) {
  // The window's context keeps the atlas as coverage bytes alone.
  auto grey = ui::tk::create_context({.rgba_atlas = false});
  ui::theme::install(*grey);
  (void)ui::tk::run_frame(*grey, ui::tk::FrameInput{}, [](ui::tk::Context&) {});
  for (const std::string text : {"I", "VNT", "BLUE SKY AIR", "Ärø"}) {
    const Mask want = mask(text);
    const Mask got = air3d::text::mask(*grey, text, air3d::LIVERY_TEXT_SIZE);
    // The blank mask is one sample wide. Ruling it out keeps two contexts that both failed to draw
    // from passing as equal.
    ASSERT_GT(got.w, 1u) << text;
    EXPECT_TRUE(got == want) << text;
  }
}

TEST(Air3dTextMask, CropsToTheInk) {
  for (const std::string text : {"I", "W", "VNT", "BLUE SKY AIR", "Ärø"}) {
    const Mask m = mask(text);
    ASSERT_GT(m.w, 1u) << text;
    ASSERT_GT(m.h, 1u) << text;
    // The edge checks below index up to w * h - 1, so the size has to hold before they run.
    ASSERT_EQ(m.data.size(), m.w * m.h);
    // Every edge of the mask touches ink above the cut, so there is no margin.
    EXPECT_GT(column_max(m, 0), 0.2f) << text;
    EXPECT_GT(column_max(m, m.w - 1), 0.2f) << text;
    EXPECT_GT(row_max(m, 0), 0.2f) << text;
    EXPECT_GT(row_max(m, m.h - 1), 0.2f) << text;
  }
  const Mask i = mask("I");
  const Mask w = mask("W");
  EXPECT_LT(i.w * 3, w.w) << "an I is a single stroke, a W several";
  EXPECT_EQ(i.h, w.h) << "both are capitals of the same height";
  // Spaces around the text do not widen it.
  EXPECT_EQ(mask("  VNT "), mask("VNT"));
}

TEST(Air3dTextMask, BlankTextGivesTheBlankMask) {
  // The last text is an ideographic space, which must count as blank just like ASCII spaces and
  // tabs. Blank text still gives a 1 x 1 mask holding 0, not an empty one.
  for (const std::string text : {"", " ", "   \t ", "\u3000"}) {
    const Mask m = mask(text);
    EXPECT_EQ(m, Mask::blank()) << '"' << text << '"';
    EXPECT_EQ(m.w, 1u);
    EXPECT_EQ(m.h, 1u);
    EXPECT_EQ(m.data, std::vector<float>{0.0f});
  }
}

TEST(Air3dLivery, NameWordAndCodeAreTrimmedAndUpperCased) {
  struct Case {
    air3d::Brand brand;
    std::string name, word, code;  // expected texts; empty means the blank mask
  };
  // The word is the first word of the trimmed name, and the code "ab1x" is cut to three
  // characters. Upper-casing can lengthen a text: the sharp s becomes SS, so six letters turn into
  // seven.
  const std::vector<Case> cases = {
      {{"  blue sky air ", "ab1x", {0, 40, 120}}, "BLUE SKY AIR", "BLUE", "AB1"},
      {{"   ", "", {1, 2, 3}}, "", "", ""},
      {{"straße", " vnt ", {1, 2, 3}}, "STRASSE", "STRASSE", "VNT"},
  };
  for (const Case& c : cases) {
    const air3d::OwnedLivery l = c.brand.livery(fonts());
    EXPECT_EQ(l.name, c.name.empty() ? Mask::blank() : mask(c.name)) << c.brand.name;
    EXPECT_EQ(l.word, c.word.empty() ? Mask::blank() : mask(c.word)) << c.brand.name;
    EXPECT_EQ(l.code, c.code.empty() ? Mask::blank() : mask(c.code)) << c.brand.code;
    EXPECT_EQ(l.colour, c.brand.colour);
  }
}

TEST(Air3dLivery, BrandsDifferingOnlyInColourAreDistinctKeys) {
  const air3d::Brand a{"Vantor", "VNT", {255, 138, 31}};
  air3d::Brand b = a;
  b.colour = {0, 40, 120};
  // The repeated brand must collapse into one entry while the recoloured copy stays apart, so the
  // colour has to take part in equality.
  std::unordered_set<air3d::Brand> set{a, b, a};
  EXPECT_EQ(set.size(), 2u);
  EXPECT_NE(a, b);
}

// ---- materials ----------------------------------------------------------------

namespace {

const air3d::spec::Spec& a320() { return *air3d::spec::spec("A320"); }

}  // namespace

TEST(Air3dMaterial, SmallHelpers) {
  EXPECT_EQ(air3d::smooth(0.5f), 0.5f);
  EXPECT_EQ(air3d::smooth(-1.0f), 0.0f);
  EXPECT_EQ(air3d::smooth(2.0f), 1.0f);
  const air3d::V3 a{1, 2, 3}, b{5, 6, 7};
  // The weight is clamped to 0..1: without that, 1.5 would run past b to {7, 8, 9} and -1 would
  // give {-3, -2, -1}.
  EXPECT_EQ(air3d::mixv(a, b, 1.5f), b);
  EXPECT_EQ(air3d::mixv(a, b, -1.0f), a);
  EXPECT_FLOAT_EQ(air3d::paint::linear(255), 1.0f);
  EXPECT_EQ(air3d::paint::linear(0), 0.0f);
}

TEST(Air3dMaterial, LiveryDecidesBadgeAndTitleColours) {
  const Mask blank;
  const auto& s = a320();
  const air3d::V3 side{0, -1, 0};
  struct Case {
    const char* name;
    std::array<uint8_t, 3> colour;
    bool dark_fill;  // light liveries get a dark badge fill
  };
  for (const Case c : {Case{"light", {255, 220, 0}, true}, Case{"dark", {0, 40, 120}, false}}) {
    const air3d::LiveryView v{blank, blank, blank, c.colour};
    // Badge centre, outside the code box (the blank code has no ink).
    const auto fill = air3d::paint::material(s, v, 4, {s.logo_x, -0.1f, s.logo_z}, side);
    const auto ring_x = s.logo_x;
    // Top corner band of the ring: 0.79 of the badge size above the centre.
    const float chord = (s.fin.root_te_x - s.fin.root_le_x) +
                        ((s.fin.tip_te_x - s.fin.tip_le_x) - (s.fin.root_te_x - s.fin.root_le_x)) *
                            std::clamp((s.logo_z - s.fin.root_z) / (s.fin.tip_z - s.fin.root_z), 0.0f, 1.0f);
    // The badge size is 0.3 of the fin chord at the logo's height, at most 1.2: a chord of 3 gives
    // 0.9, one of 5 gives 1.2. The ring point depends on this matching the painter's own rule.
    const float r = std::min(0.3f * chord, 1.2f);
    const auto ring = air3d::paint::material(s, v, 4, {ring_x, -0.1f, s.logo_z + 0.79f * r}, side);
    // At 1.5 badge sizes above the centre the point is clear of the badge and shows plain fin
    // paint.
    const auto fin = air3d::paint::material(s, v, 4, {ring_x, -0.1f, s.logo_z + 1.5f * r}, side);
    const float white = air3d::paint::linear(250);
    const float fill_lum = air3d::paint::luminance(fill.albedo);
    // A light livery gets a dark fill inside a white ring; a dark one gets a white fill, with the
    // ring in the livery colour. White here is byte 250 made linear, not 1.0.
    if (c.dark_fill) {
      EXPECT_LT(fill_lum, 0.5f) << c.name;
      EXPECT_FLOAT_EQ(ring.albedo[0], white) << c.name;
    } else {
      EXPECT_FLOAT_EQ(fill.albedo[0], white) << c.name;
      EXPECT_EQ(ring.albedo, fin.albedo) << c.name << ": the ring is the livery colour";
    }
    EXPECT_FLOAT_EQ(fin.albedo[0], air3d::paint::linear(c.colour[0])) << c.name;
  }
}

TEST(Air3dMaterial, PaintedDetailsByPosition) {
  const Mask blank;
  const auto& s = a320();
  const air3d::LiveryView v{blank, blank, blank, {255, 138, 31}};
  const float crown = air3d::spec::mono(s.crown, s.beacon_x);
  // The beacon glows on any side; the leading edge is metal up to 6 % chord.
  const auto beacon = air3d::paint::material(s, v, 0, {s.beacon_x, 0.0f, crown - 0.01f}, {0, 0, 1});
  EXPECT_GT(beacon.emission[0], 0.8f);
  const float le = s.wing.le(2.0f), te = s.wing.te(2.0f);
  // The wing's edges are asked for at 2.0 out from the body side, so the body's half width is
  // added to get the matching y.
  const float y = -(s.body_half_width + 2.0f);
  const auto nose_edge = air3d::paint::material(s, v, 1, {le + 0.03f * (te - le), y, 2.0f}, {0, 0, 1});
  // Just past the limit rather than on it, so that rounding cannot decide which side the point
  // falls on.
  const auto at_six = air3d::paint::material(s, v, 1, {le + 0.0601f * (te - le), y, 2.0f}, {0, 0, 1});
  EXPECT_TRUE(nose_edge.metal);
  EXPECT_FALSE(at_six.metal);
  // Lower-deck cargo doors show on the +y side only.
  for (const auto& d : s.doors) {
    if (d.kind != air3d::spec::door_kind::LOWER_CARGO) continue;
    // The point lies on the door's outline, where the paint differs from the skin around it. The
    // same point mirrored to -y has to give another colour.
    const air3d::V3 edge{d.x + d.w / 2.0f, 0.0f, d.z};  // bottom of the outline
    const auto plus = air3d::paint::material(s, v, 0, {edge.x, 1.9f, edge.z}, {0, 1, 0});
    const auto minus = air3d::paint::material(s, v, 0, {edge.x, -1.9f, edge.z}, {0, -1, 0});
    EXPECT_NE(plus.albedo, minus.albedo) << "door at " << d.x;
    break;
  }
}

// ---- the review sheet's sets -------------------------------------------------

TEST(Air3dSheet, SetsListTheirTypesInOrder) {
  struct Case {
    std::string set;
    std::size_t count;
    std::string first, last;
  };
  // The full list is the three sets together, 12 + 14 + 18 = 44. Names must match exactly: a
  // capital letter or a leading space selects the full list instead of failing.
  const std::vector<Case> cases = {
      {"narrow", 12, "A319", "B75F"}, {"regional", 14, "B1900D", "BCS3"}, {"wide", 18, "B763", "B48F"},
      {"all", 44, "B1900D", "B48F"},  {"Wide", 44, "B1900D", "B48F"},     {" narrow", 44, "B1900D", "B48F"},
  };
  for (const Case& c : cases) {
    const auto codes = air3d::sample_set(c.set);
    ASSERT_EQ(codes.size(), c.count) << c.set;
    EXPECT_EQ(codes.front(), c.first) << c.set;
    EXPECT_EQ(codes.back(), c.last) << c.set;
  }
  const auto wide = air3d::sample_set("wide");
  EXPECT_EQ(wide[wide.size() - 3], "A33F");
  EXPECT_EQ(wide[wide.size() - 4], "A388");
}

/*
 * Tests the software rasterizer from byte and float conversions through texture updates, single
 * triangles and blending to complete ImGui frames. The triangle tests call Canvas::fill directly
 * and read the float pixels, which hold premultiplied colour. Coverage is checked twice: with
 * hand-counted meshes and against a brute-force statement of the edge rule on thousands of seeded
 * triangles. The frame tests build a real ImGui context, load its font atlas through apply_updates
 * and inspect the bytes that rasterize_frame returns.
 */
#include "ui/offscreen/raster.hpp"

#include "engine/rng.hpp"

#include <gtest/gtest.h>
#include <imgui.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using ui::app_icon::Canvas;
using ui::app_icon::ClipRect;
using ui::app_icon::ImageDelta;
using ui::app_icon::Px;
using ui::app_icon::Texture;
using ui::app_icon::TextureMap;
using ui::app_icon::TextureUpdate;

constexpr ImU32 WHITE = IM_COL32(255, 255, 255, 255);
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
// Bounds far beyond any canvas used here, so that only the canvas itself limits a fill.
const ClipRect ALL{-1e9f, -1e9f, 1e9f, 1e9f};

// The defaults suit the coverage tests: opaque white makes each covered pixel non-zero, and the
// texture position is irrelevant when no texture is passed.
ImDrawVert vert(float x, float y, ImU32 col = WHITE, float u = 0, float v = 0) {
  ImDrawVert out;
  out.pos = ImVec2(x, y);
  out.uv = ImVec2(u, v);
  out.col = col;
  return out;
}

struct Tri {
  ImDrawVert a, b, c;
};

const Px& at(const Canvas& c, uint32_t x, uint32_t y) { return c.pixels[size_t{y} * c.width + x]; }

// Counts pixels that differ from transparent black. A NaN channel compares unequal too, so a fill
// that spreads NaN counts as drawn and can't pass for an empty canvas.
size_t drawn(const Canvas& c) {
  size_t n = 0;
  for (const Px& p : c.pixels)
    if (p != Px{0, 0, 0, 0}) ++n;
  return n;
}

// --- Conversions -------------------------------------------------------

TEST(RasterConvert, ToPxDividesBy255) {
  // One correctly rounded float division turns 51 into exactly 0.2f and 102 into exactly 0.4f, so
  // these comparisons need no tolerance.
  EXPECT_EQ(ui::app_icon::to_px(255, 0, 51, 102), (Px{1.0f, 0.0f, 0.2f, 0.4f}));
  EXPECT_EQ(ui::app_icon::to_px(IM_COL32(255, 0, 51, 102)), (Px{1.0f, 0.0f, 0.2f, 0.4f}));
}

struct CoverageCase {
  float coverage;
  uint8_t alpha;
};

// Expected alpha is 255 * coverage^0.55, rounded. For 0.5 that is 255 * 0.683 = 174.2, giving 174;
// for 0.25 it is 118.96, giving 119, which truncation would miss. Values outside 0 to 1 are
// clamped, and NaN counts as no coverage.
TEST(RasterConvert, FontCoverageUsesGamma055) {
  const CoverageCase cases[] = {{0.5f, 174}, {0.0f, 0}, {1.0f, 255}, {0.25f, 119}, {0.01f, 20},
                                {0.001f, 6}, {0.9f, 241}, {2.0f, 255}, {-0.5f, 0}, {NaN, 0}};
  for (const auto& c : cases) EXPECT_EQ(ui::app_icon::coverage_alpha(c.coverage), c.alpha) << c.coverage;
}

struct Rgba8Case {
  const char* name;
  Px px;
  std::array<uint8_t, 4> bytes;
};

// Colour is divided by alpha, then scaled and rounded: 0.25 / 0.5 = 0.5 becomes 127.5 and so 128.
// The case with alpha 1.5 fixes the order of steps: 0.5 / 1.5 gives 85, whereas clamping alpha to
// 1 before dividing would give 128. A NaN colour zeroes only its own channel, but an alpha that is
// NaN, zero or negative clears the whole pixel.
TEST(RasterConvert, ToRgba8UnpremultipliesAndRounds) {
  const Rgba8Case cases[] = {
      {"opaque white", {1, 1, 1, 1}, {255, 255, 255, 255}},
      {"alpha 0 hides colour", {0.7f, 0.3f, 1.0f, 0.0f}, {0, 0, 0, 0}},
      {"half red", {0.5f, 0, 0, 0.5f}, {255, 0, 0, 128}},
      {"quarter grey at half alpha", {0.25f, 0.25f, 0.25f, 0.5f}, {128, 128, 128, 128}},
      {"over-bright clamps", {2.0f, 0, 0, 1}, {255, 0, 0, 255}},
      {"alpha above 1 clamps", {0.5f, 0, 0, 1.5f}, {85, 0, 0, 255}},
      {"negative alpha", {0.5f, 0.5f, 0.5f, -0.25f}, {0, 0, 0, 0}},
      {"NaN alpha", {0.5f, 0.5f, 0.5f, NaN}, {0, 0, 0, 0}},
      {"NaN colour", {NaN, 0.5f, 0, 1}, {0, 128, 0, 255}},
  };
  for (const auto& c : cases) {
    Canvas canvas = Canvas::make(1, 1);
    canvas.pixels[0] = c.px;
    const auto bytes = canvas.to_rgba8();
    EXPECT_EQ(std::vector<uint8_t>(c.bytes.begin(), c.bytes.end()), bytes) << c.name;
  }
}

TEST(RasterConvert, ToRgba8KeepsRowOrder) {
  Canvas canvas = Canvas::make(2, 2);
  canvas.pixels = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {0, 0, 0, 1}};
  EXPECT_EQ(canvas.to_rgba8(), (std::vector<uint8_t>{255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 0, 0, 0, 255}));
}

// --- Textures ----------------------------------------------------------

ui::ColorImage color_image(uint32_t w, uint32_t h, uint8_t base) {
  std::vector<uint8_t> b(size_t{w} * h * 4);
  // Bytes count up from base, so texel n starts at base + 4n and can be recognised by its value.
  // Sums above 255 wrap.
  for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<uint8_t>(base + i);
  return ui::ColorImage::from_rgba(w, h, b);
}

TEST(RasterTexture, WholeImageReplaces) {
  Texture t;
  t.apply(ImageDelta{color_image(3, 1, 0), std::nullopt});
  t.apply(ImageDelta{color_image(2, 2, 100), std::nullopt});
  ASSERT_EQ(t.width, 2u);
  ASSERT_EQ(t.height, 2u);
  ASSERT_EQ(t.pixels.size(), 4u);
  // Texel 3 starts at byte 12, so with base 100 it holds 112 to 115.
  EXPECT_EQ(t.pixels[3], ui::app_icon::to_px(112, 113, 114, 115));

  // A smaller font image must replace the 2 x 2 colour image completely, its size included.
  // Coverage 0.5 becomes alpha 174, and as white premultiplied by alpha all four channels are
  // equal.
  t.apply(ImageDelta{ui::FontImage{1, 1, {0.5f}}, std::nullopt});
  const float a = 174.0f / 255.0f;
  EXPECT_EQ(t.pixels, (std::vector<Px>{{a, a, a, a}}));
}

TEST(RasterTexture, FontAtlasBytesBecomePremultipliedWhite) {
  Texture t;
  const std::vector<uint8_t> alpha = {0, 255, 128, 64};
  t.apply(ImageDelta{ui::FontImage::from_alpha8(2, 2, alpha), std::nullopt});
  ASSERT_EQ(t.pixels.size(), 4u);
  EXPECT_EQ(t.pixels[0], (Px{0, 0, 0, 0}));
  EXPECT_EQ(t.pixels[1], (Px{1, 1, 1, 1}));
  // Equal channels are what make the atlas work as a mask: multiplying a premultiplied tint by
  // such a texel scales colour and alpha alike.
  for (const Px& p : t.pixels) EXPECT_TRUE(p[0] == p[3] && p[1] == p[3] && p[2] == p[3]);
}

struct PatchCase {
  const char* name;
  uint32_t x, y, w, h;
  std::vector<int> changed;  // texel indices of the 4 x 3 texture the patch lands on
};

// Texel indices are y * 4 + x, so a 2 x 2 patch at (1, 1) touches 5, 6, 9 and 10. At (3, 0) the
// second column would be x = 4, which as a plain index means texel 4, the start of the next row;
// each row has to be cut at the edge, leaving 3 and 7. The offsets near the 32-bit limit must be
// rejected without being turned into an index.
TEST(RasterTexture, PatchesLandInPlaceAndDropWhatSpillsOver) {
  const PatchCase cases[] = {
      {"inside", 1, 1, 2, 2, {5, 6, 9, 10}},
      {"top-left corner", 0, 0, 1, 1, {0}},
      {"spills past the right edge (no wrap to the next row)", 3, 0, 2, 2, {3, 7}},
      {"spills past the bottom", 0, 2, 2, 2, {8, 9}},
      {"wholly outside", 4, 0, 1, 1, {}},
      {"far outside", 0xFFFFFFF0u, 0xFFFFFFF0u, 2, 2, {}},
  };
  for (const auto& c : cases) {
    Texture t;
    t.apply(ImageDelta{color_image(4, 3, 0), std::nullopt});
    const Texture before = t;
    // The texture holds bytes 0 to 47 and the patches start at 200, so each overwritten texel
    // differs from before and none goes unnoticed.
    t.apply(ImageDelta{color_image(c.w, c.h, 200), std::array<uint32_t, 2>{c.x, c.y}});
    EXPECT_EQ(t.width, 4u) << c.name;
    EXPECT_EQ(t.height, 3u) << c.name;
    std::vector<int> changed;
    for (int i = 0; i < 12; ++i)
      if (t.pixels[static_cast<size_t>(i)] != before.pixels[static_cast<size_t>(i)]) changed.push_back(i);
    EXPECT_EQ(changed, c.changed) << c.name;
  }
  // The first patch texel goes to (x, y).
  Texture t;
  t.apply(ImageDelta{color_image(4, 3, 0), std::nullopt});
  t.apply(ImageDelta{color_image(1, 1, 200), std::array<uint32_t, 2>{2, 1}});
  // Position (2, 1) is index 1 * 4 + 2 = 6.
  EXPECT_EQ(t.pixels[6], ui::app_icon::to_px(200, 201, 202, 203));
}

TEST(RasterTexture, UpdatesForUnknownIdsCreateTheTexture) {
  TextureMap textures;
  const auto id = reinterpret_cast<ImTextureID>(uintptr_t{7});
  const std::vector<TextureUpdate> updates = {
      {id, ImageDelta{color_image(2, 1, 10), std::nullopt}},
      {id, ImageDelta{color_image(1, 1, 90), std::array<uint32_t, 2>{1, 0}}},
      // A patch for a texture never seen lands on an empty one and is dropped.
      {nullptr, ImageDelta{color_image(1, 1, 50), std::array<uint32_t, 2>{0, 0}}},
  };
  // Order matters: the second update patches the texture that the first one creates.
  ui::app_icon::apply_updates(textures, updates);
  // The count is checked before the lookups below, since operator[] on a map would itself add a
  // missing entry and hide the difference.
  ASSERT_EQ(textures.size(), 2u);
  EXPECT_EQ(textures[id].pixels, (std::vector<Px>{ui::app_icon::to_px(10, 11, 12, 13), ui::app_icon::to_px(90, 91, 92, 93)}));
  EXPECT_TRUE(textures[nullptr].pixels.empty());
}

// --- Coverage ----------------------------------------------------------

TEST(RasterFill, DegenerateTrianglesDrawNothing) {
  // The thin triangle has twice its area equal to 8 * 1e-8 = 8e-8, below the float epsilon of
  // about 1.19e-7. The NaN and infinite corners must be rejected before they reach any pixel
  // range.
  const Tri cases[] = {
      {vert(0, 0), vert(4, 4), vert(8, 8)},            // on a line
      {vert(1, 7), vert(1, 1), vert(1, 3)},            // vertical line
      {vert(3, 3), vert(3, 3), vert(3, 3)},            // one point
      {vert(0, 0), vert(8, 0), vert(8, 1e-8f)},        // area below f32 epsilon
      {vert(0, 0), vert(NaN, 0), vert(0, 8)},          // broken vertex
      {vert(0, 0), vert(INFINITY, 0), vert(0, 8)},
  };
  for (const auto& t : cases) {
    Canvas c = Canvas::make(8, 8);
    c.fill(ALL, t.a, t.b, t.c, nullptr);
    EXPECT_EQ(drawn(c), 0u) << t.b.pos.x << "," << t.b.pos.y;
  }
}

struct MeshCase {
  const char* name;
  std::vector<Tri> tris;
  // Must count the pixels of the whole mesh, not the sum over its triangles.
  size_t covered;  // pixels expected, every one exactly once
};

// Half-transparent black makes errors on a shared edge visible both ways. A pixel blended once has
// alpha 0.502, and twice 0.502 + 0.502 * 0.498 = 0.752, so an overlap fails the alpha check while
// a gap lowers the count. In the seam case the edge x = 4.5 runs through the centres of column 4,
// which must go to the right-hand pair: columns 0 to 3 and 4 to 7 give 64 pixels.
TEST(RasterFill, SharedEdgesThroughPixelCentresAreDrawnOnce) {
  const ImU32 half = IM_COL32(0, 0, 0, 128);
  auto v = [&](float x, float y) { return vert(x, y, half); };
  const MeshCase cases[] = {
      {"square split on the main diagonal", {{v(0, 0), v(8, 0), v(8, 8)}, {v(0, 0), v(8, 8), v(0, 8)}}, 64},
      {"square split on the other diagonal", {{v(8, 0), v(0, 8), v(0, 0)}, {v(8, 0), v(8, 8), v(0, 8)}}, 64},
      {"vertical seam through centres",
       {{v(0.5f, 0), v(4.5f, 0), v(4.5f, 8)}, {v(0.5f, 0), v(4.5f, 8), v(0.5f, 8)},
        {v(4.5f, 0), v(8, 0), v(8, 8)}, {v(4.5f, 0), v(8, 8), v(4.5f, 8)}},
       64},  // the left edge on x = 0.5 is a left edge, so it owns column 0
      {"fan around a pixel centre",
       {{v(4.5f, 4.5f), v(0, 0), v(9, 0)}, {v(4.5f, 4.5f), v(9, 0), v(9, 9)},
        {v(4.5f, 4.5f), v(9, 9), v(0, 9)}, {v(4.5f, 4.5f), v(0, 9), v(0, 0)}},
       81},
      {"mixed windings on the seam", {{v(0, 0), v(8, 8), v(8, 0)}, {v(0, 0), v(8, 8), v(0, 8)}}, 64},
  };
  for (const auto& m : cases) {
    // One pixel larger than the 8 x 8 squares, so spilling over their right or bottom edge would
    // raise the count; the fan fills all 81.
    Canvas c = Canvas::make(9, 9);
    for (const auto& t : m.tris) c.fill(ALL, t.a, t.b, t.c, nullptr);
    const float once = 128.0f / 255.0f;
    size_t n = 0;
    for (const Px& p : c.pixels) {
      if (p[3] == 0.0f) continue;
      ++n;
      EXPECT_FLOAT_EQ(p[3], once) << m.name << ": a pixel blended twice";
    }
    EXPECT_EQ(n, m.covered) << m.name;
  }
}

TEST(RasterFill, EdgeOwnershipFollowsTheTopLeftRule) {
  // The square (2,2)-(5,5) on whole coordinates: centres never lie on its
  // edges, so it covers exactly 3 x 3 pixels ...
  Canvas c = Canvas::make(8, 8);
  c.fill(ALL, vert(2, 2), vert(5, 2), vert(5, 5), nullptr);
  c.fill(ALL, vert(2, 2), vert(5, 5), vert(2, 5), nullptr);
  EXPECT_EQ(drawn(c), 9u);
  // ... while one on half coordinates owns its top and left rows of centres
  // but not its bottom and right ones.
  Canvas d = Canvas::make(8, 8);
  // Centres at 1.5, 2.5 and 3.5 are inside and those at 4.5 lie on the far edges, so pixels 1 to 3
  // are covered in both directions.
  d.fill(ALL, vert(1.5f, 1.5f), vert(4.5f, 1.5f), vert(4.5f, 4.5f), nullptr);
  d.fill(ALL, vert(1.5f, 1.5f), vert(4.5f, 4.5f), vert(1.5f, 4.5f), nullptr);
  EXPECT_EQ(drawn(d), 9u);
  EXPECT_EQ(at(d, 1, 1)[3], 1.0f);
  EXPECT_EQ(at(d, 3, 3)[3], 1.0f);
  EXPECT_EQ(at(d, 4, 4)[3], 0.0f);
  EXPECT_EQ(at(d, 4, 1)[3], 0.0f);
  EXPECT_EQ(at(d, 1, 4)[3], 0.0f);
}

// Each triangle is drawn with its last two corners swapped and again from another first corner,
// both plain and textured. The swapped version must match bit for bit, so reordering corners has
// to happen before the weights are computed.
TEST(RasterFill, WindingDoesNotMatter) {
  Texture tex;
  tex.apply(ImageDelta{color_image(3, 3, 20), std::nullopt});
  const Tri cases[] = {
      {vert(0.3f, 0.7f, IM_COL32(255, 0, 0, 255), 0, 0), vert(15.2f, 2.1f, IM_COL32(0, 200, 0, 200), 1, 0.2f),
       vert(6.6f, 14.9f, IM_COL32(0, 0, 90, 90), 0.4f, 1)},
      {vert(8, 0, IM_COL32(10, 20, 30, 40)), vert(16, 16, WHITE, 1, 1), vert(0, 16, IM_COL32(0, 0, 0, 255), 0, 1)},
      {vert(-5, -5, WHITE, 0.5f, 0.5f), vert(40, 3, IM_COL32(9, 9, 9, 9), 0, 0), vert(3, 40)},
  };
  for (const auto& t : cases) {
    for (const Texture* texture : std::array<const Texture*, 2>{nullptr, &tex}) {
      Canvas ccw = Canvas::make(16, 16);
      Canvas cw = Canvas::make(16, 16);
      Canvas rotated = Canvas::make(16, 16);
      ccw.fill(ALL, t.a, t.b, t.c, texture);
      cw.fill(ALL, t.a, t.c, t.b, texture);
      rotated.fill(ALL, t.c, t.b, t.a, texture);
      EXPECT_GT(drawn(ccw), 0u);
      EXPECT_EQ(ccw.pixels, cw.pixels);
      // Another first corner computes the weights in another order, so
      // allow float rounding there, but the covered pixels are the same.
      for (size_t i = 0; i < ccw.pixels.size(); ++i)
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(ccw.pixels[i][k], rotated.pixels[i][k], 1e-5f) << i;
    }
  }
}

// The coverage rule written out literally, pixel by pixel over the whole
// canvas: the rasterizer's per-row spans must take exactly these centres.
std::vector<bool> covered_by_rule(uint32_t w, uint32_t h, ImVec2 a, ImVec2 p, ImVec2 q) {
  // Twice the signed area; (0,0), (8,0), (8,8) gives 8 * 8 - 8 * 0 = 64. A negative value means
  // the opposite winding, and swapping two corners makes the inside the positive side of all three
  // edges.
  float area = (q.y - a.y) * (p.x - a.x) - (q.x - a.x) * (p.y - a.y);
  if (area < 0) std::swap(p, q), area = -area;
  std::vector<bool> out(size_t{w} * h, false);
  // Written as a negated comparison so that a NaN area is rejected as well.
  if (!(area > 1.1920929e-7f)) return out;
  auto edge = [](ImVec2 u, ImVec2 v, float x, float y) { return (v.x - u.x) * (y - u.y) - (x - u.x) * (v.y - u.y); };
  // A centre exactly on an edge counts only if the edge runs upwards (a left edge, as y grows
  // downwards) or is horizontal and runs to the right (a top edge). Two triangles on either side
  // of a shared edge walk it in opposite directions, so exactly one of them accepts the centre.
  auto accepts = [](ImVec2 u, ImVec2 v, float e) {
    const float dx = v.x - u.x, dy = v.y - u.y;
    return e > 0 || (e == 0 && (dy < 0 || (dy == 0 && dx > 0)));
  };
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      const float cx = static_cast<float>(x) + 0.5f, cy = static_cast<float>(y) + 0.5f;
      out[size_t{y} * w + x] = accepts(p, q, edge(p, q, cx, cy)) && accepts(q, a, edge(q, a, cx, cy)) &&
                               accepts(a, p, edge(a, p, cx, cy));
    }
  return out;
}

// Compares fill with the literal rule on 3000 triangles from a fixed seed. ASSERT stops at the
// first wrong pixel, and the message prints the corners so that the triangle can be turned into a
// test of its own.
TEST(RasterFill, RowSpansTakeExactlyTheCentresTheRuleTakes) {
  auto rng = engine::rng::Rng::seeded(2024);
  constexpr uint32_t N = 24;
  for (int i = 0; i < 3000; ++i) {
    // Half the triangles snap to half pixels, so centres fall on edges often.
    const bool snap = i % 2 == 0;
    auto coord = [&] {
      // The range reaches four units beyond the canvas on each side, so many triangles are partly
      // cut off. Snapping doubles, rounds and halves: 3.3 becomes 6.6, then 7, then 3.5, which is
      // a pixel centre.
      const double c = rng.range_f64(-4, N + 4);
      return static_cast<float>(snap ? std::round(c * 2) / 2 : c);
    };
    const ImVec2 a(coord(), coord()), b(coord(), coord()), c(coord(), coord());
    Canvas canvas = Canvas::make(N, N);
    canvas.fill(ALL, vert(a.x, a.y), vert(b.x, b.y), vert(c.x, c.y), nullptr);
    const auto expected = covered_by_rule(N, N, a, b, c);
    for (size_t k = 0; k < expected.size(); ++k) {
      // Opaque white without a texture leaves alpha near 1 where a pixel is covered and exactly 0
      // elsewhere, so alpha serves as the coverage flag.
      ASSERT_EQ(canvas.pixels[k][3] != 0.0f, expected[k])
          << "triangle " << i << " (" << a.x << "," << a.y << ") (" << b.x << "," << b.y << ") (" << c.x << ","
          << c.y << ") pixel " << k % N << "," << k / N;
      if (expected[k]) {
        // the three weights sum to 1 up to float rounding
        ASSERT_NEAR(canvas.pixels[k][3], 1.0f, 1e-5f);
      }
    }
  }
}

// --- Clipping ----------------------------------------------------------

struct ClipCase {
  const char* name;
  ClipRect clip;
  Tri tri;
  size_t covered;
};

// Clip minimums round down and maximums round up. The sides 2.5 to 4.2 and 3.5 to 5.1 become
// columns 2 to 4 and rows 3 to 5, nine pixels. An empty or inverted rectangle draws nothing, while
// a NaN side falls back to the canvas edge.
TEST(RasterFill, ClipsToTheClipRectangleAndTheCanvas) {
  const Tri full = {vert(-20, -20), vert(60, -20), vert(-20, 60)};  // covers the whole 8 x 8 canvas
  const ClipCase cases[] = {
      {"no clip", ALL, full, 64},
      {"clip larger than the canvas", {-100, -100, 100, 100}, full, 64},
      {"clip inside", {2, 3, 5, 7}, full, 3 * 4},
      {"clip on fractional bounds takes touched pixels", {2.5f, 3.5f, 4.2f, 5.1f}, full, 3 * 3},
      {"empty clip", {4, 4, 4, 4}, full, 0},
      {"inverted clip", {6, 6, 2, 2}, full, 0},
      {"triangle outside the clip", {0, 0, 3, 3}, {vert(5, 5), vert(8, 5), vert(8, 8)}, 0},
      {"triangle left of the canvas", ALL, {vert(-9, 0), vert(-1, 0), vert(-1, 8)}, 0},
      {"triangle right of the canvas", ALL, {vert(9, 0), vert(20, 0), vert(20, 8)}, 0},
      {"triangle below the canvas", ALL, {vert(0, 8), vert(8, 8), vert(8, 20)}, 0},
      {"NaN clip sides are ignored", {NaN, NaN, NaN, NaN}, full, 64},
  };
  for (const auto& c : cases) {
    Canvas canvas = Canvas::make(8, 8);
    canvas.fill(c.clip, c.tri.a, c.tri.b, c.tri.c, nullptr);
    EXPECT_EQ(drawn(canvas), c.covered) << c.name;
  }
}

// --- Colour and blending -------------------------------------------------

TEST(RasterFill, OpaqueWhiteUntexturedIsWhite) {
  Canvas c = Canvas::make(4, 4);
  c.fill(ALL, vert(0, 0), vert(4, 0), vert(0, 4), nullptr);
  // At the centre (0.5, 0.5) the corner weights are 0.75, 0.125 and 0.125, which floats hold
  // exactly, so the comparison can be exact.
  EXPECT_EQ(at(c, 0, 0), (Px{1, 1, 1, 1}));
  const auto bytes = c.to_rgba8();
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 4), (std::vector<uint8_t>{255, 255, 255, 255}));
}

struct BlendCase {
  const char* name;
  Px under;
  ImU32 over;
  Px expected;
};

// The rule is over + under * (1 - alpha of over) for all four channels. Half black over white
// leaves 1 - 128/255 = 127/255. With alpha 0 nothing underneath is dimmed, so the colour is simply
// added: 0.2 + 0.2 = 0.4 in red and 0.4 + 0.2 = 0.6 in green.
TEST(RasterFill, BlendsPremultiplied) {
  const BlendCase cases[] = {
      {"onto transparent", {0, 0, 0, 0}, IM_COL32(51, 0, 0, 102), {0.2f, 0, 0, 0.4f}},
      {"half black over white", {1, 1, 1, 1}, IM_COL32(0, 0, 0, 128), {127.0f / 255, 127.0f / 255, 127.0f / 255, 1}},
      {"alpha 0 colour adds light", {0.2f, 0.2f, 0.2f, 1}, IM_COL32(51, 102, 0, 0), {0.4f, 0.6f, 0.2f, 1}},
      {"opaque replaces", {0.3f, 0.6f, 0.9f, 1}, IM_COL32(0, 255, 0, 255), {0, 1, 0, 1}},
  };
  for (const auto& c : cases) {
    Canvas canvas = Canvas::make(1, 1);
    canvas.pixels[0] = c.under;
    // The long side runs from (3, 0) to (0, 3), well beyond the centre (0.5, 0.5), so the single
    // pixel is fully inside. The sampling tests use the same triangle.
    canvas.fill(ALL, vert(0, 0, c.over), vert(3, 0, c.over), vert(0, 3, c.over), nullptr);
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(canvas.pixels[0][k], c.expected[k], 1e-6f) << c.name << " channel " << k;
  }
}

TEST(RasterFill, InterpolatesVertexColours) {
  // Black on the left edge, white on the right: each centre gets x / 16.
  const ImU32 black = IM_COL32(0, 0, 0, 255);
  Canvas c = Canvas::make(16, 1);
  // The two triangles meet on the diagonal, which crosses the row of centres at x = 8. The first
  // one colours pixels 8 to 15 and the second 0 to 7, so the ramp must continue smoothly across
  // the seam. Pixel 4 expects 4.5 / 16 = 0.28125.
  c.fill(ALL, vert(0, 0, black), vert(16, 0, WHITE), vert(16, 1, WHITE), nullptr);
  c.fill(ALL, vert(0, 0, black), vert(16, 1, WHITE), vert(0, 1, black), nullptr);
  for (uint32_t x = 0; x < 16; ++x) {
    EXPECT_NEAR(at(c, x, 0)[0], (static_cast<float>(x) + 0.5f) / 16.0f, 1e-5f) << x;
    EXPECT_NEAR(at(c, x, 0)[3], 1.0f, 1e-6f) << x;
  }
}

// --- Texture sampling ----------------------------------------------------

Texture texture_2x2() {
  // texels: (0,0) red, (1,0) green, (0,1) blue, (1,1) white, all opaque
  Texture t;
  const std::vector<uint8_t> bytes = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
  t.apply(ImageDelta{ui::ColorImage::from_rgba(2, 2, bytes), std::nullopt});
  return t;
}

struct SampleCase {
  const char* name;
  float u, v;
  Px expected;
};

// The expected values put texel centres at half steps: u = 0.25 times width 2, minus 0.5, is
// position 0, and v = 0.75 is position 1, so that case reads the blue texel alone. Position 0.5 in
// both directions averages all four. Positions outside the texture are held at the nearest edge
// texel and don't wrap round.
TEST(RasterSample, EdgeTexelsAndBilinearBlend) {
  const Texture tex = texture_2x2();
  const SampleCase cases[] = {
      {"u = v = 0 reads the first texel", 0, 0, {1, 0, 0, 1}},
      {"u = v = 1 reads the last texel", 1, 1, {1, 1, 1, 1}},
      {"u = 1, v = 0", 1, 0, {0, 1, 0, 1}},
      {"u = 0, v = 1", 0, 1, {0, 0, 1, 1}},
      {"texel centre", 0.25f, 0.75f, {0, 0, 1, 1}},
      {"between all four", 0.5f, 0.5f, {0.5f, 0.5f, 0.5f, 1}},
      {"halfway along the top row", 0.5f, 0.25f, {0.5f, 0.5f, 0, 1}},
      {"outside is held at the edge", -3, 7, {0, 0, 1, 1}},
      {"NaN reads the first texel", NaN, NaN, {1, 0, 0, 1}},
  };
  for (const auto& c : cases) {
    Canvas canvas = Canvas::make(1, 1);
    // All three corners share one texture position, so interpolation can't move it and the pixel
    // samples exactly the point under test.
    canvas.fill(ALL, vert(0, 0, WHITE, c.u, c.v), vert(3, 0, WHITE, c.u, c.v), vert(0, 3, WHITE, c.u, c.v), &tex);
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(canvas.pixels[0][k], c.expected[k], 1e-6f) << c.name << " channel " << k;
  }
}

// A one-texel column has no right-hand neighbour to blend with, so u = 1 must stay on column 0.
// The texel multiplies the premultiplied tint: white keeps it, and opaque black removes the colour
// but leaves alpha at 128/255. A texture without pixels must act like a null pointer and not be
// indexed.
TEST(RasterSample, OneTexelWideTexturesAndEmptyOnes) {
  Texture column;
  column.apply(ImageDelta{ui::ColorImage::from_rgba(1, 2, std::vector<uint8_t>{0, 0, 0, 255, 255, 255, 255, 255}),
                          std::nullopt});
  Texture empty;
  const ImU32 tint = IM_COL32(0, 128, 0, 128);
  struct Case {
    const char* name;
    const Texture* tex;
    float u, v;
    Px expected;
  } cases[] = {
      {"u = 1 on a one-texel column", &column, 1, 1, {0, 128.0f / 255, 0, 128.0f / 255}},
      {"top texel", &column, 0, 0, {0, 0, 0, 128.0f / 255}},
      {"empty texture draws untextured", &empty, 0.5f, 0.5f, {0, 128.0f / 255, 0, 128.0f / 255}},
      {"no texture draws untextured", nullptr, 0.5f, 0.5f, {0, 128.0f / 255, 0, 128.0f / 255}},
  };
  for (const auto& c : cases) {
    Canvas canvas = Canvas::make(1, 1);
    canvas.fill(ALL, vert(0, 0, tint, c.u, c.v), vert(3, 0, tint, c.u, c.v), vert(0, 3, tint, c.u, c.v), c.tex);
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(canvas.pixels[0][k], c.expected[k], 1e-6f) << c.name << " channel " << k;
  }
}

// --- Whole frames from the toolkit ---------------------------------------

// A bare toolkit context with its default font, the atlas handed over as a
// font coverage update, the way the headless runner does it.
class RasterFrame : public ::testing::Test {
 protected:
  static constexpr int W = 96;
  static constexpr int H = 48;

  // Order matters here. The display size must be set and the atlas built before NewFrame, which
  // ImGui checks. Clearing IniFilename keeps ImGui from reading or writing a settings file during
  // the tests.
  void SetUp() override {
    ctx_ = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(W, H);
    unsigned char* alpha = nullptr;
    int aw = 0, ah = 0;
    io.Fonts->GetTexDataAsAlpha8(&alpha, &aw, &ah);
    // The draw commands carry this id, so it has to equal the key under which the atlas is stored
    // in textures_, or text would be drawn as untextured blocks.
    io.Fonts->SetTexID(FONT_ID);
    const auto uw = static_cast<uint32_t>(aw), uh = static_cast<uint32_t>(ah);
    const std::vector<TextureUpdate> updates = {
        {FONT_ID, ImageDelta{ui::FontImage::from_alpha8(uw, uh, {alpha, size_t{uw} * uh}), std::nullopt}}};
    ui::app_icon::apply_updates(textures_, updates);
    ImGui::NewFrame();
  }
  void TearDown() override { ImGui::DestroyContext(ctx_); }

  // Closes the frame opened in SetUp, so a test calls it once, after its last draw call. The
  // result belongs to the context and must not be used after TearDown destroys it.
  ImDrawData* render() {
    ImGui::Render();
    return ImGui::GetDrawData();
  }

  static inline const ImTextureID FONT_ID = reinterpret_cast<ImTextureID>(uintptr_t{1});
  ImGuiContext* ctx_ = nullptr;
  TextureMap textures_;
};

// Pixels lie row by row at four bytes each, so (10, 5) at width 96 starts at (5 * 96 + 10) * 4 =
// 1960. Nothing checks the range.
std::array<uint8_t, 4> byte_px(const std::vector<uint8_t>& rgba, int w, int x, int y) {
  const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
  return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

TEST_F(RasterFrame, DrawsShapesAndTextLikeTheWindow) {
  ImDrawList* bg = ImGui::GetBackgroundDrawList();
  bg->AddRectFilled(ImVec2(2, 2), ImVec2(10, 6), IM_COL32(0, 0, 255, 255));
  bg->AddText(ImVec2(20, 10), WHITE, "Halcyra");
  // An image whose texture the rasterizer never heard of draws its tint only.
  bg->AddImage(reinterpret_cast<ImTextureID>(uintptr_t{99}), ImVec2(2, 20), ImVec2(6, 24), ImVec2(0, 0),
               ImVec2(1, 1), IM_COL32(255, 0, 0, 255));
  // Paint callbacks are skipped.
  bg->AddCallback([](const ImDrawList*, const ImDrawCmd*) { std::abort(); }, nullptr);
  const auto rgba = ui::app_icon::rasterize_frame(W, H, *render(), textures_);
  ASSERT_EQ(rgba.size(), size_t{W} * H * 4);

  EXPECT_EQ(byte_px(rgba, W, 2, 2), (std::array<uint8_t, 4>{0, 0, 255, 255}));
  // The rectangle spans x from 2 to 10 and y from 2 to 6, so (9, 5) is its last pixel and x = 10
  // is already outside.
  EXPECT_EQ(byte_px(rgba, W, 9, 5), (std::array<uint8_t, 4>{0, 0, 255, 255}));
  EXPECT_EQ(byte_px(rgba, W, 10, 5), (std::array<uint8_t, 4>{0, 0, 0, 0}));
  EXPECT_EQ(byte_px(rgba, W, 3, 21), (std::array<uint8_t, 4>{255, 0, 0, 255}));

  // White text: every touched pixel is white at some coverage, and some are solid.
  size_t inked = 0, solid = 0;
  // Starts just above and to the left of the text at (20, 10), a region that neither the blue nor
  // the red shape reaches.
  for (int y = 8; y < H; ++y)
    for (int x = 18; x < W; ++x) {
      const auto p = byte_px(rgba, W, x, y);
      if (p[3] == 0) continue;
      ++inked;
      if (p[3] == 255) ++solid;
      // Colour is divided by alpha on output, so even faintly covered pixels of white text must
      // read as full white.
      EXPECT_EQ(p[0], 255);
      EXPECT_EQ(p[1], 255);
      EXPECT_EQ(p[2], 255);
    }
  // Loose lower limits, so the test shows that glyphs were drawn without fixing their exact shape.
  EXPECT_GT(inked, 40u);
  EXPECT_GT(solid, 5u);
}

TEST_F(RasterFrame, HonoursTheFramesOriginAndScale) {
  ImGui::GetBackgroundDrawList()->AddRectFilled(ImVec2(20, 10), ImVec2(24, 12), WHITE);
  // Copies the frame description so that origin and scale can be changed here; the draw lists it
  // points to still belong to the context.
  ImDrawData frame = *render();
  // Points are mapped as (point - DisplayPos) * FramebufferScale: (20 - 16) * 2 = 8 and (10 - 8) *
  // 2 = 4.
  frame.DisplayPos = ImVec2(16, 8);
  frame.FramebufferScale = ImVec2(2, 2);
  const auto rgba = ui::app_icon::rasterize_frame(W, H, frame, textures_);
  // (20,10)-(24,12) becomes (8,4)-(16,8).
  EXPECT_EQ(byte_px(rgba, W, 8, 4)[3], 255);
  EXPECT_EQ(byte_px(rgba, W, 15, 7)[3], 255);
  EXPECT_EQ(byte_px(rgba, W, 16, 7)[3], 0);
  EXPECT_EQ(byte_px(rgba, W, 7, 4)[3], 0);
}

TEST_F(RasterFrame, IgnoresAnIncompleteLastIndexGroup) {
  ImDrawList* bg = ImGui::GetBackgroundDrawList();
  // Reserves four indices but only three vertices, so the draw command's index count isn't a
  // multiple of three.
  bg->PrimReserve(4, 3);
  // The atlas texel at this position is solid white, so the triangle keeps its vertex colour.
  const ImVec2 uv = ImGui::GetIO().Fonts->TexUvWhitePixel;
  bg->PrimWriteVtx(ImVec2(0, 0), uv, WHITE);
  bg->PrimWriteVtx(ImVec2(4, 0), uv, WHITE);
  bg->PrimWriteVtx(ImVec2(0, 4), uv, WHITE);
  // Writing three vertices has moved the running index on by three, so stepping back gives the
  // first of them.
  const ImDrawIdx base = static_cast<ImDrawIdx>(bg->_VtxCurrentIdx - 3);
  bg->PrimWriteIdx(base);
  bg->PrimWriteIdx(static_cast<ImDrawIdx>(base + 1));
  bg->PrimWriteIdx(static_cast<ImDrawIdx>(base + 2));
  // Far beyond the vertex list, so reading it would trip the index check that the last test
  // exercises.
  bg->PrimWriteIdx(60000);  // a stray fourth index, never used
  const auto rgba = ui::app_icon::rasterize_frame(W, H, *render(), textures_);
  EXPECT_EQ(byte_px(rgba, W, 1, 1), (std::array<uint8_t, 4>{255, 255, 255, 255}));
}

using RasterFrameDeathTest = RasterFrame;

// The alias gives this suite a name ending in DeathTest, which googletest runs ahead of other
// suites.
TEST_F(RasterFrameDeathTest, AnIndexPastTheVerticesStops) {
  ImGui::GetBackgroundDrawList()->AddRectFilled(ImVec2(2, 2), ImVec2(10, 6), WHITE);
  ImDrawData* frame = render();
  ImDrawList* list = frame->CmdLists[0];
  // Valid indices end at Size - 1, so Size is the smallest one out of range. It catches a check
  // that is off by one, which a very large index would not.
  list->IdxBuffer[list->IdxBuffer.Size - 1] = static_cast<ImDrawIdx>(list->VtxBuffer.Size);
  EXPECT_DEATH(ui::app_icon::rasterize_frame(W, H, *frame, textures_), "mesh index past the vertex list");
}

}  // namespace

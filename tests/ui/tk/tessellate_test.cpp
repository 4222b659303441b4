// Painters checked through the vertices they write into an ImDrawList.
#include "ui/tk/tessellate.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <initializer_list>
#include <optional>
#include <tuple>
#include <type_traits>
#include <variant>
#include <vector>

#include "drawn.hpp"
#include "headless.hpp"
#include "ui/offscreen/app_icon.hpp"
#include "ui/offscreen/raster.hpp"
#include "ui/tk/painter.hpp"
#include "ui/tk/tessellation.hpp"

namespace tk = ui::tk;
using tk::Color32;
using tk::Rect;

namespace {

// Test colours double as labels: the helpers below find a shape's vertices by exact colour, so
// shapes that must be told apart in one list need different colours.
constexpr Color32 RED{200, 10, 20, 255};
constexpr Color32 GLOW{90, 60, 30, 0};  // additive

// A draw list detached from any frame, ready for primitives.
struct List {
  // Declared before the list, which keeps a pointer to it: members are built in this order and
  // destroyed in reverse, so the shared data outlives its user.
  ImDrawListSharedData shared;
  ImDrawList list{&shared};

  // The shared values come first because the list reads them, the full-screen clip among them. The
  // reset must precede the flag and both pushes, since it sets the flags anew and empties the clip
  // and texture stacks.
  explicit List(bool vtx_offset = true) {
    shared.TexUvWhitePixel = ImVec2(0.25f, 0.75f);
    shared.ClipRectFullscreen = ImVec4(-8192, -8192, 8192, 8192);
    shared.CurveTessellationTol = 1.25f;
    list._ResetForNewFrame();
    // Lets a command start at its own base vertex, so one list can hold more vertices than 16-bit
    // indices can name. The tests that split large meshes and lines depend on it.
    if (vtx_offset) list.Flags |= ImDrawListFlags_AllowVtxOffset;
    list.PushClipRectFullScreen();
    list.PushTextureID(tk::DEFAULT_ATLAS_ID);
  }
  int vtx() const { return list.VtxBuffer.Size; }
  int idx() const { return list.IdxBuffer.Size; }
  Color32 col(int i) const { return Color32::from_im(list.VtxBuffer[i].col); }
  int count(Color32 c) const {
    int n = 0;
    for (const ImDrawVert& v : list.VtxBuffer) n += Color32::from_im(v.col) == c;
    return n;
  }
  // Every vertex is either transparent or one of the given colours.
  bool only(std::initializer_list<Color32> allowed) const {
    for (const ImDrawVert& v : list.VtxBuffer) {
      const Color32 c = Color32::from_im(v.col);
      bool ok = c == tk::TRANSPARENT;
      for (Color32 a : allowed) ok = ok || c == a;
      if (!ok) return false;
    }
    return true;
  }
  // Every index names an existing vertex relative to its command's offset.
  bool indices_in_range() const {
    for (const ImDrawCmd& cmd : list.CmdBuffer)
      for (unsigned e = 0; e < cmd.ElemCount; ++e)
        if (cmd.VtxOffset + list.IdxBuffer[int(cmd.IdxOffset + e)] >= unsigned(list.VtxBuffer.Size)) return false;
    return true;
  }
  // Grows from the empty rectangle, so the first matching vertex sets the bounds by itself. If no
  // vertex has the colour, the empty rectangle comes back.
  Rect bounds_of(Color32 c) const {
    Rect r = Rect::nothing();
    for (const ImDrawVert& v : list.VtxBuffer)
      if (Color32::from_im(v.col) == c) r = r.union_with({v.pos, v.pos});
    return r;
  }
};

// With y pointing down, this corner order runs clockwise on screen. The reversed order gives the
// same square with the opposite winding, on which an edge's outward direction depends.
std::vector<ImVec2> square(float x0, float y0, float s, bool clockwise = true) {
  std::vector<ImVec2> p{{x0, y0}, {x0 + s, y0}, {x0 + s, y0 + s}, {x0, y0 + s}};
  if (!clockwise) std::reverse(p.begin(), p.end());
  return p;
}

}  // namespace

// Run for both windings, because a fringe built from edge normals would turn inward for one of
// them if the winding were not taken into account.
TEST(Tessellate, ConvexFillHasTransparentFringe) {
  for (bool clockwise : {true, false}) {
    List l;
    tk::fill_convex(l.list, square(10, 10, 20, clockwise), RED);
    // An inner and an outer vertex per corner; a fan plus two triangles per edge.
    EXPECT_EQ(l.vtx(), 8);
    // Four corners fan into 2 triangles, 6 indices. Each of the 4 edges adds a fringe quad of 2
    // triangles, 24 indices, so the total is 30.
    EXPECT_EQ(l.idx(), 3 * 2 + 6 * 4);
    EXPECT_EQ(l.count(RED), 4);
    EXPECT_EQ(l.count(tk::TRANSPARENT), 4);
    // The fringe straddles the edge: coloured half a pixel in, clear half a pixel out.
    EXPECT_EQ(l.bounds_of(RED), Rect::from_xyxy(10.5f, 10.5f, 29.5f, 29.5f)) << clockwise;
    EXPECT_EQ(l.bounds_of(tk::TRANSPARENT), Rect::from_xyxy(9.5f, 9.5f, 30.5f, 30.5f)) << clockwise;
  }
}

// Input that encloses no area, or holds a coordinate that is not a number, must leave the list
// empty instead of writing vertices that cannot be drawn.
TEST(Tessellate, DegenerateInputDrawsNothing) {
  struct Case {
    const char* name;
    std::vector<ImVec2> pts;
  };
  const std::vector<Case> cases = {
      {"empty", {}},
      {"two points", {{0, 0}, {5, 5}}},
      {"repeated point", {{1, 1}, {1, 1}, {1, 1}, {1, 1}}},
      {"nan", {{NAN, 0}, {1, 1}, {2, 0}}},
  };
  for (const Case& k : cases) {
    List l;
    tk::fill_convex(l.list, k.pts, RED);
    EXPECT_EQ(l.vtx(), 0) << k.name;
    // Passes at most the first point of the case: one point has no segment to stroke. The minimum
    // keeps the range valid for the empty case, where it becomes zero points.
    tk::stroke_path(l.list, std::vector<ImVec2>(k.pts.begin(), k.pts.begin() + std::min<std::size_t>(1, k.pts.size())),
                    false, {2, RED});
    EXPECT_EQ(l.vtx(), 0) << k.name;
  }
}

TEST(Tessellate, RepeatedCornersAreDropped) {
  // A chamfer with cut 0 repeats two corners; the result is the plain quad.
  List l;
  // Six points come in. (10, 10) repeats its neighbour and the final (0, 0) repeats the first
  // point, so the check has to wrap around the end. Four corners remain, with two vertices each.
  tk::fill_convex(l.list, std::vector<ImVec2>{{0, 0}, {10, 0}, {10, 10}, {10, 10}, {0, 10}, {0, 0}}, RED);
  EXPECT_EQ(l.vtx(), 8);
}

// The vertex and index counts per point are fixed by the width alone; closing the path changes
// only how many points and segments there are.
TEST(Tessellate, StrokeVertexLayouts) {
  struct Case {
    const char* name;
    float width;
    bool closed;
    int per_point;
    int quads_per_segment;
    Color32 body;
  };
  const std::vector<Case> cases = {
      // wider than the fringe: two coloured edges, two clear fringes
      {"thick open", 3.0f, false, 4, 3, RED},
      {"thick closed", 3.0f, true, 4, 3, RED},
      // a hairline: one centre vertex faded by its width, clear on both sides
      {"hairline", 0.5f, false, 3, 2, ui::tk::scale(RED, 0.5f)},
      {"hairline closed", 0.5f, true, 3, 2, ui::tk::scale(RED, 0.5f)},
  };
  const std::vector<ImVec2> pts = square(0, 0, 10);
  for (const Case& k : cases) {
    List l;
    tk::stroke_path(l.list, pts, k.closed, {k.width, RED});
    // The repeated first point gets vertices of its own, so the square has 5 points and 4 segments
    // when closed. A thick closed stroke then has 5 * 4 = 20 vertices and 4 * 3 * 6 = 72 indices,
    // a closed hairline 15 and 48.
    const int points = k.closed ? 5 : 4;  // a closed path repeats its first point
    const int segments = k.closed ? 4 : 3;
    EXPECT_EQ(l.vtx(), points * k.per_point) << k.name;
    EXPECT_EQ(l.idx(), segments * k.quads_per_segment * 6) << k.name;
    EXPECT_TRUE(l.only({k.body})) << k.name;
    // Both layouts end in one clear vertex on either side of the path, hence two a point. The
    // layouts differ only in the coloured vertices between them: two for a thick line, one for a
    // hairline.
    EXPECT_EQ(l.count(tk::TRANSPARENT), points * 2) << k.name;
  }
}

// Half the width is 2, so the edges lie at y 8 and 12. The solid part stops half a pixel inside
// them, at 8.5 and 11.5, and the fade ends half a pixel outside, at 7.5 and 12.5. The open ends
// get no fringe: x stays 0 to 100.
TEST(Tessellate, ThickStrokeStraddlesThePath) {
  List l;
  tk::stroke_path(l.list, std::vector<ImVec2>{{0, 10}, {100, 10}}, false, {4, RED});
  EXPECT_EQ(l.bounds_of(RED), Rect::from_xyxy(0, 8.5f, 100, 11.5f));
  EXPECT_EQ(l.bounds_of(tk::TRANSPARENT), Rect::from_xyxy(0, 7.5f, 100, 12.5f));
}

TEST(Tessellate, AdditiveColoursAreDrawn) {
  // Alpha 0 with colour adds light; it must not be skipped like ImGui skips it.
  List l;
  tk::fill_convex(l.list, square(0, 0, 10), GLOW);
  EXPECT_EQ(l.count(GLOW), 4);
  List clear;
  // Here the colour channels are zero as well as the alpha, so drawing it would add nothing. The
  // decision to skip rests on the whole colour, not on the alpha alone.
  tk::fill_convex(clear.list, square(0, 0, 10), tk::TRANSPARENT);
  EXPECT_EQ(clear.vtx(), 0);
}

TEST(Tessellate, SoftRectangleFadesAcrossTheEdge) {
  List l;
  tk::fill_rect(l.list, Rect::from_xyxy(0, 0, 100, 40), {}, RED, 10.0f);
  // Solid core blur / 2 inside, fading to clear blur / 2 outside.
  EXPECT_EQ(l.bounds_of(RED), Rect::from_xyxy(5, 5, 95, 35));
  const Rect outer = l.bounds_of(tk::TRANSPARENT);
  // The outer ring is compared with a tolerance, since its coordinates may carry float rounding.
  EXPECT_NEAR(outer.min.x, -5, 1e-3);
  EXPECT_NEAR(outer.max.y, 45, 1e-3);
  // Solid and clear vertices come in pairs, one on each side of the fade, so equal counts mean the
  // whole border fades.
  EXPECT_EQ(l.count(RED), l.count(tk::TRANSPARENT));
  EXPECT_TRUE(l.only({RED}));
}

TEST(Tessellate, SoftRectangleBlurHeldToSmallerSide) {
  List l;
  // Blur 30 would put the core 15 inside each edge, past the middle of a rectangle 8 high, and
  // turn it inside out. Held to 8 the inset is 4, so the core's top and bottom meet at y 4 and the
  // fade ends at -4.
  tk::fill_rect(l.list, Rect::from_xyxy(0, 0, 100, 8), {}, RED, 30.0f);
  // Blur 8 at most: the core is a line along the middle.
  const Rect core = l.bounds_of(RED);
  EXPECT_NEAR(core.min.y, 4, 1e-3);
  EXPECT_NEAR(core.max.y, 4, 1e-3);
  EXPECT_NEAR(l.bounds_of(tk::TRANSPARENT).min.y, -4, 1e-3);
}

TEST(Tessellate, RoundedRectFillAndStroke) {
  List l;
  tk::tessellate(l.list, tk::RectShape{Rect::from_xyxy(0, 0, 60, 30), tk::CornerRadius::same(8), RED, {1, GLOW}, 0});
  // A fill with square corners has four solid vertices, as in the convex test. More than 8 can
  // only come from corners that were rounded.
  EXPECT_GT(l.count(RED), 8);   // arcs at the corners
  EXPECT_GT(l.count(GLOW), 0);  // the outline draws after the fill
  EXPECT_TRUE(l.only({RED, GLOW}));
  EXPECT_TRUE(l.indices_in_range());
}

// The segment count has a floor of 8 for tiny radii and a ceiling of 512 for huge ones, and grows
// in between. A filled circle spends an inner and an outer vertex on each segment, so its size
// follows from that count.
TEST(Tessellate, CirclesScaleTheirSegments) {
  EXPECT_EQ(tk::circle_segments(0.1f), 8);
  EXPECT_LT(tk::circle_segments(3), tk::circle_segments(30));
  EXPECT_LE(tk::circle_segments(1e6f), 512);
  List l;
  tk::tessellate(l.list, tk::circle_filled({50, 50}, 20, RED));
  EXPECT_EQ(l.vtx(), 2 * tk::circle_segments(20));
  List none;
  tk::tessellate(none.list, tk::circle_filled({50, 50}, 0, RED));
  EXPECT_EQ(none.vtx(), 0);
}

// Alpha is scaled along with red, green and blue, so a faded shape covers less as it gets dimmer.
// At opacity 0 no vertices are written at all, not even clear ones.
TEST(Tessellate, OpacityScalesEveryChannel) {
  List l;
  tk::tessellate(l.list, tk::convex_polygon(square(0, 0, 10), RED, {}), 0.5f);
  EXPECT_EQ(l.count(ui::tk::scale(RED, 0.5f)), 4);
  List none;
  tk::tessellate(none.list, tk::convex_polygon(square(0, 0, 10), RED, {}), 0.0f);
  EXPECT_EQ(none.vtx(), 0);
}

// A triangle naming vertex 7 of 3 would read past the mesh, so it is dropped alone. The valid
// triangle and the colours of its corners, the additive one included, come through unchanged.
TEST(Tessellate, MeshKeepsColoursAndDropsBadTriangles) {
  tk::MeshShape m;
  m.add_vertex({0, 0}, RED);
  m.add_vertex({10, 0}, GLOW);
  m.add_vertex({0, 10}, tk::WHITE);
  m.add_triangle(0, 1, 2);
  m.add_triangle(0, 1, 7);  // names a vertex that does not exist
  List l;
  tk::add_mesh(l.list, m);
  EXPECT_EQ(l.vtx(), 3);
  EXPECT_EQ(l.idx(), 3);
  EXPECT_EQ(l.col(0), RED);
  EXPECT_EQ(l.col(1), GLOW);
  EXPECT_TRUE(tk::same_point(l.list.VtxBuffer[0].uv, ImVec2(0.25f, 0.75f)));  // untextured: the white texel
}

TEST(Tessellate, BigMeshSplitsUnder64KVertices) {
  // A 300 x 300 grid: 90,601 vertices, more than 16-bit indices reach.
  const int n = 300;
  tk::MeshShape m;
  for (int y = 0; y <= n; ++y)
    for (int x = 0; x <= n; ++x) m.add_vertex({float(x), float(y)}, RED);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      // Top left corner of the cell. A row holds n + 1 = 301 vertices, so a + n + 1 is the vertex
      // right below. The two triangles share the diagonal from a + 1 to a + n + 1 and fill the
      // cell without overlap.
      const uint32_t a = uint32_t(y * (n + 1) + x);
      m.add_triangle(a, a + 1, a + n + 1);
      m.add_triangle(a + 1, a + n + 2, a + n + 1);
    }
  List l;
  tk::add_mesh(l.list, m);
  // 300 * 300 cells of two triangles make 540,000 indices. The exact count shows that the split
  // neither loses a triangle nor draws one twice.
  EXPECT_EQ(l.idx(), n * n * 6);
  EXPECT_GE(l.list.CmdBuffer.Size, 2);
  EXPECT_TRUE(l.indices_in_range());
  EXPECT_GT(l.vtx(), (n + 1) * (n + 1));  // vertices shared across a cut are copied
}

// The cut falls between segments: 39,999 segments of 3 quads give 719,982 indices, so none is
// missing or doubled where two pieces meet.
TEST(Tessellate, LongPolylineSplitsUnder64KVertices) {
  std::vector<ImVec2> pts;
  for (int i = 0; i < 40000; ++i) pts.emplace_back(float(i) * 0.1f, float(i % 7));
  List l;
  tk::stroke_path(l.list, pts, false, {2, RED});
  // Pieces share their end points: a few more than 4 vertices a point.
  EXPECT_GE(l.vtx(), 4 * 40000);
  EXPECT_EQ(l.idx(), (40000 - 1) * 18);
  // 160,000 vertices at no more than 65,536 to a command need at least three commands.
  EXPECT_GE(l.list.CmdBuffer.Size, 3);
  EXPECT_TRUE(l.indices_in_range());
}

// The two rectangles differ in colour, so the counts tell which one was written. The outer one
// must leave no vertices at all, not merely be hidden by the clip rectangle at drawing time.
TEST(Painter, SkipsShapesOutsideItsClip) {
  auto& ctx = tk::headless::shared_context();
  const auto out = tk::headless::paint_frame(ctx, [](const tk::Painter& p) {
    const tk::Painter clipped = p.with_clip_rect(Rect::from_xyxy(0, 0, 100, 100));
    clipped.rect_filled(Rect::from_xyxy(200, 200, 220, 220), {}, RED);  // outside: skipped
    clipped.rect_filled(Rect::from_xyxy(10, 10, 20, 20), {}, GLOW);     // inside
  });
  const ImDrawList& fg = tk::headless::foreground(out);
  int red = 0, glow = 0;
  for (const ImDrawVert& v : fg.VtxBuffer) {
    red += Color32::from_im(v.col) == RED;
    glow += Color32::from_im(v.col) == GLOW;
  }
  EXPECT_EQ(red, 0);
  // These are the inner corners of the small rectangle. Its outer ones are clear and so do not
  // match the colour.
  EXPECT_EQ(glow, 4);
  // The shape drew under the painter's clip rectangle.
  bool clipped = false;
  // Commands without elements are passed over: a clip rectangle set on a command that draws
  // nothing would prove nothing about the shape.
  for (const ImDrawCmd& cmd : fg.CmdBuffer)
    if (cmd.ElemCount > 0 && cmd.ClipRect.z == 100 && cmd.ClipRect.w == 100) clipped = true;
  EXPECT_TRUE(clipped);
}

// Opacities multiply along the chain: 0.5 * 0.5 = 0.25, and 255 * 0.25 = 63.75 rounds to 64 in
// each channel. The rectangle at opacity 0 writes nothing, so the 8 vertices are the white one's
// four inner and four outer corners.
TEST(Painter, OpacityMultipliesDown) {
  auto& ctx = tk::headless::shared_context();
  const auto out = tk::headless::paint_frame(ctx, [](const tk::Painter& p) {
    p.with_opacity(0.5f).with_opacity(0.5f).rect_filled(Rect::from_xyxy(10, 10, 20, 20), {}, tk::WHITE);
    p.with_opacity(0.0f).rect_filled(Rect::from_xyxy(10, 10, 20, 20), {}, RED);
  });
  const ImDrawList& fg = tk::headless::foreground(out);
  ASSERT_EQ(fg.VtxBuffer.Size, 8);
  EXPECT_EQ(Color32::from_im(fg.VtxBuffer[0].col), (Color32{64, 64, 64, 64}));
}

// Clearness is judged over a triangle's three corners: 0, 1, 2 are clear and that triangle goes,
// while 1, 3, 2 reaches the dark corner 3 and must stay, or the fade towards it would vanish.
TEST(Tessellate, MeshDropsTrianglesWhoseCornersAreAllClear) {
  // A vignette's clear middle: triangles that add nothing are not drawn, the
  // ones reaching a coloured corner are.
  tk::MeshShape m;
  m.add_vertex({0, 0}, tk::TRANSPARENT);
  m.add_vertex({10, 0}, tk::TRANSPARENT);
  m.add_vertex({0, 10}, tk::TRANSPARENT);
  m.add_vertex({10, 10}, Color32::from_black_alpha(90));
  m.add_triangle(0, 1, 2);
  m.add_triangle(1, 3, 2);
  List l;
  tk::add_mesh(l.list, m);
  EXPECT_EQ(l.idx(), 3);
  // Faded to nothing by the opacity counts as clear too.
  List faded;
  tk::add_mesh(faded.list, m, 0.0f);
  EXPECT_EQ(faded.idx(), 0);
}

// The texture of the first command drawing a vertex of this colour.
std::optional<ImTextureID> texture_of_colour(const ImDrawList& list, Color32 c) {
  // Searches through the indices rather than the vertex buffer, because only a command's elements
  // tie a vertex to a texture. The empty optional keeps "colour not drawn" apart from every
  // texture id, a null one included.
  for (const ImDrawCmd& cmd : list.CmdBuffer)
    for (unsigned i = 0; i < cmd.ElemCount; ++i)
      if (Color32::from_im(list.VtxBuffer[int(cmd.VtxOffset + list.IdxBuffer[int(cmd.IdxOffset + i)])].col) == c)
        return cmd.TextureId;
  return std::nullopt;
}

// Each item has its own colour, by which its texture is looked up afterwards. The lookups compare
// optionals, so an item that was not drawn at all fails the test instead of passing for
// untextured.
TEST(Painter, BigShapesGoUntexturedTextAndSmallShapesKeepTheAtlas) {
  auto& ctx = tk::headless::shared_context();
  const auto out = tk::headless::paint_frame(ctx, [](const tk::Painter& p) {
    p.rect_filled(Rect::from_xyxy(0, 0, 400, 300), {}, RED);     // big
    p.rect_filled(Rect::from_xyxy(10, 10, 20, 20), {}, GLOW);    // small
    p.text({30, 30}, tk::Align2::left_top(), "Vantor", tk::FontId{14.0f, ui::theme::semibold()}, tk::WHITE);
  });
  const auto texture_of = [&](Color32 c) { return texture_of_colour(tk::headless::foreground(out), c); };
  EXPECT_EQ(texture_of(RED), std::optional<ImTextureID>(tk::UNTEXTURED));
  EXPECT_EQ(texture_of(GLOW), std::optional<ImTextureID>(out.atlas.id));
  EXPECT_EQ(texture_of(tk::WHITE), std::optional<ImTextureID>(out.atlas.id));
}

// The dot and the 10 x 10 square are small enough to keep the atlas under an ordinary painter, so
// finding them untextured is the work of the flat setting. The square also goes through a derived
// painter, which must carry that setting on.
TEST(Painter, AFlatPainterLeavesOnlyTextWithTheAtlas) {
  auto& ctx = tk::headless::shared_context();
  const auto out = tk::headless::paint_frame(ctx, [](const tk::Painter& p) {
    const tk::Painter flat = p.with_flat_shapes();
    flat.circle_filled({15, 15}, 1.5f, GLOW);  // a dot: small
    flat.text({30, 30}, tk::Align2::left_top(), "Vantor", tk::FontId{14.0f, ui::theme::semibold()}, tk::WHITE);
    flat.with_clip_rect(Rect::from_xyxy(0, 0, 100, 100)).rect_filled(Rect::from_xyxy(50, 50, 60, 60), {}, RED);
  });
  const auto texture_of = [&](Color32 c) { return texture_of_colour(tk::headless::foreground(out), c); };
  EXPECT_EQ(texture_of(GLOW), std::optional<ImTextureID>(tk::UNTEXTURED));
  // Kept by a painter made from it.
  EXPECT_EQ(texture_of(RED), std::optional<ImTextureID>(tk::UNTEXTURED));
  EXPECT_EQ(texture_of(tk::WHITE), std::optional<ImTextureID>(out.atlas.id));
}

// Three conditions together describe a proper cutting: the number of pieces, no piece reaching
// into the hole, and an exact total area. Overlapping pieces would raise the area and gaps would
// lower it. For the band, 10 rows above and 10 below leave 100 * 20 = 2,000.
TEST(Painter, RectsAroundAHole) {
  struct Case {
    const char* name;
    Rect hole;
    std::size_t pieces;
    float area;  // of the pieces together
  };
  const Rect outer = Rect::from_xyxy(0, 0, 100, 50);
  const Case cases[] = {
      {"band across", Rect::from_xyxy(-10, 10, 110, 40), 2, 100.0f * 20.0f},
      {"inside", Rect::from_xyxy(10, 10, 30, 20), 4, 5000.0f - 200.0f},
      {"covers all", Rect::from_xyxy(-1, -1, 101, 51), 0, 0.0f},
      {"apart", Rect::from_xyxy(200, 0, 300, 50), 1, 5000.0f},
      {"left edge", Rect::from_xyxy(0, 0, 40, 50), 1, 60.0f * 50.0f},
  };
  for (const Case& c : cases) {
    // A hole that covers the outer rectangle leaves no pieces, and one that misses it gives the
    // outer rectangle back as a single piece. A hole along one edge yields no pieces of zero
    // width.
    const std::vector<Rect> got = tk::rects_around(outer, c.hole);
    EXPECT_EQ(got.size(), c.pieces) << c.name;
    float area = 0.0f;
    for (const Rect& r : got) {
      area += r.width() * r.height();
      EXPECT_FALSE(r.intersects(c.hole)) << c.name;
    }
    EXPECT_FLOAT_EQ(area, c.area) << c.name;
  }
}

TEST(Painter, PaintAroundDrawsNothingUnderTheHoleAndAllElse) {
  auto& ctx = tk::headless::shared_context();
  const Rect hole = Rect::from_xyxy(40, 30, 160, 90);
  // The opaque red rectangle spans the whole screen, hole included, so where it is wrongly painted
  // into the hole the alpha there is no longer 0.
  auto scene = [](const tk::Painter& p) {
    p.rect_filled(Rect::from_xyxy(0, 0, 200, 120), {}, RED);
    p.circle_filled({100, 60}, 70.0f, GLOW);
    p.text({5, 5}, tk::Align2::left_top(), "Halcyra", tk::FontId{14.0f, ui::theme::semibold()}, tk::WHITE);
  };
  // Renders the scene to pixels, either directly or around the hole, with the same two marks
  // painted before and after it. Comparing pictures rather than vertices leaves the painter free
  // to cut the scene into pieces in any way.
  auto raster = [&](bool around) {
    const tk::FrameInput in = tk::headless::screen(200, 120);
    tk::FrameOutput out;
    for (int i = 0; i < 2; ++i)  // the second frame with the text size baked
      out = tk::run_frame(ctx, in, [&](tk::Context& c) {
        // Something painted before and after, which must stay as it is.
        const tk::Painter p = tk::layer_painter(c, tk::Layer::Foreground);
        // Lies wholly inside the hole and is painted first, so it survives only if painting around
        // the hole leaves alone what is already there.
        p.rect_filled(Rect::from_xyxy(50, 40, 60, 50), {}, tk::WHITE);
        if (around) tk::paint_around(p, hole, scene);
        else scene(p);
        // Straddles the hole's lower right corner at (160, 90) and is painted last, so it shows
        // whether the clip set for the scene has been lifted again.
        p.rect_filled(Rect::from_xyxy(150, 80, 170, 100), {}, Color32::from_rgb(0, 200, 0));
      });
    ui::app_icon::TextureMap textures;
    ui::app_icon::apply_updates(textures, ui::app_icon::frame_texture_updates(out));
    return ui::app_icon::rasterize_frame(200, 120, *out.draw_data, textures);
  };
  const std::vector<uint8_t> all = raster(false), around = raster(true);
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 200; ++x) {
      // Four bytes a pixel, in rows of 200. Pixel (55, 45) starts at (45 * 200 + 55) * 4 = 36,220.
      const std::size_t i = std::size_t(y * 200 + x) * 4;
      const bool in_hole = x >= 40 && x < 160 && y >= 30 && y < 90;
      const bool before = x >= 50 && x < 60 && y >= 40 && y < 50;
      const bool after = x >= 150 && x < 170 && y >= 80 && y < 100;
      // Hole pixels under one of the two marks fall through both branches, since there the marks'
      // own colour is expected. One pixel of each mark is checked after the loop.
      if (in_hole && !before && !after) {
        ASSERT_EQ(around[i + 3], 0) << x << "," << y;  // nothing painted there
      } else if (!in_hole) {
        for (int k = 0; k < 4; ++k) ASSERT_EQ(around[i + k], all[i + k]) << x << "," << y;
      }
    }
  // What came before and after the backdrop is whole, in the hole too.
  const std::size_t w = std::size_t(45 * 200 + 55) * 4, g = std::size_t(85 * 200 + 155) * 4;
  // (55, 45) lies in the white mark and (155, 85) in the part of the green mark that is inside the
  // hole; + 1 picks the green channel.
  EXPECT_EQ(around[w], 255);
  EXPECT_EQ(around[g + 1], 200);
}

// ---------------------------------------------------------------------------
// Tessellations kept between frames
// ---------------------------------------------------------------------------

namespace {

using tk_test::Drawn;
using tk_test::drawn;

}  // namespace

// Each case writes the same sequence into two lists, once by adding the shape and once through its
// kept triangles. The lists must agree for strokes, fills, meshes, clipping and opacity alike, so
// keeping triangles never shows on screen.
TEST(Tessellation, DrawsWhatTheShapeDraws) {
  std::vector<ImVec2> long_line;  // more vertices than one reservation holds
  // 30,000 points at four vertices each make 120,000, well past the 65,536 that 16-bit indices
  // reach, so the tessellation has to be cut into pieces. The i % 2 term makes neighbouring points
  // zigzag.
  for (int i = 0; i < 30'000; ++i) long_line.push_back({float(i % 400), float(i / 400) * 3.0f + (i % 2)});
  tk::MeshShape mesh;
  mesh.add_vertex({10, 10}, RED);
  mesh.add_vertex({90, 12}, GLOW);
  mesh.add_vertex({40, 80}, RED);
  mesh.add_triangle(0, 1, 2);
  struct Case {
    const char* name;
    tk::Shape shape;
    Rect clip;
    float opacity;
  };
  const std::vector<Case> cases = {
      {"open stroke", tk::line({{0, 0}, {120, 40}, {200, 10}}, {4.0f, GLOW}), Rect::everything(), 1.0f},
      {"hairline", tk::line({{0, 0}, {120, 40}}, {0.6f, RED}), Rect::everything(), 1.0f},
      {"filled polygon", tk::convex_polygon({{0, 0}, {100, 0}, {100, 100}}, RED, {2.0f, GLOW}), Rect::everything(),
       0.5f},
      {"big circle, untextured", tk::circle_filled({300, 300}, 120.0f, RED), Rect::everything(), 1.0f},
      {"soft rectangle", tk::RectShape{Rect::from_xyxy(10, 10, 200, 90), tk::CornerRadius::same(8), GLOW, {}, 12.0f},
       Rect::everything(), 1.0f},
      {"mesh", mesh, Rect::everything(), 0.75f},
      {"clipped", tk::line({{0, 0}, {120, 40}, {200, 10}}, {11.0f, GLOW}), Rect::from_xyxy(50, 0, 150, 100), 1.0f},
      {"outside the clip", tk::circle_filled({10, 10}, 4.0f, RED), Rect::from_xyxy(50, 50, 150, 100), 1.0f},
      {"many reservations", tk::line(long_line, {2.0f, RED}), Rect::everything(), 1.0f},
  };
  for (const Case& c : cases) {
    List direct, kept;
    // The painters have no context and write straight into the given list, so no frame is needed.
    // Both must share clip and opacity, or the two lists would differ for reasons unrelated to
    // keeping.
    const tk::Painter pd{nullptr, &direct.list, c.clip, c.opacity};
    const tk::Painter pk{nullptr, &kept.list, c.clip, c.opacity};
    // Something before, so the kept triangles land after other vertices.
    pd.add(tk::circle_filled({5, 5}, 3.0f, RED));
    pk.add(tk::circle_filled({5, 5}, 3.0f, RED));
    pd.add(c.shape);
    // The clip and opacity come from the painter at this point. Adding the result later takes no
    // shape, so what is drawn then has to be contained in the tessellation itself.
    const tk::Tessellation t = tk::tessellate_for(pk, c.shape);
    tk::add_tessellation(pk, t);
    // Adding must not use up or alter the tessellation. The second copy also lands at a different
    // vertex offset, which shows that its indices are fitted to the list on each call.
    tk::add_tessellation(pk, t);  // drawn twice, as in two frames' worth of one list
    pd.add(c.shape);
    EXPECT_TRUE(drawn(direct.list) == drawn(kept.list)) << c.name;
    EXPECT_TRUE(kept.indices_in_range()) << c.name;
  }
}

TEST(Tessellation, TakesTheAtlasWhitePixelWhenDrawn) {
  // This list's white texel is at (0.25, 0.75). Had the triangles stored that coordinate, they
  // would sample some other texel after the atlas is rebuilt, so it has to be filled in when they
  // are added.
  List made;
  const tk::Painter p{nullptr, &made.list, Rect::everything(), 1.0f};
  const tk::Tessellation t = tk::tessellate_for(p, tk::line({{0, 0}, {50, 50}}, {3.0f, RED}));
  List later;
  later.shared.TexUvWhitePixel = ImVec2(0.5f, 0.125f);  // the atlas was rebuilt
  tk::add_tessellation(tk::Painter{nullptr, &later.list, Rect::everything(), 1.0f}, t);
  // Without this check the loop below would pass on an empty list.
  ASSERT_GT(later.vtx(), 0);
  for (const ImDrawVert& v : later.list.VtxBuffer) {
    EXPECT_EQ(v.uv.x, 0.5f);
    EXPECT_EQ(v.uv.y, 0.125f);
  }
}

TEST(Tessellation, TextAndTexturedMeshesAreNotKept) {
  List l;
  const tk::Painter p{nullptr, &l.list, Rect::everything(), 1.0f};
  tk::MeshShape pic;
  // A non-null handle is enough to make the mesh textured; nothing is drawn here, so no texture
  // has to stand behind it.
  pic.texture = reinterpret_cast<ImTextureID>(uintptr_t(7));
  pic.add_vertex({0, 0}, RED);
  pic.add_vertex({9, 0}, RED);
  pic.add_vertex({0, 9}, RED);
  pic.add_triangle(0, 1, 2);
  // No pieces is how a caller learns that there is nothing to replay: the mesh could be drawn, but
  // is not kept. The empty shape gives the same answer.
  EXPECT_TRUE(tk::tessellate_for(p, pic).pieces.empty());
  EXPECT_TRUE(tk::tessellate_for(p, tk::EmptyShape{}).pieces.empty());
}

// A disc made once at the origin and drawn moved and recoloured gives the
// triangles of the disc made in place: the same indices, commands, colours
// and texture coordinates, the positions but for float rounding.
TEST(Tessellation, MovedAndRecolouredIsTheShapeMadeThere) {
  // One disc can serve many places only if nothing tied to a place is fixed when it is made. The
  // cases therefore vary position, colour, clip and opacity, which are supplied at drawing time.
  struct Case {
    const char* name;
    float radius;
    ImVec2 at;
    Color32 colour;
    Rect clip;
    float opacity;
  };
  const std::vector<Case> cases = {
      {"small glow", 4.5f, {312.25f, 97.5f}, GLOW, Rect::everything(), 1.0f},
      {"tiny core", 1.4f, {1590.0f, 940.75f}, RED, Rect::everything(), 1.0f},
      {"half faded", 4.5f, {40.0f, 40.0f}, RED, Rect::everything(), 0.5f},
      {"across the clip's edge", 4.5f, {100.0f, 52.0f}, GLOW, Rect::from_xyxy(50, 50, 150, 100), 1.0f},
      {"outside the clip", 4.5f, {10.0f, 10.0f}, RED, Rect::from_xyxy(50, 50, 150, 100), 1.0f},
      {"big, untextured", 90.0f, {400.0f, 300.0f}, RED, Rect::everything(), 1.0f},
      {"no colour", 4.5f, {60.0f, 60.0f}, tk::TRANSPARENT, Rect::everything(), 1.0f},
  };
  for (const Case& c : cases) {
    List direct, moved;
    const tk::Painter pd{nullptr, &direct.list, c.clip, c.opacity};
    const tk::Painter pm{nullptr, &moved.list, c.clip, c.opacity};
    pd.add(tk::circle_filled({5, 5}, 3.0f, RED));
    pm.add(tk::circle_filled({5, 5}, 3.0f, RED));
    // Made in white, so that the colour given later comes out unchanged, and with full opacity and
    // no clip. A disc made under the case's own clip could lose triangles that are needed once it
    // is moved.
    const tk::Tessellation disc =
        tk::tessellate_for(tk::Painter{nullptr, &moved.list, Rect::everything(), 1.0f},
                           tk::circle_filled({0, 0}, c.radius, tk::WHITE));
    for (int k = 0; k < 2; ++k) {
      pd.add(tk::circle_filled(c.at, c.radius, c.colour));
      // The clip test has to use the moved position: the disc at (10, 10) lies outside a clip
      // starting at (50, 50) and adds nothing, just as the shape itself does.
      tk::add_tessellation_at(pm, disc, c.at, c.colour);
    }
    // Positions alone get a tolerance. Working out a corner at x 1590 rounds differently from
    // working it out near 0 and adding 1590 afterwards.
    tk_test::expect_same_but_rounding(drawn(direct.list), drawn(moved.list), c.name);
    EXPECT_TRUE(moved.indices_in_range()) << c.name;
  }
}

// Shapes kept at the origin and drawn moved give the draw data of the shapes
// made in place: the same indices, commands (clip, texture), colours and
// texture coordinates, the positions but for float rounding.
TEST(KeptShapes, DrawWhatTheShapesDrawWhereverTheyStand) {
  // A quad of two triangles whose corners differ in colour, one of them clear, so a moved copy
  // must carry each vertex's own colour and not a single one for the shape.
  tk::MeshShape gradient;
  gradient.add_vertex({0, 0}, RED);
  gradient.add_vertex({300, 0}, GLOW);
  gradient.add_vertex({300, 120}, RED);
  gradient.add_vertex({0, 120}, tk::TRANSPARENT);
  gradient.add_triangle(0, 1, 2);
  gradient.add_triangle(0, 2, 3);
  // The same quad with a texture. `tessellate_for` gives no pieces for such a mesh, but a kept set
  // has to reproduce it in its place between the other shapes.
  tk::MeshShape picture = gradient;
  picture.texture = reinterpret_cast<ImTextureID>(uintptr_t(7));
  // The mix matters: soft, meshed, stroked, empty and textured shapes follow one another, so a set
  // that regrouped them by kind or texture would change the drawing order and fail the comparison.
  const std::vector<tk::Shape> frame = {
      tk::RectShape{Rect::from_xyxy(0, 8, 300, 128), tk::CornerRadius::same(4), Color32::from_black_alpha(115), {}, 22.0f},
      gradient,
      tk::closed_line({{10, 0}, {300, 0}, {300, 110}, {290, 120}, {0, 120}, {0, 10}}, {1.0f, RED}),
      tk::EmptyShape{},
      picture,
      tk::line({{0, 20}, {0, 10}, {10, 0}, {60, 0}}, {5.0f, GLOW}),
      tk::circle_filled({150, 60}, 40.0f, RED),
  };
  struct Case {
    const char* name;
    ImVec2 at;
    Rect clip;
    float opacity;
  };
  const std::vector<Case> cases = {
      {"at the origin", {0, 0}, Rect::everything(), 1.0f},
      {"moved", {312.25f, 97.5f}, Rect::everything(), 1.0f},
      {"scrolled up past the top", {40.0f, -63.75f}, Rect::from_xyxy(0, 0, 800, 600), 1.0f},
      {"clipped across", {100.0f, 52.0f}, Rect::from_xyxy(50, 50, 250, 100), 1.0f},
      {"outside the clip", {900.0f, 10.0f}, Rect::from_xyxy(0, 0, 800, 600), 1.0f},
      {"faded", {1290.5f, 940.0f}, Rect::everything(), 0.4f},
  };
  for (const Case& c : cases) {
    List direct, kept;
    const tk::Painter pd{nullptr, &direct.list, c.clip, c.opacity};
    const tk::Painter pk{nullptr, &kept.list, c.clip, c.opacity};
    pd.add(tk::circle_filled({5, 5}, 3.0f, RED));
    pk.add(tk::circle_filled({5, 5}, 3.0f, RED));
    // Kept once at the origin, then drawn twice at the case's offset. Keeping must not drop what
    // the painter's clip excludes at the origin: in the "clipped across" case, parts outside the
    // clip there come into view after the move.
    const tk::KeptShapes k = tk::keep_shapes(pk, frame);
    for (int n = 0; n < 2; ++n) {
      for (const tk::Shape& s : frame) {
        tk::Shape placed = s;
        // Moves a copy of the shape to the place the kept set is drawn at. The alternatives store
        // positions in different members, so the branch is chosen at compile time; a branch for
        // another type would not compile. The empty shape matches no branch and stays as it is.
        std::visit(
            [&](auto& v) {
              using T = std::decay_t<decltype(v)>;
              if constexpr (std::is_same_v<T, tk::RectShape>) v.rect = v.rect.translate(c.at);
              else if constexpr (std::is_same_v<T, tk::MeshShape>)
                for (tk::Vertex& x : v.vertices) x.pos = x.pos + c.at;
              else if constexpr (std::is_same_v<T, tk::PathShape>)
                for (ImVec2& p : v.points) p = p + c.at;
              else if constexpr (std::is_same_v<T, tk::CircleShape>) v.center = v.center + c.at;
            },
            placed);
        pd.add(placed);
      }
      tk::add_kept_shapes(pk, k, c.at);
    }
    tk_test::expect_same_but_rounding(drawn(direct.list), drawn(kept.list), c.name);
    EXPECT_TRUE(kept.indices_in_range()) << c.name;
  }
}

// Triangles made ahead on another thread: written through a list whose
// buffers are reserved first, and added as the shape itself adds.
TEST(Tessellation, MadeAheadAddsWhatTheShapeAdds) {
  std::vector<ImVec2> coast;
  // x runs from 0 to 299 three times, so the line jumps back across the picture twice, and y
  // swings between 10 and 70. The painter's clip from 10 to 260 cuts through it.
  for (int i = 0; i < 900; ++i) coast.push_back({float(i % 300), 40.0f + 30.0f * std::sin(0.05f * float(i))});
  std::vector<ImVec2> polygon;
  for (int i = 0; i < 40; ++i)
    polygon.push_back({100.0f + 50.0f * std::cos(0.157f * float(i)), 100.0f + 50.0f * std::sin(0.157f * float(i))});
  tk::MeshShape fade;
  fade.add_vertex({0, 0}, GLOW);
  fade.add_vertex({80, 0}, tk::TRANSPARENT);
  fade.add_vertex({80, 40}, tk::TRANSPARENT);
  fade.add_vertex({0, 40}, GLOW);
  fade.add_triangle(0, 1, 2);
  fade.add_triangle(0, 2, 3);
  // The cases probe where triangles made ahead could differ from the shape: an opacity other than
  // the painter's, and a list almost out of 16-bit indices. With 65,436 vertices before it, the
  // polygon's fill of 80 still fits below 65,536, while its outline of 41 * 4 = 164 does not.
  struct Case {
    const char* name;
    tk::Shape shape;
    float made_for;     // the opacity the triangles were made for
    int vertices_before;  // vertices the list holds when the shape is added
  };
  const float painted = 0.8f;
  const std::vector<Case> cases = {
      {"coast", tk::line(coast, {2.4f, GLOW}), painted, 3},
      {"hairline coast", tk::line(coast, {1.0f, RED}), painted, 3},
      {"halo ring", tk::circle_stroke({150, 150}, 140.0f, {2.6f, GLOW}), painted, 3},
      {"disc", tk::circle_filled({150, 150}, 130.0f, RED), painted, 3},
      {"fade", fade, painted, 3},
      {"a point, no triangles", tk::line({{5, 5}, {5, 5}}, {1.0f, RED}), painted, 3},
      {"made for another opacity", tk::line(coast, {2.4f, GLOW}), 1.0f, 3},
      {"the list near a new command", tk::line(coast, {2.4f, GLOW}), painted, 64'000},
      // Its fill fits before the list's new command, its outline does not.
      {"an outlined polygon near a new command", tk::convex_polygon(polygon, RED, {2.0f, GLOW}), painted, 65'436},
  };
  ImDrawListSharedData shared;
  shared.TexUvWhitePixel = ImVec2(0.25f, 0.75f);
  ImDrawList scratch(&shared);
  // Room for 65,536 vertices and 262,144 indices, taken once. The same list serves each case in
  // turn, so a call must not leave behind what would eat into the room of the next one.
  scratch.VtxBuffer.reserve(1 << 16);
  scratch.IdxBuffer.reserve(1 << 18);
  scratch.CmdBuffer.reserve(4);
  for (const Case& c : cases) {
    // A buffer that had to grow would show a new capacity, so comparing these values afterwards
    // detects an allocation.
    const int room_vtx = scratch.VtxBuffer.Capacity, room_idx = scratch.IdxBuffer.Capacity;
    const std::optional<tk::Tessellation> made = tk::tessellate_reserved(scratch, c.shape, c.made_for);
    ASSERT_TRUE(made.has_value()) << c.name;
    // Written without growing a buffer: no allocation off the frame's thread.
    EXPECT_EQ(scratch.VtxBuffer.Capacity, room_vtx) << c.name;
    EXPECT_EQ(scratch.IdxBuffer.Capacity, room_idx) << c.name;
    List direct, ahead;
    for (List* l : {&direct, &ahead}) {
      // Reserving makes room, but it is writing each vertex that moves the list's index counter
      // on. That counter decides when a new command is due. The filler is clear and has no
      // indices, so it draws nothing.
      l->list.PrimReserve(0, c.vertices_before);  // what the frame drew before
      for (int i = 0; i < c.vertices_before; ++i) l->list.PrimWriteVtx({1, 1}, {0, 0}, 0);
    }
    const tk::Painter pd{nullptr, &direct.list, Rect::from_xyxy(10, 0, 260, 200), painted};
    const tk::Painter pa{nullptr, &ahead.list, pd.clip, painted};
    pd.add(c.shape);
    // The shape is passed along with its triangles. In the case made for opacity 1.0 the triangles
    // alone hold the wrong colours for a painter at 0.8, yet the result must equal adding the
    // shape.
    tk::add_made(pa, *made, c.shape);
    pd.add(tk::circle_filled({20, 20}, 3.0f, RED));  // and what comes after
    pa.add(tk::circle_filled({20, 20}, 3.0f, RED));
    EXPECT_TRUE(drawn(direct.list) == drawn(ahead.list)) << c.name;
  }
}

// Refusal must come before anything is written, because overrunning the reservation would make the
// buffers grow. The caller gets an empty optional and is left with the shape to paint in the usual
// way.
TEST(Tessellation, NotMadeAheadWhereTheReservedBuffersMightNotHoldIt) {
  ImDrawListSharedData shared;
  ImDrawList scratch(&shared);
  scratch.VtxBuffer.reserve(4096);
  scratch.IdxBuffer.reserve(16384);
  scratch.CmdBuffer.reserve(4);
  std::vector<ImVec2> long_line;
  // At four vertices a point, 2,000 points need about 8,000, twice the 4,096 reserved.
  for (int i = 0; i < 2000; ++i) long_line.push_back({float(i), float(i % 7)});
  tk::MeshShape textured;
  textured.texture = tk::DEFAULT_ATLAS_ID;
  textured.add_vertex({0, 0}, RED);
  textured.add_vertex({9, 0}, RED);
  textured.add_vertex({0, 9}, RED);
  textured.add_triangle(0, 1, 2);
  const std::vector<std::pair<const char*, tk::Shape>> cases = {
      {"more than the room", tk::line(long_line, {2.0f, RED})},
      {"textured mesh", textured},
      {"rectangle", tk::RectShape{Rect::from_xyxy(0, 0, 50, 50), tk::CornerRadius::same(4), RED, {}, 0.0f}},
      {"nothing", tk::EmptyShape{}},
  };
  // The last three cases would fit by size, so they are refused for their kind: even a small
  // rectangle is not made ahead.
  for (const auto& [name, shape] : cases) {
    EXPECT_FALSE(tk::tessellate_reserved(scratch, shape, 1.0f).has_value()) << name;
    EXPECT_EQ(scratch.VtxBuffer.Capacity, 4096) << name;
  }
  // A list without any reservation is refused even for a line of two points.
  ImDrawList unreserved(&shared);
  EXPECT_FALSE(tk::tessellate_reserved(unreserved, tk::line({{0, 0}, {9, 9}}, {1.0f, RED}), 1.0f).has_value());
}

namespace {

// One piece of triangles, each its own three vertices, coloured by its number.
tk::Tessellation triangles(std::initializer_list<std::array<ImVec2, 3>> tris) {
  // Numbers the triangles from 0 in the red channel, which is how `kept_triangles` tells later
  // which ones survived. No vertices are shared, so each dropped triangle must take exactly three
  // vertices with it.
  tk::Tessellation t;
  uint32_t n = 0;
  for (const auto& tri : tris) {
    for (const ImVec2& p : tri) {
      t.vertices.push_back({p, {0, 0}, IM_COL32(n, 0, 0, 255)});
      t.indices.push_back(ImDrawIdx(t.vertices.size() - 1));
    }
    ++n;
  }
  t.pieces.push_back({uint32_t(t.vertices.size()), uint32_t(t.indices.size())});
  return t;
}

// The triangles left, by the number their colour carries, in order.
std::vector<int> kept_triangles(const tk::Tessellation& t) {
  // Indices count from the first vertex of their own piece, so `v` and `i` carry the starts of the
  // current piece and move on by its sizes after each one.
  std::vector<int> out;
  std::size_t v = 0, i = 0;
  for (const tk::Tessellation::Piece& piece : t.pieces) {
    for (uint32_t k = 0; k < piece.indices; k += 3) {
      const ImU32 a = t.vertices[v + t.indices[i + k]].col;
      // The corners of a triangle were given one colour. If renumbering pointed an index at
      // another triangle's vertex, the colours would differ here.
      EXPECT_EQ(a, t.vertices[v + t.indices[i + k + 1]].col);
      EXPECT_EQ(a, t.vertices[v + t.indices[i + k + 2]].col);
      out.push_back(int(a & 0xff));
    }
    v += piece.vertices;
    i += piece.indices;
  }
  return out;
}

}  // namespace

// Triangles wholly beyond an edge of the rectangle kept (a point wider) are
// left out with the vertices only they use; the rest keep their order.
TEST(Tessellation, DropsTrianglesWhollyOutsideWhatIsKept) {
  // Widened by one point, the limits are x 9 to 51 and y 9 to 41. A triangle reaching x 8.5 is
  // dropped and one reaching 9.5 is kept.
  const Rect keep = Rect::from_xyxy(10, 10, 50, 40);
  const float nan = std::nanf("");
  struct Case {
    const char* name;
    std::array<ImVec2, 3> tri;
    bool kept;
  };
  // Dropping needs the three corners to lie beyond the same edge. A triangle around the rectangle
  // covers it with no corner inside, so it must stay. The one left and above stays too, though it
  // may miss the rectangle: the test may keep too much but never too little. Comparisons with a
  // NaN are false, so such a corner is not beyond an edge.
  const std::vector<Case> cases = {
      {"inside", {{{20, 20}, {30, 20}, {25, 30}}}, true},
      {"left of it", {{{0, 20}, {8.5f, 20}, {5, 30}}}, false},
      {"right of it", {{{51.5f, 20}, {60, 20}, {55, 30}}}, false},
      {"above it", {{{20, 0}, {30, 8}, {25, 8.9f}}}, false},
      {"below it", {{{20, 41.2f}, {30, 45}, {25, 50}}}, false},
      {"within the point around it", {{{0, 20}, {9.5f, 20}, {5, 30}}}, true},
      {"across an edge", {{{0, 20}, {15, 20}, {5, 30}}}, true},
      {"around it, every corner outside", {{{-100, -100}, {200, -100}, {50, 300}}}, true},
      {"left and above, not beyond one edge", {{{0, 30}, {8, 30}, {30, 0}}}, true},
      {"a corner not a number", {{{0, 20}, {nan, 20}, {5, 30}}}, true},
  };
  for (const Case& c : cases) {
    tk::Tessellation t = triangles({c.tri});
    tk::drop_outside(t, keep);
    EXPECT_EQ(t.indices.size(), c.kept ? 3u : 0u) << c.name;
    EXPECT_EQ(t.vertices.size(), c.kept ? 3u : 0u) << c.name;
    // A piece that loses everything remains, with both counts at 0, so the number of pieces does
    // not change.
    ASSERT_EQ(t.pieces.size(), 1u) << c.name;
    EXPECT_EQ(t.pieces[0].vertices, uint32_t(t.vertices.size())) << c.name;
    EXPECT_EQ(t.pieces[0].indices, uint32_t(t.indices.size())) << c.name;
  }

  // Several at once: the kept ones in their order, their vertices renumbered.
  tk::Tessellation t = triangles({cases[1].tri, cases[0].tri, cases[2].tri, cases[6].tri, cases[4].tri});
  tk::drop_outside(t, keep);
  // Cases 1, 2 and 4 lie left of, right of and below the rectangle. Numbers 1 and 3, the inside
  // one and the one across an edge, stay in that order with three vertices each.
  EXPECT_EQ(kept_triangles(t), (std::vector<int>{1, 3}));
  EXPECT_EQ(t.vertices.size(), 6u);

  // Shared vertices stay once, and go only when no kept triangle uses them.
  tk::Tessellation fan;
  fan.vertices = {{{20, 20}, {0, 0}, IM_COL32(0, 0, 0, 255)},
                  {{30, 20}, {0, 0}, IM_COL32(0, 0, 0, 255)},
                  {{25, 30}, {0, 0}, IM_COL32(0, 0, 0, 255)},
                  {{-30, 20}, {0, 0}, IM_COL32(1, 0, 0, 255)},
                  {{-25, 30}, {0, 0}, IM_COL32(1, 0, 0, 255)},
                  {{-20, 25}, {0, 0}, IM_COL32(1, 0, 0, 255)}};
  // The first and third triangles use the same three vertices in opposite order, and the middle
  // one lies far to the left. Vertices 0 to 2 are written once for both survivors, and 3 to 5 go
  // with the triangle that alone used them.
  fan.indices = {0, 1, 2, 3, 4, 5, 2, 1, 0};
  fan.pieces = {{6, 9}};
  tk::drop_outside(fan, keep);
  EXPECT_EQ(fan.indices, (std::vector<ImDrawIdx>{0, 1, 2, 2, 1, 0}));
  EXPECT_EQ(fan.vertices.size(), 3u);
}

TEST(Tessellation, DropsPieceByPieceAndLeavesWhatItCannotReadWhole) {
  const Rect keep = Rect::from_xyxy(10, 10, 50, 40);
  const std::array<ImVec2, 3> inside{{{20, 20}, {30, 20}, {25, 30}}}, outside{{{0, 0}, {5, 0}, {0, 5}}};
  // Two pieces, each numbered from its own first vertex.
  tk::Tessellation two = triangles({outside, inside});
  tk::Tessellation second = triangles({inside, outside, inside});
  // The second set's indices are appended as they are: each piece counts from its own first
  // vertex, so adding an offset would make them wrong.
  two.vertices.insert(two.vertices.end(), second.vertices.begin(), second.vertices.end());
  two.indices.insert(two.indices.end(), second.indices.begin(), second.indices.end());
  two.pieces.push_back(second.pieces[0]);
  tk::drop_outside(two, keep);
  ASSERT_EQ(two.pieces.size(), 2u);
  EXPECT_EQ(two.pieces[0].vertices, 3u);
  EXPECT_EQ(two.pieces[0].indices, 3u);
  EXPECT_EQ(two.pieces[1].vertices, 6u);
  EXPECT_EQ(two.pieces[1].indices, 6u);
  // Numbering starts again at 0 for the second piece. Its last triangle had indices 6, 7, 8 and
  // becomes 3, 4, 5 once the outside triangle before it is gone.
  EXPECT_EQ(two.indices, (std::vector<ImDrawIdx>{0, 1, 2, 0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(two.vertices.size(), 9u);

  // An index past its piece, a count that is no whole triangles, pieces
  // longer than the buffers, or no finite rectangle: nothing changes.
  const auto unchanged = [&](tk::Tessellation t, const Rect& r, const char* name) {
    const tk::Tessellation before = t;
    tk::drop_outside(t, r);
    EXPECT_EQ(t.indices, before.indices) << name;
    EXPECT_EQ(t.vertices.size(), before.vertices.size()) << name;
    EXPECT_EQ(t.pieces.size(), before.pieces.size()) << name;
  };
  tk::Tessellation past = triangles({outside, inside});
  // The piece has 6 vertices, numbered 0 to 5, so 6 is the first index past its end. It belongs to
  // the second triangle, and the first must still not be dropped.
  past.indices[4] = 6;
  unchanged(past, keep, "an index past its piece");
  tk::Tessellation partial = triangles({outside, inside});
  // Five indices are one triangle and two left over, though the buffer itself holds six.
  partial.pieces[0].indices = 5;
  unchanged(partial, keep, "a piece of no whole triangles");
  tk::Tessellation longer = triangles({outside, inside});
  // The piece claims 7 vertices where the buffer holds 6, so reading it as described would run
  // past the end.
  longer.pieces[0].vertices = 7;
  unchanged(longer, keep, "a piece past the vertices");
  unchanged(triangles({outside, inside}), Rect::everything(), "everything kept");
  unchanged(triangles({outside, inside}), Rect::from_xyxy(0, 0, std::nanf(""), 9), "a rectangle not a number");
}

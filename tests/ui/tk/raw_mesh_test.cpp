/*
 * Checks how raw triangles get into an ImGui draw list through RawMesh, and how vertices already
 * painted are reached again. The tests paint into a list of their own and read its buffers
 * directly. A mesh is used in a fixed order: ask ok(), give begin() the vertex and index counts,
 * write exactly that many, then let the mesh go out of scope, which puts the list's clip back. The
 * last test needs no mesh: it takes a mark, paints, and edits what came after the mark.
 */
#include "ui/tk/raw_mesh.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "own_list.hpp"

namespace ui::tk {
namespace {

using tk_test::OwnList;

// The painter only points at the list inside own, so own must outlive it. By default nothing is
// faded and only the list's own clip limits the drawing.
Painter painter_on(OwnList& own, float opacity = 1.0f, Rect clip = Rect::everything()) {
  Painter p;
  p.list = &own.list;
  p.opacity = opacity;
  p.clip = clip;
  return p;
}

// Whether two lists hold the same vertices, indices and commands, byte for byte.
void expect_same_lists(const ImDrawList& a, const ImDrawList& b, const char* name) {
  // The sizes are asserted first because memcmp below reads as many bytes as a holds and would run
  // past a shorter b. A failed ASSERT leaves only this helper; the calling test goes on with its
  // next case.
  ASSERT_EQ(a.VtxBuffer.Size, b.VtxBuffer.Size) << name;
  ASSERT_EQ(a.IdxBuffer.Size, b.IdxBuffer.Size) << name;
  EXPECT_EQ(std::memcmp(a.VtxBuffer.Data, b.VtxBuffer.Data, sizeof(ImDrawVert) * std::size_t(a.VtxBuffer.Size)), 0)
      << name;
  EXPECT_EQ(std::memcmp(a.IdxBuffer.Data, b.IdxBuffer.Data, sizeof(ImDrawIdx) * std::size_t(a.IdxBuffer.Size)), 0)
      << name;
  // Both lists must also be split into draw commands at the same places, with the same number of
  // indices in each.
  ASSERT_EQ(a.CmdBuffer.Size, b.CmdBuffer.Size) << name;
  for (int c = 0; c < a.CmdBuffer.Size; ++c) EXPECT_EQ(a.CmdBuffer[c].ElemCount, b.CmdBuffer[c].ElemCount) << name;
}

// Runs of vertices and indices write what vtx and idx write one by one: the
// painter's opacity on each colour, the offset on each position, indices
// counted from the piece's first vertex and the shift.
TEST(RawMesh, RunsWriteTheBytesOfOneAtATime) {
  std::vector<ImVec2> pos;
  std::vector<Color32> colours;
  // With 11 points the last repeat of a pattern is cut short: at period 4, points 8, 9 and 10 take
  // colours 0, 1 and 2. The second copy must then start again at colour 0, not carry on at 3.
  for (int i = 0; i < 11; ++i) {  // not a whole number of any period below
    pos.push_back({10.0f + 3.0f * float(i), 20.0f + float(i * i % 7)});
    colours.push_back(Color32::from_rgba_premultiplied(uint8_t(20 * i), uint8_t(200 - 15 * i), 90, uint8_t(100 + 10 * i)));
  }
  // The highest index, 10, is the last of the 11 points. Runs of both widths are tried, 16 and 32
  // bits.
  const std::vector<uint16_t> rel16 = {0, 1, 2, 2, 3, 4, 4, 5, 10};
  const std::vector<uint32_t> rel32 = {1, 2, 3, 7, 8, 9};
  struct Case {
    const char* name;
    float opacity;
    int period;  // 0: a colour each
    ImVec2 offset;
  };
  const Case cases[] = {
      {"period 3, moved", 1.0f, 3, {5, 7}},         {"period 4, moved and faded", 0.5f, 4, {-2, 3}},
      {"period 5, moved", 1.0f, 5, {1, 1}},         {"period 2, in place", 1.0f, 2, {0, 0}},
      {"a colour each, moved and faded", 0.4f, 0, {3, -2}}, {"a colour each, moved", 1.0f, 0, {3, -2}},
      {"a colour each, in place", 0.7f, 0, {0, 0}},
  };
  for (const Case& c : cases) {
    OwnList one, runs;
    // Two copies of 11 points make 22 vertices, and 9 + 6 + 9 gives 24 indices, just what each
    // mesh below writes after begin().
    const int vertices = int(pos.size()) * 2;
    const int indices = int(rel16.size() + rel32.size() + rel16.size());
    const auto colour_of = [&](std::size_t i) { return c.period == 0 ? colours[i] : colours[i % std::size_t(c.period)]; };
    {
      RawMesh mesh(painter_on(one, c.opacity));
      ASSERT_TRUE(mesh.ok());
      mesh.begin(vertices, indices);
      // The second copy with its colours made first, as vertices that share one are written.
      for (std::size_t i = 0; i < pos.size(); ++i) mesh.vtx(pos[i] + c.offset, colour_of(i));
      for (std::size_t i = 0; i < pos.size(); ++i) mesh.vtx(pos[i] + c.offset, mesh.colour(colour_of(i)));
      for (uint16_t i : rel16) mesh.idx(i);
      for (uint32_t i : rel32) mesh.idx(i);
      for (uint16_t i : rel16) mesh.idx(i + uint32_t(pos.size()));
    }
    {
      RawMesh mesh(painter_on(runs, c.opacity));
      mesh.begin(vertices, indices);
      std::vector<ImU32> pattern;
      // The pattern is made by the mesh itself because colour() works in the painter's opacity;
      // the run then copies these values as they are.
      for (int a = 0; a < c.period; ++a) pattern.push_back(mesh.colour(colours[std::size_t(a)]));
      const bool moved = c.offset.x != 0.0f || c.offset.y != 0.0f;
      for (int copy = 0; copy < 2; ++copy) {
        if (c.period == 0 && moved) mesh.vertices(pos, c.offset, colours);
        else if (c.period == 0) mesh.vertices(pos, colours);
        else if (moved) mesh.vertices(pos, c.offset, pattern.data(), c.period);
        else mesh.vertices(pos, pattern.data(), c.period);
      }
      mesh.indices(rel16);
      mesh.indices(rel32);
      // Shifted by 11, the run refers to the second copy: index 10 becomes 21, the last of the 22
      // vertices.
      mesh.indices(rel16, uint32_t(pos.size()));
    }
    expect_same_lists(one.list, runs.list, c.name);
  }
}

TEST(RawMesh, WritesNothingWithoutAListFullyFadedOrClippedAway) {
  Painter none;
  EXPECT_FALSE(RawMesh(none).ok());
  OwnList own;
  // The state is copied before any attempt, so the checks below show that a refused mesh leaves
  // behind no vertex, no extra command and no narrowed clip.
  const int commands = own.list.CmdBuffer.Size;
  const ImVec4 clip = own.list.CmdBuffer.back().ClipRect;
  EXPECT_FALSE(RawMesh(painter_on(own, 0.0f)).ok());
  EXPECT_FALSE(RawMesh(painter_on(own, 1.0f, Rect::from_xyxy(500, 500, 600, 600))).ok()) << "outside the list's clip";
  EXPECT_EQ(own.list.VtxBuffer.Size, 0);
  EXPECT_EQ(own.list.CmdBuffer.Size, commands);
  EXPECT_EQ(own.list.CmdBuffer.back().ClipRect.z, clip.z);
  EXPECT_EQ(own.list.CmdBuffer.back().ClipRect.w, clip.w);
}

// A mesh is clipped to the painter's rectangle within the list's own, and
// the list's clip rectangle and texture are as before once it is done.
TEST(RawMesh, ClipsToThePainterAndRestoresTheList) {
  OwnList own;
  {
    RawMesh mesh(painter_on(own, 1.0f, Rect::from_xyxy(50, -20, 500, 100)));
    ASSERT_TRUE(mesh.ok());
    mesh.begin(3, 3);
    for (ImVec2 p : {ImVec2(60, 10), ImVec2(90, 10), ImVec2(60, 40)}) mesh.vtx(p, WHITE);
    for (uint32_t i : {0u, 1u, 2u}) mesh.idx(i);
    // Read while the mesh is alive, since its end restores the clip. The painter's 50, -20, 500,
    // 100 is cut by the list's 0, 0, 400, 300 to 50, 0, 400, 100.
    const ImVec4 clip = own.list.CmdBuffer.back().ClipRect;
    EXPECT_EQ(clip.x, 50.0f);
    EXPECT_EQ(clip.y, 0.0f);
    EXPECT_EQ(clip.z, 400.0f);
    EXPECT_EQ(clip.w, 100.0f);
    EXPECT_EQ(own.list.CmdBuffer.back().GetTexID(), UNTEXTURED);
  }
  // An ordinary ImGui rectangle is drawn with whatever clip is now in force, so the last command
  // shows whether the list's own came back.
  own.list.AddRectFilled({0, 0}, {10, 10}, IM_COL32_WHITE);
  const ImVec4 after = own.list.CmdBuffer.back().ClipRect;
  EXPECT_EQ(after.x, 0.0f);
  EXPECT_EQ(after.z, 400.0f);
  EXPECT_EQ(after.w, 300.0f);
}

TEST(VerticesSince, ReachesWhatWasPaintedAfterTheMark) {
  OwnList own;
  const Painter p = painter_on(own);
  own.rect({0, 0}, {10, 10}, IM_COL32_WHITE);
  const int mark = vertex_mark(p);
  EXPECT_EQ(mark, own.list.VtxBuffer.Size);
  own.rect({20, 20}, {30, 40}, IM_COL32_WHITE);
  // The span looks straight into the list's buffer. Painting more can make that buffer move, so
  // use the span before anything else is drawn.
  const std::span<ImDrawVert> later = vertices_since(p, mark);
  ASSERT_EQ(int(later.size()), own.list.VtxBuffer.Size - mark);
  ASSERT_FALSE(later.empty());
  // The limit of 19 lies between the first rectangle's right edge at 10 and the second's left edge
  // at 20, with a point to spare. After the move by 100 it becomes 119.
  for (const ImDrawVert& v : later) EXPECT_GE(v.pos.x, 19.0f) << "only the second rectangle's";
  // Moved in place: the list holds the moved vertices.
  for (ImDrawVert& v : later) v.pos.x += 100.0f;
  EXPECT_GE(own.list.VtxBuffer.back().pos.x, 119.0f);
  EXPECT_LT(own.list.VtxBuffer.front().pos.x, 11.0f) << "what lies before the mark stays";

  // Marks out of range are brought into it: one past the end gives an empty span, a negative one
  // gives the whole list. A painter without a list has mark 0 and no vertices.
  EXPECT_TRUE(vertices_since(p, own.list.VtxBuffer.Size + 5).empty()) << "a mark past the end";
  EXPECT_EQ(vertices_since(p, -3).size(), std::size_t(own.list.VtxBuffer.Size)) << "a mark before the start";
  EXPECT_EQ(vertex_mark(Painter{}), 0);
  EXPECT_TRUE(vertices_since(Painter{}, 0).empty());
}

}  // namespace
}  // namespace ui::tk

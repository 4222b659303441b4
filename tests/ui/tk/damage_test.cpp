// Damage: a frame's commands matched in order with the last frame's, the
// boxes of those matched on neither side being what is drawn again. A change
// anywhere in what draws a command (vertices, clip, texture and its texels,
// blending) is damage over the old and the new box; the same triangles held
// elsewhere in the buffers are not; boxes join until none overlaps.
#include "ui/tk/damage.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "own_list.hpp"

namespace ui::tk {
namespace {

constexpr ImU32 GREY = IM_COL32(90, 90, 90, 255);
constexpr ImU32 RED = IM_COL32(200, 20, 20, 255);

using List = tk_test::OwnList;

// A rectangle as a command of its own, with the texture `tex`.
void rect_cmd(List& l, ImVec2 a, ImVec2 b, ImU32 col, intptr_t tex = 0) {
  l.list.PushTextureID(ImTextureID(tex));
  l.rect(a, b, col);
  l.list.PopTextureID();
}

const DrawnTarget TARGET{{0, 0}, {1, 1}, 400, 300};

// Frames of lists drawn in order, the same lists from frame to frame (as
// ImGui's windows keep theirs), hashed as the renderer does.
struct Frames {
  std::vector<std::unique_ptr<List>> owned;
  std::vector<const ImDrawList*> lists;
  // The frame's next list, emptied.
  List& add() {
    const std::size_t n = lists.size();
    if (n == owned.size()) owned.push_back(std::make_unique<List>());
    List& l = *owned[n];
    l.reset();
    lists.push_back(&l.list);
    return l;
  }
  // With `before`, as the renderer hashes lists that changed.
  std::vector<DrawnList> hash(const std::map<intptr_t, uint64_t>& gens, const ListsBefore& before = {}) const {
    const TextureGeneration gen = [&](ImTextureID id) {
      const auto it = gens.find(intptr_t(id));
      return it == gens.end() ? uint64_t{0} : it->second;
    };
    bool blend = true;
    std::vector<DrawnList> out;
    for (const ImDrawList* l : lists) {
      const ListBefore was = before ? before(l) : ListBefore{};
      out.push_back(hash_list(*l, blend, gen, before ? &was : nullptr));
    }
    return out;
  }
};

// A list's buffers and commands, as the renderer keeps them of the last frame.
struct KeptList {
  std::vector<ImDrawVert> vtx;
  std::vector<ImDrawIdx> idx;
  std::vector<CmdRecord> cmds;
};

KeptList keep(const ImDrawList& l) {
  KeptList k{{l.VtxBuffer.begin(), l.VtxBuffer.end()}, {l.IdxBuffer.begin(), l.IdxBuffer.end()}, {}};
  for (const ImDrawCmd& c : l.CmdBuffer)
    k.cmds.push_back({c.ClipRect, c.TextureId, c.VtxOffset, c.IdxOffset, c.ElemCount, c.UserCallback, c.UserCallbackData});
  return k;
}

// The damage of the frame `now` draws after the one `last` draws; with
// `kept`, the last frame's buffers are known.
std::vector<PixelBox> damage_of(const std::function<void(Frames&)>& last, const std::function<void(Frames&)>& now,
                                const std::map<intptr_t, uint64_t>& gens_last, const std::map<intptr_t, uint64_t>& gens_now,
                                bool kept = false) {
  Frames f;
  last(f);
  std::vector<DrawnList> before = f.hash(gens_last);
  (void)diff_frames({}, before, f.lists, TARGET);  // measures its boxes
  std::map<const ImDrawList*, KeptList> was;
  for (const ImDrawList* l : f.lists) was[l] = keep(*l);
  f.lists.clear();
  now(f);
  const ListsBefore lists_before = [&](const ImDrawList* l) -> ListBefore {
    const auto it = was.find(l);
    if (it == was.end()) return {};
    return {it->second.vtx, it->second.idx, it->second.cmds};
  };
  std::vector<DrawnList> after = f.hash(gens_now, kept ? lists_before : ListsBefore{});
  return diff_frames(before, after, f.lists, TARGET, kept ? lists_before : ListsBefore{});
}

bool covers(const std::vector<PixelBox>& boxes, const PixelBox& want) {
  for (const PixelBox& b : boxes)
    if (b.x0 <= want.x0 && b.y0 <= want.y0 && b.x1 >= want.x1 && b.y1 >= want.y1) return true;
  return false;
}

// The damage covers each of `damaged` and meets none of `untouched`.
void expect_damage(const std::vector<PixelBox>& damage, const std::string& what, const std::vector<PixelBox>& damaged,
                   const std::vector<PixelBox>& untouched) {
  for (const PixelBox& b : damaged) EXPECT_TRUE(covers(damage, b)) << what << ": " << b.x0 << "," << b.y0;
  for (const PixelBox& b : untouched)
    for (const PixelBox& d : damage)
      EXPECT_TRUE(intersect(b, d).empty()) << what << ": " << b.x0 << "," << b.y0 << " is damaged by " << d.x0 << ","
                                           << d.y0 << "-" << d.x1 << "," << d.y1;
}

TEST(Damage, OnlyWhatChangedIsDrawnAgain) {
  // The frame before: three rectangles in one list, one in another.
  const auto base = [](Frames& f) {
    List& a = f.add();
    rect_cmd(a, {10, 10}, {50, 40}, GREY, 3);
    rect_cmd(a, {100, 10}, {150, 40}, GREY, 7);
    rect_cmd(a, {200, 10}, {250, 40}, GREY, 5);
    f.add().rect({10, 200}, {60, 260}, GREY);
  };
  struct Case {
    std::string what;
    std::function<void(Frames&)> draw;  // the new frame
    std::vector<PixelBox> damaged;     // each within a box of the damage
    std::vector<PixelBox> untouched;   // each meeting no box of it
    std::map<intptr_t, uint64_t> gens_now{};
  };
  const PixelBox FIRST{10, 10, 50, 40}, MIDDLE{100, 10, 150, 40}, LAST{200, 10, 250, 40}, OTHER{10, 200, 60, 260};
  const std::vector<Case> cases = {
      {"the same frame", base, {}, {FIRST, MIDDLE, LAST, OTHER}},
      {"a rectangle moved",
       [](Frames& f) {
         List& a = f.add();
         rect_cmd(a, {10, 10}, {50, 40}, GREY, 3);
         rect_cmd(a, {100, 60}, {150, 90}, GREY, 7);
         rect_cmd(a, {200, 10}, {250, 40}, GREY, 5);
         f.add().rect({10, 200}, {60, 260}, GREY);
       },
       {MIDDLE, {100, 60, 150, 90}},
       {FIRST, LAST, OTHER}},
      {"a colour",
       [](Frames& f) {
         List& a = f.add();
         rect_cmd(a, {10, 10}, {50, 40}, GREY, 3);
         rect_cmd(a, {100, 10}, {150, 40}, RED, 7);
         rect_cmd(a, {200, 10}, {250, 40}, GREY, 5);
         f.add().rect({10, 200}, {60, 260}, GREY);
       },
       {MIDDLE},
       {FIRST, LAST, OTHER}},
      {"a shape more in the middle, the rest held further on in the buffers",
       [](Frames& f) {
         List& a = f.add();
         rect_cmd(a, {10, 10}, {50, 40}, GREY, 3);
         rect_cmd(a, {60, 100}, {90, 130}, RED, 9);
         rect_cmd(a, {100, 10}, {150, 40}, GREY, 7);
         rect_cmd(a, {200, 10}, {250, 40}, GREY, 5);
         f.add().rect({10, 200}, {60, 260}, GREY);
       },
       {{60, 100, 90, 130}},
       {FIRST, MIDDLE, LAST, OTHER}},
      {"a shape gone",
       [](Frames& f) {
         List& a = f.add();
         rect_cmd(a, {10, 10}, {50, 40}, GREY, 3);
         rect_cmd(a, {200, 10}, {250, 40}, GREY, 5);
         f.add().rect({10, 200}, {60, 260}, GREY);
       },
       {MIDDLE},
       {FIRST, LAST, OTHER}},
      {"a list gone",
       [](Frames& f) {
         List& a = f.add();
         rect_cmd(a, {10, 10}, {50, 40}, GREY, 3);
         rect_cmd(a, {100, 10}, {150, 40}, GREY, 7);
         rect_cmd(a, {200, 10}, {250, 40}, GREY, 5);
       },
       {OTHER},
       {FIRST, MIDDLE, LAST}},
      {"a clip rectangle",
       [](Frames& f) {
         List& a = f.add();
         rect_cmd(a, {10, 10}, {50, 40}, GREY, 3);
         a.list.PushClipRect({100, 10}, {120, 40});
         rect_cmd(a, {100, 10}, {150, 40}, GREY, 7);
         a.list.PopClipRect();
         rect_cmd(a, {200, 10}, {250, 40}, GREY, 5);
         f.add().rect({10, 200}, {60, 260}, GREY);
       },
       {MIDDLE},
       {FIRST, LAST, OTHER}},
      {"new texels in a texture", base, {MIDDLE}, {FIRST, LAST, OTHER}, {{7, 2}}},
      {"blending switched off from the middle on",
       [](Frames& f) {
         List& a = f.add();
         rect_cmd(a, {10, 10}, {50, 40}, GREY, 3);
         a.list.AddCallback(DRAW_BLEND_OFF, nullptr);
         rect_cmd(a, {100, 10}, {150, 40}, GREY, 7);
         rect_cmd(a, {200, 10}, {250, 40}, GREY, 5);
         f.add().rect({10, 200}, {60, 260}, GREY);
       },
       {MIDDLE, LAST, OTHER},
       {FIRST}},
  };
  for (const Case& c : cases) {
    const std::vector<PixelBox> damage =
        damage_of(base, c.draw, {{7, 1}}, c.gens_now.empty() ? std::map<intptr_t, uint64_t>{{7, 1}} : c.gens_now);
    expect_damage(damage, c.what, c.damaged, c.untouched);
  }
}

TEST(Damage, TheSameTrianglesElsewhereInTheBuffersHashTheSame) {
  List a, b;
  a.rect({10, 10}, {40, 30}, GREY);
  b.rect({300, 200}, {310, 210}, RED);  // vertices and indices before it
  b.list.AddDrawCmd();
  b.rect({10, 10}, {40, 30}, GREY);
  const ImDrawCmd& in_a = a.list.CmdBuffer.back();
  ImDrawCmd in_b = b.list.CmdBuffer.back();
  ASSERT_NE(in_a.IdxOffset, in_b.IdxOffset);
  EXPECT_EQ(command_hash(a.list, in_a, 0, true), command_hash(b.list, in_b, 0, true));
  EXPECT_NE(command_hash(a.list, in_a, 0, true), command_hash(a.list, in_a, 1, true)) << "another generation";
  EXPECT_NE(command_hash(a.list, in_a, 0, true), command_hash(a.list, in_a, 0, false)) << "without blending";
}

// Indices are hashed a word of them at a time, the few left over apart: a
// change of any one of them, or of the order of the triangles, is another
// command.
TEST(Damage, AnotherTriangleAmongTheSameVerticesHashesApart) {
  const ImVec2 corners[] = {{10, 10}, {60, 12}, {58, 40}, {12, 38}, {35, 5}};
  auto hash_of = [&](std::initializer_list<ImDrawIdx> indices) {
    List l;
    l.list.PrimReserve(int(indices.size()), 5);
    for (const ImVec2& p : corners) l.list.PrimWriteVtx(p, l.list._Data->TexUvWhitePixel, GREY);
    for (const ImDrawIdx i : indices) l.list.PrimWriteIdx(i);
    return command_hash(l.list, l.list.CmdBuffer.back(), 0, true);
  };
  const uint64_t three = hash_of({0, 1, 2, 0, 2, 3, 0, 4, 1});
  EXPECT_EQ(three, hash_of({0, 1, 2, 0, 2, 3, 0, 4, 1})) << "the same";
  EXPECT_NE(three, hash_of({0, 1, 2, 0, 2, 3, 0, 4, 2})) << "the last index, after two whole words";
  EXPECT_NE(three, hash_of({0, 1, 3, 0, 2, 3, 0, 4, 1})) << "an index within the first word";
  EXPECT_NE(three, hash_of({0, 2, 3, 0, 1, 2, 0, 4, 1})) << "the triangles in another order";
  EXPECT_NE(hash_of({0, 1, 2, 0, 2, 3}), hash_of({0, 1, 3, 1, 2, 3})) << "the other diagonal";
  EXPECT_NE(hash_of({0, 1, 2, 0, 2, 3}), hash_of({0, 1, 2, 0, 2, 3, 0, 0, 0})) << "a triangle of nothing more";
}

// A long command is hashed 32 bytes at a time into four accumulators: a
// change in any word of any of them, or its stripes in another order, is
// another command; the same command elsewhere in the buffers is not.
TEST(Damage, EveryWordOfALongCommandCounts) {
  constexpr int N = 42;  // a fan of 40 triangles: 120 indices, 840 bytes of vertices
  std::vector<ImDrawIdx> fan;
  for (int k = 1; k + 1 < N; ++k) fan.insert(fan.end(), {0, ImDrawIdx(k), ImDrawIdx(k + 1)});
  const std::vector<ImU32> grey(N, GREY);
  auto hash_of = [&](const std::vector<ImDrawIdx>& idx, const std::vector<ImU32>& cols, bool after_another) {
    List l;
    if (after_another) {
      l.rect({300, 200}, {310, 210}, RED);
      l.list.AddDrawCmd();
    }
    l.list.PrimReserve(int(idx.size()), N);
    const auto base = ImDrawIdx(l.list._VtxCurrentIdx);
    for (int k = 0; k < N; ++k)
      l.list.PrimWriteVtx({10.0f + 3.0f * float(k), 20.0f + float(k % 5)}, {0, 0}, cols[std::size_t(k)]);
    for (const ImDrawIdx i : idx) l.list.PrimWriteIdx(ImDrawIdx(base + i));
    return command_hash(l.list, l.list.CmdBuffer.back(), 0, true);
  };
  const uint64_t h = hash_of(fan, grey, false);
  EXPECT_EQ(h, hash_of(fan, grey, true)) << "elsewhere in the buffers";
  for (const std::size_t at : {std::size_t(1), std::size_t(5), std::size_t(9), std::size_t(14), std::size_t(63),
                               std::size_t(119)}) {
    std::vector<ImDrawIdx> other = fan;
    other[at] = ImDrawIdx(other[at] == 1 ? 2 : 1);
    EXPECT_NE(h, hash_of(other, grey, false)) << "index " << at;
  }
  std::vector<ImDrawIdx> swapped = fan;
  std::swap_ranges(swapped.begin(), swapped.begin() + 16, swapped.begin() + 16);
  EXPECT_NE(h, hash_of(swapped, grey, false)) << "two stripes of indices in another order";
  for (const int k : {0, 3, 20, 41}) {
    std::vector<ImU32> cols = grey;
    cols[std::size_t(k)] = RED;
    EXPECT_NE(h, hash_of(fan, cols, false)) << "the colour of vertex " << k;
  }
}

// Found sixteen bytes of indices at a time, then one by one: the extremes
// wherever they lie, in the vectors or in the tail.
TEST(Damage, AnIndexRunsExtremesLieAnywhere) {
  for (const unsigned n : {2u, 7u, 8u, 9u, 16u, 17u, 40u}) {
    for (unsigned at = 0; at < n; ++at) {
      const unsigned top = (at + 1) % n;
      std::vector<ImDrawIdx> idx(n, 500);
      idx[at] = 3;
      idx[top] = 60000;
      unsigned lo = 0, hi = 0;
      index_extremes(idx.data(), n, lo, hi);
      EXPECT_EQ(lo, 3u) << n << " indices, the lowest at " << at;
      EXPECT_EQ(hi, 60000u) << n << " indices, the highest at " << top;
    }
  }
  const ImDrawIdx one = 42;
  unsigned lo = 0, hi = 0;
  index_extremes(&one, 1, lo, hi);
  EXPECT_EQ(lo, 42u);
  EXPECT_EQ(hi, 42u);
}

TEST(Damage, ACommandsBoxHoldsTheTrianglesItDrawsWithinItsClip) {
  List l;
  l.rect({10.5f, 20.25f}, {40.75f, 30.5f}, GREY);
  const ImDrawCmd& cmd = l.list.CmdBuffer.back();
  const PixelBox b = command_box(l.list, cmd, true, TARGET);
  EXPECT_LE(b.x0, 10);
  EXPECT_LE(b.y0, 20);
  EXPECT_GE(b.x1, 41);
  EXPECT_GE(b.y1, 31);
  EXPECT_LE(b.width(), 33);
  // Cut by its clip rectangle and the framebuffer.
  List clipped;
  clipped.list.PushClipRect({0, 0}, {20, 25});
  clipped.rect({10, 10}, {40, 30}, GREY);
  EXPECT_EQ(command_box(clipped.list, clipped.list.CmdBuffer.back(), true, TARGET), (PixelBox{9, 9, 20, 25}));
  List past;
  past.rect({390, 290}, {420, 320}, GREY);
  EXPECT_EQ(command_box(past.list, past.list.CmdBuffer.back(), true, TARGET), (PixelBox{389, 289, 400, 300}));
  // Clear triangles change nothing while blending, and write zeros without it.
  List clear;
  clear.rect({100, 100}, {120, 120}, GREY);
  for (ImDrawVert& v : clear.list.VtxBuffer) v.col = 0;
  EXPECT_TRUE(command_box(clear.list, clear.list.CmdBuffer.back(), true, TARGET).empty());
  EXPECT_FALSE(command_box(clear.list, clear.list.CmdBuffer.back(), false, TARGET).empty());
  // A command reaching past its list's vertices: all of its clip.
  List wild;
  wild.rect({10, 10}, {20, 20}, GREY);
  wild.list.IdxBuffer[5] = 900;
  EXPECT_EQ(command_box(wild.list, wild.list.CmdBuffer.back(), true, TARGET), (PixelBox{0, 0, 400, 300}));
  // Twice the pixels per point: twice the box.
  const DrawnTarget sharp{{0, 0}, {2, 2}, 800, 600};
  const PixelBox s = command_box(l.list, cmd, true, sharp);
  EXPECT_LE(s.x0, 21);
  EXPECT_GE(s.x1, 82);
}

TEST(Damage, ACommandsVerticesSpreadAmongOthersGiveOnlyItsOwnTrianglesBox) {
  // Four rectangles' vertices in a row; the command draws the first and the
  // last only (a background drawn after its content uses vertices so).
  List l;
  l.rect({10, 10}, {20, 20}, GREY);
  l.rect({300, 200}, {310, 210}, GREY);
  l.rect({320, 220}, {330, 230}, GREY);
  l.rect({50, 50}, {60, 60}, GREY);
  ImDrawCmd& cmd = l.list.CmdBuffer.back();
  ASSERT_EQ(cmd.ElemCount, 24u);
  std::copy(l.list.IdxBuffer.begin() + 18, l.list.IdxBuffer.end(), l.list.IdxBuffer.begin() + 6);
  l.list.IdxBuffer.resize(12);
  cmd.ElemCount = 12;
  const PixelBox b = command_box(l.list, cmd, true, TARGET);
  EXPECT_LE(b.x0, 10);
  EXPECT_GE(b.x1, 60);
  EXPECT_LE(b.x1, 62) << "the others' vertices between its own are not its pixels";
  EXPECT_LE(b.y1, 62);
  // A wholly transparent triangle of its own changes nothing while blending.
  for (int k = 12; k < 16; ++k) l.list.VtxBuffer[k].col = 0;
  const PixelBox clear_last = command_box(l.list, cmd, true, TARGET);
  EXPECT_LE(clear_last.x1, 22);
}

// Small triangles in a row along y = 10, one command: the k-th's corner at
// (xs[k], 10), 4 points wide and high.
List row_of_triangles(const std::vector<float>& xs) {
  List l;
  l.list.PrimReserve(int(xs.size()) * 3, int(xs.size()) * 3);
  for (const float x : xs) {
    const auto base = ImDrawIdx(l.list._VtxCurrentIdx);
    for (const ImVec2 p : {ImVec2{x, 10}, ImVec2{x + 4, 10}, ImVec2{x, 14}}) l.list.PrimWriteVtx(p, {0, 0}, GREY);
    for (int k = 0; k < 3; ++k) l.list.PrimWriteIdx(ImDrawIdx(base + k));
  }
  return l;
}

// The triangles' first vertices, three indices apart.
std::vector<ImDrawIdx> firsts(std::span<const ImDrawIdx> idx) {
  std::vector<ImDrawIdx> out;
  for (std::size_t i = 0; i < idx.size(); i += 3) out.push_back(idx[i]);
  return out;
}

TEST(Damage, ACommandCutToABoxKeepsTheTrianglesThatReachItDrawnAsTheWholeDrawsThem) {
  const auto xs = [](int n, float at) { return std::vector<float>(std::size_t(n), at); };
  struct Case {
    const char* what;
    std::vector<float> x;  // the triangles' corners
    PixelBox box;
    uint32_t loose, whole;
    std::vector<ImDrawIdx> firsts;  // of all indices handed out, loose then whole
  };
  std::vector<float> two_runs = xs(341 + 4, 300.0f);  // a run of 1023 indices, then 12: taken in pairs
  two_runs[5] = two_runs[6] = 50.0f;
  std::vector<float> four = {10, 100, 200, 100};
  const std::vector<Case> cases = {
      {"only the triangles that reach the box, in order", {10, 100, 200, 101, 300, 102, 400}, {98, 0, 110, 300}, 9,
       0, {3, 9, 15}},
      {"a pixel's snapping around the box", {10, 93.5f, 92.5f, 105.5f, 106.5f, 100, 0}, {98, 0, 105, 300}, 9, 0,
       {3, 9, 15}},
      {"a box none reaches", {10, 20, 30, 40, 50}, {200, 200, 220, 220}, 0, 0, {}},
      // Twelve indices: one run the driver takes two triangles at a time.
      {"a run taken in pairs goes whole", four, {98, 0, 110, 300}, 0, 12, {0, 3, 6, 9}},
      {"a run taken in pairs that none reaches", four, {300, 0, 310, 300}, 0, 0, {}},
      // Two triangles are six indices: an empty one keeps them from being taken as a pair.
      {"loose triangles never end on a run of pairs", two_runs, {45, 0, 60, 300}, 9, 0, {15, 18, 15}},
      {"then the run of pairs whole", two_runs, {290, 0, 310, 300}, 1017, 12, {}},
  };
  for (const Case& c : cases) {
    List l = row_of_triangles(c.x);
    std::vector<ImDrawIdx> out = {7};  // what the caller holds already stays
    const BoxIndices got = indices_within(l.list, l.list.CmdBuffer.back(), c.box, TARGET, out);
    EXPECT_EQ(got.loose, c.loose) << c.what;
    EXPECT_EQ(got.whole, c.whole) << c.what;
    ASSERT_EQ(out.size(), 1u + got.loose + got.whole) << c.what;
    EXPECT_EQ(out[0], 7) << c.what;
    if (!c.firsts.empty()) {
      EXPECT_EQ(firsts(std::span(out).subspan(1)), c.firsts) << c.what;
    }
  }
}

TEST(Damage, SeveralBoxesAtOnceAreCutAsEachBoxAlone) {
  std::vector<float> scattered;
  for (int i = 0; i < 400; ++i) scattered.push_back(float(37 * i % 390));
  std::vector<float> pairs_last(341 + 4, 300.0f);  // a run of 1023 indices, then 12 taken in pairs
  pairs_last[5] = pairs_last[6] = 50.0f;
  const std::vector<PixelBox> boxes = {{45, 0, 60, 300}, {}, {98, 0, 110, 300}, {290, 0, 310, 300},
                                       {0, 0, 400, 300}, {200, 200, 220, 220}, {0, 0, 3, 300}};
  for (const std::vector<float>& xs : {scattered, pairs_last, std::vector<float>{10, 100, 200, 101}}) {
    List l = row_of_triangles(xs);
    const ImDrawCmd& cmd = l.list.CmdBuffer.back();
    std::vector<ImDrawIdx> alone = {7};
    std::vector<BoxIndices> expected;
    for (const PixelBox& b : boxes) expected.push_back(indices_within(l.list, cmd, b, TARGET, alone));
    std::vector<ImDrawIdx> together = {7};
    std::vector<BoxIndices> got(boxes.size());
    indices_within_each(l.list, cmd, boxes, TARGET, together, got);
    EXPECT_EQ(together, alone) << xs.size() << " triangles";
    for (std::size_t k = 0; k < boxes.size(); ++k) {
      EXPECT_EQ(got[k].loose, expected[k].loose) << "box " << k;
      EXPECT_EQ(got[k].whole, expected[k].whole) << "box " << k;
    }
  }
  // A triangle within what the caller knows lies apart from every box is not drawn.
  List l = row_of_triangles({10, 100, 200});
  std::vector<ImDrawIdx> out;
  std::vector<BoxIndices> got(1);
  const PixelBox all[] = {{0, 0, 400, 300}};
  indices_within_each(l.list, l.list.CmdBuffer.back(), all, TARGET, out, got, Rect::from_xyxy(95, 5, 110, 20));
  EXPECT_EQ(firsts(out), (std::vector<ImDrawIdx>{0, 6, 0}));  // two triangles and an empty one: not taken as a pair
  // NaN coordinates and vertices past the list may reach any box.
  List odd = row_of_triangles({10, 200, 20});
  for (int v = 3; v < 6; ++v) odd.list.VtxBuffer[v].pos.x = std::numeric_limits<float>::quiet_NaN();
  odd.list.IdxBuffer[7] = 500;
  out.clear();
  const PixelBox far[] = {{300, 200, 320, 220}, {0, 0, 50, 50}};
  got.resize(2);
  indices_within_each(odd.list, odd.list.CmdBuffer.back(), far, TARGET, out, got);
  EXPECT_EQ(firsts(std::span(out).first(got[0].loose)), (std::vector<ImDrawIdx>{3, 6, 3}));
  EXPECT_EQ(got[1].loose, 9u);
}

// Runs of triangles are first measured together; each box must still get
// exactly the triangles measuring each alone gives it.
TEST(Damage, RunsMeasuredTogetherKeepWhatEachTriangleAloneWould) {
  constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
  constexpr int COUNT = 101;  // 303 indices: none taken in pairs
  const PixelBox box{98, 0, 110, 300};
  const Rect away = Rect::from_xyxy(250, 5, 350, 20);  // around the crowd at 300, apart from the box
  struct Case {
    const char* what;
    std::function<void(List&)> change;
    std::vector<ImDrawIdx> firsts;  // of the triangles the box keeps
    std::vector<ImDrawIdx> firsts_away;  // of those it keeps with `away` known
  };
  const auto corner = [](int tri, int k) { return 3 * tri + k; };
  const std::vector<Case> cases = {
      {"a crowd apart from the box", [](List&) {}, {}, {}},
      {"one triangle among them at the box",
       [&](List& l) {
         for (int k = 0; k < 3; ++k) l.list.VtxBuffer[corner(40, k)].pos.x -= 200.0f;
       },
       {120}, {120}},
      {"one corner reaching over to it",
       [&](List& l) { l.list.VtxBuffer[corner(10, 2)].pos.x = 100.0f; }, {30}, {30}},
      {"a NaN coordinate",
       [&](List& l) { l.list.VtxBuffer[corner(50, 1)].pos.x = NaN; }, {150}, {150}},
      {"a vertex past the list",
       [&](List& l) { l.list.IdxBuffer[corner(70, 0)] = 5000; }, {5000}, {5000}},
      {"a NaN no triangle of the run names",
       [&](List& l) {
         l.list.VtxBuffer[corner(20, 0)].pos.x = NaN;
         l.list.IdxBuffer[corner(20, 0)] = ImDrawIdx(corner(20, 1));
       },
       {}, {}},
      {"indices naming vertices far apart",
       [&](List& l) {
         l.list.IdxBuffer[corner(3, 0)] = ImDrawIdx(corner(99, 0));
         l.list.VtxBuffer[corner(99, 0)].pos.x = 104.0f;
       },
       {297, 297}, {297, 297}},
  };
  for (const Case& c : cases) {
    List l = row_of_triangles(std::vector<float>(COUNT, 300.0f));
    c.change(l);
    const ImDrawCmd& cmd = l.list.CmdBuffer.back();
    const auto check = [&](std::span<const ImDrawIdx> out, const BoxIndices& got, const std::vector<ImDrawIdx>& want,
                           const char* how) {
      // An even count of loose triangles gets an empty one, so as not to be taken in pairs.
      const uint32_t pad = !want.empty() && want.size() % 2 == 0 ? 3 : 0;
      EXPECT_EQ(got.loose, 3 * want.size() + pad) << c.what << how;
      EXPECT_EQ(got.whole, 0u) << c.what << how;
      ASSERT_EQ(out.size(), got.loose) << c.what << how;
      EXPECT_EQ(firsts(out.first(3 * want.size())), want) << c.what << how;
    };
    std::vector<ImDrawIdx> alone;
    check(alone, indices_within(l.list, cmd, box, TARGET, alone), c.firsts, ": alone");
    const PixelBox boxes[] = {box, {380, 280, 390, 290}};
    std::vector<BoxIndices> got(2);
    for (const bool known : {false, true}) {
      std::vector<ImDrawIdx> each;
      indices_within_each(l.list, cmd, boxes, TARGET, each, got, known ? away : Rect::nothing());
      check(std::span(each).first(got[0].loose), got[0], known ? c.firsts_away : c.firsts, ": with others");
    }
  }
}

TEST(Damage, ACommandCutToABoxKeepsWhatItCannotPlaceAndDropsWhatIsNotThere) {
  // A NaN coordinate, or a vertex past the list: kept, drawn as the whole command draws it.
  List nan = row_of_triangles({10, 200, 20});
  nan.list.VtxBuffer[3].pos.x = std::numeric_limits<float>::quiet_NaN();
  nan.list.VtxBuffer[4].pos.x = std::numeric_limits<float>::quiet_NaN();
  nan.list.VtxBuffer[5].pos.x = std::numeric_limits<float>::quiet_NaN();
  std::vector<ImDrawIdx> out;
  EXPECT_EQ(indices_within(nan.list, nan.list.CmdBuffer.back(), {0, 0, 50, 50}, TARGET, out).loose, 9u);
  List beyond = row_of_triangles({10, 200, 300, 20, 400});
  beyond.list.IdxBuffer[4] = 500;
  out.clear();
  EXPECT_EQ(indices_within(beyond.list, beyond.list.CmdBuffer.back(), {0, 0, 50, 50}, TARGET, out).loose, 9u);
  EXPECT_EQ(firsts(out), (std::vector<ImDrawIdx>{0, 3, 9}));
  // A command reaching past the list's indices is drawn as nothing.
  ImDrawCmd past = beyond.list.CmdBuffer.back();
  past.ElemCount += 3;
  out.clear();
  const BoxIndices none = indices_within(beyond.list, past, {0, 0, 400, 300}, TARGET, out);
  EXPECT_EQ(none.loose + none.whole, 0u);
  EXPECT_TRUE(out.empty());
  // Pixels, not points: at twice the pixels per point the triangle at 100
  // lies on pixels 200 to 208.
  List two = row_of_triangles({10, 100, 300});
  const DrawnTarget sharp{{0, 0}, {2, 2}, 800, 600};
  out.clear();
  EXPECT_EQ(indices_within(two.list, two.list.CmdBuffer.back(), {205, 0, 210, 600}, sharp, out).loose, 3u);
  EXPECT_EQ(out, (std::vector<ImDrawIdx>{3, 4, 5}));
}

TEST(Damage, ACommandThatOnlyChangedSomeVerticesIsDamagedOverThoseTriangles) {
  // A row of dots in one command (as the map's twinkling ocean dots), and a rectangle in a list of its own.
  constexpr int DOTS = int(FINE_BOXES) + 4;
  const auto dot = [](int i) { return PixelBox{10 + 15 * i, 20, 14 + 15 * i, 24}; };
  struct Change {
    int moved = -1;             // this dot a little lower
    int recoloured = -1;        // this dot red, or every dot with `all`
    bool all = false;
    bool one_more = false;      // a dot more at the end
    bool blend_off = false;     // blending off before the dots
    intptr_t tex = 0;
  };
  const auto dots = [&](Change c) {
    return [=](Frames& f) {
      List& a = f.add();
      if (c.blend_off) a.list.AddCallback(DRAW_BLEND_OFF, nullptr);
      a.list.PushTextureID(ImTextureID(c.tex != 0 ? c.tex : 4));
      for (int i = 0; i < DOTS + (c.one_more ? 1 : 0); ++i) {
        const PixelBox d = dot(i);
        const float down = i == c.moved ? 30.0f : 0.0f;
        a.rect({float(d.x0), float(d.y0) + down}, {float(d.x1), float(d.y1) + down},
               c.all || i == c.recoloured ? RED : GREY);
      }
      a.list.PopTextureID();
      f.add().rect({10, 200}, {60, 260}, GREY);
    };
  };
  const PixelBox OTHER{10, 200, 60, 260};
  std::vector<PixelBox> every_dot;
  for (int i = 0; i < DOTS; ++i) every_dot.push_back(dot(i));
  const auto but = [&](std::vector<int> left_out) {
    std::vector<PixelBox> out{OTHER};
    for (int i = 0; i < DOTS; ++i)
      if (std::find(left_out.begin(), left_out.end(), i) == left_out.end()) out.push_back(dot(i));
    return out;
  };
  struct Case {
    std::string what;
    Change change;
    bool kept;
    std::vector<PixelBox> damaged;
    std::vector<PixelBox> untouched;
    std::map<intptr_t, uint64_t> gens_now{{4, 1}};
  };
  const std::vector<Case> cases = {
      {"nothing changed", {}, true, {}, but({})},
      {"one dot's colour", {.recoloured = 5}, true, {dot(5)}, but({5})},
      {"one dot moved", {.moved = 7}, true, {dot(7), {115, 50, 119, 54}}, but({7})},
      {"every dot's colour: more dots than boxes", {.all = true}, true, every_dot, {OTHER}},
      {"a dot more", {.one_more = true}, true, every_dot, {OTHER}},
      {"blending switched off before the dots", {.recoloured = 5, .blend_off = true}, true, every_dot, {}},
      {"the dots' texture has new texels", {.recoloured = 5}, true, every_dot, {OTHER}, {{4, 2}}},
      {"the last frame's buffers unknown", {.recoloured = 5}, false, every_dot, {OTHER}},
  };
  for (const Case& c : cases) {
    const std::vector<PixelBox> damage = damage_of(dots({}), dots(c.change), {{4, 1}}, c.gens_now, c.kept);
    expect_damage(damage, c.what, c.damaged, c.untouched);
  }
}

TEST(Damage, ACommandWhoseTrianglesAllMovedIsDamagedOverItsBoxes) {
  // More dots than are followed one by one, moved a pixel right and down together.
  const auto grid = [](float by) {
    return [by](Frames& f) {
      List& a = f.add();
      for (int row = 0; row < 12; ++row)
        for (int col = 0; col < 12; ++col)
          a.rect({20.0f + 10.0f * float(col) + by, 20.0f + 10.0f * float(row) + by},
                 {24.0f + 10.0f * float(col) + by, 24.0f + 10.0f * float(row) + by}, GREY);
      f.add().rect({10, 200}, {60, 260}, GREY);
    };
  };
  static_assert(12 * 12 * 2 > FINE_TRIANGLES);
  const std::vector<PixelBox> damage = damage_of(grid(0.0f), grid(1.0f), {}, {}, true);
  EXPECT_TRUE(covers(damage, {20, 20, 135, 135}));
  for (const PixelBox& d : damage) EXPECT_TRUE(intersect(d, {10, 200, 60, 260}).empty());
}

TEST(Damage, ABigCommandThatChangedInPlaceIsDamagedAndOneThatStoodStillIsNot) {
  // A caption, a big command in a band of its own (a turning globe's
  // thousands of triangles) and a rectangle after it, in one list.
  constexpr int COLS = 30, ROWS = 25;
  static_assert(COLS * ROWS * 6 >= int(FRESH_INDICES));
  struct Change {
    float turned = 0.0f;        // the grid a pixel on, or more
    bool longer_caption = false;  // the caption a rectangle longer: the grid's vertices lie further on
    bool red_caption = false;
    bool cell_fewer = false;
  };
  const auto frame = [](Change c) {
    return [=](Frames& f) {
      List& a = f.add();
      a.rect({10, 10}, {40, 20}, c.red_caption ? RED : GREY);
      if (c.longer_caption) a.rect({50, 10}, {60, 20}, GREY);
      a.list.PushClipRect({100, 100}, {290, 260});
      for (int row = 0; row < ROWS; ++row)
        for (int col = 0; col < COLS; ++col) {
          if (c.cell_fewer && row == ROWS - 1 && col == COLS - 1) continue;
          const float x = 100.0f + 6.0f * float(col) + c.turned, y = 100.0f + 6.0f * float(row);
          a.rect({x, y}, {x + 4.0f, y + 4.0f}, GREY);
        }
      a.list.PopClipRect();
      a.rect({300, 20}, {330, 40}, GREY);
    };
  };
  const PixelBox CAPTION{10, 10, 40, 20}, GRID{100, 100, 278, 248}, AFTER{300, 20, 330, 40};
  struct Case {
    std::string what;
    Change change;
    std::vector<PixelBox> damaged;
    std::vector<PixelBox> untouched;
  };
  const std::vector<Case> cases = {
      {"nothing changed", {}, {}, {CAPTION, GRID, AFTER}},
      {"the grid turned", {.turned = 1.0f}, {GRID}, {CAPTION, AFTER}},
      {"the grid turned further", {.turned = 3.5f}, {GRID, {104, 100, 281, 248}}, {CAPTION, AFTER}},
      {"the grid a cell fewer", {.cell_fewer = true}, {{274, 244, 278, 248}}, {CAPTION, AFTER}},
      {"the caption recoloured, the grid still", {.red_caption = true}, {CAPTION}, {GRID, AFTER}},
      {"the caption longer, the grid still", {.longer_caption = true}, {CAPTION, {50, 10, 60, 20}}, {GRID, AFTER}},
  };
  for (const Case& c : cases) {
    for (const bool kept : {true, false}) {
      const std::vector<PixelBox> damage = damage_of(frame({}), frame(c.change), {}, {}, kept);
      expect_damage(damage, c.what + (kept ? "" : ", the last frame's buffers unknown"), c.damaged, c.untouched);
    }
  }

  // Hashed only where it could match: a grid that stood still hashes as
  // ever (wherever its vertices lie), one that turned as nothing else.
  const auto hashes = [&](Change last, Change now) {
    Frames f;
    frame(last)(f);
    const KeptList was = keep(*f.lists[0]);
    f.lists.clear();
    frame(now)(f);
    const ListsBefore before = [&](const ImDrawList*) -> ListBefore { return {was.vtx, was.idx, was.cmds}; };
    return std::pair{f.hash({}, before)[0], f.hash({})[0]};
  };
  const auto grid_at = [](const DrawnList& l) { return l.cmds.size() - 2; };
  for (const Change still : {Change{}, Change{.longer_caption = true}}) {
    const auto [with_before, plain] = hashes({}, still);
    EXPECT_EQ(with_before.cmds[grid_at(plain)].hash, plain.cmds[grid_at(plain)].hash);
  }
  const auto [turned, plain] = hashes({}, {.turned = 1.0f});
  EXPECT_NE(turned.cmds[grid_at(plain)].hash, plain.cmds[grid_at(plain)].hash);
  const auto [turned_again, plain_again] = hashes({}, {.turned = 1.0f});
  EXPECT_NE(turned_again.cmds[grid_at(plain_again)].hash, turned.cmds[grid_at(plain)].hash);
  EXPECT_EQ(plain_again.cmds[grid_at(plain_again)].hash, plain.cmds[grid_at(plain)].hash);
}

TEST(Damage, BoxesJoinUntilNoneOverlapsAndFewAreLeft) {
  struct Case {
    std::string what;
    std::vector<PixelBox> boxes;
    std::size_t most;
    std::size_t left;
    int64_t free_pixels = -1;
  };
  const std::vector<Case> cases = {
      {"none", {}, 8, 0},
      {"empty ones go", {{5, 5, 5, 9}, {0, 0, 10, 10}}, 8, 1},
      {"apart stay apart", {{0, 0, 10, 10}, {20, 0, 30, 10}, {0, 20, 10, 30}}, 8, 3},
      {"overlapping join", {{0, 0, 10, 10}, {5, 5, 15, 15}, {40, 40, 50, 50}}, 8, 2},
      {"a chain joins whole", {{0, 0, 10, 10}, {9, 0, 20, 10}, {19, 0, 30, 10}}, 8, 1},
      {"too many", {{0, 0, 10, 10}, {20, 0, 30, 10}, {40, 0, 50, 10}, {0, 100, 10, 110}}, 2, 2},
      // Joining the first two adds 100 pixels, then the third 200 more; the far one 900 or more.
      {"a cheap join", {{0, 0, 10, 10}, {20, 0, 30, 10}, {50, 0, 60, 10}, {0, 100, 10, 110}}, 8, 3, 100},
      {"cheap joins, one after another", {{0, 0, 10, 10}, {20, 0, 30, 10}, {50, 0, 60, 10}, {0, 100, 10, 110}}, 8, 2,
       200},
      {"nothing is cheap enough", {{0, 0, 10, 10}, {20, 0, 30, 10}, {50, 0, 60, 10}, {0, 100, 10, 110}}, 8, 4, 99},
      {"even side by side, none when negative", {{0, 0, 10, 10}, {10, 0, 20, 10}}, 8, 2, -1},
      {"side by side cost nothing", {{0, 0, 10, 10}, {10, 0, 20, 10}}, 8, 1, 0},
  };
  for (const Case& c : cases) {
    const std::vector<PixelBox> joined = join_boxes(c.boxes, c.most, c.free_pixels);
    EXPECT_EQ(joined.size(), c.left) << c.what;
    for (const PixelBox& b : c.boxes) {
      if (!b.empty()) {
        EXPECT_TRUE(covers(joined, b)) << c.what;
      }
    }
    for (std::size_t i = 0; i < joined.size(); ++i)
      for (std::size_t j = i + 1; j < joined.size(); ++j) EXPECT_TRUE(intersect(joined[i], joined[j]).empty()) << c.what;
  }
}

}  // namespace
}  // namespace ui::tk

// Draw lists that stand still: a list is still only while every number that
// draws it stays the same, runs are the longest stretches of lists that may
// be kept, and the boxes, tiles and pixel counts that decide whether a
// texture pays are those of the triangles that draw.
#include "ui/tk/still_lists.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "own_list.hpp"

namespace ui::tk {
namespace {

using List = tk_test::OwnList;

// Opaque, so rectangles drawn in it count as drawing something. The colour case below moves red
// from 90 to 91, the smallest step there is, and that must already break stillness.
constexpr ImU32 GREY = IM_COL32(90, 90, 90, 255);

// Each case starts with a fresh record and notes three frames: a rectangle, the same rectangle
// after the case's change, and that second list again. The expected values therefore follow from
// the one change alone.
TEST(StillLists, AListIsStillOnlyWhileWhatDrawsItStaysTheSame) {
  struct Case {
    std::string what;
    std::function<void(List&)> change;  // applied to the second drawing
    bool still;
  };
  const std::vector<Case> cases = {
      {"the same shapes", [](List&) {}, true},
      {"a colour", [](List& l) { l.list.VtxBuffer[0].col = IM_COL32(91, 90, 90, 255); }, false},
      {"a position", [](List& l) { l.list.VtxBuffer[2].pos.x += 0.25f; }, false},
      {"a texture coordinate", [](List& l) { l.list.VtxBuffer[1].uv.y += 0.5f; }, false},
      {"an index", [](List& l) { std::swap(l.list.IdxBuffer[0], l.list.IdxBuffer[1]); }, false},
      {"a clip rectangle", [](List& l) { l.list.CmdBuffer[0].ClipRect.z = 399.0f; }, false},
      {"a texture", [](List& l) { l.list.CmdBuffer[0].TextureId = ImTextureID(intptr_t(7)); }, false},
      {"one more shape", [](List& l) { l.rect({50, 50}, {60, 60}, GREY); }, false},
  };
  for (const Case& c : cases) {
    ListRecord rec;
    List first;
    first.rect({10, 10}, {40, 30}, GREY);
    EXPECT_FALSE(note_list(rec, first.list, 1)) << c.what << ": the first sight is a change";
    List second;
    second.rect({10, 10}, {40, 30}, GREY);
    c.change(second);
    EXPECT_EQ(note_list(rec, second.list, 2), c.still) << c.what;
    // `still` counts the unchanged sights since the last change, so one match gives 1 and a change
    // puts it back to 0. `changed_at` holds the frame number of that last change: 1 when the
    // second drawing matched the first, 2 when it did not.
    EXPECT_EQ(rec.still, c.still ? 1u : 0u) << c.what;
    EXPECT_EQ(rec.changed_at, c.still ? 1u : 2u) << c.what;
    // It counts on from whatever it last recorded.
    EXPECT_TRUE(note_list(rec, second.list, 3)) << c.what;
    // `seen_at` moves on to frame 3 though nothing changed, which keeps "last seen" apart from
    // "last changed".
    EXPECT_EQ(rec.seen_at, 3u);
  }
}

// The test is on which function a callback names, not on what it does. The empty lambda further
// down draws and changes nothing, yet its list is refused, and so is one holding ImGui's own reset
// marker.
TEST(StillLists, OnlyTheToolkitsBlendSwitchesMayBeCalled) {
  List plain;
  plain.rect({0, 0}, {10, 10}, GREY);
  EXPECT_TRUE(paintable(plain.list));
  List blends;
  blends.list.AddCallback(DRAW_BLEND_OFF, nullptr);
  blends.rect({0, 0}, {10, 10}, GREY);
  blends.list.AddCallback(DRAW_BLEND_ON, nullptr);
  EXPECT_TRUE(paintable(blends.list));
  List foreign;
  foreign.list.AddCallback([](const ImDrawList*, const ImDrawCmd*) {}, nullptr);
  EXPECT_FALSE(paintable(foreign.list));
  List reset;
  reset.list.AddCallback(ImDrawCallback_ResetRenderState, nullptr);
  EXPECT_FALSE(paintable(reset.list));
}

// A run is written as its first index and its length. For {0, 1, 1, 0, 1} the zeros split the
// lists into {1, 2}, meaning lists 1 and 2, and {4, 1}, meaning list 4 alone. Empty input and
// input of zeros give no runs.
TEST(StillLists, RunsAreTheLongestStretchesOfListsThatMayBeKept) {
  struct Case {
    std::vector<uint8_t> ok;
    std::vector<ListRun> want;
  };
  const std::vector<Case> cases = {
      {{}, {}},
      {{0, 0}, {}},
      {{1}, {{0, 1}}},
      {{1, 1, 1}, {{0, 3}}},
      {{0, 1, 1, 0, 1}, {{1, 2}, {4, 1}}},
      {{1, 0, 0, 1, 1, 1, 0}, {{0, 1}, {3, 3}}},
  };
  for (const Case& c : cases) EXPECT_EQ(runs_of(c.ok), c.want);
}

TEST(StillLists, BoxesTilesAndPixelsAreThoseOfTheTrianglesThatDraw) {
  List a;
  a.rect({10, 10}, {110, 60}, GREY);
  a.rect({10, 10}, {110, 60}, GREY);  // drawn twice: filled twice
  a.rect({300, 200}, {320, 220}, IM_COL32(0, 0, 0, 0));  // clear: draws nothing
  List b;
  b.list.PushClipRect({0, 0}, {200, 100});
  b.rect({150, 80}, {250, 120}, GREY);  // the clip keeps a quarter
  const ImDrawList* both[] = {&a.list, &b.list};
  const ImVec2 one{1, 1};
  // The first list reaches from (10, 10) to (110, 60), and its clear rectangle at (300, 200) does
  // not stretch the box. The second is cut by its clip to (150, 80) to (200, 100), so the union
  // ends at (200, 100).
  EXPECT_EQ(drawn_box(both, one, 400, 300), (PixelBox{10, 10, 200, 100}));
  EXPECT_EQ(drawn_box(both, one, 150, 90), (PixelBox{10, 10, 150, 90})) << "held to the framebuffer";
  // Overdraw counts: two fills of 100 x 50 make 10,000, and the clipped rectangle adds 50 x 20, in
  // all 11,000. A scale of 2 on both axes multiplies this by four.
  EXPECT_NEAR(filled_pixels(both, one), 2 * 100 * 50 + 50 * 20, 1.0);
  EXPECT_NEAR(filled_pixels(both, {2, 2}), 4 * (2 * 100 * 50 + 50 * 20), 4.0) << "counted in framebuffer pixels";
  // Both lists' tiles together are the tiles of each.
  const PixelBox box = drawn_box(both, one, 400, 300);
  std::vector<PixelBox> each = occupied_tiles(a.list, box, one);
  const std::vector<PixelBox> of_b = occupied_tiles(b.list, box, one);
  const std::vector<PixelBox> together = occupied_tiles(both, box, one);
  auto area = [](const std::vector<PixelBox>& tiles) {
    long sum = 0;
    for (const PixelBox& t : tiles) sum += long(t.width()) * t.height();
    return sum;
  };
  // Tiles that both lists touch may be counted once in the joint result, so its area lies between
  // the larger single area and the sum of the two.
  EXPECT_GE(area(together), std::max(area(each), area(of_b)));
  EXPECT_LE(area(together), area(each) + area(of_b));
  for (const PixelBox& t : together) {
    EXPECT_GE(t.x0, box.x0);
    EXPECT_LE(t.x1, box.x1);
    EXPECT_GE(t.y0, box.y0);
    EXPECT_LE(t.y1, box.y1);
  }
  List empty;
  const ImDrawList* none[] = {&empty.list};
  EXPECT_TRUE(drawn_box(none, one, 400, 300).empty());
  EXPECT_EQ(filled_pixels(none, one), 0.0);
}

TEST(StillLists, TheSampledTexturesAreNamedOnce) {
  List a;
  a.rect({0, 0}, {10, 10}, GREY);
  a.list.PushTextureID(ImTextureID(intptr_t(5)));
  a.rect({0, 0}, {10, 10}, GREY);
  a.list.PopTextureID();
  a.rect({20, 0}, {30, 10}, GREY);
  List b;
  b.list.PushTextureID(ImTextureID(intptr_t(5)));
  b.rect({0, 0}, {10, 10}, GREY);
  const ImDrawList* both[] = {&a.list, &b.list};
  // The first list goes from the null texture to 5 and back, and the second uses 5 again. Repeats
  // are dropped within a list and across lists, and the order is that of first use.
  EXPECT_EQ(sampled_textures(both), (std::vector<ImTextureID>{nullptr, ImTextureID(intptr_t(5))}));
}

}  // namespace
}  // namespace ui::tk

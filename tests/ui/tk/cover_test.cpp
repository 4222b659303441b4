// Opaque covers: what lists drawn before a covering list would draw inside
// the covered rectangle is left out, by clip rectangles that never overlap,
// and the picture stays the same.
#include "ui/tk/cover.hpp"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "headless.hpp"
#include "ui/offscreen/app_icon.hpp"
#include "ui/tk/painter.hpp"

namespace ui::tk {
namespace {

// Checks that marking a rectangle as opaque thins out what the list beneath it draws without
// changing a pixel. Two tests check the rectangle arithmetic alone: cutting a clip around a hole,
// and rounding a hole to whole pixels. The rest paint a scene on the background and foreground
// layers, with and without the cover, then read the background list through CmdLists[0] and
// compare rasterized pictures. Pictures come from the second frame of a context, once the texture
// updates of both frames are applied. The plain variant runs first, so index 0 is the reference
// and index 1 the covered result.
float area(const ImVec4& c) { return (c.z - c.x) * (c.w - c.y); }

TEST(Covers, AClipIsCutToThePiecesAroundTheHole) {
  const Rect hole = Rect::from_xyxy(100, 100, 200, 150);
  struct Case {
    ImVec4 clip;
    std::size_t pieces;
  };
  const Case cases[] = {
      {{0, 0, 50, 50}, 1},       // apart: itself
      {{120, 110, 180, 140}, 0}, // within: nothing
      {{0, 0, 300, 300}, 4},     // around it: four
      {{150, 0, 300, 120}, 2},   // over a corner: two
      {{0, 120, 300, 130}, 2},   // across it: the two sides
      {{100, 100, 200, 150}, 0}, // the hole itself
  };
  for (const Case& c : cases) {
    const std::vector<ImVec4> got = clip_around(c.clip, hole);
    // An exact count also catches needless splitting. The clip 0,120 to 300,130 crosses the hole
    // from side to side, so nothing is left above or below it, just two pieces of 100 by 10.
    EXPECT_EQ(got.size(), c.pieces);
    // The pieces cover the clip less the hole, once.
    const float x0 = std::max(c.clip.x, hole.min.x), y0 = std::max(c.clip.y, hole.min.y);
    const float x1 = std::min(c.clip.z, hole.max.x), y1 = std::min(c.clip.w, hole.max.y);
    // Both extents must be tested before multiplying. For the clip 0,0 to 50,50 they are each -50,
    // and their product would be a false overlap of 2500.
    const float inside = x1 > x0 && y1 > y0 ? (x1 - x0) * (y1 - y0) : 0.0f;
    float sum = 0.0f;
    for (std::size_t i = 0; i < got.size(); ++i) {
      sum += area(got[i]);
      const Rect p = Rect::from_xyxy(got[i].x, got[i].y, got[i].z, got[i].w);
      // Pieces may share an edge with the hole, so only an intersection with positive area fails.
      EXPECT_FALSE(p.intersects(hole) && p.intersect(hole).is_positive());
      // Each pair is compared once. Without this check, two overlapping pieces could make up for a
      // gap elsewhere and still give the right sum.
      for (std::size_t j = i + 1; j < got.size(); ++j) {
        const Rect q = Rect::from_xyxy(got[j].x, got[j].y, got[j].z, got[j].w);
        EXPECT_FALSE(p.intersect(q).is_positive()) << "pieces overlap";
      }
    }
    // For the clip 0,0 to 300,300 the area is 90000 and the hole takes 5000, so the four pieces
    // must add up to 85000.
    EXPECT_FLOAT_EQ(sum, area(c.clip) - inside);
  }
}

TEST(Covers, AHoleHoldsOnlyWholePixels) {
  // The minimum rounds up and the maximum down, so 10.2 becomes 11 and 30.7 becomes 30. Rounding
  // outwards would count pixels that are only partly covered.
  EXPECT_EQ(whole_pixels_inside(Rect::from_xyxy(10.2f, 20.5f, 30.7f, 40.0f), {1, 1}),
            Rect::from_xyxy(11, 21, 30, 40));
  // With two pixels per point the rounding steps are half points: 10.2 is pixel 20.4, which rounds
  // up to 21, or 10.5 points.
  EXPECT_EQ(whole_pixels_inside(Rect::from_xyxy(10.2f, 20.5f, 30.7f, 40.0f), {2, 2}),
            Rect::from_xyxy(10.5f, 20.5f, 30.5f, 40.0f));
}

// A picture with a list under an opaque cover and one over it.
void paint_covered(Context& c, bool declare) {
  const Painter under = layer_painter(c, Layer::Background);
  under.rect_filled(Rect::from_xyxy(0, 0, 200, 120), {}, Color32::from_rgb(20, 60, 120));
  // This circle is translucent and reaches out above and below the panel. If two clip pieces
  // overlapped, it would be blended twice there and the pictures would differ.
  under.circle_filled({100, 60}, 50, Color32::from_rgba_premultiplied(120, 60, 0, 160));
  under.circle_filled({10, 10}, 30, Color32::from_rgb(200, 200, 40));
  const Painter over = layer_painter(c, Layer::Foreground);
  const Rect panel = Rect::from_xyxy(30.5f, 20.25f, 170.0f, 100.0f);
  over.rect_filled(panel, CornerRadius::same(6), Color32::from_rgb(11, 24, 51));
  // The panel's corners are rounded by 6 and do not fill their squares. Shrinking by the same 6
  // keeps the declared rectangle within the part that is opaque throughout.
  if (declare) cover(over, panel.shrink(6));
  over.text({40, 30}, Align2::left_top(), "Fleet", FontId{14.0f, FontFamily::proportional()}, WHITE);
}

TEST(Covers, WhatLiesUnderACoverIsLeftOutAndThePictureStays) {
  std::vector<std::vector<uint8_t>> pictures;
  std::vector<std::size_t> commands;
  for (const bool declare : {false, true}) {
    auto ctx = headless::themed_context();
    const FrameInput in = headless::screen(200, 120);
    app_icon::TextureMap textures;
    FrameOutput out;
    // The texture map is kept across both frames, so the picture can use what the first frame
    // uploaded as well as the second's updates.
    for (int i = 0; i < 2; ++i) {
      out = run_frame(*ctx, in, [&](Context& c) { paint_covered(c, declare); });
      app_icon::apply_updates(textures, app_icon::frame_texture_updates(out));
    }
    pictures.push_back(app_icon::rasterize_frame(200, 120, *out.draw_data, textures));
    const ImDrawList& under = *out.draw_data->CmdLists[0];
    std::size_t n = 0;
    for (const ImDrawCmd& cmd : under.CmdBuffer) {
      // Callbacks and empty commands draw no triangles, so counting them would blur the comparison
      // of the two runs.
      if (cmd.UserCallback != nullptr || cmd.ElemCount == 0) continue;
      ++n;
      const Rect clip = Rect::from_xyxy(cmd.ClipRect.x, cmd.ClipRect.y, cmd.ClipRect.z, cmd.ClipRect.w);
      if (declare) {
        // The panel shrunk by 6 runs from 36.5, 26.25 to 164, 94, and the whole pixels inside it
        // from 37, 27 to 164, 94. No clip may enter that area.
        EXPECT_FALSE(clip.intersect(Rect::from_xyxy(37, 27, 164, 94)).is_positive()) << "drawn under the cover";
      }
    }
    commands.push_back(n);
  }
  EXPECT_GT(commands[1], commands[0]) << "the covered list is drawn by the pieces around the cover";
  EXPECT_EQ(pictures[0], pictures[1]);
}

// Draws `paint` twice in a fresh context (the second frame after the first's
// uploads) and hands `look` that frame and its picture.
template <class Paint, class Look>
void second_frame(Paint&& paint, Look&& look) {
  auto ctx = headless::themed_context();
  app_icon::TextureMap textures;
  FrameOutput out;
  for (int i = 0; i < 2; ++i) {
    out = run_frame(*ctx, headless::screen(200, 120), paint);
    app_icon::apply_updates(textures, app_icon::frame_texture_updates(out));
  }
  // The frame is handed over while its context is still alive, so callers should copy out what
  // they need within look.
  look(out, app_icon::rasterize_frame(200, 120, *out.draw_data, textures));
}

// A shape at one side of the cover keeps only the piece it reaches: the
// others would draw nothing, and the picture stays.
TEST(Covers, OnlyThePiecesACommandReachesAreKept) {
  std::vector<std::vector<uint8_t>> pictures;
  std::vector<std::vector<ImVec4>> clips;
  for (const bool declare : {false, true}) {
    second_frame(
        [&](Context& c) {
          // The circle spans x from 7 to 23, well left of the cover's edge at 40, and y from 52 to
          // 68, within the cover's height.
          layer_painter(c, Layer::Background).circle_filled({15, 60}, 8, Color32::from_rgb(200, 200, 40));
          const Painter over = layer_painter(c, Layer::Foreground);
          over.rect_filled(Rect::from_xyxy(40, 20, 170, 100), {}, Color32::from_rgb(11, 24, 51));
          // This rectangle has square corners and lies on whole pixels, so all of it can be
          // declared, without shrinking.
          if (declare) cover(over, Rect::from_xyxy(40, 20, 170, 100));
        },
        [&](const FrameOutput& out, std::vector<uint8_t> picture) {
          pictures.push_back(std::move(picture));
          std::vector<ImVec4> got;
          for (const ImDrawCmd& cmd : out.draw_data->CmdLists[0]->CmdBuffer)
            if (cmd.UserCallback == nullptr && cmd.ElemCount > 0) got.push_back(cmd.ClipRect);
          clips.push_back(got);
        });
  }
  // An assertion that stops the test, because the lines below index the first clip.
  ASSERT_EQ(clips[1].size(), 1u) << "the piece left of the cover alone";
  EXPECT_EQ(clips[1][0].x, 0.0f);
  EXPECT_EQ(clips[1][0].z, 40.0f);
  EXPECT_EQ(clips[1][0].y, 20.0f);
  EXPECT_EQ(clips[1][0].w, 100.0f);
  EXPECT_EQ(pictures[0], pictures[1]);
}

// Shapes all round the cover and under it, in one command: each piece is
// drawn with the triangles that reach it alone, those under the cover with
// none, and the picture stays.
TEST(Covers, EachPieceDrawsOnlyTheTrianglesThatReachIt) {
  const Rect hole = Rect::from_xyxy(40, 20, 170, 100);
  std::vector<std::vector<uint8_t>> pictures;
  std::vector<std::size_t> indices;
  for (const bool declare : {false, true}) {
    const auto paint = [&](Context& c) {
      const Painter under = layer_painter(c, Layer::Background);
      const Color32 yellow = Color32::from_rgb(200, 200, 40);
      // The first four circles lie left, right, above and below the hole, and the next two wholly
      // under it. The last spans x from 33 to 45, across the edge at 40, so the left piece must
      // still draw it.
      for (const ImVec2 at : {ImVec2{15, 60}, ImVec2{185, 60}, ImVec2{100, 8}, ImVec2{100, 112}, ImVec2{100, 60},
                              ImVec2{60, 40}, ImVec2{39, 60}})
        under.circle_filled(at, 6, yellow);
      const Painter over = layer_painter(c, Layer::Foreground);
      over.rect_filled(hole, {}, Color32::from_rgb(11, 24, 51));
      if (declare) cover(over, hole);
    };
    second_frame(paint, [&](const FrameOutput& out, std::vector<uint8_t> picture) {
      pictures.push_back(std::move(picture));
      const ImDrawList& l = *out.draw_data->CmdLists[0];
      std::size_t n = 0;
      for (const ImDrawCmd& cmd : l.CmdBuffer) {
        if (cmd.UserCallback != nullptr) continue;
        n += cmd.ElemCount;
        if (!declare) continue;
        // Every triangle kept reaches its piece, give or take the pixel of the driver's snapping.
        const Rect piece =
            Rect::from_xyxy(cmd.ClipRect.x, cmd.ClipRect.y, cmd.ClipRect.z, cmd.ClipRect.w).expand(1.0f);
        for (unsigned i = 0; i + 2 < cmd.ElemCount; i += 3) {
          const ImDrawIdx* t = l.IdxBuffer.Data + cmd.IdxOffset + i;
          const ImVec2 p = l.VtxBuffer[t[0]].pos, q = l.VtxBuffer[t[1]].pos, r = l.VtxBuffer[t[2]].pos;
          if (p.x == q.x && q.x == r.x && p.y == q.y && q.y == r.y) continue;  // an empty one keeps runs apart
          EXPECT_FALSE(beyond_an_edge(p, q, r, piece)) << "a triangle its piece cannot show";
        }
      }
      indices.push_back(n);
    });
  }
  // Repeating the whole command for each piece would raise the index count. It falls only if
  // triangles are sorted out piece by piece.
  EXPECT_LT(indices[1], indices[0]) << "the circles under the cover are drawn by no piece";
  EXPECT_EQ(pictures[0], pictures[1]);
}

// The list under the cover, painted after the cover was said ahead (or
// not), and the cover over it drawn (or not).
void paint_said_ahead(Context& c, bool ahead, bool covered) {
  const Rect panel = Rect::from_xyxy(30.5f, 20.25f, 170.0f, 100.0f);
  const Painter under = layer_painter(c, Layer::Background);
  // This has to come before the shapes, since they are skipped as they are added. Shapes already
  // in the list would keep their vertices.
  if (ahead) cover_ahead(under, panel.shrink(6));
  under.rect_filled(Rect::from_xyxy(0, 0, 200, 120), {}, Color32::from_rgb(20, 60, 120));
  // The six circles span x from 54 to 146 and y from 54 to 66, wholly inside the cover, so these
  // are the ones that can be skipped.
  for (int i = 0; i < 6; ++i) under.circle_filled({60.0f + 16.0f * float(i), 60}, 6, Color32::from_rgb(200, 200, 40));
  under.circle_filled({40, 30}, 12, Color32::from_rgb(200, 90, 40));  // across the cover's edge
  const Painter over = layer_painter(c, Layer::Foreground);
  // Returning here with ahead set leaves an announced cover that never arrives.
  if (!covered) return;
  over.rect_filled(panel, CornerRadius::same(6), Color32::from_rgb(11, 24, 51));
  cover(over, panel.shrink(6));
}

TEST(Covers, ShapesUnderACoverSaidAheadAreNotBuiltAndThePictureStays) {
  std::vector<std::vector<uint8_t>> pictures;
  std::vector<int> vertices;
  for (const bool ahead : {false, true}) {
    second_frame([&](Context& c) { paint_said_ahead(c, ahead, true); },
                 [&](const FrameOutput& out, std::vector<uint8_t> picture) {
                   pictures.push_back(std::move(picture));
                   // Vertices are counted rather than commands or indices, because they show
                   // whether a shape was built at all. Both runs draw the real cover, so only the
                   // announcement differs.
                   vertices.push_back(out.draw_data->CmdLists[0]->VtxBuffer.Size);
                 });
  }
  EXPECT_LT(vertices[1], vertices[0]) << "the circles under the cover are not built";
  // The ground rectangle needs just four vertices, so more than four means the circle across the
  // cover's edge was built too.
  EXPECT_GT(vertices[1], 4) << "the shapes reaching out from under it are";
  EXPECT_EQ(pictures[0], pictures[1]);
}

TEST(Covers, ACoverSaidAheadThatDoesNotComeIsNotTrustedAgain) {
  // All three frames share one context, because what is tested is how a missed cover affects the
  // frame after it.
  auto ctx = headless::themed_context();
  const FrameInput in = headless::screen(200, 120);
  const auto vertices = [](const FrameOutput& out) { return out.draw_data->CmdLists[0]->VtxBuffer.Size; };
  const int whole = vertices(run_frame(*ctx, in, [&](Context& c) { paint_said_ahead(c, false, false); }));
  const FrameOutput missing = run_frame(*ctx, in, [&](Context& c) { paint_said_ahead(c, true, false); });
  EXPECT_LT(vertices(missing), whole);
  EXPECT_EQ(missing.repaint_after, 0.0) << "the frame missing them is drawn again";
  // The cover does arrive this time, yet every shape is built, since the announcement in the frame
  // before was not kept.
  EXPECT_EQ(vertices(run_frame(*ctx, in, [&](Context& c) { paint_said_ahead(c, true, true); })), whole);
}

TEST(Covers, AFadedPainterCoversNothing) {
  auto ctx = headless::themed_context();
  const FrameOutput out = run_frame(*ctx, headless::screen(200, 120), [&](Context& c) {
    layer_painter(c, Layer::Background).rect_filled(Rect::from_xyxy(0, 0, 200, 120), {}, Color32::from_rgb(20, 60, 120));
    // At half opacity the list beneath shows through, so leaving anything out would change the
    // picture.
    const Painter faded = layer_painter(c, Layer::Foreground).with_opacity(0.5f);
    faded.rect_filled(Rect::from_xyxy(20, 20, 180, 100), {}, Color32::from_rgb(11, 24, 51));
    cover(faded, Rect::from_xyxy(20, 20, 180, 100));
  });
  for (const ImDrawCmd& cmd : out.draw_data->CmdLists[0]->CmdBuffer)
    if (cmd.UserCallback == nullptr && cmd.ElemCount > 0) {
      // The ground rectangle fills the screen, so a split would keep side pieces only 20 wide,
      // from 0 to 20 and from 180 to 200. The full width of 200 shows the clip was left whole.
      EXPECT_EQ(cmd.ClipRect.z - cmd.ClipRect.x, 200.0f);
    }
}

}  // namespace
}  // namespace ui::tk

// Cached layers: painted once into their texture until their key changes,
// shown as quads, and the same picture as painting in place.
#include "ui/tk/layer_cache.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "headless.hpp"
#include "ui/offscreen/app_icon.hpp"
#include "ui/offscreen/raster.hpp"
#include "ui/tk/painter.hpp"

namespace tk = ui::tk;
using tk::Color32;
using tk::Rect;

namespace {

constexpr Color32 ORANGE = Color32::from_rgb(255, 138, 31);
const Rect WHERE = Rect::from_xyxy(10, 10, 110, 60);

// A context and one layer over WHERE whose painting is counted.
struct Layers {
  std::unique_ptr<tk::Context> ctx = tk::headless::themed_context();
  int paints = 0;

  explicit Layers(bool offscreen = true) { tk::enable_offscreen_layers(*ctx, offscreen); }

  tk::FrameOutput frame(tk::Id key, Rect rect = WHERE, tk::LayerLook look = {}) {
    return tk::run_frame(*ctx, tk::headless::screen(200, 100), [&](tk::Context& c) {
      tk::cached_layer(
          tk::layer_painter(c, tk::Layer::Background), tk::Id::make("layer"), rect, key,
          [&](const tk::Painter& p) {
            ++paints;
            p.rect_filled(Rect::from_xyxy(20, 20, 60, 40), {}, ORANGE);
          },
          look);
    });
  }
};

const ImDrawList& background(const tk::FrameOutput& out) { return *out.draw_data->CmdLists[0]; }

// The commands of a list that draw the texture.
std::vector<const ImDrawCmd*> drawing(const ImDrawList& list, ImTextureID texture) {
  std::vector<const ImDrawCmd*> out;
  for (const ImDrawCmd& c : list.CmdBuffer)
    if (c.UserCallback == nullptr && c.ElemCount > 0 && c.TextureId == texture) out.push_back(&c);
  return out;
}

bool has_callback(const ImDrawList& list, ImDrawCallback cb) {
  return std::any_of(list.CmdBuffer.begin(), list.CmdBuffer.end(), [&](const ImDrawCmd& c) { return c.UserCallback == cb; });
}

}  // namespace

TEST(LayerCache, PixelBoxTakesEveryPixelTouched) {
  struct Case {
    Rect r;
    ImVec2 scale;
    tk::PixelBox want;
  };
  const Case cases[] = {
      {Rect::from_xyxy(0, 74, 1600, 902), {1, 1}, {0, 74, 1600, 902}},
      {Rect::from_xyxy(10.5f, 20.25f, 30.5f, 40.75f), {1, 1}, {10, 20, 31, 41}},
      {Rect::from_xyxy(10, 10, 20, 20), {2, 2}, {20, 20, 40, 40}},
      {Rect::from_xyxy(-5, -5, 10, 10), {1, 1}, {0, 0, 10, 10}},
  };
  for (const Case& c : cases) EXPECT_EQ(tk::pixel_box(c.r, c.scale), c.want);
}

TEST(LayerCache, WithoutOffscreenLayersItPaintsInPlaceEveryFrame) {
  Layers l(false);
  for (int i = 0; i < 3; ++i) {
    const tk::FrameOutput out = l.frame(tk::Id::make("k"));
    EXPECT_TRUE(out.passes.empty());
    int orange = 0;
    for (const ImDrawVert& v : background(out).VtxBuffer) orange += Color32::from_im(v.col) == ORANGE;
    EXPECT_GT(orange, 0) << "frame " << i;
  }
  EXPECT_EQ(l.paints, 3);
}

TEST(LayerCache, PaintsOnceUntilItsKeyChanges) {
  Layers l;
  tk::FrameOutput out = l.frame(tk::Id::make("a"));
  ASSERT_EQ(out.passes.size(), 1u);
  const tk::OffscreenPass pass = out.passes[0];
  EXPECT_EQ(pass.x, 10);
  EXPECT_EQ(pass.y, 10);
  EXPECT_EQ(pass.width, 100);
  EXPECT_EQ(pass.height, 50);
  ASSERT_NE(pass.list, nullptr);
  EXPECT_GT(pass.list->VtxBuffer.Size, 0);
  // The frame itself shows one quad of the texture, none of the shapes.
  ASSERT_EQ(drawing(background(out), pass.texture).size(), 1u);
  EXPECT_EQ(drawing(background(out), pass.texture)[0]->ElemCount, 6u);
  for (const ImDrawVert& v : background(out).VtxBuffer) EXPECT_NE(Color32::from_im(v.col), ORANGE);
  tk::passes_drawn(*l.ctx, out);

  for (int i = 0; i < 3; ++i) {
    out = l.frame(tk::Id::make("a"));
    EXPECT_TRUE(out.passes.empty());
    EXPECT_EQ(drawing(background(out), pass.texture).size(), 1u);
    tk::passes_drawn(*l.ctx, out);
  }
  EXPECT_EQ(l.paints, 1);

  out = l.frame(tk::Id::make("b"));
  EXPECT_EQ(l.paints, 2);
  ASSERT_EQ(out.passes.size(), 1u);
  EXPECT_EQ(out.passes[0].texture, pass.texture);
}

TEST(LayerCache, APassNoRendererTookIsHandedOutAgainUnpainted) {
  Layers l;
  (void)l.frame(tk::Id::make("a"));  // say, a frame laid out and thrown away
  const tk::FrameOutput out = l.frame(tk::Id::make("a"));
  EXPECT_EQ(out.passes.size(), 1u);
  EXPECT_EQ(l.paints, 1);
}

TEST(LayerCache, AnotherPixelBoxOrFontAtlasPaintsAgain) {
  Layers l;
  tk::passes_drawn(*l.ctx, l.frame(tk::Id::make("a")));
  const tk::FrameOutput moved = l.frame(tk::Id::make("a"), WHERE.translate({0.5f, 0.0f}));
  EXPECT_EQ(l.paints, 2);
  ASSERT_EQ(moved.passes.size(), 1u);
  EXPECT_EQ(moved.passes[0].width, 101);  // the half pixel reaches one more
  tk::passes_drawn(*l.ctx, moved);

  // A size the atlas lacks is baked before the next frame: text painted
  // with the old atlas would point at the wrong glyphs.
  tk::preload_font(*l.ctx, tk::FontId{37.0f, ui::theme::bold()});
  tk::passes_drawn(*l.ctx, l.frame(tk::Id::make("a"), WHERE.translate({0.5f, 0.0f})));
  EXPECT_EQ(l.paints, 3);
}

TEST(LayerCache, ALayerLeftUnusedLetsGoOfItsTexture) {
  Layers l;
  const tk::FrameOutput first = l.frame(tk::Id::make("a"));
  const ImTextureID texture = first.passes.at(0).texture;
  tk::passes_drawn(*l.ctx, first);
  bool released = false;
  for (uint64_t i = 0; i < tk::LAYER_IDLE_FRAMES + 2 && !released; ++i) {
    const tk::FrameOutput out = tk::run_frame(*l.ctx, tk::headless::screen(200, 100), [](tk::Context&) {});
    released = std::find(out.released.begin(), out.released.end(), texture) != out.released.end();
  }
  EXPECT_TRUE(released);
  // Used again, it is painted afresh under a texture of its own.
  const tk::FrameOutput again = l.frame(tk::Id::make("a"));
  ASSERT_EQ(again.passes.size(), 1u);
  EXPECT_NE(again.passes[0].texture, texture);
}

TEST(LayerCache, SparseLayerIsShownOnlyOverTheTilesItsShapesReach) {
  Layers l;
  const Rect whole = Rect::from_xyxy(0, 0, 200, 100);
  const tk::FrameOutput out = l.frame(tk::Id::make("a"), whole, {.sparse = true});
  ASSERT_EQ(out.passes.size(), 1u);
  const std::vector<const ImDrawCmd*> quads = drawing(background(out), out.passes[0].texture);
  ASSERT_EQ(quads.size(), 1u);
  // The rectangle 20..60 x 20..40 lies in the first tile of the first row.
  EXPECT_EQ(quads[0]->ElemCount, 6u);
  float x1 = 0.0f, y1 = 0.0f;
  const ImDrawList& bg = background(out);
  for (unsigned i = 0; i < quads[0]->ElemCount; ++i) {
    const ImDrawVert& v = bg.VtxBuffer[int(quads[0]->VtxOffset + bg.IdxBuffer[int(quads[0]->IdxOffset + i)])];
    x1 = std::max(x1, v.pos.x);
    y1 = std::max(y1, v.pos.y);
  }
  EXPECT_EQ(x1, float(tk::LAYER_TILE));
  EXPECT_EQ(y1, float(tk::LAYER_TILE));
  EXPECT_EQ(tk::occupied_tiles(*out.passes[0].list, {0, 0, 200, 100}, {1, 1}),
            (std::vector<tk::PixelBox>{{0, 0, tk::LAYER_TILE, tk::LAYER_TILE}}));
}

TEST(LayerCache, OccupiedTilesJoinAlongRowsAndSkipClearTriangles) {
  ImDrawListSharedData shared;
  shared.ClipRectFullscreen = ImVec4(-8192, -8192, 8192, 8192);
  ImDrawList list(&shared);
  list._ResetForNewFrame();
  list.PushClipRect({0, 0}, {300, 200});
  list.AddRectFilled({10, 10}, {150, 20}, ORANGE.to_im());          // tiles 0..2 of row 0
  list.AddRectFilled({10, 150}, {20, 160}, tk::TRANSPARENT.to_im());  // adds nothing
  list.AddRectFilled({200, 100}, {210, 140}, ORANGE.to_im());        // tile 3 of rows 1 and 2
  const std::vector<tk::PixelBox> got = tk::occupied_tiles(list, {0, 0, 300, 200}, {1, 1});
  const std::vector<tk::PixelBox> want = {{0, 0, 192, 64}, {192, 64, 256, 128}, {192, 128, 256, 192}};
  EXPECT_EQ(got, want);
}

TEST(LayerCache, OpaqueLayerOnWholePixelsIsDrawnWithoutBlending) {
  Layers l;
  const tk::FrameOutput whole = l.frame(tk::Id::make("a"), WHERE, {.opaque = true});
  EXPECT_TRUE(has_callback(background(whole), tk::DRAW_BLEND_OFF));
  EXPECT_TRUE(has_callback(background(whole), tk::DRAW_BLEND_ON));
  // Half a pixel in, the edge pixels must still blend with what is below.
  const tk::FrameOutput part = l.frame(tk::Id::make("a"), WHERE.translate({0.5f, 0.0f}), {.opaque = true});
  EXPECT_FALSE(has_callback(background(part), tk::DRAW_BLEND_OFF));
}

TEST(LayerCache, ARasterizedLayerLooksLikeThePaintingInPlace) {
  // Gradients, blended and additive shapes and text, through a layer (a
  // quad over the page, an additive glow tinted down) and in place.
  auto scene = [](const tk::Painter& p) {
    p.rect_filled(Rect::from_xyxy(12, 12, 180, 90), tk::CornerRadius::same(9.0f), Color32::from_rgba_premultiplied(20, 40, 80, 160));
    p.circle_filled({60, 50}, 30.0f, Color32{90, 60, 30, 0});
    p.line_segment({15, 80}, {190, 20}, {2.5f, ORANGE});
    p.text({20, 20}, tk::Align2::left_top(), "Halcyra Vantor", tk::FontId{15.0f, ui::theme::bold()}, tk::WHITE);
  };
  auto picture = [&](bool offscreen) {
    auto ctx = tk::headless::themed_context();
    tk::enable_offscreen_layers(*ctx, offscreen);
    ui::app_icon::TextureMap textures;
    std::vector<uint8_t> rgba;
    for (int i = 0; i < 3; ++i) {
      const tk::FrameOutput out = tk::run_frame(*ctx, tk::headless::screen(200, 100), [&](tk::Context& c) {
        const tk::Painter p = tk::layer_painter(c, tk::Layer::Background);
        p.rect_filled(Rect::from_xyxy(0, 0, 200, 100), {}, Color32::from_rgb(8, 20, 43));
        tk::cached_layer(p, tk::Id::make("scene"), Rect::from_xyxy(5.5f, 5, 195, 95), tk::Id::make("k"), scene);
        // Through the layer the glow is painted at full strength and tinted
        // to half, in place it is painted at half.
        tk::cached_layer(
            p, tk::Id::make("glow"), Rect::from_xyxy(0, 0, 200, 100), tk::Id::make("k"),
            [&](const tk::Painter& q) {
              q.circle_filled({150, 60}, 25.0f, offscreen ? Color32{240, 120, 60, 0} : Color32{120, 60, 30, 0});
            },
            {.tint = offscreen ? Color32{128, 128, 128, 0} : tk::WHITE, .sparse = true});
      });
      ui::app_icon::apply_updates(textures, ui::app_icon::frame_texture_updates(out));
      ui::app_icon::draw_passes(textures, out.passes, out.released);
      tk::passes_drawn(*ctx, out);
      rgba = ui::app_icon::rasterize_frame(200, 100, *out.draw_data, textures);
    }
    return rgba;
  };
  const std::vector<uint8_t> in_place = picture(false), cached = picture(true);
  ASSERT_EQ(in_place.size(), cached.size());
  int worst = 0;
  for (std::size_t i = 0; i < cached.size(); ++i) worst = std::max(worst, std::abs(int(cached[i]) - int(in_place[i])));
  EXPECT_LE(worst, 2);
}

// ---- stamped dots ----

namespace {

// Dots at odd fractions of a pixel, of the sizes a starfield uses, added
// light and blended, one pair overlapping; `k` scales their light.
std::vector<tk::CircleShape> starfield(float k = 1.0f) {
  std::vector<tk::CircleShape> out;
  for (int i = 0; i < 24; ++i) {
    const float x = 12.0f + 15.3f * float(i % 12) + 0.37f * float(i);
    const float y = 15.0f + 33.7f * float(i / 12) + 0.21f * float(i);
    const float r = 0.6f + 0.19f * float(i % 8) + (i % 5 == 0 ? 3.0f : 0.0f);
    const auto ch = [&](int v) { return uint8_t(std::clamp(int(float(v) * k), 0, 255)); };
    const Color32 c = i % 3 == 0 ? Color32::from_rgba_premultiplied(ch(40), ch(80), ch(120), ch(160))
                                 : Color32{ch(250), ch(200 - 5 * i), ch(90 + 4 * i), 0};
    out.push_back({{x, y}, r, c, {}});
  }
  out.push_back({{60.2f, 80.6f}, 4.9f, Color32{40, 26, 10, 0}, {}});  // a halo under the next
  out.push_back({{60.2f, 80.6f}, 1.9f, Color32{255, 214, 150, 0}, {}});
  return out;
}

struct Dots {
  std::unique_ptr<tk::Context> ctx = tk::headless::themed_context();
  explicit Dots(bool offscreen = true) { tk::enable_offscreen_layers(*ctx, offscreen); }
  tk::FrameOutput frame(std::span<const tk::CircleShape> dots) {
    return tk::run_frame(*ctx, tk::headless::screen(200, 100), [&](tk::Context& c) {
      tk::stamped_dots(tk::layer_painter(c, tk::Layer::Background), tk::Id::make("dots"), dots);
    });
  }
};

}  // namespace

TEST(StampedDots, EachDotIsOneQuadOfATexturePaintedUntilAPlaceChanges) {
  Dots d;
  const std::vector<tk::CircleShape> dots = starfield();
  tk::FrameOutput out = d.frame(dots);
  ASSERT_EQ(out.passes.size(), 1u);
  const ImTextureID sheet = out.passes[0].texture;
  EXPECT_EQ(out.passes[0].width, tk::STAMP_SHEET_WIDTH);
  ASSERT_EQ(drawing(background(out), sheet).size(), 1u);
  EXPECT_EQ(drawing(background(out), sheet)[0]->ElemCount, 6u * dots.size()) << "two triangles a dot";
  tk::passes_drawn(*d.ctx, out);

  // Only the light changes: the quads take the new colours, the texture stands.
  const std::vector<tk::CircleShape> dimmer = starfield(0.5f);
  out = d.frame(dimmer);
  EXPECT_TRUE(out.passes.empty());
  const ImDrawList& list = background(out);
  ASSERT_EQ(list.VtxBuffer.Size, int(4 * dots.size()));
  for (std::size_t i = 0; i < dots.size(); ++i)
    EXPECT_EQ(Color32::from_im(list.VtxBuffer[int(4 * i)].col), dimmer[i].fill) << "dot " << i;
  tk::passes_drawn(*d.ctx, out);

  // A dot a hundredth of a pixel away, or one more: painted again.
  std::vector<tk::CircleShape> moved = dots;
  moved[7].center.x += 0.01f;
  out = d.frame(moved);
  ASSERT_EQ(out.passes.size(), 1u);
  EXPECT_EQ(out.passes[0].texture, sheet);
  tk::passes_drawn(*d.ctx, out);
  moved.push_back({{5, 5}, 1.0f, tk::WHITE, {}});
  EXPECT_EQ(d.frame(moved).passes.size(), 1u);
}

TEST(StampedDots, WithoutOffscreenLayersOrWithAStrokeTheyArePaintedAsCircles) {
  const std::vector<tk::CircleShape> dots = starfield();
  std::vector<tk::CircleShape> stroked = dots;
  stroked[3].stroke = {1.0f, tk::WHITE};
  auto in_place = [](std::span<const tk::CircleShape> ds) {
    auto ctx = tk::headless::themed_context();
    const tk::FrameOutput out = tk::run_frame(*ctx, tk::headless::screen(200, 100), [&](tk::Context& c) {
      const tk::Painter p = tk::layer_painter(c, tk::Layer::Background);
      for (const tk::CircleShape& s : ds) p.add(s);
    });
    return background(out).VtxBuffer.Size;
  };
  Dots off(false);
  const tk::FrameOutput a = off.frame(dots);
  EXPECT_TRUE(a.passes.empty());
  EXPECT_EQ(background(a).VtxBuffer.Size, in_place(dots));
  Dots on;
  const tk::FrameOutput b = on.frame(stroked);
  EXPECT_TRUE(b.passes.empty());
  EXPECT_EQ(background(b).VtxBuffer.Size, in_place(stroked));
}

// The picture through the texture is the discs' picture, but for rounding:
// over a background, at odd fractions of a pixel, added and blended, and
// with more big dots than the texture has room for (those painted in place,
// in their order among the others).
TEST(StampedDots, TheQuadsShowWhatTheDiscsShowInPlace) {
  const std::vector<tk::CircleShape> stars = starfield();
  std::vector<tk::CircleShape> crowd = stars;
  for (int i = 0; i < 26; ++i)
    crowd.push_back({{40.0f + 23.3f * float(i % 8), 20.0f + 19.1f * float(i / 8)}, 100.0f + 0.5f * float(i),
                     Color32::from_rgba_premultiplied(3, 2, 1, i % 2 == 0 ? 0 : 6), {}});
  for (const std::vector<tk::CircleShape>* dots : {&stars, &std::as_const(crowd)}) {
    auto picture = [&](bool offscreen) {
      Dots d(offscreen);
      ui::app_icon::TextureMap textures;
      const tk::FrameOutput out = tk::run_frame(*d.ctx, tk::headless::screen(200, 100), [&](tk::Context& c) {
        const tk::Painter p = tk::layer_painter(c, tk::Layer::Background);
        p.rect_filled(Rect::from_xyxy(0, 0, 200, 100), {}, Color32::from_rgb(8, 20, 43));
        tk::stamped_dots(p, tk::Id::make("dots"), *dots);
      });
      ui::app_icon::apply_updates(textures, ui::app_icon::frame_texture_updates(out));
      ui::app_icon::draw_passes(textures, out.passes, out.released);
      return ui::app_icon::rasterize_frame(200, 100, *out.draw_data, textures);
    };
    const std::vector<uint8_t> in_place = picture(false), stamped = picture(true);
    ASSERT_EQ(in_place.size(), stamped.size());
    int worst = 0;
    for (std::size_t i = 0; i < stamped.size(); ++i)
      worst = std::max(worst, std::abs(int(stamped[i]) - int(in_place[i])));
    EXPECT_LE(worst, 1) << dots->size() << " dots";
  }
}

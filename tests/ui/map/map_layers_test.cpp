// The map through cached layers (as the window draws it) looks like the map
// painted in place (as the PNGs made headless show it): the ocean, grid,
// land and coasts stand in one texture, the dots at sea and the coast's
// pulse go over it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include "../tk/headless.hpp"
#include "data/airports.hpp"
#include "engine/demo.hpp"
#include "engine/rng.hpp"
#include "engine/state.hpp"
#include "ui/map/land.hpp"
#include "ui/map/map.hpp"
#include "ui/map/paint.hpp"
#include "ui/map/render_base.hpp"
#include "ui/map/view.hpp"
#include "ui/offscreen/app_icon.hpp"
#include "ui/offscreen/raster.hpp"
#include "ui/shell/ui_state.hpp"
#include "ui/tk/layer_cache.hpp"
#include "ui/tk/ui.hpp"

namespace map = ui::map;
namespace tk = ui::tk;

namespace {

constexpr float W = 640.0f, H = 400.0f;

struct Camera {
  double x, y;
  float zoom;
};

const engine::state::GameState& demo() {
  static const engine::state::GameState g = [] {
    engine::rng::Rng rng = engine::rng::Rng::seeded(2027);
    return engine::setup::demo_game_with(rng);
  }();
  return g;
}

// A map in a headless context of its own, drawn frame by frame and
// rasterized with each frame's passes.
struct MapRig {
  std::unique_ptr<tk::Context> ctx = tk::headless::themed_context();
  engine::state::GameState game = demo();
  ui::UiState st;
  ui::app_icon::TextureMap textures;

  MapRig(bool offscreen, const Camera& cam) {
    tk::enable_offscreen_layers(*ctx, offscreen);
    st.map.view_set = true;
    st.map.centre = {cam.x, cam.y};
    st.map.zoom = cam.zoom;
    st.map.show_labels = false;  // the labels are the same either way; fewer fonts to bake
  }

  // The number of offscreen passes the frame drew, and its picture.
  std::pair<std::size_t, std::vector<uint8_t>> frame(double time) {
    tk::FrameInput in = tk::headless::screen(W, H);
    in.time = time;
    in.pointer = ImVec2(-FLT_MAX, -FLT_MAX);
    const tk::FrameOutput out = tk::run_frame(*ctx, in, [&](tk::Context& c) {
      tk::Ui root = tk::root_ui(c, tk::Id::make("map_test"), tk::Rect::from_xyxy(0, 0, W, H),
                                tk::layer_painter(c, tk::Layer::Background));
      map::show(root, game, st);
    });
    ui::app_icon::apply_updates(textures, ui::app_icon::frame_texture_updates(out));
    ui::app_icon::draw_passes(textures, out.passes, out.released);
    tk::passes_drawn(*ctx, out);
    return {out.passes.size(), ui::app_icon::rasterize_frame(uint32_t(W), uint32_t(H), *out.draw_data, textures)};
  }
};

// The map at a camera after a few frames, all at one time of day so the
// animations agree, rasterized with the frame's passes.
std::vector<uint8_t> map_picture(bool offscreen, const Camera& cam, double time) {
  MapRig rig(offscreen, cam);
  std::vector<uint8_t> rgba;
  for (int i = 0; i < 6; ++i) rgba = rig.frame(time).second;
  return rgba;
}

struct Difference {
  double mean = 0.0;
  std::size_t off_by_much = 0;  // channels more than 24 apart
};

Difference compare(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  Difference d;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const int x = std::abs(int(a[i]) - int(b[i]));
    d.mean += x;
    d.off_by_much += x > 24;
  }
  d.mean /= double(a.size());
  return d;
}

// The same over 4 x 4 blocks of pixels, each channel averaged: a shape in
// the wrong place still shows, a stroke's corner a point off does not.
Difference compare_blocks(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  constexpr int B = 4;
  const int w = int(W), h = int(H);
  Difference d;
  std::size_t n = 0;
  for (int by = 0; by + B <= h; by += B) {
    for (int bx = 0; bx + B <= w; bx += B) {
      for (int ch = 0; ch < 4; ++ch) {
        int sa = 0, sb = 0;
        for (int y = by; y < by + B; ++y)
          for (int x = bx; x < bx + B; ++x) {
            const std::size_t i = (std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4 + std::size_t(ch);
            sa += a[i];
            sb += b[i];
          }
        const double x = std::abs(double(sa - sb)) / double(B * B);
        d.mean += x;
        d.off_by_much += x > 24.0;
        ++n;
      }
    }
  }
  d.mean /= double(n);
  return d;
}

}  // namespace

TEST(MapLayers, CachedMapLooksLikeTheMapPaintedInPlace) {
  const auto& jnb = data::airports::AIRPORTS[data::airports::airport_index("JNB").value()];
  const map::PointD p = map::project(jnb.lat, jnb.lon);
  struct Case {
    const char* name;
    Camera cam;
    double time;
  };
  const Case cases[] = {
      {"world, pulse low", {0.5, 0.5, 1.0f}, 0.0},
      {"world, pulse high", {0.5, 0.5, 1.0f}, 1.6},
      {"southern Africa", {p.x, p.y, 3.0f}, 2.5},
      {"close over Johannesburg", {p.x, p.y, 40.0f}, 4.0},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> in_place = map_picture(false, c.cam, c.time);
    const std::vector<uint8_t> cached = map_picture(true, c.cam, c.time);
    ASSERT_EQ(in_place.size(), cached.size()) << c.name;
    const Difference d = compare(in_place, cached);
    // A dot drawn over a grid line rather than under it, a coast's pulse
    // rounded a level apart: nothing a player could point at.
    EXPECT_LT(d.mean, 0.5) << c.name;
    EXPECT_LT(d.off_by_much, in_place.size() / 1000) << c.name << ", mean " << d.mean;
  }
}

// While the camera moves the still picture is painted every frame, with the
// coast at its pulse in it and no pulse layer over it; the first frame the
// camera stands still paints it again without the pulse and lays the pulse
// over it; then nothing is painted offscreen. Every frame looks like the map
// painted in place.
TEST(MapLayers, AMovingCameraBakesTheCoastsPulseIntoItsPicture) {
  MapRig rig(true, Camera{0.5, 0.5, 1.5f});
  ui::UiState& st = rig.st;
  constexpr double TIME = 1.6;  // the pulse high
  auto frame = [&] { return rig.frame(TIME); };
  for (int i = 0; i < 3; ++i) (void)frame();
  std::vector<uint8_t> moving;
  for (int i = 0; i < 3; ++i) {
    st.map.centre.x += 0.004;
    auto [passes, rgba] = frame();
    EXPECT_EQ(passes, 1u) << "moving frame " << i;
    moving = std::move(rgba);
  }
  const Camera here{st.map.centre.x, st.map.centre.y, st.map.zoom};
  const std::vector<uint8_t> in_place = map_picture(false, here, TIME);
  ASSERT_EQ(moving.size(), in_place.size());
  const Difference d = compare(in_place, moving);
  EXPECT_LT(d.mean, 0.5);
  EXPECT_LT(d.off_by_much, in_place.size() / 1000) << "mean " << d.mean;

  auto [first_still, still] = frame();
  EXPECT_EQ(first_still, 2u);
  const Difference e = compare(in_place, still);
  EXPECT_LT(e.mean, 0.5);
  EXPECT_LT(e.off_by_much, in_place.size() / 1000) << "mean " << e.mean;
  EXPECT_EQ(frame().first, 0u);
}

// A zoom (as the wheel's easing: a few percent a frame, in and out, about a
// point off the centre) paints the still picture every frame, its coasts and
// borders stretched from a scale a step or two behind: every frame looks like
// the map painted in place at its own camera. The first frame it stands
// still is the frame a camera that was always there draws, to the byte, and
// its dots at sea are those found afresh.
TEST(MapLayers, AZoomingCameraLooksLikeTheMapAtItsZoomAndRestsAsAFreshOne) {
  const auto& jnb = data::airports::AIRPORTS[data::airports::airport_index("JNB").value()];
  const map::PointD p = map::project(jnb.lat, jnb.lon);
  struct Case {
    const char* name;
    Camera start;
    float factor;  // per frame
  };
  const Case cases[] = {
      {"world, in", {0.5, 0.5, 1.1f}, 1.04f},
      {"world, out", {0.45, 0.5, 2.3f}, 1.0f / 1.05f},
      {"close, out", {p.x + 0.0004, p.y, 38.0f}, 1.0f / 1.03f},
  };
  constexpr double TIME = 1.6;
  for (const Case& c : cases) {
    MapRig rig(true, c.start);
    ui::UiState& st = rig.st;
    for (int i = 0; i < 3; ++i) (void)rig.frame(TIME);
    // Zoom frames until some were stretched and compared, ending on a stretched one.
    int compared = 0;
    for (int i = 0; i < 16 && (i < 7 || st.map.land_cache.stretch == 1.0f); ++i) {
      st.map.zoom *= c.factor;
      st.map.centre.x += 0.2 / (640.0 * double(st.map.zoom));  // the world under a pointer off the centre
      auto [passes, moving] = rig.frame(TIME);
      EXPECT_EQ(passes, 1u) << c.name << ", frame " << i;
      if (st.map.land_cache.stretch == 1.0f || compared == 2) continue;
      ++compared;
      const Camera here{st.map.centre.x, st.map.centre.y, st.map.zoom};
      const std::vector<uint8_t> in_place = map_picture(false, here, TIME);
      ASSERT_EQ(moving.size(), in_place.size());
      // Coasts thinned for a scale a little off: their corners lie up to a
      // point or so from the fresh ones, and where the wide glow folds over
      // itself at a cape the light it adds up differs there. Nothing moves
      // or goes missing.
      const Difference d = compare(in_place, moving);
      const Difference blocks = compare_blocks(in_place, moving);
      EXPECT_LT(d.mean, 1.0) << c.name << ", frame " << i;
      EXPECT_LT(blocks.mean, 0.6) << c.name << ", frame " << i;
      EXPECT_LT(blocks.off_by_much, in_place.size() / 16 / 500) << c.name << ", frame " << i << ", mean " << blocks.mean;
    }
    EXPECT_GT(compared, 0) << c.name;
    EXPECT_NE(st.map.land_cache.stretch, 1.0f) << c.name << ": the last zoom frame stretched";
    const Camera here{st.map.centre.x, st.map.centre.y, st.map.zoom};
    auto [passes, rest] = rig.frame(TIME);
    EXPECT_EQ(passes, 2u) << c.name;
    EXPECT_EQ(st.map.land_cache.stretch, 1.0f) << c.name;
    MapRig fresh(true, here);
    std::vector<uint8_t> always;
    for (int i = 0; i < 6; ++i) always = fresh.frame(TIME).second;
    EXPECT_TRUE(rest == always) << c.name << ", mean " << compare(always, rest).mean;
    EXPECT_EQ(st.map.ocean_dots.points, fresh.st.map.ocean_dots.points) << c.name;
  }
}

TEST(MapLayers, OceanDotsOverLandAreFoundAndLeftOut) {
  // Lattice points over the whole world at zoom 1: some over Africa, some
  // over the Pacific.
  map::View view;
  view.rect = tk::Rect::from_xyxy(0, 0, 800, 500);
  view.centre = {0.5, 0.5};
  view.scale = 800.0;
  const auto& nbo = data::airports::AIRPORTS[data::airports::airport_index("NBO").value()];
  const ImVec2 kenya = view.to_screen(map::project(nbo.lat, nbo.lon), 0.0);
  const ImVec2 pacific = view.to_screen(map::project(-30.0, -140.0), 0.0);
  std::vector<ImVec2> points = map::render::ocean_dot_points(view);
  points.push_back(kenya);
  points.push_back(pacific);
  std::vector<uint8_t> on_land;
  map::mark_on_land(view, points, on_land);
  ASSERT_EQ(on_land.size(), points.size());
  EXPECT_EQ(on_land[points.size() - 2], 1);
  EXPECT_EQ(on_land[points.size() - 1], 0);
  // About three tenths of the map is land.
  const auto land = std::count(on_land.begin(), on_land.end(), uint8_t{1});
  EXPECT_GT(double(land), 0.15 * double(points.size()));
  EXPECT_LT(double(land), 0.45 * double(points.size()));
}

TEST(MapLayers, CoastPulseTintScalesItsLayerToThePulse) {
  EXPECT_EQ(map::coast_pulse_tint(0.0f), (tk::Color32{0, 0, 0, 0}));
  const tk::Color32 full = map::coast_pulse_tint(1.0f);
  EXPECT_EQ(full.a, 0) << "the pulse adds light";
  EXPECT_NEAR(double(full.r), 255.0 / double(map::COAST_PULSE_GAIN), 0.51);
  EXPECT_EQ(map::coast_pulse_tint(2.0f), full) << "held to 0..1";
}

namespace {

// A picture painted into the background layer of a W x H frame, rasterized.
template <typename F>
std::vector<uint8_t> painted(F&& paint) {
  auto ctx = tk::headless::themed_context();
  ui::app_icon::TextureMap textures;
  const tk::FrameOutput out = tk::run_frame(*ctx, tk::headless::screen(W, H), [&](tk::Context& c) {
    paint(tk::layer_painter(c, tk::Layer::Background));
  });
  ui::app_icon::apply_updates(textures, ui::app_icon::frame_texture_updates(out));
  return ui::app_icon::rasterize_frame(uint32_t(W), uint32_t(H), *out.draw_data, textures);
}

}  // namespace

TEST(MapLayers, VignetteShareOfLightIsWhatThePaintedVignetteLeaves) {
  const tk::Rect r = tk::Rect::from_xyxy(0, 0, W, H);
  const std::vector<uint8_t> rgba = painted([&](const tk::Painter& p) {
    p.rect_filled(r, {}, tk::WHITE);
    map::render::paint_vignette(p, r);
  });
  double darkest = 1.0;
  for (float y = 2.5f; y < H; y += 23.0f) {
    for (float x = 2.5f; x < W; x += 31.0f) {
      const float keep = map::render::vignette_keep(r, {x, y});
      const uint8_t got = rgba[(std::size_t(y) * std::size_t(W) + std::size_t(x)) * 4];
      EXPECT_NEAR(double(got), 255.0 * keep, 3.0) << x << ", " << y;
      darkest = std::min(darkest, double(keep));
    }
  }
  EXPECT_EQ(map::render::vignette_keep(r, r.center()), 1.0f) << "the middle is left alone";
  EXPECT_LT(darkest, 0.6) << "the corners are shaded";
  // The band along the top shades more than the same distance from the middle below.
  EXPECT_LT(map::render::vignette_keep(r, {W / 2, 1.0f}), map::render::vignette_keep(r, {W / 2, H - 1.0f}));
}

TEST(MapLayers, ShadingByTheVignetteScalesLightAndKeepsCover) {
  const tk::Rect r = tk::Rect::from_xyxy(0, 0, W, H);
  auto ctx = tk::headless::themed_context();
  const tk::FrameOutput out = tk::run_frame(*ctx, tk::headless::screen(W, H), [&](tk::Context& c) {
    const tk::Painter p = tk::layer_painter(c, tk::Layer::Background);
    p.rect_filled(tk::Rect::from_xyxy(0, 0, 4, 4), {}, tk::WHITE);  // before the mark: left alone
    const int first = p.list->VtxBuffer.Size;
    p.rect_filled(tk::Rect::from_xyxy(1, 1, 5, 5), {}, tk::Color32::from_rgba_premultiplied(200, 100, 50, 200));
    p.rect_filled(tk::Rect::from_xyxy(W / 2 - 2, H / 2 - 2, W / 2 + 2, H / 2 + 2), {}, tk::Color32{80, 80, 80, 0});
    map::render::shade_by_vignette(p, first, r);
  });
  const ImDrawList& list = *out.draw_data->CmdLists[0];
  int shaded = 0;
  for (const ImDrawVert& v : list.VtxBuffer) {
    const tk::Color32 c = tk::Color32::from_im(v.col);
    if (c == tk::WHITE || c.is_transparent()) continue;  // the first rectangle, and edges faded out
    const float keep = map::render::vignette_keep(r, v.pos);
    if (c.a == 200) {
      // Near the corner: darker light, the same cover.
      EXPECT_NEAR(double(c.r), 200.0 * keep, 1.01);
      EXPECT_NEAR(double(c.b), 50.0 * keep, 1.01);
      EXPECT_LT(c.r, 200);
      ++shaded;
    } else {
      EXPECT_EQ(c, (tk::Color32{80, 80, 80, 0})) << "the middle keeps its light";
    }
  }
  EXPECT_GT(shaded, 0);
}

TEST(MapLayers, StillPictureIsPaintedAgainOnlyForTheCameraTheRectanglesOrTheWorld) {
  map::View view;
  view.rect = tk::Rect::from_xyxy(0, 74, 1600, 902);
  view.centre = {0.55, 0.6};
  view.scale = 3.0 * 1600.0;
  const tk::Rect map_rect = view.rect;
  const tk::Id base = map::still_layer_key(view, 3.0f, map_rect, true);
  EXPECT_EQ(map::still_layer_key(view, 3.0f, map_rect, true), base) << "a still camera keeps its picture";
  struct Case {
    const char* what;
    tk::Id key;
  };
  map::View moved = view, zoomed = view, narrowed = view;
  moved.centre.x += 1e-6;
  zoomed.scale *= 1.01;
  narrowed.rect.max.x -= 640.0f;  // a side panel opened over the map
  const Case changes[] = {
      {"camera moved", map::still_layer_key(moved, 3.0f, map_rect, true)},
      {"view scaled", map::still_layer_key(zoomed, 3.0f, map_rect, true)},
      {"zoom level", map::still_layer_key(view, 3.1f, map_rect, true)},
      {"view's rectangle", map::still_layer_key(narrowed, 3.0f, map_rect, true)},
      {"map's rectangle (the vignette)", map::still_layer_key(view, 3.0f, map_rect.translate({0.0f, 10.0f}), true)},
      {"world's shapes arrived", map::still_layer_key(view, 3.0f, map_rect, false)},
  };
  for (const Case& c : changes) EXPECT_NE(c.key, base) << c.what;
}

// A box the vignette is clear of gets all its light everywhere; the top
// band and the shaded ring are never clear.
TEST(MapLayers, VignetteClearOnlyWhereNothingIsShaded) {
  const tk::Rect r = tk::Rect::from_xyxy(0, 74, 1600, 902);
  const ImVec2 c = r.center();
  struct Case {
    const char* what;
    tk::Rect box;
    bool clear;
  };
  const Case cases[] = {
      {"a small box in the middle", tk::Rect::from_center_size(c, {40, 40}), true},
      {"the whole map", r, false},
      {"in the band along the top", tk::Rect::from_xyxy(c.x - 10, r.min.y + 20, c.x + 10, r.min.y + 40), false},
      {"a corner", tk::Rect::from_xyxy(r.min.x, r.max.y - 30, r.min.x + 30, r.max.y), false},
      {"reaching from the middle to the left edge", tk::Rect::from_xyxy(r.min.x, c.y - 5, c.x, c.y + 5), false},
  };
  for (const Case& k : cases) EXPECT_EQ(map::render::vignette_clear(r, k.box), k.clear) << k.what;
  // Any box found clear has every point at full light.
  for (float w = 20.0f; w < 1200.0f; w *= 1.5f) {
    for (float h = 20.0f; h < 800.0f; h *= 1.5f) {
      const tk::Rect box = tk::Rect::from_center_size(c + ImVec2(w * 0.1f, h * 0.05f), {w, h});
      if (!map::render::vignette_clear(r, box)) continue;
      for (float u = 0.0f; u <= 1.0f; u += 0.125f)
        for (float v = 0.0f; v <= 1.0f; v += 0.125f) {
          const ImVec2 at(box.min.x + u * box.width(), box.min.y + v * box.height());
          EXPECT_EQ(map::render::vignette_keep(r, at), 1.0f) << w << "x" << h << " at " << at.x << ", " << at.y;
        }
    }
  }
}

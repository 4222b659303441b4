// The land cache: a frame drawn from kept geometry writes the very bytes a
// frame worked out from scratch writes, and any change of camera, zoom or
// view rectangle builds it again while a still camera never does.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "../driver.hpp"
#include "../tk/headless.hpp"
#include "ui/map/land.hpp"
#include "ui/map/map.hpp"

namespace map = ui::map;
namespace tk = ui::tk;

namespace {

struct Buffers {
  std::vector<ImDrawVert> vertices;
  std::vector<ImDrawIdx> indices;
  std::vector<unsigned> commands;  // offset and count of each draw command

  bool operator==(const Buffers& o) const {
    return vertices.size() == o.vertices.size() && indices == o.indices && commands == o.commands &&
           std::memcmp(vertices.data(), o.vertices.data(), vertices.size() * sizeof(ImDrawVert)) == 0;
  }
};

struct Case {
  double x, y;
  float zoom;
  float width, height;
  float opacity;
  bool clip;
};

map::View view_of(const Case& c) {
  map::View v;
  v.rect = tk::Rect::from_xyxy(0, 74, c.width, 74 + c.height);
  v.centre = {c.x, c.y};
  v.scale = double(c.zoom) * double(c.width);
  return v;
}

// One frame of land, borders and coasts; `paint` gets the painter to use.
template <typename F>
Buffers frame(const Case& c, F&& paint) {
  tk::Context& ctx = tk::headless::shared_context();
  const tk::FrameOutput out = tk::headless::paint_frame(
      ctx,
      [&](const tk::Painter& p0) {
        tk::Painter p = p0.with_opacity(c.opacity);
        if (c.clip) p = p.with_clip_rect(tk::Rect::from_xyxy(10, 80, c.width - 30, c.height));
        // Something before, so the land does not start at vertex 0.
        p.rect_filled(tk::Rect::from_xyxy(0, 0, 10, 10), {}, tk::WHITE);
        paint(p);
      },
      tk::headless::screen(c.width + 10, c.height + 100));
  const ImDrawList& l = tk::headless::foreground(out);
  Buffers b;
  b.vertices.assign(l.VtxBuffer.begin(), l.VtxBuffer.end());
  b.indices.assign(l.IdxBuffer.begin(), l.IdxBuffer.end());
  for (const ImDrawCmd& cmd : l.CmdBuffer) {
    b.commands.push_back(cmd.VtxOffset);
    b.commands.push_back(cmd.IdxOffset);
    b.commands.push_back(cmd.ElemCount);
  }
  return b;
}

Buffers uncached(const Case& c, float pulse) {
  const map::View v = view_of(c);
  return frame(c, [&](const tk::Painter& p) {
    map::paint_land(p, v);
    map::paint_borders(p, v, c.zoom);
    map::paint_coasts(p, v, c.zoom, pulse);
  });
}

Buffers cached(const Case& c, float pulse, map::LandCache& cache) {
  const map::View v = view_of(c);
  return frame(c, [&](const tk::Painter& p) { map::paint_land_layers(p, v, c.zoom, pulse, cache); });
}

// Whole world, past the date line, borders shown, close up, a wide window
// with three copies, the compact window, faded and clipped painters.
const Case CASES[] = {
    {0.5, 0.5, 1.0f, 1600, 812, 1.0f, false},  {0.98, 0.4, 2.0f, 1600, 812, 1.0f, false},
    {0.55, 0.33, 6.0f, 1600, 812, 1.0f, false}, {0.56, 0.6, 40.0f, 1600, 812, 1.0f, false},
    {0.1, 0.5, 1.0f, 3000, 800, 1.0f, false},   {0.52, 0.3, 3.3f, 1099, 700, 1.0f, true},
    {0.5, 0.5, 1.0f, 1600, 812, 0.5f, true},
};

}  // namespace

TEST(MapLandCache, CachedFramesWriteTheSameBytesAsUncachedOnes) {
  for (const Case& c : CASES) {
    map::LandCache cache;
    // The first frame builds; the next ones, at other points of the coast's
    // pulse, draw from what was kept.
    EXPECT_TRUE(cached(c, 0.0f, cache) == uncached(c, 0.0f)) << c.x << " " << c.zoom;
    for (float pulse : {0.3f, 1.0f}) EXPECT_TRUE(cached(c, pulse, cache) == uncached(c, pulse)) << c.x << " " << c.zoom;
    EXPECT_EQ(cache.builds, 1u);
  }
}

TEST(MapLandCache, AnyChangeOfCameraBuildsAgain) {
  const Case base{0.5, 0.45, 2.0f, 1600, 812, 1.0f, false};
  struct Change {
    const char* what;
    void (*apply)(map::View&, float&);
  };
  const Change changes[] = {
      {"centre x", [](map::View& v, float&) { v.centre.x += 1e-4; }},
      {"centre y", [](map::View& v, float&) { v.centre.y -= 1e-4; }},
      {"scale", [](map::View& v, float&) { v.scale *= 1.01; }},
      {"zoom alone", [](map::View&, float& z) { z = 2.5f; }},
      {"rectangle", [](map::View& v, float&) { v.rect.max.x -= 40.0f; }},
      {"rectangle moved", [](map::View& v, float&) { v.rect = v.rect.translate({0.0f, 10.0f}); }},
  };
  for (const Change& ch : changes) {
    map::LandCache cache;
    map::View v = view_of(base);
    float zoom = base.zoom;
    EXPECT_TRUE(cache.update(v, zoom));
    EXPECT_FALSE(cache.update(v, zoom)) << ch.what;
    ch.apply(v, zoom);
    EXPECT_TRUE(cache.update(v, zoom)) << ch.what;
    EXPECT_EQ(cache.builds, 2u) << ch.what;
    EXPECT_FALSE(cache.update(v, zoom)) << ch.what;
  }
  // Another geometry too.
  map::LandCache cache;
  const map::Geo other;
  cache.update(view_of(base), base.zoom);
  EXPECT_TRUE(cache.update(view_of(base), base.zoom, other));
  EXPECT_TRUE(cache.land.empty());
}

TEST(MapLandCache, AMovedCameraDrawsTheNewPlace) {
  Case c{0.5, 0.5, 1.0f, 1600, 812, 1.0f, false};
  map::LandCache cache;
  const Buffers first = cached(c, 0.2f, cache);
  c.x = 0.7;
  c.zoom = 3.0f;
  const Buffers moved = cached(c, 0.2f, cache);
  EXPECT_FALSE(moved == first);
  EXPECT_TRUE(moved == uncached(c, 0.2f));
  EXPECT_EQ(cache.builds, 2u);
}

TEST(MapLandCache, TheMapBuildsOnlyWhenTheCameraMoves) {
  ui::test::Driver d = ui::test::Driver::demo();
  ui::MapUi& m = d.ui().map;
  d.frames(2);
  const uint32_t still = m.land_cache.builds;
  ASSERT_GE(still, 1u);
  d.frames(5);
  EXPECT_EQ(m.land_cache.builds, still);
  const ImVec2 from = m.map_rect.center() + ImVec2(-250, 150);
  d.drag(from, from + ImVec2(60, 0), 3);
  EXPECT_GT(m.land_cache.builds, still);
  const uint32_t after = m.land_cache.builds;
  d.frames(3);
  EXPECT_EQ(m.land_cache.builds, after);
}

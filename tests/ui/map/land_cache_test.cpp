// The land cache: a frame drawn from kept geometry writes the very bytes a
// frame worked out from scratch writes, also after the camera panned; a
// change of scale, zoom or geometry starts it anew while a pan never does.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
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

// A world of one square island with one land triangle in it.
map::Geo square_island() {
  map::Geo g;
  map::Line ring;
  ring.points = {{0.4f, 0.4f}, {0.6f, 0.4f}, {0.6f, 0.6f}, {0.4f, 0.6f}, {0.4f, 0.4f}};
  ring.min = {0.4f, 0.4f};
  ring.max = {0.6f, 0.6f};
  g.coasts.push_back(ring);
  map::Bucket b;
  b.positions = {{0.45f, 0.45f}, {0.55f, 0.45f}, {0.5f, 0.55f}};
  b.colours.assign(3, tk::Color32::from_rgb(30, 60, 100));
  b.indices = {0, 1, 2};
  b.min = {0.45f, 0.45f};
  b.max = {0.55f, 0.55f};
  g.buckets.push_back(b);
  return g;
}

// The island's land corners lie where the view shows them (within 1e-3
// points), and every ring corner has a core vertex (the middle one of three
// across) within `ring_tolerance` of it, in every copy in sight.
void expect_island_where_shown(const ImDrawList& l, const map::View& v, const map::Geo& g, float ring_tolerance,
                               const std::string& tag) {
  // Land first: three corners per copy.
  std::size_t at = 0;
  for (double k : v.offsets({0.45, 0.45}, {0.55, 0.55}, 2.0f)) {
    for (const ImVec2& q : g.buckets[0].positions) {
      const ImVec2 want = v.to_screen({q.x, q.y}, k);
      ASSERT_LT(at, std::size_t(l.VtxBuffer.Size));
      EXPECT_NEAR(l.VtxBuffer[int(at)].pos.x, want.x, 1e-3) << tag << " copy " << k;
      EXPECT_NEAR(l.VtxBuffer[int(at)].pos.y, want.y, 1e-3) << tag << " copy " << k;
      ++at;
    }
  }
  for (double k : v.offsets({0.4, 0.4}, {0.6, 0.6}, 24.0f)) {
    for (const ImVec2& q : g.coasts[0].points) {
      const ImVec2 want = v.to_screen({q.x, q.y}, k);
      bool found = false;
      for (int i = int(at); i < l.VtxBuffer.Size && !found; ++i)
        found = std::abs(l.VtxBuffer[i].pos.x - want.x) < ring_tolerance &&
                std::abs(l.VtxBuffer[i].pos.y - want.y) < ring_tolerance &&
                l.VtxBuffer[i].col == (tk::Color32{92, 167, 217, 217}).to_im();
      EXPECT_TRUE(found) << tag << " copy " << k << " corner " << q.x << " " << q.y;
    }
  }
}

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

TEST(MapLandCache, AChangeOfScaleOrZoomBuildsAgainAPanDoesNot) {
  const Case base{0.5, 0.45, 2.0f, 1600, 812, 1.0f, false};
  struct Change {
    const char* what;
    void (*apply)(map::View&, float&);
    bool builds;
  };
  const Change changes[] = {
      {"scale", [](map::View& v, float&) { v.scale *= 1.01; }, true},
      {"zoom alone", [](map::View&, float& z) { z = 2.5f; }, true},
      {"centre x", [](map::View& v, float&) { v.centre.x += 1e-4; }, false},
      {"centre y", [](map::View& v, float&) { v.centre.y -= 1e-4; }, false},
      {"centre past the date line", [](map::View& v, float&) { v.centre.x = 1.3; }, false},
      {"rectangle cropped", [](map::View& v, float&) { v.rect.max.x -= 40.0f; }, false},
      {"rectangle moved", [](map::View& v, float&) { v.rect = v.rect.translate({0.0f, 10.0f}); }, false},
  };
  for (const Change& ch : changes) {
    map::LandCache cache;
    map::View v = view_of(base);
    float zoom = base.zoom;
    EXPECT_TRUE(cache.update(v, zoom));
    EXPECT_FALSE(cache.update(v, zoom)) << ch.what;
    ch.apply(v, zoom);
    EXPECT_EQ(cache.update(v, zoom), ch.builds) << ch.what;
    EXPECT_EQ(cache.builds, ch.builds ? 2u : 1u) << ch.what;
    EXPECT_FALSE(cache.update(v, zoom)) << ch.what;
  }
  // Another geometry too.
  map::LandCache cache;
  const map::Geo other;
  cache.update(view_of(base), base.zoom);
  EXPECT_TRUE(cache.update(view_of(base), base.zoom, other));
  EXPECT_TRUE(cache.land.empty());
  EXPECT_TRUE(cache.coasts.empty());
}

// A drag: every frame the camera moves, across the date line, close up where
// each frame brings chunks into sight that were never filled, and in the
// compact window with a clipped, faded painter. The kept geometry moved by
// the pan writes what geometry worked out for that camera alone writes.
TEST(MapLandCache, PanningFramesWriteTheSameBytesAsUncachedOnes) {
  const Case starts[] = {
      {0.5, 0.5, 1.0f, 1600, 812, 1.0f, false},
      {0.96, 0.4, 2.0f, 1600, 812, 1.0f, false},
      {0.56, 0.6, 40.0f, 1600, 812, 1.0f, false},
      {0.52, 0.3, 3.3f, 1099, 700, 0.5f, true},
  };
  for (const Case& start : starts) {
    map::LandCache cache;
    Case c = start;
    for (int i = 0; i < 6; ++i) {
      EXPECT_TRUE(cached(c, 0.4f, cache) == uncached(c, 0.4f)) << start.x << " " << start.zoom << " frame " << i;
      // 37 and 23 points a frame.
      c.x += 37.0 / (double(c.zoom) * double(c.width));
      c.y -= 23.0 / (double(c.zoom) * double(c.width));
    }
    EXPECT_EQ(cache.builds, 1u) << start.x << " " << start.zoom;
  }
}

// A square ring and one triangle of land, panned: the land's corners and the
// middle line of the coast's core stroke are the world's points where the
// camera shows them (within 1e-3 points), for every copy in sight.
TEST(MapLandCache, PannedGeometryLiesWhereTheCameraShowsIt) {
  const map::Geo g = square_island();

  map::LandCache cache;
  map::View v;
  v.rect = tk::Rect::from_xyxy(0, 74, 1600, 886);
  v.scale = 1600.0 * 0.4;  // two or three copies in sight
  for (double cx : {0.5, 0.731, 1.12, -0.27}) {
    v.centre = {cx, 0.47};
    cache.update(v, 1.0f, g);
    const tk::FrameOutput out = tk::headless::paint_frame(
        tk::headless::shared_context(),
        [&](const tk::Painter& p) { map::paint_land_layers(p, v, 1.0f, 0.0f, cache, g); },
        tk::headless::screen(1600, 960));
    const ImDrawList& l = tk::headless::foreground(out);
    const map::View::Offsets ks = v.offsets({0.4, 0.4}, {0.6, 0.6}, 24.0f);
    ASSERT_GE(ks.n, 2) << cx;
    expect_island_where_shown(l, v, g, 1e-3f, std::to_string(cx));
  }
  EXPECT_EQ(cache.builds, 1u);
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

TEST(MapLandCache, TheMapKeepsItsGeometryWhileTheCameraPans) {
  ui::test::Driver d = ui::test::Driver::demo();
  ui::MapUi& m = d.ui().map;
  d.frames(2);
  const uint32_t still = m.land_cache.builds;
  ASSERT_GE(still, 1u);
  d.frames(5);
  EXPECT_EQ(m.land_cache.builds, still);
  const ImVec2 from = m.map_rect.center() + ImVec2(-250, 150);
  const map::PointD centre = m.centre;
  d.drag(from, from + ImVec2(60, 0), 3);
  EXPECT_NE(m.centre.x, centre.x);
  EXPECT_EQ(m.land_cache.builds, still);
  d.wheel(from, 1.0f);
  EXPECT_GT(m.land_cache.builds, still);
  const uint32_t after = m.land_cache.builds;
  d.frames(3);
  EXPECT_EQ(m.land_cache.builds, after);
}

// A round island of 200 coast points is stroked in four chunks: where two
// meet, both end in the very same vertices (no seam in the glow), and each
// chunk's line lies across its points.
TEST(MapLandCache, CoastChunksMeetWithoutASeam) {
  map::Geo g;
  map::Line ring;
  for (int i = 0; i <= 200; ++i) {
    const double a = 6.283185307179586 * double(i % 200) / 200.0;
    ring.points.emplace_back(float(0.5 + 0.1 * std::cos(a)), float(0.5 + 0.1 * std::sin(a)));
  }
  ring.min = {0.4f, 0.4f};
  ring.max = {0.6f, 0.6f};
  g.coasts.push_back(ring);
  const Case c{0.5, 0.5, 3.0f, 1600, 812, 1.0f, false};
  map::LandCache cache;
  (void)frame(c, [&](const tk::Painter& p) { map::paint_land_layers(p, view_of(c), c.zoom, 0.0f, cache, g); });
  ASSERT_EQ(cache.coasts.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) ASSERT_EQ(cache.coasts[i].stroke_gen, cache.gen) << i;
  for (auto layer : {&map::ChunkGeo::glow, &map::ChunkGeo::halo, &map::ChunkGeo::core}) {
    const std::size_t across = (cache.coasts[0].*layer).size() / cache.coasts[0].points.size();
    ASSERT_GE(across, 3u);
    for (std::size_t i = 0; i + 1 < 4; ++i) {
      const std::vector<ImVec2>& a = cache.coasts[i].*layer;
      const std::vector<ImVec2>& b = cache.coasts[i + 1].*layer;
      ASSERT_GE(a.size(), 2 * across);
      for (std::size_t k = 0; k < across; ++k) {
        EXPECT_EQ(a[a.size() - across + k].x, b[k].x) << i << " " << k;
        EXPECT_EQ(a[a.size() - across + k].y, b[k].y) << i << " " << k;
      }
    }
    // The outermost vertices lie on either side of the point, as far from it.
    for (const map::ChunkGeo& ch : cache.coasts) {
      for (std::size_t q = 0; q < ch.points.size(); ++q) {
        const ImVec2 p = ch.points[q], l = (ch.*layer)[q * across], r = (ch.*layer)[q * across + across - 1];
        EXPECT_NEAR(tk::length(l - p), tk::length(r - p), 1e-3f);
        EXPECT_NEAR((l.x + r.x) * 0.5f, p.x, 1e-2f);
        EXPECT_NEAR((l.y + r.y) * 0.5f, p.y, 1e-2f);
      }
    }
  }
}

// Close up only the chunks in sight are thinned and stroked.
TEST(MapLandCache, CloseUpOnlyTheChunksInSightAreFilled) {
  const Case c{0.56, 0.6, 40.0f, 1600, 812, 1.0f, false};
  map::LandCache cache;
  cached(c, 0.0f, cache);
  std::size_t stroked = 0;
  for (const map::ChunkGeo& ch : cache.coasts) stroked += ch.stroke_gen == cache.gen ? 1 : 0;
  EXPECT_GT(stroked, 0u);
  EXPECT_LT(stroked * 50, cache.coasts.size());
  std::size_t scaled = 0;
  for (uint32_t g : cache.land_gen) scaled += g == cache.gen ? 1 : 0;
  EXPECT_GT(scaled, 0u);
  EXPECT_LT(scaled * 10, cache.land_gen.size());
}

// A zooming camera keeps the lines it holds while its scale stays within
// LandCache::STRETCH of theirs, laid out stretched to its own; further off,
// or standing still, it works them out afresh, and the first still frame
// writes the very bytes a frame worked out from scratch writes.
TEST(MapLandCache, AZoomingCameraStretchesWhatItHoldsAndAStillOneBuildsAfresh) {
  struct Step {
    double ratio;
    bool builds;
  };
  const Step steps[] = {{1.01, false}, {1.08, false}, {1.0 / 1.08, false}, {1.15, true}, {0.8, true}};
  const Case bases[] = {CASES[0], CASES[2], CASES[3], CASES[5]};
  for (const Case& base : bases) {
    for (const Step& st : steps) {
      map::LandCache cache;
      (void)cached(base, 0.0f, cache);
      Case z = base;
      z.zoom = float(double(base.zoom) * st.ratio);
      const map::View v = view_of(z);
      const Buffers moving = frame(z, [&](const tk::Painter& p) {
        map::paint_land_layers(p, v, z.zoom, 0.4f, cache, map::geo(), true);
      });
      EXPECT_EQ(cache.builds, st.builds ? 2u : 1u) << base.zoom << " x" << st.ratio;
      if (st.builds) {
        EXPECT_EQ(cache.stretch, 1.0f);
        EXPECT_TRUE(moving == uncached(z, 0.4f)) << base.zoom << " x" << st.ratio;
      } else {
        EXPECT_NEAR(cache.stretch, st.ratio, 1e-6) << base.zoom;
        EXPECT_FALSE(moving.vertices.empty());
      }
      // The camera comes to rest there.
      EXPECT_TRUE(cached(z, 0.0f, cache) == uncached(z, 0.0f)) << base.zoom << " x" << st.ratio;
      EXPECT_EQ(cache.stretch, 1.0f);
    }
  }
}

// Stretched to a zooming camera's scale, the land's corners and the coast's
// corners lie where that camera shows them.
TEST(MapLandCache, StretchedGeometryLiesWhereTheZoomingCameraShowsIt) {
  const map::Geo g = square_island();

  map::LandCache cache;
  map::View v;
  v.rect = tk::Rect::from_xyxy(0, 74, 1600, 886);
  v.centre = {0.5, 0.47};
  v.scale = 1600.0 * 0.4;
  cache.update(v, 1.0f, g);
  for (double ratio : {1.03, 1.09, 0.97, 0.92}) {
    map::View z = v;
    z.scale = v.scale * ratio;
    z.centre = {0.5 + 0.01 * ratio, 0.47};  // about the pointer: the centre moves too
    const tk::FrameOutput out = tk::headless::paint_frame(
        tk::headless::shared_context(),
        [&](const tk::Painter& p) { map::paint_land_layers(p, z, 1.0f, 0.0f, cache, g, true); },
        tk::headless::screen(1600, 960));
    EXPECT_EQ(cache.builds, 1u) << ratio;
    EXPECT_NEAR(cache.stretch, ratio, 1e-6);
    const ImDrawList& l = tk::headless::foreground(out);
    expect_island_where_shown(l, z, g, 1e-2f, std::to_string(ratio));
  }
}

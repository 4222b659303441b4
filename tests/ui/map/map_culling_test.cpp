// What the map leaves out before painting (airports, aircraft and flowing
// lights that could only land outside its painted rectangle, as when a side
// panel takes part of the view) changes nothing it paints.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <vector>

#include "../tk/headless.hpp"
#include "data/airports.hpp"
#include "engine/demo.hpp"
#include "engine/rng.hpp"
#include "engine/state.hpp"
#include "ui/map/map.hpp"
#include "ui/map/paint.hpp"
#include "ui/map/render_markers.hpp"
#include "ui/map/render_routes.hpp"
#include "ui/map/scene.hpp"
#include "ui/offscreen/app_icon.hpp"
#include "ui/offscreen/raster.hpp"
#include "ui/tk/layer_cache.hpp"
#include "ui/tk/ui.hpp"

namespace map = ui::map;
namespace tk = ui::tk;

namespace {

constexpr float W = 1200.0f, H = 700.0f;

// The demo on until a few aircraft are in the air.
const engine::state::GameState& flying() {
  static const engine::state::GameState g = [] {
    engine::rng::Rng rng = engine::rng::Rng::seeded(2031);
    engine::state::GameState game = engine::setup::demo_game_with(rng);
    auto flying_now = [&] {
      return std::count_if(game.flights.begin(), game.flights.end(), [](const engine::state::Flight& f) {
        return f.status == engine::state::FlightStatus::InFlight;
      });
    };
    for (int i = 0; i < 200 && flying_now() < 4; ++i) game.advance_with(30, rng);
    return game;
  }();
  return g;
}

// The whole window's view, showing the world a little zoomed in so aircraft
// and airports lie on both sides of the painted part.
map::View wide_view(double cx, double cy, float zoom) {
  map::View v;
  v.rect = tk::Rect::from_xyxy(0, 0, W, H);
  v.centre = {cx, cy};
  v.scale = double(W) * double(zoom);
  return v;
}

struct Lists {
  std::vector<ImDrawVert> vertices;
  std::vector<ImDrawIdx> indices;
  std::vector<ImVec4> clips;
  std::vector<unsigned> counts;
};

Lists lists_of(const ImDrawList& l) {
  Lists out;
  out.vertices.assign(l.VtxBuffer.begin(), l.VtxBuffer.end());
  out.indices.assign(l.IdxBuffer.begin(), l.IdxBuffer.end());
  for (const ImDrawCmd& c : l.CmdBuffer) {
    if (c.ElemCount == 0) continue;
    out.clips.push_back(c.ClipRect);
    out.counts.push_back(c.ElemCount);
  }
  return out;
}

bool same_vertices(const std::vector<ImDrawVert>& a, const std::vector<ImDrawVert>& b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(ImDrawVert)) == 0);
}

}  // namespace

TEST(MapCulling, WhatTheSidePanelHidesIsNotBuiltNorMissed) {
  const engine::state::GameState& game = flying();
  ui::MapUi mu;
  mu.show_labels = true;
  const map::SceneFacts facts = map::scene_facts(game);
  const auto& home = data::airports::AIRPORTS[game.airline.home_airport];
  const map::PointD at_home = map::project(home.lat, home.lon);
  struct Case {
    const char* name;
    double x, y;
    float zoom;  // from 1.6 the parked aircraft show too
  };
  const Case cases[] = {{"world", 0.5, 0.42, 1.0f}, {"over the home", at_home.x, at_home.y, 3.0f}};
  // One context each: what a context keeps between frames follows one map.
  auto ctx_whole = tk::headless::themed_context();
  auto ctx_cut = tk::headless::themed_context();
  for (const Case& c : cases) {
    map::MapFrame whole;
    whole.view = wide_view(c.x, c.y, c.zoom);
    whole.zoom = c.zoom;
    whole.t = 3.25;
    whole.markers = map::build_markers(game, mu, facts, whole.view, c.zoom, false);
    whole.routes = map::build_routes(game, mu, whole.view);
    whole.planes = map::build_planes(game, whole.view, 0.4);
    // The painted part keeps well clear of the first aircraft and its trail,
    // as a side panel over it would.
    ASSERT_FALSE(whole.planes.empty()) << c.name;
    float lo = W, hi = 0.0f;
    for (const ImVec2& q : whole.planes.front().trail) {
      lo = std::min(lo, q.x);
      hi = std::max(hi, q.x);
    }
    const float gap = map::PLANE_REACH + 40.0f;
    const tk::Rect painted = hi + gap < 0.6f * W ? tk::Rect::from_xyxy(hi + gap, 40, W, H - 40)
                                                  : tk::Rect::from_xyxy(0, 40, std::max(lo - gap, 0.0f), H - 40);
    ASSERT_GT(painted.width(), 0.3f * W) << c.name;
    whole.map_rect = painted;
    map::MapFrame cut = whole;
    cut.markers = map::build_markers(game, mu, facts, whole.view, c.zoom, false, painted);
    std::unordered_map<uint64_t, double> lengths;
    cut.planes = map::build_planes(game, whole.view, 0.4, painted, &lengths);
    // Something is left out; the lengths kept give the same aircraft.
    EXPECT_LT(cut.markers.size(), whole.markers.size()) << c.name;
    EXPECT_LT(cut.planes.size(), whole.planes.size()) << c.name;
    const std::vector<map::PlaneVis> kept = map::build_planes(game, whole.view, 0.4, tk::Rect::everything(), &lengths);
    ASSERT_EQ(kept.size(), whole.planes.size());
    for (std::size_t i = 0; i < kept.size(); ++i) EXPECT_EQ(kept[i].trail, whole.planes[i].trail) << c.name;

    // Painted under the map's clip, the two frames give the same draw data.
    // Three frames, so the aircraft pictures are ready in the last.
    auto paint = [&](tk::Context& ctx, const map::MapFrame& f) {
      Lists out;
      tk::FrameInput in = tk::headless::screen(W, H);
      in.time = 3.25;
      in.pointer = ImVec2(-FLT_MAX, -FLT_MAX);
      (void)tk::run_frame(ctx, in, [&](tk::Context& x) {
        const tk::Painter p = tk::layer_painter(x, tk::Layer::Background).with_clip_rect(painted);
        map::paint_map(p, x, game, mu, f);
        out = lists_of(*p.list);
      });
      return out;
    };
    Lists a, b;
    for (int frame = 0; frame < 3; ++frame) {
      a = paint(*ctx_whole, whole);
      b = paint(*ctx_cut, cut);
    }
    EXPECT_GT(a.vertices.size(), 1000u) << c.name;
    EXPECT_TRUE(same_vertices(a.vertices, b.vertices)) << c.name;
    EXPECT_EQ(a.indices, b.indices) << c.name;
    EXPECT_EQ(a.counts, b.counts) << c.name;
    ASSERT_EQ(a.clips.size(), b.clips.size()) << c.name;
    for (std::size_t i = 0; i < a.clips.size(); ++i) {
      EXPECT_EQ(a.clips[i].x, b.clips[i].x);
      EXPECT_EQ(a.clips[i].w, b.clips[i].w);
    }
  }
}

// A panning camera draws the routes' strokes made where the pan began, slid,
// and the dots at sea found for the cells it has seen: the frame it ends on
// is the frame of a camera that has just zoomed there, which makes them all
// afresh, but for float rounding.
TEST(MapCulling, PanningDrawsWhatAStillCameraDraws) {
  const engine::state::GameState& game = flying();
  const auto& home = data::airports::AIRPORTS[game.airline.home_airport];
  const map::PointD at_home = map::project(home.lat, home.lon);
  struct Case {
    const char* name;
    double x, y;
    float zoom;
    double step;  // world units a frame; at zoom 1 the routes near the edges change copies
  };
  const Case cases[] = {{"world", 0.5, 0.42, 1.0f, 0.013}, {"over the home", at_home.x, at_home.y, 3.0f, -0.004}};
  for (const Case& c : cases) {
    ui::MapUi mu_pan, mu_still;
    auto ctx_pan = tk::headless::themed_context();
    auto ctx_still = tk::headless::themed_context();
    tk::enable_offscreen_layers(*ctx_pan, true);
    tk::enable_offscreen_layers(*ctx_still, true);
    auto frame_at = [&](ui::MapUi& mu, double x, double y) {
      map::MapFrame f;
      f.view = wide_view(x, y, c.zoom);
      f.map_rect = tk::Rect::from_xyxy(0, 0, W, H);
      f.zoom = c.zoom;
      f.t = 3.25;
      const map::SceneFacts facts = map::scene_facts(game);
      f.markers = map::build_markers(game, mu, facts, f.view, c.zoom, false);
      f.routes = map::build_routes(game, mu, f.view);
      f.planes = map::build_planes(game, f.view, 0.4);
      return f;
    };
    auto paint = [&](tk::Context& ctx, ui::MapUi& mu, const map::MapFrame& f) {
      Lists out;
      tk::FrameInput in = tk::headless::screen(W, H);
      in.time = 3.25;
      in.pointer = ImVec2(-FLT_MAX, -FLT_MAX);
      (void)tk::run_frame(ctx, in, [&](tk::Context& x) {
        const tk::Painter p = tk::layer_painter(x, tk::Layer::Background).with_clip_rect(f.map_rect);
        map::paint_map(p, x, game, mu, f);
        out = lists_of(*p.list);
      });
      return out;
    };
    Lists panned, still;
    constexpr int FRAMES = 6;
    for (int n = 0; n < FRAMES; ++n) panned = paint(*ctx_pan, mu_pan, frame_at(mu_pan, c.x + c.step * n, c.y));
    const double end_x = c.x + c.step * (FRAMES - 1);
    // The camera arrives there by a zoom, which makes everything afresh (the
    // picture too, with the coast at its pulse as in any moving frame).
    for (int n = 0; n < 2; ++n) {
      map::MapFrame f = frame_at(mu_still, end_x, c.y);
      f.view.scale *= 1.5;
      f.zoom *= 1.5f;
      (void)paint(*ctx_still, mu_still, f);
    }
    still = paint(*ctx_still, mu_still, frame_at(mu_still, end_x, c.y));
    EXPECT_GT(still.vertices.size(), 1000u) << c.name;
    EXPECT_EQ(panned.indices, still.indices) << c.name;
    EXPECT_EQ(panned.counts, still.counts) << c.name;
    ASSERT_EQ(panned.vertices.size(), still.vertices.size()) << c.name;
    std::size_t moved = 0, off = 0;
    for (std::size_t i = 0; i < still.vertices.size(); ++i) {
      const ImDrawVert& a = panned.vertices[i];
      const ImDrawVert& b = still.vertices[i];
      if (!(a.pos == b.pos)) ++moved;
      const bool near = std::abs(a.pos.x - b.pos.x) <= 0.01f && std::abs(a.pos.y - b.pos.y) <= 0.01f;
      bool colour = true;
      for (int k = 0; k < 32; k += 8) colour = colour && std::abs(int((a.col >> k) & 0xFF) - int((b.col >> k) & 0xFF)) <= 1;
      if (!near || !colour || !(a.uv == b.uv)) ++off;
    }
    EXPECT_EQ(off, 0u) << c.name << ": " << moved << " moved by rounding";
    // The sea's dots: those found over the pan are those found at once.
    map::OceanDots fresh;
    map::SeaCells cells;
    const map::View end_view = wide_view(end_x, c.y, c.zoom);
    map::find_sea_dots(fresh, cells, end_view, true);
    EXPECT_EQ(mu_pan.ocean_dots.points, fresh.points) << c.name;
    // At zoom 1 the view holds the whole lattice; closer in, the pan saw more of it.
    if (c.zoom > 1.0f) {
      EXPECT_GT(map::sea_cells(*ctx_pan).on_land.size(), cells.on_land.size()) << c.name << ": cells seen over the pan";
    }
  }
}

// Lights drawn under a small clip show, inside it, what lights drawn with no
// clip show there; those that could not reach it are not built at all.
TEST(MapCulling, FlowingLightsUnderAClipLookTheSame) {
  auto ctx = tk::headless::themed_context();
  const tk::Rect clip = tk::Rect::from_xyxy(200, 150, 520, 420);
  std::vector<ImVec2> path;
  for (int i = 0; i <= 64; ++i) {
    const float u = float(i) / 64.0f;
    path.push_back({-80.0f + 1100.0f * u, 620.0f - 900.0f * u + 500.0f * u * u});
  }
  const std::vector<float> lengths = map::cumulative(path);
  ASSERT_GT(map::render::flow_lights(lengths.back()), 8);
  // Small shapes sample the atlas's white pixel: a white texel stands in for it.
  ui::app_icon::TextureMap textures;
  for (double t : {0.0, 0.8, 2.35, 7.9}) {
    auto raster = [&](bool clipped) {
      tk::FrameInput in = tk::headless::screen(W, H);
      const tk::FrameOutput out = tk::run_frame(*ctx, in, [&](tk::Context& x) {
        tk::Painter p = tk::layer_painter(x, tk::Layer::Background);
        // An opaque sea under them: added light shows only over something.
        p.rect_filled(tk::Rect::from_xyxy(0, 0, W, H), {}, tk::Color32::from_rgb(8, 20, 40));
        if (clipped) p = p.with_clip_rect(clip);
        map::render::paint_route_lights(p, path, lengths, map::route_colour(int64_t{12}), 0.9f, t, 1.7);
      });
      for (int l = 0; l < out.draw_data->CmdListsCount; ++l)
        for (const ImDrawCmd& cmd : out.draw_data->CmdLists[l]->CmdBuffer)
          if (!textures.contains(cmd.GetTexID())) {
            ui::app_icon::Texture& white = textures[cmd.GetTexID()];
            white.width = white.height = 1;
            white.pixels = {ui::app_icon::Px{1.0f, 1.0f, 1.0f, 1.0f}};
          }
      return std::pair(ui::app_icon::rasterize_frame(uint32_t(W), uint32_t(H), *out.draw_data, textures),
                       out.draw_data->TotalVtxCount);
    };
    const auto [all, all_vertices] = raster(false);
    const auto [cut, cut_vertices] = raster(true);
    int lit = 0;
    for (int y = int(clip.min.y); y < int(clip.max.y); ++y)
      for (int x = int(clip.min.x); x < int(clip.max.x); ++x) {
        const std::size_t i = (std::size_t(y) * std::size_t(W) + std::size_t(x)) * 4;
        for (int k = 0; k < 4; ++k) ASSERT_LE(std::abs(int(cut[i + k]) - int(all[i + k])), 1) << x << "," << y;
        lit += all[i + 1] > 20;  // brighter than the sea
      }
    EXPECT_GT(lit, 0) << t;
    EXPECT_LT(cut_vertices, all_vertices / 2) << t;
  }
}

// Markers standing still are drawn from the triangles kept of them: the same
// draw data as painting each afresh, through hover changes and a camera move.
TEST(MapCulling, StillMarkersDrawWhatTheyPaint) {
  const engine::state::GameState& game = flying();
  ui::MapUi mu;
  const map::SceneFacts facts = map::scene_facts(game);
  map::MapFrame f;
  f.view = wide_view(0.5, 0.42, 1.0f);
  f.map_rect = f.view.rect;
  f.markers = map::build_markers(game, mu, facts, f.view, 1.0f, false);
  ASSERT_GT(f.markers.size(), 50u);
  const bool has_base = std::any_of(f.markers.begin(), f.markers.end(),
                                    [](const map::Marker& m) { return m.kind == map::Kind::Base; });
  ASSERT_TRUE(has_base);
  map::MapFrame moved = f;
  moved.view.centre.x += 0.02;
  moved.markers = map::build_markers(game, mu, facts, moved.view, 1.0f, false);
  struct Step {
    const map::MapFrame* frame;
    std::optional<std::size_t> hovered;
    float opacity;
  };
  const std::size_t some = f.markers.front().airport;
  const std::vector<Step> steps = {{&f, {}, 1.0f},     {&f, {}, 1.0f},     {&f, {}, 1.0f},  {&f, some, 1.0f},
                                   {&f, some, 1.0f},   {&f, some, 1.0f},   {&f, {}, 1.0f},  {&f, {}, 0.5f},
                                   {&f, {}, 0.5f},     {&moved, {}, 1.0f}, {&moved, {}, 1.0f}};
  auto ctx = tk::headless::themed_context();
  double t = 0.0;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const Step& s = steps[i];
    t += 0.37;
    Lists kept, fresh;
    tk::FrameInput in = tk::headless::screen(W, H);
    (void)tk::run_frame(*ctx, in, [&](tk::Context& x) {
      const tk::Painter pa = tk::layer_painter(x, tk::Layer::Background).with_opacity(s.opacity);
      const tk::Painter pb = tk::layer_painter(x, tk::Layer::Foreground).with_opacity(s.opacity);
      map::MapFrame at = *s.frame;
      at.t = t;
      map::paint_markers(pa, x, mu, at, s.hovered, std::nullopt);
      for (const map::Marker& m : at.markers)
        map::render::paint_marker(pb, m.pos.x, m.pos.y, m.radius, m.kind, m.alpha, s.hovered == m.airport ? 1.0f : 0.0f,
                                  t, double(m.airport % 13) * 0.071);
      kept = lists_of(*pa.list);
      fresh = lists_of(*pb.list);
    });
    EXPECT_GT(kept.vertices.size(), 1000u) << i;
    EXPECT_TRUE(same_vertices(kept.vertices, fresh.vertices)) << i;
    EXPECT_EQ(kept.indices, fresh.indices) << i;
    EXPECT_EQ(kept.counts, fresh.counts) << i;
  }
}

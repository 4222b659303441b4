#include "ui/map/land.hpp"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <unordered_map>

#include "data/world.hpp"
#include "engine/num.hpp"
#include "ui/map/raw_mesh.hpp"
#include "ui/tk/tessellate.hpp"
#include "ui/tk/startup.hpp"

namespace ui::map {

namespace {

std::atomic<uint32_t> g_builds{0};

uint8_t round_channel(float v) { return uint8_t(std::clamp(std::round(v), 0.0f, 255.0f)); }

// Truncation toward zero with negatives and NaN giving 0.
uint32_t cell(float v) {
  if (!(v > 0.0f)) return 0;
  return std::min(uint32_t(std::min(v, 15.0f)), 15u);
}

// Copies of a 32-bit box that meet the view widened by `margin` points.
View::Offsets copies(const View& view, ImVec2 min, ImVec2 max, float margin) {
  return view.offsets({double(min.x), double(min.y)}, {double(max.x), double(max.y)}, margin);
}

struct CopyMap {
  float s, ox, oy;
  ImVec2 operator()(ImVec2 p) const { return {p.x * s + ox, p.y * s + oy}; }
};

CopyMap copy_map(const View& view, double k) {
  const ImVec2 c = view.rect_centre();
  return {float(view.scale), float(double(c.x) - (view.centre.x - k) * view.scale),
          float(double(c.y) - view.centre.y * view.scale)};
}

float box_side(const Line& l, const View& view) {
  return float(double(std::max(l.max.x - l.min.x, l.max.y - l.min.y)) * view.scale);
}

// Coast strokes go straight into the draw list: thousands of short lines a
// frame, each with a transparent fringe like the toolkit's strokes. Miters are
// held to twice the half width, so the wide additive glow does not shoot
// spikes out of sharp capes and fjords.
constexpr float COAST_MITER_LIMIT = 2.0f;

// The next element of `v` to fill: one kept from an earlier build (its
// vectors keep their memory, so a camera on the move does not allocate anew
// each frame) or a new one. `used` counts the elements handed out.
template <typename T>
T& reuse(std::vector<T>& v, std::size_t& used) {
  if (used == v.size()) v.emplace_back();
  return v[used++];
}

// A line of the world on screen for copy k, thinned (see simplify).
void simplify_into(std::vector<ImVec2>& out, const std::vector<ImVec2>& points, const View& view, double k,
                   float threshold) {
  out.clear();
  if (points.empty()) return;
  const CopyMap m = copy_map(view, k);
  const tk::Rect wide = view.rect.expand(64.0f);
  auto inside = [&](ImVec2 p) { return p.x >= wide.min.x && p.x <= wide.max.x && p.y >= wide.min.y && p.y <= wide.max.y; };
  ImVec2 last = m(points[0]);
  bool last_in = inside(last);
  out.push_back(last);
  for (std::size_t i = 1; i < points.size(); ++i) {
    const ImVec2 p = m(points[i]);
    const bool in = inside(p);
    const float limit = (last_in || in) ? threshold : 1600.0f;
    if (i + 1 < points.size() && tk::length_sq(p - last) < limit) continue;
    out.push_back(p);
    last = p;
    last_in = in;
  }
}

// Offsets across a line of this width, outermost first; returns how many.
int stroke_offsets(float w, float off[4]) {
  if (w <= tk::FEATHER) {
    off[0] = tk::FEATHER;
    off[1] = 0.0f;
    off[2] = -tk::FEATHER;
    return 3;
  }
  off[0] = w * 0.5f + tk::FEATHER * 0.5f;
  off[1] = w * 0.5f - tk::FEATHER * 0.5f;
  off[2] = -off[1];
  off[3] = -off[0];
  return 4;
}

// The vertices of one line of a stroke layer, in pieces that 16-bit indices reach.
void build_stroke(StrokeLayer& layer, std::size_t& used, const std::vector<ImVec2>& in, std::vector<ImVec2>& p,
                  std::vector<ImVec2>& nrm) {
  p.clear();
  for (const ImVec2& q : in)
    if (std::isfinite(q.x) && std::isfinite(q.y) && (p.empty() || !tk::same_point(p.back(), q))) p.push_back(q);
  const std::size_t n = p.size();
  if (n < 2 || !(layer.width > 0.0f)) return;
  nrm.assign(n, ImVec2(0, 0));
  auto edge = [&](std::size_t i) {
    const ImVec2 d = p[i + 1] - p[i];
    const float len = tk::length(d);
    return ImVec2(d.y / len, -d.x / len);
  };
  ImVec2 prev = edge(0);
  nrm[0] = prev;
  for (std::size_t i = 1; i + 1 < n; ++i) {
    const ImVec2 next = edge(i);
    ImVec2 m = (prev + next) * 0.5f;
    const float l2 = tk::length_sq(m);
    if (l2 < 1e-6f) {
      m = next;
    } else {
      m = m / l2;
      const float l = tk::length(m);
      if (l > COAST_MITER_LIMIT) m = m * (COAST_MITER_LIMIT / l);
    }
    nrm[i] = m;
    prev = next;
  }
  nrm[n - 1] = prev;

  float off[4];
  const int across = stroke_offsets(layer.width, off);
  layer.across = across;
  const std::size_t per = std::size_t(tk::MAX_VERTICES / across);
  for (std::size_t start = 0; start + 1 < n;) {
    const std::size_t count = std::min(n - start, per);
    const uint32_t quads = uint32_t(across - 1);
    StrokePiece& piece = reuse(layer.pieces, used);
    piece.positions.clear();
    piece.indices.clear();
    piece.positions.reserve(count * std::size_t(across));
    piece.indices.reserve((count - 1) * quads * 6);
    for (std::size_t k = 0; k < count; ++k)
      for (int a = 0; a < across; ++a) piece.positions.push_back(p[start + k] + nrm[start + k] * off[a]);
    for (uint32_t s = 0; s + 1 < count; ++s) {
      const uint32_t i0 = s * uint32_t(across), i1 = (s + 1) * uint32_t(across);
      for (uint32_t q = 0; q < quads; ++q) {
        for (uint32_t i : {i0 + q, i1 + q, i1 + q + 1, i0 + q, i1 + q + 1, i0 + q + 1})
          piece.indices.push_back(uint16_t(i));
      }
    }
    start += count - 1;
  }
}

// A stroke layer in this frame's colour, each line with a transparent fringe
// like the toolkit's strokes.
void write_stroke(RawMesh& mesh, const StrokeLayer& layer, tk::Color32 colour) {
  if (tk::Stroke{layer.width, colour}.is_empty() || layer.pieces.empty()) return;
  ImU32 col[4];
  const ImU32 clear = mesh.colour(tk::TRANSPARENT);
  if (layer.across == 3) {
    col[0] = col[2] = clear;
    col[1] = mesh.colour(tk::scale(colour, layer.width / tk::FEATHER));
  } else {
    col[0] = col[3] = clear;
    col[1] = col[2] = mesh.colour(colour);
  }
  for (const StrokePiece& piece : layer.pieces) {
    mesh.begin(int(piece.positions.size()), int(piece.indices.size()));
    mesh.vertices(piece.positions, col, layer.across);
    mesh.indices(piece.indices);
  }
}

void land_pieces(std::vector<LandPiece>& out, const View& view, const Geo& g) {
  std::size_t used = 0;
  for (const Bucket& b : g.buckets) {
    // A bucket is far below the 16-bit limit; one reservation per copy.
    if (b.positions.size() > std::size_t(tk::MAX_VERTICES)) continue;
    for (double k : copies(view, b.min, b.max, 2.0f)) {
      const CopyMap m = copy_map(view, k);
      LandPiece& piece = reuse(out, used);
      piece.bucket = &b;
      piece.positions.clear();
      piece.positions.reserve(b.positions.size());
      for (const ImVec2& q : b.positions) piece.positions.push_back(m(q));
    }
  }
  out.resize(used);
}

void write_land(const tk::Painter& painter, const std::vector<LandPiece>& pieces) {
  RawMesh mesh(painter);
  if (!mesh.ok()) return;
  for (const LandPiece& piece : pieces) {
    const Bucket& b = *piece.bucket;
    mesh.begin(int(piece.positions.size()), int(b.indices.size()));
    mesh.vertices(piece.positions, b.colours);
    mesh.indices(b.indices);
  }
}

void border_lines(std::vector<std::vector<ImVec2>>& out, const View& view, float zoom, const Geo& g) {
  std::size_t used = 0;
  if (border_colour(zoom) != tk::TRANSPARENT) {
    for (const Line& l : g.borders) {
      for (double k : copies(view, l.min, l.max, 2.0f)) {
        if (box_side(l, view) < 3.0f) continue;
        std::vector<ImVec2>& pts = reuse(out, used);
        simplify_into(pts, l.points, view, k, 2.25f);
        if (pts.size() < 2) --used;
      }
    }
  }
  out.resize(used);
}

void write_borders(const tk::Painter& painter, const std::vector<std::vector<ImVec2>>& lines, float zoom) {
  const tk::Color32 colour = border_colour(zoom);
  if (colour == tk::TRANSPARENT) return;
  for (const auto& pts : lines) painter.add(tk::PathShape{pts, false, tk::TRANSPARENT, {0.8f, colour}});
}

struct CoastStrokes {
  tk::Stroke glow, halo, core;
};

CoastStrokes coast_strokes(float zoom, float pulse) {
  const float s = std::min(std::log2(std::max(zoom, 1.0f)), 4.0f);
  const float gg = std::clamp(0.015f * pulse + 0.035f, 0.0f, 1.0f);
  const float h = std::clamp(0.05f * pulse + 0.15f, 0.0f, 1.0f);
  return {{2.0f * s + 9.0f, {round_channel(59.0f * gg), round_channel(143.0f * gg), round_channel(232.0f * gg), 0}},
          {0.8f * s + 3.2f, {round_channel(88.0f * h), round_channel(160.0f * h), round_channel(235.0f * h), 0}},
          {0.15f * s + 1.0f, {92, 167, 217, 217}}};
}

// `lines` is room for the thinned rings.
void build_coasts(const View& view, float zoom, const Geo& g, StrokeLayer& glow, StrokeLayer& halo, StrokeLayer& core,
                  std::vector<std::vector<ImVec2>>& lines) {
  const CoastStrokes st = coast_strokes(zoom, 0.0f);
  glow.width = st.glow.width;
  halo.width = st.halo.width;
  core.width = st.core.width;
  const bool near = zoom >= 2.0f;
  const float min_side = near ? 1.5f : 2.5f;
  const float threshold = near ? 1.5625f : 4.0f;

  // One thinned polyline per ring copy; the glow goes only under big rings.
  std::size_t used = 0;
  std::vector<bool> glows;
  for (const Line& l : g.coasts) {
    for (double k : copies(view, l.min, l.max, 8.0f)) {
      const float side = box_side(l, view);
      if (side < min_side) continue;
      std::vector<ImVec2>& pts = reuse(lines, used);
      simplify_into(pts, l.points, view, k, threshold);
      if (pts.size() < 2) {
        --used;
        continue;
      }
      glows.push_back(side > 24.0f);
    }
  }
  std::vector<ImVec2> p, nrm;
  std::size_t n_glow = 0, n_halo = 0, n_core = 0;
  for (std::size_t i = 0; i < used; ++i)
    if (glows[i]) build_stroke(glow, n_glow, lines[i], p, nrm);
  for (std::size_t i = 0; i < used; ++i) build_stroke(halo, n_halo, lines[i], p, nrm);
  for (std::size_t i = 0; i < used; ++i) build_stroke(core, n_core, lines[i], p, nrm);
  glow.pieces.resize(n_glow);
  halo.pieces.resize(n_halo);
  core.pieces.resize(n_core);
  for (StrokeLayer* layer : {&glow, &halo, &core})
    if (layer->pieces.empty()) layer->across = 0;
}

void write_coasts(const tk::Painter& painter, float zoom, float pulse, const StrokeLayer& glow, const StrokeLayer& halo,
                  const StrokeLayer& core) {
  RawMesh mesh(painter);
  if (!mesh.ok()) return;
  const CoastStrokes st = coast_strokes(zoom, pulse);
  write_stroke(mesh, glow, st.glow.color);
  write_stroke(mesh, halo, st.halo.color);
  write_stroke(mesh, core, st.core.color);
}

}  // namespace

void Box::add(ImVec2 p) {
  if (!std::isnan(p.x)) {
    min.x = std::min(min.x, p.x);
    max.x = std::max(max.x, p.x);
  }
  if (!std::isnan(p.y)) {
    min.y = std::min(min.y, p.y);
    max.y = std::max(max.y, p.y);
  }
}

tk::Color32 land_colour(float x, float y) {
  const float a = x * 6.2831855f, b = y * 6.2831855f;
  const float v = std::sin(std::cos(4.0f * a) * 1.3f + 9.0f * b);
  const float u = (std::sin(std::sin(5.0f * b) * 1.7f + 7.0f * a) * 0.25f + 0.5f + v * 0.25f) * 0.6f + 0.15f;
  const float base[3] = {std::round(13.0f * u + 21.0f), std::round(25.0f * u + 51.0f), std::round(35.0f * u + 99.0f)};
  const float target[3] = {54.0f, 88.0f, 140.0f};
  const float p = std::max(0.0f, (std::abs(y - 0.5f) * 2.0f - 0.55f) / 0.3f);
  const float w = 0.7f * std::min(p, 1.0f);
  uint8_t out[3];
  for (int i = 0; i < 3; ++i) out[i] = round_channel(base[i] + (target[i] - base[i]) * w);
  return tk::Color32::from_rgb(out[0], out[1], out[2]);
}

Geo build_geo(const data::world::World& world) {
  struct Building {
    Bucket b;
    std::unordered_map<uint64_t, uint32_t> seen;
  };
  std::vector<Building> grid(256);
  const std::size_t tris = world.triangles.size() / 3;
  for (std::size_t t = 0; t < tris; ++t) {
    const data::world::PointF* v = &world.triangles[3 * t];
    const float cx = (v[0].x + v[1].x + v[2].x) / 3.0f;
    const float cy = (v[0].y + v[1].y + v[2].y) / 3.0f;
    Building& bb = grid[cell(cy * 16.0f) * 16 + cell(cx * 16.0f)];
    for (int i = 0; i < 3; ++i) {
      const ImVec2 p(v[i].x, v[i].y);
      const uint64_t key = (uint64_t(std::bit_cast<uint32_t>(p.x)) << 32) | std::bit_cast<uint32_t>(p.y);
      auto [it, added] = bb.seen.try_emplace(key, uint32_t(bb.b.positions.size()));
      if (added) {
        bb.b.positions.push_back(p);
        bb.b.colours.push_back(land_colour(p.x, p.y));
      }
      bb.b.indices.push_back(it->second);
      Box box{bb.b.min, bb.b.max};
      box.add(p);
      bb.b.min = box.min;
      bb.b.max = box.max;
    }
  }
  Geo g;
  for (Building& bb : grid)
    if (!bb.b.indices.empty()) g.buckets.push_back(std::move(bb.b));

  for (const auto& ring : world.coasts) {
    if (ring.size() <= 2) continue;
    Line l;
    Box box;
    for (const auto& p : ring) {
      l.points.emplace_back(p.x, p.y);
      box.add(l.points.back());
    }
    const ImVec2 first = l.points.front(), last = l.points.back();
    if (!(first.x == last.x) || !(first.y == last.y)) l.points.push_back(first);
    l.min = box.min;
    l.max = box.max;
    g.coasts.push_back(std::move(l));
  }
  for (const auto& border : world.borders) {
    Line l;
    Box box;
    for (const auto& p : border) {
      l.points.emplace_back(p.x, p.y);
      box.add(l.points.back());
    }
    l.min = box.min;
    l.max = box.max;
    g.borders.push_back(std::move(l));
  }
  return g;
}

Geo build_geo() { return build_geo(data::world::world()); }

const Geo& geo() {
  // A function-local static: built once, by whichever thread comes first.
  static const Geo GEO = [] {
    g_builds.fetch_add(1);
    tk::startup::mark("until the world shapes are built");
    Geo g = build_geo();
    tk::startup::mark("world shapes");
    return g;
  }();
  return GEO;
}

uint32_t geo_builds() { return g_builds.load(); }

void paint_land(const tk::Painter& painter, const View& view, const Geo& g) {
  if (g.buckets.empty()) return;
  std::vector<LandPiece> pieces;
  land_pieces(pieces, view, g);
  write_land(painter, pieces);
}

std::vector<ImVec2> simplify(const std::vector<ImVec2>& points, const View& view, double k, float threshold) {
  std::vector<ImVec2> out;
  out.reserve(std::min<std::size_t>(points.size(), 256));
  simplify_into(out, points, view, k, threshold);
  return out;
}

tk::Color32 border_colour(float zoom) {
  const float f = std::clamp((zoom - 1.2f) * 0.5f, 0.0f, 1.0f) * 0.42f;
  if (f < 0.02f) return tk::TRANSPARENT;
  return {round_channel(85.0f * f), round_channel(134.0f * f), round_channel(200.0f * f), round_channel(255.0f * f)};
}

void paint_borders(const tk::Painter& painter, const View& view, float zoom, const Geo& g) {
  std::vector<std::vector<ImVec2>> lines;
  border_lines(lines, view, zoom, g);
  write_borders(painter, lines, zoom);
}

void paint_coasts(const tk::Painter& painter, const View& view, float zoom, float pulse, const Geo& g) {
  StrokeLayer glow, halo, core;
  std::vector<std::vector<ImVec2>> lines;
  build_coasts(view, zoom, g, glow, halo, core, lines);
  write_coasts(painter, zoom, pulse, glow, halo, core);
}

bool LandCache::update(const View& v, float z, const Geo& g) {
  const bool same = valid && source == &g && zoom == z && view.rect == v.rect && view.centre.x == v.centre.x &&
                    view.centre.y == v.centre.y && view.scale == v.scale;
  if (same) return false;
  land_pieces(land, v, g);
  border_lines(borders, v, z, g);
  build_coasts(v, z, g, glow, halo, core, lines);
  view = v;
  zoom = z;
  source = &g;
  valid = true;
  ++builds;
  return true;
}

void paint_land_layers(const tk::Painter& painter, const View& view, float zoom, float pulse, LandCache& cache,
                       const Geo& g) {
  cache.update(view, zoom, g);
  if (!g.buckets.empty()) write_land(painter, cache.land);
  write_borders(painter, cache.borders, zoom);
  write_coasts(painter, zoom, pulse, cache.glow, cache.halo, cache.core);
}

}  // namespace ui::map

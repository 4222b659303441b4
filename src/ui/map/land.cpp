#include "ui/map/land.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <optional>
#include <span>
#include <unordered_map>

#include "data/world.hpp"
#include "engine/num.hpp"
#include "ui/tk/raw_mesh.hpp"
#include "ui/tk/tessellate.hpp"
#include "ui/tk/startup.hpp"

namespace ui::map {

namespace {

std::atomic<uint32_t> g_builds{0};
std::atomic<bool> g_ready{false};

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

// Chunks are culled with the view widened this much: the coast glow with its
// held miter reaches 18 points past its line, a border far less.
constexpr float COAST_MARGIN = 24.0f;
constexpr float BORDER_MARGIN = 8.0f;

// The screen offset of copy k: added to a scaled point it gives the point on
// screen, with the same rounding as projecting it (the product is rounded
// before the offset is added either way).
ImVec2 pan_of(const View& view, double k) {
  const CopyMap m = copy_map(view, k);
  return {m.ox, m.oy};
}

// The world rectangle of the view widened by `margin` points.
struct Visible {
  double x0, y0, x1, y1;
  bool meets(const Box& b, double k) const {
    return double(b.max.x) + k >= x0 && double(b.min.x) + k <= x1 && double(b.max.y) >= y0 && double(b.min.y) <= y1;
  }
};

Visible visible(const View& view, float margin) {
  const auto [a, b] = view.world_rect();
  const double m = double(margin) / view.scale;
  return {a.x - m, a.y - m, b.x + m, b.y + m};
}

// Chunk c of a line of n points covers points c * CHUNK up to the next
// chunk's first point.
uint32_t chunk_count(std::size_t n) { return n < 2 ? 0 : uint32_t((n - 2) / CHUNK + 1); }
std::pair<uint32_t, uint32_t> chunk_range(std::size_t n, uint32_t c) {
  const uint32_t first = c * CHUNK;
  return {first, uint32_t(std::min<std::size_t>(first + CHUNK, n - 1))};
}

void index_lines(const std::vector<Line>& lines, std::vector<uint32_t>& first, std::vector<Box>& boxes) {
  first.clear();
  boxes.clear();
  for (const Line& l : lines) {
    first.push_back(uint32_t(boxes.size()));
    const uint32_t n = chunk_count(l.points.size());
    for (uint32_t c = 0; c < n; ++c) {
      const auto [a, b] = chunk_range(l.points.size(), c);
      Box box;
      for (uint32_t i = a; i <= b; ++i) box.add(l.points[i]);
      boxes.push_back(box);
    }
  }
  first.push_back(uint32_t(boxes.size()));
}

// A chunk's points scaled and thinned: points closer than sqrt(threshold) to
// the last one kept are dropped; its last point is always kept, so
// neighbouring chunks meet. `clean` drops points that are not finite or
// repeat the one before (a coast stroke needs a direction at every point).
void thin(std::vector<ImVec2>& out, const Line& l, uint32_t c, float s, float threshold, bool clean) {
  out.clear();
  const auto [a, b] = chunk_range(l.points.size(), c);
  ImVec2 last(l.points[a].x * s, l.points[a].y * s);
  out.push_back(last);
  for (uint32_t i = a + 1; i <= b; ++i) {
    const ImVec2 q(l.points[i].x * s, l.points[i].y * s);
    if (i < b && tk::length_sq(q - last) < threshold) continue;
    out.push_back(q);
    last = q;
  }
  if (!clean) return;
  std::size_t kept = 0;
  for (const ImVec2& q : out) {
    if (!std::isfinite(q.x) || !std::isfinite(q.y) || (kept > 0 && tk::same_point(out[kept - 1], q))) continue;
    out[kept++] = q;
  }
  out.resize(kept);
}

ImVec2 edge_normal(ImVec2 a, ImVec2 b) {
  const ImVec2 d = b - a;
  const float len = tk::length(d);
  return ImVec2(d.y / len, -d.x / len);
}

// The offset direction at a point between two edges: the mean normal
// lengthened to a miter, held to COAST_MITER_LIMIT.
ImVec2 miter(ImVec2 prev, ImVec2 next) {
  ImVec2 m = (prev + next) * 0.5f;
  const float l2 = tk::length_sq(m);
  if (l2 < 1e-6f) return next;
  m = m / l2;
  const float l = tk::length(m);
  if (l > COAST_MITER_LIMIT) m = m * (COAST_MITER_LIMIT / l);
  return m;
}

// Indices of a stroke of `across` vertices per point, for the most points a
// chunk holds; a chunk of n points uses the first (n - 1) * (across - 1) * 6.
const std::vector<uint16_t>& stroke_indices(int across) {
  static const std::array<std::vector<uint16_t>, 2> TABLES = [] {
    std::array<std::vector<uint16_t>, 2> t;
    for (std::size_t which = 0; which < 2; ++which) {
      const uint32_t a = uint32_t(3 + which);
      for (uint32_t s = 0; s < CHUNK; ++s) {
        const uint32_t i0 = s * a, i1 = (s + 1) * a;
        for (uint32_t q = 0; q + 1 < a; ++q)
          for (uint32_t i : {i0 + q, i1 + q, i1 + q + 1, i0 + q, i1 + q + 1, i0 + q + 1}) t[which].push_back(uint16_t(i));
      }
    }
    return t;
  }();
  return TABLES[across == 3 ? 0 : 1];
}

struct CoastStrokes {
  tk::Stroke glow, halo, core;
};

// The glow's and the halo's light: a constant part and a part that follows
// the pulse.
constexpr float GLOW_REST = 0.035f, GLOW_PULSE = 0.015f;
constexpr float HALO_REST = 0.15f, HALO_PULSE = 0.05f;
constexpr float GLOW_RGB[3] = {59.0f, 143.0f, 232.0f};
constexpr float HALO_RGB[3] = {88.0f, 160.0f, 235.0f};
constexpr uint8_t CORE_ALPHA = 217;

tk::Color32 additive(const float (&rgb)[3], float f) {
  return {round_channel(rgb[0] * f), round_channel(rgb[1] * f), round_channel(rgb[2] * f), 0};
}

CoastStrokes coast_strokes(float zoom, float pulse) {
  const float s = std::min(std::log2(std::max(zoom, 1.0f)), 4.0f);
  const float gg = std::clamp(GLOW_PULSE * pulse + GLOW_REST, 0.0f, 1.0f);
  const float h = std::clamp(HALO_PULSE * pulse + HALO_REST, 0.0f, 1.0f);
  return {{2.0f * s + 9.0f, additive(GLOW_RGB, gg)},
          {0.8f * s + 3.2f, additive(HALO_RGB, h)},
          {0.15f * s + 1.0f, {92, 167, 217, CORE_ALPHA}}};
}

// The pulse's own light (COAST_PULSE_GAIN times a full pulse's), and the
// core's cover over it.
CoastStrokes coast_pulse_strokes(float zoom) {
  CoastStrokes st = coast_strokes(zoom, 0.0f);
  st.glow.color = additive(GLOW_RGB, GLOW_PULSE * COAST_PULSE_GAIN);
  st.halo.color = additive(HALO_RGB, HALO_PULSE * COAST_PULSE_GAIN);
  st.core.color = {0, 0, 0, CORE_ALPHA};
  return st;
}

// Rings smaller than this on screen are left out; the glow goes only under
// rings bigger than GLOW_SIDE.
float coast_min_side(float zoom) { return zoom >= 2.0f ? 1.5f : 2.5f; }
float coast_threshold(float zoom) { return zoom >= 2.0f ? 1.5625f : 4.0f; }
constexpr float GLOW_SIDE = 24.0f;
constexpr float BORDER_THRESHOLD = 2.25f;
constexpr float BORDER_MIN_SIDE = 3.0f;

}  // namespace

void Box::add(ImVec2 p) { widen_box(min, max, p); }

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
  g_ready.store(true, std::memory_order_release);
  return GEO;
}

bool geo_ready() { return g_ready.load(std::memory_order_acquire); }

uint32_t geo_builds() { return g_builds.load(); }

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

bool LandCache::update(const View& v, float z, const Geo& g, bool may_stretch) {
  if (valid && source == &g && zoom == z && scale == v.scale) {
    stretch = 1.0f;
    return false;
  }
  // Across zoom 2 the coasts are thinned by another rule: worked out afresh.
  if (may_stretch && valid && source == &g && scale > 0.0 && coast_threshold(zoom) == coast_threshold(z)) {
    const double r = v.scale / scale;
    if (r >= 1.0 / double(STRETCH) && r <= double(STRETCH)) {
      stretch = float(r);
      return false;
    }
  }
  stretch = 1.0f;
  if (!valid || source != &g) {
    land.assign(g.buckets.size(), {});
    land_gen.assign(g.buckets.size(), 0);
    index_lines(g.coasts, coast_first, coast_boxes);
    index_lines(g.borders, border_first, border_boxes);
    coasts.assign(coast_boxes.size(), {});
    borders.assign(border_boxes.size(), {});
  }
  const CoastStrokes st = coast_strokes(z, 0.0f);
  glow_width = st.glow.width;
  halo_width = st.halo.width;
  core_width = st.core.width;
  scale = v.scale;
  zoom = z;
  source = &g;
  valid = true;
  ++gen;
  ++builds;
  return true;
}

namespace {

// The writers below fill the chunks they show on first use; the cache is up
// to date with the view's scale and zoom.

// Bucket i's positions at the cache's scale, worked out on first use.
const std::vector<ImVec2>& land_positions(LandCache& c, const Bucket& b, std::size_t i) {
  std::vector<ImVec2>& pos = c.land[i];
  if (c.land_gen[i] != c.gen) {
    const float s = float(c.scale);
    pos.resize(b.positions.size());
    for (std::size_t j = 0; j < pos.size(); ++j) pos[j] = ImVec2(b.positions[j].x * s, b.positions[j].y * s);
    c.land_gen[i] = c.gen;
  }
  return pos;
}

void write_land(const tk::Painter& painter, const View& view, LandCache& c, const Geo& g) {
  tk::RawMesh mesh(painter);
  if (!mesh.ok()) return;
  std::vector<ImVec2> exact;
  for (std::size_t i = 0; i < g.buckets.size(); ++i) {
    const Bucket& b = g.buckets[i];
    // A bucket is far below the 16-bit limit; one reservation per copy.
    if (b.positions.size() > std::size_t(tk::MAX_VERTICES)) continue;
    const View::Offsets ks = copies(view, b.min, b.max, 2.0f);
    if (ks.empty()) continue;
    const std::vector<ImVec2>* at = nullptr;
    if (c.stretch != 1.0f) {
      // Scaled afresh: the view's own scale, as a fresh cache would hold it.
      const float s = float(view.scale);
      exact.resize(b.positions.size());
      for (std::size_t j = 0; j < exact.size(); ++j) exact[j] = ImVec2(b.positions[j].x * s, b.positions[j].y * s);
      at = &exact;
    } else {
      at = &land_positions(c, b, i);
    }
    const std::vector<ImVec2>& pos = *at;
    for (double k : ks) {
      mesh.begin(int(pos.size()), int(b.indices.size()));
      mesh.vertices(pos, pan_of(view, k), b.colours);
      mesh.indices(b.indices);
    }
  }
}

ChunkGeo& thinned(std::vector<ChunkGeo>& chunks, std::size_t flat, const Line& l, uint32_t local, const LandCache& c,
                  float threshold, bool clean) {
  ChunkGeo& ch = chunks[flat];
  if (ch.gen != c.gen) {
    thin(ch.points, l, local, float(c.scale), threshold, clean);
    ch.gen = c.gen;
  }
  return ch;
}

void write_borders(const tk::Painter& painter, const View& view, float zoom, LandCache& c, const Geo& g) {
  const tk::Color32 colour = border_colour(zoom);
  const float r = c.stretch;
  if (colour == tk::TRANSPARENT) return;
  const Visible vis = visible(view, BORDER_MARGIN);
  std::vector<ImVec2> run;
  auto flush = [&] {
    if (run.size() >= 2) painter.add(tk::PathShape{run, false, tk::TRANSPARENT, {0.8f, colour}});
    run.clear();
  };
  for (std::size_t i = 0; i < g.borders.size(); ++i) {
    const Line& l = g.borders[i];
    if (box_side(l, view) < BORDER_MIN_SIDE) continue;
    const uint32_t first = c.border_first[i], n = c.border_first[i + 1] - first;
    for (double k : copies(view, l.min, l.max, BORDER_MARGIN)) {
      const ImVec2 o = pan_of(view, k);
      // Runs of shown chunks; where one breaks off, the point it breaks at
      // is out of sight by the margin.
      for (uint32_t j = 0; j < n; ++j) {
        if (!vis.meets(c.border_boxes[first + j], k)) {
          flush();
          continue;
        }
        const ChunkGeo& ch = thinned(c.borders, first + j, l, j, c, BORDER_THRESHOLD, false);
        for (std::size_t q = run.empty() ? 0 : 1; q < ch.points.size(); ++q) run.push_back(ch.points[q] * r + o);
      }
      flush();
    }
  }
}

// The stroke vertices of coast chunk `local` of line i. The offset direction
// at each end comes from the neighbouring chunk's points, so neighbours meet
// without a seam.
void stroke_chunk(LandCache& c, const Line& l, std::size_t i, uint32_t local, bool glow) {
  const uint32_t first = c.coast_first[i], n = c.coast_first[i + 1] - first;
  const float threshold = coast_threshold(c.zoom);
  ChunkGeo& ch = thinned(c.coasts, first + local, l, local, c, threshold, true);
  ch.stroke_gen = c.gen;
  ch.glow.clear();
  ch.halo.clear();
  ch.core.clear();
  ch.normals.clear();
  const std::vector<ImVec2>& p = ch.points;
  const std::size_t m = p.size();
  if (m < 2) return;
  std::optional<ImVec2> before, after;
  if (local > 0) {
    const std::vector<ImVec2>& q = thinned(c.coasts, first + local - 1, l, local - 1, c, threshold, true).points;
    if (q.size() >= 2 && tk::same_point(q.back(), p.front())) before = q[q.size() - 2];
  }
  if (local + 1 < n) {
    const std::vector<ImVec2>& q = thinned(c.coasts, first + local + 1, l, local + 1, c, threshold, true).points;
    if (q.size() >= 2 && tk::same_point(q.front(), p.back())) after = q[1];
  }
  std::vector<ImVec2>& nrm = ch.normals;
  nrm.resize(m);
  ImVec2 prev = edge_normal(p[0], p[1]);
  nrm[0] = before ? miter(edge_normal(*before, p[0]), prev) : prev;
  for (std::size_t k = 1; k + 1 < m; ++k) {
    const ImVec2 next = edge_normal(p[k], p[k + 1]);
    nrm[k] = miter(prev, next);
    prev = next;
  }
  nrm[m - 1] = after ? miter(prev, edge_normal(p[m - 1], *after)) : prev;

  for (auto [layer, width] : {std::pair{&ch.glow, c.glow_width}, {&ch.halo, c.halo_width}, {&ch.core, c.core_width}}) {
    if (layer == &ch.glow && !glow) continue;
    if (!(width > 0.0f)) continue;
    float off[4];
    const int across = stroke_offsets(width, off);
    layer->resize(m * std::size_t(across));
    ImVec2* out = layer->data();
    for (std::size_t k = 0; k < m; ++k)
      for (int a = 0; a < across; ++a) *out++ = p[k] + nrm[k] * off[a];
  }
}

// A stretched cache's stroke vertices of a chunk for one layer: its points
// moved to the view's scale and offset across at the layer's own width.
void stretched_stroke(std::vector<ImVec2>& out, const ChunkGeo& ch, float ratio, const float* off, int across) {
  const std::size_t m = ch.normals.size() == ch.points.size() && ch.points.size() >= 2 ? ch.points.size() : 0;
  out.resize(m * std::size_t(across));
  ImVec2* o = out.data();
  for (std::size_t k = 0; k < m; ++k) {
    const ImVec2 p = ch.points[k] * ratio;
    for (int a = 0; a < across; ++a) *o++ = p + ch.normals[k] * off[a];
  }
}

// A copy of a coast ring in sight: the ring, whether it glows, and the copy.
struct ShownRing {
  uint32_t ring;
  bool glow;
  double k;
};

// The copies of the coast rings in sight, big enough to show at the zoom.
std::vector<ShownRing> rings_in_sight(const View& view, float zoom, const Visible& vis, const Geo& g) {
  const float min_side = coast_min_side(zoom);
  std::vector<ShownRing> shown;
  for (std::size_t i = 0; i < g.coasts.size(); ++i) {
    const Line& l = g.coasts[i];
    const float side = box_side(l, view);
    if (side < min_side) continue;
    const Box box{l.min, l.max};
    for (int k = -2; k <= 2; ++k)
      if (vis.meets(box, double(k))) shown.push_back({uint32_t(i), side > GLOW_SIDE, double(k)});
  }
  return shown;
}

// One layer of the coasts' stroke (0 glow, 1 halo, 2 core) as its vertices
// are written: the offsets across the line, a colour for each, and the
// indices of a segment.
struct CoastLayer {
  int which = 0;
  float off[4] = {};
  int across = 0;
  ImU32 col[4] = {};
  const std::vector<uint16_t>* pattern = nullptr;
  std::size_t per_segment = 0;  // indices
};

CoastLayer coast_layer(int which, const tk::Stroke& stroke, const tk::RawMesh& mesh) {
  CoastLayer l;
  l.which = which;
  l.across = stroke_offsets(stroke.width, l.off);
  const ImU32 clear = mesh.colour(tk::TRANSPARENT);
  if (l.across == 3) {
    l.col[0] = l.col[2] = clear;
    l.col[1] = mesh.colour(tk::scale(stroke.color, stroke.width / tk::FEATHER));
  } else {
    l.col[0] = l.col[3] = clear;
    l.col[1] = l.col[2] = mesh.colour(stroke.color);
  }
  l.pattern = &stroke_indices(l.across);
  l.per_segment = std::size_t(l.across - 1) * 6;
  return l;
}

// A chunk's stroke vertices for the layer: as stroked, or for a stretched
// cache made afresh into `scratch`.
const std::vector<ImVec2>& layer_vertices(const LandCache& c, const ChunkGeo& ch, const CoastLayer& layer,
                                          std::vector<ImVec2>& scratch) {
  if (c.stretch != 1.0f) {
    stretched_stroke(scratch, ch, c.stretch, layer.off, layer.across);
    return scratch;
  }
  return layer.which == 0 ? ch.glow : layer.which == 1 ? ch.halo : ch.core;
}

// How many vertices layer_vertices gives, without making them.
std::size_t layer_vertex_count(const LandCache& c, const ChunkGeo& ch, const CoastLayer& layer) {
  if (c.stretch != 1.0f)
    return ch.normals.size() == ch.points.size() && ch.points.size() >= 2 ? ch.points.size() * std::size_t(layer.across)
                                                                          : 0;
  return (layer.which == 0 ? ch.glow : layer.which == 1 ? ch.halo : ch.core).size();
}

// The layer of one copy of a ring: its chunks in sight, stroked on first
// use, in runs that one reservation holds (`run` and `scratch` are room).
void write_ring_layer(tk::RawMesh& mesh, const View& view, const Visible& vis, LandCache& c, const Geo& g,
                      const ShownRing& sh, const CoastLayer& layer, std::vector<uint32_t>& run,
                      std::vector<ImVec2>& scratch) {
  const std::size_t i = sh.ring;
  const uint32_t first = c.coast_first[i], n = c.coast_first[i + 1] - first;
  const ImVec2 o = pan_of(view, sh.k);
  const std::vector<uint16_t>& pattern = *layer.pattern;
  std::size_t run_v = 0, run_i = 0;
  auto flush = [&] {
    if (run_v > 0) {
      mesh.begin(int(run_v), int(run_i));
      uint32_t shift = 0;
      for (uint32_t f : run) {
        const std::vector<ImVec2>& v = layer_vertices(c, c.coasts[f], layer, scratch);
        mesh.vertices(v, o, layer.col, layer.across);
        const std::size_t pts = v.size() / std::size_t(layer.across);
        mesh.indices(std::span(pattern).first((pts - 1) * layer.per_segment), shift);
        shift += uint32_t(v.size());
      }
    }
    run.clear();
    run_v = run_i = 0;
  };
  for (uint32_t j = 0; j < n; ++j) {
    if (!vis.meets(c.coast_boxes[first + j], sh.k)) {
      flush();
      continue;
    }
    if (c.coasts[first + j].stroke_gen != c.gen) stroke_chunk(c, g.coasts[i], i, j, sh.glow);
    const std::size_t nv = layer_vertex_count(c, c.coasts[first + j], layer);
    if (nv == 0) continue;
    if (run_v + nv > std::size_t(tk::MAX_VERTICES)) flush();
    run.push_back(first + j);
    run_v += nv;
    run_i += (nv / std::size_t(layer.across) - 1) * layer.per_segment;
  }
  flush();
}

void write_coasts(const tk::Painter& painter, const View& view, float zoom, const CoastStrokes& st, LandCache& c,
                  const Geo& g) {
  tk::RawMesh mesh(painter);
  if (!mesh.ok()) return;
  const Visible vis = visible(view, COAST_MARGIN);
  const std::vector<ShownRing> shown = rings_in_sight(view, zoom, vis, g);
  std::vector<ImVec2> scratch;
  std::vector<uint32_t> run;  // flat chunk indices of one reservation
  // Glow, halo and core in that order, each over all the rings.
  const tk::Stroke strokes[3] = {st.glow, st.halo, st.core};
  for (int which = 0; which < 3; ++which) {
    if (strokes[which].is_empty()) continue;
    const CoastLayer layer = coast_layer(which, strokes[which], mesh);
    for (const ShownRing& sh : shown)
      if (which != 0 || sh.glow) write_ring_layer(mesh, view, vis, c, g, sh, layer, run, scratch);
  }
}

}  // namespace

void paint_land(const tk::Painter& painter, const View& view, const Geo& g) {
  LandCache c;
  c.update(view, 1.0f, g);
  write_land(painter, view, c, g);
}

void paint_borders(const tk::Painter& painter, const View& view, float zoom, const Geo& g) {
  LandCache c;
  c.update(view, zoom, g);
  write_borders(painter, view, zoom, c, g);
}

void paint_coasts(const tk::Painter& painter, const View& view, float zoom, float pulse, const Geo& g) {
  LandCache c;
  c.update(view, zoom, g);
  write_coasts(painter, view, zoom, coast_strokes(zoom, pulse), c, g);
}

void paint_land_layers(const tk::Painter& painter, const View& view, float zoom, float pulse, LandCache& cache,
                       const Geo& g, bool zooming) {
  cache.update(view, zoom, g, zooming);
  if (!g.buckets.empty()) write_land(painter, view, cache, g);
  write_borders(painter, view, zoom, cache, g);
  write_coasts(painter, view, zoom, coast_strokes(zoom, pulse), cache, g);
}

void mark_on_land(std::span<const PointD> points, double spacing, std::vector<uint8_t>& on_land, const Geo& g) {
  on_land.assign(points.size(), 0);
  if (points.empty()) return;
  // In world units, so the answer for a point does not hang on the camera:
  // a dot kept from one zoom is the dot found afresh at the next.
  std::vector<ImVec2> pts(points.size());
  for (std::size_t i = 0; i < points.size(); ++i) pts[i] = ImVec2(float(points[i].x), float(points[i].y));
  // The points by cells of a grid over them, so a triangle looks only at
  // the points near it; the grid covers the points only (a pan asks about
  // a strip at the edge).
  const float cell = float(std::max(spacing, 1e-9) * 1.25);
  tk::Rect r = tk::Rect::nothing();
  for (const ImVec2 p : pts) r = r.union_with(tk::Rect::from_min_max(p, p));
  const int cols = int(std::clamp(std::ceil(r.width() / cell), 1.0f, 4096.0f));
  const int rows = int(std::clamp(std::ceil(r.height() / cell), 1.0f, 4096.0f));
  const float inv_x = float(cols) / std::max(r.width(), 1e-12f), inv_y = float(rows) / std::max(r.height(), 1e-12f);
  auto cell_of = [](float v, float lo, float inv, int n) { return std::clamp(int((v - lo) * inv), 0, n - 1); };
  std::vector<uint32_t> start(std::size_t(cols) * std::size_t(rows) + 1, 0), order(pts.size());
  for (const ImVec2 p : pts)
    ++start[std::size_t(cell_of(p.y, r.min.y, inv_y, rows) * cols + cell_of(p.x, r.min.x, inv_x, cols)) + 1];
  for (std::size_t i = 1; i < start.size(); ++i) start[i] += start[i - 1];
  std::vector<uint32_t> fill(start.begin(), start.end() - 1);
  for (uint32_t i = 0; i < pts.size(); ++i)
    order[fill[std::size_t(cell_of(pts[i].y, r.min.y, inv_y, rows) * cols + cell_of(pts[i].x, r.min.x, inv_x, cols))]++] = i;

  auto side = [](ImVec2 a, ImVec2 b, ImVec2 p) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x); };
  for (const Bucket& b : g.buckets) {
    // Points of the next world copy over (-1 or +1 away) are the same places.
    for (int k = -1; k <= 1; ++k) {
      const float kx = float(k);
      if (b.max.x + kx < r.min.x || b.min.x + kx > r.max.x || b.max.y < r.min.y || b.min.y > r.max.y) continue;
      for (std::size_t t = 0; t + 2 < b.indices.size(); t += 3) {
        const ImVec2 p0 = b.positions[b.indices[t]], p1 = b.positions[b.indices[t + 1]], p2 = b.positions[b.indices[t + 2]];
        const float x0 = std::min({p0.x, p1.x, p2.x}), x1 = std::max({p0.x, p1.x, p2.x});
        const float y0 = std::min({p0.y, p1.y, p2.y}), y1 = std::max({p0.y, p1.y, p2.y});
        if (x1 + kx < r.min.x || x0 + kx > r.max.x || y1 < r.min.y || y0 > r.max.y) continue;
        const int cx0 = cell_of(x0 + kx, r.min.x, inv_x, cols), cx1 = cell_of(x1 + kx, r.min.x, inv_x, cols);
        const int cy0 = cell_of(y0, r.min.y, inv_y, rows), cy1 = cell_of(y1, r.min.y, inv_y, rows);
        for (int cy = cy0; cy <= cy1; ++cy) {
          for (int cx = cx0; cx <= cx1; ++cx) {
            const std::size_t c = std::size_t(cy * cols + cx);
            for (uint32_t n = start[c]; n < start[c + 1]; ++n) {
              const uint32_t pi = order[n];
              if (on_land[pi] != 0) continue;
              const ImVec2 p(pts[pi].x - kx, pts[pi].y);
              if (p.x < x0 || p.x > x1 || p.y < y0 || p.y > y1) continue;
              const float d0 = side(p0, p1, p), d1 = side(p1, p2, p), d2 = side(p2, p0, p);
              const bool neg = d0 < 0.0f || d1 < 0.0f || d2 < 0.0f;
              const bool pos_side = d0 > 0.0f || d1 > 0.0f || d2 > 0.0f;
              if (!(neg && pos_side)) on_land[pi] = 1;
            }
          }
        }
      }
    }
  }
}

void mark_on_land(const View& view, std::span<const ImVec2> points, std::vector<uint8_t>& on_land, const Geo& g) {
  const ImVec2 rc = view.rect_centre();
  std::vector<PointD> world(points.size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    const double x = double(points[i].x - rc.x) / view.scale + view.centre.x;
    world[i] = {x - std::floor(x), double(points[i].y - rc.y) / view.scale + view.centre.y};
  }
  mark_on_land(world, 26.0 / view.scale, on_land, g);
}

void paint_coast_pulse(const tk::Painter& painter, const View& view, float zoom, LandCache& cache, const Geo& g) {
  cache.update(view, zoom, g);
  write_coasts(painter, view, zoom, coast_pulse_strokes(zoom), cache, g);
}

tk::Color32 coast_pulse_tint(float pulse) {
  const uint8_t k = round_channel(255.0f * std::clamp(pulse, 0.0f, 1.0f) / COAST_PULSE_GAIN);
  return {k, k, k, 0};
}

}  // namespace ui::map

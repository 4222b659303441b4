#include "data/world.hpp"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <numbers>

#include "engine/num.hpp"

// The shape text, embedded at build time (NUL-terminated; the size excludes
// the NUL).
extern const unsigned char world_shapes_txt[];
extern const std::size_t world_shapes_txt_size;

namespace data::world {

// ===========================================================================
// Projection
// ===========================================================================

PointD mercator(double lat, double lon) {
  const double clamped = std::clamp(lat, -82.0, 82.0);
  const double phi = clamped * std::numbers::pi / 180.0;
  const double x = (lon + 180.0) / 360.0;
  const double y = 0.5 - std::log(std::tan(std::numbers::pi / 4.0 + phi / 2.0)) / (2.0 * std::numbers::pi);
  return {x, y};
}

LatLon inverse_mercator(double x, double y) {
  const double lat = std::atan(std::sinh((1.0 - 2.0 * y) * std::numbers::pi)) * 180.0 / std::numbers::pi;
  return {lat, 360.0 * x - 180.0};
}

// ===========================================================================
// Ear clipping
// ===========================================================================
//
// The ring is a circular doubly linked list of nodes. A vertex can only stop
// an ear if it is not strictly convex, or if another vertex sits on the same
// spot (a ring that touches itself); those "blockers" live in a uniform grid
// so an ear test looks at a few cells instead of the whole ring. Clipping
// ears only ever turns blockers into non-blockers, so the grid is filled once
// and rebuilt only when most of its entries have gone stale (or when a
// tidying step below makes a new blocker).
//
// Turn tests allow for rounding: a vertex on a side of a candidate ear, up to
// rounding, stops it. Where the ring touches itself at an ear's corner, the
// corner alone cannot say on which side the land lies, so such an ear is also
// checked against the whole ring.
//
// When a whole lap finds no ear, the ring is tidied in stages: drop repeated,
// spike and straight-through points, then undo small self-crossings, then cut
// the ring in two along a diagonal and carry on with both halves. If even
// that fails (the input was not a ring at all) the rest is given up.

namespace {

constexpr uint32_t NONE = UINT32_MAX;

struct EarClipper {
  std::span<const double> xy;
  double orient = 1.0;  // +1 when the ring winds with positive area

  // Per node. Splitting a ring copies two nodes, so nodes outnumber points.
  std::vector<uint32_t> point;
  std::vector<uint32_t> prev;
  std::vector<uint32_t> next;
  std::vector<uint8_t> removed;
  std::vector<uint8_t> blocker;
  std::vector<uint8_t> in_grid;
  // Per point: some other point lies on the same spot.
  std::vector<uint8_t> shared_spot;

  // Blocker grid over the ring's bounding box, cells as index ranges.
  double min_x = 0, min_y = 0, inv_cell_w = 0, inv_cell_h = 0;
  uint32_t cols = 1, rows = 1;
  std::vector<uint32_t> cell_start;
  std::vector<uint32_t> cell_nodes;
  std::size_t live_blockers = 0;
  bool grid_dirty = true;

  std::vector<uint32_t> out;
  std::vector<std::pair<uint32_t, std::size_t>> pending;  // (start node, node count)

  // Largest coordinate magnitude: rounding in a turn test grows with it.
  double magnitude = 0.0;

  // How far from zero a turn of points spread over `extent` can land by
  // rounding alone.
  double rounding_slack(double extent) const { return 1e-14 * extent * (magnitude + extent); }

  double x(uint32_t n) const { return xy[2 * std::size_t(point[n])]; }
  double y(uint32_t n) const { return xy[2 * std::size_t(point[n]) + 1]; }

  bool same_spot(uint32_t a, uint32_t b) const { return x(a) == x(b) && y(a) == y(b); }

  // Positive when a -> b -> c turns the way the ring winds.
  double turn(uint32_t a, uint32_t b, uint32_t c) const {
    return orient * ((x(b) - x(a)) * (y(c) - y(a)) - (y(b) - y(a)) * (x(c) - x(a)));
  }

  bool should_block(uint32_t n) const {
    return shared_spot[point[n]] != 0 || !(turn(prev[n], n, next[n]) > 0.0);
  }

  void refresh(uint32_t n) {
    const bool now = should_block(n);
    if (now == (blocker[n] != 0)) return;
    if (now) {
      ++live_blockers;
      if (in_grid[n] == 0) grid_dirty = true;
    } else {
      --live_blockers;
    }
    blocker[n] = now ? 1 : 0;
  }

  void unlink(uint32_t n) {
    next[prev[n]] = next[n];
    prev[next[n]] = prev[n];
    removed[n] = 1;
    if (blocker[n] != 0) {
      blocker[n] = 0;
      --live_blockers;
    }
  }

  // ---- grid ---------------------------------------------------------------

  uint32_t col_of(double px) const {
    return std::min(cols - 1, engine::num::trunc_to<uint32_t>((px - min_x) * inv_cell_w));
  }
  uint32_t row_of(double py) const {
    return std::min(rows - 1, engine::num::trunc_to<uint32_t>((py - min_y) * inv_cell_h));
  }

  void build_grid() {
    std::vector<uint32_t> nodes;
    for (uint32_t n = 0; n < point.size(); ++n) {
      in_grid[n] = 0;
      if (removed[n] == 0 && blocker[n] != 0) nodes.push_back(n);
    }
    const std::size_t count = std::max<std::size_t>(nodes.size(), 1);
    double max_x = min_x;
    double max_y = min_y;
    for (std::size_t i = 0; i < xy.size(); i += 2) {
      max_x = std::max(max_x, xy[i]);
      max_y = std::max(max_y, xy[i + 1]);
    }
    const double w = max_x - min_x;
    const double h = max_y - min_y;
    // About one entry per cell, with square cells.
    double cell = std::sqrt(w * h / double(count));
    if (!(cell > 0.0)) cell = std::max(w, h) / double(count);
    constexpr uint32_t MAX_SIDE = 1024;
    cols = rows = 1;
    inv_cell_w = inv_cell_h = 0.0;
    if (cell > 0.0) {
      cols = std::clamp<uint32_t>(engine::num::trunc_to<uint32_t>(w / cell) + 1, 1, MAX_SIDE);
      rows = std::clamp<uint32_t>(engine::num::trunc_to<uint32_t>(h / cell) + 1, 1, MAX_SIDE);
      inv_cell_w = w > 0.0 ? double(cols) / w : 0.0;
      inv_cell_h = h > 0.0 ? double(rows) / h : 0.0;
    }
    cell_start.assign(std::size_t(cols) * rows + 1, 0);
    std::vector<uint32_t> cell_of(nodes.size());
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      cell_of[i] = row_of(y(nodes[i])) * cols + col_of(x(nodes[i]));
      ++cell_start[cell_of[i] + 1];
    }
    for (std::size_t c = 1; c < cell_start.size(); ++c) cell_start[c] += cell_start[c - 1];
    cell_nodes.assign(nodes.size(), 0);
    std::vector<uint32_t> fill(cell_start.begin(), cell_start.end() - 1);
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      cell_nodes[fill[cell_of[i]]++] = nodes[i];
      in_grid[nodes[i]] = 1;
    }
    grid_dirty = false;
  }

  void keep_grid_fresh() {
    if (grid_dirty || cell_nodes.size() > 2 * live_blockers + 64) build_grid();
  }

  // ---- ear test -------------------------------------------------------------

  // Does an edge of node p, which sits on the triangle corner q, run into the
  // triangle (strictly between the corner's two sides u and v)?
  bool enters_corner(uint32_t p, uint32_t q, uint32_t u, uint32_t v) const {
    const double ux = x(u) - x(q), uy = y(u) - y(q);
    const double vx = x(v) - x(q), vy = y(v) - y(q);
    const double span = ux * vy - uy * vx;
    for (const uint32_t r : {prev[p], next[p]}) {
      const double dx = x(r) - x(q), dy = y(r) - y(q);
      const double a = ux * dy - uy * dx;
      const double b = dx * vy - dy * vx;
      if (span > 0.0 ? (a > 0.0 && b > 0.0) : (a < 0.0 && b < 0.0)) return true;
    }
    return false;
  }

  // Even-odd test of a point against the ring through `start` as it is now.
  bool ring_contains(uint32_t start, double mx, double my) const {
    bool inside = false;
    uint32_t p = start;
    do {
      const uint32_t q = next[p];
      if ((y(p) > my) != (y(q) > my) && mx < (x(q) - x(p)) * (my - y(p)) / (y(q) - y(p)) + x(p)) inside = !inside;
      p = q;
    } while (p != start);
    return inside;
  }

  // The triangle's centre inside the ring.
  bool centre_inside(uint32_t a, uint32_t b, uint32_t c) const {
    return ring_contains(b, (x(a) + x(b) + x(c)) / 3.0, (y(a) + y(b) + y(c)) / 3.0);
  }

  bool is_ear(uint32_t b) const {
    const uint32_t a = prev[b];
    const uint32_t c = next[b];
    if (!(turn(a, b, c) > 0.0)) return false;
    const double lo_x = std::min({x(a), x(b), x(c)}), hi_x = std::max({x(a), x(b), x(c)});
    const double lo_y = std::min({y(a), y(b), y(c)}), hi_y = std::max({y(a), y(b), y(c)});
    const uint32_t c0 = col_of(lo_x), c1 = col_of(hi_x);
    const uint32_t r0 = row_of(lo_y), r1 = row_of(hi_y);
    // A vertex on a side of the triangle (on the new diagonal, say) must stop
    // the ear even when rounding puts it a hair outside.
    const double slack = rounding_slack(std::max(hi_x - lo_x, hi_y - lo_y));
    // Where the ring touches itself at a corner, the corner alone cannot tell
    // a corridor (land on both sides) from a zero-width stalk (land on
    // neither side); the triangle's centre against the whole ring can.
    bool touches_corner = false;
    for (uint32_t row = r0; row <= r1; ++row) {
      for (uint32_t col = c0; col <= c1; ++col) {
        const uint32_t cell = row * cols + col;
        for (uint32_t i = cell_start[cell]; i < cell_start[cell + 1]; ++i) {
          const uint32_t p = cell_nodes[i];
          if (removed[p] != 0 || blocker[p] == 0 || p == a || p == b || p == c) continue;
          const double px = x(p), py = y(p);
          if (px < lo_x || px > hi_x || py < lo_y || py > hi_y) continue;
          if (same_spot(p, a)) {
            if (enters_corner(p, a, b, c)) return false;
            touches_corner = true;
          } else if (same_spot(p, b)) {
            if (enters_corner(p, b, a, c)) return false;
            touches_corner = true;
          } else if (same_spot(p, c)) {
            if (enters_corner(p, c, a, b)) return false;
            touches_corner = true;
          } else if (turn(a, b, p) >= -slack && turn(b, c, p) >= -slack && turn(c, a, p) >= -slack) {
            return false;
          }
        }
      }
    }
    return !touches_corner || centre_inside(a, b, c);
  }

  void emit(uint32_t a, uint32_t b, uint32_t c) {
    out.push_back(point[a]);
    out.push_back(point[b]);
    out.push_back(point[c]);
  }

  // ---- tidying when stuck -----------------------------------------------------

  // Can b go without changing the ring's area, up to rounding? True for a
  // spike (a -> b -> c doubling back) and for a straight-through point,
  // unless that point is where the ring touches itself: dropping it there
  // would leave the other copy lying on an edge.
  bool is_flat(uint32_t a, uint32_t b, uint32_t c) const {
    const double abx = x(a) - x(b), aby = y(a) - y(b);
    const double cbx = x(c) - x(b), cby = y(c) - y(b);
    const double extent = std::max({std::abs(abx), std::abs(aby), std::abs(cbx), std::abs(cby)});
    if (std::abs(turn(a, b, c)) > rounding_slack(extent)) return false;
    const bool spike = abx * cbx + aby * cby > 0.0;
    return spike || shared_spot[point[b]] == 0;
  }

  // Drops repeated and straight-through (or spike) points. Returns a node
  // still in the ring, updating `count`.
  uint32_t drop_flat_points(uint32_t start, std::size_t& count) {
    uint32_t p = start;
    uint32_t end = start;
    bool again = false;
    do {
      again = false;
      if (count <= 2) break;
      const uint32_t q = next[p];
      if (same_spot(p, q) || is_flat(prev[p], p, q)) {
        const uint32_t before = prev[p];
        unlink(p);
        --count;
        refresh(before);
        refresh(q);
        p = end = before;
        again = true;
      } else {
        p = next[p];
      }
    } while (again || p != end);
    return p;
  }

  static bool crosses(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy) {
    const auto side = [](double px, double py, double qx, double qy, double rx, double ry) {
      const double v = (qx - px) * (ry - py) - (qy - py) * (rx - px);
      return v > 0.0 ? 1 : (v < 0.0 ? -1 : 0);
    };
    return side(ax, ay, bx, by, cx, cy) * side(ax, ay, bx, by, dx, dy) < 0 &&
           side(cx, cy, dx, dy, ax, ay) * side(cx, cy, dx, dy, bx, by) < 0;
  }

  // Does the diagonal a -> b leave a strictly into the ring's inside? At a
  // convex corner the inside is the cone from the next edge round to the
  // previous one; at a reflex corner it is all but the closed outside cone.
  bool inside_at(uint32_t a, uint32_t b) const {
    const uint32_t ap = prev[a], an = next[a];
    if (turn(ap, a, an) > 0.0) return turn(a, an, b) > 0.0 && turn(a, b, ap) > 0.0;
    return turn(a, ap, b) < 0.0 || turn(a, b, an) < 0.0;
  }

  // A twisted corner a -> p -> q -> d whose first and last edges cross is cut
  // off as one triangle.
  uint32_t undo_small_crossings(uint32_t start, std::size_t& count, bool& changed) {
    uint32_t p = start;
    std::size_t steps = count;
    while (steps-- > 0 && count > 3) {
      const uint32_t a = prev[p];
      const uint32_t q = next[p];
      const uint32_t d = next[q];
      if (!same_spot(a, d) && crosses(x(a), y(a), x(p), y(p), x(q), y(q), x(d), y(d)) && inside_at(a, d) &&
          inside_at(d, a)) {
        emit(a, p, d);
        unlink(p);
        unlink(q);
        count -= 2;
        refresh(a);
        refresh(d);
        changed = true;
        p = d;
        start = d;
      } else {
        p = next[p];
      }
    }
    return start;
  }

  bool diagonal_cuts_an_edge(uint32_t a, uint32_t b) const {
    uint32_t p = a;
    do {
      const uint32_t q = next[p];
      if (p != a && p != b && q != a && q != b && !same_spot(p, a) && !same_spot(p, b) && !same_spot(q, a) &&
          !same_spot(q, b)) {
        if (crosses(x(a), y(a), x(b), y(b), x(p), y(p), x(q), y(q))) return true;
        // A vertex lying on the diagonal blocks it too.
        const auto on_diagonal = [&](uint32_t v) {
          const double t = (x(b) - x(a)) * (y(v) - y(a)) - (y(b) - y(a)) * (x(v) - x(a));
          return t == 0.0 && x(v) >= std::min(x(a), x(b)) && x(v) <= std::max(x(a), x(b)) &&
                 y(v) >= std::min(y(a), y(b)) && y(v) <= std::max(y(a), y(b));
        };
        if (on_diagonal(p)) return true;
      }
      p = q;
    } while (p != a);
    return false;
  }

  bool midpoint_inside(uint32_t a, uint32_t b) const {
    return ring_contains(a, (x(a) + x(b)) / 2.0, (y(a) + y(b)) / 2.0);
  }

  bool good_diagonal(uint32_t a, uint32_t b) const {
    return !same_spot(a, b) && inside_at(a, b) && inside_at(b, a) && !diagonal_cuts_an_edge(a, b) &&
           midpoint_inside(a, b);
  }

  uint32_t copy_node(uint32_t n) {
    const auto id = static_cast<uint32_t>(point.size());
    point.push_back(point[n]);
    prev.push_back(NONE);
    next.push_back(NONE);
    removed.push_back(0);
    blocker.push_back(0);
    in_grid.push_back(0);
    return id;
  }

  std::size_t count_ring(uint32_t start) const {
    std::size_t n = 0;
    uint32_t p = start;
    do {
      ++n;
      p = next[p];
    } while (p != start);
    return n;
  }

  // Cuts the ring along a diagonal into two rings queued for clipping.
  bool split(uint32_t start) {
    uint32_t a = start;
    do {
      for (uint32_t b = next[next[a]]; b != prev[a]; b = next[b]) {
        if (!good_diagonal(a, b)) continue;
        const uint32_t a2 = copy_node(a);
        const uint32_t b2 = copy_node(b);
        const uint32_t an = next[a];
        const uint32_t bp = prev[b];
        next[a] = b;
        prev[b] = a;
        next[a2] = an;
        prev[an] = a2;
        next[b2] = a2;
        prev[a2] = b2;
        next[bp] = b2;
        prev[b2] = bp;
        // The two halves touch along the diagonal now.
        shared_spot[point[a]] = 1;
        shared_spot[point[b]] = 1;
        for (const uint32_t n : {a, b, a2, b2, an, bp}) refresh(n);
        grid_dirty = true;
        pending.emplace_back(a, count_ring(a));
        pending.emplace_back(a2, count_ring(a2));
        return true;
      }
      a = next[a];
    } while (a != start);
    return false;
  }

  // ---- main loop ---------------------------------------------------------------

  void clip_ring(uint32_t ear, std::size_t count) {
    uint32_t stop = ear;
    int stage = 0;
    while (count > 3) {
      keep_grid_fresh();
      if (is_ear(ear)) {
        const uint32_t a = prev[ear];
        const uint32_t c = next[ear];
        emit(a, ear, c);
        unlink(ear);
        --count;
        refresh(a);
        refresh(c);
        ear = c;
        stop = c;
        stage = 0;
        continue;
      }
      ear = next[ear];
      if (ear != stop) continue;
      // A whole lap without an ear.
      if (stage == 0) {
        ear = stop = drop_flat_points(ear, count);
        stage = 1;
      } else if (stage == 1) {
        bool changed = false;
        ear = stop = undo_small_crossings(ear, count, changed);
        stage = changed ? 0 : 2;
      } else {
        split(ear);
        return;
      }
    }
    if (count == 3 && turn(prev[ear], ear, next[ear]) > 0.0) emit(prev[ear], ear, next[ear]);
  }

  void run() {
    const std::size_t n = xy.size() / 2;
    if (n < 3) return;
    double area2 = 0.0;
    min_x = min_y = INFINITY;
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
      const double xi = xy[2 * i], yi = xy[2 * i + 1];
      if (!std::isfinite(xi) || !std::isfinite(yi)) return;
      area2 += (xy[2 * j] - xi) * (xy[2 * j + 1] + yi);
      min_x = std::min(min_x, xi);
      min_y = std::min(min_y, yi);
      magnitude = std::max({magnitude, std::abs(xi), std::abs(yi)});
    }
    if (!std::isfinite(area2) || area2 == 0.0) return;
    orient = area2 > 0.0 ? 1.0 : -1.0;

    point.resize(n);
    prev.resize(n);
    next.resize(n);
    removed.assign(n, 0);
    blocker.assign(n, 0);
    in_grid.assign(n, 0);
    shared_spot.assign(n, 0);
    for (uint32_t i = 0; i < n; ++i) {
      point[i] = i;
      prev[i] = i == 0 ? uint32_t(n - 1) : i - 1;
      next[i] = i + 1 == n ? 0 : i + 1;
    }
    std::size_t count = n;
    uint32_t start = drop_flat_points(0, count);
    if (count < 3) return;

    // Points that share a spot with another point (the ring touches itself).
    std::vector<uint32_t> order;
    order.reserve(count);
    uint32_t p = start;
    do {
      order.push_back(p);
      p = next[p];
    } while (p != start);
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
      return x(a) != x(b) ? x(a) < x(b) : y(a) < y(b);
    });
    for (std::size_t i = 1; i < order.size(); ++i) {
      if (same_spot(order[i - 1], order[i])) {
        shared_spot[point[order[i - 1]]] = 1;
        shared_spot[point[order[i]]] = 1;
      }
    }
    live_blockers = 0;
    for (const uint32_t q : order) {
      blocker[q] = should_block(q) ? 1 : 0;
      live_blockers += blocker[q];
    }
    out.reserve(3 * (count - 2));
    build_grid();

    pending.emplace_back(start, count);
    while (!pending.empty()) {
      const auto [ring, size] = pending.back();
      pending.pop_back();
      clip_ring(ring, size);
    }
  }
};

}  // namespace

std::vector<uint32_t> ear_clip(std::span<const double> xy) {
  EarClipper clipper;
  clipper.xy = xy;
  clipper.run();
  return std::move(clipper.out);
}

// ===========================================================================
// Shape text
// ===========================================================================

namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
  return s;
}

// A whole token as a finite decimal number; a leading "+" is allowed.
bool read_number(std::string_view s, double& value) {
  if (s.size() > 1 && s.front() == '+' && s[1] != '-' && s[1] != '+') s.remove_prefix(1);
  const char* const end = s.data() + s.size();
  const auto [ptr, ec] = std::from_chars(s.data(), end, value, std::chars_format::general);
  return ec == std::errc{} && ptr == end && std::isfinite(value);
}

}  // namespace

std::vector<PointD> parse_points(std::string_view tokens) {
  std::vector<PointD> points;
  std::size_t i = 0;
  while (i < tokens.size()) {
    while (i < tokens.size() && is_space(tokens[i])) ++i;
    const std::size_t begin = i;
    while (i < tokens.size() && !is_space(tokens[i])) ++i;
    if (begin == i) break;
    const std::string_view token = tokens.substr(begin, i - begin);
    const std::size_t comma = token.find(',');
    if (comma == std::string_view::npos) continue;
    double lon = 0.0;
    double lat = 0.0;
    if (!read_number(token.substr(0, comma), lon) || !read_number(token.substr(comma + 1), lat)) continue;
    points.push_back(mercator(lat, lon));
  }
  return points;
}

std::vector<PointF> to_f32(std::span<const PointD> points) {
  std::vector<PointF> out;
  out.reserve(points.size());
  for (const PointD& p : points) out.push_back({static_cast<float>(p.x), static_cast<float>(p.y)});
  return out;
}

void triangulate_ring(std::span<const PointD> ring, std::vector<PointF>& triangles) {
  std::vector<PointD> kept;
  kept.reserve(ring.size());
  for (const PointD& p : ring) {
    if (!kept.empty() && kept.back().x == p.x && kept.back().y == p.y) continue;
    kept.push_back(p);
  }
  if (kept.size() > 1 && kept.front().x == kept.back().x && kept.front().y == kept.back().y) kept.pop_back();
  if (kept.size() <= 2) return;
  std::vector<double> flat;
  flat.reserve(2 * kept.size());
  for (const PointD& p : kept) {
    flat.push_back(p.x);
    flat.push_back(p.y);
  }
  for (const uint32_t i : ear_clip(flat))
    triangles.push_back({static_cast<float>(kept[i].x), static_cast<float>(kept[i].y)});
}

World parse(std::string_view text) {
  World world;
  while (!text.empty()) {
    const std::size_t lf = text.find('\n');
    const std::string_view raw = text.substr(0, lf);
    text.remove_prefix(lf == std::string_view::npos ? text.size() : lf + 1);
    const std::string_view line = trim(raw);
    const std::size_t space = line.find(' ');
    if (space == std::string_view::npos) continue;
    const std::string_view command = line.substr(0, space);
    if (command != "L" && command != "B") continue;
    const std::vector<PointD> points = parse_points(line.substr(space + 1));
    if (command == "B") {
      if (points.size() >= 2) world.borders.push_back(to_f32(points));
    } else if (points.size() >= 4) {
      world.coasts.push_back(to_f32(points));
      triangulate_ring(points, world.triangles);
    }
  }
  return world;
}

namespace {
std::atomic<bool> g_world_ready{false};
}  // namespace

const World& world() {
  // A function-local static is built exactly once, even when several threads
  // ask at the same time; the others wait for it.
  static const World WORLD = parse(std::string_view(reinterpret_cast<const char*>(world_shapes_txt),
                                                    world_shapes_txt_size));
  g_world_ready.store(true, std::memory_order_release);
  return WORLD;
}

bool world_ready() { return g_world_ready.load(std::memory_order_acquire); }

}  // namespace data::world

#include "data/world.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <numbers>
#include <string>
#include <tuple>
#include <thread>
#include <vector>

#include "engine/rng.hpp"

#include "../game_binary.hpp"

extern const unsigned char world_shapes_txt[];
extern const std::size_t world_shapes_txt_size;

namespace w = data::world;

namespace {

// Twice the signed area of a ring (closing point optional).
double ring_area2(const std::vector<double>& xy) {
  const std::size_t n = xy.size() / 2;
  double s = 0.0;
  for (std::size_t i = 0, j = n - 1; i < n; j = i++) s += (xy[2 * j] - xy[2 * i]) * (xy[2 * j + 1] + xy[2 * i + 1]);
  return s;
}

double tri_area2(double ax, double ay, double bx, double by, double cx, double cy) {
  return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
}

struct Coverage {
  double signed_sum = 0.0;  // oriented like the ring
  double abs_sum = 0.0;
};

Coverage coverage(const std::vector<double>& xy, const std::vector<uint32_t>& idx) {
  const double sign = ring_area2(xy) >= 0.0 ? 1.0 : -1.0;
  Coverage c;
  for (std::size_t t = 0; t + 2 < idx.size(); t += 3) {
    const double a = tri_area2(xy[2 * idx[t]], xy[2 * idx[t] + 1], xy[2 * idx[t + 1]], xy[2 * idx[t + 1] + 1],
                               xy[2 * idx[t + 2]], xy[2 * idx[t + 2] + 1]);
    c.signed_sum += sign * a;
    c.abs_sum += std::abs(a);
  }
  return c;
}

std::vector<double> flat(std::initializer_list<std::pair<double, double>> pts) {
  std::vector<double> xy;
  for (const auto& [x, y] : pts) {
    xy.push_back(x);
    xy.push_back(y);
  }
  return xy;
}

std::vector<double> reversed(const std::vector<double>& xy) {
  std::vector<double> r;
  for (std::size_t i = xy.size(); i >= 2; i -= 2) {
    r.push_back(xy[i - 2]);
    r.push_back(xy[i - 1]);
  }
  return r;
}

// A star with `n` points and random radii: simple, very concave, large.
std::vector<double> star(std::size_t n, uint64_t seed) {
  auto rng = engine::rng::Rng::seeded(seed);
  std::vector<double> xy;
  for (std::size_t i = 0; i < n; ++i) {
    const double angle = 2.0 * std::numbers::pi * double(i) / double(n);
    const double r = (i % 2 == 0 ? 1.0 : 0.3) * rng.range_f64(0.5, 1.0);
    xy.push_back(std::cos(angle) * r);
    xy.push_back(std::sin(angle) * r);
  }
  return xy;
}

// A square with `k` extra points on every side (all collinear).
std::vector<double> dense_square(int k) {
  std::vector<double> xy;
  const int steps = k + 1;
  const auto side = [&](double x0, double y0, double dx, double dy) {
    for (int i = 0; i < steps; ++i) {
      xy.push_back(x0 + dx * i / steps);
      xy.push_back(y0 + dy * i / steps);
    }
  };
  side(0, 0, 1, 0);
  side(1, 0, 0, 1);
  side(1, 1, -1, 0);
  side(0, 1, 0, -1);
  return xy;
}

std::vector<double> every_point_twice(const std::vector<double>& xy) {
  std::vector<double> r;
  for (std::size_t i = 0; i < xy.size(); i += 2)
    for (int k = 0; k < 2; ++k) {
      r.push_back(xy[i]);
      r.push_back(xy[i + 1]);
    }
  return r;
}

// A 10 x 10 square holding a 2 x 2 hole, joined by a corridor with two bends
// walked there and back: the ring touches itself all along the corridor.
std::vector<double> square_with_bridged_hole() {
  return flat({{0, 0}, {10, 0}, {10, 10}, {0, 10},
               // corridor out from (0, 10) to the hole
               {2, 8}, {3, 8.5}, {4, 6},
               // the hole, turning the other way
               {6, 6}, {6, 4}, {4, 4}, {4, 6},
               // corridor back
               {3, 8.5}, {2, 8}, {0, 10}});
}

// Grid points turned and scaled, so that straight runs are straight only up
// to rounding.
std::vector<double> turned(std::initializer_list<std::pair<double, double>> pts, double angle, double scale) {
  std::vector<double> xy;
  for (const auto& [x, y] : pts) {
    xy.push_back(scale * (x * std::cos(angle) - y * std::sin(angle)));
    xy.push_back(scale * (x * std::sin(angle) + y * std::cos(angle)));
  }
  return xy;
}

// A 7 x 7 square with a point at every step, some repeated, and a hole
// joined by a corridor that runs on along the hole's first side. Turned, it
// needs the cut along a diagonal to finish.
std::vector<double> turned_grid_with_bridged_hole() {
  return turned({{2, 2}, {2, 3}, {2, 4}, {2, 5}, {3, 5}, {4, 5}, {4, 5}, {4, 4}, {3, 4}, {2, 4}, {2, 3}, {2, 2},
                 {2, 1}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {7, 0}, {7, 1}, {7, 2}, {7, 2}, {7, 3},
                 {7, 4}, {7, 5}, {7, 6}, {7, 7}, {6, 7}, {5, 7}, {4, 7}, {3, 7}, {3, 7}, {2, 7}, {1, 7}, {0, 7},
                 {0, 6}, {0, 5}, {0, 5}, {0, 4}, {0, 3}, {0, 2}, {0, 1}, {0, 0}, {1, 0}, {1, 0}, {2, 0}, {2, 1}},
                4.72256, 2.131);
}

using GridPoint = std::pair<int, int>;

// A random 4-connected set of cells in a w x h box with its holes filled,
// traced as one closed boundary with the inside on the left; where two cells
// meet only at a corner the trace turns left, so the ring touches itself
// there without crossing. Returns the boundary and the cell count.
std::pair<std::vector<GridPoint>, int> random_grid_shape(engine::rng::Rng& rng, int w, int h) {
  std::vector<uint8_t> cell(std::size_t(w * h), 0);
  const auto filled = [&](int x, int y) { return x >= 0 && y >= 0 && x < w && y < h && cell[y * w + x] != 0; };
  std::vector<GridPoint> grown = {{int(rng.index(w)), int(rng.index(h))}};
  cell[grown[0].second * w + grown[0].first] = 1;
  const auto target = rng.range_u64(1, uint64_t(w * h));
  for (int tries = 0; grown.size() < target && tries < 20 * w * h; ++tries) {
    const auto [x, y] = grown[rng.index(grown.size())];
    const int d = int(rng.index(4));
    const int nx = x + (d == 0) - (d == 1), ny = y + (d == 2) - (d == 3);
    if (nx < 0 || ny < 0 || nx >= w || ny >= h || filled(nx, ny)) continue;
    cell[ny * w + nx] = 1;
    grown.push_back({nx, ny});
  }
  // Fill holes: whatever the outside cannot reach becomes land.
  std::vector<uint8_t> outside(std::size_t((w + 2) * (h + 2)), 0);
  std::vector<GridPoint> stack = {{-1, -1}};
  outside[0] = 1;
  while (!stack.empty()) {
    const auto [x, y] = stack.back();
    stack.pop_back();
    for (int d = 0; d < 4; ++d) {
      const int nx = x + (d == 0) - (d == 1), ny = y + (d == 2) - (d == 3);
      if (nx < -1 || ny < -1 || nx > w || ny > h || filled(nx, ny)) continue;
      uint8_t& seen = outside[std::size_t((ny + 1) * (w + 2) + nx + 1)];
      if (seen == 0) {
        seen = 1;
        stack.push_back({nx, ny});
      }
    }
  }
  int area = 0;
  std::multimap<GridPoint, GridPoint> edges;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (outside[std::size_t((y + 1) * (w + 2) + x + 1)] == 0) cell[y * w + x] = 1;
      area += cell[y * w + x];
    }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (!filled(x, y)) continue;
      if (!filled(x, y - 1)) edges.insert({{x, y}, {x + 1, y}});
      if (!filled(x + 1, y)) edges.insert({{x + 1, y}, {x + 1, y + 1}});
      if (!filled(x, y + 1)) edges.insert({{x + 1, y + 1}, {x, y + 1}});
      if (!filled(x - 1, y)) edges.insert({{x, y + 1}, {x, y}});
    }
  // Start at the lowest, then leftmost corner.
  GridPoint at = edges.begin()->first;
  for (const auto& e : edges)
    if (e.first.second < at.second || (e.first.second == at.second && e.first.first < at.first)) at = e.first;
  std::vector<GridPoint> ring;
  GridPoint dir{0, 0};
  while (!edges.empty()) {
    auto [first, last] = edges.equal_range(at);
    if (first == last) break;
    auto pick = first;
    for (auto e = first; e != last; ++e) {
      const int dx = e->second.first - at.first, dy = e->second.second - at.second;
      if (dir.first * dy - dir.second * dx > 0) pick = e;
    }
    ring.push_back(at);
    dir = {pick->second.first - at.first, pick->second.second - at.second};
    at = pick->second;
    edges.erase(pick);
  }
  return {ring, area};
}

}  // namespace

// ---------------------------------------------------------------------------
// Projection

TEST(WorldProjection, KnownPoints) {
  struct Case {
    double lat, lon, x, y;
  };
  const std::vector<Case> cases = {
      {0, 0, 0.5, 0.5},
      {90, 180, 1.0, 0.0766},     // held at 82° N
      {-90, -180, 0.0, 0.9234},   // held at 82° S
      {82, 0, 0.5, 0.0766},
      {0, 90, 0.75, 0.5},
  };
  for (const Case& c : cases) {
    const w::PointD p = w::mercator(c.lat, c.lon);
    EXPECT_NEAR(p.x, c.x, 1e-12) << c.lat << "," << c.lon;
    EXPECT_NEAR(p.y, c.y, 5e-5) << c.lat << "," << c.lon;
  }
}

TEST(WorldProjection, InverseUndoesMercatorWithin82Degrees) {
  for (double lat = -82.0; lat <= 82.0; lat += 0.5) {
    for (double lon = -180.0; lon <= 180.0; lon += 22.5) {
      const w::PointD p = w::mercator(lat, lon);
      const w::LatLon back = w::inverse_mercator(p.x, p.y);
      EXPECT_NEAR(back.lat, lat, 1e-9);
      EXPECT_NEAR(back.lon, lon, 1e-9);
    }
  }
  const w::LatLon centre = w::inverse_mercator(0.5, 0.5);
  EXPECT_NEAR(centre.lat, 0.0, 1e-12);
  EXPECT_NEAR(centre.lon, 0.0, 1e-12);
  // No holding on the way back: the top edge of the square map.
  EXPECT_NEAR(w::inverse_mercator(0.0, 0.0).lat, 85.0511, 1e-4);
  EXPECT_NEAR(w::inverse_mercator(0.0, 0.0).lon, -180.0, 1e-12);
}

// ---------------------------------------------------------------------------
// Shape text

TEST(WorldText, PointTokens) {
  struct Case {
    const char* tokens;
    std::vector<std::pair<double, double>> want;  // (lon, lat)
  };
  const std::vector<Case> cases = {
      {"28.25,-26.14", {{28.25, -26.14}}},
      {"  1,2\t3,4  ", {{1, 2}, {3, 4}}},
      {"12 1,2", {{1, 2}}},                      // no comma
      {"a,b 1,2 3,x y,3", {{1, 2}}},             // non-numeric parts
      {"1,2,3 5,6", {{5, 6}}},                   // "2,3" is not a number
      {",1 1, 5,6", {{5, 6}}},                   // empty parts
      {"1.5x,2 1e1,-2.5E0", {{10, -2.5}}},       // trailing junk; exponents
      {"+1,+2 -.5,5.", {{1, 2}, {-0.5, 5}}},
      {"nan,1 1,inf -inf,2 7,8", {{7, 8}}},      // not finite
      {"", {}},
  };
  for (const Case& c : cases) {
    const std::vector<w::PointD> got = w::parse_points(c.tokens);
    ASSERT_EQ(got.size(), c.want.size()) << c.tokens;
    for (std::size_t i = 0; i < got.size(); ++i) {
      const w::PointD p = w::mercator(c.want[i].second, c.want[i].first);
      EXPECT_EQ(got[i].x, p.x) << c.tokens;
      EXPECT_EQ(got[i].y, p.y) << c.tokens;
    }
  }
}

TEST(WorldText, LineRules) {
  struct Case {
    const char* name;
    std::string text;
    std::size_t coasts, coast_points, borders, triangles;
  };
  const std::vector<Case> cases = {
      {"empty", "", 0, 0, 0, 0},
      {"closed triangle", "L 0,0 10,0 0,10 0,0", 1, 4, 0, 1},
      {"square", "L 0,0 10,0 10,10 0,10 0,0", 1, 5, 0, 2},
      {"three points are too few", "L 0,0 10,0 0,10", 0, 0, 0, 0},
      {"repeated neighbour kept in the coast, not triangulated", "L 0,0 0,0 10,0 0,10", 1, 4, 0, 1},
      {"distinct ring too short after dropping repeats", "L 0,0 0,0 10,0 0,0", 1, 4, 0, 0},
      {"bad tokens skipped, rest used", "L 0,0 bad 10,0 7 10,10 x,1 0,0", 1, 4, 0, 1},
      {"border of two points", "B 1,1 2,2", 0, 0, 1, 0},
      {"border of one point", "B 1,1", 0, 0, 0, 0},
      {"border of one point after a bad token", "B 1,1 1;2", 0, 0, 0, 0},
      {"unknown command", "X 0,0 10,0 10,10 0,0", 0, 0, 0, 0},
      {"command is case-sensitive", "l 0,0 10,0 10,10 0,0", 0, 0, 0, 0},
      {"no space", "L", 0, 0, 0, 0},
      {"tab is not the separator", "L\t0,0 10,0 10,10 0,0", 0, 0, 0, 0},
      {"surrounding whitespace and CR", "  L 0,0 10,0 10,10 0,0 \r\n", 1, 4, 0, 1},
      {"CRLF lines, last without LF", "L 0,0 10,0 10,10 0,0\r\nB 1,1 2,2\r\nB 3,3 4,4", 1, 4, 2, 1},
      {"blank and junk lines between", "\n\n   \nhello\nL 0,0 10,0 10,10 0,0\n\n", 1, 4, 0, 1},
      {"collinear ring has no area", "L 0,0 1,0 2,0 0,0", 1, 4, 0, 0},
  };
  for (const Case& c : cases) {
    const w::World world = w::parse(c.text);
    ASSERT_EQ(world.coasts.size(), c.coasts) << c.name;
    if (c.coasts > 0) {
      EXPECT_EQ(world.coasts[0].size(), c.coast_points) << c.name;
    }
    EXPECT_EQ(world.borders.size(), c.borders) << c.name;
    EXPECT_EQ(world.triangles.size(), 3 * c.triangles) << c.name;
  }
}

TEST(WorldText, KeepsLineOrderAndStoresSinglePrecision) {
  const w::World world = w::parse("B 5,5 6,6\nL 0,0 10,0 10,10 0,0\nB -1,1 -2,2 -3,3\nL 20,0 30,0 30,10 20,0");
  ASSERT_EQ(world.coasts.size(), 2u);
  ASSERT_EQ(world.borders.size(), 2u);
  EXPECT_EQ(world.borders[0].size(), 2u);
  EXPECT_EQ(world.borders[1].size(), 3u);
  // The closing point stays in the coast.
  ASSERT_EQ(world.coasts[1].size(), 4u);
  const w::PointD first = w::mercator(0, 20);
  EXPECT_EQ(world.coasts[1][0].x, static_cast<float>(first.x));
  EXPECT_EQ(world.coasts[1][0].y, static_cast<float>(first.y));
  EXPECT_EQ(world.coasts[1][3].x, world.coasts[1][0].x);
  // Triangles of the first ring come first.
  ASSERT_EQ(world.triangles.size(), 6u);
  for (int i = 0; i < 3; ++i) EXPECT_LT(world.triangles[i].x, static_cast<float>(w::mercator(0, 15).x));
  for (int i = 3; i < 6; ++i) EXPECT_GT(world.triangles[i].x, static_cast<float>(w::mercator(0, 15).x));
}

// ---------------------------------------------------------------------------
// Ear clipping

TEST(WorldEarClip, TrianglesCoverTheRingExactly) {
  struct Case {
    const char* name;
    std::vector<double> xy;
  };
  std::vector<Case> cases = {
      {"triangle", flat({{0, 0}, {1, 0}, {0, 1}})},
      {"square", flat({{0, 0}, {1, 0}, {1, 1}, {0, 1}})},
      {"comb", flat({{0, 0}, {9, 0}, {9, 5}, {8, 5}, {8, 1}, {7, 1}, {7, 5}, {6, 5}, {6, 1}, {5, 1}, {5, 5},
                     {4, 5}, {4, 1}, {3, 1}, {3, 5}, {2, 5}, {2, 1}, {1, 1}, {1, 5}, {0, 5}})},
      {"spiral-ish hook", flat({{0, 0}, {6, 0}, {6, 6}, {1, 6}, {1, 2}, {4, 2}, {4, 4}, {3, 4}, {3, 3}, {2, 3},
                                {2, 5}, {5, 5}, {5, 1}, {0, 1}})},
      {"collinear sides", dense_square(50)},
      {"every point repeated", every_point_twice(star(200, 7))},
      {"spike", flat({{0, 0}, {4, 0}, {4, 2}, {6, 2}, {4, 2}, {4, 4}, {0, 4}})},
      {"touching at a corner", flat({{0, 0}, {1, 0}, {1, 1}, {2, 1}, {2, 2}, {1, 2}, {1, 1}, {0, 1}})},
      {"notch touching the edge at one point",
       flat({{0, 0}, {4, 0}, {4, 4}, {2, 4}, {3, 2}, {1, 2}, {2, 4}, {0, 4}})},
      {"bridged hole", square_with_bridged_hole()},
      {"bridged hole on a turned grid", turned_grid_with_bridged_hole()},
      {"island on a zero-width stalk", flat({{0, 0}, {4, 0}, {4, 2}, {5, 2}, {6, 3}, {7, 3}, {7, 4}, {6, 4}, {6, 3},
                                             {5, 2}, {4, 2}, {4, 4}, {0, 4}})},
      {"star of 12,000 points", star(12000, 1)},
  };
  const std::size_t count = cases.size();
  for (std::size_t i = 0; i < count; ++i) cases.push_back({cases[i].name, reversed(cases[i].xy)});

  for (const Case& c : cases) {
    const std::vector<uint32_t> idx = w::ear_clip(c.xy);
    ASSERT_EQ(idx.size() % 3, 0u) << c.name;
    for (const uint32_t i : idx) ASSERT_LT(i, c.xy.size() / 2) << c.name;
    const double want = std::abs(ring_area2(c.xy));
    const Coverage got = coverage(c.xy, idx);
    // Equal oriented and unsigned sums: nothing missing, nothing flipped.
    EXPECT_NEAR(got.signed_sum, want, want * 1e-9) << c.name;
    EXPECT_NEAR(got.abs_sum, want, want * 1e-9) << c.name;
  }
}

// Random grid shapes: straight runs, repeated points, corners where the ring
// touches itself, and (inside a frame) holes joined by corridors, all turned
// by a random angle so that nothing is straight except up to rounding.
TEST(WorldEarClip, RandomGridShapesAreCoveredExactly) {
  auto rng = engine::rng::Rng::seeded(2027);
  for (int round = 0; round < 400; ++round) {
    std::vector<GridPoint> ring;
    int area = 0;
    const bool framed = rng.coin();
    if (!framed) {
      std::tie(ring, area) = random_grid_shape(rng, int(rng.range_u64(2, 30)), int(rng.range_u64(2, 30)));
    } else {
      // A frame n x n with one hole per band, each joined to the bottom side
      // by a straight corridor walked there and back.
      const int bands = int(rng.range_u64(1, 4));
      const int band = int(rng.range_u64(4, 12));
      const int n = bands * band + 2;
      area = n * n;
      int x = 0;
      for (int b = 0; b < bands; ++b) {
        const int hole_h = int(rng.range_u64(1, uint64_t(n - 5)));
        auto [hole, hole_area] = random_grid_shape(rng, band - 2, hole_h);
        const int ox = 2 + b * band, oy = 2 + int(rng.index(uint64_t(n - 3 - hole_h)));
        area -= hole_area;
        const int vx = hole[0].first + ox, vy = hole[0].second + oy;
        for (; x < vx; ++x) ring.push_back({x, 0});
        for (int y = 0; y < vy; ++y) ring.push_back({vx, y});
        ring.push_back({vx, vy});
        for (std::size_t i = hole.size() - 1; i >= 1; --i) ring.push_back({hole[i].first + ox, hole[i].second + oy});
        ring.push_back({vx, vy});
        for (int y = vy - 1; y >= 0; --y) ring.push_back({vx, y});
        x = vx + 1;
      }
      for (; x < n; ++x) ring.push_back({x, 0});
      for (int y = 0; y < n; ++y) ring.push_back({n, y});
      for (int i = n; i > 0; --i) ring.push_back({i, n});
      for (int y = n; y > 0; --y) ring.push_back({0, y});
    }
    const double angle = rng.range_f64(0.0, 6.3);
    const double scale = rng.range_f64(0.001, 10.0);
    std::vector<double> xy;
    for (const auto& [gx, gy] : ring) {
      const int copies = rng.index(7) == 0 ? 2 : 1;
      for (int c = 0; c < copies; ++c) {
        xy.push_back(scale * (gx * std::cos(angle) - gy * std::sin(angle)));
        xy.push_back(scale * (gx * std::sin(angle) + gy * std::cos(angle)));
      }
    }
    std::rotate(xy.begin(), xy.begin() + std::ptrdiff_t(2 * rng.index(xy.size() / 2)), xy.end());
    if (rng.coin()) xy = reversed(xy);

    const double want = 2.0 * area * scale * scale;
    ASSERT_NEAR(std::abs(ring_area2(xy)), want, want * 1e-9) << "round " << round;
    const Coverage got = coverage(xy, w::ear_clip(xy));
    EXPECT_NEAR(got.signed_sum, want, want * 1e-9) << "round " << round << (framed ? " framed" : "");
    EXPECT_NEAR(got.abs_sum, want, want * 1e-9) << "round " << round << (framed ? " framed" : "");
  }
}

TEST(WorldEarClip, DegenerateInputGivesNothing) {
  const std::vector<std::vector<double>> cases = {
      {},
      flat({{0, 0}, {1, 1}}),
      flat({{0, 0}, {1, 1}, {2, 2}, {3, 3}}),
      flat({{1, 1}, {1, 1}, {1, 1}}),
      flat({{0, 0}, {1, 0}, {NAN, 1}}),
      flat({{0, 0}, {INFINITY, 0}, {0, 1}}),
      {0.0, 0.0, 1.0, 0.0, 0.0},  // odd count: the half point is ignored
  };
  for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_TRUE(w::ear_clip(cases[i]).empty()) << i;
}

// ---------------------------------------------------------------------------
// The built-in world

namespace {

std::string_view shape_text() {
  return {reinterpret_cast<const char*>(world_shapes_txt), world_shapes_txt_size};
}

// The built-in text's "L" lines, each as its projected points.
std::vector<std::vector<w::PointD>> land_rings() {
  std::vector<std::vector<w::PointD>> rings;
  std::string_view text = shape_text();
  while (!text.empty()) {
    const std::size_t lf = text.find('\n');
    const std::string_view line = text.substr(0, lf);
    text.remove_prefix(lf == std::string_view::npos ? text.size() : lf + 1);
    if (line.starts_with("L ")) rings.push_back(w::parse_points(line.substr(2)));
  }
  return rings;
}

}  // namespace

TEST(WorldBuiltIn, OneSharedBuildForAllThreads) {
  std::vector<const w::World*> seen(8, nullptr);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < seen.size(); ++i) threads.emplace_back([&seen, i] { seen[i] = &w::world(); });
  for (std::thread& t : threads) t.join();
  for (const w::World* p : seen) EXPECT_EQ(p, &w::world());
}

TEST(WorldBuiltIn, Counts) {
  const w::World& world = w::world();
  std::size_t coast_points = 0;
  std::size_t border_points = 0;
  for (const auto& ring : world.coasts) coast_points += ring.size();
  for (const auto& line : world.borders) border_points += line.size();
  std::printf("world: %zu bytes of text, %zu coast rings (%zu points), %zu border lines (%zu points), "
              "%zu land triangles\n",
              shape_text().size(), world.coasts.size(), coast_points, world.borders.size(), border_points,
              world.triangles.size() / 3);
  EXPECT_GT(world.coasts.size(), 1000u);
  EXPECT_GT(coast_points, 50000u);
  EXPECT_GT(world.borders.size(), 300u);
  EXPECT_EQ(world.triangles.size() % 3, 0u);
  // The embedded array ends in a NUL that is not part of the text.
  EXPECT_EQ(world_shapes_txt[world_shapes_txt_size], 0);
}

TEST(WorldBuiltIn, ShapesStayOnTheMap) {
  const w::World& world = w::world();
  const auto top = static_cast<float>(w::mercator(82, 0).y);
  const auto bottom = static_cast<float>(w::mercator(-82, 0).y);
  const auto on_map = [&](const w::PointF& p) {
    return p.x >= 0.0f && p.x <= 1.0f && p.y >= top && p.y <= bottom;
  };
  for (const auto& ring : world.coasts) {
    ASSERT_GE(ring.size(), 4u);
    EXPECT_EQ(ring.front().x, ring.back().x);
    EXPECT_EQ(ring.front().y, ring.back().y);
    for (const auto& p : ring) ASSERT_TRUE(on_map(p));
  }
  for (const auto& line : world.borders) {
    ASSERT_GE(line.size(), 2u);
    for (const auto& p : line) ASSERT_TRUE(on_map(p));
  }
  for (const auto& p : world.triangles) ASSERT_TRUE(on_map(p));
}

// Catches a triangulator that drops or overlaps ears on real coast lines.
// Areas are summed in double precision from the triangulator's indices, so
// single-precision storage does not blur tiny islands.
TEST(WorldBuiltIn, EveryLandRingIsCoveredByItsTriangles) {
  const std::vector<std::vector<w::PointD>> rings = land_rings();
  ASSERT_EQ(rings.size(), w::world().coasts.size());
  std::size_t total = 0;
  std::size_t checked = 0;
  for (std::size_t r = 0; r < rings.size(); ++r) {
    std::vector<w::PointF> tris;
    w::triangulate_ring(rings[r], tris);
    total += tris.size();
    std::vector<double> xy;
    for (const w::PointD& p : rings[r]) {
      if (!xy.empty() && xy[xy.size() - 2] == p.x && xy.back() == p.y) continue;
      xy.push_back(p.x);
      xy.push_back(p.y);
    }
    if (xy.size() > 2 && xy[0] == xy[xy.size() - 2] && xy[1] == xy.back()) xy.resize(xy.size() - 2);
    const std::vector<uint32_t> idx = w::ear_clip(xy);
    EXPECT_EQ(idx.size(), tris.size());
    const double want = std::abs(ring_area2(xy));
    const Coverage got = coverage(xy, idx);
    // Rings wholly beyond 82° are flat on the map: their area is rounding noise.
    const double tolerance = std::max(want * 0.005, 1e-15);
    EXPECT_NEAR(got.abs_sum, want, tolerance) << "ring " << r << " of " << rings[r].size() << " points";
    EXPECT_NEAR(got.signed_sum, want, tolerance) << "ring " << r << " of " << rings[r].size() << " points";
    ++checked;
  }
  EXPECT_EQ(checked, w::world().coasts.size());
  EXPECT_EQ(total, w::world().triangles.size());
}

// Writes the land triangles, coasts and borders into the build directory
// (next to the game's binary) for tools/world/render_png.py: "TWWM", a u32
// triangle point count and its f32 x, y pairs, then a u32 line count and per
// line a u32 point count (high bit set for a border) and its f32 pairs; all
// little endian.
TEST(WorldBuiltIn, DumpForPicture) {
  const w::World& world = w::world();
  const std::string path = (std::filesystem::path(game_binary()).parent_path() / "world_map.bin").string();
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  const auto put_u32 = [f](uint32_t v) { std::fwrite(&v, sizeof v, 1, f); };
  const auto put_points = [f](const std::vector<w::PointF>& pts) {
    for (const w::PointF& p : pts) {
      std::fwrite(&p.x, sizeof p.x, 1, f);
      std::fwrite(&p.y, sizeof p.y, 1, f);
    }
  };
  std::fwrite("TWWM", 1, 4, f);
  put_u32(static_cast<uint32_t>(world.triangles.size()));
  put_points(world.triangles);
  put_u32(static_cast<uint32_t>(world.coasts.size() + world.borders.size()));
  for (const auto& ring : world.coasts) {
    put_u32(static_cast<uint32_t>(ring.size()));
    put_points(ring);
  }
  for (const auto& line : world.borders) {
    put_u32(static_cast<uint32_t>(line.size()) | 0x80000000u);  // high bit: a border
    put_points(line);
  }
  EXPECT_EQ(std::fclose(f), 0);
}

// Triangle coverage on a grid of samples, shared by the picture's depth pass
// and the shadow map. Every sample whose centre lies inside a triangle (with
// a hair of tolerance, so shared edges belong to both neighbours) is handed
// to the caller's callback; the callback decides what depth wins.
//
// A triangle is set up once (its box of samples and its area) and then
// scanned over any run of rows, so callers may cut the grid into bands of
// rows and scan each band on its own thread: a sample's weights do not
// depend on which band it was scanned in.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/num.hpp"
#include "ui/air3d/mesh.hpp"
#include "ui/air3d/render.hpp"

namespace ui::air3d::raster {

namespace detail {

// Smallest and largest of three values, NaN skipped (all NaN gives NaN).
inline float min3(float a, float b, float c) { return std::fmin(std::fmin(a, b), c); }
inline float max3(float a, float b, float c) { return std::fmax(std::fmax(a, b), c); }

// First and end (exclusive) sample index of a bounding box side.
inline std::size_t grid_floor(float v) { return engine::num::saturate<std::size_t>(std::floor(double(v))); }
inline std::size_t grid_ceil(float v) { return engine::num::saturate<std::size_t>(std::ceil(double(v))); }

}  // namespace detail

// Sets up a triangle for a grid_w x grid_h grid. False for triangles that
// cover nothing: a corner at or behind the eye, almost no area on screen, or
// a box off the grid. No face is culled.
inline bool set_up(const Projected& a, const Projected& b, const Projected& c, std::size_t grid_w,
                   std::size_t grid_h, Setup& t) {
  if (!(a.z > 0.0f) || !(b.z > 0.0f) || !(c.z > 0.0f)) return false;
  const float area = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
  if (!(std::fabs(area) >= 1e-9f)) return false;
  t.c0 = detail::grid_floor(detail::min3(a.x, b.x, c.x));
  t.c1 = std::min(grid_w, detail::grid_ceil(detail::max3(a.x, b.x, c.x)));
  t.r0 = detail::grid_floor(detail::min3(a.y, b.y, c.y));
  t.r1 = std::min(grid_h, detail::grid_ceil(detail::max3(a.y, b.y, c.y)));
  if (t.c0 >= t.c1 || t.r0 >= t.r1) return false;
  t.a = a;
  t.b = b;
  t.c = c;
  t.area = area;
  return true;
}

#if defined(__SSE2__)
// The weights of four neighbouring samples of a row, columns col .. col + 3
// in lanes 0 .. 3; bit i of `inside` is set when lane i's sample is covered.
struct Quad {
  __m128 w0, w1, w2;
  int inside = 0;
};
#endif

// Scans rows [row_lo, row_hi) of a set-up triangle, rows top to bottom and
// columns left to right. Covered samples go to one(col, row, w0, w1, w2);
// where SSE2 is there, runs of four samples with at least one covered go to
// four(col, row, quad) instead, with the same weights, lane by lane.
template <typename One, typename Four>
void scan(const Setup& t, std::size_t row_lo, std::size_t row_hi, One&& one, [[maybe_unused]] Four&& four) {
  const Projected& a = t.a;
  const Projected& b = t.b;
  const Projected& c = t.c;
  const float area = t.area;
  const std::size_t c0 = t.c0, c1 = t.c1;
  const std::size_t r0 = std::max(t.r0, row_lo), r1 = std::min(t.r1, row_hi);

  // A weight's numerator this far on the wrong side of zero makes the
  // weight below -2e-6 whatever the division rounds to, so the sample is
  // out without dividing; nearer the edge the division decides.
  const float out_by = 2e-6f * std::fabs(area);
  const bool positive = area > 0.0f;
  const auto surely_out = [&](float numerator) { return positive ? numerator < -out_by : numerator > out_by; };
  for (std::size_t r = r0; r < r1; ++r) {
    const float py = float(r) + 0.5f;
    std::size_t col = c0;
#if defined(__SSE2__)
    // Four samples at a time: the same single-precision operations, each
    // rounded alike, so the same numerators and weights as one at a time.
    if (c1 - c0 >= 4 && c1 < (std::size_t{1} << 24)) {
      const __m128 ay = _mm_set1_ps(a.y - py), by = _mm_set1_ps(b.y - py), cy = _mm_set1_ps(c.y - py);
      const __m128 ax = _mm_set1_ps(a.x), bx = _mm_set1_ps(b.x), cx = _mm_set1_ps(c.x);
      const __m128 limit = _mm_set1_ps(positive ? -out_by : out_by);
      const __m128 den = _mm_set1_ps(area), one_ps = _mm_set1_ps(1.0f), tol = _mm_set1_ps(-1e-6f);
      for (; col + 4 <= c1; col += 4) {
        const __m128 px =
            _mm_add_ps(_mm_cvtepi32_ps(_mm_add_epi32(_mm_set1_epi32(int(col)), _mm_setr_epi32(0, 1, 2, 3))),
                       _mm_set1_ps(0.5f));
        const __m128 n0 = _mm_sub_ps(_mm_mul_ps(_mm_sub_ps(bx, px), cy), _mm_mul_ps(_mm_sub_ps(cx, px), by));
        const __m128 n1 = _mm_sub_ps(_mm_mul_ps(_mm_sub_ps(cx, px), ay), _mm_mul_ps(_mm_sub_ps(ax, px), cy));
        const __m128 out = positive ? _mm_or_ps(_mm_cmplt_ps(n0, limit), _mm_cmplt_ps(n1, limit))
                                    : _mm_or_ps(_mm_cmpgt_ps(n0, limit), _mm_cmpgt_ps(n1, limit));
        if (_mm_movemask_ps(out) == 0xF) continue;
        Quad q;
        q.w0 = _mm_div_ps(n0, den);
        q.w1 = _mm_div_ps(n1, den);
        q.w2 = _mm_sub_ps(_mm_sub_ps(one_ps, q.w0), q.w1);
        const __m128 in = _mm_and_ps(_mm_and_ps(_mm_cmpge_ps(q.w0, tol), _mm_cmpge_ps(q.w1, tol)),
                                     _mm_cmpge_ps(q.w2, tol));
        q.inside = _mm_movemask_ps(_mm_andnot_ps(out, in));
        if (q.inside != 0) four(col, r, q);
      }
    }
#endif
    for (; col < c1; ++col) {
      const float px = float(col) + 0.5f;
      const float n0 = (b.x - px) * (c.y - py) - (c.x - px) * (b.y - py);
      if (surely_out(n0)) continue;
      const float n1 = (c.x - px) * (a.y - py) - (a.x - px) * (c.y - py);
      if (surely_out(n1)) continue;
      const float w0 = n0 / area;
      const float w1 = n1 / area;
      const float w2 = 1.0f - w0 - w1;
      if (w0 >= -1e-6f && w1 >= -1e-6f && w2 >= -1e-6f) one(col, r, w0, w1, w2);
    }
  }
}

// Calls visit(position in run, column, row, w0, w1, w2) for every covered
// sample of every triangle of the run, triangle by triangle, rows top to
// bottom and columns left to right (see set_up for what is skipped).
template <typename Visit>
void raster(std::size_t grid_w, std::size_t grid_h, std::span<const Projected> vertices,
            std::span<const mesh::Triangle> triangles, Visit&& visit) {
  for (std::size_t n = 0; n < triangles.size(); ++n) {
    const mesh::Triangle& tri = triangles[n];
    Setup t;
    if (!set_up(vertices[tri[0]], vertices[tri[1]], vertices[tri[2]], grid_w, grid_h, t)) continue;
    const auto one = [&](std::size_t col, std::size_t r, float w0, float w1, float w2) {
      visit(n, col, r, w0, w1, w2);
    };
#if defined(__SSE2__)
    scan(t, 0, grid_h, one, [&](std::size_t col, std::size_t r, const Quad& q) {
      alignas(16) float w0[4], w1[4], w2[4];
      _mm_store_ps(w0, q.w0);
      _mm_store_ps(w1, q.w1);
      _mm_store_ps(w2, q.w2);
      for (int lane = 0; lane < 4; ++lane)
        if ((q.inside & (1 << lane)) != 0) visit(n, col + std::size_t(lane), r, w0[lane], w1[lane], w2[lane]);
    });
#else
    scan(t, 0, grid_h, one, [](auto&&...) {});
#endif
  }
}

}  // namespace ui::air3d::raster

// Triangle coverage on a grid of samples, shared by the picture's depth pass
// and the shadow map. Every sample whose centre lies inside a triangle (with
// a hair of tolerance, so shared edges belong to both neighbours) is handed
// to the caller's callback; the callback decides what depth wins.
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

// Calls visit(position in run, column, row, w0, w1, w2) for every covered
// sample of every triangle of the run, triangle by triangle, rows top to
// bottom and columns left to right. Triangles with a corner at or behind the
// eye, or with almost no area on screen, are skipped. No face is culled.
template <typename Visit>
void raster(std::size_t grid_w, std::size_t grid_h, std::span<const Projected> vertices,
            std::span<const mesh::Triangle> triangles, Visit&& visit) {
  for (std::size_t n = 0; n < triangles.size(); ++n) {
    const mesh::Triangle& t = triangles[n];
    const Projected& a = vertices[t[0]];
    const Projected& b = vertices[t[1]];
    const Projected& c = vertices[t[2]];
    if (!(a.z > 0.0f) || !(b.z > 0.0f) || !(c.z > 0.0f)) continue;
    const float area = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
    if (!(std::fabs(area) >= 1e-9f)) continue;

    const std::size_t c0 = detail::grid_floor(detail::min3(a.x, b.x, c.x));
    const std::size_t c1 = std::min(grid_w, detail::grid_ceil(detail::max3(a.x, b.x, c.x)));
    const std::size_t r0 = detail::grid_floor(detail::min3(a.y, b.y, c.y));
    const std::size_t r1 = std::min(grid_h, detail::grid_ceil(detail::max3(a.y, b.y, c.y)));
    if (c0 >= c1 || r0 >= r1) continue;

    // A weight's numerator this far on the wrong side of zero makes the
    // weight below -2e-6 whatever the division rounds to, so the sample is
    // out without dividing; nearer the edge the division decides.
    const float out_by = 2e-6f * std::fabs(area);
    const bool positive = area > 0.0f;
    const auto surely_out = [&](float numerator) { return positive ? numerator < -out_by : numerator > out_by; };
    const auto inside = [&](std::size_t col, std::size_t r, float n0, float n1) {
      const float w0 = n0 / area;
      const float w1 = n1 / area;
      const float w2 = 1.0f - w0 - w1;
      if (w0 >= -1e-6f && w1 >= -1e-6f && w2 >= -1e-6f) visit(n, col, r, w0, w1, w2);
    };
    for (std::size_t r = r0; r < r1; ++r) {
      const float py = float(r) + 0.5f;
      std::size_t col = c0;
#if defined(__SSE2__)
      // Four samples at a time: the same single-precision operations, each
      // rounded alike, so the same numerators as one at a time.
      if (c1 - c0 >= 4 && c1 < (std::size_t{1} << 24)) {
        const __m128 ay = _mm_set1_ps(a.y - py), by = _mm_set1_ps(b.y - py), cy = _mm_set1_ps(c.y - py);
        const __m128 ax = _mm_set1_ps(a.x), bx = _mm_set1_ps(b.x), cx = _mm_set1_ps(c.x);
        const __m128 limit = _mm_set1_ps(positive ? -out_by : out_by);
        for (; col + 4 <= c1; col += 4) {
          const __m128 px = _mm_add_ps(_mm_cvtepi32_ps(_mm_add_epi32(_mm_set1_epi32(int(col)), _mm_setr_epi32(0, 1, 2, 3))),
                                       _mm_set1_ps(0.5f));
          const __m128 n0 = _mm_sub_ps(_mm_mul_ps(_mm_sub_ps(bx, px), cy), _mm_mul_ps(_mm_sub_ps(cx, px), by));
          const __m128 n1 = _mm_sub_ps(_mm_mul_ps(_mm_sub_ps(cx, px), ay), _mm_mul_ps(_mm_sub_ps(ax, px), cy));
          const __m128 out = positive ? _mm_or_ps(_mm_cmplt_ps(n0, limit), _mm_cmplt_ps(n1, limit))
                                      : _mm_or_ps(_mm_cmpgt_ps(n0, limit), _mm_cmpgt_ps(n1, limit));
          const int out_mask = _mm_movemask_ps(out);
          if (out_mask == 0xF) continue;
          alignas(16) float n0s[4], n1s[4];
          _mm_store_ps(n0s, n0);
          _mm_store_ps(n1s, n1);
          for (int lane = 0; lane < 4; ++lane)
            if ((out_mask & (1 << lane)) == 0) inside(col + std::size_t(lane), r, n0s[lane], n1s[lane]);
        }
      }
#endif
      for (; col < c1; ++col) {
        const float px = float(col) + 0.5f;
        const float n0 = (b.x - px) * (c.y - py) - (c.x - px) * (b.y - py);
        if (surely_out(n0)) continue;
        const float n1 = (c.x - px) * (a.y - py) - (a.x - px) * (c.y - py);
        if (surely_out(n1)) continue;
        inside(col, r, n0, n1);
      }
    }
  }
}

}  // namespace ui::air3d::raster

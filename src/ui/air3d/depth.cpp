// The raster phase of a picture job: for every sample, the nearest triangle,
// its depth and its weights. On a large grid the rows are cut into bands
// that the workers depth-test side by side; each band meets the triangles in
// mesh order, exactly as one pass over the whole grid would, so each
// sample's buffers go through the same values whatever the cut.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "ui/air3d/raster3d.hpp"
#include "ui/air3d/render.hpp"
#include "ui/air3d/workers.hpp"

namespace ui::air3d {

namespace {

[[noreturn]] void raster_worker_failed(const char* what) {
  std::fprintf(stderr, "fatal: aircraft raster thread failed: %s\n", what);
  std::abort();
}

#if defined(__SSE2__)
// Job::raster_tris for the covered lanes of four samples of one row: the
// same operations, four at a time.
void depth_test_four(Job& job, uint32_t tri, const mesh::Triangle& t, std::size_t col, std::size_t row,
                     const raster::Quad& quad) {
  const __m128 z0 = _mm_set1_ps(job.projected[t[0]].z);
  const __m128 z1 = _mm_set1_ps(job.projected[t[1]].z);
  const __m128 z2 = _mm_set1_ps(job.projected[t[2]].z);
  __m128 q0 = quad.w0, q1 = quad.w1, q2 = quad.w2, d;
  if (job.camera.perspective) {
    q0 = _mm_div_ps(quad.w0, z0);
    q1 = _mm_div_ps(quad.w1, z1);
    q2 = _mm_div_ps(quad.w2, z2);
    d = _mm_div_ps(_mm_set1_ps(1.0f), _mm_add_ps(_mm_add_ps(q0, q1), q2));
  } else {
    d = _mm_add_ps(_mm_add_ps(_mm_mul_ps(quad.w0, z0), _mm_mul_ps(quad.w1, z1)), _mm_mul_ps(quad.w2, z2));
  }
  const __m128 s = _mm_add_ps(_mm_add_ps(q0, q1), q2);
  alignas(16) float ds[4], b0[4], b1[4], b2[4];
  _mm_store_ps(ds, d);
  _mm_store_ps(b0, _mm_div_ps(q0, s));
  _mm_store_ps(b1, _mm_div_ps(q1, s));
  _mm_store_ps(b2, _mm_div_ps(q2, s));
  const std::size_t tile_row = (row / TILE_ROWS) * job.tiles_w;
  for (int lane = 0; lane < 4; ++lane) {
    if ((quad.inside & (1 << lane)) == 0) continue;
    const std::size_t c = col + std::size_t(lane);
    const std::size_t tile = tile_row + c / TILE_COLS;
    if (job.tile_ready[tile] == 0) job.fill_tile(tile);
    const std::size_t k = row * job.grid_w + c;
    if (ds[lane] < job.depth[k] || (ds[lane] == job.depth[k] && tri < job.tri_ids[k])) {
      job.depth[k] = ds[lane];
      job.tri_ids[k] = tri;
      job.bary[k] = {b0[lane], b1[lane], b2[lane]};
    }
  }
}
#endif

// Depth-tests one set-up triangle over rows [lo, hi).
void scan_into(Job& job, uint32_t tri, const mesh::Triangle& t, const raster::Setup& s, std::size_t lo,
               std::size_t hi) {
  raster::scan(
      s, lo, hi,
      [&](std::size_t col, std::size_t row, float w0, float w1, float w2) {
        job.raster_tris(tri, col, row, w0, w1, w2, t);
      },
#if defined(__SSE2__)
      [&](std::size_t col, std::size_t row, const raster::Quad& q) { depth_test_four(job, tri, t, col, row, q); });
#else
      [](auto&&...) {});
#endif
}

}  // namespace

void Job::raster_tris(uint32_t tri, std::size_t col, std::size_t row, float w0, float w1, float w2,
                      const mesh::Triangle& t) {
  const std::size_t tile = (row / TILE_ROWS) * tiles_w + col / TILE_COLS;
  if (tile_ready[tile] == 0) fill_tile(tile);
  const float z0 = projected[t[0]].z, z1 = projected[t[1]].z, z2 = projected[t[2]].z;
  float q0 = w0, q1 = w1, q2 = w2, d = 0.0f;
  if (camera.perspective) {
    // Depth and weights interpolate linearly in 1/z on screen.
    q0 = w0 / z0;
    q1 = w1 / z1;
    q2 = w2 / z2;
    d = 1.0f / (q0 + q1 + q2);
  } else {
    d = w0 * z0 + w1 * z1 + w2 * z2;
  }
  const float s = q0 + q1 + q2;
  const std::size_t k = row * grid_w + col;
  // Equal depths go to the lower triangle index, so the result depends
  // neither on how the triangles were cut into chunks nor on their order.
  if (d < depth[k] || (d == depth[k] && tri < tri_ids[k])) {
    depth[k] = d;
    tri_ids[k] = tri;
    bary[k] = {q0 / s, q1 / s, q2 / s};
  }
}

std::size_t Job::split_count() const {
  return workers == 0 ? available_workers() : std::min(workers, MAX_WORKERS);
}

std::size_t Job::threads() const { return std::min(split_count(), available_workers()); }

bool Job::split_raster() const {
  // The four-wide scan needs columns below 2^24; bands index rows in 32 bits.
  return threads() > 1 && grid_w * grid_h >= MIN_SPLIT_RASTER && grid_w < (std::size_t{1} << 24) &&
         grid_h < (std::size_t{1} << 31);
}

void Job::raster_bands(std::size_t first, std::size_t end, const mesh::Mesh& mesh, bool fill_rest) {
  const std::span<const mesh::Triangle> all(mesh.triangles);
  if (!split_raster()) {
    for (std::size_t i = first; i < end; ++i) {
      raster::Setup s;
      const mesh::Triangle& t = all[i];
      if (raster::set_up(projected[t[0]], projected[t[1]], projected[t[2]], grid_w, grid_h, s))
        scan_into(*this, uint32_t(i), t, s, 0, grid_h);
    }
    if (fill_rest) fill_rows(next_row, grid_h);
    return;
  }

  // Bands of whole tile rows, so each band fills only tiles of its own.
  const std::size_t want = threads() * RASTER_BANDS_PER_WORKER;
  const std::size_t band_rows = std::max<std::size_t>(1, (tiles_h + want - 1) / want) * TILE_ROWS;
  const std::size_t bands = (grid_h + band_rows - 1) / band_rows;
  const std::size_t n = end - first;
  const std::size_t slice_count = (n + SETUP_SLICE - 1) / SETUP_SLICE;
  if (setups.size() < n) setups.resize(n);
  if (slices.size() < slice_count) slices.resize(slice_count);

  // Set up each triangle once and list it under every band its box meets,
  // in mesh order.
  const auto set_up_slice = [&](std::size_t si) {
    Slice& sl = slices[si];
    const std::size_t a = si * SETUP_SLICE, b = std::min(n, a + SETUP_SLICE);
    sl.starts.assign(bands + 1, 0);
    for (std::size_t i = a; i < b; ++i) {
      raster::Setup& s = setups[i];
      const mesh::Triangle& t = all[first + i];
      if (!raster::set_up(projected[t[0]], projected[t[1]], projected[t[2]], grid_w, grid_h, s)) {
        s.r0 = s.r1 = 0;
        continue;
      }
      for (std::size_t band = s.r0 / band_rows; band <= (s.r1 - 1) / band_rows; ++band) sl.starts[band + 1]++;
    }
    for (std::size_t band = 0; band < bands; ++band) sl.starts[band + 1] += sl.starts[band];
    sl.order.resize(sl.starts[bands]);
    std::vector<uint32_t> at(sl.starts.begin(), sl.starts.end() - 1);
    for (std::size_t i = a; i < b; ++i) {
      const raster::Setup& s = setups[i];
      if (s.r0 >= s.r1) continue;
      for (std::size_t band = s.r0 / band_rows; band <= (s.r1 - 1) / band_rows; ++band)
        sl.order[at[band]++] = uint32_t(i);
    }
  };
  const auto guarded = [](const auto& f) {
    return [&f](std::size_t i) {
      try {
        f(i);
      } catch (const std::exception& e) {
        raster_worker_failed(e.what());
      }
    };
  };
  if (slice_count == 1)
    set_up_slice(0);
  else
    workers::run(slice_count, guarded(set_up_slice), threads());

  const auto scan_band = [&](std::size_t band) {
    const std::size_t lo = band * band_rows, hi = std::min(grid_h, lo + band_rows);
    for (std::size_t si = 0; si < slice_count; ++si) {
      const Slice& sl = slices[si];
      for (std::size_t k = sl.starts[band]; k < sl.starts[band + 1]; ++k) {
        const std::size_t i = sl.order[k];
        scan_into(*this, uint32_t(first + i), all[first + i], setups[i], lo, hi);
      }
    }
    if (fill_rest) fill_rows(std::max(lo, next_row), hi);
  };
  workers::run(bands, guarded(scan_band), threads());
}

}  // namespace ui::air3d

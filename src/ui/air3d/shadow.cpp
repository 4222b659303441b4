#include "ui/air3d/shadow.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>

#include "engine/num.hpp"
#include "ui/air3d/raster3d.hpp"

namespace ui::air3d::raster {

namespace {


int32_t texel_index(float v) {
  // Within int32's range a float floors by truncating and stepping down
  // below a negative fraction (floats that large are whole already); the
  // rest, and NaN, saturate as before.
  if (v > -2147483648.0f && v < 2147483648.0f) {
    const auto i = int32_t(v);
    return float(i) > v ? i - 1 : i;
  }
  return engine::num::saturate<int32_t>(std::floor(double(v)));
}

// Set bits of v, without the library call std::popcount becomes on
// processors not known to count bits themselves.
int bits_set(uint64_t v) {
  v = v - ((v >> 1) & 0x5555555555555555u);
  v = (v & 0x3333333333333333u) + ((v >> 2) & 0x3333333333333333u);
  v = (v + (v >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
  return int((v * 0x0101010101010101u) >> 56);
}

}  // namespace

ShadowBuild::ShadowBuild(const mesh::Mesh& mesh, const V3& light, std::size_t map_size) : size(map_size) {
  V3 centroid;
  for (const V3& p : mesh.positions) centroid += p;
  if (!mesh.positions.empty()) centroid = centroid * (1.0f / float(mesh.positions.size()));

  camera.forward = -light;
  camera.right = normalize_or(cross(camera.forward, WORLD_UP), WORLD_UP);
  camera.up = normalize_or(cross(camera.right, camera.forward), WORLD_UP);
  camera.eye = centroid + 200.0f * light;
  camera.scale = 1.0f;
  camera.offset = {0.0f, 0.0f};
  camera.perspective = false;
  // Tight fit: the texels are spent on the aircraft alone.
  camera.fit(mesh.positions, float(size), float(size), 0.03f);

  projected.reserve(mesh.positions.size());
  for (const V3& p : mesh.positions) projected.push_back(camera.project(p));
  // Address space only: the pages are touched piece by piece in step().
  depth.reserve(size * size);
  reached.assign(shadow_blocks(size) * shadow_blocks(size), 0);
  farthest.assign(reached.size(), -std::numeric_limits<float>::infinity());
}

bool ShadowBuild::step(const mesh::Mesh& mesh, Deadline deadline) {
  const auto past = [&] { return deadline && Clock::now() >= *deadline; };
  const std::size_t texels = size * size;
  while (depth.size() < texels) {
    const std::size_t n = std::min(SHADOW_FILL_PIECE, texels - depth.size());
    depth.insert(depth.end(), n, std::numeric_limits<float>::max());
    if (past()) return complete(mesh);
  }
  const std::size_t count = mesh.triangles.size();
  const std::span<const mesh::Triangle> all(mesh.triangles);
  const std::size_t side = shadow_blocks(size);
  while (next_tri < count) {
    const std::size_t end = std::min(next_tri + SHADOW_RASTER_PIECE, count);
    const std::size_t first = next_tri;
    // Only strictly smaller depths are kept, triangle by triangle in mesh
    // order, so the pieces add up to the map of one pass.
    raster(size, size, projected, all.subspan(first, end - first),
           [&](std::size_t n, std::size_t col, std::size_t row, float w0, float w1, float w2) {
             const mesh::Triangle& t = all[first + n];
             const float d = w0 * projected[t[0]].z + w1 * projected[t[1]].z + w2 * projected[t[2]].z;
             float& stored = depth[row * size + col];
             if (d < stored) {
               stored = d;
               const std::size_t b = (row / SHADOW_BLOCK) * side + col / SHADOW_BLOCK;
               reached[b] |= uint64_t{1} << ((row % SHADOW_BLOCK) * SHADOW_BLOCK + col % SHADOW_BLOCK);
               if (d > farthest[b]) farthest[b] = d;
             }
           });
    next_tri = end;
    if (past()) return complete(mesh);
  }
  return true;
}

ShadowMap ShadowBuild::finish() && {
  return ShadowMap(std::move(depth), std::move(reached), std::move(farthest), camera, size);
}

ShadowMap::ShadowMap(std::vector<float> d, std::vector<uint64_t> r, std::vector<float> f, const Camera& c,
                     std::size_t map_size)
    : depth(std::move(d)), camera(c), size(map_size), reached(std::move(r)), farthest(std::move(f)) {
  find_reached_box();
}

ShadowMap::ShadowMap(std::vector<float> d, const Camera& c, std::size_t map_size)
    : depth(std::move(d)), camera(c), size(map_size) {
  const std::size_t side = shadow_blocks(size);
  reached.assign(side * side, 0);
  farthest.assign(side * side, -std::numeric_limits<float>::infinity());
  for (std::size_t k = 0; k < depth.size() && k < size * size; ++k) {
    const float v = depth[k];
    if (v == std::numeric_limits<float>::max()) continue;
    const std::size_t row = k / size, col = k % size;
    const std::size_t b = (row / SHADOW_BLOCK) * side + col / SHADOW_BLOCK;
    reached[b] |= uint64_t{1} << ((row % SHADOW_BLOCK) * SHADOW_BLOCK + col % SHADOW_BLOCK);
    if (v > farthest[b]) farthest[b] = v;
  }
  find_reached_box();
}

void ShadowMap::find_reached_box() {
  const std::size_t side = shadow_blocks(size);
  bool any = false;
  std::size_t c0 = side, c1 = 0, r0 = side, r1 = 0;
  for (std::size_t br = 0; br < side; ++br)
    for (std::size_t bc = 0; bc < side; ++bc)
      if (reached[br * side + bc] != 0) {
        any = true;
        c0 = std::min(c0, bc);
        c1 = std::max(c1, bc + 1);
        r0 = std::min(r0, br);
        r1 = std::max(r1, br + 1);
      }
  if (!any) {
    col0 = col1 = row0 = row1 = 0;
    return;
  }
  const auto block = int64_t(SHADOW_BLOCK);
  col0 = int64_t(c0) * block;
  col1 = int64_t(c1) * block;
  row0 = int64_t(r0) * block;
  row1 = int64_t(r1) * block;
}

ShadowMap::ShadowMap(const mesh::Mesh& mesh, const V3& light, std::size_t map_size) : size(map_size) {
  ShadowBuild build(mesh, light, map_size);
  build.step(mesh, std::nullopt);
  depth = std::move(build.depth);
  reached = std::move(build.reached);
  farthest = std::move(build.farthest);
  camera = build.camera;
  find_reached_box();
}

int ShadowMap::reached_nearer(int64_t col, int64_t row, int64_t reach, float d) const {
  const auto last = int64_t(size) - 1;
  if (reach == GROUND_WINDOW && col - reach >= 0 && row - reach >= 0 && col + reach <= last && row + reach <= last) {
    // The ground's window inside the map: nine texels a side always cover two
    // blocks each way, cut at the same offsets, so the four windows come
    // from two shifts instead of the general loop.
    static_assert(2 * GROUND_WINDOW + 1 == SHADOW_BLOCK + 1);
    const auto x0 = std::size_t(col - reach), y0 = std::size_t(row - reach);
    const std::size_t bc = x0 / SHADOW_BLOCK, br = y0 / SHADOW_BLOCK;
    const std::size_t oc = x0 % SHADOW_BLOCK, orow = y0 % SHADOW_BLOCK;
    const uint64_t left = (uint64_t{0xFF} << oc) & 0xFF, right = (uint64_t{2} << oc) - 1;
    const uint64_t top = ~uint64_t{0} << (8 * orow), bottom = ~uint64_t{0} >> (8 * (7 - orow));
    const std::size_t side = shadow_blocks(size);
    const std::size_t blocks[4] = {br * side + bc, br * side + bc + 1, (br + 1) * side + bc, (br + 1) * side + bc + 1};
    const uint64_t windows[4] = {(left * 0x0101010101010101u) & top, (right * 0x0101010101010101u) & top,
                                 (left * 0x0101010101010101u) & bottom, (right * 0x0101010101010101u) & bottom};
    int count = 0;
    for (int i = 0; i < 4; ++i) {
      const uint64_t hit = reached[blocks[i]] & windows[i];
      if (hit == 0) continue;
      if (!(farthest[blocks[i]] < d)) return -1;
      count += bits_set(hit);
    }
    return count;
  }
  const int64_t c0 = std::max<int64_t>(col - reach, 0), c1 = std::min(col + reach, last);
  const int64_t r0 = std::max<int64_t>(row - reach, 0), r1 = std::min(row + reach, last);
  if (c0 > c1 || r0 > r1) return 0;
  const auto block = int64_t(SHADOW_BLOCK);
  const std::size_t side = shadow_blocks(size);
  int count = 0;
  for (int64_t br = r0 / block; br <= r1 / block; ++br) {
    const int64_t a0 = std::max(r0, br * block) - br * block, a1 = std::min(r1, br * block + block - 1) - br * block;
    for (int64_t bc = c0 / block; bc <= c1 / block; ++bc) {
      const std::size_t b = std::size_t(br) * side + std::size_t(bc);
      if (reached[b] == 0) continue;
      const int64_t b0 = std::max(c0, bc * block) - bc * block, b1 = std::min(c1, bc * block + block - 1) - bc * block;
      // The window's columns repeated in every byte, cut to its rows.
      const uint64_t cols = ((uint64_t{1} << (b1 - b0 + 1)) - 1) << b0;
      const uint64_t rows = (~uint64_t{0} >> (64 - block * (a1 - a0 + 1))) << (block * a0);
      const uint64_t window = (cols * 0x0101010101010101u) & rows;
      const uint64_t hit = reached[b] & window;
      if (hit == 0) continue;
      if (!(farthest[b] < d)) return -1;
      count += bits_set(hit);
    }
  }
  return count;
}

Texel ShadowMap::locate(V3 p) const {
  const Projected s = camera.project(p);
  return {texel_index(s.x), texel_index(s.y), s.z};
}

float ShadowMap::visibility(V3 p, V3 n) const {
  // Lifted off the surface so it does not shadow itself.
  const Texel t = locate(p + 0.03f * n);
  const auto side = int64_t(size);
  int lit = 0;
  if (t.col >= 1 && t.row >= 1 && int64_t(t.col) + 1 < side && int64_t(t.row) + 1 < side) {
    // All nine inside the map: no bounds to test.
    const float* line = &depth[(std::size_t(t.row) - 1) * size + std::size_t(t.col) - 1];
    for (int b = 0; b < 3; ++b, line += size)
      lit += int(line[0] + 0.05f >= t.depth) + int(line[1] + 0.05f >= t.depth) + int(line[2] + 0.05f >= t.depth);
    return float(lit) / 9.0f;
  }
  for (int64_t b = -1; b <= 1; ++b) {
    const int64_t row = int64_t(t.row) + b;
    for (int64_t a = -1; a <= 1; ++a) {
      const int64_t col = int64_t(t.col) + a;
      if (col < 0 || row < 0 || col >= side || row >= side ||
          depth[std::size_t(row) * size + std::size_t(col)] + 0.05f >= t.depth)
        ++lit;
    }
  }
  return float(lit) / 9.0f;
}

float ShadowMap::ground_occlusion(V3 g) const {
  const Texel t = locate(g);
  const auto side = int64_t(size);
  int lit = 0;
  // Texels holding FLT_MAX or outside the map are lit, and texels nearer the
  // light than the point are not: when the blocks say every texel the mesh
  // reached around here is nearer, the count needs no reading of the map.
  if (t.depth <= std::numeric_limits<float>::max()) {
    if (const int nearer = reached_nearer(t.col, t.row, GROUND_WINDOW, t.depth); nearer >= 0) {
      lit = 81 - nearer;
      return (1.0f - float(lit) / 81.0f) * 0.55f;
    }
  }
  for (int64_t b = -4; b <= 4; ++b) {
    const int64_t row = int64_t(t.row) + b;
    if (row < 0 || row >= side) {
      lit += 9;
      continue;
    }
    const float* line = &depth[std::size_t(row) * size];
    for (int64_t a = -4; a <= 4; ++a) {
      const int64_t col = int64_t(t.col) + a;
      if (col < 0 || col >= side || line[col] >= t.depth) ++lit;
    }
  }
  return (1.0f - float(lit) / 81.0f) * 0.55f;
}

}  // namespace ui::air3d::raster

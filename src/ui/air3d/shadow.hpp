// The aircraft's shadows: one depth map of the mesh seen from the sun, made
// once per type and size and shared by every view of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "ui/air3d/mesh.hpp"
#include "ui/air3d/render.hpp"
#include "ui/air3d/v3.hpp"

namespace ui::air3d::raster {

// Towards the sun: high, a little towards the nose and the +y side.
inline constexpr V3 LIGHT_DIR{-0.2506274f, 0.3508783f, 0.9022585f};

// A texel of the map, column and row (may lie outside it).
struct Texel {
  int32_t col = 0;
  int32_t row = 0;
  float depth = 0.0f;
};

// Texels a side of the map's blocks. Each block keeps which of its 64 texels
// the mesh reached and the farthest depth written there, so the ground's
// shadow can mostly be counted without reading the map itself.
inline constexpr std::size_t SHADOW_BLOCK = 8;

// How far the ground's shadow reaches around its texel: a window of 9 x 9.
inline constexpr int64_t GROUND_WINDOW = 4;

// Blocks a side of a map of `size` texels.
constexpr std::size_t shadow_blocks(std::size_t size) { return (size + SHADOW_BLOCK - 1) / SHADOW_BLOCK; }

struct ShadowMap {
  std::vector<float> depth;     // size x size, row-major; FLT_MAX where the mesh is not
  Camera camera;                // orthographic, looking along -light
  std::size_t size = 0;
  // Per block (shadow_blocks(size) squared, row-major): bit 8 r + c set when
  // texel (c, r) of the block holds anything but FLT_MAX; and a depth no
  // nearer than the farthest such texel (-inf when none).
  std::vector<uint64_t> reached;
  std::vector<float> farthest;
  // Texels of the blocks the mesh reached: columns [col0, col1) and rows
  // [row0, row1); all four 0 when it reached none.
  int64_t col0 = 0, col1 = 0, row0 = 0, row1 = 0;

  ShadowMap(const mesh::Mesh& mesh, const V3& light, std::size_t size);
  // A map from finished parts (what ShadowBuild hands over); without the
  // blocks they are found from the depths.
  ShadowMap(std::vector<float> depth, const Camera& camera, std::size_t size);
  ShadowMap(std::vector<float> depth, std::vector<uint64_t> reached, std::vector<float> farthest,
            const Camera& camera, std::size_t size);

  // Where a world point falls in the map, and its light-space depth.
  Texel locate(V3 p) const;
  // 0..1 of a surface point with its viewer-facing normal: the share of the
  // 3 x 3 texels around it that the light reaches.
  float visibility(V3 p, V3 n) const;
  // 0..0.55 of a point on the ground: how dark the aircraft's shadow is there,
  // averaged over 9 x 9 texels for soft edges.
  float ground_occlusion(V3 g) const;
  // The number of texels within `reach` of (col, row) inside the map that
  // hold anything but FLT_MAX, when all of those lie nearer the light than
  // `depth`; -1 when that is not known from the blocks.
  int reached_nearer(int64_t col, int64_t row, int64_t reach, float depth) const;

 private:
  void find_reached_box();
};

// Texels cleared, and triangles rasterised, between two clock readings of a
// piecewise build. A 2048 map costs tens of milliseconds, much of it in
// touching fresh memory; pieces this small take a millisecond or two at most
// (one long sliver of a triangle scans a wide box on its own).
inline constexpr std::size_t SHADOW_FILL_PIECE = 64 * 1024;
inline constexpr std::size_t SHADOW_RASTER_PIECE = 64;

// A shadow map made a piece at a time, so a caller with a frame budget can
// spread it over frames. The map it gives is exactly ShadowMap's own: same
// camera, same triangles in the same order.
struct ShadowBuild {
  std::vector<float> depth;  // grows to size x size while clearing
  Camera camera;
  std::size_t size = 0;
  std::vector<Projected> projected;  // per mesh vertex, in the light camera
  std::vector<uint64_t> reached;     // as ShadowMap's, marked as triangles land
  std::vector<float> farthest;
  std::size_t next_tri = 0;

  // Fits the light camera and projects the mesh; touches no map memory yet.
  ShadowBuild(const mesh::Mesh& mesh, const V3& light, std::size_t size);

  // Clears the map, then rasterises the mesh, piece by piece until done or,
  // after a piece, the deadline has come. At least one piece runs per call
  // that has work left. True when the map is complete. The mesh must be the
  // one the build was started with.
  bool step(const mesh::Mesh& mesh, Deadline deadline);
  bool complete(const mesh::Mesh& mesh) const {
    return depth.size() == size * size && next_tri >= mesh.triangles.size();
  }
  // The finished map; only once complete. The build is used up.
  ShadowMap finish() &&;
};

}  // namespace ui::air3d::raster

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

struct ShadowMap {
  std::vector<float> depth;  // size x size, row-major; FLT_MAX where the mesh is not
  Camera camera;             // orthographic, looking along -light
  std::size_t size = 0;

  ShadowMap(const mesh::Mesh& mesh, const V3& light, std::size_t size);

  // Where a world point falls in the map, and its light-space depth.
  Texel locate(V3 p) const;
  // 0..1 of a surface point with its viewer-facing normal: the share of the
  // 3 x 3 texels around it that the light reaches.
  float visibility(V3 p, V3 n) const;
  // 0..0.55 of a point on the ground: how dark the aircraft's shadow is there,
  // averaged over 9 x 9 texels for soft edges.
  float ground_occlusion(V3 g) const;
};

}  // namespace ui::air3d::raster

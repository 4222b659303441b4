// The A320 (about 30,000 triangles, so several raster chunks) with a
// hand-made livery, for the job tests: no fonts needed.
#pragma once

#include <cstddef>

#include "ui/air3d/livery.hpp"
#include "ui/air3d/mesh.hpp"
#include "ui/air3d/render.hpp"
#include "ui/air3d/shadow.hpp"

namespace air3d_test {

namespace air3d = ui::air3d;

template <std::size_t ShadowSize>
struct Scene {
  const air3d::spec::Spec* spec = air3d::spec::spec("A320");
  air3d::mesh::Mesh mesh = air3d::mesh::build(*spec);
  air3d::raster::ShadowMap shadow{mesh, air3d::raster::LIGHT_DIR, ShadowSize};
  air3d::OwnedLivery livery{{}, {}, {}, {255, 138, 31}};

  static const Scene& get() {
    static const Scene s;
    return s;
  }
  air3d::Job job(air3d::PictureView view, std::size_t w, std::size_t h, bool hq) const {
    return air3d::Job(mesh.positions, spec->length, view, w, h, hq);
  }
};

}  // namespace air3d_test

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ui/air3d/raster3d.hpp"
#include "ui/air3d/render.hpp"

namespace air3d = ui::air3d;
using air3d::V3;
using air3d::raster::Camera;

namespace {

void expect_near(V3 got, V3 want, float tol, const char* what) {
  EXPECT_NEAR(got.x, want.x, tol) << what;
  EXPECT_NEAR(got.y, want.y, tol) << what;
  EXPECT_NEAR(got.z, want.z, tol) << what;
}

}  // namespace

TEST(Air3dCamera, BuildsTheAxesAndEyeFromTheView) {
  struct Case {
    const char* name;
    air3d::PictureView view;
    float length;
    V3 forward, right, up, eye;
  };
  const std::vector<Case> cases = {
      // Side view from +y: nose on the right, world z is screen up.
      {"side", {0, 0, true}, 37.57f, {0, -1, 0}, {-1, 0, 0}, {0, 0, 1}, {18.785f, 120.224f, 4.0f}},
      // The review sheet's view.
      {"sheet", {38, 9, true}, 37.57f, {0.6081f, -0.7783f, -0.1564f}, {-0.7880f, -0.6157f, 0.0f},
       {0.0963f, -0.1233f, 0.9877f}, {-54.321f, 93.571f, 22.807f}},
      // Straight down: the nose reference makes the nose point up the picture.
      {"top", {0, 90, false}, 20.0f, {0, 0, -1}, {0, 1, 0}, {-1, 0, 0}, {10.0f, 0.0f, 68.0f}},
  };
  for (const Case& c : cases) {
    const Camera cam = Camera::from_view(c.view, c.length);
    expect_near(cam.forward, c.forward, 2e-4f, c.name);
    expect_near(cam.right, c.right, 2e-4f, c.name);
    expect_near(cam.up, c.up, 2e-4f, c.name);
    expect_near(cam.eye, c.eye, 2e-3f, c.name);
    EXPECT_EQ(cam.perspective, c.view.perspective) << c.name;
  }
}

TEST(Air3dCamera, ProjectsWithAndWithoutPerspective) {
  Camera cam = Camera::from_view({0, 0, false}, 37.57f);
  cam.scale = 2.0f;
  cam.offset = {100.0f, 50.0f};
  // Orthographic: x to the left on screen is the nose side.
  const auto p = cam.project({18.785f - 3.0f, 0.0f, 4.0f + 1.0f});
  EXPECT_NEAR(p.x, 100.0f + 2.0f * 3.0f, 1e-3f);
  EXPECT_NEAR(p.y, 50.0f - 2.0f * 1.0f, 1e-3f);
  EXPECT_NEAR(p.z, 120.224f, 1e-3f);

  cam.perspective = true;
  const auto q = cam.project({18.785f - 3.0f, 0.0f, 5.0f});
  EXPECT_NEAR(q.x, 100.0f + 2.0f * 3.0f / 120.224f, 1e-4f);
  EXPECT_NEAR(q.y, 50.0f - 2.0f * 1.0f / 120.224f, 1e-4f);
}

TEST(Air3dCamera, FitCentresThePointsWithinTheMargin) {
  Camera cam = Camera::from_view({0, 0, false}, 10.0f);
  // A 10 x 2 box seen from the side: width-limited on a 100 x 100 screen.
  const std::vector<V3> pts = {{0, 0, 3}, {10, 0, 5}, {5, 0, NAN}};
  cam.fit(pts, 100.0f, 100.0f, 0.1f);
  EXPECT_NEAR(cam.scale, 0.8f * 10.0f, 1e-4f);
  const auto a = cam.project({0, 0, 3});
  const auto b = cam.project({10, 0, 5});
  EXPECT_NEAR(std::fmin(a.x, b.x), 10.0f, 1e-3f);
  EXPECT_NEAR(std::fmax(a.x, b.x), 90.0f, 1e-3f);
  EXPECT_NEAR((a.y + b.y) / 2.0f, 50.0f, 1e-3f);
}

// ---- coverage ---------------------------------------------------------------

namespace {

struct Hit {
  std::size_t tri, col, row;
  bool operator==(const Hit&) const = default;
};

std::vector<Hit> cover(std::size_t w, std::size_t h, const std::vector<air3d::raster::Projected>& v,
                       const std::vector<air3d::mesh::Triangle>& t) {
  std::vector<Hit> hits;
  air3d::raster::raster(w, h, v, t, [&](std::size_t n, std::size_t c, std::size_t r, float w0, float w1, float w2) {
    EXPECT_NEAR(w0 + w1 + w2, 1.0f, 1e-5f);
    hits.push_back({n, c, r});
  });
  return hits;
}

}  // namespace

TEST(Air3dRaster, CoversSamplesInsideEitherWinding) {
  // A right triangle over the top-left 4 x 4 samples, both windings.
  const std::vector<air3d::raster::Projected> v = {{0, 0, 1}, {4, 0, 1}, {0, 4, 1}, {100, 100, 1}};
  const auto cw = cover(8, 8, v, {{0, 1, 2}});
  const auto ccw = cover(8, 8, v, {{0, 2, 1}});
  EXPECT_EQ(cw, ccw);
  // Centres with c + r + 1 <= 4 lie inside (edge included): 10 samples.
  EXPECT_EQ(cw.size(), 10u);

  struct Case {
    const char* name;
    std::vector<air3d::raster::Projected> v;
    std::size_t hits;
  };
  const std::vector<Case> cases = {
      {"corner behind the eye", {{0, 0, 1}, {4, 0, -1}, {0, 4, 1}}, 0},
      {"corner at the eye", {{0, 0, 0}, {4, 0, 1}, {0, 4, 1}}, 0},
      {"edge-on", {{0, 0, 1}, {4, 4, 1}, {8, 8, 1}}, 0},
      {"left of the grid", {{-9, 0, 1}, {-5, 0, 1}, {-9, 4, 1}}, 0},
      {"half outside", {{-4, 0, 1}, {4, 0, 1}, {-4, 8, 1}}, 10},
  };
  for (const Case& c : cases) EXPECT_EQ(cover(8, 8, c.v, {{0, 1, 2}}).size(), c.hits) << c.name;
}

TEST(Air3dRaster, SharedEdgeBelongsToTheLowerIndexAtEqualDepth) {
  // Two triangles of one square, split along its diagonal through sample centres.
  const std::vector<V3> flat = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}};
  air3d::Job job(flat, 1.0f, {0, 0, false}, 8, 8, true);
  job.projected = {{0, 0, 5}, {16, 0, 5}, {16, 16, 5}, {0, 16, 5}};
  const std::vector<air3d::mesh::Triangle> tris = {{0, 1, 2}, {0, 2, 3}};
  // Later triangle first, then the earlier one: the order of chunks must not matter.
  for (const uint32_t i : {1u, 0u})
    air3d::raster::raster(job.grid_w, job.grid_h, job.projected, std::span(tris).subspan(i, 1),
                          [&](std::size_t, std::size_t c, std::size_t r, float w0, float w1, float w2) {
                            job.raster_tris(i, c, r, w0, w1, w2, tris[i]);
                          });
  for (std::size_t k = 0; k < 16; ++k) EXPECT_EQ(job.tri_ids[k * 16 + k], 0u) << "diagonal sample " << k;
  EXPECT_EQ(job.tri_ids[15 * 16 + 0], 1u);
  EXPECT_EQ(job.tri_ids[0 * 16 + 15], 0u);
}

// Shadow maps built a piece at a time, as the picture cache builds them
// within its frame budget: the pieces must add up to the very map that one
// uninterrupted build makes.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <limits>
#include <string>
#include <tuple>

#include "ui/air3d/mesh.hpp"
#include "ui/air3d/shadow.hpp"
#include "ui/air3d/spec.hpp"

namespace ui::air3d::raster {
namespace {

bool same_bits(const std::vector<float>& a, const std::vector<float>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

TEST(ShadowBuild, PiecesAddUpToTheOneShotMap) {
  struct Case {
    const char* code;
    std::size_t size;
  };
  // Small and large types, maps of one fill piece and of many.
  for (const Case c : {Case{"B1900D", 64}, Case{"AT76", 256}, Case{"A320", 512}, Case{"A388", 2048}}) {
    const mesh::Mesh m = mesh::build(*spec::spec(c.code));
    const ShadowMap whole(m, LIGHT_DIR, c.size);

    ShadowBuild build(m, LIGHT_DIR, c.size);
    EXPECT_TRUE(build.depth.empty()) << c.code << ": starting touches no map memory";
    // A deadline long past: one piece a call.
    std::size_t calls = 1;
    while (!build.step(m, Clock::time_point{})) calls++;
    EXPECT_TRUE(build.complete(m)) << c.code;
    const std::size_t texels = c.size * c.size;
    const std::size_t want_calls = (texels + SHADOW_FILL_PIECE - 1) / SHADOW_FILL_PIECE +
                                   (m.triangles.size() + SHADOW_RASTER_PIECE - 1) / SHADOW_RASTER_PIECE;
    EXPECT_EQ(calls, want_calls) << c.code;

    const ShadowMap pieced = std::move(build).finish();
    EXPECT_EQ(pieced.size, c.size) << c.code;
    EXPECT_TRUE(same_bits(pieced.depth, whole.depth)) << c.code;
    EXPECT_EQ(pieced.camera.eye.x, whole.camera.eye.x) << c.code;
    EXPECT_EQ(pieced.camera.scale, whole.camera.scale) << c.code;
    EXPECT_EQ(pieced.camera.offset, whole.camera.offset) << c.code;
    // Both answer the shading pass alike.
    for (const V3 p : {V3{10.0f, 0.0f, 2.0f}, V3{20.0f, 5.0f, 0.0f}, V3{0.0f, 0.0f, 0.0f}}) {
      EXPECT_EQ(pieced.ground_occlusion(p), whole.ground_occlusion(p)) << c.code;
      EXPECT_EQ(pieced.visibility(p, V3{0.0f, 0.0f, 1.0f}), whole.visibility(p, V3{0.0f, 0.0f, 1.0f})) << c.code;
    }
  }
}

TEST(ShadowBuild, WithoutADeadlineOneCallFinishes) {
  const mesh::Mesh m = mesh::build(*spec::spec("E190"));
  ShadowBuild build(m, LIGHT_DIR, 256);
  EXPECT_TRUE(build.step(m, std::nullopt));
  EXPECT_TRUE(build.step(m, Clock::time_point{})) << "a finished build has nothing left to do";
  // A deadline far ahead is the same as none.
  ShadowBuild ahead(m, LIGHT_DIR, 256);
  EXPECT_TRUE(ahead.step(m, Clock::now() + std::chrono::hours(1)));
  EXPECT_TRUE(same_bits(ahead.depth, build.depth));
}

TEST(ShadowBuild, AnEmptyMeshOrSizeGivesAnEmptyMap) {
  struct Case {
    const char* name;
    bool empty_mesh;
    std::size_t size;
    std::size_t want_texels;
  };
  const mesh::Mesh a320 = mesh::build(*spec::spec("A320"));
  for (const Case c : {Case{"no triangles", true, 16, 256}, Case{"no texels", false, 0, 0}}) {
    const mesh::Mesh m = c.empty_mesh ? mesh::Mesh{} : a320;
    ShadowBuild build(m, LIGHT_DIR, c.size);
    int calls = 1;
    while (!build.step(m, Clock::time_point{}) && calls < 10'000) calls++;
    EXPECT_TRUE(build.complete(m)) << c.name;
    const ShadowMap map = std::move(build).finish();
    EXPECT_EQ(map.depth.size(), c.want_texels) << c.name;
    for (const float d : map.depth) EXPECT_EQ(d, std::numeric_limits<float>::max()) << c.name;
    EXPECT_EQ(map.ground_occlusion(V3{}), 0.0f) << c.name;
  }
}

// The ground's shadow read texel by texel, as the map's blocks let the shading
// pass skip doing.
float ground_occlusion_by_texels(const ShadowMap& map, V3 g) {
  const Texel t = map.locate(g);
  const auto side = int64_t(map.size);
  int lit = 0;
  for (int64_t row = int64_t(t.row) - 4; row <= int64_t(t.row) + 4; ++row)
    for (int64_t col = int64_t(t.col) - 4; col <= int64_t(t.col) + 4; ++col)
      if (col < 0 || row < 0 || col >= side || row >= side ||
          map.depth[std::size_t(row) * map.size + std::size_t(col)] >= t.depth)
        ++lit;
  return (1.0f - float(lit) / 81.0f) * 0.55f;
}

TEST(ShadowMap, BlocksGiveTheGroundShadowOfReadingEveryTexel) {
  struct Case {
    const char* code;
    std::size_t size;
  };
  for (const Case c : {Case{"B1900D", 64}, Case{"A320", 256}, Case{"A388", 1024}}) {
    const mesh::Mesh m = mesh::build(*spec::spec(c.code));
    const ShadowMap built(m, LIGHT_DIR, c.size);
    // The same depths handed over bare: the blocks are found from them.
    const ShadowMap scanned(built.depth, built.camera, c.size);
    EXPECT_EQ(scanned.reached, built.reached) << c.code;
    EXPECT_EQ(std::make_tuple(scanned.col0, scanned.col1, scanned.row0, scanned.row1),
              std::make_tuple(built.col0, built.col1, built.row0, built.row1))
        << c.code;
    EXPECT_LT(built.col0, built.col1) << c.code << ": the aircraft reaches the map";
    // Ground points over and around the aircraft, its gear on the ground
    // among them, every 0.1 m: shadowed, half-shadowed and clear.
    int shadowed = 0, clear = 0;
    for (float x = -10.0f; x <= 80.0f; x += 0.1f)
      for (float y = -40.0f; y <= 40.0f; y += 0.5f) {
        const V3 g{x, y, 0.0f};
        const float want = ground_occlusion_by_texels(built, g);
        ASSERT_EQ(built.ground_occlusion(g), want) << c.code << " at " << x << ", " << y;
        ASSERT_EQ(scanned.ground_occlusion(g), want) << c.code << " at " << x << ", " << y;
        shadowed += want > 0.5f ? 1 : 0;
        clear += want == 0.0f ? 1 : 0;
      }
    EXPECT_GT(shadowed, 0) << c.code;
    EXPECT_GT(clear, 0) << c.code;
  }
}

}  // namespace
}  // namespace ui::air3d::raster

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "a320_scene.hpp"

namespace air3d = ui::air3d;

namespace {

using Scene = air3d_test::Scene<256>;
const Scene& scene() { return Scene::get(); }

air3d::Job make_job(air3d::PictureView view, std::size_t w, std::size_t h, bool hq) {
  return scene().job(view, w, h, hq);
}

std::vector<uint8_t> run(air3d::Job job, std::size_t workers) {
  const Scene& s = scene();
  job.workers = workers;
  const air3d::LiveryView v = s.livery.view();
  EXPECT_TRUE(job.step(*s.spec, s.mesh, s.shadow, v, std::nullopt)) << "no deadline finishes in one call";
  return std::move(job).finish();
}

}  // namespace

TEST(Air3dJob, ToneCurve) {
  const std::vector<std::pair<float, uint8_t>> cases = {
      {0.0f, 0}, {-3.0f, 0}, {NAN, 0}, {0.5f, 179}, {1.0f, 237}, {1.0f / 0.82f, 255}, {5.0f, 255}, {INFINITY, 255}};
  for (const auto& [c, byte] : cases) EXPECT_EQ(air3d::tone_byte(c), byte) << c;
}

TEST(Air3dJob, ToneStepsGiveTheCurvesBytes) {
  const air3d::ToneSteps& steps = air3d::ToneSteps::get();
  const auto agree = [&](uint32_t bits) {
    const float c = std::bit_cast<float>(bits);
    return steps(c) == air3d::tone_byte(c);
  };
  // Floats of every sign, size and kind (NaNs and infinities too), strided.
  for (uint64_t bits = 0; bits < (uint64_t{1} << 32); bits += 4093)
    ASSERT_TRUE(agree(uint32_t(bits))) << std::bit_cast<float>(uint32_t(bits));
  // Around each step, ulp by ulp, in the curve's own terms.
  for (std::size_t k = 1; k < 256; ++k) {
    const auto at = std::bit_cast<uint32_t>(steps.at[k]);
    for (uint32_t y = at - 64; y < at + 64; ++y) {
      const float v = std::bit_cast<float>(y);
      unsigned want = 0;
      while (want < 255 && steps.at[want + 1] <= v) ++want;
      ASSERT_EQ(air3d::tone_encode(v), want) << "step " << k << " at " << v;
    }
  }
  // Where the curve falls back by an ulp, the table still follows it.
  EXPECT_EQ(steps(std::bit_cast<float>(0x3ed190bcu)), air3d::tone_byte(std::bit_cast<float>(0x3ed190bcu)));
}

TEST(Air3dJob, QualityModesSizeTheGrid) {
  struct Case {
    std::size_t w, h;
    bool hq;
    std::size_t render_w, render_h, grid_w, grid_h;
  };
  const std::vector<Case> cases = {
      {8, 8, true, 8, 8, 16, 16},
      {9, 9, false, 5, 5, 5, 5},
      {500, 270, false, 250, 135, 250, 135},
      {1, 1, false, 1, 1, 1, 1},
  };
  for (const Case& c : cases) {
    const air3d::Job job = make_job({38, 9, true}, c.w, c.h, c.hq);
    EXPECT_EQ(job.render_w, c.render_w);
    EXPECT_EQ(job.render_h, c.render_h);
    EXPECT_EQ(job.grid_w, c.grid_w);
    EXPECT_EQ(job.grid_h, c.grid_h);
    EXPECT_EQ(job.samples, c.hq ? 2u : 1u);
    EXPECT_EQ(job.projected.size(), scene().mesh.positions.size());
    EXPECT_EQ(job.color.size(), 4 * c.grid_w * c.grid_h);
  }
}

TEST(Air3dJob, PreviewEnlargesByNearestNeighbour) {
  const std::vector<std::size_t> want = {0, 0, 1, 1, 2, 2, 3, 3, 4};
  for (std::size_t x = 0; x < want.size(); ++x) EXPECT_EQ(air3d::nearest_source(x, 5, 9), want[x]) << x;

  // A whole 9 x 9 preview: each output pixel repeats its render pixel.
  air3d::Job job = make_job({38, 9, true}, 9, 9, false);
  job.workers = 1;
  const Scene& s = scene();
  ASSERT_TRUE(job.step(*s.spec, s.mesh, s.shadow, s.livery.view(), std::nullopt));
  air3d::Job copy = job;
  copy.out_w = copy.render_w;
  copy.out_h = copy.render_h;
  const std::vector<uint8_t> small = std::move(copy).finish();
  const std::vector<uint8_t> big = std::move(job).finish();
  ASSERT_EQ(big.size(), 9u * 9u * 4u);
  for (std::size_t y = 0; y < 9; ++y)
    for (std::size_t x = 0; x < 9; ++x)
      for (std::size_t k = 0; k < 4; ++k)
        ASSERT_EQ(big[(y * 9 + x) * 4 + k], small[(want[y] * 5 + want[x]) * 4 + k]) << x << "," << y;
}

TEST(Air3dJob, PastDeadlineStepsOneChunkOrBandPerCall) {
  const Scene& s = scene();
  const std::size_t tris = s.mesh.triangles.size();
  ASSERT_GT(tris, 2 * air3d::RASTER_CHUNK);
  // 30 x 25 at full quality: a 60 x 50 grid, bands of 24, 24 and 2 rows.
  air3d::Job job = make_job({38, 9, true}, 30, 25, true);
  const air3d::Deadline past = air3d::Clock::now() - std::chrono::seconds(1);
  const air3d::LiveryView v = s.livery.view();

  const std::size_t chunks = (tris + air3d::RASTER_CHUNK - 1) / air3d::RASTER_CHUNK;
  for (std::size_t i = 1; i <= chunks; ++i) {
    EXPECT_FALSE(job.step(*s.spec, s.mesh, s.shadow, v, past));
    EXPECT_EQ(job.next_tri, std::min(i * air3d::RASTER_CHUNK, tris));
    EXPECT_EQ(job.next_row, 0u);
  }
  const std::vector<std::pair<std::size_t, bool>> bands = {{24, false}, {48, false}, {50, true}};
  for (const auto& [row, done] : bands) {
    EXPECT_EQ(job.step(*s.spec, s.mesh, s.shadow, v, past), done);
    EXPECT_EQ(job.next_row, row);
  }
  // Stepped against a deadline or all at once, the picture is the same.
  EXPECT_EQ(std::move(job).finish(), run(make_job({38, 9, true}, 30, 25, true), 0));
}

TEST(Air3dJob, BandsSplitEvenlyOverTheWorkers) {
  using Runs = std::vector<std::pair<std::size_t, std::size_t>>;
  struct Case {
    std::size_t rows, workers;
    std::size_t runs, first_len;
  };
  const std::vector<Case> cases = {{24, 16, 12, 2}, {24, 8, 8, 3}, {24, 1, 1, 24}, {2, 16, 2, 1}, {24, 7, 6, 4}};
  for (const Case& c : cases) {
    const Runs r = air3d::split_rows(c.rows, c.workers);
    ASSERT_EQ(r.size(), c.runs) << c.rows << "/" << c.workers;
    EXPECT_EQ(r.front().second - r.front().first, c.first_len);
    // Consecutive, disjoint, covering every row.
    std::size_t at = 0;
    for (const auto& [a, b] : r) {
      EXPECT_EQ(a, at);
      EXPECT_GT(b, a);
      at = b;
    }
    EXPECT_EQ(at, c.rows);
  }
  const std::size_t n = air3d::available_workers();
  EXPECT_GE(n, 1u);
  EXPECT_LE(n, air3d::MAX_WORKERS);
}

TEST(Air3dJob, PictureDoesNotDependOnTheWorkerCount) {
  const std::vector<uint8_t> one = run(make_job({38, 9, true}, 120, 70, true), 1);
  const std::vector<uint8_t> sixteen = run(make_job({38, 9, true}, 120, 70, true), 16);
  ASSERT_EQ(one.size(), 120u * 70u * 4u);
  EXPECT_EQ(one, sixteen);
  // And the aircraft is there: opaque pixels and some soft shadow.
  std::size_t opaque = 0, shadow = 0;
  for (std::size_t i = 3; i < one.size(); i += 4) {
    if (one[i] == 255) ++opaque;
    if (one[i] > 0 && one[i] <= 141 && one[i - 1] == 0 && one[i - 2] == 0 && one[i - 3] == 0) ++shadow;
  }
  EXPECT_GT(opaque, 500u);
  EXPECT_GT(shadow, 100u);
}

TEST(Air3dJob, BackgroundStaysClearWithoutGroundInView) {
  // Looking up from below: every ray without a triangle rises into the sky.
  const std::vector<uint8_t> px = run(make_job({20, -10, true}, 60, 40, true), 0);
  std::size_t clear = 0, partial = 0;
  for (std::size_t i = 0; i < px.size(); i += 4) {
    if (px[i] == 0 && px[i + 1] == 0 && px[i + 2] == 0 && px[i + 3] == 0) ++clear;
    if (px[i + 3] > 0 && px[i + 3] < 255) ++partial;
    if (px[i + 3] == 0) {
      EXPECT_EQ(px[i] + px[i + 1] + px[i + 2], 0) << "transparent pixels carry no colour";
    }
  }
  EXPECT_GT(clear, px.size() / 8);
  // Only the aircraft's own edges are partly covered; no ground shadow at all.
  EXPECT_LT(partial, px.size() / 40);
}

TEST(Air3dShadow, OutsideTheMapIsLitAndFarGroundIsClear) {
  const Scene& s = scene();
  EXPECT_EQ(s.shadow.visibility({500.0f, 500.0f, 500.0f}, {0, 0, 1}), 1.0f);
  EXPECT_EQ(s.shadow.ground_occlusion({-300.0f, 0.0f, 0.0f}), 0.0f);
  // The sun stands towards -x and +y, so the fuselage's shadow falls a
  // little aft and towards -y; well inside it the shadow is full.
  EXPECT_NEAR(s.shadow.ground_occlusion({16.0f, -1.5f, 0.0f}), 0.55f, 1e-6f);
  // Built twice, identical.
  const air3d::raster::ShadowMap again(s.mesh, air3d::raster::LIGHT_DIR, 256);
  EXPECT_EQ(again.depth, s.shadow.depth);
}

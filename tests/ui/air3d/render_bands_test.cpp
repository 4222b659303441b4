// Large pictures are rasterised, shaded and finished on the workers, the grid
// cut into bands of rows: every buffer and every byte must be what one thread
// makes, however many workers share it and however the job is stepped.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <utility>
#include <vector>

#include "a320_scene.hpp"

namespace air3d = ui::air3d;

namespace {

using Scene = air3d_test::Scene<1024>;
const Scene& scene() { return Scene::get(); }

// Floats are kept as their bit patterns, so == asks for identical bits: 0.0 and -0.0 count as
// different, and a NaN equals itself when its bits match.
struct Buffers {
  std::vector<uint32_t> depth, tri_ids, bary;
  std::vector<uint8_t> tiles;
  friend bool operator==(const Buffers&, const Buffers&) = default;
};

Buffers buffers(const air3d::Job& job) {
  Buffers b;
  for (const float d : job.depth) b.depth.push_back(std::bit_cast<uint32_t>(d));
  b.tri_ids.assign(job.tri_ids.begin(), job.tri_ids.end());
  for (const auto& w : job.bary)
    for (const float f : w) b.bary.push_back(std::bit_cast<uint32_t>(f));
  // The ready flags are compared as well, so the bands must start exactly the tiles that a single
  // pass starts, not merely end with the same samples.
  b.tiles = job.tile_ready;
  return b;
}

// The raster phase alone, all triangles in one call.
Buffers rastered(air3d::PictureView view, std::size_t w, std::size_t h, std::size_t workers) {
  const Scene& s = scene();
  air3d::Job job = s.job(view, w, h, true);
  job.workers = workers;
  job.raster_bands(0, s.mesh.triangles.size(), s.mesh, true);
  return buffers(job);
}

// Steps the job until it reports completion, then takes the finished bytes. Without a deadline the
// first step does everything; with PAST the loop goes round once for each chunk or band.
std::vector<uint8_t> picture(air3d::PictureView view, std::size_t w, std::size_t h, bool hq, std::size_t workers,
                             air3d::Deadline deadline) {
  const Scene& s = scene();
  air3d::Job job = s.job(view, w, h, hq);
  job.workers = workers;
  while (!job.step(*s.spec, s.mesh, s.shadow, s.livery.view(), deadline)) {
  }
  return std::move(job).finish();
}

const air3d::Deadline PAST = air3d::Clock::time_point{};

}  // namespace

TEST(Air3dBands, LargeGridsAreSplitAndSmallOnesAreNot) {
  struct Case {
    std::size_t w, h;
    bool hq;
    std::size_t workers;
    bool split;
  };
  // Full quality doubles each side and a preview halves it, rounding up, so it is samples that
  // count, not pixels. 215 x 140 at full quality is 430 x 280 = 120,400 samples and splits, while
  // 500 x 270 as a preview is 250 x 135 = 33,750 and does not. The 1100 x 600 preview has 165,000
  // and does.
  const std::vector<Case> cases = {
      {500, 270, true, 8, true},    {215, 140, true, 2, true},   {500, 270, true, 1, false},
      {120, 70, true, 16, false},   {500, 270, false, 8, false}, {1100, 600, false, 8, true},
  };
  for (const Case& c : cases) {
    air3d::Job job = scene().job({38, 9, true}, c.w, c.h, c.hq);
    job.workers = c.workers;
    // One processor has nobody to share with.
    EXPECT_EQ(job.split_raster(), c.split && air3d::available_workers() > 1) << c.w << "x" << c.h << " " << c.workers;
  }
}

TEST(Air3dBands, BandedRasterLeavesEveryBufferAsOnePassDoes) {
  struct Case {
    const char* name;
    air3d::PictureView view;
    std::size_t w, h;
  };
  // At full quality 333 x 181 gives 666 x 362 samples, and neither side is a whole number of
  // tiles, so the cut-off tiles at the right and bottom are compared too.
  const std::vector<Case> cases = {
      {"sheet view", {38, 9, true}, 500, 270},
      {"from above, orthographic", {0, 90, false}, 300, 300},
      {"from below", {20, -10, true}, 215, 140},
      {"sides off the tile grid", {200, 12, true}, 333, 181},
  };
  for (const Case& c : cases) {
    const Buffers one = rastered(c.view, c.w, c.h, 1);
    for (const std::size_t workers : {2u, 3u, 8u, 16u})
      EXPECT_TRUE(rastered(c.view, c.w, c.h, workers) == one) << c.name << ", " << workers << " workers";
  }
}

TEST(Air3dBands, PicturesAreTheSameForAnyWorkerCountAndStepping) {
  struct Case {
    const char* name;
    air3d::PictureView view;
    std::size_t w, h;
    bool hq;
  };
  const std::vector<Case> cases = {
      {"sheet picture", {38, 9, true}, 500, 270, true},
      {"card", {30, 9, true}, 215, 140, true},
      {"large preview", {300, -10, true}, 1100, 600, false},
      {"orthographic", {90, 30, false}, 257, 163, true},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> one = picture(c.view, c.w, c.h, c.hq, 1, std::nullopt);
    // Checked first so that two empty or short pictures cannot pass as equal; each pixel takes 4
    // bytes.
    ASSERT_EQ(one.size(), c.w * c.h * 4) << c.name;
    EXPECT_EQ(picture(c.view, c.w, c.h, c.hq, 16, std::nullopt), one) << c.name << ", 16 workers";
    EXPECT_EQ(picture(c.view, c.w, c.h, c.hq, 3, std::nullopt), one) << c.name << ", 3 workers";
    EXPECT_EQ(picture(c.view, c.w, c.h, c.hq, 16, PAST), one) << c.name << ", 16 workers, a piece a call";
  }
}

TEST(Air3dBands, AJobStartedInPiecesFinishesInOneGo) {
  const Scene& s = scene();
  const std::vector<uint8_t> whole = picture({38, 9, true}, 500, 270, true, 8, std::nullopt);
  // The raster phase and two bands against the clock, then the rest without it.
  air3d::Job job = s.job({38, 9, true}, 500, 270, true);
  job.workers = 8;
  while (job.next_tri < s.mesh.triangles.size()) ASSERT_FALSE(job.step(*s.spec, s.mesh, s.shadow, s.livery.view(), PAST));
  // Each of these calls shades one band of 24 rows, so the job stands at row 48 of 540 when the
  // deadline is dropped.
  for (int i = 0; i < 2; ++i) ASSERT_FALSE(job.step(*s.spec, s.mesh, s.shadow, s.livery.view(), PAST));
  ASSERT_EQ(job.next_row, 2 * air3d::SHADE_BAND);
  // The same job has to carry on from next_row; rows skipped at the switch would show up against
  // the whole picture.
  ASSERT_TRUE(job.step(*s.spec, s.mesh, s.shadow, s.livery.view(), std::nullopt));
  EXPECT_EQ(std::move(job).finish(), whole);
}

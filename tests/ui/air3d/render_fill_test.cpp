// A job's sample buffers get their starting values tile by tile as the job
// reaches them, not when it is made: the pictures must not notice.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <utility>
#include <vector>

#include "a320_scene.hpp"

namespace air3d = ui::air3d;

namespace {

using Scene = air3d_test::Scene<512>;
const Scene& scene() { return Scene::get(); }

air3d::Job make_job(air3d::PictureView view, std::size_t w, std::size_t h, bool hq) {
  return scene().job(view, w, h, hq);
}

// Every call passes the same spec, mesh, shadow map and livery, so two jobs of one view and size
// can differ only in how they were stepped.
bool step(air3d::Job& job, air3d::Deadline deadline) {
  const Scene& s = scene();
  return job.step(*s.spec, s.mesh, s.shadow, s.livery.view(), deadline);
}

// Long past: every call does exactly one chunk or band.
const air3d::Deadline PAST = air3d::Clock::time_point{};

// Flattens a buffer into 32-bit words so that comparisons are exact to the bit, telling 0.0 from
// -0.0. Triples of floats give three words a sample; other element types must be 4 bytes wide, or
// the bit_cast does not compile.
template <typename T>
std::vector<uint32_t> bits(const air3d::SampleBuffer<T>& v) {
  std::vector<uint32_t> out;
  out.reserve(v.size() * sizeof(T) / 4);
  for (const T& x : v) {
    if constexpr (std::is_same_v<T, std::array<float, 3>>) {
      for (const float f : x) out.push_back(std::bit_cast<uint32_t>(f));
    } else {
      out.push_back(std::bit_cast<uint32_t>(x));
    }
  }
  return out;
}

std::size_t filled(const air3d::Job& job) {
  return std::size_t(std::count(job.tile_ready.begin(), job.tile_ready.end(), 1));
}

// Tiles are numbered row by row, like samples. In a grid 430 samples wide with 7 tiles across,
// sample 3940 is row 9, column 70: tile row 1, tile column 1, so tile 8.
std::size_t tile_of(const air3d::Job& job, std::size_t k) {
  return (k / job.grid_w / air3d::TILE_ROWS) * job.tiles_w + (k % job.grid_w) / air3d::TILE_COLS;
}

}  // namespace

TEST(Air3dJobFill, MakingAJobWritesNoSample) {
  struct Case {
    std::size_t w, h;
    bool hq;
    std::size_t tiles_w, tiles_h;
  };
  // Tile counts round up so that a cut-off tile still gets a flag: 280 rows make exactly 35 tiles
  // of 8, while the 5 rows of the smallest preview still need one.
  const std::vector<Case> cases = {
      {1024, 560, true, 32, 140},  // 2048 x 1120 samples
      {215, 140, true, 7, 35},     // 430 x 280
      {9, 9, false, 1, 1},         // 5 x 5
      {1, 1, true, 1, 1},
  };
  for (const Case& c : cases) {
    const air3d::Job job = make_job({38, 9, true}, c.w, c.h, c.hq);
    const std::size_t n = job.grid_w * job.grid_h;
    EXPECT_EQ(job.depth.size(), n);
    EXPECT_EQ(job.tri_ids.size(), n);
    EXPECT_EQ(job.bary.size(), n);
    EXPECT_EQ(job.color.size(), 4 * n);
    EXPECT_EQ(job.tiles_w, c.tiles_w) << c.w;
    EXPECT_EQ(job.tiles_h, c.tiles_h) << c.h;
    // Only the flags are looked at. The samples themselves have no defined starting value until
    // their tile is filled, so nothing here reads them.
    EXPECT_EQ(job.tile_ready, std::vector<uint8_t>(c.tiles_w * c.tiles_h, 0)) << c.w;
  }
}

TEST(Air3dJobFill, FirstStepFillsOnlyWhatItsChunkReaches) {
  const Scene& s = scene();
  struct Case {
    const char* name;
    air3d::PictureView view;
    std::size_t w, h;
    bool hq;
  };
  const std::vector<Case> cases = {
      {"large full quality", {38, 9, true}, 1024, 560, true},
      {"card", {30, 9, true}, 215, 140, true},
      {"preview from above", {0, 90, false}, 400, 400, false},
  };
  for (const Case& c : cases) {
    air3d::Job job = make_job(c.view, c.w, c.h, c.hq);
    // The deadline has passed before the first step: one chunk, and only
    // the tiles that chunk covers get filled, not the whole grid.
    EXPECT_FALSE(step(job, PAST)) << c.name;
    EXPECT_EQ(job.next_tri, air3d::RASTER_CHUNK) << c.name;
    EXPECT_EQ(job.next_row, 0u) << c.name;
    const std::size_t tiles = job.tiles_w * job.tiles_h;
    EXPECT_GT(filled(job), 0u) << c.name;
    // The upper bound catches a return to filling the whole grid on the first step; the lower one
    // makes sure the chunk drew something.
    EXPECT_LT(filled(job), tiles / 2) << c.name;

    // Filled tiles are exactly those with a covered sample.
    std::vector<uint8_t> covered(tiles, 0);
    for (std::size_t tile = 0; tile < tiles; ++tile) {
      // Samples of a tile that is not ready have not been given values, so they must not be read.
      if (job.tile_ready[tile] == 0) continue;
      const std::size_t r0 = (tile / job.tiles_w) * air3d::TILE_ROWS, c0 = (tile % job.tiles_w) * air3d::TILE_COLS;
      for (std::size_t r = r0; r < std::min(r0 + air3d::TILE_ROWS, job.grid_h); ++r)
        for (std::size_t col = c0; col < std::min(c0 + air3d::TILE_COLS, job.grid_w); ++col) {
          const std::size_t k = r * job.grid_w + col;
          // An untouched sample in a filled tile holds the largest float as depth, so that
          // whatever is drawn there later counts as nearer.
          if (job.tri_ids[k] == air3d::Job::NO_TRIANGLE) {
            EXPECT_EQ(job.depth[k], std::numeric_limits<float>::max()) << c.name << " sample " << k;
            EXPECT_EQ(job.bary[k], (std::array<float, 3>{0, 0, 0})) << c.name << " sample " << k;
          } else {
            // Only the first chunk has been drawn, so no higher triangle index can have been
            // stored yet.
            EXPECT_LT(job.tri_ids[k], air3d::RASTER_CHUNK) << c.name << " sample " << k;
            covered[tile] = 1;
          }
        }
    }
    // Covered marks can only be set inside ready tiles, so a mismatch means a tile was filled
    // although no triangle of the chunk left a sample in it.
    EXPECT_EQ(covered, job.tile_ready) << c.name;

    // The rest of the raster phase and the first band fill what is left of
    // the band's rows, and nothing below them.
    while (job.next_tri < s.mesh.triangles.size()) EXPECT_FALSE(step(job, PAST)) << c.name;
    // The call that draws the last chunk stops there; shading starts with the next call, which is
    // this one.
    EXPECT_FALSE(step(job, PAST)) << c.name;
    ASSERT_EQ(job.next_row, air3d::SHADE_BAND) << c.name;
    // A band of 24 rows is three whole rows of 8-row tiles, so the first band ends on a tile
    // border. Tiles without any triangle must be ready as well, because shading reads their
    // samples.
    for (std::size_t tile = 0; tile < air3d::SHADE_BAND / air3d::TILE_ROWS * job.tiles_w; ++tile)
      EXPECT_EQ(job.tile_ready[tile], 1) << c.name << " tile " << tile;
  }
}

TEST(Air3dJobFill, SteppedPieceByPieceThePictureIsThatOfBuffersFilledUpFront) {
  struct Case {
    const char* name;
    air3d::PictureView view;
    std::size_t w, h;
    bool hq;
  };
  const std::vector<Case> cases = {
      {"card", {30, 9, true}, 215, 140, true},
      {"sides off the tile grid", {38, 9, true}, 33, 17, true},  // 66 x 34 samples
      {"preview", {200, 12, true}, 121, 67, false},
      {"from below, no ground", {20, -10, true}, 60, 40, true},
      {"map sprite", {0, 90, false}, 64, 64, false},
      {"one pixel", {38, 9, true}, 1, 1, true},
  };
  const std::size_t tris = scene().mesh.triangles.size();
  const std::size_t chunks = (tris + air3d::RASTER_CHUNK - 1) / air3d::RASTER_CHUNK;
  for (const Case& c : cases) {
    // As the job used to be made: every sample written before the first step.
    air3d::Job whole = make_job(c.view, c.w, c.h, c.hq);
    // This fills every tile and marks it ready, which the assertion below confirms. Colour is
    // zeroed separately, so the reference job starts with no unwritten sample.
    whole.fill_rows(0, whole.grid_h);
    std::fill(whole.color.begin(), whole.color.end(), 0.0f);
    ASSERT_EQ(filled(whole), whole.tiles_w * whole.tiles_h) << c.name;
    ASSERT_TRUE(step(whole, std::nullopt)) << c.name;

    air3d::Job pieces = make_job(c.view, c.w, c.h, c.hq);
    pieces.workers = 3;
    // Starts at one because the loop does not count the last call, the one that returns true.
    std::size_t calls = 1;
    while (!step(pieces, PAST)) calls++;
    // One call for each raster chunk plus one for each band, both rounded up. The card has 280
    // rows, which makes 11 full bands and a twelfth of 16 rows.
    EXPECT_EQ(calls, chunks + (pieces.grid_h + air3d::SHADE_BAND - 1) / air3d::SHADE_BAND) << c.name;
    EXPECT_EQ(filled(pieces), pieces.tiles_w * pieces.tiles_h) << c.name;

    EXPECT_EQ(bits(pieces.depth), bits(whole.depth)) << c.name;
    EXPECT_TRUE(pieces.tri_ids == whole.tri_ids) << c.name;
    EXPECT_EQ(bits(pieces.bary), bits(whole.bary)) << c.name;
    // The stepped job's colour was not cleared beforehand, so a sample that shading left out could
    // show here as leftover memory.
    EXPECT_EQ(bits(pieces.color), bits(whole.color)) << c.name;
    for (std::size_t k = 0; k < pieces.tri_ids.size(); ++k) {
      if (pieces.tri_ids[k] != air3d::Job::NO_TRIANGLE) continue;
      ASSERT_EQ(pieces.depth[k], std::numeric_limits<float>::max()) << c.name << " sample " << k;
      ASSERT_EQ(pieces.bary[k], (std::array<float, 3>{0, 0, 0})) << c.name << " sample " << k;
      ASSERT_EQ(pieces.tile_ready[tile_of(pieces, k)], 1) << c.name;
    }
    EXPECT_EQ(std::move(pieces).finish(), std::move(whole).finish()) << c.name;
  }
}

TEST(Air3dSampleMemory, AJobTakesOverTheMemoryOfTheLastOne) {
  namespace memory = air3d::sample_memory;
  // Blocks kept from earlier tests in the same process would upset the byte counts below, so the
  // store is emptied first.
  memory::release_spare();
  ASSERT_EQ(memory::spare_bytes(), 0u);
  // 215 x 140 at full quality: 120,400 samples, every buffer over the minimum.
  std::vector<const void*> first;
  std::size_t kept = 0;
  {
    // The inner scope matters: the job has to be destroyed before its four blocks can return to
    // the store.
    const air3d::Job job = make_job({38, 9, true}, 215, 140, true);
    first = {job.depth.data(), job.tri_ids.data(), job.bary.data(), job.color.data()};
    const std::size_t n = job.grid_w * job.grid_h;
    // Bytes a sample for depth, triangle index, three weights and four colour channels: 36 in all,
    // or 4,334,400 for 120,400 samples.
    kept = n * (4 + 4 + 12 + 16);
    ASSERT_GE(n * 4, memory::SPARE_MIN);
  }
  EXPECT_EQ(memory::spare_bytes(), kept);
  {
    const air3d::Job again = make_job({200, 30, true}, 215, 140, true);
    std::vector<const void*> second = {again.depth.data(), again.tri_ids.data(), again.bary.data(), again.color.data()};
    // Depth and triangle indices need equally large blocks and may swap them, so the addresses are
    // compared as sets rather than buffer by buffer.
    std::sort(first.begin(), first.end());
    std::sort(second.begin(), second.end());
    EXPECT_EQ(second, first) << "the same four blocks";
    EXPECT_EQ(memory::spare_bytes(), 0u);
  }
  memory::release_spare();
  EXPECT_EQ(memory::spare_bytes(), 0u);
}

TEST(Air3dSampleMemory, KeepsAFewRecentBlocksWithinItsLimit) {
  namespace memory = air3d::sample_memory;
  struct Case {
    const char* name;
    std::vector<std::size_t> given;  // block sizes, let go in this order
    std::size_t spare;
  };
  const std::size_t min = memory::SPARE_MIN, cap = memory::SPARE_BYTES;
  // In the fourth case the two halves fill the limit; the quarter then pushes out the first half,
  // leaving one half and the quarter.
  const std::vector<Case> cases = {
      {"small blocks are freed at once", {min - 1, 1000}, 0},
      {"kept", {min, 3 * min}, 4 * min},
      {"one block over the whole limit is freed", {cap + 1}, 0},
      {"the oldest go to stay within the limit", {cap / 2, cap / 2, cap / 4}, cap / 2 + cap / 4},
      {"and to stay within the count", std::vector<std::size_t>(memory::SPARE_BLOCKS + 3, min),
       memory::SPARE_BLOCKS * min},
  };
  for (const Case& c : cases) {
    memory::release_spare();
    std::vector<void*> blocks;
    // All blocks are taken before any is given back, otherwise a later take could be served by an
    // earlier block and fewer would reach the store.
    for (const std::size_t size : c.given) blocks.push_back(memory::take(size));
    for (void* p : blocks) memory::give(p);
    EXPECT_EQ(memory::spare_bytes(), c.spare) << c.name;
  }
  // A taker gets the smallest kept block that holds its bytes.
  memory::release_spare();
  void* big = memory::take(4 * min);
  void* mid = memory::take(2 * min);
  void* small = memory::take(min);
  // The order of return is chosen so that neither the first nor the last block is the right answer
  // to the next request. The small one is too short for 2 * min - 5 bytes, so the middle one must
  // come.
  for (void* p : {big, mid, small}) memory::give(p);
  EXPECT_EQ(memory::take(2 * min - 5), mid);
  EXPECT_EQ(memory::take(3 * min), big);
  EXPECT_EQ(memory::spare_bytes(), min);
  // The two blocks still out go back so that the release frees them with the small one.
  memory::give(mid);
  memory::give(big);
  memory::release_spare();
}

TEST(Air3dSampleMemory, PicturesInReusedMemoryAreThoseInFreshMemory) {
  namespace memory = air3d::sample_memory;
  struct Case {
    air3d::PictureView view;
    std::size_t w, h;
    bool hq;
  };
  // Each job starts in memory the one before it wrote all over.
  const std::vector<Case> cases = {
      {{38, 9, true}, 215, 140, true}, {{20, -10, true}, 215, 140, true}, {{0, 90, false}, 200, 150, true},
      {{120, 25, true}, 300, 170, false}, {{300, 5, true}, 180, 120, true},
  };
  std::vector<std::vector<uint8_t>> reused;
  for (const Case& c : cases) {
    air3d::Job job = make_job(c.view, c.w, c.h, c.hq);
    while (!step(job, PAST)) {
    }
    reused.push_back(std::move(job).finish());
  }
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // With the store emptied, this job cannot inherit what an earlier one wrote. It also runs in a
    // single step, where the first series went piece by piece.
    memory::release_spare();
    const Case& c = cases[i];
    air3d::Job job = make_job(c.view, c.w, c.h, c.hq);
    ASSERT_TRUE(step(job, std::nullopt));
    EXPECT_EQ(std::move(job).finish(), reused[i]) << "case " << i;
  }
  memory::release_spare();
}

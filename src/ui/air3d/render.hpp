// The aircraft picture renderer: the camera, and one render job that turns a
// mesh, a view and a livery into RGBA bytes in slices that fit a frame.
//
// A job rasterises the mesh into a sample grid (nearest triangle and its
// barycentric weights per sample), shades the grid in bands of rows, then
// averages, tone-maps and encodes it. On a large grid all three phases run
// on the shading workers, each on disjoint rows; the pixels never depend on
// how many workers there are.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>
#include <optional>
#include <span>
#include <tuple>
#include <utility>
#include <vector>

#include "ui/air3d/mesh.hpp"
#include "ui/air3d/spec.hpp"
#include "ui/air3d/v3.hpp"

namespace ui::air3d {

struct LiveryView;

// How a picture looks at the aircraft: degrees of yaw and pitch (90 looks
// straight down) and the projection.
struct PictureView {
  float yaw = 0.0f;
  float pitch = 0.0f;
  bool perspective = true;
  friend bool operator==(const PictureView&, const PictureView&) = default;
};

namespace raster {

// Screen x grows right, screen y grows down; depth grows away from the eye.
struct Projected {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
};

// A triangle ready to scan (see raster3d.hpp): its corners on screen, twice
// its signed area and the box of samples [c0, c1) x [r0, r1) it may cover.
// No member has a starting value: buffers of these are filled by set_up.
struct Setup {
  Projected a, b, c;
  float area;
  std::size_t c0, c1, r0, r1;
};

struct Camera {
  V3 eye;
  V3 right;
  V3 up;
  V3 forward;
  float scale = 1.0f;
  std::array<float, 2> offset{0.0f, 0.0f};
  bool perspective = false;

  // The picture camera for a view of an aircraft of the given length: it
  // aims 4 m above the ground at mid-length from 3.2 lengths away.
  static Camera from_view(const PictureView& view, float length);

  // Inline: the shading pass projects every sample's point into the shadow map.
  Projected project(V3 p) const {
    const V3 d = p - eye;
    float x = dot(right, d);
    float y = dot(up, d);
    const float z = dot(forward, d);
    if (perspective) {
      x /= z;
      y /= z;
    }
    return {offset[0] + scale * x, offset[1] - scale * y, z};
  }
  // Zooms and pans so the points fill width x height less the margin (a
  // fraction of the screen) on every side.
  void fit(std::span<const V3> points, float width, float height, float margin);
};

}  // namespace raster

// An optional instant of the monotonic clock; none runs a job to completion.
using Clock = std::chrono::steady_clock;
using Deadline = std::optional<Clock::time_point>;

// Triangles rasterised between two clock readings, and sample rows shaded.
inline constexpr std::size_t RASTER_CHUNK = 4000;
inline constexpr std::size_t SHADE_BAND = 24;
// Tiles of the sample grid that get their starting values together, when the
// job first reaches one of their samples. A band covers whole tile rows.
inline constexpr std::size_t TILE_COLS = 64;
inline constexpr std::size_t TILE_ROWS = 8;
static_assert(SHADE_BAND % TILE_ROWS == 0);
// Shading threads never exceed this, whatever the machine has.
inline constexpr std::size_t MAX_WORKERS = 16;
// Rows of fewer samples than this are shaded on the calling thread alone: since
// shading got quicker, waking workers for a preview's band costs more than it saves.
inline constexpr std::size_t MIN_SPLIT_SAMPLES = 16384;
// The raster phase and the finish go to the workers too, on grids of at least
// this many samples (a full-quality card and up; previews stay on the caller).
// The rasteriser cuts the grid into bands of whole tile rows, a few per
// worker so that bands crossing the aircraft and bands of bare ground even
// out, and sets up each triangle once, in slices of this many triangles.
inline constexpr std::size_t MIN_SPLIT_RASTER = 65536;
inline constexpr std::size_t RASTER_BANDS_PER_WORKER = 4;
inline constexpr std::size_t SETUP_SLICE = 2048;
// Output rows a piece of the finish covers.
inline constexpr std::size_t FINISH_ROWS = 16;

// Processors this process may run on (its CPU affinity where the platform
// tells it), 1 when unknown, at most MAX_WORKERS.
std::size_t available_workers();

// Rows [0, rows) cut into consecutive runs for `workers` threads: each run
// ceil(rows / workers) rows, the last one possibly shorter.
std::vector<std::pair<std::size_t, std::size_t>> split_rows(std::size_t rows, std::size_t workers);

namespace raster {
struct ShadowMap;
}

// Memory of sample buffers. A large picture's buffers run to tens of
// megabytes, and on some machines the first write to a fresh page costs tens
// of microseconds, so fresh memory costs a large picture far more than a
// frame while memory already in use costs nothing extra. Blocks of at least
// SPARE_MIN bytes that a job lets go are therefore kept, at most SPARE_BLOCKS
// of them and SPARE_BYTES in all (the oldest go first), and the next job
// takes the smallest kept block that holds what it asks for.
namespace sample_memory {
inline constexpr std::size_t SPARE_MIN = std::size_t{256} << 10;
inline constexpr std::size_t SPARE_BLOCKS = 8;
inline constexpr std::size_t SPARE_BYTES = std::size_t{128} << 20;
// At least `bytes`, aligned to 64; its contents are whatever they were.
void* take(std::size_t bytes);
// A block from take(), kept or freed.
void give(void* p) noexcept;
// Bytes kept for the next jobs, and freeing them all.
std::size_t spare_bytes();
void release_spare();
}  // namespace sample_memory

// Sample buffers: elements are not written when the buffer is sized, so a
// job fills them piece by piece (see Job), in memory kept from earlier jobs
// where there is some.
template <typename T>
struct SampleAllocator {
  using value_type = T;
  SampleAllocator() = default;
  template <typename U>
  SampleAllocator(const SampleAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) {
    if (n > std::numeric_limits<std::size_t>::max() / sizeof(T)) throw std::bad_array_new_length();
    return static_cast<T*>(sample_memory::take(n * sizeof(T)));
  }
  void deallocate(T* p, std::size_t) noexcept { sample_memory::give(p); }
  template <typename U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... A>
  void construct(U* p, A&&... a) {
    ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
  }
  friend bool operator==(const SampleAllocator&, const SampleAllocator&) { return true; }
};
template <typename T>
using SampleBuffer = std::vector<T, SampleAllocator<T>>;

// The sample buffers are sized once, when the job is made, but not written
// then: a tile of depth, tri_ids and bary gets its starting values (FLT_MAX,
// NO_TRIANGLE, zeros) the first time the rasteriser covers one of its
// samples, or else before its band is shaded (by the raster phase's own band
// when the workers share it and no deadline splits the job); each band's
// colours are written as it is shaded. Making a job therefore takes no time whatever its
// size, each step does only the filling its own work needs, and a finished
// job holds exactly the values of buffers filled at the start. Until then an
// untouched tile's contents are undefined.
struct Job {
  std::vector<raster::Projected> projected;  // per mesh vertex
  SampleBuffer<float> depth;                 // per sample
  SampleBuffer<uint32_t> tri_ids;            // per sample; NO_TRIANGLE = none
  SampleBuffer<std::array<float, 3>> bary;   // per sample
  SampleBuffer<float> color;                 // four per sample: linear r, g, b, coverage
  raster::Camera camera;
  std::size_t out_w = 0, out_h = 0;
  std::size_t render_w = 0, render_h = 0;
  std::size_t samples = 1;
  std::size_t grid_w = 0, grid_h = 0;
  std::size_t next_tri = 0;
  std::size_t next_row = 0;
  // Shading pieces per band (see split_count); 0 takes available_workers().
  // The picture does not depend on it.
  std::size_t workers = 0;
  // Per tile of TILE_COLS x TILE_ROWS samples, row-major: 1 once its samples
  // hold their starting values.
  std::vector<uint8_t> tile_ready;
  std::size_t tiles_w = 0, tiles_h = 0;
  // Scratch of the banded raster phase: the triangles of a step set up, and
  // per slice of them, their positions in the step grouped by the bands of
  // rows they reach (band b's between starts[b] and starts[b + 1]).
  struct Slice {
    std::vector<uint32_t> order;
    std::vector<uint32_t> starts;
  };
  SampleBuffer<raster::Setup> setups;
  std::vector<Slice> slices;

  static constexpr uint32_t NO_TRIANGLE = 0xFFFFFFFFu;

  // Full quality renders w x h with 2 x 2 samples a pixel; a preview renders
  // about half the size with one sample and is enlarged in finish. The
  // positions are the mesh's, in mesh order.
  Job(std::span<const V3> positions, float length, const PictureView& view, std::size_t w, std::size_t h, bool hq);

  // Rasterises in chunks, then shades in bands, until done or, after a
  // chunk or band, the deadline has come. At least one chunk or band runs
  // per call. Returns true when the picture is complete. With no deadline
  // there is no clock to read between pieces, so all that is left of each
  // phase goes to the workers at once: the same pieces, fewer wake-ups.
  bool step(const spec::Spec& spec, const mesh::Mesh& mesh, const raster::ShadowMap& shadow,
            const LiveryView& livery, Deadline deadline);

  // Straight-alpha RGBA8 of out_w x out_h, rows top first. Only after step
  // returned true; the job is used up.
  std::vector<uint8_t> finish() &&;

  // Depth test of one covered sample of triangle `tri` (filling its tile
  // first if nothing has reached it yet).
  void raster_tris(uint32_t tri, std::size_t col, std::size_t row, float w0, float w1, float w2,
                   const mesh::Triangle& t);
  // Gives every sample of the tiles that meet rows [first, end) its starting
  // depth, triangle and weights, where that has not happened yet.
  void fill_rows(std::size_t first, std::size_t end);
  void fill_tile(std::size_t tile);
  // Shades rows next_row .. end - 1 on the shading workers, band by band of
  // SHADE_BAND rows, each band split as split_rows(band rows, split_count())
  // (or kept whole when it has fewer than MIN_SPLIT_SAMPLES samples), the
  // pieces shared by threads() threads; returns once all are done.
  void shade_rows(std::size_t end, const spec::Spec& spec, const mesh::Mesh& mesh, const raster::ShadowMap& shadow,
                  const LiveryView& livery);
  // Depth-tests triangles [first, end) of the mesh on the workers, the grid
  // cut into bands of rows; with `fill_rest`, each band then gives its
  // untouched tiles their starting values.
  void raster_bands(std::size_t first, std::size_t end, const mesh::Mesh& mesh, bool fill_rest);
  // How many pieces a band of rows is shaded in: `workers`, or with 0 all
  // the processors there are (at most MAX_WORKERS).
  std::size_t split_count() const;
  // Threads that share the pieces: no more than there are processors.
  std::size_t threads() const;
  // Whether the raster phase and the finish are worth the workers.
  bool split_raster() const;

  bool complete(const mesh::Mesh& mesh) const {
    return next_tri >= mesh.triangles.size() && next_row >= grid_h;
  }
};

// The tone curve of finished pictures: c / (1 + 0.18 c), encoded with the
// power 1 / 2.2, to a byte; tone_byte(c) = tone_encode(tone_curve(c)).
uint8_t tone_byte(float c);
float tone_curve(float c);
uint8_t tone_encode(float y);

// tone_byte without a power per call. The curve itself can fall by an ulp
// where a float rounds down, but the encoding never falls as y grows (checked
// over every float with this platform's maths library), so the byte of y is
// the number of steps at or below it, found by halving the table.
struct ToneSteps {
  // at[k], k >= 1: the least float y >= 0 with tone_encode(y) >= k; at[0] = -inf.
  std::array<float, 256> at{};
  ToneSteps();
  static const ToneSteps& get();
  uint8_t operator()(float c) const {
    const float y = tone_curve(c);
    unsigned k = 0;
    for (unsigned step = 128; step > 0; step /= 2)
      if (at[k + step] <= y) k += step;
    return uint8_t(k);
  }
};

// Preview enlargement: the render column (or row) an output column shows.
std::size_t nearest_source(std::size_t out_index, std::size_t render_size, std::size_t out_size);

}  // namespace ui::air3d

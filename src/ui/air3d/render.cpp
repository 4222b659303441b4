#include "ui/air3d/render.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <functional>
#include <limits>
#include <mutex>
#include <new>

#include "engine/cores.hpp"
#include "engine/num.hpp"
#include "ui/air3d/workers.hpp"

namespace ui::air3d {

namespace raster {

namespace {


// Smaller of two values where a NaN side does not count.
float min_not_nan(float a, float b) {
  if (std::isnan(a)) return b;
  if (std::isnan(b)) return a;
  return std::min(a, b);
}

}  // namespace

Camera Camera::from_view(const PictureView& view, float length) {
  const float yaw = spec::rad(view.yaw);
  const float pitch = spec::rad(view.pitch);
  const float sy = std::sin(yaw), cy = std::cos(yaw);
  const float sp = std::sin(pitch), cp = std::cos(pitch);
  const V3 toward_eye{-sy * cp, cy * cp, sp};
  Camera c;
  c.forward = -toward_eye;
  // Looking nearly straight down (or up) the world's up is useless as a
  // reference; the nose direction takes its place so the nose points up.
  const V3 reference = std::fabs(cp) < 0.05f ? V3{-1.0f, 0.0f, 0.0f} : WORLD_UP;
  c.right = normalize_or(cross(c.forward, reference), WORLD_UP);
  c.up = normalize_or(cross(c.right, c.forward), WORLD_UP);
  const V3 aim{length / 2.0f, 0.0f, 4.0f};
  c.eye = aim + (3.2f * length) * toward_eye;
  c.scale = 1.0f;
  c.offset = {0.0f, 0.0f};
  c.perspective = view.perspective;
  return c;
}

void Camera::fit(std::span<const V3> points, float width, float height, float margin) {
  float x_min = std::numeric_limits<float>::infinity(), x_max = -x_min;
  float y_min = x_min, y_max = -x_min;
  for (const V3& p : points) {
    const V3 d = p - eye;
    float x = dot(right, d);
    float y = dot(up, d);
    if (perspective) {
      const float z = dot(forward, d);
      x /= z;
      y /= z;
    }
    if (!std::isnan(x)) {
      x_min = std::min(x_min, x);
      x_max = std::max(x_max, x);
    }
    if (!std::isnan(y)) {
      y_min = std::min(y_min, y);
      y_max = std::max(y_max, y);
    }
  }
  const float ratio = min_not_nan(width / (x_max - x_min), height / (y_max - y_min));
  scale = (1.0f - 2.0f * margin) * ratio;
  offset = {width / 2.0f - scale * (x_min + x_max) / 2.0f, height / 2.0f + scale * (y_min + y_max) / 2.0f};
}

}  // namespace raster

// ---- workers ---------------------------------------------------------------

std::size_t available_workers() { return std::clamp<std::size_t>(engine::cores::usable(), 1, MAX_WORKERS); }

std::vector<std::pair<std::size_t, std::size_t>> split_rows(std::size_t rows, std::size_t workers) {
  std::vector<std::pair<std::size_t, std::size_t>> runs;
  const std::size_t t = std::max<std::size_t>(workers, 1);
  const std::size_t k = std::max<std::size_t>(1, (rows + t - 1) / t);
  for (std::size_t at = 0; at < rows; at += k) runs.emplace_back(at, std::min(rows, at + k));
  return runs;
}

// ---- sample memory ---------------------------------------------------------

namespace sample_memory {

namespace {

// Each block starts with its size, one alignment unit ahead of what take()
// hands out.
constexpr std::size_t HEADER = 64;
constexpr std::align_val_t ALIGN{HEADER};

struct Block {
  std::byte* base = nullptr;
  std::size_t size = 0;
};

struct Spare {
  std::mutex mutex;
  std::vector<Block> blocks;  // oldest first
  std::size_t bytes = 0;
  Spare() { blocks.reserve(SPARE_BLOCKS + 1); }
};

// Never destroyed: a job in some other static may let its memory go later.
Spare& spare() {
  static Spare* const s = new Spare;
  return *s;
}

std::size_t size_of(const std::byte* base) {
  std::size_t size = 0;
  std::memcpy(&size, base, sizeof size);
  return size;
}

}  // namespace

void* take(std::size_t bytes) {
  if (bytes >= SPARE_MIN) {
    Spare& s = spare();
    const std::lock_guard<std::mutex> lock(s.mutex);
    auto best = s.blocks.end();
    for (auto it = s.blocks.begin(); it != s.blocks.end(); ++it)
      if (it->size >= bytes && (best == s.blocks.end() || it->size < best->size)) best = it;
    if (best != s.blocks.end()) {
      std::byte* base = best->base;
      s.bytes -= best->size;
      s.blocks.erase(best);
      return base + HEADER;
    }
  }
  if (bytes > std::numeric_limits<std::size_t>::max() - HEADER) throw std::bad_alloc();
  auto* base = static_cast<std::byte*>(::operator new(bytes + HEADER, ALIGN));
  std::memcpy(base, &bytes, sizeof bytes);
  return base + HEADER;
}

void give(void* p) noexcept {
  if (p == nullptr) return;
  std::byte* base = static_cast<std::byte*>(p) - HEADER;
  const std::size_t size = size_of(base);
  if (size < SPARE_MIN || size > SPARE_BYTES) {
    ::operator delete(base, ALIGN);
    return;
  }
  Spare& s = spare();
  const std::lock_guard<std::mutex> lock(s.mutex);
  s.blocks.push_back({base, size});  // room reserved: never more than SPARE_BLOCKS + 1
  s.bytes += size;
  std::size_t drop = 0;
  while (s.blocks.size() - drop > SPARE_BLOCKS || s.bytes > SPARE_BYTES) {
    s.bytes -= s.blocks[drop].size;
    ::operator delete(s.blocks[drop].base, ALIGN);
    drop++;
  }
  s.blocks.erase(s.blocks.begin(), s.blocks.begin() + std::ptrdiff_t(drop));
}

std::size_t spare_bytes() {
  Spare& s = spare();
  const std::lock_guard<std::mutex> lock(s.mutex);
  return s.bytes;
}

void release_spare() {
  Spare& s = spare();
  const std::lock_guard<std::mutex> lock(s.mutex);
  for (const Block& b : s.blocks) ::operator delete(b.base, ALIGN);
  s.blocks.clear();
  s.bytes = 0;
}

}  // namespace sample_memory

// ---- the job ---------------------------------------------------------------

Job::Job(std::span<const V3> positions, float length, const PictureView& view, std::size_t w, std::size_t h,
         bool hq) {
  out_w = w;
  out_h = h;
  if (hq) {
    // A zero-sized request still renders one pixel; finish hands back no bytes.
    render_w = std::max<std::size_t>(w, 1);
    render_h = std::max<std::size_t>(h, 1);
    samples = 2;
  } else {
    render_w = std::max<std::size_t>(1, (w + 1) / 2);
    render_h = std::max<std::size_t>(1, (h + 1) / 2);
    samples = 1;
  }
  grid_w = render_w * samples;
  grid_h = render_h * samples;

  camera = raster::Camera::from_view(view, length);
  // Two ground points keep the strip under the aircraft, where its shadow
  // falls, inside the frame.
  std::vector<V3> frame(positions.begin(), positions.end());
  frame.push_back({0.0f, -2.0f, 0.0f});
  frame.push_back({length, 2.0f, 0.0f});
  camera.fit(frame, float(grid_w), float(grid_h), 0.04f);

  projected.reserve(positions.size());
  for (const V3& p : positions) projected.push_back(camera.project(p));

  // Sized, not written: see fill_tile.
  const std::size_t n = grid_w * grid_h;
  depth.resize(n);
  tri_ids.resize(n);
  bary.resize(n);
  color.resize(n * 4);
  tiles_w = (grid_w + TILE_COLS - 1) / TILE_COLS;
  tiles_h = (grid_h + TILE_ROWS - 1) / TILE_ROWS;
  tile_ready.assign(tiles_w * tiles_h, 0);
}

void Job::fill_tile(std::size_t tile) {
  const std::size_t c0 = (tile % tiles_w) * TILE_COLS, c1 = std::min(c0 + TILE_COLS, grid_w);
  const std::size_t r0 = (tile / tiles_w) * TILE_ROWS, r1 = std::min(r0 + TILE_ROWS, grid_h);
  for (std::size_t r = r0; r < r1; ++r) {
    const std::size_t k = r * grid_w + c0, n = c1 - c0;
    std::fill_n(depth.begin() + std::ptrdiff_t(k), n, std::numeric_limits<float>::max());
    // All-ones bytes are NO_TRIANGLE and all-zero bytes are 0.0f: byte fills
    // give the same values several times faster than element by element.
    static_assert(NO_TRIANGLE == 0xFFFFFFFFu);
    std::memset(tri_ids.data() + k, 0xFF, n * sizeof(uint32_t));
    std::memset(static_cast<void*>(bary.data() + k), 0, n * sizeof(std::array<float, 3>));
  }
  tile_ready[tile] = 1;
}

void Job::fill_rows(std::size_t first, std::size_t end) {
  if (first >= end) return;
  const std::size_t t1 = std::min((end - 1) / TILE_ROWS + 1, tiles_h);
  for (std::size_t tr = first / TILE_ROWS; tr < t1; ++tr)
    for (std::size_t tile = tr * tiles_w; tile < (tr + 1) * tiles_w; ++tile)
      if (tile_ready[tile] == 0) fill_tile(tile);
}

float tone_curve(float c) {
  const float x = std::isnan(c) ? 0.0f : std::max(c, 0.0f);
  // An infinite colour takes the curve's limit rather than inf / inf.
  return std::isinf(x) ? 1.0f / 0.18f : x / (1.0f + 0.18f * x);
}

uint8_t tone_encode(float y) {
  const float g = std::min(std::pow(y, 0.45454544f), 1.0f);
  return engine::num::round_u8(double(g) * 255.0);
}

uint8_t tone_byte(float c) { return tone_encode(tone_curve(c)); }

namespace {

// A byte of alpha: round_u8 of x, worked out inline where x lies in
// [0, 255) (truncating, then adding the half: both exact there).
uint8_t alpha_byte(double x) {
  if (x >= 0.0 && x < 255.0) {
    const auto i = int(x);
    return uint8_t(i + int(x - double(i) >= 0.5));
  }
  return engine::num::round_u8(x);
}

}  // namespace

ToneSteps::ToneSteps() {
  // Non-negative floats order as their bit patterns do, and tone_encode of
  // infinity is 255, so a search over the patterns finds each first float.
  at[0] = -std::numeric_limits<float>::infinity();
  uint32_t lo = 0;
  for (unsigned k = 1; k < 256; ++k) {
    uint32_t hi = std::bit_cast<uint32_t>(std::numeric_limits<float>::infinity());
    while (lo < hi) {
      const uint32_t mid = lo + (hi - lo) / 2;
      if (tone_encode(std::bit_cast<float>(mid)) >= k)
        hi = mid;
      else
        lo = mid + 1;
    }
    at[k] = std::bit_cast<float>(lo);
  }
}

const ToneSteps& ToneSteps::get() {
  static const ToneSteps steps;
  return steps;
}

std::size_t nearest_source(std::size_t out_index, std::size_t render_size, std::size_t out_size) {
  if (render_size == 0 || out_size == 0) return 0;
  return std::min(render_size - 1, out_index * render_size / out_size);
}

namespace {

// Averages, tone-maps and encodes pixel rows [first, end) into `image`.
void finish_rows(const Job& job, std::size_t first, std::size_t end, uint8_t* image) {
  const std::size_t samples = job.samples, grid_w = job.grid_w, render_w = job.render_w;
  const float per_pixel = float(samples * samples);
  const ToneSteps& tone = ToneSteps::get();
  for (std::size_t py = first; py < end; ++py) {
    for (std::size_t px = 0; px < render_w; ++px) {
      float sum_a = 0.0f, sum_r = 0.0f, sum_g = 0.0f, sum_b = 0.0f;
      for (std::size_t sy = 0; sy < samples; ++sy) {
        const std::size_t row = py * samples + sy;
        for (std::size_t sx = 0; sx < samples; ++sx) {
          const float* c = &job.color[(row * grid_w + px * samples + sx) * 4];
          sum_a += c[3];
          sum_r += c[3] * c[0];
          sum_g += c[3] * c[1];
          sum_b += c[3] * c[2];
        }
      }
      // Samples weigh in by their coverage, so the colour stays unpremultiplied.
      const float m = sum_a / per_pixel;
      uint8_t* out = &image[(py * render_w + px) * 4];
      if (m > 0.0f) {
        out[0] = tone(sum_r / sum_a);
        out[1] = tone(sum_g / sum_a);
        out[2] = tone(sum_b / sum_a);
      }
      out[3] = alpha_byte(double(m) * 255.0);
    }
  }
}

// Rows [0, rows) in pieces of FINISH_ROWS on up to `threads` threads.
void by_rows(std::size_t rows, std::size_t threads, const std::function<void(std::size_t, std::size_t)>& f) {
  if (threads <= 1 || rows <= FINISH_ROWS) {
    f(0, rows);
    return;
  }
  workers::run(
      (rows + FINISH_ROWS - 1) / FINISH_ROWS,
      [&](std::size_t i) { f(i * FINISH_ROWS, std::min(rows, (i + 1) * FINISH_ROWS)); }, threads);
}

}  // namespace

std::vector<uint8_t> Job::finish() && {
  const std::size_t split = split_raster() ? threads() : 1;
  std::vector<uint8_t> image(render_w * render_h * 4);
  by_rows(render_h, split, [&](std::size_t a, std::size_t b) { finish_rows(*this, a, b, image.data()); });
  SampleBuffer<float>().swap(color);
  SampleBuffer<std::array<float, 3>>().swap(bary);
  SampleBuffer<uint32_t>().swap(tri_ids);
  SampleBuffer<float>().swap(depth);
  SampleBuffer<raster::Setup>().swap(setups);
  std::vector<uint8_t>().swap(tile_ready);
  if (render_w == out_w && render_h == out_h) return image;

  std::vector<uint8_t> out(out_w * out_h * 4);
  by_rows(out_h, split, [&](std::size_t a, std::size_t b) {
    for (std::size_t y = a; y < b; ++y) {
      const std::size_t sy = nearest_source(y, render_h, out_h);
      for (std::size_t x = 0; x < out_w; ++x) {
        const std::size_t sx = nearest_source(x, render_w, out_w);
        std::copy_n(&image[(sy * render_w + sx) * 4], 4, &out[(y * out_w + x) * 4]);
      }
    }
  });
  return out;
}

}  // namespace ui::air3d

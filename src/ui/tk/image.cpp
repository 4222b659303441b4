#include "ui/tk/image.hpp"

#include <algorithm>
#include <cmath>

#include <cstdio>
#include <cstdlib>

#include "engine/num.hpp"

namespace ui {

namespace {

// A size that does not match its data is a bug in the caller, not a
// condition to recover from: carrying on would read past the buffer.
[[noreturn]] void fault(const char* message) {
  std::fprintf(stderr, "fatal: %s\n", message);
  std::abort();
}

// width * height * per_pixel, or false when it does not fit a size_t.
bool pixel_bytes(uint32_t width, uint32_t height, size_t per_pixel, size_t& out) {
  size_t n = 0;
  if (__builtin_mul_overflow(size_t{width}, size_t{height}, &n)) return false;
  return !__builtin_mul_overflow(n, per_pixel, &out);
}

}  // namespace

ColorImage ColorImage::from_rgba(uint32_t width, uint32_t height, std::span<const uint8_t> rgba) {
  size_t expected = 0;
  if (!pixel_bytes(width, height, 4, expected) || rgba.size() != expected)
    fault("rgba length must be width*height*4");
  ColorImage img;
  img.width = width;
  img.height = height;
  img.pixels.resize(expected / 4);
  for (size_t i = 0; i < img.pixels.size(); ++i)
    img.pixels[i] = {rgba[4 * i], rgba[4 * i + 1], rgba[4 * i + 2], rgba[4 * i + 3]};
  return img;
}

std::vector<uint8_t> ColorImage::to_bytes() const {
  std::vector<uint8_t> out;
  out.reserve(pixels.size() * 4);
  for (const auto& p : pixels) out.insert(out.end(), p.begin(), p.end());
  return out;
}

FontImage FontImage::from_alpha8(uint32_t width, uint32_t height, std::span<const uint8_t> alpha) {
  size_t expected = 0;
  if (!pixel_bytes(width, height, 1, expected) || alpha.size() != expected)
    fault("alpha length must be width*height");
  FontImage img;
  img.width = width;
  img.height = height;
  img.coverage.resize(expected);
  for (size_t i = 0; i < expected; ++i) img.coverage[i] = static_cast<float>(alpha[i]) / 255.0f;
  return img;
}

namespace {
// Font coverage is lifted by this gamma before it becomes alpha.
constexpr float FONT_GAMMA = 0.55f;
}  // namespace

uint8_t coverage_alpha(float coverage) {
  const float a = std::clamp(std::pow(coverage, FONT_GAMMA) * 255.0f + 0.5f, 0.0f, 255.0f);
  return engine::num::trunc_to<uint8_t>(static_cast<double>(std::floor(a)));
}

}  // namespace ui

// Pictures as the toolkit layer hands them around: colour images (screenshots,
// icons, sheets) and font coverage images (the glyph atlas).
#pragma once

#include <imgui.h>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <variant>
#include <vector>

namespace ui {

// One four-byte colour per pixel in the order r, g, b, a, rows from the top.
// Inside the toolkit the bytes are premultiplied; a picture on its way to a
// file holds whatever its producer made (straight alpha for the rasterizer's
// output, opaque pixels for a window screenshot).
struct ColorImage {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<std::array<uint8_t, 4>> pixels;  // index y * width + x

  // Copies packed r, g, b, a bytes; their count must be width * height * 4.
  static ColorImage from_rgba(uint32_t width, uint32_t height, std::span<const uint8_t> rgba);
  // The same bytes, packed four per pixel.
  std::vector<uint8_t> to_bytes() const;
};

// One coverage value per pixel, 0 (empty) to 1 (fully inside a glyph).
struct FontImage {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<float> coverage;  // index y * width + x

  // From the 8-bit alpha atlas the toolkit bakes (byte / 255); the count
  // must be width * height.
  static FontImage from_alpha8(uint32_t width, uint32_t height, std::span<const uint8_t> alpha);
};

// One image update of the toolkit: a whole new image, or (with a position)
// a patch to copy into the existing one at that top-left corner.
struct ImageDelta {
  std::variant<ColorImage, FontImage> image;
  std::optional<std::array<uint32_t, 2>> pos;  // x, y
};

// An update for the texture with the given id, as a frame reports it.
struct TextureUpdate {
  ImTextureID id = nullptr;
  ImageDelta delta;
};

// A font coverage value to the premultiplied white the toolkit draws it with
// (gamma 0.55): a = floor(clamp(c^0.55 * 255 + 0.5, 0, 255)).
uint8_t coverage_alpha(float coverage);

}  // namespace ui

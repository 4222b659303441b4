// The PNG writer: 8-bit RGBA, no interlace, no row filters, one IDAT chunk.
// We lay out the chunks and compute the CRCs ourselves; zlib only deflates.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ui/tk/image.hpp"

namespace ui::png {

// The standard CRC-32 table (reflected polynomial 0xEDB88320).
using CrcTable = std::array<uint32_t, 256>;
CrcTable make_crc_table();

// Continues a CRC-32 over more bytes. Start with crc = 0xFFFFFFFF and
// complement the final value (crc_of does both).
uint32_t crc_update(const CrcTable& table, uint32_t crc, std::span<const uint8_t> bytes);
uint32_t crc_of(const CrcTable& table, std::span<const uint8_t> bytes);

// Appends one chunk: length, the four type letters, data, CRC of type + data.
// The type must be exactly four letters.
void write_chunk(std::vector<uint8_t>& out, const CrcTable& table, std::string_view type,
                 std::span<const uint8_t> data);

// The bytes of a PNG file for straight (not premultiplied) r, g, b, a bytes,
// rows from the top. The byte count must be width * 4 * height; any other
// count is the caller's bug and stops the program.
std::vector<uint8_t> encode_png(uint32_t width, uint32_t height, std::span<const uint8_t> rgba);

// Writes the image as a PNG file, creating missing parent folders. The bytes
// go to a sibling file first and replace the target only once all of them are
// on disk, so a failed save never leaves a torn picture behind. The error is
// the operating system's text for the first failure ("Permission denied").
std::expected<void, std::string> save_png(const std::filesystem::path& path, const ColorImage& image);

}  // namespace ui::png

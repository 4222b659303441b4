/*
 * Turns an image into PNG bytes in memory and puts them in a file. Saving encodes the whole
 * picture before the file is opened, and encoding builds one CRC table that every chunk then
 * shares. Failures take two routes: wrong sizes and zlib errors abort the program, while file
 * system errors go back to the caller as text.
 */
#include "ui/offscreen/png.hpp"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <system_error>

namespace ui::png {

namespace {

constexpr std::array<uint8_t, 8> SIGNATURE = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
constexpr int COMPRESSION_LEVEL = 6;

[[noreturn]] void png_fault(const char* message) {
  std::fprintf(stderr, "fatal: %s\n", message);
  std::abort();
}

// Most significant byte first, as PNG stores its integers: 512 becomes 0, 0, 2, 0.
void put_u32(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v >> 24));
  out.push_back(static_cast<uint8_t>(v >> 16));
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}

std::string os_error(int err) { return std::error_code(err, std::generic_category()).message(); }

}  // namespace

CrcTable make_crc_table() {
  CrcTable table{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    // Bits leave at the low end, matching the reflected polynomial. For n = 128 seven shifts bring
    // c to 1, and the eighth makes the entry 0xEDB88320.
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

uint32_t crc_update(const CrcTable& table, uint32_t crc, std::span<const uint8_t> bytes) {
  for (uint8_t b : bytes) crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8);
  return crc;
}

uint32_t crc_of(const CrcTable& table, std::span<const uint8_t> bytes) {
  return crc_update(table, 0xFFFFFFFFu, bytes) ^ 0xFFFFFFFFu;
}

void write_chunk(std::vector<uint8_t>& out, const CrcTable& table, std::string_view type,
                 std::span<const uint8_t> data) {
  if (type.size() != 4) png_fault("png chunk type must be four letters");
  // PNG caps a chunk's length at 2^31 - 1; a longer one no decoder accepts.
  if (data.size() > 0x7FFFFFFFu) png_fault("png chunk data too long");
  put_u32(out, static_cast<uint32_t>(data.size()));
  // An index rather than a pointer, since the appends below may reallocate out. Taken after the
  // length, it keeps that field out of the CRC.
  const size_t type_at = out.size();
  for (char c : type) out.push_back(static_cast<uint8_t>(c));
  out.insert(out.end(), data.begin(), data.end());
  // The CRC covers the type letters and the data, which now sit together.
  put_u32(out, crc_of(table, std::span<const uint8_t>(out).subspan(type_at)));
}

std::vector<uint8_t> encode_png(uint32_t width, uint32_t height, std::span<const uint8_t> rgba) {
  size_t row_bytes = 0;
  size_t expected = 0;
  // The overflow checks come first because a wrapped product could equal the length of a far
  // smaller buffer.
  if (__builtin_mul_overflow(size_t{width}, size_t{4}, &row_bytes) ||
      __builtin_mul_overflow(row_bytes, size_t{height}, &expected) || rgba.size() != expected)
    png_fault("rgba length must be width*height*4");
  const CrcTable table = make_crc_table();

  // Each row: filter type 0, then the row's bytes as they are.
  std::vector<uint8_t> raw;
  if (width != 0 && !rgba.empty()) {
    // The extra byte per row is its filter type: a 192 x 192 icon takes 192 * (768 + 1) = 147648
    // bytes.
    raw.reserve(size_t{height} * (row_bytes + 1));
    for (size_t at = 0; at < rgba.size(); at += row_bytes) {
      raw.push_back(0);
      raw.insert(raw.end(), rgba.begin() + static_cast<ptrdiff_t>(at),
                 rgba.begin() + static_cast<ptrdiff_t>(at + row_bytes));
    }
  }

  // uLong is 32 bits wide on some platforms, where the casts below would cut a larger size short.
  if (raw.size() > std::numeric_limits<uLong>::max()) png_fault("png image too large");
  // Worst-case size, so the buffer cannot prove too small. compress2 reads packed_len as the
  // capacity and overwrites it with the bytes used, which the resize below relies on.
  uLongf packed_len = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> packed(packed_len);
  static const Bytef empty_source = 0;  // zlib wants a real pointer even for no input
  const int rc = compress2(packed.data(), &packed_len, raw.empty() ? &empty_source : raw.data(),
                           static_cast<uLong>(raw.size()), COMPRESSION_LEVEL);
  if (rc != Z_OK) png_fault(rc == Z_MEM_ERROR ? "out of memory compressing png" : "zlib refused the png data");
  packed.resize(packed_len);

  std::vector<uint8_t> out;
  // Beyond the packed data the file needs 57 bytes: 8 of signature, 12 around each of three chunks
  // and 13 of header.
  out.reserve(raw.size() + 128);
  out.resize(SIGNATURE.size());
  std::copy(SIGNATURE.begin(), SIGNATURE.end(), out.begin());

  std::vector<uint8_t> ihdr;
  ihdr.reserve(13);
  put_u32(ihdr, width);
  put_u32(ihdr, height);
  ihdr.push_back(8);  // bit depth
  ihdr.push_back(6);  // colour type RGBA
  ihdr.push_back(0);  // compression: deflate
  ihdr.push_back(0);  // filter method: adaptive (we always pick type 0)
  ihdr.push_back(0);  // no interlace
  write_chunk(out, table, "IHDR", ihdr);
  write_chunk(out, table, "IDAT", packed);
  write_chunk(out, table, "IEND", {});
  return out;
}

std::expected<void, std::string> save_png(const std::filesystem::path& path, const ColorImage& image) {
  namespace fs = std::filesystem;
  const fs::path parent = path.parent_path();
  if (!parent.empty()) {
    std::error_code ec;
    fs::create_directories(parent, ec);
    if (ec) return std::unexpected(ec.message());
  }

  if (image.pixels.size() != size_t{image.width} * size_t{image.height})
    png_fault("image pixel count must be width*height");
  const std::vector<uint8_t> bytes = encode_png(image.width, image.height, image.to_bytes());

  // Write beside the target, then swap it in: an interrupted or failed write
  // leaves any earlier file at the path untouched.
  fs::path temp = path;
  // Appended after the extension, as in icon-192.png.part, and in the same folder, so the rename
  // stays within one directory.
  temp += ".part";
  std::FILE* f = std::fopen(temp.string().c_str(), "wb");
  if (f == nullptr) return std::unexpected(os_error(errno));
  // Cleared so that a stale code is not reported; EIO stands in when a failure sets none.
  errno = 0;
  const size_t written = std::fwrite(bytes.data(), 1, bytes.size(), f);
  int err = (written != bytes.size() || std::fflush(f) != 0) ? (errno != 0 ? errno : EIO) : 0;
  // Closing can fail too, and must happen on every path before the remove or rename. An earlier
  // error is kept.
  if (std::fclose(f) != 0 && err == 0) err = errno != 0 ? errno : EIO;
  if (err != 0) {
    std::error_code ignored;
    fs::remove(temp, ignored);
    return std::unexpected(os_error(err));
  }
  std::error_code ec;
  fs::rename(temp, path, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove(temp, ignored);
    return std::unexpected(ec.message());
  }
  return {};
}

}  // namespace ui::png

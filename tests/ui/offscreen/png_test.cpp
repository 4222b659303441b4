/*
 * Tests PNG output from the smallest part up: CRC values, single chunks, whole encoded images and
 * finally files on disk. Encoded images go through decode, which walks the bytes and records
 * expectation failures as it goes, so a test that calls it checks the file structure before
 * comparing any pixels. Non-empty round trips are also read by stb_image. The saving tests compare
 * file contents with fresh encode_png output, so they rely on the encoding tests for the
 * correctness of those bytes. Their fixture gives each test its own temporary folder.
 */
#include "ui/offscreen/png.hpp"

#include <gtest/gtest.h>
#include <stb_image.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

const Bytes SIGNATURE = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
// An IEND chunk carries no data, so its length is 0 and all twelve bytes are fixed. The last four
// are the CRC of the type letters alone, 0xAE426082, the same value the CRC table test expects for
// "IEND".
const Bytes IEND_CHUNK = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};

// Reads a big-endian 32-bit number; the bytes 0, 0, 0, 13 give 13. The caller must make sure that
// at + 3 is inside the vector, because the indexing is unchecked. Widening to uint32_t before the
// shift keeps a top byte of 0x80 or more out of the sign bit of an int.
uint32_t be32(const Bytes& b, size_t at) {
  return (uint32_t{b[at]} << 24) | (uint32_t{b[at + 1]} << 16) | (uint32_t{b[at + 2]} << 8) | b[at + 3];
}

struct Chunk {
  std::string type;
  Bytes data;
};

// A small independent reader: walks the chunks, checks every CRC with zlib's
// own crc32, inflates IDAT with zlib and undoes the (type 0) row filters.
struct Decoded {
  std::vector<Chunk> chunks;
  uint32_t width = 0, height = 0;
  Bytes raw;   // image data before compression
  Bytes rgba;  // pixels with the filter bytes removed
};

// Uses EXPECT with early returns because ASSERT needs a function that returns void. After a
// failure the caller gets whatever was filled in so far, so its own comparisons may fail too.
Decoded decode(const Bytes& file) {
  Decoded d;
  EXPECT_GE(file.size(), 8u);
  EXPECT_TRUE(std::equal(SIGNATURE.begin(), SIGNATURE.end(), file.begin()));
  size_t at = 8;
  // Twelve bytes is the smallest chunk: length, type and CRC at four bytes each. The loop doesn't
  // stop at IEND, so extra chunks end up in the list and a shorter tail is caught by the size
  // check below.
  while (at + 12 <= file.size()) {
    const uint32_t len = be32(file, at);
    EXPECT_LE(at + 12 + len, file.size());
    // The expectation above only records the failure; this return is what keeps a bad length from
    // driving the copies past the end of the file.
    if (at + 12 + len > file.size()) return d;
    Chunk c;
    c.type.assign(file.begin() + at + 4, file.begin() + at + 8);
    c.data.assign(file.begin() + at + 8, file.begin() + at + 8 + len);
    // The CRC covers the type and the data but not the length field, hence the start at offset 4
    // and the count of 4 + len.
    const uLong crc = crc32(0L, file.data() + at + 4, static_cast<uInt>(4 + len));
    EXPECT_EQ(be32(file, at + 8 + len), crc) << "CRC of chunk " << c.type;
    d.chunks.push_back(std::move(c));
    at += 12 + len;
  }
  EXPECT_EQ(at, file.size()) << "bytes after the last chunk";
  if (d.chunks.empty() || d.chunks[0].type != "IHDR" || d.chunks[0].data.size() != 13) {
    ADD_FAILURE() << "no IHDR first";
    return d;
  }
  const Bytes& h = d.chunks[0].data;
  d.width = be32(h, 0);
  d.height = be32(h, 4);
  EXPECT_EQ(h[8], 8) << "bit depth";
  EXPECT_EQ(h[9], 6) << "colour type";
  EXPECT_EQ(h[10], 0) << "compression";
  EXPECT_EQ(h[11], 0) << "filter method";
  EXPECT_EQ(h[12], 0) << "interlace";

  const size_t row = size_t{d.width} * 4;
  // Each row has one filter byte before its pixels, so 3 x 2 gives (12 + 1) * 2 = 26 bytes. With
  // width 0 the formula would still count one filter byte per row, but the tests expect no rows at
  // all, so the length is forced to 0.
  uLongf raw_len = static_cast<uLongf>(d.width != 0 ? (row + 1) * d.height : 0);
  d.raw.resize(raw_len + 1);  // one spare byte shows a stream that is too long
  // An in-out value for uncompress: the room available on entry, the bytes written on return. A
  // stream one byte too long fits the spare byte and fails the length check; a longer one makes
  // uncompress itself report an error.
  uLongf got = static_cast<uLongf>(d.raw.size());
  // All the image data is expected in the second chunk. Mixing an existing vector with a temporary
  // makes the conditional produce a new vector, which the reference keeps alive until the function
  // ends.
  const Bytes& idat = d.chunks.size() > 1 ? d.chunks[1].data : Bytes{};
  EXPECT_EQ(uncompress(d.raw.data(), &got, idat.data(), static_cast<uLong>(idat.size())), Z_OK);
  EXPECT_EQ(got, raw_len);
  d.raw.resize(got);
  // Steps over whole rows only. For 3 x 2 it visits r = 0 and r = 13, and an empty stream skips
  // the loop because 0 + 0 + 1 is greater than 0.
  for (size_t r = 0; r + row + 1 <= d.raw.size(); r += row + 1) {
    EXPECT_EQ(d.raw[r], 0) << "filter type of the row at " << r;
    d.rgba.insert(d.rgba.end(), d.raw.begin() + r + 1, d.raw.begin() + r + 1 + row);
  }
  return d;
}

std::vector<std::string> types(const Decoded& d) {
  std::vector<std::string> out;
  for (const auto& c : d.chunks) out.push_back(c.type);
  return out;
}

// Gives repeatable bytes in which neighbouring rows, pixels and channels differ, so swapped or
// shifted data shows up. Byte 7 is 7 * 37 + 1 = 260, which wraps to 4. Alpha varies as well,
// including low values, so an encoder that altered the colour of faint pixels would fail.
Bytes pattern(uint32_t w, uint32_t h) {
  Bytes b(size_t{w} * h * 4);
  for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<uint8_t>((i * 37 + i / 7) & 0xFF);
  return b;
}

// --- CRC ---------------------------------------------------------------

struct CrcCase {
  const char* text;
  uint32_t crc;
};

// The empty string must give 0 because the initial and the final inversion of the CRC cancel out
// when no byte comes between them.
TEST(PngCrc, MatchesTheStandardCheckValues) {
  const auto table = ui::png::make_crc_table();
  EXPECT_EQ(table[1], 0x77073096u);
  EXPECT_EQ(table[255], 0x2D02EF8Du);
  const CrcCase cases[] = {
      {"", 0x00000000u},
      {"a", 0xE8B7BE43u},
      {"123456789", 0xCBF43926u},
      {"IEND", 0xAE426082u},
      {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
  };
  for (const auto& c : cases) {
    const std::string s = c.text;
    const Bytes b(s.begin(), s.end());
    EXPECT_EQ(ui::png::crc_of(table, b), c.crc) << '"' << s << '"';
  }
}

TEST(PngCrc, OneByOneHeaderHasTheWellKnownCrc) {
  const Bytes file = ui::png::encode_png(1, 1, Bytes{255, 0, 0, 255});
  // 8 signature bytes, 4 length, "IHDR", 13 data bytes, then the CRC.
  const Bytes ihdr(file.begin() + 8, file.begin() + 8 + 4 + 4 + 13 + 4);
  // Length 13, the type, width 1, height 1, then bit depth 8, colour type 6 (RGBA) and three zero
  // method bytes, followed by the CRC.
  const Bytes expected = {0, 0, 0, 13, 'I', 'H', 'D', 'R', 0, 0, 0, 1, 0, 0, 0, 1, 8, 6, 0, 0, 0,
                          0x1F, 0x15, 0xC4, 0x89};
  EXPECT_EQ(ihdr, expected);
}

// --- Chunks ------------------------------------------------------------

TEST(PngChunk, LaysOutLengthTypeDataAndCrc) {
  const auto table = ui::png::make_crc_table();
  Bytes out = {0xEE};  // appends, keeping what is there
  ui::png::write_chunk(out, table, "tEXt", Bytes{'h', 'i'});
  // zlib computes the expected value over type and data joined, six bytes in all, so the test
  // doesn't depend on the table it passes to write_chunk.
  const uint32_t crc = static_cast<uint32_t>(crc32(0L, reinterpret_cast<const Bytef*>("tEXthi"), 6));
  const Bytes expected = {0xEE, 0, 0, 0, 2, 't', 'E', 'X', 't', 'h', 'i', static_cast<uint8_t>(crc >> 24),
                          static_cast<uint8_t>(crc >> 16), static_cast<uint8_t>(crc >> 8), static_cast<uint8_t>(crc)};
  EXPECT_EQ(out, expected);

  Bytes end;
  ui::png::write_chunk(end, table, "IEND", {});
  EXPECT_EQ(end, IEND_CHUNK);
}

// --- Encoding ----------------------------------------------------------

TEST(PngEncode, OneRedPixel) {
  const Bytes file = ui::png::encode_png(1, 1, Bytes{255, 0, 0, 255});
  // Stops here on a short file, since the next line steps back twelve bytes from the end.
  ASSERT_GE(file.size(), IEND_CHUNK.size());
  EXPECT_TRUE(std::equal(IEND_CHUNK.begin(), IEND_CHUNK.end(), file.end() - 12));
  const Decoded d = decode(file);
  // One filter byte of 0, then the red pixel.
  EXPECT_EQ(d.raw, (Bytes{0x00, 0xFF, 0x00, 0x00, 0xFF}));
  EXPECT_EQ(types(d), (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
}

struct SizeCase {
  uint32_t width, height;
};

// googletest finds this through the namespace of SizeCase and prints "3x2" in failure messages in
// place of raw bytes.
void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.width << "x" << c.height; }

class PngRoundTrip : public ::testing::TestWithParam<SizeCase> {};

TEST_P(PngRoundTrip, ReadsBackPixelForPixel) {
  const auto [w, h] = GetParam();
  const Bytes pixels = pattern(w, h);
  const Bytes file = ui::png::encode_png(w, h, pixels);
  const Decoded d = decode(file);
  EXPECT_EQ(types(d), (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
  EXPECT_EQ(d.width, w);
  EXPECT_EQ(d.height, h);
  EXPECT_EQ(d.rgba, pixels);
  // A zero side means no pixel rows, and stb_image refuses such images, so these cases end with
  // decode's checks.
  if (w == 0 || h == 0) {
    EXPECT_TRUE(d.raw.empty());
    return;
  }
  // And a stock decoder agrees.
  int sw = 0, sh = 0, channels = 0;
  // The final 4 asks for four channels in the result, while channels receives the number stored in
  // the file. That is why the latter is checked separately: an RGB file would still come back as
  // four channels. The buffer belongs to the caller until stbi_image_free.
  stbi_uc* back = stbi_load_from_memory(file.data(), static_cast<int>(file.size()), &sw, &sh, &channels, 4);
  ASSERT_NE(back, nullptr) << stbi_failure_reason();
  EXPECT_EQ(sw, static_cast<int>(w));
  EXPECT_EQ(sh, static_cast<int>(h));
  EXPECT_EQ(channels, 4);
  EXPECT_EQ(Bytes(back, back + pixels.size()), pixels);
  stbi_image_free(back);
}

INSTANTIATE_TEST_SUITE_P(Sizes, PngRoundTrip,
                         ::testing::Values(SizeCase{1, 1}, SizeCase{3, 2}, SizeCase{2, 3}, SizeCase{17, 9},
                                           SizeCase{320, 200}, SizeCase{0, 0}, SizeCase{0, 5}, SizeCase{5, 0}),
                         [](const auto& info) {
                           return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

TEST(PngEncode, WidthZeroStillHasTheThreeChunks) {
  const Bytes file = ui::png::encode_png(0, 7, {});
  const Decoded d = decode(file);
  EXPECT_EQ(types(d), (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
  EXPECT_EQ(d.width, 0u);
  EXPECT_EQ(d.height, 7u);
  EXPECT_TRUE(d.raw.empty());
}

struct BadLength {
  uint32_t width, height;
  size_t bytes;
};

void PrintTo(const BadLength& c, std::ostream* os) {
  *os << c.width << "x" << c.height << " with " << c.bytes << " bytes";
}

class PngEncodeDeath : public ::testing::TestWithParam<BadLength> {};

TEST_P(PngEncodeDeath, WrongByteCountStops) {
  const auto c = GetParam();
  const Bytes pixels(c.bytes, 0);
  // EXPECT_DEATH runs the call in a child process and matches its error output against a regular
  // expression, so the asterisks need escaping.
  EXPECT_DEATH(ui::png::encode_png(c.width, c.height, pixels), "rgba length must be width\\*height\\*4");
}

INSTANTIATE_TEST_SUITE_P(Table, PngEncodeDeath,
                         ::testing::Values(BadLength{2, 2, 15}, BadLength{2, 2, 17}, BadLength{1, 1, 0},
                                           BadLength{0, 3, 4},
                                           // width * 4 * height wraps a 64-bit size to 0
                                           BadLength{0xFFFFFFFFu, 0xFFFFFFFFu, 0}),
                         [](const auto& info) {
                           // The byte count is part of the name because 2 x 2 appears twice, and
                           // googletest requires unique names within a suite.
                           return std::to_string(info.param.width) + "x" + std::to_string(info.param.height) +
                                  "_" + std::to_string(info.param.bytes);
                         });

// --- Saving ------------------------------------------------------------

class PngSave : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The test name and process id keep parallel runs apart. For parameterized tests the name
    // contains a slash, which makes this a nested path, so create_directories is needed. Anything
    // left under the same path is removed first.
    root_ = fs::temp_directory_path() /
            (std::string("tw_png_") + info->name() + "_" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override {
    // With an error code, a failed cleanup is ignored and doesn't throw out of TearDown.
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  static Bytes read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    // The empty braces build the end-of-stream iterator. A file that can't be opened reads as an
    // empty vector, so the comparison fails with a normal message.
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }
  static ui::ColorImage image(uint32_t w, uint32_t h) { return ui::ColorImage::from_rgba(w, h, pattern(w, h)); }

  fs::path root_;
};

TEST_F(PngSave, CreatesMissingFoldersAndWritesTheEncodedBytes) {
  const fs::path path = root_ / "a" / "b" / "shot.png";
  const auto img = image(4, 3);
  ASSERT_TRUE(ui::png::save_png(path, img).has_value());
  EXPECT_EQ(read(path), ui::png::encode_png(4, 3, img.to_bytes()));
  EXPECT_FALSE(fs::exists(path.string() + ".part"));
}

TEST_F(PngSave, BareFileNameWritesInTheCurrentFolder) {
  const fs::path before = fs::current_path();
  fs::current_path(root_);
  const auto result = ui::png::save_png("bare.png", image(2, 2));
  // Restored before any assertion can return, otherwise later tests would run in a folder that
  // TearDown deletes.
  fs::current_path(before);
  ASSERT_TRUE(result.has_value()) << result.error();
  EXPECT_EQ(read(root_ / "bare.png"), ui::png::encode_png(2, 2, image(2, 2).to_bytes()));
  // Only the file itself appeared.
  EXPECT_EQ(std::distance(fs::directory_iterator(root_), fs::directory_iterator{}), 1);
}

TEST_F(PngSave, ReplacesAnExistingFileWhole) {
  const fs::path path = root_ / "shot.png";
  { std::ofstream(path, std::ios::binary) << std::string(100000, 'x'); }
  // The old file is far longer than an encoded 1 x 1 image, so overwriting it in place without
  // truncating would leave a tail of x bytes.
  ASSERT_TRUE(ui::png::save_png(path, image(1, 1)).has_value());
  EXPECT_EQ(read(path), ui::png::encode_png(1, 1, image(1, 1).to_bytes()));
}

struct SaveFailure {
  const char* name;
  const char* setup;  // a regular file to create first, relative to the root
  const char* target;
  const char* error;
};

void PrintTo(const SaveFailure& c, std::ostream* os) { *os << c.name; }

// PngSave is already a Test, so the parameter comes from WithParamInterface; TestWithParam would
// bring in a second Test base.
class PngSaveFails : public PngSave, public ::testing::WithParamInterface<SaveFailure> {};

TEST_P(PngSaveFails, ReportsTheSystemErrorAndLeavesNoPartFile) {
  const auto& c = GetParam();
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // save_png runs.
  if (*c.setup != '\0') std::ofstream(root_ / c.setup) << "old";
  fs::create_directories(root_ / "dir.png");  // an existing folder in the target's place
  const fs::path target = root_ / c.target;
  const auto result = ui::png::save_png(target, image(2, 2));
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), c.error);
  EXPECT_FALSE(fs::exists(target.string() + ".part"));
  // A failed save must also leave the file that blocked it untouched.
  if (*c.setup != '\0') {
    std::ifstream in(root_ / c.setup);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, PngSaveFails,
    ::testing::Values(SaveFailure{"ParentIsAFile", "file", "file/shot.png", "Not a directory"},
                      SaveFailure{"GrandparentIsAFile", "file", "file/sub/shot.png", "Not a directory"},
                      SaveFailure{"TargetIsAFolder", "", "dir.png", "Is a directory"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PngSave, UnwritableFolderGivesPermissionDenied) {
  // Permission bits don't hold back root, so the save would succeed there.
  if (::geteuid() == 0) GTEST_SKIP() << "root writes anywhere";
  const fs::path locked = root_ / "locked";
  fs::create_directories(locked);
  fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
  const auto result = ui::png::save_png(locked / "shot.png", image(1, 1));
  // Write access comes back before the assertions, so TearDown can delete whatever the folder
  // holds even when one of them returns early.
  fs::permissions(locked, fs::perms::owner_all);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), "Permission denied");
}

}  // namespace

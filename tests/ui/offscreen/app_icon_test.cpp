// Headless pictures: the two-frame rasterizer, the icon picture and the web
// icons written to disk, through the library and through the real binary.
#include "ui/offscreen/app_icon.hpp"

#include <gtest/gtest.h>
#include <stb_image.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../tk/headless.hpp"
#include "../../game_binary.hpp"

namespace fs = std::filesystem;
namespace tk = ui::tk;
namespace app_icon = ui::app_icon;

namespace {

// A fresh folder under the system's temporary folder, removed afterwards.
struct TempDir {
  fs::path path;
  TempDir() {
    // The process id and the test's name keep tests that run at the same time out of each other's
    // folders. Anything left under the same name is cleared first, so each test starts empty.
    path = fs::temp_directory_path() / ("tw_app_icon_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~TempDir() {
    // The error_code overload keeps a failed removal from throwing out of the destructor, which
    // would end the whole test program.
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

// Zero sizes mean the file could not be decoded. channels is the count stored in the file, while
// rgba holds four bytes per pixel whatever that count is.
struct Decoded {
  int width = 0, height = 0, channels = 0;
  bool is16 = false;
  std::vector<uint8_t> rgba;
};

Decoded decode(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Decoded d;
  const int len = static_cast<int>(bytes.size());
  // Asked separately, because the load below returns 8-bit samples even for a 16-bit file.
  d.is16 = stbi_is_16_bit_from_memory(bytes.data(), len) != 0;
  int w = 0, h = 0, n = 0;
  // The final 4 asks for RGBA output; n still reports the file's own channel count, so a
  // three-channel icon would be noticed.
  stbi_uc* px = stbi_load_from_memory(bytes.data(), len, &w, &h, &n, 4);
  if (px == nullptr) return d;
  d.width = w;
  d.height = h;
  d.channels = n;
  // The pixels belong to stb_image, so they are copied before being freed.
  d.rgba.assign(px, px + size_t(w) * size_t(h) * 4);
  stbi_image_free(px);
  return d;
}

// Rows are packed without padding, four bytes a pixel: in a picture 6 wide, (2, 1) starts at byte
// (6 + 2) * 4 = 32. Nothing checks the range, so callers assert the buffer's size first.
std::array<uint8_t, 4> pixel(const std::vector<uint8_t>& rgba, uint32_t width, uint32_t x, uint32_t y) {
  const size_t i = (size_t(y) * width + x) * 4;
  return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

// A plain sum from 0 to 765, without weights and without alpha.
int luminance(const std::array<uint8_t, 4>& p) { return p[0] + p[1] + p[2]; }

struct Outcome {
  int status = -1;
  std::string out, err;
};

// Runs the real binary with stdout and stderr captured into files.
Outcome run_binary(const std::string& args, const fs::path& scratch) {
  // The scratch folder must already exist, since the shell opens both files there before the
  // binary starts.
  const fs::path out = scratch / "stdout.txt";
  const fs::path err = scratch / "stderr.txt";
  // The arguments reach the shell as one string, so a caller can pass several options at once.
  const std::string cmd = game_binary() + " " + args + " >" + out.string() + " 2>" + err.string();
  Outcome r;
  const int raw = std::system(cmd.c_str());
  // std::system returns a wait status and not the exit code, so the code has to be extracted.
  // Anything but a normal exit becomes -1.
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  auto slurp = [](const fs::path& p) {
    std::ifstream in(p);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  r.out = slurp(out);
  r.err = slurp(err);
  return r;
}

}  // namespace

TEST(Rasterize, CallsPaintOnceOnTheBackgroundLayerWithThePictureRect) {
  int drawn = 0, measured = 0;
  tk::Rect seen;
  const auto rgba = app_icon::rasterize(6, 4, [&](const tk::Painter& p, const tk::Rect& r) {
    // A null draw list marks the measuring pass. Counting it apart lets the test require exactly
    // one real drawing.
    if (p.list == nullptr) {
      ++measured;
      return;
    }
    ++drawn;
    seen = r;
    p.rect_filled(tk::Rect::from_xyxy(0, 0, 3, 4), {}, tk::WHITE);
  });
  EXPECT_EQ(drawn, 1);
  EXPECT_LE(measured, 1);  // the first pass only measures text sizes
  EXPECT_EQ(seen, tk::Rect::from_xyxy(0, 0, 6, 4));
  ASSERT_EQ(rgba.size(), 6u * 4u * 4u);
  // Left half opaque white (the fringe's inner edge lies on the pixel centres
  // of the rectangle's edge), right half untouched and transparent.
  for (uint32_t y = 0; y < 4; ++y) {
    EXPECT_EQ(pixel(rgba, 6, 0, y), (std::array<uint8_t, 4>{255, 255, 255, 255}));
    // Column 2 is the last inside the rectangle, which ends at x = 3, so full white here shows
    // that antialiasing does not eat into the shape.
    EXPECT_EQ(pixel(rgba, 6, 2, y), (std::array<uint8_t, 4>{255, 255, 255, 255}));
    EXPECT_EQ(pixel(rgba, 6, 4, y), (std::array<uint8_t, 4>{0, 0, 0, 0}));
  }
}

TEST(Rasterize, SetsTextAtTheSizeItWasAskedFor) {
  // A size nothing preloads is baked between the passes, so the picture
  // equals one drawn in a context where that size was baked up front (and
  // not the nearest preloaded size scaled up).
  const tk::FontId font{41.5f, ui::theme::bold()};
  const auto paint = [&](const tk::Painter& p, const tk::Rect&) {
    p.text({4, 4}, tk::Align2::left_top(), "HLV", font, tk::WHITE);
  };
  const auto got = app_icon::rasterize(160, 80, paint);

  auto ctx = tk::headless::themed_context();
  // The font must be requested and flushed before the frame runs, so that its glyphs are in the
  // atlas when the text is laid out.
  tk::preload_font(*ctx, font);
  tk::flush_fonts(*ctx);
  app_icon::TextureMap textures;
  const tk::FrameOutput out = tk::run_frame(*ctx, tk::headless::screen(160, 80), [&](tk::Context& c) {
    paint(tk::layer_painter(c, tk::Layer::Background), tk::Rect{});
  });
  // The texture map starts empty, and the draw data refers to the atlas by id, so the updates have
  // to be applied before the frame is rasterized.
  app_icon::apply_updates(textures, app_icon::frame_texture_updates(out));
  const auto want = app_icon::rasterize_frame(160, 80, *out.draw_data, textures);

  ASSERT_EQ(got.size(), want.size());
  int inked = 0, worst = 0;
  for (size_t i = 0; i < got.size(); ++i) {
    worst = std::max(worst, std::abs(int(got[i]) - int(want[i])));
    // Every fourth byte is alpha. Counting well-covered pixels keeps two blank pictures from
    // passing as equal.
    if (i % 4 == 3) inked += got[i] > 128;
  }
  EXPECT_LE(worst, 1);
  EXPECT_GT(inked, 200);
}

TEST(Rasterize, FrameTextureUpdatesCarryTheWholeAtlasOncePerBuild) {
  auto ctx = tk::headless::themed_context();
  const tk::FrameInput in = tk::headless::screen(64, 64);
  const tk::FrameOutput first = tk::run_frame(*ctx, in, [](tk::Context&) {});
  const auto updates = app_icon::frame_texture_updates(first);
  ASSERT_EQ(updates.size(), 1u);
  EXPECT_EQ(updates[0].id, first.atlas.id);
  // An update without a position replaces the whole texture; one with a position would patch a
  // part of it.
  EXPECT_FALSE(updates[0].delta.pos.has_value());
  const auto* font = std::get_if<ui::FontImage>(&updates[0].delta.image);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->width, uint32_t(first.atlas.width));
  EXPECT_EQ(font->height, uint32_t(first.atlas.height));
  // The white pixel ImGui keeps in the atlas is full coverage.
  bool any_full = false;
  for (float c : font->coverage) any_full |= c == 1.0f;
  EXPECT_TRUE(any_full);
  // The same context draws again with nothing new to bake, so there is no atlas to upload a second
  // time.
  const tk::FrameOutput second = tk::run_frame(*ctx, in, [](tk::Context&) {});
  EXPECT_TRUE(app_icon::frame_texture_updates(second).empty());
}

TEST(WebIconPicture, DarkSquareWithAGlowingOrangeCrest) {
  const uint32_t S = 192;
  const auto rgba = app_icon::rasterize(S, S, [](const tk::Painter& p, const tk::Rect& r) { app_icon::render(p, r, 192); });
  ASSERT_EQ(rgba.size(), size_t(S) * S * 4);
  const std::array<uint8_t, 4> bg{8, 20, 43, 255};
  // The four corners and a point on the left edge must show the bare background, so the halo has
  // to end before it gets there.
  for (auto [x, y] : {std::pair{0u, 0u}, {S - 1, 0u}, {0u, S - 1}, {S - 1, S - 1}, {2u, 96u}})
    EXPECT_EQ(pixel(rgba, S, x, y), bg) << x << "," << y;
  // ASSERT stops at the first transparent pixel instead of reporting up to 36864 of them.
  for (size_t i = 3; i < rgba.size(); i += 4) ASSERT_EQ(rgba[i], 255) << "every pixel opaque";
  // Inside the outer hexagon, away from the letters: orange (red well above blue).
  const auto body = pixel(rgba, S, 96, 96 - 50);
  EXPECT_GT(body[0], 200);
  EXPECT_GT(body[0], body[2] + 100);
  // The halo brightens the background beside the hexagon's flank and fades out.
  const auto halo = pixel(rgba, S, 96 - 54, 96);
  const auto far = pixel(rgba, S, 8, 8);
  EXPECT_GT(luminance(halo), luminance(far) + 20);
  // Bytes are promoted to int, so the differences can go negative without wrapping. If blue rises
  // by 10 between the two points, red has to rise by more than 20, which a plain grey glow would
  // not do.
  EXPECT_GT(halo[0] - far[0], 2 * (halo[2] - far[2])) << "the glow adds orange light";
  // The letters are white in the crest's middle band.
  int white = 0;
  // A sum above 700 needs at least 191 in each channel (255 + 255 + 191 = 701), so orange cannot
  // count as white however bright it is.
  for (uint32_t x = 60; x < 132; ++x) white += luminance(pixel(rgba, S, x, 90)) > 700;
  EXPECT_GT(white, 6);
}

TEST(WebIcons, WritesBothSizesIntoANewNestedFolder) {
  TempDir tmp;
  // None of the three levels exists yet, so the call has to create the parents too.
  const fs::path dir = tmp.path / "a" / "b" / "c";
  const auto written = app_icon::make_web_icons(dir);
  ASSERT_TRUE(written.has_value()) << written.error();
  ASSERT_EQ(written->size(), 2u);
  EXPECT_EQ((*written)[0], dir / "icon-192.png");
  EXPECT_EQ((*written)[1], dir / "icon-512.png");
  for (int size : {192, 512}) {
    const Decoded d = decode(dir / ("icon-" + std::to_string(size) + ".png"));
    EXPECT_EQ(d.width, size);
    EXPECT_EQ(d.height, size);
    EXPECT_EQ(d.channels, 4);
    EXPECT_FALSE(d.is16);
  }
  // No partial file may stay behind beside a finished icon.
  EXPECT_FALSE(fs::exists(dir / "icon-192.png.part"));
}

TEST(WebIcons, ExistingFolderAndFilesAreReused) {
  TempDir tmp;
  // The text "old" is not a picture, so decoding a width of 192 afterwards proves that the file
  // was replaced. The second file shows that the folder is not emptied on the way.
  std::ofstream(tmp.path / "icon-192.png") << "old";
  std::ofstream(tmp.path / "keep.txt") << "keep";
  const auto written = app_icon::make_web_icons(tmp.path);
  ASSERT_TRUE(written.has_value()) << written.error();
  EXPECT_EQ(decode(tmp.path / "icon-192.png").width, 192);
  EXPECT_TRUE(fs::exists(tmp.path / "keep.txt"));
}

TEST(WebIcons, FailuresNameThePathAndTheSystemError) {
  TempDir tmp;
  std::ofstream(tmp.path / "plain") << "a file, not a folder";
  // A regular file stands where a parent folder is needed, which the system reports as "Not a
  // directory".
  const fs::path under_file = tmp.path / "plain" / "icons";
  const auto no_dir = app_icon::make_web_icons(under_file);
  ASSERT_FALSE(no_dir.has_value());
  EXPECT_EQ(no_dir.error(), "could not create " + under_file.string() + ": Not a directory");

  const auto file_as_dir = app_icon::make_web_icons(tmp.path / "plain");
  ASSERT_FALSE(file_as_dir.has_value());
  // rfind with position 0 matches only at the start, so this checks the prefix and leaves the
  // system's wording after the colon open.
  EXPECT_EQ(file_as_dir.error().rfind("could not create " + (tmp.path / "plain").string() + ": ", 0), 0u)
      << file_as_dir.error();

  // The 512 file cannot replace a folder: the 192 file stays, the message names 512.
  const fs::path dir = tmp.path / "out";
  fs::create_directories(dir / "icon-512.png");
  // The icons are written in order, 192 before 512, so a failure on the second comes after the
  // first is complete, and nothing is rolled back.
  const auto half = app_icon::make_web_icons(dir);
  ASSERT_FALSE(half.has_value());
  EXPECT_EQ(half.error().rfind("could not write " + (dir / "icon-512.png").string() + ": ", 0), 0u) << half.error();
  EXPECT_EQ(decode(dir / "icon-192.png").width, 192);
  EXPECT_TRUE(fs::is_directory(dir / "icon-512.png"));
}

TEST(WebIconsCommand, PrintsEachWrittenPathAndExitsZero) {
  TempDir tmp;
  const fs::path dir = tmp.path / "x" / "a" / "b";
  // The output files go to the temporary folder itself, because the target folder does not exist
  // until the binary creates it.
  const Outcome r = run_binary("--make-web-icons " + dir.string(), tmp.path);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "wrote " + (dir / "icon-192.png").string() + "\nwrote " + (dir / "icon-512.png").string() + "\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(decode(dir / "icon-512.png").width, 512);
}

TEST(WebIconsCommand, FailureGoesToStandardErrorWithStatusOne) {
  TempDir tmp;
  std::ofstream(tmp.path / "plain") << "x";
  const fs::path dir = tmp.path / "plain" / "icons";
  // Standard output must stay empty and the status 1 even though another option follows on the
  // same command line.
  const Outcome r = run_binary("--make-web-icons " + dir.string() + " --simulate 3", tmp.path);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "error: could not create " + dir.string() + ": Not a directory\n");
}

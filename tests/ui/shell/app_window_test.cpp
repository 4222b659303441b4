// The game's own binary in screenshot mode under a real (virtual) X server:
// the printed line, the exit status and the picture itself. Runs in the
// window.xvfb test; skips where there is no display.
#include <gtest/gtest.h>
#include <stb_image.h>
#include <sys/wait.h>

#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../../game_binary.hpp"

namespace {

namespace fs = std::filesystem;

bool have_display() {
  const char* d = std::getenv("DISPLAY");
  return d != nullptr && *d != '\0';
}

struct GameRun {
  int status = -1;
  std::string out;
  std::string err;
};

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The binary with an empty config folder, so no player's saves are touched.
GameRun run_game(const std::string& args, const fs::path& dir) {
  const fs::path out = dir / "out.txt";
  const fs::path err = dir / "err.txt";
  const std::string cmd = "XDG_CONFIG_HOME='" + (dir / "config").string() + "' " + game_binary() + " " +
                          args + " >'" + out.string() + "' 2>'" + err.string() + "'";
  const int raw = std::system(cmd.c_str());
  GameRun r;
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.out = slurp(out);
  r.err = slurp(err);
  return r;
}

struct Picture {
  int w = 0, h = 0;
  std::vector<uint8_t> rgba;
  std::array<uint8_t, 4> at(int x, int y) const {
    const std::size_t i = (std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
  }
};

Picture load(const fs::path& p) {
  Picture pic;
  int n = 0;
  if (uint8_t* data = stbi_load(p.c_str(), &pic.w, &pic.h, &n, 4)) {
    pic.rgba.assign(data, data + std::size_t(pic.w) * std::size_t(pic.h) * 4);
    stbi_image_free(data);
  }
  return pic;
}

struct Folder {
  fs::path dir;
  explicit Folder(const std::string& name) {
    dir = fs::temp_directory_path() / ("tw_shot_" + name + "_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  ~Folder() { fs::remove_all(dir); }
};

int channel_distance(std::array<uint8_t, 4> a, std::array<int, 3> b) {
  return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
}

TEST(WindowRunner, ScreenshotOfTheDemoGame) {
  if (!have_display()) GTEST_SKIP() << "no display";
  Folder f("demo");
  const fs::path png = f.dir / "s.png";
  const GameRun r = run_game("--demo --window 1600x960 --screenshot '" + png.string() + "'", f.dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "screenshot saved: " + png.string() + " (1600x960)\n");
  const Picture pic = load(png);
  ASSERT_EQ(pic.w, 1600);
  ASSERT_EQ(pic.h, 960);
  // The top bar's navy band along the top, the dock's darker band along the
  // bottom, the backdrop between them.
  EXPECT_LT(channel_distance(pic.at(800, 70), {10, 24, 50}), 60) << "top bar";
  EXPECT_LT(channel_distance(pic.at(800, 960 - 30), {15, 31, 61}), 60) << "dock bar";
  // The airline's orange crest plate at the left of the top bar is not navy.
  bool orange = false;
  for (int x = 0; x < 260 && !orange; ++x)
    for (int y = 10; y < 64 && !orange; ++y) {
      const auto p = pic.at(x, y);
      orange = p[0] > 180 && p[1] > 60 && p[1] < 170 && p[2] < 90;
    }
  EXPECT_TRUE(orange) << "the airline's colour on the identity plate";
  EXPECT_FALSE(std::filesystem::exists(f.dir / "config")) << "screenshot mode never saves";
}

TEST(WindowRunner, ScreenshotWithoutAGame) {
  if (!have_display()) GTEST_SKIP() << "no display";
  Folder f("nogame");
  const fs::path png = f.dir / "start.png";
  const GameRun r = run_game("--window 800x600 --screenshot '" + png.string() + "'", f.dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "screenshot saved: " + png.string() + " (800x600)\n");
  const Picture pic = load(png);
  EXPECT_EQ(pic.w, 800);
  EXPECT_EQ(pic.h, 600);
}

TEST(WindowRunner, ScreenshotToAnUnwritablePathFails) {
  if (!have_display()) GTEST_SKIP() << "no display";
  Folder f("unwritable");
  const GameRun r = run_game("--demo --window 640x480 --screenshot /dev/null/tw/s.png", f.dir);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err.rfind("could not write screenshot /dev/null/tw/s.png: ", 0), 0u) << r.err;
}

}  // namespace

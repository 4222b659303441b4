// The GL renderer's pure helpers everywhere; the real window (GLFW, Mesa)
// only where a display is given, as the CTest entry run under xvfb-run does.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "headless.hpp"
#include "ui/offscreen/app_icon.hpp"
#include "ui/offscreen/png.hpp"
#include "ui/offscreen/raster.hpp"
#include "ui/kit/theme.hpp"
#include "ui/tk/gl_renderer.hpp"
#include "ui/tk/window.hpp"

namespace ui::tk {
namespace {

// ---------------------------------------------------------------------------
// Helpers without GL.

TEST(GlRendererMath, ScissorBoxMatchesTheRasterizersPixelBox) {
  struct Case {
    const char* name;
    ImVec4 clip;
    ImVec2 pos, scale;
    ScissorBox want;
  };
  const Case cases[] = {
      {"whole screen", {0, 0, 320, 240}, {0, 0}, {1, 1}, {0, 0, 320, 240}},
      {"fractions widen outwards", {10.5f, 20.25f, 30.5f, 40.75f}, {0, 0}, {1, 1}, {10, 240 - 41, 21, 21}},
      {"cut to the framebuffer", {-50, -50, 1000, 1000}, {0, 0}, {1, 1}, {0, 0, 320, 240}},
      {"display position shifts", {110, 120, 130, 140}, {100, 100}, {1, 1}, {10, 240 - 40, 20, 20}},
      {"framebuffer scale", {10, 10, 20, 20}, {0, 0}, {2, 2}, {20, 240 - 40, 20, 20}},
      {"empty", {50, 50, 50, 80}, {0, 0}, {1, 1}, {}},
      {"inverted", {60, 50, 40, 80}, {0, 0}, {1, 1}, {}},
      {"off screen", {400, 10, 500, 20}, {0, 0}, {1, 1}, {}},
      {"nan side is skipped", {std::nanf(""), 0, 20, 20}, {0, 0}, {1, 1}, {0, 220, 20, 20}},
  };
  for (const Case& c : cases) {
    const ScissorBox got = scissor_box(c.clip, c.pos, c.scale, 320, 240);
    EXPECT_EQ(got.empty(), c.want.empty()) << c.name;
    if (c.want.empty()) continue;
    EXPECT_EQ(got.x, c.want.x) << c.name;
    EXPECT_EQ(got.y, c.want.y) << c.name;
    EXPECT_EQ(got.width, c.want.width) << c.name;
    EXPECT_EQ(got.height, c.want.height) << c.name;
  }
}

TEST(GlRendererMath, ProjectionMapsTheDisplayCornersToClipSpace) {
  const auto m = ortho_projection({100, 50}, {200, 100});
  const auto apply = [&](float x, float y) {
    return ImVec2(m[0] * x + m[4] * y + m[12], m[1] * x + m[5] * y + m[13]);
  };
  const ImVec2 top_left = apply(100, 50), bottom_right = apply(300, 150), centre = apply(200, 100);
  EXPECT_FLOAT_EQ(top_left.x, -1.0f);
  EXPECT_FLOAT_EQ(top_left.y, 1.0f);  // y points down on screen, up in clip space
  EXPECT_FLOAT_EQ(bottom_right.x, 1.0f);
  EXPECT_FLOAT_EQ(bottom_right.y, -1.0f);
  EXPECT_NEAR(centre.x, 0.0f, 1e-6f);
  EXPECT_NEAR(centre.y, 0.0f, 1e-6f);
}

TEST(GlRendererMath, FlipRowsReversesRowOrder) {
  struct Case {
    int w, h;
  };
  for (const Case c : {Case{3, 1}, Case{2, 2}, Case{1, 5}, Case{4, 3}}) {
    std::vector<uint8_t> px(std::size_t(c.w * c.h * 4));
    for (std::size_t i = 0; i < px.size(); ++i) px[i] = uint8_t(i);
    const std::vector<uint8_t> before = px;
    flip_rows(px, c.w, c.h);
    const std::size_t row = std::size_t(c.w) * 4;
    for (int y = 0; y < c.h; ++y)
      for (std::size_t k = 0; k < row; ++k)
        ASSERT_EQ(px[std::size_t(y) * row + k], before[std::size_t(c.h - 1 - y) * row + k]) << c.w << "x" << c.h;
  }
}

// A picture of w x h texels, zero but where `lit` says, as packed RGBA.
std::vector<uint8_t> texels_lit_where(int w, int h, const std::function<bool(int, int)>& lit) {
  std::vector<uint8_t> px(std::size_t(w * h * 4), 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (lit(x, y)) px[std::size_t((y * w + x) * 4 + (x + y) % 4)] = uint8_t(1 + (x * 7 + y) % 250);
  return px;
}

TEST(GlRendererMath, LitSpansFindEachRowsTexelsWithLight) {
  // Any byte counts: a texel of added light (alpha 0) is light too.
  const std::vector<uint8_t> px = texels_lit_where(8, 4, [](int x, int y) {
    return (y == 1 && (x == 2 || x == 5)) || (y == 2 && x == 0) || (y == 3 && x == 7);
  });
  const std::vector<LitSpan> got = lit_spans(px, 8, 4);
  ASSERT_EQ(got.size(), 4u);
  EXPECT_TRUE(got[0].dark());
  EXPECT_EQ(got[1].first, 2);
  EXPECT_EQ(got[1].last, 5);
  EXPECT_EQ(got[2].first, 0);
  EXPECT_EQ(got[2].last, 0);
  EXPECT_EQ(got[3].first, 7);
  EXPECT_EQ(got[3].last, 7);
  EXPECT_TRUE(lit_spans(px, 8, 5).empty()) << "fewer bytes than texels";
}

// Every pixel of a quad whose bilinear or nearest samples (rows and columns
// wrapping round) reach a texel with light lies in one of the boxes, and the
// boxes stay within the quad's pixels.
TEST(GlRendererMath, PictureBoxesHoldEveryPixelThatSamplesLight) {
  const int W = 64, H = 40;
  // An aircraft's shape: a slanted body, a wing below it, dark all round.
  const auto body = [](int x, int y) {
    return (std::abs(y - 14 - x / 6) <= 2 && x >= 6 && x <= 56) || (x >= 24 && x <= 34 && y >= 20 && y <= 30 - (x - 24) / 2);
  };
  struct Case {
    const char* name;
    std::function<bool(int, int)> lit;
    PictureQuad q;
    bool mostly_skipped;  // the boxes leave out much of the quad
  };
  const std::vector<Case> cases = {
      {"texel for pixel", body, {10, 20, 74, 60, 0, 0, 1, 1}, false},
      {"twice as large, on half pixels", body, {10.5f, 10.5f, 138.5f, 90.5f, 0, 0, 1, 1}, true},
      {"mirrored, off the pixel grid", body, {150.3f, 12.7f, 214.3f, 52.7f, 1, 0, 0, 1}, false},
      {"upside down", body, {5, 90, 69, 50, 0, 0, 1, 1}, false},
      {"scaled by 2.2", body, {160, 100, 300.8f, 188, 0, 0, 1, 1}, true},
      {"minified", body, {20.25f, 150.5f, 52.25f, 170.5f, 0, 0, 1, 1}, false},
      {"part of the picture", body, {0, 0, 100, 60, 0.25f, 0.1f, 0.75f, 0.9f}, true},
      {"light by the left edge", [](int x, int y) { return x == 0 && y == 20; }, {0, 0, 64, 40, 0, 0, 1, 1}, true},
      {"light by the top edge", [](int x, int y) { return x == 30 && y == 0; }, {0, 0, 64, 40, 0, 0, 1, 1}, true},
      {"light in one corner", [](int x, int y) { return x == 63 && y == 39; }, {3.5f, 3.5f, 131.5f, 83.5f, 0, 0, 1, 1}, true},
      {"light everywhere", [](int, int) { return true; }, {0, 0, 64, 40, 0, 0, 1, 1}, false},
  };
  for (const Case& c : cases) {
    const std::vector<LitSpan> spans = lit_spans(texels_lit_where(W, H, c.lit), W, H);
    std::vector<PixelBox> boxes;
    ASSERT_TRUE(picture_boxes(c.q, spans, W, boxes)) << c.name;
    EXPECT_LE(boxes.size(), std::size_t(PICTURE_BOXES)) << c.name;
    const int px0 = int(std::floor(std::min(c.q.x0, c.q.x1))), px1 = int(std::ceil(std::max(c.q.x0, c.q.x1)));
    const int py0 = int(std::floor(std::min(c.q.y0, c.q.y1))), py1 = int(std::ceil(std::max(c.q.y0, c.q.y1)));
    int64_t boxed = 0;
    for (const PixelBox& b : boxes) {
      EXPECT_FALSE(b.empty()) << c.name;
      EXPECT_TRUE(b.x0 >= px0 && b.x1 <= px1 && b.y0 >= py0 && b.y1 <= py1) << c.name;
      boxed += int64_t(b.width()) * b.height();
    }
    const auto lit_at = [&](int x, int y) {
      x = ((x % W) + W) % W;
      y = ((y % H) + H) % H;
      return !spans[std::size_t(y)].dark() && c.lit(x, y);
    };
    for (int y = py0; y < py1; ++y)
      for (int x = px0; x < px1; ++x) {
        const double s = (c.q.u0 + (x + 0.5 - c.q.x0) / (c.q.x1 - c.q.x0) * (c.q.u1 - c.q.u0)) * W;
        const double t = (c.q.v0 + (y + 0.5 - c.q.y0) / (c.q.y1 - c.q.y0) * (c.q.v1 - c.q.v0)) * H;
        const int bs = int(std::floor(s - 0.5)), bt = int(std::floor(t - 0.5));
        const bool reaches = lit_at(int(std::floor(s)), int(std::floor(t))) || lit_at(bs, bt) ||
                             lit_at(bs + 1, bt) || lit_at(bs, bt + 1) || lit_at(bs + 1, bt + 1);
        if (!reaches) continue;
        const bool in_box = std::any_of(boxes.begin(), boxes.end(), [&](const PixelBox& b) {
          return x >= b.x0 && x < b.x1 && y >= b.y0 && y < b.y1;
        });
        ASSERT_TRUE(in_box) << c.name << ": pixel " << x << "," << y << " samples light";
      }
    if (c.mostly_skipped) {
      EXPECT_LT(boxed, int64_t(px1 - px0) * (py1 - py0) * 3 / 4) << c.name;
    }
  }
}

TEST(GlRendererMath, PictureBoxesLeaveQuadsTheyCannotMapWhole) {
  const std::vector<LitSpan> spans = lit_spans(texels_lit_where(16, 8, [](int x, int) { return x == 8; }), 16, 8);
  const std::vector<LitSpan> dark = lit_spans(texels_lit_where(16, 8, [](int, int) { return false; }), 16, 8);
  std::vector<PixelBox> boxes;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    PictureQuad q;
  };
  for (const Case& c : {Case{"repeating", {0, 0, 32, 16, 0, 0, 2, 1}},
                        Case{"coordinates below zero", {0, 0, 32, 16, -0.5f, 0, 1, 1}},
                        Case{"no width", {5, 0, 5, 16, 0, 0, 1, 1}},
                        Case{"no height", {0, 3, 32, 3, 0, 0, 1, 1}},
                        Case{"not a number", {0, 0, nan, 16, 0, 0, 1, 1}},
                        Case{"far away", {0, 0, 3e9f, 16, 0, 0, 1, 1}}})
    EXPECT_FALSE(picture_boxes(c.q, spans, 16, boxes)) << c.name;
  EXPECT_FALSE(picture_boxes({0, 0, 32, 16, 0, 0, 1, 1}, {}, 16, boxes)) << "no rows";
  ASSERT_TRUE(picture_boxes({0, 0, 32, 16, 0, 0, 1, 1}, dark, 16, boxes));
  EXPECT_TRUE(boxes.empty()) << "a picture without light is not drawn at all";
}

TEST(GlRendererMath, AtlasTexelsUseTheRasterizersCoverageRule) {
  // Atlas texels are (c, c, c, c); the uploaded ones are premultiplied white
  // with the same alpha the rasterizer gives a font image of coverage c / 255.
  std::vector<uint8_t> atlas;
  for (int c = 0; c < 256; ++c) atlas.insert(atlas.end(), {uint8_t(c), uint8_t(c), uint8_t(c), uint8_t(c)});
  const auto texels = atlas_texels(atlas);
  ASSERT_EQ(texels.size(), atlas.size());
  for (int c = 0; c < 256; ++c) {
    const uint8_t want = app_icon::coverage_alpha(float(c) / 255.0f);
    for (int ch = 0; ch < 4; ++ch) ASSERT_EQ(texels[std::size_t(c * 4 + ch)], want) << "coverage " << c;
  }
  EXPECT_EQ(texels[0], 0);
  EXPECT_EQ(texels[255 * 4], 255);
  EXPECT_GT(texels[64 * 4], 64);  // the gamma lifts thin strokes
}

TEST(GlRendererMath, SingleChannelAtlasTexelsMatchTheRgbaOnes) {
  // The atlas uploaded as one coverage byte a texel, read back as (c, c, c,
  // c), must hold what the RGBA upload holds in each of its channels.
  std::vector<uint8_t> coverage, rgba;
  for (int c = 0; c < 256; ++c) {
    coverage.push_back(uint8_t(c));
    rgba.insert(rgba.end(), {uint8_t(c), uint8_t(c), uint8_t(c), uint8_t(c)});
  }
  const auto grey = atlas_coverage_texels(coverage);
  const auto full = atlas_texels(rgba);
  ASSERT_EQ(grey.size(), coverage.size());
  for (std::size_t i = 0; i < grey.size(); ++i) ASSERT_EQ(grey[i], full[4 * i + 3]) << "coverage " << i;
  EXPECT_TRUE(atlas_coverage_texels({}).empty());
}

TEST(WindowLoop, WaitTimeFollowsTheRepaintRequest) {
  struct Case {
    const char* name;
    double now, last, after;
    std::optional<double> want;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {"at once", 10.0, 10.0, 0.0, 0.0},
      {"later", 10.0, 10.0, 0.25, 0.25},
      {"part of it gone", 10.1, 10.0, 0.25, 0.15},
      {"overdue", 11.0, 10.0, 0.25, 0.0},
      {"nothing asked: input only", 10.0, 10.0, inf, std::nullopt},
      {"nan is nothing asked", 10.0, 10.0, std::nan(""), std::nullopt},
      {"negative is at once", 10.0, 10.0, -3.0, 0.0},
  };
  for (const Case& c : cases) {
    const auto got = wait_time(c.now, c.last, c.after);
    ASSERT_EQ(got.has_value(), c.want.has_value()) << c.name;
    if (got) {
      EXPECT_NEAR(*got, *c.want, 1e-9) << c.name;
    }
  }
}

TEST(WindowLoop, FixedFrameTimesPlayTheSameFramesWhateverThePace) {
  const auto hook = fixed_frame_times(0.02);
  for (int n = 1; n <= 3; ++n) {
    FrameInput in;
    in.time = 1234.5;  // the machine's clock, overridden
    in.dt = 0.3f;
    hook(in);
    ASSERT_TRUE(in.time.has_value());
    EXPECT_DOUBLE_EQ(*in.time, 0.02 * n);
    EXPECT_FLOAT_EQ(in.dt, 0.02f);
  }
}

// ---------------------------------------------------------------------------
// The real window.

bool have_display() {
  const char* d = std::getenv("DISPLAY");
  return d != nullptr && *d != '\0';
}

// A frame's screenshot, once delivered, is kept and the window closed; a run
// that never gets one still ends after `last_frame` frames.
void keep_shot_and_close(Viewport& vp, std::optional<ColorImage>& shot, uint64_t last_frame = 100) {
  if (!vp.screenshots.empty()) {
    shot = vp.screenshots.front();
    vp.send(ViewportCommand::Close);
  }
  if (vp.frame_nr > last_frame) vp.send(ViewportCommand::Close);
}

// The first magenta pixel (a clear colour or a paint that must not show), if any.
std::optional<std::size_t> first_magenta(const ColorImage& shot) {
  const std::vector<uint8_t> px = shot.to_bytes();
  for (std::size_t i = 0; i + 3 < px.size(); i += 4)
    if (px[i] > 200 && px[i + 1] < 30 && px[i + 2] > 200) return i / 4;
  return std::nullopt;
}

// Restores an environment variable when the scope ends.
struct EnvGuard {
  std::string name;
  std::optional<std::string> old;
  explicit EnvGuard(std::string n) : name(std::move(n)) {
    if (const char* v = std::getenv(name.c_str())) old = v;
  }
  ~EnvGuard() {
    if (old) setenv(name.c_str(), old->c_str(), 1);
    else unsetenv(name.c_str());
  }
};

const ImTextureID CHECKER_ID = reinterpret_cast<ImTextureID>(intptr_t(0x7001));
const ImTextureID PICTURE_ID = reinterpret_cast<ImTextureID>(intptr_t(0x7002));

// A 2x2 premultiplied picture: opaque orange, half-transparent blue, an
// additive glow and clear.
app_icon::TextureUpdate checker_update() {
  ColorImage img;
  img.width = 2;
  img.height = 2;
  img.pixels = {{{255, 138, 31, 255}}, {{20, 60, 128, 128}}, {{90, 40, 0, 0}}, {{0, 0, 0, 0}}};
  return {CHECKER_ID, app_icon::ImageDelta{img, std::nullopt}};
}

// Shapes, text, a custom texture and enough little squares to pass 64K
// vertices in one list (so a draw command starts at a vertex offset).
void paint_scene(const Painter& p) {
  p.rect_filled(Rect::from_xyxy(0, 0, 320, 240), CornerRadius{}, theme::APP_BACKGROUND);
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 120; ++x) {
      const float fx = 4.0f + float(x) * 2.6f, fy = 150.0f + float(y) * 1.1f;
      const auto shade = uint8_t(60 + (x * 3 + y * 2) % 150);
      p.rect_filled(Rect::from_xyxy(fx, fy, fx + 1.6f, fy + 0.8f), CornerRadius{}, Color32::from_rgb(shade, 40, 90));
    }
  p.rect_filled(Rect::from_xyxy(16, 16, 150, 70), CornerRadius{8.0f, 8.0f, 8.0f, 8.0f}, theme::ACCENT_ORANGE);
  p.circle_filled({230, 50}, 30, Color32::from_rgba_premultiplied(30, 80, 160, 160));
  p.circle_filled({250, 70}, 24, Color32{120, 60, 0, 0});  // additive glow
  p.line_segment({20, 130}, {300, 90}, Stroke{3.0f, theme::TEXT_PRIMARY});
  p.text({20, 78}, Align2::left_top(), "Halcyra Vantor", FontId{22.0f, theme::bold()}, theme::TEXT_PRIMARY);
  p.text({300, 100}, Align2{Align::Max, Align::Min}, "€ 1,250 · 8×", FontId{14.0f, theme::semibold()}, theme::ACCENT_ORANGE);
  if (p.list != nullptr) p.list->AddImage(CHECKER_ID, {180, 100}, {240, 140});
}

// The same scene through the offscreen rasterizer: straight RGBA bytes.
std::vector<uint8_t> headless_scene(bool& used_vtx_offset) {
  auto ctx = headless::themed_context();
  const FrameInput in = headless::screen(320, 240);
  app_icon::TextureMap textures;
  // The first frame asks for the text sizes, the second draws with them baked.
  FrameOutput out = run_frame(*ctx, in, [&](Context& c) { paint_scene(layer_painter(c, Layer::Background)); });
  app_icon::apply_updates(textures, app_icon::frame_texture_updates(out));
  out = run_frame(*ctx, in, [&](Context& c) { paint_scene(layer_painter(c, Layer::Background)); });
  auto updates = app_icon::frame_texture_updates(out);
  updates.push_back(checker_update());
  app_icon::apply_updates(textures, updates);
  used_vtx_offset = false;
  for (int n = 0; n < out.draw_data->CmdListsCount; ++n)
    for (const ImDrawCmd& cmd : out.draw_data->CmdLists[n]->CmdBuffer) used_vtx_offset |= cmd.VtxOffset > 0;
  return app_icon::rasterize_frame(320, 240, *out.draw_data, textures);
}

// A display that can only be drawn for in software gets GLX (whose software
// frames reach the server through shared memory), any other EGL; what the
// player asks for decides outright.
TEST(WindowLoop, SoftwareDisplaysGetGlxTheRestEgl) {
  struct Case {
    std::string_view asked;
    std::string_view always_software;
    std::optional<bool> direct;
    GlApi want;
  };
  const Case cases[] = {
      {"", "", true, GlApi::Egl},          {"", "", false, GlApi::Glx},
      {"", "", std::nullopt, GlApi::Egl},  {"", "1", true, GlApi::Glx},
      {"", "true", std::nullopt, GlApi::Glx}, {"", "yes", true, GlApi::Glx},
      {"", "0", true, GlApi::Egl},         {"", "false", false, GlApi::Glx},
      {"glx", "", true, GlApi::Glx},       {"egl", "", false, GlApi::Egl},
      {"egl", "1", false, GlApi::Egl},     {"vulkan", "", true, GlApi::Egl},
      {"vulkan", "", false, GlApi::Glx},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "asked '" << c.asked << "', software '" << c.always_software << "', direct "
                                    << (c.direct ? (*c.direct ? "yes" : "no") : "unknown"));
    EXPECT_EQ(x11_gl_api(c.asked, c.always_software, c.direct), c.want);
  }
}

// Only a software rasteriser's frames are copied out of the kept back buffer.
TEST(WindowLoop, OnlyMesasSoftwareRasterisersKeepTheLastFrame) {
  const std::pair<std::string_view, bool> cases[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
      {"softpipe", true},
      {"Software Rasterizer", true},
      {"Mesa DRI swrast", true},
      {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
      {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false},
      {"", false},
  };
  for (const auto& [name, want] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(software_rasterizer(name), want);
  }
}

TEST(WindowRunner, AMissingDisplayIsReportedAsText) {
  EnvGuard display("DISPLAY");
  EnvGuard wayland("WAYLAND_DISPLAY");
  setenv("DISPLAY", ":4711", 1);  // no server answers there
  unsetenv("WAYLAND_DISPLAY");
  bool created = false;
  const auto result = run_native("Halcyra Vantor", WindowOptions{}, [&](Context&) {
    created = true;
    return App{};
  });
  ASSERT_FALSE(result.has_value());
  EXPECT_NE(result.error().find("GLFW"), std::string::npos) << result.error();
  EXPECT_FALSE(created);
}

// Without a working EGL (here: no EGL driver to be found) the window still
// opens, through GLX; asked for outright, GLX serves as well.
TEST(WindowRunner, OpensThroughGlxWhenEglFailsOrGlxIsAskedFor) {
  if (!have_display()) GTEST_SKIP() << "no DISPLAY (the xvfb-run CTest entry runs this)";
  for (const char* how : {"no EGL driver", "TARNWICK_GL=glx"}) {
    EnvGuard vendors("__EGL_VENDOR_LIBRARY_FILENAMES");
    EnvGuard api("TARNWICK_GL");
    if (std::string_view(how) == "no EGL driver") setenv("__EGL_VENDOR_LIBRARY_FILENAMES", "/nonexistent.json", 1);
    else setenv("TARNWICK_GL", "glx", 1);
    WindowOptions opts;
    opts.inner_size = {160, 120};
    std::optional<ColorImage> shot;
    const auto result = run_native("Halcyra Vantor", opts, [&](Context&) {
      App app;
      app.clear_color = {0.0f, 1.0f, 0.0f, 1.0f};
      app.update = [&](Context& c, Viewport& vp) {
        if (vp.frame_nr == 1) vp.send(ViewportCommand::Screenshot);
        keep_shot_and_close(vp, shot, 20);
        request_repaint(c);
      };
      return app;
    });
    ASSERT_TRUE(result.has_value()) << how << ": " << result.error();
    ASSERT_TRUE(shot.has_value()) << how;
    const std::vector<uint8_t> px = shot->to_bytes();
    ASSERT_GE(px.size(), 4u);
    EXPECT_EQ(px[1], 255) << how;  // the clear colour reached the screen
  }
}

// Sizes the platform cannot make are refused before it is even started: the
// message is ours, not GLFW's, and no window or context is made.
TEST(WindowRunner, SizesBeyondThePlatformAreRefusedUnopened) {
  EXPECT_TRUE(window_size_ok({16384.0f, 16384.0f}));
  EXPECT_TRUE(window_size_ok({1.0f, 240.0f}));
  EnvGuard display("DISPLAY");
  EnvGuard wayland("WAYLAND_DISPLAY");
  setenv("DISPLAY", ":4711", 1);  // a window attempt would fail with GLFW's text
  unsetenv("WAYLAND_DISPLAY");
  const float nan = std::nanf("");
  struct Case {
    ImVec2 size;
    std::optional<ImVec2> min;
  };
  const Case cases[] = {
      {{16385.0f, 300.0f}, std::nullopt}, {{300.0f, 16385.0f}, std::nullopt}, {{1e38f, 1e38f}, std::nullopt},
      {{65537.0f, 300.0f}, std::nullopt}, {{0.0f, 300.0f}, std::nullopt},      {{nan, 300.0f}, std::nullopt},
      {{1600.0f, 960.0f}, ImVec2{20000.0f, 700.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.size.x << "x" << c.size.y);
    EXPECT_FALSE(window_size_ok(c.min ? *c.min : c.size));
    WindowOptions opts;
    opts.inner_size = c.size;
    opts.min_inner_size = c.min;
    bool created = false;
    const auto result = run_native("Halcyra Vantor", opts, [&](Context&) {
      created = true;
      return App{};
    });
    ASSERT_FALSE(result.has_value());
    EXPECT_NE(result.error().find("window size"), std::string::npos) << result.error();
    EXPECT_NE(result.error().find("outside 1 to 16384 points per side"), std::string::npos) << result.error();
    EXPECT_FALSE(created);
  }
}

TEST(WindowRunner, ScreenshotMatchesTheOffscreenRasterizer) {
  if (!have_display()) GTEST_SKIP() << "no DISPLAY (the xvfb-run CTest entry runs this)";

  WindowOptions opts;
  opts.inner_size = {320, 240};
  opts.resizable = false;
  std::optional<ColorImage> shot;
  ImVec2 seen_size{};
  int exits = 0, saves = 0, created = 0;
  uint64_t last_frame = 0;
  const auto result = run_native("Halcyra Vantor", opts, [&](Context& ctx) {
    created++;
    theme::install(ctx);
    App app;
    app.clear_color = {1.0f, 0.0f, 1.0f, 1.0f};  // covered entirely by the scene
    app.update = [&](Context& c, Viewport& vp) {
      last_frame = vp.frame_nr;
      seen_size = vp.inner_size;
      if (vp.frame_nr == 1) {
        const std::vector<app_icon::TextureUpdate> ups{checker_update()};
        apply_updates(*vp.renderer, ups);
      }
      paint_scene(layer_painter(c, Layer::Background));
      // Frames come only when asked for: nothing else moves under Xvfb.
      request_repaint(c);
      if (vp.frame_nr == 4) vp.send(ViewportCommand::Screenshot);
      keep_shot_and_close(vp, shot);
    };
    app.save = [&] { saves++; };
    app.on_exit = [&] {
      exits++;
      EXPECT_GE(saves, 1);  // the last save comes before the exit hook
    };
    return app;
  });
  ASSERT_TRUE(result.has_value()) << result.error();
  EXPECT_EQ(created, 1);
  EXPECT_EQ(exits, 1);
  EXPECT_EQ(last_frame, 5u);  // delivered in the frame after the request
  EXPECT_EQ(seen_size.x, 320.0f);
  EXPECT_EQ(seen_size.y, 240.0f);
  ASSERT_TRUE(shot.has_value());
  ASSERT_EQ(shot->width, 320u);
  ASSERT_EQ(shot->height, 240u);

  const auto out_dir = std::filesystem::temp_directory_path() / "tw_window_test";
  std::filesystem::create_directories(out_dir);
  ASSERT_TRUE(png::save_png(out_dir / "window.png", *shot).has_value());

  bool used_vtx_offset = false;
  const std::vector<uint8_t> want = headless_scene(used_vtx_offset);
  EXPECT_TRUE(used_vtx_offset) << "the scene should pass 64K vertices in one list";
  ASSERT_EQ(want.size(), std::size_t(320) * 240 * 4);
  ASSERT_TRUE(png::save_png(out_dir / "headless.png", ColorImage::from_rgba(320, 240, want)).has_value());

  const std::vector<uint8_t> got = shot->to_bytes();
  double sum = 0.0;
  int worst = 0;
  std::size_t off_by_much = 0;
  for (std::size_t i = 0; i < got.size(); ++i) {
    const int d = std::abs(int(got[i]) - int(want[i]));
    sum += d;
    worst = std::max(worst, d);
    off_by_much += d > 48;
  }
  const double mean = sum / double(got.size());
  EXPECT_LT(mean, 1.0) << "worst " << worst;
  // Edges may round a pixel differently; a shifted or missing shape would not.
  EXPECT_LT(off_by_much, got.size() / 500) << "mean " << mean << " worst " << worst;
  // The clear colour must not show anywhere: the scene is opaque.
  EXPECT_EQ(first_magenta(*shot), std::nullopt);
}

// What `paint` draws, through the offscreen rasterizer, as the window should
// show it: the second of two frames (the first asks for its text sizes),
// with `checker` under CHECKER_ID.
std::vector<uint8_t> rasterized(const std::function<void(Context&)>& paint,
                                const app_icon::TextureUpdate& checker = checker_update()) {
  auto ctx = headless::themed_context();
  const FrameInput in = headless::screen(320, 240);
  app_icon::TextureMap textures;
  FrameOutput out;
  for (int i = 0; i < 2; ++i) {
    out = run_frame(*ctx, in, paint);
    auto updates = app_icon::frame_texture_updates(out);
    if (i == 0) updates.push_back(checker);
    app_icon::apply_updates(textures, updates);
  }
  return app_icon::rasterize_frame(320, 240, *out.draw_data, textures);
}

// How far the window's bytes are from the rasterizer's: the mean difference
// of a channel, and how many channels are off by much (edges may round a
// pixel differently; a shifted or missing shape would not).
struct Difference {
  double mean = 0.0;
  std::size_t off_by_much = 0;
};
Difference difference(const std::vector<uint8_t>& got, const std::vector<uint8_t>& want) {
  Difference d;
  if (got.size() != want.size() || want.empty()) return {255.0, want.size()};
  double sum = 0.0;
  for (std::size_t i = 0; i < got.size(); ++i) {
    const int k = std::abs(int(got[i]) - int(want[i]));
    sum += k;
    d.off_by_much += k > 48;
  }
  d.mean = sum / double(got.size());
  return d;
}

// The scene again through cached layers, as the window runner keeps them:
// the whole scene in one opaque layer (its texture painted by an offscreen
// pass, drawn without blending), an opaque orange badge on half pixels
// (blended, its edges partly covered), and an additive glow in a sparse
// layer, painted at full strength and tinted to half. Headless the same goes
// in place, the glow painted at half.
void paint_layered_scene(const Painter& p, bool offscreen) {
  cached_layer(p, Id::make("scene"), Rect::from_xyxy(0, 0, 320, 240), Id::make("still"), paint_scene,
               {.opaque = true});
  const Rect badge = Rect::from_xyxy(200.5f, 20.5f, 300.5f, 60.5f);
  cached_layer(
      p, Id::make("badge"), badge, Id::make("still"),
      [&](const Painter& q) { q.rect_filled(badge, {}, Color32::from_rgb(230, 120, 30)); }, {.opaque = true});
  cached_layer(
      p, Id::make("glow"), Rect::from_xyxy(0, 0, 320, 240), Id::make("still"),
      [&](const Painter& q) { q.circle_filled({80, 180}, 40.0f, offscreen ? Color32{200, 160, 40, 0} : Color32{100, 80, 20, 0}); },
      {.tint = offscreen ? Color32{128, 128, 128, 0} : WHITE, .sparse = true});
}

// A 320x240 window over magenta that runs `body` each frame, shot at frame
// 6: late enough that its layers stand and are only shown.
std::optional<ColorImage> scene_shot(const std::function<void(Context&, Viewport&)>& body) {
  WindowOptions opts;
  opts.inner_size = {320, 240};
  opts.resizable = false;
  std::optional<ColorImage> shot;
  const auto result = run_native("Halcyra Vantor", opts, [&](Context& ctx) {
    theme::install(ctx);
    App app;
    app.clear_color = {1.0f, 0.0f, 1.0f, 1.0f};
    app.update = [&](Context& c, Viewport& vp) {
      body(c, vp);
      request_repaint(c);
      if (vp.frame_nr == 6) vp.send(ViewportCommand::Screenshot);
      keep_shot_and_close(vp, shot);
    };
    return app;
  });
  EXPECT_TRUE(result.has_value()) << (result ? "" : result.error());
  return shot;
}

// The window's picture of the layered scene over a blue list, the clear
// colour magenta, its opaque layer shown by the texel program or by the
// general one, its texels in BGRA order or in RGBA. `textures`: the
// renderer's textures at the shot.
std::optional<ColorImage> layered_shot(bool texel_program, bool bgra = true,
                                       std::map<ImTextureID, GlTexture>* textures = nullptr) {
  return scene_shot([&](Context& c, Viewport& vp) {
    vp.renderer->texel_program_on = texel_program;
    vp.renderer->window_bgra = bgra;
    if (vp.frame_nr == 1) {
      const std::vector<app_icon::TextureUpdate> ups{checker_update()};
      apply_updates(*vp.renderer, ups);
    }
    EXPECT_TRUE(offscreen_layers(c));
    // A list that ends untextured before the one with the layers: its
    // program must not carry over.
    layer_painter(c, Layer::Background).rect_filled(Rect::from_xyxy(0, 0, 320, 240), {}, theme::ACCENT_BLUE);
    paint_layered_scene(layer_painter(c, Layer::Foreground), true);
    if (vp.frame_nr == 6 && textures != nullptr) *textures = vp.renderer->textures;
  });
}

TEST(WindowRunner, CachedLayersMatchTheOffscreenRasterizer) {
  if (!have_display()) GTEST_SKIP() << "no DISPLAY (the xvfb-run CTest entry runs this)";
  const std::optional<ColorImage> shot = layered_shot(true);
  ASSERT_TRUE(shot.has_value());

  const std::vector<uint8_t> want = rasterized([](Context& c) {
    layer_painter(c, Layer::Background).rect_filled(Rect::from_xyxy(0, 0, 320, 240), {}, theme::ACCENT_BLUE);
    paint_layered_scene(layer_painter(c, Layer::Foreground), false);
  });
  const Difference d = difference(shot->to_bytes(), want);
  EXPECT_LT(d.mean, 1.0);
  EXPECT_LT(d.off_by_much, want.size() / 500);
  EXPECT_EQ(first_magenta(*shot), std::nullopt);
}

// An opaque layer is drawn from its texels alone: the picture is the
// general program's, to the byte (a row or texel off would show). Both in
// RGBA order: the general program does not take the other.
TEST(WindowRunner, OpaqueLayersShowTheirTexelsAsTheGeneralProgramDoes) {
  if (!have_display()) GTEST_SKIP() << "no DISPLAY (the xvfb-run CTest entry runs this)";
  const std::optional<ColorImage> copied = layered_shot(true, false);
  const std::optional<ColorImage> drawn = layered_shot(false, false);
  ASSERT_TRUE(copied.has_value());
  ASSERT_TRUE(drawn.has_value());
  EXPECT_EQ(copied->to_bytes(), drawn->to_bytes());
}

// Opaque layers keep their texels in BGRA order, the translucent glow in
// RGBA; the picture is the same either way, but for a rounding here and there
// (a channel swapped or a row flipped would be far off), the blended badge
// too.
TEST(WindowRunner, AnOpaqueLayerInBgraOrderShowsWhatItShowsInRgba) {
  if (!have_display()) GTEST_SKIP() << "no DISPLAY (the xvfb-run CTest entry runs this)";
  std::map<ImTextureID, GlTexture> textures;
  const std::optional<ColorImage> bgra = layered_shot(true, true, &textures);
  const std::optional<ColorImage> rgba = layered_shot(true, false);
  ASSERT_TRUE(bgra.has_value());
  ASSERT_TRUE(rgba.has_value());
  std::size_t in_bgra = 0, in_rgba = 0;
  for (const auto& [id, t] : textures)
    if (t.bottom_up) ++(t.window_order ? in_bgra : in_rgba);
  EXPECT_EQ(in_bgra, 2u) << "the opaque scene and the badge";
  EXPECT_EQ(in_rgba, 1u) << "the additive glow";
  const Difference d = difference(bgra->to_bytes(), rgba->to_bytes());
  EXPECT_LT(d.mean, 0.05);
  EXPECT_EQ(d.off_by_much, 0u);
}

// Under a software driver a layer is sampled, from the frame after its pass
// painted it, from a copy of its texels that no scene of the driver drew
// into (sampling the painted one waits for all drawing before it, every
// frame). The picture is the one without the copy, to the byte.
TEST(WindowRunner, APaintedLayerIsSampledFromAnExactCopy) {
  if (!have_display()) GTEST_SKIP() << "no DISPLAY (the xvfb-run CTest entry runs this)";
  // The GL texture each layer was painted into, and the renderer's textures at the shot.
  const auto shot = [](bool software, std::map<ImTextureID, uint32_t>* painted,
                       std::map<ImTextureID, GlTexture>* later) {
    return scene_shot([=](Context& c, Viewport& vp) {
      vp.renderer->software = software && vp.renderer->software;
      layer_painter(c, Layer::Background).rect_filled(Rect::from_xyxy(0, 0, 320, 240), {}, theme::ACCENT_BLUE);
      paint_layered_scene(layer_painter(c, Layer::Foreground), true);
      if (painted != nullptr)
        for (const auto& [id, t] : vp.renderer->textures)
          if (t.painted) painted->try_emplace(id, t.name);
      if (vp.frame_nr == 6 && later != nullptr) *later = vp.renderer->textures;
    });
  };
  std::map<ImTextureID, uint32_t> painted;
  std::map<ImTextureID, GlTexture> later;
  const std::optional<ColorImage> copied = shot(true, &painted, &later);
  const std::optional<ColorImage> sampled_as_painted = shot(false, nullptr, nullptr);
  ASSERT_TRUE(copied.has_value());
  ASSERT_TRUE(sampled_as_painted.has_value());
  EXPECT_EQ(copied->to_bytes(), sampled_as_painted->to_bytes());
  EXPECT_FALSE(painted.empty()) << "the layers' passes painted them";
  for (const auto& [id, name] : painted) {
    ASSERT_TRUE(later.contains(id));
    EXPECT_FALSE(later.at(id).painted);
    EXPECT_NE(later.at(id).name, name) << "sampled from a copy";
  }
}

// A 48x32 picture of premultiplied texels, every channel and alpha varying
// (a swapped channel shows), patched later in its middle when `patch`.
app_icon::TextureUpdate picture_update(bool patch) {
  const uint32_t w = patch ? 12 : 48, h = patch ? 8 : 32;
  ColorImage img;
  img.width = w;
  img.height = h;
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      const auto a = uint8_t(patch ? 255 : 80 + (x * 7 + y * 5) % 176);
      const auto c = [&](uint32_t k) { return uint8_t(k % (uint32_t(a) + 1)); };
      img.pixels.push_back({c(x * 37 + 11), c(y * 53 + 90), c(x * 13 + y * 29), a});
    }
  std::optional<std::array<uint32_t, 2>> at;
  if (patch) at = std::array<uint32_t, 2>{18, 12};
  return {PICTURE_ID, app_icon::ImageDelta{img, at}};
}

// The picture over a blue ground untinted (twice its size, on half pixels),
// faded to 60 % and tinted orange; patched at frame 4, after the tinted
// draws have sampled it. `textures`: the renderer's at the shot.
std::optional<ColorImage> picture_shot(bool bgra, std::map<ImTextureID, GlTexture>* textures = nullptr) {
  return scene_shot([&](Context& c, Viewport& vp) {
    vp.renderer->window_bgra = bgra;
    if (vp.frame_nr == 1 || vp.frame_nr == 4) {
      const std::vector<app_icon::TextureUpdate> ups{picture_update(vp.frame_nr == 4)};
      apply_updates(*vp.renderer, ups);
    }
    ImDrawList& l = *layer_painter(c, Layer::Background).list;
    l.AddRectFilled({0, 0}, {320, 240}, IM_COL32(20, 50, 120, 255));
    l.AddImage(PICTURE_ID, {10.5f, 10.5f}, {106.5f, 74.5f});
    l.AddImage(PICTURE_ID, {130, 10}, {178, 42}, {0, 0}, {1, 1}, IM_COL32(153, 153, 153, 153));
    l.AddImage(PICTURE_ID, {200, 10}, {296, 74}, {0, 0}, {1, 1}, IM_COL32(255, 140, 30, 255));
    if (vp.frame_nr == 6 && textures != nullptr) *textures = vp.renderer->textures;
  });
}

// Colour pictures keep their texels in the window's order and are shown by
// the texel program; a tinted draw samples their RGBA copy, which follows a
// patch. The picture is the one RGBA texels give, to the byte.
TEST(WindowRunner, PicturesInBgraOrderShowWhatTheyShowInRgba) {
  if (!have_display()) GTEST_SKIP() << "no DISPLAY (the xvfb-run CTest entry runs this)";
  std::map<ImTextureID, GlTexture> textures;
  const std::optional<ColorImage> bgra = picture_shot(true, &textures);
  const std::optional<ColorImage> rgba = picture_shot(false);
  ASSERT_TRUE(bgra.has_value());
  ASSERT_TRUE(rgba.has_value());
  ASSERT_TRUE(textures.contains(PICTURE_ID));
  EXPECT_TRUE(textures.at(PICTURE_ID).window_order);
  EXPECT_NE(textures.at(PICTURE_ID).tinted, 0u);
  EXPECT_EQ(textures.at(PICTURE_ID).tinted_generation, textures.at(PICTURE_ID).generation);
  const Difference d = difference(bgra->to_bytes(), rgba->to_bytes());
  EXPECT_EQ(d.mean, 0.0);
  EXPECT_EQ(d.off_by_much, 0u);
}

// Pictures with dark margins over a blue ground: twice their size on half
// pixels, mirrored off the pixel grid, tinted and scaled, and minified, under
// a square that moves each frame (the frames after the first drawn from
// their damage). `cut`: GlRenderer::cut_pictures; `cuts`: its count at the shot.
std::optional<ColorImage> cut_picture_shot(bool cut, uint64_t* cuts) {
  return scene_shot([=](Context& c, Viewport& vp) {
    vp.renderer->cut_pictures = cut;
    if (vp.frame_nr == 1) {
      ColorImage img;
      img.width = 64;
      img.height = 40;
      for (uint32_t y = 0; y < img.height; ++y)
        for (uint32_t x = 0; x < img.width; ++x) {
          const bool body = std::abs(int(y) - 14 - int(x) / 6) <= 3 && x >= 6 && x <= 56;
          const bool edge = x == 0 && y == 20;  // reached from the right edge too
          const auto a = uint8_t(body ? 90 + (x * 11 + y * 3) % 166 : edge ? 255 : 0);
          const auto k = [&](uint32_t v) { return uint8_t(v % (uint32_t(a) + 1)); };
          img.pixels.push_back({k(x * 37 + 11), k(y * 53 + 90), k(x * 13 + y * 29), a});
        }
      const std::vector<app_icon::TextureUpdate> ups{{PICTURE_ID, app_icon::ImageDelta{img, std::nullopt}}};
      apply_updates(*vp.renderer, ups);
    }
    ImDrawList& l = *layer_painter(c, Layer::Background).list;
    l.AddRectFilled({0, 0}, {320, 240}, IM_COL32(20, 50, 120, 255));
    // Each its own command: a dot of another texture between them.
    const auto dot = [&](float at) { l.AddRectFilled({at, 230}, {at + 2, 232}, IM_COL32(255, 255, 255, 255)); };
    l.AddImage(PICTURE_ID, {10.5f, 10.5f}, {138.5f, 90.5f});
    dot(2);
    l.AddImage(PICTURE_ID, {150.3f, 12.7f}, {214.3f, 52.7f}, {1, 0}, {0, 1});
    dot(6);
    l.AddImage(PICTURE_ID, {160, 100}, {300.8f, 188}, {0, 0}, {1, 1}, IM_COL32(255, 140, 30, 200));
    dot(10);
    l.AddImage(PICTURE_ID, {20.25f, 150.5f}, {52.25f, 170.5f});
    const float x = 8.0f + 23.0f * float(vp.frame_nr);
    l.AddRectFilled({x, 40}, {x + 14, 54}, IM_COL32(200, 200, 60, 255));
    if (cuts != nullptr) *cuts = vp.renderer->pictures_cut;
  });
}

// A picture drawn only over its texels with light shows what its whole quad
// shows, to the byte, drawn whole or from the damage.
TEST(WindowRunner, PicturesCutToTheirLightShowWhatWholeQuadsShow) {
  if (!have_display()) GTEST_SKIP() << "no DISPLAY (the xvfb-run CTest entry runs this)";
  uint64_t cut = 0, whole = 0;
  const std::optional<ColorImage> a = cut_picture_shot(true, &cut), b = cut_picture_shot(false, &whole);
  ASSERT_TRUE(a.has_value());
  ASSERT_TRUE(b.has_value());
  EXPECT_EQ(a->to_bytes(), b->to_bytes());
  EXPECT_GT(cut, 0u);
  EXPECT_EQ(whole, 0u);
}

// A night sky as the start screen paints it: an opaque layer of bands whose
// colours fall between levels on most rows, and over it a field of dots of
// added light, as stamps (four sets, so that their passes meet the sky's in
// either order) or painted in place.
std::optional<ColorImage> starry_shot(bool stamps) {
  return scene_shot([&](Context& c, Viewport&) {
    const Painter p = layer_painter(c, Layer::Background);
    cached_layer(
        p, Id::make("sky"), Rect::from_xyxy(0, 0, 320, 240), Id::make("still"),
        [](const Painter& q) {
          MeshShape m;
          const std::array<Color32, 3> band = {Color32::from_rgb(3, 9, 27), Color32::from_rgb(11, 27, 61),
                                               Color32::from_rgb(30, 52, 99)};
          for (std::size_t i = 0; i < band.size(); ++i) {
            m.add_vertex({0.0f, 120.0f * float(i)}, band[i]);
            m.add_vertex({320.0f, 120.0f * float(i)}, band[i]);
          }
          for (uint32_t k : {0u, 2u}) {
            m.add_triangle(k, k + 1, k + 2);
            m.add_triangle(k + 1, k + 3, k + 2);
          }
          q.add(m);
        },
        {.opaque = true});
    for (int set = 0; set < 4; ++set) {
      std::vector<CircleShape> dots;
      for (int i = 0; i < 40; ++i) {
        const float x = 20.0f + 7.13f * float(i) + 1.7f * float(set), y = 30.0f + 41.3f * float(set) + 0.61f * float(i % 9);
        const auto k = uint8_t(60 + 4 * i);
        dots.push_back({{x, y}, 0.6f + 0.11f * float(i % 13), Color32{k, uint8_t(k / 2 + 40), 200, 0}, {}});
      }
      if (stamps) {
        stamped_dots(p, Id::make("dots").with(uint64_t(set)), dots);
      } else {
        for (const CircleShape& d : dots) p.add(d);
      }
    }
  });
}

// Stamped dots show what their discs show, but for a level of rounding, and
// the sky under them is painted as without them, to the byte, though its
// pass and theirs go in one frame (llvmpipe rounds a pass into a BGRA
// texture apart after one into RGBA).
TEST(WindowRunner, StampedDotsShowTheirDiscsAndLeaveTheSkyAlone) {
  if (!have_display()) GTEST_SKIP() << "no DISPLAY (the xvfb-run CTest entry runs this)";
  const std::optional<ColorImage> stamped = starry_shot(true), in_place = starry_shot(false);
  ASSERT_TRUE(stamped.has_value());
  ASSERT_TRUE(in_place.has_value());
  const std::vector<uint8_t> a = stamped->to_bytes(), b = in_place->to_bytes();
  ASSERT_EQ(a.size(), b.size());
  int worst = 0;
  std::size_t sky_apart = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
    // Rows 0 to 19 and 200 on lie beyond every dot.
    const std::size_t row = i / (4 * 320);
    if ((row < 20 || row >= 200) && a[i] != b[i]) ++sky_apart;
  }
  EXPECT_LE(worst, 1);
  EXPECT_EQ(sky_apart, 0u);
  EXPECT_EQ(first_magenta(*stamped), std::nullopt);
}

// A panel of translucent layers over the scene, in a list of its own, in
// one of two looks; with `other_checker` the checker texture is another
// picture under the same id.
void paint_panel_scene(Context& c, bool second_look) {
  paint_scene(layer_painter(c, Layer::Background));
  const Painter p = layer_painter(c, Layer::Foreground);
  const Rect panel = Rect::from_xyxy(40, 30, 280, 200);
  p.add(RectShape{panel.translate({0, 6}), CornerRadius::same(6), Color32::from_black_alpha(110), {}, 18.0f});
  p.rect_filled(panel, CornerRadius::same(6), Color32::from_rgba_premultiplied(14, 32, 67, 224));
  p.rect_filled(panel.shrink(12), CornerRadius::same(4),
                second_look ? Color32::from_rgba_premultiplied(20, 60, 110, 200) : Color32::from_rgba_premultiplied(90, 50, 10, 200));
  p.circle_filled({160, 115}, 40, Color32{60, 40, 10, 0});  // added light
  p.text({60, 50}, Align2::left_top(), second_look ? "Fleet" : "Routes", FontId{18.0f, theme::bold()}, theme::TEXT_PRIMARY);
  if (p.list != nullptr) p.list->AddImage(CHECKER_ID, {200, 140}, {260, 180});
}

app_icon::TextureUpdate other_checker_update() {
  app_icon::TextureUpdate u = checker_update();
  auto& img = std::get<ColorImage>(u.delta.image);
  img.pixels = {{{40, 200, 90, 255}}, {{0, 0, 0, 0}}, {{255, 255, 255, 255}}, {{10, 10, 120, 128}}};
  return u;
}

// Lists that stand still are shown from a texture of their own: the picture
// is the one drawn in place, and it follows a change of the lists and of a
// texture they sample (replaced under the same id) once they stand still
// again, rather than showing what the texture held.
TEST(WindowRunner, StillListsFollowTheirChangesAndTheirTextures) {
  if (!have_display()) GTEST_SKIP() << "no DISPLAY (the xvfb-run CTest entry runs this)";
  struct Case {
    std::string what;
    bool new_look;
    bool new_checker;
  };
  for (const Case& c : {Case{"unchanged", false, false}, Case{"another look", true, false},
                        Case{"another texture under the same id", false, true}}) {
    WindowOptions opts;
    opts.inner_size = {320, 240};
    opts.resizable = false;
    std::optional<ColorImage> shot;
    std::size_t kept_at_shot = 0;
    const auto result = run_native("Halcyra Vantor", opts, [&](Context& ctx) {
      theme::install(ctx);
      App app;
      app.clear_color = {1.0f, 0.0f, 1.0f, 1.0f};
      app.update = [&](Context& cx, Viewport& vp) {
        // The lists' own textures, not a kept frame's damage.
        vp.renderer->keep_last_frame = false;
        if (vp.frame_nr == 1) {
          const std::vector<app_icon::TextureUpdate> ups{checker_update()};
          apply_updates(*vp.renderer, ups);
        }
        // Kept by frame 8; then the change, and the lists kept again well
        // before frame 16.
        if (c.new_checker && vp.frame_nr == 10) {
          const std::vector<app_icon::TextureUpdate> ups{other_checker_update()};
          apply_updates(*vp.renderer, ups);
        }
        paint_panel_scene(cx, c.new_look && vp.frame_nr >= 10);
        request_repaint(cx);
        if (vp.frame_nr == 16) {
          vp.send(ViewportCommand::Screenshot);
          if (const StillLists* still = vp.renderer->still.get())
            kept_at_shot = std::size_t(std::count_if(still->runs.begin(), still->runs.end(),
                                                     [](const StillRun& r) { return r.worth; }));
        }
        keep_shot_and_close(vp, shot);
      };
      return app;
    });
    ASSERT_TRUE(result.has_value()) << result.error();
    ASSERT_TRUE(shot.has_value());
    EXPECT_GE(kept_at_shot, 1u) << c.what << ": the panel stood still, so it is shown from a texture";
    const std::vector<uint8_t> want = rasterized([&](Context& cx) { paint_panel_scene(cx, c.new_look); },
                                                 c.new_checker ? other_checker_update() : checker_update());
    const Difference d = difference(shot->to_bytes(), want);
    EXPECT_LT(d.mean, 1.0) << c.what;
    EXPECT_LT(d.off_by_much, want.size() / 500) << c.what;
    EXPECT_EQ(first_magenta(*shot), std::nullopt) << c.what;
  }
}

TEST(WindowRunner, FreedTexturesOutliveTheFramesThatDrewThem) {
  if (!have_display()) GTEST_SKIP() << "no DISPLAY (the xvfb-run CTest entry runs this)";
  WindowOptions opts;
  opts.inner_size = {320, 240};
  opts.resizable = false;
  opts.min_inner_size = ImVec2{320, 240};
  std::vector<std::size_t> alive;  // frames 1..6: does CHECKER_ID still resolve?
  bool freed_is_drawable = false;
  const auto result = run_native("Halcyra Vantor", opts, [&](Context&) {
    App app;
    app.update = [&](Context& c, Viewport& vp) {
      GlRenderer& r = *vp.renderer;
      if (vp.frame_nr == 1) {
        const std::vector<app_icon::TextureUpdate> ups{checker_update()};
        apply_updates(r, ups);
      }
      if (vp.frame_nr == 2) {
        free_texture(r, CHECKER_ID);
        freed_is_drawable = r.textures.count(CHECKER_ID) == 1;
      }
      alive.push_back(r.textures.count(CHECKER_ID));
      request_repaint(c);
      if (vp.frame_nr >= 6) vp.send(ViewportCommand::Close);
    };
    return app;
  });
  ASSERT_TRUE(result.has_value()) << result.error();
  EXPECT_TRUE(freed_is_drawable);
  // Freed while building frame 2: drawn by frame 2, kept while frame 3 is
  // built and drawn (frame 2 may still be in flight), gone by frame 4.
  EXPECT_EQ(alive, (std::vector<std::size_t>{1, 1, 1, 0, 0, 0}));
}

// Made beside the window: the creator and the first frame run on a start-up
// worker without a renderer, the window shows that very frame (it is not
// laid out again), and every later frame runs on the window's thread with
// the renderer. A missing display is still reported as text.
TEST(WindowRunner, PreparedWhileOpeningShowsTheWorkersFirstFrame) {
  if (!have_display()) GTEST_SKIP() << "no DISPLAY (the xvfb-run CTest entry runs this)";
  WindowOptions opts;
  opts.inner_size = {320, 240};
  opts.resizable = false;
  opts.prepare_while_opening = true;
  struct Seen {
    uint64_t frame_nr;
    bool renderer;
    bool window_thread;
  };
  const std::thread::id here = std::this_thread::get_id();
  std::vector<Seen> seen;
  std::optional<std::thread::id> created_on;
  std::optional<ColorImage> shot;
  const auto result = run_native("Halcyra Vantor", opts, [&](Context& ctx) {
    created_on = std::this_thread::get_id();
    theme::install(ctx);
    App app;
    app.clear_color = {1.0f, 0.0f, 1.0f, 1.0f};  // covered entirely by the scene
    app.update = [&, here](Context& c, Viewport& vp) {
      seen.push_back({vp.frame_nr, vp.renderer != nullptr, std::this_thread::get_id() == here});
      paint_scene(layer_painter(c, Layer::Background));
      if (vp.frame_nr == 3) vp.send(ViewportCommand::Screenshot);
      keep_shot_and_close(vp, shot);
      request_repaint(c);
    };
    return app;
  });
  ASSERT_TRUE(result.has_value()) << result.error();
  ASSERT_TRUE(created_on.has_value());
  EXPECT_NE(*created_on, here);
  ASSERT_GE(seen.size(), 4u);
  // Frame 1 on the worker (laid out again while it asked for font sizes), then 2, 3, 4 here.
  std::size_t i = 0;
  for (; i < seen.size() && seen[i].frame_nr == 1; ++i) {
    EXPECT_FALSE(seen[i].window_thread);
    EXPECT_FALSE(seen[i].renderer);
  }
  ASSERT_GE(i, 1u);
  ASSERT_LE(i, 4u);
  for (uint64_t want = 2; i < seen.size(); ++i, ++want) {
    EXPECT_EQ(seen[i].frame_nr, want);
    EXPECT_TRUE(seen[i].window_thread);
    EXPECT_TRUE(seen[i].renderer);
  }
  ASSERT_TRUE(shot.has_value());
  ASSERT_EQ(shot->width, 320u);
  EXPECT_EQ(first_magenta(*shot), std::nullopt);

  EnvGuard display("DISPLAY");
  EnvGuard wayland("WAYLAND_DISPLAY");
  setenv("DISPLAY", ":4711", 1);  // no server answers there
  unsetenv("WAYLAND_DISPLAY");
  const auto missing = run_native("Halcyra Vantor", opts, [&](Context&) { return App{}; });
  ASSERT_FALSE(missing.has_value());
  EXPECT_NE(missing.error().find("GLFW"), std::string::npos) << missing.error();
}

// The worker's first pass only learns the font sizes: what it paints (here
// magenta over everything) never reaches the screen, and no later frame is one.
TEST(WindowRunner, TheSizingPassIsNeverShown) {
  if (!have_display()) GTEST_SKIP() << "no DISPLAY (the xvfb-run CTest entry runs this)";
  WindowOptions opts;
  opts.inner_size = {320, 240};
  opts.resizable = false;
  opts.prepare_while_opening = true;
  std::vector<std::pair<uint64_t, bool>> seen;  // frame, sizing pass
  std::optional<ColorImage> shot;
  const auto result = run_native("Halcyra Vantor", opts, [&](Context& ctx) {
    theme::install(ctx, theme::Fonts::AsDrawn);
    App app;
    app.update = [&](Context& c, Viewport& vp) {
      const bool sizing = sizing_pass(c);
      seen.emplace_back(vp.frame_nr, sizing);
      const Painter p = layer_painter(c, Layer::Background);
      if (sizing) {
        p.rect_filled(Rect::from_xyxy(0, 0, 320, 240), {}, Color32::from_rgb(255, 0, 255));
      } else {
        paint_scene(p);
        // A size the atlas lacks at first, so the pass after is held back too.
        p.text({10, 10}, Align2::left_top(), "Sized", FontId{23.0f, FontFamily::proportional()}, WHITE);
      }
      if (vp.frame_nr == 1 && !sizing) vp.send(ViewportCommand::Screenshot);
      keep_shot_and_close(vp, shot);
      request_repaint(c);
    };
    return app;
  });
  ASSERT_TRUE(result.has_value()) << result.error();
  ASSERT_GE(seen.size(), 3u);
  EXPECT_EQ(seen.front(), std::make_pair(uint64_t(1), true));
  for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_FALSE(seen[i].second) << "pass " << i;
  EXPECT_EQ(std::count_if(seen.begin(), seen.end(), [](const auto& s) { return s.second; }), 1);
  ASSERT_TRUE(shot.has_value());
  EXPECT_EQ(first_magenta(*shot), std::nullopt);
}

// Every cursor, the two hands of our own included, is shown in turn, and
// ImGui's platform layer is kept from setting the cursor itself.
TEST(WindowRunner, ShowsEveryCursorItIsAskedFor) {
  if (!have_display()) GTEST_SKIP() << "no DISPLAY (the xvfb-run CTest entry runs this)";
  WindowOptions opts;
  opts.inner_size = {320, 240};
  opts.resizable = false;
  constexpr int ICONS = int(CursorIcon::Crosshair) + 1;
  std::vector<CursorIcon> seen;
  bool imgui_kept_out = true;
  const auto result = run_native("Halcyra Vantor", opts, [&](Context&) {
    App app;
    app.update = [&](Context& c, Viewport& vp) {
      const auto icon = CursorIcon((vp.frame_nr - 1) % ICONS);
      set_cursor_icon(c, icon);
      seen.push_back(cursor_icon(c));
      imgui_kept_out = imgui_kept_out && (c.imgui->IO.ConfigFlags & ImGuiConfigFlags_NoMouseCursorChange) != 0;
      request_repaint(c);
      if (vp.frame_nr >= uint64_t(2 * ICONS)) vp.send(ViewportCommand::Close);
    };
    return app;
  });
  ASSERT_TRUE(result.has_value()) << result.error();
  EXPECT_TRUE(imgui_kept_out);
  ASSERT_EQ(seen.size(), std::size_t(2 * ICONS));
  for (int i = 0; i < 2 * ICONS; ++i) EXPECT_EQ(seen[std::size_t(i)], CursorIcon(i % ICONS));
}

}  // namespace
}  // namespace ui::tk

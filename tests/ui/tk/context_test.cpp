/*
 * Runs whole UI frames without a window and checks what each hands out: ImGui draw data, the font
 * atlas, and the time until the next repaint. A test makes a context, passes run_frame an input
 * and a paint callback, and reads the FrameOutput. State that outlives a frame, such as the clock,
 * the atlas version and ImGui's current context, is checked by running further frames or by
 * nesting them.
 */
#include "ui/tk/context.hpp"

#include <gtest/gtest.h>

#include "headless.hpp"

namespace tk = ui::tk;

TEST(HeadlessContext, FrameHandsOutDrawDataAndAtlas) {
  auto ctx = tk::create_context();
  const tk::FrameOutput out = tk::run_frame(*ctx, tk::headless::screen(320, 200), [](tk::Context& c) {
    tk::layer_painter(c, tk::Layer::Background).rect_filled(tk::Rect::from_xyxy(0, 0, 10, 10), {}, tk::WHITE);
  });
  ASSERT_NE(out.draw_data, nullptr);
  EXPECT_TRUE(out.draw_data->Valid);
  EXPECT_EQ(out.draw_data->DisplaySize.x, 320.0f);
  EXPECT_EQ(out.draw_data->DisplaySize.y, 200.0f);
  EXPECT_EQ(out.draw_data->CmdListsCount, 1);
  // Even a plain fill is drawn with the atlas texture, since it samples the atlas's white pixel.
  EXPECT_EQ(out.draw_data->CmdLists[0]->CmdBuffer[0].TextureId, out.atlas.id);
  EXPECT_TRUE(out.atlas_changed);  // the first output carries the atlas
  EXPECT_GT(out.atlas.width, 0);
  EXPECT_EQ(out.atlas.version, ctx->atlas_version);

  // ImGui's draw data holds only until the next frame of its context, so the first output is
  // checked in full before this one. Nothing is painted here, and ImGui leaves empty lists out,
  // hence a count of 0.
  const tk::FrameOutput again = tk::run_frame(*ctx, tk::headless::screen(320, 200), [](tk::Context&) {});
  EXPECT_FALSE(again.atlas_changed);
  EXPECT_EQ(again.draw_data->CmdListsCount, 0);
}

TEST(HeadlessContext, AtlasCoverageBytesAreTheAlphaOfItsRgbaTexels) {
  // The window uploads the coverage bytes alone; they must be the RGBA copy's
  // alpha texel for texel, glyphs, arrows and the white pixel alike.
  auto ctx = tk::create_context();
  const tk::FrameOutput out = tk::run_frame(*ctx, tk::headless::screen(320, 200), [](tk::Context& c) {
    tk::layer_painter(c, tk::Layer::Background).rect_filled(tk::Rect::from_xyxy(0, 0, 10, 10), {}, tk::WHITE);
  });
  ASSERT_NE(out.atlas.pixels, nullptr);
  ASSERT_NE(out.atlas.coverage, nullptr);
  const auto rgba = out.atlas.bytes();
  const std::size_t n = std::size_t(out.atlas.width) * std::size_t(out.atlas.height);
  // Four bytes a texel, alpha last: texel 2 has its alpha at byte 11. The size is asserted first
  // because the loop indexes up to n * 4 - 1.
  ASSERT_EQ(rgba.size(), n * 4);
  std::size_t inked = 0;
  for (std::size_t i = 0; i < n; ++i) {
    ASSERT_EQ(out.atlas.coverage[i], rgba[4 * i + 3]) << "texel " << i;
    inked += out.atlas.coverage[i] != 0;
  }
  // Two blank atlases would agree on every texel, so some coverage must be present for the
  // comparison to mean anything.
  EXPECT_GT(inked, 0u);
}

TEST(HeadlessContext, ACoverageOnlyAtlasKeepsTheSameCoverageWithoutTheRgbaCopy) {
  auto paint = [](tk::Context& c) {
    tk::layer_painter(c, tk::Layer::Background).rect_filled(tk::Rect::from_xyxy(0, 0, 10, 10), {}, tk::WHITE);
  };
  auto rgba_ctx = tk::create_context();
  auto grey_ctx = tk::create_context({.rgba_atlas = false});
  const tk::FrameOutput rgba = tk::run_frame(*rgba_ctx, tk::headless::screen(320, 200), paint);
  const tk::FrameOutput grey = tk::run_frame(*grey_ctx, tk::headless::screen(320, 200), paint);
  EXPECT_EQ(grey.atlas.pixels, nullptr);
  EXPECT_TRUE(grey.atlas.bytes().empty());
  ASSERT_NE(grey.atlas.coverage, nullptr);
  EXPECT_TRUE(grey.atlas.has_texels());
  EXPECT_TRUE(grey.atlas_changed);
  // The sizes must agree before the loop, which uses one index for both atlases.
  ASSERT_EQ(grey.atlas.width, rgba.atlas.width);
  ASSERT_EQ(grey.atlas.height, rgba.atlas.height);
  const std::size_t n = std::size_t(grey.atlas.width) * std::size_t(grey.atlas.height);
  for (std::size_t i = 0; i < n; ++i) {
    ASSERT_EQ(grey.atlas.coverage[i], rgba.atlas.coverage[i]) << "texel " << i;
    ASSERT_EQ(grey.atlas.coverage_at(i), rgba.atlas.coverage_at(i)) << "texel " << i;
  }
  // Either form answers for the coverage, and no texels answer for none.
  tk::TextureImage rgba_only = rgba.atlas;
  // Only this copy's pointer is cleared, so coverage_at has to fall back on the alpha of the RGBA
  // texels, while the original still holds the expected bytes.
  rgba_only.coverage = nullptr;
  // Every 97th texel is enough here, as the full comparison was made above.
  for (std::size_t i = 0; i < n; i += 97) ASSERT_EQ(rgba_only.coverage_at(i), rgba.atlas.coverage[i]);
  const tk::TextureImage none;
  EXPECT_FALSE(none.has_texels());
  EXPECT_EQ(none.coverage_at(5), 0);

  // A context that shares atlases gets the copy as it asked, whatever an
  // earlier context of the store asked for, and the coverage either way.
  auto shared_rgba = tk::create_context({.share_fonts = true});
  const tk::FrameOutput sr = tk::run_frame(*shared_rgba, tk::headless::screen(320, 200), paint);
  EXPECT_NE(sr.atlas.pixels, nullptr);
  // The order of the three sharing contexts matters: with the RGBA copy, without it, then with it
  // again. The second must not inherit the copy from the first, and the third must get one
  // although the request before it declined.
  auto shared = tk::create_context({.share_fonts = true, .rgba_atlas = false});
  const tk::FrameOutput s = tk::run_frame(*shared, tk::headless::screen(320, 200), paint);
  EXPECT_EQ(s.atlas.pixels, nullptr);
  ASSERT_NE(s.atlas.coverage, nullptr);
  ASSERT_EQ(s.atlas.width, sr.atlas.width);
  ASSERT_EQ(s.atlas.height, sr.atlas.height);
  for (std::size_t i = 0; i < std::size_t(s.atlas.width) * std::size_t(s.atlas.height); i += 97) ASSERT_EQ(s.atlas.coverage[i], sr.atlas.coverage_at(i)) << "texel " << i;
  auto shared_again = tk::create_context({.share_fonts = true});
  const tk::FrameOutput sa = tk::run_frame(*shared_again, tk::headless::screen(320, 200), paint);
  EXPECT_NE(sa.atlas.pixels, nullptr);
}

TEST(HeadlessContext, TimeAndRepaintRequests) {
  auto ctx = tk::create_context();
  tk::FrameInput in = tk::headless::screen();
  in.dt = 0.25f;
  tk::run_frame(*ctx, in, [](tk::Context& c) { EXPECT_EQ(tk::input_time(c), 0.0); });
  // With no time given, the clock moves on by dt between frames: 0 in the first frame, 0.25 in the
  // second.
  tk::FrameOutput out = tk::run_frame(*ctx, in, [](tk::Context& c) {
    EXPECT_EQ(tk::input_time(c), 0.25);
    tk::request_repaint_after(c, 0.5);
    tk::request_repaint_after(c, 0.033);
    tk::request_repaint_after(c, 2.0);
  });
  // The shortest request wins; it was made between two longer ones, so keeping just the first or
  // the last would fail.
  EXPECT_DOUBLE_EQ(out.repaint_after, 0.033);
  in.time = 10.0;
  out = tk::run_frame(*ctx, in, [](tk::Context& c) {
    EXPECT_EQ(tk::input_time(c), 10.0);
    tk::request_repaint(c);
  });
  EXPECT_EQ(out.repaint_after, 0.0);
  in.time.reset();
  // The clock goes on from the last time given, so 10 plus a dt of 0.25 makes 10.25 and not a
  // return to the old count.
  out = tk::run_frame(*ctx, in, [](tk::Context& c) { EXPECT_EQ(tk::input_time(c), 10.25); });
  EXPECT_EQ(out.repaint_after, tk::INF);  // requests last one frame
}

TEST(HeadlessContext, ContextsNestAndRestoreTheCurrentOne) {
  auto outer = tk::create_context();
  auto inner = tk::headless::themed_context();
  // Making a context leaves none current, although ImGui's own CreateContext makes the first one
  // current.
  EXPECT_EQ(ImGui::GetCurrentContext(), nullptr);
  tk::run_frame(*outer, tk::headless::screen(), [&](tk::Context& c) {
    EXPECT_EQ(ImGui::GetCurrentContext(), c.imgui);
    // An offscreen picture rendered in the middle of another frame.
    const tk::FrameOutput pic = tk::run_frame(*inner, tk::headless::screen(64, 64), [](tk::Context& i) {
      tk::layer_painter(i, tk::Layer::Foreground).circle_filled({32, 32}, 20, tk::WHITE);
    });
    EXPECT_EQ(pic.draw_data->CmdListsCount, 1);
    // The inner frame must put the outer context back, or the rest of this callback would draw
    // into the wrong one.
    EXPECT_EQ(ImGui::GetCurrentContext(), c.imgui);
  });
  EXPECT_EQ(ImGui::GetCurrentContext(), nullptr);
}

TEST(HeadlessContext, ImGuiWidgetsRunWithoutAWindow) {
  auto& ctx = tk::headless::shared_context();
  auto body = [&](tk::Context&) {
    ImGui::SetNextWindowPos({10, 10});
    ImGui::Begin("panel", nullptr, ImGuiWindowFlags_NoSavedSettings);
    ImGui::TextUnformatted("Hello");
    // ImGui wants End after each Begin, whatever Begin returned.
    ImGui::End();
  };
  // ImGui keeps a new window hidden for its first frame while it measures it.
  tk::run_frame(ctx, tk::headless::screen(), body);
  const tk::FrameOutput out = tk::run_frame(ctx, tk::headless::screen(), body);
  EXPECT_GE(out.draw_data->CmdListsCount, 1);
  EXPECT_GT(out.draw_data->TotalVtxCount, 0);
  // ImGui's own filled shapes are not anti-aliased: their fringes would glow.
  EXPECT_FALSE(ctx.imgui->Style.AntiAliasedFill);
  // With this flag ImGui may split a large mesh by vertex offset, so whatever draws the data must
  // add each command's VtxOffset to its indices.
  EXPECT_TRUE(ctx.imgui->IO.BackendFlags & ImGuiBackendFlags_RendererHasVtxOffset);
  // A null name turns off ImGui's loading and saving of window settings, so no earlier run can
  // move a window.
  EXPECT_EQ(ctx.imgui->IO.IniFilename, nullptr);
}

TEST(HeadlessContext, AtlasTextureIdCanBeReplaced) {
  auto ctx = tk::create_context();
  const ImTextureID mine = reinterpret_cast<ImTextureID>(intptr_t(42));
  // Set before the frame, because draw commands take the texture id while they are recorded. The
  // id is an opaque value to ImGui, so 42 need not name a real texture.
  tk::set_atlas_texture_id(*ctx, mine);
  const tk::FrameOutput out = tk::run_frame(*ctx, tk::headless::screen(), [](tk::Context& c) {
    tk::layer_painter(c, tk::Layer::Foreground).rect_filled(tk::Rect::from_xyxy(0, 0, 5, 5), {}, tk::WHITE);
  });
  EXPECT_EQ(out.atlas.id, mine);
  // A renderer binds the texture named in the command, so the new id must arrive here as well as
  // in the atlas record.
  EXPECT_EQ(out.draw_data->CmdLists[0]->CmdBuffer[0].TextureId, mine);
}

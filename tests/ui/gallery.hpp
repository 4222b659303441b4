// Headless galleries for people to look at: scenes, each a captioned area of
// one picture, drawn by a few frames of their own and written together as a
// PNG (relative to the working directory, the build folder under ctest).
//
//   std::vector<gallery::Scene> scenes = {{"Band 616 wide", Rect::from_xyxy(0, 0, 640, 200),
//                                          [](tk::Ui& ui) { art::route_hero(ui, ...); }}};
//   gallery::write("gallery/routes.png", 1280, 1240, scenes);
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tk/headless.hpp"
#include "ui/kit/hud_caption.hpp"
#include "ui/kit/theme.hpp"
#include "ui/offscreen/app_icon.hpp"
#include "ui/offscreen/png.hpp"
#include "ui/offscreen/raster.hpp"
#include "ui/tk/image.hpp"

namespace gallery {

// Pixels of `area` in an RGBA picture that differ from the ground (the
// gallery's, or another).
inline std::size_t count_painted(const std::vector<uint8_t>& rgba, uint32_t width, uint32_t height,
                                 const ui::tk::Rect& area, ui::tk::Color32 ground = ui::theme::APP_BACKGROUND) {
  std::size_t n = 0;
  const uint32_t x0 = uint32_t(std::max(area.min.x, 0.0f)), x1 = std::min(uint32_t(std::max(area.max.x, 0.0f)), width);
  const uint32_t y0 = uint32_t(std::max(area.min.y, 0.0f)), y1 = std::min(uint32_t(std::max(area.max.y, 0.0f)), height);
  for (uint32_t y = y0; y < y1; ++y)
    for (uint32_t x = x0; x < x1; ++x) {
      const std::size_t i = (std::size_t(y) * width + x) * 4;
      if (rgba[i] != ground.r || rgba[i + 1] != ground.g || rgba[i + 2] != ground.b) ++n;
    }
  return n;
}

// What a picture must show, so that a broken one fails its test: something
// other than the ground in each rectangle of `painted`, and the ground
// alone in each of `bare`.
struct Shows {
  std::vector<ui::tk::Rect> painted;
  std::vector<ui::tk::Rect> bare;
  ui::tk::Color32 ground = ui::theme::APP_BACKGROUND;
};

// Checks an RGBA picture against what it must show (`what` names it in a failure).
inline void expect_shows(const std::vector<uint8_t>& rgba, uint32_t width, uint32_t height, const Shows& shows,
                         const std::string& what) {
  const auto text = [](const ui::tk::Rect& r) {
    return std::to_string(int(r.min.x)) + "," + std::to_string(int(r.min.y)) + " - " + std::to_string(int(r.max.x)) +
           "," + std::to_string(int(r.max.y));
  };
  for (const ui::tk::Rect& r : shows.painted)
    EXPECT_GT(count_painted(rgba, width, height, r, shows.ground), 0u) << what << ": nothing in " << text(r);
  for (const ui::tk::Rect& r : shows.bare)
    EXPECT_EQ(count_painted(rgba, width, height, r, shows.ground), 0u) << what << ": something in " << text(r);
}

// Writes an RGBA picture as a PNG, making its folder; fails the test where it cannot.
inline void save(const std::filesystem::path& file, uint32_t width, uint32_t height, const std::vector<uint8_t>& rgba) {
  if (!file.parent_path().empty()) std::filesystem::create_directories(file.parent_path());
  const auto saved = ui::png::save_png(file, ui::ColorImage::from_rgba(width, height, rgba));
  ASSERT_TRUE(saved) << file << ": " << saved.error();
}

// The last of a run of headless frames as the offscreen rasterizer draws it,
// with the textures the frames handed over.
inline std::vector<uint8_t> rasterize(uint32_t width, uint32_t height, const ui::tk::FrameOutput& out,
                                      const ui::app_icon::TextureMap& textures) {
  return ui::app_icon::rasterize_frame(width, height, *out.draw_data, textures);
}

// The same, checked against what it must show, and written.
inline void write_frame(const std::filesystem::path& file, uint32_t width, uint32_t height,
                        const ui::tk::FrameOutput& out, const ui::app_icon::TextureMap& textures, const Shows& shows) {
  const std::vector<uint8_t> rgba = rasterize(width, height, out, textures);
  expect_shows(rgba, width, height, shows, file.string());
  save(file, width, height, rgba);
}

struct Scene {
  std::string caption;  // painted small at the area's top left
  ui::tk::Rect area;
  std::function<void(ui::tk::Ui&)> draw;  // into the area inset 20 x 14, below the caption
  std::optional<ImVec2> pointer = std::nullopt;  // where the pointer rests; none: outside the window
};

// Draws every scene (four frames each, so fonts are baked and hover shows)
// and writes the picture. Checks what it shows: every scene paints something
// below its caption, and what a scene lays out keeps inside the room it was
// given (no widget runs past the width or height it was handed). Fails the
// test on either, when a scene's fonts were not baked up front or when the
// file cannot be written.
inline void write(const std::filesystem::path& file, uint32_t width, uint32_t height, const std::vector<Scene>& scenes) {
  namespace tk = ui::tk;
  namespace theme = ui::theme;
  auto ctx = tk::headless::themed_context();
  ui::app_icon::TextureMap textures;
  std::vector<uint8_t> picture(std::size_t(width) * height * 4, 0);
  double time = 10.0;
  uint64_t n = 0;
  for (const Scene& scene : scenes) {
    tk::FrameOutput out;
    const tk::Rect room = scene.area.shrink2({20, 14}).translate({0, 12});
    tk::Rect used = tk::Rect::nothing();
    for (int frame = 0; frame < 4; ++frame) {
      tk::FrameInput in;
      in.screen_rect = tk::Rect::from_xyxy(0, 0, float(width), float(height));
      in.time = time;
      in.dt = 1.0f / 60.0f;
      in.pointer = scene.pointer.value_or(ImVec2(-FLT_MAX, -FLT_MAX));
      time += 1.0 / 60.0;
      out = tk::run_frame(*ctx, in, [&](tk::Context& c) {
        tk::layer_painter(c, tk::Layer::Background).rect_filled(scene.area, {}, theme::APP_BACKGROUND);
        const tk::Painter p = tk::layer_painter(c, tk::Layer::Foreground).with_clip_rect(scene.area);
        ui::hud::paint_caps(p, scene.area.min.x + 20, scene.area.min.y + 6, tk::Align2::left_top(), scene.caption, 9,
                            theme::semibold(), theme::TEXT_MUTED);
        tk::Ui root = tk::root_ui(c, tk::Id::make("gallery_scene").with(n), scene.area, p);
        tk::Ui ui = root.child(room, tk::Layout::top_down(tk::Align::Min));
        scene.draw(ui);
        used = ui.min_rect;
      });
      ui::app_icon::apply_updates(textures, ui::app_icon::frame_texture_updates(out));
    }
    ++n;
    EXPECT_FALSE(out.fonts_pending) << scene.caption;
    if (used.is_positive()) {
      EXPECT_TRUE(room.expand(0.5f).contains_rect(used))
          << "'" << scene.caption << "' lays out past its room: " << used.min.x << "," << used.min.y << " - "
          << used.max.x << "," << used.max.y;
    }
    const auto rgba = rasterize(width, height, out, textures);
    const std::size_t painted = count_painted(rgba, width, height, room.intersect(scene.area));
    EXPECT_GT(painted, 0u) << "'" << scene.caption << "' shows nothing";
    const uint32_t x0 = uint32_t(std::max(scene.area.min.x, 0.0f));
    const uint32_t x1 = std::min(uint32_t(std::max(scene.area.max.x, 0.0f)), width);
    for (uint32_t y = uint32_t(std::max(scene.area.min.y, 0.0f)); y < std::min(uint32_t(scene.area.max.y), height); ++y) {
      const std::size_t row = (std::size_t(y) * width + x0) * 4;
      const std::size_t count = std::size_t(x1 - x0) * 4;
      std::copy(rgba.begin() + std::ptrdiff_t(row), rgba.begin() + std::ptrdiff_t(row + count),
                picture.begin() + std::ptrdiff_t(row));
    }
  }
  save(file, width, height, picture);
}

}  // namespace gallery

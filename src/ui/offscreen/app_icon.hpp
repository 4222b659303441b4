// Pictures painted with the toolkit but without a window: a headless context
// runs two frames and the offscreen rasterizer draws the second one. The
// program's own icon (the web icons of the browser build) is made this way.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ui/offscreen/raster.hpp"
#include "ui/tk/context.hpp"
#include "ui/tk/painter.hpp"

namespace ui::app_icon {

// Paints the picture with the background layer's painter into the picture's
// rectangle (0, 0) to (width, height); one point is one pixel.
using PaintFn = std::function<void(const tk::Painter&, const tk::Rect&)>;

// The texture updates a frame hands the rasterizer: the whole font atlas as
// a coverage image each time the atlas was built since the last output.
std::vector<TextureUpdate> frame_texture_updates(const tk::FrameOutput& out);

// Runs paint headless in a fresh themed context and returns the picture as
// straight-alpha RGBA bytes, rows from the top.
std::vector<uint8_t> rasterize(uint32_t width, uint32_t height, const PaintFn& paint);

// Home-screen icon sizes of the browser build, in pixels, in writing order.
inline constexpr uint32_t WEB_ICON_SIZES[] = {192, 512};

// The icon picture of size S: the dark background and the airline crest.
void render(const tk::Painter& painter, const tk::Rect& rect, uint32_t size);

// Creates the folder (and its parents) and writes icon-192.png and
// icon-512.png into it. Returns the written paths in order, or the message
// of the first failure; a file written before a failure stays.
std::expected<std::vector<std::filesystem::path>, std::string> make_web_icons(const std::filesystem::path& dir);

}  // namespace ui::app_icon

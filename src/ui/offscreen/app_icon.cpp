#include "ui/offscreen/app_icon.hpp"

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <system_error>

#include <fmt/format.h>

#include "ui/kit/crest.hpp"
#include "ui/tk/image.hpp"
#include "ui/offscreen/png.hpp"
#include "ui/kit/theme.hpp"

namespace ui::app_icon {
namespace {

// The game's own background and accent.
constexpr tk::Color32 ICON_BACKGROUND = theme::APP_BACKGROUND;
constexpr tk::Color32 ICON_CREST = theme::ACCENT_ORANGE;
constexpr const char* ICON_CODE = "HLV";

[[noreturn]] void fault(const char* message) {
  std::fprintf(stderr, "fatal: %s\n", message);
  std::abort();
}

// The updates in order without those a later whole-image update of the same
// texture replaces anyway: applying them would give the same textures, but
// converting a whole atlas costs about as much as drawing an icon.
std::vector<TextureUpdate> without_replaced(std::vector<TextureUpdate> updates) {
  std::vector<TextureUpdate> kept;
  for (size_t i = 0; i < updates.size(); ++i) {
    bool replaced = false;
    for (size_t j = i + 1; j < updates.size() && !replaced; ++j)
      replaced = updates[j].id == updates[i].id && !updates[j].delta.pos.has_value();
    if (!replaced) kept.push_back(std::move(updates[i]));
  }
  return kept;
}

}  // namespace

std::vector<TextureUpdate> frame_texture_updates(const tk::FrameOutput& out) {
  std::vector<TextureUpdate> updates;
  if (!out.atlas_changed || !out.atlas.has_texels()) return updates;
  // The atlas is premultiplied white, (c, c, c, c): its coverage is all it holds.
  std::vector<uint8_t> alpha(std::size_t(out.atlas.width) * std::size_t(out.atlas.height));
  for (size_t i = 0; i < alpha.size(); ++i) alpha[i] = out.atlas.coverage_at(i);
  const auto w = static_cast<uint32_t>(out.atlas.width);
  const auto h = static_cast<uint32_t>(out.atlas.height);
  updates.push_back({out.atlas.id, ImageDelta{FontImage::from_alpha8(w, h, alpha), std::nullopt}});
  return updates;
}

std::vector<uint8_t> rasterize(uint32_t width, uint32_t height, const PaintFn& paint) {
  auto ctx = tk::create_context();
  theme::install(*ctx);
  tk::FrameInput input;
  input.screen_rect = tk::Rect::from_xyxy(0.0f, 0.0f, float(width), float(height));
  const tk::Rect picture = input.screen_rect;

  TextureMap textures;
  // First pass: builds the atlas. Our toolkit bakes a text size only between
  // frames, so paint runs here on a painter with no draw list: it draws
  // nothing, and every size it lays text out in is baked before the second
  // pass, which then sets its text exactly.
  tk::FrameOutput first = tk::run_frame(*ctx, input, [&](tk::Context& c) {
    tk::Painter measure;
    measure.ctx = &c;
    measure.clip = picture;
    paint(measure, picture);
  });
  std::vector<TextureUpdate> updates = frame_texture_updates(first);

  tk::FrameOutput second = tk::run_frame(*ctx, input, [&](tk::Context& c) {
    paint(tk::layer_painter(c, tk::Layer::Background), picture);
  });
  std::vector<TextureUpdate> more = frame_texture_updates(second);
  updates.insert(updates.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
  apply_updates(textures, without_replaced(std::move(updates)));
  if (second.draw_data == nullptr) fault("two frames ran but the second has no output");
  return rasterize_frame(width, height, *second.draw_data, textures);
}

void render(const tk::Painter& painter, const tk::Rect& /*rect*/, uint32_t size) {
  const float s = float(size);
  painter.rect_filled(tk::Rect::from_xyxy(0.0f, 0.0f, s, s), tk::CornerRadius{}, ICON_BACKGROUND);
  hud::paint_crest(painter, s * 0.5f, s * 0.5f, 0.6f * s, ICON_CODE, ICON_CREST);
}

std::expected<std::vector<std::filesystem::path>, std::string> make_web_icons(const std::filesystem::path& dir) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::create_directories(dir, ec);
  // create_directories reports nothing for a path that already exists as a
  // file; writing into it would fail with a less helpful message.
  if (!ec && !fs::is_directory(dir, ec) && !ec) ec = std::make_error_code(std::errc::not_a_directory);
  if (ec) return std::unexpected(fmt::format("could not create {}: {}", dir.string(), ec.message()));

  std::vector<fs::path> written;
  for (const uint32_t size : WEB_ICON_SIZES) {
    const fs::path path = dir / fmt::format("icon-{}.png", size);
    const std::vector<uint8_t> rgba =
        rasterize(size, size, [size](const tk::Painter& p, const tk::Rect& r) { render(p, r, size); });
    const auto saved = png::save_png(path, ColorImage::from_rgba(size, size, rgba));
    if (!saved) return std::unexpected(fmt::format("could not write {}: {}", path.string(), saved.error()));
    written.push_back(path);
  }
  return written;
}

}  // namespace ui::app_icon

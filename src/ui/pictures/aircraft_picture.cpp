/*
 * Puts an aircraft's picture on screen, as a cached texture if there is one and as the drawn
 * illustration if not. The painting functions lead to paint_aircraft_q, which turns the rectangle
 * into a request in physical pixels and asks the context's shared cache for it. The map sprite
 * takes its own path, with a fixed size and view and no illustration to fall back on.
 */
#include "ui/pictures/aircraft_picture.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/num.hpp"
#include "ui/pictures/aircraft_art.hpp"
#include "ui/tk/shape.hpp"

namespace ui::air3d::widgets {

namespace {

// The whole texture over the rectangle, untinted.
void paint_texture(const tk::Painter& painter, const tk::Rect& rect, ImTextureID id) {
  tk::MeshShape mesh;
  mesh.texture = id;
  const tk::Color32 white = tk::WHITE;
  mesh.vertices = {
      {rect.left_top(), {0.0f, 0.0f}, white},
      {rect.right_top(), {1.0f, 0.0f}, white},
      {rect.right_bottom(), {1.0f, 1.0f}, white},
      {rect.left_bottom(), {0.0f, 1.0f}, white},
  };
  // Two triangles share the diagonal from the top left to the bottom right corner.
  mesh.indices = {0, 1, 2, 0, 2, 3};
  painter.add(tk::Shape(std::move(mesh)));
}

}  // namespace

float pixels_per_point(const tk::Context& ctx) { return tk::display_pixels_per_point(ctx); }

uint32_t physical_side(float points, float pixels_per_point) {
  // The product is taken in single precision, as all picture sizes are: a
  // double product can fall just short of a half that the float one reaches.
  const float product = points * pixels_per_point;
  const uint32_t px = engine::num::round_u32(double(product));
  // Tiny or huge rectangles still give a usable size: 3 points at a scale of 2 make 6 pixels and
  // are raised to 8.
  return std::clamp<uint32_t>(px, 8, MAX_PICTURE_SIDE);
}

cache::Req request(const tk::Context& ctx, const tk::Rect& rect, const data::aircraft::AircraftType& type,
                   const Brand& brand, const PictureView& view, bool hq) {
  const float ppp = pixels_per_point(ctx);
  cache::Req req;
  req.brand = brand;
  req.code = std::string(type.code);
  req.size = {physical_side(rect.width(), ppp), physical_side(rect.height(), ppp)};
  req.view = view;
  req.hq = hq;
  return req;
}

// The comparisons are strict, so rectangles that only share an edge still count as meeting.
bool meets(const tk::Rect& rect, const tk::Rect& clip) {
  return !(rect.min.y > clip.max.y || rect.max.y < clip.min.y || rect.max.x < clip.min.x || rect.min.x > clip.max.x);
}

// Returns early for an empty or fully clipped rectangle, before any picture is requested. Without
// a context the handle stays empty and the illustration is drawn.
void paint_aircraft_q(const tk::Painter& painter, const tk::Rect& rect, const data::aircraft::AircraftType& type,
                      const Brand& brand, const PictureView& view, bool hq) {
  if (!rect.is_positive()) return;
  if (!meets(rect, painter.clip)) return;

  cache::TextureHandle picture;
  if (painter.ctx != nullptr) {
    cache::Req req = request(*painter.ctx, rect, type, brand, view, hq);
    const std::shared_ptr<cache::SharedCache> shared = cache::shared(*painter.ctx);
    // A broken lock leaves the picture empty: the illustration stands in.
    cache::with_cache(*shared, [&](cache::Cache& c) { picture = c.image_or_last(std::move(req)); });
  }
  if (picture) {
    paint_texture(painter, rect, picture->id);
    return;
  }
  aircraft_art::paint_aircraft(painter, rect, type,
                               tk::Color32::from_rgb(brand.colour[0], brand.colour[1], brand.colour[2]));
}

void paint_aircraft(const tk::Painter& painter, const tk::Rect& rect, const data::aircraft::AircraftType& type,
                    const Brand& brand, const PictureView& view) {
  paint_aircraft_q(painter, rect, type, brand, view, true);
}

tk::Response aircraft_image(tk::Ui& ui, const data::aircraft::AircraftType& type, const Brand& brand, float width,
                            float height, const PictureView& view) {
  // Space is taken even when the widget is out of view, so the layout and the response do not
  // depend on visibility; only the painting is skipped.
  auto [rect, response] = ui.allocate_exact_size(ImVec2(width, height), tk::Sense::hover());
  if (ui.is_visible()) paint_aircraft_q(ui.painter, rect, type, brand, view, true);
  return response;
}

std::optional<ImTextureID> map_sprite(tk::Context& ctx, const data::aircraft::AircraftType& type,
                                      const Brand& brand) {
  cache::Req req;
  req.brand = brand;
  req.code = std::string(type.code);
  req.size = {SPRITE_SIZE, SPRITE_SIZE};
  req.view = PictureView{0.0f, 90.0f, false};
  req.hq = true;
  cache::TextureHandle picture;
  const std::shared_ptr<cache::SharedCache> shared = cache::shared(ctx);
  // Asks through image, not image_or_last as the widgets do, and an empty handle becomes nullopt,
  // so the caller must cope with having no sprite.
  cache::with_cache(*shared, [&](cache::Cache& c) { picture = c.image(std::move(req)); });
  if (!picture) return std::nullopt;
  // Only the id leaves the function. The handle ends here, so the id does not keep the texture
  // alive by itself.
  return picture->id;
}

Brand brand_of(const engine::state::GameState& game) {
  return Brand{game.airline.name, game.airline.code, game.airline.color};
}

}  // namespace ui::air3d::widgets

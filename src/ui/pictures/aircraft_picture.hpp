// The aircraft picture widgets: the only way screens show an aircraft. They
// never render; they ask the picture cache and paint what it has, or the
// flat side-view illustration while the rendered picture is not ready.
#pragma once

#include <cstdint>
#include <optional>

#include "data/aircraft.hpp"
#include "engine/state.hpp"
#include "ui/air3d/cache.hpp"
#include "ui/air3d/livery.hpp"
#include "ui/air3d/render.hpp"
#include "ui/tk/painter.hpp"
#include "ui/tk/ui.hpp"

namespace ui::air3d::widgets {

// Map sprites: a top-down picture of this many pixels a side.
inline constexpr uint32_t SPRITE_SIZE = 128;
// Pictures are asked for at most this many pixels a side; a larger
// rectangle shows that picture stretched (a bigger job would not fit memory).
inline constexpr uint32_t MAX_PICTURE_SIDE = 2048;

// The context's pixels per point (1 when it tells none).
float pixels_per_point(const tk::Context& ctx);
// A side in points to the physical pixels asked for: rounded, at least 8,
// at most MAX_PICTURE_SIDE.
uint32_t physical_side(float points, float pixels_per_point);
// The ask for a picture of the type in rect (points) at the context's scale.
cache::Req request(const tk::Context& ctx, const tk::Rect& rect, const data::aircraft::AircraftType& type,
                   const Brand& brand, const PictureView& view, bool hq);
// Whether rect meets the clip rectangle; touching edges count.
bool meets(const tk::Rect& rect, const tk::Rect& clip);

// Paints the type's picture into rect: the rendered picture (or the last one
// of the type at that size) when the cache has one, else the illustration.
void paint_aircraft_q(const tk::Painter& painter, const tk::Rect& rect, const data::aircraft::AircraftType& type,
                      const Brand& brand, const PictureView& view, bool hq);
// The same at full quality.
void paint_aircraft(const tk::Painter& painter, const tk::Rect& rect, const data::aircraft::AircraftType& type,
                    const Brand& brand, const PictureView& view);

// Takes exactly width x height points (sensing hover only) and paints the
// full-quality picture there when visible.
tk::Response aircraft_image(tk::Ui& ui, const data::aircraft::AircraftType& type, const Brand& brand, float width,
                            float height, const PictureView& view);

// The world map's top-down sprite of the type, or none (not ready, unknown
// type or cache unusable); the map then draws its own silhouette. The id
// stays valid while the cache keeps the picture.
std::optional<ImTextureID> map_sprite(tk::Context& ctx, const data::aircraft::AircraftType& type,
                                      const Brand& brand);

// The player's brand: the airline's name, code and livery colour.
Brand brand_of(const engine::state::GameState& game);

}  // namespace ui::air3d::widgets

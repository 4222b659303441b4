// The picture cache's textures kept in an offscreen texture map, so headless
// frames (tests, galleries) can draw aircraft pictures without a window.
#pragma once

#include "ui/air3d/cache.hpp"
#include "ui/offscreen/raster.hpp"

namespace ui::air3d::cache {

// Textures in an offscreen texture map, for headless pictures.
TextureStore texture_map_store(app_icon::TextureMap& map);

}  // namespace ui::air3d::cache

/*
 * Adapts a caller's texture map to the load and release callbacks of the picture cache; both hold
 * a bare pointer, so the map must outlive the store.
 */
#include "ui/offscreen/picture_store.hpp"

#include <string>
#include <vector>

namespace ui::air3d::cache {

TextureStore texture_map_store(app_icon::TextureMap& map) {
  TextureStore store;
  app_icon::TextureMap* m = &map;
  store.load = [m](const std::string&, uint32_t w, uint32_t h, std::vector<uint8_t> rgba) {
    const auto [id, update] = picture_texture(w, h, rgba);
    app_icon::apply_updates(*m, {&update, 1});
    return id;
  };
  store.release = [m](ImTextureID id) { m->erase(id); };
  store.owner = m;
  return store;
}

}  // namespace ui::air3d::cache

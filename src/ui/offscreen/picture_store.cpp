#include "ui/offscreen/picture_store.hpp"

#include <optional>
#include <string>
#include <vector>

namespace ui::air3d::cache {

TextureStore texture_map_store(app_icon::TextureMap& map) {
  TextureStore store;
  app_icon::TextureMap* m = &map;
  store.load = [m](const std::string&, uint32_t w, uint32_t h, std::vector<uint8_t> rgba) {
    const ImTextureID id = next_texture_id();
    const std::vector<TextureUpdate> updates{
        TextureUpdate{id, ImageDelta{ColorImage::from_rgba(w, h, rgba), std::nullopt}}};
    app_icon::apply_updates(*m, updates);
    return id;
  };
  store.release = [m](ImTextureID id) { m->erase(id); };
  store.owner = m;
  return store;
}

}  // namespace ui::air3d::cache

// The filter strip's content: the continent and country drop-downs that
// narrow the map to a part of the world, and the three show toggles.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/map/map.hpp"
#include "ui/tk/ui.hpp"

namespace engine::state {
struct GameState;
}

namespace ui::map {

// The stored byte of "All continents".
inline constexpr uint8_t NO_CONTINENT = 255;

// The name of a continent byte ("All continents" for 255 or anything unknown).
std::string_view continent_name(std::optional<uint8_t> continent);
// Country names of the airports on the continent (none: all), in byte order,
// each once.
std::vector<std::string_view> country_options(std::optional<uint8_t> continent);

// The camera goal after a filter choice: the network (or the whole world)
// without filters, else the matching airports clear of the side panel.
std::optional<Camera> filter_target(const MapUi& map, const engine::state::GameState& game,
                                    const tk::Rect& map_rect);

// A 32-high field with a caption and its value; its pop-up list below it
// holds what `list` draws. Returns the field's response.
tk::Response dropdown(tk::Ui& ui, std::string_view id, std::string_view caption, std::string_view value,
                      float width, const std::function<void(tk::Ui&)>& list);
// One row of a drop-down's list; true when clicked.
bool option_row(tk::Ui& ui, std::pair<std::string_view, std::string_view> key, std::string_view label, bool selected);

// The strip's content, left to right.
void filter_bar(tk::Ui& ui, const engine::state::GameState& game, MapUi& map, const tk::Rect& map_rect);

}  // namespace ui::map

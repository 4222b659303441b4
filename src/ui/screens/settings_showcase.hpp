// The settings screen's showcase (settings_showcase.cpp): the rules behind
// the airline profile panel and the aircraft gallery, as pure functions.
// The two panels themselves are declared with the screen (settings.hpp).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "data/aircraft.hpp"
#include "engine/records.hpp"
#include "ui/screens/settings.hpp"
#include "ui/tk/color.hpp"
#include "ui/tk/geom.hpp"

namespace engine::state {
struct GameState;
}

namespace ui::settings {

using tk::Color32;

// The default flagship of a difficulty: "DH8D", "AT76", "AT46".
std::string_view default_flagship(engine::state::Difficulty d);
// A type's size for the flagship: max(seats, cargo kg / 100).
uint32_t flagship_rating(const data::aircraft::AircraftType& type);
// The fleet's largest type by that rating, the later aircraft on a tie; the
// difficulty's default type for an empty fleet.
const data::aircraft::AircraftType& flagship(const engine::state::GameState& game);
// The profile's picture box: 0.46 of the width, at most 380, 2.6 : 1 plus a
// 10-point floor.
ImVec2 profile_picture_size(float available);
// The chip colour of a difficulty: green, blue, red.
Color32 difficulty_colour(engine::state::Difficulty d);
struct ProfileChip {
  std::string text;
  Color32 colour;
  friend bool operator==(const ProfileChip&, const ProfileChip&) = default;
};
// Level, difficulty, hub and fleet size.
std::array<ProfileChip, 4> profile_chips(const engine::state::GameState& game);
// The rows chips of these widths take, wrapped into `room` with `gap`
// between them; a chip wider than the room still takes a row of its own.
uint32_t chip_rows(std::span<const float> widths, float room, float gap);
// The profile's text column: the crest's row over that many rows of chips.
float profile_text_height(uint32_t rows, float chip_height);

// The gallery: one column per 250 points (gap included), at least two;
// cards floor((W - gaps) / n) wide, cells 170 high, rows 12 apart.
inline constexpr float GALLERY_GAP = 12.0f;
inline constexpr float GALLERY_COLUMN = 250.0f;
inline constexpr float GALLERY_CELL_HEIGHT = 170.0f;
using GalleryGrid = CardGrid;
GalleryGrid gallery_layout(float width);
// "{} pax" in blue, or "Freighter" in gold for a type without seats.
std::pair<std::string, Color32> seats_chip(const data::aircraft::AircraftType& type);

}  // namespace ui::settings

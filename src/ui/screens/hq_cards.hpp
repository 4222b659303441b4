// The headquarters read-out cards over the map's top-left corner: today's
// profit, today's flights and the aircraft in the air. Not clickable, not
// animated; drawn by the shell after the central area whenever the map there
// is wide (`map::wide_map`: room for its strips), and always in the compact
// window.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/state.hpp"
#include "ui/tk/color.hpp"
#include "ui/tk/context.hpp"
#include "ui/tk/geom.hpp"

namespace ui::hq_cards {

struct Card {
  std::string_view title;
  std::string value;
  tk::Color32 accent;
  bool operator==(const Card&) const = default;
};

// "Profit today", "Flights today" and "Airborne", in this order.
std::array<Card, 3> cards(const engine::state::GameState& game);

// One above the other in a tall central area (680 points and more) unless
// compact; else side by side.
bool stacked(const tk::Rect& central, bool compact);
// A card's size: 132 x 40 compact, else 176 x 50.
ImVec2 card_size(bool compact);
// The three cards' rectangles from the area's top-left corner.
std::array<tk::Rect, 3> card_rects(ImVec2 origin, bool stacked, bool compact);
// Where the area's top-left corner lies in the central rectangle.
ImVec2 area_origin(const tk::Rect& central);
// The card's outline: the accent's red, green and blue at 60 %, alpha 153.
tk::Color32 outline_colour(tk::Color32 accent);
// The corner cut of a card of this size.
float corner_cut(const tk::Rect& r);

void show(tk::Context& ctx, const engine::state::GameState& game, const tk::Rect& central, bool compact);

}  // namespace ui::hq_cards

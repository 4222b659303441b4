// The card that follows the pointer over an airport, aircraft or route;
// in the route planner it says what a click on the airport would do.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ui/map/map.hpp"
#include "ui/map/render_markers.hpp"
#include "ui/tk/color.hpp"
#include "ui/tk/context.hpp"

namespace engine::state {
struct GameState;
struct Flight;
}  // namespace engine::state

namespace ui::map {

struct MapFrame;
struct SceneFacts;

struct Card {
  tk::Color32 accent;
  std::string title;
  std::vector<render::TooltipLine> lines;
};

// "Regional Airport" … "International Hub"; any other class "Mega Hub".
// The flight's progress in percent: 0 until it is in the air.
double card_progress(const engine::state::Flight& flight, uint64_t minute);
// Arrival clock time, past midnight wrapped: "01:00".
std::string card_eta(const engine::state::Flight& flight);

std::optional<Card> origin_card(const engine::state::GameState& game, const SceneFacts& facts, uint64_t airport);
std::optional<Card> target_card(const engine::state::GameState& game, uint64_t origin, uint64_t airport);
std::optional<Card> airport_card(const engine::state::GameState& game, const SceneFacts& facts, uint64_t airport);
std::optional<Card> aircraft_card(const engine::state::GameState& game, uint32_t flight);
std::optional<Card> route_card(const engine::state::GameState& game, const MapFrame& f, std::size_t route);

// The frame's card, at most one, chosen from its hover results.
std::optional<Card> choose_card(const engine::state::GameState& game, const MapUi& map, const MapFrame& f,
                                const SceneFacts& facts);
// Paints the frame's card on the topmost layer, where it takes no input.
void hover_card(tk::Context& ctx, const engine::state::GameState& game, const MapUi& map, const MapFrame& f,
                const SceneFacts& facts);

}  // namespace ui::map

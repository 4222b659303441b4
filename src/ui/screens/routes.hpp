// The routes screen: the route network, the route detail and the route planner.
//
// This header holds the screen's state record and the small shared pieces
// the route list, the detail and the planner all use. The route pictures
// (band, arc, badges, demand bars) are in routes_art.hpp; the planner in
// routes_plan.hpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/cabin.hpp"
#include "engine/format.hpp"
#include "engine/records.hpp"
#include "ui/screens/routes_ui.hpp"
#include "ui/shell/ui_state_fwd.hpp"
#include "ui/tk/color.hpp"

namespace ui::routes {

// Per-route figures of the list and the detail, computed fresh when needed.
struct Summary {
  std::optional<double> load_factor;  // lifetime; none before any seat has flown
  int64_t profit_7d = 0;              // last seven game days
  uint64_t aircraft_count = 0;        // distinct aircraft with schedule entries on the route
  uint32_t flights_7d = 0;            // last seven game days

  bool operator==(const Summary&) const = default;
};

// ---- shared figures and texts ----

Summary summarize(const engine::state::GameState& game, const engine::state::Route& route);
// The route with the largest 7-day profit; among equals the last one. Null without routes.
const engine::state::Route* best_route(const engine::state::GameState& game);
// Distinct aircraft ids of the route's entries, in order of first appearance.
std::vector<uint32_t> assigned_aircraft(std::span<const engine::state::ScheduleEntry> entries, uint32_t route_id);
// The fleet's distinct type codes (an unknown code reads as the fallback
// type's), most expensive first; equal prices keep the fleet's order.
std::vector<std::string_view> owned_types(std::span<const engine::state::Aircraft> fleet);
// The largest cabin among aircraft of exactly this type (the later one on a
// tie); all zero when none has it.
engine::state::Cabin cabin_for(std::span<const engine::state::Aircraft> fleet, std::string_view code);
// "+" before a gain; a loss keeps the formatter's minus; zero has no sign:
// the routes screens' name for engine::fmt_money_signed.
inline std::string signed_money(int64_t amount) { return engine::fmt_money_signed(amount); }

// A cabin class's colour on the routes screens' price rows and demand bars
// (0 economy, 1 business, 2 first): first class in its lighter purple there.
tk::Color32 class_colour(std::size_t cabin);

// ---- the route list ----

inline constexpr float LIST_WIDTH = 330.0f;
inline constexpr float LIST_WIDTH_NARROW = 288.0f;
inline constexpr float LIST_WIDE_FROM = 1000.0f;  // available width at which the list is wide
inline constexpr float COLUMN_GAP = 14.0f;
inline constexpr float RIGHT_MIN_WIDTH = 300.0f;

// The list column's width for an available width.
float list_width(float available_width);
// The right column's width: what is left, but never under 300 (even past the window).
float right_width(float available_width, float list_w);
// The routes with their summaries, best 7-day profit first (stable).
std::vector<std::pair<const engine::state::Route*, Summary>> sorted_routes(const engine::state::GameState& game);
// What the list's order and figures are taken from: the day, each route's
// counters and per-day lists (the engine only adds to the newest day or
// opens one), and which aircraft fly which route. The same key, the same list.
uint64_t route_list_key(const engine::state::GameState& game);

// The IATA code of an airport row ("???" for a row outside the table).
std::string_view airport_code(uint64_t row);
// The card's accent: green for a gain, blue at zero, red for a loss.
tk::Color32 profit_accent(int64_t profit_7d);
// The load bar's colour: green above 0.75, gold above 0.5, else red.
tk::Color32 load_colour(float fraction);
// The load factor in whole percent (engine::fmt_share), or "--" before any seat has flown.
std::string load_text(std::optional<double> load_factor);
// "ABC – DEF".
std::string card_title(const engine::state::Route& route);
// "1,272 km · {}/7d · {} ac".
std::string card_stats(const engine::state::Route& route, const Summary& s);
// The bow of a card's arc: 16 points plus up to 12 more at 12,000 km.
float card_bow(double distance_km);

// ---- the frame ----

// The first frame of the run: takes the launch tab text, opens the planner
// for exactly "planner" (or without routes), selects the best route.
void start_once(const engine::state::GameState& game, UiState& ui);
// Every frame: a missing selection opens the planner; a vanished one gives
// way to the best route (dropping the unsaved prices), or to the planner.
void recheck_selection(const engine::state::GameState& game, UiState& ui);

// Opens the Routes screen on a route's detail (the world map's "view route"):
// selects it, drops unsaved prices, closes the planner, asks for the screen.
void view_route(UiState& ui, uint32_t route_id);

// ---- actions ----

// What the planner, the pricing editor and the close question ask of the
// game: gathered while the screen draws, applied once after it.
struct Act {
  struct OpenRoute {
    uint64_t origin = 0;
    uint64_t dest = 0;
  };
  struct SetPrices {
    uint32_t route_id = 0;
    engine::state::Prices prices;
    bool recommended = false;  // the guide's advice rather than the player's edit
  };
  struct CloseRoute {
    uint32_t route_id = 0;
  };
  std::variant<OpenRoute, SetPrices, CloseRoute> v;
};
// Carries out the action: one game operation, its answer shown unchanged as
// the toast. A success moves the screen on: an opened route is selected, set
// prices drop the unsaved edit.
void apply(engine::state::GameState& game, UiState& state, const Act& act);

// Draws one card; true when it was clicked in this frame.
bool route_card(tk::Ui& ui, const engine::state::Route& route, const Summary& s, bool selected);
// The left column: the "Route network" panel.
void route_list(tk::Ui& ui, const engine::state::GameState& game, UiState& state);
// The selected route's detail (routes_detail.cpp), and what its buttons ask.
std::optional<Act> detail(tk::Ui& ui, const engine::state::GameState& game, UiState& state);
// The close-route confirmation while one is pending (routes_detail.cpp); the
// close once the player confirms.
std::optional<Act> close_confirmation(tk::Ui& ui, const engine::state::GameState& game, UiState& state);

// One frame of the screen in the region.
void show(tk::Ui& ui, engine::state::GameState& game, UiState& state);

}  // namespace ui::routes

// The world map's side-panel views of one airport, route or aircraft, drawn
// into the side panel's body (or the compact window) below its title row;
// and the map's own "Route preview" panel while the planner has a target.
//
// The views never change the game themselves (but for the aircraft view's
// departure row): their buttons queue Actions on MapUi::actions, which the
// map carries out at the end of its frame.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/state.hpp"
#include "ui/map/action.hpp"
#include "ui/shell/ui_state.hpp"
#include "ui/tk/color.hpp"
#include "ui/tk/ui.hpp"

namespace ui::map::panels {

// The colour that stands for an airport's relation to the player: orange
// for a base, blue for a served airport, light blue for one open to it, red
// for one still locked.
tk::Color32 airport_accent(const engine::state::GameState& game, uint64_t airport);

// ---- the airport view ----

// "Regional Airport" … "Mega Hub" by size class.
// Free capacity at an airport: max(0, floor((1 - occupancy) x capacity) - held).
int64_t free_capacity(double occupancy, uint32_t capacity, uint64_t held);
// Slots and gates of a size class (0 for class 0).
uint32_t slot_capacity(uint8_t size);
uint32_t gate_capacity(uint8_t size);
// The landing fee per tonne and the price of a base of a size class (0 for class 0).
double landing_fee(uint8_t size);
int64_t base_price(uint8_t size);
// The origin the view works from: the remembered base while it is still a
// base, else the first base (remembered from now on); with no base the home
// airport, and nothing remembered.
uint64_t resolve_origin(std::span<const uint64_t> bases, std::optional<uint64_t>& from_base, uint64_t home);
// "bases {}/{}".
std::string bases_caption(std::size_t bases, uint32_t limit);

// The airport in the given row of the airport table.
void airport_window(tk::Ui& ui, const engine::state::GameState& game, UiState& state, std::size_t row);

// ---- the route and aircraft sheets ----

// "75%" of the lifetime load factor, "No flights yet" before any seat flew
// (none).
std::string load_factor_text(std::optional<double> load_factor);
// Registrations of the aircraft scheduled on the route, byte-sorted and
// unique, missing aircraft skipped; "None" when there is none.
std::string scheduled_registrations(const engine::state::GameState& game, uint32_t route_id);

// The route with this id.
void route_window(tk::Ui& ui, const engine::state::GameState& game, UiState& state, uint32_t id);
// The aircraft with this id.
void aircraft_window(tk::Ui& ui, const engine::state::GameState& game, UiState& state, uint32_t id);

// ---- the route preview ----

// 33 points of the quadratic curve through start, control and end.
std::array<ImVec2, 33> mini_arc(ImVec2 start, ImVec2 control, ImVec2 end);
// The segment the preview's plane is on at time t (once round every 4 s).
std::size_t plane_segment(double t);
// Heading in degrees (0 up the screen, clockwise) along segment k.
float segment_heading(const std::array<ImVec2, 33>& points, std::size_t k);
// The aircraft of the fleet that would fly the pair: capable of it, based at
// the origin first, then the cheapest type, then the lowest id.
const engine::state::Aircraft* cheapest_capable(const engine::state::GameState& game, uint64_t origin,
                                                uint64_t target);

// One airport's code and city, the code glowing in the accent.
void endpoint(tk::Ui& ui, uint64_t airport, tk::Color32 accent);
// The preview of a route between the two airports; read only.
void route_preview(tk::Ui& ui, const engine::state::GameState& game, uint64_t origin, uint64_t target);
// How the footer's two small buttons share a row `available` wide with
// `spacing` between them: equal halves when both fit one, else each its
// need (with icons, or bare when even that is too much) and half the rest.
struct FooterSplit {
  float left = 0.0f, right = 0.0f;
  bool icons = true;
};
FooterSplit footer_split(float available, float spacing, std::pair<float, float> need,
                         std::pair<float, float> need_bare);
// Confirm route, Retarget, Exit planner.
void route_preview_footer(tk::Ui& ui, uint64_t origin, uint64_t target, std::vector<Action>& actions);

// ---- the map's own side panel ----

inline constexpr float SIDE_FOOTER_HEIGHT = 84.0f;
inline constexpr float SIDE_APPEAR_SECONDS = 0.22f;
// 340 on a map at least 1150 wide, else 310.
float side_panel_width(float map_width);
// What the map keeps clear of its right edge for that panel when it frames
// airports: the panel and its margin, as side_panel_rect places it.
float side_panel_inset(float map_width);
// The scroll area's height in a panel of this height.
float side_scroll_height(float panel_height);
// The panel's resting rectangle over the map.
tk::Rect side_panel_rect(const tk::Rect& map_rect);
// Where the panel rests in a map of any size: under the planner banner
// (whose bottom edge is given), clear of the controls column, and above the
// compact layout's floating dock. On a map too short for the preview under
// the banner it takes the top band itself (and the banner stands aside).
struct SidePlace {
  tk::Rect rect;
  bool covers_band = false;
};
inline constexpr float SIDE_MIN_BELOW_BAND = 200.0f;
SidePlace side_panel_place(const tk::Rect& map_rect, const std::optional<tk::Rect>& floating_dock, float banner_bottom);
// The resting rectangle moved down below what the shell draws over the map
// and it would lie on (the headquarters cards side by side on a narrow or
// short map), `gap` under it; as it was where the panel would then be less
// than its least height.
tk::Rect side_panel_clear_of(const tk::Rect& rest, std::span<const tk::Rect> covers, float gap);
// Whether the preview panel takes the top band on this map.
bool side_panel_covers_band(const tk::Rect& map_rect, const std::optional<tk::Rect>& floating_dock);

// Draws the "Route preview" panel when the planner is active with origin and
// target, over the map's right edge in a layer of its own; the footer's
// actions go to `actions` and the panel's rectangle to `overlays`.
void map_side_panel(tk::Ui& ui, const engine::state::GameState& game, const MapUi& map, bool planner_active,
                    std::vector<Action>& actions, std::vector<tk::Rect>& overlays);

}  // namespace ui::map::panels

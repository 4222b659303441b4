// The cabin configurator of the aircraft detail's Cabin section, its seat
// steppers (shared with the buy or lease dialog), and the seat map: a flat
// top-down drawing of the airframe with every seat, rebuilt every frame.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/aircraft.hpp"
#include "engine/cabin.hpp"
#include "ui/screens/fleet.hpp"
#include "ui/tk/color.hpp"
#include "ui/tk/geom.hpp"

namespace engine::state {
struct GameState;
struct Aircraft;
}  // namespace engine::state

namespace ui::tk {
struct Ui;
}

namespace ui::fleet {

// The Cabin section's panel: the "Cargo hold" of a freighter, else the
// configurator of `edit`, the layout being worked on from the aircraft's
// own. An ordered refit is queued into `acts`; the panel itself changes
// nothing in the game.
void cabin_panel(tk::Ui& ui, const engine::state::GameState& game, const engine::state::Aircraft& aircraft,
                 engine::state::Cabin& edit, std::vector<Act>& acts);

}  // namespace ui::fleet

namespace ui::fleet::cabin {

using data::aircraft::AircraftType;
using engine::state::Cabin;

// ---- seat classes -----------------------------------------------------------

struct SeatClass {
  std::string_view letter;
  std::string_view caption;
  tk::Color32 colour;
  int64_t step;       // the stepper's step
  uint32_t factor;    // seat space of one seat, in economy seats
};
// Economy, business, first.
extern const std::array<SeatClass, 3> CLASSES;

// The stepper maximum of a class: max_seats, max_seats / 2, max_seats / 3.
uint32_t class_max(uint32_t max_seats, std::size_t cls);
// The count of a class in the cabin (0 economy, 1 business, 2 first).
uint32_t class_count(const Cabin& cabin, std::size_t cls);

// ---- capacity --------------------------------------------------------------------

struct Capacity {
  uint64_t used = 0;   // y + 2j + 3f
  uint32_t space = 0;  // the type's max_seats
  bool over = false;
  tk::Color32 colour;  // red over, green below 90 %, else orange
  friend bool operator==(const Capacity&, const Capacity&) = default;
};
Capacity capacity_status(uint32_t max_seats, const Cabin& cabin);
// The capacity bar's fill: used / space, at most 1.
float capacity_fraction(const Capacity& c);

// ---- the seat map ------------------------------------------------------------------

// Seats across the cabin by the type's seat space.
uint32_t seats_abreast(uint32_t max_seats);
// Economy rows of space the layout takes: n x (ceil(y/n) + 2 ceil(j/n) + 3 ceil(f/n)).
double row_units(const Cabin& cabin, uint32_t abreast);
// The length of one economy row for a cabin `cabin_length` long: the seats
// take their share of the space, or are compressed to fill the cabin when
// their rounded-up rows need more.
float row_unit(float cabin_length, const Cabin& cabin, uint32_t max_seats);

struct Seat {
  tk::Rect rect;
  std::size_t cls = 0;
};
struct Underline {
  ImVec2 from{0, 0};
  ImVec2 to{0, 0};
  std::size_t cls = 0;
};
// The inside of the passenger cabin: every seat from the tail toward the nose,
// each row filled across first, the class underlines and the free space.
struct SeatPlan {
  std::vector<Seat> seats;
  std::vector<Underline> underlines;
  std::optional<tk::Rect> free_space;
};
// cs..ce along the aircraft; the cabin is cw wide centred on cy.
SeatPlan seat_plan(float cs, float ce, float cy, float cw, uint32_t max_seats, const Cabin& cabin);

// The airframe's measures in a rectangle, seen from above, nose to the right.
struct Airframe {
  float axis_y = 0;        // the fuselage's centre line
  float tail_x = 0;        // its two ends
  float nose_x = 0;
  float length = 0;        // nose_x - tail_x
  float half_width = 0;    // the fuselage's, where it is widest
  float wing_x = 0;        // the wing's reference point along the fuselage
  float nose_length = 0;   // the rounded nose
  float tail_cone = 0;     // the tail's taper
};
Airframe airframe_of(const tk::Rect& rect);
// The 57-point fuselage outline: tail, nose, and the same mirrored.
std::vector<ImVec2> fuselage_outline(const Airframe& f);

// Draws the seat map `height` high over the full available width.
void paint_fuselage(tk::Ui& ui, const AircraftType& type, const Cabin& cabin, float height);

// ---- revenue and refit ----------------------------------------------------------------

// Fares when no route applies.
inline constexpr std::array<double, 3> DEFAULT_FARES = {1'850.0, 4'441.0, 10'177.0};
inline constexpr std::string_view DEFAULT_BASIS = "recommended fares, 1,000 km";

struct RevenueBasis {
  std::array<double, 3> fares = DEFAULT_FARES;
  std::string text = std::string(DEFAULT_BASIS);
  friend bool operator==(const RevenueBasis&, const RevenueBasis&) = default;
};
// The fares of the route of the aircraft's first schedule entry, else the
// default fares.
RevenueBasis revenue_basis(const engine::state::GameState& game, uint32_t aircraft_id);
// Ticket revenue of a full cabin at the basis' fares.
double potential(const Cabin& cabin, const RevenueBasis& basis);

// The "Change" figure: the difference of the rounded potentials, signed, and
// its colour (green unless that difference is below zero).
struct Change {
  std::string text;
  tk::Color32 colour;
  friend bool operator==(const Change&, const Change&) = default;
};
Change change_figure(double new_potential, double current_potential);

// "6h 00m": every refit keeps the aircraft in the hangar this long.
std::string downtime_text();

// The seat steppers in the order First, Business, Economy and the capacity
// bar; nothing for a freighter. Counts stay within their own maxima, not
// necessarily within the seat space.
void cabin_controls(tk::Ui& ui, const AircraftType& type, Cabin& cabin);
// The capacity caption row.
void capacity_bar(tk::Ui& ui, const Capacity& capacity, const Cabin& cabin);

}  // namespace ui::fleet::cabin

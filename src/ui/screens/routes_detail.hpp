// The route detail: the flight plan with its key figures, the pricing editor,
// demand and statistics, the aircraft on the route and closing it.
//
// The pieces a test can check without drawing (texts, colours, sums, the
// slider's value from the pointer) are declared here next to the widgets.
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

#include "engine/cabin.hpp"
#include "engine/records.hpp"
#include "engine/state.hpp"
#include "ui/kit/icons.hpp"
#include "ui/kit/kit_figures.hpp"
#include "ui/kit/theme.hpp"
#include "ui/screens/routes.hpp"
#include "ui/shell/ui_state_fwd.hpp"
#include "ui/tk/color.hpp"
#include "ui/tk/ui.hpp"

namespace ui::routes::art {

// One guide mark on a price slider.
struct Marker {
  std::string_view label;  // three letters
  double value = 0.0;      // a price
  tk::Color32 colour;
  bool above = false;      // the label stands above the track, else below

  bool operator==(const Marker&) const = default;
};

inline constexpr float SLIDER_HEIGHT = 58.0f;
inline constexpr float SLIDER_INSET = 10.0f;  // the track's ends from the area's sides
inline constexpr float SLIDER_HOVER_SECONDS = 0.12f;

// The slider's value for a pointer at x over a track from x0, len long:
// whole numbers only, so it may fall just under a minimum that is not whole.
double slider_value(float pointer_x, float x0, float len, double minimum, double maximum);
// Where a price sits on the track (held to its ends; a flat range reads as the start).
float slider_x(double value, float x0, float len, double minimum, double maximum);
// The green guide band runs between exactly two MIN/MAX marks: their x, in list order.
std::optional<std::pair<float, float>> guide_band(std::span<const Marker> markers, float x0, float len, double minimum,
                                                  double maximum);

// A price slider with the market guide marked on it: width x 58. A click or
// drag sets a whole number; the response is marked changed when it did.
tk::Response pricing_slider(tk::Ui& ui, std::pair<std::string_view, uint32_t> id_source, double& value,
                            double minimum, double maximum, std::span<const Marker> markers, float width);

}  // namespace ui::routes::art

namespace ui::routes {

using engine::state::Prices;
using PriceGuide = engine::state::GameState::PriceGuide;
using RouteEstimate = engine::state::GameState::RouteEstimate;
using FlightEconomics = engine::state::GameState::FlightEconomics;

// ---- key figures ----

// The detail's accent: red on a 7-day loss, else orange.
tk::Color32 detail_accent(int64_t profit_7d);
// "{} competitors", the same wording for every count.
std::string competitor_badge(uint32_t count);
// The figure texts of the three key figure tiles for a shown value.
std::string flights_figure(double shown);  // cut toward zero, grouped
std::string profit_figure(double shown);   // rounded, signed
std::string revenue_figure(double shown);  // money
// The load gauge's colour: green above 0.75, gold above 0.5, else red.
tk::Color32 gauge_colour(float fraction);

// What a key figure's caption row holds beside its caption: the icon (14) and
// the gap after it (6). The columns' own spacing parts neighbouring tiles.
inline constexpr float KPI_CAPTION_SPARE = 20.0f;
// The caption as given where it fits `room` points at the tiles' caption
// size, else cut a whole character at a time with a trailing "…".
std::string kpi_caption(const tk::Painter& painter, std::string_view label, float room);

// A key figure: icon and caption over a large figure that eases toward each
// new value under (name, route id). A narrow tile shortens its caption rather
// than run it into the next tile's icon.
template <typename Fmt>
void kpi(tk::Ui& ui, std::string_view label, Icon icon, double value, tk::Color32 colour,
         std::pair<std::string_view, uint32_t> id_source, Fmt&& formatter) {
  ui.with_layout(tk::Layout::top_down(tk::Align::Center), [&](tk::Ui& tile) {
    const std::string caption = kpi_caption(tile.painter, label, tile.available_width() - KPI_CAPTION_SPARE);
    hud::kpi_caption_row(tile, caption, icon, colour);
    hud::animated_number_ex(tile, id_source, value, formatter, hud::NumberStyle{theme::bold(), 24.0f, colour, true});
  });
}

// ---- the pricing editor ----

// The button pressed in the pricing editor this frame.
enum class PricingAction : uint8_t { None, Apply, Recommended, Reset };

inline constexpr std::size_t PRICE_ROWS = 4;
inline constexpr std::size_t CARGO_ROW = 3;

// Unsaved only past half a unit on a fare or half a cent on cargo.
bool prices_differ(const Prices& a, const Prices& b);
// The guide's advice as stored: whole fares, cargo to the cent.
Prices recommended_prices(const PriceGuide& guide);

// One row of the editor as the guide makes it.
struct PriceRow {
  std::string_view label;
  tk::Color32 colour;
  double rec = 0.0;  // the recommended price the ranges hang on
  std::vector<art::Marker> markers;
  double speed = 4.0;  // the number box's drag speed
  int decimals = 0;

  double slider_min() const { return 0.3 * rec; }
  double slider_max() const { return 2.0 * rec; }
  double box_min() const { return 0.3 * rec; }
  double box_max() const { return 3.0 * rec; }
};
PriceRow price_row(const PriceGuide& guide, std::size_t index);
double& row_price(Prices& prices, std::size_t index);
double row_price(const Prices& prices, std::size_t index);

// The aircraft the editor previews the route with.
struct PreviewAircraft {
  std::string_view code;  // a catalogue code
  engine::state::Cabin cabin;
  // Why it books no cargo, with when that opens; empty when it books cargo.
  std::string cargo_lock;

  bool operator==(const PreviewAircraft&) const = default;
};
// The first aircraft flying the route, else the priciest type owned with its
// largest cabin, else none.
std::optional<PreviewAircraft> preview_aircraft(const engine::state::GameState& game, uint32_t route_id);
// Which rows offer a price to set: a cabin class that no aircraft flying the
// route (nor the previewed one) has a seat in sells no tickets, so its fare
// is shown but not offered; cargo, and every row without a preview, always is.
using RowsOffered = std::array<bool, PRICE_ROWS>;
inline constexpr RowsOffered ALL_ROWS_OFFERED = {true, true, true, true};
RowsOffered rows_offered(const engine::state::GameState& game, uint32_t route_id,
                         const std::optional<PreviewAircraft>& preview);
// Seats of the class (rows 0..2) or the type's hold in kg (row 3); 0 without an aircraft.
uint32_t row_capacity(const std::optional<PreviewAircraft>& preview, std::size_t index);
// "{} seats" or "{} kg hold".
std::string capacity_text(std::size_t index, uint32_t capacity);

// The bookings bar under a slider.
float bookings_fraction(uint32_t booked, uint32_t capacity);
tk::Color32 bookings_colour(float fraction, tk::Color32 row_colour);
// "{}/{} · {}", or "no capacity".
std::string bookings_text(uint32_t booked, uint32_t capacity, double revenue);
// What one flight books and earns in a row.
uint32_t row_booked(const RouteEstimate& estimate, std::size_t index);
double row_revenue(const FlightEconomics& econ, std::size_t index);

// One flight's sums, unrounded.
struct PerFlight {
  double revenue = 0.0;
  double cost = 0.0;
  double profit = 0.0;
};
PerFlight per_flight(const FlightEconomics& econ);

// The four rows and, with an estimate, the per-flight line; writes the
// player's changes into `edit`.
// A row not offered is drawn dimmed, its slider and box not taking input.
void pricing_rows(tk::Ui& ui, Prices& edit, const PriceGuide& guide, const std::optional<RouteEstimate>& estimate,
                  const std::optional<PreviewAircraft>& preview, const RowsOffered& offered = ALL_ROWS_OFFERED);

// The "Pricing editor" panel: edits a copy of the frame's edit, writes it
// back into `stored_edit` (when that holds one) and returns the button pressed.
PricingAction pricing_panel(tk::Ui& ui, const Prices& frame_edit, const PriceGuide& guide,
                            const std::optional<RouteEstimate>& estimate, const std::optional<PreviewAircraft>& preview,
                            std::optional<std::pair<uint32_t, Prices>>& stored_edit, const Prices& stored,
                            const RowsOffered& offered = ALL_ROWS_OFFERED);
// What the pressed button asks: the edit's prices or the guide's advice to
// set; Reset drops the edit at once and asks nothing of the game.
std::optional<Act> pricing_action(RoutesUi& routes, uint32_t route_id, const PriceGuide& guide, PricingAction action);

// ---- demand and statistics ----

struct StatLine {
  std::string label;
  std::string value;
  tk::Color32 colour = theme::TEXT_PRIMARY;

  bool operator==(const StatLine&) const = default;
};
// The statistics panel's lines; the on-time rate line only with a rate.
std::vector<StatLine> stat_lines(const engine::state::RouteStats& stats, std::optional<double> on_time_rate,
                                 double popularity);
// One statistics line: caption left, value right.
void stat_line(tk::Ui& ui, std::string_view label, std::string_view value, tk::Color32 colour);

// Below this width the demand and statistics panels stand one above the other.
inline constexpr float SIDE_BY_SIDE_MIN_WIDTH = 560.0f;

// ---- aircraft and closing ----

// "{} · {} schedule{}".
std::string schedule_line(std::string_view type_name, std::size_t count);
// "{}/{} seats · rev {}".
std::string seats_line(const RouteEstimate& estimate, const engine::state::Cabin& cabin, double revenue);
// "ABC - DEF" of a route, or "" when no route has the id.
std::string close_label(const engine::state::GameState& game, uint32_t route_id);

}  // namespace ui::routes

// The airport view of the shell's side panel: what the airport is, how it
// stands to the airline, its figures, today's demand from the other bases
// and the actions that start from it. The buttons only queue actions; the
// one piece of interface state written is the remembered origin base.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "data/airports.hpp"
#include "engine/economics.hpp"
#include "engine/format.hpp"
#include "engine/geo.hpp"
#include "engine/holdings.hpp"
#include "engine/network.hpp"
#include "engine/num.hpp"
#include "engine/queries.hpp"
#include "ui/kit/hud_caption.hpp"
#include "ui/kit/icons.hpp"
#include "ui/kit/kit_button.hpp"
#include "ui/kit/kit_segmented.hpp"
#include "ui/kit/theme.hpp"
#include "ui/map/blocks.hpp"
#include "ui/map/panels.hpp"

namespace ui::map::panels {

using data::airports::AIRPORTS;
using engine::state::GameState;
using icons::Icon;
using tk::Color32;

namespace {

bool contains(std::span<const uint64_t> list, uint64_t v) { return std::find(list.begin(), list.end(), v) != list.end(); }

// This and the formatters below share one signature, double to string, because data_tiles hands
// them to the tiles as functions beside the bare figure. your_base ignores its figure.
std::string grouped(double n) { return engine::fmt_int(engine::num::round_i64(n)); }
std::string metres(double n) { return fmt::format("{} m", grouped(n)); }
std::string pax_millions(double n) { return fmt::format("{:.1f}M pax/yr", n); }
std::string fee_per_tonne(double n) { return fmt::format("{} / t", engine::fmt_money_rounded(n)); }
std::string kilometres(double n) { return engine::fmt_km(n); }
std::string your_base(double) { return "Your base"; }

// A caption and a figure on one row: "Route fee  R 225.0K".
void priced_row(tk::Ui& ui, std::string_view caption, int64_t money, std::string_view tail = {}) {
  ui.horizontal([&](tk::Ui& row) {
    row.label(hud::caps(caption, theme::TYPE_TAG).with_color(theme::TEXT_MUTED));
    row.label(tk::RichText(engine::fmt_money(money))
                  .with_size(theme::TYPE_LABEL)
                  .with_family(theme::semibold())
                  .with_color(theme::TEXT_PRIMARY));
    if (!tail.empty()) row.label(hud::caps(tail, theme::TYPE_TAG).with_color(theme::TEXT_MUTED));
  });
}

// Drawing and asking are one call: it shows a button as wide as the space left and returns true
// when it was clicked, so a call site must run on each frame the button should be seen.
bool wide_button(tk::Ui& ui, std::string_view label, Icon icon, uint8_t style) {
  hud::GameButton b;
  b.label = label;
  b.icon = icon;
  b.style = style;
  b.min_width = ui.available_width();
  return b.show(ui).clicked;
}

}  // namespace

// ---- pure pieces ----

int64_t free_capacity(double occupancy, uint32_t capacity, uint64_t held) {
  // The free share is rounded down, so a part of a slot is not offered, and what the airline holds
  // is then taken off. At occupancy 0.75, capacity 200 and 12 held, 50 are free and 38 are left;
  // with 60 held the result would be -10 and is raised to 0.
  const double free_share = std::floor((1.0 - occupancy) * double(capacity));
  // Saturating steps keep a huge held count at the top of the signed range. A plain cast could
  // wrap it to a negative number, and subtracting that would add capacity.
  const int64_t left = engine::num::sub_sat_i64(engine::num::trunc_to<int64_t>(free_share),
                                                engine::num::saturate<int64_t>(double(held)));
  return std::max<int64_t>(left, 0);
}

// Size 0 is answered with 0 here and not passed on to size_figures; gate_capacity and base_price
// do the same.
uint32_t slot_capacity(uint8_t size) { return size == 0 ? 0 : engine::network::size_figures(size).slot_capacity; }
uint32_t gate_capacity(uint8_t size) { return size == 0 ? 0 : engine::network::size_figures(size).gate_capacity; }
double landing_fee(uint8_t size) {
  // The fee table is indexed by size itself, so a size past its end gives a fee of 0 instead of a
  // read out of bounds.
  return size < engine::economics::LANDING_FEE_PER_TONNE.size() ? engine::economics::LANDING_FEE_PER_TONNE[size] : 0.0;
}
int64_t base_price(uint8_t size) { return size == 0 ? 0 : engine::network::size_figures(size).base_cost; }

// Picks the base that routes start from and corrects the remembered one on the way. A remembered
// airport counts only while it is still a base: with bases 7 and 12 and 9 remembered, the result
// is 7 and 7 is now remembered. With no base the memory is cleared and the home airport is
// returned without being stored.
uint64_t resolve_origin(std::span<const uint64_t> bases, std::optional<uint64_t>& from_base, uint64_t home) {
  if (from_base && contains(bases, *from_base)) return *from_base;
  if (!bases.empty()) {
    from_base = bases.front();
    return bases.front();
  }
  from_base.reset();
  return home;
}

std::string bases_caption(std::size_t bases, uint32_t limit) { return fmt::format("bases {}/{}", bases, limit); }

// ---- the view ----

namespace {

// What the sections need to know about the airport, worked out once before drawing so that they
// agree with each other within a frame.
struct AirportFacts {
  std::vector<uint64_t> bases;
  bool is_base = false;
  bool is_served = false;
  bool is_locked = false;
  Color32 accent;
  uint64_t origin = 0;
  // Empty when the origin is this very airport.
  std::optional<double> distance;
};

// Takes the map state as mutable because resolving the origin may rewrite the remembered base.
AirportFacts airport_facts(const GameState& game, MapUi& map, uint64_t airport) {
  AirportFacts f;
  f.bases = game.bases();
  f.is_base = contains(f.bases, airport);
  const std::vector<uint64_t> served = game.served_airports();
  f.is_served = contains(served, airport);
  // The home airport is exempt: it counts as unlocked whatever airport_open answers.
  f.is_locked = airport != game.airline.home_airport && !game.airport_open(airport);
  f.accent = airport_accent(game, airport);
  f.origin = resolve_origin(f.bases, map.from_base, game.airline.home_airport);
  if (f.origin != airport) f.distance = engine::geo::airport_distance_km(f.origin, airport);
  return f;
}

void header(tk::Ui& ui, const data::airports::AirportInfo& a, Color32 accent) {
  // Measures the code's text first, because the row needs its height up front to centre the pips
  // and the size name against it. The size 46 is repeated here, in the letter spacing and in
  // big_code, and has to change in all of them together.
  const float code_h = ui.painter.layout_job(hud::spaced_job(a.iata, 46.0f, theme::bold(), theme::TEXT_PRIMARY,
                                                             0.06f * 46.0f))->size().y;
  ui.allocate_ui_with_layout({ui.available_width(), code_h}, tk::Layout::left_to_right(tk::Align::Center),
                             [&](tk::Ui& row) {
                               big_code(row, a.iata, 46.0f, accent);
                               row.add_space(4.0f);
                               row.vertical([&](tk::Ui& col) {
                                 col.add_space(8.0f);
                                 pips(col, a.size, accent);
                                 col.label(
                                     hud::caps(engine::queries::airport_size_name(a.size), theme::TYPE_CAPTION_SMALL)
                                         .with_color(hud::lighten(accent, 0.25f)));
                               });
                             });
  ui.label(tk::RichText(std::string(a.name)).with_size(16.5f).with_family(theme::semibold()).with_color(
      theme::TEXT_PRIMARY));
  ui.horizontal([&](tk::Ui& row) {
    row.spacing.item_spacing.x = 5.0f;
    hud::icon(row, Icon::WorldMap, 12.0f, theme::TEXT_MUTED);
    row.label(tk::RichText(fmt::format("{} · {}", a.city, a.country))
                  .with_size(theme::TYPE_LABEL)
                  .with_color(theme::TEXT_MUTED));
  });
  ui.add_space(2.0f);
}

void chips(tk::Ui& ui, const GameState& game, const data::airports::AirportInfo& a, uint64_t airport,
           const AirportFacts& f) {
  ui.with_layout(tk::Layout::left_to_right(tk::Align::Min).with_main_wrap(true), [&](tk::Ui& row) {
    row.spacing.item_spacing.x = 6.0f;
    row.spacing.item_spacing.y = 6.0f;
    hud::chip(row, fmt::format("{} / {}", a.iata, a.icao), theme::BLUE_SKY, false);
    // At most one of these three shows, the strongest first: a base is not also marked as served,
    // and an airport is called open only when it is neither of those nor locked.
    if (f.is_base) hud::chip(row, "Base", theme::ACCENT_ORANGE, true);
    else if (f.is_served) hud::chip(row, "Served", theme::ACCENT_BLUE, false);
    else if (!f.is_locked) hud::chip(row, "Open to you", theme::POSITIVE_GREEN, false);
    // Separate from the chain above, so an airport that is served and locked shows both chips.
    // Without a known level the chip just says Locked.
    if (f.is_locked) {
      const std::optional<uint32_t> level = game.airport_lock_level(airport);
      hud::chip(row, level ? fmt::format("Level {}", *level) : std::string("Locked"), theme::NEGATIVE_RED, false);
    }
  });
  if (f.is_locked) {
    // Asks again to get at the refusal itself, whose error is what the note explains.
    if (auto open = game.airport_open(airport); !open) hud::unlock_note(ui, open.error());
  }
}

void data_tiles(tk::Ui& ui, const GameState& game, const data::airports::AirportInfo& a, uint64_t airport,
                const AirportFacts& f) {
  const double s = a.slot_occupancy();
  const engine::state::AirportHolding* h = game.holding(airport);
  const uint64_t held_slots = h ? h->slots : 0;
  // Widened before the addition, so the sum of owned and leased gates is formed in 64 bits.
  const uint64_t held_gates = h ? uint64_t(h->gates_owned) + h->gates_leased : 0;
  const Color32 c = f.accent, v = theme::TEXT_PRIMARY;
  ui.columns(2, [&](std::span<tk::Ui> col) {
    // The ids carry the airport, and the distance tile's also the origin, so a tile gets a new id
    // when the panel turns to another airport. One occupancy figure serves both the gates and the
    // slots.
    stat_tile_ex(col[0], {"rwy", airport}, Icon::Gauge, "Runway", double(a.runway_m), c, v, metres);
    stat_tile_ex(col[0], {"fee", airport}, Icon::Finance, "Landing fee", landing_fee(a.size), c, v, fee_per_tonne);
    stat_tile_ex(col[0], {"gates", airport}, Icon::Airports, "Gates free",
                 double(free_capacity(s, gate_capacity(a.size), held_gates)), c, v, grouped);
    stat_tile_ex(col[1], {"mkt", airport}, Icon::Market, "Market", a.pax_m, c, v, pax_millions);
    stat_tile_ex(col[1], {"slots", airport}, Icon::Clock, "Slots free",
                 double(free_capacity(s, slot_capacity(a.size), held_slots)), c, v, grouped);
    if (f.distance) {
      stat_tile_ex(col[1], {"dist", airport, f.origin}, Icon::Routes,
                   fmt::format("From {}", data::airports::iata_of(f.origin)), *f.distance, c, v, kilometres);
    } else {
      // The 0.0 is never shown, since your_base ignores it. The tile is drawn anyway so that both
      // columns keep three tiles.
      stat_tile_ex(col[1], {"dist", airport, f.origin}, Icon::Routes, "Distance", 0.0, c, v, your_base);
    }
  });
  if (h) {
    hint(ui, Icon::Staff, theme::ACCENT_BLUE,
         fmt::format("You hold {} and {} here", engine::fmt_count(h->slots, "slot", "slots"),
                     engine::fmt_count(held_gates, "gate", "gates")));
  }
}

void demand_section(tk::Ui& ui, const GameState& game, uint64_t airport, const AirportFacts& f) {
  // Collected before anything is drawn, so an airline with no other base gets no heading over an
  // empty list.
  std::vector<uint64_t> others;
  for (uint64_t b : f.bases)
    if (b != airport) others.push_back(b);
  if (others.empty()) return;
  section(ui, Icon::Market, "Demand today · pax/day", f.accent);
  // 1440 minutes make a day, so minute 4000 falls on day 2, counted from 0. The cap comes before
  // the narrowing cast, which would otherwise wrap a very large day back to a small one.
  const uint32_t day = uint32_t(std::min<uint64_t>(game.minute / 1440, UINT32_MAX));
  for (uint64_t b : others) {
    // The orange row marks the origin resolved at the start of the frame, so after a click in the
    // selector the colour follows one frame later.
    demand_row(ui, data::airports::iata_of(b), game.market_demand(b, airport, day),
               b == f.origin ? theme::ACCENT_ORANGE : theme::ACCENT_BLUE);
  }
}

// The buttons; returns the origin chosen in the selector (the resolved one
// when nothing was clicked).
uint64_t actions_section(tk::Ui& ui, const GameState& game, const data::airports::AirportInfo& a, uint64_t airport,
                         const AirportFacts& f, std::vector<Action>& out) {
  section(ui, Icon::Bolt, "Actions", f.accent);
  uint64_t choice = f.origin;
  // A base has its own short set of buttons and returns early, so the selector, the route buttons
  // and the offer to establish a base are for other airports. The origin goes back unchanged:
  // looking at one base does not make it the remembered origin.
  if (f.is_base) {
    // The route starts at this airport rather than at the remembered origin, and the target is
    // left open.
    if (wide_button(ui, "Plan route from here", Icon::Routes, hud::STYLE_PRIMARY))
      out.push_back(EnterPlanner{airport, std::nullopt});
    ui.add_space(2.0f);
    if (wide_button(ui, "Manage airport", Icon::Airports, hud::STYLE_BLUE)) out.push_back(GoTo{Screen::Airports});
    return choice;
  }
  // With one base or none there is nothing to choose between.
  if (f.bases.size() > 1) {
    ui.label(hud::caps("Origin base", theme::TYPE_TAG).with_color(theme::TEXT_MUTED));
    // Held in a local because the span passed below only points at these options.
    const auto options = engine::queries::base_code_options(f.bases);
    // Writes a click into choice. The buttons below still use f.origin, so in the frame of the
    // click they act for the origin their labels name.
    hud::segmented(ui, std::pair<std::string_view, uint64_t>("map_from_base", airport), choice,
                   std::span<const std::pair<uint64_t, std::string_view>>(options));
    ui.add_space(4.0f);
  }
  const std::string_view from = data::airports::iata_of(f.origin);
  if (engine::queries::is_flown(game, f.origin, airport)) {
    hud::chip(ui, fmt::format("Route {} active", engine::route_label(from, a.iata)), theme::POSITIVE_GREEN, true);
    ui.add_space(2.0f);
    if (wide_button(ui, "View routes", Icon::Routes, hud::STYLE_BLUE)) out.push_back(GoTo{Screen::Routes});
  } else {
    if (wide_button(ui, fmt::format("Open route from {}", from), Icon::Plus, hud::STYLE_PRIMARY))
      out.push_back(OpenRoute{f.origin, airport});
    priced_row(ui, "Route fee", engine::network::route_fee(airport));
    // Validation here only explains: a refusal adds its reason under the fee, while the button
    // above stays and still queues its action.
    if (auto valid = game.validate_route(f.origin, airport); !valid)
      hint(ui, Icon::Warning, theme::NEGATIVE_RED, valid.error());
    // Unlike the button on a base, this one hands the planner both ends of the route.
    if (wide_button(ui, "Preview route", Icon::Eye, hud::STYLE_SECONDARY))
      out.push_back(EnterPlanner{f.origin, airport});
  }
  ui.add_space(6.0f);
  // Reached whether or not a route is flown, since bases have already returned above. The price
  // depends on the airport's size alone, and the caption beside it reads like "bases 2/5".
  if (wide_button(ui, "Establish base", Icon::Headquarters, hud::STYLE_BLUE)) out.push_back(EstablishBase{airport});
  priced_row(ui, "Base cost", base_price(a.size), bases_caption(f.bases.size(), game.max_bases()));
  return choice;
}

}  // namespace

void airport_window(tk::Ui& ui, const GameState& game, UiState& state, std::size_t row) {
  // The row number doubles as the airport's id. One past the table draws nothing and leaves the
  // state untouched.
  if (row >= AIRPORTS.size()) return;
  const uint64_t airport = row;
  const data::airports::AirportInfo& a = AIRPORTS[row];
  MapUi& map = state.map;
  // Comes before the drawing, as the accent, the origin and the lock state steer the sections
  // below.
  const AirportFacts f = airport_facts(game, map, airport);
  // Collects this panel's clicks, so the drawing functions get by with a read-only game and a
  // plain list.
  std::vector<Action> local;

  // Set ahead of the sections, because it spaces what is laid out after it.
  ui.spacing.item_spacing.y = 4.0f;
  header(ui, a, f.accent);
  chips(ui, game, a, airport, f);
  section(ui, Icon::Info, "Airport data", f.accent);
  data_tiles(ui, game, a, airport, f);
  demand_section(ui, game, airport, f);
  const uint64_t choice = actions_section(ui, game, a, airport, f, local);

  // A selector click holds from the next frame on, and for later airports
  // while it stays a base; with no base nothing is remembered.
  if (f.bases.empty()) map.from_base.reset();
  else map.from_base = choice;
  // Appended in click order behind whatever is already queued, so requests made elsewhere are
  // kept.
  for (Action& act : local) map.actions.push_back(std::move(act));
}

}  // namespace ui::map::panels

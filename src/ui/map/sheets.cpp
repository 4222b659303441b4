// The route and aircraft views of the shell's side panel: short fact sheets
// with a few buttons that queue map actions. The aircraft view also carries
// the quick departure row, the one place here that changes the game.
#include <fmt/format.h>

#include <algorithm>

#include "data/airports.hpp"
#include "engine/format.hpp"
#include "engine/maintenance.hpp"
#include "ui/kit/hud_caption.hpp"
#include "ui/kit/icons.hpp"
#include "ui/kit/kit_button.hpp"
#include "ui/kit/kit_gauges.hpp"
#include "ui/kit/theme.hpp"
#include "ui/map/panels.hpp"
#include "ui/tk/context.hpp"
#include "ui/tk/style.hpp"
#include "ui/game_widgets/depart.hpp"

namespace ui::map::panels {

using data::airports::iata_of;
using engine::state::GameState;
using icons::Icon;

namespace {

// A row at or past AIRPORT_COUNT gives "?", so the table is never read beyond its end.
std::string_view city_of(uint64_t row) {
  return row < data::airports::AIRPORT_COUNT ? data::airports::AIRPORTS[std::size_t(row)].city : std::string_view("?");
}

// Heading block shared by both views: capitals in the heading size, the muted subtitle under them,
// then a small gap before the first row.
void title(tk::Ui& ui, std::string_view text, std::string_view subtitle) {
  ui.label(hud::caps_bold(text, theme::TYPE_HEADING).with_color(theme::TEXT_PRIMARY));
  ui.label(tk::RichText(std::string(subtitle)).with_color(theme::TEXT_MUTED));
  ui.add_space(4.0f);
}

// A key and its value on one row; a value too long to sit beside its key
// (a route flown by many aircraft) goes on the lines under it, wrapped,
// instead of running over the key.
void kv_line(tk::Ui& ui, std::string_view key, const std::string& value) {
  // Both texts are measured unwrapped, each in the font it is expected to be drawn with, because
  // the choice below depends on their true widths. The key falls back to a default font when the
  // style has no Body entry.
  const tk::Style& style = tk::style(*ui.ctx);
  const auto body = style.text_styles.find(tk::TextStyle::Body);
  const tk::FontId key_font = body != style.text_styles.end() ? body->second : tk::FontId{};
  const float key_w = ui.painter.layout_no_wrap(std::string(key), key_font, theme::TEXT_MUTED)->size().x;
  const float value_w =
      ui.painter.layout_no_wrap(value, tk::FontId{theme::TYPE_BODY, theme::semibold()}, theme::TEXT_PRIMARY)->size().x;
  // Two item spacings are kept free between and around the texts. With a spacing of 8, a key of
  // 120 and a value of 200 need 336: a panel 340 wide keeps them on one row, one 330 wide does
  // not.
  if (key_w + value_w + 2.0f * ui.spacing.item_spacing.x <= ui.available_width()) {
    widgets::kv_row(ui, key, value);
    return;
  }
  // The empty value keeps the key in the same row style as its neighbours; the value then follows
  // as a label of its own, in the size and family it was measured with.
  widgets::kv_row(ui, key, "");
  ui.label(
      tk::RichText(value).with_size(theme::TYPE_BODY).with_family(theme::semibold()).with_color(theme::TEXT_PRIMARY));
}

}  // namespace

// ---- pure pieces ----

std::string load_factor_text(std::optional<double> load_factor) {
  // Only a missing load factor gives this text; a factor of 0 is still formatted as a share.
  if (!load_factor) return "No flights yet";
  return engine::fmt_share(*load_factor);
}

// Gathers the route's schedule entries, looks up each aircraft and lists its registration once, in
// sorted order. The list holds views into the game's data and is joined into a string of its own
// before returning, so the result doesn't depend on the game staying unchanged.
std::string scheduled_registrations(const GameState& game, uint32_t route_id) {
  std::vector<std::string_view> regs;
  for (const engine::state::ScheduleEntry& e : game.schedules) {
    if (e.route_id != route_id) continue;
    // An entry whose aircraft isn't found is skipped, so a route with only such entries reads
    // "None".
    if (const engine::state::Aircraft* a = game.aircraft_by_id(e.aircraft_id)) regs.push_back(a->registration);
  }
  // Sorting has to come first, since unique drops only equal neighbours: entries B, A, B become A,
  // B, B and then "A, B".
  std::sort(regs.begin(), regs.end());
  regs.erase(std::unique(regs.begin(), regs.end()), regs.end());
  if (regs.empty()) return "None";
  return fmt::format("{}", fmt::join(regs, ", "));
}


// ---- the views ----

void route_window(tk::Ui& ui, const GameState& game, UiState& state, uint32_t id) {
  // The lookup is repeated on each call, and an id that names no route draws nothing at all.
  const engine::state::Route* r = game.route_by_id(id);
  if (r == nullptr) return;
  ui.spacing.item_spacing.y = 6.0f;
  title(ui, engine::route_label(r->origin, r->dest),
        fmt::format("{} to {}", city_of(r->origin), city_of(r->dest)));
  widgets::kv_row(ui, "Distance", engine::fmt_km(r->distance_km));
  // The braces accept only a conversion that can't lose values, so a wider count type would fail
  // to compile here rather than be cut.
  widgets::kv_row(ui, "Flights, last 7 days", engine::fmt_int(int64_t{game.route_flights_7d(id)}));
  widgets::kv_row(ui, "Profit, last 7 days", engine::fmt_money(game.route_profit_7d(id)));
  widgets::kv_row(ui, "Load factor", load_factor_text(game.route_load_factor(id)));
  kv_line(ui, "Scheduled aircraft", scheduled_registrations(game, id));
  ui.add_space(8.0f);
  // Plain copies of the two ends, which the button row below puts into its FlyTo action.
  const uint64_t origin = r->origin, dest = r->dest;
  ui.horizontal([&](tk::Ui& row) {
    const hud::GameButton prices{
        .label = "Prices & demand", .active = true, .style = hud::STYLE_PRIMARY, .icon = Icon::Routes};
    // The game is const here, so a click only adds an action to the map's queue; the route is
    // passed by id, not by pointer.
    if (prices.show(row).clicked) state.map.actions.push_back(ViewRoute{id});
    const hud::GameButton show{
        .label = "Show on map", .small = true, .style = hud::STYLE_SECONDARY, .icon = Icon::WorldMap};
    if (show.show(row).clicked) state.map.actions.push_back(FlyTo{{origin, dest}});
  });
}

// Like the route view, it looks the aircraft up by id on each call and draws nothing when there is
// none. Rows that depend on a flight or a departure appear only when there is one, so the sheet's
// height varies.
void aircraft_window(tk::Ui& ui, const GameState& game, UiState& state, uint32_t id) {
  const engine::state::Aircraft* a = game.aircraft_by_id(id);
  if (a == nullptr) return;
  ui.spacing.item_spacing.y = 6.0f;
  title(ui, a->registration, fmt::format("{} · based at {}", GameState::ac_type(*a).name, iata_of(a->base)));
  widgets::kv_row(ui, "Status", engine::maintenance::status_label(game.aircraft_status(id)));
  widgets::kv_row(ui, "Condition", engine::fmt_percent(a->condition));
  const engine::state::Cabin& c = a->cabin;
  // Widening the first count makes the whole sum 64 bits wide. A cabin of 150, 20 and 8 reads "178
  // (150Y 20J 8F)".
  widgets::kv_row(ui, "Seats", fmt::format("{} ({}Y {}J {}F)", uint64_t(c.y) + c.j + c.f, c.y, c.j, c.f));
  // Two checks are needed: the aircraft may have no current flight, and the id it holds may not be
  // found among the flights. Either way the row is left out.
  if (a->current_flight) {
    if (const engine::state::Flight* fl = game.flight_by_id(*a->current_flight)) {
      widgets::kv_row(ui, "Flying", fmt::format("{} {}", fl->number, engine::route_label(fl->origin, fl->dest)));
    }
  }
  if (const std::optional<uint64_t> m = game.next_departure(id)) widgets::kv_row(ui, "Next departure", engine::time::time_string(*m));
  ui.add_space(8.0f);
  // A departure is queued for the map, which books it after its frame.
  if (const auto go = depart::depart_row(ui, game, state, id)) state.map.actions.push_back(Depart{go->aircraft_id, go->route_id});
  ui.add_space(4.0f);
  const hud::GameButton open{.label = "Open in Fleet", .small = true, .style = hud::STYLE_SECONDARY, .icon = Icon::Fleet};
  if (open.show(ui).clicked) state.map.actions.push_back(OpenAircraft{id});
}

}  // namespace ui::map::panels

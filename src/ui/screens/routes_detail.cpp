// The selected route's detail, top to bottom: the flight plan with its key
// figures, the pricing editor, demand and statistics, the aircraft flying the
// route and the close panel; and the close confirmation the screen asks
// every frame while a close is pending.
//
// Every panel reads the route from a copy taken as the frame starts, and the
// estimate, demand bars and aircraft rows use the price edit as it stood then:
// what a panel changes in this frame shows in the next one.
#include "ui/screens/routes_detail.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "data/aircraft.hpp"
#include "data/airports.hpp"
#include "engine/clock.hpp"
#include "engine/demand.hpp"
#include "engine/format.hpp"
#include "engine/num.hpp"
#include "engine/queries.hpp"
#include "engine/state.hpp"
#include "ui/kit/hud_caption.hpp"
#include "ui/kit/kit_button.hpp"
#include "ui/kit/kit_frames.hpp"
#include "ui/kit/kit_gauges.hpp"
#include "ui/kit/kit_header.hpp"
#include "ui/kit/kit_segmented.hpp"
#include "ui/kit/kit_text.hpp"
#include "ui/screens/routes.hpp"
#include "ui/screens/routes_plan.hpp"
#include "ui/game_widgets/route_art.hpp"
#include "ui/shell/dialog.hpp"
#include "ui/shell/toasts.hpp"
#include "ui/shell/ui_state.hpp"
#include "ui/tk/context.hpp"
#include "ui/tk/ui.hpp"

namespace ui::routes {

using engine::state::Aircraft;
using engine::state::Cabin;
using engine::state::GameState;
using engine::state::NoteLevel;
using engine::state::Route;
using engine::state::RouteStats;
using tk::Color32;

// ---- pure pieces ----

Color32 detail_accent(int64_t profit_7d) { return profit_7d < 0 ? theme::NEGATIVE_RED : theme::ACCENT_ORANGE; }

std::string competitor_badge(uint32_t count) { return engine::fmt_count(count, "competitor", "competitors"); }

// A figure easing from 5 to 7 passes fractional values, and the cut keeps the display on whole
// flights: 6.9 still reads 6, and 7 appears once the value reaches it.
std::string flights_figure(double shown) { return engine::fmt_int(engine::num::trunc_to<int64_t>(shown)); }

std::string profit_figure(double shown) { return engine::fmt_money_signed_rounded(shown); }

std::string revenue_figure(double shown) { return engine::fmt_money_rounded(shown); }

// `kpi` passes the tile's width less the icon's share, so a tile 100 wide leaves 80 here. The text
// is measured as small caps in the caption size and semibold weight; if the caption row were drawn
// in another style, a caption could pass this check and still overrun its tile.
std::string kpi_caption(const tk::Painter& painter, std::string_view label, float room) {
  const auto measure = [&](std::string_view s) {
    return hud::caps_width(painter, s, theme::TYPE_CAPTION, theme::semibold());
  };
  return hud::fit_to(label, room, measure);
}

// Both limits are exclusive: exactly 0.75 is gold and exactly 0.5 is red. A route that has flown
// no seats reaches this as 0 and is therefore red too.
Color32 gauge_colour(float fraction) {
  if (fraction > 0.75f) return theme::POSITIVE_GREEN;
  if (fraction > 0.5f) return theme::GOLD;
  return theme::NEGATIVE_RED;
}

namespace {

// The count passes through a double on its way to the signed type the formatter takes, so above
// 2^53 the last digits may be off.
std::string grouped(uint64_t v) { return engine::fmt_int(engine::num::saturate<int64_t>(double(v))); }


}  // namespace

// The vector's order is the order on screen, since `statistics_panel` draws it front to back. It
// holds nine lines, or ten when an on-time rate exists.
std::vector<StatLine> stat_lines(const RouteStats& stats, std::optional<double> on_time_rate, double popularity) {
  std::vector<StatLine> lines;
  const uint64_t pax = engine::queries::passengers(stats.pax);
  lines.push_back({"Flights flown", engine::fmt_int(int64_t{stats.flights})});
  lines.push_back({"Passengers", grouped(pax)});
  lines.push_back({"Y / J / F", fmt::format("{} / {} / {}", grouped(stats.pax[0]), grouped(stats.pax[1]),
                                            grouped(stats.pax[2]))});
  // Kilograms are cut to whole tonnes, not rounded: 1,999 kg reads as 1 t and 999 kg as 0 t.
  lines.push_back({"Cargo", fmt::format("{} t", grouped(stats.cargo_kg / 1000))});
  lines.push_back({"Revenue", engine::fmt_money(stats.revenue), theme::POSITIVE_GREEN});
  lines.push_back({"Costs", engine::fmt_money(stats.costs), theme::NEGATIVE_RED});
  // Overflow in a plain signed subtraction would be undefined behaviour, hence the saturating
  // helper. A profit of exactly zero counts as no loss and is drawn green.
  const int64_t profit = engine::num::sub_sat_i64(stats.revenue, stats.costs);
  lines.push_back({"Profit", signed_money(profit), profit < 0 ? theme::NEGATIVE_RED : theme::POSITIVE_GREEN});
  lines.push_back(
      {"On time / late / cancelled", fmt::format("{} / {} / {}", stats.on_time, stats.delayed, stats.cancelled)});
  // Without a rate the line is left out, because a zero would read as a route that is always late.
  // Exactly 0.8 is already green.
  if (on_time_rate) {
    lines.push_back({"On-time rate", engine::fmt_share(*on_time_rate),
                     *on_time_rate >= 0.8 ? theme::POSITIVE_GREEN : theme::GOLD});
  }
  lines.push_back({"Popularity", engine::fmt_share(popularity)});
  return lines;
}

std::string schedule_line(std::string_view type_name, std::size_t count) {
  return fmt::format("{} · {}", type_name, engine::fmt_count(count, "schedule", "schedules"));
}

// Adds up the three passenger classes and leaves cargo out: bookings of 100, 12 and 4 in a cabin
// of 120, 16 and 8 read "116/144 seats". Widening the first operand makes each whole sum run in 64
// bits, as the additions go left to right.
std::string seats_line(const RouteEstimate& estimate, const Cabin& cabin, double revenue) {
  const uint64_t booked = uint64_t{estimate.pax[0]} + estimate.pax[1] + estimate.pax[2];
  const uint64_t seats = uint64_t{cabin.y} + cabin.j + cabin.f;
  return fmt::format("{}/{} seats · rev {}", booked, seats, engine::fmt_money_rounded(revenue));
}

// Looks the route up on each call, so the text can be had only while the route exists. `apply`
// depends on that when it names a route it is about to close.
std::string close_label(const GameState& game, uint32_t route_id) {
  const Route* r = game.route_by_id(route_id);
  if (r == nullptr) return {};
  return engine::route_label_hyphen(r->origin, r->dest);
}

// ---- drawing ----

namespace {

constexpr float PANEL_GAP = 10.0f;
constexpr float HERO_HEIGHT = 140.0f;
constexpr float GAUGE_SIZE = 74.0f;
constexpr float DEMAND_BARS_HEIGHT = 190.0f;
// This width and the next are compared with the space inside the panel or row, not with the whole
// detail column.
constexpr float CLOSE_ONE_LINE_MIN_WIDTH = 400.0f;
constexpr float AIRCRAFT_ROW_ONE_LINE_MIN_WIDTH = 380.0f;
constexpr float KPI_ONE_ROW_MIN_WIDTH = 440.0f;  // four figures abreast; else two rows of two

tk::RichText text(std::string s, float size, Color32 colour) {
  tk::RichText t(std::move(s));
  t.with_size(size).with_color(colour);
  return t;
}


art::End end_of(uint64_t row) {
  if (row >= data::airports::AIRPORT_COUNT) return {"???", ""};
  const data::airports::AirportInfo& a = data::airports::AIRPORTS[static_cast<std::size_t>(row)];
  return {a.iata, a.city};
}

// What the detail works out once per frame before any panel is drawn.
struct DetailFrame {
  // A copy rather than a pointer into the game, so the panels don't depend on the stored route
  // staying in place while they draw.
  Route route;  // the copy all panels read
  Prices edit;  // the price edit as the frame started
  PriceGuide guide;
  std::vector<uint32_t> assigned;
  Summary summary;
  uint32_t today = 0;
  // Empty when no aircraft flies the route and the fleet offers none to preview. The estimate
  // below is then empty as well, as it is computed from this aircraft's type and cabin.
  std::optional<PreviewAircraft> preview;
  std::optional<RouteEstimate> estimate;
  Color32 accent;
  uint32_t competitors = 0;
};

// The four key figures are built once as callables and then placed either in one row or in two
// rows of two, so both layouts show the same tiles.
void flight_plan(tk::Ui& ui, const DetailFrame& f) {
  const hud::HudPanel p =
      hud::panel("Flight plan", f.accent, Icon::Routes).with_badge(competitor_badge(f.competitors), theme::GOLD);
  p.show(ui, [&](tk::Ui& body) {
    // The block time comes from the estimate, so without a preview aircraft the picture is drawn
    // with none.
    const std::optional<uint32_t> block = f.estimate ? std::optional(f.estimate->block_min) : std::nullopt;
    art::route_hero(body, end_of(f.route.origin), end_of(f.route.dest), f.route.distance_km, block, f.accent,
                    HERO_HEIGHT);
    body.add_space(4.0f);
    // The route id is part of each animated figure's key. With the name alone, selecting another
    // route would make its figures ease from the previous route's values.
    const uint32_t id = f.route.id;
    const int64_t profit = f.summary.profit_7d;
    // A route with no load factor yet shows an empty gauge, the same as a true load of zero.
    const float lf = f.summary.load_factor ? float(*f.summary.load_factor) : 0.0f;
    // `std::function` lets lambdas of different types share one array. They capture locals by
    // reference, so they must be called before this body returns and must not be stored for later.
    std::array<std::function<void(tk::Ui&)>, 4> tiles = {
        [&](tk::Ui& c) {
          kpi(c, "Flights / 7 days", Icon::Fleet, double(f.summary.flights_7d), theme::ACCENT_BLUE, {"route_f7", id},
              flights_figure);
        },
        [&](tk::Ui& c) {
          kpi(c, "7-day profit", Icon::Finance, double(profit), profit < 0 ? theme::NEGATIVE_RED : theme::POSITIVE_GREEN,
              {"route_p7", id}, profit_figure);
        },
        [&](tk::Ui& c) {
          kpi(c, "Total revenue", Icon::Stats, double(f.route.stats.revenue), theme::ACCENT_ORANGE, {"route_rev", id},
              revenue_figure);
        },
        [&](tk::Ui& c) {
          c.with_layout(tk::Layout::top_down(tk::Align::Center),
                        [&](tk::Ui& g) { hud::radial_gauge(g, lf, "Load factor", gauge_colour(lf), GAUGE_SIZE); });
        },
    };
    if (body.available_width() >= KPI_ONE_ROW_MIN_WIDTH) {
      body.columns(4, [&](std::span<tk::Ui> c) {
        for (std::size_t i = 0; i < 4; ++i) tiles[i](c[i]);
      });
    } else {
      // Row 0 takes tiles 0 and 1, row 1 takes tiles 2 and 3, which keeps the reading order of the
      // single row.
      for (std::size_t row = 0; row < 2; ++row) {
        body.columns(2, [&](std::span<tk::Ui> c) {
          tiles[2 * row](c[0]);
          tiles[2 * row + 1](c[1]);
        });
      }
    }
  });
}

// `dir` refers to the direction kept in the screen's state, so the choice lasts across frames. 0
// is origin to destination; any other value is read as the way back.
void demand_panel(tk::Ui& ui, const GameState& game, const DetailFrame& f, uint8_t& dir) {
  hud::panel("Demand per day", theme::ACCENT_BLUE, Icon::Market).show(ui, [&](tk::Ui& body) {
    const Route& r = f.route;
    // `items` holds views into these two strings, so they must be named locals that outlive the
    // control. Building the labels inside the array would leave the views dangling.
    const std::string out = engine::route_label_hyphen(r.origin, r.dest);
    const std::string back = engine::route_label_hyphen(r.dest, r.origin);
    const std::array<std::pair<uint8_t, std::string_view>, 2> items = {{{uint8_t{0}, out}, {uint8_t{1}, back}}};
    body.horizontal([&](tk::Ui& line) {
      hud::segmented(line, "route_dir", dir, std::span<const std::pair<uint8_t, std::string_view>>(items));
    });
    // The direction is read after the segmented control has had its chance to change it, so the
    // passenger bars match the choice the control now holds.
    const uint64_t from = dir == 0 ? r.origin : r.dest;
    const uint64_t to = dir == 0 ? r.dest : r.origin;
    const auto market = game.market_demand(from, to, f.today);
    // Captured demand is worked out with the unsaved edit, so the lit part answers to prices the
    // player is still trying out.
    const auto captured =
        game.captured_demand_between(from, to, f.today, r.competitor_delta, f.edit, r.popularity);
    // Cargo the route's aircraft cannot book yet is not lit as won.
    const bool books_cargo = f.preview ? f.preview->cargo_lock.empty() : game.books_cargo(false);
    // With a preview aircraft its `cargo_lock` decides, an empty text meaning that it books cargo;
    // without one the game is asked directly. When cargo can't be booked the lit part is zero,
    // while the market outline is still drawn.
    const double cargo =
        books_cargo ? game.captured_cargo_between(from, to, f.today, r.competitor_delta, f.edit.cargo) : 0.0;
    const double cargo_market = engine::demand::cargo_base(r.origin, r.dest, r.distance_km);
    const std::array<art::Bar, 4> bars = {{
        {std::string(theme::SEAT_CLASSES[0].letter), "", market[0], captured[0], class_colour(0)},
        {std::string(theme::SEAT_CLASSES[1].letter), "", market[1], captured[1], class_colour(1)},
        {std::string(theme::SEAT_CLASSES[2].letter), "", market[2], captured[2], class_colour(2)},
        {"Cargo", "kg", cargo_market, cargo, theme::POSITIVE_GREEN},
    }};
    art::demand_bars(body, bars, DEMAND_BARS_HEIGHT);
    body.label(text("Outline: whole market. Lit: captured at the prices above.", theme::TYPE_SMALL, theme::TEXT_MUTED));
  });
}

void statistics_panel(tk::Ui& ui, const GameState& game, const DetailFrame& f) {
  hud::panel("Route statistics", theme::ACCENT_BLUE, Icon::Stats).show(ui, [&](tk::Ui& body) {
    for (const StatLine& l : stat_lines(f.route.stats, game.route_on_time_rate(f.route.id), f.route.popularity)) {
      stat_line(body, l.label, l.value, l.colour);
    }
  });
}

// The estimate is made anew for this aircraft's own type and cabin. It can therefore differ from
// the one in the flight plan and pricing editor, which belongs to the preview aircraft.
void aircraft_row(tk::Ui& ui, const GameState& game, const DetailFrame& f, const Aircraft& a) {
  const data::aircraft::AircraftType& type = GameState::ac_type(a);
  const RouteEstimate est = game.route_estimate(f.route.origin, f.route.dest, type.code, a.cabin, f.edit);
  const PerFlight money = per_flight(est.econ);
  // Counts entries that match both the aircraft and this route, since an aircraft may also be
  // scheduled elsewhere. The whole schedule is scanned once per row drawn.
  std::size_t entries = 0;
  for (const engine::state::ScheduleEntry& e : game.schedules) {
    if (e.aircraft_id == a.id && e.route_id == f.route.id) ++entries;
  }
  auto who = [&](tk::Ui& line) {
    hud::icon(line, Icon::Fleet, 18.0f, theme::ACCENT_BLUE);
    line.vertical([&](tk::Ui& col) {
      col.spacing.item_spacing.y = 0.0f;
      col.label(hud::bold_text(a.registration, theme::TYPE_VALUE, theme::TEXT_PRIMARY));
      col.label(text(schedule_line(type.name, entries), theme::TYPE_NOTE, theme::TEXT_MUTED));
    });
  };
  // Both texts are built once up here because `earns` measures them first and then draws them; the
  // width holds only if the two uses share the same text, size and font.
  const std::string per_flight_text = fmt::format("{} / flight", engine::fmt_money_signed_rounded(money.profit));
  const std::string seats_text = seats_line(est, a.cabin, money.revenue);
  auto earns = [&](tk::Ui& right) {
    // The block is as wide as its longer line, so it stands flush right.
    const float w = std::max(
        right.painter.layout_no_wrap(per_flight_text, {theme::TYPE_BODY, theme::bold()}, theme::TEXT_PRIMARY)->size().x,
        right.painter.layout_no_wrap(seats_text, {theme::TYPE_NOTE, tk::FontFamily::proportional()}, theme::TEXT_MUTED)
            ->size()
            .x);
    // One point is added to the measured width, and the result is held to the space there is: a
    // width of 120 asks for 121, but gets 90 when only 90 is left.
    right.allocate_ui_with_layout(ImVec2(std::min(w + 1.0f, right.available_width()), 0.0f),
                                  tk::Layout::top_down(tk::Align::Min), [&](tk::Ui& col) {
                                    col.spacing.item_spacing.y = 0.0f;
                                    col.label(hud::bold_text(per_flight_text, theme::TYPE_BODY,
                                                             theme::profit_colour(money.profit)));
                                    col.label(text(seats_text, theme::TYPE_NOTE, theme::TEXT_MUTED));
                                  });
  };
  // The row is keyed by aircraft id. That stays unique within the list because `assigned_aircraft`
  // returns each aircraft once, however many schedules it has.
  hud::board_row(ui, std::pair<std::string_view, uint32_t>("route_ac", a.id), false, [&](tk::Ui& cells) {
    // A narrow column puts the figures under the aircraft, flush right.
    if (cells.available_width() < AIRCRAFT_ROW_ONE_LINE_MIN_WIDTH) {
      cells.horizontal(who);
      cells.with_layout_sized(ImVec2(cells.available_width(), 0.0f), tk::Layout::right_to_left(tk::Align::Min), earns);
      return;
    }
    // The aircraft is laid out first, and the figures then take what remains of the line, working
    // from its right end.
    cells.horizontal([&](tk::Ui& line) {
      who(line);
      line.right_to_left(earns);
    });
  });
}

// `nav` is written only on a click, so a screen request already waiting there survives the frames
// in between. The button is offered with or without assigned aircraft.
void aircraft_panel(tk::Ui& ui, const GameState& game, const DetailFrame& f, std::optional<Screen>& nav) {
  const hud::HudPanel p = hud::panel("Assigned aircraft", theme::ACCENT_BLUE, Icon::Fleet)
                              .with_badge(fmt::format("{}", f.assigned.size()), theme::ACCENT_BLUE);
  p.show(ui, [&](tk::Ui& body) {
    if (f.assigned.empty()) {
      // Items at the top, so the note may wrap in a narrow column.
      body.with_layout_sized(ImVec2(body.available_width(), 0.0f), tk::Layout::left_to_right(tk::Align::Min),
                             [&](tk::Ui& line) {
                               hud::icon(line, Icon::Warning, 18.0f, theme::GOLD);
                               line.vertical([&](tk::Ui& col) {
                                 col.label(text("No aircraft flies this route yet. Schedule one in Flight Ops.", theme::TYPE_BODY,
                                                theme::TEXT_MUTED));
                               });
                             });
    } else {
      for (const uint32_t id : f.assigned) {
        // An aircraft sold since is skipped; the badge still counts it.
        if (const Aircraft* a = game.aircraft_by_id(id)) aircraft_row(body, game, f, *a);
      }
    }
    body.add_space(6.0f);
    if (hud::game_button(body, "Open flight operations", Icon::Operations, hud::STYLE_BLUE).clicked) nav = Screen::Ops;
  });
}

// The click only notes the route's id. `close_confirmation` then asks the player, and the route is
// removed in `apply` once that question is confirmed.
void close_panel(tk::Ui& ui, uint32_t route_id, std::optional<uint32_t>& route_to_close) {
  hud::panel("Close route", theme::NEGATIVE_RED, Icon::Warning).show(ui, [&](tk::Ui& body) {
    const tk::RichText note = text("Removes schedules and unflown flights.", theme::TYPE_BODY, theme::TEXT_MUTED);
    auto button = [&](tk::Ui& right) {
      if (hud::game_button(right, "Close route", Icon::Trash, hud::STYLE_DANGER).clicked) route_to_close = route_id;
    };
    // In a narrow column the button goes under the note rather than over it.
    if (body.available_width() < CLOSE_ONE_LINE_MIN_WIDTH) {
      body.label(note);
      body.right_to_left(button);
      return;
    }
    body.horizontal([&](tk::Ui& line) {
      line.label(note);
      line.right_to_left(button);
    });
  });
}

}  // namespace

void stat_line(tk::Ui& ui, std::string_view label, std::string_view value, Color32 colour) {
  hud::key_value(ui, label, value, colour);
}

// Gathers the frame's figures first, then draws the panels from them. It draws nothing and asks
// nothing when no route is selected or the selected id no longer exists.
std::optional<Act> detail(tk::Ui& ui, const GameState& game, UiState& state) {
  RoutesUi& r = state.routes;
  if (!r.selected_route) return std::nullopt;
  const Route* stored = game.route_by_id(*r.selected_route);
  if (stored == nullptr) return std::nullopt;

  DetailFrame f;
  f.route = *stored;
  const uint32_t id = f.route.id;
  // The edit is stored with the id of its route. When there is none, or it belongs to another
  // route, it starts again from the stored prices, so one route's unsaved fares never show on
  // another. This must come before the read below, which needs the optional to hold a value.
  if (!r.route_price_edit || r.route_price_edit->first != id) r.route_price_edit = std::pair(id, f.route.prices);
  f.edit = r.route_price_edit->second;
  f.guide = game.route_price_guide(id);
  f.assigned = assigned_aircraft(game.schedules, id);
  f.summary = summarize(game, f.route);
  f.today = engine::num::saturate<uint32_t>(double(game.minute / engine::time::MINUTES_PER_DAY));
  f.preview = preview_aircraft(game, id);
  // An estimate needs a type and a cabin, so it is skipped without a preview; the panels that
  // receive it must accept an empty one.
  if (f.preview) {
    f.estimate = game.route_estimate(f.route.origin, f.route.dest, f.preview->code, f.preview->cabin, f.edit);
  }
  f.accent = detail_accent(f.summary.profit_7d);
  f.competitors = game.route_competitors(id);

  flight_plan(ui, f);
  ui.add_space(PANEL_GAP);

  // The panel gets the frame's edit to read and the stored edit to write, which is why the panels
  // after it still see the old prices through `f`.
  const PricingAction action =
      pricing_panel(ui, f.edit, f.guide, f.estimate, f.preview, r.route_price_edit, f.route.prices,
                    rows_offered(game, id, f.preview));
  // A Reset empties the stored edit right here; the panels below are unaffected because they hold
  // a copy, and the next frame fills it again from the route's prices. The action is kept until
  // the end so that the rest of the detail is still drawn in this frame.
  std::optional<Act> act = pricing_action(r, id, f.guide, action);
  ui.add_space(PANEL_GAP);

  // Two panels side by side where they fit; one above the other in a narrow column.
  if (ui.available_width() >= SIDE_BY_SIDE_MIN_WIDTH) {
    ui.columns(2, [&](std::span<tk::Ui> c) {
      demand_panel(c[0], game, f, r.route_demand_dir);
      statistics_panel(c[1], game, f);
    });
  } else {
    demand_panel(ui, game, f, r.route_demand_dir);
    ui.add_space(PANEL_GAP);
    statistics_panel(ui, game, f);
  }
  ui.add_space(PANEL_GAP);

  aircraft_panel(ui, game, f, state.nav_request);
  ui.add_space(PANEL_GAP);
  close_panel(ui, id, r.route_to_close);
  ui.add_space(8.0f);
  return act;
}

// A set `route_to_close` is what keeps the question on screen. An open dialog leaves it set, while
// cancelling or confirming clears it; only confirming returns an action.
std::optional<Act> close_confirmation(tk::Ui& ui, const GameState& game, UiState& state) {
  RoutesUi& r = state.routes;
  if (!r.route_to_close) return std::nullopt;
  // Copied out because the optional is emptied before the action is built from the id.
  const uint32_t id = *r.route_to_close;
  const std::string label = close_label(game, id);
  const std::string body =
      fmt::format("Close {}? Its schedules and unflown flights are removed. Aircraft stay in your fleet.", label);
  switch (dialogs::confirm(*ui.ctx, "close_route", "Close route", body, "Close route", true)) {
    case dialogs::ConfirmResult::Open: return std::nullopt;
    case dialogs::ConfirmResult::Cancelled: r.route_to_close.reset(); return std::nullopt;
    case dialogs::ConfirmResult::Confirmed: break;
  }
  // Cleared whatever the game answers later, so a refused close shows its toast and does not bring
  // the question back by itself.
  r.route_to_close.reset();
  return Act{Act::CloseRoute{id}};
}

// ---- actions ----

void apply(GameState& game, UiState& state, const Act& act) {
  RoutesUi& r = state.routes;
  if (const auto* open = std::get_if<Act::OpenRoute>(&act.v)) {
    std::expected<uint32_t, std::string> opened = game.open_route(open->origin, open->dest);
    // The id is taken out before `opened` is moved into the toast call; after the move its content
    // could no longer be relied on.
    const std::optional<uint32_t> id = opened ? std::optional<uint32_t>(*opened) : std::nullopt;
    // The game's own notice announces the route.
    if (toast_result(state, std::move(opened))) {
      // The new route is selected, and an edit left over from the previous selection is dropped.
      // If the game refuses, none of these three lines run, and the planner stays as the player
      // left it.
      r.selected_route = id;
      r.route_price_edit.reset();
      r.route_planner_open = false;
    }
  } else if (const auto* set = std::get_if<Act::SetPrices>(&act.v)) {
    const std::string_view done = set->recommended ? "Recommended prices applied." : "Prices updated.";
    // The edit is dropped only on success, after which `detail` refills it from the newly stored
    // prices. A refusal keeps the player's figures for another try.
    if (toast_result(state, game.set_route_prices(set->route_id, set->prices), done)) r.route_price_edit.reset();
  } else if (const auto* close = std::get_if<Act::CloseRoute>(&act.v)) {
    // The label first: the route is gone once closed.
    const std::string label = close_label(game, close->route_id);
    // The selection is not touched here even if it was this route. `recheck_selection` deals with
    // a selected route that has vanished.
    toast_result(state, game.close_route(close->route_id), fmt::format("{} closed.", label));
  }
}

}  // namespace ui::routes

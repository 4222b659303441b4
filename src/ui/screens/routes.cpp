/*
 * Draws the screen where the player browses routes, and holds the figures and selection rules
 * behind it. Each frame, show settles which route is selected and whether the planner is open,
 * then lays out the card list on the left and the planner or the route's detail on the right. That
 * choice lives in the RoutesUi part of UiState, which the title button, the cards and the
 * selection functions write to. The sorted rows are kept between frames under a key. Panels hand
 * back an Act, which show applies last.
 */
#include "ui/screens/routes.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "data/aircraft.hpp"
#include "data/airports.hpp"
#include "engine/clock.hpp"
#include "engine/format.hpp"
#include "engine/num.hpp"
#include "engine/state.hpp"
#include "ui/kit/hud.hpp"
#include "ui/kit/hud_caption.hpp"
#include "ui/kit/icons.hpp"
#include "ui/kit/kit_button.hpp"
#include "ui/kit/kit_frames.hpp"
#include "ui/kit/kit_gauges.hpp"
#include "ui/kit/kit_header.hpp"
#include "ui/kit/theme.hpp"
#include "ui/game_widgets/route_art.hpp"
#include "ui/screens/routes_plan.hpp"
#include "ui/shell/ui_state.hpp"
#include "ui/tk/context.hpp"
#include "ui/tk/memory.hpp"
#include "ui/tk/probe.hpp"
#include "ui/tk/rows_in_view.hpp"
#include "ui/tk/scroll.hpp"
#include "ui/tk/ui.hpp"

namespace ui {

// Drops every id held from the old game, since the same number could name an unrelated route in
// the new one.
void RoutesUi::forget_game() {
  selected_route.reset();
  route_to_close.reset();
  route_price_edit.reset();
  // A new game opens on its best route; the re-check opens the planner
  // when it has none.
  route_planner_open = false;
  // routes_started is not reset here, so once start_once has run it will not choose again; this
  // flag makes recheck_selection do it on the next frame.
  pick_best_route = true;
}

}  // namespace ui

namespace ui::routes {

using engine::state::Aircraft;
using engine::state::Cabin;
using engine::state::GameState;
using engine::state::Route;
using engine::state::ScheduleEntry;
using tk::Color32;
using tk::Rect;

// ---- shared figures and texts ----

namespace {

// The summary less its aircraft count; none for a route the game does not hold.
std::optional<Summary> route_figures(const GameState& game, const Route& route) {
  if (game.route_by_id(route.id) == nullptr) return std::nullopt;
  Summary s;
  s.profit_7d = game.route_profit_7d(route.id);
  s.flights_7d = game.route_flights_7d(route.id);
  s.load_factor = game.route_load_factor(route.id);
  return s;
}

}  // namespace

// A route the game does not hold gives a default Summary rather than an error, so callers need no
// check of their own.
Summary summarize(const GameState& game, const Route& route) {
  std::optional<Summary> s = route_figures(game, route);
  if (!s) return {};
  s->aircraft_count = assigned_aircraft(game.schedules, route.id).size();
  return *s;
}

const Route* best_route(const GameState& game) {
  const Route* best = nullptr;
  int64_t best_profit = 0;
  for (const Route& r : game.routes) {
    const int64_t p = summarize(game, r).profit_7d;
    // The null test lets the first route win even at a loss, since best_profit starts at 0. With
    // >= a tie goes to the later route: profits of 5, 9 and 9 pick the third.
    if (best == nullptr || p >= best_profit) {
      best = &r;
      best_profit = p;
    }
  }
  return best;
}

std::vector<uint32_t> assigned_aircraft(std::span<const ScheduleEntry> entries, uint32_t route_id) {
  std::vector<uint32_t> ids;
  for (const ScheduleEntry& e : entries) {
    if (e.route_id != route_id) continue;
    // An aircraft flying the route several times counts once, and ids keep the order in which they
    // are first met: entries for aircraft 4, 9, 4 give {4, 9}.
    if (std::find(ids.begin(), ids.end(), e.aircraft_id) == ids.end()) ids.push_back(e.aircraft_id);
  }
  return ids;
}

std::vector<std::string_view> owned_types(std::span<const Aircraft> fleet) {
  std::vector<const data::aircraft::AircraftType*> rows;
  for (const Aircraft& a : fleet) {
    // Rows are compared by address, so two aircraft are the same type when the look-up leads both
    // to the same table row.
    const data::aircraft::AircraftType* row = &data::aircraft::aircraft_type(a.type_id);
    if (std::find(rows.begin(), rows.end(), row) == rows.end()) rows.push_back(row);
  }
  // Dearest type first; the stable sort leaves types of equal price in fleet order.
  std::stable_sort(rows.begin(), rows.end(), [](const auto* x, const auto* y) { return x->price > y->price; });
  std::vector<std::string_view> codes;
  codes.reserve(rows.size());
  for (const auto* row : rows) codes.push_back(row->code);
  return codes;
}

// Picks the cabin with the most seats among the owned aircraft of this type, the later one on a
// tie. When the fleet has none of the type, the result is a default Cabin.
Cabin cabin_for(std::span<const Aircraft> fleet, std::string_view code) {
  Cabin best;
  uint64_t best_seats = 0;
  bool found = false;
  for (const Aircraft& a : fleet) {
    if (a.type_id != code) continue;
    // Widening the first term makes the whole sum 64-bit, so adding the three classes cannot wrap.
    const uint64_t seats = uint64_t{a.cabin.y} + a.cabin.j + a.cabin.f;
    if (!found || seats >= best_seats) {
      best = a.cabin;
      best_seats = seats;
      found = true;
    }
  }
  return best;
}

Color32 class_colour(std::size_t cabin) {
  // Index 2 and anything above share this colour, which also keeps the table look-up below to
  // indexes 0 and 1.
  if (cabin >= 2) return theme::PURPLE_LIGHT;
  return theme::SEAT_CLASSES[cabin].colour;
}

// ---- the route list ----

float list_width(float available_width) {
  return available_width < LIST_WIDE_FROM ? LIST_WIDTH_NARROW : LIST_WIDTH;
}

float right_width(float available_width, float list_w) {
  // The floor wins over the space really left, so in a narrow window the two columns together can
  // be wider than the screen.
  return std::max(available_width - list_w - COLUMN_GAP, RIGHT_MIN_WIDTH);
}

std::vector<std::pair<const Route*, Summary>> sorted_routes(const GameState& game) {
  std::vector<std::pair<const Route*, Summary>> rows;
  rows.reserve(game.routes.size());
  // Every route's aircraft from one sorted list of (route, aircraft) pairs
  // rather than one pass over the schedules per route.
  std::vector<std::pair<uint32_t, uint32_t>> flown;
  flown.reserve(game.schedules.size());
  for (const ScheduleEntry& e : game.schedules) flown.emplace_back(e.route_id, e.aircraft_id);
  std::sort(flown.begin(), flown.end());
  // Sorting has put repeats side by side, so unique leaves one pair per route and aircraft. Pairs
  // (7,3), (7,5), (7,3), (9,1) become (7,3), (7,5), (9,1), and route 7 then counts 2 aircraft.
  flown.erase(std::unique(flown.begin(), flown.end()), flown.end());
  for (const Route& r : game.routes) {
    std::optional<Summary> s = route_figures(game, r);
    if (!s) {
      s.emplace();
    } else {
      // The smallest and largest possible aircraft ids bracket all pairs of this route, so the
      // distance between the two bounds is its aircraft count.
      const auto first = std::lower_bound(flown.begin(), flown.end(), std::pair<uint32_t, uint32_t>(r.id, 0));
      const auto last = std::upper_bound(first, flown.end(),
                                         std::pair<uint32_t, uint32_t>(r.id, std::numeric_limits<uint32_t>::max()));
      s->aircraft_count = std::size_t(last - first);
    }
    // Rows hold pointers into game.routes, so they are valid only while that vector keeps its
    // elements in place.
    rows.emplace_back(&r, *s);
  }
  // Most profitable first, with equal profits left in the order the game holds the routes.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const auto& a, const auto& b) { return a.second.profit_7d > b.second.profit_7d; });
  return rows;
}

// Hashes what the rows depend on, so route_list can tell when to rebuild them. The day number goes
// in rather than the minute, so a running clock alone changes the key only at midnight. Each daily
// list is represented by its length and its first and last entries.
uint64_t route_list_key(const GameState& game) {
  const auto day_list = [](tk::Id h, const auto& list) {
    h = h.with(uint64_t(list.size()));
    if (list.empty()) return h;
    return h.with(uint64_t(list.front().first)).with(uint64_t(list.front().second))
        .with(uint64_t(list.back().first)).with(uint64_t(list.back().second));
  };
  // The rows point into the routes, so where they live counts too.
  tk::Id h = tk::Id::make("route_list").with(game.minute / engine::time::MINUTES_PER_DAY)
                 .with(uint64_t(reinterpret_cast<uintptr_t>(game.routes.data()))).with(uint64_t(game.routes.size()));
  for (const Route& r : game.routes) {
    h = h.with(uint64_t(r.id)).with(r.stats.seats_flown).with(r.stats.pax[0]).with(r.stats.pax[1]).with(r.stats.pax[2]);
    h = day_list(day_list(h, r.daily_profit), r.daily_flights);
  }
  h = h.with(uint64_t(game.schedules.size()));
  // The route id fills the high 32 bits and the aircraft id the low 32, so no two different pairs
  // give the same number. Reordered schedules also change the key, which costs only a rebuild.
  for (const ScheduleEntry& e : game.schedules) h = h.with((uint64_t(e.route_id) << 32) | e.aircraft_id);
  return h.value;
}

std::string_view airport_code(uint64_t row) { return data::airports::iata_of(row); }

Color32 profit_accent(int64_t profit_7d) {
  if (profit_7d > 0) return theme::POSITIVE_GREEN;
  if (profit_7d < 0) return theme::NEGATIVE_RED;
  return theme::ACCENT_BLUE;
}

// Both limits are strict: a load of exactly 0.75 is gold and exactly 0.5 is red.
Color32 load_colour(float fraction) {
  if (fraction > 0.75f) return theme::POSITIVE_GREEN;
  if (fraction > 0.5f) return theme::GOLD;
  return theme::NEGATIVE_RED;
}

std::string load_text(std::optional<double> load_factor) {
  if (!load_factor) return "--";
  return engine::fmt_share(*load_factor);
}

std::string card_title(const Route& route) {
  return engine::route_label(route.origin, route.dest);
}

std::string card_stats(const Route& route, const Summary& s) {
  return fmt::format("{} · {}/7d · {} ac", engine::fmt_km_plain(route.distance_km), s.flights_7d, s.aircraft_count);
}

float card_bow(double distance_km) {
  // NaN would pass through the min and max below unchanged, so a distance that is not finite is
  // treated as 0 and gets the flattest bow.
  const float d = std::isfinite(distance_km) ? float(distance_km) : 0.0f;
  // The bow grows from 16 at no distance to 28 at 12000 km and stays there beyond; 6000 km gives
  // 22.
  return 16.0f + 12.0f * std::max(std::min(d / 12000.0f, 1.0f), 0.0f);
}

// ---- selection ----

void start_once(const GameState& game, UiState& ui) {
  RoutesUi& r = ui.routes;
  if (r.routes_started) return;
  r.routes_started = true;
  // Taken whether or not it is ours, so it cannot linger into a later screen.
  const std::optional<std::string> tab = std::exchange(ui.tab_request, std::nullopt);
  if ((tab && *tab == "planner") || game.routes.empty()) r.route_planner_open = true;
  // A route selected before the first frame is kept, even when the planner opens over it.
  if (!r.selected_route) {
    if (const Route* best = best_route(game)) r.selected_route = best->id;
  }
}

void recheck_selection(const GameState& game, UiState& ui) {
  RoutesUi& r = ui.routes;
  // The exchange stands first so that the request is used up even when a route is already
  // selected; otherwise it would fire later, when the selection is next empty.
  if (std::exchange(r.pick_best_route, false) && !r.selected_route) {
    if (const Route* best = best_route(game)) r.selected_route = best->id;
  }
  // With nothing selected there is no detail to show, so the planner is held open on every frame
  // until a route is chosen.
  if (!r.selected_route) {
    r.route_planner_open = true;
    return;
  }
  if (game.route_by_id(*r.selected_route) != nullptr) return;
  // The selected route is gone, and an unfinished price edit must not carry over to the route that
  // replaces it.
  r.route_price_edit.reset();
  if (const Route* best = best_route(game)) {
    r.selected_route = best->id;
  } else {
    r.selected_route.reset();
    r.route_planner_open = true;
  }
}

// The id is not checked here: if the game does not hold it, recheck_selection falls back to the
// best route when the screen is next shown.
void view_route(UiState& ui, uint32_t route_id) {
  RoutesUi& r = ui.routes;
  // The screen's own first-frame choice would take a pending launch text
  // and could open the planner over the route the player asked for.
  if (!r.routes_started) {
    r.routes_started = true;
    ui.tab_request.reset();
  }
  r.selected_route = route_id;
  r.route_price_edit.reset();
  r.route_planner_open = false;
  ui.nav_request = Screen::Routes;
}

// ---- painting ----

namespace {

constexpr float CARD_PICTURE_W = 66.0f;
constexpr float CARD_PICTURE_H = 50.0f;
constexpr float CARD_LINE_H = 18.0f;  // the load line: bar, load and profit, centred
constexpr float CARD_GAP = 8.0f;      // between the list's cards

tk::RichText muted(std::string text, float size) {
  tk::RichText t(std::move(text));
  t.with_size(size).with_color(theme::TEXT_MUTED);
  return t;
}

// The card's small arc with its end dots and codes.
void card_picture(tk::Ui& ui, const Route& route, Color32 accent) {
  // Space is claimed before the visibility test, so a card scrolled out of view keeps the same
  // layout.
  const auto [r, resp] = ui.allocate_exact_size(ImVec2(CARD_PICTURE_W, CARD_PICTURE_H), tk::Sense::hover());
  (void)resp;
  if (!ui.is_rect_visible(r)) return;
  // The codes start 3 below the bottom edge less nothing to spare: their top is at max.y - 3, so
  // they run past the rectangle and need the wider clip.
  const tk::Painter p = ui.painter.with_clip_rect(r.expand(8.0f));
  const float y = r.max.y - 12.0f;
  const ImVec2 a(r.min.x + 8.0f, y), b(r.max.x - 8.0f, y);
  art::paint_arc(p, a, b, card_bow(route.distance_km), accent, tk::input_time(*ui.ctx), false);
  const Color32 ring = tk::scale(accent, 0.25f);
  const Color32 dot = tk::mix_opaque(accent, tk::WHITE, 0.5f);
  for (const ImVec2 end : {a, b}) {
    p.circle_filled(end, 6.0f, ring);
    p.circle_filled(end, 3.2f, dot);
  }
  const tk::FontId code_font{theme::TYPE_CAPTION, theme::semibold()};
  p.text({a.x, y + 9.0f}, {tk::Align::Center, tk::Align::Min}, airport_code(route.origin), code_font, theme::TEXT_MUTED);
  p.text({b.x, y + 9.0f}, {tk::Align::Center, tk::Align::Min}, airport_code(route.dest), code_font, theme::TEXT_MUTED);
}

// The sorted cards kept in the context's memory between frames, with the key they were built
// under.
struct KeptList {
  uint64_t key = 0;
  bool built = false;
  std::vector<std::pair<const Route*, Summary>> rows;
};

void empty_list(tk::Ui& ui) {
  ui.add_space(30.0f);
  ui.with_layout(tk::Layout::top_down(tk::Align::Center), [&](tk::Ui& col) {
    hud::icon(col, Icon::Routes, 40.0f, theme::TEXT_MUTED);
    tk::RichText caption = hud::caps("No routes yet", theme::TYPE_LABEL);
    caption.with_color(theme::TEXT_MUTED);
    col.label(caption);
    col.label(tk::RichText("Open your first route in the planner.").with_color(theme::TEXT_MUTED));
  });
}

void title_slot(tk::Ui& slot, RoutesUi& r) {
  hud::GameButton b;
  if (r.route_planner_open) {
    b.label = "Back to route";
    b.icon = Icon::ChevronLeft;
    b.style = hud::STYLE_BLUE;
    // Leaving the planner needs a route to go back to, so without a selection the button is
    // disabled.
    b.enabled = r.selected_route.has_value();
  } else {
    b.label = "Plan new route";
    b.icon = Icon::Plus;
    b.style = hud::STYLE_PRIMARY;
  }
  if (b.show(slot).clicked) r.route_planner_open = !r.route_planner_open;
}

}  // namespace

bool route_card(tk::Ui& ui, const Route& route, const Summary& s, bool selected) {
  const Color32 accent = profit_accent(s.profit_7d);
  // The card's identity comes from the route id, not its place in the list, so it survives a
  // change of sort order.
  hud::HudCard card = hud::HudCard::make(std::pair<std::string_view, uint32_t>("route_card", route.id));
  card.margin = ImVec2(12.0f, 9.0f);
  card.accent = accent;
  card.selected = selected;
  const tk::Response resp = card.show(ui, [&](tk::Ui& inner) {
    inner.with_layout(tk::Layout::left_to_right(tk::Align::Min), [&](tk::Ui& row) {
      card_picture(row, route, accent);
      row.vertical([&](tk::Ui& col) {
        col.spacing.item_spacing.y = 1.0f;
        col.label(tk::RichText(card_title(route))
                      .with_size(19.0f)
                      .with_family(theme::bold())
                      .with_color(theme::TEXT_PRIMARY));
        col.label(muted(card_stats(route, s), theme::TYPE_NOTE));
        const ImVec2 line_size(col.available_width(), CARD_LINE_H);
        col.with_layout_sized(line_size, tk::Layout::left_to_right(tk::Align::Center), [&](tk::Ui& line) {
          // A route with no load figure draws an empty bar in red, while load_text beside it shows
          // "--" instead of a percentage.
          const float lf = s.load_factor ? float(*s.load_factor) : 0.0f;
          hud::progress_bar(line, lf, load_colour(lf), 44.0f, 6.0f);
          line.label(muted(load_text(s.load_factor), theme::TYPE_NOTE));
          line.label(tk::RichText(signed_money(s.profit_7d))
                         .with_size(theme::TYPE_BODY)
                         .with_family(theme::bold())
                         .with_color(accent));
        });
      });
    });
  });
  // The card's first text is a code of its picture: name it by its title.
  if (tk::probe::Widget* w = tk::probe::reported(*ui.ctx, resp.id)) {
    w->label = card_title(route);
    w->selected = selected;
  }
  return resp.clicked;
}

void route_list(tk::Ui& ui, const GameState& game, UiState& state) {
  RoutesUi& r = state.routes;
  hud::HudPanel panel;
  panel.title = "Route network";
  panel.accent = theme::ACCENT_BLUE;
  panel.icon = Icon::Routes;
  panel = panel.with_badge(fmt::format("{}", game.routes.size()), theme::ACCENT_BLUE);
  panel.show(ui, [&](tk::Ui& body) {
    if (game.routes.empty()) {
      empty_list(body);
      return;
    }
    // Built again only when what it is taken from changed: at a big airline
    // the order costs a look-up of every route and a sort.
    KeptList& kept = tk::temp_get_or_insert_with<KeptList>(*body.ctx, tk::Id::make("routes_list_rows"),
                                                           [] { return KeptList{}; });
    // The built flag is tested as well because a fresh KeptList has key 0, which a real key could
    // equal.
    if (const uint64_t key = route_list_key(game); !kept.built || kept.key != key) {
      kept.rows = sorted_routes(game);
      kept.key = key;
      kept.built = true;
    }
    const std::vector<std::pair<const Route*, Summary>>& rows = kept.rows;
    const float max_h = std::max(body.available_size().y - 4.0f, 120.0f);
    const tk::ScrollOptions opts{.vertical = true, .auto_shrink_width = false, .auto_shrink_height = false,
                                 .max_height = max_h};
    tk::scroll_area(body, tk::Id::make("routes_list"), opts, [&](tk::Ui& list) {
      list.spacing.item_spacing.y = CARD_GAP;
      tk::RowsInView cards(list, "routes_card_pitch");
      for (const auto& [route, summary] : rows) {
        // A card that begin turns down is not drawn and gets no matching end call.
        if (!cards.begin(route->id)) continue;
        // No card is marked while the planner is open, though the selection itself is remembered
        // for the way back.
        const bool selected = !r.route_planner_open && r.selected_route == route->id;
        if (route_card(list, *route, summary, selected)) {
          // A click changes only UI state, never the routes or the kept rows, so the loop can go
          // on safely over them.
          r.selected_route = route->id;
          r.route_planner_open = false;
          r.route_price_edit.reset();
        }
        cards.end(route->id);
      }
      cards.finish();
      list.add_space(4.0f);
    });
  });
}

void show(tk::Ui& ui, GameState& game, UiState& state) {
  RoutesUi& r = state.routes;
  // Both selection steps run before anything is drawn, so the header button, the list and the
  // right column agree on the same state. start_once comes first because it consumes the launch
  // tab.
  start_once(game, state);
  recheck_selection(game, state);

  hud::screen_header(ui, Icon::Routes, "Routes", "Mission planner · pricing · demand",
                     [&](tk::Ui& slot) { title_slot(slot, r); });
  ui.add_space(6.0f);

  const ImVec2 avail = ui.available_size();
  const float h = avail.y;
  const float list_w = list_width(avail.x);
  const float right_w = right_width(avail.x, list_w);
  const tk::Spacing spacing = ui.spacing;
  // Filled by the right column or the confirmation below, and carried out of the nested layout
  // callbacks to the end of the frame.
  std::optional<Act> act;
  ui.allocate_ui_with_layout(ImVec2(avail.x, h), tk::Layout::left_to_right(tk::Align::Min), [&](tk::Ui& row) {
    row.spacing.item_spacing.x = COLUMN_GAP;
    row.allocate_ui_with_layout(ImVec2(list_w, h), tk::Layout::top_down(tk::Align::Min), [&](tk::Ui& left) {
      left.spacing = spacing;  // the gap is the row's alone
      left.set_min_width(list_w);
      route_list(left, game, state);
    });
    row.allocate_ui_with_layout(ImVec2(right_w, h), tk::Layout::top_down(tk::Align::Min), [&](tk::Ui& right) {
      right.spacing = spacing;
      right.set_min_width(right_w);
      const tk::ScrollOptions opts{.vertical = true, .auto_shrink_width = false, .auto_shrink_height = false};
      // The planner and the detail scroll apart: a route opened from the
      // bottom of the planner shows its detail from the top.
      const tk::Id scroll_id = tk::Id::make("routes_right").with(uint64_t(r.route_planner_open ? 1 : 0));
      tk::scroll_area(right, scroll_id, opts, [&](tk::Ui& inner) {
        const float content_w = std::max(right_w - 12.0f, 0.0f);
        inner.allocate_ui_with_layout(ImVec2(content_w, 0.0f), tk::Layout::top_down(tk::Align::Min), [&](tk::Ui& c) {
          c.set_min_width(content_w);
          // The left column has already run, so a card clicked in this frame shows its detail at
          // once.
          act = r.route_planner_open ? plan::planner(c, game, state) : detail(c, game, state);
        });
      });
    });
  });

  // An answer from the confirmation replaces whatever the right column asked for, so at most one
  // operation runs per frame.
  if (r.route_to_close)
    if (std::optional<Act> close = close_confirmation(ui, game, state)) act = std::move(close);
  // The panels only asked; the one operation runs now, after all of them.
  if (act) apply(game, state, *act);
}

}  // namespace ui::routes

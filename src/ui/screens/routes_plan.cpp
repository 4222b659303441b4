/*
 * Draws the planner for a new route and turns a press of its open button into an Act for the
 * caller. planner repairs the stored origin and type, draws their choosers, then repairs the
 * destination against the origin that may just have changed, and draws the destination list and
 * the brief. The order matters because each step reads what an earlier one may have written to
 * RoutesUi, the state they share. The game is only read. Apart from planner, the functions outside
 * the unnamed namespaces work out texts, figures and choices without drawing.
 */
#include "ui/screens/routes_plan.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <compare>
#include <expected>

#include "data/aircraft.hpp"
#include "data/airports.hpp"
#include "engine/clock.hpp"
#include "engine/demand.hpp"
#include "engine/format.hpp"
#include "engine/geo.hpp"
#include "engine/network.hpp"
#include "engine/num.hpp"
#include "engine/queries.hpp"
#include "engine/text.hpp"
#include "ui/kit/hud.hpp"
#include "ui/kit/hud_caption.hpp"
#include "ui/kit/icons.hpp"
#include "ui/kit/kit_button.hpp"
#include "ui/kit/kit_choice.hpp"
#include "ui/kit/kit_frames.hpp"
#include "ui/kit/kit_header.hpp"
#include "ui/kit/kit_inputs.hpp"
#include "ui/kit/kit_segmented.hpp"
#include "ui/kit/kit_text.hpp"
#include "ui/kit/theme.hpp"
#include "ui/screens/routes.hpp"
#include "ui/game_widgets/route_art.hpp"
#include "ui/shell/ui_state.hpp"
#include "ui/tk/context.hpp"
#include "ui/tk/rows_in_view.hpp"
#include "ui/tk/scroll.hpp"
#include "ui/tk/style.hpp"
#include "ui/tk/text.hpp"
#include "ui/tk/ui.hpp"

namespace ui::routes::plan {

using data::airports::AIRPORT_COUNT;
using data::airports::AIRPORTS;
using data::airports::AirportInfo;
using engine::state::GameState;
using engine::state::Prices;
using engine::state::Route;
using tk::Color32;

namespace {

// Does no range check: row must be below AIRPORT_COUNT. airport_matches and open_cost test this
// before the call, and planner clears a stored destination that fails it.
const AirportInfo& airport(uint64_t row) { return AIRPORTS[static_cast<std::size_t>(row)]; }

// Distances are never NaN, but the order must not depend on that.
bool total_less(double a, double b) { return std::strong_order(a, b) < 0; }

}  // namespace

// ---- choosers ----

std::vector<std::pair<std::string_view, std::string_view>> type_options(std::span<const std::string_view> codes) {
  // Pairs each code, the value, with the type's name, the label. Both are views, so the text
  // behind them must outlive the list.
  std::vector<std::pair<std::string_view, std::string_view>> out;
  out.reserve(codes.size());
  for (const std::string_view code : codes) out.emplace_back(code, data::aircraft::aircraft_type(code).name);
  return out;
}

// ---- the destination list ----

bool airport_matches(uint64_t row, std::string_view query) {
  // The airport's texts are lowered here but the query is not, so it must arrive in lower case to
  // match; candidates passes it through search_query first. An empty query matches before the
  // range check, so it accepts any row.
  if (query.empty()) return true;
  if (row >= AIRPORT_COUNT) return false;
  const AirportInfo& a = airport(row);
  for (const std::string_view text : {a.iata, a.city, a.name, a.country}) {
    // A match anywhere in the text counts, in any one of the four fields: "york" finds a city
    // called New York.
    if (engine::text::to_lower(text).find(query) != std::string::npos) return true;
  }
  return false;
}

// Filters the whole table without the origin, orders the matches by distance and keeps the nearest
// cap of them. Whether a route may open is not asked here; destination_row does that for the rows
// it draws.
Candidates candidates(uint64_t origin, std::string_view search, std::size_t cap) {
  const std::string query = engine::text::search_query(search);
  Candidates out;
  for (uint64_t row = 0; row < AIRPORT_COUNT; ++row) {
    if (row == origin || !airport_matches(row, query)) continue;
    out.rows.push_back({row, engine::geo::airport_distance_km(origin, row)});
  }
  // Taken before the cut below, as more_line needs the full number of matches to tell how many are
  // left out.
  out.total = out.rows.size();
  // Stable, so airports at equal distance stay in table order and do not swap places between
  // frames. Sorting has to come before the cut, or the list would keep the first matches in the
  // table instead of the nearest.
  std::stable_sort(out.rows.begin(), out.rows.end(),
                   [](const Candidate& x, const Candidate& y) { return total_less(x.distance_km, y.distance_km); });
  if (out.rows.size() > cap) out.rows.resize(cap);
  return out;
}

std::string more_line(std::size_t total, std::size_t cap) {
  // With 130 matches and a cap of 60 the line reads "70 more. Refine the search." At or below the
  // cap the text is empty, which also keeps the unsigned subtraction from wrapping.
  if (total <= cap) return {};
  return fmt::format("{} more. Refine the search.", total - cap);
}

// Goes through every airport and takes the one with the largest demand today, summed over the
// three classes, among those validate_route accepts from this origin. Empty when none can be
// opened; planner then shows the placeholder.
std::optional<uint64_t> default_destination(const GameState& game, uint64_t origin) {
  // The day is capped before the cast, so a very large minute count ends at the last day that fits
  // instead of wrapping round to an early one.
  const uint32_t day = static_cast<uint32_t>(std::min<uint64_t>(game.minute / engine::time::MINUTES_PER_DAY, UINT32_MAX));
  std::optional<uint64_t> best;
  double best_total = 0.0;
  for (uint64_t row = 0; row < AIRPORT_COUNT; ++row) {
    // Checked first, so demand is worked out only for airports that could really be opened.
    if (!game.validate_route(origin, row)) continue;
    const auto demand = game.market_demand(origin, row, day);
    const double total = demand[0] + demand[1] + demand[2];
    // A later airport wins unless the best so far is strictly larger.
    if (!best || !total_less(total, best_total)) {
      best = row;
      best_total = total;
    }
  }
  return best;
}

// ---- the brief ----

std::vector<std::string> problems(const GameState& game, uint64_t origin, uint64_t dest,
                                  std::optional<std::string_view> type_code) {
  // Lists the route's own obstacle first, then the aircraft type's. Without a type only the route
  // is checked, and an empty list means neither check objected.
  std::vector<std::string> out;
  if (auto valid = game.validate_route(origin, dest); !valid) out.push_back(std::move(valid.error()));
  if (type_code) {
    if (auto fits = game.check_type_for_pair(*type_code, origin, dest); !fits) {
      // Both checks can fail with the same message; comparing the texts keeps it from appearing
      // twice in the brief.
      if (std::find(out.begin(), out.end(), fits.error()) == out.end()) out.push_back(std::move(fits.error()));
    }
  }
  return out;
}

int64_t open_cost(uint64_t dest) {
  // The fee depends on the destination's size alone, not on the origin or the distance. An unknown
  // row costs 0 instead of reading past the table.
  if (dest >= AIRPORT_COUNT) return 0;
  return engine::network::route_fee_for_size(airport(dest).size);
}

// Uses the cabin that cabin_for finds for the type in the player's fleet, and the guide fares for
// the pair, since a route that is not open has no fares set by the player.
GameState::RouteEstimate estimate(const GameState& game, uint64_t origin, uint64_t dest, std::string_view type_code) {
  const engine::state::Cabin cabin = cabin_for(game.aircraft, type_code);
  return game.route_estimate(origin, dest, type_code, cabin, engine::queries::guide_fares(origin, dest));
}

// The order here is the order on screen. cost is the route fee and stands on a line of its own;
// costs is the running cost of one flight taken from the estimate. The fee is not added to that
// cost or taken off the profit here.
std::vector<Figure> figures(const GameState::RouteEstimate& est, int64_t cost) {
  const auto& e = est.econ;
  const double costs = e.costs();
  const double revenue = e.revenue();
  const double profit = e.profit();
  return {
      {"Competitors", fmt::format("{}", est.competitors), theme::TEXT_PRIMARY},
      {"Landing fee", engine::fmt_money_rounded(e.landing), theme::TEXT_PRIMARY},
      {"Airport fees", engine::fmt_money_rounded(e.airport), theme::TEXT_PRIMARY},
      {"Operating cost / flight", engine::fmt_money_rounded(costs), theme::TEXT_PRIMARY},
      {"Est. revenue / flight", engine::fmt_money_rounded(revenue), theme::POSITIVE_GREEN},
      {"Est. profit / flight", engine::fmt_money_signed_rounded(profit), theme::profit_colour(profit)},
      {"Est. cargo", fmt::format("{} kg", engine::fmt_int(est.cargo_kg)), theme::TEXT_PRIMARY},
      {"Route fee", engine::fmt_money_full(cost), theme::ACCENT_ORANGE},
  };
}

std::string open_label(int64_t cost) { return fmt::format("Open route  {}", engine::fmt_money_full(cost)); }

// ---- drawing ----

namespace {

constexpr float NOTE_MIN_WIDTH = 180.0f;  // the open note moves under the button below this
constexpr float SELECTOR_HEIGHT = 32.0f;  // the kit's segmented selector

// A size of 0 leaves the text at its style's default size.
tk::RichText text_in(std::string text, Color32 colour, float size = 0.0f) {
  tk::RichText t(std::move(text));
  t.with_color(colour);
  if (size > 0.0f) t.with_size(size);
  return t;
}


// The width of the text laid out on one line.
float text_width(tk::Ui& ui, const tk::RichText& text) {
  // Laying out with no width limit prevents wrapping, so the result is the room the text needs on
  // one line. The callers compare it with the space left to decide where a label goes.
  const tk::Style& st = tk::style(*ui.ctx);
  return tk::layout(*ui.ctx, tk::rich_text_job(text, st, st.visuals.text_color(), tk::INF))->size().x;
}

// ---- mission setup ----

// One of the options: the kit's segmented selector while it fits the row's
// width, else the kit's combo box over the same options (a fleet of many
// types, or long model names, in the side panel). True when a pick changed it.
template <typename T>
bool choose(tk::Ui& line, std::string_view id, T& current, std::span<const std::pair<T, std::string_view>> options) {
  std::vector<hud::SegView> views;
  std::vector<std::string_view> labels;
  views.reserve(options.size());
  labels.reserve(options.size());
  // The value options.size() stands for no match. It stays so when current is not among the
  // options, and the condition in the loop makes the first match win if a value occurs twice.
  std::size_t selected = options.size();
  for (std::size_t i = 0; i < options.size(); ++i) {
    views.push_back({{}, options[i].second});
    labels.push_back(options[i].second);
    if (selected == options.size() && options[i].first == current) selected = i;
  }
  const float full = line.max_rect.width();
  // The segments are counted at one common width plus 4 in all: five options at 60 need 304, so a
  // row of 300 falls back to the combo box.
  const float need = float(options.size()) * hud::segment_auto_width(line.painter, views, SELECTOR_HEIGHT) + 4.0f;
  if (need <= full) return hud::segmented<T>(line, id, current, options).changed;
  const std::size_t before = selected;
  const std::string_view face = selected < labels.size() ? labels[selected] : std::string_view();
  hud::combo_box(line, id, full, face, labels, selected);
  // The combo box writes its pick into selected. These tests drop an untouched box, a box still
  // without a choice and a pick equal to the current value, so true means that current really
  // changed.
  if (selected == before || selected >= options.size() || options[selected].first == current) return false;
  current = options[selected].first;
  return true;
}

// A caption beside a selector, centred on the selector's height.
void row_caption(tk::Ui& line, std::string_view text) {
  line.allocate_ui_with_layout(ImVec2(0.0f, SELECTOR_HEIGHT), tk::Layout::left_to_right(tk::Align::Center),
                               [&](tk::Ui& cell) { hud::caption(cell, text); });
}

// Needs at least one base, as front() on an empty list is undefined; planner returns before this
// when there is none. The origin is written back each frame, whether it changed or not.
void origin_row(tk::Ui& ui, const std::vector<uint64_t>& bases, RoutesUi& r) {
  ui.with_layout(tk::Layout::left_to_right(tk::Align::Min).with_main_wrap(true), [&](tk::Ui& line) {
    row_caption(line, "Origin base");
    uint64_t origin = r.route_plan_origin.value_or(bases.front());
    // Kept in a named variable because the span passed to choose only points into it.
    const auto options = engine::queries::base_code_options(bases);
    choose<uint64_t>(line, "plan_origin", origin, std::span<const std::pair<uint64_t, std::string_view>>(options));
    r.route_plan_origin = origin;
  });
}

void type_row(tk::Ui& ui, const std::vector<std::string_view>& owned, RoutesUi& r) {
  ui.with_layout(tk::Layout::left_to_right(tk::Align::Min).with_main_wrap(true), [&](tk::Ui& line) {
    row_caption(line, "Aircraft");
    if (owned.empty()) {
      line.label(text_in("You own no aircraft. The estimate needs one (Fleet screen).", theme::GOLD));
      return;
    }
    std::string_view current = r.route_plan_type.value_or(owned.front());
    const auto options = type_options(owned);
    // The flag is set on a real change only. Simply showing the default type must not count as a
    // pick, or the planner would stop following the fleet.
    if (choose<std::string_view>(line, "plan_type", current,
                                 std::span<const std::pair<std::string_view, std::string_view>>(options)))
      r.route_plan_type_picked = true;
    // Only a code found in owned is stored; if current is not one of them, the stored type stays
    // as it was.
    for (const std::string_view code : owned) {
      if (code == current) r.route_plan_type = code;
    }
  });
}

void mission_setup(tk::Ui& ui, const std::vector<uint64_t>& bases, const std::vector<std::string_view>& owned,
                   RoutesUi& r) {
  hud::HudPanel panel;
  panel.title = "Mission setup";
  panel.accent = theme::ACCENT_ORANGE;
  panel.icon = Icon::Rocket;
  panel.show(ui, [&](tk::Ui& body) {
    body.spacing.item_spacing.y = 4.0f;
    origin_row(body, bases, r);
    type_row(body, owned, r);
  });
}

// ---- the destination list ----

// The first line's right-hand group, right to left: the mark, the distance, the size.
void row_marks(tk::Ui& cells, const Candidate& c, bool flown, bool blocked) {
  // Flown takes precedence over the lock, and marks_width makes the same choice in the same order.
  if (flown) hud::chip(cells, "Flown", theme::POSITIVE_GREEN, false);
  else if (blocked) hud::icon(cells, Icon::Lock, 15.0f, theme::NEGATIVE_RED);
  cells.label(text_in(engine::fmt_km_plain(c.distance_km), theme::TEXT_PRIMARY));
  cells.label(text_in(fmt::format("size {}", airport(c.row).size), theme::TEXT_MUTED, theme::TYPE_SMALL));
}

// Measures what row_marks draws, so the two must be changed together: the same texts, sizes and
// chip, and the lock's width of 15. With a distance of 60, a size text of 40, a gap of 8 and a
// lock it gives 60 + 8 + 40 + 15 + 8 = 131.
float marks_width(tk::Ui& ui, const Candidate& c, bool flown, bool blocked) {
  const float gap = ui.spacing.item_spacing.x;
  float w = text_width(ui, text_in(engine::fmt_km_plain(c.distance_km), theme::TEXT_PRIMARY)) + gap +
            text_width(ui, text_in(fmt::format("size {}", airport(c.row).size), theme::TEXT_MUTED, theme::TYPE_SMALL));
  if (flown) w += hud::chip_size(ui.painter, "Flown").x + gap;
  else if (blocked) w += 15.0f + gap;
  return w;
}

void destination_row(tk::Ui& ui, const GameState& game, uint64_t origin, const Candidate& c, RoutesUi& r) {
  const AirportInfo& a = airport(c.row);
  const bool selected = r.route_plan_dest == c.row;
  const bool flown = engine::queries::is_flown(game, origin, c.row);
  std::optional<std::string> block_reason;
  // A route already flown shows its chip and no lock, so it is not checked at all. For the others
  // the error text serves twice, as the blocked flag and as the note under the row.
  if (!flown) {
    if (auto valid = game.validate_route(origin, c.row); !valid) block_reason = std::move(valid.error());
  }
  const bool blocked = block_reason.has_value();
  const auto resp = hud::board_row(ui, std::pair<std::string_view, uint64_t>("plan_d", c.row), selected, [&](tk::Ui& cell) {
    const tk::RichText place = text_in(fmt::format("{} · {}", a.city, a.country), theme::TEXT_MUTED);
    bool place_below = false;
    cell.horizontal([&](tk::Ui& line) {
      const tk::RichText code = hud::bold_text(std::string(a.iata), 17.0f, blocked ? theme::TEXT_MUTED : theme::TEXT_PRIMARY);
      line.label(code);
      // The place takes what the marks leave; in a narrow column it gets a line of its own.
      const float room = line.available_width() - marks_width(line, c, flown, blocked) - 2.0f * line.spacing.item_spacing.x;
      if (text_width(line, place) <= room) line.label(place);
      else place_below = true;
      line.right_to_left([&](tk::Ui& cells) { row_marks(cells, c, flown, blocked); });
    });
    if (place_below) cell.label(place);
    if (blocked) cell.label(text_in(*block_reason, theme::GOLD, 11.5f));
  });
  // A blocked airport can be picked too; the brief then lists why it cannot be opened and the
  // button is disabled. The brief is drawn later in the same frame and so shows the new pick at
  // once.
  if (resp.response.clicked) r.route_plan_dest = c.row;
}

void destination_panel(tk::Ui& ui, const GameState& game, uint64_t origin, RoutesUi& r) {
  hud::HudPanel panel;
  panel.title = "Destination";
  panel.accent = theme::ACCENT_BLUE;
  panel.icon = Icon::Airports;
  panel.show(ui, [&](tk::Ui& body) {
    const float w = std::min(body.available_width(), SEARCH_MAX_WIDTH);
    hud::text_field(body, r.route_plan_search, "Search city, airport or IATA", w, theme::TYPE_BODY, SEARCH_LIMIT);
    body.add_space(6.0f);
    // Built after the text field, so a letter typed in this frame already narrows the list.
    const Candidates list = candidates(origin, r.route_plan_search);
    const tk::ScrollOptions opts{.vertical = true, .auto_shrink_width = false, .auto_shrink_height = true,
                                 .max_height = LIST_MAX_HEIGHT};
    tk::scroll_area(body, tk::Id::make("plan_destinations"), opts, [&](tk::Ui& rows) {
      rows.spacing.item_spacing.y = 2.0f;
      // Only the few rows in view are laid out (each asks the game whether
      // the route may open); a row's room is kept per origin, as its notes
      // depend on where the route starts.
      tk::RowsInView in_view(rows, "plan_destination_pitch");
      for (const Candidate& c : list.rows) {
        // The origin fills the upper 32 bits and the airport row the lower ones: origin 3 and row
        // 7 give 12884901895. The same airport thus has a different key for each origin.
        const uint64_t key = origin << 32 | c.row;
        // A row that is skipped gets no end call; begin and end are paired only for the rows
        // really drawn, and finish follows once after the loop.
        if (!in_view.begin(key)) continue;
        destination_row(rows, game, origin, c, r);
        in_view.end(key);
      }
      in_view.finish();
      // Both this call and the one to candidates leave the cap to its default. If one of them is
      // given another cap, the other needs the same, or the count will be off.
      if (const std::string more = more_line(list.total); !more.empty()) rows.label(text_in(more, theme::TEXT_MUTED));
    });
  });
}

// ---- the brief ----

void figures_column(tk::Ui& ui, const std::vector<Figure>& figs) {
  // Changes the spacing of the Ui it is given, so callers hand it a column or a scope of its own
  // to keep the change from spreading.
  ui.spacing.item_spacing.y = 3.0f;
  for (const Figure& f : figs) hud::key_value(ui, f.key, f.value, f.colour);
}

void demand_column(tk::Ui& ui, const GameState::RouteEstimate& est) {
  hud::caption(ui, "Market demand per day (Y / J / F)");
  // Index 0, 1, 2 means Y, J, F in each of these arrays. Every bar sets the market's demand beside
  // the part the estimate expects to capture.
  const art::Bar bars[] = {
      {std::string(theme::SEAT_CLASSES[0].letter), "", est.market[0], est.captured[0], class_colour(0)},
      {std::string(theme::SEAT_CLASSES[1].letter), "", est.market[1], est.captured[1], class_colour(1)},
      {std::string(theme::SEAT_CLASSES[2].letter), "", est.market[2], est.captured[2], class_colour(2)},
  };
  art::demand_bars(ui, bars, 150.0f);
}

// Both o and d must be valid table rows, as they are looked up unchecked. The invalid flag only
// colours the panel; the reasons come in through issues.
void brief_panel(tk::Ui& ui, uint64_t o, uint64_t d, bool invalid,
                 const std::vector<std::string>& issues, const std::optional<GameState::RouteEstimate>& est,
                 int64_t cost) {
  hud::HudPanel panel;
  panel.title = "Mission brief";
  panel.accent = invalid ? theme::NEGATIVE_RED : theme::ACCENT_ORANGE;
  panel.icon = Icon::Routes;
  panel.show(ui, [&](tk::Ui& body) {
    const AirportInfo& from = airport(o);
    const AirportInfo& to = airport(d);
    // Without an estimate there is no block time, and the hero is drawn from the airports and the
    // distance alone.
    const std::optional<uint32_t> block = est ? std::optional<uint32_t>(est->block_min) : std::nullopt;
    art::route_hero(body, {from.iata, from.city}, {to.iata, to.city}, engine::geo::airport_distance_km(o, d), block,
                    panel.accent, 168.0f);
    body.add_space(6.0f);
    for (const std::string& issue : issues) {
      body.with_layout(tk::Layout::left_to_right(tk::Align::Min).with_main_wrap(true), [&](tk::Ui& line) {
        hud::icon(line, Icon::Warning, 16.0f, theme::GOLD);
        line.label(text_in(issue, theme::GOLD));
      });
    }
    // Without an aircraft type the route and its problems are still shown, while demand and
    // figures, which all need the estimate, are left out.
    if (!est) return;
    body.add_space(6.0f);
    const std::vector<Figure> figs = figures(*est, cost);
    if (body.available_width() >= FIGURES_SIDE_BY_SIDE_FROM) {
      body.columns(2, [&](std::span<tk::Ui> cols) {
        demand_column(cols[0], *est);
        figures_column(cols[1], figs);
      });
    } else {
      demand_column(body, *est);
      body.add_space(6.0f);
      body.scope([&](tk::Ui& col) { figures_column(col, figs); });
    }
  });
}

// Only an invalid route disables the button; a type that does not suit the pair just adds a note.
// act is written on a click and otherwise left alone.
void open_row(tk::Ui& ui, uint64_t o, uint64_t d, bool valid, bool type_problem, int64_t cost,
              std::optional<Act>& act) {
  const std::string text = open_label(cost);
  hud::GameButton button;
  button.label = text;
  button.min_width = OPEN_MIN_WIDTH;
  button.style = hud::STYLE_PRIMARY;
  button.icon = Icon::Rocket;
  button.enabled = valid;
  // type_problem is true for any issue, the route's own included. Asking for valid as well leaves
  // just the case where the aircraft type is the obstacle.
  const bool note = valid && type_problem;
  constexpr std::string_view NOTE = "Open it anyway, but pick another aircraft type for it.";
  bool note_below = false;
  ui.horizontal([&](tk::Ui& line) {
    if (button.show(line).clicked) act = Act{Act::OpenRoute{o, d}};
    if (!note) return;
    // The note cannot be placed under the button from inside this line, so the flag carries the
    // decision out to the label drawn after it.
    if (line.available_width() < NOTE_MIN_WIDTH) {
      note_below = true;
      return;
    }
    line.with_layout(tk::Layout::top_down(tk::Align::Min), [&](tk::Ui& cell) {
      cell.label(text_in(std::string(NOTE), theme::TEXT_MUTED));
    });
  });
  if (note_below) ui.label(text_in(std::string(NOTE), theme::TEXT_MUTED));
}

void placeholder(tk::Ui& ui) {
  hud::HudPanel panel;
  panel.title = "Mission brief";
  panel.accent = theme::TEXT_MUTED;
  panel.icon = Icon::Info;
  panel.show(ui, [&](tk::Ui& body) {
    // Holds the panel at the column's full width, however short its text is.
    body.set_min_width(body.available_width());
    body.label(text_in("Pick a destination to see the flight plan.", theme::TEXT_MUTED));
  });
}

// Gathers everything the brief and the button need, so both show the same cost and the same
// verdict. The route is checked here for a yes or no and again in problems for the wording.
// Without a type there is no estimate.
void brief_and_open(tk::Ui& ui, const GameState& game, const UiState& state, uint64_t o, uint64_t d,
                    std::optional<Act>& act) {
  const std::optional<std::string_view> type = state.routes.route_plan_type;
  const bool valid = game.validate_route(o, d).has_value();
  const std::vector<std::string> issues = problems(game, o, d, type);
  const int64_t cost = open_cost(d);
  std::optional<GameState::RouteEstimate> est;
  if (type) est = estimate(game, o, d, *type);
  brief_panel(ui, o, d, !valid, issues, est, cost);
  ui.add_space(8.0f);
  open_row(ui, o, d, valid, !issues.empty(), cost, act);
  ui.add_space(8.0f);
}

}  // namespace

// Runs once per frame and returns an Act only when the open button was pressed. The repairs are
// made on the stored state itself, so a base or type that disappeared between frames is replaced
// before anything reads it.
std::optional<Act> planner(tk::Ui& ui, const GameState& game, UiState& state) {
  RoutesUi& r = state.routes;

  // Origin repair: a base that is gone gives way to the first one.
  const std::vector<uint64_t> bases = game.bases();
  if (!r.route_plan_origin || std::find(bases.begin(), bases.end(), *r.route_plan_origin) == bases.end()) {
    r.route_plan_origin = bases.empty() ? std::nullopt : std::optional<uint64_t>(bases.front());
  }
  // No base means no origin, and nothing is drawn. The code below may therefore rely on bases not
  // being empty.
  if (!r.route_plan_origin) return std::nullopt;

  // Type repair: until the player picks one, the estimate follows the fleet's priciest type.
  const std::vector<std::string_view> owned = owned_types(game.aircraft);
  // A pick survives only while the fleet still has that type. Once it is gone the flag is cleared
  // as well, and the choice goes back to following the fleet.
  const bool keep = r.route_plan_type_picked && r.route_plan_type &&
                    std::find(owned.begin(), owned.end(), *r.route_plan_type) != owned.end();
  if (!keep) {
    r.route_plan_type = owned.empty() ? std::nullopt : std::optional<std::string_view>(owned.front());
    r.route_plan_type_picked = false;
  }

  mission_setup(ui, bases, owned, r);
  ui.add_space(10.0f);

  // Read after mission_setup, which may have changed the origin in this frame.
  const uint64_t origin = *r.route_plan_origin;
  // Rows come from the table or the bases; anything else is not an airport.
  if (r.route_plan_dest && *r.route_plan_dest >= AIRPORT_COUNT) r.route_plan_dest.reset();
  // Moving the origin onto the chosen destination also brings a new default; any other destination
  // is kept when the origin changes. When no airport can be opened the result is empty, and the
  // search is repeated each frame.
  if (!r.route_plan_dest || *r.route_plan_dest == origin) r.route_plan_dest = default_destination(game, origin);

  destination_panel(ui, game, origin, r);
  ui.add_space(10.0f);

  std::optional<Act> act;
  // Tested again after the destination panel, since a click there may just have set it.
  if (r.route_plan_dest) brief_and_open(ui, game, state, origin, *r.route_plan_dest, act);
  else placeholder(ui);
  return act;
}

}  // namespace ui::routes::plan

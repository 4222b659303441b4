// The planner's route preview: what a route between the chosen base and the
// locked target would be, rebuilt from the game every frame (nothing cached,
// so it always agrees with the fleet and the market), with the three planner
// buttons under it.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <tuple>

#include "data/aircraft.hpp"
#include "data/airports.hpp"
#include "engine/format.hpp"
#include "engine/geo.hpp"
#include "engine/network.hpp"
#include "engine/num.hpp"
#include "engine/queries.hpp"
#include "ui/kit/hud_caption.hpp"
#include "ui/kit/icons.hpp"
#include "ui/kit/kit_button.hpp"
#include "ui/kit/theme.hpp"
#include "ui/map/blocks.hpp"
#include "ui/map/panels.hpp"
#include "ui/map/render_routes.hpp"
#include "ui/pictures/aircraft_picture.hpp"
#include "ui/tk/context.hpp"

namespace ui::map::panels {

using data::airports::AIRPORTS;
using data::airports::iata_of;
using engine::state::Aircraft;
using engine::state::GameState;
using icons::Icon;
using tk::Color32;
constexpr Color32 ENDPOINT_GLOW = theme::ORANGE_GLOW;  // added light

// ---- pure pieces ----

std::array<ImVec2, 33> mini_arc(ImVec2 start, ImVec2 control, ImVec2 end) {
  // Samples a quadratic Bezier curve at 33 points, which makes 32 segments. Both ends are hit
  // exactly, but the control point only pulls the curve: at the middle the weights are 0.25, 0.5
  // and 0.25.
  std::array<ImVec2, 33> pts;
  for (std::size_t i = 0; i <= 32; ++i) {
    const float t = float(i) / 32.0f;
    const float u = 1.0f - t;
    pts[i] = start * (u * u) + control * (2.0f * t * u) + end * (t * t);
  }
  return pts;
}

// The plane crosses the arc once every 4 seconds, so t = 1 and t = 5 both give segment 8. The
// result stops at 31 because segment_heading also reads the point after it.
std::size_t plane_segment(double t) {
  const double turn = t * 0.25;
  double f = turn - std::floor(turn);
  // Catches a NaN time as well, which would otherwise be converted to an integer below.
  if (!(f >= 0.0)) f = 0.0;
  return std::min<std::size_t>(std::size_t(std::floor(f * 32.0)), 31);
}

// Degrees clockwise from up the screen, hence the negated y: a step to the right gives 90, a step
// up gives 0. Results may be negative, which paint_plane takes as it only uses their sine and
// cosine.
float segment_heading(const std::array<ImVec2, 33>& points, std::size_t k) {
  k = std::min<std::size_t>(k, 31);
  const ImVec2 d = points[k + 1] - points[k];
  return float(std::atan2(double(d.x), double(-d.y)) * 180.0 / std::numbers::pi);
}

// Returns null when no aircraft can fly the pair. Otherwise the result points into the game's own
// aircraft, so it must not be kept past a change to the fleet.
const Aircraft* cheapest_capable(const GameState& game, uint64_t origin, uint64_t target) {
  const Aircraft* best = nullptr;
  std::tuple<bool, int64_t, uint32_t> best_key{};
  for (const Aircraft& a : game.aircraft) {
    if (!game.check_type_for_pair(a.type_id, origin, target)) continue;
    // Compared left to right, and false sorts before true: an aircraft based at the origin beats a
    // cheaper one based elsewhere. Price decides next, and the id settles equal prices so the
    // choice doesn't flicker between frames.
    const std::tuple<bool, int64_t, uint32_t> key{a.base != origin, GameState::ac_type(a).price, a.id};
    if (best == nullptr || key < best_key) {
      best = &a;
      best_key = key;
    }
  }
  return best;
}


// ---- drawing ----

namespace {

constexpr float ENDPOINT_CODE = 30.0f;
constexpr float ENDPOINT_CITY = theme::TYPE_SMALL;

std::string kilometres(double n) { return engine::fmt_km(n); }
std::string no_aircraft(double) { return "No aircraft"; }
std::string dash(double) { return "–"; }

// Letter spacing is 6 percent of the code's size, 1.8 points here.
tk::LayoutJob code_job(std::string_view code) {
  return hud::spaced_job(code, ENDPOINT_CODE, theme::bold(), theme::TEXT_PRIMARY, 0.06f * ENDPOINT_CODE);
}

// The size an endpoint block takes.
ImVec2 endpoint_size(const tk::Painter& p, uint64_t airport) {
  const ImVec2 code = p.layout_job(code_job(iata_of(airport)))->size();
  const std::string_view city = airport < AIRPORTS.size() ? AIRPORTS[std::size_t(airport)].city : std::string_view();
  const ImVec2 c = p.layout_no_wrap(std::string(city), tk::FontId{ENDPOINT_CITY, tk::FontFamily::proportional()},
                                    theme::TEXT_MUTED)->size();
  // The wider line sets the width. The heights add without a gap because endpoint sets its
  // vertical item spacing to zero; a gap added there has to be counted here too.
  return {std::max(code.x, c.x), code.y + c.y};
}

// Draws the small animated arc: dashes first, then the plane, then the endpoint dots, which
// therefore cover the plane as it sets off. The space is allocated before the visibility test, so
// scrolling doesn't change the layout.
void arc_cell(tk::Ui& ui, const GameState& game, float width) {
  const auto [cell, resp] = ui.allocate_exact_size({width, 46.0f}, tk::Sense::hover());
  (void)resp;
  // The endpoint glows have radius 6 and sit 4 points in from the sides, so they spill out of the
  // cell; testing the bare cell would drop them too early.
  if (!ui.is_rect_visible(cell.expand(12.0f))) return;
  const ImVec2 start(cell.min.x + 4.0f, cell.max.y - 10.0f);
  const ImVec2 end(cell.max.x - 4.0f, cell.max.y - 10.0f);
  // The control point lies above the cell, yet the curve stays inside it. In a cell from y 0 to 46
  // the ends are at 36 and the control at -6, so the top of the arc is at 15.
  const ImVec2 control(cell.center().x, cell.min.y - 6.0f);
  const std::array<ImVec2, 33> pts = mini_arc(start, control, end);
  const double t = tk::input_time(*ui.ctx);
  render::paint_dashed_arc(ui.painter, std::vector<ImVec2>(pts.begin(), pts.end()), theme::ACCENT_ORANGE, t, true);
  // The plane sits on the segment's first point, so it moves in 32 steps per crossing, and it uses
  // the same clock as the dashes.
  const std::size_t k = plane_segment(t);
  const auto& c = game.airline.color;
  render::paint_plane(ui.painter, pts[k].x, pts[k].y, segment_heading(pts, k), 7.0f, tk::WHITE,
                      Color32::from_rgb(c[0], c[1], c[2]), 1.0f);
  for (const ImVec2 at : {start, end}) {
    ui.painter.circle_filled(at, 6.0f, ENDPOINT_GLOW);
    ui.painter.circle_filled(at, 3.0f, theme::ACCENT_ORANGE);
  }
}

void chosen_aircraft(tk::Ui& ui, const GameState& game, const Aircraft& a, uint64_t origin,
                     const GameState::RouteEstimate& est) {
  const data::aircraft::AircraftType& type = GameState::ac_type(a);
  ui.horizontal([&](tk::Ui& row) {
    const auto [cell, resp] = row.allocate_exact_size({104.0f, 40.0f}, tk::Sense::hover());
    (void)resp;
    if (row.is_rect_visible(cell)) {
      air3d::widgets::paint_aircraft_q(row.painter, cell, type, air3d::widgets::brand_of(game),
                                       air3d::PictureView{12.0f, 6.0f, true}, true);
    }
    row.vertical([&](tk::Ui& col) {
      col.spacing.item_spacing.y = 1.0f;
      col.label(tk::RichText(std::string(type.name))
                    .with_size(theme::TYPE_BODY)
                    .with_family(theme::semibold())
                    .with_color(theme::TEXT_PRIMARY));
      col.label(tk::RichText(fmt::format("{} · based {}", a.registration, iata_of(a.base)))
                    .with_size(theme::TYPE_SMALL)
                    .with_color(theme::TEXT_MUTED));
    });
  });
  // Cargo is held in kilograms and shown in tonnes: 12340 reads as 12.3 t.
  ui.label(tk::RichText(fmt::format("Est. pax Y {} · J {} · F {} · cargo {:.1f} t", est.pax[0], est.pax[1], est.pax[2],
                                    double(est.cargo_kg) / 1000.0))
               .with_size(theme::TYPE_NOTE)
               .with_color(theme::TEXT_PRIMARY));
  const double revenue = est.econ.revenue();
  const double cost = est.econ.costs();
  ui.horizontal([&](tk::Ui& row) {
    const auto figure = [&](double v, Color32 c) {
      row.label(tk::RichText(engine::fmt_money_rounded(v))
                    .with_size(theme::TYPE_LABEL)
                    .with_family(theme::semibold())
                    .with_color(c));
    };
    row.label(hud::caps("Revenue", theme::TYPE_TAG).with_color(theme::TEXT_MUTED));
    figure(revenue, theme::POSITIVE_GREEN);
    row.label(hud::caps("Cost", theme::TYPE_TAG).with_color(theme::TEXT_MUTED));
    figure(cost, theme::NEGATIVE_RED);
  });
  // cheapest_capable prefers aircraft at the origin, so this hint means that none of the capable
  // ones is based there.
  if (a.base != origin) {
    hint(ui, Icon::Info, theme::GOLD,
         fmt::format("{} is based at {}: transfer it to fly from {}.", a.registration, iata_of(a.base), iata_of(origin)));
  }
}

}  // namespace

void endpoint(tk::Ui& ui, uint64_t airport, Color32 accent) {
  ui.vertical([&](tk::Ui& col) {
    col.spacing.item_spacing.y = 0.0f;
    big_code(col, iata_of(airport), ENDPOINT_CODE, accent);
    const std::string_view city = airport < AIRPORTS.size() ? AIRPORTS[std::size_t(airport)].city : std::string_view();
    col.label(tk::RichText(std::string(city)).with_size(ENDPOINT_CITY).with_color(theme::TEXT_MUTED));
  });
}

// Works out the verdict, the aircraft and the estimate first, then lays out the blocks from top to
// bottom. A route that fails validation still gets its figures, with the reason added at the end.
// Airport numbers outside the table draw nothing.
void route_preview(tk::Ui& ui, const GameState& game, uint64_t origin, uint64_t target) {
  if (origin >= AIRPORTS.size() || target >= AIRPORTS.size()) return;
  const auto valid = game.validate_route(origin, target);
  const Aircraft* chosen = cheapest_capable(game, origin, target);
  std::optional<GameState::RouteEstimate> est;
  // The estimate exists exactly when an aircraft was chosen, and it uses that aircraft's type and
  // cabin at the guide fares.
  if (chosen != nullptr) {
    est = game.route_estimate(origin, target, chosen->type_id, chosen->cabin,
                              engine::queries::guide_fares(origin, target));
  }
  const double distance = engine::geo::airport_distance_km(origin, target);
  const Color32 orange = theme::ACCENT_ORANGE;

  ui.spacing.item_spacing.y = 4.0f;
  const ImVec2 from_size = endpoint_size(ui.painter, origin);
  const ImVec2 to_size = endpoint_size(ui.painter, target);
  // Both blocks are measured before the row is opened, since its height has to be known up front;
  // 46 is the arc cell's own height.
  const float row_h = std::max({from_size.y, to_size.y, 46.0f});
  ui.allocate_ui_with_layout({ui.available_width(), row_h}, tk::Layout::left_to_right(tk::Align::Center),
                             [&](tk::Ui& row) {
                               endpoint(row, origin, orange);
                               // The arc leaves the target's block its room even for a long city name.
                               const float right = std::max(74.0f, to_size.x + row.spacing.item_spacing.x * 2.0f);
                               // The arc takes what the target's block leaves over, but at least
                               // 40 points. With 260 points left, a 60 point block and a spacing
                               // of 8, right is 76 and the arc gets 184.
                               arc_cell(row, game, std::max(row.available_width() - right, 40.0f));
                               // Laying out from the right pins the target's block to the row's
                               // far edge.
                               row.with_layout(tk::Layout::right_to_left(tk::Align::Center), [&](tk::Ui& r) {
                                 endpoint(r, target, airport_accent(game, target));
                               });
                             });
  ui.add_space(4.0f);

  const Color32 text = theme::TEXT_PRIMARY;
  ui.columns(2, [&](std::span<tk::Ui> col) {
    stat_tile_ex(col[0], {"pv_dist", origin, target}, Icon::Routes, "Distance", distance, orange, text, kilometres);
    if (est) {
      stat_tile_ex(col[1], {"pv_block", origin, target}, Icon::Clock, "Block time", double(est->block_min), orange,
                   text, engine::fmt_duration_rounded);
    } else {
      // The 0.0 is never shown: no_aircraft ignores its argument and returns fixed words, as dash
      // does for the profit tile.
      stat_tile_ex(col[1], {"pv_block", origin, target}, Icon::Clock, "Block time", 0.0, orange, text, no_aircraft);
    }
    stat_tile_ex(col[0], {"pv_fee", origin, target}, Icon::Finance, "Route fee",
                 double(engine::network::route_fee(target)), orange, text, engine::fmt_money_rounded);
    if (est) {
      // Uses the same revenue and costs as the figures in chosen_aircraft, so the tile equals
      // their difference before rounding.
      const double profit = est->econ.revenue() - est->econ.costs();
      const Color32 accent = theme::profit_colour(profit);
      stat_tile_ex(col[1], {"pv_profit", origin, target}, Icon::Stats, "Profit / flight", profit, accent,
                   hud::lighten(accent, 0.15f), engine::fmt_money_rounded);
    } else {
      stat_tile_ex(col[1], {"pv_profit", origin, target}, Icon::Stats, "Profit / flight", 0.0, theme::TEXT_MUTED,
                   theme::TEXT_MUTED, dash);
    }
  });

  section(ui, Icon::Fleet, "Cheapest capable aircraft", orange);
  if (chosen != nullptr && est) {
    chosen_aircraft(ui, game, *chosen, origin, *est);
  } else {
    hint(ui, Icon::Warning, theme::GOLD,
         fmt::format("No aircraft in your fleet has the range or runway for {}.", engine::route_label(origin, target)));
  }

  section(ui, Icon::Market, "Market demand · pax/day", orange);
  // The day number is the game minute over 1440, so minute 4321 falls on day 3. The cap comes
  // before the cast, which would otherwise wrap a huge value round to a small day.
  const uint32_t today = uint32_t(std::min<uint64_t>(game.minute / 1440, UINT32_MAX));
  // Without an aircraft there is no estimate to take the demand from, so the game is asked
  // directly for today's.
  demand_row(ui, iata_of(origin), est ? est->market : game.market_demand(origin, target, today), orange);
  if (!valid) {
    ui.add_space(4.0f);
    hint(ui, Icon::Warning, theme::NEGATIVE_RED, valid.error());
  }
  // The arc moves with the clock, so a new frame is requested even when there is no input.
  tk::request_repaint(*ui.ctx);
}

// Clicks only append to actions; whoever holds the list carries them out. The route is not
// validated here, so OpenRoute may carry a pair that route_preview has marked as invalid.
void route_preview_footer(tk::Ui& ui, uint64_t origin, uint64_t target, std::vector<Action>& actions) {
  ui.spacing.item_spacing.y = 6.0f;
  hud::GameButton confirm;
  confirm.label = "Confirm route";
  confirm.min_width = ui.available_width();
  confirm.style = hud::STYLE_PRIMARY;
  confirm.icon = Icon::Check;
  if (confirm.show(ui).clicked) actions.push_back(OpenRoute{origin, target});

  hud::GameButton retarget;
  retarget.small = true;
  retarget.style = hud::STYLE_SECONDARY;
  retarget.label = "Retarget";
  retarget.icon = Icon::Refresh;
  // Copied after the size and style are set, so the two small buttons match; only label and icon
  // differ.
  hud::GameButton exit = retarget;
  exit.label = "Exit planner";
  exit.icon = Icon::Cross;
  const tk::Painter& p = ui.painter;
  const float spacing = ui.spacing.item_spacing.x;
  // Each button is measured with and without its icon, because the split may have to give up the
  // icons to fit the labels.
  const FooterSplit split =
      footer_split(ui.available_width(), spacing, {retarget.width(p), exit.width(p)},
                   {retarget.with_icon({}).width(p), exit.with_icon({}).width(p)});
  if (!split.icons) {
    retarget.icon = {};
    exit.icon = {};
  }
  retarget.min_width = split.left;
  exit.min_width = split.right;
  ui.horizontal([&](tk::Ui& row) {
    // Must be the spacing given to footer_split, or the two widths no longer add up to the
    // available one.
    row.spacing.item_spacing.x = spacing;
    if (retarget.show(row).clicked) actions.push_back(ClearTarget{});
    if (exit.show(row).clicked) actions.push_back(ExitPlanner{});
  });
}

FooterSplit footer_split(float available, float spacing, std::pair<float, float> need,
                         std::pair<float, float> need_bare) {
  // With 208 available and a spacing of 8, room is 200 and half is 100. Needs of 90 and 80 give
  // two halves. Needs of 120 and 60 leave 20 over, so the widths are 130 and 70. Needs of 130 and
  // 90 don't fit, so bare needs of 110 and 70 give 120 and 80 without icons.
  const float room = std::max(available - spacing, 0.0f);
  const float half = room / 2.0f;
  if (need.first <= half && need.second <= half) return {half, half, true};
  // One label is longer: each button gets what it needs and half the rest.
  const bool icons = need.first + need.second <= room;
  const auto [a, b] = icons ? need : need_bare;
  // When even the bare labels are too wide the rest is zero, and the widths are simply the bare
  // needs.
  const float rest = std::max(room - a - b, 0.0f) / 2.0f;
  return {a + rest, b + rest, icons};
}

}  // namespace ui::map::panels

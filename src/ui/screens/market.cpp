// The Passenger Market screen's frame: the origin and destination rules, the
// list of top destinations, the header with its base selector, the columns,
// and the confirmation of a campaign launch. The view functions of the
// header live here too; the panels are in market_panels.cpp.
#include "ui/screens/market.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "data/aircraft.hpp"
#include "data/airports.hpp"
#include "engine/campaigns.hpp"
#include "engine/clock.hpp"
#include "engine/demand.hpp"
#include "engine/format.hpp"
#include "engine/num.hpp"
#include "engine/queries.hpp"
#include "engine/state.hpp"
#include "ui/kit/kit_header.hpp"
#include "ui/kit/kit_segmented.hpp"
#include "ui/kit/theme.hpp"
#include "ui/shell/dialog.hpp"
#include "ui/shell/screen.hpp"
#include "ui/shell/toasts.hpp"
#include "ui/shell/ui_state.hpp"
#include "ui/tk/scroll.hpp"
#include "ui/tk/ui.hpp"

namespace ui::market {

namespace {

using engine::state::MINUTES_PER_DAY;

// The frame.
constexpr std::string_view TITLE = "Passenger Market";
constexpr std::string_view SUBTITLE = "Demand radar · reputation · marketing";
constexpr float BELOW_HEADER = 6.0f;
// The jump in the right column at this width takes 70 from the left one: at 999 the left column
// gets 999 - 330 - 14 = 655, at 1000 it gets 1000 - 400 - 14 = 586. Both are well above
// ONE_COLUMN_BELOW, so crossing the step does not flip the screen to one column.
constexpr float WIDE_FROM = 1000.0f;     // the right column's wide size from this width
constexpr float RIGHT_WIDE = 400.0f;
constexpr float RIGHT_NARROW = 330.0f;
constexpr float SCROLL_BAR_ROOM = 12.0f;  // content width = column - this
constexpr float PANEL_GAP = 10.0f;
constexpr float COLUMN_END = 8.0f;

// The radar's charts.
constexpr double WEEKDAY_MAX_FLOOR = 1e-9;
// Board bars divide by the scale that starts from this floor, so a list whose best pair has no
// passengers gives empty bars instead of a division by zero.
constexpr double BOARD_SCALE_FLOOR = 1e-9;
// With small terms only, the floor keeps them looking small: a lone term of 0.05 fills half its
// bar instead of all of it.
constexpr double FACTOR_SCALE_FLOOR = 0.1;

// The hour weights of a day's demand, midnight first.
constexpr std::array<double, 24> HOUR_WEIGHTS = {
    0.45, 0.45, 0.45, 0.45, 0.45, 0.70,                    // 0 to 5
    1.00, 1.00, 1.00, 1.00,                                // 6 to 9
    0.85, 0.85, 0.85, 0.85, 0.85, 0.85,                    // 10 to 15
    1.00, 1.00, 1.00, 1.00, 1.00, 0.80, 0.60, 0.60,        // 16 to 23
};

// The IEEE total order as a signed key: negative values reversed below the
// positive ones, NaNs at the ends by their sign.
int64_t total_order_key(double v) {
  // The signed shift by 63 gives all ones for a negative value and zero otherwise. Shifted once as
  // unsigned, the ones become a mask of every bit but the sign, so the XOR reverses the order
  // among negatives and leaves positives alone. Negative zero becomes -1, just below positive
  // zero's 0.
  const int64_t bits = std::bit_cast<int64_t>(v);
  return bits ^ int64_t(uint64_t(bits >> 63) >> 1);
}

}  // namespace

// ---- the destination list --------------------------------------------------------

std::vector<Dest> top_destinations(std::vector<Dest> all) {
  // Comparing keys instead of the doubles keeps the ordering consistent when a NaN is present,
  // which a plain > would not, and the sort requires that. The largest key comes first, so a NaN
  // with a clear sign bit would lead the list.
  std::stable_sort(all.begin(), all.end(),
                   [](const Dest& a, const Dest& b) { return total_order_key(a.pax) > total_order_key(b.pax); });
  // The test matters because resize also grows: without it a short list would be padded with
  // default entries for row 0.
  if (all.size() > TOP_COUNT) all.resize(TOP_COUNT);
  return all;
}

std::vector<Dest> destination_list(const GameState& game, uint64_t origin) {
  // The day is capped before it is narrowed to 32 bits; a bare cast would wrap a very late day
  // round to an early one.
  const auto day = uint32_t(std::min<uint64_t>(game.minute / MINUTES_PER_DAY, UINT32_MAX));
  std::vector<Dest> all;
  all.reserve(data::airports::AIRPORT_COUNT);
  for (uint64_t d = 0; d < data::airports::AIRPORT_COUNT; ++d) {
    // The origin is skipped and the other rows are appended in ascending order, which the stable
    // sort then keeps for equal demand.
    if (d == origin) continue;
    const auto m = game.market_demand(origin, d, day);
    all.push_back({d, m[0] + m[1] + m[2]});
  }
  return top_destinations(std::move(all));
}

std::optional<uint64_t> resolve_origin(std::span<const uint64_t> bases, std::optional<uint64_t> current) {
  // A stored origin that is no longer among the bases falls through to the first base. The bases
  // are searched again on each call, so the result is a member of the span or none.
  if (current && std::find(bases.begin(), bases.end(), *current) != bases.end()) return current;
  if (bases.empty()) return std::nullopt;
  return bases.front();
}

std::optional<uint64_t> resolve_dest(std::optional<uint64_t> current, uint64_t origin, std::span<const Dest> list) {
  // The upper bound matters as much as the origin test: the row is later used as an index into the
  // airport table, so one outside it is replaced by the list's first entry.
  if (current && *current != origin && *current < data::airports::AIRPORT_COUNT) return current;
  if (list.empty()) return std::nullopt;
  return list.front().row;
}

// ---- layout ------------------------------------------------------------------------

float right_column_width(float available) { return available >= WIDE_FROM ? RIGHT_WIDE : RIGHT_NARROW; }

Columns columns_for(float available) {
  const float right = right_column_width(available);
  const float left = available - right - COLUMN_GAP;
  // With the narrow right column the switch comes at 480 + 14 + 330 = 824: at 824 the left column
  // is exactly 480 and there are two columns, at 823 there is one. A negative width is raised to 0
  // before it is handed on.
  if (left < ONE_COLUMN_BELOW) return {true, 0.0f, std::max(available, 0.0f)};
  return {false, left, right};
}

// ---- the board's figures -------------------------------------------------------------

uint32_t longest_range(const GameState& game) {
  // An empty fleet leaves 0, and in_range then turns down any distance above zero.
  uint32_t best = 0;
  for (const engine::state::Aircraft& a : game.aircraft)
    best = std::max(best, data::aircraft::aircraft_type(a.type_id).range_km);
  return best;
}

int32_t pair_competitor_delta(const GameState& game, uint64_t a, uint64_t b) {
  // There are two lookups and either may come back empty: no route on the pair, or an id that
  // yields no route. Both count as no change to the competition.
  const std::optional<uint32_t> id = game.find_route(a, b);
  if (!id) return 0;
  const engine::state::Route* r = game.route_by_id(*id);
  return r ? r->competitor_delta : 0;
}

uint32_t rivals(const GameState& game, uint64_t a, uint64_t b) {
  return engine::demand::competitors(a, b, pair_competitor_delta(game, a, b));
}

// The fixed 0 is the one difference from rivals(). For a pair the airline flies, the board and the
// radar's badge can therefore show different counts.
uint32_t board_rivals(uint64_t a, uint64_t b) { return engine::demand::competitors(a, b, 0); }

std::string rivals_text(uint32_t count) { return engine::fmt_count(count, "rival", "rivals"); }

std::string competitors_text(uint32_t count) {
  return engine::fmt_count(count, "competitor", "competitors");
}

double board_scale(std::span<const Dest> list) {
  if (list.empty()) return 1.0;
  // The list is sorted, so its first entry is the largest. The comparison is false for NaN, which
  // therefore ends at the floor as well; the other bars are fractions of this value.
  const double first = list.front().pax;
  return first >= BOARD_SCALE_FLOOR ? first : BOARD_SCALE_FLOOR;
}

// ---- the radar's figures ----------------------------------------------------------------

std::array<uint64_t, 7> weekday_days(uint64_t today) {
  std::array<uint64_t, 7> out{};
  // Seven days in a row touch each weekday once, so the whole array is filled. If today is weekday
  // 2, slot 2 holds today, slot 6 holds today + 4, and slots 0 and 1 hold today + 5 and today + 6:
  // the bars before today's belong to next week.
  for (uint64_t j = today; j < today + 7; ++j) out[engine::time::weekday_of_day(j)] = j;
  return out;
}

std::array<double, 7> weekday_values(const GameState& game, uint64_t origin, uint64_t dest, uint64_t today) {
  std::array<double, 7> out{};
  const std::array<uint64_t, 7> days = weekday_days(today);
  for (std::size_t w = 0; w < days.size(); ++w) {
    const auto m = game.market_demand(origin, dest, uint32_t(std::min<uint64_t>(days[w], UINT32_MAX)));
    out[w] = m[0] + m[1] + m[2];
  }
  return out;
}

double weekday_max(std::span<const double> values) {
  // Starting from the floor makes the result positive even for an empty span or values that are
  // all zero, so it can be used as a divisor.
  double best = WEEKDAY_MAX_FLOOR;
  for (const double v : values)
    if (!std::isnan(v)) best = std::max(best, v);
  return best;
}

float weekday_bar_height(double value, double max, float room) {
  // The negated comparison also catches a NaN maximum, which a test for max <= 0 would let
  // through.
  if (std::isnan(value) || !(max > 0.0)) return 0.0f;
  // The clamp keeps a bar inside its plot whatever the maximum: 50 of 200 in a room of 76 gives
  // 19, a negative value gives 0, and a value above the maximum gives the full 76.
  return float(std::clamp(value / max, 0.0, 1.0) * double(room));
}

// The remainder keeps the index inside the table, so hour 24 reads midnight's weight.
double hour_weight(uint32_t hour) { return HOUR_WEIGHTS[hour % HOUR_WEIGHTS.size()]; }

uint32_t current_hour(uint64_t minute) { return uint32_t((minute % MINUTES_PER_DAY) / 60); }

// ---- reputation and events ------------------------------------------------------------------

double factor_scale(std::span<const std::pair<std::string_view, double>> terms) {
  double best = FACTOR_SCALE_FLOOR;
  for (const auto& [label, v] : terms)
    if (!std::isnan(v)) best = std::max(best, std::abs(v));
  return best;
}

std::string factor_text(double value) {
  // Adding zero turns a negative zero positive: a term of nothing reads "+0.00".
  return fmt::format("{:+.2f}", std::isnan(value) ? 0.0 : value + 0.0);
}

// The pointers refer into the caller's events and hold only while that storage is unchanged. They
// suit the drawing of one frame and should not be kept.
std::vector<const ActiveEvent*> running_events(std::span<const ActiveEvent> events, uint64_t minute) {
  std::vector<const ActiveEvent*> out;
  for (const ActiveEvent& e : events)
    if (e.start <= minute && minute < e.end) out.push_back(&e);
  return out;
}

uint64_t days_left(uint64_t end, uint64_t minute) {
  const uint64_t left = engine::num::sub_sat(end, minute);
  // A started day counts as a whole one: with 1440 minutes to a day, 1440 left gives 1, 1441 gives
  // 2 and 0 gives 0. Adding the remainder's test to the quotient avoids the overflow that rounding
  // up by addition first could cause for a huge end.
  return left / MINUTES_PER_DAY + (left % MINUTES_PER_DAY != 0 ? 1 : 0);
}

std::string days_left_text(uint64_t days) { return fmt::format("{} left", engine::fmt_count(days, "day", "days")); }

EventLook event_look(EventKind kind) {
  // The switch has no default, so a compiler can point out a kind added later; a value outside the
  // enum reaches the neutral look after it.
  switch (kind) {
    case EventKind::FuelPrice: return {Icon::Fuel, theme::GOLD};
    case EventKind::DemandSurge: return {Icon::ArrowUp, theme::POSITIVE_GREEN};
    case EventKind::AirportDisruption: return {Icon::Warning, theme::NEGATIVE_RED};
    case EventKind::CompetitorEntry: return {Icon::Warning, theme::NEGATIVE_RED};
    case EventKind::CompetitorExit: return {Icon::Check, theme::POSITIVE_GREEN};
    case EventKind::TourismBoom: return {Icon::ArrowUp, theme::POSITIVE_GREEN};
  }
  return {Icon::Warning, theme::GOLD};
}

// ---- the radar's and the campaigns' colours -----------------------------------------------------

tk::Color32 class_colour(std::size_t cabin) {
  constexpr std::array<tk::Color32, 3> COLOURS = {theme::ACCENT_BLUE, theme::ACCENT_ORANGE, theme::PURPLE_LIGHT};
  // A cabin index past the last colour takes the last one instead of reading outside the array.
  return COLOURS[std::min(cabin, COLOURS.size() - 1)];
}

CampaignLook campaign_look(CampaignKind kind) {
  switch (kind) {
    case CampaignKind::Regional: return {Icon::Bolt, theme::ACCENT_BLUE};
    case CampaignKind::National: return {Icon::Rocket, theme::ACCENT_ORANGE};
    case CampaignKind::Global: return {Icon::Sparkle, theme::PURPLE_LIGHT};
  }
  return {Icon::Bolt, theme::ACCENT_BLUE};
}

// ---- campaigns ---------------------------------------------------------------------------------

std::string campaign_badge(const GameState& game) {
  return engine::fmt_percent_signed(game.campaign_demand_bonus() * 100.0);
}

float elapsed_share(const Campaign& c, uint64_t minute) {
  const uint64_t left = engine::num::sub_sat(c.end, minute);
  // A length of at least 1 prevents a division by zero for a campaign that ends when it starts.
  // For a run from 1000 to 11080, minute 3520 leaves 7560 of 10080, so the share is 0.25. Before
  // the start more is left than the length, and the clamp below gives 0.
  const uint64_t length = std::max<uint64_t>(engine::num::sub_sat(c.end, c.start), 1);
  return float(std::clamp(1.0 - double(left) / double(length), 0.0, 1.0));
}

bool can_afford(const GameState& game, CampaignKind kind) {
  // Cash equal to the cost is enough. This only decides whether the card's button is enabled; the
  // confirmed launch goes through start_campaign, whose result is shown as a toast.
  return game.cash >= engine::campaigns::campaign_info(kind).cost;
}

std::string launch_question(CampaignKind kind) {
  const engine::campaigns::CampaignInfo& info = engine::campaigns::campaign_info(kind);
  return fmt::format("Launch the {} campaign for {} ({} days)?", info.name, engine::fmt_money_full(info.cost),
                     info.days);
}

std::string campaign_terms(CampaignKind kind) {
  const engine::campaigns::CampaignInfo& info = engine::campaigns::campaign_info(kind);
  return fmt::format("{} demand · {} days", engine::fmt_percent_signed(info.demand_bonus * 100.0), info.days);
}

std::string campaign_price(CampaignKind kind) {
  const engine::campaigns::CampaignInfo& info = engine::campaigns::campaign_info(kind);
  return fmt::format("{} · +{:.2f} rep/day", engine::fmt_money_full(info.cost), info.reputation_gain);
}

// ---- actions --------------------------------------------------------------------------------------

void apply_acts(GameState& game, UiState& state, std::span<const Act> acts, uint64_t origin) {
  // The origin is the one the frame was drawn with, so a planned route pairs the destination with
  // the base whose board was clicked.
  for (const Act& act : acts) {
    if (const auto* s = std::get_if<SelectDest>(&act)) {
      state.market.market_dest = s->row;
    } else if (const auto* p = std::get_if<PlanRoute>(&act)) {
      RoutesUi& r = state.routes;
      r.route_plan_origin = origin;
      r.route_plan_dest = p->dest;
      r.route_plan_type_picked = false;  // the planner starts from the fleet's first type
      r.route_planner_open = true;
      r.routes_started = true;  // straight into the planner, whatever was shown last
      // The change of screen is left as a request, so the rest of this loop still runs for any
      // further acts.
      state.nav_request = Screen::Routes;
    } else if (const auto* l = std::get_if<AskLaunch>(&act)) {
      // This only remembers the kind. show() has already run launch_confirmation by now, so the
      // dialog first appears on the next frame.
      state.market.market_campaign = l->kind;
    } else if (const auto* go = std::get_if<Launch>(&act)) {
      // The game's own notice announces the campaign.
      toast_result(state, game.start_campaign(go->kind));
    }
  }
}

// ---- the frame ---------------------------------------------------------------------------------------

namespace {

// What the frame shows, worked out before drawing.
struct Frame {
  uint64_t origin = 0;
  std::vector<uint64_t> bases;
  std::vector<Dest> list;
};

void origin_selector(tk::Ui& ui, const Frame& f, MarketUi& market) {
  const auto options = engine::queries::base_code_options(f.bases);
  uint64_t picked = f.origin;
  hud::segmented(ui, "market_origin", picked, std::span<const std::pair<uint64_t, std::string_view>>(options));
  // Only the stored choice changes here; the frame goes on drawing with f.origin. As the
  // destination is cleared before the body is drawn, the radar is left out for the rest of this
  // frame and no board row is marked as selected.
  if (picked != f.origin) {
    // The next frame selects the new origin's top destination.
    market.market_origin = picked;
    market.market_dest.reset();
  }
}

bool selector_in_band(const tk::Ui& ui, const Frame& f) {
  const auto options = engine::queries::base_code_options(f.bases);
  std::vector<hud::SegView> views;
  views.reserve(options.size());
  for (const auto& [row, code] : options) views.push_back({{}, code});
  // One width is multiplied by the number of bases, so the segments are measured as equally wide.
  // The measurement uses the same options that origin_selector draws.
  const float width = float(views.size()) * hud::segment_auto_width(ui.painter, views, hud::SEGMENTED_HEIGHT);
  return hud::header_slot_fits(ui.painter, ui.available_width(), TITLE, width,
                               hud::header_detail::in_side_panel(*ui.ctx));
}

void header(tk::Ui& ui, const Frame& f, MarketUi& market) {
  // The choice is made once, before drawing, so exactly one of the two calls below draws the
  // selector and its id is used once in a frame.
  const bool in_band = selector_in_band(ui, f);
  hud::screen_header(ui, Icon::Market, TITLE, SUBTITLE, [&](tk::Ui& slot) {
    if (in_band) origin_selector(slot, f, market);
  });
  // With many bases the selector would run into the title: a row of its own.
  if (!in_band) origin_selector(ui, f, market);
}

void left_panels(tk::Ui& ui, const GameState& game, const MarketUi& market, const Frame& f, std::vector<Act>& acts) {
  if (market.market_dest) {
    explorer(ui, game, market, f.origin);
    ui.add_space(PANEL_GAP);
  }
  destinations(ui, game, market, f.origin, f.list, acts);
  ui.add_space(COLUMN_END);
}

void right_panels(tk::Ui& ui, const GameState& game, std::vector<Act>& acts) {
  reputation(ui, game);
  ui.add_space(PANEL_GAP);
  campaigns(ui, game, acts);
  ui.add_space(PANEL_GAP);
  events(ui, game);
  ui.add_space(COLUMN_END);
}

// A top-down column `width` wide holding its own scroll area.
template <typename F>
void scrolled_column(tk::Ui& row, std::string_view id, float width, float height, const tk::Spacing& spacing,
                     F&& content) {
  row.allocate_ui_with_layout(ImVec2(width, height), tk::Layout::top_down(tk::Align::Min), [&](tk::Ui& col) {
    col.spacing = spacing;  // the gap between the columns is the row's alone
    col.set_min_width(width);
    const tk::ScrollOptions opts{.vertical = true, .auto_shrink_width = false, .auto_shrink_height = false};
    tk::scroll_area(col, tk::Id::make(id), opts, [&](tk::Ui& inner) {
      // The content is narrower than the column, 388 in one of 400, so the scroll bar has room
      // beside it. The minimum width set inside keeps narrow content from shrinking the panels.
      const float content_w = std::max(width - SCROLL_BAR_ROOM, 0.0f);
      inner.allocate_ui_with_layout(ImVec2(content_w, 0.0f), tk::Layout::top_down(tk::Align::Min), [&](tk::Ui& c) {
        c.set_min_width(content_w);
        content(c);
      });
    });
  });
}

void body(tk::Ui& ui, const GameState& game, const MarketUi& market, const Frame& f, std::vector<Act>& acts) {
  const ImVec2 avail = ui.available_size();
  const Columns cols = columns_for(avail.x);
  // The spacing is copied before the row widens its own horizontal gap; the columns restore this
  // copy for the panels inside them.
  const tk::Spacing spacing = ui.spacing;
  ui.allocate_ui_with_layout(avail, tk::Layout::left_to_right(tk::Align::Min), [&](tk::Ui& row) {
    row.spacing.item_spacing.x = COLUMN_GAP;
    if (cols.one_column) {
      // In one column, cols.right is the whole width, and the radar and board come before the
      // reputation, campaigns and events. The separate id gives this layout a scroll area of its
      // own.
      scrolled_column(row, "market_one", cols.right, avail.y, spacing, [&](tk::Ui& c) {
        left_panels(c, game, market, f, acts);
        right_panels(c, game, acts);
      });
      return;
    }
    scrolled_column(row, "market_left", cols.left, avail.y, spacing,
                    [&](tk::Ui& c) { left_panels(c, game, market, f, acts); });
    scrolled_column(row, "market_right", cols.right, avail.y, spacing,
                    [&](tk::Ui& c) { right_panels(c, game, acts); });
  });
}

// Asked every frame while a launch waits for its answer.
void launch_confirmation(tk::Ui& ui, MarketUi& market, std::vector<Act>& acts) {
  if (!market.market_campaign) return;
  // The kind is copied out because both answers reset the optional it comes from. Without the
  // reset the question would be asked again on the next frame.
  const CampaignKind kind = *market.market_campaign;
  switch (dialogs::confirm(*ui.ctx, "launch_campaign", "Launch campaign", launch_question(kind), "Launch", false)) {
    case dialogs::ConfirmResult::Confirmed:
      market.market_campaign.reset();
      acts.push_back(Launch{kind});
      return;
    case dialogs::ConfirmResult::Cancelled:
      market.market_campaign.reset();
      return;
    case dialogs::ConfirmResult::Open:
      return;
  }
}

}  // namespace

void show(tk::Ui& ui, GameState& game, UiState& state) {
  MarketUi& market = state.market;
  Frame f;
  f.bases = game.bases();
  const std::optional<uint64_t> origin = resolve_origin(f.bases, market.market_origin);
  // The resolved origin is written back, none included, so the stored state agrees with what is
  // drawn. Without a base the destination is cleared too and the screen stays empty.
  market.market_origin = origin;
  if (!origin) {
    market.market_dest.reset();
    return;
  }
  f.origin = *origin;
  f.list = destination_list(game, f.origin);
  // The origin and its list have to be settled first, since the fallback is that list's top entry.
  // The header runs after this and may clear the destination again.
  market.market_dest = resolve_dest(market.market_dest, f.origin, f.list);

  header(ui, f, market);
  ui.add_space(BELOW_HEADER);
  // The panels get the game as const and can only add to this list. A confirmed launch joins it
  // after the body's clicks and is carried out in the same frame.
  std::vector<Act> acts;
  body(ui, game, market, f, acts);
  launch_confirmation(ui, market, acts);
  // Everything above only asked; the game changes here, once per action.
  apply_acts(game, state, acts, f.origin);
}

}  // namespace ui::market

// The Passenger Market screen: for one of the airline's bases, the twenty
// destinations with the most daily passengers, a demand radar for the chosen
// destination, the reputation with its daily terms, the marketing campaigns
// and the running world events.
//
// Files: market.cpp (the frame: origin, list, layout, the campaign
// confirmation; the view functions below) and market_panels.cpp (the
// destinations board, the radar with its two charts, reputation, campaigns
// and events).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/records.hpp"
#include "ui/kit/icons.hpp"
#include "ui/screens/market_ui.hpp"
#include "ui/shell/ui_state_fwd.hpp"
#include "ui/tk/color.hpp"

namespace ui::market {

using engine::state::ActiveEvent;
using engine::state::Campaign;
using engine::state::CampaignKind;
using engine::state::EventKind;
using engine::state::GameState;

// ---- the destination list ------------------------------------------------------

// One destination and its daily passengers (all cabins).
struct Dest {
  uint64_t row = 0;
  double pax = 0.0;
  friend bool operator==(const Dest&, const Dest&) = default;
};

inline constexpr std::size_t TOP_COUNT = 20;

// The first 20 by passengers, largest first, under the total order of
// doubles; equal values keep their order (the caller's is ascending rows).
std::vector<Dest> top_destinations(std::vector<Dest> all);
// Every other airport's passengers from the origin today, then the top 20.
std::vector<Dest> destination_list(const GameState& game, uint64_t origin);

// The origin for this frame: the current one while it is a base, else the
// first base, none without a base. Falling back to another base keeps the
// chosen destination; only the origin selector clears it.
std::optional<uint64_t> resolve_origin(std::span<const uint64_t> bases, std::optional<uint64_t> current);
// The destination for this frame: the current one unless it is none or the
// origin (then the list's first, none for an empty list). A destination the
// player picked stays even when it has left the top 20.
std::optional<uint64_t> resolve_dest(std::optional<uint64_t> current, uint64_t origin, std::span<const Dest> list);

// ---- the frame's layout ----------------------------------------------------------

inline constexpr float COLUMN_GAP = 14.0f;
// The right column: 400 wide from 1,000 of width, else 330.
float right_column_width(float available);
// Below this left column width the screen is one column (a board row needs
// about 500, the weekday labels their slots).
inline constexpr float ONE_COLUMN_BELOW = 480.0f;
struct Columns {
  bool one_column = false;
  float left = 0.0f;   // 0 in one column
  float right = 0.0f;  // the whole width in one column
  friend bool operator==(const Columns&, const Columns&) = default;
};
Columns columns_for(float available);

// ---- the destinations board ---------------------------------------------------------

// The longest range of the fleet's types (unknown codes read as the ATR
// 72-600's); 0 without aircraft.
uint32_t longest_range(const GameState& game);
// Range is tested on the exact distance, not on the rounded label.
inline bool in_range(double distance_km, uint32_t longest_km) { return distance_km <= double(longest_km); }
// The competitor change of the airline's route on the pair (either way), 0
// without one.
int32_t pair_competitor_delta(const GameState& game, uint64_t a, uint64_t b);
// The radar's rivals: the pair's market with the airline's own route's change.
uint32_t rivals(const GameState& game, uint64_t a, uint64_t b);
// The board's rivals: the pair's market as any airline finds it, before the
// airline's own route changed it.
uint32_t board_rivals(uint64_t a, uint64_t b);
// "1 rival", "0 rivals", "3 rivals".
std::string rivals_text(uint32_t count);
// The radar's badge: "1 competitor", "3 competitors".
std::string competitors_text(uint32_t count);
// What a full demand bar stands for: the first pair's passengers (at least
// 1e-9), 1 for an empty list.
double board_scale(std::span<const Dest> list);

// ---- the radar -------------------------------------------------------------------------

// The game day of each weekday over the next seven days, today included,
// Monday first.
std::array<uint64_t, 7> weekday_days(uint64_t today);
// Passengers of the pair on each of those days.
std::array<double, 7> weekday_values(const GameState& game, uint64_t origin, uint64_t dest, uint64_t today);
// The tallest bar's value: NaN passed over, never below 1e-9.
double weekday_max(std::span<const double> values);
// A bar's height in a plot `room` high (NaN gives 0).
float weekday_bar_height(double value, double max, float room);

// The typical spread of a day's demand over its hours.
double hour_weight(uint32_t hour);
inline constexpr double CURVE_TOP = 1.1;  // the curve's vertical scale
// The hour of the day the clock is in.
uint32_t current_hour(uint64_t minute);

// ---- reputation and events ---------------------------------------------------------------

// What a full term bar stands for: the largest magnitude (NaN passed over),
// at least 0.1.
double factor_scale(std::span<const std::pair<std::string_view, double>> terms);
// "+0.25", "-1.10"; a negative zero reads "+0.00".
std::string factor_text(double value);

// Events running now: start <= minute < end, in list order.
std::vector<const ActiveEvent*> running_events(std::span<const ActiveEvent> events, uint64_t minute);
// Whole days left until `end`, rounded up; 0 once it has passed.
uint64_t days_left(uint64_t end, uint64_t minute);
// "1 day left", "2 days left".
std::string days_left_text(uint64_t days);

struct EventLook {
  Icon icon = Icon::Warning;
  tk::Color32 colour;
};
EventLook event_look(EventKind kind);

// The radar's class bars: economy blue, business orange, first a light purple.
tk::Color32 class_colour(std::size_t cabin);

// ---- campaigns ----------------------------------------------------------------------------

inline constexpr std::array<CampaignKind, 3> CAMPAIGN_KINDS = {CampaignKind::Regional, CampaignKind::National,
                                                               CampaignKind::Global};
struct CampaignLook {
  Icon icon = Icon::Bolt;
  tk::Color32 colour;
};
CampaignLook campaign_look(CampaignKind kind);
// The demand boost of the running campaigns, Marketing research included:
// "+6%", "+0%" with nothing running.
std::string campaign_badge(const GameState& game);
// How much of the campaign has run, 0..1.
float elapsed_share(const Campaign& campaign, uint64_t minute);
// "Launch" takes a click only when the cash covers the cost.
bool can_afford(const GameState& game, CampaignKind kind);
// The confirmation's question.
std::string launch_question(CampaignKind kind);
// "+4% demand · 7 days".
std::string campaign_terms(CampaignKind kind);
// "R 400,000 · +0.25 rep/day".
std::string campaign_price(CampaignKind kind);

// ---- the player's actions -------------------------------------------------------------------

struct SelectDest {
  uint64_t row = 0;
};
struct PlanRoute {
  uint64_t dest = 0;
};
struct AskLaunch {
  CampaignKind kind = CampaignKind::Regional;
};
// A launch the player confirmed.
struct Launch {
  CampaignKind kind = CampaignKind::Regional;
};
using Act = std::variant<SelectDest, PlanRoute, AskLaunch, Launch>;

// Carries out what the panels and the confirmation gathered, in order.
// "Plan route" opens the routes screen's planner on the pair from the first
// aircraft type; a launch starts the campaign, its answer the toast.
void apply_acts(GameState& game, UiState& state, std::span<const Act> acts, uint64_t origin);

// ---- drawing --------------------------------------------------------------------------------

// One frame of the screen.
void show(tk::Ui& ui, GameState& game, UiState& state);

// The panels (market_panels.cpp).
void explorer(tk::Ui& ui, const GameState& game, const MarketUi& market, uint64_t origin);
void destinations(tk::Ui& ui, const GameState& game, const MarketUi& market, uint64_t origin,
                  std::span<const Dest> list, std::vector<Act>& acts);
void weekday_chart(tk::Ui& ui, std::span<const double> values, uint32_t today, float height);
void tod_curve(tk::Ui& ui, float height, uint32_t hour);
void reputation(tk::Ui& ui, const GameState& game);
void factor(tk::Ui& ui, std::string_view label, float fraction, tk::Color32 colour, const std::string& value);
void campaigns(tk::Ui& ui, const GameState& game, std::vector<Act>& acts);
void events(tk::Ui& ui, const GameState& game);

}  // namespace ui::market

// What the airline holds at the selected airport and what it can buy there:
// the gate stands and weekday slot usage, the base, gate and slot offers, and
// at a base the four facilities. Every button only writes the frame's
// AirportAction; the detail carries it out.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <tuple>
#include <utility>

#include "data/airports.hpp"
#include "engine/clock.hpp"
#include "engine/format.hpp"
#include "engine/holdings.hpp"
#include "engine/num.hpp"
#include "engine/progression.hpp"
#include "engine/state.hpp"
#include "ui/kit/hud.hpp"
#include "ui/kit/hud_caption.hpp"
#include "ui/kit/icons.hpp"
#include "ui/kit/kit_button.hpp"
#include "ui/kit/kit_figures.hpp"
#include "ui/kit/kit_frames.hpp"
#include "ui/kit/kit_gauges.hpp"
#include "ui/kit/kit_text.hpp"
#include "ui/kit/theme.hpp"
#include "ui/screens/airports.hpp"
#include "ui/tk/anim.hpp"
#include "ui/tk/context.hpp"
#include "ui/tk/ui.hpp"

namespace ui::airports {

using engine::state::AirportHolding;
using engine::state::GameState;

namespace {

// ---- layout ---------------------------------------------------------------------

constexpr float HOLDINGS_STACK_BELOW = 250.0f;  // narrower columns: the panels one below the other
// Used twice for a pair of buttons: as the gap between them and in the half width (available - 8)
// / 2, so that two buttons and one gap fill the row exactly.
constexpr float ITEM_GAP = 8.0f;
constexpr float CHIP_GAP = 8.0f;
constexpr float CAPTION_SIZE = 10.0f;
constexpr float SEPARATOR_SPACE = 6.0f;

// Gate stands.
constexpr float STAND_CUT = 5.0f;
constexpr float STAND_ICON = 15.0f;
constexpr float STAND_PLUS_SIZE = theme::TYPE_BODY_SMALL;
// Premultiplied: the channels already carry the alpha of 128, so none of them may exceed 128. At
// full strength the colour is about (143, 163, 195), drawn at half opacity.
constexpr Color32 FREE_STAND = Color32::from_rgba_premultiplied(72, 82, 98, 128);

// Weekday bars.
constexpr float BARS_HEIGHT = 74.0f;
// Taken out of BARS_HEIGHT, which leaves 74 - 16 = 58 for the tallest bar; the day labels are
// centred 8 below the baseline, the middle of this room.
constexpr float BARS_LABEL_ROOM = 16.0f;  // under the baseline
constexpr float BAR_INSET = 5.0f;         // each side of a day's column
constexpr float BAR_EASE = 0.5f;
// Must stay below BAR_INSET, or the held lines of neighbouring days would touch. With 2 against 5
// there are 2 * (5 - 2) = 6 between them.
constexpr float HELD_OVERHANG = 2.0f;
constexpr float DAY_LABEL_SIZE = theme::TYPE_CAPTION_SMALL;
constexpr Color32 BAR_TRACK = theme::PANEL_BORDER_60;

// The base.
constexpr float BASE_COST_SIZE = 17.0f;
constexpr float GAUGE_SIZE = 56.0f;
// Added to GAUGE_SIZE for the height of the whole row, 56 + 16 = 72, so that what follows starts
// below the label and not below the dial.
constexpr float GAUGE_LABEL_ROOM = 16.0f;  // the gauge's label under its dial
constexpr float CAPACITY_SIZE = 26.0f;
constexpr float REASON_ICON = 14.0f;
constexpr float HANDLED_END_SPACE = 4.0f;

// Facilities.
constexpr float FACILITY_CARD_MIN = 250.0f;  // narrower: one card a row
// Two cards need 2 * 250 + 10 = 510 of width; at 509 the cards go one below the other.
constexpr float FACILITY_GAP = 10.0f;
constexpr float BADGE_SIZE = 34.0f;
constexpr float BADGE_RADIUS = 18.0f;
constexpr float BADGE_ICON_INSET = 8.0f;
constexpr float NAME_SIZE = 17.0f;
constexpr float EFFECT_SIZE = theme::TYPE_NOTE;
constexpr float PIPS_W = 66.0f;
constexpr float PIPS_H = 14.0f;
constexpr float PIP_RADIUS = 8.0f;
// Centres from the left edge of the pips' cell. With a radius of 8 the first hexagon starts at 0
// and the last ends at 60, inside PIPS_W. The number of entries is the number of pips drawn.
constexpr std::array<float, 3> PIP_X = {8.0f, 30.0f, 52.0f};
constexpr float ACTION_ROW_H = 40.0f;  // a button of normal size
constexpr float COST_SIZE = theme::TYPE_VALUE;
constexpr float TO_LEVEL_SIZE = 11.5f;
constexpr Color32 PIP_UNLIT = theme::PANEL_BORDER_70;

// Indexed by the facility number, in the same order as FACILITY_EFFECTS and the engine's
// FACILITY_NAMES. An entry too few still compiles and leaves a default icon at the end, so all the
// tables have to grow together.
constexpr std::array<Icon, engine::network::FACILITY_COUNT> FACILITY_ICONS = {Icon::Achievements, Icon::Market,
                                                                              Icon::Wrench, Icon::Cargo};

// The stand picture's grid.
constexpr float STAND_PITCH_X = 30.0f;  // a stand and the gap to the next
// Each row is 4 above the stand, the stand's 30 and 4 below it, so stands of neighbouring rows are
// 8 apart.
constexpr float STAND_PITCH_Y = 38.0f;
constexpr float STAND_W = 26.0f;
constexpr float STAND_H = 30.0f;
constexpr float STAND_TOP = 4.0f;  // from the top of its row

// Indexed by the facility number. The percentages are plain text and are not computed from the
// engine's rules, so a change to an effect has to be repeated here.
constexpr std::array<std::string_view, engine::network::FACILITY_COUNT> FACILITY_EFFECTS = {
    "Business and first class demand +6% per level on flights leaving this airport.",
    "Handling capacity +100% and turnaround times -8% per level.",
    "Maintenance cost -15% and duration -20% per level.",
    "Cargo capture +15% per level.",
};

}  // namespace

// ---- figures ---------------------------------------------------------------------

HoldingFigures holding_figures(const GameState& game, uint64_t airport, bool is_base) {
  // Takes one snapshot for all the holding panels, so that they agree with each other within a
  // frame. Without a holding, the owned, leased and slots held figures keep their zeros, while
  // free gates, prices and capacity are still read.
  HoldingFigures f;
  const AirportHolding* h = game.holding(airport);
  if (h != nullptr) {
    f.owned = h->gates_owned;
    f.leased = h->gates_leased;
    f.slots_held = h->slots;
  }
  f.free_gates = game.available_gates(airport);
  f.free_slots = game.available_slots(airport);
  f.usage = game.slot_usage(airport);
  if (is_base || h != nullptr) {
    // A base or a holding counts as served whatever the list of served airports says, and skips
    // building that list.
    f.served = true;
  } else {
    const std::vector<uint64_t> served = game.served_airports();
    // The binary search relies on served_airports being in ascending order; with another order it
    // would miss airports.
    f.served = std::binary_search(served.begin(), served.end(), airport);
  }
  f.handled_today = game.handled_today(airport);
  f.capacity = game.handling_capacity(airport);
  const engine::network::SizeFigures& prices = engine::network::airport_figures(airport);
  f.gate_price = prices.gate_price;
  f.slot_price = prices.slot_price;
  f.base_cost = prices.base_cost;
  f.lease_per_day = GameState::gate_lease_per_day(airport);
  f.upkeep = game.facility_upkeep(airport);
  f.daily_costs = game.airport_daily_costs(airport);
  f.bases = game.bases().size();
  f.max_bases = game.max_bases();
  return f;
}

// ---- gate stands -------------------------------------------------------------------

StandLayout stand_layout(uint32_t owned, uint32_t leased, uint32_t free, ImVec2 origin, float width) {
  StandLayout out;
  // Summed in 64 bits, because three 32-bit counts could wrap round and give a small picture for a
  // large total.
  const uint64_t total = uint64_t{owned} + leased + free;
  const uint32_t shown = uint32_t(std::min<uint64_t>(total, MAX_STANDS));
  // Counts whole pitches, the gap after the last stand included: a width of 200 gives 6.67, so 6
  // stands a row.
  const float fit = width / STAND_PITCH_X;
  // A negative or non-number width fits none; one stand a row is the least.
  out.per_row = !std::isnan(fit) && fit >= 1.0f ? uint32_t(std::min(std::floor(fit), float(MAX_STANDS))) : 1u;
  // Rounds up: 10 stands at 6 a row give (10 + 5) / 6 = 2 rows, a height of 76. With no gates at
  // all one empty row remains, so the picture keeps a height of 38.
  out.rows = std::max<uint32_t>((shown + out.per_row - 1) / out.per_row, 1u);
  out.height = float(out.rows) * STAND_PITCH_Y;
  out.stands.reserve(shown);
  for (uint32_t i = 0; i < shown; ++i) {
    const float x = origin.x + STAND_PITCH_X * float(i % out.per_row);
    const float y = origin.y + STAND_PITCH_Y * float(i / out.per_row) + STAND_TOP;
    // The index runs through owned, then leased, then free. With 2 owned and 3 leased, stands 0
    // and 1 are owned, 2 to 4 leased and the rest free. When the total is over MAX_STANDS the free
    // ones are therefore the first to be left out.
    const StandKind kind = i < owned                                ? StandKind::Owned
                           : uint64_t{i} < uint64_t{owned} + leased ? StandKind::Leased
                                                                    : StandKind::Free;
    out.stands.push_back({tk::Rect::from_min_size({x, y}, {STAND_W, STAND_H}), kind});
  }
  return out;
}

// ---- weekday bars ---------------------------------------------------------------------

Color32 slot_bar_colour(uint32_t usage, uint32_t held) {
  // Using exactly the slots held is still gold. With 10 held, 7 departures are green, 8 to 10 gold
  // and 11 red.
  if (usage > held) return theme::NEGATIVE_RED;
  // Compares usage / held with 8 / 10 by cross-multiplying, which needs no division when nothing
  // is held; the 64-bit operands keep the products from overflowing. Zero usage with zero slots
  // comes out gold, but slot_bars draws no bar for zero usage.
  if (uint64_t{usage} * 10 >= uint64_t{held} * 8) return theme::GOLD;
  return theme::POSITIVE_GREEN;
}

namespace {

// The value that fills the whole chart height, shared by the held line and the bars so that both
// use one scale. It is at least 1, which keeps the divisions defined when there are neither
// departures nor slots.
uint32_t chart_top(const std::array<uint32_t, 7>& usage, uint32_t held) {
  return std::max({*std::max_element(usage.begin(), usage.end()), held, 1u});
}

}  // namespace

// With a busiest day of 12 and 10 held the line lies at 10/12 of the range, below the top of that
// day's bar. When no day exceeds the slots held it lies at the very top, and with none held it
// lies on the baseline.
float held_line_y(const std::array<uint32_t, 7>& usage, uint32_t held, float baseline, float range) {
  return baseline - float(double(held) / double(chart_top(usage, held))) * range;
}

// Each share lies in 0..1, as the divisor is never below any usage. With 10 held, 5 departures
// give 0.5 as long as no day has more than 10.
std::array<float, 7> bar_fractions(const std::array<uint32_t, 7>& usage, uint32_t held) {
  const double top = chart_top(usage, held);
  std::array<float, 7> out{};
  for (std::size_t d = 0; d < usage.size(); ++d) out[d] = float(double(usage[d]) / top);
  return out;
}

// The remainder keeps the weekday in 0..6, Monday being 0, for any number passed in.
std::string weekday_label(uint32_t weekday, uint32_t usage) {
  return fmt::format("{} {}", engine::time::weekday_name(weekday % 7), usage);
}

// ---- offers ---------------------------------------------------------------------------

BaseOffer base_offer(const GameState& game, uint64_t airport) {
  // Only one reason is given even when several conditions fail: a closed airport comes first, then
  // the base limit, and missing cash is named only when the other two conditions hold.
  BaseOffer offer;
  const int64_t cost = engine::network::airport_figures(airport).base_cost;
  // Holds a value when the airport is open to the airline, else the text of the reason, which is
  // passed on as it is.
  const auto open = game.airport_open(airport);
  const bool room = game.bases().size() < game.max_bases();
  offer.enabled = game.cash >= cost && open.has_value() && room;
  if (offer.enabled) return offer;
  if (!open) {
    offer.reason = open.error();
  } else if (room) {
    // Reached with an open airport and room for a base, so cash is the one condition left that can
    // have failed.
    offer.reason = "Not enough cash";
  } else if (const uint32_t level = game.next_base_level(); level <= engine::progression::MAX_LEVEL) {
    offer.reason = fmt::format("Base limit reached. Level {} allows another base.", level);
  } else {
    // Every base the levels allow is taken: no level would allow another.
    offer.reason = "Base limit reached.";
  }
  return offer;
}

// Works out both buttons from a single reading of free slots, price and feature lock. As the lock
// comes from one call, either both buttons are locked or neither is.
std::array<SlotButton, 2> slot_buttons_view(const GameState& game, uint64_t airport) {
  const uint32_t free = game.available_slots(airport);
  const int64_t price = engine::network::airport_figures(airport).slot_price;
  const auto unlocked = game.require(engine::design::Feature::BuySlots);
  std::array<SlotButton, 2> out;
  const std::array<uint32_t, 2> counts = {1, 5};
  for (std::size_t i = 0; i < out.size(); ++i) {
    SlotButton& b = out[i];
    b.count = counts[i];
    b.label = fmt::format("Slots x{}", b.count);
    // Widened before multiplying, so the product is formed in 64 bits. The price is for the whole
    // bundle: at 200 a slot, the button for 5 costs 1000.
    const int64_t cost = int64_t{b.count} * price;
    // Says nothing about the feature lock: a button can be both enabled and locked, so whoever
    // draws it has to test the lock as well.
    b.enabled = free >= b.count && game.cash >= cost;
    if (!unlocked) {
      b.lock = unlocked.error();
    } else {
      b.hover = engine::fmt_money_full(cost);
    }
  }
  return out;
}

// ---- facilities -------------------------------------------------------------------------

uint8_t facility_level_of(const std::optional<AirportHolding>& holding, uint8_t facility) {
  // The number's meaning is left to the engine's facility_level; only the case of no holding is
  // settled here, as level 0.
  return holding ? engine::network::facility_level(*holding, facility) : 0;
}

// A facility number outside the table gives an empty text instead of a read past its end.
std::string_view facility_effect(uint8_t facility) {
  return facility < FACILITY_EFFECTS.size() ? FACILITY_EFFECTS[facility] : std::string_view();
}

// The level comes from the caller and decides at_max and the texts, while the cost is looked up
// from the game. The two agree only if the caller passes the facility's present level there. The
// price and level texts are filled at the maximum too, but facility_card then shows none of them.
FacilityView facility_view(const GameState& game, uint64_t airport, uint8_t facility, uint8_t level) {
  FacilityView v;
  v.at_max = level >= engine::network::MAX_FACILITY_LEVEL;
  v.cost = game.facility_cost(airport, facility);
  v.affordable = game.cash >= v.cost;
  v.cost_text = engine::fmt_money(v.cost);
  // Adding 1 turns the 8-bit level into an int, so it prints as a number: from level 1 the text
  // reads "Level 2 costs ...".
  v.hover = fmt::format("Level {} costs {}", level + 1, engine::fmt_money_full(v.cost));
  v.to_level = fmt::format("to level {}", level + 1);
  return v;
}

// ---- drawing -------------------------------------------------------------------------------

namespace {

// Chips in a row that wraps when the column is narrow.
void chip_row(tk::Ui& ui, const std::array<std::pair<std::string, Color32>, 3>& chips) {
  ui.with_layout(tk::Layout::left_to_right(tk::Align::Min).with_main_wrap(true), [&](tk::Ui& row) {
    row.spacing.item_spacing = {CHIP_GAP, CHIP_GAP};
    for (const auto& [text, colour] : chips) hud::chip(row, text, colour, false);
  });
}

// The caption on the left and the slot figures on the right, or one below the
// other where both do not fit.
void usage_caption(tk::Ui& ui, uint32_t held, uint32_t free) {
  const tk::RichText caption = hud::caps("Departures per weekday", CAPTION_SIZE).with_color(theme::TEXT_MUTED);
  const std::string figures = fmt::format("{} held · {} available", engine::fmt_count(held, "slot", "slots"), free);
  // The width is measured on the same words and size as the caption built above; if one changes
  // without the other, the test below decides on the wrong width.
  const float caption_w = hud::caps_width(ui.painter, "Departures per weekday", CAPTION_SIZE, theme::semibold());
  const float figures_w =
      ui.painter.layout_no_wrap(figures, {theme::TYPE_NOTE, tk::FontFamily::proportional()}, theme::TEXT_PRIMARY)
          ->size()
          .x;
  if (caption_w + ITEM_GAP + figures_w <= ui.available_width()) {
    ui.horizontal([&](tk::Ui& row) {
      row.label(caption);
      row.right_to_left(
          [&](tk::Ui& right) { right.label(hud::regular_text(figures, theme::TYPE_NOTE, theme::TEXT_PRIMARY)); });
    });
  } else {
    ui.label(caption);
    ui.label(hud::regular_text(figures, theme::TYPE_NOTE, theme::TEXT_PRIMARY));
  }
}

// Shows what is held and what is free, without any button, so it is the same at a base and
// elsewhere. The slot price appears only where the airport is served, the same condition under
// which base_and_slots offers slots.
void gates_panel(tk::Ui& ui, const HoldingFigures& f) {
  hud::panel("Gates and slots", theme::ACCENT_BLUE, Icon::Airports).show(ui, [&](tk::Ui& body) {
    body.spacing.item_spacing.y = ITEM_GAP;
    chip_row(body, {{{fmt::format("{} owned", f.owned), theme::POSITIVE_GREEN},
                     {fmt::format("{} leased", f.leased), theme::ACCENT_BLUE},
                     {fmt::format("{} free to take", f.free_gates), theme::TEXT_MUTED}}});
    gate_stands(body, f.owned, f.leased, f.free_gates);
    body.add_space(2.0f);
    usage_caption(body, f.slots_held, f.free_slots);
    slot_bars(body, f.usage, f.slots_held);
    if (f.served)
      body.label(hud::regular_text(fmt::format("Slot price {} each", engine::fmt_money(f.slot_price)),
                                   theme::TYPE_SMALL, theme::TEXT_MUTED));
  });
}

// The one recipe for the small buttons of these panels, so that gate and slot buttons differ only
// in label, style, icon, width and state.
hud::GameButton small_button(std::string_view label, uint8_t style, Icon icon, float min_width, bool enabled) {
  return {.label = label, .min_width = min_width, .small = true, .enabled = enabled, .style = style, .icon = icon};
}

// Puts the day's gauge on the left and lets the capacity and cost lines take the rest of the
// width.
void handled_row(tk::Ui& ui, const HoldingFigures& f, uint64_t airport) {
  const float w = ui.available_width();
  ui.allocate_ui_with_layout(
      {w, GAUGE_SIZE + GAUGE_LABEL_ROOM}, tk::Layout::left_to_right(tk::Align::Center), [&](tk::Ui& row) {
        row.spacing.item_spacing.x = ITEM_GAP;
        // A capacity of 0 is divided as 1. The gauge stops at full, while the colour compares the
        // raw counts: 300 handled against a capacity of 200 gives 1.5, drawn as a full red dial
        // with the true 300 in it.
        const float fraction = float(double(f.handled_today) / double(std::max(f.capacity, 1u)));
        const Color32 colour = f.handled_today > f.capacity ? theme::NEGATIVE_RED : theme::POSITIVE_GREEN;
        hud::radial_gauge_text(row, std::min(fraction, 1.0f), engine::fmt_int(int64_t{f.handled_today}), "Handled",
                               colour, GAUGE_SIZE);
        row.allocate_ui_with_layout(
            {row.available_width(), 0.0f}, tk::Layout::top_down(tk::Align::Center), [&](tk::Ui& col) {
              col.spacing.item_spacing.y = 2.0f;
              hud::caption(col, "Capacity per day", CAPTION_SIZE);
              // The airport is part of the id, so each airport's number has its own animation
              // state. The animated value is a double, which the formatter rounds to whole
              // passengers on the way.
              hud::animated_number_ex(
                  col, std::pair<std::string_view, uint64_t>("ap_cap", airport), double(f.capacity),
                  [](double v) { return engine::fmt_int(engine::num::round_i64(v)); },
                  hud::NumberStyle{theme::bold(), CAPACITY_SIZE, theme::TEXT_PRIMARY, false});
              col.label(hud::regular_text(fmt::format("Costs {}/day", engine::fmt_money(f.daily_costs)),
                                          theme::TYPE_SMALL, theme::TEXT_MUTED));
              col.label(hud::regular_text(fmt::format("Upkeep {}/day", engine::fmt_money(f.upkeep)), theme::TYPE_SMALL,
                                          theme::TEXT_MUTED));
            });
      });
}

// The panel of an existing base. The game is const here: clicks only fill in the action, so the
// figures in f stay true to the end of the drawing. The action holds a single operation, and a
// later button would replace an earlier one's.
void base_actions(tk::Ui& ui, const GameState& game, uint64_t airport, const HoldingFigures& f, AirportAction& action) {
  hud::panel("Base actions", theme::ACCENT_ORANGE, Icon::Rocket).show(ui, [&](tk::Ui& body) {
    body.spacing.item_spacing = {ITEM_GAP, ITEM_GAP};
    const float half = (body.available_width() - ITEM_GAP) * 0.5f;
    body.horizontal([&](tk::Ui& row) {
      row.spacing.item_spacing.x = ITEM_GAP;
      // Buying needs a free gate and the full price in cash. Leasing, below, asks only for a free
      // gate, as its price is charged by the day.
      tk::Response buy =
          small_button("Buy gate", hud::STYLE_PRIMARY, Icon::Plus, half, f.free_gates > 0 && game.cash >= f.gate_price)
              .show(row);
      buy.on_hover_text(engine::fmt_money_full(f.gate_price));
      if (buy.clicked) action = AirportAction::of(AirportAction::Tag::BuyGate);
      tk::Response lease = small_button("Lease gate", hud::STYLE_BLUE, Icon::Clock, half, f.free_gates > 0).show(row);
      lease.on_hover_text(fmt::format("{} per day", engine::fmt_money_full(f.lease_per_day)));
      if (lease.clicked) action = AirportAction::of(AirportAction::Tag::LeaseGate);
    });
    body.label(hud::regular_text(
        fmt::format("Gate {} · lease {}/day", engine::fmt_money(f.gate_price), engine::fmt_money(f.lease_per_day)),
        theme::TYPE_SMALL, theme::TEXT_MUTED));
    // Depends on leased gates alone; owned gates do not enable it.
    if (small_button("Release leased gate", hud::STYLE_SECONDARY, Icon::ArrowDown, body.available_width(), f.leased > 0)
            .show(body)
            .clicked)
      action = AirportAction::of(AirportAction::Tag::ReleaseGate);
    slot_buttons(body, game, airport, half, action);
    hud::separator(body, SEPARATOR_SPACE);
    handled_row(body, f, airport);
    body.add_space(HANDLED_END_SPACE);
  });
}

// The text gets its own top-down area of the width left beside the lock icon, so a long reason
// wraps there and not under the icon. The height of 0 is only a start and grows with the lines.
void reason_row(tk::Ui& ui, std::string_view reason) {
  ui.horizontal_top([&](tk::Ui& row) {
    row.spacing.item_spacing.x = 6.0f;
    hud::icon(row, Icon::Lock, REASON_ICON, theme::NEGATIVE_RED);
    row.allocate_ui_with_layout({row.available_width(), 0.0f}, tk::Layout::top_down(tk::Align::Min), [&](tk::Ui& t) {
      t.label(hud::regular_text(std::string(reason), theme::TYPE_NOTE, theme::NEGATIVE_RED));
    });
  });
}

// The panel of an airport that is not a base: the offer of one and, where the airline is served
// there, the slot buttons. The engine's own base_offer decides whether the button works, so the
// button and the reason below it cannot disagree.
void base_and_slots(tk::Ui& ui, const GameState& game, uint64_t airport, const HoldingFigures& f,
                    AirportAction& action) {
  hud::panel("Base and slots", theme::ACCENT_ORANGE, Icon::Rocket).show(ui, [&](tk::Ui& body) {
    body.spacing.item_spacing = {ITEM_GAP, ITEM_GAP};
    body.label(hud::bold_text(fmt::format("Base cost {}", engine::fmt_money_full(f.base_cost)), BASE_COST_SIZE,
                              theme::ACCENT_ORANGE));
    // The gate and the 10 slots are fixed text, not read from the engine, and must be kept in step
    // with what a new base really brings.
    body.label(hud::regular_text(fmt::format("Includes 1 gate and 10 slots · {}/{} bases used", f.bases, f.max_bases),
                                 theme::TYPE_NOTE, theme::TEXT_MUTED));
    const BaseOffer offer = base_offer(game, airport);
    hud::GameButton establish;
    establish.label = "Establish base";
    establish.icon = Icon::Plus;
    establish.style = hud::STYLE_PRIMARY;
    establish.min_width = body.available_width();
    establish.enabled = offer.enabled;
    if (establish.show(body).clicked) action = AirportAction::of(AirportAction::Tag::EstablishBase);
    if (!offer.enabled) reason_row(body, offer.reason);
    if (f.served) {
      hud::separator(body, SEPARATOR_SPACE);
      body.label(hud::regular_text("Departure slots here are bought separately from a base.", theme::TYPE_SMALL,
                                   theme::TEXT_MUTED));
      slot_buttons(body, game, airport, (body.available_width() - ITEM_GAP) * 0.5f, action);
    }
  });
}

void paint_stand(const tk::Painter& p, const Stand& s) {
  const std::vector<ImVec2> outline = hud::chamfer(s.rect, STAND_CUT);
  // Free stands are only an outline with a plus and return early, so that the fill and the
  // aircraft icon below stay a mark of gates the airline has.
  if (s.kind == StandKind::Free) {
    p.add(tk::closed_line(outline, {1.0f, FREE_STAND}));
    p.text(s.rect.center(), tk::Align2::center_center(), "+", {STAND_PLUS_SIZE, theme::bold()}, FREE_STAND);
    return;
  }
  const Color32 c = s.kind == StandKind::Owned ? theme::POSITIVE_GREEN : theme::ACCENT_BLUE;
  p.add(tk::convex_polygon(outline, hud::tint(c, 0.28f), {1.5f, c}));
  icons::paint_icon(p, tk::Rect::from_center_size(s.rect.center(), {STAND_ICON, STAND_ICON}), Icon::Fleet,
                    hud::lighten(c, 0.4f));
}

// The icon is the 34 cell shrunk by 8 on each side, so 18 across. The remainder keeps the icon
// lookup within the table for any facility number.
void paint_hexagon_badge(const tk::Painter& p, const tk::Rect& cell, uint8_t facility) {
  const ImVec2 c = cell.center();
  p.add(tk::convex_polygon(hud::hexagon(c.x, c.y, BADGE_RADIUS), hud::tint(theme::ACCENT_ORANGE, 0.2f),
                           {1.5f, theme::ACCENT_ORANGE}));
  icons::paint_icon(p, cell.shrink(BADGE_ICON_INSET), FACILITY_ICONS[facility % FACILITY_ICONS.size()],
                    theme::ORANGE_LIGHT);
}

// Lights the pips from the left, one for each level reached: level 2 lights the first two. The
// space is taken before the visibility test, so the layout does not change when the card is
// scrolled out of sight.
void level_pips(tk::Ui& ui, uint8_t level) {
  const auto [r, resp] = ui.allocate_exact_size({PIPS_W, PIPS_H}, tk::Sense::hover());
  (void)resp;
  if (!ui.is_rect_visible(r)) return;
  for (std::size_t n = 0; n < PIP_X.size(); ++n) {
    const bool lit = level >= n + 1;
    ui.painter.add(tk::convex_polygon(hud::hexagon(r.min.x + PIP_X[n], r.center().y, PIP_RADIUS),
                                      lit ? hud::tint(theme::POSITIVE_GREEN, 0.9f) : PIP_UNLIT,
                                      {1.0f, lit ? theme::POSITIVE_GREEN : theme::PANEL_BORDER}));
  }
}

}  // namespace

// Reads the figures once, then draws the gates panel and one of two panels beside it, depending on
// whether the airport is a base. Both panels get the same action, and the slots are offered in
// either.
void holdings(tk::Ui& ui, const GameState& game, uint64_t airport, bool is_base, AirportAction& action) {
  const HoldingFigures f = holding_figures(game, airport, is_base);
  // Shared by the stacked and the two-column layout, so the choice of panel is made in one place.
  const auto right = [&](tk::Ui& col) {
    if (is_base)
      base_actions(col, game, airport, f, action);
    else
      base_and_slots(col, game, airport, f, action);
  };
  // The width tested is that of one column after the gap is taken off, not that of the whole
  // region.
  if ((ui.available_width() - theme::PANEL_GAP) * 0.5f < HOLDINGS_STACK_BELOW) {
    gates_panel(ui, f);
    right(ui);
    return;
  }
  ui.scope([&](tk::Ui& s) {
    s.spacing.item_spacing.x = theme::PANEL_GAP;
    s.columns(2, [&](std::span<tk::Ui> c) {
      gates_panel(c[0], f);
      right(c[1]);
    });
  });
}

void gate_stands(tk::Ui& ui, uint32_t owned, uint32_t leased, uint32_t free) {
  const float width = ui.available_width();
  // The size must be known before the space can be taken, and the position only afterwards. The
  // height depends on the counts and the width but not on the origin, so a first layout at (0, 0)
  // gives the right height and a second one places the stands.
  const StandLayout probe_layout = stand_layout(owned, leased, free, {0.0f, 0.0f}, width);
  auto [r, resp] = ui.allocate_exact_size({width, probe_layout.height}, tk::Sense::hover());
  if (ui.is_rect_visible(r)) {
    for (const Stand& s : stand_layout(owned, leased, free, r.min, width).stands) paint_stand(ui.painter, s);
  }
  resp.on_hover_text("Green: owned. Blue: leased. Outline: available to take.");
}

// Draws seven equal columns on one scale, each with its track, bar, held line and label. Bar
// heights are eased towards their shares, while the colours and labels use the true counts at
// once.
void slot_bars(tk::Ui& ui, const std::array<uint32_t, 7>& usage, uint32_t held) {
  auto [r, resp] = ui.allocate_exact_size({ui.available_width(), BARS_HEIGHT}, tk::Sense::hover());
  const tk::Id anim = ui.id.with("ap_slot_bars");
  const float w = r.width() / 7.0f;
  const float baseline = r.max.y - BARS_LABEL_ROOM;
  const float h = baseline - r.min.y;
  const float held_y = held_line_y(usage, held, baseline, h);
  const std::array<float, 7> fractions = bar_fractions(usage, held);
  const bool visible = ui.is_rect_visible(r);
  for (uint32_t d = 0; d < 7; ++d) {
    // Asked for before the visibility test, so the animation keeps receiving its targets while the
    // chart is scrolled away.
    const float eased = tk::animate_value(*ui.ctx, anim.with(d), fractions[d], BAR_EASE);
    if (!visible) continue;
    const float left = r.min.x + float(d) * w + BAR_INSET;
    const float right = r.min.x + float(d + 1) * w - BAR_INSET;
    const tk::Painter& p = ui.painter;
    p.rect_filled(tk::Rect::from_xyxy(left, r.min.y, right, baseline), tk::CornerRadius::same(2.0f), BAR_TRACK);
    // A day without departures shows the bare track. Because the true count is tested and not the
    // eased height, a bar whose count falls to 0 disappears at once.
    if (usage[d] > 0)
      p.rect_filled(tk::Rect::from_xyxy(left, baseline - eased * h, right, baseline), tk::CornerRadius::same(2.0f),
                    slot_bar_colour(usage[d], held));
    p.line_segment({left - HELD_OVERHANG, held_y}, {right + HELD_OVERHANG, held_y}, {1.5f, theme::ACCENT_ORANGE});
    p.text({(left + right) * 0.5f, baseline + 8.0f}, tk::Align2::center_center(), weekday_label(d, usage[d]),
           {DAY_LABEL_SIZE, theme::semibold()}, theme::TEXT_MUTED);
  }
  resp.on_hover_text("Bars: your departures that weekday. Orange line: slots held.");
}

// Used by both the base and the non-base panel; the caller gives the width of one button. A click
// asks for the bundle's count through the action, and nothing is bought here.
void slot_buttons(tk::Ui& ui, const GameState& game, uint64_t airport, float width, AirportAction& action) {
  const std::array<SlotButton, 2> buttons = slot_buttons_view(game, airport);
  ui.horizontal([&](tk::Ui& row) {
    row.spacing.item_spacing.x = ITEM_GAP;
    for (const SlotButton& b : buttons) {
      hud::GameButton g = small_button(b.label, hud::STYLE_PRIMARY, Icon::Operations, width, b.enabled);
      g.locked = b.lock;
      tk::Response resp = g.show(row);
      // A locked button gets no price, as slot_buttons_view leaves its hover text empty.
      if (!b.lock) resp.on_hover_text(b.hover);
      // The lock is tested again because a click on a locked button must not become a purchase,
      // even where slots and cash would suffice.
      if (resp.clicked && !b.lock) action = AirportAction::slots(b.count);
    }
  });
  // Both buttons share one lock, so a single note under the row is enough and the first button can
  // speak for both.
  if (buttons[0].lock) hud::unlock_note(ui, *buttons[0].lock);
}

// The holding may be absent, in which case every card shows level 0. All the cards write to the
// one action.
void facilities(tk::Ui& ui, const GameState& game, uint64_t airport, const std::optional<AirportHolding>& holding,
                AirportAction& action) {
  hud::panel("Facilities", theme::ACCENT_ORANGE, Icon::Wrench).show(ui, [&](tk::Ui& body) {
    const auto card = [&](tk::Ui& col, uint8_t facility) {
      facility_card(col, game, airport, facility, facility_level_of(holding, facility), action);
    };
    if ((body.available_width() - FACILITY_GAP) * 0.5f < FACILITY_CARD_MIN) {
      body.spacing.item_spacing.y = FACILITY_GAP;
      for (uint8_t facility = 0; facility < engine::network::FACILITY_COUNT; ++facility) card(body, facility);
      return;
    }
    body.spacing.item_spacing = {FACILITY_GAP, FACILITY_GAP};
    // The cards read row by row, 0 and 1 above 2 and 3, as each column stacks its own. The four
    // numbers are written out here, unlike the loop above, so a change to FACILITY_COUNT must be
    // carried over to this branch.
    body.columns(2, [&](std::span<tk::Ui> c) {
      card(c[0], 0);
      card(c[1], 1);
      card(c[0], 2);
      card(c[1], 3);
    });
  });
}

void facility_card(tk::Ui& ui, const GameState& game, uint64_t airport, uint8_t facility, uint8_t level,
                   AirportAction& action) {
  // Comes before the cost and name lookups, which need a valid airport and facility; anything else
  // draws nothing.
  if (airport >= data::airports::AIRPORT_COUNT || facility >= engine::network::FACILITY_COUNT) return;
  const FacilityView v = facility_view(game, airport, facility, level);
  const std::string_view name = engine::network::FACILITY_NAMES[facility];
  hud::HudCard card =
      hud::HudCard::make(std::tuple<std::string_view, uint64_t, std::string_view>("ap_facility", airport, name));
  card.margin = {12.0f, 10.0f};
  card.accent = v.at_max ? theme::POSITIVE_GREEN : theme::ACCENT_ORANGE;
  // The card only reacts to hovering; the click belongs to the upgrade button inside it.
  card.clickable = false;
  card.hover_highlight = true;
  card.show(ui, [&](tk::Ui& inner) {
    inner.spacing.item_spacing.y = 5.0f;
    inner.allocate_ui_with_layout(
        {inner.available_width(), BADGE_SIZE}, tk::Layout::left_to_right(tk::Align::Center), [&](tk::Ui& row) {
          row.spacing.item_spacing.x = ITEM_GAP;
          const auto [cell, cell_resp] = row.allocate_exact_size({BADGE_SIZE, BADGE_SIZE}, tk::Sense::hover());
          (void)cell_resp;
          if (row.is_rect_visible(cell)) paint_hexagon_badge(row.painter, cell, facility);
          row.label(hud::bold_text(std::string(name), NAME_SIZE, theme::TEXT_PRIMARY));
          row.right_to_left([&](tk::Ui& right) { level_pips(right, level); });
        });
    inner.label(hud::regular_text(std::string(facility_effect(facility)), EFFECT_SIZE, theme::TEXT_MUTED));
    // The row has the same height with the button and with the chip, so a card keeps its size on
    // reaching the top level and stays level with its neighbour.
    inner.allocate_ui_with_layout(
        {inner.available_width(), ACTION_ROW_H}, tk::Layout::left_to_right(tk::Align::Center), [&](tk::Ui& row) {
          row.spacing.item_spacing.x = ITEM_GAP;
          if (v.at_max) {
            hud::chip(row, "Max level", theme::POSITIVE_GREEN, false);
            // Leaves only this row's drawing; at the top level no upgrade can be asked for and no
            // price is shown.
            return;
          }
          hud::GameButton up;
          up.label = "Upgrade";
          up.icon = Icon::ArrowUp;
          up.style = hud::STYLE_PRIMARY;
          up.enabled = v.affordable;
          tk::Response resp = up.show(row);
          resp.on_hover_text(v.hover);
          if (resp.clicked) action = AirportAction::upgrade(facility);
          row.with_layout(tk::Layout::top_down(tk::Align::Center), [&](tk::Ui& col) {
            col.spacing.item_spacing.y = 0.0f;
            // The price turns red under the same condition that disables the button, so it shows
            // that cash is what is missing.
            col.label(hud::bold_text(v.cost_text, COST_SIZE, v.affordable ? theme::TEXT_PRIMARY : theme::NEGATIVE_RED));
            col.label(hud::regular_text(v.to_level, TO_LEVEL_SIZE, theme::TEXT_MUTED));
          });
        });
  });
}

}  // namespace ui::airports

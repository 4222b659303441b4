/*
 * Draws one frame of the fleet screen and turns what the player asked for into changes to the
 * game. The frame runs in a fixed order: the launch word is taken, header and tabs are drawn, then
 * the chosen tab, then any pending sale or lease-return question. Tab bodies and the question
 * append to one list of actions, which is applied after all drawing, so aircraft pointers and
 * references held while drawing are not upset by a sale. Selection, tab, section and pending
 * question live in FleetUi between frames. The small functions before the drawing code choose
 * sizes, colours, labels and wording.
 */
#include "ui/screens/fleet.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <fmt/format.h>

#include "data/airports.hpp"
#include "engine/format.hpp"
#include "engine/maintenance.hpp"
#include "engine/state.hpp"
#include "ui/kit/hud_caption.hpp"
#include "ui/kit/kit_header.hpp"
#include "ui/kit/kit_segmented.hpp"
#include "ui/kit/theme.hpp"
#include "ui/screens/fleet_market.hpp"
#include "ui/shell/dialog.hpp"
#include "ui/shell/ui_state.hpp"
#include "ui/tk/ui.hpp"

namespace ui::fleet {

using engine::state::GameState;

// ---- layout ---------------------------------------------------------------

bool is_wide(float width) { return width >= WIDE_MIN_WIDTH; }

// At the narrowest wide width, 760, the share is about 205 and is raised to 290; 1200 gives 324;
// from about 1408 on the pane stays at 380.
float list_pane_width(float width) { return std::min(380.0f, std::max(290.0f, 0.27f * width)); }

// The layout sets both the share and the limits. A height of 700 gives 252 in the wide layout, but
// 196, cut to 190, in the narrow one.
float stage_height(float width, float height) {
  if (!is_wide(width)) return std::min(190.0f, std::max(150.0f, 0.28f * height));
  return std::min(300.0f, std::max(190.0f, 0.36f * height));
}

// Half of what is left after the detail's fixed parts, in whole points. A room of 700 gives 300;
// below 620 the half would be under 260, so the minimum wins and the detail's body gets the
// smaller part.
float narrow_list_height(float room) {
  return std::max(NARROW_LIST_HEIGHT, std::floor((room - NARROW_DETAIL_CHROME) * 0.5f));
}

// ---- looks ----------------------------------------------------------------

StatusLook status_look(uint8_t status) {
  // The engine's words; the colour and the pulse are the hangar's.
  struct Look {
    tk::Color32 colour;
    bool live;
  };
  // Indexed by status code, so the row order must follow the engine's codes. filter_matches relies
  // on the same numbers.
  static constexpr std::array<Look, 6> LOOKS = {{
      {theme::POSITIVE_GREEN, false},  // available
      {theme::ACCENT_BLUE, false},     // assigned
      {theme::GOLD, true},             // boarding
      {theme::ACCENT_ORANGE, true},    // in flight
      {theme::GOLD, true},             // maintenance
      {theme::NEGATIVE_RED, false},    // grounded
  }};
  // A code past the table borrows the look of "available" instead of reading outside the array;
  // the label is still the engine's for the original code.
  const Look& look = status < LOOKS.size() ? LOOKS[status] : LOOKS[0];
  return {engine::maintenance::status_label(status), look.colour, look.live};
}

StatusLook ownership_look(const engine::state::Ownership& ownership) {
  if (engine::state::is_leased(ownership)) return {"Leased", theme::GOLD, false};
  return {"Owned", theme::POSITIVE_GREEN, false};
}

// Each bound belongs to the better band: 40.0 is gold, 39.9 orange. A NaN fails every comparison
// and ends up red.
tk::Color32 condition_colour(double condition) {
  if (condition >= 70.0) return theme::POSITIVE_GREEN;
  if (condition >= 40.0) return theme::GOLD;
  if (condition >= 20.0) return theme::ACCENT_ORANGE;
  return theme::NEGATIVE_RED;
}

std::string_view filter_label(Filter filter) {
  switch (filter) {
    case Filter::All: return "All";
    case Filter::Free: return "Free";
    case Filter::Busy: return "Busy";
    case Filter::Air: return "Air";
    case Filter::Mx: return "Mx";
    case Filter::Gnd: return "Gnd";
  }
  return "All";
}

// Codes 0 to 5 each match exactly one filter besides All; boarding and in flight share Air. A
// higher code shows up only under All.
bool filter_matches(Filter filter, uint8_t status) {
  switch (filter) {
    case Filter::All: return true;
    case Filter::Free: return status == 0;
    case Filter::Busy: return status == 1;
    case Filter::Air: return status == 2 || status == 3;
    case Filter::Mx: return status == 4;
    case Filter::Gnd: return status == 5;
  }
  return true;
}

std::string_view section_label(Section section, bool narrow) {
  switch (section) {
    case Section::Stats: return narrow ? "Stats" : "Stat sheet";
    case Section::Cabin: return "Cabin";
    case Section::Care: return narrow ? "Care" : "Care & upgrades";
    case Section::History: return "History";
    default: return "";
  }
}

std::string location_line(const engine::state::Aircraft& aircraft) {
  return fmt::format("{} · base {}", data::airports::iata_of(aircraft.location), data::airports::iata_of(aircraft.base));
}

// ---- state rules ----------------------------------------------------------

void take_launch_request(FleetUi& fleet, std::optional<std::string>& request) {
  // The flag is set even when there is no request, so a word that arrives after the first call is
  // neither read nor cleared here.
  if (fleet.fleet_launch_seen) return;
  fleet.fleet_launch_seen = true;
  // Moves the word out and empties the caller's request in one step, so an unknown word is used up
  // too.
  const std::optional<std::string> word = std::exchange(request, std::nullopt);
  if (!word) return;
  if (*word == "care" || *word == "maintenance") fleet.detail_section = Section::Care;
  else if (*word == "cabin") fleet.detail_section = Section::Cabin;
  else if (*word == "history") fleet.detail_section = Section::History;
  else if (*word == "market") fleet.fleet_screen_tab = Tab::Market;
}

// Checked by id, because the selected aircraft may have left the fleet since the last frame.
void repair_selection(FleetUi& fleet, const GameState& game) {
  if (fleet.selected_aircraft && game.aircraft_by_id(*fleet.selected_aircraft) != nullptr) return;
  if (game.aircraft.empty()) fleet.selected_aircraft.reset();
  else fleet.selected_aircraft = game.aircraft.front().id;
}

uint32_t grounded_count(const GameState& game) {
  return uint32_t(std::count_if(game.aircraft.begin(), game.aircraft.end(), [&](const engine::state::Aircraft& a) {
    return game.aircraft_status(a.id) == uint8_t(engine::maintenance::AircraftStatus::Grounded);
  }));
}

std::optional<Question> confirm_question(const GameState& game, const FleetConfirm& request) {
  const engine::state::Aircraft* a = game.aircraft_by_id(request.aircraft_id);
  // An aircraft that is gone would be asked about with an empty registration
  // and a price of R 0; there is nothing left to decide.
  if (a == nullptr) return std::nullopt;
  // Any kind other than Sell is worded as a lease return, matching the choice of action in
  // confirm_pending.
  if (request.kind == FleetConfirm::Kind::Sell) {
    return Question{
        .id = "fleet_sell",
        .title = "Sell aircraft",
        .body = fmt::format("Sell {} for {}? Its schedules and waiting flights are removed.", a->registration,
                            engine::fmt_money_full(game.resale_value(a->id))),
        .confirm_label = "Sell",
        .registration = a->registration,
    };
  }
  return Question{
      .id = "fleet_return",
      .title = "Return lease",
      .body = fmt::format("Hand {} back to the lessor? The deposit is refunded (less a fee inside 90 days).",
                          a->registration),
      .confirm_label = "Return",
      .registration = a->registration,
  };
}

// ---- the screen -----------------------------------------------------------

void confirm_pending(tk::Ui& ui, const GameState& game, FleetUi& fleet, std::vector<Act>& acts) {
  if (!fleet.fleet_confirm) return;
  // A copy, since the stored request is reset below while its kind and id are still needed.
  const FleetConfirm request = *fleet.fleet_confirm;
  const std::optional<Question> q = confirm_question(game, request);
  if (!q) {
    fleet.fleet_confirm.reset();
    return;
  }
  const dialogs::ConfirmResult answer = dialogs::confirm(*ui.ctx, q->id, q->title, q->body, q->confirm_label, true);
  // The request stays stored while the dialog is open, so the next frame asks again, with the text
  // and resale price worked out anew.
  if (answer == dialogs::ConfirmResult::Open) return;
  // Cleared for both answers before they are told apart; otherwise the question would come back on
  // the next frame.
  fleet.fleet_confirm.reset();
  if (answer == dialogs::ConfirmResult::Cancelled) return;
  if (request.kind == FleetConfirm::Kind::Sell) acts.push_back(Act::Sell{request.aircraft_id});
  else acts.push_back(Act::ReturnLease{request.aircraft_id});
}

void fleet_tab(tk::Ui& ui, const GameState& game, UiState& state, std::vector<Act>& acts) {
  FleetUi& fleet = state.fleet;
  if (game.aircraft.empty()) {
    empty_hangar(ui, fleet.fleet_screen_tab);
    return;
  }
  // Must come before either layout is drawn, so that both start with a selection that exists.
  repair_selection(fleet, game);
  const float w = ui.available_width();
  const float h = ui.available_size().y;
  if (!is_wide(w)) {
    narrow_fleet(ui, game, state, acts);
    return;
  }
  const float list_w = list_pane_width(w);
  ui.allocate_ui_with_layout(ImVec2(w, h), tk::Layout::left_to_right(tk::Align::Min), [&](tk::Ui& row) {
    row.spacing.item_spacing.x = PANE_SPACING;
    row.allocate_ui_with_layout(ImVec2(list_w, h), tk::Layout::top_down(tk::Align::Min), [&](tk::Ui& left) {
      // Claims the whole pane even when the cards fill less of it.
      left.set_min_size({list_w, h});
      list_panel(left, game, state, h);
    });
    // Measured after the list pane has taken its share; the floor of 1 keeps the width positive
    // when nothing is left.
    const float detail_w = std::max(row.available_width(), 1.0f);
    row.allocate_ui_with_layout(ImVec2(detail_w, h), tk::Layout::top_down(tk::Align::Min), [&](tk::Ui& right) {
      right.set_min_size({detail_w, h});
      if (fleet.selected_aircraft) detail(right, game, state, *fleet.selected_aircraft, acts);
    });
  });
}

namespace {

constexpr std::string_view TITLE = "Fleet";
// Shared by the drawing in screen_tabs and the measuring in tabs_in_header, so the fit is judged
// on the labels really shown.
constexpr std::array<std::pair<Tab, std::string_view>, 2> TABS = {
    {{Tab::MyFleet, "My Fleet"}, {Tab::Market, "Aircraft Market"}}};

void screen_tabs(tk::Ui& ui, Tab& tab) {
  hud::segmented(ui, "fleet_tab", tab, std::span<const std::pair<Tab, std::string_view>>(TABS));
}

}  // namespace

bool tabs_in_header(const tk::Painter& painter, float width, bool in_side_panel) {
  const float tabs = hud::segmented_width(painter, std::span<const std::pair<Tab, std::string_view>>(TABS));
  return hud::header_slot_fits(painter, width, TITLE, tabs, in_side_panel);
}

void show(tk::Ui& ui, GameState& game, UiState& state) {
  FleetUi& fleet = state.fleet;
  take_launch_request(fleet, state.tab_request);

  // A window too narrow for the tabs beside the title gets them on their own
  // row: in the band they would be drawn over the title.
  const bool in_band = tabs_in_header(ui.painter, ui.available_width(), hud::header_detail::in_side_panel(*ui.ctx));
  // The same in_band result decides here and on the row below, so the tabs are drawn exactly once
  // a frame.
  hud::screen_header(ui, Icon::Fleet, TITLE, "Hangar · cabins · maintenance · showroom", [&](tk::Ui& slot) {
    if (in_band) screen_tabs(slot, fleet.fleet_screen_tab);
  });
  if (!in_band) ui.horizontal([&](tk::Ui& row) { screen_tabs(row, fleet.fleet_screen_tab); });
  ui.add_space(8.0f);

  std::vector<Act> acts;
  // Read after the tabs are drawn, so a tab picked in this frame already decides the body.
  if (fleet.fleet_screen_tab == Tab::Market) market_tab::show(ui, game, state, acts);
  else fleet_tab(ui, game, state, acts);
  // Runs after the tab body, so a question raised there can open in the same frame, and on both
  // tabs, so switching tabs does not lose it.
  confirm_pending(ui, game, fleet, acts);
  // Everything above only asked; the game changes here, once per action.
  apply_acts(game, state, acts);
}

}  // namespace ui::fleet

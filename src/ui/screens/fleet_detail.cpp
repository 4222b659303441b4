// The aircraft detail: the picture stage with its texts, the quick departure
// row, the section selector and the scroll body of the chosen section, whose
// panels queue their actions; and the screen's apply_acts, which carries out
// every action the screen queued, in order.
#include <fmt/format.h>

#include <array>
#include <string>
#include <vector>

#include "data/airports.hpp"
#include "engine/clock.hpp"
#include "engine/fleet.hpp"
#include "engine/format.hpp"
#include "engine/maintenance.hpp"
#include "engine/state.hpp"
#include "ui/kit/hud_caption.hpp"
#include "ui/kit/kit_frames.hpp"
#include "ui/kit/kit_segmented.hpp"
#include "ui/kit/theme.hpp"
#include "ui/pictures/aircraft_picture.hpp"
#include "ui/game_widgets/depart.hpp"
#include "ui/screens/fleet.hpp"
#include "ui/screens/fleet_cabin.hpp"
#include "ui/screens/fleet_stage.hpp"
#include "ui/shell/toasts.hpp"
#include "ui/shell/ui_state.hpp"
#include "ui/tk/context.hpp"
#include "ui/tk/scroll.hpp"
#include "ui/tk/ui.hpp"

namespace ui::fleet {

namespace {

using engine::state::Aircraft;
using engine::state::GameState;
using engine::state::NoteLevel;

// Between the stat sheet's two columns.
constexpr float SHEET_COLUMNS_GAP = 12.0f;

// Chips pulse at about 30 frames a second.
constexpr double LIVE_REPAINT = 0.033;

using data::airports::iata_of;

// The registration, type, status, ownership and whereabouts over the stage.
void stage_texts(tk::Ui& ui, const tk::Painter& p, const tk::Rect& rect, const Aircraft& a,
                 const data::aircraft::AircraftType& type, const StatusLook& status) {
  const float l = rect.min.x, t = rect.min.y, r = rect.max.x, b = rect.max.y;
  hud::paint_caps(p, l + 18.0f, t + 16.0f, tk::Align2::left_top(), a.registration, 26.0f, theme::bold(),
                  theme::TEXT_PRIMARY);
  hud::paint_caps(p, l + 19.0f, t + 48.0f, tk::Align2::left_top(),
                  fmt::format("{} · {}", data::aircraft::manufacturer_label(type.manufacturer), type.name),
                  theme::TYPE_LABEL, theme::semibold(), theme::TEXT_MUTED);

  const double time = tk::input_time(*ui.ctx);
  hud::paint_chip(p, tk::Rect::from_min_size({r - 134.0f, t + 16.0f}, {118.0f, 24.0f}), status.label, status.colour,
                  status.live, time);
  if (status.live) tk::request_repaint_after(*ui.ctx, LIVE_REPAINT);
  const StatusLook own = ownership_look(a.ownership);
  hud::paint_chip(p, tk::Rect::from_min_size({r - 96.0f, t + 48.0f}, {80.0f, 22.0f}), own.label, own.colour, false,
                  time);

  const bool away = a.location != a.base;
  hud::paint_caps(p, l + 19.0f, b - 16.0f, tk::Align2{tk::Align::Min, tk::Align::Max}, location_line(a),
                  theme::TYPE_SMALL, theme::semibold(), away ? theme::ACCENT_ORANGE : theme::TEXT_MUTED);
}

// The Stat sheet: its columns side by side when the body is wide enough,
// else one under the other, then the assigned schedules.
void stat_sheet(tk::Ui& ui, const GameState& game, const Aircraft& a) {
  const float avail = ui.available_width();
  const bool side_by_side = avail > WIDE_MIN_WIDTH;
  const float column_w = side_by_side ? (avail - SHEET_COLUMNS_GAP) / 2.0f : avail;
  const tk::Layout layout =
      side_by_side ? tk::Layout::left_to_right(tk::Align::Min) : tk::Layout::top_down(tk::Align::Min);
  ui.with_layout(layout, [&](tk::Ui& area) { specs(area, column_w, GameState::ac_type(a), a, game, a.id); });
  hud::panel("Assigned schedules", theme::ACCENT_BLUE, Icon::Operations).show(ui, [&](tk::Ui& in) {
    schedules_summary(in, game, a.id);
  });
}

// The chosen section's panels, which queue their actions into `acts`.
void section_body(tk::Ui& ui, const GameState& game, FleetUi& fleet, uint32_t aircraft_id, std::vector<Act>& acts) {
  ui.spacing.item_spacing.y = 10.0f;
  const Aircraft* a = game.aircraft_by_id(aircraft_id);
  if (a != nullptr) {
    switch (fleet.detail_section) {
      case Section::Stats: stat_sheet(ui, game, *a); break;
      case Section::Care:
        // In this order, so their actions apply in this order too.
        maintenance_panel(ui, *a, game, a->id, acts);
        upgrades_panel(ui, GameState::ac_type(*a), *a, a->id, game, acts);
        care_panel(ui, *a, game, a->id, acts, fleet.transfer_target, fleet.fleet_confirm);
        break;
      case Section::History: history(ui, game, *a, a->id); break;
      case Section::Cabin: {
        const data::aircraft::AircraftType& type = GameState::ac_type(*a);
        engine::state::Cabin working = working_cabin(fleet, *a);
        cabin_panel(ui, game, *a, working, acts);
        if (!type.is_freighter()) store_cabin_edit(fleet, *a, working);
        break;
      }
      default: break;
    }
  }
  ui.add_space(6.0f);
}

}  // namespace

// ---- the cabin being edited -------------------------------------------------

engine::state::Cabin working_cabin(const FleetUi& fleet, const Aircraft& aircraft) {
  if (fleet.cabin_edit && fleet.cabin_edit->first == aircraft.id) return fleet.cabin_edit->second;
  return aircraft.cabin;
}

void store_cabin_edit(FleetUi& fleet, const Aircraft& aircraft, const engine::state::Cabin& working) {
  if (working != aircraft.cabin) fleet.cabin_edit = std::pair(aircraft.id, working);
  else fleet.cabin_edit.reset();
}

// ---- actions ------------------------------------------------------------------

uint32_t Act::aircraft_id() const {
  return std::visit(
      [](const auto& act) -> uint32_t {
        if constexpr (requires { act.aircraft_id; }) return act.aircraft_id;
        else return 0;
      },
      v);
}

namespace {

// Bought or leased: the new aircraft is selected in My Fleet, the dialog closes.
void acquire(GameState& game, UiState& state, const Act::Acquire& a) {
  FleetUi& fleet = state.fleet;
  std::expected<uint32_t, std::string> got = a.lease ? game.lease_aircraft(a.type_code, a.base, a.cabin)
                                                     : game.buy_aircraft(a.type_code, a.base, a.cabin);
  if (got) {
    fleet.selected_aircraft = *got;
    fleet.cabin_edit.reset();
    fleet.fleet_screen_tab = Tab::MyFleet;
    fleet.buy_type.reset();
  }
  // The game's own notice announces the delivery.
  toast_result(state, std::move(got));
}

// "6 hours": a job's length in whole hours, as the refit and upgrade toasts say it.
std::string whole_hours(uint32_t minutes) {
  return engine::fmt_count(minutes / engine::time::MINUTES_PER_HOUR, "hour", "hours");
}

// Sold or handed back: the aircraft leaves the fleet and the selection.
template <typename Op>
void dispose(UiState& state, const GameState& game, uint32_t aircraft_id, std::string_view done, Op&& op) {
  const engine::state::Aircraft* a = game.aircraft_by_id(aircraft_id);
  const std::string reg = a ? a->registration : std::string();
  if (toast_result(state, op(), fmt::format("{} {}.", reg, done))) state.fleet.selected_aircraft.reset();
}

}  // namespace

void apply_acts(GameState& game, UiState& state, std::span<const Act> acts) {
  for (const Act& act : acts) {
    std::visit(
        [&](const auto& a) {
          using T = std::decay_t<decltype(a)>;
          if constexpr (std::is_same_v<T, Act::Refit>) {
            if (toast_result(state, game.reconfigure_cabin(a.aircraft_id, a.cabin),
                             fmt::format("Cabin refit ordered. The aircraft is in the hangar for {}.",
                                         whole_hours(engine::fleet::REFIT_MINUTES)))) {
              state.fleet.cabin_edit.reset();
            }
          } else if constexpr (std::is_same_v<T, Act::Maintain>) {
            toast_result(state, game.start_maintenance(a.aircraft_id, a.kind),
                         fmt::format("{} started.", engine::maintenance::kind_label(a.kind)));
          } else if constexpr (std::is_same_v<T, Act::Ground>) {
            toast_result(state, game.set_grounded(a.aircraft_id, a.grounded),
                         a.grounded ? "Aircraft grounded." : "Aircraft returned to service.");
          } else if constexpr (std::is_same_v<T, Act::Upgrade>) {
            toast_result(
                state, game.install_upgrade(a.aircraft_id, a.kind),
                fmt::format("Upgrade installation started ({}).", whole_hours(engine::fleet::UPGRADE_MINUTES)));
          } else if constexpr (std::is_same_v<T, Act::Transfer>) {
            toast_result(state, game.transfer_aircraft(a.aircraft_id, a.base),
                         fmt::format("Transfer to {} scheduled.", iata_of(a.base)));
          } else if constexpr (std::is_same_v<T, Act::FerryHome>) {
            toast_result(state, game.ferry_home(a.aircraft_id), "Ferry flight home scheduled.");
          } else if constexpr (std::is_same_v<T, Act::AutoThreshold>) {
            // The engine clamps to 0..80 (non-finite reads as 0); only a
            // missing aircraft is worth a word.
            auto done = game.set_auto_maint_threshold(a.aircraft_id, a.threshold);
            if (!done) toast(state, NoteLevel::Warning, std::move(done.error()));
          } else if constexpr (std::is_same_v<T, Act::Acquire>) {
            acquire(game, state, a);
          } else if constexpr (std::is_same_v<T, Act::Sell>) {
            dispose(state, game, a.aircraft_id, "sold", [&] { return game.sell_aircraft(a.aircraft_id); });
          } else if constexpr (std::is_same_v<T, Act::ReturnLease>) {
            dispose(state, game, a.aircraft_id, "returned", [&] { return game.return_lease(a.aircraft_id); });
          } else if constexpr (std::is_same_v<T, Act::Depart>) {
            depart::depart(game, state, {a.aircraft_id, a.route_id});
          }
        },
        act.v);
  }
}

// ---- the detail -----------------------------------------------------------------

void detail(tk::Ui& ui, const GameState& game, UiState& state, uint32_t aircraft_id, std::vector<Act>& acts,
            bool with_stage) {
  const Aircraft* a = game.aircraft_by_id(aircraft_id);
  if (a == nullptr) return;
  FleetUi& fleet = state.fleet;
  const data::aircraft::AircraftType& type = GameState::ac_type(*a);
  const StatusLook status = status_look(game.aircraft_status(aircraft_id));

  // Each section scrolls on its own: the area's id follows the section. What
  // stands over it keeps its right edge.
  const tk::Id body_id = tk::Id::make("fleet_detail_body").with(uint64_t(fleet.detail_section));
  // The layout and the stage's height follow the whole width, scroll bar or
  // not: were they to follow the bar, the bar could come and go by turns.
  const bool narrow = !is_wide(ui.available_width());
  const float height = stage_height(ui.available_width(), ui.available_size().y);
  tk::aligned_with_scroll_area(ui, body_id, [&](tk::Ui& top) {
    if (with_stage) {
      const float w = top.available_width();
      const tk::Rect rect = top.allocate_exact_size({w, height}, tk::Sense::hover()).first;
      stage::spin_input(top, rect, fleet.stage_view);
      if (top.is_rect_visible(rect)) {
        const tk::Painter p = top.painter.with_clip_rect(rect);
        const StageView& view = fleet.stage_view;
        stage::paint_stage(p, rect, type, air3d::widgets::brand_of(game), 1.0f, stage::picture_view(view),
                           !view.dragging, !view.touched, STAGE_HEADER_RESERVE);
        stage_texts(top, p, rect, *a, type, status);
      }
      top.add_space(6.0f);
    }
    if (const auto go = depart::depart_row(top, game, state, aircraft_id))
      acts.push_back(Act::Depart{go->aircraft_id, go->route_id});
    top.add_space(6.0f);

    const std::array<hud::SegItem<Section>, 4> sections = {{
        {Section::Stats, Icon::Gauge, section_label(Section::Stats, narrow)},
        {Section::Cabin, Icon::Market, section_label(Section::Cabin, narrow)},
        {Section::Care, Icon::Wrench, section_label(Section::Care, narrow)},
        {Section::History, Icon::Clock, section_label(Section::History, narrow)},
    }};
    hud::segmented_ex(top, "fleet_section", fleet.detail_section, std::span<const hud::SegItem<Section>>(sections), 0.0f,
                      34.0f, theme::ACCENT_ORANGE);
  });
  ui.add_space(8.0f);

  const tk::ScrollOptions opts{.vertical = true, .auto_shrink_width = false, .auto_shrink_height = false};
  // (The section may have changed under the pointer just now.)
  tk::scroll_area(ui, tk::Id::make("fleet_detail_body").with(uint64_t(fleet.detail_section)), opts,
                  [&](tk::Ui& body) { section_body(body, game, fleet, aircraft_id, acts); });
}

}  // namespace ui::fleet

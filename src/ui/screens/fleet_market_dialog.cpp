// The buy or lease dialog: the type on the picture stage, the delivery base,
// the cabin (a preset or seat counts once custom cabins are open), and the
// buy and lease buttons. A click queues the purchase; the fleet screen
// carries it out after its frame (fleet::apply_acts).
#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "data/airports.hpp"
#include "engine/design.hpp"
#include "engine/fleet.hpp"
#include "engine/format.hpp"
#include "engine/num.hpp"
#include "engine/state.hpp"
#include "ui/kit/hud_caption.hpp"
#include "ui/kit/icons.hpp"
#include "ui/kit/kit_button.hpp"
#include "ui/kit/kit_frames.hpp"
#include "ui/kit/theme.hpp"
#include "ui/pictures/aircraft_picture.hpp"
#include "ui/screens/fleet.hpp"
#include "ui/screens/fleet_cabin.hpp"
#include "ui/screens/fleet_market.hpp"
#include "ui/screens/fleet_stage.hpp"
#include "ui/shell/dialog.hpp"
#include "ui/shell/ui_state.hpp"
#include "ui/tk/ui.hpp"

namespace ui::fleet::market_tab {

namespace {

using engine::design::Feature;

constexpr std::string_view DIALOG_ID = "mk_buy";
constexpr float DIALOG_MAX_WIDTH = 640.0f;
constexpr float DIALOG_MARGIN = 40.0f;
constexpr float DIALOG_RISE = 10.0f;
constexpr float PICTURE_HEIGHT = 120.0f;
constexpr float SEAT_MAP_HEIGHT = 90.0f;
constexpr air3d::PictureView DIALOG_VIEW{38.0f, 9.0f, true};

// Turns the engine's answer around: an open feature gives an empty optional, a closed one gives
// the message that says why. Throughout the dialog, an optional with a value means locked.
std::optional<std::string> lock_of(const GameState& game, Feature feature) {
  auto open = game.require(feature);
  if (open) return std::nullopt;
  return std::move(open.error());
}

using data::airports::iata_of;

uint32_t rounded_share(double share, uint32_t space) { return engine::num::round_u32(share * double(space)); }

}  // namespace

// ---- rules ---------------------------------------------------------------------

uint64_t default_base(const GameState& game) {
  const std::vector<uint64_t> bases = game.bases();
  // The first base with room in the order of game.bases() wins. If none has room, the first base
  // is returned all the same, and base_row then shows it as chosen but disabled.
  for (uint64_t b : bases)
    if (game.has_gate_capacity(b)) return b;
  if (!bases.empty()) return bases.front();
  return game.airline.home_airport;
}

// Sets all three fields together, so neither the base nor the cabin of an earlier dialog carries
// over. Setting `buy_type` is what opens the dialog.
void open_dialog(FleetUi& fleet, const GameState& game, const AircraftType& type) {
  fleet.buy_type = std::string(type.code);
  fleet.buy_base = default_base(game);
  fleet.buy_cabin = type.default_cabin;
}

const AircraftType& dialog_type(const FleetUi& fleet) {
  // Without an open dialog the lookup gets an empty code. purchase_dialog returns before that can
  // happen.
  return data::aircraft::aircraft_type(fleet.buy_type ? std::string_view(*fleet.buy_type) : std::string_view());
}

// Business and first class are rounded shares of the space, and economy takes what they leave. For
// 180 in two classes: j = 18 and y = 180 - 36 = 144. For 200 in three classes: j = 16, f = 6 and y
// = 200 - 32 - 18 = 150.
Cabin preset_cabin(uint32_t max_seats, Preset preset) {
  using engine::num::sub_sat;
  Cabin c;
  switch (preset) {
    case Preset::AllEconomy: break;
    case Preset::TwoClass: c.j = rounded_share(0.1, max_seats); break;
    case Preset::ThreeClass:
      c.j = rounded_share(0.08, max_seats);
      c.f = rounded_share(0.03, max_seats);
      break;
  }
  // A business seat takes two units of space and a first class seat three. The counts are widened
  // before multiplying so that the sum cannot overflow, and the subtraction stops at 0 where a
  // plain one would wrap.
  const uint64_t premium = 2 * uint64_t{c.j} + 3 * uint64_t{c.f};
  c.y = uint32_t(sub_sat<uint64_t>(max_seats, premium));
  return c;
}

// Keeps only whether the engine accepts the cabin and drops its reason. The dialog uses it to
// enable the buttons.
bool cabin_ok(const AircraftType& type, const Cabin& cabin) {
  return engine::fleet::validate_cabin(type.code, cabin).has_value();
}

// Computed anew for every frame of the dialog and then handed to the parts that draw, so the notes
// and the buttons agree.
Locks dialog_locks(const GameState& game, const AircraftType& type) {
  Locks l;
  l.custom_cabin = lock_of(game, Feature::CustomCabin);
  // Asked for freighters only. The Buy button is locked by this field, so filling it for passenger
  // types would stop them from being bought until cargo is open.
  if (type.is_freighter()) l.cargo = lock_of(game, Feature::Cargo);
  l.leasing = lock_of(game, Feature::Leasing);
  // The lease button shows one reason, and leasing comes before cargo. A freighter with leasing
  // open but cargo closed is locked by the cargo message.
  l.lease_reason = l.leasing ? l.leasing : l.cargo;
  // The buy column already shows a cargo note with the same words.
  l.lease_note = l.leasing.has_value() && !(l.cargo && *l.cargo == *l.leasing);
  return l;
}

// ---- drawing -------------------------------------------------------------------

namespace {

void base_row(tk::Ui& ui, const GameState& game, FleetUi& fleet) {
  // Many bases wrap onto further lines rather than run out of the dialog.
  ui.with_layout(tk::Layout::left_to_right(tk::Align::Min).with_main_wrap(true), [&](tk::Ui& row) {
    row.label(hud::caps("Delivery base", theme::TYPE_CAPTION).with_color(theme::TEXT_MUTED));
    // Bases without gate room stay in the row, disabled and marked. Without any base the row has
    // no buttons, and `buy_base` stays at the home airport that default_base chose.
    for (uint64_t b : game.bases()) {
      const bool room = game.has_gate_capacity(b);
      const hud::GameButton button{.label = iata_of(b),
                                   .small = true,
                                   .enabled = room,
                                   .active = fleet.buy_base == b,
                                   .style = hud::STYLE_BLUE};
      if (button.show(row).clicked) fleet.buy_base = b;
      if (!room) row.label(tk::RichText("(no gate)").with_size(theme::TYPE_CAPTION).with_color(theme::NEGATIVE_RED));
    }
  });
}

// A freighter has no cabin part. With custom cabins locked, the standard layout is shown with the
// reason. Otherwise come the presets, the seat map and the controls.
void cabin_part(tk::Ui& ui, const AircraftType& type, const Locks& locks, FleetUi& fleet) {
  if (type.is_freighter()) return;
  if (locks.custom_cabin) {
    // purchase_dialog has already put the standard layout back by now, so this count is that
    // layout's.
    const Cabin& c = fleet.buy_cabin;
    ui.with_layout(tk::Layout::left_to_right(tk::Align::Min), [&](tk::Ui& row) {
      hud::icon(row, Icon::Lock, 14.0f, theme::GOLD);
      // The lock message is long: it wraps beside the icon.
      row.allocate_ui_with_layout(ImVec2(std::max(row.available_width(), 1.0f), 0.0f),
                                  tk::Layout::top_down(tk::Align::Min), [&](tk::Ui& text) {
        // Counts seats, not space: a business seat is one here but two in preset_cabin. Widening
        // the first term makes the whole sum 64-bit.
        const uint64_t seats = uint64_t{c.y} + c.j + c.f;
        text.label(tk::RichText(fmt::format("Standard layout, {} seats. {}", seats, *locks.custom_cabin))
                       .with_size(theme::TYPE_SMALL)
                       .with_color(theme::TEXT_MUTED));
      });
    });
    cabin::paint_fuselage(ui, type, fleet.buy_cabin, SEAT_MAP_HEIGHT);
    return;
  }
  ui.horizontal([&](tk::Ui& row) {
    row.label(hud::caps("Cabin preset", theme::TYPE_CAPTION).with_color(theme::TEXT_MUTED));
    constexpr std::array<std::pair<Preset, std::string_view>, 3> PRESETS = {{
        {Preset::AllEconomy, "All economy"},
        {Preset::TwoClass, "Two-class"},
        {Preset::ThreeClass, "Three-class"},
    }};
    for (const auto& [preset, label] : PRESETS) {
      const hud::GameButton button{.label = label, .small = true, .style = hud::STYLE_SECONDARY};
      // A preset replaces the whole cabin, including counts set by hand.
      if (button.show(row).clicked) fleet.buy_cabin = preset_cabin(type.max_seats, preset);
    }
  });
  // Painted after the preset buttons, so a preset picked in this frame is already on the map. What
  // the controls below change shows on the map in the next frame.
  cabin::paint_fuselage(ui, type, fleet.buy_cabin, SEAT_MAP_HEIGHT);
  cabin::cabin_controls(ui, type, fleet.buy_cabin);
}

// The buy column, the lease column and Cancel; a click queues its purchase.
void action_row(tk::Ui& ui, const GameState& game, FleetUi& fleet, const AircraftType& type, const Locks& locks,
                std::vector<Act>& acts, bool& close) {
  // Takes the base and cabin as they are at the click, and the code of the type on show. That code
  // differs from `buy_type` if the catalogue fell back from an unknown one. Nothing is bought
  // here, as the game is const.
  const auto acquire = [&](bool lease) {
    acts.push_back(Act::Acquire{type.code, fleet.buy_base, fleet.buy_cabin, lease});
  };
  // Checked after cabin_part has run, so it judges the cabin as edited in this frame.
  const bool valid = cabin_ok(type, fleet.buy_cabin);
  const int64_t per_day = daily_lease(type.price);
  const int64_t deposit = engine::fleet::lease_deposit(per_day);
  ui.with_layout(tk::Layout::left_to_right(tk::Align::Min), [&](tk::Ui& row) {
    row.spacing.item_spacing.x = 10.0f;
    row.allocate_ui_with_layout(ImVec2(210.0f, 0.0f), tk::Layout::top_down(tk::Align::Min), [&](tk::Ui& col) {
      const std::string label = fmt::format("Buy {}", engine::fmt_money(type.price));
      // Buying needs the full price in cash. The lease button beside it asks only for the deposit,
      // so a lease can be open while the purchase is not.
      const hud::GameButton buy{.locked = locks.cargo,
                                .label = label,
                                .min_width = 190.0f,
                                .enabled = valid && game.cash >= type.price,
                                .style = hud::STYLE_PRIMARY,
                                .icon = Icon::Finance};
      if (buy.show(col).clicked) acquire(false);
      col.label(tk::RichText(fmt::format("Cash {}", engine::fmt_money_full(game.cash)))
                    .with_size(11.5f)
                    .with_color(theme::TEXT_MUTED));
      if (locks.cargo) hud::unlock_note(col, *locks.cargo);
    });
    row.allocate_ui_with_layout(ImVec2(230.0f, 0.0f), tk::Layout::top_down(tk::Align::Min), [&](tk::Ui& col) {
      const std::string label = fmt::format("Lease - deposit {}", engine::fmt_money(deposit));
      const hud::GameButton lease{.locked = locks.lease_reason,
                                  .label = label,
                                  .min_width = 210.0f,
                                  .enabled = valid && game.cash >= deposit,
                                  .style = hud::STYLE_BLUE,
                                  .icon = Icon::Clock};
      if (lease.show(col).clicked) acquire(true);
      col.label(tk::RichText(fmt::format("{} per day", engine::fmt_money_full(per_day)))
                    .with_size(11.5f)
                    .with_color(theme::TEXT_MUTED));
      if (locks.lease_note) hud::unlock_note(col, *locks.leasing);
    });
    const hud::GameButton cancel{.label = "Cancel", .style = hud::STYLE_SECONDARY};
    // Only Cancel sets the flag. Buy and lease leave it alone, so drawing a click on them does not
    // close the dialog by itself.
    if (cancel.show(row).clicked) close = true;
  });
}

}  // namespace

void purchase_dialog(tk::Context& ctx, const GameState& game, FleetUi& fleet, std::vector<Act>& acts) {
  if (!fleet.buy_type) return;
  const AircraftType& type = dialog_type(fleet);
  const Locks locks = dialog_locks(game, type);
  // Without custom cabins every aircraft comes with its standard layout.
  if (locks.custom_cabin || type.is_freighter()) fleet.buy_cabin = type.default_cabin;

  // Leaves a margin on small screens and stops at the maximum on large ones: 1280 gives 640 and
  // 500 gives 460. The floor of 1 keeps the width positive on a tiny screen.
  const float width = std::max(std::min(ctx.screen_rect.width() - DIALOG_MARGIN, DIALOG_MAX_WIDTH), 1.0f);
  const std::string title = fmt::format("Acquire {}", type.name);
  const air3d::Brand brand = air3d::widgets::brand_of(game);
  bool close = false;

  const auto shown = dialogs::modal(ctx, {.id = DIALOG_ID, .width = width, .rise = DIALOG_RISE}, [&](tk::Ui& ui) {
    const hud::HudPanel panel{
        .title = title, .accent = theme::ACCENT_ORANGE, .padding = 16.0f, .chamfered = true, .icon = Icon::Fleet};
    panel.show(ui, [&](tk::Ui& body) {
      body.spacing.item_spacing.y = 8.0f;
      const tk::Rect band = body.allocate_exact_size({body.available_width(), PICTURE_HEIGHT}, tk::Sense::hover()).first;
      if (body.is_rect_visible(band)) {
        stage::paint_stage(body.painter.with_clip_rect(band), band, type, brand, 1.0f, DIALOG_VIEW, true, false, 0.0f);
      }
      // The base and the cabin come before the buttons, so a purchase queued in this frame carries
      // the choices made in it.
      base_row(body, game, fleet);
      cabin_part(body, type, locks, fleet);
      body.add_space(4.0f);
      action_row(body, game, fleet, type, locks, acts, close);
    });
  });

  // A purchase asked in the same frame as Escape is still carried out; a
  // refused one leaves the dialog open unless it was closed too.
  if (close || shown.escape) fleet.buy_type.reset();
}

}  // namespace ui::fleet::market_tab

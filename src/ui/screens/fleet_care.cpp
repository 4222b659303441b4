// The Care & upgrades section: the maintenance panel (running job, checks,
// threshold, grounding), the upgrade cards and the base and ownership panel.
// The panels only queue actions or ask the screen's question; the rules of
// what a button may do are the engine's, asked, not repeated here.
#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <vector>

#include "data/airports.hpp"
#include "engine/fleet.hpp"
#include "engine/format.hpp"
#include "engine/maintenance.hpp"
#include "engine/num.hpp"
#include "engine/queries.hpp"
#include "engine/state.hpp"
#include "ui/kit/hud_caption.hpp"
#include "ui/kit/kit_button.hpp"
#include "ui/kit/kit_choice.hpp"
#include "ui/kit/kit_frames.hpp"
#include "ui/kit/kit_gauges.hpp"
#include "ui/kit/kit_inputs.hpp"
#include "ui/kit/kit_text.hpp"
#include "ui/kit/theme.hpp"
#include "ui/screens/fleet.hpp"
#include "ui/tk/memory.hpp"
#include "ui/tk/ui.hpp"

namespace ui::fleet {

namespace {

using engine::state::Aircraft;
using engine::state::GameState;
using engine::state::UpgradeKind;

// The maintenance panel: the job's bar, the order columns, the rows below.
constexpr uint32_t JOB_BAR_SEGMENTS = 30;
// Height in pixels for the running job's bar alone; its width is whatever the panel has left.
constexpr float JOB_BAR_HEIGHT = 14.0f;
constexpr float JOB_GAP = 4.0f;
constexpr float ORDER_GAP = 10.0f;
constexpr float ORDER_COLUMN_GAP = 3.0f;
constexpr float ORDER_BUTTON_WIDTH = 140.0f;
constexpr float NOTE_SIZE = theme::TYPE_SMALL;
constexpr float SETTINGS_GAP = 6.0f;
constexpr float THRESHOLD_SLIDER_WIDTH = 220.0f;
constexpr float THRESHOLD_VALUE_SIZE = theme::TYPE_LABEL;

// The upgrade cards.
constexpr float CARD_GAP = 10.0f;
// The height asked for when the row and its cells are laid out. The frames get their own minimum
// from the tallest content measured, so a card may end up taller than this.
constexpr float CARD_MIN_HEIGHT = 100.0f;
// The vertical part counts twice, above and below the content, when upgrades_panel turns a content
// height into a card height: 2 x 8 = 16.
const ImVec2 CARD_MARGIN{10.0f, 8.0f};
constexpr float CARD_ROW_GAP = 3.0f;
constexpr float CARD_NAME_SIZE = theme::TYPE_LABEL;

// The base and ownership panel.
constexpr float TRANSFER_COMBO_WIDTH = 190.0f;
constexpr float AWAY_GAP = 4.0f;
constexpr float OWNERSHIP_GAP = 6.0f;

// What each upgrade does for the airline, in UpgradeKind order.
constexpr std::array<std::string_view, 3> UPGRADE_EFFECTS = {"Less fuel burn", "Ancillary income", "Higher demand"};

}  // namespace

// ---- rules -----------------------------------------------------------------------

MaintenanceRules maintenance_rules(const GameState& game, const Aircraft& aircraft) {
  // The order rule looks only at the aircraft itself, while the two place rules ask the engine by
  // id. They are kept apart so that the panel can explain a refusal that comes from the place.
  MaintenanceRules r;
  r.can_order = !aircraft.maintenance && !aircraft.current_flight;
  r.allowed_here = game.may_service_here(aircraft.id);
  r.at_base = game.at_a_base(aircraft.id);
  // Refusal takes precedence over the remark about repairing away from base, so at most one note
  // is set. At a base where service is allowed neither applies, and the panel draws no note row
  // for an empty text.
  if (!r.allowed_here) r.note = NOTE_AWAY_REFUSED;
  else if (!r.at_base) r.note = NOTE_AWAY_REPAIR;
  return r;
}

// Turns a job's start and end minutes into the time left and the share done. For a job from 100 to
// 160, minute 130 gives 30 left and 0.5. Minute 90 gives 70 left and 0, and minute 200 gives 0
// left and 1.
JobProgress job_progress(const engine::state::MaintJob& job, uint64_t minute) {
  // Minutes are unsigned: a job not yet started, or one past its end, must
  // not wrap around.
  const uint64_t duration = engine::num::sub_sat(job.end, job.start);
  const uint64_t elapsed = engine::num::sub_sat(minute, job.start);
  JobProgress p;
  p.remaining = engine::num::sub_sat(job.end, minute);
  // A job of zero length counts as done, which also avoids dividing by zero. The cap matters once
  // the job is past its end: 100 elapsed of 60 would otherwise overfill the bar.
  p.fraction = duration == 0 ? 1.0f : std::min(float(elapsed) / float(duration), 1.0f);
  return p;
}

// Turns a raw slider value into a whole threshold within the allowed range. A value that is not
// finite becomes 0 first, since a NaN would pass through rounding and comparisons. Clamping comes
// last so that rounding cannot leave the range: -2.5 rounds to -3 and ends as 0.
double slider_threshold(double value) {
  const double v = engine::num::finite_or(value, 0.0);
  return engine::num::clamp(engine::num::round_half_away(v), 0.0, engine::queries::MAX_AUTO_MAINT_THRESHOLD);
}

// Gathers all that one card shows, so card_content can draw it without asking the game again. The
// state says which branch is drawn; the price is filled in for every state but appears only on an
// offered upgrade.
UpgradeCard upgrade_card(const GameState& game, const Aircraft& aircraft, UpgradeKind kind) {
  const data::aircraft::AircraftType& type = GameState::ac_type(aircraft);
  UpgradeCard c;
  c.kind = kind;
  c.name = engine::fleet::upgrade_label(kind);
  // The kind serves as index into the effects, so their order must match the enum. The index is
  // capped at the last entry: a value of 3 would read entry 2 instead of running past the array.
  c.effect = UPGRADE_EFFECTS[std::min<std::size_t>(std::size_t(kind), UPGRADE_EFFECTS.size() - 1)];
  // Installed is tested first, so an upgrade already fitted shows as such whether or not the type
  // offers it.
  if (engine::fleet::has_upgrade(aircraft.upgrades, kind)) c.state = UpgradeState::Installed;
  else if (engine::fleet::upgrade_offered(type, kind)) c.state = UpgradeState::Offered;
  else c.state = UpgradeState::NotAvailable;
  c.price = game.upgrade_cost(aircraft.id, kind);
  // Stricter about the place than maintenance: the aircraft must stand at its own base, be on the
  // ground and have no job running.
  c.enabled = !aircraft.maintenance && !aircraft.current_flight && aircraft.location == aircraft.base;
  // Only Wifi depends on an unlockable feature here. The engine's refusal is kept as the lock
  // reason, separate from enabled, so the card can tell a locked feature from an aircraft that is
  // merely busy.
  if (kind == UpgradeKind::Wifi) {
    if (auto open = game.require(engine::design::Feature::Wifi); !open) c.locked = std::move(open.error());
  }
  return c;
}

// Works from the aircraft's own fields alone. Ferrying and transferring exclude each other, as one
// needs the aircraft away and the other needs it at its base.
CareRules care_rules(const Aircraft& aircraft) {
  CareRules r;
  r.away = aircraft.location != aircraft.base;
  r.busy = aircraft.current_flight.has_value();
  // A ferry is a flight, so a running job or a grounding rules it out as well as a flight in
  // progress.
  r.ferry = r.away && !r.busy && !aircraft.maintenance && !aircraft.grounded;
  r.grounded_note = r.away && aircraft.grounded;
  r.transfer = !r.away && !r.busy;
  // Being away does not block a sale or a lease return; only a flight in progress does.
  r.dispose = !r.busy;
  return r;
}

// Works on its own list, so removing the present base leaves the game's bases untouched; the
// others keep their order. An airline with no other base gets an empty list, which transfer_choice
// answers with no choice.
std::vector<uint64_t> transfer_targets(const GameState& game, const Aircraft& aircraft) {
  std::vector<uint64_t> out = game.bases();
  std::erase(out, aircraft.base);
  return out;
}

// The remembered target may no longer be on offer, for instance once the aircraft has moved its
// base there. With targets 5 and 9, a remembered 9 is kept, while 7 or nothing remembered falls
// back to 5.
std::optional<uint64_t> transfer_choice(std::span<const uint64_t> targets, std::optional<uint64_t> remembered) {
  if (targets.empty()) return std::nullopt;
  if (remembered && std::find(targets.begin(), targets.end(), *remembered) != targets.end()) return remembered;
  return targets.front();
}

// ---- the maintenance panel ----------------------------------------------------------

namespace {

// The running job: its kind pulsing, the time left and the share done.
void job_rows(tk::Ui& ui, const engine::state::MaintJob& job, uint64_t minute) {
  const JobProgress p = job_progress(job, minute);
  ui.horizontal([&](tk::Ui& row) {
    hud::chip(row, engine::maintenance::kind_label(job.kind), theme::GOLD, true);
    // The duration is narrowed to 32 bits, so it is capped first. A bare cast would wrap, and
    // 4,294,967,301 minutes would read as 5.
    const uint32_t left = uint32_t(std::min<uint64_t>(p.remaining, UINT32_MAX));
    row.label(tk::RichText(fmt::format("{} left", engine::fmt_duration(left))).with_color(theme::TEXT_MUTED));
  });
  hud::segmented_bar_sized(ui, p.fraction, JOB_BAR_SEGMENTS, theme::GOLD, ui.available_width(), JOB_BAR_HEIGHT);
  ui.add_space(JOB_GAP);
}

// A note under a row, wrapping within the panel.
void note(tk::Ui& ui, std::string_view text, float size, tk::Color32 colour) {
  ui.label(tk::RichText(std::string(text)).with_size(size).with_color(colour));
}

}  // namespace

// The aircraft supplies the displayed values while aircraft_id goes into the queued acts and the
// cost queries, so both must mean the same aircraft.
void maintenance_panel(tk::Ui& ui, const Aircraft& aircraft, const GameState& game, uint32_t aircraft_id,
                       std::vector<Act>& acts) {
  hud::panel("Maintenance", theme::GOLD, Icon::Wrench).show(ui, [&](tk::Ui& in) {
    if (aircraft.maintenance) job_rows(in, *aircraft.maintenance, game.minute);

    // Taken once for the whole row, so every order button and the note below go by the same
    // answer.
    const MaintenanceRules rules = maintenance_rules(game, aircraft);
    in.allocate_ui_with_layout(ImVec2(in.available_width(), 0.0f), tk::Layout::left_to_right(tk::Align::Min),
                               [&](tk::Ui& row) {
      row.spacing.item_spacing.x = ORDER_GAP;
      for (const engine::state::MaintKind kind : ORDERABLE) {
        row.with_layout(tk::Layout::top_down(tk::Align::Min), [&](tk::Ui& col) {
          col.spacing.item_spacing.y = ORDER_COLUMN_GAP;
          const hud::GameButton order{.label = engine::maintenance::kind_label(kind),
                                      .min_width = ORDER_BUTTON_WIDTH,
                                      .enabled = rules.enabled(),
                                      .style = hud::STYLE_BLUE,
                                      .icon = Icon::Wrench};
          // The game is const here, so a click only adds to the queue, and the columns drawn after
          // it still price the same state.
          if (order.show(col).clicked) acts.push_back(Act::Maintain{aircraft_id, kind});
          const std::string terms = fmt::format("{} · {}", engine::fmt_money(game.maintenance_cost(aircraft_id, kind)),
                                                engine::fmt_duration(game.maintenance_duration(aircraft_id, kind)));
          col.label(tk::RichText(terms).with_size(NOTE_SIZE).with_color(theme::TEXT_MUTED));
        });
      }
    });
    if (!rules.note.empty()) note(in, rules.note, NOTE_SIZE, theme::ACCENT_ORANGE);
    in.add_space(SETTINGS_GAP);

    in.horizontal([&](tk::Ui& row) {
      hud::caption(row, "Auto-maintenance below");
      // The slider works on a copy: the stored value changes after drawing.
      double threshold = aircraft.auto_maint_threshold;
      if (hud::hud_slider(row, threshold, 0.0, engine::queries::MAX_AUTO_MAINT_THRESHOLD, THRESHOLD_SLIDER_WIDTH)
              .changed) {
        // The queued value is rounded and clamped, so the aircraft receives a whole number however
        // finely the slider moves.
        acts.push_back(Act::AutoThreshold{aircraft_id, slider_threshold(threshold)});
      }
      // Shows the stored threshold, not the slider's copy, so the figure follows a drag only once
      // the queued act has been carried out.
      row.label(hud::caps_bold(engine::fmt_percent(aircraft.auto_maint_threshold), THRESHOLD_VALUE_SIZE)
                    .with_color(theme::TEXT_PRIMARY));
    });

    in.horizontal([&](tk::Ui& row) {
      hud::caption(row, "Grounded");
      // Never disabled: the engine says when grounding or release cannot be.
      bool grounded = aircraft.grounded;
      // The act carries the local copy as it stands after the toggle has run; the aircraft keeps
      // its own flag until the act is carried out.
      if (hud::hud_toggle(row, grounded).clicked) acts.push_back(Act::Ground{aircraft_id, grounded});
      row.label(tk::RichText("Grounded aircraft fly no schedules.").with_size(NOTE_SIZE).with_color(theme::TEXT_MUTED));
    });
  });
}

// ---- the upgrades panel -----------------------------------------------------------------

namespace {

// The card's content; returns its natural height.
float card_content(tk::Ui& ui, const UpgradeCard& card, uint32_t aircraft_id, std::vector<Act>& acts) {
  // The height comes from the laid-out column without the card's margins, which the caller adds.
  // It varies between cards because an unlock note adds to it.
  return ui
      .with_layout(tk::Layout::top_down(tk::Align::Min),
                   [&](tk::Ui& col) {
                     col.spacing.item_spacing.y = CARD_ROW_GAP;
                     col.label(hud::caps_bold(card.name, CARD_NAME_SIZE).with_color(theme::TEXT_PRIMARY));
                     note(col, card.effect, NOTE_SIZE, theme::TEXT_MUTED);
                     switch (card.state) {
                       case UpgradeState::Installed:
                         hud::chip(col, "Installed", theme::POSITIVE_GREEN, false);
                         break;
                       case UpgradeState::NotAvailable:
                         hud::chip(col, "Not available", theme::TEXT_MUTED, false);
                         break;
                       case UpgradeState::Offered: {
                         const std::string price = engine::fmt_money(card.price);
                         const hud::GameButton buy = hud::GameButton{.label = price,
                                                                     .small = true,
                                                                     .enabled = card.enabled,
                                                                     .style = hud::STYLE_BLUE}
                                                         .with_locked(card.locked);
                         // The act names only the aircraft and the kind, not the price shown on
                         // the button.
                         if (buy.show(col).clicked) acts.push_back(Act::Upgrade{aircraft_id, card.kind});
                         if (card.locked) hud::unlock_note(col, *card.locked);
                         break;
                       }
                     }
                   })
      .rect.height();
}

}  // namespace

void upgrades_panel(tk::Ui& ui, const data::aircraft::AircraftType& type, const Aircraft& aircraft,
                    uint32_t aircraft_id, const GameState& game, std::vector<Act>& acts) {
  (void)type;  // the cards look the type up with the aircraft
  hud::panel("Upgrades", theme::POSITIVE_GREEN, Icon::Bolt).show(ui, [&](tk::Ui& in) {
    // The three cards stand as tall as the tallest content of the last
    // frame, so a card with an unlock note does not stick out of the row.
    const tk::Id height_id = tk::Id::make("fleet_upgrade_cards").with(uint64_t{aircraft_id});
    // The height is stored per aircraft, so switching to another one does not inherit its row.
    // Before anything has been measured the minimum is 0 and the cards take their own height for
    // that frame.
    const float tallest = tk::temp_get<float>(*in.ctx, height_id).value_or(0.0f);
    // Starts from zero each frame, so the row can shrink again, for example when an unlock note
    // disappears.
    float natural = 0.0f;
    // Three equal cards with two gaps between them: 620 available gives (620 - 20) / 3 = 200. The
    // divisor and the gap count must match the number of kinds drawn below. In a panel of 20 or
    // less the result would be zero or negative, hence the floor of 1.
    const float cw = std::max((in.available_width() - 2.0f * CARD_GAP) / 3.0f, 1.0f);
    in.allocate_ui_with_layout(ImVec2(in.available_width(), CARD_MIN_HEIGHT), tk::Layout::left_to_right(tk::Align::Min),
                               [&](tk::Ui& row) {
      row.spacing.item_spacing.x = CARD_GAP;
      for (const UpgradeKind kind : UPGRADE_KINDS) {
        const UpgradeCard card = upgrade_card(game, aircraft, kind);
        row.allocate_ui_with_layout(ImVec2(cw, CARD_MIN_HEIGHT), tk::Layout::top_down(tk::Align::Min),
                                    [&](tk::Ui& cell) {
          cell.set_min_width(cw);
          // The key joins the aircraft and the upgrade's name, so the cards in the row do not
          // share one identity.
          hud::HudCard frame = hud::HudCard::make(std::pair<uint32_t, std::string_view>(aircraft_id, card.name));
          frame.margin = CARD_MARGIN;
          frame.accent = card.state == UpgradeState::Installed ? theme::POSITIVE_GREEN : theme::ACCENT_BLUE;
          frame.clickable = false;
          frame.min_size = {0.0f, tallest};
          frame.show(cell, [&](tk::Ui& content) {
            // Measures the content, not the frame, which is already stretched to last frame's
            // height and would never let the row shrink. A content height of 90 makes a card of 90
            // + 16 = 106.
            natural = std::max(natural, card_content(content, card, aircraft_id, acts) + 2.0f * CARD_MARGIN.y);
          });
        });
      }
    });
    // Stored only when it differs from what this frame was drawn with; the next frame then uses
    // the new height.
    if (natural != tallest) tk::temp_insert<float>(*in.ctx, height_id, natural);
  });
}

// ---- the base and ownership panel ----------------------------------------------------------

void care_panel(tk::Ui& ui, const Aircraft& aircraft, const GameState& game, uint32_t aircraft_id,
                std::vector<Act>& acts, std::optional<uint64_t>& transfer_target,
                std::optional<FleetConfirm>& fleet_confirm) {
  const CareRules rules = care_rules(aircraft);
  hud::panel("Base & ownership", theme::ACCENT_BLUE, Icon::Airports).show(ui, [&](tk::Ui& in) {
    if (rules.away) {
      in.horizontal([&](tk::Ui& row) {
        row.label(tk::RichText(fmt::format("Away from base: at {}, based at {}.",
                                           data::airports::iata_of(aircraft.location),
                                           data::airports::iata_of(aircraft.base)))
                      .with_color(theme::ACCENT_ORANGE));
        const hud::GameButton ferry{.label = "Ferry home", .enabled = rules.ferry, .icon = Icon::Fleet};
        if (ferry.show(row).clicked) acts.push_back(Act::FerryHome{aircraft_id});
      });
      // Tells why the ferry button is disabled when the cause is a grounding.
      if (rules.grounded_note) note(in, NOTE_REPAIR_FIRST, theme::TYPE_NOTE, theme::TEXT_MUTED);
      in.add_space(AWAY_GAP);
    }

    const std::vector<uint64_t> targets = transfer_targets(game, aircraft);
    in.horizontal([&](tk::Ui& row) {
      hud::caption(row, "Transfer base");
      const std::optional<uint64_t> choice = transfer_choice(targets, transfer_target);
      if (!choice) {
        row.label(tk::RichText(NO_OTHER_BASE).with_color(theme::TEXT_MUTED));
        // Leaves only this row's lambda: the ownership row below is still drawn, and the
        // remembered target stays as it was.
        return;
      }
      std::vector<std::string> entries;
      entries.reserve(targets.size());
      // The labels run parallel to the targets, so one index serves both; filtering or sorting
      // either alone would transfer to the wrong airport.
      for (const uint64_t t : targets) entries.push_back(engine::airport_city_label(t));
      // The search cannot fail, because transfer_choice returns only members of targets. That
      // makes the index valid for the label shown in the closed box.
      std::size_t picked = std::size_t(std::find(targets.begin(), targets.end(), *choice) - targets.begin());
      hud::combo_box(row, std::pair<std::string_view, uint32_t>("fleet_transfer", aircraft_id), TRANSFER_COMBO_WIDTH,
                     entries[picked], entries, picked);
      // Read after the combo box has run, so a new pick counts in the same frame. The list is not
      // empty at this point, so the size minus one cannot wrap.
      const uint64_t to = targets[std::min(picked, targets.size() - 1)];
      // Written every frame, so the default shown is the one remembered.
      transfer_target = to;
      const hud::GameButton move{
          .label = "Transfer", .enabled = rules.transfer, .style = hud::STYLE_BLUE, .icon = Icon::ChevronRight};
      if (move.show(row).clicked) acts.push_back(Act::Transfer{aircraft_id, to});
    });
    in.add_space(OWNERSHIP_GAP);

    in.horizontal([&](tk::Ui& row) {
      // A null pointer means the aircraft is not leased, which selects the resale row.
      if (const engine::state::Leased* lease = engine::state::lease_of(aircraft.ownership)) {
        row.label(tk::RichText(fmt::format("Lease {}/day · deposit {}", engine::fmt_money(lease->per_day),
                                           engine::fmt_money(lease->deposit)))
                      .with_color(theme::TEXT_MUTED));
        const hud::GameButton give_back{
            .label = "Return lease", .enabled = rules.dispose, .style = hud::STYLE_DANGER, .icon = Icon::Refresh};
        // Unlike the transfer, this queues no act. It sets the pending question, replacing one
        // that was already there.
        if (give_back.show(row).clicked) fleet_confirm = FleetConfirm::return_lease(aircraft_id);
      } else {
        row.label(tk::RichText(fmt::format("Resale value {}", engine::fmt_money_full(game.resale_value(aircraft_id))))
                      .with_color(theme::TEXT_MUTED));
        const hud::GameButton sell{
            .label = "Sell aircraft", .enabled = rules.dispose, .style = hud::STYLE_DANGER, .icon = Icon::Finance};
        if (sell.show(row).clicked) fleet_confirm = FleetConfirm::sell(aircraft_id);
      }
    });
  });
}

}  // namespace ui::fleet

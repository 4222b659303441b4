// The fleet screen: the hangar list, the aircraft detail on its picture stage,
// and the aircraft market.
//
// Files: fleet.cpp (the screen, its launch words, the sale and lease-return
// question), fleet_hangar.cpp (the card list, the empty hangar, the narrow
// layout), fleet_detail.cpp (the detail and its queued actions),
// fleet_sheet.cpp (the stat sheet, the assigned schedules and the history),
// fleet_care.cpp (maintenance, upgrades, base and ownership),
// fleet_stage.{hpp,cpp} (the picture stage, shared with the market) and
// fleet_market.{hpp,cpp} (the showroom).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "data/aircraft.hpp"
#include "engine/cabin.hpp"
#include "engine/records.hpp"
#include "engine/state.hpp"
#include "ui/screens/fleet_ui.hpp"
#include "ui/shell/ui_state_fwd.hpp"
#include "ui/tk/color.hpp"
#include "ui/tk/painter.hpp"

namespace ui::fleet {

// ---- actions ------------------------------------------------------------------

// One fleet action: the detail's panels, the departure row, the purchase
// dialog and the sale question queue them while the screen draws, and the
// screen applies them once after it.
struct Act {
  struct Refit {
    uint32_t aircraft_id = 0;
    engine::state::Cabin cabin;
  };
  struct Maintain {
    uint32_t aircraft_id = 0;
    engine::state::MaintKind kind = engine::state::MaintKind::Inspection;
  };
  struct Ground {
    uint32_t aircraft_id = 0;
    bool grounded = true;  // false returns it to service
  };
  struct Upgrade {
    uint32_t aircraft_id = 0;
    engine::state::UpgradeKind kind = engine::state::UpgradeKind::Winglets;
  };
  struct Transfer {
    uint32_t aircraft_id = 0;
    uint64_t base = 0;  // airport row of the new base
  };
  struct FerryHome {
    uint32_t aircraft_id = 0;
  };
  struct AutoThreshold {
    uint32_t aircraft_id = 0;
    double threshold = 0.0;  // percent of condition
  };
  // A new aircraft of the type, bought or leased, delivered to the base.
  struct Acquire {
    std::string_view type_code;  // the catalogue's own text
    uint64_t base = 0;  // airport row
    engine::state::Cabin cabin;
    bool lease = false;
  };
  struct Sell {
    uint32_t aircraft_id = 0;
  };
  struct ReturnLease {
    uint32_t aircraft_id = 0;
  };
  // One rotation out and back at the earliest time.
  struct Depart {
    uint32_t aircraft_id = 0;
    uint32_t route_id = 0;
  };
  using Variant = std::variant<Refit, Maintain, Ground, Upgrade, Transfer, FerryHome, AutoThreshold, Acquire, Sell,
                               ReturnLease, Depart>;

  Variant v;

  template <typename T>
    requires std::is_constructible_v<Variant, T>
  Act(T t) : v(std::move(t)) {}  // NOLINT: a panel queues `Act::FerryHome{id}` directly

  // The aircraft the action names; 0 for a purchase, whose aircraft does not
  // exist yet.
  uint32_t aircraft_id() const;
};

// Carries out the actions in order: one game operation and one toast each
// (none for a threshold that was stored). A refusal is shown unchanged and
// the next action is applied all the same. A delivered aircraft is selected
// in My Fleet and closes the purchase dialog; a sold or returned one leaves
// the selection.
void apply_acts(engine::state::GameState& game, UiState& state, std::span<const Act> acts);

// ---- pure parts, table-tested ---------------------------------------------

// Widths at or above this get the list pane beside the detail.
inline constexpr float WIDE_MIN_WIDTH = 760.0f;
inline constexpr float PANE_SPACING = 14.0f;
// Height of the narrow layout's fold-out list.
inline constexpr float NARROW_LIST_HEIGHT = 260.0f;
// Room the stage keeps clear above the picture for its texts.
inline constexpr float STAGE_HEADER_RESERVE = 66.0f;

bool is_wide(float width);
// The list pane's width in the wide layout: 0.27 of the width, 290..380.
float list_pane_width(float width);
// The stage's height for the detail's available width and height.
float stage_height(float width, float height);
// While the narrow list is open the detail under it leaves its stage out (the
// cards show the pictures) and the list and the detail's scroll body share
// the room: at 260 the list showed a card and a half and the body a strip.
// What the detail still draws above its body: departure row, section
// selector and their gaps.
inline constexpr float NARROW_DETAIL_CHROME = 100.0f;
// The open list's height for the room under the toggle row: at least 260.
float narrow_list_height(float room);

// Label, colour and pulse of a status code of GameState::aircraft_status.
struct StatusLook {
  std::string_view label;
  tk::Color32 colour;
  bool live = false;
  friend bool operator==(const StatusLook&, const StatusLook&) = default;
};
StatusLook status_look(uint8_t status);
StatusLook ownership_look(const engine::state::Ownership& ownership);
// The card's condition bar colour for a condition in percent.
tk::Color32 condition_colour(double condition);

inline constexpr std::array<Filter, 6> FILTERS = {Filter::All, Filter::Free, Filter::Busy,
                                                  Filter::Air, Filter::Mx,   Filter::Gnd};
std::string_view filter_label(Filter filter);
bool filter_matches(Filter filter, uint8_t status);

// Whether the screen tabs fit in the title band of a screen `width` wide
// beside the badge and title; else they take a row of their own below it.
bool tabs_in_header(const tk::Painter& painter, float width, bool in_side_panel);

// The section selector's label; the narrow layout shortens two of them.
std::string_view section_label(Section section, bool narrow);

// The launch "--tab" request: looked at on the first frame the screen is
// drawn in the run, then never again; taken (cleared) whatever it says.
void take_launch_request(FleetUi& fleet, std::optional<std::string>& request);

// Keeps a selection that names an aircraft of the fleet, else selects the
// first aircraft (none for an empty fleet).
void repair_selection(FleetUi& fleet, const engine::state::GameState& game);

// Aircraft whose status is Grounded (the narrow layout's chip).
uint32_t grounded_count(const engine::state::GameState& game);

// The confirmation dialog a pending request asks, or none when its aircraft
// no longer exists (the request is then dropped without a question).
struct Question {
  std::string_view id;
  std::string_view title;
  std::string body;
  std::string_view confirm_label;
  std::string registration;
  friend bool operator==(const Question&, const Question&) = default;
};
std::optional<Question> confirm_question(const engine::state::GameState& game, const FleetConfirm& request);

// The Cabin section's working layout: the unsaved one when it belongs to
// this aircraft, else the aircraft's cabin.
engine::state::Cabin working_cabin(const FleetUi& fleet, const engine::state::Aircraft& aircraft);
// After the configurator: keeps a layout that differs from the aircraft's
// cabin as the unsaved one, and drops it otherwise.
void store_cabin_edit(FleetUi& fleet, const engine::state::Aircraft& aircraft, const engine::state::Cabin& working);

// "JNB · base CPT": where the aircraft stands and its base, and whether that
// is away from the base.
std::string location_line(const engine::state::Aircraft& aircraft);

// ---- the stat sheet (fleet_sheet.cpp) ---------------------------------------

// One row of the Performance panel: the bar's fraction is the figure over a
// fixed full scale (the bar clamps it).
struct BarRow {
  std::string_view label;
  std::string value;
  float fraction = 0.0f;
  tk::Color32 colour;
  friend bool operator==(const BarRow&, const BarRow&) = default;
};
// Range, cruise, fuel burn, fuel tank, cargo and, for a passenger type, the
// capacity of the installed cabin. Every figure but the capacity is the type's.
std::vector<BarRow> performance_rows(const data::aircraft::AircraftType& type, const engine::state::Cabin& cabin);

// One tile of a stat grid: value, caption, value colour.
struct GridItem {
  std::string value;
  std::string_view label;
  tk::Color32 colour;
  friend bool operator==(const GridItem&, const GridItem&) = default;
};
// Operating and maintenance cost an hour, purchase price, resale value.
std::vector<GridItem> cost_items(const engine::state::GameState& game, const data::aircraft::AircraftType& type,
                                 const engine::state::Aircraft& aircraft);
// Flight hours, cycles, lifetime revenue and profit, location, base.
std::vector<GridItem> service_items(const engine::state::Aircraft& aircraft);
// "Owned", or the lease terms and the day the lease started.
std::string ownership_line(const engine::state::Aircraft& aircraft);

// The Condition panel's figures, all asked of the engine.
struct ConditionFigures {
  double condition = 0.0;  // percent
  double age_years = 0.0;
  double best = 100.0;     // the best condition maintenance can reach at this age
  double threshold = 0.0;  // the automatic A-check's threshold
  tk::Color32 colour;      // condition_colour of the condition
  friend bool operator==(const ConditionFigures&, const ConditionFigures&) = default;
};
ConditionFigures condition_figures(const engine::state::GameState& game, const engine::state::Aircraft& aircraft);

// ---- schedules and history (fleet_sheet.cpp) --------------------------------

// "M T W T F · ·": the flying days of a weekly entry, Monday first; "One-off"
// for a one-off entry whatever its day flags.
std::string day_marks(const engine::state::ScheduleEntry& entry);
// Minutes in the air a week: outbound and return blocks, no turnarounds.
uint32_t weekly_flying_minutes(std::span<const engine::state::GameState::WeekBlock> blocks);
// The minutes as whole hours, halves up.
int64_t weekly_flying_hours(uint32_t minutes);

// One line of the assigned schedules.
struct ScheduleRow {
  uint64_t origin = 0;  // airport rows of the route
  uint64_t dest = 0;
  uint32_t dep_minute = 0;  // minute of the day
  std::string days;         // day_marks
  std::optional<uint64_t> once_at;  // a one-off's departure, whose date the row shows
  friend bool operator==(const ScheduleRow&, const ScheduleRow&) = default;
};
struct ScheduleSummary {
  std::size_t entries = 0;  // every entry, also those whose route is gone
  uint32_t weekly_minutes = 0;
  // Entries whose route still exists, in date order: the weekly ones by
  // departure time (then first flying day), then the one-offs by their date.
  std::vector<ScheduleRow> rows;
};
ScheduleSummary schedule_summary(const engine::state::GameState& game, uint32_t aircraft_id);

// The log lines the History shows, newest first.
inline constexpr std::size_t LOG_LINES = 25;
std::vector<const engine::state::LogEntry*> newest_log(const engine::state::Aircraft& aircraft,
                                                       std::size_t cap = LOG_LINES);
// The aircraft's most recently archived flights, newest departure first (the
// archive keeps landing order in batches, so a flight cancelled before it
// flew can stand above later ones); the scan of the archive stops at the
// cap-th match.
inline constexpr std::size_t LAST_FLIGHTS = 20;
std::vector<const engine::state::Flight*> last_flights(const engine::state::GameState& game, uint32_t aircraft_id,
                                                       std::size_t cap = LAST_FLIGHTS);

// ---- care (fleet_care.cpp) --------------------------------------------------

// The three checks a player may order, in button order.
inline constexpr std::array<engine::state::MaintKind, 3> ORDERABLE = {
    engine::state::MaintKind::Inspection, engine::state::MaintKind::ACheck, engine::state::MaintKind::CCheck};

// When the maintenance panel's order buttons are enabled, and the note under them.
struct MaintenanceRules {
  bool can_order = false;     // no job running and no current flight
  bool allowed_here = false;  // at a base, or grounded, or below 20 %
  bool at_base = false;
  std::string_view note;      // empty: none
  bool enabled() const { return can_order && allowed_here; }
  friend bool operator==(const MaintenanceRules&, const MaintenanceRules&) = default;
};
inline constexpr std::string_view NOTE_AWAY_REPAIR = "Repairing away from base costs 50% more.";
inline constexpr std::string_view NOTE_AWAY_REFUSED =
    "Away from a base: only grounded or sub-20% aircraft can be repaired here (x1.5 cost).";
MaintenanceRules maintenance_rules(const engine::state::GameState& game, const engine::state::Aircraft& aircraft);

// A running job: minutes left and the share done (a job that starts where
// it ends is done). Minutes never go below zero.
struct JobProgress {
  uint64_t remaining = 0;
  float fraction = 0.0f;
  friend bool operator==(const JobProgress&, const JobProgress&) = default;
};
JobProgress job_progress(const engine::state::MaintJob& job, uint64_t minute);

// What the threshold slider queues: its value rounded to a whole percent.
// The detail stores it clamped to 0..80.
double slider_threshold(double value);

// One card of the Upgrades panel.
enum class UpgradeState : uint8_t { Installed, Offered, NotAvailable };
struct UpgradeCard {
  engine::state::UpgradeKind kind = engine::state::UpgradeKind::Winglets;
  std::string_view name;
  std::string_view effect;
  UpgradeState state = UpgradeState::NotAvailable;
  int64_t price = 0;
  bool enabled = false;               // the price button: no job, no flight, at its base
  std::optional<std::string> locked;  // the feature's message while Wi-Fi is locked
  friend bool operator==(const UpgradeCard&, const UpgradeCard&) = default;
};
inline constexpr std::array<engine::state::UpgradeKind, 3> UPGRADE_KINDS = {
    engine::state::UpgradeKind::Winglets, engine::state::UpgradeKind::Wifi, engine::state::UpgradeKind::PremiumSeats};
UpgradeCard upgrade_card(const engine::state::GameState& game, const engine::state::Aircraft& aircraft,
                         engine::state::UpgradeKind kind);

// What the Base & ownership panel enables and shows.
struct CareRules {
  bool away = false;   // location differs from base
  bool busy = false;   // a current flight
  bool ferry = false;  // "Ferry home": away, not busy, no job, not grounded
  bool grounded_note = false;  // away and grounded: repair first
  bool transfer = false;       // "Transfer": at its base and not busy
  bool dispose = false;        // "Sell aircraft" / "Return lease": not busy
  friend bool operator==(const CareRules&, const CareRules&) = default;
};
CareRules care_rules(const engine::state::Aircraft& aircraft);
inline constexpr std::string_view NOTE_REPAIR_FIRST = "Repair and release the aircraft before flying it home.";
inline constexpr std::string_view NO_OTHER_BASE = "You have no other base.";

// The bases the aircraft may move to: every base but its own, in base order.
std::vector<uint64_t> transfer_targets(const engine::state::GameState& game, const engine::state::Aircraft& aircraft);
// The remembered choice while it is still a target, else the first target;
// none without targets.
std::optional<uint64_t> transfer_choice(std::span<const uint64_t> targets, std::optional<uint64_t> remembered);

// ---- drawing --------------------------------------------------------------

// One frame of the screen in the region; the actions its parts queued are
// applied at its end.
void show(tk::Ui& ui, engine::state::GameState& game, UiState& state);
// The My Fleet tab: the empty hangar, or the list and the detail side by side
// (wide) or one above the other (narrow).
void fleet_tab(tk::Ui& ui, const engine::state::GameState& game, UiState& state, std::vector<Act>& acts);
// The "Aircraft" panel of filter and cards, pane_height high.
void list_panel(tk::Ui& ui, const engine::state::GameState& game, UiState& state, float pane_height);
// The "Hangar" panel shown instead of the tab while the fleet is empty.
void empty_hangar(tk::Ui& ui, Tab& tab);
// The narrow My Fleet layout: toggle row, fold-out list, detail.
void narrow_fleet(tk::Ui& ui, const engine::state::GameState& game, UiState& state, std::vector<Act>& acts);
// The detail of one aircraft; nothing for an id not in the fleet.
void detail(tk::Ui& ui, const engine::state::GameState& game, UiState& state, uint32_t aircraft_id,
            std::vector<Act>& acts, bool with_stage = true);
// Shows the pending sale or lease return; a confirmed one is queued.
void confirm_pending(tk::Ui& ui, const engine::state::GameState& game, FleetUi& fleet, std::vector<Act>& acts);

// The Stat sheet's four panels in two columns of `column_width`.
void specs(tk::Ui& ui, float column_width, const data::aircraft::AircraftType& type,
           const engine::state::Aircraft& aircraft, const engine::state::GameState& game, uint32_t aircraft_id);
// A captioned segmented bar and its value.
void bar_stat(tk::Ui& ui, std::string_view label, std::string_view value, float fraction, tk::Color32 colour);
// Stat tiles `columns` to a row; takes the items over.
void stat_grid(tk::Ui& ui, std::size_t columns, std::vector<GridItem> items);
// The body of the "Assigned schedules" panel.
void schedules_summary(tk::Ui& ui, const engine::state::GameState& game, uint32_t aircraft_id);
// The History section: the aircraft's log beside its last flights.
void history(tk::Ui& ui, const engine::state::GameState& game, const engine::state::Aircraft& aircraft,
             uint32_t aircraft_id);

// The Care & upgrades panels. None changes the game: each queues its
// requests into `acts`, which the detail applies after drawing, and the
// base panel hands a sale or a return to the screen's question.
void maintenance_panel(tk::Ui& ui, const engine::state::Aircraft& aircraft, const engine::state::GameState& game,
                       uint32_t aircraft_id, std::vector<Act>& acts);
void upgrades_panel(tk::Ui& ui, const data::aircraft::AircraftType& type, const engine::state::Aircraft& aircraft,
                    uint32_t aircraft_id, const engine::state::GameState& game, std::vector<Act>& acts);
void care_panel(tk::Ui& ui, const engine::state::Aircraft& aircraft, const engine::state::GameState& game,
                uint32_t aircraft_id, std::vector<Act>& acts, std::optional<uint64_t>& transfer_target,
                std::optional<FleetConfirm>& fleet_confirm);

}  // namespace ui::fleet

// The records nested in the game state: fleet, network and flights, money,
// airline and its people, research, campaigns, world events, notifications,
// settings and the daily tasks.
//
// Every struct keeps its fields in save order: the save codec walks them in
// declaration order, so never reorder or insert in the middle. Enumerations
// are one byte with values in the listed order; each has a names array holding
// the variant names exactly as saves write them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

#include "engine/cabin.hpp"
#include "engine/clock.hpp"
#include "engine/design.hpp"

namespace engine::state {

// ---------------------------------------------------------------------------
// Shared sizes and markers
// ---------------------------------------------------------------------------

using engine::time::MINUTES_PER_DAY;

inline constexpr std::size_t MAX_AIRCRAFT_LOG = 100;
// A year of 365 game days, for aircraft ages.
inline constexpr double MINUTES_PER_YEAR = 525'600.0;
inline constexpr std::size_t ROUTE_HISTORY_DAYS = 30;
// Marks a demand pool that has never been filled.
inline constexpr uint32_t POOL_UNSET_DAY = UINT32_MAX;

inline constexpr std::size_t CLASS_COUNT = 3;  // Y, J, F
inline constexpr std::size_t STAFF_GROUP_COUNT = 5;
inline constexpr std::size_t RESEARCH_AREA_COUNT = 8;

// ---------------------------------------------------------------------------
// Fleet
// ---------------------------------------------------------------------------

struct Owned {
  friend bool operator==(const Owned&, const Owned&) = default;
};

struct Leased {
  int64_t per_day = 0;  // charged by the daily finance
  int64_t deposit = 0;  // paid at the start, refunded on return
  uint64_t since = 0;   // game minute the lease started
  friend bool operator==(const Leased&, const Leased&) = default;
};

// How an aircraft is held. The variant index is the position in OWNERSHIP_NAMES.
using Ownership = std::variant<Owned, Leased>;
inline constexpr std::array<std::string_view, 2> OWNERSHIP_NAMES = {"Owned", "Leased"};

inline bool is_leased(const Ownership& o) { return std::holds_alternative<Leased>(o); }
inline const Leased* lease_of(const Ownership& o) { return std::get_if<Leased>(&o); }

struct Upgrades {
  bool winglets = false;
  bool wifi = false;
  bool premium_seats = false;
  friend bool operator==(const Upgrades&, const Upgrades&) = default;
};

enum class UpgradeKind : uint8_t { Winglets, Wifi, PremiumSeats };
inline constexpr std::array<std::string_view, 3> UPGRADE_KIND_NAMES = {"Winglets", "Wifi", "PremiumSeats"};

enum class MaintKind : uint8_t { Inspection, ACheck, CCheck, Unscheduled, CabinRefit, Upgrade };
inline constexpr std::array<std::string_view, 6> MAINT_KIND_NAMES = {
    "Inspection", "ACheck", "CCheck", "Unscheduled", "CabinRefit", "Upgrade"};

struct MaintJob {
  MaintKind kind = MaintKind::Inspection;
  uint64_t start = 0;
  uint64_t end = 0;
  int64_t cost = 0;
  std::optional<Cabin> pending_cabin;          // installed when a CabinRefit ends
  std::optional<UpgradeKind> pending_upgrade;  // installed when an Upgrade ends
  friend bool operator==(const MaintJob&, const MaintJob&) = default;
};

struct LogEntry {
  uint64_t time = 0;
  std::string text;
  friend bool operator==(const LogEntry&, const LogEntry&) = default;
};

struct Aircraft {
  uint32_t id = 0;
  std::string type_id;  // resolve with GameState::ac_type
  std::string registration;
  Ownership ownership = Owned{};
  int64_t purchase_price = 0;
  uint64_t acquired_at = 0;
  double age_at_acquisition = 0.0;
  double condition = 100.0;
  uint64_t base = 0;
  uint64_t location = 0;
  Cabin cabin;
  std::optional<MaintJob> maintenance;
  bool grounded = false;
  std::optional<uint32_t> current_flight;
  uint64_t busy_until = 0;
  double auto_maint_threshold = 40.0;  // 0 turns the automatic A-check off
  Upgrades upgrades;
  double flight_hours = 0.0;
  uint32_t cycles = 0;
  int64_t total_revenue = 0;
  int64_t total_profit = 0;
  uint32_t last_maint_warning_day = 0;
  uint64_t pax_carried = 0;
  uint64_t seats_flown = 0;
  std::vector<LogEntry> log;  // oldest first, newest MAX_AIRCRAFT_LOG kept

  // Appends to the log, dropping the oldest entries beyond the cap.
  void add_log(uint64_t time, std::string text);

  friend bool operator==(const Aircraft&, const Aircraft&) = default;
};

// ---------------------------------------------------------------------------
// Network and flights
// ---------------------------------------------------------------------------

struct Prices {
  std::array<double, CLASS_COUNT> pax{};  // per passenger, Y J F
  double cargo = 0.0;                     // per kilogram
  friend bool operator==(const Prices&, const Prices&) = default;
};

// One day's leftover demand: (day, remaining per class, cargo kg). Saved as a
// three-element array, hence a tuple rather than a named struct.
using PoolDay = std::tuple<uint32_t, std::array<double, CLASS_COUNT>, double>;

struct DemandPool {
  uint32_t day = POOL_UNSET_DAY;
  std::array<double, CLASS_COUNT> remaining{};
  double cargo_remaining = 0.0;
  std::optional<PoolDay> prev;  // yesterday's figures, for late flights
  friend bool operator==(const DemandPool&, const DemandPool&) = default;
};

struct RouteStats {
  uint32_t flights = 0;
  std::array<uint64_t, CLASS_COUNT> pax{};
  uint64_t cargo_kg = 0;
  uint64_t seats_flown = 0;
  int64_t revenue = 0;
  int64_t costs = 0;  // positive amount
  uint32_t on_time = 0;
  uint32_t delayed = 0;
  uint32_t cancelled = 0;
  friend bool operator==(const RouteStats&, const RouteStats&) = default;
};

struct Route {
  uint32_t id = 0;
  uint64_t origin = 0;
  uint64_t dest = 0;
  double distance_km = 0.0;
  uint64_t opened_at = 0;
  Prices prices;
  double popularity = 1.0;
  int32_t competitor_delta = 0;
  std::array<DemandPool, 2> pools{};  // 0: origin -> dest, 1: back
  RouteStats stats;
  std::vector<std::pair<uint32_t, int64_t>> daily_profit;   // (day, profit), oldest first
  uint32_t last_loss_warning_day = 0;
  std::vector<std::pair<uint32_t, uint32_t>> daily_flights;  // (day, count), oldest first
  friend bool operator==(const Route&, const Route&) = default;
};

struct ScheduleEntry {
  uint32_t id = 0;
  uint32_t seq = 0;
  uint32_t aircraft_id = 0;
  uint32_t route_id = 0;
  uint32_t dep_minute = 0;       // minute of the day
  std::array<bool, 7> days{};    // Monday first; all false for a one-off
  uint32_t extra_ground_min = 0;
  std::optional<uint64_t> once_at;
  uint64_t created_at = 0;
  std::optional<uint64_t> generated_until;
  friend bool operator==(const ScheduleEntry&, const ScheduleEntry&) = default;
};

enum class FlightStatus : uint8_t { Scheduled, Boarding, Departed, InFlight, Landed, Delayed, Cancelled };
inline constexpr std::array<std::string_view, 7> FLIGHT_STATUS_NAMES = {
    "Scheduled", "Boarding", "Departed", "InFlight", "Landed", "Delayed", "Cancelled"};

// Money of a completed flight; costs are positive amounts.
struct FlightFinancials {
  std::array<int64_t, CLASS_COUNT> ticket{};
  int64_t cargo = 0;
  int64_t ancillary = 0;
  double fuel_kg = 0.0;
  int64_t fuel = 0;
  int64_t landing = 0;
  int64_t airport = 0;
  int64_t crew = 0;
  int64_t maintenance = 0;
  int64_t operations = 0;
  int64_t profit = 0;
  friend bool operator==(const FlightFinancials&, const FlightFinancials&) = default;
};

struct Flight {
  uint32_t id = 0;
  std::string number;
  std::optional<uint32_t> schedule_id;  // none for a ferry
  std::optional<uint32_t> route_id;     // none for a ferry
  uint32_t aircraft_id = 0;
  uint8_t dir = 0;  // 0 outbound, 1 return
  uint64_t origin = 0;
  uint64_t dest = 0;
  double distance_km = 0.0;
  uint32_t block_min = 0;
  uint64_t sched_dep = 0;
  uint32_t delay_min = 0;
  FlightStatus status = FlightStatus::Scheduled;
  bool checks_rolled = false;
  bool bookings_final = false;
  std::array<uint32_t, CLASS_COUNT> booked{};
  std::array<uint32_t, CLASS_COUNT> carried{};
  uint32_t cargo_kg = 0;
  uint32_t pilots = 0;
  uint32_t cabin_crew = 0;
  std::string note;
  std::optional<uint64_t> landed_at;
  std::optional<FlightFinancials> financials;
  bool ferry = false;
  std::optional<Prices> locked_prices;
  friend bool operator==(const Flight&, const Flight&) = default;
};

struct AirportHolding {
  uint64_t airport = 0;
  bool is_base = false;
  uint32_t gates_owned = 0;
  uint32_t gates_leased = 0;
  uint32_t slots = 0;
  uint8_t lounge = 0;
  uint8_t terminal = 0;
  uint8_t hangar = 0;
  uint8_t cargo_terminal = 0;
  int64_t investment = 0;
  uint32_t handled_day = 0;
  uint32_t handled_pax = 0;
  friend bool operator==(const AirportHolding&, const AirportHolding&) = default;
};

// ---------------------------------------------------------------------------
// Ledger, reports and loans
// ---------------------------------------------------------------------------

enum class TxCategory : uint8_t {
  TicketRevenue, CargoRevenue, AncillaryRevenue, OtherIncome,
  Fuel, LandingFees, AirportFees, CrewCosts, Maintenance, FlightOperations, Salaries, StaffCosts,
  Insurance, Marketing, Research, Leasing, Facilities, RouteFees, LoanInterest,
  AircraftPurchase, AircraftSale, LeaseDeposit, AirportInvestment,
  InitialCapital, LoanProceeds, LoanRepayment,
  // Daily-task and achievement rewards: cash that no flight earned, so kept
  // out of the operating figures. Appended so the older categories keep
  // their places; saves made before it held rewards under OtherIncome.
  Rewards,
};
inline constexpr std::size_t TX_CATEGORY_COUNT = 27;
// Ledgers and day reports of saves made before Rewards existed.
inline constexpr std::size_t OLD_TX_CATEGORY_COUNT = 26;
inline constexpr std::array<std::string_view, TX_CATEGORY_COUNT> TX_CATEGORY_NAMES = {
    "TicketRevenue", "CargoRevenue", "AncillaryRevenue", "OtherIncome", "Fuel", "LandingFees",
    "AirportFees", "CrewCosts", "Maintenance", "FlightOperations", "Salaries", "StaffCosts",
    "Insurance", "Marketing", "Research", "Leasing", "Facilities", "RouteFees", "LoanInterest",
    "AircraftPurchase", "AircraftSale", "LeaseDeposit", "AirportInvestment", "InitialCapital",
    "LoanProceeds", "LoanRepayment", "Rewards"};
// What the finance screens and the ledger table show.
inline constexpr std::array<std::string_view, TX_CATEGORY_COUNT> TX_CATEGORY_LABELS = {
    "Ticket revenue", "Cargo revenue", "Ancillary revenue", "Other income", "Fuel", "Landing fees",
    "Airport fees", "Crew costs", "Maintenance", "Flight operations", "Salaries", "Staff costs",
    "Insurance", "Marketing", "Research", "Leasing", "Facilities", "Route fees", "Loan interest",
    "Aircraft purchase", "Aircraft sale", "Lease deposit", "Airport investment", "Initial capital",
    "Loan proceeds", "Loan repayment", "Rewards"};

// Category groups: index ranges 0-3, 4-18, 19-22, 23-25, and 26.
enum class TxGroup : uint8_t { Revenue, Expense, Capital, Financing, Rewards };
inline constexpr std::array<std::string_view, 5> TX_GROUP_LABELS = {"Revenue", "Expense", "Capital", "Financing",
                                                                    "Rewards"};

constexpr std::size_t tx_index(TxCategory c) { return static_cast<std::size_t>(c); }
std::string_view tx_category_label(TxCategory c);
TxGroup tx_group(TxCategory c);
std::string_view tx_group_label(TxGroup g);
// The category at an index 0..26, or none.
std::optional<TxCategory> tx_category_at(std::size_t index);
// Revenue and operating expenses: what operating profit sums.
bool is_operating(TxCategory c);

struct Transaction {
  uint64_t id = 0;
  uint64_t time = 0;
  TxCategory category = TxCategory::TicketRevenue;
  int64_t amount = 0;
  std::string description;
  std::optional<uint32_t> aircraft;
  std::optional<uint32_t> route;
  friend bool operator==(const Transaction&, const Transaction&) = default;
};

inline constexpr std::size_t LEDGER_MAX_ENTRIES = 25000;
inline constexpr std::size_t LEDGER_FOLD_ENTRIES = 5000;

struct Ledger {
  std::vector<Transaction> entries;  // posting order, newest last
  // Per-category sums of folded entries. A list, not an array, because a save
  // may carry the wrong length and the loaded-game check must see it.
  std::vector<int64_t> archived = std::vector<int64_t>(TX_CATEGORY_COUNT, 0);
  uint64_t archived_count = 0;
  uint64_t next_id = 1;
  friend bool operator==(const Ledger&, const Ledger&) = default;
};

struct DayReport {
  uint32_t day = 0;
  std::vector<int64_t> cats = std::vector<int64_t>(TX_CATEGORY_COUNT, 0);
  uint32_t flights = 0;
  uint64_t pax = 0;
  uint64_t cargo_kg = 0;
  uint64_t seats = 0;
  uint32_t on_time = 0;
  uint32_t delayed = 0;
  uint32_t cancelled = 0;
  int64_t cash_end = 0;
  int64_t valuation = 0;
  double share_price = 0.0;
  double reputation = 0.0;
  friend bool operator==(const DayReport&, const DayReport&) = default;
};

struct Loan {
  uint32_t id = 0;
  int64_t principal = 0;
  int64_t balance = 0;
  double annual_rate = 0.0;
  uint32_t term_days = 0;
  int64_t daily_payment = 0;
  uint32_t taken_day = 0;
  uint32_t days_paid = 0;
  friend bool operator==(const Loan&, const Loan&) = default;
};

// ---------------------------------------------------------------------------
// Airline, settings, statistics
// ---------------------------------------------------------------------------

enum class Difficulty : uint8_t { Easy, Normal, Hard };
inline constexpr std::array<std::string_view, 3> DIFFICULTY_NAMES = {"Easy", "Normal", "Hard"};

struct Airline {
  std::string name;
  std::string code;
  std::array<uint8_t, 3> color{};  // livery red, green, blue
  std::string home_country;
  uint64_t home_airport = 0;
  Difficulty difficulty = Difficulty::Normal;
  uint64_t xp = 0;
  double reputation = 0.0;  // 0 to 100
  friend bool operator==(const Airline&, const Airline&) = default;
};

struct Settings {
  bool autosave = true;
  bool flight_movement_notes = false;
  friend bool operator==(const Settings&, const Settings&) = default;
};

struct Stats {
  uint64_t flights = 0;
  std::array<uint64_t, CLASS_COUNT> pax{};
  uint64_t cargo_kg = 0;
  double distance_km = 0.0;
  int64_t revenue = 0;
  uint64_t on_time = 0;
  uint64_t delayed = 0;
  uint64_t cancelled = 0;
  uint64_t technical = 0;
  int64_t best_day_profit = 0;
  friend bool operator==(const Stats&, const Stats&) = default;
};

// ---------------------------------------------------------------------------
// Staff
// ---------------------------------------------------------------------------

struct StaffGroup {
  uint32_t count = 0;
  double experience = 0.0;  // 0 to 100, shared by the group
  std::optional<uint64_t> training_until;
  friend bool operator==(const StaffGroup&, const StaffGroup&) = default;
};

struct CrewDuty {
  uint64_t until = 0;
  uint32_t pilots = 0;
  uint32_t cabin = 0;
  friend bool operator==(const CrewDuty&, const CrewDuty&) = default;
};

struct Staff {
  // 0 pilots, 1 cabin crew, 2 engineers, 3 ground staff, 4 management
  std::array<StaffGroup, STAFF_GROUP_COUNT> groups{};
  std::vector<CrewDuty> duties;
  uint32_t last_shortage_day = 0;
  friend bool operator==(const Staff&, const Staff&) = default;
};

// ---------------------------------------------------------------------------
// Research (ResearchArea itself lives with the design settings)
// ---------------------------------------------------------------------------

// What messages and screens call each area.
inline constexpr std::array<std::string_view, RESEARCH_AREA_COUNT> RESEARCH_AREA_LABELS = {
    "Fuel Efficiency", "Passenger Comfort", "Operations", "Maintenance",
    "Marketing", "Cargo Handling", "Airport Facilities", "Revenue Management"};
std::string_view research_area_label(ResearchArea a);

struct ActiveResearch {
  ResearchArea area = ResearchArea::Fuel;
  uint8_t level = 0;  // the level being researched
  uint64_t start = 0;
  uint64_t end = 0;
  friend bool operator==(const ActiveResearch&, const ActiveResearch&) = default;
};

struct ResearchState {
  std::array<uint8_t, RESEARCH_AREA_COUNT> levels{};
  std::optional<ActiveResearch> active;
  friend bool operator==(const ResearchState&, const ResearchState&) = default;
};

// ---------------------------------------------------------------------------
// Campaigns and world events
// ---------------------------------------------------------------------------

// The variant name doubles as the campaign's name in texts.
enum class CampaignKind : uint8_t { Regional, National, Global };
inline constexpr std::array<std::string_view, 3> CAMPAIGN_KIND_NAMES = {"Regional", "National", "Global"};

struct Campaign {
  CampaignKind kind = CampaignKind::Regional;
  uint64_t start = 0;
  uint64_t end = 0;
  friend bool operator==(const Campaign&, const Campaign&) = default;
};

enum class EventKind : uint8_t {
  FuelPrice, DemandSurge, AirportDisruption, CompetitorEntry, CompetitorExit, TourismBoom,
};
inline constexpr std::array<std::string_view, 6> EVENT_KIND_NAMES = {
    "FuelPrice", "DemandSurge", "AirportDisruption", "CompetitorEntry", "CompetitorExit", "TourismBoom"};

struct ActiveEvent {
  uint32_t id = 0;
  EventKind kind = EventKind::DemandSurge;
  std::string title;
  std::string description;
  uint64_t start = 0;
  uint64_t end = 0;
  std::optional<uint8_t> continent;   // demand surge
  std::optional<std::string> country;  // tourism boom
  std::optional<uint64_t> airport;    // airport disruption
  std::optional<uint32_t> route_id;   // competitor entry or exit
  double demand_mult = 1.0;
  friend bool operator==(const ActiveEvent&, const ActiveEvent&) = default;
};

// ---------------------------------------------------------------------------
// Notifications
// ---------------------------------------------------------------------------

enum class NoteLevel : uint8_t { Info, Success, Warning, Danger };
inline constexpr std::array<std::string_view, 4> NOTE_LEVEL_NAMES = {"Info", "Success", "Warning", "Danger"};

enum class NoteCategory : uint8_t {
  Flight, Fleet, Finance, Route, Staff, Event, Achievement, Research, Airport, System,
};
inline constexpr std::array<std::string_view, 10> NOTE_CATEGORY_NAMES = {
    "Flight", "Fleet", "Finance", "Route", "Staff", "Event", "Achievement", "Research", "Airport", "System"};

// What a notice announces beyond its category and text, for the interface
// to tell without reading the words: a level reached is celebrated.
enum class NoteKind : uint8_t { Plain, LevelUp };
inline constexpr std::array<std::string_view, 2> NOTE_KIND_NAMES = {"Plain", "LevelUp"};

inline constexpr std::size_t MAX_NOTIFICATIONS = 300;

struct Notification {
  uint32_t id = 0;
  uint64_t time = 0;
  NoteLevel level = NoteLevel::Info;
  NoteCategory category = NoteCategory::System;
  std::string title;
  std::string text;
  bool read = false;
  NoteKind kind = NoteKind::Plain;
  friend bool operator==(const Notification&, const Notification&) = default;
};

// ---------------------------------------------------------------------------
// Variant names of every one-byte enumeration, for saves and reports.
// ---------------------------------------------------------------------------

constexpr std::string_view enum_name(UpgradeKind v) { return UPGRADE_KIND_NAMES[static_cast<std::size_t>(v)]; }
constexpr std::string_view enum_name(MaintKind v) { return MAINT_KIND_NAMES[static_cast<std::size_t>(v)]; }
constexpr std::string_view enum_name(FlightStatus v) { return FLIGHT_STATUS_NAMES[static_cast<std::size_t>(v)]; }
constexpr std::string_view enum_name(TxCategory v) { return TX_CATEGORY_NAMES[static_cast<std::size_t>(v)]; }
constexpr std::string_view enum_name(Difficulty v) { return DIFFICULTY_NAMES[static_cast<std::size_t>(v)]; }
constexpr std::string_view enum_name(ResearchArea v) { return RESEARCH_AREA_NAMES[static_cast<std::size_t>(v)]; }
constexpr std::string_view enum_name(CampaignKind v) { return CAMPAIGN_KIND_NAMES[static_cast<std::size_t>(v)]; }
constexpr std::string_view enum_name(EventKind v) { return EVENT_KIND_NAMES[static_cast<std::size_t>(v)]; }
constexpr std::string_view enum_name(NoteLevel v) { return NOTE_LEVEL_NAMES[static_cast<std::size_t>(v)]; }
constexpr std::string_view enum_name(NoteCategory v) { return NOTE_CATEGORY_NAMES[static_cast<std::size_t>(v)]; }
constexpr std::string_view enum_name(NoteKind v) { return NOTE_KIND_NAMES[static_cast<std::size_t>(v)]; }
inline std::string_view enum_name(const Ownership& v) { return OWNERSHIP_NAMES[v.index()]; }

}  // namespace engine::state

// ---------------------------------------------------------------------------
// Daily tasks
// ---------------------------------------------------------------------------

namespace engine::daily {

using design::Reward;
using design::TaskKind;

struct DailyTask {
  TaskKind kind = TaskKind::FlyFlights;
  uint64_t target = 0;    // tonnes for cargo_tonnes
  uint64_t progress = 0;  // kilograms for cargo_tonnes
  double threshold = 0.0;
  Reward reward;
  bool claimed = false;
  std::optional<uint64_t> featured;  // airport row of a featured_dest task

  // What progress is measured against: cargo_tonnes counts kilograms.
  uint64_t effective_target() const;
  bool finished() const { return progress >= effective_target(); }
  // Raises progress, never past the effective target.
  void advance(uint64_t amount);
  // The task's line on the daily-tasks screen.
  std::string text() const;

  friend bool operator==(const DailyTask&, const DailyTask&) = default;
};

struct DailyState {
  std::optional<int32_t> day;  // local day number of the draw
  std::vector<DailyTask> tasks;
  uint32_t streak = 0;
  bool bonus_paid = false;
  uint32_t on_time_run = 0;
  uint32_t game_day_cancels = 0;
  friend bool operator==(const DailyState&, const DailyState&) = default;
};

// What engine operations report to the daily tasks.
struct TaskEvent {
  struct FlightLanded {
    bool on_time = false;  // less than 15 minutes late
    uint32_t pax = 0;
    uint32_t seats = 0;
    uint32_t cargo_kg = 0;
    uint64_t dest = 0;
    double distance_km = 0.0;
    friend bool operator==(const FlightLanded&, const FlightLanded&) = default;
  };
  struct FlightCancelled {
    friend bool operator==(const FlightCancelled&, const FlightCancelled&) = default;
  };
  struct ProfitDay {
    int64_t profit = 0;  // operating profit of the closed game day, losses too
    friend bool operator==(const ProfitDay&, const ProfitDay&) = default;
  };
  struct RouteOpened {
    friend bool operator==(const RouteOpened&, const RouteOpened&) = default;
  };
  // A research project or a marketing campaign was started.
  struct Investment {
    friend bool operator==(const Investment&, const Investment&) = default;
  };
  struct StaffTrained {
    uint32_t count = 0;
    friend bool operator==(const StaffTrained&, const StaffTrained&) = default;
  };

  std::variant<FlightLanded, FlightCancelled, ProfitDay, RouteOpened, Investment, StaffTrained> value;

  friend bool operator==(const TaskEvent&, const TaskEvent&) = default;
};

}  // namespace engine::daily

// The whole game in one owned record. Every engine operation is a method of
// GameState; the methods are spread over the engine's files by area.
//
// The first 27 fields are saved, in declaration order (= save key order);
// `design` and `autosave_due` never are. Keep the order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <expected>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "data/aircraft.hpp"
#include "engine/design.hpp"
#include "engine/records.hpp"
#include "engine/rng.hpp"

namespace engine::state {

inline constexpr uint32_t SAVE_VERSION = 2;
inline constexpr uint64_t NEW_GAME_MINUTE = 360;  // 06:00 of day 0
inline constexpr std::size_t MAX_FLIGHT_LOG = 400;
inline constexpr std::size_t MAX_REPORTS = 400;

// How a player operation says no: the message as the player reads it. Every
// check runs before any change, so a refusal leaves the game as it was.
inline std::unexpected<std::string> refuse(std::string text) { return std::unexpected(std::move(text)); }

// Where a departure search starts (never before the hour's lead a one-off
// needs, nor before the aircraft is free) and the extra ground time of the
// rotation it fits.
struct DepartureAsk {
  uint64_t not_before = 0;
  uint32_t extra_ground_min = 0;
};

struct GameState {
  // ----- saved, in save order -----
  uint32_t save_version = SAVE_VERSION;
  Airline airline;
  uint64_t minute = NEW_GAME_MINUTE;
  bool paused = false;
  uint8_t speed = 1;  // 1, 2, 4 or 8
  double fuel_index = 1.0;
  std::vector<Aircraft> aircraft;          // order of acquisition
  std::vector<Route> routes;               // order of opening
  std::vector<ScheduleEntry> schedules;
  std::vector<Flight> flights;             // live flights
  std::deque<Flight> flight_log;           // archived, newest first
  std::vector<AirportHolding> holdings;    // at most one per airport
  Staff staff;
  Ledger ledger;
  int64_t cash = 0;                        // always equals ledger_balance()
  std::deque<DayReport> reports;           // one per day, ascending
  std::vector<Loan> loans;
  ResearchState research;
  std::vector<Campaign> campaigns;
  std::vector<ActiveEvent> events;
  std::deque<Notification> notifications;  // newest first
  std::vector<std::pair<std::string, uint64_t>> achievements;  // (id, minute earned)
  Stats stats;
  Settings settings;
  uint32_t next_id = 1;
  uint32_t schedule_seq = 0;
  daily::DailyState daily;

  // ----- never saved -----
  // Rebuilt from the built-in document by the new-game operation and the
  // save decoder; a bare default-constructed state leaves it empty.
  design::DesignConfig design;
  bool autosave_due = false;
  // Where each id sits in `aircraft` and in `routes`: sorted (id, position)
  // pairs, worked out again when a lookup finds its id by a scan. A hit is
  // checked against the list, so a list changed behind the index's back only
  // costs the scan; a list that repeats an id is always scanned (the first
  // match counts). Without it every lookup walks the list, and a big
  // airline's rotations look up an aircraft and a route for every schedule
  // entry. A lookup writes it: a state is read by one thread at a time.
  struct IdIndex {
    std::vector<std::pair<uint32_t, uint32_t>> at;
    bool usable = false;
  };
  mutable IdIndex aircraft_index, route_index;

  // ----- ids (state.cpp) -----
  // The id for a new record: the counter's value, counted up. The top id
  // stays free (the loaded-game check refuses it); once a save has brought
  // the counter there, the lowest id nothing refers to is given instead.
  uint32_t take_id();

  // ----- lookups (state.cpp): first match in list order, or null -----
  const Route* route_by_id(uint32_t id) const;
  Route* route_by_id(uint32_t id);
  const Aircraft* aircraft_by_id(uint32_t id) const;
  Aircraft* aircraft_by_id(uint32_t id);
  // Live flights first, then the archive from newest to oldest.
  const Flight* flight_by_id(uint32_t id) const;
  Flight* flight_by_id(uint32_t id);
  const AirportHolding* holding(uint64_t airport) const;
  AirportHolding* holding(uint64_t airport);
  // The airport's holding, appended blank when there is none yet.
  AirportHolding& holding_mut_or_insert(uint64_t airport);
  // Airport rows of the bases, in holdings order.
  std::vector<uint64_t> bases() const;
  // The catalogue row of the aircraft's type; an unknown code gives "AT76".
  static const data::aircraft::AircraftType& ac_type(const Aircraft& a);
  // Age in years now; 0 for an unknown aircraft.
  double age_years(uint32_t aircraft_id) const;

  // ----- ledger and cash (ledger.cpp) -----
  // The only way money moves: books a transaction, moves the cash and adds
  // the amount to today's report. Never fails.
  void post(TxCategory category, int64_t amount, std::string description,
            std::optional<uint32_t> aircraft_id = std::nullopt, std::optional<uint32_t> route_id = std::nullopt);
  // Folds the oldest entries into the per-category totals; the balance is unchanged.
  void compact_ledger();
  // Archived totals plus every kept entry.
  int64_t ledger_balance() const;
  // The shared affordability refusal.
  std::expected<void, std::string> ensure_cash(int64_t needed) const;
  // Today's report, created (and the oldest dropped past the cap) when missing.
  DayReport& today_report_mut();

  // ----- notifications (notify.cpp) -----
  // Adds an unread notification at the front; the oldest beyond the cap go.
  void notify(NoteLevel level, NoteCategory category, std::string title, std::string text,
              NoteKind kind = NoteKind::Plain);

  // --- fleet ---
  // Aircraft acquisition, disposal, modifications and moves (fleet.cpp),
  // maintenance (maintenance.cpp) and staff (staff.cpp). Player operations
  // check everything first and refuse with a message, changing nothing.

  // Acquisition and disposal. On success check_acquisition gives the catalogue
  // row (never null).
  std::expected<const data::aircraft::AircraftType*, std::string> check_acquisition(std::string_view code,
                                                                                     uint64_t base,
                                                                                     const Cabin& cabin) const;
  // Whether one more aircraft may be based at the airport.
  bool has_gate_capacity(uint64_t airport) const;
  // Unchecked: only after check_acquisition. Grants 80 experience.
  uint32_t add_new_aircraft(const data::aircraft::AircraftType& type, uint64_t base, const Cabin& cabin,
                            const Ownership& ownership);
  std::expected<uint32_t, std::string> buy_aircraft(std::string_view code, uint64_t base, const Cabin& cabin);
  std::expected<uint32_t, std::string> lease_aircraft(std::string_view code, uint64_t base, const Cabin& cabin);
  // The sale price on success.
  std::expected<int64_t, std::string> sell_aircraft(uint32_t aircraft_id);
  std::expected<void, std::string> return_lease(uint32_t aircraft_id);
  // 0 for a leased or unknown aircraft.
  int64_t resale_value(uint32_t aircraft_id) const;
  int64_t fleet_resale_value() const;
  // Drops the aircraft's schedules and waiting flights and archives its
  // finished ones; boarding or airborne flights stay.
  void remove_aircraft_references(uint32_t aircraft_id);

  // Modifications and moves. Upgrades and refits run as maintenance jobs.
  int64_t upgrade_cost(uint32_t aircraft_id, UpgradeKind kind) const;
  std::expected<void, std::string> install_upgrade(uint32_t aircraft_id, UpgradeKind kind);
  int64_t reconfigure_cost(uint32_t aircraft_id, const Cabin& cabin) const;
  std::expected<void, std::string> reconfigure_cabin(uint32_t aircraft_id, const Cabin& cabin);
  // Unchecked: appends an empty positioning flight departing in 30 minutes.
  uint32_t push_ferry(uint32_t aircraft_id, uint64_t from, uint64_t to, double distance_km);
  // The ferry flight's id on success.
  std::expected<uint32_t, std::string> ferry_home(uint32_t aircraft_id);
  std::expected<uint32_t, std::string> transfer_aircraft(uint32_t aircraft_id, uint64_t new_base);
  // Hourly: flies idle aircraft stranded away from their base home.
  void auto_ferry_home();

  // Maintenance.
  int64_t maintenance_cost(uint32_t aircraft_id, MaintKind kind) const;
  uint32_t maintenance_duration_with(uint32_t aircraft_id, MaintKind kind, rng::Rng& rng) const;
  uint32_t maintenance_duration(uint32_t aircraft_id, MaintKind kind) const;  // thread_rng()
  // Unchecked; does nothing for an unknown aircraft or one already in a job.
  void start_job(uint32_t aircraft_id, MaintKind kind, int64_t cost, uint32_t minutes,
                 std::optional<Cabin> pending_cabin, std::optional<UpgradeKind> pending_upgrade);
  std::expected<void, std::string> start_maintenance(uint32_t aircraft_id, MaintKind kind);
  // Every minute: finishes the jobs that are due.
  void process_maintenance();
  std::expected<void, std::string> set_grounded(uint32_t aircraft_id, bool grounded);
  // Whether the aircraft stands at one of the bases.
  bool at_a_base(uint32_t aircraft_id) const;
  // Where checks may be ordered: at a base, or anywhere for an aircraft that
  // is grounded or below the grounding condition. False for an unknown id.
  bool may_service_here(uint32_t aircraft_id) const;
  double max_condition(uint32_t aircraft_id) const;
  // An engine::maintenance::AircraftStatus value.
  uint8_t aircraft_status(uint32_t aircraft_id) const;
  // After a landing: the automatic A-check, or a daily warning.
  void check_auto_maintenance(uint32_t aircraft_id);

  // Staff. Groups are indices 0..4 (engine::staff::Group). can_hire and
  // can_train answer as hire and train would, changing nothing; may_train
  // answers with the purse left aside (the Staff screen offers a course the
  // airline cannot yet pay for, and the click tells why).
  std::expected<void, std::string> can_hire(uint8_t group, uint32_t count) const;
  std::expected<void, std::string> hire(uint8_t group, uint32_t count);
  std::expected<void, std::string> fire(uint8_t group, uint32_t count);
  std::expected<void, std::string> may_train(uint8_t group) const;
  std::expected<void, std::string> can_train(uint8_t group) const;
  std::expected<void, std::string> train(uint8_t group);
  // Every minute: finishes the courses that are due.
  void process_staff_training();
  uint32_t required_staff(uint8_t group) const;
  // count / required, 1.0 when nothing is required; not capped.
  double coverage(uint8_t group) const;
  // People of a group on crew duties that run past now: pilots and cabin
  // crew only (the other groups fly no duties, so 0); saturates at u32.
  uint32_t crew_on_duty(uint8_t group) const;
  // (pilots, cabin crew) not on duty now.
  std::pair<uint32_t, uint32_t> available_crew() const;
  void assign_crew(uint32_t pilots, uint32_t cabin, uint64_t until);
  int64_t daily_salary_total() const;
  // --- end fleet ---

  // --- progression ---
  // Feature gates, levels and achievements, research and daily tasks. Nothing
  // here is cached: every answer is recomputed from xp, research levels,
  // achievements and the design settings.

  // Feature gates (unlocks.cpp).
  bool is_unlocked(design::Feature feature) const;
  // "{label} is locked. {unlock_text}" when locked.
  std::expected<void, std::string> require(design::Feature feature) const;
  std::string unlock_text(design::Feature feature) const;
  std::string unlock_tag(design::Feature feature) const;  // "LV {}"
  std::vector<design::Feature> locked_features() const;   // Feature order
  // Members of `before` that are open now, in the given order.
  std::vector<design::Feature> newly_unlocked(const std::vector<design::Feature>& before) const;
  // Notifies the features of `before` (taken by locked_features) that opened since.
  void announce_unlocks(const std::vector<design::Feature>& before);
  // Up to n locked features, lowest rule level first, with their unlock texts.
  std::vector<std::pair<design::Feature, std::string>> upcoming_unlocks(uint64_t n) const;
  // Whether the airline may fly to or base at a catalogue row.
  std::expected<void, std::string> airport_open(uint64_t airport) const;
  // The rule level that keeps the airport closed; none when it is open.
  std::optional<uint32_t> airport_lock_level(uint64_t airport) const;
  uint32_t type_required_level(std::string_view code) const;

  // Levels and achievements (progression.cpp).
  uint32_t airline_level() const;
  // The only way experience grows; announces every level reached.
  void add_xp(uint64_t amount);
  // Display names of the types that open at exactly this level, catalogue order.
  std::vector<std::string_view> unlocked_types_at(uint32_t level) const;
  // Labels of the features whose rule names exactly this level, feature
  // order; level 1 lists none (what is open from the start is not news).
  std::vector<std::string_view> unlocked_feature_labels(uint32_t level) const;
  bool achievement_met(std::string_view id) const;
  bool has_achievement(std::string_view id) const;
  // Grants and pays every achievement whose condition holds, in table order.
  void check_achievements();
  // (current, target); none for an unknown id.
  std::optional<std::pair<double, double>> achievement_progress(std::string_view id) const;

  // Research (research.cpp).
  std::expected<void, std::string> can_research(ResearchArea area) const;
  std::expected<void, std::string> start_research(ResearchArea area);
  // Once per game minute: completes the active project at its end.
  void process_research();
  std::optional<double> research_progress() const;  // 0 to 1

  // Daily tasks (daily.cpp).
  // Called every frame with the local day number (1 Jan of year 1 = day 1).
  void refresh_daily_tasks(int32_t day);
  // The set that would be drawn for the day; changes nothing.
  std::vector<daily::DailyTask> draw_daily_tasks(int32_t day) const;
  void task_event(const daily::TaskEvent& event);
  std::expected<void, std::string> claim_task(uint64_t index);
  void pay_reward(int64_t reward_cash, uint64_t reward_xp, std::string_view title, std::string_view text);
  // (all-done bonus, streak bonus) at the current level.
  std::pair<design::Reward, design::Reward> daily_bonus_preview() const;
  uint64_t daily_ready_to_claim() const;
  uint64_t task_target(const design::TaskDef& entry) const;
  design::Reward task_reward(const design::TaskDef& entry) const;
  // A reward grown for the level that `experience` gives.
  static design::Reward scaled(uint64_t experience, double growth, int64_t reward_cash, uint64_t reward_xp);
  // --- end progression ---

  // --- network ---
  // Airport holdings and routes (holdings.cpp, network.cpp), the new game and
  // registrations (setup.cpp).

  // What the new-game form hands over. Lives here so GameState can name it;
  // engine::setup::NewGameConfig is the name everyone else uses.
  struct NewGameConfig {
    std::string name;  // as typed; trimmed when the game is built
    std::string code;  // as typed
    uint64_t home_airport = 0;
    Difficulty difficulty = Difficulty::Normal;
    std::array<uint8_t, 3> color{};
  };

  // Holdings. Operations refuse with a message and then change nothing.
  std::expected<void, std::string> establish_base(uint64_t airport);
  std::expected<void, std::string> buy_gate(uint64_t airport);
  std::expected<void, std::string> lease_gate(uint64_t airport);
  std::expected<void, std::string> release_gate(uint64_t airport);
  std::expected<void, std::string> buy_slots(uint64_t airport, uint32_t count);
  std::expected<void, std::string> upgrade_facility(uint64_t airport, uint8_t facility);
  uint32_t available_gates(uint64_t airport) const;  // 0 for an unknown row
  uint32_t available_slots(uint64_t airport) const;  // 0 for an unknown row
  uint32_t max_bases() const;
  uint32_t next_base_level() const;
  int64_t facility_cost(uint64_t airport, uint8_t facility) const;  // 0 at the top level
  uint32_t handling_capacity(uint64_t airport) const;                // passengers a day
  // Passengers handled at a base today; 0 for another day's count or without a holding.
  uint32_t handled_today(uint64_t airport) const;
  // Departures per weekday (Monday first) the recurring entries need there.
  std::array<uint32_t, 7> slot_usage(uint64_t airport) const;
  uint32_t one_off_usage(uint64_t airport, uint32_t day) const;

  // Routes.
  std::expected<void, std::string> validate_route(uint64_t origin, uint64_t dest) const;
  std::expected<uint32_t, std::string> open_route(uint64_t origin, uint64_t dest);
  // Checks nothing; both rows must be valid. Charges the route fee when asked.
  uint32_t create_route(uint64_t origin, uint64_t dest, bool charge);
  std::expected<void, std::string> close_route(uint32_t route_id);
  // Clamped to the route's price guide; an unknown route is refused.
  std::expected<void, std::string> set_route_prices(uint32_t route_id, const Prices& prices);
  std::expected<void, std::string> check_type_for_pair(std::string_view type_code, uint64_t origin,
                                                       uint64_t dest) const;
  std::expected<void, std::string> check_aircraft_for_route(uint32_t aircraft_id, uint32_t route_id) const;
  // The first route between the two airports, either direction.
  std::optional<uint32_t> find_route(uint64_t a, uint64_t b) const;
  // Bases and route ends, ascending, without duplicates.
  std::vector<uint64_t> served_airports() const;

  // New game (setup.cpp). The configuration must have passed
  // engine::setup::validate_config.
  static GameState new_game(const NewGameConfig& config);
  // A registration of the home country that no aircraft of the fleet carries.
  std::string new_registration(rng::Rng& rng) const;
  // --- end network ---
  // --- market ---
  // Demand, flight and route economics, rotation timing (demand.cpp,
  // economics.cpp, rotation.cpp). The record types live here so GameState can
  // name them; everyone else uses the aliases engine::demand::PriceGuide,
  // BookingCtx, PoolContents, Bookings; engine::economics::FlightParams,
  // FlightEconomics, RouteEstimate; engine::schedule::RotationPlan.

  // Reference fares of an airport pair, Y J F.
  struct PriceGuide {
    std::array<double, CLASS_COUNT> base{};    // what the airline is advised to charge
    std::array<double, CLASS_COUNT> market{};  // the going fare of the rivals
    std::array<double, CLASS_COUNT> low{};     // market x 0.82
    std::array<double, CLASS_COUNT> high{};    // base x 1.3
    double cargo = 0.0;                        // per kg
    friend bool operator==(const PriceGuide&, const PriceGuide&) = default;
  };
  // What the booking of one flight needs.
  struct BookingCtx {
    uint8_t dir = 0;  // 0 origin -> dest, 1 back
    std::array<double, CLASS_COUNT> appeal{1.0, 1.0, 1.0};
    double cum_share = 1.0;  // share of the direction's day demand released up to this flight
    uint32_t route_id = 0;
    uint32_t day = 0;  // game day of the actual departure
    std::array<uint32_t, CLASS_COUNT> seats{};  // all zero for a freighter
    uint32_t cargo_capacity = 0;
    bool freighter = false;
    friend bool operator==(const BookingCtx&, const BookingCtx&) = default;
  };
  // What is still bookable on one route direction and day.
  struct PoolContents {
    std::array<double, CLASS_COUNT> pax{};
    double cargo = 0.0;
    friend bool operator==(const PoolContents&, const PoolContents&) = default;
  };
  struct Bookings {
    std::array<uint32_t, CLASS_COUNT> pax{};
    uint32_t cargo_kg = 0;
    friend bool operator==(const Bookings&, const Bookings&) = default;
  };
  // One flight handed to the economics model.
  struct FlightParams {
    std::string type_code;  // an unknown code is priced as the ATR 72-600
    uint64_t origin = 0;
    uint64_t dest = 0;
    double distance_km = 0.0;
    Prices prices;
    double condition = 100.0;  // percent
    double age_years = 0.0;
    std::array<uint32_t, CLASS_COUNT> pax{};  // carried Y, J, F
    uint32_t cargo_kg = 0;
    uint32_t seats = 0;  // the cabin's seat count; sets the cabin crew
    bool winglets = false;
    bool wifi = false;
    bool premium_seats = false;
    bool ferry = false;  // empty positioning flight: no load, no revenue
  };
  // Every figure of one flight in floating point; costs are positive.
  struct FlightEconomics {
    double block_hours = 0.0;
    double fuel_kg = 0.0;
    double fuel = 0.0;
    double landing = 0.0;
    double airport = 0.0;
    double crew = 0.0;
    double maintenance = 0.0;
    double operations = 0.0;
    std::array<double, CLASS_COUNT> ticket{};
    double ancillary = 0.0;
    double cargo = 0.0;

    double revenue() const;
    double costs() const;  // fuel + landing + airport + crew + maintenance + operations
    double profit() const;
    // Money lines rounded to whole units (fuel_kg kept); profit of the rounded lines.
    FlightFinancials to_financials() const;
    friend bool operator==(const FlightEconomics&, const FlightEconomics&) = default;
  };
  // What one flight of a type and cabin would carry and earn on a pair today.
  struct RouteEstimate {
    double distance_km = 0.0;
    std::array<double, CLASS_COUNT> market{};    // the day's market demand
    std::array<double, CLASS_COUNT> captured{};  // the day's demand won at the given fares
    FlightEconomics econ;                        // one flight at the expected load
    uint32_t block_min = 0;
    std::array<uint32_t, CLASS_COUNT> pax{};     // expected on one flight
    uint32_t cargo_kg = 0;
    uint32_t competitors = 0;
  };
  // Timing of one rotation, minutes counted from the outbound departure.
  struct RotationPlan {
    uint32_t block_min = 0;       // one leg
    uint32_t turnaround_min = 0;  // minimum ground time
    uint32_t out_depart = 0;      // always 0
    uint32_t out_arrive = 0;      // = block_min
    uint32_t return_depart = 0;
    uint32_t return_arrive = 0;   // = return_depart + block_min
    uint32_t rotation_min = 0;    // until the aircraft is ready again at the origin
    friend bool operator==(const RotationPlan&, const RotationPlan&) = default;
  };

  // Demand (demand.cpp). Read-only and recomputed on every call, except
  // take_bookings, which consumes the route's demand pool.
  std::array<double, CLASS_COUNT> market_demand(uint64_t a, uint64_t b, uint32_t day) const;
  std::array<double, CLASS_COUNT> captured_demand_between(uint64_t from, uint64_t to, uint32_t day,
                                                          int32_t competitor_delta, const Prices& prices,
                                                          double popularity) const;
  double captured_cargo_between(uint64_t from, uint64_t to, uint32_t day, int32_t competitor_delta,
                                double cargo_price) const;
  double campaign_demand_bonus() const;
  uint32_t route_competitors(uint32_t route_id) const;   // 0 for an unknown route
  PriceGuide route_price_guide(uint32_t route_id) const;  // all zero for an unknown route
  // None for a ferry, a flight without route, or a missing route or aircraft.
  std::optional<BookingCtx> booking_ctx(const Flight& flight) const;
  PoolContents pool_contents(const BookingCtx& ctx) const;
  Bookings compute_bookings(const BookingCtx& ctx, const PoolContents& contents) const;
  // Books a flight (live or archived) and consumes its route's pool; zeros
  // and no change when it has no booking context.
  Bookings take_bookings(uint32_t flight_id);
  Bookings estimate_bookings(uint32_t flight_id) const;
  // Whether an aircraft of this type takes cargo bookings: a freighter always,
  // a passenger aircraft once the cargo feature is open. The booking and every
  // forecast ask this one rule, so a forecast never counts cargo a flight
  // would not carry.
  bool books_cargo(const data::aircraft::AircraftType& type) const;
  bool books_cargo(bool freighter) const;

  // Economics (economics.cpp).
  FlightEconomics flight_economics(const FlightParams& params) const;
  RouteEstimate route_estimate(uint64_t origin, uint64_t dest, std::string_view type_code, const Cabin& cabin,
                               const Prices& prices) const;

  // Rotation timing (rotation.cpp). (return departure offset, rotation length);
  // none when the aircraft or the route is missing.
  std::optional<std::pair<uint32_t, uint32_t>> rotation_offsets(uint32_t aircraft_id, uint32_t route_id,
                                                                uint32_t extra_ground_min) const;
  std::expected<RotationPlan, std::string> plan_rotation(uint32_t aircraft_id, uint32_t route_id,
                                                         uint32_t dep_minute_of_day,
                                                         uint32_t extra_ground_min) const;
  // --- end market ---

  // --- finance ---
  // Daily finance, day reports, valuation and period reports (finance.cpp),
  // loans (loans.cpp), campaigns and route loss warnings (campaigns.cpp),
  // performance queries (queries.cpp). The record types live here so GameState
  // can name them; everyone else uses the aliases engine::finance::Payment,
  // LoanQuote, PeriodKind and PeriodReport.

  // One day's instalment of a loan.
  struct Payment {
    int64_t interest = 0;
    int64_t principal = 0;
    friend bool operator==(const Payment&, const Payment&) = default;
  };
  // The bank's offer for an amount and term.
  struct LoanQuote {
    double annual_rate = 0.0;
    int64_t daily_payment = 0;
    int64_t total = 0;  // term_days x daily_payment
    friend bool operator==(const LoanQuote&, const LoanQuote&) = default;
  };
  enum class PeriodKind : uint8_t { Daily, Weekly, Monthly };
  // The day reports of one day, week or month added up.
  struct PeriodReport {
    std::string label;
    std::array<int64_t, TX_CATEGORY_COUNT> cats{};
    uint64_t pax = 0;
    uint64_t cargo_kg = 0;
    uint32_t first_day = 0;
    uint32_t last_day = 0;
    uint32_t flights = 0;
    uint32_t on_time = 0;
    uint32_t delayed = 0;
    uint32_t cancelled = 0;

    int64_t revenue() const;             // categories 0-3
    int64_t operating_expenses() const;  // -(categories 4-18): costs as a positive number
    int64_t operating_profit() const;    // categories 0-18
    double operating_margin() const;     // profit / revenue; 0 below 1 of revenue
    int64_t cash_flow() const;           // every category: all the cash that moved
    friend bool operator==(const PeriodReport&, const PeriodReport&) = default;
  };

  // Daily finance and day reports. The minute step holds the clock on the
  // ended day's last minute while these run, so every posting lands there.
  void process_daily_finance();
  // The loans' share of the daily finance; does nothing without loans.
  void pay_loans();
  // Closing figures of the day; creates its report when the day had none.
  void snapshot_day_report(uint32_t day);
  int64_t gate_lease_cost(uint64_t airport) const;  // 0 without a holding
  static int64_t gate_lease_per_day(uint64_t airport);  // one leased gate; 0 for an unknown row
  int64_t facility_upkeep(uint64_t airport) const;  // 0 without a holding
  int64_t airport_daily_costs(uint64_t airport) const;

  // Valuation and period reports. Read-only.
  int64_t valuation() const;
  double share_price() const;  // valuation / 10,000,000
  int64_t total_assets() const;
  // `offset` whole periods before the one holding today.
  PeriodReport period_report(PeriodKind kind, uint32_t offset) const;

  // Loans.
  std::expected<LoanQuote, std::string> loan_quote(int64_t amount, uint32_t term_days) const;
  // The new loan's id.
  std::expected<uint32_t, std::string> take_loan(int64_t amount, uint32_t term_days);
  // Pays the whole remaining balance now.
  std::expected<void, std::string> repay_loan(uint32_t loan_id);
  int64_t credit_limit() const;  // never negative
  static Payment next_payment(const Loan& loan);
  int64_t total_loan_balance() const;

  // Campaigns and the midnight route loss check.
  std::expected<void, std::string> start_campaign(CampaignKind kind);
  // The first running campaign of the kind.
  std::optional<Campaign> active_campaign(CampaignKind kind) const;
  void route_loss_warnings();

  // Performance queries. Today is minute / 1,440; unknown ids give 0 or none.
  int64_t route_profit_7d(uint32_t route_id) const;
  uint32_t route_flights_7d(uint32_t route_id) const;
  std::optional<double> route_load_factor(uint32_t route_id) const;
  std::optional<double> today_load_factor() const;
  std::optional<double> route_on_time_rate(uint32_t route_id) const;
  std::optional<double> today_on_time_rate() const;
  std::optional<double> aircraft_load_factor(uint32_t aircraft_id) const;
  // Six (label, reputation points a day) pairs in a fixed order.
  std::vector<std::pair<std::string_view, double>> reputation_breakdown() const;
  std::expected<void, std::string> set_auto_maint_threshold(uint32_t aircraft_id, double threshold);
  // --- end finance ---

  // --- save ---
  // The consistency check every freshly decoded save passes before play
  // (loaded_check.cpp). Answers the first problem's text and then changes
  // nothing; on success caps the research levels at 3 and raises the id
  // counters past every id in use.
  std::expected<void, std::string> validate_loaded();
  // --- end save ---

  // --- flights ---
  // Schedules, rotations and flight generation (schedule.cpp), the flight
  // life cycle (flights.cpp) and flight completion (completion.cpp). The record
  // types live here so GameState can name them; everyone else uses the aliases
  // engine::schedule::Reject and engine::schedule::WeekBlock.

  // Why a schedule entry was refused.
  struct Reject {
    bool slot_shortage = false;  // only the airport-slot rule sets it
    std::string message;
    static Reject from(std::string text) { return Reject{false, std::move(text)}; }
    friend bool operator==(const Reject&, const Reject&) = default;
  };
  // One bar of an aircraft's weekly timeline, in week minutes (Monday 00:00 = 0).
  struct WeekBlock {
    uint32_t start = 0;
    uint32_t end = 0;  // exclusive, at most 10,080
    uint32_t schedule_id = 0;
    uint32_t route_id = 0;
    uint8_t kind = 0;  // 0 outbound flight, 1 return flight, 2 ground time
    friend bool operator==(const WeekBlock&, const WeekBlock&) = default;
  };

  // Schedules. `once_at` makes a one-off entry; otherwise `days` (Monday
  // first) make it recurring. Only add_entry (and the three built on it) and
  // remove_schedule change the game.
  std::expected<RotationPlan, Reject> validate_inner(uint32_t aircraft_id, uint32_t route_id, uint32_t dep_minute,
                                                     const std::array<bool, 7>& days, uint32_t extra_ground_min,
                                                     std::optional<uint64_t> once_at) const;
  std::expected<RotationPlan, std::string> validate_schedule(uint32_t aircraft_id, uint32_t route_id,
                                                             uint32_t dep_minute, const std::array<bool, 7>& days,
                                                             uint32_t extra_ground_min,
                                                             std::optional<uint64_t> once_at) const;
  // The new entry's id; its flights within the horizon exist on return.
  std::expected<uint32_t, std::string> add_entry(uint32_t aircraft_id, uint32_t route_id, uint32_t dep_minute,
                                                 const std::array<bool, 7>& days, uint32_t extra_ground_min,
                                                 std::optional<uint64_t> once_at);
  std::expected<uint32_t, std::string> add_schedule(uint32_t aircraft_id, uint32_t route_id, uint32_t dep_minute,
                                                    const std::array<bool, 7>& days, uint32_t extra_ground_min);
  std::expected<uint32_t, std::string> add_one_off(uint32_t aircraft_id, uint32_t route_id, uint64_t departure,
                                                   uint32_t extra_ground_min);
  // The first five-minute mark, within a day of searching, at which a
  // one-off passes validation.
  std::expected<uint64_t, std::string> earliest_departure(uint32_t aircraft_id, uint32_t route_id,
                                                          const DepartureAsk& ask = {}) const;
  // What that search reads of the whole schedule, worked out in one walk:
  // each entry's rotation figures (return offset, length; none when its
  // aircraft or route is gone), at each airport the departures the
  // recurring entries take there on each weekday, and the airport and day
  // of each one-off departure. Valid until the schedule, the fleet or the
  // routes change; a caller searching for many aircraft works it out once
  // instead of once a search.
  struct ScheduleFacts {
    std::vector<std::optional<std::pair<uint32_t, uint32_t>>> offsets;
    std::vector<std::pair<uint64_t, std::array<uint32_t, 7>>> usage;  // by airport, in no order
    std::vector<std::pair<uint64_t, uint64_t>> one_off_days;
    // The usage at an airport (zeros where nothing departs).
    std::array<uint32_t, 7> usage_at(uint64_t airport) const;
    // Counts the entry at `n`; entries are counted in list order, so a
    // search that has just appended one brings the facts up to date by
    // counting the newest.
    void count(const GameState& g, std::size_t n);
  };
  ScheduleFacts schedule_facts() const;
  std::expected<uint64_t, std::string> earliest_departure(uint32_t aircraft_id, uint32_t route_id,
                                                          const ScheduleFacts& facts,
                                                          const DepartureAsk& ask = {}) const;
  std::expected<uint32_t, std::string> depart_now(uint32_t aircraft_id, uint32_t route_id);
  std::expected<void, std::string> remove_schedule(uint32_t schedule_id);
  std::vector<WeekBlock> week_blocks(uint32_t aircraft_id) const;
  std::optional<uint64_t> next_departure(uint32_t aircraft_id) const;
  std::optional<uint32_t> last_route_of(uint32_t aircraft_id) const;
  // The same for every aircraft, in one walk over the flights and the
  // schedule: by the aircraft's place in `aircraft` (an id given twice
  // counts for the first).
  std::vector<std::optional<uint64_t>> next_departures() const;
  std::vector<std::optional<uint32_t>> last_routes() const;
  // Pointers into `schedules`, valid until the list changes.
  std::vector<const ScheduleEntry*> schedules_for(uint32_t aircraft_id) const;
  // Hourly and after add_entry: flights for the next 48 hours; retires
  // finished one-off entries.
  void generate_flights();

  // Flight life cycle. The minute step calls process_flights_with once a
  // minute, after the hourly generate_flights and auto_ferry_home.
  void process_flights_with(rng::Rng& rng);
  // Works on a flight list. The new total delay, or 0 for an unknown id.
  static uint32_t delay_flight(std::vector<Flight>& list, uint32_t flight_id, uint32_t minutes, std::string reason);
  // Only a scheduled, delayed or boarding flight is cancelled.
  void cancel_flight(uint32_t flight_id, std::string_view reason);
  // Only a boarding flight departs.
  void depart_flight(uint32_t flight_id);
  // When the aircraft is, or will be, ready to leave the airport.
  std::optional<uint64_t> aircraft_ready_at(uint32_t aircraft_id, uint64_t airport) const;
  // Whether the outbound leg before this return leg was cancelled.
  bool outbound_cancelled(const Flight& flight) const;
  // At most once a game day.
  void warn_staff_shortage(uint32_t free_pilots, uint32_t free_cabin, const Flight& flight);
  // Share of the block time flown, 0 to 1; none unless departed or in flight.
  std::optional<double> flight_progress(uint32_t flight_id) const;
  // The aircraft's first live flight that is boarding, departed or in the air.
  const Flight* active_flight_of(uint32_t aircraft_id) const;

  // Landing: books the flight's money and everything that follows from it.
  void complete_flight(uint32_t flight_id);
  // --- end flights ---

  // --- clock ---
  // The minute step and the game speed (clock.cpp); the daily drifts and the
  // world events (events.cpp). Every random draw of a step comes from the
  // generator passed in, in a fixed order, so a seed replays a game.

  // One game minute: the midnight block, the full hour, the flight steps,
  // maintenance, research, training and the end of events, in that order.
  void step_minute_with(rng::Rng& rng);
  void advance_with(uint64_t minutes, rng::Rng& rng);
  // Steps with the calling thread's generator.
  void advance(uint64_t minutes);
  // The midnight block, run by the step that reaches a day boundary.
  void on_new_day_with(rng::Rng& rng);
  // 1, 2, 4 or 8; 4 and 8 behind their feature gates.
  std::expected<void, std::string> set_speed(uint8_t speed);
  // Halves a speed the gates no longer allow.
  void clamp_speed();
  std::expected<void, std::string> can_skip_time() const;

  // Midnight: aircraft age, route popularity and reputation.
  void apply_daily_drifts();
  // Midnight, after the drifts: the fuel index's random walk, then the
  // chance of one world event.
  void walk_fuel_index(rng::Rng& rng);
  void roll_world_event(rng::Rng& rng);
  void start_competitor_event(uint32_t route_id, bool entering);
  // Announces the newest event.
  void notify_last_event();
  // Every minute, last: ends the events and campaigns whose time is over.
  void expire_events();
  // --- end clock ---
};

}  // namespace engine::state

// The fleet: buying, leasing, selling and returning aircraft, their resale
// value, gate capacity, upgrades and cabin refits, ferries home and transfers
// between bases.
#include "engine/fleet.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "data/aircraft.hpp"
#include "data/airports.hpp"
#include "engine/flights.hpp"
#include "engine/format.hpp"
#include "engine/geo.hpp"
#include "engine/maintenance.hpp"
#include "engine/num.hpp"
#include "engine/state.hpp"

namespace engine::fleet {

using data::aircraft::AircraftType;
using state::Cabin;
using state::UpgradeKind;
using state::Upgrades;

// An unknown type gets an empty cabin rather than an error; validate_cabin is where such a code is
// refused.
Cabin default_cabin(std::string_view type_code) {
  const AircraftType* t = data::aircraft::try_aircraft_type(type_code);
  return t ? t->default_cabin : Cabin{};
}

// Success carries no value, and failure carries the text to show. A freighter must have no seats
// at all, while a passenger aircraft needs at least one unit and at most max_seats. By the weights
// in the message, 100 economy, 10 business and 4 first class seats take 100 + 20 + 12 = 132 units.
std::expected<void, std::string> validate_cabin(std::string_view type_code, const Cabin& cabin) {
  const AircraftType* t = data::aircraft::try_aircraft_type(type_code);
  if (!t) return std::unexpected(fmt::format("Unknown aircraft type {}.", type_code));
  if (t->is_freighter()) {
    // Each class on its own: a sum could wrap to zero.
    if (cabin.y != 0 || cabin.j != 0 || cabin.f != 0)
      return std::unexpected(fmt::format("The {} is a freighter and cannot have passenger seats.", t->name));
    return {};
  }
  const uint64_t units = cabin_units(cabin);
  if (units == 0) return std::unexpected(std::string(NO_SEATS_MESSAGE));
  if (units > t->max_seats)
    return std::unexpected(fmt::format(
        "That cabin needs {} space units but the {} has {} (business seats take 2, first class 3).", units, t->name,
        t->max_seats));
  return {};
}

// Winglets depend on the airframe alone, so a jet freighter can have them, but turboprops and
// types of size class 1 cannot. The other upgrades concern passengers and are ruled out for
// freighters only.
bool upgrade_offered(const AircraftType& type, UpgradeKind k) {
  if (k == UpgradeKind::Winglets) return type.category != data::aircraft::Category::Turboprop && type.size_class != 1;
  return !type.is_freighter();
}

bool has_upgrade(const Upgrades& u, UpgradeKind k) {
  switch (k) {
    case UpgradeKind::Winglets: return u.winglets;
    case UpgradeKind::Wifi: return u.wifi;
    case UpgradeKind::PremiumSeats: return u.premium_seats;
  }
  // Reached only by a value outside the three kinds, which counts as not installed.
  return false;
}

// Only raises the flag: price, availability and maintenance state are checked in install_upgrade,
// and no kind is ever cleared here.
void set_upgrade(Upgrades& u, UpgradeKind k) {
  switch (k) {
    case UpgradeKind::Winglets: u.winglets = true; break;
    case UpgradeKind::Wifi: u.wifi = true; break;
    case UpgradeKind::PremiumSeats: u.premium_seats = true; break;
  }
}

// Rounded here, before the deposit is worked out from it, so the deposit follows the daily rate
// that is really charged.
int64_t lease_per_day(int64_t price) { return num::round_i64(static_cast<double>(price) * LEASE_RATE_PER_DAY); }

}  // namespace engine::fleet

namespace engine::state {

namespace {

using data::airports::iata_of;

using data::aircraft::AircraftType;
using data::aircraft::Category;
using data::airports::AIRPORT_COUNT;
using data::airports::AIRPORTS;
using design::Feature;

// A row outside the table has a runway of 0, so every type that needs any runway at all is refused
// there.
uint32_t runway_at(uint64_t row) { return row < AIRPORT_COUNT ? AIRPORTS[static_cast<std::size_t>(row)].runway_m : 0; }

// Anything not yet finished, from a scheduled flight to one in the air. It is wider than
// is_underway, which decides whether a sale must wait.
bool is_open(FlightStatus s) { return s != FlightStatus::Landed && s != FlightStatus::Cancelled; }

using flights::is_underway;

bool contains(const std::vector<uint64_t>& rows, uint64_t row) {
  return std::find(rows.begin(), rows.end(), row) != rows.end();
}

}  // namespace

// ---------------------------------------------------------------------------
// Acquisition
// ---------------------------------------------------------------------------

bool GameState::has_gate_capacity(uint64_t airport) const {
  // Answers whether one more aircraft can be based here. Without a holding there are no gates, so
  // the answer is no.
  const AirportHolding* h = holding(airport);
  if (!h) return false;
  uint64_t occupied = 0;
  // Transfers on their way in already hold a place.
  for (const Flight& f : flights) {
    // Counts only ferries of aircraft based elsewhere. One flying home to this base is already
    // counted by the loop over the fleet, and would otherwise take two places. An aircraft being
    // transferred away still counts here until its base changes, so for that time it holds a place
    // at both ends.
    if (!f.ferry || f.dest != airport || !is_open(f.status)) continue;
    const Aircraft* a = aircraft_by_id(f.aircraft_id);
    if (a && a->base != airport) ++occupied;
  }
  for (const Aircraft& a : aircraft)
    if (a.base == airport) ++occupied;
  const uint64_t gates = uint64_t{h->gates_owned} + h->gates_leased;
  // Strictly less, because the newcomer needs a place too: at two aircraft a gate, 2 gates give 4
  // places, so 3 occupied still leaves room and 4 does not. The gates are added in 64 bits, so the
  // sum cannot wrap.
  return occupied < fleet::AIRCRAFT_PER_GATE * gates;
}

std::expected<const AircraftType*, std::string> GameState::check_acquisition(std::string_view code, uint64_t base,
                                                                             const Cabin& cabin) const {
  // The checks buying and leasing share. Nothing is changed, and the first one that fails gives
  // the message. Cash is left to the callers, since a purchase needs the full price and a lease
  // only the deposit. On success the pointer is never null.
  const AircraftType* t = data::aircraft::try_aircraft_type(code);
  if (!t) return refuse(fmt::format("Unknown aircraft type {}.", code));
  const uint32_t required = type_required_level(code);
  const uint32_t level = airline_level();
  if (required > level)
    return refuse(fmt::format("The {} unlocks at airline level {} (you are level {}).", t->name, required, level));
  if (t->is_freighter())
    if (auto ok = require(Feature::Cargo); !ok) return refuse(ok.error());
  // The type's standard layout is open to everyone; only a layout that differs needs the custom
  // cabin feature.
  if (cabin != t->default_cabin)
    if (auto ok = require(Feature::CustomCabin); !ok) return refuse(ok.error());
  if (base >= AIRPORT_COUNT) return refuse("Unknown airport.");
  if (!contains(bases(), base)) return refuse(fmt::format("{} is not one of your bases.", iata_of(base)));
  if (!has_gate_capacity(base))
    return refuse(fmt::format(
        "No gate capacity at {}: every gate parks two based aircraft. Buy or lease another gate first.", iata_of(base)));
  if (auto ok = fleet::validate_cabin(code, cabin); !ok) return refuse(ok.error());
  return t;
}

// Builds the record and nothing more: no checks and no payment, so callers must run
// check_acquisition and their cash test first and post the cost afterwards. It returns the id
// rather than a pointer, because later additions to the vector can move the records.
uint32_t GameState::add_new_aircraft(const AircraftType& type, uint64_t base, const Cabin& cabin,
                                     const Ownership& ownership) {
  Aircraft a;
  a.id = take_id();
  a.type_id = std::string(type.code);
  a.registration = new_registration(rng::thread_rng());
  a.ownership = ownership;
  // Set to the catalogue price for leased aircraft as well: return_lease works out its early
  // return fee from it.
  a.purchase_price = type.price;
  a.acquired_at = minute;
  a.age_at_acquisition = 0.0;
  a.condition = 100.0;
  // Base and location start out equal, so the new aircraft can go straight to an upgrade, a refit
  // or a transfer, which all demand that it is at its base.
  a.base = base;
  a.location = base;
  a.cabin = cabin;
  a.auto_maint_threshold = 40.0;
  a.add_log(minute, "Delivered to the fleet");
  // Read before the record is moved into the fleet.
  const uint32_t id = a.id;
  aircraft.push_back(std::move(a));
  add_xp(fleet::NEW_AIRCRAFT_XP);
  return id;
}

// Every refusal comes before the first change, so a failed purchase leaves the fleet and the
// ledger as they were. Cash exactly equal to the price is enough.
std::expected<uint32_t, std::string> GameState::buy_aircraft(std::string_view code, uint64_t base,
                                                             const Cabin& cabin) {
  auto checked = check_acquisition(code, base, cabin);
  if (!checked) return refuse(checked.error());
  const AircraftType& t = **checked;
  if (cash < t.price) return refuse(fmt::format("Not enough cash: the {} costs {}.", t.name, fmt_money_full(t.price)));

  // The aircraft joins the fleet before the payment is posted, since the posting carries its id
  // and its new registration.
  const uint32_t id = add_new_aircraft(t, base, cabin, Owned{});
  const std::string reg = aircraft_by_id(id)->registration;
  post(TxCategory::AircraftPurchase, -t.price, fmt::format("Purchase of {} {}", t.name, reg), id);
  notify(NoteLevel::Success, NoteCategory::Fleet, "Aircraft purchase completed",
         fmt::format("{} {} has joined the fleet at {}.", t.name, reg, iata_of(base)));
  return id;
}

// Follows the same order as buy_aircraft, behind the leasing feature. Only the deposit has to be
// covered now; the daily rate is charged by process_daily_finance.
std::expected<uint32_t, std::string> GameState::lease_aircraft(std::string_view code, uint64_t base,
                                                              const Cabin& cabin) {
  if (auto ok = require(Feature::Leasing); !ok) return refuse(ok.error());
  auto checked = check_acquisition(code, base, cabin);
  if (!checked) return refuse(checked.error());
  const AircraftType& t = **checked;
  const int64_t per_day = fleet::lease_per_day(t.price);
  const int64_t deposit = fleet::lease_deposit(per_day);
  if (cash < deposit)
    return refuse(fmt::format("Not enough cash: the lease deposit for the {} is {}.", t.name, fmt_money_full(deposit)));

  // The rate and the deposit are stored with the aircraft, so later charges and the refund use the
  // terms agreed today. The current minute starts the period in which a return costs a fee.
  const uint32_t id = add_new_aircraft(t, base, cabin, Leased{per_day, deposit, minute});
  const std::string reg = aircraft_by_id(id)->registration;
  post(TxCategory::LeaseDeposit, -deposit, fmt::format("Lease deposit {} {}", t.name, reg), id);
  notify(NoteLevel::Success, NoteCategory::Fleet, "Aircraft lease started",
         fmt::format("{} {} is leased and based at {}.", t.name, reg, iata_of(base)));
  return id;
}

// ---------------------------------------------------------------------------
// Disposal
// ---------------------------------------------------------------------------

namespace {

// Resale of one aircraft record, so the fleet total walks the list once.
int64_t resale_of(const Aircraft& a, double age) {
  // A leased aircraft is not the airline's to sell. Its deposit counts in the valuation instead.
  if (is_leased(a.ownership)) return 0;
  // The price is cut once for being used, then by a yearly factor raised to the age, where part
  // years count. Condition moves the last factor between 0.5 and 1: 100 gives 1.0, 50 gives 0.75
  // and 0 gives 0.5.
  const double value = static_cast<double>(a.purchase_price) * fleet::RESALE_NEW * std::pow(fleet::RESALE_YEARLY, age) *
                       (a.condition * 0.5 / 100.0 + 0.5);
  return num::round_i64(value);
}

}  // namespace

int64_t GameState::resale_value(uint32_t aircraft_id) const {
  const Aircraft* a = aircraft_by_id(aircraft_id);
  if (!a) return 0;
  return resale_of(*a, age_years(aircraft_id));
}

// Works the age out from each record in place, which saves a lookup by id for every aircraft. The
// formula has to agree with age_years, or the total would differ from the sum of the single resale
// values.
int64_t GameState::fleet_resale_value() const {
  int64_t sum = 0;
  for (const Aircraft& a : aircraft) {
    // The saturating subtraction gives 0 if the acquisition lies ahead of the clock, where a plain
    // one would wrap to an enormous age.
    const double age = a.age_at_acquisition + static_cast<double>(num::sub_sat(minute, a.acquired_at)) / MINUTES_PER_YEAR;
    sum = num::add_sat_i64(sum, resale_of(a, age));
  }
  return sum;
}

// Clears what still names an aircraft about to leave: its schedules and its flights that have not
// started are deleted, and finished flights go to the archive. Flights underway are left alone, so
// callers must first make sure with busy_flying that there are none.
void GameState::remove_aircraft_references(uint32_t aircraft_id) {
  std::erase_if(schedules, [aircraft_id](const ScheduleEntry& e) { return e.aircraft_id == aircraft_id; });
  std::erase_if(flights, [aircraft_id](const Flight& f) {
    return f.aircraft_id == aircraft_id && (f.status == FlightStatus::Scheduled || f.status == FlightStatus::Delayed);
  });
  auto finished = [aircraft_id](const Flight& f) {
    return f.aircraft_id == aircraft_id && (f.status == FlightStatus::Landed || f.status == FlightStatus::Cancelled);
  };
  // The archive is only called when there is something to move.
  if (std::any_of(flights.begin(), flights.end(), finished)) flights::archive_flights(*this, finished);
}

namespace {

// The aircraft is boarding or flying. Besides its current flight, any live
// flight of it that is underway counts, so a sale can never leave a flight
// behind that names an aircraft which is gone.
bool busy_flying(const GameState& g, const Aircraft& a) {
  if (a.current_flight) return true;
  return std::any_of(g.flights.begin(), g.flights.end(),
                     [&](const Flight& f) { return f.aircraft_id == a.id && is_underway(f.status); });
}

// Invalidates pointers and references into the fleet, so callers copy what they still need
// beforehand.
void erase_aircraft(std::vector<Aircraft>& fleet, uint32_t id) {
  std::erase_if(fleet, [id](const Aircraft& a) { return a.id == id; });
}

}  // namespace

// Sells an owned aircraft at its resale value and returns the price. All refusals come first;
// after that the order is fixed: copy the facts, drop the references, erase the record, then post
// and notify.
std::expected<int64_t, std::string> GameState::sell_aircraft(uint32_t aircraft_id) {
  const Aircraft* a = aircraft_by_id(aircraft_id);
  if (!a) return refuse("Aircraft not found.");
  if (is_leased(a->ownership))
    return refuse(fmt::format("{} is leased. Return the lease instead of selling it.", a->registration));
  if (busy_flying(*this, *a))
    return refuse(fmt::format("{} is boarding or flying and cannot be sold right now.", a->registration));

  // Copied now because a points into the fleet and is no longer valid once the record is erased.
  // The price is taken here for the same reason: for a missing aircraft, resale_value gives 0.
  const std::string reg = a->registration;
  const std::string name(ac_type(*a).name);
  const int64_t price = resale_value(aircraft_id);
  remove_aircraft_references(aircraft_id);
  erase_aircraft(aircraft, aircraft_id);
  post(TxCategory::AircraftSale, price, fmt::format("Sale of {} {}", name, reg), aircraft_id);
  notify(NoteLevel::Info, NoteCategory::Fleet, "Aircraft sold",
         fmt::format("{} {} was sold for {}.", name, reg, fmt_money_full(price)));
  return price;
}

// Ends a lease, with a fee when it is returned early. As in sell_aircraft, everything needed later
// is copied before the record goes; the lease pointer looks into that same record and ends with
// it.
std::expected<void, std::string> GameState::return_lease(uint32_t aircraft_id) {
  const Aircraft* a = aircraft_by_id(aircraft_id);
  if (!a) return refuse("Aircraft not found.");
  const Leased* lease = lease_of(a->ownership);
  if (!lease) return refuse(fmt::format("{} is owned, not leased. Sell it instead.", a->registration));
  if (busy_flying(*this, *a))
    return refuse(fmt::format("{} is boarding or flying and cannot be returned yet.", a->registration));

  const std::string reg = a->registration;
  const int64_t deposit = lease->deposit;
  // A return exactly at the limit is no longer early.
  const bool early = num::sub_sat(minute, lease->since) < fleet::EARLY_RETURN_MINUTES;
  const int64_t fee = early ? num::round_i64(static_cast<double>(a->purchase_price) * fleet::EARLY_RETURN_FEE) : 0;
  remove_aircraft_references(aircraft_id);
  erase_aircraft(aircraft, aircraft_id);
  // The deposit is refunded in full under the category it was paid in, so the two cancel out, and
  // the fee is posted apart. A deposit of 300,000 and a fee of 100,000 give two postings, while
  // the notice names the net 200,000.
  post(TxCategory::LeaseDeposit, deposit, fmt::format("Lease deposit refund {}", reg), aircraft_id);
  if (fee > 0) post(TxCategory::Leasing, -fee, fmt::format("Early lease return fee {}", reg), aircraft_id);
  notify(NoteLevel::Info, NoteCategory::Fleet, "Leased aircraft returned",
         fmt::format("{} was returned to the lessor. Deposit refunded: {}.", reg, fmt_money_full(deposit - fee)));
  return {};
}

// ---------------------------------------------------------------------------
// Upgrades and cabin refits
// ---------------------------------------------------------------------------

int64_t GameState::upgrade_cost(uint32_t aircraft_id, UpgradeKind kind) const {
  const Aircraft* a = aircraft_by_id(aircraft_id);
  if (!a) return 0;
  // Based on the type's catalogue price, not on the price stored with the aircraft: a factor of
  // 0.02 on a type priced 50,000,000 would give 1,000,000.
  return num::round_i64(fleet::upgrade_info(kind).price_factor * static_cast<double>(ac_type(*a).price));
}

// Checks whether the work can start and hands it to start_job. The upgrade flag is not set here,
// so a successful return means the job was started, not that the aircraft already has the upgrade.
std::expected<void, std::string> GameState::install_upgrade(uint32_t aircraft_id, UpgradeKind kind) {
  if (kind == UpgradeKind::Wifi)
    if (auto ok = require(Feature::Wifi); !ok) return refuse(ok.error());
  const Aircraft* a = aircraft_by_id(aircraft_id);
  if (!a) return refuse("Aircraft not found.");
  const AircraftType& t = ac_type(*a);
  const fleet::UpgradeInfo& info = fleet::upgrade_info(kind);
  if (!fleet::upgrade_offered(t, kind)) {
    if (kind == UpgradeKind::Winglets)
      return refuse(fmt::format("Winglets are only available for jets, not the {}.", t.name));
    return refuse(fmt::format("{} only make sense on passenger aircraft, not the {}.", info.label, t.name));
  }
  if (fleet::has_upgrade(a->upgrades, kind))
    return refuse(fmt::format("{} already has {}.", a->registration, info.lower_label));
  if (a->maintenance) return refuse(fmt::format("{} is already in maintenance.", a->registration));
  if (a->current_flight) return refuse(fmt::format("{} is boarding or flying and cannot be upgraded.", a->registration));
  if (a->location != a->base)
    return refuse(fmt::format("{} must be back at its base ({}) to be upgraded.", a->registration, iata_of(a->base)));
  // Worked out once, so the amount checked against cash is the amount the job is given.
  const int64_t cost = upgrade_cost(aircraft_id, kind);
  if (cash < cost) return refuse(fmt::format("Not enough cash: {} cost {}.", info.label, fmt_money_full(cost)));

  // The last two arguments say what the job brings: an upgrade passes no cabin, and a refit passes
  // no upgrade kind.
  start_job(aircraft_id, MaintKind::Upgrade, cost, fleet::UPGRADE_MINUTES, std::nullopt, kind);
  return {};
}

// Charges for every seat added or removed, class by class. Going from 150 economy and 12 business
// to 144 and 16 moves 6 + 4 = 10 seats, although the cabin is only 2 seats smaller.
int64_t GameState::reconfigure_cost(uint32_t aircraft_id, const Cabin& cabin) const {
  const Aircraft* a = aircraft_by_id(aircraft_id);
  if (!a) return 0;
  // Compares before subtracting, because the counts are unsigned and 10 - 12 would wrap. Each
  // difference is widened, so their sum cannot overflow.
  auto diff = [](uint32_t x, uint32_t y) { return x > y ? int64_t{x - y} : int64_t{y - x}; };
  const int64_t moved = diff(cabin.y, a->cabin.y) + diff(cabin.j, a->cabin.j) + diff(cabin.f, a->cabin.f);
  return fleet::REFIT_COST_PER_SEAT * moved;
}

// Runs the same maintenance, flight and base checks as install_upgrade. The new layout goes to
// start_job; the aircraft's cabin is not changed here.
std::expected<void, std::string> GameState::reconfigure_cabin(uint32_t aircraft_id, const Cabin& cabin) {
  if (auto ok = require(Feature::CustomCabin); !ok) return refuse(ok.error());
  const Aircraft* a = aircraft_by_id(aircraft_id);
  if (!a) return refuse("Aircraft not found.");
  if (auto ok = fleet::validate_cabin(a->type_id, cabin); !ok) return refuse(ok.error());
  if (a->maintenance) return refuse(fmt::format("{} is already in maintenance.", a->registration));
  if (a->current_flight) return refuse(fmt::format("{} is boarding or flying and cannot be refitted.", a->registration));
  if (a->location != a->base)
    return refuse(fmt::format("{} must be back at its base ({}) to be refitted.", a->registration, iata_of(a->base)));
  const int64_t cost = reconfigure_cost(aircraft_id, cabin);
  // The aircraft is known to exist by now, so a cost of 0 means that no seat moves.
  if (cost == 0) return refuse("The cabin layout is unchanged.");
  if (cash < cost) return refuse(fmt::format("Not enough cash: the refit costs {}.", fmt_money_full(cost)));

  start_job(aircraft_id, MaintKind::CabinRefit, cost, fleet::REFIT_MINUTES, cabin, std::nullopt);
  return {};
}

// ---------------------------------------------------------------------------
// Ferries and transfers
// ---------------------------------------------------------------------------

uint32_t GameState::push_ferry(uint32_t aircraft_id, uint64_t from, uint64_t to, double distance_km) {
  // Queues an empty flight without checking anything: range, runways, gates and the aircraft's
  // state are up to ferry_home and transfer_aircraft.
  const Aircraft* a = aircraft_by_id(aircraft_id);
  // Falls back to a fixed catalogue row when the aircraft is not found, so that the speed and the
  // pilot count below always have a type to come from.
  const AircraftType& t =
      a ? ac_type(*a) : data::aircraft::AIRCRAFT_TYPES[data::aircraft::FALLBACK_TYPE_ROW];
  Flight f;
  f.id = take_id();
  f.number = fmt::format("{}FERRY", airline.code);
  f.aircraft_id = aircraft_id;
  f.dir = 0;
  f.origin = from;
  f.dest = to;
  f.distance_km = distance_km;
  f.block_min = geo::block_minutes(distance_km, t.cruise_kmh);
  f.sched_dep = minute + fleet::FERRY_LEAD_MINUTES;
  f.status = FlightStatus::Scheduled;
  // This flag is what has_gate_capacity and has_open_ferry look for: it makes a transfer hold its
  // place and stops a second ferry for the same aircraft.
  f.ferry = true;
  f.pilots = t.pilots;
  f.cabin_crew = 0;
  const uint32_t id = f.id;
  flights.push_back(std::move(f));
  return id;
}

namespace {

// An open ferry of the aircraft already exists.
bool has_open_ferry(const GameState& g, uint32_t aircraft_id) {
  return std::any_of(g.flights.begin(), g.flights.end(),
                     [&](const Flight& f) { return f.aircraft_id == aircraft_id && f.ferry && is_open(f.status); });
}

// The distance is shown in whole kilometres but compared unrounded, so 5000.4 km against a range
// of 5000 km is refused with two equal numbers in the text.
std::string out_of_range(uint64_t dest, const AircraftType& t, double distance) {
  return fmt::format("{} is out of range for the {}: {:.0f} km against a range of {} km.", iata_of(dest), t.name,
                     distance, t.range_km);
}

}  // namespace

// Schedules an empty flight from where the aircraft stands to its base and returns the flight's
// id. Gate capacity is not asked for, since an aircraft counts at its base even while it is away.
std::expected<uint32_t, std::string> GameState::ferry_home(uint32_t aircraft_id) {
  const Aircraft* a = aircraft_by_id(aircraft_id);
  if (!a) return refuse("Aircraft not found.");
  const std::string& reg = a->registration;
  if (a->location == a->base) return refuse(fmt::format("{} is already at its base ({}).", reg, iata_of(a->base)));
  if (a->maintenance) return refuse(fmt::format("{} is in maintenance.", reg));
  if (a->grounded) return refuse(fmt::format("{} is grounded. Repair it first, then fly it home.", reg));
  // Both tests are needed: a ferry that is scheduled but has not begun may not be the current
  // flight yet.
  if (a->current_flight || has_open_ferry(*this, aircraft_id))
    return refuse(fmt::format("{} is already flying or waiting for a ferry flight.", reg));
  // Any unfinished flight leaving from here blocks the ferry, which would otherwise take the
  // aircraft away from under it.
  const bool waiting = std::any_of(flights.begin(), flights.end(), [&](const Flight& f) {
    return f.aircraft_id == aircraft_id && is_open(f.status) && f.origin == a->location;
  });
  if (waiting) return refuse(fmt::format("{} still has a flight waiting to leave {}.", reg, iata_of(a->location)));
  const AircraftType& t = ac_type(*a);
  const double distance = geo::airport_distance_km(a->location, a->base);
  if (distance > t.range_km) return refuse(out_of_range(a->base, t, distance));
  // Both runways count, as the aircraft takes off from one and lands on the other.
  if (t.runway_m > runway_at(a->base) || t.runway_m > runway_at(a->location))
    return refuse(fmt::format("The runway is too short for the {}.", t.name));

  const uint64_t from = a->location;
  const uint64_t to = a->base;
  const uint32_t ferry = push_ferry(aircraft_id, from, to, distance);
  // Looked up again because a is a pointer to const and the log has to be written.
  aircraft_by_id(aircraft_id)->add_log(minute, fmt::format("Ferry home to {} scheduled", iata_of(to)));
  return ferry;
}

// Moves an aircraft to another base by scheduling a ferry there. Its base is not changed here, so
// until that happens it still belongs to the old one. Schedules must be removed first, and the
// aircraft has to stand at its present base.
std::expected<uint32_t, std::string> GameState::transfer_aircraft(uint32_t aircraft_id, uint64_t new_base) {
  const Aircraft* a = aircraft_by_id(aircraft_id);
  if (!a) return refuse("Aircraft not found.");
  if (new_base >= AIRPORT_COUNT) return refuse("Unknown airport.");
  if (!contains(bases(), new_base)) return refuse(fmt::format("{} is not one of your bases.", iata_of(new_base)));
  const std::string& reg = a->registration;
  if (new_base == a->base) return refuse(fmt::format("{} is already based at {}.", reg, iata_of(new_base)));
  if (a->location != a->base)
    return refuse(fmt::format("{} must be at its base ({}) to be transferred.", reg, iata_of(a->base)));
  const bool scheduled = std::any_of(schedules.begin(), schedules.end(),
                                     [&](const ScheduleEntry& e) { return e.aircraft_id == aircraft_id; });
  if (scheduled) return refuse(fmt::format("{} still has schedules. Remove them before transferring it.", reg));
  if (a->maintenance) return refuse(fmt::format("{} is in maintenance.", reg));
  if (a->grounded) return refuse(fmt::format("{} is grounded.", reg));
  if (a->current_flight || has_open_ferry(*this, aircraft_id))
    return refuse(fmt::format("{} is already flying or waiting for a ferry flight.", reg));
  const AircraftType& t = ac_type(*a);
  // Measured from the base, which by now is known to be where the aircraft stands.
  const double distance = geo::airport_distance_km(a->base, new_base);
  if (distance > t.range_km) return refuse(out_of_range(new_base, t, distance));
  if (t.runway_m > runway_at(new_base) || t.runway_m > runway_at(a->base))
    return refuse(fmt::format("The runway is too short for the {}.", t.name));
  // The ferry pushed below takes the place found here. With one place left, a second transfer to
  // the same base is refused while the first is still on its way.
  if (!has_gate_capacity(new_base))
    return refuse(fmt::format("No gate capacity at {}: buy or lease another gate first.", iata_of(new_base)));

  const uint64_t from = a->base;
  const uint32_t ferry = push_ferry(aircraft_id, from, new_base, distance);
  aircraft_by_id(aircraft_id)->add_log(minute, fmt::format("Transfer to {} scheduled", iata_of(new_base)));
  return ferry;
}

void GameState::auto_ferry_home() {
  const uint64_t horizon = minute + fleet::FERRY_WAIT_WINDOW;
  // Ids are gathered first and the ferries scheduled afterwards, so every aircraft is judged
  // against the same list of flights, before any new ferry is added to it.
  std::vector<uint32_t> stranded;
  for (const Aircraft& a : aircraft) {
    // Leaves out aircraft that are at home or busy, and those in maintenance or grounded, which
    // ferry_home would refuse anyway.
    if (a.location == a.base || a.current_flight || a.maintenance || a.grounded) continue;
    const bool waiting = std::any_of(flights.begin(), flights.end(), [&](const Flight& f) {
      if (f.aircraft_id != a.id || f.origin != a.location) return false;
      if (f.status != FlightStatus::Scheduled && f.status != FlightStatus::Boarding &&
          f.status != FlightStatus::Delayed)
        return false;
      return f.dir == 1 || f.sched_dep + f.delay_min < horizon;
    });
    if (!waiting) stranded.push_back(a.id);
  }
  for (uint32_t id : stranded) {
    if (!ferry_home(id)) continue;  // out of range and the like: it stays put
    notify(NoteLevel::Info, NoteCategory::Fleet, "Aircraft ferrying home",
           fmt::format("{} is away from its base with nothing to fly, so it is being flown home empty.",
                       aircraft_by_id(id)->registration));
  }
}

}  // namespace engine::state

/*
 * Checks the codec that turns a game into JSON text and back. One richly filled game is the source
 * of nearly all the documents: it is encoded, edited through JSON pointers, then decoded from text
 * and from a parsed tree, and both ways must give the same game or the same message. Writing tests
 * pin the exact text, reading tests pin what is refused or accepted, and the last tests follow the
 * loader through parsing, version gate and decoding. Many expectations quote values, positions and
 * counts from that one game, so changing it means changing them too.
 */
#include "engine/save_codec.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/demo.hpp"
#include "engine/rng.hpp"
#include "engine/save_slots.hpp"
#include "engine/sim.hpp"
#include "game_fixture.hpp"

using namespace engine::state;
using engine::daily::DailyState;
using engine::daily::DailyTask;
using engine::design::Reward;
using engine::design::TaskKind;
using nlohmann::json;
using nlohmann::ordered_json;
namespace save = engine::save;

namespace {

// ---------------------------------------------------------------------------
// A game that uses every record, every enumeration form and both states of
// every optional field.

Flight make_flight(uint32_t id, std::string number) {
  // Builds a landed flight with its optional fields filled in; callers clear what their case
  // should lack. Schedule 30, route 20 and aircraft 10 are the ids that full_game gives its own
  // records.
  Flight f;
  f.id = id;
  f.number = std::move(number);
  f.schedule_id = 30;
  f.route_id = 20;
  f.aircraft_id = 10;
  f.dir = 1;
  f.origin = 12;
  f.dest = 57;
  f.distance_km = 1234.5;
  f.block_min = 165;
  f.sched_dep = 8'640;
  f.delay_min = 25;
  f.status = FlightStatus::Landed;
  f.checks_rolled = true;
  f.bookings_final = true;
  f.booked = {150, 12, 0};
  f.carried = {147, 12, 0};
  f.cargo_kg = 2'300;
  f.pilots = 2;
  f.cabin_crew = 5;
  f.note = "Late inbound aircraft";
  // The times agree with each other: departure 8,640 + delay 25 + block 165 = 8,830. The ticket
  // and fuel entries in the ledger carry the same minute.
  f.landed_at = 8'830;
  FlightFinancials fin;
  fin.ticket = {22'050, 7'200, 0};
  fin.cargo = 1'150;
  fin.ancillary = 900;
  fin.fuel_kg = 4'512.75;
  fin.fuel = 3'700;
  fin.landing = 800;
  fin.airport = 650;
  fin.crew = 1'100;
  fin.maintenance = 1'400;
  fin.operations = 500;
  // The profit adds up: income of 22,050 + 7,200 + 1,150 + 900 = 31,300, less costs of 3,700 + 800
  // + 650 + 1,100 + 1,400 + 500 = 8,150, leaves 23,150. The fuel in kilograms is a weight and
  // stays out of the sum.
  fin.profit = 23'150;
  f.financials = fin;
  f.ferry = false;
  f.locked_prices = Prices{{150.0, 420.5, 900.0}, 0.85};
  return f;
}

GameState full_game() {
  // Tests reach into this game by position, such as /aircraft/1 for the leased aircraft or
  // /flight_log/1 for the cancelled flight, so records must keep their order. A new field should
  // get a value other than its default somewhere in here, or a codec that drops it would still
  // pass the round trip.
  GameState g;
  g.save_version = 2;
  // Quotes, a backslash and a letter outside ASCII: the first two must be escaped in the text, the
  // last is written as it is.
  g.airline.name = "Halcyon \"Blue\" Air \\ Über";
  g.airline.code = "HV";
  g.airline.color = {255, 138, 31};
  g.airline.home_country = "Germany";
  g.airline.home_airport = 12;
  g.airline.difficulty = Difficulty::Hard;
  g.airline.xp = 12'345;
  g.airline.reputation = 61.25;
  g.minute = 10'000;
  g.paused = true;
  g.speed = 4;
  g.fuel_index = 1.0375;

  Aircraft a;
  a.id = 10;
  a.type_id = "A320";
  a.registration = "D-AHVA";
  // Ownership has one form without data and one with. This aircraft covers the first, the second
  // aircraft the lease with its three values.
  a.ownership = Owned{};
  a.purchase_price = 98'000'000;
  a.acquired_at = 360;
  a.age_at_acquisition = 2.5;
  a.condition = 87.125;
  a.base = 12;
  a.location = 57;
  a.cabin = Cabin{150, 12, 0};
  // The three aircraft cover the shapes of a maintenance job: this one carries a new cabin and no
  // upgrade, the second an upgrade and no cabin, and the third has no job at all.
  a.maintenance = MaintJob{MaintKind::CabinRefit, 9'000, 12'000, 450'000, Cabin{144, 16, 0}, std::nullopt};
  a.grounded = false;
  a.current_flight = 40;
  a.busy_until = 9'100;
  a.auto_maint_threshold = 40.0;
  a.upgrades = Upgrades{true, false, true};
  a.flight_hours = 321.5;
  a.cycles = 97;
  a.total_revenue = 2'400'000;
  a.total_profit = -35'000;
  a.last_maint_warning_day = 5;
  a.pax_carried = 14'000;
  a.seats_flown = 15'500;
  a.log = {LogEntry{360, "Delivered new"}, LogEntry{7'200, "Tab\there, line\nbreak"}};
  g.aircraft.push_back(a);

  // Copied after the first aircraft is complete, then changed where it must differ. Fields not
  // named here, such as the cabin and the flight hours, stay equal to the first one's.
  Aircraft b = a;
  b.id = 11;
  b.type_id = "B738";
  b.registration = "D-AHVB";
  b.ownership = Leased{120'000, 2'500'000, 720};
  b.maintenance = MaintJob{MaintKind::Upgrade, 9'500, 9'900, 80'000, std::nullopt, UpgradeKind::Wifi};
  b.current_flight.reset();
  b.grounded = true;
  b.log.clear();
  g.aircraft.push_back(b);

  Aircraft c = a;
  c.id = 12;
  c.registration = "D-AHVC";
  c.maintenance.reset();
  g.aircraft.push_back(c);

  Route r;
  r.id = 20;
  r.origin = 12;
  r.dest = 57;
  r.distance_km = 1234.5;
  r.opened_at = 400;
  r.prices = Prices{{149.5, 420.0, 980.25}, 0.9};
  r.popularity = 1.1;
  r.competitor_delta = -2;
  // The first pool has figures for day 6 and, in prev, for day 5. The second keeps its defaults,
  // which are written as day 4294967295 with a null prev.
  r.pools[0] = DemandPool{6, {12.5, 3.25, 0.0}, 840.0, PoolDay{5, {1.5, 0.0, 3.0}, 40.0}};
  r.pools[1] = DemandPool{};  // never filled
  r.stats = RouteStats{40, {5'000, 300, 12}, 90'000, 6'400, 1'900'000, 1'400'000, 35, 4, 1};
  // Pairs of a day and a figure, written as two-element arrays. The profit is signed and includes
  // a loss here, while a negative flight count in the second list would be refused.
  r.daily_profit = {{4, 12'000}, {5, -3'500}};
  r.last_loss_warning_day = 3;
  r.daily_flights = {{4, 2}, {5, 3}};
  g.routes.push_back(r);

  ScheduleEntry weekly;
  weekly.id = 30;
  weekly.seq = 1;
  weekly.aircraft_id = 10;
  weekly.route_id = 20;
  weekly.dep_minute = 420;
  weekly.days = {true, false, true, false, true, false, false};
  weekly.extra_ground_min = 15;
  weekly.created_at = 500;
  weekly.generated_until = 11'000;
  g.schedules.push_back(weekly);
  // The copy turns the weekly entry into a single one: the empty braces set the seven days to
  // false, and once_at takes their place. The two optional times are thus each present in one
  // entry and absent in the other.
  ScheduleEntry once = weekly;
  once.id = 31;
  once.seq = 2;
  once.days = {};
  once.once_at = 12'420;
  once.generated_until.reset();
  g.schedules.push_back(once);

  // Aircraft 10 names this flight, id 40, as its current one. It has neither landed nor been
  // settled, so those two fields are emptied while the schedule, route and locked prices stay.
  Flight live = make_flight(40, "HV103");
  live.status = FlightStatus::Boarding;
  live.landed_at.reset();
  live.financials.reset();
  g.flights.push_back(live);
  // This ferry flight belongs to no schedule or route and ends up with its five optional fields
  // empty, the opposite of the landed flight HV102. The empty note is different: it is a required
  // string and is still written.
  Flight ferry = make_flight(41, "HVFERRY");
  ferry.schedule_id.reset();
  ferry.route_id.reset();
  ferry.dir = 0;
  ferry.ferry = true;
  ferry.status = FlightStatus::Scheduled;
  ferry.locked_prices.reset();
  ferry.financials.reset();
  ferry.landed_at.reset();
  ferry.note = "";
  g.flights.push_back(ferry);
  g.flight_log.push_back(make_flight(39, "HV102"));
  Flight cancelled = make_flight(38, "HV101");
  cancelled.status = FlightStatus::Cancelled;
  cancelled.financials.reset();
  g.flight_log.push_back(cancelled);

  g.holdings.push_back(AirportHolding{12, true, 4, 2, 30, 1, 2, 3, 0, 7'500'000, 6, 3'400});
  g.holdings.push_back(AirportHolding{57, false, 0, 1, 8, 0, 0, 0, 0, 0, 0, 0});

  // The list has a fixed length of five, and one group in training is enough to cover both states
  // of training_until.
  g.staff.groups[0] = StaffGroup{24, 55.5, 11'000};
  g.staff.groups[1] = StaffGroup{60, 40.0, std::nullopt};
  g.staff.groups[2] = StaffGroup{8, 70.0, std::nullopt};
  g.staff.groups[3] = StaffGroup{30, 20.0, std::nullopt};
  g.staff.groups[4] = StaffGroup{5, 90.0, std::nullopt};
  g.staff.duties = {CrewDuty{9'200, 2, 5}, CrewDuty{9'300, 2, 4}};
  g.staff.last_shortage_day = 4;

  // The three entries cover the optional links: neither aircraft nor route, then both, then an
  // aircraft without a route.
  g.ledger.entries.push_back(Transaction{7'001, 360, TxCategory::InitialCapital, 50'000'000, "Initial capital",
                                         std::nullopt, std::nullopt});
  g.ledger.entries.push_back(
      Transaction{7'002, 8'830, TxCategory::TicketRevenue, 29'250, "Flight HV102 tickets", 10u, 20u});
  g.ledger.entries.push_back(
      Transaction{7'003, 8'830, TxCategory::Fuel, -3'700, "Flight HV102 fuel", 10u, std::nullopt});
  // The archive has one slot per category. Two are filled, with 1,000 and -400, so it adds 600 to
  // the cash below.
  g.ledger.archived = std::vector<int64_t>(TX_CATEGORY_COUNT, 0);
  g.ledger.archived[0] = 1'000;
  g.ledger.archived[4] = -400;
  g.ledger.archived_count = 5'000;
  g.ledger.next_id = 7'004;
  // The cash equals the ledger: the three entries plus the 600 of the archive make 50,026,150. The
  // day report's closing cash of 50,025,550 leaves the archive out.
  g.cash = 50'000'000 + 29'250 - 3'700 + 600;

  DayReport day;
  day.day = 5;
  // The report repeats the ticket and fuel amounts of the ledger. Its two on-time flights and one
  // delayed flight make up the three in the count, and the cancelled one stands apart.
  day.cats = std::vector<int64_t>(TX_CATEGORY_COUNT, 0);
  day.cats[0] = 29'250;
  day.cats[4] = -3'700;
  day.flights = 3;
  day.pax = 450;
  day.cargo_kg = 6'000;
  day.seats = 486;
  day.on_time = 2;
  day.delayed = 1;
  day.cancelled = 1;
  day.cash_end = 50'025'550;
  day.valuation = 120'000'000;
  day.share_price = 12.0;
  day.reputation = 61.25;
  g.reports.push_back(day);

  g.loans.push_back(Loan{50, 10'000'000, 8'000'000, 0.09, 365, 30'000, 2, 60});
  g.research.levels = {1, 0, 2, 0, 0, 3, 0, 1};
  g.research.active = ActiveResearch{ResearchArea::Marketing, 1, 9'000, 20'000};
  g.campaigns.push_back(Campaign{CampaignKind::National, 9'000, 19'080});

  // The three events share out the optional targets: the first has a continent, the second a
  // country, the third an airport and a route. Both copies start from the first event, so the
  // continent has to be reset in each.
  ActiveEvent surge;
  surge.id = 60;
  surge.kind = EventKind::DemandSurge;
  surge.title = "Festival season";
  surge.description = "Demand is up";
  surge.start = 8'000;
  surge.end = 18'000;
  surge.continent = 2;
  surge.demand_mult = 1.25;
  g.events.push_back(surge);
  ActiveEvent boom = surge;
  boom.id = 61;
  boom.kind = EventKind::TourismBoom;
  boom.continent.reset();
  boom.country = "Spain";
  g.events.push_back(boom);
  ActiveEvent closure = surge;
  closure.id = 62;
  closure.kind = EventKind::AirportDisruption;
  closure.continent.reset();
  closure.airport = 57;
  closure.route_id = 20;
  closure.demand_mult = 0.5;
  g.events.push_back(closure);

  g.notifications.push_back(
      Notification{71, 9'000, NoteLevel::Warning, NoteCategory::Fleet, "Low condition", "D-AHVA needs a check", false});
  g.notifications.push_back(
      Notification{70, 8'000, NoteLevel::Success, NoteCategory::Achievement, "Achievement", "First flight", true});
  // The other two notifications leave the last member to its default, the plain kind. This one
  // names another kind, so a codec that loses the field is caught.
  g.notifications.push_back(Notification{69, 7'000, NoteLevel::Success, NoteCategory::System, "Level 5 reached",
                                         "Keep growing your airline.", true, NoteKind::LevelUp});
  g.achievements = {{"first_flight", 8'830}, {"ten_aircraft", 9'900}};
  g.stats = Stats{120, {15'000, 900, 40}, 300'000, 150'000.5, 4'800'000, 100, 15, 5, 2, 250'000};
  g.settings = Settings{false, true};
  // Above the ids used by the records here, of which 71 is the highest. Ledger entries count
  // separately, from 7,001 with 7,004 as their next id, and the schedule sequence of 3 follows the
  // 1 and 2 given out.
  g.next_id = 80;
  g.schedule_seq = 3;

  g.daily.day = 739'000;
  // Just the second task has a featured value and is claimed, and just the third has a threshold
  // above zero, so both forms of these fields are written.
  g.daily.tasks.push_back(DailyTask{TaskKind::FlyFlights, 10, 4, 0.0, Reward{500'000, 100}, false, std::nullopt});
  g.daily.tasks.push_back(DailyTask{TaskKind::FeaturedDest, 2, 2, 0.0, Reward{250'000, 50}, true, 57});
  g.daily.tasks.push_back(DailyTask{TaskKind::FullPlanes, 3, 1, 0.85, Reward{300'000, 60}, false, std::nullopt});
  g.daily.streak = 2;
  g.daily.bonus_paid = true;
  g.daily.on_time_run = 7;
  g.daily.game_day_cancels = 1;

  g.autosave_due = true;  // never saved
  return g;
}

// Compares the 27 saved fields.
void expect_same_saved(const GameState& a, const GameState& b) {
  // Goes field by field because the game also holds state that is not saved, such as the design
  // and the autosave flag, and comparing whole games would trip over it. EXPECT rather than ASSERT
  // lets one run list the fields that differ. A new saved field needs a line here and a name in
  // TOP_KEYS.
  EXPECT_EQ(a.save_version, b.save_version);
  EXPECT_EQ(a.airline, b.airline);
  EXPECT_EQ(a.minute, b.minute);
  EXPECT_EQ(a.paused, b.paused);
  EXPECT_EQ(a.speed, b.speed);
  EXPECT_EQ(a.fuel_index, b.fuel_index);
  EXPECT_EQ(a.aircraft, b.aircraft);
  EXPECT_EQ(a.routes, b.routes);
  EXPECT_EQ(a.schedules, b.schedules);
  EXPECT_EQ(a.flights, b.flights);
  EXPECT_EQ(a.flight_log, b.flight_log);
  EXPECT_EQ(a.holdings, b.holdings);
  EXPECT_EQ(a.staff, b.staff);
  EXPECT_EQ(a.ledger, b.ledger);
  EXPECT_EQ(a.cash, b.cash);
  EXPECT_EQ(a.reports, b.reports);
  EXPECT_EQ(a.loans, b.loans);
  EXPECT_EQ(a.research, b.research);
  EXPECT_EQ(a.campaigns, b.campaigns);
  EXPECT_EQ(a.events, b.events);
  EXPECT_EQ(a.notifications, b.notifications);
  EXPECT_EQ(a.achievements, b.achievements);
  EXPECT_EQ(a.stats, b.stats);
  EXPECT_EQ(a.settings, b.settings);
  EXPECT_EQ(a.next_id, b.next_id);
  EXPECT_EQ(a.schedule_seq, b.schedule_seq);
  EXPECT_EQ(a.daily, b.daily);
}

// The order is that of the written document and it matters: the key test compares it as a list,
// and the array form of a game relies on the same order, with daily, the one key that may be left
// out, at the end.
const std::vector<std::string> TOP_KEYS = {
    "save_version", "airline",  "minute",    "paused",   "speed",        "fuel_index", "aircraft",
    "routes",       "schedules", "flights",  "flight_log", "holdings",   "staff",      "ledger",
    "cash",         "reports",  "loans",     "research", "campaigns",    "events",     "notifications",
    "achievements", "stats",    "settings",  "next_id",  "schedule_seq", "daily"};

// Needs the ordered kind of tree, which keeps keys as they came in the text; the plain json type
// sorts them by name and would hide a wrong order.
std::vector<std::string> keys_in_order(const ordered_json& obj) {
  std::vector<std::string> keys;
  for (const auto& [k, v] : obj.items()) keys.push_back(k);
  return keys;
}

// ---------------------------------------------------------------------------
// Edits of a valid document.

struct Edit {
  // The value that AsArray converts must exist already, while Set can also add a new key or a next
  // list element.
  enum class Kind { Remove, Set, AsArray };
  Kind kind;
  // A JSON pointer such as /aircraft/0/cycles; the empty path stands for the whole document.
  std::string path;
  std::string value;  // Set: JSON text
  int keep = -1;      // AsArray: values kept; beyond the field count, nulls are added
};

Edit rm(std::string path) { return {Edit::Kind::Remove, std::move(path), "", -1}; }
Edit set(std::string path, std::string value) { return {Edit::Kind::Set, std::move(path), std::move(value), -1}; }
// With the count left out, the values stay complete. For an aircraft, 24 drops the last of its 25
// fields, and 26 adds one null, which makes the list too long.
Edit as_array(std::string path, int keep = -1) { return {Edit::Kind::AsArray, std::move(path), "", keep}; }

// The written document, with the edits applied in order. AsArray takes the
// record's values in written (declaration) order.
json edited(const std::vector<Edit>& edits) {
  // Starts from a freshly written document on each call, so cases do not affect one another. The
  // ordered type is needed while editing: with sorted keys an array form would list its values in
  // the wrong order.
  ordered_json doc = ordered_json::parse(save::encode_game(full_game()));
  for (const Edit& e : edits) {
    ordered_json::json_pointer ptr(e.path);
    switch (e.kind) {
      case Edit::Kind::Remove: {
        // Removal goes through the parent, which may be a record or a list, and the library erases
        // by name in one and by index in the other. In a list the later elements shift down by
        // one, so a second removal there has to use the new positions.
        ordered_json& parent = doc.at(ptr.parent_pointer());
        if (parent.is_object())
          parent.erase(ptr.back());
        else
          parent.erase(std::stoul(ptr.back()));
        break;
      }
      // The value is parsed as JSON, so a string needs its own quotes. Assigning through a pointer
      // adds a key that is not there, and an index equal to the length appends: /routes/0/pools/2
      // gives a route with two pools a third.
      case Edit::Kind::Set: doc[ptr] = ordered_json::parse(e.value); break;
      case Edit::Kind::AsArray: {
        ordered_json arr = ordered_json::array();
        // Takes the values in written order and drops the names. After this the record can no
        // longer be addressed by field name, so an inner record must be converted before the one
        // around it, as the array cases do with the cabin and then its aircraft.
        for (const auto& [k, v] : doc.at(ptr).items()) arr.push_back(v);
        // Cuts from the end or pads with nulls until the length fits. With 22 for an aircraft the
        // last three of 25 values go: pax_carried, seats_flown and log.
        if (e.keep >= 0) {
          while (arr.size() > static_cast<std::size_t>(e.keep)) arr.erase(arr.size() - 1);
          while (arr.size() < static_cast<std::size_t>(e.keep)) arr.push_back(nullptr);
        }
        doc[ptr] = arr;
        break;
      }
    }
  }
  // Parsing the text again gives the plain tree type that decode_tree takes. Its object keys stand
  // in byte order, whatever order they were written or added in.
  return json::parse(doc.dump());
}

// Decodes the edited document both from its text and from the library's
// tree: the two ways in must agree on every message.
std::string decode_failure(const std::vector<Edit>& edits) {
  // The text is dumped and decoded first, because the tree is then moved into decode_tree and must
  // not be used afterwards.
  json doc = edited(edits);
  auto from_text = save::decode_game(doc.dump());
  auto from_tree = save::decode_tree(std::move(doc));
  // A document that loads against expectation yields this marker in place of a message, so the
  // comparison fails with a readable text and no error is asked of a successful result.
  const std::string text_msg = from_text ? std::string("(decoded)") : from_text.error();
  const std::string tree_msg = from_tree ? std::string("(decoded)") : from_tree.error();
  EXPECT_EQ(text_msg, tree_msg);
  return tree_msg;
}

// Edits and the failure they must give, both ways in.
struct FailCase {
  std::vector<Edit> edits;
  // The whole message is compared. A wrong kind names what was found and what was expected; an
  // integer out of range also ends with its place, such as aircraft[0].cycles.
  std::string want;
};

void expect_failures(const std::vector<FailCase>& cases) {
  for (const FailCase& c : cases) {
    std::string where;
    // Lists the edits of the case, with the new value for Set, so that a failing row can be found
    // in a long table. EXPECT lets the rows after it run.
    for (const Edit& e : c.edits) where += e.path + (e.kind == Edit::Kind::Set ? "=" + e.value : "") + " ";
    EXPECT_EQ(decode_failure(c.edits), c.want) << where;
  }
}

std::string variant_list(std::span<const std::string_view> names) {
  std::string s = "one of ";
  // The first name gets an opening backquote, later ones a comma before it, which gives the list
  // as the reader words it. A choice between exactly two names is worded with "or" instead, so
  // this form fits longer lists such as the ledger categories.
  for (std::size_t k = 0; k < names.size(); ++k) s += (k ? ", `" : "`") + std::string(names[k]) + "`";
  return s;
}

}  // namespace

// ---------------------------------------------------------------------------
// Writing

TEST(SaveWrite, RoundTripKeepsEverySavedField) {
  const GameState g = full_game();
  const std::string text = save::encode_game(g);
  auto back = save::decode_game(text);
  ASSERT_TRUE(back) << back.error();
  expect_same_saved(g, *back);
  // Encoding the decoded game again and comparing the text also covers what equality of values can
  // miss, such as the sign of a zero, and shows that writing is repeatable.
  EXPECT_EQ(save::encode_game(*back), text);
}

TEST(SaveWrite, UnsavedFieldsAreRebuilt) {
  GameState g = full_game();
  // The changed design is not part of the text, so the decoded game must hold the embedded one
  // again. The autosave flag was set to true by full_game and has to come back false.
  g.design.settings_version = 99;
  auto back = save::decode_game(save::encode_game(g));
  ASSERT_TRUE(back) << back.error();
  EXPECT_FALSE(back->autosave_due);
  EXPECT_EQ(back->design, engine::design::DesignConfig::embedded());
}

TEST(SaveWrite, CompactWithKeysInDeclarationOrder) {
  const std::string text = save::encode_game(full_game());
  // Outside string values there is no whitespace at all.
  bool in_string = false;
  // A small scanner that tracks whether it is inside a string. Blanks within values such as the
  // airline name are allowed; the first one outside stops the test and reports its position.
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (in_string) {
      // A backslash hides the next character, so that one is skipped. Without this an escaped
      // quote, as in the airline name, would be taken for the end of the string.
      if (c == '\\') ++i;
      else if (c == '"') in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else {
      ASSERT_TRUE(c != ' ' && c != '\n' && c != '\t' && c != '\r') << "whitespace at " << i;
    }
  }
  ordered_json doc = ordered_json::parse(text);
  EXPECT_EQ(keys_in_order(doc), TOP_KEYS);
  // These 25 names in this order are also the positions of the array form. Counting from 0,
  // pax_carried is 22, seats_flown 23 and log 24, which the length messages of the reading tests
  // depend on.
  EXPECT_EQ(keys_in_order(doc["aircraft"][0]),
            (std::vector<std::string>{"id", "type_id", "registration", "ownership", "purchase_price", "acquired_at",
                                      "age_at_acquisition", "condition", "base", "location", "cabin", "maintenance",
                                      "grounded", "current_flight", "busy_until", "auto_maint_threshold", "upgrades",
                                      "flight_hours", "cycles", "total_revenue", "total_profit",
                                      "last_maint_warning_day", "pax_carried", "seats_flown", "log"}));
  EXPECT_EQ(keys_in_order(doc["daily"]), (std::vector<std::string>{"day", "tasks", "streak", "bonus_paid",
                                                                   "on_time_run", "game_day_cancels"}));
  EXPECT_EQ(keys_in_order(doc["daily"]["tasks"][0]),
            (std::vector<std::string>{"kind", "target", "progress", "threshold", "reward", "claimed", "featured"}));
}

TEST(SaveWrite, ValueForms) {
  const std::string text = save::encode_game(full_game());
  // Each fragment is a stretch of the exact text, long enough to fix neighbouring keys and
  // separators too. Together they show the forms: an empty optional is written as null and not
  // left out, an enumeration without data is its bare name, a lease is an object with the one key
  // Leased, pairs are two-element arrays, and a whole real keeps its decimal point, as in 40.0.
  const std::vector<std::string> fragments = {
      R"("save_version":2,"airline":{"name":"Halcyon \"Blue\" Air \\ Über","code":"HV","color":[255,138,31],)",
      R"("difficulty":"Hard","xp":12345,"reputation":61.25},"minute":10000,"paused":true,"speed":4,)",
      R"("fuel_index":1.0375,)",
      R"("ownership":"Owned",)",
      R"("ownership":{"Leased":{"per_day":120000,"deposit":2500000,"since":720}},)",
      R"("maintenance":{"kind":"CabinRefit","start":9000,"end":12000,"cost":450000,"pending_cabin":{"y":144,"j":16,"f":0},"pending_upgrade":null},)",
      R"("pending_cabin":null,"pending_upgrade":"Wifi"},)",
      R"("current_flight":40,)",
      R"("current_flight":null,)",
      R"("auto_maint_threshold":40.0,"upgrades":{"winglets":true,"wifi":false,"premium_seats":true},)",
      R"("log":[{"time":360,"text":"Delivered new"},{"time":7200,"text":"Tab\there, line\nbreak"}]})",
      R"("pools":[{"day":6,"remaining":[12.5,3.25,0.0],"cargo_remaining":840.0,"prev":[5,[1.5,0.0,3.0],40.0]},)",
      R"({"day":4294967295,"remaining":[0.0,0.0,0.0],"cargo_remaining":0.0,"prev":null}],)",
      R"("daily_profit":[[4,12000],[5,-3500]],"last_loss_warning_day":3,"daily_flights":[[4,2],[5,3]]})",
      R"("days":[true,false,true,false,true,false,false],"extra_ground_min":15,"once_at":null,)",
      R"("schedule_id":null,"route_id":null,)",
      R"("locked_prices":{"pax":[150.0,420.5,900.0],"cargo":0.85}})",
      R"("financials":null,"ferry":true,"locked_prices":null})",
      R"("category":"InitialCapital","amount":50000000,"description":"Initial capital","aircraft":null,"route":null})",
      R"("groups":[{"count":24,"experience":55.5,"training_until":11000},{"count":60,"experience":40.0,"training_until":null},)",
      R"("active":{"area":"Marketing","level":1,"start":9000,"end":20000}})",
      R"("continent":2,"country":null,"airport":null,"route_id":null,"demand_mult":1.25})",
      R"("achievements":[["first_flight",8830],["ten_aircraft",9900]],)",
      R"("settings":{"autosave":false,"flight_movement_notes":true},"next_id":80,"schedule_seq":3,)",
      R"("daily":{"day":739000,"tasks":[{"kind":"fly_flights","target":10,"progress":4,"threshold":0.0,"reward":{"cash":500000,"xp":100},"claimed":false,"featured":null},)",
      R"("featured":57},)",
      R"("streak":2,"bonus_paid":true,"on_time_run":7,"game_day_cancels":1}})",
  };
  for (const std::string& f : fragments) EXPECT_NE(text.find(f), std::string::npos) << f;
  // The version has to be the first key, because the helpers of the version test cut the text
  // right behind it.
  EXPECT_TRUE(text.starts_with("{\"save_version\":2,"));
  EXPECT_TRUE(text.ends_with("\"game_day_cancels\":1}}"));
}

TEST(SaveWrite, RealsInShortestExactForm) {
  struct Case {
    double value;
    std::string written;
    double reads_as;
  };
  const double inf = std::numeric_limits<double>::infinity();
  // The finite values must read back as exactly the same double, and a whole number keeps .0 so
  // that it stays a real. 18446744073709551616.0 is 2 to the power 64, one more than the largest
  // u64, and is still written in plain digits, while 1e21 takes an exponent. 5e-324 and the
  // maximum are the two ends of the positive range.
  const std::vector<Case> cases = {
      {1.0, "1.0", 1.0},
      {0.1, "0.1", 0.1},
      {-2.5, "-2.5", -2.5},
      {123456.789, "123456.789", 123456.789},
      {1e21, "1e+21", 1e21},
      {1e-7, "1e-07", 1e-7},
      {5e-324, "5e-324", 5e-324},
      {18446744073709551616.0, "18446744073709551616.0", 18446744073709551616.0},
      {std::numeric_limits<double>::max(), "1.7976931348623157e+308", std::numeric_limits<double>::max()},
      // Not finite: written as 0 so the save still loads.
      {std::nan(""), "0.0", 0.0},
      {inf, "0.0", 0.0},
      {-inf, "0.0", 0.0},
  };
  for (const Case& c : cases) {
    GameState g = full_game();
    g.fuel_index = c.value;
    const std::string text = save::encode_game(g);
    // The comma ends the searched text, so a longer number that merely begins with the expected
    // digits does not match.
    EXPECT_NE(text.find("\"fuel_index\":" + c.written + ","), std::string::npos) << c.written;
    auto back = save::decode_game(text);
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(back->fuel_index, c.reads_as) << c.written;
  }
  GameState g = full_game();
  g.fuel_index = -0.0;
  auto back = save::decode_game(save::encode_game(g));
  ASSERT_TRUE(back);
  // Minus zero equals zero under ==, so the sign bit is what has to be looked at.
  EXPECT_TRUE(std::signbit(back->fuel_index));
}

TEST(SaveWrite, NonFiniteRealsAnywhereStillLoad) {
  GameState g = full_game();
  const double nan = std::nan("");
  // Puts the bad values at different depths: a field of a listed record, an element of a fixed
  // array, a field of a single record and a task in the daily state. JSON has no form for NaN or
  // infinity, so each must turn into 0 for the game to load.
  g.aircraft[0].condition = nan;
  g.routes[0].pools[0].remaining[1] = std::numeric_limits<double>::infinity();
  g.stats.distance_km = -std::numeric_limits<double>::infinity();
  g.daily.tasks[0].threshold = nan;
  auto back = save::decode_game(save::encode_game(g));
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(back->aircraft[0].condition, 0.0);
  EXPECT_EQ(back->routes[0].pools[0].remaining[1], 0.0);
  EXPECT_EQ(back->stats.distance_km, 0.0);
  EXPECT_EQ(back->daily.tasks[0].threshold, 0.0);
}

TEST(SaveWrite, StringEscapes) {
  struct Case {
    std::string name;
    std::string written;
    // Kept apart from the name because the two differ where malformed bytes were replaced; in the
    // other rows the name comes back as it went in.
    std::string reads_as;
  };
  // Control characters get a short escape where JSON has one and a numeric one otherwise. The zero
  // byte is added as its own string because it would end a C string. The malformed literal is
  // split after its first bad byte, since a hex escape takes in the hex digits that follow and b
  // is one. Its two bad bytes, 0xFF and a lone 0xC3, each become U+FFFD, whose UTF-8 bytes are EF
  // BF BD.
  const std::vector<Case> cases = {
      {"plain", R"("plain")", "plain"},
      {"a\"b\\c", R"("a\"b\\c")", "a\"b\\c"},
      {"\b\t\n\f\r", R"("\b\t\n\f\r")", "\b\t\n\f\r"},
      {std::string("\x01\x1f", 2) + std::string(1, '\0'), R"("\u0001\u001f\u0000")",
       std::string("\x01\x1f", 2) + std::string(1, '\0')},
      {"\x7f/ü€😀", "\"\x7f/ü€😀\"", "\x7f/ü€😀"},
      // Malformed UTF-8 would make the document unreadable.
      {"a\xff" "b\xc3", "\"a\xEF\xBF\xBD" "b\xEF\xBF\xBD\"", "a\xEF\xBF\xBD" "b\xEF\xBF\xBD"},
      {"\xEF\xBF\xBD", "\"\xEF\xBF\xBD\"", "\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) {
    GameState g = full_game();
    g.airline.name = c.name;
    const std::string text = save::encode_game(g);
    // The search includes the key before and the key after, so the value has to match from its
    // first to its last character.
    EXPECT_NE(text.find("{\"name\":" + c.written + ",\"code\""), std::string::npos) << c.written;
    auto back = save::decode_game(text);
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(back->airline.name, c.reads_as);
  }
}

// ---------------------------------------------------------------------------
// Reading: malformed documents and their exact messages.

TEST(SaveRead, EveryRequiredTopLevelKey) {
  for (const std::string& key : TOP_KEYS) {
    // A document without daily is left to the check below: it must load, and the daily state then
    // has its defaults. That goes for an absent key; an empty object in its place is refused for
    // want of tasks.
    if (key == "daily") continue;
    EXPECT_EQ(decode_failure({rm("/" + key)}), "missing field `" + key + "`");
  }
  auto g = save::decode_tree(edited({rm("/daily")}));
  ASSERT_TRUE(g) << g.error();
  EXPECT_EQ(g->daily, DailyState{});
}

TEST(SaveRead, MalformedDocuments) {
  // Values are read in byte order of their keys, so of two bad ones the lower key speaks: base
  // before cycles. Missing fields are reported after the values that are present, in declaration
  // order: without stats but with cycles at -1, the message is about cycles. Whole reals are not
  // integers: 1e3 and 3.0 are refused where an integer is expected, and 18446744073709551616, just
  // past u64, reaches the reader as a real already.
  const std::vector<FailCase> cases = {
      // Missing keys: declaration order decides; a bad value comes first.
      {{rm("/stats"), rm("/settings")}, "missing field `stats`"},
      {{rm("/stats"), set("/aircraft/0/cycles", "-1")},
       "invalid value: integer `-1`, expected u32 at aircraft[0].cycles"},
      {{rm("/aircraft/0/log")}, "missing field `log`"},
      {{rm("/aircraft/0/registration"), rm("/aircraft/0/cycles")}, "missing field `registration`"},
      {{rm("/flights/0/note")}, "missing field `note`"},
      {{rm("/flights/0/id"), rm("/flights/0/note")}, "missing field `id`"},
      {{rm("/routes/0/daily_profit")}, "missing field `daily_profit`"},
      {{rm("/routes/0/id"), rm("/routes/0/stats")}, "missing field `id`"},
      {{rm("/reports/0/reputation")}, "missing field `reputation`"},
      {{rm("/stats/delayed")}, "missing field `delayed`"},
      {{rm("/stats/pax"), rm("/stats/cancelled")}, "missing field `pax`"},
      {{rm("/stats/pax"), set("/stats/revenue", R"("x")")}, R"(invalid type: string "x", expected i64)"},
      {{rm("/airline/xp"), rm("/airline/name")}, "missing field `name`"},
      {{rm("/airline/name"), set("/airline/xp", R"("lots")")}, R"(invalid type: string "lots", expected u64)"},
      {{rm("/settings/flight_movement_notes")}, "missing field `flight_movement_notes`"},
      {{rm("/staff/groups/2/count")}, "missing field `count`"},
      {{rm("/research/levels")}, "missing field `levels`"},
      {{rm("/events/1/title")}, "missing field `title`"},
      {{rm("/events/0/demand_mult")}, "missing field `demand_mult`"},
      {{rm("/daily/streak")}, "missing field `streak`"},
      {{rm("/ledger/archived_count")}, "missing field `archived_count`"},
      {{rm("/aircraft/1/ownership/Leased/since")}, "missing field `since`"},
      {{rm("/aircraft/0/maintenance/cost")}, "missing field `cost`"},
      {{rm("/daily/tasks/0/reward/xp")}, "missing field `xp`"},
      // A key in another letter case names no field.
      {{rm("/settings/autosave"), set("/settings/Autosave", "true")}, "missing field `autosave`"},
      // The lowest key in byte order reports first, whatever the text's order:
      // "base" before "cycles", "base" before "registration" (written earlier).
      {{set("/aircraft/0/cycles", "-1"), set("/aircraft/0/base", "-1")},
       "invalid value: integer `-1`, expected usize at aircraft[0].base"},
      {{set("/aircraft/0/registration", "5"), set("/aircraft/0/base", "-1")},
       "invalid value: integer `-1`, expected usize at aircraft[0].base"},
      {{set("/aircraft/0/registration", "5"), set("/aircraft/0/ownership", "5")},
       "invalid type: integer `5`, expected string or map"},
      {{set("/daily", "{}")}, "missing field `tasks`"},

      // Scalars: kinds and ranges.
      {{set("/cash", "1.5")}, "invalid type: floating point `1.5`, expected i64"},
      {{set("/cash", "9223372036854775808")}, "invalid value: integer `9223372036854775808`, expected i64 at cash"},
      {{set("/cash", "1e3")}, "invalid type: floating point `1000.0`, expected i64"},
      {{set("/speed", "300")}, "invalid value: integer `300`, expected u8 at speed"},
      {{set("/paused", "1")}, "invalid type: integer `1`, expected a boolean"},
      {{set("/paused", "null")}, "invalid type: null, expected a boolean"},
      {{set("/minute", "-1")}, "invalid value: integer `-1`, expected u64 at minute"},
      {{set("/minute", "18446744073709551616")}, "invalid type: floating point `18446744073709552000.0`, expected u64"},
      {{set("/save_version", R"("2")")}, R"(invalid type: string "2", expected u32)"},
      {{set("/next_id", "4294967296")}, "invalid value: integer `4294967296`, expected u32 at next_id"},
      {{set("/fuel_index", "null")}, "invalid type: null, expected f64"},
      {{set("/fuel_index", "true")}, "invalid type: boolean `true`, expected f64"},
      {{set("/fuel_index", R"("1.0")")}, R"(invalid type: string "1.0", expected f64)"},
      {{set("/airline/name", "5")}, "invalid type: integer `5`, expected a string"},
      {{set("/airline/reputation", "[]")}, "invalid type: sequence, expected f64"},
      {{set("/airline/home_airport", "-5")}, "invalid value: integer `-5`, expected usize at airline.home_airport"},
      {{set("/aircraft/0/acquired_at", "3.0")}, "invalid type: floating point `3.0`, expected u64"},
      {{set("/aircraft/0/cycles", "4294967296")},
       "invalid value: integer `4294967296`, expected u32 at aircraft[0].cycles"},
      {{set("/aircraft/0/current_flight", "-1")},
       "invalid value: integer `-1`, expected u32 at aircraft[0].current_flight"},
      {{set("/aircraft/0/grounded", R"("no")")}, R"(invalid type: string "no", expected a boolean)"},
      {{set("/flights/0/dir", "256")}, "invalid value: integer `256`, expected u8 at flights[0].dir"},
      {{set("/flights/0/sched_dep", "-5")}, "invalid value: integer `-5`, expected u64 at flights[0].sched_dep"},
      {{set("/flights/0/origin", "-1")}, "invalid value: integer `-1`, expected usize at flights[0].origin"},
      {{set("/flights/0/landed_at", "{}")}, "invalid type: map, expected u64"},
      {{set("/routes/0/id", "1.5")}, "invalid type: floating point `1.5`, expected u32"},
      {{set("/routes/0/competitor_delta", "2147483648")},
       "invalid value: integer `2147483648`, expected i32 at routes[0].competitor_delta"},
      {{set("/routes/0/competitor_delta", "-2147483649")},
       "invalid value: integer `-2147483649`, expected i32 at routes[0].competitor_delta"},
      {{set("/holdings/0/lounge", "256")}, "invalid value: integer `256`, expected u8 at holdings[0].lounge"},
      {{set("/ledger/entries/1/amount", "-1.5")}, "invalid type: floating point `-1.5`, expected i64"},
      {{set("/notifications/0/read", "0")}, "invalid type: integer `0`, expected a boolean"},
      {{set("/events/0/continent", "256")}, "invalid value: integer `256`, expected u8 at events[0].continent"},
      {{set("/events/0/airport", "-1")}, "invalid value: integer `-1`, expected usize at events[0].airport"},
      {{set("/stats/flights", "-1")}, "invalid value: integer `-1`, expected u64 at stats.flights"},
      {{set("/daily/day", "2147483648")}, "invalid value: integer `2147483648`, expected i32 at daily.day"},
      {{set("/daily/tasks/0/target", "-1")}, "invalid value: integer `-1`, expected u64 at daily.tasks[0].target"},
      {{set("/daily/tasks/0/featured", "-1")},
       "invalid value: integer `-1`, expected usize at daily.tasks[0].featured"},
      {{set("/daily/bonus_paid", "0")}, "invalid type: integer `0`, expected a boolean"},
      {{set("/airline/xp", "12.5")}, "invalid type: floating point `12.5`, expected u64"},

      // Lists, fixed-size arrays and tuples.
      {{set("/aircraft", "{}")}, "invalid type: map, expected a sequence"},
      {{set("/daily/tasks", R"({"a":1})")}, "invalid type: map, expected a sequence"},
      {{set("/ledger/archived", "7")}, "invalid type: integer `7`, expected a sequence"},
      {{set("/flights/0/booked", "[1,2]")}, "invalid length 2, expected an array of length 3"},
      {{set("/flights/0/booked", "[1,2,3,4]")}, "invalid length 4, expected fewer elements in array"},
      {{set("/flights/0/booked", "5")}, "invalid type: integer `5`, expected an array of length 3"},
      {{set("/flights/0/booked", "[1,-2]")}, "invalid value: integer `-2`, expected u32 at flights[0].booked[1]"},
      {{set("/airline/color", "[255,138]")}, "invalid length 2, expected an array of length 3"},
      {{set("/airline/color", "[255,138,31,0]")}, "invalid length 4, expected fewer elements in array"},
      {{set("/airline/color", "[256,0,0]")}, "invalid value: integer `256`, expected u8 at airline.color[0]"},
      {{set("/airline/color", R"("orange")")}, R"(invalid type: string "orange", expected an array of length 3)"},
      {{rm("/routes/0/pools/1")}, "invalid length 1, expected an array of length 2"},
      {{set("/routes/0/pools", "[]")}, "invalid length 0, expected an array of length 2"},
      {{set("/routes/0/pools", "null")}, "invalid type: null, expected an array of length 2"},
      {{set("/routes/0/pools/2", R"({"day":1,"remaining":[0,0,0],"cargo_remaining":0})")},
       "invalid length 3, expected fewer elements in array"},
      {{set("/staff/groups", "[]")}, "invalid length 0, expected an array of length 5"},
      {{rm("/staff/groups/4")}, "invalid length 4, expected an array of length 5"},
      {{set("/staff/groups/5", R"({"count":1,"experience":0})")}, "invalid length 6, expected fewer elements in array"},
      {{set("/research/levels", "[0,0,0,0,0,0,0]")}, "invalid length 7, expected an array of length 8"},
      {{set("/research/levels", "[0,0,0,0,0,0,0,0,0]")}, "invalid length 9, expected fewer elements in array"},
      {{set("/stats/pax", "[1,2]")}, "invalid length 2, expected an array of length 3"},
      {{set("/schedules/0/days", "[true,false]")}, "invalid length 2, expected an array of length 7"},
      {{set("/achievements/0", R"(["first_flight"])")}, "invalid length 1, expected a tuple of size 2"},
      {{set("/achievements/0", R"(["first_flight",1,2])")}, "invalid length 3, expected fewer elements in array"},
      {{set("/achievements/0", R"({"first_flight":1})")}, "invalid type: map, expected a tuple of size 2"},
      {{set("/achievements/0", R"([1,1])")}, "invalid type: integer `1`, expected a string"},
      {{set("/routes/0/daily_profit/0", "[4]")}, "invalid length 1, expected a tuple of size 2"},
      {{set("/routes/0/daily_flights/1", "[5,-3]")},
       "invalid value: integer `-3`, expected u32 at routes[0].daily_flights[1][1]"},
      {{set("/routes/0/pools/0/prev", "[12,[1.5,0],40]")}, "invalid length 2, expected an array of length 3"},
      {{set("/routes/0/pools/0/prev", "[12,[1.5,0,3],40,1]")}, "invalid length 4, expected fewer elements in array"},
      {{set("/routes/0/pools/0/prev", "[12,[1.5,0,3]]")}, "invalid length 2, expected a tuple of size 3"},
      {{set("/routes/0/pools/0/prev", R"("x")")}, R"(invalid type: string "x", expected a tuple of size 3)"},

      // Records: wrong kinds and array forms.
      {{set("/airline", "5")}, "invalid type: integer `5`, expected struct Airline"},
      {{set("/aircraft/0", R"("D-AHVA")")}, R"(invalid type: string "D-AHVA", expected struct Aircraft)"},
      {{set("/ledger", "null")}, "invalid type: null, expected struct Ledger"},
      {{set("/research/active", "true")}, "invalid type: boolean `true`, expected struct ActiveResearch"},
      {{set("/flights/0/financials", "1.5")}, "invalid type: floating point `1.5`, expected struct FlightFinancials"},
      {{set("/daily", "[]")}, "invalid length 0, expected struct DailyState with 6 elements"},
      {{set("/daily", "7")}, "invalid type: integer `7`, expected struct DailyState"},
      {{set("/daily/tasks/0/reward", "[5]")}, "invalid length 1, expected struct Reward with 2 elements"},
      {{set("/daily/tasks/0/reward", "5")}, "invalid type: integer `5`, expected struct Reward"},
      {{set("/aircraft/0/cabin", "[180,12]")}, "invalid length 2, expected struct Cabin with 3 elements"},
      {{set("/aircraft/0/cabin", "[180,12,0,1]")}, "invalid length 4, expected fewer elements in array"},
      {{as_array("/aircraft/0", 22)}, "invalid length 24, expected struct Aircraft with 25 elements"},
      {{as_array("/aircraft/0", 24)}, "invalid length 24, expected struct Aircraft with 25 elements"},
      {{as_array("/aircraft/0", 10)}, "invalid length 10, expected struct Aircraft with 25 elements"},
      {{as_array("/aircraft/0", 26)}, "invalid length 26, expected fewer elements in array"},
      {{as_array("/stats", 9)}, "invalid length 9, expected struct Stats with 10 elements"},
      {{as_array("/stats", 8)}, "invalid length 9, expected struct Stats with 10 elements"},
      {{as_array("/reports/0", 5)}, "invalid length 6, expected struct DayReport with 13 elements"},
      {{as_array("/flights/0", 24)}, "invalid length 24, expected struct Flight with 25 elements"},
      {{as_array("/routes/0/pools/1", 3)}, "invalid length 3, expected struct DemandPool with 4 elements"},
      {{as_array("/routes/0", 11)}, "invalid length 11, expected struct Route with 13 elements"},
      {{as_array("/daily", 1)}, "invalid length 1, expected struct DailyState with 6 elements"},
      {{as_array("/daily", 7)}, "invalid length 7, expected fewer elements in array"},
      {{as_array("/daily/tasks/0", 6)}, "invalid length 6, expected struct DailyTask with 7 elements"},
      {{as_array("/research/active", 3)}, "invalid length 3, expected struct ActiveResearch with 4 elements"},
      {{as_array("/ledger/entries/0", 6)}, "invalid length 6, expected struct Transaction with 7 elements"},
      {{as_array("/events/0", 10)}, "invalid length 10, expected struct ActiveEvent with 11 elements"},
      {{as_array("/staff", 2)}, "invalid length 2, expected struct Staff with 3 elements"},
      {{as_array("/settings", 1)}, "invalid length 1, expected struct Settings with 2 elements"},
      {{as_array("/aircraft/0/maintenance", 5)}, "invalid length 5, expected struct MaintJob with 6 elements"},
      {{as_array("/loans/0", 7)}, "invalid length 7, expected struct Loan with 8 elements"},
      {{as_array("/schedules/0", 9)}, "invalid length 9, expected struct ScheduleEntry with 10 elements"},
      {{as_array("/holdings/0", 11)}, "invalid length 11, expected struct AirportHolding with 12 elements"},
      {{as_array("/flight_log/0/financials", 10)},
       "invalid length 10, expected struct FlightFinancials with 11 elements"},
      {{as_array("/routes/0/stats", 8)}, "invalid length 8, expected struct RouteStats with 9 elements"},
      {{as_array("/notifications/0", 6)}, "invalid length 6, expected struct Notification with 8 elements"},
      {{as_array("/campaigns/0", 2)}, "invalid length 2, expected struct Campaign with 3 elements"},
      {{as_array("/airline", 7)}, "invalid length 7, expected struct Airline with 8 elements"},
      {{as_array("/aircraft/0/upgrades", 2)}, "invalid length 2, expected struct Upgrades with 3 elements"},
      {{as_array("/aircraft/0/log/0", 1)}, "invalid length 1, expected struct LogEntry with 2 elements"},
      {{as_array("/staff/duties/0", 2)}, "invalid length 2, expected struct CrewDuty with 3 elements"},
      {{as_array("/staff/groups/0", 2)}, "invalid length 2, expected struct StaffGroup with 3 elements"},
      {{as_array("/research", 1)}, "invalid length 1, expected struct ResearchState with 2 elements"},
      {{as_array("/ledger", 3)}, "invalid length 3, expected struct Ledger with 4 elements"},
      {{as_array("/routes/0/prices", 1)}, "invalid length 1, expected struct Prices with 2 elements"},
      // An array-form value is read with the field's kind before the length is judged.
      {{as_array("/aircraft/0/cabin"), set("/aircraft/0/cabin/0", "-1")},
       "invalid value: integer `-1`, expected u32 at aircraft[0].cabin[0]"},

      // Enumerations: names, one-key objects, wrong kinds.
      {{set("/airline/difficulty", R"("normal")")},
       "unknown variant `normal`, expected one of `Easy`, `Normal`, `Hard`"},
      {{set("/airline/difficulty", R"({"Normal":{}})")}, "invalid type: map, expected unit"},
      {{set("/airline/difficulty", R"({"Normal":0})")}, "invalid type: integer `0`, expected unit"},
      {{set("/airline/difficulty", R"({"normal":null})")},
       "unknown variant `normal`, expected one of `Easy`, `Normal`, `Hard`"},
      {{set("/airline/difficulty", "1")}, "invalid type: integer `1`, expected string or map"},
      {{set("/airline/difficulty", "[]")}, "invalid type: sequence, expected string or map"},
      {{set("/airline/difficulty", "{}")}, "invalid value: map, expected map with a single key"},
      {{set("/airline/difficulty", R"({"Easy":null,"Hard":null})")},
       "invalid value: map, expected map with a single key"},
      {{set("/flights/0/status", R"("In flight")")},
       "unknown variant `In flight`, expected one of `Scheduled`, `Boarding`, `Departed`, `InFlight`, `Landed`, "
       "`Delayed`, `Cancelled`"},
      {{set("/aircraft/0/maintenance/kind", R"("A-check")")},
       "unknown variant `A-check`, expected one of `Inspection`, `ACheck`, `CCheck`, `Unscheduled`, `CabinRefit`, "
       "`Upgrade`"},
      {{set("/aircraft/1/maintenance/pending_upgrade", R"("WiFi")")},
       "unknown variant `WiFi`, expected one of `Winglets`, `Wifi`, `PremiumSeats`"},
      {{set("/ledger/entries/2/category", R"("fuel")")},
       "unknown variant `fuel`, expected " + variant_list(TX_CATEGORY_NAMES)},
      {{set("/ledger/entries/2/category", R"({"Fuel":1})")}, "invalid type: integer `1`, expected unit"},
      {{set("/ledger/entries/2/category", "4")}, "invalid type: integer `4`, expected string or map"},
      {{set("/events/1/kind", R"("tourismBoom")")},
       "unknown variant `tourismBoom`, expected one of `FuelPrice`, `DemandSurge`, `AirportDisruption`, "
       "`CompetitorEntry`, `CompetitorExit`, `TourismBoom`"},
      {{set("/notifications/0/level", "2")}, "invalid type: integer `2`, expected string or map"},
      {{set("/notifications/0/category", R"("Other")")},
       "unknown variant `Other`, expected one of `Flight`, `Fleet`, `Finance`, `Route`, `Staff`, `Event`, "
       "`Achievement`, `Research`, `Airport`, `System`"},
      {{set("/notifications/0/kind", R"("Banner")")}, "unknown variant `Banner`, expected `Plain` or `LevelUp`"},
      {{set("/campaigns/0/kind", R"("Local")")},
       "unknown variant `Local`, expected one of `Regional`, `National`, `Global`"},
      {{set("/research/active/area", R"({"Fuel":1})")}, "invalid type: integer `1`, expected unit"},
      {{set("/research/active/area", R"("Revenue")")},
       "unknown variant `Revenue`, expected one of `Fuel`, `Comfort`, `Operations`, `Maintenance`, `Marketing`, "
       "`Cargo`, `Facilities`, `RevenueMgmt`"},
      {{set("/daily/tasks/0/kind", R"("fly")")},
       "unknown variant `fly`, expected one of `fly_flights`, `carry_pax`, `full_planes`, `on_time_streak`, "
       "`no_cancel_day`, `profit_day`, `featured_dest`, `long_haul`, `new_route`, `cargo_tonnes`, "
       "`healthy_fleet`, `invest`, `train_staff`"},
      {{set("/daily/tasks/0/kind", "3")}, "invalid type: integer `3`, expected string or map"},

      // Ownership and "Leased".
      {{set("/aircraft/0/ownership", R"("Leased")")}, "invalid type: unit variant, expected struct variant"},
      {{set("/aircraft/0/ownership", R"("owned")")}, "unknown variant `owned`, expected `Owned` or `Leased`"},
      {{set("/aircraft/0/ownership", R"({"Owned":0})")}, "invalid type: integer `0`, expected unit"},
      {{set("/aircraft/0/ownership", R"({"Leased":[1,2,3]})")}, "invalid type: sequence, expected struct variant"},
      {{set("/aircraft/0/ownership", R"({"Leased":null})")}, "invalid type: null, expected struct variant"},
      {{set("/aircraft/0/ownership", R"({"Leased":{"per_day":1,"deposit":2}})")}, "missing field `since`"},
      {{set("/aircraft/0/ownership", R"({"Leased":{"per_day":1.5,"deposit":2,"since":3}})")},
       "invalid type: floating point `1.5`, expected i64"},
      {{set("/aircraft/0/ownership", R"({"Leased":{"per_day":1,"deposit":2,"since":-3}})")},
       "invalid value: integer `-3`, expected u64 at aircraft[0].ownership.Leased.since"},
      {{set("/aircraft/0/ownership", "{}")}, "invalid value: map, expected map with a single key"},
      {{set("/aircraft/0/ownership", R"({"Owned":null,"Leased":{"per_day":1,"deposit":2,"since":3}})")},
       "invalid value: map, expected map with a single key"},
      {{set("/aircraft/0/ownership", R"({"Rented":null})")}, "unknown variant `Rented`, expected `Owned` or `Leased`"},
      {{set("/aircraft/0/ownership", "5")}, "invalid type: integer `5`, expected string or map"},

      // A flight's direction picks one of two demand pools.
      {{set("/flights/0/dir", "2")}, "flight HV103 has the direction 2, which does not exist"},
      {{set("/flight_log/1/dir", "255")}, "flight HV101 has the direction 255, which does not exist"},
  };
  // In array form a short list fails at the first field that has neither a value nor a default,
  // and the message gives that position as the length. An aircraft cut to 22 values says 24:
  // pax_carried and seats_flown take their defaults, log at index 24 cannot. A day report cut to 5
  // says 6, with seats filled in. Being optional is not enough here: as an object a flight may
  // lack locked_prices, but as an array of 24 values it is refused.
  expect_failures(cases);
}

TEST(SaveRead, AcceptedVariations) {
  struct Case {
    std::vector<Edit> edits;
    // Some checks capture the base game by reference, which a plain function pointer could not
    // hold.
    std::function<void(const GameState&)> check;
  };
  // Declared before the cases that refer to it, so it outlives them. The edits start from an equal
  // game, which makes this one the standard for the fields a case leaves alone.
  const GameState base = full_game();
  const std::vector<Case> cases = {
      {{rm("/aircraft/0/pax_carried"), rm("/aircraft/0/seats_flown")},
       [](const GameState& g) {
         // The two missing counters read as 0, and the untouched cycles show that a gap does not
         // disturb the neighbouring fields.
         EXPECT_EQ(g.aircraft[0].pax_carried, 0u);
         EXPECT_EQ(g.aircraft[0].seats_flown, 0u);
         EXPECT_EQ(g.aircraft[0].cycles, 97u);
       }},
      {{rm("/aircraft/0/maintenance"), set("/aircraft/0/current_flight", "null")},
       [](const GameState& g) {
         // A missing key and an explicit null mean the same for an optional field; one of each is
         // tried here.
         EXPECT_FALSE(g.aircraft[0].maintenance);
         EXPECT_FALSE(g.aircraft[0].current_flight);
       }},
      {{rm("/flights/0/schedule_id"), rm("/flights/0/route_id"), rm("/flights/0/landed_at"),
        rm("/flights/0/financials"), rm("/flights/0/locked_prices")},
       [](const GameState& g) {
         const Flight& f = g.flights[0];
         // One expectation covers the five fields, so a failure says that at least one of them was
         // filled but not which.
         EXPECT_FALSE(f.schedule_id || f.route_id || f.landed_at || f.financials || f.locked_prices);
       }},
      {{rm("/routes/0/daily_flights"), rm("/routes/0/pools/0/prev")},
       [](const GameState& g) {
         // Two kinds of default: a missing list becomes empty, while a missing optional record
         // stays absent.
         EXPECT_TRUE(g.routes[0].daily_flights.empty());
         EXPECT_FALSE(g.routes[0].pools[0].prev);
       }},
      {{rm("/reports/0/seats"), rm("/stats/technical")},
       [](const GameState& g) {
         // These two counters default to 0 like those of the aircraft. Not so their neighbours: a
         // document whose stats lack delayed is refused.
         EXPECT_EQ(g.reports[0].seats, 0u);
         EXPECT_EQ(g.stats.technical, 0u);
       }},
      {{rm("/schedules/0/once_at"), rm("/schedules/0/generated_until"), rm("/staff/groups/0/training_until")},
       [](const GameState& g) {
         EXPECT_FALSE(g.schedules[0].once_at || g.schedules[0].generated_until);
         EXPECT_FALSE(g.staff.groups[0].training_until);
       }},
      {{rm("/events/0/continent"), rm("/research/active"), rm("/ledger/entries/1/aircraft"),
        rm("/daily/day"), rm("/daily/tasks/1/featured")},
       [](const GameState& g) {
         EXPECT_FALSE(g.events[0].continent);
         EXPECT_FALSE(g.research.active);
         EXPECT_FALSE(g.ledger.entries[1].aircraft);
         // The entry loses its aircraft but keeps route 20, so the two links are read
         // independently.
         EXPECT_EQ(g.ledger.entries[1].route, 20u);
         EXPECT_FALSE(g.daily.day);
         EXPECT_FALSE(g.daily.tasks[1].featured);
       }},
      // Keys that name no field are skipped unread.
      {{set("/design", R"({"settings_version":7})"), set("/routes/0/note", "[1,{}]"),
        set("/aircraft/0/Cycles", R"("x")"), set("/settings/theme", R"("dark")")},
       [&](const GameState& g) {
         // Cycles with a capital is an unknown key to the reader, not a second spelling of cycles.
         // Its string value is therefore skipped and the aircraft equals the original.
         EXPECT_EQ(g.aircraft[0], base.aircraft[0]);
         EXPECT_EQ(g.settings, base.settings);
         // A design in the document has no influence: the game takes the embedded one.
         EXPECT_EQ(g.design, engine::design::DesignConfig::embedded());
       }},
      // Integers become reals; edge values of each range.
      {{set("/fuel_index", "3"), set("/routes/0/distance_km", "950"), set("/flight_log/0/financials/fuel_kg", "-7"),
        set("/ledger/entries/1/amount", "-9223372036854775808"), set("/minute", "18446744073709551615"),
        set("/routes/0/competitor_delta", "-2147483648"), set("/airline/color", "[0,255,0]")},
       [](const GameState& g) {
         // An integer is accepted for a real field, though a real is refused for an integer field.
         // The amount, the minute and the competitor delta below sit on the limits of i64, u64 and
         // i32, so a range check that is off by one would reject them.
         EXPECT_EQ(g.fuel_index, 3.0);
         EXPECT_EQ(g.routes[0].distance_km, 950.0);
         EXPECT_EQ(g.flight_log[0].financials->fuel_kg, -7.0);
         EXPECT_EQ(g.ledger.entries[1].amount, std::numeric_limits<int64_t>::min());
         EXPECT_EQ(g.minute, std::numeric_limits<uint64_t>::max());
         EXPECT_EQ(g.routes[0].competitor_delta, std::numeric_limits<int32_t>::min());
         // The extra parentheses keep the comma in the template arguments and those in the braces
         // from splitting the macro's arguments.
         EXPECT_EQ(g.airline.color, (std::array<uint8_t, 3>{0, 255, 0}));
       }},
      // One-key object forms of enumerations without data.
      {{set("/airline/difficulty", R"({"Normal":null})"), set("/flights/0/status", R"({"InFlight":null})"),
        set("/ledger/entries/2/category", R"({"Fuel":null})"), set("/aircraft/1/ownership", R"({"Owned":null})"),
        set("/events/1/kind", R"({"TourismBoom":null})"), set("/daily/tasks/0/kind", R"({"long_haul":null})")},
       [](const GameState& g) {
         // An object with the variant's name as its one key and null as its value means the same
         // as the bare name. The task kind goes by its written name, long_haul, and not by the C++
         // one.
         EXPECT_EQ(g.airline.difficulty, Difficulty::Normal);
         EXPECT_EQ(g.flights[0].status, FlightStatus::InFlight);
         EXPECT_EQ(g.ledger.entries[2].category, TxCategory::Fuel);
         // The second aircraft was leased; the one-key form of Owned replaces that together with
         // the lease terms.
         EXPECT_EQ(g.aircraft[1].ownership, Ownership{Owned{}});
         EXPECT_EQ(g.events[1].kind, EventKind::TourismBoom);
         EXPECT_EQ(g.daily.tasks[0].kind, TaskKind::LongHaul);
       }},
      {{set("/aircraft/0/ownership", R"({"Leased":{"since":3,"deposit":2,"per_day":1,"extra":[]}})")},
       [](const GameState& g) { EXPECT_EQ(g.aircraft[0].ownership, Ownership{(Leased{1, 2, 3})}); }},
      // Array forms of records read like their objects.
      {{as_array("/aircraft/0/cabin"), as_array("/aircraft/0"), as_array("/flights/0"),
        as_array("/routes/0/pools/0"), as_array("/routes/0"), as_array("/reports/0"), as_array("/stats"),
        as_array("/daily/tasks/1"), as_array("/daily/tasks/0/reward"), as_array("/daily"),
        as_array("/staff/groups/1"), as_array("/ledger/entries/0"), as_array("/events/2"),
        as_array("/notifications/1")},
       [&](const GameState& g) { expect_same_saved(g, base); }},
      // A notice from before the kinds, as an object or its array, is a plain one.
      {{rm("/notifications/2/kind"), as_array("/notifications/0", 7)},
       [&](const GameState& g) {
         // Both notifications lose their kind, one as a missing key and one as the eighth value of
         // the array, and both fall back to plain. The first one was plain before, so its whole
         // record still equals the original. The third was a level-up notice, so apart from the
         // kind its title is compared.
         EXPECT_EQ(g.notifications[2].kind, NoteKind::Plain);
         EXPECT_EQ(g.notifications[2].title, base.notifications[2].title);
         EXPECT_EQ(g.notifications[0], base.notifications[0]);
       }},
      {{as_array("/routes/0", 12)},
       [&](const GameState& g) {
         // Twelve of thirteen values drop daily_flights, the last field, which has a default. With
         // eleven the document is refused.
         EXPECT_TRUE(g.routes[0].daily_flights.empty());
         EXPECT_EQ(g.routes[0].daily_profit, base.routes[0].daily_profit);
       }},
      {{set("/staff/groups/1", "[6,30,null]"), set("/aircraft/0/cabin", "[180,12,0]")},
       [](const GameState& g) {
         // Literal arrays work as well as converted records: 30 becomes the real 30.0 and null an
         // absent training time.
         EXPECT_EQ(g.staff.groups[1], (StaffGroup{6, 30.0, std::nullopt}));
         EXPECT_EQ(g.aircraft[0].cabin, (Cabin{180, 12, 0}));
       }},
  };
  for (std::size_t k = 0; k < cases.size(); ++k) {
    // The text is decoded before the tree is moved away, and the same check runs on both results.
    // ASSERT stops at the first case that does not load, since the check would have no game to
    // look at.
    json doc = edited(cases[k].edits);
    auto from_text = save::decode_game(doc.dump());
    ASSERT_TRUE(from_text) << "case " << k << ": " << from_text.error();
    cases[k].check(*from_text);
    auto from_tree = save::decode_tree(std::move(doc));
    ASSERT_TRUE(from_tree) << "case " << k << ": " << from_tree.error();
    cases[k].check(*from_tree);
  }
}

TEST(SaveRead, WholeDocumentAsArray) {
  const GameState base = full_game();
  // The empty path turns the game itself into a list of its 27 values, while the records inside
  // keep their object form.
  auto whole = save::decode_tree(edited({as_array("")}));
  ASSERT_TRUE(whole) << whole.error();
  expect_same_saved(*whole, base);
  EXPECT_EQ(whole->design, engine::design::DesignConfig::embedded());
  EXPECT_FALSE(whole->autosave_due);

  // With 26 values daily, the last one, takes its default. At 25 schedule_seq is gone too and has
  // no default, and at 28 the added null has no field to go to.
  auto without_daily = save::decode_tree(edited({as_array("", 26)}));
  ASSERT_TRUE(without_daily) << without_daily.error();
  EXPECT_EQ(without_daily->daily, DailyState{});

  EXPECT_EQ(decode_failure({as_array("", 25)}), "invalid length 25, expected struct GameState with 27 elements");
  EXPECT_EQ(decode_failure({as_array("", 28)}), "invalid length 28, expected fewer elements in array");
  // A bare number is a valid JSON document but no game, and the message names the type expected at
  // the top.
  auto scalar = save::decode_tree(json(5));
  ASSERT_FALSE(scalar);
  EXPECT_EQ(scalar.error(), "invalid type: integer `5`, expected struct GameState");
}

TEST(SaveRead, TreesBuiltInCodeReadLikeParsedOnes) {
  // Values set from C++ are signed integers in the tree, not unsigned ones.
  json doc = edited({});
  // The literal is an int, so the tree marks it as signed, while the parser would store the same 8
  // as unsigned. A reader that accepts just one of the two would fail here.
  doc["speed"] = 8;
  doc["cash"] = -12;
  doc["aircraft"][0]["base"] = int64_t{3};
  auto g = save::decode_tree(std::move(doc));
  ASSERT_TRUE(g) << g.error();
  EXPECT_EQ(g->speed, 8);
  EXPECT_EQ(g->cash, -12);
  EXPECT_EQ(g->aircraft[0].base, 3u);
  // The signed form must not slip past the range check either: -1 gives the same message as it
  // does in parsed text.
  json bad = edited({});
  bad["speed"] = -1;
  EXPECT_EQ(save::decode_tree(std::move(bad)).error(), "invalid value: integer `-1`, expected u8 at speed");
}

// The flight lists are decoded element by element while the text is read;
// what that gives must not differ from reading the whole tree: the failure
// under the lowest key wins, the first bad element of a list speaks for it,
// a repeated list keeps its last value, and each element is read apart from
// the ones around it.
TEST(SaveRead, FlightListsReadAsTheyAreParsed) {
  // The keys sort as aircraft, flight_log, flights, since the underscore comes before s in byte
  // order. So an error in flight_log speaks before one in flights, although the game writes
  // flights first, and both give way to aircraft. The third and fourth rows make the same two
  // edits in opposite order, which must change nothing.
  const std::vector<FailCase> failing = {
      {{set("/flights/1/dir", "256"), set("/aircraft/0/cycles", "-1")},
       "invalid value: integer `-1`, expected u32 at aircraft[0].cycles"},
      {{set("/flights/0/dir", "256"), set("/flight_log/1/sched_dep", "-5")},
       "invalid value: integer `-5`, expected u64 at flight_log[1].sched_dep"},
      {{set("/flights/0/booked", "[1,2]"), set("/flights/1/dir", "256")},
       "invalid length 2, expected an array of length 3"},
      {{set("/flights/1/dir", "256"), set("/flights/0/booked", "[1,2]")},
       "invalid length 2, expected an array of length 3"},
      {{set("/flights/1", "5")}, "invalid type: integer `5`, expected struct Flight"},
      {{set("/flight_log/0", "[]")}, "invalid length 0, expected struct Flight with 25 elements"},
      {{set("/flights", "{}")}, "invalid type: map, expected a sequence"},
      {{set("/flights", R"({"a":[1,{"b":2}]})")}, "invalid type: map, expected a sequence"},
      {{rm("/flights/1/note"), set("/flights/0/extra", R"([[{"deep":[1,2,"\u00e9"]}]])")}, "missing field `note`"},
  };
  expect_failures(failing);

  const GameState base = full_game();
  // Shapes in which a reader working piece by piece could misjudge where a flight begins or ends:
  // nested values under an unknown key, array forms, a whole game as an array, and empty lists.
  const std::vector<std::vector<Edit>> loading = {
      {set("/flights/0/extra", R"([[{"deep":[1,2.5,"esc\"aped"]}],{"x":null}])"),
       set("/flights/0/note", R"("tab\there \u00e9")")},
      {as_array("/flights/1"), as_array("/flight_log/0")},
      {as_array("")},
      {set("/flights", "[]"), set("/flight_log", "[]")},
  };
  for (std::size_t k = 0; k < loading.size(); ++k) {
    json doc = edited(loading[k]);
    auto from_text = save::decode_game(doc.dump());
    ASSERT_TRUE(from_text) << "case " << k << ": " << from_text.error();
    auto from_tree = save::decode_tree(std::move(doc));
    ASSERT_TRUE(from_tree) << "case " << k << ": " << from_tree.error();
    // Comparing the encoded texts checks the saved fields of both games at once.
    EXPECT_EQ(save::encode_game(*from_text), save::encode_game(*from_tree)) << "case " << k;
  }
  auto escaped = save::decode_game(edited(loading[0]).dump());
  ASSERT_TRUE(escaped);
  // The escapes have to arrive as one tab and one letter, and the next flight must be untouched by
  // what was skipped in this one.
  EXPECT_EQ(escaped->flights[0].note, "tab\there \u00e9");
  EXPECT_EQ(escaped->flights[1], base.flights[1]);

  // A list given twice: the last one counts, whether the first was good or bad.
  const std::string text = save::encode_game(base);
  std::string bad_first = text;
  // Position 1 is just behind the opening brace, so the bad lists come before the good ones and
  // must be forgotten, errors included, once their keys appear again.
  bad_first.insert(1, R"("flights":[5],"flight_log":[{"id":"x"}],)");
  auto g = save::decode_game(bad_first);
  ASSERT_TRUE(g) << g.error();
  EXPECT_EQ(g->flights, base.flights);
  EXPECT_EQ(g->flight_log, base.flight_log);
  std::string bad_last = text;
  // Here the bad list goes in before the closing brace and becomes the last value of its key, so
  // its error counts although a good list was read before it.
  bad_last.insert(bad_last.size() - 1, R"(,"flights":[5])");
  auto refused = save::decode_game(bad_last);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "invalid type: integer `5`, expected struct Flight");
}

TEST(SaveRead, ListsAreReadWholeWithoutTheGameCaps) {
  GameState g = full_game();
  while (g.flight_log.size() < 401) g.flight_log.push_back(g.flight_log.back());
  while (g.notifications.size() < 301) g.notifications.push_back(g.notifications.back());
  while (g.reports.size() < 402) g.reports.push_back(g.reports.back());
  // The three lists above grow by repeating their last record, so the same ids occur many times
  // and the reader accepts that. The log is filled up to 130 entries with a dummy one.
  g.aircraft[0].log.resize(130, LogEntry{1, "x"});
  auto back = save::decode_game(save::encode_game(g));
  ASSERT_TRUE(back) << back.error();
  // The sizes must come back unchanged: whatever limits the running game keeps for these lists,
  // loading does not cut them.
  EXPECT_EQ(back->flight_log.size(), 401u);
  EXPECT_EQ(back->notifications.size(), 301u);
  EXPECT_EQ(back->reports.size(), 402u);
  EXPECT_EQ(back->aircraft[0].log.size(), 130u);
}

// ---------------------------------------------------------------------------
// Text and the loader's pipeline.

TEST(SaveText, RepeatedKeysKeepTheLastValue) {
  std::string text = save::encode_game(full_game());
  ASSERT_TRUE(text.ends_with("}"));
  // The good values go in before the closing brace, behind the originals, and the bad cash goes
  // right after the opening one. A value of the wrong kind that is replaced later is not reported,
  // so the game loads with 7 and not with an error.
  text.insert(text.size() - 1, R"(,"cash":7,"speed":2)");
  text.insert(1, R"("cash":"not money",)");
  auto g = save::decode_game(text);
  ASSERT_TRUE(g) << g.error();
  EXPECT_EQ(g->cash, 7);
  EXPECT_EQ(g->speed, 2);
}

TEST(SaveText, RepeatedKeysInsideRecordsAndVariants) {
  struct Case {
    std::string from;  // a fragment of the written document
    std::string to;
    std::string want;  // empty: loads
  };
  // A repeated key counts once: Easy given twice is still a map with a single key, while Easy,
  // Hard, Easy has two. The last value decides inside records and variants as well, so an error or
  // an incomplete lease in an earlier one is forgotten, and a good value does not help if a bad
  // one follows.
  const std::vector<Case> cases = {
      {R"("cabin":{"y":150,"j":12,"f":0})", R"("cabin":{"y":"x","j":12,"f":0,"y":180})", ""},
      {R"("cabin":{"y":150,"j":12,"f":0})", R"("cabin":{"y":180,"j":12,"f":0,"y":-1})",
       "invalid value: integer `-1`, expected u32 at aircraft[0].cabin.y"},
      {R"("difficulty":"Hard")", R"("difficulty":{"Easy":null,"Easy":null})", ""},
      {R"("difficulty":"Hard")", R"("difficulty":{"Easy":null,"Hard":null,"Easy":null})",
       "invalid value: map, expected map with a single key"},
      {R"("difficulty":"Hard")", R"("difficulty":{"Easy":1,"Easy":null})", ""},
      {R"("difficulty":"Hard")", R"("difficulty":{"Easy":null,"Easy":1})", "invalid type: integer `1`, expected unit"},
      {R"("ownership":"Owned")", R"("ownership":{"Leased":{"per_day":1},"Leased":{"per_day":1,"deposit":2,"since":3}})",
       ""},
  };
  const std::string text = save::encode_game(full_game());
  for (const Case& c : cases) {
    std::string t = text;
    // Finds the first match in the text, which for the cabin and the ownership belongs to the
    // first aircraft. The assertion below stops the test if the written form has changed and the
    // fragment is no longer there.
    auto at = t.find(c.from);
    ASSERT_NE(at, std::string::npos) << c.from;
    t.replace(at, c.from.size(), c.to);
    auto g = save::decode_game(t);
    if (c.want.empty()) {
      EXPECT_TRUE(g) << c.to << ": " << g.error();
    } else {
      ASSERT_FALSE(g) << c.to;
      EXPECT_EQ(g.error(), c.want);
    }
    // The same text by way of a parsed tree must load or fail alike; here the messages are not
    // compared, just the outcome.
    auto via_tree = save::parse_document(t);
    ASSERT_TRUE(via_tree);
    auto g2 = save::decode_tree(std::move(*via_tree));
    EXPECT_EQ(g2.has_value(), g.has_value()) << c.to;
  }
  // The later of two values is the one kept.
  std::string t = text;
  const std::string cabin = R"("cabin":{"y":150,"j":12,"f":0})";
  // Of the two values for y the later 9 stays, and the keys between them keep theirs, which gives
  // 9, 2, 3.
  t.replace(t.find(cabin), cabin.size(), R"("cabin":{"y":1,"j":2,"f":3,"y":9})");
  auto g = save::decode_game(t);
  ASSERT_TRUE(g) << g.error();
  EXPECT_EQ(g->aircraft[0].cabin, (Cabin{9, 2, 3}));
}

TEST(SaveText, SyntaxErrorsAndTrailingText) {
  const std::string text = save::encode_game(full_game());
  // White space before and after the document is allowed; other text behind it is refused below.
  EXPECT_TRUE(save::decode_game(text + "\n"));
  EXPECT_TRUE(save::decode_game(" \t\r\n" + text + " \r\n"));

  struct Case {
    std::string text;
    std::string want;
  };
  // The wording is the JSON library's own, without the exception tag in square brackets that its
  // messages start with, so a library update that rewords them shows up here. Lines and columns
  // count from 1: in the third row the closing brace is the fifth character of the second line.
  // The overflow message has no position.
  const std::vector<Case> cases = {
      {"{} x", "parse error at line 1, column 4: syntax error while parsing value - invalid literal; last read: "
               "'{} x'; expected end of input"},
      {"{}}", "parse error at line 1, column 3: syntax error while parsing value - unexpected '}'; expected end "
              "of input"},
      {"{\n\"a\":}", "parse error at line 2, column 5: syntax error while parsing value - unexpected '}'; "
                     "expected '[', '{', or a literal"},
      {"", "parse error at line 1, column 1: syntax error while parsing value - unexpected end of input; "
           "expected '[', '{', or a literal"},
      {"[1e400]", "number overflow parsing '1e400'"},
  };
  for (const Case& c : cases) {
    // Both ways in must pass the parser's message on unchanged, without a prefix of their own; the
    // slot name is added later, by load_document.
    auto tree = save::parse_document(c.text);
    ASSERT_FALSE(tree) << c.text;
    EXPECT_EQ(tree.error(), c.want);
    auto game = save::decode_game(c.text);
    ASSERT_FALSE(game) << c.text;
    EXPECT_EQ(game.error(), c.want);
  }
  auto trailing = save::decode_game(text + "x");
  ASSERT_FALSE(trailing);
  // The column depends on the length of the encoded game, so the start and the reason are checked
  // instead of the whole message.
  EXPECT_TRUE(trailing.error().starts_with("parse error at line 1, column ")) << trailing.error();
  EXPECT_NE(trailing.error().find("expected end of input"), std::string::npos) << trailing.error();
  // A raw 0xFF byte is not valid UTF-8. Writing replaces such bytes, while reading refuses the
  // document.
  auto bad_utf8 = save::parse_document("{\"a\":\"\xff\"}");
  ASSERT_FALSE(bad_utf8);
  EXPECT_TRUE(bad_utf8.error().starts_with("parse error at line 1, column ")) << bad_utf8.error();
}

TEST(SaveText, LoadDocumentGatesTheVersion) {
  const std::string good = save::encode_game(full_game());
  auto versioned = [&](const std::string& v) {
    std::string t = good;
    // Cuts off the known beginning and puts another version in its place, which works because
    // save_version is the first key written. The version is raw JSON text, so a string one needs
    // its own quotes.
    const std::string head = "{\"save_version\":2,";
    return "{\"save_version\":" + v + "," + t.substr(head.size());
  };
  auto without_version = [&] {
    std::string t = good;
    return "{" + t.substr(std::string("{\"save_version\":2,").size());
  };
  struct Case {
    std::string text;
    std::string want;  // empty: loads
  };
  const std::string no_version = "Save 'slot1' has no save version and cannot be loaded.";
  // The gate wants an integer that is not negative: a string, 2.0, -2 and null count as no
  // version, as does a document that is not an object. 1, 3 and the largest u64 are quoted in the
  // message instead. The row that cuts the version 1 text at good.size() - 1 relies on 1 and 2
  // having the same number of digits. In the last row the text has 17 characters, so its end is
  // reported at column 18.
  const std::vector<Case> cases = {
      {good, ""},
      {"[2]", no_version},
      {"{}", no_version},
      {"7", no_version},
      {without_version(), no_version},
      {versioned(R"("2")"), no_version},
      {versioned("2.0"), no_version},
      {versioned("-2"), no_version},
      {versioned("null"), no_version},
      {versioned("1"), "Save 'slot1' uses an unsupported save version (1); expected 2."},
      {versioned("3"), "Save 'slot1' uses an unsupported save version (3); expected 2."},
      {versioned("18446744073709551615"),
       "Save 'slot1' uses an unsupported save version (18446744073709551615); expected 2."},
      // A repeated key keeps its last value, for the gate too.
      {good.substr(0, good.size() - 1) + R"(,"save_version":1})",
       "Save 'slot1' uses an unsupported save version (1); expected 2."},
      {versioned("1").substr(0, good.size() - 1) + R"(,"save_version":2})", ""},
      {good.substr(0, good.size() - 1) + R"(,"save_version":"2"})", no_version},
      // The gate runs before decoding: version 1 is refused even when it would not decode.
      {R"({"save_version":1})", "Save 'slot1' uses an unsupported save version (1); expected 2."},
      {R"({"save_version":2})", "Save 'slot1' is corrupt: missing field `airline`"},
      {"{\"save_version\":2", "Save 'slot1' is corrupt: parse error at line 1, column 18: syntax error while "
                              "parsing object - unexpected end of input; expected '}'"},
  };
  for (const Case& c : cases) {
    // The stages show in the messages: text that does not parse and a version 2 document that does
    // not decode are called corrupt, while a wrong version is refused in between, after parsing
    // and before decoding.
    auto r = save::load_document(c.text, "slot1");
    if (c.want.empty()) {
      EXPECT_TRUE(r) << r.error();
    } else {
      // Prints just the first 60 characters, since an encoded game would flood the output.
      ASSERT_FALSE(r) << c.text.substr(0, 60);
      EXPECT_EQ(r.error(), c.want);
    }
  }
  // This document passes the gate and fails in decoding. The other slot name shows that the
  // message uses the name passed in.
  json without_stats = edited({rm("/stats")});
  auto r = save::load_document(without_stats.dump(), "autosave");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "Save 'autosave' is corrupt: missing field `stats`");
  // An empty result means the gate lets the tree pass; otherwise it holds the message to show.
  EXPECT_EQ(save::version_gate(edited({}), "slot2"), std::nullopt);
  EXPECT_EQ(save::version_gate(json::array(), "slot2"), "Save 'slot2' has no save version and cannot be loaded.");
}

// Real games, through the whole load path (text check, decode, loaded-game check).
TEST(SaveRoundTrip, DemoAndGrownGamesComeBackFieldForField) {
  struct Case {
    const char* name;
    GameState game;
  };
  std::vector<Case> cases;
  cases.push_back({"demo", game_fixture::demo_game(2027)});
  cases.push_back({"grown 60 days", game_fixture::grown_game(60)});
  for (const Case& c : cases) {
    // Names the game in failures that are reported from inside expect_same_saved, which does not
    // know which case it serves.
    SCOPED_TRACE(c.name);
    const std::string text = save::encode_game(c.game);
    auto back = save::load_text(text, "slot1");
    ASSERT_TRUE(back) << back.error();
    expect_same_saved(c.game, *back);
    // Equal text after a second encoding means that a game can be loaded and saved again without
    // drifting.
    EXPECT_EQ(save::encode_game(*back), text);
  }
  // Guards the test itself: if the grown game ended up with few aircraft or flights, its round
  // trip would prove little.
  EXPECT_GT(game_fixture::grown_game(60).aircraft.size(), 2u);
  EXPECT_GT(game_fixture::grown_game(60).flight_log.size(), 100u);
}

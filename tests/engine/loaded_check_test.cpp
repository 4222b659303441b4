/*
 * Tests the check a decoded game must pass before it loads: text lengths, airport references,
 * aircraft types and cabins, ledger sums and id ranges. The table tests build a fresh sound_game()
 * for each case, apply one mutation, call validate_loaded() and compare the whole refusal text.
 * Other tests take the longer path, encode_game() then load_text(), where the same message comes
 * back behind a prefix naming the slot. A pass also changes the state, capping research levels and
 * raising id counters, while a refusal leaves those values alone. Cases with two faults pin the
 * order of the checks, so moving one check ahead of another changes which message is expected.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "engine/finance.hpp"
#include "engine/save_codec.hpp"
#include "engine/save_slots.hpp"
#include "engine/setup.hpp"
#include "engine/state.hpp"
#include "engine/text.hpp"
#include "game_fixture.hpp"

using namespace engine::state;

namespace {

// The 64-bit extremes feed the ledger cases, where two or three entries are enough to push a
// running sum out of range.
constexpr int64_t I64_MAX = std::numeric_limits<int64_t>::max();
constexpr int64_t I64_MIN = std::numeric_limits<int64_t>::min();

// Fills just the four fields that the reference checks and messages need. The direction stays at
// its default, which the check accepts; sound_game() sets it to 1 by hand for the return leg.
Flight flight(uint32_t id, std::string number, uint64_t origin, uint64_t dest) {
  Flight f;
  f.id = id;
  f.number = std::move(number);
  f.origin = origin;
  f.dest = dest;
  return f;
}

// Title and text stay at their defaults, so a notification made here brings only its id into play
// until a case fills in more.
Notification note(uint32_t id) {
  Notification n;
  n.id = id;
  return n;
}

// The category stays at its default. The test of older saves relies on that: it expects an entry
// made here to read back as TicketRevenue.
Transaction tx(uint64_t id, int64_t amount) {
  Transaction t;
  t.id = id;
  t.amount = amount;
  return t;
}

// A small game that passes the check, with one record of every kind the
// check looks at, all pointing at valid airports.
GameState sound_game() {
  // The ids 3 to 9 are each used once across the lists. The expected messages name records by
  // these ids, so renumbering one here means changing the messages that quote it.
  GameState g;
  g.airline.home_airport = 12;
  AirportHolding h;
  h.airport = 12;
  g.holdings.push_back(h);

  Aircraft a;
  a.id = 3;
  a.type_id = "A320";
  a.registration = "ZS-HVA";
  // 150 economy and 12 business seats come to 150 + 2 x 12 = 174 space units, which the A320
  // takes. A case that swaps in a smaller type must set a new cabin too, or the cabin becomes a
  // second fault.
  a.cabin = {150, 12, 0};
  a.base = 12;
  a.location = 197;
  g.aircraft.push_back(a);

  Route r;
  r.id = 4;
  r.origin = 12;
  r.dest = 57;
  g.routes.push_back(r);

  ScheduleEntry s;
  s.id = 5;
  s.seq = 0;
  g.schedules.push_back(s);

  g.flights.push_back(flight(6, "HV100", 12, 57));
  Flight back = flight(7, "HV101", 57, 12);
  back.dir = 1;
  g.flight_log.push_back(back);

  ActiveEvent e;
  e.id = 8;
  e.airport = 57;
  g.events.push_back(e);
  ActiveEvent quiet;  // no airport
  quiet.id = 9;
  g.events.push_back(quiet);

  engine::daily::DailyTask featured;
  featured.kind = engine::design::TaskKind::FeaturedDest;
  featured.featured = 57;
  g.daily.tasks.push_back(featured);
  g.daily.tasks.push_back(engine::daily::DailyTask{});  // no featured airport

  // Cash must equal the archived totals plus the open entries: 1,000 + 500 - 200 = 1,300. A
  // mutation that moves one side without the other breaks the balance.
  g.ledger.archived[tx_index(TxCategory::InitialCapital)] = 1'000;
  g.ledger.entries = {tx(1, 500), tx(2, -200)};
  g.ledger.next_id = 3;
  g.cash = 1'300;
  g.reports.push_back(DayReport{});
  // The three counters sit exactly one past the highest value in use: id 9, ledger entry 2 and
  // schedule seq 0. That is the lowest setting a passing check leaves unchanged.
  g.next_id = 10;
  g.schedule_seq = 1;
  return g;
}

using Mutation = std::function<void(GameState&)>;

// One way to spoil a sound game, with the refusal expected for it. The name only labels the case
// in a failure trace. The message is compared whole, so a new wording or a different first problem
// fails the test.
struct Refusal {
  const char* name;
  Mutation mutate;
  std::string message;
};

}  // namespace

// Guards the baseline. If the unchanged game were refused, the tables below would no longer show
// that their own mutation is what the check objects to.
TEST(LoadedCheck, SoundGamePasses) {
  GameState g = sound_game();
  ASSERT_TRUE(g.validate_loaded().has_value());
}

TEST(LoadedCheck, EachProblemHasItsMessage) {
  // The last airport is 197, so 198 is the smallest bad value and probes the boundary. Cases with
  // two faults show which one is reported. The name limit counts characters: the accented word and
  // its space make 8, and 23 more make 31. The NUL case passes the length 7 explicitly, because a
  // plain C string would end at the NUL and leave just "Sky".
  const std::vector<Refusal> cases = {
      {"home airport one past the table", [](GameState& g) { g.airline.home_airport = 198; },
       "the home airport refers to airport 198, which does not exist"},
      {"holding", [](GameState& g) { g.holdings[0].airport = 300; },
       "an airport holding refers to airport 300, which does not exist"},
      {"aircraft location", [](GameState& g) { g.aircraft[0].base = 5, g.aircraft[0].location = 250; },
       "aircraft ZS-HVA refers to airport 250, which does not exist"},
      {"aircraft base", [](GameState& g) { g.aircraft[0].base = 1'000; },
       "aircraft ZS-HVA refers to airport 1000, which does not exist"},
      {"aircraft airport before its type",
       [](GameState& g) { g.aircraft[0].location = 198, g.aircraft[0].type_id = "NOPE"; },
       "aircraft ZS-HVA refers to airport 198, which does not exist"},
      {"type code in another letter case", [](GameState& g) { g.aircraft[0].type_id = "a320"; },
       "aircraft ZS-HVA has the unknown type 'a320'"},
      {"route", [](GameState& g) { g.routes[0].dest = 198; }, "a route refers to airport 198, which does not exist"},
      {"home airport before a route", [](GameState& g) { g.routes[0].origin = 400, g.airline.home_airport = 199; },
       "the home airport refers to airport 199, which does not exist"},
      {"live flight", [](GameState& g) { g.flights[0].origin = 400; },
       "flight HV100 refers to airport 400, which does not exist"},
      {"archived flight", [](GameState& g) { g.flight_log[0].dest = 999; },
       "flight HV101 refers to airport 999, which does not exist"},
      {"live flights before the archive",
       [](GameState& g) { g.flight_log[0].dest = 999, g.flights[0].dest = 500; },
       "flight HV100 refers to airport 500, which does not exist"},
      {"flight direction", [](GameState& g) { g.flight_log[0].dir = 2; },
       "flight HV101 has the direction 2, which does not exist"},
      {"event", [](GameState& g) { g.events[0].airport = 198; },
       "an event refers to airport 198, which does not exist"},
      {"daily task featured airport", [](GameState& g) { g.daily.tasks[0].featured = 198; },
       "a daily task refers to airport 198, which does not exist"},
      {"ledger summary of 25", [](GameState& g) { g.ledger.archived.resize(25); },
       "the ledger summary has the wrong size"},
      {"ledger summary of 28, cash also wrong", [](GameState& g) { g.ledger.archived.resize(28), g.cash = 7; },
       "the ledger summary has the wrong size"},
      {"an older save's summary of 26 beside day reports of 27",
       [](GameState& g) { g.ledger.archived.resize(OLD_TX_CATEGORY_COUNT); }, "a day report has the wrong size"},
      {"three short day reports",
       [](GameState& g) {
         // The three reports agree with each other, yet 25 totals match neither the 27 of today
         // nor the 26 of older saves. Agreement among the reports is not enough.
         g.reports.clear();
         for (int i = 0; i < 3; ++i) g.reports.push_back(DayReport{.cats = std::vector<int64_t>(25, 0)});
       },
       "a day report has the wrong size"},
      {"research project level 0",
       [](GameState& g) { g.research.active = ActiveResearch{ResearchArea::Fuel, 0, 10, 20}; },
       "the research project in Fuel Efficiency has the level 0, which does not exist"},
      {"research project level 4",
       [](GameState& g) { g.research.active = ActiveResearch{ResearchArea::Cargo, 4, 10, 20}; },
       "the research project in Cargo Handling has the level 4, which does not exist"},
      {"cash one above the ledger", [](GameState& g) { g.cash += 1; }, "the cash balance does not match the ledger"},
      // Wrapped in 64 bits these sum to exactly the cash: only a wide sum sees it.
      {"ledger sum beyond 64 bits",
       [](GameState& g) {
         g.ledger.archived.assign(TX_CATEGORY_COUNT, 0);
         // The sum is 2 x (2^63 - 1) + 2 = 2^64, whose low 64 bits are all zero, hence the cash of
         // 0.
         g.ledger.entries = {tx(1, I64_MAX), tx(2, I64_MAX), tx(3, 2)};
         g.cash = 0;
       },
       "the cash balance does not match the ledger"},
      {"archived totals beyond 64 bits",
       [](GameState& g) {
         g.ledger.archived.assign(TX_CATEGORY_COUNT, I64_MIN);
         // Clearing one of the 27 totals leaves an even count: 26 x -2^63 = -13 x 2^64, which
         // wraps to 0. With all 27 the wrapped sum would be INT64_MIN, and the mismatch with the
         // cash would show even in a 64-bit sum.
         g.ledger.archived.back() = 0;
         g.ledger.entries.clear();
         g.cash = 0;  // 26 x INT64_MIN wraps to 0
       },
       "the cash balance does not match the ledger"},
      {"an id at the top of its range", [](GameState& g) { g.notifications.push_back(note(UINT32_MAX)); },
       "the id 4294967295 leaves no room for new ids"},
      {"a ledger entry id at the top of its range",
       [](GameState& g) { g.ledger.entries[0].id = std::numeric_limits<uint64_t>::max(); },
       "the ledger entry id 18446744073709551615 leaves no room for new ids"},
      {"a schedule seq at the top of its range", [](GameState& g) { g.schedules[0].seq = UINT32_MAX; },
       "the schedule sequence 4294967295 leaves no room for new entries"},
      // Texts the new-game form could never make.
      {"a name of 31 characters", [](GameState& g) { g.airline.name = std::string(31, 'a'); },
       "the airline name is 31 characters long; it may have at most 30"},
      {"a name of 31 characters past ASCII", [](GameState& g) { g.airline.name = "Ünïcödé " + std::string(23, 'x'); },
       "the airline name is 31 characters long; it may have at most 30"},
      {"a huge name", [](GameState& g) { g.airline.name = std::string(5'000'000, 'n'); },
       "the airline name is 5000000 characters long; it may have at most 30"},
      {"a line feed in the name", [](GameState& g) { g.airline.name = "Sky\nAir"; },
       "the airline name contains the control character U+000A"},
      {"a NUL in the name", [](GameState& g) { g.airline.name = std::string("Sky\0Air", 7); },
       "the airline name contains the control character U+0000"},
      {"DEL in the name", [](GameState& g) { g.airline.name = "Sky\x7F"; },
       "the airline name contains the control character U+007F"},
      {"a C1 control in the name", [](GameState& g) { g.airline.name = "Sky\u0085"; },
       "the airline name contains the control character U+0085"},
      {"a code of four characters", [](GameState& g) { g.airline.code = "ABCD"; },
       "the airline code is 4 characters long; it may have at most 3"},
      {"a tab in the code", [](GameState& g) { g.airline.code = "A\tB"; },
       "the airline code contains the control character U+0009"},
      {"the name before an airport", [](GameState& g) { g.airline.name = std::string(40, 'a'), g.airline.home_airport = 198; },
       "the airline name is 40 characters long; it may have at most 30"},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.name);
    GameState g = sound_game();
    c.mutate(g);
    // 4 and 255 lie above the 3 that a passing check caps to. If capping ran before the last
    // possible refusal, the comparison after the check would show changed levels.
    g.research.levels = {0, 3, 4, 255, 0, 0, 0, 0};
    // Both counters are read after the mutation and before the check, so the comparison shows what
    // the check did and not what the case did.
    const uint32_t next_id = g.next_id;
    const uint64_t next_tx = g.ledger.next_id;
    auto r = g.validate_loaded();
    // An ASSERT, because there is no error to read in the next line if the check passed.
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), c.message);
    // A refused state is left exactly as decoded.
    EXPECT_EQ(g.research.levels, (std::array<uint8_t, 8>{0, 3, 4, 255, 0, 0, 0, 0}));
    EXPECT_EQ(g.next_id, next_id);
    EXPECT_EQ(g.ledger.next_id, next_tx);
  }
}

TEST(LoadedCheck, PassingEdges) {
  // These are the accepted neighbours of the refusals above: airport 197 against 198, and a name
  // of 30 characters against 31 (14 in the written part, then 16 more). A limit moved by one in
  // either direction fails one of the two tables.
  const std::vector<std::pair<const char*, Mutation>> cases = {
      {"last airport row", [](GameState& g) { g.airline.home_airport = 197; }},
      {"a name of 30 characters past ASCII", [](GameState& g) { g.airline.name = "Ünïcödé Ωmega " + std::string(16, 'x'); }},
      {"a name and code the form makes", [](GameState& g) { g.airline.name = "Horizon Air", g.airline.code = "HZA"; }},
      {"an empty name and code", [](GameState& g) { g.airline.name.clear(), g.airline.code.clear(); }},
      {"event without airport holds anything", [](GameState& g) { g.events[1].demand_mult = -5.0; }},
      {"empty game with zero totals",
       [](GameState& g) {
         // Replaces the sound game with a default one, so the check must also pass without the
         // records the other cases lean on. Airport 0 is accepted as a home.
         g = GameState{};
         g.airline.home_airport = 0;
       }},
      {"research project levels 1 and 3",
       [](GameState& g) { g.research.active = ActiveResearch{ResearchArea::Marketing, 3, 0, 10}; }},
      {"ledger sum with 64-bit intermediate overflow that ends in range",
       [](GameState& g) {
         g.ledger.archived.assign(TX_CATEGORY_COUNT, 0);
         // The first two entries reach 2^64 - 2, beyond int64_t, and the third brings the sum back
         // to 2^63 - 2, which is I64_MAX - 1. The final sum is what has to match, so a check that
         // refused at the first overflow would turn away a valid ledger.
         g.ledger.entries = {tx(1, I64_MAX), tx(2, I64_MAX), tx(3, I64_MIN)};
         g.cash = I64_MAX - 1;
       }},
  };
  for (const auto& [name, mutate] : cases) {
    SCOPED_TRACE(name);
    GameState g = sound_game();
    mutate(g);
    EXPECT_TRUE(g.validate_loaded().has_value());
  }
}

// Finished levels above 3 are lowered to 3 and the save still loads, unlike the project in
// progress, where level 4 is refused. Here 4, 255 and 200 come down while 0 to 3 stay as they are.
TEST(LoadedCheck, SuccessCapsResearchLevels) {
  GameState g = sound_game();
  g.research.levels = {0, 3, 4, 255, 1, 2, 3, 200};
  ASSERT_TRUE(g.validate_loaded().has_value());
  EXPECT_EQ(g.research.levels, (std::array<uint8_t, 8>{0, 3, 3, 3, 1, 2, 3, 3}));
}

TEST(LoadedCheck, SuccessRaisesIdCountersPastEveryIdInUse) {
  // Holds the expected value of all three counters, not just the one a case aims at. Counters that
  // should not move keep 10, 3 and 1 from sound_game(), so a record that raises the wrong counter
  // is noticed.
  struct Case {
    const char* name;
    Mutation mutate;
    uint32_t next_id;
    uint64_t next_tx;
    uint32_t schedule_seq;
  };
  // next_id serves aircraft, routes, schedule entries, flights, loans, events and notifications
  // together, while ledger entries and schedule seqs have counters of their own. Cases that lower
  // next_id to 1 plant an id above the others in the game, so the result is that id plus one:
  // aircraft 40 gives 41. A list left out of the scan would leave the counter too low, and a new
  // record could then take an id already in use. With no schedule entries there is nothing to
  // pass, so a seq of 7 stays 7.
  const std::vector<Case> cases = {
      {"counters already ahead stay", [](GameState&) {}, 10, 3, 1},
      {"aircraft", [](GameState& g) { g.next_id = 1, g.aircraft[0].id = 40; }, 41, 3, 1},
      {"route", [](GameState& g) { g.next_id = 1, g.routes[0].id = 41; }, 42, 3, 1},
      {"schedule entry and its seq",
       [](GameState& g) { g.next_id = 1, g.schedule_seq = 0, g.schedules[0].id = 42, g.schedules[0].seq = 9; }, 43,
       3, 10},
      {"live flight", [](GameState& g) { g.next_id = 1, g.flights[0].id = 43; }, 44, 3, 1},
      {"archived flight", [](GameState& g) { g.next_id = 1, g.flight_log[0].id = 44; }, 45, 3, 1},
      {"loan", [](GameState& g) { g.next_id = 1, g.loans.push_back(Loan{.id = 45}); }, 46, 3, 1},
      {"event", [](GameState& g) { g.next_id = 1, g.events[1].id = 46; }, 47, 3, 1},
      {"notification", [](GameState& g) { g.next_id = 1, g.notifications.push_back(note(47)); }, 48,
       3, 1},
      {"ledger entry", [](GameState& g) { g.ledger.next_id = 1, g.ledger.entries[1].id = 900; }, 10, 901, 1},
      {"no schedule entries keep the seq", [](GameState& g) { g.schedules.clear(), g.schedule_seq = 7; }, 10, 3, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameState g = sound_game();
    c.mutate(g);
    // The counters are raised only as part of a pass, so a refusal here would make the three
    // comparisons below meaningless.
    ASSERT_TRUE(g.validate_loaded().has_value());
    EXPECT_EQ(g.next_id, c.next_id);
    EXPECT_EQ(g.ledger.next_id, c.next_tx);
    EXPECT_EQ(g.schedule_seq, c.schedule_seq);
  }
}

// A damaged or hand-made save with a name the form could never make is
// refused by name and field, and nothing in the folder changes.
TEST(LoadedCheck, AHugeNameIsRefusedNamingTheSlotAndTheField) {
  GameState g = sound_game();
  // The long name goes through encoding and decoding before the check sees it. The expected
  // message gives its length and not its text, which keeps the error short however large the name
  // is.
  g.airline.name = std::string(3'000'000, 'N');
  auto loaded = engine::save::load_text(engine::save::encode_game(g), "slot4");
  ASSERT_FALSE(loaded.has_value());
  EXPECT_EQ(loaded.error(),
            "Save 'slot4' is corrupt: the airline name is 3000000 characters long; it may have at most 30");
}

TEST(LoadedCheck, LoaderWrapsTheMessageWithTheSlot) {
  GameState g = sound_game();
  // One past the last airport. After the slot prefix, the expected text is word for word what
  // validate_loaded() returns for the route case in the table above.
  g.routes[0].dest = 198;
  // Straight through the document path the loader uses.
  auto loaded = engine::save::load_text(engine::save::encode_game(g), "slot3");
  ASSERT_FALSE(loaded.has_value());
  EXPECT_EQ(loaded.error(), "Save 'slot3' is corrupt: a route refers to airport 198, which does not exist");
}

// Saves made before rewards had a category of their own held 26 totals and
// booked every reward as OtherIncome (nothing else booked it). They load,
// and their rewards read as rewards: out of the day's operating figures,
// still in the cash and the ledger balance.
TEST(LoadedCheck, AnOlderSavesRewardsLoadAsRewards) {
  GameState g = sound_game();
  // The old count is 26, one less than today. The summary and the day reports must both have the
  // old size: a summary of 26 beside reports of 27 is refused in the table above.
  g.ledger.archived.assign(OLD_TX_CATEGORY_COUNT, 0);
  g.ledger.archived[tx_index(TxCategory::InitialCapital)] = 1'000;
  g.ledger.archived[tx_index(TxCategory::OtherIncome)] = 250;  // an achievement, long compacted
  Transaction ticket = tx(1, 500);
  Transaction reward = tx(2, 200'000);
  reward.category = TxCategory::OtherIncome;
  reward.description = "Daily task complete: Complete 10 flights.";
  g.ledger.entries = {ticket, reward};
  // The four parts add up to 201,750. Moving an amount from one category to another leaves this
  // sum alone, which is why cash and ledger still agree after the load.
  g.cash = 1'000 + 250 + 500 + 200'000;
  DayReport day;
  day.cats.assign(OLD_TX_CATEGORY_COUNT, 0);
  day.cats[tx_index(TxCategory::TicketRevenue)] = 500;
  day.cats[tx_index(TxCategory::OtherIncome)] = 200'000;
  g.reports = {day};

  // Through the document path the loader uses, as an older build wrote it.
  auto loaded = engine::save::load_text(engine::save::encode_game(g), "slot1");
  ASSERT_TRUE(loaded.has_value()) << loaded.error();
  const GameState& l = *loaded;
  // The summary gains a slot and the 250 moves into it. OtherIncome must drop to 0 at the same
  // time, or the reward would count twice and the ledger would stand 250 above the cash.
  ASSERT_EQ(l.ledger.archived.size(), TX_CATEGORY_COUNT);
  EXPECT_EQ(l.ledger.archived[tx_index(TxCategory::Rewards)], 250);
  EXPECT_EQ(l.ledger.archived[tx_index(TxCategory::OtherIncome)], 0);
  // The ticket entry must come through untouched while the OtherIncome entry after it is given its
  // new category.
  EXPECT_EQ(l.ledger.entries[0].category, TxCategory::TicketRevenue);
  EXPECT_EQ(l.ledger.entries[1].category, TxCategory::Rewards);
  ASSERT_EQ(l.reports.size(), 1u);
  ASSERT_EQ(l.reports[0].cats.size(), TX_CATEGORY_COUNT);
  EXPECT_EQ(l.reports[0].cats[tx_index(TxCategory::Rewards)], 200'000);
  // Just the 500 of ticket revenue: the reward of 200,000 in the same report stays out of the
  // operating result.
  EXPECT_EQ(engine::finance::operating_profit(l.reports[0]), 500);
  EXPECT_EQ(l.cash, g.cash);
  EXPECT_EQ(l.ledger_balance(), l.cash);

  // Saved again, it keeps its rewards where they now are.
  auto again = engine::save::load_text(engine::save::encode_game(l), "slot1");
  ASSERT_TRUE(again.has_value()) << again.error();
  EXPECT_EQ(again->ledger.entries, l.ledger.entries);
  EXPECT_EQ(again->reports[0].cats, l.reports[0].cats);
  EXPECT_EQ(again->ledger.archived, l.ledger.archived);
}

// ---------------------------------------------------------------------------
// Texts: each has a limit, and a save holding a longer one is refused by
// field before a frame lays it out.

namespace {

// `n` characters of two bytes each: the limits count characters, not bytes.
std::string chars(std::size_t n) {
  // A text of 30 such characters takes 60 bytes. A check that counted bytes would refuse a name at
  // its limit, and would report 62 where the expected message says 31.
  std::string s;
  for (std::size_t k = 0; k < n; ++k) s += "é";
  return s;
}

// One text in the game: how to write it, how many characters it may have, and the words that stand
// between "the" and "is" in the refusal.
struct TextField {
  const char* name;
  std::function<void(GameState&, std::string)> set;
  std::size_t limit;
  std::string field;  // as the refusal names it
  // The refusal of a text at the limit where another rule than its length
  // still refuses it.
  std::optional<std::string> at_limit = std::nullopt;
};

// The numbers in the field names are ids from sound_game(). A registration or flight number at
// fault is named by its record's id, since the text itself is too long to quote; the type, log and
// note are named by the registration or flight number. The type code needs an at_limit message
// because a code of allowed length made of é is still no known type. A new limited text belongs in
// this table, which covers both sides of its limit.
std::vector<TextField> text_fields() {
  using namespace engine::setup;
  return {
      {"airline name", [](GameState& g, std::string t) { g.airline.name = std::move(t); }, NAME_MAX_CHARS,
       "airline name"},
      {"airline code", [](GameState& g, std::string t) { g.airline.code = std::move(t); }, CODE_MAX_CHARS,
       "airline code"},
      {"home country", [](GameState& g, std::string t) { g.airline.home_country = std::move(t); }, COUNTRY_MAX_CHARS,
       "airline home country"},
      {"registration", [](GameState& g, std::string t) { g.aircraft[0].registration = std::move(t); },
       REGISTRATION_MAX_CHARS, "registration of aircraft 3"},
      {"type code", [](GameState& g, std::string t) { g.aircraft[0].type_id = std::move(t); }, TYPE_CODE_MAX_CHARS,
       "type of aircraft ZS-HVA", "aircraft ZS-HVA has the unknown type '" + chars(TYPE_CODE_MAX_CHARS) + "'"},
      {"aircraft log text",
       [](GameState& g, std::string t) {
         // The text under test goes into the second line, behind an ordinary one, so a check that
         // looked at the first line alone would miss it.
         g.aircraft[0].log = {{360, "Delivered to the fleet"}, {900, std::move(t)}};
       },
       LINE_MAX_CHARS, "log text of aircraft ZS-HVA"},
      {"live flight number", [](GameState& g, std::string t) { g.flights[0].number = std::move(t); },
       FLIGHT_NUMBER_MAX_CHARS, "number of flight 6"},
      {"archived flight number", [](GameState& g, std::string t) { g.flight_log[0].number = std::move(t); },
       FLIGHT_NUMBER_MAX_CHARS, "number of flight 7"},
      {"flight note", [](GameState& g, std::string t) { g.flight_log[0].note = std::move(t); }, LINE_MAX_CHARS,
       "note of flight HV101"},
      {"ledger entry description", [](GameState& g, std::string t) { g.ledger.entries[1].description = std::move(t); },
       LINE_MAX_CHARS, "description of ledger entry 2"},
      {"event title", [](GameState& g, std::string t) { g.events[1].title = std::move(t); }, TITLE_MAX_CHARS,
       "title of event 9"},
      {"event description", [](GameState& g, std::string t) { g.events[0].description = std::move(t); },
       MESSAGE_MAX_CHARS, "description of event 8"},
      {"event country", [](GameState& g, std::string t) { g.events[1].country = std::move(t); }, COUNTRY_MAX_CHARS,
       "country of event 9"},
      {"notification title",
       [](GameState& g, std::string t) {
         // sound_game() has no notifications, so the case must add one before it can set a text.
         // Its id 11 lies past next_id, which is no problem: a passing check raises the counter
         // beyond it.
         g.notifications.push_back(note(11));
         g.notifications.back().title = std::move(t);
       },
       TITLE_MAX_CHARS, "title of notification 11"},
      {"notification text",
       [](GameState& g, std::string t) {
         g.notifications.push_back(note(11));
         g.notifications.back().text = std::move(t);
       },
       MESSAGE_MAX_CHARS, "text of notification 11"},
      {"achievement id", [](GameState& g, std::string t) { g.achievements.emplace_back(std::move(t), 600); },
       ACHIEVEMENT_ID_MAX_CHARS, "achievement id"},
  };
}

}  // namespace

TEST(LoadedCheckTexts, EachTextIsRefusedPastItsLimitAndTakenAtIt) {
  for (const TextField& c : text_fields()) {
    SCOPED_TRACE(c.name);
    GameState over = sound_game();
    c.set(over, chars(c.limit + 1));
    auto refused = over.validate_loaded();
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error(), fmt::format("the {} is {} characters long; it may have at most {}", c.field,
                                           c.limit + 1, c.limit));

    // Starts again from a fresh game. The first one still holds the text that is too long, and
    // setters that append, such as those for notifications, would otherwise leave two records.
    GameState at = sound_game();
    c.set(at, chars(c.limit));
    auto taken = at.validate_loaded();
    // Here the text passes the length check and meets another rule. Comparing with that rule's
    // message proves the refusal is not about the length.
    if (c.at_limit) {
      ASSERT_FALSE(taken.has_value());
      EXPECT_EQ(taken.error(), *c.at_limit);
    } else {
      EXPECT_TRUE(taken.has_value()) << taken.error();
    }
  }
}

// Through the loader, as a player meets it: the slot, the field and the limit.
TEST(LoadedCheckTexts, AHugeTextIsRefusedNamingTheSlotTheFieldAndTheLimit) {
  struct Case {
    const char* name;
    std::function<void(GameState&)> set;
    std::string message;
  };
  // The limits appear here as plain numbers, 12, 600 and 120, while the table above follows the
  // constants. Changing one of these constants therefore fails this test, even though the other
  // adapts by itself.
  const std::vector<Case> cases = {
      {"a registration of a million characters",
       [](GameState& g) { g.aircraft[0].registration = std::string(1'000'000, 'R'); },
       "Save 'slot5' is corrupt: the registration of aircraft 3 is 1000000 characters long; it may have at most 12"},
      {"a notification text of eight million",
       [](GameState& g) {
         g.notifications.push_back(note(11));
         g.notifications.back().text = std::string(8'000'000, 't');
       },
       "Save 'slot5' is corrupt: the text of notification 11 is 8000000 characters long; it may have at most 600"},
      {"an event title of four million", [](GameState& g) { g.events[0].title = std::string(4'000'000, 'e'); },
       "Save 'slot5' is corrupt: the title of event 8 is 4000000 characters long; it may have at most 120"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameState g = sound_game();
    c.set(g);
    auto loaded = engine::save::load_text(engine::save::encode_game(g), "slot5");
    ASSERT_FALSE(loaded.has_value());
    EXPECT_EQ(loaded.error(), c.message);
  }
}

// The texts are checked before the references: a message that quotes a
// registration or a flight number quotes a short one.
TEST(LoadedCheckTexts, ALongRegistrationIsReportedBeforeItsAirport) {
  GameState g = sound_game();
  // Both faults sit on the same aircraft. The airport message would quote all 50 characters of the
  // registration, whereas the length message names the aircraft by its id, 3.
  g.aircraft[0].registration = std::string(50, 'R');
  g.aircraft[0].location = 300;
  auto r = g.validate_loaded();
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error(), "the registration of aircraft 3 is 50 characters long; it may have at most 12");
}

// What the game itself writes stays well inside the limits, so that no save
// a player made is refused: a grown game of weeks with every level reached
// (the level notices list what each level unlocks).
TEST(LoadedCheckTexts, TheGamesOwnTextsStayWellInsideTheirLimits) {
  using namespace engine::setup;
  GameState g = game_fixture::grown_game(60);
  // Comes before the texts are gathered, so that the notices it produces are among those measured.
  g.add_xp(std::numeric_limits<uint64_t>::max());
  // The views point into the strings of g itself, so g must not change until the last comparison
  // is done. The loops below take their records by reference for the same reason: a view into a
  // loop copy would outlive its text.
  std::vector<std::pair<std::string_view, std::size_t>> texts = {{g.airline.name, NAME_MAX_CHARS},
                                                                 {g.airline.home_country, COUNTRY_MAX_CHARS}};
  for (const Aircraft& a : g.aircraft) {
    texts.emplace_back(a.registration, REGISTRATION_MAX_CHARS);
    texts.emplace_back(a.type_id, TYPE_CODE_MAX_CHARS);
    for (const LogEntry& e : a.log) texts.emplace_back(e.text, LINE_MAX_CHARS);
  }
  // Live and archived flights share the same two limits, so one function serves both lists.
  auto flight_texts = [&texts](const Flight& f) {
    texts.insert(texts.end(), {{f.number, FLIGHT_NUMBER_MAX_CHARS}, {f.note, LINE_MAX_CHARS}});
  };
  std::for_each(g.flights.begin(), g.flights.end(), flight_texts);
  std::for_each(g.flight_log.begin(), g.flight_log.end(), flight_texts);
  for (const Transaction& t : g.ledger.entries) texts.emplace_back(t.description, LINE_MAX_CHARS);
  for (const ActiveEvent& e : g.events)
    texts.insert(texts.end(), {{e.title, TITLE_MAX_CHARS}, {e.description, MESSAGE_MAX_CHARS}});
  for (const Notification& n : g.notifications)
    texts.insert(texts.end(), {{n.title, TITLE_MAX_CHARS}, {n.text, MESSAGE_MAX_CHARS}});
  for (const auto& [id, minute] : g.achievements) texts.emplace_back(id, ACHIEVEMENT_ID_MAX_CHARS);
  // Without these two lines the comparison could pass because a list had nothing in it to measure.
  ASSERT_FALSE(g.notifications.empty());
  ASSERT_FALSE(g.flight_log.empty());
  // Twice the length must fit, so a text may use at most half its limit. A registration like
  // ZS-HVA has 6 characters, and 2 x 6 = 12 is just within the 12 allowed.
  for (const auto& [t, limit] : texts) EXPECT_LE(engine::text::char_count(t) * 2, limit) << t;

  // Measuring the texts covers one part of the check. The grown game must also pass the rest of it
  // and survive encoding and decoding.
  auto loaded = engine::save::load_text(engine::save::encode_game(g), "grown");
  EXPECT_TRUE(loaded.has_value()) << loaded.error();
}

// ---------------------------------------------------------------------------
// Cabins: the rule the market and the refit apply holds for a loaded fleet.

TEST(LoadedCheckCabins, ACabinTheTypeCannotTakeIsRefusedWithTheRegistration) {
  // A cabin needs economy + 2 x business + 3 x first class units: 70 economy and 5 business seats
  // come to 80, two over the 78 of the ATR 72-600. The words after the colon are the reason given
  // by the cabin rule. The last two cases carry two faults each and show that types and airports
  // are reported ahead of cabins.
  const std::vector<Refusal> cases = {
      {"no seats on a passenger type",
       [](GameState& g) { g.aircraft[0].type_id = "AT76", g.aircraft[0].cabin = {0, 0, 0}; },
       "aircraft ZS-HVA has a cabin its type cannot take: A passenger aircraft needs at least one seat."},
      {"no seats on an aircraft in flight",
       [](GameState& g) {
         // Aircraft 3 and flight 6 are made to refer to each other, as they would during a flight.
         // Being in the air does not excuse a cabin without seats.
         g.aircraft[0].type_id = "AT76", g.aircraft[0].cabin = {0, 0, 0};
         g.aircraft[0].current_flight = 6;
         g.flights[0].aircraft_id = 3, g.flights[0].status = FlightStatus::InFlight;
       },
       "aircraft ZS-HVA has a cabin its type cannot take: A passenger aircraft needs at least one seat."},
      {"500 economy seats where 78 fit",
       [](GameState& g) { g.aircraft[0].type_id = "AT76", g.aircraft[0].cabin = {500, 0, 0}; },
       "aircraft ZS-HVA has a cabin its type cannot take: That cabin needs 500 space units but the ATR 72-600 has 78 "
       "(business seats take 2, first class 3)."},
      {"business seats past the room",
       [](GameState& g) { g.aircraft[0].type_id = "AT76", g.aircraft[0].cabin = {70, 5, 0}; },
       "aircraft ZS-HVA has a cabin its type cannot take: That cabin needs 80 space units but the ATR 72-600 has 78 "
       "(business seats take 2, first class 3)."},
      {"seats on a freighter",
       [](GameState& g) { g.aircraft[0].type_id = "AT7F", g.aircraft[0].cabin = {10, 0, 0}; },
       "aircraft ZS-HVA has a cabin its type cannot take: The ATR 72-600F is a freighter and cannot have passenger "
       "seats."},
      {"a refit to a cabin without seats",
       [](GameState& g) {
         // The cabin in use is still the sound one; the fault lies in the cabin the refit will
         // install. The message says "awaits" instead of "has", so the two can be told apart.
         g.aircraft[0].maintenance = MaintJob{MaintKind::CabinRefit, 0, 360, 0, Cabin{0, 0, 0}, std::nullopt};
       },
       "aircraft ZS-HVA awaits a cabin its type cannot take: A passenger aircraft needs at least one seat."},
      {"an unknown type before its cabin",
       [](GameState& g) { g.aircraft[0].type_id = "NOPE", g.aircraft[0].cabin = {0, 0, 0}; },
       "aircraft ZS-HVA has the unknown type 'NOPE'"},
      {"an airport before a cabin",
       [](GameState& g) { g.aircraft[0].cabin = {0, 0, 0}, g.airline.home_airport = 198; },
       "the home airport refers to airport 198, which does not exist"},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.name);
    GameState g = sound_game();
    c.mutate(g);
    auto r = g.validate_loaded();
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), c.message);
  }
}

TEST(LoadedCheckCabins, CabinsTheTypeCanTakeLoad) {
  // The accepting side of the same rule: 68 + 2 x 5 = 78 fills the ATR 72-600 exactly, and a
  // single first class seat is enough for a passenger type. The empty cabin refused elsewhere is
  // the right one for a freighter.
  const std::vector<std::pair<const char*, Mutation>> cases = {
      {"ATR 72-600 full to its 78 units",
       [](GameState& g) { g.aircraft[0].type_id = "AT76", g.aircraft[0].cabin = {68, 5, 0}; }},
      {"one seat", [](GameState& g) { g.aircraft[0].cabin = {0, 0, 1}; }},
      {"a freighter without seats",
       [](GameState& g) { g.aircraft[0].type_id = "AT7F", g.aircraft[0].cabin = {0, 0, 0}; }},
      {"in flight",
       [](GameState& g) {
         // The same links as in the refused case, but with the cabin left sound. This shows that
         // the other case is refused for its seats and not for its flight.
         g.aircraft[0].current_flight = 6;
         g.flights[0].aircraft_id = 3, g.flights[0].status = FlightStatus::InFlight;
       }},
      {"a refit to a cabin that fits",
       [](GameState& g) {
         // 180 economy seats differ from the 150 and 12 in use, so the planned cabin is judged by
         // its own numbers.
         g.aircraft[0].maintenance = MaintJob{MaintKind::CabinRefit, 0, 360, 0, Cabin{180, 0, 0}, std::nullopt};
       }},
  };
  for (const auto& [name, mutate] : cases) {
    SCOPED_TRACE(name);
    GameState g = sound_game();
    mutate(g);
    auto r = g.validate_loaded();
    EXPECT_TRUE(r.has_value()) << r.error();
  }
}

// Through the loader: an ATR 72-600 saved with no seats is refused by name.
TEST(LoadedCheckCabins, TheLoaderRefusesAFleetWithoutSeats) {
  GameState g = sound_game();
  g.aircraft[0].type_id = "AT76";
  g.aircraft[0].cabin = {0, 0, 0};
  auto loaded = engine::save::load_text(engine::save::encode_game(g), "slot2");
  ASSERT_FALSE(loaded.has_value());
  // Three layers meet in this text: the loader's slot prefix, the check's sentence naming the
  // aircraft, and the cabin rule's own reason. A new wording in one of them has to be carried over
  // here.
  EXPECT_EQ(loaded.error(),
            "Save 'slot2' is corrupt: aircraft ZS-HVA has a cabin its type cannot take: A passenger aircraft needs at "
            "least one seat.");
}

// Writing and reading the save document of a late game: a full ledger
// (25,000 entries), 400 archived flights, 400 day reports and a fleet and
// network of the size a long game reaches.
//
// Reading is held against RapidJSON's full-precision DOM parse of the same
// text (a benchmark-only dependency, left out where its headers are not
// installed): decoding the save into a game should take no longer than
// RapidJSON takes to parse it. On a shared machine compare instruction
// counts, each function on its own:
//   valgrind --tool=callgrind --toggle-collect='engine::save::decode_game*'
//     build/tw_bench --benchmark_filter=BM_SaveDecodeLateGame --benchmark_min_time=0.001
//   valgrind --tool=callgrind --toggle-collect='*rapidjson_dom_parse*'
//     build/tw_bench --benchmark_filter=BM_SaveRapidJsonDomLateGame --benchmark_min_time=0.001
// (one command each; one iteration runs under callgrind). Writing the same
// way: --toggle-collect='engine::save::encode_game*' with BM_SaveEncodeLateGame.
//
// Reading touches some 15 MB of fresh memory (value tree and game). Where a
// page fault is dear (virtual machines), the figures depend on what ran
// before: after the writing benchmark has cycled its 5 MB buffer, the
// allocator hands reading freshly mapped pages on every pass. Reading runs
// first here; run a filter on its own to compare.
#include <benchmark/benchmark.h>

#include <string>

#if __has_include(<rapidjson/document.h>)
#include <rapidjson/document.h>
#define TW_HAVE_RAPIDJSON 1
#endif

#include "engine/save_codec.hpp"
#include "engine/state.hpp"

using namespace engine::state;
namespace save = engine::save;

namespace {

Flight flight(uint32_t id, uint32_t seq, bool landed) {
  Flight f;
  f.id = id;
  f.number = "HV" + std::to_string(100 + 2 * seq);
  f.schedule_id = 1'000 + seq;
  f.route_id = 500 + seq % 40;
  f.aircraft_id = 100 + seq % 60;
  f.dir = static_cast<uint8_t>(seq % 2);
  f.origin = seq % 198;
  f.dest = (seq * 7 + 3) % 198;
  f.distance_km = 812.4 + seq * 3.7;
  f.block_min = 95 + seq % 200;
  f.sched_dep = 100'000 + seq * 45;
  f.delay_min = seq % 5 == 0 ? 20 : 0;
  f.status = landed ? FlightStatus::Landed : FlightStatus::Scheduled;
  f.checks_rolled = landed;
  f.bookings_final = landed;
  f.booked = {148, 12, 4};
  f.carried = {141, 12, 4};
  f.cargo_kg = 1'850;
  f.pilots = 2;
  f.cabin_crew = 5;
  f.note = seq % 5 == 0 ? "Late inbound aircraft" : "";
  if (landed) {
    f.landed_at = f.sched_dep + f.block_min + f.delay_min;
    FlightFinancials fin;
    fin.ticket = {21'150, 6'480, 3'920};
    fin.cargo = 1'110;
    fin.ancillary = 1'630;
    fin.fuel_kg = 3'981.4375 + seq;
    fin.fuel = 3'512;
    fin.landing = 780;
    fin.airport = 640;
    fin.crew = 1'220;
    fin.maintenance = 1'330;
    fin.operations = 450;
    fin.profit = 25'978;
    f.financials = fin;
    f.locked_prices = Prices{{149.5, 540.0, 980.25}, 0.85};
  }
  return f;
}

GameState late_game() {
  GameState g;
  g.airline = Airline{"Halcyra Vantor", "HV", {255, 138, 31}, "Germany", 12, Difficulty::Normal, 2'450'000, 78.4};
  g.minute = 1'440 * 420 + 600;
  g.speed = 2;
  g.fuel_index = 1.0837;

  for (uint32_t k = 0; k < 60; ++k) {
    Aircraft a;
    a.id = 100 + k;
    a.type_id = k % 3 == 0 ? "A320" : (k % 3 == 1 ? "B738" : "E190");
    a.registration = "D-A" + std::string(1, char('A' + k % 26)) + std::string(1, char('A' + k / 26)) + "V";
    if (k % 4 == 0)
      a.ownership = Leased{120'000 + k, 2'500'000, 3'600 + k};
    else
      a.ownership = Owned{};
    a.purchase_price = 98'000'000;
    a.acquired_at = 360 + k * 1'440;
    a.age_at_acquisition = 3.5;
    a.condition = 71.25 + k * 0.3;
    a.base = 12;
    a.location = k % 198;
    a.cabin = Cabin{150, 12, 0};
    if (k % 10 == 0) a.maintenance = MaintJob{MaintKind::ACheck, 600'000, 602'000, 350'000, std::nullopt, std::nullopt};
    a.current_flight = k % 2 == 0 ? std::optional<uint32_t>(5'000 + k) : std::nullopt;
    a.busy_until = 604'900;
    a.upgrades = Upgrades{k % 2 == 0, true, false};
    a.flight_hours = 5'412.75 + k;
    a.cycles = 2'100 + k;
    a.total_revenue = 61'000'000;
    a.total_profit = 9'400'000;
    a.last_maint_warning_day = 400;
    a.pax_carried = 310'000;
    a.seats_flown = 340'000;
    for (uint32_t e = 0; e < 100; ++e)
      a.log.push_back(LogEntry{360 + e * 6'000, "Flight HV" + std::to_string(100 + e) + " completed, condition 84%"});
    g.aircraft.push_back(std::move(a));
  }

  for (uint32_t k = 0; k < 40; ++k) {
    Route r;
    r.id = 500 + k;
    r.origin = 12;
    r.dest = (k * 5 + 1) % 198;
    r.distance_km = 640.5 + k * 97.25;
    r.opened_at = 400 + k * 2'000;
    r.prices = Prices{{149.5, 540.0, 980.25}, 0.85};
    r.popularity = 1.0 + k * 0.005;
    r.competitor_delta = static_cast<int32_t>(k % 3) - 1;
    r.pools[0] = DemandPool{420, {41.25, 6.5, 1.75}, 2'210.5, PoolDay{419, {3.5, 0.25, 0.0}, 120.0}};
    r.pools[1] = DemandPool{420, {38.0, 5.125, 2.0}, 1'980.0, std::nullopt};
    r.stats = RouteStats{1'200, {170'000, 14'000, 4'500}, 2'400'000, 198'000, 36'000'000, 29'000'000, 1'100, 90, 10};
    for (uint32_t d = 0; d < 30; ++d) {
      r.daily_profit.emplace_back(390 + d, 41'000 - static_cast<int64_t>(d) * 900);
      r.daily_flights.emplace_back(390 + d, 4);
    }
    r.last_loss_warning_day = 12;
    g.routes.push_back(std::move(r));
  }

  for (uint32_t k = 0; k < 120; ++k) {
    ScheduleEntry s;
    s.id = 1'000 + k;
    s.seq = k;
    s.aircraft_id = 100 + k % 60;
    s.route_id = 500 + k % 40;
    s.dep_minute = 360 + (k * 37) % 900;
    s.days = {true, true, true, true, true, k % 2 == 0, false};
    s.created_at = 2'000 + k * 600;
    s.generated_until = 606'000;
    g.schedules.push_back(s);
  }

  for (uint32_t k = 0; k < 200; ++k) g.flights.push_back(flight(5'000 + k, k, false));
  for (uint32_t k = 0; k < 400; ++k) g.flight_log.push_back(flight(4'000 + k, k, true));

  for (uint64_t k = 0; k < 12; ++k)
    g.holdings.push_back(AirportHolding{k * 11, k == 0, 6, 2, 40, 2, 1, 1, 0, 12'000'000, 420, 5'400});

  for (uint32_t k = 0; k < STAFF_GROUP_COUNT; ++k) g.staff.groups[k] = StaffGroup{120 + k * 10, 64.5, std::nullopt};
  for (uint32_t k = 0; k < 100; ++k) g.staff.duties.push_back(CrewDuty{604'900 + k, 2, 5});
  g.staff.last_shortage_day = 300;

  // The ledger just below its fold: 25,000 kept entries.
  static const char* const KINDS[] = {"tickets", "cargo", "ancillary", "fuel", "landing fees", "airport fees"};
  for (uint64_t k = 0; k < 25'000; ++k) {
    const auto cat = static_cast<TxCategory>(k % 10);
    const int64_t amount = k % 10 < 4 ? static_cast<int64_t>(18'000 + k % 977) : -static_cast<int64_t>(900 + k % 431);
    g.ledger.entries.push_back(Transaction{
        100'000 + k, 500'000 + k * 4, cat, amount,
        "Flight HV" + std::to_string(100 + 2 * (k % 120)) + " " + KINDS[k % 6],
        static_cast<uint32_t>(100 + k % 60), k % 7 == 0 ? std::nullopt : std::optional<uint32_t>(500 + k % 40)});
  }
  g.ledger.archived_count = 95'000;
  g.ledger.next_id = 125'000;

  for (uint32_t d = 0; d < 400; ++d) {
    DayReport r;
    r.day = 20 + d;
    for (std::size_t c = 0; c < TX_CATEGORY_COUNT; ++c) r.cats[c] = static_cast<int64_t>(c * 1'000 + d);
    r.flights = 160;
    r.pax = 24'000;
    r.cargo_kg = 290'000;
    r.seats = 26'000;
    r.on_time = 150;
    r.delayed = 9;
    r.cancelled = 1;
    r.cash_end = 410'000'000 + d * 10'000;
    r.valuation = 980'000'000;
    r.share_price = 98.0 + d * 0.013;
    r.reputation = 78.4;
    g.reports.push_back(std::move(r));
  }

  for (uint32_t k = 0; k < 5; ++k) g.loans.push_back(Loan{7'000 + k, 50'000'000, 31'000'000, 0.075, 1'095, 52'000, 120, 300});
  g.research.levels = {3, 2, 3, 1, 2, 1, 2, 0};
  g.research.active = ActiveResearch{ResearchArea::RevenueMgmt, 1, 600'000, 640'000};
  for (uint32_t k = 0; k < 3; ++k) g.campaigns.push_back(Campaign{CampaignKind::Global, 600'000, 620'000});
  for (uint32_t k = 0; k < 10; ++k)
    g.events.push_back(ActiveEvent{8'000 + k, EventKind::DemandSurge, "Festival season", "Demand is up across the region",
                                   600'000, 610'000, static_cast<uint8_t>(k % 7), std::nullopt, std::nullopt,
                                   std::nullopt, 1.25});
  for (uint32_t k = 0; k < 300; ++k)
    g.notifications.push_back(Notification{9'000 + k, 600'000 - k * 60, NoteLevel::Info, NoteCategory::Flight,
                                           "Flight landed", "HV" + std::to_string(100 + k) + " landed on time",
                                           k > 10});
  for (uint32_t k = 0; k < 30; ++k) g.achievements.emplace_back("achievement_" + std::to_string(k), 1'000 + k);
  g.stats = Stats{480'000, {7'000'000, 560'000, 180'000}, 96'000'000, 512'000'000.5, 2'100'000'000, 440'000,
                  36'000, 4'000, 300, 2'400'000};
  g.next_id = 20'000;
  g.schedule_seq = 120;
  g.daily.day = 739'500;
  g.daily.tasks.push_back(engine::daily::DailyTask{engine::design::TaskKind::CarryPax, 5'000, 1'200, 0.0,
                                                   engine::design::Reward{500'000, 100}, false, std::nullopt});
  g.cash = 0;
  for (const Transaction& t : g.ledger.entries) g.cash += t.amount;
  return g;
}

const GameState& shared_game() {
  static const GameState g = late_game();
  return g;
}

const std::string& shared_text() {
  static const std::string text = save::encode_game(shared_game());
  return text;
}

}  // namespace

// Reading as the loader does it: text to value tree to game.
static void BM_SaveDecodeLateGame(benchmark::State& state) {
  const std::string& text = shared_text();
  for (auto _ : state) {
    auto g = save::decode_game(text);
    if (!g) state.SkipWithError(g.error().c_str());
    benchmark::DoNotOptimize(g);
  }
  state.SetBytesProcessed(static_cast<int64_t>(text.size() * state.iterations()));
}
BENCHMARK(BM_SaveDecodeLateGame)->Unit(benchmark::kMillisecond);

#ifdef TW_HAVE_RAPIDJSON
namespace {
// A DOM of the whole text, numbers read to full precision.
[[gnu::noinline]] bool rapidjson_dom_parse(const std::string& text, rapidjson::Document& doc) {
  doc.Parse<rapidjson::kParseFullPrecisionFlag>(text.data(), text.size());
  return !doc.HasParseError();
}
}  // namespace

// The yardstick for BM_SaveDecodeLateGame: a fast general JSON library's
// tree of the same text, freed as the loader frees its own.
static void BM_SaveRapidJsonDomLateGame(benchmark::State& state) {
  const std::string& text = shared_text();
  for (auto _ : state) {
    rapidjson::Document doc;
    if (!rapidjson_dom_parse(text, doc)) state.SkipWithError("RapidJSON refused the save");
    benchmark::DoNotOptimize(doc);
  }
  state.SetBytesProcessed(static_cast<int64_t>(text.size() * state.iterations()));
}
BENCHMARK(BM_SaveRapidJsonDomLateGame)->Unit(benchmark::kMillisecond);
#endif

// The two halves of reading on their own.
static void BM_SaveParseLateGame(benchmark::State& state) {
  const std::string& text = shared_text();
  for (auto _ : state) {
    auto tree = save::parse_document(text);
    benchmark::DoNotOptimize(tree);
  }
  state.SetBytesProcessed(static_cast<int64_t>(text.size() * state.iterations()));
}
BENCHMARK(BM_SaveParseLateGame)->Unit(benchmark::kMillisecond);

static void BM_SaveDecodeTreeLateGame(benchmark::State& state) {
  const nlohmann::json tree = *save::parse_document(shared_text());
  for (auto _ : state) {
    state.PauseTiming();
    nlohmann::json copy = tree;
    state.ResumeTiming();
    auto g = save::decode_tree(std::move(copy));
    benchmark::DoNotOptimize(g);
  }
}
BENCHMARK(BM_SaveDecodeTreeLateGame)->Unit(benchmark::kMillisecond);

static void BM_SaveEncodeLateGame(benchmark::State& state) {
  const GameState& g = shared_game();
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string text = save::encode_game(g);
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes * state.iterations()));
  state.counters["doc_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SaveEncodeLateGame)->Unit(benchmark::kMillisecond);

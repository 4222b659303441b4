// The finance screens ask for the valuation and the period reports every
// frame; these measure both on a late game: 400 day reports, a large fleet
// and a handful of bases and loans.
#include <benchmark/benchmark.h>

#include <string>

#include "bench_games.hpp"
#include "data/aircraft.hpp"
#include "engine/finance.hpp"
#include "engine/state.hpp"

using engine::finance::PeriodKind;
using engine::state::Aircraft;
using engine::state::DayReport;
using engine::state::GameState;
using engine::state::Loan;

namespace {

GameState late_game(std::size_t fleet) {
  GameState g;
  g.minute = 500 * 1440 + 700;
  g.cash = 250'000'000;
  g.airline.reputation = 62.0;
  for (uint32_t d = 100; d <= 500; ++d) {
    DayReport r;
    r.day = d;
    for (std::size_t c = 0; c < r.cats.size(); ++c) r.cats[c] = static_cast<int64_t>((d * 37 + c * 101) % 9'000) - 3'000;
    r.pax = d * 40;
    r.flights = d % 50;
    g.reports.push_back(r);
  }
  if (g.reports.size() > 400) g.reports.pop_front();
  const char* types[] = {"A320", "B738", "AT76", "E190", "A359"};
  for (std::size_t i = 0; i < fleet; ++i) {
    Aircraft a;
    a.id = g.next_id++;
    a.type_id = types[i % 5];
    a.registration = "ZS-" + std::to_string(1000 + i);
    a.purchase_price = data::aircraft::aircraft_type(a.type_id).price;
    a.acquired_at = i * 1440;
    a.age_at_acquisition = static_cast<double>(i % 7);
    a.condition = 60.0 + static_cast<double>(i % 40);
    if (i % 3 == 0) a.ownership = engine::state::Leased{30'000, 2'700'000, 0};
    g.aircraft.push_back(a);
  }
  for (uint64_t row = 0; row < 8; ++row) g.holding_mut_or_insert(row * 11).investment = 4'000'000 * (row + 1);
  for (uint32_t i = 0; i < 4; ++i) g.loans.push_back(Loan{g.next_id++, 5'000'000, 4'000'000, 0.08, 365, 15'000, 0, 30});
  return g;
}

}  // namespace

static void BM_Valuation(benchmark::State& state) {
  const GameState g = late_game(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(g.valuation());
}
BENCHMARK(BM_Valuation)->Arg(10)->Arg(60)->Arg(200);

static void BM_PeriodReport(benchmark::State& state) {
  const GameState g = late_game(10);
  const auto kind = static_cast<PeriodKind>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(g.period_report(kind, 1));
}
BENCHMARK(BM_PeriodReport)->Arg(0)->Arg(1)->Arg(2);

// What the finance overview asks for in one frame: the valuation, the total
// assets and the current and previous period of the selected kind.
static void BM_FinanceFrame(benchmark::State& state) {
  const GameState g = late_game(60);
  for (auto _ : state) {
    benchmark::DoNotOptimize(g.valuation());
    benchmark::DoNotOptimize(g.total_assets());
    benchmark::DoNotOptimize(g.period_report(PeriodKind::Monthly, 0));
    benchmark::DoNotOptimize(g.period_report(PeriodKind::Monthly, 1));
  }
}
BENCHMARK(BM_FinanceFrame);

// The same on the 160-aircraft airline of bench_games.
static void BM_FinanceFrameBig160(benchmark::State& state) {
  const GameState& g = bench_games::big();
  for (auto _ : state) {
    benchmark::DoNotOptimize(g.valuation());
    benchmark::DoNotOptimize(g.total_assets());
    benchmark::DoNotOptimize(g.period_report(PeriodKind::Monthly, 0));
    benchmark::DoNotOptimize(g.period_report(PeriodKind::Monthly, 1));
  }
}
BENCHMARK(BM_FinanceFrameBig160);

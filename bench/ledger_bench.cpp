#include <benchmark/benchmark.h>

#include <string>

#include "engine/state.hpp"

using engine::state::GameState;
using engine::state::TxCategory;

namespace {

// A ledger filled to `entries` with the postings a flight completion makes.
GameState filled(std::size_t entries) {
  GameState g;
  for (std::size_t i = 0; i < entries; ++i) {
    g.minute = 360 + i / 4;
    g.post(static_cast<TxCategory>(i % 10), (i % 2 ? -1 : 1) * static_cast<int64_t>(1000 + i),
           "Flight HV" + std::to_string(100 + i % 50) + " fuel", static_cast<uint32_t>(i % 12), 7u);
  }
  return g;
}

}  // namespace

// Steady play on a full ledger: the cost per posting, one compaction of 5,000
// entries amortised over every 5,000 postings.
static void BM_PostFullLedger(benchmark::State& state) {
  GameState g = filled(24'990);
  int64_t n = 0;
  for (auto _ : state) {
    g.post(TxCategory::Fuel, -4'250, "Flight HV120 fuel", 3u, 9u);
    ++n;
    if (n % 1440 == 0) g.minute += 1;
  }
  benchmark::DoNotOptimize(g.cash);
  state.SetItemsProcessed(n);
}
BENCHMARK(BM_PostFullLedger);

// The single posting that crosses the limit and folds the oldest 5,000.
static void BM_PostThatCompacts(benchmark::State& state) {
  const GameState full = filled(25'000);
  for (auto _ : state) {
    state.PauseTiming();
    GameState g = full;
    state.ResumeTiming();
    g.post(TxCategory::TicketRevenue, 18'000, "Flight HV121 tickets", 3u, 9u);
    benchmark::DoNotOptimize(g.ledger.entries.data());
  }
}
BENCHMARK(BM_PostThatCompacts)->Unit(benchmark::kMicrosecond);

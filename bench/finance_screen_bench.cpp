// The finance screen headless (goal: under 1 ms of CPU a frame).
//
// - The screen's own frame on each tab, in a region as wide as the side
//   panel gives it at 1600 x 960 (1040) and at its narrowest (640), on the
//   demo and on the demo strategy's airline grown for 60 days.
// - The ledger at 25,000 entries with one posting a frame (the clock
//   running), with and without a search; and one full rescan with a search,
//   which a filter change costs.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench_games.hpp"
#include "engine/state.hpp"
#include "ui/screens/finance.hpp"
#include "ui/screens/finance_board.hpp"

namespace {

using engine::state::GameState;
using engine::state::TxCategory;

// A game whose ledger holds exactly `n` entries of the kinds a running
// airline posts, with descriptions of the usual length: plain ASCII as the
// game writes them, or each with an arrow (the slow case of the search).
GameState ledger_game(std::size_t n, bool arrows = false) {
  GameState g = bench_games::grown();
  g.ledger.entries.clear();
  g.ledger.entries.reserve(n + 1);
  static constexpr TxCategory KINDS[] = {TxCategory::TicketRevenue, TxCategory::Fuel, TxCategory::LandingFees,
                                         TxCategory::CrewCosts, TxCategory::CargoRevenue, TxCategory::Maintenance};
  int64_t cash = 0;
  for (std::size_t i = 0; i < n; ++i) {
    engine::state::Transaction t;
    t.id = i + 1;
    t.time = i * 3;
    t.category = KINDS[i % 6];
    t.amount = (i % 6 == 0 || i % 6 == 4) ? 25'000 : -4'000;
    t.description = "Flight HV" + std::to_string(100 + i % 900) + (arrows ? " JNB\u2192CPT" : " JNB-CPT");
    cash += t.amount;
    g.ledger.entries.push_back(std::move(t));
  }
  g.ledger.archived.assign(engine::state::TX_CATEGORY_COUNT, 0);
  g.ledger.archived[0] = g.cash - cash;
  g.ledger.archived_count = 0;
  g.ledger.next_id = n + 1;
  return g;
}

void BM_LedgerFullRescanWithSearch(benchmark::State& st) {
  const GameState g = ledger_game(25'000, st.range(0) != 0);
  ui::finance_board::LedgerView v;
  v.search = "  Fuel ";
  for (auto _ : st) {
    v.refresh_key.reset();
    v.refresh(g);
    benchmark::DoNotOptimize(v.rows.data());
  }
  st.counters["rows"] = double(v.rows.size());
}
BENCHMARK(BM_LedgerFullRescanWithSearch)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

// Writing a save under the fuzz build's compiler (Clang over libstdc++): the
// time per byte must stay flat as the document grows. An append that copied
// the whole buffer each time would make a 4 MB document take sixteen times
// as long as a 1 MB one, not four.
//   cmake --build build-fuzz --target tw_save_write_bench && build-fuzz/tw_save_write_bench
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/save_codec.hpp"
#include "engine/state.hpp"

namespace {

using namespace engine::state;

constexpr std::size_t MB = std::size_t{1} << 20;

// About `bytes` of document: mostly numbers (ledger entries) or mostly text
// (notifications).
GameState game_of(std::size_t bytes, bool text) {
  GameState g;
  if (text) {
    for (uint32_t k = 0; bytes > 0 && k < bytes / 400; ++k)
      g.notifications.push_back(Notification{k, 600'000 + k, NoteLevel::Info, NoteCategory::Flight, "Flight landed",
                                             std::string(300, static_cast<char>('a' + k % 26)), false});
  } else {
    for (uint64_t k = 0; k < bytes / 110; ++k)
      g.ledger.entries.push_back(Transaction{100'000 + k, 500'000 + k * 4, TxCategory::TicketRevenue,
                                             static_cast<int64_t>(18'000 + k % 977), "Flight HV100 tickets", 7u, 9u});
  }
  return g;
}

void encode(benchmark::State& state, bool text) {
  const GameState g = game_of(static_cast<std::size_t>(state.range(0)) * MB, text);
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string doc = engine::save::encode_game(g);
    bytes = doc.size();
    benchmark::DoNotOptimize(doc.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes * state.iterations()));
  state.counters["doc_MB"] = static_cast<double>(bytes) / MB;
}

void BM_SaveWriteNumbers(benchmark::State& state) { encode(state, false); }
void BM_SaveWriteTexts(benchmark::State& state) { encode(state, true); }

}  // namespace

BENCHMARK(BM_SaveWriteNumbers)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveWriteTexts)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();

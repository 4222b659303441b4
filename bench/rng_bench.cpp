/*
 * Times one next_u64 draw per iteration from a generator seeded once.
 */
#include <benchmark/benchmark.h>

#include "engine/rng.hpp"

static void BM_RngNext(benchmark::State& state) {
  auto r = engine::rng::Rng::seeded(1);
  for (auto _ : state) benchmark::DoNotOptimize(r.next_u64());
}
BENCHMARK(BM_RngNext);

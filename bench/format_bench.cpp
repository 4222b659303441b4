/*
 * Times single calls of the engine's number, money and date formatting and of its geography
 * functions. The loops change the argument from call to call, except the far-future date, which
 * repeats the largest 64-bit value.
 */
#include <benchmark/benchmark.h>

#include "engine/format.hpp"
#include "engine/geo.hpp"

// Screens format every figure anew each frame, so these sit on the hot path.

static void BM_FmtInt(benchmark::State& state) {
  int64_t v = 1'234'567'890;
  for (auto _ : state) benchmark::DoNotOptimize(engine::fmt_int(v++));
}
BENCHMARK(BM_FmtInt);

static void BM_FmtMoneyShort(benchmark::State& state) {
  int64_t v = 12'345'678;
  for (auto _ : state) benchmark::DoNotOptimize(engine::fmt_money(v++));
}
BENCHMARK(BM_FmtMoneyShort);

static void BM_FmtMoneyFull(benchmark::State& state) {
  // Counts down from a negative amount, so the sign is there in every call.
  int64_t v = -12'345'678;
  for (auto _ : state) benchmark::DoNotOptimize(engine::fmt_money_full(v--));
}
BENCHMARK(BM_FmtMoneyFull);

static void BM_DateString(benchmark::State& state) {
  uint64_t m = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(engine::time::date_string(m));
    m += 1'440 * 37;
  }
}
BENCHMARK(BM_DateString);

static void BM_DateStringFarFuture(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(engine::time::date_string(UINT64_MAX));
}
BENCHMARK(BM_DateStringFarFuture);

static void BM_AirportDistance(benchmark::State& state) {
  uint64_t a = 0;
  for (auto _ : state) {
    // Both indices stay below 198: a = 0 gives 0 and 3, a = 1 gives 1 and 10. They never meet, as
    // they differ by 6a + 3, which is odd, while 198 is even.
    benchmark::DoNotOptimize(engine::geo::airport_distance_km(a % 198, (a * 7 + 3) % 198));
    ++a;
  }
}
BENCHMARK(BM_AirportDistance);

static void BM_GreatCirclePoint(benchmark::State& state) {
  double t = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(engine::geo::great_circle_point(-26.14, 28.25, 51.47, -0.45, t));
    // Tested with >= because summed steps of 0.01 need not land on 1 exactly.
    t = t >= 1.0 ? 0.0 : t + 0.01;
  }
}
BENCHMARK(BM_GreatCirclePoint);

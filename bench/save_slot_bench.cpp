// A save into a slot file as the game does it: the folder's lock, the
// temporary file of the write (flushed to the disk), the rename, the
// folder's flush and the look for leftovers; and the lock alone, which is
// what a second copy of the game adds to every save and load.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "engine/demo.hpp"
#include "engine/platform_dirs.hpp"
#include "engine/save_slots.hpp"

namespace {

namespace fs = std::filesystem;

struct TempFolder {
  fs::path dir = fs::temp_directory_path() / ("tw_save_slot_bench_" + std::to_string(::getpid()));
  TempFolder() { fs::create_directories(dir / "saves"); }
  ~TempFolder() { fs::remove_all(dir); }
};

void BM_SaveToSlotDemo(benchmark::State& state) {
  TempFolder f;
  const engine::state::GameState game = engine::setup::demo_game();
  for (auto _ : state) {
    auto saved = engine::save::save_game_in(f.dir / "saves", game, "slot1");
    if (!saved) state.SkipWithError(saved.error().c_str());
  }
}
BENCHMARK(BM_SaveToSlotDemo)->Unit(benchmark::kMicrosecond);

void BM_SaveFolderLock(benchmark::State& state) {
  TempFolder f;
  const fs::path lock = engine::save::lock_path(f.dir / "saves");
  for (auto _ : state) {
    auto held = engine::platform::lock_file(lock, engine::platform::LockMode::Exclusive, std::chrono::milliseconds(0),
                                            true);
    benchmark::DoNotOptimize(held);
  }
}
BENCHMARK(BM_SaveFolderLock)->Unit(benchmark::kMicrosecond);

}  // namespace

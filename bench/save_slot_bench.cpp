// A save into a slot file as the game does it: the temporary file of the
// write (flushed to the disk), the folder's lock around the rename, the
// note and the look for leftovers, the folder's flush; and the lock alone.
// Then the other way, on the 60-day grown game's save: the six slots listed
// as the settings screen lists them, each file read afresh, then each held
// back as just copied by another program, and one slot loaded.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

#include "bench_games.hpp"
#include "engine/demo.hpp"
#include "engine/file_bytes.hpp"
#include "engine/platform_dirs.hpp"
#include "engine/save_list.hpp"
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

constexpr std::array<std::string_view, 6> SIX_SLOTS = {"autosave", "slot1", "slot2", "slot3", "slot4", "slot5"};

// The six slots, each holding the grown game.
struct GrownSlots {
  TempFolder f;
  fs::path saves = f.dir / "saves";
  GrownSlots() {
    for (std::string_view slot : SIX_SLOTS) (void)engine::save::save_game_in(saves, bench_games::grown(), slot);
  }
};

void BM_SlotListGrown(benchmark::State& state) {
  GrownSlots g;
  // The files' times are moved on below, which is a change of each file:
  // they are read at once, not held back as files being written.
  engine::platform::set_settle_time(std::chrono::milliseconds(0));
  int k = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // A new time for each file: the list's cache no longer holds them.
    ++k;
    for (std::string_view slot : SIX_SLOTS)
      fs::last_write_time(g.saves / (std::string(slot) + ".json"),
                          fs::file_time_type::clock::now() - std::chrono::seconds(k));
    state.ResumeTiming();
    auto list = engine::save::list_slots_in(g.saves, SIX_SLOTS);
    if (list.saves.size() != SIX_SLOTS.size()) state.SkipWithError("not all six listed");
    benchmark::DoNotOptimize(list);
  }
  state.counters["file_KiB"] = static_cast<double>(fs::file_size(g.saves / "slot1.json")) / 1024.0;
  engine::platform::set_settle_time(engine::platform::SETTLE_TIME);
}
// CPU: of the whole process, the list's reader threads included.
BENCHMARK(BM_SlotListGrown)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// The six slots as another program copied them a moment ago, beside the
// folder's lock file with another copy's notes in it: each file is held back
// as being written, its note looked for (not found) and the file left
// unread. What a listing costs while a sync tool or a copy of the folder
// brings saves in.
void BM_SlotListCopied(benchmark::State& state) {
  GrownSlots g;
  // Notes of other files, as another copy of the game leaves them.
  for (int k = 0; k < 32; ++k) (void)engine::save::save_game_in(g.saves, engine::setup::demo_game(), "other");
  fs::remove(g.saves / "other.json");
  engine::platform::set_settle_time(engine::platform::SETTLE_TIME);
  bool marked = false;
  for (auto _ : state) {
    state.PauseTiming();
    // Each file's status changes now, as a copy over it would change it.
    marked = !marked;
    for (std::string_view slot : SIX_SLOTS)
      fs::permissions(g.saves / (std::string(slot) + ".json"), fs::perms::owner_exec,
                      marked ? fs::perm_options::add : fs::perm_options::remove);
    state.ResumeTiming();
    auto list = engine::save::list_slots_in(g.saves, SIX_SLOTS);
    if (list.unreadable.size() != SIX_SLOTS.size()) state.SkipWithError("not all six held back");
    benchmark::DoNotOptimize(list);
  }
}
BENCHMARK(BM_SlotListCopied)->Unit(benchmark::kMicrosecond);

void BM_LoadGrown(benchmark::State& state) {
  GrownSlots g;
  for (auto _ : state) {
    auto game = engine::save::load_game_from(g.saves, "slot1");
    if (!game) state.SkipWithError(game.error().c_str());
    benchmark::DoNotOptimize(game);
  }
}
BENCHMARK(BM_LoadGrown)->Unit(benchmark::kMillisecond);

}  // namespace

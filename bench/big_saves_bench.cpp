// Save files just under the size cap, as a damaged or hostile save folder may
// hold them: an unknown array of 250 MB, 250 MB of flights (and of the flight
// log), an airline name of 250 MB. Loading each, listing the four, and the
// list's scan of each file alone.
//
// The files are made once per process in a folder of the system's temporary
// folder and removed at exit. Each load reports its peak resident memory
// (the process's high-water mark, reset before the load, less what was
// resident before it, in MiB) and that peak over the file's size: a load keeps the file's text, the value tree of
// what the game keeps and the game.
//
//   build/tw_bench --benchmark_filter=BigSave
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <unistd.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "bench_games.hpp"
#include "engine/save_codec.hpp"
#include "engine/file_bytes.hpp"
#include "engine/save_list.hpp"
#include "engine/save_slots.hpp"

namespace {

namespace fs = std::filesystem;
namespace save = engine::save;
using engine::state::GameState;

constexpr std::size_t TARGET_BYTES = 250'000'000;

void write_file(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

// The demo game with `field` grown to about TARGET_BYTES of copies of its
// first flight.
std::string with_flights(bool log) {
  GameState g = bench_games::demo();
  if (g.flights.empty()) {
    std::fputs("the demo game has no flights to copy\n", stderr);
    std::abort();
  }
  const engine::state::Flight one = g.flights.front();
  const std::size_t per = save::encode_game([&] {
                            GameState probe;
                            probe.flights.push_back(one);
                            return probe;
                          }())
                              .size() -
                          save::encode_game(GameState{}).size();
  const std::size_t base = save::encode_game(g).size();
  auto grow = [&](auto& list) {
    while (base + list.size() * (per + 1) < TARGET_BYTES) list.push_back(one);
  };
  if (log) grow(g.flight_log);
  else grow(g.flights);
  return save::encode_game(g);
}

std::string with_name() {
  GameState g = bench_games::demo();
  const std::size_t base = save::encode_game(g).size();
  g.airline.name = std::string(TARGET_BYTES - base, 'x');
  return save::encode_game(g);
}

// An unknown key before everything else, holding an array of zeros.
std::string with_unknown_array() {
  const std::string doc = save::encode_game(bench_games::demo());
  std::string out;
  out.reserve(TARGET_BYTES + 16);
  out += "{\"extra\":[0";
  while (out.size() + doc.size() + 4 < TARGET_BYTES) out += ",0";
  out += "],";
  out.append(doc, 1);
  return out;
}

struct Folder {
  fs::path path;
  Folder() {
    path = fs::temp_directory_path() / ("tw_big_saves_" + std::to_string(::getpid()));
    fs::create_directories(path);
    write_file(path / "unknown.json", with_unknown_array());
    write_file(path / "flights.json", with_flights(false));
    write_file(path / "flightlog.json", with_flights(true));
    write_file(path / "name.json", with_name());
  }
  ~Folder() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

const Folder& folder() {
  static const Folder f;
  return f;
}

// A figure of the process's memory in KiB (Linux): VmRSS now, VmHWM the
// high-water mark since reset_peak().
uint64_t status_kib(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const std::string want = std::string(field) + ":";
  while (std::getline(in, line))
    if (line.rfind(want, 0) == 0) return std::strtoull(line.c_str() + want.size(), nullptr, 10);
  return 0;
}
// Memory an earlier load freed is handed back first: kept by the allocator it
// would count in "before" and be reused unseen, hiding the next load's peak.
void reset_peak() {
#ifdef __GLIBC__
  malloc_trim(0);
#endif
  std::ofstream("/proc/self/clear_refs") << "5";
}

void load(benchmark::State& state, const char* slot, bool loads) {
  const fs::path& dir = folder().path;
  const double file_mib = static_cast<double>(fs::file_size(dir / (std::string(slot) + ".json"))) / (1 << 20);
  double peak_mib = 0;
  for (auto _ : state) {
    reset_peak();
    const double before = static_cast<double>(status_kib("VmRSS")) / 1024.0;
    auto game = save::load_game_from(dir, slot);
    peak_mib = static_cast<double>(status_kib("VmHWM")) / 1024.0 - before;
    if (game.has_value() != loads) state.SkipWithError(game ? "loaded" : game.error().substr(0, 200).c_str());
    else if (!game) state.SetLabel(game.error().substr(0, 200));  // the refusal the player reads
    benchmark::DoNotOptimize(game);
  }
  state.counters["file_MiB"] = file_mib;
  state.counters["peak_MiB"] = peak_mib;
  state.counters["peak_per_file"] = peak_mib / file_mib;
}

void BM_BigSaveUnknownArray(benchmark::State& state) { load(state, "unknown", true); }
void BM_BigSaveFlights(benchmark::State& state) { load(state, "flights", true); }
void BM_BigSaveFlightLog(benchmark::State& state) { load(state, "flightlog", true); }
void BM_BigSaveName(benchmark::State& state) { load(state, "name", false); }

// The start screen's list of the four, each file read afresh.
void BM_BigSaveList(benchmark::State& state) {
  const fs::path& dir = folder().path;
  // The files' times are moved on below, which is a change of each file:
  // they are read at once, not held back as files being written.
  engine::platform::set_settle_time(std::chrono::milliseconds(0));
  int k = 0;
  double before = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // A new modification time: the list's cache no longer holds the files.
    for (const auto& e : fs::directory_iterator(dir))
      fs::last_write_time(e.path(), fs::file_time_type::clock::now() - std::chrono::seconds(++k));
    reset_peak();
    before = static_cast<double>(status_kib("VmRSS")) / 1024.0;
    state.ResumeTiming();
    auto list = save::list_saves_in(dir);
    benchmark::DoNotOptimize(list);
    if (list.size() != 4) state.SkipWithError("not all four listed");
  }
  state.counters["peak_MiB"] = static_cast<double>(status_kib("VmHWM")) / 1024.0 - before;
  engine::platform::set_settle_time(engine::platform::SETTLE_TIME);
}

// The list's scan of each file's bytes on one thread, the files already
// in memory: what the list does per file, without the threads.
void BM_BigSaveHeaderScan(benchmark::State& state) {
  static const char* const SLOTS[] = {"unknown", "flights", "flightlog", "name"};
  const char* slot = SLOTS[state.range(0)];
  const auto bytes = engine::platform::read_file(folder().path / (std::string(slot) + ".json"));
  if (!bytes) {
    state.SkipWithError("unreadable");
    return;
  }
  for (auto _ : state) {
    auto header = save::listed_header(bytes->view());
    if (!header) state.SkipWithError("not listed");
    benchmark::DoNotOptimize(header);
  }
  state.SetLabel(slot);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes->view().size()));
}

BENCHMARK(BM_BigSaveUnknownArray)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_BigSaveFlights)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_BigSaveFlightLog)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_BigSaveName)->Unit(benchmark::kMillisecond)->Iterations(2);
// CPU: of the whole process, the list's reader threads included.
BENCHMARK(BM_BigSaveList)->Unit(benchmark::kMillisecond)->Iterations(3)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_BigSaveHeaderScan)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

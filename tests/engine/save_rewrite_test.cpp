// A slot file that another program writes in place (cp over it, a shell
// redirection, truncate, an editor, a sync tool, rsync --inplace) while the
// game lists or loads it. The game's own saves rename a finished file over
// the slot; these writers cut the file short and fill it again under the
// reader, or rewrite it at the same length and pause part way.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fmt/format.h>

#include "engine/fault_guard.hpp"
#include "engine/file_bytes.hpp"
#include "engine/save_codec.hpp"
#include "engine/save_list.hpp"
#include "engine/save_slots.hpp"
#include "save_fixture.hpp"

namespace {

namespace fs = std::filesystem;
namespace save = engine::save;
using save_test::sample_game;
using namespace std::chrono_literals;

constexpr std::string_view CHANGED = "The file changed while it was being read.";
constexpr std::string_view BEING_WRITTEN = "The file is being written by another program.";
using save_test::SettleTime;

// A save of `name` made large by an unknown key in front (the loader and the
// list skip it), so that reading it takes long enough for a writer to meet.
std::string padded_save(const std::string& name, std::size_t padding) {
  const std::string doc = save::encode_game(sample_game(name, "PA"));
  return "{\"padding\":\"" + std::string(padding, 'p') + "\"," + doc.substr(1);
}

// Writes `text` over the file the way cp does: the same file, cut to nothing,
// then filled a block at a time.
bool write_in_place(const fs::path& file, std::string_view text) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  constexpr std::size_t BLOCK = 128 * 1024;
  for (std::size_t at = 0; at < text.size();) {
    const ssize_t n = ::write(fd, text.data() + at, std::min(BLOCK, text.size() - at));
    if (n <= 0) break;
    at += static_cast<std::size_t>(n);
  }
  return ::close(fd) == 0;
}

class SaveRewrittenInPlace : public save_test::ConfigHomeTest {};

// What one look at the slot may show while another program writes it: the
// old save, the new one, a file cut short on the disk at that moment, or the
// file changed under the reader. Anything else (a mixed game, a crash) is a
// fault. Returns the fault's description, empty when all is well.
std::string odd_listing(const save::SaveList& list) {
  for (const save::SaveInfo& s : list.saves)
    if (s.airline_name != "Old Air" && s.airline_name != "New Air") return "listed a game named " + s.airline_name;
  for (const save::UnreadableSave& u : list.unreadable)
    if (u.reason != CHANGED && u.reason != "The file is empty." &&
        !u.reason.starts_with("The file is damaged or cut short: "))
      return "unreadable for an odd reason: " + u.reason;
  return {};
}

std::string odd_load(const std::expected<engine::state::GameState, std::string>& game) {
  if (game) {
    if (game->airline.name != "Old Air" && game->airline.name != "New Air")
      return "loaded a game named " + game->airline.name;
    return {};
  }
  if (game.error() == "Could not read save 'slot1': " + std::string(CHANGED)) return {};
  if (game.error().starts_with("Save 'slot1' is corrupt: parse error")) return {};  // cut short on the disk
  return "refused with an odd message: " + game.error();
}

// A child process lists and loads the slot in a loop, directly and through
// the listing thread the screens use, while this process writes the file in
// place over and over. The child must end normally: a read past the end of a
// file cut short under it must not take the game down. Files are read as soon
// as they change here (the quiet time is what the tests below are about), so
// that the child meets the writer's cuts: it reports how many it met.
TEST_F(SaveRewrittenInPlace, ListingAndLoadingSurviveAWriterCuttingTheFileShort) {
  const fs::path folder = saves();
  fs::create_directories(folder);
  const fs::path file = folder / "slot1.json";
  const std::array<std::string, 2> texts = {padded_save("Old Air", 3 << 20), padded_save("New Air", 2 << 20)};
  ASSERT_TRUE(write_in_place(file, texts[0]));

  constexpr auto RUN_FOR = std::chrono::seconds(3);
  int met_pipe[2];
  ASSERT_EQ(::pipe(met_pipe), 0);
  std::fflush(nullptr);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const SettleTime at_once(0ms);
    const std::array<std::string_view, 1> slot = {"slot1"};
    const uint64_t faults = engine::fault_guard::faults_taken();
    uint64_t changed = 0;
    auto count = [&](const std::string& odd, bool met) {
      changed += met ? 1 : 0;
      return odd;
    };
    const auto until = std::chrono::steady_clock::now() + RUN_FOR;
    int round = 0;
    while (std::chrono::steady_clock::now() < until) {
      std::string odd;
      switch (round++ % 3) {
        case 0: {
          const save::SaveList list = save::list_slots_in(folder, slot);
          odd = count(odd_listing(list), !list.unreadable.empty() && list.unreadable[0].reason == CHANGED);
          break;
        }
        case 1: {
          save::SaveListings listings;
          listings.start([&] { return save::list_slots_in(folder, slot); });
          const save::SaveList list = listings.take(std::chrono::seconds(30)).value_or(save::SaveList{});
          odd = count(odd_listing(list), !list.unreadable.empty() && list.unreadable[0].reason == CHANGED);
          break;
        }
        default: {
          const auto game = save::load_game_from(folder, "slot1");
          odd = count(odd_load(game), !game && game.error().ends_with(CHANGED));
          break;
        }
      }
      if (!odd.empty()) {
        std::fprintf(stderr, "%s\n", odd.c_str());
        ::_exit(3);
      }
    }
    const uint64_t met[2] = {engine::fault_guard::faults_taken() - faults, changed};
    (void)!::write(met_pipe[1], met, sizeof met);
    ::_exit(0);
  }
  ::close(met_pipe[1]);

  int status = 0;
  for (std::size_t k = 1;; ++k) {
    write_in_place(file, texts[k % 2]);
    // Now and then the file stays whole for a moment, as between two copies.
    if (k % 3 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const pid_t done = ::waitpid(child, &status, WNOHANG);
    if (done == child) break;
    if (done < 0) {
      ADD_FAILURE() << "lost the child";
      return;
    }
  }
  uint64_t met[2] = {0, 0};
  const bool told = ::read(met_pipe[0], met, sizeof met) == static_cast<ssize_t>(sizeof met);
  ::close(met_pipe[0]);
  ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  ASSERT_TRUE(told);
  // Else the test proved nothing: the writer never caught the reader.
  EXPECT_GT(met[0] + met[1], 0u) << "faults taken " << met[0] << ", reads of a changed file " << met[1];
}

// ---------------------------------------------------------------------------
// A writer that rewrites the slot at its own length, in place, and pauses
// part way: the file's front is one save and its back another, while its
// size and times stand still. The reader must never take that for a save.

// Two saves of one length that differ near the front (the airline's name),
// in the middle (a ledger amount, and the cash that matches it) and near
// the end (the statistics).
std::array<std::string, 2> two_versions() {
  std::array<std::string, 2> out;
  const std::array<std::string, 2> names = {"Alpha Air", "Delta Air"};
  for (std::size_t k = 0; k < 2; ++k) {
    engine::state::GameState g = sample_game(names[k], "AD");
    g.post(engine::state::TxCategory::LoanProceeds, k == 0 ? 1111 : 2222, "test money");
    g.stats.on_time = k == 0 ? 111 : 999;
    out[k] = save::encode_game(g);
  }
  return out;
}

// Where two texts of one length differ: runs of bytes, those close together
// joined.
std::vector<std::pair<std::size_t, std::size_t>> differing_runs(const std::string& a, const std::string& b) {
  std::vector<std::pair<std::size_t, std::size_t>> runs;  // [begin, end)
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] == b[i]) continue;
    if (!runs.empty() && i - runs.back().second < 16) runs.back().second = i + 1;
    else runs.emplace_back(i, i + 1);
  }
  return runs;
}

bool pwrite_all(int fd, std::string_view bytes, std::size_t at) {
  return ::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(at)) == static_cast<ssize_t>(bytes.size());
}

// How the writer rewrites the slot with the other version.
enum class Pausing : uint8_t {
  EachChange,      // writes each changed run, pausing after each, as a sync client writes chunks
  HalvesTimesBack, // writes the front half, pauses, the back half, then puts the old times back
};

void rewrite_pausing(const fs::path& file, const std::string& from, const std::string& to, Pausing how) {
  constexpr auto PAUSE = 300ms;  // well within the quiet time
  const int fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return;
  if (how == Pausing::EachChange) {
    for (const auto& [begin, end] : differing_runs(from, to)) {
      pwrite_all(fd, std::string_view(to).substr(begin, end - begin), begin);
      std::this_thread::sleep_for(PAUSE);
    }
  } else {
    struct stat before {};
    ::fstat(fd, &before);
    const std::size_t half = to.size() / 2;
    pwrite_all(fd, std::string_view(to).substr(0, half), 0);
    std::this_thread::sleep_for(PAUSE);
    pwrite_all(fd, std::string_view(to).substr(half), half);
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    ::futimens(fd, times);
    std::this_thread::sleep_for(PAUSE);
  }
  ::close(fd);
}

// What one look shows must be one version whole: a card's name with its own
// cash, a game's name with its own cash and statistics; a refusal must say
// the file is being written or changed. Empty when all is well.
struct Version {
  std::string name;
  int64_t cash;
  uint64_t on_time;
};

std::string mixed_card(const save::SaveList& list, const std::array<Version, 2>& versions) {
  for (const save::SaveInfo& s : list.saves) {
    const bool whole = std::any_of(versions.begin(), versions.end(),
                                   [&](const Version& v) { return v.name == s.airline_name && v.cash == s.cash; });
    if (!whole) return fmt::format("listed {} with cash {}", s.airline_name, s.cash);
  }
  for (const save::UnreadableSave& u : list.unreadable)
    if (u.reason != BEING_WRITTEN && u.reason != CHANGED) return "unreadable for an odd reason: " + u.reason;
  return {};
}

std::string mixed_game(const std::expected<engine::state::GameState, std::string>& game,
                       const std::array<Version, 2>& versions) {
  if (!game) {
    if (game.error() == fmt::format("Could not read save 'slot1': {}", BEING_WRITTEN)) return {};
    if (game.error() == fmt::format("Could not read save 'slot1': {}", CHANGED)) return {};
    return "refused with an odd message: " + game.error();
  }
  for (const Version& v : versions)
    if (game->airline.name == v.name && game->cash == v.cash && game->stats.on_time == v.on_time) return {};
  return fmt::format("loaded {} with cash {} and {} on time", game->airline.name, game->cash, game->stats.on_time);
}

TEST_F(SaveRewrittenInPlace, AWriterPausingPartWayIsNeverReadAsAMixOfTwoSaves) {
  const SettleTime settle(engine::platform::SETTLE_TIME);
  const fs::path folder = saves();
  fs::create_directories(folder);
  const fs::path file = folder / "slot1.json";
  const std::array<std::string, 2> texts = two_versions();
  ASSERT_EQ(texts[0].size(), texts[1].size());
  ASSERT_GE(differing_runs(texts[0], texts[1]).size(), 3u);
  std::array<Version, 2> versions;
  for (std::size_t k = 0; k < 2; ++k) {
    const auto g = save::load_text(texts[k], "slot1");
    ASSERT_TRUE(g.has_value()) << g.error();
    versions[k] = {g->airline.name, g->cash, g->stats.on_time};
  }
  ASSERT_NE(versions[0].cash, versions[1].cash);

  for (const Pausing how : {Pausing::EachChange, Pausing::HalvesTimesBack}) {
    SCOPED_TRACE(how == Pausing::EachChange ? "each change, pausing" : "two halves, the times put back");
    ASSERT_TRUE(write_in_place(file, texts[0]));
    // Once the writer stops, the save it left shows within its file's quiet
    // time and a second: longer where the file system keeps whole seconds.
    const auto stamp = engine::platform::file_stamp(file);
    ASSERT_TRUE(stamp.has_value());
    const std::chrono::nanoseconds back_within = engine::platform::quiet_time(*stamp) + 1s;
    int stop_pipe[2];
    ASSERT_EQ(::pipe(stop_pipe), 0);
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(stop_pipe[1]);
      ::fcntl(stop_pipe[0], F_SETFL, O_NONBLOCK);
      const std::array<std::string_view, 1> slot = {"slot1"};
      uint64_t being_written = 0;
      std::optional<std::chrono::steady_clock::time_point> stopped;
      char last = 0;
      for (int round = 0;; ++round) {
        if (!stopped && ::read(stop_pipe[0], &last, 1) == 1) stopped = std::chrono::steady_clock::now();
        const save::SaveList list = save::list_slots_in(folder, slot);
        const auto game = save::load_game_from(folder, "slot1");
        std::string odd = mixed_card(list, versions);
        if (odd.empty()) odd = mixed_game(game, versions);
        if (!odd.empty()) {
          std::fprintf(stderr, "%s\n", odd.c_str());
          ::_exit(3);
        }
        being_written += !list.unreadable.empty() && list.unreadable[0].reason == BEING_WRITTEN ? 1 : 0;
        if (stopped) {
          // The writer done: the whole save it left, on the card and loaded.
          const Version& final = versions[static_cast<std::size_t>(last)];
          if (list.saves.size() == 1 && list.saves[0].airline_name == final.name && game &&
              game->airline.name == final.name)
            ::_exit(being_written > 0 ? 0 : 4);
          if (std::chrono::steady_clock::now() - *stopped > back_within) {
            std::fprintf(stderr, "not back to the whole save %.1f s after the writer stopped\n",
                         std::chrono::duration<double>(back_within).count());
            ::_exit(5);
          }
        }
        std::this_thread::sleep_for(2ms);
      }
    }
    ::close(stop_pipe[0]);
    const auto until = std::chrono::steady_clock::now() + 2500ms;
    std::size_t k = 0;
    while (std::chrono::steady_clock::now() < until) {
      rewrite_pausing(file, texts[k % 2], texts[(k + 1) % 2], how);
      ++k;
    }
    const char final = static_cast<char>(k % 2);
    // A child that already failed has closed its end: no SIGPIPE for that.
    struct sigaction quiet {}, before {};
    quiet.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &quiet, &before);
    (void)!::write(stop_pipe[1], &final, 1);
    ::close(stop_pipe[1]);
    ::sigaction(SIGPIPE, &before, nullptr);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "3: a mix taken for a save, 4: never met the writer, 5: not back in time";
  }
}

// The same writer, put back a step at a time: the card never shows what the
// file no longer holds, though its size and modification time are as they
// were when the card was read.
TEST_F(SaveRewrittenInPlace, AFileRewrittenWithItsTimesPutBackIsReadAgainOnceQuiet) {
  const SettleTime settle(200ms);
  const fs::path folder = saves();
  fs::create_directories(folder);
  const fs::path file = folder / "slot1.json";
  const std::array<std::string, 2> texts = two_versions();
  ASSERT_TRUE(write_in_place(file, texts[0]));
  struct timespec old_times[2] = {{0, UTIME_OMIT}, {1'700'000'000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), old_times, 0), 0);
  const std::array<std::string_view, 1> slot = {"slot1"};
  // Listed while just written: being written, and the moment to look again.
  save::SaveList list = save::list_slots(slot);
  ASSERT_EQ(list.unreadable.size(), 1u);
  EXPECT_EQ(list.unreadable[0].reason, BEING_WRITTEN);
  EXPECT_TRUE(list.unreadable[0].being_written);
  ASSERT_TRUE(list.recheck.has_value());
  std::this_thread::sleep_until(*list.recheck + 10ms);
  list = save::list_slots(slot);
  ASSERT_EQ(list.saves.size(), 1u);
  EXPECT_EQ(list.saves[0].airline_name, "Alpha Air");

  // Rewritten at the same length, its modification time put back.
  const int fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(pwrite_all(fd, texts[1], 0));
  ASSERT_EQ(::futimens(fd, old_times), 0);
  ::close(fd);
  list = save::list_slots(slot);
  EXPECT_TRUE(list.saves.empty()) << list.saves[0].airline_name;
  ASSERT_EQ(list.unreadable.size(), 1u);
  EXPECT_EQ(list.unreadable[0].reason, BEING_WRITTEN);
  const auto refused = save::load_game("slot1");
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), fmt::format("Could not read save 'slot1': {}", BEING_WRITTEN));

  ASSERT_TRUE(list.recheck.has_value());
  std::this_thread::sleep_until(*list.recheck + 10ms);
  list = save::list_slots(slot);
  ASSERT_EQ(list.saves.size(), 1u);
  EXPECT_EQ(list.saves[0].airline_name, "Delta Air");
  const auto game = save::load_game("slot1");
  ASSERT_TRUE(game.has_value()) << game.error();
  EXPECT_EQ(game->airline.name, "Delta Air");
}

// The game's own saves are whole when they land (a finished file renamed
// into place): listed and loaded at once, the autosave too, not held back
// as files that changed a moment ago.
TEST_F(SaveRewrittenInPlace, TheGamesOwnSaveIsListedAndLoadedAtOnce) {
  const SettleTime settle(engine::platform::SETTLE_TIME);
  ASSERT_TRUE(save::save_game(sample_game("Fresh Air", "FA"), "slot1"));
  ASSERT_TRUE(save::save_game(sample_game("Auto Air", "AA"), std::string(save::AUTOSAVE_SLOT)));
  const std::array<std::string_view, 2> slots = {"autosave", "slot1"};
  const save::SaveList list = save::list_slots(slots);
  EXPECT_TRUE(list.unreadable.empty());
  EXPECT_FALSE(list.recheck.has_value());
  ASSERT_EQ(list.saves.size(), 2u);
  EXPECT_EQ(save::list_saves().size(), 2u);
  for (const std::string_view slot : slots) {
    const auto game = save::load_game(slot);
    EXPECT_TRUE(game.has_value()) << game.error();
  }
}

// ---------------------------------------------------------------------------
// One writer, caught between the moment the file is opened and the moment its
// bytes are read: each way another program writes the slot.

// What the writer does to the slot file while it is being read.
struct Rewrite {
  const char* name;
  void (*make)(const fs::path& file, const std::string& other);
  bool changes;  // whether the reader must say the file changed
};

void cut_to_nothing(const fs::path& file, const std::string&) { fs::resize_file(file, 0); }
void cut_in_half(const fs::path& file, const std::string&) { fs::resize_file(file, fs::file_size(file) / 2); }
void copy_over(const fs::path& file, const std::string& other) { write_in_place(file, other); }
// As dd conv=notrunc writes: the same length, other bytes.
void same_length(const fs::path& file, const std::string&) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return;
  const std::string junk(64, '#');
  (void)::pwrite(fd, junk.data(), junk.size(), 100);
  ::close(fd);
}
// The game's own way: a finished file renamed over the slot. The reader
// holds the old file, whole.
void rename_over(const fs::path& file, const std::string& other) {
  const fs::path tmp = file.string() + ".new";
  write_in_place(tmp, other);
  fs::rename(tmp, file);
}

const Rewrite REWRITES[] = {
    {"cut to nothing", cut_to_nothing, true},
    {"cut in half", cut_in_half, true},
    {"a longer save copied over it", copy_over, true},
    {"the same length of other bytes", same_length, true},
    {"a save renamed over it", rename_over, false},
};

// Runs the rewrite once, on the first file of that name opened.
struct Writer {
  const Rewrite* rewrite = nullptr;
  fs::path file;
  std::string other;
  int runs = 0;
};

void rewrite_when_opened(const fs::path& path, std::string_view, void* user) {
  auto* w = static_cast<Writer*>(user);
  if (path != w->file || w->runs++ > 0) return;
  w->rewrite->make(w->file, w->other);
}

class SaveWrittenWhileRead : public SaveRewrittenInPlace {
 protected:
  void SetUp() override {
    SaveRewrittenInPlace::SetUp();
    fs::create_directories(saves());
    writer_.file = saves() / "slot1.json";
    writer_.other = padded_save("New Air", 8192);
  }
  void TearDown() override {
    engine::platform::set_opened_hook(nullptr);
    SaveRewrittenInPlace::TearDown();
  }
  // The old save in the slot, a day old (a write now gives the file another
  // time, whatever the clock's granularity), and the writer waiting for it.
  void arm(const Rewrite& r) {
    engine::platform::set_opened_hook(nullptr);
    fs::remove(writer_.file);
    write_in_place(writer_.file, padded_save("Old Air", 4096));
    fs::last_write_time(writer_.file, fs::file_time_type::clock::now() - std::chrono::hours(24));
    writer_.rewrite = &r;
    writer_.runs = 0;
    engine::platform::set_opened_hook(&hook_);
  }
  Writer writer_;
  const engine::platform::OpenedHook hook_{rewrite_when_opened, &writer_};
  // The writer here is caught by the change it makes while the file is read;
  // the files it leaves are trusted at once.
  const SettleTime at_once_{0ms};
};

TEST_F(SaveWrittenWhileRead, ALoadRefusesWhatChangedAndLoadsWhatStayedWhole) {
  for (const Rewrite& r : REWRITES) {
    SCOPED_TRACE(r.name);
    arm(r);
    const auto game = save::load_game("slot1");
    EXPECT_EQ(writer_.runs, 1);
    if (r.changes) {
      ASSERT_FALSE(game.has_value());
      EXPECT_EQ(game.error(), "Could not read save 'slot1': The file changed while it was being read.");
    } else {
      ASSERT_TRUE(game.has_value()) << game.error();
      EXPECT_EQ(game->airline.name, "Old Air");
    }
  }
}

TEST_F(SaveWrittenWhileRead, TheSlotListSaysTheFileChangedAndReadsItAgainOnceWritten) {
  const std::array<std::string_view, 1> slot = {"slot1"};
  for (const Rewrite& r : REWRITES) {
    SCOPED_TRACE(r.name);
    arm(r);
    const save::SaveList first = save::list_slots(slot);
    EXPECT_EQ(writer_.runs, 1);
    if (r.changes) {
      EXPECT_TRUE(first.saves.empty());
      ASSERT_EQ(first.unreadable.size(), 1u);
      EXPECT_EQ(first.unreadable[0].reason, CHANGED);
      EXPECT_FALSE(first.unreadable[0].being_written);
    } else {
      ASSERT_EQ(first.saves.size(), 1u);
      EXPECT_EQ(first.saves[0].airline_name, "Old Air");
    }
    // The writer done, the file is read again (its time or size changed)
    // and shows what it now holds; nothing of the torn read was kept.
    const save::SaveList again = save::list_slots(slot);
    EXPECT_EQ(writer_.runs, 2) << "read again";
    const std::string now = save_test::read_text(writer_.file);
    if (const auto h = save::listed_header(now)) {
      ASSERT_EQ(again.saves.size(), 1u);
      EXPECT_EQ(again.saves[0].airline_name, h->airline.name);
    } else {
      EXPECT_TRUE(again.saves.empty());
      ASSERT_EQ(again.unreadable.size(), 1u);
      EXPECT_NE(again.unreadable[0].reason, CHANGED);
    }
  }
}

// A save renamed over the file being read can show as a change of that
// file: some file systems move its status time before its links, and a
// reader that measures in between sees a file changed in place. The file
// there now is read instead, as after any other fault: the copy of the game
// saving into the slot is never shown as a file that changed.
// Here a second name keeps the old file's links where they were while its
// status time moves, as a reader caught in between sees it.
void status_then_rename(const fs::path& file, const std::string& other) {
  const fs::path kept = file.string() + ".kept";
  fs::remove(kept);
  fs::create_hard_link(file, kept);
  rename_over(file, other);
}

TEST_F(SaveWrittenWhileRead, ASaveRenamedOverWhileReadIsReadAgainWhateverTheFault) {
  const Rewrite seen_as_a_change{"a rename seen as a change", status_then_rename, false};
  arm(seen_as_a_change);
  const save::SaveList list = save::list_slots(std::array<std::string_view, 1>{"slot1"});
  EXPECT_TRUE(list.unreadable.empty()) << list.unreadable.at(0).reason;
  ASSERT_EQ(list.saves.size(), 1u);
  EXPECT_EQ(list.saves[0].airline_name, "New Air");

  arm(seen_as_a_change);
  const auto game = save::load_game("slot1");
  EXPECT_EQ(writer_.runs, 2) << "the old file, then the new one";
  ASSERT_TRUE(game.has_value()) << game.error();
  EXPECT_EQ(game->airline.name, "New Air");
}

// The screens list on a thread of their own; the same holds there.
TEST_F(SaveWrittenWhileRead, TheListingThreadSaysTheFileChanged) {
  arm(REWRITES[0]);
  save::SaveListings listings;
  listings.start([] { return save::list_slots(std::array<std::string_view, 1>{"slot1"}); });
  const auto list = listings.take(std::chrono::seconds(30));
  ASSERT_TRUE(list.has_value());
  ASSERT_EQ(list->unreadable.size(), 1u);
  EXPECT_EQ(list->unreadable[0].reason, CHANGED);
}

// Listing the whole folder (the start screen's cards) leaves such a file out
// and keeps nothing of it, so the next listing reads it again.
TEST_F(SaveWrittenWhileRead, TheFolderListLeavesAChangedFileOutUntilItIsWhole) {
  arm(REWRITES[2]);
  EXPECT_TRUE(save::list_saves().empty());
  const auto again = save::list_saves();
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again[0].airline_name, "New Air");
}

}  // namespace

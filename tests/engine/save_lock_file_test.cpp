// The save folder's lock file is input too: another program may have put a
// folder, a pipe, a device, junk or a huge file in its place. Its notes are
// read bounded and without blocking, and any failure means "not noted": a
// slot file changed a moment ago then waits out its quiet time, and nothing
// hangs, throws or ends the game. And a listing that meets another copy's
// save between its rename and its note waits for the note.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <expected>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fmt/format.h>

#include "engine/file_bytes.hpp"
#include "engine/platform_dirs.hpp"
#include "engine/save_codec.hpp"
#include "engine/save_list.hpp"
#include "engine/save_slots.hpp"
#include "save_fixture.hpp"

namespace {

namespace fs = std::filesystem;
namespace save = engine::save;
namespace platform = engine::platform;
using namespace std::chrono_literals;
using save_test::sample_game;
using save_test::SettleTime;
using save_test::write_text;

constexpr std::string_view BEING_WRITTEN = "The file is being written by another program.";

// Runs `check` in a child process and gives what it reported: empty when
// all was well. A child that throws, ends by a signal or never ends (a read
// that blocks for good) is reported as such.
std::string in_child(const std::function<std::string()>& check, std::chrono::seconds deadline = 20s) {
  int out[2];
  if (::pipe(out) != 0) return "no pipe";
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child < 0) return "no fork";
  if (child == 0) {
    ::close(out[0]);
    std::string report;
    try {
      report = check();
    } catch (const std::exception& e) {  // in the game: the end of it
      report = std::string("threw: ") + e.what();
    }
    (void)!::write(out[1], report.data(), report.size());
    ::close(out[1]);
    std::_Exit(0);
  }
  ::close(out[1]);
  std::string report;
  const auto until = std::chrono::steady_clock::now() + deadline;
  bool ended = false;
  while (!ended) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (left <= 0ms) break;
    pollfd p{out[0], POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    char buf[512];
    const ssize_t n = ::read(out[0], buf, sizeof buf);
    if (n > 0) report.append(buf, static_cast<std::size_t>(n));
    else ended = n == 0;
  }
  ::close(out[0]);
  if (!ended) {
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    return fmt::format("did not end within {} s", deadline.count());
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  if (WIFSIGNALED(status)) return fmt::format("ended by signal {}", WTERMSIG(status));
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return fmt::format("exited with {}", WEXITSTATUS(status));
  return report;
}

// Bytes this process has read with read() and its kin so far.
uint64_t bytes_read() {
  std::ifstream io("/proc/self/io");
  std::string key;
  uint64_t value = 0;
  while (io >> key >> value)
    if (key == "rchar:") return value;
  return 0;
}

// What can stand in the lock file's place.
struct Stand {
  const char* name;
  void (*make)(const fs::path& lock);
  bool regular;       // a file the game may rewrite
  bool unprivileged;  // only where the tests do not run as root
};

const std::array<Stand, 6> STANDS = {{
    {"a folder", [](const fs::path& l) { fs::create_directory(l); }, false, false},
    {"a pipe", [](const fs::path& l) { ::mkfifo(l.c_str(), 0644); }, false, false},
    {"a link to /dev/zero", [](const fs::path& l) { fs::create_symlink("/dev/zero", l); }, false, false},
    {"binary bytes",
     [](const fs::path& l) {
       std::string junk(64 * 1024, '\0');
       uint32_t x = 2463534242u;
       for (char& c : junk) {
         x ^= x << 13, x ^= x >> 17, x ^= x << 5;
         c = static_cast<char>(x);
       }
       write_text(l, junk);
     },
     true, false},
    {"a 100 MB file",
     [](const fs::path& l) {
       write_text(l, "");
       fs::resize_file(l, uint64_t{100} << 20);  // sparse: no disk, all zeros
     },
     true, false},
    {"a file no one may read",
     [](const fs::path& l) {
       write_text(l, "1 2 3 4 5 6\n");
       fs::permissions(l, fs::perms::none);
     },
     false, true},
}};

class SaveLockFile : public save_test::ConfigHomeTest {
 protected:
  fs::path lock() const { return save::lock_path(saves()); }
  // The lock file's place taken by something else.
  void replace_lock(const Stand& s) const {
    std::error_code ec;
    fs::remove_all(lock(), ec);
    s.make(lock());
  }
};

// What the game does with a slot file another program copied a moment ago,
// beside a quiet save of its own, whatever stands in the lock file's place:
// lists the quiet one and holds the fresh one back, refuses to load the
// fresh one with the being-written reason and loads the other, saves (or
// says clearly why not), reads no more of the lock file than its notes take,
// and never blocks, throws or ends.
TEST_F(SaveLockFile, WhateverStandsInItsPlaceAFreshSlotIsHeldBackAndNothingElseChanges) {
  const SettleTime settle(platform::SETTLE_TIME);
  for (const Stand& stand : STANDS) {
    SCOPED_TRACE(stand.name);
    if (stand.unprivileged && ::geteuid() == 0) continue;  // root reads it anyway
    std::error_code ec;
    fs::remove_all(saves(), ec);
    fs::remove_all(lock(), ec);
    ASSERT_TRUE(save::save_game(sample_game("Quiet Air", "QA"), "slot1"));  // the game's own: trusted at once
    replace_lock(stand);
    write_text(saves() / "slot2.json", save::encode_game(sample_game("Copied Air", "CA")));

    const std::string report = in_child([&]() -> std::string {
      std::string faults;
      auto fault = [&faults](std::string what) { faults += what + "\n"; };
      const uint64_t read_before = bytes_read();
      const std::array<std::string_view, 2> slots = {"slot1", "slot2"};

      const save::SaveList slotted = save::list_slots_in(saves(), slots);
      if (slotted.saves.size() != 1 || slotted.saves[0].airline_name != "Quiet Air")
        fault("slots: quiet save not listed");
      if (slotted.unreadable.size() != 1 || slotted.unreadable[0].slot != "slot2" ||
          !slotted.unreadable[0].being_written || slotted.unreadable[0].reason != BEING_WRITTEN)
        fault("slots: the fresh file is not held back as being written");
      if (!slotted.recheck) fault("slots: no time to list again");

      save::SaveListing listing([this] { return save::list_folder_in(saves()); });
      const auto folder = listing.take(10s);
      if (!folder) fault("the listing thread gave no list");
      else if (folder->saves.size() != 1 || folder->saves[0].slot != "slot1" || !folder->recheck)
        fault("folder: not the quiet save alone, with a time to list again");

      const auto fresh = save::load_game_from(saves(), "slot2");
      if (fresh) fault("loaded a file changed a moment ago");
      else if (fresh.error() != fmt::format("Could not read save 'slot2': {}", BEING_WRITTEN))
        fault("load refused with: " + fresh.error());
      const auto quiet = save::load_game_from(saves(), "slot1");
      if (!quiet || quiet->airline.name != "Quiet Air") fault("quiet save not loaded: " + (quiet ? "" : quiet.error()));
      if (bytes_read() - read_before > (uint64_t{1} << 20)) fault("read more than a mebibyte");

      const auto saved = save::save_game_in(saves(), sample_game("Saved Air", "SA"), "slot3");
      if (saved) {
        const auto back = save::load_game_from(saves(), "slot3");
        if (!back || back->airline.name != "Saved Air") fault("own save not loaded back");
      } else if (!saved.error().starts_with("Could not ")) {
        fault("save refused with: " + saved.error());
      }
      return faults;
    });
    EXPECT_EQ(report, "");

    // A lock file the game may rewrite holds its notes alone afterwards.
    if (stand.regular) {
      const auto size = fs::file_size(lock(), ec);
      EXPECT_LE(size, 4096u);
    }
  }
}

// A listing abandoned while it cannot finish (a disk that does not answer)
// is let go of: the game's exit never waits for it.
TEST_F(SaveLockFile, AListingThatCannotFinishNeverHoldsTheExit) {
  const std::string report = in_child(
      [] {
        std::promise<void> never;
        std::shared_future<void> gate = never.get_future().share();
        save::SaveListing listing([gate] {
          gate.wait();
          return save::SaveList{};
        });
        return std::string(listing.take(50ms) ? "a list from a listing that never ends" : "");
      },  // the listing goes here, unfinished
      5s);
  EXPECT_EQ(report, "");
}

// Another copy of the game renames its save into place, then notes it in
// the lock file it holds. A listing that meets the file in between waits for
// the note instead of showing the save as being written.
TEST_F(SaveLockFile, AListingWaitsForTheNoteOfAnotherCopysSave) {
  const SettleTime settle(platform::SETTLE_TIME);
  fs::create_directories(saves());
  auto other = platform::lock_file(lock(), platform::LockMode::Exclusive, 0ms, true);
  ASSERT_TRUE(other.has_value()) << other.error().text;
  const fs::path slot = saves() / "slot1.json";
  write_text(saves() / "slot1.json.99-1.tmp", save::encode_game(sample_game("Other Copy Air", "OC")));
  fs::rename(saves() / "slot1.json.99-1.tmp", slot);
  const auto stamp = platform::file_stamp(slot);
  ASSERT_TRUE(stamp.has_value());

  const std::array<std::string_view, 1> slots = {"slot1"};
  auto listed = std::async(std::launch::async, [&] { return save::list_slots_in(saves(), slots); });
  EXPECT_EQ(listed.wait_for(150ms), std::future_status::timeout) << "listed before the other copy's note";
  save::note_whole(*other, *stamp);
  const save::SaveList list = listed.get();
  ASSERT_EQ(list.saves.size(), 1u);
  EXPECT_EQ(list.saves[0].airline_name, "Other Copy Air");
  EXPECT_TRUE(list.unreadable.empty());
  *other = platform::FileLock{};

  // A file no copy noted, the folder free: held back, without a wait.
  write_text(saves() / "slot2.json", save::encode_game(sample_game("Copied Air", "CA")));
  save::set_lock_wait(std::chrono::hours(1));
  const std::array<std::string_view, 1> copied = {"slot2"};
  const save::SaveList held = save::list_slots_in(saves(), copied);
  save::set_lock_wait(save::LOCK_WAIT);
  ASSERT_EQ(held.unreadable.size(), 1u);
  EXPECT_TRUE(held.unreadable[0].being_written);
}

// Two copies of the game: one saves into a slot over and over (as fast as
// it can, and with a pause between saves), the other lists the slot at every
// change it sees, as the settings screen does. The other copy's finished
// saves are never shown as being written.
TEST_F(SaveLockFile, AnotherCopysFinishedSavesAreNeverShownAsBeingWritten) {
  const SettleTime settle(platform::SETTLE_TIME);
  fs::create_directories(saves());
  const fs::path slot = saves() / "slot1.json";
  for (const auto pause : {0ms, 5ms}) {
    SCOPED_TRACE(fmt::format("{} ms between saves", pause.count()));
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
      const auto game = sample_game("Writer Air", "WR");
      const auto until = std::chrono::steady_clock::now() + 1500ms;
      while (std::chrono::steady_clock::now() < until) {
        if (!save::save_game_in(saves(), game, "slot1")) std::_Exit(1);
        std::this_thread::sleep_for(pause);
      }
      std::_Exit(0);
    }
    const std::array<std::string_view, 1> slots = {"slot1"};
    std::optional<platform::FileStamp> seen;
    int listings = 0, being_written = 0, other = 0;
    for (;;) {
      int status = 0;
      const bool done = ::waitpid(writer, &status, WNOHANG) == writer;
      const auto now = platform::file_stamp(slot);
      if (now && now != seen) {
        seen = now;
        const save::SaveList list = save::list_slots_in(saves(), slots);
        ++listings;
        for (const save::UnreadableSave& u : list.unreadable) (u.being_written ? being_written : other) += 1;
      }
      if (done) {
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the writing copy failed a save";
        break;
      }
    }
    std::printf("%d ms between saves: %d listings at the writer's changes, %d showed its save as being written\n",
                static_cast<int>(pause.count()), listings, being_written);
    EXPECT_GT(listings, 20);
    EXPECT_EQ(being_written, 0);
    EXPECT_EQ(other, 0);
  }
}

}  // namespace

// The save folder's lock file is input too: another program may have put a
// folder, a pipe, a device, junk, a huge file or a link to a file of its own
// in its place, or hold the lock itself. Its notes are read bounded and
// without blocking, any failure means "not noted" (a slot file changed a
// moment ago then waits out its quiet time), notes are written only into
// the game's own file, and nothing hangs, throws, waits for another holder
// or ends the game: a save is whole by its rename, with or without the lock.
// A slot file that is no file is never read. And a listing that meets
// another copy's save between its rename and its note waits for the note.
#include <gtest/gtest.h>

#include <algorithm>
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
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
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
using save_test::read_text;
using save_test::sample_game;
using save_test::SettleTime;
using save_test::write_text;

constexpr std::string_view BEING_WRITTEN = "The file is being written by another program.";

// The user the tests give root up for, where they run as root: nobody.
constexpr uid_t NOBODY = 65534;

// Runs `check` in a child process and gives what it reported: empty when
// all was well. A child that throws, ends by a signal or never ends (a read
// that blocks for good) is reported as such. With `as_nobody` a child of
// root gives root up first, as a player's game runs.
std::string in_child(const std::function<std::string()>& check, std::chrono::seconds deadline = 20s,
                     bool as_nobody = false) {
  int out[2];
  if (::pipe(out) != 0) return "no pipe";
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child < 0) return "no fork";
  if (child == 0) {
    ::close(out[0]);
    std::string report;
    try {
      if (as_nobody && ::geteuid() == 0 && (::setgid(NOBODY) != 0 || ::setuid(NOBODY) != 0))
        throw std::runtime_error("could not give root up");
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

// A player's own text file, which a link in the lock file's place points at.
constexpr std::string_view USERS_TEXT = "Shopping list\nmilk\n1 2 3 4 5 6\nbread\n";
fs::path users_file(const fs::path& lock) { return lock.parent_path() / "notes.txt"; }

// What can stand in the lock file's place.
struct Stand {
  const char* name;
  void (*make)(const fs::path& lock);
  bool regular;       // a file of the game's own, which it may rewrite
  bool unprivileged;  // where the tests run as root, run by nobody
  // What must hold of what stood there once the game has saved; empty when
  // all is well.
  std::string (*after)(const fs::path& lock) = nullptr;
};

// A link's target keeps its bytes.
std::string users_file_kept(const fs::path& lock) {
  const std::string now = read_text(users_file(lock));
  return now == USERS_TEXT ? "" : "the linked file now holds: " + now;
}

const std::array<Stand, 10> STANDS = {{
    {"a folder", [](const fs::path& l) { fs::create_directory(l); }, false, false},
    {"a pipe", [](const fs::path& l) { ::mkfifo(l.c_str(), 0644); }, false, false},
    {"a link to /dev/zero", [](const fs::path& l) { fs::create_symlink("/dev/zero", l); }, false, false},
    {"a link to a player's file",
     [](const fs::path& l) {
       write_text(users_file(l), USERS_TEXT);
       fs::create_symlink(users_file(l), l);
     },
     false, false, users_file_kept},
    {"a second name of a player's file",
     [](const fs::path& l) {
       write_text(users_file(l), USERS_TEXT);
       fs::create_hard_link(users_file(l), l);
     },
     false, false, users_file_kept},
    {"a link to nothing",
     [](const fs::path& l) { fs::create_symlink(users_file(l), l); },
     false, false,
     [](const fs::path& l) -> std::string {
       return fs::exists(fs::symlink_status(users_file(l))) ? "the link's target was made" : "";
     }},
    {"a link to itself", [](const fs::path& l) { fs::create_symlink(l.filename(), l); }, false, false},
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
  // A save folder with the game's own save of "Quiet Air" in slot 1
  // (trusted at once), and nothing in the lock file's place.
  void start_with_a_quiet_save() const {
    std::error_code ec;
    fs::remove_all(saves(), ec);
    fs::remove_all(lock(), ec);
    fs::remove(users_file(lock()), ec);
    ASSERT_TRUE(save::save_game(sample_game("Quiet Air", "QA"), "slot1"));
  }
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
    start_with_a_quiet_save();
    replace_lock(stand);
    const bool as_nobody = stand.unprivileged && ::geteuid() == 0;  // root would read it anyway
    if (as_nobody) {
      // Nobody's game: its folders and files are its own. The change of
      // owner is a change of the quiet save, which is quiet again before the
      // copy comes.
      fs::permissions(root(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
      for (const fs::path& p : {root() / "tarnwick", saves(), saves() / "slot1.json"})
        ASSERT_EQ(::chown(p.c_str(), NOBODY, NOBODY), 0) << p;
      const auto owned = platform::file_stamp(saves() / "slot1.json");
      ASSERT_TRUE(owned.has_value());
      std::this_thread::sleep_for(platform::quiet_time(*owned) + 100ms);
    }
    write_text(saves() / "slot2.json", save::encode_game(sample_game("Copied Air", "CA")));
    if (as_nobody) {
      ASSERT_EQ(::chown((saves() / "slot2.json").c_str(), NOBODY, NOBODY), 0);
    }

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
    }, 20s, as_nobody);
    EXPECT_EQ(report, "");

    // A lock file the game may rewrite holds its notes alone afterwards;
    // anything else is left as it stood.
    if (stand.regular) {
      const std::string notes = read_text(lock());
      EXPECT_EQ(std::count(notes.begin(), notes.end(), '\n'), 1) << "not the one save's note alone";
      EXPECT_LT(notes.size(), 200u);
    }
    if (stand.after != nullptr) {
      EXPECT_EQ(stand.after(lock()), "");
    }
  }
}

// ---------------------------------------------------------------------------
// Another process holding the lock

// Another process that takes the folder's lock and keeps it until it is
// ended: a copy of the game stuck mid-save, a backup tool, `flock`.
class Holder {
 public:
  Holder(const fs::path& lock, bool (*take)(const fs::path&)) {
    int ready[2];
    if (::pipe(ready) != 0) return;
    std::fflush(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      const char took = take(lock) ? '1' : '0';
      (void)!::write(ready[1], &took, 1);
      for (;;) ::pause();
    }
    ::close(ready[1]);
    char took = '0';
    held_ = pid_ > 0 && ::read(ready[0], &took, 1) == 1 && took == '1';
    ::close(ready[0]);
  }
  ~Holder() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  Holder(const Holder&) = delete;
  Holder& operator=(const Holder&) = delete;
  bool held() const { return held_; }

 private:
  pid_t pid_ = -1;
  bool held_ = false;
};

// The game's own lock, kept for the holder's life.
bool take_game_lock(const fs::path& lock, platform::LockMode mode) {
  auto held = platform::lock_file(lock, mode, 0ms, true);
  if (!held) return false;
  new platform::FileLock(std::move(*held));  // the child never lets it go
  return true;
}

struct Holding {
  const char* name;
  bool (*take)(const fs::path& lock);
  bool exclusive_game_lock;  // a save of another copy may be between its rename and its note
};

const std::array<Holding, 3> HOLDINGS = {{
    {"the game's lock, exclusive",
     [](const fs::path& l) { return take_game_lock(l, platform::LockMode::Exclusive); }, true},
    {"the game's lock, shared",
     [](const fs::path& l) { return take_game_lock(l, platform::LockMode::Shared); }, false},
    {"flock(1)'s lock",
     [](const fs::path& l) {
       const int fd = ::open(l.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
       return fd >= 0 && ::flock(fd, LOCK_EX) == 0;
     },
     false},
}};

// How long an operation took, and what it answered.
template <class F>
auto timed(F&& f) {
  const auto from = std::chrono::steady_clock::now();
  auto result = f();
  return std::pair(std::move(result), std::chrono::steady_clock::now() - from);
}

// The holder never lets go: an operation that waited for it would wait for
// good, or give up after its wait. One that does not wait ends within a few
// milliseconds; the bound tells the two apart on any machine.
constexpr auto NO_WAIT = 2s;

// Whoever holds the lock, nothing a player does waits for it: a quiet slot
// loads, a save lands (whole by its rename, unnoted where the lock cannot
// be had), a slot copied a moment ago is refused as being written, and a
// listing waits for another copy's note no longer than the copied file's
// own quiet time.
TEST_F(SaveLockFile, AnotherProcessHoldingTheLockCostsNoLoadAndNoSave) {
  const SettleTime settle(platform::SETTLE_TIME);
  for (const Holding& h : HOLDINGS) {
    SCOPED_TRACE(h.name);
    start_with_a_quiet_save();
    const Holder holder(lock(), h.take);
    ASSERT_TRUE(holder.held());
    write_text(saves() / "slot2.json", save::encode_game(sample_game("Copied Air", "CA")));
    const auto copied = platform::file_stamp(saves() / "slot2.json");
    ASSERT_TRUE(copied.has_value());

    const auto [fresh, fresh_took] = timed([&] { return save::load_game_from(saves(), "slot2"); });
    ASSERT_FALSE(fresh.has_value());
    EXPECT_EQ(fresh.error(), fmt::format("Could not read save 'slot2': {}", BEING_WRITTEN));
    EXPECT_LT(fresh_took, NO_WAIT);

    const auto [quiet, quiet_took] = timed([&] { return save::load_game_from(saves(), "slot1"); });
    ASSERT_TRUE(quiet.has_value()) << quiet.error();
    EXPECT_EQ(quiet->airline.name, "Quiet Air");
    EXPECT_LT(quiet_took, NO_WAIT);

    const auto [saved, save_took] =
        timed([&] { return save::save_game_in(saves(), sample_game("Saved Air", "SA"), "slot3"); });
    ASSERT_TRUE(saved.has_value()) << saved.error();
    EXPECT_LT(save_took, NO_WAIT);
    const auto back = save::load_game_from(saves(), "slot3");
    ASSERT_TRUE(back.has_value()) << back.error();
    EXPECT_EQ(back->airline.name, "Saved Air");
    EXPECT_TRUE(fs::is_regular_file(lock())) << "the lock file stays";

    // Held exclusively, the copied file may be another copy's save awaiting
    // its note: looked for until the file is quiet, then read. Otherwise no
    // save is under way: held back at once, to be looked at once quiet.
    const std::array<std::string_view, 3> slots = {"slot1", "slot2", "slot3"};
    const auto [list, list_took] = timed([&] { return save::list_slots_in(saves(), slots); });
    EXPECT_LT(list_took, platform::quiet_time(*copied) + NO_WAIT);
    if (h.exclusive_game_lock) {
      EXPECT_EQ(list.saves.size(), 3u);
      EXPECT_TRUE(list.unreadable.empty());
    } else {
      EXPECT_EQ(list.saves.size(), 2u);
      ASSERT_EQ(list.unreadable.size(), 1u);
      EXPECT_TRUE(list.unreadable[0].being_written);
      ASSERT_TRUE(list.recheck.has_value());
      EXPECT_GT(*list.recheck, std::chrono::steady_clock::now()) << "to look again at a moment already gone";
    }
  }
}

// ---------------------------------------------------------------------------
// Slot files that are no file

// A device or a pipe named like a save is never opened: /dev/zero read
// 256 MiB a look, a pipe read as an empty file. The card and a load say
// what it is, at once; a link to a save elsewhere still works.
TEST_F(SaveLockFile, ASlotFileThatIsNoFileIsNeverRead) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    std::string reason;  // the card's; empty: a save
    std::string load;    // what a load says after "Could not read save 'slot2': "; empty: loads
  };
  const fs::path elsewhere = root() / "elsewhere.json";
  write_text(elsewhere, save::encode_game(sample_game("Linked Air", "LA")));
  const std::vector<Case> cases = {
      {"a link to /dev/zero", [](const fs::path& f) { fs::create_symlink("/dev/zero", f); },
       "A device has taken the name of this slot's file.", "Is a device, not a file"},
      {"a link to /dev/urandom", [](const fs::path& f) { fs::create_symlink("/dev/urandom", f); },
       "A device has taken the name of this slot's file.", "Is a device, not a file"},
      {"a pipe", [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0644), 0); },
       "A pipe has taken the name of this slot's file.", "Is a pipe, not a file"},
      {"a socket",
       [](const fs::path& f) {
         const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un at{};
         at.sun_family = AF_UNIX;
         const std::string name = f.string();
         ASSERT_LT(name.size(), sizeof at.sun_path);
         std::copy(name.begin(), name.end(), at.sun_path);
         ASSERT_EQ(::bind(sock, reinterpret_cast<const sockaddr*>(&at), sizeof at), 0);
         ::close(sock);
       },
       "A socket has taken the name of this slot's file.", "Is a socket, not a file"},
      {"a link to a save elsewhere", [&elsewhere](const fs::path& f) { fs::create_symlink(elsewhere, f); }, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    start_with_a_quiet_save();
    c.make(saves() / "slot2.json");
    const std::string report = in_child([&]() -> std::string {
      std::string faults;
      auto fault = [&faults](std::string what) { faults += what + "\n"; };
      const uint64_t read_before = bytes_read();
      const std::array<std::string_view, 2> slots = {"slot1", "slot2"};
      const save::SaveList slotted = save::list_slots_in(saves(), slots);
      const save::SaveList folder = save::list_folder_in(saves());
      const auto loaded = save::load_game_from(saves(), "slot2");
      if (bytes_read() - read_before > (uint64_t{1} << 20)) fault("read more than a mebibyte");
      if (c.reason.empty()) {
        if (slotted.saves.size() != 2 || !slotted.unreadable.empty()) fault("slots: the linked save not listed");
        if (folder.saves.size() != 2) fault("folder: the linked save not listed");
        if (!loaded || loaded->airline.name != "Linked Air") fault("the linked save not loaded");
        return faults;
      }
      if (slotted.saves.size() != 1) fault("slots: the quiet save not listed alone");
      if (slotted.unreadable.size() != 1 || slotted.unreadable[0].reason != c.reason)
        fault("slots: " + (slotted.unreadable.empty() ? std::string("no card") : slotted.unreadable[0].reason));
      else if (slotted.unreadable[0].folder || slotted.unreadable[0].being_written)
        fault("slots: taken for a folder or a file being written");
      if (slotted.recheck) fault("slots: to be looked at again, as if it could change into a save");
      if (folder.saves.size() != 1) fault("folder: not the quiet save alone");
      if (loaded) fault("loaded");
      else if (loaded.error() != "Could not read save 'slot2': " + c.load) fault("load: " + loaded.error());
      return faults;
    });
    EXPECT_EQ(report, "");
  }
}

// ---------------------------------------------------------------------------
// The notes and the tidying

// A note line carries the check of its numbers: the six numbers alone (as
// a splice of two rewrites can leave them, or an older version wrote
// them), or with a check that is not theirs, note nothing.
TEST_F(SaveLockFile, OnlyAWholeNoteLineNotesAFile) {
  const SettleTime settle(platform::SETTLE_TIME);
  fs::create_directories(saves());
  const fs::path copied = saves() / "slot2.json";
  write_text(copied, save::encode_game(sample_game("Copied Air", "CA")));
  const auto stamp = platform::file_stamp(copied);
  ASSERT_TRUE(stamp.has_value());
  const std::string numbers = fmt::format("{} {} {} {} {} {}", stamp->device, stamp->inode, stamp->links, stamp->size,
                                          stamp->modified_ns, stamp->changed_ns);
  // Another file's whole note, whose check a splice could carry over.
  write_text(saves() / "other.json", "{}");
  const auto other = platform::file_stamp(saves() / "other.json");
  ASSERT_TRUE(other.has_value());
  {
    auto held = platform::lock_file(lock(), platform::LockMode::Exclusive, 0ms, true);
    ASSERT_TRUE(held.has_value()) << held.error().text;
    save::note_whole(*held, *other);
  }
  const std::string other_note = read_text(lock());
  ASSERT_EQ(std::count(other_note.begin(), other_note.end(), '\n'), 1);
  const std::string other_check = other_note.substr(other_note.rfind(' '));

  struct Case {
    const char* what;
    std::string line;
  };
  const std::vector<Case> cases = {
      {"the numbers alone", numbers + "\n"},
      {"a check that is not theirs", numbers + " 0123456789abcdef\n"},
      {"another line's check", numbers + other_check},
      {"the numbers cut short", numbers.substr(0, numbers.size() - 1) + other_check},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_text(lock(), other_note + c.line);
    EXPECT_TRUE(save::being_written_until(copied, *stamp).has_value());
  }
  {
    auto held = platform::lock_file(lock(), platform::LockMode::Exclusive, 0ms, true);
    ASSERT_TRUE(held.has_value()) << held.error().text;
    save::note_whole(*held, *stamp);
  }
  EXPECT_FALSE(save::being_written_until(copied, *stamp).has_value()) << read_text(lock());
  const std::string kept = read_text(lock());
  EXPECT_EQ(std::count(kept.begin(), kept.end(), '\n'), 2) << "the made-up lines are dropped:\n" << kept;
}

// What a save tidies away are the temporary files earlier saves of the slot
// left when they were cut short: never one another copy is writing now,
// nor a link, a folder or what a link points at.
TEST_F(SaveLockFile, ASaveTidiesAwayOnlyTemporaryFilesNoOneIsWriting) {
  fs::create_directories(saves());
  const fs::path slot = saves() / "slot1.json";
  std::optional<platform::OwnFile> writing;  // another copy's, under way
  {
    auto made = platform::OwnFile::create(save::temp_path(slot, 99, 1));
    ASSERT_TRUE(made.has_value()) << made.error().text;
    writing.emplace(std::move(*made));
  }
  ASSERT_TRUE(writing->write_synced(save::encode_game(sample_game("Other Copy Air", "OC"))));
  const fs::path left = save::temp_path(slot, 98, 1);
  write_text(left, "left by a crash");
  const fs::path linked = save::temp_path(slot, 97, 1);
  write_text(saves() / "target.txt", "keep");
  fs::create_symlink(saves() / "target.txt", linked);
  const fs::path folder = save::temp_path(slot, 96, 1);
  fs::create_directory(folder);

  ASSERT_TRUE(save::save_game_in(saves(), sample_game("This Copy Air", "TC"), "slot1"));
  EXPECT_TRUE(fs::is_regular_file(save::temp_path(slot, 99, 1))) << "another copy's save under way was taken";
  EXPECT_FALSE(fs::exists(fs::symlink_status(left)));
  EXPECT_TRUE(fs::is_symlink(linked));
  EXPECT_EQ(read_text(saves() / "target.txt"), "keep");
  EXPECT_TRUE(fs::is_directory(folder));

  // The other copy's save lands whole.
  ASSERT_TRUE(writing->rename_over(slot));
  writing.reset();
  const auto loaded = save::load_game_from(saves(), "slot1");
  ASSERT_TRUE(loaded.has_value()) << loaded.error();
  EXPECT_EQ(loaded->airline.name, "Other Copy Air");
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

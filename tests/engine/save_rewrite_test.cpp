// A slot file that another program writes in place (cp over it, a shell
// redirection, truncate, an editor, a sync tool) while the game lists or
// loads it. The game's own saves rename a finished file over the slot; these
// writers cut the file short and fill it again under the reader.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/platform_dirs.hpp"
#include "engine/save_codec.hpp"
#include "engine/save_list.hpp"
#include "engine/save_slots.hpp"
#include "save_fixture.hpp"

namespace {

namespace fs = std::filesystem;
namespace save = engine::save;
using save_test::sample_game;

constexpr std::string_view CHANGED = "The file changed while it was being read.";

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
// file cut short under it must not take the game down.
TEST_F(SaveRewrittenInPlace, ListingAndLoadingSurviveAWriterCuttingTheFileShort) {
  const fs::path folder = saves();
  fs::create_directories(folder);
  const fs::path file = folder / "slot1.json";
  const std::array<std::string, 2> texts = {padded_save("Old Air", 3 << 20), padded_save("New Air", 2 << 20)};
  ASSERT_TRUE(write_in_place(file, texts[0]));

  constexpr auto RUN_FOR = std::chrono::seconds(3);
  std::fflush(nullptr);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const std::array<std::string_view, 1> slot = {"slot1"};
    const auto until = std::chrono::steady_clock::now() + RUN_FOR;
    int round = 0;
    while (std::chrono::steady_clock::now() < until) {
      std::string odd;
      switch (round++ % 3) {
        case 0: odd = odd_listing(save::list_slots_in(folder, slot)); break;
        case 1: {
          save::SaveListings listings;
          listings.start([&] { return save::list_slots_in(folder, slot); });
          odd = odd_listing(listings.take(std::chrono::seconds(30)).value_or(save::SaveList{}));
          break;
        }
        default: odd = odd_load(save::load_game_from(folder, "slot1")); break;
      }
      if (!odd.empty()) {
        std::fprintf(stderr, "%s\n", odd.c_str());
        ::_exit(3);
      }
    }
    ::_exit(0);
  }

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
  ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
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

void rewrite_when_opened(const fs::path& path, void* user) {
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
    engine::platform::set_opened_hook(nullptr, nullptr);
    SaveRewrittenInPlace::TearDown();
  }
  // The old save in the slot, a day old (a write now gives the file another
  // time, whatever the clock's granularity), and the writer waiting for it.
  void arm(const Rewrite& r) {
    engine::platform::set_opened_hook(nullptr, nullptr);
    fs::remove(writer_.file);
    write_in_place(writer_.file, padded_save("Old Air", 4096));
    fs::last_write_time(writer_.file, fs::file_time_type::clock::now() - std::chrono::hours(24));
    writer_.rewrite = &r;
    writer_.runs = 0;
    engine::platform::set_opened_hook(rewrite_when_opened, &writer_);
  }
  Writer writer_;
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

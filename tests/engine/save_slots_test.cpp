#include "engine/save_slots.hpp"

#include <gtest/gtest.h>

#include "engine/text.hpp"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <memory>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <functional>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/save_codec.hpp"
#include "engine/platform_dirs.hpp"
#include "engine/save_list.hpp"
#include "save_fixture.hpp"

namespace fs = std::filesystem;
namespace save = engine::save;
using engine::state::GameState;
using nlohmann::json;
using save_test::read_text;
using save_test::sample_game;
using save_test::SettleTime;
using save_test::write_text;

namespace {

class SaveSlots : public save_test::ConfigHomeTest {
 protected:
  // The temporary files of a slot lying in the save folder.
  std::vector<fs::path> temp_files(const std::string& slot) const {
    std::vector<fs::path> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(saves(), ec))
      if (save::is_temp_of(e.path(), saves() / (slot + ".json"))) out.push_back(e.path());
    return out;
  }
};

// The sample game's document as a tree, for tests that bend one value.
json sample_tree() { return json::parse(save::encode_game(sample_game())); }

}  // namespace

// ---------------------------------------------------------------------------
// Folder and slot names

TEST_F(SaveSlots, SaveFolderFollowsTheConfigurationFolder) {
  struct Case {
    const char* name;
    std::optional<std::string> xdg;
    std::optional<std::string> home;
    fs::path expected;
  };
  const fs::path r = root();
  const std::vector<Case> cases = {
      {"XDG_CONFIG_HOME", r.string(), "/home/pilot", r / "tarnwick" / "saves"},
      {"HOME when XDG_CONFIG_HOME is unset", std::nullopt, "/home/pilot", "/home/pilot/.config/tarnwick/saves"},
      {"HOME when XDG_CONFIG_HOME is empty", "", "/home/pilot", "/home/pilot/.config/tarnwick/saves"},
      {"a relative XDG_CONFIG_HOME is ignored", "relative/conf", "/home/pilot", "/home/pilot/.config/tarnwick/saves"},
      {"the working directory when nothing is set", std::nullopt, std::nullopt, fs::path(".") / "tarnwick" / "saves"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    restore("XDG_CONFIG_HOME", c.xdg);
    restore("HOME", c.home);
    EXPECT_EQ(save::save_dir(), c.expected);
  }
}

TEST_F(SaveSlots, SlotNames) {
  for (const char* ok : {"autosave", "slot1", "slot5", "a", "Z", "7", "my-game_2", "-", "_"}) {
    SCOPED_TRACE(ok);
    EXPECT_TRUE(save::valid_slot_name(ok));
    auto p = save::slot_path("/saves", ok);
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(*p, fs::path("/saves") / (std::string(ok) + ".json"));
  }
  const GameState g = sample_game();
  for (const char* bad : {"", "my game", "slot.1", "../slot1", "a/b", "a\\b", "caf\xc3\xa9", "slot1\n", "~"}) {
    SCOPED_TRACE(bad);
    const std::string message = "Invalid save slot name '" + std::string(bad) + "'.";
    EXPECT_FALSE(save::valid_slot_name(bad));
    EXPECT_EQ(save::slot_path("/saves", bad).error(), message);
    EXPECT_EQ(save::save_game(g, bad).error(), message);
    EXPECT_EQ(save::load_game(bad).error(), message);
  }
  // Refused before anything touches the disk.
  EXPECT_FALSE(fs::exists(saves()));
}

TEST_F(SaveSlots, EachWriteHasATempFileOfItsOwnBesideTheSlotFile) {
  EXPECT_EQ(save::temp_path("/s/slot1.json", 4242, 7), fs::path("/s/slot1.json.4242-7.tmp"));
  EXPECT_NE(save::temp_path("/s/slot1.json", 4242, 7), save::temp_path("/s/slot1.json", 4242, 8));
  EXPECT_NE(save::temp_path("/s/slot1.json", 4242, 7), save::temp_path("/s/slot1.json", 4243, 7));
  // Temporary files are never saves: the save list skips them.
  EXPECT_EQ(save::temp_path("/s/slot1.json", 1, 1).extension(), ".tmp");

  struct Case {
    const char* file;
    bool temp_of_slot1;
  };
  const Case cases[] = {
      {"slot1.json.4242-7.tmp", true}, {"slot1.json.tmp", true},     {"slot1.json", false},
      {"slot10.json.1-1.tmp", false},  {"slot1.json.x-1.tmp", false}, {"slot1.json.12.tmp", false},
      {"slot1.json.1-.tmp", false},    {"slot2.json.1-1.tmp", false},
  };
  for (const Case& c : cases) EXPECT_EQ(save::is_temp_of(fs::path("/s") / c.file, "/s/slot1.json"), c.temp_of_slot1) << c.file;
  EXPECT_EQ(save::lock_path("/c/tarnwick/saves"), fs::path("/c/tarnwick/saves.lock"));
  EXPECT_EQ(save::lock_path("/c/tarnwick/saves/"), fs::path("/c/tarnwick/saves.lock"));
}

// ---------------------------------------------------------------------------
// Saving

TEST_F(SaveSlots, SaveCreatesTheFolderAndLoadsBack) {
  const GameState g = sample_game();
  ASSERT_FALSE(fs::exists(root() / "tarnwick"));
  ASSERT_TRUE(save::save_game(g, "slot1").has_value());
  EXPECT_TRUE(fs::is_regular_file(saves() / "slot1.json"));
  EXPECT_EQ(read_text(saves() / "slot1.json"), save::encode_game(g));

  auto loaded = save::load_game("slot1");
  ASSERT_TRUE(loaded.has_value()) << loaded.error();
  EXPECT_EQ(save::encode_game(*loaded), save::encode_game(g));
  EXPECT_FALSE(loaded->autosave_due);
  EXPECT_TRUE(loaded->design == engine::design::DesignConfig::embedded());
}

TEST_F(SaveSlots, SavingTwiceLeavesOneFileWithTheSecondState) {
  GameState g = sample_game();
  ASSERT_TRUE(save::save_game(g, "slot2").has_value());
  g.airline.name = "Second Air";
  g.minute += 1'440;
  ASSERT_TRUE(save::save_game(g, "slot2").has_value());

  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(saves())) files.push_back(e.path().filename());
  EXPECT_EQ(files, std::vector<fs::path>{"slot2.json"});
  auto loaded = save::load_game("slot2");
  ASSERT_TRUE(loaded.has_value()) << loaded.error();
  EXPECT_EQ(loaded->airline.name, "Second Air");
}

TEST_F(SaveSlots, LeftoverTempFileIsNeverLoadedAndIsReplaced) {
  GameState g = sample_game();
  ASSERT_TRUE(save::save_game(g, "slot1").has_value());
  // Saves cut short: one of an older version, one of another process.
  write_text(saves() / "slot1.json.tmp", "{\"save_version\":2,\"airl");
  write_text(saves() / "slot1.json.999-3.tmp", "{\"save_version\":2,\"airl");
  write_text(saves() / "slot2.json.999-4.tmp", "{\"save_version\":2,\"airl");
  auto loaded = save::load_game("slot1");
  ASSERT_TRUE(loaded.has_value()) << loaded.error();
  EXPECT_EQ(loaded->airline.name, "Halcyon Air");

  g.airline.name = "After Crash Air";
  ASSERT_TRUE(save::save_game(g, "slot1").has_value());
  EXPECT_TRUE(temp_files("slot1").empty());
  EXPECT_EQ(temp_files("slot2").size(), 1u);  // another slot's are that slot's business
  EXPECT_EQ(save::load_game("slot1")->airline.name, "After Crash Air");
}

// A crash between any two steps leaves the old save or the new one, whole.
TEST_F(SaveSlots, InterruptedSaveLeavesOldOrNewSave) {
  struct Probe {
    std::optional<save::SaveStep> stop;
    std::vector<save::SaveStep> seen;
  };
  auto hook = [](save::SaveStep step, void* user) {
    auto* p = static_cast<Probe*>(user);
    p->seen.push_back(step);
    return !(p->stop && *p->stop == step);
  };
  using S = save::SaveStep;
  struct Case {
    const char* name;
    std::optional<S> stop;
    bool new_save_in_slot;
    bool temp_left;
  };
  const std::vector<Case> cases = {
      {"after the temporary file is on the disk", S::TempWritten, false, true},
      {"after the rename", S::Renamed, true, false},
      {"after the folder is flushed", S::FolderSynced, true, false},
      {"no crash", std::nullopt, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameState g = sample_game("Old Air", "OA");
    ASSERT_TRUE(save::save_game(g, "slot1").has_value());
    g.airline.name = "New Air";
    const std::string new_doc = save::encode_game(g);

    Probe probe{c.stop, {}};
    save::set_save_step_hook(hook, &probe);
    auto r = save::save_game(g, "slot1");
    save::set_save_step_hook(nullptr, nullptr);

    if (c.stop) {
      EXPECT_EQ(r.error(), "Could not finish writing the save file: interrupted");
    } else {
      EXPECT_TRUE(r.has_value());
    }
    auto loaded = save::load_game("slot1");
    ASSERT_TRUE(loaded.has_value()) << loaded.error();
    EXPECT_EQ(loaded->airline.name, c.new_save_in_slot ? "New Air" : "Old Air");
    const std::vector<fs::path> temps = temp_files("slot1");
    EXPECT_EQ(temps.size(), c.temp_left ? 1u : 0u);
    if (c.temp_left && !temps.empty()) {
      EXPECT_EQ(read_text(temps.front()), new_doc);
    }
    if (!c.stop) {
      EXPECT_EQ(probe.seen, (std::vector<S>{S::TempWritten, S::Renamed, S::FolderSynced}));
    }
  }
}

TEST_F(SaveSlots, SaveFailuresNameTheStepAndKeepTheOldSave) {
  const GameState old_game = sample_game("Old Air", "OA");
  GameState new_game = old_game;
  new_game.airline.name = "New Air";

  // Step 2: the folder cannot be made (a file stands where a folder should).
  write_text(root() / "blocker", "x");
  setenv("XDG_CONFIG_HOME", (root() / "blocker").c_str(), 1);
  auto r = save::save_game(new_game, "slot1");
  ASSERT_FALSE(r.has_value());
  EXPECT_TRUE(r.error().starts_with("Could not create the save folder: ")) << r.error();
  setenv("XDG_CONFIG_HOME", root().c_str(), 1);

  // Step 4: the temporary file cannot be written (a folder holds its name).
  ASSERT_TRUE(save::save_game(old_game, "slot1").has_value());
  const fs::path blocked = save::next_temp_path(saves() / "slot1.json");
  fs::create_directory(blocked);
  r = save::save_game(new_game, "slot1");
  ASSERT_FALSE(r.has_value());
  EXPECT_TRUE(r.error().starts_with("Could not write the save file: ")) << r.error();
  EXPECT_EQ(save::load_game("slot1")->airline.name, "Old Air");
  fs::remove(blocked);

  // Step 5: the rename cannot replace the slot (a folder holds its name).
  write_text(saves() / "slot2.json" / "inside", "x");
  r = save::save_game(new_game, "slot2");
  ASSERT_FALSE(r.has_value());
  EXPECT_TRUE(r.error().starts_with("Could not finish writing the save file: ")) << r.error();
  EXPECT_EQ(read_text(saves() / "slot2.json" / "inside"), "x");
}

namespace {

// Files may grow no larger than `bytes` while it lives: a write past that
// fails part-way with "File too large", as on a full disk.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &old_);
    old_signal_ = std::signal(SIGXFSZ, SIG_IGN);  // else the process ends at the limit
    rlimit lowered = old_;
    lowered.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &lowered);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, old_signal_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit old_{};
  void (*old_signal_)(int) = SIG_DFL;
};

}  // namespace

// Whatever step fails, the save takes its own temporary file with it, says
// which step failed, and the slot keeps what it held.
TEST_F(SaveSlots, AFailedSaveLeavesNoTemporaryFile) {
  struct Case {
    const char* name;
    const char* message_start;
    std::function<void()> arrange;  // before the failing saves
    std::function<void()> during;             // held while they run
  };
  std::unique_ptr<FileSizeLimit> limit;
  const std::vector<Case> cases = {
      {"the write stops part-way",
       "Could not write the save file: ",
       [] {},
       [&limit] { limit = std::make_unique<FileSizeLimit>(512); }},
      {"the rename meets a folder with the slot's name",
       "Could not finish writing the save file: ",
       [this] {
         fs::remove(saves() / "slot1.json");
         write_text(saves() / "slot1.json" / "inside", "x");
       },
       [] {}},
  };
  const GameState old_game = sample_game("Old Air", "OA");
  GameState new_game = old_game;
  new_game.airline.name = "New Air";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(save::save_game(old_game, "slot1").has_value());
    c.arrange();
    const bool slot_is_file = fs::is_regular_file(saves() / "slot1.json");
    c.during();
    // Three attempts, as a player trying again would make.
    std::vector<std::string> errors;
    for (int i = 0; i < 3; ++i) {
      auto r = save::save_game(new_game, "slot1");
      errors.push_back(r ? std::string("saved") : r.error());
    }
    limit.reset();
    for (const std::string& e : errors) EXPECT_TRUE(e.starts_with(c.message_start)) << e;
    EXPECT_TRUE(temp_files("slot1").empty());
    if (slot_is_file) {
      EXPECT_EQ(save::load_game("slot1")->airline.name, "Old Air");
    } else {
      EXPECT_EQ(read_text(saves() / "slot1.json" / "inside"), "x");
      fs::remove_all(saves() / "slot1.json");
    }
  }
}

// A folder standing where the temporary file would go is not the save's to
// remove: the write fails, and the folder stays.
TEST_F(SaveSlots, AFailedSaveLeavesAFolderInTheTemporaryFilesPlace) {
  ASSERT_TRUE(save::save_game(sample_game("Old Air", "OA"), "slot1").has_value());
  const fs::path blocked = save::next_temp_path(saves() / "slot1.json");
  fs::create_directory(blocked);
  auto r = save::save_game(sample_game("New Air", "NA"), "slot1");
  ASSERT_FALSE(r.has_value());
  EXPECT_TRUE(r.error().starts_with("Could not write the save file: ")) << r.error();
  EXPECT_TRUE(fs::is_directory(blocked));
  EXPECT_EQ(save::load_game("slot1")->airline.name, "Old Air");
}

// ---------------------------------------------------------------------------
// Two copies of the game on one save folder

namespace {

// What one writing process did, as it reports it to the test.
struct WriterReport {
  int saved = 0;
  int loaded = 0;
  int held_back = 0;  // refused as being written
  std::string first_error;
};

WriterReport read_report(const fs::path& file) {
  WriterReport r;
  const std::string text = read_text(file);
  const std::size_t nl = text.find('\n');
  if (std::sscanf(text.c_str(), "%d %d %d", &r.saved, &r.loaded, &r.held_back) != 3) r.first_error = "no report";
  if (nl != std::string::npos) r.first_error += text.substr(nl + 1);
  return r;
}

}  // namespace

TEST_F(SaveSlots, TwoProcessesSavingOneSlotAThousandTimesNeverTearIt) {
  // Two copies of the game save the same slot as fast as they can, each
  // reading the slot back after every save: every save must succeed, and
  // every read must load one of the two games whole. A save the other copy
  // has just put in place is whole, and noted as such: it is not held back
  // as a file that changed a moment ago. Unless the note could not be had
  // within the moment a load or a save waits for the folder's lock (the
  // other copy kept it that long, its process set aside by a loaded
  // machine): the read is then refused as being written, never torn.
  const SettleTime settle(engine::platform::SETTLE_TIME);
  constexpr int ROUNDS = 1000;
  const std::vector<std::string> names = {"Writer Alpha", "Writer Bravo"};
  std::vector<pid_t> children;
  for (std::size_t w = 0; w < names.size(); ++w) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // The child: no test assertions here, only a report for the parent.
      const GameState g = sample_game(names[w], w == 0 ? "WA" : "WB");
      int saved = 0, loaded = 0, held_back = 0;
      std::string first_error;
      const std::string being_written = "Could not read save 'slot1': The file is being written by another program.";
      for (int i = 0; i < ROUNDS; ++i) {
        if (auto r = save::save_game(g, "slot1")) ++saved;
        else if (first_error.empty()) first_error = "save: " + r.error();
        auto l = save::load_game("slot1");
        if (l && (l->airline.name == names[0] || l->airline.name == names[1])) ++loaded;
        else if (!l && l.error() == being_written) ++held_back;
        else if (first_error.empty()) first_error = "load: " + (l ? "another game: " + l->airline.name : l.error());
      }
      write_text(root() / ("report" + std::to_string(w)),
                 fmt::format("{} {} {}\n{}", saved, loaded, held_back, first_error));
      std::_Exit(0);
    }
    children.push_back(pid);
  }
  for (const pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  int saves_total = 0, loads_total = 0, held_back_total = 0;
  for (std::size_t w = 0; w < names.size(); ++w) {
    const WriterReport r = read_report(root() / ("report" + std::to_string(w)));
    EXPECT_EQ(r.saved, ROUNDS) << names[w] << ": " << r.first_error;
    EXPECT_EQ(r.loaded + r.held_back, ROUNDS) << names[w] << ": " << r.first_error;
    saves_total += r.saved;
    loads_total += r.loaded;
    held_back_total += r.held_back;
  }
  std::printf("two processes: %d of %d saves written, %d of %d reads loaded, %d held back as being written\n",
              saves_total, 2 * ROUNDS, loads_total, 2 * ROUNDS, held_back_total);
  // Nothing is left beside the slot but the slot itself.
  EXPECT_TRUE(temp_files("slot1").empty());
  auto last = save::load_game("slot1");
  ASSERT_TRUE(last.has_value()) << last.error();
}

// ---------------------------------------------------------------------------
// Loading

TEST_F(SaveSlots, LoadRefusals) {
  struct Case {
    const char* name;
    std::function<std::string()> text;
    std::string message;  // empty: loads
  };
  auto with_version = [](json v) {
    return [v] {
      json t = sample_tree();
      t["save_version"] = v;
      return t.dump();
    };
  };
  auto without = [](const char* key) {
    return [key] {
      json t = sample_tree();
      t.erase(key);
      return t.dump();
    };
  };
  const std::string doc = save::encode_game(sample_game());
  const std::vector<Case> cases = {
      {"the document as written", [doc] { return doc; }, ""},
      {"a trailing line break", [doc] { return doc + "\n"; }, ""},
      {"whitespace around", [doc] { return " \t\r\n" + doc + " \r\n\t"; }, ""},
      {"without daily", without("daily"), ""},
      {"top level array", [] { return std::string("[2]"); }, "Save 's' has no save version and cannot be loaded."},
      {"no save_version", without("save_version"), "Save 's' has no save version and cannot be loaded."},
      {"version as a string", with_version("2"), "Save 's' has no save version and cannot be loaded."},
      {"version 2.0", [doc] { return "{\"save_version\":2.0" + doc.substr(doc.find(',')); },
       "Save 's' has no save version and cannot be loaded."},
      {"version -2", with_version(-2), "Save 's' has no save version and cannot be loaded."},
      {"version null", with_version(nullptr), "Save 's' has no save version and cannot be loaded."},
      {"version 1", with_version(1), "Save 's' uses an unsupported save version (1); expected 2."},
      {"version 3", with_version(3), "Save 's' uses an unsupported save version (3); expected 2."},
      {"invalid UTF-8", [doc] { return doc.substr(0, 20) + "\xff\xfe" + doc.substr(20); },
       "Could not read save 's': stream did not contain valid UTF-8"},
      {"missing stats", without("stats"), "Save 's' is corrupt: missing field `stats`"},
      {"cash off the ledger",
       [] {
         json t = sample_tree();
         t["cash"] = t["cash"].get<int64_t>() + 1;
         return t.dump();
       },
       "Save 's' is corrupt: the cash balance does not match the ledger"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_text(saves() / "s.json", c.text());
    auto loaded = save::load_game("s");
    if (c.message.empty()) {
      EXPECT_TRUE(loaded.has_value()) << loaded.error();
    } else {
      ASSERT_FALSE(loaded.has_value());
      EXPECT_EQ(loaded.error(), c.message);
    }
  }
}

// A number beyond its field's range is nothing the player can find by its
// value alone: the message names where it sits, the record and the key.
TEST_F(SaveSlots, ANumberBeyondItsRangeNamesWhereItSits) {
  struct Case {
    const char* pointer;
    json value;
    const char* message;
  };
  const json demo = json::parse(save::encode_game(game_fixture::demo_game(7)));
  const std::vector<Case> cases = {
      {"/routes/1/id", UINT64_MAX,
       "Save 's' is corrupt: invalid value: integer `18446744073709551615`, expected u32 at routes[1].id"},
      {"/next_id", 4294967296, "Save 's' is corrupt: invalid value: integer `4294967296`, expected u32 at next_id"},
      {"/aircraft/1/cabin/j", -1,
       "Save 's' is corrupt: invalid value: integer `-1`, expected u32 at aircraft[1].cabin.j"},
      {"/flights/1/booked/2", -7,
       "Save 's' is corrupt: invalid value: integer `-7`, expected u32 at flights[1].booked[2]"},
      {"/airline/color/2", 256, "Save 's' is corrupt: invalid value: integer `256`, expected u8 at airline.color[2]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pointer);
    json t = demo;
    ASSERT_TRUE(t.contains(json::json_pointer(c.pointer)));
    t[json::json_pointer(c.pointer)] = c.value;
    write_text(saves() / "s.json", t.dump());
    const auto loaded = save::load_game("s");
    ASSERT_FALSE(loaded.has_value());
    EXPECT_EQ(loaded.error(), c.message);
  }
}

TEST_F(SaveSlots, SyntaxErrorAfterTheDocumentIsCorruptWithItsPlace) {
  write_text(saves() / "s.json", save::encode_game(sample_game()) + "\nx");
  auto loaded = save::load_game("s");
  ASSERT_FALSE(loaded.has_value());
  EXPECT_TRUE(loaded.error().starts_with("Save 's' is corrupt: ")) << loaded.error();
  EXPECT_NE(loaded.error().find("line 2, column 1"), std::string::npos) << loaded.error();
}

TEST_F(SaveSlots, UnreadableSlotFiles) {
  auto missing = save::load_game("slot4");
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error(), "Could not read save 'slot4': No such file or directory");

  fs::create_directories(saves() / "slot5.json");
  auto folder = save::load_game("slot5");
  ASSERT_FALSE(folder.has_value());
  EXPECT_EQ(folder.error(), "Could not read save 'slot5': Is a directory");
}

TEST_F(SaveSlots, LoadingChangesNothingOnDisk) {
  ASSERT_TRUE(save::save_game(sample_game(), "slot1").has_value());
  const auto before = fs::last_write_time(saves() / "slot1.json");
  ASSERT_TRUE(save::load_game("slot1").has_value());
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(saves())) files.push_back(e.path().filename());
  EXPECT_EQ(files, std::vector<fs::path>{"slot1.json"});
  EXPECT_EQ(fs::last_write_time(saves() / "slot1.json"), before);
}

// A save with a name the form could never make is refused by slot and
// field; every file in the folder stays as it was, and the other saves
// still load.
TEST_F(SaveSlots, ARefusedNameLeavesTheWholeFolderAsItWas) {
  ASSERT_TRUE(save::save_game(sample_game("Good Air", "GA"), "slot1").has_value());
  GameState bad = sample_game();
  bad.airline.name = std::string(40, 'N');
  write_text(saves() / "slot4.json", save::encode_game(bad));
  auto snapshot = [this] {
    std::map<std::string, std::pair<std::string, fs::file_time_type>> files;
    for (const auto& e : fs::directory_iterator(saves()))
      files[e.path().filename().string()] = {read_text(e.path()), fs::last_write_time(e.path())};
    return files;
  };
  const auto before = snapshot();
  const auto loaded = save::load_game("slot4");
  ASSERT_FALSE(loaded.has_value());
  EXPECT_EQ(loaded.error(), "Save 'slot4' is corrupt: the airline name is 40 characters long; it may have at most 30");
  EXPECT_EQ(snapshot(), before);
  ASSERT_TRUE(save::load_game("slot1").has_value());
  EXPECT_EQ(save::load_game("slot1")->airline.name, "Good Air");
}

// Hostile inputs kept from fuzzing and from the faults mended in the loader
// (deep nesting, sums past 64 bits, references outside the tables): each must
// end in a message, never in a crash or an accepted game.
TEST(SaveCrashRegressions, EachInputEndsInAMessage) {
  const fs::path folder = fs::path(TW_TEST_DATA_DIR) / "save_crashes";
  ASSERT_TRUE(fs::is_directory(folder));
  int inputs = 0;
  for (const auto& e : fs::directory_iterator(folder)) {
    if (e.path().extension() != ".bin") continue;
    SCOPED_TRACE(e.path().filename().string());
    ++inputs;
    const std::string text = read_text(e.path());
    // The save list reads the same bytes; its quick pass answers as reading
    // them token by token does.
    EXPECT_EQ(engine::save::header_of(text), engine::save::header_of_by_tokens(text));
    const auto header = engine::save::header_of_by_tokens(text);
    EXPECT_EQ(engine::save::listed_header(text).has_value(),
              header && header->save_version == engine::state::SAVE_VERSION && engine::text::valid_utf8(text));
    auto loaded = save::load_text(text, "crash");
    ASSERT_FALSE(loaded.has_value());
    EXPECT_TRUE(loaded.error().starts_with("Save 'crash' ") || loaded.error().starts_with("Could not read save"))
        << loaded.error();
    EXPECT_TRUE(engine::text::valid_utf8(loaded.error()));
  }
  EXPECT_GT(inputs, 0);
}

// A document that is valid UTF-8 but breaks off inside a character: the
// reader's message quotes the broken part, and the player still gets text.
TEST(SaveCrashRegressions, MessagesAreValidTextEvenWhenTheyQuoteBrokenBytes) {
  for (const std::string& text : {std::string("\xEF\x80\x80"), std::string("{\"a\": \xE2\x82\xAC}"),
                                 std::string("[1, \xC3\xA9]")}) {
    auto loaded = save::load_text(text, "broken");
    ASSERT_FALSE(loaded.has_value());
    EXPECT_TRUE(engine::text::valid_utf8(loaded.error())) << loaded.error();
    EXPECT_TRUE(loaded.error().starts_with("Save 'broken' ")) << loaded.error();
  }
}

// What the save files do at their limits: files too large to read, memory
// running out while loading, failures thrown from deep inside a save or a
// load, and a first save that has to create its folders.
#include <gtest/gtest.h>

#include <filesystem>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/rng.hpp"
#include "engine/save_codec.hpp"
#include "engine/save_list.hpp"
#include "engine/save_slots.hpp"
#include "save_fixture.hpp"

namespace {

namespace fs = std::filesystem;
namespace save = engine::save;
using engine::state::GameState;
using save_test::sample_game;

class SaveLimits : public save_test::ConfigHomeTest {
 protected:
  void TearDown() override {
    save::set_load_step_hook(nullptr, nullptr);
    save::set_save_step_hook(nullptr, nullptr);
    save::set_save_size_limit(0);
    ConfigHomeTest::TearDown();
  }
};

// Records the load steps reached; throws at `fail_at` as a failed allocation would.
struct LoadProbe {
  std::optional<save::LoadStep> fail_at;
  std::vector<save::LoadStep> seen;
};
void probe_load(save::LoadStep step, void* user) {
  auto* p = static_cast<LoadProbe*>(user);
  p->seen.push_back(step);
  if (p->fail_at == step) throw std::bad_alloc();
}

// A file of `size` bytes that costs no disk space where the file system
// allows holes: only its length is ever looked at.
void make_sparse(const fs::path& path, uint64_t size) {
  save_test::write_text(path, "{\"save_version\":2,");
  fs::resize_file(path, size);
}

TEST_F(SaveLimits, AFileBeyondTheLimitIsRefusedUnreadAndNotListed) {
  ASSERT_TRUE(save::save_game(sample_game("Small Air", "SA"), "slot2").has_value());
  make_sparse(saves() / "huge.json", 300'000'000);

  LoadProbe probe;
  save::set_load_step_hook(probe_load, &probe);
  auto loaded = save::load_game("huge");
  ASSERT_FALSE(loaded.has_value());
  EXPECT_EQ(loaded.error(), "Save 'huge' could not be loaded: the file is 287 MiB, more than the 256 MiB a save may have.");
  EXPECT_TRUE(probe.seen.empty());  // refused before the file was read

  const uint64_t reads = save::header_file_reads();
  const auto list = save::list_saves();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].slot, "slot2");
  EXPECT_EQ(save::header_file_reads(), reads + 1);  // only slot2 was opened
}

TEST_F(SaveLimits, OneByteOverTheLimitIsRefused) {
  make_sparse(saves() / "edge.json", save::MAX_SAVE_BYTES + 1);
  auto past = save::load_game("edge");
  ASSERT_FALSE(past.has_value());
  EXPECT_EQ(past.error(), "Save 'edge' could not be loaded: the file is 257 MiB, more than the 256 MiB a save may have.");
  EXPECT_TRUE(save::list_saves().empty());
}

// A game loaded from a file at the limit grows by a day of play; its next
// save would be a file the loader refuses, so it is not written and the slot
// keeps the save it had.
TEST_F(SaveLimits, AGameThatGrewPastTheLimitIsNotSavedAndTheSlotKeepsItsSave) {
  ASSERT_TRUE(save::save_game(game_fixture::demo_game(7), "slot1").has_value());
  const std::string before = save_test::read_text(saves() / "slot1.json");
  save::set_save_size_limit(before.size());  // a file of exactly the limit loads

  auto game = save::load_game("slot1");
  ASSERT_TRUE(game.has_value()) << game.error();
  engine::rng::Rng rng = engine::rng::Rng::seeded(3);
  game->advance_with(engine::state::MINUTES_PER_DAY, rng);
  ASSERT_GT(save::encode_game(*game).size(), before.size());

  auto saved = save::save_game(*game, "slot1");
  ASSERT_FALSE(saved.has_value());
  EXPECT_TRUE(saved.error().starts_with("Could not serialise the game: the save would be ")) << saved.error();
  EXPECT_EQ(save_test::read_text(saves() / "slot1.json"), before);
  EXPECT_FALSE(fs::exists(saves() / "slot1.json.tmp"));
  EXPECT_TRUE(save::load_game("slot1").has_value());
}

TEST_F(SaveLimits, TheRefusalSaysHowLargeTheSaveWouldBe) {
  save::set_save_size_limit(uint64_t{1} << 20);
  GameState g = sample_game();
  g.airline.name = std::string(1'500'000, 'x');
  auto saved = save::save_game(g, "slot1");
  ASSERT_FALSE(saved.has_value());
  EXPECT_EQ(saved.error(), "Could not serialise the game: the save would be 2 MiB, more than the 1 MiB a save may have.");
  EXPECT_FALSE(fs::exists(saves() / "slot1.json"));
}

TEST_F(SaveLimits, MemoryRunningOutWhileLoadingGivesTheMessage) {
  const GameState saved = sample_game("Memory Air", "MA");
  ASSERT_TRUE(save::save_game(saved, "slot1").has_value());
  for (const save::LoadStep step : {save::LoadStep::FileRead, save::LoadStep::Decoded}) {
    SCOPED_TRACE(static_cast<int>(step));
    GameState in_memory = sample_game("Playing Air", "PA");
    const GameState before = in_memory;
    LoadProbe probe{step, {}};
    save::set_load_step_hook(probe_load, &probe);
    auto loaded = save::load_game("slot1");
    save::set_load_step_hook(nullptr, nullptr);
    ASSERT_FALSE(loaded.has_value());
    EXPECT_EQ(loaded.error(), "Save 'slot1' could not be loaded: there is not enough memory to read it.");
    if (loaded) in_memory = std::move(*loaded);
    EXPECT_EQ(save::encode_game(in_memory), save::encode_game(before));
  }
  // And with memory to spare the same save loads.
  auto again = save::load_game("slot1");
  ASSERT_TRUE(again.has_value()) << again.error();
  EXPECT_EQ(again->airline.name, "Memory Air");
}

// What throws inside a save or a load (a failure of the system that no call
// reports as a value) ends neither the game nor the save folder: a message
// says what holds, the slot keeps its save, or holds the new one once the
// rename has put it in place.
TEST_F(SaveLimits, WhatThrowsInASaveOrALoadIsAMessageThatSaysWhatHolds) {
  ASSERT_TRUE(save::save_game(sample_game("Old Air", "OA"), "slot1").has_value());
  auto thrown_at = [](save::LoadStep step, void* user) {
    if (step == *static_cast<save::LoadStep*>(user)) throw std::runtime_error("the disk went away");
  };
  save::LoadStep read = save::LoadStep::FileRead;
  save::set_load_step_hook(thrown_at, &read);
  const auto loaded = save::load_game("slot1");
  save::set_load_step_hook(nullptr, nullptr);
  ASSERT_FALSE(loaded.has_value());
  EXPECT_EQ(loaded.error(), "Could not read save 'slot1': the disk went away");

  struct Case {
    save::SaveStep step;
    std::string message;
    std::string slot_holds;
  };
  const std::vector<Case> cases = {
      {save::SaveStep::TempWritten, "Could not write the save file: the disk went away", "Old Air"},
      {save::SaveStep::Renamed, "The game was saved, but a last step failed: the disk went away", "New Air"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    save::SaveStep at = c.step;
    save::set_save_step_hook(
        [](save::SaveStep step, void* user) {
          if (step == *static_cast<save::SaveStep*>(user)) throw std::runtime_error("the disk went away");
          return true;
        },
        &at);
    const auto saved = save::save_game(sample_game("New Air", "NA"), "slot1");
    save::set_save_step_hook(nullptr, nullptr);
    ASSERT_FALSE(saved.has_value());
    EXPECT_EQ(saved.error(), c.message);
    const auto now = save::load_game("slot1");
    ASSERT_TRUE(now.has_value()) << now.error();
    EXPECT_EQ(now->airline.name, c.slot_holds);
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(saves())) files.push_back(e.path().filename().string());
    EXPECT_EQ(files, std::vector<std::string>{"slot1.json"}) << "a temporary file left behind";
    ASSERT_TRUE(save::save_game(sample_game("Old Air", "OA"), "slot1").has_value());
  }
}

TEST_F(SaveLimits, TheFirstSaveCreatesItsFoldersAndFlushesThem) {
  auto hook = [](save::SaveStep step, void* user) {
    static_cast<std::vector<save::SaveStep>*>(user)->push_back(step);
    return true;
  };
  using S = save::SaveStep;
  ASSERT_FALSE(fs::exists(root() / "tarnwick"));
  std::vector<S> first;
  save::set_save_step_hook(hook, &first);
  ASSERT_TRUE(save::save_game(sample_game(), "slot1").has_value());
  EXPECT_EQ(first, (std::vector<S>{S::FoldersCreated, S::TempWritten, S::Renamed, S::FolderSynced}));
  EXPECT_TRUE(fs::is_directory(saves()));

  std::vector<S> second;
  save::set_save_step_hook(hook, &second);
  ASSERT_TRUE(save::save_game(sample_game(), "slot2").has_value());
  EXPECT_EQ(second, (std::vector<S>{S::TempWritten, S::Renamed, S::FolderSynced}));
}

TEST_F(SaveLimits, ASaveInterruptedRightAfterCreatingTheFoldersLeavesNoFile) {
  auto stop = [](save::SaveStep step, void*) { return step != save::SaveStep::FoldersCreated; };
  save::set_save_step_hook(stop, nullptr);
  auto r = save::save_game(sample_game(), "slot1");
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error(), "Could not finish writing the save file: interrupted");
  EXPECT_TRUE(fs::is_directory(saves()));
  EXPECT_TRUE(fs::is_empty(saves()));
}

}  // namespace

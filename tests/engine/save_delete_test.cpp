// Removing a slot's save, the title a slot is shown under, and the folder's
// modification time the settings screen follows.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "engine/platform_dirs.hpp"
#include "engine/save_list.hpp"
#include "engine/save_slots.hpp"
#include "save_fixture.hpp"

namespace {

namespace fs = std::filesystem;
using save_test::ConfigHomeTest;

// The system's own text for a missing file, as the messages quote it.
std::string not_found_text() { return std::generic_category().message(ENOENT); }

class SaveDelete : public ConfigHomeTest {};

TEST_F(SaveDelete, RemovesTheSlotsFileAndNothingElse) {
  const auto game = save_test::sample_game();
  ASSERT_TRUE(engine::save::save_game(game, "slot2"));
  ASSERT_TRUE(engine::save::save_game(game, "slot3"));
  ASSERT_TRUE(engine::save::delete_save("slot2"));
  EXPECT_FALSE(fs::exists(saves() / "slot2.json"));
  EXPECT_TRUE(fs::exists(saves() / "slot3.json"));
  ASSERT_EQ(engine::save::list_saves().size(), 1u);
  EXPECT_EQ(engine::save::list_saves().front().slot, "slot3");
}

TEST_F(SaveDelete, AMissingFileIsAFailureWithTheSystemsText) {
  // std::filesystem::remove would call this a success; a player who asked
  // to delete a save that is not there must hear so.
  fs::create_directories(saves());
  const auto r = engine::save::delete_save("slot4");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "Could not delete save 'slot4': " + not_found_text());
  // No folder at all: the same.
  fs::remove_all(saves());
  const auto again = engine::save::delete_save("autosave");
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error(), "Could not delete save 'autosave': " + not_found_text());
}

TEST_F(SaveDelete, ABadSlotNameIsRefusedBeforeAnythingIsTouched) {
  for (const char* bad : {"", "../slot1", "slot 1", "a/b"}) {
    const auto r = engine::save::delete_save(bad);
    ASSERT_FALSE(r) << bad;
    EXPECT_EQ(r.error(), std::string("Invalid save slot name '") + bad + "'.") << bad;
  }
}

// The game never removes a folder, empty or not: a delete of a slot whose
// file name a folder has taken fails and leaves it as it was.
TEST_F(SaveDelete, AFolderInPlaceOfTheFileIsNotRemoved) {
  struct Case {
    const char* slot;
    const char* inside;  // what the folder holds, if anything
  };
  for (const Case& c : {Case{"slot1", "inside"}, Case{"slot4", nullptr}}) {
    SCOPED_TRACE(c.slot);
    const fs::path folder = saves() / (std::string(c.slot) + ".json");
    fs::create_directories(c.inside != nullptr ? folder / c.inside : folder);
    const auto r = engine::save::delete_save(c.slot);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "Could not delete save '" + std::string(c.slot) + "': " +
                             std::generic_category().message(EISDIR));
    EXPECT_TRUE(fs::is_directory(folder));
    if (c.inside != nullptr) {
      EXPECT_TRUE(fs::exists(folder / c.inside));
    }
  }
}

TEST(SlotTitle, NamesTheSlotsAsTheScreensShowThem) {
  struct Case {
    const char* slot;
    const char* title;
  };
  for (const Case& c : {Case{"autosave", "Autosave"}, Case{"slot1", "Slot 1"}, Case{"slot5", "Slot 5"},
                        Case{"slot", "Slot "}, Case{"Autosave", "Autosave"}, Case{"extra", "extra"},
                        Case{"SLOT2", "SLOT2"}})
    EXPECT_EQ(engine::save::slot_title(c.slot), c.title) << c.slot;
}

class FolderTime : public ConfigHomeTest {};

TEST_F(FolderTime, NoneForAMissingFolderAndATimeOnceItExists) {
  EXPECT_EQ(engine::platform::modified_time(saves()), std::nullopt);
  fs::create_directories(saves());
  const auto t = engine::platform::modified_time(saves());
  ASSERT_TRUE(t.has_value());
  EXPECT_GE(*t, std::chrono::system_clock::time_point{});
}

TEST_F(FolderTime, ATimeBefore1970IsHeldAt1970) {
  fs::create_directories(saves());
  const auto before_1970 = std::chrono::time_point_cast<std::chrono::system_clock::duration>(
      std::chrono::sys_days{std::chrono::year{1960} / 1 / 1});
  fs::last_write_time(saves(), fs::file_time_type::clock::from_sys(before_1970));
  EXPECT_EQ(engine::platform::modified_time(saves()), std::chrono::system_clock::time_point{});
}

}  // namespace

// The settings screen driven as a player drives it: the launch word, saving
// into a slot (and a save that fails), loading and deleting with their
// confirmations, the list following the save folder, the two switches, the
// save folder's copy button and starting over; in the side panel and in the
// compact window.
#include "../driver.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "../../engine/save_fixture.hpp"
#include "engine/file_bytes.hpp"
#include "engine/format.hpp"
#include "engine/platform_dirs.hpp"
#include "engine/save_codec.hpp"
#include "engine/save_list.hpp"
#include "engine/save_slots.hpp"
#include "engine/setup.hpp"
#include "engine/state.hpp"
#include "ui/screens/settings.hpp"
#include "ui/shell/dialog.hpp"
#include "ui/tk/clipboard.hpp"

namespace {

namespace fs = std::filesystem;
namespace st = ui::settings;
using engine::state::GameState;
using engine::state::NoteLevel;
using ui::Screen;
using ui::test::Driver;
using ui::test::Find;
using ui::test::Kind;
using ui::test::Options;
using ui::test::Widget;

constexpr Options COMPACT{.width = 1099, .height = 900};

ui::SettingsUi& settings(Driver& d) { return d.ui().settings; }

fs::path slot_file(std::string_view slot) { return engine::save::save_dir() / fmt::format("{}.json", slot); }

// Opens the screen on an empty folder: the demo's first frame wrote the
// autosave, which the list then drops.
void open_settings(Driver& d) {
  d.click("Settings");
  ASSERT_EQ(d.open_screen(), Screen::Settings);
  std::error_code ec;
  fs::remove(slot_file("autosave"), ec);
  d.frames(2);  // the folder changed: listed again, and drawn once the list has arrived
}

// A game that is not the demo's, to tell a loaded game from the running one.
GameState other_game(std::string name = "Zephyr Lines") {
  GameState::NewGameConfig c;
  c.name = std::move(name);
  c.code = "ZPH";
  c.home_airport = 0;
  return GameState::new_game(c);
}

// The card of a slot, scrolled into view.
Widget card(Driver& d, std::string_view slot) {
  const std::string title = engine::save::slot_title(slot);
  d.scroll_to(title, {.kind = Kind::Card});
  return d.find(title, {.kind = Kind::Card});
}

// Clicks a button of a slot's card, by its label or hover text.
void click_in_card(Driver& d, std::string_view slot, std::string_view label) {
  const Widget c = card(d, slot);
  d.click(label, {.kind = Kind::Button, .within = c.rect});
}

// The screen's own toasts (the game's notifications carry a title).
std::vector<std::pair<NoteLevel, std::string>> screen_toasts(Driver& d) {
  std::vector<std::pair<NoteLevel, std::string>> out;
  for (const ui::Toast& t : d.ui().toasts)
    if (t.title.empty()) out.emplace_back(t.level, t.text);
  return out;
}

bool has_toast(Driver& d, NoteLevel level, std::string_view text) {
  for (const auto& [l, t] : screen_toasts(d))
    if (l == level && t == text) return true;
  return false;
}

// ---- the launch word ----------------------------------------------------------------

TEST(SettingsScreen, TheLaunchWordOpensTheGalleryInAnyCaseAndAnUnknownWordGeneral) {
  for (const char* word : {"gallery", "Gallery", "GALLERY"}) {
    Driver d = Driver::demo();
    d.ui().tab_request = word;
    open_settings(d);
    EXPECT_EQ(settings(d).tab, st::Tab::Gallery) << word;
    EXPECT_FALSE(d.ui().tab_request.has_value()) << "the word is taken";
    EXPECT_TRUE(d.sees_text("44 types"));
  }
  Driver d = Driver::demo();
  open_settings(d);
  d.click("Gallery", {.kind = Kind::Segment});
  ASSERT_EQ(settings(d).tab, st::Tab::Gallery);
  // A word read on a later frame still counts, and an unknown one opens General.
  d.ui().tab_request = "galleries";
  d.frame();
  EXPECT_EQ(settings(d).tab, st::Tab::General);
  EXPECT_TRUE(d.sees_text("/6 used"));
}

// ---- saving ---------------------------------------------------------------------------

TEST(SettingsScreen, SaveWritesAtOnceAndTheCardFillsOnTheNextFrame) {
  Driver d = Driver::demo();
  open_settings(d);
  EXPECT_TRUE(d.sees_text("0/6 used"));
  EXPECT_FALSE(d.find("Load", {.kind = Kind::Button, .within = card(d, "slot1").rect}).enabled);

  click_in_card(d, "slot1", "Save");
  EXPECT_TRUE(has_toast(d, NoteLevel::Success, "Game saved to Slot 1.")) << "toasts: " << d.toasts().size();
  ASSERT_TRUE(fs::exists(slot_file("slot1")));
  EXPECT_TRUE(d.sees_text("1/6 used"));
  const Widget filled = card(d, "slot1");
  EXPECT_TRUE(d.find("Load", {.kind = Kind::Button, .within = filled.rect}).enabled);
  EXPECT_TRUE(d.sees_text(d.game().airline.name));
  EXPECT_TRUE(d.sees_text("Just now"));

  click_in_card(d, "slot3", "Save");
  EXPECT_TRUE(d.sees_text("2/6 used"));
  d.png("two_saves");

  // Saving over a slot asks nothing and says so again.
  click_in_card(d, "slot1", "Save");
  EXPECT_TRUE(has_toast(d, NoteLevel::Success, "Game saved to Slot 1."));
  EXPECT_TRUE(d.sees_text("2/6 used"));
  EXPECT_FALSE(settings(d).pending.has_value());
}

TEST(SettingsScreen, TheAutosaveCardHasNoSaveButtonAndSaysWhenItIsWritten) {
  Driver d = Driver::demo();
  open_settings(d);
  const Widget autosave = card(d, "autosave");
  EXPECT_FALSE(d.has("Save", {.kind = Kind::Button, .within = autosave.rect}));
  EXPECT_TRUE(d.sees_text("Written every game day"));
  EXPECT_EQ(d.find_all("Save", {.kind = Kind::Button, .hidden_ok = true}).size(), 5u);
}

TEST(SettingsScreen, AFailingSaveShowsTheEnginesMessageAsAWarning) {
  Driver d = Driver::demo();
  // A plain file where the save folder should be.
  // (The demo's first frame wrote the autosave into a real one: gone first.)
  fs::remove_all(engine::save::save_dir());
  fs::create_directories(engine::save::save_dir().parent_path());
  std::ofstream(engine::save::save_dir()) << "not a folder";
  const auto failed = engine::save::save_game(d.game(), "slot2");
  ASSERT_FALSE(failed);
  const std::string message = failed.error();
  ASSERT_TRUE(message.starts_with("Could not create the save folder: ")) << message;

  open_settings(d);
  click_in_card(d, "slot2", "Save");
  EXPECT_TRUE(has_toast(d, NoteLevel::Warning, message));
  EXPECT_TRUE(d.sees_text("0/6 used"));
  EXPECT_TRUE(settings(d).saves.empty());
}

// ---- loading --------------------------------------------------------------------------

TEST(SettingsScreen, AConfirmedLoadReplacesTheGameAndClosesThePanel) {
  Driver d = Driver::demo();
  ASSERT_TRUE(engine::save::save_game(other_game(), "slot2"));
  d.app().autosave_allowed = false;
  open_settings(d);
  click_in_card(d, "slot2", "Load");
  ASSERT_EQ(settings(d).pending, st::Pending::load("slot2"));
  EXPECT_TRUE(d.sees_text("Unsaved progress in the current game will be lost."));
  EXPECT_TRUE(d.sees_text("Unsaved progress in the current game will be lost."));
  EXPECT_NE(d.game().airline.name, "Zephyr Lines") << "nothing happens before the answer";

  d.click("Load game", {.kind = Kind::Button});
  EXPECT_EQ(d.game().airline.name, "Zephyr Lines");
  EXPECT_EQ(d.open_screen(), std::nullopt) << "the map of the loaded game shows";
  EXPECT_FALSE(d.ui().panel.current.has_value());
  EXPECT_FALSE(settings(d).pending.has_value());
  EXPECT_TRUE(d.app().autosave_allowed) << "the shell saw the just-loaded flag";
  EXPECT_FALSE(d.ui().just_loaded) << "and cleared it";
  EXPECT_EQ(screen_toasts(d), (std::vector<std::pair<NoteLevel, std::string>>{{NoteLevel::Success, "Loaded Slot 2."}}))
      << "the toast survives the reset that empties the toasts";
}

// A load goes the way of a game from the start screen: everything of the
// game left is closed, its notifications drawer too.
TEST(SettingsScreen, ALoadedGameIsInstalledAsTheStartScreensIs) {
  Driver d = Driver::demo();
  ASSERT_TRUE(engine::save::save_game(other_game(), "slot2"));
  open_settings(d);
  click_in_card(d, "slot2", "Load");
  d.ui().notifications_open = true;
  d.settle();
  ASSERT_EQ(d.open_screen(), Screen::Settings);
  ASSERT_TRUE(d.notifications_open());
  d.click("Load game", {.kind = Kind::Button});
  ASSERT_EQ(d.game().airline.name, "Zephyr Lines");
  EXPECT_FALSE(d.notifications_open());
  EXPECT_FALSE(d.ui().load_request.has_value());
}

TEST(SettingsScreen, ALoadedGameAsksForNoSpeedItsGatesRefuse) {
  Driver d = Driver::demo();
  GameState g = other_game();
  g.speed = 8;  // a fresh airline has not unlocked 8x
  ASSERT_FALSE(g.set_speed(8));
  ASSERT_TRUE(engine::save::save_game(g, "slot1"));
  open_settings(d);
  click_in_card(d, "slot1", "Load");
  d.click("Load game", {.kind = Kind::Button});
  ASSERT_EQ(d.game().airline.name, "Zephyr Lines");
  EXPECT_LE(d.game().speed, 2) << "halved until the gates accept it";
}

TEST(SettingsScreen, ASaveThatBecameUnreadableGivesADangerToastAndKeepsTheGame) {
  const save_test::SettleTime at_once(std::chrono::milliseconds(0));  // the damage, not the moment it came
  Driver d = Driver::demo();
  const std::string running = d.game().airline.name;
  ASSERT_TRUE(engine::save::save_game(other_game(), "slot3"));
  open_settings(d);
  click_in_card(d, "slot3", "Load");
  // Rewritten in place while the question is open: the folder's time stays,
  // so the card still offers it.
  { std::ofstream(slot_file("slot3"), std::ios::trunc) << "{ not json"; }
  const std::string message = engine::save::load_game("slot3").error();
  d.click("Load game", {.kind = Kind::Button});
  EXPECT_EQ(d.game().airline.name, running);
  EXPECT_EQ(d.open_screen(), Screen::Settings);
  EXPECT_TRUE(has_toast(d, NoteLevel::Danger, message)) << message;
}

// ---- a slot written by another program while it is read -----------------------------------

namespace {

// Another program writing a slot's file in place (a copy over the slot, a sync
// tool in a loop), caught between the moment the game opens the file and the
// moment it reads it: while at work, each time the game opens the file it is
// cut and filled anew.
struct InPlaceWriter {
  fs::path file;
  std::string bytes;
  std::atomic<bool> at_work{true};
  std::atomic<int> runs{0};
};

void write_when_opened(const fs::path& path, std::string_view, void* user) {
  auto* w = static_cast<InPlaceWriter*>(user);
  if (path != w->file || !w->at_work) return;
  ++w->runs;
  std::ofstream(path, std::ios::binary | std::ios::trunc) << w->bytes;
}

// Sets the hook; takes it away again before the writer it calls is gone
// (declared after it), once no listing can reach it any more.
struct HookOn {
  engine::platform::OpenedHook hook;
  explicit HookOn(InPlaceWriter& w) : hook{write_when_opened, &w} { engine::platform::set_opened_hook(&hook); }
  ~HookOn() { engine::platform::set_opened_hook(nullptr); }
  HookOn(const HookOn&) = delete;
  HookOn& operator=(const HookOn&) = delete;
};

constexpr std::string_view CHANGED = "The file changed while it was being read.";
constexpr std::string_view BEING_WRITTEN = "The file is being written by another program.";

// Frames, with the time passing as in play, until the slot's card shows the
// airline, at most `within`; how long it took.
std::chrono::steady_clock::duration until_card_shows(Driver& d, std::string_view slot, std::string_view airline,
                                                     std::chrono::steady_clock::duration within) {
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    const auto spent = std::chrono::steady_clock::now() - start;
    if (d.sees_text(airline) && d.find("Load", {.kind = Kind::Button, .within = card(d, slot).rect}).enabled)
      return spent;
    if (spent > within) return spent;
    d.frame();
    st::await_saves(settings(d));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace

TEST(SettingsScreen, ASlotFileWrittenWhileItIsReadSaysSoUntilTheWriterIsDone) {
  const save_test::SettleTime settle(engine::platform::SETTLE_TIME);
  for (const Options& o : {Options{}, COMPACT}) {
    SCOPED_TRACE(o.width);
    Driver d = Driver::demo(o);
    open_settings(d);
    InPlaceWriter w{slot_file("slot3"), engine::save::encode_game(other_game("Boreal Air"))};
    const HookOn on(w);
    ASSERT_TRUE(engine::save::save_game(other_game(), "slot3"));  // the folder changed: listed again
    d.frames(2);
    st::await_saves(settings(d));
    d.frame();
    ASSERT_GE(w.runs.load(), 1);
    // Caught changing under the read, then held back while it changed a
    // moment ago: either way no save is shown, and the note says which.
    const Widget c = card(d, "slot3");
    const bool held_back = d.has(st::BEING_WRITTEN_NOTE, {.within = c.rect});
    const std::string_view note = held_back ? st::BEING_WRITTEN_NOTE : st::UNREADABLE_NOTE;
    EXPECT_EQ(d.find(note, {.within = c.rect}).tooltip, held_back ? BEING_WRITTEN : CHANGED);
    EXPECT_FALSE(d.find("Load", {.kind = Kind::Button, .within = c.rect}).enabled);
    EXPECT_FALSE(d.sees_text("Zephyr Lines"));
    EXPECT_FALSE(d.sees_text("Boreal Air"));
    d.hover(note, {.within = c.rect});
    d.png(o.width > 1500 ? "changed_while_read" : "changed_while_read_compact");

    // The writer done, the card reads the file again once it has been quiet
    // and shows the save it now holds, within two seconds.
    w.at_work = false;
    const int writes = w.runs.load();
    const auto took = until_card_shows(d, "slot3", "Boreal Air", std::chrono::seconds(3));
    EXPECT_TRUE(d.sees_text("Boreal Air"));
    EXPECT_TRUE(d.find("Load", {.kind = Kind::Button, .within = card(d, "slot3").rect}).enabled);
    EXPECT_LE(took, std::chrono::seconds(2));
    EXPECT_EQ(w.runs.load(), writes);
  }
}

TEST(SettingsScreen, ALoadCaughtByAWriterIsRefusedAndKeepsTheGame) {
  const save_test::SettleTime settle(engine::platform::SETTLE_TIME);
  Driver d = Driver::demo();
  const std::string running = d.game().airline.name;
  ASSERT_TRUE(engine::save::save_game(other_game(), "slot3"));
  open_settings(d);
  click_in_card(d, "slot3", "Load");
  InPlaceWriter w{slot_file("slot3"), engine::save::encode_game(other_game("Boreal Air"))};
  const HookOn on(w);
  d.click("Load game", {.kind = Kind::Button});
  EXPECT_GE(w.runs.load(), 1);
  EXPECT_EQ(d.game().airline.name, running);
  EXPECT_EQ(d.open_screen(), Screen::Settings);
  EXPECT_TRUE(has_toast(d, NoteLevel::Danger, "Could not read save 'slot3': " + std::string(CHANGED)));

  // Asked again at once, the file has changed a moment ago: refused without
  // a wait, the game kept.
  w.at_work = false;
  settings(d).pending = st::Pending::load("slot3");
  d.frames(2);
  d.click("Load game", {.kind = Kind::Button});
  EXPECT_EQ(d.game().airline.name, running);
  EXPECT_TRUE(has_toast(d, NoteLevel::Danger, "Could not read save 'slot3': " + std::string(BEING_WRITTEN)));

  // Once it has been quiet, the load takes the save it wrote, whole.
  EXPECT_LE(until_card_shows(d, "slot3", "Boreal Air", std::chrono::seconds(3)), std::chrono::seconds(2));
  click_in_card(d, "slot3", "Load");
  d.click("Load game", {.kind = Kind::Button});
  EXPECT_EQ(d.game().airline.name, "Boreal Air");
}

// ---- deleting -------------------------------------------------------------------------

TEST(SettingsScreen, ADeleteAsksFirstAndRemovesTheFileWhenConfirmed) {
  Driver d = Driver::demo();
  ASSERT_TRUE(engine::save::save_game(d.game(), "slot4"));
  open_settings(d);
  EXPECT_TRUE(d.sees_text("1/6 used"));
  click_in_card(d, "slot4", "Delete this save");
  ASSERT_EQ(settings(d).pending, st::Pending::remove("slot4"));
  EXPECT_TRUE(d.sees_text("This save file will be permanently removed."));
  d.png("delete_dialog");
  d.click("Delete", {.kind = Kind::Button});
  EXPECT_FALSE(fs::exists(slot_file("slot4")));
  EXPECT_TRUE(has_toast(d, NoteLevel::Success, "Deleted Slot 4."));
  EXPECT_TRUE(d.sees_text("0/6 used"));
  EXPECT_EQ(d.open_screen(), Screen::Settings);
}

TEST(SettingsScreen, ACancelledOrEscapedDeleteChangesNothing) {
  for (const bool escape : {false, true}) {
    Driver d = Driver::demo();
    ASSERT_TRUE(engine::save::save_game(d.game(), "slot1"));
    open_settings(d);
    click_in_card(d, "slot1", "Delete this save");
    ASSERT_TRUE(settings(d).pending.has_value());
    if (escape)
      d.press(ui::tk::Key::Escape);
    else
      d.click("Cancel", {.kind = Kind::Button});
    EXPECT_FALSE(settings(d).pending.has_value()) << escape;
    EXPECT_FALSE(d.sees_text("This save file will be permanently removed.")) << escape;
    EXPECT_TRUE(fs::exists(slot_file("slot1"))) << escape;
    EXPECT_EQ(d.open_screen(), Screen::Settings) << "Escape answered the dialog, not the panel";
    EXPECT_TRUE(screen_toasts(d).empty()) << escape;
  }
}

TEST(SettingsScreen, DeletingAFileAlreadyGoneWarnsWithTheStoredSlotName) {
  Driver d = Driver::demo();
  ASSERT_TRUE(engine::save::save_game(d.game(), "slot5"));
  open_settings(d);
  click_in_card(d, "slot5", "Delete this save");
  fs::remove(slot_file("slot5"));
  d.frame();
  d.click("Delete", {.kind = Kind::Button});
  EXPECT_TRUE(has_toast(d, NoteLevel::Warning,
                        "Could not delete save 'slot5': " + std::generic_category().message(ENOENT)));
  EXPECT_TRUE(settings(d).saves.empty()) << "the list is read again";
  EXPECT_TRUE(d.sees_text("0/6 used"));
}

TEST(SettingsScreen, ANewRequestReplacesThePendingOne) {
  Driver d = Driver::demo();
  open_settings(d);
  settings(d).pending = st::Pending::remove("slot2");
  d.frames(2);  // the dialog sizes itself on its first frame
  d.click("Cancel", {.kind = Kind::Button});
  click_in_card(d, "slot1", "Save");
  click_in_card(d, "slot1", "Load");
  EXPECT_EQ(settings(d).pending, st::Pending::load("slot1"));
  // A pending question stays while the screen is closed and is asked again.
  settings(d).pending = st::Pending::remove("slot1");
  d.ui().panel.current.reset();
  d.settle();
  EXPECT_FALSE(d.sees_text("This save file will be permanently removed."));
  d.ui().nav_request = Screen::Settings;
  d.frames(3);
  ASSERT_EQ(d.open_screen(), Screen::Settings);
  EXPECT_TRUE(d.sees_text("This save file will be permanently removed."));
}

// ---- the list follows the folder ------------------------------------------------------

TEST(SettingsScreen, TheListFollowsTheFolderAndAStillFolderReadsNoHeader) {
  Driver d = Driver::demo();
  open_settings(d);
  EXPECT_TRUE(d.sees_text("0/6 used"));

  // Written behind the screen's back (as the shell's autosave does); listed
  // again, and drawn once the list has arrived.
  ASSERT_TRUE(engine::save::save_game(other_game(), "autosave"));
  d.frames(2);
  EXPECT_TRUE(d.sees_text("1/6 used"));
  EXPECT_TRUE(d.sees_text("Zephyr Lines"));

  const uint64_t reads = engine::save::header_file_reads();
  const std::size_t listed = settings(d).saves.size();
  d.frames(20);
  EXPECT_EQ(engine::save::header_file_reads(), reads) << "an unchanged folder is not listed";
  EXPECT_EQ(settings(d).saves.size(), listed);

  // A file copied in by hand is neither read nor shown: only the slots are listed.
  fs::copy_file(slot_file("autosave"), slot_file("extra"));
  d.frames(2);
  EXPECT_EQ(settings(d).saves.size(), 1u);
  EXPECT_EQ(engine::save::header_file_reads(), reads) << "the slots are unchanged; nothing else is read";
  EXPECT_TRUE(d.sees_text("1/6 used"));
  EXPECT_FALSE(d.sees_text("extra"));
}

// ---- slots whose file cannot be read ---------------------------------------------------

namespace {

// Slot files that are there but hold no save the game can read.
struct BadFile {
  const char* slot;
  std::string bytes;
  const char* reason_start;
};

std::vector<BadFile> bad_files(const GameState& game) {
  const std::string whole = engine::save::encode_game(game);
  return {
      {"slot2", "\x13\x9f garbage!!\x01\x02\x03\x04", "The file is damaged or cut short: "},
      {"slot4", "", "The file is empty."},
      {"autosave", whole.substr(0, whole.size() / 3), "The file is damaged or cut short: "},
  };
}

void write_bytes(const fs::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace

TEST(SettingsScreen, ASlotWhoseFileCannotBeReadSaysSoAndOffersNoLoad) {
  const save_test::SettleTime at_once(std::chrono::milliseconds(0));  // the files are written just now
  for (const Options& o : {Options{}, COMPACT}) {
    SCOPED_TRACE(o.width);
    Driver d = Driver::demo(o);
    open_settings(d);
    const std::vector<BadFile> files = bad_files(d.game());
    for (const BadFile& f : files) write_bytes(slot_file(f.slot), f.bytes);
    d.frames(2);  // the folder changed: listed again, the cards drawn when the list arrives
    EXPECT_TRUE(d.sees_text("3/6 used"));
    for (const BadFile& f : files) {
      SCOPED_TRACE(f.slot);
      const Widget c = card(d, f.slot);
      const Widget note = d.find(st::UNREADABLE_NOTE, {.within = c.rect});
      EXPECT_TRUE(note.tooltip.starts_with(f.reason_start)) << note.tooltip;
      EXPECT_FALSE(d.find("Load", {.kind = Kind::Button, .within = c.rect}).enabled);
      EXPECT_TRUE(d.find("Delete this save", {.kind = Kind::Button, .within = c.rect}).enabled);
      EXPECT_FALSE(d.has("Empty slot", {.within = c.rect}));
    }
    // The good slots beside them are as they were.
    EXPECT_FALSE(d.has(st::UNREADABLE_NOTE, {.within = card(d, "slot1").rect}));
    d.hover(st::UNREADABLE_NOTE, {.within = card(d, "slot2").rect});
    d.png(o.width > 1500 ? "unreadable_slots" : "unreadable_slots_compact");
  }
}

TEST(SettingsScreen, SavingOverAFileThatCannotBeReadAsksFirst) {
  const save_test::SettleTime at_once(std::chrono::milliseconds(0));  // the damage, not the moment it came
  Driver d = Driver::demo();
  open_settings(d);
  const std::string garbage = "\x13\x9f garbage!!\x01\x02\x03\x04";
  write_bytes(slot_file("slot2"), garbage);
  d.frames(2);

  click_in_card(d, "slot2", "Save");
  ASSERT_EQ(settings(d).pending, st::Pending::overwrite("slot2"));
  EXPECT_TRUE(d.sees_text("Overwrite Slot 2?"));
  EXPECT_EQ(save_test::read_text(slot_file("slot2")), garbage) << "nothing written before the answer";
  d.png("overwrite_dialog");
  d.click("Cancel", {.kind = Kind::Button});
  EXPECT_EQ(save_test::read_text(slot_file("slot2")), garbage);
  EXPECT_TRUE(screen_toasts(d).empty());

  click_in_card(d, "slot2", "Save");
  d.click("Overwrite", {.kind = Kind::Button});
  EXPECT_TRUE(has_toast(d, NoteLevel::Success, "Game saved to Slot 2."));
  ASSERT_TRUE(engine::save::load_game("slot2").has_value());
  d.frames(2);
  const Widget c = card(d, "slot2");
  EXPECT_FALSE(d.has(st::UNREADABLE_NOTE, {.within = c.rect}));
  EXPECT_TRUE(d.find("Load", {.kind = Kind::Button, .within = c.rect}).enabled);

  // A good save is still replaced without a question.
  click_in_card(d, "slot2", "Save");
  EXPECT_FALSE(settings(d).pending.has_value());
}

// ---- the overwrite question follows its slot ---------------------------------------------

namespace {

// Whether the open dialog shows this text whole, inside its panel.
::testing::AssertionResult dialog_shows(Driver& d, std::string_view text) {
  const std::optional<ui::tk::Rect> dialog = ui::dialogs::dialog_rect(d.ctx(), "settings_confirm");
  if (!dialog) return ::testing::AssertionFailure() << "no dialog laid out";
  for (const ui::tk::probe::Text& t : d.probe().texts) {
    if (t.text != text) continue;
    if (!dialog->contains_rect(t.rect)) return ::testing::AssertionFailure() << "runs past the dialog: " << text;
    if (t.visible != t.rect) return ::testing::AssertionFailure() << "cut off: " << text;
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "not shown: " << text;
}

// Whether the slot's card shows the text.
bool card_shows(Driver& d, std::string_view slot, std::string_view text) {
  const ui::tk::Rect c = card(d, slot).rect;
  for (const ui::tk::probe::Text& t : d.probe().texts)
    if (t.text == text && c.contains_rect(t.visible)) return true;
  return false;
}

// Frames, with the time passing as in play, until the dialog shows the text,
// at most `within`; how long it took.
std::chrono::steady_clock::duration until_dialog_shows(Driver& d, std::string_view text,
                                                       std::chrono::steady_clock::duration within) {
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    const auto spent = std::chrono::steady_clock::now() - start;
    if (d.sees_text(text) || spent > within) return spent;
    d.frame();
    st::await_saves(settings(d));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace

// A file copied into a slot is held back for a quiet second; an overwrite
// asked meanwhile says another program is writing it, and once the file is
// quiet and listed again says which save it now holds. Confirmed, the
// running game replaces it.
TEST(SettingsScreen, TheOverwriteQuestionFollowsAFileBeingWrittenUntilItIsASave) {
  const save_test::SettleTime settle(engine::platform::SETTLE_TIME);
  const std::string writing = "Another program is writing this slot's file right now. Saving replaces it for good.";
  for (const Options& o : {Options{}, COMPACT}) {
    SCOPED_TRACE(o.width);
    Driver d = Driver::demo(o);
    open_settings(d);
    // The longest name the game gives: the body wraps inside the dialog.
    const GameState elsewhere = other_game("Transcontinental Skyways Group");
    write_bytes(slot_file("slot3"), engine::save::encode_game(elsewhere));
    d.frames(2);
    st::await_saves(settings(d));
    d.frame();
    ASSERT_TRUE(d.has(st::BEING_WRITTEN_NOTE, {.within = card(d, "slot3").rect}));

    click_in_card(d, "slot3", "Save");
    ASSERT_EQ(settings(d).pending, st::Pending::overwrite("slot3"));
    EXPECT_TRUE(d.sees_text("Overwrite Slot 3?"));
    EXPECT_TRUE(dialog_shows(d, writing));
    EXPECT_FALSE(d.sees_text("cannot be read"));
    d.png(o.width > 1500 ? "overwrite_being_written" : "overwrite_being_written_compact");

    const std::string holds = fmt::format("This slot now holds a save of {}, dated {}. Saving replaces it.",
                                          elsewhere.airline.name, engine::time::date_string(elsewhere.minute));
    // Listed again once the file has been quiet a second (a slow machine
    // may take longer to get there: what is asked here is the text).
    (void)until_dialog_shows(d, holds, std::chrono::seconds(5));
    EXPECT_TRUE(dialog_shows(d, holds));
    EXPECT_FALSE(d.sees_text(writing));
    EXPECT_TRUE(d.sees_text("Overwrite Slot 3?"));
    ASSERT_EQ(settings(d).pending, st::Pending::overwrite("slot3")) << "still asking";
    d.png(o.width > 1500 ? "overwrite_now_a_save" : "overwrite_now_a_save_compact");

    d.click("Overwrite", {.kind = Kind::Button, .within = ui::dialogs::dialog_rect(d.ctx(), "settings_confirm")});
    EXPECT_FALSE(settings(d).pending.has_value());
    EXPECT_TRUE(has_toast(d, NoteLevel::Success, "Game saved to Slot 3."));
    EXPECT_EQ(save_test::read_text(slot_file("slot3")), engine::save::encode_game(d.game()));
    d.frames(2);
    EXPECT_TRUE(card_shows(d, "slot3", d.game().airline.name));
    EXPECT_FALSE(d.sees_text(elsewhere.airline.name));
  }
}

// The settings screen asking whether to save over slot 4, whose file cannot
// be read.
void ask_to_overwrite_a_damaged_slot4(Driver& d) {
  open_settings(d);
  write_bytes(slot_file("slot4"), "garbage");
  d.frames(2);
  click_in_card(d, "slot4", "Save");
  ASSERT_EQ(settings(d).pending, st::Pending::overwrite("slot4"));
}

// A file that went while the question was open leaves the slot empty: the
// question says so, and confirming writes a new save there.
TEST(SettingsScreen, AnOverwriteWhoseFileWentWritesANewSave) {
  const save_test::SettleTime at_once(std::chrono::milliseconds(0));  // the damage, not the moment it came
  for (const Options& o : {Options{}, COMPACT}) {
    SCOPED_TRACE(o.width);
    Driver d = Driver::demo(o);
    ask_to_overwrite_a_damaged_slot4(d);
    fs::remove(slot_file("slot4"));
    const std::string gone = "This slot is empty now: its file is gone. Saving writes a new one.";
    (void)until_dialog_shows(d, gone, std::chrono::seconds(5));
    EXPECT_TRUE(dialog_shows(d, gone));
    EXPECT_TRUE(d.sees_text("Save to Slot 4?"));
    EXPECT_FALSE(d.sees_text("Overwrite Slot 4?"));
    d.png(o.width > 1500 ? "overwrite_gone" : "overwrite_gone_compact");

    // The dialog's own button, drawn last: a card's Save may lie under it.
    const Find in_dialog{.kind = Kind::Button, .within = ui::dialogs::dialog_rect(d.ctx(), "settings_confirm")};
    const std::size_t saves = d.find_all("Save", in_dialog).size();
    ASSERT_GE(saves, 1u);
    d.click("Save", {.kind = in_dialog.kind, .within = in_dialog.within, .index = saves - 1});
    EXPECT_FALSE(settings(d).pending.has_value());
    EXPECT_TRUE(has_toast(d, NoteLevel::Success, "Game saved to Slot 4."));
    EXPECT_EQ(save_test::read_text(slot_file("slot4")), engine::save::encode_game(d.game()));
  }
}

// No save can replace a folder, and the game removes none: where one has
// taken a slot's file name, empty or not, the card offers neither Save nor
// Delete (their hover says why) instead of asking and then failing, or
// removing the folder.
TEST(SettingsScreen, AFolderInASlotsPlaceOffersNoSaveAndNoDelete) {
  for (const Options& o : {Options{}, COMPACT}) {
    SCOPED_TRACE(o.width);
    Driver d = Driver::demo(o);
    open_settings(d);
    fs::create_directories(slot_file("slot5") / "photos");
    fs::create_directories(slot_file("slot4"));
    d.frames(2);
    for (const char* slot : {"slot5", "slot4"}) {
      SCOPED_TRACE(slot);
      const Widget c = card(d, slot);
      EXPECT_EQ(d.find(st::UNREADABLE_NOTE, {.within = c.rect}).tooltip,
                "A folder has taken the name of this slot's file.");
      const Widget save = d.find("Save", {.kind = Kind::Button, .within = c.rect});
      EXPECT_FALSE(save.enabled);
      EXPECT_EQ(save.tooltip, st::FOLDER_TAKEN_NOTE);
      const Widget remove = d.find("Trash", {.kind = Kind::Button, .within = c.rect});
      EXPECT_FALSE(remove.enabled);
      EXPECT_EQ(remove.tooltip, st::FOLDER_TAKEN_NOTE);
      d.click("Save", {.kind = Kind::Button, .within = c.rect, .disabled_ok = true});
      d.click("Trash", {.kind = Kind::Button, .within = card(d, slot).rect, .disabled_ok = true});
      EXPECT_FALSE(settings(d).pending.has_value());
      EXPECT_TRUE(screen_toasts(d).empty());
    }
    EXPECT_TRUE(fs::is_directory(slot_file("slot4")));
    EXPECT_TRUE(fs::is_directory(slot_file("slot5") / "photos"));
    // A slot whose file merely cannot be read still offers it.
    write_bytes(slot_file("slot2"), "garbage");
    d.frames(2);
    EXPECT_TRUE(d.find("Save", {.kind = Kind::Button, .within = card(d, "slot2").rect}).enabled);
    EXPECT_TRUE(d.find("Delete this save", {.kind = Kind::Button, .within = card(d, "slot2").rect}).enabled);
    d.hover("Save", {.kind = Kind::Button, .within = card(d, "slot5").rect, .disabled_ok = true});
    d.png(o.width > 1500 ? "folder_slot" : "folder_slot_compact");
  }
}

// A folder that takes the slot's file name while the question is open:
// the question says so and, as the card, offers no Save, which could only
// fail; Cancel closes it.
TEST(SettingsScreen, AnOverwriteWhoseSlotAFolderTookOffersNoSave) {
  const save_test::SettleTime at_once(std::chrono::milliseconds(0));  // the damage, not the moment it came
  for (const Options& o : {Options{}, COMPACT}) {
    SCOPED_TRACE(o.width);
    Driver d = Driver::demo(o);
    ask_to_overwrite_a_damaged_slot4(d);
    fs::remove(slot_file("slot4"));
    fs::create_directories(slot_file("slot4") / "photos");
    (void)until_dialog_shows(d, st::FOLDER_TAKEN_NOTE, std::chrono::seconds(5));
    EXPECT_TRUE(dialog_shows(d, std::string(st::FOLDER_TAKEN_NOTE)));
    d.png(o.width > 1500 ? "overwrite_folder" : "overwrite_folder_compact");

    // The dialog's own button, drawn last: a card's Save may lie under it.
    const Find in_dialog{.kind = Kind::Button,
                         .within = ui::dialogs::dialog_rect(d.ctx(), "settings_confirm"),
                         .disabled_ok = true};
    const std::vector<Widget> saves = d.find_all("Save", in_dialog);
    ASSERT_GE(saves.size(), 1u);
    EXPECT_FALSE(saves.back().enabled);
    d.click("Save",
            {.kind = in_dialog.kind, .within = in_dialog.within, .index = saves.size() - 1, .disabled_ok = true});
    d.frame();
    EXPECT_EQ(settings(d).pending, st::Pending::overwrite("slot4")) << "still asking";
    EXPECT_TRUE(screen_toasts(d).empty()) << "a save tried: " << screen_toasts(d).front().second;
    d.click("Cancel", {.kind = Kind::Button});
    EXPECT_FALSE(settings(d).pending.has_value());
    EXPECT_TRUE(fs::is_directory(slot_file("slot4") / "photos"));
  }
}

// A device or a pipe named like a slot's file is never read: its card says
// what took the name at once, and offers to save over it (asking first) or
// to delete it.
TEST(SettingsScreen, ADeviceInASlotsPlaceIsNamedAndNeverRead) {
  Driver d = Driver::demo();
  open_settings(d);
  fs::create_symlink("/dev/zero", slot_file("slot2"));
  d.frames(2);
  st::await_saves(settings(d));
  d.frame();
  const Widget c = card(d, "slot2");
  EXPECT_EQ(d.find(st::UNREADABLE_NOTE, {.within = c.rect}).tooltip,
            "A device has taken the name of this slot's file.");
  EXPECT_FALSE(d.find("Load", {.kind = Kind::Button, .within = c.rect}).enabled);
  EXPECT_TRUE(d.find("Delete this save", {.kind = Kind::Button, .within = c.rect}).enabled);
  click_in_card(d, "slot2", "Save");
  EXPECT_EQ(settings(d).pending, st::Pending::overwrite("slot2"));
  d.click("Overwrite", {.kind = Kind::Button, .within = ui::dialogs::dialog_rect(d.ctx(), "settings_confirm")});
  EXPECT_TRUE(has_toast(d, NoteLevel::Success, "Game saved to Slot 2."));
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(slot_file("slot2"))))
      << "the link is replaced, not written through";
}

// A listing that fails as a whole says nothing of the slots: the cards keep
// the list they had (a file that cannot be read is still asked about, not
// called gone), and the folder is listed again until a listing succeeds.
TEST(SettingsScreen, AListingThatFailsKeepsTheCardsItHad) {
  const save_test::SettleTime at_once(std::chrono::milliseconds(0));  // the damage, not the moment it came
  Driver d = Driver::demo();
  auto failing = std::make_shared<std::atomic<bool>>(false);
  auto listings = std::make_shared<std::atomic<int>>(0);
  settings(d).lister = [failing, listings] {
    ++*listings;
    if (*failing) throw std::runtime_error("the disk went away");
    const auto stamp = st::dir_stamp();
    engine::save::SaveList list = engine::save::list_slots(st::SLOT_NAMES);
    list.stamp = stamp;
    return list;
  };
  open_settings(d);
  ASSERT_TRUE(engine::save::save_game(other_game(), "slot3"));
  write_bytes(slot_file("slot2"), "garbage");
  d.frames(2);
  st::await_saves(settings(d));
  d.frame();
  ASSERT_TRUE(card_shows(d, "slot3", "Zephyr Lines"));

  *failing = true;
  write_bytes(slot_file("slot5"), "garbage");  // the folder changed: listed again, and that fails
  const int before = *listings;
  for (int i = 0; i < 5 && *listings == before; ++i) {
    d.frame();
    st::await_saves(settings(d));
  }
  ASSERT_GT(*listings, before);
  d.frames(3);
  EXPECT_TRUE(settings(d).list_failed);
  EXPECT_TRUE(card_shows(d, "slot3", "Zephyr Lines"));
  EXPECT_TRUE(d.has(st::UNREADABLE_NOTE, {.within = card(d, "slot2").rect}));
  EXPECT_EQ(*listings, before + 1) << "listed again at once, not every frame";
  click_in_card(d, "slot2", "Save");
  ASSERT_EQ(settings(d).pending, st::Pending::overwrite("slot2")) << "saved over a file that cannot be read unasked";
  EXPECT_FALSE(d.sees_text("This slot is empty now: its file is gone. Saving writes a new one."));
  d.click("Cancel", {.kind = Kind::Button});
  EXPECT_EQ(save_test::read_text(slot_file("slot2")), "garbage");

  // Listed again a moment later: once a listing succeeds, the cards follow.
  *failing = false;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (settings(d).list_failed && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    d.frame();
    st::await_saves(settings(d));
  }
  d.frame();
  EXPECT_FALSE(settings(d).list_failed);
  EXPECT_TRUE(d.has(st::UNREADABLE_NOTE, {.within = card(d, "slot5").rect}));
}

// Another program may rewrite a slot's file in place, which leaves the
// folder's time as it was: the card follows the file's own stamp.
TEST(SettingsScreen, ASlotFileRewrittenInPlaceIsReadAgain) {
  const save_test::SettleTime at_once(std::chrono::milliseconds(0));  // what it now holds, not the moment it came
  Driver d = Driver::demo();
  open_settings(d);
  ASSERT_TRUE(engine::save::save_game(other_game(), "slot3"));
  d.frames(2);
  ASSERT_TRUE(d.find("Load", {.kind = Kind::Button, .within = card(d, "slot3").rect}).enabled);
  ASSERT_TRUE(d.sees_text("Zephyr Lines"));

  const auto folder_time = fs::last_write_time(engine::save::save_dir());
  write_bytes(slot_file("slot3"), "{\"save_version\":2,\"airline\":");
  fs::last_write_time(engine::save::save_dir(), folder_time);
  // Each frame looks at one slot's file: the six within a few frames.
  for (int i = 0; i < 12 && !d.has(st::UNREADABLE_NOTE, {.within = card(d, "slot3").rect}); ++i) {
    d.frame();
    st::await_saves(settings(d));
  }
  const Widget c = card(d, "slot3");
  EXPECT_TRUE(d.has(st::UNREADABLE_NOTE, {.within = c.rect}));
  EXPECT_FALSE(d.find("Load", {.kind = Kind::Button, .within = c.rect}).enabled);
  EXPECT_FALSE(d.sees_text("Zephyr Lines"));

  // Written back whole, it is a save again.
  ASSERT_TRUE(engine::save::save_game(other_game("Boreal Air"), "slot3"));
  d.frames(2);
  EXPECT_TRUE(d.sees_text("Boreal Air"));
  EXPECT_TRUE(d.find("Load", {.kind = Kind::Button, .within = card(d, "slot3").rect}).enabled);
}

// ---- the slots are read off the frame ---------------------------------------------------

// The frame only starts the listing: the folder is read on another thread,
// and the cards are drawn once the list has arrived.
TEST(SettingsScreen, TheSlotsAreReadOffTheFrameThread) {
  Driver d = Driver::demo();
  ASSERT_TRUE(engine::save::save_game(other_game(), "slot3"));
  auto listed_on = std::make_shared<std::vector<std::thread::id>>();
  settings(d).lister = [listed_on] {
    listed_on->push_back(std::this_thread::get_id());
    const auto stamp = st::dir_stamp();
    engine::save::SaveList list = engine::save::list_slots(st::SLOT_NAMES);
    list.stamp = stamp;
    return list;
  };
  d.click("Settings");
  ASSERT_EQ(d.open_screen(), Screen::Settings);
  st::await_saves(settings(d));
  d.frame();
  ASSERT_FALSE(listed_on->empty());
  for (const std::thread::id& t : *listed_on) EXPECT_NE(t, std::this_thread::get_id());
  EXPECT_TRUE(d.sees_text("Zephyr Lines"));
}

// Until the list arrives the cards say they are being read, and Save waits:
// it must know whether it would replace a file that cannot be read.
TEST(SettingsScreen, TheCardsWaitForTheListWithoutHoldingUpAFrame) {
  Driver d = Driver::demo();
  ASSERT_TRUE(engine::save::save_game(other_game(), "slot3"));
  std::promise<void> release;
  std::shared_future<void> gate = release.get_future().share();
  settings(d).lister = [gate] {
    gate.wait();
    const auto stamp = st::dir_stamp();
    engine::save::SaveList list = engine::save::list_slots(st::SLOT_NAMES);
    list.stamp = stamp;
    return list;
  };
  d.click("Settings");
  d.frames(3);
  ASSERT_EQ(d.open_screen(), Screen::Settings);
  EXPECT_TRUE(d.sees_text(st::READING_NOTE));
  EXPECT_FALSE(d.find("Save", {.kind = Kind::Button, .within = card(d, "slot1").rect}).enabled);
  EXPECT_FALSE(d.sees_text("Zephyr Lines"));

  release.set_value();
  st::await_saves(settings(d));
  d.frame();
  EXPECT_FALSE(d.sees_text(st::READING_NOTE));
  EXPECT_TRUE(d.sees_text("Zephyr Lines"));
  EXPECT_TRUE(d.find("Save", {.kind = Kind::Button, .within = card(d, "slot1").rect}).enabled);
}

// ---- options and the folder ------------------------------------------------------------

TEST(SettingsScreen, TheSwitchesFlipTheGamesSettings) {
  Driver d = Driver::demo();
  open_settings(d);
  const bool autosave = d.game().settings.autosave;
  const bool alerts = d.game().settings.flight_movement_notes;
  d.scroll_to("", {.kind = Kind::Toggle, .caption = "Daily"});
  d.click("", {.kind = Kind::Toggle, .caption = "Daily"});
  EXPECT_EQ(d.game().settings.autosave, !autosave);
  EXPECT_EQ(d.game().settings.flight_movement_notes, alerts);
  d.scroll_to("", {.kind = Kind::Toggle, .caption = "Departures & landings"});
  d.click("", {.kind = Kind::Toggle, .caption = "Departures & landings"});
  EXPECT_EQ(d.game().settings.flight_movement_notes, !alerts);
  EXPECT_EQ(d.find("", {.kind = Kind::Toggle, .caption = "Daily"}).selected, !autosave);
}

TEST(SettingsScreen, CopyPathPutsTheWholePathOnTheClipboard) {
  Driver d = Driver::demo();
  open_settings(d);
  d.scroll_to("Copy path", {.kind = Kind::Button});
  d.click("Copy path", {.kind = Kind::Button});
  EXPECT_EQ(ui::tk::clipboard_text(d.ctx()), engine::save::save_dir().string());
  EXPECT_TRUE(has_toast(d, NoteLevel::Success, "Save folder path copied."));
}

TEST(SettingsScreen, ACopyTheClipboardRefusesIsAWarningNotASuccess) {
  Driver d = Driver::demo();
  // A clipboard that takes nothing (no owner, a platform error).
  ImGuiIO& io = d.ctx().imgui->IO;
  io.SetClipboardTextFn = [](void*, const char*) {};
  io.GetClipboardTextFn = [](void*) -> const char* { return ""; };
  open_settings(d);
  d.scroll_to("Copy path", {.kind = Kind::Button});
  d.click("Copy path", {.kind = Kind::Button});
  EXPECT_FALSE(has_toast(d, NoteLevel::Success, "Save folder path copied."));
  EXPECT_TRUE(has_toast(d, NoteLevel::Warning, "The save folder path could not be copied."));
}

// ---- starting over ----------------------------------------------------------------------

TEST(SettingsScreen, NewAirlineConfirmedOpensTheStartScreenWithTheListReadAfresh) {
  Driver d = Driver::demo();
  open_settings(d);
  d.scroll_to("New airline", {.kind = Kind::Button});
  d.click("New airline", {.kind = Kind::Button});
  EXPECT_TRUE(d.sees_text("Anything unsaved will be lost."));
  ASSERT_TRUE(d.has_game()) << "only the answer ends the game";
  // Written while the question is open: the start screen must list it.
  ASSERT_TRUE(engine::save::save_game(other_game(), "slot2"));
  d.click("New game", {.kind = Kind::Button});
  EXPECT_FALSE(d.has_game());
  EXPECT_TRUE(d.sees_text("Build an airline. Own the skies."));
  EXPECT_TRUE(d.has("Slot 2", {.kind = Kind::Card}));
}

// ---- both layouts -------------------------------------------------------------------------

// Every text of the screen lies inside the panel it is drawn in, and no two
// texts of a panel overlap (option titles under their switch, the speed row
// over its keycaps).
void expect_tidy(Driver& d, const char* layout) {
  const std::vector<Widget> toggles = {d.find("", {.kind = Kind::Toggle, .caption = "Daily", .hidden_ok = true}),
                                       d.find("", {.kind = Kind::Toggle, .caption = "Departures & landings",
                                                   .hidden_ok = true})};
  // The screen's texts: from its title to the start-over row (the map's
  // labels, drawn elsewhere in the frame, are not the screen's).
  const std::vector<ui::tk::probe::Text>& all = d.probe().texts;
  std::size_t first = all.size(), last = 0;
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (first == all.size() && all[i].text == "SETTINGS") first = i;
    std::string lower = all[i].text;
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (lower.find("new airline") != std::string::npos) last = i;
  }
  ASSERT_LT(first, last) << layout;
  const std::vector<ui::tk::probe::Text> texts(all.begin() + std::ptrdiff_t(first), all.begin() + std::ptrdiff_t(last) + 1);
  for (const ui::tk::probe::Text& t : texts) {
    if (!t.visible.is_positive()) continue;
    // A switch's own "On" / "Off" lies inside it; nothing else may reach it.
    for (const Widget& w : toggles)
      if (!w.rect.contains_rect(t.rect)) {
        EXPECT_FALSE(t.rect.shrink(0.5f).intersects(w.rect)) << '"' << t.text << "\" under a switch, " << layout;
      }
  }
  for (std::size_t i = 0; i < texts.size(); ++i)
    for (std::size_t j = i + 1; j < texts.size(); ++j) {
      if (!texts[i].visible.is_positive() || !texts[j].visible.is_positive()) continue;
      // A button paints its label twice (its glow, then the label) in one place.
      if (texts[i].text == texts[j].text && std::abs(texts[i].rect.center().x - texts[j].rect.center().x) < 3.0f &&
          std::abs(texts[i].rect.center().y - texts[j].rect.center().y) < 3.0f)
        continue;
      EXPECT_FALSE(texts[i].rect.shrink(1.0f).intersects(texts[j].rect.shrink(1.0f)))
          << '"' << texts[i].text << "\" and \"" << texts[j].text << "\", " << layout;
    }
}

TEST(SettingsScreen, BothLayoutsKeepTheirTextsApart) {
  for (const bool compact : {false, true}) {
    const Options o = compact ? Options{.width = 1099, .height = 2000} : Options{.width = 1600, .height = 2000};
    Driver d = Driver::demo(o);
    ASSERT_TRUE(engine::save::save_game(other_game("A Remarkably Long Airline Name Indeed"), "slot1"));
    open_settings(d);
    d.settle();
    expect_tidy(d, compact ? "compact" : "side panel");
    d.png(compact ? "compact" : "side_panel");
  }
}

TEST(SettingsScreen, TheCompactWindowShowsTheColumnsSideBySide) {
  Driver d = Driver::demo(COMPACT);
  open_settings(d);
  const Widget slots = card(d, "slot1");
  d.scroll_to("", {.kind = Kind::Toggle, .caption = "Daily"});
  const Widget toggle = d.find("", {.kind = Kind::Toggle, .caption = "Daily"});
  EXPECT_GT(toggle.rect.min.x, slots.rect.max.x) << "the right column lies beside the slots";
  d.png("compact_top");
}

}  // namespace

// The save folder's box leaves 48 points at the row's end for the copy
// button; a path too long for it is drawn whole and cut off at its inner
// edge, 10 points in, in both layouts.
TEST(SettingsScreen, TheSavePathBoxLeavesTheCopyButtonItsRoom) {
  for (const Options o : {Options{}, COMPACT}) {
    SCOPED_TRACE(o.width);
    Driver d = Driver::demo(o);
    const char* env = std::getenv("XDG_CONFIG_HOME");
    ASSERT_NE(env, nullptr);
    const std::string home = env;
    const std::string long_home = home + "/" + std::string(180, 'x');
    ::setenv("XDG_CONFIG_HOME", long_home.c_str(), 1);
    open_settings(d);
    d.scroll_to("Copy path", {.kind = Kind::Button});
    const std::string path = engine::save::save_dir().string();
    std::optional<ui::tk::probe::Text> text;
    for (const ui::tk::probe::Text& t : d.probe().texts)
      if (t.text == path) text = t;
    ASSERT_TRUE(text.has_value()) << "the whole path, not a shortened one";
    ASSERT_LT(text->visible.max.x, text->rect.max.x) << "a long path is cut off";
    const float box_right = text->visible.max.x + 10.0f;
    const Widget copy = d.find("Copy path", {.kind = Kind::Button});
    EXPECT_NEAR(copy.rect.max.x - box_right, 48.0f, 0.5f);
    EXPECT_GT(copy.rect.min.x, box_right) << "the button beside the box, not over it";
    ::setenv("XDG_CONFIG_HOME", home.c_str(), 1);
  }
}

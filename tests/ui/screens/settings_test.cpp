// The settings screen's rules as tables: the launch word, the folder stamp,
// the dialog texts, the columns, the slot grid and its count, the ages on
// the cards, the option colours and the keycaps.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "../../engine/save_fixture.hpp"
#include "engine/save_list.hpp"
#include "ui/screens/settings.hpp"
#include "ui/kit/theme.hpp"

namespace {

namespace st = ui::settings;
using engine::save::SaveInfo;
using engine::save::UnreadableSave;
using std::chrono::seconds;
using st::Pending;

// The whole word is compared with letter case ignored and nothing trimmed, so a leading space, a
// missing last letter or a longer word falls back to General, as does an empty one.
TEST(SettingsRules, TheLaunchWordGalleryInAnyCaseElseGeneral) {
  struct Case {
    const char* word;
    st::Tab tab;
  };
  for (const Case& c : {Case{"gallery", st::Tab::Gallery}, Case{"Gallery", st::Tab::Gallery},
                        Case{"GALLERY", st::Tab::Gallery}, Case{"gAlLeRy", st::Tab::Gallery},
                        Case{"galleries", st::Tab::General}, Case{"", st::Tab::General},
                        Case{" gallery", st::Tab::General}, Case{"general", st::Tab::General},
                        Case{"galler", st::Tab::General}})
    EXPECT_EQ(st::tab_for_word(c.word), c.tab) << '"' << c.word << '"';
}

// Two missing stamps count as equal, so a folder that was absent and still is does not read as a
// change; a stamp on one side only does.
TEST(SettingsRules, AStampDiffersWhenOneSideIsMissingOrTheTimesDiffer) {
  const st::FileTime t1{seconds(1'000)};
  const st::FileTime t2{seconds(1'001)};
  struct Case {
    std::optional<st::FileTime> stored, now;
    bool differs;
  };
  for (const Case& c : {Case{std::nullopt, std::nullopt, false}, Case{std::nullopt, t1, true},
                        Case{t1, std::nullopt, true}, Case{t1, t1, false}, Case{t1, t2, true}})
    EXPECT_EQ(st::stamp_differs(c.stored, c.now), c.differs);
}

// The empty subclass gives these tests a suite name of their own, while the fixture it derives
// from supplies the saves folder they create and remove.
class SettingsStamp : public save_test::ConfigHomeTest {};

// The steps depend on each other: the folder is absent, then created, then removed, and the same
// settings object is refreshed in the last two states to show that its stored stamp follows.
TEST_F(SettingsStamp, NoneWithoutAFolderThenTheFoldersTime) {
  EXPECT_EQ(st::dir_stamp(), std::nullopt);
  std::filesystem::create_directories(saves());
  EXPECT_NE(st::dir_stamp(), std::nullopt);

  // The first refresh lists an empty folder and stamps it; without a folder
  // it lists nothing and stores no stamp.
  ui::SettingsUi s;
  // The list arrives separately from the request, so each refresh is paired with a wait before any
  // field is read; checking sooner could still see the old values.
  s.refresh();
  st::await_saves(s);
  // The flag is set even though nothing was found, which keeps "listed and empty" distinct from
  // "not listed yet".
  EXPECT_TRUE(s.saves_loaded);
  EXPECT_TRUE(s.saves.empty());
  EXPECT_EQ(s.stamp, st::dir_stamp());
  // The stamp from the first refresh is still stored here, so the second one has to clear it, not
  // merely leave it alone when there is no folder to read.
  std::filesystem::remove_all(saves());
  s.refresh();
  st::await_saves(s);
  EXPECT_EQ(s.stamp, std::nullopt);
}

// What a card shows: nothing known until the first list arrives, then a
// save, a file that cannot be read, or nothing.
TEST(SettingsRules, ASlotsStateComesFromTheListThatArrived) {
  // A fresh object has empty lists and no loaded flag, so the slot reports Reading instead of
  // Empty.
  ui::SettingsUi s;
  EXPECT_EQ(st::slot_state(s, "slot1"), st::SlotState::Reading);
  s.saves = {SaveInfo{"slot1", "Air", "Fri 01 Jan 2027", 0, {}}};
  s.unreadable = {engine::save::UnreadableSave{"slot2", "The file is empty.", {}, false, false}};
  // The lists are filled by hand here, so the flag that goes with an arrived list has to be set by
  // hand too.
  s.saves_loaded = true;
  struct Case {
    const char* slot;
    st::SlotState state;
  };
  // The autosave is looked up like a numbered slot: neither list names it, so it is Empty.
  for (const Case& c : {Case{"slot1", st::SlotState::Saved}, Case{"slot2", st::SlotState::Unreadable},
                        Case{"slot3", st::SlotState::Empty}, Case{"autosave", st::SlotState::Empty}})
    EXPECT_EQ(st::slot_state(s, c.slot), c.state) << c.slot;
  EXPECT_EQ(st::slots_used(s.saves, s.unreadable), 2u) << "a file that cannot be read takes its slot";
}

// The slot lists a dialog is drawn over.
ui::SettingsUi not_listed_yet() { return {}; }
// The flag is set even when both lists are empty. That is what separates a slot whose file is gone
// from one that has not been listed, and the two get different dialogs.
ui::SettingsUi listed(std::vector<SaveInfo> saves, std::vector<UnreadableSave> unreadable = {}) {
  ui::SettingsUi s;
  s.saves = std::move(saves);
  s.unreadable = std::move(unreadable);
  s.saves_loaded = true;
  return s;
}
// The two flags sit side by side and both are bool, so swapping them would compile; callers that
// want only the second must spell out false for the first.
UnreadableSave file(const char* slot, const char* reason, bool folder = false, bool being_written = false) {
  return {slot, reason, {}, folder, being_written};
}

// Load, Delete and a new game ask the same whatever the list holds; an
// overwrite asks about what its slot holds as listed now.
TEST(SettingsRules, EachRequestHasItsDialog) {
  const char* date = "Fri 01 Jan 2027";
  const UnreadableSave empty_file = file("slot3", "The file is empty.");
  const UnreadableSave being_written = file("slot3", "The file is being written by another program.", false, true);
  const UnreadableSave folder = file("slot3", "A folder has taken the name of this slot's file.", true);
  const std::string unreadable_body = "This slot holds a file that cannot be read. Saving replaces it for good.";
  const std::string writing_body =
      "Another program is writing this slot's file right now. Saving replaces it for good.";
  // The expected text reads as title, body, button label, then a flag that is true for Delete, New
  // game and Overwrite and false for Load and Save. The folder row alone also gives the last flag,
  // as false; the others leave it at its default.
  struct Case {
    const char* what;
    Pending request;
    ui::SettingsUi settings;
    st::ConfirmText text;
  };
  // The two name rows pin the cut at 30 characters. "Transcontinental Skyways Group" has exactly
  // 30 and stays whole. The 40-character French name keeps its first 30 and gains an ellipsis;
  // those 30 take 33 bytes, because each of the three é needs two, so a cut at 30 bytes would end
  // three letters sooner.
  const std::vector<Case> cases = {
      {"load", Pending::load("slot2"), listed({}),
       {"Load Slot 2?", "Unsaved progress in the current game will be lost.", "Load game", false}},
      {"load autosave", Pending::load("autosave"), not_listed_yet(),
       {"Load Autosave?", "Unsaved progress in the current game will be lost.", "Load game", false}},
      {"delete", Pending::remove("slot5"), listed({}),
       {"Delete Slot 5?", "This save file will be permanently removed.", "Delete", true}},
      {"new game", Pending::new_game(), listed({}),
       {"Start a new airline?",
        "Your current game is autosaved first when autosave is on. Anything unsaved will be lost.", "New game", true}},
      {"unreadable", Pending::overwrite("slot3"), listed({}, {empty_file}),
       {"Overwrite Slot 3?", unreadable_body, "Overwrite", true}},
      // Another slot being written says nothing about this one.
      {"unreadable beside a slot being written", Pending::overwrite("slot3"),
       listed({}, {file("slot2", "The file is being written by another program.", false, true), empty_file}),
       {"Overwrite Slot 3?", unreadable_body, "Overwrite", true}},
      {"being written", Pending::overwrite("slot3"), listed({}, {being_written}),
       {"Overwrite Slot 3?", writing_body, "Overwrite", true}},
      {"now a save", Pending::overwrite("slot3"), listed({SaveInfo{"slot3", "Boreal Air", date, 0, {}}}),
       {"Overwrite Slot 3?", "This slot now holds a save of Boreal Air, dated Fri 01 Jan 2027. Saving replaces it.",
        "Overwrite", true}},
      {"another slot's save", Pending::overwrite("slot3"),
       listed({SaveInfo{"slot2", "Boreal Air", date, 0, {}}}, {being_written}),
       {"Overwrite Slot 3?", writing_body, "Overwrite", true}},
      // The longest name the game gives is shown whole; a longer one, from a
      // file written elsewhere, is cut by characters, not bytes.
      {"the longest name", Pending::overwrite("slot3"),
       listed({SaveInfo{"slot3", "Transcontinental Skyways Group", date, 0, {}}}),
       {"Overwrite Slot 3?",
        "This slot now holds a save of Transcontinental Skyways Group, dated Fri 01 Jan 2027. Saving replaces it.",
        "Overwrite", true}},
      {"a longer name", Pending::overwrite("slot3"),
       listed({SaveInfo{"slot3", "Société Aérienne Transatlantique du Nord", date, 0, {}}}),
       {"Overwrite Slot 3?",
        "This slot now holds a save of Société Aérienne Transatlantiq…, dated Fri 01 Jan 2027. Saving replaces it.",
        "Overwrite", true}},
      {"a folder", Pending::overwrite("slot3"), listed({}, {folder}),
       {"Save to Slot 3?", std::string(st::FOLDER_TAKEN_NOTE), "Save", false, false}},
      {"gone", Pending::overwrite("slot3"), listed({}, {file("slot2", "The file is empty.")}),
       {"Save to Slot 3?", "This slot is empty now: its file is gone. Saving writes a new one.", "Save", false}},
      // Before a list has arrived nothing is known: the question as asked.
      {"not listed yet", Pending::overwrite("slot3"), not_listed_yet(),
       {"Overwrite Slot 3?", unreadable_body, "Overwrite", true}},
  };
  // The comparison covers the whole value, so a wrong flag fails a row just as a wrong word does.
  for (const Case& c : cases) EXPECT_EQ(st::confirm_text(c.request, c.settings), c.text) << c.what;
}

// The right column may be exactly 300 wide but no less. Once stacked, both widths equal the full
// width, so either can be used as it stands, even at zero.
TEST(SettingsRules, TwoColumnsSplitTheWidthOrStackWhenTheRightIsTooNarrow) {
  struct Case {
    float width;
    st::Columns want;
  };
  // 1041: (1041 - 16) * 0.62 = 635.5, floored; the right column keeps the rest.
  // 806: 790 * 0.62 = 489.8 -> 489, right 301; 803: right 300; 802: right 299 -> stacked.
  for (const Case& c : {Case{1041.0f, {635.0f, 390.0f, false}}, Case{806.0f, {489.0f, 301.0f, false}},
                        Case{803.0f, {487.0f, 300.0f, false}}, Case{802.0f, {802.0f, 802.0f, true}},
                        Case{606.0f, {606.0f, 606.0f, true}}, Case{0.0f, {0.0f, 0.0f, true}}})
    EXPECT_EQ(st::column_widths(c.width), c.want) << c.width;
}

TEST(SettingsRules, TheSlotGridHasThreeColumnsOnlyAbove720) {
  struct Case {
    float width;
    st::SlotGrid want;
  };
  for (const Case& c : {Case{720.0f, {2, 354.0f}}, Case{720.5f, {3, 232.0f}}, Case{721.0f, {3, 232.0f}},
                        Case{578.0f, {2, 283.0f}}, Case{579.0f, {2, 283.0f}}, Case{900.0f, {3, 292.0f}},
                        Case{5.0f, {2, 0.0f}}})
    EXPECT_EQ(st::slot_grid_layout(c.width), c.want) << c.width;
}

TEST(SettingsRules, TheBadgeCountsEachOfTheSixSlotsOnce) {
  auto save = [](const char* slot) { return SaveInfo{slot, "Air", "Fri 01 Jan 2027", 0, {}}; };
  struct Case {
    std::vector<SaveInfo> saves;
    std::size_t used;
  };
  // The six are the autosave and slot1 to slot5, matched by exact name. The last row lists seven
  // saves yet counts 6, since "x" is none of them.
  const std::vector<Case> cases = {
      {{}, 0},
      {{save("autosave")}, 1},
      {{save("slot1"), save("slot3"), save("slot5")}, 3},
      {{save("extra"), save("slot6"), save("Slot1"), save("slot1.json")}, 0},  // other files count nothing
      {{save("slot2"), save("slot2")}, 1},                                     // a name counts once
      {{save("autosave"), save("slot1"), save("slot2"), save("slot3"), save("slot4"), save("slot5"), save("x")}, 6},
  };
  for (const Case& c : cases) EXPECT_EQ(st::slots_used(c.saves), c.used) << c.saves.size();
  EXPECT_EQ(st::slots_badge(0), "0/6 used");
  EXPECT_EQ(st::slots_badge(6), "6/6 used");
}

// The first argument decides alone when true; the second matters only when the first is false.
TEST(SettingsRules, CardAccentsByState) {
  EXPECT_EQ(st::slot_accent(true, false), ui::theme::POSITIVE_GREEN);
  EXPECT_EQ(st::slot_accent(true, true), ui::theme::POSITIVE_GREEN);
  EXPECT_EQ(st::slot_accent(false, false), ui::theme::PANEL_BORDER);
  EXPECT_EQ(st::slot_accent(false, true), ui::theme::ACCENT_BLUE);
}

TEST(SettingsRules, AnAgeIsFlooredAndAFutureTimeIsJustNow) {
  // A fixed time is passed in place of the clock, so the boundaries are exact. A negative age in
  // the table puts the file's time after it.
  const st::FileTime now{seconds(10'000'000)};
  struct Case {
    int64_t age;
    const char* text;
  };
  // Each unit runs to one second before the next begins, and days are the largest: 9 * 86,400 +
  // 86,399 is a second short of ten days and still reads 9 d.
  for (const Case& c : {Case{-86'400, "Just now"}, Case{-1, "Just now"}, Case{0, "Just now"}, Case{59, "Just now"},
                        Case{60, "1 min ago"}, Case{119, "1 min ago"}, Case{3'599, "59 min ago"},
                        Case{3'600, "1 h ago"}, Case{86'399, "23 h ago"}, Case{86'400, "1 d ago"},
                        Case{9 * 86'400 + 86'399, "9 d ago"}})
    EXPECT_EQ(st::time_ago(now - seconds(c.age), now), c.text) << c.age;
  // Parts of a second are floored too.
  EXPECT_EQ(st::time_ago(now - std::chrono::milliseconds(59'999), now), "Just now");
  EXPECT_EQ(st::time_ago(now - std::chrono::milliseconds(60'001), now), "1 min ago");
}

TEST(SettingsRules, OptionRowsAreGreenWhenOnAndMutedWhenOff) {
  const st::OptionLook on = st::option_look(true);
  EXPECT_EQ(on.colour, ui::theme::POSITIVE_GREEN);
  // (60, 203, 127): x 0.25 at alpha 64, x 0.06 at 15, x 0.7 at 179, 20 % toward white.
  EXPECT_EQ(on.fill_top, ui::tk::Color32::from_rgba_premultiplied(15, 51, 32, 64));
  // Channels are rounded, not cut: 60 x 0.06 = 3.6 becomes 4 and 127 x 0.06 = 7.62 becomes 8.
  // Being premultiplied, they are already scaled by the alpha.
  EXPECT_EQ(on.fill_bottom, ui::tk::Color32::from_rgba_premultiplied(4, 12, 8, 15));
  EXPECT_EQ(on.outline, ui::tk::Color32::from_rgba_premultiplied(42, 142, 89, 179));
  // Each channel moves a fifth of its distance to 255: 60 + 0.2 x 195 = 99, and 203 + 0.2 x 52 =
  // 213.4, so 213.
  EXPECT_EQ(on.icon, ui::tk::Color32::from_rgb(99, 213, 153));
  const st::OptionLook off = st::option_look(false);
  EXPECT_EQ(off.colour, ui::theme::TEXT_MUTED);
  EXPECT_EQ(off.icon, ui::tk::Color32::from_rgb(165, 181, 208));
}

TEST(SettingsRules, AKeycapIsItsLabelPlus18AndNeverUnder32) {
  struct Case {
    float label, cap;
  };
  // The minimum stops mattering at a label of 14, where 14 + 18 is exactly 32; beyond it the width
  // is not rounded, so 14.5 gives 32.5.
  for (const Case& c : {Case{0.0f, 32.0f}, Case{7.5f, 32.0f}, Case{14.0f, 32.0f}, Case{14.5f, 32.5f},
                        Case{41.0f, 59.0f}})
    EXPECT_FLOAT_EQ(st::keycap_width(c.label), c.cap) << c.label;
}

TEST(SettingsRules, TheCachedListIsLookedUpByExactSlotName) {
  ui::SettingsUi s;
  // Two entries share a name and a third differs only in case, so the lookups below can tell first
  // from last and exact from case-blind matching.
  s.saves = {{"slot2", "Second", "d", 1, {}}, {"Slot2", "Other", "d", 2, {}}, {"slot2", "Third", "d", 3, {}}};
  // The assertion ends the test on null, before the next line reads through the pointer.
  ASSERT_NE(s.info("slot2"), nullptr);
  EXPECT_EQ(s.info("slot2")->airline_name, "Second") << "the first entry";
  EXPECT_EQ(s.info("slot3"), nullptr);
  EXPECT_EQ(s.info("SLOT2"), nullptr);
}

}  // namespace

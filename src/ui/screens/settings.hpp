// The settings screen: the running game's save slots, its two options, the
// keyboard shortcuts, the save folder and a fresh start (the General tab),
// and the aircraft gallery (the Gallery tab).
//
// Files: settings.cpp (the state record, the frame, the General tab's
// columns, the confirmation and what a confirmed request does),
// settings_panels.cpp (the save slots, the option and key rows, the save
// folder and start-over rows) and settings_showcase.cpp (the airline profile
// and the gallery).
//
// Load, Delete and "New airline" ask first: the button stores a request,
// the frame asks about it after the body and carries it out when confirmed
// (a load and a new game are the shell's, after the frame: it installs the
// loaded game as it installs the start screen's). Save writes at once. The
// panels never change the game while they draw: a button or an option switch
// writes the frame's Act, applied after the body.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/records.hpp"
#include "engine/save_list.hpp"
#include "ui/kit/icons.hpp"
#include "ui/screens/settings_ui.hpp"
#include "ui/shell/ui_state_fwd.hpp"
#include "ui/tk/color.hpp"
#include "ui/tk/geom.hpp"

namespace ui::settings {

using tk::Color32;
// The six slots in display order.
inline constexpr std::array<std::string_view, 6> SLOT_NAMES = {"autosave", "slot1", "slot2", "slot3", "slot4", "slot5"};

}  // namespace ui::settings

namespace ui::settings {

// ---- the frame's rules ----------------------------------------------------------

// The tab of a launch word: "gallery" in any ASCII letter case, else General.
Tab tab_for_word(std::string_view word);

// The save folder's modification time: none when it cannot be read (no
// folder yet); before 1970 held at 1970. One metadata query.
std::optional<FileTime> dir_stamp();
// Whether a stamp read now differs from the stored one: one none and the
// other a time, or two different times.
bool stamp_differs(const std::optional<FileTime>& stored, const std::optional<FileTime>& now);

// The list follows the folder: takes a list that has arrived, and starts a
// listing when none has arrived yet, the folder's stamp changed, or the
// slot file looked at this frame (one a frame, in turn) changed its time or
// size since it was listed (none while one is under way). Two metadata
// queries a frame; the folder itself is read on the listing's thread.
void follow_folder(SettingsUi& s);
// Headless runs: waits until the listing under way has arrived and takes
// it, so that the next frame shows the cards.
void await_saves(SettingsUi& s);

// The confirmation dialog of a request. An overwrite follows its slot as
// listed now (the list is read again while the dialog is open): a file being
// written, one that cannot be read, a folder, a readable save (its airline,
// cut to the longest name the game gives, and its date), or no file any more.
struct ConfirmText {
  std::string title;
  std::string body;
  std::string_view confirm;
  bool danger = false;
  bool offered = true;  // false: the confirming button is shown disabled, as the card's is
  friend bool operator==(const ConfirmText&, const ConfirmText&) = default;
};
ConfirmText confirm_text(const Pending& request, const SettingsUi& settings);

// The General tab's columns: the left 62 % of the width less the gap, the
// right the rest; stacked at the full width (left content first) when the
// right column would be too narrow for its rows.
inline constexpr float COLUMN_GAP = 16.0f;
inline constexpr float RIGHT_COLUMN_MIN = 300.0f;
struct Columns {
  float left = 0.0f;
  float right = 0.0f;
  bool stacked = false;
  friend bool operator==(const Columns&, const Columns&) = default;
};
Columns column_widths(float width);

// ---- save slots -------------------------------------------------------------------

// The grid: 3 columns above 720 points, else 2; cards floor((W - gaps) / n) wide.
inline constexpr float GRID_THREE_ABOVE = 720.0f;
inline constexpr float GRID_GAP = 12.0f;
inline constexpr float SLOT_CELL_HEIGHT = 168.0f;
// A grid of cards: its columns and their width, floor((W - gaps) / n).
struct CardGrid {
  uint32_t columns = 2;
  float card_width = 0.0f;
  friend bool operator==(const CardGrid&, const CardGrid&) = default;
};
CardGrid card_grid(float width, uint32_t columns, float gap);
using SlotGrid = CardGrid;
SlotGrid slot_grid_layout(float width);

// How many of the six slots hold a listed save or a file that cannot be
// read (each counted once; files under other names count nothing).
std::size_t slots_used(std::span<const engine::save::SaveInfo> saves,
                       std::span<const engine::save::UnreadableSave> unreadable = {});
// "{}/6 used".
std::string slots_badge(std::size_t used);

// A card's accent: green for the autosave slot, blue for a filled slot,
// the panel border for an empty one.
Color32 slot_accent(bool autosave, bool filled);

// What a slot's card shows: nothing known before the first list arrives,
// then no file, a save, or a file that cannot be read.
enum class SlotState : uint8_t { Reading, Empty, Saved, Unreadable };
SlotState slot_state(const SettingsUi& settings, std::string_view slot);
// The card's note for a slot without a save; its hover text says why a file
// cannot be read.
inline constexpr std::string_view UNREADABLE_NOTE = "Unreadable file";
// The note of a file changed a moment ago, which another program may still be
// writing: read again once it has been left alone.
inline constexpr std::string_view BEING_WRITTEN_NOTE = "Being written";
inline constexpr std::string_view READING_NOTE = "Reading…";
// The hover of Save and Delete on a slot whose file name a folder has taken:
// a save could only fail there and the game removes no folder, so neither is
// offered.
inline constexpr std::string_view FOLDER_TAKEN_NOTE =
    "A folder has taken this slot's file name: move or rename it to save here.";

// The age of a save: "Just now" under a minute (and for a time in the
// future), then "{} min ago", "{} h ago", "{} d ago", each floored.
std::string time_ago(FileTime when, FileTime now);
std::string time_ago(FileTime when);

// ---- option and key rows ----------------------------------------------------------

// The colours of an option row: C green when on, muted when off.
struct OptionLook {
  Color32 colour;        // C
  Color32 fill_top;      // C x 0.25 at alpha 64
  Color32 fill_bottom;   // C x 0.06 at alpha 15
  Color32 outline;       // C x 0.7 at alpha 179
  Color32 icon;          // C 20 % toward white
  friend bool operator==(const OptionLook&, const OptionLook&) = default;
};
OptionLook option_look(bool on);

// A keycap's width for a label of this width: at least 14, plus 18.
float keycap_width(float label_width);

// ---- actions ----------------------------------------------------------------------

// What a click on the General tab asks for; gathered while drawing and
// applied after the body.
struct Act {
  enum class Kind : uint8_t { None = 0, Save = 1, Ask = 2, CopyPath = 3, SetOptions = 4 };
  Kind kind = Kind::None;
  std::string slot;                  // Save
  std::optional<Pending> request;    // Ask: replaces any pending request
  engine::state::Settings options;   // SetOptions: the game's options as the switches now stand

  static Act save(std::string_view slot) { return {Kind::Save, std::string(slot), std::nullopt, {}}; }
  static Act ask(Pending p) { return {Kind::Ask, {}, std::move(p), {}}; }
  static Act copy_path() { return {Kind::CopyPath, {}, std::nullopt, {}}; }
  static Act set_options(engine::state::Settings o) { return {Kind::SetOptions, {}, std::nullopt, o}; }
};
// Carries out the action: a save (its toast, then the list read again), a
// request stored, the save folder copied, or the game's options set. A save
// into a slot whose file cannot be read asks first, as a Load or Delete does.
void apply(tk::Context& ctx, const Act& act, engine::state::GameState& game, UiState& state);

// Puts the text on the clipboard and reads it back: whether it holds the text now.
bool copy_to_clipboard(tk::Context& ctx, std::string_view text);

// Carries out a confirmed request (the request is already cleared): a save
// written or deleted, or a request to the shell (a load, a new game).
void carry_out(const Pending& request, const engine::state::GameState& game, UiState& state);

// ---- drawing ----------------------------------------------------------------------

// The two columns of the General tab, side by side at the top or stacked.
void two_columns(tk::Ui& ui, const std::function<void(tk::Ui&)>& left, const std::function<void(tk::Ui&)>& right);
// The General tab's body.
void general(tk::Ui& ui, const engine::state::GameState& game, UiState& state, Act& act);

// The save slots' grid and one card (settings_panels.cpp).
void slot_grid(tk::Ui& ui, const SettingsUi& settings, Act& act);
void slot_card(tk::Ui& ui, const SettingsUi& settings, std::string_view slot, Act& act);
// One option row bound to the value (true when its switch flipped it this
// frame); one controls row.
bool setting_row(tk::Ui& ui, icons::Icon icon, std::string_view title, std::string_view tag,
                 std::string_view description, bool& value);
void key_row(tk::Ui& ui, std::span<const std::string_view> keys, std::string_view action);
// The save folder's path with its copy button, and the start-over row.
void path_row(tk::Ui& ui, const std::string& path, Act& act);
void start_over_row(tk::Ui& ui, Act& act);

// The airline's identity card and the aircraft gallery (settings_showcase.cpp).
void profile_panel(tk::Ui& ui, const engine::state::GameState& game);
void gallery(tk::Ui& ui, const engine::state::GameState& game);

// Draws the settings screen for one frame.
void show(tk::Ui& ui, engine::state::GameState& game, UiState& state);

}  // namespace ui::settings

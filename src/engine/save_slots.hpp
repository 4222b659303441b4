// Save slots: the save folder, slot names and whole-game files. A save goes
// to a temporary file of its own beside the slot file first, is flushed to
// the disk and then renamed over "<slot>.json", so that a crash at any moment
// leaves the old save or the new one, whole. Loading reads, version-gates,
// decodes and checks the document.
//
// Two copies of the game may run on one save folder. Each write has its own
// temporary file, held as its writer's own until the rename. A save takes
// the folder's lock ("saves.lock" beside the folder) for a moment around its
// rename, to note the file it put in place (so that other copies trust it
// at once) and to remove what earlier saves of the slot left behind. The
// rename alone makes a save whole: when the lock cannot be had within
// LOCK_WAIT (another program holds it, or something else took its name),
// the save is written all the same, unnoted and untidied. No load waits on
// the lock either.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "engine/file_bytes.hpp"
#include "engine/platform_dirs.hpp"
#include "engine/state.hpp"

namespace engine::save {

// The largest slot file that is read or written. The game's own saves stay
// far below it; reading a larger file could exhaust the memory. The save
// list skips such files unopened, and a game that would save more is not
// saved: its file could never be loaded again.
inline constexpr uint64_t MAX_SAVE_BYTES = uint64_t{256} << 20;

// "the file is {} MiB, more than the {} MiB a save may have.": why a file
// of this size is neither loaded nor listed, in whole MiB rounded up.
std::string too_large_text(uint64_t size);

// The limit in force: MAX_SAVE_BYTES, unless a test set another.
uint64_t save_size_limit();
// Test seam: a smaller limit, so that saves at the limit need not be large.
// 0 restores MAX_SAVE_BYTES.
void set_save_size_limit(uint64_t bytes);

// The slots the interface offers.
inline constexpr std::string_view AUTOSAVE_SLOT = "autosave";

// The title a slot is shown under: "Autosave", "Slot 3" for "slot3", any
// other name as it is (the tests are exact and case-sensitive).
std::string slot_title(std::string_view slot);

// "tarnwick/saves" under the user's configuration folder, or under the
// working directory when the system names none. Creates nothing.
std::filesystem::path save_dir();

// One or more ASCII letters, digits, '-' or '_'.
bool valid_slot_name(std::string_view slot);

// "<folder>/<slot>.json", or "Invalid save slot name '{}'.".
std::expected<std::filesystem::path, std::string> slot_path(const std::filesystem::path& folder,
                                                            std::string_view slot);
// The temporary sibling of a slot file that one write uses:
// "<slot>.json.<process>-<write>.tmp", so that no two writes, in one process
// or two, ever share one.
std::filesystem::path temp_path(const std::filesystem::path& slot_file, uint64_t process, uint64_t write);
// The temporary file the next save of this slot file by this process writes.
std::filesystem::path next_temp_path(const std::filesystem::path& slot_file);
// Whether a file of the folder is a temporary file of that slot file: one of
// ours or the "<slot>.json.tmp" of older versions.
bool is_temp_of(const std::filesystem::path& file, const std::filesystem::path& slot_file);
// The save folder's lock file, beside the folder: "<folder>.lock".
std::filesystem::path lock_path(const std::filesystem::path& folder);
// The longest a save waits for the folder's lock, and a load for another
// copy's note of a save it just put in place: less than a frame at 60 Hz,
// where the game's own saves hold the lock for a fraction of a millisecond.
inline constexpr std::chrono::milliseconds LOCK_WAIT{10};
// Test seam: the wait used instead (LOCK_WAIT when never set).
void set_lock_wait(std::chrono::milliseconds wait);

// A slot file that changed a moment ago may be another program's, part way
// through writing it; unless a save of the game put it in place whole (this
// copy's or another's: the folder's lock file notes the files its saves
// renamed into place). None when the slot file measured `stamp` may be read
// now, else when to look again. A file not noted while another copy holds
// the folder's lock may be that copy's save between its rename and its
// note: the answer then waits for the note, for that save to end, or for
// the file to be quiet anyway, but no longer than `at_most` when given (a
// listing off the drawing thread gives none); it stops waiting once another
// file has taken the slot file's name. Any failure to read the note
// (whatever is in the lock file's place) means not noted.
std::optional<std::chrono::steady_clock::time_point> being_written_until(
    const std::filesystem::path& file, const platform::FileStamp& stamp,
    std::optional<std::chrono::milliseconds> at_most = std::nullopt);

// Notes in the folder's lock file, held exclusively, that the slot file
// measured `stamp` was put in place whole: another copy of the game trusts
// it at once. A lock file that cannot be read or written is left as it is;
// nothing fails.
void note_whole(platform::FileLock& lock, const platform::FileStamp& stamp);

// Writes the game into the slot of save_dir(). Leaves the game untouched. A
// save that fails leaves the slot file as it was and no temporary file of
// its own behind; one that fails after the rename says the game was saved.
std::expected<void, std::string> save_game(const state::GameState& game, std::string_view slot);
// Reads the slot of save_dir(): a checked game, or the message to show.
std::expected<state::GameState, std::string> load_game(std::string_view slot);

// The same with the folder given.
std::expected<void, std::string> save_game_in(const std::filesystem::path& folder, const state::GameState& game,
                                              std::string_view slot);
std::expected<state::GameState, std::string> load_game_from(const std::filesystem::path& folder,
                                                            std::string_view slot);

// Removes the slot's file from save_dir(): the slot-name message of
// slot_path, or "Could not delete save '{}': {}" with the slot name and the
// system's text when the file cannot be removed (a file that is not there
// included).
std::expected<void, std::string> delete_save(std::string_view slot);
std::expected<void, std::string> delete_save_in(const std::filesystem::path& folder, std::string_view slot);

// A loader that runs out of memory anywhere ends with a message built here,
// never with an abort.
std::string out_of_memory_message(std::string_view slot);

// What load_game does once it has the file's text: UTF-8 check, parse,
// version gate, decode, loaded-game check, all messages worded for the slot.
std::expected<state::GameState, std::string> load_text(std::string_view text, std::string_view slot);

// Test seam: the points of a save at which a crash is simulated. The hook is
// called after each step; returning false stops the save right there, as a
// crash would, with the message "Could not finish writing the save file:
// interrupted". Null (the default) never stops.
// FoldersCreated comes first, and only in a save that had to create the
// save folder (and synced the new folders' parents).
enum class SaveStep : uint8_t { FoldersCreated, TempWritten, Renamed, FolderSynced };
using SaveStepHook = bool (*)(SaveStep step, void* user);
void set_save_step_hook(SaveStepHook hook, void* user);

// Test seam: called at the stages of a load (the file read, the game
// decoded); it may throw, as an allocation failing there would. Null (the
// default) does nothing.
enum class LoadStep : uint8_t { FileRead, Decoded };
using LoadStepHook = void (*)(LoadStep step, void* user);
void set_load_step_hook(LoadStepHook hook, void* user);

}  // namespace engine::save

#include "engine/save_slots.hpp"

#include <algorithm>
#include <atomic>
#include <exception>
#include <new>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "engine/file_bytes.hpp"
#include "engine/hash.hpp"
#include "engine/platform_dirs.hpp"
#include "engine/save_codec.hpp"
#include "engine/text.hpp"

namespace engine::save {
namespace {

std::atomic<uint64_t> g_size_limit{MAX_SAVE_BYTES};

SaveStepHook g_step_hook = nullptr;
void* g_step_user = nullptr;
LoadStepHook g_load_hook = nullptr;
void* g_load_user = nullptr;

void load_step(LoadStep step) {
  if (g_load_hook != nullptr) g_load_hook(step, g_load_user);
}

// False when the test seam asks the save to stop here.
bool step_done(SaveStep step) { return g_step_hook == nullptr || g_step_hook(step, g_step_user); }

std::string finish_failed(std::string_view why) {
  return fmt::format("Could not finish writing the save file: {}", why);
}

// Whole MiB, rounded up: a file a byte over the limit must not read as equal to it.
uint64_t mib_up(uint64_t bytes) {
  constexpr uint64_t MIB = uint64_t{1} << 20;
  return bytes / MIB + (bytes % MIB != 0 ? 1 : 0);
}
}  // namespace

std::filesystem::path save_dir() {
  std::filesystem::path base = platform::config_dir().value_or(std::filesystem::path("."));
  return base / "tarnwick" / "saves";
}

bool valid_slot_name(std::string_view slot) {
  if (slot.empty()) return false;
  for (char c : slot) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (!ok) return false;
  }
  return true;
}

std::expected<std::filesystem::path, std::string> slot_path(const std::filesystem::path& folder,
                                                            std::string_view slot) {
  if (!valid_slot_name(slot)) return std::unexpected(fmt::format("Invalid save slot name '{}'.", slot));
  return folder / fmt::format("{}.json", slot);
}

namespace {

// Writes made by this process so far; each takes the next number.
std::atomic<uint64_t> g_writes{0};
std::atomic<int64_t> g_lock_wait_ms{LOCK_WAIT.count()};

std::chrono::milliseconds lock_wait() { return std::chrono::milliseconds(g_lock_wait_ms.load()); }

// The folder's lock file notes the files the game's saves put in place, one
// line each: "<device> <inode> <links> <size> <modified> <changed> <check>",
// the newest last, where the check is the hash of the six numbers' text in
// 16 hex digits. A file that measures as noted has not changed since. Only
// the last lines are ever read, as many bytes as the notes take at most:
// the lock file may be anything another program put in its place. A note
// read without the lock may splice two rewrites into a line no save wrote:
// its check then fails, and the line counts for nothing.
constexpr std::size_t NOTED_SAVES = 32;
// Four u64, two i64 with a sign, the check, six spaces, '\n'.
constexpr std::size_t NOTE_LINE_MAX = 4 * 20 + 2 * 20 + 16 + 6 + 1;
constexpr std::size_t NOTE_BYTES = NOTED_SAVES * NOTE_LINE_MAX;
// How often a listing looks for the note of a save under way in another copy.
constexpr std::chrono::milliseconds NOTE_RETRY{2};
// How many more times it reads the note once the file it asks about has been
// renamed over (a read caught by a rewrite of the note misses a line).
constexpr int RENAMED_OVER_READS = 3;

// A note line of the six numbers' text.
std::string checked_line(std::string_view numbers) {
  return fmt::format("{} {:016x}\n", numbers, hash::fnv1a64(numbers));
}

std::string note_line(const platform::FileStamp& s) {
  return checked_line(
      fmt::format("{} {} {} {} {} {}", s.device, s.inode, s.links, s.size, s.modified_ns, s.changed_ns));
}

// A line the game wrote: six numbers and their check. Whatever else is
// there is dropped when the note is next written.
bool is_note_line(std::string_view line) {
  if (line.size() > NOTE_LINE_MAX || !line.ends_with('\n')) return false;
  const std::size_t last_space = line.rfind(' ');
  if (last_space == std::string_view::npos) return false;
  const std::string_view numbers = line.substr(0, last_space);
  const bool chars = !numbers.empty() && std::all_of(numbers.begin(), numbers.end(), [](char c) {
    return (c >= '0' && c <= '9') || c == '-' || c == ' ';
  });
  return chars && std::count(numbers.begin(), numbers.end(), ' ') == 5 && checked_line(numbers) == line;
}

// The note with this file's stamp last, and the oldest lines dropped beyond
// NOTED_SAVES. Older lines of the same file stay: a slot saved again and
// again gets its inode back every other save, and a listing that measured
// the save before must still find its line.
std::string noted(std::string_view note, const platform::FileStamp& stamp) {
  const std::string line_now = note_line(stamp);
  std::vector<std::string_view> kept;
  while (!note.empty()) {
    const std::size_t nl = note.find('\n');
    if (nl == std::string_view::npos) break;  // a torn last line
    const std::string_view line = note.substr(0, nl + 1);
    note.remove_prefix(nl + 1);
    if (is_note_line(line) && line != line_now) kept.push_back(line);
  }
  const std::size_t from = kept.size() >= NOTED_SAVES ? kept.size() - (NOTED_SAVES - 1) : 0;
  std::string out;
  for (std::size_t k = from; k < kept.size(); ++k) out += kept[k];
  return out + line_now;
}

// Whether the note (as read, or why not) has the file measured so: any
// failure to read it means not noted. The line sought carries its check,
// so a spliced line never passes for it.
bool noted_whole(const std::expected<std::string, std::string>& note, const platform::FileStamp& stamp) {
  if (!note) return false;
  const std::string line = note_line(stamp);
  return note->starts_with(line) || note->find("\n" + line) != std::string::npos;
}

// The quiet rule for a file measured `stamp`, unless the note read has it.
std::optional<std::chrono::steady_clock::time_point> unless_noted(
    const std::optional<std::chrono::steady_clock::time_point>& until,
    const std::expected<std::string, std::string>& note, const platform::FileStamp& stamp) {
  if (!until || !noted_whole(note, stamp)) return until;
  platform::trust_whole(stamp);  // the reader's own measure after the read agrees
  return std::nullopt;
}

}  // namespace

void note_whole(platform::FileLock& lock, const platform::FileStamp& stamp) {
  // Unnoted, the file waits out the quiet time in other copies: nothing the
  // save needs.
  try {
    const auto note = lock.content(NOTE_BYTES);
    if (!note) return;
    (void)lock.replace_content(noted(*note, stamp));
  } catch (const std::exception&) {
  }
}

std::optional<std::chrono::steady_clock::time_point> being_written_until(
    const std::filesystem::path& file, const platform::FileStamp& stamp,
    std::optional<std::chrono::milliseconds> at_most) {
  auto until = platform::unsettled_until(stamp);
  if (!until) return std::nullopt;
  // No lock file of the game's own: no save noted anything there.
  auto lock = platform::open_lock_file(lock_path(file.parent_path()), false);
  if (!lock) return until;
  auto deadline = *until;
  if (at_most) deadline = std::min(deadline, std::chrono::steady_clock::now() + *at_most);
  int reads_left = RENAMED_OVER_READS;
  for (;;) {
    // Whether a save is under way, asked first: one that put this file in
    // place had noted it by the time it let the folder go. Asked without
    // taking the lock, never queued for: no save waits on a copy that only
    // looks, and a copy saving again and again could keep it.
    const auto busy = lock->taken_exclusively();
    // One read a round: the notes as they stood at one moment.
    if (!unless_noted(until, lock->content(NOTE_BYTES), stamp)) return std::nullopt;
    // Free (or no telling): what is noted is all there is.
    if (!busy || !*busy) return until;
    // Another copy holds it: a save of its may have put this file in place
    // and note it a moment later. Looked for until the file is quiet in any
    // case, or the caller can wait no longer.
    if (std::chrono::steady_clock::now() >= deadline) {
      until = platform::unsettled_until(stamp);
      if (!until || at_most) return until;
      deadline = *until;
    }
    // Renamed over meanwhile: the save that put this file in place (if a
    // save did) has ended, and its note is there now, or never will be.
    if (platform::file_stamp(file) != stamp && --reads_left == 0) return until;
    std::this_thread::sleep_for(NOTE_RETRY);
  }
}

std::filesystem::path temp_path(const std::filesystem::path& slot_file, uint64_t process, uint64_t write) {
  std::filesystem::path tmp = slot_file;
  tmp += fmt::format(".{}-{}.tmp", process, write);
  return tmp;
}

std::string too_large_text(uint64_t size) {
  return fmt::format("the file is {} MiB, more than the {} MiB a save may have.", mib_up(size),
                     mib_up(save_size_limit()));
}

uint64_t save_size_limit() { return g_size_limit.load(std::memory_order_relaxed); }

void set_save_size_limit(uint64_t bytes) {
  g_size_limit.store(bytes == 0 ? MAX_SAVE_BYTES : bytes, std::memory_order_relaxed);
}

void set_lock_wait(std::chrono::milliseconds wait) { g_lock_wait_ms = wait.count(); }

std::filesystem::path next_temp_path(const std::filesystem::path& slot_file) {
  return temp_path(slot_file, platform::process_id(), g_writes.load() + 1);
}

bool is_temp_of(const std::filesystem::path& file, const std::filesystem::path& slot_file) {
  const std::string name = file.filename().string();
  const std::string stem = slot_file.filename().string() + ".";
  if (name == stem + "tmp") return true;  // the one shared name of older versions
  if (!name.starts_with(stem) || !name.ends_with(".tmp")) return false;
  // "<process>-<write>" between them.
  const std::string_view mid = std::string_view(name).substr(stem.size(), name.size() - stem.size() - 4);
  const std::size_t dash = mid.find('-');
  auto digits = [](std::string_view d) {
    return !d.empty() && std::all_of(d.begin(), d.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  return dash != std::string_view::npos && digits(mid.substr(0, dash)) && digits(mid.substr(dash + 1));
}

std::filesystem::path lock_path(const std::filesystem::path& folder) {
  std::filesystem::path f = folder;
  if (!f.has_filename()) f = f.parent_path();  // "saves/" names the same folder as "saves"
  std::filesystem::path lock = f.parent_path() / f.filename();
  lock += ".lock";
  return lock;
}

void set_save_step_hook(SaveStepHook hook, void* user) {
  g_step_hook = hook;
  g_step_user = user;
}

void set_load_step_hook(LoadStepHook hook, void* user) {
  g_load_hook = hook;
  g_load_user = user;
}

std::string out_of_memory_message(std::string_view slot) {
  return fmt::format("Save '{}' could not be loaded: there is not enough memory to read it.", slot);
}

// ---------------------------------------------------------------------------
// Saving

namespace {

// What earlier saves of this slot left behind when they were cut short. A
// temporary file another copy is writing now is held as its own and stays.
// Tidying only: whatever fails here, the save is done.
void remove_leftover_temps(const std::filesystem::path& folder, const std::filesystem::path& slot_file) {
  try {
    std::error_code ec;
    std::vector<std::filesystem::path> old;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
      if (is_temp_of(it->path(), slot_file)) old.push_back(it->path());
    for (const std::filesystem::path& p : old) (void)platform::remove_unheld(p);
  } catch (const std::exception&) {
  }
}

// How many names a save tries for its temporary file when a clean-up of
// another copy takes each before it is held (a moment's race, at most once
// in practice).
constexpr int TEMP_NAMES = 3;

// `in_place` is set once the new save has replaced the slot file.
std::expected<void, std::string> save_slot_file(const std::filesystem::path& folder, const state::GameState& game,
                                                std::string_view slot, bool& in_place) {
  auto file = slot_path(folder, slot);
  if (!file) return std::unexpected(std::move(file.error()));

  const auto created = platform::create_folders_synced(folder);
  if (!created) return std::unexpected(fmt::format("Could not create the save folder: {}", created.error()));
  if (*created && !step_done(SaveStep::FoldersCreated)) return std::unexpected(finish_failed("interrupted"));

  std::string bytes;
  try {
    bytes = encode_game(game);
  } catch (const std::exception& e) {  // only running out of memory can get here
    return std::unexpected(fmt::format("Could not serialise the game: {}", e.what()));
  }
  // A file the loader would refuse must not replace a save it accepts.
  if (const uint64_t limit = save_size_limit(); bytes.size() > limit)
    return std::unexpected(fmt::format("Could not serialise the game: the save would be {} MiB, more than the {} MiB a "
                                       "save may have.",
                                       mib_up(bytes.size()), mib_up(limit)));

  // The slot file keeps the previous save until the rename; the temporary
  // file is complete and on the disk before it replaces anything. It is
  // this process's own from its creation to the rename, so no clean-up of
  // another copy takes it, and a save that fails before the rename takes
  // it away again: no later save ever takes its name, so nothing else would.
  std::optional<platform::OwnFile> temp;
  for (int name = 1; !temp; ++name) {
    auto made = platform::OwnFile::create(temp_path(*file, platform::process_id(), ++g_writes));
    if (made) temp.emplace(std::move(*made));
    else if (!made.error().lost || name == TEMP_NAMES)
      return std::unexpected(fmt::format("Could not write the save file: {}", made.error().text));
  }
  if (auto w = temp->write_synced(bytes); !w)
    return std::unexpected(fmt::format("Could not write the save file: {}", w.error()));
  if (!step_done(SaveStep::TempWritten)) {
    temp->keep();  // a crash cleans nothing up
    return std::unexpected(finish_failed("interrupted"));
  }

  // The folder's lock, for a moment at most: it serves the note and the
  // tidying, never the save itself, which the rename makes whole. Held by
  // another program (or not the game's own file), the save goes on without.
  std::optional<platform::FileLock> lock;
  if (auto l = platform::lock_file(lock_path(folder), platform::LockMode::Exclusive, lock_wait(), true))
    lock = std::move(*l);

  if (auto r = temp->rename_over(*file); !r) return std::unexpected(finish_failed(r.error()));
  in_place = true;
  // Whole by construction: listed and loaded at once, here and (once noted)
  // in another copy of the game, not held back as a file that changed a
  // moment ago.
  if (const auto stamp = temp->stamp()) {
    platform::trust_whole(*stamp);
    if (lock) note_whole(*lock, *stamp);
  }
  if (!step_done(SaveStep::Renamed)) return std::unexpected(finish_failed("interrupted"));
  if (lock) remove_leftover_temps(folder, *file);
  lock.reset();  // the folder is free before its flush, which may take a while

  if (auto s = platform::sync_folder(folder); !s) return std::unexpected(finish_failed(s.error()));
  if (!step_done(SaveStep::FolderSynced)) return std::unexpected(finish_failed("interrupted"));
  return {};
}

}  // namespace

std::expected<void, std::string> save_game_in(const std::filesystem::path& folder, const state::GameState& game,
                                              std::string_view slot) {
  // A failure is a message, the game kept. Before the rename the slot keeps
  // its old file; after it, the slot holds the new save, and says so.
  bool in_place = false;
  try {
    return save_slot_file(folder, game, slot, in_place);
  } catch (const std::exception& e) {
    if (in_place) return std::unexpected(fmt::format("The game was saved, but a last step failed: {}", e.what()));
    return std::unexpected(fmt::format("Could not write the save file: {}", e.what()));
  }
}

std::expected<void, std::string> save_game(const state::GameState& game, std::string_view slot) {
  return save_game_in(save_dir(), game, slot);
}

// ---------------------------------------------------------------------------
// Loading

std::expected<state::GameState, std::string> load_text(std::string_view text, std::string_view slot) {
  try {
    if (!text::valid_utf8(text))
      return std::unexpected(fmt::format("Could not read save '{}': stream did not contain valid UTF-8", slot));
    auto game = load_document(text, slot);
    // A reader message may quote part of a multi-byte character; what the
    // player sees must stay readable text.
    if (!game) return std::unexpected(text::to_valid_utf8(game.error()));
    load_step(LoadStep::Decoded);
    if (auto ok = game->validate_loaded(); !ok)
      return std::unexpected(fmt::format("Save '{}' is corrupt: {}", slot, ok.error()));
    return game;
  } catch (const std::bad_alloc&) {
    return std::unexpected(out_of_memory_message(slot));
  } catch (const std::length_error&) {  // a container asked for more than it can hold
    return std::unexpected(out_of_memory_message(slot));
  }
}

namespace {

// How many times a load follows a slot file renamed over while it was read
// (a copy of the game saving into the slot again and again).
constexpr int RELOADS = 8;

std::expected<state::GameState, std::string> load_slot_file(const std::filesystem::path& folder,
                                                            std::string_view slot) {
  auto file = slot_path(folder, slot);
  if (!file) return std::unexpected(std::move(file.error()));
  auto refused = [slot](std::string_view why) {
    return std::unexpected(fmt::format("Could not read save '{}': {}", slot, why));
  };
  const uint64_t limit = save_size_limit();
  // Another copy's note of a save it just put in place is waited for no
  // longer than a frame can spare, over the whole load.
  const auto give_up = std::chrono::steady_clock::now() + lock_wait();
  auto wait_left = [give_up] {
    const auto left = give_up - std::chrono::steady_clock::now();
    return std::max(std::chrono::duration_cast<std::chrono::milliseconds>(left), std::chrono::milliseconds(0));
  };
  for (int read = 0;; ++read) {
    if (const auto stamp = platform::file_stamp(*file)) {
      // What is no file is never opened: a device reads without end, a
      // pipe waits for a writer. A folder says so as its read would.
      if (stamp->kind != platform::FileKind::File) return refused(platform::not_a_file_text(stamp->kind));
      // Refused by its size before a byte is read.
      if (stamp->size > limit)
        return std::unexpected(fmt::format("Save '{}' could not be loaded: {}", slot, too_large_text(stamp->size)));
      // Changed a moment ago, by a program that may be part way through:
      // not read now; the player may ask again.
      if (being_written_until(*file, *stamp, wait_left())) {
        // Measured as another file took its name: that one is the one to load.
        if (read < RELOADS && platform::renamed_over(*file, *stamp)) continue;
        return refused(platform::FILE_BEING_WRITTEN_TEXT);
      }
    }
    const auto text = platform::read_file(*file, limit);
    if (!text) return refused(text.error());
    load_step(LoadStep::FileRead);
    auto game = load_text(text->view(), slot);
    auto fault = text->fault();
    // Put in place since it was measured: another copy's save may have, and
    // noted it.
    if (fault && fault->kind == platform::ReadFault::Kind::BeingWritten &&
        !being_written_until(*file, text->stamp(), wait_left()))
      fault = text->fault();
    // Renamed over while it was read (a copy of the game saving into the
    // slot): the file there now is the one to load.
    if (fault && read < RELOADS && platform::renamed_over(*file, text->stamp())) continue;
    // Written in place by another program while it was read (or just
    // before): the bytes were no one save, whatever they decoded to.
    if (fault) return refused(fault->text);
    return game;
  }
}

}  // namespace

std::expected<state::GameState, std::string> load_game_from(const std::filesystem::path& folder,
                                                            std::string_view slot) {
  // Nothing a file or the system does ends the game: every failure is a
  // message, and the game on screen is kept.
  try {
    return load_slot_file(folder, slot);
  } catch (const std::bad_alloc&) {
    return std::unexpected(out_of_memory_message(slot));
  } catch (const std::length_error&) {  // a container asked for more than it can hold
    return std::unexpected(out_of_memory_message(slot));
  } catch (const std::exception& e) {
    return std::unexpected(fmt::format("Could not read save '{}': {}", slot, e.what()));
  }
}

std::expected<state::GameState, std::string> load_game(std::string_view slot) {
  return load_game_from(save_dir(), slot);
}

// ---------------------------------------------------------------------------
// Slots

std::string slot_title(std::string_view slot) {
  if (slot == AUTOSAVE_SLOT) return "Autosave";
  if (slot.starts_with("slot")) return fmt::format("Slot {}", slot.substr(4));
  return std::string(slot);
}

std::expected<void, std::string> delete_save_in(const std::filesystem::path& folder, std::string_view slot) {
  auto file = slot_path(folder, slot);
  if (!file) return std::unexpected(std::move(file.error()));
  if (auto removed = platform::remove_file(*file); !removed)
    return std::unexpected(fmt::format("Could not delete save '{}': {}", slot, removed.error()));
  return {};
}

std::expected<void, std::string> delete_save(std::string_view slot) { return delete_save_in(save_dir(), slot); }

}  // namespace engine::save

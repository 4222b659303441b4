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
void remove_leftover_temps(const std::filesystem::path& folder, const std::filesystem::path& slot_file);

// The temporary file of one save, removed when the save ends before its
// rename, whatever step failed. Only a file goes: a folder that has taken the
// name is not ours.
class TempFile {
 public:
  explicit TempFile(std::filesystem::path path) : path_(std::move(path)) {}
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile() {
    if (path_.empty()) return;
    std::error_code ec;
    if (std::filesystem::is_regular_file(std::filesystem::symlink_status(path_, ec))) std::filesystem::remove(path_, ec);
  }
  void keep() { path_.clear(); }

 private:
  std::filesystem::path path_;
};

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

constexpr std::string_view LOCKED_BY_ANOTHER = "another copy of the game is saving to this folder and did not finish";

// The folder's lock file notes the files the game's saves put in place, one
// line each: "<device> <inode> <links> <size> <modified> <changed>", the
// newest last. A file that measures as noted has not changed since. Only
// the last lines are ever read, as many bytes as the notes take at most:
// the lock file may be anything another program put in its place.
constexpr std::size_t NOTED_SAVES = 32;
constexpr std::size_t NOTE_LINE_MAX = 4 * 20 + 2 * 20 + 5 + 1;  // four u64, two i64 with a sign, spaces, '\n'
constexpr std::size_t NOTE_BYTES = NOTED_SAVES * NOTE_LINE_MAX;
// How often a listing looks for the note of a save under way in another copy.
constexpr std::chrono::milliseconds NOTE_RETRY{2};
// How many more times it reads the note once the file it asks about has been
// renamed over (a read caught by a rewrite of the note misses a line).
constexpr int RENAMED_OVER_READS = 3;

std::string note_line(const platform::FileStamp& s) {
  return fmt::format("{} {} {} {} {} {}\n", s.device, s.inode, s.links, s.size, s.modified_ns, s.changed_ns);
}

// A line the game wrote: six numbers. Whatever else is there is dropped
// when the note is next written.
bool is_note_line(std::string_view line) {
  if (line.size() > NOTE_LINE_MAX || !line.ends_with('\n')) return false;
  line.remove_suffix(1);
  const bool chars = !line.empty() && std::all_of(line.begin(), line.end(), [](char c) {
    return (c >= '0' && c <= '9') || c == '-' || c == ' ';
  });
  return chars && std::count(line.begin(), line.end(), ' ') == 5;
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
// failure to read it means not noted.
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
  const auto note = lock.content(NOTE_BYTES);
  if (!note) return;  // unnoted, the file waits out the quiet time in other copies
  (void)lock.replace_content(noted(*note, stamp));
}

std::optional<std::chrono::steady_clock::time_point> being_written_until(const std::filesystem::path& file,
                                                                        const platform::FileStamp& stamp) {
  const auto until = platform::unsettled_until(stamp);
  if (!until) return std::nullopt;
  const std::filesystem::path lock = lock_path(file.parent_path());
  const auto give_up = std::chrono::steady_clock::now() + lock_wait();
  int reads_left = RENAMED_OVER_READS;
  for (;;) {
    // Read without the lock, a note may be caught part way through being
    // rewritten: a line missed is looked for again, never one made up.
    if (!unless_noted(until, platform::read_last_lines(lock, NOTE_BYTES), stamp)) return std::nullopt;
    // Another copy may be between its rename and its note, which comes a
    // moment later: looked for again until that save lets the folder go
    // (its note is in place then), not by queueing for the lock, which a
    // copy saving again and again could keep. No lock file: no save ran.
    auto held = platform::lock_file(lock, platform::LockMode::Shared, std::chrono::milliseconds(0), false);
    if (held) return unless_noted(until, held->content(NOTE_BYTES), stamp);
    if (!held.error().timed_out || std::chrono::steady_clock::now() >= give_up) return until;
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

std::expected<void, std::string> save_slot_file(const std::filesystem::path& folder, const state::GameState& game,
                                                std::string_view slot) {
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

  // Another copy of the game saving into this folder finishes first. A lock
  // that cannot be had for another reason (a file system without locks)
  // leaves the save to its own temporary file, which is safe on its own.
  std::optional<platform::FileLock> lock;
  if (auto l = platform::lock_file(lock_path(folder), platform::LockMode::Exclusive, lock_wait(), true))
    lock = std::move(*l);
  else if (l.error().timed_out)
    return std::unexpected(fmt::format("Could not write the save file: {}.", LOCKED_BY_ANOTHER));

  // The slot file keeps the previous save until the rename; the temporary
  // file is complete and on the disk before it replaces anything. A save
  // that fails before the rename takes its temporary file with it: no later
  // save ever takes its name again, so nothing else would.
  const std::filesystem::path tmp = temp_path(*file, platform::process_id(), ++g_writes);
  TempFile temp{tmp};
  if (auto w = platform::write_file_synced(tmp, bytes); !w)
    return std::unexpected(fmt::format("Could not write the save file: {}", w.error()));
  if (!step_done(SaveStep::TempWritten)) {
    temp.keep();  // a crash cleans nothing up
    return std::unexpected(finish_failed("interrupted"));
  }

  if (auto r = platform::rename_over(tmp, *file); !r) return std::unexpected(finish_failed(r.error()));
  temp.keep();  // it is the slot file now
  // Whole by construction: listed and loaded at once, here and in another
  // copy of the game, not held back as a file that changed a moment ago.
  if (const auto stamp = platform::file_stamp(*file)) {
    platform::trust_whole(*stamp);
    if (lock) note_whole(*lock, *stamp);
  }
  if (!step_done(SaveStep::Renamed)) return std::unexpected(finish_failed("interrupted"));

  // What earlier saves of this slot left behind when they were cut short. No
  // other save is under way while the lock is held.
  if (lock) remove_leftover_temps(folder, *file);

  if (auto s = platform::sync_folder(folder); !s) return std::unexpected(finish_failed(s.error()));
  if (!step_done(SaveStep::FolderSynced)) return std::unexpected(finish_failed("interrupted"));
  return {};
}

void remove_leftover_temps(const std::filesystem::path& folder, const std::filesystem::path& slot_file) {
  std::error_code ec;
  std::vector<std::filesystem::path> old;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (is_temp_of(it->path(), slot_file)) old.push_back(it->path());
  for (const std::filesystem::path& p : old) (void)platform::remove_file(p);  // a folder of that name is not ours
}

}  // namespace

std::expected<void, std::string> save_game_in(const std::filesystem::path& folder, const state::GameState& game,
                                              std::string_view slot) {
  // A failure is a message: the game and the slot's old file are kept.
  try {
    return save_slot_file(folder, game, slot);
  } catch (const std::exception& e) {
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

std::expected<state::GameState, std::string> load_slot_file(const std::filesystem::path& folder,
                                                            std::string_view slot) {
  auto file = slot_path(folder, slot);
  if (!file) return std::unexpected(std::move(file.error()));
  // Refused by its size before a byte is read.
  const uint64_t limit = save_size_limit();
  if (const auto stamp = platform::file_stamp(*file); stamp && stamp->size > limit)
    return std::unexpected(fmt::format("Save '{}' could not be loaded: {}", slot, too_large_text(stamp->size)));
  // A save under way in another copy of the game finishes first. Without a
  // lock file no save ever ran here under a lock: nothing to wait for (and a
  // load writes nothing, not even the lock file).
  const std::filesystem::path lock_file = lock_path(folder);
  std::optional<platform::FileLock> lock;
  if (auto l = platform::lock_file(lock_file, platform::LockMode::Shared, lock_wait(), false))
    lock = std::move(*l);
  else if (l.error().timed_out)
    return std::unexpected(fmt::format("Could not read save '{}': {}.", slot, LOCKED_BY_ANOTHER));
  // Changed a moment ago, by a program that may be part way through: not
  // read now (no frame waits for it to finish); the player may ask again.
  // The note is read through the lock held, so no save is half noted.
  if (const auto stamp = platform::file_stamp(*file)) {
    if (const auto until = platform::unsettled_until(*stamp)) {
      const auto note = lock ? lock->content(NOTE_BYTES) : platform::read_last_lines(lock_file, NOTE_BYTES);
      if (unless_noted(until, note, *stamp))
        return std::unexpected(fmt::format("Could not read save '{}': {}", slot, platform::FILE_BEING_WRITTEN_TEXT));
    }
  }
  const auto text = platform::read_file(*file, limit);
  if (!text) return std::unexpected(fmt::format("Could not read save '{}': {}", slot, text.error()));
  load_step(LoadStep::FileRead);
  auto game = load_text(text->view(), slot);
  // Written in place by another program while it was read (or just
  // before): the bytes were no one save, whatever they decoded to.
  if (const auto fault = text->fault())
    return std::unexpected(fmt::format("Could not read save '{}': {}", slot, fault->text));
  return game;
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

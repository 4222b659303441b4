// The list of saved games for the start and settings screens. Only the
// header (version, airline name, minute, cash) of each file is read, with a
// streaming scan that builds no value tree, and kept in a process-wide cache
// that stays valid while the file measures the same (size, times, which file).
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/file_bytes.hpp"

namespace engine::save {

struct SaveInfo {
  std::string slot;  // file name without ".json"; what load_game takes
  std::string airline_name;
  std::string date;  // in-game date of the save's minute
  int64_t cash = 0;
  std::chrono::system_clock::time_point modified;  // never before 1970
  friend bool operator==(const SaveInfo&, const SaveInfo&) = default;
};

// A slot whose file is there but cannot be listed: damaged, cut short,
// empty, of another version, too large, not a file at all (a folder, a
// device, a pipe: never opened), or being written by another program.
struct UnreadableSave {
  std::string slot;
  std::string reason;  // why, in one plain sentence
  std::chrono::system_clock::time_point modified;
  bool folder = false;  // a folder has the file's name: a save cannot replace it
  bool being_written = false;  // changed too recently to trust: likely readable once left alone
  friend bool operator==(const UnreadableSave&, const UnreadableSave&) = default;
};

// A file's measure as a listing saw it before it read the file: size, times
// and which file. A file rewritten in place by another program changes it
// while its folder's time stays as it was; a writer that puts the
// modification time back still changes the status-change time.
using FileStamp = platform::FileStamp;

// The stamp of whatever is at `path` now; none when nothing is there (or the
// system cannot tell).
std::optional<FileStamp> file_stamp(const std::filesystem::path& path);

// What a slot listing saw of one slot's file: none when there was no file.
struct SlotStamp {
  std::string slot;
  std::optional<FileStamp> file;
  friend bool operator==(const SlotStamp&, const SlotStamp&) = default;
};

// What one listing found, and the save folder's time taken just before the
// folder was read (when the listing takes one).
struct SaveList {
  std::vector<SaveInfo> saves;             // newest first
  std::vector<UnreadableSave> unreadable;  // slot listings only, in the order of the names asked for
  std::optional<std::chrono::system_clock::time_point> stamp;
  std::vector<SlotStamp> slot_stamps;      // slot listings only: every valid name asked for, in order
  // A file was left out as being written (changed too recently to trust):
  // when the first such one may be trusted, and the folder listed again.
  std::optional<std::chrono::steady_clock::time_point> recheck = std::nullopt;
  // The folder could not be looked at as a whole (no access, a failing
  // disk, or the listing itself failed): the list says nothing of the
  // folder. A screen keeps the list it has and lists again at `recheck`.
  bool failed = false;
};

struct HeaderAirline {
  std::string name;
  friend bool operator==(const HeaderAirline&, const HeaderAirline&) = default;
};

struct Header {
  uint32_t save_version = 0;
  HeaderAirline airline;
  uint64_t minute = 0;
  int64_t cash = 0;
  friend bool operator==(const Header&, const Header&) = default;
};

// Reads the four header values from a whole document. The text must be one
// well-formed JSON value with only whitespace around it; every other key is
// scanned and skipped; a header key given twice fails.
std::expected<Header, std::string> header_of(std::string_view text);
// The same answer, found with every skipped value read token by token as
// the header's own values are: what header_of is checked against.
std::expected<Header, std::string> header_of_by_tokens(std::string_view text);

// What the list reads from a file's bytes: the header when the file is
// listed (one well-formed document, UTF-8 throughout, of this version),
// none when it is left out.
std::optional<Header> listed_header(std::string_view text);

// The saves in save_dir(), newest first, equal times by slot name. Never
// fails: an unreadable folder gives an empty list, an unreadable, malformed
// or other-version file is left out, and so is one being written.
std::vector<SaveInfo> list_saves();
std::vector<SaveInfo> list_saves_in(const std::filesystem::path& folder);
// The same, with when to list again for a file left out as being written.
SaveList list_folder_in(const std::filesystem::path& folder);

// The named slots only: "<slot>.json" of each name, no other file of the
// folder looked at. A slot file that is there but cannot be listed comes
// back among the unreadable ones with the reason; a slot without a file is
// in neither list. Invalid names are skipped. Each slot's stamp is taken
// before its file is read, so a file changed while it is read differs from it.
SaveList list_slots(std::span<const std::string_view> slots);
SaveList list_slots_in(const std::filesystem::path& folder, std::span<const std::string_view> slots);

// One listing on a thread of its own, so that no frame waits for the disk.
// The list is taken once it has arrived. The last owner's copy joins the
// thread once the listing is done; one still under way then (a disk that
// does not answer) is let go of, to end on its own: it never holds the
// game's exit or a frame.
class SaveListing {
 public:
  using Lister = std::function<SaveList()>;
  explicit SaveListing(Lister lister);
  ~SaveListing();
  SaveListing(const SaveListing&) = delete;
  SaveListing& operator=(const SaveListing&) = delete;

  bool done();
  bool taken();
  // The list, once it has arrived within `wait`; taken only once.
  std::optional<SaveList> take(std::chrono::milliseconds wait);

 private:
  // What the thread and the owner share: the thread keeps it alive when it
  // is let go of.
  struct Shared {
    std::mutex mutex;
    std::condition_variable arrived;
    bool done = false;
    bool taken = false;
    SaveList list;
  };
  static void run(Shared& shared, const Lister& lister);
  std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
  std::thread thread_;  // last: it starts once the rest exists
};

// The listings a screen started; the last is the one it waits for (and is
// kept once taken), earlier ones still running are let finish and dropped
// once done.
struct SaveListings {
  std::vector<std::shared_ptr<SaveListing>> running;

  void start(SaveListing::Lister lister);
  // The last listing's list when it has arrived within `wait` (once).
  std::optional<SaveList> take(std::chrono::milliseconds wait);
  // Whether the last listing's list has still to arrive.
  bool busy() const;
};

// How many files the listings have opened since the program started; a
// listing whose files are all cached and unchanged adds nothing.
uint64_t header_file_reads();
// How many threads besides their own the listings have started to read
// files side by side: a few at most for a listing with several files to
// read, none for one with one file or none.
uint64_t header_scan_threads();

}  // namespace engine::save

// The few operating-system services the save files need: where the per-user
// configuration folder is, durably replacing whole files, folders and locks.
// Reading whole files is file_bytes.hpp's.
//
// Every file beside the saves may have been put there by another program:
// the game writes only into files it made itself, never through a link.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/file_bytes.hpp"

namespace engine::platform {

// The user's configuration folder: $XDG_CONFIG_HOME (when absolute), else
// ~/.config on Linux and other Unix systems, ~/Library/Application Support on
// macOS, the roaming AppData folder on Windows. None when the system gives
// no usable answer.
std::optional<std::filesystem::path> config_dir();

// A new file this process writes and then renames into place, held as its
// own from its creation until it goes: another process's clean-up
// (remove_unheld) never takes it meanwhile. Removed again when it goes
// before its rename, unless kept.
class OwnFile {
 public:
  struct Error {
    std::string text;   // the system's description
    bool lost = false;  // a clean-up took it before it was held: another name may do
  };
  // Creates the file, which must not be there yet: not even a link in its
  // place, which is never followed.
  static std::expected<OwnFile, Error> create(const std::filesystem::path& path);

  OwnFile(OwnFile&& other) noexcept;
  OwnFile& operator=(OwnFile&& other) = delete;
  OwnFile(const OwnFile&) = delete;
  OwnFile& operator=(const OwnFile&) = delete;
  ~OwnFile();

  // Writes all bytes and flushes them to the disk.
  std::expected<void, std::string> write_synced(std::string_view bytes);
  // Moves it over `to` in one step; an existing `to` (a file, a link, a
  // device: anything but a folder) is replaced. Still held, as `to`.
  std::expected<void, std::string> rename_over(const std::filesystem::path& to);
  // Its measure now: under its new name once renamed (no links once
  // renamed over in turn).
  std::optional<FileStamp> stamp() const;
  // Left where it is when it goes (a crash is simulated there).
  void keep() { keep_ = true; }

 private:
  OwnFile() = default;
  std::filesystem::path path_;
#ifdef _WIN32
  void* handle_ = nullptr;
#else
  int fd_ = -1;
#endif
  bool renamed_ = false;
  bool keep_ = false;
};

// Removes a file left behind that no process holds as its own (an
// OwnFile's, cut short by a crash). Never a folder, a link or a file being
// written; false when nothing went.
bool remove_unheld(const std::filesystem::path& path);

// Removes one file, never a folder (that fails, with the system's text for
// it: "Is a directory" here). Unlike std::filesystem::remove, a file that is
// not there is a failure, with the system's text for it ("No such file or
// directory").
std::expected<void, std::string> remove_file(const std::filesystem::path& path);

// The modification time of a file or folder, as the system clock reads it
// (times before 1970 held at 1970); none when the system cannot tell (no
// such folder, no permission). One metadata query.
std::optional<std::chrono::system_clock::time_point> modified_time(const std::filesystem::path& path);

// Creates the folder with every missing parent, then flushes each new
// folder's entry in its parent to the disk, so that a power cut cannot take
// away the folder a later save lives in. True when something was created.
std::expected<bool, std::string> create_folders_synced(const std::filesystem::path& folder);

// Flushes a folder's entries (a rename in it) to the disk. File systems that
// cannot sync a folder count as done.
std::expected<void, std::string> sync_folder(const std::filesystem::path& folder);

// This process's id, as the system numbers processes.
uint64_t process_id();

enum class LockMode : uint8_t { Shared, Exclusive };

struct LockError {
  bool timed_out = false;  // another holder kept it for the whole wait
  std::string text;        // otherwise the system's description
};

// A lock file of the game's own, open, and once `lock` succeeds an advisory
// lock on it, honoured between processes (and between two locks of one
// process); let go when the value goes.
struct FileLock {
#ifdef _WIN32
  void* handle = nullptr;
#else
  int fd = -1;
#endif
  FileLock() = default;
  FileLock(FileLock&& other) noexcept;
  FileLock& operator=(FileLock&& other) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  ~FileLock();

  // Takes the lock, waiting at most `wait` while others hold it.
  std::expected<void, LockError> lock(LockMode mode, std::chrono::milliseconds wait);
  // Whether another holds the lock exclusively now. Asked without taking
  // it where the system can (Linux), so that a holder-to-be never waits on
  // one who only asks; elsewhere it is taken shared and let go at once.
  std::expected<bool, std::string> taken_exclusively() const;

  // The whole lines at the end of the lock file that fit in `max_bytes`,
  // for a note its holders keep there (newest last): as they stood at one
  // moment, read again when a holder rewrote them meanwhile (unless the
  // file system's times are too coarse to tell).
  std::expected<std::string, std::string> content(std::size_t max_bytes) const;
  // Puts `bytes` in place of them (an exclusive holder's right).
  std::expected<void, std::string> replace_content(std::string_view bytes);
};

// What stands in a lock file's place when it is not the game's own.
inline constexpr std::string_view NOT_OWN_LOCK_TEXT = "not the game's own lock file";

// Opens the game's own lock file at `path`, not locked yet: a regular file
// with one name, reached without following a link. Anything else there (a
// link, a second name of another file, a folder, a pipe, a device) fails
// with NOT_OWN_LOCK_TEXT and is left as it is, a device or a pipe unopened.
// With `create` a missing file is made and the file is opened for writing
// too; without it, a missing file fails, and the file is opened for reading.
std::expected<FileLock, std::string> open_lock_file(const std::filesystem::path& path, bool create);

// open_lock_file, then FileLock::lock.
std::expected<FileLock, LockError> lock_file(const std::filesystem::path& path, LockMode mode,
                                             std::chrono::milliseconds wait, bool create);

}  // namespace engine::platform

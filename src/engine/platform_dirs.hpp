// The few operating-system services the save files need: where the per-user
// configuration folder is, durably replacing whole files, folders and locks.
// Reading whole files is file_bytes.hpp's.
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

namespace engine::platform {

// The user's configuration folder: $XDG_CONFIG_HOME (when absolute), else
// ~/.config on Linux and other Unix systems, ~/Library/Application Support on
// macOS, the roaming AppData folder on Windows. None when the system gives
// no usable answer.
std::optional<std::filesystem::path> config_dir();

// Creates or truncates the file, writes all bytes and flushes them to the
// disk before returning. On failure the file may be missing or partial.
std::expected<void, std::string> write_file_synced(const std::filesystem::path& path, std::string_view bytes);

// Moves `from` over `to` in one step; an existing `to` is replaced.
std::expected<void, std::string> rename_over(const std::filesystem::path& from, const std::filesystem::path& to);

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

// An advisory lock on a file, honoured between processes (and between two
// locks of one process); let go when the value goes.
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

  // The whole lines at the end of the lock file that fit in `max_bytes`,
  // for a note its holders keep there (newest last). Only a regular file's:
  // anything else in its place fails unread.
  std::expected<std::string, std::string> content(std::size_t max_bytes) const;
  // Puts `bytes` in place of them (an exclusive holder's right).
  std::expected<void, std::string> replace_content(std::string_view bytes);
};

enum class LockMode : uint8_t { Shared, Exclusive };

struct LockError {
  bool timed_out = false;  // another holder kept it for the whole wait
  std::string text;        // otherwise the system's description
};

// Takes the lock on `path`, waiting at most `wait` while others hold it.
// With `create` a missing file is made; without it, a missing file fails.
std::expected<FileLock, LockError> lock_file(const std::filesystem::path& path, LockMode mode,
                                             std::chrono::milliseconds wait, bool create);

}  // namespace engine::platform

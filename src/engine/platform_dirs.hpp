// The few operating-system services the save files need: where the per-user
// configuration folder is, and reading and durably replacing whole files.
// Everything platform-specific stays in platform_dirs.cpp.
#pragma once

#include <chrono>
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

// A whole file's bytes, read-only. A file is mapped into memory where the
// system allows (a large save is scanned in a fraction of the time a copy
// takes), else read into memory of the process's own.
//
// Another program may write the file in place while its bytes are in use
// (cp over it, an editor, a sync tool): what a mapping shows then is a mix
// of old and new bytes, and past the end of a file cut short, zeros where
// the system would otherwise end the game (SIGBUS). So the bytes are only
// as good as `fault` says once they have been used: none, and they were
// one whole version of the file.
class FileBytes {
 public:
  FileBytes() = default;
  explicit FileBytes(std::string text) : text_(std::move(text)) {}
  FileBytes(FileBytes&& other) noexcept;
  FileBytes& operator=(FileBytes&& other) noexcept;
  FileBytes(const FileBytes&) = delete;
  FileBytes& operator=(const FileBytes&) = delete;
  ~FileBytes();
  std::string_view view() const {
    return bytes_ != nullptr ? std::string_view(bytes_, size_) : std::string_view(text_);
  }
  // Why the bytes were not one whole version of the file, if they were not:
  // FILE_CHANGED_TEXT when its size or modification time differ from what
  // they were when it was opened (or a read found more or fewer bytes), the
  // system's text of an input/output error when a mapped page could not be
  // read. Asked after the bytes were used: it measures the file again.
  std::optional<std::string> fault() const;

 private:
  friend std::expected<FileBytes, std::string> read_file(const std::filesystem::path& path, uint64_t max_bytes);
  const char* bytes_ = nullptr;  // mapped, or a block of our own; else text_
  std::size_t size_ = 0;
  std::size_t span_ = 0;         // a mapping's length in whole pages; 0 for a block
  std::string text_;
  int fd_ = -1;                  // a mapped file, kept open to measure it again
  uint64_t opened_size_ = 0;     // what the file measured when it was opened
  int64_t opened_mtime_ = 0;     // nanoseconds
  int guard_ = -1;               // a mapping's slot in the fault guard
  bool changed_ = false;         // a read found it changing
};

// What a reader says of a file that changed while it was read.
inline constexpr std::string_view FILE_CHANGED_TEXT = "The file changed while it was being read.";

// The whole file's bytes, or the system's description of the failure. A file
// longer than `max_bytes` fails with the text of EFBIG ("File too large")
// before more than that is read. Only a file's size is trusted to stop the
// read: a pipe or a device is read until it ends.
std::expected<FileBytes, std::string> read_file(const std::filesystem::path& path, uint64_t max_bytes = UINT64_MAX);

// Test seam: called once a file has been opened, measured and mapped (or,
// where it is read, before it is read), with the file's path. Null (the
// default) does nothing.
using OpenedHook = void (*)(const std::filesystem::path& path, void* user);
void set_opened_hook(OpenedHook hook, void* user);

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

// A file time as the system clock reads it; times before 1970 are held at 1970.
std::chrono::system_clock::time_point system_time(std::filesystem::file_time_type t);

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

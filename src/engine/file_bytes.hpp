// Reading whole files that another program may be writing: a file's
// measure, the rule that says when a file has been quiet long enough to
// hold one version, and a file's bytes with the verdict on them once used.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace engine::platform {

// What stands at a path once links are followed: only a regular file is
// ever read.
enum class FileKind : uint8_t { File, Folder, Pipe, Socket, Device, Other };

// What a read names something that is no file by: the system's "Is a
// directory" for a folder, "Is a device, not a file" and the like otherwise.
std::string not_a_file_text(FileKind kind);

// What the system says of a file: enough to tell whether it is the same
// file with the same bytes as when last measured.
struct FileStamp {
  uint64_t size = 0;        // 0 for a folder or a device
  int64_t modified_ns = 0;  // since 1970; any program may set it (cp -p, touch -r)
  int64_t changed_ns = 0;   // status change, since 1970: the system sets it at every change, and no program can
  uint64_t device = 0;      // with the inode, which file this is: a rename puts another in the name's place
  uint64_t inode = 0;
  uint64_t links = 0;       // names the file has; 0 once it was deleted or renamed over
  FileKind kind = FileKind::File;
  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// The stamp of whatever `path` names (links followed); none when nothing is
// there or the system cannot tell, with the system's text in `why` when
// asked. One metadata query; nothing is opened where the system can answer
// without.
std::optional<FileStamp> file_stamp(const std::filesystem::path& path, std::string* why = nullptr);

// Whether another file has taken the name of the one measured `was` (a save
// renamed over it). A file measured as it lost its name has no links left
// (and a new status time); the next one may even get its inode number back.
bool renamed_over(const std::filesystem::path& path, const FileStamp& was);

// The modification time as the system clock reads it; before 1970 counts as 1970.
std::chrono::system_clock::time_point modified_of(const FileStamp& stamp);

// ---------------------------------------------------------------------------
// Quiet files
//
// A program that writes a file in place (rsync --inplace, a sync client, dd
// conv=notrunc) and pauses part way leaves a file whose front is new and
// whose back is old, with a size and times that no longer move. So a file
// whose status changed less than SETTLE_TIME before it was measured is not
// trusted yet: it is measured again once it is older. The status-change
// time judges it, which no tool can put back; one ahead of the clock (the
// clock was put back, another machine's clock) holds a file back only until
// this process has seen it unchanged for as long. File systems that keep
// whole seconds add two seconds more: their time may lag the change by that.

inline constexpr std::chrono::milliseconds SETTLE_TIME{1000};

// Test seam: another quiet time; zero trusts every file at once.
void set_settle_time(std::chrono::milliseconds t);

// A moment on both clocks: the wall clock the file times follow, and the
// steady one that waits count on.
struct Moment {
  std::chrono::system_clock::time_point wall;
  std::chrono::steady_clock::time_point steady;
  static Moment now();
};

// None when a file measured `stamp` at `at` has been quiet long enough to
// trust; else the (steady) moment to measure it again.
std::optional<std::chrono::steady_clock::time_point> unsettled_until(const FileStamp& stamp,
                                                                     const Moment& at = Moment::now());

// How long a file so stamped must stay quiet before it is trusted: the quiet
// time in force, two seconds more where its file system keeps whole seconds.
std::chrono::nanoseconds quiet_time(const FileStamp& stamp);

// A file known to be whole whatever its times say (a save renamed into place
// finished): trusted at once, as long as it measures `stamp`.
void trust_whole(const FileStamp& stamp);

// ---------------------------------------------------------------------------
// A whole file's bytes

// What a reader says of a file that changed while it was read, and of one
// that changed too recently to be trusted.
inline constexpr std::string_view FILE_CHANGED_TEXT = "The file changed while it was being read.";
inline constexpr std::string_view FILE_BEING_WRITTEN_TEXT = "The file is being written by another program.";

// Why the bytes read were not one whole version of the file.
struct ReadFault {
  enum class Kind : uint8_t {
    Changed,       // it changed while it was read (or was cut short under a mapping)
    BeingWritten,  // it changed too recently: another program may be part way through
    Failed,        // the system could not give a page of it
  };
  Kind kind;
  std::string text;  // FILE_CHANGED_TEXT, FILE_BEING_WRITTEN_TEXT, or the system's text
  // BeingWritten: the (steady) moment to measure the file again.
  std::optional<std::chrono::steady_clock::time_point> quiet_at;
  friend bool operator==(const ReadFault&, const ReadFault&) = default;
};

// A whole file's bytes, read-only, in one of two forms: a file read into a
// block of our own, or a file mapped into memory (a large save is scanned in
// a fraction of the time a copy takes), which the fault guard watches.
// Default-made, it holds nothing.
//
// A mapping shows what the file holds as it is read, a writer's bytes
// included, and zeros past the end of a file cut short under it: the bytes
// are only as good as `fault` says once they have been used.
//
// One thread reads a FileBytes and lets it go: a fault is taken on the
// thread that reads, and the release waits for one taken on another.
class FileBytes {
 public:
  FileBytes() = default;

  std::string_view view() const;
  // Mapped (and guarded), not read into memory.
  bool mapped() const { return std::holds_alternative<Mapping>(form_); }
  // The file's measure when it was opened.
  const FileStamp& stamp() const { return opened_; }
  // Why the bytes were not one whole version of a quiet file, if they were
  // not. Asked after the bytes were used: a mapped file is measured again.
  // Nothing read is never faulted.
  std::optional<ReadFault> fault() const;

 private:
  friend std::expected<FileBytes, std::string> read_file(const std::filesystem::path& path, uint64_t max_bytes);

  struct Free {
    void operator()(char* p) const;
  };
  struct Block {
    std::unique_ptr<char, Free> bytes;
    std::size_t size = 0;
    FileStamp read;  // measured once read
    Moment read_at;
    bool changed = false;  // the read found more or fewer bytes, or another stamp
  };
  // Owns the mapping, the guard's slot and the file, kept open to measure it.
  struct Mapping {
    const char* bytes = nullptr;  // null once moved from
    std::size_t size = 0;
    std::size_t span = 0;  // in whole pages
    int fd = -1;
    int slot = -1;
    Mapping(const char* b, std::size_t n, std::size_t s, int f, int k) : bytes(b), size(n), span(s), fd(f), slot(k) {}
    Mapping(Mapping&& other) noexcept;
    Mapping& operator=(Mapping&& other) noexcept;
    Mapping(const Mapping&) = delete;
    Mapping& operator=(const Mapping&) = delete;
    ~Mapping();
  };

  std::variant<std::monostate, Block, Mapping> form_;
  FileStamp opened_;  // a file's measure when it was opened
};

// The whole file's bytes, or the system's description of the failure. A file
// longer than `max_bytes` fails with the text of EFBIG ("File too large")
// before more than that is read. Only a regular file is read: a folder, a
// pipe, a socket or a device (a link to /dev/zero, say) fails with
// not_a_file_text at once, unread and without waiting. Callers that measured
// the path first never open one; one put in place since is opened (without
// blocking) but not read.
std::expected<FileBytes, std::string> read_file(const std::filesystem::path& path, uint64_t max_bytes = UINT64_MAX);

// Test seam: called once a file has been opened, measured and mapped (with
// the mapped bytes) or, where it is read, before it is read (with none).
// One pointer, set and read whole; the hook must outlive its setting.
struct OpenedHook {
  void (*call)(const std::filesystem::path& path, std::string_view mapped, void* user) = nullptr;
  void* user = nullptr;
};
void set_opened_hook(const OpenedHook* hook);

}  // namespace engine::platform

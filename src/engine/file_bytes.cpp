#include "engine/file_bytes.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <new>
#include <system_error>
#include <utility>

#include "engine/fault_guard.hpp"
#include "engine/platform_private.hpp"

namespace engine::platform {

namespace detail {

std::string errno_text(int err) { return std::generic_category().message(err); }

}  // namespace detail

namespace {

using detail::errno_text;

std::atomic<const OpenedHook*> g_opened_hook{nullptr};

void opened(const std::filesystem::path& path, std::string_view mapped) {
  const OpenedHook* hook = g_opened_hook.load(std::memory_order_acquire);
  if (hook != nullptr && hook->call != nullptr) hook->call(path, mapped, hook->user);
}

// Closes a file descriptor when the read ends, whichever way, unless it
// was handed on.
struct FdCloser {
  int fd;
  explicit FdCloser(int f) : fd(f) {}
  FdCloser(const FdCloser&) = delete;
  FdCloser& operator=(const FdCloser&) = delete;
  ~FdCloser() {
    if (fd < 0) return;
#ifdef _WIN32
    _close(fd);
#else
    ::close(fd);
#endif
  }
  int hand_on() { return std::exchange(fd, -1); }
};

// The bytes the last lines are looked for in: the file whole when it fits
// in `max_bytes`; else the last `max_bytes` and the one byte before them,
// which says whether they start on a line's start.
struct Window {
  uint64_t from = 0;
  bool cut = false;  // the first byte read is the one before the window
};
Window window_of(uint64_t size, std::size_t max_bytes) {
  if (size <= max_bytes) return {};
  return {size - max_bytes - 1, true};
}

// The window's bytes from its first whole line on (the byte before the
// window included in the search); all of them when they are the whole file.
std::string from_line_start(std::string bytes, bool cut) {
  if (!cut) return bytes;
  const std::size_t nl = bytes.find('\n');
  if (nl == std::string::npos) return {};
  bytes.erase(0, nl + 1);
  return bytes;
}

// ---------------------------------------------------------------------------
// What each system offers: open, measure, read some.

#ifdef _WIN32

// 100-nanosecond ticks since 1601 to nanoseconds since 1970.
int64_t ns_since_1970(int64_t ticks) {
  constexpr int64_t TICKS_1601_TO_1970 = 116'444'736'000'000'000;
  return (ticks - TICKS_1601_TO_1970) * 100;
}
int64_t ticks_of(FILETIME t) { return (int64_t{t.dwHighDateTime} << 32) | t.dwLowDateTime; }

std::optional<FileStamp> stamp_of_handle(HANDLE h) {
  BY_HANDLE_FILE_INFORMATION info{};
  FILE_BASIC_INFO basic{};
  if (!GetFileInformationByHandle(h, &info) ||
      !GetFileInformationByHandleEx(h, FileBasicInfo, &basic, static_cast<DWORD>(sizeof basic)))
    return std::nullopt;
  FileStamp s;
  const bool folder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  switch (folder ? FILE_TYPE_UNKNOWN : GetFileType(h)) {
    case FILE_TYPE_DISK: s.kind = FileKind::File; break;
    case FILE_TYPE_CHAR: s.kind = FileKind::Device; break;
    case FILE_TYPE_PIPE: s.kind = FileKind::Pipe; break;  // sockets too
    default: s.kind = folder ? FileKind::Folder : FileKind::Other; break;
  }
  s.size = s.kind == FileKind::File ? (uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow : 0;
  s.modified_ns = ns_since_1970(ticks_of(info.ftLastWriteTime));
  // File systems without a change time (FAT) give 0: the write time stands in.
  s.changed_ns = basic.ChangeTime.QuadPart != 0 ? ns_since_1970(basic.ChangeTime.QuadPart) : s.modified_ns;
  s.device = info.dwVolumeSerialNumber;
  s.inode = (uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
  s.links = info.nNumberOfLinks;
  return s;
}

std::optional<FileStamp> stamp_of_fd(int fd) {
  const auto h = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  if (h == INVALID_HANDLE_VALUE) return std::nullopt;
  return stamp_of_handle(h);
}

std::expected<int, std::string> open_reading(const std::filesystem::path& path) {
  int fd = -1;
  if (const errno_t e = _wsopen_s(&fd, path.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT, _SH_DENYNO, 0); e != 0)
    return std::unexpected(errno_text(e));
  return fd;
}

// Some bytes, 0 at the end, -1 with errno set.
long long read_some(int fd, char* into, std::size_t want) {
  return _read(fd, into, want > (1u << 30) ? (1u << 30) : static_cast<unsigned>(want));
}

// Some bytes from `at` on, 0 at the end, -1 with the system's text in `why`.
long long read_at(HANDLE file, char* into, std::size_t want, uint64_t at, std::string& why) {
  OVERLAPPED where{};
  where.Offset = static_cast<DWORD>(at);
  where.OffsetHigh = static_cast<DWORD>(at >> 32);
  DWORD n = 0;
  const auto some = static_cast<DWORD>(std::min<std::size_t>(want, std::size_t{1} << 30));
  if (ReadFile(file, into, some, &n, &where)) return n;
  if (GetLastError() == ERROR_HANDLE_EOF) return 0;
  why = std::system_category().message(static_cast<int>(GetLastError()));
  return -1;
}

#else

int64_t ns_of(const struct timespec& t) { return int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec; }

FileStamp stamp_from(const struct stat& st) {
  FileStamp s;
  s.kind = S_ISREG(st.st_mode)                           ? FileKind::File
           : S_ISDIR(st.st_mode)                          ? FileKind::Folder
           : S_ISFIFO(st.st_mode)                         ? FileKind::Pipe
           : S_ISSOCK(st.st_mode)                         ? FileKind::Socket
           : S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)   ? FileKind::Device
                                                          : FileKind::Other;
  s.size = s.kind == FileKind::File ? static_cast<uint64_t>(st.st_size) : 0;
#  ifdef __APPLE__
  s.modified_ns = ns_of(st.st_mtimespec);
  s.changed_ns = ns_of(st.st_ctimespec);
#  else
  s.modified_ns = ns_of(st.st_mtim);
  s.changed_ns = ns_of(st.st_ctim);
#  endif
  s.device = static_cast<uint64_t>(st.st_dev);
  s.inode = static_cast<uint64_t>(st.st_ino);
  s.links = static_cast<uint64_t>(st.st_nlink);
  return s;
}

std::optional<FileStamp> stamp_of_fd(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return std::nullopt;
  return stamp_from(st);
}

std::expected<int, std::string> open_reading(const std::filesystem::path& path) {
  int fd = -1;
  // Not blocking: a pipe put in a save's place since it was looked at must
  // not hold the game in open() waiting for a writer. Files ignore the flag.
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return std::unexpected(errno_text(errno));
  return fd;
}

long long read_some(int fd, char* into, std::size_t want) {
  for (;;) {
    const ssize_t n = ::read(fd, into, want);
    if (n >= 0 || errno != EINTR) return n;
  }
}

long long read_at(int fd, char* into, std::size_t want, uint64_t at, std::string& why) {
  for (;;) {
    const ssize_t n = ::pread(fd, into, want, static_cast<off_t>(at));
    if (n >= 0) return n;
    if (errno != EINTR) {
      why = errno_text(errno);
      return -1;
    }
  }
}

#endif

}  // namespace

std::optional<FileStamp> detail::stamp_of(NativeFile file) {
#ifdef _WIN32
  return stamp_of_handle(file);
#else
  return stamp_of_fd(file);
#endif
}

namespace {

std::string stamp_failure() {
#ifdef _WIN32
  return std::system_category().message(static_cast<int>(GetLastError()));
#else
  return errno_text(errno);
#endif
}

// How many times the last lines are read while a writer keeps rewriting them.
constexpr int LAST_LINES_READS = 4;

}  // namespace

std::expected<std::string, std::string> detail::last_lines(NativeFile file, std::size_t max_bytes) {
  auto stamp = stamp_of(file);
  for (int read = 1;; ++read) {
    if (!stamp) return std::unexpected(stamp_failure());
    if (stamp->kind != FileKind::File) return std::unexpected(not_a_file_text(stamp->kind));
    const Window window = window_of(stamp->size, max_bytes);
    std::string out(static_cast<std::size_t>(stamp->size - window.from), '\0');
    std::size_t got = 0;
    while (got < out.size()) {
      std::string why;
      const long long n = read_at(file, out.data() + got, out.size() - got, window.from + got, why);
      if (n < 0) return std::unexpected(std::move(why));
      if (n == 0) break;  // cut short meanwhile: measured again below
      got += static_cast<std::size_t>(n);
    }
    out.resize(got);
    // Rewritten while it was read: the bytes may splice two versions.
    const auto after = stamp_of(file);
    if (after == stamp) return from_line_start(std::move(out), window.cut);
    if (read == LAST_LINES_READS) return std::unexpected(std::string(FILE_CHANGED_TEXT));
    stamp = after;
  }
}

namespace {

// ---------------------------------------------------------------------------
// Quiet files

std::atomic<int64_t> g_settle_ms{SETTLE_TIME.count()};

// Files seen stamped alike, and since when: the files that changed too
// recently by the clock (or ahead of it), and this process's own saves.
struct Seen {
  FileStamp stamp;
  std::chrono::steady_clock::time_point since;
};
constexpr std::size_t SEEN_KEPT = 64;  // the oldest goes first; a few slots' files at a time in practice

struct SeenFiles {
  std::mutex mutex;
  std::array<std::optional<Seen>, SEEN_KEPT> files;

  // Since when this file has measured `stamp`: `since` when it is new here.
  std::chrono::steady_clock::time_point note(const FileStamp& stamp, std::chrono::steady_clock::time_point since) {
    std::lock_guard lock(mutex);
    std::optional<Seen>* slot = nullptr;
    for (std::optional<Seen>& f : files) {
      if (f && f->stamp.device == stamp.device && f->stamp.inode == stamp.inode) {
        // Trusted once, or seen so since longer ago: the earlier moment holds.
        if (f->stamp == stamp) return f->since = std::min(f->since, since);
        slot = &f;
        break;
      }
    }
    if (slot == nullptr) {
      slot = &*std::min_element(files.begin(), files.end(), [](const auto& a, const auto& b) {
        if (!a || !b) return !a && b;  // an empty slot first
        return a->since < b->since;
      });
    }
    *slot = Seen{stamp, since};
    return since;
  }
};

// Never destroyed: a listing left running at exit may still ask.
SeenFiles& seen_files() {
  static SeenFiles& seen = *new SeenFiles;
  return seen;
}

// How long a file must have been quiet before it is trusted: the settle
// time, and where the file system keeps whole seconds (the time ends in no
// nanoseconds), the two seconds by which such a time may lag the change.
std::chrono::nanoseconds quiet_needed(const FileStamp& stamp, std::chrono::milliseconds settle) {
  const bool whole_seconds = stamp.changed_ns % 1'000'000'000 == 0;
  return settle + (whole_seconds ? std::chrono::seconds(2) : std::chrono::seconds(0));
}

}  // namespace

// ---------------------------------------------------------------------------
// Stamps and quiet files

std::optional<FileStamp> file_stamp(const std::filesystem::path& path, std::string* why) {
#ifdef _WIN32
  const HANDLE h = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  std::optional<FileStamp> s;
  DWORD err = GetLastError();
  if (h != INVALID_HANDLE_VALUE) {
    s = stamp_of_handle(h);
    err = GetLastError();  // before the close can change it
    CloseHandle(h);
  }
  if (!s && why != nullptr) *why = std::system_category().message(static_cast<int>(err));
  return s;
#else
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    if (why != nullptr) *why = errno_text(errno);
    return std::nullopt;
  }
  return stamp_from(st);
#endif
}

bool renamed_over(const std::filesystem::path& path, const FileStamp& was) {
  if (was.links == 0) return true;
  const auto now = file_stamp(path);
  return now && (now->device != was.device || now->inode != was.inode);
}

std::string not_a_file_text(FileKind kind) {
  switch (kind) {
    case FileKind::Folder: return errno_text(EISDIR);
    case FileKind::Pipe: return "Is a pipe, not a file";
    case FileKind::Socket: return "Is a socket, not a file";
    case FileKind::Device: return "Is a device, not a file";
    case FileKind::File:
    case FileKind::Other: break;
  }
  return "Is not a regular file";
}

std::chrono::system_clock::time_point modified_of(const FileStamp& stamp) {
  const auto since = std::chrono::nanoseconds(std::max<int64_t>(stamp.modified_ns, 0));
  return std::chrono::system_clock::time_point{} +
         std::chrono::duration_cast<std::chrono::system_clock::duration>(since);
}

void set_settle_time(std::chrono::milliseconds t) { g_settle_ms.store(std::max<int64_t>(t.count(), 0)); }

Moment Moment::now() { return {std::chrono::system_clock::now(), std::chrono::steady_clock::now()}; }

std::optional<std::chrono::steady_clock::time_point> unsettled_until(const FileStamp& stamp, const Moment& at) {
  const std::chrono::milliseconds settle(g_settle_ms.load());
  if (settle.count() == 0) return std::nullopt;
  const std::chrono::nanoseconds quiet = quiet_needed(stamp, settle);
  const int64_t wall_ns =
      std::chrono::duration_cast<std::chrono::nanoseconds>(at.wall.time_since_epoch()).count();
  // Quiet by the clock: the usual answer, and no note kept.
  const int64_t quiet_from = stamp.changed_ns + quiet.count();
  if (wall_ns >= quiet_from) return std::nullopt;
  // Or seen unchanged here for as long, whatever its time says.
  const auto since = seen_files().note(stamp, at.steady);
  const auto seen_quiet = since + quiet;
  if (at.steady >= seen_quiet) return std::nullopt;
  return std::min(seen_quiet, at.steady + std::chrono::nanoseconds(quiet_from - wall_ns));
}

std::chrono::nanoseconds quiet_time(const FileStamp& stamp) {
  return quiet_needed(stamp, std::chrono::milliseconds(g_settle_ms.load()));
}

void trust_whole(const FileStamp& stamp) {
  // Noted as seen that long ago: quiet already.
  (void)seen_files().note(stamp, std::chrono::steady_clock::now() - quiet_time(stamp));
}

// ---------------------------------------------------------------------------
// The bytes

void FileBytes::Free::operator()(char* p) const { std::free(p); }

FileBytes::Mapping::Mapping(Mapping&& other) noexcept
    : bytes(std::exchange(other.bytes, nullptr)), size(other.size), span(other.span), fd(other.fd), slot(other.slot) {}

FileBytes::Mapping& FileBytes::Mapping::operator=(Mapping&& other) noexcept {
  if (this != &other) {
    Mapping gone(std::move(*this));  // lets go of what this held
    bytes = std::exchange(other.bytes, nullptr);
    size = other.size;
    span = other.span;
    fd = other.fd;
    slot = other.slot;
  }
  return *this;
}

FileBytes::Mapping::~Mapping() {
#ifndef _WIN32
  if (bytes == nullptr) return;
  fault_guard::release(slot);
  ::munmap(const_cast<char*>(bytes), span);
  ::close(fd);
#endif
}

std::string_view FileBytes::view() const {
  if (const auto* m = std::get_if<Mapping>(&form_)) return {m->bytes, m->size};
  if (const auto* b = std::get_if<Block>(&form_)) return {b->bytes.get(), b->size};
  return {};  // nothing read
}

namespace {

ReadFault changed_fault() { return {ReadFault::Kind::Changed, std::string(FILE_CHANGED_TEXT), std::nullopt}; }

// Whether a file measured `now` still holds the bytes it held when measured
// `opened`: the same file, size and times. Deleted or renamed over meanwhile
// (as the game's own saves replace a slot), only its status time and links
// moved: its bytes are as they were.
bool same_bytes(const FileStamp& opened, const FileStamp& now) {
  if (opened.device != now.device || opened.inode != now.inode || opened.size != now.size ||
      opened.modified_ns != now.modified_ns)
    return false;
  return opened.changed_ns == now.changed_ns || (now.links == 0 && opened.links > 0);
}

// The stamp that says how long the bytes read had been quiet: the one now,
// or for a file since deleted, the one it had while it still had a name.
const FileStamp& quiet_stamp(const FileStamp& opened, const FileStamp& now) {
  return now.links == 0 && opened.links > 0 ? opened : now;
}

std::optional<ReadFault> unless_quiet(const FileStamp& stamp, const Moment& at) {
  const auto until = unsettled_until(stamp, at);
  if (!until) return std::nullopt;
  return ReadFault{ReadFault::Kind::BeingWritten, std::string(FILE_BEING_WRITTEN_TEXT), until};
}

}  // namespace

std::optional<ReadFault> FileBytes::fault() const {
  if (const auto* b = std::get_if<Block>(&form_)) {
    if (b->changed) return changed_fault();
    return unless_quiet(quiet_stamp(opened_, b->read), b->read_at);
  }
  if (const auto* m = std::get_if<Mapping>(&form_)) {
    const Moment at = Moment::now();
    const auto now = stamp_of_fd(m->fd);
    if (!now || !same_bytes(opened_, *now)) return changed_fault();
    switch (fault_guard::torn(m->slot)) {
      case fault_guard::Tear::Cut: return changed_fault();
      case fault_guard::Tear::Unreadable: return ReadFault{ReadFault::Kind::Failed, errno_text(EIO), std::nullopt};
      case fault_guard::Tear::None: break;
    }
    return unless_quiet(quiet_stamp(opened_, *now), at);
  }
  return std::nullopt;  // nothing read
}

void set_opened_hook(const OpenedHook* hook) { g_opened_hook.store(hook, std::memory_order_release); }

std::expected<FileBytes, std::string> read_file(const std::filesystem::path& path, uint64_t max_bytes) {
  const auto fd = open_reading(path);
  if (!fd) return std::unexpected(fd.error());
  FdCloser closer{*fd};
  const auto before = stamp_of_fd(*fd);
  if (!before) return std::unexpected(errno_text(errno));
  // A device or a pipe has no end to trust (/dev/zero never ends): never read.
  if (before->kind != FileKind::File) return std::unexpected(not_a_file_text(before->kind));
  const uint64_t size = before->size;
  if (size > max_bytes) return std::unexpected(errno_text(EFBIG));
  FileBytes out;
  out.opened_ = *before;

#ifndef _WIN32
  // Mapped, where the guard has room for it.
  if (size > 0) {
    int flags = MAP_PRIVATE;
#  ifdef MAP_POPULATE
    flags |= MAP_POPULATE;  // the whole file is read: its pages are set up in one go
#  endif
    void* at = ::mmap(nullptr, static_cast<std::size_t>(size), PROT_READ, flags, *fd, 0);
    if (at != MAP_FAILED) {
      const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
      const std::size_t span = (static_cast<std::size_t>(size) + page - 1) / page * page;
      if (const auto slot = fault_guard::claim(at, span, *fd)) {
        out.form_.emplace<FileBytes::Mapping>(static_cast<const char*>(at), static_cast<std::size_t>(size), span,
                                   closer.hand_on(), *slot);
        opened(path, out.view());
        return out;
      }
      ::munmap(at, static_cast<std::size_t>(size));
    }
  }
#endif

  // Else read into a block of our own, not cleared first: the read fills it.
  opened(path, {});
  // One byte more than measured: a file that grew meanwhile is seen to.
  const std::size_t room = static_cast<std::size_t>(size) + 1;
  FileBytes::Block block;
  block.bytes.reset(static_cast<char*>(std::malloc(room)));
  if (!block.bytes) throw std::bad_alloc();
  std::size_t used = 0;
  while (used < room) {
    const long long n = read_some(*fd, block.bytes.get() + used, room - used);
    if (n < 0) return std::unexpected(errno_text(errno));
    if (n == 0) break;
    used += static_cast<std::size_t>(n);
  }
  block.read_at = Moment::now();
  const auto after = stamp_of_fd(*fd);
  block.size = std::min<std::size_t>(used, static_cast<std::size_t>(size));
  block.changed = used != size || !after || !same_bytes(*before, *after);
  if (after) block.read = *after;
  out.form_ = std::move(block);
  return out;
}

}  // namespace engine::platform

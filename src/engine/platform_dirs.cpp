#include "engine/platform_dirs.hpp"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#ifdef _WIN32
#  ifndef NOMINMAX
#    define NOMINMAX
#  endif
#  include <windows.h>
#  include <fcntl.h>
#  include <io.h>
#  include <share.h>
#  include <sys/stat.h>
#else
#  include <fcntl.h>
#  include <signal.h>
#  include <sys/file.h>
#  include <sys/mman.h>
#  include <sys/stat.h>
#  include <sys/syscall.h>
#  include <unistd.h>
#endif

namespace engine::platform {
namespace {

// The text of an errno value.
std::string describe(int err) { return std::generic_category().message(err); }

OpenedHook g_opened_hook = nullptr;
void* g_opened_user = nullptr;

void opened(const std::filesystem::path& path) {
  if (g_opened_hook != nullptr) g_opened_hook(path, g_opened_user);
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

// Memory for a file's bytes, left for the read to fill.
char* new_block(std::size_t size) {
  void* p = std::malloc(size);
  if (p == nullptr) throw std::bad_alloc();
  return static_cast<char*>(p);
}

// A pipe or a device: read until it ends (or, not blocking, has nothing
// more now), at most `max_bytes`.
std::expected<FileBytes, std::string> read_stream(int fd, uint64_t max_bytes) {
  std::string out;
  char buf[1 << 16];
  for (;;) {
#ifdef _WIN32
    const int n = _read(fd, buf, sizeof buf);
    if (n < 0) return std::unexpected(describe(errno));
#else
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) break;
      return std::unexpected(describe(errno));
    }
#endif
    if (n == 0) break;
    if (out.size() + static_cast<uint64_t>(n) > max_bytes) return std::unexpected(describe(EFBIG));
    out.append(buf, static_cast<std::size_t>(n));
  }
  return FileBytes(std::move(out));
}

#ifndef _WIN32
// A file's modification time in nanoseconds.
int64_t modified_ns(const struct stat& st) {
#  ifdef __APPLE__
  const struct timespec& t = st.st_mtimespec;
#  else
  const struct timespec& t = st.st_mtim;
#  endif
  return int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec;
}
#endif

}  // namespace

// ---------------------------------------------------------------------------
// The configuration folder

#ifdef _WIN32

std::optional<std::filesystem::path> config_dir() {
  // %APPDATA% is the roaming application-data folder of the signed-in user.
  const wchar_t* appdata = _wgetenv(L"APPDATA");
  if (appdata == nullptr || *appdata == L'\0') return std::nullopt;
  std::filesystem::path p(appdata);
  if (!p.is_absolute()) return std::nullopt;
  return p;
}

#else

namespace {

// An environment value that names an absolute folder; relative ones are
// ignored, as the XDG rules ask.
std::optional<std::filesystem::path> absolute_env(const char* name) {
  const char* v = std::getenv(name);
  if (v == nullptr || *v == '\0') return std::nullopt;
  std::filesystem::path p(v);
  if (!p.is_absolute()) return std::nullopt;
  return p;
}

}  // namespace

std::optional<std::filesystem::path> config_dir() {
#  ifdef __APPLE__
  if (auto home = absolute_env("HOME")) return *home / "Library" / "Application Support";
  return std::nullopt;
#  else
  if (auto xdg = absolute_env("XDG_CONFIG_HOME")) return xdg;
  if (auto home = absolute_env("HOME")) return *home / ".config";
  return std::nullopt;
#  endif
}

#endif

// ---------------------------------------------------------------------------
// Whole files

#ifdef _WIN32

std::expected<FileBytes, std::string> read_file(const std::filesystem::path& path, uint64_t max_bytes) {
  int fd = -1;
  if (const errno_t e = _wsopen_s(&fd, path.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT, _SH_DENYNO, 0); e != 0)
    return std::unexpected(describe(e));
  const FdCloser closer{fd};
  struct _stat64 before {};
  if (_fstat64(fd, &before) != 0) return std::unexpected(describe(errno));
  if ((before.st_mode & _S_IFMT) == _S_IFDIR) return std::unexpected(describe(EISDIR));
  if ((before.st_mode & _S_IFMT) != _S_IFREG) return read_stream(fd, max_bytes);
  const uint64_t size = static_cast<uint64_t>(before.st_size);
  if (size > max_bytes) return std::unexpected(describe(EFBIG));
  opened(path);
  FileBytes out;
  // One byte more than measured: a file that grew meanwhile is seen to.
  const std::size_t room = static_cast<std::size_t>(size) + 1;
  char* block = new_block(room);
  out.bytes_ = block;
  std::size_t used = 0;
  while (used < room) {
    const std::size_t want = room - used;
    const int n = _read(fd, block + used, want > (1u << 30) ? (1u << 30) : static_cast<unsigned>(want));
    if (n < 0) return std::unexpected(describe(errno));
    if (n == 0) break;
    used += static_cast<std::size_t>(n);
  }
  struct _stat64 after {};
  const bool measured = _fstat64(fd, &after) == 0;
  out.size_ = std::min<std::size_t>(used, static_cast<std::size_t>(size));
  out.changed_ = used != size || !measured || after.st_size != before.st_size || after.st_mtime != before.st_mtime;
  return out;
}

std::expected<void, std::string> write_file_synced(const std::filesystem::path& path, std::string_view bytes) {
  int fd = -1;
  if (const errno_t e = _wsopen_s(&fd, path.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY | _O_NOINHERIT,
                                  _SH_DENYWR, _S_IREAD | _S_IWRITE);
      e != 0)
    return std::unexpected(describe(e));
  while (!bytes.empty()) {
    const unsigned chunk = bytes.size() > (1u << 30) ? (1u << 30) : static_cast<unsigned>(bytes.size());
    const int n = _write(fd, bytes.data(), chunk);
    if (n <= 0) {
      const int err = errno;
      _close(fd);
      return std::unexpected(describe(err));
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  if (_commit(fd) != 0) {
    const int err = errno;
    _close(fd);
    return std::unexpected(describe(err));
  }
  if (_close(fd) != 0) return std::unexpected(describe(errno));
  return {};
}

std::expected<void, std::string> rename_over(const std::filesystem::path& from, const std::filesystem::path& to) {
  // Write-through: the call returns only once the move is on the disk.
  if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return std::unexpected(std::system_category().message(static_cast<int>(GetLastError())));
  return {};
}

// MOVEFILE_WRITE_THROUGH already flushed the folder entry.
std::expected<void, std::string> sync_folder(const std::filesystem::path&) { return {}; }

std::expected<void, std::string> remove_file(const std::filesystem::path& path) {
  if (_wremove(path.c_str()) != 0) return std::unexpected(describe(errno));
  return {};
}

#else

// ---------------------------------------------------------------------------
// The fault guard of mapped files
//
// Reading a page of a mapping past the end of a file that another program
// has cut short raises SIGBUS, which would end the game. The handler below
// takes that fault for the mappings registered with it, and for those alone:
// it lays zero pages over the whole mapping, marks it torn and lets the read
// go on over zeros; the mapping's owner then finds the file changed. Any
// other SIGBUS goes where it went before the handler was installed.

namespace {

constexpr int GUARD_SLOTS = 64;  // mappings in use at once; a file beyond them is read instead

struct Guard {
  std::atomic<bool> used{false};
  std::atomic<uintptr_t> begin{0};  // 0 while not armed
  std::atomic<uintptr_t> end{0};
  std::atomic<bool> torn{false};
};

Guard g_guards[GUARD_SLOTS];
struct sigaction g_previous_bus {};

// Zero pages over [begin, end), in place of what was mapped there. The
// system call itself, not a wrapper a sanitizer may have replaced: this
// runs in a signal handler.
bool lay_zero_pages(uintptr_t begin, uintptr_t end) {
  const int saved = errno;
  const int prot = PROT_READ;
  const int flags = MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED;
#  if defined(__linux__) && defined(SYS_mmap)
  const bool done = ::syscall(SYS_mmap, begin, end - begin, prot, flags, -1, 0L) != -1;
#  else
  const bool done = ::mmap(reinterpret_cast<void*>(begin), end - begin, prot, flags, -1, 0) != MAP_FAILED;
#  endif
  errno = saved;
  return done;
}

// A SIGBUS that another process (or this one) sent, not a fault.
bool sent(const siginfo_t* info) {
#  ifdef SI_TKILL
  if (info->si_code == SI_TKILL) return true;
#  endif
  return info->si_code == SI_USER || info->si_code == SI_QUEUE;
}

void on_bus_fault(int sig, siginfo_t* info, void* context) {
  if (!sent(info)) {
    const auto at = reinterpret_cast<uintptr_t>(info->si_addr);
    for (Guard& g : g_guards) {
      const uintptr_t begin = g.begin.load(std::memory_order_acquire);
      if (begin == 0 || at < begin) continue;
      const uintptr_t end = g.end.load(std::memory_order_acquire);
      // A slot let go and taken again in between is not this mapping.
      if (at >= end || g.begin.load(std::memory_order_acquire) != begin) continue;
      if (!lay_zero_pages(begin, end)) break;
      g.torn.store(true, std::memory_order_release);
      return;  // the read is tried again, over zeros
    }
  }
  // Anything else as before the handler came.
  if ((g_previous_bus.sa_flags & SA_SIGINFO) != 0) {
    g_previous_bus.sa_sigaction(sig, info, context);
  } else if (g_previous_bus.sa_handler == SIG_IGN && sent(info)) {
    return;
  } else if (g_previous_bus.sa_handler == SIG_DFL || g_previous_bus.sa_handler == SIG_IGN) {
    // A fault comes again on return and takes its course; a signal sent is sent again.
    ::sigaction(SIGBUS, &g_previous_bus, nullptr);
    if (sent(info)) ::raise(SIGBUS);
  } else {
    g_previous_bus.sa_handler(sig);
  }
}

bool bus_guard_installed() {
  static const bool installed = [] {
    struct sigaction action {};
    action.sa_sigaction = on_bus_fault;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    return ::sigaction(SIGBUS, &action, &g_previous_bus) == 0;
  }();
  return installed;
}

// A slot of the guard armed for the mapping [begin, end); -1 when none is
// free or no handler could be installed.
int claim_guard(uintptr_t begin, uintptr_t end) {
  if (!bus_guard_installed()) return -1;
  for (int k = 0; k < GUARD_SLOTS; ++k) {
    Guard& g = g_guards[k];
    bool free = false;
    if (!g.used.compare_exchange_strong(free, true, std::memory_order_acquire)) continue;
    g.torn.store(false, std::memory_order_relaxed);
    g.end.store(end, std::memory_order_release);
    g.begin.store(begin, std::memory_order_release);
    return k;
  }
  return -1;
}

void release_guard(int k) {
  g_guards[k].begin.store(0, std::memory_order_release);
  g_guards[k].used.store(false, std::memory_order_release);
}

}  // namespace

std::expected<FileBytes, std::string> read_file(const std::filesystem::path& path, uint64_t max_bytes) {
  int fd = -1;
  // Not blocking: a pipe named like a save, with no writer, reads as empty
  // instead of waiting for one. Files ignore the flag.
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return std::unexpected(describe(errno));
  FdCloser closer{fd};
  struct stat before {};
  if (::fstat(fd, &before) != 0) return std::unexpected(describe(errno));
  if (S_ISDIR(before.st_mode)) return std::unexpected(describe(EISDIR));
  if (!S_ISREG(before.st_mode)) return read_stream(fd, max_bytes);
  const uint64_t size = static_cast<uint64_t>(before.st_size);
  if (size > max_bytes) return std::unexpected(describe(EFBIG));
  FileBytes out;
  out.opened_size_ = size;
  out.opened_mtime_ = modified_ns(before);

  // Mapped, where the guard has room for it.
  if (size > 0) {
    int flags = MAP_PRIVATE;
#  ifdef MAP_POPULATE
    flags |= MAP_POPULATE;  // the whole file is read: its pages are set up in one go
#  endif
    void* at = ::mmap(nullptr, static_cast<std::size_t>(size), PROT_READ, flags, fd, 0);
    if (at != MAP_FAILED) {
      const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
      const std::size_t span = (static_cast<std::size_t>(size) + page - 1) / page * page;
      const auto begin = reinterpret_cast<uintptr_t>(at);
      if (const int guard = claim_guard(begin, begin + span); guard >= 0) {
        out.bytes_ = static_cast<const char*>(at);
        out.size_ = static_cast<std::size_t>(size);
        out.span_ = span;
        out.guard_ = guard;
        out.fd_ = closer.hand_on();
        opened(path);
        return out;
      }
      ::munmap(at, static_cast<std::size_t>(size));
    }
  }

  // Else read into a block of our own.
  opened(path);
  // One byte more than measured: a file that grew meanwhile is seen to.
  const std::size_t room = static_cast<std::size_t>(size) + 1;
  char* block = new_block(room);
  out.bytes_ = block;
  std::size_t used = 0;
  while (used < room) {
    const ssize_t n = ::read(fd, block + used, room - used);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(describe(errno));
    }
    if (n == 0) break;
    used += static_cast<std::size_t>(n);
  }
  struct stat after {};
  const bool measured = ::fstat(fd, &after) == 0;
  out.size_ = std::min<std::size_t>(used, static_cast<std::size_t>(size));
  out.changed_ = used != size || !measured || static_cast<uint64_t>(after.st_size) != size ||
                 modified_ns(after) != out.opened_mtime_;
  return out;
}

std::expected<void, std::string> write_file_synced(const std::filesystem::path& path, std::string_view bytes) {
  int fd = -1;
  do {
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return std::unexpected(describe(errno));

  auto fail = [fd](int err) {
    ::close(fd);
    return std::unexpected(describe(err));
  };
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(errno);
    }
    if (n == 0) return fail(EIO);
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  // The data must be on the disk before the rename makes it the save: a
  // rename that reaches the disk first would leave an empty slot file.
  while (::fsync(fd) != 0) {
    if (errno != EINTR) return fail(errno);
  }
  if (::close(fd) != 0 && errno != EINTR) return std::unexpected(describe(errno));
  return {};
}

std::expected<void, std::string> rename_over(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return std::unexpected(describe(errno));
  return {};
}

std::expected<void, std::string> remove_file(const std::filesystem::path& path) {
  // unlink, not remove: remove takes an empty folder too.
  if (::unlink(path.c_str()) != 0) return std::unexpected(describe(errno));
  return {};
}

std::expected<void, std::string> sync_folder(const std::filesystem::path& folder) {
  const std::filesystem::path dir = folder.empty() ? std::filesystem::path(".") : folder;
  int dfd = -1;
  do {
    dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } while (dfd < 0 && errno == EINTR);
  if (dfd < 0) return std::unexpected(describe(errno));
  int err = 0;
  while (::fsync(dfd) != 0) {
    if (errno == EINTR) continue;
    // Some file systems cannot sync a folder at all; nothing more can be done there.
    if (errno != EINVAL && errno != ENOTSUP) err = errno;
    break;
  }
  ::close(dfd);
  if (err != 0) return std::unexpected(describe(err));
  return {};
}

#endif

FileBytes::FileBytes(FileBytes&& other) noexcept { *this = std::move(other); }

FileBytes& FileBytes::operator=(FileBytes&& other) noexcept {
  if (this != &other) {
    FileBytes gone;
    std::swap(gone.bytes_, bytes_);
    std::swap(gone.size_, size_);
    std::swap(gone.span_, span_);
    std::swap(gone.fd_, fd_);
    std::swap(gone.guard_, guard_);  // `gone` lets go of what this held
    bytes_ = std::exchange(other.bytes_, nullptr);
    size_ = std::exchange(other.size_, 0);
    span_ = std::exchange(other.span_, 0);
    text_ = std::move(other.text_);
    fd_ = std::exchange(other.fd_, -1);
    opened_size_ = other.opened_size_;
    opened_mtime_ = other.opened_mtime_;
    guard_ = std::exchange(other.guard_, -1);
    changed_ = other.changed_;
  }
  return *this;
}

FileBytes::~FileBytes() {
#ifndef _WIN32
  if (span_ != 0) {
    release_guard(guard_);
    ::munmap(const_cast<char*>(bytes_), span_);
    ::close(fd_);
    return;
  }
#endif
  std::free(const_cast<char*>(bytes_));  // a block of our own, or none
}

std::optional<std::string> FileBytes::fault() const {
  if (changed_) return std::string(FILE_CHANGED_TEXT);
#ifndef _WIN32
  if (fd_ < 0) return std::nullopt;
  struct stat now {};
  if (::fstat(fd_, &now) != 0 || static_cast<uint64_t>(now.st_size) != opened_size_ ||
      modified_ns(now) != opened_mtime_)
    return std::string(FILE_CHANGED_TEXT);
  // Torn, yet the same size and time: a page the system could not read.
  if (g_guards[guard_].torn.load(std::memory_order_acquire)) return describe(EIO);
#endif
  return std::nullopt;
}

void set_opened_hook(OpenedHook hook, void* user) {
  g_opened_hook = hook;
  g_opened_user = user;
}

// Locks

FileLock::FileLock(FileLock&& other) noexcept {
#ifdef _WIN32
  handle = std::exchange(other.handle, nullptr);
#else
  fd = std::exchange(other.fd, -1);
#endif
}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    FileLock gone(std::move(*this));
#ifdef _WIN32
    handle = std::exchange(other.handle, nullptr);
#else
    fd = std::exchange(other.fd, -1);
#endif
  }
  return *this;
}

namespace {

// How often a lock held by another is tried again while waiting.
constexpr std::chrono::milliseconds LOCK_RETRY{5};

}  // namespace

#ifdef _WIN32

FileLock::~FileLock() {
  if (handle != nullptr) CloseHandle(static_cast<HANDLE>(handle));  // closing lets the lock go
}

uint64_t process_id() { return static_cast<uint64_t>(GetCurrentProcessId()); }

std::expected<FileLock, LockError> lock_file(const std::filesystem::path& path, LockMode mode,
                                             std::chrono::milliseconds wait, bool create) {
  const HANDLE h = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               create ? OPEN_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE)
    return std::unexpected(LockError{false, std::system_category().message(static_cast<int>(GetLastError()))});
  FileLock lock;
  lock.handle = h;
  const DWORD flags = LOCKFILE_FAIL_IMMEDIATELY | (mode == LockMode::Exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
  const auto until = std::chrono::steady_clock::now() + wait;
  for (;;) {
    OVERLAPPED at{};
    if (LockFileEx(h, flags, 0, 1, 0, &at)) return lock;
    const DWORD err = GetLastError();
    if (err != ERROR_LOCK_VIOLATION && err != ERROR_IO_PENDING)
      return std::unexpected(LockError{false, std::system_category().message(static_cast<int>(err))});
    if (std::chrono::steady_clock::now() >= until) return std::unexpected(LockError{true, {}});
    std::this_thread::sleep_for(LOCK_RETRY);
  }
}

#else

FileLock::~FileLock() {
  if (fd >= 0) ::close(fd);  // closing lets the lock go
}

uint64_t process_id() { return static_cast<uint64_t>(::getpid()); }

std::expected<FileLock, LockError> lock_file(const std::filesystem::path& path, LockMode mode,
                                             std::chrono::milliseconds wait, bool create) {
  FileLock lock;
  do {
    lock.fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0), 0666);
  } while (lock.fd < 0 && errno == EINTR);
  if (lock.fd < 0) return std::unexpected(LockError{false, describe(errno)});
  const int op = (mode == LockMode::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
  const auto until = std::chrono::steady_clock::now() + wait;
  for (;;) {
    if (::flock(lock.fd, op) == 0) return lock;
    const int err = errno;
    if (err != EWOULDBLOCK && err != EINTR) return std::unexpected(LockError{false, describe(err)});
    if (err == EWOULDBLOCK && std::chrono::steady_clock::now() >= until) return std::unexpected(LockError{true, {}});
    if (err == EWOULDBLOCK) std::this_thread::sleep_for(LOCK_RETRY);
  }
}

#endif

// Folders

std::expected<bool, std::string> create_folders_synced(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  // The folders that are missing now, deepest first.
  std::vector<fs::path> missing;
  std::error_code ec;
  for (fs::path p = folder; !p.empty(); p = p.parent_path()) {
    if (fs::exists(p, ec) || ec) break;
    missing.push_back(p);
    if (p == p.parent_path()) break;
  }
  fs::create_directories(folder, ec);
  if (ec) return std::unexpected(ec.message());
  // Each new folder is an entry of its parent; the parents are flushed from
  // the top down, so a folder is on the disk before anything inside it is.
  for (auto it = missing.rbegin(); it != missing.rend(); ++it)
    if (auto s = sync_folder(it->parent_path()); !s) return std::unexpected(s.error());
  return !missing.empty();
}

std::chrono::system_clock::time_point system_time(std::filesystem::file_time_type t) {
  const auto sys = std::chrono::time_point_cast<std::chrono::system_clock::duration>(std::chrono::file_clock::to_sys(t));
  return std::max(sys, std::chrono::system_clock::time_point{});
}

std::optional<std::chrono::system_clock::time_point> modified_time(const std::filesystem::path& path) {
  std::error_code ec;
  const std::filesystem::file_time_type t = std::filesystem::last_write_time(path, ec);
  if (ec) return std::nullopt;
  return system_time(t);
}

}  // namespace engine::platform

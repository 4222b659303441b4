#include "engine/platform_dirs.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "engine/platform_private.hpp"

namespace engine::platform {
namespace {

using detail::errno_text;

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
// Writing, replacing and removing files

#ifdef _WIN32

std::expected<void, std::string> write_file_synced(const std::filesystem::path& path, std::string_view bytes) {
  int fd = -1;
  if (const errno_t e = _wsopen_s(&fd, path.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY | _O_NOINHERIT,
                                  _SH_DENYWR, _S_IREAD | _S_IWRITE);
      e != 0)
    return std::unexpected(errno_text(e));
  while (!bytes.empty()) {
    const unsigned chunk = bytes.size() > (1u << 30) ? (1u << 30) : static_cast<unsigned>(bytes.size());
    const int n = _write(fd, bytes.data(), chunk);
    if (n <= 0) {
      const int err = errno;
      _close(fd);
      return std::unexpected(errno_text(err));
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  if (_commit(fd) != 0) {
    const int err = errno;
    _close(fd);
    return std::unexpected(errno_text(err));
  }
  if (_close(fd) != 0) return std::unexpected(errno_text(errno));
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
  if (_wremove(path.c_str()) != 0) return std::unexpected(errno_text(errno));
  return {};
}

#else

std::expected<void, std::string> write_file_synced(const std::filesystem::path& path, std::string_view bytes) {
  int fd = -1;
  do {
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return std::unexpected(errno_text(errno));

  auto fail = [fd](int err) {
    ::close(fd);
    return std::unexpected(errno_text(err));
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
  if (::close(fd) != 0 && errno != EINTR) return std::unexpected(errno_text(errno));
  return {};
}

std::expected<void, std::string> rename_over(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return std::unexpected(errno_text(errno));
  return {};
}

std::expected<void, std::string> remove_file(const std::filesystem::path& path) {
  // unlink, not remove: remove takes an empty folder too.
  if (::unlink(path.c_str()) != 0) return std::unexpected(errno_text(errno));
  return {};
}

std::expected<void, std::string> sync_folder(const std::filesystem::path& folder) {
  const std::filesystem::path dir = folder.empty() ? std::filesystem::path(".") : folder;
  int dfd = -1;
  do {
    dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } while (dfd < 0 && errno == EINTR);
  if (dfd < 0) return std::unexpected(errno_text(errno));
  int err = 0;
  while (::fsync(dfd) != 0) {
    if (errno == EINTR) continue;
    // Some file systems cannot sync a folder at all; nothing more can be done there.
    if (errno != EINVAL && errno != ENOTSUP) err = errno;
    break;
  }
  ::close(dfd);
  if (err != 0) return std::unexpected(errno_text(err));
  return {};
}

#endif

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

std::expected<std::string, std::string> FileLock::content(std::size_t max_bytes) const {
  return detail::last_lines(static_cast<HANDLE>(handle), max_bytes);
}

std::expected<void, std::string> FileLock::replace_content(std::string_view bytes) {
  const auto h = static_cast<HANDLE>(handle);
  LARGE_INTEGER at{};
  auto failed = [] { return std::unexpected(std::system_category().message(static_cast<int>(GetLastError()))); };
  if (!SetFilePointerEx(h, at, nullptr, FILE_BEGIN)) return failed();
  while (!bytes.empty()) {
    DWORD n = 0;
    const auto want = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    if (!WriteFile(h, bytes.data(), want, &n, nullptr)) return failed();
    bytes.remove_prefix(n);
  }
  if (!SetEndOfFile(h)) return failed();
  return {};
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

std::expected<std::string, std::string> FileLock::content(std::size_t max_bytes) const {
  return detail::last_lines(fd, max_bytes);
}

std::expected<void, std::string> FileLock::replace_content(std::string_view bytes) {
  // One write from the start, then the end cut: a reader without the lock
  // sees whole lines of one note or the other, and at worst a line too many.
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(errno_text(errno));
    }
    done += static_cast<std::size_t>(n);
  }
  if (::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0) return std::unexpected(errno_text(errno));
  return {};
}

uint64_t process_id() { return static_cast<uint64_t>(::getpid()); }

std::expected<FileLock, LockError> lock_file(const std::filesystem::path& path, LockMode mode,
                                             std::chrono::milliseconds wait, bool create) {
  FileLock lock;
  do {
    // Not blocking: a pipe or a device put in the lock file's place must
    // not hold the game in open().
    lock.fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | (create ? O_CREAT : 0), 0666);
  } while (lock.fd < 0 && errno == EINTR);
  if (lock.fd < 0) return std::unexpected(LockError{false, errno_text(errno)});
  const int op = (mode == LockMode::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
  const auto until = std::chrono::steady_clock::now() + wait;
  for (;;) {
    if (::flock(lock.fd, op) == 0) return lock;
    const int err = errno;
    if (err != EWOULDBLOCK && err != EINTR) return std::unexpected(LockError{false, errno_text(err)});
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

std::optional<std::chrono::system_clock::time_point> modified_time(const std::filesystem::path& path) {
  std::error_code ec;
  const std::filesystem::file_time_type t = std::filesystem::last_write_time(path, ec);
  if (ec) return std::nullopt;
  const auto sys = std::chrono::time_point_cast<std::chrono::system_clock::duration>(std::chrono::file_clock::to_sys(t));
  return std::max(sys, std::chrono::system_clock::time_point{});
}

}  // namespace engine::platform

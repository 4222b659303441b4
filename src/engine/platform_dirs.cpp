#include "engine/platform_dirs.hpp"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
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
// Files of our own, replacing and removing files

OwnFile::OwnFile(OwnFile&& other) noexcept
    : path_(std::move(other.path_)),
#ifdef _WIN32
      handle_(std::exchange(other.handle_, nullptr)),
#else
      fd_(std::exchange(other.fd_, -1)),
#endif
      renamed_(other.renamed_),
      keep_(other.keep_) {
}

#ifdef _WIN32

namespace {

std::string last_error_text() { return std::system_category().message(static_cast<int>(GetLastError())); }

}  // namespace

std::expected<OwnFile, OwnFile::Error> OwnFile::create(const std::filesystem::path& path) {
  // Shared for reading alone: while it is open no other process can delete
  // or rename it, which is what holding it means here.
  const HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) return std::unexpected(Error{last_error_text(), false});
  OwnFile f;
  f.path_ = path;
  f.handle_ = h;
  return f;
}

OwnFile::~OwnFile() {
  if (handle_ == nullptr) return;
  const auto h = static_cast<HANDLE>(handle_);
  if (!renamed_ && !keep_) {
    FILE_DISPOSITION_INFO gone{};
    gone.DeleteFile = TRUE;
    (void)SetFileInformationByHandle(h, FileDispositionInfo, &gone, static_cast<DWORD>(sizeof gone));
  }
  CloseHandle(h);
}

std::expected<void, std::string> OwnFile::write_synced(std::string_view bytes) {
  const auto h = static_cast<HANDLE>(handle_);
  while (!bytes.empty()) {
    DWORD n = 0;
    const auto want = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), std::size_t{1} << 30));
    if (!WriteFile(h, bytes.data(), want, &n, nullptr)) return std::unexpected(last_error_text());
    if (n == 0) return std::unexpected(errno_text(EIO));
    bytes.remove_prefix(n);
  }
  if (!FlushFileBuffers(h)) return std::unexpected(last_error_text());
  return {};
}

std::expected<void, std::string> OwnFile::rename_over(const std::filesystem::path& to) {
  // Renamed through its own handle: no moment lets another process take it.
  std::error_code ec;
  const std::wstring name = std::filesystem::absolute(to, ec).wstring();
  if (ec) return std::unexpected(ec.message());
  std::vector<std::byte> buf(sizeof(FILE_RENAME_INFO) + name.size() * sizeof(wchar_t));
  auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buf.data());
  info->ReplaceIfExists = TRUE;
  info->RootDirectory = nullptr;
  info->FileNameLength = static_cast<DWORD>(name.size() * sizeof(wchar_t));
  std::memcpy(info->FileName, name.c_str(), info->FileNameLength);
  const auto h = static_cast<HANDLE>(handle_);
  if (!SetFileInformationByHandle(h, FileRenameInfo, info, static_cast<DWORD>(buf.size())))
    return std::unexpected(last_error_text());
  renamed_ = true;
  path_ = to;
  // On the disk before the call returns, as a write-through move would be.
  if (!FlushFileBuffers(h)) return std::unexpected(last_error_text());
  return {};
}

std::optional<FileStamp> OwnFile::stamp() const { return detail::stamp_of(static_cast<HANDLE>(handle_)); }

bool remove_unheld(const std::filesystem::path& path) {
  const DWORD attrs = GetFileAttributesW(path.c_str());
  if (attrs == INVALID_FILE_ATTRIBUTES || (attrs & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0)
    return false;
  // A file another process holds open for writing cannot be deleted.
  return DeleteFileW(path.c_str()) != 0;
}

// Every move of an OwnFile is flushed where it is made.
std::expected<void, std::string> sync_folder(const std::filesystem::path&) { return {}; }

std::expected<void, std::string> remove_file(const std::filesystem::path& path) {
  if (_wremove(path.c_str()) != 0) return std::unexpected(errno_text(errno));
  return {};
}

#else

std::expected<OwnFile, OwnFile::Error> OwnFile::create(const std::filesystem::path& path) {
  OwnFile f;
  do {
    // New, and never through a link: a name already taken is not ours to write.
    f.fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  } while (f.fd_ < 0 && errno == EINTR);
  if (f.fd_ < 0) return std::unexpected(Error{errno_text(errno), false});
  f.path_ = path;
  // Held at once. A clean-up of another process can take it only in the
  // moment before: then that one removes it (or has), and it is not ours.
  int held = 0;
  do {
    held = ::flock(f.fd_, LOCK_EX | LOCK_NB);
  } while (held != 0 && errno == EINTR);
  if (held != 0 && errno == EWOULDBLOCK) {
    f.keep_ = true;  // the clean-up's now
    return std::unexpected(Error{errno_text(ENOENT), true});
  }
  // Without locks on this file system, no clean-up removes anything either.
  struct stat st {};
  if (::fstat(f.fd_, &st) == 0 && st.st_nlink == 0) {
    f.keep_ = true;
    return std::unexpected(Error{errno_text(ENOENT), true});
  }
  return f;
}

namespace {

// Whether `path` names, without following a link, the file open as `fd`.
bool names(const std::filesystem::path& path, int fd) {
  struct stat by_name {}, by_fd {};
  return ::lstat(path.c_str(), &by_name) == 0 && ::fstat(fd, &by_fd) == 0 && by_name.st_dev == by_fd.st_dev &&
         by_name.st_ino == by_fd.st_ino;
}

}  // namespace

OwnFile::~OwnFile() {
  if (fd_ < 0) return;
  // Only while its name is still its own: what took the name since is not ours.
  if (!renamed_ && !keep_ && names(path_, fd_)) ::unlink(path_.c_str());
  ::close(fd_);  // lets it go
}

std::expected<void, std::string> OwnFile::write_synced(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(errno_text(errno));
    }
    if (n == 0) return std::unexpected(errno_text(EIO));
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  // The data must be on the disk before the rename makes it the save: a
  // rename that reaches the disk first would leave an empty slot file.
  while (::fsync(fd_) != 0) {
    if (errno != EINTR) return std::unexpected(errno_text(errno));
  }
  return {};
}

std::expected<void, std::string> OwnFile::rename_over(const std::filesystem::path& to) {
  if (::rename(path_.c_str(), to.c_str()) != 0) return std::unexpected(errno_text(errno));
  renamed_ = true;
  path_ = to;
  return {};
}

std::optional<FileStamp> OwnFile::stamp() const { return detail::stamp_of(fd_); }

bool remove_unheld(const std::filesystem::path& path) {
  // Looked at before it is opened: a device or a pipe is never opened.
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  int fd = -1;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return false;
  bool gone = false;
  // Held by its writer (or no locks here, so no telling): left alone. Held
  // here, it can be no one's until it is gone: a writer that meets it so
  // gives the name up.
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && names(path, fd)) gone = ::unlink(path.c_str()) == 0;
  ::close(fd);
  return gone;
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

// How often a lock held by another is tried again while waiting: the waits
// are a few milliseconds.
constexpr std::chrono::microseconds LOCK_RETRY{100};

std::string not_own() { return std::string(NOT_OWN_LOCK_TEXT); }

}  // namespace

std::expected<FileLock, LockError> lock_file(const std::filesystem::path& path, LockMode mode,
                                             std::chrono::milliseconds wait, bool create) {
  auto file = open_lock_file(path, create);
  if (!file) return std::unexpected(LockError{false, std::move(file.error())});
  if (auto held = file->lock(mode, wait); !held) return std::unexpected(std::move(held.error()));
  return std::move(*file);
}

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
  if (!SetFilePointerEx(h, at, nullptr, FILE_BEGIN)) return std::unexpected(last_error_text());
  while (!bytes.empty()) {
    DWORD n = 0;
    const auto want = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    if (!WriteFile(h, bytes.data(), want, &n, nullptr)) return std::unexpected(last_error_text());
    bytes.remove_prefix(n);
  }
  if (!SetEndOfFile(h)) return std::unexpected(last_error_text());
  return {};
}

uint64_t process_id() { return static_cast<uint64_t>(GetCurrentProcessId()); }

std::expected<FileLock, std::string> open_lock_file(const std::filesystem::path& path, bool create) {
  // The link itself is opened, never what it points at.
  const HANDLE h = CreateFileW(path.c_str(), GENERIC_READ | (create ? GENERIC_WRITE : 0),
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               create ? OPEN_ALWAYS : OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) return std::unexpected(last_error_text());
  FileLock lock;
  lock.handle = h;
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(h, &info)) return std::unexpected(last_error_text());
  const bool own = (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0 &&
                   info.nNumberOfLinks == 1 && GetFileType(h) == FILE_TYPE_DISK;
  if (!own) return std::unexpected(not_own());
  return lock;
}

std::expected<bool, std::string> FileLock::taken_exclusively() const {
  // No asking without taking here: taken shared and let go at once.
  const auto h = static_cast<HANDLE>(handle);
  OVERLAPPED at{};
  if (LockFileEx(h, LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
    OVERLAPPED same{};
    UnlockFileEx(h, 0, 1, 0, &same);
    return false;
  }
  const DWORD err = GetLastError();
  if (err == ERROR_LOCK_VIOLATION || err == ERROR_IO_PENDING) return true;
  return std::unexpected(std::system_category().message(static_cast<int>(err)));
}

std::expected<void, LockError> FileLock::lock(LockMode mode, std::chrono::milliseconds wait) {
  const auto h = static_cast<HANDLE>(handle);
  const DWORD flags = LOCKFILE_FAIL_IMMEDIATELY | (mode == LockMode::Exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
  const auto until = std::chrono::steady_clock::now() + wait;
  for (;;) {
    OVERLAPPED at{};
    if (LockFileEx(h, flags, 0, 1, 0, &at)) return {};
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
  // may catch lines of both notes, or a line spliced from the two.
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

std::expected<FileLock, std::string> open_lock_file(const std::filesystem::path& path, bool create) {
  // Looked at first: a device or a pipe in its place is never opened, and
  // another file's second name is never written.
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode) || st.st_nlink != 1) return std::unexpected(not_own());
  } else if (errno != ENOENT || !create) {
    return std::unexpected(errno_text(errno));
  }
  FileLock lock;
  const int access = create ? O_RDWR | O_CREAT : O_RDONLY;
  do {
    // Never through a link (a dangling one's target is not made either),
    // and not blocking: whatever took the name meanwhile must not hold the
    // game in open().
    lock.fd = ::open(path.c_str(), access | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0666);
  } while (lock.fd < 0 && errno == EINTR);
  if (lock.fd < 0) return std::unexpected(errno == ELOOP ? not_own() : errno_text(errno));
  // Measured again once open: something else may have taken the name since.
  if (::fstat(lock.fd, &st) != 0) return std::unexpected(errno_text(errno));
  if (!S_ISREG(st.st_mode) || st.st_nlink != 1) return std::unexpected(not_own());
  return lock;
}

namespace {

// One try for the lock: 0, EWOULDBLOCK while another holds it, or the
// system's error. Linux's locks of an open file (as flock's, they belong to
// the open file, not the process) can be asked about without being taken.
int try_lock(int fd, LockMode mode) {
#  ifdef F_OFD_SETLK
  struct flock range {};
  range.l_type = mode == LockMode::Exclusive ? F_WRLCK : F_RDLCK;
  range.l_whence = SEEK_SET;  // the whole file: start 0, length 0
  if (::fcntl(fd, F_OFD_SETLK, &range) == 0) return 0;
  return errno == EACCES || errno == EAGAIN ? EWOULDBLOCK : errno;
#  else
  if (::flock(fd, (mode == LockMode::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0) return 0;
  return errno;
#  endif
}

}  // namespace

std::expected<void, LockError> FileLock::lock(LockMode mode, std::chrono::milliseconds wait) {
  const auto until = std::chrono::steady_clock::now() + wait;
  for (;;) {
    const int err = try_lock(fd, mode);
    if (err == 0) return {};
    if (err == EINTR) continue;
    if (err != EWOULDBLOCK) return std::unexpected(LockError{false, errno_text(err)});
    if (std::chrono::steady_clock::now() >= until) return std::unexpected(LockError{true, {}});
    std::this_thread::sleep_for(LOCK_RETRY);
  }
}

std::expected<bool, std::string> FileLock::taken_exclusively() const {
#  ifdef F_OFD_GETLK
  struct flock range {};
  range.l_type = F_RDLCK;  // would a shared lock be had: only an exclusive holder says no
  range.l_whence = SEEK_SET;
  if (::fcntl(fd, F_OFD_GETLK, &range) != 0) return std::unexpected(errno_text(errno));
  return range.l_type != F_UNLCK;
#  else
  for (;;) {
    if (::flock(fd, LOCK_SH | LOCK_NB) == 0) {
      ::flock(fd, LOCK_UN);
      return false;
    }
    if (errno == EWOULDBLOCK) return true;
    if (errno != EINTR) return std::unexpected(errno_text(errno));
  }
#  endif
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

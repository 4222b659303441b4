// Whole files read for the save list and the loader, while another program
// may write them in place: a file cut short, rewritten, renamed over; a page
// the system cannot give; more files at once than the fault guard has room
// for; a pipe or a device named like a save; files changed too recently to
// trust; the last lines of a lock file; and SIGBUS signals that are none of
// the reader's, which go where they went before the guard came.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/fault_guard.hpp"
#include "engine/file_bytes.hpp"
#include "engine/platform_dirs.hpp"
#include "save_fixture.hpp"

namespace engine::fault_guard {
// Named in a failure, not shown as a byte.
static void PrintTo(Tear t, std::ostream* os) {
  *os << (t == Tear::None ? "None" : t == Tear::Cut ? "Cut" : t == Tear::Unreadable ? "Unreadable" : "?");
}
}  // namespace engine::fault_guard

namespace {

namespace fs = std::filesystem;
namespace platform = engine::platform;
using platform::ReadFault;
using namespace std::chrono_literals;

// Files these tests write have just changed: trusted at once unless a test
// puts the quiet time back.
using save_test::SettleTime;

// The hook on while it lives; the hook's state must outlive it.
struct HookOn {
  platform::OpenedHook hook;
  HookOn(void (*call)(const fs::path&, std::string_view, void*), void* user) : hook{call, user} {
    platform::set_opened_hook(&hook);
  }
  ~HookOn() { platform::set_opened_hook(nullptr); }
  HookOn(const HookOn&) = delete;
  HookOn& operator=(const HookOn&) = delete;
};

class ReadFile : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "tw_read_file_XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    file_ = dir_ / "slot1.json";
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // Three pages and more of one letter, a day old: a write now gives the
  // file another time, whatever the clock's granularity.
  void write_old(char letter = 'a', std::size_t size = 3 * 4096 + 500) {
    std::ofstream(file_, std::ios::binary | std::ios::trunc) << std::string(size, letter);
    fs::last_write_time(file_, fs::file_time_type::clock::now() - std::chrono::hours(24));
  }

  static std::string copy_of(const platform::FileBytes& bytes) { return std::string(bytes.view()); }
  // Whether this run maps files under the guard: not where a sanitizer
  // keeps SIGBUS to itself (handle_sigbus=2), which files read into memory.
  bool guarded() {
    write_old();
    const auto bytes = platform::read_file(file_);
    return bytes && bytes->mapped();
  }
  static std::optional<ReadFault::Kind> kind_of(const platform::FileBytes& bytes) {
    const auto f = bytes.fault();
    return f ? std::optional(f->kind) : std::nullopt;
  }

  const SettleTime quiet_at_once_{0ms};
  fs::path dir_;
  fs::path file_;
};

const std::string CHANGED(platform::FILE_CHANGED_TEXT);

TEST_F(ReadFile, AFileCutShortUnderTheReaderReadsAsZerosAndSaysItChanged) {
  if (!guarded()) GTEST_SKIP() << "SIGBUS is kept by another handler in this run: nothing is mapped";
  write_old();
  const auto bytes = platform::read_file(file_);
  ASSERT_TRUE(bytes.has_value()) << bytes.error();
  ASSERT_EQ(bytes->view().size(), 3u * 4096 + 500);
  EXPECT_TRUE(bytes->mapped());
  ASSERT_EQ(bytes->fault(), std::nullopt);
  const uint64_t faults = engine::fault_guard::faults_taken();
  fs::resize_file(file_, 100);
  // Every byte read again, past the new end too: a mapping would fault there.
  const std::string seen = copy_of(*bytes);
  EXPECT_EQ(seen.find_first_not_of(std::string("a\0", 2)), std::string::npos)
      << "old bytes, or zeros where the file was cut";
  EXPECT_EQ(seen.back(), '\0');
  EXPECT_EQ(engine::fault_guard::faults_taken(), faults + 1);
  ASSERT_TRUE(bytes->fault().has_value());
  EXPECT_EQ(bytes->fault()->kind, ReadFault::Kind::Changed);
  EXPECT_EQ(bytes->fault()->text, CHANGED);
}

TEST_F(ReadFile, AFileWrittenInPlaceSaysItChanged) {
  struct Case {
    const char* name;
    void (*write)(const fs::path&);
  };
  const Case cases[] = {
      {"the same length of other bytes",
       [](const fs::path& f) {
         const int fd = ::open(f.c_str(), O_WRONLY | O_CLOEXEC);
         ASSERT_GE(fd, 0);
         ASSERT_EQ(::pwrite(fd, "bbbb", 4, 5000), 4);
         ::close(fd);
       }},
      {"cut to nothing and filled again, longer",
       [](const fs::path& f) { std::ofstream(f, std::ios::binary | std::ios::trunc) << std::string(20000, 'c'); }},
      {"grown at its end",
       [](const fs::path& f) { std::ofstream(f, std::ios::binary | std::ios::app) << "more"; }},
      // Size and modification time as they were: only the status-change
      // time, which no program can put back, tells.
      {"cut, filled again to the same length, its times put back",
       [](const fs::path& f) {
         struct stat before {};
         ASSERT_EQ(::stat(f.c_str(), &before), 0);
         const std::string other(static_cast<std::size_t>(before.st_size), 'z');
         std::ofstream(f, std::ios::binary | std::ios::trunc) << other;
         const struct timespec times[2] = {before.st_atim, before.st_mtim};
         ASSERT_EQ(::utimensat(AT_FDCWD, f.c_str(), times, 0), 0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_old();
    // Where the file system keeps whole seconds, a rewrite within the second
    // of the last change may leave even the status time as it was: there the
    // quiet rule is what holds the file back.
    const bool whole_seconds = platform::file_stamp(file_)->changed_ns % 1'000'000'000 == 0;
    const SettleTime settle(whole_seconds ? platform::SETTLE_TIME : 0ms);
    const auto bytes = platform::read_file(file_);
    ASSERT_TRUE(bytes.has_value());
    c.write(file_);
    (void)copy_of(*bytes);
    const auto kind = kind_of(*bytes);
    // Read into memory (where a sanitizer keeps SIGBUS), the bytes were whole
    // before the writer came.
    if (whole_seconds)
      EXPECT_TRUE(kind == ReadFault::Kind::BeingWritten || (bytes->mapped() && kind == ReadFault::Kind::Changed));
    else if (bytes->mapped()) EXPECT_EQ(kind, ReadFault::Kind::Changed);
    else EXPECT_EQ(kind, std::nullopt);
  }
}

// The way the game saves: a finished file renamed over the old one. The
// reader keeps the file it opened, whole.
TEST_F(ReadFile, AFileRenamedOverKeepsTheBytesItHad) {
  write_old('a');
  const auto bytes = platform::read_file(file_);
  ASSERT_TRUE(bytes.has_value());
  std::ofstream(dir_ / "new.json", std::ios::binary) << std::string(9000, 'n');
  fs::rename(dir_ / "new.json", file_);
  EXPECT_EQ(copy_of(*bytes), std::string(3 * 4096 + 500, 'a'));
  EXPECT_EQ(bytes->fault(), std::nullopt);
}

// More files at once than the guard has room for: the ones past it are read
// into memory of their own, which a writer cannot reach once read.
TEST_F(ReadFile, MoreFilesAtOnceThanTheGuardHoldsAreAllWholeOrSaySo) {
  if (!guarded()) GTEST_SKIP() << "SIGBUS is kept by another handler in this run: nothing is mapped";
  write_old('a');
  const std::string whole(3 * 4096 + 500, 'a');
  std::vector<platform::FileBytes> held;
  for (int k = 0; k < 100; ++k) {
    auto bytes = platform::read_file(file_);
    ASSERT_TRUE(bytes.has_value()) << k;
    ASSERT_EQ(copy_of(*bytes), whole) << k;
    held.push_back(std::move(*bytes));
  }
  int mapped = 0;
  for (const platform::FileBytes& bytes : held) mapped += bytes.mapped() ? 1 : 0;
  EXPECT_EQ(mapped, engine::fault_guard::SLOTS);
  fs::resize_file(file_, 10);
  for (const platform::FileBytes& bytes : held) {
    const std::string now = copy_of(bytes);
    if (bytes.mapped()) {
      EXPECT_EQ(kind_of(bytes), ReadFault::Kind::Changed);
    } else {
      EXPECT_EQ(now, whole);
      EXPECT_EQ(bytes.fault(), std::nullopt);
    }
  }
  // Let go, every slot of the guard takes a file again.
  held.clear();
  write_old('d');
  auto again = platform::read_file(file_);
  ASSERT_TRUE(again.has_value());
  EXPECT_TRUE(again->mapped());
  fs::resize_file(file_, 0);
  EXPECT_EQ(copy_of(*again), std::string(again->view().size(), '\0'));
  EXPECT_EQ(kind_of(*again), ReadFault::Kind::Changed);
}

// What is no file is never read: a device has no end (/dev/zero gave 256
// MiB of zeros per look), a pipe no save. Each fails at once with what it is.
TEST_F(ReadFile, WhatIsNoFileFailsAtOnceUnread) {
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> make;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"a pipe", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "Is a pipe, not a file"},
      {"a link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }, "Is a device, not a file"},
      {"a link to /dev/urandom", [](const fs::path& p) { fs::create_symlink("/dev/urandom", p); },
       "Is a device, not a file"},
      {"a folder", [](const fs::path& p) { fs::create_directory(p); }, "Is a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::error_code ec;
    fs::remove_all(file_, ec);
    c.make(file_);
    const auto bytes = platform::read_file(file_, uint64_t{256} << 20);
    ASSERT_FALSE(bytes.has_value());
    EXPECT_EQ(bytes.error(), c.text);
  }
}

// The last lines of a lock file's note: never more than asked for, whatever
// the file's size against the bound, and only whole lines.
TEST_F(ReadFile, TheLastLinesAreTheWholeLinesThatFitTheirBound) {
  struct Case {
    std::string content;
    std::size_t max;
    std::string want;
  };
  const std::vector<Case> cases = {
      {"a\nbbbb\n", 8, "a\nbbbb\n"},  // fits with room to spare
      {"a\nbbbb\n", 7, "a\nbbbb\n"},  // fits exactly
      {"a\nbbbb\n", 6, "bbbb\n"},      // one byte over: the first line goes
      {"ab\nbbbb\n", 6, "bbbb\n"},     // two over
      {"a\nbbbb\n", 5, "bbbb\n"},      // the window starts on a line's start
      {"a\nbbbb\n", 4, ""},            // no whole line fits
      {"", 4, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.content.size() << " bytes, at most " << c.max);
    std::ofstream(file_, std::ios::binary | std::ios::trunc) << c.content;
    auto lock = platform::open_lock_file(file_, false);
    ASSERT_TRUE(lock.has_value()) << lock.error();
    const auto lines = lock->content(c.max);
    ASSERT_TRUE(lines.has_value()) << lines.error();
    EXPECT_EQ(*lines, c.want);
    EXPECT_LE(lines->size(), c.max);
  }
}

// ---------------------------------------------------------------------------
// What tore a mapping, told apart where the fault is taken: a cut (the fault
// at or past the file's end) is a changed file; a page the system could not
// give, within a file that measures as it did, is the system's input/output
// error.

struct Tearing {
  fs::path empty;  // a file of no bytes, to map over the reader's pages
  bool cut = false;
  int runs = 0;
};

void tear_when_opened(const fs::path& path, std::string_view mapped, void* user) {
  auto* t = static_cast<Tearing*>(user);
  if (mapped.empty() || path.filename() != "slot1.json") return;
  ++t->runs;
  if (t->cut) {
    fs::resize_file(path, 0);
    return;
  }
  // The reader's pages now fault within the file's size, as a page of a
  // failing disk does: they map a file with nothing in it.
  const int fd = ::open(t->empty.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  void* over = ::mmap(const_cast<char*>(mapped.data()), mapped.size(), PROT_READ, MAP_PRIVATE | MAP_FIXED, fd, 0);
  ASSERT_NE(over, MAP_FAILED);
  ::close(fd);
}

TEST_F(ReadFile, ACutIsAChangedFileAndAPageTheSystemCannotGiveIsAnInputOutputError) {
  if (!guarded()) GTEST_SKIP() << "SIGBUS is kept by another handler in this run: nothing is mapped";
  struct Case {
    const char* name;
    bool cut;
    ReadFault expected;
  };
  const Case cases[] = {
      {"cut short", true, {ReadFault::Kind::Changed, CHANGED, std::nullopt}},
      {"a page unreadable", false,
       {ReadFault::Kind::Failed, std::generic_category().message(EIO), std::nullopt}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_old();
    Tearing t{dir_ / "empty", c.cut, 0};
    std::ofstream(t.empty, std::ios::binary | std::ios::trunc).flush();
    const HookOn on(tear_when_opened, &t);
    const uint64_t faults = engine::fault_guard::faults_taken();
    const auto bytes = platform::read_file(file_);
    ASSERT_TRUE(bytes.has_value());
    ASSERT_EQ(t.runs, 1);
    ASSERT_TRUE(bytes->mapped());
    EXPECT_EQ(copy_of(*bytes), std::string(3 * 4096 + 500, '\0'));
    EXPECT_EQ(engine::fault_guard::faults_taken(), faults + 1);
    EXPECT_EQ(bytes->fault(), c.expected);
  }
}

// The verdict itself, as the handler gives it on a mapping armed here. Read
// through read_file, a cut also changes the file's size, which the reader
// sees before it asks the guard: only this tells a wrong verdict.
TEST_F(ReadFile, TheGuardCallsAFaultPastTheEndACutAndOneWithinTheFileAnUnreadablePage) {
  using engine::fault_guard::Tear;
  if (!engine::fault_guard::handling())
    GTEST_SKIP() << "SIGBUS is kept by another handler in this run: nothing is armed";
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  struct Case {
    const char* name;
    bool cut;
    Tear expected;
  };
  const Case cases[] = {
      {"cut short before the page read", true, Tear::Cut},
      {"a page within the file unreadable", false, Tear::Unreadable},
  };
  // The slot released and the pages unmapped whichever way a case ends.
  struct Armed {
    const volatile char* at = nullptr;
    std::size_t span = 0;
    int fd = -1;
    std::optional<int> slot;
    ~Armed() {
      if (slot) engine::fault_guard::release(*slot);
      if (at != nullptr) ::munmap(const_cast<char*>(at), span);
      if (fd >= 0) ::close(fd);
    }
  };
  const fs::path empty = dir_ / "empty";
  std::ofstream(empty, std::ios::binary | std::ios::trunc).flush();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Two pages: the second is past the end once the file is cut into the first.
    write_old('a', 2 * page);
    Armed armed;
    armed.span = 2 * page;
    armed.fd = ::open(file_.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(armed.fd, 0);
    void* at = ::mmap(nullptr, armed.span, PROT_READ, MAP_PRIVATE, armed.fd, 0);
    ASSERT_NE(at, MAP_FAILED);
    armed.at = static_cast<const volatile char*>(at);
    armed.slot = engine::fault_guard::claim(at, armed.span, armed.fd);
    ASSERT_TRUE(armed.slot.has_value());
    EXPECT_EQ(engine::fault_guard::torn(*armed.slot), Tear::None);
    if (c.cut) {
      ASSERT_EQ(::ftruncate(armed.fd, static_cast<off_t>(page / 2)), 0);
    } else {
      // The file keeps its size; its pages map a file with nothing in it.
      const int over_fd = ::open(empty.c_str(), O_RDONLY | O_CLOEXEC);
      ASSERT_GE(over_fd, 0);
      void* over = ::mmap(at, armed.span, PROT_READ, MAP_PRIVATE | MAP_FIXED, over_fd, 0);
      ::close(over_fd);
      ASSERT_EQ(over, at);
    }
    const uint64_t faults = engine::fault_guard::faults_taken();
    const char seen = armed.at[page];  // faults, and is read again over zeros
    EXPECT_EQ(seen, '\0');
    EXPECT_EQ(engine::fault_guard::faults_taken(), faults + 1);
    EXPECT_EQ(engine::fault_guard::torn(*armed.slot), c.expected);
  }
}

// ---------------------------------------------------------------------------
// Files changed too recently to trust

// A stamp of a made-up file whose status changed `ago` before `at`.
platform::FileStamp stamp_changed(const platform::Moment& at, std::chrono::nanoseconds ago, uint64_t inode) {
  platform::FileStamp s;
  s.size = 1000;
  s.modified_ns = 0;  // any: a tool may have set it
  s.changed_ns = std::chrono::duration_cast<std::chrono::nanoseconds>(at.wall.time_since_epoch() - ago).count();
  s.device = 0xFEED;
  s.inode = inode;
  return s;
}

TEST(QuietFiles, AFileIsTrustedOnceItsStatusHasNotChangedForTheSettleTime) {
  const SettleTime settle(1000ms);
  const platform::Moment at = platform::Moment::now();
  struct Case {
    const char* name;
    std::chrono::nanoseconds ago;
    std::optional<std::chrono::nanoseconds> wait;  // until trusted; none: trusted now
  };
  // Whole seconds: a file system that keeps no more than that (a time that
  // ends in no nanoseconds) may stamp a change up to two seconds late.
  const auto whole = [&](std::chrono::seconds s) {
    const auto wall = std::chrono::duration_cast<std::chrono::nanoseconds>(at.wall.time_since_epoch());
    return wall - std::chrono::duration_cast<std::chrono::seconds>(wall) + s;
  };
  const Case cases[] = {
      {"changed now", 1ns, 999'999'999ns},
      {"changed 0.4 s ago", 400ms, 600ms},
      {"changed 1.2 s ago", 1200ms, std::nullopt},
      {"changed a day ago", 24h, std::nullopt},
      {"whole seconds, 2 s ago", whole(2s), 3s - whole(2s)},
      {"whole seconds, 3 s ago", whole(3s), std::nullopt},
  };
  uint64_t inode = 1000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto until = platform::unsettled_until(stamp_changed(at, c.ago, ++inode), at);
    ASSERT_EQ(until.has_value(), c.wait.has_value());
    if (c.wait) {
      EXPECT_EQ(*until - at.steady, *c.wait);
    }
  }
}

// The clock was put back, or another machine stamped the file: a time ahead
// of now holds the file back only until it has been seen unchanged for the
// settle time.
TEST(QuietFiles, ATimeAheadOfTheClockHoldsAFileBackOnlyUntilItIsSeenUnchangedThatLong) {
  const SettleTime settle(1000ms);
  const platform::Moment first = platform::Moment::now();
  const platform::FileStamp ahead = stamp_changed(first, -std::chrono::hours(5), 7001);
  const auto until = platform::unsettled_until(ahead, first);
  ASSERT_TRUE(until.has_value());
  EXPECT_EQ(*until, first.steady + 1s);
  const platform::Moment later{first.wall + 500ms, first.steady + 500ms};
  EXPECT_EQ(platform::unsettled_until(ahead, later), first.steady + 1s);
  const platform::Moment past{first.wall + 1s, first.steady + 1s};
  EXPECT_EQ(platform::unsettled_until(ahead, past), std::nullopt);
  // Changed again (still ahead): a new wait from when it was seen so.
  platform::FileStamp again = ahead;
  again.size += 1;
  EXPECT_EQ(platform::unsettled_until(again, past), past.steady + 1s);
}

TEST_F(ReadFile, AFileChangedAMomentAgoIsBeingWrittenUntilItHasBeenQuiet) {
  const SettleTime settle(200ms);
  std::ofstream(file_, std::ios::binary | std::ios::trunc) << std::string(5000, 'q');
  // The quiet time of this file: longer where its file system keeps whole seconds.
  const auto stamp = platform::file_stamp(file_);
  ASSERT_TRUE(stamp.has_value());
  const std::chrono::nanoseconds quiet = platform::quiet_time(*stamp);
  {
    const auto bytes = platform::read_file(file_);
    ASSERT_TRUE(bytes.has_value());
    (void)copy_of(*bytes);
    const auto fault = bytes->fault();
    ASSERT_TRUE(fault.has_value());
    EXPECT_EQ(fault->kind, ReadFault::Kind::BeingWritten);
    EXPECT_EQ(fault->text, platform::FILE_BEING_WRITTEN_TEXT);
    ASSERT_TRUE(fault->quiet_at.has_value());
    EXPECT_LE(*fault->quiet_at, std::chrono::steady_clock::now() + quiet);
    std::this_thread::sleep_until(*fault->quiet_at + 10ms);
  }
  const auto bytes = platform::read_file(file_);
  ASSERT_TRUE(bytes.has_value());
  EXPECT_EQ(bytes->fault(), std::nullopt);
}

TEST_F(ReadFile, AFileKnownWholeIsTrustedAtOnceUntilAnotherChangesIt) {
  const SettleTime settle(1000ms);
  std::ofstream(dir_ / "new.json", std::ios::binary) << std::string(5000, 'n');
  fs::rename(dir_ / "new.json", file_);
  const auto stamp = platform::file_stamp(file_);
  ASSERT_TRUE(stamp.has_value());
  EXPECT_TRUE(platform::unsettled_until(*stamp).has_value());
  platform::trust_whole(*stamp);
  EXPECT_EQ(platform::unsettled_until(*stamp), std::nullopt);
  const auto bytes = platform::read_file(file_);
  ASSERT_TRUE(bytes.has_value());
  EXPECT_EQ(bytes->fault(), std::nullopt);
  std::ofstream(file_, std::ios::binary | std::ios::app) << "x";
  EXPECT_TRUE(platform::unsettled_until(*platform::file_stamp(file_)).has_value());
}

// ---------------------------------------------------------------------------
// SIGBUS signals that are not the guard's

// A previous disposition, set before the guard is installed.
enum class Before : uint8_t { Default, Ignore, Handler, InfoHandler };
// How the SIGBUS comes.
enum class Comes : uint8_t {
  OtherMappingCut,  // a fault in a mapping the guard never armed
  Raised,           // sent by the process to itself (SI_TKILL)
  MemoryErrorNotice,  // BUS_MCEERR_AO: asynchronous, comes once
  Timer,            // SI_TIMER
  AsyncIo,          // SI_ASYNCIO
};

extern "C" void exit_plain(int) { ::_exit(42); }
extern "C" void exit_with_code(int, siginfo_t* info, void*) { ::_exit(100 + info->si_code); }

void set_before(Before b) {
  struct sigaction a {};
  sigemptyset(&a.sa_mask);
  switch (b) {
    case Before::Default: a.sa_handler = SIG_DFL; break;
    case Before::Ignore: a.sa_handler = SIG_IGN; break;
    case Before::Handler: a.sa_handler = exit_plain; break;
    case Before::InfoHandler:
      a.sa_sigaction = exit_with_code;
      a.sa_flags = SA_SIGINFO;
      break;
  }
  ::sigaction(SIGBUS, &a, nullptr);
}

// A SIGBUS with the given code, sent to this thread as the system would.
void queue_bus(int code) {
  siginfo_t info{};
  info.si_signo = SIGBUS;
  info.si_code = code;
  info.si_pid = ::getpid();
  info.si_uid = ::getuid();
  ::syscall(SYS_rt_tgsigqueueinfo, ::getpid(), ::gettid(), SIGBUS, &info);
}

void bring(Comes c, const fs::path& file) {
  switch (c) {
    case Comes::OtherMappingCut: {
      const int fd = ::open(file.c_str(), O_RDWR);
      const auto* at = static_cast<const volatile char*>(::mmap(nullptr, 3 * 4096, PROT_READ, MAP_PRIVATE, fd, 0));
      (void)::ftruncate(fd, 0);
      (void)at[2 * 4096];  // faults
      break;
    }
    case Comes::Raised: std::raise(SIGBUS); break;
    case Comes::MemoryErrorNotice: queue_bus(BUS_MCEERR_AO); break;
    case Comes::Timer: queue_bus(SI_TIMER); break;
    case Comes::AsyncIo: queue_bus(SI_ASYNCIO); break;
  }
}

int code_of(Comes c) {
  switch (c) {
    case Comes::OtherMappingCut: return BUS_ADRERR;
    case Comes::Raised: return SI_TKILL;
    case Comes::MemoryErrorNotice: return BUS_MCEERR_AO;
    case Comes::Timer: return SI_TIMER;
    case Comes::AsyncIo: return SI_ASYNCIO;
  }
  return 0;
}

// Whether this run lets SIGBUS be handled by anyone but a sanitizer that
// keeps it (handle_sigbus=2): tried and put back, the guard not installed.
bool sigbus_settable() {
  struct sigaction probe {}, old {}, now {};
  probe.sa_handler = exit_plain;
  sigemptyset(&probe.sa_mask);
  if (::sigaction(SIGBUS, &probe, &old) != 0) return false;
  ::sigaction(SIGBUS, nullptr, &now);
  ::sigaction(SIGBUS, &old, nullptr);
  return (now.sa_flags & SA_SIGINFO) == 0 && now.sa_handler == exit_plain;
}

// In a child of its own: the disposition before, the guard installed by a
// read, then the signal. Survivors exit 0.
void run_case(Before b, Comes c, const fs::path& file) {
  set_before(b);
  const auto bytes = platform::read_file(file);  // the guard in place
  if (!bytes || !bytes->mapped()) ::_exit(7);
  bring(c, file);
  ::_exit(0);
}

TEST_F(ReadFile, ASignalThatIsNotTheGuardsGoesWhereItWentBefore) {
  if (!sigbus_settable()) GTEST_SKIP() << "SIGBUS is kept by another handler in this run";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    Before before;
    Comes comes;
    const char* name;
  };
  const Case cases[] = {
      {Before::Default, Comes::OtherMappingCut, "default, another mapping cut"},
      {Before::Default, Comes::Raised, "default, raised"},
      {Before::Default, Comes::MemoryErrorNotice, "default, memory-error notice"},
      {Before::Default, Comes::Timer, "default, timer"},
      {Before::Default, Comes::AsyncIo, "default, asynchronous I/O"},
      {Before::Ignore, Comes::OtherMappingCut, "ignored, another mapping cut"},
      {Before::Ignore, Comes::Raised, "ignored, raised"},
      {Before::Ignore, Comes::Timer, "ignored, timer"},
      {Before::Ignore, Comes::MemoryErrorNotice, "ignored, memory-error notice"},
      {Before::Handler, Comes::OtherMappingCut, "a handler, another mapping cut"},
      {Before::Handler, Comes::Timer, "a handler, timer"},
      {Before::InfoHandler, Comes::OtherMappingCut, "a handler with details, another mapping cut"},
      {Before::InfoHandler, Comes::Raised, "a handler with details, raised"},
      {Before::InfoHandler, Comes::MemoryErrorNotice, "a handler with details, memory-error notice"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_old();
    switch (c.before) {
      case Before::Default: EXPECT_EXIT(run_case(c.before, c.comes, file_), ::testing::KilledBySignal(SIGBUS), ""); break;
      case Before::Ignore:
        // What comes once is ignored still; a fault comes again and ends it.
        if (c.comes == Comes::OtherMappingCut)
          EXPECT_EXIT(run_case(c.before, c.comes, file_), ::testing::KilledBySignal(SIGBUS), "");
        else
          EXPECT_EXIT(run_case(c.before, c.comes, file_), ::testing::ExitedWithCode(0), "");
        break;
      case Before::Handler: EXPECT_EXIT(run_case(c.before, c.comes, file_), ::testing::ExitedWithCode(42), ""); break;
      case Before::InfoHandler:
        EXPECT_EXIT(run_case(c.before, c.comes, file_), ::testing::ExitedWithCode(100 + code_of(c.comes)), "");
        break;
    }
  }
}

// The previous handler runs as the system would have run it: with its own
// mask, and reset to the default first when it asked to be called once.
extern "C" void report_mask(int) {
  sigset_t now;
  ::pthread_sigmask(SIG_BLOCK, nullptr, &now);
  ::_exit(sigismember(&now, SIGUSR2) == 1 ? 44 : 45);
}
extern "C" void return_once(int) {}

TEST_F(ReadFile, APreviousHandlerRunsWithItsMaskAndItsResetOnDelivery) {
  if (!sigbus_settable()) GTEST_SKIP() << "SIGBUS is kept by another handler in this run";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  write_old();
  EXPECT_EXIT(
      {
        struct sigaction a {};
        a.sa_handler = report_mask;
        sigemptyset(&a.sa_mask);
        sigaddset(&a.sa_mask, SIGUSR2);
        ::sigaction(SIGBUS, &a, nullptr);
        const auto bytes = platform::read_file(file_);
        if (!bytes || !bytes->mapped()) ::_exit(7);
        std::raise(SIGBUS);
        ::_exit(0);
      },
      ::testing::ExitedWithCode(44), "");
  EXPECT_EXIT(
      {
        struct sigaction a {};
        a.sa_handler = return_once;
        a.sa_flags = SA_RESETHAND;
        sigemptyset(&a.sa_mask);
        ::sigaction(SIGBUS, &a, nullptr);
        const auto bytes = platform::read_file(file_);
        if (!bytes || !bytes->mapped()) ::_exit(7);
        std::raise(SIGBUS);  // the handler, once
        if (engine::fault_guard::handling()) ::_exit(8);  // the default is back, not the guard
        std::raise(SIGBUS);  // the default
        ::_exit(0);
      },
      ::testing::KilledBySignal(SIGBUS), "");
}

// A handler installed after the guard (a library, a sanitizer) takes the
// faults from then on: files are read into memory, never mapped unguarded.
TEST_F(ReadFile, AHandlerInstalledAfterTheGuardMakesFilesReadIntoMemory) {
  if (!guarded()) GTEST_SKIP() << "SIGBUS is kept by another handler in this run: nothing is mapped";
  struct sigaction guard {};
  ASSERT_EQ(::sigaction(SIGBUS, nullptr, &guard), 0);
  struct sigaction other {};
  other.sa_handler = exit_plain;
  sigemptyset(&other.sa_mask);
  ASSERT_EQ(::sigaction(SIGBUS, &other, nullptr), 0);
  const auto bytes = platform::read_file(file_);
  const bool handling = engine::fault_guard::handling();
  ASSERT_EQ(::sigaction(SIGBUS, &guard, nullptr), 0);  // the guard back for the tests after this one
  ASSERT_TRUE(bytes.has_value());
  EXPECT_FALSE(bytes->mapped());
  EXPECT_FALSE(handling);
  EXPECT_EQ(copy_of(*bytes), std::string(3 * 4096 + 500, 'a'));
  EXPECT_TRUE(engine::fault_guard::handling());
}

}  // namespace

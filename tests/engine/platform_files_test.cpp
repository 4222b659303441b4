// Whole files read for the save list and the loader, while another program
// may write them in place: a file cut short, rewritten, renamed over; more
// files at once than the fault guard has room for; a pipe named like a save;
// and faults that are none of the reader's, which still end the process.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/platform_dirs.hpp"

namespace {

namespace fs = std::filesystem;
namespace platform = engine::platform;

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

  fs::path dir_;
  fs::path file_;
};

const std::string CHANGED(platform::FILE_CHANGED_TEXT);

TEST_F(ReadFile, AFileCutShortUnderTheReaderReadsAsZerosAndSaysItChanged) {
  write_old();
  const auto bytes = platform::read_file(file_);
  ASSERT_TRUE(bytes.has_value()) << bytes.error();
  ASSERT_EQ(bytes->view().size(), 3u * 4096 + 500);
  ASSERT_EQ(bytes->fault(), std::nullopt);
  fs::resize_file(file_, 100);
  // Every byte read again, past the new end too: a mapping would fault there.
  const std::string seen = copy_of(*bytes);
  EXPECT_EQ(seen.find_first_not_of(std::string("a\0", 2)), std::string::npos)
      << "old bytes, or zeros where the file was cut";
  EXPECT_EQ(seen.back(), '\0');
  EXPECT_EQ(bytes->fault(), CHANGED);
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
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_old();
    const auto bytes = platform::read_file(file_);
    ASSERT_TRUE(bytes.has_value());
    c.write(file_);
    (void)copy_of(*bytes);
    EXPECT_EQ(bytes->fault(), CHANGED);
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
  write_old('a');
  const std::string whole(3 * 4096 + 500, 'a');
  std::vector<platform::FileBytes> held;
  for (int k = 0; k < 100; ++k) {
    auto bytes = platform::read_file(file_);
    ASSERT_TRUE(bytes.has_value()) << k;
    ASSERT_EQ(copy_of(*bytes), whole) << k;
    held.push_back(std::move(*bytes));
  }
  fs::resize_file(file_, 10);
  int changed = 0;
  for (const platform::FileBytes& bytes : held) {
    const std::string now = copy_of(bytes);
    if (bytes.fault() == CHANGED) ++changed;
    else EXPECT_EQ(now, whole);
  }
  EXPECT_GT(changed, 0);
  EXPECT_LT(changed, 100);
  // Let go, every slot of the guard takes a file again.
  held.clear();
  write_old('d');
  auto again = platform::read_file(file_);
  ASSERT_TRUE(again.has_value());
  fs::resize_file(file_, 0);
  EXPECT_EQ(copy_of(*again), std::string(again->view().size(), '\0'));
  EXPECT_EQ(again->fault(), CHANGED);
}

TEST_F(ReadFile, APipeNamedLikeASaveReadsAsEmptyWithoutWaiting) {
  ASSERT_EQ(::mkfifo(file_.c_str(), 0600), 0);
  const auto bytes = platform::read_file(file_);
  ASSERT_TRUE(bytes.has_value()) << bytes.error();
  EXPECT_TRUE(bytes->view().empty());
}

// The guard takes the faults of the files it read and nothing else: a
// mapping of another's cut short, or a SIGBUS sent to the process, still
// ends it as before.
bool did_not_survive(int status) { return !(WIFEXITED(status) && WEXITSTATUS(status) == 0); }

TEST_F(ReadFile, OtherBusFaultsStillEndTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  write_old();
  EXPECT_EXIT(
      {
        (void)platform::read_file(file_);  // the guard is in place
        const int fd = ::open(file_.c_str(), O_RDONLY);
        const auto* at = static_cast<const volatile char*>(::mmap(nullptr, 3 * 4096, PROT_READ, MAP_PRIVATE, fd, 0));
        ::ftruncate(::open(file_.c_str(), O_WRONLY), 0);
        std::exit(at[2 * 4096] == 0 ? 0 : 0);  // the read faults before the exit
      },
      did_not_survive, "");
  EXPECT_EXIT(
      {
        (void)platform::read_file(file_);
        std::raise(SIGBUS);
        std::exit(0);
      },
      did_not_survive, "");
}

}  // namespace

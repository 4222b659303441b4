// Shared by the save tests: a private configuration folder per test and a
// real new game to save.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include <stdlib.h>

#include "data/airports.hpp"
#include "engine/file_bytes.hpp"
#include "engine/state.hpp"
#include "game_fixture.hpp"

namespace save_test {

// Another quiet time while it lives (zero: every file trusted at once, as
// the files a test writes have all just changed).
struct SettleTime {
  explicit SettleTime(std::chrono::milliseconds t) { engine::platform::set_settle_time(t); }
  ~SettleTime() { engine::platform::set_settle_time(engine::platform::SETTLE_TIME); }
  SettleTime(const SettleTime&) = delete;
  SettleTime& operator=(const SettleTime&) = delete;
};

// Points XDG_CONFIG_HOME at a fresh temporary folder for the fixture's life
// and puts everything back (and removes the folder) afterwards. The files a
// test writes are trusted at once: a test of the quiet time sets its own.
class ConfigHomeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::platform::set_settle_time(std::chrono::milliseconds(0));
    old_xdg_ = env("XDG_CONFIG_HOME");
    old_home_ = env("HOME");
    std::string tmpl = (std::filesystem::temp_directory_path() / "tw_save_XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    root_ = tmpl;
    ::setenv("XDG_CONFIG_HOME", root_.c_str(), 1);
  }
  void TearDown() override {
    engine::platform::set_settle_time(engine::platform::SETTLE_TIME);
    restore("XDG_CONFIG_HOME", old_xdg_);
    restore("HOME", old_home_);
    std::error_code ec;
    std::filesystem::permissions(root_, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(root_, ec);
  }

  const std::filesystem::path& root() const { return root_; }
  std::filesystem::path saves() const { return root_ / "tarnwick" / "saves"; }

  static std::optional<std::string> env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::optional<std::string>(v) : std::nullopt;
  }
  static void restore(const char* name, const std::optional<std::string>& v) {
    if (v) ::setenv(name, v->c_str(), 1);
    else ::unsetenv(name);
  }

 private:
  std::filesystem::path root_;
  std::optional<std::string> old_xdg_, old_home_;
};

inline void write_text(const std::filesystem::path& path, std::string_view text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

inline std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline engine::state::GameState sample_game(std::string name = "Halcyon Air", std::string code = "HV") {
  engine::state::GameState::NewGameConfig c = game_fixture::jnb_config(std::move(name), std::move(code));
  c.color = {255, 138, 31};
  return engine::state::GameState::new_game(c);
}

}  // namespace save_test

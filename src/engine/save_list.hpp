// The list of saved games for the start and settings screens. Only the
// header (version, airline name, minute, cash) of each file is read, with a
// streaming scan that builds no value tree, and kept in a process-wide cache
// that stays valid while the file's modification time and size do.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::save {

struct SaveInfo {
  std::string slot;  // file name without ".json"; what load_game takes
  std::string airline_name;
  std::string date;  // in-game date of the save's minute
  int64_t cash = 0;
  std::chrono::system_clock::time_point modified;  // never before 1970
  friend bool operator==(const SaveInfo&, const SaveInfo&) = default;
};

struct HeaderAirline {
  std::string name;
  friend bool operator==(const HeaderAirline&, const HeaderAirline&) = default;
};

struct Header {
  uint32_t save_version = 0;
  HeaderAirline airline;
  uint64_t minute = 0;
  int64_t cash = 0;
  friend bool operator==(const Header&, const Header&) = default;
};

// Reads the four header values from a whole document. The text must be one
// well-formed JSON value with only whitespace around it; every other key is
// scanned and skipped; a header key given twice fails.
std::expected<Header, std::string> header_of(std::string_view text);
// The same answer, found with every skipped value read token by token as
// the header's own values are: what header_of is checked against.
std::expected<Header, std::string> header_of_by_tokens(std::string_view text);

// What the list reads from a file's bytes: the header when the file is
// listed (one well-formed document, UTF-8 throughout, of this version),
// none when it is left out.
std::optional<Header> listed_header(std::string_view text);

// The saves in save_dir(), newest first, equal times by slot name. Never
// fails: an unreadable folder gives an empty list, an unreadable, malformed
// or other-version file is left out.
std::vector<SaveInfo> list_saves();
std::vector<SaveInfo> list_saves_in(const std::filesystem::path& folder);

// How many files the listings have opened since the program started; a
// listing whose files are all cached and unchanged adds nothing.
uint64_t header_file_reads();
// How many threads besides their own the listings have started to read
// files side by side: a few at most for a listing with several files to
// read, none for one with one file or none.
uint64_t header_scan_threads();

}  // namespace engine::save

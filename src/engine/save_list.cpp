#include "engine/save_list.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <limits>
#include <map>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <utility>

#include <fmt/format.h>

#include "engine/format.hpp"
#include "engine/json_reader.hpp"
#include "engine/platform_dirs.hpp"
#include "engine/save_slots.hpp"
#include "engine/text.hpp"

namespace engine::save {
namespace {

// ---------------------------------------------------------------------------
// Header scan: a sink for the JSON reader that keeps the four header values
// and skips everything else without building a tree.

enum class Target : uint8_t { Skip, Version, Airline, Minute, Cash, Name, Extra };
enum class Frame : uint8_t { TopObject, TopArray, AirlineObject, AirlineArray, Skip };

constexpr std::array<std::string_view, 4> HEADER_KEYS = {"save_version", "airline", "minute", "cash"};
constexpr std::array<Target, 4> HEADER_TARGETS = {Target::Version, Target::Airline, Target::Minute, Target::Cash};

struct FrameState {
  Frame kind;
  std::size_t index = 0;          // next element of an array frame
  Target pending = Target::Skip;  // the value after the last key of an object frame
};

std::string_view expected_of(Target t) {
  switch (t) {
    case Target::Version: return "u32";
    case Target::Minute: return "u64";
    case Target::Cash: return "i64";
    case Target::Airline: return "struct HeaderAirline";
    case Target::Name: return "a string";
    case Target::Skip:
    case Target::Extra: break;
  }
  return "";
}

// The most of the airline name the list keeps: a card shows one line of it.
// A longer name is cut at a character boundary; loading such a save is
// refused anyway, and the card must not hold a copy of a huge one.
constexpr std::size_t KEPT_NAME_BYTES = 256;

std::string capped(std::string_view s) {
  if (s.size() <= KEPT_NAME_BYTES) return std::string(s);
  std::size_t n = KEPT_NAME_BYTES;
  while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;  // not inside a character
  return std::string(s.substr(0, n));
}

// Every event answers false to stop the read at the first fault, with
// `error` set. The text naming a value in a message is only made for a
// fault: a skipped value costs no more than the reader's own scan.
struct HeaderScan {
  Header header;
  std::string error;
  std::vector<FrameState> stack;
  std::array<bool, 4> seen{};
  bool seen_name = false;

  bool fail(std::string msg) {
    if (error.empty()) error = std::move(msg);
    return false;
  }
  bool fail_type(std::string_view found, std::string_view expected) {
    return fail(fmt::format("invalid type: {}, expected {}", found, expected));
  }
  bool fail_value(std::string_view found, std::string_view expected) {
    return fail(fmt::format("invalid value: {}, expected {}", found, expected));
  }

  // True when the value that starts now is certainly skipped: inside a
  // skipped container, or under a key the header does not read.
  bool skipped() const {
    if (stack.empty()) return false;
    const FrameState& f = stack.back();
    return f.kind == Frame::Skip ||
           ((f.kind == Frame::TopObject || f.kind == Frame::AirlineObject) && f.pending == Target::Skip);
  }

  // What the value that starts now is for; counts the element of an array.
  // None (with the error set) when no value may start here; `found` names
  // the value for that message.
  template <class Found>
  std::optional<Target> enter(const Found& found) {
    if (stack.empty()) {
      fail_type(found(), "struct Header");
      return std::nullopt;
    }
    FrameState& f = stack.back();
    Target t = Target::Skip;
    switch (f.kind) {
      case Frame::TopObject:
      case Frame::AirlineObject: t = f.pending; break;
      case Frame::Skip: t = Target::Skip; break;
      case Frame::TopArray: t = f.index < HEADER_TARGETS.size() ? HEADER_TARGETS[f.index] : Target::Extra; break;
      case Frame::AirlineArray: t = f.index == 0 ? Target::Name : Target::Extra; break;
    }
    ++f.index;
    if (t == Target::Extra) {
      fail(fmt::format("invalid length {}, expected fewer elements in array", f.index));
      return std::nullopt;
    }
    return t;
  }

  // A scalar that only a skipped value may be.
  template <class Found>
  bool other_scalar(const Found& found) {
    if (skipped()) return true;
    const auto t = enter(found);
    if (!t) return false;
    if (*t == Target::Skip) return true;
    return fail_type(found(), expected_of(*t));
  }

  bool null() {
    return other_scalar([] { return std::string("null"); });
  }
  bool boolean(bool v) {
    return other_scalar([v] { return fmt::format("boolean `{}`", v); });
  }
  bool number_float(double v) {
    return other_scalar([v] { return fmt::format("floating point `{}`", v); });
  }

  bool number_integer(int64_t v) {
    if (v >= 0) return number_unsigned(static_cast<uint64_t>(v));
    if (skipped()) return true;
    auto found = [v] { return fmt::format("integer `{}`", v); };
    const auto t = enter(found);
    if (!t) return false;
    switch (*t) {
      case Target::Skip: return true;
      case Target::Cash: header.cash = v; return true;
      case Target::Version:
      case Target::Minute: return fail_value(found(), expected_of(*t));
      default: return fail_type(found(), expected_of(*t));
    }
  }
  bool number_unsigned(uint64_t v) {
    if (skipped()) return true;
    auto found = [v] { return fmt::format("integer `{}`", v); };
    const auto t = enter(found);
    if (!t) return false;
    switch (*t) {
      case Target::Skip: return true;
      case Target::Version:
        if (v > std::numeric_limits<uint32_t>::max()) return fail_value(found(), "u32");
        header.save_version = static_cast<uint32_t>(v);
        return true;
      case Target::Minute: header.minute = v; return true;
      case Target::Cash:
        if (v > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return fail_value(found(), "i64");
        header.cash = static_cast<int64_t>(v);
        return true;
      default: return fail_type(found(), expected_of(*t));
    }
  }
  bool string(std::string_view v) {
    if (skipped()) return true;
    const auto t = enter([] { return std::string("string"); });
    if (!t) return false;
    if (*t == Target::Name) {
      header.airline.name = capped(v);
      return true;
    }
    if (*t == Target::Skip) return true;
    return fail_type(fmt::format("string \"{}\"", capped(v)), expected_of(*t));
  }

  bool start_object() {
    if (stack.empty()) {
      stack.push_back({Frame::TopObject});
      return true;
    }
    const auto t = enter([] { return std::string("map"); });
    if (!t) return false;
    if (*t == Target::Skip) stack.push_back({Frame::Skip});
    else if (*t == Target::Airline) stack.push_back({Frame::AirlineObject});
    else return fail_type("map", expected_of(*t));
    return true;
  }
  bool start_array() {
    if (stack.empty()) {
      stack.push_back({Frame::TopArray});
      return true;
    }
    const auto t = enter([] { return std::string("sequence"); });
    if (!t) return false;
    if (*t == Target::Skip) stack.push_back({Frame::Skip});
    else if (*t == Target::Airline) stack.push_back({Frame::AirlineArray});
    else return fail_type("sequence", expected_of(*t));
    return true;
  }

  bool key(std::string_view k) {
    FrameState& f = stack.back();
    f.pending = Target::Skip;
    if (f.kind == Frame::TopObject) {
      for (std::size_t i = 0; i < HEADER_KEYS.size(); ++i) {
        if (k != HEADER_KEYS[i]) continue;
        if (seen[i]) return fail(fmt::format("duplicate field `{}`", k));
        seen[i] = true;
        f.pending = HEADER_TARGETS[i];
      }
    } else if (f.kind == Frame::AirlineObject && k == "name") {
      if (seen_name) return fail("duplicate field `name`");
      seen_name = true;
      f.pending = Target::Name;
    }
    return true;
  }

  bool end_object() {
    const Frame kind = stack.back().kind;
    stack.pop_back();
    if (kind == Frame::TopObject) {
      for (std::size_t i = 0; i < HEADER_KEYS.size(); ++i)
        if (!seen[i]) return fail(fmt::format("missing field `{}`", HEADER_KEYS[i]));
    } else if (kind == Frame::AirlineObject && !seen_name) {
      return fail("missing field `name`");
    }
    return true;
  }
  bool end_array() {
    const FrameState f = stack.back();
    stack.pop_back();
    if (f.kind == Frame::TopArray && f.index < HEADER_KEYS.size())
      return fail(fmt::format("invalid length {}, expected struct Header with 4 elements", f.index));
    if (f.kind == Frame::AirlineArray && f.index < 1)
      return fail("invalid length 0, expected struct HeaderAirline with 1 element");
    return true;
  }
};

// ---------------------------------------------------------------------------
// The header cache

struct CachedHeader {
  std::filesystem::file_time_type mtime;
  uint64_t size = 0;
  std::string airline_name;
  std::string date;
  int64_t cash = 0;
};

struct HeaderCache {
  std::mutex mutex;
  std::map<std::string, CachedHeader> entries;  // key: the listed path
};

// Created empty on first use and kept for the life of the process.
HeaderCache& header_cache() {
  static HeaderCache HEADER_CACHE;
  return HEADER_CACHE;
}

std::atomic<uint64_t> g_file_reads{0};

// The UTF-8 text of a path part; none when it is not valid UTF-8.
std::optional<std::string> utf8_of(const std::filesystem::path& p) {
  try {
    const std::u8string u = p.u8string();
    std::string s(u.begin(), u.end());
    if (!text::valid_utf8(s)) return std::nullopt;
    return s;
  } catch (const std::exception&) {  // a Windows name that is not valid UTF-16
    return std::nullopt;
  }
}

}  // namespace

std::expected<Header, std::string> header_of(std::string_view text) {
  HeaderScan scan;
  json_reader::Result r = json_reader::read(text, scan);
  // Syntax faults keep the tags this scan has always put before them.
  switch (r.stop) {
    case json_reader::Stop::None: return std::move(scan.header);
    case json_reader::Stop::Syntax: return std::unexpected("[json.exception.parse_error.101] " + r.message);
    case json_reader::Stop::Overflow: return std::unexpected("[json.exception.out_of_range.406] " + r.message);
    case json_reader::Stop::Sink: break;
  }
  return std::unexpected(scan.error.empty() ? std::string("malformed document") : scan.error);
}

std::vector<SaveInfo> list_saves_in(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  std::vector<SaveInfo> out;
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return out;

  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const fs::directory_entry& entry = *it;
    const fs::path& path = entry.path();

    // "json" exactly: the temporary "json.tmp" files and "JSON" are not saves.
    const auto ext = utf8_of(path.extension());
    if (!ext || *ext != ".json") continue;
    auto slot = utf8_of(path.stem());
    if (!slot) continue;

    std::error_code mec, sec;
    const fs::file_time_type mtime = entry.last_write_time(mec);
    const uint64_t size = entry.file_size(sec);  // fails for a folder named like a save
    if (mec || sec) continue;
    if (size > save_size_limit()) continue;  // too large to load: never opened
    const auto modified = platform::system_time(mtime);
    const std::string key = path.string();

    {
      HeaderCache& cache = header_cache();
      std::lock_guard lock(cache.mutex);
      auto hit = cache.entries.find(key);
      if (hit != cache.entries.end() && hit->second.mtime == mtime && hit->second.size == size) {
        out.push_back({std::move(*slot), hit->second.airline_name, hit->second.date, hit->second.cash, modified});
        continue;
      }
    }

    // Read and scan without holding the lock; a file that no memory is left
    // for is left out. Mapped, not copied: a file near the size cap is
    // scanned in a fraction of the time a copy takes.
    g_file_reads.fetch_add(1, std::memory_order_relaxed);
    std::expected<Header, std::string> header = std::unexpected(std::string());
    try {
      const auto bytes = platform::map_file(path, save_size_limit());
      if (!bytes || !text::valid_utf8(bytes->view())) continue;
      header = header_of(bytes->view());
    } catch (const std::bad_alloc&) {
      continue;
    }
    if (!header || header->save_version != state::SAVE_VERSION) continue;  // other versions: read again next time

    CachedHeader fresh{mtime, size, header->airline.name, time::date_string(header->minute), header->cash};
    SaveInfo info{std::move(*slot), fresh.airline_name, fresh.date, fresh.cash, modified};
    {
      HeaderCache& cache = header_cache();
      std::lock_guard lock(cache.mutex);
      cache.entries.insert_or_assign(key, std::move(fresh));
    }
    out.push_back(std::move(info));
  }

  std::stable_sort(out.begin(), out.end(), [](const SaveInfo& a, const SaveInfo& b) {
    if (a.modified != b.modified) return a.modified > b.modified;
    return a.slot < b.slot;
  });
  return out;
}

std::vector<SaveInfo> list_saves() { return list_saves_in(save_dir()); }

uint64_t header_file_reads() { return g_file_reads.load(std::memory_order_relaxed); }

}  // namespace engine::save

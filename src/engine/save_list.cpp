#include "engine/save_list.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <map>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include <fmt/format.h>

#include "engine/format.hpp"
#include "engine/json_reader.hpp"
#include "engine/file_bytes.hpp"
#include "engine/read_faults.hpp"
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
  bool quick_skip = false;  // skipped containers are only checked, never looked into

  bool skip_container() const { return quick_skip && stack.back().kind == Frame::Skip; }

  bool fail(std::string msg) {
    if (error.empty()) error = std::move(msg);
    return false;
  }
  bool fail_type(std::string_view found, std::string_view expected) {
    return fail(read_faults::invalid_type(found, expected));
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
      fail(read_faults::invalid_length(f.index, "fewer elements in array"));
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

  bool number_integer(int64_t v) { return integer(v); }
  bool number_unsigned(uint64_t v) { return integer(v); }

  // An integer, signed or not, stored where the header has room for it.
  template <class I>
  bool integer(I v) {
    if (skipped()) return true;
    auto found = [v] { return fmt::format("integer `{}`", v); };
    const auto t = enter(found);
    if (!t) return false;
    switch (*t) {
      case Target::Skip: return true;
      case Target::Version: return store(header.save_version, v, *t, found);
      case Target::Minute: return store(header.minute, v, *t, found);
      case Target::Cash: return store(header.cash, v, *t, found);
      default: return fail_type(found(), expected_of(*t));
    }
  }
  // A number beyond its field's range names where it sits, as the loader
  // says it: the key, or the position in the array form.
  template <class To, class I, class Found>
  bool store(To& to, I v, Target t, const Found& found) {
    if (std::in_range<To>(v)) {
      to = static_cast<To>(v);
      return true;
    }
    const FrameState& f = stack.back();
    const std::string where =
        f.kind == Frame::TopObject ? std::string(HEADER_KEYS[target_index(t)]) : fmt::format("[{}]", f.index - 1);
    return fail(fmt::format("{} at {}", read_faults::invalid_value(found(), expected_of(t)), where));
  }
  static std::size_t target_index(Target t) {
    const auto at = std::find(HEADER_TARGETS.begin(), HEADER_TARGETS.end(), t);
    return static_cast<std::size_t>(at - HEADER_TARGETS.begin());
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

  // At the top a map or a sequence is the header itself; below it only the
  // airline is looked into, anything else is skipped.
  bool open(Frame top, Frame airline, const char* found) {
    if (stack.empty()) {
      stack.push_back({top});
      return true;
    }
    const auto t = enter([found] { return std::string(found); });
    if (!t) return false;
    if (*t == Target::Skip) stack.push_back({Frame::Skip});
    else if (*t == Target::Airline) stack.push_back({airline});
    else return fail_type(found, expected_of(*t));
    return true;
  }
  bool start_object() { return open(Frame::TopObject, Frame::AirlineObject, "map"); }
  bool start_array() { return open(Frame::TopArray, Frame::AirlineArray, "sequence"); }

  bool key(std::string_view k) {
    FrameState& f = stack.back();
    f.pending = Target::Skip;
    if (f.kind == Frame::TopObject) {
      for (std::size_t i = 0; i < HEADER_KEYS.size(); ++i) {
        if (k != HEADER_KEYS[i]) continue;
        if (seen[i]) return fail(read_faults::duplicate_field(k));
        seen[i] = true;
        f.pending = HEADER_TARGETS[i];
      }
    } else if (f.kind == Frame::AirlineObject && k == "name") {
      if (seen_name) return fail(read_faults::duplicate_field("name"));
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
        if (!seen[i]) return fail(read_faults::missing_field(HEADER_KEYS[i]));
    } else if (kind == Frame::AirlineObject && !seen_name) {
      return fail(read_faults::missing_field("name"));
    }
    return true;
  }
  bool end_array() {
    const FrameState f = stack.back();
    stack.pop_back();
    if (f.kind == Frame::TopArray && f.index < HEADER_KEYS.size())
      return fail(read_faults::invalid_length(f.index, "struct Header with 4 elements"));
    if (f.kind == Frame::AirlineArray && f.index < 1)
      return fail(read_faults::invalid_length(0, "struct HeaderAirline with 1 element"));
    return true;
  }
};

// ---------------------------------------------------------------------------
// The header cache

struct CachedHeader {
  platform::FileStamp stamp;  // valid while the file measures the same
  std::string airline_name;
  std::string date;
  int64_t cash = 0;
};

struct HeaderCache {
  std::mutex mutex;
  std::map<std::string, CachedHeader> entries;  // key: the listed path
};

// Created empty on first use and kept for the life of the process, never
// destroyed: a listing left running at exit may still use it.
HeaderCache& header_cache() {
  static HeaderCache& HEADER_CACHE = *new HeaderCache;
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

namespace {

std::expected<Header, std::string> scan_header(std::string_view text, bool quick_skip) {
  HeaderScan scan;
  scan.quick_skip = quick_skip;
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

}  // namespace

std::expected<Header, std::string> header_of(std::string_view text) {
  // The quick pass says whether the document is good; a failure's message
  // comes from reading it again token by token.
  auto quick = scan_header(text, true);
  if (quick) return quick;
  return scan_header(text, false);
}

std::expected<Header, std::string> header_of_by_tokens(std::string_view text) { return scan_header(text, false); }

std::optional<Header> listed_header(std::string_view text) {
  auto header = scan_header(text, true);  // a file left out needs no message
  if (!header || header->save_version != state::SAVE_VERSION) return std::nullopt;
  // The whole file must be UTF-8. The scan checked every byte up to a NUL
  // that ends the document early; only the bytes from it are left.
  if (const auto nul = text.find('\0'); nul != std::string_view::npos && !text::valid_utf8(text.substr(nul)))
    return std::nullopt;
  return std::move(*header);
}

namespace {

// The most files read at once. Each reader holds one mapped file (at most
// the size cap of address space, read-only) and a few KiB besides.
constexpr std::size_t MAX_SCANS = 4;

std::atomic<uint64_t> g_scan_threads{0};

// A file the list has to read, and what its card shows once read; none
// when it is left out (unreadable, malformed, another version, no memory,
// being written), with the reason when the listing asked for one.
struct ToRead {
  std::filesystem::path path;
  SaveInfo info;  // slot and time; the rest once read
  bool explain = false;
  std::optional<CachedHeader> header;
  std::string why;
  std::optional<std::chrono::steady_clock::time_point> recheck;  // left out as being written
};

// Why a file that was read is not listed: the header read again token by
// token, for a message that says where.
std::string why_not_listed(std::string_view text) {
  if (text.empty()) return "The file is empty.";
  auto header = header_of_by_tokens(text);
  if (!header) {
    constexpr std::string_view TAG = "[json.exception.";
    std::string_view m = header.error();
    if (m.starts_with(TAG)) {
      m.remove_prefix(std::min(m.find("] "), m.size()));
      if (m.starts_with("] ")) m.remove_prefix(2);
      return fmt::format("The file is damaged or cut short: {}", text::to_valid_utf8(m));
    }
    return fmt::format("The file is not a save of this game: {}", text::to_valid_utf8(m));
  }
  if (header->save_version != state::SAVE_VERSION)
    return fmt::format("The file is a save of version {}; this game reads version {}.", header->save_version,
                       state::SAVE_VERSION);
  return "The file is not UTF-8 text.";
}

// A card's reason for a file whose reading threw: memory ran out, or the
// system failed in a way no call reported as a value.
std::string why_thrown(const std::exception& e) {
  if (dynamic_cast<const std::bad_alloc*>(&e) != nullptr) return "There is not enough memory to read the file.";
  return fmt::format("The file could not be read: {}", e.what());
}

// A card's reason for a file read that was not one whole version of it.
std::string why_faulted(const platform::ReadFault& fault) {
  if (fault.kind == platform::ReadFault::Kind::Failed) return fmt::format("The file could not be read: {}", fault.text);
  return fault.text;
}

// How many times a listing follows a slot file renamed over while it looked
// or read (a copy of the game saving into the slot again and again).
constexpr int RELOOKS = 16;

// When a listing that failed as a whole is tried again.
constexpr std::chrono::seconds RELIST_AFTER_FAILURE{1};

// A card's reason for a slot whose file name something that is no file has
// taken: never opened.
std::string taken_by(platform::FileKind kind) {
  switch (kind) {
    case platform::FileKind::Folder: return "A folder has taken the name of this slot's file.";
    case platform::FileKind::Pipe: return "A pipe has taken the name of this slot's file.";
    case platform::FileKind::Socket: return "A socket has taken the name of this slot's file.";
    case platform::FileKind::Device: return "A device has taken the name of this slot's file.";
    case platform::FileKind::File:
    case platform::FileKind::Other: break;
  }
  return "Something that is no file has taken the name of this slot's file.";
}

// Reads the file once. False when it is to be read again: another file took
// its name while it was read, and this one cannot be trusted.
bool read_once(ToRead& f, bool last) {
  g_file_reads.fetch_add(1, std::memory_order_relaxed);
  f.why.clear();
  f.recheck.reset();
  // Mapped, not copied: a file near the size cap is scanned in a fraction
  // of the time a copy takes.
  const auto bytes = platform::read_file(f.path, save_size_limit());
  if (!bytes) {
    if (f.explain) f.why = fmt::format("The file could not be read: {}", bytes.error());
    return true;
  }
  const auto header = listed_header(bytes->view());
  if (!header && f.explain) f.why = why_not_listed(bytes->view());
  // Another program wrote the file while it was read, or had written it
  // too recently to trust: no one version of it to list, and nothing to
  // keep in the cache. Its new stamp, or the time passing, lists it again.
  auto fault = bytes->fault();
  // Renamed into place since it was looked at: another copy's save may have
  // put it there, and noted it (or is about to).
  if (fault && fault->kind == platform::ReadFault::Kind::BeingWritten && !being_written_until(f.path, bytes->stamp()))
    fault = bytes->fault();
  // Renamed over while it was read (a copy of the game saving into the slot
  // again): a rename may show as any fault, a change of the file read among
  // them, where the status time moves before the links do. The file there
  // now is the one to list.
  if (fault && !last && platform::renamed_over(f.path, bytes->stamp())) return false;
  if (fault) {
    if (f.explain) f.why = why_faulted(*fault);
    f.recheck = fault->quiet_at;
    return true;
  }
  if (!header) return true;
  // Cached under the stamp of the file read (a rename between the look and
  // the read put another file there).
  f.info.modified = platform::modified_of(bytes->stamp());
  f.header = CachedHeader{bytes->stamp(), header->airline.name, time::date_string(header->minute), header->cash};
  return true;
}

void scan_file(ToRead& f) {
  try {
    for (int read = 0; !read_once(f, read == RELOOKS); ++read) {
    }
  } catch (const std::exception& e) {  // this may run on a thread of its own: nothing leaves it
    f.header.reset();
    if (f.explain) f.why = why_thrown(e);
  }
}

// Reads the files side by side, a few at a time: a folder of large ones
// would otherwise take as long as all of them in turn. One file, or one
// core, is read on the calling thread alone.
void scan_all(std::vector<ToRead>& files) {
  std::atomic<std::size_t> next{0};
  auto work = [&files, &next] {
    for (std::size_t k = next.fetch_add(1); k < files.size(); k = next.fetch_add(1)) scan_file(files[k]);
  };
  const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
  const std::size_t readers = std::min({files.size(), cores, MAX_SCANS});
  std::vector<std::thread> helpers;
  for (std::size_t h = 1; h < readers; ++h) {
    try {
      helpers.emplace_back(work);
      g_scan_threads.fetch_add(1, std::memory_order_relaxed);
    } catch (const std::system_error&) {
      break;  // no more threads: those running and this one share the rest
    }
  }
  work();
  for (std::thread& t : helpers) t.join();
}

// One listed file: its cached header when the file is unchanged, else a
// file to read. None when the entry cannot be listed at all; `why` then
// says why (when asked).
struct Found {
  std::optional<SaveInfo> cached;
  std::optional<ToRead> to_read;
  std::string why;
  std::chrono::system_clock::time_point modified;
  std::optional<FileStamp> stamp;  // taken before the file is read
  bool folder = false;
  std::optional<std::chrono::steady_clock::time_point> recheck;  // left out as being written
};

Found look_at_file(const std::filesystem::path& path, std::string slot, bool explain) {
  Found out;
  std::string failure;
  out.stamp = platform::file_stamp(path, &failure);
  for (int look = 0;; ++look) {
    if (!out.stamp) {
      if (explain) out.why = fmt::format("The file could not be read: {}", failure);
      return out;
    }
    const FileStamp& stamp = *out.stamp;
    out.modified = platform::modified_of(stamp);
    if (stamp.kind != platform::FileKind::File) {
      if (explain) out.why = taken_by(stamp.kind);
      out.folder = stamp.kind == platform::FileKind::Folder;
      return out;
    }
    if (stamp.size > save_size_limit()) {  // too large to load: never opened
      if (explain) out.why = fmt::format("The file cannot be loaded: {}", too_large_text(stamp.size));
      return out;
    }
    {
      HeaderCache& cache = header_cache();
      std::lock_guard lock(cache.mutex);
      auto hit = cache.entries.find(path.string());
      if (hit != cache.entries.end() && hit->second.stamp == stamp) {
        out.cached =
            SaveInfo{std::move(slot), hit->second.airline_name, hit->second.date, hit->second.cash, out.modified};
        return out;
      }
    }
    // Changed too recently to hold one version for sure: not read now, and
    // looked at again once it has been quiet long enough. Unless another
    // file has taken the name meanwhile: that one is looked at instead.
    if (const auto until = being_written_until(path, stamp)) {
      if (look < RELOOKS && platform::renamed_over(path, stamp)) {
        out.stamp = platform::file_stamp(path, &failure);
        continue;
      }
      if (explain) out.why = platform::FILE_BEING_WRITTEN_TEXT;
      out.recheck = until;
      return out;
    }
    out.to_read = ToRead{path, SaveInfo{std::move(slot), {}, {}, 0, out.modified}, explain, {}, {}, {}};
    return out;
  }
}

// A file whose look threw is left out with the reason, and looked at again
// at the next listing.
Found look_at(const std::filesystem::path& path, std::string slot, bool explain) {
  try {
    return look_at_file(path, std::move(slot), explain);
  } catch (const std::exception& e) {
    Found out;
    if (explain) out.why = why_thrown(e);
    return out;
  }
}

void sooner(std::optional<std::chrono::steady_clock::time_point>& first,
            const std::optional<std::chrono::steady_clock::time_point>& t) {
  if (t && (!first || *t < *first)) first = t;
}

// Reads the files that need it, without holding the cache's lock, and adds
// those listed to `out`. Files left out (other versions among them) are
// read again next time.
void read_all(std::vector<ToRead>& files, SaveList& list) {
  scan_all(files);
  for (ToRead& f : files) {
    sooner(list.recheck, f.recheck);
    if (!f.header) continue;
    f.info.airline_name = f.header->airline_name;
    f.info.date = f.header->date;
    f.info.cash = f.header->cash;
    try {
      HeaderCache& cache = header_cache();
      std::lock_guard lock(cache.mutex);
      cache.entries.insert_or_assign(f.path.string(), std::move(*f.header));
    } catch (const std::exception&) {  // not cached: read again next time
    }
    list.saves.push_back(std::move(f.info));
  }
}

void failed_whole(SaveList& list) {
  list = SaveList{};
  list.failed = true;
  list.recheck = std::chrono::steady_clock::now() + RELIST_AFTER_FAILURE;
}

void newest_first(std::vector<SaveInfo>& list) {
  std::stable_sort(list.begin(), list.end(), [](const SaveInfo& a, const SaveInfo& b) {
    if (a.modified != b.modified) return a.modified > b.modified;
    return a.slot < b.slot;
  });
}

}  // namespace

SaveList list_folder_in(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  SaveList out;
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) {
    // No folder yet: no saves. Any other failure says nothing of them.
    if (ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory) failed_whole(out);
    return out;
  }
  std::vector<ToRead> to_read;

  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) {
      failed_whole(out);
      return out;
    }
    const fs::path& path = it->path();
    // "json" exactly: the temporary "json.tmp" files and "JSON" are not saves.
    const auto ext = utf8_of(path.extension());
    if (!ext || *ext != ".json") continue;
    auto slot = utf8_of(path.stem());
    if (!slot) continue;
    Found found = look_at(path, std::move(*slot), false);
    sooner(out.recheck, found.recheck);
    if (found.cached) out.saves.push_back(std::move(*found.cached));
    else if (found.to_read) to_read.push_back(std::move(*found.to_read));
  }
  read_all(to_read, out);
  newest_first(out.saves);
  return out;
}

std::vector<SaveInfo> list_saves_in(const std::filesystem::path& folder) { return list_folder_in(folder).saves; }

std::vector<SaveInfo> list_saves() { return list_saves_in(save_dir()); }

std::optional<FileStamp> file_stamp(const std::filesystem::path& path) { return platform::file_stamp(path); }

SaveList list_slots_in(const std::filesystem::path& folder, std::span<const std::string_view> slots) {
  namespace fs = std::filesystem;
  SaveList out;
  std::vector<ToRead> to_read;
  // Each slot's findings, in the names' order, which the unreadable ones keep.
  std::vector<std::pair<std::string_view, Found>> found;
  for (std::string_view slot : slots) {
    auto file = slot_path(folder, slot);
    if (!file) continue;
    std::error_code ec;
    const fs::file_type type = fs::status(*file, ec).type();
    if (type == fs::file_type::not_found) {  // an empty slot (a dangling link included)
      out.slot_stamps.push_back({std::string(slot), std::nullopt});
      continue;
    }
    // The folder cannot be searched, or the disk fails: nothing is known of
    // any slot. A link loop is the slot's own, and its card says so.
    if (ec && ec != std::errc::too_many_symbolic_link_levels) {
      failed_whole(out);
      return out;
    }
    found.emplace_back(slot, look_at(*file, std::string(slot), true));
    out.slot_stamps.push_back({std::string(slot), found.back().second.stamp});
  }
  for (auto& [slot, f] : found) {
    sooner(out.recheck, f.recheck);
    if (f.cached) out.saves.push_back(std::move(*f.cached));
    else if (f.to_read) to_read.push_back(std::move(*f.to_read));
  }
  read_all(to_read, out);
  for (auto& entry : found) {
    // Named apart: Clang before 16 lets no lambda capture a structured binding.
    const std::string_view slot = entry.first;
    Found& f = entry.second;
    if (f.to_read) {  // read: its reason, if it was left out, is the reader's
      const auto r = std::find_if(to_read.begin(), to_read.end(), [&](const ToRead& t) { return t.info.slot == slot; });
      if (r != to_read.end()) {
        f.why = r->why;
        f.recheck = r->recheck;
      }
    }
    if (!f.why.empty())
      out.unreadable.push_back({std::string(slot), std::move(f.why), f.modified, f.folder, f.recheck.has_value()});
  }
  newest_first(out.saves);
  return out;
}

SaveList list_slots(std::span<const std::string_view> slots) { return list_slots_in(save_dir(), slots); }

// ---------------------------------------------------------------------------
// Listing off the drawing thread

SaveListing::SaveListing(Lister lister) {
  // A copy goes to the thread: one that cannot start leaves this one whole.
  try {
    thread_ = std::thread([shared = shared_, lister] { run(*shared, lister); });
  } catch (const std::system_error&) {
    run(*shared_, lister);  // no thread to be had: the list is read here, once
  }
}

SaveListing::~SaveListing() {
  if (!thread_.joinable()) return;
  if (done()) thread_.join();  // its end is a moment away
  else thread_.detach();
}

void SaveListing::run(Shared& shared, const Lister& lister) {
  SaveList list;
  try {
    if (lister) list = lister();
  } catch (const std::exception&) {
    // No new cards rather than no game; and the folder is listed again soon.
    failed_whole(list);
  }
  std::lock_guard lock(shared.mutex);
  shared.list = std::move(list);
  shared.done = true;
  shared.arrived.notify_all();
}

bool SaveListing::done() {
  std::lock_guard lock(shared_->mutex);
  return shared_->done;
}

bool SaveListing::taken() {
  std::lock_guard lock(shared_->mutex);
  return shared_->taken;
}

std::optional<SaveList> SaveListing::take(std::chrono::milliseconds wait) {
  Shared& s = *shared_;
  std::unique_lock lock(s.mutex);
  if (!s.arrived.wait_for(lock, wait, [&s] { return s.done; }) || s.taken) return std::nullopt;
  s.taken = true;
  return std::move(s.list);
}

void SaveListings::start(SaveListing::Lister lister) {
  running.push_back(std::make_shared<SaveListing>(std::move(lister)));
}

std::optional<SaveList> SaveListings::take(std::chrono::milliseconds wait) {
  if (running.empty()) return std::nullopt;
  const std::shared_ptr<SaveListing> current = running.back();
  std::optional<SaveList> list = current->take(wait);
  // Earlier listings go once finished (a join here never waits); the last
  // one stays, to say whether its list was taken.
  std::erase_if(running, [&current](const std::shared_ptr<SaveListing>& l) { return l != current && l->done(); });
  return list;
}

bool SaveListings::busy() const { return !running.empty() && !running.back()->taken(); }

uint64_t header_file_reads() { return g_file_reads.load(std::memory_order_relaxed); }

uint64_t header_scan_threads() { return g_scan_threads.load(std::memory_order_relaxed); }

}  // namespace engine::save

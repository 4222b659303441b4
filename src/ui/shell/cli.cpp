#include "ui/shell/cli.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <span>
#include <system_error>

#include <fmt/format.h>

#include "engine/format.hpp"
#include "engine/text.hpp"
#include "ui/offscreen/png.hpp"
#include "ui/offscreen/sheet.hpp"
#include "ui/tk/window.hpp"

namespace ui::cli {

const std::string_view USAGE =
    "HALCYRA VANTOR\n"
    "\n"
    "Usage: tarnwick [options]\n"
    "\n"
    "Options:\n"
    "  --demo                  start from the demo game instead of the setup screen\n"
    "  --screen <name>         open a screen: hq, map, fleet, routes, ops, airports, market,\n"
    "                          finance, research, staff, stats, achievements, settings, setup\n"
    "  --tab <name>            open a tab on the chosen screen (fleet: market; ops: timeline, planner,\n"
    "                          log; settings: gallery, hud)\n"
    "  --window <W>x<H>        initial window size in points (fixed size, not resizable)\n"
    "  --screenshot <file.png> render ~30 frames, save the window to a PNG and exit\n"
    "  --simulate <days>       headless simulation of the demo game (no window)\n"
    "  --strategy <name>       with --simulate: demo (default, no growth) or grow (buys aircraft,\n"
    "                          opens routes, schedules rotations)\n"
    "  --make-web-icons <dir>  write the browser build's home-screen icons (icon-192.png,\n"
    "                          icon-512.png) into <dir> and exit (no window)\n"
    "  --aircraft-3d <file.png>\n"
    "                          draw the 3D aircraft into a review sheet and exit\n"
    "  --set <name>            with --aircraft-3d: regional, narrow, wide or all (default)\n"
    "  -h, --help              show this help";

namespace {

// A plain decimal real: sign, digits with an optional fraction, an optional
// exponent. No hex, no "inf", no "nan".
std::optional<float> parse_decimal_f32(std::string_view s) {
  std::size_t i = 0;
  bool plus = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    plus = s[i] == '+';
    ++i;
  }
  const std::size_t body = i;
  std::size_t digits = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return std::nullopt;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t exp_digits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++exp_digits;
    if (exp_digits == 0) return std::nullopt;
  }
  if (i != s.size()) return std::nullopt;
  // from_chars takes no leading '+', and is independent of the locale.
  std::string_view num = plus ? s.substr(body) : s;
  float v = 0;
  auto [ptr, ec] = std::from_chars(num.data(), num.data() + num.size(), v);
  if (ec != std::errc{} || ptr != num.data() + num.size()) return std::nullopt;
  return v;
}

// The digits of a day count (an optional '+', then digits 0-9 and nothing
// else), or nothing when the text is no such count.
std::string_view day_digits(std::string_view value) {
  if (!value.empty() && value.front() == '+') value.remove_prefix(1);
  if (value.empty() || value.find_first_not_of("0123456789") != std::string_view::npos) return {};
  return value;
}

// "regional, narrow, wide or all".
std::string known_sets() {
  std::string out;
  for (std::size_t i = 0; i < air3d::SAMPLE_SETS.size(); ++i) {
    if (i > 0) out += i + 1 == air3d::SAMPLE_SETS.size() ? " or " : ", ";
    out += air3d::SAMPLE_SETS[i];
  }
  return out;
}

// An option the chosen mode never reads would be taken and do nothing: the
// player meant something else, so it is refused. The message names the
// option it needs, or the one that keeps it from having an effect.
std::optional<std::string> without_effect(const Cli& cli, std::span<const std::string_view> given) {
  auto has = [&](std::string_view opt) { return std::find(given.begin(), given.end(), opt) != given.end(); };
  if (has("--set") && !has("--aircraft-3d")) return "--set has no effect without --aircraft-3d";
  if (has("--strategy") && !has("--simulate")) return "--strategy has no effect without --simulate";
  const Mode mode = choose_mode(cli);
  if (mode == Mode::Window) return std::nullopt;
  const std::string_view headless = mode == Mode::WebIcons        ? "--make-web-icons"
                                    : mode == Mode::AircraftSheet ? "--aircraft-3d"
                                                                  : "--simulate";
  // The first option, as given, that only the window reads.
  static constexpr std::string_view WINDOW_ONLY[] = {"--demo", "--screen", "--tab", "--window", "--screenshot"};
  for (const std::string_view opt : given)
    if (std::find(std::begin(WINDOW_ONLY), std::end(WINDOW_ONLY), opt) != std::end(WINDOW_ONLY))
      return fmt::format("{} has no effect with {}, which opens no window", opt, headless);
  return std::nullopt;
}

}  // namespace

std::string shown(std::string_view arg) { return engine::text::to_valid_utf8(arg); }

std::optional<std::pair<float, float>> parse_window(std::string_view value) {
  const std::string lower = engine::text::ascii_lower(value);
  const std::size_t x = lower.find('x');
  if (x == std::string::npos) return std::nullopt;
  auto w = parse_decimal_f32(engine::text::trim(std::string_view(lower).substr(0, x)));
  auto h = parse_decimal_f32(engine::text::trim(std::string_view(lower).substr(x + 1)));
  if (!w || !h) return std::nullopt;
  // Non-finite sizes never reach the window runner.
  if (!std::isfinite(*w) || !std::isfinite(*h)) return std::nullopt;
  if (!(*w >= 320.0f) || !(*h >= 240.0f)) return std::nullopt;
  // The window runner cannot make more; larger values would reach the
  // platform truncated or fail inside it.
  if (*w > tk::MAX_WINDOW_SIDE || *h > tk::MAX_WINDOW_SIDE) return std::nullopt;
  return std::pair{*w, *h};
}

std::optional<uint64_t> parse_days(std::string_view value) {
  const std::string_view digits = day_digits(value);
  if (digits.empty()) return std::nullopt;
  uint64_t v = 0;
  auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
  if (ec != std::errc{} || ptr != digits.data() + digits.size()) return std::nullopt;
  return v;
}

std::optional<std::string_view> parse_set(std::string_view value) {
  const std::string key = engine::text::ascii_lower(value);
  for (std::string_view name : air3d::SAMPLE_SETS)
    if (key == name) return name;
  return std::nullopt;
}

ParseResult parse(const std::vector<std::string>& args) {
  Cli cli;
  // A second value would silently replace the first: more likely a slip
  // than a wish, so it is refused as the unknown ones are.
  std::vector<std::string_view> seen;
  std::size_t i = 0;
  while (i < args.size()) {
    const std::string& opt = args[i];
    if (opt == "-h" || opt == "--help") return Help{};
    static constexpr std::string_view VALUE_OPTIONS[] = {
        "--screen", "--tab", "--window", "--screenshot", "--simulate",
        "--strategy", "--make-web-icons", "--aircraft-3d", "--set"};
    const bool takes_value = std::find(std::begin(VALUE_OPTIONS), std::end(VALUE_OPTIONS), opt) != std::end(VALUE_OPTIONS);
    if (!takes_value && opt != "--demo") return Error{fmt::format("unknown option '{}'", shown(opt))};
    if (std::find(seen.begin(), seen.end(), opt) != seen.end())
      return Error{fmt::format("{} given more than once", opt)};
    seen.push_back(opt);
    if (opt == "--demo") {
      cli.launch.demo = true;
      ++i;
      continue;
    }
    if (i + 1 >= args.size()) return Error{fmt::format("{} needs a value", opt)};
    const std::string& value = args[i + 1];
    i += 2;

    if (opt == "--screen") {
      auto s = screen_from_key(engine::text::ascii_lower(engine::text::trim(value)));
      if (!s) return Error{fmt::format("unknown screen '{}'", shown(value))};
      cli.launch.screen = *s;
    } else if (opt == "--tab") {
      cli.launch.tab = value;
    } else if (opt == "--window") {
      auto w = parse_window(value);
      if (!w)
        return Error{fmt::format("--window expects <W>x<H> (for example 1600x960), got '{}'", shown(value))};
      cli.window = *w;
    } else if (opt == "--screenshot") {
      if (value.empty()) return Error{"--screenshot needs a file name"};
      cli.launch.screenshot = value;
    } else if (opt == "--simulate") {
      if (day_digits(value).empty())
        return Error{fmt::format("--simulate expects a number of days, got '{}'", shown(value))};
      // A count past 64 bits is as much too long as one past the limit.
      const auto d = parse_days(value);
      if (!d || *d > engine::sim::MAX_SIM_DAYS)
        return Error{fmt::format("--simulate takes at most {} days (a thousand years), got '{}'",
                                 engine::fmt_int(int64_t(engine::sim::MAX_SIM_DAYS)), shown(value))};
      cli.simulate = *d;
    } else if (opt == "--strategy") {
      auto s = engine::sim::strategy_from_key(value);
      if (!s) return Error{fmt::format("unknown strategy '{}' (use demo, grow or starter)", shown(value))};
      cli.strategy = *s;
    } else if (opt == "--make-web-icons") {
      if (value.empty()) return Error{"--make-web-icons needs a folder"};
      cli.web_icons = value;
    } else if (opt == "--aircraft-3d") {
      if (value.empty()) return Error{"--aircraft-3d needs a file name"};
      cli.aircraft_3d = value;
    } else if (opt == "--set") {
      const auto set = parse_set(value);
      if (!set) return Error{fmt::format("unknown set '{}' (use {})", shown(value), known_sets())};
      cli.set = std::string(*set);
    }
  }
  if (auto refusal = without_effect(cli, seen)) return Error{std::move(*refusal)};
  return cli;
}

namespace {

std::string error_text(int err) { return std::generic_category().message(err); }

// Whether a file can be written at `path`, found without changing what is
// there: a new file is made and taken away again; an existing one (or a
// folder) is opened for appending and closed unchanged.
std::optional<std::string> cannot_write(const std::string& path) {
  if (std::FILE* f = std::fopen(path.c_str(), "wbx")) {
    std::fclose(f);
    std::remove(path.c_str());
    return std::nullopt;
  }
  if (errno != EEXIST) return error_text(errno);
  std::FILE* f = std::fopen(path.c_str(), "ab");
  if (f == nullptr) return error_text(errno);
  std::fclose(f);
  return std::nullopt;
}

// Writes the bytes as the whole file, replacing any file there; the folder
// must exist.
std::optional<std::string> write_file(const std::string& path, std::span<const uint8_t> bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return error_text(errno);
  const std::size_t written = std::fwrite(bytes.data(), 1, bytes.size(), f);
  const int write_errno = errno;
  if (written != bytes.size()) {
    std::fclose(f);
    std::remove(path.c_str());  // no torn picture left behind
    return error_text(write_errno != 0 ? write_errno : EIO);
  }
  if (std::fclose(f) != 0) return error_text(errno);
  return std::nullopt;
}

}  // namespace

std::optional<std::string> write_sheet(const std::string& path, std::string_view set, const SheetRenderer& render) {
  if (auto err = cannot_write(path)) return err;
  const air3d::SheetImage sheet = render(set);
  return write_file(path, png::encode_png(sheet.width, sheet.height, sheet.rgba));
}

Mode choose_mode(const Cli& cli) {
  if (cli.web_icons) return Mode::WebIcons;
  if (cli.aircraft_3d) return Mode::AircraftSheet;
  if (cli.simulate) return Mode::Simulate;
  return Mode::Window;
}

}  // namespace ui::cli

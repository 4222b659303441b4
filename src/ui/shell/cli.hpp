// The command line: options, their checks, the usage text and the choice of mode.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/sim.hpp"
#include "ui/offscreen/sheet.hpp"
#include "ui/shell/screen.hpp"

namespace ui::cli {

extern const std::string_view USAGE;

struct LaunchOptions {
  std::optional<std::string> tab;
  std::optional<std::string> screenshot;
  bool demo = false;
  std::optional<Screen> screen;
};

struct Cli {
  std::optional<uint64_t> simulate;
  engine::sim::Strategy strategy = engine::sim::Strategy::Demo;
  std::optional<std::string> web_icons;
  std::optional<std::string> aircraft_3d;
  std::optional<std::string> set;
  std::optional<std::pair<float, float>> window;
  LaunchOptions launch;
};

struct Help {};                       // "-h"/"--help": print the usage, status 0
struct Error { std::string message; };  // print "error: …", status 2

using ParseResult = std::variant<Cli, Help, Error>;

// Reads the arguments after the program name, left to right; stops at the
// first error or at a help request.
ParseResult parse(const std::vector<std::string>& args);

// A command-line text as messages show it: bytes that are not UTF-8 become
// replacement characters, so a terminal never receives them raw.
std::string shown(std::string_view arg);

// The checks of single values, exposed for the tests.
std::optional<std::pair<float, float>> parse_window(std::string_view value);
std::optional<uint64_t> parse_days(std::string_view value);
// A review-sheet set name in any letter case, as the sheet knows it.
std::optional<std::string_view> parse_set(std::string_view value);

enum class Mode { WebIcons, AircraftSheet, Simulate, Window };
Mode choose_mode(const Cli& cli);

// The review sheet's mode: renders the sheet of `set` with `render` and
// writes it as a PNG file at `path`, replacing any file there. Rendering
// takes seconds, so first the path is checked to take a file (without
// changing what is there). The failure is the file system's text
// ("No such file or directory", "Is a directory").
using SheetRenderer = std::function<air3d::SheetImage(std::string_view set)>;
std::optional<std::string> write_sheet(const std::string& path, std::string_view set, const SheetRenderer& render);

}  // namespace ui::cli

// tarnwick: reads the command line and runs one mode.
#include <cerrno>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "engine/sim.hpp"
#include "ui/offscreen/sheet.hpp"
#include "ui/shell/app.hpp"
#include "ui/offscreen/app_icon.hpp"
#include "ui/shell/cli.hpp"
#include "ui/offscreen/png.hpp"
#include "ui/tk/startup.hpp"

namespace {

// Writes the bytes as the whole file, replacing any file there; the folder
// must exist. Returns the file system's error text on failure.
std::optional<std::string> write_file(const std::string& path, std::span<const uint8_t> bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return std::generic_category().message(errno);
  const std::size_t written = std::fwrite(bytes.data(), 1, bytes.size(), f);
  const int write_errno = errno;
  if (written != bytes.size()) {
    std::fclose(f);
    std::remove(path.c_str());  // no torn picture left behind
    return std::generic_category().message(write_errno != 0 ? write_errno : EIO);
  }
  if (std::fclose(f) != 0) return std::generic_category().message(errno);
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  ui::tk::startup::mark("to main (loading and static set-up)");
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  const auto parsed = ui::cli::parse(args);
  if (std::holds_alternative<ui::cli::Help>(parsed)) {
    fmt::print("{}\n", ui::cli::USAGE);
    return 0;
  }
  if (const auto* err = std::get_if<ui::cli::Error>(&parsed)) {
    fmt::print(stderr, "error: {}\n\n{}\n", err->message, ui::cli::USAGE);
    return 2;
  }
  const auto& cli = std::get<ui::cli::Cli>(parsed);
  switch (ui::cli::choose_mode(cli)) {
    case ui::cli::Mode::WebIcons: {
      const auto written = ui::app_icon::make_web_icons(*cli.web_icons);
      if (!written) {
        fmt::print(stderr, "error: {}\n", ui::cli::shown(written.error()));
        return 1;
      }
      for (const auto& path : *written) fmt::print("wrote {}\n", ui::cli::shown(path.string()));
      return 0;
    }
    case ui::cli::Mode::AircraftSheet: {
      const std::string& path = *cli.aircraft_3d;
      const ui::air3d::SheetImage sheet = ui::air3d::sample_sheet(cli.set.value_or("all"));
      const std::vector<uint8_t> png = ui::png::encode_png(sheet.width, sheet.height, sheet.rgba);
      if (const auto err = write_file(path, png)) {
        fmt::print(stderr, "error: could not write {}: {}\n", ui::cli::shown(path), *err);
        return 1;
      }
      fmt::print("wrote {}\n", ui::cli::shown(path));
      return 0;
    }
    case ui::cli::Mode::Simulate:
      fmt::print("{}\n", engine::sim::run_simulation(*cli.simulate, cli.strategy));
      return 0;
    case ui::cli::Mode::Window: return ui::run_windowed(cli);
  }
  return 0;
}

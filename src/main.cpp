// tarnwick: reads the command line and runs one mode.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "engine/sim.hpp"
#include "ui/offscreen/sheet.hpp"
#include "ui/shell/app.hpp"
#include "ui/offscreen/app_icon.hpp"
#include "ui/shell/cli.hpp"
#include "ui/tk/startup.hpp"

// Exit status is 0 on success, 1 when output could not be written and 2 for a bad command line;
// window mode returns its own.
int main(int argc, char** argv) {
  ui::tk::startup::mark("to main (loading and static set-up)");
  // Skips the program name. An argc of 0 gives an empty list rather than a range that starts past
  // its end.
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
  // Help and Error have both returned above, so the result holds a Cli here.
  const auto& cli = std::get<ui::cli::Cli>(parsed);
  switch (ui::cli::choose_mode(cli)) {
    case ui::cli::Mode::WebIcons: {
      // The dereference relies on choose_mode picking this mode only when web_icons is set; the
      // next two modes rely on it likewise.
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
      const auto render = [](std::string_view set) { return ui::air3d::sample_sheet(set); };
      // Here a value means failure, the reverse of make_web_icons, whose value is the list of
      // written paths.
      if (const auto err = ui::cli::write_sheet(path, cli.set.value_or("all"), render)) {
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

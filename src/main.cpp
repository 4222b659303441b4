// tarnwick: reads the command line and runs one mode.
#include <cstdio>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "ui/cli.hpp"

namespace {

// Modes whose subsystems are still on their way.
int not_built(const char* mode) {
  fmt::print(stderr, "error: {} is not built yet\n", mode);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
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
    case ui::cli::Mode::WebIcons: return not_built("--make-web-icons");
    case ui::cli::Mode::AircraftSheet: return not_built("--aircraft-3d");
    case ui::cli::Mode::Simulate: return not_built("--simulate");
    case ui::cli::Mode::Window: return not_built("the windowed game");
  }
  return 0;
}

// The screens of the game, in their fixed order, with their command-line keys.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace ui {

// The values run from 0 without gaps because they serve as indices: screen_info looks rows up by
// them, and PanelKind::as_screen casts a payload below SCREEN_COUNT back to a Screen. Adding or
// moving a screen means changing this list, the count and the table together.
enum class Screen : uint8_t {
  Hq, Map, Fleet, Routes, Ops, Airports, Market, Finance, Research, Staff, Stats,
  Achievements, DailyTasks, Settings, Setup,
};

inline constexpr std::size_t SCREEN_COUNT = 15;

struct ScreenInfo {
  Screen screen;
  std::string_view key;
  std::string_view title;
  uint8_t icon;
  bool in_dock;
};

// Row i must describe the screen whose value is i, since lookups go by position and do not compare
// the `screen` field. The icon number is independent of the row: DailyTasks is row 12 with icon
// 17.
inline constexpr std::array<ScreenInfo, SCREEN_COUNT> SCREENS = {{
    {Screen::Hq, "hq", "Headquarters", 0, true},
    {Screen::Map, "map", "World Map", 1, false},
    {Screen::Fleet, "fleet", "Fleet", 2, true},
    {Screen::Routes, "routes", "Routes", 3, true},
    {Screen::Ops, "ops", "Flight Operations", 4, true},
    {Screen::Airports, "airports", "Airports", 5, true},
    {Screen::Market, "market", "Passenger Market", 6, true},
    {Screen::Finance, "finance", "Finance", 7, true},
    {Screen::Research, "research", "Research & Development", 8, true},
    {Screen::Staff, "staff", "Staff", 9, true},
    {Screen::Stats, "stats", "Airline Statistics", 10, true},
    {Screen::Achievements, "achievements", "Achievements", 11, true},
    {Screen::DailyTasks, "dailytasks", "Daily Tasks", 17, true},
    {Screen::Settings, "settings", "Settings", 12, true},
    {Screen::Setup, "setup", "New Game", 16, false},
}};

// There is no range check here, so a Screen cast from a number must be below SCREEN_COUNT first.
constexpr const ScreenInfo& screen_info(Screen s) { return SCREENS[static_cast<std::size_t>(s)]; }
constexpr std::string_view screen_key(Screen s) { return screen_info(s).key; }
constexpr std::string_view screen_title(Screen s) { return screen_info(s).title; }
constexpr uint8_t screen_icon(Screen s) { return screen_info(s).icon; }
constexpr bool screen_in_dock(Screen s) { return screen_info(s).in_dock; }

// Must equal the number of rows with in_dock set: 15 less Map and Setup.
inline constexpr std::size_t DOCK_SCREEN_COUNT = 13;

// The dock's screens in table order: every screen but the map and setup.
constexpr std::array<Screen, DOCK_SCREEN_COUNT> dock_screens() {
  std::array<Screen, DOCK_SCREEN_COUNT> out{};
  std::size_t n = 0;
  for (const auto& info : SCREENS)
    if (info.in_dock) out[n++] = info.screen;
  return out;
}

// Exact match against the keys; callers trim and lower-case first.
constexpr std::optional<Screen> screen_from_key(std::string_view key) {
  for (const auto& info : SCREENS)
    if (info.key == key) return info.screen;
  return std::nullopt;
}

// Evaluating dock_screens at compile time also guards the count: one dock row too many would write
// past the array, and one too few would leave Hq, value 0, in the last slot.
static_assert(dock_screens()[0] == Screen::Hq && dock_screens()[1] == Screen::Fleet &&
              dock_screens()[DOCK_SCREEN_COUNT - 1] == Screen::Settings);

}  // namespace ui

// The screens of the game, in their fixed order, with their command-line keys.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace ui {

// Each value doubles as the index of its row in SCREENS, so a new screen must take the same
// position in both lists.
enum class Screen : uint8_t {
  Hq, Map, Fleet, Routes, Ops, Airports, Market, Finance, Research, Staff, Stats,
  Achievements, DailyTasks, Settings, Setup,
};

// A count below the number of rows fails to compile; one above it compiles and leaves blank rows
// whose screen reads as Hq.
inline constexpr std::size_t SCREEN_COUNT = 15;

struct ScreenInfo {
  Screen screen;
  std::string_view key;
  std::string_view title;
  // Independent of the row's position: DailyTasks is row 12 with icon 17, Settings row 13 with
  // icon 12.
  uint8_t icon;
  // False only for Map and Setup.
  bool in_dock;
};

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

// Indexes without searching or a range check: Finance is 7 and reads row 7.
constexpr const ScreenInfo& screen_info(Screen s) { return SCREENS[static_cast<std::size_t>(s)]; }
constexpr std::string_view screen_key(Screen s) { return screen_info(s).key; }
constexpr std::string_view screen_title(Screen s) { return screen_info(s).title; }

// Exact match against the keys; callers trim and lower-case first.
constexpr std::optional<Screen> screen_from_key(std::string_view key) {
  // The first matching row wins, so keys must stay unique.
  for (const auto& info : SCREENS)
    if (info.key == key) return info.screen;
  return std::nullopt;
}

}  // namespace ui

// The screens of the game, in their fixed order, with their command-line keys
// and the words "--tab" opens their tabs with.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace ui {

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

constexpr const ScreenInfo& screen_info(Screen s) { return SCREENS[static_cast<std::size_t>(s)]; }
constexpr std::string_view screen_key(Screen s) { return screen_info(s).key; }
constexpr std::string_view screen_title(Screen s) { return screen_info(s).title; }
constexpr uint8_t screen_icon(Screen s) { return screen_info(s).icon; }
constexpr bool screen_in_dock(Screen s) { return screen_info(s).in_dock; }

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

// ---- launch tab words ----

// A word of "--tab" and the tab (or section, or mode) it opens on its screen,
// grouped in screen order; several words may open one tab. The help lists these words and the screens
// match through `launch_tab` alone, so what the help offers is what works.
struct TabWord {
  Screen screen;
  std::string_view word;  // lower case
  std::string_view opens;
};

inline constexpr std::array<TabWord, 22> TAB_WORDS = {{
    {Screen::Map, "planner", "planner"},
    {Screen::Map, "route", "planner"},
    {Screen::Map, "world", "world"},
    {Screen::Map, "continent-open", "continent-open"},
    {Screen::Map, "airport", "airport"},
    {Screen::Fleet, "market", "market"},
    {Screen::Fleet, "care", "care"},
    {Screen::Fleet, "maintenance", "care"},
    {Screen::Fleet, "cabin", "cabin"},
    {Screen::Fleet, "history", "history"},
    {Screen::Routes, "planner", "planner"},
    {Screen::Ops, "timeline", "timeline"},
    {Screen::Ops, "weekly", "timeline"},
    {Screen::Ops, "planner", "planner"},
    {Screen::Ops, "schedule", "planner"},
    {Screen::Ops, "log", "log"},
    {Screen::Finance, "loans", "loans"},
    {Screen::Finance, "loan", "loans"},
    {Screen::Finance, "ledger", "ledger"},
    {Screen::Finance, "reports", "reports"},
    {Screen::Finance, "statement", "reports"},
    {Screen::Settings, "gallery", "gallery"},
}};

namespace screen_detail {
constexpr char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }
constexpr bool space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
constexpr bool same_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}
}  // namespace screen_detail

// The tab a word opens on the screen, its ASCII letters in any case; the word
// is taken whole, untrimmed.
constexpr std::optional<std::string_view> tab_of_word(Screen s, std::string_view word) {
  for (const TabWord& w : TAB_WORDS)
    if (w.screen == s && screen_detail::same_ignoring_case(word, w.word)) return w.opens;
  return std::nullopt;
}

// The tab a launch text opens on the screen: white space at both ends is
// dropped, then the word is matched as `tab_of_word` does. Every screen reads
// "--tab" this way.
constexpr std::optional<std::string_view> launch_tab(Screen s, std::string_view text) {
  while (!text.empty() && screen_detail::space(text.front())) text.remove_prefix(1);
  while (!text.empty() && screen_detail::space(text.back())) text.remove_suffix(1);
  return tab_of_word(s, text);
}

static_assert(launch_tab(Screen::Fleet, " Maintenance ") == "care");
static_assert(!launch_tab(Screen::Fleet, "cabins"));

static_assert(dock_screens()[0] == Screen::Hq && dock_screens()[1] == Screen::Fleet &&
              dock_screens()[DOCK_SCREEN_COUNT - 1] == Screen::Settings);

}  // namespace ui

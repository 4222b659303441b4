// Every way into a screen lands on a drawn screen: each dock button clicked
// as a player clicks it, and each --screen / --tab the command line takes,
// at the normal and the compact window size. A screen counts as drawn when
// the panel's texts (what the frame shows with the panel open and not with
// it shut) hold the screen's own title band and a body under it; an empty
// panel is named with the way that opened it.
#include "../driver.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <utility>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/text.hpp"
#include "ui/shell/app.hpp"
#include "ui/shell/cli.hpp"
#include "ui/shell/dock.hpp"
#include "ui/shell/screen.hpp"

namespace {

using ui::Screen;
using ui::test::Driver;
using ui::test::Find;
using ui::test::Kind;
using ui::test::Options;

// A screen's body: texts under its title band, beyond the band's own.
constexpr std::size_t MIN_BODY_TEXTS = 5;
constexpr int MAX_SHUT_FRAMES = 240;

struct Size {
  const char* name;
  float width, height;
};
constexpr Size SIZES[] = {{"1600x960", 1600.0f, 960.0f}, {"1099x900", 1099.0f, 900.0f}};

Options options(const Size& s) { return {.width = s.width, .height = s.height}; }

std::string lower(std::string_view s) { return engine::text::ascii_lower(s); }

// The visible texts of the last frame, counted (lower case).
std::map<std::string, int> visible_texts(const Driver& d) {
  std::map<std::string, int> out;
  for (const auto& t : d.probe().texts)
    if (t.visible.is_positive() && !engine::text::trim(t.text).empty())
      ++out[lower(engine::text::trim(t.text))];
  return out;
}

// Where the frame shows this text (lower case), by the corners of its rectangle.
std::multiset<std::pair<int, int>> places(const Driver& d, const std::string& text) {
  std::multiset<std::pair<int, int>> out;
  for (const auto& t : d.probe().texts)
    if (t.visible.is_positive() && lower(engine::text::trim(t.text)) == text)
      out.insert({int(t.rect.min.x), int(t.rect.min.y)});
  return out;
}

// What the open panel adds to the frame: its texts, found by shutting it.
// Leaves the panel shut.
// A text the panel shares with the rest of the frame (a dock label, a map
// toggle that hides while the panel is open) counts only where it stands
// apart from its places in the shut frame: `title` reports those of the title.
std::map<std::string, int> panel_texts(Driver& d, const std::string& title, int& titles) {
  std::map<std::string, int> open = visible_texts(d);
  std::multiset<std::pair<int, int>> title_places = places(d, title);
  // The panel slides shut over some frames, its texts moving until it is gone.
  d.ui().panel.current.reset();
  std::map<std::string, int> shut = visible_texts(d);
  for (int frame = 0, still = 0; frame < MAX_SHUT_FRAMES && still < 3; ++frame) {
    d.frame();
    std::map<std::string, int> now = visible_texts(d);
    still = now == shut ? still + 1 : 0;
    shut = std::move(now);
  }
  for (const auto& place : places(d, title))
    if (auto it = title_places.find(place); it != title_places.end()) title_places.erase(it);
  titles = int(title_places.size());
  for (const auto& [text, n] : shut) {
    auto it = open.find(text);
    if (it == open.end()) continue;
    it->second -= n;
    if (it->second <= 0) open.erase(it);
  }
  return open;
}

// Empty when the panel shows `screen` drawn: its title band (under the
// compact window's own title row, which repeats the title) and a body.
// Otherwise what is wrong, with the panel's texts.
std::string undrawn(Driver& d, Screen screen) {
  const bool compact = d.ui().compact;
  if (d.open_screen() != screen)
    return fmt::format("the panel shows {} instead",
                       d.open_screen() ? ui::screen_key(*d.open_screen()) : std::string_view("no screen"));
  const std::string title = lower(ui::screen_title(screen));
  int titles = 0;
  const std::map<std::string, int> texts = panel_texts(d, title, titles);
  std::size_t others = 0;
  for (const auto& [text, n] : texts)
    if (text != title) others += std::size_t(n);
  // The compact window's title row names the screen; the band names it again.
  const int want_titles = compact ? 2 : 1;
  if (titles >= want_titles && others >= MIN_BODY_TEXTS) return {};
  std::vector<std::string> shown;
  for (const auto& [text, n] : texts) shown.push_back(n > 1 ? fmt::format("{} ×{}", text, n) : text);
  return fmt::format("an empty panel: {} of {} title texts, {} body texts [{}]", titles, want_titles, others,
                     fmt::join(shown, " | "));
}

TEST(DockWalk, EveryDockButtonOpensItsScreenDrawn) {
  for (const Size& size : SIZES) {
    Driver d = Driver::demo(options(size));
    ASSERT_EQ(d.ui().compact, size.width < 1100.0f) << size.name;
    for (Screen s : ui::dock_screens()) {
      // The bar's buttons say their short label; the floating dock's are
      // icons that say the screen's title on hover.
      const std::string_view label = d.ui().compact ? ui::screen_title(s) : ui::dock::dock_label(s);
      d.click(label, {.kind = Kind::Button});
      const std::string fault = undrawn(d, s);
      EXPECT_EQ(fault, "") << "the dock button \"" << label << "\" at " << size.name;
      if (!fault.empty()) d.png(fmt::format("{}_{}", size.name, ui::screen_key(s)));
    }
  }
}

// The pointer resting on a dock button shows the screen's title over the
// dock, whole in the window, where it covers no button's label or icon.
TEST(DockWalk, ADockButtonsTitleShowsAboveTheDock) {
  for (const Size& size : SIZES) {
    Driver d = Driver::demo(options(size));
    const bool compact = d.ui().compact;
    std::vector<ui::tk::Rect> buttons;
    for (Screen s : ui::dock_screens())
      buttons.push_back(
          d.find(compact ? ui::screen_title(s) : ui::dock::dock_label(s), {.kind = Kind::Button}).rect);
    float dock_top = buttons.front().min.y;
    for (const ui::tk::Rect& b : buttons) dock_top = std::min(dock_top, b.min.y);
    for (Screen s : ui::dock_screens()) {
      SCOPED_TRACE(fmt::format("{} at {}", ui::screen_title(s), size.name));
      d.hover(compact ? ui::screen_title(s) : ui::dock::dock_label(s), {.kind = Kind::Button});
      std::optional<ui::tk::Rect> title;
      for (const auto& t : d.probe().texts)
        if (t.text == ui::screen_title(s) && t.visible == t.rect) title = t.rect;
      ASSERT_TRUE(title.has_value()) << "no title shown";
      EXPECT_LE(title->max.y, dock_top) << "over the dock's buttons";
      EXPECT_GE(title->min.x, 0.0f);
      EXPECT_LE(title->max.x, size.width);
      for (const ui::tk::Rect& b : buttons) EXPECT_FALSE(title->intersects(b));
    }
  }
}

// One command line: its words, the screen it opens in the panel (none for
// the map and the start screen), and what the tab word must have chosen.
struct Launch {
  std::vector<std::string> args;
  std::optional<Screen> panel;
  std::string segment = {};                         // a selected segment's label starts with this
  bool (*state)(const ui::UiState&) = nullptr;      // or the state the word sets
};

// Every screen key, then each tab word the screens take.
std::vector<Launch> launches() {
  std::vector<Launch> out;
  for (const auto& info : ui::SCREENS) {
    const bool in_panel = info.screen != Screen::Map && info.screen != Screen::Setup;
    out.push_back({{"--screen", std::string(info.key)}, in_panel ? std::optional<Screen>(info.screen) : std::optional<Screen>()});
  }
  // Tab words and the segment each must select.
  struct Word {
    Screen screen;
    std::string_view word, segment;
  };
  constexpr Word WORDS[] = {
      {Screen::Fleet, "market", "Aircraft Market"}, {Screen::Fleet, "cabin", "Cabin"},
      {Screen::Fleet, "care", "Care"},              {Screen::Fleet, "maintenance", "Care"},
      {Screen::Fleet, "history", "History"},        {Screen::Ops, "planner", "Planner"},
      {Screen::Ops, "timeline", "Timeline"},        {Screen::Ops, "log", "Log"},
      {Screen::Finance, "reports", "Reports"},      {Screen::Finance, "ledger", "Ledger"},
      {Screen::Finance, "loans", "Loans"},          {Screen::Settings, "gallery", "Gallery"},
  };
  for (const Word& w : WORDS)
    out.push_back({{"--screen", std::string(ui::screen_key(w.screen)), "--tab", std::string(w.word)}, w.screen,
                   std::string(w.segment)});
  out.push_back({{"--screen", "routes", "--tab", "planner"}, Screen::Routes, "",
                 [](const ui::UiState& s) { return s.routes.route_planner_open; }});
  out.push_back({{"--screen", "map", "--tab", "planner"}, std::nullopt, "",
                 [](const ui::UiState& s) { return s.map.planner_on; }});
  return out;
}

// The application as the command line starts it, in the driver.
void launch(Driver& d, const Launch& l) {
  const ui::cli::ParseResult parsed = ui::cli::parse(l.args);
  ASSERT_TRUE(std::holds_alternative<ui::cli::Cli>(parsed)) << fmt::format("{}", fmt::join(l.args, " "));
  d.app() = ui::make_app(std::get<ui::cli::Cli>(parsed));
  if (d.has_game()) d.game().paused = true;
  d.settle();
}

bool segment_selected(const Driver& d, std::string_view prefix) {
  const std::string want = lower(prefix);
  for (const auto& w : d.probe().widgets)
    if (w.kind == Kind::Segment && w.selected && lower(w.label).starts_with(want)) return true;
  return false;
}

TEST(DockWalk, EveryScreenAndTabOfTheCommandLineOpensDrawn) {
  for (const Size& size : SIZES) {
    for (const Launch& l : launches()) {
      const std::string name = fmt::format("{} at {}", fmt::join(l.args, " "), size.name);
      Driver d = Driver::start_screen(options(size));
      launch(d, l);
      EXPECT_TRUE(l.segment.empty() || segment_selected(d, l.segment)) << name << ": no selected \"" << l.segment << "\"";
      EXPECT_TRUE(l.state == nullptr || l.state(d.ui())) << name << ": the tab word was not taken";
      EXPECT_EQ(d.ui().tab_request, std::nullopt) << name << ": the tab word lingers";
      if (l.panel) {
        EXPECT_EQ(undrawn(d, *l.panel), "") << name;
      } else if (l.args[1] == "setup") {
        EXPECT_FALSE(d.has_game()) << name;
        EXPECT_GE(d.probe().widgets.size(), MIN_BODY_TEXTS) << name << ": the start screen is empty";
      } else {
        EXPECT_EQ(d.open_screen(), std::nullopt) << name;
        EXPECT_TRUE(d.ui().map.painted_rect.is_positive()) << name << ": no map drawn";
      }
    }
  }
}

}  // namespace

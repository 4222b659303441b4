// Every text size a screen draws is baked before the first frame: a size the
// theme does not preload is laid out with the nearest baked size standing in
// on the frame that first asks for it, and the text jumps a frame later. This
// opens every screen, tab and side-panel view in both layouts and names each
// size asked for that the preload table lacks, with what drew it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "../driver.hpp"
#include "ui/kit/theme.hpp"
#include "ui/screens/hq.hpp"
#include "ui/screens/stats.hpp"
#include "ui/shell/panel_kind.hpp"
#include "ui/shell/screen.hpp"
#include "ui/shell/ui_state.hpp"

namespace {

using ui::test::Driver;
using ui::test::Options;

std::string family_name(const ui::tk::FontFamily& f) {
  switch (f.kind) {
    case ui::tk::FamilyKind::Proportional: return "regular";
    case ui::tk::FamilyKind::Monospace: return "mono";
    case ui::tk::FamilyKind::Named: break;
  }
  return f.name;
}

struct View {
  std::string name;
  std::function<void(Driver&)> open;  // on the demo game
};

std::vector<View> views() {
  std::vector<View> out;
  out.push_back({"map", [](Driver&) {}});
  for (const ui::ScreenInfo& info : ui::SCREENS) {
    if (info.screen == ui::Screen::Map || info.screen == ui::Screen::Setup) continue;
    out.push_back({std::string(info.key), [s = info.screen](Driver& d) { d.ui().panel.current = ui::PanelKind::screen(s); }});
  }
  // The launch tabs of the screens that have them.
  const std::pair<ui::Screen, const char*> tabs[] = {
      {ui::Screen::Fleet, "market"}, {ui::Screen::Ops, "timeline"},  {ui::Screen::Ops, "planner"},
      {ui::Screen::Ops, "log"},      {ui::Screen::Settings, "gallery"}, {ui::Screen::Settings, "hud"},
  };
  for (const auto& [screen, tab] : tabs)
    out.push_back({std::string(ui::screen_key(screen)) + " / " + tab, [screen, tab](Driver& d) {
                     d.ui().tab_request = tab;
                     d.ui().panel.current = ui::PanelKind::screen(screen);
                   }});
  // The tabs each screen keeps in the interface state, every one that is not
  // the screen's first.
  struct Picked {
    ui::Screen screen;
    const char* tab;
    std::function<void(ui::UiState&)> pick;
  };
  const Picked picked[] = {
      {ui::Screen::Finance, "reports", [](ui::UiState& s) { s.finance.tab = ui::finance::Tab::Reports; }},
      {ui::Screen::Finance, "ledger", [](ui::UiState& s) { s.finance.tab = ui::finance::Tab::Ledger; }},
      {ui::Screen::Finance, "loans", [](ui::UiState& s) { s.finance.tab = ui::finance::Tab::Loans; }},
      {ui::Screen::Hq, "money", [](ui::UiState& s) { s.hq.tab = ui::hq::TAB_MONEY; }},
      {ui::Screen::Hq, "notifications", [](ui::UiState& s) { s.hq.tab = ui::hq::TAB_NOTIFICATIONS; }},
      {ui::Screen::Stats, "aircraft board", [](ui::UiState& s) { s.stats.board_tab = ui::stats::TAB_AIRCRAFT; }},
  };
  for (const Picked& p : picked)
    out.push_back({std::string(ui::screen_key(p.screen)) + " / " + p.tab, [p](Driver& d) {
                     p.pick(d.ui());
                     d.ui().panel.current = ui::PanelKind::screen(p.screen);
                   }});
  out.push_back({"routes / planner", [](Driver& d) {
                   d.ui().routes.routes_started = true;
                   d.ui().routes.route_planner_open = true;
                   d.ui().panel.current = ui::PanelKind::screen(ui::Screen::Routes);
                 }});
  out.push_back({"route detail", [](Driver& d) {
                   if (!d.game().routes.empty()) d.ui().panel.current = ui::PanelKind::route(d.game().routes.front().id);
                 }});
  out.push_back({"aircraft detail", [](Driver& d) {
                   if (!d.game().aircraft.empty()) d.ui().panel.current = ui::PanelKind::aircraft(d.game().aircraft.front().id);
                 }});
  out.push_back({"airport panel", [](Driver& d) {
                   d.ui().panel.current = ui::PanelKind::airport(d.game().airline.home_airport);
                 }});
  return out;
}

// The sizes asked for so far that the theme does not preload, each once.
std::vector<ui::tk::FontId> missing(Driver& d) {
  std::vector<ui::tk::FontId> out;
  for (const ui::tk::FontId& f : d.ctx().fonts.wanted)
    if (!ui::theme::is_preloaded(f) && std::find(out.begin(), out.end(), f) == out.end()) out.push_back(f);
  return out;
}

TEST(FontPreload, EveryScreenDrawsOnlyPreloadedSizes) {
  const Options layouts[] = {{.width = 1600.0f, .height = 960.0f}, {.width = 1099.0f, .height = 900.0f}};
  std::string report;
  for (const Options& layout : layouts) {
    const std::string where = " at " + std::to_string(int(layout.width)) + "x" + std::to_string(int(layout.height));
    std::vector<ui::tk::FontId> seen;
    auto note = [&](Driver& d, const std::string& view) {
      for (const ui::tk::FontId& f : missing(d)) {
        if (std::find(seen.begin(), seen.end(), f) != seen.end()) continue;
        seen.push_back(f);
        report += view + where + ": " + family_name(f.family) + " " + std::to_string(f.size) + "\n";
      }
    };
    {
      Driver d = Driver::start_screen(layout);
      d.settle();
      note(d, "start screen");
    }
    for (const View& v : views()) {
      Driver d = Driver::demo(layout);
      v.open(d);
      d.settle();
      d.frames(2);
      note(d, v.name);
    }
  }
  EXPECT_TRUE(report.empty()) << "sizes drawn but not in the theme's preload table:\n" << report;
}

}  // namespace

// The headquarters fits its strip's labels to the window with smaller sizes:
// at any window size the game allows, each is one the theme preloads, so
// resizing never stalls a frame on a new size.
TEST(FontPreload, TheHeadquartersDrawsOnlyPreloadedSizesAtAnyWindowSize) {
  std::string report;
  for (const float height : {699.0f, 900.0f}) {
    for (const float width : {300.0f, 520.0f, 760.0f, 1099.0f, 1280.0f, 1600.0f}) {
      Driver d = Driver::demo({.width = width, .height = height});
      d.ui().panel.current = ui::PanelKind::screen(ui::Screen::Hq);
      d.settle();
      for (const ui::tk::FontId& f : missing(d))
        report += std::to_string(int(width)) + "x" + std::to_string(int(height)) + ": " + family_name(f.family) + " " +
                  std::to_string(f.size) + "\n";
    }
  }
  EXPECT_TRUE(report.empty()) << "sizes drawn but not in the theme's preload table:\n" << report;
}

// The game's main road, played through the interface the way a new player
// meets it: found an airline on the start screen, open a route with the
// map's planner, buy an aircraft in the market, fly the route daily from the
// rotation builder, raise a fare, run three days at 2x, read the departures
// board, the flight log, the finance overview and ledger, HQ and the daily
// tasks, save to a slot in Settings, leave for the start screen and continue
// that save from its card, then start the program again on its autosave.
// Only clicks, keys and typed text change the game; the test reads the
// interface (and the game, where the check needs its exact figures) to check
// what the player sees. Played at the normal window size and the compact one.
//
// A failing step names itself (window, number and name) and, when
// TW_DRIVER_PNG_DIR is set, leaves a picture of the window as the driver's
// <Suite>.<Test>.<size>_<step>_<name>.png. TW_PLAYTHROUGH_PNG=dir writes a
// picture after every step, as <dir>/<size>_<step>_<name>.png.
#include "driver.hpp"
#include "map/map_points.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <regex>
#include <set>
#include <source_location>
#include <string>
#include <vector>

#include "data/aircraft.hpp"
#include "data/airports.hpp"
#include "engine/clock.hpp"
#include "engine/design.hpp"
#include "engine/format.hpp"
#include "engine/rng.hpp"
#include "engine/save_slots.hpp"
#include "engine/text.hpp"
#include "engine/state.hpp"
#include "ui/game_widgets/route_art.hpp"
#include "ui/map/map.hpp"
#include "ui/map/view.hpp"
#include "ui/screens/routes.hpp"
#include "ui/screens/routes_plan.hpp"
#include "ui/screens/setup.hpp"
#include "ui/shell/dock.hpp"
#include "ui/shell/screen.hpp"
#include "ui/shell/toasts.hpp"
#include "../sanitized.hpp"
#include "test_helpers.hpp"

namespace {

using ui::test::map_points::marker_at;

using engine::state::GameState;
using engine::time::MINUTES_PER_DAY;
using engine::state::NoteLevel;
using ui::Screen;
using ui::test::Driver;
using ui::test::DriverError;
using ui::test::Find;
using ui::test::Kind;
using ui::test::Options;

namespace plan = ui::routes::plan;

// The airline the road founds.
constexpr std::string_view AIRLINE = "Southern Cross Air";
constexpr std::string_view CODE = "SXA";
constexpr std::string_view COUNTRY = "Australia";
constexpr std::string_view HOME = "SYD";
constexpr std::string_view DIFFICULTY = "Easy";  // the starter is a Dash 8-400
// The route the road opens, within the starter's reach and not a starter route.
constexpr std::string_view DEST = "ADL";
constexpr std::string_view DEST_CITY = "Adelaide";
// A starter route's destination: the planner's refusal.
constexpr std::string_view FLOWN = "MEL";
// The second aircraft: bought, as leasing is locked for a new airline.
constexpr std::string_view SECOND_TYPE = "B1900D";

constexpr Options NORMAL{.width = 1600, .height = 960};
// The compact layout's window, as the screens are looked at in it.
constexpr Options COMPACT{.width = 1099, .height = 900};

using ui::test::row;

// ---- the road's steps ----------------------------------------------------------

// Runs the steps in order. A step that fails names itself (window size,
// number and name) in every failure it reports, and stops the road: the
// steps after it build on what it should have done.
class Road {
 public:
  Road(std::string size) : size_(std::move(size)) {
    if (const char* dir = std::getenv("TW_PLAYTHROUGH_PNG"); dir != nullptr && *dir != '\0') png_dir_ = dir;
  }

  bool step(std::string_view name, Driver& d, const std::function<void()>& body) {
    if (stopped_) return false;
    ++number_;
    const std::string title = fmt::format("{} window, step {}: {}", size_, number_, name);
    const bool failed_before = ::testing::Test::HasFailure();
    {
      SCOPED_TRACE(title);
      try {
        body();
      } catch (const DriverError& e) {
        ADD_FAILURE() << title << ": " << e.what();
        stopped_ = true;
      }
      if (::testing::Test::HasFatalFailure()) stopped_ = true;
    }
    picture(d, name);
    // A failed step leaves a picture of what the player saw (TW_DRIVER_PNG_DIR).
    if (::testing::Test::HasFailure() && !failed_before) {
      std::string file = fmt::format("{}_{:02}_{}", size_, number_, name);
      std::replace(file.begin(), file.end(), ' ', '_');
      d.png(file);
    }
    read_toasts(d);
    if (stopped_) ADD_FAILURE() << title << " failed; the road stops here.";
    return !stopped_;
  }

  // The player reads the step's toasts and clicks them away: they would
  // otherwise lie over the bottom of the side panel for the next step.
  static void read_toasts(Driver& d) {
    for (int guard = 0; guard < 20; ++guard) {
      const std::vector<ui::test::Widget> toasts = d.find_all("", {.kind = Kind::Toast});
      if (toasts.empty()) return;
      d.click_at(toasts.front().visible.center());
    }
  }

  // Beside the pictures, a copy of a file the road wrote (the autosave, for
  // a start of the real program on it).
  void keep(const std::filesystem::path& file, std::string_view name) {
    if (png_dir_.empty()) return;
    std::filesystem::create_directories(png_dir_);
    std::filesystem::copy_file(file, png_dir_ / fmt::format("{}_{}", size_, name),
                               std::filesystem::copy_options::overwrite_existing);
  }

  void picture(Driver& d, std::string_view name) {
    if (png_dir_.empty()) return;
    std::string file = fmt::format("{}_{:02}_{}.png", size_, number_, name);
    std::replace(file.begin(), file.end(), ' ', '_');
    std::filesystem::create_directories(png_dir_);
    d.write_png(png_dir_ / file);
  }

 private:
  std::string size_;
  std::filesystem::path png_dir_;
  int number_ = 0;
  bool stopped_ = false;
};

// ---- what the player reads -------------------------------------------------------

bool has_toast(Driver& d, NoteLevel level, std::string_view text) {
  const auto& toasts = d.ui().toasts;
  return std::any_of(toasts.begin(), toasts.end(), [&](const ui::Toast& t) { return t.level == level && t.text == text; });
}

std::string toast_list(Driver& d) {
  std::string s;
  for (const std::string& t : d.toasts()) s += fmt::format("\n  \"{}\"", t);
  return s.empty() ? " (none)" : s;
}

// Counting figures (the top bar's cash, the detail's tiles) take 0.7 s to
// reach a new value: the frames of a second.
void let_figures_count(Driver& d) { d.frames(60); }

// The cash figure of the top bar once it has stopped counting: the text
// under its caption.
std::string shown_cash(Driver& d) {
  let_figures_count(d);
  const std::vector<std::string> texts = d.texts();
  const auto caption = std::find(texts.begin(), texts.end(), "CASH");
  if (caption == texts.end() || caption + 1 == texts.end()) throw DriverError("the top bar shows no cash figure");
  return *(caption + 1);
}

// A click on a widget that may lie scrolled out of view, as a player scrolls
// to it first.
void tap(Driver& d, std::string_view label, const Find& f = {},
         std::source_location here = std::source_location::current()) {
  d.scroll_to(label, f, here);
  d.click(label, f, here);
}

// The visible texts inside a row found by its label.
std::multiset<std::string> texts_of_row(Driver& d, std::string_view label) {
  const ui::test::Widget w = d.find(label, {.kind = Kind::Row});
  std::multiset<std::string> out;
  for (const ui::tk::probe::Text& t : d.probe().texts)
    if (t.visible.is_positive() && w.visible.contains(t.rect.center())) out.insert(engine::text::to_upper(t.text));
  return out;
}

// Runs frames (the game's clock running) until the condition holds or the
// game reaches the minute. Under the sanitizers a frame costs tens of
// milliseconds and three days are thousands of them: there alone the engine
// also steps the game nine minutes between frames, as the clock does, so the
// screens still see every hour of it.
void run_until(Driver& d, const std::function<bool()>& done, uint64_t minute) {
  GameState& g = d.game();
  for (int guard = 0; guard < 20'000 && !done() && g.minute < minute; ++guard) {
    if (sanitized::BUILD)
      for (int i = 0; i < 9 && !done() && g.minute + 1 < minute; ++i) g.step_minute_with(engine::rng::thread_rng());
    d.frame();
  }
}

// Opens a screen from the dock: its buttons carry names in the normal
// window and only icons, named by their hover text, in the compact one.
// The dock lies along the bottom of the window (the map's own "Routes"
// toggle is elsewhere). A screen already open stays open.
void open_dock(Driver& d, Screen s, std::source_location here = std::source_location::current()) {
  if (d.open_screen() == s) return;  // its button would shut it
  const bool compact = d.app().ui.compact;
  const float h = compact ? 80.0f : 70.0f;
  const ui::tk::Rect band = ui::tk::Rect::from_xyxy(0.0f, d.ctx().screen_rect.max.y - h, d.ctx().screen_rect.max.x,
                                                    d.ctx().screen_rect.max.y);
  const std::string_view name = compact ? ui::screen_title(s) : ui::dock::dock_label(s);
  d.click(name, {.kind = Kind::Button, .within = band}, here);
}

// The figure under a caption (case ignored): of the few texts drawn after
// it, the tallest (a tile's trend, drawn beside its figure in a smaller
// type, is passed over); fails when the frame has no such caption.
std::string figure_after(Driver& d, std::string_view caption) {
  const std::string want = engine::text::to_upper(caption);
  const std::vector<ui::tk::probe::Text>& texts = d.probe().texts;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (!texts[i].visible.is_positive() || engine::text::to_upper(texts[i].text) != want) continue;
    const ui::tk::probe::Text* best = nullptr;
    for (std::size_t j = i + 1; j < std::min(texts.size(), i + 4); ++j)
      if (best == nullptr || texts[j].rect.height() > best->rect.height()) best = &texts[j];
    if (best != nullptr) return best->text;
  }
  throw DriverError(fmt::format("no figure under a caption \"{}\"", caption));
}

// The builder's "Days from today" stepper set to `day`, a click at a time.
void set_days_from_today(Driver& d, int day) {
  const Find days{.kind = Kind::Stepper, .caption = "Days from today"};
  for (int guard = 0; guard < 20; ++guard) {
    d.scroll_to("-", days);
    const int now = std::stoi(d.find("-", days).value);
    if (now == day) return;
    d.click(now < day ? "+" : "-", days);
  }
  throw DriverError(fmt::format("the days stepper does not reach {}", day));
}

// The daily tasks' progress read-outs ("3 of 6"), in order.
std::vector<std::string> task_progress(Driver& d) {
  static const std::regex progress(R"(^R?\s?[0-9][0-9,.]*[KMB]? of R?\s?[0-9][0-9,.]*[KMB]?$)");
  std::vector<std::string> out;
  for (const std::string& t : d.texts())
    if (std::regex_match(t, progress)) out.push_back(t);
  return out;
}

// Each flight of the log as its row shows it: landed, with its result.
// Returns what they booked together.
int64_t expect_log_rows(Driver& d) {
  int64_t booked = 0;
  for (const engine::state::Flight& f : std::vector(d.game().flight_log.begin(), d.game().flight_log.end())) {
    if (!f.financials) {
      ADD_FAILURE() << f.number << " has no result";
      continue;
    }
    d.scroll_to(f.number, {.kind = Kind::Row});
    const std::multiset<std::string> texts = texts_of_row(d, f.number);
    EXPECT_EQ(texts.count("LANDED"), 1u) << f.number;
    EXPECT_EQ(texts.count(engine::fmt_money(f.financials->profit)), 1u) << f.number;
    booked += f.financials->profit;
  }
  return booked;
}

// The airline, its fleet, routes, schedules and cash as they were.
void expect_same_game(const GameState& after, const GameState& before) {
  EXPECT_EQ(after.airline, before.airline);
  EXPECT_EQ(after.cash, before.cash);
  EXPECT_EQ(after.minute, before.minute);
  EXPECT_EQ(after.aircraft.size(), before.aircraft.size());
  for (std::size_t i = 0; i < std::min(after.aircraft.size(), before.aircraft.size()); ++i) {
    EXPECT_EQ(after.aircraft[i].registration, before.aircraft[i].registration);
    EXPECT_EQ(after.aircraft[i].type_id, before.aircraft[i].type_id);
  }
  EXPECT_EQ(after.routes.size(), before.routes.size());
  for (std::size_t i = 0; i < std::min(after.routes.size(), before.routes.size()); ++i)
    EXPECT_EQ(after.routes[i].prices, before.routes[i].prices) << i;
  EXPECT_EQ(after.schedules, before.schedules);
}

// What a player looks at to know the game again: the top bar's airline,
// cash and date, the fleet list, the route cards and the new route's
// economy fare. Leaves the side panel closed.
std::vector<std::string> looked_over(Driver& d, bool compact) {
  std::vector<std::string> seen;
  seen.push_back(fmt::format("top bar: cash {}", shown_cash(d)));
  const std::vector<std::string> texts = d.texts();
  if (const auto cash = std::find(texts.begin(), texts.end(), "CASH"); cash != texts.end() && cash + 2 < texts.end())
    seen.push_back(fmt::format("top bar: date {}", *(cash + 2)));
  for (const std::string& t : texts)
    if (t.starts_with(fmt::format("{} · ", CODE))) seen.push_back(fmt::format("top bar: {}", t));

  open_dock(d, Screen::Fleet);
  if (d.has("My Fleet", {.kind = Kind::Segment})) d.click("My Fleet", {.kind = Kind::Segment});
  if (d.has("All aircraft (2)", {.kind = Kind::Button}) && !d.find("All aircraft (2)", {.kind = Kind::Button}).selected)
    d.click("All aircraft (2)", {.kind = Kind::Button});
  for (const ui::test::Widget& w : d.find_all("", {.kind = Kind::Card, .hidden_ok = true}))
    seen.push_back(fmt::format("hangar: {}", w.label));

  open_dock(d, Screen::Routes);
  std::string adl;
  for (const ui::test::Widget& w : d.find_all("", {.kind = Kind::Card})) {
    std::string line = fmt::format("route card: {}", w.label);
    // Its figures (the map's labels lie under the panel, in the same place).
    for (const ui::tk::probe::Text& t : d.probe().texts)
      if (t.visible.is_positive() && w.visible.contains(t.rect.center()) &&
          (t.text.find(" km · ") != std::string::npos || t.text.find("R ") != std::string::npos ||
           t.text.ends_with("%") || t.text == "--"))
        line += " | " + t.text;
    seen.push_back(line);
  }
  tap(d, fmt::format("{} – {}", HOME, DEST), {.kind = Kind::Card});
  const ui::test::Widget economy = d.find_all("", {.kind = Kind::Number, .hidden_ok = true}).at(0);
  seen.push_back(fmt::format("economy fare: {}", economy.label));
  d.press(ui::tk::Key::Escape);
  (void)compact;
  return seen;
}

// Whether any text of the frame, in view or scrolled away, contains this.
bool has_text_anywhere(Driver& d, std::string_view text) {
  const std::string want = engine::text::to_upper(text);
  for (const ui::tk::probe::Text& t : d.probe().texts)
    if (engine::text::to_upper(t.text).find(want) != std::string::npos) return true;
  return false;
}

// ---- the road ------------------------------------------------------------------

void play(const Options& o, std::string size) {
  // The game's own dice (delays, crew waits, cancellations) from a fixed
  // seed: a road that passes passes every time. A cancelled flight is a fair
  // outcome for a player, but not for a test that counts the days' flights.
  const engine::rng::SeededThreadScope dice(0x7a21'9e35'c4d1'0b66);
  Road road(std::move(size));
  double fare = 0.0;  // the economy fare the road sets
  int64_t cash_before_flying = 0;
  uint64_t start_day = 0;  // the day the road flies first
  std::vector<std::string> tasks_before;  // the daily tasks' progress before the first flight
  std::vector<std::string> seen_saved;    // what the player saw of the game saved to a slot
  const bool compact = o.width < 1100.0f || o.height < 700.0f;
  Driver d = Driver::start_screen(o);

  road.step("found the airline", d, [&] {
    ASSERT_FALSE(d.has_game());
    EXPECT_TRUE(d.sees_text("Build an airline. Own the skies."));
    EXPECT_FALSE(d.has("Continue", {.hidden_ok = true})) << "an empty save folder: no Continue row";
    const Find field{.kind = Kind::TextField};
    d.click("Horizon Air", field);
    d.press(ui::tk::Key::A, {.ctrl = true});
    d.type(AIRLINE);
    d.click("HZA", field);
    d.press(ui::tk::Key::A, {.ctrl = true});
    d.type(fmt::format("{}", CODE));
    d.click("South Africa", {.kind = Kind::Carousel});
    d.click("Search countries…", field);
    d.type("austral");
    d.click(COUNTRY, {.kind = Kind::Row});
    tap(d, HOME, {.kind = Kind::Card});
    if (!d.has(DIFFICULTY, {.kind = Kind::Card})) {
      // Below the fold of a low window: the form scrolls under the pointer
      // (over the airport list the wheel would scroll the list).
      d.wheel(d.find("Horizon Air", field).rect.center(), -5.0f);
    }
    d.click(DIFFICULTY, {.kind = Kind::Card});
    EXPECT_TRUE(d.has(fmt::format("Base {}", HOME), {.kind = Kind::Chip}));
    EXPECT_TRUE(d.has("Dash 8-400", {.kind = Kind::Chip}));
    d.click("Launch airline");
    ASSERT_TRUE(d.has_game());
    // Paused, so the form's next clicks meet the game as the step left it.
    d.press(ui::tk::Key::Space);
    ASSERT_TRUE(d.game().paused);
    // A long name is cut to fit the plate; its start is there.
    EXPECT_TRUE(d.sees_text(AIRLINE.substr(0, 10)));
    EXPECT_TRUE(d.sees_text(fmt::format("{} · {}", CODE, HOME)));
    EXPECT_EQ(shown_cash(d), engine::fmt_money(300'000'000));
    EXPECT_EQ(d.game().aircraft.size(), 1u);
  });

  // On the map: the planner from the home base, a refused target once (a
  // starter route: the game says why, nothing changes), then the new route
  // confirmed in the preview.
  road.step("open a route on the map", d, [&] {
    GameState& g = d.game();
    ASSERT_FALSE(d.ui().panel.current);
    const int64_t cash = g.cash;
    const std::size_t routes = g.routes.size();
    const ui::MapUi& map = d.ui().map;
    d.click("Plan route", {.kind = Kind::Button});
    ASSERT_TRUE(map.planner_on);
    EXPECT_EQ(map.planner_origin, row(HOME)) << "the only base is the origin";
    EXPECT_TRUE(d.sees_text(fmt::format("1 Origin · {}", HOME)));
    EXPECT_TRUE(d.sees_text("2 Target · select destination"));

    const std::string refusal = g.validate_route(row(HOME), row(FLOWN)).error();
    d.click_at(marker_at(d, FLOWN));
    ASSERT_EQ(map.planner_target, row(FLOWN));
    EXPECT_TRUE(has_text_anywhere(d, refusal)) << "the preview says why";
    tap(d, "Confirm route", {.kind = Kind::Button});
    EXPECT_TRUE(has_toast(d, NoteLevel::Warning, refusal)) << toast_list(d);
    EXPECT_EQ(g.routes.size(), routes);
    EXPECT_EQ(g.cash, cash);
    EXPECT_TRUE(map.planner_on);
    EXPECT_EQ(map.planner_target, row(FLOWN)) << "a refusal leaves the planner as it was";
    road.picture(d, "refused");
    Road::read_toasts(d);

    d.click_at(marker_at(d, DEST));
    ASSERT_EQ(map.planner_target, row(DEST));
    EXPECT_TRUE(d.sees_text(fmt::format("2 Target · {}", DEST)));
    const int64_t fee = plan::open_cost(row(DEST));
    EXPECT_TRUE(has_text_anywhere(d, engine::fmt_money(fee))) << "the route fee tile";
    EXPECT_FALSE(has_text_anywhere(d, "You already fly between"));
    road.picture(d, "preview");
    tap(d, "Confirm route", {.kind = Kind::Button});
    ASSERT_EQ(g.routes.size(), routes + 1) << toast_list(d);
    EXPECT_EQ(g.routes.back().dest, row(DEST));
    const std::vector<std::string> toasts = d.toasts();
    EXPECT_TRUE(std::any_of(toasts.begin(), toasts.end(), [&](const std::string& t) {
      return t.starts_with(fmt::format("{} - {} (", HOME, DEST));
    })) << toast_list(d);
    EXPECT_FALSE(map.planner_on) << "the planner is done";
    EXPECT_EQ(map.selected, row(DEST));
    EXPECT_EQ(shown_cash(d), engine::fmt_money(cash - fee));
  });

  road.step("acquire a second aircraft", d, [&] {
    // The one type a level-1 airline can pay for out of its capital that
    // also reaches the new route.
    const data::aircraft::AircraftType& type = data::aircraft::aircraft_type(SECOND_TYPE);
    ASSERT_LT(type.price, d.game().cash);
    const int64_t cash = d.game().cash;
    open_dock(d, Screen::Fleet);
    ASSERT_EQ(d.open_screen(), Screen::Fleet);
    d.click("Aircraft Market", {.kind = Kind::Segment});
    tap(d, type.name, {.kind = Kind::Card});
    d.frames(2);
    d.settle();
    EXPECT_TRUE(d.sees_text("Delivery base"));
    EXPECT_TRUE(d.find(HOME, {.kind = Kind::Button}).selected) << "delivered to the home base";
    d.click(fmt::format("Buy {}", engine::fmt_money(type.price)), {.kind = Kind::Button});
    // The game's own notice of the delivery is its one toast.
    const auto delivered = std::count_if(d.ui().toasts.begin(), d.ui().toasts.end(), [](const ui::Toast& t) {
      return t.level == NoteLevel::Success && t.title == "Aircraft purchase completed";
    });
    EXPECT_EQ(delivered, 1) << toast_list(d);
    EXPECT_FALSE(has_toast(d, NoteLevel::Success, "Aircraft delivered.")) << toast_list(d);
    ASSERT_EQ(d.game().aircraft.size(), 2u);
    EXPECT_EQ(shown_cash(d), engine::fmt_money(cash - type.price));
    // The hangar lists both (in a narrow panel behind its fold-out button),
    // the new one selected and its detail shown.
    const std::string& bought = d.game().aircraft.back().registration;
    EXPECT_TRUE(d.sees_text(fmt::format("{} · {}", type.name.substr(0, type.name.find(' ')), type.name)) ||
                d.sees_text(type.name));
    if (d.has("All aircraft (2)", {.kind = Kind::Button})) d.click("All aircraft (2)", {.kind = Kind::Button});
    for (const auto& a : d.game().aircraft) {
      const ui::test::Widget card = d.find(a.registration, {.kind = Kind::Card, .hidden_ok = true});
      EXPECT_EQ(card.selected, a.registration == bought) << a.registration;
    }
  });
  // In the rotation builder of the operations screen. Weekly rotations open
  // at airline level 2, so a new airline's builder books one-off flights (out
  // and back) and says why: the new aircraft flies the new route daily, a
  // one-off a day for the three days the road flies, the starter once today.
  road.step("schedule the new route daily", d, [&] {
    const std::string route = fmt::format("{} – {}", HOME, DEST);
    open_dock(d, Screen::Ops);
    ASSERT_EQ(d.open_screen(), Screen::Ops);
    d.click("Planner", {.kind = Kind::Segment});
    const std::string weekly_lock = d.game().require(engine::design::Feature::WeeklySchedules).error();
    const std::string bought = d.game().aircraft.back().registration;
    for (const engine::state::Aircraft& a : std::vector(d.game().aircraft)) {
      tap(d, a.registration, {.kind = Kind::Button});
      tap(d, route, {.kind = Kind::Button});
      EXPECT_TRUE(d.find(route, {.kind = Kind::Button}).selected);
      EXPECT_TRUE(d.find("One-off flight", {.kind = Kind::Segment, .hidden_ok = true}).selected)
          << "weekly rotations are locked for a new airline";
      EXPECT_TRUE(has_text_anywhere(d, weekly_lock)) << "the builder says what opens weekly rotations";
      const int days = a.registration == bought ? 3 : 1;
      for (int day = 0; day < days; ++day) {
        set_days_from_today(d, day);
        const uint64_t when = (d.game().minute / MINUTES_PER_DAY + uint64_t(day)) * MINUTES_PER_DAY;
        // The day it goes on stands beside the add button: date, then time.
        EXPECT_TRUE(d.sees_text(engine::time::short_date_string(when))) << "day " << day;
        EXPECT_TRUE(d.sees_text("09:00")) << "day " << day;
        // The preview and the economics of the rotation.
        EXPECT_TRUE(has_text_anywhere(d, "READY"));
        EXPECT_TRUE(has_text_anywhere(d, "Profit per rotation"));
        const std::size_t before = d.game().schedules.size();
        tap(d, "Add one-off flight", {.kind = Kind::Button});
        EXPECT_TRUE(has_toast(d, NoteLevel::Success, "One-off flight scheduled.")) << toast_list(d);
        ASSERT_EQ(d.game().schedules.size(), before + 1) << toast_list(d);
        Road::read_toasts(d);
      }
    }
    // The aircraft's list of schedules shows the new one's three days.
    EXPECT_TRUE(has_text_anywhere(d, "ONE-OFF"));
  });

  road.step("look at the daily tasks", d, [&] {
    open_dock(d, Screen::DailyTasks);
    ASSERT_EQ(d.open_screen(), Screen::DailyTasks);
    tasks_before = task_progress(d);
    EXPECT_EQ(tasks_before.size(), 3u) << "three tasks a day";
  });

  road.step("raise the economy fare", d, [&] {
    open_dock(d, Screen::Routes);
    ASSERT_EQ(d.open_screen(), Screen::Routes);
    const std::string route = fmt::format("{} – {}", HOME, DEST);
    tap(d, route, {.kind = Kind::Card});
    const uint32_t id = d.ui().routes.selected_route.value();
    const engine::state::Route* r = d.game().route_by_id(id);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->dest, row(DEST));
    const double old_fare = r->prices.pax[0];
    fare = std::round(old_fare * 1.1);
    const ui::test::Widget economy = d.find_all("", {.kind = Kind::Number, .hidden_ok = true}).at(0);
    EXPECT_EQ(economy.label, fmt::format("R {:.0f}", old_fare));
    d.scroll_to(economy.label, {.kind = Kind::Number, .index = 0});
    d.click(economy.label, {.kind = Kind::Number, .index = 0});
    d.type(fmt::format("{:.0f}", fare));
    d.press(ui::tk::Key::Enter);
    EXPECT_EQ(d.game().route_by_id(id)->prices.pax[0], old_fare) << "nothing stored before Apply";
    // The editor's last line holds Reset and the Unsaved mark.
    d.scroll_to("Reset", {.kind = Kind::Button});
    EXPECT_TRUE(d.sees_text("Unsaved"));
    tap(d, "Apply prices", {.kind = Kind::Button});
    EXPECT_TRUE(has_toast(d, NoteLevel::Success, "Prices updated.")) << toast_list(d);
    EXPECT_EQ(d.game().route_by_id(id)->prices.pax[0], fare);
    EXPECT_FALSE(d.sees_text("Unsaved"));
    EXPECT_TRUE(d.has(fmt::format("R {:.0f}", fare), {.kind = Kind::Number, .hidden_ok = true}));
    cash_before_flying = d.game().cash;
  });
  road.step("fly three days", d, [&] {
    GameState& g = d.game();
    const uint64_t start = g.minute;
    start_day = start / MINUTES_PER_DAY;
    const uint64_t day_end = (start_day + 1) * MINUTES_PER_DAY;
    open_dock(d, Screen::Ops);
    ASSERT_EQ(d.open_screen(), Screen::Ops);
    d.click("Departures", {.kind = Kind::Segment});
    // Today's flights on the board, by number.
    for (const engine::state::Flight& f : g.flights) {
      if (f.sched_dep >= day_end) continue;
      EXPECT_TRUE(d.has(f.number, {.kind = Kind::Row, .hidden_ok = true})) << f.number;
    }

    // The speed as the player sets it: the top bar's segment (a key does the same).
    d.click("2x", {.kind = Kind::Segment});
    ASSERT_FALSE(g.paused);
    ASSERT_EQ(g.speed, 2);
    d.set_dt(0.1f);  // a minute of game a frame at 2x

    // Out: the first flight in the air shows so on the board.
    const auto airborne = [&] {
      return std::find_if(g.flights.begin(), g.flights.end(), [](const engine::state::Flight& f) {
        return f.status == engine::state::FlightStatus::InFlight;
      });
    };
    run_until(d, [&] { return airborne() != g.flights.end(); }, start + 6 * 60);
    ASSERT_NE(airborne(), g.flights.end()) << "no flight took off by noon";
    const std::string number = airborne()->number;
    d.frame();
    EXPECT_EQ(texts_of_row(d, number).count("IN FLIGHT"), 1u) << number;
    road.picture(d, "in_flight");

    // Back: before the first day ends the day's four flights have landed,
    // each in the log with its result; the cash moved by exactly what they
    // booked (the day's wages and insurance come at midnight). The log takes
    // a flight an hour after it lands, and the game's own dice may hold one
    // back for crew or aircraft, so wait for the fourth rather than for a
    // fixed hour. Paused to read.
    run_until(d, [&] { return g.flight_log.size() >= 4; }, day_end - 30);
    d.press(ui::tk::Key::Space);
    ASSERT_TRUE(g.paused);
    ASSERT_LT(g.minute, day_end);
    d.click("Log", {.kind = Kind::Segment});
    const int64_t booked = expect_log_rows(d);
    EXPECT_EQ(g.flight_log.size(), 4u) << "out and back for each aircraft";
    EXPECT_EQ(shown_cash(d), engine::fmt_money(cash_before_flying + booked));
    road.picture(d, "first_day_log");

    // The daily tasks moved with the day's flights.
    open_dock(d, Screen::DailyTasks);
    const std::vector<std::string> tasks_now = task_progress(d);
    EXPECT_NE(tasks_now, tasks_before) << "no daily task moved: " << fmt::format("{}", fmt::join(tasks_now, " | "));
    road.picture(d, "daily_tasks");

    // On to the third midnight, watching the map (the side panel shut),
    // paused in the frame after it.
    d.press(ui::tk::Key::Escape);
    ASSERT_EQ(d.open_screen(), std::nullopt);
    d.press(ui::tk::Key::Space);
    ASSERT_FALSE(g.paused);
    const uint64_t end = (start_day + 3) * MINUTES_PER_DAY;
    run_until(d, [&] { return g.minute >= end; }, end);
    d.press(ui::tk::Key::Space);
    d.set_dt(1.0f / 60.0f);
    ASSERT_TRUE(g.paused);
    ASSERT_GE(g.minute, end);
    ASSERT_LT(g.minute, end + 60);

    // Every flight of the three days landed and logged: the board is empty
    // of them, the log lists each.
    open_dock(d, Screen::Ops);
    d.click("Log", {.kind = Kind::Segment});
    expect_log_rows(d);
    EXPECT_EQ(g.flight_log.size(), 8u) << "the starter's one rotation and the new aircraft's three";
    road.picture(d, "log");

    // The route's card: its flights of the last seven days and what they made,
    // as the log has them.
    open_dock(d, Screen::Routes);
    const std::string title = fmt::format("{} – {}", HOME, DEST);
    const engine::state::Route* route = nullptr;
    for (const engine::state::Route& r : g.routes)
      if (r.dest == row(DEST)) route = &r;
    ASSERT_NE(route, nullptr);
    uint32_t flights = 0;
    int64_t profit = 0;
    for (const engine::state::Flight& f : g.flight_log)
      if (f.route_id == route->id && f.financials) {
        ++flights;
        profit += f.financials->profit;
      }
    const ui::test::Widget card = d.find(title, {.kind = Kind::Card});
    std::multiset<std::string> card_texts;
    for (const ui::tk::probe::Text& t : d.probe().texts)
      if (t.visible.is_positive() && card.visible.contains(t.rect.center())) card_texts.insert(t.text);
    const std::size_t aircraft = ui::routes::assigned_aircraft(g.schedules, route->id).size();
    EXPECT_EQ(card_texts.count(fmt::format("{} · {}/7d · {} ac", engine::fmt_km_plain(route->distance_km), flights, aircraft)), 1u);
    EXPECT_EQ(card_texts.count(ui::routes::signed_money(profit)), 1u) << ui::routes::signed_money(profit);
    road.picture(d, "route_card");
  });

  // What the three days made, on the screens that keep the books: the same
  // figures wherever two screens show one thing.
  road.step("read the books", d, [&] {
    const GameState& g = d.game();
    const std::string cash = shown_cash(d);
    EXPECT_EQ(cash, engine::fmt_money(g.cash));

    open_dock(d, Screen::Finance);
    ASSERT_EQ(d.open_screen(), Screen::Finance);
    d.click("Overview", {.kind = Kind::Segment});
    let_figures_count(d);
    EXPECT_EQ(figure_after(d, "Cash on hand"), engine::fmt_money_full(g.cash)) << "the top bar shows " << cash;
    const std::string revenue = figure_after(d, "Revenue · Day");
    EXPECT_NE(revenue, engine::fmt_money(0)) << "the last day's revenue reached the books";
    const std::string profit = figure_after(d, "Profit / loss · Day");
    road.picture(d, "finance");

    d.click("Ledger", {.kind = Kind::Segment});
    for (int i = 0; i < 40 && !has_text_anywhere(d, "Ledger balance"); ++i) d.frame();
    EXPECT_TRUE(has_text_anywhere(d, fmt::format("Ledger balance = cash  ({})", engine::fmt_money_full(g.cash))))
        << "the ledger's footer";
    road.picture(d, "ledger");

    open_dock(d, Screen::Hq);
    ASSERT_EQ(d.open_screen(), Screen::Hq);
    // The four first figures, and behind "All figures (n)" the rest.
    for (const ui::test::Widget& w : d.find_all("", {.kind = Kind::Button}))
      if (w.label.starts_with("All figures")) {
        d.click(w.label, {.kind = Kind::Button});
        break;
      }
    let_figures_count(d);
    EXPECT_EQ(figure_after(d, "Revenue / day"), revenue) << "HQ and Finance show one day's revenue";
    EXPECT_EQ(figure_after(d, "Profit / loss day"), profit) << "HQ and Finance show one day's profit";
    EXPECT_EQ(figure_after(d, "Total flights"), "8");
    EXPECT_EQ(figure_after(d, "Aircraft"), "2");
    road.picture(d, "hq");
  });

  road.step("save to a slot", d, [&] {
    seen_saved = looked_over(d, compact);
    ASSERT_GE(seen_saved.size(), 7u);
    open_dock(d, Screen::Settings);
    ASSERT_EQ(d.open_screen(), Screen::Settings);
    const std::string title = engine::save::slot_title("slot1");
    d.scroll_to(title, {.kind = Kind::Card});
    const ui::test::Widget card = d.find(title, {.kind = Kind::Card});
    d.click(fmt::format("Save to {}", title), {.kind = Kind::Button, .within = card.rect});
    EXPECT_TRUE(has_toast(d, NoteLevel::Success, fmt::format("Game saved to {}.", title))) << toast_list(d);
    // The card fills with the airline and its cash.
    const ui::test::Widget filled = d.find(title, {.kind = Kind::Card});
    std::vector<std::string> card_texts;
    for (const ui::tk::probe::Text& t : d.probe().texts)
      if (t.visible.is_positive() && filled.visible.contains(t.rect.center())) card_texts.push_back(t.text);
    EXPECT_TRUE(std::count(card_texts.begin(), card_texts.end(), std::string(AIRLINE)) == 1 ||
                std::any_of(card_texts.begin(), card_texts.end(),
                            [](const std::string& t) { return t.starts_with(AIRLINE.substr(0, 10)); }))
        << fmt::format("{}", fmt::join(card_texts, " | "));
    EXPECT_EQ(std::count(card_texts.begin(), card_texts.end(), engine::fmt_money(d.game().cash)), 1)
        << fmt::format("{}", fmt::join(card_texts, " | "));
  });

  road.step("leave and continue the save", d, [&] {
    const GameState before = d.game();
    d.scroll_to("New airline", {.kind = Kind::Button});
    d.click("New airline", {.kind = Kind::Button});
    EXPECT_TRUE(d.sees_text("Anything unsaved will be lost."));
    d.click("New game", {.kind = Kind::Button});
    ASSERT_FALSE(d.has_game());
    EXPECT_TRUE(d.sees_text("Build an airline. Own the skies."));
    const std::string title = ui::setup::slot_title("slot1");
    ASSERT_TRUE(d.has(title, {.kind = Kind::Card, .hidden_ok = true}));
    // The card: the airline, the day and the cash of the game it continues.
    EXPECT_TRUE(d.sees_text(AIRLINE));
    EXPECT_TRUE(d.sees_text(
        fmt::format("{}  ·  {}", engine::time::date_string(before.minute), engine::fmt_money(before.cash))));
    tap(d, title, {.kind = Kind::Card});
    ASSERT_TRUE(d.has_game());
    expect_same_game(d.game(), before);
    if (!d.game().paused) d.press(ui::tk::Key::Space);
    ASSERT_TRUE(d.game().paused);
    road.picture(d, "continued");
    EXPECT_EQ(looked_over(d, compact), seen_saved);
  });

  // The program started again: the game it left (autosaved on leaving, and
  // the one continued since) is under Continue.
  road.step("continue after a restart", d, [&] {
    const GameState& before = d.game();
    const std::filesystem::path file = engine::save::save_dir() / fmt::format("{}.json", engine::save::AUTOSAVE_SLOT);
    ASSERT_TRUE(std::filesystem::exists(file));
    road.keep(file, "autosave.json");
    Driver again = Driver::restart(d, o);
    ASSERT_FALSE(again.has_game());
    EXPECT_TRUE(again.sees_text("Continue"));
    EXPECT_TRUE(again.sees_text(AIRLINE));
    again.click(ui::setup::slot_title(engine::save::AUTOSAVE_SLOT), {.kind = Kind::Card});
    ASSERT_TRUE(again.has_game());
    expect_same_game(again.game(), before);
    if (!again.game().paused) again.press(ui::tk::Key::Space);
    ASSERT_TRUE(again.game().paused);
    EXPECT_EQ(looked_over(again, compact), seen_saved);
  });
}

TEST(Playthrough, TheMainRoadAtTheNormalSize) { play(NORMAL, "normal"); }
TEST(Playthrough, TheMainRoadInTheCompactWindow) { play(COMPACT, "compact"); }

// Seams the road showed, mended where they were.

TEST(PlaythroughSeams, ARouteOpenedFromTheBottomOfTheRoutesPlannerShowsItsDetailFromTheTop) {
  for (const Options& o : {NORMAL, COMPACT}) {
    Driver d = Driver::demo(o);
    d.ui().tab_request = "planner";
    open_dock(d, Screen::Routes);
    ASSERT_TRUE(d.ui().routes.route_planner_open);
    const uint64_t dest = d.ui().routes.route_plan_dest.value();
    const std::string open = plan::open_label(plan::open_cost(dest));
    // Down to the button, the wheel near the bottom of the column (over the
    // destination list it would scroll the list).
    const ui::tk::Rect column = d.find(open, {.kind = Kind::Button, .hidden_ok = true}).clip;
    for (int i = 0; i < 30 && !d.has(open, {.kind = Kind::Button}); ++i)
      d.wheel({column.center().x, column.max.y - 12.0f}, -2.0f);
    d.click(open, {.kind = Kind::Button});
    ASSERT_FALSE(d.ui().routes.route_planner_open) << o.width;
    EXPECT_EQ(d.game().routes.back().dest, dest);
    EXPECT_TRUE(d.sees_text("Flights / 7 days")) << o.width;
  }
}

// A flight clicked in HQ's activity list asks for the operations screen and
// nothing more: the screen opens on the tab the player left it on, its
// filters as they were.
TEST(PlaythroughSeams, AFlightClickedInHqOpensOperationsAsThePlayerLeftIt) {
  for (const Options& o : {NORMAL, COMPACT}) {
    Driver d = Driver::demo(o);
    d.advance_minutes(5 * 60);  // eleven o'clock: two flights in the air, the first two logged
    for (std::size_t i = 0; i < 2; ++i) {
      open_dock(d, Screen::Ops);
      d.click("Planner", {.kind = Kind::Segment});  // where the player left it
      open_dock(d, Screen::Hq);
      ASSERT_EQ(d.open_screen(), Screen::Hq);
      // The i-th row of the list in full view.
      std::vector<ui::test::Widget> rows;
      for (const ui::test::Widget& w : d.find_all("", {.kind = Kind::Row}))
        if (w.visible.height() >= w.rect.height() - 1.0f) rows.push_back(w);
      ASSERT_GT(rows.size(), i) << o.width;
      d.click_at(rows[i].visible.center());
      ASSERT_EQ(d.open_screen(), Screen::Ops) << rows[i].label;
      EXPECT_TRUE(d.find("Planner", {.kind = Kind::Segment}).selected) << rows[i].label << " at " << o.width;
    }
  }
}

// A figure of HQ asks for its screen and nothing more: the finance figures
// open finance on the ledger the player left open, the aircraft count the
// fleet screen on its market.
TEST(PlaythroughSeams, AnHqFigureOpensItsScreenAsThePlayerLeftIt) {
  for (const Options& o : {NORMAL, COMPACT}) {
    Driver d = Driver::demo(o);
    open_dock(d, Screen::Finance);
    d.click("Ledger", {.kind = Kind::Segment});
    open_dock(d, Screen::Fleet);
    d.click("Aircraft Market", {.kind = Kind::Segment});
    struct Case {
      std::string_view caption;
      Screen screen;
      std::string_view segment;
    };
    for (const Case& c : {Case{"Profit / loss day", Screen::Finance, "Ledger"}, Case{"Aircraft", Screen::Fleet, "Aircraft Market"}}) {
      open_dock(d, Screen::Hq);
      // The figure's tile, by its caption (cut to fit in a narrow tile).
      std::optional<ui::test::Widget> tile;
      for (const ui::test::Widget& w : d.find_all("", {.kind = Kind::Card}))
        if (!tile && engine::text::to_upper(w.label).starts_with(engine::text::to_upper(c.caption.substr(0, 8)))) tile = w;
      ASSERT_TRUE(tile.has_value()) << c.caption << " at " << o.width;
      d.click_at(tile->visible.center());
      ASSERT_EQ(d.open_screen(), c.screen) << c.caption;
      EXPECT_TRUE(d.find(c.segment, {.kind = Kind::Segment}).selected) << c.caption << " at " << o.width;
    }
  }
}

}  // namespace

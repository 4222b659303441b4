// The headquarters screen driven as a player drives it: the tiles open the
// screens behind their figures, the all-figures toggle, the panel tabs that
// outlive a visit elsewhere, "All notifications", the flight activity rows,
// the overlay cards over the map, and both layouts of a fresh game.
#include "../driver.hpp"
#include "scroll_window.hpp"
#include "../tk/drawn.hpp"
#include "../../engine/game_fixture.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "data/airports.hpp"
#include "engine/demo.hpp"
#include "engine/format.hpp"
#include "engine/setup.hpp"
#include "ui/screens/finance.hpp"
#include "ui/screens/fleet.hpp"
#include "ui/screens/hq.hpp"
#include "ui/screens/hq_globe.hpp"
#include "ui/screens/ops.hpp"
#include "ui/tk/cursor.hpp"
#include "ui/tk/memory.hpp"

namespace {

using ui::Screen;
using ui::test::area_window;
using ui::test::Driver;
using ui::test::Find;
using ui::test::Kind;
using ui::test::Options;

constexpr Options COMPACT{.width = 1099, .height = 900};

// The dock's first button, whichever dock the window has.
void open_hq(Driver& d) {
  d.click(d.has("HQ") ? "HQ" : "Headquarters", {.kind = Kind::Button});
  ASSERT_EQ(d.open_screen(), Screen::Hq);
}

engine::setup::NewGameConfig fresh_config() {
  engine::setup::NewGameConfig c;
  c.name = "Fresh Skies";
  c.code = "FSK";
  c.home_airport = data::airports::airport_index("JNB").value();
  return c;
}

std::string upper(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::toupper(c)); });
  return out;
}

// Opens a screen the way the dock's buttons do, and lets its animated figures
// reach their values.
void show_screen(Driver& d, Screen screen) {
  d.ui().panel.current = ui::PanelKind::screen(screen);
  d.settle();
  d.frames(120);
}

// The texts of the last frame drawn inside a rectangle, in drawing order.
std::vector<std::string> texts_inside(const Driver& d, const ui::tk::Rect& r) {
  std::vector<std::string> out;
  for (const auto& t : d.probe().texts)
    if (t.visible.is_positive() && r.contains(t.rect.center())) out.push_back(t.text);
  return out;
}

// The text drawn right after a caption inside a rectangle (a figure after
// its caption); the caption may be drawn upper-cased.
std::string after_caption(const Driver& d, const ui::tk::Rect& r, std::string_view caption) {
  const std::vector<std::string> texts = texts_inside(d, r);
  for (std::size_t i = 0; i + 1 < texts.size(); ++i)
    if (upper(texts[i]) == upper(caption)) return texts[i + 1];
  return fmt::format("(no {})", caption);
}

// A headquarters tile's texts, scrolled into view: caption, trend, figure, line under it.
std::vector<ui::tk::probe::Text> hq_tile(Driver& d, std::string_view label) {
  d.scroll_to(label, {.kind = Kind::Card});
  const ui::tk::Rect card = d.find(label, {.kind = Kind::Card}).rect;
  std::vector<ui::tk::probe::Text> out;
  for (const auto& t : d.probe().texts)
    if (t.visible.is_positive() && card.contains_rect(t.rect)) out.push_back(t);
  return out;
}

// A tile's figure: its largest text.
std::string hq_figure(Driver& d, std::string_view label) {
  const std::vector<ui::tk::probe::Text> t = hq_tile(d, label);
  const auto tallest = std::max_element(t.begin(), t.end(), [](const auto& a, const auto& b) {
    return a.rect.height() < b.rect.height();
  });
  return tallest != t.end() ? tallest->text : fmt::format("(no {})", label);
}

// The "Today R 1.2K so far" line of a headquarters tile, as its amount.
std::string hq_today(Driver& d, std::string_view label) {
  for (const ui::tk::probe::Text& line : hq_tile(d, label)) {
    const std::string& t = line.text;
    if (t.starts_with("Today ") && t.ends_with(" so far")) return t.substr(6, t.size() - 6 - 7);
  }
  return fmt::format("(no today on {})", label);
}

// The whole window but the top bar: the side panel's screen.
ui::tk::Rect below_top_bar(const Driver& d, float width, float height) {
  float bar = 0.0f;
  for (const auto& t : d.probe().texts)
    if (upper(t.text) == "CASH") {
      bar = t.rect.max.y + 30.0f;  // the caption and the figure under it
      break;
    }
  return ui::tk::Rect::from_xyxy(0.0f, bar, width, height);
}

// An exact amount ("R 1,234,567", "-R 12") in the short form every
// headquarters figure uses.
std::string shortened(std::string_view full) {
  int64_t v = 0;
  for (const char c : full)
    if (c >= '0' && c <= '9') v = v * 10 + (c - '0');
  return engine::fmt_money(full.find('-') != std::string_view::npos ? -v : v);
}

}  // namespace

// The headquarters, the finance screen, the top bar and the statistics show
// several of the same quantities; on the grown game, in both window sizes,
// each pair reads the same.
TEST(HqScreen, FiguresAgreeWithFinanceTheTopBarAndStatistics) {
  const engine::state::GameState& grown = game_fixture::grown_game(60);
  for (const Options o : {Options{}, COMPACT}) {
    SCOPED_TRACE(o.width);
    Driver d = Driver::with_game(grown, o);
    ASSERT_GT(d.game().period_report(engine::finance::PeriodKind::Daily, 1).revenue(), 0) << "a day of flying";

    show_screen(d, Screen::Hq);
    d.ui().hq.all_figures = true;
    d.settle();
    const ui::tk::Rect screen = below_top_bar(d, o.width, o.height);
    const ui::tk::Rect top_bar = ui::tk::Rect::from_xyxy(0.0f, 0.0f, o.width, screen.min.y);
    std::map<std::string, std::string> hq;
    for (const std::string_view k : {"Cash", "Valuation", "Share price", "Revenue / day", "Op. expenses / day",
                                     "Profit / loss day", "Passengers", "Total flights"})
      hq[std::string(k)] = hq_figure(d, k);
    const std::string today_revenue = hq_today(d, "Revenue / day");
    const std::string today_opex = hq_today(d, "Op. expenses / day");
    const std::string today_profit = hq_today(d, "Profit / loss day");
    const std::string bar_cash = after_caption(d, top_bar, "Cash");
    std::string aircraft_airborne = "(no airborne count)";
    for (const ui::tk::probe::Text& t : hq_tile(d, "Aircraft"))
      if (const std::size_t at = t.text.find(" airborne"); at != std::string::npos) aircraft_airborne = t.text.substr(0, at);
    // The cards over the map, where the side panel leaves the map in view.
    const bool map_cards = d.sees_text("Profit today");
    const ui::tk::Rect window = ui::tk::Rect::from_xyxy(0.0f, 0.0f, o.width, o.height);
    const std::string map_profit = map_cards ? after_caption(d, window, "Profit today") : "";
    const std::string map_airborne = map_cards ? after_caption(d, window, "Airborne") : "";
    d.png(o.width < 1100 ? "hq_compact" : "hq");

    show_screen(d, Screen::Finance);
    ASSERT_EQ(d.ui().finance.period_offset, 1u) << "the first visit shows yesterday";
    const auto fin = [&](std::string_view caption) { return after_caption(d, screen, caption); };
    const std::string fin_cash = fin("Cash on hand");
    const std::string fin_share = fin(fmt::format("{} · share price", d.game().airline.code));
    std::string fin_value = "(no company value)";
    for (const std::string& t : texts_inside(d, screen))
      if (t.starts_with("Company value ")) fin_value = t.substr(14);
    d.png(o.width < 1100 ? "finance_compact" : "finance");
    const std::string fin_revenue = fin("Revenue · Day"), fin_expenses = fin("Expenses · Day"),
                      fin_profit = fin("Profit / loss · Day");
    d.ui().finance.period_offset = 0;
    d.settle();
    d.frames(120);
    const std::string fin_today_revenue = fin("Revenue · Day"), fin_today_expenses = fin("Expenses · Day"),
                      fin_today_profit = fin("Profit / loss · Day");

    show_screen(d, Screen::Stats);
    const std::string stats_pax = after_caption(d, screen, "Passengers");
    const std::string stats_flights = after_caption(d, screen, "Flights");

    struct Pair {
      std::string_view what;
      std::string a, b;
    };
    std::vector<Pair> pairs = {
        {"cash: top bar, HQ", bar_cash, hq["Cash"]},
        {"cash: finance (exact), HQ", shortened(fin_cash), hq["Cash"]},
        {"valuation: finance, HQ", fin_value, hq["Valuation"]},
        {"share price: finance, HQ", fin_share, hq["Share price"]},
        {"yesterday's revenue: finance, HQ", fin_revenue, hq["Revenue / day"]},
        {"yesterday's expenses: finance, HQ", fin_expenses, hq["Op. expenses / day"]},
        {"yesterday's profit: finance, HQ", fin_profit, hq["Profit / loss day"]},
        {"today's revenue: finance, HQ", fin_today_revenue, today_revenue},
        {"today's expenses: finance, HQ", fin_today_expenses, today_opex},
        {"today's profit: finance, HQ", fin_today_profit, today_profit},
        {"passengers: statistics, HQ", stats_pax, hq["Passengers"]},
        {"flights: statistics, HQ", stats_flights, hq["Total flights"]},
    };
    if (map_cards) {
      pairs.push_back({"today's profit: map cards, HQ", map_profit, today_profit});
      pairs.push_back({"airborne: map cards, HQ", map_airborne, aircraft_airborne});
    } else {
      EXPECT_LT(o.width, 1100.0f) << "the map's cards show beside the side panel";
    }
    for (const Pair& p : pairs) {
      EXPECT_EQ(p.a, p.b) << p.what;
      EXPECT_FALSE(p.a.starts_with("(no ")) << p.what << " is not on screen";
    }
  }
}

// Finance's "last 30 days" chart and the headquarters' "30D" chart draw the
// same days from the same ledger: every completed day reads the same on both,
// and the headquarters adds only today, which finance leaves out while it
// is still running. (Their axes differ: each leaves its own headroom above
// the highest day.)
TEST(HqScreen, TheThirtyDayRevenueChartsShowTheSameDays) {
  const engine::state::GameState& g = game_fixture::grown_game(60);
  const uint64_t today = g.minute / 1440;
  const ui::finance::History fin = ui::finance::history(g);
  const ui::hq::Series hq = ui::hq::build_series(g, ui::hq::range_days(2));
  ASSERT_EQ(fin.revenue.size(), 30u);
  std::map<std::string, std::size_t> at;
  for (std::size_t i = 0; i < fin.labels.size(); ++i) at[fin.labels[i]] = i;
  std::size_t completed = 0;
  double fin_peak = 0.0, hq_peak = 0.0;
  for (std::size_t i = 0; i < hq.days.size(); ++i) {
    if (hq.days[i] == today) {
      EXPECT_EQ(i + 1, hq.days.size()) << "today comes last";
      continue;
    }
    ++completed;
    const std::string label = g.period_report(engine::finance::PeriodKind::Daily, uint32_t(today - hq.days[i])).label;
    SCOPED_TRACE(label);
    ASSERT_TRUE(at.contains(label)) << "a day the headquarters shows and finance does not";
    const std::size_t j = at[label];
    EXPECT_EQ(fin.revenue[j], hq.revenue[i]);
    EXPECT_EQ(fin.expenses[j], hq.opex[i]);
    EXPECT_EQ(fin.profit[j], hq.profit[i]);
    hq_peak = std::max(hq_peak, hq.revenue[i]);
  }
  for (const double v : fin.revenue) fin_peak = std::max(fin_peak, v);
  EXPECT_EQ(completed, fin.revenue.size()) << "every completed day of the window on both";
  EXPECT_EQ(fin_peak, hq_peak);
}

TEST(HqScreen, EachTileAsksForItsScreen) {
  const std::vector<std::pair<std::string, Screen>> tiles = {
      {"Cash", Screen::Finance},   {"Valuation", Screen::Finance},      {"Share price", Screen::Finance},
      {"Revenue / day", Screen::Finance}, {"Op. expenses / day", Screen::Finance},
      {"Profit / loss day", Screen::Finance}, {"Aircraft", Screen::Fleet}, {"Active routes", Screen::Routes},
      {"Passengers", Screen::Stats}, {"Total flights", Screen::Stats}};
  Driver d = Driver::demo();
  open_hq(d);
  d.ui().hq.all_figures = true;
  d.settle();
  for (const auto& [label, screen] : tiles) {
    SCOPED_TRACE(label);
    d.ui().panel.current = ui::PanelKind::screen(Screen::Hq);
    // The tabs the player left on the screens behind the figures.
    d.ui().finance.tab = ui::finance::Tab::Loans;
    d.ui().fleet.fleet_screen_tab = ui::fleet::Tab::Market;
    d.settle();
    d.click(label, {.kind = Kind::Card});
    // The request was carried out when the frame ended, and not kept.
    EXPECT_EQ(d.open_screen(), screen);
    EXPECT_FALSE(d.ui().nav_request.has_value());
    // A tile asks for its screen and nothing more.
    EXPECT_EQ(d.ui().finance.tab, ui::finance::Tab::Loans);
    EXPECT_EQ(d.ui().fleet.fleet_screen_tab, ui::fleet::Tab::Market);
  }
}

TEST(HqScreen, AllFiguresToggles) {
  Driver d = Driver::demo();
  open_hq(d);
  EXPECT_FALSE(d.has("Valuation", {.kind = Kind::Card}));
  d.click("All figures (10)");
  EXPECT_TRUE(d.ui().hq.all_figures);
  EXPECT_TRUE(d.has("Valuation", {.kind = Kind::Card}));
  EXPECT_TRUE(d.has("Total flights", {.kind = Kind::Card, .hidden_ok = true}));
  d.png("all_figures");
  d.click("Fewer figures");
  EXPECT_FALSE(d.ui().hq.all_figures);
  EXPECT_FALSE(d.has("Valuation", {.kind = Kind::Card}));
}

TEST(HqScreen, TheTabOutlivesAVisitElsewhere) {
  Driver d = Driver::demo();
  open_hq(d);
  const Find rows{.kind = Kind::Row, .hidden_ok = true};
  EXPECT_TRUE(d.has("", rows)) << "the flight board under Flights";
  d.click("Money", {.kind = Kind::Segment});
  EXPECT_EQ(d.ui().hq.tab, ui::hq::TAB_MONEY);
  EXPECT_FALSE(d.has("", rows));
  d.click("Fleet");
  ASSERT_EQ(d.open_screen(), Screen::Fleet);
  open_hq(d);
  EXPECT_EQ(d.ui().hq.tab, ui::hq::TAB_MONEY);
  EXPECT_TRUE(d.find("Money", {.kind = Kind::Segment}).selected);
  EXPECT_FALSE(d.has("", rows));
}

TEST(HqScreen, AllNotificationsOpensTheNotificationsPanel) {
  Driver d = Driver::demo();
  open_hq(d);
  d.click("Notifications", {.kind = Kind::Segment});
  ASSERT_FALSE(d.game().notifications.empty());
  d.png("notifications");
  EXPECT_FALSE(d.notifications_open());
  d.scroll_to("All notifications");
  d.click("All notifications");
  EXPECT_TRUE(d.notifications_open());
}

TEST(HqScreen, AFlightRowAsksForFlightOperations) {
  for (const Options o : {Options{}, COMPACT}) {
    SCOPED_TRACE(o.width);
    Driver d = Driver::demo(o);
    open_hq(d);
    const std::vector<ui::test::Widget> rows = d.find_all("", {.kind = Kind::Row});
    ASSERT_FALSE(rows.empty());
    // Rows are named by their flight numbers.
    const std::vector<const engine::state::Flight*> want = ui::hq::ticker_rows(d.game()).rows;
    EXPECT_EQ(rows.front().label, want.front()->number);
    // What the player left on the operations screen stays as it was.
    d.ui().ops.tab = ui::ops::Tab::Timeline;
    d.ui().ops.status_filter = ui::ops::StatusFilter::Delayed;
    d.ui().ops.aircraft_filter = d.game().aircraft.front().id;
    d.click(rows.front().label, {.kind = Kind::Row, .index = 0});
    EXPECT_EQ(d.open_screen(), Screen::Ops);
    EXPECT_EQ(d.ui().ops.tab, ui::ops::Tab::Timeline);
    EXPECT_EQ(d.ui().ops.status_filter, ui::ops::StatusFilter::Delayed);
    EXPECT_EQ(d.ui().ops.aircraft_filter, d.game().aircraft.front().id);
  }
}

TEST(HqScreen, LiveFlightsShowTheirProgress) {
  Driver d = Driver::demo();
  open_hq(d);
  // On to the first hour with a flight under way.
  for (int i = 0; i < 48 && ui::hq::ticker_rows(d.game()).live == 0; ++i) d.advance_minutes(30);
  const ui::hq::TickerRows t = ui::hq::ticker_rows(d.game());
  ASSERT_GT(t.live, 0u);
  EXPECT_TRUE(d.sees_text(fmt::format("{} live", t.live)));
  EXPECT_TRUE(d.sees_text("ETA") || d.sees_text("Boarding") || d.sees_text("Delayed"));
  d.png("live");
}

TEST(HqScreen, WideLayoutInTheCompactWindow) {
  Driver d = Driver::demo(COMPACT);
  open_hq(d);
  // Every tile at once, the three panels side by side, no tabs.
  for (const char* label : {"Cash", "Valuation", "Share price", "Passengers", "Total flights"})
    EXPECT_TRUE(d.has(label, {.kind = Kind::Card})) << label;
  EXPECT_FALSE(d.has("All figures (10)"));
  EXPECT_FALSE(d.has("Money", {.kind = Kind::Segment}));
  EXPECT_TRUE(d.has("", {.kind = Kind::Row}));
  EXPECT_TRUE(d.has("All notifications", {.kind = Kind::Button, .hidden_ok = true}));
  EXPECT_TRUE(d.sees_text("Reputation"));
  // The three panels by their titles.
  for (const char* title : {"Flight activity", "Financial overview", "Active events"})
    EXPECT_TRUE(d.sees_text(title)) << title;
  d.png("wide");
}

TEST(HqScreen, AFreshGameShowsEveryEmptyState) {
  for (const Options o : {Options{}, COMPACT}) {
    SCOPED_TRACE(o.width);
    Driver d = Driver::new_game(fresh_config(), o);
    d.game().notifications.clear();
    open_hq(d);
    EXPECT_TRUE(d.sees_text("No flights yet. Schedule aircraft to see departures here."));
    EXPECT_TRUE(d.sees_text("--"));
    if (o.width > 1100) {
      d.click("Notifications", {.kind = Kind::Segment});
      d.png("fresh_notifications");
    } else {
      EXPECT_TRUE(d.sees_text("No active events. Skies are calm."));
      d.png("fresh_wide");
    }
    EXPECT_TRUE(d.sees_text("All quiet. Nothing to report."));
  }
}

TEST(HqScreen, TheLaunchTabIsTakenAndDropped) {
  Options o;
  Driver d = Driver::demo(o);
  d.ui().tab_request = "market";
  open_hq(d);
  EXPECT_FALSE(d.ui().tab_request.has_value());
}

TEST(HqCardsOverMap, ShowOverTheMapInBothWindows) {
  for (const Options o : {Options{}, COMPACT}) {
    SCOPED_TRACE(o.width);
    Driver d = Driver::demo(o);
    d.ui().panel.current.reset();
    d.settle();
    for (const char* t : {"Profit today", "Flights today", "Airborne"}) EXPECT_TRUE(d.sees_text(t)) << t;
    d.png(o.width > 1100 ? "cards" : "cards_compact");
  }
}

// Headquarters opens under the same title band as every other screen (its
// title in the band's large capitals), and each tile's caption is whole, or,
// beside a trend's amount on a tile too narrow for both, cut to the room the
// amount leaves; today's strip sets its labels small enough to be whole.
TEST(HqScreen, TitleBandAndWholeTileCaptions) {
  const std::vector<std::string> captions = {"Cash",          "Valuation",          "Share price",
                                             "Revenue / day", "Op. expenses / day", "Profit / loss day",
                                             "Aircraft",      "Active routes",      "Passengers",
                                             "Total flights",
                                             // today's strip
                                             "Load factor",   "On time",            "Delayed",
                                             "Cancelled"};
  for (const Options o : {Options{}, COMPACT}) {
    SCOPED_TRACE(o.width);
    Driver d = Driver::demo(o);
    open_hq(d);
    d.ui().hq.all_figures = true;
    d.settle();
    bool band_title = false;
    for (const auto& t : d.probe().texts)
      if (t.text == "HEADQUARTERS" && t.rect.height() >= 20.0f && t.visible.width() > 0.0f) band_title = true;
    EXPECT_TRUE(band_title) << "no title band";
    const std::vector<ui::hq::Kpi> figures = ui::hq::kpis(d.game());
    for (const std::string& c : captions) {
      if (d.sees_text(c)) continue;
      const auto figure = std::find_if(figures.begin(), figures.end(), [&](const auto& k) { return k.label == c; });
      ASSERT_TRUE(figure != figures.end() && figure->trend) << c << " is cut";
      const std::vector<ui::tk::probe::Text> tile = hq_tile(d, c);
      const std::string prefix = upper(c).substr(0, 6);
      EXPECT_TRUE(std::any_of(tile.begin(), tile.end(), [&](const auto& t) { return t.text.starts_with(prefix); }))
          << c << " lost more than its end";
      EXPECT_TRUE(std::any_of(tile.begin(), tile.end(), [&](const auto& t) { return t.text == figure->trend->text; }))
          << c << " is cut without its amount beside it";
    }
  }
}

// On every tile with a trend and room for its amount (200 points and more),
// the amount stands whole beside its arrow in both windows, on the demo and
// on the grown game (whose amounts run to "R 123.4K"), and no text of the
// tile runs into another: in the compact window the caption gives way
// ("Op. expenses / day" and "Profit / loss day" once showed the arrow alone).
TEST(HqScreen, ATrendsAmountStaysWholeBesideItsCaption) {
  for (const Options o : {Options{}, COMPACT})
  for (const bool grown : {false, true}) {
    SCOPED_TRACE(o.width);
    SCOPED_TRACE(grown ? "grown" : "demo");
    Driver d = grown ? Driver::with_game(game_fixture::grown_game(60), o) : Driver::demo(o);
    show_screen(d, Screen::Hq);
    d.ui().hq.all_figures = true;
    d.settle();
    std::size_t amounts = 0;
    for (const ui::hq::Kpi& k : ui::hq::kpis(d.game())) {
      if (!k.trend) continue;
      SCOPED_TRACE(std::string(k.label));
      d.scroll_to(k.label, {.kind = Kind::Card});
      const ui::tk::Rect card = d.find(k.label, {.kind = Kind::Card}).rect;
      if (card.width() < ui::hq::TREND_TEXT_MIN_WIDTH) continue;
      hq_tile(d, k.label);
      // The screen's own texts: from its title band on (the map under the
      // compact window draws its labels before).
      std::vector<ui::tk::probe::Text> tile;
      bool screen = false;
      for (const auto& t : d.probe().texts) {
        screen = screen || (t.text == "HEADQUARTERS" && t.rect.height() >= 20.0f);
        if (screen && t.visible.is_positive() && card.contains_rect(t.rect)) tile.push_back(t);
      }
      const auto amount = std::find_if(tile.begin(), tile.end(), [&](const auto& t) { return t.text == k.trend->text; });
      ASSERT_TRUE(amount != tile.end()) << "no amount";
      EXPECT_TRUE(amount->visible.min.x <= amount->rect.min.x + 0.5f && amount->visible.max.x >= amount->rect.max.x - 0.5f);
      for (std::size_t i = 0; i < tile.size(); ++i)
        for (std::size_t j = i + 1; j < tile.size(); ++j)
          EXPECT_FALSE(tile[i].rect.shrink(0.5f).intersects(tile[j].rect.shrink(0.5f)))
              << tile[i].text << " / " << tile[j].text;
      ++amounts;
    }
    EXPECT_GE(amounts, 3u) << "the airline's trends";
    d.png(fmt::format("{}_{}", o.width < 1100 ? "compact" : "side_panel", grown ? "grown" : "demo"));
  }
}

engine::state::ActiveEvent boom(uint32_t id, const engine::state::GameState& g) {
  engine::state::ActiveEvent e;
  e.id = id;
  e.kind = engine::state::EventKind::TourismBoom;
  e.title = fmt::format("Passenger demand increased {}", id);
  e.description = "Tourism is booming in South Africa. Demand is up 20% for 13 days.";
  e.start = g.minute;
  e.end = g.minute + 13 * 1'440;
  return e;
}

// The events panel keeps the height its layout gives it however many
// events run (150 in the narrow layout, the side column's share in the wide
// one); a longer list scrolls inside it.
TEST(HqScreen, TheEventsPanelKeepsItsHeightWhateverItsList) {
  for (const Options o : {Options{}, COMPACT}) {
    SCOPED_TRACE(o.width);
    std::vector<float> gaps;
    for (const uint32_t events : {1u, 4u}) {
      engine::state::GameState g = engine::setup::demo_game();
      g.events.clear();
      for (uint32_t i = 0; i < events; ++i) g.events.push_back(boom(7 + i, g));
      Driver d = Driver::with_game(std::move(g), o);
      open_hq(d);
      d.settle();
      const auto top = [&](std::string_view text) {
        for (const auto& t : d.probe().texts)
          if (t.text == text && t.visible.is_positive()) return t.rect.min.y;
        ADD_FAILURE() << text << " not seen";
        return 0.0f;
      };
      // Wide: the notifications panel follows the events panel; narrow: the
      // tab selector does.
      const float below = o.width < 1100 ? top("NOTIFICATIONS") : d.find("Flights", {.kind = Kind::Segment}).rect.min.y;
      gaps.push_back(below - top("ACTIVE EVENTS"));
      EXPECT_TRUE(d.sees_text("13d 0h left")) << "the time left reads as research and training read it";
      d.png(fmt::format("{}_events_{}", o.width < 1100 ? "wide" : "narrow", events));
    }
    EXPECT_NEAR(gaps[0], gaps[1], 0.5f) << "the panel grew with its list";
  }
}

// With one event running, the events panel holds its card whole in both
// layouts, its description's every line and its bar: the list needs no
// scrolling, and the card's texts lie whole inside it. (In the compact
// window the panel's 110 left a 54-high list for a 75-high card.)
TEST(HqScreen, TheEventsPanelHoldsAWholeCard) {
  for (const Options o : {Options{}, COMPACT}) {
    SCOPED_TRACE(o.width);
    engine::state::GameState g = engine::setup::demo_game();
    g.events.clear();
    g.events.push_back(boom(7, g));
    Driver d = Driver::with_game(std::move(g), o);
    open_hq(d);
    d.settle();
    const ImGuiWindow* list = area_window(d, "hq_events");
    ASSERT_NE(list, nullptr);
    EXPECT_LE(list->ContentSize.y, list->InnerRect.GetHeight() + 0.5f) << "the card needs scrolling";
    EXPECT_FALSE(list->ScrollbarY);
    std::size_t texts = 0;
    for (const auto& t : d.probe().texts) {
      if (!t.visible.is_positive() || !list->InnerRect.Contains(ImVec2(t.rect.center().x, t.rect.center().y))) continue;
      EXPECT_LE(t.rect.max.y, list->InnerRect.Max.y + 0.5f) << t.text;
      EXPECT_GE(t.visible.height(), t.rect.height() - 0.5f) << t.text << " is cut";
      ++texts;
    }
    EXPECT_GE(texts, 3u) << "title, time left and description";
    d.png(o.width < 1100 ? "compact" : "side_panel");
  }
}

// The wide hero band's identity lines (caption, name, chips, date) stay
// inside the band at every window height, the low band at its 108-point
// minimum included, where centring the Part's 84 points of content ran the
// date across the band's lower edge.
TEST(HqScreen, TheIdentityLinesStayInsideTheHeroBand) {
  for (const float height : {699.0f, 760.0f, 800.0f, 900.0f, 1000.0f}) {
    SCOPED_TRACE(height);
    Driver d = Driver::demo({.width = 1099, .height = height});
    open_hq(d);
    d.settle();
    const std::string date = engine::time::date_string(d.game().minute);
    float caption_top = 0.0f, date_bottom = 0.0f, level_top = 0.0f;
    for (const auto& t : d.probe().texts) {
      if (t.text == "HEADQUARTERS" && t.rect.height() < 20.0f) caption_top = t.rect.min.y;
      if (t.text == date) date_bottom = t.rect.max.y;
      if (t.text.starts_with("LEVEL ")) level_top = t.rect.min.y;
    }
    ASSERT_GT(caption_top, 0.0f) << "the hero's caption";
    ASSERT_GT(date_bottom, 0.0f) << "the date line";
    ASSERT_GT(level_top, 0.0f) << "the level column";
    // The band ends a panel gap above the first key figure; the level
    // column's 58 points are centred in it, 10 in from its edges.
    const float band_bottom = d.find("Cash", {.kind = Kind::Card}).rect.min.y - 8.0f;
    const float band_top = 2.0f * (level_top + 29.0f) - band_bottom;
    EXPECT_GE(caption_top, band_top + 3.0f) << "the caption crosses the band's edge";
    EXPECT_LE(date_bottom, band_bottom - 3.0f) << "the date crosses the band's edge";
  }
}

// The identity lines, centred in the band by their measured height, stand
// still from frame to frame: a column that moved with its texts' snapping
// would be drawn again every frame.
TEST(HqScreen, TheIdentityLinesStandStill) {
  for (const float height : {699.0f, 900.0f}) {
    SCOPED_TRACE(height);
    Driver d = Driver::demo({.width = 1099, .height = height});
    open_hq(d);
    const auto lines = [&] {
      std::vector<ui::tk::Rect> out;
      for (const auto& t : d.probe().texts)
        if (t.text == "Vantor Demo" || t.text == "NORMAL" || t.text == engine::time::date_string(d.game().minute))
          out.push_back(t.rect);
      return out;
    };
    d.frame();
    const std::vector<ui::tk::Rect> first = lines();
    ASSERT_EQ(first.size(), 3u);
    for (int f = 0; f < 12; ++f) {
      d.frame();
      ASSERT_TRUE(lines() == first) << "frame " << f;
    }
  }
}

// Event and notification cards glow under the pointer, but take no click
// and show no pointing hand: they only show something.
TEST(HqScreen, EventAndNotificationCardsGlowButTakeNoClick) {
  engine::state::GameState g = engine::setup::demo_game();
  g.events = {boom(7, g)};
  Driver d = Driver::with_game(std::move(g), COMPACT);
  open_hq(d);
  const auto glow = [&](ui::tk::Id card) {
    const auto& bools = ui::tk::detail::state(d.ctx()).bools;
    const auto it = bools.find(card.with("card_hover").value);
    return it == bools.end() ? 0.0f : it->second.value;
  };
  const ui::tk::Id event = ui::tk::Id::from(std::pair<std::string_view, uint32_t>("hq_event", 7));
  const ui::tk::Id note =
      ui::tk::Id::from(std::pair<std::string_view, uint32_t>("hq_note", d.game().notifications.front().id));
  EXPECT_EQ(glow(event), 0.0f);
  d.click_text(d.game().events.front().title);
  d.frames(20);
  EXPECT_EQ(glow(event), 1.0f);
  EXPECT_EQ(ui::tk::cursor_icon(d.ctx()), ui::tk::CursorIcon::Default);
  EXPECT_EQ(d.open_screen(), Screen::Hq);
  d.click_text(d.game().notifications.front().title);
  d.frames(20);
  EXPECT_EQ(glow(note), 1.0f);
  EXPECT_EQ(glow(event), 0.0f);
  EXPECT_EQ(ui::tk::cursor_icon(d.ctx()), ui::tk::CursorIcon::Default);
  EXPECT_EQ(d.open_screen(), Screen::Hq);
}

namespace {

std::vector<tk_test::Drawn> frame_lists(const Driver& d) {
  std::vector<tk_test::Drawn> out;
  const ImDrawData* data = d.draw_data();
  if (data == nullptr) return out;
  for (int n = 0; n < data->CmdListsCount; ++n) out.push_back(tk_test::drawn(*data->CmdLists[n]));
  return out;
}

}  // namespace

// The globe made on another thread while the map and the bars are laid out
// draws the very frames painted in place, the clock running and flights in
// the air.
TEST(HqGlobeAhead, DrawsTheFramesPaintedInPlace) {
  Options o = COMPACT;
  o.paused = false;
  Driver ahead = Driver::demo(o);
  Driver in_place = Driver::demo(o);
  ui::hq_globe::set_made_ahead(in_place.ctx(), false);
  open_hq(ahead);
  open_hq(in_place);
  const uint64_t before = ui::hq_globe::globes_made_ahead(ahead.ctx());
  constexpr int FRAMES = 12;
  for (int f = 0; f < FRAMES; ++f) {
    ahead.frame();
    in_place.frame();
    ASSERT_FALSE(frame_lists(ahead).empty());
    ASSERT_TRUE(frame_lists(ahead) == frame_lists(in_place)) << "frame " << f;
  }
  EXPECT_GE(ui::hq_globe::globes_made_ahead(ahead.ctx()) - before, uint64_t(FRAMES - 1));
  // A new window size moves the band: the globe made for the old one is let
  // go, and the frames still match.
  ahead.resize(1050, 880);
  in_place.resize(1050, 880);
  for (int f = 0; f < 3; ++f) {
    ahead.frame();
    in_place.frame();
    ASSERT_TRUE(frame_lists(ahead) == frame_lists(in_place)) << "frame " << f << " after the resize";
  }
  EXPECT_EQ(ui::hq_globe::globes_made_ahead(in_place.ctx()), 0u);
}

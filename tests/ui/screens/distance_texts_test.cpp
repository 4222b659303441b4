// A route's length as each screen writes it, read off the drawn frame of the
// demo game in both windows: plain rounded kilometres on the route cards,
// in the planner's destination list and on the market's destinations board;
// whole kilometres flown, grouped, on the statistics leaderboard.
#include "../driver.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../test_helpers.hpp"
#include "data/airports.hpp"
#include "engine/format.hpp"
#include "engine/geo.hpp"

namespace {

using ui::test::Driver;
using ui::test::Kind;
using ui::test::Options;

constexpr Options COMPACT{.width = 1099, .height = 900};

using ui::test::row;

bool drawn_starting(const Driver& d, const std::string& start) {
  for (const ui::tk::probe::Text& t : d.probe().texts)
    if (t.visible.is_positive() && t.text.starts_with(start)) return true;
  return false;
}

struct Case {
  const char* screen;
  std::function<void(Driver&)> open;
  std::string shown;   // a text the screen draws, from its start
  std::string absent;  // the same distance in another screen's form
};

TEST(DistanceTexts, EachScreenWritesItsOwnForm) {
  const double cpt = engine::geo::airport_distance_km(row("JNB"), row("CPT"));
  const double lhr = engine::geo::airport_distance_km(row("JNB"), row("LHR"));
  ASSERT_GT(cpt, 1000.0);  // long enough for the forms to differ
  const std::vector<Case> cases = {
      {"route cards", [](Driver& d) { d.click("Routes"); }, engine::fmt_km_plain(cpt) + " · ",
       engine::fmt_km(cpt) + " · "},
      {"planner list",
       [](Driver& d) {
         d.ui().tab_request = "planner";
         d.click("Routes");
         d.click("Search city, airport or IATA", {.kind = Kind::TextField});
         d.type("LHR");
         d.settle();
       },
       engine::fmt_km_plain(lhr), engine::fmt_km(lhr)},
      {"destinations board", [](Driver& d) { d.click("Market"); }, engine::fmt_km_plain(cpt), engine::fmt_km(cpt)},
      {"leaderboard", [](Driver& d) { d.click("Stats", {.kind = Kind::Button}); },
       engine::fmt_km_truncated(cpt) + " · ", engine::fmt_km_plain(cpt) + " · "},
  };
  for (const Options& o : {Options{}, COMPACT}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << c.screen << " at " << o.width);
      Driver d = Driver::demo(o);
      c.open(d);
      d.settle();
      EXPECT_TRUE(drawn_starting(d, c.shown)) << c.shown;
      EXPECT_FALSE(drawn_starting(d, c.absent)) << c.absent;
    }
  }
}

}  // namespace

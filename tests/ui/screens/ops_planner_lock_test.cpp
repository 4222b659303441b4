// The rotation builder while weekly timetables are locked: the weekday row
// under the lock note reads as unavailable (faded, no hover, no hand), in
// both window sizes.
#include "../driver.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "data/airports.hpp"
#include "engine/design.hpp"
#include "engine/setup.hpp"
#include "ui/screens/ops.hpp"
#include "ui/screens/ops_planner.hpp"
#include "ui/tk/cursor.hpp"

namespace {

using ui::Screen;
using ui::test::Driver;
using ui::test::Kind;
using ui::test::Options;

const std::vector<Options> SIZES = {Options{}, Options{.width = 1099, .height = 900}};

void open_planner(Driver& d) {
  d.click("Operations");
  ASSERT_EQ(d.open_screen(), Screen::Ops);
  d.click("Planner", {.kind = Kind::Segment});
  ASSERT_EQ(d.ui().ops.tab, ui::ops::Tab::Planner);
}

Driver starter(const Options& o) {
  engine::setup::NewGameConfig c;
  c.name = "Quiet Air";
  c.code = "QTA";
  c.home_airport = data::airports::airport_index("JNB").value();
  return Driver::new_game(c, o);
}

// The mean brightness (0..255) of the picture over a rectangle in points.
double brightness(const ui::ColorImage& img, const ui::tk::Rect& r) {
  const int x0 = std::max(0, int(std::floor(r.min.x))), x1 = std::min(int(img.width), int(std::ceil(r.max.x)));
  const int y0 = std::max(0, int(std::floor(r.min.y))), y1 = std::min(int(img.height), int(std::ceil(r.max.y)));
  double sum = 0.0;
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const auto& p = img.pixels[std::size_t(y) * img.width + std::size_t(x)];
      sum += (p[0] + p[1] + p[2]) / 3.0;
      ++n;
    }
  return n > 0 ? sum / n : 0.0;
}

// The largest difference of one colour channel between two pictures over a rectangle.
int largest_difference(const ui::ColorImage& a, const ui::ColorImage& b, const ui::tk::Rect& r) {
  const int x0 = std::max(0, int(std::floor(r.min.x))), x1 = std::min(int(a.width), int(std::ceil(r.max.x)));
  const int y0 = std::max(0, int(std::floor(r.min.y))), y1 = std::min(int(a.height), int(std::ceil(r.max.y)));
  int most = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      for (int c = 0; c < 3; ++c) {
        const std::size_t i = std::size_t(y) * a.width + std::size_t(x);
        most = std::max(most, std::abs(int(a.pixels[i][c]) - int(b.pixels[i][c])));
      }
  return most;
}

}  // namespace

TEST(PlannerTab, LockedWeekdayPillsReadAsUnavailable) {
  const std::array<bool, 7> some_days = {true, false, true, false, true, true, false};
  for (const Options& o : SIZES) {
    const std::string size = o.width < 1100.0f ? "compact window" : "normal window";
    // The same days, once locked (a new airline) and once free (the demo's).
    Driver locked = starter(o);
    ASSERT_FALSE(locked.game().is_unlocked(engine::design::Feature::WeeklySchedules));
    open_planner(locked);
    locked.ui().ops.planner.days = some_days;
    locked.scroll_to("Mon", {.kind = Kind::Toggle});

    Driver free = Driver::demo(o);
    ASSERT_TRUE(free.game().is_unlocked(engine::design::Feature::WeeklySchedules));
    open_planner(free);
    free.ui().ops.planner.one_off = false;
    free.ui().ops.planner.days = some_days;
    free.frames(2);
    free.scroll_to("Mon", {.kind = Kind::Toggle});

    for (const char* day : {"Mon"}) {  // a day that is on, so the free pill glows
      SCOPED_TRACE(size + ", " + day);
      const ui::test::Widget lw = locked.find(day, {.kind = Kind::Toggle});
      const ui::test::Widget fw = free.find(day, {.kind = Kind::Toggle});
      EXPECT_FALSE(lw.enabled);
      EXPECT_TRUE(fw.enabled);
      // Away from the pills, then over them: a locked pill does not answer (a
      // few levels of difference come from what animates nearby).
      locked.move_to({lw.rect.center().x, lw.rect.max.y + 60.0f});
      locked.frames(20);
      const ui::ColorImage rest = locked.picture();
      locked.move_to(lw.rect.center());
      locked.frames(20);
      EXPECT_NE(ui::tk::cursor_icon(locked.ctx()), ui::tk::CursorIcon::PointingHand);
      const ui::ColorImage over = locked.picture();
      EXPECT_LE(largest_difference(rest, over, lw.rect.expand(4.0f)), 12) << "the pointer over a locked pill changes it";
      // Faded beside the same day on a free builder.
      free.move_to({fw.rect.center().x, fw.rect.max.y + 60.0f});
      free.frames(20);
      const double lb = brightness(rest, lw.rect);
      const double fb = brightness(free.picture(), fw.rect);
      EXPECT_LT(lb, 0.7 * fb) << "locked " << lb << ", free " << fb;
    }
    locked.png(o.width < 1100.0f ? "locked_compact" : "locked_normal");
  }
}

namespace {

// The points of the picture over a rectangle whose red stands well above
// their blue: the orange a lit day pill and its glow are drawn in (the
// builder's blues and greys have more blue than red).
int warm_points(const ui::ColorImage& img, const ui::tk::Rect& r) {
  const int x0 = std::max(0, int(std::floor(r.min.x))), x1 = std::min(int(img.width), int(std::ceil(r.max.x)));
  const int y0 = std::max(0, int(std::floor(r.min.y))), y1 = std::min(int(img.height), int(std::ceil(r.max.y)));
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const auto& p = img.pixels[std::size_t(y) * img.width + std::size_t(x)];
      n += int(p[0]) > int(p[2]) + 30;
    }
  return n;
}

}  // namespace

// The locked row shows the days the form holds, but none of its pills is lit
// the way a chosen day is: a disabled row, not a row of chosen days.
TEST(PlannerTab, LockedWeekdayPillsAreNotLitLikeChosenDays) {
  for (const Options& o : SIZES) {
    SCOPED_TRACE(o.width < 1100.0f ? "compact window" : "normal window");
    Driver locked = starter(o);
    open_planner(locked);
    ASSERT_TRUE(locked.ui().ops.planner.one_off);
    locked.ui().ops.planner.days = {true, true, true, true, true, true, true};
    locked.frames(20);  // past the pills' animation
    const ui::ColorImage pic = locked.picture();
    for (const char* day : {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"}) {
      const ui::test::Widget w = locked.find(day, {.kind = Kind::Toggle});
      EXPECT_TRUE(w.selected) << day << " is among the form's days";
      EXPECT_EQ(warm_points(pic, w.rect), 0) << day << " is drawn lit";
    }
    // The same days on a free builder are lit: the test sees orange where it is.
    Driver free = Driver::demo(o);
    open_planner(free);
    free.ui().ops.planner.one_off = false;
    free.ui().ops.planner.days = {true, true, true, true, true, true, true};
    free.frames(20);
    EXPECT_GT(warm_points(free.picture(), free.find("Mon", {.kind = Kind::Toggle}).rect), 50);
  }
}

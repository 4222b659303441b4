// A headless gallery of the finance chart kit for people to look at: it
// writes gallery/finance_charts.png (relative to the working directory, the
// build folder under ctest) with line and bar charts of one and two
// positions, empty, all negative and mixed with a zero, hovered read-outs
// near both edges, flat and single-value sparklines and bars below 1.
#include <fmt/format.h>
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "../gallery.hpp"
#include "ui/kit/theme.hpp"
#include "ui/screens/finance_charts.hpp"

namespace fc = ui::finance_charts;
namespace tk = ui::tk;
namespace theme = ui::theme;
using gallery::Scene;
using tk::Rect;

namespace {

// The scenes tile this canvas: the last row runs from 1000 down to H and the right-hand scenes end
// at W. A scene added below the last row needs a larger H.
constexpr uint32_t W = 1280;
constexpr uint32_t H = 1160;
// Labels count from 1, so days(2) gives "Day 1" and "Day 2", and days(0) would give an empty list.
std::vector<std::string> days(std::size_t n) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < n; ++i) out.push_back(fmt::format("Day {}", i + 1));
  return out;
}

// The draw callbacks run after this function has returned, and they reach the number and label
// lists through pointers or by name. That is why the lists are static: plain locals would be gone
// by the time a scene is drawn.
std::vector<Scene> scenes() {
  static const std::vector<double> revenue = {820'000, 910'000, 760'000, 1'250'000, 1'100'000, 990'000,
                                              1'420'000, 1'310'000, 1'380'000, 1'560'000};
  static const std::vector<double> expenses = {600'000, 640'000, 700'000, 720'000, 690'000, 810'000,
                                               790'000, 880'000, 860'000, 900'000};
  // Four values against the ten of revenue, so this series stops well before the right end of a
  // ten-label chart.
  static const std::vector<double> short_costs = {650'000, 500'000, 700'000, 720'000};
  static const std::vector<double> one = {250'000};
  static const std::vector<double> two = {-120'000, 340'000};
  static const std::vector<double> negative = {-40'000, -125'000, -80'000, -5'000, -210'000};
  static const std::vector<double> mixed = {120'000, -80'000, 0.0, 45'000, -15'000, 0.0, 200'000, 90'000};
  static const std::vector<double> flat = {500.0, 500.0, 500.0, 500.0};
  // The values differ by a few percent around 300 million, so a line scaled from zero would look
  // almost flat.
  static const std::vector<double> cash = {300e6, 298e6, 301e6, 297.5e6, 305e6, 310e6, 309e6, 312e6};
  static const std::vector<std::string> labels10 = days(10);
  static const std::vector<std::string> labels8 = days(8);
  static const std::vector<std::string> labels5 = days(5);
  static const std::vector<std::string> labels2 = days(2);
  static const std::vector<std::string> labels1 = days(1);

  std::vector<Scene> s;
  // The series list is copied into the callback, so a braced list written at the call may die at
  // once. The labels are kept as a bare pointer and must outlive the drawing. Without a pointer
  // argument the scene gets no hover position.
  const auto line = [&](std::string caption, Rect area, std::vector<fc::Series> series,
                        const std::vector<std::string>* labels, std::optional<ImVec2> pointer = std::nullopt) {
    s.push_back({std::move(caption), area,
                 [series, labels](tk::Ui& ui) {
                   fc::line_chart(ui, ui.available_width(), ui.available_size().y, series, *labels);
                 },
                 pointer});
  };
  // Unlike the line helper, this one keeps the values by pointer too, so it cannot be handed a
  // temporary list or an empty brace pair.
  const auto bars = [&](std::string caption, Rect area, const std::vector<double>* values,
                        const std::vector<std::string>* labels, std::optional<ImVec2> pointer = std::nullopt) {
    s.push_back({std::move(caption), area,
                 [values, labels](tk::Ui& ui) {
                   fc::bar_chart(ui, ui.available_width(), ui.available_size().y, *values, *labels);
                 },
                 pointer});
  };
  const fc::Series rev{revenue, "Revenue", theme::POSITIVE_GREEN, true};
  const fc::Series exp{expenses, "Expenses", theme::NEGATIVE_RED, false};
  const fc::Series shorter{short_costs, "Expenses", theme::NEGATIVE_RED, false};

  // Hover positions are given in the picture's coordinates, not relative to the scene; here both
  // systems happen to agree because the scene starts at 0, 0.
  line("Line, two series, hovered near the right edge", Rect::from_xyxy(0, 0, 640, 240), {rev, exp}, &labels10,
       ImVec2(600, 120));
  // The sum puts the pointer at x = 952, which is 312 into a scene that starts at 640. The hovered
  // position has a revenue value but none in the four-value series.
  line("Line, a shorter series, hovered past its end near the left", Rect::from_xyxy(640, 0, W, 240), {rev, shorter},
       &labels10, ImVec2(640 + 20 + 62 + 230, 150));
  line("Line, one position", Rect::from_xyxy(0, 240, 420, 460), {{one, "Revenue", theme::POSITIVE_GREEN, true}},
       &labels1, ImVec2(210, 330));
  // Two values come with a single label, so the chart has to cope with a label list shorter than
  // its positions.
  line("Line, two positions, no labels", Rect::from_xyxy(420, 240, 840, 460),
       {{two, "Profit", theme::ACCENT_BLUE, true}}, &labels1);
  line("Line, no series", Rect::from_xyxy(840, 240, W, 460), {}, &labels1);

  bars("Bars, all negative, hovered", Rect::from_xyxy(0, 460, 420, 680), &negative, &labels5, ImVec2(260, 560));
  bars("Bars, mixed with zeros, hovered at the right edge", Rect::from_xyxy(420, 460, 840, 680), &mixed, &labels8,
       ImVec2(812, 600));
  bars("Bars, one and two positions", Rect::from_xyxy(840, 460, 1060, 680), &one, &labels1);
  // The empty caption is deliberate: the caption of the scene to the left already covers both the
  // one-position and the two-position chart.
  bars("", Rect::from_xyxy(1060, 460, W, 680), &two, &labels2);
  bars("Bars, too small a plot", Rect::from_xyxy(0, 680, 200, 760), &mixed, &labels8);
  // This scene is a placeholder for its area and caption. The next statement replaces its
  // callback, so the flat values and the label are not drawn.
  bars("Bars, no values", Rect::from_xyxy(200, 680, 420, 760), &flat, &labels1);
  // The helper dereferences its pointers and so cannot express empty lists. This must directly
  // follow the call it changes, because it works on the last scene pushed.
  s.back().draw = [](tk::Ui& ui) { fc::bar_chart(ui, ui.available_width(), ui.available_size().y, {}, {}); };

  s.push_back({"Sparklines: cash, flat 500, a single value, none", Rect::from_xyxy(420, 680, W, 760),
               [](tk::Ui& ui) {
                 const Rect r = ui.max_rect;
                 // Four boxes share the row with three gaps of 10 between them: a width of 830
                 // leaves 800, or 200 for each box.
                 const float w = (r.width() - 30.0f) / 4.0f;
                 // The null entry stands for "no values" and becomes an empty span in the loop
                 // below.
                 const std::vector<const std::vector<double>*> all = {&cash, &flat, &one, nullptr};
                 for (std::size_t i = 0; i < all.size(); ++i) {
                   const Rect box = Rect::from_min_size({r.min.x + float(i) * (w + 10.0f), r.min.y + 8.0f}, {w, 40.0f});
                   ui.painter.rect_stroke(box, {}, {1.0f, theme::PANEL_BORDER});
                   // The clip grows by 6 above and below but not sideways, so a stroke may pass
                   // the box's top or bottom edge a little while it is cut at the left and right
                   // edges.
                   const tk::Painter p = ui.painter.with_clip_rect(box.expand2({0.0f, 6.0f}));
                   // The null check must come before the dereference, and both branches name the
                   // span type so that the conditional has one type.
                   fc::sparkline(p, box.shrink(6.0f), all[i] ? std::span<const double>(*all[i]) : std::span<const double>(),
                                 i == 1 ? theme::POSITIVE_GREEN : theme::ACCENT_ORANGE);
                 }
               }});
  s.push_back({"Horizontal bars: costs, and every value below 1 (scaled against 1), the first hovered",
               Rect::from_xyxy(0, 760, 640, 1000),
               [](tk::Ui& ui) {
                 // The smallest cost is about 0.3 % of the largest (12,000 of 4,200,000), which
                 // shows how a nearly vanishing bar looks beside its label.
                 const std::vector<fc::HBar> items = {{"Fuel", 4'200'000, theme::SKY},
                                                      {"Maintenance", 1'900'000, theme::ACCENT_ORANGE},
                                                      {"A label much too long for its column", 650'000, theme::PINK},
                                                      {"Loan interest", 12'000, theme::GOLD}};
                 fc::hbars(ui, items);
               },
               ImVec2(200, 796)});
  s.push_back({"", Rect::from_xyxy(640, 760, W, 1000), [](tk::Ui& ui) {
                 // Scaled against 1, the first bar fills half its track. Scaled against the
                 // largest value it would fill all of it and look like a large cost.
                 const std::vector<fc::HBar> small = {{"Half", 0.5, theme::LAVENDER},
                                                      {"A tenth", 0.1, theme::SKY},
                                                      {"Nothing", 0.0, theme::NEGATIVE_RED}};
                 fc::hbars(ui, small);
               }});
  s.push_back({"Line, narrow: a read-out wider than its plot; bars, narrow: labels that would touch",
               Rect::from_xyxy(0, 1000, W, H),
               [](tk::Ui& ui) {
                 const std::vector<fc::Series> series = {{revenue, "Revenue", theme::POSITIVE_GREEN, true}};
                 // Eight long dates match the eight mixed values, so crowding is the sole
                 // difficulty, not a missing label.
                 const std::vector<std::string> dates = {"Wed 03 Feb 2027", "Thu 04 Feb 2027", "Fri 05 Feb 2027",
                                                         "Sat 06 Feb 2027", "Sun 07 Feb 2027", "Mon 08 Feb 2027",
                                                         "Tue 09 Feb 2027", "Wed 10 Feb 2027"};
                 const float h = ui.available_size().y;
                 ui.horizontal_top([&](tk::Ui& row) {
                   fc::line_chart(row, 260.0f, h, series, labels10);
                   // The same values and dates are drawn at 240 and again at 420, so the two label
                   // layouts can be compared side by side.
                   fc::bar_chart(row, 240.0f, h, mixed, dates);
                   fc::bar_chart(row, 420.0f, h, mixed, dates);
                 });
               },
               ImVec2(180, 1080)});
  return s;
}

}  // namespace

// There is no comparison with a stored picture here; what the charts look like is judged by eye.
TEST(FinanceChartsGallery, EveryChartAndItsEdges) { gallery::write("gallery/finance_charts.png", W, H, scenes()); }

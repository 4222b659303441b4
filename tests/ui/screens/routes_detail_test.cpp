// The route detail's pure pieces: the edit test, the recommended prices, the
// rows' guide marks, the slider's value from the pointer, bookings, per-flight
// sums, the statistics texts and the small texts of the other panels.
#include "ui/screens/routes_detail.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "data/aircraft.hpp"
#include "engine/demo.hpp"
#include "engine/rng.hpp"
#include "engine/format.hpp"
#include "ui/kit/theme.hpp"
#include "ui/screens/routes.hpp"

namespace {

namespace rt = ui::routes;
namespace th = ui::theme;
using engine::state::Prices;

// Arguments run economy, business, first, then cargo per kg. The three fares land in pax by index,
// so pax[0] is economy.
Prices prices(double y, double j, double f, double cargo) {
  Prices p;
  p.pax = {y, j, f};
  p.cargo = cargo;
  return p;
}

// The numbers hang together: each low is 0.82 of its market fare (400 gives 328) and each high is
// 1.3 times its base (412.6 gives 536.38). The economy base and the cargo price are deliberately
// not round, so that rounding shows in the results.
rt::PriceGuide guide() {
  rt::PriceGuide g;
  g.base = {412.6, 1200.0, 2500.0};
  g.market = {400.0, 1100.0, 2400.0};
  g.low = {328.0, 902.0, 1968.0};
  g.high = {536.38, 1560.0, 3250.0};
  g.cargo = 6.789;
  return g;
}

}  // namespace

// Both limits are exclusive: a fare 0.5 away still counts as equal, 0.51 away does not. Cargo has
// its own, finer limit of 0.005, because a cargo price is set in cents.
TEST(RoutePricing, PricesDifferOnlyPastHalfAUnitOrHalfACent) {
  const Prices base = prices(400, 1000, 2000, 5.0);
  struct Case {
    Prices other;
    bool differ;
  };
  // Each changed row moves a single price, up or down, so a failure points at one field and one
  // direction.
  const std::vector<Case> cases = {
      {base, false},
      {prices(400.5, 1000, 2000, 5.0), false},
      {prices(399.5, 1000, 2000, 5.0), false},
      {prices(400.51, 1000, 2000, 5.0), true},
      {prices(400, 1000.6, 2000, 5.0), true},
      {prices(400, 1000, 1999.4, 5.0), true},
      {prices(400, 1000, 2000, 5.005), false},
      {prices(400, 1000, 2000, 4.995), false},
      {prices(400, 1000, 2000, 5.0051), true},
      {prices(400, 1000, 2000, 4.9949), true},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(rt::prices_differ(cases[i].other, base), cases[i].differ) << "case " << i;
    // The swapped call holds the comparison to being symmetric, so it must work on the size of the
    // gap and not on its sign.
    EXPECT_EQ(rt::prices_differ(base, cases[i].other), cases[i].differ) << "case " << i << " swapped";
  }
}

// Fares round to the nearest whole unit and cargo to the nearest cent. The first guide rounds up
// (412.6 to 413, 6.789 to 6.79), the altered one down (412.4 to 412, 6.784 to 6.78), which rules
// out plain truncation as well as always rounding up.
TEST(RoutePricing, RecommendedPricesAreWholeFaresAndCargoToTheCent) {
  const Prices p = rt::recommended_prices(guide());
  EXPECT_EQ(p.pax[0], 413.0);
  EXPECT_EQ(p.pax[1], 1200.0);
  EXPECT_EQ(p.pax[2], 2500.0);
  EXPECT_DOUBLE_EQ(p.cargo, 6.79);
  rt::PriceGuide g = guide();
  g.base[0] = 412.4;
  g.cargo = 6.784;
  EXPECT_EQ(rt::recommended_prices(g).pax[0], 412.0);
  EXPECT_DOUBLE_EQ(rt::recommended_prices(g).cargo, 6.78);
}

// Marker equality is exact, order included, so the cabin marks must come as MIN, AVG, REC, MAX and
// carry the guide's unrounded values.
TEST(RoutePricing, CabinRowsCarryFourMarksAndCargoOnlyRecAndMax) {
  const rt::PriceGuide g = guide();
  for (std::size_t i = 0; i < 3; ++i) {
    const rt::PriceRow row = rt::price_row(g, i);
    const std::vector<ui::routes::art::Marker> want = {
        {"MIN", g.low[i], th::GOLD, false},
        {"AVG", g.market[i], th::TEXT_MUTED, false},
        {"REC", g.base[i], th::POSITIVE_GREEN, true},
        {"MAX", g.high[i], th::NEGATIVE_RED, true},
    };
    EXPECT_EQ(row.markers, want) << i;
    EXPECT_EQ(row.rec, g.base[i]);
    // The ranges scale with the recommended fare. For economy at 412.6 the slider spans 123.78 to
    // 825.20, while the box accepts up to 1237.80, beyond the slider's end.
    EXPECT_DOUBLE_EQ(row.slider_min(), 0.3 * g.base[i]);
    EXPECT_DOUBLE_EQ(row.slider_max(), 2.0 * g.base[i]);
    EXPECT_DOUBLE_EQ(row.box_max(), 3.0 * g.base[i]);
    EXPECT_EQ(row.decimals, 0);
    EXPECT_EQ(row.speed, 4.0);
  }
  EXPECT_EQ(rt::price_row(g, 0).label, "Economy");
  // The rows take the classes' colours of the routes screens, first class
  // in its lighter purple, as the demand bars do.
  const std::vector<ui::tk::Color32> classes = {th::ACCENT_BLUE, th::ACCENT_ORANGE,
                                                ui::tk::Color32::from_rgb(185, 140, 255)};
  for (std::size_t i = 0; i < classes.size(); ++i) {
    EXPECT_EQ(rt::price_row(g, i).colour, classes[i]) << i;
    // The same list is checked against the shared class_colour, so the price rows and the other
    // routes screens cannot drift apart.
    EXPECT_EQ(ui::routes::class_colour(i), classes[i]) << i;
  }
  const rt::PriceRow cargo = rt::price_row(g, rt::CARGO_ROW);
  // The guide holds no upper cargo price, so MAX is derived as 1.3 times the recommended one:
  // 6.789 gives 8.8257.
  const std::vector<ui::routes::art::Marker> want = {
      {"REC", g.cargo, th::POSITIVE_GREEN, true},
      {"MAX", 1.3 * g.cargo, th::NEGATIVE_RED, true},
  };
  EXPECT_EQ(cargo.markers, want);
  EXPECT_EQ(cargo.label, "Cargo / kg");
  EXPECT_EQ(cargo.decimals, 2);
  EXPECT_EQ(cargo.speed, 0.05);
}

// The band stretches from the MIN mark to the MAX mark in slider pixels. Cargo has no MIN mark, so
// there is nothing to start a band from and the result is empty.
TEST(RoutePricing, OnlyTheCabinRowsHaveTheGuideBand) {
  const rt::PriceGuide g = guide();
  const rt::PriceRow economy = rt::price_row(g, 0);
  const auto band = ui::routes::art::guide_band(economy.markers, 10.0f, 200.0f, economy.slider_min(),
                                                economy.slider_max());
  // An assertion rather than an expectation, since the next lines dereference the optional.
  ASSERT_TRUE(band.has_value());
  EXPECT_FLOAT_EQ(band->first, ui::routes::art::slider_x(g.low[0], 10.0f, 200.0f, economy.slider_min(), economy.slider_max()));
  EXPECT_FLOAT_EQ(band->second, ui::routes::art::slider_x(g.high[0], 10.0f, 200.0f, economy.slider_min(), economy.slider_max()));
  const rt::PriceRow cargo = rt::price_row(g, rt::CARGO_ROW);
  EXPECT_FALSE(ui::routes::art::guide_band(cargo.markers, 10.0f, 200.0f, cargo.slider_min(), cargo.slider_max()));
}

// The pointer's share of the track is clamped to its ends, mapped onto min..max and then rounded.
// At x = 111 the share is 101/200, so 120 + 0.505 * 680 = 463.4, which gives 463. Rounding comes
// after the clamp, which is why a minimum of 30.3 can yield 30.
TEST(RoutePricing, SliderValueFromThePointerIsWholeAndHeldToTheTrack) {
  namespace art = ui::routes::art;
  struct Case {
    float x;
    double min, max, want;
  };
  // Track from 10, 200 long.
  const std::vector<Case> cases = {
      {10.0f, 120.0, 800.0, 120.0},
      {210.0f, 120.0, 800.0, 800.0},
      {110.0f, 120.0, 800.0, 460.0},
      {-500.0f, 120.0, 800.0, 120.0},    // left of the track
      {5000.0f, 120.0, 800.0, 800.0},    // right of it
      {111.0f, 120.0, 800.0, 463.0},     // 463.4 rounds down
      {10.0f, 30.3, 202.0, 30.0},        // rounding falls under a minimum that is not whole
      {10.0f, 1.8, 12.0, 2.0},           // cargo: whole numbers too
      {170.0f, 1.8, 12.0, 10.0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(art::slider_value(c.x, 10.0f, 200.0f, c.min, c.max), c.want) << c.x << " in " << c.min << ".." << c.max;
  }
  // With a length of zero the share would be a division by zero, so the minimum is returned
  // instead.
  EXPECT_EQ(art::slider_value(50.0f, 10.0f, 0.0f, 100.0, 200.0), 100.0) << "a track of no length reads its start";
  // The opposite mapping, value to pixel, must also stay on the track: NaN goes to its start at
  // 10, and a value over the maximum to its end at 210.
  EXPECT_FLOAT_EQ(art::slider_x(std::numeric_limits<double>::quiet_NaN(), 10.0f, 200.0f, 0.0, 1.0), 10.0f);
  EXPECT_FLOAT_EQ(art::slider_x(99.0, 10.0f, 200.0f, 0.0, 1.0), 210.0f);
}

// A cabin class no aircraft of the route seats is no fare to set; cargo is
// always one, and so is every row before the airline has an aircraft.
TEST(RoutePricing, OnlyClassesWithSeatsAreOffered) {
  // A fixed seed makes the demo game the same on each run, so the route and its aircraft do not
  // vary.
  engine::rng::Rng rng = engine::rng::Rng::seeded(7);
  engine::state::GameState g = engine::setup::demo_game_with(rng);
  ASSERT_FALSE(g.routes.empty());
  const uint32_t route = g.routes.front().id;
  const std::vector<uint32_t> flying = rt::assigned_aircraft(g.schedules, route);
  ASSERT_FALSE(flying.empty());
  // Refits the whole fleet, so every aircraft on the route has the same cabin and the outcome does
  // not depend on which one is previewed.
  auto set_cabin = [&](uint32_t y, uint32_t j, uint32_t f) {
    for (engine::state::Aircraft& a : g.aircraft) {
      a.cabin.y = y;
      a.cabin.j = j;
      a.cabin.f = f;
    }
  };
  struct Case {
    const char* name;
    uint32_t y, j, f;
    rt::RowsOffered want;
  };
  // The wanted flags follow the row order: economy, business, first, cargo.
  for (const Case& c : {Case{"all three classes", 100, 12, 8, {true, true, true, true}},
                        Case{"no first", 96, 12, 0, {true, true, false, true}},
                        Case{"economy only", 120, 0, 0, {true, false, false, true}}}) {
    set_cabin(c.y, c.j, c.f);
    EXPECT_EQ(rt::rows_offered(g, route, rt::preview_aircraft(g, route)), c.want) << c.name;
  }
  // The preview has no first seats, another aircraft on the route has some.
  set_cabin(96, 12, 0);
  const rt::PreviewAircraft bare{"E190", {96, 12, 0}, {}};
  // One aircraft with six first seats is enough to offer the first class row, though the preview
  // has none: the offer joins the cabins of the route's aircraft with the preview's.
  g.aircraft_by_id(flying.back())->cabin.f = 6;
  EXPECT_EQ(rt::rows_offered(g, route, bare), (rt::RowsOffered{true, true, true, true}));
  EXPECT_EQ(rt::rows_offered(g, route, std::nullopt), rt::ALL_ROWS_OFFERED) << "nothing to preview with";
}

// Both colour limits are exclusive: up to and including 0.5 is gold, above that the row's own
// colour, and green starts past 0.85. Zero capacity reads as 0, hence gold, and overbooking is not
// capped, so 120 of 100 gives 1.2.
TEST(RoutePricing, BookingsFractionAndColour) {
  const ui::tk::Color32 row = th::ACCENT_BLUE;
  struct Case {
    uint32_t booked, capacity;
    float fraction;
    ui::tk::Color32 colour;
  };
  const std::vector<Case> cases = {
      {0, 0, 0.0f, th::GOLD},
      {50, 0, 0.0f, th::GOLD},
      {85, 100, 0.85f, row},
      {86, 100, 0.86f, th::POSITIVE_GREEN},
      {50, 100, 0.5f, th::GOLD},
      {51, 100, 0.51f, row},
      {100, 100, 1.0f, th::POSITIVE_GREEN},
      {120, 100, 1.2f, th::POSITIVE_GREEN},
  };
  for (const Case& c : cases) {
    const float f = rt::bookings_fraction(c.booked, c.capacity);
    EXPECT_FLOAT_EQ(f, c.fraction) << c.booked << "/" << c.capacity;
    EXPECT_EQ(rt::bookings_colour(f, row), c.colour) << c.booked << "/" << c.capacity;
  }
}

TEST(RoutePricing, BookingsAndCapacityTexts) {
  EXPECT_EQ(rt::bookings_text(12, 0, 500.0), "no capacity");
  // The revenue is rounded to whole money before formatting: 1499.5 becomes 1500.
  EXPECT_EQ(rt::bookings_text(1234, 2000, 1499.5), fmt::format("1,234/2,000 · {}", engine::fmt_money(1500)));
  EXPECT_EQ(rt::capacity_text(0, 180), "180 seats");
  EXPECT_EQ(rt::capacity_text(rt::CARGO_ROW, 12500), "12,500 kg hold");
  // Without a preview aircraft the capacity is 0, which bookings_text turns into "no capacity".
  EXPECT_EQ(rt::row_capacity(std::nullopt, 0), 0u);
  EXPECT_EQ(rt::row_capacity(std::nullopt, rt::CARGO_ROW), 0u);
  const rt::PreviewAircraft p{"A20N", {150, 24, 0}, {}};
  EXPECT_EQ(rt::row_capacity(p, 1), 24u);
  EXPECT_EQ(rt::row_capacity(p, 2), 0u);
  // Seats come from the preview's cabin, but the hold size is looked up by type code in the
  // aircraft data.
  EXPECT_EQ(rt::row_capacity(p, rt::CARGO_ROW), data::aircraft::aircraft_type("A20N").cargo_kg);
}

TEST(RoutePricing, PerFlightSumsAndTheirColour) {
  rt::FlightEconomics e;
  e.ticket = {1000.25, 500.0, 250.0};
  e.ancillary = 40.0;
  e.cargo = 60.0;
  e.fuel = 700.0;
  e.landing = 100.0;
  e.airport = 50.0;
  e.crew = 200.0;
  e.maintenance = 150.0;
  e.operations = 100.0;
  e.fuel_kg = 9999.0;  // not money
  // Revenue is 1750.25 of tickets plus 40 and 60, cost is the six money items, and profit is the
  // difference, 550.25. Counting fuel_kg by mistake would push the cost to 11299.
  const rt::PerFlight f = rt::per_flight(e);
  EXPECT_DOUBLE_EQ(f.revenue, 1850.25);
  EXPECT_DOUBLE_EQ(f.cost, 1300.0);
  EXPECT_DOUBLE_EQ(f.profit, 550.25);
}

TEST(RouteStatistics, LinesAndTheirTexts) {
  engine::state::RouteStats s;
  s.flights = 1234;
  s.pax = {10000, 2000, 300};
  s.cargo_kg = 999;
  s.revenue = 5000;
  s.costs = 5000;
  s.on_time = 12345;
  s.delayed = 0;
  s.cancelled = 3;
  const std::vector<rt::StatLine> lines = rt::stat_lines(s, 1.0, 1.0);
  // The order of the lines is part of the check. Edge cases sit in the data: 999 kg truncates to 0
  // t, a profit of exactly zero is still green, and the on-time counts carry no thousands
  // separator, unlike the flights.
  const std::vector<rt::StatLine> want = {
      {"Flights flown", "1,234"},
      {"Passengers", "12,300"},
      {"Y / J / F", "10,000 / 2,000 / 300"},
      {"Cargo", "0 t"},
      {"Revenue", engine::fmt_money(5000), th::POSITIVE_GREEN},
      {"Costs", engine::fmt_money(5000), th::NEGATIVE_RED},
      {"Profit", rt::signed_money(0), th::POSITIVE_GREEN},
      {"On time / late / cancelled", "12345 / 0 / 3"},
      {"On-time rate", "100%", th::POSITIVE_GREEN},
      {"Popularity", "100%"},
  };
  EXPECT_EQ(lines, want);
}

TEST(RouteStatistics, CargoTonnesRateAndPopularity) {
  engine::state::RouteStats s;
  // Returns a copy, because the lines passed in are mostly temporaries, and an empty optional when
  // the label is absent, so a missing line can be tested too.
  auto value = [](const std::vector<rt::StatLine>& lines, std::string_view label) -> std::optional<rt::StatLine> {
    for (const rt::StatLine& l : lines)
      if (l.label == label) return l;
    return std::nullopt;
  };
  s.cargo_kg = 1000;
  EXPECT_EQ(value(rt::stat_lines(s, std::nullopt, 1.0), "Cargo")->value, "1 t");
  s.cargo_kg = 1'999'999;
  // Tonnes are cut off, not rounded: 1,999,999 kg stays at 1,999 t.
  EXPECT_EQ(value(rt::stat_lines(s, std::nullopt, 1.0), "Cargo")->value, "1,999 t");
  EXPECT_FALSE(value(rt::stat_lines(s, std::nullopt, 1.0), "On-time rate")) << "nobody flew: no rate line";
  // The green limit is inclusive: 0.8 is green, 0.79 gold.
  EXPECT_EQ(value(rt::stat_lines(s, 0.8, 1.0), "On-time rate")->colour, th::POSITIVE_GREEN);
  EXPECT_EQ(value(rt::stat_lines(s, 0.79, 1.0), "On-time rate")->colour, th::GOLD);
  EXPECT_EQ(value(rt::stat_lines(s, 0.79, 1.0), "On-time rate")->value, "79%");
  // Popularity rounds to the nearest percent and is not capped at 100.
  for (const auto& [pop, text] : std::vector<std::pair<double, std::string>>{
           {1.004, "100%"}, {0.996, "100%"}, {0.994, "99%"}, {1.25, "125%"}}) {
    EXPECT_EQ(value(rt::stat_lines(s, std::nullopt, pop), "Popularity")->value, text) << pop;
  }
  s.revenue = 100;
  s.costs = 250;
  const auto profit = value(rt::stat_lines(s, std::nullopt, 1.0), "Profit");
  EXPECT_EQ(profit->value, rt::signed_money(-150));
  EXPECT_EQ(profit->colour, th::NEGATIVE_RED);
}

TEST(RouteDetailTexts, BadgesFiguresAndRows) {
  EXPECT_EQ(rt::competitor_badge(0), "0 competitors");
  EXPECT_EQ(rt::competitor_badge(1), "1 competitor");
  EXPECT_EQ(rt::competitor_badge(5), "5 competitors");
  EXPECT_EQ(rt::schedule_line("737-800", 1), "737-800 · 1 schedule");
  EXPECT_EQ(rt::schedule_line("737-800", 2), "737-800 · 2 schedules");
  EXPECT_EQ(rt::schedule_line("737-800", 0), "737-800 · 0 schedules");

  // Flights are truncated towards zero, so a part flight never counts. NaN reads as 0, and a value
  // too large for int64_t is held at its maximum, since converting it directly would be undefined.
  EXPECT_EQ(rt::flights_figure(3.9), "3");
  EXPECT_EQ(rt::flights_figure(-2.7), "-2");
  EXPECT_EQ(rt::flights_figure(std::nan("")), "0");
  EXPECT_EQ(rt::flights_figure(12345.6), "12,345");
  EXPECT_EQ(rt::flights_figure(1e300), engine::fmt_int(std::numeric_limits<int64_t>::max()));
  // Money rounds halves away from zero, so 2.5 and -2.5 give 3 and -3, mirror images of each
  // other.
  EXPECT_EQ(rt::profit_figure(2.5), rt::signed_money(3));
  EXPECT_EQ(rt::profit_figure(-2.5), rt::signed_money(-3));
  EXPECT_EQ(rt::profit_figure(std::nan("")), rt::signed_money(0));
  EXPECT_EQ(rt::revenue_figure(1234.4), engine::fmt_money(1234));

  // Zero is not a loss and keeps the normal accent.
  EXPECT_EQ(rt::detail_accent(0), th::ACCENT_ORANGE);
  EXPECT_EQ(rt::detail_accent(1), th::ACCENT_ORANGE);
  EXPECT_EQ(rt::detail_accent(-1), th::NEGATIVE_RED);
  EXPECT_EQ(rt::gauge_colour(0.0f), th::NEGATIVE_RED);
  // A limit belongs to the lower band: exactly 0.5 is still red and exactly 0.75 still gold.
  EXPECT_EQ(rt::gauge_colour(0.5f), th::NEGATIVE_RED);
  EXPECT_EQ(rt::gauge_colour(0.51f), th::GOLD);
  EXPECT_EQ(rt::gauge_colour(0.75f), th::GOLD);
  EXPECT_EQ(rt::gauge_colour(0.76f), th::POSITIVE_GREEN);

  rt::RouteEstimate est;
  est.pax = {100, 10, 2};
  // Passengers and seats are each summed over the classes, here 100 + 10 + 2 = 112 of 1500, and
  // printed without a thousands separator.
  EXPECT_EQ(rt::seats_line(est, {1500, 0, 0}, 20000.4), fmt::format("112/1500 seats · rev {}", engine::fmt_money(20000)));
}

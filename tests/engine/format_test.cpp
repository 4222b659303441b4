/*
 * Pins the exact text the engine's formatters give for numbers, money, durations, dates,
 * percentages, routes and distances. Most tests walk a local table that pairs an input with the
 * literal string expected, so a change of rounding, unit or separator shows up as a text
 * difference. The tables cluster around the points where the output changes form: a rounding half,
 * a unit threshold, a month's end, the limits of an integer type, NaN and infinity. The tests
 * share just a few constants and change no common state, so they can run in any order.
 */
#include "engine/format.hpp"

#include <gtest/gtest.h>

#include "data/airports.hpp"

#include <cstdint>
#include <limits>
#include <tuple>
#include <string>
#include <vector>

namespace {

// The magnitude of this value is one more than I64_MAX, so a formatter that simply negated it to
// drop the sign would overflow. The tables below use it to cover that case.
constexpr int64_t I64_MIN = std::numeric_limits<int64_t>::min();
constexpr int64_t I64_MAX = std::numeric_limits<int64_t>::max();

struct MoneyCase {
  int64_t value;
  const char* integer;
  // Below 10,000 the amount is written in full; from there it is K with one decimal, from a
  // million M with two, and from a billion B with two. The unit is picked from the amount before
  // rounding, so 999,999 reads "R 1000.0K" and does not move up to "R 1.00M".
  const char* short_money;
  const char* full_money;
};

// Negative rows put the minus before the R, and the unit follows the magnitude: -12,345 gives "-R
// 12.3K". For the ties, 12,250 / 1000 is exactly 12.25 and goes to the even 12.2, while 12.75 goes
// to 12.8. 1.005 has no exact double; the nearest one lies just below it, hence "1.00M".
const MoneyCase MONEY_CASES[] = {
    {0, "0", "R 0", "R 0"},
    {5, "5", "R 5", "R 5"},
    {999, "999", "R 999", "R 999"},
    {1'000, "1,000", "R 1,000", "R 1,000"},
    {9'999, "9,999", "R 9,999", "R 9,999"},
    {10'000, "10,000", "R 10.0K", "R 10,000"},
    {12'345, "12,345", "R 12.3K", "R 12,345"},
    {999'999, "999,999", "R 1000.0K", "R 999,999"},
    {1'000'000, "1,000,000", "R 1.00M", "R 1,000,000"},
    {1'234'567, "1,234,567", "R 1.23M", "R 1,234,567"},
    {999'999'999, "999,999,999", "R 1000.00M", "R 999,999,999"},
    {1'000'000'000, "1,000,000,000", "R 1.00B", "R 1,000,000,000"},
    {12'345'678'901, "12,345,678,901", "R 12.35B", "R 12,345,678,901"},
    {-5, "-5", "-R 5", "-R 5"},
    {-999, "-999", "-R 999", "-R 999"},
    {-9'999, "-9,999", "-R 9,999", "-R 9,999"},
    {-10'000, "-10,000", "-R 10.0K", "-R 10,000"},
    {-12'345, "-12,345", "-R 12.3K", "-R 12,345"},
    {-999'999, "-999,999", "-R 1000.0K", "-R 999,999"},
    {-1'500'000, "-1,500,000", "-R 1.50M", "-R 1,500,000"},
    {-2'000'000'000, "-2,000,000,000", "-R 2.00B", "-R 2,000,000,000"},
    // Exact binary ties round to the even digit; near-ties follow the double.
    {12'250, "12,250", "R 12.2K", "R 12,250"},
    {12'750, "12,750", "R 12.8K", "R 12,750"},
    {1'005'000, "1,005,000", "R 1.00M", "R 1,005,000"},
    {I64_MAX, "9,223,372,036,854,775,807", "R 9223372036.85B", "R 9,223,372,036,854,775,807"},
    {I64_MIN, "-9,223,372,036,854,775,808", "-R 9223372036.85B", "-R 9,223,372,036,854,775,808"},
};

TEST(FormatNumbers, IntMoneyAndFullMoney) {
  for (const auto& c : MONEY_CASES) {
    // Adds the value to the message of whichever of the three checks fails, since the compared
    // strings alone may not tell which row it was.
    SCOPED_TRACE(c.value);
    EXPECT_EQ(engine::fmt_int(c.value), c.integer);
    EXPECT_EQ(engine::fmt_money(c.value), c.short_money);
    EXPECT_EQ(engine::fmt_money_full(c.value), c.full_money);
  }
}

TEST(FormatNumbers, SeparatorAtEveryGroupLength) {
  // Covers a leading group of one, two and three digits. The row -100,000 has six digits after its
  // sign, so counting the minus as a digit would wrongly give "-,100,000".
  const std::pair<int64_t, const char*> cases[] = {
      {12, "12"},           {123, "123"},           {1'234, "1,234"},
      {12'345, "12,345"},   {123'456, "123,456"},   {1'234'567, "1,234,567"},
      {-100'000, "-100,000"}, {1'000'000'000'000'000'000, "1,000,000,000,000,000,000"},
  };
  for (auto [v, want] : cases) EXPECT_EQ(engine::fmt_int(v), want);
}

TEST(FormatDuration, HoursAndMinutes) {
  // Hours do not roll over into days, so 1,440 minutes stay "24h 00m", and minutes are padded to
  // two digits. The largest input splits as 71,582,788 * 60 + 15.
  const std::pair<uint32_t, const char*> cases[] = {
      {0, "0h 00m"},      {59, "0h 59m"},       {60, "1h 00m"},
      {125, "2h 05m"},    {1'440, "24h 00m"},   {6'000, "100h 00m"},
      {UINT32_MAX, "71582788h 15m"},
  };
  for (auto [m, want] : cases) EXPECT_EQ(engine::fmt_duration(m), want) << m;
}

// One rule for everything that counts down: research, training, events.
TEST(FormatTimeLeft, HoursAndMinutesUnderADayThenDaysAndHours) {
  // The form switches at 1,440 minutes. From there the leftover minutes are dropped and the hour
  // loses its neighbour's padding: 1,512 is one day and 72 minutes, which reads "1d 1h left". The
  // largest input leaves 735 minutes after its whole days, hence 12h.
  const std::pair<uint64_t, const char*> cases[] = {
      {0, "0h 00m left"},      {59, "0h 59m left"},     {61, "1h 01m left"},
      {300, "5h 00m left"},    {1'439, "23h 59m left"}, {1'440, "1d 0h left"},
      {1'512, "1d 1h left"},   {5'040, "3d 12h left"},  {21'599, "14d 23h left"},
      {UINT64_MAX, "12810238940076077d 12h left"},
  };
  for (auto [m, want] : cases) EXPECT_EQ(engine::fmt_time_left(m), want) << m;
}

TEST(FormatCount, OneTakesTheSingular) {
  // Zero takes the plural; the singular belongs to exactly 1. The caller passes both words, and
  // the number gets the same thousands separators as fmt_int.
  EXPECT_EQ(engine::fmt_count(0, "airport", "airports"), "0 airports");
  EXPECT_EQ(engine::fmt_count(1, "airport", "airports"), "1 airport");
  EXPECT_EQ(engine::fmt_count(2, "competitor", "competitors"), "2 competitors");
  EXPECT_EQ(engine::fmt_count(1'200, "flight", "flights"), "1,200 flights");
}

// An age floors to its largest unit; the two spellings change at the same
// minutes, and only the worded one has a word for "no time at all".
TEST(FormatAgo, BothSpellingsFloorAtTheSameUnits) {
  struct Case {
    uint64_t minutes;
    const char* compact;
    const char* worded;
  };
  // The rows sit on both sides of each change of unit: 59 and 60, 1,439 and 1,440. Floors show at
  // 119, which is still 1 h, and at 2,879, one minute short of two days and still 1 d.
  const Case cases[] = {
      {0, "0m", "Just now"},          {1, "1m", "1 min ago"},     {59, "59m", "59 min ago"},
      {60, "1h", "1 h ago"},          {119, "1h", "1 h ago"},     {1'439, "23h", "23 h ago"},
      {1'440, "1d", "1 d ago"},       {2'879, "1d", "1 d ago"},   {14'400, "10d", "10 d ago"},
      {UINT64_MAX, "12810238940076077d", "12810238940076077 d ago"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(engine::fmt_ago(c.minutes, engine::AgoStyle::Compact), c.compact) << c.minutes;
    EXPECT_EQ(engine::fmt_ago(c.minutes, engine::AgoStyle::Worded), c.worded) << c.minutes;
  }
}

// Minutes in a day. The 64-bit type makes products such as 72 * DAY 64-bit too, which the far
// dates below need.
constexpr uint64_t DAY = 1'440;

TEST(FormatDate, GregorianCalendarFromFriday1Jan2027) {
  // The first number counts days from 1 Jan 2027, which is day 0. So 424 is 365 days of 2027, 31
  // of January and 28 more, landing on 29 Feb 2028. 400 Gregorian years hold 146,097 days, exactly
  // 20,871 weeks, so that day is a Friday 1 January again.
  const std::pair<uint64_t, const char*> cases[] = {
      {0, "Fri 01 Jan 2027"},
      {1, "Sat 02 Jan 2027"},
      {30, "Sun 31 Jan 2027"},
      {31, "Mon 01 Feb 2027"},
      {58, "Sun 28 Feb 2027"},
      {59, "Mon 01 Mar 2027"},   // 2027 is no leap year
      {364, "Fri 31 Dec 2027"},
      {365, "Sat 01 Jan 2028"},
      {424, "Tue 29 Feb 2028"},  // 2028 is
      {425, "Wed 01 Mar 2028"},
      {731, "Mon 01 Jan 2029"},
      {26'721, "Sun 28 Feb 2100"},  // divisible by 100: no leap day
      {26'722, "Mon 01 Mar 2100"},
      {136'294, "Tue 29 Feb 2400"},  // divisible by 400: leap day
      {136'295, "Wed 01 Mar 2400"},
      {146'096, "Thu 31 Dec 2426"},  // end of the first 400-year cycle
      {146'097, "Fri 01 Jan 2427"},
      {4'294'967'295, "Mon 20 Jan 11761248"},  // last day a 32-bit count reaches
      {4'294'967'296, "Tue 21 Jan 11761248"},  // and the one after: no wrap
  };
  for (auto [day, want] : cases) {
    // date_string takes minutes, so the day count is scaled up. Checking the first and the last
    // minute pins both edges of the day: day 1 runs from minute 1,440 to 2,879.
    EXPECT_EQ(engine::time::date_string(day * DAY), want) << "day " << day;
    EXPECT_EQ(engine::time::date_string(day * DAY + DAY - 1), want) << "last minute of day " << day;
  }
}

TEST(FormatDate, LargestMinute) {
  // The largest input the type can hold must still give a date, with a year of fourteen digits and
  // no wrap on the way.
  EXPECT_EQ(engine::time::date_string(std::numeric_limits<uint64_t>::max()), "Mon 29 Apr 35073242957258");
}

TEST(FormatDate, MonthsWalkInOrder) {
  // The first day of each month of 2028 (a leap year).
  const char* const want[] = {"Sat 01 Jan 2028", "Tue 01 Feb 2028", "Wed 01 Mar 2028", "Sat 01 Apr 2028",
                              "Mon 01 May 2028", "Thu 01 Jun 2028", "Sat 01 Jul 2028", "Tue 01 Aug 2028",
                              "Fri 01 Sep 2028", "Sun 01 Oct 2028", "Wed 01 Nov 2028", "Fri 01 Dec 2028"};
  // February has 29 days here because the walk goes through 2028. These lengths are written out by
  // hand, so the walk does not lean on the calendar code under test.
  const uint32_t lengths[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Day 365 is 1 Jan 2028, since 2027 takes up days 0 to 364.
  uint64_t day = 365;
  for (int m = 0; m < 12; ++m) {
    EXPECT_EQ(engine::time::date_string(day * DAY), want[m]);
    // civil_from_day takes a day count, unlike date_string, so there is no multiplication by DAY
    // here.
    const auto d = engine::time::civil_from_day(day);
    EXPECT_EQ(d.year, 2028u);
    EXPECT_EQ(d.month, static_cast<uint32_t>(m + 1));
    EXPECT_EQ(d.day, 1u);
    // Moves to the first of the next month: 365 + 31 = 396 is 1 Feb, and 396 + 29 = 425 is 1 Mar.
    day += lengths[m];
  }
}

TEST(FormatDate, LeapYears) {
  // The argument is a calendar year, not an offset from 2027, and years before 2027 work too. 1900
  // and 2100 divide by 100 but not by 400, so they are common years; 2000 and 2400 divide by 400.
  const std::pair<uint64_t, bool> cases[] = {{2027, false}, {2028, true},  {2100, false},
                                             {2000, true},  {2400, true}, {1900, false}};
  for (auto [y, leap] : cases) EXPECT_EQ(engine::time::is_leap_year(y), leap) << y;
}

TEST(FormatDate, NameLists) {
  // Weekdays count from 0 at Monday, months from 1 at January.
  EXPECT_EQ(engine::time::weekday_name(0), "Mon");
  EXPECT_EQ(engine::time::weekday_name(6), "Sun");
  EXPECT_EQ(engine::time::month_name(1), "Jan");
  EXPECT_EQ(engine::time::month_name(12), "Dec");
  // Out-of-range inputs stay inside the lists.
  EXPECT_EQ(engine::time::weekday_name(7), "Mon");
  // An out-of-range month goes to the nearest end of the list, 0 to Jan and 13 to Dec, whereas
  // weekday 7 comes out as Mon again.
  EXPECT_EQ(engine::time::month_name(0), "Jan");
  EXPECT_EQ(engine::time::month_name(13), "Dec");
}

TEST(FormatTime, ClockOfMinuteOfDay) {
  // Whole days are dropped first, so any minute count works: 1,445 leaves 5 and reads "00:05". The
  // largest value leaves 735, which is 12 * 60 + 15.
  const std::pair<uint64_t, const char*> cases[] = {
      {0, "00:00"},     {61, "01:01"},       {1'439, "23:59"},
      {1'445, "00:05"}, {600, "10:00"},      {std::numeric_limits<uint64_t>::max(), "12:15"},
  };
  for (auto [m, want] : cases) EXPECT_EQ(engine::time::time_string(m), want) << m;
}

TEST(FormatTime, ShortDateLeavesOutTheWeekday) {
  EXPECT_EQ(engine::time::short_date_string(0), "01 Jan 2027");
  // Day 72 is 31 days of January, 28 of February and 13 more, so 14 March. The extra 425 minutes
  // stay within the day and must not change the date.
  EXPECT_EQ(engine::time::short_date_string(72 * DAY + 425), "14 Mar 2027");
  EXPECT_EQ(engine::time::short_date_string(365 * DAY), "01 Jan 2028");
}

TEST(FormatTime, DateAndClockTogether) {
  EXPECT_EQ(engine::time::date_time_string(0), "Fri 01 Jan 2027 · 00:00");
  // Three days after Friday is Monday, and the remaining 365 minutes are 06:05.
  EXPECT_EQ(engine::time::date_time_string(3 * DAY + 6 * 60 + 5), "Mon 04 Jan 2027 · 06:05");
}

// Money of a value that is not whole yet: the figure a player reads is the
// one the ledger would book, so halves go away from zero, like engine::num.
TEST(FormatMoney, RoundedAndSigned) {
  const double NaN = std::numeric_limits<double>::quiet_NaN();
  const double INF = std::numeric_limits<double>::infinity();
  struct Case {
    double value;
    const char* rounded;
    const char* signed_rounded;
  };
  // Rounding to a whole amount comes first, and both the sign and the unit follow from the result.
  // So 0.4 gets no plus, -0.4 no minus, and 9,999.5 becomes 10,000 and crosses into K. NaN counts
  // as zero, while the infinities stop at the limits of int64_t.
  const Case cases[] = {
      {0.0, "R 0", "R 0"},
      {-0.0, "R 0", "R 0"},
      {0.4, "R 0", "R 0"},
      {0.5, "R 1", "+R 1"},
      {-0.5, "-R 1", "-R 1"},
      {-0.4, "R 0", "R 0"},
      {2.5, "R 3", "+R 3"},
      {9'999.5, "R 10.0K", "+R 10.0K"},
      {12'345.0, "R 12.3K", "+R 12.3K"},
      {-1'500'000.2, "-R 1.50M", "-R 1.50M"},
      {NaN, "R 0", "R 0"},
      {INF, "R 9223372036.85B", "+R 9223372036.85B"},
      {-INF, "-R 9223372036.85B", "-R 9223372036.85B"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(engine::fmt_money_rounded(c.value), c.rounded);
    EXPECT_EQ(engine::fmt_money_signed_rounded(c.value), c.signed_rounded);
  }
  // fmt_money_signed takes an amount that is already whole; zero carries no sign here either.
  const std::pair<int64_t, const char*> whole[] = {
      {0, "R 0"}, {1, "+R 1"}, {-1, "-R 1"}, {784'300, "+R 784.3K"}, {-12'345, "-R 12.3K"}, {I64_MIN, "-R 9223372036.85B"},
  };
  for (auto [v, want] : whole) EXPECT_EQ(engine::fmt_money_signed(v), want) << v;
}

// One rounding rule for every percentage on screen: half away from zero,
// where "{:.0f}" would round an exact half to the even digit.
TEST(FormatPercent, HalvesAwayFromZero) {
  const double NaN = std::numeric_limits<double>::quiet_NaN();
  // Nothing is capped at 100, so 150.0 stays "150%". A value that rounds to zero loses its minus,
  // as -0.4 does.
  const std::pair<double, const char*> cases[] = {
      {0.0, "0%"},   {0.5, "1%"},     {1.5, "2%"},    {2.5, "3%"},     {12.5, "13%"},  {98.49, "98%"},
      {99.5, "100%"}, {100.0, "100%"}, {150.0, "150%"}, {-0.4, "0%"}, {-0.5, "-1%"}, {-12.5, "-13%"},
      {NaN, "0%"},
  };
  for (auto [v, want] : cases) EXPECT_EQ(engine::fmt_percent(v), want) << v;
  // fmt_share takes a fraction where 1.0 is the whole: 0.125 is 12.5 percent and rounds to "13%".
  const std::pair<double, const char*> shares[] = {
      {0.0, "0%"}, {0.125, "13%"}, {0.42, "42%"}, {0.985, "99%"}, {1.0, "100%"}, {NaN, "0%"},
  };
  for (auto [v, want] : shares) EXPECT_EQ(engine::fmt_share(v), want) << v;
}

// A change always carries its sign, zero included: "+0%" reads as "no boost".
TEST(FormatPercent, SignedChangeKeepsThePlusOnZero) {
  const double NaN = std::numeric_limits<double>::quiet_NaN();
  // The sign is chosen after rounding: -0.4 becomes zero and so reads "+0%", not "-0%". The tiny
  // excess in 6.000000000000001 disappears the same way.
  const std::pair<double, const char*> cases[] = {
      {0.0, "+0%"}, {-0.0, "+0%"}, {-0.4, "+0%"}, {6.000000000000001, "+6%"}, {17.5, "+18%"},
      {-2.5, "-3%"}, {NaN, "+0%"},
  };
  for (auto [v, want] : cases) EXPECT_EQ(engine::fmt_percent_signed(v), want) << v;
}

TEST(FormatPercent, DecimalsHalveAwayFromZeroToo) {
  const double NaN = std::numeric_limits<double>::quiet_NaN();
  // The int is the number of decimals. A negative count acts as 0, so 1.5 with -3 gives "2%", and
  // a request for 9 stops at six places. 12.25 and 10.125 are exact in binary, so they are true
  // halves; rounding to even would give 12.2 and 10.12.
  const std::tuple<double, int, const char*> cases[] = {
      {12.25, 1, "12.3%"},  {9.0, 1, "9.0%"},      {-12.25, 1, "-12.3%"}, {-0.04, 1, "0.0%"},
      {0.004, 2, "0.00%"},  {10.125, 2, "10.13%"}, {100.0, 2, "100.00%"}, {NaN, 1, "0.0%"},
      {12.5, 0, "13%"},     {1.5, -3, "2%"},       {33.333333, 9, "33.333333%"},
  };
  for (auto [v, d, want] : cases) EXPECT_EQ(engine::fmt_percent(v, d), want) << v << " " << d;
}

TEST(FormatShare, PriceWithCents) {
  EXPECT_EQ(engine::fmt_share_price(30.0), "R 30.00");
  EXPECT_EQ(engine::fmt_share_price(12.345), "R 12.35");
  EXPECT_EQ(engine::fmt_share_price(0.004), "R 0.00");
  // Rounds to zero cents, and the minus goes with it.
  EXPECT_EQ(engine::fmt_share_price(-0.004), "R 0.00");
  EXPECT_EQ(engine::fmt_share_price(std::numeric_limits<double>::quiet_NaN()), "R 0.00");
}

TEST(FormatDuration, RoundedMinutes) {
  const double NaN = std::numeric_limits<double>::quiet_NaN();
  // The input is rounded to whole minutes before it is split, so 124.5 becomes 125 and reads "2h
  // 05m". Negative input and NaN count as zero. 1e12 is held at the largest 32-bit count, which is
  // why its text matches the UINT32_MAX row of the whole-minute test.
  const std::pair<double, const char*> cases[] = {
      {0.0, "0h 00m"}, {124.5, "2h 05m"}, {124.4, "2h 04m"}, {-30.0, "0h 00m"}, {NaN, "0h 00m"},
      {1e12, "71582788h 15m"},
  };
  for (auto [v, want] : cases) EXPECT_EQ(engine::fmt_duration_rounded(v), want) << v;
}

// The four spellings of a route the screens print, from codes and from rows.
TEST(FormatRoute, EachSpellingFromCodesAndRows) {
  // The spellings differ just in the separator: a spaced en dash, a spaced hyphen, a tight en dash
  // and a tight hyphen. The dashes look alike in many fonts, so take care when editing these
  // strings.
  EXPECT_EQ(engine::route_label("JNB", "CPT"), "JNB – CPT");
  EXPECT_EQ(engine::route_label_hyphen("JNB", "CPT"), "JNB - CPT");
  EXPECT_EQ(engine::route_label_tight("JNB", "CPT"), "JNB–CPT");
  EXPECT_EQ(engine::route_code("JNB", "CPT"), "JNB-CPT");
  EXPECT_EQ(engine::route_label("---", "---"), "--- – ---");

  // The rows are looked up by code, so the expectations hold whatever the order of the airport
  // table. The dereference relies on both codes being in it.
  const uint64_t jnb = *data::airports::airport_index("JNB");
  const uint64_t cpt = *data::airports::airport_index("CPT");
  EXPECT_EQ(engine::route_label(jnb, cpt), "JNB – CPT");
  EXPECT_EQ(engine::route_label_hyphen(cpt, jnb), "CPT - JNB");
  EXPECT_EQ(engine::route_label_tight(jnb, cpt), "JNB–CPT");
  EXPECT_EQ(engine::route_code(jnb, cpt), "JNB-CPT");
  // A stale row from a damaged save never reads past the table.
  EXPECT_EQ(engine::route_label(jnb, uint64_t{100'000}), "JNB – ???");
  // The backslashes keep the question marks apart: with trigraphs enabled, two of them followed by
  // a hyphen would be read as a tilde.
  EXPECT_EQ(engine::route_code(UINT64_MAX, cpt), "?\?\?-CPT");
}

}  // namespace

TEST(Format, KmIsWholeKilometresRoundedAndGrouped) {
  struct Case {
    double km;
    const char* text;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Rounding comes before grouping, so 999.5 turns into 1000 and gains a separator. NaN reads as
  // zero.
  const std::vector<Case> cases = {{1271.8, "1,272 km"}, {1271.4, "1,271 km"}, {477.5, "478 km"},
                                   {0.0, "0 km"},        {999.5, "1,000 km"},  {14012.2, "14,012 km"},
                                   {nan, "0 km"}};
  for (const Case& c : cases) EXPECT_EQ(engine::fmt_km(c.km), c.text) << c.km;
}

// The three spellings of a distance side by side: grouped and rounded (the
// map), plain and rounded (route cards, the route picture, destination
// lists), grouped and cut to whole kilometres (the leaderboard).
TEST(Format, DistanceFormsEachScreenWrites) {
  struct Case {
    double km;
    const char* grouped;
    const char* plain;
    const char* truncated;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // 999.9 separates the three forms: "1,000 km", "1000 km" and, cut instead of rounded, "999 km".
  // Infinity gives zero here, unlike the money formatters, which stop at the integer limit.
  const std::vector<Case> cases = {
      {1271.78, "1,272 km", "1272 km", "1,271 km"}, {871.6, "872 km", "872 km", "871 km"},
      {14012.2, "14,012 km", "14012 km", "14,012 km"}, {999.9, "1,000 km", "1000 km", "999 km"},
      {0.4, "0 km", "0 km", "0 km"},                  {0.0, "0 km", "0 km", "0 km"},
      {nan, "0 km", "0 km", "0 km"},                  {inf, "0 km", "0 km", "0 km"}};
  for (const Case& c : cases) {
    EXPECT_EQ(engine::fmt_km(c.km), c.grouped) << c.km;
    EXPECT_EQ(engine::fmt_km_plain(c.km), c.plain) << c.km;
    EXPECT_EQ(engine::fmt_km_truncated(c.km), c.truncated) << c.km;
  }
}

TEST(Format, HoursAreWholeAndUngrouped) {
  struct Case {
    double hours;
    const char* text;
  };
  // Halfway rounding is not covered here; the rows show rounding up (1233.6) and down (12.49), no
  // separator even at 20000, and NaN as zero.
  const std::vector<Case> cases = {{1234.4, "1234 h"}, {1233.6, "1234 h"}, {0.0, "0 h"},
                                   {12.49, "12 h"},   {20000.0, "20000 h"},
                                   {std::numeric_limits<double>::quiet_NaN(), "0 h"}};
  for (const Case& c : cases) EXPECT_EQ(engine::fmt_hours(c.hours), c.text) << c.hours;
}

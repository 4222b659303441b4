/*
 * Turns the engine's numbers, minutes and airport rows into display text. Grouped integers come
 * from one digit writer fed with an unsigned magnitude, and the callers place the minus sign
 * themselves. Functions taking a double settle rounding and broken values first, then often hand a
 * whole number to their integer counterpart, so sign and unit are chosen from the rounded figure.
 * The calendar half turns a day count into a date and builds its strings from that. Nothing here
 * keeps state between calls, so call order does not matter.
 */
#include "engine/format.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "data/airports.hpp"
#include "engine/num.hpp"

namespace engine {

namespace {

// Digits of an unsigned magnitude with "," every three places from the right.
void append_grouped(fmt::memory_buffer& out, uint64_t v) {
  // Twenty places hold the largest uint64_t, 18,446,744,073,709,551,615. Digits are stored lowest
  // first.
  char digits[20];
  int n = 0;
  // The body runs once even for zero, so 0 gives "0" rather than empty text.
  do {
    digits[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  for (int i = n - 1; i >= 0; --i) {
    out.push_back(digits[i]);
    // Here i is the number of digits still to come. For 1234567 the commas follow the 1 (i = 6)
    // and the 4 (i = 3); the i > 0 test prevents a trailing one.
    if (i > 0 && i % 3 == 0) out.push_back(',');
  }
}

// |v| without overflow for INT64_MIN.
uint64_t magnitude(int64_t v) {
  // The subtraction is done in unsigned arithmetic, where it wraps by definition; negating
  // INT64_MIN as a signed value would overflow.
  return v < 0 ? uint64_t{0} - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
}

// The length is passed because a memory_buffer is not null-terminated.
std::string to_string(const fmt::memory_buffer& buf) { return std::string(buf.data(), buf.size()); }

}  // namespace

std::string fmt_int(int64_t v) {
  fmt::memory_buffer buf;
  if (v < 0) buf.push_back('-');
  append_grouped(buf, magnitude(v));
  return to_string(buf);
}

std::string fmt_km(double km) {
  // The finiteness test comes before the conversion, so an infinite distance becomes 0 instead of
  // a huge integer.
  return fmt::format("{} km", fmt_int(std::isfinite(km) ? num::round_i64(km) : 0));
}

// The plain forms round as "{:.0}" does (an exact half to the even digit).
std::string fmt_km_plain(double km) { return fmt::format("{:.0f} km", std::isfinite(km) ? km : 0.0); }

std::string fmt_km_truncated(double km) {
  return fmt::format("{} km", fmt_int(std::isfinite(km) ? num::trunc_to<int64_t>(km) : 0));
}

std::string fmt_hours(double hours) { return fmt::format("{:.0f} h", std::isfinite(hours) ? hours : 0.0); }

std::string fmt_money(int64_t money) {
  const uint64_t m = magnitude(money);
  fmt::memory_buffer buf;
  if (money < 0) buf.push_back('-');
  // Thresholds test the integer, so 999,999 stays in K and shows "1000.0K".
  const auto out = std::back_inserter(buf);
  // The tier is chosen from the magnitude, so gains and losses of equal size look alike apart from
  // the sign: 9,999 stays exact, while 10,000 becomes "R 10.0K".
  if (m >= 1'000'000'000) {
    fmt::format_to(out, "R {:.2f}B", static_cast<double>(m) / 1e9);
  } else if (m >= 1'000'000) {
    fmt::format_to(out, "R {:.2f}M", static_cast<double>(m) / 1e6);
  } else if (m >= 10'000) {
    fmt::format_to(out, "R {:.1f}K", static_cast<double>(m) / 1e3);
  } else {
    fmt::format_to(out, "R ");
    append_grouped(buf, m);
  }
  return to_string(buf);
}

std::string fmt_money_full(int64_t money) {
  fmt::memory_buffer buf;
  // The sign has to go in front of the currency letter, so it is written here and only the
  // magnitude is grouped.
  fmt::format_to(std::back_inserter(buf), "{}", money < 0 ? "-R " : "R ");
  append_grouped(buf, magnitude(money));
  return to_string(buf);
}

// Rounding happens before the tier is picked: 9,999.6 becomes 10,000 and reads "R 10.0K".
std::string fmt_money_rounded(double money) { return fmt_money(num::round_i64(money)); }

std::string fmt_money_signed(int64_t money) {
  return money > 0 ? fmt::format("+{}", fmt_money(money)) : fmt_money(money);
}

// The sign is decided after rounding, so a gain of 0.4 reads "R 0" without a plus.
std::string fmt_money_signed_rounded(double money) { return fmt_money_signed(num::round_i64(money)); }

std::string fmt_percent(double percent) {
  // round_i64 rounds half away from zero and turns NaN into 0; an i64 has no
  // negative zero, so -0.4 reads "0%".
  return fmt::format("{}%", num::round_i64(percent));
}

std::string fmt_share(double fraction) { return fmt_percent(fraction * 100.0); }

std::string fmt_percent_signed(double percent) { return fmt::format("{:+}%", num::round_i64(percent)); }

std::string fmt_percent(double percent, int decimals) {
  const int d = std::clamp(decimals, 0, 6);
  if (d == 0) return fmt_percent(percent);
  const double scale = std::pow(10.0, d);
  // Rounded to whole units of the last decimal first, so that halves go away
  // from zero as they do without decimals; "{:.1f}" would round an exact
  // half to the even digit.
  double units = std::round(percent * scale);
  // Negative zero compares equal to 0.0, so this replaces it with positive zero and the minus sign
  // disappears. NaN and infinities end up as zero too.
  if (!std::isfinite(units) || units == 0.0) units = 0.0;
  // The inner braces take d as the precision. For 12.25 with one decimal, units is 123 and the
  // text is "12.3%".
  return fmt::format("{:.{}f}%", units / scale, d);
}

std::string fmt_share_price(double price) {
  // Rounding to cents first exposes tiny negatives: -0.004 becomes negative zero here, which the
  // next line prints as "R 0.00".
  const double cents = std::round(price * 100.0);
  return fmt::format("R {:.2f}", std::isfinite(cents) && cents != 0.0 ? cents / 100.0 : 0.0);
}

std::string fmt_duration(uint32_t minutes) {
  return fmt::format("{}h {:02}m", minutes / time::MINUTES_PER_HOUR, minutes % time::MINUTES_PER_HOUR);
}

std::string fmt_duration_rounded(double minutes) { return fmt_duration(num::round_u32(minutes)); }

std::string fmt_ago(uint64_t minutes, AgoStyle style) {
  // The largest unit that fits, and its count.
  const bool days = minutes >= time::MINUTES_PER_DAY, hours = !days && minutes >= time::MINUTES_PER_HOUR;
  const uint64_t n = days ? minutes / time::MINUTES_PER_DAY : hours ? minutes / time::MINUTES_PER_HOUR : minutes;
  if (style == AgoStyle::Compact) return fmt::format("{}{}", n, days ? "d" : hours ? "h" : "m");
  // Only an age of zero minutes gets here with n == 0, since the day and hour branches yield at
  // least 1. The compact style has already returned "0m" for it.
  if (n == 0) return "Just now";
  return fmt::format("{} {} ago", n, days ? "d" : hours ? "h" : "min");
}

namespace {
// Shared by the label functions below, which differ only in their separator. The row overloads
// look up both codes and pass them to the text overloads.
std::string joined(std::string_view a, std::string_view separator, std::string_view b) {
  std::string out;
  out.reserve(a.size() + separator.size() + b.size());
  out.append(a).append(separator).append(b);
  return out;
}
}  // namespace

std::string route_label(std::string_view origin, std::string_view dest) { return joined(origin, " – ", dest); }
std::string route_label(uint64_t origin_row, uint64_t dest_row) {
  return route_label(data::airports::iata_of(origin_row), data::airports::iata_of(dest_row));
}
std::string route_label_hyphen(std::string_view origin, std::string_view dest) { return joined(origin, " - ", dest); }
std::string route_label_hyphen(uint64_t origin_row, uint64_t dest_row) {
  return route_label_hyphen(data::airports::iata_of(origin_row), data::airports::iata_of(dest_row));
}
std::string route_label_tight(std::string_view origin, std::string_view dest) { return joined(origin, "–", dest); }
std::string route_label_tight(uint64_t origin_row, uint64_t dest_row) {
  return route_label_tight(data::airports::iata_of(origin_row), data::airports::iata_of(dest_row));
}
std::string route_code(std::string_view origin, std::string_view dest) { return joined(origin, "-", dest); }
std::string route_code(uint64_t origin_row, uint64_t dest_row) {
  return route_code(data::airports::iata_of(origin_row), data::airports::iata_of(dest_row));
}

std::string airport_city_label(uint64_t row) {
  // The row is checked at its full 64-bit width before it is narrowed and used as an index.
  if (row >= data::airports::AIRPORT_COUNT) return "???";
  const data::airports::AirportInfo& a = data::airports::AIRPORTS[static_cast<std::size_t>(row)];
  return fmt::format("{} · {}", a.iata, a.city);
}

std::string airport_city_label_hyphen(uint64_t row) {
  if (row >= data::airports::AIRPORT_COUNT) return "???";
  const data::airports::AirportInfo& a = data::airports::AIRPORTS[static_cast<std::size_t>(row)];
  return fmt::format("{} - {}", a.iata, a.city);
}

std::string fmt_time_left(uint64_t minutes) {
  const uint64_t day = time::MINUTES_PER_DAY, hour = time::MINUTES_PER_HOUR;
  // Evaluated left to right: 3,065 minutes is 2 days with 185 left over, which gives 3 hours. The
  // last 5 minutes are dropped.
  if (minutes >= day) return fmt::format("{}d {}h left", minutes / day, minutes % day / hour);
  return fmt::format("{}h {:02}m left", minutes / hour, minutes % hour);
}

std::string fmt_count(uint64_t count, std::string_view one, std::string_view many) {
  // fmt_int takes a signed value, so larger counts are capped at INT64_MAX; the singular test
  // still uses the original count.
  const int64_t n = static_cast<int64_t>(std::min<uint64_t>(count, INT64_MAX));
  return fmt::format("{} {}", fmt_int(n), count == 1 ? one : many);
}

}  // namespace engine

namespace engine::time {

namespace {

constexpr std::array<std::string_view, 7> WEEKDAYS = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
constexpr std::array<std::string_view, 12> MONTHS = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// February has its common-year length; civil_from_day adds the leap day.
constexpr std::array<uint32_t, 12> MONTH_DAYS = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Any 400 consecutive Gregorian years hold the same number of days, so whole
// cycles can be skipped before walking year by year.
constexpr uint64_t DAYS_PER_400_YEARS = 146'097;

}  // namespace

CivilDate civil_from_day(uint64_t day) {
  CivilDate d{};
  d.weekday = weekday_of_day(day);
  // Skipping whole cycles keeps the year loop below 400 passes however large the day is. Leap
  // years repeat with the same period, so the remainder is walked correctly from the epoch year.
  uint64_t year = EPOCH_YEAR + 400 * (day / DAYS_PER_400_YEARS);
  uint64_t rest = day % DAYS_PER_400_YEARS;
  for (;;) {
    const uint64_t len = is_leap_year(year) ? 366 : 365;
    if (rest < len) break;
    rest -= len;
    ++year;
  }
  uint32_t month = 0;
  // Stops at index 11, so December takes whatever is left. Day 59 shows the walk: 31 days of
  // January leave 28, February 2027 uses those up, and the result is 1 March.
  for (; month < 11; ++month) {
    const uint32_t len = MONTH_DAYS[month] + (month == 1 && is_leap_year(year) ? 1 : 0);
    if (rest < len) break;
    rest -= len;
  }
  d.year = year;
  d.month = month + 1;
  d.day = static_cast<uint32_t>(rest) + 1;
  return d;
}

// The modulo keeps the index inside the table for larger numbers.
std::string_view weekday_name(uint32_t weekday) { return WEEKDAYS[weekday % DAYS_PER_WEEK]; }

std::string_view month_name(uint32_t month) {
  // Out-of-range months are pulled to the nearest end, 0 to "Jan" and 13 to "Dec", so the index
  // below stays valid.
  if (month < 1) month = 1;
  if (month > 12) month = 12;
  return MONTHS[month - 1];
}

std::string date_string(uint64_t minute) {
  const CivilDate d = civil_from_day(minute / MINUTES_PER_DAY);
  return fmt::format("{} {:02} {} {}", weekday_name(d.weekday), d.day, month_name(d.month), d.year);
}

std::string time_string(uint64_t minute) {
  // Drops the whole days: minute 1,830 leaves 390, which reads "06:30".
  const uint64_t m = minute % MINUTES_PER_DAY;
  return fmt::format("{:02}:{:02}", m / MINUTES_PER_HOUR, m % MINUTES_PER_HOUR);
}

std::string short_date_string(uint64_t minute) {
  const CivilDate d = civil_from_day(minute / MINUTES_PER_DAY);
  return fmt::format("{:02} {} {}", d.day, month_name(d.month), d.year);
}

std::string date_time_string(uint64_t minute) {
  return fmt::format("{} · {}", date_string(minute), time_string(minute));
}

}  // namespace engine::time

// Daily finance, day reports, valuation and period reports. The operations are
// GameState methods (finance.cpp); this header holds the rates and the names
// the screens use next to them.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "engine/state.hpp"

namespace engine::finance {

// The records live in GameState so that it can name them.
using Payment = state::GameState::Payment;
using LoanQuote = state::GameState::LoanQuote;
using PeriodKind = state::GameState::PeriodKind;
using PeriodReport = state::GameState::PeriodReport;

// What the period selector shows, in PeriodKind order.
inline constexpr std::array<std::string_view, 3> PERIOD_KIND_LABELS = {"Daily", "Weekly", "Monthly"};

// Fleet insurance a day: this share of every aircraft type's catalogue price.
inline constexpr double INSURANCE_RATE = 0.000012;
// A leased gate costs its purchase price over this many days.
inline constexpr int64_t GATE_LEASE_DAYS = 400;
// Facility upkeep a day: this share of the holding's investment.
inline constexpr double UPKEEP_RATE = 0.0005;

// The valuation counts this many days of recent operating profit, averaged
// over at most the last EARNINGS_LOOKBACK closed days.
inline constexpr double EARNINGS_DAYS = 60.0;
inline constexpr std::size_t EARNINGS_LOOKBACK = 14;
// Airports count at half their investment in the valuation.
inline constexpr double AIRPORT_VALUE_SHARE = 0.5;
// Shares in issue: the share price is the valuation over this.
inline constexpr double SHARE_COUNT = 10'000'000.0;

// The label of an empty period (one that lies wholly before day 0).
inline constexpr std::string_view NO_DATA = "No data";

// Revenues and operating expenses of a day: categories 0 to 18. Capital and
// financing movements are left out.
int64_t operating_profit(const state::DayReport& report);

// Full English month name, 1 = "January"; out-of-range months are clamped.
std::string_view month_full_name(uint32_t month);
// Days in a month of a year, Gregorian rules; month 1 to 12.
uint32_t days_in_month(uint64_t year, uint32_t month);

}  // namespace engine::finance

// Bank loans: the allowed terms and the credit rules. The operations (quote,
// take, repay, credit limit, next instalment) are GameState methods in
// loans.cpp; the daily instalments are booked by the daily finance.
#pragma once

#include <array>
#include <cstdint>

#include "engine/records.hpp"

namespace engine::loans {

// One month, three months, half a year, a year, three and five years.
inline constexpr std::array<uint32_t, 6> TERMS = {30, 90, 180, 365, 1'095, 1'825};

// The bank never lends below this yearly rate.
inline constexpr double MIN_RATE = 0.03;
// Cash plus owned aircraft count at this share towards the credit base...
inline constexpr double CREDIT_SHARE = 0.6;
// ...which is never below this.
inline constexpr int64_t CREDIT_FLOOR = 5'000'000;

bool is_allowed_term(uint32_t term_days);

// The yearly rate before reputation: Easy 6 %, Normal 9 %, Hard 12 %.
double base_rate(state::Difficulty difficulty);

// The yearly rate offered at a reputation (0 to 100): worse than 50 costs
// more, better costs less, never below MIN_RATE.
double annual_rate(double reputation, state::Difficulty difficulty);

// The equal daily instalment that pays off `amount` in `term_days` days at a
// yearly rate; amount / term_days when the rate is zero.
int64_t annuity_payment(int64_t amount, double annual_rate, uint32_t term_days);

}  // namespace engine::loans

// Daily finance at midnight, the day reports' closing figures, the company
// valuation and the period reports the finance screens sum from day reports.
#include "engine/finance.hpp"

#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "data/aircraft.hpp"
#include "data/airports.hpp"
#include "engine/format.hpp"
#include "engine/holdings.hpp"
#include "engine/num.hpp"
#include "engine/staff.hpp"

namespace {

using data::airports::iata_of;

// Category index ranges: revenue ends after OtherIncome, operating costs
// after LoanInterest.
constexpr std::size_t REVENUE_END = engine::state::tx_index(engine::state::TxCategory::OtherIncome) + 1;
constexpr std::size_t OPERATING_END = engine::state::tx_index(engine::state::TxCategory::LoanInterest) + 1;

// Sums the half-open range from..to, so cats {500, -200, 50} with 0 and 2 gives 300. The range
// must lie inside the array: nothing is checked here.
int64_t sum_cats(const int64_t* cats, std::size_t from, std::size_t to) {
  int64_t sum = 0;
  for (std::size_t i = from; i < to; ++i) sum = engine::num::add_sat_i64(sum, cats[i]);
  return sum;
}

}  // namespace

namespace engine::finance {

namespace {

constexpr std::array<std::string_view, 12> MONTH_FULL_NAMES = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};

// February stands at its common-year length; days_in_month adds the leap day.
constexpr std::array<uint32_t, 12> MONTH_DAYS = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

}  // namespace

// Costs are posted as negative amounts, so a plain sum is already the profit: revenue 1000 and
// costs -700 give 300.
int64_t operating_profit(const state::DayReport& report) {
  // A report from a broken save may be short; sum what is there.
  return sum_cats(report.cats.data(), 0, std::min(report.cats.size(), OPERATING_END));
}

// The clamp keeps the index within 0 to 11, so month 0 reads as January and 13 as December.
std::string_view month_full_name(uint32_t month) {
  return MONTH_FULL_NAMES[std::clamp<uint32_t>(month, 1, 12) - 1];
}

// February of 2028 gives 28 + 1 = 29. The leap day is tested on the clamped month, the same one
// that picks the table row.
uint32_t days_in_month(uint64_t year, uint32_t month) {
  const uint32_t m = std::clamp<uint32_t>(month, 1, 12);
  return MONTH_DAYS[m - 1] + (m == 2 && time::is_leap_year(year) ? 1 : 0);
}

}  // namespace engine::finance

namespace engine::state {

namespace {

// Deposits count as assets because return_lease pays them back. Owned aircraft add nothing here;
// they count through their resale value.
int64_t lease_deposits(const GameState& g) {
  int64_t sum = 0;
  for (const Aircraft& a : g.aircraft)
    if (const Leased* l = lease_of(a.ownership)) sum = num::add_sat_i64(sum, l->deposit);
  return sum;
}

int64_t total_investment(const GameState& g) {
  int64_t sum = 0;
  for (const AirportHolding& h : g.holdings) sum = num::add_sat_i64(sum, h.investment);
  return sum;
}

// Rounds down, so every minute of a day gives the same day number. The cap comes before the cast,
// which would otherwise wrap a huge minute to a small day.
uint32_t today_of(uint64_t minute) {
  return static_cast<uint32_t>(std::min<uint64_t>(minute / MINUTES_PER_DAY, UINT32_MAX));
}

// "04 Jan 2027"
std::string short_date(uint64_t day) { return time::short_date_string(day * MINUTES_PER_DAY); }

}  // namespace

// ---------------------------------------------------------------------------
// Period report figures
// ---------------------------------------------------------------------------

int64_t GameState::PeriodReport::revenue() const { return sum_cats(cats.data(), 0, REVENUE_END); }

// Costs are stored negative and returned positive: -300 and -200 give 500. The smallest int64 has
// no positive counterpart, and negating it would be undefined, so it becomes the largest value
// instead.
int64_t GameState::PeriodReport::operating_expenses() const {
  const int64_t s = sum_cats(cats.data(), REVENUE_END, OPERATING_END);
  return s == std::numeric_limits<int64_t>::min() ? std::numeric_limits<int64_t>::max() : -s;
}

int64_t GameState::PeriodReport::operating_profit() const { return sum_cats(cats.data(), 0, OPERATING_END); }

// A fraction, not a percentage: profit 250 on revenue 1000 gives 0.25. Without revenue there is
// nothing to divide by, and the margin counts as 0.
double GameState::PeriodReport::operating_margin() const {
  const int64_t rev = revenue();
  if (rev < 1) return 0.0;
  return static_cast<double>(operating_profit()) / static_cast<double>(rev);
}

// Sums every category, so unlike operating_profit it includes capital and financing movements such
// as aircraft purchases and loan repayments.
int64_t GameState::PeriodReport::cash_flow() const { return sum_cats(cats.data(), 0, cats.size()); }

// ---------------------------------------------------------------------------
// Daily finance
// ---------------------------------------------------------------------------

int64_t GameState::gate_lease_per_day(uint64_t airport) {
  // The row is checked before it is used for the lookup. The division below drops the remainder: a
  // gate priced 1,000,100 costs 2,500 a day, and one priced under 400 costs nothing.
  if (airport >= data::airports::AIRPORT_COUNT) return 0;
  return network::airport_figures(airport).gate_price / finance::GATE_LEASE_DAYS;
}

// Only leased gates cost money each day; owned ones are not counted. Without a holding at the
// airport the cost is 0.
int64_t GameState::gate_lease_cost(uint64_t airport) const {
  const AirportHolding* h = holding(airport);
  if (!h) return 0;
  return num::mul_sat_i64(gate_lease_per_day(airport), h->gates_leased);
}

// An investment of 2,000,000 costs 1,000 a day at the rate of 0.0005.
int64_t GameState::facility_upkeep(uint64_t airport) const {
  const AirportHolding* h = holding(airport);
  if (!h) return 0;
  return num::round_i64(static_cast<double>(h->investment) * finance::UPKEEP_RATE);
}

int64_t GameState::airport_daily_costs(uint64_t airport) const {
  return num::add_sat_i64(gate_lease_cost(airport), facility_upkeep(airport));
}

// Charges one day's running costs as negative postings, with loans last. Nothing here remembers
// that a day was charged, so a second call for the same day charges it again. Cash is not checked:
// the costs are posted even when the airline cannot cover them.
void GameState::process_daily_finance() {
  for (uint8_t i = 0; i < STAFF_GROUP_COUNT; ++i) {
    const uint32_t count = staff.groups[i].count;
    if (count == 0) continue;
    // The head counts in staff.groups and the rates in staff::GROUPS are matched by index alone,
    // so both must keep the same order.
    const staff::GroupRates& r = staff::GROUPS[i];
    const int64_t cost = num::mul_sat_i64(count, r.daily_salary);
    if (cost > 0) post(TxCategory::Salaries, -cost, fmt::format("{} salaries", r.name));
  }

  // Insurance follows the catalogue price of each type, leased aircraft included, not what was
  // paid. It is rounded once, on the total: a fleet worth 100,000,000 costs 1,200 a day.
  double fleet_price = 0.0;
  for (const Aircraft& a : aircraft) fleet_price += static_cast<double>(ac_type(a).price);
  const int64_t insurance = num::round_i64(fleet_price * finance::INSURANCE_RATE);
  if (insurance > 0) post(TxCategory::Insurance, -insurance, "Fleet insurance");

  // Postings never touch the fleet or the holdings, so walking them while
  // posting is safe.
  for (const Aircraft& a : aircraft) {
    const Leased* l = lease_of(a.ownership);
    if (l && l->per_day > 0) post(TxCategory::Leasing, -l->per_day, fmt::format("Lease {}", a.registration), a.id);
  }

  for (const AirportHolding& h : holdings) {
    const int64_t gates = gate_lease_cost(h.airport);
    const int64_t upkeep = facility_upkeep(h.airport);
    if (gates > 0) post(TxCategory::Facilities, -gates, fmt::format("Gate leases {}", iata_of(h.airport)));
    if (upkeep > 0) post(TxCategory::Facilities, -upkeep, fmt::format("Facility upkeep {}", iata_of(h.airport)));
  }

  if (!loans.empty()) pay_loans();
}

// Takes one day's payment on every loan, drops the loans that are paid off, then warns about what
// falls due tomorrow. The steps build on each other: tomorrow's figures must come from the reduced
// balances and the raised day counts.
void GameState::pay_loans() {
  if (loans.empty()) return;

  // due[i] belongs to loans[i], so no loan may be added or removed until the loop below has
  // finished.
  std::vector<Payment> due;
  due.reserve(loans.size());
  for (const Loan& l : loans) due.push_back(next_payment(l));

  for (std::size_t i = 0; i < loans.size(); ++i) {
    const Payment& p = due[i];
    if (p.interest > 0) post(TxCategory::LoanInterest, -p.interest, "Loan interest");
    if (p.principal > 0) post(TxCategory::LoanRepayment, -p.principal, "Loan repayment");
    Loan& l = loans[i];
    // Only the principal lowers the balance. With 10,000 owed, interest 20 and principal 980,
    // postings total 1,000 and 9,020 stays owed.
    l.balance = num::sub_sat_i64(l.balance, p.principal);
    // Stops at the maximum, as wrapping to 0 would make an old loan look new.
    if (l.days_paid < UINT32_MAX) l.days_paid += 1;
  }

  const std::size_t before = loans.size();
  // Done after the loop, since erasing inside it would shift the loans against their payments. One
  // notice follows, however many loans ended today.
  std::erase_if(loans, [](const Loan& l) { return l.balance <= 0; });
  if (loans.size() < before)
    notify(NoteLevel::Success, NoteCategory::Finance, "Loan paid off", "A loan was repaid in full.");

  int64_t tomorrow = 0;
  bool final_due = false;
  for (const Loan& l : loans) {
    const Payment p = next_payment(l);
    tomorrow = num::add_sat_i64(tomorrow, num::add_sat_i64(p.interest, p.principal));
    // Widened to 64 bits so that the addition cannot wrap. With a 30-day term the warning comes
    // once 29 payments are made, not at 28.
    if (uint64_t{l.days_paid} + 1 >= l.term_days) final_due = true;
  }
  if (final_due)
    notify(NoteLevel::Warning, NoteCategory::Finance, "Loan repayment due",
           "The final payment on a loan is due tomorrow. Keep enough cash available.");
  if (tomorrow > 0 && cash < tomorrow)
    notify(NoteLevel::Warning, NoteCategory::Finance, "Loan repayment due",
           fmt::format("Cash is below tomorrow's loan payments of {}.", fmt_money_full(tomorrow)));
}

// Writes the closing figures into the day's report and makes the report if there is none. An
// existing report keeps its other fields, and a second call for the same day overwrites the
// closing figures.
void GameState::snapshot_day_report(uint32_t day) {
  const int64_t cash_now = cash;
  // Taken before the reports are touched: valuation averages closed days, and a fresh report full
  // of zeros for a past day would pull that average down.
  const int64_t value = valuation();
  const double price = static_cast<double>(value) / finance::SHARE_COUNT;
  const double rep = airline.reputation;

  // Searches from the back, where the newest days are. It is run again after the insertion,
  // because inserting and dropping reports can invalidate a pointer found earlier.
  auto find = [&]() -> DayReport* {
    for (std::size_t i = reports.size(); i > 0; --i)
      if (reports[i - 1].day == day) return &reports[i - 1];
    return nullptr;
  };

  DayReport* r = find();
  if (!r) {
    // Goes in before the first later day, which keeps the ascending order valuation relies on:
    // with days 3, 4 and 7 kept, day 5 lands before 7.
    auto at = std::find_if(reports.begin(), reports.end(), [day](const DayReport& x) { return x.day > day; });
    DayReport fresh;
    fresh.day = day;
    reports.insert(at, std::move(fresh));
    while (reports.size() > MAX_REPORTS) reports.pop_front();
    // A day older than all 400 kept reports is dropped again at once; then
    // there is nothing left to close.
    r = find();
    if (!r) return;
  }
  r->cash_end = cash_now;
  r->valuation = value;
  r->share_price = price;
  r->reputation = rep;
}

// ---------------------------------------------------------------------------
// Valuation
// ---------------------------------------------------------------------------

int64_t GameState::valuation() const {
  const uint32_t today = today_of(minute);

  // Newest closed days first; reports are kept in ascending day order.
  int64_t profit = 0;
  std::size_t n = 0;
  for (auto it = reports.rbegin(); it != reports.rend() && n < finance::EARNINGS_LOOKBACK; ++it) {
    // The running day is not closed yet. Skipped reports do not raise n, so they use up none of
    // the lookback.
    if (it->day >= today) continue;
    profit = num::add_sat_i64(profit, finance::operating_profit(*it));
    ++n;
  }
  int64_t earnings = 0;
  // The average runs over the days found: 14 days with 1,400,000 in total make 100,000 a day,
  // which counts as 6,000,000. A loss counts as 0, so it never lowers the valuation beyond the
  // cash already lost.
  if (n > 0)
    earnings =
        num::round_i64(std::max(finance::EARNINGS_DAYS * static_cast<double>(profit) / static_cast<double>(n), 0.0));

  const int64_t airports = num::round_i64(finance::AIRPORT_VALUE_SHARE * static_cast<double>(total_investment(*this)));
  const int64_t fleet = num::add_sat_i64(fleet_resale_value(), lease_deposits(*this));

  int64_t v = cash;
  v = num::add_sat_i64(v, fleet);
  v = num::add_sat_i64(v, airports);
  v = num::add_sat_i64(v, earnings);
  const int64_t debt = total_loan_balance();
  // Debt is subtracted by adding its negative, with the one value that cannot be negated replaced
  // by the largest.
  return num::add_sat_i64(v, debt == std::numeric_limits<int64_t>::min() ? std::numeric_limits<int64_t>::max() : -debt);
}

double GameState::share_price() const { return static_cast<double>(valuation()) / finance::SHARE_COUNT; }

// Unlike valuation, this counts airport investment in full and leaves out both expected earnings
// and debt.
int64_t GameState::total_assets() const {
  int64_t v = cash;
  v = num::add_sat_i64(v, fleet_resale_value());
  v = num::add_sat_i64(v, lease_deposits(*this));
  return num::add_sat_i64(v, total_investment(*this));
}

// ---------------------------------------------------------------------------
// Period reports
// ---------------------------------------------------------------------------

GameState::PeriodReport GameState::period_report(PeriodKind kind, uint32_t offset) const {
  // Signed days: a period may start before day 0.
  const int64_t today = today_of(minute);
  // The label doubles as the marker of a valid period: each case below leaves it empty when the
  // period lies wholly before day 0, and the check after the switch then returns zeros.
  PeriodReport out;
  int64_t first = 0;
  int64_t last = 0;

  switch (kind) {
    case PeriodKind::Daily: {
      first = last = today - int64_t{offset};
      if (first < 0) break;
      out.label = time::date_string(static_cast<uint64_t>(first) * MINUTES_PER_DAY);
      break;
    }
    case PeriodKind::Weekly: {
      // Weekdays count from Monday as 0. If day 10 has weekday 3, its week starts on day 7; offset
      // 1 starts on day 0, and offset 2 on day -7, which is empty.
      const int64_t monday = today - time::weekday_of_day(static_cast<uint64_t>(today)) - 7 * int64_t{offset};
      // A week starting on day -6 still holds day 0 as its last day, so it is kept and its start
      // is cut to day 0.
      if (monday < -6) break;
      last = monday + 6;
      first = std::max<int64_t>(monday, 0);
      out.label = fmt::format("{} - {}", short_date(static_cast<uint64_t>(first)), short_date(static_cast<uint64_t>(last)));
      break;
    }
    case PeriodKind::Monthly: {
      const time::CivilDate now = time::civil_from_day(static_cast<uint64_t>(today));
      // The first day of the current month: day 45 as the 15th gives 31. Stepping back, day 30 is
      // a 31st, so the month before starts at 30 - 30 = 0. The test for 0 in the loop relies on
      // day 0 being the first of a month.
      int64_t f = today - int64_t{now.day - 1};
      bool before_start = false;
      // Each step ends at day 0 at the latest, so a huge offset costs no more
      // than the months played.
      for (uint32_t step = 0; step < offset; ++step) {
        if (f == 0) {
          before_start = true;
          break;
        }
        const time::CivilDate prev = time::civil_from_day(static_cast<uint64_t>(f - 1));
        f = f - 1 - int64_t{prev.day - 1};
      }
      if (before_start) break;
      const time::CivilDate m = time::civil_from_day(static_cast<uint64_t>(f));
      first = f;
      last = f + int64_t{finance::days_in_month(m.year, m.month)} - 1;
      out.label = fmt::format("{} {}", finance::month_full_name(m.month), m.year);
      break;
    }
  }

  if (out.label.empty()) {
    out.label = std::string(finance::NO_DATA);
    return out;
  }

  out.first_day = static_cast<uint32_t>(std::min<int64_t>(first, UINT32_MAX));
  out.last_day = static_cast<uint32_t>(std::min<int64_t>(last, UINT32_MAX));
  // Both ends are inclusive. A day without a report adds nothing, so a valid period with no
  // reports keeps its label and shows zeros.
  for (const DayReport& r : reports) {
    if (int64_t{r.day} < first || int64_t{r.day} > last) continue;
    // A short report adds the categories it has, and a long one cannot write past the totals.
    const std::size_t n = std::min(r.cats.size(), TX_CATEGORY_COUNT);
    for (std::size_t i = 0; i < n; ++i) out.cats[i] = num::add_sat_i64(out.cats[i], r.cats[i]);
    out.pax = num::add_sat(out.pax, r.pax);
    out.cargo_kg = num::add_sat(out.cargo_kg, r.cargo_kg);
    out.flights = num::add_sat(out.flights, r.flights);
    out.on_time = num::add_sat(out.on_time, r.on_time);
    out.delayed = num::add_sat(out.delayed, r.delayed);
    out.cancelled = num::add_sat(out.cancelled, r.cancelled);
  }
  return out;
}

}  // namespace engine::state

// The consistency check of a freshly decoded save. The decoder only knows
// shapes and kinds; this is where references into the built-in tables, the
// ledger's arithmetic and the id counters are held against the rest of the
// game, so that nothing later indexes out of a table or reuses an id.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "data/aircraft.hpp"
#include "data/airports.hpp"
#include "engine/fleet.hpp"
#include "engine/save_codec.hpp"
#include "engine/setup.hpp"
#include "engine/state.hpp"
#include "engine/text.hpp"

namespace engine::state {
namespace {

using Problem = std::optional<std::string>;

constexpr uint8_t MAX_RESEARCH_LEVEL = 3;

bool airport_ok(uint64_t row) { return row < data::airports::AIRPORT_COUNT; }

std::string missing_airport(std::string_view subject, uint64_t row) {
  return fmt::format("{} refers to airport {}, which does not exist", subject, row);
}

Problem check_flight(const Flight& f) {
  const uint64_t far_end = std::max(f.origin, f.dest);
  if (!airport_ok(far_end)) return missing_airport(fmt::format("flight {}", f.number), far_end);
  return save::flight_direction_problem(f);
}

// A text longer than its limit, named in the message by `field` (formatted
// only then). A character takes at least one byte, so a text no longer in
// bytes than its limit is not counted.
template <class... Args>
Problem check_length(std::string_view value, std::size_t max_chars, fmt::format_string<Args...> field,
                     Args&&... args) {
  if (value.size() <= max_chars) return std::nullopt;
  const std::size_t chars = text::char_count(value);
  if (chars <= max_chars) return std::nullopt;
  return fmt::format("the {} is {} characters long; it may have at most {}",
                     fmt::format(field, std::forward<Args>(args)...), chars, max_chars);
}

// The airline's name and code as the new-game form makes them: no longer
// than its fields hold and without control characters. Anything else came
// from a damaged or hand-made file, and a name of millions of characters
// would be drawn and saved again on every frame and save.
Problem check_airline_text(std::string_view field, std::string_view value, std::size_t max_chars) {
  if (auto p = check_length(value, max_chars, "airline {}", field)) return p;
  for (std::size_t i = 0; i < value.size();) {
    const char32_t cp = text::next_code_point(value, i);
    if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0))
      return fmt::format("the airline {} contains the control character U+{:04X}", field, static_cast<uint32_t>(cp));
  }
  return std::nullopt;
}

// Every text of the save within its limit (setup.hpp). Checked before
// anything else, as the later messages quote registrations and flight
// numbers.
Problem check_texts(const GameState& g) {
  using namespace setup;
  if (auto p = check_airline_text("name", g.airline.name, NAME_MAX_CHARS)) return p;
  if (auto p = check_airline_text("code", g.airline.code, CODE_MAX_CHARS)) return p;
  if (auto p = check_length(g.airline.home_country, COUNTRY_MAX_CHARS, "airline home country")) return p;

  for (const Aircraft& a : g.aircraft) {
    if (auto p = check_length(a.registration, REGISTRATION_MAX_CHARS, "registration of aircraft {}", a.id)) return p;
    if (auto p = check_length(a.type_id, TYPE_CODE_MAX_CHARS, "type of aircraft {}", a.registration)) return p;
    for (const LogEntry& e : a.log)
      if (auto p = check_length(e.text, LINE_MAX_CHARS, "log text of aircraft {}", a.registration)) return p;
  }

  auto check_flight_texts = [](const Flight& f) -> Problem {
    if (auto p = check_length(f.number, FLIGHT_NUMBER_MAX_CHARS, "number of flight {}", f.id)) return p;
    return check_length(f.note, LINE_MAX_CHARS, "note of flight {}", f.number);
  };
  for (const Flight& f : g.flights)
    if (auto p = check_flight_texts(f)) return p;
  for (const Flight& f : g.flight_log)
    if (auto p = check_flight_texts(f)) return p;

  for (const Transaction& t : g.ledger.entries)
    if (auto p = check_length(t.description, LINE_MAX_CHARS, "description of ledger entry {}", t.id)) return p;

  for (const ActiveEvent& e : g.events) {
    if (auto p = check_length(e.title, TITLE_MAX_CHARS, "title of event {}", e.id)) return p;
    if (auto p = check_length(e.description, MESSAGE_MAX_CHARS, "description of event {}", e.id)) return p;
    if (e.country)
      if (auto p = check_length(*e.country, COUNTRY_MAX_CHARS, "country of event {}", e.id)) return p;
  }

  for (const Notification& n : g.notifications) {
    if (auto p = check_length(n.title, TITLE_MAX_CHARS, "title of notification {}", n.id)) return p;
    if (auto p = check_length(n.text, MESSAGE_MAX_CHARS, "text of notification {}", n.id)) return p;
  }

  for (const auto& [id, minute] : g.achievements)
    if (auto p = check_length(id, ACHIEVEMENT_ID_MAX_CHARS, "achievement id")) return p;
  return std::nullopt;
}

// Everything up to the ledger's size checks, in the order the problems are
// reported.
Problem check_references(const GameState& g) {
  if (!airport_ok(g.airline.home_airport)) return missing_airport("the home airport", g.airline.home_airport);

  for (const AirportHolding& h : g.holdings)
    if (!airport_ok(h.airport)) return missing_airport("an airport holding", h.airport);

  for (const Aircraft& a : g.aircraft) {
    const uint64_t far_end = std::max(a.base, a.location);
    if (!airport_ok(far_end)) return missing_airport(fmt::format("aircraft {}", a.registration), far_end);
    // Exact code only: the lenient lookup would quietly turn a typo into an ATR.
    if (data::aircraft::try_aircraft_type(a.type_id) == nullptr)
      return fmt::format("aircraft {} has the unknown type '{}'", a.registration, a.type_id);
    // The rule the market and the refit apply: a passenger type carries at
    // least one seat and no more than its cabin holds; a freighter none.
    if (auto ok = fleet::validate_cabin(a.type_id, a.cabin); !ok)
      return fmt::format("aircraft {} has a cabin its type cannot take: {}", a.registration, ok.error());
    // A refit's layout is installed as it stands when the job ends.
    if (a.maintenance && a.maintenance->pending_cabin)
      if (auto ok = fleet::validate_cabin(a.type_id, *a.maintenance->pending_cabin); !ok)
        return fmt::format("aircraft {} awaits a cabin its type cannot take: {}", a.registration, ok.error());
  }

  for (const Route& r : g.routes) {
    const uint64_t far_end = std::max(r.origin, r.dest);
    if (!airport_ok(far_end)) return missing_airport("a route", far_end);
  }

  for (const Flight& f : g.flights)
    if (auto p = check_flight(f)) return p;
  for (const Flight& f : g.flight_log)
    if (auto p = check_flight(f)) return p;

  for (const ActiveEvent& e : g.events)
    if (e.airport && !airport_ok(*e.airport)) return missing_airport("an event", *e.airport);

  // The featured destination is shown by name and matched against landings.
  for (const daily::DailyTask& t : g.daily.tasks)
    if (t.featured && !airport_ok(*t.featured)) return missing_airport("a daily task", *t.featured);

  return std::nullopt;
}

// A save made before the Rewards category holds 26 totals everywhere; one
// made since holds 27. Either is read, never a mixture.
Problem check_sizes(const GameState& g) {
  const std::size_t n = g.ledger.archived.size();
  if (n != TX_CATEGORY_COUNT && n != OLD_TX_CATEGORY_COUNT) return "the ledger summary has the wrong size";
  for (const DayReport& r : g.reports)
    if (r.cats.size() != n) return "a day report has the wrong size";
  return std::nullopt;
}

// Before the Rewards category, task and achievement rewards were booked as
// OtherIncome, and nothing else booked it: in such a save all of it moves to
// Rewards, so the old rewards leave the operating figures as new ones do.
void move_old_rewards(GameState& g) {
  if (g.ledger.archived.size() != OLD_TX_CATEGORY_COUNT) return;
  constexpr std::size_t OLD = tx_index(TxCategory::OtherIncome);
  auto move = [](std::vector<int64_t>& cats) {
    cats.resize(TX_CATEGORY_COUNT, 0);
    cats[tx_index(TxCategory::Rewards)] = std::exchange(cats[OLD], 0);
  };
  move(g.ledger.archived);
  for (DayReport& r : g.reports) move(r.cats);
  for (Transaction& t : g.ledger.entries)
    if (t.category == TxCategory::OtherIncome) t.category = TxCategory::Rewards;
}

Problem check_research(const GameState& g) {
  // A project always works on the next level of its area, 1 to 3; any other
  // value would index past the cost and duration tables when it completes.
  if (const auto& p = g.research.active; p && (p->level < 1 || p->level > MAX_RESEARCH_LEVEL))
    return fmt::format("the research project in {} has the level {}, which does not exist",
                       research_area_label(p->area), p->level);
  return std::nullopt;
}

// In 128 bits: a save can hold sums far outside 64 bits, and a wrapped sum
// could be made to match any cash value.
bool cash_matches_ledger(const GameState& g) {
  __int128 sum = 0;
  for (int64_t v : g.ledger.archived) sum += v;
  for (const Transaction& t : g.ledger.entries) sum += t.amount;
  return sum == static_cast<__int128>(g.cash);
}

// The counters after the load: one past the largest id in use, never lower
// than what the save holds. None when an id already sits at the top of its
// type, so that no new id could be given without reusing one.
struct Counters {
  uint32_t next_id = 0;
  uint64_t next_tx_id = 0;
  uint32_t schedule_seq = 0;
};

std::optional<Counters> raised_counters(const GameState& g, std::string& problem) {
  uint32_t max_id = 0;
  auto see = [&max_id](uint32_t id) { max_id = std::max(max_id, id); };
  for (const Aircraft& a : g.aircraft) see(a.id);
  for (const Route& r : g.routes) see(r.id);
  for (const ScheduleEntry& s : g.schedules) see(s.id);
  for (const Flight& f : g.flights) see(f.id);
  for (const Flight& f : g.flight_log) see(f.id);
  for (const Loan& l : g.loans) see(l.id);
  for (const ActiveEvent& e : g.events) see(e.id);
  for (const Notification& n : g.notifications) see(n.id);

  uint64_t max_tx = 0;
  for (const Transaction& t : g.ledger.entries) max_tx = std::max(max_tx, t.id);

  // Schedule entries fix their flight numbers with seq; a reused seq would
  // give two rotations the same numbers.
  std::optional<uint32_t> max_seq;
  for (const ScheduleEntry& s : g.schedules) max_seq = std::max(max_seq.value_or(0), s.seq);

  if (max_id == std::numeric_limits<uint32_t>::max()) {
    problem = fmt::format("the id {} leaves no room for new ids", max_id);
    return std::nullopt;
  }
  if (max_tx == std::numeric_limits<uint64_t>::max()) {
    problem = fmt::format("the ledger entry id {} leaves no room for new ids", max_tx);
    return std::nullopt;
  }
  if (max_seq && *max_seq == std::numeric_limits<uint32_t>::max()) {
    problem = fmt::format("the schedule sequence {} leaves no room for new entries", *max_seq);
    return std::nullopt;
  }
  Counters c;
  c.next_id = std::max(g.next_id, max_id + 1);
  c.next_tx_id = std::max(g.ledger.next_id, max_tx + 1);
  c.schedule_seq = max_seq ? std::max(g.schedule_seq, *max_seq + 1) : g.schedule_seq;
  return c;
}

}  // namespace

std::expected<void, std::string> GameState::validate_loaded() {
  if (auto p = check_texts(*this)) return std::unexpected(std::move(*p));
  if (auto p = check_references(*this)) return std::unexpected(std::move(*p));
  if (auto p = check_sizes(*this)) return std::unexpected(std::move(*p));
  if (auto p = check_research(*this)) return std::unexpected(std::move(*p));
  if (!cash_matches_ledger(*this)) return std::unexpected(std::string("the cash balance does not match the ledger"));
  std::string problem;
  const auto counters = raised_counters(*this, problem);
  if (!counters) return std::unexpected(std::move(problem));

  // Every check passed: only now is anything changed.
  move_old_rewards(*this);
  for (uint8_t& level : research.levels) level = std::min(level, MAX_RESEARCH_LEVEL);
  next_id = counters->next_id;
  ledger.next_id = counters->next_tx_id;
  schedule_seq = counters->schedule_seq;
  return {};
}

}  // namespace engine::state

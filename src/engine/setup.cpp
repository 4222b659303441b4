// Founding an airline: the new-game form's check, the starter choice, the
// new game itself and aircraft registrations.
#include "engine/setup.hpp"

#include <algorithm>
#include <stdexcept>

#include <fmt/format.h>

#include "data/aircraft.hpp"
#include "data/airports.hpp"
#include "engine/demand.hpp"
#include "engine/design.hpp"
#include "engine/geo.hpp"
#include "engine/text.hpp"

namespace engine::setup {

namespace {

using data::airports::AIRPORT_COUNT;
using data::airports::AIRPORTS;
using state::Difficulty;

// Rows are picked by the numeric value of the Difficulty, so their order must follow its
// enumerators. The columns follow the members of DifficultyFigures.
constexpr std::array<DifficultyFigures, 3> DIFFICULTY_FIGURES = {{
    {25.0, "DH8D", 1.15, 0.90, 0.06},
    {15.0, "AT76", 1.0, 1.00, 0.09},
    {10.0, "AT46", 0.88, 1.12, 0.12},
}};

// Plain ASCII ranges: lowercase letters, spaces and the bytes of an accented UTF-8 letter all
// fail, whatever the locale.
bool is_code_char(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'); }

// Every other airport of the home country the type can serve from home, best
// first.
std::vector<uint64_t> candidates(uint64_t home, const data::aircraft::AircraftType& type) {
  // No range check here: starter_options and starter_reach both turn away a row past the table
  // before they call.
  const auto& h = AIRPORTS[static_cast<std::size_t>(home)];
  struct Scored {
    uint64_t row;
    double score;
  };
  std::vector<Scored> found;
  for (uint64_t i = 0; i < AIRPORT_COUNT; ++i) {
    if (i == home) continue;
    const auto& a = AIRPORTS[static_cast<std::size_t>(i)];
    if (a.country != h.country) continue;
    const double d = geo::airport_distance_km(home, i);
    // Both limits are inclusive: an airport exactly 150 km away or exactly at the type's range
    // stays in.
    if (d < MIN_STARTER_DISTANCE_KM || d > type.range_km) continue;
    // The runway must be long enough at both ends. The home half is the same for each candidate,
    // so a home runway that is too short leaves the list empty.
    if (type.runway_m > a.runway_m || type.runway_m > h.runway_m) continue;
    found.push_back({i, demand::base_daily(home, i)});
  }
  // Highest demand first. Rows are unique, so the tie-break leaves no two entries equal and the
  // order is fully determined, although std::sort is not stable. new_game opens its routes from
  // the front of this list.
  std::sort(found.begin(), found.end(), [](const Scored& x, const Scored& y) {
    if (x.score != y.score) return x.score > y.score;
    return x.row < y.row;
  });
  std::vector<uint64_t> rows;
  rows.reserve(found.size());
  for (const Scored& s : found) rows.push_back(s.row);
  return rows;
}

}  // namespace

const DifficultyFigures& difficulty_figures(Difficulty difficulty) {
  auto i = static_cast<std::size_t>(difficulty);
  // A value outside the enumerators is clamped to the last row instead of reading past the table.
  return DIFFICULTY_FIGURES[std::min(i, DIFFICULTY_FIGURES.size() - 1)];
}

std::expected<void, std::string> validate_config(const NewGameConfig& config) {
  // new_game stores the trimmed name, so the length is measured on the same text: " AB " counts 2
  // and is refused.
  const std::size_t name_chars = text::char_count(text::trim(config.name));
  if (name_chars < 3 || name_chars > NAME_MAX_CHARS)
    return std::unexpected(std::string("Airline name must be between 3 and 30 characters."));
  // The code is printed on liveries as typed: no trimming, plain capitals and digits.
  if (config.code.size() < 2 || config.code.size() > CODE_MAX_CHARS || !std::all_of(config.code.begin(), config.code.end(), is_code_char))
    return std::unexpected(std::string("Airline code must be 2 or 3 uppercase letters or digits."));
  // This has to come before the starter check: starter_options also gives none for a row past the
  // table, and the message below would then index AIRPORTS with it.
  if (config.home_airport >= AIRPORT_COUNT) return std::unexpected(std::string("Please choose a home airport."));
  if (!starter_options(config.home_airport, config.difficulty))
    return std::unexpected(fmt::format(
        "{} cannot be a home airport: a new airline there needs at least 3 domestic destinations its first aircraft "
        "can reach.",
        AIRPORTS[static_cast<std::size_t>(config.home_airport)].city));
  return {};
}

std::optional<std::pair<std::string, std::vector<uint64_t>>> starter_options(uint64_t home, Difficulty difficulty) {
  if (home >= AIRPORT_COUNT) return std::nullopt;
  // The difficulty's own starter goes first, and the first type with enough destinations wins even
  // if the other reaches more. With 2 rows for the starter and 5 for the fallback, the result is
  // the fallback's code and its 5 rows.
  for (std::string_view code : {difficulty_figures(difficulty).starter, FALLBACK_STARTER}) {
    const data::aircraft::AircraftType& type = data::aircraft::aircraft_type(code);
    std::vector<uint64_t> rows = candidates(home, type);
    if (rows.size() >= MIN_STARTER_DESTINATIONS) return std::make_pair(std::string(type.code), std::move(rows));
  }
  return std::nullopt;
}

std::size_t starter_reach(uint64_t home, Difficulty difficulty) {
  if (home >= AIRPORT_COUNT) return 0;
  // Where starter_options gives none, both types fell short of MIN_STARTER_DESTINATIONS, so the
  // larger count is 0, 1 or 2. isolation_reason builds its wording on that.
  std::size_t most = 0;
  for (std::string_view code : {difficulty_figures(difficulty).starter, FALLBACK_STARTER})
    most = std::max(most, candidates(home, data::aircraft::aircraft_type(code)).size());
  return most;
}

std::optional<std::string> isolation_reason(uint64_t home, Difficulty difficulty) {
  // None has two meanings here: the home can host an airline, or the row is past the table.
  if (home >= AIRPORT_COUNT || starter_options(home, difficulty)) return std::nullopt;
  const auto& a = AIRPORTS[static_cast<std::size_t>(home)];
  const std::size_t reach = starter_reach(home, difficulty);
  std::size_t others = 0;
  for (uint64_t i = 0; i < AIRPORT_COUNT; ++i)
    if (i != home && AIRPORTS[static_cast<std::size_t>(i)].country == a.country) ++others;
  std::string why;
  // A country without other airports must be tested first: its reach is 0 as well, so a later
  // branch would speak of "the other 0 airports". With 5 others and a reach of 0 the text is "none
  // of the other 5 airports".
  if (others == 0) why = fmt::format("{} has no other airport in the game", a.country);
  else if (reach == 0 && others == 1) why = fmt::format("the other airport of {} is out of reach", a.country);
  else if (reach == 0) why = fmt::format("none of the other {} airports of {} is within reach", others, a.country);
  else why = fmt::format("only {} of {} is within reach", reach == 1 ? "one airport" : fmt::format("{} airports", reach), a.country);
  return fmt::format("Too isolated: a new airline needs {} domestic destinations its first aircraft can reach, and {}.",
                     MIN_STARTER_DESTINATIONS, why);
}

std::string_view registration_prefix(std::string_view country) {
  struct Prefix {
    std::string_view country;
    std::string_view prefix;
  };
  static constexpr std::array<Prefix, 9> PREFIXES = {{
      {"South Africa", "ZS-"},
      {"Kenya", "5Y-"},
      {"Namibia", "V5-"},
      {"Botswana", "A2-"},
      {"France", "F-"},
      {"Germany", "D-"},
      {"United Kingdom", "G-"},
      {"Australia", "VH-"},
      {"United States", "N"},
  }};
  // The match is exact, so a country has to be spelled as in this table; other text falls through
  // to "XQ-".
  for (const Prefix& p : PREFIXES)
    if (p.country == country) return p.prefix;
  return "XQ-";
}

}  // namespace engine::setup

namespace engine::state {

namespace {

using data::airports::AIRPORTS;

char draw_letter(rng::Rng& rng) { return static_cast<char>('A' + rng.range_u64(0, 25)); }
char draw_digit(rng::Rng& rng, uint64_t lo) { return static_cast<char>('0' + rng.range_u64(lo, 9)); }

// Starting staff: pilots, cabin crew, engineers, ground staff, management.
constexpr std::array<uint32_t, STAFF_GROUP_COUNT> STARTING_STAFF = {6, 6, 4, 10, 2};
constexpr double STARTING_STAFF_EXPERIENCE = 30.0;

}  // namespace

std::string GameState::new_registration(rng::Rng& rng) const {
  const std::string_view prefix = setup::registration_prefix(airline.home_country);
  // Draws again until no aircraft in the fleet holds the result, which is the only way out of the
  // loop. Three letters give at most 26 x 26 x 26 = 17,576 registrations per prefix.
  for (;;) {
    std::string reg(prefix);
    if (prefix == "N") {
      // Only the first digit starts at 1, so the number has no leading zero.
      reg += draw_digit(rng, 1);
      reg += draw_digit(rng, 0);
      reg += draw_digit(rng, 0);
      reg += draw_letter(rng);
      reg += draw_letter(rng);
    } else {
      for (int i = 0; i < 3; ++i) reg += draw_letter(rng);
    }
    bool taken = std::any_of(aircraft.begin(), aircraft.end(), [&](const Aircraft& a) { return a.registration == reg; });
    if (!taken) return reg;
  }
}

GameState GameState::new_game(const NewGameConfig& config) {
  // Only the home row is checked, because it indexes AIRPORTS next. Name and code are taken as
  // given, so a player's form has to pass validate_config first.
  if (config.home_airport >= data::airports::AIRPORT_COUNT)
    throw std::invalid_argument("new_game: the home airport is not a catalogue row");
  const auto& home = AIRPORTS[static_cast<std::size_t>(config.home_airport)];
  const setup::DifficultyFigures& figures = setup::difficulty_figures(config.difficulty);

  GameState g;
  g.airline.name = std::string(text::trim(config.name));
  g.airline.code = config.code;
  g.airline.color = config.color;
  // new_registration reads the country for its prefix, so this must be set before the aircraft is
  // built.
  g.airline.home_country = std::string(home.country);
  g.airline.home_airport = config.home_airport;
  g.airline.difficulty = config.difficulty;
  g.airline.xp = 0;
  g.airline.reputation = figures.reputation;
  g.minute = NEW_GAME_MINUTE;
  for (std::size_t i = 0; i < STAFF_GROUP_COUNT; ++i) {
    g.staff.groups[i].count = STARTING_STAFF[i];
    g.staff.groups[i].experience = STARTING_STAFF_EXPERIENCE;
  }
  g.settings.autosave = true;
  g.settings.flight_movement_notes = false;
  g.design = design::DesignConfig::embedded();

  g.post(TxCategory::InitialCapital, setup::INITIAL_CAPITAL, "Initial capital");

  AirportHolding& base = g.holding_mut_or_insert(config.home_airport);
  base.is_base = true;
  base.gates_owned = 2;
  base.slots = 20;

  // An isolated home gives no options: the airline still gets the difficulty's own starter type,
  // but no routes.
  auto options = setup::starter_options(config.home_airport, config.difficulty);
  std::string code = options ? options->first : std::string(figures.starter);
  std::vector<uint64_t> destinations = options ? std::move(options->second) : std::vector<uint64_t>{};
  const data::aircraft::AircraftType& type = data::aircraft::aircraft_type(code);

  Aircraft a;
  a.id = g.next_id;
  g.next_id += 1;
  a.type_id = std::string(type.code);
  a.registration = g.new_registration(rng::thread_rng());
  a.ownership = Owned{};
  // The list price is recorded on the aircraft, but no purchase is posted for it here.
  a.purchase_price = type.price;
  a.acquired_at = g.minute;
  a.age_at_acquisition = 6.0;
  a.condition = 92.0;
  a.base = config.home_airport;
  a.location = config.home_airport;
  // All economy: the most seats a new airline can sell.
  a.cabin = Cabin{type.max_seats, 0, 0};
  a.auto_maint_threshold = 40.0;
  a.add_log(g.minute, "Delivered to the fleet");
  g.aircraft.push_back(std::move(a));

  // Opens the two destinations with the highest demand. A home that passed validate_config has at
  // least three, so one or more are left for the player to open.
  for (std::size_t i = 0; i < destinations.size() && i < 2; ++i)
    g.create_route(config.home_airport, destinations[i], false);

  g.notify(NoteLevel::Info, NoteCategory::System, fmt::format("Welcome to {}", g.airline.name),
           fmt::format("Your {} is ready at {}. Schedule flights on your starter routes to start earning.", type.name,
                       home.city));
  return g;
}

}  // namespace engine::state

// The route planner: the Routes screen's mode for opening a new route.
//
// The form (origin, destination, search text, aircraft type) lives in
// RoutesUi; everything else is derived again in every frame. The list logic
// and the brief's figures are pure functions here so tests reach them; the
// drawing is in routes_plan.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/state.hpp"
#include "ui/screens/routes.hpp"
#include "ui/shell/ui_state_fwd.hpp"
#include "ui/tk/color.hpp"

namespace ui::routes::plan {

// ---- limits ----

inline constexpr std::size_t LIST_CAP = 80;        // destination rows shown at most
inline constexpr uint32_t SEARCH_LIMIT = 30;       // code points of the search text
inline constexpr float LIST_MAX_HEIGHT = 210.0f;   // the destination list scrolls beyond this
inline constexpr float SEARCH_MAX_WIDTH = 420.0f;
inline constexpr float OPEN_MIN_WIDTH = 240.0f;
// Below this width the brief stacks the demand bars over the figures, so
// the figures' captions keep room beside their values.
inline constexpr float FIGURES_SIDE_BY_SIDE_FROM = 440.0f;

// ---- choosers ----

// (type code, model name) for each code, in order; a code the catalogue
// lacks takes the fallback type's name.
std::vector<std::pair<std::string_view, std::string_view>> type_options(std::span<const std::string_view> codes);

// ---- the destination list ----

// Whether the lower-cased query occurs in the airport's IATA code, city,
// name or country (not its ICAO code). An empty query matches every airport.
bool airport_matches(uint64_t row, std::string_view query);

struct Candidate {
  uint64_t row = 0;
  double distance_km = 0.0;
  bool operator==(const Candidate&) const = default;
};
struct Candidates {
  std::vector<Candidate> rows;  // nearest first, at most the cap
  std::size_t total = 0;        // every match, before the cap
};
// The airports matching the search, the origin left out, nearest first
// (equal distances in row order), cut to `cap`.
Candidates candidates(uint64_t origin, std::string_view search, std::size_t cap = LIST_CAP);
// "{} more. Refine the search." for the matches past the cap; "" when none.
std::string more_line(std::size_t total, std::size_t cap = LIST_CAP);

// The valid destination with the most demand today (Y + J + F); on equal
// totals the higher row. None when no destination is valid.
std::optional<uint64_t> default_destination(const engine::state::GameState& game, uint64_t origin);

// ---- the brief ----

// Why the route cannot be opened, then why the type cannot fly it; an
// identical text once.
std::vector<std::string> problems(const engine::state::GameState& game, uint64_t origin, uint64_t dest,
                                  std::optional<std::string_view> type_code);
// What opening a route to the airport costs, by its size class.
int64_t open_cost(uint64_t dest);
// One flight of the type with the fleet's largest cabin of it, at the guide fares.
engine::state::GameState::RouteEstimate estimate(const engine::state::GameState& game, uint64_t origin, uint64_t dest,
                                                 std::string_view type_code);

// The eight figures of one flight, as shown.
struct Figure {
  std::string_view key;
  std::string value;
  tk::Color32 colour;
};
std::vector<Figure> figures(const engine::state::GameState::RouteEstimate& est, int64_t open_cost);

std::string open_label(int64_t open_cost);                   // "Open route  R 225,000"

// ---- drawing ----


// The whole planner, drawn into the Routes screen's right column; the route
// to open when its button was clicked.
std::optional<Act> planner(tk::Ui& ui, const engine::state::GameState& game, UiState& state);

}  // namespace ui::routes::plan

// The Fleet screen's Aircraft Market tab: the showroom of every aircraft type
// with its filter bar, and the buy or lease dialog.
//
// The list is rebuilt, filtered and sorted every frame (44 rows at most);
// nothing is cached. The dialog is open while `FleetUi::buy_type` is set; a
// purchase it asks for is a fleet::Act the screen applies after drawing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/aircraft.hpp"
#include "engine/cabin.hpp"
#include "ui/air3d/livery.hpp"
#include "ui/shell/ui_state_fwd.hpp"

namespace ui {
struct FleetUi;
}

namespace ui::fleet {
struct Act;
}

namespace ui::fleet::market_tab {

using data::aircraft::AircraftType;
using engine::state::Cabin;
using engine::state::GameState;

// ---- grid -------------------------------------------------------------------

inline constexpr float CARD_GAP = 12.0f;
inline constexpr float CARD_STEP = 272.0f;  // a card's share of the width, gap included
inline constexpr float CARD_HEIGHT_BUDGET = 250.0f;
inline constexpr float CARD_PICTURE_HEIGHT = 96.0f;
inline constexpr uint32_t SEARCH_LIMIT = 24;  // code points

struct GridSize {
  uint32_t columns = 1;
  float card_width = 0.0f;
  friend bool operator==(const GridSize&, const GridSize&) = default;
};
// Columns and card width for the available width.
GridSize grid_size(float width);
// How wide a full row of cards is, from the first card's left edge to the
// last one's right edge (the grid's right edge; never negative).
float grid_width(const GridSize& grid);

// ---- filters, search and order ------------------------------------------------

// Whether the lower-cased model name, or else the maker's name, contains the
// query; an empty query matches. The type code is never searched.
bool matches_search(const AircraftType& type, std::string_view query);
// The four filters of the bar (maker, category, affordability, search).
bool passes_filters(const AircraftType& type, const FleetUi& fleet, int64_t cash, std::string_view query);

// The sort key: unlocked first, then the lower required level, then price.
struct SortKey {
  bool locked = false;
  uint32_t required = 1;
  int64_t price = 0;
  friend auto operator<=>(const SortKey&, const SortKey&) = default;
};
SortKey sort_key(const GameState& game, const AircraftType& type, uint32_t level);

// Sorts rows stably by the key: equal keys keep their order.
void sort_rows(std::vector<const AircraftType*>& rows, const GameState& game);
// The rows of the catalogue that pass the filters, stably sorted by the key.
std::vector<const AircraftType*> market_list(const GameState& game, const FleetUi& fleet);

// The airline level from the experience points.
uint32_t airline_level(const GameState& game);

// "The {} unlocks at airline level {}." for a locked type, else none.
std::optional<std::string> locked_message(const GameState& game, const AircraftType& type);

// The card's capacity and performance lines.
std::string capacity_line(const AircraftType& type);
std::string performance_line(const AircraftType& type);

// ---- the dialog's rules ---------------------------------------------------------

// The base the dialog opens on: the first base with gate room, else the first
// base, else the home airport.
uint64_t default_base(const GameState& game);
// Opens the dialog for the type on its default base and cabin.
void open_dialog(FleetUi& fleet, const GameState& game, const AircraftType& type);
// The type of the open dialog (an unknown code falls back like the catalogue).
const AircraftType& dialog_type(const FleetUi& fleet);

enum class Preset : uint8_t { AllEconomy, TwoClass, ThreeClass };
// A preset cabin for the seat space S: y + 2j + 3f = S exactly.
Cabin preset_cabin(uint32_t max_seats, Preset preset);

// Whether the type can carry the cabin (the engine's cabin rule).
bool cabin_ok(const AircraftType& type, const Cabin& cabin);

// What locks the dialog's buttons and which notes it shows.
struct Locks {
  std::optional<std::string> custom_cabin;  // custom layouts
  std::optional<std::string> cargo;         // freighters only
  std::optional<std::string> leasing;
  std::optional<std::string> lease_reason;  // the lease button's lock
  bool lease_note = false;                  // show the leasing note under the lease button
  friend bool operator==(const Locks&, const Locks&) = default;
};
Locks dialog_locks(const GameState& game, const AircraftType& type);

// The lease day rate and deposit shown for a price.
int64_t daily_lease(int64_t price);
int64_t lease_deposit_of(int64_t price);

// ---- drawing -------------------------------------------------------------------

// The filter bar in a wrapping row.
void filter_bar(tk::Ui& ui, const GameState& game, FleetUi& fleet);
// One type's card; a click is read from the response.
tk::Response aircraft_card(tk::Ui& ui, const AircraftType& type, const air3d::Brand& brand, uint32_t level,
                           uint32_t required, int64_t cash);
// The buy or lease dialog for `buy_type`; a click on buy or lease queues
// the purchase, Cancel and Escape close it.
void purchase_dialog(tk::Context& ctx, const GameState& game, FleetUi& fleet, std::vector<Act>& acts);

// The whole tab for one frame, below the screen's header; its dialog too
// while `FleetUi::buy_type` is set.
void show(tk::Ui& ui, const GameState& game, UiState& state, std::vector<Act>& acts);

}  // namespace ui::fleet::market_tab

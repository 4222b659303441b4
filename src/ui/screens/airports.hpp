// The airports screen: a directory of the 198 airports beside the detail of
// the selected one (its hero with facts and fees, the airline's gates, slots
// and base there, and the facilities of a base).
//
// Files: airports.cpp (the screen, the directory and its cards, the detail
// with its hero and the one purchase of the frame) and airports_holdings.cpp
// (gates and slots, the base and slot offers, the facilities).
//
// The panels below the hero never change the game while they draw: a button
// writes the frame's AirportAction, and the detail runs that one operation
// after its scroll area, with one toast.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/records.hpp"
#include "ui/screens/airports_ui.hpp"
#include "ui/shell/ui_state_fwd.hpp"
#include "ui/tk/color.hpp"
#include "ui/tk/geom.hpp"

namespace ui::airports {

using tk::Color32;

inline constexpr uint32_t SEARCH_LIMIT = 40;  // code points of the search text

// ---- the frame's one purchase ----------------------------------------------

struct AirportAction {
  enum class Tag : uint8_t {
    EstablishBase = 0,
    BuyGate = 1,
    LeaseGate = 2,
    ReleaseGate = 3,
    BuySlots = 4,
    UpgradeFacility = 5,
    None = 255,
  };
  Tag tag = Tag::None;
  uint32_t count = 0;    // BuySlots
  uint8_t facility = 0;  // UpgradeFacility: 0 lounge, 1 terminal, 2 hangar, 3 cargo terminal

  static constexpr AirportAction of(Tag t) { return {t, 0, 0}; }
  static constexpr AirportAction slots(uint32_t n) { return {Tag::BuySlots, n, 0}; }
  static constexpr AirportAction upgrade(uint8_t f) { return {Tag::UpgradeFacility, 0, f}; }
  bool none() const { return tag == Tag::None; }
  friend constexpr bool operator==(const AirportAction&, const AirportAction&) = default;
};

// Runs the action's one operation on the airport (nothing for None, which
// succeeds) and returns its answer unchanged.
std::expected<void, std::string> perform(engine::state::GameState& game, uint64_t airport, const AirportAction& action);
// The toast after a success: "Gate bought at JNB.", "5 slots bought at JNB.",
// "Cargo terminal upgraded at JNB."; empty for None and for a new base, which
// the game's own notice announces.
std::string success_text(const AirportAction& action, std::string_view iata);
// Carries out the frame's action on the airport, after the screen is drawn:
// its one operation, the answer shown as its toast.
void apply(engine::state::GameState& game, UiState& state, uint64_t airport, const AirportAction& action);

// ---- presentation of an airport ----------------------------------------------

// "Africa" .. "Oceania"; empty outside 0..6.
std::string_view continent_name(uint8_t continent);
// The carousel's caption: the continent's name or "All continents".
std::string_view continent_caption(std::optional<uint8_t> continent);
// One carousel step through the ring of eight: all continents, then 0..6.
std::optional<uint8_t> continent_step(std::optional<uint8_t> current, int32_t step);

// The accent of a card or hero: orange at a base, else the size class colour.
Color32 airport_accent(uint8_t size, bool is_base);

// ---- the directory -------------------------------------------------------------

struct DirectoryRow {
  uint64_t airport = 0;
  bool is_base = false;
  bool is_served = false;
  friend bool operator==(const DirectoryRow&, const DirectoryRow&) = default;
};

// The query (already trimmed and lower-cased) occurs in the airport's IATA
// code, city, name or country, any letter case; the ICAO code is not searched.
bool matches_query(uint64_t airport, std::string_view query);
// The listed airports in order: bases first, then larger size, then IATA
// code. `served` is ascending; `bases` in any order; the search as typed.
std::vector<DirectoryRow> directory_rows(std::span<const uint64_t> served, std::span<const uint64_t> bases, Scope scope,
                                         std::optional<uint8_t> continent, std::string_view search);
// "{} airports".
std::string count_line(std::size_t count);

// ---- the card's size badge -------------------------------------------------------

struct BadgeBar {
  std::array<ImVec2, 4> corners{};  // a parallelogram leaning right, clockwise from the top left
  bool lit = false;
};
// The five bars of the badge ending at right x, centred on y.
std::array<BadgeBar, 5> badge_bars(float right, float centre_y, uint8_t size);

// ---- the hero ---------------------------------------------------------------------

struct ChipSpec {
  std::string text;
  Color32 colour;
  bool live = false;
  friend bool operator==(const ChipSpec&, const ChipSpec&) = default;
};
// Size chip; then the pulsing "Your base" at a base; else "Served" where the
// airline flies and the lock chip ("Level {}" or "Locked") where it may not yet.
std::vector<ChipSpec> hero_chips(const engine::state::GameState& game, uint64_t airport, bool is_base);
// "{}, {} · {} · {} · {} m runway".
std::string fact_line(uint64_t airport);
// The three figures' values: "R 45", "R 2,600", "28.5 M/yr".
std::string pax_fee_text(uint8_t size);
std::string handling_fee_text(uint8_t size);
std::string market_text(double pax_m);

// ---- gates, slots and the base ------------------------------------------------------

// What the holding panels show of one airport, worked out once a frame.
struct HoldingFigures {
  uint32_t owned = 0;
  uint32_t leased = 0;
  uint32_t free_gates = 0;
  uint32_t slots_held = 0;
  uint32_t free_slots = 0;
  std::array<uint32_t, 7> usage{};  // departures Monday..Sunday
  bool served = false;
  uint32_t handled_today = 0;
  uint32_t capacity = 0;            // passengers a day
  int64_t gate_price = 0;
  int64_t lease_per_day = 0;
  int64_t slot_price = 0;
  int64_t base_cost = 0;
  int64_t upkeep = 0;
  int64_t daily_costs = 0;          // gate leases + upkeep
  std::size_t bases = 0;
  uint32_t max_bases = 0;
};
HoldingFigures holding_figures(const engine::state::GameState& game, uint64_t airport, bool is_base);

// The stands drawn for the gates: owned, leased, free, at most 40.
inline constexpr uint32_t MAX_STANDS = 40;
enum class StandKind : uint8_t { Owned, Leased, Free };
struct Stand {
  tk::Rect rect;
  StandKind kind = StandKind::Free;
};
struct StandLayout {
  uint32_t per_row = 1;
  uint32_t rows = 1;
  float height = 0.0f;  // of the whole picture
  std::vector<Stand> stands;
};
StandLayout stand_layout(uint32_t owned, uint32_t leased, uint32_t free, ImVec2 origin, float width);

// A weekday bar: red above the slots held, gold from 80 % of them, else green.
Color32 slot_bar_colour(uint32_t usage, uint32_t held);
// The y of the held line in a chart whose bars rise from the baseline by up to
// `range` for the largest of the usage and the slots held.
float held_line_y(const std::array<uint32_t, 7>& usage, uint32_t held, float baseline, float range);
// Each weekday bar's height as a share of that largest value.
std::array<float, 7> bar_fractions(const std::array<uint32_t, 7>& usage, uint32_t held);
// "Mon 12".
std::string weekday_label(uint32_t weekday, uint32_t usage);

// The offer of a base at an airport that is not one yet.
struct BaseOffer {
  bool enabled = false;  // cash, open airport, base count: all three hold
  std::string reason;    // why not, when disabled; empty when enabled
};
BaseOffer base_offer(const engine::state::GameState& game, uint64_t airport);

// The slot buttons for 1 and 5 slots.
struct SlotButton {
  uint32_t count = 0;
  std::string label;               // "Slots x1"
  bool enabled = false;            // free slots and cash for all of them
  std::optional<std::string> lock; // the feature's lock reason
  std::string hover;               // the price, only when not locked
};
std::array<SlotButton, 2> slot_buttons_view(const engine::state::GameState& game, uint64_t airport);

// ---- facilities ----------------------------------------------------------------------

struct FacilityView {
  bool at_max = false;
  int64_t cost = 0;
  bool affordable = false;  // cash covers the cost
  std::string cost_text;    // short money
  std::string hover;        // "Level {} costs {}"
  std::string to_level;     // "to level {}"
};
FacilityView facility_view(const engine::state::GameState& game, uint64_t airport, uint8_t facility, uint8_t level);
// The facility's level in a holding (0 without one).
uint8_t facility_level_of(const std::optional<engine::state::AirportHolding>& holding, uint8_t facility);
std::string_view facility_effect(uint8_t facility);

// ---- drawing ---------------------------------------------------------------------------

void size_badge(const tk::Painter& painter, float right, float centre_y, uint8_t size, Color32 colour);
tk::Response airport_card(tk::Ui& ui, uint64_t airport, bool selected, bool is_base, bool is_served);
void directory(tk::Ui& ui, const engine::state::GameState& game, UiState& state, float height);
void stat(tk::Ui& ui, std::string_view label, std::string_view value, Color32 colour);
void hero(tk::Ui& ui, const engine::state::GameState& game, uint64_t airport, bool is_base);
// The selected airport's detail; a click asks for the action on `airport`.
void detail(tk::Ui& ui, const engine::state::GameState& game, const UiState& state, uint64_t& airport,
            AirportAction& action);

void holdings(tk::Ui& ui, const engine::state::GameState& game, uint64_t airport, bool is_base, AirportAction& action);
void gate_stands(tk::Ui& ui, uint32_t owned, uint32_t leased, uint32_t free);
void slot_bars(tk::Ui& ui, const std::array<uint32_t, 7>& usage, uint32_t held);
void slot_buttons(tk::Ui& ui, const engine::state::GameState& game, uint64_t airport, float width,
                  AirportAction& action);
void facilities(tk::Ui& ui, const engine::state::GameState& game, uint64_t airport,
                const std::optional<engine::state::AirportHolding>& holding, AirportAction& action);
void facility_card(tk::Ui& ui, const engine::state::GameState& game, uint64_t airport, uint8_t facility, uint8_t level,
                   AirportAction& action);

// One frame of the screen in the region.
void show(tk::Ui& ui, engine::state::GameState& game, UiState& state);

}  // namespace ui::airports

// The showroom: the filter bar, the grid of type cards, and the click that
// either names the unlock level or opens the buy or lease dialog
// (fleet_market_dialog.cpp).
#include "ui/screens/fleet_market.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/format.hpp"
#include "engine/fleet.hpp"
#include "engine/state.hpp"
#include "engine/text.hpp"
#include "ui/kit/hud_caption.hpp"
#include "ui/kit/icons.hpp"
#include "ui/kit/kit_button.hpp"
#include "ui/kit/kit_choice.hpp"
#include "ui/kit/kit_frames.hpp"
#include "ui/kit/kit_inputs.hpp"
#include "ui/kit/theme.hpp"
#include "ui/pictures/aircraft_picture.hpp"
#include "ui/screens/fleet.hpp"
#include "ui/screens/fleet_stage.hpp"
#include "ui/shell/toasts.hpp"
#include "ui/shell/ui_state.hpp"
#include "ui/tk/scroll.hpp"
#include "ui/tk/ui.hpp"

namespace ui::fleet::market_tab {

namespace {

using data::aircraft::Category;
using data::aircraft::Manufacturer;
using engine::state::NoteLevel;
constexpr tk::Color32 LOCK_SHADE = tk::Color32::from_black_alpha(204);  // over a type not unlocked yet

// The still camera of the cards and the dialog.
constexpr air3d::PictureView SHOWROOM_VIEW{38.0f, 9.0f, true};
// The kit's ON/OFF switch.
const ImVec2 TOGGLE_SIZE{58.0f, 26.0f};
// The scroll area in show() and the bar aligned with it both use this id, so the bar above takes
// its width from the right scroll area. The two calls must keep the same id.
const tk::Id GRID_ID = tk::Id::make("mk_grid");
constexpr float EMPTY_SPACE = 40.0f;  // over the empty grid's icon
constexpr float EMPTY_ICON = 34.0f;

constexpr float FILTER_COMBO_WIDTH = 150.0f;
// Entry 0 means no filter and entry i + 1 names the maker whose enum value is i, because
// filter_combo converts by position. A list of the wrong length does not compile against
// MANUFACTURERS, but two swapped names would compile and filter by the wrong maker.
constexpr std::array<std::string_view, 8> MAKER_OPTIONS = {
    "All makers", "Airbus", "Boeing", "Embraer", "ATR", "De Havilland Canada", "Bombardier", "Beechcraft"};
// Bound to CATEGORIES by position in the same way: the label of a category stands one place after
// its enum value.
constexpr std::array<std::string_view, 7> CATEGORY_OPTIONS = {
    "All categories", "Turboprop", "Regional Jet", "Narrow-body", "Wide-body", "Jumbo", "Freighter"};

// The comparison is case-sensitive, so callers lower-case the haystack first. An empty needle is
// found in every text.
bool contains(std::string_view haystack, std::string_view needle) {
  return haystack.find(needle) != std::string_view::npos;
}

// The gold "Level N" plate over a locked card's picture.
void paint_lock_badge(const tk::Painter& p, ImVec2 c, uint32_t required) {
  const float cx = c.x, cy = c.y;
  // The plate is 112 by 28 around the centre, with its top left and bottom right corners cut by 6,
  // so the outline has six points.
  p.add(tk::convex_polygon({{cx - 50.0f, cy - 14.0f},
                            {cx + 56.0f, cy - 14.0f},
                            {cx + 56.0f, cy + 8.0f},
                            {cx + 50.0f, cy + 14.0f},
                            {cx - 56.0f, cy + 14.0f},
                            {cx - 56.0f, cy - 8.0f}},
                           LOCK_SHADE, tk::Stroke{1.0f, theme::GOLD}));
  icons::paint_icon(p, tk::Rect::from_center_size({cx - 40.0f, cy}, {16.0f, 16.0f}), Icon::Lock, theme::GOLD);
  // The text is centred 8 to the right of the plate's middle to leave room for the lock, which
  // covers -48 to -32.
  hud::paint_caps(p, cx + 8.0f, cy, tk::Align2::center_center(), fmt::format("Level {}", required), theme::TYPE_SMALL,
                  theme::bold(), theme::GOLD);
}

}  // namespace

// ---- pure parts -------------------------------------------------------------------

GridSize grid_size(float width) {
  // CARD_STEP counts a gap after every card, but the last card of a row has none, so one gap is
  // added to the width before dividing. A width of 1076 gives (1076 + 12) / 272 = 4 columns, while
  // 1075 gives 3.
  const float columns = std::max(1.0f, std::floor((width + CARD_GAP) / CARD_STEP));
  // The test for a finite number and the cap of 64 come before the cast, since converting a float
  // that does not fit an integer is undefined. An infinite width falls back to one column.
  const uint32_t n = std::isfinite(columns) ? uint32_t(std::min(columns, 64.0f)) : 1u;
  // Cards share what the gaps leave, less one pixel each, so that rounding cannot push a full row
  // past the width and make it overflow. For 1076 and 4 columns: (1076 - 36) / 4 - 1 = 259. A
  // width close to zero gives a negative card width, which grid_width clamps.
  return {n, std::floor((width - float(n - 1) * CARD_GAP) / float(n)) - 1.0f};
}

// The reverse of grid_size: 4 cards of 259 and 3 gaps of 12 make 1072, a little less than the 1076
// they were sized for. show() gives the filter bar this width. Zero columns count as one.
float grid_width(const GridSize& grid) {
  const float n = float(std::max(grid.columns, 1u));
  return std::max(n * grid.card_width + (n - 1.0f) * CARD_GAP, 0.0f);
}

// Only the names are lower-cased here. The query is compared as it comes, so a capital letter in
// it would not match.
bool matches_search(const AircraftType& type, std::string_view query) {
  if (query.empty()) return true;
  if (contains(engine::text::to_lower(type.name), query)) return true;
  return contains(engine::text::to_lower(data::aircraft::manufacturer_label(type.manufacturer)), query);
}

// A maker or category that is not set lets every type through. The search runs last, as it has to
// build lower-cased copies of the names.
bool passes_filters(const AircraftType& type, const FleetUi& fleet, int64_t cash, std::string_view query) {
  if (fleet.market_maker && *fleet.market_maker != type.manufacturer) return false;
  if (fleet.market_category && *fleet.market_category != type.category) return false;
  // A price equal to the cash passes, the same limit as the green price on the card and the Buy
  // button. Only the purchase price counts: a type whose lease deposit is within reach is still
  // filtered out.
  if (fleet.market_affordable && type.price > cash) return false;
  return matches_search(type, query);
}

// SortKey compares its members in the order they are declared, and false sorts before true. At
// level 5 the keys {false, 2, 90}, {false, 4, 10} and {true, 6, 5} are already in order: the
// cheapest comes last because it is locked.
SortKey sort_key(const GameState& game, const AircraftType& type, uint32_t level) {
  const uint32_t required = game.type_required_level(type.code);
  return {level < required, required, type.price};
}

uint32_t airline_level(const GameState& game) { return game.airline_level(); }

// The rows point into the catalogue's own table and not at copies, so show() may keep a pointer to
// the clicked type after drawing the list.
std::vector<const AircraftType*> market_list(const GameState& game, const FleetUi& fleet) {
  const std::string query = engine::text::search_query(fleet.market_search);
  const int64_t cash = game.cash;
  std::vector<const AircraftType*> rows;
  rows.reserve(data::aircraft::AIRCRAFT_TYPES.size());
  for (const AircraftType& t : data::aircraft::AIRCRAFT_TYPES)
    if (passes_filters(t, fleet, cash, query)) rows.push_back(&t);
  sort_rows(rows, game);
  return rows;
}

// The level is read once for the whole sort, so that every comparison uses the same one. Types
// with equal keys keep the catalogue's order, which stops cards from changing places between
// frames.
void sort_rows(std::vector<const AircraftType*>& rows, const GameState& game) {
  const uint32_t level = airline_level(game);
  std::stable_sort(rows.begin(), rows.end(), [&](const AircraftType* a, const AircraftType* b) {
    return sort_key(game, *a, level) < sort_key(game, *b, level);
  });
}

// Uses the same test as the card's locked look: a level equal to the required one is unlocked. An
// empty result is what lets show() open the dialog.
std::optional<std::string> locked_message(const GameState& game, const AircraftType& type) {
  const uint32_t required = game.type_required_level(type.code);
  if (airline_level(game) >= required) return std::nullopt;
  return fmt::format("The {} unlocks at airline level {}.", type.name, required);
}

// The seats are the most the type can hold, not those of a particular cabin.
std::string capacity_line(const AircraftType& type) {
  if (type.is_freighter()) return fmt::format("{} kg cargo", engine::fmt_int(type.cargo_kg));
  return fmt::format("{} pax · {} kg cargo", type.max_seats, engine::fmt_int(type.cargo_kg));
}

std::string performance_line(const AircraftType& type) {
  return fmt::format("{} range · {} km/h", engine::fmt_km(type.range_km), type.cruise_kmh);
}

// The card and the dialog both take the rate from here, so they show the same figure for the same
// price.
int64_t daily_lease(int64_t price) { return engine::fleet::lease_per_day(price); }

// The deposit follows from the day rate, not directly from the price. action_row takes the same
// two steps.
int64_t lease_deposit_of(int64_t price) { return engine::fleet::lease_deposit(daily_lease(price)); }

// ---- drawing -------------------------------------------------------------------

namespace {

// A filter's combo box: the first option ("All makers") is no filter, the
// others stand for `values` in order. A pick is written back to `filter`.
template <typename T, std::size_t N>
void filter_combo(tk::Ui& row, std::string_view id, const std::array<std::string_view, N>& options,
                  const std::array<T, N - 1>& values, std::optional<T>& filter) {
  // The enum value plus one is the option's index, so the enum has to count from 0 in the order of
  // `values`. A stored value of 2 shows option 3, and picking option 3 stores values[2].
  std::size_t pick = filter ? std::size_t(*filter) + 1 : 0;
  // The clamp keeps the shown label inside the list. In the assignment, pick 0 is tested first so
  // that `pick - 1` cannot wrap, and a pick past the end clears the filter.
  if (hud::combo_box(row, id, FILTER_COMBO_WIDTH, options[std::min(pick, N - 1)], options, pick).changed)
    filter = pick == 0 || pick >= N ? std::nullopt : std::optional(values[pick - 1]);
}

}  // namespace

// Writes straight into the FleetUi fields. show() calls it before market_list, so a changed filter
// already applies to the grid of the same frame.
void filter_bar(tk::Ui& ui, const GameState& game, FleetUi& fleet) {
  ui.with_layout(tk::Layout::left_to_right(tk::Align::Min).with_main_wrap(true), [&](tk::Ui& row) {
    row.spacing.item_spacing = {10.0f, 6.0f};
    hud::text_field(row, fleet.market_search, "Search model or maker", 220.0f, theme::TYPE_BODY_SMALL, SEARCH_LIMIT);

    filter_combo(row, "mk_man", MAKER_OPTIONS, data::aircraft::MANUFACTURERS, fleet.market_maker);
    filter_combo(row, "mk_cat", CATEGORY_OPTIONS, data::aircraft::CATEGORIES, fleet.market_category);

    // The caption and its switch wrap together.
    constexpr std::string_view AFFORDABLE = "Affordable only";
    // The caption is measured in advance because the row can only wrap between whole allocations:
    // one rectangle for both keeps the switch from landing on a line without its caption.
    const float caption_w = hud::caps_width(row.painter, AFFORDABLE, theme::TYPE_CAPTION, theme::semibold());
    const float pair_w = caption_w + row.spacing.item_spacing.x + TOGGLE_SIZE.x + 2.0f;
    const tk::Rect pair = row.allocate_exact_size({pair_w, TOGGLE_SIZE.y}, tk::Sense::hover()).first;
    tk::Ui pair_ui = row.child(pair, tk::Layout::left_to_right(tk::Align::Center));
    pair_ui.label(hud::caps(AFFORDABLE, theme::TYPE_CAPTION).with_color(theme::TEXT_MUTED));
    hud::hud_toggle(pair_ui, fleet.market_affordable);

    // The two chips sit at the right end; on a line of their own when the
    // line is too full for them.
    const std::string level = fmt::format("Level {}", airline_level(game));
    const std::string cash = fmt::format("Cash {}", engine::fmt_money(game.cash));
    const ImVec2 level_size = hud::chip_size(row.painter, level);
    const ImVec2 cash_size = hud::chip_size(row.painter, cash);
    const float need = level_size.x + cash_size.x + row.spacing.item_spacing.x;
    float width = row.available_width();
    // Asking for more than the rest of the line makes the row wrap. With 120 left, a need of 180
    // and a row of 900, the chips ask for 900 and get a full line, where they still end at the
    // right edge.
    if (width < need) width = std::max(row.max_rect.width(), need);
    const tk::Rect r = row.allocate_exact_size({width, std::max(level_size.y, cash_size.y)}, tk::Sense::hover()).first;
    tk::Ui chips = row.child(r, tk::Layout::right_to_left(tk::Align::Center));
    // The layout runs from right to left, so the chip added first stands at the far right and the
    // cash to its left.
    hud::chip(chips, level, theme::ACCENT_ORANGE, false);
    hud::chip(chips, cash, theme::POSITIVE_GREEN, false);
  });
}

// Draws the card and hands back its response without acting on it. A locked card reports clicks as
// well, since show() answers them with the unlock message.
tk::Response aircraft_card(tk::Ui& ui, const AircraftType& type, const air3d::Brand& brand, uint32_t level,
                           uint32_t required, int64_t cash) {
  const bool locked = level < required;
  // The id is built from the type's code and not from its place in the grid, so a card stays the
  // same widget when a filter or the sort moves it.
  hud::HudCard card = hud::HudCard::make(std::pair<std::string_view, std::string_view>("mk_card", type.code));
  card.margin = {10.0f, 8.0f};
  card.accent = locked ? theme::TEXT_MUTED : theme::ACCENT_BLUE;
  return card.show(ui, [&](tk::Ui& in) {
    in.with_layout(tk::Layout::top_down(tk::Align::Min), [&](tk::Ui& col) {
      col.spacing.item_spacing.y = 4.0f;
      const tk::Rect band = col.allocate_exact_size({col.available_width(), CARD_PICTURE_HEIGHT}, tk::Sense::hover()).first;
      // The band's space is taken whether it is visible or not, so cards scrolled out of view keep
      // their height. Only the painting is skipped.
      const bool band_visible = col.is_rect_visible(band);
      if (band_visible) {
        stage::paint_stage(col.painter.with_clip_rect(band), band, type, brand, locked ? 0.3f : 0.8f, SHOWROOM_VIEW,
                           true, false, 0.0f);
      }
      col.label(hud::caps_bold(type.name, theme::TYPE_BODY).with_color(theme::TEXT_PRIMARY));
      // The badge lies over the picture only; painted after the name so that
      // the card's first text stays the type's name.
      if (band_visible && locked) paint_lock_badge(col.painter.with_clip_rect(band), band.center(), required);
      col.horizontal([&](tk::Ui& row) {
        row.spacing.item_spacing.x = 6.0f;
        row.label(tk::RichText(data::aircraft::manufacturer_label(type.manufacturer))
                      .with_size(theme::TYPE_SMALL)
                      .with_color(theme::TEXT_MUTED));
        hud::chip(row, data::aircraft::category_label(type.category), theme::ACCENT_BLUE, false);
      });
      col.label(tk::RichText(capacity_line(type)).with_size(theme::TYPE_NOTE).with_color(theme::TEXT_PRIMARY));
      col.label(tk::RichText(performance_line(type)).with_size(theme::TYPE_NOTE).with_color(theme::TEXT_MUTED));
      col.horizontal([&](tk::Ui& row) {
        const bool affordable = cash >= type.price;
        row.label(hud::caps_bold(engine::fmt_money(type.price), 17.0f)
                      .with_color(affordable ? theme::POSITIVE_GREEN : theme::NEGATIVE_RED));
        row.label(tk::RichText(fmt::format("lease {}/day", engine::fmt_money(daily_lease(type.price))))
                      .with_size(theme::TYPE_SMALL)
                      .with_color(theme::TEXT_MUTED));
      });
    });
  });
}

// The order matters: the bar edits the filters, the list is built from them, the grid notes a
// click, and the dialog is drawn last from what the click set.
void show(tk::Ui& ui, const GameState& game, UiState& state, std::vector<Act>& acts) {
  FleetUi& fleet = state.fleet;
  // The filters and the chips end where the grid's cards end, scroll bar or
  // not. A narrower bar only ever wraps to more lines, which leaves the grid
  // less room and keeps its bar: the two cannot change by turns.
  tk::aligned_with_scroll_area(ui, GRID_ID, [&](tk::Ui& top) {
    // The same two functions size the grid below, so the bar's right edge falls on that of the
    // last card.
    const float w = grid_width(grid_size(top.available_width()));
    top.allocate_ui_with_layout(ImVec2(w, 0.0f), tk::Layout::top_down(tk::Align::Min), [&](tk::Ui& bar) {
      bar.set_min_width(w);
      filter_bar(bar, game, fleet);
    });
  });
  ui.add_space(8.0f);

  const uint32_t level = airline_level(game);
  const std::vector<const AircraftType*> list = market_list(game, fleet);
  const air3d::Brand brand = air3d::widgets::brand_of(game);
  // A click is only noted while the grid is drawn and handled after it, so the state does not
  // change halfway through the cards.
  const AircraftType* chosen = nullptr;

  const tk::ScrollOptions opts{.vertical = true, .auto_shrink_width = false, .auto_shrink_height = false};
  tk::scroll_area(ui, GRID_ID, opts, [&](tk::Ui& area) {
    if (list.empty()) {
      // Under a muted icon, as the other lists say they are empty.
      area.add_space(EMPTY_SPACE);
      area.with_layout(tk::Layout::top_down(tk::Align::Center), [&](tk::Ui& c) {
        hud::icon(c, Icon::Fleet, EMPTY_ICON, theme::TEXT_MUTED);
        c.label(tk::RichText("No aircraft match these filters.").with_color(theme::TEXT_MUTED));
      });
      return;
    }
    // Sized inside the area, so that its scroll bar never covers a card.
    const GridSize grid = grid_size(area.available_width());
    // grid_size returns at least one column, so the loop always moves on. Ten types in 4 columns
    // make rows of 4, 4 and 2.
    for (std::size_t start = 0; start < list.size(); start += grid.columns) {
      const std::size_t end = std::min(list.size(), start + grid.columns);
      area.with_layout(tk::Layout::left_to_right(tk::Align::Min), [&](tk::Ui& row) {
        row.spacing.item_spacing.x = CARD_GAP;
        for (std::size_t i = start; i < end; ++i) {
          const AircraftType& t = *list[i];
          row.allocate_ui_with_layout(ImVec2(grid.card_width, CARD_HEIGHT_BUDGET), tk::Layout::top_down(tk::Align::Min),
                                      [&](tk::Ui& cell) {
            // Holds the cell at the full card width, so the next card starts in its column
            // whatever this one contains.
            cell.set_min_width(grid.card_width);
            const uint32_t required = game.type_required_level(t.code);
            if (aircraft_card(cell, t, brand, level, required, game.cash).clicked) chosen = &t;
          });
        }
      });
      area.add_space(4.0f);
    }
  });

  // The lock is tested again here, which keeps a locked type from reaching open_dialog.
  if (chosen != nullptr) {
    if (std::optional<std::string> locked = locked_message(game, *chosen)) toast(state, NoteLevel::Warning, std::move(*locked));
    else open_dialog(fleet, game, *chosen);
  }
  // Reads `buy_type` after the click was handled, so the dialog appears in the same frame as the
  // click that opened it.
  if (fleet.buy_type) purchase_dialog(*ui.ctx, game, fleet, acts);
}

}  // namespace ui::fleet::market_tab

// The airports screen: the directory with its filters and cards, and the
// detail of the selected airport with its hero and the frame's one purchase.
#include "ui/screens/airports.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "data/airports.hpp"
#include "engine/economics.hpp"
#include "engine/format.hpp"
#include "engine/holdings.hpp"
#include "engine/num.hpp"
#include "engine/queries.hpp"
#include "engine/state.hpp"
#include "engine/text.hpp"
#include "ui/kit/hud.hpp"
#include "ui/kit/hud_caption.hpp"
#include "ui/kit/icons.hpp"
#include "ui/kit/kit_button.hpp"
#include "ui/kit/kit_frames.hpp"
#include "ui/kit/kit_header.hpp"
#include "ui/kit/kit_inputs.hpp"
#include "ui/kit/kit_segmented.hpp"
#include "ui/kit/kit_text.hpp"
#include "ui/kit/theme.hpp"
#include "ui/shell/toasts.hpp"
#include "ui/shell/ui_state.hpp"
#include "ui/tk/context.hpp"
#include "ui/tk/scroll.hpp"
#include "ui/tk/ui.hpp"

namespace ui::airports {

namespace {

// ---- layout --------------------------------------------------------------------

// The screen's two columns.
constexpr float HEADER_GAP = 8.0f;
constexpr float SCROLL_BAR_GAP = 8.0f;  // between scrolled cards and the bar beside them
// The same id must go to the scroll area and to the block aligned with it above, because that is
// how the block finds the bar it has to allow for.
const tk::Id DIRECTORY_LIST_ID = tk::Id::make("ap_directory_list");
constexpr float LEFT_MIN = 300.0f;
constexpr float LEFT_MAX = 400.0f;
// The column takes 30 % of the width within the two limits: 1,200 gives 360, 900 gives 300, and
// 1,600 gives 400.
constexpr float LEFT_SHARE = 0.3f;
constexpr float HEADER_CHIP_GAP = 10.0f;

// The directory.
constexpr float DIRECTORY_GAP = 8.0f;
constexpr float DIRECTORY_BOTTOM = 4.0f;  // left free under the panel
constexpr float SCOPE_HEIGHT = 32.0f;
constexpr float SCOPE_CAPTION_SIZE = 12.16f;  // the segment's caption size at height 32
constexpr float SCOPE_PAD = 26.0f;            // a segment's room around its caption
constexpr float EMPTY_SPACE = 20.0f;
constexpr float EMPTY_ICON = 34.0f;

// A card: fixed height, so the list draws only the cards in view.
constexpr float CARD_GAP = 6.0f;
constexpr float CARD_MARGIN_X = 12.0f;
constexpr float CARD_MARGIN_Y = 6.0f;
constexpr float CARD_ROW = 42.0f;
// 42 + 2 * 6 = 54. card_list computes positions from this number without measuring the cards, so a
// card that grew taller would no longer match its place in the list.
constexpr float CARD_HEIGHT = CARD_ROW + 2.0f * CARD_MARGIN_Y;
constexpr float CARD_CODE_SIZE = 23.0f;
constexpr float CARD_TEXT_X = 58.0f;      // city and country, from the row's left
constexpr float CARD_CITY_SIZE = 14.5f;
// Unlike the other card offsets, which place a text's or the badge's centre, this one places the
// top of the city's text.
constexpr float CARD_CITY_TOP = -15.0f;  // from the row's centre
constexpr float CARD_COUNTRY_Y = 9.0f;
constexpr float CARD_BADGE_Y = -9.0f;
constexpr float CARD_TAG_Y = 10.0f;
constexpr float CARD_TAG_SIZE = 10.0f;
constexpr float CARD_TAG_GAP = 8.0f;  // between the country and the tag, and the city and the badge

// The size badge: the bars above the class, reaching this far left of its right x.
constexpr Color32 BADGE_UNLIT = theme::PANEL_BORDER_70;
// Also the width that the city's name leaves free, so the bars and the text room in airport_card
// move together.
constexpr float BADGE_REACH = 42.0f;
constexpr float BADGE_PITCH = 9.0f;

// The detail.
constexpr float BODY_END_SPACE = 6.0f;
constexpr float HERO_NARROW_BELOW = 800.0f;
constexpr float HERO_GAP = 18.0f;
constexpr float HERO_CODE_SIZE = 54.0f;
constexpr float HERO_NAME_SIZE = 19.0f;
constexpr float HERO_LINE_GAP = 3.0f;
constexpr float HERO_CHIP_GAP = 6.0f;
// Used twice in the hero: taken off the text column's width, then left at the right edge for the
// figures.
constexpr float HERO_FIGURES_ROOM = 330.0f;  // the wide hero keeps this for its figures
constexpr float HERO_FIGURE_GAP = 22.0f;
constexpr float STAT_CAPTION_SIZE = 10.0f;
constexpr float STAT_VALUE_SIZE = 17.0f;

using data::airports::AIRPORT_COUNT;
using data::airports::AirportInfo;
using data::airports::AIRPORTS;
using engine::state::GameState;

// ---- pure pieces -------------------------------------------------------------------

const AirportInfo& row_of(uint64_t airport) { return AIRPORTS[static_cast<std::size_t>(airport)]; }

// The lower-cased search fields of every airport, made once: the table never changes.
struct LoweredFields {
  std::string iata, city, name, country;
};
// The entries stand in the order of AIRPORTS, so an airport's number is the index into both
// tables. The first call builds the table, and later calls return the same one.
const std::vector<LoweredFields>& lowered_fields() {
  static const std::vector<LoweredFields> table = [] {
    std::vector<LoweredFields> t;
    t.reserve(AIRPORT_COUNT);
    for (const AirportInfo& a : AIRPORTS)
      t.push_back({engine::text::to_lower(a.iata), engine::text::to_lower(a.city), engine::text::to_lower(a.name),
                   engine::text::to_lower(a.country)});
    return t;
  }();
  return table;
}

// A binary search, so the list must be sorted in ascending order; on an unsorted one an airport
// that is present could be missed.
bool sorted_contains(std::span<const uint64_t> sorted, uint64_t v) {
  return std::binary_search(sorted.begin(), sorted.end(), v);
}

}  // namespace

// ---- the frame's one purchase ------------------------------------------------

std::expected<void, std::string> perform(GameState& game, uint64_t airport, const AirportAction& action) {
  using Tag = AirportAction::Tag;
  // Turns the recorded action into one call on the game and hands its result back unchanged, so a
  // refusal arrives as the game's own error text. The count matters to BuySlots alone, the
  // facility to UpgradeFacility alone.
  switch (action.tag) {
    case Tag::EstablishBase:
      return game.establish_base(airport);
    case Tag::BuyGate:
      return game.buy_gate(airport);
    case Tag::LeaseGate:
      return game.lease_gate(airport);
    case Tag::ReleaseGate:
      return game.release_gate(airport);
    case Tag::BuySlots:
      return game.buy_slots(airport, action.count);
    case Tag::UpgradeFacility:
      return game.upgrade_facility(airport, action.facility);
    case Tag::None:
      break;
  }
  // Reached with no action, which counts as success and leaves the game untouched.
  return {};
}

std::string success_text(const AirportAction& action, std::string_view iata) {
  using Tag = AirportAction::Tag;
  switch (action.tag) {
    case Tag::BuyGate:
      return fmt::format("Gate bought at {}.", iata);
    case Tag::LeaseGate:
      return fmt::format("Gate leased at {}.", iata);
    case Tag::ReleaseGate:
      return fmt::format("Gate released at {}.", iata);
    case Tag::BuySlots:
      return fmt::format("{} bought at {}.", engine::fmt_count(action.count, "slot", "slots"), iata);
    case Tag::UpgradeFacility: {
      // The facility is an index into the names, so one out of range gets a neutral word instead
      // of a read past the table.
      const std::string_view name = action.facility < engine::network::FACILITY_COUNT
                                        ? engine::network::FACILITY_NAMES[action.facility]
                                        : std::string_view("Facility");
      return fmt::format("{} upgraded at {}.", name, iata);
    }
    // Both give an empty text: nothing happened for None, and apply takes a path without a text of
    // its own for a new base.
    case Tag::EstablishBase:
    case Tag::None:
      break;
  }
  return {};
}

// ---- presentation of an airport ------------------------------------------------

std::string_view continent_name(uint8_t continent) {
  // An unknown continent gives an empty text, so a caller can print the result without a test.
  return continent < data::airports::CONTINENTS.size() ? data::airports::CONTINENTS[continent] : std::string_view();
}

std::string_view continent_caption(std::optional<uint8_t> continent) {
  // No choice and a number outside the table read alike, which matches how directory_rows filters
  // and how continent_step starts.
  if (!continent || *continent >= data::airports::CONTINENTS.size()) return "All continents";
  return continent_name(*continent);
}

std::optional<uint8_t> continent_step(std::optional<uint8_t> current, int32_t step) {
  constexpr int32_t RING = int32_t(data::airports::CONTINENTS.size()) + 1;  // "All" and the seven
  // Position 0 on the ring is "All", and continent n sits at n + 1.
  const int32_t at = current && *current < data::airports::CONTINENTS.size() ? int32_t(*current) + 1 : 0;
  // The step is reduced first, so a large one cannot overflow, and RING is added because the
  // remainder of a negative number is negative. From "All", a step of -1 gives (0 - 1 + 8) % 8 =
  // 7, the last continent; one step forward from there gives 8 % 8 = 0, "All" again.
  const int32_t next = ((at + step % RING) + RING) % RING;
  if (next == 0) return std::nullopt;
  return uint8_t(next - 1);
}

Color32 airport_accent(uint8_t size, bool is_base) {
  return is_base ? theme::ACCENT_ORANGE : theme::airport_size_colour(size);
}

// ---- the directory ---------------------------------------------------------------

bool matches_query(uint64_t airport, std::string_view query) {
  // An empty query accepts any number, even one outside the table; the range test comes after it
  // and guards the lookup.
  if (query.empty()) return true;
  if (airport >= AIRPORT_COUNT) return false;
  // The query is compared as it stands with lower-cased fields, so the caller must pass it
  // normalised, as directory_rows does. A match anywhere inside a field counts.
  const LoweredFields& f = lowered_fields()[static_cast<std::size_t>(airport)];
  for (const std::string* field : {&f.iata, &f.city, &f.name, &f.country})
    if (field->find(query) != std::string::npos) return true;
  return false;
}

std::vector<DirectoryRow> directory_rows(std::span<const uint64_t> served, std::span<const uint64_t> bases, Scope scope,
                                         std::optional<uint8_t> continent, std::string_view search) {
  // Normalised once here rather than for each airport in the loop.
  const std::string query = engine::text::search_query(search);
  // A continent the table does not have reads as every continent, as its caption does.
  const int wanted = continent && *continent < data::airports::CONTINENTS.size() ? int(*continent) : -1;
  std::vector<DirectoryRow> rows;
  for (uint64_t i = 0; i < AIRPORT_COUNT; ++i) {
    // Worked out even when the scope is All, because the row carries it on to the card's "Served"
    // tag.
    const bool is_served = sorted_contains(served, i);
    // The cheap tests come first, so the text search runs just for airports that passed the scope
    // and the continent.
    if (scope != Scope::All && !is_served) continue;
    if (wanted >= 0 && row_of(i).continent != wanted) continue;
    if (!matches_query(i, query)) continue;
    // Searched from end to end, so unlike the served list the bases need not be sorted.
    const bool is_base = std::find(bases.begin(), bases.end(), i) != bases.end();
    rows.push_back({i, is_base, is_served});
  }
  // Bases come first, then larger airports before smaller ones, then the code in alphabetical
  // order. Rows equal in all three keep the table's order.
  std::stable_sort(rows.begin(), rows.end(), [](const DirectoryRow& a, const DirectoryRow& b) {
    if (a.is_base != b.is_base) return a.is_base;
    const AirportInfo& x = row_of(a.airport);
    const AirportInfo& y = row_of(b.airport);
    if (x.size != y.size) return x.size > y.size;
    return x.iata < y.iata;  // string_view compares bytes
  });
  return rows;
}

std::string count_line(std::size_t count) { return engine::fmt_count(count, "airport", "airports"); }

// ---- the card's size badge ---------------------------------------------------------

std::array<BadgeBar, 5> badge_bars(float right, float centre_y, uint8_t size) {
  std::array<BadgeBar, 5> bars{};
  for (std::size_t k = 0; k < bars.size(); ++k) {
    // The bars are placed from the right edge inwards: with right at 100 they start at 58, 67, 76,
    // 85 and 94.
    const float x = right - BADGE_REACH + BADGE_PITCH * float(k);
    // The corners run round the shape from the top left, as a polygon needs. The top edge is
    // shifted 2.5 to the right of the bottom one, which gives the bar its slant.
    bars[k].corners = {ImVec2(x + 2.5f, centre_y - 5.0f), ImVec2(x + 8.5f, centre_y - 5.0f),
                       ImVec2(x + 6.0f, centre_y + 5.0f), ImVec2(x, centre_y + 5.0f)};
    // Size 3 lights the first three bars. Size 0 lights none, and anything above 5 lights all
    // five.
    bars[k].lit = size >= k + 1;
  }
  return bars;
}

// ---- the hero ------------------------------------------------------------------------

std::string fact_line(uint64_t airport) {
  const AirportInfo& a = row_of(airport);
  return fmt::format("{}, {} · {} · {} · {} m runway", a.city, a.country, a.icao, continent_name(a.continent),
                     engine::fmt_int(int64_t{a.runway_m}));
}

std::vector<ChipSpec> hero_chips(const GameState& game, uint64_t airport, bool is_base) {
  const AirportInfo& a = row_of(airport);
  std::vector<ChipSpec> chips;
  chips.push_back({std::string(engine::queries::airport_size_name(a.size)), theme::airport_size_colour(a.size), false});
  // A base needs no "Served" or lock chip, so the list ends here with the size and the live chip.
  if (is_base) {
    chips.push_back({"Your base", theme::ACCENT_ORANGE, true});
    return chips;
  }
  const std::vector<uint64_t> served = game.served_airports();
  // Relies on the served list being in ascending order, as sorted_contains requires.
  if (sorted_contains(served, airport)) chips.push_back({"Served", theme::POSITIVE_GREEN, false});
  if (!game.airport_open(airport)) {
    // A closed airport without a level to name is shown as plain "Locked" rather than with an
    // invented number.
    const std::optional<uint32_t> level = game.airport_lock_level(airport);
    chips.push_back({level ? fmt::format("Level {}", *level) : std::string("Locked"), theme::NEGATIVE_RED, false});
  }
  return chips;
}

namespace {

std::size_t fee_row(uint8_t size) {
  // A size beyond the fee table uses its last row, so both fee texts can index without a further
  // test.
  return std::min<std::size_t>(size, engine::economics::AIRPORT_FEE_PER_PAX.size() - 1);
}

}  // namespace

std::string pax_fee_text(uint8_t size) {
  return engine::fmt_money_rounded(engine::economics::AIRPORT_FEE_PER_PAX[fee_row(size)]);
}

std::string handling_fee_text(uint8_t size) {
  return engine::fmt_money_full(engine::num::round_i64(engine::economics::AIRPORT_BASE_FEE[fee_row(size)]));
}

// One decimal place: 12.34 becomes "12.3 M/yr".
std::string market_text(double pax_m) { return fmt::format("{:.1f} M/yr", pax_m); }

// ---- drawing ----------------------------------------------------------------------

namespace {

// ---- the directory ----

void header_chips(tk::Ui& slot, std::size_t bases, uint32_t max_bases, std::size_t served) {
  slot.spacing.item_spacing.x = HEADER_CHIP_GAP;
  // The slot places right to left: the served chip first keeps the reading order.
  hud::chip(slot, fmt::format("{} served", served), theme::POSITIVE_GREEN, false);
  hud::chip(slot, fmt::format("Bases {}/{}", bases, max_bases), theme::ACCENT_BLUE, false);
}

void scope_selector(tk::Ui& ui, Scope& scope) {
  // Both captions are measured in the size and weight given to the selector, and the wider one
  // sets the width of both segments, so neither caption is squeezed.
  const float widest = std::max(hud::caps_width(ui.painter, "My network", SCOPE_CAPTION_SIZE, theme::bold()),
                                hud::caps_width(ui.painter, "All airports", SCOPE_CAPTION_SIZE, theme::bold()));
  hud::segmented_ex(
      ui, "ap_scope", scope,
      {hud::SegItem<Scope>{Scope::MyNetwork, {}, "My network"}, hud::SegItem<Scope>{Scope::All, {}, "All airports"}},
      widest + SCOPE_PAD, SCOPE_HEIGHT, theme::ACCENT_BLUE);
}

void continent_chooser(tk::Ui& ui, std::optional<uint8_t>& continent) {
  const hud::CarouselResult r = hud::carousel(ui, "ap_continent", continent_caption(continent), ui.available_width());
  // Without a click the stored choice is left alone, so drawing the chooser does not change it.
  if (r.step != 0) continent = continent_step(continent, r.step);
}

void empty_directory(tk::Ui& ui) {
  ui.add_space(EMPTY_SPACE);
  ui.with_layout(tk::Layout::top_down(tk::Align::Center), [&](tk::Ui& col) {
    col.set_min_width(col.available_width());
    hud::icon(col, Icon::Airports, EMPTY_ICON, theme::TEXT_MUTED);
    col.label(hud::regular_text("No airports match", theme::TYPE_BODY, theme::TEXT_MUTED));
  });
}

// The width the content of a scroll area takes, in a column `column_w` wide
// that leaves it `inner_w`: all of it, or, when a scroll bar took the rest,
// a gap less, so that the cards keep clear of the bar.
float beside_scroll_bar(float column_w, float inner_w) {
  // The half point absorbs rounding, so a tiny difference is not taken for a scroll bar. In a
  // column of 400, an inner width of 390 gives 382 for the cards, and an inner width of 400 is
  // used whole.
  return inner_w < column_w - 0.5f ? std::max(inner_w - SCROLL_BAR_GAP, 0.0f) : inner_w;
}

// The cards of the rows. Every card is CARD_HEIGHT high, so only those in
// view are drawn; the others only keep their place.
void card_list(tk::Ui& list, const std::vector<DirectoryRow>& rows, AirportsUi& a) {
  list.spacing.item_spacing.y = CARD_GAP;
  // From one card's top to the next: 54 + 6 = 60.
  const float pitch = CARD_HEIGHT + CARD_GAP;
  // Taken before anything is placed, since the positions below are all measured from the top of
  // the whole list.
  const float top = list.cursor.min.y;
  const float width = list.available_width();
  const tk::Rect clip = list.painter.clip;
  // Gives the row whose stretch of the list holds a height: with top at 100, y = 250 gives
  // floor(150 / 60) = 2. The top may lie far above the clip once the list has been scrolled.
  const auto index_at = [&](float y) {
    const float i = std::floor((y - top) / pitch);
    // NaN and values out of range are dealt with before the cast, as converting them to an
    // unsigned integer would be undefined.
    return std::size_t(std::clamp(std::isnan(i) ? 0.0f : i, 0.0f, float(rows.size())));
  };
  const std::size_t first = index_at(clip.min.y);
  // One past the last card to draw. The added 1 takes in a card cut by the lower edge, and the
  // outer max keeps the range from running backwards.
  const std::size_t last = std::max(first, std::min(index_at(clip.max.y) + 1, rows.size()));
  const auto keep_place = [&](std::size_t from, std::size_t to) {
    if (to <= from) return;
    const float y0 = top + pitch * float(from);
    // One gap is taken off because the layout adds its own after the block. Three skipped cards
    // take 3 * 60 - 6 = 174, and the next card starts at 180, as it would after three drawn ones.
    list.allocate_rect_space(
        tk::Rect::from_min_size({list.cursor.min.x, y0}, {width, pitch * float(to - from) - CARD_GAP}));
  };
  // Together with the call after the loop this keeps the list's full length, so the scroll bar
  // does not change as cards enter and leave the view.
  keep_place(0, first);
  for (std::size_t i = first; i < last; ++i) {
    const DirectoryRow& r = rows[i];
    // The click is stored at once. The detail column is drawn after the directory, so it shows the
    // new airport in the same frame.
    if (airport_card(list, r.airport, a.airports_selected == r.airport, r.is_base, r.is_served).clicked)
      a.airports_selected = r.airport;
  }
  keep_place(last, rows.size());
}

}  // namespace

void size_badge(const tk::Painter& painter, float right, float centre_y, uint8_t size, Color32 colour) {
  for (const BadgeBar& bar : badge_bars(right, centre_y, size))
    painter.add(tk::convex_polygon({bar.corners.begin(), bar.corners.end()}, bar.lit ? colour : BADGE_UNLIT, {}));
}

tk::Response airport_card(tk::Ui& ui, uint64_t airport, bool selected, bool is_base, bool is_served) {
  const AirportInfo& a = row_of(airport);
  // The id is made from the airport's number, so a card keeps its identity when filtering or
  // sorting moves it.
  hud::HudCard card = hud::HudCard::make(std::pair<std::string_view, uint64_t>("ap_card", airport));
  card.accent = airport_accent(a.size, is_base);
  card.selected = selected;
  card.margin = {CARD_MARGIN_X, CARD_MARGIN_Y};
  card.min_size = {0.0f, CARD_HEIGHT};
  return card.show(ui, [&](tk::Ui& inner) {
    // The row is claimed before the visibility test, so a card out of view still has its full
    // height.
    const tk::Rect row = inner.allocate_exact_size({inner.available_width(), CARD_ROW}, tk::Sense::hover()).first;
    if (!inner.is_rect_visible(row)) return;
    const tk::Painter& p = inner.painter;
    const float L = row.min.x, R = row.max.x, yc = row.center().y;
    p.text({L, yc}, tk::Align2::left_center(), a.iata, {CARD_CODE_SIZE, theme::bold()},
           selected ? theme::ACCENT_ORANGE : theme::TEXT_PRIMARY);
    // The card is one row of text high: a long city is cut with "…", never a
    // second row over the country, and only where it would reach the badge.
    const float city_room = row.width() - CARD_TEXT_X - BADGE_REACH - CARD_TAG_GAP;
    p.galley({L + CARD_TEXT_X, yc + CARD_CITY_TOP},
             hud::fit_galley(p, a.city, {CARD_CITY_SIZE, theme::semibold()}, theme::TEXT_PRIMARY, city_room));
    size_badge(p, R, yc + CARD_BADGE_Y, a.size, theme::airport_size_colour(a.size));
    // Stays 0 without a tag, so the country may then run to the row's right edge.
    float tag_room = 0.0f;
    if (is_base || is_served) {
      const tk::Rect tag =
          hud::paint_caps(p, R, yc + CARD_TAG_Y, tk::Align2::right_center(), is_base ? "Base" : "Served", CARD_TAG_SIZE,
                          theme::bold(), is_base ? theme::ACCENT_ORANGE : theme::POSITIVE_GREEN);
      // The tag is painted first because its real width decides how much room the country gets.
      tag_room = tag.width() + CARD_TAG_GAP;
    }
    const auto country = hud::fit_galley(p, a.country, {theme::TYPE_SMALL, tk::FontFamily::proportional()},
                                         theme::TEXT_MUTED, row.width() - CARD_TEXT_X - tag_room);
    // The country is anchored at its left middle, so a different text height does not shift its
    // line.
    p.galley(tk::Align2::left_center().anchor_size({L + CARD_TEXT_X, yc + CARD_COUNTRY_Y}, country->size()).min,
             country);
  });
}

void directory(tk::Ui& ui, const GameState& game, UiState& state, float height) {
  AirportsUi& a = state.airports;
  hud::HudPanel p = hud::panel("Directory", theme::ACCENT_BLUE, Icon::WorldMap);
  p.min_height = height - DIRECTORY_BOTTOM;
  p.show(ui, [&](tk::Ui& body) {
    body.spacing.item_spacing.y = DIRECTORY_GAP;
    // Measured outside both aligned blocks, so each compares its own width with the same full
    // column.
    const float column_w = body.available_width();
    // The search and the continents end where the cards end, scroll bar or
    // not (their heights are fixed, so the bar cannot come and go by turns).
    tk::aligned_with_scroll_area(body, DIRECTORY_LIST_ID, [&](tk::Ui& top) {
      const float w = beside_scroll_bar(column_w, top.available_width());
      top.allocate_ui_with_layout({w, 0.0f}, tk::Layout::top_down(tk::Align::Min), [&](tk::Ui& fixed) {
        fixed.set_min_width(w);
        scope_selector(fixed, a.airports_scope);
        hud::text_field(fixed, a.airports_search, "Search city, name or code", fixed.available_width(),
                        theme::TYPE_BODY_SMALL, SEARCH_LIMIT);
        continent_chooser(fixed, a.airports_continent);
      });
    });
    // Read after the filter controls, as are the rows below, so a change of scope, text or
    // continent already shapes this frame's list.
    const std::vector<uint64_t> served = game.served_airports();
    const std::vector<uint64_t> bases = game.bases();
    const std::vector<DirectoryRow> rows =
        directory_rows(served, bases, a.airports_scope, a.airports_continent, a.airports_search);
    body.label(hud::regular_text(count_line(rows.size()), theme::TYPE_SMALL, theme::TEXT_MUTED));
    // The empty line is drawn in the area too, so that the area's bar of a
    // longer list before goes with it and the parts above take the full width.
    const tk::ScrollOptions opts{.vertical = true, .auto_shrink_width = false, .auto_shrink_height = false};
    tk::scroll_area(body, DIRECTORY_LIST_ID, opts, [&](tk::Ui& list) {
      // The test sits inside the scroll area, which therefore exists in both cases and keeps its
      // state under the one id.
      if (rows.empty()) {
        empty_directory(list);
        return;
      }
      const float w = beside_scroll_bar(column_w, list.available_width());
      list.allocate_ui_with_layout({w, 0.0f}, tk::Layout::top_down(tk::Align::Min), [&](tk::Ui& cards) {
        cards.set_min_width(w);
        card_list(cards, rows, a);
      });
    });
  });
}

// ---- the detail ----

void stat(tk::Ui& ui, std::string_view label, std::string_view value, Color32 colour) {
  hud::stat(
      ui, label, value, colour,
      {.caption_size = STAT_CAPTION_SIZE, .value_size = STAT_VALUE_SIZE, .value_family = theme::bold(), .gap = 0.0f});
}

namespace {

void hero_figures(tk::Ui& ui, const AirportInfo& a) {
  stat(ui, "Pax fee", pax_fee_text(a.size), theme::TEXT_PRIMARY);
  stat(ui, "Handling fee", handling_fee_text(a.size), theme::TEXT_PRIMARY);
  stat(ui, "Market", market_text(a.pax_m), theme::ACCENT_BLUE);
}

// The width the three figures take in one row `gap` apart.
float hero_figures_width(const tk::Painter& p, const AirportInfo& a, float gap) {
  const auto one = [&](std::string_view label, const std::string& value) {
    const float caption = hud::caps_width(p, label, STAT_CAPTION_SIZE, theme::semibold());
    const float figure = p.layout_no_wrap(value, {STAT_VALUE_SIZE, theme::bold()}, theme::TEXT_PRIMARY)->size().x;
    return std::max(caption, figure);
  };
  return one("Pax fee", pax_fee_text(a.size)) + one("Handling fee", handling_fee_text(a.size)) +
         one("Market", market_text(a.pax_m)) + 2.0f * gap;
}

// The figures in a row, or one below the other where even the whole width
// is too narrow for the row.
void hero_figure_row(tk::Ui& ui, const AirportInfo& a, float figures_w) {
  // Decided from the width at hand when called, so the same helper serves the text column and the
  // whole panel.
  const bool fits = figures_w <= ui.available_width();
  ui.with_layout(fits ? tk::Layout::left_to_right(tk::Align::Min) : tk::Layout::top_down(tk::Align::Min),
                 [&](tk::Ui& figures) {
                   figures.spacing.item_spacing = {HERO_GAP, HERO_LINE_GAP};
                   hero_figures(figures, a);
                 });
}

}  // namespace

void hero(tk::Ui& ui, const GameState& game, uint64_t airport, bool is_base) {
  const AirportInfo& a = row_of(airport);
  hud::HudPanel p;
  p.accent = airport_accent(a.size, is_base);
  p.padding = theme::PANEL_PADDING;
  p.show(ui, [&](tk::Ui& body) {
    const bool narrow = body.available_width() < HERO_NARROW_BELOW;
    // Measured before the layout starts, as the row below decides with it whether the figures stay
    // beside the code. It uses the gap of hero_figure_row, not the wider gap of the wide hero.
    const float figures_w = hero_figures_width(body.painter, a, HERO_GAP);
    // A column too narrow for the figures puts them under the whole row.
    bool figures_below = false;
    body.with_layout(tk::Layout::left_to_right(tk::Align::Min), [&](tk::Ui& row) {
      row.spacing.item_spacing.x = HERO_GAP;
      row.label(
          hud::bold_text(std::string(a.iata), HERO_CODE_SIZE, is_base ? theme::ACCENT_ORANGE : theme::TEXT_PRIMARY));
      // What remains after the code: all of it in a narrow hero, or less the figures' room in a
      // wide one, and not below zero.
      const float column_w = narrow ? row.available_width() : std::max(row.available_width() - HERO_FIGURES_ROOM, 0.0f);
      // Set inside the row but read after it has closed, because figures that do not fit the
      // column belong under the whole row, where the code's width is free for them too.
      figures_below = narrow && figures_w > column_w;
      row.allocate_ui_with_layout({column_w, 0.0f}, tk::Layout::top_down(tk::Align::Min), [&](tk::Ui& col) {
        col.spacing.item_spacing.y = HERO_LINE_GAP;
        col.label(hud::bold_text(std::string(a.name), HERO_NAME_SIZE, theme::TEXT_PRIMARY));
        col.label(hud::regular_text(fact_line(airport), theme::TYPE_LABEL, theme::TEXT_MUTED));
        // The chips wrap to a further line where the column is too narrow for them all.
        col.with_layout(tk::Layout::left_to_right(tk::Align::Min).with_main_wrap(true), [&](tk::Ui& chips) {
          chips.spacing.item_spacing = {HERO_CHIP_GAP, HERO_CHIP_GAP};
          for (const ChipSpec& c : hero_chips(game, airport, is_base)) hud::chip(chips, c.text, c.colour, c.live);
        });
        if (narrow && !figures_below) hero_figure_row(col, a, figures_w);
      });
      if (!narrow) {
        // Pushes the figures to the right, so that they start 330 points from the edge however
        // long the airport's name is. Where less is left, no space is added.
        row.add_space(std::max(0.0f, row.available_width() - HERO_FIGURES_ROOM));
        row.spacing.item_spacing.x = HERO_FIGURE_GAP;
        hero_figures(row, a);
      }
    });
    if (figures_below) {
      body.add_space(HERO_LINE_GAP);
      hero_figure_row(body, a, figures_w);
    }
  });
}

namespace {

void locked_facilities(tk::Ui& ui) {
  hud::panel("Facilities", theme::TEXT_MUTED, Icon::Lock).show(ui, [&](tk::Ui& body) {
    body.label(hud::regular_text("Establish a base here to build lounges, terminals, hangars and cargo terminals.",
                                 theme::TYPE_BODY, theme::TEXT_MUTED));
  });
}

void detail_body(tk::Ui& ui, const GameState& game, uint64_t airport, AirportAction& action) {
  ui.spacing.item_spacing.y = theme::PANEL_GAP;
  // There may be no holding at this airport, so the pointer is tested before is_base is read.
  const engine::state::AirportHolding* h = game.holding(airport);
  const bool is_base = h != nullptr && h->is_base;
  hero(ui, game, airport, is_base);
  holdings(ui, game, airport, is_base, action);
  if (is_base) {
    // The dereference relies on is_base, which is true just when the holding exists.
    facilities(ui, game, airport, std::optional(*h), action);
  } else {
    locked_facilities(ui);
  }
  ui.add_space(BODY_END_SPACE);
}

}  // namespace

// Draws the selected airport and reports back through the two references. Without a valid
// selection it returns early and leaves both as the caller set them, which means no action.
void detail(tk::Ui& ui, const GameState& game, const UiState& state, uint64_t& airport, AirportAction& action) {
  const std::optional<uint64_t> selected = state.airports.airports_selected;
  if (!selected || *selected >= AIRPORT_COUNT) return;
  // Written out so that apply acts on the very airport whose buttons were drawn.
  airport = *selected;
  const tk::ScrollOptions opts{.vertical = true, .auto_shrink_width = false, .auto_shrink_height = false};
  const float column_w = ui.available_width();
  tk::scroll_area(ui, tk::Id::make("ap_detail"), opts, [&](tk::Ui& inner) {
    const float w = beside_scroll_bar(column_w, inner.available_width());
    inner.allocate_ui_with_layout({w, 0.0f}, tk::Layout::top_down(tk::Align::Min), [&](tk::Ui& body) {
      body.set_min_width(w);
      detail_body(body, game, airport, action);
    });
  });
}

void apply(GameState& game, UiState& state, uint64_t airport, const AirportAction& action) {
  // Most frames carry no action and must end here: perform would report success for one and a
  // notice would follow in each frame.
  if (action.none()) return;
  // The game's own notice announces a new base.
  if (action.tag == AirportAction::Tag::EstablishBase) toast_result(state, perform(game, airport, action));
  else toast_result(state, perform(game, airport, action), success_text(action, row_of(airport).iata));
}

// ---- the screen ----

void show(tk::Ui& ui, GameState& game, UiState& state) {
  AirportsUi& a = state.airports;
  state.tab_request.reset();  // the screen has no tabs
  // Checked in each frame, before anything is drawn, so a first visit or a number outside the
  // table falls back to the home airport.
  if (!a.airports_selected || *a.airports_selected >= AIRPORT_COUNT) a.airports_selected = game.airline.home_airport;
  // Both counts are taken before the frame's purchase runs, so the header shows its effect in the
  // next frame.
  const std::size_t bases = game.bases().size();
  const std::size_t served = game.served_airports().size();

  hud::screen_header(ui, Icon::Airports, "Airports", "Bases · gates · slots · facilities",
                     [&](tk::Ui& slot) { header_chips(slot, bases, game.max_bases(), served); });
  ui.add_space(HEADER_GAP);

  const ImVec2 avail = ui.available_size();
  const float left_w = std::min(LEFT_MAX, std::max(LEFT_MIN, LEFT_SHARE * avail.x));
  // In a window narrower than the left column and the gap, the right column gets no width rather
  // than a negative one.
  const float right_w = std::max(avail.x - left_w - theme::COLUMN_GAP, 0.0f);
  // Kept from before the row widens its horizontal gap to the column gap; each column puts it
  // back, so that its own content is not spread out.
  const tk::Spacing spacing = ui.spacing;
  // The detail fills in this airport and the action while the columns are drawn. Acting there
  // would change the game while panels still hold references into it, such as the holding in
  // detail_body.
  uint64_t airport = 0;
  AirportAction action;
  ui.allocate_ui_with_layout(avail, tk::Layout::left_to_right(tk::Align::Min), [&](tk::Ui& row) {
    row.spacing.item_spacing.x = theme::COLUMN_GAP;
    row.allocate_ui_with_layout({left_w, avail.y}, tk::Layout::top_down(tk::Align::Min), [&](tk::Ui& left) {
      left.spacing = spacing;
      left.set_min_width(left_w);
      directory(left, game, state, avail.y);
    });
    row.allocate_ui_with_layout({right_w, avail.y}, tk::Layout::top_down(tk::Align::Min), [&](tk::Ui& right) {
      right.spacing = spacing;
      right.set_min_width(right_w);
      detail(right, game, state, airport, action);
    });
  });
  // The panels only asked; the one operation runs now, after all of them.
  apply(game, state, airport, action);
}

}  // namespace ui::airports

// The hangar: the filterable card list, the empty hangar, and the narrow
// layout with its fold-out list.
#include <fmt/format.h>

#include <string>

#include "data/airports.hpp"
#include "engine/state.hpp"
#include "ui/kit/hud_caption.hpp"
#include "ui/kit/kit_button.hpp"
#include "ui/kit/kit_frames.hpp"
#include "ui/kit/kit_gauges.hpp"
#include "ui/kit/kit_segmented.hpp"
#include "ui/kit/theme.hpp"
#include "ui/pictures/aircraft_picture.hpp"
#include "ui/screens/fleet.hpp"
#include "ui/shell/ui_state.hpp"
#include "ui/tk/rows_in_view.hpp"
#include "ui/tk/scroll.hpp"
#include "ui/tk/ui.hpp"

namespace ui::fleet {

namespace {

using engine::state::Aircraft;
using engine::state::GameState;

const ImVec2 CARD_PICTURE{96.0f, 46.0f};
constexpr float CHIP_HEIGHT = 20.0f;
constexpr air3d::PictureView CARD_VIEW{12.0f, 6.0f, true};
constexpr float FILTER_ROW_HEIGHT = 30.0f;
constexpr float FILTER_ROW_FRAME = 4.0f;  // what the segmented row's frame adds to its segments
// The filter row and the scroll area both use this id: the row is aligned to the scroll area of
// the same id, so giving either one another id would part the filters' right edge from the cards'.
const tk::Id CARDS_ID = tk::Id::make("fleet_cards");
constexpr float EMPTY_SPACE = 20.0f;  // over the empty list's icon
constexpr float EMPTY_ICON = 34.0f;
constexpr float LIST_GAP = 6.0f;  // under the narrow layout's open list

using data::airports::iata_of;

// One aircraft's card; returns its response (a click selects it).
tk::Response aircraft_card(tk::Ui& ui, const Aircraft& a, uint8_t status, bool selected, const air3d::Brand& brand) {
  // The aircraft's id is part of the card's id, so a card keeps its identity when the filter
  // changes which cards stand above it.
  hud::HudCard card = hud::HudCard::make(std::pair<std::string_view, uint32_t>("fleet_card", a.id));
  card.margin = {10.0f, 8.0f};
  card.accent = selected ? theme::ACCENT_ORANGE : theme::ACCENT_BLUE;
  card.selected = selected;
  const data::aircraft::AircraftType& type = GameState::ac_type(a);
  return card.show(ui, [&](tk::Ui& in) {
    in.with_layout(tk::Layout::top_down(tk::Align::Min), [&](tk::Ui& col) {
      col.spacing.item_spacing.y = 0.0f;
      col.with_layout(tk::Layout::left_to_right(tk::Align::Min), [&](tk::Ui& row) {
        row.spacing.item_spacing.x = 10.0f;
        // The picture's room is taken before the visibility test, so a card has the same layout
        // whether or not its picture is painted.
        const auto [pic, pic_resp] = row.allocate_exact_size(CARD_PICTURE, tk::Sense::hover());
        (void)pic_resp;
        if (row.is_rect_visible(pic)) air3d::widgets::paint_aircraft_q(row.painter, pic, type, brand, CARD_VIEW, true);
        row.with_layout(tk::Layout::top_down(tk::Align::Min), [&](tk::Ui& text) {
          text.spacing.item_spacing.y = 3.0f;
          text.label(hud::caps_bold(a.registration, theme::TYPE_BODY).with_color(theme::TEXT_PRIMARY));
          text.label(tk::RichText(type.name).with_size(theme::TYPE_NOTE).with_color(theme::TEXT_MUTED));
          text.allocate_ui_with_layout(ImVec2(0.0f, CHIP_HEIGHT), tk::Layout::left_to_right(tk::Align::Center),
                                       [&](tk::Ui& chips) {
            chips.spacing.item_spacing.x = 6.0f;
            const StatusLook look = status_look(status);
            hud::chip(chips, look.label, look.colour, look.live);
            // Orange marks an aircraft away from its base, the same rule the detail's stage texts
            // follow.
            hud::chip(chips, iata_of(a.location), a.location == a.base ? theme::TEXT_MUTED : theme::ACCENT_ORANGE,
                      false);
          });
        });
      });
      col.add_space(4.0f);
      // Condition runs to 100 while the bar takes a fraction: 85 fills 0.85 of the width.
      hud::progress_bar(col, float(a.condition / 100.0), condition_colour(a.condition), col.available_width(), 7.0f);
    });
  });
}

}  // namespace

// Changes only the UI state: the filter and the selection are written straight into `state.fleet`,
// with no action queued, and the game is read only.
void list_panel(tk::Ui& ui, const GameState& game, UiState& state, float pane_height) {
  FleetUi& fleet = state.fleet;
  hud::HudPanel panel{.title = "Aircraft",
                      .accent = theme::ACCENT_BLUE,
                      .min_height = pane_height - 6.0f,
                      .icon = Icon::Fleet};
  // The badge counts the whole fleet, whatever the filter hides.
  panel = panel.with_badge(std::to_string(game.aircraft.size()), theme::ACCENT_BLUE);
  panel.show(ui, [&](tk::Ui& in) {
    std::array<hud::SegItem<Filter>, FILTERS.size()> items;
    for (std::size_t i = 0; i < FILTERS.size(); ++i) items[i] = {FILTERS[i], {}, filter_label(FILTERS[i])};
    // The filters end where the cards end, scroll bar or not (the row's
    // height is fixed, so the bar cannot come and go by turns).
    tk::aligned_with_scroll_area(in, CARDS_ID, [&](tk::Ui& top) {
      // Not rounded down: the row's frame fills the width to the point.
      const float seg_w = (top.available_width() - FILTER_ROW_FRAME) / float(FILTERS.size());
      // With four filters in 324 points each segment would be (324 - 4) / 4 = 80 wide. The row
      // comes before the cards because it edits `fleet_filter` in place, and the loop below then
      // reads the new choice.
      hud::segmented_ex(top, "fleet_filter", fleet.fleet_filter, std::span<const hud::SegItem<Filter>>(items), seg_w,
                        FILTER_ROW_HEIGHT, theme::ACCENT_BLUE);
    });
    in.add_space(6.0f);

    // Without shrinking, the list fills the panel even when few cards match.
    const tk::ScrollOptions opts{.vertical = true, .auto_shrink_width = false, .auto_shrink_height = false};
    tk::scroll_area(in, CARDS_ID, opts, [&](tk::Ui& list) {
      list.spacing.item_spacing.y = 8.0f;
      const air3d::Brand brand = air3d::widgets::brand_of(game);
      bool any = false;
      // Only cards in view are built. A card whose `begin` returns false is skipped whole, `end`
      // closes just those that began, and `finish` follows the last one.
      tk::RowsInView cards(list, "fleet_card_pitch");
      for (const Aircraft& a : game.aircraft) {
        const uint8_t status = game.aircraft_status(a.id);
        // Tested before `begin`, so a filtered-out aircraft takes no row.
        if (!filter_matches(fleet.fleet_filter, status)) continue;
        // Set before the view test: a matching card that is scrolled out of view still counts, or
        // the empty notice could show under a list that has cards.
        any = true;
        if (!cards.begin(a.id)) continue;
        const bool selected = fleet.selected_aircraft == a.id;
        if (aircraft_card(list, a, status, selected, brand).clicked) {
          fleet.selected_aircraft = a.id;
          // The cabin edit is held for one aircraft at a time, so a click drops an unordered edit,
          // even a click on the card already selected. `working_cabin` then falls back to the
          // aircraft's own cabin.
          fleet.cabin_edit.reset();
        }
        cards.end(a.id);
      }
      cards.finish();
      // An empty fleet ends here too, since the loop never runs.
      if (!any) {
        // Under a muted icon, as the other lists say they are empty.
        list.add_space(EMPTY_SPACE);
        list.with_layout(tk::Layout::top_down(tk::Align::Center), [&](tk::Ui& c) {
          hud::icon(c, Icon::Fleet, EMPTY_ICON, theme::TEXT_MUTED);
          c.label(tk::RichText("No aircraft match this filter.").with_color(theme::TEXT_MUTED));
        });
      }
    });
  });
}

// The button only writes `tab`; showing the market is left to the caller.
void empty_hangar(tk::Ui& ui, Tab& tab) {
  const hud::HudPanel panel{.title = "Hangar", .accent = theme::ACCENT_ORANGE, .icon = Icon::Fleet};
  panel.show(ui, [&](tk::Ui& in) {
    in.add_space(30.0f);
    in.with_layout(tk::Layout::top_down(tk::Align::Center), [&](tk::Ui& c) {
      c.label(hud::caps_bold("The hangar is empty", 20.0f).with_color(theme::TEXT_PRIMARY));
      c.label(tk::RichText("Visit the Aircraft Market to buy or lease your first aircraft.").with_color(theme::TEXT_MUTED));
      c.add_space(10.0f);
      const hud::GameButton open{.label = "Open market", .style = hud::STYLE_PRIMARY, .icon = Icon::Plus};
      if (open.show(c).clicked) tab = Tab::Market;
    });
    in.add_space(30.0f);
  });
}

void narrow_fleet(tk::Ui& ui, const GameState& game, UiState& state, std::vector<Act>& acts) {
  FleetUi& fleet = state.fleet;
  const float w = ui.available_width();
  const std::string toggle = fmt::format("All aircraft ({})", game.aircraft.size());
  const uint32_t grounded = grounded_count(game);
  // The row is as high as a small button with an icon or without, so the grounded chip centres on
  // the toggle's line.
  const float row_h = hud::game_button_metrics(std::nullopt, true).height;
  ui.allocate_ui_with_layout(ImVec2(w, row_h), tk::Layout::left_to_right(tk::Align::Center), [&](tk::Ui& row) {
    row.spacing.item_spacing.x = 8.0f;
    const hud::GameButton all{.label = toggle, .small = true, .active = fleet.fleet_list_open, .style = hud::STYLE_BLUE};
    // Flipped before `list_open` is read below, so the click takes effect in this same pass.
    if (all.show(row).clicked) fleet.fleet_list_open = !fleet.fleet_list_open;
    if (grounded > 0) hud::chip(row, fmt::format("{} grounded", grounded), theme::NEGATIVE_RED, false);
  });
  ui.add_space(6.0f);

  // A copy for the whole pass: a pick below clears `fleet_list_open` after the list has already
  // taken its room, and the detail must still leave out its stage then.
  const bool list_open = fleet.fleet_list_open;
  if (list_open) {
    // Compared after the list is drawn. Clicking the aircraft already selected changes nothing
    // here, so the list stays open.
    const std::optional<uint32_t> before = fleet.selected_aircraft;
    // The gap added under the list is taken off first: with 600 points left, the height is worked
    // out from 594.
    const float list_h = narrow_list_height(ui.available_size().y - LIST_GAP);
    ui.allocate_ui_with_layout(ImVec2(w, list_h), tk::Layout::top_down(tk::Align::Min), [&](tk::Ui& box) {
      box.set_min_size({w, list_h});
      list_panel(box, game, state, list_h);
    });
    // Picking another aircraft folds the list away so its detail shows.
    if (fleet.selected_aircraft != before) fleet.fleet_list_open = false;
    ui.add_space(LIST_GAP);
  }

  // Read after the list, so a fresh pick shows its detail at once. An id that is no longer in the
  // fleet draws nothing, as `detail` returns early. Its actions are only queued in `acts`, for
  // `apply_acts` to carry out.
  if (fleet.selected_aircraft) detail(ui, game, state, *fleet.selected_aircraft, acts, !list_open);
}

}  // namespace ui::fleet

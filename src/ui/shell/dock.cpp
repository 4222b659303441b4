/*
 * Draws the row of screen buttons in two forms, a bar docked at the window's bottom edge and a
 * floating grid over the central area, and works out which buttons carry a badge. Both forms walk
 * `dock_screens()`, highlight the button of the open panel, and pass a click to
 * `state.panel.toggle` once all buttons are drawn. The size and grid functions are pure arithmetic
 * on the room available, apart from the label measuring, which needs the context's fonts. Badges
 * travel through `UiState`: `update_dock_badges` rewrites `badge_texts`, and both forms only read
 * it, so a badge is as fresh as the last update.
 */
#include "ui/shell/dock.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <array>
#include <string>

#include <fmt/format.h>

#include "engine/state.hpp"
#include "ui/tk/floating.hpp"
#include "ui/kit/icons.hpp"
#include "ui/kit/kit_button.hpp"
#include "ui/kit/kit_tooltip.hpp"
#include "ui/kit/theme.hpp"
#include "ui/tk/panels.hpp"
#include "ui/tk/probe.hpp"
#include "ui/tk/text.hpp"

namespace ui::dock {
namespace {

using tk::Color32;
using tk::Rect;

constexpr Color32 DOCK_FILL = Color32::from_rgb(15, 31, 61);
constexpr Color32 ACTIVE_FILL = theme::FRAME_BLUE;
constexpr Color32 HOVER_FILL = theme::NAVY_RAISED;
constexpr Color32 IDLE_CONTENT = Color32::from_rgb(188, 201, 222);
constexpr float FLOAT_FILL_OPACITY = 235.0f / 255.0f;
constexpr float FLOAT_ROUNDING = 10.0f;
constexpr float CELL_ROUNDING = 5.0f;
constexpr float ICON_SIZE = 18.0f;
constexpr float BADGE_TEXT_SIZE = 10.0f;

struct DockLabel {
  Screen screen;
  std::string_view label;
};
// Indexed by the numeric value of `Screen`, so the rows must stay in enum order. It has a row for
// each screen value, while the buttons drawn come from `dock_screens()`.
constexpr std::array<DockLabel, SCREEN_COUNT> DOCK_LABELS = {{
    {Screen::Hq, "HQ"},
    {Screen::Map, "Map"},
    {Screen::Fleet, "Fleet"},
    {Screen::Routes, "Routes"},
    {Screen::Ops, "Operations"},
    {Screen::Airports, "Airports"},
    {Screen::Market, "Market"},
    {Screen::Finance, "Finance"},
    {Screen::Research, "Research"},
    {Screen::Staff, "Staff"},
    {Screen::Stats, "Stats"},
    {Screen::Achievements, "Achievements"},
    {Screen::DailyTasks, "Daily tasks"},
    {Screen::Settings, "Settings"},
    {Screen::Setup, "New game"},
}};

// Also catches a row left out: if SCREEN_COUNT grows without a new entry here, the last element is
// value-initialised with an empty label and the build stops.
constexpr bool labels_in_screen_order() {
  for (std::size_t i = 0; i < DOCK_LABELS.size(); ++i)
    if (static_cast<std::size_t>(DOCK_LABELS[i].screen) != i || DOCK_LABELS[i].label.empty()) return false;
  return true;
}
static_assert(labels_in_screen_order());

tk::Id bar_id() { return tk::Id::make("dock_bar"); }
tk::Id floating_id() { return tk::Id::make("floating_dock"); }

// The orange dot of a badge, with its text (possibly empty) centred on it.
void paint_badge(const tk::Painter& p, ImVec2 centre, std::string_view text) {
  p.circle_filled(centre, BADGE_RADIUS, theme::ACCENT_ORANGE);
  if (!text.empty()) p.text(centre, tk::Align2::center_center(), text, {BADGE_TEXT_SIZE, theme::bold()}, tk::BLACK);
}

// Null means no badge, while an empty string means a plain dot without a number. The pointer
// reaches into `state.badge_texts` and is good only until that map is next changed, so use it at
// once.
const std::string* badge_text(const UiState& state, Screen s) {
  const auto it = state.badge_texts.find(std::string(screen_key(s)));
  return it == state.badge_texts.end() ? nullptr : &it->second;
}

// A button's screen title while the pointer is on it, shown over the dock
// (whose top is at `dock_top`) so that it covers no other button's label;
// the probe reads it as the button's hover text. The open screen's button
// needs none: the screen's own title band names it.
void title_above_dock(tk::Ui& ui, const tk::Response& r, Screen s, bool active, float dock_top) {
  const std::string title(screen_title(s));
  // Set before the early return below, so the probe learns the title even for buttons that are not
  // hovered or are already open.
  if (tk::probe::Widget* w = tk::probe::reported(*ui.ctx, r.id)) w->tooltip = title;
  if (!r.hovered || active) return;
  // The anchor keeps the button's left and right edges but starts at the dock's top, which puts
  // the tooltip above the whole dock and not just above this button.
  hud::show_tooltip_above(*ui.ctx, Rect::from_xyxy(r.rect.min.x, dock_top, r.rect.max.x, r.rect.max.y),
                          {.caption = title});
}

// One bar button in its cell; returns whether it was clicked.
bool bar_button(tk::Ui& row, const UiState& state, Screen s, float width, float label_pt, bool active) {
  auto [cell, r] = row.allocate_exact_size({width, BAR_CELL_HEIGHT}, tk::Sense::clicks());
  tk::probe::widget(row, tk::probe::Kind::Button, dock_label(s), r, {.selected = active});
  const tk::Painter& p = row.painter;
  const bool hovered = r.hovered;
  // Only the painting is skipped for a cell outside the visible area; the space is still taken and
  // the click still reported.
  if (row.is_rect_visible(cell)) {
    const Rect inset = cell.shrink(1.0f);
    if (active) {
      p.rect_filled(inset, tk::CornerRadius::same(CELL_ROUNDING), ACTIVE_FILL);
      p.rect_filled(Rect::from_xyxy(cell.min.x + 1.0f, cell.max.y - 3.0f, cell.max.x - 1.0f, cell.max.y - 0.5f), {},
                    theme::ACCENT_ORANGE);
    } else if (hovered) {
      p.rect_filled(inset, tk::CornerRadius::same(CELL_ROUNDING), HOVER_FILL);
    }
    const Color32 content = active || hovered ? theme::TEXT_PRIMARY : IDLE_CONTENT;
    const ImVec2 c = cell.center();
    icons::paint_icon(p, Rect::from_center_size({c.x, c.y - 10.0f}, {ICON_SIZE, ICON_SIZE}), Icon(screen_icon(s)),
                      content);
    p.text({c.x, c.y + 12.0f}, tk::Align2::center_center(), dock_label(s), {label_pt, theme::semibold()}, content);
    if (const std::string* text = badge_text(state, s)) paint_badge(p, {c.x + 14.0f, c.y - 16.0f}, *text);
  }
  if (hovered) tk::set_cursor_icon(*row.ctx, tk::CursorIcon::PointingHand);
  // The row starts below the panel's inner margin, so taking BAR_MARGIN_Y off again gives the top
  // edge of the bar itself.
  title_above_dock(row, r, s, active, row.max_rect.min.y - BAR_MARGIN_Y);
  return r.clicked;
}

}  // namespace

std::string_view dock_label(Screen s) {
  const auto i = static_cast<std::size_t>(s);
  return i < DOCK_LABELS.size() ? DOCK_LABELS[i].label : std::string_view{};
}

// An equal share of the width, capped at MAX_BUTTON_WIDTH. Zero or negative room gives 0, never a
// negative cell width.
float button_width(float inner_width) {
  const float w = std::min(inner_width / float(DOCK_SCREEN_COUNT), MAX_BUTTON_WIDTH);
  return w > 0.0f ? w : 0.0f;
}

// Half of what the buttons leave over, which centres them once they have hit the width cap. Below
// the cap they fill the row and the lead is 0; the last test also drops a tiny negative from
// rounding.
float bar_lead(float inner_width) {
  const float lead = (inner_width - float(DOCK_SCREEN_COUNT) * button_width(inner_width)) / 2.0f;
  return lead > 0.0f ? lead : 0.0f;
}

// Returns the label's laid-out width, not a font size. It uses the same semibold font as
// `bar_button`, so the fit test agrees with what is painted.
float label_size(tk::Context& ctx, Screen screen, float size) {
  const auto g = tk::layout(ctx, tk::LayoutJob::simple(std::string(dock_label(screen)), {size, theme::semibold()},
                                                      theme::TEXT_PRIMARY));
  return g->size().x;
}

// Takes the first entry of LABEL_SIZES at which even the widest label fits, so all buttons share
// one size. With cells 60 wide the widest label must measure under 56. If no entry fits, the
// fallback is used without being measured.
float choose_label_size(tk::Context& ctx, float width) {
  float widest = 0.0f;
  for (const float size : LABEL_SIZES) {
    widest = 0.0f;
    for (const Screen s : dock_screens()) widest = std::max(widest, label_size(ctx, s, size));
    if (widest < width - 4.0f) return size;
  }
  return LABEL_SIZE_FALLBACK;
}

// For the bar, a detail panel lights the screen it belongs to: an open route, for example,
// highlights Routes.
std::optional<Screen> active_screen(const PanelState& panel) {
  if (!panel.current) return std::nullopt;
  switch (panel.current->tag) {
    case PanelTag::Screen: return panel.current->as_screen();
    case PanelTag::Airport: return Screen::Airports;
    case PanelTag::Route: return Screen::Routes;
    case PanelTag::Aircraft: return Screen::Fleet;
  }
  return std::nullopt;
}

std::optional<Screen> floating_active_screen(const PanelState& panel) {
  return panel.current ? panel.current->as_screen() : std::nullopt;
}

FloatingGrid floating_grid(float central_width, float central_height) {
  const std::size_t n = DOCK_SCREEN_COUNT;
  const float step = FLOAT_BUTTON + FLOAT_GAP;
  // Buttons that fit in `room`, held between 1 and n. Comparing with n before converting matters,
  // because an infinite room is passed in by `floating_contents` and infinity cannot be converted
  // to an integer. Callers add one gap to the room since the last button has none after it.
  auto count = [&](float room) {
    const float f = std::floor(room / step);
    return f >= float(n) ? n : f >= 1.0f ? std::size_t(f) : std::size_t(1);
  };
  // 4 points clear of either edge; the rows rise from 8 above the bottom
  // and never past 4 below the top.
  const std::size_t fit = count(central_width - 8.0f - 2.0f * FLOAT_MARGIN_X + FLOAT_GAP);
  const std::size_t max_rows = count(central_height - 12.0f - 2.0f * FLOAT_MARGIN_Y + FLOAT_GAP);
  // Rows as even as they can be: 7 and 6 rather than 11 and 2.
  const std::size_t rows = std::min((n + fit - 1) / fit, max_rows);
  // Both divisions round up. With 13 buttons and room for 11, rows = 23 / 11 = 2 and columns = 14
  // / 2 = 7. When the height limit cuts the rows, the columns can exceed what the width allows:
  // height wins over width.
  return {(n + rows - 1) / rows, rows};
}

tk::Rect floating_rect(const tk::Rect& central) {
  const FloatingGrid grid = floating_grid(central.width(), central.height());
  const float cols = float(grid.columns), rows = float(grid.rows);
  // Seven columns put the left edge (52 × 7 + 20) / 2 = 192 points left of the centre. A grid too
  // wide for that is held 4 points inside the left edge and runs on to the right.
  const float x = std::max(central.min.x + 4.0f, central.center().x - (52.0f * cols + 20.0f) / 2.0f);
  // Further rows go upward: the dock's bottom edge stays where it is.
  const float y = central.max.y - FLOAT_RISE - (rows - 1.0f) * (FLOAT_BUTTON + FLOAT_GAP);
  const float w = 2.0f * FLOAT_MARGIN_X + cols * FLOAT_BUTTON + (cols - 1.0f) * FLOAT_GAP;
  const float h = 2.0f * FLOAT_MARGIN_Y + rows * FLOAT_BUTTON + (rows - 1.0f) * FLOAT_GAP;
  return Rect::from_min_size({x, y}, {w, h});
}

void bar_contents(tk::Ui& ui, UiState& state) {
  const float inner = ui.available_width();
  const float w = button_width(inner);
  const float label_pt = choose_label_size(*ui.ctx, w);
  const std::optional<Screen> active = active_screen(state.panel);
  std::optional<Screen> clicked;
  ui.with_layout_sized({inner, BAR_CELL_HEIGHT}, tk::Layout::left_to_right(tk::Align::Center), [&](tk::Ui& row) {
    row.spacing.item_spacing.x = 0.0f;
    row.add_space(bar_lead(inner));
    for (const Screen s : dock_screens())
      if (bar_button(row, state, s, w, label_pt, active == s)) clicked = s;
  });
  // Toggled after the loop, so every button in this frame was drawn against the same open panel.
  if (clicked) state.panel.toggle(PanelKind::screen(*clicked));
}

void floating_contents(tk::Ui& ui, UiState& state) {
  const Rect frame = ui.max_rect;
  ui.painter.rect_filled(frame, tk::CornerRadius::same(FLOAT_ROUNDING), theme::with_alpha(DOCK_FILL, FLOAT_FILL_OPACITY));
  ui.painter.rect_stroke(frame.shrink(0.5f), tk::CornerRadius::same(FLOAT_ROUNDING - 0.5f), {1.0f, theme::PANEL_BORDER});
  const Rect inner = Rect::from_xyxy(frame.min.x + FLOAT_MARGIN_X, frame.min.y + FLOAT_MARGIN_Y,
                                     frame.max.x - FLOAT_MARGIN_X, frame.max.y - FLOAT_MARGIN_Y);
  // The column count is worked back from the frame's width, adding the 8 points and margins that
  // `floating_grid` takes off. The infinite height lifts the row limit so that only the width
  // decides. The lower bound of 1 keeps the modulo below from dividing by zero.
  const std::size_t columns = std::max<std::size_t>(
      floating_grid(frame.width() + 8.0f + 2.0f * FLOAT_MARGIN_X, std::numeric_limits<float>::infinity()).columns, 1);
  const std::optional<Screen> active = floating_active_screen(state.panel);
  std::optional<Screen> clicked;
  std::optional<tk::Ui> row_ui;
  std::size_t i = 0;
  for (const Screen s : dock_screens()) {
    // True for the first button, so `row_ui` is filled before it is dereferenced. With 7 columns,
    // button index 7 starts the second row one button and one gap lower.
    if (i % columns == 0) {
      const float top = inner.min.y + float(i / columns) * (FLOAT_BUTTON + FLOAT_GAP);
      row_ui.emplace(ui.child(Rect::from_xyxy(inner.min.x, top, inner.max.x, top + FLOAT_BUTTON),
                              tk::Layout::left_to_right(tk::Align::Center)));
      row_ui->spacing.item_spacing.x = FLOAT_GAP;
    }
    ++i;
    tk::Ui& row = *row_ui;
    hud::GameButton button{.height = FLOAT_BUTTON,
                           .label = {},
                           .min_width = FLOAT_BUTTON,
                           .small = false,
                           .enabled = true,
                           .active = active == s,
                           .style = hud::STYLE_SECONDARY,
                           .icon = icons::OptionalIcon::from_byte(screen_icon(s))};
    tk::Response r = button.show(row);
    if (const std::string* text = badge_text(state, s)) paint_badge(row.painter, {r.rect.max.x - 6.0f, r.rect.min.y + 6.0f}, *text);
    title_above_dock(row, r, s, active == s, frame.min.y);
    if (r.clicked) clicked = s;
  }
  if (clicked) state.panel.toggle(PanelKind::screen(*clicked));
}

void show_bar(tk::Context& ctx, UiState& state) {
  const tk::panels::PanelSpec spec{
      .id = bar_id(),
      .side = tk::panels::Side::Bottom,
      .size = BAR_HEIGHT,
      .frame = {.fill = DOCK_FILL,
                .stroke = {1.0f, theme::PANEL_BORDER},
                .rounding = {},
                .inner_margin = tk::Margin::symmetric(BAR_MARGIN_X, BAR_MARGIN_Y)},
  };
  tk::panels::docked(ctx, spec, [&](tk::Ui& ui) { bar_contents(ui, state); });
}

void show(tk::Context& ctx, UiState& state, const tk::Rect& central) {
  // The glow of the highlighted button and the hover lift spill a little past the frame.
  const tk::floating::LayerSpec spec{.id = floating_id(), .rect = floating_rect(central), .paint_margin = 16.0f};
  tk::floating::layer(ctx, spec, [&](tk::Ui& ui) { floating_contents(ui, state); });
}

}  // namespace ui::dock

namespace ui {

std::optional<Screen> feature_screen(engine::design::Feature feature) {
  using engine::design::Feature;
  switch (feature) {
    case Feature::International:
    case Feature::ForeignAirportSize1:
    case Feature::ForeignAirportSize2:
    case Feature::ForeignAirportSize3:
    case Feature::ForeignAirportSize4:
    case Feature::ForeignAirportSize5: return Screen::Routes;
    case Feature::WeeklySchedules:
    case Feature::MultiRotations: return Screen::Ops;
    case Feature::Leasing:
    case Feature::CustomCabin:
    case Feature::Wifi:
    case Feature::Cargo: return Screen::Fleet;
    case Feature::BuySlots: return Screen::Airports;
    // These belong to no dock screen, so unlocking them raises no badge.
    case Feature::Speed4x:
    case Feature::Speed8x:
    case Feature::TimeSkip: return std::nullopt;
  }
  return std::nullopt;
}

// Finds unlocks by comparing this frame's locked features with the previous frame's: one that was
// locked and no longer is marks its screen.
void update_dock_badges(const engine::state::GameState& game, UiState& state) {
  std::vector<engine::design::Feature> locked = game.locked_features();
  if (state.prev_locked) {
    for (const engine::design::Feature f : *state.prev_locked) {
      if (std::find(locked.begin(), locked.end(), f) != locked.end()) continue;
      if (const auto s = feature_screen(f)) state.dock_badges.insert(std::string(screen_key(*s)));
    }
  }
  // The first frame of a game counts as already seen.
  state.prev_locked = std::move(locked);

  // Runs after the unlocks are added, so a feature unlocked while its screen is open leaves no
  // badge there. Otherwise the mark stays until the player opens that screen.
  if (state.panel.current)
    if (const auto s = state.panel.current->as_screen()) state.dock_badges.erase(std::string(screen_key(*s)));

  // Rebuilt from scratch on each call. The daily tasks count is never stored in `dock_badges`, so
  // opening that screen does not clear it; it goes when nothing is left to claim.
  state.badge_texts.clear();
  for (const std::string& key : state.dock_badges) state.badge_texts.emplace(key, std::string());

  // Finished and unclaimed: progress reached the target (kilograms against
  // tonnes for cargo).
  if (const uint64_t ready = game.daily_ready_to_claim(); ready > 0)
    state.badge_texts.insert_or_assign(std::string(screen_key(Screen::DailyTasks)), fmt::format("{}", ready));
}

}  // namespace ui

/*
 * Draws the notifications panel and carries out what the player clicks in it. In a frame, panel()
 * counts the unread notes, draws the header and then the filtered list, and collects at most one
 * act from the clicks. That act goes to apply() once the drawing is over, so the rows are drawn
 * from a list whose read marks do not change halfway. Rows are handled throughout by their
 * position in game.notifications, which is also what an opened note carries. The filter and the
 * open flag live in UiState and are changed without an act.
 */
#include "ui/shell/notifications_panel.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <tuple>

#include <fmt/format.h>

#include "engine/format.hpp"
#include "engine/state.hpp"
#include "ui/kit/hud.hpp"
#include "ui/kit/hud_caption.hpp"
#include "ui/kit/kit_button.hpp"
#include "ui/kit/kit_frames.hpp"
#include "ui/kit/kit_segmented.hpp"
#include "ui/kit/theme.hpp"
#include "ui/shell/toasts.hpp"
#include "ui/tk/panels.hpp"
#include "ui/tk/scroll.hpp"

namespace ui::notifications {
namespace {

using engine::state::NoteCategory;
using engine::state::Notification;
using tk::Rect;

// Indexed by the numeric value of NoteCategory, so the rows must stay in the order of that enum.
// The last row also serves as the fallback for values beyond the table, so a new category belongs
// before it.
constexpr std::array<CategoryInfo, 10> CATEGORIES = {{
    {"Flight", Icon::Fleet, Screen::Ops},
    {"Fleet", Icon::Wrench, Screen::Fleet},
    {"Finance", Icon::Finance, Screen::Finance},
    {"Route", Icon::Routes, Screen::Routes},
    {"Staff", Icon::Staff, Screen::Staff},
    {"Event", Icon::Bolt, Screen::Market},
    {"Achievement", Icon::Trophy, Screen::Achievements},
    {"Research", Icon::Research, Screen::Research},
    {"Airport", Icon::Airports, Screen::Airports},
    {"System", Icon::Info, std::nullopt},
}};

constexpr tk::Color32 UNREAD_TEXT = tk::Color32::from_rgb(205, 216, 232);
// TEXT_MUTED at 60 %, premultiplied.
constexpr tk::Color32 EMPTY_ICON = theme::TEXT_MUTED_60;
constexpr float BUTTON_HEIGHT = 26.0f;

hud::GameButton header_button(Icon icon, bool enabled) {
  hud::GameButton b;
  b.small = true;
  b.height = BUTTON_HEIGHT;
  b.style = hud::STYLE_SECONDARY;
  b.icon = icon;
  b.enabled = enabled;
  return b;
}

// Close, mark-all and the unread chip, right to left along the top band.
void header(tk::Ui& ui, const Rect& r, std::size_t unread, UiState& state, std::optional<Act>& act) {
  // The band is 26 points high, from 4 to 30 below the panel's top, which is exactly
  // BUTTON_HEIGHT. In the right-to-left layout the first button added ends up rightmost.
  const Rect band = Rect::from_xyxy(r.min.x, r.min.y + 4.0f, r.max.x - 8.0f, r.min.y + 30.0f);
  tk::Ui h = ui.child(band, tk::Layout::right_to_left(tk::Align::Center));
  // Closing touches only the UI flag and is done at once; marking all as read changes the game, so
  // it is only recorded in act.
  if (header_button(Icon::Cross, true).show(h).on_hover_text("Close").clicked) state.notifications_open = false;
  if (header_button(Icon::Check, unread > 0).show(h).on_hover_text("Mark all as read").clicked) act = MarkAllRead{};
  if (const std::optional<std::string> chip = unread_chip(unread)) hud::chip(h, *chip, theme::ACCENT_ORANGE, true);
}

void paint_badge(const tk::Painter& p, const Rect& square, tk::Color32 c, Icon icon) {
  const ImVec2 m = square.center();
  const std::vector<ImVec2> hex = hud::hexagon(m.x, m.y, 13.0f);
  p.add(hud::gradient_poly(hex, tk::scale(c, 0.3f), tk::scale(c, 0.08f), false));
  p.add(tk::closed_line(hex, {1.0f, tk::scale(c, 0.8f)}));
  icons::paint_icon(p, square.shrink(7.0f), icon, hud::lighten(c, 0.3f));
}

// One notification as a card; true when it was clicked.
bool note_row(tk::Ui& ui, const Notification& n) {
  const tk::Color32 c = toasts::toast_colour(n.level);
  const CategoryInfo& info = category_info(n.category);
  const bool unread = !n.read;

  hud::HudCard card;
  // The id comes from the note's own id, not its position: positions shift when newer notes come
  // in ahead, and the card's interaction state would then pass to another note.
  card.id = tk::Id::from(std::tuple<std::string_view, uint32_t>("note", n.id));
  card.margin = {12.0f, 9.0f};
  card.accent = c;
  card.selected = unread;
  card.clickable = true;
  const tk::Response r = card.show(ui, [&](tk::Ui& inner) {
    inner.allocate_ui_with_layout(ImVec2(0, 0), tk::Layout::left_to_right(tk::Align::Min), [&](tk::Ui& row) {
      row.spacing.item_spacing.x = 10.0f;
      const auto [square, badge] = row.allocate_exact_size({26.0f, 26.0f}, tk::Sense::hover());
      // The square is allocated even when it is scrolled out of view, so the row keeps its layout;
      // only the painting is skipped.
      if (row.is_rect_visible(square)) paint_badge(row.painter, square, c, info.icon);

      row.allocate_ui_with_layout(ImVec2(0, 0), tk::Layout::top_down(tk::Align::Min), [&](tk::Ui& col) {
        col.spacing.item_spacing.y = 3.0f;
        col.label(tk::RichText(n.title)
                      .with_size(14.5f)
                      .with_family(unread ? theme::bold() : theme::semibold())
                      .with_color(unread ? theme::TEXT_PRIMARY : theme::TEXT_MUTED));
        // A note without text gets no empty line; the caption and time follow the title directly.
        if (!n.text.empty()) {
          col.label(tk::RichText(n.text)
                        .with_size(theme::TYPE_LABEL)
                        .with_family(tk::FontFamily::proportional())
                        .with_color(unread ? UNREAD_TEXT : theme::TEXT_MUTED));
        }
        col.allocate_ui_with_layout(ImVec2(col.available_width(), 20.0f), tk::Layout::left_to_right(tk::Align::Center),
                                    [&](tk::Ui& line) {
                                      line.spacing.item_spacing.x = 8.0f;
                                      hud::chip(line, info.caption, c, false);
                                      line.label(tk::RichText(engine::time::date_time_string(n.time))
                                                     .with_size(theme::TYPE_SMALL)
                                                     .with_color(theme::TEXT_MUTED));
                                    });
      });
    });
  });
  return r.clicked;
}

void empty_state(tk::Ui& ui) {
  ui.add_space(40.0f);
  ui.with_layout(tk::Layout::top_down(tk::Align::Center), [&](tk::Ui& c) {
    hud::icon(c, Icon::Bell, 40.0f, EMPTY_ICON);
    c.add_space(8.0f);
    c.label(hud::caps("All clear", theme::TYPE_BODY).with_color(theme::TEXT_MUTED));
  });
}

// The filter, then the list or the empty state; a click on a row opens it.
void list_body(tk::Ui& ui, const engine::state::GameState& game, UiState& state, std::optional<Act>& act) {
  // Three equal segments share the width less 4 points: 304 available gives (304 - 4) / 3 = 100
  // each.
  const float segment = (ui.available_width() - 4.0f) / 3.0f;
  hud::segmented_ex<NotifFilter>(ui, "notif_filter", state.notif_filter,
                                 {{NotifFilter::All, {}, "All"},
                                  {NotifFilter::Unread, {}, "Unread"},
                                  {NotifFilter::Alerts, Icon::Warning, "Alerts"}},
                                 segment, 32.0f, theme::ACCENT_BLUE);
  ui.add_space(10.0f);

  const ListView view = list_view(game, state.notif_filter);
  // Reached both when the game has no notifications and when none passes the filter, for example
  // Unread after everything was read. The filter above stays drawn, so the player can switch back.
  if (view.total == 0) {
    empty_state(ui);
    return;
  }
  const tk::ScrollOptions opts{.horizontal = false, .vertical = true, .auto_shrink_width = false,
                               .auto_shrink_height = true};
  tk::scroll_area(ui, scroll_id(), opts, [&](tk::Ui& inner) {
    inner.spacing.item_spacing.y = 8.0f;
    for (const std::size_t i : view.rows) {
      // Here i is the position in game.notifications, not the row number. If the filter leaves
      // rows {0, 3}, a click on the second row records OpenNote{3}.
      if (note_row(inner, game.notifications[i])) act = OpenNote{i};
    }
    if (view.footer) inner.label(tk::RichText(*view.footer).with_size(theme::TYPE_NOTE).with_color(theme::TEXT_MUTED));
  });
}

}  // namespace

// A value outside the table is shown as the last row instead of reading past the end: 12 gives
// index 9, System.
const CategoryInfo& category_info(NoteCategory category) {
  const auto i = static_cast<std::size_t>(category);
  return CATEGORIES[i < CATEGORIES.size() ? i : CATEGORIES.size() - 1];
}

// Alerts goes by level alone, so warnings and dangers already read still pass. The return after
// the switch covers a value that is none of the enumerators and lets the note through.
bool passes(NotifFilter filter, const Notification& note) {
  switch (filter) {
    case NotifFilter::All:
      return true;
    case NotifFilter::Unread:
      return !note.read;
    case NotifFilter::Alerts:
      return note.level == engine::state::NoteLevel::Warning || note.level == engine::state::NoteLevel::Danger;
  }
  return true;
}

// Keeps the order of game.notifications, which list_view relies on when it cuts the tail to leave
// the newest rows.
std::vector<std::size_t> filtered(const engine::state::GameState& game, NotifFilter filter) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < game.notifications.size(); ++i) {
    if (passes(filter, game.notifications[i])) out.push_back(i);
  }
  return out;
}

std::size_t unread_count(const engine::state::GameState& game) {
  return static_cast<std::size_t>(
      std::count_if(game.notifications.begin(), game.notifications.end(), [](const Notification& n) { return !n.read; }));
}

// The total is taken before the cut, so the footer can name the full length: 300 matches give 80
// rows and "Newest 80 of 300". Exactly 80 matches are listed whole, without a footer.
ListView list_view(const engine::state::GameState& game, NotifFilter filter) {
  ListView v;
  v.rows = filtered(game, filter);
  v.total = v.rows.size();
  if (v.total > MAX_ROWS) {
    v.rows.resize(MAX_ROWS);
    v.footer = fmt::format("Newest {} of {}", MAX_ROWS, v.total);
  }
  return v;
}

std::optional<std::string> unread_chip(std::size_t unread) {
  if (unread == 0) return std::nullopt;
  return fmt::format("{} new", unread);
}

// An index past the end does nothing. The note is marked read even if its category has no screen;
// a System note therefore leaves nav_request as it was. With the Unread filter on, the opened note
// drops out of the list when it is next built.
void open_note(engine::state::GameState& game, UiState& state, std::size_t index) {
  if (index >= game.notifications.size()) return;
  Notification& n = game.notifications[index];
  n.read = true;
  if (const std::optional<Screen> s = category_info(n.category).screen) state.nav_request = *s;
}

void apply(engine::state::GameState& game, UiState& state, const Act& act) {
  if (std::holds_alternative<MarkAllRead>(act)) {
    for (Notification& n : game.notifications) n.read = true;
  } else if (const auto* open = std::get_if<OpenNote>(&act)) {
    open_note(game, state, open->index);
  }
}

tk::Id panel_id() { return tk::Id::make("notifications_panel"); }
tk::Id scroll_id() { return tk::Id::make("notifications_scroll"); }

void panel(tk::Context& ctx, engine::state::GameState& game, UiState& state) {
  // Counted before the drawing, so the chip and the enabling of the mark-all button agree within
  // the frame; an act applied below shows in the next count.
  const std::size_t unread = unread_count(game);
  const tk::panels::PanelSpec spec{
      .id = panel_id(),
      .side = tk::panels::Side::Right,
      .size = PANEL_WIDTH,
      .frame = {.fill = tk::TRANSPARENT, .stroke = {}, .rounding = {}, .inner_margin = {8.0f, 12.0f, 12.0f, 12.0f}},
  };
  // Holds one act per frame. The list is drawn after the header, so an opened note would replace a
  // mark-all request recorded in the same frame.
  std::optional<Act> act;
  tk::panels::animated(ctx, spec, state.notifications_open, PANEL_SLIDE_SECONDS, [&](tk::Ui& ui) {
    const Rect r = ui.max_rect;
    for (const tk::Shape& s :
         hud::panel_shapes(ui.painter, r, theme::ACCENT_BLUE, 0.0f, {"Notifications", static_cast<uint8_t>(Icon::Bell)})) {
      ui.painter.add(s);
    }
    icons::paint_icon(ui.painter, Rect::from_center_size({r.min.x + 24.0f, r.min.y + 17.0f}, {16.0f, 16.0f}), Icon::Bell,
                      theme::ACCENT_BLUE);
    header(ui, r, unread, state, act);

    // The list starts 44 points below the panel's top, which leaves 14 points under the header
    // band that ends at 30.
    const Rect area = Rect::from_xyxy(r.min.x + 12.0f, r.min.y + 44.0f, r.max.x - 12.0f, r.max.y - 12.0f);
    tk::Ui b = ui.child(area, tk::Layout::top_down(tk::Align::Min));
    list_body(b, game, state, act);
  });
  // The panel only asked; the game changes here, after its drawing.
  if (act) apply(game, state, *act);
}

}  // namespace ui::notifications

/*
 * Narrows the map by continent and country and turns the matching airports into a camera goal.
 * `filter_bar` works on the shared `MapUi`: the drop-downs only note a pick while their lists are
 * drawn, and afterwards the pick is written to the filters and `fly_to` is taken from
 * `filter_target`. The continent filter also decides which countries are offered, so a new
 * continent can clear the chosen country. The toggles flip their flags in `MapUi` directly and
 * leave the camera alone.
 */
#include "ui/map/filter_bar.hpp"
#include "ui/map/paint.hpp"

#include <algorithm>

#include "data/airports.hpp"
#include "engine/state.hpp"
#include "engine/text.hpp"
#include "ui/kit/hud.hpp"
#include "ui/kit/hud_caption.hpp"
#include "ui/kit/icons.hpp"
#include "ui/kit/kit_button.hpp"
#include "ui/kit/kit_header.hpp"
#include "ui/kit/kit_text.hpp"
#include "ui/kit/theme.hpp"
#include "ui/tk/anim.hpp"
#include "ui/tk/popup.hpp"
#include "ui/tk/probe.hpp"
#include "ui/tk/scroll.hpp"

namespace ui::map {

namespace {

using data::airports::AIRPORTS;
using tk::Color32;
using tk::Rect;
namespace theme = ui::theme;

// A picker's chamfered face, and its list's ground and edge.
constexpr Color32 PICKER_TOP = rgba(19, 43, 86, 242);
constexpr Color32 PICKER_BOTTOM = rgba(8, 19, 44, 242);
// Fully opaque, unlike the picker's face, so the map does not show through behind the rows.
constexpr Color32 LIST_FILL = rgba(10, 23, 48, 255);
constexpr Color32 LIST_EDGE = rgba(44, 96, 159, 255);

// A filter that is not set lets everything through, so both conditions apply only when both
// filters are set.
bool matches(const data::airports::AirportInfo& a, std::optional<uint8_t> continent,
             const std::optional<std::string>& country) {
  return (!continent || a.continent == *continent) && (!country || a.country == *country);
}

void show_toggles(tk::Ui& ui, MapUi& map, float map_width) {
  // Each entry points at its flag in `MapUi`, which lets one loop both read and flip all three.
  struct Toggle {
    const char* label;
    const char* hover;
    uint8_t icon;
    bool* field;
  };
  const Toggle toggles[3] = {{"Routes", "Show routes", 3, &map.show_routes},
                             {"Aircraft", "Show aircraft", 2, &map.show_aircraft},
                             {"Labels", "Show labels", 26, &map.show_labels}};
  // On a narrower map the buttons keep only their icons, and the hover text still names them. The
  // drop-downs in `filter_bar` shrink at the same width.
  const bool labelled = map_width >= 1160.0f;
  for (const Toggle& t : toggles) {
    const hud::GameButton b{.label = labelled ? std::string_view(t.label) : std::string_view(), .small = true,
                            .active = *t.field, .style = hud::STYLE_SECONDARY,
                            .icon = icons::OptionalIcon::from_byte(t.icon)};
    tk::Response r = b.show(ui);
    r.on_hover_text(t.hover);
    // Tests find a toggle by what it switches ("Show routes"), which leaves
    // "Routes" naming the dock's screen button alone.
    if (tk::probe::Widget* w = tk::probe::reported(*ui.ctx, r.id)) {
      w->kind = tk::probe::Kind::Toggle;
      w->label = t.hover;
      w->value = *t.field ? "on" : "off";
    }
    // The flip comes last, so the button and the reported value show the state before the click
    // during this frame and the new state from the next.
    if (r.clicked) *t.field = !*t.field;
  }
}

}  // namespace

std::string_view continent_name(std::optional<uint8_t> continent) {
  if (!continent || *continent >= data::airports::CONTINENTS.size()) return "All continents";
  return data::airports::CONTINENTS[*continent];
}

// The views point at the names in the airport table; nothing is copied, so a caller that stores a
// name beyond that must make its own string, as `filter_bar` does.
std::vector<std::string_view> country_options(std::optional<uint8_t> continent) {
  std::vector<std::string_view> out;
  out.reserve(100);
  for (const auto& a : AIRPORTS)
    if (!continent || a.continent == *continent) out.push_back(a.country);
  // string_view compares bytes as unsigned: accented letters (lead bytes
  // from 0xC3) come after every plain letter, whatever the locale.
  std::sort(out.begin(), out.end());
  // `std::unique` drops only neighbouring duplicates and therefore depends on the sort above.
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

std::optional<Camera> filter_target(const MapUi& map, const engine::state::GameState& game, const Rect& r) {
  const float pw = map.panel_width;
  const Rect R = view_rect(r, pw);
  // With no filter the network's own view wins; the fixed camera is used only when `network_view`
  // has none to give.
  if (!map.continent_filter && !map.country_filter) {
    if (std::optional<Camera> c = network_view(game, R)) return c;
    return Camera{0.5, 0.42, 1.0f};
  }
  std::vector<uint64_t> list;
  for (std::size_t i = 0; i < AIRPORTS.size(); ++i)
    if (matches(AIRPORTS[i], map.continent_filter, map.country_filter)) list.push_back(i);
  const std::optional<Camera> c = fit_view(list, R, pw, map.country_filter ? 9.0f : 8.0f);
  // No camera from the fit means no goal, and `filter_bar` then stores that empty value in
  // `fly_to`.
  if (!c) return std::nullopt;
  // The floor of 1 keeps the division below finite when the view has no width.
  const double w = std::max(double(R.width()), 1.0);
  // Moves the centre left by half the panel's width, converted from points to map units, so the
  // airports appear that much further right. With a panel of 300, zoom 2 and a view of 1200 the
  // shift is 150 / 2400 = 0.0625, taking x from 0.5 to 0.4375. The result can pass the map's left
  // end, hence the wrap.
  return Camera{wrap_x(c->x - 0.5 * double(pw) / (double(c->zoom) * w)), c->y, c->zoom};
}

tk::Response dropdown(tk::Ui& ui, std::string_view id, std::string_view caption, std::string_view value,
                      float width, const std::function<void(tk::Ui&)>& list) {
  tk::Context& ctx = *ui.ctx;
  // `filter_bar` builds this same id from its own `ui` to open the continent list on request, so
  // the two must stay in step.
  const tk::Id pop = ui.id.with(id);
  auto [rect, r] = ui.allocate_exact_size({width, 32.0f}, tk::Sense::clicks());
  const bool open = tk::is_popup_open(ctx, pop);
  // Reported by its caption and not as a combo box: the map lies behind
  // every screen, and a screen's test asking for "the combo box" means its own.
  tk::probe::widget(ui, tk::probe::Kind::Other, caption, r);
  // One eased value drives the glow, the edge and the chevron together. An open list keeps the
  // field lit after the pointer has moved into it.
  const float t = tk::animate_bool(ctx, r.id.with("hover"), r.hovered || open, 0.12f);
  const tk::Painter& p = ui.painter;
  p.add(tk::RectShape{rect.shrink(3.0f), tk::CornerRadius::same(4.2f),
                      hud::additive(theme::ACCENT_BLUE, std::clamp(0.18f * t, 0.0f, 1.0f)), {}, 12.0f});
  // The corner cut is 7 points, but at most half of either side, so the outline of a very small
  // field cannot cross itself.
  const float cut = std::max(0.0f, std::min({width / 2.0f, 7.0f, rect.height() / 2.0f}));
  const std::vector<ImVec2> pts = hud::chamfer(rect, cut);
  p.add(hud::gradient_poly(pts, PICKER_TOP, PICKER_BOTTOM, false));
  p.add(tk::closed_line(pts, {1.0f, tk::scale(tk::lerp(theme::PANEL_BORDER, theme::ACCENT_BLUE, 0.3f + 0.5f * t), 0.95f)}));
  hud::paint_caps(p, rect.min.x + 10.0f, rect.min.y + 9.0f, tk::Align2::left_center(), caption, 8.5f,
                  theme::semibold(), theme::TEXT_MUTED);
  // The 34 points left out are 10 before the text and 24 for the chevron. In a field 150 wide the
  // text ends by 126 and the chevron starts at 130.
  const std::string shown = hud::fit_caps(p, value, theme::TYPE_SMALL, theme::bold(), width - 34.0f);
  hud::paint_caps(p, rect.min.x + 10.0f, rect.min.y + 21.5f, tk::Align2::left_center(), shown, theme::TYPE_SMALL,
                  theme::bold(), theme::TEXT_PRIMARY);
  const Rect chevron = Rect::from_center_size({rect.max.x - 14.0f, rect.center().y}, {12.0f, 12.0f});
  icons::paint_icon(p, chevron, icons::Icon(29), tk::lerp(theme::TEXT_MUTED, tk::WHITE, t));
  r.on_hover_cursor_hand();
  // Toggling before `popup_below` lets the click take effect in the same frame.
  if (r.clicked) tk::toggle_popup(ctx, pop);

  tk::PopupOptions opts{.min_width = std::max(width, 210.0f), .framed = false, .margin = tk::Margin::same(6.0f)};
  tk::popup_below(ctx, pop, rect, opts, [&](tk::Ui& inner) {
    // The list's ground must lie under the rows, but its size is known only once they are laid
    // out. A slot is reserved first and filled after the scroll area.
    const tk::ShapeSlot slot = inner.reserve_shape_slot();
    // The ground reaches 6 points past the content and its edge adds 1; without the wider clip
    // both would be cut off.
    inner.painter.clip = inner.painter.clip.expand(7.0f);
    // Takes off the 6-point margin on both sides, so the pop-up as a whole has the minimum width
    // set in its options.
    inner.set_min_width(std::max(width, 210.0f) - 12.0f);
    const tk::Id scroll_id = tk::Id::from(std::tuple<std::string_view, std::string_view>(id, "list"));
    tk::scroll_area(inner, scroll_id, {.auto_shrink_width = false, .max_height = 330.0f},
                    [&](tk::Ui& rows) { list(rows); });
    inner.fill_shape_slot(slot, std::vector<tk::Shape>{tk::RectShape{inner.min_rect.expand(6.0f), tk::CornerRadius::same(4.0f),
                                                                      LIST_FILL, {1.0f, LIST_EDGE}, 0.0f}});
  });
  return r;
}

// The key identifies the row, so it has to be unique within a list. Callers pair a group name with
// the option's name.
bool option_row(tk::Ui& ui, std::pair<std::string_view, std::string_view> key, std::string_view label, bool selected) {
  auto row = hud::board_row(ui, key, selected, [&](tk::Ui& inner) {
    inner.set_min_width(inner.available_width());
    inner.label(hud::caps(label, theme::TYPE_SMALL).with_color(selected ? tk::WHITE : theme::TEXT_PRIMARY));
  });
  return row.response.clicked;
}

void filter_bar(tk::Ui& ui, const engine::state::GameState& game, MapUi& map, const Rect& map_rect) {
  tk::Context& ctx = *ui.ctx;
  const float W = map_rect.width();
  hud::icon(ui, icons::Icon(42), 16.0f, theme::BLUE_ICON);

  // The exchange clears the request as it reads it, so the list opens once and can be closed
  // again. It has to come before the drop-down is drawn.
  if (std::exchange(map.continent_open_request, false)) tk::open_popup(ctx, ui.id.with("map_continent"));

  // The outer optional says whether a row was clicked in this frame, the inner one holds the
  // choice. "All continents" is thus a set outer value with an empty inner one, distinct from no
  // click.
  std::optional<std::optional<uint8_t>> continent_pick;
  dropdown(ui, "map_continent", "Continent", continent_name(map.continent_filter), W >= 1160.0f ? 170.0f : 150.0f,
           [&](tk::Ui& rows) {
             if (option_row(rows, {"cont", "all"}, "All continents", !map.continent_filter))
               continent_pick = std::optional<uint8_t>();
             for (std::size_t i = 0; i < data::airports::CONTINENTS.size(); ++i) {
               const std::string_view name = data::airports::CONTINENTS[i];
               if (option_row(rows, {"cont", name}, name, map.continent_filter == uint8_t(i)))
                 continent_pick = std::optional<uint8_t>(uint8_t(i));
             }
           });

  const std::vector<std::string_view> countries = country_options(map.continent_filter);
  std::optional<std::optional<std::string>> country_pick;
  dropdown(ui, "map_country", "Country", map.country_filter ? std::string_view(*map.country_filter) : "All countries",
           W >= 1160.0f ? 180.0f : 150.0f, [&](tk::Ui& rows) {
             if (option_row(rows, {"country", "all"}, "All countries", !map.country_filter))
               country_pick = std::optional<std::string>();
             for (std::string_view name : countries)
               if (option_row(rows, {"country", name}, name, map.country_filter == name))
                 country_pick = std::optional<std::string>(std::string(name));
           });

  // Picks are applied after both lists are drawn, so the filters stay fixed while rows compare
  // themselves with them and while the country field shows a view into `country_filter`.
  if (continent_pick) {
    tk::close_popup(ctx);
    map.continent_filter = *continent_pick;
    // The country survives if at least one of its airports lies on the new continent. This must be
    // settled before `filter_target`, since a pair that matches no airport would leave nothing to
    // fit.
    if (map.country_filter) {
      const bool kept = std::any_of(AIRPORTS.begin(), AIRPORTS.end(), [&](const auto& a) {
        return a.country == *map.country_filter && (!map.continent_filter || a.continent == *map.continent_filter);
      });
      if (!kept) map.country_filter.reset();
    }
    map.fly_to = filter_target(map, game, map_rect);
  }
  // The continent filter stays as it is, because the list offered only countries found on that
  // continent.
  if (country_pick) {
    tk::close_popup(ctx);
    map.country_filter = *country_pick;
    map.fly_to = filter_target(map, game, map_rect);
  }

  // A cell one point wide, painted as the divider between the drop-downs and the toggles.
  const auto [cell, r] = ui.allocate_exact_size({1.0f, 24.0f}, tk::Sense::hover());
  (void)r;
  ui.painter.rect_filled(cell, {}, theme::PANEL_BORDER_90);
  show_toggles(ui, map, W);
}

}  // namespace ui::map

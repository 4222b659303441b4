// The screens' common frames: the 56-point title band at the top of every
// screen, and one row of a table with a hover wash and a highlight.
#pragma once

#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "ui/kit/hud.hpp"
#include "ui/kit/icons.hpp"
#include "ui/tk/probe.hpp"
#include "ui/tk/ui.hpp"

namespace ui::hud {

// Screens at least this wide show the header's subtitle.
inline constexpr float HEADER_SUBTITLE_MIN_WIDTH = 980.0f;
inline constexpr float SCREEN_HEADER_HEIGHT = 56.0f;

namespace header_detail {
// Allocates and paints the icon badge and the title block in the band.
void paint_badge_and_title(tk::Ui& band, Icon icon, std::string_view title, std::string_view subtitle);
// The underline under the band and the space below it.
void finish(tk::Ui& ui, const Rect& band);

struct RowOpen {
  tk::Id id;
  tk::ShapeSlot slot;
  std::size_t probe_mark = 0;  // the tests' probe names the row by its first text
};
RowOpen row_begin(tk::Ui& ui, tk::Id id);
void row_end(tk::Ui& ui, RowOpen& open, bool highlighted, const Rect& rect);
// True while the shell's side panel draws a screen: its close button then
// sits over the band's right end.
// The shell sets the flag under this key in the toolkit's temporary memory.
inline constexpr std::string_view IN_SIDE_PANEL_KEY = "in_side_panel";
bool in_side_panel(tk::Context& ctx);
// What the header leaves free at its right end for that close button.
inline constexpr float SIDE_PANEL_CLOSE_ROOM = 38.0f;
}  // namespace header_detail

// The title band: a glowing hexagon with the icon, the title in large capitals
// (with the subtitle below it on wide screens), and a slot at the right end
// where right_slot places its items right to left; then the orange-to-blue
// underline and 12 points of space. Returns the band's result.
template <typename F>
tk::Response screen_header(tk::Ui& ui, Icon icon, std::string_view title, std::string_view subtitle, F&& right_slot) {
  const float w = ui.available_width();
  const std::string_view sub = w >= HEADER_SUBTITLE_MIN_WIDTH ? subtitle : std::string_view();
  const tk::Response band = ui.with_layout_sized(
      ImVec2(w, SCREEN_HEADER_HEIGHT), tk::Layout::left_to_right(tk::Align::Center), [&](tk::Ui& b) {
        b.set_min_size({w, SCREEN_HEADER_HEIGHT});
        header_detail::paint_badge_and_title(b, icon, title, sub);
        b.with_layout(tk::Layout::right_to_left(tk::Align::Center), [&](tk::Ui& r) {
          if (header_detail::in_side_panel(*r.ctx)) r.add_space(header_detail::SIDE_PANEL_CLOSE_ROOM);
          std::forward<F>(right_slot)(r);
        });
      });
  header_detail::finish(ui, band.rect);
  return band;
}

inline tk::Response screen_header(tk::Ui& ui, Icon icon, std::string_view title, std::string_view subtitle) {
  return screen_header(ui, icon, title, subtitle, [](tk::Ui&) {});
}

// Whether a right slot `slot_width` wide fits in the band of a screen `width`
// wide beside the badge and the title (and the side panel's close button);
// where it does not, the screen puts the slot's items on a row below the band,
// since in the band they would be drawn over the title.
bool header_slot_fits(const tk::Painter& painter, float width, std::string_view title, float slot_width,
                      bool in_side_panel);

// The widget id of a row: the id of ("board_row", id source).
template <typename Src>
tk::Id board_row_id(const Src& id_source) {
  return tk::Id::from(std::tuple<std::string_view, const Src&>("board_row", id_source));
}

// One table row: the content draws the cells inside 12 x 6 point margins at
// the full available width; the row adds a blue hover wash, or an orange wash
// and bar when highlighted, beneath them. The result reports clicks on the
// row's background (a cell that senses clicks keeps its own) together with
// what the content returned.
template <typename Src, typename F>
auto board_row(tk::Ui& ui, const Src& id_source, bool highlighted, F&& add_contents)
    -> tk::InnerResponse<std::invoke_result_t<F, tk::Ui&>> {
  using R = std::invoke_result_t<F, tk::Ui&>;
  header_detail::RowOpen open = header_detail::row_begin(ui, board_row_id(id_source));
  const tk::Margin margin{12.0f, 12.0f, 6.0f, 6.0f};
  auto scope = ui.scope_sensed(open.id.with("row"), tk::Sense::clicks(), [&](tk::Ui& s) -> R {
    auto cells = [&](tk::Ui& inner) -> R {
      inner.set_min_width(inner.available_width());
      return add_contents(inner);
    };
    if constexpr (std::is_void_v<R>) {
      s.frame(margin, cells);
    } else {
      return s.frame(margin, cells).inner;
    }
  });
  header_detail::row_end(ui, open, highlighted, scope.response.rect);
  tk::probe::group(ui, tk::probe::Kind::Row, open.probe_mark, scope.response, {.selected = highlighted});
  return scope;
}

}  // namespace ui::hud

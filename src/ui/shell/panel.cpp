/*
 * Shows the selected screen, airport, route or aircraft, either in a side panel that slides in at
 * the right or, in the compact layout, in a layer over the central area. Both ways read the
 * selection from PanelState::current, first drop it if its subject no longer exists, and draw the
 * content through body(). The side panel also keeps the last content and width it was opened with,
 * so that it has something to draw while it slides shut. Closing only resets the selection; the
 * slide follows from the target width of 0 on later frames. settle_notifications() decides which
 * of this panel and the notifications panel gives way when the window is too narrow for both.
 */
#include "ui/shell/panel.hpp"

#include "ui/kit/kit_header.hpp"

#include <algorithm>
#include <cmath>
#include <tuple>

#include <fmt/format.h>

#include "data/airports.hpp"
#include "engine/format.hpp"
#include "engine/state.hpp"
#include "ui/tk/cover.hpp"
#include "ui/tk/floating.hpp"
#include "ui/kit/hud_caption.hpp"
#include "ui/kit/icons.hpp"
#include "ui/kit/kit_button.hpp"
#include "ui/map/panels.hpp"
#include "ui/shell/screens.hpp"
#include "ui/kit/theme.hpp"
#include "ui/tk/anim.hpp"
#include "ui/tk/memory.hpp"
#include "ui/tk/panels.hpp"
#include "ui/tk/scroll.hpp"

namespace ui::panel {
namespace {

using tk::Rect;

// Per-kind ids: two kinds with equal payloads but other tags never share one.
template <typename Src>
tk::Id kind_id(Src source, PanelKind kind) {
  return tk::Id::from(std::tuple<std::string_view, uint8_t, uint64_t>(source, static_cast<uint8_t>(kind.tag),
                                                                      kind.payload));
}

// Clears the selection only. The content remembered in PanelState::shown stays, so the side panel
// still slides shut when, say, the route it shows is removed.
void drop_vanished(PanelState& panel, const engine::state::GameState& game) {
  if (panel.current && !kind_exists(*panel.current, game)) panel.current.reset();
}

hud::GameButton close_button() {
  hud::GameButton b;
  b.small = true;
  b.style = hud::STYLE_SECONDARY;
  b.icon = icons::Icon::Cross;
  return b;
}

// A screen draws its own header; the close button sits over its right end in
// a layer of its own, above the body's scroll area, clipped by the panel. It
// goes where the header goes as the body scrolls, so it never lies over what
// scrolls up under the header's place.
bool screen_close_button(tk::Context& ctx, const Rect& content, const Rect& clip, ImVec2 scrolled) {
  // The layer covers just the visible part, while the button is laid out in its full area; a
  // half-scrolled button is cut off at the clip rather than squeezed. Once it is scrolled out
  // entirely there is no layer and no click.
  const Rect area = close_button_rect(content, scrolled);
  const Rect visible = area.intersect(clip);
  if (!visible.is_positive()) return false;
  // The margin lets the button's shadow and hover glow show; the panel still clips them.
  return tk::floating::layer(ctx, {.id = close_layer_id(), .rect = visible, .paint_margin = 12.0f}, [&](tk::Ui& ui) {
    ui.painter = ui.painter.with_clip_rect(clip);
    tk::Ui cell = ui.child(area, tk::Layout::top_down(tk::Align::Min));
    return close_button().show(cell).on_hover_text("Close (Esc)").clicked;
  });
}

// Where a screen's close button goes: the content's rectangle and the clip.
struct ScreenArea {
  Rect content;
  Rect clip;
};

// The shown content inside the sliding panel. Laid out at the full target
// width so nothing reflows while the panel slides; the panel clips it.
std::optional<ScreenArea> panel_content(tk::Ui& ui, engine::state::GameState& game, UiState& state, PanelKind kind, float shown_width) {
  const Rect inner = ui.max_rect;
  // The width comes from the target, not from the animated width in inner. The max keeps a very
  // narrow panel from giving a negative size.
  const Rect content =
      Rect::from_min_size(inner.min, {std::max(shown_width - 2.0f * MARGIN, 0.0f), std::max(inner.height(), 0.0f)});
  tk::Ui c = ui.child(content, tk::Layout::top_down(tk::Align::Min));
  c.painter = c.painter.with_clip_rect(inner);
  tk::Context& ctx = *ui.ctx;

  if (kind.tag == PanelTag::Screen) {
    // Tells the screen's header that it is drawn in the side panel, where in_side_panel() reads
    // it. The flag must be removed right after the body, or whatever is drawn later would take
    // itself to be in the side panel too.
    tk::temp_insert(ctx, in_side_panel_id(), true);
    body(c, game, state, kind);
    tk::temp_remove<bool>(ctx, in_side_panel_id());
    // Only screens return an area, which makes show() add the floating close button; the other
    // kinds have one in their title row.
    return ScreenArea{content, c.painter.clip};
  }
  // A route or aircraft that vanished while the panel closes leaves it empty.
  if (!kind_exists(kind, game)) return std::nullopt;
  // This resets the selection, not the kind being drawn, so the body below still appears in this
  // frame.
  if (title_row(c, title(kind, game))) state.panel.current.reset();
  body(c, game, state, kind);
  return std::nullopt;
}

}  // namespace

tk::Id side_panel_id() { return tk::Id::make("side_panel"); }
tk::Id width_anim_id() { return tk::Id::make("side_panel_width"); }
tk::Id close_layer_id() { return tk::Id::make("side_panel_close"); }
// Built from the key of the header kit, so that the flag set here is the one the header looks up.
tk::Id in_side_panel_id() { return tk::Id::make(hud::header_detail::IN_SIDE_PANEL_KEY); }

tk::Id body_scroll_id(PanelKind kind) { return kind_id("panel_body", kind); }

// Scrolling moves the button left and up with the header: an offset of (0, 30) puts it 30 points
// higher. Negative or non-finite offsets count as 0, so the button never moves right or down from
// its place.
Rect close_button_rect(const Rect& content, ImVec2 scrolled) {
  const Rect at_top = Rect::from_xyxy(content.max.x - CLOSE_SIZE, content.min.y + CLOSE_TOP, content.max.x,
                                      content.min.y + CLOSE_TOP + CLOSE_SIZE);
  const float dx = std::isfinite(scrolled.x) ? std::max(scrolled.x, 0.0f) : 0.0f;
  const float dy = std::isfinite(scrolled.y) ? std::max(scrolled.y, 0.0f) : 0.0f;
  return at_top.translate(ImVec2(-dx, -dy));
}

bool in_side_panel(tk::Context& ctx) { return hud::header_detail::in_side_panel(ctx); }

std::optional<float> panel_width(PanelKind kind, float available) {
  // Written as a negated comparison so that a NaN width is rejected as well.
  if (!(available >= MIN_AVAILABLE)) return std::nullopt;
  const std::optional<Screen> s = kind.as_screen();
  if (s == Screen::Ops || s == Screen::Finance) {
    // The wide screens take what is left after WIDE_LEFT_FOR_MAP, but not less than the ordinary
    // width nor more than WIDE_MAX_WIDTH.
    return std::clamp(available - WIDE_LEFT_FOR_MAP, PANEL_WIDTH, WIDE_MAX_WIDTH);
  }
  return PANEL_WIDTH;
}

// Payloads are 64 bits wide but route and aircraft ids 32, so the range is checked before the
// cast: 4294967303 would otherwise turn into 7 and find an unrelated route.
bool kind_exists(PanelKind kind, const engine::state::GameState& game) {
  switch (kind.tag) {
    case PanelTag::Screen:
      return kind.as_screen().has_value();
    case PanelTag::Airport:
      return kind.payload < data::airports::AIRPORT_COUNT;
    case PanelTag::Route:
      return kind.payload <= UINT32_MAX && game.route_by_id(static_cast<uint32_t>(kind.payload)) != nullptr;
    case PanelTag::Aircraft:
      return kind.payload <= UINT32_MAX && game.aircraft_by_id(static_cast<uint32_t>(kind.payload)) != nullptr;
  }
  return false;
}

// When both panels are open without room for both, the newer one wins. Unchanged content means the
// notifications were opened last, so the side panel closes. Content that is new or different, such
// as airport 5 after airport 3, closes the notifications instead. Call it once per frame: a second
// call would already find the new content in previous and take it for old.
void settle_notifications(float available, PanelState& panel, bool& notifications_open) {
  const bool both_fit = available - NOTIFICATIONS_RESERVE >= MIN_AVAILABLE;
  if (panel.current && notifications_open && !both_fit) {
    if (panel.previous && panel.previous->tag == panel.current->tag) {
      // The same content as last frame: the notifications panel is the newcomer.
      if (panel.previous->payload == panel.current->payload) panel.current.reset();
      else notifications_open = false;
    } else {
      notifications_open = false;
    }
  }
  // Stored after the decision, so a panel closed above is remembered as closed and counts as the
  // newcomer when it is opened again.
  panel.previous = panel.current;
}

// A subject that cannot be found gets a plain word such as "Route" instead of a label.
std::string title(PanelKind kind, const engine::state::GameState& game) {
  switch (kind.tag) {
    case PanelTag::Screen: {
      const std::optional<Screen> s = kind.as_screen();
      return s ? std::string(screen_title(*s)) : std::string();
    }
    case PanelTag::Airport: {
      if (kind.payload >= data::airports::AIRPORT_COUNT) return "Airport";
      return engine::airport_city_label(kind.payload);
    }
    case PanelTag::Route: {
      const engine::state::Route* r =
          kind.payload <= UINT32_MAX ? game.route_by_id(static_cast<uint32_t>(kind.payload)) : nullptr;
      // The end points are checked too, because route_label is handed them as airport indices.
      if (r == nullptr || r->origin >= data::airports::AIRPORT_COUNT || r->dest >= data::airports::AIRPORT_COUNT) {
        return "Route";
      }
      return engine::route_label(r->origin, r->dest);
    }
    case PanelTag::Aircraft: {
      const engine::state::Aircraft* a =
          kind.payload <= UINT32_MAX ? game.aircraft_by_id(static_cast<uint32_t>(kind.payload)) : nullptr;
      return a != nullptr ? a->registration : std::string("Aircraft");
    }
  }
  return {};
}

bool title_row(tk::Ui& ui, std::string_view text) {
  bool clicked = false;
  ui.allocate_ui_with_layout(ImVec2(ui.available_width(), TITLE_ROW_HEIGHT), tk::Layout::left_to_right(tk::Align::Center),
                             [&](tk::Ui& row) {
                               row.set_min_height(TITLE_ROW_HEIGHT);
                               tk::RichText caption = hud::caps_bold(text, theme::TYPE_SMALL);
                               caption.with_color(theme::TEXT_MUTED);
                               row.label(caption);
                               row.with_layout(tk::Layout::right_to_left(tk::Align::Center), [&](tk::Ui& right) {
                                 clicked = close_button().show(right).on_hover_text("Close (Esc)").clicked;
                               });
                             });
  const Rect rest = ui.available_rect_before_wrap();
  // The half point centres the 1-point line on a pixel row at a scale of 1: with the rest starting
  // at 100, it covers 100 to 101. Painting takes no layout space, so the 4 points added below make
  // the room for it.
  const float y = rest.min.y + 0.5f;
  ui.painter.line_segment({rest.min.x, y}, {rest.max.x, y}, {1.0f, theme::PANEL_BORDER});
  ui.add_space(4.0f);
  return clicked;
}

// The scroll area's id depends on the kind, so two airports keep separate scroll positions. The
// payload checks are repeated here because nothing obliges a caller to test kind_exists() first.
void body(tk::Ui& ui, engine::state::GameState& game, UiState& state, PanelKind kind) {
  const tk::ScrollOptions opts{.horizontal = true, .vertical = true, .auto_shrink_width = false,
                               .auto_shrink_height = false};
  tk::scroll_area(ui, body_scroll_id(kind), opts, [&](tk::Ui& inner) {
    switch (kind.tag) {
      case PanelTag::Screen:
        if (const std::optional<Screen> s = kind.as_screen()) show_screen_kind(inner, game, state, *s);
        break;
      case PanelTag::Airport:
        if (kind.payload < data::airports::AIRPORT_COUNT) {
          map::panels::airport_window(inner, game, state, static_cast<std::size_t>(kind.payload));
        }
        break;
      case PanelTag::Route:
        if (kind.payload <= UINT32_MAX) map::panels::route_window(inner, game, state, static_cast<uint32_t>(kind.payload));
        break;
      case PanelTag::Aircraft:
        if (kind.payload <= UINT32_MAX) {
          map::panels::aircraft_window(inner, game, state, static_cast<uint32_t>(kind.payload));
        }
        break;
    }
  });
}

void show(tk::Context& ctx, engine::state::GameState& game, UiState& state) {
  PanelState& panel = state.panel;
  drop_vanished(panel, game);

  const float available = tk::panels::available(ctx).width();
  float target = 0.0f;
  // The target is 0 in the compact layout, with nothing selected, or when the window is too
  // narrow. In that last case the selection is kept, so the panel slides back in once there is
  // room.
  if (!state.compact && panel.current) target = panel_width(*panel.current, available).value_or(0.0f);
  // Updated only while the panel is meant to be open; during closing, the last content and full
  // width stay in place.
  if (target > 0.0f) {
    panel.shown = panel.current;
    panel.shown_width = target;
  }

  // Runs before the early returns, so the width also animates towards 0 while the compact layout
  // is on. Below 1 point the slide counts as finished and the remembered content is let go.
  const float width = tk::animate_value(ctx, width_anim_id(), target, SLIDE_SECONDS);
  if (!(width >= 1.0f) || state.compact) {
    panel.shown.reset();
    return;
  }
  // Can happen when the compact layout has just dropped the content and the normal one returns
  // with nothing selected before the width has run down.
  if (!panel.shown) return;

  const PanelKind kind = *panel.shown;
  const float shown_width = panel.shown_width;
  const tk::panels::PanelSpec spec{
      .id = side_panel_id(),
      .side = tk::panels::Side::Right,
      .size = width,
      .frame = {.fill = FRAME_FILL, .stroke = {1.0f, FRAME_STROKE}, .rounding = {}, .inner_margin = tk::Margin::same(MARGIN)},
  };
  const std::optional<ScreenArea> screen =
      tk::panels::docked(ctx, spec, [&](tk::Ui& ui) { return panel_content(ui, game, state, kind, shown_width); });
  // Over the screen's own header, after the panel so it lies above the body.
  if (screen && screen_close_button(ctx, screen->content, screen->clip, tk::scroll_offset(ctx, body_scroll_id(kind))))
    panel.current.reset();
}

// A central area from (0, 0) to (400, 700) gives (4, 2) to (394, 634). The 66 points left at the
// bottom equal the dock's FLOAT_RISE, so the panel ends where the floating dock begins.
Rect compact_rect(const Rect& central) {
  return Rect::from_xyxy(central.min.x + 4.0f, central.min.y + 2.0f, central.max.x - 6.0f, central.max.y - 66.0f);
}

namespace {

// Used both for the drawn corners and for the inset of the opaque area; the two must match, or the
// cover could reach into a rounded corner.
constexpr float COMPACT_ROUND = 6.0f;

// Opaque inside its rounded corners: the map under it is not drawn there.
Rect compact_opaque(const Rect& rect) { return rect.shrink(COMPACT_ROUND); }

}  // namespace

// Makes the same tests as show_compact() and returns the same rectangle that it covers, but
// without changing the state: a vanished subject gives no cover here and is dropped there.
std::optional<Rect> compact_cover(const engine::state::GameState& game, const UiState& state, const Rect& central) {
  if (!state.compact || !state.panel.current || !kind_exists(*state.panel.current, game)) return std::nullopt;
  const Rect rect = compact_rect(central);
  if (!rect.is_positive()) return std::nullopt;
  return compact_opaque(rect);
}

void show_compact(tk::Context& ctx, engine::state::GameState& game, UiState& state, const Rect& central) {
  if (!state.compact) return;
  drop_vanished(state.panel, game);
  if (!state.panel.current) return;
  const PanelKind kind = *state.panel.current;
  const Rect rect = compact_rect(central);
  if (!rect.is_positive()) return;

  tk::floating::layer(ctx, {.id = kind_id("compact_panel", kind), .rect = rect}, [&](tk::Ui& ui) {
    ui.painter = ui.painter.with_clip_rect(rect);
    const tk::CornerRadius round = tk::CornerRadius::same(COMPACT_ROUND);
    ui.painter.rect_filled(rect, round, FRAME_FILL);
    tk::cover(ui.painter, compact_opaque(rect));
    // Moved in by half the stroke's width, so the whole line lies within the clip.
    ui.painter.rect_stroke(rect.shrink(0.5f), round, {1.0f, COMPACT_STROKE});
    const Rect inner = Rect::from_xyxy(rect.min.x + 12.0f, rect.min.y + 6.0f, rect.max.x - 12.0f, rect.max.y - 10.0f);
    tk::Ui c = ui.child(inner, tk::Layout::top_down(tk::Align::Min));
    c.painter = c.painter.with_clip_rect(inner);
    // The kind was copied above, so resetting the selection here leaves the body call below with a
    // valid kind for this last frame.
    if (title_row(c, title(kind, game))) state.panel.current.reset();
    body(c, game, state, kind);
  });
}

}  // namespace ui::panel

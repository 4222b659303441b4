// The Achievements screen: the title band with the medal filter, the
// Progress and Coming up panels, the medal wall (achievements_medals.cpp)
// and the level roadmap. Nothing here changes the game.
#include "ui/screens/achievements.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/format.hpp"
#include "engine/num.hpp"
#include "engine/state.hpp"
#include "engine/unlocks.hpp"
#include "ui/kit/hud.hpp"
#include "ui/kit/hud_caption.hpp"
#include "ui/kit/kit_figures.hpp"
#include "ui/kit/kit_frames.hpp"
#include "ui/kit/kit_gauges.hpp"
#include "ui/kit/kit_header.hpp"
#include "ui/kit/kit_segmented.hpp"
#include "ui/kit/kit_text.hpp"
#include "ui/kit/theme.hpp"
#include "ui/shell/ui_state.hpp"
#include "ui/tk/context.hpp"
#include "ui/tk/memory.hpp"
#include "ui/tk/painter.hpp"
#include "ui/tk/scroll.hpp"
#include "ui/tk/ui.hpp"

namespace ui::achievements {

namespace {

using engine::state::GameState;

// The title band.
constexpr std::string_view TITLE = "Achievements";
constexpr std::string_view SUBTITLE = "Medal wall · level roadmap";
using Choice = std::pair<Filter, std::string_view>;
constexpr std::array<Choice, 3> FILTER_ITEMS = {
    {{Filter::All, "All"}, {Filter::Unlocked, "Unlocked"}, {Filter::Locked, "Locked"}}};

// The stack of panels.
constexpr float HEADER_GAP = 4.0f;
constexpr float PANEL_GAP = 8.0f;
constexpr float HEIGHT_MARGIN = 20.0f;  // kept free above the window's bottom
constexpr float ROADMAP_SHARE = 0.38f;
constexpr float ROADMAP_MIN = 190.0f;
constexpr float ROADMAP_MAX = 262.0f;
// The wall never shows less than one whole row of medals, their texts
// included: a box lower than a tile cut the medals across the middle.
constexpr float WALL_MIN = WALL_CHROME + MEDAL_TILE_HEIGHT;
constexpr float STRIP_MIN = 100.0f;
constexpr float STRIP_SLACK = 2.0f;  // under the strip's scroll bar
constexpr std::size_t UPCOMING = 5;

// The Progress panel.
constexpr float PROGRESS_GAP = 22.0f;
constexpr float DIAL_SIZE = 56.0f;
constexpr float GAUGE_LABEL = 16.0f;  // the band under a labelled gauge
constexpr float LEVEL_SIZE = 18.0f;
constexpr float XP_SIZE = theme::TYPE_LABEL;
constexpr float BAR_GAP = 4.0f;
constexpr float BAR_WIDTH = 220.0f;
constexpr float BAR_MIN = 120.0f;  // narrower than this, the rewards take a row of their own
constexpr float BAR_HEIGHT = 8.0f;
constexpr float REWARDS_GAP = 10.0f;
constexpr float FIGURES_GAP = 16.0f;

// The Coming up panel.
constexpr float FEATURE_SIZE = theme::TYPE_NOTE;
constexpr float UNLOCK_SIZE = theme::TYPE_NOTE;

// The roadmap strip (offsets from the content's top-left).
constexpr float CARD_WIDTH = 150.0f;
constexpr float STRIP_HEIGHT = 176.0f;
constexpr float FIRST_NODE_X = 85.0f;
constexpr float NODE_Y = 24.0f;
constexpr float NODE_RADIUS = 17.0f;
constexpr float XP_Y = 48.0f;
constexpr float XP_CAPTION = 10.0f;
constexpr float LINES_Y = 70.0f;
constexpr float LINE_STEP = 16.0f;
constexpr float LINE_BOX = 14.0f;  // one line's height, its text's box included
constexpr float LINE_INSET = 8.0f;   // the icon, from the card's left edge
constexpr float LABEL_INSET = 16.0f; // the label, from the icon's left edge
constexpr float LINE_ICON = 11.0f;
constexpr float LINE_SIZE = theme::TYPE_SMALL;
constexpr float MORE_SIZE = theme::TYPE_CAPTION;
constexpr float CARD_RIGHT_ROOM = 4.0f;
constexpr float STRIP_BOTTOM = 4.0f;
constexpr std::size_t MAX_TYPES = 4;
constexpr std::size_t MAX_FEATURES = 3;
constexpr float CONNECTOR_WIDTH = 4.0f;
constexpr tk::Color32 CONNECTOR = theme::PANEL_BORDER_80;
constexpr float CONNECTOR_GLOW_WIDTH = 10.0f;
constexpr float CONNECTOR_GLOW = 0.1f;
constexpr float NODE_TOP_REACHED = 0.6f;
constexpr float NODE_TOP_AHEAD = 0.15f;
constexpr float NODE_BOTTOM_DARKEN = 0.6f;  // to 40 %
constexpr float NODE_BOTTOM_SHADE = 0.5f;
constexpr float NODE_EDGE_CURRENT = 2.2f;
constexpr float NODE_EDGE = 1.4f;
constexpr float NUMBER_SIZE = theme::TYPE_BODY;
constexpr float HALO_SIDE = 18.0f;
constexpr float HALO_ROUNDING = 7.7f;
constexpr float HALO_BLUR = 22.0f;
constexpr double HALO_HZ = 0.9;
constexpr float AHEAD_SHADE = 0.55f;  // the lines of levels not reached yet
constexpr double REPAINT_SECONDS = 0.05;
constexpr std::string_view SCROLLED_KEY = "ach_scrolled";

int64_t whole(double v) { return engine::num::trunc_to<int64_t>(v); }

}  // namespace

// ---- layout -----------------------------------------------------------------------------

float remaining_height(float available, float window_bottom, float top, float cursor_top) {
  return std::min(available, window_bottom - top - HEIGHT_MARGIN) - (cursor_top - top) - PANEL_GAP;
}

float roadmap_height(float remaining) { return std::clamp(ROADMAP_SHARE * remaining, ROADMAP_MIN, ROADMAP_MAX); }

float wall_height(float remaining, float roadmap) { return std::max(remaining - PANEL_GAP - roadmap, WALL_MIN); }

float roadmap_strip_height(float roadmap) { return std::max(roadmap - WALL_CHROME, STRIP_MIN); }

float roadmap_whole_height(float strip, float scroll_bar) { return WALL_CHROME + strip + scroll_bar + STRIP_SLACK; }

// ---- the roadmap's lines ------------------------------------------------------------------

namespace {

void add_capped(std::vector<RoadmapLine>& out, const std::vector<std::string_view>& names, LineKind kind,
                std::size_t cap) {
  for (std::size_t i = 0; i < std::min(names.size(), cap); ++i) out.push_back({kind, std::string(names[i])});
  if (names.size() > cap) {
    const std::size_t rest = names.size() - cap;
    out.push_back({LineKind::More, fmt::format("+{} more", rest), rest});
  }
}

}  // namespace

std::vector<RoadmapLine> roadmap_lines(const GameState& game, uint32_t level) {
  std::vector<RoadmapLine> out;
  add_capped(out, game.unlocked_types_at(level), LineKind::Aircraft, MAX_TYPES);
  add_capped(out, game.unlocked_feature_labels(level), LineKind::Feature, MAX_FEATURES);
  if (out.empty()) out.push_back({LineKind::Prestige, "Prestige"});
  return out;
}

std::vector<RoadmapLine> fit_roadmap_lines(const std::vector<RoadmapLine>& lines, std::size_t room) {
  room = std::max<std::size_t>(room, 1);
  if (lines.size() <= room) return lines;
  std::vector<RoadmapLine> out(lines.begin(), lines.begin() + std::ptrdiff_t(room - 1));
  std::size_t hidden = 0;
  for (auto it = lines.begin() + std::ptrdiff_t(room - 1); it != lines.end(); ++it) hidden += it->stands_for;
  // One count, not two in a row.
  while (!out.empty() && out.back().kind == LineKind::More) {
    hidden += out.back().stands_for;
    out.pop_back();
  }
  out.push_back({LineKind::More, fmt::format("+{} more", hidden), hidden});
  return out;
}

std::size_t roadmap_line_room(float view) {
  // Every line but the last needs its step; the last only its own box.
  const float below = view - LINES_Y - LINE_BOX;
  return below >= 0.0f ? std::size_t(std::floor(below / LINE_STEP)) + 1 : 0;
}

float roadmap_width() { return FIRST_NODE_X * 2.0f + CARD_WIDTH * float(LEVELS - 1); }

float node_x(uint32_t level) { return FIRST_NODE_X + CARD_WIDTH * float(std::max<uint32_t>(level, 1) - 1); }

float roadmap_start_offset(uint32_t level, float view) {
  const float most = std::max(roadmap_width() - view, 0.0f);
  const float wanted = std::clamp(node_x(level) - view / 2.0f, 0.0f, most);
  const float first_card = node_x(1) - CARD_WIDTH / 2.0f;
  if (wanted < first_card) return 0.0f;
  const float down = first_card + CARD_WIDTH * std::floor((wanted - first_card) / CARD_WIDTH);
  if (node_x(level) + CARD_WIDTH / 2.0f <= down + view) return down;
  // A narrow view at the strip's end: the next card's edge, or the end.
  return std::min(down + CARD_WIDTH, most);
}

// ---- the roadmap ----------------------------------------------------------------------------

namespace {

struct Strip {
  uint32_t level = 1;
  float progress = 0.0f;
  double time = 0.0;
  std::array<std::vector<RoadmapLine>, LEVELS> lines;
  float height = STRIP_HEIGHT;
};

Strip strip(const GameState& game, double time) {
  Strip s;
  s.level = game.airline_level();
  s.progress = engine::progression::level_progress(game.airline.xp);
  s.time = time;
  std::size_t most = 0;
  for (uint32_t n = 1; n <= LEVELS; ++n) {
    s.lines[n - 1] = roadmap_lines(game, n);
    most = std::max(most, s.lines[n - 1].size());
  }
  // A card with more lines than the strip holds makes it taller, not cut.
  s.height = std::max(STRIP_HEIGHT, LINES_Y + LINE_STEP * float(most) + STRIP_BOTTOM);
  return s;
}

void connector(const tk::Painter& p, float x, float y, float filled) {
  p.line_segment({x, y}, {x + CARD_WIDTH, y}, {CONNECTOR_WIDTH, CONNECTOR});
  if (!(filled > 0.0f)) return;
  const ImVec2 end{x + CARD_WIDTH * std::min(filled, 1.0f), y};
  p.line_segment({x, y}, end, {CONNECTOR_GLOW_WIDTH, hud::additive(theme::ACCENT_ORANGE, CONNECTOR_GLOW)});
  p.line_segment({x, y}, end, {CONNECTOR_WIDTH, theme::ACCENT_ORANGE});
}

void node(const tk::Painter& p, float x, float y, uint32_t n, const Strip& s) {
  const bool reached = n <= s.level;
  const bool current = n == s.level;
  const tk::Color32 colour = reached ? theme::ACCENT_ORANGE : theme::PANEL_BORDER;
  if (current) {
    const double wave = 0.5 + 0.5 * std::sin(2.0 * std::numbers::pi * HALO_HZ * s.time);
    const float strength = float(engine::num::clamp01(0.25 + 0.25 * wave));
    p.add(tk::RectShape{tk::Rect::from_center_size({x, y}, {HALO_SIDE, HALO_SIDE}),
                        tk::CornerRadius::same(HALO_ROUNDING), hud::additive(theme::ACCENT_ORANGE, strength), {},
                        HALO_BLUR});
  }
  const std::vector<ImVec2> hex = hud::hexagon(x, y, NODE_RADIUS);
  p.add(hud::gradient_poly(hex, tk::scale(colour, reached ? NODE_TOP_REACHED : NODE_TOP_AHEAD),
                           tk::scale(hud::darken(colour, NODE_BOTTOM_DARKEN), NODE_BOTTOM_SHADE), false));
  p.add(tk::closed_line(hex, {current ? NODE_EDGE_CURRENT : NODE_EDGE, reached ? theme::ORANGE_SOFT : theme::PANEL_BORDER}));
  p.text({x, y}, tk::Align2::center_center(), fmt::format("{}", n), tk::FontId{NUMBER_SIZE, theme::bold()},
         reached ? theme::TEXT_PRIMARY : theme::TEXT_MUTED);
}

void card_lines(const tk::Painter& p, float card_left, float top, const std::vector<RoadmapLine>& lines, bool reached) {
  const float shade = reached ? 1.0f : AHEAD_SHADE;
  const tk::Color32 text = reached ? theme::TEXT_PRIMARY : tk::scale(theme::TEXT_MUTED, AHEAD_SHADE);
  const float icon_x = card_left + LINE_INSET;
  const float label_x = icon_x + LABEL_INSET;
  const float room = card_left + CARD_WIDTH - CARD_RIGHT_ROOM - label_x;
  float y = top;
  for (const RoadmapLine& line : lines) {
    const float mid = y + LINE_ICON / 2.0f;
    if (line.kind == LineKind::More) {
      p.text({label_x, mid}, tk::Align2::left_center(), line.text, tk::FontId{MORE_SIZE, tk::FontFamily::proportional()},
             theme::TEXT_MUTED);
    } else {
      const Icon icon = line.kind == LineKind::Aircraft  ? Icon::Fleet
                        : line.kind == LineKind::Feature ? Icon::Achievements
                                                         : Icon::Sparkle;
      const tk::Color32 tint = line.kind == LineKind::Aircraft  ? theme::ACCENT_BLUE
                               : line.kind == LineKind::Feature ? theme::POSITIVE_GREEN
                                                                : theme::GOLD;
      icons::paint_icon(p, tk::Rect::from_min_size({icon_x, y}, {LINE_ICON, LINE_ICON}), icon, tk::scale(tint, shade));
      const auto galley = hud::fit_galley(p, line.text, tk::FontId{LINE_SIZE, theme::semibold()}, text, room);
      p.galley({label_x, mid - galley->size().y / 2.0f}, galley);
    }
    y += LINE_STEP;
  }
}

void level_card(const tk::Painter& p, ImVec2 origin, uint32_t n, const Strip& s) {
  const float x = origin.x + node_x(n);
  const float y = origin.y + NODE_Y;
  if (n < LEVELS) connector(p, x, y, n < s.level ? 1.0f : n == s.level ? s.progress : 0.0f);
  node(p, x, y, n, s);
  hud::paint_caps(p, x, origin.y + XP_Y, tk::Align2::center_center(),
                  fmt::format("{} XP", engine::fmt_int(int64_t(engine::progression::level_threshold(n)))), XP_CAPTION,
                  theme::semibold(), theme::TEXT_MUTED);
  card_lines(p, x - CARD_WIDTH / 2.0f, origin.y + LINES_Y, s.lines[n - 1], n <= s.level);
}

}  // namespace

namespace {

// Where the strip's view is lower than its tallest card, each card shows the
// lines that fit whole and counts the rest, rather than a line cut at the edge.
Strip fitted(const Strip& s, float view) {
  const std::size_t room = roadmap_line_room(view);
  if (room == 0) return s;  // not even one line: the strip scrolls instead
  Strip out = s;
  std::size_t most = 0;
  for (auto& lines : out.lines) {
    lines = fit_roadmap_lines(lines, room);
    most = std::max(most, lines.size());
  }
  out.height = std::min(s.height, LINES_Y + LINE_STEP * float(std::max<std::size_t>(most, 1) - 1) + LINE_BOX);
  return out;
}

void roadmap_strip(tk::Ui& ui, const Strip& whole, float height) {
  const tk::Id id = tk::Id::make("ach_roadmap");
  const float view = height - ui.spacing.scroll_bar_width;
  Strip cut;
  const bool squeezed = whole.height > view;
  if (squeezed) cut = fitted(whole, view);
  const Strip& s = squeezed ? cut : whole;
  // The first time, the strip opens on the airline's own level.
  const tk::Id scrolled = tk::Id::make(SCROLLED_KEY);
  if (!tk::temp_get<bool>(*ui.ctx, scrolled)) {
    tk::temp_insert(*ui.ctx, scrolled, true);
    const float view = ui.available_width();
    tk::set_scroll_offset(*ui.ctx, id, {roadmap_start_offset(s.level, view), 0.0f});
  }
  // The strip's box is reserved whole, so where the body scrolls its scroll
  // bar stays under the cards instead of following the body's visible edge.
  ui.allocate_ui_with_layout({ui.available_width(), height}, tk::Layout::top_down(tk::Align::Min), [&](tk::Ui& box) {
    box.set_min_size({box.available_width(), height});
    tk::scroll_area(box, id,
                    {.horizontal = true,
                     .vertical = true,
                     .auto_shrink_width = false,
                     .auto_shrink_height = false,
                     .max_height = height},
                    [&](tk::Ui& inner) {
                      const tk::Rect content =
                          inner.allocate_exact_size({roadmap_width(), s.height}, tk::Sense::hover()).first;
                      for (uint32_t n = 1; n <= LEVELS; ++n) {
                        // Left to right, so each connector lies under the node it leads to.
                        const float left = content.min.x + node_x(n) - CARD_WIDTH / 2.0f;
                        const tk::Rect card = tk::Rect::from_xyxy(left, content.min.y,
                                                                  left + CARD_WIDTH + CARD_WIDTH, content.max.y);
                        if (inner.is_rect_visible(card)) level_card(inner.painter, content.min, n, s);
                      }
                    });
  });
  tk::request_repaint_after(*ui.ctx, REPAINT_SECONDS);  // the current level's halo pulses
}

}  // namespace

void roadmap(tk::Ui& ui, const GameState& game, float height) {
  roadmap_strip(ui, strip(game, tk::input_time(*ui.ctx)), height);
}

// ---- panels ------------------------------------------------------------------------------------

namespace {

// What one frame shows, gathered before drawing.
struct Frame {
  Totals totals;
  uint32_t level = 1;
  float level_progress = 0.0f;
  uint64_t xp = 0;
  std::vector<std::pair<engine::design::Feature, std::string>> upcoming;  // the soonest, at most five
  Strip strip;
};

Frame gather(const GameState& game, double time) {
  Frame f;
  f.totals = totals(game);
  f.level = game.airline_level();
  f.level_progress = engine::progression::level_progress(game.airline.xp);
  f.xp = game.airline.xp;
  f.upcoming = game.upcoming_unlocks(UPCOMING);
  f.strip = strip(game, time);
  return f;
}

hud::HudPanel framed(std::string_view title, tk::Color32 accent, Icon icon, float min_height) {
  hud::HudPanel p = hud::panel(title, accent, icon);
  p.min_height = min_height;
  p.padding = theme::PANEL_PADDING;
  return p;
}

float share(const Totals& t) { return t.total > 0 ? float(t.earned) / float(t.total) : 0.0f; }

std::string xp_figure(double v) { return fmt::format("{} XP", engine::fmt_int(whole(v))); }
std::string cash_figure(double v) { return engine::fmt_money(whole(v)); }

// ---- Progress

// The rewards beside the level column when the bar keeps at least BAR_MIN,
// else under the row with the bar at its full width.
struct ProgressForm {
  bool one_row = false;
  float bar = BAR_WIDTH;
};

void level_column(tk::Ui& ui, const Frame& f, float bar) {
  ui.vertical([&](tk::Ui& col) {
    col.spacing.item_spacing.y = 0.0f;
    col.label(hud::caps(fmt::format("Level {}", f.level), LEVEL_SIZE).with_color(theme::TEXT_PRIMARY));
    col.label(hud::regular_text(fmt::format("{} XP", engine::fmt_int(whole(double(f.xp)))), XP_SIZE,
                                theme::TEXT_MUTED));
    col.add_space(BAR_GAP);
    hud::progress_bar(col, share(f.totals), theme::GOLD, bar, BAR_HEIGHT);
  });
}

void rewards_column(tk::Ui& ui, const Frame& f) {
  ui.vertical([&](tk::Ui& col) {
    col.label(hud::caps("Rewards earned", theme::TYPE_CAPTION_SMALL).with_color(theme::TEXT_MUTED));
    col.horizontal([&](tk::Ui& row) {
      row.spacing.item_spacing.x = FIGURES_GAP;
      hud::animated_number(row, std::string_view("ach_xp"), double(f.totals.xp), xp_figure);
      hud::animated_number(row, std::string_view("ach_cash"), double(f.totals.cash), cash_figure);
    });
  });
}

// The width the rewards column takes once its figures have settled.
float rewards_width(const tk::Painter& p, const Frame& f) {
  const hud::NumberStyle style = hud::NumberStyle::defaults();
  const auto width = [&](const std::string& s) { return p.layout_no_wrap(s, {style.size, style.family}, style.colour)->size().x; };
  const float figures = width(xp_figure(double(f.totals.xp))) + FIGURES_GAP + width(cash_figure(double(f.totals.cash)));
  return std::max(figures, hud::caps_width(p, "Rewards earned", theme::TYPE_CAPTION_SMALL, theme::semibold()));
}

ProgressForm progress_form(const tk::Painter& p, const Frame& f, float content_width) {
  const float others = DIAL_SIZE * 2.0f + PROGRESS_GAP * 3.0f + REWARDS_GAP;
  const float bar = content_width - others - rewards_width(p, f);
  if (bar >= BAR_MIN) return {true, std::min(bar, BAR_WIDTH)};
  return {false, BAR_WIDTH};
}

void progress_panel(tk::Ui& ui, const Frame& f) {
  framed("Progress", theme::GOLD, Icon::Medal, 0.0f).show(ui, [&](tk::Ui& body) {
    const ProgressForm form = progress_form(body.painter, f, body.available_width());
    // The row is as tall as its gauges, the items centred in it.
    const float interact = body.spacing.interact_size.y;
    body.spacing.interact_size.y = DIAL_SIZE + GAUGE_LABEL;
    body.horizontal([&](tk::Ui& row) {
      row.spacing.interact_size.y = interact;
      row.spacing.item_spacing.x = PROGRESS_GAP;
      hud::radial_gauge_text(row, share(f.totals), fmt::format("{}/{}", f.totals.earned, f.totals.total), "Unlocked",
                             theme::GOLD, DIAL_SIZE);
      hud::level_ring(row, f.level, f.level_progress, DIAL_SIZE);
      level_column(row, f, form.bar);
      if (form.one_row) {
        row.add_space(REWARDS_GAP);
        rewards_column(row, f);
      }
    });
    body.spacing.interact_size.y = interact;
    if (!form.one_row) rewards_column(body, f);
  });
}

// ---- Coming up

// A feature's row: its label and rule side by side, or the rule under the
// label (wrapping there) when the two do not fit one line.
bool upcoming_one_line(const tk::Painter& p, float spacing, float width, std::string_view label, const std::string& text) {
  const float name_w = hud::caps_width(p, label, FEATURE_SIZE, theme::bold());
  const float how_w = p.layout_no_wrap(text, {UNLOCK_SIZE, tk::FontFamily::proportional()}, theme::TEXT_MUTED)->size().x;
  return name_w + spacing + how_w <= width;
}

void upcoming_panel(tk::Ui& ui, const Frame& f) {
  framed("Coming up", theme::ACCENT_BLUE, Icon::Lock, 0.0f).show(ui, [&](tk::Ui& body) {
    for (const auto& [feature, text] : f.upcoming) {
      const std::string_view label = engine::unlocks::feature_label(feature);
      const tk::RichText name = hud::caps_bold(label, FEATURE_SIZE).with_color(theme::TEXT_PRIMARY);
      const tk::RichText how = hud::regular_text(text, UNLOCK_SIZE, theme::TEXT_MUTED);
      if (upcoming_one_line(body.painter, body.spacing.item_spacing.x, body.available_width(), label, text)) {
        body.horizontal([&](tk::Ui& row) {
          row.label(name);
          row.label(how);
        });
      } else {
        body.label(name);
        body.label(how);
      }
    }
  });
}

// ---- the title band

void filter_selector(tk::Ui& slot, Filter& filter) {
  hud::segmented(slot, "ach_filter", filter, std::span<const Choice>(FILTER_ITEMS));
}

// Whether the filter fits in the title band beside the title.
bool filter_in_band(const tk::Ui& ui) {
  const float width = hud::segmented_width(ui.painter, std::span<const Choice>(FILTER_ITEMS));
  return hud::header_slot_fits(ui.painter, ui.available_width(), TITLE, width,
                               hud::header_detail::in_side_panel(*ui.ctx));
}

}  // namespace

void show(tk::Ui& ui, GameState& game, UiState& state) {
  state.tab_request.reset();  // the screen has no tabs to open at launch
  Filter& filter = state.achievements.filter;
  const Frame f = gather(game, tk::input_time(*ui.ctx));
  const bool in_band = filter_in_band(ui);
  hud::screen_header(ui, Icon::Trophy, TITLE, SUBTITLE, [&](tk::Ui& slot) {
    if (in_band) filter_selector(slot, filter);
  });
  // Where the band has no room beside the title, the filter stands under it.
  if (!in_band) {
    ui.horizontal([&](tk::Ui& row) { row.right_to_left([&](tk::Ui& right) { filter_selector(right, filter); }); });
  }
  ui.add_space(HEADER_GAP);
  const float top = ui.cursor.min.y;
  const float available = ui.available_size().y;
  // The bottom the player sees: the window's, or the side panel's or compact
  // window's body where it ends above the dock (the window's own bottom
  // would put the roadmap under the dock).
  const float bottom = std::min(ui.ctx->screen_rect.max.y, ui.painter.clip.max.y);
  progress_panel(ui, f);
  ui.add_space(PANEL_GAP);
  if (!f.upcoming.empty()) {
    upcoming_panel(ui, f);
    ui.add_space(PANEL_GAP);
  }
  const float rest = remaining_height(available, bottom, top, ui.cursor.min.y);
  // The roadmap holds its tallest card whole, whatever its share of the
  // height: where the window is too low for that and a whole row of medals,
  // the body scrolls rather than cut either.
  const float road =
      std::max(roadmap_height(rest), roadmap_whole_height(f.strip.height, ui.spacing.scroll_bar_width));
  const float wall = wall_height(rest, road);
  framed("Medal wall", theme::ACCENT_ORANGE, Icon::Trophy, wall).show(ui, [&](tk::Ui& body) {
    medal_wall(body, game, filter, wall);
  });
  ui.add_space(PANEL_GAP);
  framed("Level roadmap", theme::ACCENT_BLUE, Icon::Rocket, road).show(ui, [&](tk::Ui& body) {
    roadmap_strip(body, f.strip, roadmap_strip_height(road));
  });
}

}  // namespace ui::achievements

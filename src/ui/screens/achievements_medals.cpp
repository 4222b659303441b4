// The medal wall: which medals the filter lists, their tier, icon and texts,
// the painted hexagonal medal, and the scrolling grid of medal tiles.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "engine/format.hpp"
#include "engine/num.hpp"
#include "engine/state.hpp"
#include "engine/text.hpp"
#include "ui/kit/hud.hpp"
#include "ui/kit/kit_text.hpp"
#include "ui/kit/kit_tooltip.hpp"
#include "ui/kit/theme.hpp"
#include "ui/screens/achievements.hpp"
#include "ui/tk/anim.hpp"
#include "ui/tk/context.hpp"
#include "ui/tk/painter.hpp"
#include "ui/tk/scroll.hpp"
#include "ui/tk/ui.hpp"

namespace ui::achievements {

namespace {

using engine::state::GameState;

// Tiers.
constexpr uint64_t CASH_PER_POINT = 10'000;
// Scores compare as XP plus one point for each CASH_PER_POINT of cash, and each bound belongs to
// the higher tier. 300 XP with 1,000,000 cash scores 300 + 100 = 400, which is already silver.
constexpr uint64_t SILVER_FROM = 400;
constexpr uint64_t GOLD_FROM = 1'500;
constexpr TierColours BRONZE{tk::Color32::from_rgb(232, 154, 92), tk::Color32::from_rgb(132, 69, 28)};
constexpr TierColours SILVER{tk::Color32::from_rgb(230, 238, 248), tk::Color32::from_rgb(108, 124, 150)};
constexpr TierColours GOLD{tk::Color32::from_rgb(255, 215, 106), tk::Color32::from_rgb(168, 106, 20)};

// The medal, in fractions of its radius unless said.
constexpr float INNER = 0.8f;
// One pulse takes 1 / 0.4 = 2.5 seconds.
constexpr double PULSE_HZ = 0.4;
constexpr float GLOW_BASE = 0.16f;
constexpr float GLOW_PULSE = 0.10f;
constexpr float GLOW_HOVER = 0.15f;
constexpr float GLOW_ROUNDING = 7.7f;  // points
constexpr float GLOW_BLUR = 22.0f;     // points
constexpr float OUTLINE = 1.5f;
constexpr float OUTLINE_WHITEN = 0.5f;
constexpr float FACE_TOP_DIM = 0.35f;     // the face's top: the dark colour at 65 %
constexpr float FACE_BOTTOM_DIM = 0.45f;  // its bottom: the light colour at 55 %
constexpr float FACE_OUTLINE = 1.0f;
constexpr float FACE_OUTLINE_SHADE = 0.8f;
constexpr float HIGHLIGHT_WIDTH = 2.0f;
// Offsets from the medal's centre with y growing downwards, so both ends lie in the upper left. At
// radius 32 the stroke runs from (-17.6, -11.2) to (-3.2, -22.4).
const ImVec2 HIGHLIGHT_FROM{-0.55f, -0.35f};
const ImVec2 HIGHLIGHT_TO{-0.1f, -0.7f};
constexpr float HIGHLIGHT_WHITE = 0.45f;
constexpr float ICON_SIDE = 0.8f;
constexpr float ICON_WHITEN = 0.35f;
// A locked medal: dark, thin blue-grey edges, a dim icon, whatever its tier.
constexpr tk::Color32 LOCKED_FILL = theme::APP_BACKGROUND_90;
constexpr tk::Color32 LOCKED_EDGE = theme::PANEL_BORDER_90;
constexpr float LOCKED_EDGE_WIDTH = 1.3f;
constexpr tk::Color32 LOCKED_FACE = theme::SHADOW_35;
constexpr tk::Color32 LOCKED_FACE_EDGE = theme::PANEL_BORDER_50;
constexpr tk::Color32 LOCKED_ICON = theme::TEXT_MUTED_35;
constexpr float LOCKED_ICON_SIDE = 0.7f;

// The wall and its tiles (offsets from the tile's top).
constexpr float COLUMN_WIDTH = 176.0f;
// Tiles are clipped to this height, so the lowest line, centred at NUMBERS_Y, has to fit inside
// it.
constexpr float TILE_HEIGHT = MEDAL_TILE_HEIGHT;
constexpr float WALL_BOX_MIN = 60.0f;
constexpr float RAIL_WIDTH = 2.0f;
constexpr float RAIL_INSET = 2.0f;
// The colour channels are already multiplied by the alpha, so none of them may exceed 150.
constexpr tk::Color32 RAIL = tk::Color32::from_rgba_premultiplied(12, 22, 38, 150);
constexpr float HOVER_EASE = 0.15f;
constexpr float MEDAL_RADIUS = 32.0f;
constexpr float MEDAL_Y = 44.0f;
constexpr float LIFT = 3.0f;
constexpr float TITLE_Y = 88.0f;
constexpr float TITLE_SIZE = theme::TYPE_BODY_SMALL;
constexpr float SECOND_Y = 106.0f;  // the date, or "LOCKED"
constexpr float DATE_SIZE = 11.5f;
constexpr float LOCKED_SIZE = theme::TYPE_CAPTION_SMALL;
constexpr float THIRD_Y = 124.0f;  // the reward, or the description
constexpr float REWARD_SIZE = 11.5f;
constexpr float DESCRIPTION_SIZE = theme::TYPE_CAPTION;
// The limit includes the three dots: a longer description keeps 25 characters of its own.
constexpr std::size_t DESCRIPTION_CHARS = 28;
constexpr float TRACK_TOP = 139.5f;
constexpr float TRACK_HEIGHT = 5.0f;
constexpr float TRACK_ROUNDING = 2.5f;
// Taken off the tile's whole width, not off each side: a tile 176 wide gets a track of 132.
constexpr float TRACK_INSET = 44.0f;
constexpr float TRACK_MIN = 40.0f;
constexpr tk::Color32 TRACK = theme::PANEL_BORDER_70;
constexpr float NUMBERS_Y = 154.0f;
constexpr float NUMBERS_SIZE = 10.0f;
constexpr float TEXT_INSET = 6.0f;  // kept free at the tile's sides
// Seconds between repaints while an earned medal is in view, which gives about 50 steps to a
// 2.5-second pulse.
constexpr double PULSE_REPAINT = 0.05;

tk::Color32 locked_caption() { return theme::with_alpha(theme::TEXT_MUTED, 0.7f); }
tk::Color32 locked_description() { return theme::with_alpha(theme::TEXT_MUTED, 0.8f); }

bool starts(std::string_view id, std::string_view prefix) { return id.starts_with(prefix); }

}  // namespace

// ---- progress ------------------------------------------------------------------------

Totals totals(const GameState& game) {
  // Sums the rewards by walking the achievement table rather than the game's own list, so an
  // earned id that is not in the table adds nothing. The sums saturate at the type's limit instead
  // of wrapping round.
  Totals t;
  for (const Achievement& row : engine::progression::ACHIEVEMENTS) {
    if (!game.has_achievement(row.id)) continue;
    ++t.earned;
    t.xp = engine::num::add_sat(t.xp, row.xp);
    t.cash = engine::num::add_sat_i64(t.cash, row.cash);
  }
  return t;
}

// ---- texts -----------------------------------------------------------------------------

std::string truncate(std::string_view text, std::size_t max_chars) {
  // The length is counted in characters, not bytes, so accented text is neither cut too early nor
  // split inside a character.
  if (engine::text::char_count(text) <= max_chars) return std::string(text);
  // The dots take three characters of the limit, so 28 keeps 25. Below 3 the subtraction would
  // wrap round, so nothing is kept and the dots stand alone.
  const std::size_t keep = max_chars >= 3 ? max_chars - 3 : 0;
  return fmt::format("{}...", engine::text::take_chars(text, keep));
}

std::string reward_line(uint64_t xp, int64_t cash) {
  // A part that is zero is left out, but with both at zero the line still reads "+0 XP" rather
  // than being empty. Negative cash counts as present and is shown.
  if (xp > 0 && cash != 0) return fmt::format("+{} XP · {}", xp, engine::fmt_money(cash));
  if (cash == 0) return fmt::format("+{} XP", xp);
  return engine::fmt_money(cash);
}

std::string tooltip_reward(uint64_t xp, int64_t cash) {
  return fmt::format("Reward: {} XP, {}", xp, engine::fmt_money(cash));
}

std::string measure_text(double current, double target) {
  return fmt::format("{} / {}", engine::fmt_int(engine::num::round_i64(current)),
                     engine::fmt_int(engine::num::round_i64(target)));
}

// Written as a negation so that a NaN target also ends here, along with zero and negative ones,
// before the division. The result stays within 0 to 1, so progress past the target fills the track
// and does not overrun it.
float measure_fraction(double current, double target) {
  if (!(target > 0.0)) return 0.0f;
  return float(engine::num::clamp01(current / target));
}

// ---- medals ---------------------------------------------------------------------------------

Icon badge_icon(std::string_view id) {
  if (id.size() < 3) return Icon::Medal;
  if (starts(id, "pax")) return Icon::Market;
  // Families of medals are matched by prefix and single ones by their whole id. A new id that fits
  // no test here falls through to the plain medal at the end.
  if (starts(id, "flights") || id == "first_flight" || starts(id, "fleet") || id == "widebody" || id == "superjumbo")
    return Icon::Fleet;
  if (starts(id, "routes") || id == "intercontinental") return Icon::Routes;
  if (starts(id, "cash") || id == "profit_day") return Icon::Finance;
  if (starts(id, "rep")) return Icon::Achievements;
  if (starts(id, "level")) return Icon::Rocket;
  if (id == "freighter") return Icon::Cargo;
  if (starts(id, "research")) return Icon::Research;
  if (id == "ontime_95") return Icon::Clock;
  if (id == "bases_3") return Icon::Headquarters;
  return Icon::Medal;
}

Tier tier(uint64_t xp, int64_t cash) {
  // Cash of zero or less must be caught before the cast: a negative amount turned unsigned would
  // become huge and make the medal gold. The division drops the remainder, so 259,000 gives 25
  // points.
  const uint64_t from_cash = cash > 0 ? uint64_t(cash) / CASH_PER_POINT : 0;
  const uint64_t score = engine::num::add_sat(xp, from_cash);
  if (score >= GOLD_FROM) return Tier::Gold;
  if (score >= SILVER_FROM) return Tier::Silver;
  return Tier::Bronze;
}

TierColours tier_colours(Tier t) {
  switch (t) {
    case Tier::Gold: return GOLD;
    case Tier::Silver: return SILVER;
    // Bronze leaves the switch and shares the return below it, which also covers a value outside
    // the enum.
    case Tier::Bronze: break;
  }
  return BRONZE;
}

// The pointers refer to the rows of the achievement table itself, so the list owns nothing and
// keeps the table's order.
std::vector<const Achievement*> filtered_medals(Filter filter, const GameState& game) {
  std::vector<const Achievement*> out;
  out.reserve(engine::progression::ACHIEVEMENT_COUNT);
  for (const Achievement& row : engine::progression::ACHIEVEMENTS) {
    const bool earned = game.has_achievement(row.id);
    // For the two narrower filters the comparison asks whether the wish matches the fact: Unlocked
    // gives true == earned, Locked gives false == earned.
    if (filter == Filter::All || (filter == Filter::Unlocked) == earned) out.push_back(&row);
  }
  return out;
}

// A linear search that returns the first match. An empty result means "not earned", and medal_tile
// uses it for exactly that as well as for the date.
std::optional<uint64_t> earned_minute(const GameState& game, std::string_view id) {
  for (const auto& [earned_id, minute] : game.achievements)
    if (earned_id == id) return minute;
  return std::nullopt;
}

std::size_t medal_columns(float width) {
  // The negated test also sends a NaN width to one column, before the conversion to an integer.
  // Otherwise the quotient is rounded down: 704 gives 4 columns, 700 gives 3. The result is at
  // least 1 because the callers divide by it.
  if (!(width >= COLUMN_WIDTH)) return 1;
  return std::max<std::size_t>(1, std::size_t(width / COLUMN_WIDTH));
}

// Builds the medal from back to front, so the order of the push_back calls is the order of the
// layers. It paints nothing itself; paint_badge hands the shapes to the painter in the same order.
std::vector<tk::Shape> badge_shapes(const tk::Painter& painter, float x, float y, float r, Icon icon, bool earned,
                                    TierColours colours, float hover, double time) {
  std::vector<tk::Shape> out;
  const std::vector<ImVec2> outer = hud::hexagon(x, y, r);
  const std::vector<ImVec2> inner = hud::hexagon(x, y, INNER * r);
  // The side is a fraction of the radius, not of the diameter: 0.8 at radius 32 gives an icon box
  // of 25.6.
  auto add_icon = [&](float side, tk::Color32 colour) {
    const tk::Rect box = tk::Rect::from_center_size({x, y}, {side * r, side * r});
    for (tk::Shape& s : icons::icon_shapes(painter, box, icon, colour)) out.push_back(std::move(s));
  };
  // A locked medal uses neither the tier colours nor the hover nor the time, so it looks the same
  // in each frame and asks for no repaint.
  if (!earned) {
    out.push_back(tk::convex_polygon(outer, LOCKED_FILL, {LOCKED_EDGE_WIDTH, LOCKED_EDGE}));
    out.push_back(tk::convex_polygon(inner, LOCKED_FACE, {FACE_OUTLINE, LOCKED_FACE_EDGE}));
    add_icon(LOCKED_ICON_SIDE, LOCKED_ICON);
    return out;
  }
  // Moves the sine from -1..1 to 0..1. At time 0 it is 0.5, and it peaks a quarter of a period
  // later, at 0.625 seconds.
  const float s = float(0.5 + 0.5 * std::sin(2.0 * std::numbers::pi * PULSE_HZ * time));
  const float a = std::clamp(GLOW_BASE + GLOW_PULSE * s + GLOW_HOVER * hover, 0.0f, 1.0f);
  // The glow goes first so that the hexagons cover its middle. Its rectangle is only one radius
  // wide, and the blur carries the light out past the edge.
  out.push_back(tk::RectShape{tk::Rect::from_center_size({x, y}, {r, r}), tk::CornerRadius::same(GLOW_ROUNDING),
                              hud::additive(colours.light, a), {}, GLOW_BLUR});
  out.push_back(hud::gradient_poly(outer, colours.light, colours.dark, false));
  out.push_back(tk::closed_line(outer, {OUTLINE, hud::lighten(colours.light, OUTLINE_WHITEN)}));
  // The face shades the opposite way to the rim, from the dimmed dark colour at the top to the
  // dimmed light one at the bottom, which sets the two hexagons apart.
  out.push_back(hud::gradient_poly(inner, hud::darken(colours.dark, FACE_TOP_DIM),
                                   hud::darken(colours.light, FACE_BOTTOM_DIM), false));
  out.push_back(tk::closed_line(inner, {FACE_OUTLINE, tk::scale(colours.light, FACE_OUTLINE_SHADE)}));
  out.push_back(tk::line_segment({x + HIGHLIGHT_FROM.x * r, y + HIGHLIGHT_FROM.y * r},
                                 {x + HIGHLIGHT_TO.x * r, y + HIGHLIGHT_TO.y * r},
                                 {HIGHLIGHT_WIDTH, theme::with_alpha(tk::WHITE, HIGHLIGHT_WHITE)}));
  add_icon(ICON_SIDE, hud::lighten(colours.light, ICON_WHITEN));
  return out;
}

void paint_badge(const tk::Painter& painter, float x, float y, float r, Icon icon, bool earned, TierColours colours,
                 float hover, double time) {
  for (const tk::Shape& s : badge_shapes(painter, x, y, r, icon, earned, colours, hover, time)) painter.add(s);
}

// ---- the wall ------------------------------------------------------------------------------

namespace {

void centred(const tk::Painter& p, float cx, float y, std::string_view text, float size, const tk::FontFamily& family,
             tk::Color32 colour) {
  p.text({cx, y}, tk::Align2::center_center(), text, tk::FontId{size, family}, colour);
}

void medal_tooltip(tk::Context& ctx, const Achievement& row) {
  hud::show_tooltip(ctx, {.caption = std::string(row.title),
                          .rows = {{std::string(row.description), theme::TEXT_PRIMARY},
                                   {tooltip_reward(row.xp, row.cash), theme::GOLD}},
                          .accent = theme::ACCENT_ORANGE});
}

void earned_texts(const tk::Painter& p, float cx, float y0, const Achievement& row, uint64_t minute) {
  centred(p, cx, y0 + SECOND_Y, engine::time::date_string(minute), DATE_SIZE, theme::semibold(),
          theme::POSITIVE_GREEN);
  centred(p, cx, y0 + THIRD_Y, reward_line(row.xp, row.cash), REWARD_SIZE, theme::semibold(), theme::GOLD);
}

void locked_texts(const tk::Painter& p, const tk::Rect& tile, const Achievement& row, const GameState& game) {
  const float cx = tile.center().x, y0 = tile.min.y;
  centred(p, cx, y0 + SECOND_Y, "LOCKED", LOCKED_SIZE, theme::bold(), locked_caption());
  centred(p, cx, y0 + THIRD_Y, truncate(row.description, DESCRIPTION_CHARS), DESCRIPTION_SIZE, theme::semibold(),
          locked_description());
  const std::optional<std::pair<double, double>> measure = game.achievement_progress(row.id);
  if (!measure) return;
  // Half the track's width, since the track is laid out from the tile's centre. Tiles narrower
  // than 84 get the minimum of 40 instead.
  const float b = std::max(tile.width() - TRACK_INSET, TRACK_MIN) / 2.0f;
  const tk::Rect track = tk::Rect::from_xyxy(cx - b, y0 + TRACK_TOP, cx + b, y0 + TRACK_TOP + TRACK_HEIGHT);
  p.rect_filled(track, tk::CornerRadius::same(TRACK_ROUNDING), TRACK);
  const float f = measure_fraction(measure->first, measure->second);
  // With no progress the fill is left out, as a rounded rectangle of no width has nothing to show.
  // At a fraction of 0.25 on a track of 132 the fill is 33 wide.
  if (f > 0.0f) {
    p.rect_filled(tk::Rect::from_xyxy(track.min.x, track.min.y, track.min.x + 2.0f * b * f, track.max.y),
                  tk::CornerRadius::same(TRACK_ROUNDING), theme::ACCENT_ORANGE);
  }
  centred(p, cx, y0 + NUMBERS_Y, measure_text(measure->first, measure->second), NUMBERS_SIZE, theme::semibold(),
          theme::TEXT_MUTED);
}

void medal_tile(tk::Ui& ui, const tk::Rect& tile, const Achievement& row, const GameState& game, double time) {
  // The id comes from the achievement, not from its place in the grid, so the hover state stays
  // with its medal when the filter or the column count changes.
  const tk::Id id = ui.id.with(std::pair<std::string_view, std::string_view>("badge", row.id));
  const tk::Response r = ui.interact(tile, id, tk::Sense::hover());
  // Runs before the visibility test, so a tile scrolled out of view goes on easing back and does
  // not return half lifted.
  const float hover = tk::animate_bool(*ui.ctx, id.with("hv"), r.hovered, HOVER_EASE);
  if (!ui.is_rect_visible(tile)) return;
  // Keeps the glow and the texts of one tile from spilling over its neighbours, within whatever
  // clip the scroll area already set.
  const tk::Painter p = ui.painter.with_clip_rect(ui.painter.clip.intersect(tile));
  const std::optional<uint64_t> minute = earned_minute(game, row.id);
  const float cx = tile.center().x, y0 = tile.min.y;
  paint_badge(p, cx, y0 + MEDAL_Y - LIFT * hover, MEDAL_RADIUS, badge_icon(row.id), minute.has_value(),
              tier_colours(tier(row.xp, row.cash)), hover, time);
  // A title wider than the tile is cut rather than run into its neighbour.
  const tk::FontId title_font{TITLE_SIZE, theme::bold()};
  const tk::Color32 title_colour = minute ? theme::TEXT_PRIMARY : theme::TEXT_MUTED;
  const auto galley = hud::fit_galley(p, row.title, title_font, title_colour, tile.width() - 2.0f * TEXT_INSET);
  // A galley is placed by its top left corner, so half its size is taken off to centre it on the
  // tile's title point.
  p.galley({cx - galley->size().x / 2.0f, y0 + TITLE_Y - galley->size().y / 2.0f}, galley);
  if (minute) earned_texts(p, cx, y0, row, *minute);
  else locked_texts(p, tile, row, game);
  if (r.hovered) medal_tooltip(*ui.ctx, row);
}

void grid(tk::Ui& ui, const GameState& game, const std::vector<const Achievement*>& list) {
  const float w = ui.available_width();
  const std::size_t columns = medal_columns(w);
  // The columns share the whole width, so tiles grow beyond COLUMN_WIDTH: 800 gives 4 columns of
  // 200 each.
  const float tile_w = w / float(columns);
  // Rounds up so that a last, partly filled row counts: 10 medals in 4 columns need 3 rows. An
  // empty list needs none.
  const std::size_t rows = (list.size() + columns - 1) / columns;
  // The full height is claimed before any tile is drawn. Tiles out of view skip their painting,
  // yet the scroll area still learns the real length.
  const tk::Rect area = ui.allocate_exact_size({w, float(rows) * TILE_HEIGHT}, tk::Sense::hover()).first;
  // Read once for the whole grid, so that the medals pulse in step.
  const double time = tk::input_time(*ui.ctx);
  bool earned_shown = false;
  for (std::size_t i = 0; i < list.size(); ++i) {
    // The remainder is the column and the quotient the row: with 4 columns, medal 5 lands in
    // column 1 of row 1, counted from 0.
    const float x = area.min.x + float(i % columns) * tile_w;
    const float y = area.min.y + float(i / columns) * TILE_HEIGHT;
    const tk::Rect tile = tk::Rect::from_min_size({x, y}, {tile_w, TILE_HEIGHT});
    medal_tile(ui, tile, *list[i], game, time);
    earned_shown = earned_shown || (ui.is_rect_visible(tile) && game.has_achievement(list[i]->id));
  }
  // Earned medals glow in a slow pulse.
  if (earned_shown) tk::request_repaint_after(*ui.ctx, PULSE_REPAINT);
}

}  // namespace

void medal_wall(tk::Ui& ui, const GameState& game, Filter filter, float height) {
  const float box_h = std::max(height - WALL_CHROME, WALL_BOX_MIN);
  ui.allocate_ui_with_layout({ui.available_width(), box_h}, tk::Layout::top_down(tk::Align::Min), [&](tk::Ui& box) {
    // Holds the box at its full height even when the filter leaves few medals or none.
    box.set_min_size({box.available_width(), box_h});
    // The list is built once per frame and shared by the rail's test and the grid, so both count
    // the same medals.
    const std::vector<const Achievement*> list = filtered_medals(filter, game);
    // Where the grid runs past the box, the scroll bar's rail is drawn the
    // box's height, so the short grab reads as a place in the list.
    const std::size_t columns = medal_columns(box.available_width());
    const std::size_t rows = (list.size() + columns - 1) / columns;
    if (float(rows) * TILE_HEIGHT > box_h) {
      const tk::Rect area = box.available_rect_before_wrap();
      const float x = area.max.x - box.spacing.scroll_bar_width / 2.0f;
      box.painter.rect_filled(tk::Rect::from_xyxy(x - RAIL_WIDTH / 2.0f, area.min.y + RAIL_INSET, x + RAIL_WIDTH / 2.0f,
                                                  area.min.y + box_h - RAIL_INSET),
                              tk::CornerRadius::same(RAIL_WIDTH / 2.0f), RAIL);
    }
    // The id does not depend on the filter, so the scroll state is shared by all three lists. With
    // shrinking off, a short list still fills the box.
    tk::scroll_area(box, tk::Id::make("ach_wall"),
                    {.vertical = true, .auto_shrink_width = false, .auto_shrink_height = false, .max_height = box_h},
                    [&](tk::Ui& inner) { grid(inner, game, list); });
  });
}

}  // namespace ui::achievements

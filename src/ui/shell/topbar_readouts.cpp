// The top bar's read-outs: identity, level, reputation, cash, fuel, the bell,
// the dividers between them and the identity plate.
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include <fmt/format.h>

#include "data/airports.hpp"
#include "engine/format.hpp"
#include "engine/num.hpp"
#include "engine/progression.hpp"
#include "engine/state.hpp"
#include "engine/text.hpp"
#include "ui/kit/crest.hpp"
#include "ui/kit/hud.hpp"
#include "ui/kit/hud_caption.hpp"
#include "ui/kit/kit_button.hpp"
#include "ui/kit/kit_figures.hpp"
#include "ui/kit/kit_gauges.hpp"
#include "ui/kit/kit_text.hpp"
#include "ui/kit/theme.hpp"
#include "ui/shell/topbar.hpp"
#include "ui/shell/topbar_private.hpp"

namespace ui::topbar {

using tk::Color32;
using tk::Rect;

namespace {

// Draws the read-outs of the top bar and computes what they show. Small helpers turn the game
// state into values, texts and colours; each drawing function then allocates its space in the row,
// paints into it if visible, attaches the hover text and returns the rectangle it took. The game
// is read and not changed; the bell's click flips `notifications_open` in the UI state, and the
// cash figure's animation is kept under its own id. Widths and gaps used here are counted again in
// topbar_fit.cpp, so a changed size must be changed in both places.
constexpr float NAME_SIZE = 18.0f;
constexpr float SUB_SIZE = theme::TYPE_CAPTION;
constexpr float CAPTION_SIZE = theme::TYPE_CAPTION_SMALL;
constexpr float MIN_NAME_LIMIT = 80.0f;
constexpr float CASH_SIZE = 25.0f;
constexpr Color32 BADGE_OUTLINE = Color32::from_rgb(246, 152, 149);  // the unread badge's edge

}  // namespace

// ---- layout helpers shared by the bar's files ----

void gap(tk::Ui& row, float amount) {
  // A region's used rectangle starts out empty; growing it by a bare point
  // would give it an unbounded height, so a gap before the first item only
  // moves the cursor.
  if (!std::isfinite(row.min_rect.min.y)) {
    // A right-to-left row places its next item at the cursor's right edge, so the gap is taken
    // from that side.
    if (row.layout.main_dir == tk::Direction::RightToLeft) row.cursor.max.x -= amount;
    else row.cursor.min.x += amount;
    return;
  }
  row.add_space(amount);
}

// Only reserves the space: the caller paints into the returned rectangle and hangs its hover text
// on the response.
tk::Response block(tk::Ui& row, float width) {
  return row.allocate_exact_size({width, BLOCK_HEIGHT}, tk::Sense::hover()).second;
}

float text_width(const tk::Painter& p, std::string_view text, const tk::FontId& font) {
  // The colour has no influence on the result, since only the laid-out size is read.
  return p.layout_no_wrap(std::string(text), font, theme::TEXT_PRIMARY)->size().x;
}

// ---- identity ----

HomeAirport home_airport(const GameState& game) {
  const uint64_t row = game.airline.home_airport;
  // The index comes from the saved game, so it is checked at its full 64 bits before it is
  // narrowed and used on the table.
  if (row >= data::airports::AIRPORT_COUNT) return {};
  const data::airports::AirportInfo& a = data::airports::AIRPORTS[static_cast<std::size_t>(row)];
  return {a.iata, a.name, a.city};
}

std::string identity_hover(const GameState& game) {
  const HomeAirport home = home_airport(game);
  return fmt::format("{} — home base {} ({})", game.airline.name, home.name, home.city);
}

Color32 airline_colour(const GameState& game) {
  const auto& c = game.airline.color;
  return Color32::from_rgb(c[0], c[1], c[2]);
}
namespace {

struct NameBlock {
  std::string name, sub;
  float width = 0.0f;
};

// Serves both the measuring in piece_widths and the drawing in identity, so the room reserved and
// the room taken come from the same calculation. The width is that of the wider line plus 4: a
// name of 120 over a code line of 70 gives 124. The name is fitted to the limit, the code line is
// not, so a long code line can set the width.
NameBlock name_block(const tk::Painter& p, const GameState& game, float name_limit) {
  NameBlock b;
  b.name = hud::fit_caps(p, game.airline.name, NAME_SIZE, theme::bold(), std::max(name_limit, MIN_NAME_LIMIT));
  b.sub = fmt::format("{} · {}", game.airline.code, home_airport(game).iata);
  const float name_w = hud::caps_width(p, b.name, NAME_SIZE, theme::bold());
  const float sub_w = hud::caps_width(p, b.sub, SUB_SIZE, theme::semibold());
  b.width = std::max(name_w, sub_w) + 4.0f;
  return b;
}

}  // namespace

float crest_size(bool narrow) { return narrow ? 46.0f : 52.0f; }

float name_block_width(const tk::Painter& p, const GameState& game, float name_limit) {
  return name_block(p, game, name_limit).width;
}

Rect identity(tk::Ui& row, const GameState& game, bool narrow, float name_limit, bool with_name) {
  // The crest sits 4 points closer to the bar's edge.
  gap(row, -4.0f);
  const Color32 colour = airline_colour(game);
  tk::Response crest = hud::crest(row, game.airline.code, colour, crest_size(narrow));
  // fit_row can drop the name while the crest stays; the crest then has to carry the hover text
  // that otherwise belongs to the name block.
  if (!with_name) {
    crest.on_hover_text(identity_hover(game));
    return crest.rect;
  }
  const tk::Painter& p = row.painter;
  const NameBlock nb = name_block(p, game, name_limit);
  const std::string& name = nb.name;
  const std::string& sub = nb.sub;
  tk::Response r = block(row, nb.width);
  // Visibility decides about painting alone. The block is allocated either way, so the items after
  // it keep their places.
  if (row.is_rect_visible(r.rect)) {
    const float left = r.rect.min.x, mid = r.rect.center().y;
    hud::paint_caps(p, left, mid - 9.0f, tk::Align2::left_center(), name, NAME_SIZE, theme::bold(),
                    theme::TEXT_PRIMARY);
    hud::paint_caps(p, left + 1.0f, mid + 13.0f, tk::Align2::left_center(), sub, SUB_SIZE, theme::semibold(),
                    hud::lighten(colour, 0.35f));
  }
  r.on_hover_text(identity_hover(game));
  return crest.rect.union_with(r.rect);
}

// ---- level ----

LevelView level_view(const GameState& game) {
  // The bar and the text measure different things: progress counts from the start of the current
  // level, the text gives total XP against the next threshold. With thresholds 1000 and 3000 and
  // 1500 XP, progress is 500 / 2000 = 0.25 while the text reads "1,500 / 3,000 XP".
  LevelView v;
  const uint64_t xp = game.airline.xp;
  // The XP is unsigned 64-bit but is formatted as a signed number; without the cap a huge value
  // would turn negative in the cast.
  const int64_t xp_shown = static_cast<int64_t>(std::min<uint64_t>(xp, std::numeric_limits<int64_t>::max()));
  v.level = std::clamp(game.airline_level(), 1u, engine::progression::MAX_LEVEL);
  // The top level has no next threshold to look up, so it returns here with a full ring and the
  // total alone.
  if (v.level >= engine::progression::MAX_LEVEL) {
    v.progress = 1.0f;
    v.text = fmt::format("{} XP", engine::fmt_int(xp_shown));
    return v;
  }
  const uint64_t from = engine::progression::level_threshold(v.level);
  const uint64_t to = engine::progression::level_threshold(v.level + 1);
  // A span of at least 1 keeps the division below defined even if two thresholds were equal.
  const double span = static_cast<double>(std::max<uint64_t>(engine::num::sub_sat(to, from), 1));
  v.progress = static_cast<float>(std::min(static_cast<double>(engine::num::sub_sat(xp, from)) / span, 1.0));
  v.text = fmt::format("{} / {} XP", engine::fmt_int(xp_shown), engine::fmt_int(static_cast<int64_t>(to)));
  return v;
}

Rect level(tk::Ui& row, const GameState& game, bool short_texts) {
  const LevelView v = level_view(game);
  // The gap of 14, the ring of 50 and the text block of 96 are counted as LEVEL_GAP, RING and
  // LEVEL_TEXT when the row is fitted.
  gap(row, 14.0f);
  tk::Response ring = hud::level_ring(row, v.level, v.progress, 50.0f);
  // Attached before the short form returns, so the XP figures can still be read when the text
  // block is left out.
  ring.on_hover_text(fmt::format("Airline level {}\n{}", v.level, v.text));
  if (short_texts) return ring.rect;

  const tk::Response r = block(row, 96.0f);
  if (row.is_rect_visible(r.rect)) {
    const tk::Painter& p = row.painter;
    const float left = r.rect.min.x, mid = r.rect.center().y;
    hud::paint_caps(p, left, mid - 9.0f, tk::Align2::left_center(), fmt::format("Level {}", v.level), theme::TYPE_LABEL,
                    theme::bold(), theme::ACCENT_ORANGE);
    p.text({left, mid + 11.0f}, tk::Align2::left_center(), v.text, {theme::TYPE_NOTE, theme::semibold()},
           theme::TEXT_MUTED);
  }
  return ring.rect.union_with(r.rect);
}

// ---- plate and divider ----

std::vector<tk::Shape> plate_shapes(const Rect& band, Color32 c, float x_p) {
  // `x_p` is the foot of the slanted edge, whose top lies 22 further right: with x_p = 300 it runs
  // from 322 at the top to 300 at the bottom. The second line has the same slant, 7 points to the
  // right. contents calls this after identity and level are placed, as x_p is taken from the row's
  // cursor, and fills a shape slot reserved earlier so that the plate lies beneath them.
  const float x0 = band.min.x, y0 = band.min.y, y1 = band.max.y;
  std::vector<tk::Shape> out;
  out.reserve(3);
  out.push_back(hud::gradient_poly({{x0, y0}, {x_p + 22.0f, y0}, {x_p, y1}, {x0, y1}}, tk::scale(c, 0.22f),
                                   tk::scale(c, 0.04f), false));
  out.push_back(tk::line_segment({x_p + 22.0f, y0}, {x_p, y1}, {1.5f, tk::scale(c, 0.75f)}));
  out.push_back(tk::line_segment({x_p + 29.0f, y0}, {x_p + 7.0f, y1}, {1.0f, tk::scale(c, 0.25f)}));
  return out;
}

Rect divider(tk::Ui& row) {
  const auto [rect, resp] = row.allocate_exact_size({12.0f, 40.0f}, tk::Sense::hover());
  (void)resp;
  const float cx = rect.center().x;
  row.painter.line_segment({cx + 4.0f, rect.min.y}, {cx - 4.0f, rect.max.y},
                           {1.0f, hud::tint(theme::PANEL_BORDER, 0.9f)});
  return rect;
}

// ---- reputation ----

double reputation_value(const GameState& game) {
  const double r = game.airline.reputation;
  // NaN fails every comparison, so without this reputation_word would fall through to "Elite"
  // while reputation_colour fell through to red.
  return std::isnan(r) ? 0.0 : r;
}

// Each limit belongs to the higher band. The colour steps at 20, 40 and 70 do not match the word
// steps at 20, 40, 60 and 80, so 65 is "Great" in gold and 75 is "Great" in green.
Color32 reputation_colour(double r) {
  if (r >= 70.0) return theme::POSITIVE_GREEN;
  if (r >= 40.0) return theme::GOLD;
  if (r >= 20.0) return theme::ACCENT_ORANGE;
  return theme::NEGATIVE_RED;
}

std::string_view reputation_word(double r) {
  if (r < 20.0) return "Poor";
  if (r < 40.0) return "Fair";
  if (r < 60.0) return "Good";
  if (r < 80.0) return "Great";
  return "Elite";
}

std::string reputation_hover(double r) {
  return fmt::format("Reputation {:.1f} / 100 ({})", r, reputation_word(r));
}

Rect reputation(tk::Ui& row, const GameState& game, bool short_texts) {
  // Colour and word are chosen from the unrounded value, the gauge prints it rounded: 69.6 shows
  // as "70" but stays gold, and the hover text gives 69.6.
  const double r = reputation_value(game);
  const Color32 colour = reputation_colour(r);
  tk::Response gauge =
      hud::radial_gauge_text(row, static_cast<float>(r / 100.0), fmt::format("{:.0f}", r), "", colour, 50.0f);
  gauge.on_hover_text(reputation_hover(r));
  if (short_texts) return gauge.rect;

  const tk::Response b = block(row, 82.0f);
  if (row.is_rect_visible(b.rect)) {
    const tk::Painter& p = row.painter;
    const float left = b.rect.min.x, mid = b.rect.center().y;
    hud::paint_caps(p, left, mid - 17.0f, tk::Align2::left_top(), "Reputation", CAPTION_SIZE, theme::semibold(),
                    theme::TEXT_MUTED);
    p.text({left, mid + 9.0f}, tk::Align2::left_center(), reputation_word(r), {theme::TYPE_BODY, theme::bold()},
           colour);
  }
  return gauge.rect.union_with(b.rect);
}

// ---- cash ----

tk::Id cash_id() { return tk::Id::make("topbar_cash"); }

// The sign of `flash` picks green or red and its size is the share mixed in. The negated test also
// sends a NaN flash to the plain colour.
Color32 cash_colour(int64_t cash, float flash) {
  const Color32 base = cash < 0 ? theme::NEGATIVE_RED : theme::TEXT_PRIMARY;
  const float m = std::abs(flash);
  if (!(m > 0.01f)) return base;
  return theme::mix(base, flash > 0.0f ? theme::POSITIVE_GREEN : theme::NEGATIVE_RED, m);
}

float cash_width(const tk::Painter& p, const GameState& game) {
  // Measured from the real balance, not the animated figure, so the fit of the row does not change
  // while the number is counting. The smallest result is 96 + 4 = 100.
  return std::max(text_width(p, engine::fmt_money(game.cash), {CASH_SIZE, theme::bold()}), 96.0f) + 4.0f;
}

Rect cash(tk::Ui& row, const GameState& game) {
  const auto [shown, flash] = hud::tween_number(*row.ctx, cash_id(), static_cast<double>(game.cash));
  const std::string shown_text = engine::fmt_money_rounded(shown);
  const tk::FontId font{CASH_SIZE, theme::bold()};
  const tk::Painter& p = row.painter;
  // While the number counts, the figure shown can be longer than the final one, for instance on
  // the way down from a larger balance; the block takes the wider of the two so the text stays
  // inside it.
  tk::Response r = block(row, std::max(cash_width(p, game), text_width(p, shown_text, font) + 4.0f));
  if (row.is_rect_visible(r.rect)) {
    const float left = r.rect.min.x, mid = r.rect.center().y;
    hud::paint_caps(p, left, mid - 22.0f, tk::Align2::left_top(), "Cash", CAPTION_SIZE, theme::semibold(),
                    theme::TEXT_MUTED);
    const ImVec2 at(left, mid + 8.0f);
    const float m = std::abs(flash);
    // Four copies shifted by 1.5 points form the glow. They are painted before the figure so that
    // it stays on top, and they fade with the flash: 0.8 gives a strength of 0.2.
    if (m > 0.01f) {
      const Color32 halo =
          hud::additive(flash > 0.0f ? theme::POSITIVE_GREEN : theme::NEGATIVE_RED, std::min(m * 0.25f, 1.0f));
      for (const ImVec2 d : {ImVec2(-1.5f, 0.0f), ImVec2(1.5f, 0.0f), ImVec2(0.0f, -1.5f), ImVec2(0.0f, 1.5f)})
        p.text(at + d, tk::Align2::left_center(), shown_text, font, halo);
    }
    // The base colour follows the real balance, so a figure still counting down toward a debt is
    // already red.
    p.text(at, tk::Align2::left_center(), shown_text, font, cash_colour(game.cash, flash));
  }
  r.on_hover_text(cash_hover(game.cash));
  return r.rect;
}

std::string cash_hover(int64_t cash) { return fmt::format("Cash balance {}", engine::fmt_money_full(cash)); }

// ---- fuel ----

Color32 fuel_colour(double v) {
  // Must use the same limits as fuel_icon, or arrow and colour would disagree. Both test the
  // unrounded index: 1.034 is printed as "1.03" but is red with an upward arrow, while exactly
  // 1.03 stays neutral.
  if (v > 1.03) return theme::NEGATIVE_RED;
  if (v < 0.97) return theme::POSITIVE_GREEN;
  return theme::TEXT_PRIMARY;
}

icons::OptionalIcon fuel_icon(double v) {
  if (v > 1.03) return Icon::ArrowUp;
  if (v < 0.97) return Icon::ArrowDown;
  return {};
}

Rect fuel(tk::Ui& row, const GameState& game) {
  tk::Response r = block(row, 70.0f);
  if (row.is_rect_visible(r.rect)) {
    const tk::Painter& p = row.painter;
    const float left = r.rect.min.x, mid = r.rect.center().y;
    hud::paint_caps(p, left, mid - 22.0f, tk::Align2::left_top(), "Fuel", CAPTION_SIZE, theme::semibold(),
                    theme::TEXT_MUTED);
    const double v = game.fuel_index;
    const Color32 colour = fuel_colour(v);
    const Rect text = p.text({left, mid + 8.0f}, tk::Align2::left_center(), fmt::format("{:.2f}", v),
                             {theme::TYPE_HEADING, theme::bold()}, colour);
    // The arrow is placed from the rectangle of the painted text, so it follows the width of the
    // digits: centred 9 points past the text and 13 wide, it starts 2.5 points after it.
    if (const auto icon = fuel_icon(v).get())
      icons::paint_icon(p, Rect::from_center_size({text.max.x + 9.0f, text.center().y}, {13.0f, 13.0f}), *icon,
                        colour);
  }
  r.on_hover_text("Jet fuel price index (1.00 = long-term baseline)");
  return r.rect;
}

// ---- bell ----

uint64_t unread_count(const GameState& game) {
  return static_cast<uint64_t>(
      std::count_if(game.notifications.begin(), game.notifications.end(), [](const auto& n) { return !n.read; }));
}

std::string badge_text(uint64_t unread) {
  if (unread == 0) return {};
  if (unread > 99) return "99+";
  return fmt::format("{}", unread);
}

// Must know the "99+" of badge_text, which gets a fixed 15. Otherwise one digit gives 18 / 2 = 9
// and two give (6 + 18) / 2 = 12. The empty text is handled before the formula because its
// unsigned size minus one would wrap around.
float badge_half_width(const std::string& text) {
  if (text == "99+") return 15.0f;
  if (text.empty()) return 0.0f;
  return (static_cast<float>(text.size() - 1) * 6.0f + 18.0f) / 2.0f;
}

Rect badge_rect(const Rect& button, uint64_t unread) {
  const float h = badge_half_width(badge_text(unread));
  // The centre sits near the button's top right corner, so the badge sticks out over it. For 12
  // unread and a right edge at 500 it spans 485 to 509.
  return Rect::from_center_size({button.max.x - 3.0f, button.min.y + 4.0f}, {2.0f * h, 17.0f});
}

float badge_pulse(double t) {
  // Swings between 0.25 and 0.55, 1.2 times a second, starting from 0.40 at t = 0.
  return 0.25f + 0.3f * static_cast<float>(0.5 + 0.5 * std::sin(2.0 * std::numbers::pi * 1.2 * t));
}

Rect bell(tk::Ui& row, const GameState& game, UiState& ui) {
  hud::GameButton b;
  b.height = 40.0f;
  b.style = hud::STYLE_SECONDARY;
  b.icon = Icon::Bell;
  // Set before the button is shown, so a click handled below changes the button's active look from
  // the next frame on.
  b.active = ui.notifications_open;
  tk::Response r = b.show(row);
  r.on_hover_text("Notifications");
  if (r.clicked) ui.notifications_open = !ui.notifications_open;

  const uint64_t unread = unread_count(game);
  if (unread > 0 && row.is_visible()) {
    const std::string text = badge_text(unread);
    const Rect br = badge_rect(r.rect, unread);
    const tk::Painter& p = row.painter;
    const float a = badge_pulse(tk::input_time(*row.ctx));
    p.add(tk::RectShape{br, tk::CornerRadius::same(3.5f), hud::additive(theme::NEGATIVE_RED, a), {}, 10.0f});
    p.add(tk::convex_polygon(hud::chamfer(br, 4.0f), theme::NEGATIVE_RED,
                             {1.0f, BADGE_OUTLINE}));
    p.text(br.center(), tk::Align2::center_center(), text, {11.5f, theme::bold()}, tk::WHITE);
    // Keeps the halo moving without input, at about 25 frames a second; with nothing unread no
    // repaint is asked for.
    tk::request_repaint_after(*row.ctx, 0.04);
  }
  // The button's rectangle alone; the part of the badge that sticks out is not included.
  return r.rect;
}

}  // namespace ui::topbar

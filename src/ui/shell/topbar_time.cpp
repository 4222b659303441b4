// The top bar's time controls: the game clock, the speed control and the
// time-skip buttons.
#include <algorithm>
#include <cmath>
#include <numbers>

#include <fmt/format.h>

#include "engine/format.hpp"
#include "engine/state.hpp"
#include "ui/kit/hud.hpp"
#include "ui/kit/hud_caption.hpp"
#include "ui/kit/kit_button.hpp"
#include "ui/kit/kit_segmented.hpp"
#include "ui/kit/theme.hpp"
#include "ui/shell/topbar.hpp"
#include "ui/shell/topbar_private.hpp"

namespace ui::topbar {

using engine::design::Feature;
using tk::Color32;
using tk::Rect;

namespace {

constexpr float DIGIT_SIZE = 25.0f;
constexpr float DATE_SIZE = theme::TYPE_CAPTION_SMALL;
// Room for the chip that clock() paints: the gap of 8 after the minutes plus the chip's own width
// of 66.
constexpr float PAUSED_CHIP_ROOM = 74.0f;
constexpr float SPEED_HEIGHT = 38.0f;
constexpr float SKIP_HEIGHT = 36.0f;

std::string lock_tag(const GameState& game, Feature f) { return fmt::format("LV {}", rule_level(game, f)); }

}  // namespace

// ---- clock ----

ClockText clock_text(uint64_t minute) {
  ClockText c;
  c.date = engine::time::date_string(minute);
  const std::string time = engine::time::time_string(minute);
  // The split needs a colon in the text: without one find gives npos, npos + 1 wraps to 0, and
  // both parts hold the whole string.
  const std::size_t colon = time.find(':');
  c.hours = time.substr(0, colon);
  c.minutes = time.substr(colon + 1);
  return c;
}

float colon_factor(bool paused, double t) {
  if (paused) return 0.9f;
  // One full pulse per second of t, mapped to 0.25..1.0 so the colon dims but never vanishes: t =
  // 0 gives 0.625, t = 0.25 gives 1.0 and t = 0.75 gives 0.25.
  return 0.25f + 0.75f * static_cast<float>(0.5 + 0.5 * std::sin(2.0 * std::numbers::pi * t));
}

std::string_view clock_hover(bool paused) { return paused ? "Game paused (Space to resume)" : "Game time"; }

namespace {

// One frame's clock, measured. clock_width and clock both take it from clock_layout, so the width
// reported ahead matches the block reserved as long as the painter, game state and narrow flag are
// the same.
struct ClockLayout {
  ClockText c;
  std::shared_ptr<const tk::Galley> hours, colon, minutes;
  float extra = 0.0f;  // room for the "Paused" chip
  float width = 0.0f;
};

ClockLayout clock_layout(const tk::Painter& p, const GameState& game, bool narrow) {
  ClockLayout l;
  l.c = clock_text(game.minute);
  const tk::FontId font{DIGIT_SIZE, theme::bold()};
  l.hours = p.layout_no_wrap(l.c.hours, font, theme::TEXT_PRIMARY);
  l.colon = p.layout_no_wrap(":", font, theme::TEXT_PRIMARY);
  l.minutes = p.layout_no_wrap(l.c.minutes, font, theme::TEXT_PRIMARY);
  const float hw = l.hours->size().x, cw = l.colon->size().x, mw = l.minutes->size().x;
  l.extra = game.paused && !narrow ? PAUSED_CHIP_ROOM : 0.0f;
  const float date_w = hud::caps_width(p, l.c.date, DATE_SIZE, theme::semibold());
  // The wider of the date and the digit line, plus a margin of 4. Digits measuring 70 in all, with
  // the chip, give 70 + 4 + 74 + 4 = 152, while the chip painted by clock ends at 146.
  l.width = std::max(date_w, hw + cw + mw + 4.0f + l.extra) + 4.0f;
  return l;
}

}  // namespace

float clock_width(const tk::Painter& p, const GameState& game, bool narrow) {
  return clock_layout(p, game, narrow).width;
}

Rect clock(tk::Ui& row, const GameState& game, bool narrow) {
  const tk::Painter& p = row.painter;
  const ClockLayout l = clock_layout(p, game, narrow);
  const ClockText& c = l.c;
  const auto& hours = l.hours;
  const auto& colon = l.colon;
  const auto& minutes = l.minutes;
  const float hw = hours->size().x, cw = colon->size().x, mw = minutes->size().x;
  const float extra = l.extra;
  tk::Response r = block(row, l.width);

  // The block is reserved before this test, so a clock out of view keeps its place in the row and
  // merely skips painting.
  if (row.is_rect_visible(r.rect)) {
    const float left = r.rect.min.x, mid = r.rect.center().y;
    const double t = tk::input_time(*row.ctx);
    hud::paint_caps(p, left, mid - 22.0f, tk::Align2::left_top(), c.date, DATE_SIZE, theme::semibold(),
                    theme::TEXT_MUTED);
    const float y = mid + 8.0f - hours->size().y / 2.0f;
    p.galley({left, y}, hours, theme::TEXT_PRIMARY);
    p.galley({left + hw + 1.0f, y - 1.5f}, colon, tk::scale(theme::ACCENT_ORANGE, colon_factor(game.paused, t)));
    const float mx = left + hw + 1.0f + cw + 1.0f;
    p.galley({mx, y}, minutes, theme::TEXT_PRIMARY);
    // extra is nonzero just when the game is paused and the bar is not narrow, so the chip is
    // painted only where clock_layout made room.
    if (extra > 0.0f) {
      const float x = mx + mw + 8.0f;
      hud::paint_chip(p, Rect::from_xyxy(x, mid - 2.0f, x + 66.0f, mid + 18.0f), "Paused", theme::ACCENT_ORANGE,
                      true, t);
    }
  }
  r.on_hover_text(clock_hover(game.paused));
  return r.rect;
}

// ---- speed control ----

SpeedSel speed_selection(const GameState& game) {
  // Tested first because speed is a separate field that says nothing about the pause; below, a
  // speed without a case shows as 1x.
  if (game.paused) return SpeedSel::Paused;
  switch (game.speed) {
    case 2: return SpeedSel::X2;
    case 4: return SpeedSel::X4;
    case 8: return SpeedSel::X8;
    default: return SpeedSel::X1;
  }
}

// The order fixes the segment indices: speed_controls puts its lock tags on 3 and 4, so moving an
// entry here means changing those too.
std::array<hud::SegItem<SpeedSel>, 5> speed_items(const GameState& game) {
  const auto lock = [&](Feature f) {
    return game.is_unlocked(f) ? icons::OptionalIcon() : icons::OptionalIcon(Icon::Lock);
  };
  return {{
      {SpeedSel::Paused, Icon::Pause, ""},
      {SpeedSel::X1, {}, "1x"},
      {SpeedSel::X2, {}, "2x"},
      {SpeedSel::X4, lock(Feature::Speed4x), "4x"},
      {SpeedSel::X8, lock(Feature::Speed8x), "8x"},
  }};
}

Color32 speed_accent(const GameState& game) { return game.paused ? theme::ACCENT_ORANGE : theme::ACCENT_BLUE; }

uint32_t rule_level(const GameState& game, Feature feature) { return game.design.rule(feature).level; }

std::string speed_hover(const GameState& game) {
  std::string text = "Pause (Space) and game speed 1x/2x/4x/8x (keys 1-4)";
  if (!game.is_unlocked(Feature::Speed4x))
    text += fmt::format("\n{}: {}", "Speed 4x", game.unlock_text(Feature::Speed4x));
  if (!game.is_unlocked(Feature::Speed8x))
    text += fmt::format("\n{}: {}", "Speed 8x", game.unlock_text(Feature::Speed8x));
  return text;
}

// Draws the control and turns a change into a queued request. sel is a local copy and the game is
// const here, so the choice takes effect only once the act in clock_acts is applied.
Rect speed_controls(tk::Ui& row, const GameState& game, UiState& ui, bool narrow) {
  SpeedSel sel = speed_selection(game);
  const bool lock4 = !game.is_unlocked(Feature::Speed4x);
  const bool lock8 = !game.is_unlocked(Feature::Speed8x);
  const std::array<hud::SegItem<SpeedSel>, 5> items = speed_items(game);
  const float g = narrow ? 36.0f : 40.0f;
  tk::Response r = hud::segmented_ex(row, "speed_control", sel, std::span<const hud::SegItem<SpeedSel>>(items), g,
                                     SPEED_HEIGHT, speed_accent(game));

  if (row.is_visible()) {
    const auto tag = [&](std::size_t segment, Feature f) {
      // Segments are g wide, so with g = 40 the tag's rectangle for segment 3 starts 3 * 40 + 2 =
      // 122 from the control's left edge.
      const Rect s = Rect::from_min_size({r.rect.min.x + static_cast<float>(segment) * g + 2.0f, r.rect.min.y},
                                         {g, SPEED_HEIGHT});
      hud::paint_lock_tag(row.painter, s, lock_tag(game, f));
    };
    if (lock4) tag(3, Feature::Speed4x);
    if (lock8) tag(4, Feature::Speed8x);
  }

  // The control shows the game's value again next frame, whatever the game
  // makes of the request.
  if (r.changed) {
    // Paused is not a speed and takes its own act; the other selections index SPEED_OF_SEL by enum
    // value, so that table must follow the order of SpeedSel.
    if (sel == SpeedSel::Paused) ui.clock_acts.push_back(game_clock::Pause{true});
    else ui.clock_acts.push_back(game_clock::Speed{SPEED_OF_SEL[static_cast<std::size_t>(sel)]});
  }
  r.on_hover_text(speed_hover(game));
  return r.rect;
}

// ---- time skip ----
namespace {

// One time-skip button; the caption "Skip" gives the single locked button.
hud::GameButton skip_button(std::string_view caption, bool narrow, const std::expected<void, std::string>& allowed) {
  hud::GameButton b;
  b.label = caption;
  b.small = true;
  b.height = SKIP_HEIGHT;
  // Only the skip buttons get a minimum width, not the folded one. The test is on the caption, so
  // an entry of TIME_SKIPS captioned "Skip" would lose it.
  if (caption != "Skip") b.min_width = narrow ? 42.0f : 48.0f;
  b.style = hud::STYLE_SECONDARY;
  if (!allowed) b.locked = allowed.error();
  return b;
}

}  // namespace

// The same condition under which advance_buttons draws the single button, so passing the result as
// folded makes advance_buttons_width measure what will be drawn.
bool skip_folds(const GameState& game, bool narrowest) { return narrowest && !game.can_skip_time(); }

float advance_buttons_width(const tk::Painter& p, const GameState& game, bool narrow, bool folded, float spacing) {
  const auto allowed = game.can_skip_time();
  if (folded && !allowed) return skip_button("Skip", narrow, allowed).width(p);
  float w = 0.0f;
  for (const TimeSkip& skip : TIME_SKIPS) w += skip_button(skip.caption, narrow, allowed).width(p);
  // Gaps lie between buttons only: three buttons at spacing 6 add 12. size() - 1 is unsigned, so
  // TIME_SKIPS must not be empty.
  return w + spacing * float(TIME_SKIPS.size() - 1);
}

Rect advance_buttons(tk::Ui& row, const GameState& game, UiState& ui, bool narrow, bool narrowest) {
  const auto allowed = game.can_skip_time();
  const std::string tag = lock_tag(game, Feature::TimeSkip);
  if (narrowest && !allowed) {
    const tk::Response r = skip_button("Skip", narrow, allowed).show(row);
    if (row.is_visible()) hud::paint_lock_tag(row.painter, r.rect, tag);
    return r.rect;
  }
  Rect used = Rect::nothing();
  for (const TimeSkip& skip : TIME_SKIPS) {
    tk::Response r = skip_button(skip.caption, narrow, allowed).show(row);
    used = used.union_with(r.rect);
    // Locked buttons are still drawn, with the level tag, but the continue keeps them from the
    // hover text and from queuing a skip.
    if (!allowed) {
      if (row.is_visible()) hud::paint_lock_tag(row.painter, r.rect, tag);
      continue;
    }
    r.on_hover_text(skip.hover);
    if (r.clicked) ui.clock_acts.push_back(game_clock::Skip{skip.minutes});
  }
  return used;
}

}  // namespace ui::topbar

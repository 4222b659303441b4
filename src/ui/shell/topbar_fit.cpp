// Which of the top bar's pieces the row has room for.
#include <array>

#include "engine/state.hpp"
#include "ui/kit/kit_button.hpp"
#include "ui/shell/topbar.hpp"

namespace ui::topbar {

namespace {

// Works out, before anything is drawn, which pieces of the bar go into the row. piece_widths
// measures the pieces, left_width and right_width add them up with the gaps that contents will
// use, and fit_row drops pieces until the sum fits. Nothing here draws or keeps state, so these
// constants must agree with the sizes the read-outs allocate and the spacing set in contents;
// otherwise the groups could overlap or a piece give way too early.
constexpr float LEFT_SPACING = 10.0f;
constexpr float RIGHT_SPACING = 6.0f;
constexpr float RING = 50.0f;         // level ring and reputation gauge
constexpr float LEVEL_TEXT = 96.0f;   // text blocks beside them (wide windows)
constexpr float REPUTATION_TEXT = 82.0f;
constexpr float FUEL = 70.0f;
constexpr float DIVIDER = 12.0f;
constexpr float CREST_PULL = 4.0f;    // the crest sits closer to the edge
constexpr float LEVEL_GAP = 14.0f;
constexpr float PLATE_GAP = 20.0f;
constexpr int SPEED_SEGMENTS = 5;

float right_gap(const Breakpoints& bp) { return bp.narrow ? 4.0f : 8.0f; }

}  // namespace

PieceWidths piece_widths(const tk::Painter& p, const GameState& game, const Breakpoints& bp) {
  PieceWidths w;
  w.crest = 0.9f * crest_size(bp.narrow);
  w.name = name_block_width(p, game, bp.narrow ? NARROW_NAME_LIMIT : NAME_LIMIT);
  w.name_short = name_block_width(p, game, SHORTEST_NAME_LIMIT);
  // With long texts this is 50 + 96 + 10 = 156 points, the 10 being the row's spacing between ring
  // and text.
  w.level = RING + (bp.short_texts ? 0.0f : LEVEL_TEXT + LEFT_SPACING);
  w.reputation = RING + (bp.short_texts ? 0.0f : REPUTATION_TEXT + LEFT_SPACING);
  w.cash = cash_width(p, game);
  w.clock = clock_width(p, game, bp.narrow);
  w.fuel = FUEL;
  w.speed = float(SPEED_SEGMENTS) * (bp.narrow ? 36.0f : 40.0f) + 4.0f;
  hud::GameButton bell;
  bell.height = 40.0f;
  bell.icon = Icon::Bell;
  w.bell = bell.width(p);
  w.skip = advance_buttons_width(p, game, bp.narrow, false, RIGHT_SPACING);
  // Zero also tells fit_row that there is no folded button to fall back on.
  w.skip_one = game.can_skip_time() ? 0.0f : advance_buttons_width(p, game, bp.narrow, true, RIGHT_SPACING);
  return w;
}

float left_width(const Fit& f, const PieceWidths& w) {
  // `x` is where the next item starts and `end` where the last one stopped, so trailing spacing is
  // not counted. Cash 100 and clock 90 alone: cash ends at 100, the divider spans 110 to 122, the
  // clock 132 to 222.
  float x = 0.0f, end = 0.0f;
  bool any = false;
  auto item = [&](float width) {
    end = x + width;
    x = end + LEFT_SPACING;
    any = true;
  };
  if (f.crest) {
    x -= CREST_PULL;
    item(w.crest);
    if (f.name) item(f.name_short ? w.name_short : w.name);
  }
  if (f.level) {
    x += LEVEL_GAP;
    item(w.level);
  }
  if (f.crest || f.level) x += PLATE_GAP;
  const std::array<std::pair<bool, float>, 4> rest = {
      {{f.reputation, w.reputation}, {f.cash, w.cash}, {f.clock, w.clock}, {f.fuel, w.fuel}}};
  for (const auto& [shown, width] : rest) {
    if (!shown) continue;
    if (any) item(DIVIDER);
    item(width);
  }
  return any ? end : 0.0f;
}

float right_width(const Fit& f, const PieceWidths& w, const Breakpoints& bp) {
  const float g = right_gap(bp);
  float r = w.bell + RIGHT_SPACING + g + w.speed;
  if (f.skip != SkipShown::None) r += (f.skip == SkipShown::One ? w.skip_one : w.skip) + RIGHT_SPACING + g;
  return r;
}

Fit fit_row(float content_width, const PieceWidths& w, const Breakpoints& bp) {
  Fit f;
  f.fuel = !bp.short_texts;
  const bool can_fold = w.skip_one > 0.0f;
  if (bp.narrowest && can_fold) f.skip = SkipShown::One;
  auto fits = [&] {
    const float left = left_width(f, w);
    return (left > 0.0f ? left + GROUP_GAP : 0.0f) + right_width(f, w, bp) <= content_width;
  };
  // Each step gives up one more piece, least needed first.
  const std::array<void (*)(Fit&, bool), 10> steps = {{
      [](Fit& x, bool) { x.fuel = false; },
      [](Fit& x, bool) { x.level = false; },
      [](Fit& x, bool) { x.name_short = true; },
      [](Fit& x, bool) { x.name = false; },
      [](Fit& x, bool) { x.reputation = false; },
      [](Fit& x, bool fold) {
        // The flag arrives as a parameter because these lambdas become plain function pointers and
        // cannot capture.
        if (fold && x.skip == SkipShown::Three) x.skip = SkipShown::One;
      },
      [](Fit& x, bool) { x.skip = SkipShown::None; },
      [](Fit& x, bool) { x.crest = false; },
      [](Fit& x, bool) { x.clock = false; },
      [](Fit& x, bool) { x.cash = false; },
  }};
  // The test comes before each step, so a row that fits loses nothing more. A step whose piece is
  // already gone changes nothing, and the result of the last step is taken untested.
  for (auto step : steps) {
    if (fits()) break;
    step(f, can_fold);
  }
  return f;
}

}  // namespace ui::topbar

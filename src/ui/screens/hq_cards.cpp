// The three read-out cards over the map: their texts, their arrangement and
// one chamfered card's painting.
#include "ui/screens/hq_cards.hpp"

#include <algorithm>

#include "engine/finance.hpp"
#include "engine/flights.hpp"
#include "engine/format.hpp"
#include "engine/num.hpp"
#include "ui/kit/hud.hpp"
#include "ui/kit/hud_caption.hpp"
#include "ui/kit/theme.hpp"
#include "ui/tk/floating.hpp"
#include "ui/tk/ui.hpp"

namespace ui::hq_cards {

using engine::state::GameState;
using tk::Color32;

namespace {

// Draws three small read-out cards near the top-left corner of a central rectangle. Each call to
// `show` picks a stack or a row, derives the rectangles from that choice, rebuilds the texts from
// the game state and paints both inside one floating layer. Nothing is kept between frames, so
// rectangles and texts are matched only by their index.
constexpr float AREA_LEFT = 12.0f;           // from the central area's left edge
constexpr float AREA_TOP = 70.0f;            // from its top, below the map's own bar
constexpr float CARD_GAP = 6.0f;
const ImVec2 FULL_SIZE{176.0f, 50.0f};
const ImVec2 COMPACT_SIZE{132.0f, 40.0f};
constexpr float CUT = 6.0f;
// Premultiplied: the three channels are already scaled by the alpha of 224.
constexpr Color32 CARD_FILL = Color32::from_rgba_premultiplied(13, 27, 54, 224);
constexpr float TEXT_LEFT = 10.0f;
// The Y values are the vertical centres of the text lines, measured from the card's top.
constexpr float TITLE_Y = 11.0f;
constexpr float TITLE_SIZE = 9.0f;
constexpr float VALUE_Y = 32.0f;
constexpr float VALUE_SIZE = 17.0f;
constexpr float VALUE_Y_COMPACT = 27.0f;
constexpr float VALUE_SIZE_COMPACT = theme::TYPE_BODY;

}  // namespace

std::array<Card, 3> cards(const GameState& game) {
  const GameState::PeriodReport today = game.period_report(GameState::PeriodKind::Daily, 0);
  // Signed, so a loss turns the figure red; a profit of exactly 0 keeps the orange accent.
  const int64_t profit = today.operating_profit();
  const uint64_t airborne = engine::flights::airborne_count(game);
  return {{
      {"Profit today", engine::fmt_money(profit), profit < 0 ? theme::NEGATIVE_RED : theme::ACCENT_ORANGE},
      {"Flights today", engine::fmt_int(int64_t{today.flights}), theme::ACCENT_BLUE},
      {"Airborne", engine::fmt_int(engine::num::saturate<int64_t>(double(airborne))), theme::ACCENT_BLUE},
  }};
}

bool stacked(const tk::Rect& central, bool compact) {
  // Half the height less 98 must reach 242, hence the 680-point threshold. A full stack ends at 70
  // + 3 * 50 + 2 * 6 = 232, inside that 242.
  return !compact && (central.min.y + central.max.y) * 0.5f - 98.0f >= central.min.y + 242.0f;
}

ImVec2 card_size(bool compact) { return compact ? COMPACT_SIZE : FULL_SIZE; }

std::array<tk::Rect, 3> card_rects(ImVec2 origin, bool stacked, bool compact) {
  // Stacked cards are always the full size: compact never stacks.
  const ImVec2 size = card_size(compact && !stacked);
  std::array<tk::Rect, 3> out;
  for (std::size_t i = 0; i < out.size(); ++i) {
    // The third card starts 2 * (50 + 6) = 112 down in a stack, and 2 * (132 + 6) = 276 across in
    // a compact row.
    const float step = float(i) * ((stacked ? size.y : size.x) + CARD_GAP);
    const ImVec2 at = stacked ? ImVec2(origin.x, origin.y + step) : ImVec2(origin.x + step, origin.y);
    out[i] = tk::Rect::from_min_size(at, size);
  }
  return out;
}

ImVec2 area_origin(const tk::Rect& central) { return {central.min.x + AREA_LEFT, central.min.y + AREA_TOP}; }

tk::Color32 outline_colour(tk::Color32 accent) {
  // Alpha 153 is 60 % of 255, so scaling the channels by 0.6 premultiplies them to match: 200
  // becomes 120. The accent's own alpha is ignored.
  return tk::Color32::from_rgba_premultiplied(tk::channel(accent.r * 0.6), tk::channel(accent.g * 0.6),
                                              tk::channel(accent.b * 0.6), 153);
}

// Half of each side bounds the cut so that opposite corners cannot overlap: a card 8 high gets 4,
// not 6. The outer maximum turns a negative size into 0.
float corner_cut(const tk::Rect& r) { return std::max(0.0f, std::min({r.height() * 0.5f, r.width() * 0.5f, CUT})); }

namespace {

void paint_card(const tk::Painter& p, const tk::Rect& r, const Card& card, bool compact) {
  // The shape goes first so that both texts lie on top of it.
  p.add(tk::PathShape{hud::chamfer(r, corner_cut(r)), true, CARD_FILL, {1.0f, outline_colour(card.accent)}});
  hud::paint_caps(p, r.min.x + TEXT_LEFT, r.min.y + TITLE_Y, tk::Align2::left_center(), card.title, TITLE_SIZE,
                  theme::semibold(), theme::TEXT_MUTED);
  p.text({r.min.x + TEXT_LEFT, r.min.y + (compact ? VALUE_Y_COMPACT : VALUE_Y)}, tk::Align2::left_center(), card.value,
         {compact ? VALUE_SIZE_COMPACT : VALUE_SIZE, theme::bold()}, theme::TEXT_PRIMARY);
}

}  // namespace

void show(tk::Context& ctx, const GameState& game, const tk::Rect& central, bool compact) {
  const bool stack = stacked(central, compact);
  const ImVec2 origin = area_origin(central);
  const std::array<tk::Rect, 3> rects = card_rects(origin, stack, compact);
  // The cards are evenly spaced along one axis, so the first and last also enclose the middle one.
  const tk::Rect area = rects[0].union_with(rects[2]);
  const std::array<Card, 3> texts = cards(game);
  const tk::floating::LayerSpec spec{.id = tk::Id::make("hq_cards"), .rect = area};
  tk::floating::layer(ctx, spec, [&](tk::Ui& ui) {
    // Each card is allocated where the stacked or row layout puts it.
    for (std::size_t i = 0; i < rects.size(); ++i) {
      // Space is claimed even for a card that is not visible; only its painting is skipped.
      ui.allocate_rect_space(rects[i]);
      if (ui.is_rect_visible(rects[i])) paint_card(ui.painter, rects[i], texts[i], compact && !stack);
    }
  });
}

}  // namespace ui::hq_cards

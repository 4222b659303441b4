// The Research & Development screen: header, the tree panel, then the
// selected area's panel beside "Active project". A start asked for by the
// area panel is carried out after the row.
#include "ui/screens/research.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/format.hpp"
#include "engine/num.hpp"
#include "engine/research.hpp"
#include "engine/state.hpp"
#include "ui/kit/hud.hpp"
#include "ui/kit/hud_caption.hpp"
#include "ui/kit/kit_button.hpp"
#include "ui/kit/kit_frames.hpp"
#include "ui/kit/kit_gauges.hpp"
#include "ui/kit/kit_header.hpp"
#include "ui/kit/kit_text.hpp"
#include "ui/kit/theme.hpp"
#include "ui/shell/toasts.hpp"
#include "ui/shell/ui_state.hpp"
#include "ui/tk/anim.hpp"
#include "ui/tk/context.hpp"
#include "ui/tk/painter.hpp"
#include "ui/tk/ui.hpp"

namespace ui::research {

namespace {

using engine::state::GameState;
using engine::state::ResearchArea;
using engine::state::ResearchState;
using tk::Color32;

// The frame.
constexpr std::string_view TITLE = "Research & Development";
constexpr std::string_view SUBTITLE = "Eight technologies · three tiers · one project at a time";
// The header compares this with the width it has left, not with the width of the window.
constexpr float SUBTITLE_FROM = 980.0f;  // narrower, the header has no subtitle
constexpr float HEADER_GAP = 6.0f;
constexpr float CASH_CAPTION = theme::TYPE_SMALL;
constexpr float SLOT_SPACING = 8.0f;
constexpr float TREE_RESERVE = 300.0f;  // left under the tree for the lower row
constexpr float TREE_MIN = 220.0f;
constexpr float TREE_MAX = 400.0f;
constexpr float FOLDED_TREE_MIN = 380.0f;  // four rows of areas
// Added below the tree by show, before the lower row is laid out.
constexpr float SECTION_GAP = 8.0f;

// The lower row.
constexpr float RIGHT_SHARE = 0.36f;
constexpr float RIGHT_MIN = 300.0f;
constexpr float RIGHT_MAX = 480.0f;
constexpr float ROW_GAP = 12.0f;
// Serves twice: as the least height of both lower panels and, when they stand side by side, as the
// height asked for each of their columns.
constexpr float LOWER_HEIGHT = 200.0f;

// The area panel.
constexpr float EFFECT_SHARE = 0.34f;
constexpr float EFFECT_MIN = 170.0f;
constexpr float EFFECT_MAX = 280.0f;
constexpr float AREA_ROW_GAP = 10.0f;
// Must stay three times AREA_ROW_GAP: area_panel puts one gap between the effect column and the
// first card and one before each further card. Change the gap alone and the cards no longer fill
// the panel's width exactly.
constexpr float TIER_CHROME = 30.0f;  // the three gaps between the effect column and the cards
constexpr float TIER_MIN_WIDTH = 80.0f;
constexpr float EFFECT_HEIGHT = 120.0f;
constexpr float EFFECT_SIZE = theme::TYPE_LABEL;
constexpr float EFFECT_GAP = 8.0f;
constexpr float REFUSAL_SIZE = theme::TYPE_SMALL;

// A tier card.
constexpr float TIER_HEIGHT = 112.0f;
constexpr float TIER_CLIP_GROW = 8.0f;
constexpr float TIER_INSET = 10.0f;
constexpr float TIER_TEXT_END = 4.0f;
constexpr float TIER_LEVEL_SIZE = theme::TYPE_LABEL;
constexpr float TIER_CHIP_SIZE = theme::TYPE_CAPTION;
constexpr float TIER_CHIP_PAD = 18.0f;
// Extra width counted for a chip's live mark. tier_card adds it to each chip, while
// header_slot_width adds it only when a project runs.
constexpr float TIER_CHIP_LIVE = 9.0f;
constexpr float TIER_CHIP_INSET = 8.0f;
constexpr float TIER_CHIP_HEIGHT = 20.0f;
constexpr float TIER_COST_SIZE = 18.0f;
constexpr float TIER_COST_Y = 50.0f;
constexpr float TIER_DAYS_SIZE = theme::TYPE_LABEL;
constexpr float TIER_DAYS_Y = 74.0f;
constexpr float TIER_STATUS_SIZE = 11.5f;
constexpr float TIER_STATUS_Y = 94.0f;
constexpr float TIER_STATUS_SHADE = 0.85f;
constexpr uint8_t TIER_STATUS_ALPHA = 217;
const Color32 TIER_FADED = theme::TEXT_MUTED_70;

// "Active project".
constexpr float HERO_SIZE = 124.0f;
constexpr float HERO_GAP = 16.0f;
constexpr float IDLE_CAPTION = theme::TYPE_BODY_SMALL;
constexpr float IDLE_NOTE = theme::TYPE_NOTE;
constexpr float PROJECT_NAME = theme::TYPE_BODY;
constexpr float PROJECT_LEVEL = theme::TYPE_SMALL;
// A font size, in spite of standing among the measures: project_column sets the time-left line in
// it.
constexpr float PROJECT_LEFT = 18.0f;
constexpr float PROJECT_BAR_WIDTH = 200.0f;
constexpr float PROJECT_BAR_HEIGHT = 10.0f;

// The hero ring.
constexpr float HERO_CLIP_GROW = 14.0f;
constexpr float HERO_INSET = 10.0f;   // the ring's radius below half the size
constexpr float HERO_WIDTH = 9.0f;
const Color32 HERO_TRACK = theme::PANEL_BORDER_80;
const Color32 HERO_IDLE_ICON = theme::TEXT_MUTED_80;
constexpr float HERO_IDLE_ICON_SIZE = 28.0f;
constexpr float HERO_IDLE_CAPTION = theme::TYPE_SMALL;
constexpr double HERO_GLOW_HZ = 0.8;
constexpr float HERO_GLOW_ROUNDING = 10.5f;
constexpr float HERO_GLOW_BLUR = 30.0f;
constexpr float HERO_EASE = 0.5f;
// A full turn of the two arcs takes 360 / 25 = 14.4 seconds.
constexpr double ARC_DEGREES_PER_SECOND = 25.0;
constexpr float ARC_SPAN = 70.0f;
constexpr float ARC_INSET = 24.0f;
constexpr uint32_t ARC_SEGMENTS = 24;
const Color32 ARC_COLOUR = Color32::from_rgba_premultiplied(35, 86, 139, 153);
constexpr float ARC_WIDTH = 2.0f;
constexpr float HERO_ICON_SIZE = 22.0f;
constexpr float HERO_PERCENT_SIZE = 24.0f;
constexpr float HERO_LEVEL_SIZE = theme::TYPE_CAPTION_SMALL;

// Indexed by the area's number, so the order must follow the ResearchArea values. Too many entries
// would not compile, but too few would, leaving the last areas with the zero icon.
constexpr std::array<Icon, AREA_COUNT> ICONS = {Icon::Fuel,   Icon::Achievements, Icon::Settings, Icon::Wrench,
                                                Icon::Sparkle, Icon::Cargo,       Icon::Airports, Icon::Finance};

// Indexed by the TierState value, so the rows must keep the enum's order: Researching, Unlocked,
// Next, Locked. The fields are the chip's text, the colour, whether the chip is live, the status
// line and whether the card is emphasised.
const std::array<TierLook, 4> TIER_LOOKS = {{
    {"Researching", theme::ACCENT_ORANGE, true, "In progress", true},
    {"Unlocked", theme::POSITIVE_GREEN, false, "In effect", true},
    {"Next", theme::ACCENT_ORANGE, false, "Ready to start", false},
    {"Locked", theme::TEXT_MUTED, false, "Finish previous tier", false},
}};

// Keeps table lookups and casts to ResearchArea within the areas: with eight of them, 7 stays 7
// and 200 becomes 7. The minimum is taken as uint8_t because the subtraction yields an int.
uint8_t clamp_area(uint8_t area) { return std::min<uint8_t>(area, AREA_COUNT - 1); }

}  // namespace

// ---- areas ------------------------------------------------------------------------------------

Icon area_icon(uint8_t area) { return ICONS[clamp_area(area)]; }

// The number is clamped before the cast, so the label function is handed an existing area whatever
// the caller passes.
std::string_view area_name(uint8_t area) {
  return engine::state::research_area_label(static_cast<ResearchArea>(clamp_area(area)));
}

std::string_view area_effect(uint8_t area) {
  return engine::research::effect_text(static_cast<ResearchArea>(clamp_area(area)));
}

// Unlike clamp_area, a value past the end falls back to the first area and not to the last: 7
// stays 7, while 8, 255 and an empty optional give 0. The bound is tested before the value is used
// as an index anywhere on the screen.
uint8_t selected_area(std::optional<uint8_t> stored) { return stored && *stored < AREA_COUNT ? *stored : 0; }

// ---- the running project -------------------------------------------------------------------

double fraction_done(const GameState& game) { return game.research_progress().value_or(0.0); }

// The time left is the project's end minute less the game's current minute, so it shrinks with the
// game clock and not with real time.
std::string remaining_text(const GameState& game) {
  if (!game.research.active) return {};
  return engine::fmt_time_left(engine::num::sub_sat(game.research.active->end, game.minute));
}

// Header code tests for a running project before it uses this text, so the empty result doesn't
// reach a chip there; a new caller has to make the same test.
std::string header_chip_text(const GameState& game) {
  if (!game.research.active) return {};
  return fmt::format("{} · {}", area_name(uint8_t(game.research.active->area)), remaining_text(game));
}

// ---- tier states ------------------------------------------------------------------------------

TierState tier_state(const ResearchState& r, uint8_t area, uint8_t tier) {
  // Tested first because a running project's tier is normally also the one after the finished
  // level, and would otherwise come out as Next.
  if (r.active && uint8_t(r.active->area) == area && r.active->level == tier) return TierState::Researching;
  // An area past the end counts as level 0, so its tier 1 reads as Next and the higher ones as
  // Locked, without touching the array.
  const uint8_t l = area < AREA_COUNT ? r.levels[area] : 0;
  if (l >= tier) return TierState::Unlocked;
  // With one finished level, tier 1 is Unlocked, tier 2 is Next and tier 3 is Locked. Reaching
  // level 3 leaves no Next tier in the area.
  if (tier == l + 1) return TierState::Next;
  return TierState::Locked;
}

// A value past the enum's end gets the last row, Locked. The reference points into the static
// table, so callers may keep it.
const TierLook& tier_look(TierState s) { return TIER_LOOKS[std::min<std::size_t>(std::size_t(s), TIER_LOOKS.size() - 1)]; }

// ---- measures -------------------------------------------------------------------------------

float tree_height(float available_height, uint8_t columns) {
  // With 600 available the tree takes 300; with 450 the remainder of 150 is raised to 220, and
  // from 700 on the tree stays at 400.
  const float h = std::clamp(available_height - TREE_RESERVE, TREE_MIN, TREE_MAX);
  // The folded minimum lies just under TREE_MAX, so a folded tree is 380 to 400 high even where
  // that leaves less than TREE_RESERVE below it.
  return columns < 4 ? std::max(h, FOLDED_TREE_MIN) : h;
}

// The one place where the split is decided; lower draws from the result. At exactly
// SIDE_BY_SIDE_WIDTH the panels already stand side by side.
LowerRow lower_row(float width) {
  LowerRow r;
  if (width < SIDE_BY_SIDE_WIDTH) {
    r.left = r.right = width;
    r.stacked = true;
    return r;
  }
  // A width of 1000 gives 360 on the right and 628 on the left. Above about 1333 the right panel
  // stays at 480. RIGHT_MIN doesn't take hold at these widths, since 0.36 × 880 is already 316.8.
  r.right = std::clamp(RIGHT_SHARE * width, RIGHT_MIN, RIGHT_MAX);
  // The left panel takes the remainder, so both panels and the gap add up to the full width.
  r.left = width - r.right - ROW_GAP;
  return r;
}

// An inner width of 600 gives 204; below 500 the result stays at 170, and above about 823 it stays
// at 280.
float effect_column_width(float inner_width) { return std::clamp(EFFECT_SHARE * inner_width, EFFECT_MIN, EFFECT_MAX); }

// An inner width of 600 leaves (600 - 204 - 30) / 3 = 122 for each card. The floor of 80 is
// reached at 440, where 440 - 170 - 30 = 240; narrower panels don't shrink the cards further.
float tier_card_width(float inner_width) {
  return std::max((inner_width - effect_column_width(inner_width) - TIER_CHROME) / 3.0f, TIER_MIN_WIDTH);
}

// Keeps TIER_MIN_WIDTH free for the level caption at the card's left. A card of 122 takes only
// chips narrower than 42.
bool tier_chip_fits(float card_width, float chip_width) { return card_width > TIER_MIN_WIDTH + chip_width; }

// ---- the ring hero and the tier card ---------------------------------------------------------

namespace {

// Angles are in degrees. The arc runs ARC_SPAN onward from the start angle, and the caller keeps
// that angle small.
void arc(const tk::Painter& p, ImVec2 c, float radius, float from) {
  p.add(tk::line(hud::arc_points(c.x, c.y, radius, from, from + ARC_SPAN, ARC_SEGMENTS), {ARC_WIDTH, ARC_COLOUR}));
}

}  // namespace

// Space is taken before the visibility test, so the layout stays the same when the ring is
// scrolled out of view and only the painting is skipped.
void ring_hero(tk::Ui& ui, const GameState& game, float size) {
  const tk::Rect rect = ui.allocate_exact_size({size, size}, tk::Sense::hover()).first;
  if (!ui.is_rect_visible(rect.expand(HERO_CLIP_GROW))) return;
  // The clip is wider than the ring's own square, so the glow isn't cut off at its edge, but the
  // intersection still holds it within what the surrounding area may paint.
  const tk::Painter p = ui.painter.with_clip_rect(ui.painter.clip.intersect(rect.expand(HERO_CLIP_GROW)));
  const ImVec2 c = rect.center();
  const float r = size / 2.0f;
  const double t = tk::input_time(*ui.ctx);
  const auto& active = game.research.active;
  if (!active) {
    p.circle_stroke(c, r - HERO_INSET, {HERO_WIDTH, HERO_TRACK});
    icons::paint_icon(p, tk::Rect::from_center_size({c.x, c.y - 8.0f}, {HERO_IDLE_ICON_SIZE, HERO_IDLE_ICON_SIZE}),
                      Icon::Research, HERO_IDLE_ICON);
    hud::paint_caps(p, c.x, c.y + 22.0f, tk::Align2::center_center(), "Idle", HERO_IDLE_CAPTION, theme::semibold(),
                    theme::TEXT_MUTED);
    return;
  }
  // Moves between 0.12 and 0.27 as the wave runs from 0 to 1.
  const float glow = std::clamp(0.12f + 0.15f * wave(HERO_GLOW_HZ, t), 0.0f, 1.0f);
  tk::RectShape halo;
  halo.rect = tk::Rect::from_center_size(c, {r, r});
  halo.rounding = tk::CornerRadius::same(HERO_GLOW_ROUNDING);
  halo.fill = hud::additive(theme::ACCENT_ORANGE, glow);
  halo.blur = HERO_GLOW_BLUR;
  p.add(halo);
  const double done = fraction_done(game);
  // Only the ring eases towards a new value; the percentage below is written from the exact one.
  // The id is fixed and not derived from the ui, so a second hero in the same context would share
  // this animation.
  const float shown = tk::animate_value(*ui.ctx, tk::Id::make("ring_p"), float(done), HERO_EASE);
  ring(p, c.x, c.y, r - HERO_INSET, HERO_WIDTH, shown, t);
  // Reduced to one turn while still a double, so the float keeps its precision however long the
  // program has run. At 20 seconds, 500 degrees become 140.
  const float s = float(std::fmod(ARC_DEGREES_PER_SECOND * t, 360.0));
  arc(p, c, r - ARC_INSET, s);
  // The second arc starts half a turn on, so the two face each other with gaps of 110 degrees
  // between them.
  arc(p, c, r - ARC_INSET, s + 180.0f);
  icons::paint_icon(p, tk::Rect::from_center_size({c.x, c.y - 18.0f}, {HERO_ICON_SIZE, HERO_ICON_SIZE}),
                    area_icon(uint8_t(active->area)), theme::ACCENT_ORANGE);
  p.text({c.x, c.y + 8.0f}, tk::Align2::center_center(), engine::fmt_share(done),
         tk::FontId{HERO_PERCENT_SIZE, theme::bold()}, theme::TEXT_PRIMARY);
  hud::paint_caps(p, c.x, c.y + 28.0f, tk::Align2::center_center(), fmt::format("Level {}", active->level),
                  HERO_LEVEL_SIZE, theme::semibold(), theme::TEXT_MUTED);
}

// The state picks the texts, colour and emphasis, and the tier number alone picks the price and
// duration: a given tier costs the same in each area. The card only displays; a start goes through
// start_column's button.
void tier_card(tk::Ui& ui, const GameState& game, uint8_t area, uint8_t tier, float width) {
  const tk::Rect rect = ui.allocate_exact_size({width, TIER_HEIGHT}, tk::Sense::hover()).first;
  if (!ui.is_rect_visible(rect.expand(TIER_CLIP_GROW))) return;
  const tk::Painter p = ui.painter.with_clip_rect(ui.painter.clip.intersect(rect.expand(TIER_CLIP_GROW)));
  const TierLook& look = tier_look(tier_state(game.research, area, tier));
  const engine::research::LevelCost& cost = engine::research::level_cost(tier);
  for (const tk::Shape& s : hud::card_shapes(rect, look.colour, 0.0f, look.emphasis ? 0.5f : 0.0f)) p.add(s);

  const float x = rect.min.x + TIER_INSET;
  // The texts may run to just short of the card's right edge.
  const float room = std::max(rect.width() - TIER_INSET - TIER_TEXT_END, 1.0f);
  hud::paint_caps(p, x, rect.min.y + TIER_INSET, tk::Align2::left_top(), fmt::format("Level {}", tier), TIER_LEVEL_SIZE,
                  theme::bold(), look.emphasis ? theme::TEXT_PRIMARY : theme::TEXT_MUTED);
  // The live allowance is counted whether or not the state is live, so the chip's width depends on
  // its text alone.
  const float chip = hud::caps_width(p, look.chip, TIER_CHIP_SIZE, theme::semibold()) + TIER_CHIP_PAD + TIER_CHIP_LIVE;
  // On a card too narrow for the chip, the status line at the bottom still tells the tier's state.
  if (tier_chip_fits(rect.width(), chip)) {
    // Laid out from the card's right edge inwards, so chips of different lengths end at the same
    // place.
    const tk::Rect at = tk::Rect::from_xyxy(rect.max.x - TIER_CHIP_INSET - chip, rect.min.y + TIER_CHIP_INSET,
                                            rect.max.x - TIER_CHIP_INSET, rect.min.y + TIER_CHIP_INSET + TIER_CHIP_HEIGHT);
    hud::paint_chip(p, at, look.chip, look.colour, look.live, tk::input_time(*ui.ctx));
  }
  // The texts are cut to the card, so a narrow card never spills into the next.
  const Color32 cost_colour = look.emphasis ? theme::TEXT_PRIMARY : TIER_FADED;
  const Color32 days_colour = look.emphasis ? theme::TEXT_MUTED : TIER_FADED;
  Color32 status_colour = Color32::from_rgba_premultiplied(tk::channel(days_colour.r * TIER_STATUS_SHADE),
                                                           tk::channel(days_colour.g * TIER_STATUS_SHADE),
                                                           tk::channel(days_colour.b * TIER_STATUS_SHADE), TIER_STATUS_ALPHA);
  // The y passed in is the middle of the line and not its top, so lines of different font sizes
  // stay on their spots. The text is fitted to the room before it is placed.
  const auto line = [&](std::string text, float y, const tk::FontId& font, Color32 colour) {
    const auto g = hud::fit_galley(p, text, font, colour, room);
    p.galley({x, y - g->size().y / 2.0f}, g);
  };
  line(engine::fmt_money(cost.cost), rect.min.y + TIER_COST_Y, tk::FontId{TIER_COST_SIZE, theme::bold()}, cost_colour);
  line(fmt::format("{} days", cost.days), rect.min.y + TIER_DAYS_Y, tk::FontId{TIER_DAYS_SIZE, theme::semibold()},
       days_colour);
  line(std::string(look.status), rect.min.y + TIER_STATUS_Y, tk::FontId{TIER_STATUS_SIZE, theme::semibold()},
       status_colour);
}

// ---- panels -----------------------------------------------------------------------------------

namespace {

// The shared look of the screen's three panels. A least height of 0, as the tree passes, lets the
// content set the height.
hud::HudPanel framed(std::string_view title, Color32 accent, Icon icon, float min_height) {
  hud::HudPanel p = hud::panel(title, accent, icon);
  p.padding = theme::PANEL_PADDING;
  p.min_height = min_height;
  return p;
}

// The text and size must match what header_slot_width measures for the cash.
void cash_caption(tk::Ui& ui, const GameState& game) {
  tk::RichText t = hud::caps(fmt::format("Cash {}", engine::fmt_money(game.cash)), CASH_CAPTION);
  t.with_color(theme::TEXT_MUTED);
  ui.label(t);
}

// The header's right slot: the lab's chip, then the cash.
void header_slot(tk::Ui& slot, const GameState& game) {
  slot.spacing.item_spacing.x = SLOT_SPACING;
  if (game.research.active) hud::chip(slot, header_chip_text(game), theme::ACCENT_ORANGE, true);
  else hud::chip(slot, "Lab idle", theme::TEXT_MUTED, false);
  cash_caption(slot, game);
}

// Predicts the width of header_slot before anything is drawn, so it must follow that function's
// strings, spacing and live mark. A change made in only one of them would make the header misjudge
// whether the slot fits.
float header_slot_width(const tk::Painter& p, const GameState& game) {
  const bool live = game.research.active.has_value();
  // The idle text is made a std::string because both branches of the conditional need a common
  // type with the chip's text.
  const float chip = hud::chip_size(p, live ? header_chip_text(game) : std::string("Lab idle")).x + (live ? TIER_CHIP_LIVE : 0.0f);
  const float cash = hud::caps_width(p, fmt::format("Cash {}", engine::fmt_money(game.cash)), CASH_CAPTION, theme::semibold());
  return chip + SLOT_SPACING + cash;
}

// Whether the slot fits is settled before the header is drawn. The answer is then used twice,
// inside the slot's callback and after it, so the chip and the cash appear in exactly one of the
// two places.
void header(tk::Ui& ui, const GameState& game) {
  const bool in_band = hud::header_slot_fits(ui.painter, ui.available_width(), TITLE, header_slot_width(ui.painter, game),
                                             hud::header_detail::in_side_panel(*ui.ctx));
  const std::string_view subtitle = ui.available_width() < SUBTITLE_FROM ? std::string_view() : SUBTITLE;
  hud::screen_header(ui, Icon::Research, TITLE, subtitle, [&](tk::Ui& slot) {
    if (in_band) header_slot(slot, game);
  });
  // Too narrow a band: the chip and the cash take a row of their own.
  if (!in_band) ui.horizontal([&](tk::Ui& row) { row.right_to_left([&](tk::Ui& r) { header_slot(r, game); }); });
}

// Only notes the wish in start and leaves the game alone; show acts on it once everything is
// drawn.
void start_column(tk::Ui& ui, const GameState& game, uint8_t area, std::optional<uint8_t>& start) {
  ui.label(tk::RichText(std::string(area_effect(area))).with_size(EFFECT_SIZE).with_color(theme::TEXT_MUTED));
  ui.add_space(EFFECT_GAP);
  // Asked anew each frame, so the button follows the game at once. On refusal the error text
  // doubles as the explanation under the button.
  const std::expected<void, std::string> can = game.can_research(static_cast<ResearchArea>(area));
  hud::GameButton b;
  b.label = "Start research";
  b.style = can ? hud::STYLE_PRIMARY : hud::STYLE_BLUE;
  b.icon = can ? Icon::Rocket : Icon::Lock;
  b.enabled = can.has_value();
  // A column too narrow for the full button (its icon counted) takes the
  // small one, so the tier cards beside it keep their place inside the panel.
  if (b.width(ui.painter) > ui.available_width()) b.small = true;
  if (can) {
    if (b.show(ui).clicked) start = area;
    return;
  }
  // The button is still drawn when a start is refused, disabled and with a lock, and its click
  // result is ignored.
  b.show(ui);
  ui.label(tk::RichText(can.error()).with_size(REFUSAL_SIZE).with_color(theme::GOLD));
}

void area_panel(tk::Ui& ui, const GameState& game, uint8_t area, std::optional<uint8_t>& start) {
  framed(area_name(area), theme::ACCENT_ORANGE, area_icon(area), LOWER_HEIGHT).show(ui, [&](tk::Ui& in) {
    // Measured inside the frame, after the padding, because both width functions expect the
    // content's width.
    const float inner = in.available_width();
    const float effect = effect_column_width(inner);
    const float card = tier_card_width(inner);
    in.horizontal_top([&](tk::Ui& row) {
      row.spacing.item_spacing.x = AREA_ROW_GAP;
      row.allocate_ui_with_layout({effect, EFFECT_HEIGHT}, tk::Layout::top_down(tk::Align::Min), [&](tk::Ui& col) {
        // Holds the column at its full width when its texts are shorter; otherwise the tier cards
        // would move left with the content.
        col.set_min_width(effect);
        start_column(col, game, area, start);
      });
      // Tiers count from 1, as tier_state and level_cost expect.
      for (uint8_t tier = 1; tier <= TIER_COUNT; ++tier) tier_card(row, game, area, tier, card);
    });
  });
}

void project_column(tk::Ui& ui, const GameState& game) {
  const auto& active = game.research.active;
  if (!active) {
    hud::caption(ui, "No project running", IDLE_CAPTION);
    ui.add_space(4.0f);
    ui.label(tk::RichText("Pick a glowing next tier on the tree and start it.").with_size(IDLE_NOTE).with_color(theme::TEXT_MUTED));
    return;
  }
  const uint8_t a = uint8_t(active->area);
  hud::caption(ui, hud::fit_caps(ui.painter, area_name(a), PROJECT_NAME, theme::semibold(), ui.available_width()),
               PROJECT_NAME, theme::TEXT_PRIMARY);
  hud::caption(ui, fmt::format("Level {}", active->level), PROJECT_LEVEL, theme::ACCENT_ORANGE);
  ui.add_space(4.0f);
  hud::fit_text(ui, remaining_text(game), tk::FontId{PROJECT_LEFT, theme::bold()}, theme::TEXT_PRIMARY);
  // Takes the exact fraction, so after a jump the bar may briefly be ahead of the easing ring.
  hud::progress_bar(ui, float(fraction_done(game)), theme::ACCENT_ORANGE,
                    std::min(ui.available_width(), PROJECT_BAR_WIDTH), PROJECT_BAR_HEIGHT);
}

void active_panel(tk::Ui& ui, const GameState& game) {
  const Color32 accent = game.research.active ? theme::ACCENT_ORANGE : theme::PANEL_BORDER;
  framed("Active project", accent, Icon::Bolt, LOWER_HEIGHT).show(ui, [&](tk::Ui& in) {
    // As high as the ring, so centring keeps it inside the panel's body.
    in.allocate_ui_with_layout({in.available_width(), HERO_SIZE}, tk::Layout::left_to_right(tk::Align::Center),
                               [&](tk::Ui& row) {
      row.spacing.item_spacing.x = HERO_GAP;
      ring_hero(row, game, HERO_SIZE);
      row.vertical([&](tk::Ui& col) { project_column(col, game); });
    });
  });
}

void lower(tk::Ui& ui, const GameState& game, uint8_t area, std::optional<uint8_t>& start) {
  const LowerRow w = lower_row(ui.available_width());
  if (w.stacked) {
    area_panel(ui, game, area, start);
    // The layout already puts its own spacing between items, so only the remainder up to ROW_GAP
    // is added; a spacing of 12 or more adds nothing.
    ui.add_space(std::max(ROW_GAP - ui.spacing.item_spacing.y, 0.0f));
    active_panel(ui, game);
    return;
  }
  ui.horizontal_top([&](tk::Ui& row) {
    row.spacing.item_spacing.x = ROW_GAP;
    row.allocate_ui_with_layout({w.left, LOWER_HEIGHT}, tk::Layout::top_down(tk::Align::Min), [&](tk::Ui& col) {
      // Keeps the left column from shrinking to its content, so the second panel starts where
      // lower_row put it.
      col.set_min_width(w.left);
      area_panel(col, game, area, start);
    });
    row.allocate_ui_with_layout({w.right, LOWER_HEIGHT}, tk::Layout::top_down(tk::Align::Min), [&](tk::Ui& col) {
      col.set_min_width(w.right);
      active_panel(col, game);
    });
  });
}

// Starts the area's next tier and says so; the level is read before the call.
void start(GameState& game, UiState& state, uint8_t area) {
  // A finished level of 1 announces level 2. Reading it afterwards would rely on start_research
  // leaving the level untouched.
  const unsigned next = unsigned(engine::research::level_of(game.research, static_cast<ResearchArea>(area))) + 1;
  toast_result(state, game.start_research(static_cast<ResearchArea>(area)),
               fmt::format("{} level {} research started", area_name(area), next));
}

}  // namespace

// The order matters: the tree may change the selection, the lower row shows it, and a requested
// start comes last.
void show(tk::Ui& ui, GameState& game, UiState& state) {
  state.tab_request.reset();  // the screen has no tabs
  uint8_t selection = selected_area(state.research_area);
  header(ui, game);
  ui.add_space(HEADER_GAP);
  // Taken after the header and its gap, so the tree's height follows from what is really left,
  // including when the header needed a second row.
  const float room = ui.available_size().y;
  std::optional<uint8_t> start_request;
  framed("Technology tree", theme::ACCENT_BLUE, Icon::Research, 0.0f).show(ui, [&](tk::Ui& in) {
    const float w = in.available_width();
    // The selection is passed by reference, so a click in the tree reaches the area panel below
    // within the same frame.
    paint_tree(in, game, selection, w, tree_height(room, tree_columns(w)));
  });
  state.research_area = selection;
  ui.add_space(SECTION_GAP);
  lower(ui, game, selection, start_request);
  // Deferred until both lower panels are drawn, so the whole frame shows one state of the game; a
  // start made inside the button would let the later panels differ from the earlier ones.
  if (start_request) start(game, state, *start_request);
}

}  // namespace ui::research

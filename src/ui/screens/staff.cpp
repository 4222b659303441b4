// The Staff screen: header chip, the payroll panel, the roster of role cards
// and the one action a card chose this frame.
#include "ui/screens/staff.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "engine/format.hpp"
#include "engine/num.hpp"
#include "engine/staff.hpp"
#include "engine/state.hpp"
#include "ui/kit/hud.hpp"
#include "ui/kit/hud_caption.hpp"
#include "ui/kit/icons.hpp"
#include "ui/kit/kit_button.hpp"
#include "ui/kit/kit_figures.hpp"
#include "ui/kit/kit_frames.hpp"
#include "ui/kit/kit_gauges.hpp"
#include "ui/kit/kit_header.hpp"
#include "ui/kit/kit_text.hpp"
#include "ui/kit/theme.hpp"
#include "ui/shell/toasts.hpp"
#include "ui/shell/ui_state.hpp"
#include "ui/tk/context.hpp"
#include "ui/tk/probe.hpp"
#include "ui/tk/scroll.hpp"

namespace ui::staff {

namespace {

using engine::state::GameState;
using tk::Color32;

// The frame.
constexpr std::string_view TITLE = "Staff";
constexpr std::string_view SUBTITLE = "Crew roster · coverage · training";
constexpr float HEADER_SLOT_SPACING = 10.0f;
constexpr float SECTION_GAP = 8.0f;
constexpr float ROSTER_SPACING = 8.0f;
constexpr float ROSTER_END_GAP = 6.0f;

// The payroll panel.
constexpr float SUMMARY_SPACING = 18.0f;
// The captions of the two figures and of the effects are drawn at this size, and effects_width
// measures the effects caption with it too, so the measured width is that of the drawn text.
constexpr float SUMMARY_CAPTION = theme::TYPE_CAPTION_SMALL;
constexpr float SUMMARY_FIGURE = 32.0f;
constexpr float SEPARATOR_ROOM = 13.0f;  // 6 on each side of a 1-point line
constexpr float SEPARATOR_HEIGHT = 54.0f;
constexpr std::string_view EFFECTS_CAPTION = "Effects of current coverage";
constexpr std::string_view NO_PENALTIES = "No penalties";
constexpr float EFFECTS_UNDER_GAP = 6.0f;  // the effects' own line under the figures
const ImVec2 EFFECT_SPACING{6.0f, 4.0f};

// The role card.
const ImVec2 CARD_MARGIN{14.0f, 10.0f};
constexpr float ROW_HEIGHT = 84.0f;
constexpr float ROW_SPACING = 14.0f;
constexpr float ROW_SPACING_COMPACT = 10.0f;
const ImVec2 ACTION_SPACING{6.0f, 6.0f};
// The values follow the field order of CellWidths: identity, head count, coverage, experience,
// training, then the gap. The wide cells sum to 634, and five gaps of 14 bring that to 704 before
// the actions; the compact ones come to 474 + 50 = 524.
constexpr CellWidths WIDE_CELLS{120.0f, 86.0f, 200.0f, 78.0f, 150.0f, ROW_SPACING};
constexpr CellWidths COMPACT_CELLS{104.0f, 64.0f, 140.0f, 66.0f, 100.0f, ROW_SPACING_COMPACT};

// Identity cell.
constexpr float BADGE_SIZE = 40.0f;
constexpr float BADGE_RADIUS = 21.0f;
constexpr float BADGE_FILL_SHADE = 0.22f;
constexpr uint8_t BADGE_FILL_ALPHA = 56;
constexpr float BADGE_OUTLINE = 1.5f;
constexpr float BADGE_ICON = 20.0f;
constexpr float BADGE_ICON_LIGHTEN = 0.35f;
constexpr float NAME_SIZE = theme::TYPE_VALUE;
constexpr float NOTE_SIZE = theme::TYPE_SMALL;

// Head-count cell: the figure steps down through these sizes until it fits.
constexpr float CELL_CAPTION = 10.0f;
// Must stay ordered from largest to smallest: head_count_cell takes the first size that fits, and
// falls back to the last one even when that is still too wide.
constexpr std::array<float, 4> COUNT_SIZES = {40.0f, 30.0f, 24.0f, 20.0f};

// Coverage cell.
constexpr float COVERAGE_FIGURE = 18.0f;
constexpr uint32_t COVERAGE_SEGMENTS = 12;
constexpr float COVERAGE_BAR_HEIGHT = 14.0f;
constexpr float COVERAGE_GAP = 4.0f;
constexpr float STRIP_HEIGHT = 16.0f;
constexpr float MAX_PITCH = 9.0f;
constexpr float DOT_INSET = 4.0f;
// Full swings per second of the lit dots' halo. With the pulse p running from 0 to 1, the halo's
// radius goes from 3.0 to 5.5 points and its opacity from 0 to 0.22.
constexpr double DOT_PULSE_HZ = 1.2;
constexpr float DOT_RADIUS = 2.6f;
constexpr float DOT_GLOW_BASE = 3.0f;
constexpr float DOT_GLOW_GROWTH = 2.5f;
constexpr float DOT_GLOW_OPACITY = 0.22f;
constexpr float DOT_UNLIT_SHADE = 0.55f;
constexpr uint8_t DOT_UNLIT_ALPHA = 140;
constexpr float DUTY_LINE_SIZE = 11.5f;

// Experience cell.
constexpr float GAUGE_SIZE = 58.0f;

// Training cell.
constexpr float TRAINING_BAR_WIDTH = 130.0f;
constexpr float TRAINING_BAR_HEIGHT = 10.0f;
constexpr float TRAINING_IDLE_SIZE = theme::TYPE_BODY_SMALL;

// Indexed by the engine's group number, the same index rates_of uses, so the order here has to
// follow the engine's groups. A missing entry would still compile and leave that group with a
// zeroed look and an empty shortage text.
const std::array<GroupLook, GROUP_COUNT> LOOKS = {{
    {theme::ACCENT_BLUE, Icon::Fleet, "Short crews cannot board flights"},
    {theme::TEAL, Icon::Market, "Short crews cannot board flights"},
    {theme::ACCENT_ORANGE, Icon::Wrench, "Failure risk up, maintenance slower"},
    {theme::GOLD, Icon::Cargo, "Turnarounds delayed"},
    {theme::MAUVE, Icon::Staff, "Reputation drains daily"},
}};

// Clamps as look does, so an unknown index gets the name and money of the same last group whose
// colours it gets. The result refers into the engine's table, so CardFrame can hold it without a
// copy.
const engine::staff::GroupRates& rates_of(uint8_t group) {
  return engine::staff::GROUPS[std::min<std::size_t>(group, GROUP_COUNT - 1)];
}

// Decides which cards carry the duty strip in the coverage cell. The other groups show a line of
// text there instead, although group_view asks the game for on_duty for every group.
bool flies(uint8_t group) {
  return group == engine::staff::group_index(engine::staff::Group::Pilots) ||
         group == engine::staff::group_index(engine::staff::Group::CabinCrew);
}

// Drops the fraction of a tweened figure, so a number on its way up shows 12 at 12.9 and reaches
// 13 only when the tween does.
int64_t whole(double v) { return engine::num::trunc_to<int64_t>(v); }

}  // namespace

// Returns a reference into the static LOOKS table, so callers may keep it for as long as they
// like.
const GroupLook& look(uint8_t group) { return LOOKS[std::min<std::size_t>(group, GROUP_COUNT - 1)]; }

// ---- derived figures --------------------------------------------------------------

double coverage_of(uint32_t count, uint32_t required) {
  // The zero test keeps a group that nobody needs yet from dividing by zero and counts it as
  // covered. The ratio is left uncapped: 6 of 8 gives 0.75, 12 of 8 gives 1.5, and the bar in
  // coverage_cell does its own capping.
  return required == 0 ? 1.0 : double(count) / double(required);
}

// The header count, the effect chips and the penalties all go through this one test. For views
// from group_view the first half is implied, since coverage_of returns 1 when nothing is required;
// it matters for a view filled in by hand.
bool understaffed(const GroupView& v) { return v.required > 0 && v.coverage < 1.0; }

// Takes a snapshot of one group: the card draws from this copy and not from the live record. The
// status colour depends on coverage, so coverage has to be set before it.
GroupView group_view(const GameState& game, uint8_t group) {
  GroupView v;
  v.group = group;
  // An index outside the roster keeps its number but gets the defaults, nobody employed and
  // coverage 1, so it does not read as understaffed and the groups array is not read past its end.
  if (group >= GROUP_COUNT) return v;
  const engine::state::StaffGroup& g = game.staff.groups[group];
  v.count = g.count;
  v.experience = g.experience;
  v.training_until = g.training_until;
  v.required = game.required_staff(group);
  v.coverage = coverage_of(v.count, v.required);
  v.status = v.coverage < 1.0 ? theme::NEGATIVE_RED : theme::POSITIVE_GREEN;
  v.on_duty = game.crew_on_duty(group);
  return v;
}

std::array<GroupView, GROUP_COUNT> group_views(const GameState& game) {
  std::array<GroupView, GROUP_COUNT> out;
  for (std::size_t i = 0; i < GROUP_COUNT; ++i) out[i] = group_view(game, uint8_t(i));
  return out;
}

std::size_t understaffed_count(const std::array<GroupView, GROUP_COUNT>& views) {
  return std::size_t(std::count_if(views.begin(), views.end(), [](const GroupView& v) { return understaffed(v); }));
}

std::string header_chip_text(std::size_t understaffed) {
  return understaffed > 0 ? fmt::format("{} understaffed", understaffed) : std::string("Fully staffed");
}

// Both halves clamp the index in the same way, so the name and the shortage text always belong to
// the same group.
std::string effect_chip_text(uint8_t group) {
  return fmt::format("{}: {}", rates_of(group).name, look(group).shortage);
}

// ---- layout ---------------------------------------------------------------------------

bool is_compact(float inner_width) { return inner_width < COMPACT_BELOW; }

// A card switches as a whole between the two sets, gap included. An inner width of exactly 1100
// still gets the wide set, because is_compact tests strictly below.
CellWidths cell_widths(bool compact) { return compact ? COMPACT_CELLS : WIDE_CELLS; }

// Up to 24 people get a dot each; a larger group is scaled down to 24 dots. The result depends on
// the arguments alone, with no drawing involved.
DutyDots duty_dots(uint32_t count, uint32_t on_duty, float strip_width) {
  DutyDots d;
  d.shown = std::min(count, MAX_DOTS);
  if (count > MAX_DOTS) {
    // ceil(n x d / c) in 64 bits: one lit dot stands for c / n people.
    const uint64_t num = uint64_t{d.shown} * on_duty;
    // Adding count - 1 rounds the division up, so a single person on duty still lights a dot. With
    // 100 people and 10 on duty, (240 + 99) / 100 gives 3 lit; with 1 on duty, (24 + 99) / 100
    // gives 1; with none, 99 / 100 gives 0. The cap at shown holds if more are on duty than
    // employed.
    d.lit = uint32_t(std::min<uint64_t>((num + count - 1) / count, d.shown));
  } else {
    d.lit = std::min(on_duty, d.shown);
  }
  // Spreads the dots over the strip but no wider than 9 points apart: 24 dots in 200 points sit
  // about 8.3 apart, while 10 dots would get 20 and are held to 9. A negative width counts as 0,
  // and the divisor is at least 1 so an empty group does not divide by zero.
  d.pitch = std::min(std::max(strip_width, 0.0f) / float(std::max<uint32_t>(d.shown, 1)), MAX_PITCH);
  return d;
}

std::string duty_line(uint32_t on_duty, uint32_t free) {
  return fmt::format("{} on duty · {} free", engine::fmt_int(on_duty), engine::fmt_int(free));
}

// Rises from 0 at the start of a course to 1 when no minutes are left; half the course left gives
// 0.5. More minutes left than a course lasts would go negative, and the clamp holds that at 0.
float training_fraction(uint64_t minutes_left) {
  return float(engine::num::clamp01(1.0 - double(minutes_left) / double(engine::staff::TRAINING_MINUTES)));
}

// Reaching the limit exactly already counts as maxed out. An experience that is not a number fails
// the comparison and reads as idle.
std::string_view training_idle_text(double experience) {
  return experience >= engine::staff::MAX_EXPERIENCE ? "Maxed out" : "Idle";
}

// ---- actions --------------------------------------------------------------------------

ButtonStates button_states(const GameState& game, const GroupView& v) {
  ButtonStates b;
  // Each batch size is asked about separately, so Hire x1 can stay enabled while Hire x10 is not.
  // The game is const here: these are questions, and nothing is hired until apply runs.
  for (std::size_t i = 0; i < HIRE_COUNTS.size(); ++i) b.hire[i] = game.can_hire(v.group, HIRE_COUNTS[i]).has_value();
  b.fire = v.count > 0;
  // Cash aside: a short purse is told by the click's refusal.
  b.train = game.may_train(v.group).has_value();
  return b;
}

// The fee is for the whole batch the button hires, not per person.
std::string hire_tooltip(uint8_t group, uint32_t count) {
  return fmt::format("Hiring fee {}", engine::fmt_money_full(engine::staff::hiring_cost(group, count)));
}

// Quotes the severance of one person, which matches the button: apply lets one go per click.
std::string fire_tooltip(uint8_t group) {
  return fmt::format("Severance {}", engine::fmt_money_full(rates_of(group).severance));
}

// The count is the group's whole head count, since a course trains everybody in it; the price
// therefore moves with every hire and dismissal.
std::string train_tooltip(uint8_t group, uint32_t count) {
  return fmt::format("Course for all {}: {} · {} days · +{:.0f} experience", rates_of(group).lower_name,
                     engine::fmt_money_full(engine::staff::course_cost(group, count)), engine::staff::TRAINING_DAYS,
                     engine::staff::TRAINING_GAIN);
}

std::string success_text(const StaffAction& a) {
  const engine::staff::GroupRates& r = rates_of(a.group);
  switch (a.kind) {
    case StaffAction::Kind::Hire: return fmt::format("Hired {} {}.", a.count, engine::staff::counted_name(a.group, a.count));
    case StaffAction::Kind::Fire: return fmt::format("Let one of the {} go.", r.lower_name);
    case StaffAction::Kind::Train:
      return fmt::format("{} are in training for {} days.", r.name, engine::staff::TRAINING_DAYS);
  }
  // Reached only by a kind outside the enum; the switch has no default, so a compiler that warns
  // about unhandled enum values can point here when a kind is added.
  return {};
}

// The success text is built whether or not the operation goes through, and the order in which the
// arguments are evaluated is not fixed. Neither matters, because success_text reads the action and
// not the game; a text that read the game's state would depend on that order.
void apply(GameState& game, UiState& state, const StaffAction& a) {
  switch (a.kind) {
    case StaffAction::Kind::Hire: toast_result(state, game.hire(a.group, a.count), success_text(a)); return;
    case StaffAction::Kind::Fire: toast_result(state, game.fire(a.group, 1), success_text(a)); return;
    case StaffAction::Kind::Train: toast_result(state, game.train(a.group), success_text(a)); return;
  }
}

// ---- the payroll panel ------------------------------------------------------------------

namespace {

void vertical_rule(tk::Ui& ui) {
  // The room is taken before the visibility test, so the row's layout is the same whether or not
  // the line is drawn.
  const tk::Rect r = ui.allocate_exact_size({SEPARATOR_ROOM, SEPARATOR_HEIGHT}, tk::Sense::hover()).first;
  if (!ui.is_rect_visible(r)) return;
  // Centres the 1-point line on a half coordinate, so at a scale of 1 it covers one pixel column
  // sharply: a centre at 106.7 becomes 106.5, which spans 106 to 107. On a whole coordinate it
  // would smear over two columns.
  const float x = std::floor(r.center().x) + 0.5f;
  ui.painter.line_segment({x, r.min.y}, {x, r.max.y}, {1.0f, theme::PANEL_BORDER});
}

void figure(tk::Ui& ui, std::string_view caption, std::string_view id, double value, std::string (*text)(int64_t),
            Color32 colour) {
  ui.vertical([&](tk::Ui& col) {
    hud::caption(col, caption, SUMMARY_CAPTION);
    hud::animated_number_ex(col, id, value, [text](double v) { return text(whole(v)); },
                            hud::NumberStyle{theme::bold(), SUMMARY_FIGURE, colour, true});
  });
}

// One text per short group, in group order. An empty list is the signal for the green chip in both
// effects_width and effects, so nothing else may be added to it.
std::vector<std::string> effect_texts(const std::array<GroupView, GROUP_COUNT>& views) {
  std::vector<std::string> out;
  for (const GroupView& v : views) {
    if (understaffed(v)) out.push_back(effect_chip_text(v.group));
  }
  return out;
}

// The effects need their widest chip (or their caption) beside the figures.
float effects_width(const tk::Painter& painter, const std::vector<std::string>& texts) {
  // The chips wrap, so the width needed is that of the widest single item, not their sum. The
  // caption sets the minimum.
  float w = hud::caps_galley(painter, EFFECTS_CAPTION, SUMMARY_CAPTION, theme::TEXT_MUTED)->size().x;
  if (texts.empty()) return std::max(w, hud::chip_size(painter, NO_PENALTIES).x);
  for (const std::string& t : texts) w = std::max(w, hud::chip_size(painter, t).x);
  return w;
}

void effects(tk::Ui& ui, const std::vector<std::string>& texts) {
  ui.vertical([&](tk::Ui& col) {
    hud::caption(col, EFFECTS_CAPTION, SUMMARY_CAPTION);
    col.with_layout(tk::Layout::left_to_right(tk::Align::Min).with_main_wrap(true), [&](tk::Ui& chips) {
      chips.spacing.item_spacing = EFFECT_SPACING;
      // A chip wider than the whole panel is cut rather than run past it.
      const auto measure = [&](std::string_view t) { return hud::chip_size(chips.painter, t).x; };
      const float line = chips.available_width();
      // The red chips and the green one exclude each other: this loop does nothing for an empty
      // list, and the next line adds its chip only then.
      for (const std::string& t : texts) hud::chip(chips, hud::fit_to(t, line, measure), theme::NEGATIVE_RED, false);
      if (texts.empty()) hud::chip(chips, NO_PENALTIES, theme::POSITIVE_GREEN, false);
    });
  });
}

}  // namespace

void summary(tk::Ui& ui, const GameState& game) {
  // Derived afresh from the game rather than passed in by show. The two sets agree within a frame
  // because show changes the game only after everything is drawn.
  const std::array<GroupView, GROUP_COUNT> views = group_views(game);
  uint64_t people = 0;
  for (const GroupView& v : views) people = engine::num::add_sat(people, uint64_t{v.count});
  const std::vector<std::string> texts = effect_texts(views);
  const float effects_w = effects_width(ui.painter, texts);
  // Set inside the row, because the room left is known only once the two figures are laid out, and
  // read after it, because the fallback has to be drawn below the finished row.
  bool beside = true;
  ui.horizontal_top([&](tk::Ui& row) {
    row.spacing.item_spacing.x = SUMMARY_SPACING;
    figure(row, "Per game day", "staff_payroll", double(game.daily_salary_total()), engine::fmt_money_full,
           theme::ACCENT_ORANGE);
    vertical_rule(row);
    figure(row, "Employees", "staff_total", double(people), engine::fmt_int, theme::TEXT_PRIMARY);
    // In a narrow panel the effects take a line of their own under the
    // figures: beside them a long chip would run past the panel's edge.
    beside = row.available_width() - 2.0f * SUMMARY_SPACING - SEPARATOR_ROOM >= effects_w;
    if (!beside) return;
    vertical_rule(row);
    effects(row, texts);
  });
  if (!beside) {
    ui.add_space(EFFECTS_UNDER_GAP);
    effects(ui, texts);
  }
}

// ---- the role card ------------------------------------------------------------------------

namespace {

// What the cells of one card share while it is drawn. It holds references to the view, the look
// and the rates, so it must not outlive the role_card call that builds it.
struct CardFrame {
  const GroupView& view;
  const GroupLook& look;
  const engine::staff::GroupRates& rates;
  ButtonStates buttons;
  uint64_t minute = 0;
  double time = 0.0;
};

void identity_cell(tk::Ui& ui, const CardFrame& f) {
  const tk::Rect square = ui.allocate_exact_size({BADGE_SIZE, BADGE_SIZE}, tk::Sense::hover()).first;
  if (ui.is_rect_visible(square)) {
    const ImVec2 c = square.center();
    Color32 fill = tk::scale(f.look.accent, BADGE_FILL_SHADE);
    // Set after the scaling, so the fill's opacity is exactly this value whatever the scaling does
    // to alpha.
    fill.a = BADGE_FILL_ALPHA;
    ui.painter.add(tk::convex_polygon(hud::hexagon(c.x, c.y, BADGE_RADIUS), fill, {BADGE_OUTLINE, f.look.accent}));
    icons::paint_icon(ui.painter, tk::Rect::from_center_size(c, {BADGE_ICON, BADGE_ICON}), f.look.icon,
                      tk::lighten(f.look.accent, BADGE_ICON_LIGHTEN));
  }
  hud::fit_text(ui, f.rates.name, tk::FontId{NAME_SIZE, theme::bold()}, theme::TEXT_PRIMARY);
  hud::fit_text(ui, fmt::format("{}/day each", engine::fmt_money(f.rates.daily_salary)),
                tk::FontId{NOTE_SIZE, tk::FontFamily::proportional()}, theme::TEXT_MUTED);
}

void head_count_cell(tk::Ui& ui, const CardFrame& f) {
  hud::caption(ui, "Staff", CELL_CAPTION);
  // The largest size at which the final figure fits the cell: a big roster
  // never runs into the coverage cell.
  const std::string final_text = engine::fmt_int(f.view.count);
  // Starts from the smallest size, which stays in use when none of them fits.
  float size = COUNT_SIZES.back();
  for (const float s : COUNT_SIZES) {
    if (ui.painter.layout_no_wrap(final_text, tk::FontId{s, theme::bold()}, theme::TEXT_PRIMARY)->size().x <=
        ui.available_width()) {
      size = s;
      break;
    }
  }
  // The group is part of the id, so each card's head count has a tween of its own; with the name
  // alone the cards would share one.
  hud::animated_number_ex(ui, std::pair<std::string_view, uint8_t>("staff_count", f.view.group), double(f.view.count),
                          [](double v) { return engine::fmt_int(whole(v)); },
                          hud::NumberStyle{theme::bold(), size, theme::TEXT_PRIMARY, true});
  hud::fit_text(ui, fmt::format("Needs {}", engine::fmt_int(f.view.required)),
                tk::FontId{NOTE_SIZE, tk::FontFamily::proportional()}, theme::TEXT_MUTED);
}

void duty_strip(tk::Ui& ui, const CardFrame& f) {
  const uint32_t count = f.view.count;
  const uint32_t busy = f.view.on_duty;
  // Saturating, so more people on duty than employed reads as 0 free and does not wrap round to a
  // huge number.
  const uint32_t free = engine::num::sub_sat(count, busy);
  auto [strip, response] = ui.allocate_exact_size({ui.available_width(), STRIP_HEIGHT}, tk::Sense::hover());
  response.on_hover_text(fmt::format("{} on duty now, {} available", engine::fmt_int(busy), engine::fmt_int(free)));
  if (ui.is_rect_visible(strip)) {
    const DutyDots dots = duty_dots(count, busy, strip.width());
    // Shifts the sine from -1..1 to 0..1. It runs on the time handed down from roster, so the lit
    // dots on all cards pulse together.
    const float p = float(0.5 * std::sin(2.0 * std::numbers::pi * DOT_PULSE_HZ * f.time) + 0.5);
    const Color32 glow = tk::scale(theme::ACCENT_ORANGE, std::clamp(DOT_GLOW_OPACITY * p, 0.0f, 1.0f));
    Color32 unlit = tk::scale(f.look.accent, DOT_UNLIT_SHADE);
    unlit.a = DOT_UNLIT_ALPHA;
    const float y = strip.center().y;
    for (uint32_t i = 0; i < dots.shown; ++i) {
      const ImVec2 at{strip.min.x + DOT_INSET + float(i) * dots.pitch, y};
      if (i < dots.lit) {
        // The halo goes down first, so the solid dot stays clear on top of it.
        ui.painter.circle_filled(at, DOT_GLOW_GROWTH * p + DOT_GLOW_BASE, glow);
        ui.painter.circle_filled(at, DOT_RADIUS, theme::ACCENT_ORANGE);
      } else {
        ui.painter.circle_filled(at, DOT_RADIUS, unlit);
      }
    }
  }
  hud::fit_text(ui, duty_line(busy, free),
                tk::FontId{DUTY_LINE_SIZE, tk::FontFamily::proportional()},
                busy > 0 ? theme::ACCENT_ORANGE : theme::TEXT_MUTED);
}

void coverage_cell(tk::Ui& ui, const CardFrame& f) {
  const std::string percent = engine::fmt_share(f.view.coverage);
  ui.horizontal([&](tk::Ui& row) {
    hud::caption(row, "Coverage", CELL_CAPTION);
    row.right_to_left([&](tk::Ui& right) {
      right.label(hud::bold_text(percent, COVERAGE_FIGURE, f.view.status));
    });
  });
  // The bar is capped at full while the figure above gets the uncapped ratio: with 12 people where
  // 8 are needed the bar is full and the figure stands for 1.5.
  hud::segmented_bar_sized(ui, float(std::min(f.view.coverage, 1.0)), COVERAGE_SEGMENTS, f.view.status,
                           ui.available_width(), COVERAGE_BAR_HEIGHT);
  ui.add_space(COVERAGE_GAP);
  if (flies(f.view.group)) {
    duty_strip(ui, f);
  } else if (f.view.coverage < 1.0) {
    ui.label(tk::RichText(std::string(f.look.shortage)).with_size(NOTE_SIZE).with_color(theme::NEGATIVE_RED));
  } else {
    ui.label(tk::RichText("Fully covered").with_size(NOTE_SIZE).with_color(theme::TEXT_MUTED));
  }
}

void experience_cell(tk::Ui& ui, const CardFrame& f) {
  // An infinite or undefined experience is shown as 0, so neither the gauge's fraction nor the
  // rounded number is worked out from it.
  const double xp = std::isfinite(f.view.experience) ? f.view.experience : 0.0;
  hud::radial_gauge_text(ui, float(xp / engine::staff::MAX_EXPERIENCE), fmt::format("{}", engine::num::round_i64(xp)),
                         "Experience", f.look.accent, GAUGE_SIZE);
}

void training_cell(tk::Ui& ui, const CardFrame& f) {
  hud::caption(ui, "Training", CELL_CAPTION);
  if (f.view.training_until) {
    // A course whose end has already passed gives 0 minutes left, and so a full bar, where plain
    // unsigned subtraction would give an enormous time.
    const uint64_t left = engine::num::sub_sat(*f.view.training_until, f.minute);
    ui.horizontal([&](tk::Ui& row) { hud::chip(row, "In training", theme::ACCENT_ORANGE, true); });
    // The bar narrows to the cell when the cell is smaller than 130 points, as the compact
    // training cell of 100 is.
    hud::progress_bar(ui, training_fraction(left), theme::ACCENT_ORANGE,
                      std::min(ui.available_width(), TRAINING_BAR_WIDTH), TRAINING_BAR_HEIGHT);
    ui.label(tk::RichText(engine::fmt_time_left(left)).with_size(NOTE_SIZE).with_color(theme::TEXT_MUTED));
  } else {
    ui.label(tk::RichText(std::string(training_idle_text(f.view.experience)))
                 .with_size(TRAINING_IDLE_SIZE)
                 .with_color(theme::TEXT_MUTED));
  }
}

hud::GameButton action_button(std::string_view label, uint8_t style, Icon icon, bool enabled) {
  return {.label = label, .small = true, .enabled = enabled, .style = style, .icon = icon};
}

// Paired with HIRE_COUNTS by index. The array size catches an extra label, but a changed count or
// order needs its label changed by hand, or a button would hire another number than it says.
constexpr std::array<std::string_view, HIRE_COUNTS.size()> HIRE_LABELS = {"Hire x1", "Hire x5", "Hire x10"};

// This and the two builders below serve both actions_width and actions, so a button is measured
// with the same label, style and icon it is drawn with.
hud::GameButton hire_button(std::size_t i, const CardFrame& f) {
  return action_button(HIRE_LABELS[i], hud::STYLE_PRIMARY, Icon::Plus, f.buttons.hire[i]);
}
hud::GameButton fire_button(const CardFrame& f) {
  return action_button("Fire x1", hud::STYLE_DANGER, Icon::Trash, f.buttons.fire);
}
hud::GameButton train_button(const CardFrame& f) {
  return action_button("Train", hud::STYLE_BLUE, Icon::Research, f.buttons.train);
}

// Used to measure the course price. The label in actions sets the same NOTE_SIZE for itself, so a
// change of size has to reach both.
tk::FontId cost_font() { return tk::FontId{NOTE_SIZE, tk::FontFamily::proportional()}; }

// The actions column's width: the wider of its two rows.
float actions_width(const tk::Painter& painter, const CardFrame& f) {
  float hire = 0.0f;
  for (std::size_t i = 0; i < HIRE_COUNTS.size(); ++i) hire += hire_button(i, f).width(painter);
  // Three buttons have two gaps between them, 12 points in all. The second row also has three
  // items, two buttons and the price, hence its two gaps.
  hire += ACTION_SPACING.x * float(HIRE_COUNTS.size() - 1);
  const std::string cost = engine::fmt_money(engine::staff::course_cost(f.view.group, f.view.count));
  const float second = fire_button(f).width(painter) + train_button(f).width(painter) +
                       painter.layout_no_wrap(cost, cost_font(), theme::TEXT_MUTED)->size().x + 2.0f * ACTION_SPACING.x;
  return std::max(hire, second);
}

// Draws the buttons and records a click in the caller's optional, carrying nothing out. Without a
// click the optional is left alone, so a choice made on an earlier card survives.
void actions(tk::Ui& ui, const CardFrame& f, std::optional<StaffAction>& action) {
  const uint8_t g = f.view.group;
  ui.vertical([&](tk::Ui& col) {
    col.spacing.item_spacing = ACTION_SPACING;
    col.horizontal([&](tk::Ui& row) {
      for (std::size_t i = 0; i < HIRE_COUNTS.size(); ++i) {
        if (hire_button(i, f).show(row).on_hover_text(hire_tooltip(g, HIRE_COUNTS[i])).clicked)
          action = StaffAction{StaffAction::Kind::Hire, g, HIRE_COUNTS[i]};
      }
    });
    col.horizontal([&](tk::Ui& row) {
      if (fire_button(f).show(row).on_hover_text(fire_tooltip(g)).clicked)
        action = StaffAction{StaffAction::Kind::Fire, g, 1};
      if (train_button(f).show(row).on_hover_text(train_tooltip(g, f.view.count)).clicked)
        action = StaffAction{StaffAction::Kind::Train, g, 1};
      row.label(tk::RichText(engine::fmt_money(engine::staff::course_cost(g, f.view.count)))
                    .with_size(NOTE_SIZE)
                    .with_color(theme::TEXT_MUTED));
    });
  });
}

}  // namespace

void role_card(tk::Ui& ui, const GroupView& view, const GameState& game, double time,
               std::optional<StaffAction>& action) {
  const CardFrame f{view, look(view.group), rates_of(view.group), button_states(game, view), game.minute, time};
  hud::HudCard card;
  card.id = tk::Id::from(std::pair<std::string_view, uint8_t>("staff_role", view.group));
  card.margin = CARD_MARGIN;
  // A short group's card takes the warning red in place of its own accent, while the badge and
  // gauge inside keep the group's colour.
  card.accent = view.coverage < 1.0 ? view.status : f.look.accent;
  card.fill_width = true;
  card.clickable = false;
  card.show(ui, [&](tk::Ui& inner) {
    const CellWidths w = cell_widths(is_compact(inner.available_width()));
    const float acts = actions_width(inner.painter, f);
    // Beside the cells where the card has room for them, else on a line of
    // their own under the cells, so they never stand past the panel's edge.
    const bool beside = w.sum() + 5.0f * w.spacing + acts <= inner.available_width();
    inner.horizontal_top([&](tk::Ui& row) {
      row.spacing.item_spacing.x = w.spacing;
      cell(row, w.identity, ROW_HEIGHT, [&](tk::Ui& c) { identity_cell(c, f); });
      cell(row, w.head_count, ROW_HEIGHT, [&](tk::Ui& c) { head_count_cell(c, f); });
      cell(row, w.coverage, ROW_HEIGHT, [&](tk::Ui& c) { coverage_cell(c, f); });
      cell(row, w.experience, ROW_HEIGHT, [&](tk::Ui& c) { experience_cell(c, f); });
      cell(row, w.training, ROW_HEIGHT, [&](tk::Ui& c) { training_cell(c, f); });
      if (!beside) return;
      // Pushes the actions to the right edge. The clamp matters in a tight row, where the
      // difference could go negative and pull them back over the cells.
      row.add_space(std::max(row.available_width() - acts, 0.0f));
      actions(row, f, action);
    });
    if (beside) return;
    inner.horizontal([&](tk::Ui& row) {
      // Right-aligns the actions on their own line, less one item gap. In a card narrower than the
      // actions the space is 0 and they start at the left.
      row.add_space(std::max(row.available_width() - acts - row.spacing.item_spacing.x, 0.0f));
      actions(row, f, action);
    });
  });
}

// ---- the frame -----------------------------------------------------------------------------

namespace {

void header(tk::Ui& ui, std::size_t short_groups) {
  hud::screen_header(ui, Icon::Staff, TITLE, SUBTITLE, [&](tk::Ui& slot) {
    slot.spacing.item_spacing.x = HEADER_SLOT_SPACING;
    const bool short_any = short_groups > 0;
    hud::chip(slot, header_chip_text(short_groups), short_any ? theme::NEGATIVE_RED : theme::POSITIVE_GREEN, short_any);
  });
}

void payroll(tk::Ui& ui, const GameState& game) {
  hud::HudPanel p = hud::panel("Payroll", theme::ACCENT_ORANGE, Icon::Finance);
  p.padding = theme::PANEL_PADDING;
  p.show(ui, [&](tk::Ui& in) { summary(in, game); });
}

// Shared by the roster's scroll area and by the call in show that aligns the payroll panel with
// it. Both need the same id, or the panel would be aligned with some other area.
const tk::Id ROSTER_ID = tk::Id::make("staff_roster");

void roster(tk::Ui& ui, const std::array<GroupView, GROUP_COUNT>& views, const GameState& game,
            std::optional<StaffAction>& action) {
  const double time = tk::input_time(*ui.ctx);
  const tk::ScrollOptions opts{.horizontal = true, .vertical = true};
  tk::scroll_area(ui, ROSTER_ID, opts, [&](tk::Ui& in) {
    in.spacing.item_spacing.y = ROSTER_SPACING;
    for (const GroupView& v : views) role_card(in, v, game, time, action);  // a later card's choice wins
    in.add_space(ROSTER_END_GAP);
  });
}

}  // namespace

void show(tk::Ui& ui, GameState& game, UiState& state) {
  state.tab_request.reset();  // the screen has no tabs
  // Taken once per frame, so the header's count and the roster's cards cannot disagree.
  const std::array<GroupView, GROUP_COUNT> views = group_views(game);
  header(ui, understaffed_count(views));
  ui.add_space(SECTION_GAP);
  tk::aligned_with_scroll_area(ui, ROSTER_ID, [&](tk::Ui& top) { payroll(top, game); });
  ui.add_space(SECTION_GAP);
  std::optional<StaffAction> action;
  roster(ui, views, game, action);
  // The one place in the frame that changes the game. Running it after the roster keeps the cards
  // consistent with the views taken above; the new figures appear when the next frame derives them
  // again.
  if (action) apply(game, state, *action);
}

}  // namespace ui::staff

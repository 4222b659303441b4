// The Daily Tasks screen: the title band with the countdown chip, one card
// per task, the Bonuses panel, then the claim asked for while drawing.
#include "ui/screens/daily.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include "engine/format.hpp"
#include "engine/state.hpp"
#include "ui/kit/hud_caption.hpp"
#include "ui/kit/kit_button.hpp"
#include "ui/kit/kit_frames.hpp"
#include "ui/kit/kit_gauges.hpp"
#include "ui/kit/kit_header.hpp"
#include "ui/kit/kit_text.hpp"
#include "ui/kit/theme.hpp"
#include "ui/shell/toasts.hpp"
#include "ui/shell/ui_state.hpp"
#include "ui/tk/ui.hpp"

namespace ui::daily {

namespace {

using engine::daily::DailyTask;
using engine::daily::LocalClock;
using engine::design::TaskKind;
using engine::state::GameState;

// The title band.
constexpr std::string_view TITLE = "Daily Tasks";
constexpr std::string_view SUBTITLE = "Three tasks a day · cash and XP";
constexpr std::string_view NO_TASKS = "No tasks today. They appear once the game is running.";
constexpr float HEADER_GAP = 8.0f;

// A task card.
const ImVec2 CARD_MARGIN{12.0f, 10.0f};
constexpr float CARD_GAP = 6.0f;
constexpr float TASK_TEXT_SIZE = theme::TYPE_BODY_SMALL;
constexpr float BAR_WIDTH = 260.0f;
constexpr float BAR_HEIGHT = 8.0f;
constexpr float BAR_MIN_WIDTH = 60.0f;  // where the room runs short
constexpr float COUNT_SIZE = theme::TYPE_NOTE;
constexpr float REWARD_SIZE = theme::TYPE_LABEL;
constexpr float BUTTON_MIN_WIDTH = 120.0f;
constexpr float LINE_GAP = 4.0f;  // between the card's three lines

// The Bonuses panel.
constexpr float BONUS_CAPTION_SIZE = theme::TYPE_SMALL;

constexpr uint32_t SECONDS_PER_DAY = 86'400;

// A count as the signed figure the texts take, held at the top of its range.
int64_t whole(uint64_t v) { return int64_t(std::min<uint64_t>(v, uint64_t(std::numeric_limits<int64_t>::max()))); }

}  // namespace

// ---- the countdown -------------------------------------------------------------

uint32_t minutes_to_reset(const LocalClock& now) {
  // Seconds of the day by the clock face; a leap second or a face past the
  // day's end leaves nothing to count rather than wrapping.
  const uint64_t into_day = uint64_t{now.hour} * 3600 + uint64_t{now.minute} * 60 + now.second;
  const uint64_t left = into_day < SECONDS_PER_DAY ? SECONDS_PER_DAY - into_day : 0;
  return uint32_t(left / 60);
}

std::string time_to_reset(const LocalClock& now) {
  return fmt::format("New tasks in {}", engine::fmt_duration(minutes_to_reset(now)));
}

std::string time_to_reset() { return time_to_reset(engine::daily::local_clock()); }

// ---- texts -------------------------------------------------------------------------

std::string reward_text(int64_t cash, uint64_t xp) {
  return fmt::format("{} · {} XP", engine::fmt_money(cash), engine::fmt_int(whole(xp)));
}

std::string progress_text(const DailyTask& task) {
  switch (task.kind) {
    case TaskKind::ProfitDay:
      return fmt::format("{} of {}", engine::fmt_money(whole(task.progress)), engine::fmt_money(whole(task.target)));
    case TaskKind::CargoTonnes:
      return fmt::format("{} of {}", engine::fmt_int(whole(task.progress / 1000)), engine::fmt_int(whole(task.target)));
    default:
      return fmt::format("{} of {}", engine::fmt_int(whole(task.progress)), engine::fmt_int(whole(task.target)));
  }
}

// ---- a card's look -------------------------------------------------------------------

CardState card_state(const DailyTask& task) {
  if (task.claimed) return CardState::Claimed;
  return task.finished() ? CardState::Ready : CardState::Open;
}

CardLook card_look(const DailyTask& task) {
  switch (card_state(task)) {
    case CardState::Ready: return {theme::ACCENT_ORANGE, theme::POSITIVE_GREEN, "Claim", true};
    case CardState::Claimed:
      return {theme::POSITIVE_GREEN, task.finished() ? theme::POSITIVE_GREEN : theme::ACCENT_BLUE, "Claimed", false};
    case CardState::Open: break;
  }
  return {theme::ACCENT_BLUE, theme::ACCENT_BLUE, "Claim", false};
}

float progress_fraction(const DailyTask& task) {
  const uint64_t target = task.effective_target();
  if (target == 0) return 0.0f;  // no share of nothing: empty, though finished
  return std::clamp(float(task.progress) / float(target), 0.0f, 1.0f);
}

// ---- drawing ---------------------------------------------------------------------------

namespace {

hud::GameButton claim_button(const CardLook& look) {
  hud::GameButton b;
  b.label = look.button;
  b.min_width = BUTTON_MIN_WIDTH;
  b.style = hud::STYLE_PRIMARY;
  b.icon = Icon::Finance;
  b.enabled = look.enabled;
  return b;
}

// The task's text, its bar with "{} of {}", and the reward, in `room` points.
void task_lines(tk::Ui& ui, const DailyTask& task, const CardLook& look, float room) {
  ui.spacing.item_spacing.y = LINE_GAP;
  const std::string text = hud::fit_caps(ui.painter, task.text(), TASK_TEXT_SIZE, theme::bold(), room);
  ui.label(hud::caps_bold(text, TASK_TEXT_SIZE).with_color(theme::TEXT_PRIMARY));
  const tk::RichText counts = hud::regular_text(progress_text(task), COUNT_SIZE, theme::TEXT_MUTED);
  ui.horizontal([&](tk::Ui& row) {
    // The bar gives way before the numbers run past the button.
    const float counts_w = row.painter.layout_no_wrap(counts.text, {COUNT_SIZE, tk::FontFamily::proportional()},
                                                      theme::TEXT_MUTED)->size().x;
    // A done task's full bar keeps its head light off the numbers.
    const float reach = hud::progress_head_reach(BAR_HEIGHT);
    const float bar = std::clamp(room - counts_w - row.spacing.item_spacing.x - reach, BAR_MIN_WIDTH, BAR_WIDTH);
    hud::progress_bar(row, progress_fraction(task), look.bar, bar, BAR_HEIGHT);
    row.add_space(reach);
    row.label(counts);
  });
  ui.label(hud::regular_text(reward_text(task.reward.cash, task.reward.xp), REWARD_SIZE, theme::GOLD));
}

void task_card(tk::Ui& ui, const DailyTask& task, std::size_t index, std::optional<std::size_t>& claim) {
  const CardLook look = card_look(task);
  hud::HudCard card = hud::HudCard::make(std::pair<std::string_view, std::size_t>("daily_task", index));
  card.margin = CARD_MARGIN;
  card.accent = look.accent;
  card.clickable = false;  // the card itself does nothing: no glow, no hand
  card.show(ui, [&](tk::Ui& inner) {
    const hud::GameButton button = claim_button(look);
    const float room = std::max(inner.available_width() - button.width(inner.painter) - inner.spacing.item_spacing.x, 1.0f);
    inner.horizontal_top([&](tk::Ui& row) {
      const float lines_h = row.vertical([&](tk::Ui& left) { task_lines(left, task, look, room); }).rect.height();
      // The button stands centred beside the three lines.
      row.allocate_ui_with_layout({row.available_width(), lines_h}, tk::Layout::right_to_left(tk::Align::Center),
                                  [&](tk::Ui& right) {
                                    if (button.show(right).clicked) claim = index;  // a later card wins
                                  });
    });
  });
}

void bonus_row(tk::Ui& ui, std::string_view caption, const std::string& value) {
  ui.horizontal([&](tk::Ui& row) {
    row.label(hud::caps(caption, BONUS_CAPTION_SIZE).with_color(theme::TEXT_MUTED));
    row.label(hud::regular_text(value, theme::TYPE_BODY, theme::TEXT_PRIMARY));
  });
}

void bonuses(tk::Ui& ui, const GameState& game) {
  const auto [all_done, streak] = game.daily_bonus_preview();
  hud::HudPanel panel = hud::panel("Bonuses", theme::GOLD, Icon::Achievements);
  panel.padding = theme::PANEL_PADDING;
  panel.show(ui, [&](tk::Ui& body) {
    bonus_row(body, "Finish every task",
              game.daily.bonus_paid ? std::string("Paid today") : reward_text(all_done.cash, all_done.xp));
    bonus_row(body, fmt::format("Streak: {} of {} days", game.daily.streak, game.design.daily.streak_days),
              reward_text(streak.cash, streak.xp));
  });
}

}  // namespace

void apply_claim(GameState& game, UiState& state, std::optional<std::size_t> index) {
  if (!index) return;
  if (auto done = game.claim_task(*index); !done) toast(state, engine::state::NoteLevel::Warning, std::move(done.error()));
}

void show(tk::Ui& ui, GameState& game, UiState& state) {
  state.tab_request.reset();  // the screen has no tabs to open at launch
  hud::screen_header(ui, Icon::Check, TITLE, SUBTITLE,
                     [&](tk::Ui& slot) { hud::chip(slot, time_to_reset(), theme::ACCENT_BLUE, false); });
  ui.add_space(HEADER_GAP);
  if (game.daily.tasks.empty()) {
    ui.label(hud::regular_text(std::string(NO_TASKS), theme::TYPE_BODY, theme::TEXT_MUTED));
    return;
  }
  std::optional<std::size_t> pending;
  for (std::size_t i = 0; i < game.daily.tasks.size(); ++i) {
    task_card(ui, game.daily.tasks[i], i, pending);
    ui.add_space(CARD_GAP);
  }
  bonuses(ui, game);
  apply_claim(game, state, pending);
}

}  // namespace ui::daily

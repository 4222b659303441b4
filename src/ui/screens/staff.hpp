// The Staff screen: the crew roster. A header chip says whether every group
// is large enough, the payroll panel sums what the staff costs a day and what
// a shortage does, and one card per group hires, lets go and trains people.
//
// A card's button records a StaffAction while the roster is drawn; show
// carries it out after the roster with one game operation. The screen keeps
// nothing between frames but the kit's tweens.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/records.hpp"
#include "ui/kit/icons.hpp"
#include "ui/shell/ui_state_fwd.hpp"
#include "ui/tk/color.hpp"
#include "ui/tk/ui.hpp"

namespace ui::staff {

inline constexpr std::size_t GROUP_COUNT = engine::state::STAFF_GROUP_COUNT;

// How the screen shows a group; names and money come from engine::staff::GROUPS.
struct GroupLook {
  tk::Color32 accent;
  Icon icon;
  std::string_view shortage;  // what a shortage does
};
const GroupLook& look(uint8_t group);  // an unknown index reads as the last group

// ---- what a card shows, derived each frame ---------------------------------

struct GroupView {
  uint8_t group = 0;
  uint32_t count = 0;
  double experience = 0.0;
  std::optional<uint64_t> training_until;
  uint32_t required = 0;
  double coverage = 1.0;  // count / required; 1 when nothing is required; not capped
  tk::Color32 status;     // red while short, else green
  uint32_t on_duty = 0;   // pilots and cabin crew only
};

// count / required, or 1 when required is 0.
double coverage_of(uint32_t count, uint32_t required);
bool understaffed(const GroupView& v);
GroupView group_view(const engine::state::GameState& game, uint8_t group);
std::array<GroupView, GROUP_COUNT> group_views(const engine::state::GameState& game);
std::size_t understaffed_count(const std::array<GroupView, GROUP_COUNT>& views);

// The header chip: "{} understaffed" (live) or "Fully staffed".
std::string header_chip_text(std::size_t understaffed);
// "Pilots: Short crews cannot board flights".
std::string effect_chip_text(uint8_t group);

// ---- the card's layout -------------------------------------------------------

// Compact below this width inside the card.
inline constexpr float COMPACT_BELOW = 1100.0f;
bool is_compact(float inner_width);

struct CellWidths {
  float identity, head_count, coverage, experience, training;
  float spacing;  // between the row's items
  float sum() const { return identity + head_count + coverage + experience + training; }
};
CellWidths cell_widths(bool compact);

// The duty strip: how many dots, how many lit, how far apart.
inline constexpr uint32_t MAX_DOTS = 24;
struct DutyDots {
  uint32_t shown = 0;  // min(count, 24)
  uint32_t lit = 0;
  float pitch = 0.0f;  // at most 9
  bool operator==(const DutyDots&) const = default;
};
DutyDots duty_dots(uint32_t count, uint32_t on_duty, float strip_width);
// "1,222 on duty · 446 free": the counts grouped as every other count.
std::string duty_line(uint32_t on_duty, uint32_t free);

// The course's fill: 1 - left / a week, held to 0..1.
float training_fraction(uint64_t minutes_left);
// "Idle" or "Maxed out" (experience 100 or more) while no course runs.
std::string_view training_idle_text(double experience);

// ---- the actions ---------------------------------------------------------------

struct StaffAction {
  enum class Kind : uint8_t { Hire, Fire, Train };
  Kind kind = Kind::Hire;
  uint8_t group = 0;
  uint32_t count = 1;  // 1, 5 or 10 for Hire; 1 for Fire
  bool operator==(const StaffAction&) const = default;
};

inline constexpr std::array<uint32_t, 3> HIRE_COUNTS = {1, 5, 10};

// Which buttons take a click, as the engine answers: hiring when it would be
// carried out (can_hire), a course cash aside (may_train), letting go while
// anybody is employed.
struct ButtonStates {
  std::array<bool, HIRE_COUNTS.size()> hire{};
  bool fire = false;
  bool train = false;
  bool operator==(const ButtonStates&) const = default;
};
ButtonStates button_states(const engine::state::GameState& game, const GroupView& v);

std::string hire_tooltip(uint8_t group, uint32_t count);
std::string fire_tooltip(uint8_t group);
std::string train_tooltip(uint8_t group, uint32_t count);

// The toast after an action went through: "Hired 5 pilots.", "Hired 1 pilot.".
std::string success_text(const StaffAction& action);

// Carries the action out with one game operation and toasts its outcome.
void apply(engine::state::GameState& game, UiState& state, const StaffAction& action);

// ---- drawing ------------------------------------------------------------------

// The payroll panel's body: payroll, employees, the effects of shortages.
void summary(tk::Ui& ui, const engine::state::GameState& game);
// One group's card; a click on a button writes `action`.
void role_card(tk::Ui& ui, const GroupView& view, const engine::state::GameState& game, double time,
               std::optional<StaffAction>& action);
// A width x height box whose content is stacked top to bottom, at least that
// large and no wider.
template <typename F>
void cell(tk::Ui& ui, float width, float height, F&& content) {
  ui.allocate_ui_with_layout({width, height}, tk::Layout::top_down(tk::Align::Min), [&](tk::Ui& c) {
    c.set_min_size({width, height});
    content(c);
  });
}

void show(tk::Ui& ui, engine::state::GameState& game, UiState& state);

}  // namespace ui::staff

// The one modal question of the interface: the window darkens and a small
// titled panel asks the player to confirm or cancel an action with lasting
// effect. It keeps no state of its own: a screen that wants an answer keeps
// its pending action in its own interface state and calls confirm() on every
// frame while the action is pending.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "ui/kit/icons.hpp"
#include "ui/tk/color.hpp"
#include "ui/tk/context.hpp"
#include "ui/tk/geom.hpp"

namespace ui::dialogs {

enum class ConfirmResult : uint8_t {
  Confirmed = 0,  // clear the pending action, then carry it out
  Cancelled = 1,  // "Cancel" or Escape: clear the pending action
  Open = 2,       // no answer yet: keep it and ask again next frame
};

inline constexpr float DIALOG_WIDTH = 430.0f;
inline constexpr float DIALOG_RISE = 30.0f;  // the panel's middle lies this far above the screen's

// The look that follows from the danger flag.
struct ConfirmLook {
  tk::Color32 accent;
  Icon icon;
  uint8_t button_style;
};
ConfirmLook confirm_look(bool danger);

// Draws the dialog for this frame and says whether the player answered. The
// layers' ids derive from `id` alone; pass one fixed id per question
// ("close_route", "fin_repay", ...).
ConfirmResult confirm(tk::Context& ctx, std::string_view id, std::string_view title, std::string_view body,
                      std::string_view confirm_label, bool danger);

// Whether a dialog was drawn in this frame or the one before it: the shell's
// keyboard shortcuts then leave Escape to the dialog.
bool any_open(tk::Context& ctx);

// Where the dialog with this id was last laid out, if it has been.
std::optional<tk::Rect> dialog_rect(tk::Context& ctx, std::string_view id);

}  // namespace ui::dialogs

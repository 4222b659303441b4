// Modal dialogs. The window darkens under a backdrop that takes every click
// (panels, dock, toasts and layers begun later in the frame included) and a
// panel in the middle holds the dialog. `modal` is that frame; `confirm` is
// the one question built on it. Neither keeps state of its own: a screen that
// wants an answer keeps its pending action in its own interface state and
// calls them on every frame while the action is pending.
//
//   // A dialog of its own: any content, 430 wide, Escape cancels.
//   auto shown = dialogs::modal(ctx, {.id = "rename_airline"}, [&](tk::Ui& ui) {
//     return hud::HudPanel{.title = "Rename", .padding = 18}.show(ui, [&](tk::Ui& in) { ... }).rect;
//   });
//   if (shown.escape) ui_state.renaming = false;
//
// While a dialog is drawn, tk::any_popup_open() is true (this frame and the
// next), so the shell's Escape and the map's hover leave it alone.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>

#include "ui/kit/icons.hpp"
#include "ui/tk/floating.hpp"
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

// ---- the modal frame ----------------------------------------------------------

struct ModalSpec {
  std::string_view id;            // one fixed id per dialog; the layers' ids derive from it alone
  float width = DIALOG_WIDTH;     // the panel's width
  float rise = DIALOG_RISE;       // the panel's middle lies this far above the screen's
};

template <typename R>
struct ModalShown {
  R inner;              // what the content returned
  bool escape = false;  // Escape was pressed this frame (the press is consumed)
};
template <>
struct ModalShown<void> {
  bool escape = false;
};

struct ModalOpen {
  tk::floating::LayerOpen layer;
  ImVec2 centre{0, 0};
  std::string_view id;
  float width = DIALOG_WIDTH;
  bool placed = false;  // laid out before: shown at the height it had then
};
// The backdrop, then the panel's layer (unseen on the very first frame, when
// its height is not known yet).
ModalOpen modal_begin(tk::Context& ctx, const ModalSpec& spec);
// Measures the content, ends the layer; returns whether Escape was pressed.
bool modal_end(tk::Context& ctx, ModalOpen& open);

// Draws a modal dialog for this frame: the backdrop over every layer and a
// layer of spec.width centred at spec.rise above the screen's middle, whose
// content add_contents(tk::Ui&) lays out top-down (its height, measured each
// frame, places it the next). Returns what the content returned and Escape.
template <typename F>
auto modal(tk::Context& ctx, const ModalSpec& spec, F&& add_contents) -> ModalShown<std::invoke_result_t<F, tk::Ui&>> {
  using R = std::invoke_result_t<F, tk::Ui&>;
  ModalOpen open = modal_begin(ctx, spec);
  if constexpr (std::is_void_v<R>) {
    std::forward<F>(add_contents)(open.layer.ui);
    return {modal_end(ctx, open)};
  } else {
    R r = std::forward<F>(add_contents)(open.layer.ui);
    const bool escape = modal_end(ctx, open);
    return {std::move(r), escape};
  }
}

// ---- the confirmation ----------------------------------------------------------

// The look that follows from the danger flag.
struct ConfirmLook {
  tk::Color32 accent;
  Icon icon;
  uint8_t button_style;
};
ConfirmLook confirm_look(bool danger);

// Draws the dialog for this frame and says whether the player answered. The
// layers' ids derive from `id` alone; pass one fixed id per question
// ("close_route", "fin_repay", ...). Without `can_confirm` the confirming
// button is shown disabled: what was asked cannot be done now (the body says
// why), and only Cancel answers.
ConfirmResult confirm(tk::Context& ctx, std::string_view id, std::string_view title, std::string_view body,
                      std::string_view confirm_label, bool danger, bool can_confirm = true);

// Whether a dialog was drawn in this frame or the one before it (the same as
// tk::modal_open): the shell's keyboard shortcuts then leave Escape to it.
bool any_open(tk::Context& ctx);

// Where the dialog with this id was last laid out, if it has been.
std::optional<tk::Rect> dialog_rect(tk::Context& ctx, std::string_view id);

}  // namespace ui::dialogs

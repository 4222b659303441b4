#include "ui/shell/dialog.hpp"

#include <algorithm>
#include <cmath>

#include "ui/tk/floating.hpp"
#include "ui/kit/kit_button.hpp"
#include "ui/kit/kit_frames.hpp"
#include "ui/kit/theme.hpp"
#include "ui/tk/keys.hpp"
#include "ui/tk/memory.hpp"
#include "ui/tk/popup.hpp"
#include "ui/tk/ui.hpp"

namespace ui::dialogs {
namespace {

constexpr float PADDING = 18.0f;
constexpr float BODY_SIZE = theme::TYPE_BODY;
constexpr float FIRST_GUESS_HEIGHT = 200.0f;
constexpr uint8_t BACKDROP_ALPHA = 165;

tk::Id backdrop_id(std::string_view id) { return tk::Id::make(id).with("backdrop"); }
tk::Id layer_id(std::string_view id) { return tk::Id::make(id).with("dialog"); }
tk::Id rect_memory(std::string_view id) { return layer_id(id).with("rect"); }

}  // namespace

ConfirmLook confirm_look(bool danger) {
  if (danger) return {theme::NEGATIVE_RED, Icon::Warning, hud::STYLE_DANGER};
  return {theme::ACCENT_ORANGE, Icon::Info, hud::STYLE_PRIMARY};
}

std::optional<tk::Rect> dialog_rect(tk::Context& ctx, std::string_view id) {
  return tk::temp_get<tk::Rect>(ctx, rect_memory(id));
}

bool any_open(tk::Context& ctx) { return tk::modal_open(ctx); }

ModalOpen modal_begin(tk::Context& ctx, const ModalSpec& spec) {
  tk::mark_modal(ctx);
  const tk::Rect screen = ctx.screen_rect;

  // The backdrop senses clicks and drags over the whole window, so nothing
  // underneath reacts while the dialog is open; clicking it does nothing.
  // It stacks above every foreground layer, also those begun later in the
  // frame (toasts, the floating dock, overlay cards), and below the panel
  // begun right after it.
  tk::floating::layer(ctx, {backdrop_id(spec.id), screen, tk::floating::Order::Tooltip, 1.0f, 0.0f}, [&](tk::Ui& ui) {
    ui.allocate_rect(screen, tk::Sense::click_and_drag());
    ui.painter.rect_filled(screen, {}, tk::Color32::from_black_alpha(BACKDROP_ALPHA));
  });

  // The panel's height is known only once laid out: place it by the height
  // of the previous frame, and keep it unseen on the very first one.
  ModalOpen open;
  open.id = spec.id;
  open.width = spec.width;
  const std::optional<tk::Rect> last = dialog_rect(ctx, spec.id);
  open.placed = last.has_value();
  const float height = last ? last->height() : FIRST_GUESS_HEIGHT;
  open.centre = ImVec2(screen.center().x, screen.center().y - spec.rise);
  const tk::Rect rect = tk::Rect::from_center_size(open.centre, {spec.width, height});
  open.layer = tk::floating::layer_begin(ctx, {layer_id(spec.id), rect, tk::floating::Order::Tooltip, 1.0f, 40.0f});
  if (!open.placed) open.layer.ui.set_invisible();
  return open;
}

bool modal_end(tk::Context& ctx, ModalOpen& open) {
  const tk::Rect used = open.layer.ui.min_rect;
  const float laid_out = used.is_finite() ? std::max(used.height(), 0.0f) : 0.0f;
  const tk::Rect placed = tk::Rect::from_center_size(open.centre, {open.width, laid_out});
  const std::optional<tk::Rect> last = dialog_rect(ctx, open.id);
  if (!last || std::fabs(last->height() - laid_out) > 0.01f) tk::request_repaint(ctx);
  tk::temp_insert(ctx, rect_memory(open.id), placed);
  tk::floating::layer_end(ctx, open.layer);

  // Pop-ups inside the dialog (a combo box) took their Escape already.
  const bool escape = tk::key_pressed(ctx, tk::Key::Escape);
  if (escape) tk::consume_key(ctx, tk::Key::Escape);
  return escape;
}

ConfirmResult confirm(tk::Context& ctx, std::string_view id, std::string_view title, std::string_view body,
                      std::string_view confirm_label, bool danger, bool can_confirm) {
  const ConfirmLook look = confirm_look(danger);
  ConfirmResult result = ConfirmResult::Open;
  const ModalShown<void> shown = modal(ctx, {.id = id}, [&](tk::Ui& ui) {
    hud::HudPanel panel;
    panel.title = title;
    panel.accent = look.accent;
    panel.icon = look.icon;
    panel.padding = PADDING;
    panel.min_height = 0.0f;
    panel.chamfered = true;
    panel.show(ui, [&](tk::Ui& inner) {
      inner.label(tk::RichText(body).with_size(BODY_SIZE).with_color(theme::TEXT_MUTED));
      inner.add_space(PADDING);
      inner.horizontal_top([&](tk::Ui& row) {
        hud::GameButton ok;
        ok.label = confirm_label;
        ok.min_width = 150.0f;
        ok.style = look.button_style;
        ok.icon = Icon::Check;
        ok.enabled = can_confirm;
        const bool confirmed = ok.show(row).clicked;
        hud::GameButton cancel;
        cancel.label = "Cancel";
        cancel.min_width = 110.0f;
        cancel.style = hud::STYLE_SECONDARY;
        const bool cancelled = cancel.show(row).clicked;
        if (confirmed) result = ConfirmResult::Confirmed;
        else if (cancelled) result = ConfirmResult::Cancelled;
      });
    });
  });
  if (result == ConfirmResult::Open && shown.escape) result = ConfirmResult::Cancelled;
  return result;
}

}  // namespace ui::dialogs

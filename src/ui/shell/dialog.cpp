#include "ui/shell/dialog.hpp"

#include <cmath>

#include "ui/shell/floating.hpp"
#include "ui/kit/kit_button.hpp"
#include "ui/kit/kit_frames.hpp"
#include "ui/kit/theme.hpp"
#include "ui/tk/keys.hpp"
#include "ui/tk/memory.hpp"
#include "ui/tk/ui.hpp"

namespace ui::dialogs {
namespace {

constexpr float PADDING = 18.0f;
constexpr float BODY_SIZE = 15.0f;
constexpr float FIRST_GUESS_HEIGHT = 200.0f;
constexpr uint8_t BACKDROP_ALPHA = 165;

tk::Id backdrop_id(std::string_view id) { return tk::Id::make(id).with("backdrop"); }
tk::Id layer_id(std::string_view id) { return tk::Id::make(id).with("dialog"); }
tk::Id rect_memory(std::string_view id) { return layer_id(id).with("rect"); }
const tk::Id LAST_DRAWN = tk::Id::make("tw_dialog_last_drawn");

bool escape_pressed(const tk::Context& ctx) { return tk::key_pressed(ctx, tk::Key::Escape); }

}  // namespace

ConfirmLook confirm_look(bool danger) {
  if (danger) return {theme::NEGATIVE_RED, Icon::Warning, hud::STYLE_DANGER};
  return {theme::ACCENT_ORANGE, Icon::Info, hud::STYLE_PRIMARY};
}

std::optional<tk::Rect> dialog_rect(tk::Context& ctx, std::string_view id) {
  return tk::temp_get<tk::Rect>(ctx, rect_memory(id));
}

bool any_open(tk::Context& ctx) {
  const std::optional<uint64_t> last = tk::temp_get<uint64_t>(ctx, LAST_DRAWN);
  return last && *last + 1 >= ctx.frame_nr;
}

ConfirmResult confirm(tk::Context& ctx, std::string_view id, std::string_view title, std::string_view body,
                      std::string_view confirm_label, bool danger) {
  tk::temp_insert(ctx, LAST_DRAWN, ctx.frame_nr);
  const tk::Rect screen = ctx.screen_rect;

  // The backdrop senses clicks and drags over the whole window, so nothing
  // underneath reacts while the question is open; clicking it does nothing.
  // It stacks above every foreground layer, also those begun later in the
  // frame (toasts, the floating dock, overlay cards), and below the panel
  // begun right after it.
  floating::layer(ctx, {backdrop_id(id), screen, floating::Order::Tooltip, 1.0f, 0.0f}, [&](tk::Ui& ui) {
    ui.allocate_rect(screen, tk::Sense::click_and_drag());
    ui.painter.rect_filled(screen, {}, tk::Color32::from_black_alpha(BACKDROP_ALPHA));
  });

  // The panel's height is known only once laid out: place it by the height
  // of the previous frame, and keep it unseen on the very first one.
  const std::optional<tk::Rect> last = dialog_rect(ctx, id);
  const float height = last ? last->height() : FIRST_GUESS_HEIGHT;
  const ImVec2 centre(screen.center().x, screen.center().y - DIALOG_RISE);
  const tk::Rect rect = tk::Rect::from_center_size(centre, {DIALOG_WIDTH, height});
  const ConfirmLook look = confirm_look(danger);

  ConfirmResult result = ConfirmResult::Open;
  floating::layer(ctx, {layer_id(id), rect, floating::Order::Tooltip, 1.0f, 40.0f}, [&](tk::Ui& ui) {
    if (!last) ui.set_invisible();
    hud::HudPanel panel;
    panel.title = title;
    panel.accent = look.accent;
    panel.icon = look.icon;
    panel.padding = PADDING;
    panel.min_height = 0.0f;
    panel.chamfered = true;
    const tk::Response used = panel.show(ui, [&](tk::Ui& inner) {
      inner.label(tk::RichText(body).with_size(BODY_SIZE).with_color(theme::TEXT_MUTED));
      inner.add_space(PADDING);
      inner.horizontal_top([&](tk::Ui& row) {
        hud::GameButton ok;
        ok.label = confirm_label;
        ok.min_width = 150.0f;
        ok.style = look.button_style;
        ok.icon = Icon::Check;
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
    const float laid_out = used.rect.height();
    const tk::Rect placed = tk::Rect::from_center_size(centre, {DIALOG_WIDTH, laid_out});
    if (!last || std::fabs(last->height() - laid_out) > 0.01f) tk::request_repaint(ctx);
    tk::temp_insert(ctx, rect_memory(id), placed);
  });

  if (result == ConfirmResult::Open && escape_pressed(ctx)) result = ConfirmResult::Cancelled;
  return result;
}

}  // namespace ui::dialogs

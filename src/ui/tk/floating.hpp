// Floating layers: a region at a fixed place on the screen with its own draw
// list, stacked above the screens and the side panel. Each layer is a
// borderless ImGui window underneath, so ImGui's hovered-window bookkeeping
// keeps whatever lies beneath a layer from taking its clicks.
#pragma once

#include <cstdint>
#include <utility>

#include "ui/tk/context.hpp"
#include "ui/tk/ui.hpp"

namespace ui::tk::floating {

// Stacking: foreground layers lie over the screens; tooltip layers over
// foreground ones (a modal question stays above the toasts).
enum class Order : uint8_t { Foreground, Tooltip };

struct LayerSpec {
  tk::Id id;               // stable between frames; names the layer
  tk::Rect rect;           // where the layer lies this frame
  Order order = Order::Foreground;
  float opacity = 1.0f;    // the whole layer's
  float paint_margin = 0.0f;  // drawing may spill this far past rect (halos); input stays inside
};

struct LayerOpen {
  tk::Ui ui;
  bool window = false;  // a window was begun and must be ended
};

LayerOpen layer_begin(tk::Context& ctx, const LayerSpec& spec);
void layer_end(tk::Context& ctx, LayerOpen& open);

// Runs add_contents in a top-down region over the layer's rectangle; returns
// what it returned (nothing for void).
template <typename F>
decltype(auto) layer(tk::Context& ctx, const LayerSpec& spec, F&& add_contents) {
  LayerOpen open = layer_begin(ctx, spec);
  struct Ender {
    tk::Context& c;
    LayerOpen& o;
    ~Ender() { layer_end(c, o); }
  } ender{ctx, open};
  return std::forward<F>(add_contents)(open.ui);
}

}  // namespace ui::tk::floating

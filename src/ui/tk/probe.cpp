/*
 * Turns what widgets and the painter report during a frame into log entries that tests can read.
 * The inline wrappers in the header check that a log exists; the detail functions here dereference
 * it unchecked. Widgets and texts go into two separate lists, and captions and group labels are
 * found by searching the texts recorded so far, so the order of reports matters.
 */
#include "ui/tk/probe.hpp"

#include <algorithm>

namespace ui::tk::probe {
namespace {

// The part of rect a player can see through the painter: none when the
// painter draws nothing (an invisible region, no list) or clips it all away.
Rect seen(const Painter& p, const Rect& rect) {
  // The negated comparison makes a NaN opacity count as invisible too.
  if (p.list == nullptr || !(p.opacity > 0.0f)) return Rect::nothing();
  const Rect r = rect.intersect(p.clip);
  return r.is_positive() ? r : Rect::nothing();
}

bool blank(std::string_view s) { return s.find_first_not_of(" \t\n") == std::string_view::npos; }

bool wants_caption(Kind k) {
  return k == Kind::Toggle || k == Kind::Slider || k == Kind::Stepper || k == Kind::ComboBox || k == Kind::Number;
}

Widget make(const Ui& ui, Kind kind, std::string_view label, const Response& r, const State& s) {
  Widget w;
  w.kind = kind;
  w.label = std::string(label);
  w.icon = std::string(s.icon);
  w.value = std::string(s.value);
  w.rect = r.rect;
  w.visible = seen(ui.painter, r.rect);
  w.clip = ui.painter.clip;
  w.id = r.id;
  w.enabled = r.enabled && r.sense.interactive();
  w.selected = s.selected;
  w.locked = s.locked;
  return w;
}

}  // namespace

std::string_view kind_name(Kind kind) {
  switch (kind) {
    case Kind::Button: return "button";
    case Kind::Segment: return "segment";
    case Kind::Tab: return "tab";
    case Kind::Chip: return "chip";
    case Kind::TextField: return "text field";
    case Kind::Row: return "row";
    case Kind::Card: return "card";
    case Kind::Toggle: return "toggle";
    case Kind::Stepper: return "stepper";
    case Kind::Carousel: return "carousel";
    case Kind::Slider: return "slider";
    case Kind::Toast: return "toast";
    case Kind::ComboBox: return "combo box";
    case Kind::Number: return "number field";
    case Kind::Other: return "widget";
  }
  return "widget";
}

void enable(Context& ctx, bool on) {
  if (on) ctx.probe = std::make_unique<Log>();
  else ctx.probe.reset();
}

void detail::widget(const Ui& ui, Kind kind, std::string_view label, const Response& r, const State& s) {
  Log& log = *ui.ctx->probe;
  Widget w = make(ui, kind, label, r, s);
  if (wants_caption(kind)) {
    // Searching backwards finds the nearest non-blank text already recorded. A widget that draws
    // its own text must report before drawing it, or that text becomes its caption.
    for (auto it = log.texts.rbegin(); it != log.texts.rend(); ++it) {
      if (!blank(it->text)) {
        w.caption = it->text;
        break;
      }
    }
  }
  log.widgets.push_back(std::move(w));
}

void detail::group(const Ui& ui, Kind kind, std::size_t mark, const Response& r, const State& s) {
  Log& log = *ui.ctx->probe;
  std::string_view label;
  // Clamping lets a mark past the end leave the label empty. With mark 2 and texts "A", "B", " ",
  // "Iron", the blank at 2 is skipped and the label is "Iron".
  for (std::size_t i = std::min(mark, log.texts.size()); i < log.texts.size(); ++i) {
    if (!blank(log.texts[i].text)) {
      label = log.texts[i].text;
      break;
    }
  }
  log.widgets.push_back(make(ui, kind, label, r, s));
}

void detail::text(const Painter& p, const Rect& rect, std::string_view text) {
  // A reader reads a no-break space (it only keeps words together) as a space.
  std::string read;
  read.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The no-break space is two bytes in UTF-8, so four input bytes can become "a b". The bounds
    // test keeps a trailing first byte from reading past the end.
    const bool no_break = text[i] == '\xC2' && i + 1 < text.size() && text[i + 1] == '\xA0';
    read += no_break ? ' ' : text[i];
    if (no_break) ++i;
  }
  p.ctx->probe->texts.push_back({std::move(read), rect, seen(p, rect)});
}

Widget* detail::reported(Context& ctx, Id id) {
  auto& widgets = ctx.probe->widgets;
  // Newest first, so a repeated id gives its latest report. The pointer aims into the vector and
  // may dangle once another widget is reported.
  for (auto it = widgets.rbegin(); it != widgets.rend(); ++it)
    if (it->id == id) return &*it;
  return nullptr;
}

}  // namespace ui::tk::probe

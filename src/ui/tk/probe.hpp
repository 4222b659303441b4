// What a frame put on screen, for tests: every interactive widget with its
// label, rectangle and id, and every text drawn. Widgets report themselves
// (the kit's, the shell's, the screens' own); texts are caught where the
// painter draws them. Off unless a test switches it on: then each report
// copies a few strings; off, a report is one pointer test.
//
//   tk::probe::enable(ctx, true);
//   ... run a frame ...
//   for (const tk::probe::Widget& w : tk::probe::log(ctx)->widgets) ...
//
// A widget made of its own parts reports like this (after it has its response):
//   tk::probe::widget(ui, tk::probe::Kind::Button, label, response);
// A container whose label is the first text drawn inside it (a table row, a
// card) takes a mark before its content and reports after it:
//   const std::size_t mark = tk::probe::mark(*ui.ctx);
//   ... content ...
//   tk::probe::group(ui, tk::probe::Kind::Row, mark, response);
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ui/tk/context.hpp"
#include "ui/tk/geom.hpp"
#include "ui/tk/id.hpp"
#include "ui/tk/ui.hpp"

namespace ui::tk::probe {

enum class Kind : uint8_t {
  Button,     // push buttons, the dock's and the top bar's included
  Segment,    // one segment of a segmented selector
  Tab,        // one tab of a tab strip
  Chip,       // a caption chip
  TextField,  // labelled by its hint
  Row,        // a table row, labelled by the first text inside
  Card,       // a clickable card, labelled by the first text inside
  Toggle,
  Stepper,    // its minus ("-") and plus ("+") buttons
  Carousel,   // its previous ("<"), next (">") and caption parts
  Slider,
  Toast,
  ComboBox,   // a combo box's face, labelled by the text it shows; selected while its list is open
  Number,     // a drag-number field, labelled by the text it shows ("R 1240"); value: the number
  Other,
};
std::string_view kind_name(Kind kind);

struct Widget {
  Kind kind = Kind::Other;
  std::string label;    // as the caller gave it (the screen may show it upper-cased); may be empty
  std::string tooltip;  // the hover text, once the caller attached one
  std::string icon;     // the icon's name, for icon-only widgets that say it
  std::string caption;  // toggles, sliders, steppers: the last text drawn before them
  std::string value;    // what the widget holds: a field's text, a stepper's number, "on"/"off" …
  Rect rect;            // where it takes input
  Rect visible;         // the part inside its painter's clip; empty when clipped away or invisible
  Rect clip;            // its painter's clip: in a scroll area, the area's visible part
  Id id;
  bool enabled = true;   // takes clicks
  bool selected = false; // the chosen segment or tab, a toggle that is on, a highlighted button or row
  bool locked = false;   // drawn locked: a tap shows why
};

struct Text {
  std::string text;
  Rect rect;     // on screen
  Rect visible;  // the part inside the painter's clip; empty when clipped away or invisible
};

// One frame's reports in drawing order; cleared as each frame begins.
struct Log {
  std::vector<Widget> widgets;
  std::vector<Text> texts;
};

// Switches reporting on (a fresh log) or off for this context.
void enable(Context& ctx, bool on);
inline bool enabled(const Context& ctx) { return ctx.probe != nullptr; }
// The reports of the frame being built or, between frames, of the last one;
// null when reporting is off.
inline const Log* log(const Context& ctx) { return ctx.probe.get(); }

// Any extra state of a reported widget.
struct State {
  bool selected = false;
  bool locked = false;
  std::string_view value = {};
  std::string_view icon = {};
};

namespace detail {
void widget(const Ui& ui, Kind kind, std::string_view label, const Response& r, const State& s);
void group(const Ui& ui, Kind kind, std::size_t mark, const Response& r, const State& s);
void text(const Painter& p, const Rect& rect, std::string_view text);
Widget* reported(Context& ctx, Id id);
}  // namespace detail

// Reports a widget drawn through `ui` with the response it got.
inline void widget(const Ui& ui, Kind kind, std::string_view label, const Response& r, const State& s = {}) {
  if (ui.ctx != nullptr && ui.ctx->probe) detail::widget(ui, kind, label, r, s);
}

// Where the texts of a container begin (0 when off).
inline std::size_t mark(const Context& ctx) { return ctx.probe ? ctx.probe->texts.size() : 0; }
// Reports a container labelled by the first visible text drawn since the mark.
inline void group(const Ui& ui, Kind kind, std::size_t mark, const Response& r, const State& s = {}) {
  if (ui.ctx != nullptr && ui.ctx->probe) detail::group(ui, kind, mark, r, s);
}

// Records a text drawn by the painter over rect (the painter calls this).
inline void text(const Painter& p, const Rect& rect, std::string_view text) {
  if (p.ctx != nullptr && p.ctx->probe) detail::text(p, rect, text);
}

// The widget last reported under the id in this frame, to add to what it
// said (a tooltip, a lock); null when off or not reported.
inline Widget* reported(Context& ctx, Id id) { return ctx.probe ? detail::reported(ctx, id) : nullptr; }

}  // namespace ui::tk::probe

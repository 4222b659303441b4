/*
 * Runs the whole application without a window, so tests can use it as a player does: find a widget
 * by its words, click, type, scroll and look at the result. Each action queues input, run_queued
 * plays it frame by frame, and settle runs further frames until the layout stops moving. Searches
 * read the probe log of the latest frame, so what they return describes that frame only. Time
 * advances by a fixed step and random numbers come from a fixed seed. Mistakes in a test end in a
 * DriverError that names the calling line and lists what was on screen.
 */
#include "driver.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cfloat>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <span>
#include <vector>

#include <fmt/format.h>

#include "engine/demo.hpp"
#include "engine/save_slots.hpp"
#include "engine/text.hpp"
#include "ui/screens/settings.hpp"
#include "ui/screens/setup.hpp"
#include "ui/shell/dock.hpp"
#include "ui/shell/screen.hpp"
#include "ui/kit/theme.hpp"
#include "ui/offscreen/picture_store.hpp"
#include "ui/offscreen/png.hpp"

namespace ui::test {
namespace {

namespace fs = std::filesystem;

// The demo game and each driver's own generator start from this one seed, through separate
// generators.
constexpr uint64_t RNG_SEED = 0x5eed'd71e'0000'0019ull;
constexpr int MAX_QUEUED_FRAMES = 10'000;  // a queue that never empties is a bug of the driver
const ImVec2 NOWHERE(-FLT_MAX, -FLT_MAX);  // ImGui's "no pointer"

// GLFW's codes of the left modifier keys, as the window reports them.
constexpr int KEY_LEFT_SHIFT = 340;
constexpr int KEY_LEFT_CONTROL = 341;
constexpr int KEY_LEFT_ALT = 342;
constexpr int KEY_LEFT_SUPER = 343;

// Labels are compared trimmed and in upper case, so " Close route " finds "CLOSE ROUTE". A label
// of spaces becomes empty, which find_all takes as any widget.
std::string norm(std::string_view s) { return engine::text::to_upper(engine::text::trim(s)); }

std::string where(std::source_location here) {
  std::string_view file = here.file_name();
  if (const auto slash = file.rfind('/'); slash != std::string_view::npos) file.remove_prefix(slash + 1);
  return fmt::format("{}:{}", file, here.line());
}

// Being noreturn, it can end a function that has a result to return, such as find.
[[noreturn]] void fail_at(std::source_location here, const std::string& message) {
  throw DriverError(fmt::format("{}: driver: {}", where(here), message));
}

bool positive(const tk::Rect& r) { return r.is_positive(); }

// The comparison is exact on purpose: scroll_to uses it to see that a wheel notch moved nothing at
// all.
bool same_rect(const tk::Rect& a, const tk::Rect& b) {
  return a.min.x == b.min.x && a.min.y == b.min.y && a.max.x == b.max.x && a.max.y == b.max.y;
}

std::string rect_text(const tk::Rect& r) {
  return fmt::format("({:.0f},{:.0f} {:.0f}x{:.0f})", r.min.x, r.min.y, r.width(), r.height());
}

// One line about a widget: kind, label and whatever else names it.
std::string describe(const Widget& w) {
  std::string s = fmt::format("{} \"{}\"", tk::probe::kind_name(w.kind), w.label);
  // Only the first line of the hover text is used, so a widget stays on one line of the failure
  // message.
  if (!w.tooltip.empty()) s += fmt::format(" tooltip \"{}\"", w.tooltip.substr(0, w.tooltip.find('\n')));
  if (!w.icon.empty()) s += fmt::format(" icon {}", w.icon);
  if (!w.caption.empty()) s += fmt::format(" after \"{}\"", w.caption);
  if (!w.value.empty() && w.value != w.label) s += fmt::format(" value \"{}\"", w.value);
  if (w.selected) s += " [selected]";
  if (w.locked) s += " [locked]";
  if (!w.enabled) s += " [disabled]";
  if (!positive(w.visible)) s += " [hidden]";
  return s + " " + rect_text(w.rect);
}

std::string describe_query(std::string_view label, const Find& f) {
  std::string s = label.empty() ? std::string("any widget") : fmt::format("\"{}\"", label);
  if (f.kind) s += fmt::format(", kind {}", tk::probe::kind_name(*f.kind));
  if (!f.caption.empty()) s += fmt::format(", after \"{}\"", f.caption);
  if (f.within) s += fmt::format(", within {}", rect_text(*f.within));
  if (f.index) s += fmt::format(", index {}", *f.index);
  return s;
}

std::string widget_list(const std::vector<Widget>& widgets) {
  std::string s;
  for (const Widget& w : widgets) s += "\n    " + describe(w);
  return s.empty() ? "\n    (none)" : s;
}

// The test's name, fit for a file name.
std::string test_name() {
  // There is no current test outside a running one, and the fallback name covers that.
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = info ? fmt::format("{}.{}", info->test_suite_name(), info->name()) : "driver";
  // Names of parameterised tests contain slashes, which would otherwise be taken for folders.
  for (char& c : name)
    if (c == '/' || c == '\\' || c == ' ') c = '_';
  return name;
}

}  // namespace

// ---- making one ------------------------------------------------------------

struct Driver::Saved {
  // Empty means the variable was not set, which the destructor restores by unsetting it rather
  // than setting it to an empty string.
  std::optional<std::string> xdg_config_home;
};

Driver Driver::start_screen(Options o) { return Driver(std::nullopt, o); }
Driver Driver::demo(Options o) {
  // Seeded, so a test sees the same demo airline every run.
  engine::rng::Rng rng = engine::rng::Rng::seeded(RNG_SEED);
  return Driver(engine::setup::demo_game_with(rng), o);
}
Driver Driver::new_game(const engine::setup::NewGameConfig& config, Options o) {
  return Driver(engine::state::GameState::new_game(config), o);
}
Driver Driver::with_game(engine::state::GameState game, Options o) { return Driver(std::move(game), o); }

Driver Driver::load(const fs::path& file, Options o, Here here) {
  std::ifstream in(file, std::ios::binary);
  if (!in) fail_at(here, fmt::format("cannot read the save {}", file.string()));
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // The file's name without its extension is passed along as the save's name.
  auto game = engine::save::load_text(text, file.stem().string());
  if (!game) fail_at(here, fmt::format("the save {} does not load: {}", file.string(), game.error()));
  return Driver(std::move(*game), o);
}

// The new driver starts without a game but sees the saves of the earlier one. The folder still
// belongs to before and goes when before is destroyed, so before has to outlive the new driver.
Driver Driver::restart(const Driver& before, Options o) { return Driver(std::nullopt, o, before.config_home_); }

// An empty path asks for a folder of the driver's own.
Driver::Driver(std::optional<engine::state::GameState> game, Options o) : Driver(std::move(game), o, fs::path()) {}

Driver::Driver(std::optional<engine::state::GameState> game, Options o, const fs::path& shared_config_home)
    : opt_(o), saved_(std::make_unique<Saved>()), pointer_(NOWHERE), rng_(engine::rng::Rng::seeded(RNG_SEED)) {
  // Saves go to a folder of the driver's own, or of the driver this one restarts.
  static std::atomic<uint32_t> serial{0};
  if (shared_config_home.empty()) {
    // The process id keeps test programs running side by side apart, and the serial number keeps
    // the drivers within one apart. Process ids get reused, so leftovers under the same name are
    // removed first.
    config_home_ = fs::temp_directory_path() / fmt::format("tw_driver_{}_{}", ::getpid(), serial++);
    fs::remove_all(config_home_);
    fs::create_directories(config_home_);
  } else {
    config_home_ = shared_config_home;
    owns_config_home_ = false;
  }
  // The old value is copied before setenv replaces it, as the pointer from getenv may not survive
  // that call.
  if (const char* v = std::getenv("XDG_CONFIG_HOME")) saved_->xdg_config_home = v;
  ::setenv("XDG_CONFIG_HOME", config_home_.c_str(), 1);

  // Every driver of the binary bakes the same few atlases: the first bakes
  // each, the others take it from the store.
  // Pictures read the atlas's coverage: no RGBA copy to write at each bake.
  ctx_ = tk::create_context({.share_fonts = true, .rgba_atlas = false});
  // The theme bakes every size the shell and the screens draw in its one
  // build of the atlas: else the first frames rebuild the whole atlas once
  // for each size they meet.
  theme::install(*ctx_);
  // settle and the searches read the probe's log, so it has to be on before the first frame.
  tk::probe::enable(*ctx_, true);
  textures_ = std::make_unique<app_icon::TextureMap>();
  // The picture cache stores its textures in the same map that picture() later draws from.
  if (opt_.pictures) air3d::cache::set_texture_store(*ctx_, air3d::cache::texture_map_store(*textures_));

  if (game) {
    app_.install_game(std::move(*game));
    // The flag is set on the installed game before any frame runs, so no frame sees it unpaused.
    if (opt_.paused) app_.game->paused = true;
  }
  // Frames run here already, so a test can search for widgets as soon as it has a driver.
  settle();
}

// The variable goes back to what it was when this driver was made. Drivers that overlap must
// therefore end in reverse order, or the later one would bring back the path of a folder already
// removed.
Driver::~Driver() {
  if (saved_->xdg_config_home) ::setenv("XDG_CONFIG_HOME", saved_->xdg_config_home->c_str(), 1);
  else ::unsetenv("XDG_CONFIG_HOME");
  // With an error code, a folder that can't be removed doesn't throw out of the destructor.
  std::error_code ec;
  if (owns_config_home_) fs::remove_all(config_home_, ec);
}

// ---- frames ----------------------------------------------------------------

void Driver::frame() {
  ImGuiIO& io = ctx_->imgui->IO;
  io.MousePos = pointer_;
  tk::feed_frame(input_, io);
  // The notches are added after the queued input has been fed and then cleared, so they count in
  // exactly one frame.
  io.MouseWheel += wheel_;
  wheel_ = 0.0f;

  tk::FrameInput in;
  in.screen_rect = tk::Rect::from_xyxy(0.0f, 0.0f, opt_.width, opt_.height);
  in.dt = opt_.dt;
  in.time = time_;
  tk::Viewport vp;
  vp.inner_size = ImVec2(opt_.width, opt_.height);
  vp.framebuffer_width = int(opt_.width);
  vp.framebuffer_height = int(opt_.height);
  // The counter only goes up once the frame is done, so the first frame gets number 1.
  vp.frame_nr = frames_run_ + 1;
  const tk::FrameOutput out = tk::run_frame(*ctx_, in, [&](tk::Context& c) { app_.update(c, vp); });
  // The start screen lists the saves on a thread of its own; the next frame
  // shows the cards, however busy the machine. A test that puts its own
  // (slow) lister in place waits for it itself.
  if (!app_.ui.setup.lister) ui::setup::await_saves(app_.ui.setup);
  // The settings screen's slots likewise.
  if (!app_.ui.settings.lister) ui::settings::await_saves(app_.ui.settings);
  // Time moves by the configured step, not by the clock, so animations take the same number of
  // frames on a slow machine.
  time_ += double(opt_.dt);
  ++frames_run_;
  // settle waits for this to clear, and picture() runs one more frame if it hasn't.
  fonts_pending_ = out.fonts_pending;
  last_draw_ = out.draw_data;
}

void Driver::frames(int n) {
  for (int i = 0; i < n; ++i) frame();
}

void Driver::settle() {
  // Where everything is: widgets, texts and ImGui's windows (panels slide as
  // windows before their content has any widget in it).
  auto layout = [&] {
    std::vector<float> v;
    const auto add = [&](const tk::Rect& r) { v.insert(v.end(), {r.min.x, r.min.y, r.max.x, r.max.y}); };
    for (const Widget& w : probe().widgets) {
      // A float holds whole numbers exactly only up to 2^24, so the id is cut to its low 24 bits.
      // A full id would be rounded, and two different widgets could look the same.
      v.push_back(float(w.id.value & 0xFFFFFF));
      add(w.rect);
    }
    for (const tk::probe::Text& t : probe().texts) add(t.rect);
    for (const ImGuiWindow* w : ctx_->imgui->Windows)
      if (w->Active) add(tk::Rect::from_min_size(w->Pos, w->Size));
    return v;
  };
  std::vector<float> before = layout();
  // At least one frame runs even if settle_frames is zero. If the layout is still moving when the
  // frames run out, the loop simply ends.
  for (int i = 0; i < std::max(opt_.settle_frames, 1); ++i) {
    frame();
    std::vector<float> now = layout();
    // Two equal layouts in a row mean that nothing slides any more, but glyphs still to be baked
    // could change text sizes in the next frame.
    if (now == before && !fonts_pending_) break;
    before = std::move(now);
  }
}

void Driver::resize(float width, float height) {
  opt_.width = width;
  opt_.height = height;
  settle();
}

void Driver::run_queued() {
  // The queue may need several frames to empty, since a press and its release are separate events.
  for (int i = 0; !input_.empty() && i < MAX_QUEUED_FRAMES; ++i) frame();
}

// ---- finding ---------------------------------------------------------------

const tk::probe::Log& Driver::probe() const { return *tk::probe::log(*ctx_); }

std::vector<Widget> Driver::find_all(std::string_view label, const Find& f) const {
  // The pool points into the probe's log, while the result holds copies that a caller can keep
  // after further frames have changed the log.
  std::vector<const Widget*> pool;
  const std::string caption = norm(f.caption);
  for (const Widget& w : probe().widgets) {
    if (!f.hidden_ok && !positive(w.visible)) continue;
    if (f.kind && w.kind != *f.kind) continue;
    if (!caption.empty() && norm(w.caption) != caption) continue;
    // A partly hidden widget is placed by the centre of what can be seen of it, a fully hidden one
    // by the centre of its whole rectangle.
    if (f.within && !f.within->contains((positive(w.visible) ? w.visible : w.rect).center())) continue;
    pool.push_back(&w);
  }

  std::vector<Widget> out;
  const std::string want = norm(label);
  if (want.empty()) {
    for (const Widget* w : pool) out.push_back(*w);
  } else {
    // The label first; only where no widget has it, hover texts, then icon names.
    for (std::string Widget::*field : {&Widget::label, &Widget::tooltip, &Widget::icon}) {
      for (const Widget* w : pool)
        if (!(w->*field).empty() && norm(w->*field) == want) out.push_back(*w);
      // The first field with a match decides. If one widget is labelled "Routes" and another only
      // has that hover text, the second is not returned.
      if (!out.empty()) break;
    }
  }
  if (f.index) {
    // The index counts what is left after all the other conditions, in the log's order. An index
    // past the end gives an empty result, not a failure, so find reports it as no match.
    if (*f.index >= out.size()) return {};
    return {out[*f.index]};
  }
  return out;
}

Widget Driver::find(std::string_view label, const Find& f, Here here) const {
  std::vector<Widget> found = find_all(label, f);
  if (found.size() == 1) return found.front();
  if (found.empty()) {
    std::string hint;
    if (!f.hidden_ok) {
      // The second search only serves the message: it tells a widget that is scrolled out of view
      // from one that doesn't exist.
      Find hidden = f;
      hidden.hidden_ok = true;
      if (const auto h = find_all(label, hidden); !h.empty())
        hint = fmt::format(" ({} found out of view: scroll_to it first, or pass hidden_ok)", h.size());
    }
    fail(here, fmt::format("no widget matches {}{} in frame {}. The frame's widgets, in drawing order:{}",
                           describe_query(label, f), hint, frames_run_, widget_list(probe().widgets)));
  }
  // A screen's name means its dock button when nothing narrows the search:
  // the map's "Routes" toggle carries the same word (and a hover text).
  if (f.caption.empty() && !f.within && !f.index) {
    std::vector<Widget> dock;
    for (const Widget& w : found) {
      // A hover text that differs from the label rules a widget out as the dock button.
      if (!w.tooltip.empty() && norm(w.tooltip) != norm(w.label)) continue;
      for (ui::Screen s : ui::dock_screens())
        if (norm(ui::dock::dock_label(s)) == norm(w.label)) {
          dock.push_back(w);
          break;
        }
    }
    // Two dock matches are as ambiguous as two of anything else, and fall through to the failure
    // below.
    if (dock.size() == 1) return dock.front();
  }
  fail(here, fmt::format("{} widgets match {} in frame {}; narrow it with Find's kind, caption, within or index:{}",
                         found.size(), describe_query(label, f), frames_run_, widget_list(found)));
}

bool Driver::sees_text(std::string_view text) const {
  // Part of a text is enough, in any case of letters. An empty string is found in any visible
  // text.
  const std::string want = norm(text);
  for (const tk::probe::Text& t : probe().texts)
    if (positive(t.visible) && norm(t.text).find(want) != std::string::npos) return true;
  return false;
}

std::vector<std::string> Driver::texts() const {
  std::vector<std::string> out;
  for (const tk::probe::Text& t : probe().texts)
    if (positive(t.visible)) out.push_back(t.text);
  return out;
}

void Driver::fail(Here here, const std::string& message) const { fail_at(here, message); }

Widget Driver::actionable(std::string_view label, const Find& f, Here here) const {
  // A label shared by one widget that takes clicks and others that do not (a
  // chip captioned like a button) means the one that takes clicks.
  if (!f.index) {
    // With one enabled and one disabled "Save", the enabled one is taken without a failure. If
    // none or several are enabled, find decides by its own rules. A given index skips this step,
    // because it already picks one widget.
    std::vector<Widget> all = find_all(label, f);
    if (all.size() > 1) {
      std::erase_if(all, [](const Widget& w) { return !w.enabled; });
      if (all.size() == 1) return all.front();
    }
  }
  const Widget w = find(label, f, here);
  if (!w.enabled && !f.disabled_ok)
    fail(here, fmt::format("{} is disabled (pass disabled_ok to click it anyway)", describe(w)));
  return w;
}

// ---- pointer ---------------------------------------------------------------

void Driver::act(const Widget& w, int button, int clicks) {
  // The widget is a copy from before the click, so all presses go to one point even if the click
  // moves or removes the widget.
  const ImVec2 at = w.visible.center();
  pointer_ = at;
  for (int i = 0; i < clicks; ++i) {
    // For a double click, press, release, press, release are all queued before any frame runs, so
    // no settling frames come between the two clicks.
    tk::queue_button(input_, button, true, at);
    tk::queue_button(input_, button, false, at);
  }
  run_queued();
  settle();
}

void Driver::click(std::string_view label, const Find& f, Here here) { act(actionable(label, f, here), 0, 1); }
void Driver::right_click(std::string_view label, const Find& f, Here here) { act(actionable(label, f, here), 1, 1); }
void Driver::double_click(std::string_view label, const Find& f, Here here) {
  act(actionable(label, f, here), 0, 2);
}

void Driver::hover(std::string_view label, const Find& f, Here here) {
  // Disabled widgets can be hovered as well, so this goes through find and not actionable.
  pointer_ = find(label, f, here).visible.center();
  frame();
  settle();
}

void Driver::click_text(std::string_view text, Here here) {
  const std::string want = norm(text);
  std::vector<const tk::probe::Text*> found;
  for (const tk::probe::Text& t : probe().texts)
    if (positive(t.visible) && norm(t.text).find(want) != std::string::npos) found.push_back(&t);
  // Any number other than one fails, as clicking the first of several would hide a text that isn't
  // unique.
  if (found.size() != 1) {
    std::string seen;
    for (const std::string& t : texts()) seen += fmt::format("\n    \"{}\"", t);
    fail(here, fmt::format("{} visible texts contain \"{}\" in frame {}; the frame's texts:{}", found.size(), text,
                           frames_run_, seen));
  }
  // The pointers into the log still hold, as no frame has run since they were collected, and the
  // centre is passed by value.
  click_at(found.front()->visible.center());
}

void Driver::click_at(ImVec2 at, int button) {
  pointer_ = at;
  tk::queue_button(input_, button, true, at);
  tk::queue_button(input_, button, false, at);
  run_queued();
  settle();
}

// Only one frame runs, without settling, so a test can look at what happens right after the move.
void Driver::move_to(ImVec2 at) {
  pointer_ = at;
  frame();
}

void Driver::drag(ImVec2 from, ImVec2 to, int steps) {
  pointer_ = from;
  tk::queue_button(input_, 0, true, from);
  // The press has to be played at the starting point before the pointer moves, or the drag would
  // begin somewhere along the way.
  run_queued();
  const int n = std::max(steps, 1);
  for (int i = 1; i <= n; ++i) {
    // t runs from 1/n to 1. Four steps from x = 0 to x = 100 stop at 25, 50, 75 and 100, so the
    // button is released where the last step ended.
    const float t = float(i) / float(n);
    pointer_ = ImVec2(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t);
    frame();
  }
  tk::queue_button(input_, 0, false, to);
  run_queued();
  settle();
}

void Driver::drag(std::string_view label, ImVec2 by, const Find& f, Here here) {
  const ImVec2 from = actionable(label, f, here).visible.center();
  drag(from, ImVec2(from.x + by.x, from.y + by.y));
}

void Driver::wheel(ImVec2 at, float notches) {
  pointer_ = at;
  wheel_ += notches;
  frame();
  settle();
}

void Driver::scroll_to(std::string_view label, const Find& f, Here here) {
  // Hidden widgets must be found here even if the caller didn't ask for them, since being out of
  // view is the reason to scroll.
  Find any = f;
  any.hidden_ok = true;
  Widget w = find(label, any, here);
  for (int guard = 0; guard < 200; ++guard) {
    // In full view, give or take the last pixel row of a list's padding.
    if (w.clip.expand(1.0f).contains_rect(w.rect)) return;
    if (!w.clip.is_finite() || !positive(w.clip))
      fail(here, fmt::format("{} is out of view but not inside a scroll area", describe(w)));
    // A positive notch scrolls towards the top, so it is used when the widget lies above the
    // middle of its area.
    const float notches = w.rect.center().y < w.clip.center().y ? 1.0f : -1.0f;
    // The pointer goes to the middle of the area, because the wheel scrolls what lies under it.
    wheel(w.clip.center(), notches);
    const tk::Rect before = w.rect;
    bool again = false;
    // The widget's position is stale after the frames that wheel() ran. It is looked up again by
    // id, as other widgets may match the same label by now.
    for (const Widget& x : find_all(label, any))
      if (x.id == w.id) {
        w = x;
        again = true;
      }
    if (!again) fail(here, fmt::format("{} went away while scrolling to it", describe(w)));
    // A notch that moves nothing means the area has reached its end, and further notches would
    // change nothing.
    if (same_rect(before, w.rect)) {
      // At the end of the area: what is in view of it is all a player gets.
      if (positive(w.visible)) return;
      fail(here, fmt::format("scrolling does not bring {} into view", describe(w)));
    }
  }
  fail(here, fmt::format("{} is still out of view after 200 wheel notches", describe(w)));
}

// ---- keyboard --------------------------------------------------------------

namespace {

// Modifiers in skip are left out. Callers use it for keys that are already in the wanted state.
void queue_mods(tk::InputQueue& q, tk::Mods mods, tk::Mods skip, bool down) {
  if (mods.ctrl && !skip.ctrl) tk::queue_key(q, KEY_LEFT_CONTROL, down);
  if (mods.shift && !skip.shift) tk::queue_key(q, KEY_LEFT_SHIFT, down);
  if (mods.alt && !skip.alt) tk::queue_key(q, KEY_LEFT_ALT, down);
  if (mods.super && !skip.super) tk::queue_key(q, KEY_LEFT_SUPER, down);
}

}  // namespace

void Driver::press(tk::Key key, tk::Mods mods) {
  // Modifiers that hold() keeps down are skipped both here and at the release. With Ctrl held,
  // pressing Ctrl+S sends only the S key and leaves Ctrl down afterwards.
  queue_mods(input_, mods, held_, true);
  tk::queue_key(input_, tk::key_code(key), true);
  tk::queue_key(input_, tk::key_code(key), false);
  queue_mods(input_, mods, held_, false);
  run_queued();
  settle();
}

void Driver::type(std::string_view utf8) {
  // Broken bytes are dealt with first, so the loop only decodes valid text. next_code_point moves
  // i forward, which is why the loop has no step of its own.
  const std::string text = engine::text::to_valid_utf8(utf8);
  for (std::size_t i = 0; i < text.size();) {
    const char32_t c = engine::text::next_code_point(text, i);
    // A letter, digit or space comes from its key, as on a keyboard (the
    // window's key codes are the upper-case letters and the digits); other
    // characters arrive as characters only.
    const bool upper = c >= U'A' && c <= U'Z';
    int key = -1;
    if (upper || (c >= U'0' && c <= U'9') || c == U' ') key = int(c);
    else if (c >= U'a' && c <= U'z') key = int(c - U'a' + U'A');
    // An "A" sends shift down, key 65, character 65, key up, shift up. An "a" sends the same key
    // with character 97 and no shift, and an "é" sends only its character.
    if (upper && !held_.shift) tk::queue_key(input_, KEY_LEFT_SHIFT, true);
    if (key >= 0) tk::queue_key(input_, key, true);
    tk::queue_char(input_, uint32_t(c));
    if (key >= 0) tk::queue_key(input_, key, false);
    if (upper && !held_.shift) tk::queue_key(input_, KEY_LEFT_SHIFT, false);
  }
  run_queued();
  settle();
}

// The keys stay down until another hold() names a different set, and an empty set lets go of them
// all. Going from Ctrl to Ctrl+Shift only sends Shift down.
void Driver::hold(tk::Mods mods) {
  queue_mods(input_, held_, mods, false);  // let go of what is no longer held
  queue_mods(input_, mods, held_, true);
  held_ = mods;
  run_queued();
}

// ---- game ------------------------------------------------------------------

void Driver::advance_minutes(uint64_t minutes) {
  engine::state::GameState& g = game();
  // The minutes are stepped straight on the game with no frames in between, and nothing here looks
  // at the paused flag. The generator carries on from call to call, so the same sequence of steps
  // gives the same game.
  for (uint64_t i = 0; i < minutes; ++i) g.step_minute_with(rng_);
  frame();
  settle();
}

// The result is a reference into the application, so changes a test makes to it show from the next
// frame on.
engine::state::GameState& Driver::game(Here here) {
  if (!app_.game) fail(here, "no game is running (the start screen is up)");
  return *app_.game;
}

// Nothing is returned when no panel is open. For an open panel, as_screen gives the answer.
std::optional<Screen> Driver::open_screen() const {
  if (!app_.ui.panel.current) return std::nullopt;
  return app_.ui.panel.current->as_screen();
}

// GoogleTest finds this function by its name and argument type, and uses it to print toasts in
// failure messages.
void PrintTo(const ToastLine& t, std::ostream* os) {
  *os << engine::state::enum_name(t.level) << " \"" << t.title << "\" \"" << t.text << "\"";
}

ToastLine toast_of(const engine::state::Notification& note) { return {note.level, note.title, note.text}; }

// The title stays empty, so this only equals toasts that have none.
ToastLine own_toast(engine::state::NoteLevel level, std::string text) { return {level, {}, std::move(text)}; }

std::vector<ToastLine> toast_lines(const UiState& ui) {
  std::vector<ToastLine> out;
  for (const Toast& t : ui.toasts) out.push_back({t.level, t.title, t.text});
  return out;
}

std::vector<std::string> Driver::toasts() const {
  std::vector<std::string> out;
  for (const Toast& t : app_.ui.toasts) out.push_back(t.text);
  return out;
}

// ---- pictures --------------------------------------------------------------

ColorImage Driver::picture() {
  // Text in sizes first asked for last frame is exact from the next one.
  if (fonts_pending_ || last_draw_ == nullptr) frame();
  const tk::TextureImage atlas = tk::atlas_image(*ctx_);
  if (atlas.has_texels()) {
    // The atlas is kept as coverage, one byte per texel, and is copied into the texture map before
    // drawing because the text is drawn from it.
    std::vector<uint8_t> alpha(std::size_t(atlas.width) * std::size_t(atlas.height));
    for (std::size_t i = 0; i < alpha.size(); ++i) alpha[i] = atlas.coverage_at(i);
    const TextureUpdate update{atlas.id, ImageDelta{FontImage::from_alpha8(uint32_t(atlas.width),
                                                                            uint32_t(atlas.height), alpha),
                                                    std::nullopt}};
    app_icon::apply_updates(*textures_, std::span<const TextureUpdate>(&update, 1));
  }
  // A fractional size is cut down to whole pixels, just as the framebuffer size in frame() is.
  const auto w = uint32_t(opt_.width), h = uint32_t(opt_.height);
  return ColorImage::from_rgba(w, h, app_icon::rasterize_frame(w, h, *last_draw_, *textures_));
}

void Driver::write_png(const fs::path& file, Here here) {
  if (auto saved = png::save_png(file, picture()); !saved)
    fail(here, fmt::format("could not write {}: {}", file.string(), saved.error()));
}

fs::path Driver::png(std::string_view name, Here here) {
  const char* dir = std::getenv("TW_DRIVER_PNG_DIR");
  // Without a folder in the environment no picture is made, and the empty path tells the caller
  // so. Tests can therefore leave their calls in place.
  if (dir == nullptr || *dir == '\0') return {};
  std::error_code ec;
  // The error is not looked at here: if the folder can't be made, writing the file fails and
  // write_png reports it.
  fs::create_directories(dir, ec);
  const fs::path file = fs::path(dir) / fmt::format("{}.{}.png", test_name(), name);
  write_png(file, here);
  return file;
}

}  // namespace ui::test

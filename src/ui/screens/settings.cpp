// The settings screen's frame: the launch word, the save list that follows
// the save folder, the header with its tabs, the scroll body, the General
// tab's two columns, and the confirmation of a pending request with what a
// confirmed one does.
#include "ui/screens/settings.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

#include "data/aircraft.hpp"
#include "engine/platform_dirs.hpp"
#include "engine/save_slots.hpp"
#include "engine/setup.hpp"
#include "engine/state.hpp"
#include "engine/text.hpp"
#include "ui/kit/icons.hpp"
#include "ui/kit/kit_frames.hpp"
#include "ui/kit/kit_header.hpp"
#include "ui/kit/kit_segmented.hpp"
#include "ui/kit/theme.hpp"
#include "ui/shell/dialog.hpp"
#include "ui/shell/screen.hpp"
#include "ui/shell/toasts.hpp"
#include "ui/shell/ui_state.hpp"
#include "ui/tk/clipboard.hpp"
#include "ui/tk/context.hpp"
#include "ui/tk/scroll.hpp"
#include "ui/tk/ui.hpp"

namespace ui {

void SettingsUi::refresh() {
  if (lister) {
    listings.start(lister);
    return;
  }
  listings.start([] {
    // The stamp first: a change made while the slots are read differs from
    // it, and the next frame lists again.
    const std::optional<settings::FileTime> stamp = settings::dir_stamp();
    engine::save::SaveList list = engine::save::list_slots(settings::SLOT_NAMES);
    list.stamp = stamp;
    return list;
  });
}

const engine::save::SaveInfo* SettingsUi::info(std::string_view slot) const {
  for (const engine::save::SaveInfo& s : saves)
    if (s.slot == slot) return &s;
  return nullptr;
}

const engine::save::UnreadableSave* SettingsUi::unreadable_file(std::string_view slot) const {
  for (const engine::save::UnreadableSave& u : unreadable)
    if (u.slot == slot) return &u;
  return nullptr;
}

}  // namespace ui

namespace ui::settings {

namespace {

// ---- layout --------------------------------------------------------------------

constexpr float NARROW_BELOW = 980.0f;     // the header drops its subtitle
constexpr float TAB_WIDTH = 118.0f;
constexpr float TAB_WIDTH_NARROW = 104.0f;
constexpr float TAB_HEIGHT = 36.0f;
constexpr float BODY_TOP = 4.0f;
constexpr float BODY_BOTTOM = 8.0f;
constexpr float PANEL_SPACING = 14.0f;     // between the panels of a column
constexpr float LEFT_SHARE = 0.62f;
constexpr float ROW_SPACING_OPTIONS = 10.0f;
constexpr float ROW_SPACING_KEYS = 8.0f;

constexpr std::string_view TITLE = "Settings";
constexpr std::string_view SUBTITLE = "Saves · preferences · interface";
constexpr std::string_view CONFIRM_ID = "settings_confirm";

const std::array<hud::SegItem<Tab>, 2> TABS = {{
    {Tab::General, Icon::Settings, "General"},
    {Tab::Gallery, Icon::Fleet, "Gallery"},
}};

constexpr std::array<std::string_view, 1> KEYS_PAUSE = {"Space"};
constexpr std::array<std::string_view, 4> KEYS_SPEED = {"1", "2", "3", "4"};

using engine::state::GameState;

}  // namespace

// ---- the frame's rules ----------------------------------------------------------

namespace {

// When a listing that failed says no time to list again: a second later.
constexpr std::chrono::seconds RELIST_AFTER_FAILURE{1};

void take_list(SettingsUi& s, std::chrono::milliseconds wait) {
  std::optional<engine::save::SaveList> list = s.listings.take(wait);
  if (!list) return;
  // A listing that failed says nothing of the slots: an empty list would
  // call every file gone, and a card's Save would overwrite unasked.
  s.list_failed = list->failed;
  if (list->failed) {
    s.recheck = list->recheck.value_or(std::chrono::steady_clock::now() + RELIST_AFTER_FAILURE);
    return;
  }
  s.saves = std::move(list->saves);
  s.unreadable = std::move(list->unreadable);
  s.stamp = list->stamp;
  s.slot_stamps = std::move(list->slot_stamps);
  s.recheck = list->recheck;
  s.saves_loaded = true;
}

// A slot file rewritten in place (by another program) leaves the folder's
// time as it was: each frame looks at one slot's file in turn, so that a
// change is seen within a few frames at one more metadata query a frame.
bool next_slot_changed(SettingsUi& s) {
  if (s.slot_stamps.empty()) return false;
  const engine::save::SlotStamp& seen = s.slot_stamps[s.next_slot_check++ % s.slot_stamps.size()];
  const auto file = engine::save::slot_path(engine::save::save_dir(), seen.slot);
  return file && engine::save::file_stamp(*file) != seen.file;
}

// A slot file left out as being written keeps its stamp once the writer
// stops: it is listed again when it has been quiet long enough.
bool quiet_now(const SettingsUi& s) { return s.recheck && std::chrono::steady_clock::now() >= *s.recheck; }

}  // namespace

void follow_folder(SettingsUi& s) {
  take_list(s, std::chrono::milliseconds(0));
  if (s.listings.busy()) return;
  if (s.list_failed) {
    if (quiet_now(s)) s.refresh();
    return;
  }
  if (!s.saves_loaded || stamp_differs(s.stamp, dir_stamp()) || next_slot_changed(s) || quiet_now(s)) s.refresh();
}

void await_saves(SettingsUi& s) { take_list(s, std::chrono::hours(1)); }

Tab tab_for_word(std::string_view word) {
  return engine::text::ascii_lower(word) == "gallery" ? Tab::Gallery : Tab::General;
}

std::optional<FileTime> dir_stamp() { return engine::platform::modified_time(engine::save::save_dir()); }

bool stamp_differs(const std::optional<FileTime>& stored, const std::optional<FileTime>& now) {
  if (stored.has_value() != now.has_value()) return true;
  return stored && *stored != *now;
}

namespace {

// A name from a file written elsewhere may be any length: cut to the longest
// the game gives, so the dialog stays on screen.
std::string dialog_name(std::string_view name) {
  const std::string_view kept = engine::text::take_chars(name, engine::setup::NAME_MAX_CHARS);
  return kept.size() < name.size() ? std::string(kept) + "…" : std::string(name);
}

// The slot may have changed since Save asked: the question follows what it
// holds now.
ConfirmText overwrite_text(std::string_view slot, const SettingsUi& settings) {
  const std::string title = engine::save::slot_title(slot);
  const std::string overwrite = fmt::format("Overwrite {}?", title);
  if (const engine::save::SaveInfo* save = settings.info(slot))
    return {overwrite,
            fmt::format("This slot now holds a save of {}, dated {}. Saving replaces it.",
                        dialog_name(save->airline_name), save->date),
            "Overwrite", true};
  if (const engine::save::UnreadableSave* file = settings.unreadable_file(slot)) {
    // No save can replace a folder: Save is not offered, as on the card.
    if (file->folder) return {fmt::format("Save to {}?", title), std::string(FOLDER_TAKEN_NOTE), "Save", false, false};
    if (file->being_written)
      return {overwrite, "Another program is writing this slot's file right now. Saving replaces it for good.",
              "Overwrite", true};
  } else if (settings.saves_loaded) {
    return {fmt::format("Save to {}?", title), "This slot is empty now: its file is gone. Saving writes a new one.",
            "Save", false};
  }
  return {overwrite, "This slot holds a file that cannot be read. Saving replaces it for good.", "Overwrite", true};
}

}  // namespace

ConfirmText confirm_text(const Pending& request, const SettingsUi& settings) {
  switch (request.kind) {
    case Pending::Kind::Load:
      return {fmt::format("Load {}?", engine::save::slot_title(request.slot)),
              "Unsaved progress in the current game will be lost.", "Load game", false};
    case Pending::Kind::Delete:
      return {fmt::format("Delete {}?", engine::save::slot_title(request.slot)),
              "This save file will be permanently removed.", "Delete", true};
    case Pending::Kind::Overwrite: return overwrite_text(request.slot, settings);
    case Pending::Kind::NewGame: break;
  }
  return {"Start a new airline?",
          "Your current game is autosaved first when autosave is on. Anything unsaved will be lost.", "New game",
          true};
}

Columns column_widths(float width) {
  const float room = std::max(width - COLUMN_GAP, 0.0f);
  const float left = std::floor(LEFT_SHARE * room);
  const float right = room - left;
  if (right < RIGHT_COLUMN_MIN) return {std::max(width, 0.0f), std::max(width, 0.0f), true};
  return {left, right, false};
}

// ---- actions ----------------------------------------------------------------------

namespace {

// A save from a card: its toast, then the slots listed again.
void save_to(const GameState& game, UiState& state, std::string_view slot) {
  toast_result(state, engine::save::save_game(game, slot),
               fmt::format("Game saved to {}.", engine::save::slot_title(slot)));
  state.settings.refresh();
}

}  // namespace

bool copy_to_clipboard(tk::Context& ctx, std::string_view text) {
  tk::set_clipboard_text(ctx, text);
  const std::optional<std::string> held = tk::clipboard_text(ctx);
  return held && *held == text;
}

void apply(tk::Context& ctx, const Act& act, GameState& game, UiState& state) {
  switch (act.kind) {
    case Act::Kind::None: return;
    case Act::Kind::Save:
      // A file that cannot be read may still be worth keeping: asked first.
      if (state.settings.unreadable_file(act.slot)) {
        state.settings.pending = Pending::overwrite(act.slot);
        return;
      }
      save_to(game, state, act.slot);
      return;
    case Act::Kind::Ask:
      state.settings.pending = act.request;
      return;
    case Act::Kind::SetOptions:
      game.settings = act.options;
      return;
    case Act::Kind::CopyPath: {
      // The clipboard may refuse (no clipboard owner, a platform error):
      // only a read-back that matches is a success.
      if (copy_to_clipboard(ctx, engine::save::save_dir().string()))
        toast(state, engine::state::NoteLevel::Success, "Save folder path copied.");
      else
        toast(state, engine::state::NoteLevel::Warning, "The save folder path could not be copied.");
      return;
    }
  }
}

void carry_out(const Pending& request, const GameState& game, UiState& state) {
  switch (request.kind) {
    case Pending::Kind::Load:
      // The shell loads and installs it once the frame is drawn.
      state.load_request = request.slot;
      return;
    case Pending::Kind::Delete:
      toast_result(state, engine::save::delete_save(request.slot),
                   fmt::format("Deleted {}.", engine::save::slot_title(request.slot)));
      state.settings.refresh();
      return;
    case Pending::Kind::Overwrite:
      save_to(game, state, request.slot);
      return;
    case Pending::Kind::NewGame:
      // The shell autosaves, ends the game and opens the start screen.
      state.nav_request = Screen::Setup;
      return;
  }
}

// ---- drawing ----------------------------------------------------------------------

void two_columns(tk::Ui& ui, const std::function<void(tk::Ui&)>& left, const std::function<void(tk::Ui&)>& right) {
  const Columns cols = column_widths(ui.available_width());
  auto column = [](tk::Ui& parent, float width, const std::function<void(tk::Ui&)>& content) {
    parent.allocate_ui_with_layout(ImVec2(width, 0.0f), tk::Layout::top_down(tk::Align::Min), [&](tk::Ui& c) {
      c.spacing.item_spacing.y = PANEL_SPACING;
      c.set_min_width(width);
      content(c);
    });
  };
  if (cols.stacked) {
    ui.scope([&](tk::Ui& s) {
      s.spacing.item_spacing.y = PANEL_SPACING;
      column(s, cols.left, left);
      column(s, cols.right, right);
    });
    return;
  }
  ui.allocate_ui_with_layout(ImVec2(ui.available_width(), 0.0f), tk::Layout::left_to_right(tk::Align::Min),
                             [&](tk::Ui& row) {
                               row.spacing.item_spacing.x = COLUMN_GAP;
                               column(row, cols.left, left);
                               column(row, cols.right, right);
                             });
}

void general(tk::Ui& ui, const GameState& game, UiState& state, Act& act) {
  SettingsUi& s = state.settings;
  two_columns(
      ui,
      [&](tk::Ui& col) {
        profile_panel(col, game);
        hud::panel("Save slots", theme::ACCENT_ORANGE, Icon::Save)
            .with_badge(slots_badge(slots_used(s.saves, s.unreadable)), theme::ACCENT_ORANGE)
            .show(col, [&](tk::Ui& in) { slot_grid(in, s, act); });
      },
      [&](tk::Ui& col) {
        hud::panel("Preferences", theme::ACCENT_BLUE, Icon::Sparkle).show(col, [&](tk::Ui& in) {
          in.spacing.item_spacing.y = ROW_SPACING_OPTIONS;
          engine::state::Settings options = game.settings;
          bool flipped = setting_row(in, Icon::Save, "Autosave", "Daily",
                                     "Save automatically at every day rollover and when you close the window.",
                                     options.autosave);
          flipped |= setting_row(in, Icon::Fleet, "Flight alerts", "Departures & landings",
                                 "Add a notification for every departure and landing. Useful for small fleets, "
                                 "noisy for large ones.",
                                 options.flight_movement_notes);
          if (flipped) act = Act::set_options(options);
        });
        hud::panel("Controls", theme::ACCENT_BLUE, Icon::Keyboard).show(col, [&](tk::Ui& in) {
          in.spacing.item_spacing.y = ROW_SPACING_KEYS;
          key_row(in, KEYS_PAUSE, "Pause / resume");
          key_row(in, KEYS_SPEED, "Speed 1x 2x 4x 8x");
        });
        hud::panel("Save location", theme::ACCENT_BLUE, Icon::Folder).show(col, [&](tk::Ui& in) {
          path_row(in, engine::save::save_dir().string(), act);
        });
        hud::panel("New game", theme::NEGATIVE_RED, Icon::Warning).show(col, [&](tk::Ui& in) {
          start_over_row(in, act);
        });
      });
}

namespace {

// The launch word, on every frame: a word opens its tab even on a later visit.
void take_launch_word(SettingsUi& s, std::optional<std::string>& request) {
  if (std::optional<std::string> word = std::exchange(request, std::nullopt)) s.tab = tab_for_word(*word);
}


void header(tk::Ui& ui, Tab& tab) {
  const bool narrow = ui.available_width() < NARROW_BELOW;
  hud::screen_header(ui, Icon::Settings, TITLE, narrow ? std::string_view() : SUBTITLE, [&](tk::Ui& slot) {
    hud::segmented_ex(slot, "settings_tabs", tab, std::span<const hud::SegItem<Tab>>(TABS),
                      narrow ? TAB_WIDTH_NARROW : TAB_WIDTH, TAB_HEIGHT, theme::ACCENT_ORANGE);
  });
}

void gallery_panel(tk::Ui& ui, const GameState& game) {
  hud::panel("Aircraft gallery", theme::ACCENT_ORANGE, Icon::Fleet)
      .with_badge(fmt::format("{} types", data::aircraft::AIRCRAFT_TYPES.size()), theme::ACCENT_ORANGE)
      .show(ui, [&](tk::Ui& in) { gallery(in, game); });
}

void body(tk::Ui& ui, const GameState& game, UiState& state, Act& act) {
  const Tab tab = state.settings.tab;
  tk::scroll_area(ui, tk::Id::make("settings_body").with(uint64_t(tab)), {.vertical = true}, [&](tk::Ui& inner) {
    inner.add_space(BODY_TOP);
    if (tab == Tab::Gallery)
      gallery_panel(inner, game);
    else
      general(inner, game, state, act);
    inner.add_space(BODY_BOTTOM);
  });
}

// The question of a pending request, after the body so that a request made
// by a click this frame is asked this frame.
void confirmation(tk::Context& ctx, const GameState& game, UiState& state) {
  SettingsUi& s = state.settings;
  if (!s.pending) return;
  const ConfirmText t = confirm_text(*s.pending, s);
  switch (dialogs::confirm(ctx, CONFIRM_ID, t.title, t.body, t.confirm, t.danger, t.offered)) {
    case dialogs::ConfirmResult::Open: return;
    case dialogs::ConfirmResult::Cancelled: s.pending.reset(); return;
    case dialogs::ConfirmResult::Confirmed: {
      const Pending request = std::move(*s.pending);
      s.pending.reset();
      carry_out(request, game, state);
      return;
    }
  }
}

}  // namespace

void show(tk::Ui& ui, GameState& game, UiState& state) {
  SettingsUi& s = state.settings;
  take_launch_word(s, state.tab_request);
  follow_folder(s);
  header(ui, s.tab);
  Act act;
  body(ui, game, state, act);
  apply(*ui.ctx, act, game, state);
  confirmation(*ui.ctx, game, state);
}

}  // namespace ui::settings

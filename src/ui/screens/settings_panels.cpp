// The settings screen's panels: the save slots grid and its cards, the option
// rows, the keycap rows, the save folder's path row and the start-over row.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/format.hpp"
#include "engine/save_slots.hpp"
#include "engine/text.hpp"
#include "ui/kit/crest.hpp"
#include "ui/kit/hud.hpp"
#include "ui/kit/hud_caption.hpp"
#include "ui/kit/icons.hpp"
#include "ui/kit/kit_button.hpp"
#include "ui/kit/kit_frames.hpp"
#include "ui/kit/kit_inputs.hpp"
#include "ui/kit/kit_text.hpp"
#include "ui/kit/theme.hpp"
#include "ui/screens/settings.hpp"
#include "ui/tk/painter.hpp"
#include "ui/tk/probe.hpp"
#include "ui/tk/ui.hpp"

namespace ui::settings {

namespace {

// ---- layout --------------------------------------------------------------------

// A slot card: header, summary and buttons inside a 162-high card.
constexpr float CARD_MIN_HEIGHT = 162.0f;
constexpr float CARD_MARGIN_X = 12.0f;
constexpr float CARD_MARGIN_Y = 10.0f;
constexpr float CARD_SPACING = 6.0f;
constexpr float CARD_HEADER_HEIGHT = 18.0f;
constexpr float CARD_HEADER_GAP = 8.0f;       // least room between the title and the age
constexpr float SUMMARY_HEIGHT = 62.0f;
constexpr float CREST_X = 24.0f;              // the crest's centre, from the summary's left
constexpr float CREST_SIZE = 48.0f;
constexpr float SUMMARY_TEXT_X = 58.0f;       // name, date and cash start here
constexpr float NAME_TOP = 4.0f;
constexpr float DATE_Y = 32.0f;               // centres, from the summary's top
constexpr float CASH_Y = 50.0f;
constexpr float PLACEHOLDER_INSET = 4.0f;     // above and below the dashed outline
constexpr float PLACEHOLDER_CUT = 8.0f;
constexpr float BUTTON_GAP = 6.0f;

constexpr float SLOT_TITLE_SIZE = theme::TYPE_NOTE;
constexpr float AGE_SIZE = theme::TYPE_TAG;   // 9.5
constexpr float NAME_SIZE = 16.5f;
constexpr float DATE_SIZE = theme::TYPE_NOTE;  // 12.5
constexpr float CASH_SIZE = theme::TYPE_BODY;  // 15
constexpr float PLACEHOLDER_SIZE = theme::TYPE_CAPTION;  // 11

constexpr Color32 PLACEHOLDER_DASH = theme::PANEL_BORDER_90;
constexpr Color32 PLACEHOLDER_TEXT = theme::TEXT_MUTED_80;
// A slot whose file cannot be read is marked in the warning toasts' colour:
// its accent, outline and note.
constexpr Color32 UNREADABLE_COLOUR = theme::GOLD;

// An option row: hexagon tile, text block, switch.
constexpr float ROW_GAP = 12.0f;
constexpr float TILE_SIZE = 34.0f;
constexpr float HEX_RADIUS = 16.0f;
constexpr float TILE_ICON_INSET = 10.0f;
constexpr float TEXT_BLOCK_ROOM = 70.0f;      // the switch and its gap
constexpr float TEXT_BLOCK_HEIGHT = 36.0f;
constexpr float OPTION_TITLE_SIZE = theme::TYPE_BODY_SMALL;  // 14
constexpr float OPTION_TITLE_Y = -8.0f;       // from the block's middle
constexpr float OPTION_TAG_Y = 10.0f;
constexpr float OPTION_TAG_SIZE = theme::TYPE_NOTE;

// A keycap row.
constexpr float KEY_GAP = 5.0f;
constexpr float KEY_LABEL_SIZE = theme::TYPE_LABEL;  // 13
constexpr float KEY_HEIGHT = 30.0f;
constexpr float KEY_MIN_LABEL = 14.0f;
constexpr float KEY_PAD = 18.0f;
constexpr float KEY_CUT = 5.0f;
constexpr float KEY_RAISE = 3.0f;             // the base shows this much under the face
constexpr float KEY_ACTION_SIZE = theme::TYPE_CAPTION;  // 11
constexpr float KEY_ACTION_GAP = 12.0f;       // least room between the caps and the action

constexpr Color32 KEY_BASE = Color32::from_rgb(24, 45, 77);
constexpr Color32 KEY_FACE_TOP = Color32::from_rgb(48, 66, 95);
constexpr Color32 KEY_FACE_BOTTOM = theme::NAVY_RAISED;
constexpr Color32 KEY_OUTLINE = Color32::from_rgba_premultiplied(90, 109, 139, 230);

// The path row.
constexpr float PATH_HEIGHT = 34.0f;
constexpr float PATH_CUT = 7.0f;
constexpr float PATH_TEXT_INSET = 10.0f;
constexpr float PATH_SIZE = theme::TYPE_NOTE;
constexpr float PATH_BUTTON_ROOM = 48.0f;     // right of the box: the copy button and its gap
constexpr Color32 PATH_FILL = Color32::from_rgba_premultiplied(4, 10, 25, 230);
constexpr Color32 PATH_OUTLINE = theme::PANEL_BORDER_90;

// The start-over row.
constexpr float START_OVER_SIZE = theme::TYPE_BODY_SMALL;  // 14
constexpr float START_OVER_GAP = 12.0f;

using engine::save::SaveInfo;
using tk::Rect;

tk::FontId bold(float size) { return {size, theme::bold()}; }
tk::FontId regular(float size) { return {size, tk::FontFamily::proportional()}; }

}  // namespace

// ---- pure pieces ---------------------------------------------------------------------

CardGrid card_grid(float width, uint32_t columns, float gap) {
  const float card = std::floor((width - gap * float(columns - 1)) / float(columns));
  return {columns, std::max(card, 0.0f)};
}

SlotGrid slot_grid_layout(float width) { return card_grid(width, width > GRID_THREE_ABOVE ? 3u : 2u, GRID_GAP); }

std::size_t slots_used(std::span<const SaveInfo> saves, std::span<const engine::save::UnreadableSave> unreadable) {
  std::size_t used = 0;
  for (std::string_view name : SLOT_NAMES)
    if (std::any_of(saves.begin(), saves.end(), [&](const SaveInfo& s) { return s.slot == name; }) ||
        std::any_of(unreadable.begin(), unreadable.end(), [&](const auto& u) { return u.slot == name; }))
      ++used;
  return used;
}

SlotState slot_state(const SettingsUi& settings, std::string_view slot) {
  if (settings.info(slot) != nullptr) return SlotState::Saved;
  if (settings.unreadable_file(slot) != nullptr) return SlotState::Unreadable;
  return settings.saves_loaded ? SlotState::Empty : SlotState::Reading;
}

std::string slots_badge(std::size_t used) { return fmt::format("{}/{} used", used, SLOT_NAMES.size()); }

Color32 slot_accent(bool autosave, bool filled) {
  if (autosave) return theme::POSITIVE_GREEN;
  return filled ? theme::ACCENT_BLUE : theme::PANEL_BORDER;
}

std::string time_ago(FileTime when, FileTime now) {
  const int64_t minutes = std::chrono::duration_cast<std::chrono::minutes>(now - when).count();
  // A time ahead of the clock (set back since) counts as no age at all.
  return engine::fmt_ago(uint64_t(std::max<int64_t>(minutes, 0)), engine::AgoStyle::Worded);
}

std::string time_ago(FileTime when) { return time_ago(when, std::chrono::system_clock::now()); }

OptionLook option_look(bool on) {
  const Color32 c = on ? theme::POSITIVE_GREEN : theme::TEXT_MUTED;
  auto part = [&](double k, uint8_t alpha) {
    return Color32::from_rgba_premultiplied(tk::channel(c.r * k), tk::channel(c.g * k), tk::channel(c.b * k), alpha);
  };
  return {c, part(0.25, 64), part(0.06, 15), part(0.7, 179), hud::lighten(c, 0.2f)};
}

float keycap_width(float label_width) { return std::max(label_width, KEY_MIN_LABEL) + KEY_PAD; }

// ---- save slots --------------------------------------------------------------------

namespace {

// The title at the left and the age (or "Empty") at the right of the card's
// top row; nothing at the right while the list is read.
void card_header(tk::Ui& ui, std::string_view slot, bool autosave, std::optional<FileTime> modified, SlotState state) {
  const float w = ui.available_width();
  const Rect r = ui.allocate_exact_size({w, CARD_HEADER_HEIGHT}, tk::Sense::hover()).first;
  const std::string age = modified                        ? time_ago(*modified)
                          : state == SlotState::Empty     ? std::string("Empty")
                                                          : std::string();
  // The title first: the card is named by its first text.
  const float age_w = hud::caps_width(ui.painter, age, AGE_SIZE, theme::semibold());
  const float room = std::max(r.width() - age_w - CARD_HEADER_GAP, 1.0f);
  const std::string title =
      hud::fit_caps(ui.painter, engine::save::slot_title(slot), SLOT_TITLE_SIZE, theme::bold(), room);
  hud::paint_caps(ui.painter, r.min.x, r.center().y, tk::Align2::left_center(), title, SLOT_TITLE_SIZE, theme::bold(),
                  autosave ? theme::POSITIVE_GREEN : theme::ACCENT_ORANGE);
  hud::paint_caps(ui.painter, r.max.x, r.center().y, tk::Align2::right_center(), age, AGE_SIZE, theme::semibold(),
                  theme::TEXT_MUTED);
}

// Crest, airline name, date and cash of a filled slot.
void filled_summary(const tk::Painter& p, const Rect& r, bool autosave, const SaveInfo& save) {
  hud::paint_crest(p, r.min.x + CREST_X, r.center().y, CREST_SIZE, hud::initials(save.airline_name),
                   autosave ? theme::POSITIVE_GREEN : theme::ACCENT_BLUE);
  const float x = r.min.x + SUMMARY_TEXT_X;
  const float room = std::max(r.max.x - x, 1.0f);
  // A long name ends at the card's edge.
  p.galley({x, r.min.y + NAME_TOP}, hud::fit_galley(p, save.airline_name, bold(NAME_SIZE), theme::TEXT_PRIMARY, room));
  const auto date = hud::fit_galley(p, save.date, regular(DATE_SIZE), theme::TEXT_MUTED, room);
  p.galley({x, r.min.y + DATE_Y - 0.5f * date->size().y}, date);
  const auto cash =
      hud::fit_galley(p, engine::fmt_money(save.cash), bold(CASH_SIZE), theme::profit_colour(double(save.cash)), room);
  p.galley({x, r.min.y + CASH_Y - 0.5f * cash->size().y}, cash);
}

// The dashed six-sided outline and the note of a slot without a save: empty,
// holding a file that cannot be read (outlined in the warning colour, its
// note `unreadable_note`), or not yet known.
void empty_summary(const tk::Painter& p, const Rect& r, bool autosave, SlotState state,
                   std::string_view unreadable_note) {
  const Rect inset = Rect::from_xyxy(r.min.x, r.min.y + PLACEHOLDER_INSET, r.max.x, r.max.y - PLACEHOLDER_INSET);
  const bool unreadable = state == SlotState::Unreadable;
  // Each of the six edges starts its own dash pattern.
  const std::vector<ImVec2> outline = hud::chamfer(inset, PLACEHOLDER_CUT);
  p.dashed_closed(outline, {1.0f, unreadable ? UNREADABLE_COLOUR : PLACEHOLDER_DASH},
                  {.dash = 5.0f, .gap = 4.0f, .per_segment = true});
  const std::string_view text = unreadable                   ? unreadable_note
                                : state == SlotState::Reading ? READING_NOTE
                                : autosave                    ? std::string_view("Written every game day")
                                                              : std::string_view("Empty slot");
  const std::string note =
      hud::fit_caps(p, text, PLACEHOLDER_SIZE, theme::semibold(), std::max(inset.width() - 2.0f * PLACEHOLDER_CUT, 1.0f));
  hud::paint_caps(p, r.center().x, r.center().y, tk::Align2::center_center(), note, PLACEHOLDER_SIZE,
                  theme::semibold(), unreadable ? UNREADABLE_COLOUR : PLACEHOLDER_TEXT);
}

// Save waits for the list (it must know whether it would replace a file that
// cannot be read); Load needs a save; Delete any file. Where a folder has
// taken the file's name neither Save nor Delete is offered: no save can
// replace a folder, and the game never removes one.
void card_buttons(tk::Ui& ui, std::string_view slot, bool autosave, SlotState state, bool folder_taken, Act& act) {
  const bool filled = state == SlotState::Saved;
  const bool has_file = filled || state == SlotState::Unreadable;
  ui.horizontal([&](tk::Ui& row) {
    row.spacing.item_spacing.x = BUTTON_GAP;
    if (!autosave) {
      hud::GameButton save{.label = "Save", .enabled = state != SlotState::Reading && !folder_taken,
                           .active = true, .style = hud::STYLE_PRIMARY, .icon = Icon::Save};
      tk::Response r = save.show(row);
      if (folder_taken)
        r.on_hover_text(FOLDER_TAKEN_NOTE);
      else
        r.on_hover_text(fmt::format("Save to {}", engine::save::slot_title(slot)));
      if (r.clicked) act = Act::save(slot);
    }
    hud::GameButton load{.label = "Load", .small = true, .enabled = filled, .style = hud::STYLE_BLUE,
                         .icon = Icon::Play};
    if (load.show(row).clicked) act = Act::ask(Pending::load(slot));
    row.right_to_left([&](tk::Ui& right) {
      hud::GameButton remove{.small = true, .enabled = has_file && !folder_taken, .style = hud::STYLE_DANGER,
                             .icon = Icon::Trash};
      tk::Response r = remove.show(right);
      r.on_hover_text(folder_taken ? FOLDER_TAKEN_NOTE : std::string_view("Delete this save"));
      if (r.clicked) act = Act::ask(Pending::remove(slot));
    });
  });
}

}  // namespace

void slot_card(tk::Ui& ui, const SettingsUi& settings, std::string_view slot, Act& act) {
  // A copy: the list may be read again before the card is done with it.
  const std::optional<SaveInfo> save = [&]() -> std::optional<SaveInfo> {
    if (const SaveInfo* s = settings.info(slot)) return *s;
    return std::nullopt;
  }();
  const std::optional<engine::save::UnreadableSave> unreadable = [&]() -> std::optional<engine::save::UnreadableSave> {
    if (const engine::save::UnreadableSave* u = settings.unreadable_file(slot)) return *u;
    return std::nullopt;
  }();
  const SlotState state = slot_state(settings, slot);
  const bool autosave = slot == engine::save::AUTOSAVE_SLOT;
  hud::HudCard card = hud::HudCard::make(slot);
  card.min_size = {0.0f, CARD_MIN_HEIGHT};
  card.margin = {CARD_MARGIN_X, CARD_MARGIN_Y};
  card.accent = unreadable ? UNREADABLE_COLOUR : slot_accent(autosave, save.has_value());
  card.show(ui, [&](tk::Ui& in) {
    in.spacing.item_spacing.y = CARD_SPACING;
    const std::optional<FileTime> modified = save         ? std::optional<FileTime>(save->modified)
                                             : unreadable ? std::optional<FileTime>(unreadable->modified)
                                                          : std::nullopt;
    card_header(in, slot, autosave, modified, state);
    auto [summary, hover] = in.allocate_exact_size({in.available_width(), SUMMARY_HEIGHT}, tk::Sense::hover());
    const std::string_view note = unreadable && unreadable->being_written ? BEING_WRITTEN_NOTE : UNREADABLE_NOTE;
    if (in.is_rect_visible(summary)) {
      const tk::Painter p = in.painter.with_clip_rect(summary);
      if (save)
        filled_summary(p, summary, autosave, *save);
      else
        empty_summary(in.painter, summary, autosave, state, note);
    }
    if (unreadable) {
      tk::probe::widget(in, tk::probe::Kind::Other, note, hover);
      hover.on_hover_text(unreadable->reason);
    }
    card_buttons(in, slot, autosave, state, unreadable && unreadable->folder, act);
  });
}

void slot_grid(tk::Ui& ui, const SettingsUi& settings, Act& act) {
  const SlotGrid grid = slot_grid_layout(ui.available_width());
  ui.scope([&](tk::Ui& g) {
    // Rows exactly GRID_GAP apart, whatever the region's own spacing.
    g.spacing.item_spacing.y = 0.0f;
    for (std::size_t first = 0; first < SLOT_NAMES.size(); first += grid.columns) {
      g.allocate_ui_with_layout(ImVec2(g.available_width(), SLOT_CELL_HEIGHT), tk::Layout::left_to_right(tk::Align::Min),
                                [&](tk::Ui& row) {
                                  row.spacing.item_spacing.x = GRID_GAP;
                                  for (std::size_t i = first; i < first + grid.columns && i < SLOT_NAMES.size(); ++i)
                                    row.allocate_ui_with_layout(
                                        ImVec2(grid.card_width, SLOT_CELL_HEIGHT), tk::Layout::top_down(tk::Align::Min),
                                        [&](tk::Ui& cell) {
                                          cell.set_min_size({grid.card_width, SLOT_CELL_HEIGHT});
                                          slot_card(cell, settings, SLOT_NAMES[i], act);
                                        });
                                });
      g.add_space(GRID_GAP);
    }
  });
}

// ---- option and key rows -------------------------------------------------------------

bool setting_row(tk::Ui& ui, Icon icon, std::string_view title, std::string_view tag, std::string_view description,
                 bool& value) {
  const OptionLook look = option_look(value);
  bool flipped = false;
  ui.horizontal([&](tk::Ui& row) {
    row.spacing.item_spacing.x = ROW_GAP;
    const Rect tile = row.allocate_exact_size({TILE_SIZE, TILE_SIZE}, tk::Sense::hover()).first;
    if (row.is_rect_visible(tile)) {
      const std::vector<ImVec2> hex = hud::hexagon(tile.center().x, tile.center().y, HEX_RADIUS);
      row.painter.add(hud::gradient_poly(hex, look.fill_top, look.fill_bottom, false));
      row.painter.add(tk::closed_line(hex, {1.0f, look.outline}));
      icons::paint_icon(row.painter, tile.shrink(TILE_ICON_INSET), icon, look.icon);
    }

    const float block_w = std::max(row.available_width() - TEXT_BLOCK_ROOM, 1.0f);
    tk::Response block = row.allocate_exact_size({block_w, TEXT_BLOCK_HEIGHT}, tk::Sense::hover()).second;
    if (row.is_rect_visible(block.rect)) {
      const Rect b = block.rect;
      const std::string shown = hud::fit_caps(row.painter, title, OPTION_TITLE_SIZE, theme::bold(), b.width());
      hud::paint_caps(row.painter, b.min.x, b.center().y + OPTION_TITLE_Y, tk::Align2::left_center(), shown,
                      OPTION_TITLE_SIZE, theme::bold(), theme::TEXT_PRIMARY);
      const auto tag_line = hud::fit_galley(row.painter, tag, regular(OPTION_TAG_SIZE), theme::TEXT_MUTED, b.width());
      row.painter.galley({b.min.x, b.center().y + OPTION_TAG_Y - 0.5f * tag_line->size().y}, tag_line);
    } else {
      // Scrolled out of view, the switch still goes by its row's words.
      tk::probe::text(row.painter, block.rect, title);
      tk::probe::text(row.painter, block.rect, tag);
    }
    block.on_hover_text(description);

    row.right_to_left(
        [&](tk::Ui& right) { flipped = hud::hud_toggle(right, value).on_hover_text(description).changed; });
  });
  return flipped;
}

void key_row(tk::Ui& ui, std::span<const std::string_view> keys, std::string_view action) {
  ui.horizontal([&](tk::Ui& row) {
    row.spacing.item_spacing.x = KEY_GAP;
    float caps_right = row.cursor.min.x;
    for (std::string_view key : keys) {
      const auto label = row.painter.layout_no_wrap(engine::text::to_upper(key), bold(KEY_LABEL_SIZE), theme::TEXT_PRIMARY);
      const float w = keycap_width(label->size().x);
      const Rect cap = row.allocate_exact_size({w, KEY_HEIGHT}, tk::Sense::hover()).first;
      caps_right = cap.max.x;
      if (!row.is_rect_visible(cap)) continue;
      const Rect face = Rect::from_xyxy(cap.min.x, cap.min.y, cap.max.x, cap.max.y - KEY_RAISE);
      row.painter.add(tk::convex_polygon(hud::chamfer(cap, KEY_CUT), KEY_BASE, tk::NO_STROKE));
      const std::vector<ImVec2> face_pts = hud::chamfer(face, KEY_CUT);
      row.painter.add(hud::gradient_poly(face_pts, KEY_FACE_TOP, KEY_FACE_BOTTOM, false));
      row.painter.add(tk::closed_line(face_pts, {1.0f, KEY_OUTLINE}));
      row.painter.galley(face.center() - label->size() * 0.5f, label);
    }
    row.right_to_left([&](tk::Ui& right) {
      // Cut to the room the caps leave, so the two never meet.
      const float room = std::max(right.available_width() - (caps_right - right.max_rect.min.x) - KEY_ACTION_GAP, 1.0f);
      right.label(hud::caps(hud::fit_caps(right.painter, action, KEY_ACTION_SIZE, theme::semibold(), room),
                            KEY_ACTION_SIZE)
                      .with_color(theme::TEXT_MUTED));
    });
  });
}

// ---- save location and start over -----------------------------------------------------

void path_row(tk::Ui& ui, const std::string& path, Act& act) {
  ui.horizontal([&](tk::Ui& row) {
    const hud::GameButton copy{.height = PATH_HEIGHT, .style = hud::STYLE_SECONDARY, .icon = Icon::Copy};
    // The box leaves the button its room; the gap is what the button leaves.
    const float box_w = std::max(row.available_width() - PATH_BUTTON_ROOM, 1.0f);
    row.spacing.item_spacing.x = std::max(PATH_BUTTON_ROOM - copy.width(row.painter), 0.0f);
    tk::Response box = row.allocate_exact_size({box_w, PATH_HEIGHT}, tk::Sense::hover()).second;
    if (row.is_rect_visible(box.rect)) {
      const Rect b = box.rect;
      row.painter.add(tk::PathShape{hud::chamfer(b, PATH_CUT), true, PATH_FILL, {1.0f, PATH_OUTLINE}});
      // The whole path on one line, cut off at the box's inner edge.
      const auto text = row.painter.layout_no_wrap(path, {PATH_SIZE, tk::FontFamily::monospace()}, theme::TEXT_MUTED);
      row.painter.with_clip_rect(row.painter.clip.intersect(b.shrink2({PATH_TEXT_INSET, 0.0f})))
          .galley({b.min.x + PATH_TEXT_INSET, b.center().y - 0.5f * text->size().y}, text);
    }
    box.on_hover_text(path);
    tk::Response r = copy.show(row);
    r.on_hover_text("Copy path");
    if (r.clicked) act = Act::copy_path();
  });
}

void start_over_row(tk::Ui& ui, Act& act) {
  const hud::GameButton button{.label = "New airline", .active = true, .style = hud::STYLE_DANGER, .icon = Icon::Refresh};
  const auto label = ui.painter.layout_no_wrap("Start over with a new airline", regular(START_OVER_SIZE), theme::TEXT_MUTED);
  auto press = [&](tk::Ui& at) {
    tk::Response r = button.show(at);
    r.on_hover_text("Your current game is autosaved first when autosave is on");
    if (r.clicked) act = Act::ask(Pending::new_game());
  };
  // Side by side when both fit; else the label above the button.
  if (label->size().x + START_OVER_GAP + button.width(ui.painter) <= ui.available_width()) {
    ui.horizontal([&](tk::Ui& row) {
      row.label(hud::regular_text("Start over with a new airline", START_OVER_SIZE, theme::TEXT_MUTED));
      row.right_to_left(press);
    });
  } else {
    ui.label(hud::regular_text("Start over with a new airline", START_OVER_SIZE, theme::TEXT_MUTED));
    ui.right_to_left(press);
  }
}

}  // namespace ui::settings

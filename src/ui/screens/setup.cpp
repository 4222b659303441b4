/*
 * Runs the start screen: it offers saved games as cards to continue from, next to a form and a
 * footer for a new airline, over a painted backdrop. show() draws one frame and returns a game
 * when a save was loaded or a new one launched; an empty result means the screen stays. SetupUi
 * carries the state from frame to frame, including the save list. That list is made by a
 * background job: update_saves starts it and later frames collect its result. The geometry is
 * worked out afresh in each frame from the area, so the cards, the form and the footer follow the
 * window's size.
 */
#include "ui/screens/setup.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "data/airports.hpp"
#include "engine/format.hpp"
#include "engine/save_slots.hpp"
#include "engine/text.hpp"
#include "ui/kit/crest.hpp"
#include "ui/kit/hud_caption.hpp"
#include "ui/kit/icons.hpp"
#include "ui/kit/kit_button.hpp"
#include "ui/kit/kit_frames.hpp"
#include "ui/kit/kit_text.hpp"
#include "ui/kit/backdrop.hpp"
#include "ui/kit/theme.hpp"
#include "ui/shell/toasts.hpp"
#include "ui/shell/ui_state.hpp"
#include "ui/tk/context.hpp"
#include "ui/tk/memory.hpp"
#include "ui/tk/painter.hpp"
#include "ui/tk/scroll.hpp"
#include "ui/tk/ui.hpp"

namespace ui {

using data::airports::AIRPORTS;

// Also picks the home airport, stored as a row of AIRPORTS: the largest size in the country, then
// the most passengers. Of airports with size and passengers 3/20, 4/10 and 4/15 the last is
// chosen.
void SetupUi::set_country(std::string_view c) {
  country = std::string(c);
  std::optional<std::size_t> best;
  for (std::size_t row = 0; row < AIRPORTS.size(); ++row) {
    const data::airports::AirportInfo& a = AIRPORTS[row];
    if (a.country != c) continue;
    if (!best) {
      best = row;
      continue;
    }
    const data::airports::AirportInfo& b = AIRPORTS[*best];
    // On a complete tie the later row wins.
    if (b.size > a.size) continue;
    // Passengers count just between airports of equal size; a smaller airport never wins on
    // traffic.
    if (b.size == a.size && b.pax_m > a.pax_m) continue;
    best = row;
  }
  // A country that matches no airport falls back to row 0, so home is an index that can be used
  // but may lie in another country.
  home = best.value_or(0);
}

// Put together from the current fields at each call, so the hero that show() paints follows a
// change of name, code or colour by the next frame.
air3d::Brand SetupUi::brand() const { return air3d::Brand{name, code, colour}; }

}  // namespace ui

namespace ui::setup {

using engine::state::GameState;
using tk::Color32;
using tk::Rect;

namespace {
constexpr Color32 PIP_UNLIT = theme::PANEL_BORDER_60;      // a size pip not lit
constexpr float FORM_END = 1.0e6f;  // a scroll offset past any form's end: the area stops at its end
}  // namespace

// ---- the save list ----------------------------------------------------------

namespace {

// Collects a finished listing if one arrives within the wait; a wait of zero merely looks. With no
// list, the saves and the recheck time stay as they are.
void take_saves(SetupUi& s, std::chrono::milliseconds wait) {
  if (auto list = s.listings.take(wait)) {
    // A listing that failed says nothing of the saves: the cards shown stay.
    if (!list->failed) s.saves = std::move(list->saves);
    // Taken over from a failed listing too, so that a failure can still set the time for another
    // try.
    s.recheck = list->recheck;
  }
}

void start_listing(SetupUi& s) {
  // Cleared before the job starts, so the time that led to this listing cannot start another one.
  // The new list brings its own.
  s.recheck.reset();
  // The job works on its own copy of the lister and does not reach into SetupUi, which the drawing
  // code goes on using meanwhile.
  s.listings.start([lister = s.lister] {
    if (lister) return engine::save::SaveList{lister(), {}, std::nullopt, {}};
    return engine::save::list_folder_in(engine::save::save_dir());
  });
}

}  // namespace

// Called once per frame. While saves_listed is false it drops the old cards and starts a fresh
// listing; after that it polls, and lists again when a recheck time has come and no listing is
// running.
void update_saves(SetupUi& s) {
  std::chrono::milliseconds wait{0};
  if (!s.saves_listed) {
    s.saves.clear();
    start_listing(s);
    s.saves_listed = true;
    // Just this first frame may pause, for LIST_WAIT at most, so that a quick listing shows its
    // cards at once. A slower one is picked up by the polling in later frames.
    wait = LIST_WAIT;
  } else if (s.recheck && !s.listings.busy() && std::chrono::steady_clock::now() >= *s.recheck) {
    // A save being written when listed has been quiet since: its card comes
    // in beside those shown.
    start_listing(s);
  }
  take_saves(s, wait);
}

bool listing_saves(const SetupUi& s) { return s.listings.busy(); }

// Blocks the caller until the list arrives; the hour is in effect no limit. Not for use while
// drawing a frame.
void await_saves(SetupUi& s) { take_saves(s, std::chrono::hours(1)); }

// ---- geometry -------------------------------------------------------------

StartLayout start_layout(const Rect& area) {
  // An area of 1600 by 900 at the origin puts the form at x 1032 (1600 - 544 - 24) and ends the
  // art at 1016. The cards then span 48 to 968 across and 750 to 880 down.
  const float l = area.min.x, t = area.min.y, r = area.max.x, b = area.max.y;
  const float w = r - l;
  StartLayout out;
  // The form's width follows the window between about 1382 and 1647 points; outside that range it
  // stays at 470 or 560.
  out.form_x = r - std::clamp(0.34f * w, 470.0f, 560.0f) - 24.0f;
  out.art_right = out.form_x - 16.0f;
  out.art_width = out.art_right - l;
  out.cards = Rect::from_xyxy(l + 48.0f, b - 150.0f, out.art_right - 48.0f, b - 20.0f);
  // Ends 12 points above the footer's top, so the scrolling form and the fixed footer do not
  // overlap.
  out.form = Rect::from_xyxy(out.form_x, t + 18.0f, r - 24.0f, b - 130.0f);
  out.footer = Rect::from_xyxy(out.form_x, b - 118.0f, r - 34.0f, b - 18.0f);
  return out;
}

float card_width(float art_width, std::size_t saves) {
  // The same limit of three as in continue_cards. Zero saves return early, since they would divide
  // by zero and wrap n - 1.
  const std::size_t n = std::min<std::size_t>(saves, 3);
  if (n == 0) return 0.0f;
  // The 96 is the 48-point margin on both sides of the cards' rectangle in start_layout, and 12 is
  // the gap continue_cards sets. An art width of 800 with three saves gives (800 - 96 - 24) / 3,
  // about 227 points; wider art stops at 270.
  const float w = (art_width - 96.0f - 12.0f * float(n - 1)) / float(n);
  return std::max(std::min(w, 270.0f), 0.0f);
}

// ---- painting helpers -----------------------------------------------------

std::vector<tk::Shape> size_pip_shapes(float right_x, float centre_y, uint8_t size, Color32 colour) {
  std::vector<tk::Shape> out;
  out.reserve(5);
  for (int i = 0; i < 5; ++i) {
    // Pips start 10 points apart and are 7 wide, so the last one's lower edge ends at right_x
    // while its slanted top reaches 3 points beyond. A size of 3 lights the first three; sizes
    // above 5 light all five.
    const float x0 = right_x - 47.0f + 10.0f * float(i);
    out.push_back(tk::convex_polygon({{x0 + 3.0f, centre_y - 5.0f},
                                      {x0 + 10.0f, centre_y - 5.0f},
                                      {x0 + 7.0f, centre_y + 5.0f},
                                      {x0, centre_y + 5.0f}},
                                     i < int(size) ? colour : PIP_UNLIT, tk::NO_STROKE));
  }
  return out;
}

void size_pips(const tk::Painter& painter, float right_x, float centre_y, uint8_t size, Color32 colour) {
  for (const tk::Shape& s : size_pip_shapes(right_x, centre_y, size, colour)) painter.add(s);
}

void field_label(tk::Ui& ui, std::string_view text) {
  hud::caption(ui, text, theme::TYPE_CAPTION_SMALL);
}

// Lays out one code point at a time to put extra space between them. Cutting at code points and
// not at bytes keeps characters of several bytes whole.
void spaced_text(const tk::Painter& painter, float x, float y, std::string_view text, const tk::FontId& font,
                 Color32 colour, float spacing) {
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t at = i;
    engine::text::next_code_point(text, i);
    const auto g = painter.layout_no_wrap(std::string(text.substr(at, i - at)), font, colour);
    // A piece without glyphs is not painted, but its width and the spacing still move x on.
    if (!g->rows.empty() && g->glyph_count() > 0) painter.galley({x, y}, g);
    x += g->size().x + spacing;
  }
}

// ---- continue cards -------------------------------------------------------

namespace {

// One card's content: crest, slot title, airline name, date and cash.
void save_card_content(tk::Ui& ui, const engine::save::SaveInfo& save) {
  ui.horizontal([&](tk::Ui& row) {
    row.spacing.item_spacing.x = 10.0f;
    // The letters come from the airline's name and the colour is fixed, so the crest on a card
    // need not look like the one in the game.
    hud::crest(row, initials(save.airline_name), theme::ACCENT_BLUE, 46.0f);
    row.vertical([&](tk::Ui& col) {
      col.spacing.item_spacing.y = 2.0f;
      // Each line cut to the card with an ellipsis: a card is as wide as its
      // column allows, and a long airline or slot name must not spill out.
      hud::fit_text(col, engine::text::to_upper(slot_title(save.slot)), {10.0f, theme::semibold()}, theme::ACCENT_ORANGE,
                    hud::CAPS_SPACING * 10.0f);
      hud::fit_text(col, save.airline_name, {theme::TYPE_VALUE, theme::bold()}, theme::TEXT_PRIMARY);
      hud::fit_text(col, fmt::format("{}  ·  {}", save.date, engine::fmt_money(save.cash)),
                    {theme::TYPE_NOTE, tk::FontFamily::proportional()}, theme::TEXT_MUTED);
    });
  });
}

}  // namespace

std::optional<GameState> continue_cards(tk::Ui& ui, UiState& state, float card_w) {
  SetupUi& s = state.setup;
  ui.horizontal([&](tk::Ui& row) {
    hud::icon(row, Icon::Play, 14.0f, theme::ACCENT_ORANGE);
    row.label(hud::caps_bold("Continue", theme::TYPE_LABEL).with_color(theme::TEXT_PRIMARY));
  });
  ui.add_space(4.0f);

  // Keeps its own copy of the slot name, so the load can wait until the whole row has been drawn.
  std::optional<std::string> clicked;
  ui.allocate_ui_with_layout(ImVec2(ui.available_width(), 92.0f), tk::Layout::left_to_right(tk::Align::Min),
                             [&](tk::Ui& row) {
                               row.spacing.item_spacing.x = 12.0f;
                               for (std::size_t i = 0; i < s.saves.size() && i < 3; ++i) {
                                 const engine::save::SaveInfo& save = s.saves[i];
                                 row.allocate_ui_with_layout(
                                     ImVec2(card_w, 92.0f), tk::Layout::top_down(tk::Align::Min), [&](tk::Ui& box) {
                                       hud::HudCard card = hud::HudCard::make(save.slot);
                                       card.min_size = {card_w, 90.0f};
                                       card.margin = {12.0f, 10.0f};
                                       card.accent = theme::ACCENT_BLUE;
                                       tk::Response r =
                                           card.show(box, [&](tk::Ui& inner) { save_card_content(inner, save); });
                                       r.on_hover_text("Continue this airline");
                                       if (r.clicked) clicked = save.slot;
                                     });
                               }
                             });

  if (!clicked) return std::nullopt;
  // Loads within the frame. A failure becomes a toast and an empty result, which leaves the player
  // on this screen with the cards as they were.
  auto loaded = engine::save::load_game(*clicked);
  if (!loaded) {
    toasts::push_toast(state, engine::state::NoteLevel::Danger, "", std::move(loaded.error()));
    return std::nullopt;
  }
  return std::move(*loaded);
}

// ---- the frame ------------------------------------------------------------

std::optional<GameState> show(tk::Ui& ui, UiState& state) {
  SetupUi& s = state.setup;
  tk::Context& ctx = *ui.ctx;
  const tk::Id form_scroll = tk::Id::make("setup_form_scroll");
  // On arrival a column too short for the whole form shows its end: the
  // difficulty cards whole above the footer, not under it.
  if (!s.saves_listed) tk::set_scroll_offset(ctx, form_scroll, {0.0f, FORM_END});
  // Has to come after the scroll offset is set above: this call turns saves_listed true, and that
  // flag is what marks the arrival.
  update_saves(s);
  const Rect area = ui.max_rect;
  const double time = tk::input_time(ctx);
  // Asks for about 30 frames a second even without input, so the backdrop keeps its time and a
  // listing that finishes in the background is noticed.
  tk::request_repaint_after(ctx, 0.033);
  const StartLayout lay = start_layout(area);

  // Painted first, so that the cards, the form and the footer lie on top of it.
  paint_hero(ui.painter, area, time, s.brand(), lay.art_right);

  std::optional<GameState> loaded;
  if (!s.saves.empty()) {
    const float cw = card_width(lay.art_width, s.saves.size());
    tk::Ui cards = ui.child(lay.cards, tk::Layout::top_down(tk::Align::Min));
    loaded = continue_cards(cards, state, cw);
  }

  tk::Ui form_area = ui.child(lay.form, tk::Layout::top_down(tk::Align::Min));
  tk::scroll_area(form_area, form_scroll, {.vertical = true}, [&](tk::Ui& inner) {
    const float content_w = std::max(lay.form.width() - 10.0f, 0.0f);
    inner.allocate_ui_with_layout(ImVec2(content_w, 0.0f), tk::Layout::top_down(tk::Align::Min),
                                  [&](tk::Ui& content) {
                                    content.set_min_width(content_w);
                                    form(content, state);
                                  });
  });

  tk::Ui footer_area = ui.child(lay.footer, tk::Layout::top_down(tk::Align::Min));
  // Runs even when a card has just loaded a save, which is why both results can be present in one
  // frame.
  std::optional<GameState> launched = footer(footer_area, state);

  // A launch in the same frame as a load wins.
  if (launched) return launched;
  return loaded;
}

}  // namespace ui::setup

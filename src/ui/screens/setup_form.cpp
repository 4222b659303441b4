// The new-game form (identity, home base, difficulty), its three widgets of
// its own and the launch footer under it.
#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "data/aircraft.hpp"
#include "data/airports.hpp"
#include "engine/format.hpp"
#include "engine/loans.hpp"
#include "engine/queries.hpp"
#include "engine/setup.hpp"
#include "engine/text.hpp"
#include "ui/kit/crest.hpp"
#include "ui/kit/hud.hpp"
#include "ui/kit/hud_caption.hpp"
#include "ui/kit/icons.hpp"
#include "ui/kit/kit_button.hpp"
#include "ui/kit/kit_choice.hpp"
#include "ui/kit/kit_frames.hpp"
#include "ui/kit/kit_inputs.hpp"
#include "ui/kit/kit_text.hpp"
#include "ui/kit/theme.hpp"
#include "ui/pictures/aircraft_picture.hpp"
#include "ui/screens/setup.hpp"
#include "ui/shell/ui_state.hpp"
#include "ui/tk/color_edit.hpp"
#include "ui/tk/context.hpp"
#include "ui/tk/keys.hpp"
#include "ui/tk/popup.hpp"
#include "ui/tk/probe.hpp"
#include "ui/tk/scroll.hpp"
#include "ui/tk/ui.hpp"

namespace ui::setup {

using data::airports::AIRPORTS;
using engine::state::GameState;
using tk::Color32;
using tk::Rect;

namespace {
// White at 153/255 = 60 % opacity; the channels are premultiplied, so they equal the alpha.
// swatch() draws it round a hovered preset that is not chosen, while the chosen one gets a plain
// white ring.
constexpr Color32 SWATCH_RING = Color32::from_rgba_premultiplied(153, 153, 153, 153);  // the chosen livery's ring
constexpr Color32 CODE_ORANGE = theme::ORANGE_BRIGHT;                      // an airport card's code
constexpr Color32 ISOLATED_SHADE = Color32::from_black_alpha(110);                    // over an isolated airport
constexpr Color32 CHIP_BACKING = theme::PANEL_INK;                                     // the night side of the globe
// The rows take 4 × 17 = 68. The note's centre falls at 8.5 + 51 + 13 = 72.5, so 80 leaves 7.5 for
// its lower half. A change to the row step or to LOAN_NOTE_BELOW has to be matched here.
constexpr float FIGURES_HEIGHT = 80.0f;   // four rows of 17 and the loan rate's note
constexpr float LOAN_NOTE_BELOW = 13.0f;  // the note's centre under the loan rate's row
constexpr float COUNTRY_ROW_SIZE = theme::TYPE_BODY;                                   // the country list's text
// The x part is used twice in footer(): it narrows the wrap width and then widens the backing, so
// the backing's right edge stays inside the column.
const ImVec2 MESSAGE_PAD{6.0f, 3.0f};                                                  // the backing round a refusal
}  // namespace

// ---- rules ----------------------------------------------------------------

char32_t code_char(char32_t typed) {
  // The offset from 'a' is carried over to 'A', so 'h' becomes 'H'. Zero doubles as the refusal,
  // which works because NUL is no letter or digit. The code field uses this as its typing filter
  // and code_rule() as its byte test, so both agree on what a code may hold.
  if (typed >= U'a' && typed <= U'z') return typed - U'a' + U'A';
  if ((typed >= U'A' && typed <= U'Z') || (typed >= U'0' && typed <= U'9')) return typed;
  return 0;
}

// With a limit of three, "h-z a1" gives "HZA": the dash and the space are dropped and the 1 comes
// too late. Running it on its own result changes nothing, which lets identity() apply it on each
// frame.
std::string code_rule(std::string_view typed) {
  std::string out;
  // Bytes of multi-byte characters are never ASCII, so a byte scan is exact.
  for (const char ch : typed) {
    // Compares the characters kept, not those typed, so refused characters use up no room.
    if (out.size() == CODE_LIMIT) break;
    // The step through uint8_t gives byte 0xC3 the value 195 whether or not plain char is signed;
    // that lies outside the ranges of code_char(), so the byte is dropped.
    const char32_t kept = code_char(char32_t(uint8_t(ch)));
    if (kept != 0) out.push_back(char(kept));
  }
  return out;
}

// The result holds indices into AIRPORTS, not copies. A country without airports gives an empty
// list. The order matters beyond display: corrected_home() falls back to the first usable row,
// which is therefore the largest usable airport.
std::vector<uint64_t> country_airports(std::string_view country) {
  std::vector<uint64_t> rows;
  for (uint64_t row = 0; row < AIRPORTS.size(); ++row)
    if (AIRPORTS[row].country == country) rows.push_back(row);
  std::stable_sort(rows.begin(), rows.end(), [](uint64_t a, uint64_t b) {
    const auto& x = AIRPORTS[a];
    const auto& y = AIRPORTS[b];
    // Greater size sorts first. Equal sizes fall through to the code, so two equal entries compare
    // false both ways, as the sort requires.
    if (x.size != y.size) return x.size > y.size;
    return x.iata < y.iata;  // byte order, a prefix first
  });
  return rows;
}

// Values above 2 are clamped before the cast, so 7 becomes 2. difficulty_look() clamps the same
// way, which keeps a card's look and its figures on the same difficulty.
engine::state::Difficulty to_difficulty(uint8_t difficulty) {
  return static_cast<engine::state::Difficulty>(std::min<uint8_t>(difficulty, 2));
}

// An airport counts as isolated when the engine finds no starter option for it. The answer depends
// on the difficulty, so it has to be asked again after the difficulty changes.
bool isolated(uint64_t row, uint8_t difficulty) {
  return !engine::setup::starter_options(row, to_difficulty(difficulty)).has_value();
}

// For rows {7, 3, 9} with flags {false, true, false}, home 9 stays 9, while home 3 is isolated and
// becomes 7. A home from another country also becomes 7.
uint64_t corrected_home(uint64_t home, std::span<const uint64_t> rows, const std::vector<bool>& isolated_rows) {
  if (rows.empty()) return home;
  // A row without a flag counts as isolated, so a flag list shorter than the rows is not read past
  // its end.
  const auto ok = [&](std::size_t i) { return i < isolated_rows.size() && !isolated_rows[i]; };
  // The present home is looked for before any replacement, so a valid choice is not swapped for a
  // larger airport higher in the list.
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (rows[i] == home && ok(i)) return home;
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (ok(i)) return rows[i];
  // With every row isolated the home still moves into the chosen country. footer() then asks for
  // the isolation reason of an airport the player can see in the list.
  return rows.front();
}

// The trim works on a copy, so the text in the name field keeps its spaces while the player is
// still typing between words.
engine::state::GameState::NewGameConfig configuration(const SetupUi& s) {
  engine::state::GameState::NewGameConfig c;
  c.name = std::string(engine::text::trim(s.name));
  c.code = s.code;
  c.home_airport = s.home;
  c.difficulty = to_difficulty(s.difficulty);
  c.color = s.colour;
  return c;
}

// Counts characters rather than bytes, and takes the field as typed, before the trim in
// configuration().
std::string name_counter(std::string_view name) {
  return fmt::format("{}/{}", engine::text::char_count(name), NAME_LIMIT);
}

// The comparison is "at least" rather than "equal", so a name that got past the limit some other
// way is gold too.
Color32 name_counter_colour(std::string_view name) {
  return engine::text::char_count(name) >= NAME_LIMIT ? theme::GOLD : theme::TEXT_MUTED;
}

// The same starter query as in isolated() decides here: a home with an option names its own first
// aircraft, and an isolated home falls back to the difficulty's figure, so the footer chip has an
// aircraft to show in either case.
std::string first_aircraft(uint64_t home, uint8_t difficulty) {
  if (auto starter = engine::setup::starter_options(home, to_difficulty(difficulty))) return std::move(starter->first);
  return std::string(engine::setup::difficulty_figures(to_difficulty(difficulty)).starter);
}

// footer() colours these by position, so a change of order here needs the same change there.
std::array<std::string, 3> footer_chips(const SetupUi& s) {
  return {fmt::format("{} capital", engine::fmt_money_full(engine::setup::INITIAL_CAPITAL)),
          fmt::format("Base {}", data::airports::iata_of(s.home)),
          std::string(data::aircraft::aircraft_type(first_aircraft(s.home, s.difficulty)).name)};
}

// ---- looks ----------------------------------------------------------------

SwatchColours swatch_colours(std::array<uint8_t, 3> rgb) {
  const Color32 k = Color32::from_rgb(rgb[0], rgb[1], rgb[2]);
  // Filled in the field order top, bottom, glow. A channel of 100 goes to 100 + 0.2 × 155 = 131 at
  // the top and to 75 at the bottom.
  return {tk::lighten(k, 0.2f), tk::darken(k, 0.25f), tk::additive(k, 0.6f)};
}

// One clamp serves both lookups, so name and colour belong to the same class: 0 reads as 1 and 9
// as 5.
SizeLook size_look(uint8_t size) {
  const uint8_t s = std::clamp<uint8_t>(size, 1, 5);
  return {engine::queries::airport_size_name(s), theme::airport_size_colour(s)};
}

// The table is static and its texts are literals, so a caller may hold on to the returned
// reference and its views.
const DifficultyLook& difficulty_look(uint8_t difficulty) {
  static constexpr std::array<DifficultyLook, 3> LOOKS = {{
      {"Easy", "Forgiving", theme::POSITIVE_GREEN},
      {"Normal", "Balanced", theme::ACCENT_BLUE},
      {"Hard", "Demanding", theme::NEGATIVE_RED},
  }};
  return LOOKS[std::min<std::size_t>(difficulty, 2)];
}

std::string starting_loan_rate(uint8_t difficulty) {
  // What the bank quotes a new airline: the difficulty's base rate moved by
  // the starting reputation, by the bank's own rule.
  const engine::state::Difficulty d = to_difficulty(difficulty);
  const double rate = engine::loans::annual_rate(engine::setup::difficulty_figures(d).reputation, d);
  // The bank's rate is a fraction: 0.085 is scaled to 8.5 and shown with one decimal.
  return engine::fmt_percent(100.0 * rate, 1);
}

// The order is tied to CAPTIONS in difficulty_card(), which pairs caption and value by index. The
// loan rate must stay last because the note is placed under the fourth row.
std::array<std::string, 4> difficulty_values(uint8_t difficulty) {
  const engine::setup::DifficultyFigures& f = engine::setup::difficulty_figures(to_difficulty(difficulty));
  return {fmt::format("{:.0f}", f.reputation), fmt::format("×{:.2f}", f.demand_factor),
          fmt::format("×{:.2f}", f.fee_factor), starting_loan_rate(difficulty)};
}

// Names the difficulty's own starter, without regard to the home. The footer's chip goes through
// first_aircraft() and can show another type for the same difficulty.
std::string difficulty_hover(uint8_t difficulty) {
  const engine::setup::DifficultyFigures& f = engine::setup::difficulty_figures(to_difficulty(difficulty));
  return fmt::format(
      "{}: start reputation {:.0f}, demand ×{:.2f}, fees ×{:.2f}, loan rate {} ({}), first aircraft {}",
      difficulty_look(difficulty).name, f.reputation, f.demand_factor, f.fee_factor, starting_loan_rate(difficulty),
      LOAN_RATE_NOTE, data::aircraft::aircraft_type(f.starter).name);
}

// A row past the end reads as the last airport instead of reading outside the table. The clamp
// needs a table with at least one entry, since size() - 1 would wrap round at zero.
std::string airport_line(uint64_t row) {
  const auto& a = AIRPORTS[std::min<uint64_t>(row, AIRPORTS.size() - 1)];
  return fmt::format("{}  ·  {} m runway", a.city, engine::fmt_int(int64_t(a.runway_m)));
}

std::string airport_hover(uint64_t row, std::string_view isolation_reason) {
  const auto& a = AIRPORTS[std::min<uint64_t>(row, AIRPORTS.size() - 1)];
  std::string text = fmt::format("{} ({}) — {:.1f} M passengers a year", a.name, a.iata, a.pax_m);
  // The reason gets its own line, and an empty one adds no line break, so an ordinary airport's
  // hover text stays at one line.
  if (!isolation_reason.empty()) text += fmt::format("\n{}", isolation_reason);
  return text;
}

// ---- the three widgets ----------------------------------------------------

namespace {

// A hexagon standing on a corner, with r measured to the corners; 0.866 is the cosine of 30°. For
// r = 10 it is 20 tall and about 17.3 wide. The points follow the outline in order, so the same
// list serves for the fill and for the closed ring.
std::vector<ImVec2> hexagon_points(ImVec2 c, float r) {
  return {{c.x, c.y - r},
          {c.x + 0.866f * r, c.y - 0.5f * r},
          {c.x + 0.866f * r, c.y + 0.5f * r},
          {c.x, c.y + r},
          {c.x - 0.866f * r, c.y + 0.5f * r},
          {c.x - 0.866f * r, c.y - 0.5f * r}};
}

// Two upper-case digits a channel: {255, 138, 31} becomes "#FF8A1F". It is the name a swatch
// reports to the probe, as the swatch shows no text.
std::string hex_of(std::array<uint8_t, 3> rgb) { return fmt::format("#{:02X}{:02X}{:02X}", rgb[0], rgb[1], rgb[2]); }

}  // namespace

// Space is claimed and the response read first, so the painting can follow this frame's hover. The
// height of 28 is exactly twice the chosen ring's radius of 14; a larger ring needs a taller cell.
// The caller stores the new colour; nothing is changed here.
tk::Response swatch(tk::Ui& ui, std::array<uint8_t, 3> rgb, bool selected, float size) {
  auto [rect, r] = ui.allocate_exact_size({size, 28.0f}, tk::Sense::clicks());
  const ImVec2 c = rect.center();
  const SwatchColours k = swatch_colours(rgb);
  // Only the painting depends on visibility. Cursor and probe are handled outside the check, so a
  // swatch out of view is still reported.
  if (ui.is_rect_visible(rect)) {
    const tk::Painter& p = ui.painter;
    if (selected)
      p.add(tk::RectShape{Rect::from_center_size(c, {18.0f, 18.0f}), tk::CornerRadius::same(4.2f), k.glow, {}, 12.0f});
    // The chosen hexagon grows to 11.5, which leaves 2.5 between its corners and those of the ring
    // at 14.
    const float radius = selected ? 11.5f : 10.0f;
    p.add(hud::gradient_poly(hexagon_points(c, radius), k.top, k.bottom, false));
    if (selected) p.add(tk::closed_line(hexagon_points(c, 14.0f), {2.0f, tk::WHITE}));
    else if (r.hovered)
      p.add(tk::closed_line(hexagon_points(c, 13.0f), {1.5f, SWATCH_RING}));
  }
  if (r.hovered) tk::set_cursor_icon(*ui.ctx, tk::CursorIcon::PointingHand);
  tk::probe::widget(ui, tk::probe::Kind::Button, hex_of(rgb), r, {.selected = selected});
  return r;
}

// Draws one row of the airport list and leaves the choice to the caller. An isolated airport keeps
// its place in the list but cannot be clicked, gets no selected frame, and shows "Too isolated"
// where its size class would stand.
tk::Response airport_card(tk::Ui& ui, uint64_t row, bool selected, bool isolated_row,
                          std::string_view isolation_reason) {
  const data::airports::AirportInfo& a = AIRPORTS[std::min<uint64_t>(row, AIRPORTS.size() - 1)];
  const Color32 k = isolated_row ? theme::TEXT_MUTED : size_look(a.size).colour;
  hud::HudCard card = hud::HudCard::make(fmt::format("setup_airport_{}", row));
  // 54 is the content's 40 plus the margin of 7 above and below. With the list's gap of 6 it makes
  // the 60 of AIRPORT_ROW_STEP, from which the list's height is worked out, so these numbers
  // change together.
  card.min_size = {0.0f, 54.0f};
  card.margin = {14.0f, 7.0f};
  card.accent = theme::ACCENT_ORANGE;
  card.selected = selected && !isolated_row;
  card.clickable = !isolated_row;
  tk::Response r = card.show(ui, [&](tk::Ui& inner) {
    const Rect rr = inner.allocate_exact_size({inner.available_width(), 40.0f}, tk::Sense::hover()).first;
    if (!inner.is_rect_visible(rr)) return;
    const tk::Painter& p = inner.painter;
    // The code is centred on y, with the name above and the city line below. Both text lines start
    // 66 in, to the right of the code, and the name stops 128 short of the right edge to leave
    // room for the pips and the label.
    const float x0 = rr.min.x, x1 = rr.max.x, y = rr.center().y;
    p.text({x0, y}, tk::Align2::left_center(), a.iata, {24.0f, theme::bold()},
           selected ? theme::ACCENT_ORANGE : CODE_ORANGE);
    // One row, cut with an ellipsis: a second row would run into the city
    // line below it (the hover text has the whole name).
    p.galley({x0 + 66.0f, y - 17.0f}, hud::fit_galley(p, a.name, {theme::TYPE_BODY, theme::semibold()},
                                                      theme::TEXT_PRIMARY, x1 - x0 - 66.0f - 128.0f));
    p.text({x0 + 66.0f, y + 10.0f}, tk::Align2::left_center(), airport_line(row),
           {theme::TYPE_NOTE, tk::FontFamily::proportional()}, theme::TEXT_MUTED);
    size_pips(p, x1, y - 8.0f, a.size, k);
    if (isolated_row) {
      hud::paint_caps(p, x1, y + 10.0f, tk::Align2::right_center(), "Too isolated", theme::TYPE_TAG, theme::semibold(),
                      theme::NEGATIVE_RED);
      // Painted last so that it dims what the card has drawn so far. The expansion repeats the
      // card's margin of 14 by 7, which carries the shade from the content out to the card's
      // edges; a new margin must be copied here.
      p.rect_filled(rr.expand2({14.0f, 7.0f}), tk::CornerRadius{}, ISOLATED_SHADE);
    } else {
      hud::paint_caps(p, x1, y + 10.0f, tk::Align2::right_center(), size_look(a.size).label, theme::TYPE_TAG,
                      theme::semibold(), k);
    }
  });
  r.on_hover_text(airport_hover(row, isolated_row ? isolation_reason : std::string_view()));
  return r;
}

// Stacks name, description, aircraft picture, figures and aircraft name. The picture is painted in
// the player's brand but shows the difficulty's own starter, not the one the chosen home would
// give.
tk::Response difficulty_card(tk::Ui& ui, uint8_t difficulty, bool selected, const air3d::Brand& brand) {
  const DifficultyLook& look = difficulty_look(difficulty);
  const engine::setup::DifficultyFigures& f = engine::setup::difficulty_figures(to_difficulty(difficulty));
  const data::aircraft::AircraftType& type = data::aircraft::aircraft_type(f.starter);
  hud::HudCard card = hud::HudCard::make(look.name);
  card.min_size = {0.0f, 0.0f};
  card.margin = {10.0f, 9.0f};
  card.accent = look.accent;
  card.selected = selected;
  tk::Response r = card.show(ui, [&](tk::Ui& inner) {
    // Nearly no automatic spacing, so the gaps come from the add_space calls and the fixed heights
    // below.
    inner.spacing.item_spacing.y = 1.0f;
    inner.label(hud::caps_bold(look.name, 17.0f).with_color(selected ? tk::WHITE : theme::TEXT_PRIMARY));
    inner.label(hud::caps(look.description, 10.0f).with_color(look.accent));
    inner.add_space(2.0f);
    const float w = inner.available_width();
    // The height follows the width until the cap: 100 wide gives about 37, and from about 124 on
    // it stays at 46, so wide columns don't stretch the card.
    const Rect pic = inner.allocate_exact_size({w, std::min(w / 2.7f, 46.0f)}, tk::Sense::hover()).first;
    if (inner.is_rect_visible(pic))
      air3d::widgets::paint_aircraft_q(inner.painter, pic, type, brand, {12.0f, 6.0f, true}, true);
    const Rect fig = inner.allocate_exact_size({w, FIGURES_HEIGHT}, tk::Sense::hover()).first;
    if (inner.is_rect_visible(fig)) {
      static constexpr std::array<std::string_view, 4> CAPTIONS = {"Reputation", "Demand", "Fees", "Loan rate"};
      const std::array<std::string, 4> values = difficulty_values(difficulty);
      for (std::size_t i = 0; i < 4; ++i) {
        // 8.5 is half a row, so y is the row's centre: 8.5, 25.5, 42.5 and 59.5 below the top. The
        // loan note takes the last of these and adds LOAN_NOTE_BELOW.
        const float y = fig.min.y + 8.5f + 17.0f * float(i);
        hud::paint_caps(inner.painter, fig.min.x, y, tk::Align2::left_center(), CAPTIONS[i], theme::TYPE_TAG,
                        theme::semibold(), theme::TEXT_MUTED);
        inner.painter.text({fig.max.x, y}, tk::Align2::right_center(), values[i], {13.5f, theme::bold()},
                           theme::TEXT_PRIMARY);
      }
      // The rate is today's offer, not a fixed one.
      inner.painter.text({fig.max.x, fig.min.y + 8.5f + 17.0f * 3.0f + LOAN_NOTE_BELOW}, tk::Align2::right_center(),
                         LOAN_RATE_NOTE, {theme::TYPE_CAPTION, tk::FontFamily::proportional()}, theme::TEXT_MUTED);
    }
    inner.add_space(3.0f);
    inner.label(tk::RichText(type.name)
                    .with_family(theme::semibold())
                    .with_size(theme::TYPE_SMALL)
                    .with_color(tk::lighten(look.accent, 0.3f)));
  });
  r.on_hover_text(difficulty_hover(difficulty));
  return r;
}

// ---- the form -------------------------------------------------------------

namespace {

// The editor puts back the text it started with when Esc lets it go; the
// player means to leave the field as it shows, deletions included.
template <typename Field>
tk::Response kept_on_escape(tk::Ui& ui, std::string& text, Field&& field) {
  // The copy and the key state are both taken before field() runs, since the field may rewrite the
  // text. If "Horizon" was cut to "Hor" and Esc brings "Horizon" back, "Hor" is restored. Losing
  // the focus without Esc leaves the field's result alone.
  const std::string shown = text;
  const bool escape = tk::key_pressed(*ui.ctx, tk::Key::Escape);
  const tk::Response r = field();
  if (escape && r.lost_focus) text = shown;
  return r;
}

// The identity panel's content; true when Enter left the name or code field.
bool identity(tk::Ui& ui, SetupUi& s) {
  bool enter = false;
  ui.horizontal_top([&](tk::Ui& row) {
    row.spacing.item_spacing.x = 14.0f;
    // Drawn before the fields, so the crest shows the code as it stood at the start of the frame;
    // a letter typed now appears in it on the next one.
    hud::crest(row, s.code, Color32::from_rgb(s.colour[0], s.colour[1], s.colour[2]), 76.0f);
    row.vertical([&](tk::Ui& col) {
      col.spacing.item_spacing.y = 4.0f;
      const float w_all = col.available_width();
      const float w2 = 92.0f;
      // The name gets what the code's 92 and the gap of 10 leave: 400 gives 298, with a floor of
      // 40 for a narrow column. Captions and fields use the same two widths and the same gap,
      // which keeps them aligned.
      const float w1 = std::max(w_all - w2 - 10.0f, 40.0f);
      col.horizontal([&](tk::Ui& caps) {
        caps.spacing.item_spacing.x = 10.0f;
        // The first pair spells out its type so that the bare braces after it can take the same
        // one. The caption's text also decides which cell gets the counter, so renaming it means
        // changing the comparison below.
        for (const auto& [text, width] : {std::pair<std::string_view, float>{"Airline name", w1}, {"Code", w2}}) {
          const Rect cell = caps.allocate_exact_size({width, 14.0f}, tk::Sense::hover()).first;
          hud::paint_caps(caps.painter, cell.min.x, cell.center().y, tk::Align2::left_center(), text,
                          theme::TYPE_CAPTION_SMALL, theme::semibold(), theme::TEXT_MUTED);
          // The name stops at its limit: the count says so before it does.
          if (text == "Airline name")
            caps.painter.text({cell.max.x, cell.center().y}, tk::Align2::right_center(), name_counter(s.name),
                              {theme::TYPE_CAPTION, theme::semibold()}, name_counter_colour(s.name));
        }
      });
      col.horizontal([&](tk::Ui& fields) {
        fields.spacing.item_spacing.x = 10.0f;
        // Both fields run before Enter is looked at, so each gets its frame of input whichever of
        // them had the focus.
        const tk::Response name = kept_on_escape(fields, s.name, [&] {
          return hud::text_field(fields, s.name, "Horizon Air", w1, 17.0f, NAME_LIMIT);
        });
        const tk::Response code = kept_on_escape(fields, s.code, [&] {
          return hud::text_field(fields, s.code, "HZA", w2, 17.0f, CODE_LIMIT, code_char);
        });
        const bool enter_now = tk::key_pressed(*fields.ctx, tk::Key::Enter) ||
                               tk::key_pressed(*fields.ctx, tk::Key::KeypadEnter);
        // Needs the key and the loss of focus in the same frame. Leaving a field with the mouse
        // does not launch, and neither does Enter pressed while neither field had the focus.
        enter = (name.lost_focus || code.lost_focus) && enter_now;
      });
      // Anything that reached the code some other way obeys the rule too.
      s.code = code_rule(s.code);
      col.add_space(4.0f);
      col.horizontal([&](tk::Ui& row2) {
        row2.spacing.item_spacing.x = 4.0f;
        field_label(row2, "Livery");
        row2.add_space(4.0f);
        // Shares out what remains after 110 is held back, of which 40 equals ten of the row's gaps
        // of 4. A width of 350 gives (350 - 110) / 10 = 24; the result is kept between 18 and 26.
        const float size = std::clamp((row2.available_width() - 70.0f - 40.0f) / 10.0f, 18.0f, 26.0f);
        for (const std::array<uint8_t, 3>& preset : LIVERY_PRESETS)
          if (swatch(row2, preset, s.colour == preset, size).clicked) s.colour = preset;
        row2.add_space(4.0f);
        // Edits the same colour the presets set. A custom colour that matches no preset leaves
        // every swatch unmarked, and one that happens to match rings that swatch.
        tk::colour_edit_button(row2, row2.id.with("setup_custom_colour"), s.colour).on_hover_text("Custom colour");
      });
    });
  });
  return enter;
}

// Offers two ways to change the country, the carousel's arrows and a searchable list below it.
// Both end in set_country(), and the caller reads the country afterwards, so the airports follow
// in the same frame.
void country_chooser(tk::Ui& ui, SetupUi& s) {
  tk::Context& ctx = *ui.ctx;
  const std::vector<std::string_view> countries = data::airports::countries();
  const float width = ui.available_width();
  const hud::CarouselResult res = hud::carousel(ui, "setup_country", s.country, width);
  // The test for an empty list also guards the remainder below against dividing by zero.
  if (res.step != 0 && !countries.empty()) {
    const auto it = std::find(countries.begin(), countries.end(), s.country);
    const int64_t n = int64_t(countries.size());
    // A country missing from the list counts as the first entry, so one step forward leads to the
    // second.
    const int64_t i = it == countries.end() ? 0 : int64_t(it - countries.begin());
    // The remainder of a negative number is negative in C++, so n is added and the remainder taken
    // again. With 50 countries, a step of -1 from 0 gives -1, then 49, the last one.
    const int64_t j = ((i + res.step) % n + n) % n;
    s.set_country(countries[std::size_t(j)]);
  }

  const tk::Id popup = ui.id.with("setup_country_popup");
  tk::Response centre = res.response;
  centre.on_hover_text("Choose a country (arrows cycle)");
  // The search box takes the keyboard as the list opens, so the player can type at once.
  const bool opening = centre.clicked && !tk::is_popup_open(ctx, popup);
  // The opening flag is read before this toggle because afterwards the popup would already count
  // as open. A second click closes the list.
  if (centre.clicked) tk::toggle_popup(ctx, popup);
  if (centre.hovered) tk::set_cursor_icon(ctx, tk::CursorIcon::PointingHand);

  const Rect anchor = centre.rect.expand2({38.0f, 0.0f});
  const float content_w = std::max(width - 20.0f, 40.0f);
  tk::popup_below(ctx, popup, anchor, {.min_width = width}, [&](tk::Ui& pop) {
    pop.set_min_width(content_w);
    const tk::Response search = kept_on_escape(pop, s.country_filter, [&] {
      return hud::text_field(pop, s.country_filter, "Search countries…", content_w, theme::TYPE_BODY_SMALL, 100,
                             nullptr, opening);
    });
    // Enter has to be what took the focus from the search box in this frame; the key alone picks
    // nothing.
    const bool enter = search.lost_focus && (tk::key_pressed(ctx, tk::Key::Enter) ||
                                             tk::key_pressed(ctx, tk::Key::KeypadEnter));
    const std::vector<std::string_view> matches = matching_countries(countries, s.country_filter);
    // The pick is only noted while the rows are drawn and acted on afterwards, so the country that
    // marks the selected row does not change halfway through the list.
    std::optional<std::string_view> picked;
    tk::scroll_area(pop, pop.id.with("setup_country_list"), {.auto_shrink_width = false, .max_height = 300.0f},
                    [&](tk::Ui& list) {
                      for (std::string_view c : matches)
                        if (hud::selectable_row(list, c, c == s.country, COUNTRY_ROW_SIZE).clicked) picked = c;
                    });
    // Enter picks the search's one match.
    if (enter && matches.size() == 1) picked = matches.front();
    // The search is cleared on a pick, so the next opening lists all countries again. Closing the
    // popup without a pick does not clear it here.
    if (picked) {
      s.set_country(*picked);
      s.country_filter.clear();
      tk::close_popup(ctx);
    }
  });
}

// The steps depend on each other: the chooser may change the country, the rows follow from the
// country, the flags from the rows and the difficulty, and the home from both. Only then are the
// cards drawn, so they match the country just chosen. A difficulty clicked further down the form
// takes effect here on the next frame.
void home_base(tk::Ui& ui, SetupUi& s) {
  ui.spacing.item_spacing.y = 8.0f;
  country_chooser(ui, s);

  const std::vector<uint64_t> rows = country_airports(s.country);
  std::vector<bool> iso(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) iso[i] = isolated(rows[i], s.difficulty);
  // Written back without any click on an airport: a new country or a harder difficulty can move
  // the home by itself.
  s.home = corrected_home(s.home, rows, iso);

  const float max_h = airport_list_height(rows.size());
  tk::scroll_area(ui, ui.id.with("setup_airports"), {.auto_shrink_width = false, .max_height = max_h},
                  [&](tk::Ui& list) {
                    list.spacing.item_spacing.y = 6.0f;
                    for (std::size_t i = 0; i < rows.size(); ++i) {
                      const std::string why =
                          iso[i] ? engine::setup::isolation_reason(rows[i], to_difficulty(s.difficulty)).value_or("")
                                 : std::string();
                      const tk::Response r = airport_card(list, rows[i], rows[i] == s.home, iso[i], why);
                      // The isolation test stands here as well as in the card's clickable flag, so
                      // the choice of home does not depend on how the card reports clicks.
                      if (r.clicked && !iso[i]) s.home = rows[i];
                    }
                  });
}

}  // namespace

// Two airports give 122, four or more give 242, and none leaves the extra 2.
float airport_list_height(std::size_t airports) {
  return float(std::min<std::size_t>(airports, AIRPORT_ROWS)) * AIRPORT_ROW_STEP + 2.0f;
}

// Both sides are lower-cased and the text may stand anywhere in the name, so "LAND" finds "Poland"
// and "Iceland". The results are views of the names passed in and are valid as long as those are.
std::vector<std::string_view> matching_countries(std::span<const std::string_view> countries,
                                                 std::string_view filter) {
  const std::string f = engine::text::to_lower(filter);
  std::vector<std::string_view> out;
  for (std::string_view c : countries)
    if (f.empty() || engine::text::to_lower(c).find(f) != std::string::npos) out.push_back(c);
  return out;
}

// Must run before footer() in a frame, because the footer uses the Enter press and the corrected
// home left in state.setup.
void form(tk::Ui& ui, UiState& state) {
  SetupUi& s = state.setup;
  ui.spacing.item_spacing.y = 12.0f;

  bool enter = false;
  hud::HudPanel{.title = "Airline identity", .accent = theme::ACCENT_ORANGE, .icon = Icon::Staff}
      .show(ui, [&](tk::Ui& p) { enter = identity(p, s); });
  // Written on each pass, also when false, so an Enter the footer did not take is not carried into
  // a later frame.
  s.enter_pressed = enter;

  hud::HudPanel{.title = "Home base", .accent = theme::ACCENT_BLUE, .icon = Icon::Airports}
      .show(ui, [&](tk::Ui& p) { home_base(p, s); });

  hud::HudPanel{.title = "Difficulty", .accent = difficulty_look(s.difficulty).accent,
                .icon = Icon::Gauge}
      .show(ui, [&](tk::Ui& p) {
        // Taken after the identity panel has run, so a livery picked in this frame already shows
        // on the three aircraft.
        const air3d::Brand brand = s.brand();
        p.columns(3, [&](std::span<tk::Ui> cols) {
          for (uint8_t d = 0; d < 3; ++d)
            if (difficulty_card(cols[d], d, s.difficulty == d, brand).clicked) s.difficulty = d;
        });
      });
}

// ---- the footer -----------------------------------------------------------

std::optional<GameState> footer(tk::Ui& ui, UiState& state) {
  SetupUi& s = state.setup;
  // One copy is both checked and handed to new_game(), so the game is founded from exactly what
  // passed the check.
  const engine::state::GameState::NewGameConfig config = configuration(s);
  const std::expected<void, std::string> valid = engine::setup::validate_config(config);
  ui.spacing.item_spacing.y = 8.0f;

  // A home country whose every airport is too isolated cannot launch
  // whatever else the form holds: the button says so before it is pressed,
  // and the reason shows at once.
  const std::optional<std::string> isolated = engine::setup::isolation_reason(s.home, to_difficulty(s.difficulty));
  // The local "isolated" holds the engine's reason, not a flag, and hides the function of that
  // name inside this method. Any reason at all disables the button.
  tk::Response button = hud::GameButton{.height = 58.0f,
                                        .label = "Launch airline",
                                        .min_width = ui.available_width(),
                                        .enabled = !isolated,
                                        .style = hud::STYLE_PRIMARY,
                                        .icon = Icon::Rocket}
                            .show(ui);
  if (isolated) button.on_hover_text(*isolated);
  // Read and cleared in one step, so one press of Enter makes one attempt.
  const bool enter = std::exchange(s.enter_pressed, false);
  std::optional<GameState> result;
  if (button.clicked || enter) {
    // Set for failed attempts too, which is what brings up the message below. It stays set, so the
    // message follows the player's corrections from frame to frame until the form is valid.
    s.launch_attempted = true;
    if (valid) result = GameState::new_game(config);
  }

  // The error text may be read only when the check failed, so !valid has to stay part of this
  // condition.
  if (!valid && (s.launch_attempted || isolated)) {
    // Backed as the chips are: it sits over the globe's city lights.
    const tk::ShapeSlot backing = ui.reserve_shape_slot();
    // Filled at the end of the row and read after it, since the wrapped message's height is
    // unknown until it has been laid out.
    Rect used;
    ui.horizontal_top([&](tk::Ui& row) {
      hud::icon(row, Icon::Warning, 16.0f, theme::NEGATIVE_RED);
      // Wrapped: the engine's longest message is wider than the column.
      const float w = std::max(row.available_width() - MESSAGE_PAD.x, 1.0f);
      // The width is fixed and the height starts at 0, so a long message grows downwards in lines.
      row.allocate_ui_with_layout(ImVec2(w, 0.0f), tk::Layout::top_down(tk::Align::Min), [&](tk::Ui& text) {
        text.label(tk::RichText(valid.error())
                       .with_family(theme::semibold())
                       .with_size(theme::TYPE_BODY_SMALL)
                       .with_color(theme::NEGATIVE_RED));
      });
      used = row.min_rect;
    });
    // The slot was reserved before the text was drawn, so this shape lands behind the message
    // although its size is known only now.
    const tk::Shape back = tk::PathShape{hud::chamfer(used.expand2(MESSAGE_PAD), 5.0f), true, CHIP_BACKING, {}};
    ui.fill_shape_slot(backing, std::span<const tk::Shape>(&back, 1));
  } else {
    // Colours go by position: green for the capital, blue for the base, orange for the aircraft.
    const std::array<std::string, 3> chips = footer_chips(s);
    ui.horizontal([&](tk::Ui& row) {
      row.spacing.item_spacing.x = 8.0f;
      // They sit over the globe: backed, so its city lights never show through a caption.
      hud::backed_chip(row, chips[0], theme::POSITIVE_GREEN, CHIP_BACKING);
      hud::backed_chip(row, chips[1], theme::ACCENT_BLUE, CHIP_BACKING);
      hud::backed_chip(row, chips[2], theme::ACCENT_ORANGE, CHIP_BACKING);
    });
  }
  return result;
}

}  // namespace ui::setup

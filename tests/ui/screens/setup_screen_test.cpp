// The start screen driven as a player drives it: founding an airline from
// the form (by the button and by Enter), the form's refusals, the code
// field, the country chooser and its pop-up, the home correction, the
// livery swatches, the continue cards and a return from a running game.
#include "../driver.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "../../engine/save_fixture.hpp"
#include "data/airports.hpp"
#include "engine/save_codec.hpp"
#include "engine/save_slots.hpp"
#include "engine/setup.hpp"
#include "engine/text.hpp"
#include "ui/screens/setup.hpp"
#include "ui/kit/theme.hpp"
#include "ui/shell/toasts.hpp"
#include "ui/shell/ui_state.hpp"
#include "ui/kit/theme.hpp"
#include "ui/tk/painter.hpp"
#include "ui/tk/popup.hpp"

namespace {

namespace setup = ui::setup;
using data::airports::AIRPORTS;
using engine::state::GameState;
using engine::state::NoteLevel;
using ui::test::Driver;
using ui::test::Find;
using ui::test::Kind;

constexpr std::string_view NAME_MESSAGE = "Airline name must be between 3 and 30 characters.";
constexpr std::string_view CODE_MESSAGE = "Airline code must be 2 or 3 uppercase letters or digits.";

// The name and code fields, found by their hints.
const Find FIELD{.kind = Kind::TextField};

// Clicks a field and empties it.
void clear_field(Driver& d, std::string_view hint, std::size_t chars) {
  d.click(hint, FIELD);
  d.press(ui::tk::Key::End);
  for (std::size_t i = 0; i < chars; ++i) d.press(ui::tk::Key::Backspace);
}

bool shows_chips(Driver& d) { return d.has("Base " + std::string(AIRPORTS[d.ui().setup.home].iata), {.kind = Kind::Chip}); }

// A point on the backdrop, away from every widget.
const ImVec2 BACKDROP{300.0f, 420.0f};

GameState game_named(std::string name, std::string code) {
  GameState::NewGameConfig c;
  c.name = std::move(name);
  c.code = std::move(code);
  c.home_airport = data::airports::airport_index("JNB").value();
  return GameState::new_game(c);
}

// A country with an isolated airport and one that is not, at the difficulty.
// (The table's isolation does not change with the difficulty: the fallback
// starter reaches whatever a difficulty's own could.)
struct MovingHome {
  std::string country;
  uint64_t home = 0;  // isolated
  uint8_t difficulty = 0;
};
std::optional<MovingHome> moving_home() {
  for (uint8_t d : {2, 1, 0})
    for (std::string_view c : data::airports::countries()) {
      const std::vector<uint64_t> rows = setup::country_airports(c);
      const auto iso = std::find_if(rows.begin(), rows.end(), [&](uint64_t r) { return setup::isolated(r, d); });
      const bool any_fine = std::any_of(rows.begin(), rows.end(), [&](uint64_t r) { return !setup::isolated(r, d); });
      if (iso != rows.end() && any_fine) return MovingHome{std::string(c), *iso, d};
    }
  return std::nullopt;
}

// A country whose airports are all isolated at the difficulty.
std::optional<std::pair<std::string, uint8_t>> all_isolated() {
  for (uint8_t d : {1, 2, 0})
    for (std::string_view c : data::airports::countries()) {
      const std::vector<uint64_t> rows = setup::country_airports(c);
      if (std::all_of(rows.begin(), rows.end(), [&](uint64_t r) { return setup::isolated(r, d); }))
        return std::pair{std::string(c), d};
    }
  return std::nullopt;
}

// ---- founding ------------------------------------------------------------------

TEST(SetupScreen, TheDefaultFormLaunchesOntoTheMap) {
  Driver d = Driver::start_screen();
  EXPECT_FALSE(d.has_game());
  EXPECT_TRUE(d.sees_text("Build an airline. Own the skies."));
  EXPECT_FALSE(d.has("Continue", {.hidden_ok = true})) << "no saves: no Continue row";
  EXPECT_TRUE(shows_chips(d));
  EXPECT_TRUE(d.has("R 300,000,000 capital", {.kind = Kind::Chip}));
  d.png("start");

  // Left over from before: the new game must not inherit them.
  d.ui().panel.current = ui::PanelKind::screen(ui::Screen::Fleet);
  d.ui().notifications_open = true;
  ui::toasts::push_toast(d.ui(), NoteLevel::Warning, "", "left over");
  d.click("Launch airline");
  ASSERT_TRUE(d.has_game());
  EXPECT_EQ(d.game().airline.name, "Horizon Air");
  EXPECT_EQ(d.game().airline.code, "HZA");
  EXPECT_EQ(d.game().airline.home_airport, 0u);
  EXPECT_EQ(d.game().cash, engine::setup::INITIAL_CAPITAL);
  EXPECT_EQ(d.open_screen(), std::nullopt);
  EXPECT_FALSE(d.ui().panel.current.has_value());
  EXPECT_FALSE(d.ui().notifications_open);
  for (const ui::Toast& t : d.ui().toasts) EXPECT_NE(t.text, "left over");
  EXPECT_FALSE(d.has("Launch airline"));
  EXPECT_TRUE(d.has("Fleet")) << "the shell runs the new game";
}

TEST(SetupScreen, ABadNameOrCodeIsRefusedWithTheEnginesMessage) {
  struct Case {
    std::string name, code;
    std::string_view message;
  };
  for (const Case& c : std::vector<Case>{
           {"  ab  ", "HZA", NAME_MESSAGE},
           {"Horizon Air", "H", CODE_MESSAGE},
           {"Horizon Air", "", CODE_MESSAGE},
       }) {
    Driver d = Driver::start_screen();
    d.ui().setup.name = c.name;
    d.ui().setup.code = c.code;
    d.frames(2);
    EXPECT_FALSE(d.sees_text(c.message)) << "no message before the first attempt";
    EXPECT_TRUE(shows_chips(d));

    d.click("Launch airline");
    EXPECT_FALSE(d.has_game());
    EXPECT_TRUE(d.sees_text(c.message)) << c.name << '/' << c.code;
    EXPECT_FALSE(shows_chips(d));
    EXPECT_TRUE(d.ui().setup.launch_attempted);
    EXPECT_TRUE(d.ui().toasts.empty()) << "no toast for a refusal";

    // Mended: the chips come back, and nothing typed was lost.
    EXPECT_EQ(d.ui().setup.name, c.name);
    d.ui().setup.name = "Horizon Air";
    d.ui().setup.code = "HZA";
    d.frame();
    EXPECT_FALSE(d.sees_text(c.message));
    EXPECT_TRUE(shows_chips(d));
  }
}

TEST(SetupScreen, TheCodeFieldKeepsLettersAndDigitsUpperCased) {
  struct Case {
    std::string typed, want;
  };
  for (const Case& c : std::vector<Case>{{"h-z1x", "HZ1"}, {"ab", "AB"}, {"é9 q", "9Q"}}) {
    Driver d = Driver::start_screen();
    clear_field(d, "HZA", 3);
    d.type(c.typed);
    EXPECT_EQ(d.ui().setup.code, c.want) << c.typed;
    EXPECT_EQ(d.find("HZA", FIELD).value, c.want) << "the field shows what the code holds";
    d.click_at(BACKDROP);
    EXPECT_EQ(d.ui().setup.code, c.want);
    EXPECT_EQ(d.find("HZA", FIELD).value, c.want);
  }
}

TEST(SetupScreen, TheNameFieldStopsAtThirtyCharacters) {
  Driver d = Driver::start_screen();
  clear_field(d, "Horizon Air", 11);
  d.type(std::string(35, 'w'));
  EXPECT_EQ(d.ui().setup.name, std::string(30, 'w'));
}

// The limit shows before the field stops taking letters: a count beside the
// caption, in gold once the name is full.
TEST(SetupScreen, TheNameFieldCountsTowardsItsLimit) {
  Driver d = Driver::start_screen();
  EXPECT_TRUE(d.sees_text("11/30"));
  clear_field(d, "Horizon Air", 11);
  EXPECT_TRUE(d.sees_text("0/30"));
  d.type(std::string(29, 'w'));
  EXPECT_TRUE(d.sees_text("29/30"));
  EXPECT_EQ(ui::setup::name_counter_colour(d.ui().setup.name), ui::theme::TEXT_MUTED);
  d.type("ww");
  EXPECT_TRUE(d.sees_text("30/30"));
  EXPECT_EQ(ui::setup::name_counter_colour(d.ui().setup.name), ui::theme::GOLD);
  EXPECT_EQ(ui::setup::name_counter("Ünïcödé"), "7/30") << "characters, not bytes";
}

TEST(SetupScreen, EnterInAFieldLaunchesButClickingAwayDoesNot) {
  {
    Driver d = Driver::start_screen();
    d.click("Horizon Air", FIELD);
    d.click_at(BACKDROP);
    EXPECT_FALSE(d.has_game()) << "leaving the field by a click";
    d.click("HZA", FIELD);
    d.press(ui::tk::Key::Tab);
    EXPECT_FALSE(d.has_game()) << "leaving the field by Tab";
    d.click("Horizon Air", FIELD);
    d.press(ui::tk::Key::Enter);
    ASSERT_TRUE(d.has_game());
    EXPECT_EQ(d.game().airline.name, "Horizon Air");
  }
  {
    Driver d = Driver::start_screen();
    clear_field(d, "HZA", 3);
    d.type("q");
    d.press(ui::tk::Key::Enter);
    EXPECT_FALSE(d.has_game());
    EXPECT_TRUE(d.sees_text(CODE_MESSAGE)) << "Enter on a bad form shows why";
    d.press(ui::tk::Key::Enter);
    EXPECT_FALSE(d.has_game()) << "Enter outside a field does nothing";
  }
}

// ---- home base -----------------------------------------------------------------

TEST(SetupScreen, TheCountryArrowsWrapAtBothEnds) {
  const std::vector<std::string_view> countries = data::airports::countries();
  Driver d = Driver::start_screen();
  d.ui().setup.set_country(countries.front());
  d.frame();
  d.click("<", {.kind = Kind::Carousel});
  EXPECT_EQ(d.ui().setup.country, countries.back());
  EXPECT_EQ(AIRPORTS[d.ui().setup.home].country, countries.back());
  d.click(">", {.kind = Kind::Carousel});
  EXPECT_EQ(d.ui().setup.country, countries.front());
  d.click(">", {.kind = Kind::Carousel});
  EXPECT_EQ(d.ui().setup.country, countries[1]);
  // A country not in the list steps from the first.
  d.ui().setup.country = "Atlantis";
  d.frame();
  d.click(">", {.kind = Kind::Carousel});
  EXPECT_EQ(d.ui().setup.country, countries[1]);
}

TEST(SetupScreen, TheCountryPopupTogglesFiltersPicksAndCloses) {
  Driver d = Driver::start_screen();
  const Find search{.kind = Kind::TextField};
  d.click("South Africa", {.kind = Kind::Carousel});
  ASSERT_TRUE(d.has("Search countries…", search));
  d.click("South Africa", {.kind = Kind::Carousel});
  EXPECT_FALSE(d.has("Search countries…", search)) << "a second click closes it";
  d.frames(3);
  EXPECT_FALSE(d.has("Search countries…", search)) << "and it stays closed";

  d.click("South Africa", {.kind = Kind::Carousel});
  d.click("Search countries…", search);
  d.type("AfR");
  EXPECT_TRUE(d.has("South Africa", {.kind = Kind::Row}));
  EXPECT_FALSE(d.has("France", {.kind = Kind::Row, .hidden_ok = true}));
  d.png("popup_filtered");

  // A click outside closes it and keeps the search.
  d.click_at(BACKDROP);
  EXPECT_FALSE(d.has("Search countries…", search));
  EXPECT_EQ(d.ui().setup.country_filter, "AfR");
  d.click("South Africa", {.kind = Kind::Carousel});
  EXPECT_FALSE(d.has("France", {.kind = Kind::Row, .hidden_ok = true})) << "it opens filtered";

  // A pick sets the country, empties the search and closes the list.
  d.click("Search countries…", search);
  d.press(ui::tk::Key::End);
  for (int i = 0; i < 3; ++i) d.press(ui::tk::Key::Backspace);
  d.type("an");
  std::string other;
  for (const ui::test::Widget& w : d.find_all("", {.kind = Kind::Row})) {
    EXPECT_NE(engine::text::to_lower(w.label).find("an"), std::string::npos) << w.label;
    if (w.label != "South Africa" && other.empty()) other = w.label;
  }
  ASSERT_FALSE(other.empty());
  d.click(other, {.kind = Kind::Row});
  EXPECT_EQ(d.ui().setup.country, other);
  EXPECT_EQ(AIRPORTS[d.ui().setup.home].country, other);
  EXPECT_TRUE(d.ui().setup.country_filter.empty());
  EXPECT_FALSE(d.has("Search countries…", search));
}

// Esc leaves a field with what it shows: text the player deleted does not
// come back (the name, the code, the country search).
TEST(SetupScreen, EscLeavesAFieldWithWhatItShows) {
  Driver d = Driver::start_screen();
  clear_field(d, "Horizon Air", 11);
  d.type("Sky");
  d.press(ui::tk::Key::Escape);
  d.frames(2);
  EXPECT_EQ(d.ui().setup.name, "Sky");
  EXPECT_EQ(d.find("Horizon Air", FIELD).value, "Sky");

  clear_field(d, "HZA", 3);
  d.type("Q");
  d.press(ui::tk::Key::Escape);
  d.frames(2);
  EXPECT_EQ(d.ui().setup.code, "Q");

  const Find search{.kind = Kind::TextField};
  d.click("South Africa", {.kind = Kind::Carousel});
  d.click("Search countries…", search);
  d.type("Fra");
  d.press(ui::tk::Key::Backspace);
  d.press(ui::tk::Key::Backspace);
  d.press(ui::tk::Key::Escape);
  d.frames(2);
  EXPECT_EQ(d.ui().setup.country_filter, "F");
}

TEST(SetupScreen, AnIsolatedHomeMovesAtOnceOnADifficultyChange) {
  const std::optional<MovingHome> m = moving_home();
  ASSERT_TRUE(m.has_value()) << "the airport table has a country with isolated and reachable airports";
  Driver d = Driver::start_screen();
  d.ui().setup.set_country(m->country);
  d.ui().setup.difficulty = uint8_t((m->difficulty + 1) % 3);
  d.frame();
  // A home the new difficulty would leave isolated.
  d.ui().setup.home = m->home;
  d.click(setup::difficulty_look(m->difficulty).name, {.kind = Kind::Card});
  EXPECT_EQ(d.ui().setup.difficulty, m->difficulty);
  EXPECT_NE(d.ui().setup.home, m->home);
  EXPECT_FALSE(setup::isolated(d.ui().setup.home, m->difficulty));
  for (uint64_t r : setup::country_airports(m->country)) {
    if (r == d.ui().setup.home) break;
    EXPECT_TRUE(setup::isolated(r, m->difficulty)) << "the first airport that is not isolated";
  }
  // An isolated card takes no click, so the home stays put.
  EXPECT_FALSE(d.has(AIRPORTS[m->home].iata, {.kind = Kind::Card, .hidden_ok = true}));
}

TEST(SetupScreen, ACountryWithOnlyIsolatedAirportsCannotLaunch) {
  const auto iso = all_isolated();
  ASSERT_TRUE(iso.has_value());
  Driver d = Driver::start_screen();
  d.ui().setup.set_country(iso->first);
  d.ui().setup.difficulty = iso->second;
  d.frames(2);
  const std::vector<uint64_t> rows = setup::country_airports(iso->first);
  EXPECT_EQ(d.ui().setup.home, rows.front());
  // Veiled cards take no clicks.
  for (uint64_t r : rows)
    EXPECT_FALSE(d.has(AIRPORTS[r].iata, {.kind = Kind::Card, .hidden_ok = true})) << AIRPORTS[r].iata;
  EXPECT_TRUE(d.sees_text("Too isolated"));
  // The reason shows before any press, and the button does not look pressable.
  const auto& home = AIRPORTS[rows.front()];
  EXPECT_TRUE(d.sees_text(fmt::format("{} cannot be a home airport", home.city)));
  EXPECT_FALSE(d.find("Launch airline").enabled);
  d.click("Launch airline", {.disabled_ok = true});
  EXPECT_FALSE(d.has_game());
  d.png("all_isolated");
}

TEST(SetupScreen, AnIsolatedAirportSaysWhyOnHoverAndBeforeTheLaunch) {
  // Every airport of these countries is too isolated (the table has fewer
  // than three others in reach); the player learns why before pressing.
  struct Case {
    const char* country;
    const char* iata;
    const char* why;
  };
  const Case cases[] = {
      {"Sweden", "ARN", "Sweden has no other airport in the game"},
      {"Switzerland", "ZRH", "only one airport of Switzerland is within reach"},
      {"South Korea", "ICN", "only one airport of South Korea is within reach"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.country);
    Driver d = Driver::start_screen();
    d.ui().setup.set_country(c.country);
    d.frames(2);
    EXPECT_FALSE(d.find("Launch airline").enabled);
    EXPECT_TRUE(d.sees_text("cannot be a home airport")) << "shown before any press";
    // The card's hover text: the airport, then why it is veiled.
    const uint64_t row = data::airports::airport_index(c.iata).value();
    const std::optional<std::string> why = engine::setup::isolation_reason(row, engine::state::Difficulty::Normal);
    ASSERT_TRUE(why.has_value());
    EXPECT_NE(why->find(c.why), std::string::npos) << *why;
    EXPECT_TRUE(why->starts_with("Too isolated: a new airline needs 3 domestic destinations")) << *why;
    const std::string hover = setup::airport_hover(row, *why);
    EXPECT_TRUE(hover.starts_with(setup::airport_hover(row, ""))) << hover;
    EXPECT_NE(hover.find(*why), std::string::npos) << hover;
    // The button's hover text says it too.
    EXPECT_NE(d.find("Launch airline").tooltip.find(c.why), std::string::npos);
  }
  // A country with room for an airline: the button is enabled and quiet.
  Driver d = Driver::start_screen();
  EXPECT_TRUE(d.find("Launch airline").enabled);
  EXPECT_FALSE(d.sees_text("cannot be a home airport"));
}

TEST(SetupScreen, TheDifficultyCardsShowWholeAboveTheFooterAtBothSizes) {
  using ui::test::Options;
  for (const Options o : {Options{}, Options{.width = 1099, .height = 900}}) {
    SCOPED_TRACE(std::to_string(int(o.width)) + "x" + std::to_string(int(o.height)));
    Driver d = Driver::start_screen(o);
    // The form scrolls where the window is too short for all of it.
    d.scroll_to("Hard", {.kind = Kind::Card});
    d.wheel(d.find("Hard", {.kind = Kind::Card, .hidden_ok = true}).visible.center(), -10.0f);
    const float launch_top = d.find("Launch airline").rect.min.y;
    for (const char* model : {"Dash 8-400", "ATR 72-600", "ATR 42-600"}) {
      bool whole = false;
      for (const ui::tk::probe::Text& t : d.probe().texts)
        if (t.text == model && t.visible.min.y == t.rect.min.y && t.visible.max.y == t.rect.max.y &&
            t.rect.max.y <= launch_top)
          whole = true;
      EXPECT_TRUE(whole) << model << " is cut off or under the footer";
    }
  }
}

// As the start screen opens, before any scroll, each difficulty card shows
// whole above the launch footer at both sizes, down to its first aircraft,
// with its fee factor captioned as fees (all the difficulty scales).
TEST(SetupScreen, TheDifficultyCardsAreWholeAboveTheFooterAsTheScreenOpens) {
  using ui::test::Options;
  for (const Options o : {Options{}, Options{.width = 1099, .height = 900}}) {
    SCOPED_TRACE(std::to_string(int(o.width)) + "x" + std::to_string(int(o.height)));
    Driver d = Driver::start_screen(o);
    d.frames(2);
    const float launch_top = d.find("Launch airline").rect.min.y;
    for (const char* name : {"Easy", "Normal", "Hard"}) {
      const ui::test::Widget card = d.find(name, {.kind = Kind::Card, .hidden_ok = true});
      EXPECT_EQ(card.visible, card.rect) << name << " card cut by the form's column";
      EXPECT_LE(card.rect.max.y, launch_top) << name << " card under the footer";
    }
    for (const char* line : {"Dash 8-400", "ATR 72-600", "ATR 42-600"}) {
      bool whole = false;
      for (const ui::tk::probe::Text& t : d.probe().texts)
        whole = whole || (t.text == line && t.visible == t.rect && t.rect.max.y <= launch_top);
      EXPECT_TRUE(whole) << line << " is cut off or under the footer";
    }
    int fees = 0;
    for (const ui::tk::probe::Text& t : d.probe().texts) {
      EXPECT_NE(engine::text::to_upper(t.text), "COSTS") << "only the fees scale";
      fees += engine::text::to_upper(t.text) == "FEES" && t.visible == t.rect;
    }
    EXPECT_EQ(fees, 3);
    EXPECT_EQ(d.find("Easy", {.kind = Kind::Card}).tooltip, ui::setup::difficulty_hover(0));
    EXPECT_NE(d.find("Easy", {.kind = Kind::Card}).tooltip.find("fees ×0.90"), std::string::npos);
    d.png(fmt::format("opened_{}", int(o.width)));
  }
}

// The loan rate on each card is the bank's first offer at that difficulty,
// with the word that it moves with reputation, whole at both sizes.
TEST(SetupScreen, TheCardsLoanRateIsTheOfferAndSaysItMoves) {
  using ui::test::Options;
  for (const Options o : {Options{}, Options{.width = 1099, .height = 900}}) {
    SCOPED_TRACE(int(o.width));
    Driver d = Driver::start_screen(o);
    for (const char* rate : {"8.5%", "12.5%", "16.0%"}) EXPECT_TRUE(d.sees_text(rate)) << rate;
    int notes = 0;
    const float launch_top = d.find("Launch airline").rect.min.y;
    for (const ui::tk::probe::Text& t : d.probe().texts)
      if (t.text == ui::setup::LOAN_RATE_NOTE && t.visible == t.rect && t.rect.max.y <= launch_top) ++notes;
    EXPECT_EQ(notes, 3);
    d.png(fmt::format("difficulty_{}", int(o.width)));
  }
}

TEST(SetupScreen, AClickOnAnAirportCardMakesItHome) {
  Driver d = Driver::start_screen();
  const std::vector<uint64_t> rows = setup::country_airports("South Africa");
  ASSERT_GE(rows.size(), 2u);
  const uint64_t second = rows[1];
  ASSERT_FALSE(setup::isolated(second, 1));
  d.click(AIRPORTS[second].iata, {.kind = Kind::Card});
  EXPECT_EQ(d.ui().setup.home, second);
  EXPECT_TRUE(d.has("Base " + std::string(AIRPORTS[second].iata), {.kind = Kind::Chip}));
}

TEST(SetupScreen, ALongAirportNameStaysOnItsOwnLine) {
  // The country whose airport has the longest name.
  uint64_t longest = 0;
  for (uint64_t r = 0; r < AIRPORTS.size(); ++r)
    if (AIRPORTS[r].name.size() > AIRPORTS[longest].name.size()) longest = r;
  for (const ui::test::Options& o : {ui::test::Options{}, ui::test::Options{.width = 1100, .height = 700}}) {
    Driver d = Driver::start_screen(o);
    d.ui().setup.set_country(AIRPORTS[longest].country);
    d.frame();
    d.scroll_to(AIRPORTS[longest].iata, {.kind = Kind::Card});
    const ui::test::Widget card = d.find(AIRPORTS[longest].iata, {.kind = Kind::Card});
    std::vector<ui::tk::Rect> texts;
    for (const ui::tk::probe::Text& t : d.probe().texts)
      if (card.rect.contains(t.rect.center()) && t.visible.is_positive()) texts.push_back(t.rect);
    ASSERT_GE(texts.size(), 4u);
    for (std::size_t i = 0; i < texts.size(); ++i)
      for (std::size_t j = i + 1; j < texts.size(); ++j)
        EXPECT_FALSE(texts[i].shrink(1.0f).intersects(texts[j].shrink(1.0f)))
            << AIRPORTS[longest].name << ": texts " << i << " and " << j << " overlap";
    EXPECT_EQ(card.tooltip, setup::airport_hover(longest));
  }
}

// ---- livery --------------------------------------------------------------------

TEST(SetupScreen, ASwatchOrAnEqualCustomColourSelectsThePreset) {
  Driver d = Driver::start_screen();
  EXPECT_TRUE(d.find("#FF8A1F").selected);
  d.click("#2D6CDF");
  EXPECT_EQ(d.ui().setup.colour, (std::array<uint8_t, 3>{45, 108, 223}));
  EXPECT_TRUE(d.find("#2D6CDF").selected);
  EXPECT_FALSE(d.find("#FF8A1F").selected);

  // The picker hands back bytes; a colour equal to a preset selects it.
  d.ui().setup.colour = {232, 238, 248};
  d.frame();
  EXPECT_TRUE(d.find("#E8EEF8").selected);
  EXPECT_EQ(d.find("Custom colour").value, "232,238,248");
  d.ui().setup.colour = {232, 238, 247};
  d.frame();
  int swatches = 0;
  for (const ui::test::Widget& w : d.find_all("", {.kind = Kind::Button})) {
    if (!w.label.starts_with("#")) continue;
    ++swatches;
    EXPECT_FALSE(w.selected) << w.label;
  }
  EXPECT_EQ(swatches, 10);
}

TEST(SetupScreen, TheCustomColourButtonOpensThePicker) {
  Driver d = Driver::start_screen();
  EXPECT_EQ(d.find("Custom colour").value, "255,138,31");
  d.click("Custom colour");
  EXPECT_TRUE(ui::tk::any_popup_open(d.ctx()));
  d.png("picker");
  d.press(ui::tk::Key::Escape);
  EXPECT_EQ(d.ui().setup.colour, (std::array<uint8_t, 3>{255, 138, 31})) << "opening and closing changes nothing";
  EXPECT_FALSE(d.has_game());
}

TEST(SetupScreen, APresetTypedIntoThePickerSelectsItsSwatch) {
  Driver d = Driver::start_screen();
  d.click("Custom colour");
  // The picker's last field is the hex text; it lies along the bottom of its window.
  const ImGuiContext& g = *d.ctx().imgui;
  ASSERT_FALSE(g.OpenPopupStack.empty());
  const ImGuiWindow* picker = g.OpenPopupStack.back().Window;
  ASSERT_NE(picker, nullptr);
  const ImRect r = picker->Rect();
  const float field_h = g.FontSize + 2.0f * g.Style.FramePadding.y;
  d.click_at({r.Min.x + 60.0f, r.Max.y - picker->WindowPadding.y - 0.5f * field_h});
  d.press(ui::tk::Key::A, {.ctrl = true});
  d.type("2D6CDF");
  d.press(ui::tk::Key::Enter);
  EXPECT_EQ(d.ui().setup.colour, (std::array<uint8_t, 3>{45, 108, 223}));
  d.press(ui::tk::Key::Escape);
  EXPECT_TRUE(d.find("#2D6CDF").selected);
  EXPECT_FALSE(d.find("#FF8A1F").selected);
}

// ---- continue cards ------------------------------------------------------------

TEST(SetupScreen, ThreeCardsForFourSavesAndACardLoadsItsSave) {
  Driver d = Driver::start_screen();
  for (int i = 1; i <= 4; ++i)
    ASSERT_TRUE(engine::save::save_game(game_named(fmt::format("Save Air {}", i), "SA"), fmt::format("slot{}", i)));
  d.ui().setup.saves_listed = false;
  d.frames(2);
  ASSERT_EQ(d.ui().setup.saves.size(), 4u);
  int continue_cards = 0;
  for (const engine::save::SaveInfo& s : d.ui().setup.saves)
    continue_cards += d.has(setup::slot_title(s.slot), {.kind = Kind::Card}) ? 1 : 0;
  EXPECT_EQ(continue_cards, 3);
  EXPECT_FALSE(d.has(setup::slot_title(d.ui().setup.saves[3].slot), {.kind = Kind::Card}));
  EXPECT_TRUE(d.sees_text("Continue"));
  d.png("three_cards");

  const engine::save::SaveInfo first = d.ui().setup.saves[0];
  d.click(setup::slot_title(first.slot), {.kind = Kind::Card});
  ASSERT_TRUE(d.has_game());
  EXPECT_EQ(d.game().airline.name, first.airline_name);
}

// A save folder that takes long to list (a damaged or huge file in it) never
// holds up the screen: it is drawn at once, and the cards come when the
// list does.
TEST(SetupScreen, TheScreenIsDrawnWhileTheSaveListIsSlowAndTheCardsComeWithIt) {
  for (const bool compact : {false, true}) {
    SCOPED_TRACE(compact ? "compact" : "normal");
    Driver d = Driver::start_screen({.width = compact ? 1099.0f : 1600.0f, .height = compact ? 900.0f : 960.0f});
    ASSERT_TRUE(engine::save::save_game(game_named("Slow Folder Air", "SF"), "slot1"));
    // The list waits until the test lets it go; so does the driver's end.
    std::promise<void> release;
    struct Release {
      std::promise<void>& p;
      bool done = false;
      void now() {
        if (!std::exchange(done, true)) p.set_value();
      }
      ~Release() { now(); }
    } let_go{release};
    std::shared_future<void> gate = release.get_future().share();
    d.ui().setup.lister = [gate] {
      gate.wait();
      return engine::save::list_saves();
    };
    d.ui().setup.saves_listed = false;

    d.frame();
    EXPECT_TRUE(d.has("Launch airline")) << "the first frame is drawn while the list is read";
    EXPECT_FALSE(d.has("Slot 1", {.kind = Kind::Card, .hidden_ok = true}));
    EXPECT_TRUE(setup::listing_saves(d.ui().setup));
    d.frames(3);
    EXPECT_FALSE(d.has("Slot 1", {.kind = Kind::Card, .hidden_ok = true})) << "still no list, still drawing";

    let_go.now();
    setup::await_saves(d.ui().setup);
    d.frame();
    EXPECT_FALSE(setup::listing_saves(d.ui().setup));
    EXPECT_TRUE(d.has("Slot 1", {.kind = Kind::Card}));
    EXPECT_TRUE(d.sees_text("Slow Folder Air"));
    d.png(compact ? "slow_list_compact" : "slow_list");
  }
}

// A save another program was writing when the folder was listed is left
// out, and its card comes in once the file has been quiet, without leaving
// the screen.
TEST(SetupScreen, ASaveBeingWrittenWhenListedComesInOnceItIsQuiet) {
  const save_test::SettleTime settle(std::chrono::milliseconds(300));
  Driver d = Driver::start_screen();
  ASSERT_TRUE(engine::save::save_game(game_named("Steady Air", "ST"), "slot1"));
  std::ofstream(engine::save::save_dir() / "slot2.json", std::ios::binary)
      << engine::save::encode_game(game_named("Copied Air", "CA"));
  d.ui().setup.saves_listed = false;
  d.frame();
  setup::await_saves(d.ui().setup);
  d.frame();
  EXPECT_TRUE(d.has("Slot 1", {.kind = Kind::Card}));
  EXPECT_FALSE(d.has("Slot 2", {.kind = Kind::Card, .hidden_ok = true}));
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (!d.has("Slot 2", {.kind = Kind::Card, .hidden_ok = true}) && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    d.frame();
    setup::await_saves(d.ui().setup);
  }
  d.frame();
  EXPECT_TRUE(d.has("Slot 2", {.kind = Kind::Card}));
  EXPECT_TRUE(d.sees_text("Copied Air"));
  EXPECT_TRUE(d.has("Slot 1", {.kind = Kind::Card}));
}

// A listing that fails as a whole (the folder or the disk failing) says
// nothing of the saves: the cards shown stay, and the folder is listed
// again a moment later.
TEST(SetupScreen, AListingThatFailsKeepsTheCardsShown) {
  Driver d = Driver::start_screen();
  ASSERT_TRUE(engine::save::save_game(game_named("Steady Air", "ST"), "slot1"));
  d.ui().setup.saves_listed = false;
  d.frame();
  setup::await_saves(d.ui().setup);
  d.frame();
  ASSERT_TRUE(d.has("Slot 1", {.kind = Kind::Card}));

  d.ui().setup.lister = []() -> std::vector<engine::save::SaveInfo> { throw std::runtime_error("the disk went away"); };
  d.ui().setup.recheck = std::chrono::steady_clock::now();  // a save left out as being written is due
  d.frame();
  setup::await_saves(d.ui().setup);
  d.frame();
  EXPECT_TRUE(d.has("Slot 1", {.kind = Kind::Card}));
  EXPECT_TRUE(d.sees_text("Steady Air"));
  ASSERT_TRUE(d.ui().setup.recheck.has_value()) << "never listed again";
  EXPECT_GT(*d.ui().setup.recheck, std::chrono::steady_clock::now());
}

TEST(SetupScreen, TheCardsStayInTheirColumnInTheCompactWindow) {
  Driver d = Driver::start_screen({.width = 1100, .height = 700});
  for (int i = 1; i <= 3; ++i)
    ASSERT_TRUE(engine::save::save_game(game_named(fmt::format("Compact Wings Express {}", i), "CW"),
                                        fmt::format("slot{}", i)));
  d.ui().setup.saves_listed = false;
  d.frames(2);
  d.settle();
  const setup::StartLayout lay = setup::start_layout(ui::tk::Rect::from_xyxy(0, 0, 1100, 700));
  int cards = 0;
  for (const engine::save::SaveInfo& s : d.ui().setup.saves) {
    const ui::test::Widget w = d.find(setup::slot_title(s.slot), {.kind = Kind::Card});
    EXPECT_LE(w.rect.max.x, lay.art_right) << s.slot << " reaches into the form column";
    ++cards;
  }
  EXPECT_EQ(cards, 3);
  d.png("compact_cards");
}

TEST(SetupScreen, ACorruptSaveGivesADangerToastAndNoGame) {
  const save_test::SettleTime at_once(std::chrono::milliseconds(0));  // the damage, not the moment it came
  Driver d = Driver::start_screen();
  ASSERT_TRUE(engine::save::save_game(game_named("Broken Wings", "BW"), "slot1"));
  d.ui().setup.saves_listed = false;
  d.frames(2);
  ASSERT_TRUE(d.has("Slot 1", {.kind = Kind::Card}));
  {
    std::ofstream out(engine::save::save_dir() / "slot1.json", std::ios::trunc);
    out << "{ not a save";
  }
  const std::string message = engine::save::load_game("slot1").error();
  d.click("Slot 1", {.kind = Kind::Card});
  EXPECT_FALSE(d.has_game());
  ASSERT_FALSE(d.ui().toasts.empty());
  EXPECT_EQ(d.ui().toasts.back().text, message);
  EXPECT_EQ(d.ui().toasts.back().level, NoteLevel::Danger);
  EXPECT_TRUE(d.ui().toasts.back().title.empty());
  EXPECT_TRUE(d.has("Slot 1", {.kind = Kind::Card})) << "the card stays";

  // A deleted file: the read error, and the card stays too.
  std::filesystem::remove(engine::save::save_dir() / "slot1.json");
  d.click("Slot 1", {.kind = Kind::Card});
  EXPECT_FALSE(d.has_game());
  EXPECT_EQ(d.ui().toasts.back().text, engine::save::load_game("slot1").error());
  EXPECT_TRUE(d.has("Slot 1", {.kind = Kind::Card}));
}

TEST(SetupScreen, ReturningToTheStartScreenReadsTheSavesAfresh) {
  Driver d = Driver::start_screen();
  EXPECT_TRUE(d.ui().setup.saves.empty());
  d.click("Launch airline");
  ASSERT_TRUE(d.has_game());
  ASSERT_TRUE(engine::save::save_game(d.game(), "slot2"));
  d.ui().nav_request = ui::Screen::Setup;
  d.frames(2);
  d.settle();
  ASSERT_FALSE(d.has_game());
  EXPECT_TRUE(d.has("Slot 2", {.kind = Kind::Card}));
  EXPECT_EQ(d.ui().setup.name, "Horizon Air") << "the form as the player left it";
  EXPECT_TRUE(d.ui().setup.launch_attempted);
}

TEST(SetupScreen, TheCompactWindowShowsTheWholeForm) {
  Driver d = Driver::start_screen({.width = 1100, .height = 700});
  const ui::test::Widget launch = d.find("Launch airline");
  EXPECT_LE(launch.rect.max.y, 700.0f);
  EXPECT_LE(launch.rect.max.x, 1100.0f);
  EXPECT_TRUE(shows_chips(d));
  d.png("compact");
}

}  // namespace

// ---- the footer's chips over the globe ------------------------------------------

namespace {

// The widest spread of any channel over a chip's body left and right of its
// caption, in the middle rows (clear of the chamfered corners and the outline).
int body_spread(const ui::ColorImage& img, const ui::tk::Rect& chip) {
  std::array<int, 3> lo{255, 255, 255}, hi{0, 0, 0};
  const int y0 = int(std::ceil(chip.center().y - 3.0f)), y1 = int(std::floor(chip.center().y + 3.0f));
  const auto take = [&](int x0, int x1) {
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        if (x < 0 || y < 0 || uint32_t(x) >= img.width || uint32_t(y) >= img.height) continue;
        const auto& px = img.pixels[std::size_t(y) * img.width + std::size_t(x)];
        for (int c = 0; c < 3; ++c) {
          lo[c] = std::min(lo[c], int(px[c]));
          hi[c] = std::max(hi[c], int(px[c]));
        }
      }
  };
  take(int(std::ceil(chip.min.x + 2.0f)), int(std::floor(chip.min.x + 6.0f)));
  take(int(std::ceil(chip.max.x - 6.0f)), int(std::floor(chip.max.x - 2.0f)));
  return std::max({hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]});
}

}  // namespace

// The chips under the launch button sit over the globe: its city lights and
// grid must not show through them, in both window sizes, with and without
// saves (which move the form), at any moment of the globe's animation.
TEST(SetupScreen, TheFooterChipsHideTheGlobeBehindThem) {
  for (const ui::test::Options o : {ui::test::Options{}, ui::test::Options{.width = 1099, .height = 900}}) {
    for (const bool saves : {false, true}) {
      SCOPED_TRACE(fmt::format("{} wide, {}", o.width, saves ? "saves" : "no saves"));
      Driver d = Driver::start_screen(o);
      if (saves) {
        ASSERT_TRUE(engine::save::save_game(game_named("Saved Air", "SVA"), "slot1"));
        d.ui().setup.saves_listed = false;
        d.frames(2);
        ASSERT_TRUE(d.sees_text("Continue"));
      }
      const std::vector<ui::test::Widget> chips = d.find_all("", {.kind = Kind::Chip});
      ASSERT_EQ(chips.size(), 3u);
      for (int shot = 0; shot < 2; ++shot) {
        d.frames(45);
        const ui::ColorImage img = d.picture();
        for (const ui::test::Widget& c : d.find_all("", {.kind = Kind::Chip}))
          EXPECT_LE(body_spread(img, c.rect), 3) << c.label << " shows what lies behind it";
      }
      d.png(fmt::format("chips_{}_{}", int(o.width), saves ? "saves" : "none"));
    }
  }
}

// ---- the home base panel ----------------------------------------------------------

namespace {

// A country with exactly this many airports in the table, one of them a
// possible home (its card takes clicks).
std::optional<std::string> country_with(std::size_t airports) {
  for (std::string_view c : data::airports::countries()) {
    const std::vector<uint64_t> rows = setup::country_airports(c);
    if (rows.size() == airports && std::any_of(rows.begin(), rows.end(), [](uint64_t r) { return !setup::isolated(r, 1); }))
      return std::string(c);
  }
  return std::nullopt;
}

// A country that the search text matches alone.
std::optional<std::pair<std::string, std::string>> unique_search() {
  const std::vector<std::string_view> all = data::airports::countries();
  for (std::string_view c : all) {
    const std::string probe = engine::text::to_lower(c.substr(0, 4));
    if (setup::matching_countries(all, probe).size() == 1) return std::pair{std::string(c), probe};
  }
  return std::nullopt;
}

}  // namespace

// The airport cards' list shows up to four cards and scrolls past them: at
// most min(airports, 4) x 60 + 2 high (242 from five airports on), at both
// window sizes.
TEST(SetupScreen, TheAirportListShowsUpToFourCards) {
  for (const std::size_t n : {std::size_t(2), std::size_t(4), std::size_t(5)})
    EXPECT_FLOAT_EQ(setup::airport_list_height(n), float(std::min<std::size_t>(n, 4)) * 60.0f + 2.0f) << n;
  EXPECT_FLOAT_EQ(setup::airport_list_height(12), 242.0f);
  for (const ui::test::Options o : {ui::test::Options{}, ui::test::Options{.width = 1099, .height = 900}}) {
    for (const std::size_t n : {std::size_t(4), std::size_t(5), std::size_t(12)}) {
      const std::optional<std::string> country = country_with(n);
      if (!country) continue;
      SCOPED_TRACE(fmt::format("{} at {}", *country, o.width));
      Driver d = Driver::start_screen(o);
      d.ui().setup.set_country(*country);
      d.frames(3);
      // The list's view: where its cards are clipped.
      std::optional<ui::tk::Rect> view;
      const std::vector<uint64_t> rows = setup::country_airports(*country);
      for (const ui::test::Widget& w : d.find_all("", {.kind = Kind::Card, .hidden_ok = true}))
        if (std::any_of(rows.begin(), rows.end(), [&](uint64_t r) { return w.label == AIRPORTS[r].iata; }))
          view = w.clip;
      ASSERT_TRUE(view.has_value());
      if (n > 4) {
        EXPECT_NEAR(view->height(), setup::airport_list_height(n), 0.5f) << "four cards and a sliver, then it scrolls";
      } else {
        EXPECT_LE(view->height(), setup::airport_list_height(n) + 0.5f) << "at most";
        EXPECT_GE(view->height(), float(n) * 54.0f) << "every card in full";
      }
    }
  }
}

// The country list's names at 15 points: each row's text as high as a
// 15-point line of the same face.
TEST(SetupScreen, TheCountryListReadsAtFifteenPoints) {
  Driver d = Driver::start_screen();
  d.click("South Africa", {.kind = Kind::Carousel});
  const std::string first(data::airports::countries().front());
  const ui::tk::Painter p{.ctx = &d.ctx()};
  const float at15 = p.layout_no_wrap(first, {15.0f, ui::theme::semibold()}, ui::theme::TEXT_PRIMARY)->size().y;
  const float at14 = p.layout_no_wrap(first, {14.0f, ui::theme::semibold()}, ui::theme::TEXT_PRIMARY)->size().y;
  ASSERT_NE(at15, at14);
  const ui::test::Widget row = d.find(first, {.kind = Kind::Row});
  bool seen = false;
  for (const ui::tk::probe::Text& t : d.probe().texts) {
    if (t.text != first || !row.rect.contains(t.rect.center())) continue;
    EXPECT_FLOAT_EQ(t.rect.height(), at15);
    seen = true;
  }
  EXPECT_TRUE(seen);
}

// The search box takes the keyboard as the list opens; Enter picks the one
// country the search leaves, and does nothing while more than one is left.
TEST(SetupScreen, TheCountrySearchTypesAtOnceAndEnterPicksTheOnlyMatch) {
  const auto target = unique_search();
  ASSERT_TRUE(target.has_value());
  const Find search{.kind = Kind::TextField};
  for (const ui::test::Options o : {ui::test::Options{}, ui::test::Options{.width = 1099, .height = 900}}) {
    SCOPED_TRACE(o.width);
    Driver d = Driver::start_screen(o);
    d.click("South Africa", {.kind = Kind::Carousel});
    ASSERT_TRUE(d.has("Search countries…", search));
    EXPECT_TRUE(d.find("Search countries…", search).selected) << "the search box has the keyboard";
    d.type("a");
    EXPECT_EQ(d.ui().setup.country_filter, "a") << "typed without a click";
    d.press(ui::tk::Key::Enter);
    EXPECT_EQ(d.ui().setup.country, "South Africa") << "many matches: Enter picks none";

    // Open afresh, type the one country's first letters and press Enter.
    d.ui().setup.country_filter.clear();
    d.click_at(BACKDROP);
    ASSERT_FALSE(d.has("Search countries…", search));
    d.click("South Africa", {.kind = Kind::Carousel});
    d.type(target->second);
    d.press(ui::tk::Key::Enter);
    EXPECT_EQ(d.ui().setup.country, target->first);
    EXPECT_EQ(AIRPORTS[d.ui().setup.home].country, target->first);
    EXPECT_TRUE(d.ui().setup.country_filter.empty());
    EXPECT_FALSE(d.has("Search countries…", search)) << "the list closes";
  }
}

// The refusal under the launch button sits over the globe: backed as the
// chips are, so the city lights and grid never show through round its words.
TEST(SetupScreen, TheRefusalUnderTheButtonHidesTheGlobeBehindIt) {
  for (const ui::test::Options o : {ui::test::Options{}, ui::test::Options{.width = 1099, .height = 900}}) {
    SCOPED_TRACE(o.width);
    Driver d = Driver::start_screen(o);
    d.ui().setup.set_country("Sweden");
    d.frames(3);
    std::optional<ui::tk::Rect> line;
    for (const ui::tk::probe::Text& t : d.probe().texts)
      if (t.text.find("cannot be a home airport") != std::string::npos) line = t.rect;
    ASSERT_TRUE(line.has_value());
    for (int shot = 0; shot < 2; ++shot) {
      d.frames(45);
      const ui::ColorImage img = d.picture();
      // The strip just above the words, over their whole width.
      std::array<int, 3> lo{255, 255, 255}, hi{0, 0, 0};
      const int y0 = int(std::ceil(line->min.y - 2.5f)), y1 = int(std::floor(line->min.y - 0.5f));
      for (int y = y0; y <= y1; ++y)
        for (int x = int(std::ceil(line->min.x + 2.0f)); x <= int(std::floor(line->max.x - 2.0f)); ++x) {
          const auto& px = img.pixels[std::size_t(y) * img.width + std::size_t(x)];
          for (int c = 0; c < 3; ++c) {
            lo[c] = std::min(lo[c], int(px[c]));
            hi[c] = std::max(hi[c], int(px[c]));
          }
        }
      EXPECT_LE(std::max({hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]}), 3) << "the globe shows through";
    }
    d.png(fmt::format("refusal_{}", int(o.width)));
  }
}

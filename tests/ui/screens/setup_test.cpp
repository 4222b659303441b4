// The start screen's rules as tables: crest initials, slot titles, the home
// choice of a country, the code rule, the airport order and the home
// correction, the pips, the swatch colours, the frame geometry, the footer
// chips, the trimmed configuration and the difficulty figures.
#include "ui/screens/setup.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <variant>
#include <vector>

#include "data/aircraft.hpp"
#include "data/airports.hpp"
#include "engine/format.hpp"
#include "engine/setup.hpp"
#include "../kit_harness.hpp"
#include "../test_helpers.hpp"
#include "ui/kit/theme.hpp"
#include "ui/shell/ui_state.hpp"
#include "ui/tk/probe.hpp"
#include "ui/tk/color_edit.hpp"

namespace setup = ui::setup;
using data::airports::AIRPORTS;
using tk_color = ui::tk::Color32;

namespace {

using ui::test::row;

// A single word gives its first three characters, while two or more words give the first character
// of each, three at most, so "Blue Sky Wings Express" stops at BSW. The cut comes before
// upper-casing: "ßeta" is cut to ß, e and t and then grows to the four letters SSET, so a result
// may hold more than three letters.
TEST(SetupText, Initials) {
  struct Case {
    std::string name, want;
  };
  for (const Case& c : std::vector<Case>{
           {"Horizon Air", "HA"},
           {"Blue Sky Wings Express", "BSW"},
           {"Zulu", "ZUL"},
           {" ab", " AB"},          // one word after a space: the space counts
           {"", ""},
           {"ab", "AB"},
           {"straße", "STR"},
           {"ßeta", "SSET"},         // upper-casing may lengthen
           {"ßig ßet", "SSSS"},
           {"élan vital", "ÉV"},
           {"日本 航空", "日航"},
           {"a\u00a0b", "AB"},       // no-break space separates words
           {"   ", "   "},
       }) {
    EXPECT_EQ(setup::initials(c.name), c.want) << c.name;
  }
}

TEST(SetupText, InitialsNeverSplitACharacter) {
  // Malformed bytes and multi-byte characters: the result stays whole characters.
  for (const std::string name : {"\xe2\x82", "\xff\xfe\xfd\xfc", "€€€€", "a \xf0\x9f\x9b\xab b"}) {
    // Three characters of at most four UTF-8 bytes make 12 bytes, which is the bound checked for
    // each input, the malformed ones included.
    const std::string got = setup::initials(name);
    EXPECT_LE(got.size(), 12u) << name;
  }
  // Characters are counted, not bytes: each € takes three bytes, so three of them are nine bytes,
  // where a cut at three bytes would leave only one.
  EXPECT_EQ(setup::initials("€€€€"), "€€€");
}

TEST(SetupText, SlotTitle) {
  struct Case {
    std::string slot, want;
  };
  // A leading lower-case "slot" becomes "Slot " followed by whatever comes after it, even nothing,
  // which explains the trailing space in "Slot ". The match is on case and on position, so
  // "AUTOSAVE" and "myslot" come back unchanged.
  for (const Case& c : std::vector<Case>{
           {"autosave", "Autosave"},
           {"Autosave", "Autosave"},
           {"AUTOSAVE", "AUTOSAVE"},
           {"slot3", "Slot 3"},
           {"slot", "Slot "},
           {"slot_x", "Slot _x"},
           {"myslot", "myslot"},
       }) {
    EXPECT_EQ(setup::slot_title(c.slot), c.want) << c.slot;
  }
}

TEST(SetupCountry, SetCountryPicksTheLargestAirport) {
  ui::SetupUi s;
  s.set_country("South Africa");
  EXPECT_EQ(AIRPORTS[s.home].iata, "JNB");
  // An unknown country is still stored as given while home falls to row 0, so country and the
  // airport behind home need not agree afterwards.
  s.set_country("Atlantis");
  EXPECT_EQ(s.home, 0u);
  EXPECT_EQ(s.country, "Atlantis");
  // Byte-exact: another case is another country.
  s.set_country("south africa");
  EXPECT_EQ(s.home, 0u);

  // Every country: the pick is of the largest size, no airport of that
  // size has strictly more passengers, and on a full tie the later row wins.
  for (std::string_view c : data::airports::countries()) {
    s.set_country(c);
    const auto& best = AIRPORTS[s.home];
    // The comparisons below only make sense against an airport of the same country, so the test
    // stops here if the pick lies elsewhere.
    ASSERT_EQ(best.country, c);
    for (uint64_t r = 0; r < AIRPORTS.size(); ++r) {
      const auto& a = AIRPORTS[r];
      if (a.country != c) continue;
      // The walk also meets the picked row itself, which is why the checks allow equality. Size
      // decides first, passengers only among equal sizes, and the row index only when both are
      // equal: if rows 4 and 9 tied on both, home would have to be 9.
      EXPECT_LE(a.size, best.size) << c;
      if (a.size == best.size) {
        EXPECT_LE(a.pax_m, best.pax_m) << c;
        if (a.pax_m == best.pax_m) {
          EXPECT_LE(r, s.home) << c << ": the later of a tie";
        }
      }
    }
  }
}

TEST(SetupForm, CodeRule) {
  struct Case {
    std::string typed, want;
  };
  // Characters that are not ASCII letters or digits are dropped first and the rest is cut to three
  // afterwards. For "h-z1x" the dash goes, H, Z and 1 stay and x is one too many. Cutting first
  // would turn "€1€2€3€4" into "1" instead of "123".
  for (const Case& c : std::vector<Case>{
           {"h-z1x", "HZ1"},
           {"ab", "AB"},
           {"HZA", "HZA"},
           {"", ""},
           {"a b c d", "ABC"},
           {"ÄBC", "BC"},
           {"€1€2€3€4", "123"},
           {"zz99", "ZZ9"},
           {"\xff\xfe" "q", "Q"},
       }) {
    EXPECT_EQ(setup::code_rule(c.typed), c.want) << c.typed;
  }
  EXPECT_EQ(setup::code_char(U'a'), U'A');
  EXPECT_EQ(setup::code_char(U'7'), U'7');
  // Zero means the character is refused. An accented letter is refused too, not folded to its base
  // letter, which is why "ÄBC" above gives "BC".
  EXPECT_EQ(setup::code_char(U'-'), 0u);
  EXPECT_EQ(setup::code_char(U'ä'), 0u);
}

TEST(SetupForm, AirportsSortLargestFirstThenByCode) {
  for (std::string_view c : data::airports::countries()) {
    const std::vector<uint64_t> rows = setup::country_airports(c);
    ASSERT_FALSE(rows.empty()) << c;
    for (std::size_t i = 1; i < rows.size(); ++i) {
      const auto& a = AIRPORTS[rows[i - 1]];
      const auto& b = AIRPORTS[rows[i]];
      // Comparing neighbours is enough, because the order is transitive. The strict comparison of
      // codes also rules out the same airport appearing twice. Size ties are broken by code here
      // but by passengers in set_country, so the front of this list need not be the airport that
      // set_country picks.
      EXPECT_TRUE(a.size > b.size || (a.size == b.size && a.iata < b.iata)) << c << ' ' << a.iata << ' ' << b.iata;
    }
  }
  EXPECT_TRUE(setup::country_airports("Atlantis").empty());
  EXPECT_EQ(AIRPORTS[setup::country_airports("South Africa").front()].iata, "JNB");
}

TEST(SetupForm, HomeCorrection) {
  const std::vector<uint64_t> rows = {7, 3, 9};
  struct Case {
    uint64_t home;
    std::vector<bool> iso;
    uint64_t want;
  };
  // The flags run parallel to rows by position, not by airport number: home 3 sits at position 1,
  // so {false, true, false} marks it as isolated and the choice moves to 7, the first row with a
  // false flag. With {true, true, false} the first such row is 9.
  for (const Case& c : std::vector<Case>{
           {3, {false, false, false}, 3},  // in the list and fine: kept
           {3, {false, true, false}, 7},   // isolated: the first that is not
           {3, {true, true, false}, 9},
           {42, {true, false, false}, 3},  // not in the list
           {9, {true, true, true}, 7},     // all isolated: the first
       }) {
    EXPECT_EQ(setup::corrected_home(c.home, rows, c.iso), c.want) << c.home;
  }
  // With no rows there is nothing to correct to, so the home is returned unchanged.
  EXPECT_EQ(setup::corrected_home(42, {}, {}), 42u);
}

TEST(SetupForm, SizePipsLightOnePerSizeClass) {
  const tk_color k = ui::theme::GOLD;
  // The sizes cover both ends of the clamp: 0 lights none, while 6 and 255 light all five and
  // still add no sixth pip.
  for (uint8_t size : {0, 1, 3, 5, 6, 255}) {
    const std::vector<ui::tk::Shape> pips = setup::size_pip_shapes(100.0f, 50.0f, size, k);
    ASSERT_EQ(pips.size(), 5u);
    int lit = 0;
    // A pip counts as lit only if its fill equals the given colour exactly. std::get throws if a
    // shape is not a path, so a pip drawn in another way fails the test too.
    for (const ui::tk::Shape& s : pips) lit += std::get<ui::tk::PathShape>(s).fill == k ? 1 : 0;
    EXPECT_EQ(lit, std::min<int>(size, 5)) << int(size);
  }
  // The slanted pips stand on the row's right edge (the last one's base ends
  // there), centred on their line, left to right and clear of each other
  // along their top and bottom edges; an unlit pip is dimmer than a lit one.
  const std::vector<ui::tk::Shape> one = setup::size_pip_shapes(100.0f, 50.0f, 1, k);
  // The very low start values let the first pip pass the left-to-right checks; from then on these
  // hold the right-hand corners of the previous pip.
  float last_top = -1e9f, last_bottom = -1e9f;
  for (const ui::tk::Shape& shape : one) {
    const auto& pip = std::get<ui::tk::PathShape>(shape);
    ASSERT_EQ(pip.points.size(), 4u);
    // Top and bottom edges are measured separately because slanted pips may overlap in their
    // bounding boxes and still be clear of each other. The first pass must finish finding y0 and
    // y1 before the second can tell which points lie on which edge, and the exact comparison
    // relies on both points of an edge having the same y.
    float top_l = 1e9f, top_r = -1e9f, bottom_l = 1e9f, bottom_r = -1e9f, y0 = 1e9f, y1 = -1e9f;
    for (const ImVec2 p : pip.points) {
      y0 = std::min(y0, p.y);
      y1 = std::max(y1, p.y);
    }
    for (const ImVec2 p : pip.points) {
      if (p.y == y0) top_l = std::min(top_l, p.x), top_r = std::max(top_r, p.x);
      if (p.y == y1) bottom_l = std::min(bottom_l, p.x), bottom_r = std::max(bottom_r, p.x);
    }
    EXPECT_LE(bottom_r, 100.0f);
    // The middle of the pip is (y0 + y1) / 2, so the sum must be twice the line's y of 50.
    EXPECT_FLOAT_EQ(y0 + y1, 2.0f * 50.0f);
    EXPECT_LT(y0, y1);
    EXPECT_GE(top_l, last_top);
    EXPECT_GE(bottom_l, last_bottom);
    last_top = top_r;
    last_bottom = bottom_r;
  }
  // After the loop this is the lower right corner of the fifth pip, which must touch the right
  // edge passed in.
  EXPECT_FLOAT_EQ(last_bottom, 100.0f);
  EXPECT_LT(std::get<ui::tk::PathShape>(one[4]).fill.a, k.a);
}

TEST(SetupForm, SwatchColours) {
  struct Case {
    std::array<uint8_t, 3> rgb;
    tk_color top, bottom;
  };
  // The top moves each channel a fifth of the way to white and the bottom keeps three quarters of
  // it, both rounded to the nearest whole number. For 138 that is 138 + 0.2 × 117 = 161.4, so 161,
  // and 138 × 0.75 = 103.5, so 104.
  for (const Case& c : std::vector<Case>{
           {{232, 238, 248}, tk_color::from_rgb(237, 241, 249), tk_color::from_rgb(174, 179, 186)},
           {{255, 138, 31}, tk_color::from_rgb(255, 161, 76), tk_color::from_rgb(191, 104, 23)},
           {{0, 0, 0}, tk_color::from_rgb(51, 51, 51), tk_color::from_rgb(0, 0, 0)},
       }) {
    const setup::SwatchColours s = setup::swatch_colours(c.rgb);
    EXPECT_EQ(s.top, c.top);
    EXPECT_EQ(s.bottom, c.bottom);
    EXPECT_TRUE(s.glow.is_additive());
  }
  // The glow is 0.6 of each channel, so 255, 138 and 31 become 153, 83 and 19. With premultiplied
  // colour an alpha of 0 adds this light without covering what lies beneath.
  EXPECT_EQ(setup::swatch_colours({255, 138, 31}).glow, tk_color::from_rgba_premultiplied(153, 83, 19, 0));
}

TEST(SetupForm, ColourBytesSurviveThePicker) {
  for (int c = 0; c < 256; ++c) {
    const float f = ui::tk::channel_to_unit(uint8_t(c));
    EXPECT_EQ(ui::tk::channel_from_unit(f), c);
    // ImGui's own conversion of the float agrees.
    EXPECT_EQ(int(IM_F32_TO_INT8_SAT(f)), c);
  }
  EXPECT_EQ(ui::tk::channel_from_unit(-1.0f), 0);
  EXPECT_EQ(ui::tk::channel_from_unit(2.0f), 255);
  // NaN needs a case of its own, since ordinary range comparisons with it are false and converting
  // it to an integer is undefined in C++.
  EXPECT_EQ(ui::tk::channel_from_unit(std::nanf("")), 0);
}

TEST(SetupFrame, GeometryAndCardWidthAtBothClamps) {
  struct Case {
    float width;
    float form_x;
  };
  // The form takes 0.34 of the width, held between 470 and 560, and ends 24 short of the right
  // edge. At 1000 wide it therefore starts at 506, at 1600 at 1032 and at 2400 at 1816.
  for (const Case& c : std::vector<Case>{
           {1000.0f, 1000.0f - 470.0f - 24.0f},   // 340 < 470: the narrow clamp
           {1600.0f, 1600.0f - 544.0f - 24.0f},   // 0.34 w
           {2400.0f, 2400.0f - 560.0f - 24.0f},   // the wide clamp
       }) {
    const setup::StartLayout l = setup::start_layout(ui::tk::Rect::from_xyxy(0, 0, c.width, 900));
    EXPECT_FLOAT_EQ(l.form_x, c.form_x);
    EXPECT_FLOAT_EQ(l.art_right, c.form_x - 16.0f);
    EXPECT_FLOAT_EQ(l.art_width, c.form_x - 16.0f);
    EXPECT_EQ(l.form, ui::tk::Rect::from_xyxy(c.form_x, 18, c.width - 24, 770));
    EXPECT_EQ(l.footer, ui::tk::Rect::from_xyxy(c.form_x, 782, c.width - 34, 882));
    // The cards keep 48 free on each side of the art area, together the 96 that card_width takes
    // off. At 1000 wide art_right is 490 and the cards run from 48 to 442.
    EXPECT_EQ(l.cards, ui::tk::Rect::from_xyxy(48, 750, c.form_x - 16 - 48, 880));
  }
  // An area that does not start at the origin.
  const setup::StartLayout off = setup::start_layout(ui::tk::Rect::from_xyxy(100, 50, 1700, 1010));
  // art_right is a coordinate and art_width a length; they are equal in the cases above only
  // because those areas start at x = 0. Here the left edge of 100 has to come off.
  EXPECT_FLOAT_EQ(off.art_width, off.art_right - 100.0f);

  EXPECT_FLOAT_EQ(setup::card_width(500.0f, 1), 270.0f);            // capped
  EXPECT_FLOAT_EQ(setup::card_width(300.0f, 1), 204.0f);            // aw - 96
  // Two gaps take 24 in total, so three cards share 700 - 96 - 24 = 580 and each gets about 193.3.
  // A count of seven gives the same width because the divisor stops at three.
  EXPECT_FLOAT_EQ(setup::card_width(700.0f, 3), (700.0f - 96.0f - 24.0f) / 3.0f);
  EXPECT_FLOAT_EQ(setup::card_width(700.0f, 7), (700.0f - 96.0f - 24.0f) / 3.0f);  // three at most
  EXPECT_FLOAT_EQ(setup::card_width(2000.0f, 3), 270.0f);
  EXPECT_FLOAT_EQ(setup::card_width(50.0f, 2), 0.0f);               // never negative
  EXPECT_FLOAT_EQ(setup::card_width(700.0f, 0), 0.0f);
}

TEST(SetupFooter, Chips) {
  ui::SetupUi s;
  const auto chips = setup::footer_chips(s);
  EXPECT_EQ(chips[0], "R 300,000,000 capital");
  EXPECT_EQ(chips[1], "Base JNB");
  // The expected aircraft comes from the engine for the form's default home and difficulty, so the
  // chip is held to what the engine offers there.
  const auto starter = engine::setup::starter_options(row("JNB"), engine::state::Difficulty::Normal);
  ASSERT_TRUE(starter.has_value());
  EXPECT_EQ(chips[2], data::aircraft::aircraft_type(starter->first).name);

  // A row outside the table never reads past it.
  s.home = AIRPORTS.size() + 5;
  // An index five past the end shows a placeholder code, and the aircraft falls back to the first
  // one of the current difficulty, here Normal.
  EXPECT_EQ(setup::footer_chips(s)[1], "Base ???");
  EXPECT_EQ(setup::footer_chips(s)[2], "ATR 72-600");

  // A home with no starter: the difficulty's own first aircraft.
  for (uint64_t r = 0; r < AIRPORTS.size(); ++r) {
    // Only an airport without a starter on Hard is of use here, and the first one found ends the
    // search. The form's difficulty must then be set to 2, the number for Hard, or the fallback
    // would belong to another difficulty.
    if (engine::setup::starter_options(r, engine::state::Difficulty::Hard)) continue;
    s.home = r;
    s.difficulty = 2;
    EXPECT_EQ(setup::footer_chips(s)[2], "ATR 42-600") << AIRPORTS[r].iata;
    EXPECT_EQ(setup::footer_chips(s)[1], fmt::format("Base {}", AIRPORTS[r].iata));
    break;
  }
}

TEST(SetupFooter, ConfigurationTrimsTheName) {
  ui::SetupUi s;
  // Spaces and the tab at the ends go, while the space between the two words has to stay.
  s.name = "  Sky Blue \t";
  s.code = "SB";
  s.home = row("CPT");
  s.difficulty = 0;
  s.colour = {1, 2, 3};
  const auto c = setup::configuration(s);
  EXPECT_EQ(c.name, "Sky Blue");
  EXPECT_EQ(c.code, "SB");
  EXPECT_EQ(c.home_airport, row("CPT"));
  EXPECT_EQ(c.difficulty, engine::state::Difficulty::Easy);
  EXPECT_EQ(c.color, (std::array<uint8_t, 3>{1, 2, 3}));
  EXPECT_TRUE(engine::setup::validate_config(setup::configuration(ui::SetupUi{})).has_value());
}

TEST(SetupDifficulty, FiguresMatchTheCards) {
  struct Case {
    uint8_t d;
    std::string_view name, description, first;
    std::array<std::string, 4> values;
    tk_color accent;
  };
  // The four values are, in order, start reputation, demand factor, fee factor and loan rate, the
  // same order the hover text uses. Code that reads one by index, as the loan rate test does with
  // [3], depends on it.
  for (const Case& c : std::vector<Case>{
           {0, "Easy", "Forgiving", "Dash 8-400", {"25", "×1.15", "×0.90", "8.5%"}, ui::theme::POSITIVE_GREEN},
           {1, "Normal", "Balanced", "ATR 72-600", {"15", "×1.00", "×1.00", "12.5%"}, ui::theme::ACCENT_BLUE},
           {2, "Hard", "Demanding", "ATR 42-600", {"10", "×0.88", "×1.12", "16.0%"}, ui::theme::NEGATIVE_RED},
       }) {
    EXPECT_EQ(setup::difficulty_look(c.d).name, c.name);
    EXPECT_EQ(setup::difficulty_look(c.d).description, c.description);
    EXPECT_EQ(setup::difficulty_look(c.d).accent, c.accent);
    EXPECT_EQ(setup::difficulty_values(c.d), c.values);
    // The first aircraft is read from the engine's own figures, so a change there that leaves the
    // expected card behind fails here.
    const auto& f = engine::setup::difficulty_figures(setup::to_difficulty(c.d));
    EXPECT_EQ(data::aircraft::aircraft_type(f.starter).name, c.first);
  }
  EXPECT_EQ(setup::difficulty_hover(0), "Easy: start reputation 25, demand ×1.15, fees ×0.90, loan rate 8.5% (moves "
                                        "with reputation), first aircraft Dash 8-400");
}

// The card's loan rate is what the bank quotes the airline the card starts,
// so the finance screen never shows another number one screen later.
TEST(SetupDifficulty, TheCardsLoanRateIsTheBanksFirstOffer) {
  for (uint8_t d = 0; d < 3; ++d) {
    engine::setup::NewGameConfig c;
    c.name = "Rate Air";
    c.code = "RTA";
    c.home_airport = row("JNB");
    c.difficulty = setup::to_difficulty(d);
    const engine::state::GameState g = engine::state::GameState::new_game(c);
    // The quote is taken from a game that has only just been created, because the rate moves with
    // reputation and would drift from the card once play changes it.
    const auto quote = g.loan_quote(1'000'000, 365);
    ASSERT_TRUE(quote.has_value());
    // annual_rate is a fraction, so it is multiplied by 100 before formatting with one decimal: on
    // Normal 0.125 becomes "12.5%". The comparison is between texts, so the rounding has to match
    // as well.
    EXPECT_EQ(setup::difficulty_values(d)[3], engine::fmt_percent(100.0 * quote->annual_rate, 1)) << int(d);
  }
}

TEST(SetupAirport, CardTexts) {
  EXPECT_EQ(setup::airport_line(row("JNB")), "Johannesburg  ·  4,420 m runway");
  EXPECT_EQ(setup::airport_hover(row("JNB")),
            fmt::format("{} (JNB) — 21.0 M passengers a year", AIRPORTS[row("JNB")].name));
  EXPECT_EQ(setup::size_look(1).label, "Regional Airport");
  EXPECT_EQ(setup::size_look(5).label, "Mega Hub");
  // Sizes outside 1 to 5 take the nearest class, so 0 reads as 1 and 9 as 5. The pips differ at
  // the low end, where size 0 lights none.
  EXPECT_EQ(setup::size_look(0).label, "Regional Airport");
  EXPECT_EQ(setup::size_look(9).label, "Mega Hub");
  EXPECT_EQ(setup::size_look(2).colour, tk_color::from_rgb(60, 173, 180));
}

TEST(SetupTitle, SpacedTextPlacesEachCharacterAfterThePreviousOne) {
  kit_test::Harness h;
  // The probe has to be on before the frames are drawn, since the texts checked below come from
  // its log.
  ui::tk::probe::enable(*h.ctx, true);
  const ui::tk::FontId font{46.0f, ui::theme::bold()};
  const std::string text = "HALÇYRA";
  for (int i = 0; i < 3; ++i)  // the size is baked by the second frame
    h.frame([&](ui::tk::Ui& ui) { setup::spaced_text(ui.painter, 100.0f, 40.0f, text, font, ui::tk::WHITE, 5.0f); });
  const std::vector<ui::tk::probe::Text>& texts = ui::tk::probe::log(*h.ctx)->texts;
  // Seven entries after three drawn frames also show that the log holds one frame's texts, not the
  // sum of all three.
  ASSERT_EQ(texts.size(), 7u) << "one text per character, the two-byte one whole";
  EXPECT_EQ(texts[3].text, "Ç");
  // x follows where the next character should start: the right edge of the previous one plus the
  // spacing of 5, beginning at the 100 passed to spaced_text.
  float x = 100.0f;
  for (const ui::tk::probe::Text& t : texts) {
    EXPECT_FLOAT_EQ(t.rect.min.x, x) << t.text;
    EXPECT_FLOAT_EQ(t.rect.min.y, 40.0f) << t.text;
    x = t.rect.max.x + 5.0f;
  }
}

TEST(SetupFrame, AsksForARepaintEvery33Milliseconds) {
  kit_test::Harness h;
  h.screen = ui::tk::Rect::from_xyxy(0, 0, 1600, 960);
  ui::UiState st;
  st.setup.saves_listed = true;  // no folder is read
  std::optional<engine::state::GameState> got;
  // Once the layout has come to rest, the animation's own request is what remains.
  ui::tk::FrameOutput out;
  for (int i = 0; i < 120; ++i) {
    out = h.frame([&](ui::tk::Ui& ui) { got = setup::show(ui, st); });
    // While the layout settles a frame may ask for an earlier repaint, so inside the loop 33
    // milliseconds is only an upper bound. The exact value is checked on the last of the 120
    // frames.
    EXPECT_LE(out.repaint_after, 0.033 + 1e-9);
  }
  EXPECT_NEAR(out.repaint_after, 0.033, 1e-9);
  EXPECT_FALSE(got.has_value()) << "no input, no game";
}

}  // namespace

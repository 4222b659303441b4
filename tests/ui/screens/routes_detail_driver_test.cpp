// The route detail driven as a player drives it: the first frame, a dragged
// and a typed fare, the three pricing buttons, another card, the direction
// selector, the jump to Flight Operations, closing a route, and a game change.
#include "../driver.hpp"
#include "body_text.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "data/airports.hpp"
#include "engine/demand.hpp"
#include "engine/format.hpp"
#include "engine/progression.hpp"
#include "engine/setup.hpp"
#include "engine/state.hpp"
#include "engine/text.hpp"
#include "ui/screens/hq_cards.hpp"
#include "ui/screens/routes.hpp"
#include "ui/game_widgets/route_art.hpp"
#include "ui/screens/routes_detail.hpp"
#include "ui/screens/routes_plan.hpp"
#include "ui/kit/kit_inputs.hpp"
#include "ui/shell/dialog.hpp"
#include "ui/tk/cursor.hpp"

namespace {

using engine::state::FlightStatus;
using engine::state::GameState;
using engine::state::NoteLevel;
using engine::state::Prices;
using ui::Screen;
using ui::test::Driver;
using ui::test::Find;
using ui::test::Kind;
using ui::test::Options;

// Tall enough for the whole detail to stand in view.
constexpr Options TALL{.width = 1600, .height = 2600};

// Read-only view of the screen's own state. Tests look at it through here and change it by
// clicking, so the real input path is exercised.
const ui::RoutesUi& routes(Driver& d) { return d.ui().routes; }

// Throws if no route is selected, so a test that lost its selection stops here instead of carrying
// on with a made-up id.
uint32_t selected(Driver& d) { return routes(d).selected_route.value(); }

// Returns a reference into the game, which shows later changes and dies with the route. A test
// that compares before and after must copy it into a Prices value first.
const Prices& stored(Driver& d) { return d.game().route_by_id(selected(d))->prices; }

// The unsaved prices are kept together with the id of the route they belong to. Checking the id
// here makes each use also prove that the edit was not left over from another route.
Prices edit(Driver& d) {
  EXPECT_TRUE(routes(d).route_price_edit.has_value());
  EXPECT_EQ(routes(d).route_price_edit->first, selected(d));
  return routes(d).route_price_edit->second;
}

// Visible texts that start (or end) with a piece.
std::vector<std::string> texts_with(const Driver& d, std::string_view piece, bool at_end = false) {
  // Keeps the drawing order, so two results taken before and after a change can be compared as
  // whole lists.
  std::vector<std::string> out;
  for (const std::string& t : d.texts()) {
    if (at_end ? t.ends_with(piece) : t.starts_with(piece)) out.push_back(t);
  }
  return out;
}

// The pricing rows' "Bookings at this price" captions drawn, in view or not.
std::size_t bookings_captions(const Driver& d) {
  // Goes through the probe's raw log, which also holds texts scrolled out of view, and ignores
  // case because captions may be drawn in capitals.
  std::size_t n = 0;
  for (const ui::tk::probe::Text& t : d.probe().texts)
    if (engine::text::to_lower(t.text) == "bookings at this price") ++n;
  return n;
}

// The demand panel's figures: the texts between its direction selector and its note.
std::vector<std::string> demand_texts(const Driver& d) {
  const std::vector<std::string> t = d.texts();
  const auto note = std::find(t.begin(), t.end(), "Outline: whole market. Lit: captured at the prices above.");
  EXPECT_NE(note, t.end());
  // Walks back from the note to the nearest text containing " - ", which is the selector's last
  // direction. That text is part of the result and the note is not. Rewording the note or changing
  // the separator breaks this search.
  auto start = note;
  while (start != t.begin() && start->find(" - ") == std::string::npos) --start;
  return {start, note};
}

// Sliders are told apart by their order on the screen: 0 to 2 are economy, business and first,
// matching the index in Prices::pax, and 3 is cargo.
ui::test::Widget slider(const Driver& d, std::size_t row) {
  return d.find("price_slider", {.kind = Kind::Slider, .index = row});
}

// The boxes are picked by kind and position, in the same row order as the sliders. A row that has
// no box throws through at().
ui::test::Widget number_box(const Driver& d, std::size_t row) {
  return d.find_all("", {.kind = Kind::Number}).at(row);
}

// Presses at the middle of the economy slider and moves sideways by this many points. Positive
// values raise the fare. The slider must be in view, so tests in short windows have to scroll
// first.
void drag_economy(Driver& d, float by) {
  const ui::tk::Rect r = slider(d, 0).rect;
  d.drag(r.center(), r.center() + ImVec2(by, 0.0f));
}

// Counts boarding and departed flights as well as those in flight, so it is wider than its name.
// The closing tests depend on this, as they wait for it to turn false before expecting a route to
// close.
bool airborne(const GameState& g, uint32_t route_id) {
  return std::any_of(g.flights.begin(), g.flights.end(), [&](const engine::state::Flight& f) {
    return f.route_id == route_id &&
           (f.status == FlightStatus::Boarding || f.status == FlightStatus::Departed ||
            f.status == FlightStatus::InFlight);
  });
}

// Runs the game in 10-minute steps until the route's flights are (or are not) airborne.
bool wait_until(Driver& d, uint32_t route_id, bool want_airborne) {
  // 6 steps an hour for 3 days makes 432 steps. The state is checked before the clock moves, so
  // nothing advances if it already holds. After a false return the game is three days further on.
  for (int i = 0; i < 6 * 24 * 3; ++i) {
    if (airborne(d.game(), route_id) == want_airborne) return true;
    d.advance_minutes(10);
  }
  return false;
}

// The close dialog's rectangle, used to limit a search to the dialog: its confirm button has the
// same label as the panel's "Close route" button. Without a dialog the test is marked failed and
// the search covers everything.
ui::tk::Rect dialog(Driver& d) {
  const std::optional<ui::tk::Rect> r = ui::dialogs::dialog_rect(d.ctx(), "close_route");
  EXPECT_TRUE(r.has_value());
  return r.value_or(ui::tk::Rect::everything());
}

}  // namespace

TEST(RouteDetail, FirstFrameShowsTheStoredPricesWithNothingUnsaved) {
  // Three layouts: the tall window, the default one and the compact one at 1099 wide. The shorter
  // ones may leave the buttons below the view, hence hidden_ok in the searches.
  for (const Options o : {TALL, Options{}, Options{.width = 1099, .height = 900}}) {
    Driver d = Driver::demo(o);
    d.click("Routes");
    ASSERT_FALSE(routes(d).route_planner_open);
    EXPECT_EQ(edit(d), stored(d)) << o.width;
    EXPECT_FALSE(d.sees_text("Unsaved")) << o.width;
    // With nothing edited, Apply and Reset have nothing to act on and are disabled. Apply
    // recommended does not depend on an edit, so it stays enabled.
    EXPECT_FALSE(d.find("Apply prices", {.kind = Kind::Button, .hidden_ok = true}).enabled);
    EXPECT_FALSE(d.find("Reset", {.kind = Kind::Button, .hidden_ok = true}).enabled);
    EXPECT_TRUE(d.find("Apply recommended", {.kind = Kind::Button, .hidden_ok = true}).enabled);
    EXPECT_TRUE(d.toasts().empty());
    EXPECT_FALSE(ui::dialogs::any_open(d.ctx()));
  }
  Driver d = Driver::demo(TALL);
  d.click("Routes");
  for (const char* line : {"Outline: whole market. Lit: captured at the prices above.", "Flights flown",
                           "Open flight operations", "Removes schedules and unflown flights."}) {
    EXPECT_TRUE(d.sees_text(line)) << line;
  }
  // The expected badge comes from the same function the screen's helpers offer, fed with the
  // game's current competitors, so the test does not depend on how many the demo has.
  EXPECT_TRUE(d.sees_text(ui::routes::competitor_badge(d.game().route_competitors(selected(d)))));
  EXPECT_EQ(d.find_all("price_slider", {.kind = Kind::Slider}).size(), 4u);
  EXPECT_EQ(texts_with(d, "profit ").size(), 1u) << "the demo owns aircraft: a per-flight line";
  d.png("first_frame");
}

// The demand panel's note points at the prices it is computed from: the
// pricing editor's sliders stand above it, at every size.
TEST(RouteDetail, TheDemandNoteSaysWhereThePricesAre) {
  for (const Options o : {TALL, Options{}, Options{.width = 1099, .height = 900}}) {
    SCOPED_TRACE(int(o.height));
    Driver d = Driver::demo(o);
    d.click("Routes");
    const std::string note = "Outline: whole market. Lit: captured at the prices above.";
    std::optional<ui::tk::Rect> at;
    // Searches the raw log, since in the shorter windows the note can lie below the visible part
    // and still have a position to compare.
    for (const ui::tk::probe::Text& t : d.probe().texts)
      if (t.text == note) at = t.rect;
    ASSERT_TRUE(at.has_value()) << "the note is not drawn";
    // Screen y grows downward, so a slider is above the note when its lower edge is smaller than
    // the note's upper edge. Sliders scrolled out of view are compared too.
    for (const ui::test::Widget& w : d.find_all("price_slider", {.kind = Kind::Slider, .hidden_ok = true}))
      EXPECT_LT(w.rect.max.y, at->min.y) << "a price below the note";
    EXPECT_FALSE(d.sees_text("prices below"));
  }
}

// A new airline's passenger aircraft books no cargo until the feature opens:
// the cargo row says so and when that changes, and the per-flight figures
// count no cargo, so they are what the first flights book. Opened, the row
// shows its bookings like the others.
TEST(RouteDetail, ACargoHoldThatBooksNothingYetSaysWhyAndWhen) {
  engine::setup::NewGameConfig c;
  c.name = "Spree Air";
  c.code = "SPR";
  c.home_airport = data::airports::airport_index("BER").value();
  c.difficulty = engine::state::Difficulty::Easy;
  for (const Options o : {TALL, Options{}, Options{.width = 1099, .height = 900}}) {
    SCOPED_TRACE(int(o.width));
    Driver d = Driver::new_game(c, o);
    d.click("Routes");
    ASSERT_TRUE(routes(d).selected_route.has_value());
    // Asks the game for the feature and keeps the refusal's text, which is compared with the
    // preview's lock below. This works because a new airline does not have cargo yet.
    const std::string lock = d.game().require(engine::design::Feature::Cargo).error();
    // Brings the pricing panel into view, which the shorter windows need. The button is disabled
    // while nothing is edited, so the search has to accept that.
    d.scroll_to("Apply prices", {.kind = Kind::Button, .disabled_ok = true});
    EXPECT_TRUE(d.sees_text("Cargo is locked.")) << lock;
    EXPECT_EQ(bookings_captions(d), 3u) << "no bookings bar on the cargo row";
    const std::optional<ui::routes::PreviewAircraft> preview = ui::routes::preview_aircraft(d.game(), selected(d));
    ASSERT_TRUE(preview.has_value());
    EXPECT_EQ(preview->cargo_lock, lock);
    const engine::state::Route& r = *d.game().route_by_id(selected(d));
    // Repeats the panel's estimate from the same aircraft type, cabin and edited prices. The
    // profit line must then match to the rounded figure, which proves that no cargo income slipped
    // into it.
    const auto est = d.game().route_estimate(r.origin, r.dest, preview->code, preview->cabin, edit(d));
    EXPECT_EQ(est.cargo_kg, 0u);
    const auto per = ui::routes::per_flight(est.econ);
    EXPECT_TRUE(d.sees_text(fmt::format("profit {}", engine::fmt_money_signed_rounded(per.profit))));
    d.png(fmt::format("cargo_locked_{}", int(o.width)));

    // Cargo needs both the airline's level and the research, so the two are set directly on the
    // running game. Settling afterwards lets the open screen redraw from the changed state.
    d.game().airline.xp = engine::progression::level_threshold(4);
    d.game().research.levels[static_cast<std::size_t>(engine::state::ResearchArea::Cargo)] = 1;
    d.settle();
    EXPECT_FALSE(d.sees_text("Cargo is locked."));
    EXPECT_EQ(bookings_captions(d), 4u);
  }
}

// The demo's aircraft have no First seats: the First fare is shown dimmed and
// takes no drag, while the other rows still do.
TEST(RouteDetail, AClassWithoutSeatsOffersNoFareToSet) {
  for (const Options o : {TALL, Options{.width = 1099, .height = 900}}) {
    Driver d = Driver::demo(o);
    d.click("Routes");
    const std::optional<ui::routes::PreviewAircraft> preview = ui::routes::preview_aircraft(d.game(), selected(d));
    ASSERT_TRUE(preview.has_value());
    // Takes the First seats out of the whole fleet, so the test holds whatever cabins the demo
    // comes with and whichever aircraft is used for the preview.
    for (engine::state::Aircraft& a : d.game().aircraft) a.cabin.f = 0;
    d.settle();
    EXPECT_FALSE(slider(d, 2).enabled) << o.width;
    EXPECT_TRUE(slider(d, 0).enabled) << o.width;
    EXPECT_TRUE(d.find("price_slider", {.kind = Kind::Slider, .index = 3, .hidden_ok = true}).enabled)
        << o.width << ": cargo";
    // The fare is remembered before the drag and compared exactly afterwards: a disabled slider
    // must not even round it, and no unsaved mark may appear.
    const double first = edit(d).pax[2];
    const ui::tk::Rect r = slider(d, 2).rect;
    d.drag(r.center(), r.center() + ImVec2(80.0f, 0.0f));
    EXPECT_EQ(edit(d).pax[2], first) << o.width;
    EXPECT_FALSE(d.sees_text("Unsaved")) << o.width;
    d.png(fmt::format("first_not_offered_{}", int(o.width)));
  }
}

// The one visible text that starts with this (case ignored).
ui::tk::probe::Text text_starting(const Driver& d, std::string_view start) {
  // The cast to unsigned char is needed because toupper is undefined for negative values, which
  // the bytes of non-ASCII characters can be where char is signed.
  auto upper = [](std::string_view s) {
    std::string u(s);
    for (char& c : u) c = char(std::toupper(static_cast<unsigned char>(c)));
    return u;
  };
  // The read-out cards over the map ("Flights today") are not the screen's.
  const auto on_card = [&](const std::string& text) {
    // Only the cards' titles matter here, so they are built from an empty game state instead of
    // the one on the screen.
    for (const ui::hq_cards::Card& c : ui::hq_cards::cards(engine::state::GameState{}))
      if (upper(text) == upper(c.title)) return true;
    return false;
  };
  std::vector<ui::tk::probe::Text> found;
  for (const ui::tk::probe::Text& t : d.probe().texts)
    if (t.visible.is_positive() && upper(t.text).starts_with(upper(start)) && !on_card(t.text)) found.push_back(t);
  // A count other than one fails the test under the searched text. With no match an empty text is
  // returned so the caller can go on to its own checks.
  EXPECT_EQ(found.size(), 1u) << start;
  return found.empty() ? ui::tk::probe::Text{} : found.front();
}

TEST(RouteDetail, AKeyFigureCaptionStopsShortOfTheNextTilesIcon) {
  struct Case {
    Options window;
    bool whole;  // the caption keeps every word
  };
  for (const Case c : {Case{{.width = 1600, .height = 960}, true}, Case{{.width = 1099, .height = 900}, true},
                       Case{{.width = 860, .height = 640}, false}}) {
    SCOPED_TRACE(c.window.width);
    Driver d = Driver::demo(c.window);
    d.click("Routes");
    const ui::tk::probe::Text flights = text_starting(d, "Flights");
    const ui::tk::probe::Text profit = text_starting(d, "7-day profit");
    // The horizontal comparison below means something only while both tiles stand in one row, so
    // this is a precondition and ends the test if the tiles wrap.
    ASSERT_NEAR(flights.rect.center().y, profit.rect.center().y, 1.0f) << "the two share a row";
    // The profit caption's icon and its gap stand just left of its text.
    EXPECT_LE(flights.rect.max.x, profit.rect.min.x - ui::routes::KPI_CAPTION_SPARE);
    // The caption may be drawn in capitals or as written, and either counts as whole. At 860 wide
    // it must be shortened and end in an ellipsis, not run under the next icon.
    EXPECT_EQ(flights.text == "FLIGHTS / 7 DAYS" || flights.text == "Flights / 7 days", c.whole) << flights.text;
    if (!c.whole) {
      EXPECT_TRUE(flights.text.ends_with("…")) << flights.text;
    }
  }
}

TEST(RouteDetail, DraggingTheEconomySliderMakesAWholeUnsavedFareThatThePanelsFollow) {
  Driver d = Driver::demo(TALL);
  d.click("Routes");
  // Copies of the prices and of the three groups of figures before the drag. The later checks need
  // only that they differ, not what the new values are.
  const Prices before = stored(d);
  const std::vector<std::string> profit_before = texts_with(d, "profit ");
  const std::vector<std::string> rows_before = texts_with(d, " / flight", true);
  const std::vector<std::string> demand_before = demand_texts(d);
  ASSERT_FALSE(rows_before.empty());

  drag_economy(d, 60.0f);
  const Prices e = edit(d);
  EXPECT_EQ(e.pax[0], std::round(e.pax[0])) << "the slider gives whole fares";
  // The half guards against a pass through rounding alone: the fare must really have gone up, not
  // just been rounded to a whole number.
  EXPECT_GT(e.pax[0], before.pax[0] + 0.5);
  EXPECT_EQ(e.pax[1], before.pax[1]);
  // The drag changes the screen's edit and not the route. The game keeps its prices until one of
  // the apply buttons is pressed.
  EXPECT_EQ(stored(d), before) << "nothing is stored before Apply";
  EXPECT_TRUE(d.sees_text("Unsaved"));
  EXPECT_TRUE(d.find("Apply prices", {.kind = Kind::Button}).enabled);
  EXPECT_TRUE(d.find("Reset", {.kind = Kind::Button}).enabled);
  EXPECT_NE(texts_with(d, "profit "), profit_before);
  EXPECT_NE(texts_with(d, " / flight", true), rows_before);
  EXPECT_NE(demand_texts(d), demand_before);
  // The edited fare is whole, so this format prints no decimals, as the box does. It shows that
  // slider and box work on the same value.
  EXPECT_EQ(number_box(d, 0).value, fmt::format("{}", e.pax[0]));
  d.png("price_dragged");

  // Far to the left the slider stops at its own bottom; the fare stays within the box's range.
  drag_economy(d, -2000.0f);
  const ui::routes::PriceRow row = ui::routes::price_row(d.game().route_price_guide(selected(d)), 0);
  EXPECT_GE(edit(d).pax[0], row.box_min());
  // The slider's bottom need not be a whole fare, while the slider gives whole ones, so up to 1
  // above it is accepted.
  EXPECT_LE(edit(d).pax[0], row.slider_min() + 1.0);
}

TEST(RouteDetail, TypedFaresAreHeldToTheRangeAndGarbageIsIgnored) {
  Driver d = Driver::demo(TALL);
  d.click("Routes");
  // The guide is taken before typing, as the source of the limits that the typed values are
  // compared with.
  const ui::routes::PriceGuide g = d.game().route_price_guide(selected(d));
  const ui::routes::PriceRow row = ui::routes::price_row(g, 0);

  d.click_at(number_box(d, 0).rect.center());
  d.type("999999");
  d.press(ui::tk::Key::Enter);
  d.settle();
  // Rebuilds the economy box's range with no decimals and runs the typed number through the same
  // clamp the widget library offers. The expected fare then includes the rounding, which a bare
  // box_max() might not.
  const ui::hud::DragNumber range{.min = row.box_min(), .max = row.box_max(), .decimals = 0};
  EXPECT_DOUBLE_EQ(edit(d).pax[0], ui::hud::clamp_number(999999.0, range)) << "held at three times the advice";
  EXPECT_LE(edit(d).pax[0], row.box_max());
  EXPECT_TRUE(d.sees_text("Unsaved"));

  // The fare held at the limit is the starting point here. Text that is no number must leave it as
  // it was, not turn it into zero or the minimum.
  const double held = edit(d).pax[0];
  d.click_at(number_box(d, 0).rect.center());
  d.type("abc");
  d.press(ui::tk::Key::Enter);
  d.settle();
  EXPECT_EQ(edit(d).pax[0], held);

  // The cargo box keeps cents.
  d.click_at(number_box(d, ui::routes::CARGO_ROW).rect.center());
  // 7.25 is clamped to the cargo row's range first, so the typed value is accepted as it is
  // whatever the route's advice is. Two decimals are typed because this box, unlike the fares,
  // works in cents.
  const double cargo = std::clamp(7.25, ui::routes::price_row(g, 3).box_min(), ui::routes::price_row(g, 3).box_max());
  d.type(fmt::format("{:.2f}", cargo));
  d.press(ui::tk::Key::Enter);
  d.settle();
  EXPECT_DOUBLE_EQ(edit(d).cargo, cargo);
}

TEST(RouteDetail, ApplyStoresTheEditAndStartsAgainFromTheStoredPrices) {
  Driver d = Driver::demo(TALL);
  d.click("Routes");
  drag_economy(d, 60.0f);
  // A copy from before the click: applying restarts the edit, so the dragged fare could not be
  // read from it afterwards as an independent value.
  const Prices wanted = edit(d);
  d.click("Apply prices");
  ASSERT_FALSE(d.toasts().empty());
  EXPECT_EQ(d.toasts().back(), "Prices updated.");
  EXPECT_EQ(d.ui().toasts.back().level, NoteLevel::Success);
  EXPECT_EQ(stored(d).pax[0], wanted.pax[0]);
  // Comparing all prices and not just the dragged one shows that the edit was taken afresh from
  // the route.
  EXPECT_EQ(edit(d), stored(d)) << "the edit restarts from what the engine stored";
  EXPECT_FALSE(d.sees_text("Unsaved"));
  EXPECT_FALSE(d.find("Apply prices", {.kind = Kind::Button}).enabled);
}

TEST(RouteDetail, ApplyRecommendedStoresTheRoundedAdvice) {
  Driver d = Driver::demo(TALL);
  d.click("Routes");
  // An edit is made first, so the test also shows that the recommended prices replace an unsaved
  // fare and are not merged with it.
  drag_economy(d, 80.0f);
  const ui::routes::PriceGuide g = d.game().route_price_guide(selected(d));
  d.click("Apply recommended");
  EXPECT_EQ(d.toasts().back(), "Recommended prices applied.");
  // The expected prices go through recommended_prices, which does the rounding. The raw guide may
  // hold fractions that are not what gets stored.
  const Prices want = ui::routes::recommended_prices(g);
  for (std::size_t c = 0; c < 3; ++c) EXPECT_EQ(stored(d).pax[c], want.pax[c]) << c;
  EXPECT_DOUBLE_EQ(stored(d).cargo, want.cargo);
  EXPECT_EQ(edit(d), stored(d));
  EXPECT_FALSE(d.sees_text("Unsaved"));
}

TEST(RouteDetail, ResetDropsTheEdit) {
  Driver d = Driver::demo(TALL);
  d.click("Routes");
  const Prices before = stored(d);
  drag_economy(d, 60.0f);
  ASSERT_TRUE(d.sees_text("Unsaved"));
  d.click("Reset");
  // Resetting puts the stored prices back into the edit. As nothing in the game changes, there is
  // no toast to report it.
  EXPECT_EQ(edit(d), before);
  EXPECT_EQ(stored(d), before);
  EXPECT_FALSE(d.sees_text("Unsaved"));
  EXPECT_TRUE(d.toasts().empty());
}

TEST(RouteDetail, AnotherCardDropsTheEdit) {
  Driver d = Driver::demo(TALL);
  d.click("Routes");
  const uint32_t first = selected(d);
  const Prices first_prices = stored(d);
  drag_economy(d, 60.0f);
  const auto rows = ui::routes::sorted_routes(d.game());
  // Takes the last card in the list's order. The assertion on its id makes sure the demo has a
  // second route, without which the click would not change anything.
  const engine::state::Route* other = rows.back().first;
  ASSERT_NE(other->id, first);
  d.click(ui::routes::card_title(*other), {.kind = Kind::Card});
  EXPECT_EQ(selected(d), other->id);
  EXPECT_EQ(edit(d), other->prices);
  EXPECT_FALSE(d.sees_text("Unsaved"));
  d.click(ui::routes::card_title(*d.game().route_by_id(first)), {.kind = Kind::Card});
  // Going back does not revive the old edit: it was dropped on leaving, and a new one starts from
  // the route's stored prices.
  EXPECT_EQ(edit(d), first_prices) << "the unsaved fare of the first route is gone";
}

TEST(RouteDetail, TheDirectionSelectorReversesThePairAndStaysForOtherRoutes) {
  Driver d = Driver::demo(TALL);
  d.click("Routes");
  const engine::state::Route& r = *d.game().route_by_id(selected(d));
  const std::string out = fmt::format("{} - {}", ui::routes::airport_code(r.origin), ui::routes::airport_code(r.dest));
  const std::string back = fmt::format("{} - {}", ui::routes::airport_code(r.dest), ui::routes::airport_code(r.origin));
  EXPECT_EQ(routes(d).route_demand_dir, 0);
  EXPECT_TRUE(d.find(out, {.kind = Kind::Segment}).selected);
  d.click(back, {.kind = Kind::Segment});
  EXPECT_EQ(routes(d).route_demand_dir, 1);
  EXPECT_TRUE(d.find(back, {.kind = Kind::Segment}).selected);
  // The bars read the reversed pair; the cargo market is the same both ways.
  const uint32_t today = uint32_t(d.game().minute / 1440);
  const auto market = d.game().market_demand(r.dest, r.origin, today);
  // Origin and destination are swapped as in the market call, while competition, prices and
  // popularity stay those of the route. The stored prices can be used because nothing has been
  // edited in this test.
  const auto captured =
      d.game().captured_demand_between(r.dest, r.origin, today, r.competitor_delta, r.prices, r.popularity);
  const std::vector<std::string> shown = demand_texts(d);
  // Economy and business figures of the reversed pair, market and captured. They are formatted by
  // the function the bars use, so they can be searched for word for word.
  for (const double v : {market[0], market[1], captured[0], captured[1]}) {
    const std::string figure = ui::routes::art::bar_figure(v, "");
    EXPECT_NE(std::find(shown.begin(), shown.end(), figure), shown.end()) << figure;
  }
  const std::string cargo = ui::routes::art::bar_figure(engine::demand::cargo_base(r.origin, r.dest, r.distance_km), "kg");
  EXPECT_NE(std::find(shown.begin(), shown.end(), cargo), shown.end()) << cargo;

  const auto rows = ui::routes::sorted_routes(d.game());
  d.click(ui::routes::card_title(*rows.back().first), {.kind = Kind::Card});
  // The direction belongs to the screen and not to a route: picking another card keeps it, unlike
  // the price edit, which is dropped.
  EXPECT_EQ(routes(d).route_demand_dir, 1);
}

TEST(RouteDetail, OpenFlightOperationsAsksForTheOpsScreen) {
  Driver d = Driver::demo(TALL);
  d.click("Routes");
  d.click("Open flight operations");
  EXPECT_EQ(d.open_screen(), Screen::Ops);
}

TEST(RouteDetail, AssignedAircraftRowsAndBadge) {
  Driver d = Driver::demo(TALL);
  d.click("Routes");
  // The assigned aircraft are worked out from the schedules and not from the fleet, which is what
  // the sold aircraft case below relies on.
  const std::vector<uint32_t> ids = ui::routes::assigned_aircraft(d.game().schedules, selected(d));
  ASSERT_FALSE(ids.empty());
  for (const uint32_t id : ids) {
    EXPECT_TRUE(d.has(d.game().aircraft_by_id(id)->registration, {.kind = Kind::Row})) << id;
  }
  EXPECT_EQ(texts_with(d, " / flight", true).size(), ids.size());
  // A sold aircraft's row goes; the badge still counts it.
  const std::size_t count = ids.size();
  // Removes the aircraft but leaves its schedule entries. The row needs the aircraft itself and
  // goes, while the badge counts the ids found in the schedules and keeps its number.
  std::erase_if(d.game().aircraft, [&](const engine::state::Aircraft& a) { return a.id == ids.front(); });
  d.frame();
  EXPECT_EQ(texts_with(d, " / flight", true).size(), count - 1);
  EXPECT_TRUE(d.sees_text(fmt::format("{}", count)));
}

TEST(RouteDetail, CloseRouteCancelledClosesNothing) {
  Driver d = Driver::demo(TALL);
  d.click("Routes");
  const uint32_t id = selected(d);
  d.click("Close route", {.kind = Kind::Button});
  // Pressing the button only records which route is waiting to be closed. That pending id goes
  // with the open dialog, and the route itself is untouched until the dialog is confirmed.
  EXPECT_EQ(routes(d).route_to_close, id);
  EXPECT_TRUE(ui::dialogs::any_open(d.ctx()));
  EXPECT_TRUE(d.sees_text(fmt::format(
      "Close {}? Its schedules and unflown flights are removed. Aircraft stay in your fleet.",
      ui::routes::close_label(d.game(), id))));
  d.png("close_dialog");
  // The search is limited to the dialog's rectangle, so a button of the panel behind it cannot be
  // hit.
  d.click("Cancel", {.kind = Kind::Button, .within = dialog(d)});
  EXPECT_FALSE(routes(d).route_to_close.has_value());
  EXPECT_NE(d.game().route_by_id(id), nullptr);
  EXPECT_TRUE(d.toasts().empty());

  // Opens the dialog a second time to try the keyboard's way out, which must clear the pending id
  // just like the Cancel button.
  d.click("Close route", {.kind = Kind::Button});
  d.press(ui::tk::Key::Escape);
  EXPECT_FALSE(routes(d).route_to_close.has_value());
  EXPECT_NE(d.game().route_by_id(id), nullptr);
  EXPECT_TRUE(d.toasts().empty());
  EXPECT_EQ(d.open_screen(), Screen::Routes) << "Escape answered the dialog, it did not close the screen";
}

TEST(RouteDetail, CloseRouteIsRefusedInTheAirAndDoneOnTheGround) {
  Driver d = Driver::demo(TALL);
  d.click("Routes");
  const uint32_t id = selected(d);
  // The label is built from the route, so it has to be taken now: once the route is closed there
  // is nothing left to look it up from.
  const std::string label = ui::routes::close_label(d.game(), id);
  ASSERT_TRUE(wait_until(d, id, true)) << "a flight of the route takes off within three days";
  d.click("Close route", {.kind = Kind::Button});
  // Asks the engine directly while the dialog is open. The call is refused because a flight is
  // under way, so it changes nothing and the dialog's own attempt gets the same answer.
  const std::string refusal = d.game().close_route(id).error();  // the engine's own words
  d.click("Close route", {.kind = Kind::Button, .within = dialog(d)});
  ASSERT_FALSE(d.toasts().empty());
  EXPECT_EQ(d.toasts().back(), refusal);
  EXPECT_EQ(d.ui().toasts.back().level, NoteLevel::Warning);
  EXPECT_NE(d.game().route_by_id(id), nullptr);
  // The pending id is cleared after a refusal too, so the dialog closes and the player has to ask
  // again.
  EXPECT_FALSE(routes(d).route_to_close.has_value());

  ASSERT_TRUE(wait_until(d, id, false));
  // The refusal's toast may still lie over the panel's foot, as it would for
  // a player: clicked away first.
  for (int i = 0; i < 5 && d.has("", {.kind = Kind::Toast}); ++i)
    d.click_at(d.find_all("", {.kind = Kind::Toast}).front().visible.center());
  // Same two clicks as before, now with no flight of the route boarding, departed or in flight, so
  // the engine agrees to close it.
  d.click("Close route", {.kind = Kind::Button});
  d.click("Close route", {.kind = Kind::Button, .within = dialog(d)});
  EXPECT_EQ(d.toasts().back(), fmt::format("{} closed.", label));
  EXPECT_EQ(d.ui().toasts.back().level, NoteLevel::Success);
  EXPECT_EQ(d.game().route_by_id(id), nullptr);
  ASSERT_TRUE(routes(d).selected_route.has_value());
  // The selection must not keep the id of the closed route. It moves to the route that best_route
  // picks from those remaining.
  EXPECT_EQ(selected(d), ui::routes::best_route(d.game())->id);
}

TEST(RouteDetail, LoadingAGameWithTheSameRouteIdShowsNoEditAndNoDialog) {
  Driver d = Driver::demo(TALL);
  d.click("Routes");
  drag_economy(d, 60.0f);
  d.click("Close route", {.kind = Kind::Button});
  ASSERT_TRUE(routes(d).route_to_close.has_value());
  d.press(ui::tk::Key::Escape);
  d.ui().routes.route_to_close = selected(d);  // still pending as the other game loads

  // A copy of the running game has the same route ids, so comparing ids cannot reveal that the
  // game has changed. The edit and the pending close must be dropped because a game was installed.
  GameState next = d.game();
  d.app().install_game(std::move(next));
  d.click("Routes");
  ASSERT_EQ(d.open_screen(), Screen::Routes);
  d.settle();
  EXPECT_FALSE(d.sees_text("Unsaved"));
  EXPECT_FALSE(ui::dialogs::any_open(d.ctx()));
  // A new edit exists once the screen is open again, taken from the installed game's stored prices
  // and not from the fare dragged earlier.
  EXPECT_EQ(edit(d), stored(d));
}

TEST(RouteDetail, AFleetWithoutAircraftPreviewsNothing) {
  Driver d = Driver::demo(TALL);
  // Schedules and flights refer to aircraft by id, so they are cleared together with the fleet and
  // nothing points to an aircraft that is gone.
  d.game().schedules.clear();
  d.game().flights.clear();
  d.game().aircraft.clear();
  d.click("Routes");
  // The hint appears once per pricing row, four in total. The seats line below belongs to the
  // three passenger classes only, as cargo shows its hold in kilograms.
  EXPECT_EQ(texts_with(d, "buy an aircraft to preview").size(), 4u);
  EXPECT_TRUE(texts_with(d, "profit ").empty());
  EXPECT_EQ(texts_with(d, "0 seats").size(), 3u);
  EXPECT_TRUE(d.sees_text("0 kg hold"));
  EXPECT_TRUE(d.sees_text("No aircraft flies this route yet. Schedule one in Flight Ops."));
  d.png("no_aircraft");
}

// The compact window gives the detail its wide column: figures abreast,
// demand and statistics side by side, each control on one line.
TEST(RouteDetail, CompactWindowLaysThePanelsOutWide) {
  Driver d = Driver::demo({.width = 1099, .height = 2400});
  d.click("Routes");
  ASSERT_EQ(d.open_screen(), Screen::Routes);
  const ui::tk::Rect s0 = slider(d, 0).rect;
  const ui::tk::Rect box0 = number_box(d, 0).rect;
  // Equal centres within a point mean one line. In the compact window the slider, then the number
  // box, fit beside each other.
  EXPECT_NEAR(s0.center().y, box0.center().y, 1.0f) << "slider and box share a line";
  EXPECT_LT(s0.max.x, box0.min.x);
  const ui::test::Widget apply = d.find("Apply prices", {.kind = Kind::Button});
  const ui::test::Widget recommended = d.find("Apply recommended", {.kind = Kind::Button});
  EXPECT_NEAR(apply.rect.center().y, recommended.rect.center().y, 1.0f);
  drag_economy(d, 50.0f);
  EXPECT_TRUE(d.sees_text("Unsaved"));
  d.png("compact_dragged");

  // Side panel: the same detail at its narrow minimum keeps every box inside the column.
  Driver side = Driver::demo(TALL);
  side.click("Routes");
  // The clip rectangle of a button known to be in the detail serves as the column's bounds.
  // Buttons with the same clip belong to that column, and the rest of the screen's buttons are
  // skipped by it.
  const ui::tk::Rect panel = side.find("Apply recommended", {.kind = Kind::Button}).clip;
  for (const ui::test::Widget& w : side.find_all("", {.kind = Kind::Button})) {
    if (!(w.clip == panel)) continue;  // only the detail's own column
    EXPECT_LE(w.rect.max.x, panel.max.x + 0.5f) << w.label;
  }
  for (std::size_t row = 0; row < ui::routes::PRICE_ROWS; ++row) {
    EXPECT_LE(number_box(side, row).rect.max.x, panel.max.x + 0.5f) << row;
    // Staying inside the column must not be reached by squeezing the box: at least 90 wide leaves
    // the fare readable.
    EXPECT_GE(number_box(side, row).rect.width(), 90.0f) << row;
  }
}

TEST(RouteDetail, ThePointerOverASliderIsAHand) {
  Driver d = Driver::demo(TALL);
  d.click("Routes");
  // Business: the route's aircraft seat it (the demo's have no First seats,
  // whose slider takes no pointer).
  d.move_to(slider(d, 1).rect.center());
  // The pointer's shape is decided while a frame is drawn, so a frame has to run after the move
  // before the icon is read.
  d.frame();
  EXPECT_EQ(ui::tk::cursor_icon(d.ctx()), ui::tk::CursorIcon::PointingHand);
  // A click on the track (no drag) sets the fare under the pointer.
  const ui::tk::Rect r = slider(d, 1).rect;
  const ui::routes::PriceRow row = ui::routes::price_row(d.game().route_price_guide(selected(d)), 1);
  // The track's usable part ends SLIDER_INSET before the widget's edge, so this point stands for
  // the slider's highest fare. The result is that maximum rounded to a whole number.
  d.click_at(ImVec2(r.max.x - ui::routes::art::SLIDER_INSET, r.center().y));
  EXPECT_EQ(edit(d).pax[1], std::round(row.slider_max()));
  // No hand over a fare that is not offered.
  d.move_to(slider(d, 2).rect.center());
  d.frame();
  EXPECT_NE(ui::tk::cursor_icon(d.ctx()), ui::tk::CursorIcon::PointingHand);
}

TEST(RouteDetail, TwoAircraftOfOneTypeGetTheirOwnRowsAndScheduleCounts) {
  Driver d = Driver::demo(TALL);
  GameState& g = d.game();
  const uint32_t route = ui::routes::best_route(g)->id;
  const auto first_entry =
      std::find_if(g.schedules.begin(), g.schedules.end(), [&](const auto& e) { return e.route_id == route; });
  ASSERT_NE(first_entry, g.schedules.end());
  // Copied by value on purpose: adding entries to the schedules below may move the vector's
  // storage, after which the iterator would no longer be valid.
  const engine::state::ScheduleEntry entry = *first_entry;
  engine::state::Aircraft twin = *g.aircraft_by_id(entry.aircraft_id);
  twin.id = g.take_id();
  twin.registration = "ZS-TWN";
  // The seat count is unsigned, so it is raised to at least 2 before 2 is taken off: 150 becomes
  // 148 and 1 becomes 0 instead of wrapping to a huge number.
  twin.cabin.y = std::max<uint32_t>(twin.cabin.y, 2) - 2;  // its own cabin, its own seats
  g.aircraft.push_back(twin);
  for (int k = 0; k < 2; ++k) {
    // Each copy gets its own id and points to the twin but keeps the route, so the twin has
    // exactly two entries for the schedule line to count.
    engine::state::ScheduleEntry e = entry;
    e.id = g.take_id();
    e.aircraft_id = twin.id;
    g.schedules.push_back(e);
  }
  d.click("Routes");
  ASSERT_EQ(selected(d), route);
  const std::string type = std::string(GameState::ac_type(twin).name);
  EXPECT_TRUE(d.has("ZS-TWN", {.kind = Kind::Row}));
  EXPECT_TRUE(d.has(g.aircraft_by_id(entry.aircraft_id)->registration, {.kind = Kind::Row}));
  EXPECT_TRUE(d.sees_text(ui::routes::schedule_line(type, 2)));
  EXPECT_EQ(texts_with(d, " / flight", true).size(), 2u);
  std::vector<std::string> seats;
  for (const std::string& t : d.texts())
    if (t.find(" seats · rev ") != std::string::npos) seats.push_back(t);
  EXPECT_EQ(seats.size(), 2u);
  EXPECT_TRUE(std::any_of(seats.begin(), seats.end(), [&](const std::string& t) {
    // The capacity in the line must be the twin's own sum of seats. If rows were grouped by
    // aircraft type, its smaller cabin would not appear.
    return t.find(fmt::format("/{} seats", twin.cabin.y + twin.cabin.j + twin.cabin.f)) != std::string::npos;
  }));
}

TEST(RouteDetail, AKeyFigureCountsToItsNewValue) {
  Driver d = Driver::demo(TALL);
  d.click("Routes");
  // The figure is the text drawn right after the tile's caption.
  auto tile_figure = [&] {
    const std::vector<std::string> t = d.texts();
    // Stops one before the end because the figure is read from the next entry. An empty string is
    // returned if the caption is not found.
    for (std::size_t i = 0; i + 1 < t.size(); ++i) {
      std::string upper = t[i];
      std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return char(std::toupper(c)); });
      if (upper == "TOTAL REVENUE") return t[i + 1];
    }
    return std::string();
  };
  engine::state::Route& r = *d.game().route_by_id(selected(d));
  const std::string before = ui::routes::revenue_figure(double(r.stats.revenue));
  ASSERT_EQ(tile_figure(), before);
  // A direct change to the route's total, big enough that its formatted figure passes through
  // visibly different values on the way.
  r.stats.revenue += 50'000'000;
  const std::string after = ui::routes::revenue_figure(double(r.stats.revenue));
  // After three frames the figure must be between the old and the new one, and after sixty more it
  // has to have arrived. A change in the counting speed has to fit both limits.
  d.frames(3);
  EXPECT_NE(tile_figure(), after) << "still counting";
  EXPECT_NE(tile_figure(), before) << "already moving";
  d.frames(60);
  EXPECT_EQ(tile_figure(), after);
}

// The aircraft panel's note and the close panel's line are plain body text.
TEST(RouteDetail, PlainNotesAreInTheBodyText) {
  Driver d = Driver::demo({.width = 1099, .height = 2400});
  // Clearing the schedules is enough to bring up the note, as assignment is read from them. The
  // fleet itself can stay.
  d.game().schedules.clear();  // no aircraft flies the route
  d.click("Routes");
  ASSERT_EQ(d.open_screen(), Screen::Routes);
  for (const std::string_view note :
       {"No aircraft flies this route yet. Schedule one in Flight Ops.", "Removes schedules and unflown flights."})
    EXPECT_TRUE(ui::test::in_body_text(d, note));
}

// The demand panel's cargo total (the whole market's kilograms beside the
// cargo column) stands whole inside the panel at the size of the other market
// figures, in the side panel and in the compact window.
TEST(RouteDetail, TheCargoTotalStandsWholeInsideTheDemandPanel) {
  for (const Options& o : {Options{}, Options{.width = 1099, .height = 900}}) {
    Driver d = Driver::demo(o);
    d.click("Routes");
    const engine::state::Route& r = *d.game().route_by_id(selected(d));
    const std::string out = fmt::format("{} - {}", ui::routes::airport_code(r.origin), ui::routes::airport_code(r.dest));
    d.scroll_to(out, {.kind = Kind::Segment, .hidden_ok = true});
    // On down until the panel's note under the chart is in view.
    const ImVec2 over = d.find(out, {.kind = Kind::Segment}).visible.center();
    // Scrolls one notch at a time, at most 20, so a note that is missing ends the loop and lets
    // the checks below fail instead of running forever.
    for (int i = 0; i < 20 && !d.sees_text("Outline: whole market"); ++i) d.wheel(over, -1.0f);
    const uint32_t today = uint32_t(d.game().minute / 1440);
    const std::string cargo =
        ui::routes::art::bar_figure(engine::demand::cargo_base(r.origin, r.dest, r.distance_km), "kg");
    const std::string economy = ui::routes::art::bar_figure(d.game().market_demand(r.origin, r.dest, today)[0], "");
    // These point into the probe's log of the current frame. They must be used before another
    // frame is drawn, which is why the screenshot comes last.
    const ui::tk::probe::Text* total = nullptr;
    const ui::tk::probe::Text* y = nullptr;
    const ui::tk::probe::Text* label = nullptr;  // the statistics' first line
    const ui::tk::probe::Text* value = nullptr;  // its value, flush right in its panel
    const auto& texts = d.probe().texts;
    for (std::size_t i = 0; i < texts.size(); ++i) {
      const ui::tk::probe::Text& t = texts[i];
      if (t.text == cargo) total = &t;
      // Keeps the first match, since the same figure may be drawn again further on. The
      // statistics' value is simply the text drawn right after its caption.
      if (t.text == economy && y == nullptr) y = &t;
      if (engine::text::to_upper(t.text) == "FLIGHTS FLOWN" && i + 1 < texts.size()) label = &t, value = &texts[i + 1];
    }
    const std::string where = std::to_string(int(o.width));
    ASSERT_TRUE(total != nullptr && y != nullptr && label != nullptr) << where;
    // The visible part equals the whole rectangle only if nothing clipped the text. The height
    // check then rules out that it fits merely because it was set smaller.
    EXPECT_EQ(total->visible, total->rect) << where << ": the total is cut";
    EXPECT_GE(total->rect.height(), y->rect.height() - 0.5f) << where << ": set smaller than the other figures";
    // Side by side the statistics start right of the demand panel; one under
    // the other their values end where the demand panel's inside ends.
    const bool stacked = label->rect.min.y > total->rect.max.y;
    const float right = stacked ? value->rect.max.x : label->rect.min.x - 14.0f;
    EXPECT_LE(total->rect.max.x, right + 0.5f) << where << ": past the panel's edge";
    d.png(fmt::format("cargo_total_{}", int(o.width)));
  }
}

// ---- every action's answer ----------------------------------------------------------

// Each action of the routes screen asked the way a player asks it: the game's
// answer, refusal or success, is the one toast word for word (an opened route
// is announced by the game's own notice). `act` works out the answer on a
// copy of the game as it stands, then clicks; the frame leaves that toast
// and no other.
TEST(RouteActions, EachAnswerReachesTheToastUnchanged) {
  namespace plan = ui::routes::plan;
  using ui::test::own_toast;
  using ui::test::toast_of;
  using ui::test::ToastLine;
  // Makes an action that leaves the player with the opening cost plus `spare`. 0 is just enough to
  // open the route and -1 is one short, so the two sides of the limit are tested.
  const auto open = [](int64_t spare) {
    return [spare](Driver& d) {
      d.ui().tab_request = "planner";
      d.click("Routes");
      const uint64_t origin = *routes(d).route_plan_origin;
      const uint64_t dest = *routes(d).route_plan_dest;
      d.game().cash = plan::open_cost(dest) + spare;
      // The answer is worked out on a copy because opening changes the game. The real game must
      // still be in the earlier state when the button is clicked.
      GameState copy = d.game();
      const auto answer = copy.open_route(origin, dest);
      // Earlier toasts are cleared right before the click, so what is left afterwards came from
      // this action.
      d.ui().toasts.clear();
      d.click(plan::open_label(plan::open_cost(dest)), {.kind = Kind::Button});
      // On success the expected toast is built from the copy's front notification, the one the
      // opening has just added. On refusal it is the engine's error text as a warning.
      return answer ? toast_of(copy.notifications.front()) : own_toast(NoteLevel::Warning, answer.error());
    };
  };
  const auto prices = [](std::string_view button, std::string_view done) {
    return [button, done](Driver& d) {
      d.click("Routes");
      // Makes an edit first, since Apply prices is disabled without one. For the recommended
      // prices it is not needed but does no harm.
      drag_economy(d, 60.0f);
      d.ui().toasts.clear();
      d.click(button);
      return own_toast(NoteLevel::Success, std::string(done));
    };
  };
  const auto close = [](Driver& d) {
    d.click("Routes");
    const uint32_t id = selected(d);
    // Waits on the real game before the copy is taken, so the copy has no flight of this route in
    // the air and gives the same answer as the click.
    EXPECT_TRUE(wait_until(d, id, false));
    const std::string label = ui::routes::close_label(d.game(), id);
    GameState copy = d.game();
    const auto answer = copy.close_route(id);
    d.click("Close route", {.kind = Kind::Button});
    // Cleared after the dialog has opened and before it is confirmed, so that just the
    // confirmation's answer is collected.
    d.ui().toasts.clear();
    d.click("Close route", {.kind = Kind::Button, .within = dialog(d)});
    return answer ? own_toast(NoteLevel::Success, fmt::format("{} closed.", label))
                  : own_toast(NoteLevel::Warning, answer.error());
  };
  struct Case {
    std::string name;
    std::function<ToastLine(Driver&)> act;
    // The level the case is meant to end with. Without it, a case set up wrongly could be refused
    // in both the copy and the game and still pass.
    NoteLevel level;
  };
  const std::vector<Case> cases = {
      {"open a route", open(0), NoteLevel::Success},
      {"open without the cash", open(-1), NoteLevel::Warning},
      {"apply prices", prices("Apply prices", "Prices updated."), NoteLevel::Success},
      {"apply recommended", prices("Apply recommended", "Recommended prices applied."), NoteLevel::Success},
      {"close on the ground", close, NoteLevel::Success},
  };
  for (const Case& c : cases) {
    // A new demo for each case, because the actions spend cash, change prices and remove routes.
    Driver d = Driver::demo(TALL);
    const ToastLine want = c.act(d);
    EXPECT_EQ(want.level, c.level) << c.name;
    // Comparing the whole list, not its last entry, also catches a second toast for the same
    // action.
    EXPECT_EQ(d.toast_lines(), std::vector<ToastLine>{want}) << c.name;
  }
}

// A route gone by the time its action applies: the game says so, and no
// "Prices updated." claims prices that were never set.
TEST(RouteActions, ARouteGoneIsTheGamesRefusalNotASuccess) {
  using Act = ui::routes::Act;
  for (const Act& act : {Act{Act::SetPrices{424242, {}, false}}, Act{Act::SetPrices{424242, {}, true}},
                         Act{Act::CloseRoute{424242}}}) {
    Driver d = Driver::demo();
    // Calls apply directly with an id the demo has no route for, since the screen offers actions
    // only for routes that exist. Both values of the flag in SetPrices are tried, as each leads to
    // a success text of its own.
    ui::routes::apply(d.game(), d.ui(), act);
    ASSERT_EQ(d.ui().toasts.size(), 1u) << act.v.index();
    EXPECT_EQ(d.ui().toasts.back().text, "Route not found.");
    EXPECT_EQ(d.ui().toasts.back().level, NoteLevel::Warning);
  }
}

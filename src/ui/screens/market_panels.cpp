// The Passenger Market screen's panels: the destinations board, the demand
// radar with its weekday chart and hour curve, the reputation with its daily
// terms, the marketing campaigns and the running events. They read the game
// and gather the player's clicks as acts; market.cpp carries them out.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "data/airports.hpp"
#include "engine/campaigns.hpp"
#include "engine/clock.hpp"
#include "engine/format.hpp"
#include "engine/geo.hpp"
#include "engine/num.hpp"
#include "engine/queries.hpp"
#include "engine/state.hpp"
#include "engine/text.hpp"
#include "ui/game_widgets/route_art.hpp"
#include "ui/kit/hud.hpp"
#include "ui/kit/hud_caption.hpp"
#include "ui/kit/kit_button.hpp"
#include "ui/kit/kit_frames.hpp"
#include "ui/kit/kit_gauges.hpp"
#include "ui/kit/kit_header.hpp"
#include "ui/kit/kit_text.hpp"
#include "ui/kit/theme.hpp"
#include "ui/screens/market.hpp"
#include "ui/tk/painter.hpp"
#include "ui/tk/rows_in_view.hpp"
#include "ui/tk/ui.hpp"

namespace ui::market {

namespace {

using data::airports::AIRPORTS;
using engine::state::MINUTES_PER_DAY;

// ---- the destinations board ----
constexpr float RANK_WIDTH = 22.0f;
constexpr float RANK_SIZE = theme::TYPE_BODY_SMALL;
constexpr float CODE_WIDTH = 84.0f;  // the code over its city, the city cut to fit
constexpr float CODE_SIZE = 17.0f;
constexpr float CITY_SIZE = theme::TYPE_SMALL;
constexpr float BEFORE_BAR = 6.0f;
constexpr float DEMAND_BAR_WIDTH = 90.0f;
constexpr float DEMAND_BAR_HEIGHT = 8.0f;
constexpr float PAX_WIDTH = 74.0f;
constexpr float FIGURE_SIZE = theme::TYPE_LABEL;
constexpr float RIVALS_SIZE = theme::TYPE_NOTE;
constexpr float CELL_GAP = 6.0f;
constexpr float ROW_HEIGHT = 38.0f;   // the code and city stacked
// Replaces the panel's own vertical spacing between board rows, so the twenty rows stay close
// together.
constexpr float ROW_GAP = 2.0f;
constexpr float ROW_MARGIN = 12.0f;   // a board row's inner margin on each side

// ---- the radar ----
constexpr float HERO_HEIGHT = 150.0f;
constexpr float BELOW_HERO = 4.0f;
constexpr float CHART_CAPTION = theme::TYPE_CAPTION;
constexpr float CLASS_BARS_HEIGHT = 150.0f;
constexpr double MARKET_FLOOR = 0.001;  // each cabin bar fully lit, even at no demand
constexpr float WEEKDAY_HEIGHT = 110.0f;
constexpr float BETWEEN_CHARTS = 4.0f;
constexpr float CURVE_HEIGHT = 86.0f;

// The weekday chart.
constexpr float WEEK_CLIP_GROW = 8.0f;
// Bars take a little over half their slot until the cap of 34 applies, at slots of about 61, which
// is a chart about 425 wide. Beyond that only the gaps grow.
constexpr float WEEK_BAR_SHARE = 0.56f;
constexpr float WEEK_BAR_MAX = 34.0f;
constexpr float WEEK_LABEL_ROOM = 18.0f;  // below the bars: the day labels
// In a chart 110 high the tallest bar is 110 - 34 = 76. Of the 34, 18 are the label room under the
// bars, which leaves 16 above the tallest one for its figure.
constexpr float WEEK_CHROME = 34.0f;      // the labels below and the figures above
constexpr float WEEK_GLOW_ROUNDING = 4.2f;
constexpr float WEEK_GLOW_BLUR = 12.0f;
constexpr float WEEK_GLOW_SHADE = 0.22f;
constexpr float WEEK_BAR_CUT = 3.0f;
constexpr float WEEK_GRADIENT = 0.3f;
constexpr float WEEK_VALUE_SIZE = 11.5f;
constexpr float WEEK_DAY_SIZE = theme::TYPE_CAPTION;
constexpr float LABEL_LIFT = 2.0f;

// The hour curve.
constexpr float CURVE_CLIP_GROW = 6.0f;
constexpr float CURVE_INSET_X = 4.0f;
constexpr float CURVE_INSET_TOP = 6.0f;
constexpr float CURVE_INSET_BOTTOM = 18.0f;
constexpr float HOUR_GAP = 1.0f;  // each side of a column
constexpr float HOUR_ROUNDING = 1.0f;
constexpr float HOUR_NOW = 0.55f;
constexpr float HOUR_OTHER = 0.18f;
constexpr float CURVE_WIDTH = 2.0f;
constexpr float HOUR_LABEL_SIZE = theme::TYPE_CAPTION;
// The last label is 23 because the columns are numbered 0 to 23; there is no column for 24.
constexpr std::array<uint32_t, 5> LABELLED_HOURS = {0, 6, 12, 18, 23};

// ---- reputation ----
constexpr float GAUGE_SIZE = 92.0f;
constexpr float GAUGE_GAP = 20.0f;       // the knob's glow reaches past the dial's box
constexpr float TERM_SPACING = 4.0f;     // between a term's caption and its bar, and between terms
constexpr float FACTOR_CAPTION = theme::TYPE_CAPTION_SMALL;
constexpr float FACTOR_BAR_WIDTH = 120.0f;
constexpr float FACTOR_BAR_HEIGHT = 8.0f;
constexpr float FACTOR_ROW_HEIGHT = 18.0f;
constexpr float FACTOR_VALUE_SIZE = theme::TYPE_LABEL;
constexpr float NOTE_SIZE = theme::TYPE_NOTE;
constexpr float ABOVE_NOTE = 4.0f;
constexpr std::string_view REPUTATION_NOTE =
    "Raised by on-time landings and running campaigns; lowered by cancellations and missing staff. Higher "
    "reputation sells more seats.";

// ---- campaigns ----
constexpr float CARD_GAP = 8.0f;
const ImVec2 CAMPAIGN_MARGIN{12.0f, 10.0f};
constexpr float CAMPAIGN_ICON = 30.0f;
constexpr float CAMPAIGN_NAME_SIZE = 17.0f;
constexpr float CAMPAIGN_NAME_LIGHTEN = 0.3f;
constexpr float CAMPAIGN_PRICE_SIZE = theme::TYPE_BODY_SMALL;
constexpr float CAMPAIGN_ROW_HEIGHT = 56.0f;  // the three lines of a card
constexpr float CAMPAIGN_BAR_HEIGHT = 6.0f;
constexpr float TEXT_LINE_GAP = 1.0f;

// ---- events ----
const ImVec2 EVENT_MARGIN{12.0f, 9.0f};
constexpr float EVENT_ICON = 22.0f;
constexpr float EVENT_TITLE_SIZE = theme::TYPE_BODY_SMALL;
constexpr float EVENT_LEFT_SIZE = theme::TYPE_SMALL;
constexpr std::string_view ALL_QUIET = "All quiet. Events such as surges, booms and competitor moves appear here.";


tk::RichText text_in(std::string text, float size, tk::Color32 colour) {
  return hud::regular_text(std::move(text), size, colour);
}

// Measures text before it is placed, so the board and the cards can choose a layout that fits. A
// text without a size or family is measured at the body size in the proportional family. The
// colour is only there because the layout call takes one.
float text_width(const tk::Ui& ui, const tk::RichText& t) {
  const tk::FontFamily family = t.family.value_or(tk::FontFamily::proportional());
  return ui.painter.layout_no_wrap(t.text, tk::FontId{t.size.value_or(theme::TYPE_BODY), family}, theme::TEXT_PRIMARY)
      ->size()
      .x;
}

// The row indexes the table directly, so it must be an existing airport. explorer() checks its
// destination before it gets here.
routes::art::End end_of(uint64_t row) {
  const data::airports::AirportInfo& a = AIRPORTS[row];
  return {a.iata, a.city};
}

}  // namespace

// ---- the destinations board -----------------------------------------------------------

namespace {

// What one board row shows.
struct BoardRow {
  // Counted from 1, in the order of the sorted list.
  std::size_t rank = 0;
  Dest dest;
  double distance_km = 0.0;
  bool in_range = false;
  bool flown = false;
  uint32_t rivals = 0;
};

// The texts are built once per row and used twice, by facts_width to measure and by row_facts to
// draw, so the measured width belongs to exactly what is shown. The range text is a view of a
// string literal and needs no owner.
struct RowTexts {
  tk::RichText pax;
  tk::RichText km;
  tk::RichText rivals;
  std::string_view range;
  tk::Color32 range_colour;
};

RowTexts row_texts(const BoardRow& r) {
  // The passengers are rounded only for display; the bar uses the exact figure.
  return {text_in(fmt::format("{}/day", engine::fmt_int(engine::num::round_i64(r.dest.pax))), FIGURE_SIZE,
                  theme::TEXT_PRIMARY),
          text_in(engine::fmt_km_plain(r.distance_km), FIGURE_SIZE, theme::TEXT_MUTED),
          text_in(rivals_text(r.rivals), RIVALS_SIZE, theme::GOLD),
          r.in_range ? std::string_view("In range") : std::string_view("Out of range"),
          r.in_range ? theme::POSITIVE_GREEN : theme::NEGATIVE_RED};
}

// Built in one place so that row_end_width measures the same button that row_end draws. A change
// to its label or icon reaches both.
hud::GameButton plan_button() {
  hud::GameButton b;
  b.label = "Plan route";
  b.small = true;
  b.style = hud::STYLE_BLUE;
  b.icon = Icon::Routes;
  return b;
}

// The row's end: "Flown", or the button that opens the planner on the pair.
bool row_end(tk::Ui& cells, const BoardRow& r) {
  // A pair already flown offers no button, so such a row cannot produce a PlanRoute.
  if (r.flown) {
    hud::chip(cells, "Flown", theme::POSITIVE_GREEN, false);
    return false;
  }
  return plan_button().show(cells).clicked;
}

float row_end_width(const tk::Ui& ui, const BoardRow& r) {
  return r.flown ? hud::chip_size(ui.painter, "Flown").x : plan_button().width(ui.painter);
}

// Distance, rivals and reach.
void row_facts(tk::Ui& line, const RowTexts& t) {
  line.label(t.km);
  line.label(t.rivals);
  hud::chip(line, t.range, t.range_colour, false);
}

float facts_width(const tk::Ui& ui, const RowTexts& t) {
  // The two gaps stand between the three items that row_facts draws. An item added there has to be
  // added here, or the one-line test will pass for rows that do not fit.
  return text_width(ui, t.km) + text_width(ui, t.rivals) + hud::chip_size(ui.painter, t.range).x + 2.0f * CELL_GAP;
}

// Rank, code over city, the demand bar and the passengers.
void row_lead(tk::Ui& line, const BoardRow& r, const RowTexts& t, double scale) {
  // Rank, code and passengers sit in boxes of fixed width with a matching minimum, so the bars and
  // figures line up down the board whatever the length of the texts.
  line.allocate_ui_with_layout({RANK_WIDTH, ROW_HEIGHT}, tk::Layout::left_to_right(tk::Align::Center), [&](tk::Ui& c) {
    c.set_min_width(RANK_WIDTH);
    c.label(hud::bold_text(fmt::format("{:02}", r.rank), RANK_SIZE, theme::TEXT_MUTED));
  });
  line.allocate_ui_with_layout({CODE_WIDTH, ROW_HEIGHT}, tk::Layout::top_down(tk::Align::Min), [&](tk::Ui& c) {
    c.set_min_width(CODE_WIDTH);
    // With no gap between them, the code and the city are stacked within the row height of 38.
    c.spacing.item_spacing.y = 0.0f;
    const data::airports::AirportInfo& a = AIRPORTS[r.dest.row];
    c.label(hud::bold_text(std::string(a.iata), CODE_SIZE, theme::TEXT_PRIMARY));
    hud::fit_text(c, a.city, tk::FontId{CITY_SIZE, tk::FontFamily::proportional()}, theme::TEXT_MUTED);
  });
  line.add_space(BEFORE_BAR);
  // The bar's fraction is relative to the first row, not to an absolute demand: with 1200
  // passengers at the top, a row of 600 is half full.
  hud::progress_bar(line, float(r.dest.pax / scale), theme::ACCENT_ORANGE, DEMAND_BAR_WIDTH, DEMAND_BAR_HEIGHT);
  // The bar's head reaches past its end, and this keeps the passengers' figure clear of it.
  line.add_space(hud::progress_head_reach(DEMAND_BAR_HEIGHT));
  line.allocate_ui_with_layout({PAX_WIDTH, ROW_HEIGHT}, tk::Layout::left_to_right(tk::Align::Center), [&](tk::Ui& c) {
    c.set_min_width(PAX_WIDTH);
    c.label(t.pax);
  });
}

float lead_width() {
  // Has to follow row_lead: the fixed parts come to 22 + 84 + 6 + 90 + 74 = 276, the five gaps add
  // 30, and the reach of the bar's head comes on top of those 306. A width changed in row_lead
  // through its constant is picked up here, but a new item is not.
  return RANK_WIDTH + CODE_WIDTH + BEFORE_BAR + DEMAND_BAR_WIDTH + hud::progress_head_reach(DEMAND_BAR_HEIGHT) + PAX_WIDTH +
         5.0f * CELL_GAP;
}

// One destination. On a board too narrow for everything on one line the
// distance, rivals and reach take a second line under the code.
void board_row(tk::Ui& ui, const BoardRow& r, const RowTexts& t, bool one_line, bool selected, double scale,
               std::vector<Act>& acts) {
  // Set from inside the nested layout and read after the row is finished, when the row's own
  // response is known too.
  bool plan = false;
  const auto resp = hud::board_row(ui, std::pair<std::string_view, uint64_t>("mk_dest", r.dest.row), selected,
                                   [&](tk::Ui& cell) {
    cell.spacing.item_spacing = {CELL_GAP, 0.0f};
    const float w = cell.available_width();
    cell.with_layout_sized({w, ROW_HEIGHT}, tk::Layout::left_to_right(tk::Align::Center), [&](tk::Ui& line) {
      line.set_min_size({w, ROW_HEIGHT});
      row_lead(line, r, t, scale);
      if (one_line) row_facts(line, t);
      // Laid out from the right edge, so the chips and buttons of all rows end flush whatever the
      // width of the facts before them.
      line.right_to_left([&](tk::Ui& end) { plan = row_end(end, r); });
    });
    if (!one_line) {
      cell.horizontal([&](tk::Ui& line) {
        // The indent by the rank's width moves the facts out from under the rank and towards the
        // code they belong to.
        line.add_space(RANK_WIDTH);
        row_facts(line, t);
      });
    }
  });
  // The button lies inside the clickable row, so its click is tested first. "Plan route" then
  // opens the planner without also selecting the destination.
  if (plan) acts.push_back(PlanRoute{r.dest.row});
  else if (resp.response.clicked) acts.push_back(SelectDest{r.dest.row});
}

// Whether every row of the board fits on one line (the rows' inner width is
// the panel's less the row margins).
bool board_fits_one_line(const tk::Ui& ui, std::span<const BoardRow> rows, std::span<const RowTexts> texts) {
  // The widest facts and the widest end are taken separately and may come from different rows. The
  // board as a whole gets one layout, so a single long row puts them all on two lines instead of
  // mixing both forms.
  float facts = 0.0f;
  float end = 0.0f;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    facts = std::max(facts, facts_width(ui, texts[i]));
    end = std::max(end, row_end_width(ui, rows[i]));
  }
  const float room = ui.available_width() - 2.0f * ROW_MARGIN;
  // The two gaps separate the lead from the facts and the facts from the end. An exact fit still
  // counts as one line.
  return lead_width() + facts + end + 2.0f * CELL_GAP <= room;
}

}  // namespace

void destinations(tk::Ui& ui, const GameState& game, const MarketUi& market, uint64_t origin,
                  std::span<const Dest> list, std::vector<Act>& acts) {
  // The fleet's range and the bar scale hold for the whole board and are worked out once, ahead of
  // the rows.
  const uint32_t longest = longest_range(game);
  const double scale = board_scale(list);
  std::vector<BoardRow> rows;
  std::vector<RowTexts> texts;
  rows.reserve(list.size());
  texts.reserve(list.size());
  // All rows are prepared, even those scrolled out of view, because the one-line test has to
  // measure the whole board. rows and texts run in parallel and are read by the same index.
  for (std::size_t i = 0; i < list.size(); ++i) {
    BoardRow r;
    r.rank = i + 1;
    r.dest = list[i];
    r.distance_km = engine::geo::airport_distance_km(origin, r.dest.row);
    r.in_range = in_range(r.distance_km, longest);
    r.flown = engine::queries::is_flown(game, origin, r.dest.row);
    // The count leaves out the change made by the airline's own route, so a flown pair is compared
    // with the others on equal terms.
    r.rivals = board_rivals(origin, r.dest.row);
    rows.push_back(r);
    texts.push_back(row_texts(r));
  }
  const hud::HudPanel panel = hud::panel("Top 20 destinations", theme::ACCENT_BLUE, Icon::Airports)
                                  .with_badge(data::airports::iata_of(origin), theme::ACCENT_BLUE);
  panel.show(ui, [&](tk::Ui& body) {
    body.spacing.item_spacing.y = ROW_GAP;
    // Tested inside the panel, where the available width is already the panel's inner one.
    const bool one_line = board_fits_one_line(body, rows, texts);
    // Only the rows in view are laid out; a row on two lines is another height.
    tk::RowsInView in_view(body, "market_dest_pitch");
    for (std::size_t i = 0; i < rows.size(); ++i) {
      // The key combines the airport with the layout: row 7 is 15 on one line and 14 on two. A
      // height noted for one layout is thus not used for the other, and a destination keeps its
      // key when its rank changes.
      const uint64_t key = 2 * rows[i].dest.row + (one_line ? 1 : 0);
      // A row that is passed over must not reach end(), which belongs to a begin() that returned
      // true with the same key.
      if (!in_view.begin(key)) continue;
      // With no destination chosen the comparison is false for all rows, so none is marked.
      board_row(body, rows[i], texts[i], one_line, market.market_dest == rows[i].dest.row, scale, acts);
      in_view.end(key);
    }
    in_view.finish();
  });
}

// ---- the demand radar ---------------------------------------------------------------------

void weekday_chart(tk::Ui& ui, std::span<const double> values, uint32_t today, float height) {
  // The space is taken before the visibility test, so a chart scrolled out of view still counts in
  // the column's height and the content does not jump.
  const tk::Rect rect = ui.allocate_exact_size({ui.available_width(), height}, tk::Sense::hover()).first;
  const tk::Rect clip = rect.expand(WEEK_CLIP_GROW);
  if (!ui.is_rect_visible(clip)) return;
  // The clip is a little larger than the chart so the glow is not cut off at its edges, and the
  // intersection still holds it inside the surrounding scroll area.
  const tk::Painter p = ui.painter.with_clip_rect(ui.painter.clip.intersect(clip));
  const double max = weekday_max(values);
  // The width is split into seven even if fewer values are given, so a bar's position depends on
  // its weekday alone.
  const float slot = rect.width() / 7.0f;
  const float bar_w = std::min(WEEK_BAR_SHARE * slot, WEEK_BAR_MAX);
  const float bottom = rect.max.y - WEEK_LABEL_ROOM;
  const tk::FontId value_font{WEEK_VALUE_SIZE, theme::semibold()};
  const tk::FontId day_font{WEEK_DAY_SIZE, theme::semibold()};
  const tk::Align2 centre_bottom{tk::Align::Center, tk::Align::Max};
  for (std::size_t j = 0; j < std::min<std::size_t>(values.size(), 7); ++j) {
    const float cx = rect.min.x + (float(j) + 0.5f) * slot;
    // Heights are relative to the week's largest value: in a chart 110 high, a day with half that
    // value gets a bar of 38. The inner max keeps a chart lower than its labels from asking for a
    // negative room.
    const float top = bottom - weekday_bar_height(values[j], max, std::max(height - WEEK_CHROME, 0.0f));
    // today is a weekday index from 0 to 6 here, not the number of the game day.
    const bool is_today = j == today;
    const tk::Color32 colour = is_today ? theme::ACCENT_ORANGE : theme::ACCENT_BLUE;
    const tk::Rect bar = tk::Rect::from_xyxy(cx - bar_w / 2.0f, top, cx + bar_w / 2.0f, bottom);
    // The blurred glow is painted first, so the solid bar lies on top of it and only the light
    // around its edges remains visible.
    p.add(tk::RectShape{bar, tk::CornerRadius::same(WEEK_GLOW_ROUNDING), tk::additive(colour, WEEK_GLOW_SHADE), {},
                        WEEK_GLOW_BLUR});
    p.add(hud::gradient_poly(hud::chamfer(bar, WEEK_BAR_CUT), tk::lighten(colour, WEEK_GRADIENT),
                             tk::darken(colour, WEEK_GRADIENT), false));
    // A NaN has a bar of no height, and its figure reads 0 to match.
    const double v = std::isnan(values[j]) ? 0.0 : values[j];
    p.text({cx, top - LABEL_LIFT}, centre_bottom, fmt::format("{:.0f}", v), value_font, theme::TEXT_PRIMARY);
    p.text({cx, rect.max.y - LABEL_LIFT}, centre_bottom,
           engine::text::ascii_upper(engine::time::weekday_name(uint32_t(j))), day_font,
           is_today ? theme::ACCENT_ORANGE : theme::TEXT_MUTED);
  }
}

void tod_curve(tk::Ui& ui, float height, uint32_t hour) {
  const tk::Rect rect = ui.allocate_exact_size({ui.available_width(), height}, tk::Sense::hover()).first;
  const tk::Rect clip = rect.expand(CURVE_CLIP_GROW);
  if (!ui.is_rect_visible(clip)) return;
  const tk::Painter p = ui.painter.with_clip_rect(ui.painter.clip.intersect(clip));
  // The plot leaves 18 at the bottom for the hour labels and 6 at the top; a curve 86 high has 62
  // for its columns.
  const tk::Rect plot = tk::Rect::from_xyxy(rect.min.x + CURVE_INSET_X, rect.min.y + CURVE_INSET_TOP,
                                            rect.max.x - CURVE_INSET_X, rect.max.y - CURVE_INSET_BOTTOM);
  const float pw = plot.width();
  const float ph = plot.height();
  const float step = pw / 24.0f;
  std::vector<ImVec2> curve;
  curve.reserve(24);
  for (uint32_t h = 0; h < 24; ++h) {
    // Screen y grows downwards, so the height is taken off the plot's lower edge. Dividing by 1.1
    // keeps the busiest hours below the top: a weight of 1.0 reaches about 56 of 62.
    const float y = plot.max.y - float(hour_weight(h) / CURVE_TOP) * ph;
    const float x0 = plot.min.x + float(h) * step;
    const tk::Color32 fill = tk::scale(theme::ACCENT_ORANGE, h == hour ? HOUR_NOW : HOUR_OTHER);
    // One unit is left free on both sides, which separates neighbouring columns by two.
    p.rect_filled(tk::Rect::from_xyxy(x0 + HOUR_GAP, y, x0 + step - HOUR_GAP, plot.max.y),
                  tk::CornerRadius::same(HOUR_ROUNDING), fill);
    // The curve passes through the middle of each column's top edge, so it and the columns show
    // the same weights.
    curve.push_back({x0 + 0.5f * step, y});
  }
  // Drawn after the columns so the line stays visible over them.
  p.add(tk::line(std::move(curve), {CURVE_WIDTH, theme::ORANGE_LIGHT}));
  const tk::FontId font{HOUR_LABEL_SIZE, theme::semibold()};
  for (const uint32_t h : LABELLED_HOURS) {
    // The added half step centres the label under its column, in line with the curve's point for
    // that hour.
    p.text({plot.min.x + (float(h) + 0.5f) * step, rect.max.y - LABEL_LIFT}, {tk::Align::Center, tk::Align::Max},
           fmt::format("{:02}h", h), font, theme::TEXT_MUTED);
  }
}

namespace {

void class_column(tk::Ui& ui, const std::array<double, 3>& pax) {
  hud::caption(ui, "Daily demand by class", CHART_CAPTION, theme::TEXT_MUTED);
  std::vector<routes::art::Bar> bars;
  bars.reserve(pax.size());
  for (std::size_t c = 0; c < pax.size(); ++c) {
    // The floor applies only to the first of the two figures; the second is the demand as it is,
    // so a cabin without demand still passes 0 there. The letter, the passengers and the colour
    // are tied together by the same cabin index.
    bars.push_back({std::string(theme::SEAT_CLASSES[c].letter), "", std::max(pax[c], MARKET_FLOOR), pax[c],
                    class_colour(c)});
  }
  routes::art::demand_bars(ui, bars, CLASS_BARS_HEIGHT);
  const double total = pax[0] + pax[1] + pax[2];
  // The sum is rounded once, not cabin by cabin: three cabins of 10.4 read 31, where rounding them
  // first would give 30.
  ui.label(text_in(fmt::format("{} passengers per day, all classes", engine::fmt_int(engine::num::round_i64(total))),
                   theme::TYPE_BODY, theme::TEXT_MUTED));
}

void timing_column(tk::Ui& ui, const GameState& game, uint64_t origin, uint64_t dest) {
  const uint64_t today = game.minute / MINUTES_PER_DAY;
  // These are demands of actual coming days, with the figure for today in its own weekday's slot.
  const std::array<double, 7> week = weekday_values(game, origin, dest, today);
  hud::caption(ui, "Demand by weekday", CHART_CAPTION, theme::TEXT_MUTED);
  // The index comes from the same weekday function that weekday_days uses to fill its slots, so
  // the highlighted bar is the one holding today's figure.
  weekday_chart(ui, week, engine::time::weekday_of_day(today), WEEKDAY_HEIGHT);
  ui.add_space(BETWEEN_CHARTS);
  hud::caption(ui, "Demand by time of day", CHART_CAPTION, theme::TEXT_MUTED);
  tod_curve(ui, CURVE_HEIGHT, current_hour(game.minute));
}

}  // namespace

void explorer(tk::Ui& ui, const GameState& game, const MarketUi& market, uint64_t origin) {
  // Callers may pass a state without a destination. The bound is tested as well, because the row
  // indexes the airport table further down.
  if (!market.market_dest || *market.market_dest >= data::airports::AIRPORT_COUNT) return;
  const uint64_t dest = *market.market_dest;
  const double distance = engine::geo::airport_distance_km(origin, dest);
  // Capped in the same way as in destination_list, so the radar asks for the same day as the board
  // and its total agrees with that destination's row.
  const auto day = uint32_t(std::min<uint64_t>(game.minute / MINUTES_PER_DAY, UINT32_MAX));
  const std::array<double, 3> pax = game.market_demand(origin, dest, day);
  // Uses rivals(), which includes the change from the airline's own route, unlike the count in the
  // board's row.
  const hud::HudPanel panel = hud::panel("Demand radar", theme::ACCENT_ORANGE, Icon::WorldMap)
                                  .with_badge(competitors_text(rivals(game, origin, dest)), theme::GOLD);
  panel.show(ui, [&](tk::Ui& body) {
    routes::art::route_hero(body, end_of(origin), end_of(dest), distance, std::nullopt, theme::ACCENT_ORANGE,
                            HERO_HEIGHT);
    body.add_space(BELOW_HERO);
    body.columns(2, [&](std::span<tk::Ui> c) {
      class_column(c[0], pax);
      timing_column(c[1], game, origin, dest);
    });
  });
}

// ---- reputation -------------------------------------------------------------------------------

void factor(tk::Ui& ui, std::string_view label, float fraction, tk::Color32 colour, const std::string& value) {
  ui.with_layout(tk::Layout::top_down(tk::Align::Min), [&](tk::Ui& group) {
    group.spacing.item_spacing.y = TERM_SPACING;
    // The caption is cut to the width at hand, so a long label does not push the group wider than
    // its column.
    hud::caption(group, hud::fit_caps(group.painter, label, FACTOR_CAPTION, theme::semibold(), group.available_width()),
                 FACTOR_CAPTION, theme::TEXT_MUTED);
    // A row no taller than its value, so the bar stays close under its caption.
    group.with_layout_sized({group.available_width(), FACTOR_ROW_HEIGHT}, tk::Layout::left_to_right(tk::Align::Center),
                            [&](tk::Ui& row) {
      hud::progress_bar(row, fraction, colour, FACTOR_BAR_WIDTH, FACTOR_BAR_HEIGHT);
      row.label(text_in(value, FACTOR_VALUE_SIZE, theme::TEXT_PRIMARY));
    });
  });
}

void reputation(tk::Ui& ui, const GameState& game) {
  const double rep = game.airline.reputation;
  const auto terms = game.reputation_breakdown();
  // All terms share one scale, so their bars can be compared with each other: the strongest one
  // fills its bar unless it is below 0.1.
  const double scale = factor_scale(terms);
  hud::panel("Reputation", theme::POSITIVE_GREEN, Icon::Medal).show(ui, [&](tk::Ui& body) {
    body.horizontal_top([&](tk::Ui& row) {
      row.spacing.item_spacing.x = GAUGE_GAP;
      // The reputation is treated as a figure out of 100: 62.5 fills 0.625 of the dial and reads
      // "62.5". A NaN is replaced in the text only.
      hud::radial_gauge_text(row, float(rep / 100.0), fmt::format("{:.1f}", std::isnan(rep) ? 0.0 : rep),
                             "Reputation", theme::POSITIVE_GREEN, GAUGE_SIZE);
      // The terms get what the gauge leaves of the row, and the factor captions are fitted to that
      // width.
      row.allocate_ui_with_layout({row.available_width(), 0.0f}, tk::Layout::top_down(tk::Align::Min),
                                  [&](tk::Ui& cell) {
        cell.spacing.item_spacing.y = TERM_SPACING;
        for (const auto& [label, v] : terms) {
          // The bar shows the size and the colour the sign: with a scale of 0.60, a term of -0.30
          // is a red bar half full. Zero and NaN give an empty bar in green.
          const float share = std::isnan(v) ? 0.0f : float(std::abs(v) / scale);
          factor(cell, label, share, v >= 0.0 || std::isnan(v) ? theme::POSITIVE_GREEN : theme::NEGATIVE_RED,
                 factor_text(v));
        }
      });
    });
    body.add_space(ABOVE_NOTE);
    body.label(text_in(std::string(REPUTATION_NOTE), NOTE_SIZE, theme::TEXT_MUTED));
  });
}

// ---- campaigns -----------------------------------------------------------------------------------

namespace {

// The right end of a card: "Active" and the days left, or "Launch".
float card_end_width(const tk::Ui& ui, const std::optional<Campaign>& running, const hud::GameButton& launch,
                     uint64_t minute) {
  // Has to match what card_end draws, since the card's layout is decided from this width before
  // anything is placed.
  if (!running) return launch.width(ui.painter);
  const float days = text_width(ui, text_in(days_left_text(days_left(running->end, minute)), NOTE_SIZE,
                                            theme::POSITIVE_GREEN));
  // The chip and the days are stacked, so the wider of the two counts, not their sum.
  return std::max(hud::chip_size(ui.painter, "Active").x + 9.0f, days);  // a live chip is 9 wider
}

void campaign_card(tk::Ui& ui, const GameState& game, CampaignKind kind, std::vector<Act>& acts) {
  const engine::campaigns::CampaignInfo& info = engine::campaigns::campaign_info(kind);
  const CampaignLook look = campaign_look(kind);
  const std::optional<Campaign> running = game.active_campaign(kind);
  // A running campaign is green whatever its kind; the kind's own colour shows only while it can
  // be launched.
  const tk::Color32 accent = running ? theme::POSITIVE_GREEN : look.colour;
  hud::GameButton launch;
  launch.label = "Launch";
  launch.small = true;
  // The button stays in place without the cash, but disabled, so the card keeps its layout when
  // the cash changes.
  launch.enabled = can_afford(game, kind);
  launch.style = hud::STYLE_PRIMARY;
  launch.icon = Icon::Rocket;

  hud::HudCard card = hud::HudCard::make(std::pair<std::string_view, std::string_view>("campaign", info.name));
  card.margin = CAMPAIGN_MARGIN;
  card.accent = accent;
  // Only the button acts; a click elsewhere on the card does nothing.
  card.clickable = false;
  // Where the three lines and the end do not fit side by side (a narrow
  // column), the end takes a row of its own under them, flush right.
  const auto texts = [&](tk::Ui& c) {
    c.spacing.item_spacing.y = TEXT_LINE_GAP;
    // The lines are cut to the width they are given, which keeps the card intact when even a row
    // without the end is too narrow for them.
    hud::fit_text(c, engine::text::to_upper(info.name), tk::FontId{CAMPAIGN_NAME_SIZE, theme::bold()},
                  tk::lighten(accent, CAMPAIGN_NAME_LIGHTEN));
    hud::fit_text(c, campaign_terms(kind), tk::FontId{NOTE_SIZE, tk::FontFamily::proportional()}, theme::TEXT_MUTED);
    hud::fit_text(c, campaign_price(kind), tk::FontId{CAMPAIGN_PRICE_SIZE, theme::bold()}, theme::TEXT_PRIMARY);
  };
  const auto card_end = [&](tk::Ui& end, float end_w) {
    if (!running) {
      // The click asks for a launch and does not start one. The kind goes into the state and the
      // confirmation dialog decides.
      if (launch.show(end).clicked) acts.push_back(AskLaunch{kind});
      return;
    }
    // The box has the width measured beforehand and aligns its content to the right, so the chip
    // and the days end at the same edge.
    end.allocate_ui_with_layout({end_w, CAMPAIGN_ROW_HEIGHT}, tk::Layout::top_down(tk::Align::Max), [&](tk::Ui& c) {
      hud::chip(c, "Active", theme::POSITIVE_GREEN, true);
      c.label(text_in(days_left_text(days_left(running->end, game.minute)), NOTE_SIZE, theme::POSITIVE_GREEN));
    });
  };
  card.show(ui, [&](tk::Ui& inner) {
    const float w = inner.available_width();
    const float end_w = card_end_width(inner, running, launch, game.minute);
    const float gap = inner.spacing.item_spacing.x;
    // The full, uncut texts are measured, so the card prefers to move its end to another row
    // before any line has to be shortened. The colours passed here do not affect the widths.
    const float lines_w = std::max(
        text_width(inner, hud::bold_text(engine::text::to_upper(info.name), CAMPAIGN_NAME_SIZE, accent)),
        std::max(text_width(inner, text_in(campaign_terms(kind), NOTE_SIZE, accent)),
                 text_width(inner, hud::bold_text(campaign_price(kind), CAMPAIGN_PRICE_SIZE, accent))));
    // The two gaps stand between the icon and the lines, and between the lines and the end. With a
    // gap of 8, lines of 180 and an end of 90, the card needs 30 + 180 + 90 + 16 = 316.
    const bool side_by_side = CAMPAIGN_ICON + lines_w + end_w + 2.0f * gap <= w;
    inner.with_layout_sized({w, CAMPAIGN_ROW_HEIGHT}, tk::Layout::left_to_right(tk::Align::Center), [&](tk::Ui& row) {
      row.set_min_size({w, CAMPAIGN_ROW_HEIGHT});
      hud::icon(row, look.icon, CAMPAIGN_ICON, accent);
      // The end's width is set aside before the lines are placed, because they would otherwise
      // take the whole rest of the row. The minimum of 1 keeps the width positive in a very narrow
      // card.
      const float text_w = std::max(row.available_width() - (side_by_side ? end_w + gap : 0.0f), 1.0f);
      row.allocate_ui_with_layout({text_w, CAMPAIGN_ROW_HEIGHT}, tk::Layout::top_down(tk::Align::Min), texts);
      if (side_by_side) row.right_to_left([&](tk::Ui& end) { card_end(end, end_w); });
    });
    if (!side_by_side) {
      // The height of 0 lets this row grow to whatever the end needs. The same card_end draws both
      // forms, and only one of them runs in a frame.
      inner.with_layout_sized({w, 0.0f}, tk::Layout::right_to_left(tk::Align::Min),
                              [&](tk::Ui& end) { card_end(end, end_w); });
    }
    // Fills as the campaign's time passes, while the text above counts the days down. A card with
    // nothing running has no bar and is lower.
    if (running) hud::progress_bar(inner, elapsed_share(*running, game.minute), theme::POSITIVE_GREEN, w,
                                   CAMPAIGN_BAR_HEIGHT);
  });
}

}  // namespace

void campaigns(tk::Ui& ui, const GameState& game, std::vector<Act>& acts) {
  const hud::HudPanel panel = hud::panel("Marketing campaigns", theme::ACCENT_ORANGE, Icon::Sparkle)
                                  .with_badge(campaign_badge(game), theme::POSITIVE_GREEN);
  panel.show(ui, [&](tk::Ui& body) {
    body.spacing.item_spacing.y = CARD_GAP;
    // The cards follow the fixed order of CAMPAIGN_KINDS, so they do not change places when a
    // campaign starts or ends.
    for (const CampaignKind kind : CAMPAIGN_KINDS) campaign_card(body, game, kind, acts);
  });
}

// ---- events ---------------------------------------------------------------------------------------

void events(tk::Ui& ui, const GameState& game) {
  // The pointers lead into game.events. That holds here because the game is const and the list is
  // used up before the function returns.
  const std::vector<const ActiveEvent*> running = running_events(game.events, game.minute);
  const hud::HudPanel panel =
      hud::panel("Market events", theme::GOLD, Icon::Warning).with_badge(fmt::format("{}", running.size()), theme::GOLD);
  panel.show(ui, [&](tk::Ui& body) {
    if (running.empty()) {
      body.label(text_in(std::string(ALL_QUIET), theme::TYPE_BODY, theme::TEXT_MUTED));
      // Leaves the panel's content only; the panel is still drawn, with 0 on its badge.
      return;
    }
    body.spacing.item_spacing.y = CARD_GAP;
    for (const ActiveEvent* e : running) {
      const EventLook look = event_look(e->kind);
      // The event's own id identifies the card, so it remains the same card when an earlier event
      // ends and the list moves up.
      hud::HudCard card = hud::HudCard::make(std::pair<std::string_view, uint32_t>("event", e->id));
      card.margin = EVENT_MARGIN;
      card.accent = look.colour;
      card.clickable = false;
      card.show(body, [&](tk::Ui& inner) {
        inner.horizontal_top([&](tk::Ui& row) {
          hud::icon(row, look.icon, EVENT_ICON, look.colour);
          // The texts take the width that the icon leaves in the row.
          row.allocate_ui_with_layout({row.available_width(), 0.0f}, tk::Layout::top_down(tk::Align::Min),
                                      [&](tk::Ui& c) {
            c.spacing.item_spacing.y = TEXT_LINE_GAP;
            c.label(hud::bold_text(engine::text::to_upper(e->title), EVENT_TITLE_SIZE, look.colour));
            c.label(text_in(e->description, NOTE_SIZE, theme::TEXT_MUTED));
            // Reads at least "1 day left", because a listed event has not reached its end and a
            // started day is counted whole.
            c.label(text_in(days_left_text(days_left(e->end, game.minute)), EVENT_LEFT_SIZE, theme::TEXT_PRIMARY));
          });
        });
      });
    }
  });
}

}  // namespace ui::market

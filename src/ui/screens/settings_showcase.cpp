// The settings screen's showcase: the airline's profile card and the gallery
// of every aircraft type in the airline's livery. Both only show.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "data/aircraft.hpp"
#include "data/airports.hpp"
#include "engine/format.hpp"
#include "engine/state.hpp"
#include "engine/text.hpp"
#include "ui/kit/crest.hpp"
#include "ui/kit/hud.hpp"
#include "ui/kit/hud_caption.hpp"
#include "ui/kit/kit_frames.hpp"
#include "ui/kit/kit_text.hpp"
#include "ui/kit/theme.hpp"
#include "ui/pictures/aircraft_picture.hpp"
#include "ui/screens/settings.hpp"
#include "ui/screens/settings_showcase.hpp"
#include "ui/tk/ui.hpp"

namespace ui::settings {

namespace {

// ---- layout --------------------------------------------------------------------

// The profile: picture box beside the text column.
constexpr float PROFILE_ROW_GAP = 16.0f;
// The picture takes this share of the panel's inner width until PICTURE_MAX stops it, which
// happens at about 826 points (380 / 0.46).
constexpr float PICTURE_SHARE = 0.46f;
constexpr float PICTURE_MAX = 380.0f;
// Width over height of the aircraft's own rectangle, without the floor room. The profile and the
// gallery both size their boxes with it, so a change here alters the height of both.
constexpr float PICTURE_ASPECT = 2.6f;
constexpr float PICTURE_FLOOR_ROOM = 10.0f;   // below the picture, for its floor
// Measured on the picture proper, before PICTURE_FLOOR_ROOM is added: a picture 146 points high
// has its floor about 120 points down.
constexpr float PROFILE_FLOOR_Y = 0.82f;      // of the picture's height
constexpr float PROFILE_GLOW_RADIUS = 0.55f;  // of the box's width
constexpr float PROFILE_GLOW_HEIGHT = 16.0f;
constexpr uint32_t PROFILE_GLOW_STEPS = 8;
constexpr float PROFILE_GLOW_STRENGTH = 0.3f;
constexpr float PROFILE_LINE_STRENGTH = 0.6f;
constexpr float PROFILE_TEXT_GAP = 6.0f;
constexpr float PROFILE_CREST_GAP = 12.0f;
constexpr float PROFILE_CREST_SIZE = 58.0f;
constexpr float PROFILE_NAME_GAP = 2.0f;
constexpr float PROFILE_NAME_SIZE = 20.0f;
constexpr float FLAGSHIP_SIZE = theme::TYPE_LABEL;
constexpr float PROFILE_CHIP_GAP = 6.0f;
constexpr air3d::PictureView PROFILE_VIEW{38.0f, 9.0f, true};

// The gallery's cards.
constexpr float GALLERY_CARD_MARGIN_X = 10.0f;
constexpr float GALLERY_CARD_MARGIN_Y = 8.0f;
constexpr float GALLERY_FLOOR_ABOVE = 6.0f;   // the floor glow's centre above the box's bottom
constexpr float GALLERY_GLOW_HEIGHT = 14.0f;
constexpr uint32_t GALLERY_GLOW_STEPS = 6;
// Taken off the box at the top and again at the bottom, so twice this equals PICTURE_FLOOR_ROOM.
// Change one without the other and the gallery picture no longer has the 2.6 : 1 shape.
constexpr float GALLERY_PICTURE_INSET = 5.0f;
constexpr float GALLERY_NAME_SIZE = theme::TYPE_LABEL;
constexpr float GALLERY_MAKER_SIZE = theme::TYPE_SMALL;
constexpr float GALLERY_CHIP_GAP = 5.0f;
// Premultiplied with zero alpha, so blending adds this colour to what lies beneath instead of
// covering it.
constexpr Color32 GALLERY_FLOOR = Color32::from_rgba_premultiplied(15, 36, 58, 0);
constexpr air3d::PictureView GALLERY_VIEW{12.0f, 6.0f, true};

using data::aircraft::AircraftType;
using engine::state::Difficulty;
using engine::state::GameState;

Color32 airline_colour(const GameState& game) {
  const auto& c = game.airline.color;
  return Color32::from_rgb(c[0], c[1], c[2]);
}

// A ramp of added light from `inner` at the centre to nothing at the rim.
std::vector<hud::ColorStop> floor_rings(Color32 inner, uint32_t steps) {
  return hud::smooth_rings(inner, tk::TRANSPARENT, 0.0f, 1.0f, steps);
}

}  // namespace

// ---- pure pieces ---------------------------------------------------------------------

std::string_view default_flagship(Difficulty d) {
  // Normal leaves the switch for the shared return below, so a value outside the three named ones
  // gets the same type.
  switch (d) {
    case Difficulty::Easy: return "DH8D";
    case Difficulty::Hard: return "AT46";
    case Difficulty::Normal: break;
  }
  return "AT76";
}

// Cargo is divided as a whole number, so the remainder is dropped: 8,650 kg counts as 86, the same
// as 86 seats. Taking the larger of the two lets a type without seats compete on its cargo alone.
uint32_t flagship_rating(const AircraftType& type) { return std::max(type.max_seats, type.cargo_kg / 100u); }

// One pass over the fleet, keeping the best type so far and its rating. With ratings 70, 78, 78
// the third aircraft's type is returned. The result refers to the entry aircraft_type hands back,
// not to the aircraft in the fleet.
const AircraftType& flagship(const GameState& game) {
  // Null means that no aircraft has been seen yet. It is tested apart from the rating because a
  // rating of 0 is possible, and it also marks the empty fleet at the end.
  const AircraftType* best = nullptr;
  uint32_t best_rating = 0;
  for (const engine::state::Aircraft& a : game.aircraft) {
    const AircraftType& t = data::aircraft::aircraft_type(a.type_id);
    const uint32_t rating = flagship_rating(t);
    // On equal ratings the later aircraft wins.
    if (best == nullptr || rating >= best_rating) {
      best = &t;
      best_rating = rating;
    }
  }
  return best ? *best : data::aircraft::aircraft_type(default_flagship(game.airline.difficulty));
}

// A width of 600 gives a box 276 wide and about 116 high (276 / 2.6 + 10). At 1000 the share would
// be 460, so the cap gives 380 by about 156. A negative width counts as zero, which still leaves
// the floor's 10 points of height.
ImVec2 profile_picture_size(float available) {
  const float w = std::max(std::min(PICTURE_SHARE * available, PICTURE_MAX), 0.0f);
  return {w, w / PICTURE_ASPECT + PICTURE_FLOOR_ROOM};
}

Color32 difficulty_colour(Difficulty d) {
  switch (d) {
    case Difficulty::Easy: return theme::POSITIVE_GREEN;
    case Difficulty::Hard: return theme::NEGATIVE_RED;
    case Difficulty::Normal: break;
  }
  return theme::ACCENT_BLUE;
}

std::array<ProfileChip, 4> profile_chips(const GameState& game) {
  const Difficulty d = game.airline.difficulty;
  // The order here is the order on screen, since profile_panel measures and draws the chips by
  // walking this array. The difficulty's index is held at 2 or below, so an odd enum value cannot
  // read further into the name table.
  return {{
      {fmt::format("Level {}", game.airline_level()), theme::ACCENT_ORANGE},
      {std::string(engine::state::DIFFICULTY_NAMES[std::min<std::size_t>(std::size_t(d), 2)]), difficulty_colour(d)},
      {fmt::format("Hub {}", data::airports::iata_of(game.airline.home_airport)), theme::ACCENT_BLUE},
      {fmt::format("{} aircraft", game.aircraft.size()), theme::TEXT_MUTED},
  }};
}

// Columns are counted with their gaps, and the last one needs none, so one gap is added to the
// width first. A width of 988 gives (988 + 12) / 250 = 4 columns, while 987 gives 3.
GalleryGrid gallery_layout(float width) {
  // Held at zero or above before the cast below, because turning a negative float into an unsigned
  // integer is undefined.
  const float fit = std::max(std::floor((width + GALLERY_GAP) / GALLERY_COLUMN), 0.0f);
  return card_grid(width, std::max(uint32_t(fit), 2u), GALLERY_GAP);
}

// The seat count alone decides: a type with even one seat shows its passengers, whatever its
// cargo.
std::pair<std::string, Color32> seats_chip(const AircraftType& type) {
  if (type.max_seats == 0) return {"Freighter", theme::GOLD};
  return {fmt::format("{} pax", type.max_seats), theme::ACCENT_BLUE};
}

// ---- the profile -----------------------------------------------------------------------

namespace {

void profile_picture(tk::Ui& ui, ImVec2 size, const GameState& game, const AircraftType& type,
                     const air3d::Brand& brand) {
  // The space is claimed before the visibility test, so a panel scrolled out of view keeps its
  // layout and skips just the painting.
  const tk::Rect box = ui.allocate_exact_size(size, tk::Sense::hover()).first;
  if (!ui.is_rect_visible(box)) return;
  // The picture's height without the floor room, worked back from the width. It must use the same
  // ratio as profile_picture_size, which made the box.
  const float l = size.x / PICTURE_ASPECT;
  const Color32 c = airline_colour(game);
  const float floor_y = box.min.y + PROFILE_FLOOR_Y * l;
  // Painted back to front: glow, then floor line, then aircraft, so the aircraft stands over its
  // floor. The glow's radius is 0.55 of the width, so its faint rim reaches a twentieth of the
  // width past either side of the box.
  ui.painter.add(hud::radial_gradient(box.center().x, floor_y, PROFILE_GLOW_RADIUS * size.x, PROFILE_GLOW_HEIGHT,
                                      floor_rings(hud::additive(c, PROFILE_GLOW_STRENGTH), PROFILE_GLOW_STEPS)));
  ui.painter.add(hud::gradient_hline(box.min.x, box.max.x, floor_y, 1.0f,
                                     {{0.0f, tk::TRANSPARENT},
                                      {0.5f, hud::tint(c, PROFILE_LINE_STRENGTH)},
                                      {1.0f, tk::TRANSPARENT}}));
  // The rectangle stops at the picture's own height, which leaves the floor room at the bottom of
  // the box free.
  air3d::widgets::paint_aircraft_q(ui.painter, tk::Rect::from_min_size(box.min, {size.x, l}), type, brand,
                                   PROFILE_VIEW, true);
}

// One row of text, already laid out, placed at the region's cursor.
void place(tk::Ui& ui, const std::shared_ptr<const tk::Galley>& g) {
  // Takes up the galley's exact size even when it is out of view, so that the rows below do not
  // move.
  const tk::Rect r = ui.allocate_exact_size(g->size(), tk::Sense::hover()).first;
  if (ui.is_rect_visible(r)) ui.painter.galley(r.min, g);
}

// The crest beside the name over the flagship, both centred on the crest.
void profile_names(tk::Ui& ui, const GameState& game, const AircraftType& type, float width) {
  ui.allocate_ui_with_layout({width, PROFILE_CREST_SIZE}, tk::Layout::left_to_right(tk::Align::Center), [&](tk::Ui& row) {
    row.spacing.item_spacing.x = PROFILE_CREST_GAP;
    hud::crest(row, game.airline.code, airline_colour(game), PROFILE_CREST_SIZE);
    // What the crest and the gap after it leave over. In a very narrow column this would go
    // negative, so it is held at zero.
    const float room = std::max(row.available_width(), 0.0f);
    // A long name ends at the panel's edge.
    const auto name = hud::fit_galley(row.painter, engine::text::to_upper(game.airline.name),
                                      {PROFILE_NAME_SIZE, theme::bold()}, theme::TEXT_PRIMARY, room,
                                      hud::CAPS_BOLD_SPACING * PROFILE_NAME_SIZE);
    const auto ship = hud::fit_galley(row.painter, fmt::format("Flagship {}", type.name),
                                      {FLAGSHIP_SIZE, tk::FontFamily::proportional()}, theme::TEXT_MUTED, room);
    const float names_h = name->size().y + PROFILE_NAME_GAP + ship->size().y;
    row.allocate_ui_with_layout({room, PROFILE_CREST_SIZE}, tk::Layout::top_down(tk::Align::Min), [&](tk::Ui& names) {
      names.spacing.item_spacing.y = PROFILE_NAME_GAP;
      if (names_h < PROFILE_CREST_SIZE) names.add_space(0.5f * (PROFILE_CREST_SIZE - names_h));
      place(names, name);
      place(names, ship);
    });
  });
}

}  // namespace

// Works out the wrapping ahead of drawing, so that profile_panel knows the column's height in time
// to centre it. With widths 60, 70, 80, a room of 150 and a gap of 6, the first two chips end at
// 136 and the third would end at 222, so the answer is 2. A chip that ends exactly at the room's
// edge stays on its row.
uint32_t chip_rows(std::span<const float> widths, float room, float gap) {
  uint32_t rows = widths.empty() ? 0 : 1;
  float x = 0.0f;
  for (const float w : widths) {
    // The first chip of a row stays on it however narrow the room.
    if (x > 0.0f && x + w > room) {
      ++rows;
      x = 0.0f;
    }
    // From here on x is where the next chip would start, gap included. The gap after a row's last
    // chip is never tested against the room.
    x += w + gap;
  }
  return rows;
}

float profile_text_height(uint32_t rows, float chip_height) {
  // Zero rows are handled apart because rows - 1 is unsigned and would wrap to a huge number. Two
  // rows of 22 points make 2 * 22 + 6 = 50, and the whole column 58 + 6 + 50 = 114.
  const float chips = rows == 0 ? 0.0f : float(rows) * chip_height + float(rows - 1) * PROFILE_CHIP_GAP;
  return PROFILE_CREST_SIZE + (rows == 0 ? 0.0f : PROFILE_TEXT_GAP + chips);
}

// Measures first and draws second: the chips' sizes give the rows, the rows give the text's
// height, and the taller of text and picture sets the height that both columns are centred in.
void profile_panel(tk::Ui& ui, const GameState& game) {
  const AircraftType& type = flagship(game);
  const air3d::Brand brand = air3d::widgets::brand_of(game);
  const std::array<ProfileChip, 4> chips = profile_chips(game);
  hud::panel("Airline profile", airline_colour(game), Icon::Staff).show(ui, [&](tk::Ui& in) {
    const float available = std::max(in.available_width(), 0.0f);
    const ImVec2 picture = profile_picture_size(available);
    // An inner width of 600 leaves 600 - 276 - 16 = 308 points for the text. Held at zero when the
    // panel is too narrow.
    const float text_w = std::max(available - picture.x - PROFILE_ROW_GAP, 0.0f);
    std::array<float, 4> widths{};
    float chip_h = 0.0f;
    for (std::size_t i = 0; i < chips.size(); ++i) {
      const ImVec2 s = hud::chip_size(in.painter, chips[i].text);
      widths[i] = s.x;
      chip_h = std::max(chip_h, s.y);
    }
    // The room and the gap must match those of the wrapping row drawn below. If they differ, the
    // predicted row count can be wrong and the text column sits off centre.
    const float text_h = profile_text_height(chip_rows(widths, text_w, PROFILE_CHIP_GAP), chip_h);
    // The picture and the text both centred on the taller of the two.
    const float height = std::max(picture.y, text_h);
    in.allocate_ui_with_layout({available, height}, tk::Layout::left_to_right(tk::Align::Min), [&](tk::Ui& row) {
      row.spacing.item_spacing.x = PROFILE_ROW_GAP;
      row.allocate_ui_with_layout({picture.x, height}, tk::Layout::top_down(tk::Align::Min), [&](tk::Ui& cell) {
        if (picture.y < height) cell.add_space(0.5f * (height - picture.y));
        profile_picture(cell, picture, game, type, brand);
      });
      row.allocate_ui_with_layout({text_w, height}, tk::Layout::top_down(tk::Align::Min), [&](tk::Ui& col) {
        // This is the gap between the crest's row and the chips that profile_text_height counts
        // once.
        col.spacing.item_spacing.y = PROFILE_TEXT_GAP;
        if (text_h < height) col.add_space(0.5f * (height - text_h));
        profile_names(col, game, type, text_w);
        col.allocate_ui_with_layout({text_w, 0.0f}, tk::Layout::left_to_right(tk::Align::Min).with_main_wrap(true),
                                    [&](tk::Ui& wrap) {
                                      // Set on both axes: the gap between chips is the one
                                      // chip_rows assumes, and the gap between rows the one
                                      // profile_text_height adds.
                                      wrap.spacing.item_spacing = {PROFILE_CHIP_GAP, PROFILE_CHIP_GAP};
                                      for (const ProfileChip& c : chips) hud::chip(wrap, c.text, c.colour, false);
                                    });
      });
    });
  });
}

// ---- the gallery -----------------------------------------------------------------------

namespace {

void gallery_card(tk::Ui& ui, const AircraftType& type, const air3d::Brand& brand) {
  hud::HudCard card = hud::HudCard::make(std::pair<std::string_view, std::string_view>("gallery", type.code));
  card.margin = {GALLERY_CARD_MARGIN_X, GALLERY_CARD_MARGIN_Y};
  card.accent = theme::ACCENT_BLUE;
  // A showcase: the card glows under the pointer, a click does nothing.
  card.show(ui, [&](tk::Ui& in) {
    const float c = in.available_width();
    // Same rule as the profile's box but without its share and cap: the picture fills the card's
    // inner width. An inner width of 221 gives a box 95 points high.
    const tk::Rect box = in.allocate_exact_size({c, c / PICTURE_ASPECT + PICTURE_FLOOR_ROOM}, tk::Sense::hover()).first;
    if (in.is_rect_visible(box)) {
      // The radius is half the box's width, so the glow fades out just at its sides. It is painted
      // before the aircraft to lie beneath it.
      in.painter.add(hud::radial_gradient(box.center().x, box.max.y - GALLERY_FLOOR_ABOVE, 0.5f * c,
                                          GALLERY_GLOW_HEIGHT, floor_rings(GALLERY_FLOOR, GALLERY_GLOW_STEPS)));
      // The two insets together take off the 10 points of floor room, so the rectangle is again
      // 2.6 times as wide as it is high.
      const tk::Rect pic = tk::Rect::from_xyxy(box.min.x, box.min.y + GALLERY_PICTURE_INSET, box.max.x,
                                               box.max.y - GALLERY_PICTURE_INSET);
      air3d::widgets::paint_aircraft_q(in.painter, pic, type, brand, GALLERY_VIEW, true);
    }
    hud::fit_text(in, engine::text::to_upper(type.name), {GALLERY_NAME_SIZE, theme::bold()}, theme::TEXT_PRIMARY,
                  hud::CAPS_BOLD_SPACING * GALLERY_NAME_SIZE);
    hud::fit_text(in,
                  fmt::format("{} · {}", data::aircraft::manufacturer_label(type.manufacturer),
                              data::aircraft::category_label(type.category)),
                  {GALLERY_MAKER_SIZE, tk::FontFamily::proportional()}, theme::TEXT_MUTED);
    const std::pair<std::string, Color32> seat_chip = seats_chip(type);
    // Refers into seat_chip, which has to stay alive until the chips below are drawn.
    const std::string& seats = seat_chip.first;
    const Color32 colour = seat_chip.second;
    const std::string range = engine::fmt_km(type.range_km);
    // A row as high as its chips: centred in no room, they would rise into the line above.
    const float chip_h = std::max(hud::chip_size(in.painter, seats).y, hud::chip_size(in.painter, range).y);
    in.allocate_ui_with_layout({in.available_width(), chip_h}, tk::Layout::left_to_right(tk::Align::Center),
                               [&](tk::Ui& chips) {
                                 chips.spacing.item_spacing.x = GALLERY_CHIP_GAP;
                                 hud::chip(chips, seats, colour, false);
                                 hud::chip(chips, range, theme::POSITIVE_GREEN, false);
                               });
  });
}

}  // namespace

void gallery(tk::Ui& ui, const GameState& game) {
  const GalleryGrid grid = gallery_layout(ui.available_width());
  const air3d::Brand brand = air3d::widgets::brand_of(game);
  const auto& types = data::aircraft::AIRCRAFT_TYPES;
  // Read before the scope sets its spacing to zero, and handed back to the cells further down, so
  // the contents of the cards keep the region's normal spacing.
  const float card_spacing = ui.spacing.item_spacing.y;
  ui.scope([&](tk::Ui& g) {
    // Rows exactly GALLERY_GAP apart, whatever the region's own spacing.
    g.spacing.item_spacing.y = 0.0f;
    // Advances by a whole row at a time, so the grid must have at least one column or the loop
    // would not end. Ten types in four columns start rows at 0, 4 and 8, and the last row holds
    // two cards.
    for (std::size_t first = 0; first < types.size(); first += grid.columns) {
      g.allocate_ui_with_layout(ImVec2(g.available_width(), GALLERY_CELL_HEIGHT), tk::Layout::left_to_right(tk::Align::Min),
                                [&](tk::Ui& row) {
                                  row.spacing.item_spacing.x = GALLERY_GAP;
                                  for (std::size_t i = first; i < first + grid.columns && i < types.size(); ++i)
                                    row.allocate_ui_with_layout(
                                        ImVec2(grid.card_width, GALLERY_CELL_HEIGHT),
                                        tk::Layout::top_down(tk::Align::Min), [&](tk::Ui& cell) {
                                          cell.spacing.item_spacing.y = card_spacing;  // the cards' own
                                          // Holds the cell at its full size when its card is
                                          // smaller, which keeps the cards of one row in step with
                                          // those of the next.
                                          cell.set_min_size({grid.card_width, GALLERY_CELL_HEIGHT});
                                          gallery_card(cell, types[i], brand);
                                        });
                                });
      // The gap goes between rows, so nothing is added after the last one.
      if (first + grid.columns < types.size()) g.add_space(GALLERY_GAP);
    }
  });
}

}  // namespace ui::settings

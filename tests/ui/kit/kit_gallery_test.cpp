// The kit's widgets in their states, drawn headless and written to
// gallery/widgets.png in the working directory (the build folder under ctest)
// for a person to look at. Each state that needs the pointer is its own scene:
// a run of frames with the pointer over (or pressing) one widget, whose part
// of the picture is copied into the gallery.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "ui/offscreen/app_icon.hpp"
#include "ui/kit/hud_caption.hpp"
#include "ui/tk/image.hpp"
#include "ui/kit/kit_button.hpp"
#include "ui/kit/kit_frames.hpp"
#include "ui/kit/kit_header.hpp"
#include "ui/kit/kit_segmented.hpp"
#include "ui/offscreen/png.hpp"
#include "ui/offscreen/raster.hpp"
#include "ui/kit/theme.hpp"
#include "../tk/headless.hpp"

namespace hud = ui::hud;
namespace tk = ui::tk;
namespace theme = ui::theme;
using tk::Rect;
using ui::Icon;

namespace {

constexpr uint32_t W = 1280;
// The scene areas below tile the W x H picture without gaps. A new scene needs a larger H or a
// share of an existing band, and a strip left empty fails the check for transparent pixels.
constexpr uint32_t H = 1120;

// Press holds the button down from a scene's second frame to its last, so the widget is drawn
// pressed and no click completes within the scene.
enum class Pointer : uint8_t { Away, Hover, Press };

struct Scene {
  // The caption is painted above the scene and also makes the id of its root ui, so two scenes
  // should not share one.
  const char* caption;
  // In pixels of the final picture. The same rectangle is the background, the clip and the part
  // copied out.
  Rect area;
  Pointer pointer;
  // Draws the scene; sets *target to the rectangle the pointer should be over.
  std::function<void(tk::Ui&, Rect* target)> draw;
};

enum class Tab : uint8_t { Overview, Aircraft, Market };
enum class Speed : uint8_t { Pause, Normal, Fast, Faster };

// The header scene finds a segment by dividing the control's width by three, so that sum must
// change if an item is added here.
const std::vector<hud::SegItem<Tab>> TABS = {
    {Tab::Overview, Icon::Headquarters, "Overview"}, {Tab::Aircraft, Icon::Fleet, "Aircraft"}, {Tab::Market, Icon::Market, "Market"}};
// Mixes the forms a segment can take: icon alone, text alone, and both together.
const std::vector<hud::SegItem<Speed>> SPEEDS = {
    {Speed::Pause, Icon::Pause, ""}, {Speed::Normal, {}, "1x"}, {Speed::Fast, {}, "2x"}, {Speed::Faster, Icon::Lock, "4x"}};
const std::vector<std::pair<int, std::string_view>> FILTER = {{0, "All"}, {1, "Unlocked"}, {2, "Locked"}};

// A row tall enough for the 40 and 46 point buttons, items centred.
template <typename F>
void row_of(tk::Ui& ui, F&& add) {
  ui.with_layout_sized({0, 50}, tk::Layout::left_to_right(tk::Align::Center), std::forward<F>(add));
}

// Draws one button of each of the four styles. With a target given, it receives the rectangle of
// the first button when which is 0 and of the last one for any other value; scenes without a
// pointer pass null.
void buttons(tk::Ui& ui, Rect* target, int which) {
  row_of(ui, [&](tk::Ui& row) {
    row.spacing.item_spacing.x = 14;
    const tk::Response a = hud::game_button(row, "Buy aircraft", Icon::Plus, hud::STYLE_PRIMARY);
    hud::game_button(row, "Lease", Icon::Airports, hud::STYLE_BLUE);
    hud::game_button(row, "Sell", Icon::Trash, hud::STYLE_DANGER);
    const tk::Response d = hud::game_button(row, "Details", Icon::Info, hud::STYLE_SECONDARY);
    if (target) *target = which == 0 ? a.rect : d.rect;
  });
}

// The order of the list does not shape the picture, since each scene writes only its own area. The
// lambdas run once per frame, and the static variables in them keep a control's selection from one
// frame to the next.
std::vector<Scene> scenes() {
  std::vector<Scene> s;
  s.push_back({"Screen header, right slot, hovered tab", Rect::from_xyxy(0, 0, W, 110), Pointer::Hover,
               [](tk::Ui& ui, Rect* target) {
                 static Tab tab = Tab::Aircraft;
                 hud::screen_header(ui, Icon::Fleet, "Fleet", "Aircraft, maintenance and leases", [&](tk::Ui& slot) {
                   const tk::Response r = hud::segmented_ex(slot, "tabs", tab, std::span(TABS), 0, 36, theme::ACCENT_ORANGE);
                   // The segments share the width left after a 2-point inset on both sides. For a
                   // control 304 wide, g is 100 and the third segment runs from 202 to 302. That
                   // one is Market, which is not selected, so the hover look shows by itself.
                   const float g = (r.rect.width() - 4) / 3;
                   *target = Rect::from_xyxy(r.rect.min.x + 2 + 2 * g, r.rect.min.y, r.rect.min.x + 2 + 3 * g, r.rect.max.y);
                 });
               }});
  s.push_back({"Panels: hovered with icon and badge", Rect::from_xyxy(0, 110, 430, 330), Pointer::Hover,
               [](tk::Ui& ui, Rect* target) {
                 // Designated initialisers must come in the order in which HudPanel declares its
                 // fields, so a field added here has to go in its declared place.
                 const tk::Response r = hud::HudPanel{.title = "Fleet status", .accent = theme::ACCENT_BLUE, .padding = 14, .icon = Icon::Fleet}
                                            .with_badge("Live", theme::POSITIVE_GREEN)
                                            .show(ui, [](tk::Ui& in) {
                                              in.label("Twelve aircraft in service.");
                                              in.label("Two in the hangar until Friday.");
                                              hud::chip(in, "On time", theme::POSITIVE_GREEN, false);
                                            });
                 *target = r.rect;
               }});
  s.push_back({"Chamfered orange panel", Rect::from_xyxy(430, 110, 860, 330), Pointer::Away,
               [](tk::Ui& ui, Rect*) {
                 // The ui starts 20 points below the top of this 220-point area, so a panel 170
                 // high ends at 190 and its lower corners stay inside the clip.
                 hud::HudPanel{.title = "Routes", .accent = theme::ACCENT_ORANGE, .min_height = 170, .padding = 14, .chamfered = true}
                     .show(ui, [](tk::Ui& in) { in.label("Open a route between two airports."); });
               }});
  s.push_back({"Panel without header", Rect::from_xyxy(860, 110, W, 330), Pointer::Away,
               [](tk::Ui& ui, Rect*) {
                 hud::HudPanel{.accent = theme::GOLD, .padding = 16}.show(ui, [](tk::Ui& in) {
                   in.label(hud::caps_bold("Level 4", 18));
                   in.label("No header band; content starts at the padding.");
                 });
               }});
  s.push_back({"Cards: normal, selected, not clickable", Rect::from_xyxy(0, 330, 960, 450), Pointer::Away,
               [](tk::Ui& ui, Rect*) {
                 ui.horizontal_top([](tk::Ui& row) {
                   row.spacing.item_spacing.x = 16;
                   auto card = [&](const char* id, bool sel, bool clickable, const char* text) {
                     // The id keeps the hover and selection values of the cards apart, so it must
                     // differ from card to card.
                     hud::HudCard c = hud::HudCard::make(id);
                     c.fill_width = false;
                     // Three cards and two gaps take 3 x 280 + 2 x 16 = 872 points, which fits the
                     // 920 left between the side margins. Filling the width is turned off so that
                     // they can share the row.
                     c.min_size = {280, 72};
                     c.selected = sel;
                     c.clickable = clickable;
                     c.show(row, [&](tk::Ui& in) {
                       in.vertical([&](tk::Ui& col) {
                         col.label(hud::caps(text, 13));
                         col.label("A320neo  ·  180 seats");
                       });
                     });
                   };
                   card("a", false, true, "Normal");
                   card("b", true, true, "Selected");
                   card("c", false, false, "Not clickable");
                 });
               }});
  s.push_back({"Card hovered", Rect::from_xyxy(960, 330, W, 450), Pointer::Hover,
               [](tk::Ui& ui, Rect* target) {
                 hud::HudCard c = hud::HudCard::make("h");
                 // Only the height is set; the card keeps its default of filling the width.
                 c.min_size = {0, 72};
                 c.accent = theme::ACCENT_ORANGE;
                 *target = c.show(ui, [](tk::Ui& in) { in.label(hud::caps("Hovered", 13)); }).rect;
               }});
  s.push_back({"Buttons: styles 0..3", Rect::from_xyxy(0, 450, 640, 530), Pointer::Away,
               [](tk::Ui& ui, Rect*) { buttons(ui, nullptr, 0); }});
  s.push_back({"Buttons: primary hovered", Rect::from_xyxy(640, 450, W, 530), Pointer::Hover,
               [](tk::Ui& ui, Rect* target) { buttons(ui, target, 0); }});
  s.push_back({"Buttons: primary pressed", Rect::from_xyxy(0, 530, 640, 610), Pointer::Press,
               [](tk::Ui& ui, Rect* target) { buttons(ui, target, 0); }});
  // The 3 picks the rectangle of the Details button, the last of the row.
  s.push_back({"Buttons: secondary hovered", Rect::from_xyxy(640, 530, W, 610), Pointer::Hover,
               [](tk::Ui& ui, Rect* target) { buttons(ui, target, 3); }});
  s.push_back({"Buttons: locked, disabled, active, small, icon, dock", Rect::from_xyxy(0, 610, W, 700), Pointer::Away,
               [](tk::Ui& ui, Rect*) {
                 row_of(ui, [](tk::Ui& row) {
                   row.spacing.item_spacing.x = 14;
                   hud::GameButton{.label = "Research", .style = hud::STYLE_PRIMARY, .icon = Icon::Research}
                       .with_locked("Reach level 3")
                       .show(row);
                   hud::GameButton{.label = "Sell", .enabled = false, .style = hud::STYLE_DANGER}.show(row);
                   hud::GameButton{.label = "Map layer", .active = true, .style = hud::STYLE_SECONDARY, .icon = Icon::WorldMap}.show(row);
                   hud::GameButton{.label = "Claim", .small = true, .style = hud::STYLE_BLUE, .icon = Icon::Check}.show(row);
                   hud::GameButton{.label = "", .style = hud::STYLE_SECONDARY, .icon = Icon::Settings}.show(row);
                   // The tallest button here: its 46 points still fit the 50-point row.
                   hud::GameButton{.height = 46.0f, .label = "", .active = true, .style = hud::STYLE_SECONDARY, .icon = Icon::Fleet}.show(row);
                   hud::GameButton{.label = "Confirm", .min_width = 200, .style = hud::STYLE_PRIMARY}.show(row);
                 });
               }});
  s.push_back({"Segmented: filter, speed, narrow", Rect::from_xyxy(0, 700, 860, 790), Pointer::Away,
               [](tk::Ui& ui, Rect*) {
                 row_of(ui, [](tk::Ui& row) {
                   row.spacing.item_spacing.x = 24;
                   static int filter = 1;
                   hud::segmented(row, "filter", filter, std::span(FILTER));
                   static Speed speed = Speed::Normal;
                   hud::segmented_ex(row, "speed", speed, std::span(SPEEDS), 40, 38, theme::ACCENT_ORANGE);
                   // Separate from the variable of the same name in the header scene: each lambda
                   // has its own statics, so neither control can change the other's selection.
                   static Tab tab = Tab::Overview;
                   hud::segmented_ex(row, "narrow", tab, std::span(TABS), 84, 34, theme::ACCENT_BLUE);
                 });
               }});
  s.push_back({"Segmented: hovered segment", Rect::from_xyxy(860, 700, W, 790), Pointer::Hover,
               [](tk::Ui& ui, Rect* target) {
                 static int filter = 0;
                 const tk::Response r = hud::segmented(ui, "filter2", filter, std::span(FILTER));
                 // Same sum as in the header scene, here for the middle segment: a control 184
                 // wide gives g = 60 and a target from 62 to 122. The first segment is the
                 // selected one, so the pointer rests on a plain one.
                 const float g = (r.rect.width() - 4) / 3;
                 *target = Rect::from_xyxy(r.rect.min.x + 2 + g, r.rect.min.y, r.rect.min.x + 2 + 2 * g, r.rect.max.y);
               }});
  // The tooltip has to open inside this band to be seen, because nothing outside a scene's area is
  // copied into the picture.
  s.push_back({"Locked button hovered: its reason as a tooltip", Rect::from_xyxy(0, 1030, W, H), Pointer::Hover,
               [](tk::Ui& ui, Rect* target) {
                 row_of(ui, [&](tk::Ui& row) {
                   *target = hud::GameButton{.label = "Research", .style = hud::STYLE_PRIMARY}
                                 .with_locked("Reach level 3 to unlock research")
                                 .show(row)
                                 .rect;
                 });
               }});
  s.push_back({"Board rows: plain, highlighted, hovered", Rect::from_xyxy(0, 790, W, 1030), Pointer::Hover,
               [](tk::Ui& ui, Rect* target) {
                 hud::HudPanel{.title = "Departures", .accent = theme::ACCENT_BLUE, .padding = 10, .icon = Icon::Clock}.show(
                     ui, [&](tk::Ui& in) {
                       in.spacing.item_spacing.y = 2;
                       const char* flights[][3] = {{"HV 101", "Lisbon", "On time"},
                                                   {"HV 204", "Reykjavik", "Boarding"},
                                                   {"HV 330", "Nairobi", "Delayed"},
                                                   {"HV 412", "Osaka", "On time"}};
                       // The bound must match the number of flights above. Row 1 is the
                       // highlighted one and row 2 gives the pointer its target, so both states
                       // appear next to plain rows.
                       for (int i = 0; i < 4; ++i) {
                         // The index is part of the id, so that the rows do not share one hover
                         // state.
                         const auto row = hud::board_row(in, std::pair<std::string_view, int>("dep", i), i == 1, [&](tk::Ui& cells) {
                           cells.horizontal([&](tk::Ui& line) {
                             line.spacing.item_spacing.x = 40;
                             line.label(hud::caps_bold(flights[i][0], 13));
                             line.label(flights[i][1]);
                             // Laying out from the right puts the chip at the far end of the line,
                             // whatever the length of the texts before it.
                             line.with_layout(tk::Layout::right_to_left(tk::Align::Center), [&](tk::Ui& right) {
                               hud::chip(right, flights[i][2], i == 2 ? theme::NEGATIVE_RED : theme::POSITIVE_GREEN, i == 1);
                             });
                           });
                         });
                         if (i == 2) *target = row.response.rect;
                       }
                     });
               }});
  return s;
}

}  // namespace

TEST(KitStatesGallery, WidgetsInTheirStates) {
  // One context serves all scenes, so fonts are set up once and what it remembers carries over
  // from scene to scene.
  auto ctx = tk::headless::themed_context();
  ui::app_icon::TextureMap textures;
  // Starts with alpha 0 everywhere, which is how a pixel that no scene wrote is found at the end.
  std::vector<uint8_t> picture(std::size_t(W) * H * 4, 0);
  // Runs on across scenes instead of starting again at 0, so time never goes backwards for the
  // shared context.
  double time = 0.0;
  for (const Scene& scene : scenes()) {
    Rect target = scene.area;
    tk::FrameOutput out;
    // 24 frames of 1/60 s make 0.4 s, twice the 0.2 s a panel's hover glow takes, so the last
    // frame shows it settled.
    for (int frame = 0; frame < 24; ++frame) {
      tk::FrameInput in;
      in.screen_rect = Rect::from_xyxy(0, 0, W, H);
      in.time = time;
      in.dt = 1.0f / 60.0f;
      time += 1.0 / 60.0;
      // The first frame keeps the pointer away because the target is still the whole area; drawing
      // it sets the real one, which the next frame uses. It also lets go of a button held by the
      // scene before, far from any widget, so the release does not count as a click on one.
      in.pointer = frame == 0 || scene.pointer == Pointer::Away ? ImVec2(-FLT_MAX, -FLT_MAX) : target.center();
      in.primary_down = scene.pointer == Pointer::Press && frame > 0;
      out = tk::run_frame(*ctx, in, [&](tk::Context& c) {
        // The fill lies in the layer below the widgets and covers the whole area, so the gaps
        // between them come out opaque as well.
        tk::layer_painter(c, tk::Layer::Background).rect_filled(scene.area, {}, theme::APP_BACKGROUND);
        const tk::Painter p = tk::layer_painter(c, tk::Layer::Foreground).with_clip_rect(scene.area);
        hud::paint_caps(p, scene.area.min.x + 20, scene.area.min.y + 6, tk::Align2::left_top(), scene.caption, 9,
                        theme::semibold(), theme::TEXT_MUTED);
        // Content may overflow its row a little (a 40-point button in a 28-point row); only the scene clips.
        tk::Ui root = tk::root_ui(c, tk::Id::make(scene.caption), scene.area, p);
        // Leaves 20 points at the sides and moves the content down to clear the caption. An area
        // from (0, 110) to (430, 330) gives a region from (20, 130) to (410, 330).
        tk::Ui ui = root.child(scene.area.shrink2({20, 10}).translate({0, 10}), tk::Layout::top_down(tk::Align::Min));
        scene.draw(ui, &target);
      });
      // Applied after every frame although only the last one is rasterised, so that texture
      // changes handed out by earlier frames are not lost.
      ui::app_icon::apply_updates(textures, ui::app_icon::frame_texture_updates(out));
    }
    // With fonts still pending, the last frame would not show the text as it should look, so the
    // scene counts as failed.
    EXPECT_FALSE(out.fonts_pending) << scene.caption;
    const auto rgba = ui::app_icon::rasterize_frame(W, H, *out.draw_data, textures);
    for (uint32_t y = uint32_t(scene.area.min.y); y < uint32_t(scene.area.max.y); ++y) {
      // Byte offset of the row's first pixel, four bytes each. For the area starting at (960, 330)
      // it is (330 x 1280 + 960) x 4 = 1693440, and n is 320 x 4 = 1280. The frame is rasterised
      // at the picture's full size, so the same offset serves both buffers.
      const std::size_t row = (std::size_t(y) * W + uint32_t(scene.area.min.x)) * 4;
      const std::size_t n = std::size_t(scene.area.width()) * 4;
      std::copy(rgba.begin() + std::ptrdiff_t(row), rgba.begin() + std::ptrdiff_t(row + n), picture.begin() + std::ptrdiff_t(row));
    }
  }
  // Every pixel is covered by some scene and opaque.
  std::size_t transparent = 0;
  // Starts at 3 and steps by 4 to read the alpha bytes alone; anything but 255 counts, so a
  // half-transparent pixel fails too.
  for (std::size_t i = 3; i < picture.size(); i += 4) transparent += picture[i] != 255;
  EXPECT_EQ(transparent, 0u);
  const auto saved = ui::png::save_png("gallery/widgets.png", ui::ColorImage::from_rgba(W, H, picture));
  // The message is evaluated only when the assertion fails, so error() is not called on a
  // successful result.
  ASSERT_TRUE(saved) << saved.error();
  EXPECT_TRUE(std::filesystem::exists("gallery/widgets.png"));
}

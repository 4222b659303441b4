// The shared toolkit pieces in their states, drawn headless and written to
// gallery/toolkit.png for people to look at: combo boxes (closed, hovered,
// disabled, open with a row hovered), drag-number fields (resting, hovered,
// dragged, typing), the rich tooltip over a side panel, dashed lines and
// outlines, equal columns and right-to-left cells, the cursors and
// lower-cased names. Each scene runs its own frames with a scripted pointer
// and its area is copied into the gallery.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "../tk/headless.hpp"
#include "engine/text.hpp"
#include "ui/kit/hud_caption.hpp"
#include "ui/kit/kit_button.hpp"
#include "ui/kit/kit_choice.hpp"
#include "ui/kit/kit_frames.hpp"
#include "ui/kit/kit_inputs.hpp"
#include "ui/kit/kit_tooltip.hpp"
#include "ui/kit/theme.hpp"
#include "ui/offscreen/app_icon.hpp"
#include "ui/offscreen/png.hpp"
#include "ui/tk/cursor.hpp"
#include "ui/tk/image.hpp"
#include "ui/tk/popup.hpp"

namespace hud = ui::hud;
namespace tk = ui::tk;
namespace theme = ui::theme;
using tk::Rect;

namespace {

// The canvas in pixels, one to a point. The scene areas tile it without overlap: two halves of 700
// across, and a last strip from 860 down to H. A new scene needs room here first.
constexpr uint32_t W = 1400;
constexpr uint32_t H = 1010;
// ImGui's value for no mouse, so nothing is hovered.
const ImVec2 AWAY(-FLT_MAX, -FLT_MAX);

using Targets = std::map<std::string, Rect>;

// One step of a scene's script: the pointer over a target (or away), held or
// not, for some frames; text typed on the step's first frame.
struct Act {
  // A name that the scene has not recorded is treated like an empty one, so a misspelt target
  // leaves the pointer away without an error.
  std::string target;  // empty: away
  bool down = false;
  int frames = 1;
  // Added to the target's centre, in points. A drag is made by changing it while the button stays
  // down.
  ImVec2 offset{0, 0};
  const char* type = nullptr;
};

// The caption does three jobs: it is painted above the scene, it seeds the id of the scene's root,
// and it names the scene when a check fails. Keep captions different, so that the widget ids of
// two scenes stay apart.
struct Scene {
  const char* caption;
  Rect area;
  std::function<void(tk::Ui&, Targets&)> draw;
  std::vector<Act> acts;
};

const std::vector<std::string> MAKERS = {"All makers", "Airbus", "Boeing", "Bombardier", "Embraer", "ATR", "De Havilland"};
const std::vector<std::string> BASES = {"JNB · Johannesburg", "CPT · Cape Town", "DUR · Durban", "NBO · Nairobi", "LOS · Lagos"};

// The values that the widgets edit. They live outside the scenes because each draw runs once a
// frame and a drag or a pick must carry over to the next; the test also reads two of them at the
// end. The numbers for makers and bases are indices into the lists above, so maker 2 is Boeing.
struct Values {
  std::size_t maker = 2, maker_off = 0, base = 1, open_pick = 2;
  double fare = 1240, cargo = 0.45, load = 82, dragged = 600, typed = 950;
};
Values values;

// Records where the rows of an open list lie, worked out and not asked for: row i starts at the
// popup's top, plus the margin, plus i row heights. With a margin of 8, row4 starts 8 + 4 x
// ROW_HEIGHT below the top. One margin serves all sides, which needs a menu margin that is equal
// all round. While the list is closed there is no rectangle and nothing is recorded.
void combo_rows(tk::Context& ctx, tk::Id face_id, std::size_t count, Targets& t) {
  if (auto r = tk::popup_rect(ctx, hud::combo_popup_id(face_id))) {
    const float m = tk::style(ctx).spacing.menu_margin.top;
    for (std::size_t i = 0; i < count; ++i)
      t["row" + std::to_string(i)] = Rect::from_xyxy(r->min.x + m, r->min.y + m + float(i) * hud::ROW_HEIGHT, r->max.x - m,
                                                     r->min.y + m + float(i + 1) * hud::ROW_HEIGHT);
  }
}

// A cursor picture drawn pixel by pixel, `zoom` points a pixel.
void paint_cursor(const tk::Painter& p, ImVec2 at, const tk::CursorImage& img, float zoom) {
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      // Four bytes a pixel, row after row.
      const uint8_t* px = &img.rgba[(std::size_t(y) * img.width + x) * 4];
      if (px[3] == 0) continue;
      const float a = px[3] / 255.0f;
      // The picture stores plain colours and the painter takes them multiplied by alpha. A channel
      // of 200 at alpha 128 becomes 200 x 128 / 255 = 100.4, cut to 100.
      const auto c = tk::Color32::from_rgba_premultiplied(uint8_t(px[0] * a), uint8_t(px[1] * a), uint8_t(px[2] * a), px[3]);
      // Each pixel becomes a square of zoom points, so at zoom 6 the fourth pixel of a row covers
      // 18 to 24. The click point below adds half a pixel to land in the middle of its square.
      p.rect_filled(Rect::from_min_size({at.x + x * zoom, at.y + y * zoom}, {zoom, zoom}), {}, c);
    }
  // The click point.
  p.circle_stroke({at.x + (img.hot_x + 0.5f) * zoom, at.y + (img.hot_y + 0.5f) * zoom}, 3.0f, {1.0f, theme::ACCENT_ORANGE});
}

// A curve from a to b whose control point lies bow above their middle, y growing downwards. It
// rises only half as far: with both ends at y 140 and a bow of 200 the control point is at -60 and
// the top of the curve at 70 - 30 = 40. It gives samples + 1 points, both ends included, and
// samples must be above 0.
std::vector<ImVec2> bezier(ImVec2 a, ImVec2 b, float bow, int samples) {
  const ImVec2 c((a.x + b.x) / 2, (a.y + b.y) / 2 - bow);
  std::vector<ImVec2> pts;
  for (int i = 0; i <= samples; ++i) {
    const float t = float(i) / float(samples), u = 1 - t;
    pts.push_back(a * (u * u) + c * (2 * u * t) + b * (t * t));
  }
  return pts;
}

// Every script starts with one frame away from everything. That frame draws the scene once and so
// records the rectangles which the later steps aim at.
std::vector<Scene> scenes() {
  std::vector<Scene> s;
  s.push_back({"Combo box: resting, hovered, disabled", Rect::from_xyxy(0, 0, 700, 110),
               [](tk::Ui& ui, Targets& t) {
                 ui.horizontal_top([&](tk::Ui& row) {
                   row.spacing.item_spacing.x = 20;
                   hud::combo_box(row, "a", 190, BASES[values.base], BASES, values.base);
                   t["b"] = hud::combo_box(row, "b", 150, MAKERS[values.maker], MAKERS, values.maker).rect;
                   // The scope keeps the disabling to this one box; set on the row itself it would
                   // reach whatever is added after it.
                   row.scope([&](tk::Ui& off) {
                     off.set_enabled(false);
                     hud::combo_box(off, "c", 150, MAKERS[values.maker_off], MAKERS, values.maker_off);
                   });
                 });
               },
               {{"", false, 1}, {"b", false, 20}}});
  // The script presses and releases on the face to open the list, and stays for two frames after
  // the release so that the rows are recorded before row4 is looked up. Row4 counts from 0 and is
  // Embraer.
  s.push_back({"Combo box open: the list below its face, a row hovered", Rect::from_xyxy(700, 0, 1400, 340),
               [](tk::Ui& ui, Targets& t) {
                 const tk::Response face = hud::combo_box(ui, "open", 210, MAKERS[values.open_pick], MAKERS, values.open_pick);
                 t["face"] = face.rect;
                 combo_rows(*ui.ctx, face.id, MAKERS.size(), t);
               },
               {{"", false, 1}, {"face", false, 1}, {"face", true, 1}, {"face", false, 2}, {"row4", false, 20}}});
  s.push_back({"Drag number: fare (R, no decimals), cargo (2 decimals), percent; the middle one hovered",
               Rect::from_xyxy(0, 110, 700, 200),
               [](tk::Ui& ui, Targets& t) {
                 ui.horizontal_top([&](tk::Ui& row) {
                   row.spacing.item_spacing.x = 20;
                   hud::drag_number(row, "fare", values.fare, {.speed = 4, .min = 300, .max = 3000, .prefix = "R ", .width = 130});
                   t["cargo"] = hud::drag_number(row, "cargo", values.cargo,
                                                 {.speed = 0.05, .min = 0.1, .max = 2, .prefix = "R ", .decimals = 2, .width = 130})
                                    .rect;
                   hud::drag_number(row, "load", values.load, {.speed = 0.5, .min = 0, .max = 100, .suffix = " %", .width = 110});
                 });
               },
               {{"", false, 1}, {"cargo", false, 20}}});
  // The button goes down at the centre, the pointer moves 12 and then 40 to the right, and the
  // script ends with the button still held, so the picture shows the drag in progress.
  s.push_back({"Drag number dragged sideways (cursor: horizontal resize)", Rect::from_xyxy(0, 200, 350, 290),
               [](tk::Ui& ui, Targets& t) {
                 t["f"] = hud::drag_number(ui, "drag", values.dragged, {.speed = 4, .min = 300, .max = 3000, .prefix = "R ", .width = 140}).rect;
               },
               {{"", false, 1}, {"f", false, 1}, {"f", true, 1}, {"f", true, 1, {12, 0}}, {"f", true, 20, {40, 0}}}});
  // A press and a release without movement turn the field to typing. A few frames later the text
  // comes in, and no Enter follows, so the picture shows the half-finished entry while the value
  // behind it stays as it was.
  s.push_back({"Drag number being typed into", Rect::from_xyxy(350, 200, 700, 290),
               [](tk::Ui& ui, Targets& t) {
                 t["f"] = hud::drag_number(ui, "type", values.typed, {.speed = 4, .min = 300, .max = 3000, .prefix = "R ", .width = 140}).rect;
               },
               {{"", false, 1}, {"f", false, 1}, {"f", true, 1}, {"f", false, 4}, {"f", false, 1, {0, 0}, "1375"}, {"f", false, 6}}});
  s.push_back({"Rich tooltip over a side panel (topmost layer, takes no input)", Rect::from_xyxy(0, 290, 700, 640),
               [](tk::Ui& ui, Targets& t) {
                 hud::HudPanel{.title = "Fleet", .accent = theme::ACCENT_BLUE, .padding = 12, .icon = ui::Icon::Fleet}.show(ui, [&](tk::Ui& in) {
                   in.spacing.item_spacing.y = 2;
                   const char* rows[] = {"ZS-VNA  ·  A320neo  ·  JNB", "ZS-VNB  ·  ATR 72-600  ·  CPT", "ZS-VNC  ·  737-800  ·  DUR"};
                   for (int i = 0; i < 3; ++i) {
                     const tk::Response r = hud::selectable_row(in, rows[i], i == 0);
                     if (i == 1) t["row"] = r.rect;
                     // The card's text is fixed and describes the second row, which is right only
                     // because the script hovers that row alone. The third row is drawn after this
                     // call and still ends up beneath the card, since the card goes to the topmost
                     // layer.
                     if (r.hovered)
                       hud::show_tooltip(*in.ctx, {.caption = "ZS-VNB · ATR 72-600",
                                                   .rows = {{"Based at Cape Town (CPT)", theme::TEXT_PRIMARY},
                                                            {"In maintenance until Fri 14:00", theme::GOLD},
                                                            {"Condition 74 %", theme::POSITIVE_GREEN}},
                                                   .accent = theme::ACCENT_ORANGE});
                   }
                 });
               },
               {{"", false, 1}, {"row", false, 20, {150, 0}}}});
  s.push_back({"Dashes: along a curve across its segments, moving, outlines per edge and continued", Rect::from_xyxy(700, 340, 1400, 640),
               [](tk::Ui& ui, Targets&) {
                 const tk::Painter& p = ui.painter;
                 const ImVec2 o = ui.max_rect.min;
                 const auto arc = bezier(o + ImVec2(20, 140), o + ImVec2(300, 140), 200, 36);
                 // Two wide, faint, additive strokes make a glow around the curve, laid down
                 // before the dashes so that these stay crisp on top.
                 p.add(tk::line(arc, {9.0f, hud::additive(theme::ACCENT_BLUE, 0.05f)}));
                 p.add(tk::line(arc, {4.5f, hud::additive(theme::ACCENT_BLUE, 0.10f)}));
                 p.dashed_line(arc, {1.8f, hud::lighten(theme::ACCENT_BLUE, 0.25f)}, {.dash = 7, .gap = 4});
                 // The dots mark the 37 points of the curve, to let the eye check that a dash runs
                 // on across them and does not restart at each.
                 for (const ImVec2& q : arc) p.circle_filled(q, 1.2f, hud::tint(theme::NEGATIVE_RED, 0.8f));  // the samples
                 for (int k = 0; k < 3; ++k) {
                   const auto moving = bezier(o + ImVec2(340, 60 + 40 * k), o + ImVec2(640, 60 + 40 * k), 30, 36);
                   // Dash and gap repeat every 14 + 9 = 23 points. Offsets of 0, 7.7 and 15.4 show
                   // the same pattern about a third of a cycle apart, like three moments of a
                   // moving line.
                   p.dashed_line(moving, {2.0f, hud::lighten(theme::ACCENT_ORANGE, 0.15f)}, {.dash = 14, .gap = 9, .offset = 7.7f * k});
                 }
                 const Rect slot = Rect::from_xyxy(o.x + 340, o.y + 190, o.x + 520, o.y + 260);
                 const std::vector<ImVec2> six = hud::chamfer(slot, 8);
                 // Here the pattern restarts on each edge of the outline, so every corner looks
                 // alike; the gold rectangle below keeps the default and shows the other way.
                 p.dashed_closed(six, {1.0f, tk::Color32::from_rgba_premultiplied(28, 52, 89, 230)}, {.dash = 5, .gap = 4, .per_segment = true});
                 p.text(slot.center(), tk::Align2::center_center(), "EMPTY SLOT", {11, theme::semibold()}, theme::TEXT_MUTED);
                 p.dashed_rect(Rect::from_xyxy(o.x + 550, o.y + 190, o.x + 660, o.y + 260), {1.5f, theme::GOLD}, {.dash = 9, .gap = 5});
               },
               {{"", false, 1}}});
  s.push_back({"Equal columns and right-to-left cells", Rect::from_xyxy(0, 640, 700, 860),
               [](tk::Ui& ui, Targets&) {
                 ui.columns(3, [](std::span<tk::Ui> cols) {
                   const char* heads[] = {"Cash", "Debt", "Fleet value"};
                   const char* figures[] = {"R 41.2M", "R 12.0M", "R 188.5M"};
                   for (std::size_t i = 0; i < cols.size(); ++i) {
                     hud::HudPanel{.accent = theme::ACCENT_BLUE, .padding = 10}.show(cols[i], [&](tk::Ui& in) {
                       // Stretches the panel to its column. Without a minimum width it could be as
                       // narrow as its text, and the columns would not look equal.
                       in.set_min_width(in.available_width());
                       in.label(hud::caps(heads[i], 11).with_color(theme::TEXT_MUTED));
                       in.label(hud::caps_bold(figures[i], 18));
                     });
                   }
                 });
                 ui.add_space(8);
                 const char* lines[][3] = {{"Fuel", "R 1.2M", "per day"}, {"Crew", "R 640K", "per day"}, {"Leases", "R 2.9M", "per week"}};
                 for (const auto& l : lines) {
                   ui.horizontal([&](tk::Ui& row) {
                     row.label(l[0]);
                     // Cells are placed from the right edge inwards, so the first one added, the
                     // period, ends up outermost and the figure to its left.
                     row.right_to_left([&](tk::Ui& cells) {
                       cells.label(tk::RichText(l[2]).with_color(theme::TEXT_MUTED));
                       cells.label(hud::caps_bold(l[1], 14));
                     });
                   });
                 }
               },
               {{"", false, 1}}});
  s.push_back({"Cursors: open hand, closed hand (ours), crosshair (the system's)", Rect::from_xyxy(700, 640, 1400, 860),
               [](tk::Ui& ui, Targets&) {
                 const tk::Painter& p = ui.painter;
                 const ImVec2 o = ui.max_rect.min;
                 paint_cursor(p, o + ImVec2(20, 20), *tk::cursor_image(tk::CursorIcon::Grab), 6);
                 paint_cursor(p, o + ImVec2(200, 20), *tk::cursor_image(tk::CursorIcon::Grabbing), 6);
                 const ImVec2 c = o + ImVec2(450, 92);
                 // Black three wide first, then white one wide over it, which leaves a dark rim
                 // that shows on any ground. The other order would hide the white.
                 for (const float w : {3.0f, 1.0f}) {
                   const tk::Color32 col = w > 1 ? tk::BLACK : tk::WHITE;
                   p.line_segment(c - ImVec2(40, 0), c + ImVec2(40, 0), {w, col});
                   p.line_segment(c - ImVec2(0, 40), c + ImVec2(0, 40), {w, col});
                 }
               },
               {{"", false, 1}}});
  s.push_back({"Lower-casing (engine::text::to_lower)", Rect::from_xyxy(0, 860, 1400, H),
               [](tk::Ui& ui, Targets&) {
                 ui.horizontal_top([](tk::Ui& row) {
                   row.spacing.item_spacing.x = 36;
                   // The names use capitals beyond ASCII, which take two bytes each in UTF-8;
                   // lowering byte by byte in the plain C locale would leave them as they are.
                   for (const char* name : {"\u00c9COLE", "\u0141\u00d3D\u0179", "Z\u00dcRICH", "C\u00f4te d'Ivoire", "S\u00c3O PAULO", "\u00c5LESUND", "\u0152UVRE"})
                     row.label(tk::RichText(fmt::format("{}  \u2192  {}", name, engine::text::to_lower(name))).with_size(16));
                 });
               },
               {{"", false, 1}}});
  return s;
}

}  // namespace

TEST(ToolkitGallery, WritesToolkitPng) {
  // A context of its own, so that no focus, popup or pointer state from another test gets into the
  // picture.
  auto ctx = tk::headless::themed_context();
  ImGuiIO& io = ctx->imgui->IO;
  // Kept across all scenes, because frames hand over texture updates and a later scene draws with
  // what earlier ones loaded.
  ui::app_icon::TextureMap textures;
  std::vector<uint8_t> picture(std::size_t(W) * H * 4, 0);
  // Runs on from scene to scene and never goes back, as one context sees all the frames.
  double time = 0.0;
  for (const Scene& scene : scenes()) {
    // New for each scene, since names such as "f" and "row" are used again.
    Targets targets;
    tk::FrameOutput out;
    auto run = [&](ImVec2 pointer, bool down) {
      tk::FrameInput in;
      in.screen_rect = Rect::from_xyxy(0, 0, W, H);
      in.time = time;
      in.dt = 1.0f / 60.0f;
      time += 1.0 / 60.0;
      in.pointer = pointer;
      in.primary_down = down;
      out = tk::run_frame(*ctx, in, [&](tk::Context& c) {
        tk::layer_painter(c, tk::Layer::Background).rect_filled(scene.area, {}, theme::APP_BACKGROUND);
        // The scene draws on the background layer, where the screens draw.
        const tk::Painter p = tk::layer_painter(c, tk::Layer::Background).with_clip_rect(scene.area);
        hud::paint_caps(p, scene.area.min.x + 20, scene.area.min.y + 6, tk::Align2::left_top(), scene.caption, 9,
                        theme::semibold(), theme::TEXT_MUTED);
        tk::Ui root = tk::root_ui(c, tk::Id::make(scene.caption), scene.area, p);
        // The content is inset by 20 at the sides and 12 above and below, then moved down by 12 to
        // clear the caption. An area from y 0 to 110 gives content from 24 to 110.
        tk::Ui ui = root.child(scene.area.shrink2({20, 12}).translate({0, 12}), tk::Layout::top_down(tk::Align::Min));
        scene.draw(ui, targets);
      });
      // Needed after every frame, not just the one that is drawn: an update skipped here would be
      // missing from the final picture.
      ui::app_icon::apply_updates(textures, ui::app_icon::frame_texture_updates(out));
    };
    for (const Act& act : scene.acts) {
      for (int f = 0; f < act.frames; ++f) {
        // Queued before the frame runs so that the frame sees it, and only once, or a step of
        // several frames would type it again.
        if (f == 0 && act.type != nullptr) io.AddInputCharactersUTF8(act.type);
        // The rectangle comes from an earlier frame of the scene, so the pointer follows a moving
        // target one frame late.
        const auto it = targets.find(act.target);
        const ImVec2 pointer = act.target.empty() || it == targets.end() ? AWAY : it->second.center() + act.offset;
        run(pointer, act.down);
      }
    }
    EXPECT_FALSE(out.fonts_pending) << scene.caption;
    // The whole canvas is drawn for each scene, but only the scene's own area is kept, so a card
    // or list that reaches beyond it is cut off. This must come before the extra frame below,
    // which replaces the output.
    const auto rgba = ui::app_icon::rasterize_frame(W, H, *out.draw_data, textures);
    for (uint32_t y = uint32_t(scene.area.min.y); y < uint32_t(scene.area.max.y); ++y) {
      // Offset in bytes of the area's left edge in this line. For an area starting at 700, 340 the
      // first is (340 x 1400 + 700) x 4 = 1906800, and 700 points of width copy 2800 bytes. Areas
      // must have whole coordinates and stay within the canvas.
      const std::size_t row = (std::size_t(y) * W + uint32_t(scene.area.min.x)) * 4;
      const std::size_t n = std::size_t(scene.area.width()) * 4;
      std::copy(rgba.begin() + std::ptrdiff_t(row), rgba.begin() + std::ptrdiff_t(row + n), picture.begin() + std::ptrdiff_t(row));
    }
    // Leave nothing open for the next scene.
    tk::close_popup(*ctx);
    // One more frame with the button up ends a drag that the script left held. It is not copied
    // into the picture.
    run(AWAY, false);
  }
  EXPECT_EQ(values.dragged > 600, true) << "the dragged field moved";
  EXPECT_EQ(values.typed, 950) << "still being typed: the field keeps its value until Enter";
  // Relative to the working directory of the test run; a folder that is already there is no error.
  std::filesystem::create_directories("gallery");
  const auto saved = ui::png::save_png("gallery/toolkit.png", ui::ColorImage::from_rgba(W, H, picture));
  ASSERT_TRUE(saved) << saved.error();
}

// Captions and chips, measured and painted through a headless context.
#include "ui/kit/hud_caption.hpp"

#include <gtest/gtest.h>

#include "../tk/headless.hpp"
#include "ui/kit/theme.hpp"

namespace hud = ui::hud;
namespace tk = ui::tk;
namespace theme = ui::theme;
using tk::Color32;
using tk::Rect;

namespace {

tk::Context& ctx() { return tk::headless::shared_context(); }

tk::Painter painter() { return tk::layer_painter(ctx(), tk::Layer::Foreground); }

// Measures text exactly as given, without upper-casing, as a yardstick that doesn't go through
// caps_width. The width still includes the letter spacing after the last glyph, so callers
// comparing it with caps_width take one spacing off.
float laid_out_width(std::string text, float size, const tk::FontFamily& fam, float spacing) {
  return tk::layout_uncached(ctx(), hud::spaced_job(text, size, fam, theme::TEXT_PRIMARY, spacing)).size().x;
}

// Keeps a copy of the frame's foreground vertices, so tests can tell shapes apart by colour once
// the frame is over. Colours must match exactly, alpha included: one hue tinted at 0.16 and at
// 0.55 counts as two colours, which is how the chip tests separate body from outline.
struct Painted {
  std::vector<ImDrawVert> vtx;

  int count(Color32 c) const {
    int n = 0;
    for (const ImDrawVert& v : vtx) n += Color32::from_im(v.col) == c;
    return n;
  }
  Rect bounds(Color32 c) const {
    Rect r = Rect::nothing();
    for (const ImDrawVert& v : vtx)
      if (Color32::from_im(v.col) == c) r = r.union_with({v.pos, v.pos});
    return r;
  }
};

template <typename F>
Painted paint(F&& body, tk::FrameOutput* out = nullptr) {
  const tk::FrameOutput o = tk::headless::paint_frame(ctx(), body);
  if (out) *out = o;
  Painted p;
  // ImGui leaves empty lists out of the draw data, so a frame that drew nothing has no foreground
  // list to fetch. The vertex copy then stays empty, which the repaint test reads as not painted.
  if (o.draw_data->CmdListsCount > 0) {
    const ImDrawList& l = tk::headless::foreground(o);
    p.vtx.assign(l.VtxBuffer.begin(), l.VtxBuffer.end());
  }
  return p;
}

}  // namespace

// Spacing grows with the size: 0.12 of it for caps (12.5 gives 1.5) and 0.14 for caps_bold (20
// gives 2.8). Upper-casing has to work on Unicode letters, not bytes: ß turns into two letters and
// ö into Ö.
TEST(Caps, UpperCasesWithLetterSpacing) {
  struct Case {
    tk::RichText rt;
    std::string text;
    tk::FontFamily family;
    float spacing;
  };
  const std::string owned = "Straße";
  const std::string_view slice = "fleet";
  const std::vector<Case> cases = {
      {hud::caps("Straße", 10), "STRASSE", theme::semibold(), 1.2f},
      {hud::caps(slice, 10), "FLEET", theme::semibold(), 1.2f},
      {hud::caps(owned, 20), "STRASSE", theme::semibold(), 2.4f},
      {hud::caps(std::string("gauge"), 12.5f), "GAUGE", theme::semibold(), 1.5f},
      {hud::caps_bold("Straße", 10), "STRASSE", theme::bold(), 1.4f},
      {hud::caps_bold("öre", 20), "ÖRE", theme::bold(), 2.8f},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(k.rt.text, k.text);
    EXPECT_EQ(k.rt.family, k.family) << k.text;
    EXPECT_FLOAT_EQ(k.rt.extra_letter_spacing, k.spacing) << k.text;
    EXPECT_FALSE(k.rt.color.has_value()) << "the label colours it";
  }
  EXPECT_FLOAT_EQ(*hud::caps("x", 10).size, 10.0f);
}

// caps_width has to equal the full layout less one spacing, since nothing follows the last letter.
// For Routes at size 10 that takes 1.2 off. The bold row uses 0.12 too: the spacing measured here
// follows the size and not the family, unlike caps_bold with its 0.14.
TEST(Caps, WidthDropsTheLastLetterSpacing) {
  const tk::Painter p = painter();
  struct Case {
    std::string text;
    float size;
    tk::FontFamily family;
  };
  const std::vector<Case> cases = {
      {"Routes", 10, theme::semibold()},
      {"Straße", 11, theme::semibold()},
      {"Panel title", 13, theme::bold()},
      {"x", 9.5f, tk::FontFamily::proportional()},
  };
  for (const Case& k : cases) {
    // std::toupper works byte by byte and can't turn ß into SS, so that row spells out its result.
    // The cast to unsigned char matters because passing a negative char is undefined behaviour.
    const std::string upper = k.text == "Straße" ? "STRASSE" : [&] {
      std::string u = k.text;
      for (char& ch : u) ch = char(std::toupper(static_cast<unsigned char>(ch)));
      return u;
    }();
    const float laid = laid_out_width(upper, k.size, k.family, 0.12f * k.size);
    EXPECT_NEAR(hud::caps_width(p, k.text, k.size, k.family), laid - 0.12f * k.size, 1e-3f) << k.text;
  }
  // It measures the upper-cased text, never the text as given.
  EXPECT_FLOAT_EQ(hud::caps_width(p, "straße", 11, theme::semibold()),
                  hud::caps_width(p, "STRASSE", 11, theme::semibold()));
  EXPECT_GT(hud::caps_width(p, "straße", 11, theme::semibold()),
            laid_out_width("straße", 11, theme::semibold(), 1.32f) - 1.32f);
  // Nothing to measure: no negative width.
  EXPECT_EQ(hud::caps_width(p, "", 11, theme::semibold()), 0.0f);
}

TEST(Caps, PaintedAtItsAnchor) {
  const float size = 13;
  const float w = hud::caps_width(painter(), "Hub", size, theme::semibold());
  const float h = tk::layout_uncached(ctx(), hud::spaced_job("HUB", size, theme::semibold(), theme::GOLD, 1.56f)).size().y;
  // min is the expected top-left corner when the anchor point is (200, 100): Min keeps the
  // coordinate, Center takes off half the extent, Max the whole.
  struct Case {
    tk::Align2 anchor;
    ImVec2 min;
  };
  const std::vector<Case> cases = {
      {{tk::Align::Min, tk::Align::Min}, {200, 100}},
      {{tk::Align::Center, tk::Align::Center}, {200 - w / 2, 100 - h / 2}},
      {{tk::Align::Max, tk::Align::Max}, {200 - w, 100 - h}},
      {{tk::Align::Min, tk::Align::Center}, {200, 100 - h / 2}},
  };
  for (const Case& k : cases) {
    Rect got;
    const Painted pt = paint([&](const tk::Painter& p) {
      got = hud::paint_caps(p, 200, 100, k.anchor, "Hub", size, theme::semibold(), theme::GOLD);
    });
    EXPECT_NEAR(got.min.x, k.min.x, 1e-3f);
    EXPECT_NEAR(got.min.y, k.min.y, 1e-3f);
    EXPECT_NEAR(got.width(), w, 1e-3f);
    EXPECT_NEAR(got.height(), h, 1e-3f);
    // The glyphs sit inside the rectangle (to the pixel they snap to).
    const Rect ink = pt.bounds(theme::GOLD);
    EXPECT_TRUE(got.expand(1.0f).contains_rect(ink));
    // Containment alone would pass with a missing or cut-off word, so the ink must also cover most
    // of the width.
    EXPECT_GT(ink.width(), w * 0.7f);
  }
}

TEST(Chip, SizeAndCaptionPlace) {
  tk::Response plain, live;
  Rect caption_plain, caption_live;
  tk::FrameOutput out;
  tk::run_frame(ctx(), tk::headless::screen(), [&](tk::Context& c) {
    tk::Ui ui = tk::root_ui(c, tk::Id::make("chips"), Rect::from_xyxy(0, 0, 800, 600),
                            tk::layer_painter(c, tk::Layer::Foreground), tk::Layout::top_down(tk::Align::Min));
    plain = hud::chip(ui, "Hub", theme::ACCENT_BLUE, false);
    live = hud::chip(ui, "Hub", theme::ACCENT_BLUE, true);
    EXPECT_EQ(plain.rect.size(), hud::chip_size(ui.painter, "Hub"));
    caption_plain = hud::paint_chip(ui.painter, plain.rect, "Hub", theme::ACCENT_BLUE, false, 0);
    caption_live = hud::paint_chip(ui.painter, live.rect, "Hub", theme::ACCENT_BLUE, true, 0);
  });
  EXPECT_FLOAT_EQ(plain.rect.height(), 20.0f);
  // The 18 is a padding of 9 on each side of the caption. A live chip is 9 wider and its caption
  // starts at 18 instead of 9, so the extra width all goes to the left, where the dot sits.
  EXPECT_FLOAT_EQ(plain.rect.width(), hud::caps_width(painter(), "Hub", 11, theme::semibold()) + 18.0f);
  EXPECT_FLOAT_EQ(live.rect.width(), plain.rect.width() + 9.0f);
  EXPECT_FLOAT_EQ(caption_plain.min.x, plain.rect.min.x + 9.0f);
  EXPECT_FLOAT_EQ(caption_live.min.x, live.rect.min.x + 18.0f);
  EXPECT_NEAR(caption_plain.center().y, plain.rect.center().y, 1e-3f);
  EXPECT_FALSE(plain.sense.click);  // hover only
}

TEST(Chip, ColoursOfAQuietChip) {
  const Color32 col = theme::GOLD;
  const Rect r = Rect::from_xyxy(100, 100, 160, 120);
  const Painted pt = paint([&](const tk::Painter& p) { hud::paint_chip(p, r, "ok", col, false, 12.3); });
  EXPECT_EQ(pt.count(hud::tint(col, 0.16f)), 6);  // body: the six chamfer points, inset by the fringe
  EXPECT_EQ(pt.count(hud::tint(col, 0.55f)), 7);  // a 1-point outline around the closed six
  EXPECT_GT(pt.count(hud::lighten(col, 0.3f)), 0);  // caption
  // The body's top-left corner is cut by 5.
  const Rect body = pt.bounds(hud::tint(col, 0.16f));
  EXPECT_NEAR(body.min.x, 100.5f, 0.5f);
  // The chamfer puts corners near (105, 100) and (100, 105), so at both ends one coordinate lies
  // beyond 104. A square corner near (100, 100) would have both below 104 and clear the flag.
  bool cut = true;
  for (const ImDrawVert& v : pt.vtx)
    if (Color32::from_im(v.col) == hud::tint(col, 0.16f) && v.pos.x < 104 && v.pos.y < 104) cut = false;
  EXPECT_TRUE(cut);
}

TEST(Chip, LiveChipAtTimeZero) {
  const Color32 col = theme::POSITIVE_GREEN;
  const Rect r = Rect::from_xyxy(100, 100, 170, 120);
  const Painted pt = paint([&](const tk::Painter& p) { hud::paint_chip(p, r, "live", col, true, 0.0); });
  // u = 0.5 at time 0.
  EXPECT_EQ(pt.count(hud::tint(col, 0.19f)), 6);
  // Halfway through the pulse the body is at 0.19 and the outline at 0.725, against 0.16 and 0.55
  // for a quiet chip. Passing the time in makes the phase repeatable.
  EXPECT_EQ(pt.count(hud::tint(col, 0.725f)), 7);
  const Color32 glow = hud::glow(r, col, 0.19f, 10).fill;
  EXPECT_TRUE(glow.is_additive());
  EXPECT_GT(pt.count(glow), 0);
  // A new ring: radius 3 around (x0 + 10, middle), at 0.7 of the colour.
  const Rect ring = pt.bounds(hud::tint(col, 0.7f));
  EXPECT_NEAR(ring.center().x, 110.0f, 0.01f);
  EXPECT_NEAR(ring.center().y, 110.0f, 0.01f);
  // ImGui takes its one-point fringe out of the stroke: (1.2 - 1) / 2 leaves 0.1 of solid colour
  // on either side of radius 3, so the outermost solid vertices lie at 3.1.
  EXPECT_NEAR(ring.width(), 2 * 3.1f, 0.05f);  // stroke 1.2 centred on radius 3, fringe outside
  EXPECT_GT(pt.count(hud::lighten(col, 0.35f)), 0);  // the dot
}

// A repaint after 0.033 seconds is about 30 frames a second; INF means the chip asked for none.
// The request has to depend on visibility too, or a chip scrolled out of sight would keep the
// window redrawing.
TEST(Chip, RepaintsOnlyWhileLiveAndVisible) {
  struct Case {
    const char* name;
    bool live;
    Rect clip;
    bool painted;
    double repaint;
  };
  const std::vector<Case> cases = {
      {"live, visible", true, Rect::from_xyxy(0, 0, 800, 600), true, 0.033},
      {"quiet, visible", false, Rect::from_xyxy(0, 0, 800, 600), true, tk::INF},
      {"live, scrolled away", true, Rect::from_xyxy(0, 300, 800, 600), false, tk::INF},
  };
  for (const Case& k : cases) {
    tk::FrameOutput out;
    const Painted pt = paint(
        [&](const tk::Painter& p) {
          tk::Ui ui = tk::root_ui(*p.ctx, tk::Id::make("c"), Rect::from_xyxy(0, 0, 800, 600), p.with_clip_rect(k.clip));
          hud::chip(ui, "Live", theme::POSITIVE_GREEN, k.live);
        },
        &out);
    EXPECT_EQ(!pt.vtx.empty(), k.painted) << k.name;
    EXPECT_DOUBLE_EQ(out.repaint_after, k.repaint) << k.name;
  }
}

// A live chip amid text, a moment apart: only its own shapes change, in
// untextured commands apart from the text's, so that the window draws again
// only around the chip and not the whole list it sits in.
TEST(Chip, OnlyALiveChipsShapesChangeFromFrameToFrame) {
  std::vector<tk::headless::CommandKey> frames[2];
  for (int f = 0; f < 2; ++f) {
    const tk::FrameOutput out = tk::headless::paint_frame(ctx(), [&](const tk::Painter& p) {
      p.text({100, 60}, tk::Align2::left_top(), "Boarding now", {14.0f, theme::semibold()}, theme::TEXT_PRIMARY);
      // The clock reads 0 in the first frame and 0.3 in the second; nothing else differs between
      // the two.
      hud::paint_chip(p, Rect::from_xyxy(100, 100, 190, 120), "Boarding", theme::ACCENT_ORANGE, true, 0.3 * f);
      p.text({100, 140}, tk::Align2::left_top(), "JNB - CPT", {14.0f, theme::semibold()}, theme::TEXT_PRIMARY);
    });
    frames[f] = tk::headless::command_keys(tk::headless::foreground(out));
  }
  ASSERT_EQ(frames[0].size(), frames[1].size());
  std::size_t moved = 0;
  for (std::size_t i = 0; i < frames[0].size(); ++i) {
    if (frames[0][i].hash == frames[1][i].hash) continue;
    ++moved;
    EXPECT_EQ(frames[1][i].texture, tk::UNTEXTURED) << "command " << i;
  }
  // Without a changed command the loop above would check nothing and pass.
  EXPECT_GT(moved, 0u) << "the chip pulses";
}

TEST(LockTag, KeepsCaseAndCentresAboveTheBottom) {
  const Rect r = Rect::from_xyxy(100, 100, 200, 140);
  const Painted pt = paint([&](const tk::Painter& p) { hud::paint_lock_tag(p, r, "level 5"); });
  const ImVec2 sz = tk::layout_uncached(ctx(), tk::LayoutJob::simple("level 5", {8.5f, theme::bold()}, theme::GOLD)).size();
  const ImVec2 upper = tk::layout_uncached(ctx(), tk::LayoutJob::simple("LEVEL 5", {8.5f, theme::bold()}, theme::GOLD)).size();
  // The last check can only tell the two spellings apart if capitals are wider in this font, so
  // this is settled first.
  ASSERT_GT(upper.x, sz.x);
  // The tag is centred on x = 150 and 6 above the bottom edge: 140 - 6 = 134.
  const Rect expect = tk::Align2::center_center().anchor_size({150, 134}, sz);
  const Rect ink = pt.bounds(theme::GOLD);
  EXPECT_TRUE(expect.expand(1.0f).contains_rect(ink));
  EXPECT_LT(ink.width(), upper.x - 1.0f);
}

TEST(UnlockNote, LockCellThenGoldText) {
  Rect used;
  tk::FrameOutput out;
  const Painted pt = paint(
      [&](const tk::Painter& p) {
        tk::Ui ui = tk::root_ui(*p.ctx, tk::Id::make("n"), Rect::from_xyxy(50, 50, 450, 300), p);
        hud::unlock_note(ui, "Reach level 4 to unlock");
        used = ui.min_rect;
      },
      &out);
  // Gold is both the lock icon (inside the 13-point cell) and the text after it.
  Rect icon = Rect::nothing();
  Rect text = Rect::nothing();
  for (const ImDrawVert& v : pt.vtx) {
    // The lock and the text share a colour, so position has to separate them. The cell ends at 50
    // + 13 = 63 and the text begins at 68; the divide at 65.5 lies midway in that gap.
    if (Color32::from_im(v.col) != theme::GOLD) continue;
    (v.pos.x < 50 + 13 + 2.5f ? icon : text) = (v.pos.x < 50 + 13 + 2.5f ? icon : text).union_with({v.pos, v.pos});
  }
  EXPECT_GE(icon.min.x, 50 - 1.0f);
  EXPECT_GE(icon.min.y, 50 - 1.0f);
  EXPECT_LE(icon.max.y, 50 + 13 + 1.0f);
  EXPECT_GE(text.min.x, 50 + 13 + 5 - 0.5f);  // after the 13-point cell and 5 of spacing
  EXPECT_LT(text.min.x, 50 + 13 + 5 + 3.0f);
  EXPECT_NEAR(used.min.y, 50.0f, 1e-3f);
  EXPECT_NEAR(used.height(), 12 * 1.2f, 0.01f);  // the 12-point line is taller than the cell
}

namespace {

// A plain space straight before a digit becomes a no-break space and other spaces stay as they
// are. In "A size 5 airport" the space after the 5 remains ordinary, so the line can still break
// there.
TEST(UnlockNote, ANumberIsKeptWithTheWordBeforeIt) {
  const std::string nb = "\xC2\xA0";
  struct Case {
    std::string_view text;
    std::string want;
  };
  const Case cases[] = {
      {"Unlocks at airline level 2.", "Unlocks at airline level" + nb + "2."},
      {"level 2 with Operations research level 1.", "level" + nb + "2 with Operations research level" + nb + "1."},
      {"A size 5 airport", "A size" + nb + "5 airport"},
      {"2 words", "2 words"},                // nothing before the first number
      {"ends with a space ", "ends with a space "},
      {"no numbers here", "no numbers here"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(hud::numbers_kept_with_words(c.text), c.want) << c.text;
}

TEST(UnlockNote, AWrappedNoteNeverLeavesANumberAloneOnItsLastLine) {
  const std::string text = "Weekly schedules is locked. Unlocks at airline level 2 with Operations research level 1.";
  const tk::FontId font{12.0f, tk::FontFamily::proportional()};
  // Returns the text of the last wrapped row. Characters beyond ASCII show up as ~, which makes a
  // no-break space visible in the comparison.
  auto last_row = [&](std::string_view s, float width) {
    const auto g = tk::layout_uncached(ctx(), tk::LayoutJob::simple(std::string(s), font, theme::GOLD, width));
    std::string row;
    for (const auto& glyph : g.rows.back().glyphs) row += char(glyph.chr < 128 ? glyph.chr : '~');
    return row;
  };
  // Narrow the width until the plain text leaves "1." alone.
  const float full = tk::layout_uncached(ctx(), tk::LayoutJob::simple(text, font, theme::GOLD)).size().x;
  // Searching for a width that strands the number, instead of fixing one, keeps the test
  // independent of the font's exact metrics. The limit of 40 ends the search if no such width
  // turns up.
  float width = full;
  while (width > 40.0f && last_row(text, width) != "1.") width -= 1.0f;
  ASSERT_EQ(last_row(text, width), "1.") << "no width strands the number";
  // Same width, but now the no-break space ties "1." to "level", so both move to the last row
  // together.
  const std::string kept = last_row(hud::numbers_kept_with_words(text), width);
  EXPECT_EQ(kept, "level~1.");
}

}  // namespace

// The combo box driven by headless frames: opened by its face, a row picked,
// closed by a press outside, by Escape and by a second click on the face.
#include "ui/kit/kit_choice.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../kit_harness.hpp"
#include "../test_helpers.hpp"
#include "ui/tk/keys.hpp"
#include "ui/tk/popup.hpp"
#include "ui/tk/scroll.hpp"

namespace hud = ui::hud;
namespace tk = ui::tk;
using kit_test::AWAY;
using kit_test::Harness;
using tk::Rect;

namespace {

const std::vector<std::string> MAKERS = {"All makers", "Airbus", "Boeing", "Embraer", "ATR", "De Havilland"};

// Keeps the caller's side of a combo box between frames: the entries, the selected index and the
// last face Response. The pointer helpers at and click come from the base. Call frame once before
// using popup or a face position, since both depend on the Response of a drawn face.
struct ComboRig : ui::test::PointerMoves<ComboRig> {
  Harness h;
  std::vector<std::string> entries = MAKERS;
  std::size_t selected = 0;
  std::string face;  // empty: the selected entry
  tk::Response face_resp;
  bool below_clicked = false;
  bool escape_after = false;

  ComboRig() { h.layer = tk::Layer::Background; }

  tk::FrameOutput frame() {
    return h.frame([&](tk::Ui& ui) {
      // A click target under the lower part of the screen; it reveals whether a press meant for
      // the list also reaches what lies beneath.
      below_clicked = ui.interact(Rect::from_xyxy(0, 300, 1280, 720), tk::Id::make("under"), tk::Sense::clicks()).clicked;
      tk::Ui at = ui.child(Rect::from_xyxy(100, 100, 600, 140), tk::Layout::left_to_right(tk::Align::Min));
      // The bounds check lets tests use a selected index past the end, or an empty list, without
      // reading outside entries.
      const std::string text = !face.empty() ? face : (selected < entries.size() ? entries[selected] : "—");
      face_resp = hud::combo_box(at, "mk_man", 150, text, entries, selected);
      // Read after the combo box has run, so it shows what later code in the same frame would
      // still see of the key.
      escape_after = tk::key_pressed(*ui.ctx, tk::Key::Escape);
    });
  }
  tk::Id popup() { return hud::combo_popup_id(face_resp.id); }
  bool open() { return tk::is_popup_open(*h.ctx, popup()); }
  // Rows are ROW_HEIGHT high under the list's top margin.
  ImVec2 row_centre(std::size_t i) {
    // Dereferenced without a check, so the list must be open and have been laid out. The centre of
    // row 2 lies 2.5 row heights below the top margin.
    const Rect r = *tk::popup_rect(*h.ctx, popup());
    const float margin = tk::style(*h.ctx).spacing.menu_margin.top;
    return {r.center().x, r.min.y + margin + (float(i) + 0.5f) * hud::ROW_HEIGHT};
  }
  void escape(bool down) { h.ctx->imgui->IO.KeysDown[tk::key_code(tk::Key::Escape)] = down; }
};

TEST(ComboBox, FaceOpensTheListAndARowPicks) {
  ComboRig r;
  r.frame();
  EXPECT_EQ(r.face_resp.rect, Rect::from_xyxy(100, 100, 250, 100 + hud::COMBO_HEIGHT));
  EXPECT_FALSE(r.open());
  r.click(r.face_resp.rect.center());
  EXPECT_TRUE(r.face_resp.clicked);
  EXPECT_TRUE(r.open());
  // One more frame with the pointer out of the way gives the opened list a rectangle to read.
  r.at(AWAY, false);
  const Rect list = *tk::popup_rect(*r.h.ctx, r.popup());
  EXPECT_GE(list.width(), 150.0f) << "at least as wide as the face";
  EXPECT_FLOAT_EQ(list.min.x, 100.0f);
  EXPECT_GT(list.min.y, r.face_resp.rect.max.y);
  EXPECT_NEAR(list.height(), 2 * 8 + 6 * hud::ROW_HEIGHT, 1.0) << "six rows and the frame's margins";

  r.click(r.row_centre(2));
  EXPECT_EQ(r.selected, 2u);
  EXPECT_TRUE(r.face_resp.changed);
  EXPECT_FALSE(r.open());
  EXPECT_FALSE(r.below_clicked);
  // Picking the row already chosen closes the list without a change.
  r.click(r.face_resp.rect.center());
  r.at(AWAY, false);
  r.click(r.row_centre(2));
  EXPECT_EQ(r.selected, 2u);
  // The changed flag reports a different choice, not merely a pick, so callers can react to it
  // without comparing indices.
  EXPECT_FALSE(r.face_resp.changed);
  EXPECT_FALSE(r.open());
}

TEST(ComboBox, ClosesByAPressOutsideByTheFaceAndByEscape) {
  struct Case {
    const char* name;
    int how;  // 0 press outside, 1 face again, 2 Escape
  };
  for (const Case c : {Case{"press outside", 0}, Case{"face again", 1}, Case{"Escape", 2}}) {
    ComboRig r;
    // Starting at row 1 rather than the default 0 makes an accidental reset or a pick of the first
    // row show up in the last check.
    r.selected = 1;
    r.frame();
    r.click(r.face_resp.rect.center());
    r.at(AWAY, false);
    ASSERT_TRUE(r.open()) << c.name;
    if (c.how == 0) {
      r.click({700, 500});
      EXPECT_FALSE(r.below_clicked) << c.name << ": the press only closes the list";
    } else if (c.how == 1) {
      // The press must not close the list only for the same click to open it again; the extra
      // frame after the branches would expose that.
      r.click(r.face_resp.rect.center());
    } else {
      // The key state is set by hand, so it is held for one frame and then let go before the final
      // frame.
      r.escape(true);
      r.at(AWAY, false);
      EXPECT_FALSE(r.escape_after) << c.name << ": the press is the list's";
      r.escape(false);
    }
    r.at(AWAY, false);
    EXPECT_FALSE(r.open()) << c.name;
    EXPECT_FALSE(tk::any_popup_open(*r.h.ctx)) << c.name;
    EXPECT_EQ(r.selected, 1u) << c.name << ": nothing picked";
  }
}

TEST(ComboBox, LongListsScrollWithinTheStyleHeight) {
  ComboRig r;
  r.entries.clear();
  for (int i = 0; i < 40; ++i) r.entries.push_back("Entry " + std::to_string(i));
  r.selected = 30;
  r.frame();
  r.click(r.face_resp.rect.center());
  // Several frames give the list time to settle its size and scroll position before they are read.
  for (int i = 0; i < 3; ++i) r.at(AWAY, false);
  const Rect list = *tk::popup_rect(*r.h.ctx, r.popup());
  // The style height limits the rows; 16 covers the two margins of 8 and 1 allows for rounding.
  EXPECT_LE(list.height(), tk::style(*r.h.ctx).spacing.combo_height + 16 + 1);
  EXPECT_GT(list.height(), 200.0f);
  // It opened scrolled towards the current choice.
  EXPECT_GT(tk::scroll_offset(*r.h.ctx, r.popup().with("list")).y, 20 * hud::ROW_HEIGHT);
}

TEST(ComboBox, OddSelectionsAndEmptyLists) {
  ComboRig r;
  r.selected = 99;  // outside the entries: no row marked, nothing changes
  r.face = "Nothing chosen";
  r.frame();
  r.click(r.face_resp.rect.center());
  r.at(AWAY, false);
  EXPECT_EQ(r.selected, 99u);
  r.click(r.row_centre(0));
  EXPECT_EQ(r.selected, 0u);

  ComboRig e;
  e.entries.clear();
  e.face = "No airports";
  e.frame();
  e.click(e.face_resp.rect.center());
  e.at(AWAY, false);
  // With no rows the list still opens, and a press outside closes it with the index left at 0.
  EXPECT_TRUE(e.open());
  e.click({700, 500});
  EXPECT_FALSE(e.open());
  EXPECT_EQ(e.selected, 0u);
}

TEST(ComboBox, DisabledFaceDoesNotOpen) {
  Harness h;
  h.layer = tk::Layer::Background;
  std::size_t sel = 0;
  tk::Response face;
  auto body = [&](tk::Ui& ui) {
    ui.set_enabled(false);
    face = hud::combo_box(ui, "off", 150, MAKERS[sel], MAKERS, sel);
  };
  h.frame(body);
  h.click(face.rect.center(), body);
  // Asks about any popup at all, so the check does not depend on deriving the right popup id.
  EXPECT_FALSE(tk::any_popup_open(*h.ctx));
}

}  // namespace

// A long top-down list that lays out only the rows in view. A row out of
// view keeps the room it took when it was last laid out at this width, so
// the scroll extent and every row's place stay as if all were drawn; each
// row is laid out once first. The rows' heights are kept by key in the
// context's temporary memory. While the test probe reports, every row is
// laid out, so tests find the rows out of view as before.
//
//   tk::RowsInView rows(list, "fleet_card_pitch");
//   for (const Item& it : items) {
//     if (!rows.begin(it.id)) continue;
//     draw(list, it);
//     rows.end(it.id);
//   }
//   rows.finish();
#pragma once

#include <bit>
#include <cstdint>
#include <string_view>
#include <unordered_map>

#include "ui/tk/memory.hpp"
#include "ui/tk/probe.hpp"
#include "ui/tk/ui.hpp"

namespace ui::tk {

class RowsInView {
 public:
  // `list` is the region inside the scroll area; its item spacing is the gap between rows.
  RowsInView(Ui& list, std::string_view name)
      : list_(list),
        width_(list.available_width()),
        gap_(list.spacing.item_spacing.y),
        clip_(list.painter.clip),
        reporting_(probe::enabled(*list.ctx)) {
    const Id id = Id::make(name).with(uint64_t(std::bit_cast<uint32_t>(width_)));
    pitches_ = temp_get_mut<std::unordered_map<uint64_t, float>>(*list.ctx, id);
    if (pitches_ == nullptr) {
      temp_insert(*list.ctx, id, std::unordered_map<uint64_t, float>{});
      pitches_ = temp_get_mut<std::unordered_map<uint64_t, float>>(*list.ctx, id);
    }
  }
  RowsInView(const RowsInView&) = delete;
  RowsInView& operator=(const RowsInView&) = delete;

  // True when the row is to be drawn now (then call end); false when it is
  // out of view and its kept room was taken instead.
  bool begin(uint64_t key) {
    const auto known = pitches_->find(key);
    const float y = list_.cursor.min.y + skipped_;
    if (known != pitches_->end() && !reporting_ && (y + known->second <= clip_.min.y || y >= clip_.max.y)) {
      skipped_ += known->second;
      return false;
    }
    keep_place();
    top_ = list_.cursor.min.y;
    return true;
  }
  // After a row begin let through: keeps the room it took, gap included.
  void end(uint64_t key) { (*pitches_)[key] = list_.cursor.min.y - top_; }
  // After the last row: the room of the rows skipped at the end.
  void finish() { keep_place(); }

 private:
  void keep_place() {
    if (skipped_ > 0.0f) list_.allocate_rect_space(Rect::from_min_size(list_.cursor.min, {width_, skipped_ - gap_}));
    skipped_ = 0.0f;
  }

  Ui& list_;
  float width_;
  float gap_;
  Rect clip_;
  bool reporting_;
  std::unordered_map<uint64_t, float>* pitches_ = nullptr;
  float skipped_ = 0.0f;  // the room of the rows passed over, gaps included
  float top_ = 0.0f;
};

}  // namespace ui::tk

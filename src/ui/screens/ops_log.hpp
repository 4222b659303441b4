// The flight log's layout kept between frames: the columns' widths and the
// room each row took, so a long log lays out only the rows in view. Pure
// pieces, tested with tables; the drawing is in ops_log.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>

#include "engine/state.hpp"
#include "ui/screens/ops.hpp"

namespace ui::tk {
struct Painter;
}

namespace ui::ops::log_view {

// The width of the widest of the listed rows' texts in each text column, so
// every row puts its chip, date and figures at the same place whatever its
// route or registration.
struct LogColumns {
  float route = 0.0f;
  float registration = 0.0f;
  float date = 0.0f;
  float carried = 0.0f;

  bool operator==(const LogColumns&) const = default;
};
LogColumns log_columns(const tk::Painter& painter, const GameState& game, std::size_t rows);

// The columns measured for the newest `rows` logged flights, kept while
// those flights and their aircraft's registrations stand still: measuring
// means laying out four texts of every listed row.
struct KeptColumns {
  uint64_t key = 0;
  bool built = false;
  LogColumns columns;
  uint32_t builds = 0;  // times measured, for tests
};
// A fingerprint of what log_columns reads: the listed flights' ids, routes,
// dates and carried passengers, and their aircraft's registrations.
uint64_t columns_key(const GameState& game, std::size_t rows);
// Measures anew when the key moved or the fonts were baked again since
// (texts measured before their size was baked measure otherwise after);
// true when it did.
bool refresh_columns(KeptColumns& kept, const tk::Painter& painter, const GameState& game, std::size_t rows);

// What a row's height can follow apart from the width and the columns: its
// id, number, note and whether it has money figures.
uint64_t row_print(const Flight& flight);
// A key of the width, the columns and the baked fonts (the context's atlas
// version) every kept pitch was measured with.
uint64_t pitch_key(float width, const LogColumns& columns, uint64_t fonts);
// The room each row took (its height and the gap after it) when last laid
// out, by flight id, for the rows out of view.
struct RowPitches {
  uint64_t key = 0;
  std::unordered_map<uint32_t, std::pair<uint64_t, float>> by_id;  // flight id -> (row print, pitch)

  // Forgets every pitch when the width or the columns moved.
  void reset_unless(uint64_t current);
  // The kept pitch, when the row still has the print it was measured with.
  std::optional<float> find(uint32_t id, uint64_t print) const;
  void keep(uint32_t id, uint64_t print, float pitch);
};

}  // namespace ui::ops::log_view

// The interface's 43 vector icons, drawn by one function into any rectangle
// in one colour. Icons are plain geometry rebuilt on every call: no image,
// no texture, no cache.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "ui/tk/color.hpp"
#include "ui/tk/geom.hpp"
#include "ui/tk/painter.hpp"
#include "ui/tk/shape.hpp"

namespace ui::icons {

using tk::Color32;
using tk::Rect;

// Stored as one byte; the order is fixed (saves and screens keep the bytes).
enum class Icon : uint8_t {
  Headquarters,
  WorldMap,
  Fleet,
  Routes,
  Operations,
  Airports,
  Market,
  Finance,
  Research,
  Staff,
  Stats,
  Achievements,
  Settings,
  Bell,
  Pause,
  Play,
  Plus,
  Check,
  Cross,
  Save,
  Folder,
  Trash,
  Trophy,
  Wrench,
  Clock,
  Fuel,
  Info,
  Warning,
  ArrowUp,
  ArrowDown,
  ChevronLeft,
  ChevronRight,
  Sparkle,
  Keyboard,
  Copy,
  Medal,
  Cargo,
  Lock,
  Bolt,
  Refresh,
  Rocket,
  Gauge,
  Eye,
};

inline constexpr uint8_t ICON_COUNT = 43;
inline constexpr uint8_t NO_ICON = 255;

// An icon or none, still one byte (255 for none). Any byte that is not an
// icon reads as none.
struct OptionalIcon {
  uint8_t byte = NO_ICON;

  constexpr OptionalIcon() = default;
  constexpr OptionalIcon(Icon icon) : byte(static_cast<uint8_t>(icon)) {}
  static constexpr OptionalIcon from_byte(uint8_t b) {
    OptionalIcon o;
    o.byte = b < ICON_COUNT ? b : NO_ICON;
    return o;
  }

  constexpr bool has_value() const { return byte < ICON_COUNT; }
  constexpr explicit operator bool() const { return has_value(); }
  constexpr std::optional<Icon> get() const {
    return has_value() ? std::optional<Icon>(static_cast<Icon>(byte)) : std::nullopt;
  }
  constexpr bool operator==(const OptionalIcon&) const = default;
};
static_assert(sizeof(OptionalIcon) == 1);

// Every icon in value order.
std::span<const Icon> all_icons();
// The value's name as written in code ("Settings"); "" for a byte that is no icon.
std::string_view icon_name(Icon icon);

// The frame an icon is drawn in: centre, radius and stroke width, all in points.
struct IconFrame {
  float cx = 0.0f, cy = 0.0f;
  float r = 0.0f;      // 0.43 of the rectangle's smaller side
  float width = 0.0f;  // stroke: 0.075 of the smaller side, held to 1.2 .. 2.2
};
IconFrame frame_of(const Rect& rect);

// The drawing record of one paint_icon call. Geometry is given in unit
// coordinates: (x, y) is the point (cx + r x, cy + r y), y downward.
struct Pen {
  const tk::Painter* painter = nullptr;
  // When set, shapes are appended here instead of painted (for measuring and tests).
  std::vector<tk::Shape>* record = nullptr;
  float cx = 0.0f, cy = 0.0f;
  tk::Stroke stroke;
  float r = 0.0f;

  std::vector<ImVec2> pts(std::span<const ImVec2> unit) const;
  // n + 1 unit points on an ellipse arc from a0 to a1 degrees, both ends included.
  static std::vector<ImVec2> arc(float cx, float cy, float rx, float ry, float a0, float a1, uint32_t n);

  void line(std::span<const ImVec2> unit) const;     // open path, stroked
  void outline(std::span<const ImVec2> unit) const;  // closed path, stroked
  void fill(std::span<const ImVec2> unit) const;     // closed convex polygon, filled, no stroke
  void ring(ImVec2 centre, float radius) const;      // circle outline, radius in units of r
  void dot(ImVec2 centre, float radius) const;       // filled circle
  // Filled rectangle between two unit corners; its corner radius is 1.5 points at every size.
  void rect_fill(float x0, float y0, float x1, float y1) const;
  void add(tk::Shape shape) const;

  // Literal point lists read best in the drawings.
  using Points = std::initializer_list<ImVec2>;
  void line(Points unit) const { line(std::span<const ImVec2>(unit.begin(), unit.size())); }
  void outline(Points unit) const { outline(std::span<const ImVec2>(unit.begin(), unit.size())); }
  void fill(Points unit) const { fill(std::span<const ImVec2>(unit.begin(), unit.size())); }
};

// Paints the icon centred in rect, in colour (used unchanged for every
// stroke and fill), with the painter's clip rectangle and layer.
void paint_icon(const tk::Painter& painter, const Rect& rect, Icon icon, Color32 colour);
// The shapes paint_icon adds, in drawing order. The painter only lays out the
// letter of Icon::Finance; it may be one with no draw list.
std::vector<tk::Shape> icon_shapes(const tk::Painter& painter, const Rect& rect, Icon icon, Color32 colour);

}  // namespace ui::icons

namespace ui {
using icons::Icon;
}  // namespace ui

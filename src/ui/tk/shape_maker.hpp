// Shapes and their triangles made on another thread while the frame's thread
// lays out the rest: a picture worked out afresh each frame (a turning globe)
// costs the frame only the copying of its triangles into the list.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "ui/tk/painter.hpp"
#include "ui/tk/shape.hpp"
#include "ui/tk/tessellation.hpp"

namespace ui::tk {

struct ShapeScratch;

// Shapes in painting order and, where they could be made ahead, their
// triangles (tessellate_reserved).
struct MadeShapes {
  std::vector<Shape> shapes;
  std::vector<std::optional<Tessellation>> triangles;
};

// Adds each shape as Painter::add adds it: from its triangles where that
// gives the same draw data (add_made), itself otherwise.
void add_made_shapes(const Painter& painter, const MadeShapes& made);

// The shapes and their triangles as a maker makes them for this painter
// (its list's shared data and its opacity), made on this thread: where no
// maker could be had, or it made its set for something else, adding these
// gives the draw data the maker's would have. Nothing without a list.
MadeShapes make_shapes(const Painter& painter, std::vector<Shape> shapes, const Rect& keep = Rect::everything());

// One thread that makes one set of shapes at a time. Its list and the list's
// shared data are its own, their buffers reserved on the frame's thread as
// a set is started, so the thread never calls ImGui's allocator.
class ShapeMaker {
 public:
  ShapeMaker();
  ShapeMaker(const ShapeMaker&) = delete;
  ShapeMaker& operator=(const ShapeMaker&) = delete;
  ~ShapeMaker();  // waits for the set being made

  // Starts making the shapes `make` gives, and their triangles for a painter
  // of this opacity whose clip rectangle lies within `keep` (the triangles
  // wholly outside are left out: drop_outside). Within a frame, on its
  // thread (ImGui's shared data is copied then). False, and nothing started,
  // while the last set is still being made or when no thread can be had.
  bool start(std::function<std::vector<Shape>()> make, float opacity, const Rect& keep = Rect::everything());
  // The set last started, once made; none when none is left to take.
  std::optional<MadeShapes> take();
  // A set drawn: its buffers are freed on the maker's thread, with its next set.
  void give_back(MadeShapes&& made);

 private:
  void run();

  std::mutex m_;
  std::condition_variable wake_, done_;
  std::thread thread_;
  bool stop_ = false, failed_ = false;
  bool wanted_ = false;  // a set waits for the thread
  bool busy_ = false;    // started and not made
  bool ready_ = false;   // made and not taken
  std::function<std::vector<Shape>()> make_;
  float opacity_ = 1.0f;
  Rect keep_ = Rect::everything();
  std::unique_ptr<ShapeScratch> scratch_;
  MadeShapes made_, spent_;
};

}  // namespace ui::tk

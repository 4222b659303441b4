#include "ui/tk/shape_maker.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <exception>
#include <system_error>
#include <utility>

namespace ui::tk {

namespace {

// Room for the triangles of any one shape a maker is likely given (a coast
// of thousands of points); a shape that might not fit is left to the frame.
constexpr int SCRATCH_VERTICES = 1 << 16;
constexpr int SCRATCH_INDICES = 1 << 18;

}  // namespace

// A list and shared data of a maker's own, its buffers reserved for any
// shape it is given.
struct ShapeScratch {
  ImDrawListSharedData shared;
  ImDrawList list{&shared};

  // On the thread of the list whose shared data it copies.
  void set_up(const ImDrawListSharedData& of) {
    shared = of;
    list.VtxBuffer.reserve(SCRATCH_VERTICES);
    list.IdxBuffer.reserve(SCRATCH_INDICES);
    list.CmdBuffer.reserve(4);
  }
};

namespace {

// The shapes' triangles through `scratch` (set up): those that surely fit,
// less what lies outside `keep`.
MadeShapes made_of(ShapeScratch& scratch, std::vector<Shape> shapes, float opacity, const Rect& keep) {
  MadeShapes made;
  made.shapes = std::move(shapes);
  made.triangles.reserve(made.shapes.size());
  for (const Shape& s : made.shapes) {
    made.triangles.push_back(tessellate_reserved(scratch.list, s, opacity));
    if (made.triangles.back()) drop_outside(*made.triangles.back(), keep);
  }
  return made;
}

}  // namespace

MadeShapes make_shapes(const Painter& painter, std::vector<Shape> shapes, const Rect& keep) {
  if (painter.list == nullptr || painter.list->_Data == nullptr) return {};
  // Reserved once for the thread, as a maker's is.
  thread_local ShapeScratch scratch;
  scratch.set_up(*painter.list->_Data);
  return made_of(scratch, std::move(shapes), painter.opacity, keep);
}

void add_made_shapes(const Painter& painter, const MadeShapes& made) {
  for (std::size_t i = 0; i < made.shapes.size(); ++i) {
    if (i < made.triangles.size() && made.triangles[i]) add_made(painter, *made.triangles[i], made.shapes[i]);
    else painter.add(made.shapes[i]);
  }
}

ShapeMaker::ShapeMaker() : scratch_(std::make_unique<ShapeScratch>()) {}

ShapeMaker::~ShapeMaker() {
  {
    std::lock_guard lock(m_);
    stop_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

bool ShapeMaker::start(std::function<std::vector<Shape>()> make, float opacity, const Rect& keep) {
  std::lock_guard lock(m_);
  if (busy_ || stop_ || failed_ || ImGui::GetCurrentContext() == nullptr) return false;
  if (!thread_.joinable()) {
    try {
      thread_ = std::thread([this] { run(); });
    } catch (const std::system_error&) {
      failed_ = true;  // the frame makes its shapes itself, as without a maker
      return false;
    }
  }
  // The thread is idle: its list is the frame thread's to set up.
  scratch_->set_up(*ImGui::GetDrawListSharedData());
  make_ = std::move(make);
  opacity_ = opacity;
  keep_ = keep;
  // A set made and never taken is freed on the thread too.
  if (spent_.shapes.empty()) spent_ = std::move(made_);
  made_ = {};
  ready_ = false;
  busy_ = true;
  wanted_ = true;
  wake_.notify_all();
  return true;
}

std::optional<MadeShapes> ShapeMaker::take() {
  std::unique_lock lock(m_);
  if (!busy_ && !ready_) return std::nullopt;
  done_.wait(lock, [&] { return !busy_; });
  if (!ready_) return std::nullopt;  // it failed
  ready_ = false;
  return std::move(made_);
}

void ShapeMaker::give_back(MadeShapes&& made) {
  std::lock_guard lock(m_);
  if (spent_.shapes.empty()) spent_ = std::move(made);
}

void ShapeMaker::run() {
  std::unique_lock lock(m_);
  for (;;) {
    wake_.wait(lock, [&] { return stop_ || wanted_; });
    if (stop_) return;
    wanted_ = false;
    const std::function<std::vector<Shape>()> make = std::move(make_);
    make_ = nullptr;
    const float opacity = opacity_;
    const Rect keep = keep_;
    MadeShapes spent = std::move(spent_);
    spent_ = {};
    lock.unlock();
    spent = {};
    MadeShapes made;
    bool ok = true;
    try {
      made = made_of(*scratch_, make(), opacity, keep);
    } catch (const std::exception&) {
      ok = false;  // none to take: the frame makes the set itself
    }
    lock.lock();
    made_ = ok ? std::move(made) : MadeShapes{};
    busy_ = false;
    ready_ = ok;
    done_.notify_all();
  }
}

}  // namespace ui::tk

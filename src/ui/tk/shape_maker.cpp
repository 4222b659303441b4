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

struct ShapeMaker::Scratch {
  ImDrawListSharedData shared;
  ImDrawList list{&shared};
};

void add_made_shapes(const Painter& painter, const MadeShapes& made) {
  for (std::size_t i = 0; i < made.shapes.size(); ++i) {
    if (i < made.triangles.size() && made.triangles[i]) add_made(painter, *made.triangles[i], made.shapes[i]);
    else painter.add(made.shapes[i]);
  }
}

ShapeMaker::ShapeMaker() : scratch_(std::make_unique<Scratch>()) {}

ShapeMaker::~ShapeMaker() {
  {
    std::lock_guard lock(m_);
    stop_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

bool ShapeMaker::start(std::function<std::vector<Shape>()> make, float opacity) {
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
  scratch_->shared = *ImGui::GetDrawListSharedData();
  scratch_->list.VtxBuffer.reserve(SCRATCH_VERTICES);
  scratch_->list.IdxBuffer.reserve(SCRATCH_INDICES);
  scratch_->list.CmdBuffer.reserve(4);
  make_ = std::move(make);
  opacity_ = opacity;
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
    MadeShapes spent = std::move(spent_);
    spent_ = {};
    lock.unlock();
    spent = {};
    MadeShapes made;
    bool ok = true;
    try {
      made.shapes = make();
      made.triangles.reserve(made.shapes.size());
      for (const Shape& s : made.shapes) made.triangles.push_back(tessellate_reserved(scratch_->list, s, opacity));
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

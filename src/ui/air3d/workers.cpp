#include "ui/air3d/workers.hpp"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "ui/air3d/render.hpp"

namespace ui::air3d::workers {

namespace {

class Pool {
 public:
  ~Pool() {
    {
      std::lock_guard lock(m_);
      stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
  }

  void run(std::size_t n, const std::function<void(std::size_t)>& task, std::size_t threads) {
    std::unique_lock owner(owner_, std::try_to_lock);
    if (!owner.owns_lock() || n <= 1 || threads <= 1) {
      for (std::size_t i = 0; i < n; ++i) task(i);
      return;
    }
    const std::size_t helpers = std::min({n, threads, MAX_WORKERS}) - 1;
    grow(helpers);
    {
      std::lock_guard lock(m_);
      task_ = &task;
      next_ = 0;
      count_ = n;
      unfinished_ = n;
      helpers_ = helpers;
    }
    wake_.notify_all();
    // The caller works too: with no thread started it simply does everything.
    std::unique_lock lock(m_);
    work(lock);
    done_.wait(lock, [&] { return unfinished_ == 0; });
    task_ = nullptr;
  }

  std::size_t started() {
    std::lock_guard lock(m_);
    return threads_.size();
  }

 private:
  // Takes tasks until none are left; called and returning with `lock` held.
  void work(std::unique_lock<std::mutex>& lock) {
    while (task_ && next_ < count_) {
      const std::size_t i = next_++;
      const auto* task = task_;
      lock.unlock();
      (*task)(i);
      lock.lock();
      if (--unfinished_ == 0) done_.notify_all();
    }
  }

  // Thread `index` of the pool (0 first) works on jobs that want that many helpers.
  void loop(std::size_t index) {
    std::unique_lock lock(m_);
    for (;;) {
      wake_.wait(lock, [&] { return stopping_ || (task_ && next_ < count_ && index < helpers_); });
      if (stopping_) return;
      work(lock);
    }
  }

  // Called only by the owner of the pool, so the count cannot race upwards.
  void grow(std::size_t want) {
    while (started() < want) {
      try {
        std::thread t([this, index = started()] { loop(index); });
        std::lock_guard lock(m_);
        threads_.push_back(std::move(t));
      } catch (const std::system_error&) {
        return;  // fewer helpers; the caller picks up what they would have done
      }
    }
  }

  std::mutex owner_;  // held by the one caller whose job the pool runs
  std::mutex m_;
  std::condition_variable wake_, done_;
  std::vector<std::thread> threads_;
  const std::function<void(std::size_t)>* task_ = nullptr;
  std::size_t next_ = 0, count_ = 0, unfinished_ = 0, helpers_ = 0;
  bool stopping_ = false;
};

Pool& pool() {
  static Pool p;
  return p;
}

}  // namespace

void run(std::size_t n, const std::function<void(std::size_t)>& task, std::size_t threads) {
  pool().run(n, task, threads);
}

std::size_t threads_started() { return pool().started(); }

}  // namespace ui::air3d::workers

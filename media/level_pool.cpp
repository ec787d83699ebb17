/*
 * Spreads frame analysis over worker threads that share a queue, a set of reused buffers and a
 * result list under one mutex. push copies a frame into a free buffer and queues its index; a
 * worker analyses it, stores the list at that index and returns the buffer. finish is called after
 * the last push and moves the results out, so it serves one run.
 */
#include "media/level_pool.h"

#include <algorithm>
#include <cstring>
#include <exception>

namespace media {

namespace {
// Memory the workers of one analysis may hold together.
constexpr int64_t kBudget = int64_t{1} << 30;
// Bytes per pixel a worker holds: two frame buffers, ink and its padded copy.
constexpr int64_t kPerPixel = 2 * 3 + 4 + 4;
}  // namespace

// The budget caps large frames: 3840 × 2160 × 14 bytes is about 116 MB, so 9 workers fit. One
// worker runs even when it exceeds the budget.
int levelPool::workersFor(int w, int h) {
  int64_t cpus = std::max(1u, std::thread::hardware_concurrency());
  int64_t byMemory = kBudget / std::max<int64_t>(1, int64_t{w} * h * kPerPixel);
  return static_cast<int>(std::clamp<int64_t>(std::min(cpus, byMemory), 1, 64));
}

levelPool::levelPool(int w, int h, int workers) {
  if (workers <= 0) workers = workersFor(w, h);
  const size_t bytes = static_cast<size_t>(w) * h * 3;
  bufs_.resize(2 * workers);
  for (int i = 0; i < 2 * workers; ++i) {
    bufs_[i].resize(bytes);
    free_.push_back(i);
  }
  for (int i = 0; i < workers; ++i) threads_.emplace_back([this, w, h] { work(w, h); });
}

levelPool::~levelPool() {
  {
    std::lock_guard lock(mu_);
    closing_ = true;
  }
  wake_.notify_all();
}

void levelPool::work(int w, int h) {
  try {
    leveler lv(w, h);
    for (;;) {
      std::pair<int64_t, int> job;
      {
        std::unique_lock lock(mu_);
        wake_.wait(lock, [&] { return closing_ || !queue_.empty(); });
        // Checking the queue rather than closing_ makes workers drain queued frames before they
        // leave.
        if (queue_.empty()) return;
        job = queue_.front();
        queue_.pop_front();
      }
      lvMoves moves = lv.analyse(bufs_[job.second]);
      {
        std::lock_guard lock(mu_);
        results_[job.first] = std::move(moves);
        // Workers finish out of order, so the highest frame index decides the background.
        if (job.first > lastBgFrame_) lastBgFrame_ = job.first, lastBg_ = lv.bg;
        free_.push_back(job.second);
        ++done_;
      }
      freed_.notify_all();
    }
  } catch (const std::exception& e) {
    std::lock_guard lock(mu_);
    if (error_.empty()) error_ = e.what();
    closing_ = true;
    wake_.notify_all();
    freed_.notify_all();
  }
}

void levelPool::push(std::span<const uint8_t> frame) {
  int buf;
  {
    std::unique_lock lock(mu_);
    freed_.wait(lock, [&] { return !free_.empty() || closing_; });
    if (closing_) return;  // a worker failed: finish reports it
    buf = free_.back();
    free_.pop_back();
  }
  std::memcpy(bufs_[buf].data(), frame.data(), std::min(frame.size(), bufs_[buf].size()));
  {
    std::lock_guard lock(mu_);
    // The slot is added under the same lock as the job, so it exists before a worker stores into
    // it.
    results_.emplace_back();
    queue_.emplace_back(pushed_++, buf);
  }
  wake_.notify_one();
}

core::Result<std::vector<lvMoves>> levelPool::finish() {
  std::unique_lock lock(mu_);
  freed_.wait(lock, [&] { return done_ == pushed_ || !error_.empty(); });
  if (!error_.empty()) return core::failf("the level analysis failed: {}", error_);
  return std::move(results_);
}

}  // namespace media

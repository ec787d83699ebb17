// Parallel analysis of decoded frames for the level check and the leveller: each
// worker thread owns a leveler, frames are copied into a few reused buffers, and
// the move lists come out in frame order, the same as analysing one by one.
#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "core/result.h"
#include "media/leveler.h"

namespace media {

class levelPool {
 public:
  // workers <= 0: as many as the processors and a memory budget allow.
  levelPool(int w, int h, int workers = 0);
  ~levelPool();
  levelPool(const levelPool&) = delete;
  levelPool& operator=(const levelPool&) = delete;

  // Queues a copy of one frame; waits while every buffer is in use.
  void push(std::span<const uint8_t> frame);
  // Waits for every queued frame; returns the move lists in frame order, or the
  // error that stopped a worker (such as running out of memory).
  core::Result<std::vector<lvMoves>> finish();
  // The background of the last frame, valid after finish.
  std::array<float, 3> lastBg() const { return lastBg_; }

  // Returns the worker count for frames of w × h.
  static int workersFor(int w, int h);

 private:
  void work(int w, int h);

  std::mutex mu_;
  std::condition_variable wake_;  // a frame was queued, or closing
  std::condition_variable freed_;  // a buffer came back, or a frame was done
  std::vector<std::vector<uint8_t>> bufs_;
  std::vector<int> free_;                      // indices of unused buffers
  std::deque<std::pair<int64_t, int>> queue_;  // frame index, buffer; oldest first
  std::vector<lvMoves> results_;
  int64_t pushed_ = 0, done_ = 0;
  bool closing_ = false;
  std::string error_;
  std::array<float, 3> lastBg_{};
  int64_t lastBgFrame_ = -1;
  std::vector<std::jthread> threads_;
};

}  // namespace media

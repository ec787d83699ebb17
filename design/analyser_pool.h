// The music analyser's frames made on a few worker threads while the samples keep
// coming: the series come out in frame order and hold exactly the values that
// musicAnalyser::push gives, block for block.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "design/analyser.h"

namespace design {

class analyserPool {
 public:
  // Fills an's series (an starts empty and outlives the pool).
  analyserPool(musicAnalyser& an, int workers);
  // Stops the workers; frames not yet appended are dropped.
  ~analyserPool();
  analyserPool(const analyserPool&) = delete;
  analyserPool& operator=(const analyserPool&) = delete;

  // Takes one block of at most kHop samples: one frame, as push makes it.
  void push(std::span<const float> samples);
  // Makes every frame still waiting; the analyser then holds them all.
  void finish();

  // The workers for this machine: a few, leaving a core to the decoder.
  static int defaultWorkers();

 private:
  struct batch;
  struct job {
    batch* b;
    size_t from, to;  // frames of the batch
  };

  void dispatch();
  void appendFront(std::unique_lock<std::mutex>& lock);
  void work(std::stop_token stop);

  musicAnalyser& an_;
  const size_t workers_;
  std::unique_ptr<batch> filling_;  // the batch push adds to

  std::mutex mu_;
  std::condition_variable_any wake_;  // a job was queued, or a batch finished
  std::deque<std::unique_ptr<batch>> inFlight_;
  std::deque<job> jobs_;
  std::vector<std::jthread> threads_;  // last: they stop and join before the rest goes
};

}  // namespace design

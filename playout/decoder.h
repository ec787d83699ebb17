// Clip decoders: one ffmpeg per prepared file, its frames read on a task of their own
// into pool buffers and handed over through a one-place queue.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "core/pi_mutex.h"
#include "playout/frame_pool.h"

namespace playout {

// Holds at most one frame; closed when its producer has no more. A closed queue still
// hands out the frame it holds.
class frameQueue {
 public:
  enum class got { frame, none, closed };

  // Waits until the slot is free or stop fires; false (f kept by the caller) on stop.
  bool send(frame& f, std::stop_token stop);
  // Takes the queued frame, waiting at most wait for one.
  got receive(frame& out, std::chrono::nanoseconds wait = {});
  void close();

 private:
  core::piMutex mu_;  // shared by the reader and the clock
  std::condition_variable_any cv_;
  std::optional<frame> slot_;
  bool closed_ = false;
};

class decoder {
 public:
  const std::string path;
  const bool hold;
  frameQueue frames;

  decoder(std::string path, bool hold) : path(std::move(path)), hold(hold) {}
  virtual ~decoder() = default;
  // Takes the next frame, waiting at most wait for one (virtual for the sender's tests).
  virtual frameQueue::got receive(frame& out, std::chrono::nanoseconds wait = {}) { return frames.receive(out, wait); }
  // Stops the reader and kills ffmpeg; any number of times, from any task.
  virtual void close();
  virtual std::optional<std::string> error() const;
  // Records err unless an error is recorded already.
  void setErr(std::string err);

 private:
  friend std::shared_ptr<decoder> startDecoder(const std::string&, const std::string&, int, int, bool,
                                               std::shared_ptr<framePool>, double);
  void run(const std::string& ffmpeg, int w, int h, double fps, std::shared_ptr<framePool> pool);

  std::stop_source stop_;
  mutable std::mutex errMu_;
  std::optional<std::string> err_;
};

// Starts decoding path at w × h and fps (repeating it without end when hold) and returns
// at once; a failure to start shows as the decoder's error when its queue closes.
std::shared_ptr<decoder> startDecoder(const std::string& ffmpeg, const std::string& path, int w, int h, bool hold,
                                      std::shared_ptr<framePool> pool, double fps);

// close() on a decoder that may be absent.
inline void closeDecoder(const std::shared_ptr<decoder>& d) {
  if (d) d->close();
}

}  // namespace playout

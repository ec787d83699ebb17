#include "playout/decoder.h"

#include <fmt/format.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

#include "core/bounded_text.h"
#include "core/proc.h"
#include "core/text.h"
#include "media/probe.h"
#include "playout/clock.h"

namespace playout {
namespace {

constexpr std::size_t kErrBytes = 2000;

}  // namespace

bool frameQueue::send(frame& f, std::stop_token stop) {
  std::unique_lock lock(mu_);
  if (!cv_.wait(lock, stop, [&] { return !slot_; })) return false;
  slot_ = std::move(f);
  cv_.notify_all();
  return true;
}

frameQueue::got frameQueue::receive(frame& out, std::chrono::nanoseconds wait) {
  std::unique_lock lock(mu_);
  cv_.wait_for(lock, wait, [&] { return slot_ || closed_; });
  if (!slot_) return closed_ ? got::closed : got::none;
  out = std::move(*slot_);
  slot_.reset();
  cv_.notify_all();
  return got::frame;
}

void frameQueue::close() {
  std::lock_guard lock(mu_);
  closed_ = true;
  cv_.notify_all();
}

void decoder::close() {
  // The stop kills ffmpeg's group once it runs, or keeps it from starting, and frees
  // a reader waiting to hand over a frame.
  stop_.request_stop();
}

std::optional<std::string> decoder::error() const {
  std::lock_guard lock(errMu_);
  return err_;
}

void decoder::setErr(std::string err) {
  std::lock_guard lock(errMu_);
  if (!err_) err_ = std::move(err);
}

void decoder::run(const std::string& ffmpeg, int w, int h, double fps, std::shared_ptr<framePool> pool) {
  std::vector<std::string> argv{ffmpeg, "-hide_banner", "-nostdin", "-v", "error"};
  if (hold) argv.insert(argv.end(), {"-stream_loop", "-1"});
  argv.insert(argv.end(), {"-threads", "4", "-i", path, "-map", "0:v:0", "-an", "-vf",
                           fmt::format("fps={},scale={}:{},format=bgra", media::fmtFPS(fps), w, h), "-f", "rawvideo",
                           "-pix_fmt", "bgra", "pipe:1"});
  // ffmpeg's first words are the ones that say what went wrong.
  core::boundedText errText(core::boundedText::end::head, kErrBytes);
  const std::stop_token stop = stop_.get_token();
  auto reader = [&](int fd) {
    // The sender waits on this thread for its frames: it runs at the clock's priority.
    clockPriority();
    for (;;) {
      frame buf = pool->get();
      // An end of the stream, also inside a frame, is a normal end.
      int err = 0;
      const bool whole = core::proc::readFull(fd, buf.data(), buf.size(), &err) == buf.size();
      if (err != 0) setErr(fmt::format("reading the decoded frames failed: {}", std::strerror(err)));
      if (!whole) {
        pool->put(std::move(buf));
        return;
      }
      if (!frames.send(buf, stop)) {
        pool->put(std::move(buf));
        return;
      }
    }
  };
  auto r = core::proc::run({argv}, {.reader = reader, .onStderr = [&](std::string_view s) { errText.Write(s); }}, stop);
  if (!stop.stop_requested()) {
    if (!r) setErr(r.error().message);
    if (std::string t{core::jsTrim(errText.String())}; !t.empty()) setErr(std::move(t));
  }
  frames.close();
  // Closed from outside: nobody takes the frame still queued, so it goes back for reuse.
  if (stop.stop_requested()) {
    frame left;
    if (frames.receive(left) == frameQueue::got::frame) pool->put(std::move(left));
  }
}

std::shared_ptr<decoder> startDecoder(const std::string& ffmpeg, const std::string& path, int w, int h, bool hold,
                                      std::shared_ptr<framePool> pool, double fps) {
  auto d = std::make_shared<decoder>(path, hold);
  std::thread([d, ffmpeg, w, h, fps, pool = std::move(pool)] { d->run(ffmpeg, w, h, fps, pool); }).detach();
  return d;
}

}  // namespace playout

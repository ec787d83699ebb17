// Tests only: virtual time, a frame output that records what it is sent, and decoders
// of numbered frames, for the sender.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "playout/controller.h"
#include "playout/sender.h"
#include "playout/state_access.h"
#include "playout/test_util.h"

namespace playout::testing {

using namespace std::chrono_literals;

// Time passes only when the sender sleeps or a test moves it on.
class virtualClock : public core::Clock {
 public:
  std::atomic<int64_t> t{1'000'000'000'000};
  std::chrono::nanoseconds now() { return steady(); }
  std::chrono::nanoseconds steady() override { return std::chrono::nanoseconds(t.load()); }
  int64_t wallMs() override { return 1'700'000'000'000 + t.load() / 1'000'000; }
  bool sleepUntil(std::chrono::nanoseconds until, std::stop_token stop) override {
    if (frozen) {
      // Waits in real time for the stop: nothing more happens once a test has seen enough.
      std::mutex mu;
      std::condition_variable_any cv;
      std::unique_lock lock(mu);
      cv.wait(lock, stop, [] { return false; });
      return false;
    }
    if (stop.stop_requested()) return false;
    for (int64_t was = t.load(); was < until.count() && !t.compare_exchange_weak(was, until.count());) {}
    return !stop.stop_requested();
  }
  std::atomic<bool> frozen{false};
  void advance(std::chrono::nanoseconds d) { t += d.count(); }
};

// One frame as it reached the output: when, and its first pixel (clip tag, frame number
// low and high byte, 255).
struct sent {
  int64_t t;
  uint8_t tag;
  int number;
  uint8_t b0;  // first byte as sent, for blends
  int w, h;
  std::array<uint8_t, 4> px;  // first pixel
};

// Records every frame; then() runs on the clock thread after the frame numbered n.
class fakeSink : public frameSink {
 public:
  std::mutex mu;
  std::condition_variable cv;
  std::vector<sent> frames;
  std::atomic<bool> closed{false};
  std::atomic<int64_t> receivers{0};
  virtualClock* clock = nullptr;
  std::map<size_t, std::function<void()>> at;  // frame index → hook

  void close() override { closed = true; }
  void send(std::span<const uint8_t> f, int w, int h, double) override {
    size_t n;
    {
      std::lock_guard lock(mu);
      frames.push_back(
          {clock ? clock->now().count() : 0, f[0], f[1] | (f[2] << 8), f[0], w, h, {f[0], f[1], f[2], f[3]}});
      n = frames.size() - 1;
    }
    cv.notify_all();
    if (auto h = at.find(n); h != at.end()) h->second();
  }
  int64_t watchers() override { return receivers; }
  // Stops the clock thread inside the send of frame n until release(); its time then
  // stands still until the clock is stopped.
  void pauseAt(size_t n) {
    at[n] = [this] {
      clock->frozen = true;
      std::unique_lock lock(mu);
      cv.wait(lock, [&] { return released; });
    };
  }
  void release() {
    {
      std::lock_guard lock(mu);
      released = true;
    }
    cv.notify_all();
  }
  bool released = false;
  // Waits until n frames came; false after 20 s of real time.
  bool waitFor(size_t n) {
    std::unique_lock lock(mu);
    return cv.wait_for(lock, 20s, [&] { return frames.size() >= n; });
  }
  std::vector<sent> first(size_t n) {
    std::lock_guard lock(mu);
    return {frames.begin(), frames.begin() + std::min(n, frames.size())};
  }
};

// What a fake decoder of one file gives: frames numbered 0…, each with the file's tag.
struct clipSpec {
  uint8_t tag = 1;
  int frames = 10;        // ignored when held
  std::string err;        // recorded when the frames run out
  int lateAt = -1;        // this frame misses its wait once
  int firstAfter = 0;     // receive calls that find nothing before the first frame
};

class fakeDecoder : public decoder {
 public:
  fakeDecoder(std::string path, bool hold, clipSpec spec, std::shared_ptr<framePool> pool, virtualClock* clock)
      : decoder(std::move(path), hold), spec_(spec), pool_(std::move(pool)), clock_(clock) {}
  frameQueue::got receive(frame& out, std::chrono::nanoseconds wait) override {
    if (closed_) return frameQueue::got::closed;
    if (waits_ < spec_.firstAfter || (next_ == spec_.lateAt && !missed_)) {
      ++waits_;
      missed_ = next_ == spec_.lateAt;
      clock_->advance(wait);
      return frameQueue::got::none;
    }
    if (!hold && next_ >= spec_.frames) {
      if (!spec_.err.empty()) setErr(spec_.err);
      return frameQueue::got::closed;
    }
    out = pool_->get();
    std::fill(out.begin(), out.end(), spec_.tag);
    out[1] = uint8_t(next_ & 0xff);
    out[2] = uint8_t(next_ >> 8);
    out[3] = 255;
    ++next_;
    return frameQueue::got::frame;
  }
  void close() override { closed_ = true; }
  bool isClosed() const { return closed_; }

 private:
  clipSpec spec_;
  std::shared_ptr<framePool> pool_;
  virtualClock* clock_;
  std::atomic<bool> closed_{false};
  int next_ = 0, waits_ = 0;
  bool missed_ = false;
};

// An NDI source that counts its frames.
class fakeSource : public ndiSender {
 public:
  explicit fakeSource(std::string name) : name(std::move(name)) {}
  void Send(std::span<const uint8_t>, int, int, int, double) override { ++frames; }
  int64_t Connections() override { return 0; }
  std::string Name() override { return "HOST (" + name + ")"; }
  void Close() override { closed = true; }
  const std::string name;
  std::atomic<int> frames{0};
  std::atomic<bool> closed{false};
};

// An NDI runtime that is always there and keeps the sources it made.
class fakeNDI : public ndiBinding {
 public:
  core::Result<std::string> Load() override { return std::string("6.1.1"); }
  core::Result<std::shared_ptr<ndiSender>> NewSender(const std::string& name) override {
    made.push_back(std::make_shared<fakeSource>(name));
    return made.back();
  }
  std::vector<std::shared_ptr<fakeSource>> made;
};

// A controller whose sender runs on virtual time with fake decoders; clips are keyed
// by id and their files named <id>.mp4 in the play cache.
struct senderFixture {
  userDirs dirs;
  app::app application{"ffmpeg", "ffmpeg", std::string(32, 'b')};
  virtualClock clock;
  std::mutex mu;  // guards specs and decoders
  std::map<std::string, clipSpec> specs;  // id → what its file gives
  std::vector<std::shared_ptr<fakeDecoder>> decoders;
  ndiBinding* ndi = &systemNDI();
  std::shared_ptr<decoder> fake(const std::string& path, bool hold, std::shared_ptr<framePool> pool) {
    std::lock_guard lock(mu);
    const std::string id = std::filesystem::path(path).stem().string();
    auto d = std::make_shared<fakeDecoder>(path, hold, specs[id], std::move(pool), &clock);
    decoders.push_back(d);
    return d;
  }
  controller c{application, senderDeps{.clock = &clock,
                                       .startDec = [this](const std::string&, const std::string& path, int, int,
                                                          bool hold, std::shared_ptr<framePool> pool,
                                                          double) { return fake(path, hold, std::move(pool)); },
                                       .ndi = ndi}};

  senderFixture() {
    edit(c, [](liveState&, PlayShow& show) { show.Output = {.W = 8, .H = 2, .FPS = 50}; });
  }
  explicit senderFixture(ndiBinding& runtime) : ndi(&runtime) {
    edit(c, [](liveState&, PlayShow& show) { show.Output = {.W = 8, .H = 2, .FPS = 50}; });
  }
  ~senderFixture() { c.frames().stop(); }

  // Adds a clip to the loop or the cues, ready unless said.
  void clip(const std::string& id, bool cue, clipSpec spec, bool ready = true, const std::string& mode = "once") {
    {
      std::lock_guard lock(mu);
      specs[id] = spec;
    }
    edit(c, [&](liveState& s, PlayShow& show) {
      PlayClip pc{.ID = id, .Name = "Clip " + id};
      if (cue) pc.Mode = mode;
      (cue ? show.Cues : show.Loop).push_back(pc);
      if (ready) s.prep[id] = {.Key = id, .Status = "ready", .Progress = 1, .Duration = spec.frames / 50.0};
    });
  }
  // A desk command, once what the sender reported so far has arrived, as it has in
  // real time long before a person presses a button.
  void go(const std::string& body) {
    c.frames().settle();
    ASSERT_TRUE(c.goCmd(body).has_value()) << body;
  }
  std::size_t open() {
    std::lock_guard lock(mu);
    return std::ranges::count_if(decoders, [](auto& d) { return !d->isClosed(); });
  }
  std::size_t started(const std::string& id) {
    std::lock_guard lock(mu);
    return std::ranges::count_if(decoders, [&](auto& d) { return d->path.ends_with("/" + id + ".mp4"); });
  }
};

// The on-air tags of frames as a text, one letter per frame ('.' black, 'A' tag 1 …).
inline std::string tags(const std::vector<sent>& fs) {
  std::string s;
  for (const sent& f : fs) s += f.tag == 0 ? '.' : char('A' + f.tag - 1);
  return s;
}

}  // namespace playout::testing

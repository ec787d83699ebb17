#include "playout/sender.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "app/settings.h"
#include "playout/blend.h"
#include "playout/clock.h"
#include "playout/prep.h"

namespace playout {

using core::json::Value;
using core::json::Writer;
using namespace std::chrono_literals;

Value toJSON(const sendState& s) {
  return Writer().put("on", s.On).omitEmpty("name", s.Name).put("watching", s.Watching).done();
}

Value toJSON(const sendInfo& s) {
  return Writer()
      .put("ndi", s.NDI)
      .put("syphon", s.Syphon)
      .omitEmpty("ndiOK", s.NDIOK)
      .omitEmpty("ndiWhy", s.NDIWhy)
      .put("ndiURL", s.NDIURL)
      .put("syphonOK", s.SyphonOK)
      .omitEmpty("fps", s.FPS)
      .omitEmpty("late", s.Late)
      .omitEmpty("decoders", s.Decoders)
      .omitEmpty("lastError", s.LastError)
      .done();
}

namespace {

constexpr auto kLateWindow = 60s;
constexpr auto kProbeEvery = 5s;
constexpr auto kFirstFrameWait = 3ms;
// How long before its deadline a tick wakes to take and compose its frame, at most.
constexpr auto kWakeAhead = 8ms;

}  // namespace

sender::sender(senderLink& p, senderDeps deps) : p(p), deps_(std::move(deps)), clock_(*deps_.clock) {}

void sender::stop() {
  std::vector<std::string> kinds;
  {
    std::lock_guard lock(mu);
    for (auto& [kind, s] : clk.sinks) kinds.push_back(kind);
  }
  for (auto& kind : kinds) setSink(kind, nullptr);
  errands_.drain();
}

void sender::setSink(const std::string& kind, std::shared_ptr<frameSink> sink, const std::string& name) {
  std::jthread stopping;
  {
    std::lock_guard lock(mu);
    if (auto s = clk.sinks.find(kind); s != clk.sinks.end()) {
      s->second->close();
      clk.sinks.erase(s);
      clk.state.erase(kind);
      clk.names.erase(kind);
    }
    if (sink) {
      clk.sinks[kind] = std::move(sink);
      clk.names[kind] = name;
    }
    if (!clk.sinks.empty() && !clk.task.joinable()) {
      clk.err.clear();
      clk.fps = 0;
      clk.late.clear();
      clk.task = std::jthread([this](std::stop_token quit) { run(quit); });
    } else if (clk.sinks.empty() && clk.task.joinable()) {
      stopping = std::move(clk.task);
    }
  }
  if (!stopping.joinable()) return;
  stopping.request_stop();
  stopping.join();
  // The last reports of the run reach the playout before the caller looks at it.
  settle();
  std::lock_guard lock(mu);
  clk.now = {.Kind = "black"};
}

bool sender::running() const {
  std::lock_guard lock(mu);
  return clk.task.joinable();
}

bool sender::has(const std::string& kind) const {
  std::lock_guard lock(mu);
  return clk.sinks.contains(kind);
}

playNow sender::current() const {
  std::lock_guard lock(mu);
  return clk.now;
}

sendInfo sender::info() {
  sendInfo s{.NDIURL = app::settings().ndiURL};
  bool probe = false;
  {
    std::lock_guard lock(mu);
    const auto t = clock_.steady();
    s.Late = std::ranges::count_if(clk.late, [&](auto at) { return t - at < kLateWindow; });
    if (clk.task.joinable()) {
      s.FPS = clk.fps;
      s.Decoders = clk.nDec;
    }
    s.LastError = clk.err;
    for (auto [kind, out] : {std::pair{"ndi", &s.NDI}, std::pair{"syphon", &s.Syphon}}) {
      if (!clk.sinks.contains(kind)) continue;
      *out = {.On = true, .Name = clk.names[kind], .Watching = clk.state[kind]};
    }
    probe = !clk.ndiAt || t - *clk.ndiAt > kProbeEvery || (clk.ndiV.empty() && clk.sinks.contains("ndi"));
    if (probe) clk.ndiAt = t;
  }
  if (probe) {
    // Outside mu, which the clock takes every tick: loading the runtime searches the disk.
    std::lock_guard one(probeMu_);
    auto v = deps_.ndi->Load();
    std::lock_guard lock(mu);
    clk.ndiV = v ? *v : "";
    clk.ndiE = v ? "" : upperFirst(v.error().message);
  }
  std::lock_guard lock(mu);
  s.NDIOK = clk.ndiV;
  s.NDIWhy = clk.ndiE;
  return s;
}

void sender::markLate() {
  std::lock_guard lock(mu);
  clk.late.push_back(clock_.steady());
}

void sender::figures(std::chrono::nanoseconds t, std::chrono::nanoseconds windowAt, int64_t count) {
  std::lock_guard lock(mu);
  clk.fps = double(count) / std::chrono::duration<double>(t - windowAt).count();
  for (auto& [kind, s] : clk.sinks) clk.state[kind] = s->watchers();
  clk.nDec = int64_t(prog.slots.size());
  for (auto* k : {&prog.cur, &prog.pending, &fade.old}) clk.nDec += (*k && (*k)->dec) ? 1 : 0;
  while (!clk.late.empty() && t - clk.late.front() > kLateWindow) clk.late.pop_front();
}

void sender::run(std::stop_token quit) {
  clockPriority();
  prog.started = false;
  prog.lastSeq = 0;
  prog.mode = "black";
  prog.loopAt = 0;
  prog.retryAt.reset();
  prog.logged.clear();
  // deadline: when this tick's frame goes out; the tick wakes a little ahead of it to
  // take and compose the frame, then waits for the deadline and sends. A frame that is
  // not there by then is not waited for: the held one goes out and counts as late.
  std::chrono::nanoseconds deadline{}, windowAt{};
  int64_t seen = -1, count = 0;
  std::vector<std::shared_ptr<frameSink>> outs;
  try {
    // The first state is followed before the schedule starts.
    prog.tickAt = clock_.steady();
    if (auto s = p.snapshot()) {
      seen = s->ver;
      follow(*s);
    }
    deadline = windowAt = clock_.steady();
    while (!quit.stop_requested()) {
      prog.tickAt = deadline;
      if (auto s = p.snapshot(); s && s->ver != seen) {
        seen = s->ver;
        follow(*s);
      }
      const std::chrono::nanoseconds period{static_cast<int64_t>(1e9 / prog.rate)};
      const auto ahead = std::min<std::chrono::nanoseconds>(kWakeAhead, period / 3);
      // The compose of a fade gets the last part of the lead; the frame the rest.
      const auto f = frameFor(deadline - ahead / 2);
      if (clock_.steady() < deadline && !clock_.sleepUntil(deadline, quit)) break;

      {
        std::lock_guard lock(mu);
        outs.clear();
        for (auto& [kind, s] : clk.sinks) outs.push_back(s);
      }
      for (auto& s : outs) s->send(f, prog.w, prog.h, prog.rate);
      outs.clear();

      ++count;
      if (auto t = clock_.steady(); t - windowAt >= 1s) {
        figures(t, windowAt, count);
        windowAt = t;
        count = 0;
      }

      // The deadline moves by exactly one period a frame, so the rate does not drift; a
      // sender up to two periods behind catches up, one further behind starts afresh.
      const auto t = clock_.steady();
      deadline += period;
      if (deadline - t < -2 * period) deadline = t;
      if (auto wake = deadline - ahead; wake > t && !clock_.sleepUntil(wake, quit)) break;
    }
  } catch (const std::exception& e) { fail(e.what()); }
  reset();
}

std::span<const uint8_t> sender::frameFor(std::chrono::nanoseconds by) {
  auto budget = [&] { return std::max(by - clock_.steady(), std::chrono::nanoseconds::zero()); };
  const uint64_t onAir = prog.cur ? prog.cur->serial : 0;
  if (prog.retryAt && !prog.pending && clock_.steady() >= *prog.retryAt) {
    prog.retryAt.reset();
    if (prog.cur && prog.cur->done) ended();
  }
  if (prog.pending) takeFirst(std::min<std::chrono::nanoseconds>(budget(), kFirstFrameWait));
  auto& cur = prog.cur;
  if (cur && cur->serial == onAir && !cur->done && !cur->last.empty()) {
    frame f;
    switch (cur->dec->receive(f, budget())) {
      case frameQueue::got::frame:
        prog.pool->put(std::move(cur->last));
        cur->last = std::move(f);
        break;
      case frameQueue::got::none: markLate(); break;
      case frameQueue::got::closed:
        cur->done = true;
        ended();
        takeFirst(budget());
        break;
    }
  }
  std::optional<std::span<const uint8_t>> result;
  if (prog.cur && !prog.cur->last.empty()) result = prog.cur->last;
  return compose(result);
}

std::span<const uint8_t> sender::compose(std::optional<std::span<const uint8_t>> onAir) {
  if (auto& old = fade.old) {
    if (old->dec) {
      frame f;
      if (old->dec->receive(f) == frameQueue::got::frame) {
        prog.pool->put(std::move(old->last));
        old->last = std::move(f);
      }
    }
    // Measured at the frame's deadline, when it is seen.
    const int64_t elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(prog.tickAt - fade.t0).count();
    if (fade.ms > elapsed) {
      const frame& from = old->last.empty() ? prog.black : old->last;
      blendFrames(fade.mix, from, onAir, int(256 * elapsed / fade.ms));
      return fade.mix;
    }
    drop(old);
  }
  if (onAir) return *onAir;
  return prog.black;
}

}  // namespace playout

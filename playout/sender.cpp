#include "playout/sender.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "app/settings.h"
#include "playout/blend.h"
#include "playout/controller.h"

namespace playout {

using core::json::Value;
using core::json::Writer;
using namespace std::chrono_literals;

Value toJSON(const playNow& n) {
  return Writer()
      .put("kind", n.Kind)
      .omitEmpty("id", n.ID)
      .put("index", n.Index)
      .omitEmpty("since", n.Since)
      .omitEmpty("duration", n.Duration)
      .done();
}
void fromJSON(const core::json::Reader& r, playNow& n) {
  r("kind", n.Kind);
  r("id", n.ID);
  r("index", n.Index);
  r("since", n.Since);
  r("duration", n.Duration);
}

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

}  // namespace

void sender::stop() {
  std::vector<std::string> kinds;
  {
    std::lock_guard lock(mu);
    for (auto& [kind, s] : sinks) kinds.push_back(kind);
  }
  for (auto& kind : kinds) setSink(kind, nullptr);
}

void sender::setSink(const std::string& kind, std::shared_ptr<frameSink> sink, const std::string& name) {
  std::jthread stopping;
  {
    std::lock_guard lock(mu);
    if (auto s = sinks.find(kind); s != sinks.end()) {
      s->second->close();
      sinks.erase(s);
      state.erase(kind);
      names.erase(kind);
    }
    if (sink) {
      sinks[kind] = std::move(sink);
      names[kind] = name;
    }
    if (!sinks.empty() && !task.joinable()) {
      err.clear();
      fps = 0;
      late.clear();
      task = std::jthread([this](std::stop_token quit) { run(quit); });
    } else if (sinks.empty() && task.joinable()) {
      stopping = std::move(task);
    }
  }
  if (!stopping.joinable()) return;
  stopping.request_stop();
  stopping.join();
  std::lock_guard lock(mu);
  now = {.Kind = "black"};
}

bool sender::running() const {
  std::lock_guard lock(mu);
  return task.joinable();
}

bool sender::has(const std::string& kind) const {
  std::lock_guard lock(mu);
  return sinks.contains(kind);
}

playNow sender::current() const {
  std::lock_guard lock(mu);
  return now;
}

sendInfo sender::info() {
  std::lock_guard lock(mu);
  const auto t = clock->now();
  sendInfo s{.NDIURL = app::settings().ndiURL};
  s.Late = std::ranges::count_if(late, [&](auto at) { return t - at < kLateWindow; });
  if (task.joinable()) {
    s.FPS = fps;
    s.Decoders = nDec;
  }
  s.LastError = err;
  for (auto [kind, out] : {std::pair{"ndi", &s.NDI}, std::pair{"syphon", &s.Syphon}}) {
    if (!sinks.contains(kind)) continue;
    *out = {.On = true, .Name = names[kind], .Watching = state[kind]};
  }
  if (!ndiAt || t - *ndiAt > kProbeEvery || (ndiV.empty() && sinks.contains("ndi"))) {
    ndiAt = t;
    ndiV.clear();
    ndiE.clear();
    if (auto v = ndi->Load()) ndiV = *v;
    else ndiE = upperFirst(v.error().message);
  }
  s.NDIOK = ndiV;
  s.NDIWhy = ndiE;
  return s;
}

void sender::markLate() {
  std::lock_guard lock(mu);
  late.push_back(clock->now());
}

void sender::run(std::stop_token quit) {
  clockPriority();
  started = false;
  lastSeq = 0;
  mode = "black";
  loopAt = 0;
  retryAt.reset();
  logged.clear();
  auto t0 = clock->now();
  auto windowAt = t0;
  int64_t seen = -1, count = 0;
  std::vector<std::shared_ptr<frameSink>> outs;
  try {
    while (!quit.stop_requested()) {
      {
        std::unique_lock lock(p.mu);
        if (p.ver != seen) {
          seen = p.ver;
          auto paths = p.mediaPaths();
          PlayShow copy = p.show;
          const playCmd cmd = p.cmd;
          const int64_t playoutLoopAt = p.loopAt;
          ffmpeg = p.a.ffmpeg;
          lock.unlock();
          follow(std::move(paths), cmd, playoutLoopAt, std::move(copy));
        }
      }
      const std::chrono::nanoseconds period{static_cast<int64_t>(1e9 / rate)};
      const auto f = frameFor(period / 3);

      {
        std::lock_guard lock(mu);
        outs.clear();
        for (auto& [kind, s] : sinks) outs.push_back(s);
      }
      for (auto& s : outs) s->send(f, w, h, rate);
      outs.clear();

      ++count;
      if (auto t = clock->now(); t - windowAt >= 1s) {
        std::lock_guard lock(mu);
        fps = double(count) / std::chrono::duration<double>(t - windowAt).count();
        for (auto& [kind, s] : sinks) state[kind] = s->watchers();
        nDec = int64_t(slots.size());
        for (auto* t : {&cur, &pending, &old}) nDec += (*t && (*t)->dec) ? 1 : 0;
        while (!late.empty() && t - late.front() > kLateWindow) late.pop_front();
        windowAt = t;
        count = 0;
      }

      const auto next = t0 + period;
      auto r = next - clock->now();
      if (r < -2 * period) {
        t0 = clock->now();
        r = {};
      } else {
        t0 = next;
      }
      if (r > std::chrono::nanoseconds::zero() && !clock->sleep(r, quit)) break;
    }
  } catch (const std::exception& e) { fail(e.what()); }
  reset();
}

std::span<const uint8_t> sender::frameFor(std::chrono::nanoseconds budget) {
  const uint64_t onAir = cur ? cur->serial : 0;
  if (retryAt && !pending && clock->now() >= *retryAt) {
    retryAt.reset();
    if (cur && cur->done) ended();
  }
  if (pending) takeFirst(std::min<std::chrono::nanoseconds>(budget, kFirstFrameWait));
  if (cur && cur->serial == onAir && !cur->done && !cur->last.empty()) {
    frame f;
    switch (cur->dec->receive(f, budget)) {
      case frameQueue::got::frame:
        pool->put(std::move(cur->last));
        cur->last = std::move(f);
        break;
      case frameQueue::got::none: markLate(); break;
      case frameQueue::got::closed:
        cur->done = true;
        ended();
        takeFirst(budget);
        break;
    }
  }
  std::optional<std::span<const uint8_t>> result;
  if (cur && !cur->last.empty()) result = cur->last;

  if (old) {
    if (old->dec) {
      frame f;
      if (old->dec->receive(f) == frameQueue::got::frame) {
        pool->put(std::move(old->last));
        old->last = std::move(f);
      }
    }
    const int64_t elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(clock->now() - fadeT0).count();
    if (fadeMs > elapsed) {
      const frame& from = old->last.empty() ? black : old->last;
      blendFrames(mix, from, result, int(256 * elapsed / fadeMs));
      return mix;
    }
    drop(old);
  }
  if (result) return *result;
  return black;
}

}  // namespace playout

// What the sender plays: the desk's commands followed on the clock task, the loop item
// after item, cues, black, cross-fades and the decoders started ahead.
#include <algorithm>
#include <filesystem>

#include "app/diag.h"
#include "playout/controller.h"
#include "playout/sender.h"

namespace playout {

using namespace std::chrono_literals;

namespace {

// An item that gave no picture is tried again only after this.
constexpr auto kRetrySpacing = 1s;

std::string baseName(const std::string& path) { return std::filesystem::path(path).filename().string(); }

}  // namespace

std::string sender::readyPath(const std::string& id) const {
  auto m = media.find(id);
  return m == media.end() ? "" : m->second;
}

std::optional<sender::loopItem> sender::nextReady(int64_t i) const {
  const auto n = int64_t(show.Loop.size());
  for (int64_t k = 0; k < n; ++k) {
    const int64_t j = ((i + k) % n + n) % n;
    if (!readyPath(show.Loop[j].ID).empty()) return loopItem{&show.Loop[j], j};
  }
  return std::nullopt;
}

int64_t sender::fadeLength() const { return int64_t(std::clamp(show.Output.Fade, 0.0, 5.0) * 1000); }

std::unique_ptr<sender::track> sender::newTrack(const std::string& id, const std::string& kind, int64_t index,
                                                std::shared_ptr<decoder> dec) {
  auto t = std::make_unique<track>();
  t->serial = ++serials;
  t->id = id;
  t->kind = kind;
  t->index = index;
  t->dec = std::move(dec);
  return t;
}

void sender::drop(std::unique_ptr<track>& t) {
  if (!t) return;
  closeDecoder(t->dec);
  if (!t->last.empty()) pool->put(std::move(t->last));
  t.reset();
}

void sender::follow(std::map<std::string, std::string> paths, const playCmd& cmd, int64_t playoutLoopAt,
                    PlayShow next) {
  const double r = next.Output.FPS > 0 ? next.Output.FPS : 50;
  int nw = int(next.Output.W), nh = int(next.Output.H);
  if (nw <= 0 || nh <= 0) nw = 1920, nh = 1080;
  show = std::move(next);
  media = std::move(paths);
  if (nw != w || nh != h || r != rate) {
    reset();
    w = nw;
    h = nh;
    rate = r;
    const std::size_t size = std::size_t(w) * std::size_t(h) * 4;
    pool = std::make_shared<framePool>(size);
    black.assign(size, 0);
    mix.assign(size, 0);
    if (started && mode != "black") startLoop(loopAt);
  }
  if (!started) {
    started = true;
    lastSeq = cmd.Seq;
    if (cmd.Kind == "cue") {
      loopAt = playoutLoopAt;
      startLoop(loopAt);
    } else {
      apply(cmd);
    }
  } else if (cmd.Seq == lastSeq) {
    auto inShow = [&](const std::string& id) {
      for (const auto* items : {&show.Loop, &show.Cues}) {
        if (std::ranges::any_of(*items, [&](const PlayClip& c) { return c.ID == id; })) return true;
      }
      return false;
    };
    if (mode == "loop" && !cur && !pending && nextReady(loopAt)) startLoop(loopAt);
    else if (cur && !inShow(cur->id)) startLoop(loopAt);
  } else {
    lastSeq = cmd.Seq;
    apply(cmd);
  }
  sync();
}

void sender::apply(const playCmd& cmd) {
  if (cmd.Kind == "cue") {
    const PlayClip* clip = nullptr;
    for (const auto* items : {&show.Cues, &show.Loop}) {
      for (const PlayClip& c : *items) {
        if (!clip && c.ID == cmd.ID) clip = &c;
      }
    }
    if (!clip || readyPath(clip->ID).empty()) return;
    mode = "cue";
    play(clip->ID, "cue", 0, clip->Mode == "hold");
  } else if (cmd.Kind == "loop") {
    startLoop(cmd.Index);
  } else {
    mode = "black";
    goBlack();
  }
}

void sender::startLoop(int64_t i) {
  mode = "loop";
  if (auto item = nextReady(i)) play(item->c->ID, "loop", item->i, false);
  else goBlack();
}

bool sender::play(const std::string& id, const std::string& kind, int64_t index, bool hold) {
  const std::string path = readyPath(id);
  if (path.empty()) return false;
  const std::string key = kind == "cue" ? "cue:" + id : "next";
  std::shared_ptr<decoder> dec;
  if (auto s = slots.find(key); s != slots.end() && s->second.dec->path == path && s->second.dec->hold == hold &&
                                (kind == "cue" || s->second.index == index)) {
    dec = std::move(s->second.dec);
    slots.erase(s);
  } else {
    dec = startDec(ffmpeg, path, w, h, hold, pool, rate);
  }
  if (pending) closeDecoder(pending->dec);
  pending = newTrack(id, kind, index, std::move(dec));
  return true;
}

void sender::takeFirst(std::chrono::nanoseconds wait) {
  if (!pending) return;
  frame f;
  switch (pending->dec->receive(f, std::max(wait, std::chrono::nanoseconds::zero()))) {
    case frameQueue::got::frame: switchTo(std::move(f)); return;
    case frameQueue::got::none: return;
    case frameQueue::got::closed: break;
  }
  auto failed = std::move(pending);
  fail("couldn't play " + baseName(failed->dec->path) + ": " + failed->dec->error().value_or("it gave no pictures"));
  closeDecoder(failed->dec);
  // The clip on air had already ended: its successor is tried again, but not at once,
  // so a broken file does not cost an ffmpeg every few ticks.
  if (cur && cur->done) retryAt = clock->now() + kRetrySpacing;
}

void sender::switchTo(frame first) {
  auto prev = std::move(cur);
  cur = std::move(pending);
  cur->last = std::move(first);
  cur->t0 = clock->now();
  logged.clear();
  if (cur->kind == "loop") loopAt = cur->index + 1;
  const bool hadPrev = prev != nullptr;
  if (prev) {
    const bool natural = prev->natural;
    retire(std::move(prev), natural);
  }
  if (!hadPrev && !old && fadeLength() > 0) {
    old = newTrack("", "", 0, nullptr);
    fadeT0 = clock->now();
    fadeMs = fadeLength();
  }
  report(cur->kind, cur->id, cur->index);
  sync();
}

void sender::retire(std::unique_ptr<track> t, bool natural) {
  if (!t) return;
  const double seconds = std::chrono::duration<double>(clock->now() - t->t0).count();
  report("", "", 0, endedClip{t->id, seconds, !natural});
  drop(old);
  if (fadeLength() > 0 && !t->last.empty()) {
    old = std::move(t);
    fadeT0 = clock->now();
    fadeMs = fadeLength();
  } else {
    drop(t);
  }
}

void sender::goBlack() {
  if (pending) closeDecoder(pending->dec);
  pending.reset();
  retire(std::move(cur), false);
  report("black", "", 0);
}

void sender::ended() {
  cur->natural = true;
  if (auto e = cur->dec ? cur->dec->error() : std::nullopt) fail("a clip stopped: " + *e);
  if (pending) return;
  mode = "loop";
  const int64_t from = cur->kind == "loop" ? cur->index + 1 : loopAt;
  if (auto item = nextReady(from); item && play(item->c->ID, "loop", item->i, false)) return;
  retire(std::move(cur), true);
  report("black", "", 0);
}

void sender::sync() {
  std::map<std::string, want> wanted;
  for (const PlayClip& c : show.Cues) {
    if (auto path = readyPath(c.ID); !path.empty()) wanted["cue:" + c.ID] = {path, c.Mode == "hold", c.ID, 0};
  }
  int64_t from = loopAt;
  if (cur && cur->kind == "loop") from = cur->index + 1;
  if (pending && pending->kind == "loop") from = pending->index + 1;
  if (auto item = nextReady(from)) wanted["next"] = {readyPath(item->c->ID), false, item->c->ID, item->i};

  for (auto s = slots.begin(); s != slots.end();) {
    auto wnt = wanted.find(s->first);
    if (wnt == wanted.end() || wnt->second.path != s->second.dec->path || wnt->second.hold != s->second.dec->hold ||
        wnt->second.index != s->second.index) {
      closeDecoder(s->second.dec);
      s = slots.erase(s);
    } else {
      ++s;
    }
  }
  for (const auto& [key, wnt] : wanted) {
    if (!slots.contains(key)) slots[key] = {startDec(ffmpeg, wnt.path, w, h, wnt.hold, pool, rate), wnt.id, wnt.index};
  }
}

void sender::fail(const std::string& msg) {
  // The same failure again (an item retried) is kept but logged once, until a clip
  // goes on air.
  if (logged.insert(msg).second) app::logf(app::kWarn, "Playout sender: {}", msg);
  std::lock_guard lock(mu);
  err = upperFirst(msg);
}

void sender::report(const std::string& kind, const std::string& id, int64_t index, std::optional<endedClip> done) {
  int64_t since = 0;
  if (!kind.empty()) {
    since = clock->unixMs();
    std::lock_guard lock(mu);
    now = {.Kind = kind, .ID = id, .Index = index, .Since = since};
  }
  std::lock_guard lock(p.mu);
  if (p.screenOpen()) return;
  if (!kind.empty()) {
    double duration = 0;
    if (auto s = p.prep.find(id); s != p.prep.end()) duration = s->second.Duration;
    p.setNow(kind, id, index, since, duration);
    p.bump();
  }
  if (done) {
    if (const PlayClip* c = p.findClip(done->id)) p.played(done->cut, done->seconds, *c);
  }
}

void sender::reset() {
  drop(cur);
  drop(pending);
  drop(old);
  for (auto& [key, s] : slots) closeDecoder(s.dec);
  slots.clear();
  retryAt.reset();
}

}  // namespace playout

// What the sender plays: the desk's commands followed on the clock task, the loop item
// after item, cues, black, cross-fades and the decoders started ahead.
#include <algorithm>
#include <filesystem>

#include "app/diag.h"
#include "playout/prep.h"
#include "playout/sender.h"

namespace playout {

using namespace std::chrono_literals;

namespace {

// An item that gave no picture is tried again only after this.
constexpr auto kRetrySpacing = 1s;

std::string baseName(const std::string& path) { return std::filesystem::path(path).filename().string(); }

}  // namespace

// An empty string means that the media map has no file for this ID; callers use it as the test for
// being ready.
std::string sender::readyPath(const std::string& id) const {
  auto m = prog.media->find(id);
  return m == prog.media->end() ? "" : m->second;
}

// Looks at each loop item once, starting at i and wrapping round. The double remainder also brings
// a negative i into range: with three items, -1 becomes 2 and 5 becomes 2. An empty loop skips the
// body, so there is no division by zero. The pointer returned points into prog.show.
std::optional<sender::loopItem> sender::nextReady(int64_t i) const {
  const auto& loop = prog.show->Loop;
  const auto n = int64_t(loop.size());
  for (int64_t k = 0; k < n; ++k) {
    const int64_t j = ((i + k) % n + n) % n;
    if (!readyPath(loop[j].ID).empty()) return loopItem{&loop[j], j};
  }
  return std::nullopt;
}

// The setting is in seconds, held to 0 to 5, and the result in milliseconds: 1.25 gives 1250 and 8
// gives 5000.
int64_t sender::fadeLength() const { return int64_t(std::clamp(prog.show->Output.Fade, 0.0, 5.0) * 1000); }

std::unique_ptr<sender::track> sender::newTrack(const std::string& id, PlayKind kind, int64_t index,
                                                std::shared_ptr<decoder> dec) {
  auto t = std::make_unique<track>();
  t->serial = ++prog.serials;
  t->id = id;
  t->kind = kind;
  t->index = index;
  t->dec = std::move(dec);
  return t;
}

// Posts the close instead of running it here, so the caller doesn't wait for the decoder to shut
// down. A null decoder is accepted.
void sender::closeLater(std::shared_ptr<decoder> d) {
  if (d) errands_.post([d = std::move(d)] { d->close(); });
}

// Gives the track's last picture back to the pool before the track is destroyed.
void sender::drop(std::unique_ptr<track>& t) {
  if (!t) return;
  closeLater(std::move(t->dec));
  if (!t->last.empty()) prog.pool->put(std::move(t->last));
  t.reset();
}

void sender::follow(const playSnapshot& s) {
  const PlayOutput& o = s.show->Output;
  const double r = o.FPS > 0 ? o.FPS : 50;
  int nw = int(o.W), nh = int(o.H);
  // One unusable dimension replaces both, so a width of 1280 with a height of 0 gives 1920 × 1080.
  if (nw <= 0 || nh <= 0) nw = 1920, nh = 1080;
  prog.show = s.show;
  prog.media = s.media;
  prog.ffmpeg = s.ffmpeg;
  if (nw != prog.w || nh != prog.h || r != prog.rate) {
    // Must come before the pool is replaced: reset() returns pictures to prog.pool, and those have
    // the old size.
    reset();
    prog.w = nw;
    prog.h = nh;
    prog.rate = r;
    const std::size_t size = std::size_t(nw) * std::size_t(nh) * 4;
    prog.pool = std::make_shared<framePool>(size);
    prog.black.assign(size, 0);
    fade.mix.assign(size, 0);
    // The decoders were made for the old format and are gone, so the loop starts afresh, even if a
    // cue was playing.
    if (prog.started && prog.mode != "black") startLoop(prog.loopAt);
  }
  const playCmd& cmd = s.cmd;
  if (!prog.started) {
    prog.started = true;
    prog.lastSeq = cmd.Seq;
    // A cue that was already in the first snapshot isn't played again; the loop picks up at the
    // snapshot's position instead.
    if (cmd.Kind == "cue") {
      prog.loopAt = s.loopAt;
      startLoop(prog.loopAt);
    } else {
      apply(cmd);
    }
  } else if (cmd.Seq == prog.lastSeq) {
    auto inShow = [&](const std::string& id) {
      for (const auto* items : {&prog.show->Loop, &prog.show->Cues}) {
        if (std::ranges::any_of(*items, [&](const PlayClip& c) { return c.ID == id; })) return true;
      }
      return false;
    };
    // No new command, but the show or its media may have changed. An idle loop starts once an item
    // is ready, and a clip deleted from the show gives way to the loop.
    if (prog.mode == "loop" && !prog.cur && !prog.pending && nextReady(prog.loopAt)) startLoop(prog.loopAt);
    else if (prog.cur && !inShow(prog.cur->id)) startLoop(prog.loopAt);
  } else {
    prog.lastSeq = cmd.Seq;
    apply(cmd);
  }
  sync();
}

void sender::apply(const playCmd& cmd) {
  if (cmd.Kind == "cue") {
    const PlayClip* clip = nullptr;
    for (const auto* items : {&prog.show->Cues, &prog.show->Loop}) {
      for (const PlayClip& c : *items) {
        // The first match wins and Cues are searched before Loop, so a cue takes precedence over a
        // loop item with the same ID.
        if (!clip && c.ID == cmd.ID) clip = &c;
      }
    }
    // An unknown or unready cue is ignored before the mode changes, so what is on air carries on.
    if (!clip || readyPath(clip->ID).empty()) return;
    prog.mode = "cue";
    play(clip->ID, "cue", 0, clip->Mode == "hold");
  } else if (cmd.Kind == "loop") {
    startLoop(cmd.Index);
  } else {
    prog.mode = "black";
    goBlack();
  }
}

void sender::startLoop(int64_t i) {
  // The mode is set even when nothing is ready, which lets follow() start the loop once a file
  // arrives.
  prog.mode = "loop";
  if (auto item = nextReady(i)) play(item->c->ID, "loop", item->i, false);
  else goBlack();
}

bool sender::play(const std::string& id, PlayKind kind, int64_t index, bool hold) {
  const std::string path = readyPath(id);
  if (path.empty()) return false;
  const std::string key = kind == "cue" ? "cue:" + id : "next";
  std::shared_ptr<decoder> dec;
  // A decoder started ahead is used if its path and hold still match, and for a loop item its
  // index too. It leaves its slot, so a later sync() can fill that slot again.
  if (auto s = prog.slots.find(key); s != prog.slots.end() && s->second.dec->path == path &&
                                     s->second.dec->hold == hold && (kind == "cue" || s->second.index == index)) {
    dec = std::move(s->second.dec);
    prog.slots.erase(s);
  } else {
    dec = deps_.startDec(prog.ffmpeg, path, prog.w, prog.h, hold, prog.pool, prog.rate);
  }
  // A pending clip that never got on air is replaced without a report. The current track stays
  // until takeFirst() has a picture from the new one.
  if (prog.pending) closeLater(std::move(prog.pending->dec));
  prog.pending = newTrack(id, kind, index, std::move(dec));
  return true;
}

void sender::takeFirst(std::chrono::nanoseconds wait) {
  if (!prog.pending) return;
  frame f;
  switch (prog.pending->dec->receive(f, std::max(wait, std::chrono::nanoseconds::zero()))) {
    case frameQueue::got::frame: switchTo(std::move(f)); return;
    // No picture yet: the clip stays pending and a later call asks again.
    case frameQueue::got::none: return;
    case frameQueue::got::closed: break;
  }
  auto failed = std::move(prog.pending);
  fail("couldn't play " + baseName(failed->dec->path) + ": " + failed->dec->error().value_or("it gave no pictures"));
  closeLater(std::move(failed->dec));
  // The clip on air had already ended: its successor is tried again, but not at once,
  // so a broken file does not cost an ffmpeg every few ticks.
  if (prog.cur && prog.cur->done) prog.retryAt = clock_.steady() + kRetrySpacing;
}

void sender::switchTo(frame first) {
  auto prev = std::move(prog.cur);
  prog.cur = std::move(prog.pending);
  prog.cur->last = std::move(first);
  prog.cur->t0 = clock_.steady();
  prog.logged.clear();
  // Points past the item now on air. A cue leaves it alone, so the loop resumes where the cue
  // broke in.
  if (prog.cur->kind == "loop") prog.loopAt = prog.cur->index + 1;
  const bool hadPrev = prev != nullptr;
  if (prev) {
    // Copied first because the order in which arguments are set up isn't fixed: the move could
    // empty prev before the flag is read.
    const bool natural = prev->natural;
    retire(std::move(prev), natural);
  }
  // Coming from black there is no outgoing picture, so an empty track takes that place and the
  // first clip fades in. A fade already under way is left to run.
  if (!hadPrev && !fade.old && fadeLength() > 0) {
    fade.old = newTrack("", {}, 0, nullptr);
    fade.t0 = prog.tickAt;
    fade.ms = fadeLength();
  }
  report(prog.cur->kind, prog.cur->id, prog.cur->index);
  sync();
}

void sender::retire(std::unique_ptr<track> t, bool natural) {
  if (!t) return;
  const double seconds = std::chrono::duration<double>(clock_.steady() - t->t0).count();
  report({}, "", 0, endedPlay{t->id, seconds, !natural});
  // There is room for one outgoing track, so an earlier fade is cut short. Without a fade length
  // or a last picture the track is dropped at once.
  drop(fade.old);
  if (fadeLength() > 0 && !t->last.empty()) {
    fade.old = std::move(t);
    fade.t0 = prog.tickAt;
    fade.ms = fadeLength();
  } else {
    drop(t);
  }
}

void sender::goBlack() {
  // The pending clip goes too, or its first picture would end the black.
  if (prog.pending) closeLater(std::move(prog.pending->dec));
  prog.pending.reset();
  retire(std::move(prog.cur), false);
  report("black", "", 0);
}

void sender::ended() {
  auto& cur = prog.cur;
  cur->natural = true;
  if (auto e = cur->dec ? cur->dec->error() : std::nullopt) fail("a clip stopped: " + *e);
  // A clip already waiting for its first picture takes over, so no successor is chosen.
  if (prog.pending) return;
  prog.mode = "loop";
  // After loop item 2 the search starts at 3; after a cue it starts at the remembered loop
  // position. If play() succeeds, the ended track stays current until the successor's first
  // picture.
  const int64_t from = cur->kind == "loop" ? cur->index + 1 : prog.loopAt;
  if (auto item = nextReady(from); item && play(item->c->ID, "loop", item->i, false)) return;
  retire(std::move(cur), true);
  report("black", "", 0);
}

void sender::sync() {
  std::map<std::string, want> wanted;
  for (const PlayClip& c : prog.show->Cues) {
    if (auto path = readyPath(c.ID); !path.empty()) wanted["cue:" + c.ID] = {path, c.Mode == "hold", c.ID, 0};
  }
  // The latest known loop item decides what comes next: with item 2 on air and item 3 pending, the
  // search starts at 4. A cue changes neither.
  int64_t from = prog.loopAt;
  if (prog.cur && prog.cur->kind == "loop") from = prog.cur->index + 1;
  if (prog.pending && prog.pending->kind == "loop") from = prog.pending->index + 1;
  if (auto item = nextReady(from)) wanted["next"] = {readyPath(item->c->ID), false, item->c->ID, item->i};

  for (auto s = prog.slots.begin(); s != prog.slots.end();) {
    auto wnt = wanted.find(s->first);
    // A slot whose file, hold or position no longer matches is closed here, and the loop below
    // starts its replacement. Matching decoders are left running, so repeated calls start nothing
    // twice.
    if (wnt == wanted.end() || wnt->second.path != s->second.dec->path || wnt->second.hold != s->second.dec->hold ||
        wnt->second.index != s->second.index) {
      closeLater(std::move(s->second.dec));
      s = prog.slots.erase(s);
    } else {
      ++s;
    }
  }
  for (const auto& [key, wnt] : wanted) {
    if (!prog.slots.contains(key)) {
      prog.slots[key] = {deps_.startDec(prog.ffmpeg, wnt.path, prog.w, prog.h, wnt.hold, prog.pool, prog.rate), wnt.id,
                         wnt.index};
    }
  }
}

void sender::fail(const std::string& msg) {
  // The same failure again (an item retried) is kept but logged once, until a clip
  // goes on air.
  if (prog.logged.insert(msg).second) errands_.post([msg] { app::logf(app::kWarn, "Playout sender: {}", msg); });
  std::lock_guard lock(mu);
  clk.err = upperFirst(msg);
}

void sender::report(PlayKind kind, const std::string& id, int64_t index, std::optional<endedPlay> done) {
  senderNews n{.ended = std::move(done)};
  // An empty kind reports just an ended play and leaves the current state as it was.
  if (kind != PlayKind{}) {
    n.now = {.Kind = kind, .ID = id, .Index = index, .Since = clock_.wallMs()};
    std::lock_guard lock(mu);
    clk.now = n.now;
  }
  errands_.post([this, n = std::move(n)] { p.senderReport(n); });
}

void sender::reset() {
  // A play cut off by a stop or a change of size still ended: it is logged.
  if (prog.cur && !prog.cur->last.empty()) {
    const bool natural = prog.cur->natural;
    retire(std::move(prog.cur), natural);
  }
  // Covers a track that never had a picture; after the retire above it is empty and nothing
  // happens.
  drop(prog.cur);
  drop(prog.pending);
  // Has to follow the retire, which may just have put the current track here to fade.
  drop(fade.old);
  for (auto& [key, s] : prog.slots) closeLater(std::move(s.dec));
  prog.slots.clear();
  prog.retryAt.reset();
}

}  // namespace playout

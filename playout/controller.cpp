/*
 * Runs the controller's life cycle, its commits and the preparation of clips. refreshPrep compares
 * the show with the cache and marks clips as waiting; the task then picks one under the lock,
 * prepares it with the lock released and records the result under the lock again. The show may
 * change in between, so results are matched by preparation key and not by clip, and a run whose
 * key is no longer wanted is cancelled.
 */
#include "playout/controller.h"

#include "app/diag.h"
#include "core/fs.h"
#include "playout/layout.h"

namespace playout {

// clock_ is declared before snd, so *deps.clock is read before deps is moved into the sender.
controller::controller(app::app& a, senderDeps deps) : a(a), clock_(*deps.clock), snd(*this, std::move(deps)) {
  st.show = std::make_shared<const PlayShow>(tidyShow(loadShow()));
  refreshMedia();
  std::lock_guard lock(mu);
  snap_.store(std::make_shared<const playSnapshot>(playSnapshot{st.ver, st.show, media_, st.cmd, st.loopAt, a.ffmpeg}));
}

controller::~controller() {
  snd.stop();
  {
    std::lock_guard lock(mu);
    if (working_) working_->cancel.request_stop();
  }
  task_.request_stop();
}

void controller::start() {
  {
    std::lock_guard lock(mu);
    refreshPrep();
    commit(false);
  }
  task_ = std::jthread([this](std::stop_token stop) { prepLoop(stop); });
}

void controller::quit() {
  {
    std::lock_guard lock(mu);
    // The screen's play ends here; its output stays counted as open, so the sender's
    // own last play, which the screen stood for, is not logged a second time.
    if (screenOpen()) {
      screenPlayEnded(playNow{.Kind = "black"});
      st.now = {.Kind = "black"};
    }
  }
  snd.stop();
  // Drained after the sender has stopped, since its last reports may still queue writes.
  writer_.drain();
}

void controller::commit(bool showChanged) {
  if (showChanged) {
    writer_.post([show = st.show] { saveShowOrWarn(*show); });
    refreshPrep();
  }
  ++st.ver;
  changed_->close();
  // The closed signal is replaced at once, so a poll arriving later waits for the next change
  // instead of finding this one.
  changed_ = std::make_shared<changeSignal>();
  snap_.store(std::make_shared<const playSnapshot>(playSnapshot{st.ver, st.show, media_, st.cmd, st.loopAt, a.ffmpeg}));
}

std::shared_ptr<const playSnapshot> controller::snapshot() const { return snap_.load(); }

void controller::refreshMedia() {
  // A new map each time, because published snapshots share the old one. st.prep runs in the same
  // key order, so each insert goes at the end.
  auto paths = std::make_shared<std::map<std::string, std::string>>();
  if (auto cache = playCacheDir()) {
    for (const auto& [id, p] : st.prep) {
      if (p.Status == "ready") paths->emplace_hint(paths->end(), id, (*cache / (p.Key + ".mp4")).string());
    }
  }
  media_ = std::move(paths);
}

void controller::refreshPrep() {
  const PlayShow& show = *st.show;
  const bool playable = checkLayout(show).has_value();
  const auto cache = playCacheDir();
  std::map<std::string, prepState> next;
  auto walk = [&](const std::vector<PlayClip>& items) {
    for (const PlayClip& c : items) {
      if (!playable || clipInputs(show, c).inputs.empty()) {
        next[c.ID] = prepState{};
        continue;
      }
      std::string key = prepKey(show, c);
      // A ready clip is taken over only while its video is there: the cleaner or the
      // user may have emptied the cache.
      if (auto old = st.prep.find(c.ID);
          old != st.prep.end() && old->second.Key == key &&
          (old->second.Status != "ready" || (cache && core::fs::isRegularFile(*cache / (key + ".mp4"))))) {
        // An error is carried over too, so a failed clip is not set waiting again here while its
        // key stays the same.
        next[c.ID] = old->second;
        continue;
      }
      prepState ps{.Key = key, .Status = "waiting"};
      if (auto m = cache ? cachedClip(*cache, key) : std::nullopt) {
        ps = {.Key = key, .Status = "ready", .Progress = 1, .Duration = m->Duration, .Note = m->Note};
      }
      next[c.ID] = ps;
    }
  };
  walk(show.Loop);
  walk(show.Cues);
  // The running preparation is stopped once no clip carries its key as preparing, for instance
  // after its clip was removed.
  if (working_) {
    bool wanted = false;
    for (const auto& [id, p] : next) wanted = wanted || (p.Key == working_->key && p.Status == "preparing");
    if (!wanted) working_->cancel.request_stop();
  }
  st.prep = std::move(next);
  refreshMedia();
  kick_.give();
}

void controller::prepLoop(std::stop_token stop) {
  while (kick_.take(stop)) {
    while (!stop.stop_requested() && prepareNext(stop)) {}
  }
}

bool controller::prepareNext(std::stop_token stop) {
  std::unique_lock lock(mu);
  const PlayClip* pick = nullptr;
  // This pointer keeps the show alive for pick and prepare, even when st.show is replaced while
  // the lock is off.
  const std::shared_ptr<const PlayShow> show = st.show;
  for (const auto* items : {&show->Loop, &show->Cues}) {
    for (const PlayClip& c : *items) {
      if (auto p = st.prep.find(c.ID); !pick && p != st.prep.end() && p->second.Status == "waiting") pick = &c;
    }
  }
  if (!pick) return false;
  const PlayClip c = *pick;
  const std::string key = st.prep[c.ID].Key;
  std::stop_source cancel;
  // Copies of a stop_source share one state, so a stop requested through working_ reaches the
  // token given to prepare.
  working_ = running{key, cancel};
  for (auto& [id, p] : st.prep) {
    if (p.Key == key) p = {.Key = key, .Status = "preparing"};
  }
  commit(false);
  lock.unlock();

  auto progress = [this, &key](double f) {
    std::lock_guard g(mu);
    bool grew = false;
    for (auto& [id, p] : st.prep) {
      // Smaller steps are dropped, as each commit wakes the long polls: after 0.50, 0.51 passes
      // unnoticed and 0.53 is published.
      if (p.Key == key && p.Status == "preparing" && f - p.Progress >= 0.02) {
        p.Progress = f;
        grew = true;
      }
    }
    if (grew) commit(false);
  };
  std::stop_callback relay(stop, [&cancel] { cancel.request_stop(); });
  auto r = prepare(cancel.get_token(), key, progress, *show, c);

  lock.lock();
  working_.reset();
  const bool cancelled = cancel.stop_requested();
  for (auto& [id, p] : st.prep) {
    if (p.Key != key) continue;
    // A finished video serves every clip of the key, also those added meanwhile.
    if (r && (p.Status == "preparing" || p.Status == "waiting")) {
      p = {.Key = key, .Status = "ready", .Progress = 1, .Duration = r->Duration, .Note = r->Note};
    } else if (!r && p.Status == "preparing") {
      // Clips of the key that are still waiting keep that state after a failure, so the loop can
      // pick them next.
      p = {.Key = key, .Status = "error", .Error = upperFirst(r.error().message)};
    }
  }
  if (r) app::logf(app::kOk, "Playout: {} is ready ({:.1f} s)", c.Name, r->Duration);
  else if (!cancelled) app::logf(app::kErr, "Playout: couldn't prepare {}: {}", c.Name, r.error().message);
  // commit(false) leaves media_ as it is, so the new file has to be added first to get into the
  // snapshot.
  refreshMedia();
  commit(false);
  return true;
}

}  // namespace playout

#include "playout/controller.h"

#include "app/diag.h"
#include "core/fs.h"
#include "playout/layout.h"

namespace playout {

controller::controller(app::app& a) : a(a), show(tidyShow(loadShow())), snd(*this) {}

controller::~controller() {
  snd.stop();
  {
    std::lock_guard lock(mu);
    if (working_) working_->cancel.request_stop();
  }
  task_.request_stop();
}

void controller::bump() {
  ++ver;
  changed->close();
  changed = std::make_shared<changeSignal>();
}

void controller::refreshPrep() {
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
      if (auto old = prep.find(c.ID);
          old != prep.end() && old->second.Key == key &&
          (old->second.Status != "ready" || (cache && core::fs::isRegularFile(*cache / (key + ".mp4"))))) {
        next[c.ID] = old->second;
        continue;
      }
      prepState st{.Key = key, .Status = "waiting"};
      if (auto m = cache ? cachedClip(*cache, key) : std::nullopt) {
        st = {.Key = key, .Status = "ready", .Progress = 1, .Duration = m->Duration, .Note = m->Note};
      }
      next[c.ID] = st;
    }
  };
  walk(show.Loop);
  walk(show.Cues);
  if (working_) {
    bool wanted = false;
    for (const auto& [id, p] : next) wanted = wanted || (p.Key == working_->key && p.Status == "preparing");
    if (!wanted) working_->cancel.request_stop();
  }
  prep = std::move(next);
  kick_.give();
}

void controller::startPrep() {
  task_ = std::jthread([this](std::stop_token stop) { prepLoop(stop); });
}

void controller::prepLoop(std::stop_token stop) {
  while (kick_.take(stop)) {
    while (!stop.stop_requested() && prepareNext(stop)) {}
  }
}

bool controller::prepareNext(std::stop_token stop) {
  std::unique_lock lock(mu);
  const PlayClip* pick = nullptr;
  for (const auto* items : {&show.Loop, &show.Cues}) {
    for (const PlayClip& c : *items) {
      if (auto p = prep.find(c.ID); !pick && p != prep.end() && p->second.Status == "waiting") pick = &c;
    }
  }
  if (!pick) return false;
  const PlayClip c = *pick;
  const std::string key = prep[c.ID].Key;
  std::stop_source cancel;
  working_ = running{key, cancel};
  for (auto& [id, p] : prep) {
    if (p.Key == key) p = {.Key = key, .Status = "preparing"};
  }
  bump();
  const PlayShow copy = show;
  lock.unlock();

  auto progress = [this, &key](double f) {
    std::lock_guard g(mu);
    bool grew = false;
    for (auto& [id, p] : prep) {
      if (p.Key == key && p.Status == "preparing" && f - p.Progress >= 0.02) {
        p.Progress = f;
        grew = true;
      }
    }
    if (grew) bump();
  };
  std::stop_callback relay(stop, [&cancel] { cancel.request_stop(); });
  auto r = prepare(cancel.get_token(), key, progress, copy, c);

  lock.lock();
  working_.reset();
  const bool cancelled = cancel.stop_requested();
  for (auto& [id, p] : prep) {
    if (p.Key != key) continue;
    // A finished video serves every clip of the key, also those added meanwhile.
    if (r && (p.Status == "preparing" || p.Status == "waiting")) {
      p = {.Key = key, .Status = "ready", .Progress = 1, .Duration = r->Duration, .Note = r->Note};
    } else if (!r && p.Status == "preparing") {
      p = {.Key = key, .Status = "error", .Error = upperFirst(r.error().message)};
    }
  }
  if (r) app::logf(app::kOk, "Playout: {} is ready ({:.1f} s)", c.Name, r->Duration);
  else if (!cancelled) app::logf(app::kErr, "Playout: couldn't prepare {}: {}", c.Name, r.error().message);
  bump();
  return true;
}

}  // namespace playout

// The playout controller: the one owner of the show, the preparation states and the
// state's version, all behind one lock. The preparation task prepares one waiting
// clip at a time, taking the lock only to pick, to record progress and the result.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>

#include "app/app.h"
#include "core/result.h"
#include "media/ffmpeg.h"
#include "playout/prep.h"
#include "playout/show.h"
#include "playout/signal.h"

namespace playout {

class controller {
 public:
  // newPlayout: the saved show, tidied, and an empty prep map at version 0.
  explicit controller(app::app& a);
  // Stops the preparation task, cancelling a running preparation.
  ~controller();
  controller(const controller&) = delete;
  controller& operator=(const controller&) = delete;

  app::app& a;

  // Guards every member below.
  std::mutex mu;
  PlayShow show;
  std::map<std::string, prepState> prep;  // clip id → state
  int64_t ver = 0;
  std::shared_ptr<changeSignal> changed = std::make_shared<changeSignal>();

  // Lock held: version + 1; every long poll on the old signal wakes.
  void bump();
  // Lock held: recomputes every clip's preparation state and wakes the task.
  void refreshPrep();
  // Starts the preparation task; once.
  void startPrep();
  // Prepares one clip into the play cache; returns its length and notes.
  core::Result<prepMeta> prepare(std::stop_token stop, const std::string& key, const media::ProgressFunc& progress,
                                 const PlayShow& s, const PlayClip& c);

 private:
  void prepLoop(std::stop_token stop);
  // One waiting clip prepared and its result recorded; false when none waits.
  bool prepareNext(std::stop_token stop);

  struct running {
    std::string key;
    std::stop_source cancel;
  };
  std::optional<running> working_;  // guarded by mu
  wakeSlot kick_;
  std::jthread task_;  // last: stopped and joined first
};

}  // namespace playout

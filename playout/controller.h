// The playout controller: the one owner of the show, the preparation states and the
// state's version, all behind one lock. The preparation task prepares one waiting
// clip at a time, taking the lock only to pick, to record progress and the result.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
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
#include "playout/sender.h"
#include "playout/show.h"
#include "playout/signal.h"
#include "playout/state.h"

namespace playout {

class controller {
 public:
  // newPlayout: the saved show, tidied, and an empty prep map at version 0.
  explicit controller(app::app& a);
  // Stops the sender and the preparation task, cancelling a running preparation.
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
  playCmd cmd{.Seq = 1, .Kind = "loop"};
  playNow now{.Kind = "black"};
  int64_t loopAt = 0;  // the loop item after the last one shown
  playOutputInfo out;
  int64_t closed = 0;  // closes from the desk
  sender snd;  // its own lock comes after mu

  // The clock (Unix milliseconds) and the long poll's limit; tests set their own.
  std::function<int64_t()> clockMs = unixMs;
  std::chrono::milliseconds waitLimit{20000};

  // Lock held: version + 1; every long poll on the old signal wakes.
  void bump();
  // Lock held: recomputes every clip's preparation state and wakes the task.
  void refreshPrep();
  // Starts the preparation task; once.
  void startPrep();
  // Lock held: the state document.
  playView view();
  // The state document, after dropping an own output window that is no longer on.
  core::json::Value state();
  // Long poll: answers at once unless ver is the current version, else at the next
  // change, after waitLimit or when gone() says the client left.
  core::json::Value wait(std::string_view ver, const std::function<bool()>& gone);
  // Replaces the show with the posted one, tidied; saves and refreshes.
  core::Result<core::json::Value> setShow(std::string_view body);
  // The desk's commands: {"kind", "id", "index"}.
  core::Result<core::json::Value> goCmd(std::string_view body);
  // A report of the output page; answers {"ok"}.
  core::Result<core::json::Value> report(std::string_view body);
  // Lock held: stores what is on air and logs it.
  void setNow(const std::string& kind, const std::string& id, int64_t index, int64_t since, double duration);
  // Lock held: logs a finished play and hands it to the proof-of-play log.
  void played(bool cut, double seconds, const PlayClip& c);
  // Lock held: a finished play of a playlist loop item, one record per ribbon.
  void logPlay(bool cut, double seconds, const PlayClip& c);
  // Lock held: whether the screen output counts as open.
  bool screenOpen();
  // Lock held: clip id → prepared video of every ready clip.
  std::map<std::string, std::string> mediaPaths();
  // Whether anything is on air.
  bool live();
  // The screen output went away: cleared, and on air what the sender shows.
  void outputClosed();
  // Lock held: the loop item, else the cue, with that id; null when none.
  const PlayClip* findClip(std::string_view id) const;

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

// The playout controller: the one owner of the show, the preparation states, the desk's
// command, what is on air and the screen output, all private behind one lock. Callers
// ask for what they mean; every change that is accepted ends in one commit, which
// saves the show when it changed (off the lock, in order), refreshes the preparation,
// bumps the version, wakes the long polls and publishes the snapshot the sender's clock
// reads. The preparation task prepares one waiting clip at a time.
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
#include <vector>

#include "app/app.h"
#include "core/clock.h"
#include "core/result.h"
#include "media/ffmpeg.h"
#include "playlists/plan.h"
#include "playout/errands.h"
#include "playout/prep.h"
#include "playout/sender.h"
#include "playout/show.h"
#include "playout/signal.h"
#include "playout/snapshot.h"
#include "playout/state.h"

namespace playout {

namespace testing {
struct stateAccess;
}

// Everything live, guarded by the controller's lock.
struct liveState {
  std::shared_ptr<const PlayShow> show;   // replaced whole, never edited in place
  std::map<std::string, prepState> prep;  // clip id → preparation state
  int64_t ver = 0;                        // bumped on every accepted change
  playCmd cmd{.Seq = 1, .Kind = "loop"};  // the desk's last command
  playNow now{.Kind = "black"};           // what is on air
  int64_t loopAt = 0;                     // the loop item after the last one shown
  playOutputInfo out;                     // the screen output
  int64_t closed = 0;                     // closes from the desk
};

class controller : public senderLink {
 public:
  // The saved show, tidied, and an empty prep map at version 0; the clock times the
  // reports and the sender runs on deps.
  explicit controller(app::app& a, senderDeps deps = {});
  // Stops the sender and the preparation task, cancelling a running preparation.
  ~controller() override;
  controller(const controller&) = delete;
  controller& operator=(const controller&) = delete;

  // Refreshes the preparation states and starts the preparation task; once.
  void start();
  // The way out: the play on air is logged, the sender stopped and every queued write made.
  void quit();

  // The state document, after dropping an own output window that is no longer on.
  core::json::Value state();
  // Long poll: answers at once unless ver is the current version, else at the next
  // change, after waitLimit or when gone() says the client left.
  core::json::Value wait(std::string_view ver, const std::function<bool()>& gone);
  // Replaces the show with the posted one, tidied.
  core::Result<core::json::Value> setShow(std::string_view body);
  // The desk's commands: {"kind", "id", "index"}.
  core::Result<core::json::Value> goCmd(std::string_view body);
  // A report of the output page; answers {"ok"}.
  core::Result<core::json::Value> report(std::string_view body);
  // Recomputes every clip's preparation state.
  core::json::Value refresh();
  // The program's own output window was asked to show on label.
  void outputOpened(bool windowed, const std::string& label);
  // The desk closed the screen output.
  void closeFromDesk();
  // The screen output went away: cleared, and on air what the sender shows.
  void outputClosed();
  // "/api/playout/send" (send_route.cpp): body {"ndi", "ndiName", "syphon", "syphonFlip"}.
  core::Result<core::json::Value> setSend(std::string_view body);
  // A playlist period becomes the loop (playlist.cpp).
  core::Result<core::json::Value> usePlaylist(const playlists::playlistPlan& plan, std::string_view period);
  // The show's ribbons.
  std::vector<PlayRibbon> ribbons();
  // Whether anything is on air.
  bool live();

  // The application's ffmpeg.
  const std::string& ffmpeg() const { return a.ffmpeg; }
  // The page token the media addresses carry.
  const std::string& token() const { return a.token; }
  // The frame sender.
  sender& frames() { return snd; }

  // Prepares one clip into the play cache; returns its length and notes.
  core::Result<prepMeta> prepare(std::stop_token stop, const std::string& key, const media::ProgressFunc& progress,
                                 const PlayShow& s, const PlayClip& c);

  // senderLink.
  std::shared_ptr<const playSnapshot> snapshot() const override;
  void senderReport(const senderNews& n) override;

  // The long poll's limit; tests set their own.
  std::chrono::milliseconds waitLimit{20000};

 private:
  friend struct testing::stateAccess;

  // Runs edit under the lock; when it accepts the change (answering whether the show
  // changed), commits it and answers the view, serialised outside the lock once the
  // writes queued so far are made. A refusal is answered as it is, and changes nothing.
  core::Result<core::json::Value> change(const std::function<core::Result<bool>()>& edit);
  // Lock held: ends an accepted change: the show saved and the preparation refreshed
  // when showChanged, the version bumped, the long polls woken, the snapshot published.
  void commit(bool showChanged);
  // Lock held: a copy of the view's parts; cheap, serialised by the caller outside.
  playView view();
  // The view serialised, with the sender's status asked outside the lock.
  core::json::Value viewJSON(playView v);
  // Lock held: recomputes every clip's preparation state and wakes the task.
  void refreshPrep();
  // Lock held: the ready clips' files, for the snapshot.
  void refreshMedia();
  // Lock held: stores what is on air and logs it.
  void setNow(PlayKind kind, const std::string& id, int64_t index, int64_t since, double duration);
  // Lock held: logs a finished play and hands it to the proof-of-play log.
  void played(bool cut, double seconds, const PlayClip& c);
  // Lock held: a finished play of a playlist loop item, one record per ribbon, written
  // on the writer task.
  void logPlay(bool cut, double seconds, const PlayClip& c);
  // Lock held: clears an open screen output, and on air what the sender shows; false
  // when it was not open.
  bool closeScreen(const playNow& onSender);
  // Lock held: the screen's play on air ended with its output, unless the sender
  // carries the same clip on.
  void screenPlayEnded(const playNow& sender);
  // Lock held: whether the screen output counts as open.
  bool screenOpen() const;
  // Lock held: the loop item, else the cue, with that id; null when none.
  const PlayClip* findClip(std::string_view id) const;

  void prepLoop(std::stop_token stop);
  // One waiting clip prepared and its result recorded; false when none waits.
  bool prepareNext(std::stop_token stop);

  app::app& a;
  core::Clock& clock_;

  mutable std::mutex mu;  // guards st, changed_, working_; before the sender's own lock
  liveState st;
  std::shared_ptr<changeSignal> changed_ = std::make_shared<changeSignal>();
  std::shared_ptr<const std::map<std::string, std::string>> media_;
  std::atomic<std::shared_ptr<const playSnapshot>> snap_;

  struct running {
    std::string key;
    std::stop_source cancel;
  };
  std::optional<running> working_;
  errands writer_;  // the show's saves and the plays' records, in the order they were made
  sender snd;       // after writer_: its last reports may queue writes
  wakeSlot kick_;
  std::jthread task_;  // last: stopped and joined first
};

}  // namespace playout

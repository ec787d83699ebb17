// The frame sender: plays the show a second time, on a clock of its own, for the outputs
// that take frames (NDI; Syphon is refused here). It runs only while an output is
// attached. Three parts: the frame clock (ticks, outputs, figures; sender.cpp), the
// programme it plays (what is on air, pending and fading, with the decoders started
// ahead; playback.cpp) and the cross-fade between two clips.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <stop_token>
#include <string>
#include <thread>

#include "core/clock.h"
#include "core/json.h"
#include "core/pi_mutex.h"
#include "playout/decoder.h"
#include "playout/errands.h"
#include "playout/frame_pool.h"
#include "playout/frame_sink.h"
#include "playout/ndi_binding.h"
#include "playout/show.h"
#include "playout/snapshot.h"

namespace playout {

// One kind of frame output.
struct sendState {
  bool On = false;
  std::string Name;
  int64_t Watching = 0;
};
core::json::Value toJSON(const sendState& s);

// The sender's status.
struct sendInfo {
  sendState NDI, Syphon;
  std::string NDIOK, NDIWhy, NDIURL;
  bool SyphonOK = false;
  double FPS = 0;
  int64_t Late = 0, Decoders = 0;
  std::string LastError;
};
core::json::Value toJSON(const sendInfo& s);

// Starts a decoder; startDecoder, or a fake in tests.
using decoderFactory =
    std::function<std::shared_ptr<decoder>(const std::string& ffmpeg, const std::string& path, int w, int h, bool hold,
                                           std::shared_ptr<framePool> pool, double fps)>;

// What the sender is built on: its time base, how it starts decoders and the NDI runtime.
struct senderDeps {
  core::Clock* clock = &core::systemClock();
  decoderFactory startDec = startDecoder;
  ndiBinding* ndi = &systemNDI();
};

class sender {
 public:
  sender(senderLink& p, senderDeps deps);
  ~sender() { stop(); }
  sender(const sender&) = delete;
  sender& operator=(const sender&) = delete;

  // Attaches, replaces (sink) or detaches (null) the output of kind ("ndi" or "syphon")
  // and starts or stops the clock. Call without any lock held: it may wait for the clock.
  void setSink(const std::string& kind, std::shared_ptr<frameSink> sink, const std::string& name = "");
  // Detaches every output and stops the clock.
  void stop();
  // Returns whether the clock task runs.
  bool running() const;
  // Returns whether an output of kind is attached.
  bool has(const std::string& kind) const;
  // Returns what the sender has on air.
  playNow current() const;
  // Returns the status, probing the NDI runtime when due.
  sendInfo info();
  // Waits until the reports and log lines queued so far have been delivered.
  void settle() { errands_.drain(); }
  // The NDI runtime in use.
  ndiBinding& ndi() { return *deps_.ndi; }

 private:
  // One clip inside the sender.
  struct track {
    uint64_t serial = 0;  // tells tracks apart across a switch
    std::string id;
    PlayKind kind;  // "loop" or "cue"
    int64_t index = 0;
    std::shared_ptr<decoder> dec;
    frame last;  // empty: none yet
    std::chrono::nanoseconds t0{};  // when its first frame went on air
    bool natural = false, done = false;
  };
  // A decoder started ahead under a key: "next" or "cue:<id>".
  struct slot {
    std::shared_ptr<decoder> dec;
    std::string id;
    int64_t index = 0;
  };
  struct want {
    std::string path;
    bool hold = false;
    std::string id;
    int64_t index = 0;
  };
  struct loopItem {
    const PlayClip* c;
    int64_t i;
  };

  // The frame clock's figures and outputs, shared with the request tasks under mu.
  struct frameClock {
    std::map<std::string, std::shared_ptr<frameSink>> sinks;  // kind → attached output
    std::jthread task;                                        // the clock task; joinable while running
    playNow now{.Kind = "black"};                             // what the sender has on air
    double fps = 0;                                           // frames a second over the last measuring window
    std::deque<std::chrono::nanoseconds> late;                // when a frame came late, oldest first
    int64_t nDec = 0;                                         // decoders alive at the last count
    std::string err;                                          // the last error, first letter in capitals
    std::map<std::string, int64_t> state;                     // kind → receivers at the last count
    std::map<std::string, std::string> names;                 // kind → the name the output is known by
    std::optional<std::chrono::nanoseconds> ndiAt;            // the last probe of the NDI runtime
    std::string ndiV, ndiE;                                   // its version text, or why it did not load
  };

  // The cross-fade from the clip going off to the one on air; clock task only.
  struct crossFade {
    std::unique_ptr<track> old;   // the clip fading out (no decoder: a fade in from black)
    std::chrono::nanoseconds t0{};  // the deadline of the frame the fade began with
    int64_t ms = 0;               // its length in milliseconds
    frame mix;                    // receives the blended frames
  };

  // What is played; clock task only.
  struct programme {
    std::string ffmpeg;                  // the ffmpeg program
    int w = 0, h = 0;                    // the frame size in use
    double rate = 0;                     // the frame rate in use
    std::shared_ptr<framePool> pool;     // buffers of the current size
    std::shared_ptr<const PlayShow> show = std::make_shared<PlayShow>();  // the show followed
    std::shared_ptr<const std::map<std::string, std::string>> media =
        std::make_shared<std::map<std::string, std::string>>();  // clip id → prepared file of every ready clip
    int64_t lastSeq = 0;                 // the last desk command followed
    bool started = false;                // whether the first command was taken
    PlayKind mode = "black";             // "loop", "cue" or "black"
    std::unique_ptr<track> cur, pending;  // on air; waiting for its first frame
    int64_t loopAt = 0;                  // the loop index to play next
    std::map<std::string, slot> slots;   // decoders started ahead
    frame black;                         // one frame of zero bytes of the current size
    std::chrono::nanoseconds tickAt{};   // the deadline of the frame being made
    uint64_t serials = 0;                // the last track's serial
    std::set<std::string> logged;  // failures logged since a clip last went on air
    // When the clip on air has ended and its successor gave no picture: the next try.
    std::optional<std::chrono::nanoseconds> retryAt;
  };

  // The clock task (sender.cpp).
  void run(std::stop_token quit);
  // One tick's frame, waiting for the clip on air at most until the deadline `by`.
  std::span<const uint8_t> frameFor(std::chrono::nanoseconds by);
  // The frame blended with the clip fading out; the frame itself without a fade.
  std::span<const uint8_t> compose(std::optional<std::span<const uint8_t>> onAir);
  void markLate();
  void figures(std::chrono::nanoseconds t, std::chrono::nanoseconds windowAt, int64_t count);

  // Playback (playback.cpp), all on the clock task.
  void follow(const playSnapshot& s);
  void apply(const playCmd& cmd);
  void startLoop(int64_t i);
  bool play(const std::string& id, PlayKind kind, int64_t index, bool hold);
  void goBlack();
  void retire(std::unique_ptr<track> t, bool natural);
  void ended();
  void switchTo(frame first);
  void sync();
  void takeFirst(std::chrono::nanoseconds wait);
  void fail(const std::string& msg);
  void report(PlayKind kind, const std::string& id, int64_t index, std::optional<endedPlay> done = {});
  // Closes every decoder; the play on air, when it went on air, is reported as cut.
  void reset();
  // The first loop item from i on (wrapping) with a ready file.
  std::optional<loopItem> nextReady(int64_t i) const;
  // The clip's ready file; empty when none.
  std::string readyPath(const std::string& id) const;
  int64_t fadeLength() const;
  std::unique_ptr<track> newTrack(const std::string& id, PlayKind kind, int64_t index, std::shared_ptr<decoder> dec);
  void drop(std::unique_ptr<track>& t);
  // Closes d on the errand task: a kill is no work for the clock.
  void closeLater(std::shared_ptr<decoder> d);

  senderLink& p;
  senderDeps deps_;
  core::Clock& clock_;

  mutable core::piMutex mu;  // guards clk; requests take it, and so does the clock every tick
  std::mutex probeMu_;    // one probe of the NDI runtime at a time; before mu
  frameClock clk;
  programme prog;
  crossFade fade;
  errands errands_;  // log lines, reports and decoder closes, in order, off the clock thread
};

}  // namespace playout

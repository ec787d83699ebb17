// The frame sender: plays the show a second time, on a clock of its own, for the outputs
// that take frames (NDI; Syphon is refused here). It runs only while an output is
// attached; what it plays follows the desk's commands (playback.cpp).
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
#include <stop_token>
#include <string>
#include <thread>

#include "core/json.h"
#include "playout/clock.h"
#include "playout/decoder.h"
#include "playout/frame_pool.h"
#include "playout/frame_sink.h"
#include "playout/ndi_binding.h"
#include "playout/show.h"

namespace playout {

class controller;
struct playCmd;

// What the sender or the screen output has on air.
struct playNow {
  std::string Kind;  // "loop", "cue" or "black"
  std::string ID;
  int64_t Index = 0;
  int64_t Since = 0;  // Unix milliseconds
  double Duration = 0;
  bool operator==(const playNow&) const = default;
};
core::json::Value toJSON(const playNow& n);
void fromJSON(const core::json::Reader& r, playNow& n);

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

class sender {
 public:
  explicit sender(controller& p) : p(p) {}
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
  // Returns the status, probing the NDI runtime when due; called with the playout lock held.
  sendInfo info();

  // Seams for tests; set before the first output is attached.
  Clock* clock = &systemClock();
  decoderFactory startDec = startDecoder;
  ndiBinding* ndi = &systemNDI();

 private:
  // One clip inside the sender.
  struct track {
    uint64_t serial = 0;  // tells tracks apart across a switch
    std::string id, kind;
    int64_t index = 0;
    std::shared_ptr<decoder> dec;
    frame last;  // empty: none yet
    std::chrono::nanoseconds t0{};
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
  struct endedClip {
    std::string id;
    double seconds = 0;
    bool cut = false;
  };

  // The clock task (clock.cpp's time base, sender.cpp).
  void run(std::stop_token quit);
  // One tick's frame, waiting at most budget for the clip on air.
  std::span<const uint8_t> frameFor(std::chrono::nanoseconds budget);
  void markLate();

  // Playback (playback.cpp), all on the clock task.
  void follow(std::map<std::string, std::string> media, const playCmd& cmd, int64_t playoutLoopAt, PlayShow show);
  void apply(const playCmd& cmd);
  void startLoop(int64_t i);
  bool play(const std::string& id, const std::string& kind, int64_t index, bool hold);
  void goBlack();
  void retire(std::unique_ptr<track> t, bool natural);
  void ended();
  void switchTo(frame first);
  void sync();
  void takeFirst(std::chrono::nanoseconds wait);
  void fail(const std::string& msg);
  void report(const std::string& kind, const std::string& id, int64_t index, std::optional<endedClip> done = {});
  void reset();
  // The first loop item from i on (wrapping) with a ready file.
  std::optional<loopItem> nextReady(int64_t i) const;
  // The clip's ready file; empty when none.
  std::string readyPath(const std::string& id) const;
  int64_t fadeLength() const;
  std::unique_ptr<track> newTrack(const std::string& id, const std::string& kind, int64_t index,
                                  std::shared_ptr<decoder> dec);
  void drop(std::unique_ptr<track>& t);

  controller& p;

  mutable std::mutex mu;  // guards the members up to ndiE
  std::map<std::string, std::shared_ptr<frameSink>> sinks;
  std::jthread task;  // the clock task; joinable while running
  playNow now{.Kind = "black"};
  double fps = 0;
  std::deque<std::chrono::nanoseconds> late;
  int64_t nDec = 0;
  std::string err;
  std::map<std::string, int64_t> state;
  std::map<std::string, std::string> names;
  std::optional<std::chrono::nanoseconds> ndiAt;
  std::string ndiV, ndiE;

  // Touched only by the clock task.
  std::string ffmpeg;
  int w = 0, h = 0;
  double rate = 0;
  std::shared_ptr<framePool> pool;
  PlayShow show;
  std::map<std::string, std::string> media;
  int64_t lastSeq = 0;
  bool started = false;
  std::string mode = "black";
  std::unique_ptr<track> cur, pending, old;
  std::chrono::nanoseconds fadeT0{};
  int64_t fadeMs = 0;
  int64_t loopAt = 0;
  std::map<std::string, slot> slots;
  frame black, mix;
  uint64_t serials = 0;
  std::set<std::string> logged;  // failures logged since a clip last went on air
  // When the clip on air has ended and its successor gave no picture: the next try.
  std::optional<std::chrono::nanoseconds> retryAt;
};

}  // namespace playout

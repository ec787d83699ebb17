// The frame sender as the controller sees it. This stand-in attaches no output: it
// never runs, keeps nothing on air and reports both outputs off.
#pragma once

#include <cstdint>
#include <string>

#include "core/json.h"

namespace playout {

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

class sender {
 public:
  // Returns whether the clock task runs.
  bool running() const { return false; }
  // Returns what the sender has on air.
  playNow current() const { return {.Kind = "black"}; }
  // Returns the status; called with the playout lock held.
  sendInfo info() const;
};

}  // namespace playout

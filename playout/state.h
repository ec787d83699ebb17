// The records of the playout's state document: the screen output and the document
// itself.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "core/json.h"
#include "playout/prep.h"
#include "playout/sender.h"
#include "playout/show.h"
#include "playout/snapshot.h"

namespace playout {

// The screen output: the output page in a window, as it last reported.
struct playOutputInfo {
  bool Open = false;
  bool Native = false;  // in the program's own output window
  bool Windowed = false;
  std::string Display;
  int64_t W = 0, H = 0;
  double Hz = 0;
  int64_t Seen = 0;  // Unix milliseconds of the last report
};
core::json::Value toJSON(const playOutputInfo& o);

// The state document every state route answers.
struct playView {
  int64_t Ver = 0;
  std::shared_ptr<const PlayShow> Show;
  std::map<std::string, prepState> Prep;
  playCmd Cmd;
  playNow Now;
  playOutputInfo Output;
  std::string Layout;
  std::map<std::string, std::string> Media;
  int64_t Closed = 0;
  sendInfo Send;
};
core::json::Value toJSON(const playView& v);

}  // namespace playout

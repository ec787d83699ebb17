// A display the screen output can be shown on, as the desk lists it.
#pragma once

#include <cstdint>
#include <string>

#include "core/json.h"

namespace playout {

// One display offered for the screen output.
struct PlayDisplay {
  int64_t ID = 0;
  std::string Name;
  int64_t W = 0, H = 0, X = 0, Y = 0;
  bool Main = false, Control = false;
  double Scale = 0;
};
core::json::Value toJSON(const PlayDisplay& d);

}  // namespace playout

#include "playout/screen.h"

namespace playout {

core::json::Value toJSON(const PlayDisplay& d) {
  return core::json::Writer()
      .put("id", d.ID)
      .put("name", d.Name)
      .put("w", d.W)
      .put("h", d.H)
      .put("x", d.X)
      .put("y", d.Y)
      .omitEmpty("main", d.Main)
      .omitEmpty("control", d.Control)
      .omitEmpty("scale", d.Scale)
      .done();
}

std::vector<PlayDisplay> listDisplays() { return {}; }

bool outputWindowOn() { return false; }

core::Result<> openOutputWindow(int64_t, bool, const std::string&) {
  return core::fail("this copy of the app can't open a player window of its own");
}

void hideOutputWindow() {}

}  // namespace playout

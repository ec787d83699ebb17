/*
 * Builds a display's JSON object; main, control and scale go through omitEmpty, the other keys are
 * put without a condition.
 */
#include "playout/display.h"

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

}  // namespace playout

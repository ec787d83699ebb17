/*
 * Turns the desk's command and the on-air item into JSON, and reads the on-air item back under the
 * same member names, so a renamed member must change in both directions.
 */
#include "playout/snapshot.h"

namespace playout {

using core::json::Value;
using core::json::Writer;

// An index of 0 is written, as it names the first item.
Value toJSON(const playCmd& c) {
  return Writer().put("seq", c.Seq).put("kind", c.Kind).omitEmpty("id", c.ID).put("index", c.Index).done();
}

Value toJSON(const playNow& n) {
  return Writer()
      .put("kind", n.Kind)
      .omitEmpty("id", n.ID)
      .put("index", n.Index)
      .omitEmpty("since", n.Since)
      .omitEmpty("duration", n.Duration)
      .done();
}
void fromJSON(const core::json::Reader& r, playNow& n) {
  r("kind", n.Kind);
  r("id", n.ID);
  r("index", n.Index);
  r("since", n.Since);
  r("duration", n.Duration);
}

}  // namespace playout

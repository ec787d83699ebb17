/*
 * Builds the JSON of the state document, with the members in the order of the put calls. An output
 * with nothing but its defaults shrinks to {"open":false,"native":false}.
 */
#include "playout/state.h"

namespace playout {

using core::json::Value;
using core::json::Writer;

Value toJSON(const playOutputInfo& o) {
  return Writer()
      .put("open", o.Open)
      .put("native", o.Native)
      .omitEmpty("windowed", o.Windowed)
      .omitEmpty("display", o.Display)
      .omitEmpty("w", o.W)
      .omitEmpty("h", o.H)
      .omitEmpty("hz", o.Hz)
      .omitEmpty("seen", o.Seen)
      .done();
}

// Show must be set, as it is dereferenced here. An empty layout or media is left out, so a reader
// must allow for their absence.
Value toJSON(const playView& v) {
  return Writer()
      .put("ver", v.Ver)
      .put("show", *v.Show)
      .put("prep", v.Prep)
      .put("cmd", v.Cmd)
      .put("now", v.Now)
      .put("output", v.Output)
      .omitEmpty("layout", v.Layout)
      .omitEmpty("media", v.Media)
      .put("closed", v.Closed)
      .put("send", v.Send)
      .done();
}

}  // namespace playout

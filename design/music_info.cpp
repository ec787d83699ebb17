/*
 * Turns the analysis of a track into JSON for the page, with overloads of their own for the
 * timecode and the marks. Keys keep the order of the put calls, and a test compares the dumped
 * timecode as text, so moving a line there changes its result.
 */
#include "design/music_info.h"

namespace design {

using core::json::Writer;

core::json::Value toJSON(const ltcFound& l) {
  return Writer()
      .put("channel", l.channel)
      .put("fps", l.fps)
      .put("rate", l.rate)
      .put("drop", l.drop)
      .put("start", l.start)
      .put("frames", l.frames)
      .done();
}

core::json::Value toJSON(const musicMark& m) { return Writer().put("t", m.t).put("name", m.name).done(); }

core::json::Value toJSON(const musicInfo& m) {
  return Writer()
      .put("path", m.path)
      .put("name", m.name)
      .put("dur", m.dur)
      .put("rate", m.rate)
      .put("levels", m.levels)
      .put("bands", m.bands)
      .put("spec", m.spec)
      .put("bpm", m.bpm)
      .put("beats", m.beats)  // always lists, never null
      .put("kicks", m.kicks)
      .put("hits", m.hits)
      .omitEmpty("ltc", m.ltc)
      .omitEmpty("marks", m.marks)
      .omitEmpty("silent", m.silent)
      .done();
}

}  // namespace design

#include "playout/sender.h"

#include "app/settings.h"

namespace playout {

using core::json::Value;
using core::json::Writer;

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

Value toJSON(const sendState& s) {
  return Writer().put("on", s.On).omitEmpty("name", s.Name).put("watching", s.Watching).done();
}

Value toJSON(const sendInfo& s) {
  return Writer()
      .put("ndi", s.NDI)
      .put("syphon", s.Syphon)
      .omitEmpty("ndiOK", s.NDIOK)
      .omitEmpty("ndiWhy", s.NDIWhy)
      .put("ndiURL", s.NDIURL)
      .put("syphonOK", s.SyphonOK)
      .omitEmpty("fps", s.FPS)
      .omitEmpty("late", s.Late)
      .omitEmpty("decoders", s.Decoders)
      .omitEmpty("lastError", s.LastError)
      .done();
}

sendInfo sender::info() const { return sendInfo{.NDIURL = app::settings().ndiURL}; }

}  // namespace playout

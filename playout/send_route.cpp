// "/api/playout/send": the desk switches the frame outputs, renames the NDI source and
// sets the Syphon flip.
#include <fmt/ranges.h>

#include <optional>
#include <vector>

#include "app/diag.h"
#include "playout/controller.h"

namespace playout {

using core::json::Value;

namespace {

constexpr const char* kNoSyphon = "Syphon is only on a Mac";

// Every member optional: an absent one differs from false or empty.
struct sendBody {
  std::optional<bool> NDI;
  std::optional<std::string> NDIName;
  std::optional<bool> Syphon, SyphonFlip;
};
void fromJSON(const core::json::Reader& r, sendBody& b) {
  r("ndi", b.NDI);
  r("ndiName", b.NDIName);
  r("syphon", b.Syphon);
  r("syphonFlip", b.SyphonFlip);
}

// Makes an NDI source under name and attaches it.
core::Result<> startNDI(sender& s, const std::string& name) {
  auto src = s.ndi().NewSender(name);
  if (!src) return std::unexpected(src.error());
  const std::string shown = (*src)->Name();
  s.setSink("ndi", std::make_shared<ndiSink>(*src), shown);
  app::logf(app::kOk, "Playout: sending over NDI as {}", shown);
  return {};
}

}  // namespace

core::Result<Value> controller::setSend(std::string_view body) {
  auto b = core::json::decode<sendBody>(body);
  if (!b) return std::unexpected(b.error());
  bool nameChanged = false, flipChanged = false;
  std::string name;
  {
    std::lock_guard lock(mu);
    PlayShow show = *st.show;
    PlayOutput& o = show.Output;
    if (b->NDIName) {
      std::string clean = cleanNDIName(*b->NDIName);
      nameChanged = clean != o.NDIName;
      o.NDIName = std::move(clean);
    }
    if (b->SyphonFlip) {
      flipChanged = *b->SyphonFlip != o.SyphonFlip;
      o.SyphonFlip = *b->SyphonFlip;
    }
    name = o.ndiName();
    if (nameChanged || flipChanged) {
      // Saved with the rest below; the outputs are switched without the lock.
      st.show = std::make_shared<const PlayShow>(std::move(show));
      writer_.post([saved = st.show] { saveShowOrWarn(*saved); });
    }
  }

  sender& s = snd;
  std::vector<std::string> msgs;
  if (b->NDI) {
    const bool on = s.has("ndi");
    if (*b->NDI != on || (*b->NDI && nameChanged)) {
      s.setSink("ndi", nullptr);
      if (!*b->NDI) app::logf(app::kInfo, "Playout: NDI stopped");
      else if (auto r = startNDI(s, name); !r) msgs.push_back("NDI: " + upperFirst(r.error().message));
    }
  } else if (nameChanged && s.has("ndi")) {
    s.setSink("ndi", nullptr);
    (void)startNDI(s, name);  // a failure leaves NDI off, without a message
  }

  const bool syphonOn = s.has("syphon");
  if ((b->Syphon && (*b->Syphon != syphonOn || (*b->Syphon && flipChanged))) || (flipChanged && syphonOn)) {
    s.setSink("syphon", nullptr);
    if (b->Syphon.value_or(syphonOn)) msgs.push_back(std::string("Syphon: ") + kNoSyphon);
    else app::logf(app::kInfo, "Playout: Syphon stopped");
  }

  const playNow onSender = s.current();
  auto view = change([&]() -> core::Result<bool> {
    // What the sender shows stands for the output when no screen output is open; the
    // version moves in every case, so that every waiting page sees the new send state.
    if (!screenOpen()) st.now = onSender;
    return false;
  });
  if (!msgs.empty()) return core::fail(fmt::format("{}", fmt::join(msgs, " ")));
  return view;
}

}  // namespace playout

#include <charconv>
#include <chrono>
#include <cmath>
#include <optional>

#include "app/diag.h"
#include "playout/controller.h"
#include "playout/layout.h"
#include "playout/screen.h"

namespace playout {

using core::json::Value;
using core::json::Writer;

Value toJSON(const playCmd& c) {
  return Writer().put("seq", c.Seq).put("kind", c.Kind).omitEmpty("id", c.ID).put("index", c.Index).done();
}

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

Value toJSON(const playView& v) {
  return Writer()
      .put("ver", v.Ver)
      .put("show", v.Show)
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

int64_t unixMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

namespace {

constexpr int64_t kQuietMs = 6000;  // a screen output silent for longer counts as gone

struct goBody {
  std::string Kind, ID;
  std::optional<int64_t> Index;
};
void fromJSON(const core::json::Reader& r, goBody& b) {
  r("kind", b.Kind);
  r("id", b.ID);
  r("index", b.Index);
}

struct endedBody {
  std::string ID;
  double Seconds = 0;
  bool Cut = false;
};
void fromJSON(const core::json::Reader& r, endedBody& b) {
  r("id", b.ID);
  r("seconds", b.Seconds);
  r("cut", b.Cut);
}

struct reportBody {
  std::optional<playNow> Now;
  std::optional<endedBody> Ended;
  int64_t W = 0, H = 0;
  double Hz = 0;
  bool Native = false;
};
void fromJSON(const core::json::Reader& r, reportBody& b) {
  r("now", b.Now);
  r("ended", b.Ended);
  r("w", b.W);
  r("h", b.H);
  r("hz", b.Hz);
  r("native", b.Native);
}

// Index reduced into 0..n-1; 0 for an empty loop.
int64_t wrap(int64_t index, size_t n) {
  if (n == 0) return 0;
  int64_t m = static_cast<int64_t>(n);
  return ((index % m) + m) % m;
}

}  // namespace

const PlayClip* controller::findClip(std::string_view id) const {
  for (const auto* items : {&show.Loop, &show.Cues}) {
    for (const PlayClip& c : *items) {
      if (c.ID == id) return &c;
    }
  }
  return nullptr;
}

playView controller::view() {
  playView v{.Ver = ver, .Show = show, .Prep = prep, .Cmd = cmd, .Now = now, .Output = out, .Closed = closed};
  if (auto r = checkLayout(show); !r) v.Layout = r.error().message;
  if (out.Open && out.Seen != 0 && clockMs() - out.Seen > kQuietMs) {
    v.Output.Hz = 0;
    if (!out.Native) {
      v.Output = {};
      v.Now = snd.running() ? snd.current() : playNow{.Kind = "black"};
    }
  }
  v.Send = snd.info();
  for (const auto& [id, p] : prep) {
    if (p.Status == "ready") v.Media[id] = "/playout/media/" + p.Key + ".mp4?t=" + a.token;
  }
  return v;
}

Value controller::state() {
  std::lock_guard lock(mu);
  if (out.Open && out.Native && !outputWindowOn()) out = {};
  return toJSON(view());
}

Value controller::wait(std::string_view ver, const std::function<bool()>& gone) {
  int64_t asked = 0;
  if (auto [end, ec] = std::from_chars(ver.data(), ver.data() + ver.size(), asked);
      ec != std::errc() || end != ver.data() + ver.size()) {
    asked = 0;
  }
  std::shared_ptr<changeSignal> signal;
  int64_t current;
  {
    std::lock_guard lock(mu);
    current = this->ver;
    signal = changed;
  }
  if (asked == current) signal->waitFor(waitLimit, gone);
  return state();
}

core::Result<Value> controller::setShow(std::string_view body) {
  auto posted = core::json::decode<PlayShow>(body);
  if (!posted) return std::unexpected(posted.error());
  PlayShow tidy = tidyShow(std::move(*posted));
  std::lock_guard lock(mu);
  show = std::move(tidy);
  saveShowOrWarn(show);
  refreshPrep();
  bump();
  return toJSON(view());
}

core::Result<Value> controller::goCmd(std::string_view body) {
  auto b = core::json::decode<goBody>(body);
  if (!b) return std::unexpected(b.error());
  std::lock_guard lock(mu);
  const int64_t seq = cmd.Seq + 1;
  const size_t n = show.Loop.size();
  if (b->Kind == "cue") {
    const PlayClip* c = findClip(b->ID);
    if (!c) return core::fail("that cue isn't in the show any more");
    if (auto p = prep.find(c->ID); p == prep.end() || p->second.Status != "ready")
      return core::failf("{} isn't ready to play yet", c->Name);
    cmd = {seq, "cue", c->ID, 0};
  } else if (b->Kind == "loop") {
    cmd = {seq, "loop", "", wrap(b->Index.value_or(loopAt), n)};
  } else if (b->Kind == "next") {
    cmd = {seq, "loop", "", wrap(now.Kind == "loop" ? now.Index + 1 : loopAt, n)};
  } else if (b->Kind == "black") {
    cmd = {seq, "black", "", 0};
  } else {
    return core::fail("unknown command");
  }
  bump();
  return toJSON(view());
}

core::Result<Value> controller::report(std::string_view body) {
  auto b = core::json::decode<reportBody>(body);
  if (!b) return std::unexpected(b.error());
  std::lock_guard lock(mu);
  if (b->Native && !outputWindowOn()) return Writer().put("ok", false).done();
  const int64_t t = clockMs();
  if (b->Now) setNow(b->Now->Kind, b->Now->ID, b->Now->Index, t, b->Now->Duration);
  if (b->Ended) {
    if (const PlayClip* c = findClip(b->Ended->ID)) played(b->Ended->Cut, b->Ended->Seconds, *c);
  }
  const bool opened = !out.Open;
  out.Open = true;
  bool stored = false;
  if (b->W > 0 && (b->W != out.W || b->H != out.H || std::abs(b->Hz - out.Hz) > 0.5)) {
    out.W = b->W;
    out.H = b->H;
    out.Hz = b->Hz;
    stored = true;
  }
  out.Seen = t;
  if (b->Now || opened || stored) bump();
  return Writer().put("ok", true).done();
}

void controller::setNow(const std::string& kind, const std::string& id, int64_t index, int64_t since, double duration) {
  if (kind == "loop" && !show.Loop.empty()) loopAt = wrap(index + 1, show.Loop.size());
  now = {kind, id, index, since, duration};
  if (const PlayClip* c = findClip(id)) app::logf(app::kInfo, "Playout: on air: {}", c->Name);
  else if (kind == "black") app::logf(app::kInfo, "Playout: blackout");
}

void controller::played(bool cut, double seconds, const PlayClip& c) {
  app::logf(app::kInfo, "Playout: played {} for {:.1f} s{}", c.Name, seconds, cut ? ", cut short" : "");
  logPlay(cut, seconds, c);
}

bool controller::screenOpen() { return out.Open && (out.Native || out.Seen == 0 || clockMs() - out.Seen <= kQuietMs); }

std::map<std::string, std::string> controller::mediaPaths() {
  std::map<std::string, std::string> paths;
  auto cache = playCacheDir();
  if (!cache) return paths;
  for (const auto& [id, p] : prep) {
    if (p.Status == "ready") paths[id] = (*cache / (p.Key + ".mp4")).string();
  }
  return paths;
}

bool controller::live() {
  if (snd.running() && snd.current().Kind != "black") return true;
  std::lock_guard lock(mu);
  return out.Open && now.Kind != "black";
}

void controller::outputClosed() {
  std::lock_guard lock(mu);
  if (!out.Open) return;
  out = {};
  now = snd.running() ? snd.current() : playNow{.Kind = "black"};
  bump();
  app::logf(app::kInfo, "Playout: output closed");
}

}  // namespace playout

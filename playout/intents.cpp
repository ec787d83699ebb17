// The controller's intents: the state document and its long poll, the show, the
// desk's commands, the output page's reports and the screen output's life.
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

namespace {

constexpr int64_t kQuietMs = 6000;  // a screen output silent for longer counts as gone

// Index is optional so that goCmd can tell a missing index, which means loopAt, from a plain 0.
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

// Now and Ended are optional: a report with neither still refreshes the time the output was last
// seen.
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
  // In C++ the remainder takes the sign of the index: -1 % 3 is -1, and adding 3 before the second
  // % gives 2.
  return ((index % m) + m) % m;
}

}  // namespace

const PlayClip* controller::findClip(std::string_view id) const {
  for (const auto* items : {&st.show->Loop, &st.show->Cues}) {
    for (const PlayClip& c : *items) {
      if (c.ID == id) return &c;
    }
  }
  return nullptr;
}

playView controller::view() {
  playView v{.Ver = st.ver,
             .Show = st.show,
             .Prep = st.prep,
             .Cmd = st.cmd,
             .Now = st.now,
             .Output = st.out,
             .Closed = st.closed};
  if (auto r = checkLayout(*st.show); !r) v.Layout = r.error().message;
  // Changes the copy only. A native output that has gone quiet stays listed with Hz 0; any other
  // is shown as closed, with the sender's item as what is on air. Seen is 0 until the first
  // report, which does not count as silence.
  if (st.out.Open && st.out.Seen != 0 && clock_.wallMs() - st.out.Seen > kQuietMs) {
    v.Output.Hz = 0;
    if (!st.out.Native) {
      v.Output = {};
      v.Now = snd.running() ? snd.current() : playNow{.Kind = "black"};
    }
  }
  return v;
}

// Runs edit and the commit under one lock. An error returns before the commit and makes no new
// version, so edit has to finish its checks before it changes st. Its bool tells commit whether
// the show itself changed.
core::Result<Value> controller::change(const std::function<core::Result<bool>()>& edit) {
  playView v;
  {
    std::lock_guard lock(mu);
    auto showChanged = edit();
    if (!showChanged) return std::unexpected(showChanged.error());
    commit(*showChanged);
    v = view();
  }
  // Saved when the desk hears back, as before the writes left the lock.
  writer_.drain();
  return viewJSON(std::move(v));
}

Value controller::viewJSON(playView v) {
  // Asked outside the playout lock: the NDI probe may load a library.
  v.Send = snd.info();
  for (const auto& [id, p] : v.Prep) {
    if (p.Status == "ready") v.Media.emplace_hint(v.Media.end(), id, "/playout/media/" + p.Key + ".mp4?t=" + a.token);
  }
  return toJSON(v);
}

Value controller::state() {
  playView v;
  {
    std::lock_guard lock(mu);
    if (st.out.Open && st.out.Native && !outputWindowOn()) st.out = {};
    v = view();
  }
  return viewJSON(std::move(v));
}

Value controller::wait(std::string_view ver, const std::function<bool()>& gone) {
  int64_t asked = 0;
  // The whole text must be a number: "", "12x" or a value too large for int64_t counts as 0, which
  // gets an immediate answer unless the current version is 0.
  if (auto [end, ec] = std::from_chars(ver.data(), ver.data() + ver.size(), asked);
      ec != std::errc() || end != ver.data() + ver.size()) {
    asked = 0;
  }
  std::shared_ptr<changeSignal> signal;
  int64_t current;
  {
    std::lock_guard lock(mu);
    current = st.ver;
    // Taken under the same lock as the version, so a change made right after the unlock concerns
    // the signal held here and is not missed.
    signal = changed_;
  }
  if (asked == current) signal->waitFor(waitLimit, gone);
  return state();
}

core::Result<Value> controller::setShow(std::string_view body) {
  auto posted = core::json::decode<PlayShow>(body);
  if (!posted) return std::unexpected(posted.error());
  // Puts a new object in place instead of editing the old one, so a snapshot that still points at
  // the old show keeps it unchanged.
  auto tidy = std::make_shared<const PlayShow>(tidyShow(std::move(*posted)));
  return change([&]() -> core::Result<bool> {
    st.show = std::move(tidy);
    return true;
  });
}

core::Result<Value> controller::goCmd(std::string_view body) {
  auto b = core::json::decode<goBody>(body);
  if (!b) return std::unexpected(b.error());
  return change([&]() -> core::Result<bool> {
    // A higher number with each accepted command, so the same cue pressed twice gives two distinct
    // commands.
    const int64_t seq = st.cmd.Seq + 1;
    const size_t n = st.show->Loop.size();
    if (b->Kind == "cue") {
      const PlayClip* c = findClip(b->ID);
      if (!c) return core::fail("that cue isn't in the show any more");
      if (auto p = st.prep.find(c->ID); p == st.prep.end() || p->second.Status != "ready")
        return core::failf("{} isn't ready to play yet", c->Name);
      st.cmd = {seq, "cue", c->ID, 0};
    } else if (b->Kind == "loop") {
      st.cmd = {seq, "loop", "", wrap(b->Index.value_or(st.loopAt), n)};
    } else if (b->Kind == "next") {
      // From item 2 of a loop of 3 this gives wrap(3, 3) = 0. From a cue or black it goes on at
      // loopAt, which setNow left one past the last loop item on air.
      st.cmd = {seq, "loop", "", wrap(st.now.Kind == "loop" ? st.now.Index + 1 : st.loopAt, n)};
    } else if (b->Kind == "black") {
      st.cmd = {seq, "black", "", 0};
    } else {
      return core::fail("unknown command");
    }
    return false;
  });
}

core::Result<Value> controller::report(std::string_view body) {
  auto b = core::json::decode<reportBody>(body);
  if (!b) return std::unexpected(b.error());
  std::unique_lock lock(mu);
  // Refused before anything is stored, since a late report would otherwise mark the output open
  // again after its window has gone.
  if (b->Native && !outputWindowOn()) return Writer().put("ok", false).done();
  const int64_t t = clock_.wallMs();
  if (b->Now) setNow(b->Now->Kind, b->Now->ID, b->Now->Index, t, b->Now->Duration);
  if (b->Ended) {
    if (const PlayClip* c = findClip(b->Ended->ID)) played(b->Ended->Cut, b->Ended->Seconds, *c);
  }
  playOutputInfo& out = st.out;
  const bool opened = !out.Open;
  out.Open = true;
  bool stored = false;
  // A width of 0 means that no size was sent. The rate may wander by up to 0.5 without being
  // stored: 50.3 after 50 makes no new version.
  if (b->W > 0 && (b->W != out.W || b->H != out.H || std::abs(b->Hz - out.Hz) > 0.5)) {
    out.W = b->W;
    out.H = b->H;
    out.Hz = b->Hz;
    stored = true;
  }
  out.Seen = t;
  // A bare report moves only Seen, so it must not wake the waiting polls.
  if (b->Now || opened || stored) commit(false);
  lock.unlock();
  // The play it ended is in the plays file when the page hears back.
  writer_.drain();
  return Writer().put("ok", true).done();
}

Value controller::refresh() {
  // This edit returns no error, so the result holds a value.
  return *change([&]() -> core::Result<bool> {
    refreshPrep();
    return false;
  });
}

void controller::outputOpened(bool windowed, const std::string& label) {
  std::lock_guard lock(mu);
  // Assigning the whole struct also sets Seen and the size back to 0 until the new output reports.
  st.out = {.Open = true, .Native = true, .Windowed = windowed, .Display = label};
  commit(false);
}

void controller::closeFromDesk() {
  const playNow onSender = snd.running() ? snd.current() : playNow{.Kind = "black"};
  std::lock_guard lock(mu);
  // Raised even when no output is open, hence the commit without a condition; outputClosed commits
  // only if it closed something.
  ++st.closed;
  closeScreen(onSender);
  commit(false);
}

void controller::outputClosed() {
  // The sender's item is read before the playout lock, which comes first.
  const playNow onSender = snd.running() ? snd.current() : playNow{.Kind = "black"};
  std::lock_guard lock(mu);
  if (closeScreen(onSender)) commit(false);
}

bool controller::closeScreen(const playNow& onSender) {
  if (!st.out.Open) return false;
  // Has to come before st.now is overwritten, because it reads the clip and its start time from
  // there.
  screenPlayEnded(onSender);
  st.out = {};
  st.now = onSender;
  app::logf(app::kInfo, "Playout: output closed");
  return true;
}

void controller::screenPlayEnded(const playNow& sender) {
  const playNow& n = st.now;
  // Without a start time there is no length to log. When the sender has the same item on air, the
  // play goes on there and is not logged as cut here.
  if (n.Kind == "black" || n.Since == 0 || (sender.Kind == n.Kind && sender.ID == n.ID)) return;
  const PlayClip* c = findClip(n.ID);
  if (!c) return;
  // A wall clock set back gives 0 instead of a negative length; 2500 ms gives 2.5 s.
  played(true, double(std::max<int64_t>(clock_.wallMs() - n.Since, 0)) / 1000, *c);
}

void controller::setNow(PlayKind kind, const std::string& id, int64_t index, int64_t since, double duration) {
  // Remembers where the loop resumes after a cue or black: item 2 of 3 leaves 0.
  if (kind == "loop" && !st.show->Loop.empty()) st.loopAt = wrap(index + 1, st.show->Loop.size());
  st.now = {kind, id, index, since, duration};
  if (const PlayClip* c = findClip(id)) app::logf(app::kInfo, "Playout: on air: {}", c->Name);
  else if (kind == "black") app::logf(app::kInfo, "Playout: blackout");
}

void controller::played(bool cut, double seconds, const PlayClip& c) {
  app::logf(app::kInfo, "Playout: played {} for {:.1f} s{}", c.Name, seconds, cut ? ", cut short" : "");
  logPlay(cut, seconds, c);
}

void controller::senderReport(const senderNews& n) {
  std::lock_guard lock(mu);
  // While a screen output counts as open, it is the one that reports.
  if (screenOpen()) return;
  // An empty kind means that the news holds no new item on air.
  if (n.now.Kind != PlayKind{}) {
    double duration = 0;
    if (auto s = st.prep.find(n.now.ID); s != st.prep.end()) duration = s->second.Duration;
    setNow(n.now.Kind, n.now.ID, n.now.Index, n.now.Since, duration);
    commit(false);
  }
  if (n.ended) {
    if (const PlayClip* c = findClip(n.ended->id)) played(n.ended->cut, n.ended->seconds, *c);
  }
}

bool controller::screenOpen() const {
  // A native output counts until it is closed; any other until its last report is more than 6000
  // ms old.
  return st.out.Open && (st.out.Native || st.out.Seen == 0 || clock_.wallMs() - st.out.Seen <= kQuietMs);
}

std::vector<PlayRibbon> controller::ribbons() {
  std::lock_guard lock(mu);
  return st.show->Ribbons;
}

bool controller::live() {
  // The sender is asked before mu is taken, the same order as in outputClosed.
  if (snd.running() && snd.current().Kind != "black") return true;
  std::lock_guard lock(mu);
  return st.out.Open && st.now.Kind != "black";
}

}  // namespace playout

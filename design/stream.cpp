/*
 * Turns batches of raw RGBA pictures into one MOV clip through a single running ffmpeg. open()
 * starts ffmpeg on a temporary file, registers the stream under a random id and gives it a
 * watchdog thread; frames() cuts request bodies into whole frames and writes them; close() pads,
 * waits, renames and probes. The table's lock covers only lookups and changes of the map, while a
 * stream's own lock is held through the slow work, so streams don't hold each other up.
 */
#include "design/stream.h"

#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <limits>

#include <fmt/format.h>

#include "app/diag.h"
#include "app/paths.h"
#include "core/crypto.h"
#include "core/fs.h"
#include "core/text.h"
#include "design/body.h"
#include "design/folders.h"
#include "design/staged_clip.h"
#include "media/ffmpeg_args.h"
#include "media/madewith.h"
#include "media/probe.h"
#include "screens/safename.h"

namespace design {

namespace {

namespace stdfs = std::filesystem;
using Value = core::json::Value;
using clock = frameStream::clock;

constexpr std::string_view kStopped = "that clip has stopped; build it again";
constexpr std::string_view kNotWhole = "a frame didn't come through whole";

struct closeBody {
  std::string ID;
  bool Cancel = false;
};
void fromJSON(const core::json::Reader& r, closeBody& b) {
  r("id", b.ID);
  r("cancel", b.Cancel);
}

std::string fileName(const std::string& path) { return stdfs::path(path).filename().string(); }

// The message of a stream whose ffmpeg stopped: its trimmed error output, else why.
std::string failed(fedProcess& p, const std::string& why) {
  std::string err(core::jsTrim(p.errors()));
  return err.empty() ? why : err;
}

}  // namespace

void fromJSON(const core::json::Reader& r, streamMusic& m) {
  r("path", m.Path);
  r("from", m.From);
  r("ltc", m.Ltc);
}

void fromJSON(const core::json::Reader& r, streamOpen& o) {
  r("name", o.Name);
  r("folder", o.Folder);
  r("design", o.Design);
  r("file", o.File);
  r("w", o.W);
  r("h", o.H);
  r("fps", o.FPS);
  r("frames", o.Frames);
  r("music", o.Music);
}

core::Result<> validStream(const streamOpen& o) {
  if (o.W < 8 || o.H < 8 || o.W > kMaxStreamW || o.H > kMaxStreamH) {
    return core::failf("a ribbon must be between 8 × 8 and {} × {} pixels", kMaxStreamW, kMaxStreamH);
  }
  // Written as a negated range so that NaN is refused too; the division below then has a rate of
  // at least 1.
  if (!(o.FPS >= 1 && o.FPS <= 120)) return core::fail("the frame rate must be 1 to 120 fps");
  if (o.Frames < 1 || o.Frames > 432000 || double(o.Frames) / o.FPS > 3600) {
    return core::fail("a clip can be up to an hour long");
  }
  return {};
}

std::vector<std::string> streamArgs(const streamOpen& o, const std::string& out) {
  std::vector<std::string> a = media::rawFrameInput("rgba", o.W, o.H, o.FPS);
  // apad adds silence without end after the track, so -t has to cut the output at the length of
  // the pictures.
  if (o.Music) {
    const streamMusic& m = *o.Music;
    std::string filter = "apad";
    // The timecode channel is replaced by the other one on both sides. Ltc counts from 1 and pan
    // from 0, so Ltc 1 gives 2 - 1 = c1 and Ltc 2 gives c0.
    if (m.Ltc == 1 || m.Ltc == 2) filter = fmt::format("pan=stereo|c0=c{0}|c1=c{0},apad", 2 - m.Ltc);
    a.insert(a.end(), {"-ss", fmt::format("{:.3f}", std::max(0.0, m.From)), "-i", media::ffmpegInput(m.Path), "-map",
                       "0:v", "-map", "1:a:0", "-af", filter, "-c:a", "pcm_s16le", "-ar", "48000", "-ac", "2", "-t",
                       fmt::format("{:.6f}", double(o.Frames) / o.FPS)});
  }
  // libx264rgb takes at most 16384 columns; wider clips are PNG-coded like design builds.
  if (o.W > kMaxX264W) a.insert(a.end(), {"-c:v", "png", "-pix_fmt", "rgb24"});
  else a.insert(a.end(), {"-c:v", "libx264rgb", "-crf", "4", "-preset", "veryfast", "-g", "250", "-pix_fmt", "rgb24"});
  if (!o.Music) a.push_back("-an");
  a.insert(a.end(), {"-metadata", "comment=" + media::madeWithComment(), "-metadata", "creation_time=now", "-f", "mov",
                     media::ffmpegOutput(out)});
  return a;
}

// The list is moved out first so that no lock is held while the threads are joined. The watchdogs
// go before the streams because they use open_ and mu_ until they return.
streamTable::~streamTable() {
  std::list<watcher> watchers;
  {
    std::lock_guard lock(watchersMu_);
    watchers.swap(watchers_);
  }
  watchers.clear();  // stops and joins each
  std::lock_guard lock(mu_);
  open_.clear();  // each stream's ffmpeg is killed and reaped with it
}

// The shared pointer keeps the stream alive after it leaves the table, so a caller must lock it
// and check ended before using it.
std::shared_ptr<frameStream> streamTable::streamOf(const std::string& id) {
  std::lock_guard lock(mu_);
  auto it = open_.find(id);
  return it == open_.end() ? nullptr : it->second;
}

core::Result<Value> streamTable::open(const app::Request& req) {
  auto o = core::json::decode<streamOpen>(bodyUpTo(req));
  if (!o) return std::unexpected(o.error());
  if (a_.jobRunning()) return core::fail("files are still being made; build the design when they're done");
  if (auto v = validStream(*o); !v) return std::unexpected(v.error());
  if (o->Music && !app::requestFile(o->Music->Path)) {
    return core::failf("can't find the music {}; pick it again, or untick Put the music in the files",
                       fileName(o->Music->Path));
  }

  const std::string name = designName(o->Name);
  auto parent = chosenFolder(o->Folder);
  if (!parent) return std::unexpected(parent.error());
  const stdfs::path folder = stdfs::path(*parent) / name;
  if (auto r = makeFolder(folder.string()); !r) return std::unexpected(r.error());
  if (!o->Design.empty()) (void)core::fs::atomicWrite(folder / (name + ".ribbon.json"), o->Design);
  std::string file = screens::safeName(o->File);
  if (file.empty()) file = fmt::format("{}_{}x{}", name, o->W, o->H);
  const std::string out = (folder / (file + ".mov")).string();

  auto s = std::make_shared<frameStream>();
  s->w = o->W;
  s->h = o->H;
  s->frames = o->Frames;
  s->out = out;
  s->clip = std::make_unique<stagedClip>(out);
  std::stop_source life;
  // Both spans are equal and touch() isn't called on it, so this is a plain cap on ffmpeg's whole
  // run, 4 hours by default; silence between requests is the watchdog's concern.
  s->limit = std::make_unique<stallLimit>(life, limits_.life, limits_.life);
  const std::vector<std::string> args = streamArgs(*o, s->clip->temp());
  app::logf(app::kCmd, app::cmdLine(a_.ffmpeg, args));
  core::proc::Command cmd{{a_.ffmpeg}};
  cmd.argv.insert(cmd.argv.end(), args.begin(), args.end());
  auto proc = fedProcess::start(std::move(cmd), life.get_token());
  if (!proc) return std::unexpected(proc.error());
  s->proc = std::move(*proc);
  app::logf(app::kStep, "Designer: making {} ({} × {}, {} fps, {} frames)", fileName(out), o->W, o->H,
            media::fmtFPS(o->FPS), o->Frames);

  const std::string id = core::randomHex(8);
  // Set before the watchdog starts, or it would measure idleness from the clock's zero.
  s->began = s->lastAt = clock::now();
  {
    std::lock_guard lock(watchersMu_);
    watchers_.remove_if([](const watcher& w) { return w.done->load(); });
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::jthread t([this, id, s, done](std::stop_token stop) {
      watch(stop, id, s);
      done->store(true);
    });
    s->watch = t.get_stop_source();
    watchers_.push_back({std::move(t), done});
  }
  {
    std::lock_guard lock(mu_);
    open_.emplace(id, s);
  }
  return core::json::Writer().put("id", id).put("path", out).done();
}

core::Result<Value> streamTable::frames(const app::Request& req) {
  auto s = streamOf(req.query("id"));
  if (!s) return core::fail(std::string(kStopped));
  // Held for the whole body, so batches of one stream are written one after another. The stream
  // may have ended between the lookup and this lock, hence the check below.
  std::lock_guard lock(s->mu);
  if (s->ended) return core::fail(std::string(kStopped));
  if (!s->failure.empty()) return core::fail(s->failure);

  const size_t frameBytes = size_t(s->w) * size_t(s->h) * 4;
  s->next.resize(frameBytes);
  size_t at = 0, total = 0;
  bool cut = false;
  std::optional<std::string> err;
  auto r = req.readBody(std::numeric_limits<size_t>::max(), [&](std::string_view p) {
    // Only the part under the cap is used, and cut then ends the read. The largest frame is 32768
    // × 1080 × 4 = 141557760 bytes, so one fits in a request and two don't.
    if (p.size() > kFramesBodyCap - total) {
      p = p.substr(0, kFramesBodyCap - total);
      cut = true;
    }
    total += p.size();
    // A piece may end inside a frame or span several, so at carries the fill of next between
    // pieces. With 512-byte frames, a piece of 700 bytes writes one frame and leaves 188 waiting.
    while (!p.empty()) {
      size_t take = std::min(p.size(), frameBytes - at);
      std::memcpy(s->next.data() + at, p.data(), take);
      at += take;
      p.remove_prefix(take);
      if (at < frameBytes) break;
      at = 0;
      if (s->sent == s->frames) {
        err = "more frames came than the clip has";
        return false;
      }
      if (auto w = s->proc->write(s->next.data(), frameBytes); !w) {
        (void)s->proc->wait();  // its error output is whole once it has ended
        err = s->failure = failed(*s->proc, w.error().message);
        return false;
      }
      ++s->sent;
      s->lastAt = clock::now();
      // last keeps the written picture for padding without a copy. next receives the older buffer,
      // which is empty the first time and so needs the resize.
      s->last.swap(s->next);
      s->next.resize(frameBytes);
    }
    return !cut;
  });
  if (err) return core::fail(*err);
  if (!r || cut || at != 0) return core::fail(std::string(kNotWhole));
  return core::json::Writer().put("sent", s->sent).done();
}

core::Result<Value> streamTable::close(const app::Request& req) {
  auto b = core::json::decode<closeBody>(bodyUpTo(req));
  if (!b) return std::unexpected(b.error());
  std::shared_ptr<frameStream> s;
  {
    std::lock_guard lock(mu_);
    auto it = open_.find(b->ID);
    if (it == open_.end()) return core::fail(std::string(kStopped));
    s = it->second;
    // Out of the table at once, so a second close, a new batch or the watchdog no longer finds the
    // stream. The stream's lock below then waits for a batch still running.
    open_.erase(it);
  }
  s->watch.request_stop();
  std::lock_guard lock(s->mu);
  s->ended = true;
  // Runs on each return below with the stream's lock still held, as it is declared after the lock.
  // The time limit thus stays in force while ffmpeg finishes.
  struct release {
    frameStream& s;
    ~release() {
      s.limit.reset();
      s.last = {};
      s.next = {};
    }
  } released{*s};

  if (b->Cancel || s->sent == 0) {
    s->proc->kill();
    (void)s->proc->wait();
    s->clip->discard();
    if (b->Cancel) return core::json::Writer().put("cancelled", true).done();
    return core::fail("no frames came for the clip");
  }
  // A clip closed early still gets its promised length, its last picture held.
  while (s->failure.empty() && s->sent < s->frames) {
    if (auto w = s->proc->write(s->last.data(), s->last.size()); !w) {
      (void)s->proc->wait();
      s->failure = failed(*s->proc, w.error().message);
      break;
    }
    ++s->sent;
  }
  auto end = s->proc->wait();
  if (!s->failure.empty() || !end || !end->ok()) {
    std::string why = s->failure;
    if (why.empty()) why = failed(*s->proc, end ? exitText(*end) : end.error().message);
    s->clip->discard();
    return core::failf("couldn't make the clip: {}", why);
  }
  // Under its name before the probe: a finished clip that fails to probe stays.
  if (auto r = s->clip->commit(); !r) return core::failf("couldn't make the clip: {}", r.error().message);
  const double took = std::chrono::duration<double>(clock::now() - s->began).count();
  app::logf(app::kOk, "✓ {} ({}, {})", fileName(s->out), app::humanSize(s->out),
            core::goDuration(std::round(took * 10) / 10));
  auto info = media::Probe(a_.ffmpeg, s->out);
  if (!info) return std::unexpected(info.error());
  return core::json::Writer()
      .put("folder", stdfs::path(s->out).parent_path().string())
      .put("info", *info)
      .put("path", s->out)
      .done();
}

void streamTable::watch(std::stop_token stop, const std::string& id, std::shared_ptr<frameStream> s) {
  std::mutex m;
  std::condition_variable_any cv;
  for (;;) {
    {
      std::unique_lock lock(m);
      cv.wait_for(lock, stop, limits_.period, [] { return false; });
    }
    if (stop.stop_requested()) return;
    clock::time_point lastAt;
    {
      // Waits while a batch is being read. This lock is released before mu_ is taken, so the two
      // are never nested here.
      std::lock_guard lock(s->mu);
      lastAt = s->lastAt;
    }
    {
      std::lock_guard lock(mu_);
      // Erasing under mu_ settles the race with close(): the one that finds the entry ends the
      // stream, and the other leaves it alone.
      auto it = open_.find(id);
      if (it == open_.end()) return;
      // By default the checks are 20 s apart, so an idle stream is dropped roughly 180 to 200 s
      // after its last frame.
      if (clock::now() - lastAt <= limits_.idle) continue;
      open_.erase(it);
    }
    // Dropped: a frames request still writing fails with ffmpeg's error.
    s->proc->kill();
    {
      // The kill comes before this lock because a batch blocked in a write holds it; ffmpeg's end
      // makes that write fail and frees the lock.
      std::lock_guard lock(s->mu);
      s->ended = true;
      (void)s->proc->wait();
      s->limit.reset();
      s->last = {};
      s->next = {};
      s->clip->discard();
    }
    app::logf(app::kWarn, "Designer: {} stopped: no frames came for 3 minutes", fileName(s->out));
    return;
  }
}

}  // namespace design

/*
 * Turns a video into a folder of numbered pictures by running ffmpeg, and answers the requests
 * that open it, ask how far it is and fetch single frames. pick, add and videoUpload all lead to
 * videoOpen, which takes up a job already in the table, then a finished folder from the cache, and
 * otherwise starts a new decode. A watcher thread runs that decode and records its outcome in the
 * job's clip, while snapshot lets readers follow the pictures as they reach the disk. The table
 * has one mutex and each clip its own, and the two are not held together. A decode ends with
 * either done or error set in its clip.
 */
#include "design/videos.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <future>
#include <limits>
#include <thread>

#include <fmt/format.h>

#include "app/diag.h"
#include "app/env.h"
#include "app/paths.h"
#include "core/fs.h"
#include "core/proc.h"
#include "core/text.h"
#include "design/body.h"
#include "design/fed_process.h"
#include "design/folders.h"
#include "media/probe.h"
#include "screens/safename.h"

namespace design {

namespace {

namespace stdfs = std::filesystem;
using namespace std::chrono_literals;

// 65536 bytes, for the small JSON bodies of pick and add; videoUpload has its own limit.
constexpr size_t kVideoBodyLimit = 64 << 10;
constexpr std::string_view kNotOpen = "that video isn't open; add it again";

struct openBody {
  std::string Path;
  int64_t MaxH = 0;
};
void fromJSON(const core::json::Reader& r, openBody& b) {
  r("path", b.Path);
  r("maxH", b.MaxH);
}

struct pickBody {
  int64_t MaxH = 0;
};
void fromJSON(const core::json::Reader& r, pickBody& b) { r("maxH", b.MaxH); }

// Trims white space, then double and single quotes, from both ends.
std::string_view unquoted(std::string_view s) {
  // White space goes first so that quotes around a pasted path stand at the ends when they are
  // stripped. The result is a view into the argument and lives no longer than it.
  s = core::jsTrim(s);
  while (!s.empty() && (s.front() == '"' || s.front() == '\'')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == '"' || s.back() == '\'')) s.remove_suffix(1);
  return s;
}

// Returns the path with redundant separators and dot elements removed.
std::string cleanPath(std::string_view p) {
  // Normalizing keeps a trailing slash, so the loop drops it but leaves the root "/" alone:
  // "/v//x/../a/" becomes "/v/a/" and then "/v/a". Different spellings of one path thus give one
  // key in videoOpen.
  std::string s = stdfs::path(p).lexically_normal().string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

// A file that can't be examined counts as 0 bytes.
uint64_t fileSize(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? uint64_t(st.st_size) : 0;
}

// Sums the sizes of every file below dir.
uint64_t treeSize(const stdfs::path& dir) {
  uint64_t total = 0;
  std::error_code ec;
  // The error_code forms keep a folder that changes during the walk from throwing. A step that
  // fails ends the walk with the sum so far.
  for (stdfs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_regular_file(ec)) total += it->file_size(ec);
  }
  return total;
}

// Returns a whole number written alone, else 0.
int64_t queryInt(const std::string& s) {
  int64_t n = 0;
  // from_chars takes neither leading spaces nor a plus sign, and the end check refuses trailing
  // text: "540" gives 540, while "540p", "" and a number too large for int64_t give 0. A minus
  // sign is accepted, so callers must handle negative results.
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
  return ec == std::errc() && end == s.data() + s.size() ? n : 0;
}

std::string tookText(std::chrono::steady_clock::time_point began) {
  // Rounded to a tenth of a second: 12.34 becomes 12.3.
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  return core::goDuration(std::round(took * 10) / 10);
}

}  // namespace

uint64_t videoBudget() {
  const std::string v = app::envValue("LS_VIDEO_BUDGET");
  const int64_t n = queryInt(v);
  // Text that isn't a positive whole number, such as "0" or "3G", leaves the default in force.
  return n > 0 ? uint64_t(n) : kVideoBudget;
}

std::string videoCacheFolder() { return (core::fs::userCacheDir() / "Lumastrider" / "Designer videos").string(); }

// Measures all the folders first, then removes from the oldest until the total fits. Open folders
// count toward the total though they are skipped, so the cache can stay above cap when they alone
// exceed it. A cache that can't be listed is left as it is.
void videoTidy(const std::string& cache, uint64_t cap, const std::function<bool(const std::string& key)>& open) {
  struct folder {
    stdfs::path path;
    uint64_t size;
    stdfs::file_time_type time;
  };
  std::vector<folder> folders;
  uint64_t total = 0;
  std::error_code ec;
  stdfs::directory_iterator it(cache, ec);
  if (ec) return;
  for (; it != stdfs::directory_iterator(); it.increment(ec)) {
    if (ec) return;
    if (!it->is_directory(ec)) continue;
    // The age is the folder's own modification time, which videoOpen renews when it reuses a
    // finished decode.
    folder f{it->path(), treeSize(it->path()), it->last_write_time(ec)};
    total += f.size;
    folders.push_back(std::move(f));
  }
  std::sort(folders.begin(), folders.end(), [](const folder& a, const folder& b) { return a.time < b.time; });
  for (const auto& f : folders) {
    if (total <= cap) break;
    if (open(f.path.filename().string())) continue;
    // The total drops only after a removal that worked; otherwise the loop goes on to newer
    // folders to find the room.
    if (stdfs::remove_all(f.path, ec) != static_cast<std::uintmax_t>(-1) && !ec) total -= f.size;
  }
}

// Tries from, from + 1 and so on until a name is missing, so a repeated call costs only the new
// pictures. Numbers below from aren't looked at; the caller must know them to be there.
int64_t countFrames(const std::string& dir, const std::string& ext, int64_t from) {
  int64_t n = from;
  while (::access((stdfs::path(dir) / frameName(n, ext)).c_str(), F_OK) == 0) ++n;
  return n;
}

// Copies what it needs under the lock, looks at the disk without it so that slow file checks don't
// hold up the watcher, then locks again to store the result. A finished clip is returned at once,
// since its count is final.
videoClip snapshot(videoJob& job) {
  int64_t made;
  std::string ext;
  bool done;
  {
    std::lock_guard lock(job.mu);
    if (job.clip.done) return job.clip;
    made = job.clip.made;
    ext = job.clip.ext;
    done = job.clip.done;
  }
  const int64_t n = done ? made : countFrames(job.dir, ext, made);
  std::lock_guard lock(job.mu);
  // The watcher or another snapshot may have raised made while the lock was free; taking the
  // larger value keeps it from going back.
  job.clip.made = std::max(job.clip.made, n);
  return job.clip;
}

videoTable::videoTable(app::app& a, uint64_t budget) : a_(a), budget_(budget), cache_(videoCacheFolder()) {}

// The caller gets a share in the job, so it stays alive after the lock is released even if
// videoOpen puts a new job under the same id.
std::shared_ptr<videoJob> videoTable::find(const std::string& id) {
  std::lock_guard lock(mu_);
  auto it = jobs_.find(id);
  return it == jobs_.end() ? nullptr : it->second;
}

// The one way into the table. It returns as soon as the decoder runs, not when the pictures are
// finished, so the caller has to follow the clip's made, done and error.
core::Result<core::json::Value> videoTable::videoOpen(const std::string& given, int64_t maxH) {
  std::string_view bare = unquoted(given);
  if (bare.empty()) return core::fail("no video given");
  const std::string path = cleanPath(bare);
  struct stat st;
  // Only an existing regular file named by a whole path reaches ffmpeg (as "file:" and
  // the path): a pipe or a device would hold the probe.
  if (!app::requestFile(path) || ::stat(path.c_str(), &st) != 0) return core::failf("can't find the video {}", path);
  // Size and modification time in nanoseconds are part of the key, so an edited file gets a new
  // job and folder, as does another maxH.
  const std::string key =
      videoKey(path, int64_t(st.st_size), int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec, maxH);
  if (auto job = find(key)) {
    bool failed;
    {
      std::lock_guard lock(job->mu);
      failed = !job->clip.error.empty();
    }
    // A failed job doesn't count as open: the code goes on, probes again and replaces it in the
    // table.
    if (!failed) return toJSON(snapshot(*job));
  }

  const std::string report = media::probeReport(a_.ffmpeg, path);
  auto info = media::parseProbe(path, report);
  if (!info) return std::unexpected(info.error());
  if (info->Width == 0 || info->Height == 0) return core::fail("can't tell this video's size");

  auto job = std::make_shared<videoJob>();
  job->dir = (stdfs::path(cache_) / key).string();
  // Filled without the job's lock, because no other thread can reach the job before it enters
  // jobs_.
  videoClip& c = job->clip;
  c.id = key;
  c.path = path;
  c.name = stdfs::path(path).filename().string();
  c.w = info->Width;
  c.h = info->Height;
  std::tie(c.pw, c.ph) = videoSize(c.w, c.h, maxH);
  c.srcFps = info->FPS;
  c.fps = videoRate(info->FPS);
  c.duration = info->Duration;
  double seconds = info->Duration;
  if (seconds > kMaxVideoSeconds) {
    seconds = kMaxVideoSeconds;
    c.cut = true;
  }
  // Written as a negation so that NaN is caught along with zero and negative durations; such a
  // video is given the length of one frame.
  if (!(seconds > 0)) seconds = 1 / c.fps;
  // The small addition keeps a product a hair under a whole number from losing a frame. At 25 fps,
  // 2.5 s gives 62.500001 and so 62 frames. This is an estimate that the watcher replaces with the
  // real count.
  c.frames = std::max<int64_t>(1, int64_t(c.fps * seconds + 0.000001));
  c.alpha = videoAlpha(report);
  // JPEG can't store transparency, so see-through videos need PNG.
  c.ext = c.alpha ? "png" : "jpg";
  c.codec = videoCodec(report);

  // A finished decode of this key from an earlier run is taken as it is.
  if (auto stored = core::fs::readFile(stdfs::path(job->dir) / "done.json")) {
    // A file that doesn't parse, isn't done or has no frames falls through to a fresh decode. For
    // one that is taken, the folder's time is set to now, since videoTidy removes the oldest
    // folders first.
    if (auto done = core::json::decode<videoClip>(*stored); done && done->done && done->made > 0) {
      ::utimensat(AT_FDCWD, job->dir.c_str(), nullptr, 0);
      done->path = c.path;
      done->name = c.name;
      c = *done;
      std::lock_guard lock(mu_);
      jobs_[key] = job;
      return toJSON(c);
    }
  }

  std::error_code ec;
  // Pictures left by an unfinished decode would otherwise be counted by countFrames as made by
  // this one.
  stdfs::remove_all(job->dir, ec);
  if (auto r = makeFolder(job->dir); !r) return std::unexpected(r.error());
  {
    std::lock_guard lock(mu_);
    // Entered before the tidying starts, so that the new folder is already known as open.
    jobs_[key] = job;
  }
  // Tidying can mean deleting many files, so it runs beside the request. The table's lock is taken
  // for each question about a key, not for the whole sweep. The thread uses this, so the table
  // must outlive it.
  std::thread([this, cache = cache_, key] {
    videoTidy(cache, kVideoCacheCap, [&](const std::string& k) {
      std::lock_guard lock(mu_);
      return k == key || jobs_.count(k) > 0;
    });
  }).detach();
  if (auto r = startDecoder(job, seconds); !r) return std::unexpected(r.error());
  app::logf(app::kStep, "Designer: getting {} ready ({} × {}, {} fps, {:.1f} s{})", c.name, c.w, c.h,
            media::fmtFPS(c.srcFps), c.duration, c.alpha ? ", see-through" : "");
  // The watcher may be writing the clip by now, so it is read through snapshot and its lock.
  return toJSON(snapshot(*job));
}

core::Result<> videoTable::startDecoder(std::shared_ptr<videoJob> job, double seconds) {
  // Shared because the callback is stored in a std::function, which must be copyable, and a
  // promise isn't. A promise takes one value, so watch must call started exactly once.
  auto started = std::make_shared<std::promise<core::Result<>>>();
  auto result = started->get_future();
  std::thread([this, job, seconds, started] {
    watch(job, seconds, [started](core::Result<> r) { started->set_value(std::move(r)); });
  }).detach();
  return result.get();
}

// Runs the decoder on this thread, so that it dies with it and is reaped here, while a
// meter adds up the pictures written about once a second and ends it past the budget.
void videoTable::watch(std::shared_ptr<videoJob> job, double seconds, std::function<void(core::Result<>)> started) {
  const auto began = std::chrono::steady_clock::now();
  videoClip c;
  {
    std::lock_guard lock(job->mu);
    // A private copy, so that the arguments, the meter and the log lines need no lock; the fields
    // they use are not changed later.
    c = job->clip;
  }
  const std::vector<std::string> args = videoArgs(c, job->dir, seconds);
  app::logf(app::kCmd, app::cmdLine(a_.ffmpeg, args));
  core::proc::Command cmd{{a_.ffmpeg}};
  cmd.argv.insert(cmd.argv.end(), args.begin(), args.end());

  std::stop_source stop;
  std::atomic<bool> overBudget{false};
  std::string errors;
  bool told = false;
  core::Result<core::proc::Exit> exit = core::fail("");
  {
    // Leaving this block asks the meter to stop and joins it, so everything it wrote is settled
    // before the code below reads it.
    std::jthread meter([&](std::stop_token done) {
      std::mutex m;
      std::condition_variable_any tick;
      int64_t counted = 0;
      uint64_t bytes = 0;
      for (;;) {
        {
          std::unique_lock lock(m);
          // The predicate is always false, so the wait lasts the full second unless a stop is
          // requested, which wakes it at once.
          tick.wait_for(lock, done, 1s, [] { return false; });
        }
        if (done.stop_requested()) return;
        for (std::string f;
             ::access((f = (stdfs::path(job->dir) / frameName(counted, c.ext)).string()).c_str(), F_OK) == 0;
             ++counted) {
          // counted moves on with each picture, so each is added once. The decoder writes pictures
          // atomically, so one that has its final name also has its final size.
          bytes += fileSize(f);
        }
        if (bytes > budget_) {
          overBudget = true;
          stop.request_stop();
          return;
        }
      }
    });
    core::proc::Io io;
    io.discardOut = true;
    io.onStderr = [&](std::string_view s) { errors.append(s); };
    io.feeder = [&](int) {
      // Records that started has been called, so that the branch after the run doesn't call it
      // again.
      told = true;
      started({});
    };
    exit = core::proc::run(cmd, std::move(io), stop.get_token());
  }
  if (!told) {
    const std::string why = exit ? "the decoder ended before it started" : exit.error().message;
    {
      std::lock_guard lock(job->mu);
      // The job stays in the table with its error, which lets the next videoOpen of this key try
      // again.
      job->clip.error = "couldn't read the video: " + why;
    }
    app::logf(app::kErr, "Designer: {}: {}", c.name, why);
    return started(core::fail(why));
  }

  const int64_t count = countFrames(job->dir, c.ext, 0);
  std::unique_lock lock(job->mu);
  videoClip& clip = job->clip;
  clip.made = count;
  // Looked at before the exit status, because a decoder stopped on purpose doesn't end well
  // either. The pictures made so far become the whole clip: 250 frames at 25 fps are noted as the
  // first 10.0 s.
  if (overBudget && count > 0) {
    clip.frames = count;
    clip.done = true;
    clip.note =
        fmt::format("this video is too big to keep whole: only its first {:.1f} s are used", double(count) / clip.fps);
    (void)core::fs::atomicWrite(stdfs::path(job->dir) / "done.json", core::json::dump(toJSON(clip)).value_or(""));
    // Copied so that logging happens after the lock is released.
    const videoClip stored = clip;
    lock.unlock();
    app::logf(app::kWarn, "Designer: {}: {} ({} frames)", stored.name, stored.note, count);
    return;
  }
  // A bad exit fails the clip even when some pictures were written. done stays false and no
  // done.json is written, so a later run won't take the folder as finished.
  if (!exit || !exit->ok() || count == 0) {
    std::string why = !exit ? exit.error().message : !exit->ok() ? exitText(*exit) : "no frames came out of it";
    // The log gets all that the decoder said, the clip just a line of it; when it said nothing,
    // both fall back to why.
    std::string text(core::jsTrim(errors));
    if (text.empty()) text = why;
    clip.error = "couldn't read the video: " + lastLine(text, why);
    lock.unlock();
    app::logf(app::kErr, "Designer: {}: {}", c.name, text);
    return;
  }
  clip.frames = count;
  clip.done = true;
  (void)core::fs::atomicWrite(stdfs::path(job->dir) / "done.json", core::json::dump(toJSON(clip)).value_or(""));
  const videoClip stored = clip;
  lock.unlock();
  app::logf(app::kOk, "✓ Designer: {} ready, {} frames ({})", stored.name, count, tookText(began));
}

core::Result<core::json::Value> videoTable::pick(const app::Request& req) {
  auto b = core::json::decode<pickBody>(bodyUpTo(req, kVideoBodyLimit));
  // A body that can't be read isn't an error here: the dialog supplies the path, and the height
  // falls back to 0.
  const int64_t maxH = b ? b->MaxH : 0;
  auto path = a_.dialogs.pickFile();
  if (!path) return std::unexpected(path.error());
  // An empty path means that the dialog was closed without a choice, which is reported as an
  // answer rather than a failure.
  if (path->empty()) return core::json::Writer().put("cancelled", true).done();
  return videoOpen(*path, maxH);
}

core::Result<core::json::Value> videoTable::add(const app::Request& req) {
  auto b = core::json::decode<openBody>(bodyUpTo(req, kVideoBodyLimit));
  if (!b) return std::unexpected(b.error());
  return videoOpen(b->Path, b->MaxH);
}

std::optional<videoClip> videoTable::clipOf(const std::string& id) {
  auto job = find(id);
  if (!job) return std::nullopt;
  return snapshot(*job);
}

// A failed decode leaves done false, so whoever polls must look at error too or would wait
// forever.
core::Result<core::json::Value> videoTable::videoStatus(const app::Request& req) {
  auto found = clipOf(req.query("id"));
  if (!found) return core::fail(std::string(kNotOpen));
  const videoClip& c = *found;
  return core::json::Writer()
      .put("done", c.done)
      .put("error", c.error)
      .put("frames", c.frames)
      .put("made", c.made)
      .omitEmpty("note", c.note)
      .done();
}

void videoTable::videoFrame(const app::Request& req, app::Response& res) {
  if (!a_.authorized(req)) return app::plainError(res, 403, "forbidden");
  auto job = find(req.query("id"));
  if (!job) return app::plainError(res, 404, kNotOpen);
  const std::string n = req.query("n");
  if (n.empty() || !std::all_of(n.begin(), n.end(), [](char ch) { return ch >= '0' && ch <= '9'; }))
    return app::plainError(res, 400, "which frame?");
  // Up to 18 digits always fit in int64_t. Longer numbers would make stoll throw, so they become
  // the largest value and are handled as past the end.
  int64_t frame = n.size() > 18 ? std::numeric_limits<int64_t>::max() : std::stoll(n);
  const videoClip c = snapshot(*job);
  // Past the end of a finished clip the last picture stands in: with 250 made, n=250 gives frame
  // 249. While the decode runs, the page is told to ask again in a second.
  if (frame >= c.made) {
    if (!c.done || c.made == 0) {
      res.setHeader("Retry-After", "1");
      return app::plainError(res, 404, "not ready");
    }
    frame = c.made - 1;
  }
  auto bytes = core::fs::readFile(stdfs::path(job->dir) / frameName(frame, c.ext));
  if (!bytes) return app::plainError(res, 404, "no frame");
  // Lets the browser keep the picture for a day. An edited video is opened under another id, so
  // its frames don't meet these.
  res.setHeader("Cache-Control", "private, max-age=86400");
  res.setContent(std::move(*bytes), c.ext == "png" ? "image/png" : "image/jpeg");
}

core::Result<core::json::Value> videoTable::videoUpload(const app::Request& req) {
  const std::string name = screens::safeName(core::jsTrim(req.query("name")));
  const size_t dot = name.rfind('.');
  // Needs text on both sides of the last dot: "clip", "clip." and ".mp4" are refused, while
  // "My.Clip.MOV" splits into "My.Clip" and ".mov".
  if (name.empty() || dot == std::string::npos || dot + 1 == name.size() || dot == 0) {
    return core::fail("the video needs a name with its type at the end, like .mp4 or .mov");
  }
  const std::string base = name.substr(0, dot), ext = core::asciiLower(name.substr(dot));
  const std::string designs = defaultDesignFolder();
  const std::string folder = designs.empty() ? "" : (stdfs::path(designs) / "Videos").string();
  if (auto r = makeFolder(folder); !r) return std::unexpected(r.error());

  // The body goes to a name of its own; the free name is taken only by a rename that
  // never replaces a file.
  // Carries this process's temporary marker, so a later run removes what a crash left.
  std::string part = core::fs::tempSibling(stdfs::path(folder) / ("." + base + ".part")).string();
  // O_EXCL refuses a name that already exists, and O_CLOEXEC keeps a decoder started meanwhile
  // from inheriting the descriptor.
  int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return core::failf("open {}: {}", part, std::strerror(errno));
  // Closes and deletes the partial file on every early return. It holds references, so the code
  // below disarms it by setting fd to -1 and emptying part.
  struct partFile {
    std::string& path;
    int& fd;
    ~partFile() {
      if (fd >= 0) ::close(fd);
      if (!path.empty()) ::unlink(path.c_str());
    }
  } cleanup{part, fd};

  uint64_t size = 0;
  bool tooBig = false;
  int writeErr = 0;
  auto read = req.readBody(std::numeric_limits<size_t>::max(), [&](std::string_view p) {
    size += p.size();
    // Counted before writing, so the chunk that passes the limit never reaches the disk. The
    // assignment inside the negation notes the reason and returns false to end the reading.
    if (size > kMaxUploadBytes) return !(tooBig = true);
    if (!core::proc::writeFull(fd, p.data(), p.size())) {
      writeErr = errno;
      return false;
    }
    return true;
  });
  // The callback's own reasons come before the result of the read, so the user sees the cause
  // rather than a reading that was cut short.
  if (tooBig) return core::fail("the video is too big to drop in; use + Video… instead");
  if (writeErr) return core::failf("write {}: {}", part, std::strerror(writeErr));
  if (!read) return std::unexpected(read.error());
  const int closing = ::close(fd);
  // Cleared before the result is checked, so that the cleanup can't close the number a second
  // time. Closing can itself report a failed write, hence the check.
  fd = -1;
  if (closing != 0) return core::failf("close {}: {}", part, std::strerror(errno));

  // Tries "clip.mp4", "clip (2).mp4", "clip (3).mp4" and so on. The rename both tests and takes
  // the name in one step, so two uploads of the same name can't replace each other. Errors other
  // than a taken name end the loop.
  for (int k = 1;; ++k) {
    const std::string candidate =
        (stdfs::path(folder) / (k == 1 ? base + ext : fmt::format("{} ({}){}", base, k, ext))).string();
    if (::renameat2(AT_FDCWD, part.c_str(), AT_FDCWD, candidate.c_str(), RENAME_NOREPLACE) == 0) {
      part.clear();
      return videoOpen(candidate, queryInt(req.query("maxH")));
    }
    if (errno != EEXIST) return core::failf("rename {} {}: {}", part, candidate, std::strerror(errno));
  }
}

}  // namespace design

/*
 * Measures how far copies of a repeated logo sit off the rows of their reference, and rewrites a
 * video with them moved back. The check decodes the opening of the source at a low rate, has a
 * levelPool turn frames into move lists, and reduces those to one verdict. The rewrite decodes the
 * source twice: the first pass collects the lists, the second applies them by frame index and
 * writes to an encoder process run on its own thread. Both passes must use the same rate filter,
 * or a list would be applied to the wrong frame.
 */
#include "media/level.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>

#include <fmt/format.h>

#include "app/diag.h"
#include "core/fs.h"
#include "core/proc.h"
#include "core/text.h"
#include "media/decode_rgb.h"
#include "media/ffmpeg_args.h"
#include "media/level_pool.h"

namespace media {

namespace {

// Also turns a frame index into seconds in levelResult, where the 0.2 added to To is one interval
// at this rate; change them together.
constexpr double kCheckRate = 5;  // frames a second the check looks at

// The rate of the levelled copy: the source's, or 25 when it reports none.
double rateOf(const VideoInfo& v) { return v.FPS > 0 ? v.FPS : 25; }

// A move counts when the next frame holds a sure copy of the same group with the same shift, its
// centre at most 40 px away. The limit is 80 because a + b is twice the centre: 200..229 and
// 240..269 give 429 and 509, which still match.
bool confirmed(const lvMove& m, const lvMoves& next) {
  if (m.ref || !m.sure || m.shift == 0) return false;
  return std::any_of(next.begin(), next.end(), [&](const lvMove& n) {
    return n.sure && n.group == m.group && n.shift == m.shift && std::abs((n.a + n.b) - (m.a + m.b)) <= 80;
  });
}

}  // namespace

std::string LevelInfo::Describe() const {
  if (!Checked) return "level check skipped";
  if (Level) return "repeated logos line up";
  return fmt::format("repeated logos are up to {} px out of line ({:.1f}\u2013{:.1f} s)", Max, From, To);
}

std::string Describe(const LevelInfo* l) { return l ? l->Describe() : "level check skipped"; }

core::json::Value toJSON(const LevelInfo& l) {
  return core::json::Writer()
      .put("checked", l.Checked)
      .put("level", l.Level)
      .put("max", l.Max)
      .put("from", l.From)
      .put("to", l.To)
      .put("share", l.Share)
      .omitEmpty("x", l.X)
      .put("repeats", l.Repeats)
      .omitEmpty("note", l.Note)
      .done();
}

std::string levelNote(int64_t moved, int64_t total) {
  return fmt::format("Repeated logos lined up in {} of {} frames", moved, total);
}

// The last frame has no successor to confirm it, so it can't be reported itself; a single frame or
// an empty list comes out level.
LevelInfo levelResult(const std::vector<lvMoves>& frames) {
  LevelInfo out;
  out.Checked = out.Level = true;
  int64_t misplaced = 0;
  size_t worstCount = 0;
  for (size_t i = 0; i + 1 < frames.size(); ++i) {
    std::vector<int64_t> starts;
    int64_t c = 0;
    for (const lvMove& m : frames[i]) {
      if (!confirmed(m, frames[i + 1])) continue;
      starts.push_back(m.a);
      c = std::max<int64_t>(c, std::abs(m.shift));
    }
    if (starts.empty()) continue;
    const double t = static_cast<double>(i) / kCheckRate;
    if (misplaced++ == 0) out.From = t;
    out.To = t + 0.2;
    out.Level = false;
    // The largest offset wins, then the larger number of misplaced copies; on a full tie the
    // earlier frame stays. The size is read before starts is moved away.
    if (c > out.Max || (c == out.Max && starts.size() > worstCount)) {
      out.Max = c;
      worstCount = starts.size();
      out.X = std::move(starts);
      out.Repeats =
          1 + std::count_if(frames[i].begin(), frames[i].end(), [](const lvMove& m) { return m.sure && !m.ref; });
    }
  }
  // The divisor includes the unconfirmable last frame: one misplaced frame in six gives 1/6.
  out.Share = frames.empty() ? 0 : static_cast<double>(misplaced) / static_cast<double>(frames.size());
  std::sort(out.X.begin(), out.X.end());
  return out;
}

core::Result<LevelInfo> CheckLevel(const std::string& ffmpeg, const VideoInfo& v) { return checkLevel(ffmpeg, v, 0); }

core::Result<LevelInfo> checkLevel(const std::string& ffmpeg, const VideoInfo& v, int workers) {
  // Other shapes are a successful result with Checked false and a note, not an error. 1920 × 320
  // passes, since 6 × 320 = 1920; 1919 × 320 doesn't.
  if (v.Height < 16 || v.Height > 400 || v.Width < 6 * v.Height) {
    LevelInfo out;
    out.Note = "not a ribbon design";
    return out;
  }
  if (auto bytes = rgbFrameBytes(v); !bytes) return std::unexpected(bytes.error());
  levelPool pool(static_cast<int>(v.Width), static_cast<int>(v.Height), workers);
  auto r = decodeRGB({}, ffmpeg, v, fmt::format("fps={},trim=duration=60", core::goFloat(kCheckRate)),
                     [&](std::span<const uint8_t> f) -> core::Result<> {
                       pool.push(f);
                       return {};
                     });
  if (!r) return std::unexpected(r.error());
  auto frames = pool.finish();
  if (!frames) return std::unexpected(frames.error());
  if (frames->empty()) return core::fail("no frames");
  return levelResult(*frames);
}

namespace {

// The standard input of an encoder running on a thread of its own, handed over
// once the process has started and closed when close() is called.
class encoder {
 public:
  // The feeder publishes the descriptor and then blocks until closing_, which keeps the pipe open
  // while another thread writes frames to it.
  encoder(std::stop_token stop, std::vector<std::string> argv) {
    thread_ = std::jthread([this, stop, argv = std::move(argv)] {
      auto r = core::proc::run({argv},
                               {.feeder =
                                    [this](int fd) {
                                      std::unique_lock lock(mu_);
                                      fd_ = fd;
                                      cv_.notify_all();
                                      cv_.wait(lock, [&] { return closing_; });
                                    },
                                .onStderr = [this](std::string_view s) { errors_.Write(s); },
                                .discardOut = true},
                               stop);
      std::lock_guard lock(mu_);
      result_ = std::move(r);
      ended_ = true;
      cv_.notify_all();
    });
  }
  ~encoder() { close(); }

  // Waits until the encoder takes input; -1 when it ended before (see wait()).
  int input() {
    std::unique_lock lock(mu_);
    // ended_ is part of the condition because a process that fails to start never runs the feeder,
    // and the caller would wait forever.
    cv_.wait(lock, [&] { return fd_ >= 0 || ended_; });
    return fd_;
  }
  void close() {
    {
      std::lock_guard lock(mu_);
      closing_ = true;
    }
    cv_.notify_all();
  }
  // Closes the input and waits for the encoder to end.
  core::Result<core::proc::Exit> wait() {
    // Closing comes before the join: the feeder waits for closing_, so the thread couldn't end
    // otherwise.
    close();
    if (thread_.joinable()) thread_.join();
    return result_;
  }
  // Call after wait(), as the encoder's thread appends to the text without holding mu_.
  std::string errors() const { return errors_.String(); }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  int fd_ = -1;
  bool closing_ = false, ended_ = false;
  core::Result<core::proc::Exit> result_;
  app::limitedBuf errors_;
  // Declared last so that it is destroyed, and thereby joined, before the mutex, condition and
  // buffers its thread uses.
  std::jthread thread_;
};

}  // namespace

core::Result<int64_t> LevelVideo(std::stop_token stop, const std::string& ffmpeg, const VideoInfo& v,
                                 const std::string& out, const std::function<void(double)>& progress) {
  auto bytes = rgbFrameBytes(v);
  if (!bytes) return std::unexpected(bytes.error());
  const int w = static_cast<int>(v.Width), h = static_cast<int>(v.Height);
  // At least 1, so the progress division holds when the duration or rate is unknown.
  const double expected = std::max(1.0, v.Duration * v.FPS);
  // Both passes read, and the encoder writes, at the one rate the conversion uses:
  // a variable-rate source read at its nominal rate would gain the frames it drops.
  const std::string atRate = "fps=" + fmtFPS(rateOf(v));

  // First pass: the move list of every frame.
  std::vector<lvMoves> moves;
  leveler mover(w, h);
  {
    levelPool pool(w, h);
    int64_t n = 0;
    auto r = decodeRGB(stop, ffmpeg, v, atRate, [&](std::span<const uint8_t> f) -> core::Result<> {
      pool.push(f);
      if (++n % 25 == 0) progress(std::min(0.45, 0.45 * static_cast<double>(n) / expected));
      return {};
    });
    if (!r) return std::unexpected(r.error());
    auto frames = pool.finish();
    if (!frames) return std::unexpected(frames.error());
    moves = std::move(*frames);
    // mover analyses no frame itself, so it takes its background from the pool, which has one only
    // after finish.
    mover.bg = pool.lastBg();
  }
  // The window is half a second of frames but at least 4: 25 fps gives lround(12.5) = 13, an
  // unknown rate of 0 gives 4.
  fillUnsure(moves, std::max(4, static_cast<int>(std::lround(0.5 * v.FPS))));

  // The sound goes in decoded, not as the source's packets: copied AAC would bring
  // its encoder delay along as sound, late against the picture.
  std::vector<std::string> args = rawFrameInput("rgb24", w, h, rateOf(v));
  // Input 0 is the raw frames on the pipe, input 1 the source, read for its sound; the "?" lets a
  // silent source through.
  args.insert(args.end(), {"-i", ffmpegInput(v.Path), "-map", "0:v", "-map", "1:a?", "-c:a", "pcm_f32le", "-vf",
                           "scale=out_color_matrix=bt601:out_range=tv:flags=accurate_rnd+full_chroma_int+"
                           "full_chroma_inp,format=yuv444p",
                           "-c:v", "libx264", "-qp", "0", "-preset", "ultrafast"});
  auto tags = bt601Tags();
  args.insert(args.end(), tags.begin(), tags.end());
  args.push_back(ffmpegOutput(out));
  app::logf(app::kCmd, "{}", app::cmdLine(ffmpeg, args));
  args.insert(args.begin(), ffmpeg);
  encoder enc(stop, std::move(args));
  const int fd = enc.input();
  if (fd < 0) {
    auto r = enc.wait();
    if (!r) return std::unexpected(r.error());
    return core::failf("writing the levelled copy: {} {}", exitText(*r), core::jsTrim(enc.errors()));
  }

  // Second pass: move the copies and feed every frame to the encoder.
  int64_t n = 0, moved = 0;
  const double lists = static_cast<double>(std::max<size_t>(1, moves.size()));
  auto pass = decodeRGB(stop, ffmpeg, v, atRate, [&](std::span<const uint8_t> f) -> core::Result<> {
    const size_t i = static_cast<size_t>(n++);
    bool write = true;
    // Frames beyond the end of the lists, or with nothing to shift, are written unchanged and not
    // counted as moved.
    if (i < moves.size() &&
        std::any_of(moves[i].begin(), moves[i].end(), [](const lvMove& m) { return m.shift != 0 && !m.ref; })) {
      std::vector<uint8_t> levelled = mover.apply(f, moves[i]);
      ++moved;
      write = core::proc::writeFull(fd, levelled.data(), levelled.size());
    } else {
      write = core::proc::writeFull(fd, f.data(), f.size());
    }
    if (!write)
      return stop.stop_requested() ? core::fail("cancelled")
                                   : core::fail("writing the levelled copy: ffmpeg stopped taking frames");
    // The second pass covers 0.45 to 0.99: frame 50 of 100 reports 0.725. 1 is sent after the
    // encoder has exited well.
    if (n % 25 == 0) progress(std::min(0.99, 0.45 + 0.55 * static_cast<double>(n) / lists));
    return {};
  });
  // Waits even when the pass failed, so the encoder has ended before returning; the pass's error
  // is then reported ahead of the encoder's.
  auto r = enc.wait();
  if (!pass) return std::unexpected(pass.error());
  if (!r) return std::unexpected(r.error());
  if (!r->ok()) return core::failf("writing the levelled copy: {} {}", exitText(*r), core::jsTrim(enc.errors()));
  progress(1);
  return moved;
}

core::Result<VideoInfo> probeLevelled(const std::string& ffmpeg, const std::string& path, const VideoInfo& src) {
  auto v = Probe(ffmpeg, path);
  if (!v) return v;
  v->Name = src.Name;
  v->TBR = src.TBR;
  return v;
}

core::Result<levelTemp> levelTemp::make() {
  auto path = core::fs::makeTempFile("lumastrider-level-", ".mkv");
  if (!path) return std::unexpected(path.error());
  return levelTemp(path->string());
}

levelTemp::~levelTemp() {
  // A moved-from object has an empty path and must not remove the file its successor owns.
  if (path_.empty()) return;
  std::error_code ec;
  std::filesystem::remove(path_, ec);
}

}  // namespace media

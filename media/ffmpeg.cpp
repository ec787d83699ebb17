/*
 * Runs one ffmpeg command and turns what it prints into progress, log lines and an error message.
 * runFFmpegFeed hands callbacks to the process runner: progress text goes through readLines into
 * progressReader::line, and error output is logged and kept for errorTail. An optional feeder
 * writes raw input through ByteWriter. The exit status decides the result; progress and feeding
 * don't.
 */
#include "media/ffmpeg.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>

#include "app/diag.h"
#include "core/proc.h"
#include "core/text.h"

namespace media {

namespace {

// Both the size of one read and the longest line accepted, which bounds the memory taken by output
// without line ends.
constexpr size_t kMaxLine = 64 << 10;

// Parses the whole of s as a decimal number.
bool parseNumber(std::string_view s, double& out) {
  auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  // The whole text must be used, so "N/A" and "5 s" fail. from_chars also accepts "inf" and "nan",
  // which isfinite turns away.
  return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(out);
}

// Calls onLine for each line of fd (LF ends a line, a CR before it is dropped)
// until end of file or a line longer than kMaxLine.
void readLines(int fd, const std::function<void(std::string_view)>& onLine) {
  std::string pending;
  char buf[kMaxLine];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    // A read error other than an interruption ends the loop like end of file.
    if (n <= 0) break;
    std::string_view chunk(buf, static_cast<size_t>(n));
    for (size_t nl; (nl = chunk.find('\n')) != std::string_view::npos; chunk.remove_prefix(nl + 1)) {
      pending.append(chunk.substr(0, nl));
      if (pending.size() > kMaxLine) return;
      if (!pending.empty() && pending.back() == '\r') pending.pop_back();
      onLine(pending);
      pending.clear();
    }
    // The start of an unfinished line waits for the next read: "fra" and then "me=5\n" give
    // "frame=5".
    pending.append(chunk);
    if (pending.size() > kMaxLine) return;
  }
  if (!pending.empty()) {
    if (pending.back() == '\r') pending.pop_back();
    onLine(pending);
  }
}

// The last six lines of ffmpeg's error output, for the failure message.
std::string errorTail(const std::string& tail) {
  // Trimmed first, so that blank lines at the end don't use up the six.
  std::string_view t = core::jsTrim(tail);
  std::vector<std::string_view> lines;
  for (size_t start = 0;;) {
    size_t nl = t.find('\n', start);
    lines.push_back(t.substr(start, nl == std::string_view::npos ? nl : nl - start));
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  if (lines.size() <= 6) return std::string(t);
  std::string out;
  for (size_t i = lines.size() - 6; i < lines.size(); ++i) {
    if (!out.empty()) out += '\n';
    out.append(lines[i]);
  }
  return out;
}

}  // namespace

core::Result<> ByteWriter::Write(const void* p, size_t n) {
  if (!core::proc::writeFull(fd_, p, n)) return core::failf("write to ffmpeg: {}", std::strerror(errno));
  return {};
}

// lastLog_ starts at the time of construction, so the first log line waits two seconds too. It is
// initialised from clock_, which must therefore stay declared before it.
progressReader::progressReader(double duration, ProgressFunc progress, std::function<void(const std::string&)> log,
                               core::Clock& clock)
    : duration_(duration),
      progress_(std::move(progress)),
      log_(std::move(log)),
      clock_(clock),
      lastLog_(clock_.steady()) {}

void progressReader::line(std::string_view line) {
  size_t eq = line.find('=');
  // Without "=" the whole line becomes the key, with an empty value.
  std::string_view key = line.substr(0, eq);
  std::string_view raw = eq == std::string_view::npos ? std::string_view() : line.substr(eq + 1);
  std::string_view value = core::jsTrim(raw);
  auto it = values_.find(key);
  if (it == values_.end()) it = values_.emplace(std::string(key), std::string()).first;
  it->second.assign(value);

  if (key == "out_time_us" || key == "out_time_ms") {  // both are microseconds
    double us;
    if (duration_ > 0 && parseNumber(raw, us)) {
      double f = us / 1e6 / duration_;
      // 5000000 µs of 10 s give 0.5. Negative times are dropped, and sound that runs past the
      // picture is capped at 1.
      if (f >= 0) progress_(std::min(f, 1.0));
    }
  } else if (key == "progress") {
    const auto now = clock_.steady();
    if (now - lastLog_ > std::chrono::seconds(2) || value == "end") {
      auto get = [&](std::string_view k) {
        auto v = values_.find(k);
        return v == values_.end() ? std::string() : v->second;
      };
      double secs = 0;
      // A missing, unreadable or negative time is logged as 0.
      if (!parseNumber(get("out_time_us"), secs) || secs < 0) secs = 0;
      log_(fmt::format("frame={} fps={} speed={} time={:.1f}s of {:.1f}s", get("frame"), get("fps"), get("speed"),
                       secs / 1e6, duration_));
      lastLog_ = now;
    }
  }
}

core::Result<> runFFmpegFeed(std::stop_token stop, const std::string& ffmpeg, const std::vector<std::string>& args,
                             const ProgressFunc& progress, const FeedFunc& feed, double duration) {
  core::proc::Command cmd{{ffmpeg}};
  cmd.argv.insert(cmd.argv.end(), args.begin(), args.end());
  app::logf(app::kCmd, app::cmdLine(ffmpeg, args));

  // The callbacks hold references to errors and reader, so both must outlive the run.
  app::lineLogger errors;
  progressReader reader(duration, progress, [](const std::string& s) { app::logf(app::kFF, s); });
  core::proc::Io io;
  io.onStderr = [&](std::string_view s) { errors.Write(s); };
  io.reader = [&](int fd) { readLines(fd, [&](std::string_view l) { reader.line(l); }); };
  if (feed) {
    io.feeder = [&](int fd) {
      ByteWriter w(fd);
      (void)feed(w);
    };
  }
  auto r = core::proc::run(cmd, std::move(io), stop);
  if (!r) return std::unexpected(r.error());
  // Tested before the stop token, so a run that finished in spite of a late stop counts as a
  // success.
  if (r->ok()) return {};
  if (stop.stop_requested()) return core::fail("cancelled");
  return core::failf("ffmpeg failed: {}", errorTail(errors.String()));
}

}  // namespace media

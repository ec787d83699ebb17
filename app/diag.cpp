/*
 * Collects log lines in memory and in a file, and answers requests for them. logf, lineLogger and
 * ffmpegVersion all end in Log::add, which numbers each line, puts it in the ring and hands it to
 * the LogFile under one lock. Lines logged before startLogFile live in the ring alone until attach
 * copies them to the file. A caller of diagLog passes the last number it has and gets the newer
 * lines.
 */
#include "app/diag.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <system_error>

#include "app/paths.h"
#include "core/proc.h"
#include "core/text.h"

namespace app {

namespace stdfs = std::filesystem;

core::json::Value toJSON(const logLine& l) {
  return core::json::Writer().put("n", l.N).put("t", l.T).put("k", l.Kind).put("s", l.Text).done();
}

std::string fmtLogLine(const logLine& l) {
  time_t secs = static_cast<time_t>(l.T / 1000);
  int ms = static_cast<int>(l.T % 1000);
  // Division rounds toward zero, so a time before 1970 leaves a negative rest: -1 ms becomes
  // second -1 and 999 ms.
  if (ms < 0) {
    ms += 1000;
    --secs;
  }
  struct tm tm {};
  ::localtime_r(&secs, &tm);
  return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}.{:03} {:<4} {}\n", tm.tm_year + 1900, tm.tm_mon + 1,
                     tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, ms, l.Kind, l.Text);
}

LogFile& LogFile::operator=(LogFile&& o) noexcept {
  if (this != &o) {
    if (fd_ >= 0) ::close(fd_);
    // Taking the descriptor out of o leaves one owner, so it is closed once.
    fd_ = std::exchange(o.fd_, -1);
    cap_ = o.cap_;
    bytes_ = o.bytes_;
    full_ = o.full_;
  }
  return *this;
}

LogFile::~LogFile() {
  if (fd_ >= 0) ::close(fd_);
}

namespace {
// Writes all of s; returns the bytes written before an error.
int64_t writeAll(int fd, std::string_view s) {
  int64_t done = 0;
  while (done < static_cast<int64_t>(s.size())) {
    ssize_t n = ::write(fd, s.data() + done, s.size() - done);
    // A signal may interrupt write before anything went out, which is no failure; a short write
    // goes on from where it stopped.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += n;
  }
  return done;
}
}  // namespace

void LogFile::write(const logLine& l) {
  if (fd_ < 0 || full_) return;
  std::string text = fmtLogLine(l);
  std::string_view out = text;
  // The notice isn't measured against the cap, so the file may end above it. With a cap of 100 and
  // 80 bytes written, a 31-byte line is replaced by the 90-byte notice and the file ends at 170.
  if (bytes_ + static_cast<int64_t>(text.size()) > cap_) {
    out = kLogFullNotice;
    full_ = true;
  }
  int64_t n = writeAll(fd_, out);
  bytes_ += n;
  if (n == 0) full_ = true;
}

void Log::add(std::string_view kind, std::string_view msg) {
  std::lock_guard lock(mu_);
  while (!msg.empty() && msg.back() == '\n') msg.remove_suffix(1);
  size_t start = 0;
  // Runs at least once, so an empty message still gives one empty line. Blank lines inside a
  // message are kept; those at its end are gone already.
  while (true) {
    size_t end = msg.find('\n', start);
    std::string_view piece = msg.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    while (!piece.empty() && piece.back() == '\r') piece.remove_suffix(1);
    auto now =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    ring_.push_back(logLine{++seq_, now, std::string(kind), std::string(piece)});
    // Written before the ring is trimmed, so the file also gets lines of a message too long for
    // the ring.
    file_.write(ring_.back());
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  while (ring_.size() > kLogRingSize) ring_.pop_front();
}

void Log::attach(LogFile file) {
  std::lock_guard lock(mu_);
  file_ = std::move(file);
  // The lock is held across the copy, so no line from another thread is lost or written twice
  // between the ring and the new file.
  for (const auto& l : ring_) file_.write(l);
}

std::pair<std::vector<logLine>, int64_t> Log::since(int64_t since) const {
  std::lock_guard lock(mu_);
  // Lines are numbered consecutively, so the matches are a suffix of the ring.
  auto first = ring_.begin();
  while (first != ring_.end() && first->N <= since) ++first;
  if (ring_.end() - first > static_cast<ptrdiff_t>(kLogAnswerMax)) first = ring_.end() - kLogAnswerMax;
  return {std::vector<logLine>(first, ring_.end()), seq_};
}

std::vector<logLine> Log::all() const {
  std::lock_guard lock(mu_);
  return {ring_.begin(), ring_.end()};
}

Log& theLog() {
  // Never destroyed: tasks may still log while the process exits.
  static Log* log = new Log;
  return *log;
}

core::Result<stdfs::path> logDir() {
  auto dir = configDir();
  if (!dir) return std::unexpected(dir.error());
  return *dir / "logs";
}

void startLogFile() {
  auto dir = logDir();
  if (!dir) return;
  std::error_code ec;
  stdfs::create_directories(*dir, ec);
  if (ec) return;
  stdfs::remove(*dir / "lumastrider-previous.log", ec);
  // Fails on a first run, when there is no log yet; the error is not read and the new file is
  // opened anyway.
  stdfs::rename(*dir / "lumastrider.log", *dir / "lumastrider-previous.log", ec);
  int fd = ::open((*dir / "lumastrider.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  theLog().attach(LogFile(fd));
}

namespace {
struct sinceBody {
  int64_t since = 0;
};
void fromJSON(const core::json::Reader& r, sinceBody& b) { r("since", b.since); }
}  // namespace

core::json::Value diagLog(std::string_view body) {
  int64_t since = 0;
  if (auto b = core::json::decode<sinceBody>(body)) since = b->since;
  auto [lines, last] = theLog().since(since);
  core::json::Value list = lines.empty() ? core::json::Value() : core::json::toValue(lines);
  return core::json::Writer().put("lines", list).put("last", last).done();
}

namespace {
// The last element of a path written with either kind of slash.
std::string_view baseName(std::string_view p) {
  while (p.size() > 1 && (p.back() == '/' || p.back() == '\\')) p.remove_suffix(1);
  size_t cut = p.find_last_of("/\\");
  if (cut == std::string_view::npos || p.size() == 1) return p;
  return p.substr(cut + 1);
}
}  // namespace

std::string cmdLine(std::string_view program, const std::vector<std::string>& args) {
  std::string out(baseName(program));
  for (size_t i = 0; i < args.size(); ++i) {
    std::string a = args[i];
    if (i > 0 && (args[i - 1] == "-filter_complex" || args[i - 1] == "-vf") && a.size() > 400) {
      a = fmt::format("{}\u2026 ({} characters)", std::string_view(args[i]).substr(0, 400), args[i].size());
    }
    // An "=" keeps a value such as movie=/tmp/logo.png whole, and so does a length of up to 3
    // bytes, as in a/b. This comes before the quoting, so the quotes enclose just the base name.
    if (a.find_first_of("/\\") != std::string::npos && a.find('=') == std::string::npos && a.size() > 3) {
      a = std::string(baseName(a));
    }
    if (a.find_first_of(" ;[]'\"") != std::string::npos) a = "\"" + a + "\"";
    out += ' ';
    out += a;
  }
  return out;
}

size_t lineLogger::Write(std::string_view p) {
  keep.Write(p);
  buf.append(p);
  size_t start = 0;
  while (true) {
    size_t brk = buf.find_first_of("\r\n", start);
    if (brk == std::string::npos) break;
    std::string_view line = core::jsTrim(std::string_view(buf).substr(start, brk - start));
    if (!line.empty()) logf(kind, line);
    start = brk + 1;
  }
  // An unfinished line stays for the next call. CR LF leaves an empty piece between the two, which
  // was skipped above.
  buf.erase(0, start);
  return p.size();
}

void ffmpegVersion(const std::string& ffmpeg) {
  auto res = core::proc::run({.argv = {ffmpeg, "-hide_banner", "-version"}});
  // Turns a bad exit into an error, so that a failed start and a failed run are reported by the
  // same branch.
  if (res && !res->ok()) {
    res = core::fail(res->signal ? fmt::format("signal: {}", ::strsignal(res->signal))
                                 : fmt::format("exit status {}", res->code));
  }
  if (!res) {
    logf(kWarn, "Couldn't run ffmpeg at {}: {}", ffmpeg, res.error().message);
    return;
  }
  std::string_view out = res->out;
  logf(kInfo, core::jsTrim(out.substr(0, out.find('\n'))));
}

std::string humanSize(const stdfs::path& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return "?";
  double size = static_cast<double>(st.st_size);
  if (size >= 1024.0 * 1024 * 1024) return fmt::format("{:.2f} GB", size / (1024.0 * 1024 * 1024));
  if (size >= 1024.0 * 1024) return fmt::format("{:.1f} MB", size / (1024.0 * 1024));
  // Rounds to whole units, so 100 bytes read as "0 KB".
  return fmt::format("{:.0f} KB", size / 1024);
}

}  // namespace app

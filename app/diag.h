// The diagnostics log: one process-wide log of kinded lines, kept in a ring of the
// newest lines for the page's Diagnostics panel and written to a per-run log file.
// Also the small writers that turn ffmpeg's error output into log lines.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "core/bounded_text.h"
#include "core/json.h"
#include "core/result.h"

namespace app {

// Kinds of log lines.
inline constexpr std::string_view kInfo = "info";  // plain information
inline constexpr std::string_view kOk = "ok";      // something finished well
inline constexpr std::string_view kWarn = "warn";  // went wrong, work goes on
inline constexpr std::string_view kErr = "err";    // an operation failed
inline constexpr std::string_view kStep = "step";  // a stage of a job
inline constexpr std::string_view kCmd = "cmd";    // a command about to run (cmdLine form)
inline constexpr std::string_view kFF = "ff";      // one line of ffmpeg's error output

inline constexpr size_t kLogRingSize = 3000;
inline constexpr size_t kLogAnswerMax = 1000;
inline constexpr int64_t kLogFileCap = 20971520;  // 20 MiB per run
inline constexpr std::string_view kLogFullNotice =
    "\u2026 the log file is full; the rest of this session is only in the app's Diagnostics panel\n";

// One log line; also the record "/api/log" answers with.
struct logLine {
  int64_t N = 0;     // sequence number within the run, from 1
  int64_t T = 0;     // Unix milliseconds
  std::string Kind;  // one of the kinds above
  std::string Text;  // without line breaks
};
core::json::Value toJSON(const logLine& l);

// Returns one file line: local time to the millisecond, the kind padded to 4, the text, "\n".
std::string fmtLogLine(const logLine& l);

// The log file of one run: takes lines until the next would pass the cap, writes the
// notice in its place and then nothing more. A write that writes nothing (disk full,
// file gone) also makes it full, without the notice.
class LogFile {
 public:
  LogFile() = default;
  explicit LogFile(int fd, int64_t cap = kLogFileCap) : fd_(fd), cap_(cap) {}
  LogFile(LogFile&& o) noexcept { *this = std::move(o); }
  LogFile& operator=(LogFile&& o) noexcept;
  ~LogFile();

  bool open() const { return fd_ >= 0; }
  bool full() const { return full_; }
  int64_t bytes() const { return bytes_; }
  // writeLogLine: appends one line within the cap.
  void write(const logLine& l);

 private:
  int fd_ = -1;
  int64_t cap_ = kLogFileCap;
  int64_t bytes_ = 0;  // written in this run, never reset
  bool full_ = false;
};

// The log's state behind one mutex (logMu), which is always the last lock taken.
// The process has one (theLog()); tests make their own.
class Log {
 public:
  // The body of logf: splits msg into lines and appends each to the ring and the file.
  void add(std::string_view kind, std::string_view msg);
  // Makes file the log file and writes the lines already in the ring to it.
  void attach(LogFile file);
  // Returns the lines numbered above since (at most the newest 1000) and the last number.
  std::pair<std::vector<logLine>, int64_t> since(int64_t since) const;
  // Returns every line the ring holds, oldest first.
  std::vector<logLine> all() const;

 private:
  mutable std::mutex mu_;
  std::deque<logLine> ring_;  // oldest first, at most kLogRingSize
  int64_t seq_ = 0;           // number of the last line given out
  LogFile file_;
};

// Returns the process-wide log.
Log& theLog();

// Logs msg as it stands (a "%" or "{" in it stays).
inline void logf(std::string_view kind, std::string_view msg) { theLog().add(kind, msg); }

// Logs the message formatted with fmt's syntax.
template <class... A>
  requires(sizeof...(A) > 0)
void logf(std::string_view kind, fmt::format_string<A...> f, A&&... args) {
  theLog().add(kind, fmt::format(f, std::forward<A>(args)...));
}

// Returns the log folder: configDir() joined with "logs".
core::Result<std::filesystem::path> logDir();

// Opens this run's log file, keeping the last run's as "lumastrider-previous.log".
// On any failure the run logs to memory only.
void startLogFile();

// The operation of "/api/log": body {"since": n} (missing or bad reads as 0);
// answers {"lines": [...] or null, "last": n}.
core::json::Value diagLog(std::string_view body);

// Returns the display form of a command for "cmd" lines: base names for paths,
// long filter graphs cut to 400 bytes, arguments with blanks or brackets quoted.
std::string cmdLine(std::string_view program, const std::vector<std::string>& args);

// A byte sink that keeps only the last 4096 bytes written to it.
class limitedBuf : public core::boundedText {
 public:
  static constexpr size_t kKeep = 4096;
  limitedBuf() : boundedText(end::tail, kKeep) {}
};

// A byte sink for one ffmpeg error stream: logs each complete line (ended by CR or LF)
// under its kind and keeps the stream's tail for error messages. Not locked: one
// process's stderr task writes it; String() is read after the process ended.
class lineLogger {
 public:
  explicit lineLogger(std::string kind = std::string(kFF)) : kind(std::move(kind)) {}
  size_t Write(std::string_view p);
  // Returns the last 4096 bytes of the stream.
  std::string String() const { return keep.String(); }

 private:
  std::string kind;
  std::string buf;  // what arrived after the last line break
  limitedBuf keep;
};

// Logs the first line of "ffmpeg -hide_banner -version" as "info", or a "warn" when it
// can't run. Start-up runs it once on a task of its own.
void ffmpegVersion(const std::string& ffmpeg);

// Returns the size of the file at path for messages: "1.50 GB", "3.0 MB", "12 KB", or "?".
std::string humanSize(const std::filesystem::path& path);

}  // namespace app

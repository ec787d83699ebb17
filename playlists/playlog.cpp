/*
 * Writes plays to daily files of JSON lines and finds those of one match again. recordPlay turns a
 * record into a full line before it touches the disk, then appends it under the lock. readPlays
 * takes the same lock, runs every log file through eachLine, decodes and filters each line, and
 * sorts what is left by start time. Lines that do not decode are passed over, so one bad line does
 * not hide the rest.
 */
#include "playlists/playlog.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "app/paths.h"
#include "core/fs.h"
#include "core/proc.h"
#include "core/text.h"

namespace playlists {

namespace {

// Held for the whole of one append and of one read, so a reader never sees half a line.
std::mutex& playsLock() {
  // Created on first use, which the language makes thread-safe. It orders the threads of this
  // process only.
  static std::mutex m;
  return m;
}

constexpr size_t maxLine = 1 << 20;

// Calls onLine for each line of f (line feed and a carriage return before it removed);
// stops at a line longer than maxLine or a read error, keeping the lines before it.
template <class F>
void eachLine(std::FILE* f, F&& onLine) {
  // Kept across reads, so a line split between two buffers is joined. It is cleared after each
  // call, so onLine must copy whatever it wants to keep.
  std::string line;
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
    const char* p = buf;
    const char* end = buf + n;
    while (p < end) {
      const char* nl = static_cast<const char*>(std::memchr(p, '\n', end - p));
      line.append(p, nl ? nl : end);
      // Tested before the line feed is looked at, so an endless line stops after at most one
      // buffer beyond the limit.
      if (line.size() > maxLine) return;
      if (!nl) break;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      onLine(line);
      line.clear();
      p = nl + 1;
    }
  }
  // After a read error the rest may be half a line and is dropped; at a normal end it is a last
  // line without a line feed and counts.
  if (std::ferror(f)) return;
  if (!line.empty()) {
    if (line.back() == '\r') line.pop_back();
    onLine(line);
  }
}

}  // namespace

core::json::Value toJSON(const PlayRecord& r) {
  return core::json::Writer()
      .put("at", r.at ? formatPlayTime(*r.at) : std::string("0001-01-01T00:00:00Z"))
      .put("seconds", r.seconds)
      .put("sponsor", r.sponsor)
      .put("name", r.name)
      .put("period", r.period)
      .put("screen", r.screen)
      .omitEmpty("file", r.file)
      .put("match", r.match)
      .omitEmpty("date", r.date)
      .put("source", r.source)
      .omitEmpty("cut", r.cut)
      .done();
}

void fromJSON(const core::json::Reader& r, PlayRecord& out) {
  std::string at;
  r("at", at);
  if (!at.empty()) {
    out.at = parsePlayTime(at);
    if (!out.at) throw core::json::TypeError("play time " + core::goQuote(at) + " is not RFC 3339");
  }
  r("seconds", out.seconds);
  r("sponsor", out.sponsor);
  r("name", out.name);
  r("period", out.period);
  r("screen", out.screen);
  r("file", out.file);
  r("match", out.match);
  r("date", out.date);
  r("source", out.source);
  r("cut", out.cut);
}

core::Result<std::filesystem::path> playsDir() {
  auto dir = app::configDir();
  if (!dir) return std::unexpected(dir.error());
  return *dir / "plays";
}

core::Result<> recordPlay(PlayRecord rec) {
  if (!rec.at) return core::fail("a play needs the time it started");
  if (rec.source.empty()) rec.source = "player";
  auto dir = playsDir();
  if (!dir) return std::unexpected(dir.error());
  auto text = core::json::dump(toJSON(rec));
  if (!text) return std::unexpected(text.error());
  text->push_back('\n');
  // The start decides the file: a play begun at 23:59:50 and logged after midnight goes to the
  // earlier day.
  auto path = *dir / (localDate(rec.at->when) + ".jsonl");

  std::lock_guard lock(playsLock());
  if (auto made = core::fs::makeDirs(*dir); !made) return made;
  int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return core::failf("open {}: {}", path.string(), std::strerror(errno));
  core::Result<> r;
  // Cleared so that a failed write that sets no error number is reported as EIO, not as some older
  // error.
  errno = 0;
  if (!core::proc::writeFull(fd, text->data(), text->size()))
    r = core::failf("write {}: {}", path.string(), std::strerror(errno ? errno : EIO));
  // The close comes first in the test, so it happens after a failed write too, while the write
  // error is the one kept.
  if (::close(fd) != 0 && r) r = core::failf("close {}: {}", path.string(), std::strerror(errno));
  return r;
}

core::Result<std::vector<PlayRecord>> readPlays(std::string_view match, std::string_view date,
                                                std::chrono::system_clock::time_point day) {
  auto dir = playsDir();
  if (!dir) return std::unexpected(dir.error());
  std::string_view name = core::jsTrim(match);
  const std::string days[2] = {localDate(day), localNextDate(day)};

  // An unlistable folder (none yet, most often) reads as empty.
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(*dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::string file = it->path().filename().string();
    if (file.ends_with(".jsonl")) files.push_back(it->path());
  }
  // Folder order is unspecified; sorting by name makes the order of equal times repeatable.
  std::sort(files.begin(), files.end());

  std::vector<PlayRecord> out;
  std::lock_guard lock(playsLock());
  // Every file is read, since a record that carries the match date may have started on any day.
  for (const auto& path : files) {
    std::FILE* f = std::fopen(path.c_str(), "re");
    if (!f) continue;
    eachLine(f, [&](const std::string& line) {
      auto rec = core::json::decode<PlayRecord>(line);
      if (!rec || !rec->at || !core::equalFold(core::jsTrim(rec->match), name)) return;
      if (rec->date.empty() || date.empty()) {
        // With a day of 14 March, a play at 00:30 on the 15th still belongs to the match, and one
        // at 00:30 on the 16th does not.
        std::string started = localDate(rec->at->when);
        if (started != days[0] && started != days[1]) return;
      } else if (rec->date != date) {
        return;
      }
      out.push_back(std::move(*rec));
    });
    std::fclose(f);
  }
  std::stable_sort(out.begin(), out.end(),
                   [](const PlayRecord& a, const PlayRecord& b) { return a.at->when < b.at->when; });
  return out;
}

}  // namespace playlists

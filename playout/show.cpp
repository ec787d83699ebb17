/*
 * Converts a show to and from JSON, brings it into a normal form and keeps it on disk. Loading
 * runs from the file's text through the fromJSON overloads to tidyShow, with defaultShow as the
 * fallback; saving runs through the toJSON overloads into a temporary file that then replaces the
 * real one. The two sets of overloads must agree on their key names, or a field is lost between a
 * save and the next load. Odd numbers in the output settings are stored as they came and resolved
 * on use by rowWidth and showFPS.
 */
#include "playout/show.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <set>

#include "app/diag.h"
#include "app/paths.h"
#include "core/fs.h"
#include "core/proc.h"
#include "core/regex.h"
#include "core/text.h"

namespace playout {

namespace stdfs = std::filesystem;
using core::json::Value;
using core::json::Writer;

Value toJSON(const PlayRibbon& r) {
  return Writer()
      .put("name", r.Name)
      .put("w", r.W)
      .put("h", r.H)
      .put("x0", r.X0)
      .put("y", r.Y)
      .omitEmpty("off", r.Off)
      .done();
}
Value toJSON(const PlayOutput& o) {
  return Writer()
      .put("w", o.W)
      .put("h", o.H)
      .put("rowW", o.RowW)
      .put("fps", o.FPS)
      .put("fade", o.Fade)
      .omitEmpty("ndiName", o.NDIName)
      .omitEmpty("syphonFlip", o.SyphonFlip)
      .done();
}
// After tidyShow a loop item has a blank mode and colour, so omitEmpty leaves both keys out for
// it.
Value toJSON(const PlayClip& c) {
  return Writer()
      .put("id", c.ID)
      .put("name", c.Name)
      .put("files", c.Files)
      .omitEmpty("mode", c.Mode)
      .omitEmpty("colour", c.Colour)
      .omitEmpty("sponsor", c.Sponsor)
      .done();
}
Value toJSON(const PlayShowPlaylist& p) {
  return Writer()
      .put("match", p.Match)
      .omitEmpty("date", p.Date)
      .put("period", p.Period)
      .omitEmpty("screens", p.Screens)
      .done();
}
Value toJSON(const PlayShow& s) {
  return Writer()
      .put("venue", s.Venue)
      .put("ribbons", s.Ribbons)
      .put("output", s.Output)
      .put("loop", s.Loop)
      .put("cues", s.Cues)
      .omitEmpty("playlist", s.Playlist)
      .done();
}

void fromJSON(const core::json::Reader& r, PlayRibbon& out) {
  r("name", out.Name);
  r("w", out.W);
  r("h", out.H);
  r("x0", out.X0);
  r("y", out.Y);
  r("off", out.Off);
}
void fromJSON(const core::json::Reader& r, PlayOutput& out) {
  r("w", out.W);
  r("h", out.H);
  r("rowW", out.RowW);
  r("fps", out.FPS);
  r("fade", out.Fade);
  r("ndiName", out.NDIName);
  r("syphonFlip", out.SyphonFlip);
}
void fromJSON(const core::json::Reader& r, PlayClip& out) {
  r("id", out.ID);
  r("name", out.Name);
  r("files", out.Files);
  r("mode", out.Mode);
  r("colour", out.Colour);
  r("sponsor", out.Sponsor);
}
void fromJSON(const core::json::Reader& r, PlayShowPlaylist& out) {
  r("match", out.Match);
  r("date", out.Date);
  r("period", out.Period);
  r("screens", out.Screens);
}
void fromJSON(const core::json::Reader& r, PlayShow& out) {
  r("venue", out.Venue);
  r("ribbons", out.Ribbons);
  r("output", out.Output);
  r("loop", out.Loop);
  r("cues", out.Cues);
  r("playlist", out.Playlist);
}

// With W 1920, a RowW of 960 is used as it is, while 0, -5 and 2000 all give 1920.
int64_t rowWidth(const PlayOutput& o) { return o.RowW >= 1 && o.RowW <= o.W ? o.RowW : o.W; }
double showFPS(const PlayOutput& o) { return o.FPS > 0 ? o.FPS : 50; }

// loadShow returns this without passing it through tidyShow, so it must already be in normal form:
// valid, distinct ids and a mode on each cue.
PlayShow defaultShow() {
  PlayShow s;
  s.Output = PlayOutput{.W = 1920, .H = 1080, .RowW = 0, .FPS = 50, .Fade = 0};
  s.Cues = {
      PlayClip{.ID = "goal", .Name = "Goal", .Mode = "once", .Colour = "#16a34a"},
      PlayClip{.ID = "fancam", .Name = "Fan cam", .Mode = "hold", .Colour = "#2563eb"},
      PlayClip{.ID = "dj", .Name = "DJ", .Mode = "hold", .Colour = "#9333ea"},
  };
  return s;
}

int64_t wallNanos() {
  auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch());
  int64_t n = ns.count() % 1000000000;
  // The remainder keeps the sign of the dividend, so a clock set before 1970 gives a negative one:
  // -1 becomes 999999999.
  return n < 0 ? n + 1000000000 : n;
}

// The result is a view into the caller's text and must not outlive it. Blanks inside the quotation
// marks stay, since trimming comes first.
std::string_view pastedPath(std::string_view path) {
  std::string_view p = core::jsTrim(path);
  const size_t a = p.find_first_not_of("\"'");
  if (a == std::string_view::npos) return {};
  return p.substr(a, p.find_last_not_of("\"'") - a + 1);
}

std::string cleanNDIName(std::string_view name) {
  std::string kept;
  for (char c : name) {
    // The cast matters where char is signed: bytes of multi-byte UTF-8 characters would be
    // negative there and be dropped as control characters.
    if (c == '(' || c == ')' || static_cast<unsigned char>(c) < 32) continue;
    kept += c;
  }
  std::string_view t = core::jsTrim(kept);
  size_t i = 0;
  // Steps by whole code points, so the cut at 60 can't split a multi-byte character.
  for (int n = 0; n < 60 && i < t.size(); ++n) core::utf8Next(t, i);
  return std::string(t.substr(0, i));
}

std::string PlayOutput::ndiName() const {
  std::string n = cleanNDIName(NDIName);
  return n.empty() ? "Lumastrider" : n;
}

// The loop is walked before the cues with one shared set of ids, so the first holder keeps an id:
// if a loop item and a cue are both "a", the cue gets a new one. The nanos function must not
// return the same value forever, or the redraw of a taken id never ends.
PlayShow tidyShow(PlayShow s, const nanosFunc& nanos) {
  static const core::Regex validID("^[A-Za-z0-9_-]{1,40}$");
  std::set<std::string> seen;
  auto walk = [&](std::vector<PlayClip>& items) {
    for (size_t i = 0; i < items.size(); ++i) {
      PlayClip& c = items[i];
      if (!validID.find(c.ID) || seen.count(c.ID)) {
        // "c" + nanos + index can repeat an id (12 at index 3 and 1 at index 23): draw again.
        do c.ID = "c" + std::to_string(nanos()) + std::to_string(i);
        while (seen.count(c.ID));
      }
      seen.insert(c.ID);
    }
  };
  walk(s.Loop);
  walk(s.Cues);
  for (PlayClip& c : s.Cues) {
    if (c.Mode != "hold") c.Mode = "once";
  }
  for (PlayClip& c : s.Loop) {
    c.Mode = {};
    c.Colour.clear();
  }
  s.Output.NDIName = cleanNDIName(s.Output.NDIName);
  return s;
}

core::Result<stdfs::path> playoutDir() {
  auto dir = app::configDir();
  if (!dir) return std::unexpected(dir.error());
  return *dir / "playout";
}

PlayShow loadShow() {
  auto dir = playoutDir();
  if (!dir) return defaultShow();
  auto text = core::fs::readFile(*dir / "show.json");
  if (!text) return defaultShow();
  auto s = core::json::decode<PlayShow>(*text);
  if (!s || s->Output.W == 0) return defaultShow();
  // Replacement ids made here exist in memory until the show is saved; another load of the same
  // file draws different ones.
  return tidyShow(std::move(*s));
}

// The temporary file lies in the same folder because a rename replaces its target in one step only
// within one file system. Its name is fixed, so two saves must not run at once.
core::Result<> saveShow(const PlayShow& s) {
  auto dir = playoutDir();
  if (!dir) return std::unexpected(dir.error());
  if (auto r = core::fs::makeDirs(*dir, stdfs::perms(0755)); !r) return r;
  auto text = core::json::dump(toJSON(s), 1);
  if (!text) return std::unexpected(text.error());
  stdfs::path tmp = *dir / "show.json.tmp", path = *dir / "show.json";
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return core::failf("open {}: {}", tmp.string(), std::strerror(errno));
  // The mode given to open is narrowed by the umask and ignored for a leftover temporary file, so
  // it is set again: under umask 077 the file would otherwise get 0600.
  bool ok = ::fchmod(fd, 0644) == 0 && core::proc::writeFull(fd, text->data(), text->size());
  int err = errno;
  // close stands first so that the descriptor is released even after a failed write; errno was
  // copied before because close may change it.
  ok = ::close(fd) == 0 && ok;
  if (!ok) {
    ::unlink(tmp.c_str());
    return core::failf("write {}: {}", tmp.string(), std::strerror(err ? err : EIO));
  }
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    err = errno;
    ::unlink(tmp.c_str());
    return core::failf("rename {} {}: {}", tmp.string(), path.string(), std::strerror(err));
  }
  return {};
}

void saveShowOrWarn(const PlayShow& s) {
  if (auto r = saveShow(s); !r) app::logf(app::kWarn, "Playout: couldn't save the show: {}", r.error().message);
}

}  // namespace playout

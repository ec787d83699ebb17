/*
 * Checks a support request and assembles the plain-text report from it and from the program's
 * current state. readSupportReq has to accept the body first; supportReport then appends its
 * sections in a fixed order to one string, with small helpers supplying times, system details,
 * page state and logs. What can't be obtained is left out or replaced by a short placeholder, so
 * building a report has no error result.
 */
#include "online/support_report.h"

#include <sys/utsname.h>

#include <chrono>
#include <ctime>
#include <fstream>

#include <fmt/format.h>

#include "app/diag.h"
#include "app/paths.h"
#include "app/settings.h"
#include "app/startup.h"
#include "core/fs.h"
#include "core/json.h"
#include "core/text.h"
#include "online/words.h"

namespace online {

namespace {

constexpr size_t kNoteMax = 4000;
// In bytes: 1200 KiB of this run's log and half as much, 600 KiB, of the previous one.
constexpr size_t kLogTail = 1228800;
constexpr size_t kPreviousLogTail = 614400;
constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

struct supportBody {
  std::string Note;
  std::string Email;
};
void fromJSON(const core::json::Reader& r, supportBody& b) {
  r("note", b.Note);
  r("email", b.Email);
}

// The cast matters where char is signed: bytes of non-ASCII text would be negative, and
// std::isspace is undefined for those.
bool emailChar(char c) { return c != '@' && !std::isspace(static_cast<unsigned char>(c)); }

std::tm localTime(std::time_t t) {
  std::tm tm{};
  // localtime_r fills the caller's own struct, where localtime would share a static one between
  // threads.
  localtime_r(&t, &tm);
  return tm;
}

// "6:09 am" or, with seconds, "6:09:03 am".
std::string clock12(const std::tm& tm, bool seconds) {
  // Hours 0 and 12 both show as 12: 0:05 becomes "12:05 am", 12:05 "12:05 pm" and 13:05 "1:05 pm".
  int h = tm.tm_hour % 12 == 0 ? 12 : tm.tm_hour % 12;
  std::string s = fmt::format("{}:{:02d}", h, tm.tm_min);
  if (seconds) s += fmt::format(":{:02d}", tm.tm_sec);
  return s + (tm.tm_hour < 12 ? " am" : " pm");
}

// "28 Dec 2026"
std::string dayMonthYear(const std::tm& tm) {
  return fmt::format("{} {} {}", tm.tm_mday, kMonths[tm.tm_mon], tm.tm_year + 1900);
}

// Local time with its zone, such as "Mon 28 Dec 2026, 6:09:03 am CET (05:09 UTC)". The bracketed
// part is left out when the local offset is already zero.
std::string madeLine(std::time_t now) {
  std::tm tm = localTime(now);
  std::string s = fmt::format("{} {}, {} {}", kDays[tm.tm_wday], dayMonthYear(tm), clock12(tm, true), tm.tm_zone);
  if (tm.tm_gmtoff != 0) {
    std::tm utc{};
    gmtime_r(&now, &utc);
    s += fmt::format(" ({:02d}:{:02d} UTC)", utc.tm_hour, utc.tm_min);
  }
  return s;
}

// The distribution's name and the kernel: "Debian GNU/Linux 12 (bookworm), Linux 6.1.0".
std::string osVersion() {
  std::string name;
  if (auto text = core::fs::readBounded("/etc/os-release", 64 << 10)) {
    for (const auto& line : core::splitLines(*text)) {
      if (!line.starts_with("PRETTY_NAME=")) continue;
      // 12 is the length of "PRETTY_NAME=". There is no break, so a later line with this key
      // replaces an earlier one.
      name = line.substr(12);
      // Quotes come off only as a matching pair; the size test keeps a lone quote from being taken
      // for both ends.
      if (name.size() >= 2 && (name.front() == '"' || name.front() == '\'') && name.back() == name.front())
        name = name.substr(1, name.size() - 2);
    }
  }
  utsname u{};
  std::string kernel = ::uname(&u) == 0 ? fmt::format("{} {}", u.sysname, u.release) : "Linux";
  return name.empty() ? kernel : name + ", " + kernel;
}

struct reportWriter {
  std::string out;
  void line(std::string_view text) { (out += text) += '\n'; }
  // Skips an empty value, so callers pass optional texts such as the update errors without testing
  // them. The label and its colon fill 16 columns and a space follows, which lines the values up.
  void labelled(std::string_view label, std::string_view value) {
    if (!value.empty()) out += fmt::format("{:<16} {}\n", std::string(label) + ":", value);
  }
  void heading(std::string_view title) { out += fmt::format("\n== {} ==\n", title); }
};

// Re-indents the page's JSON by two spaces for reading. Text that won't parse or print again goes
// in as it came, so a malformed state still shows in the report.
std::string pageState(const std::optional<std::string>& page) {
  if (!page) return "(not sent)\n";
  auto v = core::json::parse(*page);
  if (v) {
    if (auto text = core::json::dump(*v, 2)) return *text + "\n";
  }
  return *page + "\n";
}

// This run's log: the file's tail, else the lines held in memory.
std::string thisRunLog() {
  if (auto dir = app::logDir()) {
    std::string tail = tailFile(*dir / "lumastrider.log", kLogTail);
    if (!tail.empty()) return tail;
  }
  std::string lines;
  for (const auto& l : app::theLog().all()) lines += app::fmtLogLine(l);
  if (lines.size() <= kLogTail) return lines;
  // Keeps the newest kLogTail bytes; the ellipsis line marks that older text was dropped.
  return "\u2026\n" + lines.substr(lines.size() - kLogTail);
}

std::string previousRunLog() {
  if (auto dir = app::logDir()) {
    std::string tail = tailFile(*dir / "lumastrider-previous.log", kPreviousLogTail);
    // A missing, unreadable or empty file ends the same way, as "(none)".
    if (!tail.empty()) return tail;
  }
  return "(none)\n";
}

}  // namespace

// Splits at the first "@", so a second one lands in the host part and is refused there by
// emailChar. The dot search skips the host's first and last characters: "b.co" passes, while ".co"
// and "b." don't.
bool plausibleEmail(std::string_view e) {
  size_t at = e.find('@');
  if (at == 0 || at == std::string_view::npos) return false;
  std::string_view name = e.substr(0, at), host = e.substr(at + 1);
  for (char c : name)
    if (!emailChar(c)) return false;
  for (char c : host)
    if (!emailChar(c)) return false;
  // Some dot with a character on either side.
  for (size_t i = 1; i + 1 < host.size(); ++i)
    if (host[i] == '.') return true;
  return false;
}

core::Result<supportReq> readSupportReq(std::string_view body) {
  auto b = core::json::decode<supportBody>(body);
  if (!b) return std::unexpected(b.error());
  supportReq q;
  // Trimming comes before the cut, so surrounding white space doesn't use up the 4000 bytes.
  q.note = std::string(core::utf8Cut(core::jsTrim(b->Note), kNoteMax));
  q.email = std::string(core::jsTrim(b->Email));
  if (!q.email.empty() && !plausibleEmail(q.email))
    return core::fail("that email address doesn't look right. Check it, or leave it blank");
  // The page's state is taken as raw text rather than decoded, so its form can change without
  // changes here. A JSON null counts as not sent.
  if (auto page = core::json::rawMember(body, "page"); page && *page != "null") q.page = std::string(*page);
  return q;
}

std::string tailFile(const std::filesystem::path& path, size_t limit) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::error_code ec;
  auto size = std::filesystem::file_size(path, ec);
  if (ec) return {};
  // A 2000000-byte file with a limit of 1228800 gives a skip of 771200; a file within the limit
  // gives 0 and is read whole.
  size_t skip = size > limit ? size - limit : 0;
  if (!in.seekg(std::streamoff(skip))) return {};
  std::string text(std::min<size_t>(size, limit), '\0');
  in.read(text.data(), std::streamsize(text.size()));
  // The log may shrink between the size query and the read, so the text is cut to what was really
  // read.
  text.resize(size_t(in.gcount()));
  if (skip == 0) return text;
  // The skip usually lands inside a line, so everything through the first newline goes. If the
  // tail has no newline, only the note remains.
  size_t cut = text.find('\n');
  text.erase(0, cut == std::string::npos ? text.size() : cut + 1);
  return fmt::format("\u2026 (the first {} left out)\n", humanBytes(int64_t(skip))) + text;
}

std::string supportReport(app::app& a, const supportReq& q) {
  const auto& s = app::settings();
  reportWriter w;
  w.line("Lumastrider support log");
  w.labelled("Made", madeLine(std::time(nullptr)));
  w.line("");
  w.line("What happened:");
  w.line(q.note.empty() ? "(nothing written)" : q.note);
  if (!q.email.empty()) {
    w.line("");
    w.labelled("Reply to", q.email);
  }

  w.heading("This computer");
  w.labelled("App", fmt::format("{} {} ({}/{})", app::kProduct, s.version, app::kOS, app::kArch));
  w.labelled("System", osVersion());
  w.labelled("Computer", hostName());
  if (const auto& exe = app::exePath()) w.labelled("App file", exe->string());
  w.labelled("FFmpeg", a.ffmpeg);
  if (a.ffmpegHap != a.ffmpeg) w.labelled("FFmpeg for HAP", a.ffmpegHap);
  auto open = std::chrono::round<std::chrono::seconds>(app::clock::now() - a.started);
  w.labelled("Open for", core::goDuration(open));
  w.labelled("Window", a.window.load() ? "its own window" : "a browser window");
  if (a.jobRunning()) w.labelled("Right now", "making videos");

  w.heading("Updates and venue list");
  // One snapshot feeds the whole section, so its lines agree with each other even if a download
  // moves on meanwhile.
  app::feedStatus f = a.feed.snapshot();
  w.labelled("Venue list", fmt::format("version {}", f.VenuesRev));
  if (f.Checked != 0) {
    // Checked is in milliseconds since the epoch, with 0 for no check yet; time_t needs seconds.
    std::tm tm = localTime(std::time_t(f.Checked / 1000));
    w.labelled("Last checked", dayMonthYear(tm) + ", " + clock12(tm, false));
  }
  w.labelled("Check error", f.CheckError);
  if (f.Update) {
    w.labelled("Update", "version " + f.Update->V +
                             (f.UpdateReady ? std::string(", downloaded and ready to install")
                                            : fmt::format(", downloading ({:.0f}%)", f.UpdatePct * 100)));
  }
  w.labelled("Update error", f.UpdateError);
  w.labelled("Updated from", f.Updated);

  w.heading("The window: settings, ticked screens and the video");
  w.out += pageState(q.page);
  w.heading("Log: this time Lumastrider opened");
  w.out += thisRunLog();
  w.heading("Log: the time before");
  w.out += previousRunLog();
  return w.out;
}

}  // namespace online

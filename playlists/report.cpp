/*
 * Builds the proof-of-play report of a playlist as a CSV of plays, a summary PDF and a PDF for
 * each sponsor. playlistReport is the way in: it reads the request, plans the playlist and loads
 * the logged plays unless the schedule is asked for. reportRows turns either source into the same
 * playRow list, so all that follows works alike for both. writeReports writes the rows as CSV and
 * passes them through tallies for the PDFs. The logged flag travels along so that each file can
 * tell its source.
 */
#include "playlists/report.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "app/diag.h"
#include "core/fs.h"
#include "core/text.h"
#include "playlists/body.h"
#include "playlists/csv.h"
#include "playlists/files.h"
#include "playlists/plan.h"
#include "playlists/report_pdf.h"
#include "screens/safename.h"

namespace playlists {

namespace stdfs = std::filesystem;
namespace chr = std::chrono;

namespace {

template <class T>
void addOnce(std::vector<T>& list, const T& x) {
  // Searches the whole list, which suits short lists and keeps the order in which values were
  // first seen.
  if (std::find(list.begin(), list.end(), x) == list.end()) list.push_back(x);
}

std::string joined(const std::vector<std::string>& parts, std::string_view sep) {
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) out += sep;
    out += parts[i];
  }
  return out;
}

double seconds(timePoint::duration d) { return chr::duration<double>(d).count(); }

struct reportReq {
  playlists::Playlist Playlist;
  bool Schedule = false;
};
void fromJSON(const core::json::Reader& r, reportReq& b) {
  r("playlist", b.Playlist);
  r("schedule", b.Schedule);
}

}  // namespace

const PlaylistSponsor* sponsorOf(const Playlist& p, std::string_view id, std::string_view name) {
  for (const auto& s : p.Sponsors)
    if (s.ID == id) return &s;
  for (const auto& s : p.Sponsors)
    if (core::equalFold(s.Name, name)) return &s;
  return nullptr;
}

// Makes one row per booked spot, in playlist order. Each row lists all the playlist's screens,
// while its files are only those set for these screens, so one video shared by three screens
// appears once.
std::vector<playRow> scheduleRows(const playlistPlan& plan) {
  const Playlist& p = plan.Playlist;
  std::vector<std::string> screens;
  for (const auto& sc : p.Screens) screens.push_back(sc.Name);
  std::vector<playRow> rows;
  for (const auto& q : p.Periods) {
    for (const auto& s : q.Spots) {
      playRow r;
      r.Sponsor = s.Sponsor;
      r.Name = s.Name;
      r.Period = q.Name;
      r.InPeriod = s.At;
      r.Seconds = s.Seconds;
      r.Screens = screens;
      r.Cut = s.Cut;
      r.At = spotClock(p, q, s.At);
      for (const auto& sc : p.Screens)
        if (auto f = s.Files.find(sc.Name); f != s.Files.end() && !f->second.empty())
          addOnce(r.Files, baseName(f->second));
      rows.push_back(std::move(r));
    }
  }
  return rows;
}

std::vector<playRow> loggedRows(const playlistPlan& plan, std::vector<PlayRecord> records) {
  const Playlist& p = plan.Playlist;
  std::stable_sort(records.begin(), records.end(),
                   [](const PlayRecord& a, const PlayRecord& b) { return a.at->when < b.at->when; });
  std::map<std::string, timePoint> starts;
  // Without a kickoff in the playlist there is no clock time to measure from, so starts stays
  // empty and no logged row gets a time in its period.
  if (auto k = kickoff(p); k && !p.Match.Kickoff.empty()) {
    // Start is in minutes, hence the 60. Names are stored in lower case, and the lookup below must
    // do the same.
    for (const auto& q : p.Periods)
      if (auto start = addSeconds(*k, 60 * q.Start)) starts[core::unicodeLower(q.Name)] = *start;
  }

  std::vector<playRow> rows;
  std::map<std::string, size_t> latest;  // sponsor|period → its most recent row
  for (const auto& rec : records) {
    if (!rec.at) continue;
    timePoint at = rec.at->when;
    std::string key = rec.sponsor + "|" + rec.period;
    // Several screens showing one spot log it separately, so records of one sponsor and period
    // less than a second apart become one row. The distance is taken from the row's first record,
    // which doesn't move: after 15:00:00.0, a record at 15:00:00.4 joins, but one at 15:00:01.2
    // starts a new row.
    if (auto it = latest.find(key); it != latest.end() && std::fabs(seconds(at - *rows[it->second].At)) < 1) {
      playRow& r = rows[it->second];
      addOnce(r.Screens, rec.screen);
      if (!rec.file.empty()) addOnce(r.Files, baseName(rec.file));
      // The merged play counts once, with the longest time any screen showed it, and is cut if any
      // screen cut it.
      r.Seconds = std::max(r.Seconds, rec.seconds);
      r.Cut = r.Cut || rec.cut;
      continue;
    }
    playRow r;
    r.Sponsor = rec.sponsor;
    r.Period = rec.period;
    r.At = at;
    r.Name = rec.name.empty() ? rec.sponsor : rec.name;
    r.Seconds = rec.seconds;
    r.Cut = rec.cut;
    if (!rec.screen.empty()) r.Screens.push_back(rec.screen);
    if (!rec.file.empty()) r.Files.push_back(baseName(rec.file));
    // A play logged shortly before its period's start counts as 0 seconds in, not as a negative
    // time.
    if (auto s = starts.find(core::unicodeLower(rec.period)); s != starts.end())
      r.InPeriod = std::max(0.0, seconds(at - s->second));
    r.Logged = true;
    // Taken before the push, the size is the index the new row is about to get.
    latest[key] = rows.size();
    rows.push_back(std::move(r));
  }
  return rows;
}

std::pair<std::vector<playRow>, bool> reportRows(const playlistPlan& plan, const std::vector<PlayRecord>& records) {
  // An empty log falls back to the schedule, and the flag then says false even though the log was
  // asked for.
  if (!records.empty()) return {loggedRows(plan, records), true};
  return {scheduleRows(plan), false};
}

std::vector<reportTally> tallies(const std::vector<playRow>& rows, const playlistPlan& plan) {
  const Playlist& p = plan.Playlist;
  std::vector<reportTally> out;
  // Holds indexes, not pointers, because out can still grow and move its elements.
  std::map<std::string, size_t> byID;
  for (const auto& s : p.Sponsors) {
    reportTally t;
    t.Name = s.Name;
    t.Client = s.Client;
    byID[s.ID] = out.size();
    out.push_back(std::move(t));
  }
  for (const auto& q : p.Periods) {
    for (const auto& s : q.Spots) {
      auto it = byID.find(s.Sponsor);
      // A spot whose sponsor isn't in the playlist adds nothing to the scheduled counts, though
      // its row can still get a tally below.
      if (s.Sponsor.empty() || it == byID.end()) continue;
      reportTally& t = out[it->second];
      t.Scheduled++;
      t.ScheduledSecs += s.Seconds;
      t.ScheduledBy[q.Name]++;
    }
  }
  // Finds each row's tally by the playlist's sponsor first, then by an unknown sponsor ID seen
  // earlier, and otherwise opens a new tally under the row's name. Plays by sponsors no longer in
  // the playlist are thus still reported, after the known ones.
  for (const auto& r : rows) {
    size_t k;
    if (const PlaylistSponsor* s = sponsorOf(p, r.Sponsor, r.Name)) {
      k = byID.at(s->ID);
    } else if (auto it = byID.find(r.Sponsor); it != byID.end()) {
      k = it->second;
    } else {
      reportTally t;
      t.Name = r.Name;
      k = byID[r.Sponsor] = out.size();
      out.push_back(std::move(t));
    }
    // Bound only now, since the push above may move the elements.
    reportTally& t = out[k];
    t.Played++;
    t.PlayedSecs += r.Seconds;
    t.PlayedBy[r.Period]++;
    t.PlayedSecsBy[r.Period] += r.Seconds;
    if (r.Cut) t.Cut++;
    for (const auto& sc : r.Screens) addOnce(t.ScreensPlayedOn, sc);
    t.Rows.push_back(r);
  }
  return out;
}

std::string playsCSV(const Playlist& p, const std::vector<playRow>& rows, bool logged) {
  std::string out = csvRecord({"Match", "Date", "Venue", "Sponsor", "Client", "Period", "Clock time", "Time in period",
                               "Seconds on screen", "Screens", "Cut short", "Video", "Source"});
  const char* source = logged ? "Logged by the player" : "Schedule (not logged)";
  for (const auto& r : rows) {
    const PlaylistSponsor* s = sponsorOf(p, r.Sponsor, r.Name);
    // The cells must keep the order of the header above. Clock and period times stay blank when
    // unknown, and seconds are rounded to tenths: 7.46 becomes 7.5.
    out += csvRecord({p.Match.Name, p.Match.Date, p.Match.Venue, r.Name, s ? s->Client : "", r.Period,
                      r.At ? localClock(*r.At) : "", r.InPeriod >= 0 ? matchTime(r.InPeriod) : "",
                      core::fmtNum(std::round(r.Seconds * 10) / 10), joined(r.Screens, "; "), r.Cut ? "yes" : "",
                      joined(r.Files, "; "), source});
  }
  return out;
}

core::Result<std::vector<stdfs::path>> writeReports(const std::vector<playRow>& rows, bool logged,
                                                    const stdfs::path& folder, const playlistPlan& plan) {
  if (auto made = core::fs::makeDirs(folder); !made)
    return core::failf("can’t make the folder {}: {}", folder.string(), made.error().message);
  const std::string base = title(plan.Playlist) + " proof of play";
  std::vector<stdfs::path> written;
  // Adds a path only once its file is written. The first failure ends the report, and files
  // written before it stay in the folder.
  auto write = [&](const std::string& name, const std::string& data) -> core::Result<> {
    stdfs::path path = folder / name;
    if (auto w = core::fs::atomicWrite(path, data); !w) return w;
    written.push_back(path);
    return {};
  };

  if (auto w = write(base + ".csv", playsCSV(plan.Playlist, rows, logged)); !w) return std::unexpected(w.error());
  const auto all = tallies(rows, plan);
  const std::string summary = base + " - all sponsors.pdf";
  if (auto w = write(summary, summaryReport(all, logged, plan)); !w) return std::unexpected(w.error());

  // Sponsors whose names give the same file name (or the summary's) get " (2)" and on.
  std::set<std::string> used = {summary};
  for (const auto& t : all) {
    // A sponsor with nothing played or booked gets no PDF of its own but is still passed to the
    // summary.
    if (t.Played <= 0 && t.Scheduled <= 0) continue;
    std::string stem = base + " - " + screens::safeName(t.Name);
    std::string name = stem + ".pdf";
    for (int n = 2; used.count(name); ++n) name = stem + " (" + std::to_string(n) + ").pdf";
    used.insert(name);
    if (auto w = write(name, sponsorReport(t, logged, plan)); !w) return std::unexpected(w.error());
  }
  return written;
}

core::Result<core::json::Value> playlistReport(std::string_view body) {
  auto v = readBodyValue(body);
  if (!v) return std::unexpected(v.error());
  reportReq req;
  try {
    // A null body leaves the request at its defaults. Reading may throw on values of the wrong
    // type, and the catch turns that into an ordinary failure.
    if (!v->is_null()) core::json::read(*v, req);
  } catch (const std::exception& e) { return core::fail(e.what()); }
  const playlistPlan plan = planPlaylist(std::move(req.Playlist));
  std::vector<PlayRecord> records;
  if (!req.Schedule) {
    auto plays = readPlays(plan.Playlist.Match.Name, plan.Playlist.Match.Date, day(plan.Playlist));
    // A log that can't be read is an error; falling back to the schedule here would pass plans off
    // as a missing log.
    if (!plays) return std::unexpected(plays.error());
    records = std::move(*plays);
  }
  auto [rows, logged] = reportRows(plan, records);
  // Checked before any folder or file is made.
  if (rows.empty()) return core::fail("there’s nothing to report yet: book some spots first");
  const stdfs::path folder = playlistFolder(plan.Playlist) / "Proof of play";
  auto files = writeReports(rows, logged, folder, plan);
  if (!files) return std::unexpected(files.error());
  app::logf(app::kOk, "Proof of play for {}: {} files ({})", plan.Playlist.Match.Name, files->size(),
            logged ? "from the player’s log" : "from the schedule");
  std::vector<std::string> paths;
  for (const auto& f : *files) paths.push_back(f.string());
  // "plays" counts the log records before merging, so it can exceed the rows in the CSV, and it is
  // 0 for a report from the schedule.
  return core::json::Writer()
      .put("folder", folder.string())
      .put("files", paths)
      .put("logged", logged)
      .put("plays", records.size())
      .done();
}

}  // namespace playlists

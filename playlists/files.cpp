/*
 * Turns a planned playlist into files on disk and reads a playlist file back. Saving derives the
 * folder and both file names from the title, then writes the JSON and after it the schedule.
 * Loading checks the path, reads within the size limit, decodes, tests kind and version and
 * normalises last, so a caller gets either a normalised playlist or an error. No state is kept
 * between calls.
 */
#include "playlists/files.h"

#include "app/diag.h"
#include "app/paths.h"
#include "core/fs.h"
#include "core/json.h"
#include "core/text.h"
#include "jobs/batch_check.h"
#include "playlists/csv.h"
#include "playlists/matchday.h"

namespace playlists {

namespace stdfs = std::filesystem;

stdfs::path playlistsRoot() {
  stdfs::path docs = core::fs::userDocumentsDir();
  // Without a home folder the documents would land in the root folder.
  if (docs == stdfs::path("/Documents")) {
    // With an error code the lookup reports failure instead of throwing, and /tmp takes its place.
    std::error_code ec;
    stdfs::path tmp = stdfs::temp_directory_path(ec);
    docs = (ec ? stdfs::path("/tmp") : tmp) / "Documents";
  }
  return docs / "Lumastrider Playlists";
}

stdfs::path playlistFolder(const Playlist& p) { return playlistsRoot() / title(p); }

// Trailing slashes go first but a lone one is kept: "/a/b//" gives "b" and "///" gives "/".
std::string baseName(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  if (path.empty()) return ".";
  if (path == "/") return "/";
  size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string scheduleCSV(const playlistPlan& plan) {
  const Playlist& p = plan.Playlist;
  std::vector<std::string> head = {"Period", "Spot",    "Starts in period", "Clock time", "Sponsor",
                                   "Client", "Seconds", "Repeat to fill",   "Cut short"};
  // One column per screen, in the order in which the record loop below adds its files; the two
  // loops must stay in step.
  for (const auto& sc : p.Screens) head.push_back(sc.Name + " file");
  std::string out = csvRecord(head);

  // The client of an id: the last sponsor holding it.
  std::map<std::string_view, std::string_view> clients;
  for (const auto& s : p.Sponsors) clients[s.ID] = s.Client;

  for (const auto& q : p.Periods) {
    for (size_t n = 0; n < q.Spots.size(); ++n) {
      const PlaylistSpot& s = q.Spots[n];
      // Empty when the match has no readable date or kick-off; the column is then left blank.
      auto clock = spotClock(p, q, s.At);
      auto client = clients.find(s.Sponsor);
      std::vector<std::string> rec = {q.Name,
                                      std::to_string(n + 1),
                                      matchTime(s.At),
                                      clock ? localClock(*clock) : "",
                                      s.Name,
                                      client == clients.end() ? "" : std::string(client->second),
                                      core::fmtNum(s.Seconds),
                                      s.Fill ? "yes" : "",
                                      s.Cut ? "yes" : ""};
      for (const auto& sc : p.Screens) {
        auto f = s.Files.find(sc.Name);
        // A screen without a file for this spot still adds an empty field, or the columns after it
        // would shift left.
        rec.push_back(f == s.Files.end() || f->second.empty() ? "" : baseName(f->second));
      }
      out += csvRecord(rec);
    }
  }
  return out;
}

core::Result<> writeSchedule(const stdfs::path& path, const playlistPlan& plan) {
  return core::fs::atomicWrite(path, scheduleCSV(plan));
}

core::Result<savedPlaylist> savePlaylist(const playlistPlan& plan) {
  savedPlaylist out;
  out.folder = playlistFolder(plan.Playlist);
  if (auto made = core::fs::makeDirs(out.folder); !made)
    return core::failf("can’t make the folder {}: {}", out.folder.string(), made.error().message);
  std::string t = title(plan.Playlist);
  stdfs::path file = out.folder / (t + ".lsplaylist");
  stdfs::path schedule = out.folder / (t + " schedule.csv");

  // The text is made before either file is written, so a playlist that can't be dumped leaves
  // earlier files as they were.
  auto text = core::json::dump(toJSON(plan.Playlist), 2);
  if (!text) return std::unexpected(text.error());
  if (auto w = core::fs::atomicWrite(file, *text); !w) return std::unexpected(w.error());
  if (auto w = writeSchedule(schedule, plan); !w) return std::unexpected(w.error());
  app::logf(app::kOk, "Saved the playlist {} and {}", file.filename().string(), schedule.filename().string());
  out.files = {file, schedule};
  return out;
}

core::Result<Playlist> loadPlaylist(std::string_view sent) {
  auto path = app::requestPath(jobs::trimPath(sent));
  if (!path) return std::unexpected(path.error());
  auto text = core::fs::readBounded(*path, kMaxPlaylistBytes);
  if (!text) return std::unexpected(text.error());
  std::string name = baseName(sent);
  auto p = core::json::decode<Playlist>(*text);
  if (!p) return core::failf("{} isn’t a Lumastrider playlist: {}", name, p.error().message);
  // An empty kind is let through; a different one marks another program's file.
  if (!p->Kind.empty() && p->Kind != kPlaylistKind) return core::failf("{} isn’t a Lumastrider playlist", name);
  // Tested before normalise, so a newer format is turned away and not reshaped by rules that don't
  // know it.
  if (p->Version >= 2) return core::failf("{} was saved by a newer Lumastrider. Update the app to open it", name);
  normalise(*p);
  return p;
}

}  // namespace playlists

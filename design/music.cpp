/*
 * Takes a music track in as an upload or as a path on disk, analyses it, and serves its bytes back
 * to the page. An upload is hashed while it goes to a temporary file, renamed to a free name in
 * the music folder, then passed to musicRead, which musicOpen also uses. musicRead decodes the
 * track unless cache_ already holds that version, and what it stores there is also the list of
 * paths musicFile agrees to serve. So a track has to be added or opened before it can be played.
 */
#include "design/music.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>

#include <fmt/format.h>

#include "app/diag.h"
#include "app/paths.h"
#include "app/serve_file.h"
#include "core/crypto.h"
#include "core/fs.h"
#include "core/proc.h"
#include "core/text.h"
#include "design/analyser.h"
#include "design/body.h"
#include "design/fed_process.h"
#include "design/folders.h"
#include "design/music_decode.h"
#include "design/stall_limit.h"
#include "design/wav_markers.h"
#include "media/probe.h"
#include "screens/safename.h"

namespace design {

namespace {

namespace stdfs = std::filesystem;
using namespace std::chrono_literals;

constexpr auto kAnalysisLimit = 600s;

std::string fileName(const std::string& path) { return stdfs::path(path).filename().string(); }

// Returns ffmpeg's text with the input named as the user knows it: ffmpeg quotes the
// "file:" form the program hands it.
std::string plainPaths(std::string text, const std::string& path) {
  // The prefix is cut off by length, so ffmpegInput has to return the "file:" form here.
  // "file:/m/a.mp3: Invalid data" becomes "/m/a.mp3: Invalid data"; moving on by the length of
  // plain keeps the replaced text from being searched again.
  const std::string given = media::ffmpegInput(path);
  const std::string_view plain = std::string_view(given).substr(std::string_view("file:").size());
  for (size_t at = 0; (at = text.find(given, at)) != std::string::npos; at += plain.size())
    text.replace(at, given.size(), plain);
  return text;
}

// Removes a file on every way out unless it was renamed away.
struct tempFile {
  // An empty path turns the unlink off and -1 the close, so whoever renames or closes the file has
  // to reset the matching field.
  std::string path;
  int fd = -1;
  ~tempFile() {
    if (fd >= 0) ::close(fd);
    if (!path.empty()) ::unlink(path.c_str());
  }
};

struct openBody {
  std::string Path;
};
void fromJSON(const core::json::Reader& r, openBody& b) { r("path", b.Path); }

}  // namespace

std::string musicFolder() {
  std::string designs = defaultDesignFolder();
  return designs.empty() ? "" : (stdfs::path(designs) / "Music").string();
}

bool sameHash(const std::string& path, const std::string& digest) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  core::sha256Stream h;
  std::vector<char> buf(1 << 20);
  ssize_t n;
  // An interrupted read is tried again. The loop ends with n at 0 at the end of the file and below
  // 0 on an error, which counts as no match.
  while ((n = ::read(fd, buf.data(), buf.size())) > 0 || (n < 0 && errno == EINTR)) {
    if (n > 0) h.update(std::string_view(buf.data(), size_t(n)));
  }
  ::close(fd);
  return n == 0 && h.hexDigest() == digest;
}

std::string candidateName(const std::string& name, int k) {
  if (k == 1) return name;
  size_t dot = name.rfind('.');
  // A slash after the last dot means that the dot is part of a folder name, so the number goes at
  // the very end: "a.b/c" with k = 2 gives "a.b/c (2)".
  if (dot == std::string::npos || name.find_first_of("/\\", dot) != std::string::npos) dot = name.size();
  return fmt::format("{} ({}){}", name.substr(0, dot), k, name.substr(dot));
}

core::Result<musicInfo> musicLibrary::musicRead(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return core::failf("stat {}: {}", path, std::strerror(errno));
  const std::string key =
      fmt::format("{}|{}|{}", path, int64_t(st.st_size), int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec);
  {
    std::lock_guard lock(mu_);
    // The lock is let go before the decode, so other tracks can be looked up meanwhile; two first
    // reads of one file at once each decode it.
    if (auto it = cache_.find(key); it != cache_.end()) return it->second;
  }

  const auto began = std::chrono::steady_clock::now();
  std::stop_source limitStop;
  stallLimit limit(limitStop, kAnalysisLimit, kAnalysisLimit);
  const std::stop_token stop = limitStop.get_token();
  const std::string name = fileName(path);

  const trackSound sound = decodeTrack(stop, a_.ffmpeg, path);
  const pcmEnd& end = sound.end;
  const bool failed = !end.exit || !end.exit->ok();
  // Only an analysis with no frames is refused. A decode that failed or was stopped partway keeps
  // what it gave until then.
  if (sound.an.flux.empty()) {
    if (failed) {
      std::string why = end.exit ? exitText(*end.exit) : end.exit.error().message;
      return core::failf("can't read the music {}: {}", name, plainPaths(lastLine(end.errors, why), path));
    }
    return core::failf("{} has no sound in it", name);
  }

  musicInfo info = sound.an.result();
  info.path = path;
  info.name = name;
  info.ltc = sound.ltc;
  if (core::asciiLower(stdfs::path(path).extension().string()) == ".wav") info.marks = wavMarkers(path);
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  app::logf(app::kOk, "Designer: read the music {} ({:.1f} s, {:.1f} BPM, {} beats{}) in {}", name, info.dur, info.bpm,
            info.beats.size(), info.ltc ? ", timecode from " + info.ltc->start : "",
            core::goDuration(std::round(took * 10) / 10));
  std::lock_guard lock(mu_);
  cache_[key] = info;
  return info;
}

core::Result<core::json::Value> musicLibrary::musicAdd(const app::Request& req) {
  std::string name = screens::safeName(req.query("name"));
  if (name.empty()) name = "Music";
  const std::string folder = musicFolder();
  if (auto r = makeFolder(folder); !r) return std::unexpected(r.error());

  // ".adding-" and this process's temporary marker, so a later run can remove what a
  // crash left (removeDeadTemps); those of dead runs go now.
  const stdfs::path adding = stdfs::path(folder) / ".adding-";
  core::fs::removeDeadSiblings(adding);
  tempFile tmp;
  tmp.path = core::fs::tempSibling(adding).string();
  tmp.fd = ::open(tmp.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (tmp.fd < 0) {
    int err = errno;
    tmp.path.clear();
    return core::failf("open {}: {}", folder, std::strerror(err));
  }
  core::sha256Stream hash;
  uint64_t size = 0;
  bool tooBig = false;
  int writeErr = 0;
  auto read = req.readBody(std::numeric_limits<size_t>::max(), [&](std::string_view p) {
    size += p.size();
    // Returning false ends the read. The size is tested before the write, so bytes past the limit
    // never reach the disk; exactly 2 GiB still passes.
    if (size > kMaxMusicBytes) return !(tooBig = true);
    hash.update(p);
    if (!core::proc::writeFull(tmp.fd, p.data(), p.size())) {
      writeErr = errno;
      return false;
    }
    return true;
  });
  if (tooBig) return core::fail("that file is empty or too big (2 GB at most)");
  if (writeErr) return core::failf("write {}: {}", tmp.path, std::strerror(writeErr));
  if (!read) return core::fail("the music didn't come through whole");
  if (size == 0) return core::fail("that file is empty or too big (2 GB at most)");
  // A write error can surface as late as close, so this comes before the rename. fd is reset
  // either way to keep the destructor from closing it twice.
  if (::close(tmp.fd) != 0) {
    tmp.fd = -1;
    return core::failf("close {}: {}", tmp.path, std::strerror(errno));
  }
  tmp.fd = -1;
  const std::string digest = hash.hexDigest();

  // The first free name; a name taken meanwhile is never replaced, and the same file
  // already there is taken as it is.
  for (int k = 1;; ++k) {
    const std::string candidate = (stdfs::path(folder) / candidateName(name, k)).string();
    // The kernel checks and renames in one step, so two uploads at once can't both take a name;
    // EEXIST leads on to the comparison below.
    if (::renameat2(AT_FDCWD, tmp.path.c_str(), AT_FDCWD, candidate.c_str(), RENAME_NOREPLACE) == 0) {
      tmp.path.clear();
      auto info = musicRead(candidate);
      if (info) return toJSON(*info);
      ::unlink(candidate.c_str());  // a refused upload leaves nothing behind
      return std::unexpected(info.error());
    }
    if (errno != EEXIST) return core::failf("rename {} {}: {}", tmp.path, candidate, std::strerror(errno));
    struct stat st;
    // The size is compared first to spare hashing a different file. On a match tmp.path is still
    // set, so the new copy is removed on return and the stored one is used.
    if (::stat(candidate.c_str(), &st) == 0 && uint64_t(st.st_size) == size && sameHash(candidate, digest)) {
      auto info = musicRead(candidate);
      if (!info) return std::unexpected(info.error());
      return toJSON(*info);
    }
  }
}

core::Result<core::json::Value> musicLibrary::musicOpen(const app::Request& req) {
  auto b = core::json::decode<openBody>(bodyUpTo(req));
  if (!b) return std::unexpected(b.error());
  const std::string& path = b->Path;
  if (!app::requestFile(path)) return core::failf("can't find the music {}; pick it again", fileName(path));
  auto info = musicRead(path);
  if (!info) return std::unexpected(info.error());
  return toJSON(*info);
}

void musicLibrary::musicFile(const app::Request& req, app::Response& res) {
  if (!a_.authorized(req)) return app::plainError(res, 403, "forbidden");
  const std::string path = req.query("path");
  bool known = false;
  {
    std::lock_guard lock(mu_);
    // Compares the path alone, not the size or time in the key, so a track changed since its
    // analysis is still found.
    for (const auto& [key, info] : cache_) known |= info.path == path;
  }
  if (!known) return app::plainError(res, 404, "not found");
  app::serveFile(req, res, path);
}

}  // namespace design

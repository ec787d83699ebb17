/*
 * Stores the page's settings as one JSON file and puts them back into the page. savePrefs reads,
 * decodes and filters a post, then hands it to writePrefs, which replaces the file whole under a
 * lock. withPrefs goes the other way without the lock, relying on the rename to show it either the
 * old file or the new one.
 */
#include "app/prefs.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#include "app/paths.h"
#include "core/fs.h"
#include "core/proc.h"

namespace app {

namespace {

std::mutex writeMu;  // one write of the file at a time: they share the ".new" name

// Returns the settings as they are stored and put into the page.
std::string encodePrefs(const prefsMap& settings) {
  // Texts only, so the dump can't fail.
  return core::json::dump(core::json::toValue(settings)).value_or("{}");
}

// The dot is part of the prefix and case counts: "mosaicor" and "LS.FROM" are both dropped.
bool kept(std::string_view key) { return key.starts_with("mosaicor.") || key == "ls.from"; }

core::Result<> writeThenRename(const std::filesystem::path& path, std::string_view data) {
  std::filesystem::path tmp = path;
  tmp += ".new";
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return core::failf("open {}: {}", tmp.string(), std::strerror(errno));
  bool ok = core::proc::writeFull(fd, data.data(), data.size());
  // Saved at once, because close may change errno.
  int err = errno;
  // A write error can surface only at close; an earlier error keeps its own code.
  if (::close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (!ok) return core::failf("write {}: {}", tmp.string(), std::strerror(err ? err : EIO));
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    return core::failf("rename {} {}: {}", tmp.string(), path.string(), std::strerror(errno));
  }
  return {};
}

}  // namespace

core::Result<std::filesystem::path> prefsPath() {
  auto dir = configDir();
  if (!dir) return std::unexpected(dir.error());
  return *dir / "page-settings.json";
}

core::Result<> writePrefs(const prefsMap& settings) {
  auto path = prefsPath();
  if (!path) return std::unexpected(path.error());
  std::string text = encodePrefs(settings);
  std::lock_guard lock(writeMu);
  if (auto r = core::fs::makeDirs(path->parent_path()); !r) return r;
  return writeThenRename(*path, text);
}

core::Result<core::json::Value> savePrefs(app& a, const Request& req) {
  std::string body;
  bool tooBig = false;
  // The sink enforces the limit itself, so readBody gets none. tooBig is tested before read, since
  // the refusal makes read fail too, with a less specific message.
  auto read = req.readBody(SIZE_MAX, [&](std::string_view part) {
    body.append(part);
    return !(tooBig = body.size() > kPrefsLimit);
  });
  if (tooBig) return core::fail("the page's settings are too big to keep");
  if (!read) return std::unexpected(read.error());
  auto posted = core::json::decode<prefsMap>(body);
  if (!posted) return std::unexpected(posted.error());
  std::erase_if(*posted, [](const auto& member) { return !kept(member.first); });
  if (auto r = writePrefs(*posted); !r) return std::unexpected(r.error());
  // Reached only once the file is written, so a failed post never releases the signal.
  a.prefsPosted.release();
  return core::json::Writer().put("ok", true).done();
}

std::string withPrefs(std::string_view page) {
  std::string out(page);
  auto path = prefsPath();
  if (!path) return out;
  auto text = core::fs::readFile(*path);
  if (!text) return out;
  auto stored = core::json::decode<prefsMap>(*text);
  if (!stored || stored->empty()) return out;
  size_t at = out.find(kPrefsPlaceholder);
  if (at == std::string::npos) return out;
  // The element's {} sits right before its closing tag.
  constexpr size_t kBraces = kPrefsPlaceholder.size() - std::string_view("{}</script>").size();
  // kBraces is 56 - 11 = 45, the offset of the two characters replaced. Encoding the decoded
  // settings again, rather than pasting the file's text, keeps "<" escaped however the file was
  // written.
  out.replace(at + kBraces, 2, encodePrefs(*stored));
  return out;
}

}  // namespace app

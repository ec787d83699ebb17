/*
 * Reads, writes and copies files, finds the user's folders and cleans up after processes that
 * died. Temporary names carry their writer's process id after a marker: atomicWrite and
 * tempSibling put it there, tempWriter reads it back, and the cleanup functions delete entries
 * whose process no longer runs. Functions that return a Result report failures with the path and
 * the system's message, while the cleanup functions ignore theirs.
 */
#include "core/fs.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <fmt/format.h>

#include "core/crypto.h"
#include "core/proc.h"

namespace core::fs {

// Writes a temporary file in the same folder and renames it over path, so a reader sees either the
// old content or the new, not a part. The same folder matters because rename can't cross file
// systems. Leftovers of dead writers to the same path are removed first.
Result<> atomicWrite(const stdfs::path& path, std::string_view data, stdfs::perms mode) {
  removeDeadSiblings(path);
  stdfs::path tmp = path;
  tmp += fmt::format("{}{}-{}", kTempMarker, ::getpid(), randomHex(6));
  // O_EXCL makes an existing file of that name an error instead of writing into it.
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
  if (fd < 0) return failf("open {}: {}", tmp.string(), std::strerror(errno));
  bool ok = proc::writeFull(fd, data.data(), data.size());
  int err = errno;
  // The data should reach the disk before the rename makes it visible. fsync stands first in the
  // condition, so it runs even after a failed write.
  ok = ::fsync(fd) == 0 && ok;
  ::close(fd);
  if (!ok) {
    ::unlink(tmp.c_str());
    return failf("write {}: {}", tmp.string(), std::strerror(err ? err : EIO));
  }
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    // Kept now, because unlink can change errno.
    err = errno;
    ::unlink(tmp.c_str());
    return failf("rename {} {}: {}", tmp.string(), path.string(), std::strerror(err));
  }
  return {};
}

// Creates the folders from the top down: "a/b/c" tries a, then a/b, then a/b/c. One that exists
// already is fine, and keeps its own mode.
Result<> makeDirs(const stdfs::path& dir, stdfs::perms mode) {
  stdfs::path p;
  for (const auto& part : dir) {
    p /= part;
    if (::mkdir(p.c_str(), static_cast<mode_t>(mode)) != 0 && errno != EEXIST)
      return failf("mkdir {}: {}", p.string(), std::strerror(errno));
  }
  return {};
}

Result<std::string> readFile(const stdfs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return failf("open {}: {}", path.string(), std::strerror(errno));
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) return failf("read {}: {}", path.string(), std::strerror(errno));
  return ss.str();
}

namespace {
// A byte count as a limit is written: "8 MB" for whole mebibytes, else bytes.
std::string limitText(size_t n) {
  constexpr size_t kMiB = size_t(1) << 20;
  return n % kMiB == 0 ? fmt::format("{} MB", n / kMiB) : fmt::format("{} bytes", n);
}
}  // namespace

Result<std::string> readBounded(const stdfs::path& path, size_t limit) {
  // Non-blocking, so that opening a pipe with no writer answers at once.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return failf("open {}: {}", path.string(), std::strerror(errno));
  // Closes the file on each of the returns below.
  struct fdCloser {
    int fd;
    ~fdCloser() { ::close(fd); }
  } closer{fd};
  struct stat st;
  if (::fstat(fd, &st) != 0) return failf("read {}: {}", path.string(), std::strerror(errno));
  // Asked of the open file, not of the path, so the answer holds for what is read even if the path
  // changes meanwhile.
  if (!S_ISREG(st.st_mode)) return failf("{} is not a file", path.string());
  auto tooBig = [&] { return failf("{} is too big to open (over {})", path.string(), limitText(limit)); };
  if (uint64_t(st.st_size) > limit) return tooBig();
  // The extra byte leaves room for the read that finds the end, so a file of the reported size
  // needs no second buffer.
  std::string out(size_t(st.st_size) + 1, '\0');
  size_t have = 0;
  for (;;) {
    if (have == out.size()) {
      if (have > limit) return tooBig();
      // Reached when the file holds more than its reported size. The buffer may grow to one byte
      // over the limit, and filling that byte proves the file too big. With a limit of 10000 and a
      // reported size of 0, it goes from 1 to 4098 to 10001.
      out.resize(std::min(limit + 1, have * 2 + 4096));
    }
    const ssize_t n = ::read(fd, out.data() + have, out.size() - have);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return failf("read {}: {}", path.string(), std::strerror(errno));
    if (n == 0) break;
    have += size_t(n);
  }
  if (have > limit) return tooBig();
  out.resize(have);
  return out;
}

stdfs::path homeDir() {
  // An empty HOME counts as unset. The password database comes next, and the root folder is the
  // last resort.
  if (const char* h = std::getenv("HOME"); h && *h) return h;
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return "/";
}

namespace {
stdfs::path fromEnv(const char* var, const char* fallback) {
  // Only an absolute path is taken; an unset, empty or relative value leads to the folder under
  // home.
  if (const char* v = std::getenv(var); v && *v == '/') return v;
  return homeDir() / fallback;
}
}  // namespace

stdfs::path userConfigDir() { return fromEnv("XDG_CONFIG_HOME", ".config"); }
stdfs::path userCacheDir() { return fromEnv("XDG_CACHE_HOME", ".cache"); }
stdfs::path userDocumentsDir() { return fromEnv("XDG_DOCUMENTS_DIR", "Documents"); }

Result<> copyFile(const stdfs::path& source, const stdfs::path& destination) {
  int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return failf("open {}: {}", source.string(), std::strerror(errno));
  int out = ::open(destination.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (out < 0) {
    int err = errno;
    ::close(in);
    return failf("open {}: {}", destination.string(), std::strerror(err));
  }
  static constexpr size_t kChunk = size_t(1) << 20;
  std::string buf(kChunk, '\0');
  Result<> r;
  while (true) {
    ssize_t n = ::read(in, buf.data(), kChunk);
    // A signal interrupted the read before any data came, so it is tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      r = failf("read {}: {}", source.string(), std::strerror(errno));
      break;
    }
    if (n == 0) break;
    if (!proc::writeFull(out, buf.data(), static_cast<size_t>(n))) {
      r = failf("write {}: {}", destination.string(), std::strerror(errno ? errno : EIO));
      break;
    }
  }
  ::close(in);
  // A write error can show up as late as close, so its result counts too, but an earlier error is
  // not replaced.
  if (::close(out) != 0 && r) r = failf("close {}: {}", destination.string(), std::strerror(errno));
  return r;
}

bool isRegularFile(const stdfs::path& path) {
  // stat follows links, so a link to a regular file counts as one.
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool sameFile(const stdfs::path& a, const stdfs::path& b) {
  struct stat sa, sb;
  // Device and inode together identify a file, so two hard links, or a link and its target, are
  // the same. If either path can't be read, the answer is false.
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

Result<stdfs::path> makeTempFile(std::string_view prefix, std::string_view suffix) {
  std::error_code ec;
  stdfs::path dir = stdfs::temp_directory_path(ec);
  if (ec) dir = "/tmp";
  std::string path = (dir / fmt::format("{}{}-XXXXXX{}", prefix, ::getpid(), suffix)).string();
  // mkostemps fills in the X's and needs the length of what follows them. It also creates the
  // file, which stays on disk, empty, for the caller.
  const int fd = ::mkostemps(path.data(), static_cast<int>(suffix.size()), O_CLOEXEC);
  if (fd < 0) return failf("can't make a temporary file in {}: {}", dir.string(), std::strerror(errno));
  ::close(fd);
  return stdfs::path(path);
}

// Only makes a name and creates nothing. The marker goes before the extension, so a temporary
// sibling of clip.mp4 still ends in .mp4.
stdfs::path tempSibling(const stdfs::path& file) {
  stdfs::path out = file;
  out.replace_filename(fmt::format("{}{}{}-{}{}", file.stem().string(), kTempMarker, ::getpid(), randomHex(6),
                                   file.extension().string()));
  return out;
}

// Reads the digits after the first marker, which must end in '-'. With the marker ".t",
// "a.t123-9f" gives 123, while "a.t123" gives 0, meaning no writer.
int tempWriter(std::string_view name, std::string_view marker) {
  size_t at = name.find(marker);
  if (at == std::string_view::npos) return 0;
  int pid = 0;
  size_t i = at + marker.size();
  // The bound stops after nine digits at the latest, before an int can overflow. A longer number
  // leaves a digit where '-' is expected and gives 0.
  for (; i < name.size() && name[i] >= '0' && name[i] <= '9' && pid < 100000000; ++i) pid = pid * 10 + (name[i] - '0');
  return i < name.size() && name[i] == '-' ? pid : 0;
}

namespace {
// Removes the regular file or the folder e (with what it holds) when pid is a process
// that no longer runs; returns whether it did.
bool removeIfDead(const stdfs::directory_entry& e, int pid) {
  std::error_code ec;
  // Links are left alone, since the type checks below would look at their target.
  if (pid <= 0 || proc::alive(pid) || e.is_symlink(ec)) return false;
  if (e.is_regular_file(ec)) return stdfs::remove(e.path(), ec);
  return e.is_directory(ec) && stdfs::remove_all(e.path(), ec) > 0;
}

bool removeDeadTemp(const stdfs::directory_entry& e, std::string_view marker) {
  return removeIfDead(e, tempWriter(e.path().filename().string(), marker));
}
}  // namespace

void removeDeadTemps(const stdfs::path& dir, std::string_view marker, bool deep) {
  std::error_code ec;
  if (deep) {
    // An entry just removed must not be entered. An error ends the walk quietly.
    for (stdfs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
      if (removeDeadTemp(*it, marker)) it.disable_recursion_pending();
  } else {
    for (stdfs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) removeDeadTemp(*it, marker);
  }
}

void removeDeadSiblings(const stdfs::path& file) {
  const std::string base = file.filename().string(), stem = file.stem().string(), ext = file.extension().string();
  // A bare file name has an empty parent, which can't be listed.
  const stdfs::path dir = file.has_parent_path() ? file.parent_path() : stdfs::path(".");
  std::error_code ec;
  for (stdfs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    std::string_view rest;
    if (name.starts_with(base) && std::string_view(name).substr(base.size()).starts_with(kTempMarker)) {
      rest = std::string_view(name).substr(base.size());  // atomicWrite's
    } else if (name.starts_with(stem) && name.ends_with(ext)) {
      rest = std::string_view(name).substr(stem.size());  // tempSibling's
    }
    std::error_code fileEc;
    // The marker must follow the matched part directly. For clip.mp4, a temporary file of
    // clip2.mp4 also starts with "clip", but its rest starts with "2", so it stays.
    if (rest.starts_with(kTempMarker) && it->is_regular_file(fileEc)) removeIfDead(*it, tempWriter(rest, kTempMarker));
  }
}

}  // namespace core::fs

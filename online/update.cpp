/*
 * Downloads a newer version, keeps it in the update folder until it can be installed, then swaps
 * it for the program's executable and starts that. fetchUpdate goes from an accepted offer through
 * download and unpacking to pending.json, which is written last and marks the update as complete.
 * installPendingUpdate and installNow read that file back, hash the executable again, swap it in,
 * clear the folder and relaunch, in that order. Progress and state reach the rest of the program
 * through the app's feed, and a process-wide lock lets one fetch run at a time.
 */
#include "online/update.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <mutex>
#include <thread>

#include "app/diag.h"
#include "app/lifecycle.h"
#include "app/paths.h"
#include "app/settings.h"
#include "core/crypto.h"
#include "core/fs.h"
#include "core/proc.h"
#include "core/text.h"
#include "online/offer.h"
#include "online/server.h"

// POSIX leaves this declaration to the program; relaunch copies the environment from it.
extern char** environ;

namespace online {

namespace {

using namespace std::chrono_literals;
namespace stdfs = std::filesystem;

// A descriptor closed when it goes out of scope.
struct fileFd {
  int fd = -1;
  explicit fileFd(int f) : fd(f) {}
  // A copy would close the same descriptor a second time.
  fileFd(const fileFd&) = delete;
  ~fileFd() {
    if (fd >= 0) ::close(fd);
  }
  // Closes now and returns the close's error.
  core::Result<> close() {
    if (fd < 0) return {};
    // Cleared before the close, so the destructor can't close a number that another thread has
    // been given since.
    int f = std::exchange(fd, -1);
    if (::close(f) != 0) return core::fail(std::strerror(errno));
    return {};
  }
};

// Takes the reason from errno, which a later failing call may overwrite.
core::Error sysError(const stdfs::path& path) { return {fmt::format("{}: {}", path.string(), std::strerror(errno))}; }

bool writeAll(int fd, std::string_view data) { return core::proc::writeFull(fd, data.data(), data.size()); }

// Counts a download's bytes and reports done / total at most every 300 ms, the first
// write at once.
class progressWriter {
 public:
  progressWriter(int64_t total, std::function<void(double)> report) : total_(total), report_(std::move(report)) {}
  void write(size_t n) {
    done_ += static_cast<int64_t>(n);
    auto now = std::chrono::steady_clock::now();
    if (last_ && now - *last_ <= 300ms) return;
    last_ = now;
    // A total of zero reports 0 instead of dividing by it. The last chunk may fall inside the 300
    // ms and go unreported; fetchUpdate sets the final 1 itself.
    report_(total_ > 0 ? static_cast<double>(done_) / static_cast<double>(total_) : 0);
  }

 private:
  int64_t total_;
  int64_t done_ = 0;
  std::optional<std::chrono::steady_clock::time_point> last_;
  std::function<void(double)> report_;
};

// Held by fetchUpdate for the whole of a download and taken with try_to_lock, so a second caller
// returns at once instead of queueing for the same work.
std::mutex& updateLock() {
  static std::mutex m;
  return m;
}

struct errorReply {
  std::string error;
};
void fromJSON(const core::json::Reader& r, errorReply& e) { r("error", e.error); }

std::string unpackedName(const std::string& version) { return fmt::format("{}-{}", app::kProduct, version); }

// Reads in 64 KiB pieces, so memory use doesn't grow with the file. The result is the SHA-256 as
// 64 hex digits, the form BinHash is stored in.
core::Result<std::string> fileHash(const stdfs::path& path) {
  fileFd in(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.fd < 0) return std::unexpected(sysError(path));
  core::sha256Stream digest;
  char buf[1 << 16];
  for (;;) {
    ssize_t n = ::read(in.fd, buf, sizeof buf);
    // A signal may interrupt the read before any data arrives; that is no failure, so it is tried
    // again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::unexpected(sysError(path));
    if (n == 0) return digest.hexDigest();
    digest.update(std::string_view(buf, static_cast<size_t>(n)));
  }
}

// Hashes the pending executable again just before it is swapped in: a damaged or
// half-replaced update folder is not installed.
core::Result<> checkBin(const app::updateInfo& pending) {
  auto hash = fileHash(pending.Bin);
  if (!hash) return std::unexpected(hash.error());
  if (*hash != pending.BinHash) return core::fail("the downloaded update was damaged, so it wasn't installed");
  return {};
}

// The download proper, once the update folder is fresh: fetches the gzip file into
// "download.gz" and checks it against the offer's size and hash.
core::Result<> download(app::app& a, const app::updateInfo& offer, const stdfs::path& gz) {
  auto request = core::json::Writer().put("platform", offer.P).put("v", offer.V).done();
  auto body = core::json::dump(request);
  if (!body) return std::unexpected(body.error());

  fileFd out(::open(gz.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (out.fd < 0) return std::unexpected(sysError(gz));
  core::sha256Stream digest;
  progressWriter progress(offer.Z, [&a](double pct) { a.feed.set([pct](app::feedStatus& f) { f.UpdatePct = pct; }); });
  const uint64_t limit = static_cast<uint64_t>(offer.Z) + 1;  // one more shows a longer file
  uint64_t copied = 0;
  bool writeFailed = false;
  std::string refusal;  // the body of an answer other than 200, at most 64 KiB

  auto client = updateClient();
  auto answer =
      serviceLink().serverPost(client, "/api/update/file", *body, [&](const httpAnswer& head, std::string_view chunk) {
        // A refusal's body goes to memory, not to the file, so its error text can be shown later.
        // Returning false once the cap is reached ends the transfer.
        if (head.status != 200) {
          size_t take = std::min(chunk.size(), (64u << 10) - refusal.size());
          refusal.append(chunk.substr(0, take));
          return take == chunk.size();
        }
        // With an offer of 1000 bytes the limit is 1001. A 1200-byte answer is stopped after 1001,
        // and the size check below then fails; a correct one ends at 1000 without reaching the
        // limit.
        size_t take = std::min<uint64_t>(chunk.size(), limit - copied);
        if (!writeAll(out.fd, chunk.substr(0, take))) {
          writeFailed = true;
          return false;
        }
        // The digest takes the same bytes that were just written, so it describes the file without
        // reading it back.
        digest.update(chunk.substr(0, take));
        progress.write(take);
        copied += take;
        return copied < limit;
      });
  if (!answer || answer->status != 200) {
    // Nothing of the update came: no file stays behind.
    (void)out.close();
    std::error_code ec;
    stdfs::remove(gz, ec);
  }
  if (!answer) return core::fail("couldn't download the update. It will try again later");
  if (answer->status != 200) {
    // The server's own error text is preferred; the status line stands in when the body doesn't
    // decode or has none.
    auto e = core::json::decode<errorReply>(refusal);
    return core::failf("couldn't download the update: {}", e && !e->error.empty() ? e->error : answer->statusLine);
  }
  // Closed before the checks, since a failed close can mean that data didn't reach the disk. A
  // partial file may stay behind; fetchUpdate empties the folder before it downloads again.
  auto closed = out.close();
  if (writeFailed || answer->bodyError || !closed)
    return core::fail("the download was cut off. It will try again later");
  // The hash is compared as text, so H must use the same hex form as hexDigest.
  if (copied != static_cast<uint64_t>(offer.Z) || digest.hexDigest() != offer.H) {
    std::error_code ec;
    stdfs::remove(gz, ec);
    return core::fail("the downloaded update didn't match what the server signed, so it wasn't used");
  }
  return {};
}

// This run's arguments after the program's own name, as the system passed them.
std::vector<std::string> ownArguments() {
  // The kernel ends each argument with a zero byte: "app\0--x\0" yields "app" and "--x", and the
  // first is then dropped. Empty arguments survive as empty strings. If the file can't be read,
  // the new run simply gets no arguments.
  auto text = core::fs::readFile("/proc/self/cmdline");
  std::vector<std::string> out;
  if (!text) return out;
  size_t start = 0;
  while (start < text->size()) {
    size_t end = text->find('\0', start);
    if (end == std::string::npos) end = text->size();
    out.emplace_back(text->substr(start, end - start));
    start = end + 1;
  }
  if (!out.empty()) out.erase(out.begin());
  return out;
}

}  // namespace

// Keep nothing else in this folder: fetchUpdate and clearPending delete it whole.
core::Result<stdfs::path> updateDir() {
  auto dir = app::configDir();
  if (!dir) return std::unexpected(dir.error());
  return *dir / "update";
}

// Three outcomes: no value when nothing is pending, an error when pending.json exists but can't be
// used, and otherwise an entry whose file exists. The file's contents are not hashed here;
// checkBin does that just before the swap.
core::Result<std::optional<app::updateInfo>> loadPending() {
  auto dir = updateDir();
  if (!dir) return std::nullopt;  // no configuration folder: nothing can be pending
  std::error_code ec;
  if (!stdfs::exists(*dir / "pending.json", ec)) return std::nullopt;
  auto text = core::fs::readBounded(*dir / "pending.json", 1 << 20);
  if (!text) return std::unexpected(text.error());
  auto pending = core::json::decode<app::updateInfo>(*text);
  if (!pending) return core::failf("pending.json doesn't read: {}", pending.error().message);
  if (pending->V.empty() || pending->Bin.empty()) return core::fail("pending.json names no version or file");
  stdfs::path bin(pending->Bin);
  // The file must sit directly in the update folder. "<dir>/../x" fails because its parent is
  // "<dir>/..", but "<dir>/.." itself has the right parent, hence the separate test of the name. A
  // zero byte is refused because system calls would stop reading the path there and open a
  // different file.
  if (pending->Bin.find('\0') != std::string::npos || !bin.is_absolute() || bin.parent_path() != *dir ||
      bin.filename() == ".." || bin.filename() == ".")
    return core::failf("pending.json names a file outside {}", dir->string());
  if (!core::fs::isRegularFile(bin)) return core::failf("{} is missing", bin.string());
  // Only the length of the SHA-256 hex text is tested; a wrong value shows up in checkBin.
  if (pending->BinHash.size() != 64) return core::fail("pending.json has no hash of the file");
  return pending;
}

// For callers to whom an unusable entry is the same as none. installPendingUpdate calls
// loadPending instead, because it logs the reason.
std::optional<app::updateInfo> readPending() {
  auto p = loadPending();
  return p ? *p : std::nullopt;
}

void clearPending() {
  auto dir = updateDir();
  if (!dir) return;
  std::error_code ec;
  stdfs::remove_all(*dir, ec);
}

// Replacing the executable means renaming files beside it, which needs write permission on the
// folder rather than on the file. Creating and deleting a small file there tests just that.
core::Result<> canReplaceSelf() {
  const auto& exe = app::exePath();
  if (!exe) return std::unexpected(exe.error());
  stdfs::path folder = exe->parent_path();
  stdfs::path probe = folder / (".ls-write-test-" + core::randomHex(8));
  // O_EXCL with a random name makes sure that no existing file is opened and then deleted.
  int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0)
    return core::failf(
        "Lumastrider can't update itself in {}. Move the Lumastrider folder to {} to get updates automatically",
        folder.string(), "your Documents folder");
  ::close(fd);
  ::unlink(probe.c_str());
  return {};
}

// Unpacks into a ".part" file and renames it when complete, so the destination name never refers
// to a half-written file. Returns the SHA-256 of the unpacked bytes, which becomes BinHash.
core::Result<std::string> gunzipTo(const stdfs::path& source, const stdfs::path& destination, uint64_t cap) {
  // The "e" asks zlib for close-on-exec, as O_CLOEXEC does for the other files.
  gzFile in = ::gzopen(source.c_str(), "rbe");
  if (!in) return std::unexpected(sysError(source));
  struct gzCloser {
    gzFile f;
    ~gzCloser() { ::gzclose(f); }
  } closeIn{in};
  stdfs::path part = destination;
  part += ".part";
  // Executable from the start, because the rename keeps the mode.
  fileFd out(::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0755));
  if (out.fd < 0) return std::unexpected(sysError(part));
  // The caller builds the error before this runs, so closing and deleting can't change the errno
  // it was made from.
  auto failed = [&](core::Error e) -> core::Result<std::string> {
    (void)out.close();
    std::error_code ec;
    stdfs::remove(part, ec);
    return std::unexpected(std::move(e));
  };

  core::sha256Stream digest;
  uint64_t total = 0;
  char buf[1 << 16];
  for (;;) {
    int n = ::gzread(in, buf, sizeof buf);
    if (n < 0) {
      int code = 0;
      return failed({::gzerror(in, &code)});
    }
    if (n == 0) break;
    total += static_cast<uint64_t>(n);
    // Tested before the write, so the file on disk can't grow past the cap however far the data
    // expands.
    if (total > cap) return failed({fmt::format("it unpacks to more than {} MB", cap >> 20)});
    std::string_view chunk(buf, static_cast<size_t>(n));
    if (!writeAll(out.fd, chunk)) return failed(sysError(part));
    digest.update(chunk);
  }
  // A stream that ends early reads as end of file; zlib keeps the reason.
  if (int code = 0; ::gzerror(in, &code), code != Z_OK && code != Z_STREAM_END) {
    int c = 0;
    return failed({::gzerror(in, &c)});
  }
  // The data is flushed before the rename; otherwise a crash could leave the final name on a file
  // whose contents never reached the disk.
  if (::fsync(out.fd) != 0) return failed(sysError(part));
  if (auto r = out.close(); !r) return failed(r.error());
  std::error_code ec;
  stdfs::rename(part, destination, ec);
  if (ec) return failed({ec.message()});
  return digest.hexDigest();
}

// Success doesn't mean that something was downloaded: it is also returned when there is no offer,
// when another fetch is running and when this version is already waiting.
core::Result<> fetchUpdate(app::app& a, std::string_view token) {
  auto accepted = updateOffer(token);
  if (!accepted) return std::unexpected(accepted.error());
  if (!*accepted) return {};
  const app::updateInfo& offer = **accepted;

  std::unique_lock lock(updateLock(), std::try_to_lock);
  if (!lock.owns_lock()) return {};

  // This version was already downloaded, perhaps by an earlier run, so only the feed needs to
  // learn of it.
  if (auto pending = readPending(); pending && pending->V == offer.V) {
    a.feed.set([&](app::feedStatus& f) {
      f.Update = *pending;
      f.UpdateReady = true;
      f.UpdateError.clear();
    });
    return {};
  }
  // Announced before the folder test, so the offered version is known even if that test fails.
  a.feed.set([&](app::feedStatus& f) {
    f.Update = offer;
    f.UpdateReady = false;
    f.UpdatePct = 0;
    f.UpdateError.clear();
  });
  // Comes before the download, so no data is fetched that couldn't be installed from here.
  if (auto r = canReplaceSelf(); !r) return r;
  app::logf(app::kStep, "Downloading Lumastrider {} ({:.1f} MB)…", offer.V, static_cast<double>(offer.Z) / 1048576);

  auto dir = updateDir();
  if (!dir) return std::unexpected(dir.error());
  std::error_code ec;
  // Removes an older pending update and the remains of a broken download together, so that an old
  // pending.json can't end up beside new files.
  stdfs::remove_all(*dir, ec);
  if (auto r = core::fs::makeDirs(*dir, stdfs::perms(0755)); !r) return r;

  stdfs::path gz = *dir / "download.gz";
  if (auto r = download(a, offer, gz); !r) return r;

  stdfs::path bin = *dir / unpackedName(offer.V);
  auto hash = gunzipTo(gz, bin);
  if (!hash) return core::failf("couldn't unpack the update: {}", hash.error().message);
  stdfs::remove(gz, ec);

  app::updateInfo pending = offer;
  pending.Bin = bin.string();
  pending.BinHash = *hash;
  auto text = core::json::dump(toJSON(pending), 1);
  if (!text) return std::unexpected(text.error());
  // Written last and atomically, because loadPending takes this file as proof of a complete
  // update. If the run stops earlier, the leftovers are ignored and the next download clears them.
  if (auto r = core::fs::atomicWrite(*dir / "pending.json", *text + "\n", stdfs::perms(0644)); !r) return r;
  app::logf(app::kOk,
            "Lumastrider {} is downloaded. It installs the next time Lumastrider starts, or click Restart at the top "
            "of the page.",
            offer.V);
  // Follows pending.json, so the feed reports the update as ready only once installNow can find
  // it.
  a.feed.set([&](app::feedStatus& f) {
    f.Update = pending;
    f.UpdateReady = true;
    f.UpdatePct = 1;
  });
  return {};
}

// Copies the new file beside the executable as ".new", renames the executable to ".old" and then
// ".new" to the executable's name. The slow part is over before the installed program is touched.
// The ".old" file stays until installPendingUpdate removes it at a later start.
core::Result<> swapIn(const stdfs::path& bin) {
  const auto& exePath = app::exePath();
  if (!exePath) return std::unexpected(exePath.error());
  if (auto r = canReplaceSelf(); !r) return r;
  const stdfs::path& exe = *exePath;
  stdfs::path fresh = exe, old = exe;
  fresh += ".new";
  old += ".old";

  fileFd in(::open(bin.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.fd < 0) return std::unexpected(sysError(bin));
  // A copy rather than a move, because the update folder may be on another file system, where a
  // rename fails.
  fileFd out(::open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0755));
  if (out.fd < 0) return std::unexpected(sysError(fresh));
  auto dropFresh = [&](core::Error e) -> core::Result<> {
    std::error_code ec;
    stdfs::remove(fresh, ec);
    return std::unexpected(std::move(e));
  };
  char buf[1 << 16];
  for (;;) {
    ssize_t n = ::read(in.fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return (void)out.close(), dropFresh(sysError(bin));
    if (n == 0) break;
    if (!writeAll(out.fd, std::string_view(buf, static_cast<size_t>(n))))
      return (void)out.close(), dropFresh(sysError(fresh));
  }
  if (::fsync(out.fd) != 0) return (void)out.close(), dropFresh(sysError(fresh));
  if (auto r = out.close(); !r) return dropFresh(r.error());
  // The copy keeps the mode it was created with, whatever the umask took away.
  ::chmod(fresh.c_str(), 0755);

  std::error_code ec;
  stdfs::remove(old, ec);
  // Linux lets a running executable be renamed; this process goes on using the same file under its
  // new name.
  stdfs::rename(exe, old, ec);
  if (ec) return dropFresh({fmt::format("couldn't move the old version aside: {}", ec.message())});
  stdfs::rename(fresh, exe, ec);
  if (ec) {
    std::error_code back;
    // Puts the old program back, so a failed second rename doesn't leave the name empty. The
    // result of this attempt isn't reported.
    stdfs::rename(old, exe, back);
    return core::failf("couldn't put the new version in place: {}", ec.message());
  }
  return {};
}

// Starts the executable now at this program's path with this run's arguments, its environment and
// the given markers. It returns without waiting, and ending the current process is left to the
// caller.
core::Result<> relaunch(const std::vector<std::pair<std::string, std::string>>& markers) {
  const auto& exe = app::exePath();
  if (!exe) return std::unexpected(exe.error());
  std::vector<std::string> args = ownArguments();
  args.insert(args.begin(), exe->string());
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string_view entry(*e);
    bool replaced = false;
    // Drops an inherited entry that a marker will set, so the name doesn't occur twice. The "=" is
    // part of the test: for LS_UPDATED_FROM, an entry "LS_UPDATED_FROM_X=1" is kept.
    for (const auto& [name, value] : markers) replaced |= entry.starts_with(name + "=");
    if (!replaced) env.emplace_back(entry);
  }
  for (const auto& [name, value] : markers) env.push_back(name + "=" + value);
  // These point into the strings of args and env, so neither vector may change before the spawn.
  std::vector<char*> argv, envp;
  for (auto& s : args) argv.push_back(s.data());
  argv.push_back(nullptr);
  for (auto& s : env) envp.push_back(s.data());
  envp.push_back(nullptr);

  // Only the standard streams go along, so the new run can take the port at once.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, pipe;
  sigemptyset(&none);
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  // Blocked and ignored signals would carry over into the new program, so it starts with an empty
  // mask and the default SIGPIPE.
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &pipe);
  posix_spawnattr_setpgroup(&attr, 0);  // its own group: this run's exit kills only its own children
  // Without its flag, each attribute set above would be ignored.
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
  pid_t pid = 0;
  int rc = ::posix_spawn(&pid, argv[0], &actions, &attr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  // posix_spawn returns the error number instead of setting errno.
  if (rc != 0) return core::fail(std::strerror(rc));
  return {};
}

// True means that the new version is already running as a separate process. updateError is written
// only when the swap fails; other failures are just logged.
bool installPendingUpdate(std::string& updateError) {
  if (const auto& exe = app::exePath()) {
    std::error_code ec;
    // Left by an earlier swap; usually there is none, and the error is ignored.
    stdfs::remove(exe->string() + ".old", ec);
  }
  auto loaded = loadPending();
  if (!loaded) {
    app::logf(app::kWarn, "The downloaded update wasn't installed: {}", loaded.error().message);
    clearPending();
    return false;
  }
  if (!*loaded) return false;
  const app::updateInfo& pending = **loaded;
  const std::string& running = app::settings().version;
  // Not newer than this run, for example when a swap worked but the folder wasn't cleared. With
  // 1.4.0 pending and 1.4.0 running the comparison gives 0, and the leftovers go.
  if (core::verCmp(pending.V, running) <= 0) {
    clearPending();
    return false;
  }
  if (auto ok = checkBin(pending); !ok) {
    app::logf(app::kWarn, "The downloaded update wasn't installed: {}", ok.error().message);
    clearPending();
    return false;
  }
  if (auto r = swapIn(pending.Bin); !r) {
    app::logf(app::kWarn, "Couldn't install Lumastrider {}: {}", pending.V, r.error().message);
    updateError = core::upperFirst(r.error().message);
    // The download is kept, unlike after a failed hash, so the next start can try again.
    return false;
  }
  // Cleared before the relaunch, so the new process doesn't find the update it was made from.
  clearPending();
  if (auto r = relaunch({{"LS_UPDATED_FROM", running}}); !r) {
    app::logf(app::kErr, "Installed {} but couldn't start it: {}. Open Lumastrider again.", pending.V,
              r.error().message);
    return false;
  }
  return true;
}

core::Result<core::json::Value> installNow(app::app& a, bool ownWindow) {
  // The restart ends this process, and a running job would be lost with it.
  if (a.jobRunning()) return core::fail("wait until the videos are finished, then restart");
  auto pending = readPending();
  if (!pending) return core::fail("there's no update ready to install");
  // A damaged file is deleted, so a later fetch downloads it afresh; if the swap fails below, the
  // good file stays for another try.
  if (auto ok = checkBin(*pending); !ok) {
    clearPending();
    return core::fail(core::upperFirst(ok.error().message));
  }
  if (auto r = swapIn(pending->Bin); !r) return core::fail(core::upperFirst(r.error().message));
  clearPending();
  app::logf(app::kOk, "Installed Lumastrider {}. Restarting…", pending->V);
  std::vector<std::pair<std::string, std::string>> markers{{"LS_RESTART_TOKEN", a.token},
                                                           {"LS_UPDATED_FROM", app::settings().version}};
  if (!ownWindow) markers.emplace_back("MOSAICOR_NO_BROWSER", "1");
  if (auto r = relaunch(markers); !r)
    return core::failf("installed {} but couldn't restart: {}. Quit and open Lumastrider again", pending->V,
                       r.error().message);
  // The exit waits 400 ms on its own thread, so this function can return and its reply can reach
  // the page first. The thread captures nothing and so doesn't depend on this call's variables.
  std::thread([] {
    std::this_thread::sleep_for(400ms);
    app::exitProcess(0);
  }).detach();
  return core::json::Writer().put("v", pending->V).done();
}

}  // namespace online

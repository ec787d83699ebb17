/*
 * Lets a second start find the first one and reach its page. askHello learns who answers on the
 * port, runningAddress checks that answer against the instance file and the kernel's socket tables
 * before it adds the token, and showRunning posts to the address that results. A missing or broken
 * instance file leads to the plain address without a token.
 */
#include "app/instance.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <fmt/format.h>

#include <httplib.h>

#include "app/paths.h"
#include "core/fs.h"
#include "core/json.h"
#include "core/proc.h"

namespace app {

namespace stdfs = std::filesystem;

// Read by core::json::decode through argument-dependent lookup.
static void fromJSON(const core::json::Reader& r, instanceInfo& i) {
  r("url", i.url);
  r("token", i.token);
  r("pid", i.pid);
}

static void fromJSON(const core::json::Reader& r, helloAnswer& h) {
  r("App", h.App);
  r("URL", h.URL);
  r("PID", h.PID);
}

namespace {

core::Result<stdfs::path> instancePath() {
  auto dir = configDir();
  if (!dir) return std::unexpected(dir.error());
  return *dir / "instance.json";
}

struct showAnswer {
  bool own = false;
};
void fromJSON(const core::json::Reader& r, showAnswer& s) { r("own", s.own); }

httplib::Client client(const std::string& base, std::chrono::milliseconds timeout) {
  httplib::Client c(base);
  c.set_connection_timeout(timeout);
  c.set_read_timeout(timeout);
  c.set_write_timeout(timeout);
  return c;
}

}  // namespace

core::Result<> writeInstanceFile(const instanceInfo& info) {
  auto path = instancePath();
  if (!path) return std::unexpected(path.error());
  std::error_code ec;
  stdfs::create_directories(path->parent_path(), ec);
  auto text =
      core::json::dump(core::json::Writer().put("url", info.url).put("token", info.token).put("pid", info.pid).done());
  return core::fs::atomicWrite(*path, *text + "\n", stdfs::perms(0600));
}

std::optional<instanceInfo> readInstanceFile() {
  auto path = instancePath();
  if (!path) return std::nullopt;
  auto text = core::fs::readFile(*path);
  if (!text) return std::nullopt;
  auto info = core::json::decode<instanceInfo>(*text);
  if (!info) return std::nullopt;
  return *info;
}

void removeInstanceFile() {
  auto info = readInstanceFile();
  // A file written by another instance holds another pid and stays, so that instance can still be
  // found.
  if (!info || info->pid != ::getpid()) return;
  std::error_code ec;
  stdfs::remove(*instancePath(), ec);
}

std::optional<helloAnswer> askHello(int port, std::chrono::milliseconds timeout) {
  auto c = client("http://127.0.0.1:" + std::to_string(port), timeout);
  auto res = c.Get("/hello");
  if (!res || res->status != 200) return std::nullopt;
  auto hello = core::json::decode<helloAnswer>(res->body);
  if (!hello) return std::nullopt;
  return *hello;
}

namespace {
// Returns the inode of the socket listening on 127.0.0.1:port, from the kernel's table
// of this network namespace; 0 when there is none.
uint64_t listenerInode(int port) {
  std::ifstream in("/proc/net/tcp");
  std::string line;
  std::getline(in, line);  // the heading
  const std::string local = fmt::format("0100007F:{:04X}", port);
  while (std::getline(in, line)) {
    std::istringstream f(line);
    std::string slot, addr, remote, state, queues, timer, retr, uid, timeout;
    uint64_t inode = 0;
    // The inode is the tenth column. State 0A means listening, which leaves out accepted
    // connections that have the same local address and port.
    if (f >> slot >> addr >> remote >> state >> queues >> timer >> retr >> uid >> timeout >> inode && addr == local &&
        state == "0A")
      return inode;
  }
  return 0;
}
}  // namespace

bool ownsListener(int64_t pid, int port) {
  uint64_t inode = listenerInode(port);
  if (pid <= 0 || inode == 0) return false;
  const std::string want = fmt::format("socket:[{}]", inode);
  std::error_code ec;
  // An open socket appears here as a link reading like "socket:[12345]". A folder that can't be
  // opened sets ec, which ends the search with false.
  for (stdfs::directory_iterator it(fmt::format("/proc/{}/fd", pid), ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code lec;
    if (stdfs::read_symlink(it->path(), lec) == want) return true;
  }
  return false;
}

std::string runningAddress(const helloAnswer& hello, int port) {
  auto info = readInstanceFile();
  if (info && !core::proc::alive(static_cast<int>(info->pid))) {
    std::error_code ec;
    stdfs::remove(*instancePath(), ec);
    return hello.URL;
  }
  if (info && info->pid == hello.PID && info->url + "/" == hello.URL && !info->token.empty() &&
      ownsListener(info->pid, port)) {
    return info->url + "/?t=" + info->token;
  }
  return hello.URL;
}

bool showRunning(const std::string& address, int64_t pid, std::chrono::milliseconds timeout) {
  // runningAddress adds "/?t=" only together with a token. Without one no request is sent, and
  // false makes the caller open the page instead.
  size_t cut = address.find("/?t=");
  if (cut == std::string::npos) return false;
  // On Windows the running instance is first allowed to take the foreground; the
  // desktops here let the window raise itself.
  (void)pid;
  auto c = client(address.substr(0, cut), timeout);
  auto res = c.Post("/api/show?t=" + address.substr(cut + 4), "{}", "application/json");
  if (!res || res->status != 200) return false;
  auto ans = core::json::decode<showAnswer>(res->body);
  return ans && ans->own;
}

}  // namespace app

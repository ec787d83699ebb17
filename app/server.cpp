/*
 * Accepts connections on a local address and takes each request to its handler. listen() must
 * succeed before serve(), which gives every admitted connection a detached thread and returns only
 * after stop() or a failed poll, once those threads have left its table. For each request answer()
 * checks the Host header, finds the route and turns exceptions into a 500. Handlers made by api()
 * add the token check, the call count and the JSON form of results and errors.
 */
#include "app/server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iterator>
#include <mutex>
#include <system_error>
#include <thread>

#include "app/connections.h"
#include "app/diag.h"
#include "app/http_connection.h"
#include "core/crypto.h"
#include "core/text.h"

namespace app {

// A path registered twice is a mistake in the program, so it ends at once instead of quietly
// keeping one of the two handlers.
void Routes::handle(const std::string& path, RawHandler h) {
  if (!routes_.emplace(path, std::move(h)).second) {
    std::fprintf(stderr, "route registered twice: %s\n", path.c_str());
    std::abort();
  }
}

const RawHandler* Routes::match(std::string_view path) const {
  if (auto it = routes_.find(path); it != routes_.end()) return &it->second;
  // Else the longest registered folder path ("…/") above it.
  for (size_t end = path.size(); end > 0;) {
    // "/a/b/c" tries "/a/b/", then "/a/", then "/". Each round searches before the last cut, and
    // the loop ends at end 0, where end - 1 would wrap around.
    size_t cut = path.rfind('/', end - 1);
    if (cut == std::string_view::npos) break;
    if (auto it = routes_.find(path.substr(0, cut + 1)); it != routes_.end()) return &it->second;
    end = cut;
  }
  return nullptr;
}

std::vector<std::string> Routes::paths() const {
  std::vector<std::string> out;
  for (const auto& [p, h] : routes_) out.push_back(p);
  return out;
}

namespace {
// The host part of host[:port] as Go's net.SplitHostPort reads it; the whole text
// when it does not split.
std::string_view hostPart(std::string_view hp) {
  // "[::1]:80" gives "::1", while "[::1]" without a port comes back whole, brackets included;
  // localHost accepts both forms.
  if (hp.starts_with('[')) {
    size_t end = hp.find(']');
    if (end != std::string_view::npos && end + 1 < hp.size() && hp[end + 1] == ':' &&
        hp.substr(end + 2).find_first_of(":[]") == std::string_view::npos) {
      return hp.substr(1, end - 1);
    }
    return hp;
  }
  size_t colon = hp.rfind(':');
  if (colon == std::string_view::npos) return hp;
  std::string_view host = hp.substr(0, colon);
  // More than one colon without brackets is no host:port pair, so a bare "::1" stays whole instead
  // of being cut at its last colon.
  if (host.find_first_of(":[]") != std::string_view::npos) return hp;
  return host;
}
}  // namespace

bool localHost(std::string_view host) {
  // No loopback name holds a control byte (a NUL above all) or a percent sign.
  if (std::any_of(host.begin(), host.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f || c == '%'; }))
    return false;
  host = hostPart(host);
  // The port is gone by now, so the dot of "localhost.:80" is at the end. One dot is dropped, as a
  // full DNS name may end in it.
  if (host.ends_with('.')) host.remove_suffix(1);
  std::string h = core::asciiLower(host);
  return h == "127.0.0.1" || h == "localhost" || h == "::1" || h == "[::1]";
}

bool app::authorized(const Request& req) const {
  // The query is a fallback for requests that can't set headers, such as a media element's. A
  // wrong X-Token isn't rescued by a right "t".
  std::string candidate = req.header("X-Token");
  if (candidate.empty()) candidate = req.query("t");
  return candidate.size() == token.size() && core::constantTimeEqual(candidate, token);
}

void writeJSON(Response& res, const core::json::Value& v) {
  res.setHeader("Cache-Control", "no-store");
  auto text = core::json::dump(v);
  // A value that can't be written becomes a 500 with the reason; otherwise the status stays as the
  // caller set it, such as api()'s 400.
  if (!text) {
    res.status = 500;
    text = core::json::dump(
        core::json::Writer().put("error", "the answer can't be written as JSON: " + text.error().message).done());
  }
  res.setContent(*text + "\n", "application/json");
}

// Wraps op with the token check, bookkeeping and error answers. A refused request changes neither
// lastSeen nor calls. The returned handler refers to a, which must outlive it.
RawHandler api(app& a, Operation op) {
  return [&a, op = std::move(op)](const Request& req, Response& res) {
    if (!a.authorized(req)) return plainError(res, 403, "forbidden");
    {
      // The lock is released before op runs, because operations such as quit and bye lock a.mu
      // themselves.
      std::lock_guard lock(a.mu);
      a.lastSeen = clock::now();
    }
    a.calls.fetch_add(1);
    core::Result<core::json::Value> out;
    try {
      out = op(req);
    } catch (const std::exception& e) { out = core::fail(e.what()); }
    // A returned error and a thrown exception end alike: logged under the short name, "reveal" for
    // "/api/reveal", and answered with 400.
    if (!out) {
      std::string_view name = req.path();
      if (name.starts_with("/api/")) name.remove_prefix(5);
      logf(kErr, "{}: {}", name, out.error().message);
      res.status = 400;
      return writeJSON(res, core::json::Writer().put("error", out.error().message).done());
    }
    writeJSON(res, *out);
  };
}

void answer(const Routes& routes, const Request& req, Response& res) {
  // The Host guard comes before everything, unknown paths included: exactly one Host,
  // compared over its whole length as it came.
  auto host = req.head().headers.equal_range("Host");
  // Rejects a missing Host, a second one and a name that isn't local, in that order, so the value
  // is read only when there is exactly one.
  if (host.first == host.second || std::next(host.first) != host.second || !localHost(host.first->second)) {
    req.drain();
    return plainError(res, 403, "forbidden");
  }
  // The method is never looked at: every method reaches every route.
  const RawHandler* h = routes.match(req.path());
  try {
    if (h) (*h)(req, res);
    else plainError(res, 404, "404 page not found");
  } catch (const std::exception& e) {
    logf(kErr, "{}: {}", req.path(), e.what());
    // Starts afresh, so that headers or content the handler set before it threw don't end up in
    // the error answer.
    res = Response();
    res.status = 500;
    writeJSON(res, core::json::Writer().put("error", e.what()).done());
  }
  req.drain();
}

namespace {

// Connections served at once: half the descriptor limit, so that files, pipes and
// children keep the rest, and at most 4096 threads.
size_t connectionCap() {
  rlimit lim{};
  if (::getrlimit(RLIMIT_NOFILE, &lim) != 0 || lim.rlim_cur == RLIM_INFINITY) return 4096;
  // A limit of 1024 gives 512 connections; a limit of 20 would give 10 and is raised to 16.
  return std::clamp<size_t>(lim.rlim_cur / 2, 16, 4096);
}

// Answers a connection past the cap 503 and closes it, reading what it already sent so
// the close doesn't reset the answer away.
void refuse(int fd) {
  // Built once and reused. This runs on the accepting thread, so sending and reading both use
  // MSG_DONTWAIT: a slow client must not hold up the others.
  static const std::string busy = [] {
    const std::string text = "too many connections\n";
    return fmt::format(
        "HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/plain; charset=utf-8\r\n"
        "X-Content-Type-Options: nosniff\r\nContent-Length: {}\r\nConnection: close\r\n\r\n{}",
        text.size(), text);
  }();
  (void)!::send(fd, busy.data(), busy.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
  ::shutdown(fd, SHUT_WR);
  char sink[4096];
  while (::recv(fd, sink, sizeof sink, MSG_DONTWAIT) > 0) {}
  ::close(fd);
}

}  // namespace

// The listening socket and the eventfd that signals the stop. close() can be called repeatedly and
// leaves stopFd open, which stop() and the connections use until the destructor.
struct Server::listener {
  int fd = -1;
  int stopFd = ::eventfd(0, EFD_CLOEXEC);

  void close() {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  ~listener() {
    close();
    if (stopFd >= 0) ::close(stopFd);
  }
};

Server::Server() : listener_(std::make_unique<listener>()) {}

Server::~Server() = default;

core::Result<> Server::listen(const std::string& host, int port) {
  auto& l = *listener_;
  // Takes the error number by value, so it is saved before close() can change errno.
  auto fail = [&](int err) {
    l.close();
    return core::failf("listen tcp {}:{}: {}", host, port, std::strerror(err));
  };
  sockaddr_storage at{};
  socklen_t size = 0;
  // host must be a numeric address, tried as IPv6 and then as IPv4. A name such as "localhost"
  // fits neither and fails with EINVAL.
  if (auto* v6 = reinterpret_cast<sockaddr_in6*>(&at); ::inet_pton(AF_INET6, host.c_str(), &v6->sin6_addr) == 1) {
    v6->sin6_family = AF_INET6;
    v6->sin6_port = htons(uint16_t(port));
    size = sizeof *v6;
  } else if (auto* v4 = reinterpret_cast<sockaddr_in*>(&at); ::inet_pton(AF_INET, host.c_str(), &v4->sin_addr) == 1) {
    v4->sin_family = AF_INET;
    v4->sin_port = htons(uint16_t(port));
    size = sizeof *v4;
  } else {
    return fail(EINVAL);
  }
  l.close();
  l.fd = ::socket(at.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (l.fd < 0) return fail(errno);
  // Only SO_REUSEADDR: a second program can't share a port that is taken.
  const int one = 1;
  if (::setsockopt(l.fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) != 0 ||
      ::bind(l.fd, reinterpret_cast<sockaddr*>(&at), size) != 0 || ::listen(l.fd, SOMAXCONN) != 0 ||
      ::getsockname(l.fd, reinterpret_cast<sockaddr*>(&at), &size) != 0) {
    return fail(errno);
  }
  // getsockname has replaced the requested address by the bound one, so port 0 turns into the port
  // the system chose, and address_ names that.
  const uint16_t bound = at.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&at)->sin6_port
                                                  : reinterpret_cast<sockaddr_in*>(&at)->sin_port;
  address_ = fmt::format("{}:{}", host, ntohs(bound));
  return {};
}

core::Result<> Server::serve() {
  auto& l = *listener_;
  if (l.fd < 0 || l.stopFd < 0) return core::failf("the server at {} stopped", address_);
  connectionTable table(connectionCap());
  const Answer reply = [this](const RequestHead& head, const BodyReader* body, const std::function<bool()>& gone,
                              Response& res) { answer(routes_, Request(head, body, gone), res); };
  while (true) {
    pollfd p[2] = {{l.fd, POLLIN, 0}, {l.stopFd, POLLIN, 0}};
    // An interrupted poll leaves revents at 0, so the loop just goes round again; other errors end
    // it.
    if (::poll(p, 2, -1) < 0 && errno != EINTR) break;
    // The eventfd is never read here, so it stays readable and also signals the connections, which
    // were given the same descriptor.
    if (p[1].revents) break;
    if (!(p[0].revents & POLLIN)) continue;
    int fd = ::accept4(l.fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      // Out of descriptors: wait for connections to end rather than spin.
      if (errno == EMFILE || errno == ENFILE) std::this_thread::sleep_for(std::chrono::milliseconds(20));
      continue;
    }
    auto h = table.admit(fd);
    if (!h) {
      refuse(fd);
      continue;
    }
    try {
      // The thread borrows table, reply and l from this call, which is why serve() must not return
      // before waitEmpty(). Exceptions are caught inside, since one leaving a thread would end the
      // program.
      std::thread([&table, &reply, &l, fd, h = *h] {
        try {
          serveConnection(fd, reply, l.stopFd, [&table, h](bool working) { return table.mark(h, working); });
        } catch (const std::exception& e) { logf(kErr, "connection: {}", e.what()); }
        // Leave before closing: once fd is closed, accept4 can hand out the same number again.
        // After leave() serve() may return, so only the copied fd is used from here on.
        table.leave(h);
        ::close(fd);
      }).detach();
    } catch (const std::system_error&) {
      // No thread could be started, so the place in the table is given back here; otherwise
      // waitEmpty() would wait for it forever.
      table.leave(*h);
      ::close(fd);
    }
  }
  table.waitEmpty();
  return {};
}
void Server::stop() {
  // An eventfd takes exactly 8 bytes and adds them to its counter. As nothing here resets it, a
  // serve() begun after stop() ends at its first poll.
  const uint64_t one = 1;
  (void)!::write(listener_->stopFd, &one, sizeof one);
}

}  // namespace app

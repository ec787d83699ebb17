#include "app/server.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iterator>
#include <mutex>
#include <thread>

#include "app/diag.h"
#include "app/http_connection.h"
#include "core/crypto.h"
#include "core/text.h"

namespace app {

core::Result<> Request::readBody(size_t limit, const std::function<bool(std::string_view)>& sink) const {
  if (read_ || !reader_) {
    read_ = true;
    return {};
  }
  read_ = true;
  size_t got = 0;
  bool tooBig = false, refused = false;
  // Past the limit the rest is read and dropped, so the answer keeps its status and
  // the connection stays usable.
  bool whole = (*reader_)([&](const char* data, size_t n) {
    got += n;
    if (tooBig || got > limit) return (tooBig = true);
    if (!sink(std::string_view(data, n))) return !(refused = true);
    return true;
  });
  if (tooBig) return core::failf("the request is too big ({} bytes at most)", limit);
  if (refused) return core::fail("the request was not taken");
  if (!whole) return core::fail("the request didn't come through whole");
  return {};
}

core::Result<std::string> Request::body(size_t limit) const {
  std::string out;
  auto r = readBody(limit, [&](std::string_view p) {
    out.append(p);
    return true;
  });
  if (!r) return std::unexpected(r.error());
  return out;
}

void Request::drain() const {
  if (read_ || !reader_) return;
  read_ = true;
  (*reader_)([](const char*, size_t) { return true; });
}

std::string Request::header(const std::string& name) const {
  auto it = http_.headers.find(name);
  return it == http_.headers.end() ? std::string() : it->second;
}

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
  if (host.find_first_of(":[]") != std::string_view::npos) return hp;
  return host;
}
}  // namespace

bool localHost(std::string_view host) {
  // No loopback name holds a control byte (a NUL above all) or a percent sign.
  if (std::any_of(host.begin(), host.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f || c == '%'; }))
    return false;
  host = hostPart(host);
  if (host.ends_with('.')) host.remove_suffix(1);
  std::string h = core::asciiLower(host);
  return h == "127.0.0.1" || h == "localhost" || h == "::1" || h == "[::1]";
}

bool app::authorized(const Request& req) const {
  std::string candidate = req.header("X-Token");
  if (candidate.empty()) candidate = req.query("t");
  return candidate.size() == token.size() && core::constantTimeEqual(candidate, token);
}

void plainError(httplib::Response& res, int status, std::string_view text) {
  res.status = status;
  res.set_header("X-Content-Type-Options", "nosniff");
  res.set_content(std::string(text) + "\n", "text/plain; charset=utf-8");
}

void writeJSON(httplib::Response& res, const core::json::Value& v) {
  res.set_header("Cache-Control", "no-store");
  auto text = core::json::dump(v);
  if (!text) {
    res.status = 500;
    text = core::json::dump(
        core::json::Writer().put("error", "the answer can't be written as JSON: " + text.error().message).done());
  }
  res.set_content(*text + "\n", "application/json");
}

RawHandler api(app& a, Operation op) {
  return [&a, op = std::move(op)](const Request& req, httplib::Response& res) {
    if (!a.authorized(req)) return plainError(res, 403, "forbidden");
    {
      std::lock_guard lock(a.mu);
      a.lastSeen = clock::now();
    }
    a.calls.fetch_add(1);
    core::Result<core::json::Value> out;
    try {
      out = op(req);
    } catch (const std::exception& e) { out = core::fail(e.what()); }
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

void answer(const Routes& routes, const Request& req, httplib::Response& res) {
  // The Host guard comes before everything, unknown paths included: exactly one Host,
  // compared over its whole length as it came.
  const auto& http = req.http();
  auto host = http.headers.equal_range("Host");
  if (host.first == host.second || std::next(host.first) != host.second || !localHost(host.first->second)) {
    req.drain();
    return plainError(res, 403, "forbidden");
  }
  // The method is never looked at: every method reaches every route.
  const RawHandler* h = routes.match(http.path);
  try {
    if (h) (*h)(req, res);
    else plainError(res, 404, "404 page not found");
  } catch (const std::exception& e) {
    logf(kErr, "{}: {}", http.path, e.what());
    res = httplib::Response();
    res.status = 500;
    writeJSON(res, core::json::Writer().put("error", e.what()).done());
  }
  req.drain();
}

namespace {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

// Connections served at once: half the descriptor limit, so that files, pipes and
// children keep the rest, and at most 4096 threads.
size_t connectionCap() {
  rlimit lim{};
  if (::getrlimit(RLIMIT_NOFILE, &lim) != 0 || lim.rlim_cur == RLIM_INFINITY) return 4096;
  return std::clamp<size_t>(lim.rlim_cur / 2, 16, 4096);
}

// Answers a connection past the cap 503 and closes it, reading what it already sent so
// the close doesn't reset the answer away.
void refuse(int fd) {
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

struct Server::listener {
  asio::io_context io;
  tcp::acceptor acceptor{io};
  int stopFd = ::eventfd(0, EFD_CLOEXEC);
  std::mutex mu;
  std::condition_variable ended;
  size_t live = 0;  // connections being served

  ~listener() {
    if (stopFd >= 0) ::close(stopFd);
  }
};

Server::Server() : listener_(std::make_unique<listener>()) {}

Server::~Server() = default;

core::Result<> Server::listen(const std::string& host, int port) {
  auto& acc = listener_->acceptor;
  boost::system::error_code ec;
  auto fail = [&] { return core::failf("listen tcp {}:{}: {}", host, port, ec.message()); };
  auto addr = asio::ip::make_address(host, ec);
  if (ec) return fail();
  if (acc.is_open()) acc.close(ec);
  const tcp::endpoint at(addr, uint16_t(port));
  // Only SO_REUSEADDR: a second program can't share a port that is taken.
  if (acc.open(at.protocol(), ec); ec) return fail();
  ::fcntl(acc.native_handle(), F_SETFD, FD_CLOEXEC);
  acc.set_option(tcp::acceptor::reuse_address(true), ec);
  if (!ec) acc.bind(at, ec);
  if (!ec) acc.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) {
    auto r = fail();
    acc.close(ec);
    return r;
  }
  address_ = fmt::format("{}:{}", host, acc.local_endpoint(ec).port());
  return {};
}

core::Result<> Server::serve() {
  auto& l = *listener_;
  if (!l.acceptor.is_open() || l.stopFd < 0) return core::failf("the server at {} stopped", address_);
  const size_t cap = connectionCap();
  const Answer reply = [this](const Request& req, httplib::Response& res) { answer(routes_, req, res); };
  const int listenFd = l.acceptor.native_handle();
  boost::system::error_code ec;
  const tcp protocol = l.acceptor.local_endpoint(ec).protocol();
  while (true) {
    pollfd p[2] = {{listenFd, POLLIN, 0}, {l.stopFd, POLLIN, 0}};
    if (::poll(p, 2, -1) < 0 && errno != EINTR) break;
    if (p[1].revents) break;
    if (!(p[0].revents & POLLIN)) continue;
    int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      // Out of descriptors: wait for connections to end rather than spin.
      if (errno == EMFILE || errno == ENFILE) std::this_thread::sleep_for(std::chrono::milliseconds(20));
      continue;
    }
    {
      std::lock_guard lock(l.mu);
      if (l.live >= cap) {
        refuse(fd);
        continue;
      }
      ++l.live;
    }
    tcp::socket sock(l.io);
    sock.assign(protocol, fd, ec);
    try {
      std::thread([&l, &reply, sock = std::move(sock)]() mutable {
        try {
          serveConnection(std::move(sock), reply, l.stopFd);
        } catch (const std::exception& e) { logf(kErr, "connection: {}", e.what()); }
        std::lock_guard lock(l.mu);
        if (--l.live == 0) l.ended.notify_all();
      }).detach();
    } catch (const std::system_error&) {
      std::lock_guard lock(l.mu);
      --l.live;
    }
  }
  std::unique_lock lock(l.mu);
  l.ended.wait(lock, [&] { return l.live == 0; });
  return {};
}

void Server::stop() {
  const uint64_t one = 1;
  (void)!::write(listener_->stopFd, &one, sizeof one);
}

}  // namespace app

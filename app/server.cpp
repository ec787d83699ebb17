#include "app/server.h"

#include <netinet/in.h>
#include <sys/socket.h>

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

namespace {

// Runs every connection on a thread of its own: requests take from milliseconds (polls)
// to hours (names builds), so a fixed pool could be used up by a few long ones.
class threadPerConnection : public httplib::TaskQueue {
 public:
  void enqueue(std::function<void()> fn) override {
    {
      std::lock_guard lock(mu_);
      ++running_;
    }
    std::thread([this, fn = std::move(fn)] {
      fn();
      std::lock_guard lock(mu_);
      if (--running_ == 0) done_.notify_all();
    }).detach();
  }
  void shutdown() override {
    std::unique_lock lock(mu_);
    done_.wait(lock, [&] { return running_ == 0; });
  }

 private:
  std::mutex mu_;
  std::condition_variable done_;
  size_t running_ = 0;
};

}  // namespace

Server::Server() : http_(std::make_unique<httplib::Server>()) {
  auto& s = *http_;
  s.new_task_queue = [] { return new threadPerConnection; };
  // Debian's build sets SO_REUSEPORT, which would let a second instance share the port.
  s.set_socket_options([](socket_t sock) {
    int yes = 1;
    ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
  });
  // Bodies of up to gigabytes come in over loopback; the default of 5 s is too short
  // for a page that pauses between pieces.
  s.set_read_timeout(300);
  s.set_write_timeout(300);
  // The Host guard comes before everything, unknown paths included.
  // Exactly one Host, compared over its whole length.
  s.set_pre_routing_handler([](const httplib::Request& req, httplib::Response& res) {
    auto host = req.headers.equal_range("Host");
    if (host.first != host.second && std::next(host.first) == host.second && localHost(host.first->second))
      return httplib::Server::HandlerResponse::Unhandled;
    plainError(res, 403, "forbidden");
    return httplib::Server::HandlerResponse::Handled;
  });
  auto dispatch = [this](const httplib::Request& http, httplib::Response& res, const httplib::ContentReader* reader) {
    Request req(http, reader);
    const RawHandler* h = routes_.match(http.path);
    try {
      if (h) (*h)(req, res);
      else plainError(res, 404, "404 page not found");
    } catch (const std::exception& e) {
      logf(kErr, "{}: {}", http.path, e.what());
      res.status = 500;
      writeJSON(res, core::json::Writer().put("error", e.what()).done());
    }
    req.drain();
  };
  auto plain = [dispatch](const httplib::Request& req, httplib::Response& res) { dispatch(req, res, nullptr); };
  auto withBody = [dispatch](const httplib::Request& req, httplib::Response& res,
                             const httplib::ContentReader& reader) { dispatch(req, res, &reader); };
  // The method is never looked at: every method reaches every route.
  const std::string any = ".*";
  s.Get(any, plain).Options(any, plain);
  s.Post(any, plain).Put(any, plain).Patch(any, plain).Delete(any, plain);
  s.Post(any, withBody).Put(any, withBody).Patch(any, withBody).Delete(any, withBody);
}

Server::~Server() = default;

core::Result<> Server::listen(const std::string& host, int port) {
  errno = 0;
  int bound = port == 0 ? http_->bind_to_any_port(host) : (http_->bind_to_port(host, port) ? port : -1);
  if (bound < 0) {
    int err = errno;
    return core::failf("listen tcp {}:{}: {}", host, port, err ? std::strerror(err) : "can't open the listener");
  }
  address_ = fmt::format("{}:{}", host, bound);
  return {};
}

core::Result<> Server::serve() {
  if (!http_->listen_after_bind()) return core::failf("the server at {} stopped", address_);
  return {};
}

void Server::stop() { http_->stop(); }

}  // namespace app

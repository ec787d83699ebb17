// The local HTTP server: the Host guard, the route table, the JSON wrapper and answers.
// Each subsystem offers its routes through one function (addScreensRoutes(...) and so
// on) that takes the route table and the application object.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <httplib.h>

#include "app/app.h"
#include "core/json.h"
#include "core/result.h"

namespace app {

// Bodies read whole by default are limited to this; operations that take more say so.
inline constexpr size_t kBodyLimit = size_t(64) << 20;

// One request as an operation sees it; it reads its own body, at most once.
class Request {
 public:
  // gone tells whether the client has hung up; none: it never does.
  Request(const httplib::Request& http, const httplib::ContentReader* reader, std::function<bool()> gone = {})
      : http_(http), reader_(reader), gone_(std::move(gone)) {}

  const std::string& path() const { return http_.path; }
  const std::string& method() const { return http_.method; }
  // Returns the first value of a header or query parameter, whole (a NUL in it stays);
  // empty when there is none.
  std::string header(const std::string& name) const;
  std::string query(const std::string& name) const { return http_.get_param_value(name); }
  const httplib::Request& http() const { return http_; }

  // Returns the whole body; fails when it is longer than limit or does not come whole.
  core::Result<std::string> body(size_t limit = kBodyLimit) const;
  // Passes the body to sink piece by piece; fails when it passes limit, does not come
  // whole, or sink returns false.
  core::Result<> readBody(size_t limit, const std::function<bool(std::string_view)>& sink) const;
  // Reads and drops whatever body is left, so the connection can take the next request.
  void drain() const;
  // Returns whether the client has hung up, for a long poll that should not outlive it.
  bool clientGone() const { return gone_ && gone_(); }

 private:
  const httplib::Request& http_;
  const httplib::ContentReader* reader_;  // null when the request has no body
  std::function<bool()> gone_;
  mutable bool read_ = false;
};

// An operation answered as JSON: a value, or an error answered as 400 {"error"}.
using Operation = std::function<core::Result<core::json::Value>(const Request&)>;
// A handler that writes its own answer (pages, files, images).
using RawHandler = std::function<void(const Request&, httplib::Response&)>;

// The route table: built once before the server starts. A path ending in "/" takes
// itself and every path below it; any other path only itself; the longest match wins.
class Routes {
 public:
  // Adds a route. A path added twice is a wiring fault: the program stops at start-up.
  void handle(const std::string& path, RawHandler h);
  // Returns the handler for a request path, or null.
  const RawHandler* match(std::string_view path) const;
  bool has(const std::string& path) const { return routes_.count(path) > 0; }
  std::vector<std::string> paths() const;

 private:
  std::map<std::string, RawHandler, std::less<>> routes_;
};

// Returns whether a Host header names the loopback address.
bool localHost(std::string_view host);

// The JSON wrapper: token check, lastSeen and calls, errors logged and answered 400.
RawHandler api(app& a, Operation op);

// The JSON wrapper of an operation on the request's whole body, f(body); a body that
// can't be read is answered as the operation's error.
template <class F>
RawHandler withBody(app& a, F f) {
  return api(a, [f](const Request& req) -> core::Result<core::json::Value> {
    auto body = req.body();
    if (!body) return std::unexpected(body.error());
    return f(*body);
  });
}

// Writes v as JSON with "Cache-Control: no-store" and a line break; a value that can't
// be written (a number that isn't finite) is answered 500 {"error"}.
void writeJSON(httplib::Response& res, const core::json::Value& v);
// Answers status with a plain-text body and a line break ("forbidden", "404 page not found").
void plainError(httplib::Response& res, int status, std::string_view text);

// Answers one request: the Host guard, then the route table (any method), then
// whatever body is left is read and dropped.
void answer(const Routes& routes, const Request& req, httplib::Response& res);

// The HTTP server on one loopback listener, each connection on a thread of its own,
// at most half the descriptor limit of them at once (past that a new one is answered
// 503). A connection that doesn't complete a request's headers in 10 s is closed.
class Server {
 public:
  Server();
  ~Server();
  // Sets the route table; once, before serve().
  void setRoutes(Routes routes) { routes_ = std::move(routes); }
  // Opens the listener on host and port (0: any free port). Only SO_REUSEADDR is set,
  // so a second program can't share a port that is taken.
  core::Result<> listen(const std::string& host, int port);
  // Returns the listener's address as host:port.
  std::string address() const { return address_; }
  // Serves until stop() or a failure; returns the reason it stopped.
  core::Result<> serve();
  void stop();

 private:
  struct listener;
  Routes routes_;
  std::unique_ptr<listener> listener_;
  std::string address_;
};

}  // namespace app

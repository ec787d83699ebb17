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

#include "app/app.h"
#include "app/http_message.h"
#include "app/request.h"
#include "core/json.h"
#include "core/result.h"

namespace app {

// An operation answered as JSON: a value, or an error answered as 400 {"error"}.
using Operation = std::function<core::Result<core::json::Value>(const Request&)>;
// A handler that writes its own answer (pages, files, images).
using RawHandler = std::function<void(const Request&, Response&)>;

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
void writeJSON(Response& res, const core::json::Value& v);

// Answers one request: the Host guard, then the route table (any method), then
// whatever body is left is read and dropped.
void answer(const Routes& routes, const Request& req, Response& res);

// The HTTP server on one loopback listener, each connection on a thread of its own,
// at most half the descriptor limit of them at once: past that a newcomer takes the
// place of the connection that has waited longest for a request's headers, and is
// answered 503 when every one is in a request. A connection that doesn't complete a
// request's headers in 10 s is closed.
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

// HTTP requests to the online service, on libcurl. Certificates are always checked
// against the system's CA store; plain HTTP is refused except to this computer
// (loopback), so nothing sent to the service travels in the clear. Redirects are not
// followed. Nothing here logs: request bodies may carry tokens.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/result.h"

namespace online {

// The head of an HTTP answer.
struct httpAnswer {
  int status = 0;
  std::string statusLine;  // status code and reason phrase: "502 Bad Gateway"
  // Set when the body broke off after the head arrived (connection lost, time-out);
  // not when the body sink stopped reading.
  std::optional<core::Error> bodyError;
};

// Receives an answer's body as it arrives, with the answer's head; returns false to
// stop reading (the rest of the body is dropped and the connection closed).
using bodySink = std::function<bool(const httpAnswer& head, std::string_view chunk)>;

// A sink that appends the body to got until it holds cap bytes, then stops reading.
bodySink keepUpTo(std::string& got, size_t cap);

struct httpRequest {
  std::string method = "POST";
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;  // name, value
  std::string_view body;
};

// A client: one total time-out covering connecting, sending and reading the whole
// answer. Holds no connection, so one client is safe to share between threads.
class httpClient {
 public:
  explicit httpClient(std::chrono::milliseconds timeout) : timeout_(timeout) {}
  std::chrono::milliseconds timeout() const { return timeout_; }

  // Sends req and hands the body to sink. Returns the answer's head once one arrived,
  // whatever its status; fails when no HTTP answer came (name look-up, connection,
  // TLS, time-out, a refused address) or with "cancelled" when stop was requested
  // before the head arrived.
  core::Result<httpAnswer> send(const httpRequest& req, const bodySink& sink, std::stop_token stop = {}) const;

 private:
  std::chrono::milliseconds timeout_;
};

}  // namespace online

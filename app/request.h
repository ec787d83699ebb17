// One request as a route sees it: its head, its body read at most once with a limit,
// and whether its client has hung up.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "app/http_message.h"
#include "core/result.h"

namespace app {

// Bodies read whole by default are limited to this; operations that take more say so.
inline constexpr size_t kBodyLimit = size_t(64) << 20;

class Request {
 public:
  // body: null when the request has none; gone tells whether the client has hung up
  // (none: it never does).
  Request(const RequestHead& head, const BodyReader* body, std::function<bool()> gone = {})
      : head_(head), reader_(body), gone_(std::move(gone)) {}

  const std::string& path() const { return head_.path; }
  const std::string& method() const { return head_.method; }
  const RequestHead& head() const { return head_; }
  // Returns the first value of a header or query parameter, whole (a NUL in it stays);
  // empty when there is none.
  std::string header(std::string_view name) const;
  std::string query(const std::string& name) const;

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
  const RequestHead& head_;
  const BodyReader* reader_;
  std::function<bool()> gone_;
  mutable bool read_ = false;
};

}  // namespace app

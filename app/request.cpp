/*
 * Gives a route its request's headers, parameters and body. body builds on readBody, and readBody
 * and drain share the read_ flag, so the connection's reader runs at most once per Request.
 */
#include "app/request.h"

namespace app {

core::Result<> Request::readBody(size_t limit, const std::function<bool(std::string_view)>& sink) const {
  // A second read succeeds without calling sink, just as with no body.
  if (read_ || !reader_) {
    read_ = true;
    return {};
  }
  read_ = true;
  size_t got = 0;
  bool tooBig = false, refused = false;
  // Past the limit the rest is read and dropped, so the answer keeps its status and
  // the connection stays usable.
  bool whole = (*reader_)([&](std::string_view piece) {
    got += piece.size();
    // Returns true to keep the reader going while sink gets nothing more; a piece that crosses the
    // limit is dropped entirely.
    if (tooBig || got > limit) return (tooBig = true);
    if (!sink(piece)) return !(refused = true);
    return true;
  });
  // The specific causes come first, since a refusal by sink may also leave the body incomplete.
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
  (*reader_)([](std::string_view) { return true; });
}

std::string Request::header(std::string_view name) const {
  auto it = head_.headers.find(name);
  return it == head_.headers.end() ? std::string() : it->second;
}

std::string Request::query(const std::string& name) const {
  auto it = head_.params.find(name);
  return it == head_.params.end() ? std::string() : it->second;
}

}  // namespace app

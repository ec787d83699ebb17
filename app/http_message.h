// The HTTP messages the routes and the transport share: a request's head, its body
// handed out in pieces, and an answer with a whole body or a body provider.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace app {

// Orders header names without regard to ASCII letter case.
struct caselessLess {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const;
};
using Headers = std::multimap<std::string, std::string, caselessLess>;
using Params = std::multimap<std::string, std::string>;

// A request as the transport read it: the path and query decoded, header values as they came.
struct RequestHead {
  std::string method;
  std::string path;
  Headers headers;
  Params params;
};

// Takes one piece of a request body; false refuses the rest.
using BodyReceiver = std::function<bool(std::string_view)>;
// Hands a request body to receive piece by piece; false when it doesn't come whole or
// receive refused it.
using BodyReader = std::function<bool(const BodyReceiver& receive)>;

// Where a body provider writes its answer.
class BodySink {
 public:
  virtual ~BodySink() = default;
  // Sends one piece; false once the connection has failed.
  virtual bool write(std::string_view piece) = 0;
  // Ends a body of no set length.
  virtual void done() = 0;
};
// Writes the next piece of a body from offset on, at most length bytes (unbounded for a
// body of no set length); false ends the answer and its connection.
using BodyProvider = std::function<bool(uint64_t offset, uint64_t length, BodySink& sink)>;

// One answer: a status, headers, and a whole body or a body provider.
class Response {
 public:
  int status = 200;
  Headers headers;
  std::string body;  // the whole body when there is no provider

  // Adds a header; a name or value holding a line break is dropped.
  void setHeader(const std::string& name, const std::string& value);
  // Returns the first value of a header; empty when there is none.
  std::string header(std::string_view name) const;
  bool hasHeader(std::string_view name) const { return headers.find(name) != headers.end(); }
  // Sets the whole body and its Content-Type.
  void setContent(std::string content, const std::string& type);
  // Sets a provider of a body of length bytes (none when the length is 0: an empty body).
  void setProvider(uint64_t length, const std::string& type, BodyProvider provider);
  // Sets a provider of a body of no set length, sent chunked; it ends with sink.done().
  void setStream(const std::string& type, BodyProvider provider);

  const BodyProvider& provider() const { return provider_; }
  // The provided body's length; none for a stream.
  std::optional<uint64_t> providedLength() const { return length_; }

 private:
  BodyProvider provider_;
  std::optional<uint64_t> length_;
};

// Answers status with a plain-text body and a line break ("forbidden", "404 page not found").
void plainError(Response& res, int status, std::string_view text);

}  // namespace app

#include "app/http_connection.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>
#include <boost/asio/write.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>

#include "app/serve_file.h"

namespace app {

namespace {

namespace asio = boost::asio;
namespace http = boost::beast::http;
using boost::system::error_code;
using tcp = asio::ip::tcp;
using steady = std::chrono::steady_clock;

// Request headers larger than this are refused.
constexpr uint32_t kHeaderLimit = 64 << 10;
// Bodies are read into pieces of this size.
constexpr size_t kPiece = 256 << 10;

// A socket whose reads and writes fail with beast's timeout past a deadline, and with
// operation_aborted once an interrupting descriptor becomes readable.
class timedSocket {
 public:
  explicit timedSocket(tcp::socket s) : s_(std::move(s)) {
    error_code ec;
    s_.non_blocking(true, ec);
    s_.set_option(tcp::no_delay(true), ec);  // pieces of a streamed answer go out as they come
  }

  void expireAfter(steady::duration d, int interrupt = -1) {
    deadline_ = steady::now() + d;
    interrupt_ = interrupt;
  }

  template <class Buffers>
  size_t read_some(const Buffers& b, error_code& ec) {
    return io(POLLIN, ec, [&] { return s_.read_some(b, ec); });
  }
  template <class Buffers>
  size_t read_some(const Buffers& b) {
    error_code ec;
    size_t n = read_some(b, ec);
    if (ec) throw boost::system::system_error(ec);
    return n;
  }
  template <class Buffers>
  size_t write_some(const Buffers& b, error_code& ec) {
    return io(POLLOUT, ec, [&] { return s_.write_some(b, ec); });
  }
  template <class Buffers>
  size_t write_some(const Buffers& b) {
    error_code ec;
    size_t n = write_some(b, ec);
    if (ec) throw boost::system::system_error(ec);
    return n;
  }

  // Whether the peer has hung up (or shut its sending side).
  bool peerGone() {
    pollfd p{s_.native_handle(), POLLRDHUP, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
  }

  void shutdownSend() {
    error_code ec;
    s_.shutdown(tcp::socket::shutdown_send, ec);
  }

 private:
  tcp::socket s_;
  steady::time_point deadline_ = steady::time_point::max();
  int interrupt_ = -1;

  template <class Op>
  size_t io(short events, error_code& ec, Op op) {
    while (true) {
      size_t n = op();
      if (ec != asio::error::would_block && ec != asio::error::try_again) return n;
      if (!wait(events, ec)) return 0;
    }
  }

  bool wait(short events, error_code& ec) {
    pollfd p[2] = {{s_.native_handle(), events, 0}, {interrupt_, POLLIN, 0}};
    while (true) {
      auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline_ - steady::now()).count();
      if (left <= 0) {
        ec = boost::beast::error::timeout;
        return false;
      }
      int r = ::poll(p, interrupt_ >= 0 ? 2 : 1, int(std::min<int64_t>(left, 60000)));
      if (r < 0 && errno != EINTR) {
        ec = error_code(errno, boost::system::system_category());
        return false;
      }
      if (r <= 0) continue;
      if (interrupt_ >= 0 && p[1].revents) {
        ec = asio::error::operation_aborted;
        return false;
      }
      ec = {};
      return true;
    }
  }
};

using parser = http::request_parser<http::buffer_body>;

std::string_view view(boost::beast::string_view v) { return {v.data(), v.size()}; }

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes %XX (and "+" as a space in a query); a "%" not followed by two hex digits stays.
std::string decodeURL(std::string_view s, bool plusIsSpace) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size() && hexDigit(s[i + 1]) >= 0 && hexDigit(s[i + 2]) >= 0) {
      out += char(hexDigit(s[i + 1]) * 16 + hexDigit(s[i + 2]));
      i += 2;
    } else {
      out += plusIsSpace && s[i] == '+' ? ' ' : s[i];
    }
  }
  return out;
}

void parseQuery(std::string_view q, httplib::Params& params) {
  while (!q.empty()) {
    size_t amp = q.find('&');
    std::string_view part = q.substr(0, amp), key = part.substr(0, part.find('=')), value;
    if (key.size() < part.size()) value = part.substr(key.size() + 1);
    if (!key.empty()) params.emplace(decodeURL(key, true), decodeURL(value, true));
    if (amp == std::string_view::npos) break;
    q.remove_prefix(amp + 1);
  }
}

// The request as the routes see it: the path and query decoded, header values as they came.
httplib::Request toRequest(const parser::value_type& m) {
  httplib::Request r;
  r.method = std::string(m.method_string());
  r.target = std::string(m.target());
  r.version = m.version() == 10 ? "HTTP/1.0" : "HTTP/1.1";
  const std::string_view target = view(m.target());
  size_t q = target.find('?');
  r.path = decodeURL(target.substr(0, q), false);
  if (q != std::string_view::npos) parseQuery(target.substr(q + 1), r.params);
  for (const auto& f : m) r.headers.emplace(std::string(f.name_string()), std::string(f.value()));
  return r;
}

// Passes the body to receive piece by piece; false when it doesn't come whole or
// receive refuses it.
bool readBody(timedSocket& s, boost::beast::flat_buffer& buf, parser& p, const httplib::ContentReceiver& receive) {
  std::vector<char> piece(kPiece);
  while (!p.is_done()) {
    p.get().body().data = piece.data();
    p.get().body().size = piece.size();
    s.expireAfter(kIoTimeout);
    error_code ec;
    http::read(s, buf, p, ec);
    if (ec == http::error::need_buffer) ec = {};
    if (ec) return false;
    size_t n = piece.size() - p.get().body().size;
    if (n > 0 && !receive(piece.data(), n)) return false;
  }
  return true;
}

// Writes an answer whose body is plain text and closes after it.
void writePlain(timedSocket& s, unsigned status, std::string_view text) {
  http::response<http::string_body> out{http::status(status), 11};
  out.set(http::field::content_type, "text/plain; charset=utf-8");
  out.set("X-Content-Type-Options", "nosniff");
  out.body() = std::string(text) + "\n";
  out.keep_alive(false);
  out.prepare_payload();
  s.expireAfter(kIoTimeout);
  error_code ec;
  http::write(s, out, ec);
}

// Writes res as the answer to req; false when the connection failed. A 200 answer to
// GET whose handler takes no ranges itself (no Accept-Ranges) is cut to one asked range.
bool writeAnswer(timedSocket& s, const parser::value_type& req, httplib::Response& res, bool keepAlive) {
  http::response<http::buffer_body> out;
  out.version(req.version());
  unsigned status = res.status < 0 ? 200 : unsigned(res.status);
  for (const auto& [k, v] : res.headers) out.insert(k, v);

  const bool provided = bool(res.content_provider_);
  const bool chunked = provided && (res.is_chunked_content_provider_ || res.content_length_ == 0);
  const uint64_t total = provided ? res.content_length_ : res.body.size();
  uint64_t start = 0, length = total;
  const bool get = req.method() == http::verb::get || req.method() == http::verb::head;
  if (get && !chunked && status == 200 && !res.has_header("Accept-Ranges")) {
    if (auto it = req.find(http::field::range); it != req.end()) {
      if (auto want = rangeOf(view(it->value()), total)) {
        if (want->satisfiable) {
          status = 206;
          start = want->start;
          length = want->length;
          out.set(http::field::content_range, fmt::format("bytes {}-{}/{}", start, start + length - 1, total));
        } else {
          status = 416;
          length = 0;
          out.set(http::field::content_range, fmt::format("bytes */{}", total));
        }
      }
    }
  }
  out.result(status);
  if (chunked && req.version() < 11) keepAlive = false;
  else if (chunked) out.chunked(true);
  else out.content_length(length);
  out.keep_alive(keepAlive);
  if (keepAlive) out.set(http::field::keep_alive, "timeout=5");

  http::response_serializer<http::buffer_body> sr{out};
  error_code ec;
  auto put = [&](const char* data, size_t n, bool more) {
    out.body().data = const_cast<char*>(data);
    out.body().size = n;
    out.body().more = more;
    s.expireAfter(kIoTimeout);
    http::write(s, sr, ec);
    if (ec == http::error::need_buffer) ec = {};
    return !ec;
  };
  if (req.method() == http::verb::head || status == 416) {
    s.expireAfter(kIoTimeout);
    http::write_header(s, sr, ec);
    return !ec;
  }
  // A whole body goes out with its header in one write.
  if (!provided) return put(res.body.data() + start, size_t(length), false);

  uint64_t sent = 0;
  bool done = false;
  httplib::DataSink sink;
  sink.write = [&](const char* data, size_t n) {
    if (!chunked) n = size_t(std::min<uint64_t>(n, length - sent));
    sent += n;
    return n == 0 || put(data, n, true);
  };
  sink.is_writable = [&] { return !ec; };
  sink.done = [&] { done = true; };
  while (chunked ? !done : sent < length) {
    if (!res.content_provider_(size_t(start + sent), size_t(length - sent), sink) || ec) return false;
  }
  if (!put(nullptr, 0, false)) return false;
  res.content_provider_success_ = true;
  return true;
}

// Reads, answers and writes one request; false when the connection is to close.
bool serveOne(timedSocket& s, boost::beast::flat_buffer& buf, const Answer& answer, int stopFd) {
  parser p;
  p.header_limit(kHeaderLimit);
  p.body_limit(std::numeric_limits<uint64_t>::max());  // each route sets its own limit
  s.expireAfter(kHeaderTimeout, stopFd);
  error_code ec;
  http::read_header(s, buf, p, ec);
  if (ec == http::error::need_buffer && p.is_header_done()) ec = {};
  if (ec) {
    // A request that can't be read is answered; a connection that closes, idles or stops just ends.
    if (ec.category() == http::make_error_code(http::error::bad_method).category() &&
        ec != http::error::end_of_stream && ec != http::error::partial_message) {
      writePlain(s, 400, "bad request");
    }
    return false;
  }
  const auto& m = p.get();
  const httplib::Request http = toRequest(m);
  if (!p.is_done() && boost::beast::iequals(m[http::field::expect], "100-continue")) {
    s.expireAfter(kIoTimeout);
    asio::write(s, asio::buffer(std::string_view("HTTP/1.1 100 Continue\r\n\r\n")), ec);
    if (ec) return false;
  }
  const httplib::ContentReader reader([&](httplib::ContentReceiver receive) { return readBody(s, buf, p, receive); },
                                      [](httplib::MultipartContentHeader, httplib::ContentReceiver) { return false; });
  httplib::Response res;
  {
    Request req(http, p.is_done() ? nullptr : &reader, [&s] { return s.peerGone(); });
    answer(req, res);
  }
  // A body left unread (refused or broken) leaves the connection unusable.
  pollfd stop{stopFd, POLLIN, 0};
  const bool keepAlive = m.keep_alive() && p.is_done() && ::poll(&stop, 1, 0) == 0;
  return writeAnswer(s, m, res, keepAlive) && keepAlive;
}

}  // namespace

void serveConnection(tcp::socket sock, const Answer& answer, int stopFd) {
  timedSocket s(std::move(sock));
  boost::beast::flat_buffer buf;
  while (serveOne(s, buf, answer, stopFd)) {}
  s.shutdownSend();
}

}  // namespace app

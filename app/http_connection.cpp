#include "app/http_connection.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>
#include <boost/asio/buffer.hpp>
#include <boost/asio/error.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>

#include "app/byte_range.h"

namespace app {

namespace {

namespace asio = boost::asio;
namespace http = boost::beast::http;
using boost::system::error_code;
using steady = std::chrono::steady_clock;

// Request headers larger than this are refused.
constexpr uint32_t kHeaderLimit = 64 << 10;
// Bodies are read into pieces of this size.
constexpr size_t kPiece = 256 << 10;
// Room for the bytes one read may take ahead of the parser (Beast reads at most this much a call).
constexpr size_t kReadAhead = 64 << 10;

// A connected socket whose reads and writes fail with beast's timeout past a deadline,
// and with operation_aborted once an interrupting descriptor becomes readable.
class timedSocket {
 public:
  explicit timedSocket(int fd) : fd_(fd) {
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
    const int one = 1;
    // pieces of a streamed answer go out as they come
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  }
  timedSocket(const timedSocket&) = delete;
  timedSocket& operator=(const timedSocket&) = delete;

  void expireAfter(steady::duration d, int interrupt = -1) {
    deadline_ = steady::now() + d;
    interrupt_ = interrupt;
  }

  template <class Buffers>
  size_t read_some(const Buffers& b, error_code& ec) {
    return io(POLLIN, b, ec, [this](iovec* v, int n) { return ::readv(fd_, v, n); });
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
    return io(POLLOUT, b, ec, [this](iovec* v, int n) {
      msghdr m{};
      m.msg_iov = v;
      m.msg_iovlen = size_t(n);
      return ::sendmsg(fd_, &m, MSG_NOSIGNAL);
    });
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
    pollfd p{fd_, POLLRDHUP, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
  }

  void shutdownSend() { ::shutdown(fd_, SHUT_WR); }

 private:
  int fd_;
  steady::time_point deadline_ = steady::time_point::max();
  int interrupt_ = -1;

  // Runs op on the buffers as iovecs until it moves some bytes, fails, or the wait ends.
  template <class Buffers, class Op>
  size_t io(short events, const Buffers& b, error_code& ec, Op op) {
    constexpr int kMax = 16;
    iovec v[kMax];
    int n = 0;
    size_t total = 0;
    for (auto it = asio::buffer_sequence_begin(b); it != asio::buffer_sequence_end(b) && n < kMax; ++it) {
      asio::const_buffer piece(*it);
      if (piece.size() == 0) continue;
      v[n++] = {const_cast<void*>(piece.data()), piece.size()};
      total += piece.size();
    }
    ec = {};
    if (total == 0) return 0;
    while (true) {
      ssize_t got = op(v, n);
      if (got > 0) return size_t(got);
      if (got == 0) {
        ec = asio::error::eof;
        return 0;
      }
      if (errno == EINTR) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) {
        ec = error_code(errno, boost::system::system_category());
        return 0;
      }
      if (!wait(events, ec)) return 0;
    }
  }

  bool wait(short events, error_code& ec) {
    pollfd p[2] = {{fd_, events, 0}, {interrupt_, POLLIN, 0}};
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

void parseQuery(std::string_view q, Params& params) {
  while (!q.empty()) {
    size_t amp = q.find('&');
    std::string_view part = q.substr(0, amp), key = part.substr(0, part.find('=')), value;
    if (key.size() < part.size()) value = part.substr(key.size() + 1);
    if (!key.empty()) params.emplace(decodeURL(key, true), decodeURL(value, true));
    if (amp == std::string_view::npos) break;
    q.remove_prefix(amp + 1);
  }
}

// The request's head as the routes see it: the path and query decoded, header values as they came.
RequestHead toRequest(const parser::value_type& m) {
  RequestHead r;
  r.method = std::string(m.method_string());
  const std::string_view target = view(m.target());
  size_t q = target.find('?');
  r.path = decodeURL(target.substr(0, q), false);
  if (q != std::string_view::npos) parseQuery(target.substr(q + 1), r.params);
  for (const auto& f : m) r.headers.emplace(std::string(f.name_string()), std::string(f.value()));
  return r;
}

// The body of one request. One of a set length goes from the socket straight into the
// piece handed to the receiver; a chunked one goes through the parser.
class bodyReader {
 public:
  bodyReader(timedSocket& s, boost::beast::flat_buffer& buf, parser& p, std::vector<char>& piece)
      : s_(s), buf_(buf), p_(p), piece_(piece) {
    if (auto n = p.content_length(); n && !p.is_done()) left_ = *n;
  }

  // Whether the whole body has been read.
  bool done() const { return left_ ? *left_ == 0 : p_.is_done(); }

  // Passes the rest of the body to receive piece by piece; false when it doesn't come
  // whole or receive refuses it.
  bool read(const BodyReceiver& receive) {
    if (piece_.empty()) piece_.resize(kPiece);
    return left_ ? readSized(receive) : readChunked(receive);
  }

 private:
  timedSocket& s_;
  boost::beast::flat_buffer& buf_;
  parser& p_;
  std::vector<char>& piece_;
  std::optional<uint64_t> left_;  // bytes still to come of a body of a set length

  bool readSized(const BodyReceiver& receive) {
    uint64_t& left = *left_;
    // What came in with the headers goes first, from where it lies.
    if (size_t n = size_t(std::min<uint64_t>(buf_.size(), left)); n > 0) {
      const std::string_view first(static_cast<const char*>(buf_.data().data()), n);
      left -= n;
      const bool taken = receive(first);
      buf_.consume(n);
      if (!taken) return false;
    }
    while (left > 0) {
      const size_t want = size_t(std::min<uint64_t>(left, piece_.size()));
      size_t n = 0;
      while (n < want) {
        s_.expireAfter(kIoTimeout);
        error_code ec;
        n += s_.read_some(asio::buffer(piece_.data() + n, want - n), ec);
        if (ec) return false;
      }
      left -= n;
      if (!receive(std::string_view(piece_.data(), n))) return false;
    }
    return true;
  }

  bool readChunked(const BodyReceiver& receive) {
    while (!p_.is_done()) {
      p_.get().body().data = piece_.data();
      p_.get().body().size = piece_.size();
      s_.expireAfter(kIoTimeout);
      error_code ec;
      http::read(s_, buf_, p_, ec);
      if (ec == http::error::need_buffer) ec = {};
      if (ec) return false;
      size_t n = piece_.size() - p_.get().body().size;
      if (n > 0 && !receive(std::string_view(piece_.data(), n))) return false;
    }
    return true;
  }
};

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

// A provider's sink that writes each piece as one piece of the answer.
class answerSink : public BodySink {
 public:
  // put(data, n, more) writes one piece; false once the connection has failed.
  answerSink(std::function<bool(const char*, size_t, bool)> put, std::optional<uint64_t> length)
      : put_(std::move(put)), length_(length) {}

  bool write(std::string_view piece) override {
    size_t n = piece.size();
    if (length_) n = size_t(std::min<uint64_t>(n, *length_ - sent_));
    sent_ += n;
    if (n == 0) return !failed_;
    if (!failed_ && !put_(piece.data(), n, true)) failed_ = true;
    return !failed_;
  }
  void done() override { done_ = true; }

  bool finished() const { return length_ ? sent_ >= *length_ : done_; }
  bool failed() const { return failed_; }
  uint64_t sent() const { return sent_; }

 private:
  std::function<bool(const char*, size_t, bool)> put_;
  std::optional<uint64_t> length_;
  uint64_t sent_ = 0;
  bool done_ = false, failed_ = false;
};

// Writes res as the answer to req; false when the connection failed. A 200 answer to
// GET whose handler takes no ranges itself (no Accept-Ranges) is cut to one asked range.
bool writeAnswer(timedSocket& s, const parser::value_type& req, Response& res, bool keepAlive) {
  http::response<http::buffer_body> out;
  out.version(req.version());
  unsigned status = res.status < 0 ? 200 : unsigned(res.status);
  for (const auto& [k, v] : res.headers) out.insert(k, v);

  const bool provided = bool(res.provider());
  const bool chunked = provided && !res.providedLength();
  const uint64_t total = provided ? res.providedLength().value_or(0) : res.body.size();
  uint64_t start = 0, length = total;
  const bool get = req.method() == http::verb::get || req.method() == http::verb::head;
  if (get && !chunked && status == 200 && !res.hasHeader("Accept-Ranges")) {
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

  answerSink sink(put, chunked ? std::nullopt : std::optional<uint64_t>(length));
  while (!sink.finished()) {
    const uint64_t left = chunked ? std::numeric_limits<uint64_t>::max() : length - sink.sent();
    if (!res.provider()(start + sink.sent(), left, sink) || sink.failed()) return false;
  }
  return put(nullptr, 0, false);
}

// One connection's state across its requests.
struct connection {
  timedSocket s;
  boost::beast::flat_buffer buf;
  std::vector<char> piece;  // made at the first body
  explicit connection(int fd) : s(fd) { buf.reserve(kReadAhead); }
};

// Reads, answers and writes one request; false when the connection is to close.
bool serveOne(connection& c, const Answer& answer, int stopFd, const PhaseWatch& watch) {
  timedSocket& s = c.s;
  parser p;
  p.header_limit(kHeaderLimit);
  p.body_limit(std::numeric_limits<uint64_t>::max());  // each route sets its own limit
  s.expireAfter(kHeaderTimeout, stopFd);
  error_code ec;
  http::read_header(s, c.buf, p, ec);
  if (ec == http::error::need_buffer && p.is_header_done()) ec = {};
  if (ec) {
    // A request that can't be read is answered; a connection that closes, idles or stops just ends.
    if (ec.category() == http::make_error_code(http::error::bad_method).category() &&
        ec != http::error::end_of_stream && ec != http::error::partial_message) {
      writePlain(s, 400, "bad request");
    }
    return false;
  }
  if (!watch(true)) return false;
  const auto& m = p.get();
  const RequestHead head = toRequest(m);
  bodyReader body(s, c.buf, p, c.piece);
  if (!body.done() && boost::beast::iequals(m[http::field::expect], "100-continue")) {
    s.expireAfter(kIoTimeout);
    asio::write(s, asio::buffer(std::string_view("HTTP/1.1 100 Continue\r\n\r\n")), ec);
    if (ec) return false;
  }
  const BodyReader reader = [&body](const BodyReceiver& receive) { return body.read(receive); };
  Response res;
  answer(
      head, body.done() ? nullptr : &reader, [&s] { return s.peerGone(); }, res);
  // A body left unread (refused or broken) leaves the connection unusable.
  pollfd stop{stopFd, POLLIN, 0};
  const bool keepAlive = m.keep_alive() && body.done() && ::poll(&stop, 1, 0) == 0;
  return writeAnswer(s, m, res, keepAlive) && keepAlive && watch(false);
}

}  // namespace

void serveConnection(int fd, const Answer& answer, int stopFd, const PhaseWatch& watch) {
  connection c(fd);
  while (serveOne(c, answer, stopFd, watch)) {}
  c.s.shutdownSend();
}

}  // namespace app

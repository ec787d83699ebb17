// Tests only: a stand-in for the online service on a loopback port. Each connection
// gets one canned raw answer, or none (the connection is dropped or left hanging), and
// every request is recorded in a log shared by several stand-ins.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace online {

struct seenRequest {
  std::string server;  // the stand-in's name
  std::string head;    // request line and headers
  std::string body;
};

class requestLog {
 public:
  void add(seenRequest r) {
    std::lock_guard lock(mu_);
    all_.push_back(std::move(r));
  }
  std::vector<seenRequest> take() {
    std::lock_guard lock(mu_);
    return std::exchange(all_, {});
  }
  // The names of the stand-ins asked since the last take, in order.
  std::string order() {
    std::string out;
    for (const auto& r : take()) out += (out.empty() ? "" : ",") + r.server;
    return out;
  }

 private:
  std::mutex mu_;
  std::vector<seenRequest> all_;
};

// Opens a listening loopback socket on a free port; returns its descriptor.
inline int listenLoopback(int& port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), len) != 0 || ::listen(fd, 16) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
    std::abort();
  port = ntohs(a.sin_port);
  return fd;
}

// A loopback address where nothing listens: the connection is refused.
inline std::string refusedBase() {
  int port = 0;
  ::close(listenLoopback(port));
  return "http://127.0.0.1:" + std::to_string(port);
}

class standIn {
 public:
  enum class mode { answer, drop, hang };

  standIn(std::string name, requestLog& log) : name_(std::move(name)), log_(log) {
    fd_ = listenLoopback(port_);
    thread_ = std::thread([this] { serve(); });
  }
  ~standIn() {
    stop_ = true;
    thread_.join();
    ::close(fd_);
    for (int c : hanging_) ::close(c);
  }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }

  // Answers every request with raw, bytes as they go on the wire.
  void answer(std::string raw) {
    std::lock_guard lock(mu_);
    mode_ = mode::answer;
    raw_ = std::move(raw);
  }
  // Answers with a status line and a body, with a correct Content-Length.
  void answer(const std::string& status, const std::string& body) {
    answer("HTTP/1.1 " + status + "\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body);
  }
  void set(mode m) {
    std::lock_guard lock(mu_);
    mode_ = m;
  }

 private:
  void serve() {
    while (!stop_) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (c < 0) continue;
      seenRequest r{name_, readHead(c), ""};
      size_t at = r.head.find("\r\n\r\n");
      if (at != std::string::npos) {
        r.body = r.head.substr(at + 4);
        r.head.resize(at);
      }
      size_t want = contentLength(r.head);
      while (r.body.size() < want && readSome(c, r.body)) {}
      log_.add(std::move(r));
      std::unique_lock lock(mu_);
      if (mode_ == mode::hang) {
        hanging_.push_back(c);
        continue;
      }
      if (mode_ == mode::answer) {
        std::string raw = raw_;
        lock.unlock();
        for (size_t sent = 0; sent < raw.size();) {
          ssize_t n = ::send(c, raw.data() + sent, raw.size() - sent, MSG_NOSIGNAL);
          if (n <= 0) break;
          sent += static_cast<size_t>(n);
        }
      }
      ::close(c);
    }
  }
  static bool readSome(int c, std::string& into) {
    pollfd p{c, POLLIN, 0};
    if (::poll(&p, 1, 2000) <= 0) return false;
    char buf[4096];
    ssize_t n = ::recv(c, buf, sizeof buf, 0);
    if (n <= 0) return false;
    into.append(buf, static_cast<size_t>(n));
    return true;
  }
  static std::string readHead(int c) {
    std::string s;
    while (s.find("\r\n\r\n") == std::string::npos && readSome(c, s)) {}
    return s;
  }
  static size_t contentLength(const std::string& head) {
    for (const char* key : {"Content-Length: ", "content-length: "})
      if (size_t at = head.find(key); at != std::string::npos) return std::stoul(head.substr(at + 16));
    return 0;
  }

  std::string name_;
  requestLog& log_;
  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_ = false;
  std::thread thread_;
  std::mutex mu_;
  mode mode_ = mode::answer;
  std::string raw_ = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\n{}";
  std::vector<int> hanging_;  // only the serving thread touches it until the destructor
};

}  // namespace online

// The GTK host on a virtual display (Xvfb) against a small page server of its own.
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <thread>

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/window.h"
#include "core/proc.h"

using namespace app;
using ::testing::Contains;

namespace {

// An X server on a display number of its own choosing.
class Xvfb {
 public:
  // With -displayfd the server picks a free display and writes its number and a newline to
  // descriptor 3, here the pipe. If Xvfb can't be run, the child exits, the pipe closes and the
  // read ends with nothing, so display_ stays empty.
  Xvfb() {
    int fds[2];
    if (::pipe(fds) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(fds[1], 3);
      ::execlp("Xvfb", "Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-screen", "0", "1366x768x24", nullptr);
      ::_exit(127);
    }
    ::close(fds[1]);
    // The 10000 ms limit applies to each byte, not to the whole number.
    pollfd p{fds[0], POLLIN, 0};
    std::string number;
    char c;
    while (::poll(&p, 1, 10000) == 1 && ::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(fds[0]);
    // X clients want a colon before the number, so "99" becomes ":99".
    if (!number.empty()) display_ = ":" + number;
  }
  // Waits for the server to end, so no zombie process is left behind.
  ~Xvfb() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// Answers every GET with a small page and records the paths asked for.
class PageServer {
 public:
  // The port in addr stays 0, so the kernel picks a free one and getsockname reads it back. The
  // thread starts last because serve() needs the listening socket.
  PageServer() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), len);
    ::listen(fd_, 16);
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  // The shutdown makes the blocked accept fail, which ends serve(). The descriptor is closed only
  // after the join, so its number can't be reused while the thread still accepts on it.
  ~PageServer() {
    ::shutdown(fd_, SHUT_RDWR);
    thread_.join();
    ::close(fd_);
  }
  std::string url() const { return fmt::format("http://127.0.0.1:{}", port_); }
  // Returns a copy, as the server thread may add paths meanwhile.
  std::vector<std::string> paths() {
    std::lock_guard lock(mu_);
    return paths_;
  }

 private:
  // Handles one connection at a time until accept fails. The loop's step closes the connection
  // just answered.
  void serve() {
    for (int c; (c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC)) >= 0; ::close(c)) {
      std::string request;
      char buf[4096];
      ssize_t n;
      // Reads up to the blank line that ends the headers, or until the client hangs up.
      while (request.find("\r\n\r\n") == std::string::npos && (n = ::read(c, buf, sizeof buf)) > 0)
        request.append(buf, static_cast<size_t>(n));
      // Takes the text between the first two spaces: in "GET /a HTTP/1.1" start is 4 and the path
      // is "/a". With no space at all, npos + 1 wraps to 0 and the whole request is recorded.
      size_t start = request.find(' ') + 1;
      {
        std::lock_guard lock(mu_);
        paths_.push_back(request.substr(start, request.find(' ', start) - start));
      }
      std::string body = "<!doctype html><title>page</title><p>the page</p>";
      std::string answer =
          fmt::format("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: {}\r\nConnection: close\r\n\r\n{}",
                      body.size(), body);
      core::proc::writeFull(c, answer.data(), answer.size());
    }
  }

  int fd_ = -1;
  int port_ = 0;
  std::thread thread_;
  std::mutex mu_;
  std::vector<std::string> paths_;
};

}  // namespace

// Follows one full run: the page loads, the script fetches /selftest and then goes to another
// origin, openExternal gets that link and closes the window, and run() returns.
TEST(GtkHost, ShowsThePageRunsTheSelftestOnceAndSendsOtherLinksOut) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "WebKitGTK's libraries are not built for the sanitizers";
#endif
  if (core::proc::lookPath("Xvfb").empty()) GTEST_SKIP() << "no Xvfb";
  Xvfb x;
  ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
  ::setenv("DISPLAY", x.display().c_str(), 1);
  ::unsetenv("WAYLAND_DISPLAY");
  ::setenv("NO_AT_BRIDGE", "1", 1);
  PageServer server;
  auto host = gtkHost();
  // The process id keeps test runs at the same time apart.
  auto data = std::filesystem::temp_directory_path() / fmt::format("window-gtk-test-{}", ::getpid());

  WindowSpec spec;
  spec.title = "Lumastrider";
  spec.url = server.url() + "/?t=x&w=1";
  spec.dataDir = data;
  // Reports the flag the page got, then follows a link elsewhere, which must not load here.
  spec.selftest =
      "fetch('/selftest?w=' + new URLSearchParams(location.search).get('w'))"
      ".then(() => { location.href = 'https://lumastrider.example/help'; })";
  bool ready = false;
  std::string external;
  // Runs before the main loop, so the posted show() is carried out once the loop starts.
  spec.ready = [&] {
    ready = true;
    host->show();
  };
  // Called from inside the policy handler. close() only posts, so the window is destroyed after
  // that handler has returned.
  spec.openExternal = [&](const std::string& link) {
    external = link;
    host->close();
  };
  std::atomic<bool> done{false};
  // Closes the window after 300 steps of 100 ms, about 30 seconds, so a link that never arrives
  // fails the test instead of hanging it.
  std::thread watchdog([&] {
    for (int i = 0; i < 300 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (!done) host->close();
  });
  auto result = host->run(spec);
  // Set before the join, so the watchdog stops within one step.
  done = true;
  watchdog.join();
  std::filesystem::remove_all(data);

  ASSERT_TRUE(result) << result.error().message;
  EXPECT_TRUE(ready);
  EXPECT_TRUE(host->exists());
  EXPECT_EQ(external, "https://lumastrider.example/help");
  auto paths = server.paths();
  EXPECT_THAT(paths, Contains("/?t=x&w=1"));
  // A script started again by a later load would have asked for this path twice.
  EXPECT_EQ(std::count(paths.begin(), paths.end(), "/selftest?w=1"), 1);
}

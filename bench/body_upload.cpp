// Request bodies at loopback speed: 1 GiB posted from a raw socket to the real program
// (build/lumastrider, started with its own folders), once to a route that drops the body
// and once as a video upload, against socat receiving the same bytes into /dev/null and
// into a file in the same folder (256 KiB a read, as the program's pieces). Sides alternate, each first in turn; the
// ratio of each round is printed as min / median / max.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "bench/program.h"

namespace {

namespace fs = std::filesystem;
using clock_ = std::chrono::steady_clock;

constexpr uint64_t kBody = uint64_t(1) << 30;
constexpr int kRounds = 6;

int connectTo(int port) {
  for (int i = 0; i < 500; ++i) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(uint16_t(port));
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0) return fd;
    ::close(fd);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return -1;
}

// Sends head, then kBody bytes from one buffer; false when the peer stopped taking them.
bool sendBody(int fd, const std::string& head) {
  static const std::vector<char> piece(1 << 20, 'x');
  if (::send(fd, head.data(), head.size(), MSG_NOSIGNAL) != ssize_t(head.size())) return false;
  for (uint64_t sent = 0; sent < kBody;) {
    size_t n = size_t(std::min<uint64_t>(piece.size(), kBody - sent));
    ssize_t w = ::send(fd, piece.data(), n, MSG_NOSIGNAL);
    if (w <= 0) return false;
    sent += uint64_t(w);
  }
  return true;
}

// Reads until the peer closes or an answer's head and "}" came; returns what came.
std::string readAnswer(int fd) {
  std::string got;
  char buf[4096];
  for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;) {
    got.append(buf, size_t(n));
    if (got.find("\r\n\r\n") != std::string::npos && got.ends_with("}\n")) break;
  }
  return got;
}

struct program {
  fs::path dir;
  std::string token;
  int port = 0, pid = 0;

  program() {
    std::string tmpl = (fs::temp_directory_path() / "bench-upload-XXXXXX").string();
    dir = ::mkdtemp(tmpl.data());
    auto run = bench::startProgram(dir);
    token = run.token;
    port = run.port;
    pid = run.pid;
  }
  ~program() {
    if (pid > 0) ::kill(pid, SIGTERM);
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  // Posts kBody bytes to target; an error text, or empty.
  std::string post(const std::string& target) const {
    int fd = connectTo(port);
    if (fd < 0) return "the program does not answer";
    const std::string head = fmt::format(
        "POST {} HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Token: {}\r\nContent-Type: application/octet-stream\r\n"
        "Content-Length: {}\r\n\r\n",
        target, token, kBody);
    bool sent = sendBody(fd, head);
    std::string answer = readAnswer(fd);
    ::close(fd);
    if (!sent || !answer.starts_with("HTTP/1.1 ")) return "the body was not taken: " + answer.substr(0, 200);
    return "";
  }
};

// socat taking kBody bytes on a port into sink; an error text, or empty.
std::string socatOnce(const std::string& sink) {
  static int port = 47000 + ::getpid() % 1000;
  ++port;
  pid_t child = ::fork();
  if (child == 0) {
    const std::string listen = fmt::format("TCP-LISTEN:{},bind=127.0.0.1,reuseaddr", port);
    // The same 256 KiB a read as the program's body pieces.
    ::execlp("socat", "socat", "-u", "-b", "262144", listen.c_str(), sink.c_str(), nullptr);
    ::_exit(127);
  }
  int fd = connectTo(port);
  if (fd < 0) return "socat does not listen";
  bool sent = sendBody(fd, "");
  ::close(fd);
  int status = 0;
  ::waitpid(child, &status, 0);
  return sent && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? "" : "socat failed";
}

double seconds(const std::function<std::string()>& f, std::string& err) {
  auto t0 = clock_::now();
  err = f();
  return std::chrono::duration<double>(clock_::now() - t0).count();
}

// Runs both sides kRounds times, alternating which goes first; prints the ratios.
bool compare(const char* label, double goal, const std::function<std::string()>& ours,
             const std::function<std::string()>& peer) {
  std::vector<double> ratios;
  for (int round = 0; round < kRounds; ++round) {
    double t[2];
    for (int turn = 0; turn < 2; ++turn) {
      const bool isPeer = (turn == 0) == (round % 2 == 1);
      std::string err;
      t[isPeer] = seconds(isPeer ? peer : ours, err);
      if (!err.empty()) {
        std::fprintf(stderr, "%s: %s\n", label, err.c_str());
        return false;
      }
    }
    ratios.push_back(t[0] / t[1]);
    std::printf("%s round %d: ours %.3f s, socat %.3f s\n", label, round + 1, t[0], t[1]);
  }
  std::sort(ratios.begin(), ratios.end());
  const double median = (ratios[kRounds / 2 - 1] + ratios[kRounds / 2]) / 2;
  std::printf("%s / socat: %.2f / %.2f / %.2f (min / median / max; goal: at most %.2f)\n", label, ratios.front(),
              median, ratios.back(), goal);
  return true;
}

}  // namespace

int main() {
  program p;
  if (p.port == 0) {
    std::fprintf(stderr, "the program did not start\n");
    return 1;
  }
  const fs::path videos = p.dir / "docs" / "Lumastrider Designs" / "Videos";
  bool ok = compare(
      "1 GiB to a route that drops it", 1.25, [&] { return p.post("/api/status"); },
      [] { return socatOnce("OPEN:/dev/null"); });
  ok = ok && compare(
                 "1 GiB video upload", 1.25,
                 [&] {
                   std::string err = p.post("/api/design/video/upload?name=big.mp4");
                   std::error_code ec;
                   for (const auto& e : fs::directory_iterator(videos, ec)) fs::remove_all(e.path(), ec);
                   return err;
                 },
                 [&] {
                   fs::create_directories(videos);
                   std::string err = socatOnce("CREATE:" + (videos / "socat.bin").string());
                   fs::remove(videos / "socat.bin");
                   return err;
                 });
  return ok ? 0 : 1;
}

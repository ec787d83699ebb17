/*
 * Searches the process's own descriptors once for the connected socket with the request's two
 * ports, and returns a check bound to that descriptor. The check polls with a zero timeout, so it
 * never waits and suits repeated calls from a waiting loop.
 */
#include "playout/client_gone.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

namespace playout {

namespace {

int portOf(const sockaddr_storage& a) {
  if (a.ss_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in&>(a).sin_port);
  if (a.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6&>(a).sin6_port);
  // No real port is negative, so sockets of other families, such as Unix ones, never match.
  return -1;
}

// The open socket whose local and peer ports are those given; -1 when none.
int findSocket(int localPort, int remotePort) {
  DIR* d = ::opendir("/proc/self/fd");
  if (!d) return -1;
  int found = -1;
  while (dirent* e = ::readdir(d)) {
    char* end = nullptr;
    long fd = std::strtol(e->d_name, &end, 10);
    // Skips "." and "..", which are not numbers, and the descriptor this listing itself opened.
    if (*end != '\0' || fd == ::dirfd(d)) continue;
    struct stat st;
    if (::fstat(int(fd), &st) != 0 || !S_ISSOCK(st.st_mode)) continue;
    sockaddr_storage local{}, peer{};
    socklen_t ll = sizeof local, pl = sizeof peer;
    if (::getsockname(int(fd), reinterpret_cast<sockaddr*>(&local), &ll) != 0 ||
        ::getpeername(int(fd), reinterpret_cast<sockaddr*>(&peer), &pl) != 0) {
      continue;
    }
    if (portOf(local) == localPort && portOf(peer) == remotePort) {
      found = int(fd);
      break;
    }
  }
  ::closedir(d);
  return found;
}

}  // namespace

std::function<bool()> clientGone(const app::Request& req) {
  const int fd = findSocket(req.http().local_port, req.http().remote_port);
  if (fd < 0) return [] { return false; };
  return [fd] {
    pollfd p{fd, POLLRDHUP, 0};
    // poll reports POLLHUP and POLLERR unasked; POLLRDHUP, the peer having closed its sending
    // side, has to be requested.
    return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
  };
}

}  // namespace playout

// The connections the server is serving, held to a cap. At the cap a newcomer takes
// the place of the connection that has waited longest for a request's headers; one
// in the middle of a request (a long poll included) is never closed for it.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <list>
#include <mutex>
#include <optional>

namespace app {

class connectionTable {
  struct entry {
    int fd;
    enum { waiting, working, closed } phase = waiting;
  };

 public:
  using handle = std::list<entry>::iterator;

  explicit connectionTable(size_t cap) : cap_(cap) {}

  // Takes the connected socket fd, waiting for its first request. At the cap it first
  // shuts down the connection that has waited longest; none when every one is working.
  std::optional<handle> admit(int fd);
  // Marks h as working on a request (true) or waiting for the next one (false); returns
  // false when it was shut down to make room and is to end.
  bool mark(handle h, bool working);
  // Forgets h; before its socket is closed.
  void leave(handle h);
  // Waits until every connection has left.
  void waitEmpty();

 private:
  size_t cap_;
  std::mutex mu_;
  std::condition_variable empty_;
  // waiting_ in the order they started waiting, oldest first; closed_ shut down for a
  // newcomer and still ending, not counted against the cap.
  std::list<entry> waiting_, working_, closed_;

  std::list<entry>& listOf(const entry& e);
};

}  // namespace app

/*
 * Keeps each connection as a node in one of three lists, by phase, and moves nodes by splice so
 * that a handle stays valid from admit to leave.
 */
#include "app/connections.h"

#include <sys/socket.h>

namespace app {

std::list<connectionTable::entry>& connectionTable::listOf(const entry& e) {
  return e.phase == entry::waiting ? waiting_ : e.phase == entry::working ? working_ : closed_;
}

std::optional<connectionTable::handle> connectionTable::admit(int fd) {
  std::lock_guard lock(mu_);
  if (waiting_.size() + working_.size() >= cap_) {
    if (waiting_.empty()) return std::nullopt;
    // The reads of its thread end at once; the thread forgets it as it ends.
    entry& oldest = waiting_.front();
    ::shutdown(oldest.fd, SHUT_RDWR);
    oldest.phase = entry::closed;
    closed_.splice(closed_.end(), waiting_, waiting_.begin());
  }
  waiting_.push_back(entry{fd});
  return std::prev(waiting_.end());
}

bool connectionTable::mark(handle h, bool working) {
  std::lock_guard lock(mu_);
  if (h->phase == entry::closed) return false;
  // The old list must be looked up before the phase changes, as listOf goes by the phase.
  auto& from = listOf(*h);
  h->phase = working ? entry::working : entry::waiting;
  auto& to = listOf(*h);
  to.splice(to.end(), from, h);
  return true;
}

void connectionTable::leave(handle h) {
  std::lock_guard lock(mu_);
  listOf(*h).erase(h);
  // Closed entries count here too, so waitEmpty also waits for threads whose connection was shut
  // down.
  if (waiting_.empty() && working_.empty() && closed_.empty()) empty_.notify_all();
}

void connectionTable::waitEmpty() {
  std::unique_lock lock(mu_);
  empty_.wait(lock, [this] { return waiting_.empty() && working_.empty() && closed_.empty(); });
}

}  // namespace app

/*
 * Trims on every write, so the text kept stays within the limit.
 */
#include "core/bounded_text.h"

#include <algorithm>

namespace core {

std::size_t boundedText::Write(std::string_view p) {
  if (keep_ == end::head) {
    // Once full, the room left is 0 and nothing is added.
    b_.append(p.substr(0, limit_ - std::min(limit_, b_.size())));
  } else if (p.size() >= limit_) {
    b_.assign(p.substr(p.size() - limit_));
  } else {
    b_.append(p);
    if (b_.size() > limit_) b_.erase(0, b_.size() - limit_);
  }
  return p.size();
}

}  // namespace core

/*
 * Gathers a request body piece by piece, trimming the piece that crosses the limit so the string
 * never exceeds it.
 */
#include "design/body.h"

#include <algorithm>
#include <limits>

namespace design {

std::string bodyUpTo(const app::Request& req, size_t limit) {
  std::string out;
  (void)req.readBody(std::numeric_limits<size_t>::max(), [&](std::string_view p) {
    out.append(p.substr(0, std::min(p.size(), limit - out.size())));
    return out.size() < limit;
  });
  return out;
}

}  // namespace design

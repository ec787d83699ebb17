// One "bytes=" range of a body, as a Range header asks it.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace app {

struct byteRange {
  bool satisfiable = false;        // false: answer 416 with "bytes */<size>"
  uint64_t start = 0, length = 0;  // the bytes to send when satisfiable
};

// Returns the range that a Range header value asks of a body of size bytes; none for an
// absent, malformed or multiple range, which is answered as if there were none.
std::optional<byteRange> rangeOf(std::string_view range, uint64_t size);

}  // namespace app

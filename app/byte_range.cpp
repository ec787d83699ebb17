/*
 * Turns a Range header value into a start and a length: none when it can't be used, an
 * unsatisfiable byteRange when it asks for no byte of the body.
 */
#include "app/byte_range.h"

#include <charconv>

#include "core/text.h"

namespace app {

namespace {

bool parseUint(std::string_view s, uint64_t& out) {
  if (s.empty()) return false;
  auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  // The number must fill the whole text and fit 64 bits, so "5x" fails.
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

}  // namespace

std::optional<byteRange> rangeOf(std::string_view range, uint64_t size) {
  if (range.size() < 6 || !core::equalFold(range.substr(0, 6), "bytes=")) return std::nullopt;
  std::string_view spec = core::jsTrim(range.substr(6));
  size_t dash = spec.find('-');
  if (spec.find(',') != std::string_view::npos || dash == std::string_view::npos) return std::nullopt;
  std::string_view first = core::jsTrim(spec.substr(0, dash)), last = core::jsTrim(spec.substr(dash + 1));
  uint64_t a = 0, b = 0;
  bool satisfiable;
  if (first.empty()) {  // the last b bytes
    if (!parseUint(last, b)) return std::nullopt;
    satisfiable = b > 0 && size > 0;
    // With size 100, "-30" gives bytes 70 to 99, and "-500" the whole body.
    a = b >= size ? 0 : size - b;
    b = size == 0 ? 0 : size - 1;
  } else {
    if (!parseUint(first, a) || (!last.empty() && (!parseUint(last, b) || b < a))) return std::nullopt;
    // "90-" and "90-500" of 100 bytes both end at 99, a length of 10.
    if (last.empty() || b >= size) b = size == 0 ? 0 : size - 1;
    satisfiable = a < size;
  }
  if (!satisfiable) return byteRange{};
  return byteRange{true, a, b - a + 1};
}

}  // namespace app

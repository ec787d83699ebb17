/*
 * Builds the name in one pass over the bytes, then narrows a view of it from both ends before
 * copying out what is left.
 */
#include "screens/safename.h"

#include "core/text.h"

namespace screens {

namespace {

// The unsigned parameter keeps UTF-8 bytes of 0x80 and above from testing as below 0x20.
bool breaksPaths(unsigned char c) {
  switch (c) {
    case '\\':
    case '/':
    case ':':
    case '*':
    case '?':
    case '"':
    case '<':
    case '>':
    case '|': return true;
  }
  return c < 0x20;
}

}  // namespace

std::string safeName(std::string_view text) {
  std::string s;
  s.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    if (!breaksPaths(text[i])) {
      s += text[i++];
      continue;
    }
    s += '-';
    while (i < text.size() && breaksPaths(text[i])) ++i;
  }
  std::string_view v = core::jsTrim(s);
  size_t b = v.find_first_not_of(". ");
  // Nothing but dots and blanks remains here.
  if (b == std::string_view::npos) return "";
  v = v.substr(b, v.find_last_not_of(". ") - b + 1);
  return std::string(core::utf8Cut(v, 80));
}

}  // namespace screens

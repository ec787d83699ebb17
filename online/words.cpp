/*
 * Builds short strings for messages and requests; the functions share no state and don't call each
 * other.
 */
#include "online/words.h"

#include <unistd.h>

#include <fmt/format.h>

namespace online {

std::string humanBytes(int64_t n) {
  if (n < 1024) return fmt::format("{} bytes", n);
  // Rounds up, so 1025 gives "2 KB" and 1048575 gives "1024 KB".
  if (n < 1048576) return fmt::format("{} KB", (n + 1023) / 1024);
  return fmt::format("{:.1f} MB", double(n) / 1048576);
}

std::string percentEncode(std::string_view text, std::string_view keep) {
  std::string out;
  // The unsigned type keeps bytes above 127 positive, so each formats as two hex digits.
  for (unsigned char c : text) {
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
                 c == '_' || c == '~' || (c != 0 && keep.find(char(c)) != std::string_view::npos);
    if (plain) out += char(c);
    else out += fmt::format("%{:02X}", c);
  }
  return out;
}

std::string withCRLF(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

std::string hostName() {
  // Zero-filled with the last byte held back, so the name is terminated.
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) != 0) return {};
  return name;
}

}  // namespace online

/*
 * Builds a CSV record by passing each field through the quoting rule and joining the results.
 */
#include "playlists/csv.h"

#include "core/text.h"

namespace playlists {

std::string csvField(std::string_view f) {
  size_t i = 0;
  // The empty test comes first, so utf8Next is not asked for a character that isn't there.
  bool quote =
      !f.empty() && (f.find_first_of(",\"\r\n") != std::string_view::npos || core::jsSpace(core::utf8Next(f, i)));
  if (!quote) return std::string(f);
  std::string out = "\"";
  for (char c : f) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + '"';
}

std::string csvRecord(const std::vector<std::string>& fields) {
  std::string out;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i) out += ',';
    out += csvField(fields[i]);
  }
  return out + '\n';
}

}  // namespace playlists

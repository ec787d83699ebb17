/*
 * Wraps an RE2 pattern that is compiled in the constructor and then searched for anywhere in a
 * text. Matches are copied into strings, so results stay valid after the searched text is gone.
 */
#include "core/regex.h"

#include <stdexcept>

namespace core {

Regex::Regex(std::string_view pattern) : re_(re2::StringPiece(pattern.data(), pattern.size())) {
  // A bad pattern throws, so no object with an unusable pattern is ever left to search with.
  if (!re_.ok()) throw std::invalid_argument("bad pattern " + std::string(pattern) + ": " + re_.error());
}

bool Regex::find(std::string_view s) const { return re2::RE2::PartialMatch(re2::StringPiece(s.data(), s.size()), re_); }

std::optional<std::vector<std::string>> Regex::submatch(std::string_view s) const {
  // Slot 0 is the whole match, so two groups need three slots.
  int n = re_.NumberOfCapturingGroups() + 1;
  std::vector<re2::StringPiece> groups(n);
  if (!re_.Match(re2::StringPiece(s.data(), s.size()), 0, s.size(), re2::RE2::UNANCHORED, groups.data(), n))
    return std::nullopt;
  std::vector<std::string> out;
  for (const auto& g : groups) out.emplace_back(g.data() ? std::string(g.data(), g.size()) : std::string());
  return out;
}

std::vector<std::vector<std::string>> Regex::submatchAll(std::string_view s) const {
  std::vector<std::vector<std::string>> all;
  int n = re_.NumberOfCapturingGroups() + 1;
  std::vector<re2::StringPiece> groups(n);
  re2::StringPiece text(s.data(), s.size());
  size_t pos = 0;
  while (pos <= s.size() && re_.Match(text, pos, s.size(), re2::RE2::UNANCHORED, groups.data(), n)) {
    std::vector<std::string> m;
    for (const auto& g : groups) m.emplace_back(g.data() ? std::string(g.data(), g.size()) : std::string());
    all.push_back(std::move(m));
    size_t end = static_cast<size_t>(groups[0].data() - s.data()) + groups[0].size();
    // An empty match must step one byte on or it would repeat forever: a* on "b" matches at 0 and
    // 1, then pos 2 ends the loop.
    pos = groups[0].empty() ? end + 1 : end;
  }
  return all;
}

}  // namespace core

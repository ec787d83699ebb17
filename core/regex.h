// Regular expressions (RE2, Go syntax) compiled once.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <re2/re2.h>

namespace core {

class Regex {
 public:
  explicit Regex(std::string_view pattern);
  // Whether the pattern matches anywhere in s.
  bool find(std::string_view s) const;
  // The whole match and its groups at the first match in s (unmatched groups empty).
  std::optional<std::vector<std::string>> submatch(std::string_view s) const;
  // Every non-overlapping match in s, each with its groups.
  std::vector<std::vector<std::string>> submatchAll(std::string_view s) const;
  const re2::RE2& re() const { return re_; }

 private:
  re2::RE2 re_;
};

}  // namespace core

// Modes and statuses that are stored and sent as texts, held as enumerators: a
// misspelt name or literal fails to compile, while a text read from outside that is
// none of the known ones is kept verbatim.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/json.h"

#ifdef LS_TESTS
#include <ostream>
#endif

namespace core {

// The texts of an enumeration E: `enumTexts(E)`, found by argument-dependent lookup,
// returns each enumerator with its text, E{} with "".
template <class E>
concept TextEnumeration = std::is_enum_v<E> && requires {
  { enumTexts(E{}) } -> std::convertible_to<std::span<const std::pair<E, std::string_view>>>;
};

// A value of E as it is stored. A text that is none of E's is kept as it came, written
// back unchanged and equal only to the same text, so it matches what it matched as text.
template <TextEnumeration E>
class TextEnum {
 public:
  constexpr TextEnum() = default;
  constexpr TextEnum(E e) : value_(e) {}
  // A literal must be one of E's texts.
  template <size_t N>
  consteval TextEnum(const char (&text)[N]) : value_(checked(std::string_view(text, N - 1))) {}
  // A text from outside (a file, a request, an argument).
  TextEnum(const std::string& text) {
    if (auto e = find(text)) value_ = *e;
    else other_.assign(text.begin(), text.end());
  }

  // Returns the text as it is written.
  std::string_view text() const {
    if (!other_.empty()) return {other_.data(), other_.size()};
    for (const auto& [e, t] : enumTexts(E{}))
      if (e == value_) return t;
    return {};
  }
  explicit operator std::string() const { return std::string(text()); }

  friend bool operator==(const TextEnum&, const TextEnum&) = default;

  friend json::Value toJSON(const TextEnum& v) { return std::string(v.text()); }
  friend void read(const json::Value& v, TextEnum& out) {
    std::string s;
    json::read(v, s);
    out = TextEnum(s);
  }

 private:
  // Not constexpr: reaching it from a literal is the compile error of a misspelt text.
  static void literalIsNoneOfTheTexts() {}
  static consteval E checked(std::string_view text) {
    auto e = find(text);
    if (!e) literalIsNoneOfTheTexts();
    return *e;
  }
  static constexpr std::optional<E> find(std::string_view text) {
    for (const auto& [e, t] : enumTexts(E{}))
      if (t == text) return e;
    return std::nullopt;
  }

  E value_{};  // E{} while other_ holds a text
  // The text when it is none of E's (never "", which E{} has). Characters rather than a
  // std::string, which g++ 12 can't leave in a value made at compile time.
  std::vector<char> other_;
};

#ifdef LS_TESTS
// Tests check kept texts, made-up ones included, by comparing with any text; the
// program compares only with enumerators and checked literals.
template <class E>
bool operator==(const TextEnum<E>& v, const char* text) {
  return v.text() == text;
}
template <class E>
std::ostream& operator<<(std::ostream& os, const TextEnum<E>& v) {
  return os << v.text();
}
#endif

}  // namespace core

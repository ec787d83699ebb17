// Text helpers: Go-style formatting of quotes, durations, lists and floats, number texts.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

namespace core {

// Returns s as Go's %q writes it: double-quoted, with escapes for control,
// non-printable and invalid UTF-8 bytes.
std::string goQuote(std::string_view s);

// Returns d as Go's time.Duration prints it: "0s", "800ms", "2m5.3s", "1h0m0s".
std::string goDuration(std::chrono::nanoseconds d);
inline std::string goDuration(double seconds) {
  return goDuration(std::chrono::nanoseconds(static_cast<int64_t>(seconds * 1e9)));
}

// Returns x as Go's %v writes a float64 (shortest digits, exponent form from 1e6 or below 1e-4).
std::string goFloat(double x);

// Returns x as Go's %.<prec>g writes it.
std::string goG(double x, int prec);

// Returns a list as Go's %v writes it: "[12 340]".
template <class T>
std::string goList(const std::vector<T>& v) {
  std::string out = "[";
  for (size_t i = 0; i < v.size(); ++i) {
    if (i) out += ' ';
    if constexpr (std::is_floating_point_v<T>) out += goFloat(v[i]);
    else out += fmt::format("{}", v[i]);
  }
  return out + "]";
}

// Returns x rounded to three decimals (halves away from zero) in its shortest plain form.
std::string fmtNum(double x);

// Returns n with "," between groups of three digits: 13408 gives "13,408".
std::string thousands(uint64_t n);

// Dotted version comparison, each part a whole number (non-numbers count as 0): 1, 0 or -1.
int verCmp(std::string_view a, std::string_view b);

// Returns the longest prefix of s of at most n bytes that does not split a UTF-8 sequence.
std::string_view utf8Cut(std::string_view s, size_t n);

// Returns s with invalid UTF-8 sequences replaced by U+FFFD.
std::string utf8Valid(std::string_view s);

// Decodes one UTF-8 code point at s[i]; returns it and advances i, or returns -1
// (advancing one byte) for an invalid sequence.
int32_t utf8Next(std::string_view s, size_t& i);

// Appends the UTF-8 encoding of code point cp to out.
void utf8Append(std::string& out, char32_t cp);

// Returns whether code point cp is white space as JavaScript's trim() counts it.
bool jsSpace(int32_t cp);

// Returns s with white space trimmed from both ends, as JavaScript's trim() does.
std::string_view jsTrim(std::string_view s);

// Returns the lines of text: carriage returns removed, split at line feeds, each line
// trimmed of white space, empty lines left out.
std::vector<std::string> splitLines(std::string_view text);

// Returns s lower-cased with full Unicode case mapping, as JavaScript's toLowerCase() does.
std::string unicodeLower(std::string_view s);

// Returns text with its first byte upper-cased when it is an ASCII letter: error texts
// shown to the user.
std::string upperFirst(std::string text);

// Returns a copy of s with ASCII letters lower-cased.
std::string asciiLower(std::string_view s);

// Returns whether a and b are equal ignoring letter case (Unicode simple folding).
bool equalFold(std::string_view a, std::string_view b);

}  // namespace core

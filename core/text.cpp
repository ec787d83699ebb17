/*
 * Turns bytes, numbers and durations into text as Go or JavaScript would write it, and compares or
 * cleans such text. Quoting, repairing and trimming walk a string through utf8Next, which moves
 * the shared index at least one byte per call, so their loops end. The float writers work in two
 * steps: a value becomes a string of significant digits with a decimal exponent dp, then expText
 * or fixedText lays those digits out. Zero and non-finite values are handled before that step. No
 * function keeps state between calls.
 */
#include "core/text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace core {

// The caller must pass i < s.size(), as the lead byte is read unchecked. A failure moves i by one
// byte only, so a good character after a broken lead is not swallowed: 0xc3 followed by 'a' gives
// -1, then 'a'.
int32_t utf8Next(std::string_view s, size_t& i) {
  auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = b(i);
  if (c < 0x80) return s[i++] & 0x7f;
  int len = c >= 0xf0 && c <= 0xf4 ? 4 : c >= 0xe0 ? 3 : c >= 0xc2 && c < 0xe0 ? 2 : 0;
  if (len == 0 || i + len > s.size()) {
    ++i;
    return -1;
  }
  // The shift leaves the payload bits of the lead byte: 0x1f for length 2, 0x0f for 3, 0x07 for 4.
  // "×" is 0xc3 0x97, so 0x03 << 6 | 0x17 gives 0xd7.
  int32_t cp = c & (0x7f >> len);
  for (int k = 1; k < len; ++k) {
    unsigned char cc = b(i + k);
    if ((cc & 0xc0) != 0x80) {
      ++i;
      return -1;
    }
    cp = cp << 6 | (cc & 0x3f);
  }
  // Two-byte forms need no test here, since the leads 0xc0 and 0xc1 already got length 0.
  bool overlong = (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000);
  if (overlong || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) {
    ++i;
    return -1;
  }
  i += len;
  return cp;
}

void utf8Append(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xc0 | cp >> 6);
    out += static_cast<char>(0x80 | (cp & 0x3f));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xe0 | cp >> 12);
    out += static_cast<char>(0x80 | (cp >> 6 & 0x3f));
    out += static_cast<char>(0x80 | (cp & 0x3f));
  } else {
    out += static_cast<char>(0xf0 | cp >> 18);
    out += static_cast<char>(0x80 | (cp >> 12 & 0x3f));
    out += static_cast<char>(0x80 | (cp >> 6 & 0x3f));
    out += static_cast<char>(0x80 | (cp & 0x3f));
  }
}

std::string utf8Valid(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    size_t start = i;
    int32_t cp = utf8Next(s, i);
    // Each byte refused by utf8Next gets its own three-byte U+FFFD, so the result can outgrow the
    // reserved size.
    if (cp < 0) utf8Append(out, 0xfffd);
    else out.append(s.substr(start, i - start));
  }
  return out;
}

std::string_view utf8Cut(std::string_view s, size_t n) {
  if (s.size() <= n) return s;
  // s[end] is the first byte left out. Cutting "a×b" at 2 finds the second byte of "×" there, so
  // end moves back to 1 and "a" remains.
  size_t end = n;
  // Step back over continuation bytes so the cut falls on a sequence boundary.
  while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xc0) == 0x80) --end;
  return s.substr(0, end);
}

namespace {

// Go's strconv.IsPrint, close enough for the texts this program quotes.
bool goPrintable(int32_t cp) {
  if (cp < 0x20 || cp == 0x7f) return false;
  // Accepts the ASCII space before the category test, which would refuse it as a space separator.
  if (cp < 0x7f) return true;
  if (cp < 0xa1 || cp == 0xad) return false;
  if (cp == 0xfeff || cp == 0xfffe || cp == 0xffff) return false;
  int8_t type = u_charType(cp);
  switch (type) {
    case U_UNASSIGNED:
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_SURROGATE:
    case U_PRIVATE_USE_CHAR:
    case U_SPACE_SEPARATOR:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR: return false;
    default: return true;
  }
}

}  // namespace

std::string goQuote(std::string_view s) {
  std::string out = "\"";
  for (size_t i = 0; i < s.size();) {
    size_t start = i;
    int32_t cp = utf8Next(s, i);
    // utf8Next moved one byte, so only that byte is escaped and decoding resumes at the next.
    if (cp < 0) {
      out += fmt::format("\\x{:02x}", static_cast<unsigned char>(s[start]));
      continue;
    }
    // The continue statements belong to the for loop: a matched case skips the printable test
    // below.
    switch (cp) {
      case '"': out += "\\\""; continue;
      case '\\': out += "\\\\"; continue;
      case '\a': out += "\\a"; continue;
      case '\b': out += "\\b"; continue;
      case '\f': out += "\\f"; continue;
      case '\n': out += "\\n"; continue;
      case '\r': out += "\\r"; continue;
      case '\t': out += "\\t"; continue;
      case '\v': out += "\\v"; continue;
    }
    if (goPrintable(cp)) out.append(s.substr(start, i - start));
    else if (cp < 0x80) out += fmt::format("\\x{:02x}", cp);
    else if (cp < 0x10000) out += fmt::format("\\u{:04x}", cp);
    else out += fmt::format("\\U{:08x}", cp);
  }
  return out + "\"";
}

namespace {

// Writes v / 10^prec with trailing zeros (and a bare point) dropped, as Go's fmtFrac does.
std::string fracText(uint64_t v, int prec) {
  std::string digits = std::to_string(v);
  // Pads so that at least one digit stands before the point: v = 5 with prec = 3 becomes "0005",
  // split into "0" and "005".
  if (static_cast<int>(digits.size()) <= prec) digits.insert(0, prec + 1 - digits.size(), '0');
  std::string whole = digits.substr(0, digits.size() - prec);
  std::string frac = digits.substr(digits.size() - prec);
  while (!frac.empty() && frac.back() == '0') frac.pop_back();
  return frac.empty() ? whole : whole + "." + frac;
}

}  // namespace

std::string goDuration(std::chrono::nanoseconds d) {
  int64_t n = d.count();
  if (n == 0) return "0s";
  bool neg = n < 0;
  // Negated as unsigned, because the lowest int64 has no positive counterpart and negating it
  // signed would overflow.
  uint64_t u = neg ? -static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
  std::string out;
  if (u < 1000000000ULL) {
    if (u < 1000) out = std::to_string(u) + "ns";
    else if (u < 1000000) out = fracText(u, 3) + "µs";
    else out = fracText(u, 6) + "ms";
  } else {
    uint64_t secs = u / 1000000000ULL, nanos = u % 1000000000ULL;
    // Seconds below a minute and the nanoseconds go through fracText as one number: 125.3 s leaves
    // 5300000000 here, which gives "5.3s".
    std::string s = fracText(secs % 60 * 1000000000ULL + nanos, 9) + "s";
    uint64_t mins = secs / 60;
    if (mins > 0) {
      // Minutes are written even when 0 if hours follow: 3600 s makes mins 60, so "0m0s" gets "1h"
      // in front.
      s = std::to_string(mins % 60) + "m" + s;
      if (mins / 60 > 0) s = std::to_string(mins / 60) + "h" + s;
    }
    out = s;
  }
  return neg ? "-" + out : out;
}

namespace {

// Shortest round-trip digits and decimal exponent of x (x finite, non-zero):
// x = 0.d1d2d3... × 10^dp.
void shortestDigits(double x, std::string& digits, int& dp) {
  char buf[64];
  // Without a precision, to_chars writes the fewest digits that read back as the same double.
  // 29.97 gives "2.997e+01", so digits becomes "2997" and dp 2.
  auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::scientific);
  std::string_view s(buf, r.ptr - buf);
  size_t e = s.find('e');
  digits.clear();
  for (char c : s.substr(0, e))
    if (c != '.') digits += c;
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  dp = std::atoi(std::string(s.substr(e + 1)).c_str()) + 1;
}

// Needs at least one digit. Digits "123" with dp 6 give "1.23e+05": the exponent is one less than
// dp because one digit stands before the point.
std::string expText(const std::string& digits, int dp, bool neg, int minFrac) {
  std::string out = neg ? "-" : "";
  out += digits[0];
  std::string frac = digits.substr(1);
  if (static_cast<int>(frac.size()) < minFrac) frac.append(minFrac - frac.size(), '0');
  if (!frac.empty()) out += "." + frac;
  int exp = dp - 1;
  out += fmt::format("e{}{:02d}", exp < 0 ? '-' : '+', std::abs(exp));
  return out;
}

// dp says where the point falls. Before the digits, zeros fill the gap: "1" with dp -3 gives
// "0.0001". After them, zeros are appended: "1" with dp 3 gives "100". Otherwise the digits are
// split: "2997" with dp 2 gives "29.97".
std::string fixedText(const std::string& digits, int dp, bool neg, int minFrac) {
  std::string out = neg ? "-" : "";
  if (dp <= 0) {
    out += "0";
    std::string frac = std::string(-dp, '0') + digits;
    if (static_cast<int>(frac.size()) < minFrac) frac.append(minFrac - frac.size(), '0');
    return out + "." + frac;
  }
  if (static_cast<int>(digits.size()) <= dp) {
    out += digits + std::string(dp - digits.size(), '0');
    if (minFrac > 0) out += "." + std::string(minFrac, '0');
    return out;
  }
  std::string frac = digits.substr(dp);
  if (static_cast<int>(frac.size()) < minFrac) frac.append(minFrac - frac.size(), '0');
  return out + digits.substr(0, dp) + "." + frac;
}

std::string nonFinite(double x) {
  if (std::isnan(x)) return "NaN";
  return x > 0 ? "+Inf" : "-Inf";
}

}  // namespace

std::string goFloat(double x) {
  if (!std::isfinite(x)) return nonFinite(x);
  // x < 0 is false for negative zero, so its sign has to come from signbit.
  if (x == 0) return std::signbit(x) ? "-0" : "0";
  std::string digits;
  int dp;
  shortestDigits(x, digits, dp);
  int exp = dp - 1;
  if (exp < -4 || exp >= 6) return expText(digits, dp, x < 0, 0);
  return fixedText(digits, dp, x < 0, 0);
}

std::string goG(double x, int prec) {
  if (!std::isfinite(x)) return nonFinite(x);
  if (prec <= 0) prec = 1;
  if (x == 0) return std::signbit(x) ? "-0" : "0";
  // Round to prec significant digits, then drop trailing zeros as Go's %g does.
  std::string s = fmt::format("{:.{}e}", std::fabs(x), prec - 1);
  // The exponent is read after rounding, which can raise it: 9.996 at three digits becomes
  // "1.00e+01".
  size_t e = s.find('e');
  std::string digits;
  for (char c : s.substr(0, e))
    if (c != '.') digits += c;
  int dp = std::atoi(s.c_str() + e + 1) + 1;
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  int eprec = prec;
  // The limit shrinks only if the remaining digits reach the point. At prec 3, 29.97 leaves "3"
  // with dp 2, keeps limit 3 and prints "30"; 123456 has exponent 5, past the limit, and prints
  // "1.23e+05".
  if (eprec > static_cast<int>(digits.size()) && static_cast<int>(digits.size()) >= dp)
    eprec = static_cast<int>(digits.size());
  int exp = dp - 1;
  if (exp < -4 || exp >= eprec) return expText(digits, dp, x < 0, 0);
  return fixedText(digits, dp, x < 0, 0);
}

std::string fmtNum(double x) {
  double r = std::round(x * 1000) / 1000;
  if (!std::isfinite(r)) return nonFinite(r);
  // Tested after rounding, so -0.0004, which rounds to negative zero, prints without a sign.
  if (r == 0) return "0";
  std::string digits;
  int dp;
  shortestDigits(r, digits, dp);
  return fixedText(digits, dp, r < 0, 0);
}

std::string thousands(uint64_t n) {
  std::string d = std::to_string(n);
  std::string out;
  for (size_t i = 0; i < d.size(); ++i) {
    // A comma goes where the digits left are a multiple of three, except at the front: 13408 gets
    // it at i = 2.
    if (i && (d.size() - i) % 3 == 0) out += ',';
    out += d[i];
  }
  return out;
}

std::string upperFirst(std::string text) {
  if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
  return text;
}

int verCmp(std::string_view a, std::string_view b) {
  auto parts = [](std::string_view s) {
    std::vector<std::string_view> out;
    size_t start = 0;
    for (;;) {
      size_t dot = s.find('.', start);
      out.push_back(s.substr(start, dot == std::string_view::npos ? dot : dot - start));
      if (dot == std::string_view::npos) return out;
      start = dot + 1;
    }
  };
  auto number = [](std::string_view p) -> uint64_t {
    uint64_t v = 0;
    auto r = std::from_chars(p.data(), p.data() + p.size(), v);
    // The whole part must parse: "0-beta" stops at the hyphen and counts as 0, as does a number
    // too large for uint64_t.
    return r.ec == std::errc() && r.ptr == p.data() + p.size() && !p.empty() ? v : 0;
  };
  auto pa = parts(a), pb = parts(b);
  for (size_t i = 0; i < std::max(pa.size(), pb.size()); ++i) {
    uint64_t x = i < pa.size() ? number(pa[i]) : 0, y = i < pb.size() ? number(pb[i]) : 0;
    if (x != y) return x > y ? 1 : -1;
  }
  return 0;
}

// The -1 that utf8Next returns for invalid bytes matches nothing here, so jsTrim keeps such bytes.
bool jsSpace(int32_t cp) {
  switch (cp) {
    case 0x09:
    case 0x0a:
    case 0x0b:
    case 0x0c:
    case 0x0d:
    case 0x20:
    case 0xa0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202f:
    case 0x205f:
    case 0x3000:
    case 0xfeff: return true;
  }
  return cp >= 0x2000 && cp <= 0x200a;
}

std::string_view jsTrim(std::string_view s) {
  size_t begin = 0;
  while (begin < s.size()) {
    size_t next = begin;
    if (!jsSpace(utf8Next(s, next))) break;
    begin = next;
  }
  // Walks forward and remembers the position after the last character that is not white space. If
  // there is none, end stays at begin and the view is empty.
  size_t end = begin, i = begin;
  while (i < s.size()) {
    int32_t cp = utf8Next(s, i);
    if (!jsSpace(cp)) end = i;
  }
  return s.substr(begin, end - begin);
}

std::vector<std::string> splitLines(std::string_view text) {
  std::vector<std::string> out;
  while (!text.empty()) {
    size_t cut = text.find('\n');
    std::string line;
    for (char c : text.substr(0, cut))
      if (c != '\r') line += c;
    // t points into line, which dies with this pass, so the text is copied into out.
    if (std::string_view t = jsTrim(line); !t.empty()) out.emplace_back(t);
    text = cut == std::string_view::npos ? std::string_view() : text.substr(cut + 1);
  }
  return out;
}

std::string unicodeLower(std::string_view s) {
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), s.size()));
  // The root locale makes the result independent of the machine's settings; Turkish rules, for
  // one, lower "I" to a dotless letter.
  u.toLower(icu::Locale::getRoot());
  std::string out;
  u.toUTF8String(out);
  return out;
}

std::string asciiLower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool equalFold(std::string_view a, std::string_view b) {
  // Sizes are compared only for pure ASCII. Elsewhere letters that fold together can differ in
  // byte length, as the three-byte Kelvin sign and "k" do.
  bool ascii = true;
  for (char c : a) ascii &= static_cast<unsigned char>(c) < 0x80;
  for (char c : b) ascii &= static_cast<unsigned char>(c) < 0x80;
  if (ascii) return a.size() == b.size() && asciiLower(a) == asciiLower(b);
  auto ua = icu::UnicodeString::fromUTF8(icu::StringPiece(a.data(), a.size()));
  auto ub = icu::UnicodeString::fromUTF8(icu::StringPiece(b.data(), b.size()));
  return ua.caseCompare(ub, U_FOLD_CASE_DEFAULT) == 0;
}

}  // namespace core

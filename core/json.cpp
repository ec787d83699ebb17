/*
 * Writes values as JSON text and reads them back under the program's own rules. dump() walks the
 * value through the recursive write(), which appends to one string and stops at the first value
 * JSON can't express. parse() measures the nesting on the text before the library builds a value
 * from it. rawMember() instead scans the text itself, by skipValue(), so that a member keeps its
 * exact bytes. The read() overloads for plain types check a value before they assign it, and
 * wrongType() builds the message and throws.
 */
#include "core/json.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "core/text.h"

namespace core::json {

namespace {

// Shortest text that reads back as d; plain decimals between 1e-6 and 1e21.
void writeNumber(std::string& out, double d) {
  // Large enough for both formats: the longest text, such as -0.0000012345678901234567, takes 25
  // characters.
  char buf[64];
  double a = std::fabs(d);
  // Zero is kept out of the small range, or it would come out in scientific form. 1e20 is written
  // with all its digits, 1e21 as 1e+21.
  auto fmtc = (a != 0 && (a < 1e-6 || a >= 1e21)) ? std::chars_format::scientific : std::chars_format::fixed;
  auto r = std::to_chars(buf, buf + sizeof buf, d, fmtc);
  std::string_view s(buf, r.ptr - buf);
  if (fmtc == std::chars_format::scientific) {
    // "1e-07" → "1e-7", as JavaScript and Go write it.
    size_t e = s.find('e');
    // Keeps the mantissa, the e and the sign, which to_chars writes for positive exponents too;
    // the loop below leaves at least one digit.
    out.append(s.substr(0, e + 2));
    std::string_view exp = s.substr(e + 2);
    while (exp.size() > 1 && exp[0] == '0') exp.remove_prefix(1);
    out.append(exp);
    return;
  }
  out.append(s);
}

void writeString(std::string& out, std::string_view s) {
  out += '"';
  for (size_t i = 0; i < s.size();) {
    size_t start = i;
    int32_t cp = utf8Next(s, i);
    switch (cp) {
      case -1: out += "\\ufffd"; continue;
      case '"': out += "\\\""; continue;
      case '\\': out += "\\\\"; continue;
      case '\n': out += "\\n"; continue;
      case '\r': out += "\\r"; continue;
      case '\t': out += "\\t"; continue;
      // Escaping these three lets the text stand inside an HTML page without closing a tag; a JSON
      // reader turns them back.
      case '<': out += "\\u003c"; continue;
      case '>': out += "\\u003e"; continue;
      case '&': out += "\\u0026"; continue;
      case 0x2028: out += "\\u2028"; continue;
      case 0x2029: out += "\\u2029"; continue;
    }
    if (cp < 0x20) out += fmt::format("\\u{:04x}", cp);
    else out.append(s.substr(start, i - start));
  }
  out += '"';
}

void newline(std::string& out, int indent, int depth) {
  // Negative means compact; an indent of 0 still breaks lines, with no spaces.
  if (indent < 0) return;
  out += '\n';
  out.append(static_cast<size_t>(indent * depth), ' ');
}

// Marks a binary value that holds JSON text to be written as it stands.
constexpr std::uint64_t kRawSubtype = 0x4a;

// depth is the level of v itself: its items are written at depth + 1 and its closing bracket at
// depth. After a failure out holds half-written text, which dump() drops.
Result<> write(std::string& out, const Value& v, int indent, int depth) {
  switch (v.type()) {
    case Value::value_t::null: out += "null"; return {};
    case Value::value_t::boolean: out += v.get<bool>() ? "true" : "false"; return {};
    // Integers bypass writeNumber(): as a double, those beyond 2^53 could lose their last digits.
    case Value::value_t::number_integer: out += std::to_string(v.get<int64_t>()); return {};
    case Value::value_t::number_unsigned: out += std::to_string(v.get<uint64_t>()); return {};
    case Value::value_t::number_float: {
      double d = v.get<double>();
      if (!std::isfinite(d)) return failf("json: unsupported value: {}", goFloat(d));
      writeNumber(out, d);
      return {};
    }
    case Value::value_t::string: writeString(out, v.get_ref<const std::string&>()); return {};
    case Value::value_t::array: {
      if (v.empty()) {
        out += "[]";
        return {};
      }
      out += '[';
      bool first = true;
      for (const auto& e : v) {
        if (!first) out += ',';
        first = false;
        newline(out, indent, depth + 1);
        if (auto r = write(out, e, indent, depth + 1); !r) return r;
      }
      newline(out, indent, depth);
      out += ']';
      return {};
    }
    case Value::value_t::object: {
      if (v.empty()) {
        out += "{}";
        return {};
      }
      out += '{';
      bool first = true;
      for (const auto& [k, e] : v.items()) {
        if (!first) out += ',';
        first = false;
        newline(out, indent, depth + 1);
        writeString(out, k);
        out += indent < 0 ? ":" : ": ";
        if (auto r = write(out, e, indent, depth + 1); !r) return r;
      }
      newline(out, indent, depth);
      out += '}';
      return {};
    }
    case Value::value_t::binary:
      if (v.get_binary().has_subtype() && v.get_binary().subtype() == kRawSubtype) {
        const auto& bytes = v.get_binary();
        // Copied without checks or new indentation, so the text keeps its own layout inside an
        // indented document.
        out.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return {};
      }
      return fail("json: unsupported value");
    case Value::value_t::discarded: return fail("json: unsupported value");
  }
  return {};
}

}  // namespace

Result<std::string> dump(const Value& v, int indent) {
  std::string out;
  if (auto r = write(out, v, indent, 0); !r) return std::unexpected(r.error());
  return out;
}

namespace {
// The deepest nesting of arrays and objects in text, counted outside strings; stops
// counting once past limit.
int nesting(std::string_view text, int limit) {
  int depth = 0, deepest = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size() && deepest <= limit; ++i) {
    char c = text[i];
    if (inString) {
      // The character after a backslash can't end the string: without this skip, an escaped quote
      // would, and brackets after it would be counted wrongly.
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return deepest;
}
}  // namespace

Result<Value> parse(std::string_view text) {
  if (nesting(text, kMaxDepth) > kMaxDepth) return failf("json: nested deeper than {} levels", kMaxDepth);
  try {
    return Value::parse(utf8Valid(text));
  } catch (const std::exception& e) { return fail(e.what()); }
}

Value raw(std::string_view text) {
  // The bytes are copied, so text need not outlive the value.
  return Value::binary(Value::binary_t::container_type(text.begin(), text.end()), kRawSubtype);
}

namespace {

size_t skipSpace(std::string_view text, size_t i) {
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r')) ++i;
  return i;
}

// Returns the end of the JSON value that starts at text[i] (valid JSON assumed).
size_t skipValue(std::string_view text, size_t i) {
  // Counts the brackets opened since i. In {"a":[1,2],"b":3} the value at [ ends after ], while 3
  // ends at the outer } with depth still 0.
  int depth = 0;
  bool inString = false;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (inString) {
      if (c == '\\') ++i;
      else if (c == '"') {
        inString = false;
        if (depth == 0) return i + 1;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      ++depth;
    } else if (c == ']' || c == '}') {
      if (depth == 0) return i;  // the end of the enclosing object: a scalar stops here
      if (--depth == 0) return i + 1;
    } else if (depth == 0 && (c == ',' || c == ' ' || c == '\t' || c == '\n' || c == '\r')) {
      return i;
    }
  }
  return i;
}

}  // namespace

std::optional<std::string_view> rawMember(std::string_view text, std::string_view key) {
  std::optional<std::string_view> exact, folded;
  std::string foldedName;
  size_t i = skipSpace(text, 0);
  if (i >= text.size() || text[i] != '{') return std::nullopt;
  i = skipSpace(text, i + 1);
  while (i < text.size() && text[i] == '"') {
    size_t keyEnd = skipValue(text, i);
    auto name = parse(text.substr(i, keyEnd - i));
    i = skipSpace(text, keyEnd);
    if (!name || !name->is_string() || i >= text.size() || text[i] != ':') return std::nullopt;
    size_t start = skipSpace(text, i + 1);
    size_t end = skipValue(text, start);
    std::string_view value = text.substr(start, end - start);
    const auto& k = name->get_ref<const std::string&>();
    if (k == key) {
      exact = value;
    } else if (equalFold(k, key) && (!folded || k == foldedName)) {
      // The first spelling wins, with its last value: for id, {"ID":1,"Id":2,"ID":3} gives 3.
      foldedName = k;
      folded = value;
    }
    i = skipSpace(text, end);
    if (i < text.size() && text[i] == ',') i = skipSpace(text, i + 1);
  }
  // A view into text, valid as long as the caller keeps those bytes.
  return exact ? exact : folded;
}

const Value* member(const Value& obj, std::string_view key) {
  if (!obj.is_object()) return nullptr;
  if (auto it = obj.find(key); it != obj.end()) return &*it;
  // Reached when no name is exact, so for id {"ID":1,"id":2} gives 2, not the first match ignoring
  // case.
  for (const auto& [k, e] : obj.items())
    if (equalFold(k, key)) return &e;
  return nullptr;
}

namespace {

constexpr size_t kPreview = 40;

// Appends a compact preview of v to out, stopping once out holds kPreview bytes. Each
// level adds a byte before going deeper, so the recursion is as shallow as the preview.
void preview(std::string& out, const Value& v) {
  if (out.size() >= kPreview) return;
  if (v.is_string()) {
    const auto& s = v.get_ref<const std::string&>();
    out += '"';
    // A long string may take out past kPreview; wrongType() sees that by the length and shortens
    // it.
    out.append(s, 0, kPreview);
    out += '"';
  } else if (v.is_array() || v.is_object()) {
    out += v.is_array() ? '[' : '{';
    bool first = true;
    for (const auto& [k, e] : v.items()) {
      if (out.size() >= kPreview) break;
      if (!first) out += ',';
      first = false;
      if (v.is_object()) out += '"' + k.substr(0, kPreview) + "\":";
      preview(out, e);
    }
    out += v.is_array() ? ']' : '}';
  } else {
    out += v.dump();  // a number, a boolean or null: a few bytes
  }
}

const char* typeName(const Value& v) {
  switch (v.type()) {
    case Value::value_t::null: return "null";
    case Value::value_t::boolean: return "boolean";
    case Value::value_t::string: return "string";
    case Value::value_t::array: return "array";
    case Value::value_t::object: return "object";
    case Value::value_t::number_integer:
    case Value::value_t::number_unsigned:
    case Value::value_t::number_float: return "number";
    default: return "value";
  }
}

}  // namespace

void wrongType(const Value& v, const char* what) {
  std::string shown;
  preview(shown, v);
  if (shown.size() > kPreview) {
    // shown[cut] is the first byte to go. If it continues a character, the cut moves back to where
    // that one starts, and it is dropped whole.
    size_t cut = kPreview;
    while (cut > 0 && (static_cast<unsigned char>(shown[cut]) & 0xC0) == 0x80) --cut;  // whole characters
    shown.resize(cut);
    shown += "…";
  }
  throw TypeError(fmt::format("json: cannot read {} {} as {}", typeName(v), shown, what));
}

// No conversion takes place: 0 or "true" is refused. wrongType() doesn't return, so out is then
// unchanged.
void read(const Value& v, bool& out) {
  if (!v.is_boolean()) wrongType(v, "a boolean");
  out = v.get<bool>();
}

void read(const Value& v, std::string& out) {
  if (!v.is_string()) wrongType(v, "a string");
  out = v.get<std::string>();
}

void read(const Value& v, double& out) {
  if (!v.is_number() || !std::isfinite(v.get<double>())) wrongType(v, "a finite number");
  out = v.get<double>();
}

void read(const Value& v, float& out) {
  double d = 0;
  read(v, d);
  // 1e39 is finite as a double but beyond float's range, about 3.4e38, where the cast would be
  // undefined.
  if (std::fabs(d) > std::numeric_limits<float>::max()) wrongType(v, "a finite number");
  out = static_cast<float>(d);
}

// Takes a value of whatever type, so a record can hold a member undecoded.
void read(const Value& v, Value& out) { out = v; }

}  // namespace core::json

// JSON on nlohmann-json with the program's rules: records written in field order,
// shortest numbers, "<>&" escaped, invalid UTF-8 replaced; reading matches member
// names without regard to case and reads missing or null members as zero.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/result.h"

namespace core::json {

using Value = nlohmann::ordered_json;

// Returns the text of v; compact when indent < 0, else indented by indent spaces
// per level. Fails on a non-finite number.
Result<std::string> dump(const Value& v, int indent = -1);

// Arrays and objects nested deeper than this are refused by parse().
inline constexpr int kMaxDepth = 512;

// Parses text; invalid UTF-8 inside strings becomes U+FFFD. Fails on nesting deeper
// than kMaxDepth, so no later walk of the value can run out of stack.
Result<Value> parse(std::string_view text);

// Returns a value that dump() writes as text, byte for byte; text must be one JSON value.
Value raw(std::string_view text);

// Returns the text of the member of the object in text that member() would pick for key
// (the last of an exact name, else of the first name equal ignoring case), as it stands
// in text; none when there is no such member. text must be valid JSON.
std::optional<std::string_view> rawMember(std::string_view text, std::string_view key);

// Returns the member of obj named key: the exact name first, else the first whose
// name equals key ignoring case; null when obj is no object or has no such member.
const Value* member(const Value& obj, std::string_view key);

// Thrown by read() on a member of the wrong type; decode() turns it into an error.
struct TypeError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class Reader;

// Throws the TypeError for v read as what ("an integer"): v is named by its type and a
// preview of at most a few dozen bytes, never written out whole.
[[noreturn]] void wrongType(const Value& v, const char* what);

// read(v, out): reads a non-null value into out. Records provide
// `void fromJSON(const Reader&, T&)`, found by argument-dependent lookup.
void read(const Value& v, bool& out);
void read(const Value& v, std::string& out);
void read(const Value& v, double& out);
void read(const Value& v, float& out);
void read(const Value& v, Value& out);
template <class T>
  requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
void read(const Value& v, T& out) {
  using limits = std::numeric_limits<T>;
  if (v.is_number_unsigned()) {
    auto n = v.get<uint64_t>();
    if (std::in_range<T>(n)) return void(out = static_cast<T>(n));
  } else if (v.is_number_integer()) {
    auto n = v.get<int64_t>();
    if (std::in_range<T>(n)) return void(out = static_cast<T>(n));
  } else if (v.is_number_float()) {
    // The range is [min, 2^digits): both ends are exact in a double.
    double d = v.get<double>();
    if (d == std::trunc(d) && d >= static_cast<double>(limits::min()) && d < std::ldexp(1.0, limits::digits))
      return void(out = static_cast<T>(d));
  }
  wrongType(v, "an integer");
}
template <class T>
void read(const Value& v, std::vector<T>& out);
template <class T>
void read(const Value& v, std::map<std::string, T>& out);
template <class T>
void read(const Value& v, std::optional<T>& out);
template <class T>
  requires requires(const Reader& r, T& t) { fromJSON(r, t); }
void read(const Value& v, T& out);

// Reads the members of one object by name.
class Reader {
 public:
  explicit Reader(const Value& v) : v_(v) {
    if (!v.is_object() && !v.is_null()) wrongType(v, "an object");
  }
  // Reads member key into out; leaves out as it is when missing or null.
  template <class T>
  void operator()(std::string_view key, T& out) const {
    const Value* m = member(v_, key);
    if (m && !m->is_null()) read(*m, out);
  }
  const Value& value() const { return v_; }

 private:
  const Value& v_;
};

template <class T>
void read(const Value& v, std::vector<T>& out) {
  if (v.is_null()) {
    out.clear();
    return;
  }
  if (!v.is_array()) wrongType(v, "an array");
  out.clear();
  out.reserve(v.size());
  for (const auto& e : v) {
    T item{};
    if (!e.is_null()) read(e, item);
    out.push_back(std::move(item));
  }
}

template <class T>
void read(const Value& v, std::map<std::string, T>& out) {
  if (!v.is_object()) wrongType(v, "an object");
  out.clear();
  for (const auto& [k, e] : v.items()) {
    T item{};
    if (!e.is_null()) read(e, item);
    out[k] = std::move(item);
  }
}

template <class T>
void read(const Value& v, std::optional<T>& out) {
  T item{};
  read(v, item);
  out = std::move(item);
}

template <class T>
  requires requires(const Reader& r, T& t) { fromJSON(r, t); }
void read(const Value& v, T& out) {
  fromJSON(Reader(v), out);
}

// Decodes text into a fresh T; fails with the parser's or reader's message.
template <class T>
Result<T> decode(std::string_view text) {
  auto v = parse(text);
  if (!v) return std::unexpected(v.error());
  try {
    T out{};
    if (!v->is_null()) read(*v, out);
    return out;
  } catch (const std::exception& e) { return fail(e.what()); }
}

// toValue(x): the JSON value of x. Records provide `Value toJSON(const T&)`.
inline Value toValue(const Value& v) { return v; }
inline Value toValue(bool b) { return b; }
inline Value toValue(const std::string& s) { return s; }
inline Value toValue(std::string_view s) { return std::string(s); }
inline Value toValue(const char* s) { return std::string(s); }
inline Value toValue(double d) { return d; }
inline Value toValue(float f) { return static_cast<double>(f); }
template <class T>
  requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
Value toValue(T n) {
  return n;
}
template <class T>
  requires requires(const T& t) {
    { toJSON(t) } -> std::convertible_to<Value>;
  }
Value toValue(const T& x) {
  return toJSON(x);
}
template <class T>
Value toValue(const std::vector<T>& v) {
  Value a = Value::array();
  for (const auto& e : v) a.push_back(toValue(e));
  return a;
}
template <class T>
Value toValue(const std::map<std::string, T>& m) {
  // A map's keys are sorted and unique already: appended as they come, without the
  // ordered object's search of its keys for each one.
  Value o = Value::object();
  auto& members = static_cast<Value::object_t::Container&>(o.get_ref<Value::object_t&>());
  members.reserve(m.size());
  for (const auto& [k, e] : m) members.emplace_back(k, toValue(e));
  return o;
}
template <class T>
Value toValue(const std::optional<T>& o) {
  return o ? toValue(*o) : Value();
}

// Whether x is its type's empty value, for members written only when set.
template <class T>
bool isEmpty(const T& x) {
  if constexpr (requires { x.empty(); }) return x.empty();
  else if constexpr (requires { x.has_value(); }) return !x.has_value();
  else return x == T{};
}

// Builds one object in member order.
class Writer {
 public:
  template <class T>
  Writer& put(std::string_view key, const T& x) {
    obj_[std::string(key)] = toValue(x);
    return *this;
  }
  // Writes the member only when x is not empty (zero, false, "", no items).
  template <class T>
  Writer& omitEmpty(std::string_view key, const T& x) {
    if (!isEmpty(x)) put(key, x);
    return *this;
  }
  Value done() { return std::move(obj_); }

 private:
  Value obj_ = Value::object();
};

}  // namespace core::json

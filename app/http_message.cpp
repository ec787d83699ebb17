/*
 * Fills an answer's headers and its body, either a whole string or a provider. The other setters
 * add their Content-Type through setHeader, so its line-break check covers them too.
 */
#include "app/http_message.h"

#include <algorithm>

namespace app {

namespace {
bool hasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }
unsigned char lower(unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }
}  // namespace

bool caselessLess::operator()(std::string_view a, std::string_view b) const {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](unsigned char x, unsigned char y) { return lower(x) < lower(y); });
}

void Response::setHeader(const std::string& name, const std::string& value) {
  if (!hasLineBreak(name) && !hasLineBreak(value)) headers.emplace(name, value);
}

std::string Response::header(std::string_view name) const {
  auto it = headers.lower_bound(name);
  // lower_bound stops at the first name not below the one asked for, so the second test tells a
  // match from a neighbour: with only "Date" stored, "content-type" lands on it and gives an empty
  // string.
  return it == headers.end() || caselessLess()(name, it->first) ? std::string() : it->second;
}

void Response::setContent(std::string content, const std::string& type) {
  body = std::move(content);
  // setHeader adds without replacing, so older Content-Type entries go first; otherwise header()
  // would still return the old one.
  auto same = headers.equal_range("Content-Type");
  headers.erase(same.first, same.second);
  setHeader("Content-Type", type);
}

void Response::setProvider(uint64_t length, const std::string& type, BodyProvider provider) {
  setHeader("Content-Type", type);
  if (length == 0) return;
  provider_ = std::move(provider);
  length_ = length;
}

void Response::setStream(const std::string& type, BodyProvider provider) {
  setHeader("Content-Type", type);
  provider_ = std::move(provider);
  length_.reset();
}

void plainError(Response& res, int status, std::string_view text) {
  res.status = status;
  res.setHeader("X-Content-Type-Options", "nosniff");
  res.setContent(std::string(text) + "\n", "text/plain; charset=utf-8");
}

}  // namespace app

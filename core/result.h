// Result type shared by every operation: a value or an error, whose message is for the
// user and whose kind is for the code that decides on it.
#pragma once

#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include <fmt/format.h>

namespace core {

// What went wrong, as far as code decides on it; plain where nothing does.
enum class errorKind {
  plain,
  notFound,
  refused,    // input refused
  busy,
  cancelled,
  timedOut,
  outside,    // an outside program, library or service failed
  io,
};

// One of a module's fixed error texts, known by its address.
struct fixedError {
  std::string_view text;
  errorKind kind = errorKind::plain;
};

struct Error {
  std::string message;
  errorKind kind = errorKind::plain;
  const fixedError* fixed = nullptr;   // set when message is that fixed text
  std::shared_ptr<const Error> cause;  // the error this one wraps

  Error() = default;
  Error(std::string m, errorKind k = errorKind::plain) : message(std::move(m)), kind(k) {}
  Error(const fixedError& f) : message(f.text), kind(f.kind), fixed(&f) {}
};

// Returns whether e or an error it wraps is the fixed error want.
inline bool is(const Error& e, const fixedError& want) {
  for (const Error* x = &e; x; x = x->cause.get()) {
    if (x->fixed == &want) return true;
  }
  return false;
}

template <class T = void>
using Result = std::expected<T, Error>;

// Returns an error result carrying msg.
inline std::unexpected<Error> fail(std::string msg, errorKind kind = errorKind::plain) {
  return std::unexpected(Error(std::move(msg), kind));
}

// Returns an error result carrying the formatted message.
template <class... A>
std::unexpected<Error> failf(fmt::format_string<A...> f, A&&... args) {
  return fail(fmt::format(f, std::forward<A>(args)...));
}

}  // namespace core

// Result type shared by every operation: a value or a user-facing error message.
#pragma once

#include <expected>
#include <string>
#include <utility>

#include <fmt/format.h>

namespace core {

struct Error {
  std::string message;
};

template <class T = void>
using Result = std::expected<T, Error>;

// Returns an error result carrying msg.
inline std::unexpected<Error> fail(std::string msg) { return std::unexpected(Error{std::move(msg)}); }

// Returns an error result carrying the formatted message.
template <class... A>
std::unexpected<Error> failf(fmt::format_string<A...> f, A&&... args) {
  return fail(fmt::format(f, std::forward<A>(args)...));
}

}  // namespace core

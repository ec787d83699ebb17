// The NDI binding's errors: a message, and for a wrapped error its cause.
#pragma once

#include <expected>
#include <memory>
#include <string>
#include <string_view>

namespace playout::ndi {

// One of the binding's fixed error texts; its text is its message.
struct errorString {
  std::string_view text;
};
inline constexpr errorString errNotInstalled{"the NDI Runtime isn't installed on this computer"};
inline constexpr errorString errTooOld{"it's older than NDI 5"};
inline constexpr errorString errNoStart{"NDI couldn't start on this computer (its processor may be too old for NDI)"};
inline constexpr errorString errNoSource{"NDI couldn't start a source with that name"};
inline constexpr errorString errNoSyphon{"Syphon is only on a Mac"};

struct Error {
  std::string message;
  const errorString* fixed = nullptr;  // set when message is that fixed text
  std::shared_ptr<const Error> cause;  // the error this one wraps

  Error(std::string m) : message(std::move(m)) {}
  Error(const errorString& e) : message(e.text), fixed(&e) {}
};

template <class T = void>
using Result = std::expected<T, Error>;

// Returns whether e or an error it wraps is the fixed error want.
inline bool is(const Error& e, const errorString& want) {
  for (const Error* x = &e; x; x = x->cause.get()) {
    if (x->fixed == &want) return true;
  }
  return false;
}

}  // namespace playout::ndi

// Environment variables as the program reads them.
#pragma once

#include <cstdlib>
#include <string>

namespace app {

// Returns the value of the environment variable name; unset and empty read the same.
inline std::string envValue(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// Returns whether name is set to a non-empty value.
inline bool envSet(const char* name) { return !envValue(name).empty(); }

}  // namespace app

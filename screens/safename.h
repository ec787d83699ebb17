// Turning any text into a file or folder name.
#pragma once

#include <string>
#include <string_view>

namespace screens {

// Returns text usable as a file or folder name: every run of path-breaking and control
// characters becomes "-", white space and then dots and spaces are trimmed from both
// ends, and the result is cut to at most 80 bytes without splitting a UTF-8 character.
// May be empty; callers choose their own fallback.
std::string safeName(std::string_view text);

}  // namespace screens

// Small pieces of start-up that tests reach directly.
#pragma once

#include <string>
#include <string_view>

namespace app {

// This build's OS and CPU words for the start line.
#if defined(__linux__)
inline constexpr std::string_view kOS = "linux";
#else
inline constexpr std::string_view kOS = "unknown";
#endif
#if defined(__x86_64__)
inline constexpr std::string_view kArch = "amd64";
#elif defined(__aarch64__)
inline constexpr std::string_view kArch = "arm64";
#else
inline constexpr std::string_view kArch = "unknown";
#endif

// Returns the per-run token: the restart token as it stands when it is 32 hex digits
// (either case), else 16 fresh random bytes as 32 lower-case hex digits.
std::string tokenFor(std::string_view restartToken);

}  // namespace app

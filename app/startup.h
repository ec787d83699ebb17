// Small pieces of start-up that tests reach directly.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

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

// Removes the program's own temporaries that crashed runs left: "*.tmp-<pid>-*" in the
// configuration and cache folders and in the program's own folders under Documents
// (documents; each with its subfolders), and the timecode, level and preview
// temporaries in the system's temporary folder, each only when its writer has ended.
void removeLeftovers(const std::vector<std::filesystem::path>& documents);

// Raises the soft limit of open descriptors to the hard limit, so that many idle
// connections can't use up the ones the program needs.
void raiseFileLimit();

}  // namespace app

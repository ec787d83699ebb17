// Build settings: values fixed when the program is built (CMake cache variables).
// The program links one settings object, the tests another with loopback service
// addresses and a test key, so release builds never carry test values.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace app {

inline constexpr std::string_view kProduct = "Lumastrider";

struct buildSettings {
  std::string version;                   // "1.29.0"
  std::string copyright;                 // the maker's copyright line
  std::string makerURL;                  // the maker's web address
  std::string ndiURL;                    // the NDI vendor's download page of the NDI 6 runtime
  std::vector<std::string> onlineBases;  // the online service's base addresses; none by default
  std::string publicKey;  // Ed25519 key for signed tokens, 44 characters of standard Base64; empty: none
};

// Returns this build's settings.
const buildSettings& settings();

}  // namespace app

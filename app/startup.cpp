/*
 * Prepares a run: picks its access token, lifts the descriptor limit and clears temporaries that
 * ended runs left behind. The three functions share no state.
 */
#include "app/startup.h"

#include <sys/resource.h>

#include <filesystem>

#include "app/paths.h"
#include "core/crypto.h"
#include "core/fs.h"

namespace app {

std::string tokenFor(std::string_view restartToken) {
  if (restartToken.size() == 32 && restartToken.find_first_not_of("0123456789abcdefABCDEF") == std::string_view::npos) {
    return std::string(restartToken);
  }
  // 16 bytes make 32 hex digits, the form accepted above, so this token also passes as a later
  // restart token.
  return core::randomHex(16);
}

void raiseFileLimit() {
  struct rlimit lim;
  if (::getrlimit(RLIMIT_NOFILE, &lim) != 0 || lim.rlim_cur >= lim.rlim_max) return;
  lim.rlim_cur = lim.rlim_max;
  (void)::setrlimit(RLIMIT_NOFILE, &lim);
}

void removeLeftovers(const std::vector<std::filesystem::path>& documents) {
  namespace fs = core::fs;
  if (auto dir = configDir()) fs::removeDeadTemps(*dir, fs::kTempMarker, true);
  fs::removeDeadTemps(fs::userCacheDir() / "Lumastrider", fs::kTempMarker, true);
  for (const auto& dir : documents)
    if (!dir.empty()) fs::removeDeadTemps(dir, fs::kTempMarker, true);
  std::error_code ec;
  auto tmp = std::filesystem::temp_directory_path(ec);
  // Without a system temporary folder there is nothing more to search; the error code overload
  // reports that instead of throwing.
  if (ec) return;
  for (std::string_view prefix : {"mosaicor-ltc-", "mosaicor-preview-", "lumastrider-level-"})
    fs::removeDeadTemps(tmp, prefix, false);
}

}  // namespace app

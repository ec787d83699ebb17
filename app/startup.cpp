#include "app/startup.h"

#include "core/crypto.h"

namespace app {

std::string tokenFor(std::string_view restartToken) {
  if (restartToken.size() == 32 && restartToken.find_first_not_of("0123456789abcdefABCDEF") == std::string_view::npos) {
    return std::string(restartToken);
  }
  return core::randomHex(16);
}

}  // namespace app

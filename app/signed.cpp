#include "app/signed.h"

#include "app/settings.h"
#include "core/base64.h"
#include "core/signed.h"

namespace app {

core::Result<std::string> verifySigned(std::string_view kind, std::string_view token) {
  // A key that is not valid Base64 counts as no key: every token is then refused.
  auto key = core::base64Decode(settings().publicKey);
  return core::verifySignedToken(key ? *key : std::string(), kind, token);
}

}  // namespace app

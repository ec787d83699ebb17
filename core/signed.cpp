/*
 * Checks the key length, then the shape and kind, then the signature, and decodes the payload
 * last, so nothing unverified is returned.
 */
#include "core/signed.h"

#include "core/base64.h"
#include "core/crypto.h"
#include "core/text.h"

namespace core {

Result<std::string> verifySignedToken(std::string_view publicKey, std::string_view kind, std::string_view token) {
  if (publicKey.size() != 32) return fail("no key to check signed tokens");
  token = jsTrim(token);
  size_t a = token.find('.');
  size_t b = a == std::string_view::npos ? a : token.find('.', a + 1);
  if (b == std::string_view::npos || token.find('.', b + 1) != std::string_view::npos || token.substr(0, a) != kind)
    return fail("not recognised");
  auto sig = base64UrlDecode(token.substr(b + 1));
  if (!sig || !ed25519Verify(publicKey, token.substr(0, b), *sig)) return fail("not genuine");
  // In "K.PP.SS" a is 1 and b is 4, so the payload starts at 2 and has 4 - 1 - 1 = 2 characters.
  return base64UrlDecode(token.substr(a + 1, b - a - 1));
}

}  // namespace core

// Signed tokens: "kind.payload.signature", payload and signature in unpadded URL-safe
// Base64, the Ed25519 signature over "kind.payload".
#pragma once

#include <string>
#include <string_view>

#include "core/result.h"

namespace core {

// Returns the decoded payload of token when its kind is kind and publicKey (32 raw
// bytes) signed it. Fails with "not recognised" for a wrong shape or kind and "not
// genuine" for a missing or wrong signature; every token fails without a usable key.
Result<std::string> verifySignedToken(std::string_view publicKey, std::string_view kind, std::string_view token);

}  // namespace core

// The check of signed tokens from the online service against this build's public key.
#pragma once

#include <string>
#include <string_view>

#include "core/result.h"

namespace app {

// Returns the decoded payload of token ("kind.payload.signature") when its kind is kind
// ("LSV1" a venue list, "LSU1" an update offer) and the build's key signed it. Fails with
// "not recognised" for a wrong shape or kind and "not genuine" for a missing or wrong
// signature; a build whose key does not decode to 32 bytes refuses every token.
core::Result<std::string> verifySigned(std::string_view kind, std::string_view token);

}  // namespace app

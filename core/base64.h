// Base64 in the standard alphabet (padded) and the unpadded URL-safe alphabet.
#pragma once

#include <string>
#include <string_view>

#include "core/result.h"

namespace core {

std::string base64Encode(std::string_view data);
std::string base64UrlEncode(std::string_view data);  // no padding

// Strict decoders: wrong characters, bad length, bad padding or non-zero spare bits fail.
Result<std::string> base64Decode(std::string_view text);
Result<std::string> base64UrlDecode(std::string_view text);  // padding is an error

}  // namespace core

// Small texts the online services share: byte counts for messages, percent-encoding,
// CR LF line ends and the computer's name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace online {

// Below 1024 "%d bytes", below 1 MiB "%d KB" rounded up, else "%.1f MB".
std::string humanBytes(int64_t n);

// Percent-encodes text as UTF-8 bytes, leaving letters, digits, "-", "." , "_", "~" and
// the characters of keep unchanged.
std::string percentEncode(std::string_view text, std::string_view keep = {});

// Returns text with every "\n" turned into CR LF.
std::string withCRLF(std::string_view text);

// The computer's host name; empty when the system won't say.
std::string hostName();

}  // namespace online

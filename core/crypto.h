// SHA-256, Ed25519 verification, random bytes and constant-time comparison (OpenSSL).
#pragma once

#include <string>
#include <string_view>

namespace core {

// Returns the SHA-256 of data as 64 lower-case hex digits.
std::string sha256Hex(std::string_view data);

// SHA-256 of data that comes in pieces.
class sha256Stream {
 public:
  sha256Stream();
  ~sha256Stream();
  sha256Stream(const sha256Stream&) = delete;
  sha256Stream& operator=(const sha256Stream&) = delete;
  void update(std::string_view data);
  // Returns the digest of everything passed so far as 64 lower-case hex digits.
  std::string hexDigest();

 private:
  void* ctx_;
};

// Returns whether sig (64 bytes) is a valid Ed25519 signature of msg by the raw
// 32-byte public key.
bool ed25519Verify(std::string_view publicKey, std::string_view msg, std::string_view sig);

// Returns n bytes from the system's cryptographic random source as 2n lower-case hex digits.
std::string randomHex(size_t n);

// Returns whether a equals b, taking the same time for every a of b's length.
bool constantTimeEqual(std::string_view a, std::string_view b);

// Returns data as lower-case hex digits.
std::string hexEncode(std::string_view data);

}  // namespace core

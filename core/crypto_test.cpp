/*
 * Checks the digest against a known value and against the same data in pieces, then random text,
 * comparison and signature checking.
 */
#include "core/crypto.h"

#include <gtest/gtest.h>

#include "core/base64.h"

using namespace core;

TEST(Crypto, Sha256AndRandom) {
  EXPECT_EQ(sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  sha256Stream pieces;
  pieces.update("a");
  // An empty piece must leave the digest as it was.
  pieces.update("");
  pieces.update("bc");
  EXPECT_EQ(pieces.hexDigest(), sha256Hex("abc"));
  // 16 bytes make 32 digits, and two draws of that size are practically certain to differ.
  std::string a = randomHex(16), b = randomHex(16);
  EXPECT_EQ(a.size(), 32u);
  EXPECT_NE(a, b);
  EXPECT_TRUE(constantTimeEqual("same", "same"));
  EXPECT_FALSE(constantTimeEqual("same", "sane"));
  EXPECT_FALSE(constantTimeEqual("same", "sam"));
}

TEST(Crypto, Ed25519Verify) {
  // RFC 8032, test 2: one-byte message 0x72.
  auto hex = [](std::string_view h) {
    // Turns each pair of digits into one byte, as keys and signatures are passed raw.
    std::string out;
    for (size_t i = 0; i < h.size(); i += 2)
      out += static_cast<char>(std::stoi(std::string(h.substr(i, 2)), nullptr, 16));
    return out;
  };
  std::string key = hex("3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c");
  std::string sig =
      hex("92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da"
          "085ac1e43e15996e458f3613d0f11d8c387b2eaeb4302aeeb00d291612bb0c00");
  EXPECT_TRUE(ed25519Verify(key, "\x72", sig));
  EXPECT_FALSE(ed25519Verify(key, "\x73", sig));
  // A key of 31 bytes must give false, not an error.
  EXPECT_FALSE(ed25519Verify(key.substr(1), "\x72", sig));
  // Changing a single bit must be enough to make the signature fail.
  sig[0] ^= 1;
  EXPECT_FALSE(ed25519Verify(key, "\x72", sig));
}

/*
 * Makes tokens with OpenSSL from a fixed key pair and checks that verifySignedToken returns the
 * payload or the expected message. The cases vary the token, the kind or the key one at a time.
 */
#include "core/signed.h"

#include <openssl/evp.h>

#include <gtest/gtest.h>

#include "core/base64.h"

using namespace core;

namespace {

// RFC 8032, test 1.
std::string unhex(std::string_view h) {
  std::string out;
  for (size_t i = 0; i < h.size(); i += 2)
    out += static_cast<char>(std::stoi(std::string(h.substr(i, 2)), nullptr, 16));
  return out;
}
// This seed and kPublic must stay a pair, since what one signs is checked with the other.
const std::string kSeed = unhex("9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60");
const std::string kPublic = unhex("d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a");

// Ed25519 takes no separate digest, so that argument is null and the message is signed in a single
// call.
std::string sign(std::string_view msg) {
  EVP_PKEY* key = EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr,
                                               reinterpret_cast<const unsigned char*>(kSeed.data()), kSeed.size());
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  unsigned char sig[64];
  size_t n = sizeof sig;
  EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, key);
  EVP_DigestSign(ctx, sig, &n, reinterpret_cast<const unsigned char*>(msg.data()), msg.size());
  EVP_MD_CTX_free(ctx);
  EVP_PKEY_free(key);
  return std::string(reinterpret_cast<char*>(sig), n);
}

std::string token(std::string_view kind, std::string_view payload) {
  // The signature covers the kind too, so a token can't be moved to another kind.
  std::string head = std::string(kind) + "." + base64UrlEncode(payload);
  return head + "." + base64UrlEncode(sign(head));
}

}  // namespace

TEST(Signed, VerifySignedToken) {
  std::string good = token("LSV1", R"({"r":3})");
  std::string tampered = good;
  // "LSV1." fills 0 to 4, so index 6 is the second payload character. Flipping its lowest bit
  // turns y into x, which keeps the shape and breaks only the signature.
  tampered[6] ^= 1;
  // An empty err marks a token that must be accepted.
  struct {
    std::string key, kind, token, payload, err;
  } cases[] = {
      {kPublic, "LSV1", good, R"({"r":3})", ""},
      {kPublic, "LSV1", " \n" + good + "\r\n", R"({"r":3})", ""},
      {kPublic, "LSU1", good, "", "not recognised"},
      {kPublic, "LSV1", good + ".x", "", "not recognised"},
      {kPublic, "LSV1", "LSV1.e30", "", "not recognised"},
      {kPublic, "LSV1", tampered, "", "not genuine"},
      {kPublic, "LSV1", good.substr(0, good.size() - 2), "", "not genuine"},
      {kPublic, "LSV1", good + "=", "", "not genuine"},
      {kPublic.substr(1), "LSV1", good, "", "no key to check signed tokens"},
      {"", "LSV1", good, "", "no key to check signed tokens"},
  };
  for (const auto& c : cases) {
    auto r = verifySignedToken(c.key, c.kind, c.token);
    EXPECT_EQ(r ? *r : "", c.payload) << c.token;
    EXPECT_EQ(r ? "" : r.error().message, c.err) << c.token;
  }
}

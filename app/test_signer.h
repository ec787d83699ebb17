// Tests only: signs tokens with the test signing key (tests/fixtures/signing), whose
// public half is in the test build of the settings.
#pragma once

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/base64.h"
#include "core/fs.h"

namespace app {

// Returns the Ed25519 signature of text in unpadded URL-safe Base64; "" when the key
// can't be read.
inline std::string testSignature(std::string_view text) {
  const char* src = std::getenv("LS_SOURCE_DIR");
  auto pem = core::fs::readFile(std::filesystem::path(src ? src : ".") / "tests/fixtures/signing/test-ed25519.pem");
  if (!pem) return {};
  BIO* bio = BIO_new_mem_buf(pem->data(), static_cast<int>(pem->size()));
  EVP_PKEY* key = PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr);
  BIO_free(bio);
  if (!key) return {};
  unsigned char sig[64];
  size_t n = sizeof sig;
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  bool ok = EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, key) == 1 &&
            EVP_DigestSign(ctx, sig, &n, reinterpret_cast<const unsigned char*>(text.data()), text.size()) == 1;
  EVP_MD_CTX_free(ctx);
  EVP_PKEY_free(key);
  if (!ok) return {};
  return core::base64UrlEncode(std::string_view(reinterpret_cast<char*>(sig), n));
}

// Returns "kind.payload.signature" as the online service makes it.
inline std::string testSignedToken(std::string_view kind, std::string_view payload) {
  std::string head = std::string(kind) + "." + core::base64UrlEncode(payload);
  return head + "." + testSignature(head);
}

}  // namespace app

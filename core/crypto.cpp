/*
 * Wraps OpenSSL's digest, signature and random functions so that callers handle only strings and a
 * bool. Digests and random bytes leave through hexEncode as text. A sha256Stream owns one digest
 * context from construction to destruction; update feeds it and hexDigest reads it through a copy.
 */
#include "core/crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace core {

std::string hexEncode(std::string_view data) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(data.size() * 2);
  // Unsigned, so that a byte from 0x80 up can't become a negative index: 0xfb gives "fb".
  for (unsigned char c : data) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

std::string sha256Hex(std::string_view data) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_Digest(data.data(), data.size(), md, &len, EVP_sha256(), nullptr);
  return hexEncode(std::string_view(reinterpret_cast<char*>(md), len));
}

sha256Stream::sha256Stream() : ctx_(EVP_MD_CTX_new()) {
  EVP_DigestInit_ex(static_cast<EVP_MD_CTX*>(ctx_), EVP_sha256(), nullptr);
}

sha256Stream::~sha256Stream() { EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(ctx_)); }

void sha256Stream::update(std::string_view data) {
  EVP_DigestUpdate(static_cast<EVP_MD_CTX*>(ctx_), data.data(), data.size());
}

std::string sha256Stream::hexDigest() {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  // Finishing a context ends its use for more data, so a copy is finished instead. The stream can
  // take further updates and be asked again.
  EVP_MD_CTX* copy = EVP_MD_CTX_new();
  EVP_MD_CTX_copy_ex(copy, static_cast<EVP_MD_CTX*>(ctx_));
  EVP_DigestFinal_ex(copy, md, &len);
  EVP_MD_CTX_free(copy);
  return hexEncode(std::string_view(reinterpret_cast<char*>(md), len));
}

bool ed25519Verify(std::string_view publicKey, std::string_view msg, std::string_view sig) {
  // Raw Ed25519 keys and signatures have fixed sizes, so any other length is refused before
  // OpenSSL reads the bytes.
  if (publicKey.size() != 32 || sig.size() != 64) return false;
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
      EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(publicKey.data()),
                                  publicKey.size()),
      EVP_PKEY_free);
  if (!key) return false;
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  // No digest is named because Ed25519 does its own hashing. The message must then be passed
  // whole, in one call.
  if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1) return false;
  // A wrong signature gives 0 and other errors can give negative values, so only 1 counts as
  // valid.
  return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(sig.data()), sig.size(),
                          reinterpret_cast<const unsigned char*>(msg.data()), msg.size()) == 1;
}

std::string randomHex(size_t n) {
  std::vector<unsigned char> buf(n);
  // A failure throws, as buf would otherwise go out as the zeros it was created with. For n = 0
  // the result is empty.
  if (n && RAND_bytes(buf.data(), static_cast<int>(n)) != 1) throw std::runtime_error("no random bytes");
  return hexEncode(std::string_view(reinterpret_cast<char*>(buf.data()), n));
}

bool constantTimeEqual(std::string_view a, std::string_view b) {
  // The comparison below reads the same number of bytes from both, so the lengths must match
  // first.
  if (a.size() != b.size()) return false;
  return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace core

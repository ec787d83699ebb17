/*
 * Turns bytes into base64 text and back with one encoder and one decoder, which take the alphabet
 * and the padding rule as arguments. The public functions only choose these two. Decoding accepts
 * just the texts that the matching encoder can make, so a byte string has a single valid text.
 */
#include "core/base64.h"

#include <array>

namespace core {

namespace {

constexpr std::string_view kStd = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::string_view kUrl = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

std::string encode(std::string_view data, std::string_view alphabet, bool pad) {
  std::string out;
  out.reserve((data.size() + 2) / 3 * 4);
  size_t i = 0;
  auto byte = [&](size_t k) { return static_cast<unsigned char>(data[k]); };
  for (; i + 3 <= data.size(); i += 3) {
    uint32_t v = byte(i) << 16 | byte(i + 1) << 8 | byte(i + 2);
    // Takes the 24 bits six at a time from the top: "foo" gives 25, 38, 61 and 47, which is
    // "Zm9v".
    for (int s = 18; s >= 0; s -= 6) out += alphabet[v >> s & 63];
  }
  size_t rest = data.size() - i;
  if (rest) {
    // A missing second byte counts as zero bits. One byte left makes two characters, two bytes
    // make three.
    uint32_t v = byte(i) << 16 | (rest == 2 ? byte(i + 1) << 8 : 0);
    out += alphabet[v >> 18 & 63];
    out += alphabet[v >> 12 & 63];
    if (rest == 2) out += alphabet[v >> 6 & 63];
    if (pad) out.append(3 - rest, '=');
  }
  return out;
}

Result<std::string> decode(std::string_view text, std::string_view alphabet, bool padded) {
  std::array<int, 256> value;
  // Characters outside the alphabet stay at -1. That includes '=', so padding anywhere but at the
  // end fails.
  value.fill(-1);
  for (size_t k = 0; k < alphabet.size(); ++k) value[static_cast<unsigned char>(alphabet[k])] = static_cast<int>(k);
  size_t n = text.size();
  if (padded) {
    if (n % 4 != 0) return fail("illegal base64 data: bad length");
    if (n && text[n - 1] == '=') --n;
    if (n && text[n - 1] == '=') --n;
  } else if (n % 4 == 1) {
    // A single leftover character holds six bits, too few for a byte.
    return fail("illegal base64 data: bad length");
  }
  std::string out;
  out.reserve(n * 3 / 4);
  uint32_t acc = 0;
  int bits = 0;
  for (size_t i = 0; i < n; ++i) {
    int v = value[static_cast<unsigned char>(text[i])];
    if (v < 0) return failf("illegal base64 data at input byte {}", i);
    // Old bits run off the top of acc, but at most 12 are still unread here.
    acc = acc << 6 | static_cast<uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>(acc >> bits & 0xff);
    }
  }
  // "Zn==" fails here: its last four bits are 0111, where the encoder writes zeros.
  if (bits && (acc & ((1u << bits) - 1))) return fail("illegal base64 data: trailing bits");
  return out;
}

}  // namespace

std::string base64Encode(std::string_view data) { return encode(data, kStd, true); }
std::string base64UrlEncode(std::string_view data) { return encode(data, kUrl, false); }
Result<std::string> base64Decode(std::string_view text) { return decode(text, kStd, true); }
Result<std::string> base64UrlDecode(std::string_view text) { return decode(text, kUrl, false); }

}  // namespace core

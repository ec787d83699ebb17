/*
 * Checks that both alphabets decode what they encode, for every remainder of the length by three,
 * and that malformed text is refused.
 */
#include "core/base64.h"

#include <gtest/gtest.h>

using namespace core;

TEST(Base64, RoundTripsBothAlphabets) {
  for (std::string s :
       std::vector<std::string>{"", "f", "fo", "foo", "foob", "fooba", "foobar", std::string("\xfb\xff\x00", 3)}) {
    EXPECT_EQ(base64Decode(base64Encode(s)).value(), s);
    EXPECT_EQ(base64UrlDecode(base64UrlEncode(s)).value(), s);
  }
  EXPECT_EQ(base64Encode("fo"), "Zm8=");
  EXPECT_EQ(base64UrlEncode("fo"), "Zm8");
  EXPECT_EQ(base64UrlEncode("\xfb\xff"), "-_8");
  EXPECT_EQ(base64Encode("\xfb\xff"), "+/8=");
}

TEST(Base64, StrictDecoding) {
  // Covers missing padding, padding in the middle, a foreign character and spare bits that are not
  // zero.
  for (const char* bad : {"Zm8", "Zm=8", "Zm9v!", "Zm9", "Zn==", "Z==="}) EXPECT_FALSE(base64Decode(bad)) << bad;
  for (const char* bad : {"Zm8=", "Zm+8", "Z", "Zn"}) EXPECT_FALSE(base64UrlDecode(bad)) << bad;
}

#include "app/signed.h"

#include <gtest/gtest.h>

#include "app/test_signer.h"
#include "core/base64.h"

namespace {

TEST(Signed, VerifySigned) {
  const std::string payload = R"({"r":3,"s":[]})";
  std::string good = app::testSignedToken("LSV1", payload);
  ASSERT_FALSE(good.empty());
  size_t dot1 = good.find('.'), dot2 = good.rfind('.');
  std::string changed = good;
  changed[dot1 + 3] = changed[dot1 + 3] == 'A' ? 'B' : 'A';
  // The payload part with "=" padding, signed as it stands: the signature holds, the decode does not.
  std::string paddedHead = "LSV1." + core::base64UrlEncode("{}") + "=";
  std::string paddedPayload = paddedHead + "." + app::testSignature(paddedHead);
  struct {
    std::string kind, token, payload, err;
  } cases[] = {
      {"LSV1", good + "\n", payload, ""},
      {"LSU1", app::testSignedToken("LSU1", "{}"), "{}", ""},
      {"LSV1", good + ".x", "", "not recognised"},
      {"LSU1", good, "", "not recognised"},
      {"LSV", good, "", "not recognised"},
      {"LSV1", good.substr(0, dot2), "", "not recognised"},
      {"LSV1", changed, "", "not genuine"},
      {"LSV1", good + "=", "", "not genuine"},
      {"LSV1", good.substr(0, dot2 + 1), "", "not genuine"},
  };
  for (const auto& c : cases) {
    auto r = app::verifySigned(c.kind, c.token);
    EXPECT_EQ(r ? *r : "", c.payload) << c.token;
    EXPECT_EQ(r ? "" : r.error().message, c.err) << c.token;
  }
  // Signed over the padded text, so only the payload's own decode fails, with the decoder's error.
  auto r = app::verifySigned("LSV1", paddedPayload);
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().message, "not genuine");
  EXPECT_EQ(r.error().message, core::base64UrlDecode(core::base64UrlEncode("{}") + "=").error().message);
}

}  // namespace

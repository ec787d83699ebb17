/*
 * Checks how a kit's name becomes its file name, without touching the disk.
 */
#include "design/kits.h"

#include <gtest/gtest.h>

#include <string>

using namespace design;

namespace {

TEST(Kits, FileName) {
  const std::string hundred(100, 'k');
  // The first case goes through each step: the outer spaces are trimmed, ":" and "/" become "-",
  // and the final dot goes. The limit of 80 counts code points before the extension, so 79 letters
  // and one "é" fit although they take 81 bytes.
  struct {
    std::string name, want;  // want empty: refused
  } cases[] = {
      {"  Acme: A/B. ", "Acme- A-B.lskit.json"},
      {"a\\b*c?d\"e<f>g|h", "a-b-c-d-e-f-g-h.lskit.json"},
      {"tab\there\x01", "tab-here-.lskit.json"},  // control characters one for one
      {"::", "--.lskit.json"},                     // one "-" each, not runs
      {"..Acme..", "Acme.lskit.json"},
      {"\xC2\xA0"
       "Caf\xC3\xA9\xE3\x80\x80",
       "Caf\xC3\xA9.lskit.json"},  // no-break and ideographic spaces trimmed
      {hundred, std::string(80, 'k') + ".lskit.json"},
      {std::string(79, 'k') + "\xC3\xA9\xC3\xA9", std::string(79, 'k') + "\xC3\xA9.lskit.json"},  // code points
      {" . . ", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    auto got = kitFileName(c.name);
    if (c.want.empty()) {
      ASSERT_FALSE(got) << c.name;
      EXPECT_EQ(got.error().message, "give the brand kit a name");
    } else {
      ASSERT_TRUE(got) << c.name;
      EXPECT_EQ(*got, c.want) << c.name;
    }
  }
}

}  // namespace

// The main of every unit-test executable. When the reports go to a folder
// (GTEST_OUTPUT=json:dir/), each CTest entry writes its own, named after the entry
// (LS_TEST_ENTRY), so the shards of one suite do not write over each other.
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  // The report's file is chosen when the flags are parsed, so before InitGoogleTest.
  std::string output = GTEST_FLAG_GET(output);
  const char* entry = std::getenv("LS_TEST_ENTRY");
  if (entry && *entry && output.starts_with("json:") && output.ends_with("/")) {
    GTEST_FLAG_SET(output, output + entry + ".json");
  }
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

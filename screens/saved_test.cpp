/*
 * Checks reading and writing of the saved screen list against real files. The fixture gives each
 * test its own root and points XDG_CONFIG_HOME at it, so the path under test resolves there; put
 * plants raw text for the reading cases. Writing compares the exact bytes first and then reads
 * them back, and the last test blocks the folder with a plain file.
 */
#include "screens/saved.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "core/fs.h"

using namespace screens;
namespace fs = std::filesystem;

namespace {

// Points the user's configuration folder at a fresh temporary folder.
class SavedScreens : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name keep parallel runs apart; the removal below clears leftovers of an
    // earlier run that had the same id.
    root_ = fs::temp_directory_path() / ("ls-saved-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    ::setenv("XDG_CONFIG_HOME", root_.c_str(), 1);
  }
  void TearDown() override { fs::remove_all(root_); }
  fs::path file() const { return root_ / "Lumastrider" / "screens.json"; }
  void put(const std::string& text) {
    fs::create_directories(file().parent_path());
    std::ofstream(file()) << text;
  }
  fs::path root_;
};

}  // namespace

TEST_F(SavedScreens, Reading) {
  EXPECT_EQ(*screensFile(), file());
  EXPECT_FALSE(readSavedScreens());  // no file

  struct {
    std::string text;
    bool saved;
    size_t n;
  } cases[] = {
      {R"({"screens": []})", true, 0},
      {R"({"Screens": [{"venue":"MCG","screen":"Field","w":2370,"h":96}], "other": 1})", true, 1},
      {"not json", false, 0},
      {"{}", false, 0},
      {R"({"screens": null})", false, 0},
      {"[]", false, 0},
      {R"({"screens": [{"w":"wide"}]})", false, 0},
  };
  // An empty array counts as saved with 0 screens, while {} and a null member count as not saved.
  // One member of the wrong type discards the whole list.
  for (const auto& c : cases) {
    put(c.text);
    auto got = readSavedScreens();
    EXPECT_EQ(got.has_value(), c.saved) << c.text;
    if (got) { EXPECT_EQ(got->size(), c.n) << c.text; }
  }
}

TEST_F(SavedScreens, Writing) {
  ASSERT_TRUE(writeSavedScreens({}));  // makes the folder
  EXPECT_EQ(*core::fs::readFile(file()), "{\n  \"screens\": []\n}");
  // The mask can only be read by setting it, so the second call puts the old one back. With 022
  // the folder must come out as 0755, with 077 as 0700.
  mode_t mask = ::umask(022);
  ::umask(mask);
  EXPECT_EQ(fs::status(file().parent_path()).permissions() & fs::perms::all, fs::perms(0755 & ~mask));
  EXPECT_EQ(readSavedScreens()->size(), 0u);

  Screen s;
  s.Venue = "MCG";
  s.Screen = "Field";
  s.W = 2370;
  s.H = 96;
  s.On = true;
  s.Gaps = {{10, 20}};
  // Sets the slot alone, to show which members are written even when empty: venue, screen, w, h
  // and on.
  Screen custom;
  custom.Slot = 1;
  // The same screen twice, since the list must keep order and duplicates.
  ASSERT_TRUE(writeSavedScreens({s, custom, s}));
  EXPECT_EQ(*core::fs::readFile(file()),
            "{\n  \"screens\": [\n    {\n      \"venue\": \"MCG\",\n      \"screen\": \"Field\",\n      \"w\": 2370,\n"
            "      \"h\": 96,\n      \"on\": true,\n      \"gaps\": [\n        {\n          \"from\": 10,\n"
            "          \"to\": 20\n        }\n      ]\n    },\n    {\n      \"venue\": \"\",\n      \"screen\": \"\",\n"
            "      \"w\": 0,\n      \"h\": 0,\n      \"on\": false,\n      \"slot\": 1\n    },\n    {\n"
            "      \"venue\": \"MCG\",\n      \"screen\": \"Field\",\n      \"w\": 2370,\n      \"h\": 96,\n"
            "      \"on\": true,\n      \"gaps\": [\n        {\n          \"from\": 10,\n          \"to\": 20\n"
            "        }\n      ]\n    }\n  ]\n}");
  EXPECT_EQ(*readSavedScreens(), (std::vector<Screen>{s, custom, s}));
  // Nothing but the file is left in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(file().parent_path()), fs::directory_iterator()), 1);
}

TEST_F(SavedScreens, FolderErrorIsReturned) {
  fs::create_directories(root_);
  // A plain file holds the folder's name, so the folder can't be made and the error has to name
  // it.
  std::ofstream(root_ / "Lumastrider") << "a file where the folder should be";
  auto r = writeSavedScreens({});
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().message.find("Lumastrider"), std::string::npos);
  EXPECT_FALSE(readSavedScreens());
}

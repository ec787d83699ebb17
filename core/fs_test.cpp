#include "core/fs.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

using namespace core;

TEST(Fs, AtomicWriteReplacesWholeAndLeavesNoTemporary) {
  auto dir = std::filesystem::temp_directory_path() / ("fs-test-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  auto file = dir / "state.json";
  ASSERT_TRUE(fs::atomicWrite(file, "first"));
  ASSERT_TRUE(fs::atomicWrite(file, "second", std::filesystem::perms(0600)));
  EXPECT_EQ(fs::readFile(file).value(), "second");
  struct stat st;
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
  EXPECT_FALSE(fs::atomicWrite(dir / "missing" / "x", "y"));
  EXPECT_FALSE(fs::readFile(dir / "nothing"));
  std::filesystem::remove_all(dir);
}

TEST(Fs, MakeTempFileIsNewEmptyAndUnique) {
  auto a = fs::makeTempFile("fs-temp-", ".mkv");
  auto b = fs::makeTempFile("fs-temp-", ".mkv");
  ASSERT_TRUE(a && b);
  EXPECT_NE(*a, *b);
  for (const auto& p : {*a, *b}) {
    EXPECT_EQ(p.parent_path(), std::filesystem::temp_directory_path());
    EXPECT_TRUE(p.filename().string().starts_with("fs-temp-"));
    EXPECT_EQ(p.extension(), ".mkv");
    EXPECT_EQ(std::filesystem::file_size(p), 0u);
    std::filesystem::remove(p);
  }
}

TEST(Fs, MakeDirs) {
  auto dir = std::filesystem::temp_directory_path() / ("fs-dirs-" + std::to_string(::getpid()));
  mode_t mask = ::umask(0);
  ASSERT_TRUE(fs::makeDirs(dir / "a" / "b"));
  ASSERT_TRUE(fs::makeDirs(dir / "a" / "b"));  // already there
  ::umask(mask);
  struct stat st;
  ASSERT_EQ(::stat((dir / "a").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0755u);
  ASSERT_TRUE(fs::atomicWrite(dir / "file", "x"));
  EXPECT_FALSE(fs::makeDirs(dir / "file" / "c"));
  std::filesystem::remove_all(dir);
}

TEST(Fs, UserFolders) {
  ::setenv("HOME", "/home/u", 1);
  ::setenv("XDG_CONFIG_HOME", "/cfg", 1);
  ::unsetenv("XDG_CACHE_HOME");
  ::setenv("XDG_DOCUMENTS_DIR", "relative", 1);  // not absolute: ignored, as the XDG rules say
  EXPECT_EQ(fs::userConfigDir(), "/cfg");
  EXPECT_EQ(fs::userCacheDir(), "/home/u/.cache");
  EXPECT_EQ(fs::userDocumentsDir(), "/home/u/Documents");
}

TEST(Fs, CopyFile) {
  auto dir = std::filesystem::temp_directory_path() / ("fs-copy-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::string data(3 << 20, '\0');
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7 + i / 4096);
  ASSERT_TRUE(fs::atomicWrite(dir / "src", data));
  ASSERT_TRUE(fs::atomicWrite(dir / "dst", std::string(5 << 20, 'x')));  // longer: truncated
  ASSERT_TRUE(fs::copyFile(dir / "src", dir / "dst"));
  EXPECT_EQ(fs::readFile(dir / "dst").value(), data);

  auto missing = fs::copyFile(dir / "nothing", dir / "dst2");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message, "open " + (dir / "nothing").string() + ": No such file or directory");
  EXPECT_FALSE(std::filesystem::exists(dir / "dst2"));
  EXPECT_FALSE(fs::copyFile(dir / "src", dir / "no" / "dst"));
  auto full = fs::copyFile(dir / "src", "/dev/full");
  ASSERT_FALSE(full);
  EXPECT_EQ(full.error().message, "write /dev/full: No space left on device");
  std::filesystem::remove_all(dir);
}

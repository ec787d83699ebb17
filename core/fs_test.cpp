/*
 * Runs the file helpers against the real file system and checks what they leave on disk as well as
 * what they return. Tests that need a folder make one in the system's temporary folder, with the
 * process id in its name so that runs side by side don't meet, and remove it in their last line.
 * atomicWrite and copyFile also set up files for other tests.
 */
#include "core/fs.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

using namespace core;

TEST(Fs, AtomicWriteReplacesWholeAndLeavesNoTemporary) {
  auto dir = std::filesystem::temp_directory_path() / ("fs-test-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  auto file = dir / "state.json";
  ASSERT_TRUE(fs::atomicWrite(file, "first"));
  // The file exists with the default 0644 by now, so this shows that a rewrite brings its own mode
  // instead of keeping the old one.
  ASSERT_TRUE(fs::atomicWrite(file, "second", std::filesystem::perms(0600)));
  EXPECT_EQ(fs::readFile(file).value(), "second");
  struct stat st;
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // 1 is state.json alone: neither write left its temporary name behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
  EXPECT_FALSE(fs::atomicWrite(dir / "missing" / "x", "y"));
  EXPECT_FALSE(fs::readFile(dir / "nothing"));
  std::filesystem::remove_all(dir);
}

TEST(Fs, MakeTempFileIsNewEmptyAndUnique) {
  auto a = fs::makeTempFile("fs-temp-", ".mkv");
  auto b = fs::makeTempFile("fs-temp-", ".mkv");
  ASSERT_TRUE(a && b);
  // Prefix, suffix and process id are the same in both calls, so the unique text alone keeps the
  // names apart.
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
  // The umask could strip bits from the mode checked below. It belongs to the whole process, so it
  // is put back right after the folders are made.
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
  // An absolute variable is used as it stands; an unset one and a relative one both give way to a
  // folder under HOME.
  EXPECT_EQ(fs::userConfigDir(), "/cfg");
  EXPECT_EQ(fs::userCacheDir(), "/home/u/.cache");
  EXPECT_EQ(fs::userDocumentsDir(), "/home/u/Documents");
}

TEST(Fs, CopyFile) {
  auto dir = std::filesystem::temp_directory_path() / ("fs-copy-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::string data(3 << 20, '\0');
  // i * 7 alone repeats after 256 bytes, which would make all 4096-byte blocks alike. i / 4096
  // adds one per block (byte 0 is 0, byte 4096 is 1), so a skipped or repeated block shows.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7 + i / 4096);
  ASSERT_TRUE(fs::atomicWrite(dir / "src", data));
  ASSERT_TRUE(fs::atomicWrite(dir / "dst", std::string(5 << 20, 'x')));  // longer: truncated
  ASSERT_TRUE(fs::copyFile(dir / "src", dir / "dst"));
  EXPECT_EQ(fs::readFile(dir / "dst").value(), data);

  auto missing = fs::copyFile(dir / "nothing", dir / "dst2");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message, "open " + (dir / "nothing").string() + ": No such file or directory");
  // The source is opened first, so a missing one leaves no empty destination.
  EXPECT_FALSE(std::filesystem::exists(dir / "dst2"));
  EXPECT_FALSE(fs::copyFile(dir / "src", dir / "no" / "dst"));
  // /dev/full opens like a file but refuses the bytes, so the copy fails after both opens have
  // worked.
  auto full = fs::copyFile(dir / "src", "/dev/full");
  ASSERT_FALSE(full);
  EXPECT_EQ(full.error().message, "write /dev/full: No space left on device");
  std::filesystem::remove_all(dir);
}

// Only regular files within the limit are read; the rest answer at once, unread.
TEST(Fs, ReadBoundedRefusesWhatIsNotASmallFile) {
  auto dir = std::filesystem::temp_directory_path() / ("fs-bounded-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  ASSERT_TRUE(fs::atomicWrite(dir / "full", std::string(100, 'a')));
  ASSERT_TRUE(fs::atomicWrite(dir / "over", std::string(101, 'b')));
  ASSERT_TRUE(fs::atomicWrite(dir / "empty", ""));
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);  // no writer: an open that waits would hang
  const std::string d = dir.string();
  // 100 bytes pass and 101 are refused, so the limit itself is allowed. /dev/zero has no end and a
  // pipe without a writer has no data: both must be refused by kind before a read starts.
  struct {
    std::string path, want;  // want: the text read, or the error
    bool ok;
  } cases[] = {
      {d + "/full", std::string(100, 'a'), true},
      {d + "/empty", "", true},
      {d + "/over", d + "/over is too big to open (over 100 bytes)", false},
      {d + "/fifo", d + "/fifo is not a file", false},
      {"/dev/zero", "/dev/zero is not a file", false},
      {d, d + " is not a file", false},
      {d + "/none", "open " + d + "/none: No such file or directory", false},
  };
  for (const auto& c : cases) {
    auto r = fs::readBounded(c.path, 100);
    ASSERT_EQ(bool(r), c.ok) << c.path;
    EXPECT_EQ(c.ok ? *r : r.error().message, c.want) << c.path;
  }
  EXPECT_EQ(fs::readBounded(dir / "over", size_t(8) << 20).value(), std::string(101, 'b'));
  EXPECT_EQ(fs::readBounded("/dev/null", 1).error().message, "/dev/null is not a file");
  ASSERT_TRUE(fs::atomicWrite(dir / "big", std::string(size_t(3) << 20, 'c')));
  // The limit is worded in a fitting unit: 2 << 20 bytes is 2 MB here, where 100 above stays in
  // bytes.
  EXPECT_EQ(fs::readBounded(dir / "big", size_t(2) << 20).error().message, d + "/big is too big to open (over 2 MB)");
  std::filesystem::remove_all(dir);
}

TEST(Fs, SameFileByDeviceAndInode) {
  auto dir = std::filesystem::temp_directory_path() / ("fs-same-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  ASSERT_TRUE(fs::atomicWrite(dir / "Acme", "kit"));
  ASSERT_TRUE(fs::copyFile(dir / "Acme", dir / "copy"));
  std::filesystem::create_hard_link(dir / "Acme", dir / "acme");  // as two spellings on FAT
  std::filesystem::create_symlink("Acme", dir / "link");
  EXPECT_TRUE(fs::sameFile(dir / "Acme", dir / "acme"));
  EXPECT_TRUE(fs::sameFile(dir / "link", dir / "Acme"));
  EXPECT_FALSE(fs::sameFile(dir / "Acme", dir / "copy"));
  EXPECT_FALSE(fs::sameFile(dir / "Acme", dir / "none"));
  std::filesystem::remove_all(dir);
}

// Leftovers of a run that has ended go; those of a running writer, other files and the
// final names stay.
TEST(Fs, RemovesOnlyDeadWritersTemporaries) {
  auto dir = std::filesystem::temp_directory_path() / ("fs-temps-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "sub");
  // A child that has ended and been waited for gives an id without a process. Without the wait it
  // would remain a zombie, whose id still counts as existing.
  pid_t dead = ::fork();
  if (dead == 0) ::_exit(0);
  ASSERT_GT(dead, 0);
  ::waitpid(dead, nullptr, 0);
  const std::string me = std::to_string(::getpid()), gone = std::to_string(dead);

  auto sibling = fs::tempSibling(dir / "clip_128x32.mov");
  EXPECT_EQ(sibling.extension(), ".mov");
  EXPECT_EQ(fs::tempWriter(sibling.filename().string(), fs::kTempMarker), ::getpid());
  // In turn: no digits after the marker, a letter right after them, no marker, and no dash after
  // the id.
  for (const char* bad : {"x.tmp-.mov", "x.tmp-12x-a", "x.mov", "x.tmp-99"})
    EXPECT_EQ(fs::tempWriter(bad, fs::kTempMarker), 0) << bad;

  // Kept, in order: the final name, a running writer's file, a dead writer's file for another
  // stem, one for another extension, and an unrelated file.
  const std::vector<std::string> keep = {"clip_128x32.mov", "clip_128x32.tmp-" + me + "-aa.mov",
                                         "other.tmp-" + gone + "-aa.mov", "clip_128x32.tmp-" + gone + "-aa.mp4",
                                         "state.json"};
  // Both shapes of temporary name count: the marker before the extension and after it.
  const std::vector<std::string> drop = {"clip_128x32.tmp-" + gone + "-aa.mov", "clip_128x32.tmp-" + gone + "-bb.mov",
                                         "clip_128x32.mov.tmp-" + gone + "-cc"};
  auto touch = [&](const std::string& name) { std::ofstream(dir / name) << "x"; };
  for (const auto& n : keep) touch(n);
  for (const auto& n : drop) touch(n);
  fs::removeDeadSiblings(dir / "clip_128x32.mov");
  for (const auto& n : keep) EXPECT_TRUE(std::filesystem::exists(dir / n)) << n;
  for (const auto& n : drop) EXPECT_FALSE(std::filesystem::exists(dir / n)) << n;

  touch("sub/state.json.tmp-" + gone + "-cc");
  touch("sub/state.json.tmp-" + me + "-cc");
  fs::removeDeadTemps(dir, fs::kTempMarker, false);
  EXPECT_TRUE(std::filesystem::exists(dir / ("sub/state.json.tmp-" + gone + "-cc"))) << "not deep";
  // removeDeadTemps goes by the marker alone, so this leftover, which removeDeadSiblings kept for
  // its other stem, goes now.
  EXPECT_FALSE(std::filesystem::exists(dir / ("other.tmp-" + gone + "-aa.mov")));
  // A dead run's working folder goes with what it holds.
  std::filesystem::create_directories(dir / "sub" / (".segments.tmp-" + gone + "-x") / "deeper");
  // Same name but this process's id: the folder must outlive the deep pass.
  std::filesystem::create_directories(dir / "sub" / (".segments.tmp-" + me + "-x"));
  touch("sub/.segments.tmp-" + gone + "-x/deeper/seg0.mov");
  fs::removeDeadTemps(dir, fs::kTempMarker, true);
  EXPECT_FALSE(std::filesystem::exists(dir / "sub" / (".segments.tmp-" + gone + "-x")));
  EXPECT_TRUE(std::filesystem::exists(dir / "sub" / (".segments.tmp-" + me + "-x")));
  EXPECT_FALSE(std::filesystem::exists(dir / ("sub/state.json.tmp-" + gone + "-cc")));
  EXPECT_TRUE(std::filesystem::exists(dir / ("sub/state.json.tmp-" + me + "-cc")));
  EXPECT_TRUE(std::filesystem::exists(dir / "state.json"));
  std::filesystem::remove_all(dir);
}

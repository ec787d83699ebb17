/*
 * Checks how a file is shown in its folder, using scripted gdbus and xdg-open commands that record
 * their arguments. Each test makes its own testTools, sets with tool() how a command exits, calls
 * reveal or revealFile and compares what args() recorded. xdg-open runs detached, so an expected
 * call is polled for with waitArgs, while the first two tests sleep briefly before checking that
 * no call came.
 */
#include "app/reveal.h"

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "app/test_body.h"
#include "app/test_tools.h"

using namespace app;

namespace {

// Waits up to 3 s for a detached tool to have recorded its arguments.
std::string waitArgs(const testTools& t, const std::string& name) {
  for (int i = 0; i < 150 && t.args(name).empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  return t.args(name);
}

TEST(Reveal, AsksTheFileManagerForTheItem) {
  testTools t;
  t.tool("gdbus", "exit 0");
  t.tool("xdg-open", "exit 0");
  ASSERT_TRUE(reveal("/media/Out 1/Fin'al ü.mov"));
  // The path travels as a file URL inside a quoted string: the space becomes %20, the quote %27 so
  // that it can't end the string, and ü its two UTF-8 bytes %C3%BC.
  EXPECT_EQ(t.args("gdbus"),
            "call\n--session\n--timeout\n5\n--dest\norg.freedesktop.FileManager1\n--object-path\n"
            "/org/freedesktop/FileManager1\n--method\norg.freedesktop.FileManager1.ShowItems\n"
            "['file:///media/Out%201/Fin%27al%20%C3%BC.mov']\n\n");
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(t.args("xdg-open"), "");
}

TEST(Reveal, FallsBackToTheFolder) {
  testTools t;
  t.tool("gdbus", "exit 1");
  t.tool("xdg-open", "exit 0");
  std::filesystem::create_directories(t.dir() / "Out 1");
  ASSERT_TRUE(reveal((t.dir() / "Out 1" / "a.mov").string()));
  EXPECT_EQ(waitArgs(t, "xdg-open"), (t.dir() / "Out 1").string() + "\n");

  // No gdbus at all, and a relative path: its folder under the current one.
  std::filesystem::remove(t.dir() / "bin" / "gdbus");
  // waitArgs returns the first non-empty record, so the old one must go before the next call or it
  // would pass for the new one.
  std::filesystem::remove(t.dir() / "xdg-open.args");
  ASSERT_TRUE(reveal("clip.mov"));
  EXPECT_EQ(waitArgs(t, "xdg-open"), std::filesystem::current_path().string() + "\n");

  // A folder is shown in its parent; never is a file handed to xdg-open.
  std::filesystem::remove(t.dir() / "xdg-open.args");
  // Trailing slashes don't make an empty file name: "Out 1//" still names the folder, so its
  // parent is opened.
  ASSERT_TRUE(reveal((t.dir() / "Out 1").string() + "//"));
  EXPECT_EQ(waitArgs(t, "xdg-open"), t.dir().string() + "\n");
  ASSERT_TRUE(core::fs::atomicWrite(t.dir() / "run.desktop", "[Desktop Entry]\n"));
  std::filesystem::remove(t.dir() / "xdg-open.args");
  // In each of these the folder to open comes out as run.desktop, a file that xdg-open would
  // launch, so reveal has to fail instead.
  for (std::string tricky : {"/run.desktop/x", "/run.desktop/x/./", "/run.desktop/x/y/../"}) {
    auto r = reveal(t.dir().string() + tricky);
    ASSERT_FALSE(r) << tricky;
    EXPECT_EQ(r.error().message, (t.dir() / "run.desktop").string() + " is not a folder");
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(t.args("xdg-open"), "");
}

TEST(Reveal, Errors) {
  testTools t;
  auto none = reveal(t.dir().string());  // neither gdbus nor xdg-open
  ASSERT_FALSE(none);
  EXPECT_FALSE(none.error().message.empty());
  EXPECT_EQ(reveal("").error().message, "no file to show");

  t.tool("xdg-open", "exit 0");
  // The key is upper case on purpose: body fields are matched without regard to case.
  testRequest good(R"({"PATH":")" + t.dir().string() + R"(/a.mov"})");
  auto ok = revealFile(good.request());
  ASSERT_TRUE(ok) << ok.error().message;
  EXPECT_EQ(ok->dump(), R"({"ok":true})");
  EXPECT_EQ(waitArgs(t, "xdg-open"), t.dir().string() + "\n");
  testRequest bad("[1");
  EXPECT_FALSE(revealFile(bad.request()));

  // Only whole paths are shown: the refusal comes before any tool starts.
  std::filesystem::remove(t.dir() / "xdg-open.args");
  for (std::string path : {"rel", "../x", "-out.mp4", "/a.mov\\u0000junk"}) {
    testRequest req(R"({"path":")" + path + R"("})");
    auto r = revealFile(req.request());
    ASSERT_FALSE(r) << path;
    EXPECT_NE(r.error().message.find(path.starts_with('/') ? "NUL" : "not a whole path"), std::string::npos)
        << r.error().message;
  }
  EXPECT_EQ(t.args("xdg-open"), "");
}

}  // namespace

/*
 * Runs the browser opening against shell scripts that stand in for browsers and xdg-open. The
 * fixture points PATH and XDG_CONFIG_HOME into a temporary folder, so a test finds just the
 * programs it made with fake, and the redirect file lands where redirectUrl expects it. Each
 * script records its arguments in a file that argsOf waits for, because openAppWindow returns
 * without waiting for the program it started.
 */
#include "app/browser.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/diag.h"
#include "core/fs.h"

using namespace app;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
namespace stdfs = std::filesystem;

namespace {

const std::string kAddress = "http://127.0.0.1:47613/?t=0123456789abcdef0123456789abcdef";

// Fake browsers on PATH that write the arguments they got to "<name>.args" and end.
class BrowserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's folders;
    // remove_all clears what an earlier process with the same id left.
    root = stdfs::temp_directory_path() / ("browser-test-" + std::to_string(::getpid()));
    stdfs::remove_all(root);
    stdfs::create_directories(root / "bin");
    stdfs::create_directories(root / "config");
    oldPath = std::getenv("PATH");
    ::setenv("PATH", (root / "bin").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    ::unsetenv("LUMASTRIDER_BROWSER");
  }
  void TearDown() override {
    ::setenv("PATH", oldPath.c_str(), 1);
    ::unsetenv("LUMASTRIDER_BROWSER");
    std::error_code ec;  // a fake may still be writing
    stdfs::remove_all(root, ec);
  }

  void fake(const std::string& name) {
    auto file = root / "bin" / name;
    // The script writes to a .tmp file and renames it, so argsOf never reads a half-written list.
    // It calls mv by its full path because PATH holds only the fakes.
    std::ofstream(file) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << (root / name).string()
                        << ".tmp'\n/bin/mv '" << (root / name).string() << ".tmp' '" << (root / name).string()
                        << ".args'\n";
    stdfs::permissions(file, stdfs::perms(0755));
  }

  // The arguments the fake called name got, once it has run (empty when it never ran).
  std::vector<std::string> argsOf(const std::string& name, bool wait = true) {
    auto file = root / (name + ".args");
    // Polls for up to 5 seconds (500 times 10 ms). With wait false it doesn't wait, for programs
    // that should not have run.
    for (int i = 0; wait && i < 500 && !stdfs::exists(file); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::vector<std::string> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }

  std::vector<std::string> logSince(int64_t mark) {
    std::vector<std::string> out;
    for (const auto& l : theLog().since(mark).first) out.push_back(l.Kind + " " + l.Text);
    return out;
  }

  // Built without percent-encoding, so it matches only while root has no byte that fileURL would
  // encode.
  std::string redirectUrl() { return "file://" + (root / "config" / "Lumastrider" / "open-page.html").string(); }

  stdfs::path root;
  std::string oldPath;
};

}  // namespace

TEST_F(BrowserTest, FindsBrowsersOnThePathInOrder) {
  EXPECT_THAT(appBrowsers(), IsEmpty());
  fake("microsoft-edge");
  fake("chromium");
  // chromium comes first although microsoft-edge was made first: the order is that of the list in
  // appBrowsers.
  EXPECT_THAT(appBrowsers(), ElementsAre(root / "bin" / "chromium", root / "bin" / "microsoft-edge"));
}

TEST_F(BrowserTest, OpensAnAppWindowWithItsOwnProfileAndNoTokenOnItsCommandLine) {
  fake("google-chrome");
  fake("microsoft-edge");
  fake("xdg-open");
  // Remembers the newest log number, so that logSince returns just what comes after it.
  int64_t mark = theLog().since(0).second;
  ASSERT_TRUE(openAppWindow(kAddress));
  EXPECT_THAT(
      argsOf("google-chrome"),
      ElementsAre("--app=" + redirectUrl(), "--no-first-run", "--no-default-browser-check", "--window-size=1320,960",
                  "--user-data-dir=" + (root / "config" / "Lumastrider" / "window").string()));
  EXPECT_THAT(logSince(mark), ElementsAre("info Opened in an app window (google-chrome)"));
  EXPECT_THAT(argsOf("microsoft-edge", false), IsEmpty());
  EXPECT_THAT(argsOf("xdg-open", false), IsEmpty());

  // The page it opens sends it on to the address, and only the user can read it.
  auto page = core::fs::readFile(root / "config" / "Lumastrider" / "open-page.html");
  ASSERT_TRUE(page);
  // The closing quote in the pattern shows that the attribute ends right after the address.
  EXPECT_THAT(*page, HasSubstr("url=" + kAddress + "\""));
  struct stat st;
  ASSERT_EQ(::stat((root / "config" / "Lumastrider" / "open-page.html").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600);
}

TEST_F(BrowserTest, FallsBackToTheDefaultBrowser) {
  fake("xdg-open");
  ASSERT_TRUE(openAppWindow(kAddress));
  EXPECT_THAT(argsOf("xdg-open"), ElementsAre(redirectUrl()));
}

TEST_F(BrowserTest, WithLumastriderBrowserSetTriesNoAppWindow) {
  fake("chromium");
  fake("xdg-open");
  ::setenv("LUMASTRIDER_BROWSER", "1", 1);
  ASSERT_TRUE(openAppWindow(kAddress));
  EXPECT_THAT(argsOf("xdg-open"), ElementsAre(redirectUrl()));
  EXPECT_THAT(argsOf("chromium", false), IsEmpty());
}

TEST_F(BrowserTest, NoHandlerIsAnError) {
  // The bin folder is empty here, so no app browser is found and xdg-open can't start either.
  EXPECT_FALSE(openAppWindow(kAddress));
  EXPECT_FALSE(openBrowser("https://lumastrider.example"));
}

TEST_F(BrowserTest, RedirectPageEscapesTheAddressAndItsURLThePath) {
  fake("xdg-open");
  ASSERT_TRUE(openAppWindow("http://127.0.0.1:1/?t=a&b=\"><script>x</script>"));
  ASSERT_THAT(argsOf("xdg-open"), Not(IsEmpty()));
  auto page = core::fs::readFile(root / "config" / "Lumastrider" / "open-page.html");
  ASSERT_TRUE(page);
  EXPECT_THAT(*page, Not(HasSubstr("<script>")));
  EXPECT_THAT(*page, HasSubstr("url=http://127.0.0.1:1/?t=a&amp;b=&quot;&gt;&lt;script&gt;"));

  ::setenv("XDG_CONFIG_HOME", (root / "my #config").c_str(), 1);
  // Without this, argsOf would find the first call's file and return the old URL at once.
  stdfs::remove(root / "xdg-open.args");
  ASSERT_TRUE(openAppWindow(kAddress));
  EXPECT_THAT(argsOf("xdg-open"),
              ElementsAre("file://" + (root / "my%20%23config" / "Lumastrider" / "open-page.html").string()));
}

TEST_F(BrowserTest, NeverPutsTheAddressOnACommandLine) {
  fake("chromium");
  fake("xdg-open");
  // create_directories can't make a folder over this file, so the redirect can't be written and
  // the call fails before a program is started.
  std::ofstream(root / "config" / "Lumastrider");  // a file where the folder should be
  EXPECT_FALSE(openAppWindow(kAddress));
  EXPECT_THAT(argsOf("chromium", false), IsEmpty());
  EXPECT_THAT(argsOf("xdg-open", false), IsEmpty());
}

/*
 * Tests storing, filtering and serving the page's settings through a real file in a test folder.
 * post sends a body through savePrefs without a server, while other tests call writePrefs and
 * withPrefs directly. XDG_CONFIG_HOME must be set before the first call in each test, so that
 * settingsFile names the file the code really uses.
 */
#include "app/prefs.h"

#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/test_body.h"
#include "app/test_tools.h"
#include "core/fs.h"

using namespace app;

namespace {

std::filesystem::path settingsFile(const testTools& t) { return t.dir() / "Lumastrider" / "page-settings.json"; }

core::Result<core::json::Value> post(app::app& a, const std::string& body) {
  testRequest req(body, "/api/prefs");
  return savePrefs(a, req.request());
}

TEST(Prefs, SavePrefsKeepsThePageKeysAndReleasesTheSignal) {
  testTools t;
  app::app a("ffmpeg", "ffmpeg", "t");
  t.setEnv("XDG_CONFIG_HOME", t.dir().string());
  // A wait of zero only polls the signal: it is not released yet.
  EXPECT_FALSE(a.prefsPosted.wait(std::chrono::milliseconds(0)));

  // A value that is not a text: the decoder's error, no file, no signal.
  auto number = post(a, R"({"mosaicor.a":"1","mosaicor.b":2})");
  ASSERT_FALSE(number);
  EXPECT_FALSE(number.error().message.empty());
  EXPECT_FALSE(std::filesystem::exists(settingsFile(t)));
  // Valid JSON, but not an object, so it can't become a map.
  EXPECT_FALSE(post(a, "[]"));
  EXPECT_FALSE(a.prefsPosted.wait(std::chrono::milliseconds(0)));

  // Only two of the five members survive: "other", "mosaicor" without its dot and the upper-case
  // "LS.FROM" are dropped.
  auto ok = post(a, R"({"other":"x","mosaicor.mode":"\"designer\"","ls.from":"window","mosaicor":"y","LS.FROM":"z"})");
  ASSERT_TRUE(ok) << ok.error().message;
  EXPECT_EQ(ok->dump(), R"({"ok":true})");
  EXPECT_EQ(core::fs::readFile(settingsFile(t)).value(), R"({"ls.from":"window","mosaicor.mode":"\"designer\""})");
  EXPECT_TRUE(a.prefsPosted.wait(std::chrono::milliseconds(0)));

  // A later post replaces the file whole; a failing one leaves it.
  ASSERT_TRUE(post(a, R"({"mosaicor.x":"1"})"));
  EXPECT_EQ(core::fs::readFile(settingsFile(t)).value(), R"({"mosaicor.x":"1"})");
  // One value that isn't a text refuses the whole post, so even the valid "mosaicor.x" keeps its
  // old value.
  EXPECT_FALSE(post(a, R"({"mosaicor.x":"2","mosaicor.y":null,"mosaicor.z":[]})"));
  EXPECT_EQ(core::fs::readFile(settingsFile(t)).value(), R"({"mosaicor.x":"1"})");

  // Just over 32 MiB is refused; exactly 32 MiB is read.
  std::string head = R"({"mosaicor.big":")";
  // The head takes 17 characters and the closing quote and brace 2, so 33554432 - 19 letters fill
  // the body to the limit exactly.
  std::string big = head + std::string(kPrefsLimit - head.size() - 2, 'a') + "\"}";
  ASSERT_EQ(big.size(), kPrefsLimit);
  ASSERT_TRUE(post(a, big));
  // The body is already compact and has nothing to escape, so the file comes out at the same size.
  EXPECT_EQ(std::filesystem::file_size(settingsFile(t)), kPrefsLimit);
  // Puts a small file back, so that the check after the refused post can tell whether it was
  // touched.
  ASSERT_TRUE(post(a, R"({"mosaicor.x":"1"})"));
  // The same body with one more letter, a single byte over the limit.
  auto tooBig = post(a, big.substr(0, big.size() - 2) + "a\"}");
  ASSERT_FALSE(tooBig);
  EXPECT_EQ(tooBig.error().message, "the page's settings are too big to keep");
  EXPECT_EQ(core::fs::readFile(settingsFile(t)).value(), R"({"mosaicor.x":"1"})");
}

TEST(Prefs, WritePrefsEscapesForTheScriptElement) {
  testTools t;
  t.setEnv("XDG_CONFIG_HOME", t.dir().string());
  ASSERT_TRUE(
      writePrefs({{"mosaicor.b", "\"</script><b>&\u2028\u2029\""}, {"ls.from", "browser"}, {"mosaicor.a", "é"}}));
  EXPECT_EQ(
      core::fs::readFile(settingsFile(t)).value(),
      R"({"ls.from":"browser","mosaicor.a":"é","mosaicor.b":"\"\u003c/script\u003e\u003cb\u003e\u0026\u2028\u2029\""})");
  EXPECT_FALSE(std::filesystem::exists(settingsFile(t).string() + ".new"));

  // A write that can't happen leaves the old file as it was.
  std::filesystem::create_directory(settingsFile(t).string() + ".new");
  // A folder now has the temporary file's name, so opening it for writing fails before any rename.
  EXPECT_FALSE(writePrefs({{"mosaicor.a", "2"}}));
  EXPECT_EQ(core::fs::readFile(settingsFile(t)).value().substr(0, 18), R"({"ls.from":"browse)");
  std::filesystem::remove(settingsFile(t).string() + ".new");

  t.setEnv("XDG_CONFIG_HOME", (settingsFile(t) / "x").string());  // a folder under a file
  EXPECT_FALSE(writePrefs({{"mosaicor.a", "2"}}));
}

TEST(Prefs, ConcurrentWritesNeverMix) {
  testTools t;
  t.setEnv("XDG_CONFIG_HOME", t.dir().string());
  std::vector<std::jthread> writers;
  for (int i = 0; i < 8; ++i) {
    writers.emplace_back([i] {
      // Each thread writes its own letter at its own length, such as 3000 times "c" for i = 2, so
      // the content shows who wrote it.
      for (int n = 0; n < 20; ++n) EXPECT_TRUE(writePrefs({{"mosaicor.v", std::string(1000 * (i + 1), 'a' + i)}}));
    });
  }
  // Destroying the jthreads joins them, so every write is finished before the file is read.
  writers.clear();
  auto stored = core::json::decode<prefsMap>(core::fs::readFile(settingsFile(t)).value());
  ASSERT_TRUE(stored);
  const std::string& v = stored->at("mosaicor.v");
  // A mix of two writers would break the single-letter check; a cut or overlong text would break
  // the length check after it.
  EXPECT_EQ(v, std::string(v.size(), v[0]));
  EXPECT_EQ(v.size(), 1000u * (v[0] - 'a' + 1));
}

TEST(Prefs, WithPrefs) {
  testTools t;
  t.setEnv("XDG_CONFIG_HOME", t.dir().string());
  // Two placeholders, to show that only the first is filled.
  const std::string page = "<body><p>x</p>" + std::string(kPrefsPlaceholder) + "<script>go()</script>" +
                           std::string(kPrefsPlaceholder) + "</body>";
  EXPECT_EQ(withPrefs(page), page);  // no file

  // No settings, an empty file, cut-off JSON, a wrong top-level type and a value that isn't a text
  // all leave the page unchanged.
  for (std::string stored : {"{}", "", "{\"mosaicor.a\":", "[]", "{\"mosaicor.a\":1}"}) {
    ASSERT_TRUE(core::fs::makeDirs(settingsFile(t).parent_path()));
    ASSERT_TRUE(core::fs::atomicWrite(settingsFile(t), stored));
    EXPECT_EQ(withPrefs(page), page) << stored;
  }

  // Unescaped, this value would close the element early and start a script of its own.
  ASSERT_TRUE(writePrefs({{"mosaicor.note", "\"</script><script>alert(1)</script>\""}}));
  std::string served = withPrefs(page);
  const std::string element =
      R"(<script type="application/json" id="lsPrefs">{"mosaicor.note":"\"\u003c/script\u003e\u003cscript\u003ealert(1)\u003c/script\u003e\""}</script>)";
  EXPECT_EQ(served, "<body><p>x</p>" + element + "<script>go()</script>" + std::string(kPrefsPlaceholder) + "</body>");
  EXPECT_EQ(withPrefs("<p>no placeholder</p>"), "<p>no placeholder</p>");
  // Only the exact element is taken.
  std::string near = R"(<script type="application/json"  id="lsPrefs">{}</script>)";
  EXPECT_EQ(withPrefs(near), near);
}

}  // namespace

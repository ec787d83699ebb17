/*
 * Tests the screens routes over real HTTP: requests go from a client through a loopback server to
 * the handlers, and the files they write are compared byte by byte. The fixture gives each test an
 * empty configuration folder and its own server, so a test starts without a saved list or a cached
 * feed. Files are also planted directly in that folder, to see how damaged ones are read. With
 * nothing usable there, the answers fall back to the built-in table of 200 screens.
 */
#include "screens/api.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>
#include <httplib.h>

#include "app/test_signer.h"
#include "core/fs.h"
#include "screens/saved.h"
#include "screens/venuefeed.h"

using namespace screens;
namespace fs = std::filesystem;

namespace {

const std::string kToken = "0123456789abcdef0123456789abcdef";

// The screens routes on a loopback server, with the configuration folder in a fresh
// temporary folder.
class ScreensApi : public ::testing::Test {
 protected:
  // The folder is redirected before a request can read it. Listening comes before the thread and
  // the client, because port 0 lets the system choose and the real port is known only then.
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("ls-screens-api-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    ::setenv("XDG_CONFIG_HOME", root_.c_str(), 1);
    app::Routes routes;
    addScreensRoutes(routes, app_);
    server_.setRoutes(std::move(routes));
    ASSERT_TRUE(server_.listen("127.0.0.1", 0));
    serving_ = std::thread([this] { (void)server_.serve(); });
    std::string addr = server_.address();
    // The port is what follows the last colon of the address.
    client_ = std::make_unique<httplib::Client>("127.0.0.1", std::stoi(addr.substr(addr.rfind(':') + 1)));
  }
  void TearDown() override {
    // Stopping makes serve() return, without which the join would hang; the folder goes last, when
    // no handler can still use it.
    server_.stop();
    serving_.join();
    fs::remove_all(root_);
  }

  // Posts body to path with the token; returns the status and the parsed answer.
  std::pair<int, core::json::Value> post(const std::string& path, const std::string& body = "{}") {
    auto res = client_->Post(path, {{"X-Token", kToken}}, body, "application/json");
    // Status 0 stands for no answer at all, so a broken connection fails the status check instead
    // of crashing.
    if (!res) return {0, {}};
    auto v = core::json::parse(res->body);
    return {res->status, v ? *v : core::json::Value()};
  }
  fs::path dir() const { return root_ / "Lumastrider"; }
  // Writes the file without the program's own checks, so it can hold content that a save would
  // refuse.
  void put(const std::string& name, const std::string& text) {
    fs::create_directories(dir());
    std::ofstream(dir() / name, std::ios::binary) << text;
  }

  fs::path root_;
  // Declared before the server, and so destroyed after it, because the routes refer to it.
  app::app app_{"ffmpeg", "ffmpeg", kToken};
  app::Server server_;
  std::thread serving_;
  std::unique_ptr<httplib::Client> client_;
};

}  // namespace

TEST_F(ScreensApi, FreshConfiguration) {
  auto [status, doc] = post("/api/screens");
  ASSERT_EQ(status, 200);
  EXPECT_EQ(doc["screens"].size(), 200u);
  EXPECT_EQ(doc["defaults"].size(), 200u);
  EXPECT_EQ(doc["saved"], false);
  EXPECT_EQ(doc["screens"][0]["screen"], "East ribbon");
  ASSERT_EQ(doc["fullLengths"].size(), 1u);
  EXPECT_EQ(doc["fullLengths"]["Optus Stadium"].size(), 3u);
  EXPECT_EQ(doc["fullLengths"]["Optus Stadium"][0]["rows"], 3);
  std::vector<std::string> keys;
  for (const auto& [k, v] : doc.items()) keys.push_back(k);
  // The order of the members is part of the answer.
  EXPECT_EQ(keys, (std::vector<std::string>{"screens", "defaults", "saved", "fullLengths"}));

  // The same request without the token header is refused.
  auto refused = client_->Post("/api/screens", "{}", "application/json");
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 403);
}

TEST_F(ScreensApi, SaveAndReadBack) {
  // The first entry has nested lists and an unknown member, the second is blank but for its slot,
  // and the third has a negative width, which must be kept.
  const std::string list =
      R"({"screens":[{"league":"AFL","venue":"MCG","screen":"Field","w":2370,"h":96,"fps":50,"on":true,)"
      R"("gaps":[{"from":0,"to":10,"side":"right"}],"cabs":[{"n":2,"w":1185}],"extra":1},)"
      R"({"venue":"","screen":"","w":0,"h":0,"on":false,"slot":1},)"
      R"({"venue":"MCG","screen":"Field","w":-5,"h":96,"on":false}]})";
  auto [status, ok] = post("/api/screens/save", list);
  ASSERT_EQ(status, 200);
  EXPECT_EQ(ok, core::json::parse(R"({"ok":true})").value());
  // Saved with two spaces of indentation and no final newline. The unknown "extra" is gone, and
  // missing members such as "fps" aren't filled in, while "on" is written even when false.
  EXPECT_EQ(*core::fs::readFile(dir() / "screens.json"),
            "{\n  \"screens\": [\n    {\n      \"league\": \"AFL\",\n      \"venue\": \"MCG\",\n"
            "      \"screen\": \"Field\",\n      \"w\": 2370,\n      \"h\": 96,\n      \"fps\": 50,\n"
            "      \"on\": true,\n      \"gaps\": [\n        {\n          \"from\": 0,\n          \"to\": 10,\n"
            "          \"side\": \"right\"\n        }\n      ],\n      \"cabs\": [\n        {\n"
            "          \"n\": 2,\n          \"w\": 1185\n        }\n      ]\n    },\n    {\n"
            "      \"venue\": \"\",\n      \"screen\": \"\",\n      \"w\": 0,\n      \"h\": 0,\n"
            "      \"on\": false,\n      \"slot\": 1\n    },\n    {\n      \"venue\": \"MCG\",\n"
            "      \"screen\": \"Field\",\n      \"w\": -5,\n      \"h\": 96,\n      \"on\": false\n    }\n  ]\n}");
  auto [s2, doc] = post("/api/screens");
  EXPECT_EQ(doc["saved"], true);
  ASSERT_EQ(doc["screens"].size(), 3u);
  EXPECT_EQ(doc["screens"][1]["slot"], 1);
  EXPECT_EQ(doc["defaults"].size(), 200u);

  // A missing list and a null one both save an empty list, which must then come back as saved,
  // with no screens.
  for (std::string empty : {"{}", R"({"screens":null})"}) {
    ASSERT_EQ(post("/api/screens/save", empty).first, 200);
    EXPECT_EQ(*core::fs::readFile(dir() / "screens.json"), "{\n  \"screens\": []\n}");
    auto [s3, d3] = post("/api/screens");
    EXPECT_EQ(d3["saved"], true);
    EXPECT_EQ(d3["screens"].size(), 0u);
  }

  // A width of the wrong type refuses the whole body, and the file keeps its last content.
  auto [bad, err] = post("/api/screens/save", R"({"screens":[{"w":"wide"}]})");
  EXPECT_EQ(bad, 400);
  EXPECT_TRUE(err["error"].is_string());
  EXPECT_EQ(*core::fs::readFile(dir() / "screens.json"), "{\n  \"screens\": []\n}");
}

TEST_F(ScreensApi, UnreadableSavedList) {
  // Here "{}" and null mean that nothing is saved, unlike in a request body, where they mean an
  // empty list.
  for (std::string text : {"not json", "{}", R"({"screens":null})"}) {
    put("screens.json", text);
    auto [status, doc] = post("/api/screens");
    EXPECT_EQ(doc["saved"], false) << text;
    EXPECT_EQ(doc["screens"].size(), 200u) << text;
  }
}

TEST_F(ScreensApi, CachedVenueList) {
  const std::string payload =
      R"({"r":7,"d":1767000000,"s":[{"league":"AFL","venue":"MCG","screen":"Field","w":2370,"h":96},)"
      R"({"league":"AFL","venue":"MCG","screen":"Parapet 1","w":2400,"h":90}]})";
  std::string token = app::testSignedToken("LSV1", payload);
  {
    // The test takes the lock itself, as it calls the writer directly and not through a route.
    std::lock_guard lock(app_.screensLock);
    ASSERT_TRUE(writeVenuesFeed(token + "\n"));
  }
  // The token is stored with its newline, which the reader must accept.
  EXPECT_EQ(*core::fs::readFile(dir() / "venues-feed.txt"), token + "\n");
  venuesDoc v = cachedVenues();
  EXPECT_EQ(v.Rev, 7);
  EXPECT_EQ(v.Date, 1767000000);
  ASSERT_EQ(v.Screens.size(), 2u);
  auto [status, doc] = post("/api/screens");
  EXPECT_EQ(doc["defaults"].size(), 2u);
  // Nothing has been saved, so the list to show follows the cached defaults.
  EXPECT_EQ(doc["screens"].size(), 2u);
  EXPECT_EQ(doc["defaults"][1]["screen"], "Parapet 1");

  // Not usable: a changed byte, another kind, no screens, not JSON inside.
  std::string changed = token;
  // Swaps in a letter that is sure to differ, whatever stood there.
  changed[10] = changed[10] == 'A' ? 'B' : 'A';
  // The feed is checked when it is read, not just when it is written. The one without screens has
  // a newer revision, 8, and still must not count.
  for (const std::string& bad :
       {changed, app::testSignedToken("LSU1", payload), app::testSignedToken("LSV1", R"({"r":8,"s":[]})"),
        app::testSignedToken("LSV1", "not json"), std::string()}) {
    put("venues-feed.txt", bad);
    // Revision 0 means that there is no usable feed.
    EXPECT_EQ(cachedVenues().Rev, 0);
    auto [s2, d2] = post("/api/screens");
    EXPECT_EQ(d2["defaults"].size(), 200u);
  }
}

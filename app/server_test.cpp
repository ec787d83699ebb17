/*
 * Checks the HTTP server at two levels. Most tests call localHost, a route table or an api()
 * handler directly, with a Request built on a hand-made head and a null body reader, so no socket
 * is involved. The last two start a liveServer and talk to it through httplib clients, because
 * threading and body reading show on real connections. The start-up function tokenFor is covered
 * here too.
 */
#include "app/server.h"

#include <cmath>
#include <limits>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include "app/diag.h"
#include "app/startup.h"

using namespace app;

namespace {

const std::string kToken = "0123456789abcdef0123456789abcdef";

// An empty header or query adds no entry at all, so a case can tell an absent token from a wrong
// one.
RequestHead request(const std::string& path, const std::string& header = "", const std::string& query = "") {
  RequestHead r;
  r.path = path;
  if (!header.empty()) r.headers.emplace("X-Token", header);
  if (!query.empty()) r.params.emplace("t", query);
  return r;
}

}  // namespace

TEST(Server, LocalHost) {
  struct Case {
    std::string host;
    bool ok;
  } cases[] = {
      {"127.0.0.1:47613", true},
      {"LOCALHOST", true},
      {"localhost.:47613", true},
      {"[::1]:47613", true},
      {"::1", true},
      {"[::1]", true},
      {"127.0.0.1", true},
      {"localhost:", true},
      {"127.0.0.2", false},
      {"example.com", false},
      {"localhost..", false},
      {"", false},
      {"127.0.0.1.evil:80", false},
      {"[::1]:1:2", false},
      {std::string("127.0.0.1\0.evil", 15), false},
      {std::string("127.0.0.1:47613\0x", 17), false},
      {"127.0.0.%31", false},
      {"localhost\t", false},
  };
  // The two cases with a NUL are built with an explicit length (9 + 1 + 5 = 15 and 15 + 1 + 1 =
  // 17), because a plain literal would end at the NUL and test an accepted host instead.
  for (const auto& c : cases) EXPECT_EQ(localHost(c.host), c.ok) << c.host;
}

TEST(Server, Authorized) {
  app::app a("ffmpeg", "ffmpeg", kToken);
  struct Case {
    std::string header, query;
    bool ok;
  } cases[] = {
      {kToken, "", true},
      {"", kToken, true},
      {"wrong", kToken, false},  // a wrong header is not rescued by "t"
      {kToken.substr(1), "", false},
      {"", "", false},
      {kToken + "0", "", false},
  };
  for (const auto& c : cases) {
    auto http = request("/api/info", c.header, c.query);
    EXPECT_EQ(a.authorized(Request(http, nullptr)), c.ok) << c.header << " / " << c.query;
  }
}

TEST(Server, RoutesMatchExactlyOrBelowAFolder) {
  Routes routes;
  std::string hit;
  for (std::string p : {"/", "/api/preview", "/api/preview/image", "/playout/media/"}) {
    // Captures p by value because the loop variable is gone when the handler runs; hit is shared
    // by reference, so the last handler called leaves its own path there.
    routes.handle(p, [&hit, p](const Request&, Response&) { hit = p; });
  }
  struct Case {
    std::string path, want;
  } cases[] = {
      {"/api/preview", "/api/preview"},
      {"/api/preview/image", "/api/preview/image"},
      {"/api/preview/x", "/"},
      {"/playout/media/", "/playout/media/"},
      {"/playout/media/a/b.mov", "/playout/media/"},
      {"/playout/mediax", "/"},
      {"/favicon.ico", "/"},
  };
  // "/api/preview" has no trailing slash, so "/api/preview/x" doesn't count as below it and falls
  // to "/".
  for (const auto& c : cases) {
    const RawHandler* h = routes.match(c.path);
    ASSERT_NE(h, nullptr) << c.path;
    Response res;
    auto http = request(c.path);
    (*h)(Request(http, nullptr), res);
    EXPECT_EQ(hit, c.want) << c.path;
  }
  EXPECT_DEATH(routes.handle("/api/preview", nullptr), "route registered twice: /api/preview");
}

TEST(Server, ApiWrapperChecksCountsAndAnswers) {
  app::app a("ffmpeg", "ffmpeg", kToken);
  auto seen = a.lastSeen;
  // The operation returns whatever next holds at the time of the call, so one handler serves all
  // cases below.
  core::Result<core::json::Value> next;
  RawHandler h = api(a, [&](const Request&) { return next; });

  Response refused;
  auto bad = request("/api/start", "nope");
  h(Request(bad, nullptr), refused);
  EXPECT_EQ(refused.status, 403);
  EXPECT_EQ(refused.body, "forbidden\n");
  EXPECT_EQ(a.calls.load(), 0);
  EXPECT_EQ(a.lastSeen, seen);

  struct Case {
    core::Result<core::json::Value> out;
    int status;
    std::string body;
  } cases[] = {
      {core::json::Value(), 200, "null\n"},
      {core::json::Writer().put("ok", true).done(), 200, "{\"ok\":true}\n"},
      {core::fail("a <b> & c"), 400, "{\"error\":\"a \\u003cb\\u003e \\u0026 c\"}\n"},
      {core::json::Writer().put("x", std::numeric_limits<double>::infinity()).done(), 500, ""},
  };
  auto good = request("/api/start", "", kToken);
  int64_t calls = 0;
  for (auto& c : cases) {
    next = c.out;
    Response res;
    res.status = 200;
    h(Request(good, nullptr), res);
    EXPECT_EQ(res.status, c.status);
    EXPECT_EQ(res.header("Content-Type"), "application/json");
    EXPECT_EQ(res.header("Cache-Control"), "no-store");
    // An empty expected body stands for an error whose wording isn't fixed here, as for infinity,
    // which JSON can't express; just its start is checked.
    if (!c.body.empty()) EXPECT_EQ(res.body, c.body);
    else EXPECT_THAT(res.body, ::testing::StartsWith("{\"error\":"));
    // Failed operations count as calls too, so the counter rises by one in each of the four cases.
    EXPECT_EQ(a.calls.load(), ++calls);
  }
  EXPECT_GT(a.lastSeen, seen);
  auto [lines, last] = theLog().since(0);
  bool logged = false;
  // The log may hold lines from elsewhere, so the entry is searched for. It names "/api/start" as
  // "start" and keeps the raw message, whereas the JSON body has it escaped.
  for (const auto& l : lines) logged |= l.Kind == "err" && l.Text == "start: a <b> & c";
  EXPECT_TRUE(logged);
}

TEST(Server, ApiWrapperTurnsExceptionsIntoErrors) {
  app::app a("ffmpeg", "ffmpeg", kToken);
  RawHandler h = api(a, [](const Request&) -> core::Result<core::json::Value> { throw std::runtime_error("boom"); });
  Response res;
  auto good = request("/api/x", kToken);
  h(Request(good, nullptr), res);
  EXPECT_EQ(res.status, 400);
  EXPECT_EQ(res.body, "{\"error\":\"boom\"}\n");
}

TEST(Startup, TokenForARestart) {
  std::string upper = "0123456789ABCDEF0123456789ABCDEF";
  EXPECT_EQ(tokenFor(upper), upper);
  EXPECT_EQ(tokenFor(kToken), kToken);
  for (std::string bad : {std::string(""), upper.substr(1), std::string("0123456789abcdef0123456789abcdeg")}) {
    std::string t = tokenFor(bad);
    EXPECT_NE(t, bad);
    EXPECT_THAT(t, ::testing::MatchesRegex("[0-9a-f]{32}"));
  }
  EXPECT_NE(tokenFor(""), tokenFor(""));
}

namespace {
// A server on a free loopback port with the given routes, serving on its own thread.
struct liveServer {
  Server server;
  std::thread thread;
  explicit liveServer(Routes routes) {
    server.setRoutes(std::move(routes));
    // Opened before the thread starts, so address() is known and a client can connect even if
    // serve() hasn't begun accepting.
    EXPECT_TRUE(server.listen("127.0.0.1", 0));
    // The thread captures this, so the object must stay where it is.
    thread = std::thread([this] { (void)server.serve(); });
  }
  ~liveServer() {
    // stop() makes serve() return, which lets join() finish; destroying a thread that is still
    // joinable would end the program.
    server.stop();
    thread.join();
  }
  httplib::Client client() { return httplib::Client("http://" + server.address()); }
};
}  // namespace

TEST(Server, LongRequestsDoNotHoldUpOthers) {
  Routes routes;
  routes.handle("/slow", [](const Request&, Response& res) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    res.setContent("done", "text/plain");
  });
  liveServer live(std::move(routes));
  auto start = std::chrono::steady_clock::now();
  std::vector<std::thread> callers;
  std::atomic<int> ok{0};
  for (int i = 0; i < 40; ++i) {  // far more than a fixed pool of hardware threads
    callers.emplace_back([&] {
      auto c = live.client();
      c.set_read_timeout(10);
      if (auto res = c.Get("/slow"); res && res->body == "done") ++ok;
    });
  }
  for (auto& t : callers) t.join();
  EXPECT_EQ(ok.load(), 40);
  // With a thread for each connection the 40 calls overlap and take about 1.5 s; a pool of 8 would
  // need five rounds, 7.5 s.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(4000));
}

TEST(Server, BodiesAreReadWithALimitAndTheConnectionStaysUsable) {
  Routes routes;
  routes.handle("/small", [](const Request& req, Response& res) {
    // The limit is inclusive: 10 bytes come back whole, 11 give the error text.
    auto body = req.body(10);
    res.setContent(body ? *body : body.error().message, "text/plain");
  });
  routes.handle("/ignore", [](const Request&, Response& res) { res.setContent("ignored", "text/plain"); });
  liveServer live(std::move(routes));
  auto c = live.client();
  c.set_keep_alive(true);
  auto h = httplib::Headers{{"Host", "127.0.0.1"}};
  EXPECT_EQ(c.Post("/small", h, "0123456789", "text/plain")->body, "0123456789");
  // The handler doesn't read these 100000 bytes. The server has to drain them, or the next request
  // on this kept-alive connection would start in the middle of the old body.
  EXPECT_EQ(c.Post("/ignore", h, std::string(100000, 'x'), "text/plain")->body, "ignored");
  EXPECT_EQ(c.Post("/small", h, "abc", "text/plain")->body, "abc");
  auto big = c.Post("/small", h, std::string(11, 'x'), "text/plain");
  ASSERT_TRUE(big);
  EXPECT_EQ(big->body, "the request is too big (10 bytes at most)");
  // Uses a new connection, so this shows that the server goes on serving after an oversized body,
  // whatever became of the old connection.
  auto after = live.client().Post("/small", h, "again", "text/plain");
  ASSERT_TRUE(after);
  EXPECT_EQ(after->body, "again");
}

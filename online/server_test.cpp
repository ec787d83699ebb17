/*
 * Tests base parsing and the server link against local test servers that answer, drop or hang on
 * demand. Several servers share one request log, so the order in which the link tried them can be
 * read back as a list of names. A refused base never shows up in that log, because no server
 * receives the request. Each test makes its own link, so no last good base carries over from one
 * to the next.
 */
#include "online/server.h"

#include <chrono>
#include <map>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "online/test_server.h"

namespace online {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;

// Links keep a reference to their client, so this one lives as long as the tests; its short limit
// keeps a server that never answers from stalling them.
const httpClient quick(1500ms);

// A minimal reply type for the decoding overload of postServer.
struct valueReply {
  int v = 0;
};
void fromJSON(const core::json::Reader& r, valueReply& x) { r("v", x.v); }

TEST(ParseBases, TrimsBlanksAndTrailingSlashesAndDropsEmptyEntries) {
  struct row {
    std::vector<std::string> entries;
    std::vector<std::string> want;
  };
  // The rows cover commas inside one entry, several entries, parts that trim away to nothing, and
  // an empty list.
  const row rows[] = {
      {{" https://a.example/ ,, \thttps://b.example// "}, {"https://a.example", "https://b.example"}},
      {{"https://a.example", " ", "https://b.example/"}, {"https://a.example", "https://b.example"}},
      {{" , /,//"}, {}},
      {{}, {}},
  };
  for (const auto& r : rows) EXPECT_EQ(parseBases(r.entries), r.want) << ::testing::PrintToString(r.entries);
}

TEST(ServerLink, NoBaseInTheBuildFailsWithoutSending) {
  // The entry isn't empty, but both of its parts are blank, so it must count as no base at all.
  serverLink l({" , "}, quick);
  valueReply reply;
  auto got = l.postServer("/api/feed", core::json::Value::object(), reply, kFeedReplyCap);
  ASSERT_FALSE(got);
  EXPECT_THAT(got.error().message, HasSubstr("no Lumastrider server address"));
  auto post = l.serverPost(quick, "/api/support", "{}", [](const httpAnswer&, std::string_view) { return true; });
  ASSERT_FALSE(post);
  // Both calls must give the same text; postServer must not replace it with its advice to check
  // the connection.
  EXPECT_EQ(post.error().message, got.error().message);
  EXPECT_TRUE(l.serverList().empty());
}

TEST(ServerLink, RefusedFirstBaseThen500FromTheSecondIsTheAnswerAndTheSecondGoesFirstNext) {
  requestLog log;
  standIn second("second", log);
  // A 500 is a failure for postServer but an answer for serverPost, so the base is remembered
  // although the call fails.
  second.answer("500 Internal Server Error", "");
  std::string first = refusedBase();
  serverLink l({first + "/, " + second.base() + "/"}, quick);

  valueReply reply;
  auto got = l.postServer("/api/feed", core::json::Value::object(), reply, kFeedReplyCap);
  ASSERT_FALSE(got);
  EXPECT_THAT(got.error().message, EndsWith("500 Internal Server Error"));
  EXPECT_EQ(l.lastGoodBase(), second.base());
  EXPECT_THAT(l.serverList(), ElementsAre(second.base(), first));

  second.answer("200 OK", R"({"v": 7})");
  ASSERT_TRUE(l.postServer("/api/feed", core::json::Value::object(), reply, kFeedReplyCap));
  EXPECT_EQ(reply.v, 7);
  // The first base refuses connections and so can't appear here; the log proves only that the
  // second server got both requests.
  EXPECT_EQ(log.order(), "second,second");
}

TEST(ServerLink, TriesTheLastGoodBaseFirstAndStopsAtTheFirstAnswer) {
  requestLog log;
  standIn a("a", log), b("b", log), c("c", log);
  serverLink l({a.base() + "," + b.base() + "," + c.base()}, quick);
  auto post = [&] {
    return l.serverPost(quick, "/api/feed", "{}", [](const httpAnswer&, std::string_view) { return true; });
  };

  // Dropped connections give no head, so the link moves on; the 404 from c is the first real
  // answer and ends the loop.
  a.set(standIn::mode::drop);
  b.set(standIn::mode::drop);
  c.answer("404 Not Found", "");
  auto got = post();
  ASSERT_TRUE(got) << got.error().message;
  EXPECT_EQ(got->status, 404);
  EXPECT_EQ(log.order(), "a,b,c");

  // The third base as last good: the first and third trade places.
  c.set(standIn::mode::drop);
  b.set(standIn::mode::drop);
  a.answer("200 OK", "{}");
  ASSERT_TRUE(post());
  // Only the newer requests are listed, so reading the order also starts the log afresh for the
  // next step.
  EXPECT_EQ(log.order(), "c,b,a");
  EXPECT_EQ(l.lastGoodBase(), a.base());

  // Any status ends the loop; the bases after it are not asked.
  a.answer("500 Internal Server Error", "");
  // b would answer 200, yet it must not be asked, because a's 500 already ended the loop.
  b.answer("200 OK", "{}");
  got = post();
  ASSERT_TRUE(got);
  EXPECT_EQ(got->statusLine, "500 Internal Server Error");
  EXPECT_EQ(log.order(), "a");
}

TEST(ServerLink, EveryBaseFailingGivesTheLastTransportErrorOrTheUnreachableMessage) {
  requestLog log;
  standIn dropped("dropped", log), hanging("hanging", log);
  dropped.set(standIn::mode::drop);
  hanging.set(standIn::mode::hang);
  // The limit applies to each base separately, so only the hanging one uses up its 300 ms.
  const httpClient brief(300ms);
  serverLink l({refusedBase() + "," + dropped.base() + "," + hanging.base()}, brief);

  auto post = l.serverPost(brief, "/api/support", "{}", [](const httpAnswer&, std::string_view) { return true; });
  ASSERT_FALSE(post);
  // The hanging server comes last, so its time-out is the error that remains; the refused and
  // dropped connections before it are overwritten.
  EXPECT_THAT(post.error().message, HasSubstr("timed out"));
  EXPECT_EQ(log.order(), "dropped,hanging");

  valueReply reply;
  auto got = l.postServer("/api/feed", core::json::Value::object(), reply, kFeedReplyCap);
  ASSERT_FALSE(got);
  // postServer hides the transport detail that serverPost reported above.
  EXPECT_EQ(got.error().message, "couldn't reach the Lumastrider server. Check the internet connection");
  EXPECT_TRUE(l.lastGoodBase().empty());
}

TEST(ServerLink, SendsTheRequestAsJSONWithSortedMapKeys) {
  requestLog log;
  standIn s("s", log);
  serverLink l({s.base()}, quick);
  // Listed out of order on purpose: the body must come out as app, platform, venues.
  std::map<std::string, std::string> request{{"venues", "12"}, {"app", "1.29.0"}, {"platform", "linux-amd64"}};
  core::json::Value reply;
  ASSERT_TRUE(l.postServer("/api/feed", request, reply, kFeedReplyCap));
  auto seen = log.take();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_THAT(seen[0].head, ::testing::StartsWith("POST /api/feed HTTP/1.1\r\n"));
  EXPECT_THAT(seen[0].head, HasSubstr("\r\nContent-Type: application/json"));
  EXPECT_EQ(seen[0].body, R"({"app":"1.29.0","platform":"linux-amd64","venues":"12"})");
}

TEST(ServerLink, AnswersOfPostServer) {
  struct row {
    std::string name, status, body;
    size_t cap;
    std::string wantError;  // "" for success; "*" for any error other than the status line
  };
  // {"v":3} is exactly 7 bytes, so a cap of 7 still takes it whole, while the padded answer is cut
  // after its comma and no longer decodes. In the last row a cap of 30 ends eight letters into the
  // word after "LSU1.", so the parser fails in the middle of the token.
  const row rows[] = {
      {"reply", "200 OK", R"({"error": "", "v": 3})", kFeedReplyCap, ""},
      {"error member spelled Error", "200 OK", R"({"Error": "the venue list is switched off"})", kFeedReplyCap,
       "the venue list is switched off"},
      {"error text beats the status", "403 Forbidden", R"({"error": "not allowed"})", kFeedReplyCap, "not allowed"},
      {"200 not JSON", "200 OK", "<html>", kFeedReplyCap, "*"},
      {"502 not JSON", "502 Bad Gateway", "<html>", kFeedReplyCap, "the Lumastrider server answered 502 Bad Gateway"},
      {"non-text error member", "503 Service Unavailable", R"({"error": 5})", kFeedReplyCap,
       "the Lumastrider server answered 503 Service Unavailable"},
      {"answer exactly at the cap", "200 OK", R"({"v":3})", 7, ""},
      {"answer beyond the cap", "200 OK", R"({"v":3,"pad":")" + std::string(64 << 10, 'x') + "\"}", 7, "*"},
      {"answer of the wrong shape", "200 OK", R"({"v": "three"})", kFeedReplyCap, "*"},
      {"answer cut inside a token", "200 OK", R"({"v":3,"update":"LSU1.secretsecretsecret"})", 30, "*"},
  };
  requestLog log;
  standIn s("s", log);
  serverLink l({s.base()}, quick);
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    s.answer(r.status, r.body);
    valueReply reply;
    auto got = l.postServer("/api/feed", core::json::Value::object(), reply, r.cap);
    if (r.wantError.empty()) {
      ASSERT_TRUE(got) << got.error().message;
      EXPECT_EQ(reply.v, 3);
    } else if (r.wantError == "*") {
      ASSERT_FALSE(got);
      // The error must come from decoding, not from the status or an unreachable server; the next
      // check shows that the quoted bytes were removed from it.
      EXPECT_THAT(got.error().message, ::testing::Not(HasSubstr("Lumastrider server")));
      EXPECT_THAT(got.error().message, ::testing::Not(HasSubstr("secret")));  // tokens are never logged
    } else {
      ASSERT_FALSE(got);
      EXPECT_EQ(got.error().message, r.wantError);
    }
  }
}

TEST(ServerLink, AnAnswerThatBreaksOffFailsAndStillCountsAsAnAnswer) {
  requestLog log;
  standIn s("s", log);
  // The head promises 100 bytes but only 5 follow before the connection closes, so the head
  // arrives and the body breaks off.
  s.answer("HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\n{\"v\":");
  serverLink l({s.base()}, quick);
  valueReply reply;
  auto got = l.postServer("/api/feed", core::json::Value::object(), reply, kFeedReplyCap);
  ASSERT_FALSE(got);
  EXPECT_THAT(got.error().message, HasSubstr("broke off"));
  // The head did arrive, so the base is remembered even though postServer failed.
  EXPECT_EQ(l.lastGoodBase(), s.base());
}

TEST(ServerLink, ApprovalServerNamesAMissingApprovalService) {
  requestLog log;
  standIn s("s", log);
  serverLink l({s.base()}, quick);
  const std::string notReady =
      "the Lumastrider server isn't ready for approval links yet. Please try again after the next update";
  // Only a 404 of the service itself says so; a text that merely names a 404 is passed on.
  struct {
    // The last row's body is valid JSON but has no error member, so the 502 status line decides,
    // not the number in the body.
    std::string status, body, want;
  } cases[] = {
      {"404 Not Found", "", notReady},
      {"400 Bad Request", R"({"error": "no such link"})", "no such link"},
      {"500 Internal Server Error", R"({"error": "page 404 is missing"})", "page 404 is missing"},
      {"502 Bad Gateway", "404", "the Lumastrider server answered 502 Bad Gateway"},
  };
  for (const auto& c : cases) {
    s.answer(c.status, c.body);
    core::json::Value reply;
    auto got = l.approvalServer("/api/approval/list", core::json::Value::object(), reply);
    ASSERT_FALSE(got) << c.status;
    EXPECT_EQ(got.error().message, c.want) << c.status;
  }
}

TEST(ServerLink, ServerListPutsTheLastGoodBaseFirst) {
  requestLog log;
  standIn second("second", log);
  std::string first = refusedBase(), third = refusedBase();
  serverLink l({first + ", " + second.base() + "/, " + third}, quick);
  // Before any answer the list keeps the order of the build's entries.
  EXPECT_THAT(l.serverList(), ElementsAre(first, second.base(), third));

  // The first base refuses and the second answers, so the second moves to the front and the other
  // two keep their order.
  ASSERT_TRUE(l.serverPost(quick, "/api/feed", "{}", [](const httpAnswer&, std::string_view) { return true; }));
  EXPECT_THAT(l.serverList(), ElementsAre(second.base(), first, third));
}

}  // namespace
}  // namespace online

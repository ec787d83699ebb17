/*
 * Tests the HTTP client against local test servers: which addresses it refuses, what goes over the
 * wire and comes back, and how a stop ends a request that gets no answer. The request log keeps
 * what a server received, so both sides of an exchange can be compared.
 */
#include "online/http.h"

#include <chrono>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "online/test_server.h"

namespace online {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;

const bodySink ignore = [](const httpAnswer&, std::string_view) { return true; };

// The refusal comes before any connection, so no server is needed. The ftp address shows that
// being loopback excuses plain HTTP only.
TEST(HttpClient, PlainHTTPGoesOnlyToThisComputer) {
  const httpClient c(1s);
  for (const char* url : {"http://192.0.2.1/api/feed", "http://example.invalid/api/feed", "ftp://127.0.0.1/x"}) {
    auto got = c.send({.url = url}, ignore);
    ASSERT_FALSE(got) << url;
    EXPECT_THAT(got.error().message, HasSubstr("HTTPS only")) << url;
  }
}

TEST(HttpClient, SendsMethodHeadersAndBodyAndStreamsTheAnswer) {
  requestLog log;
  standIn s("s", log);
  s.answer("200 OK", "preview stored");
  const httpClient c(2s);
  std::string got;
  auto head = c.send({.method = "PUT",
                      .url = s.base() + "/api/approval/video?id=a1&n=0",
                      .headers = {{"Content-Type", "video/mp4"}, {"Authorization", "Bearer t0k"}},
                      .body = "MP4DATA"},
                     [&](const httpAnswer& h, std::string_view chunk) {
                       // The sink already sees the parsed status with the first chunk, before send
                       // returns.
                       EXPECT_EQ(h.status, 200);
                       // The body may come in several chunks, so they are joined before the
                       // comparison.
                       got += chunk;
                       return true;
                     });
  ASSERT_TRUE(head) << head.error().message;
  EXPECT_EQ(head->statusLine, "200 OK");
  EXPECT_FALSE(head->bodyError);
  EXPECT_EQ(got, "preview stored");
  auto seen = log.take();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_THAT(seen[0].head, ::testing::StartsWith("PUT /api/approval/video?id=a1&n=0 HTTP/1.1\r\n"));
  EXPECT_THAT(seen[0].head, HasSubstr("\r\nAuthorization: Bearer t0k"));
  // The client's empty "Expect:" entry tells curl to leave that header out; it must not be sent
  // itself.
  EXPECT_THAT(seen[0].head, ::testing::Not(HasSubstr("Expect:")));
  EXPECT_EQ(seen[0].body, "MP4DATA");
}

TEST(HttpClient, AStopEndsAWaitingRequest) {
  requestLog log;
  standIn s("s", log);
  s.set(standIn::mode::hang);
  const httpClient c(30s);
  std::stop_source stop;
  // Declared after stop, so it is joined before the stop source is destroyed.
  std::jthread stopper([&] {
    std::this_thread::sleep_for(200ms);
    stop.request_stop();
  });
  auto start = std::chrono::steady_clock::now();
  auto got = c.send({.url = s.base() + "/x", .body = "{}"}, ignore, stop.get_token());
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error().message, "cancelled");
  // The stop comes after 200 ms and the client's own limit is 30 s, so finishing within 5 s shows
  // that the stop ended the wait.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

}  // namespace
}  // namespace online

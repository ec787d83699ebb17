/*
 * Runs planFileReply against a table of request headers for one imaginary file of 1000 bytes, then
 * once for an empty file. No disk or server is involved: a lambda over a map plays the request's
 * headers. Each row gives the expected status, byte span and Content-Range, while the other
 * headers are checked to be the same for all rows.
 */
#include "app/serve_file.h"

#include <gtest/gtest.h>

#include <map>

namespace app {
namespace {

TEST(ServeFile, PlanFileReply) {
  const struct timespec mtime {
    // The 5 nanoseconds show up in the ETag but not in the dates, so the If-Modified-Since row
    // with the same second must still give 304.
    784111777, 5
  };  // Sun, 06 Nov 1994 08:49:37 GMT
  // 3e8 is the size 1000 in hex, the rest is 784111777000000005, the modification time in
  // nanoseconds.
  const std::string etag = "\"3e8-ae1b981bc490a05\"";
  // start and length are what the plan must hold, so rows answered 304 or 416 expect 0 and 0, and
  // an ignored Range expects 0 and 1000.
  struct {
    std::string method;
    std::map<std::string, std::string> headers;
    int status;
    uint64_t start, length;
    std::string contentRange;
  } cases[] = {
      {"GET", {}, 200, 0, 1000, ""},
      {"GET", {{"Range", "bytes=0-99"}}, 206, 0, 100, "bytes 0-99/1000"},
      {"GET", {{"Range", "bytes=-100"}}, 206, 900, 100, "bytes 900-999/1000"},
      {"GET", {{"Range", "bytes=-5000"}}, 206, 0, 1000, "bytes 0-999/1000"},
      {"GET", {{"Range", "bytes=990-"}}, 206, 990, 10, "bytes 990-999/1000"},
      {"GET", {{"Range", "bytes=500-5000"}}, 206, 500, 500, "bytes 500-999/1000"},
      {"HEAD", {{"Range", "Bytes=1-1"}}, 206, 1, 1, "bytes 1-1/1000"},
      {"GET", {{"Range", "bytes=1000-"}}, 416, 0, 0, "bytes */1000"},
      {"GET", {{"Range", "bytes=-0"}}, 416, 0, 0, "bytes */1000"},
      {"GET", {{"Range", "bytes=5-1"}}, 200, 0, 1000, ""},        // malformed: ignored
      {"GET", {{"Range", "bytes=0-1,5-9"}}, 200, 0, 1000, ""},    // several: the whole file
      {"GET", {{"Range", "items=0-1"}}, 200, 0, 1000, ""},
      {"POST", {{"Range", "bytes=0-1"}}, 200, 0, 1000, ""},
      {"GET", {{"If-None-Match", etag}}, 304, 0, 0, ""},
      {"GET", {{"If-None-Match", "\"other\", W/" + etag}}, 304, 0, 0, ""},
      {"GET", {{"If-None-Match", "*"}}, 304, 0, 0, ""},
      {"GET",
       {{"If-None-Match", "\"other\""}, {"If-Modified-Since", "Sun, 06 Nov 1994 08:49:37 GMT"}},
       200,
       0,
       1000,
       ""},
      {"GET", {{"If-Modified-Since", "Sun, 06 Nov 1994 08:49:37 GMT"}}, 304, 0, 0, ""},
      {"GET", {{"If-Modified-Since", "Sun, 06 Nov 1994 08:49:36 GMT"}}, 200, 0, 1000, ""},
      {"GET", {{"If-Modified-Since", "yesterday"}}, 200, 0, 1000, ""},
      {"GET", {{"Range", "bytes=0-9"}, {"If-Range", etag}}, 206, 0, 10, "bytes 0-9/1000"},
      {"GET", {{"Range", "bytes=0-9"}, {"If-Range", "\"old\""}}, 200, 0, 1000, ""},
      {"GET", {{"Range", "bytes=0-9"}, {"If-Range", "W/" + etag}}, 200, 0, 1000, ""},
      {"GET", {{"Range", "bytes=0-9"}, {"If-Range", "Sun, 06 Nov 1994 08:49:37 GMT"}}, 206, 0, 10, "bytes 0-9/1000"},
      {"GET", {{"Range", "bytes=0-9"}, {"If-Range", "Sun, 06 Nov 1994 08:00:00 GMT"}}, 200, 0, 1000, ""},
  };
  for (const auto& c : cases) {
    auto r = planFileReply(
        c.method,
        [&](const std::string& h) {
          // An absent header reads as empty text, as planFileReply expects. The lookup is exact,
          // so the names here must be spelled as the code asks for them.
          auto it = c.headers.find(h);
          return it == c.headers.end() ? std::string() : it->second;
        },
        1000, mtime);
    // As a map, a header that wasn't sent reads as "", which is what rows without a Content-Range
    // expect.
    std::map<std::string, std::string> got(r.headers.begin(), r.headers.end());
    // Shows just the first header by name, so a row with If-Range and Range is labelled by its
    // If-Range.
    std::string label =
        c.method + " " + (c.headers.empty() ? "" : c.headers.begin()->first + ": " + c.headers.begin()->second);
    EXPECT_EQ(r.status, c.status) << label;
    EXPECT_EQ(r.start, c.start) << label;
    EXPECT_EQ(r.length, c.length) << label;
    EXPECT_EQ(got["Content-Range"], c.contentRange) << label;
    // These three are sent with every status, 304 and 416 included.
    EXPECT_EQ(got["ETag"], etag);
    EXPECT_EQ(got["Last-Modified"], "Sun, 06 Nov 1994 08:49:37 GMT");
    EXPECT_EQ(got["Accept-Ranges"], "bytes");
  }
  // An empty file has no satisfiable range.
  auto empty = planFileReply(
      "GET", [](const std::string& h) { return h == "Range" ? "bytes=0-" : ""; }, 0, mtime);
  EXPECT_EQ(empty.status, 416);
}

}  // namespace
}  // namespace app

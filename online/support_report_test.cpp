/*
 * Pins the exact wording and layout of the support report and of the helpers behind it. The report
 * tests search for spans that run across several lines, so a changed label width, blank line or
 * section title makes them fail.
 */
#include "online/support_report.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "media/test_util.h"
#include "online/words.h"

namespace online {
namespace {

TEST(HumanBytes, Ranges) {
  EXPECT_EQ(humanBytes(0), "0 bytes");
  EXPECT_EQ(humanBytes(1023), "1023 bytes");
  EXPECT_EQ(humanBytes(1024), "1 KB");
  EXPECT_EQ(humanBytes(1025), "2 KB");  // rounded up
  // 771200 / 1024 is 753.125, rounded up to 754. The tail test below relies on the same figure.
  EXPECT_EQ(humanBytes(771200), "754 KB");
  EXPECT_EQ(humanBytes(1048576), "1.0 MB");
  EXPECT_EQ(humanBytes(3 * 1048576 / 2), "1.5 MB");
}

TEST(PlausibleEmail, Forms) {
  for (const char* good : {"a@b.co", "first.last@mail.example.org", "x@y.z"}) EXPECT_TRUE(plausibleEmail(good)) << good;
  // In order: no dot in the host, no name, a dot first, a dot last, a space, a second "@", and no
  // "@" at all.
  for (const char* bad : {"a@b", "@b.co", "a@.co", "a@b.", "a b@c.de", "a@b@c.de", "ab.cd"})
    EXPECT_FALSE(plausibleEmail(bad)) << bad;
}

TEST(ReadSupportReq, TrimsCutsAndChecks) {
  // 5000 letters inside white space exercise both the trim and the cut to 4000.
  auto q =
      readSupportReq(R"({"note": "  )" + std::string(5000, 'n') + R"(  ", "email": " a@b.co ", "page": {"b": [1,2]}})");
  ASSERT_TRUE(q) << q.error().message;
  EXPECT_EQ(q->note.size(), 4000u);
  EXPECT_EQ(q->email, "a@b.co");
  // The page keeps its original spacing, which shows that it was not decoded and printed again.
  EXPECT_EQ(q->page, R"({"b": [1,2]})");
  auto empty = readSupportReq(R"({"note": "", "email": ""})");
  ASSERT_TRUE(empty);
  EXPECT_FALSE(empty->page);
  auto bad = readSupportReq(R"({"email": "a@b"})");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().message, "that email address doesn't look right. Check it, or leave it blank");
  EXPECT_FALSE(readSupportReq("{"));
}

TEST(TailFile, WholeShortFilesAndCutLongOnes) {
  media::testing::TempDir dir;
  const std::string path = dir / "big.log";
  std::string text;
  for (int i = 0; text.size() < 2000000; ++i) text += fmt::format("line {:07d} of the log\n", i);
  // Each line is 24 bytes, so the resize leaves a partial last line, which the tail must keep.
  text.resize(2000000);
  std::ofstream(path, std::ios::binary) << text;
  std::string tail = tailFile(path, 1228800);
  const std::string head = "\u2026 (the first 754 KB left out)\n";
  ASSERT_EQ(tail.substr(0, head.size()), head);
  size_t start = text.find('\n', 771200) + 1;
  EXPECT_EQ(tail.substr(head.size()), text.substr(start));

  std::ofstream(dir / "small.log", std::ios::binary) << "one\ntwo\n";
  EXPECT_EQ(tailFile(dir / "small.log", 1228800), "one\ntwo\n");
  EXPECT_EQ(tailFile(dir / "missing.log", 100), "");
}

TEST(SupportReport, LayoutAndSections) {
  // The two ffmpeg paths differ on purpose: with equal ones the HAP line would be left out.
  app::app a("/usr/bin/ffmpeg", "/opt/ffmpeg-hap", "t");
  auto q = readSupportReq(R"({"note": "It broke", "email": "me@x.org", "page": {"section": "Converter"}})");
  ASSERT_TRUE(q);
  std::string r = supportReport(a, *q);
  EXPECT_TRUE(r.starts_with("Lumastrider support log\nMade:            ")) << r.substr(0, 80);
  EXPECT_NE(r.find("\nWhat happened:\nIt broke\n\nReply to:        me@x.org\n"), std::string::npos);
  EXPECT_NE(r.find("\n\n== This computer ==\nApp:             Lumastrider "), std::string::npos);
  EXPECT_NE(r.find(" (linux/amd64)\n"), std::string::npos);
  EXPECT_NE(r.find("\nFFmpeg:          /usr/bin/ffmpeg\nFFmpeg for HAP:  /opt/ffmpeg-hap\n"), std::string::npos);
  EXPECT_NE(r.find("\nWindow:          a browser window\n"), std::string::npos);
  EXPECT_EQ(r.find("Right now"), std::string::npos);
  EXPECT_NE(r.find("\n== Updates and venue list ==\nVenue list:      version 0\n"), std::string::npos);
  EXPECT_NE(r.find("\n== The window: settings, ticked screens and the video ==\n{\n  \"section\": \"Converter\"\n}\n"),
            std::string::npos);
  EXPECT_NE(r.find("\n== Log: the time before ==\n"), std::string::npos);

  auto bare = readSupportReq("{}");
  std::string b = supportReport(a, *bare);
  // With no address, the next section follows the note directly, without a "Reply to" line.
  EXPECT_NE(b.find("\nWhat happened:\n(nothing written)\n\n== This computer"), std::string::npos);
  EXPECT_NE(b.find("video ==\n(not sent)\n"), std::string::npos);
}

}  // namespace
}  // namespace online

/*
 * Tests the time format, then the log on real files in a folder made for each test. The fixture
 * points the configuration folder and the time zone at known values, and its helpers read and
 * write day files directly, so tests can check exact bytes or plant broken lines. Times are given
 * in local terms through local, turned into records by play, and told apart after reading by their
 * screen names.
 */
#include "playlists/playlog.h"

#include <cmath>
#include <ctime>
#include <thread>

#include <gtest/gtest.h>

#include "app/test_tools.h"
#include "core/fs.h"
#include "core/text.h"

using namespace playlists;
namespace chr = std::chrono;

namespace {

// A configuration folder of its own and a fixed local zone 5 hours behind UTC, so local
// and UTC dates differ in the evening.
class PlayLog : public ::testing::Test {
 protected:
  void SetUp() override {
    // The environment must be set before the first log call, because the plays folder is worked
    // out on each use, and tzset makes the C library take up the new zone.
    tools.emplace();
    tools->setEnv("XDG_CONFIG_HOME", tools->dir().string());
    tools->setEnv("TZ", "XST5");
    ::tzset();
  }
  void TearDown() override {
    // The tools go before tzset, so the zone is read again from the environment they leave behind.
    tools.reset();
    ::tzset();
  }
  std::filesystem::path plays() const { return tools->dir() / "Lumastrider" / "plays"; }
  // A file that cannot be read gives an empty string, which then fails the comparison with the
  // expected text.
  std::string file(const std::string& date) const {
    return core::fs::readFile(plays() / (date + ".jsonl")).value_or("");
  }
  // Puts raw text in place of a day file, past recordPlay, so lines it would never write can be
  // tested.
  void write(const std::string& date, const std::string& text) const {
    ASSERT_TRUE(core::fs::makeDirs(plays()));
    ASSERT_TRUE(core::fs::atomicWrite(plays() / (date + ".jsonl"), text));
  }
  std::optional<app::testTools> tools;
};

// Local wall-clock time in the test zone (UTC-5).
chr::system_clock::time_point local(int y, int mo, int d, int h, int mi, int s, int ms = 0) {
  // Adding 5 hours turns local time into UTC; an hour past 23 rolls into the next day, so 23:59:50
  // on the 14th becomes 04:59:50 UTC on the 15th.
  return chr::sys_days(chr::year{y} / mo / d) + chr::hours(h + 5) + chr::minutes(mi) + chr::seconds(s) +
         chr::milliseconds(ms);
}

PlayRecord play(chr::system_clock::time_point at, std::string match, std::string date = "",
                std::string screen = "North") {
  // The source stays empty, so what is logged shows the default that recordPlay fills in.
  PlayRecord r;
  r.at = localPlayTime(at);
  r.seconds = 15;
  r.sponsor = "s1";
  r.name = "Acme";
  r.period = "First half";
  r.screen = std::move(screen);
  r.match = std::move(match);
  r.date = std::move(date);
  return r;
}

std::vector<std::string> screens(const std::vector<PlayRecord>& recs) {
  std::vector<std::string> out;
  for (const auto& r : recs) out.push_back(r.screen);
  return out;
}

}  // namespace

// The offset moves the clock shown but not the instant: 15:04:05 UTC plus 10 hours is 01:04:05 the
// next day, shown as 06:04:05 at +05:00. Fractions lose their trailing zeros, so 250 ms is written
// .25, and one nanosecond must survive the round trip. Among the refused texts are impossible
// dates, a missing zone, an offset without a colon, ten fraction digits and the zero time.
TEST(PlayTime, FormatsAndReadsRfc3339) {
  auto t0 = chr::sys_days(chr::year{2026} / 3 / 14) + chr::hours(15) + chr::minutes(4) + chr::seconds(5);
  struct Case {
    chr::system_clock::duration extra;
    int offset;
    const char* text;
  } cases[] = {
      {{}, 0, "2026-03-14T15:04:05Z"},
      {chr::milliseconds(250), 3600, "2026-03-14T16:04:05.25+01:00"},
      {chr::nanoseconds(1), -19800, "2026-03-14T09:34:05.000000001-05:30"},
      {chr::hours(10), 5 * 3600, "2026-03-15T06:04:05+05:00"},
  };
  for (const auto& c : cases) {
    PlayTime t{t0 + c.extra, c.offset};
    EXPECT_EQ(formatPlayTime(t), c.text);
    auto back = parsePlayTime(c.text);
    ASSERT_TRUE(back) << c.text;
    EXPECT_EQ(back->when, t.when) << c.text;
    EXPECT_EQ(back->offset, c.offset) << c.text;
  }
  for (const char* bad : {"", "2026-03-14", "2026-03-14 15:04:05Z", "2026-02-30T15:04:05Z", "2026-03-14T24:00:00Z",
                          "2026-03-14T15:04:05", "2026-03-14T15:04:05.Z", "2026-03-14T15:04:05+0100",
                          "2026-03-14T15:04:05Zx", "0001-01-01T00:00:00Z", "2026-03-14T15:04:05.1234567891Z"})
    EXPECT_FALSE(parsePlayTime(bad)) << bad;
}

TEST_F(PlayLog, AppendsCompactLinesToTheFileOfTheLocalStartDate) {
  // Starts at 23:59:50 local time (04:59:50 UTC the next day), logged after midnight.
  auto late = play(local(2026, 3, 14, 23, 59, 50, 500), "Cup final", "2026-03-14");
  late.file = "/videos/acme.mov";
  late.cut = true;
  late.source = "desk";
  ASSERT_TRUE(recordPlay(late));
  // Has no file, date or cut, so those keys must be missing from its line.
  ASSERT_TRUE(recordPlay(play(local(2026, 3, 15, 0, 0, 10), "Cup final")));

  EXPECT_EQ(
      file("2026-03-14"),
      R"({"at":"2026-03-14T23:59:50.5-05:00","seconds":15,"sponsor":"s1","name":"Acme","period":"First half",)"
      R"("screen":"North","file":"/videos/acme.mov","match":"Cup final","date":"2026-03-14","source":"desk","cut":true})"
      "\n");
  EXPECT_EQ(file("2026-03-15"),
            R"({"at":"2026-03-15T00:00:10-05:00","seconds":15,"sponsor":"s1","name":"Acme","period":"First half",)"
            R"("screen":"North","match":"Cup final","source":"player"})"
            "\n");
  EXPECT_EQ(std::filesystem::status(plays() / "2026-03-15.jsonl").permissions() & std::filesystem::perms::others_write,
            std::filesystem::perms::none);
}

// The order of the steps matters: the first refusal must leave no plays folder, and the last step
// needs the folder's parent name free so that a plain file can take it.
TEST_F(PlayLog, RefusesWhatItCannotWrite) {
  PlayRecord noTime = play({}, "Cup final");
  noTime.at.reset();
  auto r = recordPlay(noTime);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message, "a play needs the time it started");
  EXPECT_FALSE(std::filesystem::exists(plays()));

  auto nan = play(local(2026, 3, 14, 12, 0, 0), "Cup final");
  // JSON has no NaN, so the record fails while it is turned into text, before a file for the day
  // is created.
  nan.seconds = std::nan("");
  EXPECT_FALSE(recordPlay(nan));
  EXPECT_FALSE(std::filesystem::exists(plays() / "2026-03-14.jsonl"));

  // The configuration folder is a file: making the plays folder fails and says so.
  ASSERT_TRUE(core::fs::atomicWrite(tools->dir() / "Lumastrider", "x"));
  EXPECT_FALSE(recordPlay(play(local(2026, 3, 14, 12, 0, 0), "Cup final")));
}

TEST_F(PlayLog, ReadsTheRecordsOfOneMatchInTimeOrder) {
  // The day is local midnight of 14 March, so undated records count from the 14th and the 15th.
  auto day = local(2026, 3, 14, 0, 0, 0);
  auto kick = local(2026, 3, 14, 20, 0, 0);
  // Written out of order and across files; equal times keep file and line order.
  ASSERT_TRUE(recordPlay(play(local(2026, 3, 15, 0, 30, 0), "Cup Final", "", "after midnight")));
  ASSERT_TRUE(recordPlay(play(kick, "  cup final ", "", "blanks and case")));
  ASSERT_TRUE(recordPlay(play(kick, "Cup final", "", "same time, later line")));
  ASSERT_TRUE(recordPlay(play(local(2026, 3, 16, 0, 30, 0), "Cup final", "", "two days later")));
  ASSERT_TRUE(recordPlay(play(local(2026, 3, 13, 23, 0, 0), "Cup final", "", "day before")));
  ASSERT_TRUE(recordPlay(play(kick - chr::minutes(1), "League match", "", "other match")));
  // Starts on the match day but carries another date, so it is found only when the search names no
  // date.
  ASSERT_TRUE(recordPlay(play(kick - chr::minutes(2), "Cup final", "2026-03-21", "other date")));
  // Lies in the file of 20 March and is found by its date alone, which needs every file to be
  // read.
  ASSERT_TRUE(recordPlay(play(local(2026, 3, 20, 12, 0, 0), "Cup final", "2026-03-14", "dated, other day")));

  auto none = readPlays("Cup final", "", day);
  ASSERT_TRUE(none);
  // Without a match date every record goes by the day, whatever date it carries.
  EXPECT_EQ(screens(*none),
            (std::vector<std::string>{"other date", "blanks and case", "same time, later line", "after midnight"}));

  // With a match date, dated records go by their date alone; undated ones by the day.
  auto dated = readPlays("CUP FINAL", "2026-03-14", day);
  ASSERT_TRUE(dated);
  EXPECT_EQ(screens(*dated), (std::vector<std::string>{"blanks and case", "same time, later line", "after midnight",
                                                       "dated, other day"}));
  EXPECT_EQ(formatPlayTime(*dated->front().at), "2026-03-14T20:00:00-05:00");
  // Blanks and case are ignored for the comparison only; the record comes back as it was stored.
  EXPECT_EQ(dated->front().match, "  cup final ");
}

TEST_F(PlayLog, PassesOverWhatIsNotARecord) {
  auto day = local(2026, 3, 14, 0, 0, 0);
  EXPECT_EQ(readPlays("Cup final", "", day).value().size(), 0u);  // no plays folder yet

  auto rec = [](const char* screen) {
    return std::string(R"({"at":"2026-03-14T20:00:00-05:00","match":"Cup final","screen":")") + screen + "\"}";
  };
  // Between A and B come a torn object, an array, an unreadable time, a record without a time and
  // an empty line. B ends in a carriage return and C has no line end; both must still be read.
  write("2026-03-14", rec("A") + "\n" + R"({"at":"2026-03-14T20:0)" + "\n[1,2]\n" +
                          R"({"at":"yesterday","match":"Cup final"})" + "\n" + R"({"match":"Cup final"})" + "\n\n" +
                          rec("B") + "\r\n" + rec("C"));
  // A line longer than 1 MiB ends that file; the lines before it are kept.
  write("2026-03-15", rec("D") + "\n{\"x\":\"" + std::string(1 << 20, 'x') + "\"}\n" + rec("E") + "\n");
  ASSERT_TRUE(core::fs::atomicWrite(plays() / "2026-03-14.jsonl.bak", rec("F") + "\n"));  // not a log file

  auto got = readPlays("Cup final", "", day);
  ASSERT_TRUE(got);
  // The four share one start time, so their order shows that file and line order is kept.
  EXPECT_EQ(screens(*got), (std::vector<std::string>{"A", "B", "C", "D"}));
}

// Four writers add 100 records each while a reader goes through the same file. Screen names of
// 2000 characters make the lines long, so that mixed writes would show.
TEST_F(PlayLog, AppendsFromManyThreadsWithoutTornLines) {
  std::vector<std::jthread> writers;
  for (int w = 0; w < 4; ++w)
    writers.emplace_back([w] {
      for (int i = 0; i < 100; ++i) {
        auto r =
            play(local(2026, 3, 14, 20, 0, 0) + chr::seconds(i), "Cup final", "", std::string(2000, char('a' + w)));
        EXPECT_TRUE(recordPlay(r));
      }
    });
  std::jthread reader([&] {
    // The number found depends on timing, so only success is checked while the writers run.
    for (int i = 0; i < 20; ++i) EXPECT_TRUE(readPlays("Cup final", "", local(2026, 3, 14, 0, 0, 0)));
  });
  // Destroying a jthread joins it, so all the writers have finished before the final count.
  writers.clear();
  reader.join();

  auto got = readPlays("Cup final", "", local(2026, 3, 14, 0, 0, 0));
  ASSERT_TRUE(got);
  EXPECT_EQ(got->size(), 400u);
  // Counts the raw lines as well, since readPlays would pass silently over a broken one.
  EXPECT_EQ(core::splitLines(file("2026-03-14")).size(), 400u);
}

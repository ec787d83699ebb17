/*
 * Checks the clock and naming helpers of a playlist against fixed texts and instants. match()
 * builds a playlist holding just the fields a case needs, and utc() gives the expected instant
 * without going through local time. Tests whose result depends on the computer's zone use the
 * LocalZone fixture, which pins the zone before the test body runs.
 */
#include "playlists/matchday.h"

#include <ctime>
#include <optional>

#include <gtest/gtest.h>

#include "app/test_tools.h"
#include "playlists/playtime.h"

using namespace playlists;
namespace chr = std::chrono;

namespace {

Playlist match(std::string name, std::string date, std::string kickoff = "") {
  Playlist p;
  p.Match.Name = std::move(name);
  p.Match.Date = std::move(date);
  p.Match.Kickoff = std::move(kickoff);
  return p;
}

// A fixed local zone 5 hours behind UTC.
class LocalZone : public ::testing::Test {
 protected:
  void SetUp() override {
    tools.emplace();
    // The POSIX form counts hours west of UTC, so 15:00 here is 20:00 UTC, with no summer time.
    // tzset() makes the C library read the new value.
    tools->setEnv("TZ", "XST5");
    ::tzset();
  }
  void TearDown() override {
    // The tools go first, so that tzset() reads TZ as the reset leaves it.
    tools.reset();
    ::tzset();
  }
  std::optional<app::testTools> tools;
};

// sys_days counts in UTC, so the zone under test cannot leak into the expected value.
timePoint utc(int y, int mo, int d, int h, int mi, double s = 0) {
  return chr::sys_days(chr::year{y} / mo / d) + chr::hours(h) + chr::minutes(mi) +
         chr::duration_cast<timePoint::duration>(chr::duration<double>(s));
}

// Rounding comes before the choice of form: 3599.6 becomes 3600 and moves up to "1:00:00", while
// 3599.4 stays at "59:59".
TEST(MatchDay, ClockDur) {
  struct {
    double secs;
    const char* text;
  } cases[] = {{7.46, "7.5 s"}, {30, "30 s"},      {59.46, "59.5 s"},   {0, "0 s"},       {60, "1:00"},
               {65, "1:05"},    {3599.4, "59:59"}, {3599.6, "1:00:00"}, {7384, "2:03:04"}};
  for (const auto& c : cases) EXPECT_EQ(clockDur(c.secs), c.text) << c.secs;
}

// 59.9996 + 0.0005 passes 60 and gives "1:00"; 59.9994 + 0.0005 is 59.9999 and still floors to 59.
TEST(MatchDay, MatchTime) {
  struct {
    double secs;
    const char* text;
  } cases[] = {{0, "0:00"}, {4500, "75:00"}, {59.9996, "1:00"}, {59.9994, "0:59"}, {2690, "44:50"}};
  for (const auto& c : cases) EXPECT_EQ(matchTime(c.secs), c.text) << c.secs;
}

TEST(MatchDay, TitleUsesSafeNames) {
  struct {
    const char *name, *date, *title;
  } cases[] = {
      {"Derby", "2026-03-14", "Derby 2026-03-14"},
      {"", "2026-03-14", "Match day 2026-03-14"},
      {"", "", "Match day"},
      {"..", "", "Match day"},  // a name whose safe form is empty never names a hidden ".lsplaylist"
      {"City/United: final", "", "City-United- final"},
      {"Derby", "..", "Derby"},
  };
  for (const auto& c : cases) EXPECT_EQ(title(match(c.name, c.date)), c.title) << c.name << "|" << c.date;
}

TEST(MatchDay, DateText) {
  EXPECT_EQ(dateText(match("", "2026-03-14")), "Saturday 14 March 2026");
  EXPECT_EQ(dateText(match("", "2024-02-29")), "Thursday 29 February 2024");
  for (const char* odd : {"", "2026-02-30", "14/03/2026", "2026-3-14"}) EXPECT_EQ(dateText(match("", odd)), odd);
}

TEST_F(LocalZone, KickoffAndSpotClock) {
  EXPECT_EQ(kickoff(match("", "2026-03-14", "15:00")), utc(2026, 3, 14, 20, 0));
  // A date alone reads at midnight but gives no spot times.
  EXPECT_EQ(kickoff(match("", "2026-03-14")), utc(2026, 3, 14, 5, 0));
  PlaylistPeriod q;
  // The period starts 15 minutes before the kickoff: 15:00 less 15 minutes plus 30.5 s is
  // 14:45:30.5 local, 19:45:30.5 UTC.
  q.Start = -15;
  EXPECT_FALSE(spotClock(match("", "2026-03-14"), q, 0));
  EXPECT_EQ(spotClock(match("", "2026-03-14", "15:00"), q, 30.5), utc(2026, 3, 14, 19, 45, 30.5));
  // The first pair fixes the element type for the braces after it. One unreadable part, even a
  // trailing blank, is enough to give nothing.
  for (auto [date, ko] : {std::pair{"", "15:00"},
                          {"2026-02-30", "15:00"},
                          {"2026-03-14", "25:00"},
                          {"2026-03-14", "15:00 "},
                          {"2026-03-14", "3pm"}}) {
    EXPECT_FALSE(kickoff(match("", date, ko))) << date << "|" << ko;
    EXPECT_FALSE(spotClock(match("", date, ko), q, 0)) << date << "|" << ko;
  }
  // The fraction is cut, not rounded: 5.9 s shows as 05.
  EXPECT_EQ(localClock(utc(2026, 3, 14, 20, 0, 5.9)), "15:00:05");
}

TEST_F(LocalZone, DayIsTheMatchDateOrToday) {
  EXPECT_EQ(day(match("", "2026-03-14", "15:00")), utc(2026, 3, 14, 5, 0));
  // Today changes from run to run, so the time and the date are checked apart instead of against a
  // fixed instant.
  for (const char* odd : {"", "2026-02-30", "soon"}) {
    timePoint d = day(match("", odd));
    EXPECT_EQ(localClock(d), "00:00:00");
    EXPECT_EQ(localDate(d), localDate(chr::system_clock::now()));
  }
}

}  // namespace

/*
 * Follows proof of play from a small planned match to its rows, tallies, CSV text and written
 * files. Rows come either from hand-made play records through loggedRows or from the plan's
 * schedule through reportRows, and both kinds go on to the same later steps. The fixture sets the
 * time zone to UTC, because kickoff and clock times are local while the expected time points are
 * built in UTC.
 */
#include "playlists/report.h"

#include <ctime>
#include <optional>

#include <gtest/gtest.h>

#include "app/test_tools.h"
#include "core/fs.h"
#include "playlists/plan.h"

using namespace playlists;
namespace chr = std::chrono;
namespace stdfs = std::filesystem;

namespace {

// UTC as the local zone, a Documents folder of the test's own.
class Report : public ::testing::Test {
 protected:
  // The environment has to be set before tzset, which reads TZ.
  void SetUp() override {
    tools.emplace();
    tools->setEnv("XDG_DOCUMENTS_DIR", (tools->dir() / "docs").string());
    tools->setEnv("TZ", "UTC");
    ::tzset();
  }
  void TearDown() override {
    // Destroys the tools before tzset runs, so the zone is read again from the environment as they
    // leave it.
    tools.reset();
    ::tzset();
  }
  // Optional so that its lifetime ends inside TearDown; a plain member would live on until after
  // tzset.
  std::optional<app::testTools> tools;
};

// Acme has two 30-second spots in the first half and a video for South only; Bolt has no spots.
// The second half starts 60 minutes after kickoff. Tests change the copy they get, or pass an
// empty kickoff.
Playlist derby(std::string kickoff = "15:00") {
  Playlist p;
  p.Match = {"Derby", "2026-03-14", std::move(kickoff), "Arena"};
  p.Screens = {{"North", 1920, 64, 50}, {"South", 1280, 32, 50}};
  PlaylistSponsor a;
  a.ID = "a";
  a.Name = "Acme";
  a.Client = "Acme Ltd";
  a.Seconds = 30;
  a.Files = {{"South", "/v/acme south.mp4"}};
  a.Spots = {{"h1", 2}};
  PlaylistSponsor b;
  b.ID = "b";
  b.Name = "Bolt";
  b.Seconds = 20;
  p.Sponsors = {a, b};
  PlaylistPeriod q;
  q.ID = "h1";
  q.Name = "1st half";
  q.Seconds = 2700;
  PlaylistPeriod q2 = q;
  q2.ID = "h2";
  q2.Name = "2nd half";
  q2.Start = 60;
  p.Periods = {q, q2};
  return p;
}

// Builds a UTC time on the match date, which equals local time under the fixture's zone.
timePoint at(int h, int m, double s) {
  return chr::sys_days(chr::year{2026} / 3 / 14) + chr::hours(h) + chr::minutes(m) +
         chr::duration_cast<timePoint::duration>(chr::duration<double>(s));
}

// The file is named after the screen, so the expected file lists mirror the screen lists.
PlayRecord rec(timePoint t, std::string screen, double secs = 30, std::string sponsor = "a", std::string name = "Acme",
               std::string period = "1st half") {
  PlayRecord r;
  r.at = PlayTime{t, 0};
  r.seconds = secs;
  r.sponsor = std::move(sponsor);
  r.name = std::move(name);
  r.period = std::move(period);
  r.screen = std::move(screen);
  r.file = "/v/" + r.screen + ".mp4";
  r.match = "Derby";
  return r;
}

// The records are out of order on purpose. By time they run North 0, Big and North 0.1, South 0.2,
// then North 1.5, which is far enough away to be a play of its own.
TEST_F(Report, RecordsOfOnePlayMergeIntoOneRow) {
  auto plan = planPlaylist(derby());
  std::vector<PlayRecord> recs = {rec(at(15, 0, 1.5), "North"), rec(at(15, 0, 0), "North"),
                                  rec(at(15, 0, 0.2), "South", 30), rec(at(15, 0, 0.1), "Big", 12),
                                  rec(at(15, 0, 0.1), "North")};
  // Marks the record of "Big", a screen the playlist doesn't have. One cut record is enough to
  // mark the whole play.
  recs[3].cut = true;
  recs[2].seconds = 31;
  auto rows = loggedRows(plan, recs);
  ASSERT_EQ(rows.size(), 2u);
  // Screens are listed by first appearance in time, and North's second record adds nothing.
  EXPECT_EQ(rows[0].Screens, (std::vector<std::string>{"North", "Big", "South"}));
  EXPECT_EQ(rows[0].Files, (std::vector<std::string>{"North.mp4", "Big.mp4", "South.mp4"}));
  // The longest record counts, 31 seconds, not the sum over the screens.
  EXPECT_EQ(rows[0].Seconds, 31);
  EXPECT_TRUE(rows[0].Cut);
  EXPECT_TRUE(rows[0].Logged);
  EXPECT_EQ(rows[0].At, at(15, 0, 0));
  EXPECT_EQ(rows[0].InPeriod, 0);
  EXPECT_EQ(rows[1].InPeriod, 1.5);
  EXPECT_FALSE(rows[1].Cut);

  // The second half starts 60 minutes after kickoff, matched ignoring case.
  auto late = loggedRows(plan, {rec(at(16, 2, 0), "North", 30, "a", "Acme", "2ND HALF")});
  // 16:02 is 120 seconds after the second half's start at 16:00.
  EXPECT_EQ(late[0].InPeriod, 120);
  // An hour early gives 0 rather than a negative time, which would read as unknown; a period the
  // playlist lacks gives -1.
  EXPECT_EQ(loggedRows(plan, {rec(at(14, 0, 0), "North")})[0].InPeriod, 0);  // before its period
  EXPECT_EQ(loggedRows(plan, {rec(at(15, 0, 0), "North", 30, "a", "Acme", "Extra time")})[0].InPeriod, -1);
}

// Without a kickoff there is no start to measure from, so that CSV cell stays empty while the
// clock time comes from the record itself.
TEST_F(Report, WithoutKickoffTimeInPeriodIsUnknownButClockShows) {
  auto plan = planPlaylist(derby(""));
  auto rows = loggedRows(plan, {rec(at(15, 0, 5), "North")});
  EXPECT_EQ(rows[0].InPeriod, -1);
  auto csv = playsCSV(plan.Playlist, rows, true);
  // Compares the whole text, which pins the header, the column order, the empty cells and the
  // final line end.
  EXPECT_EQ(csv,
            "Match,Date,Venue,Sponsor,Client,Period,Clock time,Time in period,Seconds on screen,Screens,Cut "
            "short,Video,Source\n"
            "Derby,2026-03-14,Arena,Acme,Acme Ltd,1st half,15:00:05,,30,North,,North.mp4,Logged by the player\n");
}

TEST_F(Report, ScheduleRowsListEveryScreenAndOnlyExistingVideos) {
  auto plan = planPlaylist(derby());
  auto [rows, logged] = reportRows(plan, {});
  EXPECT_FALSE(logged);
  ASSERT_EQ(rows.size(), 2u);
  // Both screens are listed although Acme has a video for South only. That path is never created
  // here, so the file list rests on the playlist's entry, not on the disk.
  EXPECT_EQ(rows[1].Screens, (std::vector<std::string>{"North", "South"}));
  EXPECT_EQ(rows[1].Files, (std::vector<std::string>{"acme south.mp4"}));
  // The second spot follows the first directly, 30 seconds after kickoff.
  EXPECT_EQ(rows[1].At, at(15, 0, 30));
  EXPECT_EQ(rows[1].InPeriod, 30);
  auto csv = playsCSV(plan.Playlist, rows, false);
  EXPECT_NE(csv.find("\nDerby,2026-03-14,Arena,Acme,Acme Ltd,1st half,15:00:30,0:30,30,North; South,,acme south.mp4,"
                     "Schedule (not logged)\n"),
            std::string::npos)
      << csv;
}

// The id "gone" is unknown, but "ACME" matches Acme by name ignoring case. Both "x9" records share
// one tally that keeps the first name, with 15 + 10 = 25 seconds. "x8" has no name, so its id
// stands in.
TEST_F(Report, TalliesFindSponsorsByIdThenName) {
  auto plan = planPlaylist(derby());
  auto rows =
      loggedRows(plan, {rec(at(15, 0, 0), "North", 30, "gone", "ACME"), rec(at(15, 1, 0), "North", 15, "x9", "Mystery"),
                        rec(at(15, 2, 0), "South", 10, "x9", "Renamed"), rec(at(15, 3, 0), "North", 5, "x8", "")});
  auto all = tallies(rows, plan);
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all[0].Name, "Acme");
  EXPECT_EQ(all[0].Scheduled, 2);
  EXPECT_EQ(all[0].ScheduledSecs, 60);
  EXPECT_EQ(all[0].Played, 1);
  // A sponsor without plays keeps its place, so the unknown ones start at index 2, in row order.
  EXPECT_EQ(all[1].Played, 0);  // Bolt: no spots, still listed
  EXPECT_EQ(all[2].Name, "Mystery");
  EXPECT_EQ(all[2].Client, "");
  EXPECT_EQ(all[2].Played, 2);
  EXPECT_EQ(all[2].PlayedSecs, 25);
  EXPECT_EQ(all[2].ScreensPlayedOn, (std::vector<std::string>{"North", "South"}));
  EXPECT_EQ(all[3].Name, "x8");
  EXPECT_EQ(all[0].ScheduledBy, (std::map<std::string, int64_t>{{"1st half", 2}}));
}

TEST_F(Report, SponsorsWithTheSameFileNameKeepTheirOwnReports) {
  Playlist p = derby();
  // "A/B" and "A:B" both become "A-B" in a file name, so the second gets "(2)".
  p.Sponsors[0].Name = "A/B";
  p.Sponsors[1].Name = "A:B";
  p.Sponsors[1].Spots = {{"h1", 1}};
  // Copied after the spot was added, so it has one too. Its name collides with the summary's file,
  // which is written first and keeps the plain name.
  PlaylistSponsor all = p.Sponsors[1];
  all.ID = "c";
  all.Name = "all sponsors";
  PlaylistSponsor idle = all;
  idle.ID = "d";
  idle.Name = "Idle";
  // With nothing scheduled or played, this sponsor gets no PDF.
  idle.Spots.clear();
  p.Sponsors.push_back(all);
  p.Sponsors.push_back(idle);
  auto plan = planPlaylist(p);
  auto [rows, logged] = reportRows(plan, {});
  stdfs::path folder = tools->dir() / "out" / "Proof of play";
  auto files = writeReports(rows, logged, folder, plan);
  ASSERT_TRUE(files) << files.error().message;
  std::vector<std::string> names;
  for (const auto& f : *files) names.push_back(f.filename().string());
  EXPECT_EQ(names, (std::vector<std::string>{
                       "Derby 2026-03-14 proof of play.csv", "Derby 2026-03-14 proof of play - all sponsors.pdf",
                       "Derby 2026-03-14 proof of play - A-B.pdf", "Derby 2026-03-14 proof of play - A-B (2).pdf",
                       "Derby 2026-03-14 proof of play - all sponsors (2).pdf"}));
  for (const auto& f : *files)
    EXPECT_TRUE(core::fs::readFile(f).value().starts_with(f.extension() == ".pdf" ? "%PDF-1.4" : "Match,"));
  // Exactly the five returned files are in the folder, so nothing temporary is left behind.
  EXPECT_EQ(std::distance(stdfs::directory_iterator(folder), stdfs::directory_iterator()), 5);

  // A regular file stands where the parent folder should be, so the folder can't be made and the
  // error has to reach the caller.
  ASSERT_TRUE(core::fs::atomicWrite(tools->dir() / "file", "x"));
  auto failed = writeReports(rows, logged, tools->dir() / "file" / "Proof of play", plan);
  ASSERT_FALSE(failed);
  EXPECT_TRUE(failed.error().message.starts_with("can’t make the folder ")) << failed.error().message;
}

}  // namespace

/*
 * Checks CSV quoting, the schedule's rows, and saving and loading against real files. Before each
 * test the fixture points the Documents folder and the time zone at values of its own, so paths
 * and clock times come out the same on each machine. derby() supplies the playlist that the
 * schedule and save tests plan, most of them after changing a field or two.
 */
#include "playlists/files.h"

#include <sys/stat.h>

#include <ctime>
#include <optional>

#include <gtest/gtest.h>

#include "app/test_tools.h"
#include "core/fs.h"
#include "playlists/csv.h"
#include "playlists/plan.h"

using namespace playlists;
namespace stdfs = std::filesystem;

namespace {

// The pairs show both sides of the rule: a leading blank forces quotes, a trailing one doesn't.
TEST(CSV, QuotesOnlyWhereNeeded) {
  struct {
    const char *in, *out;
  } cases[] = {
      {"", ""},
      {"plain", "plain"},
      {"a,b", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {" lead", "\" lead\""},
      {"\tlead", "\"\tlead\""},
      {"two\nlines", "\"two\nlines\""},
      {"cr\r", "\"cr\r\""},
      {"trail ", "trail "},
      {"=1+2", "=1+2"},
  };
  for (const auto& c : cases) EXPECT_EQ(csvField(c.in), c.out) << c.in;
  EXPECT_EQ(csvRecord({"a", "", "b c"}), "a,,b c\n");
}

// Documents, configuration and the local zone (5 hours behind UTC) of the test's own.
class PlaylistFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The tools come first because the Documents path below lies in their folder.
    tools.emplace();
    tools->setEnv("XDG_DOCUMENTS_DIR", (tools->dir() / "docs").string());
    // A positive offset in a POSIX TZ string lies west of Greenwich, hence behind UTC. The C
    // library takes the zone over at tzset.
    tools->setEnv("TZ", "XST5");
    ::tzset();
  }
  void TearDown() override {
    // Reset before tzset, so the zone is read again from the environment the tools leave behind.
    tools.reset();
    ::tzset();
  }
  // Has to spell the folder that playlistsRoot() works out once XDG_DOCUMENTS_DIR is set.
  stdfs::path root() const { return tools->dir() / "docs" / "Lumastrider Playlists"; }
  stdfs::path write(const std::string& name, const std::string& text) const {
    auto path = tools->dir() / name;
    // An ASSERT here would not compile, as it returns without a value; a failed write is reported
    // and the test goes on.
    EXPECT_TRUE(core::fs::atomicWrite(path, text));
    return path;
  }
  std::optional<app::testTools> tools;
};

// Both sponsors hold the id "a", which lets the schedule show whose client wins. The period starts
// 10 minutes before kick-off and lasts 40 s: two spots of 15 s leave 10 s, which filling closes
// with a shortened repeat. Only North has a file, and the comma in its name forces quotes.
Playlist derby() {
  Playlist p;
  p.Match = {"Derby", "2026-03-14", "15:00", "Arena"};
  p.Screens = {{"North", 1920, 64, 50}, {"South", 1280, 32, 50}};
  PlaylistSponsor a;
  a.ID = "a";
  a.Name = "Acme";
  a.Client = "Old client";
  a.Seconds = 15;
  a.Files = {{"North", "/videos/acme, north.mp4"}};
  a.Spots = {{"pre", 2}};
  PlaylistSponsor b = a;
  b.Name = "Acme again";
  b.Client = "Agency";
  b.Spots.clear();
  p.Sponsors = {a, b};
  PlaylistPeriod q;
  q.ID = "pre";
  q.Name = "Warm-up";
  q.Start = -10;
  q.Seconds = 40;
  q.Fill = true;
  p.Periods = {q};
  return p;
}

// Kick-off at 15:00 less 10 minutes puts the first spot at 14:50:00. The third starts at 30 s and
// has 10 of its 15 s left, hence both "yes" marks. The client comes from the second holder of the
// id while the name stays that of the first, and the South column is empty in each row.
TEST_F(PlaylistFiles, ScheduleRowsPerSpot) {
  auto csv = scheduleCSV(planPlaylist(derby()));
  EXPECT_EQ(
      csv,
      "Period,Spot,Starts in period,Clock time,Sponsor,Client,Seconds,Repeat to fill,Cut short,North file,South file\n"
      "Warm-up,1,0:00,14:50:00,Acme,Agency,15,,,\"acme, north.mp4\",\n"
      "Warm-up,2,0:15,14:50:15,Acme,Agency,15,,,\"acme, north.mp4\",\n"
      "Warm-up,3,0:30,14:50:30,Acme,Agency,10,yes,yes,\"acme, north.mp4\",\n");
  // A missing or unreadable kick-off blanks the clock time but keeps the row.
  for (const char* kickoff : {"", "bad"}) {
    Playlist p = derby();
    p.Match.Kickoff = kickoff;
    EXPECT_NE(scheduleCSV(planPlaylist(p)).find("\nWarm-up,1,0:00,,Acme,"), std::string::npos) << kickoff;
  }
  Playlist p = derby();
  // Without a date the clock time is blank too, even with a good kick-off.
  p.Match.Date = "";
  EXPECT_NE(scheduleCSV(planPlaylist(p)).find("\nWarm-up,1,0:00,,Acme,"), std::string::npos);
}

TEST_F(PlaylistFiles, SaveWritesBothFilesWholeAndReplacesThem) {
  Playlist p = derby();
  // A slash would split the folder name in two; the title holds a dash in its place.
  p.Match.Name = "City/United";
  auto saved = savePlaylist(planPlaylist(p));
  ASSERT_TRUE(saved) << saved.error().message;
  auto folder = root() / "City-United 2026-03-14";
  EXPECT_EQ(saved->folder, folder);
  ASSERT_EQ(saved->files.size(), 2u);
  EXPECT_EQ(saved->files[0], folder / "City-United 2026-03-14.lsplaylist");
  EXPECT_EQ(saved->files[1], folder / "City-United 2026-03-14 schedule.csv");
  std::string text = core::fs::readFile(saved->files[0]).value();
  // Key order and the two-space indent count here, and the text ends at the brace without a line
  // feed.
  EXPECT_TRUE(text.starts_with("{\n  \"kind\": \"lumastrider-playlist\",\n  \"version\": 1,\n")) << text;
  EXPECT_EQ(text.back(), '}');
  struct stat st {};
  ASSERT_EQ(::stat(saved->files[0].c_str(), &st), 0);
  EXPECT_EQ(
      st.st_mode & 0777, 0644u & ~[] {
        // The mask can be read only by setting it, so it is set to 0 and put back at once. A mask
        // of 077 makes the expected mode 0600.
        mode_t m = ::umask(0);
        ::umask(m);
        return m;
      }());

  // One spot of 15 s now fills the period exactly, so a "Warm-up,2" row could come only from the
  // first save.
  p.Sponsors[0].Spots["pre"] = 1;
  p.Periods[0].Seconds = 15;
  ASSERT_TRUE(savePlaylist(planPlaylist(p)));
  EXPECT_EQ(std::distance(stdfs::directory_iterator(folder), stdfs::directory_iterator()),
            2);  // replaced, no temporary left beside them
  EXPECT_EQ(core::fs::readFile(saved->files[1]).value().find("Warm-up,2"), std::string::npos);
}

// A match name whose safe form is empty saves as "Match day", never as ".lsplaylist".
TEST_F(PlaylistFiles, NameWithoutSafeFormSavesAsMatchDay) {
  Playlist p = derby();
  p.Match.Name = "..";
  p.Match.Date = "";
  auto saved = savePlaylist(planPlaylist(p));
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->files[0], root() / "Match day" / "Match day.lsplaylist");
  EXPECT_FALSE(stdfs::exists(root() / ".lsplaylist"));
}

TEST_F(PlaylistFiles, SaveFailsWhenTheFolderCannotBeMade) {
  // A regular file at the Documents path makes creating folders below it fail.
  write("docs", "a file where the folder should be");
  auto saved = savePlaylist(planPlaylist(derby()));
  ASSERT_FALSE(saved);
  EXPECT_TRUE(
      saved.error().message.starts_with("can’t make the folder " + (root() / "Derby 2026-03-14").string() + ": "))
      << saved.error().message;
}

TEST_F(PlaylistFiles, LoadAcceptsOwnFilesOnly) {
  // Kind, version and sponsor id are left out on purpose: the checks below expect loading to
  // supply the kind and the id.
  auto good = write("good.lsplaylist", R"({"match":{"name":"Derby"},"sponsors":[{"name":" A "}],
      "periods":[{"spots":[{"at":5,"seconds":10,"sponsor":"s1"}]}]})");
  // The path is sent plain, in double quotes with blanks around them, and in single quotes before
  // a line feed.
  for (std::string sent : {good.string(), "  \"" + good.string() + "\" ", "'" + good.string() + "'\n"}) {
    auto p = loadPlaylist(sent);
    ASSERT_TRUE(p) << sent << ": " << p.error().message;
    EXPECT_EQ(p->Kind, "lumastrider-playlist");
    EXPECT_EQ(p->Sponsors[0].ID, "s1");
    EXPECT_EQ(p->Sponsors[0].Name, "A");
    ASSERT_EQ(p->Periods[0].Spots.size(), 1u);  // stored spots kept until the page replans
  }
  auto other = write("other.json", R"({"kind":"design","version":1})");
  auto newer = write("newer.lsplaylist", R"({"kind":"lumastrider-playlist","version":2})");
  auto broken = write("broken.lsplaylist", "{\"match\": ");
  auto typed = write("typed.lsplaylist", R"({"sponsors":"many"})");
  EXPECT_EQ(loadPlaylist(other.string()).error().message, "other.json isn’t a Lumastrider playlist");
  EXPECT_EQ(loadPlaylist(" \"" + newer.string() + "\"").error().message,
            "newer.lsplaylist\" was saved by a newer Lumastrider. Update the app to open it");
  EXPECT_TRUE(
      loadPlaylist(broken.string()).error().message.starts_with("broken.lsplaylist isn’t a Lumastrider playlist: "));
  EXPECT_TRUE(
      loadPlaylist(typed.string()).error().message.starts_with("typed.lsplaylist isn’t a Lumastrider playlist: "));
  EXPECT_FALSE(loadPlaylist((tools->dir() / "missing.lsplaylist").string()));
}

}  // namespace

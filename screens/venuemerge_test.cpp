/*
 * Runs applyVenues and rebaseVenues against real files in a temporary configuration folder and
 * checks what they leave behind: the saved list, the cached token, the marker, the log and the
 * feed status. Tests build lists with board(), sign them with venueToken() and read results back
 * through rows(), get() and logged(). mark() sets the point that later checks compare with; SetUp
 * calls it, and tests call it again once their preparation is done. smallFiles makes writes fail
 * without relying on file permissions.
 */
#include "screens/venuemerge.h"

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <limits>

#include <gtest/gtest.h>

#include "app/diag.h"
#include "app/feed.h"
#include "app/test_signer.h"
#include "core/fs.h"
#include "screens/saved.h"
#include "screens/venues.h"

using namespace screens;
namespace fs = std::filesystem;

namespace {

// Slot is not set here, and the rebase tests depend on its default being 0, as rebaseSaved passes
// over other rows.
Screen board(std::string league, std::string venue, std::string name, int64_t w = 1000, bool on = false) {
  Screen s;
  s.League = std::move(league);
  s.Venue = std::move(venue);
  s.Screen = std::move(name);
  s.W = w;
  s.H = 100;
  s.On = on;
  return s;
}

// 5 Mar 2025 00:00 UTC.
constexpr int64_t kDate = 1741132800;

// Writes the same keys that fromJSON reads for venuesDoc. Another kind gives a token that is
// properly signed, but not under the kind applyVenues asks for.
std::string venueToken(int64_t rev, const std::vector<Screen>& list, std::string_view kind = "LSV1") {
  auto payload = core::json::dump(core::json::Writer().put("r", rev).put("d", kDate).put("s", list).done());
  return app::testSignedToken(kind, *payload);
}

// "board:tick" per row.
std::vector<std::string> rows(const std::vector<Screen>& list) {
  std::vector<std::string> out;
  // A row without a board name, such as the custom one, comes out as ":off".
  for (const auto& s : list) out.push_back(s.Screen + (s.On ? ":on" : ":off"));
  return out;
}

// tzset makes the C library take up the new TZ value, which localtime_r need not do by itself.
void setTZ(const char* tz) {
  ::setenv("TZ", tz, 1);
  ::tzset();
}

// Lets no write grow a file past 16 bytes while it lives, so the saved list can't be
// written (as root too) while the two-byte rebase marker still can.
class smallFiles {
 public:
  smallFiles() {
    ::getrlimit(RLIMIT_FSIZE, &old_);
    // By default SIGXFSZ ends the process; with the signal ignored, the write fails with EFBIG and
    // the code under test sees an ordinary error.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old_;
    // Only the soft limit goes down, so the destructor can raise it again without privileges.
    small.rlim_cur = 16;
    ::setrlimit(RLIMIT_FSIZE, &small);
  }
  ~smallFiles() { ::setrlimit(RLIMIT_FSIZE, &old_); }

 private:
  rlimit old_{};
};

// A fresh configuration folder per test; the feed status and the log are the
// process's own, so the tests look at what changed.
class VenueMerge : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process number and the test name keep tests that run at the same time out of each
    // other's folders.
    root_ = fs::temp_directory_path() / ("ls-venuemerge-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that was cut short may have left a folder of the same name.
    fs::remove_all(root_);
    ::setenv("XDG_CONFIG_HOME", root_.c_str(), 1);
    setTZ("UTC0");
    mark();
  }
  void TearDown() override { fs::remove_all(root_); }

  fs::path dir() const { return root_ / "Lumastrider"; }
  void put(const std::string& name, const std::string& text) {
    fs::create_directories(dir());
    std::ofstream(dir() / name, std::ios::binary) << text;
  }
  // A missing or unreadable file gives "(none)", so its absence can be compared like any other
  // text.
  std::string get(const std::string& name) const {
    auto t = core::fs::readFile(dir() / name);
    return t ? *t : "(none)";
  }
  // ASSERT_TRUE leaves only save() itself: a failed write is reported, but the calling test goes
  // on.
  void save(const std::vector<Screen>& list) {
    std::lock_guard lock(a_.screensLock);
    ASSERT_TRUE(writeSavedScreens(list));
  }
  // A missing list and an empty one both come back empty; tests that must tell them apart look at
  // the file.
  std::vector<Screen> saved() {
    std::lock_guard lock(a_.screensLock);
    auto s = readSavedScreens();
    return s ? *s : std::vector<Screen>{};
  }
  // Remembers the feed status and the log's last line number.
  void mark() {
    feed_ = a_.feed.snapshot();
    logMark_ = app::theLog().since(std::numeric_limits<int64_t>::max()).second;
  }
  // Returns the lines logged since mark() as "kind text".
  std::vector<std::string> logged() const {
    std::vector<std::string> out;
    for (const auto& l : app::theLog().since(logMark_).first) out.push_back(l.Kind + " " + l.Text);
    return out;
  }

  fs::path root_;
  app::app a_{"ffmpeg", "ffmpeg", "t"};
  app::feedStatus feed_;
  int64_t logMark_ = 0;
};

const Screen kRibbon = board("L", "V", "Ribbon"), kFascia = board("L", "V", "Fascia"), kHalo = board("L", "U", "Halo");

}  // namespace

// The sign in a POSIX zone counts hours west of UTC. XST10 turns 5 Mar 00:00 into 4 Mar 14:00, and
// XET-13 turns 31 Dec 12:00 into 1 Jan 01:00, which moves day, month and year at once.
TEST(VenueListDate, LocalTimeEnglishMonths) {
  struct {
    const char* tz;
    int64_t t;
    const char* want;
  } cases[] = {
      {"UTC0", kDate, "5 Mar 2025"},      {"XST10", kDate, "4 Mar 2025"},  // ten hours behind UTC
      {"UTC0", 0, "1 Jan 1970"},          {"XET-13", 1767182400, "1 Jan 2026"},  // 31 Dec 2025 12:00 UTC
      {"UTC0", 1765065600, "7 Dec 2025"},
  };
  for (const auto& c : cases) {
    setTZ(c.tz);
    EXPECT_EQ(venueListDate(c.t), c.want) << c.tz << " " << c.t;
  }
  // TZ belongs to the process and outlives this test.
  setTZ("UTC0");
}

TEST_F(VenueMerge, ApplyMergesCachesAndNotes) {
  // The base is Ribbon, Fascia and Halo; the saved list lacks Fascia and has a custom row; the new
  // list widens Ribbon, drops Halo and brings Concourse. One merge thus shows an update, a
  // deletion that holds, a removal despite a tick, and an addition.
  put("venues-feed.txt", venueToken(3, {kRibbon, kFascia, kHalo}));
  Screen custom;
  custom.Slot = 1;
  custom.W = 640;
  save({board("L", "V", "Ribbon", 1000, true), custom, board("L", "U", "Halo", 1000, true)});
  Screen wide = kRibbon;
  wide.W = 4096;
  // The added newline checks that the cached file holds the token byte for byte.
  std::string token = venueToken(4, {wide, kFascia, board("L", "V", "Concourse")}) + "\n";
  mark();

  auto r = applyVenues(a_, token);
  ASSERT_TRUE(r) << r.error().message;
  // Fascia was in the base and not in the saved list: the user deleted it.
  EXPECT_EQ(rows(saved()), (std::vector<std::string>{"Ribbon:on", "Concourse:off", ":off"}));
  // The width comes from the new list, while the tick checked above stays the user's.
  EXPECT_EQ(saved()[0].W, 4096);
  EXPECT_EQ(get("venues-feed.txt"), token);
  EXPECT_EQ(logged(),
            (std::vector<std::string>{
                "ok Venue list version 4 from 5 Mar 2025: Added V (L); updated 1 screen; removed 1 screen."}));
  app::feedStatus f = a_.feed.snapshot();
  EXPECT_EQ(f.ScreensRev, feed_.ScreensRev + 1);
  EXPECT_EQ(f.VenuesRev, 4);
  EXPECT_EQ(f.VenueNote, "Venue list updated: added V (L); updated 1 screen; removed 1 screen.");
  auto now = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
                 .count();
  EXPECT_GT(f.VenueNoteAt, now - 60000);
  EXPECT_LE(f.VenueNoteAt, now);

  // The same list again: nothing to say, yet the revisions are set again.
  auto before = saved();
  // The first call cached this list, so it is now both the base and the new list. Fascia stays
  // deleted because the base has it and the saved list doesn't.
  mark();
  ASSERT_TRUE(applyVenues(a_, token));
  EXPECT_EQ(saved(), before);
  EXPECT_EQ(logged(),
            (std::vector<std::string>{"ok Venue list version 4 from 5 Mar 2025: no changes for this computer."}));
  f = a_.feed.snapshot();
  EXPECT_EQ(f.ScreensRev, feed_.ScreensRev + 1);
  EXPECT_EQ(f.VenuesRev, 4);
  EXPECT_EQ(f.VenueNoteAt, feed_.VenueNoteAt);
}

// With neither a saved nor a cached list, the built-in table is the base and also stands in for
// the saved list. The summary can then count changes although no "screens.json" is created.
TEST_F(VenueMerge, ApplyWithoutSavedList) {
  // Against the built-in table: one board dropped, one of a new venue.
  std::vector<Screen> list = builtinScreens();
  list.erase(list.begin());
  // The empty league is why the summary says "Added Plaza" with no brackets.
  list.push_back(board("", "Plaza", "Big screen"));
  std::string token = venueToken(9, list);
  ASSERT_TRUE(applyVenues(a_, token));
  EXPECT_FALSE(fs::exists(dir() / "screens.json"));
  EXPECT_EQ(get("venues-feed.txt"), token);
  EXPECT_EQ(logged(),
            (std::vector<std::string>{"ok Venue list version 9 from 5 Mar 2025: Added Plaza; removed 1 screen."}));
  EXPECT_EQ(a_.feed.snapshot().VenueNote, "Venue list updated: added Plaza; removed 1 screen.");
  EXPECT_EQ(a_.feed.snapshot().VenuesRev, 9);
}

TEST_F(VenueMerge, RefusedLists) {
  save({kRibbon});
  std::string cached = venueToken(3, {kRibbon});
  put("venues-feed.txt", cached);
  std::string good = venueToken(4, {kFascia});
  std::string changed = good;
  // One flipped bit is enough to make verification fail.
  changed[good.find('.') + 3] ^= 1;
  struct {
    std::string token, err;
  } cases[] = {
      {changed, "not genuine"},
      {venueToken(4, {kFascia}, "LSU1"), "not recognised"},
      {venueToken(4, {}), "empty venue list"},
      {app::testSignedToken("LSV1", "[1, 2]"), "empty venue list"},
      {app::testSignedToken("LSV1", "not json"), "empty venue list"},
  };
  // The last two cases are signed correctly but don't decode to a list with screens, which gives
  // the same message as a list with none.
  std::string file = get("screens.json");
  mark();
  // All the refusals run before the files, the log and the status are compared, so a change made
  // by any one of them would show below.
  for (const auto& c : cases) {
    auto r = applyVenues(a_, c.token);
    ASSERT_FALSE(r) << c.token;
    EXPECT_EQ(r.error().message, c.err);
  }
  EXPECT_EQ(get("screens.json"), file);
  EXPECT_EQ(get("venues-feed.txt"), cached);
  EXPECT_TRUE(logged().empty());
  EXPECT_EQ(a_.feed.snapshot().ScreensRev, feed_.ScreensRev);
}

TEST_F(VenueMerge, ApplyWriteFailures) {
  save({kRibbon});
  std::string file = get("screens.json");
  std::string token = venueToken(5, {kRibbon, kFascia});
  mark();
  {
    // The saved list can't be written: nothing else changes.
    smallFiles limit;
    EXPECT_FALSE(applyVenues(a_, token));
  }
  EXPECT_EQ(get("screens.json"), file);
  EXPECT_FALSE(fs::exists(dir() / "venues-feed.txt"));
  EXPECT_EQ(a_.feed.snapshot().ScreensRev, feed_.ScreensRev);

  // The cached list can't be written after the saved list was: the merge stays, and
  // the screens revision is raised so the page reloads it; nothing else changes.
  fs::create_directories(dir() / "venues-feed.txt");
  // A file can't be renamed over a directory, so only the second write fails. The directory can't
  // be read as a token either, so the base comes from listBase.
  auto r = applyVenues(a_, token);
  ASSERT_FALSE(r);
  EXPECT_EQ(rows(saved()), (std::vector<std::string>{"Ribbon:off", "Fascia:off"}));
  app::feedStatus f = a_.feed.snapshot();
  EXPECT_EQ(f.ScreensRev, feed_.ScreensRev + 1);
  EXPECT_EQ(f.VenuesRev, feed_.VenuesRev);
  EXPECT_EQ(f.VenueNoteAt, feed_.VenueNoteAt);
  // The call returns before its log line; the error goes to the caller alone.
  EXPECT_TRUE(logged().empty());
}

TEST_F(VenueMerge, Rebase) {
  // The user's list from an older table: HBF Park's Field is retired; the venue list
  // has two boards in its place and MCG's Scoreboard, which the user deleted.
  std::vector<Screen> cached = {board("AFL", "MCG", "Ribbon"), board("AFL", "MCG", "Scoreboard"),
                                board("NRL", "HBF Park", "Field east"), board("NRL", "HBF Park", "Field west")};
  put("venues-feed.txt", venueToken(12, cached));
  save({board("AFL", "MCG", "Ribbon", 1000, true), board("NRL", "HBF Park", "Field", 1000, true)});
  mark();
  rebaseVenues(a_);
  // The new boards come in unticked although the retired Field was on, and Scoreboard isn't
  // brought back.
  EXPECT_EQ(rows(saved()), (std::vector<std::string>{"Ribbon:on", "Field east:off", "Field west:off"}));
  EXPECT_EQ(get("venues-rebased.txt"), "1\n");
  EXPECT_EQ(logged(),
            (std::vector<std::string>{
                "ok Screen list brought up to date with the venue list: Added HBF Park (NRL); removed 1 screen."}));
  app::feedStatus f = a_.feed.snapshot();
  EXPECT_EQ(f.ScreensRev, feed_.ScreensRev + 1);
  EXPECT_EQ(f.VenuesRev, feed_.VenuesRev);
  EXPECT_EQ(f.VenueNote, "Venue list updated: added HBF Park (NRL); removed 1 screen.");

  // Once only.
  save({board("NRL", "HBF Park", "Field", 1000, true)});
  std::string file = get("screens.json");
  mark();
  rebaseVenues(a_);
  EXPECT_EQ(get("screens.json"), file);
  EXPECT_TRUE(logged().empty());
}

TEST_F(VenueMerge, RebaseWithNothingToDo) {
  // Parapet at HBF Park is a retired board, so this list would be rebased if a cached list were
  // there.
  std::string withRetired =
      "{\"screens\":[{\"league\":\"NRL\",\"venue\":\"HBF Park\",\"screen\":\"Parapet\",\"w\":9}]}";
  std::string token = venueToken(2, {board("AFL", "MCG", "Ribbon")});
  struct {
    const char* what;
    std::string savedText, feed;
  } cases[] = {
      {"no cached list", withRetired, ""},
      {"no saved list", "", token},
      {"no retired boards", "{\"screens\":[{\"venue\":\"MCG\",\"screen\":\"Ribbon\"}]}", token},
  };
  for (const auto& c : cases) {
    // This also removes the marker of the case before, which would make rebaseVenues return at
    // once.
    fs::remove_all(dir());
    if (!c.savedText.empty()) put("screens.json", c.savedText);
    if (!c.feed.empty()) put("venues-feed.txt", c.feed);
    mark();
    rebaseVenues(a_);
    EXPECT_EQ(get("venues-rebased.txt"), "1\n") << c.what;
    EXPECT_EQ(get("screens.json"), c.savedText.empty() ? "(none)" : c.savedText) << c.what;
    EXPECT_TRUE(logged().empty()) << c.what;
    EXPECT_EQ(a_.feed.snapshot().ScreensRev, feed_.ScreensRev) << c.what;
  }
}

TEST_F(VenueMerge, RebaseWriteFailure) {
  put("venues-feed.txt", venueToken(2, {board("AFL", "MCG", "Ribbon"), board("NRL", "HBF Park", "Field east")}));
  std::string text = "{\"screens\":[{\"league\":\"NRL\",\"venue\":\"HBF Park\",\"screen\":\"Parapet\",\"w\":9}]}";
  put("screens.json", text);
  {
    // The two-byte marker would still fit under the limit, so its absence below shows that
    // rebaseVenues held it back.
    smallFiles limit;
    rebaseVenues(a_);
  }
  EXPECT_EQ(get("screens.json"), text);
  auto lines = logged();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(lines[0].starts_with("warn Couldn't update the screen list: ")) << lines[0];
  // Not marked done, so the next start tries again.
  EXPECT_FALSE(fs::exists(dir() / "venues-rebased.txt"));
  rebaseVenues(a_);
  EXPECT_EQ(get("venues-rebased.txt"), "1\n");
  // MCG's Ribbon is in the cached list but isn't added: the saved list lacks it, which counts as a
  // deletion.
  EXPECT_EQ(rows(saved()), (std::vector<std::string>{"Field east:off"}));
}

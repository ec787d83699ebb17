// Preparation with the real ffmpeg on small lavfi-made files.
#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/fs.h"
#include "core/json.h"
#include "core/proc.h"
#include "playout/controller.h"
#include "playout/state_access.h"
#include "playout/test_util.h"

namespace playout {
namespace {

namespace stdfs = std::filesystem;
using namespace std::chrono_literals;

// Makes a test video from an ffmpeg test source. A failed ASSERT_TRUE leaves only this helper, not
// the test that called it.
void lavfi(const std::string& source, const std::string& out) {
  auto r = core::proc::run({{"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", source, "-c:v", "libx264", "-preset",
                             "ultrafast", "-pix_fmt", "yuv444p", out}},
                           {.onStderr = [](std::string_view) {}});
  ASSERT_TRUE(r && r->ok()) << source;
}

// Returns what ffprobe printed, or an empty string when it couldn't be run, which then fails the
// caller's comparison.
std::string ffprobe(const std::string& path, const std::vector<std::string>& what) {
  std::vector<std::string> argv{"ffprobe", "-v", "error"};
  argv.insert(argv.end(), what.begin(), what.end());
  argv.push_back(path);
  auto r = core::proc::run({argv}, {.onStderr = [](std::string_view) {}});
  return r ? r->out : "";
}

// Raw RGB of the frame at t seconds.
std::string frameAt(const std::string& path, double t, int w, int h) {
  // The size check makes a missing or cut frame an empty string, so callers that test for empty
  // can index any pixel. A 640 × 360 frame has 640 * 360 * 3 = 691200 bytes.
  auto r = core::proc::run({{"ffmpeg", "-v", "error", "-ss", std::to_string(t), "-i", path, "-frames:v", "1", "-f",
                             "rawvideo", "-pix_fmt", "rgb24", "pipe:1"}},
                           {.onStderr = [](std::string_view) {}});
  return r && r->out.size() == size_t(w * h * 3) ? r->out : "";
}

// The show of the fixtures: A (1500 × 40) from column 100 in three rows, B (640 × 40,
// fed a 320 × 20 file) below them on line 120, on a 640 × 360 canvas. A lasts two
// thirds of B's length.
struct fixture {
  // The order of the members matters: the paths are built from dirs, and the controller, declared
  // last, is destroyed before the application and the folders it works with.
  testing::userDirs dirs;
  std::string a = (dirs.dir() / "red.mp4").string();
  std::string b = (dirs.dir() / "test.mp4").string();
  app::app application{"ffmpeg", "ffmpeg", std::string(32, 'a')};
  std::unique_ptr<controller> c;

  // The files are made before the controller gets its show, because the clip's key depends on
  // their sizes and times. For 15 seconds the red file lasts 10, for 3 it lasts 2.
  explicit fixture(int seconds = 15) {
    lavfi(fmt::format("color=red:s=1500x40:d={}", seconds * 2 / 3.0), a);
    lavfi(fmt::format("testsrc2=s=320x20:d={}", seconds), b);
    c = start(application);
  }
  PlayShow theShow() const {
    PlayShow s;
    s.Ribbons = {{"A", 1500, 40, 100, 0}, {"B", 640, 40, 0, 120}};
    s.Output = {.W = 640, .H = 360, .FPS = 50};
    s.Loop = {PlayClip{.ID = "one", .Name = "One", .Files = {{"A", a}, {"B", " " + b + " "}}}};
    return s;
  }
  // Gives a new controller the show but doesn't call its start(), so tests can look at the
  // statuses before any preparing begins.
  std::unique_ptr<controller> start(app::app& app) {
    auto p = std::make_unique<controller>(app);
    testing::stateAccess::reshow(*p, [&](PlayShow& s) { s = theShow(); });
    return p;
  }
  // An id without a preparation entry yields an empty state.
  prepState state(controller& p, const std::string& id) { return testing::peek(p).prep[id]; }
  // Waits, change by change, up to 120 s for the clip's status to be one of those given.
  prepState waitFor(controller& p, const std::string& id, std::vector<std::string> statuses) {
    // State and version come from the same snapshot, so the wait starts from exactly the version
    // that was examined. After the deadline the latest state is returned although its status isn't
    // one of those asked for, so callers still have to check it.
    const auto until = std::chrono::steady_clock::now() + 120s;
    for (;;) {
      const liveState s = testing::peek(p);
      prepState st = s.prep.contains(id) ? s.prep.at(id) : prepState{};
      if (std::ranges::find(statuses, st.Status) != statuses.end() || std::chrono::steady_clock::now() > until)
        return st;
      p.wait(std::to_string(s.ver), [] { return false; });
    }
  }
  // With the error code given, a cache folder that doesn't exist counts as empty instead of
  // throwing.
  bool partLeft() const {
    std::error_code ec;
    for (const auto& e : stdfs::directory_iterator(dirs.cacheDir(), ec)) {
      if (e.path().string().ends_with(".part.mp4")) return true;
    }
    return false;
  }
};

TEST(Prepare, OneCanvasVideoLaidOutByRows) {
  fixture f;
  // The controller isn't started yet: the status comes from setting the show alone.
  EXPECT_EQ(f.state(*f.c, "one").Status, "waiting");
  f.c->start();
  prepState st = f.waitFor(*f.c, "one", {"ready", "error"});
  ASSERT_EQ(st.Status, "ready") << st.Error;
  EXPECT_EQ(st.Progress, 1);
  EXPECT_EQ(st.Duration, 15);
  // A's file already has the ribbon's size, so only B is noted.
  EXPECT_EQ(st.Note, "test.mp4 is 320 × 20, stretched to B’s 640 × 40");
  const std::string video = (f.dirs.cacheDir() / (st.Key + ".mp4")).string();

  EXPECT_EQ(ffprobe(video, {"-show_entries",
                            "stream=codec_name,profile,width,height,pix_fmt,r_frame_rate,color_space,color_range,"
                            "color_transfer,color_primaries",
                            "-of", "default=nw=1"}),
            "codec_name=h264\nprofile=High\nwidth=640\nheight=360\npix_fmt=yuv420p\ncolor_range=tv\n"
            "color_space=smpte170m\ncolor_transfer=smpte170m\ncolor_primaries=smpte170m\nr_frame_rate=50/1\n");
  // The length is that of the longer input, 15 s, and the one stream is the video, since prepArgs
  // leaves out sound.
  EXPECT_EQ(ffprobe(video, {"-show_entries", "format=nb_streams,duration", "-of", "default=nw=1"}),
            "nb_streams=1\nduration=15.000000\n");
  auto meta = core::json::parse(*core::fs::readFile(f.dirs.cacheDir() / (st.Key + ".json")));
  EXPECT_EQ((*meta)["duration"], 15);
  EXPECT_FALSE(f.partLeft());

  // At 12 s the 10 s red file has started again. Red where A's rows lie, black around
  // them; B's rows hold the test picture.
  std::string px = frameAt(video, 12, 640, 360);
  ASSERT_FALSE(px.empty());
  auto at = [&](int x, int y) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(px.data()) + (y * 640 + x) * 3;
    return std::array<int, 3>{p[0], p[1], p[2]};
  };
  // The limits are wide because lossy encoding and the colour conversion shift the values a
  // little.
  auto red = [&](int x, int y) {
    auto p = at(x, y);
    return p[0] > 200 && p[1] < 50 && p[2] < 50;
  };
  auto black = [&](int x, int y) {
    auto p = at(x, y);
    return p[0] < 24 && p[1] < 24 && p[2] < 24;
  };
  // The samples keep 2 or more pixels away from the edges, as yuv420p shares colour between
  // neighbouring pixels and blurs them. Columns 97 and 102 lie on either side of A's start at 100.
  for (int y : {2, 20, 37}) {
    EXPECT_TRUE(black(97, y) && black(2, y)) << y;  // left of the first row
    EXPECT_TRUE(red(102, y) && red(637, y)) << y;
  }
  for (int y : {42, 77}) EXPECT_TRUE(red(2, y) && red(637, y)) << y;
  for (int y : {82, 117}) {
    EXPECT_TRUE(red(2, y) && red(317, y)) << y;  // the last row: 320 columns
    EXPECT_TRUE(black(322, y) && black(637, y)) << y;
  }
  // The test picture may be dark in places, so it is enough that one of the two points isn't
  // black.
  EXPECT_FALSE(black(320, 140) && black(100, 140));
  for (int y : {162, 250, 357}) EXPECT_TRUE(black(2, y) && black(320, y) && black(637, y)) << y;
}

TEST(Prepare, CachedClipsAndWhatMakesThemWait) {
  fixture f(3);
  f.c->start();
  ASSERT_EQ(f.waitFor(*f.c, "one", {"ready", "error"}).Status, "ready");
  const std::string key = f.state(*f.c, "one").Key;

  // A new run on the same cache: ready at once, no ffmpeg started.
  app::app noFFmpeg{"/nonexistent/ffmpeg", "/nonexistent/ffmpeg", std::string(32, 'a')};
  auto again = f.start(noFFmpeg);
  prepState st = f.state(*again, "one");
  EXPECT_EQ(st.Status, "ready");
  EXPECT_EQ(st.Key, key);
  // The length comes from the side file, as nothing is probed in this run.
  EXPECT_EQ(st.Duration, 3);

  // Fade and NDI name keep it ready; a touched input gives a new key.
  testing::stateAccess::reshow(*again, [](PlayShow& s) {
    s.Output.Fade = 1.5;
    s.Output.NDIName = "LED";
  });
  EXPECT_EQ(f.state(*again, "one").Status, "ready");
  // Sets only the modification time of A's file; its access time, size and content stay.
  struct timespec times[2] = {{0, UTIME_OMIT}, {1000, 5}};
  ASSERT_EQ(::utimensat(AT_FDCWD, f.a.c_str(), times, 0), 0);
  // An edit that changes nothing is enough to have the key worked out again from the file's new
  // time.
  testing::stateAccess::reshow(*again, [](PlayShow&) {});
  EXPECT_EQ(f.state(*again, "one").Status, "waiting");
  EXPECT_NE(f.state(*again, "one").Key, key);

  // An emptied cache makes a ready clip wait again.
  stdfs::remove_all(f.dirs.cacheDir());
  // The state is taken from reshow's own result, because this controller is running and could move
  // the clip on before a later look.
  EXPECT_EQ(testing::stateAccess::reshow(*f.c, [](PlayShow&) {}).prep["one"].Status, "waiting");
}

// The controller is never started, so each status here follows from the show alone.
TEST(Prepare, StatusesWithoutWork) {
  fixture f(1);
  // The first added clip has only a blank path and the second feeds only ribbon C, which is off.
  // Neither has an input, so both states stay empty rather than waiting.
  testing::stateAccess::reshow(*f.c, [&](PlayShow& s) {
    s.Loop.push_back(PlayClip{.ID = "none", .Files = {{"A", " "}}});
    s.Cues.push_back(PlayClip{.ID = "offonly", .Files = {{"C", f.a}}});
    s.Ribbons.push_back({"C", 1500, 40, 0, 200, true});
  });
  EXPECT_EQ(f.state(*f.c, "one").Status, "waiting");
  EXPECT_EQ(f.state(*f.c, "none"), prepState{});
  EXPECT_EQ(f.state(*f.c, "offonly"), prepState{});
  // When the layout is refused, even a clip with good files loses its state.
  testing::stateAccess::reshow(*f.c, [](PlayShow& s) { s.Output.W = 641; });  // fails the layout check
  EXPECT_EQ(f.state(*f.c, "one"), prepState{});
}

TEST(Prepare, BrokenInputs) {
  fixture f(1);
  ASSERT_TRUE(core::fs::atomicWrite(f.dirs.dir() / "bad.mp4", "this is no video"));
  ASSERT_TRUE(core::fs::atomicWrite(f.dirs.dir() / "empty.mp4", ""));
  // Taken before the show is set, so that the log lines of these failures come after the mark.
  int64_t mark = testing::logMark();
  testing::stateAccess::reshow(*f.c, [&](PlayShow& s) {
    // The five clips fail at different points: the relative path and the one with a NUL at the
    // path check in prepare(), the others when they are probed. The NUL is appended as a string of
    // its own because a literal would end there. What stands before it is the path of a real
    // video, which a call that stops at the NUL would open.
    s.Loop = {PlayClip{.ID = "bad", .Name = "Bad", .Files = {{"A", (f.dirs.dir() / "bad.mp4").string()}}},
              PlayClip{.ID = "empty", .Name = "Empty", .Files = {{"A", (f.dirs.dir() / "empty.mp4").string()}}},
              PlayClip{.ID = "gone", .Name = "Gone", .Files = {{"A", (f.dirs.dir() / "gone.mp4").string()}}},
              PlayClip{.ID = "rel", .Name = "Rel", .Files = {{"A", "red.mp4"}}},
              PlayClip{.ID = "nul", .Name = "Nul", .Files = {{"A", f.a + std::string(1, '\0') + "junk"}}}};
  });
  f.c->start();
  // An error stays on its clip while the others are worked on, so the clips can be waited for in
  // any order. The state's message starts with a capital, while the log line checked below keeps
  // the file's own name, bad.mp4.
  EXPECT_EQ(f.waitFor(*f.c, "gone", {"error"}).Error, "Gone.mp4: file not found");
  EXPECT_EQ(f.waitFor(*f.c, "bad", {"error"}).Error, "Bad.mp4: this file doesn't look like a video ffmpeg can read");
  EXPECT_EQ(f.waitFor(*f.c, "empty", {"error"}).Error,
            "Empty.mp4: this file doesn't look like a video ffmpeg can read");
  // Only whole paths reach ffmpeg.
  EXPECT_EQ(f.waitFor(*f.c, "rel", {"error"}).Error,
            "\"red.mp4\" is not a whole path: give the path from the top folder (/)");
  EXPECT_EQ(f.waitFor(*f.c, "nul", {"error"}).Error, "A path can't contain a NUL byte");
  auto lines = testing::logSince(mark);
  EXPECT_THAT(lines,
              ::testing::Contains("err Playout: couldn't prepare Bad: bad.mp4: this file doesn't look like a video "
                                  "ffmpeg can read"));
}

TEST(Prepare, RemovedWhilePreparing) {
  fixture f(1);
  std::string slow = (f.dirs.dir() / "slow.mp4").string();
  // 400 s at the show's 50 frames a second are 20000 frames to encode, which leaves time to remove
  // the clip midway.
  lavfi("color=blue:s=64x16:r=5:d=400", slow);
  testing::stateAccess::reshow(*f.c, [&](PlayShow& s) {
    s.Loop = {PlayClip{.ID = "slow", .Name = "Slow", .Files = {{"A", slow}}}};
  });
  int64_t mark = testing::logMark();
  f.c->start();
  ASSERT_EQ(f.waitFor(*f.c, "slow", {"preparing"}).Status, "preparing");
  // The status changes before ffmpeg has created its output, so the partial file is polled for, up
  // to 100 * 50 ms = 5 s.
  for (int i = 0; i < 100 && !f.partLeft(); ++i) std::this_thread::sleep_for(50ms);
  EXPECT_TRUE(f.partLeft());
  testing::stateAccess::reshow(*f.c, [](PlayShow& s) { s.Loop.clear(); });
  // Taking the clip out of the show must stop ffmpeg, after which prepare() deletes the partial
  // file on its way out.
  for (int i = 0; i < 100 && f.partLeft(); ++i) std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(f.partLeft());
  // Leaves time for a late log line. Removing a clip is no failure, so nothing about it may be
  // logged.
  std::this_thread::sleep_for(200ms);
  for (const auto& l : testing::logSince(mark)) EXPECT_THAT(l, ::testing::Not(::testing::HasSubstr("Playout")));
}

TEST(Prepare, AClipAddedDuringItsTwinsPreparationIsNotEncodedAgain) {
  fixture f(3);
  // Taken after the fixture has made its files, so those ffmpeg runs aren't counted below.
  int64_t mark = testing::logMark();
  f.c->start();
  // Woken by the change to "preparing", long before a 3 s clip is encoded.
  ASSERT_EQ(f.waitFor(*f.c, "one", {"preparing", "ready"}).Status, "preparing");
  testing::stateAccess::reshow(*f.c, [](PlayShow& s) {
    // The copy keeps its files and changes only ID and name, which aren't part of the key, so both
    // clips share one video.
    PlayClip twin = s.Loop[0];
    twin.ID = "twin";
    twin.Name = "Twin";
    s.Cues.push_back(twin);
  });
  ASSERT_EQ(f.waitFor(*f.c, "one", {"ready", "error"}).Status, "ready");
  EXPECT_EQ(f.waitFor(*f.c, "twin", {"ready", "error"}).Status, "ready");
  int runs = 0;
  // Each line that starts with the ffmpeg command adds 1. A second encoding for the twin would
  // make it 2.
  for (const auto& l : testing::logSince(mark)) runs += l.starts_with("cmd ffmpeg");
  EXPECT_EQ(runs, 1);
}

}  // namespace
}  // namespace playout

/*
 * Tests the request checks, the output name and the picking routes against a small real clip that
 * ffmpeg makes once for the suite. Bodies are decoded from JSON and passed to checkJob, so a case
 * covers both the reading and the rules. The dialogs are replaced by functions on the app object,
 * so no window opens. The tests need ffmpeg on the search path.
 */
#include "jobs/requests.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "media/test_util.h"

namespace jobs {
namespace {

using media::testing::TempDir;

class CheckJob : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir = new TempDir;
    src = *dir / "clip.mov";
    // The clip is 64 × 16 px, 10 frames a second and 1 s long; later tests rely on the width of
    // 64.
    ASSERT_TRUE(media::testing::ffmpeg({"-f", "lavfi", "-i", "testsrc2=s=64x16:r=10:d=1", "-c:v", "mpeg4", src}));
  }
  static void TearDownTestSuite() { delete dir; }

  // The error of checkJob for a request body, or "" when it passes.
  std::string check(const std::string& body) {
    // A decoding error gets a prefix, so it can't be mistaken for the message of a rule.
    auto req = core::json::decode<jobRequest>(body);
    if (!req) return "decode: " + req.error().message;
    auto got = checkJob(a, *req);
    return got ? "" : got.error().message;
  }
  // Takes the rest of the body as bare JSON members without the braces, and puts the path of the
  // real clip in front.
  std::string withSource(const std::string& rest) { return R"({"path":")" + src + "\"," + rest + "}"; }

  static inline TempDir* dir = nullptr;
  static inline std::string src;
  // GoogleTest builds a new fixture for each test, so dialogs replaced in one test don't reach the
  // next.
  app::app a{"ffmpeg", "ffmpeg", "token"};
};

TEST_F(CheckJob, RulesFailInOrderWithTheirMessages) {
  // The first bodies name a file that doesn't exist, which shows the order: a missing screen, a
  // bad timecode and a bad strip start are reported before the source is probed. The later ones
  // use the real clip to reach the rules behind the probe. Zones and sizes are tried with and
  // without a venue and screen name, to see the label come and go.
  struct tc {
    std::string body;
    std::string want;
  } cases[] = {
      {R"({"path":"/nowhere.mov"})", "tick at least one screen to make"},
      {R"({"path":"/nowhere.mov","sizes":[{"w":64,"h":16}],"options":{"tcStart":"10:00"}})",
       "timecode \"10:00\" should look like 10:00:00:00"},
      {R"({"path":"/nowhere.mov","sizes":[{"w":64,"h":16}],"stripped":true,"stripStart":1920})",
       "The stripped version’s first row must start between 0 and 1919 px in from the left."},
      {R"({"path":"/nowhere.mov","sizes":[{"w":64,"h":16}],"stripped":true,"stripStart":-1})",
       "The stripped version’s first row must start between 0 and 1919 px in from the left."},
      {R"({"path":"/nowhere.mov","sizes":[{"w":64,"h":16}]})", "file not found"},
      {withSource(R"("screens":[{"venue":"V","screen":"Ring","w":64,"h":16,"gaps":[{"from":70,"to":80}]}])"),
       "V Ring: blackout zone 1 is outside the 64 px screen"},
      {withSource(R"("screens":[{"w":64,"h":16,"gaps":[{"from":70,"to":80}]}])"),
       "blackout zone 1 is outside the 64 px screen"},
      {withSource(R"("screens":[{"venue":"V","screen":"Ring","w":64,"h":16,"content":"scrolling"}])"),
       "none of the ticked screens are used for this kind of content (scrolling or not)"},
      {withSource(R"("sizes":[{"w":15,"h":136}])"), "15x136 isn't a usable size (use even numbers, at least 16)"},
      {withSource(R"("screens":[{"venue":"V","screen":"Ring","w":15,"h":136}])"),
       "V Ring: 15x136 isn't a usable size (use even numbers, at least 16)"},
  };
  for (const auto& c : cases) EXPECT_EQ(check(c.body), c.want) << c.body;
}

TEST_F(CheckJob, NormalisesTheRequest) {
  // Stripped is off here, so the start of -5 is reset to 0; with it on, the case above refuses -1.
  auto req = *core::json::decode<jobRequest>(withSource(R"("sizes":[{"w":64,"h":16}],"stripStart":-5)"));
  auto got = checkJob(a, req);
  ASSERT_TRUE(got) << got.error().message;
  EXPECT_EQ(req.Options.Format, "mp4");
  EXPECT_EQ(req.Options.FileNames, "size");
  EXPECT_EQ(req.Options.Content, "static");
  EXPECT_EQ(req.StripStart, 0);
  // The custom size has moved into Screens as a ticked screen.
  ASSERT_EQ(req.Screens.size(), 1u);
  EXPECT_TRUE(req.Screens[0].On);
  EXPECT_EQ(got->second.size(), 1u);
  EXPECT_EQ(got->first.Width, 64);

  // A scrolling screen with broken zones does not stop a static job.
  auto skip = *core::json::decode<jobRequest>(withSource(
      R"("sizes":[{"w":64,"h":16}],"screens":[{"screen":"S","w":64,"h":16,"content":"scrolling","gaps":[{"from":70,"to":80}]}])"));
  // The zone from 70 to 80 lies outside 64 px, but its screen is for scrolling content and is
  // skipped. The custom size still gives the job a target.
  EXPECT_TRUE(checkJob(a, skip));
}

TEST_F(CheckJob, OutNameAndProbePathRefuseWhatIsNotThere) {
  // A folder of blanks counts as none, so the source path comes back as it is.
  EXPECT_EQ(*outName("/v/clip.mov", "  "), "/v/clip.mov");
  EXPECT_EQ(*outName("/v/clip.mov", dir->path.string()), (dir->path / "clip.mov").string());
  // The clip stands in for the folder here: it exists but is not a directory, so it is refused.
  auto file = outName("/v/clip.mov", src);
  ASSERT_FALSE(file);
  EXPECT_EQ(file.error().message,
            "can’t find the folder to save in (" + src + "). Choose it again, or save next to the video");

  // Only blanks and quotes were typed, and nothing is left after trimming.
  EXPECT_EQ(probePath(a, "  \"' ").error().message, "no file given");
  EXPECT_EQ(probePath(a, "/nowhere/at/all.mov").error().message, "can't find that file");
  auto quoted = probePath(a, "  '" + src + "' ");
  ASSERT_TRUE(quoted) << quoted.error().message;
  EXPECT_EQ(quoted->Info.Width, 64);
}

// The dialog routes go through the app object's dialogs: a choice is probed or cleaned,
// a cancel answers {"cancelled":true} and a dialog's failure is the route's error.
TEST_F(CheckJob, PicksGoThroughTheAppsDialogs) {
  struct tc {
    core::Result<std::string> chosen;
    std::string want;
  } cases[] = {
      {"", R"({"cancelled":true})"},
      {core::fail("file dialog failed: zenity is not installed"), "file dialog failed: zenity is not installed"},
      {"/videos//out/./", R"({"path":"/videos/out"})"},
  };
  auto text = [](const core::Result<core::json::Value>& r) { return r ? *core::json::dump(*r) : r.error().message; };
  for (const auto& c : cases) {
    // The lambda refers to the current case and is called before the loop moves on.
    a.dialogs.pickFolder = [&] { return c.chosen; };
    EXPECT_EQ(text(pickOutFolder(a)), c.want);
  }

  a.dialogs.pickFile = [] { return core::Result<std::string>(""); };
  EXPECT_EQ(text(pick(a)), R"({"cancelled":true})");
  a.dialogs.pickFile = [] { return core::Result<std::string>(src); };
  auto picked = pick(a);
  ASSERT_TRUE(picked) << picked.error().message;
  std::string got = *core::json::dump(*picked);
  // The width can only come from a probe of the clip, so the picked path really went through
  // probePath.
  EXPECT_NE(got.find(R"("width":64)"), std::string::npos) << got;
}

}  // namespace
}  // namespace jobs

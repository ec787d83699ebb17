/*
 * Checks how a show is tidied, how the NDI name is cleaned, and how a show is written to show.json
 * and read back. The tidying tests hand tidyShow a scripted clock, because new ids are built from
 * the clock's value and would otherwise differ from run to run. The file tests create a userDirs
 * first, which points the configuration folder at a temporary one; a save or load before that
 * would use the real folder.
 */
#include "playout/show.h"

#include <sys/stat.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/fs.h"
#include "playout/test_util.h"

namespace playout {
namespace {

namespace stdfs = std::filesystem;

PlayClip clip(std::string id, std::string mode = "", std::string colour = "") {
  return PlayClip{.ID = std::move(id), .Name = "n", .Mode = std::move(mode), .Colour = std::move(colour)};
}

// A clock that gives the listed nanoseconds in turn.
nanosFunc clockOf(std::vector<int64_t> values) {
  // The position is shared, so copies of the returned function go on in one sequence instead of
  // each starting over.
  auto at = std::make_shared<size_t>(0);
  // Once the list is used up the last value repeats, so {5} is a clock that stands still. The list
  // must not be empty, since size() - 1 would wrap.
  return [values, at] { return values[std::min((*at)++, values.size() - 1)]; };
}

TEST(TidyShow, IdsModesAndColours) {
  PlayShow s;
  // The second id fails on its space and the third on its 41 characters; "ok_-9" shows that an
  // underscore, a dash and digits pass.
  s.Loop = {clip("goal", "hold", "#ffffff"), clip("bad id"), clip(std::string(41, 'a')), clip("ok_-9")};
  s.Cues = {clip("goal", "hold"), clip("x", "HOLD"), clip("y", "")};
  s.Loop[0].Sponsor = "acme";
  PlayShow t = tidyShow(s, clockOf({5}));
  EXPECT_EQ(t.Loop[0].ID, "goal");
  // A loop item loses its mode and colour, even valid ones, while its sponsor stays.
  EXPECT_EQ(t.Loop[0].Mode, "");
  EXPECT_EQ(t.Loop[0].Colour, "");
  EXPECT_EQ(t.Loop[0].Sponsor, "acme");
  // A new id is "c", the clock's value and the item's index in its own list: 5 at index 1 gives
  // "c51".
  EXPECT_EQ(t.Loop[1].ID, "c51");
  EXPECT_EQ(t.Loop[2].ID, "c52");
  EXPECT_EQ(t.Loop[3].ID, "ok_-9");
  EXPECT_EQ(t.Cues[0].ID, "c50");  // the loop item keeps "goal"
  EXPECT_EQ(t.Cues[0].Mode, "hold");
  // Modes match by exact case, so "HOLD" is as unknown as an empty mode and both become "once".
  EXPECT_EQ(t.Cues[1].Mode, "once");
  EXPECT_EQ(t.Cues[2].Mode, "once");
}

TEST(TidyShow, NewIdsNeverRepeat) {
  // Nanoseconds 12 at index 3 and 1 at index 23 both make "c123"; so does a taken id.
  PlayShow s;
  // The other items have valid ids, so just two draw from the clock: index 3 takes 12, and index
  // 23 takes 1, 1 and 7.
  for (int i = 0; i < 24; ++i) s.Loop.push_back(clip(i == 3 || i == 23 ? "" : "k" + std::to_string(i)));
  PlayShow t = tidyShow(s, clockOf({12, 1, 1, 7}));
  EXPECT_EQ(t.Loop[3].ID, "c123");
  EXPECT_EQ(t.Loop[23].ID, "c723");  // 1 gave "c123" twice; drawn again
  PlayShow u;
  // The loop gets its ids before the cues, and a cue's own id isn't reserved: 4 at index 1 makes
  // "c41" for the loop item. The cue at index 0 then draws 4 for "c40", which is taken, and 9 for
  // "c90".
  u.Loop = {clip("c40"), clip("")};
  u.Cues = {clip("c41")};
  t = tidyShow(u, clockOf({4, 4, 9}));
  EXPECT_EQ(t.Loop[1].ID, "c41");
  EXPECT_EQ(t.Cues[0].ID, "c90");  // the cue's own id was taken by then
}

TEST(CleanNDIName, Table) {
  // Parentheses and control characters are dropped, not replaced, so an inner tab joins its two
  // words.
  struct {
    std::string in, want;
  } cases[] = {
      {"Main (Bowl)", "Main Bowl"},
      {"  \tLED\tfeed\n ", "LEDfeed"},
      {"()()", ""},
      {"", ""},
      {std::string(70, 'x'), std::string(60, 'x')},
  };
  for (const auto& c : cases) EXPECT_EQ(cleanNDIName(c.in), c.want) << c.in;
  std::string accents;
  for (int i = 0; i < 70; ++i) accents += "é";
  // "é" takes two bytes in UTF-8, so 60 of them fill 120 bytes.
  EXPECT_EQ(cleanNDIName(accents), accents.substr(0, 120));  // code points, not bytes
}

TEST(NDIName, CleanedOrLumastrider) {
  // The fallback is chosen after cleaning: the second name isn't empty, but nothing of it is left.
  struct {
    std::string in, want;
  } cases[] = {
      {" Bowl (North) feed\t", "Bowl North feed"},
      {"(\x01)\t", "Lumastrider"},
      {"", "Lumastrider"},
  };
  for (const auto& c : cases) EXPECT_EQ(PlayOutput{.NDIName = c.in}.ndiName(), c.want) << c.in;
}

TEST(ShowFile, ExactBytesAndMode) {
  testing::userDirs dirs;
  PlayShow s;
  s.Venue = "bowl|EPL";
  s.Ribbons = {{"Bowl", 13408, 80, 0, 0, false}};
  s.Output = {.W = 1920, .H = 1080, .RowW = 0, .FPS = 50, .Fade = 0.5, .NDIName = "LED"};
  s.Loop = {PlayClip{.ID = "a", .Name = "A", .Files = {{"Bowl", "/v/a.mp4"}}}};
  ASSERT_TRUE(saveShow(s));
  auto text = core::fs::readFile(dirs.showDir() / "show.json");
  ASSERT_TRUE(text);
  // The file is indented by one space and has no final newline. The ribbon's false flag and the
  // clip's empty mode are left out, but x0, y and rowW are written even at 0, and empty cues as
  // [].
  EXPECT_EQ(*text, R"({
 "venue": "bowl|EPL",
 "ribbons": [
  {
   "name": "Bowl",
   "w": 13408,
   "h": 80,
   "x0": 0,
   "y": 0
  }
 ],
 "output": {
  "w": 1920,
  "h": 1080,
  "rowW": 0,
  "fps": 50,
  "fade": 0.5,
  "ndiName": "LED"
 },
 "loop": [
  {
   "id": "a",
   "name": "A",
   "files": {
    "Bowl": "/v/a.mp4"
   }
  }
 ],
 "cues": []
})");
  struct stat st;
  ASSERT_EQ(::stat((dirs.showDir() / "show.json").c_str(), &st), 0);
  // The mask drops the file type, which st_mode holds beside the permission bits.
  EXPECT_EQ(st.st_mode & 07777, 0644u);
  ASSERT_EQ(::stat(dirs.showDir().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0755u);
  EXPECT_FALSE(stdfs::exists(dirs.showDir() / "show.json.tmp"));
  EXPECT_EQ(loadShow(), s);
}

TEST(ShowFile, DefaultWhenMissingBrokenOrZeroWide) {
  testing::userDirs dirs;
  EXPECT_EQ(loadShow(), defaultShow());
  EXPECT_FALSE(stdfs::exists(dirs.showDir()));
  stdfs::create_directories(dirs.showDir());
  // Text that doesn't parse, an output 0 wide, and an array in place of the object. The second has
  // a ribbon, to show that nothing of such a file is kept.
  for (std::string text : {"{not json", R"({"output":{"w":0,"h":1080},"ribbons":[{"name":"A"}]})", "[1,2]"}) {
    ASSERT_TRUE(core::fs::atomicWrite(dirs.showDir() / "show.json", text));
    EXPECT_EQ(loadShow(), defaultShow()) << text;
    EXPECT_EQ(*core::fs::readFile(dirs.showDir() / "show.json"), text);  // nothing written
  }
  PlayShow d = defaultShow();
  ASSERT_EQ(d.Cues.size(), 3u);
  EXPECT_EQ(d.Cues[1].ID, "fancam");
  EXPECT_EQ(d.Cues[1].Mode, "hold");
  EXPECT_EQ(d.Cues[2].Colour, "#9333ea");
}

TEST(ShowFile, NullsReadAsEmptyAndTheShowIsTidied) {
  testing::userDirs dirs;
  stdfs::create_directories(dirs.showDir());
  // The raw strings need the delimiter j because "(x)" in the JSON contains the two characters
  // that would end a plain one.
  ASSERT_TRUE(core::fs::atomicWrite(dirs.showDir() / "show.json",
                                    R"j({"ribbons":null,"output":{"w":640,"h":360,"ndiName":"(x)"},"loop":null,)j"
                                    R"j("cues":[{"id":"a b","files":null,"mode":"HOLD"}]})j"));
  PlayShow s = loadShow();
  EXPECT_TRUE(s.Ribbons.empty());
  EXPECT_TRUE(s.Loop.empty());
  ASSERT_EQ(s.Cues.size(), 1u);
  // The new id comes from the real clock here, so just its first letter can be checked.
  EXPECT_THAT(s.Cues[0].ID, ::testing::StartsWith("c"));
  EXPECT_EQ(s.Cues[0].Mode, "once");
  EXPECT_EQ(s.Output.NDIName, "x");
}

TEST(ShowFile, AFailedSaveKeepsTheOldFileAndWarns) {
  testing::userDirs dirs;
  PlayShow s = defaultShow();
  ASSERT_TRUE(saveShow(s));
  std::string before = *core::fs::readFile(dirs.showDir() / "show.json");
  // A folder in the place of the temporary file makes the save fail before show.json is replaced.
  stdfs::create_directories(dirs.showDir() / "show.json.tmp");
  s.Venue = "changed";
  int64_t mark = testing::logMark();
  saveShowOrWarn(s);
  EXPECT_EQ(*core::fs::readFile(dirs.showDir() / "show.json"), before);
  auto lines = testing::logSince(mark);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_THAT(lines[0], ::testing::StartsWith("warn Playout: couldn't save the show: "));
}

}  // namespace
}  // namespace playout

/*
 * Runs whole requests through the split into parts and checks which boards share a file, what the
 * files are called, which formats survive and which requests are refused. Two helpers build boards
 * and requests with just the fields a test needs, so the defaults of 50 fps and 30 s apply unless
 * a test sets others. The paths under "/out" are only compared as text. The last tests cover
 * decoding, single file stems and the default folder, which is the one place that touches
 * process-wide state.
 */
#include "patterns/request.h"

#include <cstdlib>

#include <gtest/gtest.h>

namespace patterns {
namespace {

// Rate, length, tag, zones and cabinets stay unset, so two boards of one size get equal keys for
// any pattern that does not depend on the board's name.
screens::Screen board(std::string venue, std::string name, int64_t w, int64_t h) {
  screens::Screen s;
  s.Venue = std::move(venue);
  s.Screen = std::move(name);
  s.W = w;
  s.H = h;
  return s;
}

patternRequest request(Pattern p, std::vector<screens::Screen> ss, std::string format = "mp4") {
  patternRequest q;
  q.Pattern = std::move(p);
  q.Screens = std::move(ss);
  q.Options.Format = std::move(format);
  return q;
}

const Pattern kGrey{.Kind = "grey"};

TEST(PatternParts, SameFileSharedByScreens) {
  auto a = board("Arena", "North", 1920, 80), b = board("Arena", "South", 1920, 80),
       c = board("Arena", "Big", 1920, 1080);
  // North and South agree in everything the key holds, so they become one part with two labels in
  // request order. Big differs in height alone and gets its own.
  auto parts = patternParts("/out", request(kGrey, {a, b, c}));
  ASSERT_TRUE(parts) << parts.error().message;
  ASSERT_EQ(parts->size(), 2u);
  EXPECT_EQ((*parts)[0].screens, (std::vector<std::string>{"Arena North", "Arena South"}));
  EXPECT_EQ((*parts)[0].name, "/out/Grey steps and ramps_1920x80");
  EXPECT_EQ((*parts)[0].outs.H264, "/out/Grey steps and ramps_1920x80.mp4");
  EXPECT_EQ((*parts)[0].gen.frames, 1500);  // screen's own rate and length: 50 fps, 30 s
  EXPECT_EQ((*parts)[1].gen.info.Screen, "Big");

  // A blackout zone makes a different picture, so a file of its own.
  b.Gaps = {{.From = 100, .To = 200}};
  parts = patternParts("/out", request(kGrey, {a, b}));
  ASSERT_TRUE(parts);
  EXPECT_EQ(parts->size(), 2u);

  // Slates name their board, so two boards of one size are two files.
  parts = patternParts("/out", request({.Kind = "slate"}, {a, board("Arena", "South", 1920, 80)}));
  ASSERT_TRUE(parts);
  ASSERT_EQ(parts->size(), 2u);
  // This name comes from the slate's own stem, which includes the board, so no clash had to be
  // resolved.
  EXPECT_EQ((*parts)[1].name, "/out/Venue slate_1920x80_South");
  EXPECT_EQ((*parts)[1].gen.info.File, "Venue slate_1920x80_South");
}

TEST(PatternParts, Failures) {
  struct failCase {
    const char* what;
    patternRequest req;
    std::string error;
  };
  // Width 640 is fine and height 7 is one below the minimum. With no name to show, the message
  // gives the size twice.
  auto noName = board("", "", 640, 7);
  auto wide = board("Arena", "Long", 70000, 80);
  // The first row has two faults and must report the pattern, which is checked before the screens.
  // In the second row a good board comes first, yet the whole request fails.
  std::vector<failCase> cases = {
      {"bad pattern first", request({.Kind = "x"}, {board("A", "B", 7, 7)}), "unknown test pattern \"x\""},
      {"too low, named", request(kGrey, {board("A", "B", 1920, 80), board("A", "Tiny", 640, 7)}),
       "Tiny is 640 × 7, which is too small or too big for a test pattern"},
      {"too low, unnamed", request(kGrey, {noName}),
       "640 × 7 is 640 × 7, which is too small or too big for a test pattern"},
      {"too wide", request(kGrey, {wide}), "Long is 70000 × 80, which is too small or too big for a test pattern"},
      {"no frame", request({.Kind = "grey", .MapSecs = 0.001}, {board("A", "B", 64, 64)}),
       "the test pattern needs to be at least one frame long"},
      {"HAP alone on an odd size", request(kGrey, {board("A", "Odd", 1918, 80)}, "hap"),
       "Odd is 1918 × 80, and HAP needs a width and height that divide by 4. Tick MP4, MOV or ProRes as well"},
      {"nothing ticked", request(kGrey, {}), "tick at least one screen"},
  };
  // The screen list is empty on purpose: a full-length format alone makes a request, so the
  // failure must come from the name and not from "tick at least one screen".
  patternRequest missing = request(kGrey, {});
  missing.FullLengths = {{.Venue = "Optus Stadium", .Name = "Roof 360"}};
  cases.push_back({"unknown full length", missing, "Optus Stadium has no Roof 360"});
  for (const auto& c : cases) {
    auto got = patternParts("/out", c.req);
    ASSERT_FALSE(got) << c.what;
    EXPECT_EQ(got.error().message, c.error) << c.what;
  }
}

TEST(PatternParts, FormatsPerScreen) {
  // 1918 is even but leaves 2 when divided by 4, so H.264 is possible and HAP is not. HAP is
  // dropped quietly because other formats remain; alone it is an error, as in the failures above.
  auto parts = patternParts("/out", request(kGrey, {board("A", "Odd", 1918, 80)}, "mov+mp4+hap"));
  ASSERT_TRUE(parts);
  const auto& j = (*parts)[0];
  EXPECT_EQ(j.opt.Format, "mp4+mov");  // HAP dropped for a width not divisible by 4
  // H264 holds the MOV path when MOV is ticked, and MP4 then has a path of its own. With MP4
  // alone, H264 is the .mp4 path itself.
  EXPECT_EQ(j.outs.H264, "/out/Grey steps and ramps_1918x80.mov");
  EXPECT_EQ(j.outs.MP4, "/out/Grey steps and ramps_1918x80.mp4");
  EXPECT_TRUE(j.outs.HAP.empty());
}

TEST(PatternParts, FullLengths) {
  patternRequest q = request({.Kind = "sync", .MapSecs = 2}, {});
  // A rate of 0 resolves to 50, so it agrees with the second entry's 50. The two names differ, but
  // a definition's name is not part of the key.
  q.FullLengths = {{.Venue = "Optus Stadium", .Name = "Parapet 360", .FPS = 0, .Len = 0},
                   {.Venue = "Optus Stadium", .Name = "Parapet 360 (scrolling)", .FPS = 50}};
  auto parts = patternParts("/out", q);
  ASSERT_TRUE(parts) << parts.error().message;
  ASSERT_EQ(parts->size(), 1u);  // same full size, row width, rate and length: one file
  const auto& j = (*parts)[0];
  EXPECT_EQ(j.screens,
            (std::vector<std::string>{"Optus Stadium Parapet 360", "Optus Stadium Parapet 360 (scrolling)"}));
  // The name carries the folded size: a row of 15144 pixels, and two rows of 48 for a height of
  // 96. The generator below keeps the unfolded 25152 × 48.
  EXPECT_EQ(j.name, "/out/Sync test_PARAPET360_STRIPED_15144x96");
  EXPECT_EQ(j.gen.w, 25152);
  EXPECT_EQ(j.gen.h, 48);
  EXPECT_EQ(j.gen.frames, 100);  // 2 s at the default 50 fps
  ASSERT_TRUE(j.gen.stripe);
  EXPECT_EQ(j.gen.stripe->Row, 15144);
  EXPECT_EQ(j.gen.info.File, "Sync test_PARAPET360_STRIPED_15144x96");
  // The label comes from the first entry, whose definition planned the shared part.
  EXPECT_EQ(j.gen.label, "Parapet 360");
}

TEST(PatternParts, FullLengthsAtOtherRatesAreFilesOfTheirOwn) {
  // The rate is in the key but not in the stem, so both entries want one name. The first keeps it,
  // and the second adds the rate that sets it apart. The slate name has to follow, which the last
  // check covers.
  patternRequest q = request({.Kind = "sync", .MapSecs = 2}, {});
  q.FullLengths = {{.Venue = "Optus Stadium", .Name = "Parapet 360"},
                   {.Venue = "Optus Stadium", .Name = "Parapet 360", .FPS = 25}};
  auto parts = patternParts("/out", q);
  ASSERT_TRUE(parts) << parts.error().message;
  ASSERT_EQ(parts->size(), 2u);
  EXPECT_EQ((*parts)[1].name, "/out/Sync test_PARAPET360_STRIPED_15144x96_25fps");
  EXPECT_EQ((*parts)[1].gen.info.File, "Sync test_PARAPET360_STRIPED_15144x96_25fps");
}

// Every part of one request writes files of its own, and boards that agree share one.
TEST(PatternParts, EveryPartHasItsOwnFiles) {
  // Each pair differs in one fact that separates the files but is missing from the stem, so the
  // second part has to extend its name.
  auto withZone = board("Arena", "A", 640, 80), plain = board("Arena", "C", 640, 80);
  withZone.Gaps = {{.From = 200, .To = 300}};
  // a60b copies a60 and changes only the board name, so for a grey pattern the two share one file.
  auto a50 = board("Arena", "Fifty", 640, 80), a60 = board("Arena", "Sixty", 640, 80), a60b = a60;
  a50.FPS = 50, a60.FPS = 60, a60b.FPS = 60, a60b.Screen = "Sixty too";
  auto shortOne = board("Arena", "Short", 640, 80), longOne = board("Arena", "Long", 640, 80);
  shortOne.Len = 10, longOne.Len = 20;
  auto mainA = board("North Arena", "Main", 640, 80), mainB = board("South Arena", "Main", 640, 80);
  auto tagged1 = board("Arena", "East", 640, 80), tagged2 = board("Arena", "West", 640, 80);
  // Both boards have the tag R1, and the tag replaces the board name in a slate's stem. The clash
  // is settled by adding West.
  tagged1.Name = tagged2.Name = "R1";
  tagged2.Gaps = {{.From = 10, .To = 20}};
  struct {
    const char* what;
    patternRequest req;
    std::vector<std::string> stems;
  } cases[] = {
      {"a zone",
       request({.Kind = "deadpixel"}, {withZone, plain}),
       {"/out/Dead pixel check_640x80", "/out/Dead pixel check_640x80_C"}},
      {"rates",
       request(kGrey, {a50, a60, a60b}),
       {"/out/Grey steps and ramps_640x80", "/out/Grey steps and ramps_640x80_60fps"}},
      {"lengths",
       request(kGrey, {shortOne, longOne}),
       {"/out/Grey steps and ramps_640x80", "/out/Grey steps and ramps_640x80_20s"}},
      {"a fixed length keeps one file",
       request({.Kind = "deadpixel"}, {shortOne, longOne}),
       {"/out/Dead pixel check_640x80"}},
      {"venues",
       request({.Kind = "slate"}, {mainA, mainB}),
       {"/out/Venue slate_640x80_Main", "/out/Venue slate_640x80_Main_South Arena"}},
      {"a tag hides the board",
       request({.Kind = "slate"}, {tagged1, tagged2}),
       {"/out/Venue slate_640x80_R1", "/out/Venue slate_640x80_R1_West"}},
  };
  for (const auto& c : cases) {
    auto parts = patternParts("/out", c.req);
    ASSERT_TRUE(parts) << c.what << ": " << parts.error().message;
    std::vector<std::string> stems;
    for (const auto& j : *parts) stems.push_back(j.name);
    EXPECT_EQ(stems, c.stems) << c.what;
  }
  // Looks behind the names: the second part runs at 60 fps and lists both boards that share it.
  auto rates = patternParts("/out", request(kGrey, {a50, a60, a60b}));
  ASSERT_TRUE(rates);
  EXPECT_EQ((*rates)[1].gen.fps, 60);
  EXPECT_EQ((*rates)[1].screens, (std::vector<std::string>{"Arena Sixty", "Arena Sixty too"}));
}

TEST(PatternParts, SizesTheEncodersRefuse) {
  // 65536 passes the general range and HAP's rule of four, so only the MOV limit stops it; 65532
  // is the widest multiple of 4 below that limit. An odd width and an odd height are each refused
  // for H.264, also with ProRes ticked alongside. 642 leaves 2 when divided by 4, so HAP goes and
  // MP4 stays.
  struct {
    int64_t w, h;
    const char* format;
    std::string error;  // empty: accepted
  } cases[] = {
      {65536, 80, "hap", "Long is 65536 × 80, and a MOV file can't be over 65535 pixels wide"},
      {65532, 80, "hap", ""},
      {641, 80, "mp4",
       "Long is 641 × 80, and MP4 and MOV need a width and height that divide by 2. Tick ProRes alone for this size"},
      {640, 81, "mov+prores",
       "Long is 640 × 81, and MP4 and MOV need a width and height that divide by 2. Tick ProRes alone for this size"},
      {641, 81, "prores", ""},
      {642, 80, "mp4+hap", ""},  // HAP dropped as before, H.264 fine
  };
  for (const auto& c : cases) {
    auto got = patternParts("/out", request(kGrey, {board("Arena", "Long", c.w, c.h)}, c.format));
    if (c.error.empty()) {
      EXPECT_TRUE(got) << c.w << "x" << c.h << ": " << got.error().message;
    } else {
      ASSERT_FALSE(got) << c.w << "x" << c.h;
      EXPECT_EQ(got.error().message, c.error);
    }
  }
}

// A request is read without drawing: even the largest board plans in no time.
TEST(PatternParts, NothingDrawnWhenPlanned) {
  // The height is the greatest allowed and the width is close to the MOV limit. Both flags must be
  // unset after planning, which shows that no picture was prepared.
  auto parts = patternParts("/out", request(kGrey, {board("Arena", "Huge", 65534, 16384)}, "prores"));
  ASSERT_TRUE(parts) << parts.error().message;
  EXPECT_FALSE((*parts)[0].gen.prepared);
  EXPECT_FALSE((*parts)[0].gen.still);
}

TEST(PatternRequest, DecodesThePageBody) {
  // Many keys are left out, among them the pattern's seconds and timecode, and the body must still
  // decode. The values checked come from each nested level, so a renamed key at one level fails
  // here.
  auto q = core::json::decode<patternRequest>(
      R"({"folder":"Arena","screens":[{"venue":"Arena","screen":"North","w":1920,"h":80,"on":true}],)"
      R"("pattern":{"kind":"grid","moduleW":80,"moduleH":40,"noBadge":true},"options":{"format":"mp4+hap"},)"
      R"("fullLengths":[{"venue":"Optus Stadium","name":"Field 360","fps":25,"len":12}]})");
  ASSERT_TRUE(q) << q.error().message;
  EXPECT_EQ(q->Folder, "Arena");
  ASSERT_EQ(q->Screens.size(), 1u);
  EXPECT_EQ(q->Screens[0].W, 1920);
  EXPECT_EQ(q->Pattern.ModuleH, 40);
  EXPECT_TRUE(q->Pattern.NoBadge);
  EXPECT_EQ(q->Options.Format, "mp4+hap");
  ASSERT_EQ(q->FullLengths.size(), 1u);
  EXPECT_EQ(q->FullLengths[0].Name, "Field 360");
  EXPECT_EQ(q->FullLengths[0].FPS, 25);
  EXPECT_EQ(q->FullLengths[0].Len, 12);
}

TEST(FileNames, Stems) {
  Pattern map{.Kind = "modules", .ModuleW = 80, .ModuleH = 80, .CabW = 4, .CabH = 1};
  auto s = board("Arena", "North: upper", 1920, 80);
  // Without cabinets on the screen, the name shows the pattern's own module and cabinet sizes. The
  // board name is left out, as this picture does not depend on it.
  EXPECT_EQ(patternBase("", map, s), "Module map 80x80 cab 4x1_1920x80");
  // Six cabinets of 320 pixels fill the width of 1920. The screen's layout now replaces the
  // pattern's sizes in the title, and the board name joins in with its colon turned into a hyphen.
  s.Cabs = {{.N = 6, .W = 320, .H = 80, .MW = 80, .MH = 80}};
  EXPECT_TRUE(usesLayout(map, s));
  EXPECT_FALSE(usesLayout(kGrey, s));
  EXPECT_EQ(patternBase("", map, s), "Module map cabinets_1920x80_North- upper");
  s.Name = "N/1";
  EXPECT_EQ(patternBase("", map, s), "Module map cabinets_1920x80_N-1");  // the tag wins over the board
  // A run of zero cabinets is not valid, so the pattern falls back to its own sizes instead of
  // failing.
  s.Cabs[0].N = 0;  // a layout that fails its check is not followed
  EXPECT_FALSE(usesLayout(map, s));
}

TEST(FileNames, PatternFolder) {
  const char* old = std::getenv("XDG_DOCUMENTS_DIR");
  // Copied before setenv, which may invalidate the pointer that getenv returned.
  std::string saved = old ? old : "";
  setenv("XDG_DOCUMENTS_DIR", "/tmp/docs", 1);
  // EXPECT and not ASSERT: a failed ASSERT would return here and leave the changed variable to
  // later tests.
  EXPECT_EQ(defaultPatternFolder(), "/tmp/docs/Lumastrider Test patterns");
  // A variable that was unset is removed again, since setting it to an empty string would not be
  // the same state.
  if (old) setenv("XDG_DOCUMENTS_DIR", saved.c_str(), 1);
  else unsetenv("XDG_DOCUMENTS_DIR");
}

}  // namespace
}  // namespace patterns

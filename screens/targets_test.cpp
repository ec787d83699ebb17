/*
 * Checks the way from a list of screens to named output files, along with the size check and
 * safeName. board and job build small inputs from which a test changes single fields, and err
 * turns a result into text so that success compares equal to "". The naming tests run
 * groupTargets, pass its result to nameTargets, and then look at the suffixes or at the paths from
 * files. Paths are handled as text only; no file is created.
 */
#include "screens/targets.h"

#include <gtest/gtest.h>

#include "screens/safename.h"

using namespace screens;

namespace {

// Zero for fps or len means that the board has no wish of its own.
Screen board(int64_t w, int64_t h, double fps = 0, double len = 0) {
  Screen s;
  s.W = w;
  s.H = h;
  s.FPS = fps;
  s.Len = len;
  return s;
}

// Timecode "screen" leaves the choice to each board's TC.
Options job(std::string format = "mp4") {
  Options o;
  o.Format = std::move(format);
  o.FileNames = "size";
  o.Content = "static";
  o.Fit = "auto";
  o.Timecode = "screen";
  return o;
}

std::string err(const core::Result<>& r) { return r ? "" : r.error().message; }

}  // namespace

TEST(Targets, WorkedExample) {
  Options o = job();
  // Without these flags the boards' own rates and lengths would be ignored, and the first three
  // boards would share a target.
  o.ScreenFPS = o.ScreenLen = true;
  std::vector<Screen> screens = {board(13408, 80, 50, 30), board(13408, 80, 25, 30), board(13408, 80, 25, 15),
                                 board(13408, 80, 25, 15), board(13408, 80, 25, 15), board(13408, 80, 25, 15),
                                 board(13408, 80, 50, 30)};
  screens[3].Gaps = {{100, 200}};
  screens[4].Gaps = {{300, 400}};
  screens[5].Gaps = {{500, 600}};
  screens[6].TC = true;
  auto targets = groupTargets(29.97, screens, o);
  ASSERT_EQ(targets.size(), 7u);
  ASSERT_TRUE(nameTargets("/clips/Promo.mov", targets, 29.97));
  // Each target takes the first free candidate. The second differs in rate and stops at "_25fps";
  // the third finds that taken and adds its length. The three with gaps share size, rate and
  // length, so the first gets "_zones" and the others need numbers. The last starts from "_TC" and
  // is free at once.
  const char* want[] = {"/clips/Promo_13408x80.mp4",
                        "/clips/Promo_13408x80_25fps.mp4",
                        "/clips/Promo_13408x80_25fps_15s.mp4",
                        "/clips/Promo_13408x80_25fps_15s_zones.mp4",
                        "/clips/Promo_13408x80_25fps_15s_zones_2.mp4",
                        "/clips/Promo_13408x80_25fps_15s_zones_2_3.mp4",
                        "/clips/Promo_13408x80_TC.mp4"};
  for (size_t i = 0; i < 7; ++i) EXPECT_EQ(targets[i].files("/clips/Promo.mov"), std::vector<std::string>{want[i]});

  // A "wrap" target tries "_seamless" after the rate and length candidates.
  Options s = job();
  s.Content = "scrolling";
  std::vector<Screen> wrap = {board(1000, 80), board(1000, 80), board(1000, 80), board(1000, 80)};
  wrap[1].Content = wrap[2].Content = wrap[3].Content = "scrolling";
  wrap[2].Gaps = wrap[3].Gaps = {{0, 10}};
  auto wt = groupTargets(0, wrap, s);
  // The first board takes any content and keeps the job's fit, the second wraps, and the last two
  // wrap with the same gap and share a target.
  ASSERT_EQ(wt.size(), 3u);
  EXPECT_EQ(wt[1].Opt.Fit, "wrap");
  ASSERT_TRUE(nameTargets("clip.mov", wt, 0));
  EXPECT_EQ(wt[0].Opt.Suffix, "");
  EXPECT_EQ(wt[1].Opt.Suffix, "_30fps");
  // Neither job nor source gives a rate, so 30 is used, and the unset length prints as "0s". That
  // name is already free, so "_seamless" isn't reached.
  EXPECT_EQ(wt[2].Opt.Suffix, "_30fps_0s");
}

TEST(Targets, NamingCollisions) {
  // Letter case does not keep two targets apart.
  Options o = job();
  // A tag replaces the size in the name, so boards of two widths meet in one file name.
  std::vector<Screen> tagged = {board(1000, 80), board(2000, 80)};
  tagged[0].Name = "TL-1";
  tagged[1].Name = "tl-1";
  auto t = groupTargets(50, tagged, o);
  ASSERT_TRUE(nameTargets("/v/a.mov", t, 50));
  EXPECT_EQ(t[1].files("/v/a.mov"), std::vector<std::string>{"/v/a_tl-1_50fps.mp4"});

  // Different file types do not collide.
  std::vector<Screen> two = {board(13408, 80), board(13408, 80)};
  two[1].File = "hap";
  auto ft = groupTargets(50, two, o);
  ASSERT_TRUE(nameTargets("/v/a.mov", ft, 50));
  EXPECT_EQ(ft[1].Opt.Suffix, "");
  EXPECT_EQ(ft[1].files("/v/a.mov"), std::vector<std::string>{"/v/a_13408x80_HAP.mov"});

  // More targets of one name than usable candidates: refused rather than overwritten.
  std::vector<Screen> many;
  // Each gap starts one pixel further on, so no two of the 110 boards share a target.
  for (int i = 0; i < 110; ++i) {
    many.push_back(board(1000, 80));
    many.back().Gaps = {{i, i + 1}};
  }
  auto mt = groupTargets(50, many, o);
  ASSERT_EQ(mt.size(), 110u);
  // The numbered candidates outgrow a file name before they run out.
  EXPECT_NE(err(nameTargets("a.mov", mt, 50)).find("_79_80.mp4\" would be 257 bytes long, more than the 255"),
            std::string::npos);

  // A file name longer than the file system takes is refused before any work.
  std::vector<Screen> one = {board(1000, 80)};
  auto lt = groupTargets(50, one, o);
  // 245 bytes and the 12 of "_1000x80.mp4" make 257.
  std::string longName = "/v/" + std::string(245, 'x') + ".mov";
  EXPECT_NE(err(nameTargets(longName, lt, 50)).find("bytes long, more than the 255 a file name can have"),
            std::string::npos);
  std::string fits = "/v/" + std::string(255 - 12, 'x') + ".mov";  // + "_1000x80.mp4"
  // 243 and 12 make exactly 255, and the limit itself is allowed. The refused call stopped at the
  // empty first candidate, so lt still has its empty suffix and can be named again.
  EXPECT_TRUE(nameTargets(fits, lt, 50));
}

TEST(Targets, ScreenOptionsAndGrouping) {
  Options o = job();
  // Content kinds: a scrolling board is left out of a static job and wraps in a scrolling one.
  Screen scroll = board(1000, 80);
  scroll.Content = "scrolling";
  EXPECT_TRUE(groupTargets(50, {scroll}, o).empty());
  Options so = o;
  so.Content = "scrolling";
  EXPECT_EQ(groupTargets(50, {scroll}, so)[0].Opt.Fit, "wrap");
  so.Fit = "asis";
  EXPECT_EQ(groupTargets(50, {scroll}, so)[0].Opt.Fit, "asis");
  Options crawl = o;
  crawl.Crawl = true;
  // The job's content is static here: a crawl is centred without regard to it.
  EXPECT_EQ(screenOptions(board(10, 10), crawl).Fit, "center");

  // Timecode: "off" and "all" override the screen's wish; the suffix follows.
  Screen tc = board(1000, 80);
  tc.TC = true;
  // A suffix already in the job must not reach the screen's options.
  o.Suffix = "_stale";
  EXPECT_EQ(screenOptions(tc, o).Suffix, "_TC");
  EXPECT_EQ(screenOptions(board(1000, 80), o).Suffix, "");
  o.Timecode = "off";
  EXPECT_FALSE(screenOptions(tc, o).TC);
  o.Timecode = "all";
  EXPECT_TRUE(screenOptions(board(1000, 80), o).TC);
  o.Timecode = "screen";

  // Rate, length and format from the screen.
  Screen own = board(1000, 80, 25, 15);
  own.File = "HAP, MP4";
  // The job doesn't take rates from screens here, so the board's 25 is ignored and the rate stays
  // unset.
  EXPECT_EQ(screenOptions(own, o).FPS, 0);
  Options take = o;
  take.ScreenFPS = take.ScreenLen = true;
  auto so2 = screenOptions(own, take);
  EXPECT_EQ(so2.FPS, 25);
  EXPECT_EQ(so2.Duration, 15);
  // normFormat brings the list into one fixed order and spelling. Targets compare the format as
  // text, so boards that write it differently can still share one.
  EXPECT_EQ(so2.Format, "mp4+hap");
  own.File = "h264";
  EXPECT_EQ(screenOptions(own, take).Format, "mp4");

  // Zones: kept only when valid, splitting the screen, and the fit is not "asis".
  Screen z = board(1000, 80);
  z.Gaps = {{100, 200}};
  EXPECT_EQ(screenOptions(z, o).Gaps.size(), 1u);
  z.Gaps = {{100, 2000}};
  // The gap ends beyond the width of 1000, so it is dropped rather than shortened.
  EXPECT_TRUE(screenOptions(z, o).Gaps.empty());
  z.Gaps = {{100, 200}};
  Options asis = o;
  asis.Fit = "asis";
  EXPECT_TRUE(screenOptions(z, asis).Gaps.empty());

  // Names, ticks and cabinets do not split a target; zones leaving the same sections do not either.
  Screen a = board(1000, 80), b = board(1000, 80), c = board(1000, 80), d = board(1000, 80);
  a.Name = "A";
  b.On = true;
  b.Cabs = {{10, 100}};
  c.Gaps = {{0, 100, "right"}};
  d.Gaps = {{900, 1000}};
  auto g = groupTargets(50, {a, b, c, d}, o);
  // a and b differ only in fields that the key leaves out; c and d write their gaps differently
  // but get the same gapsKey text.
  ASSERT_EQ(g.size(), 2u);
  EXPECT_EQ(g[0].Screens.size(), 2u);
  EXPECT_EQ(g[1].Screens.size(), 2u);

  // Without a job rate, a screen without a rate and one at the source's rate share a target.
  auto r = groupTargets(50, {board(1000, 80), board(1000, 80, 50)}, take);
  ASSERT_EQ(r.size(), 1u);
  // A target keeps the options of its first screen, so the rate stays unset although the second
  // board asks for 50.
  EXPECT_EQ(r[0].Opt.FPS, 0);
  EXPECT_EQ(r[0].Size, (Size{1000, 80}));
}

TEST(Targets, Paths) {
  Options o = job("mov+mp4");
  // The braces fill Outputs in the order H264, MP4, HAP, ProRes, while list puts MP4 first.
  EXPECT_EQ(outputsFor("/v/a_1x2", o), (Outputs{"/v/a_1x2.mov", "/v/a_1x2.mp4", "", ""}));
  o.Format = "hap";
  EXPECT_EQ(outputsFor("/v/a", o), (Outputs{"", "", "/v/a_HAP.mov", ""}));
  o.Format = "bad";
  o.Suffix = "_TC";
  EXPECT_EQ(outputsFor("/v/a", o), (Outputs{"/v/a_TC.mp4", "", "", ""}));
  o.Format = "both+prores+mov";
  // Only "mov" and "prores" are spelled out in the format, so the MP4 and HAP paths come from
  // "both".
  EXPECT_EQ(outputsFor("/v/a", o).list(),
            (std::vector<std::string>{"/v/a_TC.mp4", "/v/a_TC.mov", "/v/a_TC_HAP.mov", "/v/a_TC_ProRes.mov"}));

  Screen s = board(100, 80);
  s.Venue = "MCG";
  s.Screen = "Parapet 1";
  EXPECT_EQ(screenBase("/v/clip.final.mov", 100, 80, false, s), "/v/clip.final_100x80");
  EXPECT_EQ(screenBase("/v/clip.final.mov", 100, 80, true, s), "/v/clip.final_MCG Parapet 1_100x80");
  // The only dot is in the folder name and must not be taken for an extension.
  EXPECT_EQ(screenBase("/v.d/clip", 100, 80, false, s), "/v.d/clip_100x80");
  EXPECT_EQ(screenBase("clip.mov", 100, 80, false, s), "clip_100x80");
  s.Name = "  TL/1 ";
  // The tag wins over venue naming, and neither label nor size appears. safeName makes "TL-1" of
  // it.
  EXPECT_EQ(screenBase("/v/clip.mov", 100, 80, true, s), "/v/clip_TL-1");

  // By venue, each board of a target gets files of its own.
  Options v = job("mp4+hap");
  v.FileNames = "venue";
  Screen p = s, q = s;
  p.Name = q.Name = "";
  q.Screen = "Parapet 2";
  // Names aren't part of the key, so all three boards share a target. The repeated p adds no new
  // file set, which leaves two sets of two files, four paths in all.
  auto t = groupTargets(50, {p, q, p}, v);
  ASSERT_EQ(t.size(), 1u);
  auto [first, more] = filesFor("/v/c.mov", t[0]);
  EXPECT_EQ(first.H264, "/v/c_MCG Parapet 1_100x80.mp4");
  ASSERT_EQ(more.size(), 1u);
  EXPECT_EQ(more[0].HAP, "/v/c_MCG Parapet 2_100x80_HAP.mov");
  EXPECT_EQ(t[0].files("/v/c.mov").size(), 4u);
}

TEST(Targets, Spec) {
  target t;
  t.Opt = job("mp4+hap");
  t.Opt.FPS = 25;
  t.Opt.Duration = 15;
  t.Opt.TC = true;
  EXPECT_EQ(t.Spec(50), "25 fps · 15 s · MP4 + HAP · timecode on the right channel");
  t.Opt = job("mov");
  t.Opt.Fit = "wrap";
  // The job sets no rate, so the source's is shown, rounded by fmtNum.
  EXPECT_EQ(t.Spec(23.9760001), "23.976 fps · original length · MOV H.264 · seamless edges");
  t.Opt = job("nonsense");
  t.Opt.Duration = 12.5;
  // With neither rate known, 30 is shown, and the unreadable format is described as MP4.
  EXPECT_EQ(t.Spec(0), "30 fps · 12.5 s · MP4 H.264");
}

TEST(Targets, ValidSize) {
  const std::string usable = " isn't a usable size (use even numbers, at least 16)";
  struct {
    int64_t w, h;
    std::string format, err;
  } cases[] = {
      {16384, 80, "mp4", ""},
      {16386, 80, "mp4",
       "MP4 and MOV (H.264) can't be over 16384 pixels wide or high, and 16386x80 is; make it as HAP or ProRes only"},
      {16386, 80, "prores", ""},
      {16388, 80, "hap+prores", ""},
      {16386, 80, "",
       "MP4 and MOV (H.264) can't be over 16384 pixels wide or high, and 16386x80 is; make it as HAP or "
       "ProRes only"},
      {20208, 40, "hap", ""},
      {100, 82, "hap", "HAP needs sizes divisible by 4; 100x82 isn't"},
      {100, 82, "h264", ""},
      {15, 80, "mp4", "15x80" + usable},
      {15, 136, "mp4", "15x136" + usable},
      {32770, 80, "prores", "32770x80" + usable},
      {32768, 8192, "prores", ""},
      {100, 8194, "prores", "100x8194" + usable},
      {100, 81, "prores", "100x81" + usable},
      {-16, 80, "mp4", "-16x80" + usable},
  };
  // The rows sit at the edges: 16384 is the widest for MP4 and 16386 the next even width. 16388 is
  // divisible by 4 and suits HAP, while a height of 82 doesn't but is fine for H.264.
  for (const auto& c : cases) EXPECT_EQ(err(validSize({c.w, c.h}, c.format)), c.err) << c.w << "x" << c.h;
}

TEST(Targets, SafeName) {
  struct {
    std::string in, want;
  } cases[] = {
      {"Bowl: North/South?", "Bowl- North-South-"},
      {"  ..Ribbon..  ", "Ribbon"},
      {"a\\b*c\"d<e>f|g", "a-b-c-d-e-f-g"},
      {"tab\there\x01\x1f"
       "x",
       "tab-here-x"},
      {"\u3000. name .\u00a0", "name"},
      {" . . ", ""},
      {std::string(100, 'a'), std::string(80, 'a')},
      // A two-byte character that the cut would split is left out.
      {std::string(79, 'a') + "é", std::string(79, 'a')},
      {std::string(78, 'a') + "é", std::string(78, 'a') + "é"},
  };
  for (const auto& c : cases) EXPECT_EQ(safeName(c.in), c.want) << c.in;
}

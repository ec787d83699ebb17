/*
 * Checks the helpers that need neither a server nor a controller: the address and file-name checks
 * of the routes, and the grouping of video files into clips. Most tests are tables whose failures
 * print the offending input.
 */
#include "playout/routes.h"

#include <gtest/gtest.h>

#include "playout/pick.h"

namespace playout {
namespace {

TEST(PageBase, Table) {
  // want holds either the address returned or the error message, so one comparison serves both
  // outcomes.
  struct {
    std::string base, want;
  } cases[] = {
      {"http://127.0.0.1:47613", "http://127.0.0.1:47613"},
      {"http://127.0.0.1:47613/", "http://127.0.0.1:47613"},
      {"http://localhost:8080", "http://localhost:8080"},
      {"http://127.0.0.1:47613//", "http://127.0.0.1:47613/"},
      {"http://127.0.0.1:1@evil.example", "bad page address"},
      {"http://localhost:80/../x", "bad page address"},
      {"https://127.0.0.1:47613", "bad page address"},
      {"http://127.0.0.1.evil.com:80", "bad page address"},
      {"http://example.com:47613", "bad page address"},
      {"http://localhost", "bad page address"},
      {"", "bad page address"},
  };
  for (const auto& c : cases) {
    auto r = pageBase(c.base);
    EXPECT_EQ(r ? *r : r.error().message, c.want) << c.base;
  }
}

TEST(MediaName, Table) {
  EXPECT_TRUE(mediaName("0123456789abcdef01234567.mp4"));
  // Each name breaks a rule: upper-case digits, 23 or 25 digits, another extension, an extra
  // ".part". The one with a slash has the right length, so only the character test can refuse it.
  for (std::string bad :
       {"0123456789ABCDEF01234567.mp4", "0123456789abcdef0123456.mp4", "0123456789abcdef01234567.json",
        "0123456789abcdef01234567.part.mp4", "0123456789abcdef012345678.mp4", "a/23456789abcdef01234567.mp4", ""}) {
    EXPECT_FALSE(mediaName(bad)) << bad;
  }
}

// A trailing size goes, along with a HAP mark after it. "1920x80" stays because nothing would be
// left, and "Goal_hap" because no size precedes the mark.
TEST(ClipStem, Table) {
  struct {
    std::string name, want;
  } cases[] = {
      {"Bank_13408x80.mp4", "Bank"},    {"Bank_13408x80_HAP.mov", "Bank"},
      {"Bank - 7168 × 80.mp4", "Bank"}, {"Bank 13408X80.MP4", "Bank"},
      {"1920x80.mp4", "1920x80"},       {"Goal_hap.mov", "Goal_hap"},
      {"Intro.v2.mov", "Intro.v2"},     {"noext", "noext"},
  };
  for (const auto& c : cases) EXPECT_EQ(clipStem("/videos/" + c.name, c.name), c.want) << c.name;
}

TEST(GroupClips, OneClipPerStemPreferringFilesWithoutHAP) {
  auto file = [](std::string name, int64_t w, int64_t h) {
    media::VideoInfo v;
    v.Path = "/v/" + name;
    v.Name = name;
    v.Width = w;
    v.Height = h;
    return v;
  };
  // Twin has the size of Fascia, yet the expected Files below hold no entry for it.
  std::vector<PlayRibbon> ribbons{{"Bowl", 13408, 80}, {"Fascia", 7168, 80, 0, 80}, {"Twin", 7168, 80, 0, 160, true}};
  // Both orders must give the same clip, so the file without HAP has to win by preference and not
  // by coming first.
  for (bool hapFirst : {true, false}) {
    std::vector<media::VideoInfo> files{file("Bank_13408x80.mp4", 13408, 80), file("bank_7168x80.mp4", 7168, 80),
                                        file("Bank_13408x80_HAP.mov", 13408, 80), file("Odd.mp4", 100, 80)};
    if (hapFirst) std::swap(files[0], files[2]);
    // The constant 42 makes the new clip's ID predictable.
    grouped g = groupClips(files, ribbons, [] { return 42; });
    ASSERT_EQ(g.clips.size(), 1u);
    EXPECT_EQ(g.clips[0].ID, "n420");
    EXPECT_EQ(g.clips[0].Name, "Bank");
    EXPECT_EQ(g.clips[0].Files, (std::map<std::string, std::string>{{"Bowl", "/v/Bank_13408x80.mp4"},
                                                                    {"Fascia", "/v/bank_7168x80.mp4"}}));
    // Only the file whose size matches no ribbon is a misfit; the HAP duplicate that lost is not
    // listed.
    ASSERT_EQ(g.misfits.size(), 1u);
    EXPECT_EQ(g.misfits[0].Name, "Odd.mp4");
  }
  EXPECT_TRUE(preferForPlay("a_hap.mov", "a.mp4"));
  EXPECT_FALSE(preferForPlay("a.mp4", "a_HAP.mov"));
  EXPECT_FALSE(preferForPlay("a.mp4", "b.mp4"));
}

}  // namespace
}  // namespace playout

/*
 * Checks how playlist screens are matched to ribbons and how the booked spots of a period become
 * loop items. planOf and spot build a small plan whose three screens fit the three ribbons of
 * kRibbons in three different ways. The tests then change the spots, the periods or the ribbons
 * and compare the items or the error text.
 */
#include "playout/playlist.h"

#include <gtest/gtest.h>

namespace playout {
namespace {

using playlists::PlaylistSpot;

playlists::playlistPlan planOf(std::vector<PlaylistSpot> spots, std::string id = "p1",
                               std::string name = "First Half") {
  playlists::playlistPlan plan;
  plan.Playlist.Match = {.Name = "Cup Final", .Date = "2026-05-02"};
  // Against kRibbons these match by name ending (Bowl), by name (Fascia) and by size (Small with
  // Spare).
  plan.Playlist.Screens = {{"Stadium Bowl", 13408, 80, 50}, {"Fascia", 7168, 80, 50}, {"Spare", 1920, 80, 50}};
  plan.Playlist.Periods = {{.ID = id, .Name = name, .Spots = std::move(spots)}};
  return plan;
}

// There is no file for Spare, so items have two files although three ribbons are matched. The
// spaces around the first path must be gone in the result.
PlaylistSpot spot(std::string sponsor, std::string name, bool fill = false) {
  return {.Seconds = 10,
          .Sponsor = std::move(sponsor),
          .Name = name,
          .Files = {{"Stadium Bowl", " /v/" + name + "_13408x80.mp4 "}, {"Fascia", "/v/" + name + "_7168x80.mp4"}},
          .Fill = fill};
}

const std::vector<PlayRibbon> kRibbons{
    {"Bowl", 13408, 80}, {"Fascia", 7168, 80, 0, 560}, {"Small", 1920, 80, 0, 640, true}};

// "Upper Fascia" comes first and fits the Fascia ribbon by ending and by size, yet "fascia" wins
// on its name in spite of its 1 × 1 size. Small fits two screens by size and takes the earlier
// one.
TEST(RibbonScreens, ThreePasses) {
  std::vector<playlists::PlaylistScreen> screens{{"Upper Fascia", 7168, 80},
                                                 {"Stadium Bowl", 13408, 80},
                                                 {"fascia", 1, 1},
                                                 {"Other", 1920, 80},
                                                 {"Again", 1920, 80}};
  auto m = ribbonScreens(screens, kRibbons);
  EXPECT_EQ(m,
            (std::map<std::string, std::string>{{"Bowl", "Stadium Bowl"}, {"Fascia", "fascia"}, {"Small", "Other"}}));
  EXPECT_TRUE(ribbonScreens({}, kRibbons).empty());
}

TEST(PlaylistLoop, BookedSpotsBecomeItems) {
  auto plan = planOf({spot("acme", "Acme"), spot("B & Co.", "B and Co"), spot("acme", "Acme"),
                      spot("fill", "Fill", true), spot("zed", "Zed"), spot("fill", "Fill", true)});
  // The period's id is "p1", so this finds it by name, ignoring case.
  auto r = playlistLoop(plan, "first half", kRibbons);
  ASSERT_TRUE(r) << r.error().message;
  ASSERT_EQ(r->loop.size(), 4u);
  EXPECT_EQ(r->loop[0].ID, "pl1-acme");
  EXPECT_EQ(r->loop[1].ID, "pl2-BCo");
  EXPECT_EQ(r->loop[2].ID, "pl3-acme");
  EXPECT_EQ(r->loop[3].ID, "pl5-zed");  // the fill spot before it took number 4
  EXPECT_EQ(r->loop[1].Name, "B and Co");
  EXPECT_EQ(r->loop[1].Sponsor, "B & Co.");
  EXPECT_EQ(r->loop[0].Files,
            (std::map<std::string, std::string>{{"Bowl", "/v/Acme_13408x80.mp4"}, {"Fascia", "/v/Acme_7168x80.mp4"}}));
  EXPECT_EQ(r->playlist, (PlayShowPlaylist{"Cup Final",
                                           "2026-05-02",
                                           "First Half",
                                           {{"Bowl", "Stadium Bowl"}, {"Fascia", "Fascia"}, {"Small", "Spare"}}}));

  // "pl1-" takes 4 of the 40 bytes, which leaves 36 of the 50 x's.
  PlaylistSpot longID = spot(std::string(50, 'x'), "Long");
  EXPECT_EQ(playlistLoop(planOf({longID}), "p1", kRibbons)->loop[0].ID, "pl1-" + std::string(36, 'x'));
}

TEST(PlaylistLoop, PeriodByIdBeforeName) {
  auto plan = planOf({spot("a", "A")}, "x", "first half");
  plan.Playlist.Periods.push_back({.ID = "first half", .Name = "Second", .Spots = {spot("b", "B")}});
  plan.Playlist.Periods.push_back({.ID = "first half", .Name = "Third", .Spots = {spot("c", "C")}});
  EXPECT_EQ(playlistLoop(plan, "first half", kRibbons)->playlist.Period, "Third");  // the last exact id
  // Ids are compared with case, so this spelling matches none of them and the search by name finds
  // the first period.
  EXPECT_EQ(playlistLoop(plan, "FIRST HALF", kRibbons)->playlist.Period, "first half");
}

// One case for each refusal of playlistLoop, in the order of its checks.
TEST(PlaylistLoop, Refusals) {
  auto err = [](const playlists::playlistPlan& plan, std::string_view period, const std::vector<PlayRibbon>& ribbons) {
    auto r = playlistLoop(plan, period, ribbons);
    return r ? "" : r.error().message;
  };
  EXPECT_EQ(err(planOf({spot("a", "A")}), "Second Half", kRibbons), "that period isn’t in the playlist");
  EXPECT_EQ(err(planOf({spot("a", "A")}), "p1", {}), "set up the ribbons on the output first (Layout, above)");
  EXPECT_EQ(err(planOf({}), "p1", kRibbons), "no spots are booked in the First Half");
  // Fill spots aren't booked, so a period with nothing else gives the same error as an empty one.
  EXPECT_EQ(err(planOf({spot("f", "F", true)}), "p1", kRibbons), "no spots are booked in the First Half");
  // Odd fits no screen by name, ending or size, so the item is built but has no file.
  EXPECT_EQ(err(planOf({spot("a", "A")}), "p1", {{"Odd", 640, 80}}),
            "none of the playlist’s screens match the ribbons on the output: check the venue is the same in both");
}

}  // namespace
}  // namespace playout

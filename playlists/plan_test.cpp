/*
 * Checks the rotation on its own, then whole plans built from small playlists. The helpers make
 * sponsors and periods in one line and turn an order into letters, so that expected orders read as
 * text. The plan tests look at the placed spots, the totals and the exact warnings, whose order is
 * part of what is checked.
 */
#include "playlists/plan.h"

#include <chrono>
#include <random>

#include <gtest/gtest.h>

#include "core/json.h"

using namespace playlists;

namespace {

// Position 0 becomes A, 1 becomes B and so on, which suits the few sponsors used here.
std::string letters(const std::vector<size_t>& order) {
  std::string s;
  for (size_t i : order) s += char('A' + i);
  return s;
}

// Spots are keyed by period id and files by screen name; without files the sponsor has no video
// for any screen.
PlaylistSponsor sponsor(std::string id, std::string name, double secs, std::map<std::string, int64_t> spots,
                        std::map<std::string, std::string> files = {}) {
  PlaylistSponsor s;
  s.ID = std::move(id);
  s.Name = std::move(name);
  s.Seconds = secs;
  s.Spots = std::move(spots);
  s.Files = std::move(files);
  return s;
}

PlaylistPeriod period(std::string id, std::string name, double secs, bool fill) {
  PlaylistPeriod q;
  q.ID = std::move(id);
  q.Name = std::move(name);
  q.Seconds = secs;
  q.Fill = fill;
  return q;
}

// In {5, 3, 2} the fifth turn finds A and B level at 5 points; A has just played, so B goes next.
// In {4, 0, 2} the scores are back at zero after ACA, so the pattern starts again and two A's
// meet: A leads 4 to 2, and only a tie lets another sponsor in.
TEST(Rotation, WorkedExamples) {
  struct {
    std::vector<int64_t> counts;
    std::string order;
  } cases[] = {
      {{3, 1}, "ABAA"},          {{2, 2}, "ABAB"}, {{1, 1, 1}, "ABC"}, {{4, 0, 2}, "ACAACA"},
      {{5, 3, 2}, "ABCABAACBA"}, {{0, -3}, ""},    {{}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(letters(rotation(c.counts)), c.order) << ::testing::PrintToString(c.counts);
}

// The fixed seed makes a failure repeatable. Counts run from -2 to 9 for at most seven sponsors,
// so the total stays far below the default limit and no order is cut short.
TEST(Rotation, EverySponsorGetsExactlyItsCount) {
  std::mt19937 rng(7);
  for (int trial = 0; trial < 3000; ++trial) {
    std::vector<int64_t> counts(1 + rng() % 7);
    for (auto& c : counts) c = int64_t(rng() % 12) - 2;
    std::vector<int64_t> seen(counts.size(), 0);
    for (size_t i : rotation(counts)) seen[i]++;
    for (size_t i = 0; i < counts.size(); ++i) ASSERT_EQ(seen[i], std::max<int64_t>(counts[i], 0)) << trial;
  }
}

TEST(Rotation, LimitGivesTheStartOfTheOrder) {
  EXPECT_EQ(letters(rotation({5, 3, 2}, 4)), "ABCA");
  // Bookings far beyond 64-bit sums still give a bounded order.
  EXPECT_EQ(rotation({INT64_MAX, INT64_MAX}, 6).size(), 6u);
}

// One rotation, ABAA, lasts 110 s. Twenty-four of them make 96 spots and 2640 s; A and B then
// bring it to 2690, and the next A would end at 2720, so it is cut to the last 10 s. That makes 99
// spots.
TEST(Plan, FillRepeatsTheRotationAndCutsTheLastSpot) {
  Playlist p;
  p.Sponsors = {sponsor("a", "A", 30, {{"h1", 3}}), sponsor("b", "B", 20, {{"h1", 1}})};
  p.Periods = {period("h1", "1st half", 2700, true)};
  auto plan = planPlaylist(p);
  const auto& spots = plan.Playlist.Periods[0].Spots;
  ASSERT_EQ(spots.size(), 99u);
  std::string who;
  for (size_t i = 0; i < 4; ++i) who += spots[i].Name;
  EXPECT_EQ(who, "ABAA");
  EXPECT_EQ(spots[1].At, 30);
  EXPECT_EQ(spots[2].At, 50);
  EXPECT_EQ(spots[3].At, 80);
  // The first four spots are the bookings themselves; fill begins with the fifth.
  EXPECT_FALSE(spots[3].Fill);
  EXPECT_TRUE(spots[4].Fill);
  EXPECT_EQ(spots[4].At, 110);
  EXPECT_EQ(spots.back().At, 2690);
  EXPECT_EQ(spots.back().Seconds, 10);
  EXPECT_TRUE(spots.back().Cut && spots.back().Fill);
  for (size_t i = 0; i + 1 < spots.size(); ++i) EXPECT_FALSE(spots[i].Cut) << i;
  EXPECT_EQ(plan.Periods[0].Used, 2700);
  EXPECT_EQ(plan.Periods[0].Spots, 99);
  EXPECT_EQ(plan.Sponsors[0].Booked, 3);
  EXPECT_EQ(plan.Sponsors[0].Spots + plan.Sponsors[1].Spots, 99);
  EXPECT_TRUE(plan.Warnings.empty());
}

// With no sponsors the order is empty, so the fill period stays empty. The lists must still be
// written as [] and the blank id and name filled in by position.
TEST(Plan, EmptyPlaylistPlansToZerosAndAnEmptyWarningList) {
  Playlist p;
  p.Periods = {period("", "", 2700, true)};
  auto plan = planPlaylist(p);
  auto v = core::json::dump(toJSON(plan)).value();
  EXPECT_NE(v.find("\"warnings\":[]"), std::string::npos) << v;
  EXPECT_NE(v.find("\"spots\":[]"), std::string::npos) << v;
  EXPECT_EQ(plan.Playlist.Periods[0].ID, "p1");
  EXPECT_EQ(plan.Playlist.Periods[0].Name, "Period 1");
  EXPECT_EQ(plan.Playlist.Kind, "lumastrider-playlist");
  EXPECT_EQ(plan.Playlist.Version, 1);
}

// Warnings come period by period, a missing spot length before an overrun, and missing videos
// last. Two 40 s spots in a 60 s period run 20 s over. A path of blanks counts as no video, and
// Idle, with no spots, is not mentioned although it has no files.
TEST(Plan, WarningsInOrder) {
  Playlist p;
  p.Screens = {{"North", 1920, 64, 50}, {"South", 1920, 64, 50}};
  p.Sponsors = {
      sponsor("", "  Nolen ", 0, {{"p1", 2}, {"p2", 1}, {"p3", 4}}),
      sponsor("b", "Big", 40, {{"p1", 2}, {"p2", 0}, {"p3", -1}}, {{"North", "/v/big.mp4"}, {"South", " "}}),
      sponsor("c", "Idle", 10, {}, {}),
  };
  p.Periods = {period("p1", "1st half", 60, true), period("p2", "Half time", 0, true),
               period("p3", "2nd half", 0, false)};
  auto plan = planPlaylist(p);
  std::vector<std::string> want = {
      "Nolen has spots in the 1st half but no spot length, so they’re left out.",
      "The 1st half is 1:00 but has 1:20 of spots booked: they run 20 s over.",
      "Nolen has spots in the Half time but no spot length, so they’re left out.",
      "Nolen has spots in the 2nd half but no spot length, so they’re left out.",
      "Big has no video for South yet.",
  };
  EXPECT_EQ(plan.Warnings, want);
  EXPECT_EQ(plan.Playlist.Sponsors[0].ID, "s1");
  EXPECT_EQ(plan.Sponsors[0].Booked, 0);
  EXPECT_EQ(plan.Sponsors[1].Booked, 2);
  // Over-booked: both kept, no fill; a period of length 0: no fill either.
  EXPECT_EQ(plan.Playlist.Periods[0].Spots.size(), 2u);
  EXPECT_TRUE(plan.Playlist.Periods[1].Spots.empty());
  EXPECT_EQ(plan.Periods[0].Used, 80);
  EXPECT_EQ(plan.Sponsors[1].ByPeriod, (std::map<std::string, int64_t>{{"p1", 2}}));
}

// A length of 0 gives nothing to overrun and nothing to fill, even with fill switched on.
TEST(Plan, ZeroLengthPeriodKeepsBookedSpotsWithoutWarning) {
  Playlist p;
  p.Sponsors = {sponsor("a", "A", 15, {{"p", 2}})};
  p.Periods = {period("p", "Pre-match", 0, true)};
  auto plan = planPlaylist(p);
  EXPECT_EQ(plan.Playlist.Periods[0].Spots.size(), 2u);
  EXPECT_TRUE(plan.Warnings.empty());
}

// Three 10 s spots leave 0.6 s, below the one-second minimum for a cut spot.
TEST(Plan, RemainderUnderASecondStaysEmpty) {
  Playlist p;
  p.Sponsors = {sponsor("a", "A", 10, {{"p", 1}})};
  p.Periods = {period("p", "P", 30.6, true)};
  auto plan = planPlaylist(p);
  ASSERT_EQ(plan.Playlist.Periods[0].Spots.size(), 3u);
  EXPECT_FALSE(plan.Playlist.Periods[0].Spots.back().Cut);
  EXPECT_EQ(plan.Periods[0].Used, 30);
}

// The third start is 20.0008 before rounding, hence 20.001, and the total is 30.0012, hence
// 30.001. Adding the rounded lengths would give 20 and 30 instead.
TEST(Plan, StartsRoundedEachFromTheUnroundedSum) {
  Playlist p;
  p.Sponsors = {sponsor("a", "A", 10.0004, {{"p", 3}})};
  p.Periods = {period("p", "P", 0, false)};
  auto plan = planPlaylist(p);
  const auto& s = plan.Playlist.Periods[0].Spots;
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(s[0].At, 0);
  EXPECT_EQ(s[1].At, 10);
  EXPECT_EQ(s[2].At, 20.001);
  EXPECT_EQ(s[2].Seconds, 10);
  EXPECT_EQ(plan.Sponsors[0].Seconds, 30.001);
}

TEST(Plan, MissingVideoWarnsOnceAFillSpotArrives) {
  Playlist p;
  p.Screens = {{"North", 100, 10, 50}};
  p.Sponsors = {sponsor("a", "A", 10, {{"p", 1}}, {{"North", "/a.mp4"}}), sponsor("b", "B", 10, {{"p", 1}})};
  p.Periods = {period("p", "P", 20, false)};
  EXPECT_EQ(planPlaylist(p).Warnings, (std::vector<std::string>{"B has no video for North yet."}));
  // The first call planned a copy, so p can be changed and planned again. Without a booking B gets
  // no spot, and its lack of a video no longer matters.
  p.Sponsors[1].Spots.clear();
  EXPECT_TRUE(planPlaylist(p).Warnings.empty());
}

// An id that stays empty and an old spot that survives show that neither the tidying nor the
// clearing of spots reaches the caller's playlist.
TEST(Plan, CallerListsAreNotChanged) {
  Playlist p;
  p.Sponsors = {sponsor("", "", 10, {{"p", 1}})};
  p.Periods = {period("p", "P", 0, false)};
  p.Periods[0].Spots = {PlaylistSpot{}};
  (void)planPlaylist(p);
  EXPECT_EQ(p.Sponsors[0].ID, "");
  EXPECT_EQ(p.Periods[0].Spots.size(), 1u);
}

// A tiny spot in a huge fill period, or a huge booking, ends at the cap with a warning.
TEST(Plan, PeriodsAreCappedQuickly) {
  // The fill period starts from one booking and repeats it up to the cap. The other is cut by the
  // limit of the rotation, yet its full booking still counts in Booked, giving 4,000,000,000,001.
  Playlist p;
  p.Sponsors = {sponsor("a", "A", 0.001, {{"f", 1}, {"b", 4'000'000'000'000}})};
  p.Periods = {period("f", "Fill", 1e9, true), period("b", "Booked", 0, false)};
  auto t0 = std::chrono::steady_clock::now();
  auto plan = planPlaylist(p);
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
  EXPECT_LT(ms, 1000);
  EXPECT_EQ(plan.Playlist.Periods[0].Spots.size(), size_t(kMaxPeriodSpots));
  EXPECT_EQ(plan.Playlist.Periods[1].Spots.size(), size_t(kMaxPeriodSpots));
  EXPECT_EQ(plan.Sponsors[0].Booked, 4'000'000'000'001);
  EXPECT_EQ(plan.Warnings,
            (std::vector<std::string>{"The Fill can hold at most 5,000 spots, so its plan stops there.",
                                      "The Booked can hold at most 5,000 spots, so its plan stops there."}));
}

}  // namespace

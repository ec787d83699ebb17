/*
 * Checks the JSON form of the job records and the two small calculations that go with them. Whole
 * values are dumped to text where null, zero or left-out members matter, and the member order is
 * compared as a list of keys. The request goes the other way, from JSON into the struct. No source
 * file is needed, since the records are built by hand.
 */
#include "jobs/records.h"

#include <gtest/gtest.h>

namespace jobs {
namespace {

std::string dumped(const core::json::Value& v) { return *core::json::dump(v); }

TEST(JobRecords, OutputStateWritesModeAlwaysAndLeavesOutEmptyMembers) {
  outputState o;
  o.Size = {1408, 136};
  o.Path = "/o/a.mp4";
  o.Files = {"/o/a.mp4"};
  o.Status = "waiting";
  // Layout, progress and mode are written even at zero or empty, while the empty screens, spec,
  // note, error, stage, weight and source are left out.
  EXPECT_EQ(dumped(toJSON(o)),
            R"({"size":{"w":1408,"h":136},"path":"/o/a.mp4","files":["/o/a.mp4"],)"
            R"("layout":{"tileW":0,"tiles":0,"offset":0,"gapEnd":0},"progress":0,"status":"waiting","mode":""})");

  o.Screens = {"Optus Stadium Field"};
  o.Spec = "50 fps";
  o.Note = "n";
  o.Error = "e";
  o.Stage = "s";
  o.Weight = 2.5;
  o.Source = "x.mov";
  auto v = toJSON(o);
  std::vector<std::string> keys;
  for (const auto& [k, _] : v.items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"size", "screens", "spec", "path", "files", "layout", "progress", "status",
                                            "mode", "note", "error", "stage", "weight", "source"}));
}

TEST(JobRecords, JobStateOutputsNullBeforeTheFirstJobAndTimesLeftOutWhileZero) {
  jobState j;
  EXPECT_EQ(dumped(toJSON(j)), R"({"running":false,"outputs":null})");
  // An engaged but empty list dumps as [], where the unset optional above gave null. Finished is
  // still 0, so it stays out of the text below.
  j.Outputs.emplace();
  j.Running = true;
  j.Started = 1700000000000;
  j.Now = 1700000000500;
  EXPECT_EQ(dumped(toJSON(j)), R"({"running":true,"outputs":[],"started":1700000000000,"now":1700000000500})");
}

TEST(JobRecords, RequestReadsItsKeys) {
  auto r = core::json::decode<jobRequest>(
      R"({"path":"/v.mov","outDir":"/o","sizes":[{"w":64,"h":16}],"options":{"format":"mov+mp4"},)"
      R"("previewVideo":true,"stripped":true,"stripStart":12,"at":1.5,"fullLengths":[{"venue":"V","name":"N"}]})");
  ASSERT_TRUE(r) << r.error().message;
  EXPECT_EQ(r->Path, "/v.mov");
  EXPECT_EQ(r->OutDir, "/o");
  ASSERT_EQ(r->Sizes.size(), 1u);
  EXPECT_EQ(r->Sizes[0], (screens::Size{64, 16}));
  EXPECT_EQ(r->Options.Format, "mov+mp4");
  EXPECT_TRUE(r->PreviewVideo && r->Stripped);
  EXPECT_EQ(r->StripStart, 12);
  EXPECT_EQ(r->At, 1.5);
  ASSERT_EQ(r->FullLengths.size(), 1u);
  EXPECT_EQ(r->FullLengths[0].Venue, "V");
  EXPECT_EQ(r->FullLengths[0].Name, "N");
}

TEST(JobRecords, ProbeResultMembers) {
  probeResult p;
  auto v = toJSON(p);
  std::vector<std::string> keys;
  for (const auto& [k, _] : v.items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"info", "background", "scroll", "level"}));
  EXPECT_EQ(v["background"], "#000000");
}

TEST(JobRecords, WorkOfCountsAtLeastHalfASecondAtOneFrame) {
  // A rate of 0 counts as 1 frame and 0.2 s is raised to 0.5 s, which gives 100 × 10 × 1 × 0.5 =
  // 500.
  EXPECT_EQ(workOf(100, 10, 0, 0.2), 100 * 10 * 1 * 0.5);
  EXPECT_EQ(workOf(1408, 136, 50, 30), 1408.0 * 136 * 50 * 30);
}

TEST(JobRecords, LongestTakesTheSourceLengthForTargetsWithout) {
  media::VideoInfo src;
  src.Duration = 8;
  EXPECT_EQ(longest(src, {}), 0);
  screens::target a, b;
  b.Opt.Duration = 12;
  EXPECT_EQ(longest(src, {a}), 8);
  EXPECT_EQ(longest(src, {a, b}), 12);
  // Target a has no length and counts as the source's 8 s, which now beats the 3 s of b.
  b.Opt.Duration = 3;
  EXPECT_EQ(longest(src, {a, b}), 8);
}

}  // namespace
}  // namespace jobs

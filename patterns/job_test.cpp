// Pattern parts run in the job slot with the real ffmpeg.
#include "patterns/job.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "jobs/job_task.h"
#include "jobs/runner.h"
#include "jobs/slot.h"
#include "media/test_util.h"

namespace patterns {
namespace {

namespace mt = media::testing;
namespace stdfs = std::filesystem;

// Polls every 10 ms, so seconds × 100 tries make up the limit. A timeout records a failure but
// still returns the last state, so the caller can go on.
jobs::jobState waitEnd(jobs::jobRunner& r, int seconds = 60) {
  for (int i = 0; i < seconds * 100; ++i) {
    auto st = jobs::status(r);
    if (!st.Running) return st;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ADD_FAILURE() << "the job did not end";
  return jobs::status(r);
}

// The one part of a request for a single w × h screen.
patternJob onlyPart(const std::string& folder, const Pattern& p, int64_t w, int64_t h, const std::string& format,
                    double len) {
  // Timecode is switched off for the request, so any that turns up in a file comes from the
  // pattern itself. If planning fails, the test is marked failed and an empty job is returned.
  patternRequest req;
  req.Pattern = p;
  req.Options.Format = format;
  req.Options.Timecode = "off";
  screens::Screen s;
  s.W = w;
  s.H = h;
  s.FPS = 25;
  s.Len = len;
  s.Screen = "Board";
  s.Venue = "Arena";
  s.On = true;
  req.Screens = {s};
  auto parts = patternParts(folder, req);
  EXPECT_TRUE(parts) << (parts ? "" : parts.error().message);
  return parts ? std::move(parts->front()) : patternJob{};
}

std::vector<int16_t> rightChannel(const std::string& path) {
  // ffmpeg keeps the second channel of the first audio stream as mono and writes raw 16-bit
  // little-endian samples at 48 kHz to its output, so two bytes make one sample.
  std::string raw = mt::runOut({"ffmpeg", "-v", "error", "-i", path, "-map", "0:a:0", "-af", "pan=mono|c0=c1", "-f",
                                "s16le", "-ar", "48000", "-"});
  std::vector<int16_t> s(raw.size() / 2);
  std::memcpy(s.data(), raw.data(), s.size() * 2);
  return s;
}

TEST(PatternJob, ASyncTestAsMovAndMp4CarriesItsTimecodeWithTheJobsOff) {
  mt::TempDir dir;
  Pattern p;
  p.Kind = "sync";
  p.TCStart = "10:00:00:00";
  p.NoBadge = true;
  patternJob j = onlyPart(dir.path.string(), p, 64, 32, "mov+mp4", 1);
  // The job's own timecode option must be off here, or the tags checked below would prove nothing
  // about the sync pattern.
  ASSERT_FALSE(j.opt.TC);

  app::app a("ffmpeg", "ffmpeg", "t");
  jobs::jobRunner r(a);
  std::vector<jobs::jobPart> parts;
  parts.push_back(patternJobPart(std::move(j)));
  ASSERT_TRUE(jobs::runJob(r, std::move(parts)));
  auto st = waitEnd(r);
  ASSERT_EQ(st.Outputs->size(), 1u);
  const auto& o = st.Outputs->front();
  ASSERT_EQ(o.Status, "done") << o.Error;
  EXPECT_EQ(o.Progress, 1);
  EXPECT_EQ(o.Spec, "Sync and frame-drop test, LTC on the right channel · 25 fps · 1 s · MP4 + MOV");
  EXPECT_EQ(o.Weight, 64 * 32 * 25 * 1.0);
  EXPECT_EQ(o.Screens, std::vector<std::string>{"Arena Board"});
  ASSERT_EQ(o.Files.size(), 2u);
  // The MP4 comes first although the format was given as mov+mp4, and the first file is also the
  // record's path.
  EXPECT_TRUE(o.Files[0].ends_with(".mp4")) << o.Files[0];
  EXPECT_TRUE(o.Files[1].ends_with(".mov")) << o.Files[1];
  EXPECT_EQ(o.Path, o.Files[0]);
  for (const auto& f : o.Files) {
    SCOPED_TRACE(f);
    EXPECT_EQ(mt::probeValue(f, "stream=width,height", "v:0"), "64\n32");
    EXPECT_EQ(mt::probeValue(f, "stream_tags=timecode", "d:0"), "10:00:00:00");
  }
  auto tcs = mt::decodeLTC(rightChannel(o.Files[1]), 12);
  // One second at 25 fps holds 25 timecodes; asking for 20 leaves room for words lost at the ends.
  ASSERT_GE(tcs.size(), 20u);
  EXPECT_EQ(mt::fmtTimecode(tcs[0]), "10:00:00:00");
}

TEST(PatternJob, AGreyPatternNeverCarriesTimecode) {
  mt::TempDir dir;
  Pattern p;
  p.Kind = "grey";
  p.NoBadge = true;
  patternJob j = onlyPart(dir.path.string(), p, 64, 32, "mp4", 1);
  // The option is set after planning, so only the encoding step is left to ignore it for this
  // kind.
  j.opt.TC = true;  // as a screen asking for timecode would set it
  app::app a("ffmpeg", "ffmpeg", "t");
  jobs::jobRunner r(a);
  std::vector<jobs::jobPart> parts;
  parts.push_back(patternJobPart(std::move(j)));
  ASSERT_TRUE(jobs::runJob(r, std::move(parts)));
  const auto st = waitEnd(r);
  const auto& o = st.Outputs->front();
  ASSERT_EQ(o.Status, "done") << o.Error;
  // No data stream means no timecode track, while the file still has its usual sound track.
  EXPECT_EQ(mt::probeValue(o.Path, "stream=codec_type", "d"), "");
  EXPECT_EQ(mt::probeValue(o.Path, "stream=codec_name", "a:0"), "aac");
}

TEST(PatternJob, CancellingLeavesNoPartialFiles) {
  mt::TempDir dir;
  Pattern p;
  p.Kind = "motion";
  p.NoBadge = true;
  // Ten minutes of moving picture keep the encoder busy long enough for the cancel to arrive
  // during the run.
  patternJob j = onlyPart(dir.path.string(), p, 1280, 720, "mov+prores", 600);
  // The names are copied now because j is moved into the part below.
  const auto files = j.outs.list();
  app::app a("ffmpeg", "ffmpeg", "t");
  jobs::jobRunner r(a);
  std::vector<jobs::jobPart> parts;
  parts.push_back(patternJobPart(std::move(j)));
  ASSERT_TRUE(jobs::runJob(r, std::move(parts)));
  // Cancel once ffmpeg has started writing, under temporary names.
  auto written = [&] { return !stdfs::is_empty(dir.path); };
  // Waits at most 10 s for the first file; cancelling earlier would leave nothing to clean up and
  // the test would pass without testing it.
  for (int i = 0; i < 1000 && !written(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(written());
  jobs::cancelJob(r);
  const auto st = waitEnd(r);
  const auto& o = st.Outputs->front();
  EXPECT_EQ(o.Status, "error");
  EXPECT_EQ(o.Error, "cancelled");
  for (const auto& f : files) EXPECT_FALSE(stdfs::exists(f)) << f;
  // An empty folder shows that the temporary files are gone too, not only the final names.
  EXPECT_TRUE(stdfs::is_empty(dir.path));
}

}  // namespace
}  // namespace patterns

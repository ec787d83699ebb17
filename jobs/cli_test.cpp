/*
 * Pins down how command-line arguments become a run, and what a run prints and returns. Most tests
 * send an argument list to parseCLI through one helper for lists that must read and one for lists
 * that must be refused, then compare fields or exact error texts. The last test calls runCLI with
 * missing files, so it needs no real video.
 */
#include "jobs/cli.h"

#include <gtest/gtest.h>

#include "app/settings.h"

using jobs::cliRun;
using jobs::parseCLI;
using screens::Size;

namespace {

// A failed parse is recorded with its message and answered with an empty run, so the test goes on
// without dereferencing an error.
cliRun parsed(const std::vector<std::string>& args) {
  auto r = parseCLI(args);
  EXPECT_TRUE(r) << (r ? "" : r.error().message);
  return r ? *r : cliRun{};
}

// A list that reads after all gives "(parsed)", which matches no expected error text, so the
// comparison fails visibly.
std::string parseError(const std::vector<std::string>& args) {
  auto r = parseCLI(args);
  return r ? "(parsed)" : r.error().message;
}

}  // namespace

TEST(CLI, Defaults) {
  cliRun r = parsed({"clip.mp4"});
  EXPECT_EQ(r.opt.FPS, 50);
  EXPECT_EQ(r.opt.Duration, 30);
  EXPECT_EQ(r.opt.Fit, "auto");
  EXPECT_EQ(r.opt.BitrateMbps, 10);
  EXPECT_EQ(r.opt.Format, "mp4");
  EXPECT_FALSE(r.opt.TC);
  EXPECT_EQ(r.opt.Suffix, "");
  EXPECT_FALSE(r.detect || r.level);
  EXPECT_EQ(r.sizes, (std::vector<Size>{{13408, 80}, {7168, 80}}));
  EXPECT_EQ(r.files, std::vector<std::string>{"clip.mp4"});
}

TEST(CLI, FlagsAndValues) {
  cliRun r = parsed({"--format", "BOTH", "--fps", "25", "--length", "0", "--fit", "weird", "--detect", "--level",
                     "--timecode", "--tc-start", "xx", "--size", "1408X136", "a.mp4", "--size", "16x16", "b.mov"});
  EXPECT_EQ(r.opt.Format, "mp4+hap");
  EXPECT_EQ(r.opt.FPS, 25);
  EXPECT_EQ(r.opt.Duration, 0);
  EXPECT_EQ(r.opt.Fit, "weird");
  EXPECT_TRUE(r.detect && r.level && r.opt.TC);
  // The arguments name no suffix; _TC comes from the timecode flags.
  EXPECT_EQ(r.opt.Suffix, "_TC");
  EXPECT_EQ(r.opt.TCStart, "xx");  // checked by the encode, not here
  // Sizes and files are mixed in the arguments, yet each kind keeps its order, and given sizes
  // replace the two default ones.
  EXPECT_EQ(r.sizes, (std::vector<Size>{{1408, 136}, {16, 16}}));
  EXPECT_EQ(r.files, (std::vector<std::string>{"a.mp4", "b.mov"}));

  // A value is the next argument whatever it looks like; later values win; flags
  // are matched exactly; a value flag at the end is an input file.
  r = parsed({"--fps", "--detect", "--fit", "cut", "--fit", "wrap", "--FPS", "x.mp4", "--fps"});
  // --detect was taken as the value of --fps, so detection stays off, and since it isn't a number
  // the rate stays 50.
  EXPECT_FALSE(r.detect);
  EXPECT_EQ(r.opt.FPS, 50);
  EXPECT_EQ(r.opt.Fit, "wrap");
  EXPECT_EQ(r.files, (std::vector<std::string>{"--FPS", "x.mp4", "--fps"}));
}

TEST(CLI, NumbersThatDoNotReadLeaveTheValue) {
  for (const char* v : {"abc", "", "inf", "-inf", "nan", "1e999", "25fps", " 25", "0x19"}) {
    // The parse must still succeed with 50 and 30 kept. Trailing text spoils a number, as 25fps
    // shows, though it doesn't spoil a size.
    cliRun r = parsed({"--fps", v, "--length", v});
    EXPECT_EQ(r.opt.FPS, 50) << v;
    EXPECT_EQ(r.opt.Duration, 30) << v;
  }
  EXPECT_EQ(jobs::parseNumber("29.97"), 29.97);
  EXPECT_EQ(jobs::parseNumber("+12.5"), 12.5);
  EXPECT_EQ(jobs::parseNumber("-1"), -1);
  EXPECT_EQ(jobs::parseNumber("1e1"), 10);
  EXPECT_EQ(jobs::parseNumber(".5"), 0.5);
}

TEST(CLI, SizeText) {
  // The first number must touch the x, while blanks before either number are accepted. Signs are
  // read too, so +16x-16 gives a height of -16: this step reads the text and doesn't judge the
  // size.
  struct Case {
    const char* text;
    std::optional<Size> want;
  } cases[] = {
      {"1408x136", Size{1408, 136}},
      {"1408X136", Size{1408, 136}},
      {"1408x136px", Size{1408, 136}},
      {"1408x136x9", Size{1408, 136}},
      {" 1408x 136", Size{1408, 136}},
      {"+16x-16", Size{16, -16}},
      {"1408", std::nullopt},
      {"1408 x136", std::nullopt},
      {"x136", std::nullopt},
      {"1408x", std::nullopt},
      {"axb", std::nullopt},
      {"99999999999999999999x80", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(jobs::parseSize(c.text), c.want) << c.text;
}

TEST(CLI, BadArguments) {
  EXPECT_EQ(parseError({"--size", "1408", "clip.mp4"}), "bad --size \"1408\" (use WIDTHxHEIGHT, e.g. 1408x136)");
  // The tab must come out as a backslash and a t, which keeps the message on one line.
  EXPECT_EQ(parseError({"--size", "a\tb"}), "bad --size \"a\\tb\" (use WIDTHxHEIGHT, e.g. 1408x136)");
  EXPECT_EQ(parseError({"--format", "Avi", "clip.mp4"}),
            "--format Avi: use mp4, mov, hap, prores, both, or a list like mp4+mov+hap");
  EXPECT_EQ(parseError({"--size", "15x80", "clip.mp4"}), "15x80 isn't a usable size (use even numbers, at least 16)");
  // Sizes are checked for the format chosen, wherever it stands.
  EXPECT_EQ(parseError({"--size", "1410x80", "--format", "hap"}), "HAP needs sizes divisible by 4; 1410x80 isn't");
  // The first bad size is the one reported.
  EXPECT_EQ(parseError({"--size", "16x16", "--size", "18x15", "--size", "15x15"}),
            "18x15 isn't a usable size (use even numbers, at least 16)");
}

TEST(CLI, RunStatusAndReport) {
  // Product name and version open standard output in all three runs below, even the refused one.
  const std::string first = std::string(app::kProduct) + " " + app::settings().version + "\n";

  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  // The bad size ends the run before the missing file is reported, hence one message and status 2.
  EXPECT_EQ(jobs::runCLI("ffmpeg", "ffmpeg", {"--size", "15x80", "/nonexistent/clip.mp4"}), 2);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "15x80 isn't a usable size (use even numbers, at least 16)\n");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), first);

  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  // The trailing --fps counts as a second missing file; its message shows that the run goes on
  // after a failure.
  EXPECT_EQ(jobs::runCLI("ffmpeg", "ffmpeg", {"/nonexistent/clip.mp4", "--fps"}), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "/nonexistent/clip.mp4: file not found\n--fps: file not found\n");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), first);

  testing::internal::CaptureStdout();
  EXPECT_EQ(jobs::runCLI("ffmpeg", "ffmpeg", {"--detect", "--level"}), 0);  // nothing asked
  EXPECT_EQ(testing::internal::GetCapturedStdout(), first);
}

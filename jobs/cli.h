// The command-line render: "--render" with options and input files converts each
// file for each ribbon size on the main task, without the server or the job slot,
// printing what it finds and does.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "screens/options.h"
#include "screens/screens.h"

namespace jobs {

// What the arguments ask for.
struct cliRun {
  screens::Options opt;              // the run's options, Format canonical
  std::vector<screens::Size> sizes;  // in order, each checked for the format
  std::vector<std::string> files;    // as given
  bool detect = false;               // only report what each file is
  bool level = false;                // line up repeated logos first
};

// Reads the arguments after "--render". Fails with the text for the error stream
// when a flag's value or a size is not usable.
core::Result<cliRun> parseCLI(const std::vector<std::string>& args);

// Reads a "--size" value: two decimal integers around an "x", any letter case;
// text after the second number is ignored.
std::optional<screens::Size> parseSize(std::string_view text);

// Reads a "--fps" or "--length" value; nothing when it is not a finite number.
std::optional<double> parseNumber(std::string_view text);

// Renders every input file for every size with ffmpeg (ffmpegHap when HAP is wanted).
// Returns the exit status: 0 when every file and size was made (or nothing was
// asked), 1 when any failed, 2 for bad arguments (then nothing is made).
int runCLI(const std::string& ffmpeg, const std::string& ffmpegHap, const std::vector<std::string>& args);

}  // namespace jobs

// The decodes of a music track's analysis: the timecode search over its first 20 s
// and the analyser's pass over its sound, from one ffmpeg wherever that gives the
// same result as a decode for each.
#pragma once

#include <functional>
#include <optional>
#include <stop_token>
#include <string>

#include "core/proc.h"
#include "core/result.h"
#include "design/analyser.h"
#include "design/music_info.h"

namespace design {

// What a decoding ffmpeg left: its exit (or why it couldn't run) and its error output.
struct pcmEnd {
  core::Result<core::proc::Exit> exit;
  std::string errors;
};

// Runs ffmpeg decoding at most seconds of path to channels of f32le samples at rate
// (through filter when not empty); reader takes its standard output on a task of its
// own while it runs. Killed when stop fires.
pcmEnd pcmCmd(std::stop_token stop, const std::string& ffmpeg, const std::string& path, int channels, int rate,
              const std::string& filter, double seconds, const std::function<void(int fd)>& reader);

// A track's timecode and analysis.
struct trackSound {
  std::optional<ltcFound> ltc;             // the timecode of the first 20 s, if any
  musicAnalyser an = newMusicAnalyser();  // the series of the channels analysed
  pcmEnd end{core::fail(""), {}};          // the end of the analysis decode
};

// Searches the first 20 s of path (two channels at 48 kHz) for timecode and analyses
// the sound at 24 kHz: the channels mixed down, or without the timecode's channel when
// it has one. A stop kills the decode; the frames analysed until then are kept.
trackSound decodeTrack(std::stop_token stop, const std::string& ffmpeg, const std::string& path);

}  // namespace design

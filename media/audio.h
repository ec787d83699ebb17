// The sound of an encode: the source's sound or silence, and with timecode the
// programme folded to mono on the left and the LTC signal on the right.
#pragma once

#include <string>
#include <vector>

#include "core/result.h"
#include "media/probe.h"
#include "screens/options.h"

namespace media {

// The audio part of one encode; owned by the encoder that asked for it.
struct audioSetup {
  std::vector<std::string> inputs;  // follow the video input: sound is input 1, timecode input 2
  std::string graph;                // filter-graph text; empty without timecode
  std::vector<std::string> maps;    // one per encoded file, in the order H.264, HAP, ProRes
  std::string temp;                 // the temporary timecode file; empty without timecode

  // Removes the temporary timecode file, if any (errors ignored).
  void cleanup() const;
};

// Returns the audio inputs, graph and maps for n encoded files at frame rate r.
// With TC the LTC signal is written to a temporary "mosaicor-ltc-*.pcm" file, one
// second longer than the picture; nothing is left behind on failure.
core::Result<audioSetup> prepareAudio(const VideoInfo& src, int n, double r, const screens::Options& opt);

}  // namespace media

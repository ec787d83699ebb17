// Cue markers of WAV files: the "cue " chunk's points named by the "labl" (else
// "note") texts of a "LIST" "adtl" chunk.
#pragma once

#include <string>
#include <vector>

#include "design/music_info.h"

namespace design {

// Returns the file's markers sorted by time; none when it is no WAV file, has no
// cue points or no sample rate. A damaged file gives fewer markers, never an error.
std::vector<musicMark> wavMarkers(const std::string& path);

}  // namespace design

// The frame rate an encode runs at, and with timecode the one rate that picture,
// timecode track and LTC share.
#pragma once

#include "media/probe.h"
#include "screens/options.h"

namespace media {

// Returns the frame rate of an encode: the options' when above 0, else the source's
// (with timecode, its timecodeRate), else 30.
double encodeRate(const VideoInfo& src, const screens::Options& opt);

// Returns the rate at which a source's picture, timecode track and LTC run together:
// a rate within 0.02 of a standard one (23.976, 24, 25, 29.97, 30, 50, 59.94, 60)
// is that rate; a variable-rate source whose tbr is a standard rate takes its tbr;
// any other rate stays as it is.
double timecodeRate(const VideoInfo& src);

}  // namespace media

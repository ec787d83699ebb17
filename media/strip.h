// Stripped version: a ribbon cut into rows 1920 px wide and stacked from the top
// left of a black 1920 × 1080 frame, so that all of it shows in one HD picture.
#pragma once

#include <string>

#include "screens/screens.h"
#include "screens/targets.h"

namespace media {

// Returns the files of a target's stripped version: one H.264 file, with an MP4
// copy when the target has one.
screens::Outputs strippedFor(const screens::Outputs& o);

// Returns the rows a W-wide output needs when its first row starts s columns in.
int64_t stripRows(int64_t w, int64_t s);

// Returns the sentence for the output's note on its stripped version.
std::string stripNote(const screens::Size& size, int64_t s);

// Returns the filter graph that lays the rows of input 0 on the black frame,
// ending with the label "[v]".
std::string stripGraph(const screens::Size& size, int64_t s, double fps);

}  // namespace media

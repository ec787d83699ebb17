// A job's targets as preview blocks: one per distinct output size, fill mode and
// zone layout, with the boards' names and the layout in words.
#pragma once

#include <string>
#include <vector>

#include "app/app.h"
#include "media/preview.h"
#include "media/probe.h"
#include "screens/options.h"
#include "screens/screens.h"
#include "screens/targets.h"

namespace media {

// Returns the layout of one output in words, for options whose Fit holds the resolved mode.
std::string layoutWords(const VideoInfo& src, const screens::Size& size, const screens::Options& opt);

// Returns the preview items of the targets, in order of first appearance, with Scale,
// Page and Y still 0. stem is the path the job's output names are formed from. A
// smart target that can't be planned is shown whole-tiled ("center"). Never fails.
std::vector<previewItem> previewItems(const app::app& a, const VideoInfo& src,
                                      const std::vector<screens::target>& targets, const std::string& stem);

}  // namespace media

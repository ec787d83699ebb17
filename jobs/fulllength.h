// Full-length parts of a job: the tiles a job makes matched to a venue's full-length
// files, the file types one screen can take, and the map that finds two makers of
// one file before anything runs.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "jobs/records.h"
#include "screens/screens.h"

namespace jobs {

// Output path in lower case → the name of what makes it.
using outputMap = std::map<std::string, std::string>;

// Returns the format text one screen gets from a canonical format text: HAP dropped
// for sizes that don't divide by 4, MP4 and MOV for sizes over 16384, when another
// type is left; else an error naming the screen.
core::Result<std::string> batchFormat(std::string_view format, const screens::Screen& s);

// Returns the stitch parts for the full-length files the parts' tiles make: the picks,
// or every possible file without picks. format empty: each file's own.
core::Result<std::vector<jobPart>> stitchParts(const std::vector<jobPart>& parts, const std::string& format,
                                               outputMap& made, const std::vector<fullPick>& picks);

}  // namespace jobs

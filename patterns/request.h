// The request that starts a pattern job, its file names, and its split into one part
// per distinct file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/result.h"
#include "patterns/gen.h"
#include "patterns/pattern.h"
#include "screens/options.h"
#include "screens/screens.h"
#include "screens/targets.h"
#include "screens/venues.h"

namespace patterns {

// A venue's full-length format drawn whole and folded into rows.
struct patternFull {
  std::string Venue;
  std::string Name;  // a full-length definition of the venue
  double FPS = 0;    // 0 or less: 50
  double Len = 0;    // seconds; 0 or less: 30
};
void fromJSON(const core::json::Reader& r, patternFull& f);

// The body of "/api/pattern/start".
struct patternRequest {
  std::string Folder;  // name of a sub-folder of the pattern folder
  std::vector<screens::Screen> Screens;
  patterns::Pattern Pattern;
  screens::Options Options;  // its format and the encoder's settings
  std::vector<patternFull> FullLengths;
};
void fromJSON(const core::json::Reader& r, patternRequest& q);

// One pattern file to make: its path stem, generator, options, paths, and the labels
// of the screens it serves in request order.
struct patternJob {
  std::string name;
  patternGen gen;
  screens::Options opt;
  screens::Outputs outs;
  std::vector<std::string> screens;
};

// Returns whether the pattern follows the screen's own cabinet layout: a module map
// or grid on a screen whose cabinet runs and rows pass their checks.
bool usesLayout(const Pattern& p, const screens::Screen& s);

// Returns the path stem of a screen's pattern file, joined to folder.
std::string patternBase(std::string_view folder, const Pattern& p, const screens::Screen& s);

// Returns the path stem of a striped full-length pattern file, joined to folder.
std::string patternFullBase(std::string_view folder, const Pattern& p, const screens::fullLength& def);

// Returns "Lumastrider Test patterns" in the user's Documents folder.
std::string defaultPatternFolder();

// The generator of a full-length format with the definition it draws.
struct fullGen {
  patternGen gen;
  screens::fullLength def;
};

// Returns the planned generator of pattern p (normalised) for a full-length format,
// carrying the definition as its stripe; fails when the venue has no such definition.
core::Result<fullGen> gen(const patternFull& f, const Pattern& p);

// Returns the planned generator of pattern p (normalised) for a screen: its own rate (50 when
// none) and length (30 s when none), its facts and cabinet layout; file is the name
// shown on the slate.
patternGen screenGen(const Pattern& p, const screens::Screen& s, const std::string& file);

// The grouping rule of boards into files, the one place it is written (the page's
// previews and its file count follow it): boards share one file exactly when their
// keys are equal. A screen's key is its width and height, file-name tag, visible
// sections (blackout zones), frame rate (50 when none) and pattern length in seconds
// (the kind's length of the screen's own length, 30 s when none); for a module map or
// grid that follows the screen's own cabinets, also its cabinet layout; for a slate,
// also its venue and board name. A full-length format's key is its full size, row
// width, frame rate and pattern length.
std::string screenPartKey(const Pattern& p, const screens::Screen& s);
std::string fullPartKey(const Pattern& p, const patternFull& f, const screens::fullLength& def);

// Returns the files of a request in request order, screens sharing one file when
// their keys agree, each part with file names of its own; nothing is created and no
// picture is drawn. Fails on the first bad screen or format.
core::Result<std::vector<patternJob>> patternParts(std::string_view folder, const patternRequest& req);

}  // namespace patterns

// Clips from picked video files: files of one stem become one clip, each file placed
// on the ribbons of its size.
#pragma once

#include <string>
#include <vector>

#include "app/app.h"
#include "core/json.h"
#include "core/result.h"
#include "media/probe.h"
#include "playout/show.h"

namespace playout {

class controller;

// The stem of a file name: without extension, "_HAP" and a trailing size such as
// "_13408x80"; the name without extension when nothing would be left.
std::string clipStem(const std::string& path, const std::string& name);

// Whether a newly picked file replaces a clip's earlier one for a ribbon: a name
// without "_HAP" wins over one with it.
bool preferForPlay(const std::string& oldName, const std::string& newName);

struct grouped {
  std::vector<PlayClip> clips;
  std::vector<media::VideoInfo> misfits;  // files that fit no ribbon that is on
};
// Groups probed files into clips by stem (letter case ignored) over the ribbons.
grouped groupClips(const std::vector<media::VideoInfo>& files, const std::vector<PlayRibbon>& ribbons,
                   const nanosFunc& nanos = wallNanos);

// "/api/playout/pick": body {"paths"}; without paths the file picker asks.
core::Result<core::json::Value> pick(controller& p, std::string_view body);

}  // namespace playout

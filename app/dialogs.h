// File and folder dialogs, shown by zenity since the program has no dialog code of its
// own. Each blocks the calling request until the user closes it; other requests go on.
// An empty path (or list) with no error means the user cancelled.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace app {

// The single-file video dialog, titled "Choose a video to tile".
core::Result<std::string> pickFile();
// The folder dialog, titled "Choose where to save the files".
core::Result<std::string> pickFolder();
// The video dialog; with multiple, several files at once under the title "Choose the
// videos to convert".
core::Result<std::vector<std::string>> windowsPick(bool multiple);

// The dialogs the routes show, held by the app object; zenity's unless a test puts its
// own in place.
struct fileDialogs {
  std::function<core::Result<std::string>()> pickFile = ::app::pickFile;
  std::function<core::Result<std::string>()> pickFolder = ::app::pickFolder;
  std::function<core::Result<std::vector<std::string>>(bool multiple)> windowsPick = ::app::windowsPick;
};

// Runs zenity with args and returns the lines it printed; exit status 1 (cancelled)
// gives none. Other failures are "<label> failed: <reason>".
core::Result<std::vector<std::string>> runDialog(const std::vector<std::string>& args, std::string_view label);

}  // namespace app

// Opening the page and links in a browser when the program has no window of its own.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/result.h"

namespace app {

// Starts the desktop's handler for a link (xdg-open) without waiting.
core::Result<> openBrowser(const std::string& link);

// Returns the browsers that can open an app window, in the order they are tried:
// chromium, google-chrome and microsoft-edge, each when found on PATH.
std::vector<std::filesystem::path> appBrowsers();

// Opens the page address in a browser app window (chromium, google-chrome or
// microsoft-edge with a profile of the program's own), else in the default browser
// (at once when LUMASTRIDER_BROWSER is set). The tokened address never goes on a
// command line: the browser opens a user-only redirect file in the configuration folder.
core::Result<> openAppWindow(const std::string& address);

// Removes the redirect file; the running instance does so on its way out.
void removeRedirectFile();

}  // namespace app

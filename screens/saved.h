// The user's saved screen list, "screens.json" in the configuration folder, and the
// lock over it.
#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <vector>

#include "core/result.h"
#include "screens/screens.h"

namespace screens {

// Returns the path of "screens.json" in the configuration folder (not created here).
core::Result<std::filesystem::path> screensFile();

// Returns the saved list, or nothing when none is saved or it can't be read. The
// caller holds the app object's screensLock.
std::optional<std::vector<Screen>> readSavedScreens();

// Writes the list as the saved list, replacing the file whole. The caller holds screensLock.
core::Result<> writeSavedScreens(const std::vector<Screen>& list);

}  // namespace screens

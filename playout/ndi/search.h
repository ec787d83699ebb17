// Where the NDI runtime is looked for.
#pragma once

#include <string>
#include <vector>

namespace playout::ndi {

// The runtime file's names, newest first.
inline constexpr const char* kRuntimeNames[] = {"libndi.so.6", "libndi.so.5"};

// Returns the paths to try, in order, read afresh from the environment at each call:
// LUMASTRIDER_NDI_LIB as it is; then each of the folders NDI_RUNTIME_DIR_V6,
// NDI_RUNTIME_DIR_V5, /usr/local/lib, the system's multiarch library folder, /usr/lib
// and the executable's folder, joined with each runtime name. A variable set to
// nothing counts as unset. Duplicates stay.
std::vector<std::string> candidates();

}  // namespace playout::ndi

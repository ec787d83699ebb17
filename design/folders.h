// The designs folder and the folder of one design inside the folder a request names.
#pragma once

#include <string>
#include <string_view>

#include "core/result.h"

namespace design {

// Returns the Documents folder joined with "Lumastrider Designs"; empty when unknown.
std::string defaultDesignFolder();

// Returns a folder as the page sends it: white space, then double and single quotes,
// trimmed from both ends; the designs folder when that leaves nothing. Anything else
// must be a whole path without NUL bytes (app::requestPath).
core::Result<std::string> chosenFolder(std::string_view text);

// Returns safeName of name, or "Ribbon design" when that leaves nothing.
std::string designName(std::string_view name);

// Makes the folder dir with its missing parents (0755); fails with
// "can't make the folder %s: %v".
core::Result<> makeFolder(const std::string& dir);

}  // namespace design

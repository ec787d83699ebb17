// Request bodies read the way the design routes read them.
#pragma once

#include <cstddef>
#include <string>

#include "app/server.h"

namespace design {

// Returns the first limit bytes of the body (all of it when shorter); what is cut off
// or missing is left for the JSON reader to refuse.
std::string bodyUpTo(const app::Request& req, size_t limit = app::kBodyLimit);

}  // namespace design

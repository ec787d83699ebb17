// Whether the client of a request has gone away, for a long poll that should not hold
// its thread after the client left. The HTTP layer tells nothing of it, so this finds
// the connection's socket by its two ports and polls it for a hang-up.
#pragma once

#include <functional>

#include "app/server.h"

namespace playout {

// Returns a check that answers true once the request's client has hung up; it always
// answers false when the connection can't be found.
std::function<bool()> clientGone(const app::Request& req);

}  // namespace playout

// One connection of the local server: its requests read one after another with Boost.Beast,
// each answered on the connection's own thread, the answer written as it is made.
#pragma once

#include <chrono>
#include <functional>

#include "app/http_message.h"

namespace app {

// How long a connection may take, from its start or the end of the previous answer, to
// send a request's headers; past it the connection is closed.
inline constexpr std::chrono::seconds kHeaderTimeout{10};
// How long one read of a body or one write of an answer may wait.
inline constexpr std::chrono::seconds kIoTimeout{300};

// Answers one request: its head, its body (null when it has none), and whether the
// client has hung up.
using Answer =
    std::function<void(const RequestHead& head, const BodyReader* body, const std::function<bool()>& gone, Response&)>;

// Told when a connection has read a request's headers (true) and when it waits for
// the next request's (false); returns false when the connection is to end instead.
using PhaseWatch = std::function<bool(bool inRequest)>;

// Serves the requests of the connected socket fd (left open) with answer until the
// client closes, a read or write fails or times out, watch ends it, or stopFd (an
// eventfd) becomes readable while no request is in work.
void serveConnection(int fd, const Answer& answer, int stopFd, const PhaseWatch& watch);

}  // namespace app

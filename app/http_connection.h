// One connection of the local server: its requests read one after another with Boost.Beast,
// each answered on the connection's own thread, the answer written as it is made.
#pragma once

#include <chrono>
#include <functional>

#include <httplib.h>
#include <boost/asio/ip/tcp.hpp>

#include "app/server.h"

namespace app {

// How long a connection may take, from its start or the end of the previous answer, to
// send a request's headers; past it the connection is closed.
inline constexpr std::chrono::seconds kHeaderTimeout{10};
// How long one read of a body or one write of an answer may wait.
inline constexpr std::chrono::seconds kIoTimeout{300};

using Answer = std::function<void(const Request&, httplib::Response&)>;

// Serves the requests of sock with answer until the client closes, a read or write fails
// or times out, or stopFd (an eventfd) becomes readable while no request is in work.
void serveConnection(boost::asio::ip::tcp::socket sock, const Answer& answer, int stopFd);

}  // namespace app

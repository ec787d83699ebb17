// The single-instance hand-over. The running instance answers "/hello" without its
// token and keeps {url, token, pid} in a file only the user can read; a second start
// reads the token there to ask the first to show its window or to open its page.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "core/result.h"

namespace app {

inline constexpr int kPort = 47613;

struct instanceInfo {
  std::string url;    // "http://" + the listener's address
  std::string token;
  int64_t pid = 0;
};

// Writes the instance file (mode 0600, replaced whole).
core::Result<> writeInstanceFile(const instanceInfo& info);
// Reads the instance file; none when it is missing or unreadable.
std::optional<instanceInfo> readInstanceFile();
// Removes the instance file when it still names this process.
void removeInstanceFile();

// The answer of "/hello": App, URL and PID.
struct helloAnswer {
  std::string App;
  std::string URL;
  int64_t PID = 0;
};

// Asks "/hello" on 127.0.0.1 at port, within timeout; none when nothing answers as expected.
std::optional<helloAnswer> askHello(int port, std::chrono::milliseconds timeout);

// Returns the page address of the running instance that answered: from the instance
// file when it names the same process and address and that process runs and holds
// the listener on port, else the address "/hello" gave (no token goes to a stranger).
// An instance file whose process has ended is removed.
std::string runningAddress(const helloAnswer& hello, int port = kPort);

// Returns whether process pid holds the socket listening on 127.0.0.1:port.
bool ownsListener(int64_t pid, int port);

// Asks the running instance at a page address ("…/?t=token") to show its own window;
// returns yes only when it has one and answered {"own": true}.
bool showRunning(const std::string& address, int64_t pid, std::chrono::milliseconds timeout);

}  // namespace app

// The ways the process ends. Every end goes through exitProcess, so a running job is
// cancelled, its ffmpeg children are killed and the instance file is removed first.
#pragma once

#include <functional>

namespace app {

// Adds a step to run on the way out, before the children are killed. Start-up only.
void atExit(std::function<void()> step);

// Runs the exit steps once, kills every child process and ends with status, without
// running static destructors (tasks may still be running). Safe from any thread.
[[noreturn]] void exitProcess(int status);

// Ends the process through exitProcess when SIGTERM or SIGINT arrives, whichever
// thread it is delivered to, with the status setTermStatus gave (0 by default).
// Call once, early in start-up.
void handleTermSignals();

// Sets the status a term signal ends the process with: a command-line run that is
// interrupted has not made its files.
void setTermStatus(int status);

}  // namespace app

// Child processes: argv only, never a shell. Pipes are close-on-exec; stdin is
// /dev/null unless fed; stdout and stderr are read on threads of their own; the
// child gets its own process group, dies with the thread that waits for it, and
// is killed (whole group, SIGKILL) when the stop token fires. Always reaped.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace core::proc {

struct Command {
  std::vector<std::string> argv;  // argv[0] is looked up on PATH when it has no "/"
  std::map<std::string, std::optional<std::string>> env;  // overrides; nullopt removes
  std::string cwd;                                        // empty: the current folder
};

struct Io {
  // Writes the child's standard input on its own thread; the pipe is closed when it returns.
  std::function<void(int fd)> feeder;
  // Reads the child's standard output on its own thread until end of file. Without
  // it, standard output is collected into the result's out (or discarded when discardOut).
  std::function<void(int fd)> reader;
  // Read the child's further outputs, descriptor 3 for the first, 4 for the next and so
  // on, each on its own thread until end of file; what a reader leaves is drained.
  std::vector<std::function<void(int fd)>> moreReaders;
  // Receives the child's standard error in chunks, on its own thread.
  std::function<void(std::string_view)> onStderr;
  bool discardOut = false;
};

struct Exit {
  int code = 0;     // exit status, or 128 + signal number when killed by a signal
  int signal = 0;   // the signal that ended it, 0 when it exited
  std::string out;  // standard output when collected
  bool ok() const { return code == 0 && signal == 0; }
};

// Runs cmd to its end. Fails with "cancelled" when stop fires (the child's group is
// killed and reaped first), or with the reason the program could not be started.
Result<Exit> run(const Command& cmd, Io io = {}, std::stop_token stop = {});

// Starts cmd without waiting for it (browsers, file managers): its own session,
// standard streams on /dev/null; reaped in the background.
Result<> start(const Command& cmd);

// Kills every running child's process group; called on the way out of the program.
void killAll();

// Returns whether a process with this id runs (a zombie counts until it is reaped).
bool alive(int pid);

// Returns the full path of an executable named name on PATH, or empty.
std::string lookPath(std::string_view name);

// Reads exactly n bytes unless end of file or a read error comes first; returns the
// count read. err, when given, receives the read error's errno (0 for none).
size_t readFull(int fd, void* buf, size_t n, int* err = nullptr);

// Writes all n bytes; false when the reader went away.
bool writeFull(int fd, const void* buf, size_t n);

// Ignores SIGPIPE process-wide (writes to a closed pipe then fail with EPIPE).
void ignoreSigpipe();

}  // namespace core::proc

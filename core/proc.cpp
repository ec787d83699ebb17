/*
 * Starts child processes and moves their data through pipes. run and start both use spawn, which
 * forks, places the descriptors and learns of a failed exec over a pipe of its own. run then
 * serves the streams on threads, waits for the child, kills what is left of its group and joins
 * the threads, in that order. The set live, guarded by liveMu, lets killAll reach the groups that
 * run has started; start does not enter its children there.
 */
#include "core/proc.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>

extern char** environ;

namespace core::proc {

namespace {

constexpr int kPipeSize = 1 << 20;

std::mutex liveMu;
std::set<pid_t> live;  // process groups of running children

// Owns one descriptor, with -1 for none. Copying is forbidden because two owners would close the
// same number twice, perhaps after it had been reused.
struct Fd {
  int fd = -1;
  Fd() = default;
  explicit Fd(int f) : fd(f) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { reset(); }
  void reset() {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  int release() {
    int f = fd;
    fd = -1;
    return f;
  }
};

// Both arguments must be empty, since an old descriptor would be overwritten without being closed.
// dup2 clears close-on-exec on its copies, so a child keeps just the ends placed for it.
Result<> makePipe(Fd& r, Fd& w) {
  int p[2];
  if (::pipe2(p, O_CLOEXEC) != 0) return failf("can't make a pipe: {}", std::strerror(errno));
  r.fd = p[0];
  w.fd = p[1];
  ::fcntl(p[1], F_SETPIPE_SZ, kPipeSize);  // best effort: the limit may be lower
  return {};
}

// Lays cmd.env over the inherited environment: with A=1 and B=2 inherited, the overrides A=x and
// B=nullopt leave only A=x.
std::vector<std::string> buildEnv(const Command& cmd) {
  std::map<std::string, std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string_view kv(*e);
    size_t eq = kv.find('=');
    if (eq != std::string_view::npos) env.emplace(std::string(kv.substr(0, eq)), std::string(kv.substr(eq + 1)));
  }
  for (const auto& [k, v] : cmd.env) {
    if (v) env[k] = *v;
    else env.erase(k);
  }
  std::vector<std::string> out;
  for (const auto& [k, v] : env) out.push_back(k + "=" + v);
  return out;
}

// Needs a non-empty argv. The search uses this process's PATH, not one set in cmd.env.
std::string findProgram(const Command& cmd) {
  const std::string& name = cmd.argv[0];
  if (name.find('/') != std::string::npos) return name;
  return lookPath(name);
}

struct Spawned {
  pid_t pid = -1;
};

// Forks and execs; in the child only async-signal-safe calls are made. more[i] becomes
// the child's descriptor 3 + i; none of them may already be one of those numbers.
Result<Spawned> spawn(const Command& cmd, int in, int out, int err, bool detached, const std::vector<int>& more = {}) {
  if (cmd.argv.empty()) return fail("no program to run");
  std::vector<std::string> envs = buildEnv(cmd);
  std::string path = findProgram(cmd);
  if (path.empty()) return failf("exec: \"{}\": executable file not found in $PATH", cmd.argv[0]);
  // These arrays borrow the strings of cmd.argv and envs. They are built before the fork because
  // allocating in the child could hang on a lock that another thread held.
  std::vector<char*> argv, envp;
  for (const auto& a : cmd.argv) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const auto& e : envs) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  Fd errR, errW;  // reports a failed exec back to the parent
  if (auto r = makePipe(errR, errW); !r) return std::unexpected(r.error());
  pid_t parent = ::getpid();
  const char* cwd = cmd.cwd.empty() ? nullptr : cmd.cwd.c_str();

  pid_t pid = ::fork();
  if (pid < 0) return failf("can't start {}: {}", cmd.argv[0], std::strerror(errno));
  if (pid == 0) {
    if (detached) ::setsid();
    else ::setpgid(0, 0);
    // A parent that died before prctl would send no death signal, so its id, taken before the
    // fork, is compared afterwards.
    if (!detached) {
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (::getppid() != parent) ::_exit(127);
    }
    // A signal mask and an ignored SIGPIPE both survive exec, so they are reset for the new
    // program.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::signal(SIGPIPE, SIG_DFL);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    // The standard streams are placed first, because in, out or err may itself have a number that
    // is overwritten here.
    for (size_t i = 0; i < more.size(); ++i) ::dup2(more[i], 3 + int(i));
    if (cwd && ::chdir(cwd) != 0) {
      int e = errno;
      (void)!::write(errW.fd, &e, sizeof e);
      ::_exit(127);
    }
    ::execve(path.c_str(), argv.data(), envp.data());
    int e = errno;
    (void)!::write(errW.fd, &e, sizeof e);
    ::_exit(127);
  }
  if (!detached) ::setpgid(pid, pid);  // also in the parent, so a kill can't miss the group
  // The parent's copy must be closed before the read, or end of file would never come. A
  // successful exec closes the child's copy and the read gives 0; a failed one delivers errno.
  errW.reset();
  int childErr = 0;
  ssize_t n;
  do n = ::read(errR.fd, &childErr, sizeof childErr);
  while (n < 0 && errno == EINTR);
  if (n == static_cast<ssize_t>(sizeof childErr)) {
    ::waitpid(pid, nullptr, 0);
    return failf("can't start {}: {}", cmd.argv[0], std::strerror(childErr));
  }
  return Spawned{pid};
}

int devNull(int flags) { return ::open("/dev/null", flags | O_CLOEXEC); }

// Hands fd to reader, then drains what it left so the child never blocks on a full pipe.
void readAndDrain(int fd, const std::function<void(int fd)>& reader) {
  reader(fd);
  char buf[65536];
  while (readFull(fd, buf, sizeof buf) == sizeof buf) {}
}

}  // namespace

// Returns the first regular file that may be executed. An empty entry means the current folder, so
// "/a::/b" tries /a, then ".", then /b.
std::string lookPath(std::string_view name) {
  if (name.empty()) return {};
  const char* p = std::getenv("PATH");
  std::string_view path = p ? p : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  for (;;) {
    size_t colon = path.find(':', start);
    std::string dir(path.substr(start, colon == std::string_view::npos ? colon : colon - start));
    if (dir.empty()) dir = ".";
    std::string full = dir + "/" + std::string(name);
    struct stat st;
    if (::stat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(full.c_str(), X_OK) == 0) return full;
    if (colon == std::string_view::npos) return {};
    start = colon + 1;
  }
}

// A pipe may give less than asked for, so 10 bytes can arrive as 4 and then 6; an interrupted read
// is tried again.
size_t readFull(int fd, void* buf, size_t n, int* err) {
  auto* p = static_cast<char*>(buf);
  size_t got = 0;
  if (err) *err = 0;
  while (got < n) {
    ssize_t r = ::read(fd, p + got, n - got);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0 && err) *err = errno;
    if (r <= 0) break;
    got += static_cast<size_t>(r);
  }
  return got;
}

bool writeFull(int fd, const void* buf, size_t n) {
  auto* p = static_cast<const char*>(buf);
  while (n > 0) {
    ssize_t w = ::write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

void ignoreSigpipe() { ::signal(SIGPIPE, SIG_IGN); }

void killAll() {
  std::lock_guard lock(liveMu);
  for (pid_t g : live) ::kill(-g, SIGKILL);
}

Result<Exit> run(const Command& cmd, Io io, std::stop_token stop) {
  // Otherwise a feeder writing to a child that has closed its input would end this whole process.
  ignoreSigpipe();
  if (stop.stop_requested()) return fail("cancelled");
  Fd inR, inW, outR, outW, errR, errW;
  if (io.feeder) {
    if (auto r = makePipe(inR, inW); !r) return std::unexpected(r.error());
  } else {
    inR.fd = devNull(O_RDONLY);
  }
  // A reader takes precedence over discardOut. With /dev/null, outR stays empty and no output
  // thread is started.
  if (io.discardOut && !io.reader) {
    outW.fd = devNull(O_WRONLY);
  } else if (auto r = makePipe(outR, outW); !r) {
    return std::unexpected(r.error());
  }
  if (auto r = makePipe(errR, errW); !r) return std::unexpected(r.error());
  // The write ends go above the descriptors they become in the child, so that placing
  // one never closes another.
  const size_t more = io.moreReaders.size();
  std::vector<Fd> moreR(more), moreW(more);
  std::vector<int> moreFds;
  for (size_t i = 0; i < more; ++i) {
    Fd w;
    if (auto r = makePipe(moreR[i], w); !r) return std::unexpected(r.error());
    // With two further outputs the copy gets number 5 or higher, clear of the 3 and 4 used in the
    // child.
    moreW[i].fd = ::fcntl(w.fd, F_DUPFD_CLOEXEC, 3 + int(more));
    if (moreW[i].fd < 0) return failf("can't make a pipe: {}", std::strerror(errno));
    moreFds.push_back(moreW[i].fd);
  }

  // Spawn and record the group under one lock so killAll never misses a child.
  Result<Spawned> sp;
  {
    std::lock_guard lock(liveMu);
    sp = spawn(cmd, inR.fd, outW.fd, errW.fd, false, moreFds);
    if (sp) live.insert(sp->pid);
  }
  if (!sp) return std::unexpected(sp.error());
  pid_t pid = sp->pid;
  // While the parent held these write ends, its readers would never reach end of file.
  inR.reset();
  outW.reset();
  errW.reset();
  for (Fd& w : moreW) w.reset();

  bool cancelled = false;
  std::mutex killMu;
  bool reaped = false;
  // Runs on the thread that requests the stop, or right here if that has already happened. Once
  // reaped is set it just records the cancel.
  std::stop_callback onStop(stop, [&] {
    std::lock_guard lock(killMu);
    cancelled = true;
    if (!reaped) ::kill(-pid, SIGKILL);
  });

  Exit result;
  std::thread feeder, reader, pump;
  if (io.feeder) {
    // The thread takes over the write end, and closing it gives the child its end of input.
    feeder = std::thread([&, fd = inW.release()] {
      io.feeder(fd);
      ::close(fd);
    });
  }
  std::vector<std::thread> moreThreads;
  for (size_t i = 0; i < more; ++i) moreThreads.emplace_back([&, i] { readAndDrain(moreR[i].fd, io.moreReaders[i]); });
  if (outR.fd >= 0) {
    reader = std::thread([&] {
      if (io.reader) {
        readAndDrain(outR.fd, io.reader);
      } else {
        char buf[65536];
        ssize_t n;
        while ((n = ::read(outR.fd, buf, sizeof buf)) != 0) {
          if (n < 0) {
            if (errno == EINTR) continue;
            break;
          }
          if (!io.discardOut) result.out.append(buf, static_cast<size_t>(n));
        }
      }
    });
  }
  // Standard error is read even without onStderr, so a child that writes a lot can't block on a
  // full pipe.
  pump = std::thread([&] {
    char buf[8192];
    ssize_t n;
    while ((n = ::read(errR.fd, buf, sizeof buf)) != 0) {
      if (n < 0) {
        if (errno == EINTR) continue;
        break;
      }
      if (io.onStderr) io.onStderr(std::string_view(buf, static_cast<size_t>(n)));
    }
  });

  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
  {
    std::lock_guard lock(killMu);
    reaped = true;
  }
  // Grandchildren may still hold the pipes: end the whole group before joining.
  ::kill(-pid, SIGKILL);
  {
    std::lock_guard lock(liveMu);
    live.erase(pid);
  }
  // The threads refer to result, io and the pipes, so all of them must end before this function
  // returns.
  if (reader.joinable()) reader.join();
  for (std::thread& t : moreThreads) t.join();
  pump.join();
  if (feeder.joinable()) feeder.join();

  {
    // A cancel wins over the exit status, even when it arrived after the child had ended.
    std::lock_guard lock(killMu);
    if (cancelled) return fail("cancelled");
  }
  if (WIFEXITED(status)) {
    result.code = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    // SIGKILL is 9, which gives the code 137.
    result.signal = WTERMSIG(status);
    result.code = 128 + result.signal;
  }
  return result;
}

Result<> start(const Command& cmd) {
  Fd in(devNull(O_RDONLY)), out(devNull(O_WRONLY));
  auto sp = spawn(cmd, in.fd, out.fd, out.fd, true);
  if (!sp) return std::unexpected(sp.error());
  // Waiting here keeps the ended child from staying a zombie while this process runs.
  std::thread([pid = sp->pid] {
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {}
  }).detach();
  return {};
}

// Signal 0 only tests for existence, and EPERM means the process exists but may not be signalled.
// Ids of 0 and below are refused because kill would take them as groups.
bool alive(int pid) { return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM); }

}  // namespace core::proc

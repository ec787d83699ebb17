/*
 * Runs a child process on a thread of its own and lets the caller write its standard input
 * directly. start() blocks until the feeder has published the descriptor or the run has ended,
 * with mu_ and cv_ carrying that handover. write() then uses the descriptor until closeInput()
 * lets the feeder return, and wait() joins the thread before it reads the result.
 */
#include "design/fed_process.h"

#include <cstring>

#include <fmt/format.h>

#include "core/text.h"
#include "media/ffmpeg.h"

namespace design {

core::Result<std::unique_ptr<fedProcess>> fedProcess::start(core::proc::Command cmd, std::stop_token stop) {
  std::unique_ptr<fedProcess> p(new fedProcess);
  fedProcess* self = p.get();
  // If stop was already requested, the callback runs right here, so kill_ is set before the thread
  // starts.
  p->onStop_.emplace(stop, [self] { self->kill_.request_stop(); });
  p->thread_ = std::thread([self, cmd = std::move(cmd)] {
    core::proc::Io io;
    io.discardOut = true;
    io.onStderr = [self](std::string_view s) {
      std::lock_guard lock(self->mu_);
      self->errors_.append(s);
    };
    // Hands the input to the caller and holds it open until closeInput().
    io.feeder = [self](int fd) {
      std::unique_lock lock(self->mu_);
      self->fd_ = fd;
      self->opened_ = true;
      self->cv_.notify_all();
      // Waiting releases mu_, which write() and closeInput() need while the feeder keeps the
      // descriptor open.
      self->cv_.wait(lock, [self] { return self->closing_; });
      self->fd_ = -1;
    };
    auto r = core::proc::run(cmd, std::move(io), self->kill_.get_token());
    std::lock_guard lock(self->mu_);
    self->end_ = std::move(r);
    self->cv_.notify_all();
  });
  std::unique_lock lock(p->mu_);
  p->cv_.wait(lock, [self] { return self->opened_ || self->end_; });
  if (!p->opened_) {
    auto err = p->end_->error();
    lock.unlock();
    p->thread_.join();
    return std::unexpected(err);
  }
  lock.unlock();
  return p;
}

fedProcess::~fedProcess() {
  kill();
  (void)wait();
}

core::Result<> fedProcess::write(const void* p, size_t n) {
  int fd;
  {
    // Only the descriptor is read under mu_. The write itself may block on a full pipe, and
    // onStderr needs mu_ meanwhile to take the child's output.
    std::lock_guard lock(mu_);
    fd = closing_ ? -1 : fd_;
  }
  if (fd < 0) return core::fail("write to ffmpeg: the input is closed");
  media::ByteWriter w(fd);
  return w.Write(p, n);
}

void fedProcess::closeInput() {
  std::lock_guard lock(mu_);
  closing_ = true;
  cv_.notify_all();
}

core::Result<core::proc::Exit> fedProcess::wait() {
  closeInput();
  std::lock_guard join(waitMu_);
  // Joined without holding mu_, because the thread takes mu_ to store end_ before it finishes.
  if (thread_.joinable()) thread_.join();
  std::lock_guard lock(mu_);
  return *end_;
}

std::string fedProcess::errors() const {
  std::lock_guard lock(mu_);
  return errors_;
}

std::string exitText(const core::proc::Exit& e) {
  if (e.signal) return fmt::format("signal: {}", ::strsignal(e.signal));
  return fmt::format("exit status {}", e.code);
}

std::string lastLine(const std::string& errors, const std::string& why) {
  auto lines = core::splitLines(core::jsTrim(errors));
  for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
    if (std::string_view l = core::jsTrim(*it); !l.empty()) return std::string(l);
  }
  return why;
}

}  // namespace design

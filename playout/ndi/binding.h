// The NDI binding: the runtime found and loaded when first needed, the sources made
// through it, and the frame-rate fraction it is given.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "playout/ndi/error.h"
#include "playout/ndi/runtime.h"
#include "playout/ndi_binding.h"

namespace playout::ndi {

inline constexpr uint32_t kBGRX = fourCC("BGRX");

// One NDI source, sending BGRX frames. Every call is serialised by its own mutex; after
// Close every call does nothing.
class Sender : public ndiSender {
 public:
  Sender(const entryPoints& fn, void* h) : fn_(fn), h_(h) {}
  ~Sender() override { Close(); }
  Sender(const Sender&) = delete;
  Sender& operator=(const Sender&) = delete;

  // Sends one frame, passing the bytes without a copy; returns when the runtime is done
  // with them. Does nothing for a frame shorter than h × stride bytes or a width or
  // height of 0 or less.
  void Send(std::span<const uint8_t> frame, int w, int h, int stride, double fps) override;
  // Returns how many receivers are connected, without waiting; 0 once closed.
  int64_t Connections() override;
  // Returns the full source name that receivers see; empty once closed or when the
  // runtime gives none.
  std::string Name() override;
  // Destroys the source; later calls do nothing.
  void Close() override;

 private:
  std::mutex mu_;
  const entryPoints& fn_;
  void* h_;
};

// A runtime looked for in a search list: loaded at most once, then kept for good. The
// process has one (systemNDI); tests make their own.
class Runtime : public ndiBinding {
 public:
  using searchList = std::function<std::vector<std::string>()>;
  explicit Runtime(searchList paths);

  // Returns the version of the loaded runtime, loading it first from the first path of
  // the search list that loads; a failure keeps the candidate's error as its cause. A
  // failed search is not remembered.
  Result<std::string> find();
  // Loads the runtime if needed and creates one source under name.
  Result<std::shared_ptr<Sender>> source(const std::string& name);

  // find and source with their messages only.
  core::Result<std::string> Load() override;
  core::Result<std::shared_ptr<ndiSender>> NewSender(const std::string& name) override;

 private:
  const searchList paths_;
  std::mutex mu_;  // the load mutex; no other lock is taken under it
  std::optional<library> lib_;
};

// Returns the frame rate as the fraction NDI is given: the NTSC rates as N×1000/1001,
// others in thousandths; 0 or less, or not a number, counts as 50.
std::pair<int, int> Rate(double fps);

}  // namespace playout::ndi

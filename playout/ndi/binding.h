// The NDI binding: the runtime found and loaded when first needed, the sources made
// through it, and the frame-rate fraction it is given.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "playout/ndi/error.h"
#include "playout/ndi/runtime.h"

namespace playout::ndi {

inline constexpr uint32_t kBGRX = fourCC("BGRX");

// One NDI source. Every call is serialised by its own mutex; after Close every call
// does nothing.
class Sender {
 public:
  Sender(const entryPoints& fn, void* h) : fn_(fn), h_(h) {}
  ~Sender() { Close(); }
  Sender(const Sender&) = delete;
  Sender& operator=(const Sender&) = delete;

  // Sends one frame, passing the bytes without a copy; returns when the runtime is done
  // with them. Does nothing for a frame shorter than height × stride bytes or a width or
  // height of 0 or less.
  void Send(std::span<const uint8_t> frame, int width, int height, int stride, uint32_t fourCC, double fps);
  // Returns how many receivers are connected, without waiting; 0 once closed.
  int Connections();
  // Returns the full source name that receivers see; empty once closed or when the
  // runtime gives none.
  std::string Name();
  // Destroys the source; later calls do nothing.
  void Close();

 private:
  std::mutex mu_;
  const entryPoints& fn_;
  void* h_;
};

// A runtime as found by a search: loaded at most once, kept for good. The program has
// one (theRuntime); tests make their own.
class Runtime {
 public:
  // Returns the version of the loaded runtime, loading it first from the first of paths
  // that loads. A failed search is not remembered.
  Result<std::string> load(const std::vector<std::string>& paths);
  // Loads the runtime if needed and creates one source under name.
  Result<std::unique_ptr<Sender>> newSender(std::string_view name, const std::vector<std::string>& paths);

 private:
  std::mutex mu_;  // the load mutex; takes no other lock
  std::optional<library> lib_;
};

// Returns the process's runtime.
Runtime& theRuntime();

// Makes sure the process's runtime is loaded from the search list; returns its version.
Result<std::string> Load();

// Creates one NDI source under name through the process's runtime.
Result<std::unique_ptr<Sender>> NewSender(std::string_view name);

// Returns the frame rate as the fraction NDI is given: the NTSC rates as N×1000/1001,
// others in thousandths; 0 or less, or not a number, counts as 50.
std::pair<int, int> Rate(double fps);

}  // namespace playout::ndi

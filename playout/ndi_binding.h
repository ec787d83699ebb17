// The NDI binding as the sender and the send route use it: the runtime, loaded once on
// first need, and NDI sources that publish the sender's frames.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "core/result.h"
#include "playout/frame_sink.h"

namespace playout {

// The binding's answer when no runtime file was found anywhere.
inline constexpr const char* kNDIMissing = "the NDI Runtime isn't installed on this computer";

// One NDI source. Send, Connections, Name and Close are serialised by the sender's own
// lock; after Close every call does nothing (Connections 0, Name empty).
class ndiSender {
 public:
  virtual ~ndiSender() = default;
  // Sends one frame of rows of stride bytes as FourCC "BGRX" at fps (0 or less: 50); does
  // nothing when bytes hold fewer than h × stride or w or h is 0 or less. Returns when
  // the runtime is done with the bytes.
  virtual void Send(std::span<const std::uint8_t> bytes, int w, int h, int stride, double fps) = 0;
  // Returns the receivers connected now, without waiting.
  virtual int64_t Connections() = 0;
  // Returns the full source name as receivers see it.
  virtual std::string Name() = 0;
  virtual void Close() = 0;
};

class ndiBinding {
 public:
  virtual ~ndiBinding() = default;
  // Returns the runtime's version text, loading it when not loaded yet (a failed search
  // is not remembered); fails with kNDIMissing or the binding's other messages, all
  // lower-case at the start. Takes only the binding's own load mutex.
  virtual core::Result<std::string> Load() = 0;
  // Loads the runtime when needed and makes one source under name.
  virtual core::Result<std::shared_ptr<ndiSender>> NewSender(const std::string& name) = 0;
};

// The process's binding.
ndiBinding& systemNDI();

// The "ndi" frame output over one source.
class ndiSink : public frameSink {
 public:
  explicit ndiSink(std::shared_ptr<ndiSender> s) : s(std::move(s)) {}
  void close() override { s->Close(); }
  void send(std::span<const std::uint8_t> frame, int w, int h, double fps) override {
    s->Send(frame, w, h, w * 4, fps);
  }
  int64_t watchers() override { return s->Connections(); }

  const std::shared_ptr<ndiSender> s;
};

}  // namespace playout

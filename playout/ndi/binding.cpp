/*
 * Finds and loads the NDI runtime on first use, then makes sources that send frames through its
 * entry points. A search walks the candidate paths under the load mutex and keeps the first
 * library that opens; creating a source always goes through that search first. Each source has its
 * own mutex, held during its runtime calls, so closing can't pull the handle from under a frame
 * being sent.
 */
#include "playout/ndi/binding.h"

#include <cmath>
#include <filesystem>
#include <limits>
#include <list>

#include <fmt/format.h>

namespace playout::ndi {

namespace {

// The runtime may keep the name pointer it was given, so every name stays for good.
const char* keptName(const std::string& name) {
  static std::mutex mu;
  // List nodes don't move as the list grows, so earlier pointers stay valid; the list is never
  // deleted, so they also last through process exit.
  static auto* names = new std::list<std::string>;
  std::lock_guard lock(mu);
  return names->emplace_back(name).c_str();
}

// Only absolute paths can be ruled out here; a relative name is left for the loader to resolve.
bool absentFile(const std::string& path) {
  std::error_code ec;
  return std::filesystem::path(path).is_absolute() && !std::filesystem::exists(path, ec);
}

}  // namespace

void Sender::Send(std::span<const uint8_t> frame, int w, int h, int stride, double fps) {
  // The signs are tested first because a negative value cast to size_t would become huge.
  if (w <= 0 || h <= 0 || stride <= 0 || frame.size() < size_t(h) * size_t(stride)) return;
  auto [n, d] = Rate(fps);
  std::lock_guard lock(mu_);
  if (!h_) return;
  videoFrame f{
      .xres = w,
      .yres = h,
      .FourCC = kBGRX,
      .frame_rate_N = n,
      .frame_rate_D = d,
      .picture_aspect_ratio = float(w) / float(h),
      .frame_format_type = 1,
      .timecode = std::numeric_limits<int64_t>::max(),  // the runtime makes the timecode
      .p_data = frame.data(),
      .line_stride_in_bytes = stride,
      .p_metadata = nullptr,
      .timestamp = 0,
  };
  fn_.send_send_video_v2(h_, &f);
}

int64_t Sender::Connections() {
  std::lock_guard lock(mu_);
  return h_ ? fn_.send_get_no_connections(h_, 0) : 0;
}

std::string Sender::Name() {
  std::lock_guard lock(mu_);
  if (!h_) return "";
  const sourceName* s = fn_.send_get_source_name(h_);
  return s && s->p_ndi_name ? s->p_ndi_name : "";
}

void Sender::Close() {
  std::lock_guard lock(mu_);
  if (!h_) return;
  fn_.send_destroy(h_);
  // The null handle makes a second Close, and the one in the destructor, do nothing.
  h_ = nullptr;
}

Runtime::Runtime(searchList paths) : paths_(std::move(paths)) {}

Result<std::string> Runtime::find() {
  // Held for the whole search, so two threads can't both load a runtime.
  std::lock_guard lock(mu_);
  if (lib_) return lib_->version;
  std::optional<std::pair<std::string, Error>> first;
  for (const auto& path : paths_()) {
    if (absentFile(path)) continue;
    auto lib = open(path);
    if (lib) {
      lib_ = std::move(*lib);
      return lib_->version;
    }
    // Read before the error is moved into first on the next line. A runtime that refuses to start
    // ends the search; other failures let it go on.
    bool stop = is(lib.error(), errNoStart);
    if (!first) first.emplace(path, std::move(lib.error()));
    if (stop) break;
  }
  if (!first) return std::unexpected(Error(errNotInstalled));
  Error e(fmt::format("couldn't open the NDI Runtime ({}): {}", first->first, first->second.message));
  e.cause = std::make_shared<const Error>(std::move(first->second));
  return std::unexpected(std::move(e));
}

Result<std::shared_ptr<Sender>> Runtime::source(const std::string& name) {
  if (auto v = find(); !v) return std::unexpected(std::move(v.error()));
  // Loaded for good: the entry points no longer change.
  sendCreate settings{
      .p_ndi_name = keptName(name),
      .p_groups = nullptr,
      .clock_video = false,  // the sender's own clock paces the frames
      .clock_audio = false,
  };
  void* h = lib_->fn.send_create(&settings);
  if (!h) return std::unexpected(Error(errNoSource));
  // The sender refers to lib_->fn rather than copying it, so this Runtime must outlive it.
  return std::make_shared<Sender>(lib_->fn, h);
}

core::Result<std::string> Runtime::Load() {
  auto v = find();
  if (!v) return std::unexpected(std::move(v.error()));
  return std::move(*v);
}

core::Result<std::shared_ptr<ndiSender>> Runtime::NewSender(const std::string& name) {
  auto s = source(name);
  if (!s) return std::unexpected(std::move(s.error()));
  return std::move(*s);
}

std::pair<int, int> Rate(double fps) {
  // Written as a negation so that NaN also falls back to 50.
  if (!(fps > 0)) fps = 50;
  for (int b : {24, 30, 48, 60, 120}) {
    // 59.94 is within 0.005 of 60000/1001 and becomes {60000, 1001}; a plain 60 is 0.06 away and
    // stays {60000, 1000}.
    if (std::abs(fps - b * 1000.0 / 1001.0) < 0.005) return {b * 1000, 1001};
  }
  return {int(std::lround(fps * 1000)), 1000};
}

}  // namespace playout::ndi

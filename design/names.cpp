/*
 * Turns one request into a finished clip of names sliding over a background. The request is read,
 * its pieces are joined into a strip, the background is checked against the strip's height, and
 * the plan then gives the frame count and the strip's place in each frame. Frames are drawn one at
 * a time as the pipe asks for them, into a staged file that is committed only on success. The
 * build lasts as long as its request, so progress and cancel reach it from other requests through
 * the fields under the mutex.
 */
#include "design/names.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>

#include "app/diag.h"
#include "core/fs.h"
#include "core/text.h"
#include "design/build.h"
#include "design/folders.h"
#include "design/frame_pipe.h"
#include "design/names_plan.h"
#include "design/names_request.h"
#include "design/staged_clip.h"
#include "design/stall_limit.h"
#include "media/level.h"
#include "media/png.h"
#include "media/probe.h"
#include "media/scroll.h"
#include "screens/safename.h"

namespace design {

namespace {

namespace stdfs = std::filesystem;
using namespace std::chrono_literals;

constexpr auto kNamesLimit = 4h;
constexpr int64_t kMinWindow = 16, kMaxWindow = 32768;
constexpr int64_t kMaxH264Width = 16384;  // wider boards get PNG-coded frames
constexpr std::string_view kAlreadyBuilding = "a names clip is already being built";
constexpr std::string_view kNoBackground = "the background didn't come through";

}  // namespace

std::vector<std::string> namesOutputArgs(int64_t window, const std::string& path) {
  // A window of exactly 16384 px still takes the H.264 branch; 16386, the next even width, gets
  // PNG-coded frames.
  if (window > kMaxH264Width) return pngMovArgs(path);
  return rgbMovArgs({"-c:v", "libx264rgb", "-crf", "4", "-preset", "veryfast", "-g", "250"}, path);
}

namespace {

// The background as packed RGB, exactly window × height.
core::Result<rgbTile> namesBackground(const std::string& png, int64_t window, int64_t height) {
  auto [w, h] = pngHeaderSize(png);
  // The size is read from the header alone, so a picture that doesn't fit is refused before the
  // cost of decoding it.
  if (window % 2 != 0 || window < kMinWindow || window > kMaxWindow || int64_t(w) != window || int64_t(h) != height) {
    return core::fail(std::string(kNoBackground));
  }
  auto pic = media::decodePNG(png);
  // The decoded size has to match as well: fillNames copies a whole frame's bytes from this
  // picture without checking its length.
  if (!pic || pic->W != window || pic->H != height) return core::fail(std::string(kNoBackground));
  // Multiplying by alpha first makes translucent pixels look as they would over black once the
  // alpha is dropped.
  premultiply(*pic);
  return dropAlpha(*pic);
}

}  // namespace

core::json::Value namesCrawl::namesProgress() {
  std::lock_guard lock(mu_);
  return core::json::Writer().put("running", running_).put("done", done_).done();
}

core::json::Value namesCrawl::namesCancel() {
  std::lock_guard lock(mu_);
  // Called under the lock because cancel_ refers to locals of designNames. The build clears it
  // under the same lock before those locals go away, so it can't run too late.
  if (cancel_) cancel_();
  return core::json::Value::object();
}

core::Result<core::json::Value> namesCrawl::designNames(const app::Request& req) {
  // Refused before the body is read: it may be half a gigabyte.
  {
    std::lock_guard lock(mu_);
    if (running_) return core::fail(std::string(kAlreadyBuilding));
  }
  auto body = req.body(kNamesBodyLimit);
  if (!body) return std::unexpected(body.error());
  auto b = readNamesBuild(*body);
  // What the build needs now lives in b. Swapping with an empty temporary gives the body's memory
  // back, which clear() need not do.
  std::string().swap(*body);
  if (!b) return std::unexpected(b.error());
  if (a_.jobRunning()) return core::fail("files are still being made; build the names when they're done");

  auto strip = joinStrip(b->chunks);
  std::vector<std::string>().swap(b->chunks);
  if (!strip) return std::unexpected(strip.error());
  auto background = namesBackground(b->background, b->window, strip->h);
  std::string().swap(b->background);
  if (!background) return std::unexpected(background.error());
  auto plan = planNames(strip->w, b->window, b->loop, b->speed);
  if (!plan) return std::unexpected(plan.error());

  std::stop_source limitStop;
  // The time limit is given the same stop source, so a stop alone doesn't tell who asked for it.
  // This flag marks a cancel, which is answered as one and not as an error.
  std::atomic<bool> cancelled{false};
  {
    std::lock_guard lock(mu_);
    // Asked again because the lock was free while the body was read, and two requests may both
    // have passed the first check. Testing and claiming under one lock lets just one go on.
    if (running_) return core::fail(std::string(kAlreadyBuilding));
    running_ = true;
    done_ = 0;
    cancel_ = [&] {
      cancelled = true;
      limitStop.request_stop();
    };
  }
  stallLimit limit(limitStop, kNamesLimit, kNamesLimit);
  // Frees the slot on every way out below. It is declared after the locals that cancel_ captures,
  // so it is destroyed before them.
  struct idle {
    namesCrawl& n;
    ~idle() {
      std::lock_guard lock(n.mu_);
      n.running_ = false;
      n.cancel_ = nullptr;
    }
  } ending{*this};

  const std::string name = [&] {
    std::string n = screens::safeName(b->name);
    return n.empty() ? std::string("Names") : n;
  }();
  auto parent = chosenFolder(b->folder);
  if (!parent) return std::unexpected(parent.error());
  const stdfs::path folder = stdfs::path(*parent) / name;
  if (auto r = makeFolder(folder.string()); !r) return std::unexpected(r.error());
  // The design and the list of names are extras beside the clip: their write results are dropped,
  // so a failure here doesn't stop the build.
  if (!b->design.empty()) (void)core::fs::atomicWrite(folder / (name + ".ribbon.json"), b->design);
  if (!b->names.empty()) {
    std::string list;
    for (const auto& n : b->names) list += n + "\r\n";
    (void)core::fs::atomicWrite(folder / (name + "_names.txt"), list);
  }

  const stdfs::path out = folder / (name + "_names.mov");
  app::logf(app::kStep, "Designer: making a {} names clip of {} ({} names, strip {} px, {} × {}, {:.0f} px/s, {})",
            fmtMinutes(double(plan->seconds)), name, b->names.size(), strip->w, plan->window, strip->h, plan->speed,
            plan->loop ? "looping" : "once through");
  const auto began = std::chrono::steady_clock::now();
  // Written under a temporary name, so a cancel, a failure or a crash leaves no half
  // clip and no earlier clip of the name is lost.
  stagedClip staged(out.string());
  const auto args = namesOutputArgs(plan->window, staged.temp());
  auto made = pipeFramesTo(
      limitStop.get_token(), a_.ffmpeg, int(plan->window), int(strip->h), plan->frames,
      [&](int64_t i, std::vector<uint8_t>& frame) {
        fillNames(frame, background->Pix, *strip, plan->window, plan->offset(i), plan->loop);
        // Progress is stored on every 25th frame, which keeps the lock out of most frames. With
        // 150 frames the last value is 125 ÷ 150, about 0.83; it doesn't reach 1 while frames are
        // drawn.
        if (i % 25 == 0) {
          std::lock_guard lock(mu_);
          done_ = double(i) / double(plan->frames);
        }
      },
      args);
  // Asked before the result, so a stop caused by cancel isn't reported as a failure. A cancel that
  // lands after the last frame also returns here, with nothing committed.
  if (cancelled) return core::json::Writer().put("cancelled", true).done();
  if (made) made = staged.commit();
  if (!made) return core::failf("couldn't make the names clip: {}", made.error().message);
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  app::logf(app::kOk, "✓ {} ({}, {})", out.filename().string(), app::humanSize(out),
            core::goDuration(std::round(took * 10) / 10));

  auto info = media::Probe(a_.ffmpeg, out.string());
  if (!info) return std::unexpected(info.error());
  const media::ScrollInfo scroll{
      .Scrolling = true, .Direction = "left", .Speed = plan->speed, .Seamless = plan->loop, .Share = 1};
  // The top left pixel stands for the whole background in the answer, written as #RRGGBB.
  const uint8_t* corner = background->Pix.data();
  return core::json::Writer()
      .put("background", fmt::format("#{:02X}{:02X}{:02X}", corner[0], corner[1], corner[2]))
      .put("crawl", true)
      .put("design", true)
      .put("edgePad", true)
      .put("folder", folder.string())
      .put("info", *info)
      .put("length", plan->seconds)
      .put("level", media::LevelInfo{})
      .put("scroll", scroll)
      .put("speed", plan->speed)
      .done();
}

}  // namespace design

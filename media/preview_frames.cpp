/*
 * Makes still preview pages by grabbing one source frame per item through ffmpeg and pasting the
 * results onto drawn pages. previewStill first brings the requested time into the source's length,
 * then runs ribbonFrame for the items in parallel and waits for all of them. Only then does it
 * build the pages one by one, scale the ribbons into their rectangles and encode each page. The
 * items must have been laid out before, as Scale, Page and Y steer the drawing.
 */
#include "media/preview_frames.h"

#include <chrono>
#include <cmath>
#include <semaphore>
#include <thread>

#include <fmt/format.h>

#include "app/diag.h"
#include "core/proc.h"
#include "core/text.h"
#include "media/png.h"
#include "media/smart_plan.h"
#include "media/smart_render.h"
#include "media/tile.h"

namespace media {

namespace {

constexpr std::string_view kExactScale = "accurate_rnd+full_chroma_int+full_chroma_inp";
constexpr int kGrabsAtOnce = 3;

std::string seconds3(double t) { return fmt::format("{:.3f}", t); }

// Pastes an item's frame into its rectangles: shrunk to the shown size, and shrunk
// again to the strip's size for the overview strip.
void pasteItem(rgbaImage& img, const previewItem& it, const std::vector<uint8_t>& frame) {
  const pvGeometry g = it.geometry();
  const std::vector<uint8_t> shown = shrinkRGB(frame, it.Size.W, it.Size.H, g.W, g.H);
  const auto [strip, rows] = it.rects();
  if (strip) {
    // The strip is made from the already shrunk ribbon, not from the full frame.
    const std::vector<uint8_t> small = shrinkRGB(shown, g.W, g.H, strip->W, strip->H);
    pasteRGB(img, small, strip->W, 0, strip->W, strip->H, strip->X, strip->Y);
  }
  // Each row shows the next stretch of the same ribbon, starting at its SrcX.
  for (const pvRect& r : rows) pasteRGB(img, shown, g.W, r.SrcX, r.W, r.H, r.X, r.Y);
}

}  // namespace

std::string stripExt(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  const size_t dot = path.rfind('.');
  // A dot before the last slash belongs to a folder: "/a.b/clip" stays whole, while "clip.tar.mov"
  // becomes "clip.tar".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path;
  return path.substr(0, dot);
}

core::Result<std::vector<uint8_t>> grabRGB(const std::string& ffmpeg, const std::vector<std::string>& args,
                                           size_t want) {
  core::proc::Command cmd{{ffmpeg, "-hide_banner", "-nostdin", "-v", "error"}};
  cmd.argv.insert(cmd.argv.end(), args.begin(), args.end());
  app::limitedBuf errOut;
  auto run = core::proc::run(cmd, {.onStderr = [&](std::string_view s) { errOut.Write(s); }});
  // ffmpeg can end with status 0 without writing a frame, for example after a seek past the end,
  // so the byte count is checked too. Bytes beyond want are dropped.
  if (run && run->ok() && run->out.size() >= want) {
    const auto* p = reinterpret_cast<const uint8_t*>(run->out.data());
    return std::vector<uint8_t>(p, p + want);
  }
  std::string why = !run               ? run.error().message
                    : run->signal != 0 ? fmt::format("signal {}", run->signal)
                    : run->code != 0   ? fmt::format("exit status {}", run->code)
                                       : "no frame";
  return core::failf("couldn't read a frame: {} {}", why, core::jsTrim(errOut.String()));
}

core::Result<std::vector<uint8_t>> ribbonFrame(const app::app& a, const VideoInfo& src, double t,
                                               const previewItem& it) {
  const std::string at = seconds3(t);
  // Smart mode has ffmpeg deliver only the scaled source, SrcW wide, and the plan's renderer
  // widens or narrows it to OutW. The other modes are composed by ffmpeg's filters alone.
  if (it.Mode == screens::FitMode::Smart) {
    auto plan = smartPlanFor(a, src, it.Size, it.opt);
    if (!plan) return std::unexpected(plan.error());
    const SmartPlan& p = **plan;
    auto frame = grabRGB(a.ffmpeg,
                         {"-ss", at, "-i", ffmpegInput(src.Path), "-frames:v", "1", "-an", "-vf",
                          fmt::format("scale={}:{}:flags=bicubic+{},format=rgb24", p.SrcW, p.H, kExactScale), "-f",
                          "rawvideo", "pipe:1"},
                         size_t(p.SrcW) * p.H * 3);
    if (!frame) return frame;
    std::vector<uint8_t> out(size_t(p.OutW) * p.H * 3);
    renderSmartFrame(p, frame->data(), out.data(), t);
    return out;
  }
  // Works on a copy, so the item keeps its own frame rate.
  screens::Options opt = it.opt;
  opt.FPS = 0;
  // The added filter reads from [pre], so the graph from FilterGraph has to end in a pad of that
  // name.
  const std::string graph =
      FilterGraph(src, it.Size, opt) +
      fmt::format(";[pre]scale=in_color_matrix=bt601:in_range=tv:flags=bicubic+{},format=rgb24[o]", kExactScale);
  return grabRGB(a.ffmpeg,
                 {"-ss", at, "-i", ffmpegInput(src.Path), "-filter_complex", graph, "-map", "[o]", "-frames:v", "1",
                  "-f", "rawvideo", "pipe:1"},
                 size_t(it.Size.W) * it.Size.H * 3);
}

double pvGrabTime(const VideoInfo& src, double at) {
  if (src.Duration <= 0.1) return at;
  // A request past the end shows where a looped source would be.
  const double t = std::fmod(at, src.Duration);
  // Stays one frame and 20 ms before the end, where a frame can still be read. With 10 s at 25 fps
  // the limit is 9.94: a request for 23 s wraps to 3, and 9.99 is pulled back to 9.94. A rate
  // below 1 counts as 1, which also avoids dividing by zero.
  const double limit = src.Duration - 1 / std::max(src.FPS, 1.0) - 0.02;
  return t > limit ? std::max(0.0, limit) : t;
}

core::Result<std::vector<std::string>> previewStill(const app::app& a, const VideoInfo& src,
                                                    const std::vector<previewItem>& items, int64_t pages, double at) {
  const double t = pvGrabTime(src, at);

  const auto began = std::chrono::steady_clock::now();
  struct logOnReturn {
    double at;
    size_t items;
    int64_t pages;
    std::chrono::steady_clock::time_point began;
    // Logging in the destructor covers the error returns as well as the normal one.
    ~logOnReturn() {
      const auto ms =
          std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began).count();
      app::logf(app::kInfo, "Preview at {:.1f} s: {} ribbon{} on {} frame{} ({} ms)", at, items, items == 1 ? "" : "s",
                pages, pages == 1 ? "" : "s", ms);
    }
  } logLine{at, items.size(), pages, began};

  // Sized before the threads start; each task writes only its own element, so no lock is needed.
  std::vector<core::Result<std::vector<uint8_t>>> frames(items.size());
  {
    // Declared before the tasks, so it is destroyed after they have joined at the end of this
    // block.
    std::counting_semaphore<kGrabsAtOnce> slots(kGrabsAtOnce);
    auto grab = [&](const previewItem& it, double when) -> core::Result<std::vector<uint8_t>> {
      slots.acquire();
      core::Result<std::vector<uint8_t>> r;
      // An exception leaving a thread would end the program, and one passing release would lose a
      // slot for good. Turning it into an error prevents both.
      try {
        r = ribbonFrame(a, src, when, it);
      } catch (const std::exception& e) { r = core::fail(e.what()); }
      slots.release();
      return r;
    };
    std::vector<std::jthread> tasks;
    tasks.reserve(items.size());
    for (size_t i = 0; i < items.size(); ++i)
      tasks.emplace_back([&, i] {
        frames[i] = grab(items[i], t);
        // A frame that can't be read at t is replaced by the first one. The slot was given back in
        // between, so the second try queues again.
        if (!frames[i] && t > 0) frames[i] = grab(items[i], 0);
      });
  }
  // The threads have joined, so all results are final. One failed item fails the whole preview,
  // and the first in item order gives the message.
  for (const auto& f : frames)
    if (!f) return std::unexpected(f.error());

  // The note shows the time asked for, even when pvGrabTime chose another.
  const std::string title = stripExt(src.Name), note = fmt::format("at {:.1f} s", at);
  std::vector<std::string> out;
  for (int64_t p = 0; p < pages; ++p) {
    rgbaImage img = previewBase(items, p, pages, title, note);
    for (size_t i = 0; i < items.size(); ++i) {
      if (items[i].Page != p) continue;
      pasteItem(img, items[i], *frames[i]);
      // An item is on one page only, so its frame is released right after pasting to keep memory
      // down while later pages are made.
      frames[i]->clear();
      frames[i]->shrink_to_fit();
    }
    auto png = encodePNG(img.Pix.data(), img.W, img.H, PNGSpeed::Fastest);
    if (!png) return std::unexpected(png.error());
    out.push_back(std::move(*png));
  }
  return out;
}

}  // namespace media

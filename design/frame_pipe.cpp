/*
 * Feeds raw RGB frames to an ffmpeg process and turns its end into one result. pipeFrames adds the
 * PNG-in-MOV output arguments and hands over to pipeFramesTo, which starts the process, fills and
 * writes frames in turn, then waits for the exit.
 */
#include "design/frame_pipe.h"

#include "app/diag.h"
#include "core/text.h"
#include "design/fed_process.h"
#include "media/ffmpeg_args.h"
#include "media/madewith.h"
#include "media/probe.h"

namespace design {

core::Result<> pipeFramesTo(std::stop_token stop, const std::string& ffmpeg, int w, int h, int64_t count,
                            const frameFiller& fill, const std::vector<std::string>& out) {
  std::vector<std::string> args = media::rawFrameInput("rgb24", w, h, kDesignFPS);
  args.insert(args.end(), out.begin(), out.end());
  app::logf(app::kCmd, app::cmdLine(ffmpeg, args));

  core::proc::Command cmd{{ffmpeg}};
  cmd.argv.insert(cmd.argv.end(), args.begin(), args.end());
  auto proc = fedProcess::start(std::move(cmd), stop);
  if (!proc) return std::unexpected(proc.error());

  // One buffer serves the whole clip, so a filler may redraw just what changed. The factors are
  // widened first to keep the product out of int; 1920 × 1080 takes 6,220,800 bytes.
  std::vector<uint8_t> frame(size_t(w) * size_t(h) * 3);
  core::Result<> written;
  for (int64_t i = 0; i < count && !stop.stop_requested(); ++i) {
    fill(i, frame);
    if (written = (*proc)->write(frame.data(), frame.size()); !written) break;
  }
  auto end = (*proc)->wait();
  // A failed write is reported last, since it is often just the effect of ffmpeg quitting, and
  // ffmpeg's own words tell why.
  if (end && end->ok()) return written;
  if (std::string err(core::jsTrim((*proc)->errors())); !err.empty()) return core::fail(std::move(err));
  if (!end) return std::unexpected(end.error());
  return core::fail(exitText(*end));
}

std::vector<std::string> rgbMovArgs(std::vector<std::string> codec, const std::string& path) {
  // The path must stay last: ffmpeg applies output options to the file named after them.
  codec.insert(codec.end(), {"-pix_fmt", "rgb24", "-an", "-metadata", "comment=" + media::madeWithComment(),
                             "-metadata", "creation_time=now", "-f", "mov", media::ffmpegOutput(path)});
  return codec;
}

std::vector<std::string> pngMovArgs(const std::string& path) { return rgbMovArgs({"-c:v", "png"}, path); }

core::Result<> pipeFrames(std::stop_token stop, const std::string& ffmpeg, int w, int h, int64_t count,
                          const std::string& path, const frameFiller& fill) {
  return pipeFramesTo(stop, ffmpeg, w, h, count, fill, pngMovArgs(path));
}

}  // namespace design

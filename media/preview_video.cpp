/*
 * Renders one MP4 per preview page by giving ffmpeg a still image of the page and one looping
 * video per item, then compositing them in a filter graph. Input numbers tie the two halves
 * together: input 0 is the page image, inputs from 1 on are the page's items, and the source comes
 * last when it supplies sound. The graph and the argument list must therefore walk the same items
 * in the same order. Page images stay on disk until the whole call returns.
 */
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <fmt/format.h>

#include "app/settings.h"
#include "core/fs.h"
#include "core/proc.h"
#include "media/ffmpeg_args.h"
#include "media/png.h"
#include "media/preview_frames.h"

namespace media {

namespace {

// Temporary page images, removed however the call returns.
struct tempPages {
  std::vector<std::string> paths;
  ~tempPages() {
    for (const auto& p : paths) ::unlink(p.c_str());
  }

  // Writes png to a new file named from "mosaicor-preview-*.png" in the temporary folder.
  core::Result<std::string> add(const std::string& png) {
    auto made = core::fs::makeTempFile("mosaicor-preview-", ".png");
    if (!made) return std::unexpected(made.error());
    std::string path = made->string();
    // Recorded before the file is opened, so the destructor also removes it when the open or the
    // write fails.
    paths.push_back(path);
    const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) return core::failf("{}: {}", path, std::strerror(errno));
    const bool ok = core::proc::writeFull(fd, png.data(), png.size());
    // Saved before close, which may overwrite errno; the message then names the write error if the
    // write failed, and the close error otherwise.
    const int err = errno;
    if (::close(fd) != 0 || !ok) return core::failf("{}: {}", path, std::strerror(ok ? errno : err));
    return path;
  }
};

}  // namespace

// Each item is split into one copy per overlay, because a filter label can be consumed only once.
// With a strip and two rows, item 1 is split into r1_0, r1_1 and r1_2, and its overlays produce
// b1, b2 and b3 in turn.
std::string pvPageGraph(const std::vector<const previewItem*>& onPage) {
  std::string graph = "[0:v]format=yuv444p,setsar=1[b0]";
  std::string canvas = "b0";
  int k = 0;
  int g = 1;
  for (const previewItem* it : onPage) {
    const pvGeometry geo = it->geometry();
    const auto [strip, rows] = it->rects();
    const size_t n = rows.size() + (strip ? 1 : 0);
    graph += fmt::format(";[{}:v]", g);
    if (geo.W != it->Size.W || geo.H != it->Size.H) graph += fmt::format("scale={}:{}:flags=area,", geo.W, geo.H);
    graph += fmt::format("setsar=1,format=yuv444p,split={}", n);
    for (size_t l = 0; l < n; ++l) graph += fmt::format("[r{}_{}]", g, l);
    size_t l = 0;
    // Uses the current canvas label as the background and then replaces it, so later overlays land
    // on top of earlier ones. It also advances l, so the matching p label has to be written before
    // the call.
    auto overlay = [&](const pvRect& r) {
      graph += fmt::format(";[{}][p{}_{}]overlay=x={}:y={}:format=yuv444[b{}]", canvas, g, l, r.X, r.Y, ++k);
      canvas = fmt::format("b{}", k);
      ++l;
    };
    if (strip) {
      graph += fmt::format(";[r{}_0]scale={}:{}:flags=area[p{}_0]", g, strip->W, strip->H, g);
      overlay(*strip);
    }
    for (const pvRect& r : rows) {
      graph += fmt::format(";[r{}_{}]crop={}:{}:{}:0[p{}_{}]", g, l, r.W, r.H, r.SrcX, g, l);
      overlay(r);
    }
    ++g;
  }
  // Chroma is reduced only here, after the overlays, so they can sit at odd pixel offsets without
  // colour shifts. A page without items passes b0 straight through.
  return graph + fmt::format(";[{}]format=yuv420p[v]", canvas);
}

std::vector<std::string> previewVideoFiles(const std::string& stem, int64_t pages) {
  const std::string base = stripExt(stem) + "_PREVIEW_1920x1080";
  std::vector<std::string> files;
  // The first page gets no suffix: three pages end in ".mp4", "_page2.mp4" and "_page3.mp4".
  for (int64_t n = 1; n <= pages; ++n) files.push_back(n == 1 ? base + ".mp4" : fmt::format("{}_page{}.mp4", base, n));
  return files;
}

// Pages are encoded one after another and the first failure ends the call; videos of pages already
// finished are not removed here. The files list needs at least as many entries as there are pages,
// since files.at throws beyond its end.
core::Result<> makePreviewVideo(std::stop_token stop, const std::string& ffmpeg, const VideoInfo& src,
                                const std::vector<previewItem>& items, int64_t pages, double duration, double fps,
                                const std::vector<std::string>& files, const ProgressFunc& progress) {
  const app::buildSettings& build = app::settings();
  const std::string title = stripExt(src.Name), rate = fmtFPS(fps);
  tempPages temp;
  for (int64_t i = 0; i < pages; ++i) {
    rgbaImage page = previewBase(items, i, pages, title, "");
    auto png = encodePNG(page.Pix.data(), page.W, page.H, PNGSpeed::Default);
    if (!png) return std::unexpected(png.error());
    auto pageFile = temp.add(*png);
    if (!pageFile) return std::unexpected(pageFile.error());

    std::vector<const previewItem*> onPage;
    for (const auto& it : items)
      if (it.Page == i) onPage.push_back(&it);

    // Loop options apply to the input that follows them, so each stands before its "-i". They make
    // the inputs endless, and only the "-t" further down ends the output.
    std::vector<std::string> args{"-hide_banner", "-nostdin", "-y",    "-progress",
                                  "pipe:1",       "-nostats", "-loop", "1",
                                  "-framerate",   rate,       "-i",    ffmpegInput(*pageFile)};
    for (const previewItem* it : onPage) args.insert(args.end(), {"-stream_loop", "-1", "-i", ffmpegInput(it->file)});
    if (src.HasAudio) args.insert(args.end(), {"-stream_loop", "-1", "-i", ffmpegInput(src.Path)});
    args.insert(args.end(), {"-filter_complex", pvPageGraph(onPage), "-map", "[v]"});
    // The page image and the items come before the source, so with 4 items the sound is at 5:a:0.
    if (src.HasAudio)
      args.insert(args.end(), {"-map", fmt::format("{}:a:0", onPage.size() + 1), "-c:a", "aac", "-b:a", "192k", "-ar",
                               "48000", "-ac", "2"});
    args.insert(args.end(), {"-c:v", "libx264", "-preset", "fast", "-crf", "18", "-profile:v", "high", "-r", rate, "-t",
                             fmt::format("{:.3f}", duration)});
    auto tags = bt601Tags();
    args.insert(args.end(), tags.begin(), tags.end());
    args.insert(args.end(),
                {"-metadata", fmt::format("comment=Made with Lumastrider {} ({})", build.version, build.makerURL),
                 "-metadata", "creation_time=now", "-movflags", "+faststart", ffmpegOutput(files.at(size_t(i)))});
    // Maps the progress of one page onto the whole job: 0.5 on the second of four pages gives (0.5
    // + 1) / 4 = 0.375.
    auto ran = runFFmpegFeed(
        stop, ffmpeg, args, [&](double p) { progress((p + double(i)) / double(pages)); }, nullptr, duration);
    if (!ran) return ran;
  }
  progress(1);
  return {};
}

}  // namespace media

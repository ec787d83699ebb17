// Filling preview pages with pictures: one output frame per preview item grabbed
// through ffmpeg for still pages (PNG), and preview videos in which ffmpeg plays the
// job's finished files inside the drawn pages.
#pragma once

#include <cstdint>
#include <stop_token>
#include <string>
#include <vector>

#include "app/app.h"
#include "core/result.h"
#include "media/ffmpeg.h"
#include "media/preview.h"
#include "media/probe.h"

namespace media {

// Runs ffmpeg with "-hide_banner -nostdin -v error" and args, not tied to any
// cancellation, and returns the first want bytes of its standard output; fails with
// "couldn't read a frame: %v %s" when fewer came.
core::Result<std::vector<uint8_t>> grabRGB(const std::string& ffmpeg, const std::vector<std::string>& args,
                                           size_t want);

// Returns one output frame of the item at t seconds of the source: packed RGB of the
// item's output size, made as the encoder would make it.
core::Result<std::vector<uint8_t>> ribbonFrame(const app::app& a, const VideoInfo& src, double t,
                                               const previewItem& it);

// Returns the source time a still requested at `at` seconds grabs: for a source longer
// than 0.1 s, at modulo the length, kept clear of the last frame.
double pvGrabTime(const VideoInfo& src, double at);

// Returns one PNG a page: the laid-out items drawn at the requested time (a time past
// the source's end shows where a looped source would be).
core::Result<std::vector<std::string>> previewStill(const app::app& a, const VideoInfo& src,
                                                    const std::vector<previewItem>& items, int64_t pages, double at);

// Returns the preview video's path of every page: stem without its extension and
// "_PREVIEW_1920x1080", then ".mp4", or "_page%d.mp4" from page 2 on.
std::vector<std::string> previewVideoFiles(const std::string& stem, int64_t pages);

// Returns the filter graph of one preview video page: the page image (input 0) as the
// canvas, and the file of the i-th item (input i + 1) scaled to its shown size, split
// into its rectangles and overlaid there; the result is "[v]".
std::string pvPageGraph(const std::vector<const previewItem*>& onPage);

// Makes one MP4 a page (files from previewVideoFiles) with the items' made files
// playing in their rectangles and the source's sound, reporting progress from 0 to 1.
// The videos of pages made before a failure stay; the caller removes them.
core::Result<> makePreviewVideo(std::stop_token stop, const std::string& ffmpeg, const VideoInfo& src,
                                const std::vector<previewItem>& items, int64_t pages, double duration, double fps,
                                const std::vector<std::string>& files, const ProgressFunc& progress);

// Returns path less its extension: the text from the last "." that comes after the
// last "/" or "\"; a last element without a dot stays whole.
std::string stripExt(const std::string& path);

}  // namespace media

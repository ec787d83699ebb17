// Running files: which ones a playlist gets (one per period, screen size and frame
// rate), what they are called, and the ffmpeg arguments that render each spot once
// into segments and join the segments by stream copy.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "media/probe.h"
#include "playlists/playlist.h"
#include "screens/formats.h"
#include "screens/screens.h"
#include "screens/targets.h"

namespace playlists {

// One running-file set: one period at one size and frame rate.
struct reelOut {
  PlaylistPeriod period;
  screens::Size size;
  double fps = 50;
  std::vector<std::string> screens;  // the playlist screens of this size and rate
  screens::Outputs outs;
  screens::formatSet format;
};

// One file type of a reel and its output path.
struct reelKind {
  std::string kind;  // "h264", "hap" or "prores"
  std::string path;
};

// Returns the kinds of a reel in fixed order, each with its output; the MP4 beside a
// MOV is a second join of the "h264" segments, not a kind.
std::vector<reelKind> kindsOf(const reelOut& r);

// Returns the running-file sets of a plan, in period order and then in order of first
// screen of each size and rate. Two sets that would share file names (one size at two
// rates, periods whose names read alike) are kept apart by the rate, then a number.
core::Result<std::vector<reelOut>> planReels(const playlistPlan& plan, const std::filesystem::path& folder,
                                             std::string_view format);

// Returns the spot's video for the reel: the first of the reel's screens with a
// non-blank entry in the spot's files, trimmed; empty when there is none.
std::string spotFile(const reelOut& r, const PlaylistSpot& s);

// Returns the frames of a spot at fps: from its start to its end in the period, each
// rounded to the frame grid, so the spots add up to the period's length (at least 1).
int64_t spotFrames(const PlaylistSpot& s, double fps);

// Returns the ffmpeg arguments that render n frames of the looped source into one
// segment per kind, all from one decode, each with 48 kHz 24-bit stereo sound padded
// to the picture's length.
std::vector<std::string> segmentArgs(const media::VideoInfo& src, int64_t n, const screens::Size& size,
                                     const std::vector<std::string>& kinds, double fps,
                                     const std::vector<std::string>& paths);

// Returns a concat list of the segment paths, each quoted so it reads back as given.
std::string concatList(const std::vector<std::string>& paths);

// Returns the ffmpeg arguments that join the listed segments into out by stream copy.
std::vector<std::string> joinArgs(const std::string& list, const std::string& out, std::string_view kind);

}  // namespace playlists

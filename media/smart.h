// Smart extend: the plan that fits repeating artwork to a wider or narrower ribbon
// by inserting or removing whole repeats at a quiet cut, absorbing the rest in plain
// stretches of background (or a slight resampling), and stretching a gradient
// background over the new width. This header holds the plan and the pure analysis.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/result.h"

namespace media {

// One raw RGB frame, 3 bytes per pixel, rows top to bottom.
using Frame = std::vector<uint8_t>;

struct SmartPlan;

// One scene of a per-scene plan: its start in seconds of source time and its plan.
struct smartScene {
  double From = 0;
  std::shared_ptr<const SmartPlan> plan;
};

// One run of columns copied from a part's rendered frame into the output.
struct smartSeg {
  int from = 0;  // first column in the part's frame
  int to = 0;    // first output column
  int w = 0;     // width in columns
};

// One plan of a per-section plan with the output columns it fills. buf is the
// scratch frame of the part's plan; the per-section plan belongs to one caller and
// is rendered by one task at a time, so the renderer may write it.
struct smartPart {
  std::shared_ptr<const SmartPlan> plan;
  std::vector<smartSeg> segs;
  mutable std::vector<uint8_t> buf;
};

// A column map (parts and scenes empty), a per-scene plan or a per-section plan.
struct SmartPlan {
  int SrcW = 0;
  int H = 0;
  int OutW = 0;
  int Period = 0;
  int Copies = 0;
  int Residual = 0;
  bool Resampled = false;
  bool Gradient = false;
  std::vector<int32_t> m0, m1;  // source columns per output column
  std::vector<float> fr;        // blend weight of m1
  std::vector<float> gm, dg;    // carried background and its correction, 3 per column
  std::vector<float> gsum, denW, denB;
  std::vector<smartPart> parts;
  std::vector<smartScene> scenes;

  // Returns the one-line description for job notes, the log and the command line.
  std::string Describe() const;
};

// Returns the analysis of one run of frames, each exactly w × h × 3 bytes, as a
// column map for an output outW columns wide.
core::Result<SmartPlan> planSmartFrames(std::span<const Frame> frames, int w, int h, int outW);

// Returns cols with r columns added (r > 0) or removed (r < 0) in its plain runs;
// plain is indexed by source column.
std::vector<int32_t> spreadGaps(const std::vector<int32_t>& cols, const std::vector<bool>& plain, int r);

// Returns the profile (3 values per column, w columns) with each value replaced by the
// mean of the 2 × radius + 1 values around it, the edge columns repeated outwards.
std::vector<float> smoothProfile(const std::vector<float>& profile, int w, int radius);

// Returns whether MOSAICOR_DEBUG asks for the planners' diagnostics on stderr.
bool smartDebug();

// Returns the luma of one pixel as the analyses define it, in 32-bit floats.
inline float luma(float r, float g, float b) { return 0.299f * r + 0.587f * g + 0.114f * b; }

}  // namespace media

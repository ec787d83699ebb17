// Checking finished files against a venue's screens (size, frame rate, length), and
// the output stem a batch gives each source.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/app.h"
#include "core/json.h"
#include "media/probe.h"
#include "screens/screens.h"

namespace jobs {

// The verdict on one file.
struct batchFile {
  std::string Path;  // trimmed of white space, then of quote characters
  std::string Name;
  int64_t W = 0;
  int64_t H = 0;
  double FPS = 0;
  double Duration = 0;
  std::vector<int> Screens;           // positions of the screens of the file's size; always written
  std::vector<std::string> Problems;  // left out when empty
  std::string Error;                  // left out when empty
  bool Scrolling = false;             // left out when false
};
core::json::Value toJSON(const batchFile& f);

// Returns a path as typed or pasted: white space, then double and single quotes
// trimmed from both ends.
std::string trimPath(std::string_view s);

// Returns a screen's name in messages: its board name, else "W × H".
std::string screenWord(const screens::Screen& s);

// Returns the verdict on a probed file against the venue's screens.
batchFile checkBatchFile(const media::VideoInfo& v, const std::vector<screens::Screen>& list);

// Calls work(i) for every i below n on at most `workers` threads of one fixed pool,
// and returns when all calls have returned.
void forEachBounded(size_t n, size_t workers, const std::function<void(size_t)>& work);

// Probes and checks each path, at most 4 at a time; one verdict per path, in order.
// Files that fit no screen are also checked for scrolling.
std::vector<batchFile> checkBatch(const app::app& a, const std::vector<std::string>& paths,
                                  const std::vector<screens::Screen>& list);

// Returns the output stem of a source in a batch: the file name less its extension and
// any trailing size ("Promo 13408x80"), in the folder `folder` beside the source, with
// the source's extension.
std::string batchName(const std::string& src, const std::string& folder);

}  // namespace jobs

/*
 * Judges files against a venue's screens and names a batch's outputs. checkBatch runs each path
 * through trimPath, the path check, the probe and checkBatchFile on a small pool, and looks for
 * scrolling only where no screen has the file's size. Results are positional: verdict i belongs to
 * path i, and a verdict's Screens are positions in the caller's list. A failure stays in the Error
 * of its own file, and the others go on.
 */
#include "jobs/batch_check.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <thread>

#include <fmt/format.h>

#include "app/paths.h"
#include "core/regex.h"
#include "core/text.h"
#include "media/scroll.h"

namespace jobs {

namespace {

namespace fs = std::filesystem;

std::string sizeWords(int64_t w, int64_t h) { return fmt::format("{} × {}", w, h); }

void addOnce(std::vector<std::string>& list, std::string text) {
  if (std::find(list.begin(), list.end(), text) == list.end()) list.push_back(std::move(text));
}

// Changes ASCII letters only; a message that starts with any other character stays as it is.
std::string upperFirst(std::string s) {
  if (!s.empty() && s[0] >= 'a' && s[0] <= 'z') s[0] = char(s[0] - 'a' + 'A');
  return s;
}

}  // namespace

core::json::Value toJSON(const batchFile& f) {
  return core::json::Writer()
      .put("path", f.Path)
      .put("name", f.Name)
      .put("w", f.W)
      .put("h", f.H)
      .put("fps", f.FPS)
      .put("duration", f.Duration)
      .put("screens", f.Screens)
      .omitEmpty("problems", f.Problems)
      .omitEmpty("error", f.Error)
      .omitEmpty("scrolling", f.Scrolling)
      .done();
}

std::string trimPath(std::string_view s) {
  // White space goes before quotes, so blanks inside the quotes stay part of the path. Each end is
  // stripped on its own, so quotes need not pair up.
  s = core::jsTrim(s);
  while (!s.empty() && (s.front() == '"' || s.front() == '\'')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == '"' || s.back() == '\'')) s.remove_suffix(1);
  return std::string(s);
}

std::string screenWord(const screens::Screen& s) { return s.Screen.empty() ? sizeWords(s.W, s.H) : s.Screen; }

// Size decides alone which screens match, and it must be exact. Rate and length only add problems:
// a screen whose rate is wrong stays in Screens.
batchFile checkBatchFile(const media::VideoInfo& v, const std::vector<screens::Screen>& list) {
  batchFile f{v.Path, v.Name, v.Width, v.Height, v.FPS, v.Duration};
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i].W == v.Width && list[i].H == v.Height) f.Screens.push_back(int(i));
  }
  if (f.Screens.empty()) {
    std::vector<std::string> sizes;
    for (const auto& s : list) addOnce(sizes, sizeWords(s.W, s.H));
    f.Problems.push_back(fmt::format("It’s {} × {}, which isn’t one of this venue’s screens ({}).", v.Width, v.Height,
                                     fmt::join(sizes, ", ")));
    return f;
  }
  // A length within 1.5 frames (and never less than 0.05 s) is the screen's length.
  const double tolerance = std::max(1.5 / std::max(v.FPS, 1.0), 0.05);
  for (int i : f.Screens) {
    const auto& s = list[size_t(i)];
    // A screen without a rate takes any. The slack lets 23.976 pass for 23.98, while 29.97 against
    // 30 is a problem.
    if (s.FPS > 0 && std::abs(v.FPS - s.FPS) > 0.01) {
      addOnce(f.Problems,
              fmt::format("It’s {} fps; {} needs {} fps.", core::fmtNum(v.FPS), screenWord(s), core::fmtNum(s.FPS)));
    }
    // Unlike the rate, a missing length is not skipped: the file is then held to 30 s.
    const double len = s.Len > 0 ? s.Len : 30;
    if (std::abs(v.Duration - len) > tolerance) {
      addOnce(f.Problems, fmt::format("It’s {} s long; {} needs {} s.", core::fmtNum(v.Duration), screenWord(s),
                                      core::fmtNum(len)));
    }
  }
  return f;
}

// The shared counter hands each index to one thread, and a thread ends when it draws n or more.
// The pool is declared after the counter, so its threads are joined before the counter goes. The
// work must not throw, as an exception leaving a thread ends the program.
void forEachBounded(size_t n, size_t workers, const std::function<void(size_t)>& work) {
  std::atomic<size_t> next{0};
  std::vector<std::jthread> pool;
  for (size_t w = 0; w < std::min(n, workers); ++w) {
    pool.emplace_back([&] {
      for (size_t i; (i = next.fetch_add(1)) < n;) work(i);
    });
  }
}

std::vector<batchFile> checkBatch(const app::app& a, const std::vector<std::string>& paths,
                                  const std::vector<screens::Screen>& list) {
  // Sized before the threads start: the slots never move, and no lock is needed.
  std::vector<batchFile> out(paths.size());
  forEachBounded(paths.size(), 4, [&](size_t i) {
    batchFile& f = out[i];  // each worker writes only the slots it took
    try {
      std::string path = trimPath(paths[i]);
      auto checked = app::requestPath(path);
      // A refused path is never probed; its error takes the same way out as a failed probe.
      auto info = checked ? media::Probe(a.ffmpeg, path) : std::unexpected(checked.error());
      if (!info) {
        f.Path = path;
        f.Name = fs::path(path).filename().string();
        f.Error = upperFirst(info.error().message);
        return;
      }
      f = checkBatchFile(*info, list);
      if (f.Screens.empty()) {
        auto scroll = media::DetectScroll(a.ffmpeg, *info);
        // A failed detection counts as not scrolling and adds no error.
        f.Scrolling = scroll && scroll->Scrolling;
      }
    } catch (const std::exception& e) { f.Error = upperFirst(e.what()); }
  });
  return out;
}

std::string batchName(const std::string& src, const std::string& folder) {
  // Spaces, underscores or hyphens, then W x H at the very end of the name.
  static const core::Regex trailingSize(R"([ _-]*[0-9]{2,5}\s*[xX×]\s*[0-9]{2,5}$)");
  const fs::path p(src);
  const std::string name = p.filename().string();
  const size_t dot = name.rfind('.');
  const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
  const std::string ext = dot == std::string::npos ? "" : name.substr(dot);

  std::string base = stem;
  // The match ends where the stem ends, so cutting its length off the end leaves what stands
  // before the size.
  if (auto m = trailingSize.submatch(stem)) base = stem.substr(0, stem.size() - (*m)[0].size());
  base = std::string(core::jsTrim(base));
  if (base.empty()) base = stem;
  // "Promo 13408x80.mp4" and "Promo 7168x80.mp4" in one folder get the same name here; clashes
  // between the final output files are refused in batchStart.
  return (p.parent_path() / folder / (base + ext)).string();
}

}  // namespace jobs

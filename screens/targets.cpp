/*
 * Turns a job's screens into output targets and finds each target file names that no earlier
 * target uses. groupTargets comes first: it specialises the options per screen and merges screens
 * with equal keys. nameTargets then tries suffixes on each target, taking the paths from
 * target::files, which filesFor builds with screenBase and outputsFor. The chosen suffix lives in
 * Opt.Suffix, so files gives the final paths only after nameTargets has succeeded. validSize
 * stands apart from this path.
 */
#include "screens/targets.h"

#include <charconv>
#include <set>

#include <fmt/format.h>

#include "core/text.h"
#include "screens/safename.h"

namespace screens {

namespace {

// The longest file name the file system takes, in bytes.
constexpr size_t maxFileName = 255;

// The shortest plain decimal text that reads back as x (no exponent).
std::string plainNum(double x) {
  // Fixed notation can run long: the largest double has 309 digits and the smallest, 5e-324, takes
  // 326 characters, so 400 bytes hold any finite value.
  char buf[400];
  auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed);
  return std::string(buf, r.ptr);
}

// The length in bytes of the last element of a path.
size_t fileNameBytes(std::string_view path) {
  size_t slash = path.rfind('/');
  return path.size() - (slash == std::string_view::npos ? 0 : slash + 1);
}

// A rate of zero or less counts as unset and passes the choice on, with 30 as the last resort.
double rateOf(const Options& o, double srcFPS) { return o.FPS > 0 ? o.FPS : srcFPS > 0 ? srcFPS : 30; }

// Screens with equal keys get identical output.
struct targetKey {
  int64_t W, H;
  double FPS, Len;
  std::string Format;
  bool TC;
  screens::Fit Fit;
  std::string Gaps;
  bool operator==(const targetKey&) const = default;
};

}  // namespace

std::vector<std::string> Outputs::list() const {
  std::vector<std::string> out;
  for (const auto* p : {&MP4, &H264, &HAP, &ProRes})
    if (!p->empty()) out.push_back(*p);
  return out;
}

Options screenOptions(const Screen& s, const Options& job) {
  Options o = job;
  if (job.ScreenFPS && s.FPS > 0) o.FPS = s.FPS;
  if (job.ScreenLen && s.Len > 0) o.Duration = s.Len;
  // Unlike rate and length, the screen's format needs no flag in the job; when normFormat gives
  // nothing, the job's format stays.
  if (std::string f = normFormat(s.File); !f.empty()) o.Format = f;
  o.TC = job.Timecode == "all" ? true : job.Timecode == "off" ? false : s.TC;
  // "As is" is never overridden. A crawl is centred whatever the content, and wrapping needs both
  // the screen and the job to be scrolling, so a screen for any content keeps the job's fit.
  if (job.Fit != FitMode::Asis) {
    if (job.Crawl) o.Fit = FitMode::Center;
    else if (s.Content == ContentKind::Scrolling && job.Content == ContentKind::Scrolling) o.Fit = FitMode::Wrap;
  }
  // The copy brought the job's gaps along; only the screen's own may count.
  o.Gaps.clear();
  if (o.Fit != FitMode::Asis && hasGaps(s.W, s.Gaps) && validGaps(s.W, s.Gaps)) o.Gaps = s.Gaps;
  // Replaces any suffix that came with the job. nameTargets appends to this one.
  o.Suffix = o.TC ? "_TC" : "";
  return o;
}

std::vector<target> groupTargets(double srcFPS, const std::vector<Screen>& screens, const Options& job) {
  std::vector<target> out;
  std::vector<targetKey> keys;
  for (const auto& s : screens) {
    if (!s.appliesTo(job.Content)) continue;
    Options o = screenOptions(s, job);
    // The key takes the resolved rate, not the raw option: with a source at 50, a screen without a
    // rate and one asking for 50 get the same key.
    targetKey k{s.W, s.H, rateOf(o, srcFPS), o.Duration, o.Format, o.TC, o.Fit, gapsKey(s.W, o.Gaps)};
    // keys[i] belongs to out[i], so the two vectors must grow together.
    size_t i = 0;
    while (i < keys.size() && !(keys[i] == k)) ++i;
    if (i < keys.size()) {
      out[i].Screens.push_back(s);
      continue;
    }
    keys.push_back(std::move(k));
    out.push_back({{s.W, s.H}, {s}, std::move(o)});
  }
  return out;
}

std::string screenBase(std::string_view src, int64_t w, int64_t h, bool byVenue, const Screen& s) {
  size_t slash = src.rfind('/');
  std::string_view dir = slash == std::string_view::npos ? "" : src.substr(0, slash + 1);
  std::string_view name = slash == std::string_view::npos ? src : src.substr(slash + 1);
  // Only the last dot of the name counts, so "clip.final.mov" gives "clip.final". Without a dot,
  // min turns npos into the full length; a dot in a folder name is already cut off.
  std::string_view stem = name.substr(0, std::min(name.rfind('.'), name.size()));
  std::string base(dir);
  base += stem;
  // The tag replaces the size as well, so boards of different sizes with one tag share a base, and
  // only the suffix keeps their files apart.
  if (std::string tag = safeName(s.Name); !tag.empty()) return base + "_" + tag;
  if (byVenue)
    if (std::string label = safeName(s.Label()); !label.empty()) return fmt::format("{}_{}_{}x{}", base, label, w, h);
  return fmt::format("{}_{}x{}", base, w, h);
}

Outputs outputsFor(std::string_view stem, const Options& opt) {
  std::string start = std::string(stem) + opt.Suffix;
  Outputs out;
  auto f = parseFormat(opt.Format);
  // An unreadable format yields an MP4 alone, which is also how Spec describes it.
  if (!f) {
    out.H264 = start + ".mp4";
    return out;
  }
  if (f->mov) {
    out.H264 = start + ".mov";
    if (f->mp4) out.MP4 = start + ".mp4";
  } else if (f->mp4) {
    out.H264 = start + ".mp4";
  }
  if (f->hap) out.HAP = start + "_HAP.mov";
  if (f->prores) out.ProRes = start + "_ProRes.mov";
  return out;
}

std::pair<Outputs, std::vector<Outputs>> filesFor(std::string_view src, const target& t) {
  bool byVenue = t.Opt.FileNames == "venue";
  std::pair<Outputs, std::vector<Outputs>> out;
  std::set<std::string> seen;
  for (size_t i = 0; i < t.Screens.size(); ++i) {
    Outputs o = outputsFor(screenBase(src, t.Size.W, t.Size.H, byVenue, t.Screens[i]), t.Opt);
    // Untagged screens named by size all give the same paths; the joined paths identify a set, and
    // repeats are dropped. The first screen's set is always new, so it fills out.first.
    if (!seen.insert(o.H264 + o.MP4 + o.HAP + o.ProRes).second) continue;
    if (i == 0) out.first = std::move(o);
    else out.second.push_back(std::move(o));
  }
  return out;
}

std::vector<std::string> target::files(std::string_view src) const {
  auto [first, more] = filesFor(src, *this);
  std::vector<std::string> out = first.list();
  for (const auto& o : more)
    for (auto& p : o.list()) out.push_back(std::move(p));
  return out;
}

std::string target::Spec(double srcFPS) const {
  std::vector<std::string> parts;
  parts.push_back(core::fmtNum(rateOf(Opt, srcFPS)) + " fps");
  parts.push_back(Opt.Duration > 0 ? plainNum(Opt.Duration) + " s" : "original length");
  formatSet f = parseFormat(Opt.Format).value_or(formatSet{.mp4 = true});
  // Equality means this type alone; mixtures go to Label.
  if (f == formatSet{.mov = true}) parts.push_back("MOV H.264");
  else if (f == formatSet{.mp4 = true}) parts.push_back("MP4 H.264");
  else parts.push_back(f.Label());
  if (Opt.TC) parts.push_back("timecode on the right channel");
  if (Opt.Fit == FitMode::Wrap) parts.push_back("seamless edges");
  return fmt::format("{}", fmt::join(parts, " · "));
}

core::Result<> nameTargets(std::string_view src, std::vector<target>& targets, double srcFPS) {
  std::set<std::string> used;  // lower case
  // Earlier targets have first pick, so the first of several clashing ones keeps the shortest
  // name.
  for (auto& t : targets) {
    // Taken before the loop overwrites Suffix, so that candidates don't pile up on each other.
    const std::string base = t.Opt.Suffix;
    std::vector<std::string> cands = {""};
    std::string rate = "_" + core::fmtNum(rateOf(t.Opt, srcFPS)) + "fps";
    cands.push_back(rate);
    cands.push_back(rate + "_" + plainNum(t.Opt.Duration) + "s");
    if (t.Opt.Fit == FitMode::Wrap) cands.push_back(cands.back() + "_seamless");
    if (hasGaps(t.Size.W, t.Opt.Gaps)) cands.push_back(cands.back() + "_zones");
    // Each number extends the candidate before it: "_2", then "_2_3", then "_2_3_4".
    for (int n = 2; n <= 99; ++n) cands.push_back(fmt::format("{}_{}", cands.back(), n));

    std::vector<std::string> files;
    bool free = false;
    for (const auto& c : cands) {
      t.Opt.Suffix = base + c;
      files = t.files(src);
      // Later candidates are only longer, so a name too long here ends the search.
      for (const auto& f : files)
        if (size_t n = fileNameBytes(f); n > maxFileName)
          return core::failf(
              "the file name {} would be {} bytes long, more than the {} a file name can have; use a "
              "shorter video file name or tick fewer screens of one size",
              core::goQuote(f.substr(f.size() - n)), n, maxFileName);
      free = true;
      // One clash is enough to reject the candidate, since all files of a target share its suffix.
      for (const auto& f : files) free = free && !used.contains(core::unicodeLower(f));
      if (free) break;
    }
    // Keeping the last candidate would make two targets write the same files.
    if (!free)
      return core::failf("too many outputs of {}x{} at the same frame rate and length; tick fewer screens", t.Size.W,
                         t.Size.H);
    // Recorded only after the search, or the target would clash with its own rejected candidates.
    for (const auto& f : files) used.insert(core::unicodeLower(f));
  }
  return {};
}

core::Result<> validSize(const screens::Size& size, std::string_view format) {
  const int64_t w = size.W, h = size.H;
  if (w < 16 || w > 32768 || h < 16 || h > 8192 || w % 2 != 0 || h % 2 != 0)
    return core::failf("{}x{} isn't a usable size (use even numbers, at least 16)", w, h);
  // An unreadable format skips the HAP rule but falls under the H.264 width limit below, matching
  // the MP4 that outputsFor makes for it.
  auto f = parseFormat(format);
  if (f && f->hap && (w % 4 != 0 || h % 4 != 0))
    return core::failf("HAP needs sizes divisible by 4; {}x{} isn't", w, h);
  // Testing the width is enough, as heights over 8192 were refused above.
  if (w > 16384 && (!f || f->mp4 || f->mov))
    return core::failf(
        "MP4 and MOV (H.264) can't be over {} pixels wide or high, and {}x{} is; make it as HAP or "
        "ProRes only",
        16384, w, h);
  return {};
}

}  // namespace screens

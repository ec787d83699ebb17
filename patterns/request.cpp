/*
 * Turns a request into the list of files to make. The pattern is checked once, then each screen
 * and each full-length format is reduced to a key: a known key only adds a label to the earlier
 * part, a new one is checked for format and size, planned, named and appended. Both loops share
 * one key index and one book of taken names, so files stay distinct across them. The first failure
 * ends the whole request with no partial list.
 */
#include "patterns/request.h"

#include <filesystem>
#include <map>
#include <set>

#include <fmt/format.h>

#include "core/fs.h"
#include "core/text.h"
#include "jobs/fulllength.h"
#include "screens/formats.h"
#include "screens/safename.h"

namespace patterns {

namespace stdfs = std::filesystem;

void fromJSON(const core::json::Reader& r, patternFull& f) {
  r("venue", f.Venue);
  r("name", f.Name);
  r("fps", f.FPS);
  r("len", f.Len);
}

void fromJSON(const core::json::Reader& r, patternRequest& q) {
  r("folder", q.Folder);
  r("screens", q.Screens);
  r("pattern", q.Pattern);
  r("options", q.Options);
  r("fullLengths", q.FullLengths);
}

// An empty cabinet list means no layout. The file title, the generator's facts and the part key
// all ask this one function; if they disagreed, boards could share a file drawn for another
// layout.
bool usesLayout(const Pattern& p, const screens::Screen& s) {
  return (p.Kind == "modules" || p.Kind == "grid") && !s.Cabs.empty() && screens::validCabs(s.Cabs) &&
         screens::validRows(s.CabRows);
}

namespace {

std::string joined(std::string_view folder, const std::string& stem) {
  return folder.empty() ? stem : (stdfs::path(folder) / stem).string();
}

// Takes filename() rather than stem(), so a dot inside the name, as in a fractional rate, is not
// cut off as an extension.
std::string lastElement(const std::string& stem) { return stdfs::path(stem).filename().string(); }

// Zero and negative values take the default, and so does NaN, since its comparison is false.
double orDefault(double x, double d) { return x > 0 ? x : d; }

// Returns a pointer into the venue's table, not a copy, so the table must outlive the result.
// Names must match exactly.
core::Result<const screens::fullLength*> findFull(const patternFull& f) {
  for (const auto& def : screens::fullLengthTable(f.Venue))
    if (def.Name == f.Name) return &def;
  return core::failf("{} has no {}", f.Venue, f.Name);
}

// Very short lengths pass the pattern check but can plan to no frame: 0.001 s at 50 fps is a
// twentieth of a frame.
core::Result<> checkFrames(const patternGen& g) {
  if (g.frames < 1) return core::fail("the test pattern needs to be at least one frame long");
  return {};
}

// The part a key of the request maps to, by position in the result.
using partIndex = std::map<std::string, size_t>;

void addLabel(patternJob& j, const std::string& label) {
  if (!label.empty()) j.screens.push_back(label);
}

// Refuses sizes that the formats pass but the encoders would fail on: MOV (every file
// type here is one, or a copy of one) holds at most 65535 pixels across, and H.264 in
// 4:2:0 needs an even width and height.
core::Result<> checkFileSize(const std::string& format, const screens::Screen& s) {
  // A board without a name is called by its size in the message.
  const std::string name = s.Screen.empty() ? fmt::format("{} × {}", s.W, s.H) : s.Screen;
  if (s.W > 65535) return core::failf("{} is {} × {}, and a MOV file can't be over 65535 pixels wide", name, s.W, s.H);
  // Ticking ProRes beside MP4 or MOV does not lift the even-size rule, because the H.264 file
  // would still be made. 641 × 81 passes with ProRes alone.
  const auto set = screens::parseFormat(format);
  if (set && (set->mp4 || set->mov) && (s.W % 2 != 0 || s.H % 2 != 0))
    return core::failf(
        "{} is {} × {}, and MP4 and MOV need a width and height that divide by 2. Tick ProRes alone "
        "for this size",
        name, s.W, s.H);
  return {};
}

// What tells a part's file apart from an earlier part that wants the same stem.
struct stemFacts {
  double fps = 0, secs = 0;
  std::string board, venue;
};

// Gives every part of a request its own files. A part whose stem an earlier part
// already holds gets, one after another until none of its paths is taken: "_<rate>fps"
// and "_<length>s" where they differ from that part's, then its board name (when the
// stem does not end with it already) and its venue, then "_2", "_3", ….
class stemBook {
 public:
  std::string claim(const std::string& stem, const screens::Options& opt, const stemFacts& f) {
    // A held stem is never handed out bare again, even if the new part's formats would give other
    // paths. A stem nobody asked for can still be blocked, when an earlier extended name took its
    // paths; then there is no owner to compare with, so rate and length are left out.
    auto owner = owners_.find(stem);
    if (owner == owners_.end() && free(stem, opt)) return take(stem, stem, opt, f);
    const stemFacts first = owner != owners_.end() ? owner->second : stemFacts{};
    std::string name = stem;
    std::vector<std::string> extras;
    if (owner != owners_.end() && f.fps != first.fps) extras.push_back(core::fmtNum(f.fps) + "fps");
    if (owner != owners_.end() && f.secs != first.secs) extras.push_back(core::fmtNum(f.secs) + "s");
    for (const std::string* part : {&f.board, &f.venue}) {
      const std::string safe = screens::safeName(*part);
      // The stem may already end with the board name, as slates without a tag do; adding it again
      // would give "_Main_Main".
      if (!safe.empty() && !stem.ends_with("_" + safe)) extras.push_back(safe);
    }
    // Extras pile up, and the first free name wins. A second 60 fps part stops at "_60fps" if that
    // is free; otherwise the board name follows the rate.
    for (const auto& e : extras) {
      name += "_" + e;
      if (free(name, opt)) return take(stem, name, opt, f);
    }
    // Counts on from the name with every extra attached. It ends because the taken paths are
    // finite and each number gives a new name.
    for (int i = 2;; ++i)
      if (std::string numbered = fmt::format("{}_{}", name, i); free(numbered, opt))
        return take(stem, numbered, opt, f);
  }

 private:
  // One clash among the output paths is enough to refuse a stem, so a part's files keep a common
  // stem.
  bool free(const std::string& stem, const screens::Options& opt) const {
    for (const auto& path : screens::outputsFor(stem, opt).list())
      if (paths_.contains(core::unicodeLower(path))) return false;
    return true;
  }
  std::string take(const std::string& stem, const std::string& name, const screens::Options& opt, const stemFacts& f) {
    // Filed under the wanted stem, not the name given. emplace keeps the first entry, so later
    // parts are always compared with the first holder.
    owners_.emplace(stem, f);
    for (const auto& path : screens::outputsFor(name, opt).list()) paths_.insert(core::unicodeLower(path));
    return name;
  }
  std::map<std::string, stemFacts> owners_;
  std::set<std::string> paths_;  // letter case ignored: the files may be copied to Windows
};

}  // namespace

std::string patternBase(std::string_view folder, const Pattern& p, const screens::Screen& s) {
  bool layout = usesLayout(p, s);
  std::string stem;
  if (layout) {
    // findKind is used without a null check: usesLayout holds only for "modules" and "grid", so
    // both must stay in the kind table.
    const patternKind* k = findKind(p.Kind);
    stem = std::string(k->shortTitle) + " cabinets";
  } else {
    stem = patternFileName(p);
  }
  stem += fmt::format("_{}x{}", s.W, s.H);
  // The tag wins over the board name. Without a tag, the board name is added only for slates and
  // cabinet layouts, whose pictures depend on the board; other patterns keep a neutral name that
  // several boards can share.
  if (std::string tag = screens::safeName(s.Name); !tag.empty()) {
    stem += "_" + tag;
  } else if (p.Kind == "slate" || layout) {
    if (std::string board = screens::safeName(s.Screen); !board.empty()) stem += "_" + board;
  }
  return joined(folder, stem);
}

std::string patternFullBase(std::string_view folder, const Pattern& p, const screens::fullLength& def) {
  return joined(folder, fmt::format("{}{}_STRIPED_{}x{}", patternFileName(p), screens::safeName(def.Suffix), def.Row,
                                    def.H * def.Rows()));
}

std::string defaultPatternFolder() {
  stdfs::path docs = core::fs::userDocumentsDir();
  // Without a Documents folder the result is empty, rather than a relative path that would land in
  // the working directory.
  if (docs.empty()) return "";
  return (docs / "Lumastrider Test patterns").string();
}

core::Result<fullGen> gen(const patternFull& f, const Pattern& p) {
  auto def = findFull(f);
  if (!def) return std::unexpected(def.error());
  genInfo info;
  info.Venue = f.Venue;
  info.Screen = (*def)->Name;
  info.File = patternFullBase("", p, **def);
  // Planned at the full unfolded size; the stripe carries the row width for folding. Parapet 360
  // is planned at 25152 × 48 and its file is 15144 × 96.
  fullGen out{planPatternGen((*def)->W, (*def)->H, orDefault(f.FPS, 50), orDefault(f.Len, 30), p, info), **def};
  out.gen.stripe = **def;
  return out;
}

// Takes the rate and length defaults of 50 and 30 that screenPartKey also uses. They must stay the
// same, or boards with equal keys could plan different files.
patternGen screenGen(const Pattern& p, const screens::Screen& s, const std::string& file) {
  genInfo info;
  info.Venue = s.Venue;
  info.Screen = s.Screen.empty() ? s.Name : s.Screen;
  info.File = file;
  info.Gaps = s.Gaps;
  if (usesLayout(p, s)) {
    info.Cabs = s.Cabs;
    info.CabRows = s.CabRows;
  }
  return planPatternGen(s.W, s.H, orDefault(s.FPS, 50), orDefault(s.Len, 30), p, info);
}

std::string screenPartKey(const Pattern& p, const screens::Screen& s) {
  // Built from resolved values, so a rate of 0 and a rate of 50 agree. The length comes from secs,
  // so a kind with a fixed length gives boards of 10 s and 20 s one key.
  std::string key = fmt::format("{}x{}|{}|{}|{}|{}", s.W, s.H, s.Name, screens::gapsKey(s.W, s.Gaps),
                                core::fmtNum(orDefault(s.FPS, 50)), core::fmtNum(secs(p, orDefault(s.Len, 30))));
  if (usesLayout(p, s)) key += "|" + screens::cabsKey(s.Cabs, s.CabRows);
  if (p.Kind == "slate") key += "|" + s.Venue + "|" + s.Screen;
  return key;
}

std::string fullPartKey(const Pattern& p, const patternFull& f, const screens::fullLength& def) {
  // The "full|" prefix keeps these keys apart from screen keys, which start with the width, as
  // both live in one index.
  return fmt::format("full|{}x{}|{}|{}|{}", def.W, def.H, def.Row, core::fmtNum(orDefault(f.FPS, 50)),
                     core::fmtNum(secs(p, orDefault(f.Len, 30))));
}

core::Result<std::vector<patternJob>> patternParts(std::string_view folder, const patternRequest& req) {
  auto normed = norm(req.Pattern);
  if (!normed) return std::unexpected(normed.error());
  const Pattern& p = *normed;
  const std::string format = screens::normFormat(req.Options.Format);

  std::vector<patternJob> parts;
  partIndex index;
  // The format is set per part, since a screen may not support all that was ticked. The request's
  // suffix is cleared so that it cannot reach the part's options.
  auto optionsFor = [&](const std::string& fmtText) {
    screens::Options o = req.Options;
    o.Format = fmtText;
    o.Suffix.clear();
    return o;
  };

  stemBook stems;
  for (const auto& s : req.Screens) {
    if (s.W < 8 || s.W > 65536 || s.H < 8 || s.H > 16384) {
      std::string name = s.Screen.empty() ? fmt::format("{} × {}", s.W, s.H) : s.Screen;
      return core::failf("{} is {} × {}, which is too small or too big for a test pattern", name, s.W, s.H);
    }
    std::string key = screenPartKey(p, s);
    // Looked up before the format and size checks, so a board that shares a file costs nothing
    // more than its label.
    if (auto it = index.find(key); it != index.end()) {
      addLabel(parts[it->second], s.Label());
      continue;
    }

    // Formats are settled first, because the size check depends on which ones remain for this
    // screen.
    auto chosen = jobs::batchFormat(format, s);
    if (!chosen) return std::unexpected(chosen.error());
    if (auto ok = checkFileSize(*chosen, s); !ok) return std::unexpected(ok.error());
    patternJob job;
    job.opt = optionsFor(*chosen);
    // The file name is left empty for now: the name can depend on the planned rate and length, so
    // planning has to come before the claim.
    job.gen = screenGen(p, s, "");
    if (auto ok = checkFrames(job.gen); !ok) return std::unexpected(ok.error());
    job.name = stems.claim(patternBase(folder, p, s), job.opt,
                           {job.gen.fps, double(job.gen.frames) / job.gen.fps, s.Screen, s.Venue});
    job.gen.info.File = lastElement(job.name);
    job.outs = screens::outputsFor(job.name, job.opt);
    addLabel(job, s.Label());
    // parts.size() is the position the job is about to take, so this must come before the
    // push_back.
    index.emplace(std::move(key), parts.size());
    parts.push_back(std::move(job));
  }

  for (const auto& f : req.FullLengths) {
    auto def = findFull(f);
    if (!def) return std::unexpected(def.error());
    const screens::fullLength& d = **def;
    std::string key = fullPartKey(p, f, d);
    std::string label = f.Venue + " " + d.Name;
    if (auto it = index.find(key); it != index.end()) {
      addLabel(parts[it->second], label);
      continue;
    }
    // Stands in for the folded picture, so that format and size are checked on the file's real
    // dimensions and not on the unfolded ones.
    screens::Screen striped;
    striped.Screen = d.Name;
    striped.W = d.Row;
    striped.H = d.H * d.Rows();
    auto chosen = jobs::batchFormat(format, striped);
    if (!chosen) return std::unexpected(chosen.error());
    if (auto ok = checkFileSize(*chosen, striped); !ok) return std::unexpected(ok.error());
    auto made = gen(f, p);
    if (!made) return std::unexpected(made.error());
    patternJob job;
    job.gen = std::move(made->gen);
    if (auto ok = checkFrames(job.gen); !ok) return std::unexpected(ok.error());
    job.opt = optionsFor(*chosen);
    job.name = stems.claim(patternFullBase(folder, p, d), job.opt,
                           {job.gen.fps, double(job.gen.frames) / job.gen.fps, d.Name, f.Venue});
    // Replaces the name set by gen, which knows nothing of extras such as "_25fps" added by the
    // claim.
    job.gen.info.File = lastElement(job.name);
    job.outs = screens::outputsFor(job.name, job.opt);
    addLabel(job, label);
    index.emplace(std::move(key), parts.size());
    parts.push_back(std::move(job));
  }

  if (parts.empty()) return core::fail("tick at least one screen");
  return parts;
}

}  // namespace patterns

#include "patterns/request.h"

#include <filesystem>
#include <map>

#include <fmt/format.h>

#include "core/fs.h"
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

bool usesLayout(const Pattern& p, const screens::Screen& s) {
  return (p.Kind == "modules" || p.Kind == "grid") && !s.Cabs.empty() && screens::validCabs(s.Cabs) &&
         screens::validRows(s.CabRows);
}

namespace {

std::string joined(std::string_view folder, const std::string& stem) {
  return folder.empty() ? stem : (stdfs::path(folder) / stem).string();
}

std::string lastElement(const std::string& stem) { return stdfs::path(stem).filename().string(); }

double orDefault(double x, double d) { return x > 0 ? x : d; }

core::Result<const screens::fullLength*> findFull(const patternFull& f) {
  for (const auto& def : screens::fullLengthTable(f.Venue))
    if (def.Name == f.Name) return &def;
  return core::failf("{} has no {}", f.Venue, f.Name);
}

core::Result<> checkFrames(const patternGen& g) {
  if (g.frames < 1) return core::fail("the test pattern needs to be at least one frame long");
  return {};
}

// The part a key of the request maps to, by position in the result.
using partIndex = std::map<std::string, size_t>;

void addLabel(patternJob& j, const std::string& label) {
  if (!label.empty()) j.screens.push_back(label);
}

}  // namespace

std::string patternBase(std::string_view folder, const Pattern& p, const screens::Screen& s) {
  bool layout = usesLayout(p, s);
  std::string stem;
  if (layout) {
    const patternKind* k = findKind(p.Kind);
    stem = std::string(k->shortTitle) + " cabinets";
  } else {
    stem = patternFileName(p);
  }
  stem += fmt::format("_{}x{}", s.W, s.H);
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
  fullGen out{newPatternGenInfo((*def)->W, (*def)->H, orDefault(f.FPS, 50), orDefault(f.Len, 30), p, info), **def};
  out.gen.stripe = **def;
  return out;
}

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
  return newPatternGenInfo(s.W, s.H, orDefault(s.FPS, 50), orDefault(s.Len, 30), p, info);
}

core::Result<std::vector<patternJob>> patternParts(std::string_view folder, const patternRequest& req) {
  auto normed = norm(req.Pattern);
  if (!normed) return std::unexpected(normed.error());
  const Pattern& p = *normed;
  const std::string format = screens::normFormat(req.Options.Format);

  std::vector<patternJob> parts;
  partIndex index;
  auto optionsFor = [&](const std::string& fmtText) {
    screens::Options o = req.Options;
    o.Format = fmtText;
    o.Suffix.clear();
    return o;
  };

  for (const auto& s : req.Screens) {
    if (s.W < 8 || s.W > 65536 || s.H < 8 || s.H > 16384) {
      std::string name = s.Screen.empty() ? fmt::format("{} × {}", s.W, s.H) : s.Screen;
      return core::failf("{} is {} × {}, which is too small or too big for a test pattern", name, s.W, s.H);
    }
    bool layout = usesLayout(p, s);
    std::string key = fmt::format("{}x{}|{}|{}", s.W, s.H, s.Name, screens::gapsKey(s.W, s.Gaps));
    if (layout) key += "|" + screens::cabsKey(s.Cabs, s.CabRows);
    if (p.Kind == "slate") key += "|" + s.Venue + "|" + s.Screen;
    if (auto it = index.find(key); it != index.end()) {
      addLabel(parts[it->second], s.Label());
      continue;
    }

    auto chosen = jobs::batchFormat(format, s);
    if (!chosen) return std::unexpected(chosen.error());
    patternJob job;
    job.opt = optionsFor(*chosen);
    job.name = patternBase(folder, p, s);
    job.gen = screenGen(p, s, lastElement(job.name));
    if (auto ok = checkFrames(job.gen); !ok) return std::unexpected(ok.error());
    job.outs = screens::outputsFor(job.name, job.opt);
    addLabel(job, s.Label());
    index.emplace(std::move(key), parts.size());
    parts.push_back(std::move(job));
  }

  for (const auto& f : req.FullLengths) {
    auto def = findFull(f);
    if (!def) return std::unexpected(def.error());
    const screens::fullLength& d = **def;
    std::string key = fmt::format("full|{}x{}|{}", d.W, d.H, d.Row);
    std::string label = f.Venue + " " + d.Name;
    if (auto it = index.find(key); it != index.end()) {
      addLabel(parts[it->second], label);
      continue;
    }
    screens::Screen striped;
    striped.Screen = d.Name;
    striped.W = d.Row;
    striped.H = d.H * d.Rows();
    auto chosen = jobs::batchFormat(format, striped);
    if (!chosen) return std::unexpected(chosen.error());
    auto made = gen(f, p);
    if (!made) return std::unexpected(made.error());
    patternJob job;
    job.gen = std::move(made->gen);
    if (auto ok = checkFrames(job.gen); !ok) return std::unexpected(ok.error());
    job.opt = optionsFor(*chosen);
    job.name = patternFullBase(folder, p, d);
    job.outs = screens::outputsFor(job.name, job.opt);
    addLabel(job, label);
    index.emplace(std::move(key), parts.size());
    parts.push_back(std::move(job));
  }

  if (parts.empty()) return core::fail("tick at least one screen");
  return parts;
}

}  // namespace patterns

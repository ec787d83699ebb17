/*
 * Finds the installed fonts and serves them to the page as a list of families and as single font
 * files. scanFonts() walks the font folders, drops repeated faces and sorts the rest;
 * fontFamilies() then groups neighbours by name. The catalogue keeps the scan behind mu_ until a
 * request asks for a new one. A face's id is its position in the sorted list, which is how
 * fontFile() finds it again.
 */
#include "design/fonts.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <utility>

#include "core/fs.h"
#include "core/text.h"
#include "design/body.h"

namespace design {

namespace {

namespace stdfs = std::filesystem;

constexpr size_t kFontsBodyLimit = 4096;

struct fontsBody {
  bool Again = false;
};
void fromJSON(const core::json::Reader& r, fontsBody& b) { r("again", b.Again); }

bool fontExtension(const std::string& name) {
  const std::string ext = core::asciiLower(stdfs::path(name).extension().string());
  return ext == ".ttf" || ext == ".otf" || ext == ".ttc" || ext == ".otc";
}

// Walks one folder, names in byte order; a folder reached twice (through a link) is walked once.
class fontWalk {
 public:
  explicit fontWalk(std::vector<fontFace>& faces) : faces_(faces) {}

  void walk(const std::string& dir, bool user) {
    struct stat st;
    if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
    // Device and inode identify a folder whatever path led to it. As stat follows links, this also
    // ends a loop made by a link to a parent folder.
    if (!seen_.insert({st.st_dev, st.st_ino}).second) return;
    DIR* d = ::opendir(dir.c_str());
    if (!d) return;
    std::vector<std::string> names;
    while (const dirent* e = ::readdir(d)) {
      std::string n = e->d_name;
      if (n != "." && n != "..") names.push_back(std::move(n));
    }
    ::closedir(d);
    // readdir gives no set order. Sorting settles which of two equal faces is met first and kept,
    // and so keeps the ids the same between scans of unchanged folders.
    std::sort(names.begin(), names.end());
    for (const auto& n : names) {
      const std::string path = dir + "/" + n;
      // Reusing st is fine: the folder's own values were already stored in seen_, and the
      // recursive call has its own.
      if (::stat(path.c_str(), &st) != 0) continue;
      if (S_ISDIR(st.st_mode)) walk(path, user);
      else if (S_ISREG(st.st_mode) && fontExtension(n)) add(path, user);
    }
  }

 private:
  void add(const std::string& path, bool user) {
    auto found = readFontFile(path);
    if (!found) return;
    for (auto& f : *found) {
      // Faces without a family name, or with one starting with a dot, stay out of the list.
      if (f.family.empty() || f.family.starts_with(".")) continue;
      // Family and style together, ignoring case, identify a face. The first one found wins, so
      // the order of the folders decides between copies.
      if (!keys_.insert(core::unicodeLower(f.family + "|" + f.style)).second) continue;
      f.user = user;
      faces_.push_back(std::move(f));
    }
  }

  std::vector<fontFace>& faces_;
  std::set<std::pair<dev_t, ino_t>> seen_;
  std::set<std::string> keys_;
};

core::json::Value faceJSON(const fontFace& f) {
  return core::json::Writer()
      .put("id", f.id)
      .put("style", f.style)
      .put("weight", f.weight)
      .put("italic", f.italic)
      .omitEmpty("user", f.user)
      .put("size", f.size)
      .done();
}

}  // namespace

std::vector<fontDir> fontDirs() {
  // System folders come first, so a user's copy of a face installed there is dropped as a repeat.
  std::vector<fontDir> dirs{{"/usr/share/fonts", false}, {"/usr/local/share/fonts", false}};
  const stdfs::path home = core::fs::homeDir();
  const char* data = std::getenv("XDG_DATA_HOME");
  // An empty XDG_DATA_HOME counts as unset and falls back to ~/.local/share.
  if (data && *data) dirs.push_back({(stdfs::path(data) / "fonts").string(), true});
  else if (!home.empty()) dirs.push_back({(home / ".local/share/fonts").string(), true});
  if (!home.empty()) dirs.push_back({(home / ".fonts").string(), true});
  return dirs;
}

std::vector<fontFace> scanFonts(const std::vector<fontDir>& dirs) {
  std::vector<fontFace> faces;
  fontWalk walk(faces);
  for (const auto& d : dirs) walk.walk(d.path, d.user);
  // Lowercased once up front, as the comparison below runs many times. Positions are sorted
  // instead of faces so that they keep matching this list.
  std::vector<std::string> lower;
  for (auto& f : faces) lower.push_back(core::unicodeLower(f.family));
  std::vector<size_t> order(faces.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Orders by family, then upright before italic, then light to bold; faces equal in all three
  // keep the order of the walk.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    if (lower[a] != lower[b]) return lower[a] < lower[b];
    if (faces[a].italic != faces[b].italic) return !faces[a].italic;
    return faces[a].weight < faces[b].weight;
  });
  std::vector<fontFace> sorted;
  sorted.reserve(faces.size());
  for (size_t i : order) {
    sorted.push_back(std::move(faces[i]));
    sorted.back().id = int64_t(sorted.size()) - 1;
  }
  return sorted;
}

core::json::Value fontFamilies(const std::vector<fontFace>& faces) {
  struct family {
    std::string name;
    bool user = false;
    core::json::Value faces = core::json::Value::array();
  };
  std::vector<family> families;
  for (const auto& f : faces) {
    // Compares with the last family only, so faces must arrive sorted by family as scanFonts()
    // leaves them. The first face's spelling names the family.
    if (families.empty() || !core::equalFold(f.family, families.back().name)) families.push_back({f.family});
    // One face from a user folder marks the whole family as the user's.
    families.back().user |= f.user;
    families.back().faces.push_back(faceJSON(f));
  }
  core::json::Value out = core::json::Value::array();
  for (auto& f : families) {
    out.push_back(
        core::json::Writer().put("name", f.name).omitEmpty("user", f.user).put("faces", std::move(f.faces)).done());
  }
  return out;
}

std::vector<fontFace> fontCatalogue::systemFonts(bool again) {
  // Held during the scan too, so requests arriving meanwhile wait for its result instead of
  // starting their own. The list is returned as a copy, which a later rescan can't change.
  std::lock_guard lock(mu_);
  if (!scanned_ || again) {
    faces_ = scanFonts(fontDirs());
    scanned_ = true;
  }
  return faces_;
}

core::json::Value fontCatalogue::fontsInfo(const app::Request& req) {
  auto body = core::json::decode<fontsBody>(bodyUpTo(req, kFontsBodyLimit));
  // A body that can't be decoded counts as again being false, so the request still gets the list.
  return core::json::Writer().put("families", fontFamilies(systemFonts(body && body->Again))).done();
}

void fontCatalogue::fontFile(const app::Request& req, app::Response& res) {
  if (!a_.authorized(req)) return app::plainError(res, 403, "forbidden");
  const std::string id = req.query("id");
  fontFace face;
  {
    std::vector<fontFace> faces = systemFonts(false);
    int64_t n = -1;
    // Only digits are let through, and at most 9 of them, so stoll can neither throw nor overflow.
    // Any other id leaves n at -1 and gets the 404 below.
    if (!id.empty() && id.size() <= 9 && std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; }))
      n = std::stoll(id);
    if (n < 0 || n >= int64_t(faces.size())) return app::plainError(res, 404, "no such font");
    face = std::move(faces[size_t(n)]);
  }
  // The bytes are read from disk on each request, so a file removed or damaged since the scan ends
  // in a 404 with the reason.
  auto bytes = faceBytes(face);
  if (!bytes) return app::plainError(res, 404, bytes.error().message);
  res.setHeader("Cache-Control", "private, max-age=3600");
  res.setContent(std::move(*bytes), "font/sfnt");
}

}  // namespace design

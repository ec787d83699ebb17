#include "design/kits.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>
#include <vector>

#include "core/fs.h"
#include "core/text.h"
#include "design/body.h"
#include "design/folders.h"

namespace design {

namespace stdfs = std::filesystem;

namespace {

constexpr std::string_view kKitExt = ".lskit.json";
constexpr size_t kMaxKitNameChars = 80;
constexpr size_t kDeleteBodyLimit = 4096;
constexpr std::string_view kTooBig = "the brand kit is too big to save (logos and fonts over 48 MB)";
constexpr std::string_view kNotKit = "that isn't a brand kit";

struct deleteBody {
  std::string name;
};
void fromJSON(const core::json::Reader& r, deleteBody& b) { r("name", b.name); }

// The names of the kit folder's entries; empty when it can't be read.
std::vector<std::string> entryNames(const std::string& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  if (dir.empty()) return names;
  for (stdfs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    names.push_back(it->path().filename().string());
  return names;
}

// The object of one kit file as the list answers it, or null when it is left out.
core::json::Value listedKit(const stdfs::path& path, const std::string& fileName) {
  auto text = core::fs::readBounded(path, kMaxKitBytes);
  if (!text) return nullptr;
  auto kit = core::json::parse(*text);
  if (!kit || !kit->is_object()) return nullptr;

  const core::json::Value* name = core::json::member(*kit, "name");
  if (!name || !name->is_string() || core::jsTrim(name->get_ref<const std::string&>()).empty()) {
    std::string_view stem = fileName;
    if (stem.ends_with(kKitExt)) stem.remove_suffix(kKitExt.size());
    (*kit)["name"] = std::string(stem);
    // Encoded again with its members in key order, as a sorted object gives them.
    return core::json::Value(nlohmann::json(*kit));
  }
  // The file's own text, unless a byte order mark or invalid UTF-8 would spoil the answer.
  std::string_view body = *text;
  if (body.starts_with("\xEF\xBB\xBF")) body.remove_prefix(3);
  if (core::utf8Valid(body) != body) return std::move(*kit);
  return core::json::raw(body);
}

}  // namespace

std::string kitFolder() {
  std::string designs = defaultDesignFolder();
  return designs.empty() ? "" : (stdfs::path(designs) / "Brand kits").string();
}

core::Result<std::string> kitFileName(std::string_view name) {
  std::string s(core::jsTrim(name));
  for (char& c : s)
    if (static_cast<unsigned char>(c) < 32 || std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos)
      c = '-';
  size_t first = s.find_first_not_of(". ");
  if (first == std::string::npos) return core::fail(std::string("give the brand kit a name"));
  s = s.substr(first, s.find_last_not_of(". ") - first + 1);
  size_t i = 0;
  for (size_t n = 0; i < s.size() && n < kMaxKitNameChars; ++n) core::utf8Next(s, i);
  s.resize(i);
  return s + std::string(kKitExt);
}

core::json::Value kitsList() {
  const std::string dir = kitFolder();
  std::vector<std::pair<std::string, std::string>> entries;  // lower-cased name, name
  for (auto& name : entryNames(dir)) entries.emplace_back(core::unicodeLower(name), std::move(name));
  std::sort(entries.begin(), entries.end());

  core::json::Value kits = core::json::Value::array();
  for (const auto& [lower, name] : entries) {
    if (!lower.ends_with(kKitExt)) continue;
    if (auto kit = listedKit(stdfs::path(dir) / name, name); !kit.is_null()) kits.push_back(std::move(kit));
  }
  return core::json::Writer().put("folder", dir).put("kits", kits).done();
}

core::Result<core::json::Value> kitSave(const app::Request& req) {
  auto body = req.body(kMaxKitBytes);
  if (!body) return core::fail(std::string(kTooBig));
  auto v = core::json::parse(*body);
  if (!v || !(v->is_object() || v->is_null())) return core::fail(std::string(kTooBig));
  const core::json::Value* was = core::json::member(*v, "was");
  if (was && !was->is_string() && !was->is_null()) return core::fail(std::string(kTooBig));

  const core::json::Value* kit = core::json::member(*v, "kit");
  const core::json::Value* name = kit && kit->is_object() ? core::json::member(*kit, "name") : nullptr;
  if (!name || !name->is_string()) return core::fail(std::string(kNotKit));
  auto file = kitFileName(name->get_ref<const std::string&>());
  if (!file) return std::unexpected(file.error());

  const std::string dir = kitFolder();
  if (auto r = makeFolder(dir); !r) return std::unexpected(r.error());
  const stdfs::path path = stdfs::path(dir) / *file;
  // The kit as the page wrote it; a kit member exists, so the scanner finds it.
  std::string_view text = core::json::rawMember(*body, "kit").value();
  if (auto r = core::fs::atomicWrite(path, text); !r) return std::unexpected(r.error());

  // Names that differ only in letter case are one kit: on a folder that tells them
  // apart, the other spellings go, and so does the old name whenever it differs. On a
  // folder that doesn't (FAT, exFAT, many shares) another spelling opens the kit just
  // saved, which must stay: only other files are removed.
  auto removeOther = [&](const std::string& entry) {
    const stdfs::path other = stdfs::path(dir) / entry;
    if (!core::fs::sameFile(other, path)) ::unlink(other.c_str());
  };
  for (const auto& entry : entryNames(dir))
    if (entry != *file && core::equalFold(entry, *file)) removeOther(entry);
  if (was && was->is_string() && !was->get_ref<const std::string&>().empty()) {
    if (auto old = kitFileName(was->get_ref<const std::string&>()); old && *old != *file) removeOther(*old);
  }
  return core::json::Writer().put("file", path.string()).put("ok", true).done();
}

core::Result<core::json::Value> kitDelete(const app::Request& req) {
  auto body = core::json::decode<deleteBody>(bodyUpTo(req, kDeleteBodyLimit));
  if (!body) return std::unexpected(body.error());
  auto file = kitFileName(body->name);
  if (!file) return std::unexpected(file.error());

  const std::string dir = kitFolder();
  const auto ok = core::json::Writer().put("ok", true).done();
  if (dir.empty()) return ok;
  auto remove = [](const stdfs::path& p) { return ::unlink(p.c_str()) == 0 ? 0 : errno; };
  stdfs::path path = stdfs::path(dir) / *file;
  int err = remove(path);
  if (err == ENOENT) {
    // The kit may have been saved under another spelling of its name.
    for (const auto& entry : entryNames(dir)) {
      if (!core::equalFold(entry, *file)) continue;
      path = stdfs::path(dir) / entry;
      err = remove(path);
      break;
    }
  }
  if (err != 0 && err != ENOENT) return core::failf("remove {}: {}", path.string(), std::strerror(err));
  return ok;
}

}  // namespace design

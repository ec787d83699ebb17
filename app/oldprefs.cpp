/*
 * Moves settings out of a browser's LevelDB local storage into the program's own settings file.
 * importOldPrefs locates the store, readBrowserStorage copies it, opens the copy, groups its
 * usable entries by origin and picks one origin's map, and writePrefs stores that map.
 * storageString turns the stored keys and values into UTF-8 on the way. An entry that doesn't fit
 * is skipped, while a failure to copy, open or iterate ends the read with an error.
 */
#include "app/oldprefs.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <system_error>
#include <utility>

#include <leveldb/db.h>
#include <leveldb/iterator.h>

#include "app/diag.h"
#include "app/instance.h"
#include "app/paths.h"
#include "app/prefs.h"
#include "core/fs.h"
#include "core/text.h"

namespace app {

namespace stdfs = std::filesystem;

namespace {

using storageMap = std::map<std::string, std::string>;

// A new folder in the system's temporary folder, removed with its content on the way out.
class tempDir {
 public:
  static core::Result<tempDir> make(std::string_view prefix) {
    std::error_code ec;
    stdfs::path base = stdfs::temp_directory_path(ec);
    if (ec) return core::fail(ec.message());
    std::string name = (base / prefix).string() + "XXXXXX";
    // mkdtemp fills in the X's inside name's own buffer, so afterwards name is the folder that was
    // created.
    if (!::mkdtemp(name.data())) return core::failf("mkdtemp {}: {}", name, std::strerror(errno));
    return tempDir(name);
  }
  // Leaves o with an empty path, so that its destructor doesn't remove the folder the new object
  // now owns.
  tempDir(tempDir&& o) noexcept : path_(std::exchange(o.path_, {})) {}
  ~tempDir() {
    std::error_code ec;
    if (!path_.empty()) stdfs::remove_all(path_, ec);
  }
  const stdfs::path& path() const { return path_; }

 private:
  explicit tempDir(stdfs::path p) : path_(std::move(p)) {}
  stdfs::path path_;
};

// Copies every regular file of dir but the store's "LOCK" into to.
core::Result<> copyStore(const stdfs::path& dir, const stdfs::path& to) {
  std::error_code ec;
  // An error on opening the folder or stepping on ends the loop with ec set, which is reported
  // after it.
  for (stdfs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec) || it->path().filename() == "LOCK") continue;
    if (auto r = core::fs::copyFile(it->path(), to / it->path().filename()); !r) return r;
  }
  if (ec) return core::failf("read {}: {}", dir.string(), ec.message());
  return {};
}

bool loopbackOrigin(std::string_view origin) {
  return origin.starts_with("http://127.0.0.1:") || origin.starts_with("http://localhost:");
}

}  // namespace

std::optional<std::string> storageString(std::string_view bytes) {
  if (bytes.empty()) return std::nullopt;
  std::string_view rest = bytes.substr(1);
  std::string out;
  if (bytes[0] == 1) {
    // A Latin-1 byte equals its code point: 0xE9 becomes the UTF-8 bytes C3 A9.
    for (unsigned char c : rest) core::utf8Append(out, c);
    return out;
  }
  if (bytes[0] != 0 || rest.size() % 2 != 0) return std::nullopt;
  auto unit = [&](size_t i) -> char32_t {
    // The unsigned casts prevent sign extension: the bytes 3D D8 give 0xD83D.
    return static_cast<unsigned char>(rest[2 * i]) | static_cast<unsigned char>(rest[2 * i + 1]) << 8;
  };
  const size_t n = rest.size() / 2;
  for (size_t i = 0; i < n; ++i) {
    char32_t u = unit(i);
    if (u >= 0xD800 && u < 0xDC00 && i + 1 < n && unit(i + 1) >= 0xDC00 && unit(i + 1) < 0xE000) {
      // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600; ++i consumes the low half.
      core::utf8Append(out, 0x10000 + ((u - 0xD800) << 10) + (unit(++i) - 0xDC00));
    } else if (u >= 0xD800 && u < 0xE000) {
      core::utf8Append(out, 0xFFFD);  // an unpaired surrogate
    } else {
      core::utf8Append(out, u);
    }
  }
  return out;
}

core::Result<storageMap> readBrowserStorage(const stdfs::path& dir) {
  // The browser may hold its store open; a copy reads the same and leaves it alone.
  auto copy = tempDir::make("lumastrider-storage-");
  if (!copy) return std::unexpected(copy.error());
  if (auto r = copyStore(dir, copy->path()); !r) return std::unexpected(r.error());

  leveldb::DB* opened = nullptr;
  leveldb::Options options;
  options.create_if_missing = false;
  if (auto s = leveldb::DB::Open(options, copy->path().string(), &opened); !s.ok()) return core::fail(s.ToString());
  std::unique_ptr<leveldb::DB> db(opened);

  // Key: "_", the origin, a 0 byte, the storage key as a browser string.
  std::map<std::string, storageMap> origins;
  // Declared after db and copy, so it is destroyed first, then the database closes, then the
  // folder goes.
  std::unique_ptr<leveldb::Iterator> it(db->NewIterator(leveldb::ReadOptions()));
  // Keys are sorted by bytes, so those with "_" lie together and the first other key ends the
  // scan.
  for (it->Seek("_"); it->Valid() && it->key().starts_with("_"); it->Next()) {
    std::string_view key(it->key().data(), it->key().size());
    // The first 0 byte is the separator; a UTF-16 storage key brings more of them after it.
    size_t zero = key.find('\0', 1);
    if (zero == std::string_view::npos) continue;
    std::string_view origin = key.substr(1, zero - 1);
    if (origin.ends_with('/')) origin.remove_suffix(1);
    if (!loopbackOrigin(origin)) continue;
    auto name = storageString(key.substr(zero + 1));
    if (!name || !name->starts_with("mosaicor.")) continue;
    auto value = storageString(std::string_view(it->value().data(), it->value().size()));
    if (!value) continue;
    origins[std::string(origin)][*name] = std::move(*value);
  }
  // Valid() is also false after a read error, and without this check a partial read would pass as
  // complete.
  if (auto s = it->status(); !s.ok()) return core::fail(s.ToString());

  if (auto preferred = origins.find(fmt::format("http://127.0.0.1:{}", kPort)); preferred != origins.end()) {
    return std::move(preferred->second);
  }
  storageMap* most = nullptr;
  // Only a strictly larger map takes over, so a tie goes to the origin that sorts first.
  for (auto& [origin, entries] : origins)
    if (!most || entries.size() > most->size()) most = &entries;
  return most ? std::move(*most) : storageMap();
}

void importOldPrefs() {
  auto path = prefsPath();
  auto config = configDir();
  std::error_code ec;
  // The settings file itself marks the import as done; if its existence can't be determined,
  // nothing is written either.
  if (!path || !config || stdfs::exists(*path, ec) || ec) return;
  stdfs::path store = *config / "window" / "Default" / "Local Storage" / "leveldb";
  if (!stdfs::is_directory(store, ec)) return;

  auto found = readBrowserStorage(store);
  if (!found) {
    logf(kWarn, "Couldn't bring the settings over from the old browser window: {}", found.error().message);
    return;
  }
  if (found->empty()) return;
  (*found)["ls.from"] = "browser";
  if (auto r = writePrefs(*found); !r) {
    logf(kWarn, "Couldn't bring the settings over from the old browser window: {}", r.error().message);
    return;
  }
  logf(kInfo, "Brought the settings over from the old browser window");
}

}  // namespace app

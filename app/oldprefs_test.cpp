/*
 * Tests the import from its string decoding up to the written settings file, against real LevelDB
 * stores built in a test folder. latin1, utf16 and pageKey produce the raw bytes a browser would
 * store, and browserStore puts them into a database. Environment variables point the configuration
 * and temporary folders into the test's own folder, so the tests can inspect the results and count
 * leftover copies.
 */
#include "app/oldprefs.h"

#include <leveldb/db.h>
#include <leveldb/write_batch.h>

#include <memory>

#include <gtest/gtest.h>

#include "app/diag.h"
#include "app/prefs.h"
#include "app/test_tools.h"
#include "core/fs.h"

using namespace app;
namespace stdfs = std::filesystem;

namespace {

using entries = std::map<std::string, std::string>;

std::string latin1(std::string_view s) { return std::string(1, '\1') + std::string(s); }
// UTF-16 little-endian of an ASCII or BMP text given as code units.
std::string utf16(std::u16string_view s) {
  std::string out(1, '\0');
  for (char16_t c : s) {
    // Low byte first: 0x20AC is stored as AC 20.
    out += static_cast<char>(c & 0xFF);
    out += static_cast<char>(c >> 8);
  }
  return out;
}
// A page storage key: "_", the origin, a 0 byte, the key as a browser string.
std::string pageKey(std::string_view origin, const std::string& key) {
  // The separator is built by count, because a plain "\0" literal would be read as an empty C
  // string and add nothing.
  return "_" + std::string(origin) + std::string(1, '\0') + key;
}

// A store in the browser's layout, kept open (and locked) until close().
class browserStore {
 public:
  explicit browserStore(const stdfs::path& dir) {
    stdfs::create_directories(dir);
    leveldb::Options options;
    options.create_if_missing = true;
    leveldb::DB* db = nullptr;
    // EXPECT rather than ASSERT, since the fatal form returns from the function and can't be used
    // in a constructor.
    EXPECT_TRUE(leveldb::DB::Open(options, dir.string(), &db).ok());
    db_.reset(db);
  }
  void put(const std::string& key, const std::string& value) {
    ASSERT_TRUE(db_->Put(leveldb::WriteOptions(), key, value).ok());
  }
  void close() { db_.reset(); }

 private:
  std::unique_ptr<leveldb::DB> db_;
};

// Counts folders left behind, by the prefix readBrowserStorage passes to tempDir::make; each match
// adds 1.
size_t tempCopies(const stdfs::path& tmp) {
  size_t n = 0;
  for (const auto& e : stdfs::directory_iterator(tmp))
    n += e.path().filename().string().starts_with("lumastrider-storage-");
  return n;
}

TEST(OldPrefs, StorageString) {
  // Cases with zero bytes give their length explicitly, as the text would otherwise end at the
  // first one.
  struct {
    std::string bytes;
    std::optional<std::string> text;
  } cases[] = {
      {latin1("mosaicor.a\xE9"), "mosaicor.a\u00e9"},
      {utf16(u"Ü€ ok"), "Ü€ ok"},
      {utf16(u"\xD83D\xDE00"), "\U0001F600"},       // a pair
      {utf16(u"a\xD83Dz"), "a\uFFFDz"},             // an unpaired high half
      {utf16(u"\xDE00"), "\uFFFD"},                 // an unpaired low half
      {std::string("\1", 1), ""},
      {std::string("\0", 1), ""},
      {std::string("\0abc", 4), std::nullopt},      // odd length
      {"", std::nullopt},
      {"\x02text", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(storageString(c.bytes), c.text) << c.bytes;
}

TEST(OldPrefs, ReadBrowserStoragePrefersTheDefaultPort) {
  testTools t;
  // temp_directory_path follows TMPDIR, so the copies land where tempCopies can count them.
  t.setEnv("TMPDIR", t.dir().string());
  stdfs::path dir = t.dir() / "leveldb";
  browserStore store(dir);
  store.put(pageKey("http://127.0.0.1:47613", latin1("mosaicor.mode")), latin1("\"designer\""));
  // Both encodings occur under one origin and must end up in the same map.
  store.put(pageKey("http://127.0.0.1:47613", utf16(u"mosaicor.name")), utf16(u"\"Zoë 決勝\""));
  store.put(pageKey("http://127.0.0.1:47613", latin1("other.key")), latin1("1"));
  // The first byte 7 is neither string form, so this entry is dropped without failing the read.
  store.put(pageKey("http://127.0.0.1:47613", latin1("mosaicor.bad")), "\x07??");
  // Three usable entries here against two under the default origin: the preference must win over
  // the count.
  for (const char* k : {"mosaicor.a", "mosaicor.b", "mosaicor.c"})
    store.put(pageKey("http://localhost:47613", latin1(k)), latin1("2"));
  // None of these may show up: the first isn't loopback, "META:" and "VERSION" sort before "_" and
  // are passed by Seek, and the last has no separator.
  store.put(pageKey("https://example.com", latin1("mosaicor.z")), latin1("3"));
  store.put("META:http://127.0.0.1:47613", "meta");
  store.put("VERSION", "1");
  store.put("_no-zero-byte", "x");
  // Read while the browser holds the store open and locked.
  auto got = readBrowserStorage(dir);
  ASSERT_TRUE(got) << got.error().message;
  EXPECT_EQ(*got, (entries{{"mosaicor.mode", "\"designer\""}, {"mosaicor.name", "\"Zoë 決勝\""}}));
  EXPECT_EQ(tempCopies(t.dir()), 0u);
  EXPECT_TRUE(stdfs::exists(dir / "LOCK"));
}

TEST(OldPrefs, ReadBrowserStorageTakesTheOriginWithMostKeys) {
  testTools t;
  t.setEnv("TMPDIR", t.dir().string());
  stdfs::path dir = t.dir() / "leveldb";
  browserStore store(dir);
  // The default origin is absent here, so the count decides, three against two. The trailing slash
  // is cut before the origin is checked and grouped.
  for (const char* k : {"mosaicor.a", "mosaicor.b", "mosaicor.c"})
    store.put(pageKey("http://127.0.0.1:50123/", latin1(k)), latin1("5"));
  for (const char* k : {"mosaicor.a", "mosaicor.d"})
    store.put(pageKey("http://localhost:47613", latin1(k)), latin1("6"));
  // This port merely begins with the default one; a prefix comparison would pick its single entry
  // over the three above.
  store.put(pageKey("http://127.0.0.1:476130", latin1("mosaicor.x")), latin1("7"));
  store.close();
  auto got = readBrowserStorage(dir);
  ASSERT_TRUE(got) << got.error().message;
  EXPECT_EQ(*got, (entries{{"mosaicor.a", "5"}, {"mosaicor.b", "5"}, {"mosaicor.c", "5"}}));

  stdfs::path empty = t.dir() / "empty";
  // Opening and closing leaves a valid store without entries, which must give an empty map and no
  // error.
  browserStore(empty).close();
  EXPECT_EQ(readBrowserStorage(empty).value(), entries{});
  // The temporary folder is already made when copying from the missing one fails, so the count
  // below also covers cleanup on failure.
  auto missing = readBrowserStorage(t.dir() / "missing");
  EXPECT_FALSE(missing);
  EXPECT_EQ(tempCopies(t.dir()), 0u);
}

TEST(OldPrefs, ImportOldPrefsOnce) {
  testTools t;
  t.setEnv("XDG_CONFIG_HOME", t.dir().string());
  t.setEnv("TMPDIR", t.dir().string());
  stdfs::path app = t.dir() / "Lumastrider";
  stdfs::path settings = app / "page-settings.json";
  stdfs::path dir = app / "window" / "Default" / "Local Storage" / "leveldb";
  auto logSince = [](int64_t n) {
    std::vector<std::string> out;
    for (const auto& l : theLog().since(n).first) out.push_back(l.Kind + " " + l.Text);
    return out;
  };
  // The position to compare from, so that lines logged earlier don't count.
  int64_t mark = theLog().since(0).second;

  importOldPrefs();  // no old store: nothing
  EXPECT_FALSE(stdfs::exists(settings));

  {
    // The inner block closes the store before the import runs; the next block reopens the same
    // store and adds to it.
    browserStore store(dir);
    store.put(pageKey("http://127.0.0.1:47613", latin1("other")), latin1("1"));
  }
  importOldPrefs();  // no page key: nothing written, nothing logged
  EXPECT_FALSE(stdfs::exists(settings));
  EXPECT_EQ(logSince(mark), std::vector<std::string>{});

  {
    browserStore store(dir);
    store.put(pageKey("http://127.0.0.1:47613", latin1("mosaicor.mode")), latin1("\"batch\""));
  }
  importOldPrefs();
  // "ls.from" is added by the import itself, and "other" from the earlier block is filtered out.
  EXPECT_EQ(core::fs::readFile(settings).value(), R"({"ls.from":"browser","mosaicor.mode":"\"batch\""})");
  EXPECT_EQ(logSince(mark), std::vector<std::string>{"info Brought the settings over from the old browser window"});

  // Stored settings are never overwritten.
  ASSERT_TRUE(writePrefs({{"mosaicor.mode", "\"converter\""}}));
  importOldPrefs();
  EXPECT_EQ(core::fs::readFile(settings).value(), R"({"mosaicor.mode":"\"converter\""})");

  // A damaged store: one warning, no file.
  stdfs::remove(settings);
  // CURRENT names the manifest LevelDB loads first; this one doesn't exist, so opening the copy
  // fails.
  ASSERT_TRUE(core::fs::atomicWrite(dir / "CURRENT", "MANIFEST-999999\n"));
  mark = theLog().since(0).second;
  importOldPrefs();
  EXPECT_FALSE(stdfs::exists(settings));
  auto lines = logSince(mark);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(lines[0].starts_with("warn Couldn't bring the settings over from the old browser window: ")) << lines[0];
  EXPECT_EQ(tempCopies(t.dir()), 0u);
}

}  // namespace

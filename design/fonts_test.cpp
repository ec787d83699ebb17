/*
 * Builds small fonts byte by byte and checks how they are parsed, served, scanned and grouped into
 * families. The helpers stack up: big-endian numbers make name and OS/2 tables, sfnt wraps tables
 * into a face, and the fixture writes the bytes to a temporary folder, since the readers work on
 * files. The tests then go from name records and weights through collections and refusals to a
 * scan of two folders. A last test reads damaged fonts from the source tree, which it finds
 * through an environment variable.
 */
#include "design/fonts.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "design/font_file.h"

using namespace design;
namespace stdfs = std::filesystem;
using namespace std::string_literals;

namespace {

// Big-endian, as sfnt files store numbers; bits above the low 16 are dropped, so put32 can pass
// its upper half shifted down.
void put16(std::string& s, uint32_t v) {
  s.push_back(char(v >> 8));
  s.push_back(char(v));
}
void put32(std::string& s, uint32_t v) {
  put16(s, v >> 16);
  put16(s, v & 0xffff);
}

struct nameRecord {
  uint32_t platform, encoding, language, id;
  std::string bytes;
};

std::string utf16(std::string_view ascii) {
  std::string s;
  for (char c : ascii) put16(s, uint8_t(c));
  return s;
}

// Builds a format 0 name table: a 6-byte header, 12 bytes per record, then the strings. A record's
// offset is the store's size before its own string is added, so strings lie in record order, which
// the cut-off test relies on.
std::string nameTable(const std::vector<nameRecord>& recs) {
  std::string head, store;
  put16(head, 0);
  put16(head, uint32_t(recs.size()));
  put16(head, uint32_t(6 + 12 * recs.size()));
  for (const auto& r : recs) {
    for (uint32_t v : {r.platform, r.encoding, r.language, r.id, uint32_t(r.bytes.size()), uint32_t(store.size())})
      put16(head, v);
    store += r.bytes;
  }
  return head + store;
}

// A 78-byte OS/2 table, zero but for the weight in bytes 4 and 5 and the italic bit, bit 0 of the
// selection flags' low byte at 63.
std::string os2Table(uint32_t weight, bool italic) {
  std::string t(78, '\0');
  t[4] = char(weight >> 8);
  t[5] = char(weight);
  t[63] = italic ? 1 : 0;
  return t;
}

// A single-face sfnt at offset base of its file, tables in the order given.
std::string sfnt(const std::vector<std::pair<std::string, std::string>>& tables, uint32_t base = 0) {
  std::string head("\0\1\0\0", 4), body;
  put16(head, uint32_t(tables.size()));
  put16(head, 0);
  put16(head, 0);
  put16(head, 0);
  // Table offsets count from the start of the file, not of the face, so a face inside a collection
  // must be built with the base at which it will be placed. Two tables at base 20 put the first at
  // 20 + 12 + 32 = 64.
  uint32_t at = base + 12 + 16 * uint32_t(tables.size());
  for (const auto& [tag, bytes] : tables) {
    head += tag;
    // A fixed number fills the checksum field, so these tests pass only while reading doesn't
    // verify table checksums.
    put32(head, 0x12345678);
    put32(head, at);
    put32(head, uint32_t(bytes.size()));
    // Tables start on 4-byte boundaries, while the directory keeps the unpadded length: the 5
    // bytes "abcde" get 3 zeros, and the outer % 4 keeps a multiple of 4 from getting 4 more.
    std::string padded = bytes + std::string((4 - bytes.size() % 4) % 4, '\0');
    body += padded;
    at += uint32_t(padded.size());
  }
  return head + body;
}

std::string windowsNames(const std::string& family, const std::string& style) {
  return nameTable({{3, 1, 0x409, 1, utf16(family)}, {3, 1, 0x409, 2, utf16(style)}});
}

// Gives each test a folder named after the process id, so test processes running at once don't
// share files, and removes it afterwards. Removal doesn't follow the directory links made by the
// scan test.
class FontFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = stdfs::temp_directory_path() / ("fonts-test-" + std::to_string(::getpid()));
    stdfs::create_directories(dir_);
  }
  void TearDown() override { stdfs::remove_all(dir_); }
  std::string write(const std::string& name, const std::string& bytes) {
    const stdfs::path p = dir_ / name;
    stdfs::create_directories(p.parent_path());
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before its path is returned.
    std::ofstream(p, std::ios::binary) << bytes;
    return p.string();
  }
  // Reads bytes as a file that must hold one face. Each call overwrites one.ttf, so an earlier
  // face no longer matches the file on disk. A failed read gives an empty face, and the test goes
  // on to report its other mismatches.
  fontFace only(const std::string& bytes) {
    auto faces = readFontFile(write("one.ttf", bytes));
    EXPECT_TRUE(faces && faces->size() == 1);
    return faces && !faces->empty() ? faces->front() : fontFace{};
  }
  stdfs::path dir_;
};

TEST_F(FontFiles, WeightsAndSlopes) {
  // Weights go to the nearest hundred, with 350 going up to 400 and 349 down to 300; 0 counts as
  // unset and gives 400, and the single digit 5 gives 500. "Bold Italic" turns a stated 400 into
  // 700, but "Bold-Condensed" leaves 500 alone. Either the style's words or the OS/2 bit is enough
  // to make a face italic.
  struct {
    std::string style;
    uint32_t os2;
    bool os2Italic;
    int weight;
    bool italic;
  } cases[] = {
      {"Regular", 350, false, 400, false},   {"Regular", 360, false, 400, false},
      {"Regular", 349, false, 300, false},   {"Regular", 0, false, 400, false},
      {"Regular", 5, false, 500, false},     {"Bold Italic", 400, false, 700, true},
      {"SemiBold", 600, false, 600, false},  {"Bold-Condensed", 500, false, 500, false},
      {"Oblique", 400, false, 400, true},    {"Regular", 400, true, 400, true},
      {"ExtraBold", 800, false, 800, false},
  };
  for (const auto& c : cases) {
    fontFace f = only(sfnt({{"OS/2", os2Table(c.os2, c.os2Italic)}, {"name", windowsNames("Fam", c.style)}}));
    EXPECT_EQ(f.weight, c.weight) << c.style << " " << c.os2;
    EXPECT_EQ(f.italic, c.italic) << c.style << " " << c.os2;
  }
  // Without OS/2 the weight is 400, and an empty style is "Regular".
  fontFace f = only(sfnt({{"name", windowsNames("Fam", "")}}));
  EXPECT_EQ(f.weight, 400);
  EXPECT_EQ(f.style, "Regular");
}

TEST_F(FontFiles, NamesByPlatformRank) {
  // Macintosh Roman drops what isn't ASCII ("Café" with é as 0x8E).
  auto mac = fontNames(nameTable({{1, 0, 0, 1, "Caf\x8e"}, {1, 0, 0, 2, " Bold "}}));
  EXPECT_EQ(mac[1], "Caf");
  EXPECT_EQ(mac[2], "Bold");
  // US English Windows names beat other languages and Unicode ones, whatever their order;
  // of equal ranks the first wins.
  auto names = fontNames(nameTable({{1, 0, 0, 1, "Mac"},
                                    {0, 3, 0, 1, utf16("Uni")},
                                    {3, 1, 0x407, 1, utf16("Deutsch")},
                                    {3, 1, 0x409, 1, utf16("English")},
                                    {3, 1, 0x409, 1, utf16("Later")},
                                    {3, 1, 0x409, 16, utf16("Typo")},
                                    {3, 1, 0x409, 17, utf16("  ")}}));
  EXPECT_EQ(names[1], "English");
  EXPECT_EQ(names[16], "Typo");
  // A name of nothing but spaces is left out; count is used because indexing the map would add the
  // missing entry.
  EXPECT_EQ(names.count(17), 0u);
  // A typographic family wins; its empty style falls back to name 2.
  std::string typo = nameTable(
      {{3, 1, 0x409, 1, utf16("Fam Light")}, {3, 1, 0x409, 2, utf16("Regular")}, {3, 1, 0x409, 16, utf16("Fam")}});
  fontFace f = only(sfnt({{"name", typo}}));
  EXPECT_EQ(f.family, "Fam");
  EXPECT_EQ(f.style, "Regular");
  // Strings past the table's end and records cut off are skipped.
  std::string cut = nameTable({{3, 1, 0x409, 1, utf16("Whole")}, {3, 1, 0x409, 2, utf16("Gone")}});
  // Two bytes less cut the last letter of "Gone", which is stored last, so its record now reaches
  // past the end while "Whole" stays intact.
  cut.resize(cut.size() - 2);
  auto partial = fontNames(cut);
  EXPECT_EQ(partial[1], "Whole");
  EXPECT_EQ(partial.count(2), 0u);
  // Five bytes claim 5 records but end inside the 6-byte header. The s suffix keeps the zeros, at
  // which a plain literal would end.
  EXPECT_TRUE(fontNames("\0\0\0\5\0"s).empty());
}

TEST_F(FontFiles, CollectionFacesStandAlone) {
  // Two faces behind a 20-byte collection header; the second shares nothing.
  const std::string a = sfnt({{"name", windowsNames("Pair", "Regular")}, {"glyf", "abcde"}}, 20);
  const std::string b =
      sfnt({{"OS/2", os2Table(700, false)}, {"name", windowsNames("Pair", "Bold")}}, 20 + uint32_t(a.size()));
  std::string ttc = "ttcf";
  put32(ttc, 0x00010000);
  put32(ttc, 2);
  put32(ttc, 20);
  put32(ttc, 20 + uint32_t(a.size()));
  ttc += a + b;
  auto faces = readFontFile(write("pair.ttc", ttc));
  ASSERT_TRUE(faces);
  ASSERT_EQ(faces->size(), 2u);
  for (const auto& f : *faces) {
    auto bytes = faceBytes(f);
    ASSERT_TRUE(bytes) << bytes.error().message;
    EXPECT_EQ(int64_t(bytes->size()), f.size);
    // Reading the served bytes as a file of their own shows that table offsets no longer count
    // from the collection's start: the first face's first table lay at 64 there and belongs at 44
    // here.
    auto again = readFontFile(write("alone-" + std::to_string(f.index) + ".ttf", *bytes));
    ASSERT_TRUE(again && again->size() == 1);
    EXPECT_EQ(again->front().style, f.style);
    EXPECT_EQ(again->front().weight, f.weight);
  }
  EXPECT_EQ((*faces)[1].weight, 700);
  // Two tables: searchRange 32, entrySelector 1, rangeShift 0.
  auto bytes = faceBytes((*faces)[0]);
  EXPECT_EQ(bytes->substr(4, 8), std::string("\0\2\0\x20\0\1\0\0", 8));

  // A plain font is served byte for byte.
  const std::string plain = sfnt({{"name", windowsNames("Plain", "Regular")}});
  EXPECT_EQ(faceBytes(only(plain)).value(), plain);
}

TEST_F(FontFiles, Refusals) {
  // An unknown signature isn't an error for the whole file, which just has no faces; the reason
  // shows when the tables are read directly.
  EXPECT_TRUE(readFontFile(write("x.ttf", "OTTX" + std::string(20, '\0')))->empty());
  EXPECT_EQ(fontTables(fontSource::open(write("x.ttf", "OTTX" + std::string(20, '\0'))).value(), 0).error().message,
            "not a font");
  // The last four bytes are the face count: 0 here and 0x0101 = 257 in the next case, both refused
  // for the file as a whole.
  EXPECT_EQ(readFontFile(write("x.ttc", "ttcf\0\1\0\0\0\0\0\0"s)).error().message, "bad collection");
  EXPECT_EQ(readFontFile(write("x.ttc", "ttcf\0\1\0\0\0\0\1\1"s)).error().message, "bad collection");
  // A face whose table count is out of range, or without names, is left out.
  std::string none = sfnt({{"glyf", "x"}});
  EXPECT_TRUE(readFontFile(write("x.ttf", none))->empty());
  std::string zero = sfnt({{"name", windowsNames("Z", "Regular")}});
  // Bytes 4 and 5 hold the table count, which becomes 0 while the rest of the font stays whole.
  zero[4] = zero[5] = 0;
  EXPECT_TRUE(readFontFile(write("x.ttf", zero))->empty());
  // A table reaching past the end of the file is refused when served.
  std::string gone = sfnt({{"name", windowsNames("Gone", "Regular")}, {"glyf", "abcd"}}, 16);
  std::string ttc = "ttcf";
  put32(ttc, 0x00010000);
  put32(ttc, 1);
  put32(ttc, 16);
  // The cut removes just the 4 bytes of "glyf", the last table. The names before it are whole, so
  // the face is still listed, and the damage shows when its bytes are asked for.
  ttc += gone.substr(0, gone.size() - 4);
  auto faces = readFontFile(write("gone.ttc", ttc));
  ASSERT_TRUE(faces && faces->size() == 1);
  EXPECT_EQ(faceBytes(faces->front()).error().message, "damaged font");
}

TEST_F(FontFiles, ScanOrderFamiliesAndLoops) {
  write("a/one.ttf", sfnt({{"OS/2", os2Table(700, false)}, {"name", windowsNames("Beta", "Bold")}}));
  write("a/two.otf", sfnt({{"name", windowsNames("beta", "Italic")}}));
  write("a/three.TTF", sfnt({{"name", windowsNames("Beta", "Regular")}}));
  write("a/zdup.ttf", sfnt({{"name", windowsNames("BETA", "regular")}}));  // same key: the earlier file wins
  write("a/hidden.ttf", sfnt({{"name", windowsNames(".Hidden", "Regular")}}));
  write("a/note.txt", sfnt({{"name", windowsNames("Text", "Regular")}}));
  write("u/alpha.ttf", sfnt({{"name", windowsNames("Alpha", "Regular")}}));
  write("u/beta.ttf", sfnt({{"OS/2", os2Table(900, false)}, {"name", windowsNames("Beta", "Black")}}));
  // One link leads back into its own folder and the other to a folder already walked, so the scan
  // must end and must not list the faces of "a" twice.
  stdfs::create_directory_symlink(dir_ / "u", dir_ / "u" / "loop");
  stdfs::create_directory_symlink(dir_ / "a", dir_ / "u" / "again");

  // Of nine files five faces remain: "zdup" repeats a family and style, ".Hidden" begins with a
  // dot and "note.txt" isn't a font by its extension, whereas ".TTF" in capitals is accepted.
  auto faces = scanFonts({{(dir_ / "a").string(), false}, {(dir_ / "u").string(), true}});
  std::vector<std::string> got;
  for (const auto& f : faces) got.push_back(f.family + "|" + f.style + "|" + std::to_string(f.id));
  EXPECT_EQ(got, (std::vector<std::string>{"Alpha|Regular|0", "Beta|Regular|1", "Beta|Bold|2", "Beta|Black|3",
                                           "beta|Italic|4"}));
  // Italic sorts after every upright face, whatever its weight.
  auto families = fontFamilies(faces);
  // "beta" joins "Beta", whose spelling comes from the family's first face, so the three upright
  // faces and the italic make one family of four.
  ASSERT_EQ(families.size(), 2u);
  EXPECT_EQ(
      families[0].dump(),
      R"({"name":"Alpha","user":true,"faces":[{"id":0,"style":"Regular","weight":400,"italic":false,"user":true,"size":)" +
          std::to_string(faces[0].size) + "}]}");
  EXPECT_EQ(families[1]["name"], "Beta");
  EXPECT_EQ(families[1]["faces"].size(), 4u);
  // A face from a system folder has no "user" member at all, rather than a false one.
  EXPECT_FALSE(families[1]["faces"][0].contains("user"));
}

// Each damaged font kept in tests/fixtures/malformed, read and served.
TEST(FontFixtures, MalformedFonts) {
  const char* src = std::getenv("LS_SOURCE_DIR");
  // Must stop the test here, as a path can't be built from a null pointer.
  ASSERT_NE(src, nullptr);
  const stdfs::path dir = stdfs::path(src) / "tests/fixtures/malformed";
  struct {
    std::string file;
    int faces;          // -1: the file is refused
    std::string serve;  // what serving its first face answers; empty: served
  } cases[] = {
      {"font-directory-past-end.ttf", 0, ""},          {"font-table-offset-wraps.ttf", 0, ""},
      {"font-collection-offsets-past-end.ttc", 0, ""}, {"font-collection-count-huge.ttc", -1, ""},
      {"font-tables-overlap.ttc", 1, "damaged font"},  {"font-name-records-past-end.ttf", 1, ""},
  };
  for (const auto& c : cases) {
    auto faces = readFontFile((dir / c.file).string());
    // A refused file differs from one read without error that yields no faces: the first has no
    // list to look at, the second an empty one with nothing to serve.
    if (c.faces < 0) {
      EXPECT_FALSE(faces) << c.file;
      continue;
    }
    ASSERT_TRUE(faces) << c.file;
    ASSERT_EQ(int(faces->size()), c.faces) << c.file;
    if (faces->empty()) continue;
    auto bytes = faceBytes(faces->front());
    EXPECT_EQ(bytes ? "" : bytes.error().message, c.serve) << c.file;
  }
}

}  // namespace

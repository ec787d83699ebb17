/*
 * Reads sfnt font files at checked offsets and describes or extracts their faces. readFontFile()
 * finds where each face starts, reads its table directory and has describeFace() derive names,
 * weight and slope from it. faceBytes() later reopens the file by the path and index stored then,
 * and either returns it whole or lays the tables of one face out as a new file. Numbers in these
 * files are big-endian, hence the small byte helpers that the rest is built on.
 */
#include "design/font_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>

#include "core/text.h"

namespace design {

namespace {

constexpr uint32_t kMaxFaces = 256;
constexpr uint32_t kMaxTables = 200;
constexpr uint32_t kNameLimit = 1 << 20;
constexpr uint32_t kOS2Limit = 4096;
constexpr std::string_view kDamaged = "damaged font";

// The caller must have checked that at and at + 1 lie inside s. Reading through unsigned char
// keeps bytes from 0x80 up from being sign-extended.
uint32_t be16(std::string_view s, size_t at) {
  auto* p = reinterpret_cast<const unsigned char*>(s.data()) + at;
  return uint32_t(p[0]) << 8 | p[1];
}
uint32_t be32(std::string_view s, size_t at) { return be16(s, at) << 16 | be16(s, at + 2); }

void put16(std::string& out, uint32_t v) {
  out.push_back(char(v >> 8));
  out.push_back(char(v));
}
void put32(std::string& out, uint32_t v) {
  put16(out, v >> 16);
  put16(out, v & 0xffff);
}

bool sfntVersion(std::string_view tag) {
  // The length is given because the literal starts with a NUL byte, at which a plain C string
  // would end.
  return tag == std::string_view("\0\1\0\0", 4) || tag == "OTTO" || tag == "true";
}

// Joins surrogate pairs: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. An odd last
// byte is ignored.
std::string utf16be(std::string_view s) {
  std::string out;
  for (size_t i = 0; i + 1 < s.size(); i += 2) {
    char32_t u = be16(s, i);
    if (u >= 0xd800 && u < 0xdc00 && i + 3 < s.size()) {
      char32_t lo = be16(s, i + 2);
      if (lo >= 0xdc00 && lo < 0xe000) {
        u = 0x10000 + ((u - 0xd800) << 10) + (lo - 0xdc00);
        i += 2;
      }
    }
    if (u >= 0xd800 && u < 0xe000) u = 0xfffd;  // a lone surrogate
    core::utf8Append(out, u);
  }
  return out;
}

// Keeps only the ASCII bytes, which Mac Roman shares with UTF-8; accented letters are dropped, so
// a name made only of them comes out empty.
std::string macRoman(std::string_view s) {
  std::string out;
  for (char c : s)
    if (static_cast<unsigned char>(c) < 0x80) out.push_back(c);
  return out;
}

// The size of the standalone file of a face with these tables.
int64_t standaloneSize(const std::vector<fontTable>& dir) {
  // A 12-byte header, 16 bytes per directory entry, then each table padded to a multiple of 4. Two
  // tables of 10 and 8 bytes give 12 + 32 + 12 + 8 = 64. The sum is 64-bit because the lengths
  // come from the file and could overflow 32 bits.
  int64_t size = 12 + 16 * int64_t(dir.size());
  for (const auto& t : dir) size += (int64_t(t.length) + 3) / 4 * 4;
  return size;
}

}  // namespace

core::Result<fontSource> fontSource::open(const std::string& path) {
  // Non-blocking, so that a pipe named like a font can't hold the scan.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return core::failf("open {}: {}", path, std::strerror(errno));
  struct stat st;
  // Anything but a regular file is refused with EISDIR, pipes and devices included, since reads
  // rely on st_size and on offsets.
  const int err = ::fstat(fd, &st) != 0 ? errno : S_ISREG(st.st_mode) ? 0 : EISDIR;
  if (err != 0) {
    ::close(fd);
    return core::failf("read {}: {}", path, std::strerror(err));
  }
  return fontSource(fd, uint64_t(st.st_size));
}

fontSource::~fontSource() {
  if (fd_ >= 0) ::close(fd_);
}

core::Result<std::string> fontSource::read(uint64_t offset, uint64_t n) const {
  // Compared by subtraction, because offset + n could wrap round and pass the check.
  if (offset > size_ || n > size_ - offset) return core::fail(std::string(kDamaged));
  std::string out(n, '\0');
  for (size_t got = 0; got < n;) {
    // pread may return fewer bytes than asked, so the loop goes on from got until n bytes are in.
    ssize_t r = ::pread(fd_, out.data() + got, n - got, off_t(offset + got));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return core::failf("read: {}", std::strerror(errno));
    if (r == 0) return core::fail(std::string(kDamaged));  // the file shrank
    got += size_t(r);
  }
  return out;
}

core::Result<std::vector<fontTable>> fontTables(const fontSource& f, uint64_t offset) {
  auto head = f.read(offset, 12);
  if (!head || !sfntVersion(std::string_view(*head).substr(0, 4))) return core::fail("not a font");
  const uint32_t count = be16(*head, 4);
  if (count < 1 || count > kMaxTables) return core::fail("bad table count");
  auto bytes = f.read(offset + 12, uint64_t(count) * 16);
  if (!bytes) return std::unexpected(bytes.error());
  std::vector<fontTable> dir(count);
  for (uint32_t i = 0; i < count; ++i) {
    const size_t at = size_t(i) * 16;
    // An entry is the tag, checksum, offset and length, 4 bytes each. The offset counts from the
    // start of the file, even for a face inside a collection.
    dir[i] = {bytes->substr(at, 4), be32(*bytes, at + 4), be32(*bytes, at + 8), be32(*bytes, at + 12)};
  }
  return dir;
}

std::string readTable(const fontSource& f, const std::vector<fontTable>& dir, std::string_view tag, uint32_t largest) {
  for (const auto& t : dir) {
    // An empty or oversized entry is passed over and the search goes on, whereas a fitting entry
    // that can't be read ends it with an empty result.
    if (t.tag != tag || t.length < 1 || t.length > largest) continue;
    auto bytes = f.read(t.offset, t.length);
    return bytes ? std::move(*bytes) : std::string();
  }
  return {};
}

std::map<int, std::string> fontNames(std::string_view table) {
  std::map<int, std::string> names;
  if (table.size() < 6) return names;
  // The rank of the text kept so far for each id. A later record replaces it only with a higher
  // rank, so the first of equals stays.
  std::map<int, int> rank;
  const uint32_t count = be16(table, 2), storage = be16(table, 4);
  for (uint32_t i = 0; i < count; ++i) {
    const size_t at = 6 + 12 * size_t(i);
    // A cut-off record list ends the loop, since later records would lie further out still; a text
    // reaching past the table only costs its own record.
    if (at + 12 > table.size()) break;
    const uint32_t platform = be16(table, at), encoding = be16(table, at + 2), language = be16(table, at + 4),
                   id = be16(table, at + 6), length = be16(table, at + 8), offset = be16(table, at + 10);
    if (id != 1 && id != 2 && id != 16 && id != 17) continue;
    const size_t start = size_t(storage) + offset;
    if (start + length > table.size()) continue;
    const std::string_view raw = table.substr(start, length);
    std::string text;
    int r;
    if (platform == 3 && (encoding == 1 || encoding == 10)) {
      text = utf16be(raw);
      // 0x0409 is US English, preferred over other Windows languages and Unicode records (2) and
      // over Mac Roman (1).
      r = language == 0x0409 ? 3 : 2;
    } else if (platform == 0) {
      text = utf16be(raw);
      r = 2;
    } else if (platform == 1 && encoding == 0) {
      text = macRoman(raw);
      r = 1;
    } else {
      continue;
    }
    std::string_view trimmed = core::jsTrim(text);
    if (trimmed.empty() || (rank.count(int(id)) && rank[int(id)] >= r)) continue;
    names[int(id)] = std::string(trimmed);
    rank[int(id)] = r;
  }
  return names;
}

core::Result<fontFace> describeFace(const fontSource& f, const std::vector<fontTable>& dir) {
  const std::string nameTable = readTable(f, dir, "name", kNameLimit);
  if (nameTable.empty()) return core::fail("no names");
  auto names = fontNames(nameTable);
  fontFace face;
  // Ids 16 and 17 hold the typographic family and style, which can group more than the four styles
  // that ids 1 and 2 are meant for. Indexing with a missing id inserts an empty text, so absent
  // and empty count alike.
  if (!names[16].empty()) {
    face.family = names[16];
    face.style = names[17];
  } else {
    face.family = names[1];
    face.style = names[2];
  }
  if (face.style.empty()) face.style = names[2];

  int weight = 400;
  // 64 bytes are enough to cover the weight at offset 4 and the selection flags at 62, whose
  // lowest bit means italic. A shorter table leaves 400 and upright.
  if (std::string os2 = readTable(f, dir, "OS/2", kOS2Limit); os2.size() >= 64) {
    if (uint32_t w = be16(os2, 4); w >= 1 && w <= 1000) weight = int(w);
    face.italic = (be16(os2, 62) & 1) != 0;
  }
  const std::string style = core::unicodeLower(face.style);
  auto has = [&](std::string_view word) { return style.find(word) != std::string::npos; };
  if (has("italic") || has("oblique")) face.italic = true;
  // Takes a weight below 100 as one on a 1 to 9 scale, so 7 becomes 700. The next line rounds to
  // the nearest hundred within 100 to 900: 350 gives 400, 1000 gives 900.
  if (weight < 100) weight *= 100;
  weight = std::clamp((weight + 50) / 100 * 100, 100, 900);
  // A style named bold counts as at least 700 whatever the table says. The exclusions keep names
  // such as "SemiBold" or "Extra-Bold" at their own weight.
  if (has("bold") && !has("-") && !has("semi") && !has("demi") && !has("extra") && !has("ultra")) {
    weight = std::max(weight, 700);
  }
  face.weight = weight;
  if (face.style.empty()) face.style = "Regular";
  return face;
}

core::Result<std::vector<fontFace>> readFontFile(const std::string& path) {
  auto f = fontSource::open(path);
  if (!f) return std::unexpected(f.error());
  auto head = f->read(0, 12);
  if (!head) return core::fail("not a font");
  // A single font is treated as a collection of one face at offset 0.
  std::vector<uint64_t> offsets{0};
  if (head->starts_with("ttcf")) {
    const uint32_t count = be32(*head, 8);
    if (count == 0 || count > kMaxFaces) return core::fail("bad collection");
    auto list = f->read(12, uint64_t(count) * 4);
    if (!list) return core::fail("bad collection");
    offsets.clear();
    for (uint32_t i = 0; i < count; ++i) offsets.push_back(be32(*list, size_t(i) * 4));
  }
  std::vector<fontFace> faces;
  for (size_t i = 0; i < offsets.size(); ++i) {
    auto dir = fontTables(*f, offsets[i]);
    // A face that can't be read is left out without failing the others. The index stays its place
    // in the collection, not in faces, because faceBytes() looks it up there.
    if (!dir) continue;
    auto face = describeFace(*f, *dir);
    if (!face) continue;
    face->size = standaloneSize(*dir);
    face->path = path;
    face->index = uint32_t(i);
    faces.push_back(std::move(*face));
  }
  return faces;
}

core::Result<std::string> faceBytes(const fontFace& face) {
  auto f = fontSource::open(face.path);
  if (!f) return std::unexpected(f.error());
  uint64_t offset = 0;
  // The path's last letter, as in .ttc or .otc, only decides whether to look for a collection
  // header; the tag read below settles it.
  const bool collection =
      face.index > 0 || (!face.path.empty() && (face.path.back() == 'c' || face.path.back() == 'C'));
  if (collection) {
    auto head = f->read(0, 12);
    if (!head) return std::unexpected(head.error());
    if (head->starts_with("ttcf")) {
      auto at = f->read(12 + 4 * uint64_t(face.index), 4);
      if (!at) return std::unexpected(at.error());
      offset = be32(*at, 0);
    }
  }
  if (offset == 0) {
    // A file without the collection tag is returned unchanged, byte for byte.
    if (auto magic = f->read(0, 4); magic && *magic != "ttcf") return f->read(0, f->size());
  }

  auto dir = fontTables(*f, offset);
  if (!dir) return std::unexpected(dir.error());
  auto version = f->read(offset, 4);
  if (!version) return std::unexpected(version.error());
  // Each table must lie inside the file, and one face never needs more than the file holds.
  uint64_t total = 0;
  for (const auto& t : *dir) {
    if (uint64_t(t.offset) + t.length > f->size()) return core::fail(std::string(kDamaged));
    total += t.length;
  }
  // The sum limits directories whose entries overlap: each could fit the file on its own and
  // together still ask for many times its size. The second test keeps the new 32-bit offsets from
  // overflowing.
  if (total > f->size() || standaloneSize(*dir) > int64_t(UINT32_MAX)) return core::fail(std::string(kDamaged));

  const uint32_t n = uint32_t(dir->size());
  // The header's search fields rest on the largest power of two not above n. For 10 tables, e is
  // 3, searchRange 16 × 8 = 128 and the remainder 160 − 128 = 32.
  const uint32_t e = uint32_t(std::bit_width(n)) - 1;
  const uint32_t searchRange = 16u << e;
  std::string out = *version;
  out.reserve(size_t(standaloneSize(*dir)));
  put16(out, n);
  put16(out, searchRange);
  put16(out, e);
  put16(out, 16 * n - searchRange);
  // The data begins right after the directory. The offsets written here hold only if the next loop
  // appends the tables in the same order with the same padding.
  uint32_t at = 12 + 16 * n;
  for (const auto& t : *dir) {
    out += t.tag;
    put32(out, t.checksum);
    put32(out, at);
    put32(out, t.length);
    at += (t.length + 3) / 4 * 4;
  }
  for (const auto& t : *dir) {
    auto bytes = f->read(t.offset, t.length);
    if (!bytes) return std::unexpected(bytes.error());
    out += *bytes;
    // Pads to a multiple of 4: a length of 10 gets 2 zero bytes, a length of 8 none.
    out.append((4 - t.length % 4) % 4, '\0');
  }
  return out;
}

}  // namespace design
